// Model files reaching the rule families through the engine's registration:
// immigration rules and their events, model rules and their stored run
// state, the succession table, and trait filters in getters and statistics.
#include "../ModelTextParts.h"

#include "model/core/EngineRegistration.h"
#include "model/core/Model.h"
#include "model/core/ModelEvent.h"
#include "model/core/ModelSite.h"
#include "model/organism/IndividualImp.h"
#include "model/organism/SpeciesImp.h"
#include "model/param/ScalarParameters.h"
#include "model/param/StringParameters.h"
#include "model/param/TraitParameters.h"
#include "model/population/GeneticsPopulationRules.h"
#include "model/population/TraitFilter.h"
#include "model/rule/InfoGetter.h"
#include "model/rule/InfoGetterClasses.h"
#include "model/site/ModelSiteImp.h"
#include "model/site/SimulationSiteImp.h"
#include "model/population/PopulationRule.h"
#include "model/siterule/EnvironmentRule.h"
#include "model/siterule/ModelRule.h"
#include "model/siterule/SiteRule.h"
#include "model/siterule/Succession.h"
#include "model/stat/ModelStat.h"

#include "jovTools/calc/jovRandom.h"
#include "jovTools/files/jovStreamable.h"
#include "jovTools/spatial/jovPosition.h"
#include "jovTools/packets/jovDataPacket.h"
#include "jovTools/xml/jovXMLElement.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>
#include <string>

namespace model_wiring_test {

using namespace ZylModel;
using jovTools::jovString;
using jovTools::jovXMLElement;

namespace {

// A model rule that counts the steps it ran and keeps the count in a stored run.
class WireCountingRule : public ModelRule
{
public:
    // The base class gets the kind name "Wire Counter", the same text SetUp registers and the
    // models give as RuleName; the nickname comes from the file.
    WireCountingRule(const jovString &nickname, VisibleModel *model) : ModelRule("Wire Counter", nickname, model) {}
    void doModelRule(SimulationData *) override { ++count; }
    // Saving and loading have to mirror one another: one int goes out here and loadRuleData takes
    // one int back. A value added to one side alone would shift whatever is read from the stream
    // afterwards.
    bool saveRuleData(jovTools::jovStreamable *stream) override
    {
        stream->write(&count, 1);
        return true;
    }
    bool loadRuleData(jovTools::jovStreamable *stream) override
    {
        count = stream->readNextInt();
        return true;
    }
    // Public so that a test can read it and also overwrite it, to tell a restored count from one
    // that was simply left alone.
    int count = 0;
};

// Event stand-ins: each records what it was run on.
struct WireEventRecord
{
    // Starts at -1, so that a rule run on no individuals, which records 0, can be told from a rule
    // that did not run.
    int populationSize = -1;
    int siteRuns = 0;
    int environmentRuns = 0;
};
// The engine constructs the rules itself, so a test has no pointer to them. They report to this
// one static record instead, which lives as long as the program and therefore has to be reset by
// SetUp.
WireEventRecord &wireRecord()
{
    static WireEventRecord record;
    return record;
}

class WireTallyRule : public PopulationRule
{
public:
    using PopulationRule::PopulationRule;
    // Stores the size of the list it is handed, replacing the previous value and not adding to it,
    // so the record describes the latest run.
    void doPopRule(std::vector<Individual *> &individuals, SimulationSiteImp *) override
    {
        wireRecord().populationSize = int(individuals.size());
    }
};

class WireSiteRule : public SiteRule
{
public:
    using SiteRule::SiteRule;
    // The argument is ignored: the test needs just the number of calls. Returning true reports
    // success to the caller.
    bool doSiteRule(unsigned int) override
    {
        ++wireRecord().siteRuns;
        return true;
    }
};

// Overriding one doRule hides any other overloads of that name in the base class, which is why the
// class also has a using declaration for them.
class WireEnvironmentRule : public EnvironmentRule
{
public:
    using EnvironmentRule::EnvironmentRule;
    // A call without a site returns true but is not counted, so a count of 1 proves that the event
    // passed its site on to the rule.
    bool doRule(SimulationSite *site) override
    {
        if (site)
            ++wireRecord().environmentRuns;
        return true;
    }
    using EnvironmentRule::doRule;
};

using modeltext::parameter;
using modeltext::speciesTraitParameter;

// The same trait text serves several species. Each then has its own trait named Size, which is why
// tests look it up through the species.
std::string sizeTrait()
{
    return "<Trait><TraitName>Size</TraitName><QuantitativeTrait><DefaultValue>0</DefaultValue>"
           "</QuantitativeTrait></Trait>";
}

// A mix-and-match immigration rule bringing count individuals.
std::string mixMatch(const std::string &count)
{
    // This is a fragment without an element around it: the caller wraps it in EventImmigrationRule
    // or ImmigrationRule and adds the species, event or site names that belong there. The count is
    // passed as text, since it goes straight into the XML.
    return "<MixMatch>true</MixMatch><RuleName>Arrivals</RuleName><Number><NumberName>Fixed Number</NumberName>" +
           parameter("Number of immigrants", count) +
           "</Number><Placer><PlacerName>Random Placement</PlacerName></Placer>";
}

// The inside text becomes a set of direct children of the root, after the site and both species.
// It can therefore hold rules that name Meadow, Vole or Mouse, and further species too, such as
// the Newt of the immigration test.
std::string modelText(const std::string &inside)
{
    return "<ZylTumbalModel><ModelName>Pond</ModelName><Site><SiteName>Meadow</SiteName></Site>"
           "<Species><SpeciesName>Vole</SpeciesName>" +
           sizeTrait() + "</Species><Species><SpeciesName>Mouse</SpeciesName>" + sizeTrait() + "</Species>" +
           inside + "</ZylTumbalModel>";
}

// Calling front() on an empty vector is undefined, so no errors gives an empty string. That lets
// the assertions stream this without first checking whether there is a message.
std::string firstMessage(const std::vector<jovString> &errors)
{
    return errors.empty() ? std::string() : errors.front().toQString().toStdString();
}

// GoogleTest builds a new fixture for every test, so the error list starts empty each time,
// whereas the rule registries and the wire record belong to the whole program and are set up again
// in SetUp.
class ModelWiring : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The engine's own kinds are registered first, then the test kinds are added beside them.
        // Both must be in place before a model is loaded, because the loader finds a rule by its
        // name.
        registerEngine();
        // Other tests of this program install stand-in filters.
        registerTraitFilters();
        // The key must match the RuleName text in the models exactly. The lambda returns a plain
        // new pointer and keeps no hold on it.
        ModelRule::kinds().add("Wire Counter", [](const jovString &nickname, VisibleModel *model) -> ModelRule * {
            return new WireCountingRule(nickname, model);
        });
        // Unlike the other three kinds, this factory is handed the rule name as well as the
        // nickname, so the name is passed through and not repeated as a literal.
        PopulationRule::factory().add("Wire Tally", [](const jovString &name, const jovString &nickname,
                                                       VisibleModel *model, SpeciesImp *species) -> PopulationRule * {
            return new WireTallyRule(name, nickname, model, species);
        });
        SiteRule::kinds().add("Wire Site", [](const jovString &nickname, VisibleModel *model,
                                              ModelSite *site) -> SiteRule * {
            return new WireSiteRule("Wire Site", nickname, model, site);
        });
        EnvironmentRule::kinds().add("Wire Environment", [](const jovString &nickname, VisibleModel *model,
                                                            Environment *environment) -> EnvironmentRule * {
            return new WireEnvironmentRule("Wire Environment", nickname, model, environment);
        });
        // Assigning through the reference clears the shared record in place. Without it, counts
        // from an earlier run in the same process would add to the single run that the event test
        // expects.
        wireRecord() = WireEventRecord();
    }

    // Returns false when the text does not parse or the model refuses it. True does not mean that
    // there were no messages: an unknown model rule is reported in errors while the load still
    // succeeds, so tests check both. The element tree is freed on return.
    bool load(Model &model, const std::string &inside)
    {
        const std::string text = modelText(inside);
        std::unique_ptr<jovXMLElement> root(jovXMLElement::createFromString(text.c_str(), false, false));
        // EXPECT is used because the ASSERT macros return without a value and so cannot stand in a
        // function returning bool. The test of root in the return statement then keeps a null
        // pointer from being used.
        EXPECT_TRUE(root != nullptr);
        return root && model.loadModel(root.get(), &errors);
    }

    // Gives null when the model has no Meadow or the site is of another class. The tests use the
    // result unchecked, so they must have loaded a model with that site first.
    static SimulationSiteImp *meadow(Model &model)
    {
        auto *site = dynamic_cast<ModelSiteImp *>(model.getModelSite("Meadow"));
        return site ? site->getSimulationSiteImp() : nullptr;
    }

    // An individual of the species with the size, in the meadow.
    static IndividualImp *add(Model &model, const char *species, float size, float x = 10.0f)
    {
        // Individuals made with the default x share the point (10, 10). Tests that want them apart
        // pass their own x; y stays at 10.
        jovTools::jovPosition position(x, 10.0f);
        auto *individual = static_cast<IndividualImp *>(
            meadow(model)->createIndividual(model.getSpecies(species), position, false));
        // The trait is looked up by the individual's own species, since Vole and Mouse each have a
        // Size of their own. The value replaces the default of 0 from the model text.
        individual->setQuantTraitValue(model.getSpecies(species)->getTrait("Size"), size);
        return individual;
    }

    // Messages pile up over all loads and parameter calls of one test. A test that compares the
    // exact list after an earlier load clears it first.
    std::vector<jovString> errors;
};

TEST_F(ModelWiring, ImmigrationRulesOfSpeciesAndEventsLoadRunAndWriteBack)
{
    Model model;
    // The rule is tied to an event and not to a schedule, and the model text defines no Flood of
    // its own: the event comes into being with the rule.
    ASSERT_TRUE(load(model, "<EventImmigrationRule><SpeciesName>Mouse</SpeciesName><EventName>Flood</EventName>" +
                                mixMatch("2") + "</EventImmigrationRule>"))
        << firstMessage(errors);
    EXPECT_TRUE(errors.empty()) << firstMessage(errors);
    ModelEvent *flood = model.getEvent("Flood");
    ASSERT_NE(flood, nullptr);
    EXPECT_TRUE(flood->isImmigrationRuleFor(model.getSpecies("Mouse")));
    EXPECT_TRUE(model.doEvent("Flood", "Meadow", "", nullptr, false));
    // Exactly 2 also shows that loading did not run the rule by itself: a run at load plus the one
    // event would leave 4 mice.
    EXPECT_EQ(meadow(model)->getPopSize(model.getSpecies("Mouse")), 2);

    // A species' initialisation rule seeds the site when the model loads.
    Model seeded;
    // Newt is a third species next to Vole and Mouse. Its rule names the site inside the
    // ImmigrationRule, while an event rule is told its site by doEvent.
    const std::string species =
        "<Species><SpeciesName>Newt</SpeciesName><InitializationRule><ImmigrationRule>" + mixMatch("3") +
        "<SiteName>Meadow</SiteName></ImmigrationRule></InitializationRule></Species>";
    ASSERT_TRUE(load(seeded, species)) << firstMessage(errors);
    EXPECT_TRUE(errors.empty()) << firstMessage(errors);
    ASSERT_NE(seeded.getSpecies("Newt"), nullptr);
    // No step has been run, so all 3 newts come from the load.
    EXPECT_EQ(meadow(seeded)->getPopSize(seeded.getSpecies("Newt")), 3);

    // The rule survives a written model read back.
    std::unique_ptr<jovXMLElement> written(seeded.makeXMLRepresentation());
    Model again;
    std::vector<jovString> againErrors;
    ASSERT_TRUE(again.loadModel(written.get(), &againErrors)) << firstMessage(againErrors);
    std::unique_ptr<jovXMLElement> rewritten(again.makeXMLRepresentation());
    // The second writing is compared with the first and not with the hand-written text, which need
    // not have the writer's layout or order. Equal texts mean that nothing was lost between
    // writing and reading.
    EXPECT_EQ(rewritten->toJovString(), written->toJovString());
    // The reloaded model seeds its own site from the rule. The number is 3 and not 6, so the newts
    // are not brought in twice.
    EXPECT_EQ(meadow(again)->getPopSize(again.getSpecies("Newt")), 3);

    // An unknown kind is reported and makes no event.
    Model odd;
    errors.clear();
    // Here the unknown name makes the whole load fail, in contrast to an unknown model rule, which
    // is reported and left out.
    EXPECT_FALSE(load(odd, "<EventImmigrationRule><SpeciesName>Mouse</SpeciesName><EventName>Odd</EventName>"
                           "<RuleName>No Such Immigration</RuleName></EventImmigrationRule>"));
    // The order counts in this comparison: first the message about the rule itself, then the one
    // about the event that should have held it.
    EXPECT_EQ(errors, (std::vector<jovString>{"Immigration rule name not recognized: No Such Immigration",
                                              "Event imm rule name not recognized"}));
    EXPECT_EQ(odd.getEvent("Odd"), nullptr);
}

TEST_F(ModelWiring, PopulationSiteAndEnvironmentEventsAreMadeAroundTheirRules)
{
    Model model;
    // Each event element names its owner in its own way: a species, a site or an environment. The
    // environment is declared with a single state, just enough for the rain event to have
    // something to belong to.
    ASSERT_TRUE(load(model, "<Environment><EnvironmentName>Soil</EnvironmentName><VariableType>discrete"
                            "</VariableType><LayerType>grid</LayerType><DefaultState>dry</DefaultState>"
                            "<State>dry</State></Environment>"
                            "<EventPopulationRule><SpeciesName>Vole</SpeciesName><EventName>Count</EventName>"
                            "<RuleName>Wire Tally</RuleName></EventPopulationRule>"
                            "<EventSiteRule><SiteName>Meadow</SiteName><EventName>Mow</EventName>"
                            "<RuleName>Wire Site</RuleName></EventSiteRule>"
                            "<EventEnvironmentRule><EnvironmentName>Soil</EnvironmentName><EventName>Rain</EventName>"
                            "<RuleName>Wire Environment</RuleName></EventEnvironmentRule>"))
        << firstMessage(errors);
    EXPECT_TRUE(errors.empty()) << firstMessage(errors);
    add(model, "Vole", 1.0f);
    add(model, "Vole", 2.0f);
    // The mouse is there to be left out: a population event that gathered everyone in the meadow
    // would record 3 and not 2.
    add(model, "Mouse", 2.0f);

    ASSERT_NE(model.getEvent("Count"), nullptr);
    EXPECT_TRUE(model.getEvent("Count")->isPopulationRuleFor(model.getSpecies("Vole")));
    EXPECT_TRUE(model.doEvent("Count", "Meadow", "", nullptr, false));
    EXPECT_EQ(wireRecord().populationSize, 2);
    ASSERT_NE(model.getEvent("Mow"), nullptr);
    // The event is asked about the model site, not the simulation site, as rules are attached to
    // the model's description of a site.
    EXPECT_TRUE(model.getEvent("Mow")->isSiteRuleFor(model.getModelSite("Meadow")));
    EXPECT_TRUE(model.doEvent("Mow", "Meadow", "", nullptr, false));
    // Still 1 after the load and the Count event, so neither of them set off the site rule.
    EXPECT_EQ(wireRecord().siteRuns, 1);
    ASSERT_NE(model.getEvent("Rain"), nullptr);
    EXPECT_TRUE(model.getEvent("Rain")->isEnvironmentRuleFor(model.getEnvironment("Soil")));
    EXPECT_TRUE(model.doEvent("Rain", "Meadow", "", nullptr, false));
    EXPECT_EQ(wireRecord().environmentRuns, 1);
}

TEST_F(ModelWiring, AModelRuleRunsEachStepAndItsStateTravelsWithAStoredRun)
{
    Model model;
    // Three cases in one model: a known rule with a nickname, an unknown rule, and a known rule
    // that belongs to the initialisation and has to be kept in a list of its own.
    ASSERT_TRUE(load(model, "<ModelRule><RuleName>Wire Counter</RuleName><Nickname>Tally</Nickname></ModelRule>"
                            "<ModelRule><RuleName>Weather</RuleName></ModelRule>"
                            "<InitModelRule><RuleName>Wire Counter</RuleName></InitModelRule>"))
        << firstMessage(errors);
    // The load has succeeded although Weather is unknown. The message is the sole trace of it, and
    // the count of 1 below shows that no empty entry was kept in the list.
    EXPECT_EQ(errors, std::vector<jovString>{"ModelRule 'Weather' is not a known rule."});
    ASSERT_EQ(model.getNumberOfSimModelRules(), 1);
    EXPECT_EQ(model.getNumberOfInitModelRules(), 1);
    // front() is allowed because the assertion on the number of rules stops the test when the list
    // is empty.
    auto *rule = dynamic_cast<WireCountingRule *>(model.getAllSimulationModelRules().front());
    ASSERT_NE(rule, nullptr);
    // The nickname wins over the kind name "Wire Counter" when a rule has one.
    EXPECT_EQ(rule->getName(), "Tally");

    model.doStep();
    model.doStep();
    EXPECT_EQ(rule->count, 2);
    std::vector<jovString> runErrors;
    // The run is stored at step 2 with a count of 2. Those are the two numbers that have to come
    // back.
    ASSERT_TRUE(model.storeSimulationData("Two", &runErrors));
    model.doStep();
    // After the third step the timestep is 3, and the count is set to 40, a value no run here
    // reaches. Both now differ from what was stored, so the checks below can pass only if the load
    // really restores them.
    rule->count = 40;
    ASSERT_TRUE(model.loadStoredSimulationData("Two", &runErrors)) << firstMessage(runErrors);
    // The pointer was taken before the run was stored, so this also expects the load to fill the
    // existing rule and not to put a new one in its place.
    EXPECT_EQ(rule->count, 2);
    EXPECT_EQ(model.getGlobalTimestep(), 2);
    EXPECT_TRUE(runErrors.empty()) << firstMessage(runErrors);
}

TEST_F(ModelWiring, TheSuccessionTableLoadsScaledAndSurvivesARoundTrip)
{
    Model model;
    // The probabilities are given as weights that do not add up to 1: 1 and 3 for settlement, 2
    // and 2 for what follows a vole. Loading has to scale each group by its own sum.
    ASSERT_TRUE(load(model, "<Succession><MaxSettlers>4</MaxSettlers><MaxGridSquareDensity>2</MaxGridSquareDensity>"
                            "<DensitySpeciesName>Vole</DensitySpeciesName>"
                            "<SettlementProbability><Species>Vole</Species><Probability>1</Probability>"
                            "</SettlementProbability>"
                            "<SettlementProbability><Species>Mouse</Species><Probability>3</Probability>"
                            "</SettlementProbability>"
                            "<SpeciesSuccessionProbability><Species>Vole</Species>"
                            "<SuccessionProbability><Species>Mouse</Species><Probability>2</Probability>"
                            "</SuccessionProbability>"
                            "<SuccessionProbability><Species>Vole</Species><Probability>2</Probability>"
                            "</SuccessionProbability></SpeciesSuccessionProbability></Succession>"))
        << firstMessage(errors);
    EXPECT_TRUE(errors.empty()) << firstMessage(errors);
    Succession *succession = model.getSuccession();
    ASSERT_NE(succession, nullptr);
    EXPECT_EQ(succession->getMaxSettlers(), 4);
    EXPECT_EQ(succession->getMaxGridSquareDensity(), 2);
    ASSERT_EQ(succession->getSettlementProbabilityVector().size(), 2u);
    // Entries keep the order of the file, so index 1 is Mouse, and 3 / (1 + 3) = 0.75.
    EXPECT_FLOAT_EQ(succession->getSettlementProbabilityVector()[1].probability, 0.75f);
    Species *vole = model.getSpecies("Vole");
    const std::vector<SpeciesProb> row = model.getSuccessionProbabilityVector(vole);
    ASSERT_EQ(row.size(), 2u);
    // Mouse comes first because the file lists it first in the row, although Vole is declared
    // earlier in the model. Its weight becomes 2 / (2 + 2) = 0.5.
    EXPECT_EQ(row[0].species, model.getSpecies("Mouse"));
    EXPECT_FLOAT_EQ(row[0].probability, 0.5f);

    // A single weight of 4 is scaled to 4 / 4 = 1, which is checked on the reloaded model at the
    // end of the test.
    std::vector<SpeciesProb> mouseRow = {SpeciesProb{vole, 4.0f}};
    EXPECT_TRUE(model.setSuccessionProbabilityVector(model.getSpecies("Mouse"), mouseRow));
    std::vector<SpeciesProb> empty;
    // An empty row is refused, and the vole's earlier row stays: two tables are still written
    // below, one of them for Vole.
    EXPECT_FALSE(model.setSuccessionProbabilityVector(vole, empty));

    std::unique_ptr<jovXMLElement> written(model.makeXMLRepresentation());
    ASSERT_NE(written->getFirstChild("Succession"), nullptr);
    // Tables are written by species name, whatever their order in memory.
    const std::vector<jovXMLElement *> tables =
        written->getFirstChild("Succession")->getChildren("SpeciesSuccessionProbability");
    ASSERT_EQ(tables.size(), 2u);
    // The mouse row was added after the vole row and is still written first, so the order comes
    // from the names and not from the time of adding. A stable order is what makes comparing two
    // written texts possible.
    EXPECT_EQ(tables[0]->getChildValue("Species"), jovString("Mouse"));
    EXPECT_EQ(tables[1]->getChildValue("Species"), jovString("Vole"));
    Model again;
    std::vector<jovString> againErrors;
    ASSERT_TRUE(again.loadModel(written.get(), &againErrors)) << firstMessage(againErrors);
    std::unique_ptr<jovXMLElement> rewritten(again.makeXMLRepresentation());
    EXPECT_EQ(rewritten->toJovString(), written->toJovString());
    const std::vector<SpeciesProb> restored = again.getSuccessionProbabilityVector(again.getSpecies("Mouse"));
    ASSERT_EQ(restored.size(), 1u);
    // Each model has its own species objects, so the row must be compared with the species of the
    // reloaded model and not with the vole pointer from the first one.
    EXPECT_EQ(restored[0].species, again.getSpecies("Vole"));
    EXPECT_FLOAT_EQ(restored[0].probability, 1.0f);
}

TEST_F(ModelWiring, AQuantitativeFilterPassesOnlyIndividualsOfItsSpecies)
{
    Model model;
    ASSERT_TRUE(load(model, "")) << firstMessage(errors);
    // The sizes 1 and 9 lie on either side of the threshold 4. The mouse has 5, which is over it
    // too, so it would pass "greater than" if the filter looked at the value alone.
    IndividualImp *small = add(model, "Vole", 1.0f);
    IndividualImp *large = add(model, "Vole", 9.0f);
    IndividualImp *mouse = add(model, "Mouse", 5.0f);
    // The mouse stands first, so a filter that took its first individual as the best so far
    // without checking the species would go wrong. The order also matters for "always true", which
    // must hand back the list as it came.
    const std::vector<Individual *> in = {mouse, small, large};

    struct Case
    {
        const char *type;
        // Compared as a vector, so order counts as well as content. "always true" is the one case
        // here that lets the mouse by; the others judge voles alone.
        std::vector<Individual *> expected;
    };
    const Case cases[] = {
        {"greater than", {large}}, {"less than", {small}},  {"highest value", {large}},
        {"lowest value", {small}}, {"always false", {}},     {"always true", {mouse, small, large}},
    };
    for (const Case &c : cases) {
        // A new filter and a new list of links for every case, so that no setting is carried over
        // from the one before.
        QuantTraitFilter filter(&model);
        std::vector<TempLinkedParamValue> links;
        std::unique_ptr<jovXMLElement> settings(jovXMLElement::createFromString(
            ("<TraitFilter>" + speciesTraitParameter("Trait to filter", "Vole", "Size") +
             parameter("Filter trait threshold", "4") + parameter("Trait filter type", c.type) + "</TraitFilter>")
                .c_str(),
            false, false));
        ASSERT_TRUE(filter.loadParameters(settings->getChildren("Parameter"), links, &errors)) << c.type;
        // Loading reads the parameters, and this second step follows it before any filtering, in
        // the same order for getters and statistics further down.
        filter.setPtrParameterValues(&errors);
        std::vector<Individual *> out;
        filter.filterIndividuals(in, out);
        EXPECT_EQ(out, c.expected) << c.type;
    }

    // Only individuals of another species: no highest one.
    QuantTraitFilter highest(&model);
    std::vector<TempLinkedParamValue> links;
    std::unique_ptr<jovXMLElement> settings(jovXMLElement::createFromString(
        ("<TraitFilter>" + speciesTraitParameter("Trait to filter", "Vole", "Size") +
         parameter("Trait filter type", "highest value") + "</TraitFilter>")
            .c_str(),
        false, false));
    ASSERT_TRUE(highest.loadParameters(settings->getChildren("Parameter"), links, &errors));
    highest.setPtrParameterValues(&errors);
    std::vector<Individual *> out;
    // The threshold is left out of these settings, and the list holds a mouse alone. With no vole
    // to compare, the result is empty; the mouse is not taken for want of anything better.
    highest.filterIndividuals({mouse}, out);
    EXPECT_TRUE(out.empty());
}

TEST_F(ModelWiring, GettersAndStatisticsLoadedFromXMLFilterByTraits)
{
    Model model;
    ASSERT_TRUE(load(model, "")) << firstMessage(errors);
    // Three voles of 1, 9 and 7 and a mouse of 8: above the threshold 4 there remain two voles.
    // The mouse would be over it as well but is of the wrong species.
    add(model, "Vole", 1.0f, 5.0f);
    IndividualImp *large = add(model, "Vole", 9.0f, 15.0f);
    // In spite of its name this vole is smaller than large, 7 against 9. Both pass the filter, and
    // the test relies on nothing else about them.
    IndividualImp *larger = add(model, "Vole", 7.0f, 25.0f);
    add(model, "Mouse", 8.0f, 35.0f);
    // One text for both the getter and the statistic, so the two are checked against the same
    // selection of voles.
    const std::string filter = "<TraitFilter><TraitFilterType>Quantitative</TraitFilterType>" +
                               speciesTraitParameter("Trait to filter", "Vole", "Size") +
                               parameter("Filter trait threshold", "4") +
                               parameter("Trait filter type", "greater than") +
                               "</TraitFilter>";

    // Up to 10 individuals are asked for and there are 3 voles, so the random choice cannot leave
    // one out by chance.
    const std::string getterText = "<InfoGetter><InfoGetterName>Random Individual Search (Single Species)"
                                   "</InfoGetterName><InfoGetterID>big</InfoGetterID>" +
                                   parameter("Species to search for", "Vole") +
                                   parameter("Number of individuals", "10") + filter + "</InfoGetter>";
    std::unique_ptr<jovXMLElement> getterElement(jovXMLElement::createFromString(getterText.c_str(), false, false));
    std::vector<TempLinkedParamValue> links;
    std::unique_ptr<InfoGetter> getter(InfoGetter::loadGetter(getterElement.get(), &model, links, &errors));
    ASSERT_NE(getter, nullptr) << firstMessage(errors);
    getter->setPtrParameterValues(&errors);
    auto *search = dynamic_cast<SingleSpecIndividualGetter *>(getter.get());
    ASSERT_NE(search, nullptr);
    EXPECT_EQ(search->getNumTraitFilters(), 1);
    std::vector<Individual *> found = search->retrieveAllIndividuals(meadow(model), {}, nullptr);
    // A random search promises no order, so both lists are sorted by address before they are
    // compared.
    std::sort(found.begin(), found.end());
    std::vector<Individual *> expected = {large, larger};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(found, expected);
    std::unique_ptr<jovXMLElement> written(getter->makeXMLRepresentation());
    ASSERT_NE(written->getFirstChild("TraitFilter"), nullptr);
    // The type was read as "Quantitative" and is written back in lower case, so the name in the
    // file need not have the same case as the one the writer uses.
    EXPECT_EQ(written->getFirstChild("TraitFilter")->getChildValue("TraitFilterType"), jovString("quantitative"));

    // The second filter names states but no trait. It is there for two checks: it must not change
    // the count, and its states must still turn up in the suggested label.
    const std::string statText = "<Statistic><StatisticID>POP_SIZE</StatisticID>" + parameter("Site", "Meadow") +
                                 parameter("Species", "Vole") + filter +
                                 "<TraitFilter><TraitFilterType>discrete</TraitFilterType>"
                                 "<Parameter><ParameterName>Filter trait states</ParameterName>"
                                 "<ParameterValue>red</ParameterValue><ParameterValue>blue</ParameterValue>"
                                 "</Parameter></TraitFilter></Statistic>";
    std::unique_ptr<jovXMLElement> statElement(jovXMLElement::createFromString(statText.c_str(), false, false));
    std::unique_ptr<jovTools::jovStat> loaded(model.loadStatistic(statElement.get(), &errors));
    // The pointer borrows from loaded, which keeps the statistic alive to the end of the test. A
    // failed load gives null here and is caught by the next assertion.
    auto *stat = dynamic_cast<ModelStat *>(loaded.get());
    ASSERT_NE(stat, nullptr) << firstMessage(errors);
    stat->setPtrParameterValues(&errors);
    ASSERT_EQ(stat->getTraitFilters().size(), 2u);
    int count = 0;
    ASSERT_TRUE(stat->getValue(&count, "int", 4));
    // The discrete filter has no trait chosen and lets every individual by.
    EXPECT_EQ(count, 2);
    jovTools::jovDataPacket labels;
    stat->getSuggestedDataLabels(labels);
    // The two states of the discrete filter appear in the label in file order, joined by a comma.
    EXPECT_EQ(labels.getStringData(jovTools::jovDataPacket::kDefaultKey), jovString("Pop_Size__red,blue"));
}

// Frogs arriving now and then with a site trait that estimates their future
// number, and newts under a trait spreader: every one of these rules keeps
// something from one step to the next.
std::string frogPondText()
{
    // The lag may be anything from 3 to 6 steps, so the arrivals depend on random draws as well as
    // on what the timer remembers. A reset that missed either would shift them.
    const std::string timer = "<Timer><TimerName>Loosely Periodic</TimerName>" +
                              parameter("Minimum timestep lag", "3") + parameter("Maximum timestep lag", "6") +
                              parameter("First timestep", "1") + "</Timer>";
    // Wraps the immigration fragment for a rule that runs at load: 4 frogs and 3 newts are in the
    // meadow before the first step.
    const auto seeded = [](const char *count) {
        return "<InitializationRule><ImmigrationRule>" + mixMatch(count) +
               "<SiteName>Meadow</SiteName></ImmigrationRule></InitializationRule>";
    };
    // The text has its own root instead of using modelText, because the site needs a trait here
    // for the estimate to be written to. The newts start at 3, below the target of 6.
    return "<ZylTumbalModel><ModelName>Pond</ModelName><Site><SiteName>Meadow</SiteName>"
           "<Trait><TraitName>Estimate</TraitName><QuantitativeTrait><DefaultValue>0</DefaultValue>"
           "</QuantitativeTrait></Trait></Site>"
           "<Species><SpeciesName>Frog</SpeciesName>" +
           sizeTrait() + seeded("4") + "<ImmigrationRule>" + mixMatch("1") + timer +
           "<SiteName>Meadow</SiteName></ImmigrationRule>"
           "<PopulationRule><RuleName>Estimate Future Population Size</RuleName>" +
           modeltext::siteTraitParameter("Estimate trait", "Meadow", "Estimate") +
           parameter("Number of past timesteps", "2") + parameter("Number of future timesteps", "3") +
           "<SiteName>Meadow</SiteName></PopulationRule></Species>"
           "<Species><SpeciesName>Newt</SpeciesName>" +
           sizeTrait() + seeded("3") + "<PopulationRule><RuleName>Trait Spreader</RuleName>" +
           parameter("Target population size", "6") + parameter("Search period", "2") +
           speciesTraitParameter("Traits to compare", "Newt", "Size") +
           "<SiteName>Meadow</SiteName></PopulationRule></Species></ZylTumbalModel>";
}

// What one step of a run shows at the meadow.
struct PondStep
{
    int frogs;
    float estimate;
    int newts;
    // The floats are compared exactly on purpose. Two runs with the same draws do the same
    // arithmetic, so the smallest difference means that some state was left over.
    bool operator==(const PondStep &other) const
    {
        return frogs == other.frogs && estimate == other.estimate && newts == other.newts;
    }
};

// GoogleTest finds this operator by the type's namespace and uses it to print the steps when two
// runs differ, in place of raw bytes.
std::ostream &operator<<(std::ostream &out, const PondStep &step)
{
    return out << "(" << step.frogs << ", " << step.estimate << ", " << step.newts << ")";
}

// Entry i holds the state after step i + 1 of this call. The run goes on from wherever the model
// stands; resetting is left to the caller.
std::vector<PondStep> pondRun(Model &model, int steps)
{
    auto *site = dynamic_cast<ModelSiteImp *>(model.getModelSite("Meadow"));
    std::vector<PondStep> seen;
    for (int i = 0; i < steps; ++i) {
        model.doStep();
        // Asked for again after every step, so no pointer to a simulation site is carried across a
        // step.
        SimulationSiteImp *running = site->getSimulationSiteImp();
        seen.push_back({running->getPopSize(model.getSpecies("Frog")),
                        running->getQuantTraitValue(site->getTrait("Estimate")),
                        running->getPopSize(model.getSpecies("Newt"))});
    }
    return seen;
}

TEST_F(ModelWiring, AResetPutsTheRulesOfSpeciesAndSitesBackAsAFreshLoadHasThem)
{
    // The same seed before the load and before the reset: a run after the
    // reset is the run the fresh model gave.
    // Read from its file, as a lab's model is.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QFile file(folder.filePath("pond.xml"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(frogPondText().c_str());
    // Closing flushes the buffered text to disk. The model opens the file by its path and could
    // otherwise read it incomplete.
    file.close();
    Model model;
    // The seed comes before the load because loading already places the first frogs and newts at
    // random. Set afterwards, it would leave those draws out of the comparison.
    jovRandom::initRandSeed(2718);
    ASSERT_TRUE(model.loadModel(jovString(file.fileName().toUtf8().constData()), &errors)) << firstMessage(errors);
    EXPECT_TRUE(errors.empty()) << firstMessage(errors);
    // The mode has to be chosen before reset() is called. It is set ahead of the first run, so
    // both runs take place under the same setting.
    ASSERT_TRUE(model.setResetMode(AllSitesReset));
    // These are the rules that the simulation runs for newts at this site. The spreader found here
    // is used again after the reset, which therefore has to clear the rule in place.
    const std::vector<ParameterOwnerImp *> newtRules =
        model.getSpecies("Newt")->getSimPopRules(model.getModelSite("Meadow"));
    ASSERT_EQ(newtRules.size(), 1u);
    auto *spreader = dynamic_cast<TraitSpreaderPopRule *>(newtRules.front());
    ASSERT_NE(spreader, nullptr);

    const std::vector<PondStep> fresh = pondRun(model, 20);
    // Index 3 is the fourth step: the 4 seeded frogs and the first arrival make 5. This is an
    // ASSERT because without an arrival the comparison after the reset would say little about the
    // timer.
    ASSERT_EQ(fresh[3].frogs, 5) << "the first frog arrives at the fourth step";
    EXPECT_EQ(fresh[0].estimate, 0.0f) << "no history yet";
    EXPECT_NE(spreader->getReference(), nullptr) << "the spreader chose its reference individual";

    // The same seed as before the load, set right before the reset, so that the reset's own draws
    // match those made while loading.
    jovRandom::initRandSeed(2718);
    model.reset();
    EXPECT_EQ(model.getGlobalTimestep(), 0);
    // Checked before the second run, since the steps of that run let the spreader choose a
    // reference again.
    EXPECT_EQ(spreader->getReference(), nullptr) << "the spreader chooses anew";
    EXPECT_TRUE(spreader->isSearching());
    const std::vector<PondStep> again = pondRun(model, 20);
    EXPECT_EQ(again[3].frogs, 5) << "the timer counts from the start again";
    EXPECT_EQ(again[0].estimate, 0.0f) << "the estimate waits for a history of its own";
    // Compares all 20 steps at once: arrivals, estimate and newts. The single checks above point
    // to the rule at fault when this fails.
    EXPECT_EQ(again, fresh);
}
} // namespace

} // namespace model_wiring_test
