#include "model/organism/TraitValueOwnerImp.h"

#include "model/core/EngineAlert.h"
#include "model/core/Individual.h"
#include "model/core/ZylModelException.h"
#include "model/organism/DiscreteInitializer.h"
#include "model/organism/QuantInitializer.h"
#include "model/organism/TraitBase.h"
#include "model/organism/TraitOwnerImp.h"
#include "model/organism/TraitValue.h"
#include "model/param/ScalarParameters.h"

#include "jovTools/files/jovStreamable.h"
#include "jovTools/base/jovException.h"
#include "jovTools/calc/jovDiscreteProbDist.h"
#include "jovTools/text/jovNumerics.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <typeinfo>

namespace ZylModel {

using jovTools::jovPosition;
using jovTools::jovString;

namespace {

bool listHas(const std::list<Individual *> &list, Individual *individual)
{
    return std::find(list.begin(), list.end(), individual) != list.end();
}

} // namespace

TraitValueOwnerImp::~TraitValueOwnerImp()
{
    for (TraitValue *value = slots(), *last = slotsEnd(); value != last; ++value)
        value->~TraitValue();
    if (mSpilled)
        ::operator delete(mHeap.slots);
}

void TraitValueOwnerImp::reserveSlots(size_t count)
{
    static_assert(sizeof(TraitValue) == 16 && alignof(TraitValue) <= 8, "three slots fill the holder's own room");
    if (count <= slotCapacity())
        return;
    if (count > kMostSlots)
        throw std::bad_alloc();
    auto *grown = static_cast<TraitValue *>(::operator new(count * sizeof(TraitValue)));
    TraitValue *from = slots();
    for (size_t i = 0; i < mSlotCount; ++i) {
        new (grown + i) TraitValue(std::move(from[i]));
        from[i].~TraitValue();
    }
    if (mSpilled)
        ::operator delete(mHeap.slots);
    mHeap.slots = grown;
    mHeap.capacity = count;
    mSpilled = true;
}

TraitValue *TraitValueOwnerImp::openSlotAt(size_t index)
{
    // Grows the room if needed, then moves the slots from index on one place
    // up; the caller constructs the new slot at the address returned and
    // counts it.
    if (mSlotCount == slotCapacity())
        reserveSlots(std::max<size_t>(size_t(mSlotCount) * 2, 4));
    TraitValue *first = slots();
    for (size_t i = mSlotCount; i > index; --i) {
        new (first + i) TraitValue(std::move(first[i - 1]));
        first[i - 1].~TraitValue();
    }
    return first + index;
}

TraitValue *TraitValueOwnerImp::lowerBound(Trait *trait)
{
    TraitValue *value = slots();
    TraitValue *last = slotsEnd();
    const std::less<Trait *> below;
    while (value != last && below(value->trait(), trait))
        ++value;
    return value;
}

TraitValue *TraitValueOwnerImp::searchSlot(Trait *trait) const
{
    // Most individuals carry a handful of traits: a plain scan beats the
    // binary search there (each trait has one slot, so both find the same).
    // No slot holds a null trait, so a null one is never found.
    const TraitValue *first = slots();
    const TraitValue *last = first + mSlotCount;
    const TraitValue *found = nullptr;
    if (mSlotCount <= 8) {
        for (const TraitValue *at = first; at != last; ++at) {
            if (at->trait() == trait) {
                found = at;
                break;
            }
        }
    } else {
        const std::less<Trait *> below;
        const TraitValue *it =
            std::lower_bound(first, last, trait, [&](const TraitValue &v, Trait *t) { return below(v.trait(), t); });
        if (it != last && it->trait() == trait)
            found = it;
    }
    if (!found)
        return nullptr;
    trait->setSlotHint(uint32_t(found - first));
    return const_cast<TraitValue *>(found);
}

TraitValue *TraitValueOwnerImp::searchedSlot(Trait *trait, int kind) const
{
    TraitValue *value = searchSlot(trait);
    return value && value->kind() == kind ? value : nullptr;
}

Trait *TraitValueOwnerImp::traitNamed(const jovString &name) const
{
    return mTraits ? mTraits->getTrait(name) : nullptr;
}

TraitValue *TraitValueOwnerImp::addTraitValue(Trait *trait)
{
    if (!trait)
        return nullptr;
    const int kind = trait->getTraitType();
    if (kind < DiscreteTraitType || kind > QuantListTraitType)
        return nullptr;
    TraitValue *at = lowerBound(trait);
    if (at != slotsEnd() && at->trait() == trait) {
        at->reset(kind);
        return at;
    }
    // Made first, so a failure leaves the slots as they were.
    TraitValue made(trait, kind);
    TraitValue *room = openSlotAt(size_t(at - slots()));
    TraitValue *placed = new (room) TraitValue(std::move(made));
    ++mSlotCount;
    return placed;
}

// ---- getters ----

float TraitValueOwnerImp::searchedQuantValue(Trait *trait) const
{
    const TraitValue *value = searchedSlot(trait, QuantTraitType);
    return value ? value->quant() : NoTraitValue;
}

float TraitValueOwnerImp::getQuantTraitValue(const jovString &traitName)
{
    return getQuantTraitValue(traitNamed(traitName));
}

jovString TraitValueOwnerImp::getDiscreteTraitValue(Trait *trait)
{
    return getDiscreteTraitValueRef(trait);
}

const jovString &TraitValueOwnerImp::searchedStateRef(Trait *trait) const
{
    const TraitValue *value = searchedSlot(trait, DiscreteTraitType);
    return value ? value->state() : noStateValue();
}

jovString TraitValueOwnerImp::getDiscreteTraitValue(const jovString &traitName)
{
    return getDiscreteTraitValue(traitNamed(traitName));
}

std::list<Individual *> TraitValueOwnerImp::getIndividualTraitValue(Trait *trait)
{
    const TraitValue *value = slot(trait, IndividualTraitType);
    return value ? value->individuals() : std::list<Individual *>();
}

Individual *TraitValueOwnerImp::getFirstIndividualTraitValue(Trait *trait) const
{
    const TraitValue *value = slot(trait, IndividualTraitType);
    return value && !value->individuals().empty() ? value->individuals().front() : nullptr;
}

std::list<Individual *> TraitValueOwnerImp::getIndividualTraitValue(const jovString &traitName)
{
    return getIndividualTraitValue(traitNamed(traitName));
}

jovPosition TraitValueOwnerImp::getPositionTraitValue(Trait *trait)
{
    const TraitValue *value = slot(trait, PositionTraitType);
    return value ? value->position() : jovPosition(NoTraitValue, NoTraitValue);
}

jovPosition TraitValueOwnerImp::getPositionTraitValue(const jovString &traitName)
{
    return getPositionTraitValue(traitNamed(traitName));
}

std::list<float> TraitValueOwnerImp::getQuantListTraitValue(Trait *trait)
{
    const TraitValue *value = slot(trait, QuantListTraitType);
    if (!value)
        return std::list<float>();
    try {
        return value->numbers();
    } catch (const std::bad_alloc &) {
        engineAlert("Trait not found: " + (trait ? trait->getName() : jovString("NULL")), jovString());
        throw ZylModelException("Error accessing or setting a trait value");
    }
}

std::list<float> TraitValueOwnerImp::getQuantListTraitValue(const jovString &traitName)
{
    return getQuantListTraitValue(traitNamed(traitName));
}

jovString TraitValueOwnerImp::getTraitValueAsString(const jovString &traitName, int significantFigures)
{
    Trait *trait = traitNamed(traitName);
    if (!trait)
        return jovString();
    switch (trait->getTraitType()) {
    case DiscreteTraitType:
        return getDiscreteTraitValue(trait);
    case QuantTraitType:
        return jovSigFig(getQuantTraitValue(trait), significantFigures);
    case PositionTraitType: {
        const jovPosition p = getPositionTraitValue(trait);
        return "x: " + jovSigFig(p.x, significantFigures) + "; y: " + jovSigFig(p.y, significantFigures);
    }
    case IndividualTraitType:
        return "INDIVIDUAL";
    case QuantListTraitType: {
        jovString text;
        bool first = true;
        for (float value : getQuantListTraitValue(trait)) {
            if (!first)
                text += ", ";
            text += jovSigFig(value, significantFigures);
            first = false;
        }
        return text;
    }
    default:
        return jovString();
    }
}

// ---- setters ----

bool TraitValueOwnerImp::setSearchedQuant(Trait *trait, float value)
{
    TraitValue *held = searchedSlot(trait, QuantTraitType);
    return held ? storeQuant(held, trait, value) : false;
}

bool TraitValueOwnerImp::setDiscreteTraitValue(Trait *trait, const jovString &state)
{
    TraitValue *held = slot(trait, DiscreteTraitType);
    if (!held || !static_cast<DiscreteTraitImp *>(trait)->valueAllowed(state))
        return false;
    held->setState(state);
    return true;
}

bool TraitValueOwnerImp::setIndividualTraitValue(Trait *trait, std::list<Individual *> &individuals)
{
    TraitValue *held = slot(trait, IndividualTraitType);
    if (!held)
        return false;
    std::list<Individual *> old;
    try {
        old = held->individuals();
        held->individuals() = individuals;
    } catch (const std::bad_alloc &) {
        throw ZylModelException("Error accessing or setting a trait value");
    }
    for (Individual *individual : old) {
        if (individual && !isTraitValue(individual))
            individual->removeListener(this);
    }
    for (Individual *individual : individuals) {
        if (individual)
            individual->addListener(this);
    }
    return true;
}

bool TraitValueOwnerImp::setPositionTraitValue(Trait *trait, jovPosition position)
{
    TraitValue *held = slot(trait, PositionTraitType);
    if (!held || !static_cast<PositionTraitImp *>(trait)->valueAllowed(position))
        return false;
    held->setPosition(position);
    return true;
}

bool TraitValueOwnerImp::setQuantListTraitValue(Trait *trait, std::list<float> &values)
{
    TraitValue *held = slot(trait, QuantListTraitType);
    if (!held)
        return false;
    try {
        held->numbers() = values;
    } catch (const std::bad_alloc &) {
        throw ZylModelException("Error accessing or setting a trait value");
    }
    return true;
}

bool TraitValueOwnerImp::setQuantTraitValue(const jovString &traitName, float value)
{
    return setQuantTraitValue(traitNamed(traitName), value);
}

bool TraitValueOwnerImp::setDiscreteTraitValue(const jovString &traitName, const jovString &state)
{
    return setDiscreteTraitValue(traitNamed(traitName), state);
}

bool TraitValueOwnerImp::setIndividualTraitValue(const jovString &traitName, std::list<Individual *> &individuals)
{
    return setIndividualTraitValue(traitNamed(traitName), individuals);
}

bool TraitValueOwnerImp::setPositionTraitValue(const jovString &traitName, jovPosition position)
{
    return setPositionTraitValue(traitNamed(traitName), position);
}

bool TraitValueOwnerImp::setQuantListTraitValue(const jovString &traitName, std::list<float> &values)
{
    return setQuantListTraitValue(traitNamed(traitName), values);
}

bool TraitValueOwnerImp::addToQuantTraitValue(Trait *trait, float amount)
{
    return setQuantTraitValue(trait, getQuantTraitValue(trait) + amount);
}

bool TraitValueOwnerImp::addToQuantTraitValue(const jovString &traitName, float amount)
{
    return addToQuantTraitValue(traitNamed(traitName), amount);
}

bool TraitValueOwnerImp::incrementQuantTraitValue(Trait *trait)
{
    return addToQuantTraitValue(trait, 1.0f);
}

bool TraitValueOwnerImp::incrementQuantTraitValue(const jovString &traitName)
{
    return incrementQuantTraitValue(traitNamed(traitName));
}

bool TraitValueOwnerImp::decrementQuantTraitValue(Trait *trait)
{
    return addToQuantTraitValue(trait, -1.0f);
}

bool TraitValueOwnerImp::decrementQuantTraitValue(const jovString &traitName)
{
    return decrementQuantTraitValue(traitNamed(traitName));
}

bool TraitValueOwnerImp::addToPositionTraitValue(Trait *trait, float dx, float dy)
{
    jovPosition p = getPositionTraitValue(trait);
    p.x += dx;
    p.y += dy;
    return setPositionTraitValue(trait, p);
}

bool TraitValueOwnerImp::addToPositionTraitValue(const jovString &traitName, float dx, float dy)
{
    return addToPositionTraitValue(traitNamed(traitName), dx, dy);
}

// ---- initialisation and copying ----

void TraitValueOwnerImp::initializeTraitValues(Individual *individual, SimulationSite *site)
{
    if (!mTraits)
        return;
    for (Trait *trait : mTraits->getAllTraits()) {
        initializeTraitValue(trait, individual, site);
        if (individual && !individual->isAlive())
            return;
    }
}

void TraitValueOwnerImp::initializeTraitValue(Trait *trait, Individual *individual, SimulationSite *site)
{
    if (!trait)
        return;
    switch (trait->getTraitType()) {
    case DiscreteTraitType:
        setDiscreteTraitValue(trait, static_cast<DiscreteTraitImp *>(trait)->getInitialTraitValue(individual, site));
        break;
    case QuantTraitType:
        setQuantTraitValue(trait, static_cast<QuantTraitImp *>(trait)->getInitialTraitValue(individual, site));
        break;
    case PositionTraitType:
        setPositionTraitValue(trait, static_cast<PositionTraitImp *>(trait)->getInitialTraitValue(individual, site));
        break;
    case IndividualTraitType: {
        std::list<Individual *> list = static_cast<IndividualTraitImp *>(trait)->getInitialTraitValue(individual, site);
        setIndividualTraitValue(trait, list);
        break;
    }
    case QuantListTraitType: {
        std::list<float> list = static_cast<QuantListTraitImp *>(trait)->getInitialTraitValue(individual, site);
        setQuantListTraitValue(trait, list);
        break;
    }
    default:
        return;
    }
    if (individual && site)
        traitCommon(trait)->doInitializingRule(individual, site);
}

void TraitValueOwnerImp::copyTraitValue(Trait *trait, TraitValueOwnerImp *source)
{
    if (!trait || !source)
        return;
    switch (trait->getTraitType()) {
    case DiscreteTraitType:
        setDiscreteTraitValue(trait, source->getDiscreteTraitValue(trait));
        break;
    case QuantTraitType:
        setQuantTraitValue(trait, source->getQuantTraitValue(trait));
        break;
    case PositionTraitType:
        setPositionTraitValue(trait, source->getPositionTraitValue(trait));
        break;
    case IndividualTraitType: {
        std::list<Individual *> list = source->getIndividualTraitValue(trait);
        setIndividualTraitValue(trait, list);
        break;
    }
    case QuantListTraitType: {
        std::list<float> list = source->getQuantListTraitValue(trait);
        setQuantListTraitValue(trait, list);
        break;
    }
    default:
        break;
    }
}

void TraitValueOwnerImp::copyAllTraitValues(TraitValueOwnerImp *source)
{
    if (!source || source == this)
        return;
    // The traits first: adding slots here moves nothing of the source's, but
    // the walk stays off its slots while values are set.
    std::vector<Trait *> traits;
    traits.reserve(source->mSlotCount);
    for (const TraitValue *value = source->slots(), *last = source->slotsEnd(); value != last; ++value)
        traits.push_back(value->trait());
    reserveTraitValues(traits.size());
    for (Trait *trait : traits) {
        addTraitValue(trait);
        copyTraitValue(trait, source);
    }
}

// ---- individual lists ----

bool TraitValueOwnerImp::isTraitValue(Individual *individual) const
{
    for (const TraitValue *value = slots(), *last = slotsEnd(); value != last; ++value) {
        if (value->kind() == IndividualTraitType && listHas(value->individuals(), individual))
            return true;
    }
    return false;
}

void TraitValueOwnerImp::IndividualHasDied(Individual *individual)
{
    for (TraitValue *value = slots(), *last = slotsEnd(); value != last; ++value) {
        if (value->kind() == IndividualTraitType)
            value->individuals().remove(individual);
    }
}

void TraitValueOwnerImp::removeAsListener()
{
    // Most holders list nobody: one look at each slot's kind, and the walk
    // over listed individuals only from the first list on.
    for (TraitValue *value = slots(), *last = slotsEnd(); value != last; ++value) {
        if (value->kind() == IndividualTraitType) {
            stopListeningFrom(value, last);
            return;
        }
    }
}

void TraitValueOwnerImp::stopListeningFrom(TraitValue *value, TraitValue *last)
{
    for (; value != last; ++value) {
        if (value->kind() != IndividualTraitType)
            continue;
        for (Individual *individual : value->individuals()) {
            if (individual)
                individual->removeListener(this);
        }
    }
}

// ---- stored runs ----

void TraitValueOwnerImp::saveTraitValues(jovTools::jovStreamable *stream)
{
    if (!stream)
        return;
    for (const TraitValue *value = slots(), *last = slotsEnd(); value != last; ++value) {
        stream->write('t');
        stream->write(value->trait()->getName());
        switch (value->kind()) {
        case DiscreteTraitType:
            stream->write(value->state());
            break;
        case QuantTraitType: {
            const float number = value->quant();
            stream->write(&number, 1);
            break;
        }
        case PositionTraitType: {
            const jovPosition p = value->position();
            const float xy[2] = {p.x, p.y};
            stream->write(xy, 2);
            break;
        }
        case QuantListTraitType: {
            const std::list<float> &list = value->numbers();
            const int count = int(list.size());
            stream->write(&count, 1);
            for (float number : list)
                stream->write(&number, 1);
            break;
        }
        default:
            break;
        }
    }
}

bool TraitValueOwnerImp::loadTraitValue(jovTools::jovStreamable *stream)
{
    if (!stream)
        return false;
    try {
        Trait *trait = traitNamed(stream->readNextString());
        if (!trait)
            return false;
        switch (trait->getTraitType()) {
        case DiscreteTraitType: {
            const jovString state = stream->readNextString();
            return setDiscreteTraitValue(trait, state);
        }
        case QuantTraitType: {
            const float number = stream->readNextFloat();
            if (!static_cast<QuantTraitImp *>(trait)->valueAllowed(number))
                return false;
            return setQuantTraitValue(trait, number);
        }
        case PositionTraitType: {
            const float x = stream->readNextFloat();
            const float y = stream->readNextFloat();
            return setPositionTraitValue(trait, jovPosition(x, y));
        }
        case QuantListTraitType: {
            const int count = stream->readNextInt();
            if (count < 0)
                return false;
            std::list<float> list;
            for (int i = 0; i < count; ++i)
                list.push_back(stream->readNextFloat());
            return setQuantListTraitValue(trait, list);
        }
        case IndividualTraitType:
            return true;
        default:
            return false;
        }
    } catch (const jovException &) {
        return false;
    }
}

// ---- a new individual's values ----

TraitValue *TraitValueOwnerImp::insertNewQuantSlot(Trait *trait)
{
    // Traits usually come in the order of their addresses: the slot then
    // goes behind the others.
    const std::less<Trait *> below;
    if (mSlotCount < slotCapacity() && (mSlotCount == 0 || below(slotsEnd()[-1].trait(), trait))) {
        TraitValue *placed = new (slotsEnd()) TraitValue(trait, QuantTraitType);
        ++mSlotCount;
        return placed;
    }
    TraitValue *at = lowerBound(trait);
    if (at != slotsEnd() && at->trait() == trait)
        return nullptr;
    // A quantitative slot owns nothing, so making it cannot fail.
    TraitValue *placed = new (openSlotAt(size_t(at - slots()))) TraitValue(trait, QuantTraitType);
    ++mSlotCount;
    return placed;
}

inline bool TraitValueOwnerImp::plainDefaultQuantIn(Trait *trait, bool copyValues, float &value)
{
    // The engine's own number trait (told by its type record) that takes
    // neither its parent's value nor an initialising rule, for either gender,
    // with a plain default value: the initializer's answer is the default
    // parameter's and has no other effect, so it is read in place.
    if (!trait || &typeid(*trait) != &typeid(QuantTraitImp))
        return false;
    auto *quant = static_cast<QuantTraitImp *>(trait);
    if ((copyValues && quant->QuantTraitImp::getCopyParentValue()) || quant->getInitializingRule() ||
        quant->QuantTraitImp::getGenderExpression() != EitherGender)
        return false;
    const QuantInitializer *initializer = quant->getInitializer();
    if (!initializer || &typeid(*initializer) != &typeid(DefaultValQuantInitializer))
        return false;
    const FloatParameter *given = static_cast<const DefaultValQuantInitializer *>(initializer)->getDefaultParameter();
    if (!given)
        return false;
    // The initial value within the bounds, stored within the bounds.
    value = quant->getAllowedValue(quant->getAllowedValue(given->getFloat()));
    return true;
}

bool TraitValueOwnerImp::plainDefaultQuant(Trait *trait, bool copyValues, float &value)
{
    return plainDefaultQuantIn(trait, copyValues, value);
}

inline bool TraitValueOwnerImp::fillDefaultQuant(Trait *trait, bool copyValues)
{
    float value;
    if (!plainDefaultQuantIn(trait, copyValues, value))
        return false;
    // Its slot goes behind the others when the trait comes after them in
    // address order and there is room.
    if (mSlotCount >= slotCapacity() || (mSlotCount != 0 && !std::less<Trait *>()(slotsEnd()[-1].trait(), trait)))
        return false;
    TraitValue *made = new (slotsEnd()) TraitValue(trait, QuantTraitType);
    ++mSlotCount;
    made->setQuant(value);
    return true;
}

bool TraitValueOwnerImp::fillPlainDefaults(Trait *const *traits, const float *values, size_t count)
{
    if (mSlotCount != 0 || count > slotCapacity())
        return false;
    TraitValue *slot = slots();
    for (size_t i = 0; i < count; ++i)
        new (slot + i) TraitValue(traits[i], values[i]);
    mSlotCount = uint16_t(count);
    return true;
}

[[gnu::noinline]] void TraitValueOwnerImp::fillNewTraitValuesFrom(const std::vector<Trait *> &traits, size_t first,
                                                                 TraitValueOwnerImp *source, bool copyValues,
                                                                 Individual *individual, SimulationSite *site)
{
    const std::less<Trait *> below;
    // The value of the number slot just made at index (copied from the
    // source, or the trait's initial one), bounded, and the trait's
    // initialising rule; the slot is found again only if reading the value
    // added one.
    auto fillQuantSlot = [&](QuantTraitImp *quant, size_t index, bool copied) {
        const uint16_t count = mSlotCount;
        float value;
        if (copied) {
            if (!source)
                return;
            value = source->getQuantTraitValue(quant);
        } else {
            value = quant->getInitialTraitValue(individual, site);
        }
        TraitValue *held = mSlotCount == count ? slots() + index : slot(quant, QuantTraitType);
        if (held)
            held->setQuant(quant->getAllowedValue(value));
        auto *common = static_cast<TraitCommon *>(quant);
        if (!copied && individual && site && common->getInitializingRule())
            common->doInitializingRule(individual, site);
    };
    for (size_t i = first; i < traits.size(); ++i) {
        Trait *trait = traits[i];
        // The engine's own number trait (told by its type record) in address
        // order behind the slots held, with room for it: the same steps as
        // below with its kind and copy flag read without calls.
        if (trait && &typeid(*trait) == &typeid(QuantTraitImp) && mSlotCount < slotCapacity() &&
            (mSlotCount == 0 || below(slotsEnd()[-1].trait(), trait))) {
            auto *quant = static_cast<QuantTraitImp *>(trait);
            const uint16_t index = mSlotCount;
            new (slotsEnd()) TraitValue(trait, QuantTraitType);
            mSlotCount = uint16_t(index + 1);
            fillQuantSlot(quant, index, copyValues && quant->QuantTraitImp::getCopyParentValue());
            continue;
        }
        TraitValue *held = nullptr;
        if (trait && trait->getTraitType() == QuantTraitType) {
            // Traits in address order go behind the others without a call.
            if (mSlotCount < slotCapacity() && (mSlotCount == 0 || below(slotsEnd()[-1].trait(), trait))) {
                held = new (slotsEnd()) TraitValue(trait, QuantTraitType);
                ++mSlotCount;
            } else {
                held = insertNewQuantSlot(trait);
            }
        }
        if (!held) {
            addTraitValue(trait);
            if (copyValues && trait->getCopyParentValue())
                copyTraitValue(trait, source);
            else
                initializeTraitValue(trait, individual, site);
            continue;
        }
        fillQuantSlot(static_cast<QuantTraitImp *>(trait), size_t(held - slots()),
                      copyValues && trait->getCopyParentValue());
    }
}

// Flattened: the slots of the leading traits are built in place.
[[gnu::flatten]] void TraitValueOwnerImp::fillNewTraitValues(const std::vector<Trait *> &traits,
                                                             TraitValueOwnerImp *source, bool copyValues,
                                                             Individual *individual, SimulationSite *site)
{
    const size_t count = traits.size();
    if (count > slotCapacity())
        reserveSlots(count);
    // The leading traits filled with nothing called out, then the rest one
    // by one.
    size_t i = 0;
    while (i < count && fillDefaultQuant(traits[i], copyValues))
        ++i;
    if (i < count)
        fillNewTraitValuesFrom(traits, i, source, copyValues, individual, site);
}

TraitValue *TraitValueOwnerImp::addNewTraitValue(Trait *trait)
{
    if (trait && trait->getTraitType() == QuantTraitType)
        if (TraitValue *made = insertNewQuantSlot(trait))
            return made;
    return addTraitValue(trait);
}

void TraitValueOwnerImp::initializeNewTraitValues(const std::vector<Trait *> &traits, Individual *individual,
                                                  SimulationSite *site)
{
    // By index, the count taken once: the list is not copied, and a rule
    // that changed it could not make the walk leave it.
    const size_t count = traits.size();
    for (size_t i = 0; i < count && i < traits.size(); ++i) {
        Trait *trait = traits[i];
        if (trait && trait->getTraitType() == QuantTraitType) {
            // initializeTraitValue for a quantitative trait, its setter and
            // initialising rule read in place.
            auto *quant = static_cast<QuantTraitImp *>(trait);
            const float value = quant->getInitialTraitValue(individual, site);
            if (TraitValue *held = slot(trait, QuantTraitType))
                held->setQuant(quant->getAllowedValue(value));
            auto *common = static_cast<TraitCommon *>(quant);
            if (individual && site && common->getInitializingRule())
                common->doInitializingRule(individual, site);
        } else if (trait && trait->getTraitType() == DiscreteTraitType) {
            // The same for a discrete trait: a state the trait allows.
            auto *discrete = static_cast<DiscreteTraitImp *>(trait);
            const jovString state = discrete->getInitialTraitValue(individual, site);
            TraitValue *held = slot(trait, DiscreteTraitType);
            if (held && discrete->valueAllowed(state))
                held->setState(state);
            auto *common = static_cast<TraitCommon *>(discrete);
            if (individual && site && common->getInitializingRule())
                common->doInitializingRule(individual, site);
        } else {
            initializeTraitValue(trait, individual, site);
        }
        if (individual && !individual->isAlive())
            return;
    }
}

namespace {

// The initializer a state trait draws its new value from (the engine's own
// trait and initializer, no initialising rule, a table held); null
// otherwise.
const ProbabilisticDiscreteInitializer *plainTableOf(Trait *trait)
{
    auto *discrete = static_cast<DiscreteTraitImp *>(trait);
    const DiscreteInitializer *initializer = discrete->getInitializer();
    if (discrete->getInitializingRule() || !initializer ||
        &typeid(*initializer) != &typeid(ProbabilisticDiscreteInitializer))
        return nullptr;
    const auto *drawing = static_cast<const ProbabilisticDiscreteInitializer *>(initializer);
    return drawing->getDistribution() ? drawing : nullptr;
}

} // namespace

bool TraitValueOwnerImp::planPlainNewTraitValues(const std::vector<Trait *> &traits, NewValuesPlan &plan,
                                                 bool checkPairs)
{
    // A handful of traits at most (longer lists take the general way).
    constexpr size_t kMostPlain = NewValuesPlan::kMostTraits;
    const size_t count = traits.size();
    plan.count = 0;
    plan.drawCount = 0;
    if (count > kMostPlain)
        return false;
    // Every trait checked before anything is drawn or built: a number's
    // value (a draw changes no parameter) or the initializer a state is
    // drawn from is kept for the pass. The slots' order is the list's places
    // sorted by trait address (a trait listed twice takes the general way).
    float numbers[kMostPlain] = {}; // a number's value, or a position's x
    float ys[kMostPlain] = {};      // a position's y
    bool places[kMostPlain];        // whether the trait is a position
    const ProbabilisticDiscreteInitializer *tables[kMostPlain];
    size_t order[kMostPlain];
    const std::less<Trait *> below;
    for (size_t i = 0; i < count; ++i) {
        Trait *trait = traits[i];
        if (!trait)
            return false;
        size_t at = i;
        while (at > 0 && below(trait, traits[order[at - 1]])) {
            order[at] = order[at - 1];
            --at;
        }
        if (at > 0 && traits[order[at - 1]] == trait)
            return false;
        order[at] = i;
        tables[i] = nullptr;
        places[i] = false;
        if (plainDefaultQuantIn(trait, false, numbers[i]))
            continue;
        if (&typeid(*trait) == &typeid(PositionTraitImp)) {
            // The engine's own position trait: its initializer is always its
            // default, brought within the range (no draw); without an
            // initialising rule that is all its initialisation does.
            auto *position = static_cast<PositionTraitImp *>(trait);
            if (position->getInitializingRule())
                return false;
            const jovPosition start = position->getInitialTraitValue(nullptr, nullptr);
            numbers[i] = start.x;
            ys[i] = start.y;
            places[i] = true;
            continue;
        }
        if (&typeid(*trait) == &typeid(DiscreteTraitImp))
            tables[i] = plainTableOf(trait);
        if (!tables[i])
            return false;
    }
    // The draws in the order of the list; the slots in address order.
    uint8_t drawOfTrait[kMostPlain];
    for (size_t i = 0; i < count; ++i) {
        if (tables[i]) {
            drawOfTrait[i] = plan.drawCount;
            plan.tables[plan.drawCount++] = tables[i];
        }
    }
    for (size_t k = 0; k < count; ++k) {
        const size_t i = order[k];
        Trait *trait = traits[i];
        plan.traits[k] = trait;
        plan.numbers[k] = numbers[i];
        plan.ys[k] = ys[i];
        plan.placed[k] = false;
        plan.drawOf[k] = 0;
        if (places[i]) {
            plan.kinds[k] = PositionTraitType;
            plan.placed[k] =
                static_cast<const PositionTraitImp *>(trait)->valueAllowed(jovPosition(numbers[i], ys[i]));
        } else if (!tables[i]) {
            plan.kinds[k] = QuantTraitType;
        } else {
            plan.kinds[k] = DiscreteTraitType;
            plan.drawOf[k] = drawOfTrait[i];
        }
    }
    plan.count = uint8_t(count);
    // Every slot but the states' built once; the states' slots stay blank.
    plan.stateCount = 0;
    auto *image = reinterpret_cast<TraitValue *>(plan.image);
    for (size_t k = 0; k < count; ++k) {
        if (plan.kinds[k] == PositionTraitType) {
            if (plan.placed[k])
                new (image + k) TraitValue(plan.traits[k], plan.numbers[k], plan.ys[k]);
            else
                new (image + k) TraitValue(plan.traits[k], NoTraitValue, NoTraitValue);
        } else if (plan.kinds[k] == QuantTraitType) {
            new (image + k) TraitValue(plan.traits[k], plan.numbers[k]);
        } else {
            std::memset(static_cast<void *>(image + k), 0, sizeof(TraitValue));
            plan.stateSlots[plan.stateCount++] = uint8_t(k);
        }
    }
    plan.imaged = plan.drawCount == 0;
    // Which pairs of each table the state's trait allows, as the table
    // stands now (for a plan kept for many holders).
    for (size_t d = 0; d < plan.drawCount; ++d) {
        plan.checked[d] = nullptr;
        plan.allowedPairs[d] = 0;
    }
    for (size_t s = 0; checkPairs && s < plan.stateCount; ++s) {
        const size_t k = plan.stateSlots[s];
        const size_t d = plan.drawOf[k];
        const jovTools::jovDiscreteProbDist *table = plan.tables[d]->getDistribution();
        const std::vector<jovTools::DiscreteProb> &pairs = table->getPairs();
        if (pairs.size() > NewValuesPlan::kMostChecked)
            continue;
        const auto *discrete = static_cast<const DiscreteTraitImp *>(plan.traits[k]);
        uint32_t allowed = 0;
        for (size_t i = 0; i < pairs.size(); ++i)
            if (discrete->valueAllowed(pairs[i].value))
                allowed |= uint32_t(1) << i;
        plan.checked[d] = table;
        plan.allowedPairs[d] = allowed;
    }
    return true;
}

namespace {

// The plan's slots copied slot by slot (a handful of fixed-size copies
// rather than one of a size known only now).
inline void copySlotImage(TraitValue *to, const TraitValueOwnerImp::NewValuesPlan &plan, size_t count)
{
    for (size_t k = 0; k < count; ++k)
        std::memcpy(static_cast<void *>(to + k), plan.image + k * sizeof(TraitValue), sizeof(TraitValue));
}

} // namespace

bool TraitValueOwnerImp::fillPlannedNewTraitValues(const NewValuesPlan &plan)
{
    const size_t count = plan.count;
    if (mSlotCount != 0 || count > slotCapacity())
        return false;
    // Numbers and positions own nothing (their slots need no destruction):
    // the slots are the image's bytes.
    if (plan.imaged) {
        copySlotImage(slots(), plan, count);
        mSlotCount = uint16_t(count);
        return true;
    }
    // The tables as they stand now, then one draw over each, in the order
    // of the list.
    const jovTools::jovDiscreteProbDist *tables[NewValuesPlan::kMostTraits];
    for (size_t d = 0; d < plan.drawCount; ++d) {
        tables[d] = plan.tables[d]->getDistribution();
        if (!tables[d])
            return false;
    }
    const jovTools::DiscreteProb *drawn[NewValuesPlan::kMostTraits];
    for (size_t d = 0; d < plan.drawCount; ++d)
        drawn[d] = tables[d]->pickRandomPair();
    // The numbers' and positions' slots as built in the plan, then each
    // state's slot in place: a drawn state the trait allows is stored.
    TraitValue *const value = slots();
    copySlotImage(value, plan, count);
    for (size_t s = 0; s < plan.stateCount; ++s) {
        const size_t k = plan.stateSlots[s];
        const size_t d = plan.drawOf[k];
        Trait *trait = plan.traits[k];
        const jovTools::DiscreteProb *pair = drawn[d];
        if (pair && tables[d] == plan.checked[d]) {
            if ((plan.allowedPairs[d] >> (pair - tables[d]->getPairs().data())) & 1u)
                new (value + k) TraitValue(trait, pair->value);
            else
                new (value + k) TraitValue(trait, DiscreteTraitType);
            continue;
        }
        const jovString none;
        const jovString &state = pair ? pair->value : none;
        if (static_cast<const DiscreteTraitImp *>(trait)->valueAllowed(state))
            new (value + k) TraitValue(trait, state);
        else
            new (value + k) TraitValue(trait, DiscreteTraitType);
    }
    mSlotCount = uint16_t(count);
    return true;
}

bool TraitValueOwnerImp::fillPlainNewTraitValues(const std::vector<Trait *> &traits)
{
    if (mSlotCount != 0 || traits.size() > slotCapacity())
        return false;
    NewValuesPlan plan;
    return planPlainNewTraitValues(traits, plan, false) && fillPlannedNewTraitValues(plan);
}

} // namespace ZylModel
