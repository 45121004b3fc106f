// Lasting state texts and the state store that uses them: a lasting text
// reads as the text it was made from, copies share it without counting, and
// storing a state gives the slot exactly what assigning the text gives,
// whatever mix of lasting and counted data the slot and the text hold.
#include "model/organism/LastingText.h"
#include "model/organism/TraitBase.h"
#include "model/organism/TraitOwnerImp.h"
#include "model/organism/TraitValue.h"
#include "model/organism/TraitValueOwnerImp.h"

#include "jovTools/files/jovBinaryObject.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace ZylModel;
using jovTools::jovString;

namespace {

// A text with data of its own (counted, only this owner).
jovString ownText(const char *bytes, int size = -1)
{
    return jovString(QByteArray(bytes, size));
}

// The reference count of the text's data (-1: never counted).
int countOf(const jovString &text)
{
    return const_cast<QByteArray &>(text.toByteArray()).data_ptr()->ref.atomic.loadRelaxed();
}

} // namespace

TEST(LastingText, ReadsAsItsTextIsSharedByBytesAndLeavesLongTextsAsTheyAre)
{
    const std::string longBytes(lastingtext::kLongestLastingText + 1, 'x');
    const std::string longestBytes(lastingtext::kLongestLastingText, 'y');
    // made: a lasting twin is made (else the text is answered as itself,
    // lasting or not).
    struct Case
    {
        jovString text;
        bool made;
        bool lasting;
    };
    const std::vector<Case> cases = {
        {ownText("grown"), true, true},
        {ownText("eaten"), true, true},
        {ownText("a"), true, true},
        {ownText("with\0zero", 9), true, true},
        {ownText(longestBytes.c_str()), true, true},
        {ownText(longBytes.c_str()), false, false},
        {jovString(), false, true},
        {ownText(""), false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toByteArray().left(20).constData());
        const jovString &made = lastingText(c.text);
        EXPECT_EQ(made, c.text);
        EXPECT_EQ(made.Length(), c.text.Length());
        EXPECT_EQ(lastingtext::isLasting(made), c.lasting);
        EXPECT_EQ(&made != &c.text, c.made);
        // The same bytes from another text: the same lasting text.
        if (c.made) {
            const jovString again = ownText(c.text.toByteArray().constData(), c.text.Length());
            EXPECT_EQ(&lastingText(again), &made);
        }
        // The per-thread path answers what the table answers.
        EXPECT_EQ(lastingTextFor(c.text), c.text);
        // Twice: the second from the per-thread memory.
        EXPECT_EQ(lastingtext::dataOf(lastingTextFor(c.text)), lastingtext::dataOf(made));
        EXPECT_EQ(lastingtext::dataOf(lastingTextFor(c.text)), lastingtext::dataOf(made));
        // A changed copy gets data of its own; the lasting text stays.
        jovString copy = made;
        copy += "!";
        EXPECT_EQ(made, c.text);
        EXPECT_EQ(copy, c.text + "!");
    }
    // Ends in a zero byte as any text does.
    EXPECT_STREQ(lastingText(ownText("grown")).toByteArray().constData(), "grown");
}

TEST(LastingText, PerThreadMemoryFollowsTextsThatChangeAndMoreTextsThanItKeeps)
{
    // More sources than remembered, given round and round, one of them
    // reassigned between rounds: every answer has the source's bytes.
    std::vector<jovString> sources;
    for (int i = 0; i < 7; ++i)
        sources.push_back(ownText(("state " + std::to_string(i)).c_str()));
    for (int round = 0; round < 5; ++round) {
        for (const jovString &source : sources) {
            const jovString &twin = lastingTextFor(source);
            EXPECT_EQ(twin, source);
            EXPECT_TRUE(lastingtext::isLasting(twin));
            EXPECT_EQ(lastingtext::dataOf(twin), lastingtext::dataOf(lastingText(source)));
        }
        sources[2] = ownText(("changed " + std::to_string(round)).c_str());
        // The same source asked twice in a row, then changed in place.
        jovString moving = ownText("first");
        EXPECT_EQ(lastingTextFor(moving), jovString("first"));
        moving = ownText("second");
        EXPECT_EQ(lastingTextFor(moving), jovString("second"));
        moving += "!";
        EXPECT_EQ(lastingTextFor(moving), jovString("second!"));
    }
}

TEST(LastingText, StoringAStateGivesTheSlotWhatAssigningTheTextGives)
{
    TraitOwnerImp traits;
    TraitCreationInfo info;
    info.name = "State";
    info.traitType = DiscreteTraitType;
    info.initType = DefaultValueInit;
    info.states = {"grown", "eaten"};
    info.defaultState = "grown";
    Trait *trait = traits.addTrait(&info, -1);
    ASSERT_NE(trait, nullptr);

    // Every kind of data a slot may hold and a text may bring: lasting,
    // counted and shared with others, counted and owned by the text alone,
    // a literal's, the shared empty data; the same data on both sides too.
    enum Kind { Lasting, Shared, Own, Empty, SameAsHeld };
    const char *const names[] = {"lasting", "shared", "own", "empty", "same"};
    auto make = [](Kind kind, const char *bytes, const jovString &sharedWith) {
        switch (kind) {
        case Lasting:
            return lastingText(ownText(bytes));
        case Shared:
            return sharedWith;
        case Own:
            return ownText(bytes);
        case Empty:
            return jovString();
        case SameAsHeld:
            break;
        }
        return jovString();
    };
    const jovString sharedHeld = ownText("eaten");
    const jovString sharedGiven = ownText("grown");
    for (Kind heldKind : {Lasting, Shared, Own, Empty}) {
        for (Kind givenKind : {Lasting, Shared, Own, Empty, SameAsHeld}) {
            SCOPED_TRACE(std::string(names[heldKind]) + " <- " + names[givenKind]);
            const jovString held = make(heldKind, "eaten", sharedHeld);
            const jovString given = givenKind == SameAsHeld ? held : make(givenKind, "grown", sharedGiven);
            const int heldBase = countOf(held);
            const int givenBase = countOf(given);
            // What the assignment does to the counts, with a text in the
            // slot's place.
            int heldDrop = 0;
            int givenRise = 0;
            {
                jovString place = held;
                const int heldThen = countOf(held);
                const int givenThen = countOf(given);
                place = given;
                heldDrop = heldThen - countOf(held);
                givenRise = countOf(given) - givenThen;
            }
            auto slot = std::make_unique<TraitValue>(trait, DiscreteTraitType);
            slot->setState(held);
            ASSERT_EQ(slot->state(), held);
            const int heldThen = countOf(held);
            const int givenThen = countOf(given);
            slot->setState(given);
            // The same text, sharing the given data, as the assignment.
            EXPECT_EQ(slot->state(), given);
            EXPECT_EQ(lastingtext::dataOf(slot->state()), lastingtext::dataOf(given));
            EXPECT_EQ(heldThen - countOf(held), heldDrop);
            EXPECT_EQ(countOf(given) - givenThen, givenRise);
            // Let go of once the slot is gone.
            slot.reset();
            EXPECT_EQ(countOf(held), heldBase);
            EXPECT_EQ(countOf(given), givenBase);
        }
    }
}

TEST(LastingText, FoundStateStoresReadSaveAndShowAsTheGeneralSetter)
{
    TraitOwnerImp traits;
    TraitCreationInfo info;
    info.name = "State";
    info.traitType = DiscreteTraitType;
    info.initType = DefaultValueInit;
    info.states = {"grown", "eaten"};
    info.defaultState = "grown";
    Trait *trait = traits.addTrait(&info, -1);
    ASSERT_NE(trait, nullptr);
    TraitValueOwnerImp fast(&traits);
    TraitValueOwnerImp general(&traits);
    ASSERT_NE(fast.addTraitValue(trait), nullptr);
    ASSERT_NE(general.addTraitValue(trait), nullptr);
    const jovString eaten = ownText("eaten");
    const jovString grown = ownText("grown");
    const std::vector<const jovString *> writes = {&eaten, &grown, &grown, &eaten, &eaten, &grown};
    for (size_t i = 0; i < writes.size(); ++i) {
        const jovString &state = *writes[i];
        // Alternating the two found-state stores.
        if (i % 2 == 0)
            ASSERT_TRUE(fast.setFoundDiscreteState(trait, state));
        else
            ASSERT_TRUE(fast.setHintedAllowedState(trait, state));
        ASSERT_TRUE(general.setDiscreteTraitValue(trait, state));
        EXPECT_TRUE(lastingtext::isLasting(fast.getDiscreteTraitValueRef(trait)));
        EXPECT_EQ(fast.getDiscreteTraitValueRef(trait), general.getDiscreteTraitValueRef(trait));
        EXPECT_EQ(fast.getDiscreteTraitValue(trait), state);
        EXPECT_EQ(fast.getTraitValueAsString("State", 3), general.getTraitValueAsString("State", 3));
        // Saved and read back: the state itself.
        jovTools::jovBinaryObject stream("run");
        fast.saveTraitValues(&stream);
        ASSERT_TRUE(stream.loadInputBuffer());
        TraitValueOwnerImp restored(&traits);
        ASSERT_NE(restored.addTraitValue(trait), nullptr);
        ASSERT_EQ(stream.readNextChar(), 't');
        EXPECT_TRUE(restored.loadTraitValue(&stream));
        EXPECT_EQ(restored.getDiscreteTraitValue(trait), state);
    }
    // The fast holder keeps the lasting text, not the caller's data.
    EXPECT_NE(lastingtext::dataOf(fast.getDiscreteTraitValueRef(trait)), lastingtext::dataOf(grown));
}

TEST(LastingText, StoreWithoutCountingRefusesWhatWouldChangeACountAndChangesNothingThen)
{
    TraitOwnerImp traits;
    TraitCreationInfo info;
    info.name = "State";
    info.traitType = DiscreteTraitType;
    info.initType = DefaultValueInit;
    info.states = {"grown", "eaten"};
    info.defaultState = "grown";
    Trait *trait = traits.addTrait(&info, -1);
    ASSERT_NE(trait, nullptr);
    const jovString lastingGrown = lastingText(ownText("grown"));
    const jovString lastingEaten = lastingText(ownText("eaten"));
    const jovString countedGrown = ownText("grown");
    const jovString countedEaten = ownText("eaten");
    struct Case
    {
        const jovString *held;
        const jovString *given;
        bool done;
    };
    const std::vector<Case> cases = {
        {&lastingEaten, &lastingGrown, true},   {&lastingEaten, &lastingEaten, true},
        {&countedEaten, &countedEaten, true},   {&lastingEaten, &countedGrown, false},
        {&countedEaten, &lastingGrown, false},  {&countedEaten, &countedGrown, false},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        const Case &c = cases[i];
        TraitValue slot(trait, DiscreteTraitType);
        slot.setState(*c.held);
        const int heldCount = countOf(*c.held);
        const int givenCount = countOf(*c.given);
        EXPECT_EQ(slot.setStateWithoutCounting(*c.given), c.done);
        EXPECT_EQ(lastingtext::dataOf(slot.state()), lastingtext::dataOf(c.done ? *c.given : *c.held));
        EXPECT_EQ(countOf(*c.held), heldCount);
        EXPECT_EQ(countOf(*c.given), givenCount);
    }

    // At hand: a lasting text as itself, a text this thread asked for
    // before as its twin, any other text not (nothing is looked up).
    EXPECT_EQ(lastingTextAtHand(lastingGrown), &lastingGrown);
    const jovString asked = ownText("asked before");
    const jovString &twin = lastingTextFor(asked);
    EXPECT_EQ(lastingTextAtHand(asked), &twin);
    EXPECT_EQ(lastingTextAtHand(ownText("never asked")), nullptr);
}
