// Parameters by id and the other model values: numbers with operations and
// bounds, switches, number maps, species and number lists, defaults;
// succession probabilities, site traits, individual traits from a trait
// edit, moved objects, the timestep, reset mode and selected site.
#include "ModelActionTestSupport.h"

#include "jovTools/values/jovDataHolder.h"
#include "model/param/DoubleVectorParameter.h"
#include "model/param/NumberMapParameters.h"
#include "model/param/ObjectParameters.h"
#include "model/param/ScalarParameters.h"
#include "model/param/StringParameters.h"

#include <cmath>

using namespace modelactiontest;

namespace {

class ParameterActions : public ModelActionFixture
{
protected:
    // The tests register pointers to parameters that are their own local variables. Those are
    // already destroyed when this runs, so the pointers are dropped first and the base teardown
    // cannot meet them.
    void TearDown() override
    {
        model->values.clear();
        ModelActionFixture::TearDown();
    }
    // The rest is joined on as it stands, so it must begin with the star that separates arguments.
    int set(const std::string &id, const std::string &rest)
    {
        return perform("action=setparameter*parameterid=" + id + rest);
    }
};

TEST_F(ParameterActions, NumbersTakeOperationsAndBounds)
{
    ZylModel::IntParameter count("count", 4);
    ZylModel::FloatParameter rate("rate", 0.5f);
    const float low = 0.0f, high = 1.0f;
    rate.setBounds(true, &low, &high);
    model->values["count"] = &count;
    model->values["rate"] = &rate;
    // The start value goes to count alone, while rate keeps what the row before left in it.
    // Fractions are cut towards zero, so 2.9 gives 2 and -2.9 gives -2. From 4, adding 3 gives 7
    // and multiplying by 3 gives 12. Letters are stored as 0 and still return 0. On rate, 1.5 is
    // held to the upper bound 1.0 and returns 1, so a result of 1 does not mean the value was left
    // alone.
    struct Case
    {
        const char *id;
        int start;
        const char *rest;
        int result;
        float stored;
    } cases[] = {
        {"count", 4, "*value=2.9", 0, 2},
        {"count", 4, "*value=-2.9", 0, -2},
        {"count", 4, "*value=3*operation=add", 0, 7},
        {"count", 4, "*value=3*operation=Multiply", 0, 12},
        {"count", 4, "*value=3*operation=set", 0, 3},
        {"count", 4, "*value=letters", 0, 0},
        {"rate", 0, "*value=1.5", 1, 1.0f},
        {"rate", 0, "*value=0.25", 0, 0.25f},
    };
    for (const Case &c : cases) {
        // Puts count back before each row, so that the sums in the table do not depend on the rows
        // above them.
        count.setInt(c.start);
        EXPECT_EQ(set(c.id, c.rest), c.result) << c.id << c.rest;
        const float stored = std::string(c.id) == "count" ? float(count.getInt()) : rate.getFloat();
        EXPECT_EQ(stored, c.stored) << c.id << c.rest;
    }
    EXPECT_EQ(set("nobody", "*value=1"), 1);
    // The rows for rate have left count at 0, so the 4 read next must come from the default given
    // when the parameter was built.
    EXPECT_EQ(perform("action=setparametertodefault*parameterid=count"), 0);
    EXPECT_EQ(count.getInt(), 4);
    EXPECT_EQ(perform("action=setparametertodefault*parameterid=nobody"), 1);
}

TEST_F(ParameterActions, SwitchesAndTexts)
{
    ZylModel::BoolParameter on("on", false);
    ZylModel::StringParameter label("label", "x");
    model->values["on"] = &on;
    model->values["label"] = &label;
    // Of these, True and t switch it on. The words yes and 1 are read as false and are not treated
    // as errors.
    const std::pair<const char *, bool> cases[] = {{"True", true}, {"t", true}, {"yes", false}, {"1", false}};
    for (const auto &c : cases) {
        // Starts from the opposite of the expected value, so an action that did nothing would fail
        // the check.
        bool start = !c.second;
        on.setValue(&start, "bool");
        EXPECT_EQ(set("on", std::string("*value=") + c.first), 0);
        // Also begins as the opposite, in case the read itself writes nothing.
        bool value = !c.second;
        on.getValue(&value, "bool", 0);
        EXPECT_EQ(value, c.second) << c.first;
    }
    EXPECT_EQ(set("label", "*value=pond weed"), 0);
    jovString text;
    label.getValue(&text, "string", 0);
    EXPECT_EQ(str(text), "pond weed");
}

TEST_F(ParameterActions, NumberMapsHoldOnlyTheNamedEntries)
{
    model->addStubSpecies("Heron");
    ZylModel::SpeciesNumberMapParameter start("start", model);
    ZylModel::SiteNumberMapParameter depth("depth", model);
    model->values["start"] = &start;
    model->values["depth"] = &depth;
    ZylModel::Species *duckweed = model->getSpecies("Duckweed");
    ZylModel::Species *snail = model->getSpecies("Snail");
    // Heron is put in beforehand to show that setting the parameter replaces the whole map instead
    // of merging into it.
    start.setMap({{model->getSpecies("Heron"), 5.0f}});

    EXPECT_EQ(set("start", "*value=Duckweed:0.2,Snail:0.8"), 0);
    EXPECT_EQ(start.getMap(), (std::map<ZylModel::Species *, float>{{duckweed, 0.2f}, {snail, 0.8f}}));
    // The unknown name is left out without failing the action. Snail, which was in the map before,
    // goes as well because it is not named.
    EXPECT_EQ(set("start", "*value=Duckweed:0.2,Zz:1"), 0);
    EXPECT_EQ(start.getMap(), (std::map<ZylModel::Species *, float>{{duckweed, 0.2f}}));

    // Both entries start at 1, so the 3 and 4 expected below can come from nowhere but the data
    // holder.
    start.setMap({{duckweed, 1.0f}, {snail, 1.0f}});
    // The key is the prefix followed by the species name, so start_ and Duckweed give
    // start_Duckweed.
    jovTools::jovDataHolder::setDataHolderValue("start_Duckweed", "3", "");
    jovTools::jovDataHolder::setDataHolderValue("start_Snail", "4", "");
    EXPECT_EQ(set("start", "*dhprefix=start_"), 0);
    EXPECT_EQ(start.getMap(), (std::map<ZylModel::Species *, float>{{duckweed, 3.0f}, {snail, 4.0f}}));

    EXPECT_EQ(set("depth", "*value=B:2,Nowhere:3"), 0);
    EXPECT_EQ(depth.getMap(), (std::map<ZylModel::ModelSite *, float>{{model->getModelSite("B"), 2.0f}}));
}

TEST_F(ParameterActions, ListsAddRemoveAndShift)
{
    ZylModel::SpeciesVectorParameter eaters("eaters", model);
    ZylModel::DoubleVectorParameter sizes("sizes");
    model->values["eaters"] = &eaters;
    model->values["sizes"] = &sizes;
    ZylModel::Species *duckweed = model->getSpecies("Duckweed");
    ZylModel::Species *snail = model->getSpecies("Snail");
    eaters.setSpeciesList({duckweed});

    EXPECT_EQ(set("eaters", "*value=Snail*operation=add"), 0);
    EXPECT_EQ(eaters.getSpeciesList(), (std::vector<ZylModel::Species *>{duckweed, snail}));
    // Duckweed is already in the list, and adding it again is an error, as is removing an absent
    // species further down.
    EXPECT_EQ(set("eaters", "*value=Duckweed*operation=add"), 1);
    EXPECT_EQ(set("eaters", "*value=Snail*operation=remove"), 0);
    EXPECT_EQ(eaters.getSpeciesList(), (std::vector<ZylModel::Species *>{duckweed}));
    EXPECT_EQ(set("eaters", "*value=Snail*operation=remove"), 1);
    EXPECT_EQ(set("eaters", "*value=Nobody*operation=add"), 1);
    // Without an operation the list is replaced, and the new one keeps the order in which the
    // names were given.
    EXPECT_EQ(set("eaters", "*value=Snail,Duckweed"), 0);
    EXPECT_EQ(eaters.getSpeciesList(), (std::vector<ZylModel::Species *>{snail, duckweed}));
    // One unknown name is enough to make a list of species fail, whereas the number maps skip such
    // names and return 0.
    EXPECT_EQ(set("eaters", "*value=Snail,Nobody"), 1);

    sizes.setNumbers({1.0, 2.0});
    // The operation r takes the number away from each entry, so 1 and 2 become 0.5 and 1.5.
    // Multiplying by 2 then gives 1 and 3.
    EXPECT_EQ(set("sizes", "*value=0.5*operation=r"), 0);
    EXPECT_EQ(sizes.getNumbers(), (std::vector<double>{0.5, 1.5}));
    EXPECT_EQ(set("sizes", "*value=2*operation=multiply"), 0);
    EXPECT_EQ(sizes.getNumbers(), (std::vector<double>{1.0, 3.0}));
    // Three numbers replace two, so setting a list may change its length.
    EXPECT_EQ(set("sizes", "*value=4,5,6"), 0);
    EXPECT_EQ(sizes.getNumbers(), (std::vector<double>{4.0, 5.0, 6.0}));
}

// These tests put no parameters into the model's values, so they need no teardown of their own.
class ValueActions : public ModelActionFixture
{
};

TEST_F(ValueActions, SuccessionProbabilitiesAndTheirMisconfigurations)
{
    EXPECT_EQ(perform("action=setsuccessionprobabilities*fromspecies=Duckweed*tospecies=Duckweed,Snail"
                      "*toprobabilities=1,3"),
              0);
    EXPECT_EQ(model->successionFrom, model->getSpecies("Duckweed"));
    // Stops the test here if the size is wrong, since the lines below read the entry at index 1.
    ASSERT_EQ(model->succession.size(), 2u);
    EXPECT_EQ(model->succession[1].species, model->getSpecies("Snail"));
    // The probability reaches the model as written: 3 stays 3 and is not scaled to 0.75 of the
    // total.
    EXPECT_EQ(model->succession[1].probability, 3.0f);

    // Emptied so that the check after the two failing calls can tell whether either of them passed
    // anything on to the model.
    model->succession.clear();
    EXPECT_EQ(perform("action=setsuccessionprobabilities*fromspecies=Duckweed*tospecies=Duckweed,Snail,Heron"
                      "*toprobabilities=1,3"),
              1);
    EXPECT_EQ(perform("action=setsuccessionprobabilities*fromspecies=Heron*tospecies=Snail*toprobabilities=1"), 1);
    EXPECT_TRUE(model->succession.empty());
    EXPECT_EQ(alerts(), (std::vector<std::string>{
                            "Misconfigured action: The number of species does not match the number of probabilities "
                            "in a setsuccessionprobabilties action",
                            "Misconfigured action: The from species Heronwas not found in the "
                            "setsuccessionprobabilities action"}));
}

TEST_F(ValueActions, SiteTraitsByKindAndOperation)
{
    StubRunningSite &site = model->site("A")->running;
    site.quant["depth"] = 3.0f;
    site.discrete["soil"] = "dry";
    // The rows build on one another: 3 times 2 is 6, plus 1 is 7. Setting 12 then returns 1 and
    // leaves 10, which later rows must not change. The kind may be shortened, as in quan or disc,
    // and its case does not matter, but text is refused. The soil muddy is refused too and wet
    // stays.
    struct Case
    {
        const char *rest;
        int result;
        float depth;
        const char *soil;
    } cases[] = {
        {"*trait=depth*value=2*traittype=Quantitative*operation=multiply", 0, 6.0f, "dry"},
        {"*trait=depth*value=1*traittype=QUANT*operation=add", 0, 7.0f, "dry"},
        {"*trait=depth*value=12*traittype=quan", 1, 10.0f, "dry"},
        {"*trait=width*value=1*traittype=quan", 1, 10.0f, "dry"},
        {"*trait=soil*value=wet*traittype=discrete", 0, 10.0f, "wet"},
        {"*trait=soil*value=muddy*traittype=disc", 1, 10.0f, "wet"},
        {"*trait=soil*value=dry*traittype=text", 1, 10.0f, "wet"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(perform(std::string("action=setsitetrait*site=A") + c.rest), c.result) << c.rest;
        EXPECT_EQ(site.quant["depth"], c.depth) << c.rest;
        EXPECT_EQ(str(site.discrete["soil"]), c.soil) << c.rest;
    }
    EXPECT_EQ(perform("action=setsitetrait*site=Nowhere*trait=depth*value=1*traittype=quan"), 1);
}

TEST_F(ValueActions, IndividualTraitFromATraitEdit)
{
    // A species separate from the model's own Duckweed. The kind given to each trait here decides
    // whether the edit's text is handled as a number or as a word.
    StubSpecies individualSpecies("Duckweed");
    individualSpecies.addTrait("size", ZylModel::QuantTraitType);
    individualSpecies.addTrait("colour", ZylModel::DiscreteTraitType);
    // The individual stand-in answers only its species.
    class OneIndividual : public ZylModel::Individual
    {
    public:
        explicit OneIndividual(ZylModel::Species *species) : mSpecies(species) {}
        ZylModel::Species *getSpecies() override { return mSpecies; }

    private:
        ZylModel::Species *mSpecies;
    } individual(&individualSpecies);

    EXPECT_EQ(perform("action=setindividualtrait*traittextedit=edit"), 1); // shows nobody
    views.edit.individual = &individual;
    // The edit is filled in step by step, so the next call fails for want of a running site and
    // not of an individual.
    views.edit.model = model;
    EXPECT_EQ(perform("action=setindividualtrait*traittextedit=edit"), 1); // no running site
    views.edit.site = &model->site("A")->running;
    views.edit.traitName = "size";
    views.edit.text = "2.7";
    EXPECT_EQ(perform("action=setindividualtrait*traittextedit=edit"), 0);
    views.edit.traitName = "colour";
    views.edit.text = "green";
    EXPECT_EQ(perform("action=setindividualtrait*traittextedit=edit"), 0);
    // The species has no trait called weight. The action still returns 0, and the two lists
    // checked below show that nothing was set for it.
    views.edit.traitName = "weight";
    EXPECT_EQ(perform("action=setindividualtrait*traittextedit=edit"), 0);
    // The text 2.7 reaches the model as 2, without its fraction. The expected text is built with
    // to_string so that it has the same decimals as a float turned into text.
    EXPECT_EQ(model->quantTraitSet, (std::vector<std::string>{"size=" + std::to_string(2.0f)}));
    EXPECT_EQ(model->discreteTraitSet, (std::vector<std::string>{"colour=green"}));
    EXPECT_EQ(perform("action=setindividualtrait*traittextedit=other"), 1);
}

TEST_F(ValueActions, TimestepResetModeSelectedSiteAndMovedObjects)
{
    EXPECT_EQ(perform("action=setmodeltimestep*modeltimestep=12.8"), 0);
    EXPECT_EQ(model->run.timestep, 12);
    // Without a run the action still returns 0, but the timestep stays at the 12 that 12.8 was cut
    // to.
    model->withRun = false;
    EXPECT_EQ(perform("action=setmodeltimestep*modeltimestep=3"), 0);
    EXPECT_EQ(model->run.timestep, 12);

    // The two reload names lead to the same mode, and one is written in lower case to show that
    // case does not matter.
    const std::pair<const char *, int> modes[] = {
        {"SelectedSite", 0}, {"AllSites", 1}, {"reloadsimfile", 2}, {"ReloadSimData", 2}};
    for (const auto &mode : modes) {
        EXPECT_EQ(perform(std::string("action=setmodelresetmode*mode=") + mode.first), 0) << mode.first;
        EXPECT_EQ(model->resetMode, mode.second) << mode.first;
    }
    EXPECT_EQ(perform("action=setmodelresetmode*mode=all"), 1);
    // A refused mode keeps the last one set, which is 2 from the end of the loop.
    EXPECT_EQ(model->resetMode, 2);

    EXPECT_EQ(perform("action=setselectedsite*site=B"), 0);
    EXPECT_EQ(str(model->selected), "B");
    // An unknown site returns 0 like a known one, so the selection has to be read to see that it
    // did not change.
    EXPECT_EQ(perform("action=setselectedsite*site=Nowhere"), 0);
    EXPECT_EQ(str(model->selected), "B");

    EventRecorder events({"SpatialObjectMoved"});
    EXPECT_EQ(perform("action=movespatialobject*id=log1*x=2.5*y=abc*site=A*model=pond"), 0);
    // The position is passed on as text, so abc arrives unchanged and is not turned into a number.
    // The model argument is not part of the event.
    EXPECT_EQ(events.entries, (std::vector<std::string>{"spatialobjectmoved[Id=log1,Site=A,X=2.5,Y=abc]"}));
}

} // namespace
