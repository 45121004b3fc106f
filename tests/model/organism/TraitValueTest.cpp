// The trait-value holder: missing slots, set rules by kind, arithmetic, text
// forms, individual-list bookkeeping, initialisation and copying.
#include "OrganismFakes.h"

#include "model/organism/DiscreteInitializer.h"
#include "model/organism/IndividualImp.h"
#include "model/organism/QuantInitializer.h"
#include "model/organism/SpeciesImp.h"
#include "model/organism/TraitBase.h"
#include "model/organism/TraitValueOwnerImp.h"
#include "model/param/ScalarParameters.h"

#include "jovTools/calc/jovDiscreteProbDist.h"
#include "jovTools/calc/jovRandom.h"
#include "jovTools/files/jovBinaryObject.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <cmath>
#include <string>
#include <map>
#include <vector>

namespace trait_value_test {

using namespace ZylModel;
using namespace OrganismTest;
using jovTools::jovPosition;

namespace {

// A list with one trait of every kind and a holder with a slot for each.
struct Holder : ::testing::Test
{
    // The trait list is declared before the holder built on its address. Members are destroyed in
    // reverse order, so the holder goes first and the traits it was given still exist at that
    // moment.
    TraitOwnerImp traits;
    Trait *colour = nullptr;
    Trait *size = nullptr;
    Trait *home = nullptr;
    Trait *friends = nullptr;
    Trait *samples = nullptr;
    std::unique_ptr<TraitValueOwnerImp> holder;

    // The list gets its five traits before the holder is made, and the holder then gets one slot
    // for each. The slots are only added here, not initialised: Size has the default 3, yet a read
    // of the fresh slot still gives 1e37. Tests that want the defaults call initializeTraitValues
    // themselves.
    void SetUp() override
    {
        TraitCreationInfo d;
        d.name = "Colour";
        d.traitType = DiscreteTraitType;
        d.initType = DefaultValueInit;
        d.states = {"Male", "Female"};
        d.defaultState = "Female";
        colour = traits.addTrait(&d, -1);
        TraitCreationInfo q;
        q.name = "Size";
        q.traitType = QuantTraitType;
        q.initType = DefaultValueInit;
        // Both ends of the range belong to it: 10 is stored and answered true, while 12 is pulled
        // back to 10 and answered false. The default 3 lies inside, so initialising Size changes
        // nothing about it.
        q.bounded = true;
        q.minValue = 0;
        q.maxValue = 10;
        q.defaultValue = 3;
        size = traits.addTrait(&q, -1);
        TraitCreationInfo p;
        p.name = "Home";
        p.traitType = PositionTraitType;
        p.initType = DefaultValueInit;
        p.bounded = true;
        // The range covers 0 to 10 in x and in y, edges included: (10, 0) is accepted and (11, 0)
        // is refused. The default (1, 2) uses two different numbers, so swapped coordinates would
        // show.
        p.range = jovTools::jovRect(0, 10, 0, 10);
        p.defaultPosition = jovPosition(1, 2);
        home = traits.addTrait(&p, -1);
        TraitCreationInfo i;
        i.name = "Friends";
        i.traitType = IndividualTraitType;
        i.initType = DefaultValueInit;
        friends = traits.addTrait(&i, -1);
        TraitCreationInfo l;
        l.name = "Samples";
        l.traitType = QuantListTraitType;
        l.initType = DefaultValueInit;
        samples = traits.addTrait(&l, -1);
        holder.reset(new TraitValueOwnerImp(&traits));
        // The assertion stops SetUp at the first slot that could not be made. A fatal failure in
        // SetUp also keeps the test body from running, so the tests can use all five slots without
        // checking again.
        for (Trait *trait : traits.getAllTraits())
            ASSERT_NE(holder->addTraitValue(trait), nullptr);
    }
};

} // namespace

TEST_F(Holder, WithoutSlotsGettersGiveNoValueAndSettersRefuse)
{
    // This holder shares the fixture's trait list but has no slots, so the traits are known to the
    // list and still have no value here. The name "Unknown" covers the other miss, where no such
    // trait exists at all.
    TraitValueOwnerImp empty(&traits);
    EXPECT_EQ(empty.getQuantTraitValue(size), 1e37f);
    EXPECT_EQ(empty.getQuantTraitValue(jovString("Unknown")), 1e37f);
    EXPECT_EQ(empty.getDiscreteTraitValue(colour), jovString("MODEL ERROR"));
    EXPECT_EQ(empty.getPositionTraitValue(home), jovPosition(1e37f, 1e37f));
    EXPECT_TRUE(empty.getIndividualTraitValue(friends).empty());
    EXPECT_TRUE(empty.getQuantListTraitValue(samples).empty());
    std::list<Individual *> none;
    std::list<float> numbers{1};
    // The calls run while the array is filled, from left to right. They cover setters for each
    // kind, by trait and by name, and also the increment and the position offset, which would need
    // an old value to start from.
    const bool results[] = {
        empty.setQuantTraitValue(size, 1),       empty.setDiscreteTraitValue(colour, "Male"),
        empty.setPositionTraitValue(home, {1, 1}), empty.setIndividualTraitValue(friends, none),
        empty.setQuantListTraitValue(samples, numbers), empty.incrementQuantTraitValue(size),
        empty.addToPositionTraitValue(home, 1, 1),     empty.setQuantTraitValue(jovString("Unknown"), 1),
    };
    for (bool result : results)
        EXPECT_FALSE(result);
    // Read again after the refused calls: a setter must not create the missing slot on its way, so
    // the number is still the no-value 1e37.
    EXPECT_EQ(empty.getQuantTraitValue(size), 1e37f);
    // A fresh slot holds the creation content; asking for another kind gives
    // that kind's no-value content.
    EXPECT_EQ(holder->getQuantTraitValue(size), 1e37f);
    // The kind is checked in both directions: a state trait asked for a number gives 1e37, and a
    // number trait asked for a state gives the "MODEL ERROR" text. Neither read may interpret the
    // slot's content as the wrong kind.
    EXPECT_EQ(holder->getQuantTraitValue(colour), 1e37f);
    EXPECT_EQ(holder->getDiscreteTraitValue(size), jovString("MODEL ERROR"));
}

TEST_F(Holder, SetRulesByKind)
{
    // One step of a running sequence: the call, the number expected in the slot afterwards, and
    // the answer expected from the call. The answer is true only when the number was stored as
    // asked, so a clamped store changes the slot and still answers false.
    struct QuantStep
    {
        const char *what;
        std::function<bool()> act;
        float stored;
        bool result;
    };
    // The steps build on each other and must stay in this order. After 9 is stored, adding 3 gives
    // 12, which is clamped to 10 and answered false; the decrement then gives 9, the increment 10
    // again, which is still within the bounds, and -1 ends at the lower bound 0.
    const QuantStep quant[] = {
        {"set 12", [&] { return holder->setQuantTraitValue(size, 12); }, 10, false},
        {"set 10", [&] { return holder->setQuantTraitValue(size, 10); }, 10, true},
        {"set 9", [&] { return holder->setQuantTraitValue(jovString("Size"), 9); }, 9, true},
        {"add 3 on 9", [&] { return holder->addToQuantTraitValue(size, 3); }, 10, false},
        {"decrement", [&] { return holder->decrementQuantTraitValue(jovString("Size")); }, 9, true},
        {"increment", [&] { return holder->incrementQuantTraitValue(size); }, 10, true},
        {"set -1", [&] { return holder->setQuantTraitValue(size, -1); }, 0, false},
    };
    // The call is made in its own statement before the read, so the second check sees the slot
    // after the step and not before it.
    for (const QuantStep &step : quant) {
        EXPECT_EQ(step.act(), step.result) << step.what;
        EXPECT_EQ(holder->getQuantTraitValue(size), step.stored) << step.what;
    }
    // Not a number: stored as it is, answered false.
    EXPECT_FALSE(holder->setQuantTraitValue(size, std::nanf("")));
    // A not-a-number value is unequal even to itself, so an equality check could never pass here
    // and isnan has to be used.
    EXPECT_TRUE(std::isnan(holder->getQuantTraitValue(size)));

    // A state is matched exactly, including upper and lower case. A refused state has no nearest
    // allowed one to fall back on, so "male" leaves the stored "Male" as it was, unlike a number
    // that is moved to its bound.
    EXPECT_TRUE(holder->setDiscreteTraitValue(colour, "Male"));
    EXPECT_FALSE(holder->setDiscreteTraitValue(colour, "male"));
    EXPECT_EQ(holder->getDiscreteTraitValue(jovString("Colour")), jovString("Male"));

    // The position starts on the edge at (10, 0). The set to x = 11 and the offset to x = 10.5 are
    // both refused, and the last offset (-2, 3) then gives (8, 3). Had 11 or 10.5 been kept, x
    // would come out as 9 or 8.5.
    EXPECT_TRUE(holder->setPositionTraitValue(home, jovPosition(10, 0)));
    EXPECT_FALSE(holder->setPositionTraitValue(home, jovPosition(11, 0)));
    EXPECT_FALSE(holder->addToPositionTraitValue(home, 0.5f, 0));
    EXPECT_TRUE(holder->addToPositionTraitValue(jovString("Home"), -2, 3));
    EXPECT_EQ(holder->getPositionTraitValue(home), jovPosition(8, 3));

    // 1.5 and 2.25 are exact in binary, so the list read back can be compared with plain equality.
    // The trait was made without bounds, and both numbers come back unchanged.
    std::list<float> numbers{1.5f, 2.25f};
    EXPECT_TRUE(holder->setQuantListTraitValue(samples, numbers));
    EXPECT_EQ(holder->getQuantListTraitValue(jovString("Samples")), numbers);
}

TEST_F(Holder, DiscreteStateReadInPlaceFollowsTheStoredState)
{
    TraitValueOwnerImp empty(&traits);
    // The reading by reference needs a valid object to refer to even when there is no state, so a
    // missing slot, a slot of another kind and a null trait each give the "MODEL ERROR" text
    // instead.
    EXPECT_EQ(empty.getDiscreteTraitValueRef(colour), jovString("MODEL ERROR"));
    EXPECT_EQ(holder->getDiscreteTraitValueRef(size), jovString("MODEL ERROR"));
    EXPECT_EQ(holder->getDiscreteTraitValueRef(nullptr), jovString("MODEL ERROR"));

    // Through the interface as the per-step readers use it: the stored
    // state itself, the same one each read, changed by a set.
    TraitValueOwner *asInterface = holder.get();
    // Comparing addresses shows that two reads with no set between them give the same stored
    // object and not a fresh copy. After the set the state is read again through the getter, so
    // the test does not ask that a reference taken earlier survives a store.
    const jovString &state = asInterface->getDiscreteTraitValueRef(colour);
    EXPECT_EQ(&state, &asInterface->getDiscreteTraitValueRef(colour));
    ASSERT_TRUE(holder->setDiscreteTraitValue(colour, "Female"));
    EXPECT_EQ(asInterface->getDiscreteTraitValueRef(colour), jovString("Female"));
    EXPECT_EQ(asInterface->getDiscreteTraitValueRef(colour), holder->getDiscreteTraitValue(colour));
}

TEST_F(Holder, TextForms)
{
    holder->setDiscreteTraitValue(colour, "Male");
    holder->setQuantTraitValue(size, 2.345678f);
    holder->setPositionTraitValue(home, jovPosition(1.5f, 2));
    std::list<float> numbers{1, 2.5f};
    holder->setQuantListTraitValue(samples, numbers);
    // With 3 as the second argument, 2.345678 becomes "2.35", rounded and not cut to 2.34, and 1.5
    // becomes "1.50" with its zero kept. Friends was never set here and still gives a fixed word,
    // so the text does not tell who is in the list. An unknown name gives an empty text.
    const std::pair<const char *, const char *> cases[] = {
        {"Colour", "Male"},   {"Size", "2.35"},          {"Home", "x: 1.50; y: 2.00"},
        {"Friends", "INDIVIDUAL"}, {"Samples", "1.00, 2.50"}, {"Unknown", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(holder->getTraitValueAsString(c.first, 3), jovString(c.second)) << c.first;
}

TEST_F(Holder, IndividualListsListenToTheirMembersAndDropTheDead)
{
    FakeIndividual a, b, c;
    // The two lists overlap in b on purpose. Replacing {a, b} by {b, c} must stop listening to a
    // and start listening to c, and must not lose b while the old list is let go.
    std::list<Individual *> first{&a, &b};
    EXPECT_TRUE(holder->setIndividualTraitValue(friends, first));
    EXPECT_TRUE(a.isListenedBy(holder.get()));
    std::list<Individual *> second{&b, &c};
    EXPECT_TRUE(holder->setIndividualTraitValue(jovString("Friends"), second));
    EXPECT_FALSE(a.isListenedBy(holder.get()));
    EXPECT_TRUE(b.isListenedBy(holder.get()));
    EXPECT_TRUE(c.isListenedBy(holder.get()));
    EXPECT_TRUE(holder->isTraitValue(&c));
    // Nothing is called on the holder here: the death reaches it because it listens to c, and it
    // takes c out of its list by itself. The order of the others stays, which leaves just b.
    c.die();
    EXPECT_EQ(holder->getIndividualTraitValue(friends), (std::list<Individual *>{&b}));
    // The individuals are locals of this test while the holder belongs to the fixture and lives
    // longer. It is therefore detached while b still exists.
    holder->removeAsListener();
    EXPECT_FALSE(b.isListenedBy(holder.get()));
}

TEST_F(Holder, InitialisationStopsWhenARuleKillsTheIndividual)
{
    // The rule of the second trait kills the individual: the later traits keep
    // their creation content.
    static_cast<QuantTraitImp *>(size)->setInitializingRule(new KillingRule);
    FakeIndividual individual;
    auto *site = reinterpret_cast<SimulationSite *>(&individual); // only passed on
    // The traits are initialised in list order: Colour gets "Female", then Size gets its default 3
    // and its rule runs and kills. The value of the trait whose rule killed is still there
    // afterwards, and Home, next in the list, keeps the 1e37 position.
    holder->initializeTraitValues(&individual, site);
    EXPECT_EQ(holder->getDiscreteTraitValue(colour), jovString("Female"));
    EXPECT_EQ(holder->getQuantTraitValue(size), 3);
    EXPECT_EQ(holder->getPositionTraitValue(home), jovPosition(1e37f, 1e37f));

    // Without a site no rule runs and every trait is initialised.
    TraitValueOwnerImp other(&traits);
    for (Trait *trait : traits.getAllTraits())
        other.addTraitValue(trait);
    // The killing rule is still set on Size, so this individual staying alive shows that the rule
    // was left out because of the null site. Home reaching its default (1, 2) shows that the walk
    // went on past Size.
    FakeIndividual alive;
    other.initializeTraitValues(&alive, nullptr);
    EXPECT_TRUE(alive.isAlive());
    EXPECT_EQ(other.getPositionTraitValue(home), jovPosition(1, 2));

    // Copying takes the source's values through this holder's set rules.
    holder->setQuantTraitValue(size, 7);
    other.copyTraitValue(size, holder.get());
    other.copyTraitValue(colour, holder.get());
    EXPECT_EQ(other.getQuantTraitValue(size), 7);
    EXPECT_EQ(other.getDiscreteTraitValue(colour), jovString("Female"));
}

TEST_F(Holder, StoredRecordsReadBackAndRefuseValuesOutsideTheTrait)
{
    FakeIndividual member;
    std::list<Individual *> listed{&member};
    // The numbers are chosen exact in binary (0.5, -2, 7.5), so values that went through the
    // stream can be compared without a tolerance.
    std::list<float> numbers{0.5f, -2};
    holder->setDiscreteTraitValue(colour, "Male");
    holder->setQuantTraitValue(size, 7.5f);
    holder->setPositionTraitValue(home, jovPosition(3, 4));
    holder->setIndividualTraitValue(friends, listed);
    holder->setQuantListTraitValue(samples, numbers);
    jovTools::jovBinaryObject stream("run");
    holder->saveTraitValues(&stream);
    // What was written has to be turned into the input buffer before it can be read. The assertion
    // stops the test here, since reads from a buffer that did not load would say nothing about the
    // holder.
    ASSERT_TRUE(stream.loadInputBuffer());

    // The slots are made before loading, because a record carries a trait's name and value and is
    // stored into this holder's slot for that trait. Without them the setters' rule of refusing a
    // missing slot would stand in the way of the comparison.
    TraitValueOwnerImp restored(&traits);
    for (Trait *trait : traits.getAllTraits())
        restored.addTraitValue(trait);
    // There is one record for each of the five traits, and each starts with the character 't'. The
    // caller reads that mark and loadTraitValue goes on right behind it, with the name. The
    // hand-written records further down therefore start with the name and leave the mark out.
    for (int i = 0; i < 5; ++i) {
        ASSERT_EQ(stream.readNextChar(), 't');
        EXPECT_TRUE(restored.loadTraitValue(&stream));
    }
    EXPECT_EQ(restored.getDiscreteTraitValue(colour), jovString("Male"));
    EXPECT_EQ(restored.getQuantTraitValue(size), 7.5f);
    EXPECT_EQ(restored.getPositionTraitValue(home), jovPosition(3, 4));
    EXPECT_EQ(restored.getQuantListTraitValue(samples), numbers);
    EXPECT_TRUE(restored.getIndividualTraitValue(friends).empty()); // members are not stored

    // Refused: out of bounds (not clamped), a state not allowed, an unknown
    // trait, a record cut short.
    struct Case
    {
        // Each body writes one record as the loader expects it: the trait's name, then the value.
        // A number is one float and a state is a string; a position needs two floats, so "Home"
        // followed by a single one ends too early.
        const char *name;
        std::function<void(jovTools::jovBinaryObject &)> body;
    } cases[] = {
        {"out of bounds", [](jovTools::jovBinaryObject &s) { s.write(jovString("Size")); float v = 12; s.write(&v, 1); }},
        {"bad state", [](jovTools::jovBinaryObject &s) { s.write(jovString("Colour")); s.write(jovString("male")); }},
        {"unknown", [](jovTools::jovBinaryObject &s) { s.write(jovString("Weight")); float v = 1; s.write(&v, 1); }},
        {"cut short", [](jovTools::jovBinaryObject &s) { s.write(jovString("Home")); float v = 1; s.write(&v, 1); }},
    };
    // Each record gets a stream of its own, so a load that stops partway cannot leave remains that
    // the next case would read.
    for (const Case &c : cases) {
        jovTools::jovBinaryObject bad("bad");
        c.body(bad);
        ASSERT_TRUE(bad.loadInputBuffer());
        EXPECT_FALSE(restored.loadTraitValue(&bad)) << c.name;
    }
    // The refused records must leave the earlier values alone. Setting 12 directly would have left
    // Size at 10, so 7.5 here shows that loading does not go through the clamping store.
    EXPECT_EQ(restored.getQuantTraitValue(size), 7.5f);
    EXPECT_EQ(restored.getDiscreteTraitValue(colour), jovString("Male"));
}

// The first values and entries live inside the holder, later ones on the
// heap: in any order of adding, and after slots are replaced (a replaced
// slot starts again from its creation content), every value stays its own.
TEST_F(Holder, ValuesStayApartWhenSlotsAreAddedAndReplacedInAnyOrder)
{
    // The same five traits are added forwards, backwards and mixed, so each kind comes early in
    // one order and late in another, and slots of different kinds become neighbours.
    const std::vector<std::vector<Trait *>> orders = {
        {colour, size, home, friends, samples},
        {samples, friends, home, size, colour},
        {size, home, colour, samples, friends},
    };
    for (size_t k = 0; k < orders.size(); ++k) {
        SCOPED_TRACE(k);
        TraitValueOwnerImp held(&traits);
        // Only the last order reserves its room beforehand. The other two let the holder grow
        // while slots already exist, so both ways of getting the room are covered.
        if (k == 2)
            held.reserveTraitValues(5);
        for (Trait *trait : orders[k])
            ASSERT_NE(held.addTraitValue(trait), nullptr);
        std::list<float> numbers{1, 2, 3};
        ASSERT_TRUE(held.setDiscreteTraitValue(colour, "Male"));
        ASSERT_TRUE(held.setQuantTraitValue(size, 7));
        ASSERT_TRUE(held.setPositionTraitValue(home, {4, 5}));
        ASSERT_TRUE(held.setQuantListTraitValue(samples, numbers));
        // Adding a trait that already has a slot replaces the slot. A state, a number and a list
        // are replaced while Home and Friends are left alone, so a replacement that disturbed a
        // neighbour's content would show in Home's (4, 5).
        for (Trait *replaced : {size, colour, samples}) {
            ASSERT_NE(held.addTraitValue(replaced), nullptr);
        }
        EXPECT_EQ(held.getQuantTraitValue(size), 1e37f);
        EXPECT_EQ(held.getDiscreteTraitValue(colour), jovString("MODEL ERROR"));
        EXPECT_TRUE(held.getQuantListTraitValue(samples).empty());
        EXPECT_EQ(held.getPositionTraitValue(home), jovPosition(4, 5));
        // The replaced slots are used again, with other values than before: 2 instead of 7 and
        // "Female" instead of "Male". An old value coming back, or a store landing in Home's
        // place, would be seen in the reads below.
        ASSERT_TRUE(held.setQuantTraitValue(size, 2));
        ASSERT_TRUE(held.setDiscreteTraitValue(colour, "Female"));
        EXPECT_EQ(held.getQuantTraitValue(size), 2.0f);
        EXPECT_EQ(held.getDiscreteTraitValue(colour), jovString("Female"));
        EXPECT_EQ(held.getPositionTraitValue(home), jovPosition(4, 5));
        EXPECT_TRUE(held.hasTraitValue(friends));
    }
}

namespace {

// An initialising rule that looks at and writes to another trait of the
// holder being filled, recording what it saw.
class ProbingRule : public BehaviorRule
{
public:
    // The rule keeps plain pointers that the test sets before each fill, since a new holder and a
    // new list of notes are used each time. All of them must be set before the rule may run, as
    // doRule follows them without a check.
    TraitValueOwnerImp *holder = nullptr;
    Trait *other = nullptr;
    std::vector<std::string> *seen = nullptr;

    bool doRule(Individual *, SimulationSite *) override
    {
        // The order matters: the slot and its value are looked at before the write. A trait
        // without a slot is noted as "0/", the no-value number and "/0", while one holding 1.5 is
        // noted as "1/1.500000/1". The text thus tells how far the fill had come when the rule
        // ran.
        const bool had = holder->hasTraitValue(other);
        const float before = holder->getQuantTraitValue(other);
        const bool stored = holder->setQuantTraitValue(other, 1.0f);
        seen->push_back(std::to_string(had) + "/" + std::to_string(before) + "/" + std::to_string(stored));
        return true;
    }
};

// The initial number is not checked against the bounds here, and callers use that: 20 with bounds
// 0 to 5 makes a trait whose default has to be clamped when a value is initialised. Unbounded
// traits are made with 0 and 0 as bounds, which must then play no part.
Trait *addQuant(TraitOwnerImp &traits, const char *name, bool copy, bool bounded, float low, float high,
                float initial)
{
    TraitCreationInfo q;
    q.name = name;
    q.traitType = QuantTraitType;
    q.initType = DefaultValueInit;
    q.copyParentValue = copy;
    q.bounded = bounded;
    q.minValue = low;
    q.maxValue = high;
    q.defaultValue = initial;
    return traits.addTrait(&q, -1);
}

// The name is fixed, so a test calls this once at most for each trait list.
Trait *addColour(TraitOwnerImp &traits, bool copy)
{
    TraitCreationInfo d;
    d.name = "Colour";
    d.traitType = DiscreteTraitType;
    d.initType = DefaultValueInit;
    d.copyParentValue = copy;
    d.states = {"Male", "Female"};
    d.defaultState = "Female";
    return traits.addTrait(&d, -1);
}

// A number drawn uniformly between 2 and 8.
Trait *addDrawn(TraitOwnerImp &traits)
{
    // The value comes from the random generator, so initialising this trait uses up draws. The
    // tests rely on that: a fill that drew more often or in another order would change the numbers
    // that follow.
    TraitCreationInfo u;
    u.name = "Drawn";
    u.traitType = QuantTraitType;
    u.initType = DistributionInit;
    u.distributionType = UniformDistribution;
    u.distributionMin = 2;
    u.distributionMax = 8;
    return traits.addTrait(&u, -1);
}

Trait *addHome(TraitOwnerImp &traits, bool copy)
{
    TraitCreationInfo p;
    p.name = "Home";
    p.traitType = PositionTraitType;
    p.initType = DefaultValueInit;
    p.copyParentValue = copy;
    p.bounded = true;
    p.range = jovTools::jovRect(0, 10, 0, 10);
    p.defaultPosition = jovPosition(1, 2);
    return traits.addTrait(&p, -1);
}

Trait *addOfKind(TraitOwnerImp &traits, const char *name, TraitType kind, bool copy)
{
    TraitCreationInfo info;
    info.name = name;
    info.traitType = kind;
    info.initType = DefaultValueInit;
    info.copyParentValue = copy;
    return traits.addTrait(&info, -1);
}

// The list is taken by value, so the caller's order stays as it was. std::less gives a total order
// even for pointers to unrelated objects, which a plain comparison does not promise. Sorting is
// needed because the addresses of freshly made traits can differ from run to run.
std::vector<Trait *> inAddressOrder(std::vector<Trait *> list)
{
    std::sort(list.begin(), list.end(), std::less<Trait *>());
    return list;
}

} // namespace

TEST(NewTraitValues, OnePassFillGivesWhatTheTraitByTraitPathGives)
{
    // Traits of every kind, copied or not, drawn, clamped, and one whose
    // initialising rule reads and writes a trait later in the list.
    TraitOwnerImp traits;
    Trait *colour = addColour(traits, true);
    // Size, Wide and Later cover the ways to get a number: Size is copied or takes its default 3,
    // Wide is not copied and takes 12 without bounds, and Later is copied or has its default 20
    // clamped to 5.
    Trait *size = addQuant(traits, "Size", true, true, 0, 10, 3);
    Trait *drawn = addDrawn(traits);
    Trait *wide = addQuant(traits, "Wide", false, false, 0, 0, 12);
    Trait *home = addHome(traits, true);
    Trait *friends = addOfKind(traits, "Friends", IndividualTraitType, true);
    Trait *samples = addOfKind(traits, "Samples", QuantListTraitType, true);
    Trait *later = addQuant(traits, "Later", true, true, 0, 5, 20);
    const std::vector<Trait *> all = traits.getAllTraits();
    ASSERT_EQ(all.size(), 8u);
    for (Trait *trait : all)
        ASSERT_NE(trait, nullptr);
    // The test keeps its own pointer after handing the rule to the trait, because the one rule
    // serves all the fills and has to be pointed at the current holder before each of them.
    auto *probe = new ProbingRule;
    probe->other = later;
    static_cast<QuantTraitImp *>(wide)->setInitializingRule(probe);

    // The member is declared before the holders that list it, so it outlives them. It is the one
    // individual that the copies can contain, which lets the text below tell it from a wrong
    // pointer.
    FakeIndividual member;
    TraitValueOwnerImp source(&traits);
    for (Trait *trait : all)
        source.addTraitValue(trait);
    // The source's values differ from the defaults, so a copy can be told from an initialised
    // value: Size has 7 against 3, Later 2 against the clamped 5, and Home (3, 4) against (1, 2).
    source.setDiscreteTraitValue(colour, "Male");
    source.setQuantTraitValue(size, 7);
    source.setQuantTraitValue(drawn, 4);
    source.setQuantTraitValue(wide, 11);
    source.setPositionTraitValue(home, jovPosition(3, 4));
    std::list<Individual *> members{&member};
    source.setIndividualTraitValue(friends, members);
    std::list<float> numbers{1, 2};
    source.setQuantListTraitValue(samples, numbers);
    source.setQuantTraitValue(later, 2);

    struct Case
    {
        bool copy;
        bool withSource;
        Trait *held; // a slot the holder has before the fill (null: none)
    };
    // The rows mix three choices: copying asked for or not, a source given or not, and a slot held
    // beforehand. Copying without a source hands null to both paths, which must then still agree.
    // A held Later is the telling one, because Wide's rule reads it before the fill reaches it.
    const Case cases[] = {{false, true, nullptr}, {true, true, nullptr}, {true, false, nullptr},
                          {false, true, size},    {true, true, size},    {false, true, later},
                          {true, true, home},     {false, false, later}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string("copy ") + (c.copy ? "yes" : "no") + ", source " + (c.withSource ? "yes" : "no") +
                     ", held " + (c.held ? c.held->getName().toCString() : "none"));
        TraitValueOwnerImp *from = c.withSource ? &source : nullptr;
        FakeIndividual individual;
        auto *site = reinterpret_cast<SimulationSite *>(&individual); // only passed on
        struct Outcome
        {
            std::vector<std::string> seen;
            std::vector<std::string> values;
            float nextDraw = 0.0f;
        };
        // Runs one complete fill with a new holder and returns what can be seen of it. Both paths
        // start from the same seed and the same held slot, so a difference between the two
        // outcomes can only come from the path taken.
        auto fill = [&](bool onePass) {
            Outcome outcome;
            TraitValueOwnerImp holder(&traits);
            // A held number is set to 1.5, a value that neither the source nor the defaults give.
            // If it survived the fill, where the slot should be replaced, it would stand out in
            // the texts.
            if (c.held) {
                holder.addTraitValue(c.held);
                if (c.held->getTraitType() == QuantTraitType)
                    holder.setQuantTraitValue(c.held, 1.5f);
            }
            probe->holder = &holder;
            probe->seen = &outcome.seen;
            jovRandom::initRandSeed(17);
            if (onePass) {
                holder.fillNewTraitValues(all, from, c.copy, &individual, site);
            } else {
                // The path to compare with adds a slot and fills it before going on to the next
                // trait. When Wide's rule runs, Later has no slot yet unless it was held, and the
                // rule notes "0/" and so on; with Later held it notes "1/1.500000/1". The single
                // pass has to show the rule the same picture.
                holder.reserveTraitValues(all.size());
                for (Trait *trait : all) {
                    holder.addTraitValue(trait);
                    if (c.copy && trait->getCopyParentValue())
                        holder.copyTraitValue(trait, from);
                    else
                        holder.initializeTraitValue(trait, &individual, site);
                }
            }
            // One more draw after the fill shows where the generator stands. It agrees between the
            // paths only if they used up the same amount of randomness, even where the values
            // alone would look equal.
            outcome.nextDraw = jovRandom::random01();
            // The text form does not name the individuals of a list, so they are appended one by
            // one, with the known member told from a pointer to something else. Traits of other
            // kinds give an empty list and add nothing.
            for (Trait *trait : all) {
                std::string text = holder.hasTraitValue(trait) ? "held " : "none ";
                text += holder.getTraitValueAsString(trait->getName(), 6).toCString();
                for (Individual *one : holder.getIndividualTraitValue(trait))
                    text += one == &member ? " member" : " other";
                outcome.values.push_back(text);
            }
            // After a copy the holder listens to the member, which is shared by all the fills and
            // lives on. The holder is detached before it goes out of scope, so the member is not
            // left with a listener that no longer exists.
            holder.removeAsListener();
            return outcome;
        };
        const Outcome general = fill(false);
        const Outcome onePass = fill(true);
        EXPECT_EQ(onePass.values, general.values);
        EXPECT_EQ(onePass.seen, general.seen);
        EXPECT_EQ(onePass.nextDraw, general.nextDraw);
        // "Wide" is never copied: its rule ran once either way.
        EXPECT_EQ(general.seen.size(), 1u);
    }
    source.removeAsListener();
}

TEST(NewTraitValues, ACopyOfASpeciesWithoutGeneticsGetsWhatTheTraitByTraitPathGives)
{
    // Species whose traits all take plain default numbers (clamped or not)
    // and species where one does not (a parent's value copied, a state, too
    // many numbers), their list in rising address order, falling, or the
    // highest first: each copy holds what filling trait by trait gives,
    // also after a default changed between two copies.
    struct Case
    {
        const char *traits; // q plain number, b bounded number clamped, c copied number, s state
        bool copy;
        char order; // r rising address order, f falling, h highest first then rising
    };
    // The rows vary the length of the list, the mix of kinds and the order, and include a species
    // without traits. "qcq" appears with copying on and off: with it the middle number comes from
    // the parent, without it from the default like its neighbours.
    const Case cases[] = {{"q", false, 'r'},   {"qb", false, 'r'},  {"qbq", false, 'r'}, {"qbq", true, 'r'},
                          {"qcq", false, 'r'}, {"qcq", true, 'r'},  {"qqqq", false, 'r'}, {"sq", false, 'r'},
                          {"", false, 'r'},    {"qb", false, 'f'},  {"qbq", false, 'f'}, {"qbq", true, 'h'},
                          {"qqb", false, 'h'}, {"qcq", true, 'f'},  {"qcq", false, 'h'}, {"sq", false, 'f'}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.traits) + (c.copy ? " copied" : "") + " order " + c.order);
        SpeciesImp species("Vole");
        std::vector<Trait *> made;
        int index = 0;
        for (const char *kind = c.traits; *kind; ++kind, ++index) {
            // The running index keeps the names T0, T1 and so on apart, which changeTraitIndex
            // needs because it finds a trait by name. A state takes an index too but has its own
            // fixed name.
            const std::string name = std::string("T") + std::to_string(index);
            if (*kind == 's')
                made.push_back(addColour(species, false));
            else
                made.push_back(addQuant(species, name.c_str(), *kind == 'c', *kind == 'b', 0, 5, 20));
        }
        // The addresses cannot be chosen, so the traits are made first and the list is then
        // arranged by the addresses they got. For three traits in rising order a, b, c, falling
        // gives c, b, a, and rotating the last to the front gives c, a, b. The empty list is kept
        // away from the rotation, as it has no last element.
        std::vector<Trait *> wanted = inAddressOrder(species.getAllTraits());
        if (c.order == 'f')
            std::reverse(wanted.begin(), wanted.end());
        else if (c.order == 'h' && !wanted.empty())
            std::rotate(wanted.begin(), wanted.end() - 1, wanted.end());
        for (size_t at = 0; at < wanted.size(); ++at)
            species.changeTraitIndex(wanted[at]->getName(), int(at));
        const std::vector<Trait *> all = species.getAllTraits();
        // The case is only worth running if the list really has the wanted order, so this is
        // asserted before anything is copied.
        ASSERT_EQ(all, wanted);
        IndividualImp parent(&species);
        for (Trait *trait : all)
            parent.addTraitValue(trait);
        // The parent holds 4 for its numbers, which is none of the defaults used below. A copied
        // value can therefore be told from one initialised to 20, 2.5 or -1, or clamped to 5 or 0.
        for (Trait *trait : all)
            if (trait->getTraitType() == QuantTraitType)
                parent.setQuantTraitValue(trait, 4.0f);
        auto values = [&](TraitValueOwnerImp &holder) {
            std::vector<std::string> out;
            for (Trait *trait : all)
                out.push_back(std::string(holder.hasTraitValue(trait) ? "held " : "none ") +
                              holder.getTraitValueAsString(trait->getName(), 6).toCString());
            return out;
        };
        // One species goes through all three defaults, so anything it keeps between copies must
        // notice the change. With bounds 0 to 5 the clamped number becomes 5, 2.5 and 0, the plain
        // one stays 20, 2.5 and -1, and a copied one is 4 each time when copying is on.
        for (float defaultValue : {20.0f, 2.5f, -1.0f}) {
            SCOPED_TRACE(defaultValue);
            // The default is changed inside the existing initializer, through its parameter. The
            // traits and their order stay the same, so the changed number is the only sign that
            // earlier results no longer hold.
            for (Trait *trait : made)
                if (trait->getTraitType() == QuantTraitType)
                    static_cast<DefaultValQuantInitializer *>(static_cast<QuantTraitImp *>(trait)->getInitializer())
                        ->getDefaultParameter()
                        ->setFloat(defaultValue);
            IndividualImp copy(&species);
            species.copyIndividual(&parent, &copy, false, c.copy, nullptr);
            IndividualImp general(&species);
            general.reserveTraitValues(all.size());
            for (Trait *trait : all) {
                general.addTraitValue(trait);
                if (c.copy && trait->getCopyParentValue())
                    general.copyTraitValue(trait, &parent);
                else
                    general.initializeTraitValue(trait, &general, nullptr);
            }
            EXPECT_EQ(values(copy), values(general));
            // The comparison above would also pass if both individuals lacked the same slot and
            // both said "none", so the slots of the copy are required here by themselves.
            for (Trait *trait : made)
                EXPECT_TRUE(copy.hasTraitValue(trait));
            // Again at the same change count, where the plan made for the
            // copy above serves: the same values, the parent's place.
            parent.placeAt(3.5f, -2.0f);
            IndividualImp again(&species);
            species.copyIndividual(&parent, &again, false, c.copy, nullptr);
            EXPECT_EQ(values(again), values(general));
            EXPECT_EQ(again.positionX(), 3.5f);
            EXPECT_EQ(again.positionY(), -2.0f);
        }
    }
}

namespace {

// Many numbers and one state, held by holders with different slot sets, so
// a trait's remembered slot index is right for one holder and stale (another
// trait's slot, another kind, past the end) for the next.
struct RememberedSlots : ::testing::Test
{
    TraitOwnerImp traits;
    std::vector<Trait *> numbers;
    Trait *state = nullptr;
    Trait *unheld = nullptr;

    void SetUp() override
    {
        // The ten numbers share the bounds 0 to 100, so one table of stores with its expected
        // results fits them all.
        for (int i = 0; i < 10; ++i) {
            TraitCreationInfo q;
            q.name = jovString("N") + jovString::stringFromInt(i);
            q.traitType = QuantTraitType;
            q.initType = DefaultValueInit;
            q.bounded = true;
            q.minValue = 0;
            q.maxValue = 100;
            q.defaultValue = 0;
            numbers.push_back(traits.addTrait(&q, -1));
        }
        TraitCreationInfo d;
        d.name = "State";
        d.traitType = DiscreteTraitType;
        d.initType = DefaultValueInit;
        d.states = {"A", "B"};
        d.defaultState = "A";
        state = traits.addTrait(&d, -1);
        TraitCreationInfo u;
        u.name = "Unheld";
        u.traitType = QuantTraitType;
        u.initType = DefaultValueInit;
        unheld = traits.addTrait(&u, -1);
    }
};

} // namespace

TEST_F(RememberedSlots, EveryReadAndStoreAgreesWithTheHeldValuesWhateverTheTraitRemembers)
{
    // "many": eleven slots (searched by halves, on the heap); "few": three in
    // the holder itself; "none": no slots.
    TraitValueOwnerImp many(&traits), few(&traits), none(&traits);
    // The test's own record of which holder has which number. The reads are checked against it and
    // each store updates it, so a pair missing from it means that the holder has no number for
    // that trait.
    std::map<std::pair<TraitValueOwnerImp *, Trait *>, float> held;
    for (int i = 0; i < 10; ++i) {
        ASSERT_NE(many.addTraitValue(numbers[size_t(i)]), nullptr);
        // The values tell both trait and holder apart: N3 is 3.5 in "many" and 30 in "few".
        // Reading a neighbour's slot, or the other holder's, therefore gives a wrong number and
        // not an equal one by chance.
        ASSERT_TRUE(many.setQuantTraitValue(numbers[size_t(i)], float(i) + 0.5f));
        held[{&many, numbers[size_t(i)]}] = float(i) + 0.5f;
    }
    many.addTraitValue(state);
    ASSERT_TRUE(many.setDiscreteTraitValue(state, "B"));
    // "few" gets N7 before N3, so its slots are added in another order than in "many", and an
    // index that fits one holder points elsewhere in the other.
    for (int i : {7, 3}) {
        few.addTraitValue(numbers[size_t(i)]);
        ASSERT_TRUE(few.setQuantTraitValue(numbers[size_t(i)], float(i) * 10));
        held[{&few, numbers[size_t(i)]}] = float(i) * 10;
    }
    few.addTraitValue(state);
    ASSERT_TRUE(few.setDiscreteTraitValue(state, "A"));
    TraitValueOwnerImp *holders[] = {&many, &few, &none};
    const auto nameOf = [&](TraitValueOwnerImp *holder) {
        return holder == &many ? "many" : holder == &few ? "few" : "none";
    };
    // Besides the held traits, the list has one that starts without a slot in any holder and a
    // null pointer. Both must give the no-value answers whatever index is remembered.
    std::vector<Trait *> asked = numbers;
    asked.push_back(state);
    asked.push_back(unheld);
    asked.push_back(nullptr);
    const auto expectedNumber = [&](TraitValueOwnerImp *holder, Trait *trait) {
        const auto it = held.find({holder, trait});
        return it == held.end() ? NoTraitValue : it->second;
    };
    const auto expectedState = [&](TraitValueOwnerImp *holder, Trait *trait) {
        if (trait != state || holder == &none)
            return jovString("MODEL ERROR");
        return jovString(holder == &many ? "B" : "A");
    };

    // Each trait made to remember every index from 0 to past the end of the
    // biggest holder, then read from each holder in turn (the read itself
    // may change what it remembers).
    for (uint32_t hint = 0; hint < 14; ++hint) {
        for (TraitValueOwnerImp *holder : holders) {
            TraitValueOwner *asInterface = holder;
            for (Trait *trait : asked) {
                SCOPED_TRACE(testing::Message() << "hint " << hint << " holder " << nameOf(holder) << " trait "
                                                << (trait ? trait->getName() : jovString("null")));
                if (trait)
                    trait->setSlotHint(hint);
                // The first read starts from the index set above, and the second goes through the
                // interface with whatever the first one left behind. The index is then set again,
                // so the state read below starts from the intended one as well.
                EXPECT_EQ(holder->getQuantTraitValue(trait), expectedNumber(holder, trait));
                EXPECT_EQ(asInterface->getQuantTraitValue(trait), expectedNumber(holder, trait));
                if (trait)
                    trait->setSlotHint(hint);
                EXPECT_EQ(asInterface->getDiscreteTraitValueRef(trait), expectedState(holder, trait));
                EXPECT_EQ(holder->hasTraitValue(trait), trait && (held.count({holder, trait}) ||
                                                                  (trait == state && holder != &none)));
            }
        }
    }

    // Stores through a right, a stale and a missing remembered index: the
    // number is clamped into the bounds and answered as stored unchanged or
    // not; without a number slot nothing is stored.
    struct Store
    {
        float value;
        float stored;
        bool result;
    };
    // The bounds are 0 to 100: 150 is stored as 100 and -3 as 0, both answered false, while 100
    // itself lies on the bound and is answered true.
    const Store stores[] = {{42, 42, true}, {150, 100, false}, {-3, 0, false}, {100, 100, true}};
    // For "many", 0, 5 and 10 are the first, a middle and the last slot, and 13 lies past the end.
    // For "few" only 0 is a slot it has.
    for (uint32_t hint : {0u, 5u, 10u, 13u}) {
        for (TraitValueOwnerImp *holder : holders) {
            for (Trait *trait : asked) {
                for (const Store &store : stores) {
                    SCOPED_TRACE(testing::Message() << "hint " << hint << " holder " << nameOf(holder) << " value "
                                                    << store.value);
                    if (trait)
                        trait->setSlotHint(hint);
                    // Taken from the test's own record and not from the holder, so the expected
                    // answer does not depend on the code under test. For the state, the unheld
                    // trait and null it is false, and the store must be refused.
                    const bool hasNumber = held.count({holder, trait}) > 0;
                    EXPECT_EQ(holder->setQuantTraitValue(trait, store.value), hasNumber && store.result);
                    // The record takes the clamped number, because that is what later reads must
                    // find. As the last store is 100, the held numbers are all at 100 once these
                    // loops are done.
                    if (hasNumber)
                        held[{holder, trait}] = store.stored;
                    EXPECT_EQ(holder->getQuantTraitValue(trait), expectedNumber(holder, trait));
                }
            }
        }
    }
    // The state slot is never touched by a store of a number.
    EXPECT_EQ(many.getDiscreteTraitValueRef(state), jovString("B"));

    // A slot added later moves the ones behind it: what the traits remember
    // is then stale for this holder, and every read still finds its value.
    for (Trait *trait : asked)
        many.getQuantTraitValue(trait);
    // Until now this trait had a slot in no holder and read as the no-value number. With 5 it is
    // different from the others in "many", which are at 100, while "few" must go on answering that
    // it has no such value.
    ASSERT_NE(many.addTraitValue(unheld), nullptr);
    ASSERT_TRUE(many.setQuantTraitValue(unheld, 5));
    held[{&many, unheld}] = 5;
    for (Trait *trait : asked) {
        EXPECT_EQ(many.getQuantTraitValue(trait), expectedNumber(&many, trait));
        EXPECT_EQ(few.getQuantTraitValue(trait), expectedNumber(&few, trait));
    }
}

namespace {

// An initialising rule that notes what it sees of another trait, then may
// end the individual's life.
class NoteAndKillRule : public BehaviorRule
{
public:
    TraitValueOwnerImp *holder = nullptr;
    Trait *other = nullptr;
    FakeIndividual *victim = nullptr;
    std::vector<std::string> *seen = nullptr;

    bool doRule(Individual *, SimulationSite *) override
    {
        // The note is taken before the write below, so it shows what the fill had left in the
        // other trait. Unlike ProbingRule it does not record whether the store worked; that shows
        // in the final value 2.5 if the walk stops here.
        seen->push_back(std::to_string(holder->hasTraitValue(other)) + "/" +
                        std::to_string(holder->getQuantTraitValue(other)));
        holder->setQuantTraitValue(other, 2.5f);
        // The victim is optional: with null the rule only notes and writes, and the walk goes on.
        // Clearing the flag is enough for the walk to notice the death.
        if (victim)
            victim->alive = false;
        return true;
    }
};

} // namespace

TEST(NewTraitValues, FreshSlotsAndInitialValuesGiveWhatTheGeneralPathGives)
{
    // A new individual's slots made with addNewTraitValue and filled with
    // initializeNewTraitValues, against addTraitValue and
    // initializeTraitValues: drawn, clamped and default values of every
    // kind, a slot held before, and an initialising rule that reads and
    // writes another trait and may kill the individual (the walk stops).
    TraitOwnerImp traits;
    Trait *colour = addColour(traits, false);
    // The defaults are picked for the bounds: 30 is clamped to 10 for Size, -12 stays as it is for
    // the unbounded Wide, and 4 fits Later's range of 0 to 5.
    Trait *size = addQuant(traits, "Size", false, true, 0, 10, 30);
    Trait *drawn = addDrawn(traits);
    Trait *wide = addQuant(traits, "Wide", false, false, 0, 0, -12);
    addHome(traits, false);
    addOfKind(traits, "Samples", QuantListTraitType, false);
    Trait *later = addQuant(traits, "Later", false, true, 0, 5, 4);
    const std::vector<Trait *> all = traits.getAllTraits();
    ASSERT_EQ(all.size(), 7u);
    for (Trait *trait : all)
        ASSERT_NE(trait, nullptr);
    // All slots are made before the first value is initialised, so the rule finds Later's slot
    // with its creation content and its 2.5 is stored. If the individual lives, Later is then
    // initialised to 4; if it dies, the walk stops and 2.5 stays.
    auto *rule = new NoteAndKillRule;
    rule->other = later;
    static_cast<QuantTraitImp *>(wide)->setInitializingRule(rule);

    struct Case
    {
        bool kills;
        bool withSite;
        Trait *held; // a slot the holder has before (null: none)
    };
    const Case cases[] = {{false, true, nullptr}, {true, true, nullptr}, {false, false, nullptr},
                          {false, true, size},    {false, true, colour}, {true, true, later},
                          {false, true, drawn}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string("kills ") + (c.kills ? "yes" : "no") + ", site " + (c.withSite ? "yes" : "no") +
                     ", held " + (c.held ? c.held->getName().toCString() : "none"));
        struct Outcome
        {
            std::vector<std::string> seen;
            std::vector<std::string> values;
            float nextDraw = 0.0f;
        };
        auto fill = [&](bool fresh) {
            Outcome outcome;
            FakeIndividual individual;
            // With a null site the initialising rule must not run at all, and this is why the
            // number of notes expected at the end is one with a site and none without.
            SimulationSite *site = c.withSite ? reinterpret_cast<SimulationSite *>(&individual) : nullptr;
            TraitValueOwnerImp holder(&traits);
            // A slot made beforehand gets a value that is not its default, 1.5 for a number and
            // "Male" for Colour. Both paths add the trait again afterwards, so a value left over
            // in only one of them would show.
            if (c.held) {
                holder.addTraitValue(c.held);
                if (c.held->getTraitType() == QuantTraitType)
                    holder.setQuantTraitValue(c.held, 1.5f);
                else
                    holder.setDiscreteTraitValue(c.held, "Male");
            }
            rule->holder = &holder;
            rule->seen = &outcome.seen;
            rule->victim = c.kills ? &individual : nullptr;
            jovRandom::initRandSeed(23);
            holder.reserveTraitValues(all.size());
            // In reverse, so slots go in front of others as well as behind.
            for (auto it = all.rbegin(); it != all.rend(); ++it) {
                if (fresh)
                    holder.addNewTraitValue(*it);
                else
                    holder.addTraitValue(*it);
            }
            // The fresh path is handed the list of traits, the general one works from the holder
            // alone. Both must visit the traits in the same order, since the rule, the draw and a
            // death in the middle make the order visible.
            if (fresh)
                holder.initializeNewTraitValues(all, &individual, site);
            else
                holder.initializeTraitValues(&individual, site);
            outcome.nextDraw = jovRandom::random01();
            for (Trait *trait : all) {
                std::string text = holder.hasTraitValue(trait) ? "held " : "none ";
                text += holder.getTraitValueAsString(trait->getName(), 6).toCString();
                outcome.values.push_back(text);
            }
            return outcome;
        };
        const Outcome general = fill(false);
        const Outcome fresh = fill(true);
        EXPECT_EQ(fresh.values, general.values);
        EXPECT_EQ(fresh.seen, general.seen);
        EXPECT_EQ(fresh.nextDraw, general.nextDraw);
        EXPECT_EQ(general.seen.size(), c.withSite ? 1u : 0u);
    }
}

namespace {

// A state drawn from a table; a table given later may hold "lost", which is
// not among the trait's states.
Trait *addTabled(TraitOwnerImp &traits, const char *name, float lostWeight)
{
    TraitCreationInfo d;
    d.name = name;
    d.traitType = DiscreteTraitType;
    d.initType = DistributionInit;
    d.states = {"grown", "eaten"};
    d.discreteProbs = {{"grown", 1.0f}, {"eaten", 1.0f}};
    Trait *trait = traits.addTrait(&d, -1);
    if (trait && lostWeight > 0.0f)
        static_cast<ProbabilisticDiscreteInitializer *>(static_cast<DiscreteTraitImp *>(trait)->getInitializer())
            ->setProbabilities({{"grown", 1.0f}, {"eaten", 1.0f}, {"lost", lostWeight}});
    return trait;
}

} // namespace

TEST(NewTraitValues, PlainOnePassGivesWhatTheGeneralPathGivesOrLeavesTheHolderAlone)
{
    // Plain lists (default numbers, clamped or not, default positions and
    // states drawn from a table, one value of which the trait refuses), in
    // address order or not, against addNewTraitValue and
    // initializeNewTraitValues over many draws; every other list or holder is
    // refused with nothing drawn or made.
    TraitOwnerImp traits;
    Trait *countdown = addQuant(traits, "Countdown", false, false, 0, 0, 10);
    Trait *clamped = addQuant(traits, "Clamped", false, true, 0, 5, 30);
    Trait *state = addTabled(traits, "State", 0.0f);
    // The weights are 1, 1 and 2, so "lost" has half of the total. Over the seeds used below,
    // accepted and refused draws can both be expected to turn up.
    Trait *mixed = addTabled(traits, "Mixed", 2.0f);
    Trait *colour = addColour(traits, false);
    Trait *drawn = addDrawn(traits);
    Trait *home = addHome(traits, false);
    Trait *ruled = addQuant(traits, "Ruled", false, false, 0, 0, 1);
    // The pointers of this ProbingRule are never set, so it must not run. Lists containing the
    // trait are expected to be refused, and the loop below then goes on to the next seed without
    // taking the general path.
    static_cast<QuantTraitImp *>(ruled)->setInitializingRule(new ProbingRule);
    // Positions: a default on the edge of its range, an unbounded far one,
    // and one with an initialising rule.
    auto addPlace = [&](const char *name, bool bounded, jovPosition start) {
        // The range is given in both cases but counts only when bounded. (10, 0) lies on its edge
        // and is a position the trait accepts, while (1e37, 1e37) is far outside and is allowed
        // because that trait has no bounds.
        TraitCreationInfo p;
        p.name = name;
        p.traitType = PositionTraitType;
        p.initType = DefaultValueInit;
        p.bounded = bounded;
        p.range = jovTools::jovRect(0, 10, 0, 10);
        p.defaultPosition = start;
        return traits.addTrait(&p, -1);
    };
    Trait *away = addPlace("Away", true, jovPosition(10, 0));
    Trait *far = addPlace("Far", false, jovPosition(1e37f, 1e37f));
    Trait *ruledPlace = addPlace("RuledPlace", false, jovPosition(3, 4));
    // Checked by itself and before the other traits, because the pointer is used for the cast
    // right below.
    ASSERT_NE(ruledPlace, nullptr);
    static_cast<PositionTraitImp *>(ruledPlace)->setInitializingRule(new ProbingRule);
    for (Trait *trait : {countdown, clamped, state, mixed, colour, drawn, home, ruled, away, far})
        ASSERT_NE(trait, nullptr);

    struct Case
    {
        const char *name;
        std::vector<Trait *> list;
        // The answer expected from the single pass. False means more than a result that differs:
        // the holder and the random generator must then be just as they were before the call.
        bool applies;
        Trait *held = nullptr; // a slot the holder has before (null: none)
    };
    // Highest address first, made by sorting and reversing, since the order in which the traits
    // were made does not tell how their addresses lie.
    std::vector<Trait *> backwards = inAddressOrder({countdown, state});
    std::reverse(backwards.begin(), backwards.end());
    std::vector<Trait *> statesBackwards = inAddressOrder({countdown, state, mixed});
    std::reverse(statesBackwards.begin(), statesBackwards.end());
    std::vector<Trait *> placesBackwards = inAddressOrder({far, away, state});
    std::reverse(placesBackwards.begin(), placesBackwards.end());
    // Lists of three apply and the one of four is refused as more than the room. The other
    // refusals each bring in one thing the plain fill does not take: a trait listed twice, a slot
    // already there, a default state, a drawn number, an initialising rule or a null trait.
    const Case cases[] = {
        {"number and state", inAddressOrder({countdown, state}), true},
        {"clamped, refused state, state", inAddressOrder({clamped, mixed, state}), true},
        {"one state", {mixed}, true},
        {"no traits", {}, true},
        {"out of address order", backwards, true},
        {"states out of address order", statesBackwards, true},
        {"listed twice", {state, countdown, state}, false},
        {"slot held before", inAddressOrder({countdown, state}), false, countdown},
        {"more than the room", inAddressOrder({countdown, clamped, state, mixed}), false},
        {"default state", inAddressOrder({countdown, colour}), false},
        {"drawn number", inAddressOrder({state, drawn}), false},
        {"state and position", inAddressOrder({state, home}), true},
        {"positions on an edge and far, out of address order", placesBackwards, true},
        {"position with an initialising rule", inAddressOrder({countdown, ruledPlace}), false},
        {"initialising rule", inAddressOrder({state, ruled}), false},
        {"null trait", {state, nullptr}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Twelve seeds give different draws from the tables, so the traits with a table are seen
        // with more than one outcome. Lists without a table come out the same each time.
        for (long seed = 1; seed <= 12; ++seed) {
            SCOPED_TRACE(seed);
            auto valuesOf = [&](TraitValueOwnerImp &holder) {
                std::vector<std::string> values;
                for (Trait *trait : c.list) {
                    if (!trait)
                        continue;
                    std::string text = holder.hasTraitValue(trait) ? "held " : "none ";
                    values.push_back(text + holder.getTraitValueAsString(trait->getName(), 6).toCString());
                }
                return values;
            };
            TraitValueOwnerImp onePass(&traits);
            if (c.held)
                onePass.addTraitValue(c.held);
            jovRandom::initRandSeed(seed);
            const bool applied = onePass.fillPlainNewTraitValues(c.list);
            // Drawn directly after the fill, whether it applied or not, so that it can be compared
            // with the generator's state after a plain seeding or after the general path.
            const float afterOnePass = jovRandom::random01();
            ASSERT_EQ(applied, c.applies);
            // After seeding again, the first draw equals the one taken above only if the refused
            // fill drew nothing in between. The slots are checked as well: the one held before is
            // still there and no other was made. The null entry counts as false on both sides.
            if (!applied) {
                jovRandom::initRandSeed(seed);
                EXPECT_EQ(afterOnePass, jovRandom::random01());
                for (Trait *trait : c.list)
                    EXPECT_EQ(trait && onePass.hasTraitValue(trait), trait == c.held && trait);
                continue;
            }
            TraitValueOwnerImp general(&traits);
            jovRandom::initRandSeed(seed);
            for (Trait *trait : c.list)
                general.addNewTraitValue(trait);
            // The lists that get this far have no initialising rule, so there is no rule that
            // would need an individual or a site, and null is passed for both.
            general.initializeNewTraitValues(c.list, nullptr, nullptr);
            // The draws are compared as well as the values. A refused state is still drawn, so its
            // draw must count the same on both paths.
            EXPECT_EQ(afterOnePass, jovRandom::random01());
            EXPECT_EQ(valuesOf(onePass), valuesOf(general));
        }
    }
}

namespace {

// An initialising rule that counts its runs and sets a number of the
// individual it runs for.
class CountingRule : public BehaviorRule
{
public:
    Trait *number = nullptr;
    int *runs = nullptr;

    bool doRule(Individual *individual, SimulationSite *) override
    {
        ++*runs;
        // The cast is valid only because both paths in the test pass an IndividualImp as the
        // individual. The rule writes to another trait than the one it is set on, so its effect
        // shows in that trait's value and not just in the count.
        static_cast<IndividualImp *>(individual)->setQuantTraitValue(number, 3.0f);
        return true;
    }
};

} // namespace

TEST(NewTraitValues, NewIndividualsOfASpeciesGetWhatTheGeneralPathGivesAsItsTraitsChange)
{
    // A species without genetics keeps what it worked out for its new
    // individuals' values between them: after each change to its traits
    // (a default, a table, an initialising rule set and removed, traits
    // added, reordered and removed, a drawn number), new individuals hold
    // what the trait-by-trait path gives, with the same draws.
    SpeciesImp species("Vole");
    Trait *countdown = addQuant(species, "Countdown", false, true, 0, 30, 20);
    Trait *state = addTabled(species, "State", 0.0f);
    addHome(species, false);
    ASSERT_NE(countdown, nullptr);
    ASSERT_NE(state, nullptr);
    // This pointer only has to be non-null: without a site no initialising rule would run, and the
    // step that sets the rule would expect runs that never come.
    auto *fakeSite = reinterpret_cast<SimulationSite *>(&species);
    // Changes Countdown's default in place, without making a new trait or initializer. It uses the
    // trait pointer directly, so it may be called only in steps before the one that removes
    // Countdown.
    auto setDefault = [&](float value) {
        static_cast<DefaultValQuantInitializer *>(static_cast<QuantTraitImp *>(countdown)->getInitializer())
            ->getDefaultParameter()
            ->setFloat(value);
    };
    // The trait owns the rule once it is set, and deletes it when removed.
    int runs = 0;
    auto *rule = new CountingRule;
    rule->number = countdown;
    rule->runs = &runs;
    // Tells the check at the end whether a run is expected, and is switched by the same steps that
    // set and remove the rule. It has to follow them exactly, as it is not read back from the
    // trait.
    bool ruleSet = false;
    Trait *later = nullptr;
    struct Step
    {
        const char *name;
        std::function<void()> change;
    };
    // The steps change one species one after the other, so their order is part of the test. The
    // list starts as Countdown, State, Home; Later is added and moved to the front, Countdown
    // goes, More, Most and Drawn come, and the removals at the end leave Later, Home, More, Most,
    // then Later and Home, and finally Later alone.
    const Step steps[] = {
        {"as made", [] {}},
        {"default changed", [&] { setDefault(7); }},
        {"default clamped", [&] { setDefault(50); }},
        {"table with a refused state",
         [&] {
             // "lost" is not a state of the trait and has 3 of the total weight 5, so most draws
             // should now be refused.
             static_cast<ProbabilisticDiscreteInitializer *>(static_cast<DiscreteTraitImp *>(state)->getInitializer())
                 ->setProbabilities({{"grown", 1.0f}, {"eaten", 1.0f}, {"lost", 3.0f}});
         }},
        // Tables replaced in a row may come at an address an earlier one had:
        // what was worked out from that one no longer holds.
        {"tables replaced again, the refused state first",
         [&] {
             auto *drawing = static_cast<ProbabilisticDiscreteInitializer *>(
                 static_cast<DiscreteTraitImp *>(state)->getInitializer());
             // Each round ends with the refused state first, so the order of the entries changes
             // along with the weights, and the table in force afterwards is the one with "lost".
             for (int round = 0; round < 4; ++round) {
                 drawing->setProbabilities({{"grown", 1.0f}, {"eaten", 1.0f}});
                 drawing->setProbabilities({{"lost", 3.0f}, {"eaten", 1.0f}, {"grown", 1.0f}});
             }
         }},
        {"initialising rule set",
         [&] {
             // From here the trait owns the rule. The next step sets null, which deletes it, so
             // this pointer must not be used again after that, and no later step does.
             static_cast<DiscreteTraitImp *>(state)->setInitializingRule(rule);
             ruleSet = true;
         }},
        {"initialising rule removed",
         [&] {
             static_cast<DiscreteTraitImp *>(state)->setInitializingRule(nullptr);
             ruleSet = false;
         }},
        {"trait added", [&] { later = addQuant(species, "Later", false, false, 0, 0, -4); }},
        {"reordered", [&] { species.changeTraitIndex("Later", 0); }},
        {"trait removed", [&] { species.removeTrait("Countdown"); }},
        {"beyond the holder's room",
         [&] {
             addQuant(species, "More", false, false, 0, 0, 1);
             addQuant(species, "Most", false, false, 0, 0, 2);
         }},
        {"drawn number", [&] { addDrawn(species); }},
        // Without draws, numbers and positions only: the slots come from one
        // image, in and beyond the holder's room.
        {"numbers and a place only",
         [&] {
             // Only the traits that draw are taken out, which leaves four: Later, Home, More and
             // Most. That is still more than the holder's room; the next step takes out two more
             // to come below it.
             species.removeTrait("Drawn");
             species.removeTrait("State");
         }},
        {"numbers and a place in the holder's room",
         [&] {
             species.removeTrait("More");
             species.removeTrait("Most");
         }},
        {"a number's default changed",
         [&] {
             static_cast<DefaultValQuantInitializer *>(static_cast<QuantTraitImp *>(later)->getInitializer())
                 ->getDefaultParameter()
                 ->setFloat(9);
         }},
        {"a number only", [&] { species.removeTrait("Home"); }},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        step.change();
        // The list is read again after each change, because traits may have been added, moved or
        // removed. The general path and the texts both go by this list.
        const std::vector<Trait *> all = species.getAllTraits();
        auto valuesOf = [&](IndividualImp &individual) {
            std::vector<std::string> values;
            for (Trait *trait : all)
                values.push_back(std::string(individual.hasTraitValue(trait) ? "held " : "none ") +
                                 individual.getTraitValueAsString(trait->getName(), 6).toCString());
            return values;
        };
        // Several individuals are made after each change. The first comes right after it, the
        // later ones can use what the species has kept since, and each of them is compared with a
        // general path of its own.
        for (long seed = 1; seed <= 6; ++seed) {
            SCOPED_TRACE(seed);
            const int runsBefore = runs;
            jovRandom::initRandSeed(seed);
            IndividualImp made(&species);
            IndividualImp *target = &made;
            species.setupNewIndividual(target, EitherGender, fakeSite);
            const float afterMade = jovRandom::random01();
            // The counter is shared by both paths and runs on through all the steps, so the runs
            // are taken as differences: first those for the individual the species made, then at
            // the end what the general path added.
            const int runsMade = runs - runsBefore;

            jovRandom::initRandSeed(seed);
            IndividualImp general(&species);
            general.reserveTraitValues(all.size());
            for (Trait *trait : all)
                general.addNewTraitValue(trait);
            general.initializeNewTraitValues(all, &general, fakeSite);
            EXPECT_EQ(afterMade, jovRandom::random01());
            EXPECT_EQ(valuesOf(made), valuesOf(general));
            // The rule runs once for each new individual while it is set, and not at all
            // otherwise. The last check asks the same of the general path, whose runs are what
            // remains after taking off the earlier ones.
            EXPECT_EQ(runsMade, ruleSet ? 1 : 0);
            EXPECT_EQ(runs - runsBefore - runsMade, runsMade);
        }
    }
}

} // namespace trait_value_test
