/*
 * Collisions and thermal noise add to a force and torque kept on each individual, and the velocity
 * move later divides those sums by drag and timestep factor to get a displacement and a turn. The
 * sums are therefore the shared state: what is added before the move counts in it, and what is
 * added after does not. The thermal rule shapes its noise for that later division, so both need
 * the same drags and timestep factor. The cycle of the two motor heads stands apart, touching only
 * the heads' binding position, chemical state and bound-step count.
 */
#include "model/pack/cell/ForceMotionRules.h"

#include "model/behavior/BehaviorSupport.h"
#include "model/organism/Draws.h"
#include "model/organism/IndividualImp.h"
#include "model/organism/SpeciesImp.h"
#include "model/organism/Trait.h"
#include "model/pack/cell/CellSupport.h"
#include "model/param/ScalarParameters.h"
#include "model/param/StringParameters.h"
#include "model/param/TraitParameters.h"
#include "model/rule/InfoGetter.h"
#include "model/site/SimulationSiteImp.h"

#include "jovTools/calc/jovRandom.h"

#include <cmath>

namespace ZylModel {

using jovTools::jovPosition;
using jovTools::jovString;

namespace {

// Distance in x set between the two heads when one is placed relative to the other.
constexpr float kHeadStep = 8e-9f;
// Chance per run that a head with negative binding x is put in the ADP state; it is a constant and
// does not scale with the timestep factor.
constexpr float kHeadRebindChance = 0.01f;
constexpr double kCollisionQuarterTurn = 1.5707963269;
// Distance from a neighbour's position to the centre that collisions are measured from, taken a
// quarter turn from its orientation.
constexpr double kCollisionCentreOffset = 5.4e-8;

// The search point handed to the neighbour getter. One per thread, so collision rules running on
// different threads do not overwrite each other's point.
thread_local ReferencePoint tCollisionPoint;

// A drag (or timestep factor) that can divide: positive and a number.
bool dividing(float value)
{
    // Written as two comparisons that must both hold, so NaN fails too, along with zero,
    // negatives, infinity and anything from NoValue upwards.
    return value > 0.0f && value < cell::NoValue;
}

bool finite2(float x, float y)
{
    return std::isfinite(x) && std::isfinite(y);
}

} // namespace

// ---- Hydrolyze Heads ----

HydrolyzeHeadsBehRule::HydrolyzeHeadsBehRule(const jovString &ruleName, const jovString &nickname,
                                             VisibleModel *model, SpeciesImp *species)
    : BehaviorRule(ruleName, nickname, model, species)
{
    mMotorATrait = addSpeciesTraitParameter("Motor A trait");
    mMotorBTrait = addSpeciesTraitParameter("Motor B trait");
    mHeadTrait = addSpeciesTraitParameter("Head trait");
    mFilamentY = addFloatParameter("Filament y value", false, 0.0f, 0.0f, 0.0f);
    mBindingTrait = addSpeciesTraitParameter("Binding position trait");
    mHydrolysisTrait = addSpeciesTraitParameter("Hydrolysis state trait");
    mStepsBoundTrait = addSpeciesTraitParameter("Steps head bound trait");
    mAdpToAtp = addFloatParameter("ADP-to-ATP probability", true, 0.0f, 1.0f, 0.2f);
    mAtpToAdpPi = addFloatParameter("ATP-to-ADPPi probability", true, 0.0f, 1.0f, 0.2f);
    mAdpPiToAdp = addFloatParameter("ADPPi-to-ADP probability", true, 0.0f, 1.0f, 0.2f);
    mTimestepFactor = addFloatParameter("Timestep factor", false, 0.0f, 0.0f, 1.0f);
    mPolarMotion = addBoolParameter("Polar motion", true);
}

// The rule owns the parameters its constructor added, so a new one needs a matching delete here.
HydrolyzeHeadsBehRule::~HydrolyzeHeadsBehRule()
{
    delete mMotorATrait;
    delete mMotorBTrait;
    delete mHeadTrait;
    delete mFilamentY;
    delete mBindingTrait;
    delete mHydrolysisTrait;
    delete mStepsBoundTrait;
    delete mAdpToAtp;
    delete mAtpToAdpPi;
    delete mAdpPiToAdp;
    delete mTimestepFactor;
    delete mPolarMotion;
}

// Runs on the dimer and reaches each head through two links, dimer to motor and motor to head.
// Both heads are read in full before anything is written, so neither head's outcome depends on the
// other having been handled first.
bool HydrolyzeHeadsBehRule::doRule(Individual *individual, SimulationSite *)
{
    return guardRule([&] {
        IndividualImp *dimer = behaviorIndividual(individual);
        // The motor links are read from the dimer, so they are checked against this rule's
        // species. The head link and the head's traits are read from other individuals, so no
        // species is given for them.
        Trait *motorA = cell::usableTrait(mMotorATrait, getSpecies(), IndividualTraitType);
        Trait *motorB = cell::usableTrait(mMotorBTrait, getSpecies(), IndividualTraitType);
        Trait *head = cell::typedTrait(mHeadTrait, IndividualTraitType);
        Trait *binding = cell::typedTrait(mBindingTrait, PositionTraitType);
        Trait *hydrolysis = cell::typedTrait(mHydrolysisTrait, DiscreteTraitType);
        Trait *steps = cell::typedTrait(mStepsBoundTrait, QuantTraitType);
        if (!dimer || !motorA || !motorB || !head || !binding || !hydrolysis || !steps)
            return true;
        IndividualImp *heads[2] = {cell::linked(cell::linked(dimer, motorA), head),
                                   cell::linked(cell::linked(dimer, motorB), head)};
        // Both heads are needed, as position and lead are decided by comparing them; with one
        // missing, nothing is written.
        if (!heads[0] || !heads[1])
            return true;
        jovPosition bind[2];
        jovString state[2];
        float bound[2];
        // These copies are not refreshed below: the lead and the state changes work from the
        // values at the start of the run, even after a binding position has been rewritten.
        for (int i = 0; i < 2; ++i) {
            bind[i] = heads[i]->getPositionTraitValue(binding);
            state[i] = heads[i]->getDiscreteTraitValue(hydrolysis);
            bound[i] = heads[i]->getQuantTraitValue(steps);
        }

        // With both heads in ATP and at positive x, the head bound for longer stays and the other
        // is set one step from it, on the side it was already on, taking over its y. Example: head
        // 0 at x 100e-9 and head 1 at 80e-9 give s = -8e-9; if head 0 has more bound steps, head 1
        // goes to 92e-9, otherwise head 0 goes to 88e-9. On equal counts head 0 is the one moved.
        if (state[1] == cell::atpState() && bind[1].x > 0.0f && state[0] == cell::atpState() && bind[0].x > 0.0f) {
            const float s = bind[0].x > bind[1].x ? -kHeadStep : kHeadStep;
            if (bound[0] > bound[1])
                heads[1]->setPositionTraitValue(binding, jovPosition(bind[0].x + s, bind[0].y));
            else
                heads[0]->setPositionTraitValue(binding, jovPosition(bind[1].x - s, bind[1].y));
        }

        // True when head 0 leads; head 1 gets the opposite, so exactly one head leads. With polar
        // motion the larger x leads and equal x makes head 1 lead; without it a coin toss decides
        // anew in each run.
        const bool lead = mPolarMotion->getBool() ? bind[0].x > bind[1].x : Draws::random01() < 0.5f;
        for (int i = 0; i < 2; ++i) {
            IndividualImp *h = heads[i];
            // Negative x marks a head off the filament: its count restarts at zero and it skips
            // the cycle below. An x of exactly zero is not negative, so such a head still counts
            // steps and cycles, though it takes no part in the placement above.
            if (bind[i].x < 0.0f) {
                if (Draws::random01() < kHeadRebindChance)
                    h->setDiscreteTraitValue(hydrolysis, cell::adpState());
                h->setQuantTraitValue(steps, 0.0f);
                continue;
            }
            h->setQuantTraitValue(steps, bound[i] + 1.0f);
            const bool leading = i == 0 ? lead : !lead;
            // The leading head can only go from ADP to ATP, and the trailing head only from ATP
            // through ADPPi to ADP.
            if (leading) {
                if (state[i] == cell::adpState() && Draws::random01() < mAdpToAtp->getFloat())
                    h->setDiscreteTraitValue(hydrolysis, cell::atpState());
            } else {
                if (state[i] == cell::atpState() && Draws::random01() < mAtpToAdpPi->getFloat())
                    h->setDiscreteTraitValue(hydrolysis, cell::adpPiState());
                // Tests the copied state, so a head that has just become ADPPi above waits for a
                // later run: at most one change per head and run.
                if (state[i] == cell::adpPiState() && Draws::random01() < mAdpPiToAdp->getFloat())
                    h->setDiscreteTraitValue(hydrolysis, cell::adpState());
            }
        }
        return true;
    });
}

// ---- Calculate Collisions ----

CalculateCollisionsBehRule::CalculateCollisionsBehRule(const jovString &ruleName, const jovString &nickname,
                                                       VisibleModel *model, SpeciesImp *species)
    : BehaviorRule(ruleName, nickname, model, species)
{
    mColliderRadius = addFloatParameter("Collider radius", true, 0.0f, 1e37f, 0.0f);
    mCollideeRadius = addFloatParameter("Collidee radius", true, 0.0f, 1e37f, 0.0f);
    mCollideeOffset = addFloatParameter("Collidee offset", true, 0.0f, 1e37f, 0.0f);
    mElasticity = addFloatParameter("Collision elasticity", true, 0.0f, 1e37f, 0.1f);
    mOrientationTrait = addSpeciesTraitParameter("Orientation trait");
    mClearanceTrait = addSpeciesTraitParameter("Clearance trait");
}

// The neighbour getter is not deleted here, since the rule only holds a pointer handed to it.
CalculateCollisionsBehRule::~CalculateCollisionsBehRule()
{
    delete mColliderRadius;
    delete mCollideeRadius;
    delete mCollideeOffset;
    delete mElasticity;
    delete mOrientationTrait;
    delete mClearanceTrait;
}

// Accepts a single use name, which must match the one listed by getInfoGetters. The errors list
// may be null, in which case a wrong getter or an unknown name goes unreported.
void CalculateCollisionsBehRule::setInfoGetter(const jovString &useName, InfoGetter *getter,
                                               std::vector<jovString> *errors)
{
    if (useName == "Neighbor getter") {
        if (!bindIndividualGetter(getter, mNeighborGetter) && errors)
            errors->push_back("Neighbor getter for Calculate Collisions rule was not the right kind of info getter");
        return;
    }
    if (errors)
        errors->push_back("Unrecognized name '" + useName + "' for the info getter in Collide Move rule");
}

// Allocates a new holder on each call and keeps no pointer to it, so releasing it falls to the
// caller.
InfoGetterUseNameVecHolder *CalculateCollisionsBehRule::getInfoGetters()
{
    auto *holder = new InfoGetterUseNameVecHolder;
    holder->add("Neighbor getter", mNeighborGetter);
    return holder;
}

// Treats the individual as the collider and each found neighbour as a collidee, adding a pair of
// opposite forces per overlap. Positions stay as they are until a move rule uses the forces, so
// the order of neighbours does not change the geometry.
bool CalculateCollisionsBehRule::doRule(Individual *individual, SimulationSite *simulationSite)
{
    return guardRule([&] {
        IndividualImp *self = behaviorIndividual(individual);
        SimulationSiteImp *site = behaviorSite(simulationSite);
        if (!self || !site || !mNeighborGetter || !cell::usableTrait(mOrientationTrait, getSpecies(), QuantTraitType))
            return true;
        const jovPosition ci = self->getPosition();
        const float ri = mColliderRadius->getFloat();
        const float rj = mCollideeRadius->getFloat();
        const float off = mCollideeOffset->getFloat();
        const float e = mElasticity->getFloat();
        // The centre distance below which a pair is looked at. Radii 10 and 5 with offset 2 give
        // 13.
        const float reach = ri + rj - off;
        for (Individual *other : mNeighborGetter->foundIndividuals(site, tCollisionPoint.at(ci), self)) {
            IndividualImp *j = behaviorIndividual(other);
            if (!j || j == self)
                continue;
            const jovPosition cj = j->getPosition();
            const float dx = cj.x - ci.x;
            const float dy = cj.y - ci.y;
            // Compares squares to avoid a root for distant neighbours; the negated form also skips
            // a pair whose distance is NaN.
            if (!(dx * dx + dy * dy < reach * reach))
                continue;
            // Moves the neighbour's centre sideways from its position. At orientation 0 the angle
            // is a quarter turn, so the centre lies 5.4e-8 further up in y with x practically
            // unchanged.
            const float a = float(double(cell::orientationOf(j)) + kCollisionQuarterTurn);
            const float ox = float(std::cos(double(a)) * kCollisionCentreOffset);
            const float oy = float(std::sin(double(a)) * kCollisionCentreOffset);
            const jovPosition v(ci.x - (cj.x + ox), ci.y - (cj.y + oy));
            // Lengthens v by the collidee offset without changing its direction, so a larger
            // offset makes the pair count as further apart and weakens the push.
            const double phi = v.getAngleWithXAxis();
            const float wx = float(double(v.x) + double(off) * std::cos(phi));
            const float wy = float(double(v.y) + double(off) * std::sin(phi));
            const float d = std::sqrt(wx * wx + wy * wy);
            // Without a length there is no direction to push along, and the division below would
            // give NaN.
            if (d == 0.0f)
                continue;
            // Linear in the overlap, with elasticity as the factor: radii 10 and 5, d of 12 and
            // elasticity 0.1 give 0.3 along the line between the centres.
            const float push = (ri + rj - d) * e;
            const float fx = wx / d * push;
            const float fy = wy / d * push;
            // Equal and opposite, so the pair's total force is unchanged.
            cell::addForce(self, fx, fy);
            cell::addForce(j, -fx, -fy);
        }
        return true;
    });
}

// ---- Apply Brownian Forces ----

ApplyBrownianForcesPopRule::ApplyBrownianForcesPopRule(const jovString &ruleName, const jovString &nickname,
                                                       VisibleModel *model, SpeciesImp *species)
    : PopulationRule(ruleName, nickname, model, species)
{
    mTranslationalDrag = addSpeciesTraitParameter("Translational drag trait");
    mRotationalDrag = addSpeciesTraitParameter("Rotational drag trait");
    mAttenuation = addSpeciesTraitParameter("Brownian attenuation trait");
    mOrientationTrait = addSpeciesTraitParameter("Orientation trait");
    mTimestepFactor = addFloatParameter("Timestep factor", false, 0.0f, 0.0f, 1.0f);
}

ApplyBrownianForcesPopRule::~ApplyBrownianForcesPopRule()
{
    delete mTranslationalDrag;
    delete mRotationalDrag;
    delete mAttenuation;
    delete mOrientationTrait;
    delete mTimestepFactor;
}

// Looks up the traits and timestep factor once for the whole population, and adds nothing if one
// of them is unusable. Drag, attenuation and orientation are then read per individual.
void ApplyBrownianForcesPopRule::doPopRule(std::vector<Individual *> &individuals, SimulationSiteImp *)
{
    guardPopRule([&] {
        Trait *translational = cell::usableTrait(mTranslationalDrag, getSpecies(), PositionTraitType);
        Trait *rotational = cell::usableTrait(mRotationalDrag, getSpecies(), QuantTraitType);
        Trait *attenuation = cell::usableTrait(mAttenuation, getSpecies(), QuantTraitType);
        Trait *orientation = cell::usableTrait(mOrientationTrait, getSpecies(), QuantTraitType);
        const float f = mTimestepFactor->getFloat();
        if (!translational || !rotational || !attenuation || !orientation || !dividing(f))
            return;
        for (Individual *one : individuals) {
            IndividualImp *s = behaviorIndividual(one);
            if (!s)
                continue;
            const jovPosition drag = s->getPositionTraitValue(translational);
            const float gr = s->getQuantTraitValue(rotational);
            const float att = s->getQuantTraitValue(attenuation);
            // Translation and rotation are checked apart, so an individual with only one usable
            // kind of drag still gets that kind of noise.
            if (dividing(drag.x) && dividing(drag.y)) {
                // Diffusion is thermal energy over drag, separately along (x) and across (y) the
                // individual's own axis.
                const double dx = ThermalEnergy / double(drag.x);
                const double dy = ThermalEnergy / double(drag.y);
                // The normal draw is a displacement of spread sqrt(2D/f). Multiplying by drag here
                // and by f below turns it into a force; the velocity move divides by both again,
                // leaving the draw times the attenuation. A factor of 4 thus halves the spread per
                // step.
                const float ex = jovRandom::randomNormal(0.0f, float(std::sqrt(2.0 * dx / double(f)))) * drag.x;
                const float ey = jovRandom::randomNormal(0.0f, float(std::sqrt(2.0 * dy / double(f)))) * drag.y;
                const float theta = s->getQuantTraitValue(orientation);
                const float c = float(std::cos(double(theta)));
                const float sn = float(std::sin(double(theta)));
                // Turns the noise from the individual's own axes into site axes, in which forces
                // are summed. At a quarter turn the along-axis part ends up in y.
                const float fx = att * f * (ex * c - ey * sn);
                const float fy = att * f * (ex * sn + ey * c);
                // One infinite or NaN term would spoil the whole sum, so it is dropped here.
                if (finite2(fx, fy))
                    cell::addForce(s, fx, fy);
            }
            if (dividing(gr)) {
                const double dr = ThermalEnergy / double(gr);
                const float er = jovRandom::randomNormal(0.0f, float(std::sqrt(2.0 * dr / double(f))));
                // Same scheme as the force: the later division by rotational drag and f leaves the
                // drawn angle times the attenuation.
                const float torque = att * (gr * er * f);
                if (std::isfinite(torque))
                    cell::addTorque(s, torque);
            }
        }
    });
}

// ---- Velocity Move from Force and Torque ----

VelocityMoveFromForceTorqueBehRule::VelocityMoveFromForceTorqueBehRule(const jovString &ruleName,
                                                                       const jovString &nickname, VisibleModel *model,
                                                                       SpeciesImp *species)
    : MoveBehRule(ruleName, nickname, model, species)
{
    mTranslationalDrag = addSpeciesTraitParameter("Translational drag trait");
    mRotationalDrag = addSpeciesTraitParameter("Rotational drag trait");
    mOrientationTrait = addSpeciesTraitParameter("Orientation trait");
    mMoveStateTrait = addSpeciesTraitParameter("Move state trait");
    mFixedState = addStringParameter("Fixed state", jovString());
    mTimestepFactor = addFloatParameter("Timestep factor", false, 0.0f, 0.0f, 1.0f);
}

VelocityMoveFromForceTorqueBehRule::~VelocityMoveFromForceTorqueBehRule()
{
    delete mTranslationalDrag;
    delete mRotationalDrag;
    delete mOrientationTrait;
    delete mMoveStateTrait;
    delete mFixedState;
    delete mTimestepFactor;
}

// Turns the summed force into a move and the summed torque into a turn, without clearing either
// sum itself. The two parts are independent: a move left out for lack of usable drag does not stop
// the turn.
bool VelocityMoveFromForceTorqueBehRule::doRule(Individual *individual, SimulationSite *simulationSite)
{
    return guardRule([&] {
        IndividualImp *self = behaviorIndividual(individual);
        SimulationSiteImp *site = behaviorSite(simulationSite);
        Trait *translational = cell::usableTrait(mTranslationalDrag, getSpecies(), PositionTraitType);
        Trait *rotational = cell::usableTrait(mRotationalDrag, getSpecies(), QuantTraitType);
        Trait *orientation = cell::usableTrait(mOrientationTrait, getSpecies(), QuantTraitType);
        if (!self || !site || !translational || !rotational || !orientation)
            return true;
        // The move state is optional: without a usable trait nobody counts as fixed. A fixed
        // individual neither moves nor turns, whatever its force and torque.
        if (Trait *moveState = cell::usableTrait(mMoveStateTrait, self->getSpecies(), DiscreteTraitType))
            if (self->getDiscreteTraitValue(moveState) == mFixedState->getString())
                return true;
        const float f = mTimestepFactor->getFloat();
        if (!dividing(f))
            return true;
        SpeciesImp *species = self->getSpeciesImp();
        Trait *forceTrait = species ? species->getForceTrait() : nullptr;
        Trait *torqueTrait = species ? species->getTorqueTrait() : nullptr;
        // Read before the turn below, so the force is resolved with the orientation the individual
        // had at the start of the run.
        const float theta = self->getQuantTraitValue(orientation);
        const float c = float(std::cos(double(theta)));
        const float s = float(std::sin(double(theta)));

        const jovPosition drag = self->getPositionTraitValue(translational);
        if (forceTrait && dividing(drag.x) && dividing(drag.y)) {
            const jovPosition force = self->getPositionTraitValue(forceTrait);
            // Resolves the force along and across the individual's axis, because each direction
            // has its own drag, then turns the velocity back to site axes. Example: at a quarter
            // turn with drag (2, 3), a force (6, 0) lies wholly across the axis, so across is -2
            // and the velocity is (2, 0); a force (0, 6) lies along it and gives (0, 3).
            const float along = (c * force.x + s * force.y) / drag.x;
            const float across = (c * force.y - s * force.x) / drag.y;
            const float vx = c * along - s * across;
            const float vy = s * along + c * across;
            const jovPosition &at = self->position();
            // Dividing by the timestep factor gives the distance for one step, so a factor of 10
            // moves a tenth as far.
            const jovPosition to(at.x + vx / f, at.y + vy / f);
            // A target that is not finite, or has a coordinate at or above NoValue, is dropped and
            // the individual stays where it is.
            if (finite2(to.x, to.y) && to.x < cell::NoValue && to.y < cell::NoValue)
                moveTo(self, site, to);
        }
        const float gr = self->getQuantTraitValue(rotational);
        if (torqueTrait && dividing(gr)) {
            // Torque 6, rotational drag 3 and factor 4 add 0.5 radians. The sum is stored without
            // wrapping, so orientation can pass a full turn or go below zero.
            const float turned = theta + self->getQuantTraitValue(torqueTrait) / gr / f;
            if (std::isfinite(turned))
                self->setQuantTraitValue(orientation, turned);
        }
        return true;
    });
}

} // namespace ZylModel
