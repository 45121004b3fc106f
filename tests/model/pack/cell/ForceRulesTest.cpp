// The force rules: link springs and the membrane's inserted and removed
// segments, motor springs, binding and markers, the heads' ATP cycle,
// collisions, Brownian forces and the velocity move with its guards.

#include "CellWorld.h"

#include "model/pack/cell/MotorForceRules.h"
#include "model/rule/InfoGetter.h"

#include <gtest/gtest.h>

#include <cmath>

namespace force_rules_test {

namespace {

using namespace cellworld;

// Finds a fixed list of individuals.
class ForceFinder : public IndividualGetter
{
public:
    // The finder hands out the fixed list in answer, so a test decides which partners a rule sees
    // and no spatial search takes part.
    explicit ForceFinder(VisibleModel *model) : IndividualGetter("Fixed", "Fixed", model) {}
    // Appends to found without clearing it, and ignores the site, the reference positions and the
    // asking individual. Distance and self checks are therefore left to whoever fills answer.
    void getAllIndividuals(SimulationSiteImp *, std::vector<Individual *> &found, const ReferencePositions &,
                           Individual *) override
    {
        found.insert(found.end(), answer.begin(), answer.end());
    }
    // Plain pointers that the finder does not own. They have to point at living individuals
    // whenever a rule asks.
    std::vector<Individual *> answer;
};

// Reads the summed force through the individual's own species, so one helper serves segments,
// heads, necks and tails alike.
jovPosition forceOf(IndividualImp *one)
{
    return one->getPositionTraitValue(one->getSpeciesImp()->getForceTrait());
}

// The torque counterpart of forceOf, a single number because the world is flat; positive values
// turn from +x towards +y.
float torqueOf(IndividualImp *one)
{
    return one->getQuantTraitValue(one->getSpeciesImp()->getTorqueTrait());
}

// Builds one small world with a membrane species and the parts of a motor. Species and traits are
// all declared before world.start(), and the tests add individuals afterwards, so a new trait
// belongs in the constructor ahead of that call.
struct ForceRules : testing::Test
{
    // Rules takes the address of world.model, which works because world is declared before rules
    // below and members are constructed in declaration order.
    ForceRules() : rules(&world.model)
    {
        membrane = world.addSpecies("Membrane");
        // The number passed to addMechanics acts as the body's length in the expected values: a
        // segment of length 1 centred at x = 10 has its ends at 9.5 and 10.5.
        addMechanics(*membrane, 1.0f);
        plus = addTraitOfKind(*membrane, "Plus", IndividualTraitType);
        minus = addTraitOfKind(*membrane, "Minus", IndividualTraitType);
        // The default is "In", so a test that wants to see this trait carried over to a new
        // segment has to set "Out" first.
        side = addDiscreteTrait(*membrane, "Side", {"In", "Out"}, "In");
        drag = addPositionTrait(*membrane, "Drag", jovPosition(1.0f, 1.0f));
        // A rotational drag of 2 is the default that the velocity test relies on: it sets the
        // other drag but leaves this one alone.
        spin = addQuantTrait(*membrane, "Spin", 2.0f);
        damp = addQuantTrait(*membrane, "Damp", 1.0f);
        hold = addDiscreteTrait(*membrane, "Hold", {"Free", "Fixed"}, "Free");

        head = world.addSpecies("Head");
        // With length 2, a head centred at x = 50 has its base at 49 and its tip at 51.
        addMechanics(*head, 2.0f);
        // A bind position of (-1, -1) stands for an unbound head throughout these tests; any other
        // point is where the head is held.
        bindAt = addPositionTrait(*head, "Bind", jovPosition(-1.0f, -1.0f));
        cycle = addDiscreteTrait(*head, "Cycle", {"ATP", "ADP-Pi", "ADP"}, "ADP");
        // Starts at 1, a value the motor rule is not expected to leave in the tested cases, so
        // reading 0.8 or 0.05 later shows that the rule wrote it.
        attenuation = addQuantTrait(*head, "Attenuation", 1.0f);
        boundSteps = addQuantTrait(*head, "Bound", 0.0f);
        neck = world.addSpecies("Neck");
        // The neck's length of 4 and the tail's 6 fit the offsets in buildMotor, so the parts of a
        // new motor touch end to end.
        addMechanics(*neck, 4.0f);
        tail = world.addSpecies("Tail");
        addMechanics(*tail, 6.0f);
        motor = world.addSpecies("Motor");
        motorHead = addTraitOfKind(*motor, "Head", IndividualTraitType);
        motorNeck = addTraitOfKind(*motor, "Neck", IndividualTraitType);
        motorTail = addTraitOfKind(*motor, "Tail", IndividualTraitType);
        motorA = addTraitOfKind(*motor, "A", IndividualTraitType);
        motorB = addTraitOfKind(*motor, "B", IndividualTraitType);
        marker = world.addSpecies("Marker");
        neckLength = addQuantTrait(*marker, "Neck length", 0.0f);
        world.start();
    }
    // The trait parameters shared by both membrane tests. Each test appends its own constants, as
    // parameters are plain concatenated XML.
    std::string membraneTraits() const
    {
        return traitPair("Orientation trait", "Membrane", "Orientation") +
               traitPair("Plus neighbor trait", "Membrane", "Plus") + traitPair("Minus neighbor trait", "Membrane", "Minus");
    }
    // The angle is in radians and 0 faces +x, so the plus end of a default segment lies to its
    // right.
    IndividualImp *segment(float x, float y, float angle = 0.0f)
    {
        IndividualImp *one = world.add(membrane, x, y);
        one->setQuantTraitValue(membrane->getOrientationTrait(), angle);
        return one;
    }
    // Sets both directions of the link. The rule's results are checked through plus and minus
    // alike, so a chain linked one way only would start out inconsistent.
    void join(IndividualImp *from, IndividualImp *to)
    {
        link(from, plus, to);
        link(to, minus, from);
    }
    // Runs a population rule once over the species' present members, without advancing the
    // timestep.
    void runPopulation(PopulationRule *rule, SpeciesImp *species)
    {
        // The members are copied out first, because the membrane rule adds and deletes segments
        // while it works and the site's own list changes under it.
        std::vector<Individual *> list(world.running->getIndividuals(species)->begin(),
                                       world.running->getIndividuals(species)->end());
        rule->doPopRule(list, world.running.get());
    }
    // One motor: head at (50, 20) facing +x, neck and tail behind it.
    IndividualImp *buildMotor(float x, const char *state, jovPosition bound)
    {
        // With lengths 2, 4 and 6 the offsets leave no gap: for x = 50 the head's base is 49 and
        // the neck (centre 47) spans 45 to 49, while the tail (centre 42) ends at 45. Springs on
        // an uncollapsed neck thus start at rest.
        IndividualImp *h = world.add(head, x, 20.0f);
        IndividualImp *n = world.add(neck, x - 3.0f, 20.0f);
        IndividualImp *t = world.add(tail, x - 8.0f, 20.0f);
        IndividualImp *m = world.add(motor, x, 20.0f);
        link(m, motorHead, h);
        link(m, motorNeck, n);
        link(m, motorTail, t);
        h->setDiscreteTraitValue(cycle, jovString(state));
        h->setPositionTraitValue(bindAt, bound);
        return m;
    }
    IndividualImp *headOf(IndividualImp *m) { return static_cast<IndividualImp *>(firstOf(m, motorHead)); }
    // Parameters shared by the two tests of the motor elastic rule. The dimer and hydrolysis tests
    // list their own, since those rules take a different set.
    std::string motorTraits() const
    {
        return traitPair("Head trait", "Motor", "Head") + traitPair("Neck trait", "Motor", "Neck") +
               traitPair("Tail trait", "Motor", "Tail") + traitPair("Binding position trait", "Head", "Bind") +
               traitPair("Hydrolysis state trait", "Head", "Cycle") +
               traitPair("Brownian attenuation trait", "Head", "Attenuation");
    }

    // Has to stay ahead of rules, which is built from this world's model.
    World world;
    Rules rules;
    SpeciesImp *membrane, *head, *neck, *tail, *motor, *marker;
    Trait *plus, *minus, *side, *drag, *spin, *damp, *hold, *bindAt, *cycle, *attenuation, *boundSteps, *motorHead,
        *motorNeck, *motorTail, *motorA, *motorB, *neckLength;
};

// Checks the spring between two linked segments against hand-worked numbers, including the turning
// effect and the extra push of the curve.
TEST_F(ForceRules, LinkSpringsPushBothSegmentsAndTurnThem)
{
    PopulationRule *rule = rules.population(membrane, "Calculate Membrane Elastic Forces",
                                            membraneTraits() + parameterXml("Translational constant", "2") +
                                                parameterXml("Force curve?", "true") + parameterXml("Curve center x", "10") +
                                                parameterXml("Radius", "10") + parameterXml("Constant curve force", "3"));
    ASSERT_TRUE(rule);
    // A rule can be returned while problems are still listed in errors, so both are checked; a
    // misspelt parameter name should surface here rather than as a wrong force.
    EXPECT_TRUE(rules.errors.empty());
    IndividualImp *s = segment(10.0f, 5.0f);
    IndividualImp *p = segment(11.1f, 5.4f);
    join(s, p);
    ScriptedDraws draws({});
    runPopulation(rule, membrane);
    // Facing ends (10.5, 5) and (10.6, 5.4): F = 2 (0.1, 0.4); the curve
    // pushes s straight up from (10, 0) by 3; p has no plus neighbour.
    EXPECT_NEAR(forceOf(s).x, 0.2f, 1e-4);
    EXPECT_NEAR(forceOf(s).y, 0.8f + 3.0f, 1e-4);
    // Torque is arm times force: the plus end lies (0.5, 0) from the centre, so 0.5 * 0.8 - 0 *
    // 0.2 = 0.4. The curve's push of 3 adds no torque.
    EXPECT_NEAR(torqueOf(s), 0.4f, 1e-4);
    EXPECT_NEAR(forceOf(p).x, -0.2f, 1e-4);
    EXPECT_NEAR(forceOf(p).y, -0.8f, 1e-4);
    // Arm and force are both reversed on p, (-0.5, 0) and (-0.2, -0.8), so the torque is +0.4
    // again and both segments turn the same way.
    EXPECT_NEAR(torqueOf(p), 0.4f, 1e-4);
    // Nothing resets the sums: a second step adds as much again.
    runPopulation(rule, membrane);
    EXPECT_NEAR(forceOf(p).x, -0.4f, 1e-4);
}

// Covers the two ways in which the rule changes the chain itself, first a gap wide enough for a
// new segment and then a segment squeezed between close neighbours.
TEST_F(ForceRules, MembraneInsertsIntoGapsAndDropsCrowdedSegments)
{
    PopulationRule *rule = rules.population(
        membrane, "Calculate Membrane Elastic Forces",
        membraneTraits() + parameterXml("Translational constant", "2") +
            "<Parameter><ParameterName>Track traits</ParameterName><SpeciesTraitParameterValue>"
            "<SpeciesName>Membrane</SpeciesName><TraitName>Side</TraitName></SpeciesTraitParameterValue></Parameter>");
    ASSERT_TRUE(rule);
    // The facing ends are at 10.5 and 12.5, a gap of 2, or two segment lengths.
    IndividualImp *s = segment(10.0f, 5.0f);
    IndividualImp *p = segment(13.0f, 5.0f);
    s->setDiscreteTraitValue(side, jovString("Out"));
    p->setDiscreteTraitValue(side, jovString("Out"));
    join(s, p);
    {
        ScriptedDraws draws({});
        runPopulation(rule, membrane);
    }
    auto *n = static_cast<IndividualImp *>(firstOf(s, plus));
    // The link from s has to lead to a new segment. This is an ASSERT because the lines below
    // follow n.
    ASSERT_TRUE(n && n != p);
    // All four links around the new segment are checked, as a chain repaired in one direction only
    // would still look right when walked from s.
    EXPECT_EQ(firstOf(n, minus), s);
    EXPECT_EQ(firstOf(n, plus), p);
    EXPECT_EQ(firstOf(p, minus), n);
    // Midway between the neighbours: (10 + 13) / 2 = 11.5.
    EXPECT_FLOAT_EQ(n->getPosition().x, 11.5f);
    // "Out" differs from the trait's default, so it must have come from the neighbours through the
    // Track traits parameter.
    EXPECT_EQ(n->getDiscreteTraitValue(side), jovString("Out"));
    // No spring acts in the step that fills the gap. A spring to the new segment, whose near end
    // is at 11, would have given 2 * 0.5 = 1 here.
    EXPECT_EQ(forceOf(s).x, 0.0f);

    // End to end, the middle segment's neighbours are 2 lengths apart,
    // below 2.1 x (1 + u/2) whatever u is: it goes.
    world.running->deleteAllIndividuals(membrane);
    // Centres one length apart, so the three segments touch exactly, and a and c are 12.5 - 10.5 =
    // 2 apart.
    IndividualImp *a = segment(10.5f, 20.0f);
    IndividualImp *b = segment(11.5f, 20.0f);
    IndividualImp *c = segment(12.5f, 20.0f);
    join(a, b);
    join(b, c);
    {
        // A draw of 0 gives the lowest limit, 2.1 * 1 = 2.1, which is the tightest case for a
        // distance of 2.
        ScriptedDraws draws({0.0f});
        runPopulation(rule, membrane);
    }
    // Reads b after its removal, which works because deleted individuals remain until the dead
    // pool is cleared and nothing here clears it.
    EXPECT_FALSE(b->isAlive());
    // The neighbours on both sides are joined to each other, so removing a segment leaves the
    // chain closed.
    EXPECT_EQ(firstOf(a, plus), c);
    EXPECT_EQ(firstOf(c, minus), a);
}

// Follows one motor through unbound ATP, binding in ADP and a bound head put back in ATP. The last
// three runs use the same motor, so their order matters.
TEST_F(ForceRules, MotorNecksCollapseWithAtpAndHeadsBindOnTheLine)
{
    PopulationRule *rule = rules.population(motor, "Calculate Motor Protein Elastic Forces",
                                            motorTraits() + parameterXml("Motor translational spring", "1") +
                                                parameterXml("Filament y value", "20") +
                                                parameterXml("Motor fixed-point translational spring", "1"));
    ASSERT_TRUE(rule);
    EXPECT_TRUE(rules.errors.empty());
    // Unbound and in ATP, the state in which the neck counts as collapsed to a point. The parts
    // touch, so any force seen comes from the collapse alone.
    IndividualImp *atp = buildMotor(50.0f, "ATP", jovPosition(-1.0f, -1.0f));
    {
        ScriptedDraws draws({});
        runPopulation(rule, motor);
    }
    // Head base (49, 20); the collapsed neck's ends sit on its centre (47,
    // 20): the head is pulled back by 2, the tail's tip (50... no: 45, 20)
    // forward by 2.
    IndividualImp *h = headOf(atp);
    EXPECT_NEAR(forceOf(h).x, -2.0f, 1e-4);
    // An unbound head in ATP gets 0.8 in place of the initial 1; compare 0.05 for a bound one
    // further down.
    EXPECT_NEAR(h->getQuantTraitValue(attenuation), 0.8f, 1e-6);
    auto *t = static_cast<IndividualImp *>(firstOf(atp, motorTail));
    EXPECT_NEAR(forceOf(t).x, 2.0f, 1e-4);

    // A head in ADP whose tip lies on the filament line binds at the tip.
    world.running->deleteAllIndividuals();
    // The tip is at 50 + 1 = 51 and y = 20 matches the Filament y value, so the head lies exactly
    // on the line.
    IndividualImp *adp = buildMotor(50.0f, "ADP", jovPosition(-1.0f, -1.0f));
    {
        ScriptedDraws draws({0.3f});
        runPopulation(rule, motor);
    }
    EXPECT_EQ(headOf(adp)->getPositionTraitValue(bindAt), jovPosition(51.0f, 20.0f));
    // Bound in ADP: released with chance one half; damped only when not ADP.
    {
        // 0.6 is above the release chance of one half, so the head has to stay bound.
        ScriptedDraws draws({0.6f});
        runPopulation(rule, motor);
    }
    EXPECT_EQ(headOf(adp)->getPositionTraitValue(bindAt), jovPosition(51.0f, 20.0f));
    headOf(adp)->setDiscreteTraitValue(cycle, jovString("ATP"));
    {
        // A draw of 0 would release a head in ADP. In ATP the bind position must survive it, which
        // the last check confirms.
        ScriptedDraws draws({0.0f});
        runPopulation(rule, motor);
    }
    EXPECT_NEAR(headOf(adp)->getQuantTraitValue(attenuation), 0.05f, 1e-6);
    EXPECT_EQ(headOf(adp)->getPositionTraitValue(bindAt), jovPosition(51.0f, 20.0f));
}

// Runs the rule repeatedly to show that markers do not pile up: six steps with two motors must end
// with two markers.
TEST_F(ForceRules, NeckMarkersStayOnePerMotor)
{
    PopulationRule *rule = rules.population(motor, "Calculate Motor Protein Elastic Forces",
                                            motorTraits() + traitPair("Neck length trait", "Marker", "Neck length") +
                                                parameterXml("Minimum rendering timestep", "2"));
    buildMotor(50.0f, "ATP", jovPosition(-1.0f, -1.0f));
    buildMotor(70.0f, "ATP", jovPosition(-1.0f, -1.0f));
    ScriptedDraws draws({});
    for (unsigned step = 0; step < 6; ++step) {
        // runPopulation leaves the clock alone, so the step number is set by hand for the
        // rendering threshold to take effect.
        world.running->setTimestep(step);
        runPopulation(rule, motor);
        world.running->clearDeadPool();
        // Nothing is drawn before timestep 2, the given minimum. From then on the count stays at
        // 2; if each step left its markers behind it would reach 8 by step 5.
        EXPECT_EQ(world.count(marker), step < 2 ? 0 : 2) << step;
    }
    // From the neck's head end (49, 20) to the tail's tip (45, 20).
    auto *one = static_cast<IndividualImp *>(world.running->getIndividuals(marker)->front());
    // 49 - 45 = 4 and the midpoint is 47, even though the heads are in ATP: the marker spans the
    // real gap, not the collapsed neck. The motor at 70 would give 67, so the first marker listed
    // belongs to the motor built first.
    EXPECT_FLOAT_EQ(one->getQuantTraitValue(neckLength), 4.0f);
    EXPECT_FLOAT_EQ(one->getPosition().x, 47.0f);
    // The cast reaches markerCount, which belongs to the concrete rule class.
    EXPECT_EQ(static_cast<CalculateMotorProteinElasticForcesPopRule *>(rule)->markerCount(), 2u);
    // A marker removed by someone else is forgotten.
    world.running->deleteIndividual(one);
    // The count drops at once, with no run of the rule in between, so its record follows deletions
    // made elsewhere.
    EXPECT_EQ(static_cast<CalculateMotorProteinElasticForcesPopRule *>(rule)->markerCount(), 1u);
}

// The two motors are identical apart from a shift of 10 along x, which makes each distance between
// matching parts 10.
TEST_F(ForceRules, DimerSpringsJoinNecksAndTails)
{
    PopulationRule *rule = rules.population(
        motor, "Calculate Motor Dimer Elastic Forces",
        traitPair("Motor A trait", "Motor", "A") + traitPair("Motor B trait", "Motor", "B") +
            traitPair("Head trait", "Motor", "Head") + traitPair("Neck trait", "Motor", "Neck") +
            traitPair("Tail trait", "Motor", "Tail") + traitPair("Binding position trait", "Head", "Bind") +
            parameterXml("Motor dimer translational spring", "1"));
    ASSERT_TRUE(rule);
    IndividualImp *a = buildMotor(50.0f, "ADP", jovPosition(-1.0f, -1.0f));
    IndividualImp *b = buildMotor(60.0f, "ADP", jovPosition(-1.0f, -1.0f));
    // The pair is itself an individual of the motor species, holding links to its two motors but
    // no head, neck or tail. Its partners hold no such pair links, so the forces below come from
    // this one.
    IndividualImp *d = world.add(motor, 0.0f, 0.0f);
    link(d, motorA, a);
    link(d, motorB, b);
    runPopulation(rule, motor);
    auto *na = static_cast<IndividualImp *>(firstOf(a, motorNeck));
    auto *tb = static_cast<IndividualImp *>(firstOf(b, motorTail));
    // With a spring constant of 1, the neck at 47 is pulled by 10 towards the one at 57.
    EXPECT_NEAR(forceOf(na).x, 10.0f, 1e-4);
    // The tail feels 20, twice its distance of 10, and to the left because its partner lies at
    // smaller x.
    EXPECT_NEAR(forceOf(tb).x, -20.0f, 1e-4);
}

// Takes a pair through two calls of the rule, one with both heads bound and one with a head loose.
// The second call builds on the state the first leaves.
TEST_F(ForceRules, HeadsStepThroughTheCycle)
{
    BehaviorRule *rule = rules.behavior(
        motor, "Hydrolyze Heads",
        traitPair("Motor A trait", "Motor", "A") + traitPair("Motor B trait", "Motor", "B") +
            traitPair("Head trait", "Motor", "Head") + traitPair("Binding position trait", "Head", "Bind") +
            traitPair("Hydrolysis state trait", "Head", "Cycle") + traitPair("Steps head bound trait", "Head", "Bound"));
    ASSERT_TRUE(rule);
    // The bind positions 5 and 3 are set apart from the bodies at 50 and 60; the lead is decided
    // by where the heads are bound.
    IndividualImp *a = buildMotor(50.0f, "ATP", jovPosition(5.0f, 20.0f));
    IndividualImp *b = buildMotor(60.0f, "ATP", jovPosition(3.0f, 20.0f));
    IndividualImp *d = world.add(motor, 0.0f, 0.0f);
    link(d, motorA, a);
    link(d, motorB, b);
    // Both bound in ATP, equal counts: head A is re-bound 8e-9 beside B on
    // its own side. A leads (5 > 3): it draws nothing in ATP; B trails and
    // hydrolyses with 0.1 < 0.2.
    {
        ScriptedDraws draws({0.1f});
        EXPECT_TRUE(rule->doRules(d, world.running.get()));
    }
    // Neighbouring floats near 3 are about 2.4e-7 apart, so 3 + 8e-9 rounds to 3. What shows here
    // is the move from 5 to B's point.
    EXPECT_FLOAT_EQ(headOf(a)->getPositionTraitValue(bindAt).x, 3.0f + 8e-9f);
    EXPECT_EQ(headOf(b)->getDiscreteTraitValue(cycle), jovString("ADP-Pi"));
    // The count started at 0 and grows by one for a step spent bound.
    EXPECT_EQ(headOf(a)->getQuantTraitValue(boundSteps), 1.0f);

    // Heads bound at x = 0 get no hand-over; an unbound head turns to ADP
    // with chance 0.01 and keeps its count at 0.
    headOf(a)->setPositionTraitValue(bindAt, jovPosition(0.0f, 20.0f));
    // Makes the second head unbound and puts it back in ATP, as the first call left it in ADP-Pi.
    headOf(b)->setPositionTraitValue(bindAt, jovPosition(-1.0f, -1.0f));
    headOf(b)->setDiscreteTraitValue(cycle, jovString("ATP"));
    {
        // 0.005 is below the chance of 0.01, so the loose head changes state.
        ScriptedDraws draws({0.005f});
        rule->doRules(d, world.running.get());
    }
    EXPECT_EQ(headOf(a)->getPositionTraitValue(bindAt), jovPosition(0.0f, 20.0f));
    EXPECT_EQ(headOf(b)->getDiscreteTraitValue(cycle), jovString("ADP"));
    EXPECT_EQ(headOf(b)->getQuantTraitValue(boundSteps), 0.0f);
}

// Covers how the rule accepts its neighbour getter, then the push on overlapping, touching and
// separate bodies' forces.
TEST_F(ForceRules, CollisionsPushBothPartnersApart)
{
    BehaviorRule *rule = rules.behavior(membrane, "Calculate Collisions",
                                        traitPair("Orientation trait", "Membrane", "Orientation") +
                                            parameterXml("Collider radius", "1") + parameterXml("Collidee radius", "1") +
                                            parameterXml("Collision elasticity", "1"));
    ASSERT_TRUE(rule);
    std::vector<jovString> errors;
    // An unknown use name is reported and the getter is not looked at, so null is enough here. The
    // next call has the right name, and there the null itself is the error.
    rule->setInfoGetter("Friends", nullptr, &errors);
    rule->setInfoGetter("Neighbor getter", nullptr, &errors);
    EXPECT_EQ(errors, (std::vector<jovString>{"Unrecognized name 'Friends' for the info getter in Collide Move rule",
                                              "Neighbor getter for Calculate Collisions rule was not the right kind of info getter"}));
    ForceFinder finder(&world.model);
    // The error list may be null when the getter is the right kind.
    rule->setInfoGetter("Neighbor getter", &finder, nullptr);
    IndividualImp *i = segment(10.0f, 10.0f);
    // Distance 1 against a radius sum of 1 + 1 = 2 gives an overlap of 1, which an elasticity of 1
    // turns into a force of 1.
    IndividualImp *near = segment(11.0f, 10.0f);
    // Distance 2 equals the radius sum, the boundary case: no overlap and so no force.
    IndividualImp *touching = segment(10.0f, 12.0f);
    finder.answer = {near, touching};
    rule->doRules(i, world.running.get());
    rule->resetGetters();
    // Overlap 1 along -x (the partner's centre is 5.4e-8 to its left).
    EXPECT_NEAR(forceOf(i).x, -1.0f, 1e-5);
    // The rule ran for i alone, so the partner's equal and opposite force was written in the same
    // call.
    EXPECT_NEAR(forceOf(near).x, 1.0f, 1e-5);
    EXPECT_EQ(forceOf(touching), jovPosition(0.0f, 0.0f));
}

// Works through one move in full, then the cases where a divisor is zero, and last a segment held
// by its move state.
TEST_F(ForceRules, VelocityMoveFollowsForceAndTorqueThroughDrag)
{
    BehaviorRule *rule = rules.behavior(
        membrane, "Velocity Move from Force and Torque",
        traitPair("Translational drag trait", "Membrane", "Drag") + traitPair("Rotational drag trait", "Membrane", "Spin") +
            traitPair("Orientation trait", "Membrane", "Orientation") + traitPair("Move state trait", "Membrane", "Hold") +
            parameterXml("Fixed state", "Fixed") + parameterXml("Timestep factor", "2"));
    ASSERT_TRUE(rule);
    // A quarter turn makes the body's axis differ from x, so mixing up the drag along and across
    // the body would change the result.
    IndividualImp *one = segment(10.0f, 10.0f, float(3.1415926538 / 2));
    one->setPositionTraitValue(membrane->getForceTrait(), jovPosition(2.0f, 4.0f));
    one->setQuantTraitValue(membrane->getTorqueTrait(), 1.0f);
    one->setPositionTraitValue(drag, jovPosition(2.0f, 1.0f));
    rule->doRules(one, world.running.get());
    // Facing +y: along = 4 / 2, across = -2 / 1: v = (2, 2), halved.
    EXPECT_NEAR(one->getPosition().x, 11.0f, 1e-5);
    EXPECT_NEAR(one->getPosition().y, 11.0f, 1e-5);
    // Torque 1 over rotational drag 2 is 0.5, and the timestep factor 2 halves it to 0.25.
    EXPECT_NEAR(one->getQuantTraitValue(membrane->getOrientationTrait()), 3.1415926538 / 2 + 0.25, 1e-5);
    // The move reads the force without clearing it, which the held case at the end also depends
    // on.
    EXPECT_EQ(forceOf(one), jovPosition(2.0f, 4.0f));

    struct Case
    {
        jovPosition drag;
        float spin;
        const char *factor;
        bool moves;
        bool turns;
    };
    // Each row sets one divisor to zero. Zero drag stops only its own kind of motion, while a zero
    // timestep factor stops both.
    const Case cases[] = {
        {jovPosition(0.0f, 1.0f), 2.0f, "1", false, true},
        {jovPosition(1.0f, 1.0f), 0.0f, "1", true, false},
        {jovPosition(1.0f, 1.0f), 2.0f, "0", false, false},
    };
    for (const Case &c : cases) {
        BehaviorRule *guarded = rules.behavior(
            membrane, "Velocity Move from Force and Torque",
            traitPair("Translational drag trait", "Membrane", "Drag") +
                traitPair("Rotational drag trait", "Membrane", "Spin") +
                traitPair("Orientation trait", "Membrane", "Orientation") + parameterXml("Timestep factor", c.factor));
        // Facing +x with a force along +x, so the first drag component is the one the force is
        // divided by, and 0 there would give infinity.
        IndividualImp *mover = segment(30.0f, 30.0f);
        mover->setPositionTraitValue(membrane->getForceTrait(), jovPosition(1.0f, 0.0f));
        mover->setQuantTraitValue(membrane->getTorqueTrait(), 1.0f);
        mover->setPositionTraitValue(drag, c.drag);
        mover->setQuantTraitValue(spin, c.spin);
        guarded->doRules(mover, world.running.get());
        const float angle = mover->getQuantTraitValue(membrane->getOrientationTrait());
        EXPECT_TRUE(std::isfinite(mover->getPosition().x) && std::isfinite(angle));
        // Exact comparison is intended: a guarded move must leave the position untouched, not
        // merely close.
        EXPECT_EQ(mover->getPosition().x != 30.0f, c.moves) << c.factor;
        EXPECT_EQ(angle != 0.0f, c.turns) << c.factor;
    }

    // The force (2, 4) is still stored, so without the Fixed state this call would move the
    // segment on from 11.
    one->setDiscreteTraitValue(hold, jovString("Fixed"));
    rule->doRules(one, world.running.get());
    EXPECT_NEAR(one->getPosition().x, 11.0f, 1e-5);
}

// The draws are not scripted here, so the checks are limited to zero, nonzero and finite.
TEST_F(ForceRules, BrownianForcesStayFiniteAndSkipZeroDrag)
{
    PopulationRule *rule = rules.population(
        membrane, "Apply Brownian Forces",
        traitPair("Translational drag trait", "Membrane", "Drag") + traitPair("Rotational drag trait", "Membrane", "Spin") +
            traitPair("Brownian attenuation trait", "Membrane", "Damp") +
            traitPair("Orientation trait", "Membrane", "Orientation") + parameterXml("Timestep factor", "2"));
    ASSERT_TRUE(rule);
    IndividualImp *moving = segment(10.0f, 10.0f);
    // Tiny but positive drag must still give a usable force and torque, in contrast to the exact
    // zeros below.
    moving->setPositionTraitValue(drag, jovPosition(1e-8f, 1e-8f));
    moving->setQuantTraitValue(spin, 1e-20f);
    IndividualImp *stuck = segment(20.0f, 10.0f);
    // One zero component is enough: y has drag 1, yet no force is expected on either axis.
    stuck->setPositionTraitValue(drag, jovPosition(0.0f, 1.0f));
    stuck->setQuantTraitValue(spin, 0.0f);
    runPopulation(rule, membrane);
    EXPECT_NE(forceOf(moving), jovPosition(0.0f, 0.0f));
    EXPECT_TRUE(std::isfinite(forceOf(moving).x) && std::isfinite(torqueOf(moving)));
    EXPECT_NE(torqueOf(moving), 0.0f);
    EXPECT_EQ(forceOf(stuck), jovPosition(0.0f, 0.0f));
    EXPECT_EQ(torqueOf(stuck), 0.0f);
}

} // namespace

} // namespace force_rules_test
