// Resets of behaviour rules: each rule reaches its own getters and those of
// its sub-rules once, whether it is reset itself or as part of an enclosing
// rule, and still does after the rules have changed.

#include "model/rule/BehaviorRule.h"
#include "model/rule/InfoGetter.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace reset_plan_test {

using ZylModel::BehaviorRule;
using ZylModel::InfoGetter;

namespace {

// Counts its resets.
class ResetCountingGetter : public InfoGetter
{
public:
    ResetCountingGetter() : InfoGetter("Reset counting", "Reset counting", nullptr) {}
    void resetGetter() override
    {
        ++resets;
        InfoGetter::resetGetter();
    }
    int resets = 0;
};

// A search whose answer lives in the base caches (so its resets are skipped
// while it has answered nothing); counts its searches.
class CountedSearch : public ZylModel::IndividualGetter
{
public:
    CountedSearch() : IndividualGetter("Counted search", "Counted search", nullptr) { trackAnswerHolding(); }
    void getAllIndividuals(ZylModel::SimulationSiteImp *, std::vector<ZylModel::Individual *> &,
                           const ZylModel::ReferencePositions &, ZylModel::Individual *) override
    {
        ++searches;
    }
    void ask() { foundIndividuals(nullptr, {}, nullptr); }
    int searches = 0;
};

// root (a) - first (b) - nested (c)
//          - second (d)
struct Tree
{
    Tree()
    {
        root = new BehaviorRule;
        first = new BehaviorRule;
        nested = new BehaviorRule;
        second = new BehaviorRule;
        own(root, "a");
        own(first, "b");
        own(nested, "c");
        own(second, "d");
        first->addSubrule(nested);
        root->addSubrule(first);
        root->addSubrule(second);
        tree.reset(root);
    }
    ResetCountingGetter *own(BehaviorRule *rule, const std::string &name)
    {
        auto *getter = new ResetCountingGetter;
        rule->addInfoGetter(getter);
        getters[name] = getter;
        return getter;
    }
    std::map<std::string, int> counts() const
    {
        std::map<std::string, int> result;
        for (const auto &entry : getters)
            result[entry.first] = entry.second->resets;
        return result;
    }

    BehaviorRule *root, *first, *nested, *second;
    std::unique_ptr<BehaviorRule> tree;
    std::map<std::string, ResetCountingGetter *> getters;
};

TEST(ResetPlan, EachRuleReachesItsOwnGettersAndItsSubRulesOnce)
{
    struct Case
    {
        const char *reset;
        std::map<std::string, int> counts;
    };
    const std::vector<Case> cases = {
        {"root", {{"a", 1}, {"b", 1}, {"c", 1}, {"d", 1}}},
        {"first", {{"a", 0}, {"b", 1}, {"c", 1}, {"d", 0}}},
        {"nested", {{"a", 0}, {"b", 0}, {"c", 1}, {"d", 0}}},
        {"second", {{"a", 0}, {"b", 0}, {"c", 0}, {"d", 1}}},
    };
    for (const Case &c : cases) {
        Tree t;
        std::map<std::string, BehaviorRule *> rules = {
            {"root", t.root}, {"first", t.first}, {"nested", t.nested}, {"second", t.second}};
        // A sub-rule reset on its own before or after the whole tree is not
        // disturbed by the other's list.
        t.root->resetGetters();
        rules[c.reset]->resetGetters();
        t.root->resetGetters();
        std::map<std::string, int> expected = c.counts;
        for (auto &entry : expected)
            entry.second += 2;
        EXPECT_EQ(t.counts(), expected) << c.reset;
    }
}

TEST(ResetPlan, RulesChangedAfterAResetAreReachedByTheNext)
{
    Tree t;
    t.root->resetGetters();
    t.first->resetGetters();

    // A getter added deep down is reached by every rule above it.
    ResetCountingGetter *added = t.own(t.nested, "e");
    t.root->resetGetters();
    EXPECT_EQ(added->resets, 1);
    t.first->resetGetters();
    EXPECT_EQ(added->resets, 2);

    // So are the getters of a sub-rule added to a sub-rule.
    auto *later = new BehaviorRule;
    ResetCountingGetter *laterGetter = t.own(later, "f");
    t.nested->addSubrule(later);
    t.root->resetGetters();
    t.second->resetGetters();
    t.first->resetGetters();
    EXPECT_EQ(laterGetter->resets, 2);
    EXPECT_EQ(t.counts(), (std::map<std::string, int>{{"a", 3}, {"b", 6}, {"c", 6}, {"d", 4}, {"e", 4}, {"f", 2}}));
}

TEST(ResetPlan, ASearchIsAskedAfreshAfterEveryResetOfARuleAbove)
{
    Tree t;
    auto *search = new CountedSearch;
    t.nested->addInfoGetter(search);
    search->ask();
    search->ask();
    EXPECT_EQ(search->searches, 1) << "answers from its cache until reset";

    struct Step
    {
        BehaviorRule *reset;
        int resets;
        int searches;
    };
    // Resets while it holds nothing skip it; the next question searches once.
    const std::vector<Step> steps = {
        {t.root, 1, 2}, {t.first, 2, 3}, {t.nested, 1, 4}, {t.second, 1, 4}, {t.root, 3, 5},
    };
    for (const Step &step : steps) {
        for (int i = 0; i < step.resets; ++i)
            step.reset->resetGetters();
        search->ask();
        search->ask();
        EXPECT_EQ(search->searches, step.searches);
    }
}

} // namespace

} // namespace reset_plan_test
