// A condition whose block search is only ever asked how many it finds lets
// the search answer with the count alone (no list made, nobody chosen, the
// same draw taken). Every answer, every rule run and every later draw must
// be those of the general search through the readers; a search that
// anything else may read (a rule bound to it, a comparison asking whether
// it found anybody) keeps its list.

#include "../BehaviorWorld.h"

#include "model/behavior/condition/Comparison.h"
#include "model/behavior/condition/Condition.h"
#include "model/behavior/condition/GetterAnswers.h"
#include "model/param/ScalarParameters.h"
#include "model/rule/InfoGetterAreas.h"
#include "model/rule/RuleBase.h"

#include "jovTools/calc/jovRandom.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace count_only_test {

using namespace behtest;

namespace {

// Bound to a search by "Reader getter": writes who it finds around the
// individual to the journal.
class ReaderRule : public ZylModel::BehaviorRule
{
public:
    using BehaviorRule::BehaviorRule;
    void setInfoGetter(const jovString &useName, ZylModel::InfoGetter *getter, std::vector<jovString> *) override
    {
        if (useName == "Reader getter")
            mGetter = dynamic_cast<ZylModel::IndividualGetter *>(getter);
    }
    ZylModel::InfoGetterUseNameVecHolder *getInfoGetters() override
    {
        auto *bound = new ZylModel::InfoGetterUseNameVecHolder;
        bound->add("Reader getter", mGetter);
        return bound;
    }
    bool doRule(ZylModel::Individual *individual, ZylModel::SimulationSite *site) override
    {
        if (!mGetter || !individual)
            return true;
        jovPosition at = individual->getPosition();
        const ZylModel::ReferencePositions around(1, &at);
        std::string seen = "read";
        for (ZylModel::Individual *found :
             mGetter->foundIndividuals(dynamic_cast<ZylModel::SimulationSiteImp *>(site), around, individual))
            seen += " " + std::to_string(reinterpret_cast<uintptr_t>(found));
        journal().push_back(seen);
        return true;
    }

private:
    ZylModel::IndividualGetter *mGetter = nullptr;
};

void registerTestRules()
{
    registerJournalRules();
    ZylModel::BehaviorRule::factory().add(
        "Count Test Reader", [](const jovString &name, const jovString &nick, ZylModel::VisibleModel *model,
                                ZylModel::SpeciesImp *species) { return new ReaderRule(name, nick, model, species); });
}


std::string reader()
{
    return "<BehaviorRule><RuleName>Count Test Reader</RuleName><Nickname>reader</Nickname>" +
           use("Reader getter", "around") + "</BehaviorRule>";
}

std::string miceAround(const std::string &id, const std::string &distance)
{
    return getter("Floating Rectangular Individual Search 2 (Single Species)", id,
                  "<Parameter><ParameterName>Species to search for</ParameterName><ParameterValue>Mouse"
                  "</ParameterValue></Parameter>" +
                      param("Grid search distance", distance));
}

std::string compare(const std::string &type, const std::string &first, const std::string &second)
{
    return "<Comparison><ComparisonType>" + type + "</ComparisonType>" + first + second + "</Comparison>";
}

std::string byId(const std::string &id)
{
    return "<InfoGetter>" + id + "</InfoGetter>";
}

std::string caseOf(const std::string &comparison, const std::string &rule)
{
    return "<Case>" + comparison + rule + "</Case>";
}

// The two ways round of the usual condition: at least "least" around, or
// fewer (the count asked twice in the turn when the first does not hold).
std::string usualCases()
{
    return caseOf(compare("more than or equal to", byId("around"), byId("least")), mark("content")) +
           caseOf(compare("less", byId("least"), byId("around")), mark("crowded")) +
           caseOf(compare("less", byId("around"), byId("least")), mark("lonely"));
}

struct Scenario
{
    const char *name;
    ZylModel::EdgeType edge;
    const char *distance;
    // The cases of the condition (its own getters are "around" and "least").
    std::string cases;
    // Whether the search answers with its count alone.
    bool countAlone;
};

struct Turn
{
    bool result = false;
    std::vector<std::string> journal;
    float nextDraw = 0.0f;
    bool cached = false;
    std::vector<ZylModel::Individual *> foundAfter;
};

} // namespace

TEST(CountOnly, ABlockSearchOnlyCountedAnswersAsTheGeneralSearchDoes)
{
    registerTestRules();
    const std::vector<Scenario> scenarios = {
        {"reflecting 3x3", ZylModel::ReflectingEdge, "2", usualCases(), true},
        {"absorbing 5x5", ZylModel::AbsorbingEdge, "3", usualCases(), true},
        {"sticky 7x7", ZylModel::StickyEdge, "4", usualCases(), true},
        // One cell is searched in one pass with its list; wrapped blocks
        // are searched by the site.
        {"one cell", ZylModel::ReflectingEdge, "1", usualCases(), false},
        {"wrapping 3x3", ZylModel::WraparoundEdge, "2", usualCases(), false},
        // A condition under a case counts with the same search.
        {"nested condition", ZylModel::ReflectingEdge, "2",
         caseOf(compare("more than or equal to", byId("around"), byId("least")),
                "<BehaviorRule><RuleName>Condition</RuleName>" +
                    getter("Number Constant", "more", param("Constant", "4")) +
                    caseOf(compare("more", byId("around"), byId("more")), mark("packed")) +
                    caseOf(compare("less than or equal to", byId("around"), byId("more")), mark("content")) +
                    "</BehaviorRule>") +
             caseOf(compare("less", byId("around"), byId("least")), mark("lonely")),
         true},
        // A rule bound to the search reads its list.
        {"bound to a rule", ZylModel::ReflectingEdge, "2",
         caseOf(compare("more than or equal to", byId("around"), byId("least")), reader()) +
             caseOf(compare("less", byId("around"), byId("least")), mark("lonely")),
         false},
        {"bound under a case", ZylModel::ReflectingEdge, "2",
         caseOf(compare("less", byId("around"), byId("least")), mark("lonely")) +
             caseOf(compare("more than or equal to", byId("around"), byId("least")),
                    "<BehaviorRule><Nickname>both</Nickname>" + mark("content") + reader() + "</BehaviorRule>"),
         false},
        // Whether it found anybody is asked of the chosen individual.
        {"asked if empty", ZylModel::ReflectingEdge, "2",
         caseOf(compare("less", byId("around"), byId("least")), mark("lonely")) +
             caseOf(compare("not empty", byId("around"), ""), mark("someone")),
         false},
    };

    for (const Scenario &scenario : scenarios) {
        World world(100.0f, 50.0f, scenario.edge);
        ZylModel::BehaviorRule *loaded =
            world.load("<BehaviorRule><RuleName>Condition</RuleName><Nickname>happy</Nickname>" +
                           miceAround("around", scenario.distance) +
                           getter("Number Constant", "least", param("Constant", "2")) + scenario.cases +
                           "</BehaviorRule>",
                       &world.mouse);
        auto *condition = dynamic_cast<ZylModel::Condition *>(loaded);
        ASSERT_TRUE(condition) << scenario.name;
        ASSERT_TRUE(world.errors.empty()) << scenario.name << ": " << world.errors.front().toCString();
        auto *around = dynamic_cast<ZylModel::IndividualGetter *>(condition->getOwnInfoGetters()[0]);
        auto *least =
            dynamic_cast<ZylModel::FloatParameter *>(condition->getOwnInfoGetters()[1]->getParameter("Constant"));
        ASSERT_TRUE(around && least) << scenario.name;

        World elsewhere;
        const std::vector<ZylModel::IndividualImp *> subjects = spreadSubjects(world, elsewhere);

        auto turn = [&](ZylModel::IndividualImp *subject) {
            Turn made;
            journal().clear();
            jovRandom::initRandSeed(11);
            made.result = condition->doRules(subject, world.site.get());
            made.journal = journal();
            made.nextDraw = jovRandom::random01();
            made.cached = around->isCached();
            if (subject) {
                // Asked afterwards in the same turn: the list of those found.
                jovPosition at = subject->getPosition();
                made.foundAfter = around->foundIndividuals(world.site.get(), {&at}, subject);
            }
            condition->resetGetters();
            return made;
        };
        int asked = 0;
        int alone = 0;
        for (const float number : {0.0f, 1.0f, 2.0f, 3.0f, 5.0f}) {
            least->setFloat(number);
            for (size_t s = 0; s < subjects.size(); ++s) {
                const Turn direct = turn(subjects[s]);
                Turn general;
                {
                    const ZylModel::GetterAnswers previous = ZylModel::getterAnswers();
                    ZylModel::GetterAnswers passedOn;
                    passedOn.individualCount = [](ZylModel::InfoGetter *g, ZylModel::Individual *i,
                                                  ZylModel::SimulationSite *site) {
                        return ZylModel::baseGetterAnswers().individualCount(g, i, site);
                    };
                    ZylModel::installGetterAnswers(passedOn);
                    general = turn(subjects[s]);
                    ZylModel::installGetterAnswers(previous);
                }
                const std::string where = std::string(scenario.name) + " constant " + std::to_string(number) +
                                          " subject " + std::to_string(s);
                EXPECT_EQ(direct.result, general.result) << where;
                EXPECT_EQ(direct.journal, general.journal) << where;
                EXPECT_EQ(direct.nextDraw, general.nextDraw) << where;
                EXPECT_EQ(direct.foundAfter, general.foundAfter) << where;
                // The general search always keeps its list; the count alone
                // leaves the search to be made afresh by anyone else.
                EXPECT_TRUE(general.cached || !subjects[s]) << where;
                if (subjects[s] && !direct.cached)
                    ++alone;
                ++asked;
            }
        }
        EXPECT_EQ(asked, 5 * int(subjects.size())) << scenario.name;
        if (scenario.countAlone)
            EXPECT_EQ(alone, asked - 5) << scenario.name;
        else
            EXPECT_EQ(alone, 0) << scenario.name;
        EXPECT_TRUE(world.errors.empty()) << scenario.name;
    }
}

// A search defined inside its comparison is held by nothing else: counted
// alone, with the answers, rules run and draws of the general search.
TEST(CountOnly, ASearchDefinedInItsComparisonIsCountedAlone)
{
    registerTestRules();
    World world;
    ZylModel::BehaviorRule *loaded = world.load(
        "<BehaviorRule><RuleName>Condition</RuleName>" +
            caseOf(compare("more", miceAround("", "2"), getter("Number Constant", "", param("Constant", "1"))),
                   mark("many")) +
            caseOf(compare("less than or equal to", miceAround("", "2"),
                           getter("Number Constant", "", param("Constant", "1"))),
                   mark("few")) +
            "</BehaviorRule>",
        &world.mouse);
    auto *condition = dynamic_cast<ZylModel::Condition *>(loaded);
    ASSERT_TRUE(condition);
    ASSERT_EQ(condition->getNumComparisons(), 2);
    ZylModel::AreaSingleSpecIndivGetter *first = condition->getComparison(0)->ownedCountGetter();
    ASSERT_TRUE(first);

    std::vector<ZylModel::IndividualImp *> subjects;
    for (int i = 0; i < 12; ++i)
        subjects.push_back(world.add(world.mouse, 3.0f + float(i % 4) * 9.0f, 4.0f + float(i / 4) * 8.0f));
    for (ZylModel::IndividualImp *subject : subjects) {
        std::vector<std::string> runs[2];
        float draws[2] = {0.0f, 0.0f};
        for (int way = 0; way < 2; ++way) {
            const ZylModel::GetterAnswers previous = ZylModel::getterAnswers();
            if (way == 1) {
                ZylModel::GetterAnswers passedOn;
                passedOn.individualCount = [](ZylModel::InfoGetter *g, ZylModel::Individual *i,
                                              ZylModel::SimulationSite *site) {
                    return ZylModel::baseGetterAnswers().individualCount(g, i, site);
                };
                ZylModel::installGetterAnswers(passedOn);
            }
            journal().clear();
            jovRandom::initRandSeed(3);
            condition->doRules(subject, world.site.get());
            runs[way] = journal();
            draws[way] = jovRandom::random01();
            EXPECT_EQ(first->isCached(), way == 1);
            condition->resetGetters();
            ZylModel::installGetterAnswers(previous);
        }
        EXPECT_EQ(runs[0], runs[1]);
        EXPECT_EQ(draws[0], draws[1]);
    }
}

// A rule bound to the search added under the condition while the model runs
// withdraws the count alone from the next turn on: the search keeps its list
// again, and the rule reads the list the general search makes.
TEST(CountOnly, ARuleBoundAtRunTimeEndsTheCountAlone)
{
    registerTestRules();
    World world;
    ZylModel::BehaviorRule *loaded =
        world.load("<BehaviorRule><RuleName>Condition</RuleName>" + miceAround("around", "2") +
                       getter("Number Constant", "least", param("Constant", "0")) +
                       caseOf(compare("more than or equal to", byId("around"), byId("least")),
                              "<BehaviorRule><Nickname>case</Nickname>" + mark("content") + "</BehaviorRule>") +
                       "</BehaviorRule>",
                   &world.mouse);
    auto *condition = dynamic_cast<ZylModel::Condition *>(loaded);
    ASSERT_TRUE(condition);
    auto *around = dynamic_cast<ZylModel::IndividualGetter *>(condition->getOwnInfoGetters()[0]);
    ASSERT_TRUE(around);
    ZylModel::IndividualImp *subject = world.add(world.mouse, 25.0f, 25.0f);
    for (const jovPosition &p : {jovPosition(15.0f, 15.0f), jovPosition(35.0f, 25.0f), jovPosition(26.0f, 27.0f)})
        world.add(world.mouse, p.x, p.y);

    auto turn = [&](std::vector<std::string> &seen, float &nextDraw) {
        journal().clear();
        jovRandom::initRandSeed(7);
        condition->doRules(subject, world.site.get());
        seen = journal();
        nextDraw = jovRandom::random01();
        const bool cached = around->isCached();
        condition->resetGetters();
        return cached;
    };
    std::vector<std::string> before;
    float drawBefore = 0.0f;
    EXPECT_FALSE(turn(before, drawBefore));
    EXPECT_EQ(before, std::vector<std::string>({"content"}));

    auto *reading = dynamic_cast<ReaderRule *>(
        ZylModel::BehaviorRule::makeBehaviorRule("Count Test Reader", "reader", &world, &world.mouse, nullptr));
    ASSERT_TRUE(reading);
    reading->setInfoGetter("Reader getter", around, nullptr);
    condition->getSubrule(0)->addSubrule(reading);

    std::vector<std::string> after;
    float drawAfter = 0.0f;
    EXPECT_TRUE(turn(after, drawAfter));
    // What the rule read: the three mice around, found by the general search.
    jovPosition at = subject->getPosition();
    std::vector<ZylModel::Individual *> general;
    world.site->getSpeciesInGridRectExcept(at, 2, general, &world.mouse, subject);
    ASSERT_EQ(general.size(), 3u);
    std::string read = "read";
    for (ZylModel::Individual *found : general)
        read += " " + std::to_string(reinterpret_cast<uintptr_t>(found));
    EXPECT_EQ(after, std::vector<std::string>({"content", read}));
    // The one draw among the three is the one the count alone took.
    EXPECT_EQ(drawAfter, drawBefore);
}

} // namespace count_only_test
