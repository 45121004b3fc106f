// A condition of several cases picks the first case that holds and runs its
// rule. With the engine's own readers it asks a block count shared by every
// case once and runs a trait setter's case in place; with readers passed on
// it asks each comparison through them. Both must pick the same case, run
// the same rules, leave the same traits and take the same draws, whatever
// the site's edges, the species, the cases' shape and the changes made
// between turns.

#include "../BehaviorWorld.h"

#include "model/behavior/condition/Comparison.h"
#include "model/behavior/condition/Condition.h"
#include "model/behavior/condition/GetterAnswers.h"
#include "model/param/ScalarParameters.h"
#include "model/rule/BehaviorRule.h"

#include "jovTools/calc/jovRandom.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace case_choice_test {

using namespace behtest;

namespace {

std::string setSize(const std::string &value)
{
    return rule("Set Quantitative Trait To", traitParam("Trait", "Mouse", "Size") + param("Value", value));
}

std::string container(const std::string &inside)
{
    return "<BehaviorRule><Nickname>both</Nickname>" + inside + "</BehaviorRule>";
}

std::string around(const std::string &id, const std::string &species, const std::string &distance)
{
    return getter("Floating Rectangular Individual Search 2 (Single Species)", id,
                  "<Parameter><ParameterName>Species to search for</ParameterName><ParameterValue>" + species +
                      "</ParameterValue></Parameter>" + param("Grid search distance", distance));
}

// A getter by its id, or one defined in place.
std::string compared(const std::string &getter)
{
    return getter.front() == '<' ? getter : "<InfoGetter>" + getter + "</InfoGetter>";
}

std::string compare(const std::string &type, const std::string &first, const std::string &second)
{
    return "<Comparison><ComparisonType>" + type + "</ComparisonType>" + compared(first) + compared(second) +
           "</Comparison>";
}

std::string caseOf(const std::string &comparison, const std::string &rule)
{
    return "<Case>" + comparison + rule + "</Case>";
}

struct Scenario
{
    const char *name;
    ZylModel::EdgeType edge;
    // The cases; the condition's getters are "mice" and "voles" (blocks of
    // 3x3 cells), "least" (2) and "most" (4).
    std::string cases;
};

struct Turn
{
    bool result = false;
    std::vector<std::string> journal;
    float size = -1.0f;
    float nextDraw = 0.0f;
};

// Readers that answer as the engine's own through the general path.
ZylModel::GetterAnswers passedOnReaders()
{
    ZylModel::GetterAnswers passedOn;
    passedOn.individualCount = [](ZylModel::InfoGetter *g, ZylModel::Individual *i, ZylModel::SimulationSite *s) {
        return ZylModel::baseGetterAnswers().individualCount(g, i, s);
    };
    passedOn.number = [](ZylModel::InfoGetter *g, ZylModel::Individual *i, ZylModel::SimulationSite *s) {
        return ZylModel::baseGetterAnswers().number(g, i, s);
    };
    return passedOn;
}

} // namespace

TEST(CaseChoice, TheFirstHoldingCaseIsChosenAndRunAsTheGeneralPathDoes)
{
    registerJournalRules();
    const std::string usual = caseOf(compare("more than or equal to", "mice", "least"), setSize("1")) +
                              caseOf(compare("less", "mice", "least"),
                                     container(setSize("0") + mark("moving") + mark("moved")));
    const std::vector<Scenario> scenarios = {
        {"usual, reflecting", ZylModel::ReflectingEdge, usual},
        {"usual, wrapping", ZylModel::WraparoundEdge, usual},
        {"usual, absorbing", ZylModel::AbsorbingEdge, usual},
        // The constant written first, three cases of one count, a case
        // rule stopping the chain.
        {"constant first", ZylModel::ReflectingEdge,
         caseOf(compare("less", "most", "mice"), mark("crowded", false)) +
             caseOf(compare("more than or equal to", "least", "mice"), container(mark("lonely") + setSize("7"))) +
             caseOf(compare("more", "mice", "least"), setSize("3"))},
        // No case may hold.
        {"none holds", ZylModel::StickyEdge,
         caseOf(compare("more", "mice", "most"), mark("packed")) +
             caseOf(compare("less", "mice", "least"), mark("alone"))},
        // Two searches (voles are another species): each asked by its case.
        {"two searches", ZylModel::ReflectingEdge,
         caseOf(compare("more than or equal to", "voles", "least"), mark("voles")) +
             caseOf(compare("more than or equal to", "mice", "least"), setSize("2")) +
             caseOf(compare("less", "mice", "least"), mark("few"))},
        // A trait's number between two counts.
        {"trait between", ZylModel::ReflectingEdge,
         caseOf(compare("more", "mice", "most"), setSize("9")) +
             caseOf(compare("less", getter("Species Quant Trait Value", "",
                                           traitParam("Trait", "Mouse", "Size")),
                            "least"),
                    setSize("5")) +
             caseOf(compare("less than or equal to", "mice", "most"), setSize("4"))},
        // A condition under a case counts the same search again.
        {"nested", ZylModel::ReflectingEdge,
         caseOf(compare("more than or equal to", "mice", "least"),
                "<BehaviorRule><RuleName>Condition</RuleName>" +
                    caseOf(compare("more", "mice", "most"), mark("packed")) +
                    caseOf(compare("less than or equal to", "mice", "most"), setSize("6")) + "</BehaviorRule>") +
             caseOf(compare("less", "mice", "least"), setSize("0"))},
    };

    for (const Scenario &scenario : scenarios) {
        World world(100.0f, 50.0f, scenario.edge);
        ZylModel::BehaviorRule *loaded =
            world.load("<BehaviorRule><RuleName>Condition</RuleName><Nickname>happy</Nickname>" +
                           around("mice", "Mouse", "2") + around("voles", "Vole", "2") +
                           getter("Number Constant", "least", param("Constant", "2")) +
                           getter("Number Constant", "most", param("Constant", "4")) + scenario.cases +
                           "</BehaviorRule>",
                       &world.mouse);
        auto *condition = dynamic_cast<ZylModel::Condition *>(loaded);
        ASSERT_TRUE(condition) << scenario.name;
        ASSERT_TRUE(world.errors.empty()) << scenario.name << ": " << world.errors.front().toCString();
        auto *least =
            dynamic_cast<ZylModel::FloatParameter *>(condition->getOwnInfoGetters()[2]->getParameter("Constant"));
        ASSERT_TRUE(least) << scenario.name;
        ZylModel::Trait *size = world.mouse.getTrait("Size");
        ASSERT_TRUE(size);

        World elsewhere;
        const std::vector<ZylModel::IndividualImp *> subjects = spreadSubjects(world, elsewhere);

        auto turn = [&](ZylModel::IndividualImp *subject, float sizeBefore) {
            Turn made;
            if (subject && subject->getSpecies() == &world.mouse)
                subject->setQuantTraitValue(size, sizeBefore);
            journal().clear();
            jovRandom::initRandSeed(5);
            made.result = condition->doRules(subject, world.site.get());
            made.journal = journal();
            made.nextDraw = jovRandom::random01();
            if (subject && subject->getSpecies() == &world.mouse)
                made.size = subject->getQuantTraitValue(size);
            condition->resetGetters();
            return made;
        };
        auto both = [&](ZylModel::IndividualImp *subject, float sizeBefore, const std::string &where) {
            const Turn direct = turn(subject, sizeBefore);
            Turn general;
            {
                const ZylModel::GetterAnswers previous = ZylModel::getterAnswers();
                ZylModel::installGetterAnswers(passedOnReaders());
                general = turn(subject, sizeBefore);
                ZylModel::installGetterAnswers(previous);
            }
            EXPECT_EQ(direct.result, general.result) << where;
            EXPECT_EQ(direct.journal, general.journal) << where;
            EXPECT_EQ(direct.size, general.size) << where;
            EXPECT_EQ(direct.nextDraw, general.nextDraw) << where;
            return direct;
        };

        // Changes between turns: the constant, then the setters' values,
        // then a rule added under every case that has sub-rules.
        const std::vector<std::function<void()>> changes = {
            [] {},
            [&] { least->setFloat(0.0f); },
            [&] { least->setFloat(3.0f); },
            [&] {
                for (int c = 0; c < condition->getNumSubrules(); ++c) {
                    ZylModel::BehaviorRule *caseRule = condition->getSubrule(c);
                    if (auto *value = dynamic_cast<ZylModel::FloatParameter *>(caseRule->getParameter("Value")))
                        value->setFloat(value->getFloat() + 10.0f);
                }
            },
            [&] {
                for (int c = 0; c < condition->getNumSubrules(); ++c) {
                    ZylModel::BehaviorRule *caseRule = condition->getSubrule(c);
                    if (caseRule->getNumSubrules() > 0)
                        caseRule->addSubrule(ZylModel::BehaviorRule::makeBehaviorRule(
                            "Journal Mark", "added", &world, &world.mouse, nullptr));
                }
            },
        };
        int ran = 0;
        for (size_t c = 0; c < changes.size(); ++c) {
            changes[c]();
            for (size_t s = 0; s < subjects.size(); ++s) {
                const std::string where = std::string(scenario.name) + " change " + std::to_string(c) +
                                          " subject " + std::to_string(s);
                for (const float sizeBefore : {0.0f, 1.5f, 3.0f}) {
                    const Turn made = both(subjects[s], sizeBefore, where);
                    if (!made.journal.empty() || made.size != sizeBefore)
                        ++ran;
                }
            }
        }
        // Every scenario runs some case for some subject.
        EXPECT_GT(ran, 0) << scenario.name;
        EXPECT_TRUE(world.errors.empty()) << scenario.name;
    }
}

} // namespace case_choice_test
