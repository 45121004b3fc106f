/*
 * Turns trait parameters into traits a rule can use, follows and writes the links between parts,
 * and adds spring forces and torques to them. A failed lookup comes back as null, false or
 * NoValue, and the link, force and torque functions do nothing when the trait they need is absent.
 * Springs get their pull from springForce and hand it to addForce and addTorque, which accumulate
 * in the individual's traits and move nothing. Creating and moving ask the site's grid first.
 */
#include "model/pack/cell/CellSupport.h"

#include "model/behavior/BehaviorSupport.h"
#include "model/core/ModelSite.h"
#include "model/core/ZylModelGlobals.h"
#include "model/organism/IndividualGrid.h"
#include "model/organism/IndividualImp.h"
#include "model/organism/SpeciesImp.h"
#include "model/organism/Trait.h"
#include "model/param/TraitParameters.h"
#include "model/site/SimulationSiteImp.h"

#include <cmath>
#include <list>

namespace ZylModel {
namespace cell {

using jovTools::jovPosition;

// The species must be the very same object, so a parameter set up for another species gives null
// even if its trait has the right kind.
Trait *usableTrait(const SpeciesTraitParameter *parameter, Species *species, int kind)
{
    if (!parameter || !species || parameter->getSpecies() != species)
        return nullptr;
    Trait *trait = parameter->getTrait();
    return trait && trait->getTraitType() == kind ? trait : nullptr;
}

Trait *typedTrait(const SpeciesTraitParameter *parameter, int kind)
{
    if (!parameter || !parameter->getSpecies())
        return nullptr;
    Trait *trait = parameter->getTrait();
    return trait && trait->getTraitType() == kind ? trait : nullptr;
}

// On false, value is left untouched, so a caller that wants a fallback has to preset it or test
// the answer.
bool siteTraitValue(const SiteTraitParameter *parameter, SimulationSiteImp *site, float &value)
{
    if (!parameter || !site)
        return false;
    Trait *trait = parameter->getTrait();
    if (!trait || !parameter->getSite() || parameter->getSite() != site->getModelSite() ||
        trait->getTraitType() != QuantTraitType)
        return false;
    value = site->getQuantTraitValue(trait);
    return true;
}

IndividualImp *linked(IndividualImp *individual, Trait *link)
{
    if (!individual || !link)
        return nullptr;
    return behaviorIndividual(individual->getFirstIndividualTraitValue(link));
}

// Writes one direction only. A two-way connection needs a second call for the other partner, and
// cutting one needs the partner's link cleared as well.
void setLink(IndividualImp *individual, Trait *link, Individual *target)
{
    if (!individual || !link)
        return;
    std::list<Individual *> list;
    if (target)
        list.push_back(target);
    individual->setIndividualTraitValue(link, list);
}

Trait *lengthTrait(IndividualImp *individual)
{
    SpeciesImp *species = individual ? individual->getSpeciesImp() : nullptr;
    return species ? species->getLengthTrait() : nullptr;
}

Trait *orientationTrait(IndividualImp *individual)
{
    SpeciesImp *species = individual ? individual->getSpeciesImp() : nullptr;
    return species ? species->getOrientationTrait() : nullptr;
}

// NoValue is a huge length, not zero, so end points computed from it lie far outside any ordinary
// position.
float lengthOf(IndividualImp *individual)
{
    Trait *trait = lengthTrait(individual);
    return trait ? individual->getQuantTraitValue(trait) : NoValue;
}

float orientationOf(IndividualImp *individual)
{
    Trait *trait = orientationTrait(individual);
    return trait ? individual->getQuantTraitValue(trait) : NoValue;
}

void setOrientation(IndividualImp *individual, float angle)
{
    if (Trait *trait = orientationTrait(individual))
        individual->setQuantTraitValue(trait, angle);
}

void addForce(IndividualImp *individual, float fx, float fy)
{
    SpeciesImp *species = individual ? individual->getSpeciesImp() : nullptr;
    if (Trait *force = species ? species->getForceTrait() : nullptr)
        individual->addToPositionTraitValue(force, fx, fy);
}

void addTorque(IndividualImp *individual, float amount)
{
    SpeciesImp *species = individual ? individual->getSpeciesImp() : nullptr;
    if (Trait *torque = species ? species->getTorqueTrait() : nullptr)
        individual->addToQuantTraitValue(torque, amount);
}

jovPosition plusEnd(const jovPosition &centre, float length, float angle)
{
    jovPosition end;
    ZylModelGlobals::calculatePlusEnd(centre, length, angle, end);
    return end;
}

jovPosition minusEnd(const jovPosition &centre, float length, float angle)
{
    jovPosition end;
    ZylModelGlobals::calculateMinusEnd(centre, length, angle, end);
    return end;
}

namespace {

// k·d, computed along the unit vector; zero for a zero distance.
void springForce(const jovPosition &from, const jovPosition &to, float k, float &fx, float &fy)
{
    const float dx = to.x - from.x;
    const float dy = to.y - from.y;
    const float dist = std::sqrt(dx * dx + dy * dy);
    fx = 0.0f;
    fy = 0.0f;
    // Without this test a zero distance would divide zero by zero, and the result would stay in
    // the accumulated force. From (0, 0) to (3, 4) with k = 2 the distance is 5 and the force is
    // (6, 8), pointing towards the second point.
    if (dist != 0.0f) {
        fx = dx / dist * (k * dist);
        fy = dy / dist * (k * dist);
    }
}

} // namespace

// The two parts get equal and opposite forces, so the pair gains no net force. Each torque uses
// the lever arm from the part's own centre to its attachment: an arm of (1, 0) under a force of
// (0, 2) gives 1 * 2 - 0 * 0 = 2.
void linkSpring(IndividualImp *a, IndividualImp *b, const jovPosition &ca, const jovPosition &cb,
                const jovPosition &pa, const jovPosition &pb, float k)
{
    float fx = 0.0f;
    float fy = 0.0f;
    springForce(pa, pb, k, fx, fy);
    addForce(a, fx, fy);
    addTorque(a, crossOf(pa.x - ca.x, pa.y - ca.y, fx, fy));
    addForce(b, -fx, -fy);
    addTorque(b, crossOf(pb.x - cb.x, pb.y - cb.y, -fx, -fy));
}

// One half of linkSpring: the fixed point belongs to no individual, so no opposite force is
// recorded.
void springToFixedPoint(IndividualImp *individual, const jovPosition &centre, const jovPosition &attachment,
                        const jovPosition &fixed, float k)
{
    float fx = 0.0f;
    float fy = 0.0f;
    springForce(attachment, fixed, k, fx, fy);
    addForce(individual, fx, fy);
    addTorque(individual, crossOf(attachment.x - centre.x, attachment.y - centre.y, fx, fy));
}

void turnToFixedAngle(IndividualImp *individual, float angle, float target, float k)
{
    addTorque(individual, (angle - target) * k);
}

IndividualImp *createAt(SimulationSiteImp *site, Species *species, jovPosition position)
{
    if (!site || !species || !site->grid().hasCell(position))
        return nullptr;
    return behaviorIndividual(site->createIndividual(species, position, EitherGender, false));
}

bool moveWithin(SimulationSiteImp *site, IndividualImp *individual, const jovPosition &position)
{
    if (!site || !individual || !site->grid().hasCell(position))
        return false;
    site->moveIndividual(individual, position);
    return true;
}

const jovTools::jovString &atpState()
{
    // Built on the first call and then returned by reference, so comparing or setting a state
    // constructs no new string.
    static const jovTools::jovString word("ATP");
    return word;
}

const jovTools::jovString &adpPiState()
{
    static const jovTools::jovString word("ADP-Pi");
    return word;
}

const jovTools::jovString &adpState()
{
    static const jovTools::jovString word("ADP");
    return word;
}

} // namespace cell
} // namespace ZylModel
