// Cell immigration rules: straight and arc strands, the motor dimer's parts
// and links, spawning beside what a getter finds, nucleation at points, and
// each rule asking its timer only once.

#include "CellWorld.h"

#include "model/core/ModelTimer.h"
#include "model/rule/InfoGetter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace cell_immigration_rules_test {

namespace {

using namespace cellworld;

// Finds a fixed list of individuals.
class FixedFinder : public IndividualGetter
{
public:
    // Takes part in a rule's search as an ordinary individual getter, but ignores site, positions
    // and the asking individual, so a test decides alone what counts as found.
    explicit FixedFinder(VisibleModel *model) : IndividualGetter("Fixed", "Fixed", model) {}
    void getAllIndividuals(SimulationSiteImp *, std::vector<Individual *> &found, const ReferencePositions &,
                           Individual *) override
    {
        // Counted once per call, even with an empty answer, so a test can tell how often a rule
        // searched.
        ++searches;
        // Appends to the caller's vector without clearing it; entries already there stay.
        found.insert(found.end(), answer.begin(), answer.end());
    }
    // Borrowed pointers. Set the list again after deleting individuals, or a rule is handed
    // dangling ones.
    std::vector<Individual *> answer;
    int searches = 0;
};

// An info getter that is not an IndividualGetter, used to see how rules react to the wrong kind.
class NumberAnswer : public InfoGetter
{
public:
    explicit NumberAnswer(VisibleModel *model) : InfoGetter("Number", "Number", model) {}
    int getInfoType() override { return 3; }
};

// GoogleTest builds a new fixture for each test, so individuals and rules from one test never
// reach the next.
struct CellImmigration : testing::Test
{
    CellImmigration() : rules(&world.model)
    {
        actin = world.addSpecies("Actin");
        // With size 1 the subunit count of a strand equals its rounded length. The start
        // orientation 7 is a value no rule here computes, so finding it later shows that nothing
        // was written.
        addMechanics(*actin, 1.0f, 7.0f);
        plus = addTraitOfKind(*actin, "Plus", IndividualTraitType);
        minus = addTraitOfKind(*actin, "Minus", IndividualTraitType);
        move = addDiscreteTrait(*actin, "Move", {"Free", "Fixed"}, "Free");

        head = world.addSpecies("Head");
        // Head, neck and tail get the different sizes 2, 4 and 6 so that a mixed-up part shows in
        // the expected offsets.
        addMechanics(*head, 2.0f);
        headMotor = addTraitOfKind(*head, "Motor", IndividualTraitType);
        neck = world.addSpecies("Neck");
        addMechanics(*neck, 4.0f);
        neckMotor = addTraitOfKind(*neck, "Motor", IndividualTraitType);
        tail = world.addSpecies("Tail");
        addMechanics(*tail, 6.0f);
        tailMotor = addTraitOfKind(*tail, "Motor", IndividualTraitType);
        // Starts as "None", so an "A" or "B" found later must have been written by the rule.
        tailId = addDiscreteTrait(*tail, "Id", {"A", "B", "None"}, "None");
        motor = world.addSpecies("Motor");
        motorHead = addTraitOfKind(*motor, "Head", IndividualTraitType);
        motorNeck = addTraitOfKind(*motor, "Neck", IndividualTraitType);
        motorTail = addTraitOfKind(*motor, "Tail", IndividualTraitType);
        dimer = world.addSpecies("Dimer");
        dimerA = addTraitOfKind(*dimer, "A", IndividualTraitType);
        dimerB = addTraitOfKind(*dimer, "B", IndividualTraitType);
        world.start();
    }
    // The trait parameters shared by the strand tests; walk() depends on the plus and minus links
    // they name.
    std::string strandLinks() const
    {
        return traitPair("Plus neighbor trait", "Actin", "Plus") + traitPair("Minus neighbor trait", "Actin", "Minus") +
               traitPair("Orientation trait", "Actin", "Orientation");
    }
    ImmigrationRule *strand(const std::string &more)
    {
        return rules.immigration(actin, "Create Linked Strand", strandLinks() + more);
    }
    // Calls doImmRule directly, so the timer, which the base asks in doRule, plays no part. The
    // rule pointer is dereferenced unchecked.
    void runOnce(ImmigrationRule *rule) { rule->doImmRule(world.site.get(), world.running->getTimestep()); }
    // The strand from its minus end along the plus links.
    std::vector<IndividualImp *> walk()
    {
        // Several strands would be appended one after another, and a lone subunit counts as a
        // strand of one. A closed ring has no minus end, so its members would be missing from the
        // result.
        std::vector<IndividualImp *> order;
        for (Individual *one : *world.running->getIndividuals(actin)) {
            auto *s = static_cast<IndividualImp *>(one);
            // Skips subunits that have a minus neighbour; they are reached from their strand's
            // start, and starting there too would list them twice.
            if (firstOf(s, minus))
                continue;
            // Stops when firstOf gives null at the plus end. Plus links that looped back would
            // keep this running forever.
            for (IndividualImp *at = s; at; at = static_cast<IndividualImp *>(firstOf(at, plus)))
                order.push_back(at);
        }
        return order;
    }

    // Must stay declared before rules: members are initialised in declaration order, and rules
    // takes the address of world.model.
    World world;
    Rules rules;
    SpeciesImp *actin, *head, *neck, *tail, *motor, *dimer;
    Trait *plus, *minus, *move, *headMotor, *neckMotor, *tailMotor, *tailId, *motorHead, *motorNeck, *motorTail,
        *dimerA, *dimerB;
};

TEST_F(CellImmigration, StraightStrandsHaveRoundedCountsOfLinkedSubunits)
{
    ImmigrationRule *rule = strand(parameterXml("Minus end X", "0") + parameterXml("Minus end Y", "0") +
                                   parameterXml("Plus end X", "10") + parameterXml("Plus end Y", "0"));
    ASSERT_TRUE(rule);
    EXPECT_TRUE(rules.errors.empty());
    runOnce(rule);
    std::vector<IndividualImp *> order = walk();
    // Fatal on purpose, since front() and back() below are undefined on an empty vector.
    ASSERT_EQ(order.size(), 10u);
    for (size_t j = 0; j < order.size(); ++j) {
        // Centres lie half a subunit in from the minus end: 0.5 for the first, 9.5 for the tenth,
        // so the strand fills 0 to 10 exactly.
        EXPECT_NEAR(order[j]->getPosition().x, 0.5f + float(j), 1e-5);
        EXPECT_FLOAT_EQ(order[j]->getPosition().y, 0.0f);
        EXPECT_FLOAT_EQ(order[j]->getQuantTraitValue(actin->getOrientationTrait()), 0.0f);
    }
    EXPECT_EQ(firstOf(order.front(), minus), nullptr);
    EXPECT_EQ(firstOf(order.back(), plus), nullptr);

    struct Case
    {
        const char *plusX;
        // With size 1, a length of 2.5 rounds up to 3 and 2.4 down to 2. A length of 0.3 would
        // round to 0, yet one subunit is still made.
        size_t count;
    };
    for (const Case &c : {Case{"2.5", 3}, Case{"2.4", 2}, Case{"0.3", 1}}) {
        // Clears the previous strand, since walk() collects all actin in the world.
        world.running->deleteAllIndividuals(actin);
        runOnce(strand(parameterXml("Plus end X", c.plusX) + parameterXml("Fix ends?", "true") +
                       traitPair("Move state trait", "Actin", "Move") + parameterXml("Fixed state", "Fixed")));
        std::vector<IndividualImp *> made = walk();
        ASSERT_EQ(made.size(), c.count) << c.plusX;
        EXPECT_EQ(made.front()->getDiscreteTraitValue(move), jovString("Fixed"));
        EXPECT_EQ(made.back()->getDiscreteTraitValue(move), jovString("Fixed"));
        // Only three or more subunits have an inner one. With two, made[1] is the plus end and is
        // fixed.
        if (made.size() > 2) {
            EXPECT_EQ(made[1]->getDiscreteTraitValue(move), jovString("Free"));
        }
    }
}

TEST_F(CellImmigration, ArcStrandsNeedEndsAtOneXAndARadiusLongEnough)
{
    // Ends (10, 0) and (10, 2) with radius 2: the chord equals the radius, so the arc spans 60
    // degrees and is about 2.09 long, enough for two subunits.
    runOnce(strand(parameterXml("Minus end X", "10") + parameterXml("Plus end X", "10") +
                   parameterXml("Plus end Y", "2") + parameterXml("Curve strand?", "true") +
                   parameterXml("Arc radius", "2")));
    std::vector<IndividualImp *> order = walk();
    ASSERT_EQ(order.size(), 2u);
    // The first subunit sits on the minus end itself, not half a subunit along as in a straight
    // strand.
    EXPECT_FLOAT_EQ(order[0]->getPosition().x, 10.0f);
    // The circle's centre is sqrt(4 - 1) = sqrt(3) from the chord, so the arc's middle bulges by 2
    // - sqrt(3), about 0.268, at y = 1.
    EXPECT_NEAR(order[1]->getPosition().x, 10.0f + 2.0f - std::sqrt(3.0f), 1e-4);
    EXPECT_NEAR(order[1]->getPosition().y, 1.0f, 1e-4);
    // The direction from the first subunit to the second, about 1.309 radians. The last subunit
    // has no successor and carries the same angle.
    const float expected = std::atan2(1.0f, 2.0f - std::sqrt(3.0f));
    EXPECT_NEAR(order[0]->getQuantTraitValue(actin->getOrientationTrait()), expected, 1e-4);
    EXPECT_NEAR(order[1]->getQuantTraitValue(actin->getOrientationTrait()), expected, 1e-4);

    struct Case
    {
        const char *plusX;
        // The ends are 3 apart in y, so a circle through both needs a radius of at least 1.5.
        // Radius 2 would do, which leaves the differing x as the only obstacle in the first case.
        const char *radius;
        float orientation;
    };
    // Different x: no orientation written (the start value 7 stays); a
    // negative or too short radius: orientation 0.
    for (const Case &c : {Case{"15", "2", 7.0f}, Case{"10", "-1", 0.0f}, Case{"10", "0.5", 0.0f}}) {
        world.running->deleteAllIndividuals(actin);
        runOnce(strand(parameterXml("Minus end X", "10") + parameterXml("Plus end X", c.plusX) +
                       parameterXml("Plus end Y", "3") + parameterXml("Curve strand?", "true") +
                       parameterXml("Arc radius", c.radius)));
        std::vector<IndividualImp *> made = walk();
        // A failed arc still leaves one subunit at the minus end's x, not an empty world.
        ASSERT_EQ(made.size(), 1u) << c.plusX << " " << c.radius;
        EXPECT_FLOAT_EQ(made[0]->getPosition().x, 10.0f);
        EXPECT_FLOAT_EQ(made[0]->getQuantTraitValue(actin->getOrientationTrait()), c.orientation);
    }
}

TEST_F(CellImmigration, MotorDimersLayTheirPartsOutHeadFirst)
{
    ImmigrationRule *rule = rules.immigration(
        dimer, "Create Motor Dimer",
        traitPair("Motor A trait", "Dimer", "A") + traitPair("Motor B trait", "Dimer", "B") +
            traitPair("Head trait", "Motor", "Head") + traitPair("Neck trait", "Motor", "Neck") +
            traitPair("Tail trait", "Motor", "Tail") + traitPair("Motor trait (head)", "Head", "Motor") +
            traitPair("Motor trait (neck)", "Neck", "Motor") + traitPair("Motor trait (tail)", "Tail", "Motor") +
            parameterXml("Head A x position", "50") + parameterXml("Head A y position", "20") +
            parameterXml("Head B x position", "60") + parameterXml("Head B y position", "20"));
    ASSERT_TRUE(rule);
    runOnce(rule);
    ASSERT_EQ(world.count(dimer), 1);
    auto *d = static_cast<IndividualImp *>(world.running->getIndividuals(dimer)->front());
    auto *a = static_cast<IndividualImp *>(firstOf(d, dimerA));
    auto *b = static_cast<IndividualImp *>(firstOf(d, dimerB));
    ASSERT_TRUE(a && b);
    // Expected head x for the motor being checked. It becomes 60 at the end of the first pass, so
    // the loop must visit a before b.
    float x = 50.0f;
    for (IndividualImp *m : {a, b}) {
        auto *h = static_cast<IndividualImp *>(firstOf(m, motorHead));
        auto *n = static_cast<IndividualImp *>(firstOf(m, motorNeck));
        auto *t = static_cast<IndividualImp *>(firstOf(m, motorTail));
        ASSERT_TRUE(h && n && t);
        // Links are checked in both directions: the motor led to the part above, and the part must
        // lead back to the same motor.
        EXPECT_EQ(firstOf(h, headMotor), m);
        EXPECT_EQ(firstOf(n, neckMotor), m);
        EXPECT_EQ(firstOf(t, tailMotor), m);
        EXPECT_FLOAT_EQ(h->getPosition().x, x);
        // Parts touch, so neighbouring centres are half of each size apart: 2/2 + 4/2 = 3 to the
        // neck, then 4/2 + 6/2 = 5 more, giving 8 to the tail.
        EXPECT_FLOAT_EQ(n->getPosition().x, x - 3.0f);
        EXPECT_FLOAT_EQ(t->getPosition().x, x - 8.0f);
        EXPECT_FLOAT_EQ(m->getPosition().x, x);
        // The Id trait is not among the rule's parameters, yet the tail is marked with the motor
        // it belongs to.
        EXPECT_EQ(t->getDiscreteTraitValue(tailId), jovString(m == a ? "A" : "B"));
        x = 60.0f;
    }

    // Without the species of a part nothing is made.
    ImmigrationRule *partial = rules.immigration(dimer, "Create Motor Dimer", traitPair("Motor A trait", "Dimer", "A"));
    // Counts stay at the first run's one dimer and two heads, so the incomplete rule leaves no
    // stray pieces behind either.
    runOnce(partial);
    EXPECT_EQ(world.count(dimer), 1);
    EXPECT_EQ(world.count(head), 2);
}

TEST_F(CellImmigration, SpawnNearbyPlacesBehindEachAnchor)
{
    ImmigrationRule *rule = rules.immigration(actin, "Spawn Nearby",
                                              parameterXml("Distance offset", "1") + parameterXml("Set orientation?", "true"));
    ASSERT_TRUE(rule);
    runOnce(rule); // no getter: nothing
    EXPECT_EQ(world.count(actin), 0);
    FixedFinder finder(&world.model);
    IndividualImp *anchor = world.add(actin, 2.0f, 2.0f);
    // Replaces the start value 7, so that "behind" means exactly towards smaller x.
    anchor->setQuantTraitValue(actin->getOrientationTrait(), 0.0f);
    finder.answer = {anchor};
    std::vector<jovString> errors;
    rule->setInfoGetter("Location getter", &finder, &errors);
    rule->setInfoGetter("Where", &finder, &errors);
    // Only the unknown tag adds a message; the exact comparison also shows that the accepted
    // "Location getter" added none.
    EXPECT_EQ(errors, std::vector<jovString>{"There is no info getter used in the immigration rule Spawn Nearby with the tag Where"});
    runOnce(rule);
    // The anchor is actin too, so 2 means one spawned individual.
    ASSERT_EQ(world.count(actin), 2);
    auto *made = static_cast<IndividualImp *>(world.running->getIndividuals(actin)->back());
    // Offset 1 against orientation 0 takes x from 2 to 1 and leaves y at 2.
    EXPECT_FLOAT_EQ(made->getPosition().x, 1.0f);
    EXPECT_FLOAT_EQ(made->getPosition().y, 2.0f);
    // The anchor's angle 0 turned by half a circle. The sign matters: plus pi is the same
    // direction but would fail this comparison.
    EXPECT_FLOAT_EQ(made->getQuantTraitValue(actin->getOrientationTrait()), float(-3.1415926538));

    NumberAnswer number(&world.model);
    rule->setInfoGetter("Location getter", &number, &errors);
    rule->resetGetters();
    runOnce(rule);
    // Still the anchor and one spawn: a getter that cannot find individuals gives the rule no
    // place to spawn.
    EXPECT_EQ(world.count(actin), 2);
}

TEST_F(CellImmigration, NucleationUsesPairedPointsWhereNobodyIsNear)
{
    // Positions pair up by index, giving (1, 5) and (2, 6). The third x has no y and is dropped.
    ImmigrationRule *rule = rules.immigration(
        actin, "Repeated Nucleation",
        numberList("X positions", {"1", "2", "3"}) + numberList("Y positions", {"5", "6"}) +
            parameterXml("Nucleation probability", "1"));
    ASSERT_TRUE(rule);
    runOnce(rule); // no getter: nothing
    EXPECT_EQ(world.count(actin), 0);
    FixedFinder finder(&world.model);
    std::vector<jovString> errors;
    rule->setInfoGetter("Neighbor getter", &finder, &errors);
    NumberAnswer number(&world.model);
    // Set after the valid finder on purpose: the refusal must leave that finder in use, which the
    // search count below confirms.
    rule->setInfoGetter("Neighbor getter", &number, &errors);
    EXPECT_EQ(errors, std::vector<jovString>{"Neighbor getter for Repeated Nucleation rule was not the right kind of info getter"});
    {
        // Both values lie under the probability of 1, so both points pass. The braces end the
        // script before the later run.
        ScriptedDraws draws({0.5f, 0.5f});
        runOnce(rule);
    }
    std::vector<std::pair<float, float>> places;
    for (Individual *one : *world.running->getIndividuals(actin))
        places.emplace_back(one->getPosition().x, one->getPosition().y);
    // Compares order as well as content, so individuals must be listed in the order of their
    // points.
    EXPECT_EQ(places, (std::vector<std::pair<float, float>>{{1.0f, 5.0f}, {2.0f, 6.0f}}));
    // One search per paired point; the unpaired x causes none.
    EXPECT_EQ(finder.searches, 2);

    // The finder now reports a neighbour wherever it is asked, so both points count as occupied,
    // whatever the real distance.
    finder.answer = {world.running->getIndividuals(actin)->front()};
    runOnce(rule);
    EXPECT_EQ(world.count(actin), 2);
}

TEST_F(CellImmigration, LooselyPeriodicTimersLetEveryRuleRun)
{
    // The base asks the timer; the rules themselves do not ask again, so
    // each of them makes something when the timer fires.
    const std::string timer = "<Timer><TimerName>Loosely Periodic</TimerName>" + parameterXml("Minimum timestep lag", "3") +
                              parameterXml("Maximum timestep lag", "0") + "</Timer>";
    FixedFinder nobody(&world.model);
    FixedFinder anchors(&world.model);
    // This anchor exists before the loop and shares its species with two cases, so only
    // differences in count are meaningful.
    anchors.answer = {world.add(actin, 30.0f, 30.0f)};
    struct Case
    {
        SpeciesImp *species;
        const char *name;
        std::string parameters;
        FixedFinder *finder;
        const char *use;
    };
    // The dimer case omits the motor's neck and tail traits and must still produce dimers, unlike
    // the rule above that lacked the species of its parts.
    const Case cases[] = {
        {actin, "Repeated Nucleation",
         numberList("X positions", {"1"}) + numberList("Y positions", {"1"}) + parameterXml("Nucleation probability", "1"),
         &nobody, "Neighbor getter"},
        {actin, "Spawn Nearby", parameterXml("Distance offset", "1"), &anchors, "Location getter"},
        {dimer, "Create Motor Dimer",
         traitPair("Motor A trait", "Dimer", "A") + traitPair("Motor B trait", "Dimer", "B") +
             traitPair("Head trait", "Motor", "Head") + traitPair("Motor trait (head)", "Head", "Motor") +
             traitPair("Motor trait (neck)", "Neck", "Motor") + traitPair("Motor trait (tail)", "Tail", "Motor") +
             parameterXml("Head A x position", "50") + parameterXml("Head B x position", "60"),
         nullptr, ""},
    };
    ScriptedDraws draws({});
    for (const Case &c : cases) {
        ImmigrationRule *rule = rules.immigration(c.species, c.name, c.parameters + timer);
        ASSERT_TRUE(rule && rule->getTimer()) << c.name;
        // The dimer rule needs no getter and has a null finder. A null error list means messages
        // are not collected here.
        if (c.finder)
            rule->setInfoGetter(c.use, c.finder, nullptr);
        int made = 0;
        // Seven steps, 0 to 6, leave room for a minimum lag of 3 to pass.
        for (unsigned t = 0; t < 7; ++t) {
            const int before = world.count(c.species);
            // Goes through doRule, not runOnce, because the timer is asked there.
            rule->doRule(world.site.get(), t);
            rule->resetGetters();
            made += world.count(c.species) - before;
        }
        // Asks only for more than zero, so the test does not depend on which steps the timer
        // picks.
        EXPECT_GT(made, 0) << c.name;
    }
}

} // namespace

} // namespace cell_immigration_rules_test
