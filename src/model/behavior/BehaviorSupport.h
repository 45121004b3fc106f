#pragma once
// What the behaviour rule kinds share: the engine's own individual and
// running site behind the interfaces a rule is run with, and the reference
// position list a rule hands its getters (held by the rule, so asking a
// getter allocates nothing once the list has its one slot).

#include "model/organism/IndividualImp.h"
#include "model/rule/InfoGetter.h"
#include "model/site/SimulationSiteImp.h"

#include <typeinfo>
#include <vector>

namespace ZylModel {

class IndividualGetter;
class SpeciesTraitParameter;
class Trait;

// The messages a rule writes when a getter handed to it is of the wrong
// kind, and when its use name is not one the rule knows. No message without
// a list to write to.
void reportWrongGetterKind(std::vector<jovTools::jovString> *errors, const jovTools::jovString &id,
                           const char *ruleLabel, const char *mustBe);
void reportUnknownGetterUse(std::vector<jovTools::jovString> *errors, const jovTools::jovString &useName,
                            const jovTools::jovString &id, const char *ruleLabel);

// Binds the getter to the slot when it finds individuals; false (the slot
// left alone) otherwise.
bool bindIndividualGetter(InfoGetter *getter, IndividualGetter *&slot);

// For a rule with one individual getter: binds the getter to the slot when
// the use name is the expected one and the getter finds individuals, and
// otherwise writes the wrong-kind message or the unknown-name one.
void bindOneIndividualGetter(const jovTools::jovString &useName, InfoGetter *getter, const char *expectedUse,
                             IndividualGetter *&slot, const char *wrongKindMessage,
                             std::vector<jovTools::jovString> *errors);

// The parameter's trait when it is of the given type (QuantTraitType,
// DiscreteTraitType, ...), else null.
Trait *behaviorTraitOfType(SpeciesTraitParameter *parameter, int type);

// Whether the dynamic type is exactly the wanted class: one address
// comparison in the usual case (one program, one type record per class),
// the full comparison of the records otherwise.
inline bool behaviorExactType(const std::type_info &dynamic, const std::type_info &wanted)
{
    return &dynamic == &wanted || dynamic == wanted;
}

// The casts below for what is not exactly the engine's own class (kept out
// of line: the common case is the one address comparison).
IndividualImp *behaviorIndividualCast(Individual *individual);
SimulationSiteImp *behaviorSiteCast(SimulationSite *site);

// Null for anything but the engine's own individual. The exact class is
// recognised by its type alone; only other classes pay for the full cast.
inline IndividualImp *behaviorIndividual(Individual *individual)
{
    if (individual && &typeid(*individual) == &typeid(IndividualImp))
        return static_cast<IndividualImp *>(individual);
    return behaviorIndividualCast(individual);
}

// Null for anything but the engine's own running site.
inline SimulationSiteImp *behaviorSite(SimulationSite *site)
{
    if (site && &typeid(*site) == &typeid(SimulationSiteImp))
        return static_cast<SimulationSiteImp *>(site);
    return behaviorSiteCast(site);
}

// The slot of the energy number of the engine's own individual of the
// engine's own species, where the energy trait's hint points; the trait is
// written to the second argument. Null for anything else (another class of
// individual or species, no energy trait, a hint that misses): the energy
// rules then take their general path. Makes no call, so a rule's short path
// around it needs no frame.
inline TraitValue *behaviorEnergySlot(Individual *individual, Trait *&trait)
{
    if (!individual || &typeid(*individual) != &typeid(IndividualImp))
        return nullptr;
    auto *self = static_cast<IndividualImp *>(individual);
    SpeciesImp *species = self->getSpeciesImp();
    if (!species || &typeid(*species) != &typeid(SpeciesImp))
        return nullptr;
    trait = species->SpeciesImp::getEnergyTrait();
    return trait ? self->hintedQuantSlot(trait) : nullptr;
}

// The squared distance from the point to the other individual. The engine's
// own individual is read in place; any other answers a copy of its position.
inline float behaviorSquareDistance(const jovTools::jovPosition &from, Individual *other)
{
    if (behaviorExactType(typeid(*other), typeid(IndividualImp)))
        return from.getSquareDistanceTo(static_cast<IndividualImp *>(other)->position());
    return from.getSquareDistanceTo(other->getPosition());
}

// One position as the one reference position a rule hands its getters. The
// list points at the held position from the start, so setting it writes two
// numbers and nothing else. Not copyable: a copy's list would point at the
// original's position.
class ReferencePoint
{
public:
    ReferencePoint() : mList(1, &mPosition) {}
    ReferencePoint(const ReferencePoint &) = delete;
    ReferencePoint &operator=(const ReferencePoint &) = delete;

    const ReferencePositions &at(const jovTools::jovPosition &position)
    {
        mPosition.x = position.x;
        mPosition.y = position.y;
        return mList;
    }

private:
    jovTools::jovPosition mPosition;
    ReferencePositions mList;
};

} // namespace ZylModel
