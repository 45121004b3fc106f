// Individuals copying their neighbours: taking a state that neighbours share,
// the cool ones that do otherwise, and fireflies whose flashes pull each
// other's cycles together. The flashers of the previous step are listed once
// per step and give every individual the light a walk over the whole site
// would find, also while individuals die and are born during the step.

#include "CollectiveWorld.h"

#include "model/core/ZylModelException.h"
#include "model/organism/Trait.h"
#include "model/pack/collective/NeighborStateRules.h"

#include <gtest/gtest.h>

#include <random>

namespace neighbor_state_rules_test {

using namespace collectivetest;

namespace {

// The chance of 0.5 is the limit the tests below draw against: a draw of 0.4 lets two agreeing
// neighbours win, while 0.5 itself already does not.
std::string matchRule()
{
    return rule("Match Neighbor State", traitParam("State Trait", "Bird", "Color") +
                                            traitParam("Cool Trait", "Bird", "Cool") +
                                            param("Chance Match 2 Neighbors", "0.5") + neighbors("20", "3"));
}

std::string blinkRule(const std::string &more = std::string())
{
    return rule("Blink With Neighbors", blinkTraits() + more);
}

// Puts a firefly on the site with its four blink traits set explicitly, so that the expected
// values of a test follow from its own numbers and not from trait defaults.
ZylModel::IndividualImp *firefly(World &world, float x, float y, float excitation, float countdown,
                                 const char *firing, float lastFiring)
{
    ZylModel::IndividualImp *one = world.add(world.firefly, x, y);
    one->setQuantTraitValue("Excitation", excitation);
    one->setQuantTraitValue("Countdown", countdown);
    one->setDiscreteTraitValue("Firing", firing);
    one->setQuantTraitValue("LastFiring", lastFiring);
    return one;
}

// A snapshot of the four traits that the blink rule works on. The expected values are written as
// brace lists, so the order of the members here is the order of the numbers in the tests.
struct Blink
{
    float excitation, countdown;
    std::string firing;
    float lastFiring;
};

Blink blinkOf(ZylModel::IndividualImp *one)
{
    return {one->getQuantTraitValue("Excitation"), one->getQuantTraitValue("Countdown"),
            one->getDiscreteTraitValue("Firing").toCString(), one->getQuantTraitValue("LastFiring")};
}

// Compares without a tolerance. The values used are small whole numbers, which a float holds
// exactly, so a deviation means a wrong step and not rounding. The text in where tells which case
// or step failed.
void expectBlink(ZylModel::IndividualImp *one, const Blink &expected, const std::string &where)
{
    const Blink b = blinkOf(one);
    EXPECT_EQ(b.excitation, expected.excitation) << where;
    EXPECT_EQ(b.countdown, expected.countdown) << where;
    EXPECT_EQ(b.firing, expected.firing) << where;
    EXPECT_EQ(b.lastFiring, expected.lastFiring) << where;
}

} // namespace

// The focal bird starts Red and sees its neighbours' colours on step 3. Three that agree are
// copied without a chance draw, two that agree are copied only if the chance draw is below 0.5,
// and without an agreeing pair the bird stays Red. The rule returns false in each of these cases,
// also when the colour stays as it was.
TEST(MatchNeighborState, NeighboursSharingAStateAreCopiedOnOddSteps)
{
    struct Case
    {
        std::vector<const char *> neighbours; // nearest first
        std::vector<float> draws;            // the getter's pick among several, then the chance
        const char *expected;
    };
    // The number of draws is part of what is expected. Green, Green, Blue takes the pick and the
    // chance, so 0.4 copies and 0.6 does not. Three Greens take only the pick, and so do three
    // different colours. A single neighbour needs no pick and cannot form a pair, so it takes
    // none.
    const Case cases[] = {
        {{"Green", "Green", "Green"}, {0.1f}, "Green"},
        {{"Green", "Green", "Blue"}, {0.1f, 0.4f}, "Green"},
        {{"Green", "Green", "Blue"}, {0.1f, 0.6f}, "Red"},
        {{"Green", "Blue", "Green"}, {0.1f, 0.4f}, "Green"},
        {{"Blue", "Green", "Green"}, {0.1f, 0.4f}, "Green"},
        {{"Blue", "Green", "Green"}, {0.1f, 0.5f}, "Red"},
        {{"Green", "Blue", "Red"}, {0.1f}, "Red"},
        {{"Green"}, {}, "Red"},
        {{"Green", "Green"}, {0.1f, 0.4f}, "Green"},
    };
    for (const Case &c : cases) {
        // Each case needs a fresh world, because birds left over from an earlier case would count
        // as neighbours.
        World world;
        ZylModel::BehaviorRule *match = world.load(matchRule());
        ASSERT_TRUE(match);
        ZylModel::IndividualImp *one = world.addBird(50.0f, 50.0f, 0.0f, 0.0f);
        // Neighbours stand at x 51, 52 and 53, so the order in the case table is also their order
        // by distance.
        float distance = 1.0f;
        for (const char *state : c.neighbours) {
            world.addBird(50.0f + distance, 50.0f, 0.0f, 0.0f)->setDiscreteTraitValue("Color", state);
            distance += 1.0f;
        }
        world.site->setTimestep(3);
        Draws draws(c.draws);
        EXPECT_FALSE(world.run(match, one));
        // No scripted draw may be left over. This catches a rule that reaches the right colour
        // while skipping a draw, for example by copying a pair without testing the chance.
        EXPECT_EQ(Draws::left(), 0u);
        EXPECT_EQ(one->getDiscreteTraitValue("Color"), jovString(c.expected)) << c.neighbours.size();
    }
}

// Covers the ways the rule can do nothing: an even step, no neighbour in reach and no getter. In
// all three it returns true and takes no draw, whereas it returns false once it has neighbours to
// look at.
TEST(MatchNeighborState, EvenStepsAndLoneIndividualsChangeNothing)
{
    World world;
    ZylModel::BehaviorRule *match = world.load(matchRule());
    ZylModel::IndividualImp *one = world.addBird(50.0f, 50.0f, 0.0f, 0.0f);
    ZylModel::IndividualImp *far = world.addBird(5.0f, 5.0f, 0.0f, 0.0f);
    for (float x : {51.0f, 52.0f, 53.0f})
        world.addBird(x, 50.0f, 0.0f, 0.0f)->setDiscreteTraitValue("Color", "Blue");
    Draws none({});
    // On this even step the three Blue birds next to the focal one would otherwise agree and be
    // copied, so only the step number keeps it Red.
    world.site->setTimestep(4);
    EXPECT_TRUE(world.run(match, one));
    EXPECT_EQ(one->getDiscreteTraitValue("Color"), jovString("Red"));
    // Step 5 is odd, so for the far bird the step is no obstacle. It stands more than 60 away from
    // the others, and the lack of neighbours alone decides.
    world.site->setTimestep(5);
    EXPECT_TRUE(world.run(match, far));
    EXPECT_EQ(far->getDiscreteTraitValue("Color"), jovString("Red"));

    // Without its getter the rule does nothing.
    ZylModel::BehaviorRule *blind = world.load(rule(
        "Match Neighbor State", traitParam("State Trait", "Bird", "Color") + traitParam("Cool Trait", "Bird", "Cool")));
    // The step is still 5 and the three Blue neighbours are still there, so the missing getter is
    // the one thing that keeps this bird from changing.
    ASSERT_TRUE(blind);
    EXPECT_TRUE(world.run(blind, one));
    EXPECT_EQ(one->getDiscreteTraitValue("Color"), jovString("Red"));
}

// A cool bird that shares its Red with all three neighbours gives it up, which takes a second
// draw. With one Blue neighbour only two agree, and the bird keeps Red after the pick alone,
// without the chance draw that an ordinary bird would take for a pair.
TEST(MatchNeighborState, ACoolIndividualLeavesAStateAllItsNeighboursShare)
{
    for (const char *third : {"Red", "Blue"}) {
        World world;
        ZylModel::BehaviorRule *match = world.load(matchRule());
        ZylModel::IndividualImp *one = world.addBird(50.0f, 50.0f, 0.0f, 0.0f);
        one->setDiscreteTraitValue("Cool", "Yes");
        world.addBird(51.0f, 50.0f, 0.0f, 0.0f);
        world.addBird(52.0f, 50.0f, 0.0f, 0.0f);
        world.addBird(53.0f, 50.0f, 0.0f, 0.0f)->setDiscreteTraitValue("Color", third);
        world.site->setTimestep(1);
        // The first two neighbours keep the Red they are created with, so the third one decides
        // whether all agree.
        const bool allAgree = jovString(third) == "Red";
        Draws draws(allAgree ? std::vector<float>{0.1f, 0.5f} : std::vector<float>{0.1f});
        EXPECT_FALSE(world.run(match, one));
        EXPECT_EQ(Draws::left(), 0u);
        EXPECT_EQ(one->getDiscreteTraitValue("Color"), jovString(allAgree ? "Green" : "Red")) << third;
    }
}

// Follows one cycle without any light from others. Excitation grows by 1 per step, and the step
// after it has reached 100 starts the flash: excitation restarts at 1, the countdown at 10, and
// LastFiring takes the step number. A countdown of -1 means that none is running.
TEST(BlinkWithNeighbors, AFireflyAloneLightsUpAtTheThresholdAndGoesOutAfterTheTimeToFire)
{
    World world;
    ZylModel::BehaviorRule *blink = world.load(blinkRule(), &world.firefly);
    ZylModel::IndividualImp *one = firefly(world, 50.0f, 50.0f, 99.0f, -1.0f, "No", -5.0f);
    Draws none({});
    world.site->setTimestep(5);
    EXPECT_TRUE(world.run(blink, one));
    expectBlink(one, {100.0f, -1.0f, "No", -5.0f}, "t 5");
    world.site->setTimestep(6);
    world.run(blink, one);
    expectBlink(one, {1.0f, 10.0f, "Yes", 6.0f}, "t 6");
    // Nine runs, for steps 7 to 15: excitation goes from 1 to 10 and the countdown from 10 to 1.
    // The firefly is still lit at 1 and goes out on the run after that.
    for (unsigned t = 7; t < 16; ++t) {
        world.site->setTimestep(t);
        world.run(blink, one);
    }
    expectBlink(one, {10.0f, 1.0f, "Yes", 6.0f}, "t 15");
    world.site->setTimestep(16);
    world.run(blink, one);
    // The end of the flash leaves excitation alone, so it counts on from 10 to 11, and LastFiring
    // still names the step on which the flash began.
    expectBlink(one, {11.0f, -1.0f, "No", 6.0f}, "t 16");
}

// Light falls off as 100 / (1 + distance squared): 100 at distance 0, 50 at 1 and 20 at 2. Only
// light above 20 acts on the firefly. It then sets excitation back to 1, and if the firefly was
// already close to its threshold it also schedules the flash that was due: 100 - 97 = 3 steps
// ahead.
TEST(BlinkWithNeighbors, LightFromTheLastStepResetsTheCountOrSchedulesAFlash)
{
    struct Case
    {
        float distance, excitation;
        Blink expected;
    };
    const Case cases[] = {
        {0.0f, 50.0f, {1.0f, -1.0f, "No", -5.0f}},  // 100 > 20: reset
        {0.0f, 97.0f, {1.0f, 3.0f, "No", -5.0f}},   // within the buffer: a flash in 3 steps
        {2.0f, 50.0f, {51.0f, -1.0f, "No", -5.0f}}, // 100 / 5 = 20 does not exceed 20
        {1.0f, 50.0f, {1.0f, -1.0f, "No", -5.0f}},  // 50
    };
    for (const Case &c : cases) {
        World world;
        ZylModel::BehaviorRule *blink = world.load(blinkRule(), &world.firefly);
        ZylModel::IndividualImp *one = firefly(world, 50.0f, 50.0f, c.excitation, -1.0f, "No", -5.0f);
        // With the site at step 9, a LastFiring of 8 is the previous step and counts. The second
        // firefly carries 9 and must be ignored. The case at distance 2 is sensitive to this: it
        // lies exactly on the limit of 20, so any extra light would turn the expected 51 into a
        // reset.
        firefly(world, 50.0f + c.distance, 50.0f, 0.0f, 5.0f, "Yes", 8.0f);   // lit last step
        firefly(world, 50.0f, 50.0f + c.distance, 0.0f, 5.0f, "Yes", 9.0f);   // lit this step: not seen yet
        world.site->setTimestep(9);
        world.run(blink, one);
        expectBlink(one, c.expected, std::to_string(c.distance) + " " + std::to_string(c.excitation));
    }
}

// The rule is given Glow as its firing trait, and the failure has to surface as a model exception
// when the rule runs, not while it is loaded.
TEST(BlinkWithNeighbors, AStateTheFiringTraitLacksFailsTheStep)
{
    World world;
    ZylModel::BehaviorRule *blink =
        world.load(rule("Blink With Neighbors", traitParam("Excitation Trait", "Firefly", "Excitation") +
                                                    traitParam("Countdown Trait", "Firefly", "Countdown") +
                                                    traitParam("Firing Trait", "Firefly", "Glow") +
                                                    traitParam("Last Firing Trait", "Firefly", "LastFiring")),
                   &world.firefly);
    ZylModel::IndividualImp *one = world.add(world.firefly, 50.0f, 50.0f);
    // A countdown of 1 runs out on the next run, which is when the rule has to write a new firing
    // state.
    one->setQuantTraitValue("Countdown", 1.0f);
    world.site->setTimestep(3);
    // Written as try and catch so that the message of the exception can be compared too.
    // ADD_FAILURE marks the test as failed if run returns normally.
    try {
        world.run(blink, one);
        ADD_FAILURE() << "no failure";
    } catch (const ZylModel::ZylModelException &failure) {
        EXPECT_EQ(failure.message, jovString("Simulation error"));
    }
}

// Compares the two ways of finding the light for every living firefly over six steps, while the
// population changes between one look and the next. Whatever the list remembers from the start of
// a step has to stay correct through these changes.
TEST(BlinkWithNeighbors, FlashersListedOnceGiveTheLightOfAWalkOverTheSite)
{
    World world(200.0f, 200.0f);
    // The fixed seed makes a failure repeatable with the same standard library. The positions may
    // differ between libraries, as the distribution is not fixed by the standard, but the
    // comparison does not depend on particular places.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> place(0.0f, 200.0f);
    ZylModel::Trait *lastFiring = world.firefly.getTrait("LastFiring");
    const auto addOne = [&](float last) {
        ZylModel::IndividualImp *one = world.add(world.firefly, place(random), place(random));
        one->setQuantTraitValue("LastFiring", last);
        return one;
    };
    for (int i = 0; i < 300; ++i)
        addOne(random() % 4 == 0 ? 19.0f : float(random() % 19));

    // One list serves all steps on purpose. It has to notice by itself that the step has changed
    // and must not go on using the flashers of the step before.
    ZylModel::FlasherList listed;
    int compared = 0;
    for (unsigned t = 20; t < 26; ++t) {
        world.site->setTimestep(t);
        // A copy of the site's list, since the loop below adds and deletes individuals. Those born
        // during a step are therefore not asked for their light until the next step, though they
        // can already shine on others.
        std::vector<ZylModel::Individual *> order(world.site->getIndividuals(&world.firefly)->begin(),
                                                  world.site->getIndividuals(&world.firefly)->end());
        for (size_t i = 0; i < order.size(); ++i) {
            ZylModel::Individual *focal = order[i];
            if (!focal->isAlive())
                continue;
            const float byList = listed.lightSeen(world.site.get(), &world.firefly, focal, lastFiring, t);
            const float byScan = ZylModel::FlasherList::lightSeenByScan(world.site.get(), &world.firefly, focal,
                                                                        lastFiring, t);
            // Demands the very same float. Sums of floats depend on the order of the terms, so
            // collecting the flashers in a different order than the scan could already fail here.
            // ASSERT stops at the first difference.
            ASSERT_EQ(byList, byScan) << "t " << t << " individual " << i;
            ++compared;
            // As a step goes on: some light up now, some die, some are born
            // as copies of last step's flashers, a flasher moves.
            if (i % 7 == 0)
                static_cast<ZylModel::IndividualImp *>(focal)->setQuantTraitValue("LastFiring", float(t));
            // The victim may come earlier or later in the order than the focal one. In the first
            // step, with 300 fireflies, this line selects at most 27 indices, and the births below
            // at most 18.
            if (i % 11 == 3) {
                ZylModel::Individual *victim = order[(i * 13) % order.size()];
                if (victim != focal)
                    world.site->deleteIndividual(victim);
            }
            // A LastFiring of t - 1 makes the newcomer a flasher of the previous step, although it
            // did not exist when the step began.
            if (i % 17 == 5)
                addOne(float(t - 1));
            if (i % 5 == 1 && order[(i + 3) % order.size()]->isAlive())
                world.site->moveIndividual(static_cast<ZylModel::IndividualImp *>(order[(i + 3) % order.size()]),
                                           jovPosition(place(random), place(random)));
        }
        // Comes after the inner loop because order still holds pointers to individuals that died
        // during the step, and isAlive is called on them.
        world.site->clearDeadPool();
    }
    // Keeps the test from passing with hardly any comparisons, should most fireflies die or the
    // loop skip them. Six steps over some 300 individuals leave ample room above 1000.
    EXPECT_GT(compared, 1000);
}

} // namespace neighbor_state_rules_test
