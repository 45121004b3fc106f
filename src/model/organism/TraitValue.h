#pragma once
// One slot of a trait-value holder: the trait, the kind the slot was made
// for (the trait's kind then, so a holder checks it with one compare) and the
// value, sized to its kind. A state, a number or a position lives in the slot
// itself (16 bytes in all); the two list kinds keep their list behind a
// pointer. Slots live in the holder's table and move when it grows: a
// pointer or reference into one holds until the next slot is added.

#include "model/organism/Trait.h"

#include "jovTools/spatial/jovPosition.h"
#include "jovTools/text/jovString.h"

#include <cstdint>
#include <list>
#include <new>

// The few lines of the per-step trait reads are put into their callers even
// where the compiler would rather call them.
#if defined(__GNUC__)
#define ZYL_TRAIT_INLINE inline __attribute__((always_inline))
#else
#define ZYL_TRAIT_INLINE inline
#endif

namespace ZylModel {

class Individual;

// "MODEL ERROR" made once: a new discrete slot shares its text instead of
// allocating its own.
inline const jovTools::jovString &noStateValue()
{
    static const jovTools::jovString text(noStateText());
    return text;
}

class TraitValue
{
public:
    // The creation content of the kind: "MODEL ERROR", 1e37, (1e37, 1e37)
    // or an empty list. The kind must be one of the five.
    TraitValue(Trait *trait, int kind) : mTraitAndKind(reinterpret_cast<uintptr_t>(trait) | uintptr_t(kind))
    {
        static_assert(alignof(Trait) >= 8, "the kind is kept in the low bits of the trait's address");
        construct();
    }
    // The trait's state slot holding the state given (the state's text
    // shared, as setState shares it).
    TraitValue(Trait *trait, const jovTools::jovString &state)
        : mTraitAndKind(reinterpret_cast<uintptr_t>(trait) | uintptr_t(DiscreteTraitType))
    {
        new (&mValue.state) jovTools::jovString(state);
    }
    // The trait's number slot holding the number given (what the slot made
    // for QuantTraitType holds once the number is set).
    TraitValue(Trait *trait, float quant)
        : mTraitAndKind(reinterpret_cast<uintptr_t>(trait) | uintptr_t(QuantTraitType))
    {
        mValue.quant = quant;
    }
    // The trait's position slot holding the point given.
    TraitValue(Trait *trait, float x, float y)
        : mTraitAndKind(reinterpret_cast<uintptr_t>(trait) | uintptr_t(PositionTraitType))
    {
        mValue.xy[0] = x;
        mValue.xy[1] = y;
    }
    ~TraitValue() { destroy(); }
    // Moves the value (the table relocates slots with this); the source is
    // left empty of anything it owned.
    TraitValue(TraitValue &&other) noexcept : mTraitAndKind(other.mTraitAndKind) { takeFrom(other); }
    TraitValue(const TraitValue &) = delete;
    TraitValue &operator=(const TraitValue &) = delete;
    TraitValue &operator=(TraitValue &&) = delete;

    Trait *trait() const { return reinterpret_cast<Trait *>(mTraitAndKind & ~uintptr_t(7)); }
    int kind() const { return int(mTraitAndKind & 7); }
    // Whether this is the trait's slot made for that kind: one compare.
    bool holds(const Trait *trait, int kind) const { return mTraitAndKind == holding(trait, kind); }
    // What holds() compares the slot with, for a caller that keeps it.
    static uintptr_t holding(const Trait *trait, int kind)
    {
        return reinterpret_cast<uintptr_t>(trait) | uintptr_t(kind);
    }
    bool holds(uintptr_t holdingWord) const { return mTraitAndKind == holdingWord; }
    // The slot made again for the trait's present kind, with its creation content.
    void reset(int kind)
    {
        destroy();
        mTraitAndKind = (mTraitAndKind & ~uintptr_t(7)) | uintptr_t(kind);
        construct();
    }

    // Each read or write below is for the slot's own kind only.
    float quant() const { return mValue.quant; }
    void setQuant(float value) { mValue.quant = value; }
    jovTools::jovPosition position() const { return jovTools::jovPosition(mValue.xy[0], mValue.xy[1]); }
    void setPosition(const jovTools::jovPosition &value)
    {
        mValue.xy[0] = value.x;
        mValue.xy[1] = value.y;
    }
    const jovTools::jovString &state() const { return mValue.state; }
    void setState(const jovTools::jovString &value) { mValue.state = value; }
    const std::list<Individual *> &individuals() const { return *mValue.individuals; }
    std::list<Individual *> &individuals() { return *mValue.individuals; }
    const std::list<float> &numbers() const { return *mValue.numbers; }
    std::list<float> &numbers() { return *mValue.numbers; }

private:
    void construct()
    {
        switch (kind()) {
        case DiscreteTraitType:
            new (&mValue.state) jovTools::jovString(noStateValue());
            break;
        case QuantTraitType:
            mValue.quant = NoTraitValue;
            break;
        case PositionTraitType:
            mValue.xy[0] = NoTraitValue;
            mValue.xy[1] = NoTraitValue;
            break;
        case IndividualTraitType:
            mValue.individuals = new std::list<Individual *>();
            break;
        default:
            mValue.numbers = new std::list<float>();
            break;
        }
    }
    void destroy()
    {
        switch (kind()) {
        case DiscreteTraitType:
            mValue.state.~jovString();
            break;
        case IndividualTraitType:
            delete mValue.individuals;
            break;
        case QuantListTraitType:
            delete mValue.numbers;
            break;
        default:
            break;
        }
    }
    void takeFrom(TraitValue &other) noexcept
    {
        switch (kind()) {
        case DiscreteTraitType:
            new (&mValue.state) jovTools::jovString(std::move(other.mValue.state));
            break;
        case IndividualTraitType:
        case QuantListTraitType:
            mValue.pointer = other.mValue.pointer;
            other.mValue.pointer = nullptr;
            break;
        default:
            mValue.xy[0] = other.mValue.xy[0];
            mValue.xy[1] = other.mValue.xy[1];
            break;
        }
    }

    union Payload
    {
        Payload() : pointer(nullptr) {}
        ~Payload() {}
        float quant;
        float xy[2];
        jovTools::jovString state;
        std::list<Individual *> *individuals;
        std::list<float> *numbers;
        void *pointer;
    };

    uintptr_t mTraitAndKind;
    Payload mValue;
};

} // namespace ZylModel
