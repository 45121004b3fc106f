#include "model/organism/TraitValueOwnerImp.h"

#include "model/core/EngineAlert.h"
#include "model/core/Individual.h"
#include "model/core/ZylModelException.h"
#include "model/organism/TraitBase.h"
#include "model/organism/TraitOwnerImp.h"
#include "model/organism/TraitValue.h"

#include "jovTools/files/jovStreamable.h"
#include "jovTools/base/jovException.h"
#include "jovTools/text/jovNumerics.h"

#include <algorithm>
#include <new>

namespace ZylModel {

using jovTools::jovPosition;
using jovTools::jovString;

namespace {

bool byTrait(const std::pair<Trait *, TraitValue *> &entry, Trait *trait)
{
    return std::less<Trait *>()(entry.first, trait);
}

bool listHas(const std::list<Individual *> &list, Individual *individual)
{
    return std::find(list.begin(), list.end(), individual) != list.end();
}

} // namespace

TraitValueTable::~TraitValueTable()
{
    if (mData != mInline)
        delete[] mData;
}

void TraitValueTable::reserve(size_t count)
{
    if (count <= mCapacity)
        return;
    if (count > 0xffffffffu)
        throw std::bad_alloc();
    Entry *grown = new Entry[count];
    std::copy(begin(), end(), grown);
    if (mData != mInline)
        delete[] mData;
    mData = grown;
    mCapacity = unsigned(count);
}

void TraitValueTable::insert(Entry *position, const Entry &entry)
{
    const size_t at = size_t(position - mData);
    if (mSize == mCapacity)
        reserve(size_t(mCapacity) * 2);
    std::copy_backward(mData + at, mData + mSize, mData + mSize + 1);
    mData[at] = entry;
    ++mSize;
}

TraitValueOwnerImp::TraitValueOwnerImp(TraitOwnerImp *traits) : mTraits(traits) {}

TraitValueOwnerImp::~TraitValueOwnerImp()
{
    for (auto &entry : mValues)
        releaseValue(entry.second);
}

template <class ValueClass>
TraitValue *TraitValueOwnerImp::makeValue()
{
    static_assert(alignof(ValueClass) <= 8, "a value in the holder's block needs at most 8-byte alignment");
    constexpr size_t size = (sizeof(ValueClass) + 7) & ~size_t(7);
    if (size_t(mInlineUsed) + size <= kInlineValueBytes) {
        void *where = mInlineValues + mInlineUsed;
        mInlineUsed = static_cast<unsigned char>(mInlineUsed + size);
        return new (where) ValueClass();
    }
    return new ValueClass();
}

void TraitValueOwnerImp::releaseValue(TraitValue *value)
{
    const auto *at = reinterpret_cast<const unsigned char *>(value);
    const std::less<const unsigned char *> before;
    if (!before(at, mInlineValues) && before(at, mInlineValues + kInlineValueBytes))
        value->~TraitValue();
    else
        delete value;
}

TraitValue *TraitValueOwnerImp::find(Trait *trait) const
{
    // Most individuals carry a handful of traits: a plain scan beats the
    // binary search there (each trait has one entry, so both find the same).
    if (mValues.size() <= 8) {
        for (const auto &entry : mValues)
            if (entry.first == trait)
                return entry.second;
        return nullptr;
    }
    const auto it = std::lower_bound(mValues.begin(), mValues.end(), trait, byTrait);
    return it != mValues.end() && it->first == trait ? it->second : nullptr;
}

template <class ValueClass>
ValueClass *TraitValueOwnerImp::slot(Trait *trait, int kind) const
{
    TraitValue *value = find(trait);
    return value && value->kind() == kind ? static_cast<ValueClass *>(value) : nullptr;
}

Trait *TraitValueOwnerImp::traitNamed(const jovString &name) const
{
    return mTraits ? mTraits->getTrait(name) : nullptr;
}

TraitValue *TraitValueOwnerImp::addTraitValue(Trait *trait)
{
    if (!trait)
        return nullptr;
    TraitValue *made = nullptr;
    switch (trait->getTraitType()) {
    case DiscreteTraitType:
        made = makeValue<DiscreteTraitValue>();
        break;
    case QuantTraitType:
        made = makeValue<QuantTraitValue>();
        break;
    case PositionTraitType:
        made = makeValue<PositionTraitValue>();
        break;
    case IndividualTraitType:
        made = makeValue<IndividualTraitValue>();
        break;
    case QuantListTraitType:
        made = makeValue<QuantListTraitValue>();
        break;
    default:
        return nullptr;
    }
    const auto it = std::lower_bound(mValues.begin(), mValues.end(), trait, byTrait);
    if (it != mValues.end() && it->first == trait) {
        releaseValue(it->second);
        it->second = made;
    } else {
        try {
            mValues.insert(it, {trait, made});
        } catch (...) {
            releaseValue(made);
            throw;
        }
    }
    return made;
}

// ---- getters ----

float TraitValueOwnerImp::getQuantTraitValue(Trait *trait)
{
    QuantTraitValue *value = slot<QuantTraitValue>(trait, QuantTraitType);
    return value ? value->getValue() : NoTraitValue;
}

float TraitValueOwnerImp::getQuantTraitValue(const jovString &traitName)
{
    return getQuantTraitValue(traitNamed(traitName));
}

jovString TraitValueOwnerImp::getDiscreteTraitValue(Trait *trait)
{
    return getDiscreteTraitValueRef(trait);
}

const jovString &TraitValueOwnerImp::getDiscreteTraitValueRef(Trait *trait)
{
    static const jovString noState(noStateText());
    DiscreteTraitValue *value = slot<DiscreteTraitValue>(trait, DiscreteTraitType);
    return value ? value->value() : noState;
}

jovString TraitValueOwnerImp::getDiscreteTraitValue(const jovString &traitName)
{
    return getDiscreteTraitValue(traitNamed(traitName));
}

std::list<Individual *> TraitValueOwnerImp::getIndividualTraitValue(Trait *trait)
{
    IndividualTraitValue *value = slot<IndividualTraitValue>(trait, IndividualTraitType);
    return value ? value->getValue() : std::list<Individual *>();
}

Individual *TraitValueOwnerImp::getFirstIndividualTraitValue(Trait *trait) const
{
    IndividualTraitValue *value = slot<IndividualTraitValue>(trait, IndividualTraitType);
    return value && !value->value().empty() ? value->value().front() : nullptr;
}

std::list<Individual *> TraitValueOwnerImp::getIndividualTraitValue(const jovString &traitName)
{
    return getIndividualTraitValue(traitNamed(traitName));
}

jovPosition TraitValueOwnerImp::getPositionTraitValue(Trait *trait)
{
    PositionTraitValue *value = slot<PositionTraitValue>(trait, PositionTraitType);
    return value ? value->getValue() : jovPosition(NoTraitValue, NoTraitValue);
}

jovPosition TraitValueOwnerImp::getPositionTraitValue(const jovString &traitName)
{
    return getPositionTraitValue(traitNamed(traitName));
}

std::list<float> TraitValueOwnerImp::getQuantListTraitValue(Trait *trait)
{
    QuantListTraitValue *value = slot<QuantListTraitValue>(trait, QuantListTraitType);
    if (!value)
        return std::list<float>();
    try {
        return value->getValue();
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

bool TraitValueOwnerImp::setQuantTraitValue(Trait *trait, float value)
{
    QuantTraitValue *held = slot<QuantTraitValue>(trait, QuantTraitType);
    if (!held)
        return false;
    auto *quant = static_cast<QuantTraitImp *>(trait);
    held->setValue(quant->getAllowedValue(value));
    return quant->valueAllowed(value);
}

bool TraitValueOwnerImp::setDiscreteTraitValue(Trait *trait, const jovString &state)
{
    DiscreteTraitValue *held = slot<DiscreteTraitValue>(trait, DiscreteTraitType);
    if (!held || !static_cast<DiscreteTraitImp *>(trait)->valueAllowed(state))
        return false;
    held->setValue(state);
    return true;
}

bool TraitValueOwnerImp::setIndividualTraitValue(Trait *trait, std::list<Individual *> &individuals)
{
    IndividualTraitValue *held = slot<IndividualTraitValue>(trait, IndividualTraitType);
    if (!held)
        return false;
    std::list<Individual *> old;
    try {
        old = held->value();
        held->setValue(individuals);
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
    PositionTraitValue *held = slot<PositionTraitValue>(trait, PositionTraitType);
    if (!held || !static_cast<PositionTraitImp *>(trait)->valueAllowed(position))
        return false;
    held->setValue(position);
    return true;
}

bool TraitValueOwnerImp::setQuantListTraitValue(Trait *trait, std::list<float> &values)
{
    QuantListTraitValue *held = slot<QuantListTraitValue>(trait, QuantListTraitType);
    if (!held)
        return false;
    try {
        held->setValue(values);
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

// ---- individual lists ----

bool TraitValueOwnerImp::isTraitValue(Individual *individual) const
{
    for (const auto &entry : mValues) {
        if (entry.second->kind() == IndividualTraitType &&
            listHas(static_cast<IndividualTraitValue *>(entry.second)->value(), individual))
            return true;
    }
    return false;
}

void TraitValueOwnerImp::IndividualHasDied(Individual *individual)
{
    for (auto &entry : mValues) {
        if (entry.second->kind() == IndividualTraitType)
            static_cast<IndividualTraitValue *>(entry.second)->value().remove(individual);
    }
}

void TraitValueOwnerImp::removeAsListener()
{
    for (auto &entry : mValues) {
        if (entry.second->kind() != IndividualTraitType)
            continue;
        for (Individual *individual : static_cast<IndividualTraitValue *>(entry.second)->value()) {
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
    for (const auto &entry : mValues) {
        TraitValue *value = entry.second;
        stream->write('t');
        stream->write(entry.first->getName());
        switch (value->kind()) {
        case DiscreteTraitType:
            stream->write(static_cast<DiscreteTraitValue *>(value)->value());
            break;
        case QuantTraitType: {
            const float number = static_cast<QuantTraitValue *>(value)->getValue();
            stream->write(&number, 1);
            break;
        }
        case PositionTraitType: {
            const jovPosition p = static_cast<PositionTraitValue *>(value)->getValue();
            const float xy[2] = {p.x, p.y};
            stream->write(xy, 2);
            break;
        }
        case QuantListTraitType: {
            const std::list<float> &list = static_cast<QuantListTraitValue *>(value)->value();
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

// Derived holders (individuals) reach their slots through this template too.
template DiscreteTraitValue *TraitValueOwnerImp::slot<DiscreteTraitValue>(Trait *, int) const;
template QuantTraitValue *TraitValueOwnerImp::slot<QuantTraitValue>(Trait *, int) const;

} // namespace ZylModel
