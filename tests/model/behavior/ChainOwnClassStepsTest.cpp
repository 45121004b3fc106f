// A site step's walk of a chain for the engine's own individual on the
// engine's own running site calls its rules' own-class steps; any other
// individual or site (a derived class, none) goes through each rule's
// doRule. Both ways must give the same answers, moves, energies and deaths,
// also when a rule changes the model in the middle of the chain or answers
// false.

#include "BehaviorWorld.h"

#include "model/param/ScalarParameters.h"
#include "model/rule/RuleStepCall.h"
#include "model/site/ModelSiteImp.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace chain_own_class_steps_test {

using namespace behtest;
using ZylModel::BehaviorRule;

namespace {

// The engine's running site under a class of its own.
class DerivedSite : public ZylModel::SimulationSiteImp
{
public:
    using SimulationSiteImp::SimulationSiteImp;
};

// Puts a running site of the derived class in place of the world's own.
void useDerivedSite(World &world)
{
    int rows = 0;
    int columns = 0;
    ASSERT_TRUE(ZylModel::ModelSiteImp::calculateRowsCols(world.modelSite->getLandscapeBounds(), 10.0f, rows, columns));
    auto *site = new DerivedSite(world.modelSite.get(), rows, columns, ZylModel::ReflectingEdge, 10.0f);
    for (ZylModel::Trait *trait : world.modelSite->getAllTraits())
        site->addTraitValue(trait);
    site->initializeTraitValues();
    site->addSpecies(&world.vole);
    site->addSpecies(&world.mouse);
    world.modelSite->setSimulationSite(site);
    world.site.reset(site);
}

// Records which of its two ways ran: "own" from its own-class step, else
// "general" from doRule; answers as made.
class WayRule : public BehaviorRule
{
public:
    WayRule(std::vector<std::string> *log, bool answer) : BehaviorRule(), mLog(log), mAnswer(answer) {}
    bool doRule(ZylModel::Individual *, ZylModel::SimulationSite *) override
    {
        mLog->push_back("general");
        return mAnswer;
    }

protected:
    OwnClassStep ownClassStep() const override { return ownClassStepOf(this, &ownStep); }

private:
    static bool ownStep(BehaviorRule *rule, ZylModel::Individual *, ZylModel::SimulationSite *)
    {
        auto *self = static_cast<WayRule *>(rule);
        self->mLog->push_back("own");
        return self->mAnswer;
    }
    std::vector<std::string> *mLog;
    bool mAnswer;
};

// A class derived from one with an own-class step, with a doRule of its own:
// the chain must not take the base's step for it.
class DerivedWayRule : public WayRule
{
public:
    using WayRule::WayRule;
    bool doRule(ZylModel::Individual *individual, ZylModel::SimulationSite *site) override
    {
        WayRule::doRule(individual, site);
        return true;
    }
};

TEST(ChainOwnClassSteps, AreTakenOnlyForTheEngineIndividualOnTheEngineSite)
{
    enum class Who { Own, Derived, None };
    struct Case
    {
        const char *label;
        Who individual;
        Who site;
        bool own;
    };
    const std::vector<Case> cases = {
        {"engine individual and site", Who::Own, Who::Own, true},
        {"derived individual", Who::Derived, Who::Own, false},
        {"derived site", Who::Own, Who::Derived, false},
        {"no individual", Who::None, Who::Own, false},
        {"no site", Who::Own, Who::None, false},
    };
    // Chains of every length the step call walks in its own ways and past
    // them; one stops on a false answer, one holds a derived rule class.
    struct Chain
    {
        const char *label;
        size_t length;
        size_t stopAt;     // the step answering false; length: none
        size_t derivedAt;  // the step of the derived rule class; length: none
    };
    const std::vector<Chain> chains = {
        {"one", 1, 1, 1},           {"two", 2, 2, 2},         {"five", 5, 5, 5},
        {"six", 6, 6, 6},           {"seven", 7, 7, 7},       {"nine", 9, 9, 9},
        {"five, third false", 5, 2, 5}, {"eight, sixth false", 8, 5, 8}, {"four, derived second", 4, 4, 1},
    };
    for (const Case &c : cases) {
        World world;
        if (c.site == Who::Derived)
            useDerivedSite(world);
        ZylModel::IndividualImp *vole =
            c.individual == Who::None ? nullptr : world.add(world.vole, 20, 20, c.individual == Who::Derived);
        ZylModel::SimulationSite *site = c.site == Who::None ? nullptr : world.site.get();
        for (const Chain &k : chains) {
            SCOPED_TRACE(std::string(c.label) + ", chain " + k.label);
            std::vector<std::string> log;
            std::unique_ptr<BehaviorRule> chain(new BehaviorRule());
            std::vector<std::string> expected;
            for (size_t i = 0; i < k.length; ++i) {
                const bool derived = i == k.derivedAt;
                chain->addSubrule(derived ? new DerivedWayRule(&log, true) : new WayRule(&log, i != k.stopAt));
                if (i <= k.stopAt)
                    expected.push_back(c.own && !derived ? "own" : "general");
            }
            const bool answer = k.stopAt >= k.length;
            ZylModel::RuleStepCall call(chain.get());
            EXPECT_EQ(call.run(vole, site), answer);
            EXPECT_EQ(log, expected) << "step call";
            // The rule's own entry walks by doRule alone.
            log.clear();
            EXPECT_EQ(chain->behaveFor(vole, site, false), answer);
            for (std::string &way : expected)
                way = "general";
            EXPECT_EQ(log, expected) << "behaveFor";
        }
    }
}

// Sets a float parameter of another rule to the next of its values at each
// run: a change of the model in the middle of the chain.
class SettingRule : public BehaviorRule
{
public:
    SettingRule(std::function<ZylModel::FloatParameter *()> target, std::vector<float> values)
        : mTarget(std::move(target)), mValues(std::move(values))
    {
    }
    bool doRule(ZylModel::Individual *, ZylModel::SimulationSite *) override
    {
        float value = mValues[mNext++ % mValues.size()];
        mTarget()->setValue(&value, "float");
        return true;
    }

private:
    std::function<ZylModel::FloatParameter *()> mTarget;
    std::vector<float> mValues;
    size_t mNext = 0;
};

ZylModel::FloatParameter *floatOf(BehaviorRule *rule, const char *name)
{
    return dynamic_cast<ZylModel::FloatParameter *>(rule->getParameter(name));
}

TEST(ChainOwnClassSteps, AnswerMoveAndKillAsEachRulesDoRule)
{
    const std::string move = rule("Random Movement", param("Speed", "3"));
    const std::string live =
        rule("Cost of Living", param("Cost of living per timestep", "1") + param("Die at 0?", "true"));
    const std::string starve = rule("Trait Threshold Death", traitParam("Death trait", "Vole", "Energy") +
                                                                 param("Trait value", "1") +
                                                                 param("Above Max?", "false"));
    const std::string energyDeath = rule("Energy Death");
    const std::string eat =
        rule("Eat Prey", getter("Floating Rectangular Individual Search 2 (Single Species)", "food",
                                param("Species to search for", "Mouse") + param("Grid search distance", "1")) +
                             param("Maximum prey distance", "2") + param("Prey energy value", "3") +
                             use("Food getter", "food"));
    const std::string breed =
        rule("Probabilistic Clone", param("Probability of reproducing", "0.5") + param("Number of offspring", "1") +
                                        param("Offspring distance", "0") +
                                        param("Fraction parental energy to offspring", "0.5"));
    // A step refers to a loaded rule by its place among the texts; "set speed
    // of N" and "set cost of N" are setting rules aimed at rule N.
    struct Case
    {
        const char *label;
        std::vector<std::string> steps;
    };
    const std::vector<Case> cases = {
        {"a grazer's turn", {move, live, eat, starve, breed}},
        {"a hunter's turn", {move, live, eat, energyDeath, breed}},
        {"deaths before a mark", {move, live, starve, energyDeath, mark("after dying")}},
        {"the model changed in the middle", {"set speed of 2", "set cost of 3", move, live, "set speed of 2", move}},
        {"a rule answering false", {move, mark("stop", false), live}},
        {"seven steps", {move, live, move, live, move, live, energyDeath}},
        {"one step", {move}},
    };
    registerJournalRules();
    enum class Way { Reference, EngineClasses, DerivedIndividual, DerivedSite };
    for (const Case &c : cases) {
        struct Outcome
        {
            std::vector<bool> answers;
            std::vector<float> values; // x, y, energy, alive per vole; voles and mice on the site
            std::vector<std::string> journal;
            size_t drawsLeft = 0;
        };
        Outcome outcomes[4];
        for (Way way : {Way::Reference, Way::EngineClasses, Way::DerivedIndividual, Way::DerivedSite}) {
            SCOPED_TRACE(std::string(c.label) + ", way " + std::to_string(int(way)));
            World world;
            if (way == Way::DerivedSite)
                useDerivedSite(world);
            ZylModel::BehaviorRule *chain = world.load("<BehaviorRule><Nickname>Life</Nickname></BehaviorRule>");
            ASSERT_TRUE(chain);
            std::vector<BehaviorRule *> steps(c.steps.size(), nullptr);
            for (size_t i = 0; i < c.steps.size(); ++i) {
                const std::string &text = c.steps[i];
                if (text.rfind("set ", 0) == 0)
                    continue;
                std::vector<std::unique_ptr<BehaviorRule>> kept;
                steps[i] = behaviorharness::loadKeptBehaviorRule(&world, text, &world.vole, world.links, world.errors,
                                                                 kept);
                ASSERT_TRUE(steps[i]) << text;
                kept.front().release();
            }
            for (size_t i = 0; i < c.steps.size(); ++i) {
                const std::string &text = c.steps[i];
                if (text.rfind("set ", 0) == 0) {
                    const bool speed = text.rfind("set speed", 0) == 0;
                    BehaviorRule *target = steps[size_t(std::stoi(text.substr(text.size() - 1)))];
                    const char *name = speed ? "Speed" : "Cost of living per timestep";
                    steps[i] = new SettingRule([target, name] { return floatOf(target, name); },
                                               speed ? std::vector<float>{1.5f, 4.0f, 0.25f}
                                                     : std::vector<float>{0.5f, 2.5f});
                }
                chain->addSubrule(steps[i]);
            }
            ASSERT_TRUE(world.errors.empty()) << world.errors.front().toCString();
            const bool derived = way == Way::DerivedIndividual;
            // Energies that starve at different turns; a vole at an edge.
            const std::vector<std::pair<jovPosition, float>> voles = {
                {{20, 20}, 6.0f}, {{98, 25}, 3.5f}, {{11, 12}, 2.0f}, {{12, 11}, 9.0f}};
            std::vector<ZylModel::IndividualImp *> made;
            ZylModel::Trait *energy = world.vole.getEnergyTrait();
            ASSERT_TRUE(energy);
            for (const auto &v : voles) {
                made.push_back(world.add(world.vole, v.first.x, v.first.y, derived));
                made.back()->setQuantTraitValue(energy, v.second);
            }
            // Prey where the voles go.
            for (int i = 0; i < 12; ++i)
                world.add(world.mouse, 9.5f + float(i % 4) * 4.0f, 9.5f + float(i / 4) * 5.0f);
            std::vector<float> draws;
            for (int i = 0; i < 400; ++i)
                draws.push_back(float((i * 37) % 101) / 101.0f);
            Draws scripted(draws);
            journal().clear();
            ZylModel::RuleStepCall call(chain);
            Outcome &outcome = outcomes[int(way)];
            for (int round = 0; round < 6; ++round) {
                for (ZylModel::IndividualImp *vole : made) {
                    if (!vole->isAlive())
                        continue;
                    bool answer = true;
                    if (way == Way::Reference) {
                        // Each rule's doRule, in order, up to the first false.
                        for (int i = 0; answer && i < chain->getNumSubrules(); ++i)
                            answer = chain->getSubrule(i)->doRule(vole, world.site.get());
                        chain->resetGetters();
                    } else {
                        answer = call.run(vole, world.site.get());
                    }
                    outcome.answers.push_back(answer);
                }
            }
            for (ZylModel::IndividualImp *vole : made) {
                const bool alive = vole->isAlive();
                outcome.values.push_back(alive ? vole->positionX() : 0.0f);
                outcome.values.push_back(alive ? vole->positionY() : 0.0f);
                outcome.values.push_back(alive ? vole->getQuantTraitValue(energy) : 0.0f);
                outcome.values.push_back(alive ? 1.0f : 0.0f);
            }
            outcome.values.push_back(float(world.site->getPopSize(&world.vole)));
            outcome.values.push_back(float(world.site->getPopSize(&world.mouse)));
            outcome.journal = journal();
            outcome.drawsLeft = Draws::left();
        }
        const Outcome &reference = outcomes[int(Way::Reference)];
        // Somebody moved and somebody died, so the table tests something.
        EXPECT_LT(reference.drawsLeft, 400u) << c.label;
        for (int way = 1; way < 4; ++way) {
            SCOPED_TRACE(std::string(c.label) + ", way " + std::to_string(way));
            EXPECT_EQ(outcomes[way].answers, reference.answers);
            EXPECT_EQ(outcomes[way].journal, reference.journal);
            EXPECT_EQ(outcomes[way].drawsLeft, reference.drawsLeft);
            ASSERT_EQ(outcomes[way].values.size(), reference.values.size());
            for (size_t i = 0; i < reference.values.size(); ++i)
                EXPECT_EQ(outcomes[way].values[i], reference.values[i]) << "value " << i;
        }
    }
}

} // namespace

} // namespace chain_own_class_steps_test
