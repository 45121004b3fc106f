// The salmon rules: realised traits with plastic responses, migration and
// stage calendars over the global timestep, stocking by "Salmon Immigration"
// and pairing, spawning and spent parents in "Salmon Reproduction".

#include "SalmonGeneticsWorld.h"

#include "model/behavior/DirectedMovementRules.h"
#include "model/core/SimulationDataInterfaces.h"
#include "model/immigration/ImmigrationRule.h"
#include "model/pack/salmon/SalmonCalendarRules.h"
#include "model/pack/salmon/SalmonImmRule.h"
#include "model/pack/salmon/SalmonReproduction.h"
#include "model/param/NumberMapParameters.h"
#include "model/param/ObjectParameters.h"

#include "AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>

namespace salmon_rules_test {

namespace {

using namespace salmonworld;

// The run's global timestep, set by the test.
class SalmonClock : public VisibleSimulationData
{
public:
    int getGlobalTimestep() const override { return step; }
    int step = 0;
};

// Hands rules a visible data object whose timestep the test sets. A rule built on this model reads
// the new step at its next call, so the tests move time by assigning clock.step and need not
// rebuild the rule.
class SalmonClockModel : public WorldModel
{
public:
    VisibleSimulationData *getVisibleSimulationData() override { return &clock; }
    SalmonClock clock;
};

// One recorded call of the move queue. The pointers are plain references to objects owned
// elsewhere, so an entry is meaningful just while the fixture's world exists.
struct QueuedMove
{
    Individual *individual;
    SimulationSite *from;
    SimulationSite *to;
};

// The list is static because queueMove is a free function with no fixture to write to. It
// therefore outlives each test, and whoever counts its entries has to clear it first.
std::vector<QueuedMove> &queuedMoves()
{
    static std::vector<QueuedMove> moves;
    return moves;
}

// Takes the place of the installed move queue and notes the request without carrying it out. The
// individual stays where it was, so a test can tell from the list alone whether a rule asked for a
// move.
void queueMove(VisibleModel *, Individual *individual, SimulationSite *from, SimulationSite *to)
{
    queuedMoves().push_back({individual, from, to});
}

// Joins the test world to a clock model and redirects site moves into queuedMoves(). SalmonWorld
// is a base class, so it is complete before the constructor body reads from it and is still there
// when the destructor runs.
struct SalmonRules : testing::Test, SalmonWorld
{
    SalmonRules()
    {
        // The rules on &clock see this model and not world.model, so it needs the same sites and
        // species for them to work on the fish and site of the test world.
        clock.sites = world.model.sites;
        clock.species = world.model.species;
        // The queue is static state of TransplantToSiteRule. It has to be read before it is
        // replaced, otherwise queueMove itself would be saved and later "restored".
        previousQueue = TransplantToSiteRule::siteMoveQueue();
        TransplantToSiteRule::setSiteMoveQueue(&queueMove);
        queuedMoves().clear();
    }
    // Puts the earlier queue back even when an assertion failed, so that tests running later in
    // the same process do not end up recording moves here.
    ~SalmonRules() override { TransplantToSiteRule::setSiteMoveQueue(previousQueue); }

    // Binds a site parameter to the world's site. The static_cast is not checked at run time, so
    // the name has to belong to a parameter of type SiteParameter that the owner has; the same
    // holds for the two helpers below with their own types.
    void setSite(ParameterOwnerImp *owner, const char *name)
    {
        static_cast<SiteParameter *>(owner->getParameter(name))->setObject(world.site.get());
    }
    void setText(ParameterOwnerImp *owner, const char *name, const char *value)
    {
        static_cast<StringParameter *>(owner->getParameter(name))->setString(value);
    }
    // Builds the pair of site and trait that a SiteTraitParameter expects, looking the trait up by
    // name in the world's own site. The tests then read the written values from world.running.
    void setSiteTraitName(ParameterOwnerImp *owner, const char *name, const char *trait)
    {
        SiteTrait pair;
        pair.site = world.site.get();
        pair.trait = world.site->getTrait(trait);
        static_cast<SiteTraitParameter *>(owner->getParameter(name))->setPair(pair);
    }

    SalmonClockModel clock;
    TransplantToSiteRule::SiteMoveQueue previousQueue = nullptr;
};

// Checks Size_Z = (A + R) + (SA + SR) * f(Temp), where f is the plasticity function. Mass has no
// plasticity, so its realised value has to stay at A + R whatever the temperature.
TEST_F(SalmonRules, RealisedTraitsAddTruncatedAndLinearResponsesToTheSiteVariable)
{
    give(salmonSet(
        salmonTrait("Size", "0", "1", "0.5", salmonPlasticity("A", "Temp", "0", "1", "0.5", "Truncated_Linear", "10", "20")) +
        salmonTrait("Mass", "0", "1", "0.5")));
    Individual *one = make(1)[0];
    auto *self = static_cast<IndividualImp *>(one);
    // Setting the parts by hand makes the expected sums exact: 1.0 + 0.5 = 1.5 as the base of
    // Size, 0.3 + 0.2 = 0.5 as its slope on Temp, and 2.0 - 0.5 = 1.5 for Mass.
    self->setQuantTraitValue("Size_A", 1.0f);
    self->setQuantTraitValue("Size_R", 0.5f);
    self->setQuantTraitValue("Size_A_Temp_SA", 0.3f);
    self->setQuantTraitValue("Size_A_Temp_SR", 0.2f);
    self->setQuantTraitValue("Mass_A", 2.0f);
    self->setQuantTraitValue("Mass_R", -0.5f);
    CalcRealizedTraitValsBehRule rule("Calc Realized Trait Vals", "calc", &clock, fish);
    // Each pair is the site's temperature and the value the truncated function should use. With
    // limits 10 and 20, 5 is raised to 10 (Size_Z 6.5), 15 passes unchanged (9.0) and 25 is cut to
    // 20 (11.5).
    const std::vector<std::pair<float, float>> cases = {{5.0f, 10.0f}, {15.0f, 15.0f}, {25.0f, 20.0f}};
    for (const auto &c : cases) {
        world.running->setQuantTraitValue("Temp", c.first);
        EXPECT_TRUE(rule.doRule(one, world.running.get()));
        EXPECT_FLOAT_EQ(one->getQuantTraitValue("Size_Z"), 1.5f + 0.5f * c.second) << c.first;
        EXPECT_FLOAT_EQ(one->getQuantTraitValue("Mass_Z"), 1.5f);
    }
    // Linear: the value itself.
    static_cast<StringParameter *>(SalmonMetaParameter::of(fish)->getParameter("Function_0_0"))->setString("Linear");
    // 25 lies above the upper limit, so the two functions differ here: linear gives 14.0 where
    // truncated gave 11.5. The same rule object is used, which shows that a changed function name
    // takes effect without building a new rule.
    world.running->setQuantTraitValue("Temp", 25.0f);
    rule.doRule(one, world.running.get());
    EXPECT_FLOAT_EQ(one->getQuantTraitValue("Size_Z"), 1.5f + 0.5f * 25.0f);

    // No parameter set: nothing changes and the chain goes on.
    fish->setSMP(nullptr);
    // A mark that the formula would not give with the values set above, so finding it again proves
    // that the rule wrote nothing.
    self->setQuantTraitValue("Size_Z", -3.0f);
    EXPECT_TRUE(rule.doRule(one, world.running.get()));
    EXPECT_EQ(one->getQuantTraitValue("Size_Z"), -3.0f);
}

// The individual's realised trait, rounded, is the step of the year at which it moves. The test
// goes through due and undue steps, then death on the way, a year without length and a missing
// destination.
TEST_F(SalmonRules, MigrationHappensAtTheRealisedStepOfTheYear)
{
    MigrateAtTimeRule rule("Migrate At Time", "migrate", &clock, fish);
    // Size_Z is written directly in this test, so no realised trait rule has to run first. In a
    // real chain the value must have been calculated before migration reads it.
    setSpeciesTrait(&rule, "Realized Trait", fish, fish->getTrait("Size_Z"));
    setSite(&rule, "Migrate from");
    setSite(&rule, "Migrate to");
    setFloat(&rule, "Probability of death", 0.0f);
    setSpeciesTrait(&rule, "Stage trait", fish, stage);
    setText(&rule, "Migrate stage trait value", "Smolt");
    struct Case
    {
        float value;
        int step;
        bool moves;
    };
    // The value is rounded with halves going up: 12.4 is due at 12 and 12.5 at 13, and again a
    // year of 52 later at 64 and 65. The step of the year runs from 0 to 51, so 52 matches nothing
    // and does not wrap to 0, nor does -1 wrap to 51.
    const std::vector<Case> cases = {{12.4f, 12, true}, {12.4f, 64, true}, {12.4f, 13, false}, {12.5f, 13, true},
                                     {12.5f, 65, true}, {52.0f, 52, false}, {52.0f, 0, false}, {-1.0f, 51, false}};
    for (const Case &c : cases) {
        // The check below expects exactly one entry or none, so moves from the case before have to
        // go first.
        queuedMoves().clear();
        // A fresh individual for each case, because a move changes the stage to "Smolt" and the
        // next case relies on starting from "Egg".
        Individual *one = make(1)[0];
        static_cast<IndividualImp *>(one)->setQuantTraitValue("Size_Z", c.value);
        clock.clock.step = c.step;
        // The answer is true whether the individual moves or stays, so later rules in the chain
        // still run for it.
        EXPECT_TRUE(rule.doRule(one, world.running.get()));
        EXPECT_EQ(queuedMoves().size(), c.moves ? 1u : 0u) << c.value << " at " << c.step;
        // The stage changes together with the move and not otherwise, which ties both effects to
        // the same condition.
        EXPECT_EQ(one->getDiscreteTraitValue(stage), jovString(c.moves ? "Smolt" : "Egg"));
    }

    // Certain death: the individual dies instead of moving and the chain stops.
    queuedMoves().clear();
    setFloat(&rule, "Probability of death", 1.0f);
    Individual *doomed = make(1)[0];
    // 3.0 at step 3 is due, so the death probability comes into play. With a probability of 1 the
    // outcome does not depend on the draw.
    static_cast<IndividualImp *>(doomed)->setQuantTraitValue("Size_Z", 3.0f);
    clock.clock.step = 3;
    EXPECT_FALSE(rule.doRule(doomed, world.running.get()));
    EXPECT_FALSE(doomed->isAlive());
    EXPECT_TRUE(queuedMoves().empty());

    // A year of 0 never comes round (and is reported at load).
    setInt(&rule, "Timesteps per year", 0);
    // Value 0 at step 0 would be due in any year of positive length, and the death probability is
    // still 1. Staying alive therefore shows that the rule stopped before both the time match and
    // the draw.
    Individual *kept = make(1)[0];
    static_cast<IndividualImp *>(kept)->setQuantTraitValue("Size_Z", 0.0f);
    clock.clock.step = 0;
    EXPECT_TRUE(rule.doRule(kept, world.running.get()));
    EXPECT_TRUE(kept->isAlive());
    std::vector<jovString> messages;
    rule.checkBindings(&messages);
    EXPECT_EQ(messages.size(), 1u);

    // Without a destination nothing happens.
    setInt(&rule, "Timesteps per year", 52);
    // With 52 steps restored, value 0 at step 0 is due and death is certain. The individual
    // survives because the missing destination is noticed before the death draw.
    static_cast<SiteParameter *>(rule.getParameter("Migrate to"))->setObject(nullptr);
    EXPECT_TRUE(rule.doRule(kept, world.running.get()));
    EXPECT_TRUE(kept->isAlive());
}

// Follows one individual through several years of a ten-step calendar to show that both the step
// of the year and the current stage have to match before anything changes.
TEST_F(SalmonRules, StagesChangeOnceAtTheirStepOfTheYear)
{
    ChangeStageAtTimeRule rule("Change Stage At Time", "stage", &clock, fish);
    Individual *one = make(1)[0];
    // Without a stage trait the rule answers false for every individual, so
    // nothing after it in a chain runs.
    EXPECT_FALSE(rule.doRule(one, world.running.get()));
    EXPECT_FALSE(rule.doRule(make(1)[0], world.running.get()));

    setSpeciesTrait(&rule, "Stage trait", fish, stage);
    setText(&rule, "From stage", "Egg");
    setText(&rule, "To stage", "Juvenile");
    setInt(&rule, "Timestep", 5);
    setInt(&rule, "Timesteps per year", 10);
    setBool(&rule, "Reset age", true);
    // A nonzero age makes the reset visible. Step 14 is step 4 of the year and leaves the stage
    // alone; step 15 is step 5 and changes the stage and sets the age to 0.
    static_cast<IndividualImp *>(one)->setQuantTraitValue(age, 4.0f);
    clock.clock.step = 14;
    rule.doRule(one, world.running.get());
    EXPECT_EQ(one->getDiscreteTraitValue(stage), jovString("Egg"));
    clock.clock.step = 15;
    rule.doRule(one, world.running.get());
    EXPECT_EQ(one->getDiscreteTraitValue(stage), jovString("Juvenile"));
    EXPECT_EQ(one->getQuantTraitValue(age), 0.0f);
    // A year later it is no longer in "From stage".
    setText(&rule, "To stage", "Adult");
    // 25 % 10 = 5, so the time matches again and just the stage test holds the rule back. The
    // target was changed to "Adult" so that a second change could not be mistaken for the first.
    clock.clock.step = 25;
    rule.doRule(one, world.running.get());
    EXPECT_EQ(one->getDiscreteTraitValue(stage), jovString("Juvenile"));
    // "Timestep" equal to the year's length never fires.
    setText(&rule, "From stage", "Juvenile");
    // The step of the year runs from 0 to 9, so 10 is out of reach. "From stage" now matches the
    // individual, which leaves the time as the one thing that prevents a change during the three
    // years of the loop.
    setInt(&rule, "Timestep", 10);
    for (int step = 0; step < 30; ++step) {
        clock.clock.step = step;
        rule.doRule(one, world.running.get());
    }
    EXPECT_EQ(one->getDiscreteTraitValue(stage), jovString("Juvenile"));
}

// These rules run for each individual at each step, so heap use in them would grow with the
// population. The test counts allocations after one warm-up pass and expects none.
TEST_F(SalmonRules, RealisedTraitsAndCalendarsAllocateNothingPerIndividualOnceWarm)
{
#ifdef VORNIK_TEST_SANITIZED
    // The counter gives no usable figure in such a build, so the test reports itself as skipped
    // and does not pass on a count of 0.
    GTEST_SKIP() << "allocations are not counted under a sanitizer";
#else
    give(salmonSet(
        salmonTrait("Size", "0", "1", "0.5", salmonPlasticity("A", "Temp", "0", "1", "0.5", "Truncated_Linear", "10", "20")) +
        salmonTrait("Mass", "0", "1", "0.5")));
    CalcRealizedTraitValsBehRule calc("Calc Realized Trait Vals", "calc", &clock, fish);
    ChangeStageAtTimeRule change("Change Stage At Time", "stage", &clock, fish);
    setSpeciesTrait(&change, "Stage trait", fish, stage);
    setText(&change, "From stage", "Egg");
    setText(&change, "To stage", "Juvenile");
    MigrateAtTimeRule migrate("Migrate At Time", "migrate", &clock, fish);
    setSpeciesTrait(&migrate, "Realized Trait", fish, fish->getTrait("Size_Z"));
    setSite(&migrate, "Migrate from");
    setSite(&migrate, "Migrate to");
    clock.clock.step = 7;
    // From here on the local vector hides the fixture's species of the same name. The rules and
    // their species traits have to be set up above this line, where the name still means the
    // species.
    const std::vector<Individual *> fish = make(20);
    const auto runAll = [&] {
        for (Individual *one : fish) {
            calc.doRule(one, world.running.get());
            change.doRule(one, world.running.get());
            migrate.doRule(one, world.running.get());
        }
    };
    // The first pass may allocate, for example for lookups that are kept afterwards. The counter
    // is reset after it, so that cost does not enter the result.
    runAll();
    allocationcount::allocations = 0;
    allocationcount::counting = true;
    // Three rounds over 20 individuals and three rules make 180 calls, so even a rare allocation
    // per call would show.
    for (int round = 0; round < 3; ++round)
        runAll();
    // Counting stops before the assertion, because the test framework may allocate memory itself.
    allocationcount::counting = false;
    EXPECT_EQ(allocationcount::allocations.load(), 0);
#endif
}

// Goes through the stocking rule's two ways to find the arrival step and trait means: one set for
// the whole rule, or one per site with "Multiple rivers".
TEST_F(SalmonRules, ImmigrantsArriveAtTheRoundedStepWithStageRiverAndDrawnValues)
{
    // The trait has a mean for site A and no general mean. With heritability 0 the variance of 4
    // goes entirely to the residual part, so Size_A equals the mean exactly while Size_R is spread
    // around.
    give(salmonSet("<Trait><Name>Size</Name><InitialSiteMean_A><ParameterValue><Site>A</Site><Number>7</Number>"
                   "</ParameterValue></InitialSiteMean_A><PhenotypicVariance>4</PhenotypicVariance><Heritability>0"
                   "</Heritability></Trait>"));
    SalmonImmRule rule("Salmon Immigration", "stock", &world.model, fish);
    // 10.5 rounds up to 11, which is why step 10 brings nobody and step 11 brings all 40.
    setFloat(&rule, "Timestep", 10.5f);
    setInt(&rule, "Number of immigrants", 40);
    setSpeciesTrait(&rule, "Stage trait", fish, stage);
    setSpeciesTrait(&rule, "Birth river trait", fish, river);
    rule.doImmRule(world.site.get(), 10);
    EXPECT_EQ(world.count(fish), 0);
    rule.doImmRule(world.site.get(), 11);
    ASSERT_EQ(world.count(fish), 40);
    for (Individual *one : *world.running->getIndividuals(fish)) {
        EXPECT_EQ(one->getDiscreteTraitValue(stage), jovString("Juvenile"));
        EXPECT_EQ(one->getDiscreteTraitValue(river), jovString("A"));
        // Only per-site means: without "Multiple rivers" the mean is the no-value mark.
        EXPECT_EQ(one->getQuantTraitValue("Size_A"), 1e37f);
        // The residual part comes from a continuous draw with a positive variance, so an exact 0
        // would mean that no draw was made.
        EXPECT_NE(one->getQuantTraitValue("Size_R"), 0.0f);
    }

    // Multiple rivers: the site's own step (0 when not listed) and means.
    world.running->deleteAllIndividuals(fish);
    // The rule's own "Timestep" of 10.5 no longer counts. No site step is listed yet, so step 11
    // brings nobody and step 0 brings the 40, now with the site's mean of 7.
    setBool(&rule, "Multiple rivers", true);
    rule.doImmRule(world.site.get(), 11);
    EXPECT_EQ(world.count(fish), 0);
    rule.doImmRule(world.site.get(), 0);
    ASSERT_EQ(world.count(fish), 40);
    for (Individual *one : *world.running->getIndividuals(fish))
        EXPECT_EQ(one->getQuantTraitValue("Size_A"), 7.0f);
    world.running->deleteAllIndividuals(fish);
    // Once the site is listed with 3, step 0 must bring nobody. Both steps are run before the
    // count: 40 means that one of them fired, while 80 would mean both.
    static_cast<SiteNumberMapParameter *>(rule.getParameter("Site timestep"))->setMap({{world.site.get(), 3.0f}});
    rule.doImmRule(world.site.get(), 0);
    rule.doImmRule(world.site.get(), 3);
    EXPECT_EQ(world.count(fish), 40);

    // A species without a parameter set gets nobody.
    world.running->deleteAllIndividuals(fish);
    // Step 3 is the due step set above, so the missing parameter set is what keeps the immigrants
    // out.
    fish->setSMP(nullptr);
    rule.doImmRule(world.site.get(), 3);
    EXPECT_EQ(world.count(fish), 0);
}

// Adds a configured reproduction rule to the fixture. The rule is a member here and the world a
// base class, so the rule is destroyed before the world it points into.
struct SalmonSpawning : SalmonRules
{
    SalmonSpawning()
    {
        // A heritability of 0 removes the random part of inheritance, so offspring can be compared
        // with the exact mean of their parents.
        give(salmonSet(salmonTrait("Size", "10", "4", "0")));
        rule.reset(new SalmonReproductionPopRule("Salmon Reproduction", "spawn", &world.model, fish));
        setText(rule.get(), "Offspring per mating type", "fixed");
        // 2.5 rounds up to 3 offspring per mating. The counts in the tests below rest on this.
        setFloat(rule.get(), "Offspring per mating", 2.5f);
        setSpeciesTrait(rule.get(), "Num eggs produced trait", fish, fish->getTrait("Eggs"));
        // The egg sum is given as a pair of site and trait, while the squares and the age sum are
        // given by trait name alone. All three end up on the site where spawning takes place.
        setSiteTraitName(rule.get(), "Num eggs accum trait", "EggSum");
        setText(rule.get(), "Num eggs sq accum trait name", "EggSquares");
        setText(rule.get(), "Sum reproductive age trait name", "AgeSum");
        setSpeciesTrait(rule.get(), "Total age trait", fish, fish->getTrait("TotalAge"));
        setSpeciesTrait(rule.get(), "Birth river trait", fish, river);
    }
    // Makes parents that can be told apart: FishID is the index plus 1, so parents[id - 1] finds a
    // parent again, Size_A rises in steps of 2, and neighbours stand 10 apart, far more than the
    // distance of 1 between offspring and parent.
    std::vector<Individual *> spawners(int count)
    {
        std::vector<Individual *> made;
        for (int i = 0; i < count; ++i) {
            auto *one = static_cast<IndividualImp *>(world.add(fish, 20.0f + 10.0f * float(i), 25.0f));
            one->setQuantTraitValue("FishID", float(i + 1));
            one->setQuantTraitValue("Size_A", float(2 * i));
            // The age has a fraction on purpose: offspring take over the 0.3. TotalAge is a
            // separate trait with a different value, so a test can see which of the two enters the
            // age sum.
            one->setQuantTraitValue(age, 3.3f);
            one->setQuantTraitValue("TotalAge", 4.0f);
            made.push_back(one);
        }
        return made;
    }
    std::unique_ptr<SalmonReproductionPopRule> rule;
};

TEST_F(SalmonSpawning, SpentPairsLeaveOffspringAndTheirEggSumsOnTheSite)
{
    std::vector<Individual *> parents = spawners(6);
    // Positions are noted before spawning, since the parents are dead by the time the offspring
    // are compared with them.
    std::vector<jovPosition> places;
    for (Individual *one : parents)
        places.push_back(one->getPosition());
    // The rule removes spent parents from the list it is given, so it gets a copy and the original
    // vector keeps the order that FishID refers to.
    std::vector<Individual *> list = parents;
    rule->doPopRule(list, world.running.get());
    EXPECT_TRUE(list.empty());
    for (Individual *one : parents)
        EXPECT_FALSE(one->isAlive());
    const std::list<Individual *> young = *world.running->getIndividuals(fish);
    // Six parents that die after mating form three pairs, and three offspring per pair make 9. The
    // dead parents are no longer in the site's list.
    ASSERT_EQ(young.size(), 9u);
    for (Individual *one : young) {
        const float id1 = one->getQuantTraitValue("Parent1ID");
        const float id2 = one->getQuantTraitValue("Parent2ID");
        EXPECT_NE(id1, id2);
        Individual *first = parents[size_t(id1) - 1];
        Individual *second = parents[size_t(id2) - 1];
        // Offspring are placed at distance 1 from the first parent, not the second. The small
        // tolerance covers rounding in the position.
        EXPECT_NEAR(places[size_t(id1) - 1].getDistanceTo(one->getPosition()), 1.0f, 1e-4f);
        // Heritability 0: exactly the parents' mean.
        EXPECT_EQ(one->getQuantTraitValue("Size_A"),
                  (first->getQuantTraitValue("Size_A") + second->getQuantTraitValue("Size_A")) * 0.5f);
        // 3.3 less its whole years leaves 0.3, so offspring carry the same position within the
        // year as their parents.
        EXPECT_NEAR(one->getQuantTraitValue(age), 0.3f, 1e-5f);
        EXPECT_EQ(one->getDiscreteTraitValue(river), jovString("A"));
    }
    // Three pairs of three eggs each: sums 6 per pair, squares 18, ages 24.
    EXPECT_EQ(world.running->getQuantTraitValue("EggSum"), 18.0f);
    EXPECT_EQ(world.running->getQuantTraitValue("EggSquares"), 54.0f);
    // Each egg adds the TotalAge of its parent: 3 eggs * 4 years * 2 parents = 24 per pair. Using
    // the plain age of 3.3 would give 59.4 in total.
    EXPECT_EQ(world.running->getQuantTraitValue("AgeSum"), 72.0f);
}

// The cases build on each other: survivors, their egg counts and the world's population carry
// over, so moving a case changes the numbers expected after it.
TEST_F(SalmonSpawning, PairingFollowsGenderFamiliesAndSurvivingParents)
{
    // One individual, or too few families: nothing happens.
    std::vector<Individual *> alone = spawners(1);
    rule->doPopRule(alone, world.running.get());
    std::vector<Individual *> pair = spawners(2);
    std::vector<Individual *> list = pair;
    // 0.2 families per fish for two fish is 0.4 of a family, which comes to none. The lone fish
    // and this pair make the count of 3 used below.
    setFloat(rule.get(), "Number of families per fish", 0.2f);
    rule->doPopRule(list, world.running.get());
    EXPECT_EQ(world.count(fish), 3);

    // Without hermaphrodites fish of one gender never pair, and every
    // attempt takes one draw for the first parent and ten for the mate.
    setFloat(rule.get(), "Number of families per fish", 1.0f);
    setBool(rule.get(), "Hermaphrodites?", false);
    {
        // The draws are scripted inside this block so they can be counted, and the block ends
        // before the next cases spawn. Two fish at one family each give two attempts of 1 + 10
        // draws, 22 in total.
        ScriptedDraws draws({});
        ScriptedDraws::taken() = 0;
        rule->doPopRule(list, world.running.get());
        EXPECT_EQ(ScriptedDraws::taken(), 2 * 11);
    }
    EXPECT_EQ(world.count(fish), 3);

    // Parents that survive may spawn again and count their eggs.
    setBool(rule.get(), "Hermaphrodites?", true);
    setBool(rule.get(), "Parents die?", false);
    setFloat(rule.get(), "Offspring per mating", 1.0f);
    // Two families with one offspring each raise the count from 3 to 5. Both fish take part in
    // both matings, so each ends with 2 eggs.
    rule->doPopRule(list, world.running.get());
    EXPECT_EQ(list.size(), 2u);
    EXPECT_EQ(world.count(fish), 5);
    EXPECT_EQ(pair[0]->getQuantTraitValue("Eggs"), 2.0f);
    // Eggs are added to the site's sum when a parent is spent, not when it mates, so surviving
    // parents leave the sum at 0.
    EXPECT_EQ(world.running->getQuantTraitValue("EggSum"), 0.0f);

    // A count rounding to 0 still spends the pair.
    setBool(rule.get(), "Parents die?", true);
    // -0.4 rounds to 0, so the mating adds no young. The two parents still die, which takes the
    // count from 5 to 3, and their 2 eggs each from the round before reach the site as the sum of
    // 4.
    setFloat(rule.get(), "Offspring per mating", -0.4f);
    rule->doPopRule(list, world.running.get());
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(world.count(fish), 3);
    EXPECT_EQ(world.running->getQuantTraitValue("EggSum"), 4.0f);

    // Size-dependent counts without their function spawn nothing.
    std::vector<Individual *> more = spawners(2);
    setText(rule.get(), "Offspring per mating type", "size_dependent");
    rule->doPopRule(more, world.running.get());
    // Both fish are still in the list, so a pair is not spent when its offspring count cannot be
    // worked out.
    EXPECT_EQ(more.size(), 2u);
    std::vector<jovString> messages;
    rule->checkBindings(&messages);
    EXPECT_EQ(messages.size(), 1u);

    // A species without a parameter set does not spawn here.
    setText(rule.get(), "Offspring per mating type", "fixed");
    // With "fixed" and -0.4 the pair would be spent as above if it could spawn. Two fish left in
    // the list therefore show that the missing parameter set stops the rule.
    fish->setSMP(nullptr);
    rule->doPopRule(more, world.running.get());
    EXPECT_EQ(more.size(), 2u);
}

// Development ends when the temperatures, summed step by step, reach a given total, here 100. The
// first part calls the calculation directly; the second checks what a spawning rule writes to the
// offspring.
TEST_F(SalmonSpawning, EggDevelopmentTimeFollowsTheTemperatureList)
{
    struct Case
    {
        // The temperatures are read from the entry at timestep onwards, and fraction is the share
        // of that first step already gone. computed is the expected return value, and time is the
        // expected result where there is one.
        std::vector<float> temperatures;
        unsigned int timestep;
        float fraction;
        bool computed;
        float time;
    };
    const std::vector<Case> cases = {
        {{5.0f}, 0, 0.0f, true, 20.0f},            // one entry: H / T
        {{4.0f, 5.0f}, 9, 0.0f, true, 20.0f},      // past the end: the last entry starts
        {{50.0f, 40.0f, 30.0f}, 0, 0.5f, true, 0.0f}, // 25 + 40 + 30 falls 5 short: 2.5 + 5/30
        {{}, 3, 0.2f, false, 0.0f},                // empty: no development
        {{0.0f, 0.0f}, 0, 0.0f, false, 0.0f},      // no warmth: none either
    };
    for (const Case &c : cases) {
        float time = -1.0f;
        EXPECT_EQ(SalmonReproductionPopRule::eggDevelopmentTime(c.temperatures, c.timestep, c.fraction, 100.0f, time),
                  c.computed);
        // The case with three entries holds no real expected time in the table, so it is left out
        // here and checked with its full formula below.
        if (c.computed && c.temperatures.size() != 3) {
            EXPECT_FLOAT_EQ(time, c.time);
        }
    }
    float time = 0.0f;
    SalmonReproductionPopRule::eggDevelopmentTime({50.0f, 40.0f, 30.0f}, 0, 0.5f, 100.0f, time);
    // Half of the first step gives 25, the next two give 40 and 30, in all 95 after 2.5 steps. The
    // missing 5 are gathered at the last temperature: 5 / 30 of a step more, about 2.67.
    EXPECT_FLOAT_EQ(time, 2.5f + 5.0f / 30.0f);
    // The sum reached inside the list: 25 + 40 + 60 passes 100 by 25 at 60.
    SalmonReproductionPopRule::eggDevelopmentTime({50.0f, 40.0f, 60.0f}, 0, 0.5f, 100.0f, time);
    // The sum is 125 after 2.5 steps, so the part of the last step beyond 100 is taken back: 25 /
    // 60, which leaves about 2.08.
    EXPECT_FLOAT_EQ(time, 2.5f - 25.0f / 60.0f);

    // On offspring: set only when the list gives a time.
    setSpeciesTrait(rule.get(), "Egg development time trait", fish, fish->getTrait("DevTime"));
    setText(rule.get(), "Temperature list name", "Temps");
    std::list<float> warm = {5.0f};
    // A single temperature of 5 holds for the whole time, so the result is 20 steps whatever
    // fraction of a step the parents' age adds.
    world.running->setQuantListTraitValue(world.site->getTrait("Temps"), warm);
    std::vector<Individual *> list = spawners(2);
    rule->doPopRule(list, world.running.get());
    ASSERT_EQ(world.count(fish), 3);
    for (Individual *one : *world.running->getIndividuals(fish))
        EXPECT_FLOAT_EQ(one->getQuantTraitValue("DevTime"), 20.0f);
    // Clears the first brood, so that the count and the loop below cover just the second one.
    world.running->deleteAllIndividuals(fish);
    std::list<float> none;
    world.running->setQuantListTraitValue(world.site->getTrait("Temps"), none);
    list = spawners(2);
    rule->doPopRule(list, world.running.get());
    ASSERT_EQ(world.count(fish), 3);
    for (Individual *one : *world.running->getIndividuals(fish))
        EXPECT_EQ(one->getQuantTraitValue("DevTime"), 0.0f);
}

} // namespace

} // namespace salmon_rules_test
