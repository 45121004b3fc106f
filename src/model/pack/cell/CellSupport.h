#pragma once
// What the cell-mechanics rules share: the test that a trait parameter may be
// used, the links between subunits (individual-list traits holding at most
// one individual, read in place), the built-in "Length", "Orientation",
// "Force" and "Torque" of a part, its end points, the springs that add to
// force and torque, and making and moving individuals only where the site's
// grid has a cell.
//
// Everything here is on the per-individual path: no allocation except where a
// link list is written, no lookup of traits by name, no type words.

#include "jovTools/spatial/jovPosition.h"
#include "jovTools/text/jovString.h"

namespace ZylModel {

class Individual;
class IndividualImp;
class SimulationSiteImp;
class SiteTraitParameter;
class Species;
class SpeciesImp;
class SpeciesTraitParameter;
class Trait;

namespace cell {

constexpr double HalfTurn = 3.1415926538;
constexpr float NoValue = 1e37f;

// The parameter's trait when its species is the one given, its trait is set
// and of the kind asked for (0 discrete, 1 quantitative, 2 position, 3
// individual list); null otherwise.
Trait *usableTrait(const SpeciesTraitParameter *parameter, Species *species, int kind);
// The same test without the species match: a species and a trait of the kind.
Trait *typedTrait(const SpeciesTraitParameter *parameter, int kind);
// The site's value of the parameter's trait when the parameter names this
// site and a quantitative trait; false otherwise.
bool siteTraitValue(const SiteTraitParameter *parameter, SimulationSiteImp *site, float &value);

// The individual a link holds (its first), or null.
IndividualImp *linked(IndividualImp *individual, Trait *link);
// The link holds the target alone, or nothing for a null target.
void setLink(IndividualImp *individual, Trait *link, Individual *target);

// The built-in traits of the individual's species; null without them.
Trait *lengthTrait(IndividualImp *individual);
Trait *orientationTrait(IndividualImp *individual);
// The individual's "Length" and "Orientation", 1e37 without them.
float lengthOf(IndividualImp *individual);
float orientationOf(IndividualImp *individual);
void setOrientation(IndividualImp *individual, float angle);
// Additions to "Force" and "Torque"; nothing where the species lacks them.
void addForce(IndividualImp *individual, float fx, float fy);
void addTorque(IndividualImp *individual, float amount);

// The plus and minus end points of a part of the given centre, length and
// orientation.
jovTools::jovPosition plusEnd(const jovTools::jovPosition &centre, float length, float angle);
jovTools::jovPosition minusEnd(const jovTools::jovPosition &centre, float length, float angle);

// A spring of rest length zero between attachment pa on a and pb on b: both
// get the force and the torque about their centres.
void linkSpring(IndividualImp *a, IndividualImp *b, const jovTools::jovPosition &ca,
                const jovTools::jovPosition &cb, const jovTools::jovPosition &pa, const jovTools::jovPosition &pb,
                float k);
// A spring holding the attachment point of one individual at a fixed point.
void springToFixedPoint(IndividualImp *individual, const jovTools::jovPosition &centre,
                        const jovTools::jovPosition &attachment, const jovTools::jovPosition &fixed, float k);
// Torque (angle - target) x k.
void turnToFixedAngle(IndividualImp *individual, float angle, float target, float k);

// A new individual of the species at the position (no gender, not a
// gamete), or null when the species declines or the site's grid has no cell
// for the position.
IndividualImp *createAt(SimulationSiteImp *site, Species *species, jovTools::jovPosition position);
// Moves the individual when the site's grid has a cell for the position;
// false (and no move) otherwise.
bool moveWithin(SimulationSiteImp *site, IndividualImp *individual, const jovTools::jovPosition &position);

// The nucleotide states of a motor head's hydrolysis trait.
const jovTools::jovString &atpState();
const jovTools::jovString &adpPiState();
const jovTools::jovString &adpState();

// The cross product r x f of the plane.
inline float crossOf(float rx, float ry, float fx, float fy)
{
    return rx * fy - ry * fx;
}

} // namespace cell
} // namespace ZylModel
