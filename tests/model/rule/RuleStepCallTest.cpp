// A species' rule as the site step runs it (RuleStepCall) does what
// BehaviorRule::behaveFor does: the same rules in the same order, the same
// answer and the same getter resets, also after the rules change between
// turns.

#include "model/rule/RuleStepCall.h"

#include "model/rule/BehaviorRule.h"
#include "model/rule/InfoGetter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace rule_step_call_test {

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

// Counts its resets and keeps track of whether it holds an answer (it never
// answers, so a reset only when holding reaches it once).
class TrackingGetter : public CountingGetter
{
public:
    TrackingGetter() { trackAnswerHolding(); }
};

// Puts its getters into the reset plan as always reset, or reset only when
// holding, as it is told.
class PlannedRule : public LoggedRule
{
public:
    explicit PlannedRule(bool always) : LoggedRule("planned", true), mAlways(always) {}
    void addToResetPlan(ZylModel::GetterResetPlan &plan) override
    {
        for (InfoGetter *getter : getOwnInfoGetters())
            getter->addToResetPlan(plan, mAlways);
    }

private:
    bool mAlways;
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
        {"a plan of getters reset only when holding skips one that holds nothing",
         [](CountingGetter *&getter) {
             auto *rule = new PlannedRule(false);
             rule->addInfoGetter(new CountingGetter);
             getter = new TrackingGetter;
             rule->addInfoGetter(getter);
             rule->addInfoGetter(new TrackingGetter);
             return rule;
         },
         {true, {"planned", "planned"}, 1}},
        {"a plan with getters reset always resets them every turn",
         [](CountingGetter *&getter) {
             auto *rule = new PlannedRule(true);
             getter = new TrackingGetter;
             rule->addInfoGetter(getter);
             rule->addInfoGetter(new CountingGetter);
             return rule;
         },
         {true, {"planned", "planned"}, 2}},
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

namespace {

// Finds one made-up individual per search and counts its searches; reset by
// the base's reset unless it counts its resets too.
class SearchCountingGetter : public ZylModel::IndividualGetter
{
public:
    explicit SearchCountingGetter(bool tracked) : IndividualGetter("Searching", "Searching", nullptr)
    {
        if (tracked)
            trackAnswerHolding();
    }
    void getAllIndividuals(ZylModel::SimulationSiteImp *, std::vector<ZylModel::Individual *> &found,
                           const ZylModel::ReferencePositions &, ZylModel::Individual *) override
    {
        ++searches;
        found.push_back(reinterpret_cast<ZylModel::Individual *>(&searches));
    }
    int searches = 0;
};

class ResetCountingSearchGetter : public SearchCountingGetter
{
public:
    ResetCountingSearchGetter() : SearchCountingGetter(false) {}
    void resetGetter() override
    {
        ++resets;
        IndividualGetter::resetGetter();
    }
    int resets = 0;
};

// Asks each of its getters twice, when the turn number says so.
class AskingRule : public BehaviorRule
{
public:
    AskingRule(std::vector<ZylModel::IndividualGetter *> getters, int askEvery)
        : BehaviorRule("Asking", "Asking", nullptr, nullptr), mGetters(std::move(getters)), mAskEvery(askEvery)
    {
        for (ZylModel::IndividualGetter *getter : mGetters)
            addInfoGetter(getter);
    }
    bool doRule(ZylModel::Individual *, ZylModel::SimulationSite *) override
    {
        if (mTurn++ % mAskEvery == 0)
            for (ZylModel::IndividualGetter *getter : mGetters)
                for (int twice = 0; twice < 2; ++twice)
                    getter->retrieveOneIndividual(nullptr, ZylModel::ReferencePositions(), nullptr);
        return true;
    }

private:
    std::vector<ZylModel::IndividualGetter *> mGetters;
    int mAskEvery;
    int mTurn = 0;
};

} // namespace

// Chains of every length up to beyond the unrolled ones, stopping at each
// place or nowhere, directly and inside a nested container: the same rules
// run and the same answer as behaveFor gives.
TEST(RuleStepCall, ChainsOfEveryLengthStopWhereBehaveForStops)
{
    for (int length = 0; length <= 9; ++length) {
        for (int falseAt = -1; falseAt < length; ++falseAt) {
            for (bool nested : {false, true}) {
                auto make = [&](CountingGetter *&) {
                    std::vector<BehaviorRule *> subs;
                    for (int i = 0; i < length; ++i)
                        subs.push_back(new LoggedRule(std::to_string(i).c_str(), i != falseAt));
                    BehaviorRule *chain = container(subs);
                    return nested ? container({new LoggedRule("before", true), chain, new LoggedRule("after", true)})
                                  : chain;
                };
                const Outcome general = outcomeOf(make, false);
                const Outcome direct = outcomeOf(make, true);
                const std::string name = std::to_string(length) + "/" + std::to_string(falseAt) + "/" +
                                         (nested ? "nested" : "flat");
                EXPECT_EQ(direct.answer, falseAt < 0) << name;
                EXPECT_EQ(direct.answer, general.answer) << name;
                EXPECT_EQ(direct.runs, general.runs) << name;
                EXPECT_EQ(size_t(std::count(general.runs.begin(), general.runs.end(), "0")),
                          length > 0 ? 2u : 0u)
                    << name;
            }
        }
    }
}

// Individual getters reset after each turn, by the base's reset or their
// own, one, two or three of them: a getter asked twice in a turn searches
// once, a getter asked in a later turn searches again, and every reset a
// kind counts happens as under behaveFor.
TEST(RuleStepCall, IndividualGettersSearchOncePerTurnAsUnderBehaveFor)
{
    struct Case
    {
        const char *name;
        const char *getters;  // t tracked, u untracked, r counting its resets
        int askEvery;
    };
    const Case cases[] = {
        {"one tracked", "t", 1},       {"one tracked asked every other turn", "t", 2},
        {"one untracked", "u", 1},     {"two tracked", "tt", 1},
        {"tracked and counting", "tr", 3}, {"three", "tur", 1},
        {"counting alone", "r", 2},
    };
    for (const Case &c : cases) {
        std::vector<std::vector<int>> searches(2), resets(2);
        for (int way = 0; way < 2; ++way) {
            std::vector<ZylModel::IndividualGetter *> getters;
            for (const char *g = c.getters; *g; ++g)
                getters.push_back(*g == 'r' ? new ResetCountingSearchGetter : new SearchCountingGetter(*g == 't'));
            auto *asking = new AskingRule(getters, c.askEvery);
            std::unique_ptr<BehaviorRule> rule(container({new LoggedRule("first", true), asking}));
            RuleStepCall call(rule.get());
            for (int turn = 0; turn < 6; ++turn) {
                if (way == 0)
                    rule->behaveFor(nullptr, nullptr, false);
                else
                    call.run(nullptr, nullptr);
                for (ZylModel::IndividualGetter *getter : getters)
                    EXPECT_FALSE(getter->isCached()) << c.name << " turn " << turn;
            }
            for (ZylModel::IndividualGetter *getter : getters) {
                searches[size_t(way)].push_back(static_cast<SearchCountingGetter *>(getter)->searches);
                auto *counting = dynamic_cast<ResetCountingSearchGetter *>(getter);
                resets[size_t(way)].push_back(counting ? counting->resets : -1);
            }
        }
        EXPECT_EQ(searches[1], searches[0]) << c.name;
        EXPECT_EQ(resets[1], resets[0]) << c.name;
        EXPECT_EQ(searches[0].front(), (6 + c.askEvery - 1) / c.askEvery) << c.name;
    }
}

} // namespace rule_step_call_test

namespace rule_step_call_log_test {

using ZylModel::BehaviorRule;
using ZylModel::InfoGetter;
using ZylModel::RuleStepCall;

namespace {

// The searching getter of the tests above, which also counts its resets and
// tells whether it holds an answer.
class ProbeGetter : public rule_step_call_test::SearchCountingGetter
{
public:
    using SearchCountingGetter::SearchCountingGetter;
    void resetGetter() override
    {
        ++resets;
        IndividualGetter::resetGetter();
    }
    void ask() { retrieveOneIndividual(nullptr, ZylModel::ReferencePositions(), nullptr); }
    using IndividualGetter::holdsNothing;

    int resets = 0;
};

// The getters one world knows, by number: each slot null once its getter
// is deleted.
using Probes = std::vector<ProbeGetter *>;

// Asks the getters the turn names (by number, a number twice asks twice).
// Its plan lists its own getters and sub-rules' as the base does, then the
// getters it is told to list (reset always when so made).
class ScriptedRule : public BehaviorRule
{
public:
    ScriptedRule(const Probes &probes, const std::vector<int> &asks, bool always = false)
        : BehaviorRule("Scripted", "Scripted", nullptr, nullptr), mProbes(probes), mAsks(asks), mAlways(always)
    {
    }
    bool doRule(ZylModel::Individual *, ZylModel::SimulationSite *) override
    {
        for (int n : mAsks)
            if (ProbeGetter *probe = mProbes[size_t(n)])
                probe->ask();
        return true;
    }
    void addToResetPlan(ZylModel::GetterResetPlan &plan) override
    {
        BehaviorRule::addToResetPlan(plan);
        for (InfoGetter *getter : mListed)
            getter->addToResetPlan(plan, mAlways);
    }
    void list(InfoGetter *getter)
    {
        mListed.push_back(getter);
        resetPlansChanged();
    }
    void unlist(InfoGetter *getter)
    {
        mListed.erase(std::remove(mListed.begin(), mListed.end(), getter), mListed.end());
        resetPlansChanged();
    }

private:
    const Probes &mProbes;
    const std::vector<int> &mAsks;
    bool mAlways;
    std::vector<InfoGetter *> mListed;
};

// Rule trees with numbered getters, the species' rules that act, and what
// the acting rule asks in a turn.
struct World
{
    Probes probes;
    std::vector<int> asks;
    std::vector<std::unique_ptr<BehaviorRule>> roots;
    std::vector<std::unique_ptr<ProbeGetter>> loose;
    std::vector<ScriptedRule *> rules;
    // Rules that act, by root number; several may name one root.
    std::vector<int> actors;

    ProbeGetter *probe(bool tracked = true)
    {
        auto *getter = new ProbeGetter(tracked);
        probes.push_back(getter);
        return getter;
    }
    // A rule with own getters (t tracked, u untracked) under root, or a new
    // root when root is null.
    ScriptedRule *rule(const char *getters, ScriptedRule *under = nullptr, bool always = false)
    {
        auto *made = new ScriptedRule(probes, asks, always);
        for (const char *g = getters; *g; ++g)
            made->addInfoGetter(probe(*g == 't'));
        if (under)
            under->addSubrule(made);
        else
            roots.emplace_back(made);
        rules.push_back(made);
        return made;
    }
    // A getter owned by no rule.
    ProbeGetter *looseProbe()
    {
        loose.emplace_back(probe());
        return loose.back().get();
    }
    void deleteLoose(int n)
    {
        ProbeGetter *getter = probes[size_t(n)];
        probes[size_t(n)] = nullptr;
        for (auto &held : loose)
            if (held.get() == getter)
                held.reset();
    }
};

struct Turn
{
    int actor;
    std::vector<int> asks;
};

struct LogCase
{
    const char *name;
    std::function<void(World &)> build;
    // The acting rule and what it asks at each turn.
    std::function<Turn(int)> turn;
    // Done before the turn (changes, asks from outside the rules).
    std::function<void(World &, int)> before;
    // Whether the first root resets through its log once the turns are done.
    bool logged;
};

struct GetterState
{
    bool present;
    bool cached;
    bool holdsNothing;
    int searches;
    int resets;
    bool operator==(const GetterState &other) const
    {
        return present == other.present && cached == other.cached && holdsNothing == other.holdsNothing &&
               searches == other.searches && resets == other.resets;
    }
};

std::ostream &operator<<(std::ostream &out, const GetterState &state)
{
    return out << (state.present ? "" : "gone ") << (state.cached ? "cached " : "") << (state.holdsNothing ? "empty " : "")
               << state.searches << " searches " << state.resets << " resets";
}

enum class Way { BehaveFor, StepCall, Alternating };

constexpr int kTurns = 14;

// The state of every getter after each turn, and whether the first root
// reset through its log at the end.
std::vector<std::vector<GetterState>> runWorld(const LogCase &c, Way way, bool &logged)
{
    World world;
    c.build(world);
    if (world.actors.empty())
        for (size_t i = 0; i < world.roots.size(); ++i)
            world.actors.push_back(int(i));
    // The reference makes no step call at all.
    std::vector<RuleStepCall> calls;
    if (way != Way::BehaveFor)
        for (int actor : world.actors)
            calls.emplace_back(world.roots[size_t(actor)].get());
    std::vector<std::vector<GetterState>> states;
    for (int t = 0; t < kTurns; ++t) {
        if (c.before)
            c.before(world, t);
        const Turn turn = c.turn(t);
        world.asks = turn.asks;
        const size_t actor = size_t(turn.actor);
        const bool stepCall = way == Way::StepCall || (way == Way::Alternating && t % 3 != 2);
        if (stepCall)
            calls[actor].run(nullptr, nullptr);
        else
            world.roots[size_t(world.actors[actor])]->behaveFor(nullptr, nullptr, false);
        std::vector<GetterState> now;
        for (ProbeGetter *probe : world.probes) {
            if (probe)
                now.push_back({true, probe->isCached(), probe->holdsNothing(), probe->searches, probe->resets});
            else
                now.push_back({false, false, false, 0, 0});
        }
        states.push_back(now);
    }
    logged = world.roots.front()->resetsThroughHoldingLog();
    return states;
}

Turn firstActs(std::vector<int> asks)
{
    return {0, std::move(asks)};
}

} // namespace

// The step call resets a long plan of getters that keep track of holding
// through the getters that took an answer; every getter is left after each
// turn as the walk of the whole plan (behaveFor) leaves it: the same
// searches, resets, cached answers and holding state, whether the step call
// runs every turn or turns with behaveFor.
TEST(RuleStepCallHoldingLog, LeavesEveryGetterAsTheWalkOfThePlanDoes)
{
    const std::vector<LogCase> cases = {
        {"eight getters, one asked per turn", [](World &w) { w.rule("tttttttt"); },
         [](int t) { return firstActs({t % 8}); }, nullptr, true},
        {"none, one twice, several, all asked",
         [](World &w) { w.rule("tttttt"); },
         [](int t) {
             const std::vector<std::vector<int>> asks = {{}, {0, 0}, {1, 2, 3}, {5, 4, 3, 2, 1, 0}};
             return firstActs(asks[size_t(t % 4)]);
         },
         nullptr, true},
        {"getters of sub-rules, nested",
         [](World &w) {
             ScriptedRule *root = w.rule("t");
             ScriptedRule *mid = w.rule("tt", root);
             w.rule("tt", mid);
             w.rule("t", root);
         },
         [](int t) { return firstActs({t % 6, (t * 5) % 6}); }, nullptr, true},
        {"asked between turns, reset directly within a turn's gap",
         [](World &w) { w.rule("tttt"); }, [](int t) { return firstActs({t % 2}); },
         [](World &w, int t) {
             if (t % 3 == 0)
                 w.probes[3]->ask();
             if (t % 4 == 1) {
                 w.probes[2]->ask();
                 w.probes[2]->resetGetter();
                 w.probes[1]->resetIfHolding();
             }
         },
         true},
        {"a getter out of every plan keeps its answer across turns",
         [](World &w) {
             w.rule("ttt");
             w.looseProbe();
         },
         [](int t) { return firstActs(t % 5 == 0 ? std::vector<int>{3, 0} : std::vector<int>{1}); }, nullptr, true},
        {"two species' rules list one getter",
         [](World &w) {
             w.rule("ttt");
             ScriptedRule *other = w.rule("ttt");
             other->list(w.probes[1]);
         },
         [](int t) { return Turn{t % 2, t % 2 ? std::vector<int>{1, 3 + t % 3} : std::vector<int>{t % 3}}; },
         nullptr, true},
        {"two species' rules list one getter, the other rule's call made first",
         [](World &w) {
             w.rule("ttt");
             ScriptedRule *other = w.rule("ttt");
             other->list(w.probes[1]);
             w.actors = {1, 0};
         },
         [](int t) { return Turn{t % 2, t % 2 ? std::vector<int>{t % 3} : std::vector<int>{1, 3 + t % 3}}; },
         nullptr, false},
        {"two step calls of one rule (two sites)",
         [](World &w) {
             w.rule("tttt");
             w.actors = {0, 0};
         },
         [](int t) { return Turn{t % 2, {t % 4}}; }, nullptr, true},
        {"an untracked getter in the plan", [](World &w) { w.rule("ttut"); },
         [](int t) { return firstActs({t % 4}); }, nullptr, false},
        {"getters listed to be reset always",
         [](World &w) {
             ScriptedRule *root = w.rule("", nullptr, true);
             for (int i = 0; i < 4; ++i)
                 root->list(w.looseProbe());
         },
         [](int t) { return firstActs({t % 4}); }, nullptr, false},
        {"a plan too short for a log", [](World &w) { w.rule("tt"); }, [](int t) { return firstActs({t % 2}); },
         nullptr, false},
        {"rules and getters added and dropped between turns",
         [](World &w) {
             ScriptedRule *root = w.rule("ttt");
             root->list(w.looseProbe());
         },
         [](int t) { return firstActs(t < 4 ? std::vector<int>{t % 4} : std::vector<int>{t % 7, 3}); },
         [](World &w, int t) {
             if (t == 4)
                 w.rule("ttt", w.rules[0]);
             if (t == 7) {
                 // Dropped while it holds an answer: it keeps it from now on.
                 w.probes[3]->ask();
                 w.rules[0]->unlist(w.probes[3]);
             }
             if (t == 10)
                 w.rules[0]->list(w.probes[3]);
         },
         true},
        {"a getter deleted while it holds an answer",
         [](World &w) {
             ScriptedRule *root = w.rule("ttt");
             root->list(w.looseProbe());
             root->list(w.looseProbe());
         },
         [](int t) { return firstActs(t < 5 ? std::vector<int>{3, 4, t % 3} : std::vector<int>{t % 3}); },
         [](World &w, int t) {
             if (t == 5) {
                 ProbeGetter *doomed = w.probes[3];
                 doomed->ask();
                 w.probes[4]->ask();
                 w.deleteLoose(3);
                 w.rules[0]->unlist(doomed);
             }
         },
         true},
        {"the getters bound elsewhere after a change",
         [](World &w) {
             w.rule("ttt");
             w.rule("ttt");
         },
         [](int t) { return Turn{t % 2, {3 * (t % 2) + t % 3}}; },
         [](World &w, int t) {
             // The second rule takes a getter of the first into its plan.
             if (t == 6)
                 w.rules[1]->list(w.probes[0]);
         },
         true},
    };
    for (const LogCase &c : cases) {
        bool referenceLogged = false;
        bool stepLogged = false;
        bool mixedLogged = false;
        const auto reference = runWorld(c, Way::BehaveFor, referenceLogged);
        const auto stepped = runWorld(c, Way::StepCall, stepLogged);
        const auto mixed = runWorld(c, Way::Alternating, mixedLogged);
        EXPECT_FALSE(referenceLogged) << c.name;
        EXPECT_EQ(stepLogged, c.logged) << c.name;
        for (size_t t = 0; t < reference.size(); ++t) {
            EXPECT_EQ(stepped[t], reference[t]) << c.name << ", turn " << t;
            EXPECT_EQ(mixed[t], reference[t]) << c.name << ", turn " << t;
        }
    }
}

} // namespace rule_step_call_log_test
