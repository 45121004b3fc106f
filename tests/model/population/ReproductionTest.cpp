// Reproduction rules: the names, the gates, the random rounding of the
// offspring count, the energy division, births and offspring mortality,
// mutation at a locus with nothing to mutate to, and the clone kinds.

#include "RuleWorld.h"

#include "model/organism/AlleleImp.h"
#include "model/organism/LocusImp.h"
#include "model/param/DoubleVectorParameter.h"
#include "model/population/GetterQueries.h"
#include "model/population/ReproductionRules.h"
#include "model/rule/InfoGetter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace reproduction_test {

namespace {

using namespace ruleworld;

// One parent in a started world with energy, age and size traits and a site trait for births.
// Traits are added before the start and the parent after it. Its energy is the trait's default of
// 10, from which the expected shares in the tests are worked out.
struct ReproductionRules : testing::Test
{
    ReproductionRules()
    {
        fish = world.addSpecies("Fish");
        energy = addQuantTrait(*fish, "Energy", 10.0f);
        age = addQuantTrait(*fish, "Age", 0.0f);
        size = addQuantTrait(*fish, "Size", 0.0f);
        TraitCreationInfo info;
        info.name = "Births";
        info.traitType = QuantTraitType;
        info.initType = DefaultValueInit;
        info.defaultValue = 0.0f;
        births = world.site->addTrait(&info, -1);
        world.start();
        parent = world.add(fish, 50.0f, 25.0f);
    }
    // The name serves as both kind and nickname. A kind that cannot be made is recorded as a
    // failure but null is still returned, so the test goes on to use it.
    std::unique_ptr<BehaviorRule> make(const char *name)
    {
        std::vector<jovString> errors;
        std::unique_ptr<BehaviorRule> rule(BehaviorRule::makeBehaviorRule(name, name, &world.model, fish, &errors));
        EXPECT_TRUE(rule) << name;
        return rule;
    }
    // The result tells whether the focal individual survived the run: it is false in the tests
    // where the parent dies.
    bool run(BehaviorRule *rule, Individual *focal) { return rule->doRule(focal, world.running.get()); }
    // Everyone of the species except the parent counts as offspring, whoever made them. A test
    // that adds further fish must count in another way, and results of successive runs add up.
    std::vector<Individual *> offspring()
    {
        std::vector<Individual *> out;
        for (Individual *one : *world.running->getIndividuals(fish))
            if (one != parent)
                out.push_back(one);
        return out;
    }

    World world;
    SpeciesImp *fish = nullptr;
    Trait *energy = nullptr;
    Trait *age = nullptr;
    Trait *size = nullptr;
    Trait *births = nullptr;
    IndividualImp *parent = nullptr;
};

TEST_F(ReproductionRules, KindsAreMadeByTheirExactNames)
{
    registerEngine();
    for (const char *name : {"Simple Clone", "Probabilistic Clone", "Density Dependent Clone", "Age-Specific Clone",
                             "Trait Threshold Clone", "Simple Sex", "Probabilistic Sex By Trait 1",
                             "Probabilistic Sex By Trait 2", "Fuse Gametes", "Snail Sex"})
        EXPECT_EQ(make(name)->getRuleName(), jovString(name));
    std::vector<jovString> errors;
    // At this level an unknown name is simply answered with null and leaves the error list empty,
    // so the wrong case in "simple clone" shows up in the return value alone.
    EXPECT_EQ(ReproductionBehRule::makeBehaviorReproductionRule("simple clone", "s", &world.model, fish, &errors),
              nullptr);
    EXPECT_TRUE(errors.empty());
    // Every reproduction rule starts with the thirteen common parameters.
    std::unique_ptr<BehaviorRule> rule = make("Snail Sex");
    // The sum is 25, and a parameter added to the common set or to this kind changes it.
    EXPECT_EQ(rule->getParameters().size(), 13u + 3u + 9u);
}

TEST_F(ReproductionRules, SimpleCloneSharesTheParentsEnergy)
{
    std::unique_ptr<BehaviorRule> rule = make("Simple Clone");
    setFloat(rule.get(), "Number of offspring", 2.0f);
    // The count of 2 is whole, so nothing is drawn to round it. Half of the parent's 10 goes to
    // the young, 5 shared by two, which gives 2.5 each and leaves the parent 5.
    ScriptedDraws draws({0.1f, 0.6f}); // one direction per offspring, no rounding draw
    EXPECT_TRUE(run(rule.get(), parent));
    EXPECT_EQ(ScriptedDraws::left(), 0u);
    const std::vector<Individual *> young = offspring();
    ASSERT_EQ(young.size(), 2u);
    for (Individual *one : young)
        EXPECT_FLOAT_EQ(one->getQuantTraitValue(energy), 2.5f);
    EXPECT_FLOAT_EQ(parent->getQuantTraitValue(energy), 5.0f);
}

TEST_F(ReproductionRules, EachCloningSharesOnlyWithTheOffspringItMade)
{
    // One rule clones again and again (its offspring list is kept between
    // runs): each run divides the parent's energy among its own young only.
    std::unique_ptr<BehaviorRule> rule = make("Simple Clone");
    // One run of the rule with the energies expected after it. The parent is not refilled between
    // runs, so each row starts from the parentAfter of the row before.
    struct Run
    {
        float number;
        float parentAfter;
        float eachYoung;
    };
    std::vector<Individual *> seen;
    // The parent goes from 10 to 5, then to 2.5, then to 1.25. In the second run 2.5 is shared by
    // two, 1.25 each. If the first young were still in the rule's list, the share would be 2.5
    // divided by three.
    for (const Run &r : {Run{1.0f, 5.0f, 5.0f}, Run{2.0f, 2.5f, 1.25f}, Run{1.0f, 1.25f, 1.25f}}) {
        setFloat(rule.get(), "Number of offspring", r.number);
        ScriptedDraws draws({0.1f, 0.6f});
        EXPECT_TRUE(run(rule.get(), parent));
        EXPECT_FLOAT_EQ(parent->getQuantTraitValue(energy), r.parentAfter) << r.number;
        std::vector<Individual *> young;
        // The young of this run are those not met before. Their number is checked before their
        // energy, so a missing or surplus one is reported as such.
        for (Individual *one : offspring())
            if (std::find(seen.begin(), seen.end(), one) == seen.end())
                young.push_back(one);
        ASSERT_EQ(young.size(), size_t(r.number));
        for (Individual *one : young)
            EXPECT_FLOAT_EQ(one->getQuantTraitValue(energy), r.eachYoung) << r.number;
        seen.insert(seen.end(), young.begin(), young.end());
    }
    // The young of earlier runs kept what they were given.
    ASSERT_EQ(seen.size(), 4u);
    // The very first young had 5 and keeps it through two further runs, so a later sharing did not
    // write to it.
    EXPECT_FLOAT_EQ(seen[0]->getQuantTraitValue(energy), 5.0f);
    EXPECT_FLOAT_EQ(seen[1]->getQuantTraitValue(energy), 1.25f);
}

TEST_F(ReproductionRules, OffspringAtDistanceZeroStandWhereTheGeneralPlacementPutsThem)
{
    // Every edge kind, a parent inside, one on the far corner (moved by some
    // edges) and one on a zero coordinate: the offspring stands where the
    // site's own placement around the parent puts it, with the same one draw.
    std::unique_ptr<BehaviorRule> rule = make("Simple Clone");
    setFloat(rule.get(), "Number of offspring", 1.0f);
    setFloat(rule.get(), "Offspring distance", 0.0f);
    // Each of the four edges is combined with four places, so 16 mothers and their young gather in
    // the same world. That is why the new one is found by comparing lists instead of by counting.
    const EdgeType edges[] = {ReflectingEdge, AbsorbingEdge, WraparoundEdge, StickyEdge};
    const jovPosition places[] = {jovPosition(50.0f, 25.0f), jovPosition(100.0f, 50.0f), jovPosition(0.0f, 25.0f),
                                  jovPosition(37.5f, 0.0f)};
    for (EdgeType edge : edges) {
        world.running->setEdgeType(edge);
        for (const jovPosition &place : places) {
            SCOPED_TRACE(std::to_string(int(edge)) + " at " + std::to_string(place.x) + ", " +
                         std::to_string(place.y));
            IndividualImp *mother = world.add(fish, place.x, place.y);
            jovPosition expected;
            {
                // The inner block ends this script before the next one is set up, so the expected
                // position and the rule's run both start from the same 0.3.
                ScriptedDraws draws({0.3f});
                // The position is asked around where the mother really stands, since an edge may
                // have moved her away from the place she was added at.
                expected = world.running->getRandomPositionAround(mother->position(), 0.0f);
            }
            // This has to be a copy: the run below adds to the site's list, and a reference would
            // then contain the newborn as well.
            const std::list<Individual *> before = *world.running->getIndividuals(fish);
            ScriptedDraws draws({0.3f});
            ScriptedDraws::taken() = 0;
            EXPECT_TRUE(run(rule.get(), mother));
            // A direction is drawn even though the distance is 0. Leaving it out as useless would
            // shift the random numbers of everything that follows.
            EXPECT_EQ(ScriptedDraws::taken(), 1);
            std::vector<Individual *> young;
            for (Individual *one : *world.running->getIndividuals(fish))
                if (std::find(before.begin(), before.end(), one) == before.end())
                    young.push_back(one);
            ASSERT_EQ(young.size(), 1u);
            const jovPosition at = young[0]->getPosition();
            EXPECT_EQ(at.x, expected.x);
            EXPECT_EQ(at.y, expected.y);
            // The values 0.0 and -0.0 compare equal, so the checks above cannot tell them apart.
            // Comparing the sign bits makes the places on a zero coordinate match exactly.
            EXPECT_EQ(std::signbit(at.x), std::signbit(expected.x));
            EXPECT_EQ(std::signbit(at.y), std::signbit(expected.y));
        }
    }
}

// One clone run in a world of its own: a fish before the parent, the parent
// (age 7, mark 9, which offspring copy when told to) and the rule's offspring. With counted, births are counted
// on a site trait, which only adds that count to what the rule does.
struct BirthCase
{
    const char *kind;
    float number;
    float fraction;
    float variance;
    bool ageZero;
    bool copy;
    float x;
    float y;
    // The parent has 10, so the one case that sets 11 is refused reproduction, and both paths then
    // have to agree on doing nothing.
    float minimumEnergy;
};

// What a run leaves behind, in a form that can be compared exactly. The comparison uses no
// tolerance, so both paths must do their arithmetic to the same bits.
struct BirthOutcome
{
    bool alive = false;
    int draws = 0;
    float parentEnergy = 0.0f;
    // Per offspring in species-list order: x, y, acting-order index and the
    // four trait values.
    std::vector<std::vector<float>> young;
};

// Builds everything anew for each call, so two calls with the same case differ in nothing but the
// birth counter.
BirthOutcome runBirth(const BirthCase &c, bool counted)
{
    World world;
    SpeciesImp *fish = world.addSpecies("Fish");
    Trait *energy = addQuantTrait(*fish, "Energy", 10.0f);
    Trait *age = addQuantTrait(*fish, "Age", 0.0f);
    TraitCreationInfo sized;
    sized.name = "Size";
    sized.traitType = QuantTraitType;
    sized.initType = DefaultValueInit;
    // The default lies above the maximum of 20 on purpose: an offspring has to come out with 20,
    // which shows that the bound is applied when its values are set.
    sized.defaultValue = 50.0f;
    sized.bounded = true;
    sized.minValue = 0.0f;
    sized.maxValue = 20.0f;
    Trait *size = fish->addTrait(&sized, -1);
    TraitCreationInfo marked;
    marked.name = "Mark";
    marked.traitType = QuantTraitType;
    marked.initType = DefaultValueInit;
    marked.defaultValue = 3.0f;
    // This flag alone does not copy the value. In the first case the rule's "Copy parent trait
    // values" is off and the offspring gets the default 3, not the parent's 9.
    marked.copyParentValue = true;
    Trait *mark = fish->addTrait(&marked, -1);
    TraitCreationInfo births;
    births.name = "Births";
    births.traitType = QuantTraitType;
    births.initType = DefaultValueInit;
    births.defaultValue = 0.0f;
    Trait *birthCount = world.site->addTrait(&births, -1);
    world.start();
    // The extra fish takes acting-order index 0 and the parent 1, so a single offspring has to get
    // 2. It also makes an offspring put at the wrong end of the list visible.
    IndividualImp *other = world.add(fish, 10.0f, 10.0f);
    IndividualImp *parent = world.add(fish, c.x, c.y);
    parent->setQuantTraitValue(age, 7.0f);
    parent->setQuantTraitValue(mark, 9.0f);

    std::vector<jovString> errors;
    std::unique_ptr<BehaviorRule> rule(BehaviorRule::makeBehaviorRule(c.kind, "r", &world.model, fish, &errors));
    setFloat(rule.get(), "Number of offspring", c.number);
    setFloat(rule.get(), "Offspring distance", 0.0f);
    setFloat(rule.get(), "Fraction parental energy to offspring", c.fraction);
    setFloat(rule.get(), "Variance in offspring energy", c.variance);
    setFloat(rule.get(), "Minimum energy for reproduction", c.minimumEnergy);
    setBool(rule.get(), "Make offspring have age zero", c.ageZero);
    setBool(rule.get(), "Copy parent trait values", c.copy);
    // Set only for the kind that tosses. With 0.5 the first scripted draw, 0.3, wins, and 0.6 is
    // left for the direction of the offspring.
    if (jovString(c.kind) == jovString("Probabilistic Clone"))
        setFloat(rule.get(), "Probability of reproducing", 0.5f);
    // Binding the counter is what sends the rule down its general path, so this block is the whole
    // difference between the two runs being compared.
    if (counted) {
        SiteTrait counter;
        counter.site = world.site.get();
        counter.trait = birthCount;
        static_cast<SiteTraitParameter *>(rule->getParameter("Birth count site trait"))->setPair(counter);
    }
    BirthOutcome out;
    // Both runs get the same script with numbers to spare. A path that draws once more, or in
    // another order, differs in its count or in the values made from the draws.
    ScriptedDraws draws({0.3f, 0.6f, 0.2f, 0.9f, 0.4f, 0.7f});
    ScriptedDraws::taken() = 0;
    out.alive = rule->doRule(parent, world.running.get());
    out.draws = ScriptedDraws::taken();
    out.parentEnergy = parent->getQuantTraitValue(energy);
    for (Individual *one : *world.running->getIndividuals(fish)) {
        // Only the two fish placed by this function are skipped, so whatever else is in the list
        // was born in the run.
        if (one == parent || one == other)
            continue;
        auto *child = static_cast<IndividualImp *>(one);
        out.young.push_back({child->positionX(), child->positionY(), float(child->getIndivArrayIndex()),
                             child->getQuantTraitValue(energy), child->getQuantTraitValue(age),
                             child->getQuantTraitValue(size), child->getQuantTraitValue(mark)});
    }
    if (counted) {
        // The counter is bound on the site but read on the running one. In a case where nobody is
        // born it has to stay 0.
        EXPECT_EQ(world.running->getQuantTraitValue(birthCount), float(out.young.size())) << c.kind;
    }
    return out;
}

TEST_F(ReproductionRules, OneCloneInPlaceComesOutAsTheGeneralCloningMakesIt)
{
    // Counting births makes a rule take its general path; without a counter
    // a run making one offspring at distance 0 takes the direct one. Both
    // must give the same offspring, values, places, acting order, parent's
    // energy and draws, also where the direct path does not apply.
    const BirthCase cases[] = {
        {"Simple Clone", 1.0f, 0.5f, 0.0f, false, false, 50.0f, 25.0f, 0.0f},
        {"Simple Clone", 1.0f, 0.0f, 0.0f, false, false, 50.0f, 25.0f, 0.0f},
        {"Simple Clone", 1.0f, 1.0f, 0.0f, true, false, 50.0f, 25.0f, 0.0f},
        {"Simple Clone", 1.0f, 0.25f, 0.0f, true, true, 50.0f, 25.0f, 0.0f},
        {"Simple Clone", 1.0f, 0.5f, 0.0f, false, true, 100.0f, 50.0f, 0.0f},
        {"Simple Clone", 1.0f, 0.5f, 0.0f, false, false, 0.0f, 25.0f, 0.0f},
        {"Simple Clone", 2.0f, 0.5f, 0.0f, false, false, 50.0f, 25.0f, 0.0f},
        {"Simple Clone", 1.0f, 0.5f, 0.0f, false, false, 50.0f, 25.0f, 11.0f},
        {"Probabilistic Clone", 1.0f, 0.5f, 0.0f, false, false, 50.0f, 25.0f, 0.0f},
    };
    for (const BirthCase &c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " number " + std::to_string(c.number) + " fraction " +
                     std::to_string(c.fraction) + " at " + std::to_string(c.x) + ", " + std::to_string(c.y));
        // The run without a counter may take the direct path and the other one must not. Where the
        // direct path does not apply, both are general and have to agree anyway.
        const BirthOutcome direct = runBirth(c, false);
        const BirthOutcome general = runBirth(c, true);
        EXPECT_EQ(direct.alive, general.alive);
        EXPECT_EQ(direct.draws, general.draws);
        EXPECT_EQ(direct.parentEnergy, general.parentEnergy);
        EXPECT_EQ(direct.young, general.young);
    }
    // What the direct path makes of the first case, worked out by hand.
    const BirthOutcome first = runBirth(cases[0], false);
    ASSERT_EQ(first.young.size(), 1u);
    EXPECT_EQ(first.draws, 1);
    EXPECT_EQ(first.parentEnergy, 5.0f);
    // In order these are the place 50, 25, index 2 after the two earlier fish, half of the energy
    // 10, the default age 0, the size 50 cut to its maximum 20, and the default mark 3, because
    // copying is off.
    EXPECT_EQ(first.young[0], (std::vector<float>{50.0f, 25.0f, 2.0f, 5.0f, 0.0f, 20.0f, 3.0f}));
}

// One "Probabilistic Clone" run on a parent of a species with an energy
// trait: the short path (no age trait, the energy at its trait's hint), the
// same with the hint pointing elsewhere, and the general path (an age trait
// the parent's age passes) must draw and decide alike.
enum class TossRoute { Short, HintMissed, General };

// The rows of the tests fill this struct by position, so the order of its members must not change
// without changing them too.
struct TossOutcome
{
    bool alive = false;
    int draws = 0;
    size_t born = 0;
    float parentEnergy = 0.0f;
    // Stays -1 when nobody was born, a value that no energy in these tests takes.
    float youngEnergy = -1.0f;
    // Floats are compared exactly, because the routes are meant to give the same results and not
    // merely close ones.
    bool operator==(const TossOutcome &o) const
    {
        return alive == o.alive && draws == o.draws && born == o.born && parentEnergy == o.parentEnergy &&
               youngEnergy == o.youngEnergy;
    }
};

// Runs the rule once in a fresh world. The route is chosen by how the world is set up and not by a
// switch in the rule, so the energies, the parameters and the script are the same for all three.
TossOutcome runToss(TossRoute route, float energyValue, float minimum, float probability,
                    std::vector<float> script, float x = 40.0f)
{
    World world;
    SpeciesImp *deer = world.addSpecies("Deer");
    Trait *energy = addQuantTrait(*deer, "Energy", 10.0f);
    if (route == TossRoute::General)
        addQuantTrait(*deer, "Age", 3.0f);
    world.start();
    IndividualImp *parent = world.add(deer, x, 30.0f);
    parent->setQuantTraitValue(energy, energyValue);
    std::vector<jovString> errors;
    std::unique_ptr<BehaviorRule> rule(
        BehaviorRule::makeBehaviorRule("Probabilistic Clone", "r", &world.model, deer, &errors));
    // One offspring at distance 0 is what the short path requires, so these two values are set
    // whatever the route is.
    setFloat(rule.get(), "Number of offspring", 1.0f);
    setFloat(rule.get(), "Offspring distance", 0.0f);
    setFloat(rule.get(), "Minimum energy for reproduction", minimum);
    setFloat(rule.get(), "Probability of reproducing", probability);
    // The species has a single trait, so 7 cannot be the place of its energy. The rule has to
    // notice that the hint does not lead to the trait and still find the right value.
    if (route == TossRoute::HintMissed)
        energy->setSlotHint(7);
    TossOutcome out;
    ScriptedDraws draws(std::move(script));
    // The counter of taken draws is static and outlives each script, so it is reset after the
    // setup and right before the run it should measure.
    ScriptedDraws::taken() = 0;
    out.alive = rule->doRule(parent, world.running.get());
    out.draws = ScriptedDraws::taken();
    out.parentEnergy = parent->getQuantTraitValue(energy);
    for (Individual *one : *world.running->getIndividuals(deer))
        if (one != parent) {
            ++out.born;
            out.youngEnergy = one->getQuantTraitValue(energy);
        }
    return out;
}

TEST(ProbabilisticCloneToss, TheShortPathDrawsAndDecidesAsTheGeneralOne)
{
    struct Case
    {
        float energy;
        float minimum;
        float probability;
        std::vector<float> script;
        // Listed as alive, draws, born, parent's energy and young's energy. The parent is alive in
        // every row, also when it does not reproduce.
        TossOutcome expected;
    };
    // The fraction stays at its default, and each birth splits the energy in half: 10 becomes 5
    // and 5, and 5 becomes 2.5 and 2.5. The energy is looked at before the toss, which is why the
    // row below the minimum takes no draw.
    const Case cases[] = {
        // Won toss: the toss and the offspring's direction are drawn.
        {10.0f, 5.0f, 0.5f, {0.3f, 0.6f}, {true, 2, 1, 5.0f, 5.0f}},
        // A draw equal to the probability still wins.
        {10.0f, 5.0f, 0.5f, {0.5f, 0.6f}, {true, 2, 1, 5.0f, 5.0f}},
        // Lost toss: one draw, nobody born.
        {10.0f, 5.0f, 0.5f, {0.7f}, {true, 1, 0, 10.0f, -1.0f}},
        // Too little energy: no draw at all.
        {4.0f, 5.0f, 0.5f, {0.1f}, {true, 0, 0, 4.0f, -1.0f}},
        // Exactly the minimum is enough.
        {5.0f, 5.0f, 1.0f, {0.9f, 0.2f}, {true, 2, 1, 2.5f, 2.5f}},
        // A probability of 0 never wins a draw above 0.
        {10.0f, 0.0f, 0.0f, {0.01f}, {true, 1, 0, 10.0f, -1.0f}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE("energy " + std::to_string(c.energy) + " minimum " + std::to_string(c.minimum) +
                     " probability " + std::to_string(c.probability));
        for (TossRoute route : {TossRoute::Short, TossRoute::HintMissed, TossRoute::General}) {
            // The script is passed by value, so each route starts from its first number again.
            const TossOutcome out = runToss(route, c.energy, c.minimum, c.probability, c.script);
            EXPECT_TRUE(out == c.expected) << "route " << int(route) << ": alive " << out.alive << " draws "
                                           << out.draws << " born " << out.born << " parent "
                                           << out.parentEnergy << " young " << out.youngEnergy;
        }
        // A parent on a zero coordinate is cloned by the general births.
        const TossOutcome onEdge = runToss(TossRoute::Short, c.energy, c.minimum, c.probability, c.script, 0.0f);
        EXPECT_TRUE(onEdge == c.expected) << "at x 0: alive " << onEdge.alive << " draws " << onEdge.draws
                                          << " born " << onEdge.born << " parent " << onEdge.parentEnergy
                                          << " young " << onEdge.youngEnergy;
    }
}

TEST(ProbabilisticCloneToss, OneRuleFollowsEachChangeOfItsParameters)
{
    // The same rule runs again and again on the short path while its
    // parameters change between runs: each run decides, draws and shares
    // by the values set at that time, never by those of an earlier run.
    World world;
    SpeciesImp *deer = world.addSpecies("Deer");
    Trait *energy = addQuantTrait(*deer, "Energy", 10.0f);
    world.start();
    IndividualImp *parent = world.add(deer, 40.0f, 30.0f);
    std::vector<jovString> errors;
    std::unique_ptr<BehaviorRule> rule(
        BehaviorRule::makeBehaviorRule("Probabilistic Clone", "r", &world.model, deer, &errors));
    ASSERT_TRUE(rule);
    setFloat(rule.get(), "Number of offspring", 1.0f);
    setFloat(rule.get(), "Offspring distance", 0.0f);
    // Each step changes one parameter and leaves the others as earlier steps set them, so the
    // order of the rows matters. The parent's energy, in contrast, is set anew for each step.
    struct Step
    {
        const char *parameter;
        float value;
        float parentEnergy; // set before the run
        std::vector<float> script;
        int draws;
        size_t born;
        float parentAfter;
        float youngEnergy; // of the last one born
    };
    // The fraction of 0.25 from the second step stays in force until the last. The parent's 8
    // gives away 2 and keeps 6, and with two offspring those 2 become 1 each. A minimum of 9 stops
    // the run before a draw, while a probability of 0 still costs the toss.
    const Step steps[] = {
        {"Probability of reproducing", 1.0f, 10.0f, {0.9f, 0.2f}, 2, 1, 5.0f, 5.0f},
        {"Fraction parental energy to offspring", 0.25f, 8.0f, {0.9f, 0.2f}, 2, 1, 6.0f, 2.0f},
        {"Minimum energy for reproduction", 9.0f, 8.0f, {0.1f}, 0, 0, 8.0f, -1.0f},
        {"Minimum energy for reproduction", 0.0f, 8.0f, {0.1f, 0.2f}, 2, 1, 6.0f, 2.0f},
        {"Probability of reproducing", 0.0f, 8.0f, {0.1f}, 1, 0, 8.0f, -1.0f},
        {"Probability of reproducing", 1.0f, 8.0f, {0.1f, 0.2f}, 2, 1, 6.0f, 2.0f},
        // Two offspring leave the short path: one direction each.
        {"Number of offspring", 2.0f, 8.0f, {0.1f, 0.2f, 0.3f}, 3, 2, 6.0f, 1.0f},
        {"Number of offspring", 1.0f, 8.0f, {0.1f, 0.2f}, 2, 1, 6.0f, 2.0f},
        // Fraction 0: the offspring keeps its trait's default.
        {"Fraction parental energy to offspring", 0.0f, 8.0f, {0.1f, 0.2f}, 2, 1, 8.0f, 10.0f},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(std::string(step.parameter) + " " + std::to_string(step.value));
        setFloat(rule.get(), step.parameter, step.value);
        parent->setQuantTraitValue(energy, step.parentEnergy);
        // The young of earlier steps remain in the world, so a copy of the list taken before the
        // run is needed to tell who is new.
        const std::list<Individual *> before = *world.running->getIndividuals(deer);
        ScriptedDraws draws(step.script);
        ScriptedDraws::taken() = 0;
        EXPECT_TRUE(rule->doRule(parent, world.running.get()));
        EXPECT_EQ(ScriptedDraws::taken(), step.draws);
        EXPECT_EQ(parent->getQuantTraitValue(energy), step.parentAfter);
        size_t born = 0;
        // The same marker as in TossOutcome: -1 stands for a step in which nobody was born.
        float young = -1.0f;
        for (Individual *one : *world.running->getIndividuals(deer))
            if (std::find(before.begin(), before.end(), one) == before.end()) {
                ++born;
                young = one->getQuantTraitValue(energy);
            }
        EXPECT_EQ(born, step.born);
        EXPECT_EQ(young, step.youngEnergy);
    }
}

TEST_F(ReproductionRules, TheCountIsRoundedWithOneDrawForAFraction)
{
    // The draws column holds the rounding draw, if there is one, plus a direction for each
    // offspring made.
    struct Case
    {
        float number;
        float draw;
        size_t made;
        int draws;
    };
    // For 2.3 the fraction is 0.3: a draw of 0.2 lies below it and gives 3, so 1 + 3 = 4 draws,
    // while 0.3 gives 2 and 3 draws. The whole number 3 takes no rounding draw, and its 3 draws
    // are all directions.
    for (const Case &c : {Case{2.3f, 0.2f, 3, 4}, Case{2.3f, 0.3f, 2, 3}, Case{3.0f, 0.0f, 3, 3}}) {
        std::unique_ptr<BehaviorRule> rule = make("Simple Clone");
        setFloat(rule.get(), "Number of offspring", c.number);
        // Nothing is shared, so the parent keeps its energy of 10 through all three cases and one
        // case cannot influence the next.
        setFloat(rule.get(), "Fraction parental energy to offspring", 0.0f);
        const size_t before = offspring().size();
        // Only the first draw is scripted, as it alone can decide the rounding. The values of
        // later draws do not matter here, just their number.
        ScriptedDraws draws({c.draw});
        ScriptedDraws::taken() = 0;
        EXPECT_TRUE(run(rule.get(), parent));
        EXPECT_EQ(offspring().size() - before, c.made) << c.number << " " << c.draw;
        EXPECT_EQ(ScriptedDraws::taken(), c.draws) << c.number << " " << c.draw;
    }
    EXPECT_FLOAT_EQ(parent->getQuantTraitValue(energy), 10.0f) << "a fraction of 0 changes nobody";
}

// The rule is asked for three births, certain death of the young and the death of the parent in a
// single run, so the order of these steps can be read from the totals.
TEST_F(ReproductionRules, BirthsAreCountedBeforeOffspringDieAndParentsCanDie)
{
    std::unique_ptr<BehaviorRule> rule = make("Simple Clone");
    setFloat(rule.get(), "Number of offspring", 3.0f);
    setBool(rule.get(), "Invoke offspring mortality", true);
    setFloat(rule.get(), "Probability of offspring death", 1.0f);
    setBool(rule.get(), "Parent dies?", true);
    SiteTrait counter;
    counter.site = world.site.get();
    counter.trait = births;
    static_cast<SiteTraitParameter *>(rule->getParameter("Birth count site trait"))->setPair(counter);
    ScriptedDraws draws({0.1f, 0.2f, 0.3f, 0.5f, 0.5f, 0.5f});
    EXPECT_FALSE(run(rule.get(), parent)) << "the parent is gone";
    // No fish is left, yet the site trait below says 3. Counting the survivors instead of the
    // births would give 0.
    EXPECT_EQ(world.count(fish), 0);
    EXPECT_FLOAT_EQ(world.running->getQuantTraitValue(births), 3.0f);
}

TEST_F(ReproductionRules, ATimestepFactorOfZeroMeansNoReproduction)
{
    std::unique_ptr<BehaviorRule> rule = make("Age-Specific Clone");
    // With classes of 5, ages from 0 up to 5 have rate 0, from 5 up to 10 rate 2, and from 10 up
    // to 15 rate 1. Age 7 is in the middle class, whose rate differs from both neighbours, so a
    // class off by one would show.
    static_cast<DoubleVectorParameter *>(rule->getParameter("Fertility rates"))->setNumbers({0.0, 2.0, 1.0});
    setInt(rule.get(), "Age class size", 5);
    parent->setQuantTraitValue(age, 7.0f);
    // At age 7 the rate is 2, so it is the factor of 0 alone that prevents offspring. The rule
    // also has to stop before drawing, as the check of the draws shows.
    setFloat(rule.get(), "Timestep factor", 0.0f);
    ScriptedDraws draws({});
    ScriptedDraws::taken() = 0;
    EXPECT_TRUE(run(rule.get(), parent));
    EXPECT_TRUE(offspring().empty());
    EXPECT_EQ(ScriptedDraws::taken(), 0);

    setFloat(rule.get(), "Timestep factor", 1.0f);
    EXPECT_TRUE(run(rule.get(), parent));
    EXPECT_EQ(offspring().size(), 2u) << "age 7 in classes of 5 is class 1";
    // The three classes end just below 15, so 15 is the first age past them and -1 lies before the
    // first. Neither may read outside the list of rates, and both count as no fertility. The total
    // therefore stays at the 2 born earlier.
    for (float tooOld : {15.0f, -1.0f}) {
        parent->setQuantTraitValue(age, tooOld);
        EXPECT_TRUE(run(rule.get(), parent));
        EXPECT_EQ(offspring().size(), 2u) << tooOld;
    }
}

TEST_F(ReproductionRules, CrowdingDecidesBetweenOffspringAndDeath)
{
    std::unique_ptr<BehaviorRule> rule = make("Density Dependent Clone");
    setFloat(rule.get(), "Number of offspring", 1.0f);
    // The parent is the only fish, so the population is 1 and equal to the capacity, the point
    // between growth and decline.
    setInt(rule.get(), "Carrying capacity", 1);
    ScriptedDraws draws({});
    EXPECT_TRUE(run(rule.get(), parent)) << "N = K: no growth, no death";
    EXPECT_TRUE(offspring().empty());
    // A capacity of 0 cannot be used as a divisor, so it has to be handled as a case of its own,
    // with the death of the focal individual as the result.
    setInt(rule.get(), "Carrying capacity", 0);
    EXPECT_FALSE(run(rule.get(), parent)) << "no capacity at all: certain death";
    EXPECT_EQ(world.count(fish), 0);
}

TEST_F(ReproductionRules, TheThresholdCloneSplitsItsTraits)
{
    std::unique_ptr<BehaviorRule> rule = make("Trait Threshold Clone");
    // This kind starts with copying switched on, and the test leaves it on. The split traits must
    // still end up divided and not copied from the parent.
    EXPECT_TRUE(static_cast<BoolParameter *>(rule->getParameter("Copy parent trait values"))->getBool());
    setSpeciesTrait(rule.get(), "Clone trait", fish, size);
    setSpeciesTrait(rule.get(), "Split trait 2", fish, energy);
    // For this kind the minimum is compared with the clone trait, here the size. The energy is 10
    // all along and would meet the limit, so the refusal at 9.99 can only come from the size, and
    // 10.0 is just enough.
    setFloat(rule.get(), "Minimum energy for reproduction", 10.0f);
    setFloat(rule.get(), "Number of offspring", 2.0f);
    parent->setQuantTraitValue(size, 9.99f);
    EXPECT_TRUE(run(rule.get(), parent));
    EXPECT_TRUE(offspring().empty());
    parent->setQuantTraitValue(size, 10.0f);
    EXPECT_TRUE(run(rule.get(), parent));
    ASSERT_EQ(offspring().size(), 2u);
    // The size of 10 is halved: the parent keeps 5 and two offspring get 2.5 each.
    EXPECT_FLOAT_EQ(parent->getQuantTraitValue(size), 5.0f);
    // Energy is named as a split trait and is also what cloning normally shares. Ending at 5 shows
    // that it was halved once, since a second halving would leave 2.5.
    EXPECT_FLOAT_EQ(parent->getQuantTraitValue(energy), 5.0f);
    for (Individual *one : offspring()) {
        EXPECT_FLOAT_EQ(one->getQuantTraitValue(size), 2.5f);
        EXPECT_FLOAT_EQ(one->getQuantTraitValue(energy), 2.5f);
    }
}

TEST_F(ReproductionRules, MutationWithNoOtherAlleleLeavesTheAlleleAlone)
{
    // The locus has to be added before the start, and the fixture's world is already running, so
    // the snail gets a world of its own.
    World single;
    SpeciesImp *snail = single.addSpecies("Snail");
    AlleleImp only('A', jovString(), nullptr, 1.0f);
    // With 'A' as the sole allele of the locus, a mutation has no other allele to change to.
    std::vector<AlleleImp *> alleles{&only};
    LocusImp *locus = new LocusImp("L", NoMutation, alleles, {}, nullptr, false);
    ASSERT_TRUE(snail->addLocus(locus));
    single.start();
    IndividualImp *mother = single.add(snail, 50.0f, 25.0f);
    std::vector<jovString> errors;
    std::unique_ptr<BehaviorRule> rule(
        BehaviorRule::makeBehaviorRule("Simple Clone", "c", &single.model, snail, &errors));
    setFloat(rule.get(), "Number of offspring", 1.0f);
    static_cast<StringParameter *>(rule->getParameter("Locus"))->setString("L");
    // A probability of 1 makes both copies of the offspring try to mutate, so the case without an
    // alternative is certain to be reached.
    setFloat(rule.get(), "Mutation probability", 1.0f);
    ScriptedDraws draws({0.5f, 0.1f, 0.1f});
    ScriptedDraws::taken() = 0;
    EXPECT_TRUE(rule->doRule(mother, single.running.get()));
    // The draws for mutation are taken although nothing can change, so the sequence of random
    // numbers does not depend on how many alleles a locus has.
    EXPECT_EQ(ScriptedDraws::taken(), 3) << "a position, then one draw per copy of a diploid";
    ASSERT_EQ(single.count(snail), 2);
    for (Individual *one : *single.running->getIndividuals(snail))
        EXPECT_EQ(static_cast<IndividualImp *>(one)->getAllele1(locus), 'A');
}

TEST_F(ReproductionRules, AMatingRuleWithoutItsMateGetterReportsItAndDoesNothing)
{
    std::unique_ptr<BehaviorRule> rule = make("Simple Sex");
    std::vector<jovString> errors;
    rule->checkBindings(&errors);
    // The missing getter is the only thing reported, although other parameters of the rule are
    // still at their defaults.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(errors[0].Contains("Mate getter"));
    setFloat(rule.get(), "Number of offspring", 2.0f);
    // Running without a getter is allowed: the parent survives and nobody is born, so an
    // incomplete rule has to check for the getter before using it.
    EXPECT_TRUE(run(rule.get(), parent));
    EXPECT_TRUE(offspring().empty());
    // The use name is wrong here, not the getter, so the message speaks of the name. The wrong
    // kind of getter has a message of its own, tested further down.
    rule->setInfoGetter("Partner getter", nullptr, &errors);
    EXPECT_EQ(errors.back(), jovString("Incorrect info getter use name for Simple Sex behavior rule"));
}

// A getter of no known kind.
class CountingWrongKind : public InfoGetter
{
public:
    // Does not override getInfoType, which is how the rule can tell it from ChosenMate.
    CountingWrongKind() : InfoGetter("Wrong", "Wrong", nullptr) {}
};

// An individual getter whose answer the test chooses.
class ChosenMate : public InfoGetter
{
public:
    ChosenMate() : InfoGetter("Mate", "Mate", nullptr) {}
    // The rule accepts a mate getter by this answer, not by its class.
    int getInfoType() override { return GetterQueries::IndividualInfo; }
    // The choice is kept in a function-local static and returned by reference, so the test can
    // assign to it and the free function chosenMate can read it. It lasts beyond the test and has
    // to be set back to null at the end.
    static Individual *&answer()
    {
        static Individual *chosen = nullptr;
        return chosen;
    }
};

// Stands in for the query that finds an individual. It ignores the getter, the site and the
// position, and answers null when the chosen one is the focal individual, so nobody is paired with
// itself.
Individual *chosenMate(InfoGetter *, SimulationSiteImp *, const jovPosition &, Individual *focal)
{
    return ChosenMate::answer() == focal ? nullptr : ChosenMate::answer();
}

TEST_F(ReproductionRules, SimpleSexMatesWithinReachAndBothParentsCanDie)
{
    // The installed function is shared by the whole program and not tied to this test, which is
    // why the test removes it again once the matings are done.
    GetterQueries::install(nullptr, &chosenMate, nullptr);
    // Declared before the rule and therefore destroyed after it, so the rule does not outlive the
    // getter it refers to.
    ChosenMate getter;
    std::unique_ptr<BehaviorRule> rule = make("Simple Sex");
    std::vector<jovString> errors;
    rule->setInfoGetter("Mate getter", &getter, &errors);
    EXPECT_TRUE(errors.empty());
    setFloat(rule.get(), "Maximum mate distance", 3.0f);
    setFloat(rule.get(), "Number of offspring", 2.0f);
    // The parent stands at y 25, so this fish is 3.5 away and beyond the limit of 3. The next one
    // is exactly 3 away, which has to count as within reach.
    IndividualImp *far = world.add(fish, 50.0f, 28.5f);
    IndividualImp *near = world.add(fish, 50.0f, 28.0f); // exactly at the limit
    ScriptedDraws draws({0.1f, 0.2f, 0.3f, 0.4f});

    ChosenMate::answer() = far;
    EXPECT_TRUE(run(rule.get(), parent));
    EXPECT_EQ(world.count(fish), 3) << "too far: no offspring";

    ChosenMate::answer() = near;
    EXPECT_TRUE(run(rule.get(), parent));
    // Three fish were there and two are born. The getter's answer is the only thing changed since
    // the refused run, so the distance made the difference.
    EXPECT_EQ(world.count(fish), 5);
    EXPECT_FLOAT_EQ(parent->getQuantTraitValue(energy), 5.0f) << "the focal parent shares its energy";
    EXPECT_FLOAT_EQ(near->getQuantTraitValue(energy), 10.0f) << "the mate's energy is not touched";

    setBool(rule.get(), "Parent dies?", true);
    EXPECT_FALSE(run(rule.get(), parent));
    // The count was 5 before this run, two are added and two die, so it reads 5 again. The number
    // alone would also fit a run that did nothing, hence the checks of the return value and of the
    // mate.
    EXPECT_EQ(world.count(fish), 5) << "two born, both parents gone";
    EXPECT_FALSE(near->isAlive());
    GetterQueries::install(nullptr, nullptr, nullptr);
    // The answer still points to the mate that has just died, and the static would carry that
    // pointer past the end of the test.
    ChosenMate::answer() = nullptr;

    // A getter of the wrong kind is refused with its message.
    CountingWrongKind wrong;
    rule->setInfoGetter("Mate getter", &wrong, &errors);
    EXPECT_EQ(errors.back(), jovString("Incorrect Mate getter type for Simple Sex behavior rule"));
}

} // namespace

} // namespace reproduction_test
