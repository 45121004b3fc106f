// The Condition rule: the first case whose comparison holds runs, loading
// with its messages, resets, writing back, and a run without allocation.

#include "ConditionWorld.h"

#include "model/organism/SpeciesImp.h"

#include <gtest/gtest.h>

#include "AllocationCounter.h"

namespace condition_test {

using namespace conditiontest;
using ZylModel::BehaviorRule;
using ZylModel::Condition;

namespace {

// A container running a condition between two logging rules.
std::string chain(const std::string &conditionElement)
{
    // The two outer names show what became of the chain: "before" is logged in any case, while
    // "after" is missing when the condition answered false and so stopped its container.
    return "<BehaviorRule>" + logRule("before") + conditionElement + logRule("after") + "</BehaviorRule>";
}

TEST(Condition, RunsOnlyTheRuleOfTheFirstCaseThatHolds)
{
    struct Case
    {
        float value;
        // The expected log in order of running, compared as a whole, so a rule that ran too often
        // fails as well.
        std::vector<jovString> ran;
        bool result;
    };
    // value > 5: "big" (answers false, as a rule that killed would);
    // value > 1: "medium"; both hold for 9, only the first runs.
    const std::vector<Case> cases = {
        {9, {"before", "big"}, false},
        {3, {"before", "medium", "after"}, true},
        // No case holds: nothing runs and the chain goes on.
        {0, {"before", "after"}, true},
    };
    for (const Case &c : cases) {
        // The log is shared by all logging rules and is not cleared in this loop, so the exact
        // lists below rely on a new world starting with an empty log.
        ConditionWorld world;
        world.number("value", c.value);
        world.number("five", 5);
        world.number("one", 1);
        // The order of the cases matters: 9 is above both 5 and 1, and with the cases swapped it
        // would run "medium" instead of "big".
        std::unique_ptr<BehaviorRule> rule =
            world.rule(chain(condition(caseOf(compare("more", {"value", "five"}), logRule("big", false)) +
                                       caseOf(compare("more", {"value", "one"}), logRule("medium")))));
        ASSERT_TRUE(rule);
        EXPECT_TRUE(world.errors.empty());
        // The condition passes on the answer of the case rule it ran. For 9 that is the false of
        // "big", which becomes the result of the whole chain.
        EXPECT_EQ(rule->doRules(nullptr, nullptr), c.result) << c.value;
        EXPECT_EQ(LoggingRule::runs(), c.ran) << c.value;
    }
}

TEST(Condition, ACaseRuleThatOnlyHoldsRulesRunsThemAsItsOwnChainWould)
{
    struct Case
    {
        // The same element is loaded twice, once on its own and once inside a case, and both must
        // log and answer alike.
        std::string caseRule;
        std::vector<jovString> ran;
        bool result;
    };
    const std::vector<Case> cases = {
        // A plain container: its rules in order, stopping at the first false.
        {"<BehaviorRule>" + logRule("a") + logRule("b", false) + logRule("c") + "</BehaviorRule>", {"a", "b"}, false},
        {"<BehaviorRule>" + logRule("a") + logRule("b") + "</BehaviorRule>", {"a", "b"}, true},
        // An empty container lets the chain go on.
        {"<BehaviorRule><Nickname>empty</Nickname></BehaviorRule>", {}, true},
        // A rule with an action of its own runs it first, then its rules.
        {"<BehaviorRule><RuleName>Condition Test Log</RuleName><Nickname>own</Nickname>" + logRule("sub") +
             "</BehaviorRule>",
         {"own", "sub"},
         true},
    };
    for (const Case &c : cases) {
        ConditionWorld world;
        world.number("one", 1);
        // Run outside a condition first, this shows that the expected values describe the ordinary
        // behavior of a rule.
        std::unique_ptr<BehaviorRule> alone = world.rule(c.caseRule);
        ASSERT_TRUE(alone);
        EXPECT_EQ(alone->doRules(nullptr, nullptr), c.result) << c.caseRule;
        EXPECT_EQ(LoggingRule::runs(), c.ran) << c.caseRule;
        // The next run happens in the same world, so these names would otherwise be counted again.
        LoggingRule::runs().clear();

        // Comparing a getter with itself for equality holds here, so the case rule is chosen in
        // each round.
        std::unique_ptr<BehaviorRule> rule = world.rule(condition(caseOf(compare("=", {"one", "one"}), c.caseRule)));
        ASSERT_TRUE(rule);
        // The second round would reveal anything the first one left behind, such as a position
        // within the container that was not set back.
        for (int round = 0; round < 2; ++round) {
            EXPECT_EQ(rule->doRules(nullptr, nullptr), c.result) << c.caseRule;
            EXPECT_EQ(LoggingRule::runs(), c.ran) << c.caseRule;
            LoggingRule::runs().clear();
        }
    }

    // A rule added to the container between runs is run from then on.
    ConditionWorld world;
    world.number("one", 1);
    // The case rule starts as a container with one rule, so that it can be given another after it
    // has run.
    std::unique_ptr<BehaviorRule> rule = world.rule(
        condition(caseOf(compare("=", {"one", "one"}), "<BehaviorRule>" + logRule("first") + "</BehaviorRule>")));
    ASSERT_TRUE(rule);
    EXPECT_TRUE(rule->doRules(nullptr, nullptr));
    EXPECT_EQ(LoggingRule::runs(), std::vector<jovString>{"first"});
    LoggingRule::runs().clear();
    std::unique_ptr<BehaviorRule> late = world.rule(logRule("late", false));
    ASSERT_TRUE(late);
    // The sub-rule of the condition is the container from the case. It takes ownership of the new
    // rule, so release is needed to keep the unique_ptr from deleting it too. A list of rules
    // remembered from the first run would miss this addition.
    rule->getSubrule(0)->addSubrule(late.release());
    // The false of the late rule becomes the answer, which shows that it was both run and listened
    // to.
    EXPECT_FALSE(rule->doRules(nullptr, nullptr));
    EXPECT_EQ(LoggingRule::runs(), (std::vector<jovString>{"first", "late"}));
}

TEST(Condition, LaterCasesAreNotAskedOnceOneHolds)
{
    ConditionWorld world;
    world.number("a", 1);
    // Only the second case reads this getter, so its counter tells whether that case was looked
    // at.
    FixedGetter *late = world.number("b", 1);
    std::unique_ptr<BehaviorRule> rule = world.rule(
        condition(caseOf(compare("=", {"a", "a"}), logRule("first")) + caseOf(compare("=", {"b", "b"}), logRule("second"))));
    ASSERT_TRUE(rule);
    EXPECT_TRUE(rule->doRules(nullptr, nullptr));
    EXPECT_EQ(LoggingRule::runs(), std::vector<jovString>{"first"});
    // The cost of a condition therefore depends on where the first match stands; getters used only
    // by later cases are not evaluated.
    EXPECT_EQ(late->asked, 0);
}

TEST(Condition, IncompleteCasesAreLeftOutAndTheOthersKeepTheirOrder)
{
    ConditionWorld world;
    world.number("one", 1);
    world.number("two", 2);
    // Three faulty cases come before two good ones: an unknown getter, no rule at all, and a rule
    // name that does not exist.
    std::unique_ptr<BehaviorRule> rule =
        world.rule(condition(caseOf(compare("more", {"one", "ghost"}), logRule("unknown getter")) +
                             "<Case>" + compare("=", {"one", "one"}) + "</Case>" +
                             caseOf(compare("=", {"one", "one"}), "<BehaviorRule><RuleName>No Such Rule</RuleName></BehaviorRule>") +
                             caseOf(compare("less", {"one", "two"}), logRule("kept first")) +
                             caseOf(compare("=", {"one", "one"}), logRule("kept second"))));
    ASSERT_TRUE(rule);
    auto *cond = dynamic_cast<Condition *>(rule.get());
    ASSERT_TRUE(cond);
    // Comparisons and sub-rules are paired by position, so a dropped case has to lose both halves.
    // Keeping one of them would shift every later pair.
    EXPECT_EQ(cond->getNumComparisons(), 2);
    EXPECT_EQ(cond->getNumSubrules(), 2);
    // Messages come in the order of loading. The first and third case give two each, the cause and
    // then the dropped case, and the second gives one, which makes five.
    EXPECT_EQ(world.errors,
              (std::vector<jovString>{
                  "Could not find the info getter ghost needed for one of the comparisons",
                  "One of the Case statements was not able to make either a comparison or a rule",
                  "One of the Case statements is missing either a comparison or a rule",
                  "Behavior Rule 'No Such Rule' is not a known rule.",
                  "One of the Case statements was not able to make either a comparison or a rule",
              }));
    // Both remaining cases hold, as 1 < 2 and 1 = 1, so the log also proves that their order
    // survived.
    EXPECT_TRUE(rule->doRules(nullptr, nullptr));
    EXPECT_EQ(LoggingRule::runs(), std::vector<jovString>{"kept first"});
}

TEST(Condition, ExtraSubrulesAreReported)
{
    ConditionWorld world;
    world.number("one", 1);
    // The additional rule stands directly in the condition, outside any Case element, and ahead of
    // the only case.
    std::unique_ptr<BehaviorRule> rule =
        world.rule(condition(logRule("extra") + caseOf(compare("=", {"one", "one"}), logRule("case"))));
    // The rule is reported but neither refused nor removed, so the condition still loads.
    ASSERT_TRUE(rule);
    EXPECT_EQ(world.errors, std::vector<jovString>{
                                "Extra subrules are defined within a Condition rule. This will mess up the condition"});
    // The first comparison goes with the first sub-rule, the extra one.
    EXPECT_TRUE(rule->doRules(nullptr, nullptr));
    EXPECT_EQ(LoggingRule::runs(), std::vector<jovString>{"extra"});
}

TEST(Condition, CaseRulesSeeTheConditionsScope)
{
    ConditionWorld world;
    // Both cases read this one getter: 4 > 4 is false and 4 = 4 is true, so "equal" is the rule
    // that runs.
    world.number("outer", 4);
    // The condition's own getter list is empty here (no loader), but its
    // case rule binds the enclosing getter and the comparison finds it.
    std::unique_ptr<BehaviorRule> rule = world.rule(
        "<BehaviorRule>" + condition(caseOf(compare("more", {"outer", "outer"}), logRule("never")) +
                                     caseOf(compare("=", {"outer", "outer"}), logRule("equal"))) +
        "</BehaviorRule>");
    ASSERT_TRUE(rule);
    EXPECT_TRUE(world.errors.empty());
    EXPECT_TRUE(rule->doRules(nullptr, nullptr));
    EXPECT_EQ(LoggingRule::runs(), std::vector<jovString>{"equal"});
}

TEST(Condition, WritesItsCasesAndReadsBackTheSame)
{
    ConditionWorld world;
    // With 3 against 2 the "less" case fails and the "more" case holds, so the later run has to
    // get past the first case.
    world.number("value", 3);
    world.number("limit", 2);
    std::unique_ptr<BehaviorRule> rule = world.rule(
        "<BehaviorRule><RuleName>Condition</RuleName><Nickname>Switch</Nickname>" +
        caseOf(compare("less", {"value", "limit"}), logRule("low")) +
        caseOf(compare("more", {"value", "limit"}), logRule("high", false)) + "</BehaviorRule>");
    ASSERT_TRUE(rule);
    std::unique_ptr<jovXMLElement> element(rule->makeXMLRepresentation());
    EXPECT_EQ(element->getChildValue("RuleName"), jovString("Condition"));
    EXPECT_EQ(element->getChildValue("Nickname"), jovString("Switch"));
    // The written element carries its cases and no Parameter element.
    EXPECT_FALSE(element->getFirstChild("Parameter"));
    const std::vector<jovXMLElement *> cases = element->getChildren(jovString("Case"));
    ASSERT_EQ(cases.size(), 2u);
    // The second case is checked because it could only be in this place if the order was kept and
    // each comparison stayed with its own rule.
    EXPECT_EQ(cases[1]->getFirstChild("Comparison")->getChildValue("ComparisonType"), jovString("more"));
    EXPECT_EQ(cases[1]->getFirstChild("BehaviorRule")->getChildValue("Nickname"), jovString("high"));

    // Loaded from the written text in the same world, so the ids find the same two getters again.
    std::unique_ptr<BehaviorRule> again = world.rule(element->toJovString().toCString());
    ASSERT_TRUE(again);
    EXPECT_TRUE(world.errors.empty());
    LoggingRule::runs().clear();
    // False is the answer given to "high", so the setting of the logging rule came through the
    // writing as well.
    EXPECT_FALSE(again->doRules(nullptr, nullptr));
    EXPECT_EQ(LoggingRule::runs(), std::vector<jovString>{"high"});
}

TEST(Condition, ComparesItsOwnGettersAndResetsEveryGetterItHolds)
{
    ConditionWorld world;
    // Needed only while the two Fixed getters are being loaded. It is released before the rule
    // runs.
    std::unique_ptr<NumberGetterElements> elements(new NumberGetterElements);
    std::unique_ptr<BehaviorRule> rule = world.rule(condition(
        "<InfoGetter><InfoGetterName>Fixed</InfoGetterName><InfoGetterID>own</InfoGetterID><Number>4</Number>"
        "</InfoGetter>" +
        caseOf("<Comparison><ComparisonType>more</ComparisonType><InfoGetter>own</InfoGetter><InfoGetter>"
               "<InfoGetterName>Fixed</InfoGetterName><InfoGetterID>inline</InfoGetterID><Number>3</Number>"
               "</InfoGetter></Comparison>",
               logRule("own is more"))));
    // From here on the getters have to live by themselves, held by the condition and its
    // comparison.
    elements.reset();
    ASSERT_TRUE(rule);
    EXPECT_TRUE(world.errors.empty());
    EXPECT_TRUE(rule->doRules(nullptr, nullptr));
    EXPECT_EQ(LoggingRule::runs(), std::vector<jovString>{"own is more"});

    auto *cond = dynamic_cast<Condition *>(rule.get());
    ASSERT_TRUE(cond && cond->getComparison(0));
    // This getter belongs to the condition itself, the next one to its comparison. They are kept
    // in different places, so one reset has to follow both paths. The at call throws if the list
    // is empty instead of reading past its end.
    auto *own = static_cast<FixedGetter *>(cond->getOwnInfoGetters().at(0));
    auto *inlined = static_cast<FixedGetter *>(cond->getComparison(0)->getSubParameterOwner(0));
    rule->resetGetters();
    EXPECT_EQ(own->resets, 1);
    EXPECT_EQ(inlined->resets, 1);

    // A species deleted from the model is let go of by the getters defined
    // inside comparisons too.
    ZylModel::SpeciesImp vole("Vole");
    // The species is a local declared after the rule and is therefore destroyed before it.
    // Removing it first leaves the getter with no pointer to a dead object.
    inlined->about->setObject(&vole);
    rule->removeSpecies(&vole);
    EXPECT_EQ(inlined->about->getSpecies(), nullptr);

    std::unique_ptr<jovXMLElement> element(rule->makeXMLRepresentation());
    ASSERT_TRUE(element->getFirstChild("InfoGetter"));
    // One element, not two: the getter from the comparison is written inside its Case and must not
    // appear again at this level.
    EXPECT_EQ(element->getChildren(jovString("InfoGetter")).size(), 1u);
}

TEST(Condition, ANestedConditionResetsWhatItHoldsAloneAndWithinItsEnclosingRule)
{
    ConditionWorld world;
    std::unique_ptr<NumberGetterElements> elements(new NumberGetterElements);
    // Builds the element of a Fixed getter with the value 1. Since "outer" and "inline" are equal,
    // the case holds in every step below.
    auto getter = [](const char *id) {
        return std::string("<InfoGetter><InfoGetterName>Fixed</InfoGetterName><InfoGetterID>") + id +
               "</InfoGetterID><Number>1</Number></InfoGetter>";
    };
    // The enclosing rule owns "outer", which the comparison reads by id; the
    // comparison defines "inline", the case rule owns "inner".
    std::unique_ptr<BehaviorRule> rule = world.rule(
        "<BehaviorRule>" + getter("outer") +
        condition(caseOf("<Comparison><ComparisonType>=</ComparisonType><InfoGetter>outer</InfoGetter>" +
                             getter("inline") + "</Comparison>",
                         "<BehaviorRule>" + getter("inner") + logRule("same") + "</BehaviorRule>")) +
        "</BehaviorRule>");
    ASSERT_TRUE(rule);
    EXPECT_TRUE(world.errors.empty());
    // The logging rules of the other tests are absent here, so the condition is the first sub-rule
    // of its container.
    BehaviorRule *cond = rule->getSubrule(0);
    ASSERT_TRUE(dynamic_cast<Condition *>(cond));
    auto *outer = static_cast<FixedGetter *>(rule->getOwnInfoGetters().at(0));
    ZylModel::Comparison *comparison = static_cast<Condition *>(cond)->getComparison(0);
    ASSERT_TRUE(comparison);
    auto *inlined = static_cast<FixedGetter *>(comparison->getSubParameterOwner(0));
    // One level deeper: the getter belongs to the rule inside the case, not to the condition.
    auto *inner = static_cast<FixedGetter *>(cond->getSubrule(0)->getOwnInfoGetters().at(0));

    struct Step
    {
        // The rule on which the reset is called, either the condition alone or the container
        // around it.
        BehaviorRule *reset;
        // Total resets expected after the step, counted from the start and not per step.
        int outer, inlined, inner;
    };
    // The condition alone leaves the enclosing rule's getter to its owner.
    const std::vector<Step> steps = {
        {cond, 0, 1, 1}, {rule.get(), 1, 2, 2}, {cond, 1, 3, 3}, {rule.get(), 2, 4, 4}};
    for (const Step &step : steps) {
        // Running before each reset makes sure that the getters have been used since the last one.
        EXPECT_TRUE(rule->doRules(nullptr, nullptr));
        step.reset->resetGetters();
        EXPECT_EQ(outer->resets, step.outer);
        EXPECT_EQ(inlined->resets, step.inlined);
        EXPECT_EQ(inner->resets, step.inner);
    }
    // The log is not cleared between the steps, so four runs leave "same" in it four times.
    EXPECT_EQ(LoggingRule::runs().size(), 4u);
}

TEST(Condition, ACaseRuleNamedInLowerCaseIsNotACondition)
{
    ConditionWorld world;
    // Rule names are matched exactly, while the type words of comparisons are not. The failed call
    // gives null.
    EXPECT_FALSE(BehaviorRule::makeBehaviorRule("condition", "c", nullptr, nullptr, &world.errors));
    // No error list is passed this time, which is allowed when the name is known.
    std::unique_ptr<BehaviorRule> made(BehaviorRule::makeBehaviorRule("Condition", "c", nullptr, nullptr, nullptr));
    EXPECT_TRUE(dynamic_cast<Condition *>(made.get()));
}

TEST(Condition, RunningAndResettingAllocatesNothing)
{
    // The counter stays at zero when it is not active, and the test would then pass without
    // checking anything.
    if (!allocationcount::active)
        GTEST_SKIP() << "allocations are not counted under a sanitizer";
    ConditionWorld world;
    world.number("value", 3);
    world.number("limit", 2);
    // Equal texts make the "!=" case fail, so each run compares them in full and goes on to the
    // third case.
    world.add("name", 6)->text = "Vole";
    world.add("other", 6)->text = "Vole";
    world.add("found", 0)->found = 2;
    // The first two cases fail (3 is not less than 2, "Vole" equals "Vole") and the third holds.
    // Each run thus evaluates a number, a text and an emptiness comparison.
    std::unique_ptr<BehaviorRule> rule = world.rule(chain(condition(
        caseOf(compare("less", {"value", "limit"}), logRule("low")) +
        caseOf(compare("!=", {"name", "other"}), logRule("named")) +
        caseOf(compare("not empty", {"found", "name"}), logRule("found")))));
    ASSERT_TRUE(rule);
    // Room for all the names logged below, so that the growth of the log is not counted as an
    // allocation of the rule. Clearing keeps the reserved room.
    LoggingRule::runs().reserve(4096);
    LoggingRule::runs().clear();
    // Warm up once, then count.
    rule->doRules(nullptr, nullptr);
    rule->resetGetters();
    // Set back before counting is switched on, so nothing from loading or the warm-up is included.
    allocationcount::allocations = 0;
    allocationcount::counting = true;
    for (int i = 0; i < 1000; ++i) {
        rule->doRules(nullptr, nullptr);
        rule->resetGetters();
    }
    // Switched off before the checks, which may allocate on their own account.
    allocationcount::counting = false;
    EXPECT_EQ(allocationcount::allocations.load(), 0);
    // One warm-up and 1000 counted runs log "before", "found" and "after": 1001 times 3 is 3003,
    // below the 4096 reserved.
    EXPECT_EQ(LoggingRule::runs().size(), 3003u);
    EXPECT_EQ(LoggingRule::runs()[1], jovString("found"));
}

} // namespace

} // namespace condition_test
