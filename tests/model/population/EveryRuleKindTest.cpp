// Every population, behaviour, immigration and site rule kind the engine
// registers, packs included: made by name with its defaults, written, read
// back and written again the same, and run a few times on a populated site
// without leaving anything but the engine's own exception. Model rules are
// made by name.
#include "RuleWorld.h"

#include "model/core/ZylModelException.h"
#include "model/population/PopulationRule.h"
#include "model/rule/BehaviorRule.h"
#include "model/immigration/ImmigrationRule.h"
#include "model/siterule/ModelRule.h"
#include "model/siterule/SiteRule.h"

#include <gtest/gtest.h>

#include <functional>

namespace every_rule_kind_test {

namespace {

using namespace ruleworld;

// Takes the kinds from the factory itself, so a newly registered population rule is covered
// without touching this test. A kind is made by name, written, read and written again before the
// reread rule runs. One world serves them all, so traits and bees changed by one rule are what the
// next one meets.
TEST(EveryPopulationRule, IsMadeWrittenReadBackAndRunsWithItsDefaults)
{
    World world;
    SpeciesImp *bee = world.addSpecies("Bee");
    TraitCreationInfo energy;
    energy.name = "Energy";
    energy.traitType = QuantTraitType;
    energy.initType = DefaultValueInit;
    energy.defaultValue = 5.0f;
    bee->addTrait(&energy, -1);
    addDiscreteTrait(*bee, "Stage", {"Adult", "Egg"}, "Adult");
    world.start();
    // Twenty bees on a slant from (5, 5) to (81, 43), so rules that look at distance or neighbours
    // find them at different places.
    for (int i = 0; i < 20; ++i)
        world.add(bee, 5.0f + 4.0f * i, 5.0f + 2.0f * i);

    const std::vector<jovString> names = PopulationRule::factory().names();
    // Guards the loop below: with an empty or half-filled registry it would run a few times or not
    // at all, and the test would still pass.
    ASSERT_GT(names.size(), 60u);
    for (const jovString &name : names) {
        // Adds the kind's name to a failure reported in this pass, including the one from the
        // catch-all below, whose own text does not say which rule threw.
        SCOPED_TRACE(name.toCString());
        std::unique_ptr<PopulationRule> made(PopulationRule::makePopulationRule(name, "n", &world.model, bee));
        // An ASSERT, because the next line dereferences the pointer. It ends the whole test, so
        // kinds after a failing one are not tried.
        ASSERT_TRUE(made);
        std::unique_ptr<jovXMLElement> written(made->makeXMLRepresentation());
        ASSERT_TRUE(written);
        // Both lists start empty for each kind. Neither is looked at afterwards: loading fails
        // here only by a null result or by differing text.
        std::vector<TempLinkedParamValue> links;
        std::vector<jovString> errors;
        std::unique_ptr<PopulationRule> again(
            PopulationRule::makePopulationRule(written.get(), bee, &world.model, links, &errors));
        ASSERT_TRUE(again);
        std::unique_ptr<jovXMLElement> rewritten(again->makeXMLRepresentation());
        // The second text comes from the rule that was read back, so a value the reader changes,
        // or one it loses and the writer then leaves out, makes the texts differ.
        EXPECT_EQ(rewritten->toJovString(), written->toJovString());

        // The reread rule runs, not the one made by name, and three runs let state kept from one
        // run meet the next.
        for (int step = 0; step < 3; ++step) {
            // The try stands inside the step loop, so a refusal ends one run and the remaining
            // steps are still tried.
            try {
                again->doRule(world.site.get());
            } catch (const ZylModelException &) {
                // A rule may refuse its defaults with the engine's exception.
            } catch (...) {
                ADD_FAILURE() << "an exception other than the engine's left the rule";
            }
        }
        // Keep a population for the next kind.
        while (world.count(bee) < 20)
            world.add(bee, 50.0f, 25.0f);
    }
}

// Behaviour rules act on one individual at a time, so unlike the population rule test this one has
// to walk the bees itself, skip the dead and clear up after each step.
TEST(EveryBehaviorRule, IsMadeWrittenReadBackAndRunsWithItsDefaults)
{
    World world;
    SpeciesImp *bee = world.addSpecies("Bee");
    TraitCreationInfo energy;
    energy.name = "Energy";
    energy.traitType = QuantTraitType;
    energy.initType = DefaultValueInit;
    energy.defaultValue = 5.0f;
    bee->addTrait(&energy, -1);
    addDiscreteTrait(*bee, "Stage", {"Adult", "Egg"}, "Adult");
    world.start();

    const std::vector<jovString> names = BehaviorRule::factory().names();
    ASSERT_GT(names.size(), 100u);
    for (const jovString &name : names) {
        SCOPED_TRACE(name.toCString());
        std::vector<jovString> errors;
        std::unique_ptr<BehaviorRule> made(BehaviorRule::makeBehaviorRule(name, "n", &world.model, bee, &errors));
        ASSERT_TRUE(made);
        std::unique_ptr<jovXMLElement> written(made->makeXMLRepresentation());
        ASSERT_TRUE(written);
        std::vector<TempLinkedParamValue> links;
        std::unique_ptr<BehaviorRule> again(
            BehaviorRule::loadBehaviorRule(written.get(), {}, {}, &world.model, bee, links, &errors));
        ASSERT_TRUE(again);
        std::unique_ptr<jovXMLElement> rewritten(again->makeXMLRepresentation());
        EXPECT_EQ(rewritten->toJovString(), written->toJovString());

        // Topped up before the runs, so the first kind finds ten bees too. The place follows from
        // the current count: on an empty site the first bee goes to (5, 5) and the tenth to (86,
        // 41).
        while (world.count(bee) < 10)
            world.add(bee, 5.0f + 9.0f * world.count(bee), 5.0f + 4.0f * world.count(bee));
        for (int step = 0; step < 3; ++step) {
            const std::list<Individual *> *listed = world.running->getIndividuals(bee);
            // A copy of the list, because a rule may add or remove bees while it acts, which would
            // disturb a loop over the live list. Bees born during a step can act from the next
            // step on.
            const std::vector<Individual *> acting(listed->begin(), listed->end());
            for (Individual *one : acting) {
                // A bee in the copy may have been killed by one that acted before it.
                if (!one->isAlive())
                    continue;
                try {
                    again->doRules(one, world.running.get());
                } catch (const ZylModelException &) {
                    // A rule may refuse its defaults with the engine's exception.
                } catch (...) {
                    ADD_FAILURE() << "an exception other than the engine's left the rule";
                }
                // Placed after the try, so the getters are reset for the next bee even when the
                // rule threw.
                again->resetGetters();
            }
            // Waits for the end of the loop over the copy, which may still point to bees that died
            // in this step and calls isAlive() on them.
            world.running->clearDeadPool();
        }
    }
}

// Three families share this test and one bee population, which is not topped up: immigration rules
// start with whatever the site rules left. Site rules are bound to the site when made and run with
// a step only, while immigration rules are bound to a species and get the site at each run.
TEST(EverySiteImmigrationAndModelRule, IsMadeWrittenReadBackAndRunsWithItsDefaults)
{
    World world;
    SpeciesImp *bee = world.addSpecies("Bee");
    TraitCreationInfo energy;
    energy.name = "Energy";
    energy.traitType = QuantTraitType;
    energy.initType = DefaultValueInit;
    energy.defaultValue = 5.0f;
    bee->addTrait(&energy, -1);
    world.start();
    for (int i = 0; i < 10; ++i)
        world.add(bee, 5.0f + 9.0f * i, 5.0f + 4.0f * i);
    const auto same = [](jovXMLElement *a, jovXMLElement *b) { return a->toJovString() == b->toJovString(); };
    // Wraps a single run, so an exception ends that step alone and the caller's loop carries on
    // with the next one.
    const auto ran = [](const std::function<void()> &run) {
        try {
            run();
        } catch (const ZylModelException &) {
            // A rule may refuse its defaults with the engine's exception.
        } catch (...) {
            ADD_FAILURE() << "an exception other than the engine's left the rule";
        }
    };

    ASSERT_GT(SiteRule::kinds().names().size(), 20u);
    for (const jovString &name : SiteRule::kinds().names()) {
        SCOPED_TRACE(name.toCString());
        std::unique_ptr<SiteRule> made(SiteRule::makeSiteRule(name, "n", &world.model, world.site.get()));
        ASSERT_TRUE(made);
        std::unique_ptr<jovXMLElement> written(made->makeXMLRepresentation());
        std::vector<TempLinkedParamValue> links;
        std::vector<jovString> errors;
        std::unique_ptr<SiteRule> again(SiteRule::loadSiteRule(written.get(), &world.model, world.site.get(), links, &errors));
        ASSERT_TRUE(again);
        std::unique_ptr<jovXMLElement> rewritten(again->makeXMLRepresentation());
        EXPECT_TRUE(same(rewritten.get(), written.get()));
        // The steps are handed over as 1, 2 and 3; the running site's own timestep is not set
        // here.
        for (unsigned step = 1; step <= 3; ++step)
            ran([&] { again->doRule(step); });
        world.running->clearDeadPool();
    }

    ASSERT_GT(ImmigrationRule::kinds().names().size(), 15u);
    for (const jovString &name : ImmigrationRule::kinds().names()) {
        SCOPED_TRACE(name.toCString());
        std::unique_ptr<ImmigrationRule> made(ImmigrationRule::makeImmigrationRule(name, "n", &world.model, bee));
        ASSERT_TRUE(made);
        std::unique_ptr<jovXMLElement> written(made->makeXMLRepresentation());
        std::vector<TempLinkedParamValue> links;
        std::vector<jovString> errors;
        std::unique_ptr<ImmigrationRule> again(
            ImmigrationRule::loadImmigrationRule(written.get(), bee, &world.model, links, &errors));
        ASSERT_TRUE(again);
        std::unique_ptr<jovXMLElement> rewritten(again->makeXMLRepresentation());
        EXPECT_TRUE(same(rewritten.get(), written.get()));
        for (unsigned step = 1; step <= 3; ++step)
            ran([&] { again->doRule(world.site.get(), step); });
        world.running->clearDeadPool();
    }

    // Model rules are read from model files but never written (a model
    // written and read back has none), so they are only made here.
    ASSERT_GT(ModelRule::kinds().names().size(), 5u);
    for (const jovString &name : ModelRule::kinds().names()) {
        std::vector<jovString> errors;
        std::unique_ptr<ModelRule> made(ModelRule::makeModelRule(name, "n", &world.model, &errors));
        // Not an ASSERT: nothing dereferences the rule, so the loop can go on and report each
        // failing kind by its name.
        EXPECT_TRUE(made) << name.toCString();
    }
}

} // namespace

} // namespace every_rule_kind_test
