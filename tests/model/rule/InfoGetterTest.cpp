// Information getters: made by exact name with a literal alert for unknown
// names, read and written back, one cached answer per individual shared by
// every rule of the chain, and the species and nearest searches.

#include "../behavior/BehaviorWorld.h"

#include "model/core/EngineAlert.h"
#include "model/rule/InfoGetter.h"
#include "model/rule/InfoGetterClasses.h"
#include "model/population/TraitFilter.h"

#include "model/param/ScalarParameters.h"

#include "jovTools/values/jovDataHolder.h"

#include <gtest/gtest.h>

namespace info_getter_test {

using namespace behtest;
using ZylModel::Individual;
using ZylModel::IndividualGetter;
using ZylModel::InfoGetter;

namespace {

// Filled by keepAlert while that is the engine's alert handler. The list outlives a single check,
// so it is cleared before each group of loads whose alerts are counted.
std::vector<jovString> gAlerts;

// Title and message are joined with nothing between them, so an expected text has to be the two
// run together, as in the 'Area Of Nothing' check below.
void keepAlert(const jovString &title, const jovString &message)
{
    gAlerts.push_back(title + message);
}

// The getter the element describes, its names resolved.
std::unique_ptr<InfoGetter> loadGetter(World &world, const std::string &text)
{
    // Text that gives no element ends in the same null as an unknown name. A caller that expects
    // null therefore needs the alerts or errors as well to tell the two apart. The element is
    // deleted on return, while the getter lives on.
    std::unique_ptr<jovXMLElement> element(jovXMLElement::createFromString(text.c_str()));
    if (!element)
        return nullptr;
    std::unique_ptr<InfoGetter> getter(InfoGetter::loadGetter(element.get(), &world, world.links, &world.errors));
    // Names such as a species are resolved in this second pass, and its complaints go into the
    // same error list as those of the loading. A check that the list is empty covers both passes.
    if (getter)
        getter->setPtrParameterValues(&world.errors);
    return getter;
}

// Refused names come first, while the alert handler is installed, then a getter that loads and is
// written out twice.
TEST(InfoGetters, KindsAreMadeByExactNameAndWriteThemselvesBack)
{
    World world;
    ZylModel::setEngineAlertHandler(&keepAlert);
    gAlerts.clear();
    // The first name differs from a known kind by its letter case, the second by one trailing
    // space, and the third matches nothing. Three refusals must give three alerts, one each.
    for (const char *name : {"closest individual search (single species)",
                             "Closest Individual Search (Single Species) ", "Area Of Nothing"})
        EXPECT_FALSE(loadGetter(world, getter(name, "g"))) << name;
    ASSERT_EQ(gAlerts.size(), 3u);
    EXPECT_EQ(gAlerts[2], jovString("Information Getter 'Area Of Nothing' is not a known rule."));

    // A name that holds a data-holder tag is shown as written, not expanded.
    gAlerts.clear();
    // The tag gets a real value first; without one, an alert that wrongly let the tag expand would
    // have nothing to show.
    jovTools::jovDataHolder::setDataHolderValue("GETTER_SECRET", "hidden", "");
    EXPECT_FALSE(loadGetter(world, getter("$$_GETTER_SECRET_$$", "g")));
    ASSERT_EQ(gAlerts.size(), 1u);
    // The alert goes through the same replacement that would expand a tag. What comes out must
    // still name GETTER_SECRET and must not contain its value.
    const jovString shown = jovTools::jovDataHolder::replaceDataTagsWithData(gAlerts[0]);
    EXPECT_NE(std::string(shown.toCString()).find("GETTER_SECRET"), std::string::npos) << shown.toCString();
    EXPECT_EQ(std::string(shown.toCString()).find("hidden"), std::string::npos);
    // Takes keepAlert out again, so that later alerts no longer collect in gAlerts.
    ZylModel::setEngineAlertHandler(nullptr);

    // Without "InfoGetterName" nothing is made and the element is reported.
    world.errors.clear();
    EXPECT_FALSE(loadGetter(world, "<InfoGetter><InfoGetterID>g</InfoGetterID></InfoGetter>"));
    // A missing name is counted in the error list here, whereas the unknown names above were
    // counted as alerts.
    EXPECT_EQ(world.errors.size(), 1u);

    world.errors.clear();
    std::unique_ptr<InfoGetter> closest = loadGetter(
        world, getter("Closest Individual Search NS (Single Species)", "near",
                      param("Species to search for", "Mouse") + param("Number of individuals", "2")));
    ASSERT_TRUE(closest);
    EXPECT_TRUE(world.errors.empty());
    EXPECT_EQ(closest->getID(), jovString("near"));
    EXPECT_EQ(closest->getInfoType(), int(ZylModel::IndividualInfo));
    // The caller owns the element it gets back, hence the unique_ptr.
    std::unique_ptr<jovXMLElement> written(closest->makeXMLRepresentation());
    EXPECT_EQ(written->getChildValue("InfoGetterName"), jovString("Closest Individual Search NS (Single Species)"));
    EXPECT_EQ(written->getChildValue("Nickname"), jovString("Closest Individual Search NS (Single Species)"));
    EXPECT_EQ(written->getChildValue("InfoGetterID"), jovString("near"));
    // The written text is loaded and written once more. A value lost or changed in loading makes
    // the two texts differ, but one left out of both writings would not show here.
    std::unique_ptr<InfoGetter> again = loadGetter(world, written->toJovString().toCString());
    ASSERT_TRUE(again);
    std::unique_ptr<jovXMLElement> rewritten(again->makeXMLRepresentation());
    EXPECT_EQ(rewritten->toJovString(), written->toJovString());
    EXPECT_TRUE(world.errors.empty());
}

// Answers every mouse of the site, counting its searches.
class CountingSearch : public IndividualGetter
{
public:
    using IndividualGetter::IndividualGetter;
    // Appends to the list without clearing it, and ignores the reference positions and the focal
    // individual.
    void getAllIndividuals(ZylModel::SimulationSiteImp *site, std::vector<Individual *> &found,
                           const ZylModel::ReferencePositions &, Individual *) override
    {
        ++searches;
        // The list for a null species is taken if the site gives one, else the list of the mice.
        // The result is dereferenced at once, so one of the two has to exist.
        for (Individual *individual : *site->getIndividuals(site->getIndividuals(nullptr) ? nullptr : mouse))
            found.push_back(individual);
    }
    // Static because the factory makes the object during loading, so the test can read the count
    // without a pointer to it. It has to be set to 0 at the start of a test.
    static int searches;
    // Points into the World of the running test and must be set before the first search; it is of
    // no use once that World is gone.
    static ZylModel::Species *mouse;
};
int CountingSearch::searches = 0;
ZylModel::Species *CountingSearch::mouse = nullptr;

// Asks its "Prey" getter for one individual and remembers the answer.
class AskingRule : public ZylModel::BehaviorRule
{
public:
    using BehaviorRule::BehaviorRule;
    // Adds exactly one entry to the answers per call, null when there is no getter or nobody was
    // found, so an entry's index tells which call made it.
    bool doRule(Individual *individual, ZylModel::SimulationSite *site) override
    {
        auto *here = dynamic_cast<ZylModel::SimulationSiteImp *>(site);
        answers.push_back(prey ? prey->retrieveOneIndividual(here, {}, individual) : nullptr);
        // The kill comes after the answer is recorded, so this rule's own entry keeps the
        // individual and only a later question notices the loss.
        if (prey && kill)
            prey->killIndividual();
        // Going on with true lets the next rule of the chain ask too.
        return true;
    }
    // Called with the use name under which the rule refers to a getter. One that is not an
    // IndividualGetter leaves prey null, which doRule allows for.
    void setInfoGetter(const jovString &useName, InfoGetter *getter, std::vector<jovString> *) override
    {
        if (useName == "Prey")
            prey = dynamic_cast<IndividualGetter *>(getter);
    }
    // Borrowed: this rule does not delete it, and two rules may point to the same getter.
    IndividualGetter *prey = nullptr;
    bool kill = false;
    // Shared by both asking rules of the chain, so the entries stand in the order in which the
    // rules ran.
    static std::vector<Individual *> answers;
};
std::vector<Individual *> AskingRule::answers;

// Both sub-rules refer to the one getter "mice" of their parent. The first question makes it
// search, and the second must get the same individual without another search.
TEST(InfoGetters, OneSearchAnswersEveryRuleOfTheChainForOneIndividual)
{
    World world;
    CountingSearch::mouse = &world.mouse;
    CountingSearch::searches = 0;
    AskingRule::answers.clear();
    // This kind and the asking rule have to be registered before the chain is loaded, because
    // loading makes both by name.
    InfoGetter::factory().add("Test Every Mouse", [](const jovString &name, const jovString &nickname,
                                                    ZylModel::VisibleModel *model) {
        return new CountingSearch(name, nickname, model);
    });
    ZylModel::BehaviorRule::factory().add(
        "Test Asking", [](const jovString &name, const jovString &nickname, ZylModel::VisibleModel *model,
                          ZylModel::SpeciesImp *species) { return new AskingRule(name, nickname, model, species); });
    ZylModel::BehaviorRule *chain = world.load("<BehaviorRule>" + getter("Test Every Mouse", "mice") +
                                               rule("Test Asking", use("Prey", "mice")) +
                                               rule("Test Asking", use("Prey", "mice")) + "</BehaviorRule>");
    ASSERT_TRUE(chain);
    ZylModel::IndividualImp *vole = world.add(world.vole, 10, 10);
    for (int i = 0; i < 3; ++i)
        world.add(world.mouse, 20.0f + float(i), 10);

    // Two scripted values for the two runs below, although four questions are asked in them.
    Draws draws({0.5f, 0.1f});
    EXPECT_TRUE(world.run(chain, vole));
    // Two questions, one search. The count is not cleared afterwards, so the second run brings it
    // to 1 + 1 = 2.
    EXPECT_EQ(CountingSearch::searches, 1);
    ASSERT_EQ(AskingRule::answers.size(), 2u);
    EXPECT_EQ(AskingRule::answers[0], AskingRule::answers[1]);
    EXPECT_NE(AskingRule::answers[0], nullptr);
    // After the reset the next individual is searched for afresh.
    EXPECT_TRUE(world.run(chain, vole));
    EXPECT_EQ(CountingSearch::searches, 2);

    // An eaten answer is forgotten until the next reset; the list stays.
    static_cast<AskingRule *>(chain->getSubrule(0))->kill = true;
    // Drops the four entries of the two runs, so that index 0 and 1 below are the answers of this
    // turn.
    AskingRule::answers.clear();
    Draws more({0.0f});
    // The rules are run directly instead of through world.run, so the getter still holds its state
    // when it is looked at below.
    EXPECT_TRUE(chain->doRules(vole, world.site.get()));
    EXPECT_NE(AskingRule::answers[0], nullptr);
    // The first rule has killed the shared answer, and the second gets null instead of one of the
    // other mice.
    EXPECT_EQ(AskingRule::answers[1], nullptr);
    auto *getter = static_cast<IndividualGetter *>(chain->getOwnInfoGetters()[0]);
    // Killing drops the single answer but not the gathered list, which still has all three mice.
    EXPECT_EQ(getter->retrieveAllIndividuals(world.site.get(), {}, vole).size(), 3u);
    // The direct run above left the getter holding its list, so the reset is made by hand.
    chain->resetGetters();
}

TEST(InfoGetters, NearestChoicesKeepTheirOwnOrder)
{
    World world;
    // Made directly instead of loaded, since the choosing methods are handed their candidates and
    // need no parameters here.
    ZylModel::ClosestSingleSpecIndivGetter closest("Closest", "Closest", &world);
    const jovPosition p(50, 25);
    // Distances 3, 1, 2 in gathering order, then 1, 3, 2.
    Individual *d3 = world.add(world.mouse, 53, 25);
    Individual *d1 = world.add(world.mouse, 51, 25);
    Individual *d2 = world.add(world.mouse, 50, 27);
    std::vector<Individual *> out;
    // With two places, d3 and d1 come first in the candidates; d2 at 2 is nearer than d3 at 3 and
    // stands in its place. That gives d2, d1, which is not sorted by distance.
    closest.findMultipleUnorderedClosest(p, {d3, d1, d2}, out, 2, 10);
    EXPECT_EQ(out, (std::vector<Individual *>{d2, d1}));
    out.clear();
    closest.findMultipleOrderedClosest(p, {d3, d1, d2}, out, 2, 10);
    EXPECT_EQ(out, (std::vector<Individual *>{d1, d2}));
    out.clear();
    // Another gathering order must not change the sorted answer.
    closest.findMultipleOrderedClosest(p, {d1, d3, d2}, out, 2, 10);
    EXPECT_EQ(out, (std::vector<Individual *>{d1, d2}));
    // Exactly at the distance is near enough; ties keep the first.
    Individual *alsoD1 = world.add(world.mouse, 49, 25);
    out.clear();
    // Both alsoD1 (x 49) and d1 (x 51) are 1 away from x 50, and alsoD1 wins because it is handed
    // in first.
    closest.findSingleClosest(p, {d3, alsoD1, d1}, out, 3);
    EXPECT_EQ(out, (std::vector<Individual *>{alsoD1}));
    out.clear();
    // Five places but a limit of 2: d2 at exactly 2 is kept, d3 at 3 is left out, and the spare
    // places stay unfilled.
    closest.findMultipleUnorderedClosest(p, {d3, d1, d2}, out, 5, 2);
    EXPECT_EQ(out, (std::vector<Individual *>{d1, d2}));
}

TEST(InfoGetters, RingSearchesFindTheNearestWithinTheirLimits)
{
    World world;
    ZylModel::IndividualImp *vole = world.add(world.vole, 55, 25);
    ZylModel::IndividualImp *same = world.add(world.mouse, 55, 25);
    ZylModel::IndividualImp *below = world.add(world.mouse, 55, 19);
    ZylModel::IndividualImp *above = world.add(world.mouse, 55, 31);
    // It is 40 across and 20 up from the vole, about 44.7 away, so of the limits used below only
    // 100 reaches it.
    ZylModel::IndividualImp *farAway = world.add(world.mouse, 95, 45);
    // The parameters are added after the species. The lists are compared with their order, which
    // is why the cases with several finds ask for ordered individuals.
    struct Case
    {
        std::string params;
        std::vector<Individual *> found;
    };
    // The mice below and above are both 6 away (25 - 19 and 31 - 25), so a limit of 6 just
    // includes them. In this tie the one below is expected first.
    const std::vector<Case> cases = {
        // Distance 0: the reference cell only, and only the same place.
        {param("Maximum search distance", "0"), {same}},
        {param("Maximum search distance", "6") + param("Number of individuals to find", "3") +
             param("Order individuals", "true"),
         {same, below, above}},
        // Rows grow with y: "up" keeps the reference row and above.
        {param("Maximum search distance", "6") + param("Number of individuals to find", "3") +
             param("Order individuals", "true") + param("Search limited to", "up"),
         {same, above}},
        {param("Maximum search distance", "100") + param("Number of individuals to find", "10") +
             param("Order individuals", "true"),
         {same, below, above, farAway}},
    };
    for (const Case &c : cases) {
        // A new getter for each case, so no answer held from the previous parameters can be
        // returned.
        std::unique_ptr<InfoGetter> loaded = loadGetter(
            world, getter("Closest Individual Search (Single Species)", "near",
                          param("Species to search for", "Mouse") + c.params));
        ASSERT_TRUE(loaded) << c.params;
        auto *search = dynamic_cast<IndividualGetter *>(loaded.get());
        jovPosition here = vole->getPosition();
        EXPECT_EQ(search->retrieveAllIndividuals(world.site.get(), {&here}, vole), c.found) << c.params;
    }
    EXPECT_TRUE(world.errors.empty());

    // The focal individual is never found, even of the searched species.
    std::unique_ptr<InfoGetter> voles = loadGetter(
        world, getter("Closest Individual Search (Single Species)", "voles",
                      param("Species to search for", "Vole") + param("Maximum search distance", "50")));
    jovPosition here = vole->getPosition();
    EXPECT_TRUE(static_cast<IndividualGetter *>(voles.get())->retrieveAllIndividuals(world.site.get(), {&here}, vole)
                    .empty());
}

// The mice are 4, 2 and 20 away from the vole, so the second one added is the nearest although it
// is not the first gathered.
TEST(InfoGetters, SpeciesListSearchesNeverAnswerAnEmptyEntry)
{
    World world;
    ZylModel::IndividualImp *vole = world.add(world.vole, 10, 10);
    ZylModel::IndividualImp *first = world.add(world.mouse, 14, 10);
    ZylModel::IndividualImp *second = world.add(world.mouse, 12, 10);
    world.add(world.mouse, 30, 10);
    struct Case
    {
        const char *number;
        std::vector<Individual *> found;
    };
    // Three candidates: all when the number covers them, the nearest for
    // one, nobody otherwise.
    const std::vector<Case> cases = {{"1", {second}}, {"2", {}}, {"3", {first, second}}, {"0", {}}};
    for (const Case &c : cases) {
        std::unique_ptr<InfoGetter> loaded =
            loadGetter(world, getter("Closest Individual Search NS (Single Species)", "ns",
                                     param("Species to search for", "Mouse") + param("Number of individuals", c.number)));
        auto *search = dynamic_cast<IndividualGetter *>(loaded.get());
        ASSERT_TRUE(search);
        jovPosition here = vole->getPosition();
        std::vector<Individual *> found = search->retrieveAllIndividuals(world.site.get(), {&here}, vole);
        // The third mouse has no variable to compare with, so this case checks the count alone.
        // The list given for "3" in the table is not used, and the single question below is
        // skipped.
        if (std::string(c.number) == "3") {
            EXPECT_EQ(found.size(), 3u);
            continue;
        }
        EXPECT_EQ(found, c.found) << c.number;
        Draws draws({});
        // Asked of the same getter without a reset, and with no random value scripted: one
        // candidate is the answer itself, and none gives null.
        EXPECT_EQ(search->retrieveOneIndividual(world.site.get(), {&here}, vole),
                  c.found.empty() ? nullptr : c.found.front());
    }

    // Drawn from all: the focal individual alone is tried once and dropped.
    std::unique_ptr<InfoGetter> fromAll =
        loadGetter(world, getter("Pick Random From All", "any", param("Species to search for", "Vole")));
    Draws draws({0.3f});
    EXPECT_EQ(static_cast<IndividualGetter *>(fromAll.get())->retrieveOneIndividual(world.site.get(), {}, vole),
              nullptr);
    // The one scripted value is used up, which shows that a draw was made and its result refused,
    // not that the search gave up beforehand.
    EXPECT_EQ(Draws::left(), 0u);
}

TEST(InfoGetters, OrderedAndPreferredSearchesRankBySpecies)
{
    World world;
    ZylModel::IndividualImp *vole = world.add(world.vole, 50, 25);
    ZylModel::IndividualImp *mouse1 = world.add(world.mouse, 51, 25);
    ZylModel::IndividualImp *vole1 = world.add(world.vole, 52, 25);
    world.add(world.mouse, 53, 25);
    // The order of the values is the ranking: Vole before Mouse.
    const std::string both = "<Parameter><ParameterName>Species to search for</ParameterName>"
                             "<ParameterValue>Vole</ParameterValue><ParameterValue>Mouse</ParameterValue></Parameter>" +
                             param("Maximum search distance", "10");
    std::unique_ptr<InfoGetter> ordered = loadGetter(
        world, getter("Closest Individual Search (Ordered Species)", "o", both + param("Number of individuals to find", "2")));
    ASSERT_TRUE(ordered);
    jovPosition here = vole->getPosition();
    // The mouse at distance 1 is nearer than the other vole at distance 2, yet the vole comes
    // first because its species is listed first.
    EXPECT_EQ(static_cast<IndividualGetter *>(ordered.get())->retrieveAllIndividuals(world.site.get(), {&here}, vole),
              (std::vector<Individual *>{vole1, mouse1}));

    // Preferences 1 (mouse) and 2 (vole) normalised: a vole is always taken.
    std::unique_ptr<InfoGetter> preferred = loadGetter(
        world, getter("Closest Preferred Individual Search", "p",
                      both + "<Parameter><ParameterName>Species preferences</ParameterName>"
                             "<ParameterValue><Species>Mouse</Species><Number>1</Number></ParameterValue>"
                             "<ParameterValue><Species>Vole</Species><Number>2</Number></ParameterValue></Parameter>" +
                          param("Normalize map?", "true")));
    ASSERT_TRUE(preferred);
    EXPECT_TRUE(world.errors.empty()) << (world.errors.empty() ? "" : world.errors.front().toCString());
    // With the larger preference brought to 1, the mouse stands at 1 / 2 = 0.5. A draw of 0.6 then
    // passes over the nearest mouse, and even 0.99 takes the vole.
    Draws draws({0.6f, 0.99f});
    EXPECT_EQ(static_cast<IndividualGetter *>(preferred.get())->retrieveOneIndividual(world.site.get(), {&here}, vole),
              vole1);
}

// Keeps individuals standing left of "Limit x"; made for any kind word.
class LeftOfFilter : public ZylModel::IndividualFilter, public ZylModel::ParameterOwnerImp
{
public:
    // The parameter is registered under its name with the owner, which is how "Limit x" in a
    // TraitFilter element reaches mLimit.
    LeftOfFilter() : ParameterOwnerImp("Left of", nullptr) { mLimit = addFloatParameter("Limit x", false, 0, 0, 0); }
    // The filter deletes the parameter it created; the pointer must not be used after that.
    ~LeftOfFilter() override { delete mLimit; }
    // Appends to the output in the input's order. The comparison is strict, so an individual
    // standing exactly at the limit is dropped.
    void filterIndividuals(const std::vector<Individual *> &in, std::vector<Individual *> &out) override
    {
        for (Individual *individual : in)
            if (individual->getPosition().x < mLimit->getFloat())
                out.push_back(individual);
    }
    // Gives access to the filter's parameters through the filter interface.
    ZylModel::ParameterOwnerImp *parameterOwner() override { return this; }

private:
    ZylModel::FloatParameter *mLimit = nullptr;
};

TEST(InfoGetters, TraitFiltersComeFromTheInstalledMakerAndAreWrittenBack)
{
    World world;
    // The maker is set for the whole class, not for one getter, so it affects every later load
    // until it is replaced.
    ZylModel::SingleSpecIndividualGetter::setTraitFilterMaker(
        [](const jovString &kind, ZylModel::VisibleModel *) -> ZylModel::IndividualFilter * {
            // The kind is compared in lower case, so "Quantitative" in the element matches. For
            // "colour" the maker returns null, and the getter ends up with one filter and no
            // error.
            return kind.ToLower() == "quantitative" ? new LeftOfFilter : nullptr;
        });
    ZylModel::IndividualImp *vole = world.add(world.vole, 50, 25);
    world.add(world.mouse, 52, 25);
    ZylModel::IndividualImp *left = world.add(world.mouse, 41, 25);
    // Five individuals are asked for and only two mice exist, so a mouse missing from the answer
    // was removed by the filter: 41 is below the limit of 45, 52 is not.
    const std::string text = getter(
        "Random Individual Search (Single Species)", "r",
        param("Species to search for", "Mouse") + param("Number of individuals", "5") +
            "<TraitFilter><TraitFilterType>Quantitative</TraitFilterType>" + param("Limit x", "45") + "</TraitFilter>" +
            "<TraitFilter><TraitFilterType>colour</TraitFilterType></TraitFilter>");
    std::unique_ptr<InfoGetter> loaded = loadGetter(world, text);
    // Back to the engine's filters: the tests that run after this one load theirs.
    ZylModel::registerTraitFilters();
    // Checked only after the engine's filters are back, because a failed ASSERT leaves the test at
    // once.
    ASSERT_TRUE(loaded);
    auto *search = static_cast<ZylModel::SingleSpecIndividualGetter *>(loaded.get());
    EXPECT_EQ(search->getNumTraitFilters(), 1);
    EXPECT_EQ(search->retrieveAllIndividuals(world.site.get(), {}, vole), std::vector<Individual *>{left});
    std::unique_ptr<jovXMLElement> written(loaded->makeXMLRepresentation());
    // A plain pointer into the written element, valid as long as that element lives.
    jovXMLElement *filter = written->getFirstChild("TraitFilter");
    ASSERT_TRUE(filter);
    // The kind is written in lower case although it was loaded with a capital, and it is the kind
    // word, not the filter's own name "Left of".
    EXPECT_EQ(filter->getChildValue("TraitFilterType"), jovString("quantitative"));
    EXPECT_TRUE(filter->getFirstChild("Parameter"));
    EXPECT_TRUE(world.errors.empty());
}

} // namespace

} // namespace info_getter_test
