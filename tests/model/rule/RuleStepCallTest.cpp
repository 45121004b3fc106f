// A species' rule as the site step runs it (RuleStepCall) does what
// BehaviorRule::behaveFor does: the same rules in the same order, the same
// answer and the same getter resets, also after the rules change between
// turns.

#include "model/rule/RuleStepCall.h"

#include "model/rule/BehaviorRule.h"
#include "model/rule/InfoGetter.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using ZylModel::BehaviorRule;
using ZylModel::InfoGetter;
using ZylModel::RuleStepCall;

namespace {

// What ran, in order.
std::vector<std::string> gRuns;

// Logs its name and answers as set.
class LoggedRule : public BehaviorRule
{
public:
    LoggedRule(const char *name, bool answer) : BehaviorRule(name, name, nullptr, nullptr), mAnswer(answer) {}
    bool doRule(ZylModel::Individual *, ZylModel::SimulationSite *) override
    {
        gRuns.push_back(getRuleName().toCString());
        return mAnswer;
    }

private:
    bool mAnswer;
};

// A kind that walks its sub-rules its own way (backwards), as a condition does.
class BackwardsRule : public BehaviorRule
{
public:
    BackwardsRule() : BehaviorRule("Backwards", "Backwards", nullptr, nullptr) {}
    bool doRules(ZylModel::Individual *individual, ZylModel::SimulationSite *site) override
    {
        gRuns.push_back("backwards");
        for (int i = getNumSubrules() - 1; i >= 0; --i)
            if (!getSubrule(i)->doRules(individual, site))
                return false;
        return true;
    }
};

// Counts its resets.
class CountingGetter : public InfoGetter
{
public:
    CountingGetter() : InfoGetter("Counting", "Counting", nullptr) {}
    void resetGetter() override
    {
        ++resets;
        InfoGetter::resetGetter();
    }
    int resets = 0;
};

struct Outcome
{
    bool answer;
    std::vector<std::string> runs;
    int resets;
};

// Two turns of the rule the maker builds, run both ways on fresh copies.
Outcome outcomeOf(const std::function<BehaviorRule *(CountingGetter *&)> &make, bool stepCall)
{
    CountingGetter *getter = nullptr;
    std::unique_ptr<BehaviorRule> rule(make(getter));
    RuleStepCall call(rule.get());
    gRuns.clear();
    bool answer = true;
    for (int turn = 0; turn < 2; ++turn)
        answer = stepCall ? call.run(nullptr, nullptr) : (!rule || rule->behaveFor(nullptr, nullptr, false));
    return {answer, gRuns, getter ? getter->resets : 0};
}

BehaviorRule *container(std::vector<BehaviorRule *> subs)
{
    auto *rule = new BehaviorRule;
    for (BehaviorRule *sub : subs)
        rule->addSubrule(sub);
    return rule;
}

} // namespace

TEST(RuleStepCall, RunsWhatBehaveForRuns)
{
    struct Case
    {
        const char *name;
        std::function<BehaviorRule *(CountingGetter *&)> make;
        Outcome expected;
    };
    const std::vector<Case> cases = {
        {"plain container, every sub-rule goes on",
         [](CountingGetter *&) { return container({new LoggedRule("a", true), new LoggedRule("b", true)}); },
         {true, {"a", "b", "a", "b"}, 0}},
        {"plain container stops at the first false",
         [](CountingGetter *&) {
             return container({new LoggedRule("a", true), new LoggedRule("b", false), new LoggedRule("c", true)});
         },
         {false, {"a", "b", "a", "b"}, 0}},
        {"a rule without sub-rules runs its own action",
         [](CountingGetter *&) { return new LoggedRule("leaf", false); }, {false, {"leaf", "leaf"}, 0}},
        {"own action first, then the sub-rules",
         [](CountingGetter *&) {
             auto *rule = new LoggedRule("own", true);
             rule->addSubrule(new LoggedRule("sub", true));
             return rule;
         },
         {true, {"own", "sub", "own", "sub"}, 0}},
        {"a false own action stops its sub-rules",
         [](CountingGetter *&) {
             auto *rule = new LoggedRule("own", false);
             rule->addSubrule(new LoggedRule("sub", true));
             return rule;
         },
         {false, {"own", "own"}, 0}},
        {"a kind with its own walk",
         [](CountingGetter *&) {
             auto *rule = new BackwardsRule;
             rule->addSubrule(new LoggedRule("first", true));
             rule->addSubrule(new LoggedRule("second", true));
             return rule;
         },
         {true, {"backwards", "second", "first", "backwards", "second", "first"}, 0}},
        {"getters of a sub-rule are reset after every turn, also after a false",
         [](CountingGetter *&getter) {
             auto *sub = new LoggedRule("sub", false);
             getter = new CountingGetter;
             sub->addInfoGetter(getter);
             return container({sub, new LoggedRule("never", true)});
         },
         {false, {"sub", "sub"}, 2}},
        {"no rule runs nothing and goes on", [](CountingGetter *&) { return nullptr; }, {true, {}, 0}},
    };
    for (const Case &c : cases) {
        const Outcome general = outcomeOf(c.make, false);
        const Outcome direct = outcomeOf(c.make, true);
        EXPECT_EQ(general.answer, c.expected.answer) << c.name;
        EXPECT_EQ(general.runs, c.expected.runs) << c.name;
        EXPECT_EQ(general.resets, c.expected.resets) << c.name;
        EXPECT_EQ(direct.answer, general.answer) << c.name;
        EXPECT_EQ(direct.runs, general.runs) << c.name;
        EXPECT_EQ(direct.resets, general.resets) << c.name;
    }
}

TEST(RuleStepCall, SeesRulesAndGettersAddedBetweenTurns)
{
    // Made for a rule without sub-rules or getters, then the rule grows: the
    // next turns run and reset what was added, as behaveFor would.
    for (bool plainRoot : {true, false}) {
        std::unique_ptr<BehaviorRule> rule(plainRoot ? new BehaviorRule : new LoggedRule("root", true));
        RuleStepCall call(rule.get());
        gRuns.clear();
        EXPECT_TRUE(call.run(nullptr, nullptr));

        auto *sub = new LoggedRule("added", true);
        auto *getter = new CountingGetter;
        sub->addInfoGetter(getter);
        rule->addSubrule(sub);
        EXPECT_TRUE(call.run(nullptr, nullptr));
        EXPECT_EQ(getter->resets, 1) << plainRoot;

        // A getter of the root itself, added after its plan was taken.
        auto *own = new CountingGetter;
        rule->addInfoGetter(own);
        rule->addSubrule(new LoggedRule("later", false));
        EXPECT_FALSE(call.run(nullptr, nullptr));
        EXPECT_EQ(own->resets, 1) << plainRoot;
        EXPECT_EQ(getter->resets, 2) << plainRoot;

        const std::vector<std::string> expected =
            plainRoot ? std::vector<std::string>{"added", "added", "later"}
                      : std::vector<std::string>{"root", "root", "added", "root", "added", "later"};
        EXPECT_EQ(gRuns, expected) << plainRoot;
    }
}
