#pragma once
// One value per trait of a trait list: the store an individual, a running
// site and the run data each derive from. Values are set through the trait's
// allowed values and bounds, initialised through the trait's initializer and
// initialising rule, copied between holders, and individual-list values never
// keep a dead individual (the holder listens to every individual it lists).
//
// Reads and writes by Trait* are the per-step path: no allocation for the
// scalar kinds, no type words. Each trait remembers the slot index where a
// holder last found it; holders of one trait list keep the same slots in the
// same order, so a lookup is mostly one check of that slot (its trait and
// kind in one compare). Only when that slot holds something else does the
// holder scan (or binary-search) its small sorted array of slots. Reading a
// number or a state and storing a number take that check inline; everything
// else goes out of line. The first three slots live in the holder itself (an
// individual rarely carries more traits), so reading them touches no memory
// of its own; more go to one array on the heap.

#include "model/core/IndividualListener.h"
#include "model/core/Prefetch.h"
#include "model/core/TraitValueOwner.h"
#include "model/organism/TraitBase.h"
#include "model/organism/TraitValue.h"

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace jovTools {
class jovDiscreteProbDist;
class jovStreamable;
}

namespace ZylModel {

class Individual;
class ProbabilisticDiscreteInitializer;
class SimulationSite;

class TraitValueOwnerImp : public TraitValueOwner, public IndividualListener
{
public:
    explicit TraitValueOwnerImp(TraitOwnerImp *traits) : mTraits(traits) {}
    // Deletes the values; does not unregister from listed individuals.
    ~TraitValueOwnerImp() override;

    TraitValueOwnerImp(const TraitValueOwnerImp &) = delete;
    TraitValueOwnerImp &operator=(const TraitValueOwnerImp &) = delete;

    TraitOwnerImp *getTraitOwner() override { return mTraits; }
    // Empty for an unknown name; "INDIVIDUAL" for an individual list.
    jovTools::jovString getTraitValueAsString(const jovTools::jovString &traitName, int significantFigures) override;
    // Without a slot (or for another kind): 1e37, "MODEL ERROR", an empty
    // list, (1e37, 1e37).
    ZYL_TRAIT_INLINE float getQuantTraitValue(Trait *trait) override
    {
        if (const TraitValue *value = hintedSlot(trait, QuantTraitType))
            return value->quant();
        return searchedQuantValue(trait);
    }
    float getQuantTraitValue(const jovTools::jovString &traitName) override;
    jovTools::jovString getDiscreteTraitValue(Trait *trait) override;
    jovTools::jovString getDiscreteTraitValue(const jovTools::jovString &traitName) override;
    // The stored state itself (no copy; it holds until the next slot is
    // added); "MODEL ERROR" without a slot.
    ZYL_TRAIT_INLINE const jovTools::jovString &getDiscreteTraitValueRef(Trait *trait) override
    {
        if (const TraitValue *value = hintedSlot(trait, DiscreteTraitType))
            return value->state();
        return searchedStateRef(trait);
    }
    std::list<Individual *> getIndividualTraitValue(Trait *trait) override;
    std::list<Individual *> getIndividualTraitValue(const jovTools::jovString &traitName) override;
    jovTools::jovPosition getPositionTraitValue(Trait *trait) override;
    jovTools::jovPosition getPositionTraitValue(const jovTools::jovString &traitName) override;
    std::list<float> getQuantListTraitValue(Trait *trait) override;
    std::list<float> getQuantListTraitValue(const jovTools::jovString &traitName) override;

    // Setters answer false and change nothing without a slot. Discrete: only
    // one of the trait's states. Quantitative: clamped into the bounds, true
    // only when stored unchanged. Position: refused outside the bounds.
    ZYL_TRAIT_INLINE virtual bool setQuantTraitValue(Trait *trait, float value)
    {
        if (TraitValue *held = hintedSlot(trait, QuantTraitType))
            return storeQuant(held, trait, value);
        return setSearchedQuant(trait, value);
    }
    virtual bool setDiscreteTraitValue(Trait *trait, const jovTools::jovString &state);
    // The trait's slot when it is the one at the trait's hint and holds the
    // kind; null otherwise (the reads above search for it then).
    ZYL_TRAIT_INLINE const TraitValue *hintedValue(const Trait *trait, int kind) const
    {
        return hintedSlot(trait, kind);
    }
    // The slot at the index when it holds the trait (not null) with the
    // kind; null otherwise. For a caller that kept the index of an earlier
    // lookup.
    ZYL_TRAIT_INLINE TraitValue *slotAtIndex(uint32_t index, const Trait *trait, int kind) const
    {
        if (index >= mSlotCount)
            return nullptr;
        TraitValue *at = slotAt(index);
        return at->holds(trait, kind) ? at : nullptr;
    }
    // How many slots the holder keeps in its own room before they go to the
    // heap.
    static constexpr uint32_t roomSlots() { return kInlineSlots; }
    // The first slot when the holder keeps its slots in its own room and
    // holds at least count of them (count at most roomSlots()); null
    // otherwise. For a caller that reads several slots by index.
    ZYL_TRAIT_INLINE TraitValue *roomHolding(uint32_t count) const
    {
        if (mSpilled || mSlotCount < count)
            return nullptr;
        return const_cast<TraitValue *>(reinterpret_cast<const TraitValue *>(mInline));
    }
    // Stores the state, which the caller has found among the trait's
    // states, when the trait's slot is the one at the trait's hint; false,
    // with nothing changed, when the hint misses (setDiscreteTraitValue
    // finds it then).
    ZYL_TRAIT_INLINE bool setHintedAllowedState(Trait *trait, const jovTools::jovString &state)
    {
        TraitValue *held = hintedSlot(trait, DiscreteTraitType);
        if (!held)
            return false;
        held->setState(state);
        return true;
    }
    // What setDiscreteTraitValue does for a state the caller has found among
    // the discrete trait's states: the same store, without the search.
    bool setFoundDiscreteState(Trait *trait, const jovTools::jovString &state)
    {
        TraitValue *held = slot(trait, DiscreteTraitType);
        if (!held)
            return false;
        held->setState(state);
        return true;
    }
    // For the engine's own number trait class: adds the amount to the
    // trait's number when its slot is the one at the trait's hint, brought
    // within the bounds as setQuantTraitValue brings it; false, with nothing
    // changed, when the hint misses (the reads and setters find it then).
    ZYL_TRAIT_INLINE bool addToHintedQuant(Trait *trait, float amount)
    {
        TraitValue *held = hintedSlot(trait, QuantTraitType);
        if (!held)
            return false;
        storeQuant(held, trait, held->quant() + amount);
        return true;
    }
    virtual bool setIndividualTraitValue(Trait *trait, std::list<Individual *> &individuals);
    virtual bool setPositionTraitValue(Trait *trait, jovTools::jovPosition position);
    virtual bool setQuantListTraitValue(Trait *trait, std::list<float> &values);
    // The slot of the trait's number where the trait's hint points, or null
    // when the hint misses (the reads and the store above then search). A
    // caller that knows the holder's class is this one's own reads the
    // number in place and stores through storeQuantInPlace, which bounds it
    // as setQuantTraitValue does: one lookup for a read and a store.
    ZYL_TRAIT_INLINE TraitValue *hintedQuantSlot(const Trait *trait) const
    {
        return hintedSlot(trait, QuantTraitType);
    }
    ZYL_TRAIT_INLINE static bool storeQuantInPlace(TraitValue *held, Trait *trait, float value)
    {
        return storeQuant(held, trait, value);
    }
    virtual bool setQuantTraitValue(const jovTools::jovString &traitName, float value);
    virtual bool setDiscreteTraitValue(const jovTools::jovString &traitName, const jovTools::jovString &state);
    virtual bool setIndividualTraitValue(const jovTools::jovString &traitName, std::list<Individual *> &individuals);
    virtual bool setPositionTraitValue(const jovTools::jovString &traitName, jovTools::jovPosition position);
    virtual bool setQuantListTraitValue(const jovTools::jovString &traitName, std::list<float> &values);
    virtual bool incrementQuantTraitValue(Trait *trait);
    virtual bool incrementQuantTraitValue(const jovTools::jovString &traitName);
    virtual bool decrementQuantTraitValue(Trait *trait);
    virtual bool decrementQuantTraitValue(const jovTools::jovString &traitName);
    // Read, add, store through the setter (so clamped and answered as it does).
    virtual bool addToQuantTraitValue(Trait *trait, float amount);
    virtual bool addToQuantTraitValue(const jovTools::jovString &traitName, float amount);
    virtual bool addToPositionTraitValue(Trait *trait, float dx, float dy);
    virtual bool addToPositionTraitValue(const jovTools::jovString &traitName, float dx, float dy);
    // Every trait of the list in order; stops once a given individual is no
    // longer alive (an initialising rule may kill it).
    virtual void initializeTraitValues(Individual *individual, SimulationSite *site);
    // The trait's initial value through the setter, then its initialising
    // rule when both individual and site are given.
    virtual void initializeTraitValue(Trait *trait, Individual *individual, SimulationSite *site);
    virtual void copyTraitValue(Trait *trait, TraitValueOwnerImp *source);
    // Every value the source holds, each through addTraitValue and
    // copyTraitValue: a slot for its trait, then the source's value.
    void copyAllTraitValues(TraitValueOwnerImp *source);
    // Drops the dead individual from every individual-list value.
    void IndividualHasDied(Individual *individual) override;
    // A slot for the trait with its creation content (replacing any); null
    // for a kind outside 0-4. The slot answered holds until the next one is
    // added.
    virtual TraitValue *addTraitValue(Trait *trait);
    // One 't' record per held value (trait name, then the value by kind;
    // individual lists carry no members), in the order of the values.
    virtual void saveTraitValues(jovTools::jovStreamable *stream);
    // Reads one record after its 't': false for an unknown trait, a value the
    // trait does not allow (quantitative values are not clamped here) or a
    // failed read.
    virtual bool loadTraitValue(jovTools::jovStreamable *stream);

    // Whether the individual is in any individual-list value.
    bool isTraitValue(Individual *individual) const;
    // Stops listening to every listed individual.
    void removeAsListener();
    bool hasTraitValue(Trait *trait) const { return find(trait) != nullptr; }
    // The trait list, read without a virtual call.
    TraitOwnerImp *traitOwner() const { return mTraits; }
    // Room for this many values, so filling them in grows nothing.
    void reserveTraitValues(size_t count)
    {
        if (count > slotCapacity())
            reserveSlots(count);
    }
    // The first individual an individual-list value holds, read in place (no
    // copy of the list); null without a slot or for an empty list.
    Individual *getFirstIndividualTraitValue(Trait *trait) const;
    // Hints to the processor that the values are about to be read (the site
    // step gives them for the next individuals to act): first the slots,
    // then, once they are at hand, what they point to. They change nothing.
    void prefetchTraitList() const
    {
        if (mSpilled)
            prefetchLine(mHeap.slots);
    }
    void prefetchTraitValues() const {}

protected:
    // The trait's slot, or null (also for a null trait).
    TraitValue *find(Trait *trait) const
    {
        if (trait) {
            const uint32_t hint = trait->slotHint();
            if (hint < mSlotCount) {
                TraitValue *at = slotAt(hint);
                if (at->trait() == trait)
                    return at;
            }
        }
        return searchSlot(trait);
    }
    // The slot of a trait when it holds the kind asked for.
    TraitValue *slot(Trait *trait, int kind) const
    {
        if (TraitValue *at = hintedSlot(trait, kind))
            return at;
        return searchedSlot(trait, kind);
    }
    Trait *traitNamed(const jovTools::jovString &name) const;

private:
    // The slot at the trait's hint when it is the trait's slot of that kind;
    // null otherwise (the slot may still be elsewhere).
    ZYL_TRAIT_INLINE TraitValue *hintedSlot(const Trait *trait, int kind) const
    {
        if (!trait)
            return nullptr;
        const uint32_t hint = trait->slotHint();
        if (hint >= mSlotCount)
            return nullptr;
        TraitValue *at = slotAt(hint);
        return at->holds(trait, kind) ? at : nullptr;
    }
    ZYL_TRAIT_INLINE TraitValue *slotAt(uint32_t index) const { return const_cast<TraitValue *>(slots()) + index; }
    // The search behind the hint: finds the slot among all of them and
    // leaves its index as the trait's hint.
    TraitValue *searchSlot(Trait *trait) const;
    TraitValue *searchedSlot(Trait *trait, int kind) const;
    // removeAsListener from the given slot on.
    [[gnu::noinline]] void stopListeningFrom(TraitValue *value, TraitValue *last);
    // The reads and the store when the hint missed.
    float searchedQuantValue(Trait *trait) const;
    const jovTools::jovString &searchedStateRef(Trait *trait) const;
    bool setSearchedQuant(Trait *trait, float value);
    // Stores the number brought within the trait's bounds; true only when it
    // was stored unchanged.
    ZYL_TRAIT_INLINE static bool storeQuant(TraitValue *held, Trait *trait, float value)
    {
        const auto *quant = static_cast<const QuantTraitImp *>(trait);
        held->setQuant(quant->getAllowedValue(value));
        return quant->valueAllowed(value);
    }

    static constexpr unsigned kInlineSlots = 3;
    static constexpr size_t kMostSlots = 65535;

    TraitValue *slots() { return mSpilled ? mHeap.slots : reinterpret_cast<TraitValue *>(mInline); }
    const TraitValue *slots() const
    {
        return mSpilled ? mHeap.slots : reinterpret_cast<const TraitValue *>(mInline);
    }
    TraitValue *slotsEnd() { return slots() + mSlotCount; }
    const TraitValue *slotsEnd() const { return slots() + mSlotCount; }
    size_t slotCapacity() const { return mSpilled ? mHeap.capacity : kInlineSlots; }
    // Room for at least this many slots (std::bad_alloc beyond kMostSlots).
    void reserveSlots(size_t count);
    TraitValue *openSlotAt(size_t index);
    // The first slot whose trait is not below the trait's address.
    TraitValue *lowerBound(Trait *trait);

    TraitOwnerImp *mTraits;
    // The slots, sorted by trait address: in the holder while three are
    // enough, then in one heap array.
    union {
        alignas(8) unsigned char mInline[kInlineSlots * 16];
        struct
        {
            TraitValue *slots;
            size_t capacity;
        } mHeap;
    };
    uint16_t mSlotCount = 0;
    bool mSpilled = false;
    // Kept last: a derived holder may put small fields of its own right
    // behind these.

public:
    // A new individual's values, trait by trait in the order given: the
    // trait's slot, then the source's value when copyValues is set and the
    // trait takes its parent's value, else its initial value and
    // initialising rule (for the individual at the site). The same as
    // addTraitValue followed by copyTraitValue or initializeTraitValue for
    // each trait; a quantitative trait the holder has no slot for yet gets
    // its slot built in place and its value written without a lookup.
    void fillNewTraitValues(const std::vector<Trait *> &traits, TraitValueOwnerImp *source, bool copyValues,
                            Individual *individual, SimulationSite *site);
    // The number fillNewTraitValues stores, with nothing else done, for a
    // trait that takes a plain default number (the engine's own number
    // trait, neither its parent's value nor an initialising rule, either
    // gender, a default-value initializer): true with that number, false for
    // any other trait. Reads the trait only.
    static bool plainDefaultQuant(Trait *trait, bool copyValues, float &value);
    // fillNewTraitValues for a holder without values when every trait, in
    // rising address order, takes a plain default number: their slots with
    // the numbers plainDefaultQuant gave. False, with nothing changed, when
    // the holder has values or lacks the room.
    bool fillPlainDefaults(Trait *const *traits, const float *values, size_t count);

    // Whether destroying the holder's values would free nothing: every value
    // is a number or a position kept in the holder's own room.
    bool valuesNeedNoDestruction() const
    {
        if (mSpilled)
            return false;
        const TraitValue *value = reinterpret_cast<const TraitValue *>(mInline);
        for (const TraitValue *last = value + mSlotCount; value != last; ++value) {
            const int kind = value->kind();
            if (kind != QuantTraitType && kind != PositionTraitType)
                return false;
        }
        return true;
    }

private:
    // A quantitative slot for a trait the holder has none for, built in
    // place at its sorted position; null (nothing changed) when it has one.
    TraitValue *insertNewQuantSlot(Trait *trait);
    // fillNewTraitValues for one trait whose new value is a plain default
    // number it can take behind the slots held: true when done, false (and
    // nothing changed) otherwise.
    bool fillDefaultQuant(Trait *trait, bool copyValues);
    // plainDefaultQuant in line.
    static bool plainDefaultQuantIn(Trait *trait, bool copyValues, float &value);
    // fillNewTraitValues from the trait at first on.
    void fillNewTraitValuesFrom(const std::vector<Trait *> &traits, size_t first, TraitValueOwnerImp *source,
                                bool copyValues, Individual *individual, SimulationSite *site);

public:
    // addTraitValue for a new holder: a quantitative trait it has no slot for
    // yet gets its slot built in place.
    TraitValue *addNewTraitValue(Trait *trait);
    // initializeTraitValues over the given list (the holder's own trait list,
    // read in place), for a holder whose setters and initialisation are this
    // class's own: quantitative and discrete values written without the
    // setter's call,
    // initialising rules called only where a trait has one.
    void initializeNewTraitValues(const std::vector<Trait *> &traits, Individual *individual,
                                  SimulationSite *site);
    // addNewTraitValue for each trait of the list, then
    // initializeNewTraitValues over it, in one pass for an empty holder whose
    // traits are all the engine's own plain ones: numbers starting at their
    // default for either gender, positions at their default and states drawn
    // from a probability table, none with an initialising rule, each listed
    // once and within the room held. The draws come in the order of the list,
    // as they would; each slot is then built in place with its value, in
    // address order (the slots' order); false, with nothing drawn or changed,
    // for any other list or holder.
    bool fillPlainNewTraitValues(const std::vector<Trait *> &traits);
    // What fillPlainNewTraitValues works out from a trait list before it
    // draws: the slots in address order with their numbers, positions or the
    // initializer a state is drawn from, and the draws in list order. Making
    // it reads the traits only, so one plan serves every new holder of the
    // list while no trait, initializer, rule or parameter changes (the
    // engine's change count, model/param/ChangeGeneration.h, tells).
    struct NewValuesPlan
    {
        static constexpr size_t kMostTraits = 8;
        uint8_t count = 0;
        uint8_t drawCount = 0;
        // By slot.
        Trait *traits[kMostTraits] = {};
        uint8_t kinds[kMostTraits] = {};
        bool placed[kMostTraits] = {}; // a position its trait allows
        float numbers[kMostTraits] = {};
        float ys[kMostTraits] = {};
        uint8_t drawOf[kMostTraits] = {}; // a state's draw
        // By draw, in list order.
        const ProbabilisticDiscreteInitializer *tables[kMostTraits] = {};
        // Without draws and with numbers and positions only, the slots
        // come out the same for every new holder: they are built once here
        // (they own nothing) and copied whole.
        bool imaged = false;
        // With draws, the slots of the numbers and positions are built here
        // all the same, the states' slots left blank: a new holder copies
        // them and builds its states' slots in place.
        alignas(TraitValue) unsigned char image[kMostTraits * sizeof(TraitValue)] = {};
        // By draw: the table whose pairs were checked against the state's
        // trait when the plan was made, and which of its first kMostChecked
        // pairs the trait allows (bit i for pair i). A table's pairs never
        // change; a table replaced or one with more pairs is checked draw by
        // draw.
        static constexpr size_t kMostChecked = 32;
        const jovTools::jovDiscreteProbDist *checked[kMostTraits] = {};
        uint32_t allowedPairs[kMostTraits] = {};
        // The slots of the states, in slot order.
        uint8_t stateCount = 0;
        uint8_t stateSlots[kMostTraits] = {};
    };
    // The plan for a list fillPlainNewTraitValues takes in one pass; false
    // for any other list. checkPairs: the states' tables are checked pair by
    // pair now (a plan kept for many holders), else draw by draw.
    static bool planPlainNewTraitValues(const std::vector<Trait *> &traits, NewValuesPlan &plan,
                                        bool checkPairs = true);
    // fillPlainNewTraitValues by the plan of its list: the same draws and
    // slots; false, with nothing drawn or changed, for a holder with values
    // or without the room.
    bool fillPlannedNewTraitValues(const NewValuesPlan &plan);
};

} // namespace ZylModel
