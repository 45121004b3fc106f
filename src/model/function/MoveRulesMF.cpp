/*
 * Movement rules that shift one individual across its site by one step per run, at random, toward
 * or away from a target, or along a heading it carries in a trait. Each rule's doBehavior takes
 * the individual and site from the base rule, works out a goal from the speed and its own roles,
 * and has checkPos test the step against the "environment" role before the site moves the
 * individual. Random and target rules share randomStep, moveForTarget and stepTo, while the path
 * rule does its own edge and heading handling. Distance and heading traits are written only for an
 * individual of the trait's species. A false result means that the individual was passed to
 * deleteIndividual, so nothing may use it afterwards.
 */
#include "model/function/MoveRulesMF.h"

#include "model/core/Environment.h"
#include "model/function/FunctionSupport.h"
#include "model/organism/Draws.h"
#include "model/organism/IndividualImp.h"
#include "model/organism/Trait.h"
#include "model/param/DoubleVectorParameter.h"
#include "model/site/ObjectEnvLayer.h"
#include "model/site/SimulationSiteImp.h"
#include "model/site/SpatialObject.h"

#include "jovTools/spatial/jovMovingCircle.h"
#include "jovTools/spatial/jovMovingRect.h"
#include "jovTools/spatial/jovPosition.h"

#include <algorithm>
#include <cmath>

namespace ZylModel {

using jovTools::jovPosition;
using jovTools::jovString;

namespace {

// The pair (1e37, 1e37) stands for "no position". Exact comparison works because the marker is
// assigned from the same literal and is not the result of arithmetic.
bool isMarker(const jovPosition &p)
{
    return p.x == 1e37f && p.y == 1e37f;
}

bool listed(const jovString &state, const std::vector<jovString> &states)
{
    return std::find(states.begin(), states.end(), state) != states.end();
}

// The centre of a circle or rectangle shape; the marker position otherwise.
jovPosition centreOf(SpatialObject *object)
{
    jovTools::jovProjectile *shape = object ? object->getShape() : nullptr;
    if (auto *circle = dynamic_cast<jovTools::jovMovingCircle *>(shape))
        return circle->center;
    if (auto *rect = dynamic_cast<jovTools::jovMovingRect *>(shape))
        return rect->centerF();
    return jovPosition(1e37f, 1e37f);
}

} // namespace

// ---- base ----

MoveRuleMF::MoveRuleMF(const jovString &name, VisibleModel *model) : BehaviorRuleMF(name, model)
{
    defineFloatRole("speed", mSpeed, false, true, 0.0f, 1e37f, 0.0f);
    defineSpeciesTraitRole("speed trait", mSpeedTrait, false);
    defineSpeciesTraitRole("heading trait", mHeadingTrait, false);
    defineEnvironmentRole("environment", mEnvironment, false);
    defineStringVectorRole("environment states", mEnvironmentStates, false);
    defineStringVectorRole("restricted states", mRestrictedStates, false);
    // Matched to "restricted states" by index: the first number belongs to the first state, and so
    // on.
    defineDoubleVectorRole("restricted probabilities", mRestrictedProbabilities, false, true, 0.0, 1.0, 0);
    defineBoolRole("stay in object?", mStayIn, false, false);
    defineBoolRole("stay out of object?", mStayOut, false, false);
    defineSpeciesTraitRole("distance trait", mDistanceTrait, false);
}

// Null unless the role's trait is quantitative and its species is the individual's own. A null
// individual is allowed, so callers may ask before they have tested the pointer.
Trait *MoveRuleMF::fittingQuantTrait(Role &role, Individual *individual)
{
    Species *species = nullptr;
    Trait *trait = nullptr;
    readSpeciesTrait(role, species, trait);
    if (individual && species && trait && individual->getSpecies() == species &&
        trait->getTraitType() == QuantTraitType)
        return trait;
    return nullptr;
}

// A bound speed trait takes precedence, and the "speed" role is read only when there is no trait
// or no individual.
float MoveRuleMF::getSpeed(Individual *individual)
{
    Species *species = nullptr;
    Trait *trait = nullptr;
    readSpeciesTrait(mSpeedTrait, species, trait);
    if (trait && individual)
        return individual->getQuantTraitValue(trait);
    return readFloat(mSpeed);
}

// Decides whether the step is allowed and changes nothing itself. Without an environment, a site
// or a matching layer there is nothing to restrict, so the step passes.
bool MoveRuleMF::checkPos(const jovPosition &from, const jovPosition &to, SimulationSiteImp *site)
{
    Environment *environment = readEnvironment(mEnvironment);
    if (!environment || !site)
        return true;
    if (environment->getLayerType() != GridLayer) {
        ObjectEnvLayer *layer = site->getObjEnvLayer(environment);
        if (!layer)
            return true;
        const std::vector<SpatialObject *> objects = layer->getSpatialObjects();
        // Judged object by object: with overlapping objects, leaving a single one that holds the
        // start refuses the step, even if the goal lies in another. An individual that starts
        // outside is not held back by this test.
        if (readBool(mStayIn))
            for (SpatialObject *object : objects)
                if (object && functionsupport::shapeContains(object->getShape(), from) &&
                    !functionsupport::shapeContains(object->getShape(), to))
                    return false;
        // Only entering counts. An individual already inside an object may move within it or leave
        // it.
        if (readBool(mStayOut))
            for (SpatialObject *object : objects)
                if (object && !functionsupport::shapeContains(object->getShape(), from) &&
                    functionsupport::shapeContains(object->getShape(), to))
                    return false;
        return true;
    }
    if (environment->getEnvVariableType() != DiscreteVariable)
        return true;
    auto *discrete = dynamic_cast<DiscreteEnvironment *>(environment);
    if (!discrete)
        return true;
    const jovString a = site->getDiscreteEnvironmentValueAtPoint(discrete, from.x, from.y);
    const jovString b = site->getDiscreteEnvironmentValueAtPoint(discrete, to.x, to.y);
    const std::vector<jovString> &states = readStrings(mEnvironmentStates);
    // A non-empty "environment states" list decides alone, and the restricted states are then not
    // read. It confines only those already in a listed state: with the list {grass}, grass to sand
    // is refused, but sand to sand and sand to grass pass.
    if (!states.empty())
        return !listed(a, states) || listed(b, states);
    const std::vector<jovString> restricted = readStrings(mRestrictedStates);
    // Restriction applies only when crossing from an unlisted state into a listed one; moves
    // between two restricted states are free.
    if (restricted.empty() || listed(a, restricted) || !listed(b, restricted))
        return true;
    const size_t index = size_t(std::find(restricted.begin(), restricted.end(), b) - restricted.begin());
    std::vector<double> probabilities;
    // There is no role reader for number lists, so the slot is read directly: the engine's own
    // parameter kind through its type, other values by type word. An unbound role leaves the list
    // empty.
    if (auto *vector = dynamic_cast<DoubleVectorParameter *>(mRestrictedProbabilities.value))
        probabilities = vector->getNumbers();
    else if (mRestrictedProbabilities.value)
        mRestrictedProbabilities.value->getValue(&probabilities, "double vector", 4);
    // A restricted state without a probability of its own is closed completely, and no random
    // number is drawn.
    if (index >= probabilities.size())
        return false;
    const float r = Draws::random01();
    // The number is the chance of being refused. With 0.25 the step passes when r is below 0.75;
    // with 1.0 the left side is 0 and no r from 0 upward passes.
    return float(1.0 - probabilities[index]) > r;
}

void MoveRuleMF::recordDistance(const jovPosition &from, const jovPosition &to, Individual *individual)
{
    // Adds the straight-line length of this step to the running total in the trait. The setter is
    // reached through TraitValueOwnerImp, hence the cast.
    if (Trait *trait = fittingQuantTrait(mDistanceTrait, individual))
        if (auto *values = dynamic_cast<TraitValueOwnerImp *>(individual))
            values->setQuantTraitValue(trait, individual->getQuantTraitValue(trait) + from.getDistanceTo(to));
}

void MoveRuleMF::recordHeading(const jovPosition &from, const jovPosition &to, Individual *individual)
{
    if (Trait *trait = fittingQuantTrait(mHeadingTrait, individual))
        if (auto *values = dynamic_cast<TraitValueOwnerImp *>(individual))
            values->setQuantTraitValue(trait, float(jovPosition(to.x - from.x, to.y - from.y).getAngleWithXAxis()));
}

// Checks first, then moves, then records, so a refused step leaves position and traits as they
// were. False here means only "refused"; the individual still exists.
bool MoveRuleMF::stepTo(IndividualImp *individual, SimulationSiteImp *site, const jovPosition &from,
                        const jovPosition &to)
{
    if (!checkPos(from, to, site))
        return false;
    site->moveIndividual(individual, to);
    recordDistance(from, to, individual);
    recordHeading(from, to, individual);
    return true;
}

bool MoveRuleMF::randomStep(IndividualImp *individual, SimulationSiteImp *site, const jovPosition &from, float s)
{
    const jovPosition q = site->getRandomPositionAround(from, s);
    // The marker means that the site offers no position for this step, and the individual is
    // removed.
    if (isMarker(q)) {
        site->deleteIndividual(individual);
        return false;
    }
    // The result is ignored on purpose of the return value's meaning: a refused step leaves the
    // individual in place and still present, which is reported as true.
    stepTo(individual, site, from, q);
    return true;
}

// One step of length s relative to the target. The random flag covers two cases: there is no
// target, or the step toward or away from it was refused by checkPos.
bool MoveRuleMF::moveForTarget(IndividualImp *individual, SimulationSiteImp *site, bool hasTarget,
                               const jovPosition &target, bool toward, bool random)
{
    const jovPosition pos = individual->getPosition();
    const float s = getSpeed(individual);
    // The magnitude is tested, so only a speed of practically zero ends the rule here, before any
    // position is sought.
    if (std::fabs(double(s)) <= 1e-7)
        return true;
    if (hasTarget) {
        jovPosition q = toward ? site->getDirectionalPositionToward(pos, target, s)
                               : site->getDirectionalPositionAway(pos, target, s);
        // handleEdge takes q by reference and may change it, so the step below goes to the
        // adjusted position.
        if (!site->handleEdge(q)) {
            site->deleteIndividual(individual);
            return false;
        }
        // Clearing the flag after a successful step prevents a second, random step in the same
        // run.
        if (stepTo(individual, site, pos, q))
            random = false;
    }
    if (random)
        return randomStep(individual, site, pos, s);
    return true;
}

// ---- kinds ----

RandomMoveRuleMF::RandomMoveRuleMF(VisibleModel *model) : MoveRuleMF("Random Movement", model) {}

bool RandomMoveRuleMF::doBehavior()
{
    auto *individual = dynamic_cast<IndividualImp *>(getIndiv());
    SimulationSiteImp *site = getSite();
    if (!individual || !site)
        return true;
    return randomStep(individual, site, individual->getPosition(), getSpeed(individual));
}

TargetMoveRuleMF::TargetMoveRuleMF(VisibleModel *model) : MoveRuleMF("Target Movement", model)
{
    defineBoolRole("move toward?", mToward, false, true);
    defineBoolRole("move random if no target?", mRandom, false, true);
    defineIndividualRole("target", mTarget, false);
}

bool TargetMoveRuleMF::doBehavior()
{
    auto *individual = dynamic_cast<IndividualImp *>(getIndiv());
    SimulationSiteImp *site = getSite();
    if (!individual || !site)
        return true;
    const bool random = readBool(mRandom);
    Individual *target = readIndividual(mTarget);
    // Without a target the marker only fills the argument; moveForTarget does not look at it when
    // hasTarget is false.
    const jovPosition at = target ? target->getPosition() : jovPosition(1e37f, 1e37f);
    const bool toward = readBool(mToward);
    return moveForTarget(individual, site, target != nullptr, at, toward, random);
}

TargetPositionMoveRuleMF::TargetPositionMoveRuleMF(VisibleModel *model)
    : MoveRuleMF("Target Position Movement", model)
{
    defineBoolRole("move toward?", mToward, false, true);
    defineBoolRole("move random if no target?", mRandom, false, true);
    defineBoolRole("has target?", mHasTarget, false, false);
    defineFloatRole("target x", mTargetX, false, false, 0.0f, 0.0f, 0.0f);
    defineFloatRole("target y", mTargetY, false, false, 0.0f, 0.0f, 0.0f);
    defineEnvironmentRole("target environment", mTargetEnvironment, false);
    defineStringRole("target object value", mTargetValue, false, false, nullptr, jovString());
    defineStringRole("value compare type", mCompareWord, false, false, nullptr, jovString());
    defineSpeciesTraitRole("Target position trait", mPositionTrait, false);
}

bool TargetPositionMoveRuleMF::doBehavior()
{
    auto *individual = dynamic_cast<IndividualImp *>(getIndiv());
    SimulationSiteImp *site = getSite();
    if (!individual || !site)
        return true;
    jovPosition target(1e37f, 1e37f);
    // The role must be true for any target to be used. The search below can withdraw this flag but
    // never sets it.
    bool hasTarget = readBool(mHasTarget);
    const bool random = readBool(mRandom);
    if (Environment *environment = readEnvironment(mTargetEnvironment)) {
        if (environment->getLayerType() == ObjectLayer) {
            // Kept as a copy because the compare word is read before the value is used, and
            // readString returns a reference that a later read may reuse.
            const jovString value = readString(mTargetValue);
            std::vector<SpatialObject *> objects;
            ObjectEnvLayer *layer = site->getObjEnvLayer(environment);
            if (environment->getEnvVariableType() != DiscreteVariable) {
                const CompareType compare = ZylModelGlobals::getCompareTypeFromString(readString(mCompareWord));
                // The text is turned into a number for quantitative layers. If the layer is absent
                // or of another kind, the cast gives null, the list stays empty and there is no
                // target.
                if (auto *quant = dynamic_cast<QuantObjectEnvLayer *>(layer))
                    objects = quant->getSpatialObjectsOfValue(float(value.ToDouble()), compare);
            } else if (auto *discrete = dynamic_cast<DiscreteObjectEnvLayer *>(layer)) {
                objects = discrete->getSpatialObjectsOfValue(value);
            }
            if (objects.empty())
                hasTarget = false;
            else
                target = centreOf(objects.front());
        } else {
            hasTarget = false;
        }
    } else {
        Species *species = nullptr;
        Trait *trait = nullptr;
        readSpeciesTrait(mPositionTrait, species, trait);
        // A position trait of the individual's own species takes precedence over the "target x"
        // and "target y" roles.
        if (species && trait && individual->getSpecies() == species && trait->getTraitType() == PositionTraitType)
            target = individual->getPositionTraitValue(trait);
        else
            target = jovPosition(readFloat(mTargetX), readFloat(mTargetY));
    }
    const bool toward = readBool(mToward);
    return moveForTarget(individual, site, hasTarget, target, toward, random);
}

PathMoveRuleMF::PathMoveRuleMF(VisibleModel *model) : MoveRuleMF("Path Movement", model)
{
    defineIndividualRole("attractive target", mAttractive, false);
    defineFloatRole("attractive heading change", mAttractiveTurn, false, false, 0.0f, 0.0f, 0.0f);
    defineFloatRole("attractive speed change", mAttractiveSpeed, false, false, 0.0f, 0.0f, 0.0f);
    defineIndividualRole("repulsive target", mRepulsive, false);
    defineFloatRole("repulsive heading change", mRepulsiveTurn, false, false, 0.0f, 0.0f, 0.0f);
    defineFloatRole("repulsive speed change", mRepulsiveSpeed, false, false, 0.0f, 0.0f, 0.0f);
    defineFloatRole("random heading change", mRandomTurn, false, false, 0.0f, 0.0f, 0.0f);
    defineFloatRole("random heading change probability", mRandomTurnProbability, false, true, 0.0f, 1.0f, 0.0f);
    defineFloatRole("maximum heading change", mMaximumTurn, false, false, 0.0f, 0.0f, 0.0f);
}

bool PathMoveRuleMF::doBehavior()
{
    auto *individual = dynamic_cast<IndividualImp *>(getIndiv());
    SimulationSiteImp *site = getSite();
    // Looked up before the null test below, which is fine because fittingQuantTrait accepts a null
    // individual. Without a fitting heading trait the rule does nothing.
    Trait *heading = fittingQuantTrait(mHeadingTrait, individual);
    if (!individual || !site || !heading)
        return true;
    const jovPosition pos = individual->getPosition();
    const float h0 = individual->getQuantTraitValue(heading);
    float h = h0;
    float s = getSpeed(individual);
    // Repulsion turns the old heading first; attraction then turns the result, so the order of the
    // two blocks affects the final heading. Their speed changes add up.
    if (Individual *repulsive = readIndividual(mRepulsive)) {
        const jovPosition r = repulsive->getPosition();
        const float a = ZylModelGlobals::getAngleWithXAxis(r.x - pos.x, r.y - pos.y);
        h = ZylModelGlobals::turnAway(h0, a, readFloat(mRepulsiveTurn));
        s += readFloat(mRepulsiveSpeed);
    }
    if (Individual *attractive = readIndividual(mAttractive)) {
        const jovPosition t = attractive->getPosition();
        const float a = ZylModelGlobals::getAngleWithXAxis(t.x - pos.x, t.y - pos.y);
        h = ZylModelGlobals::turnToward(h, a, readFloat(mAttractiveTurn));
        s += readFloat(mAttractiveSpeed);
        const float d2 = pos.getSquareDistanceTo(t);
        // Prevents overshooting the attractive target: at distance 3 a speed of 5 gives 25 > 9 and
        // is cut to 3. It must follow both speed changes to cap their sum.
        if (s * s > d2)
            s = std::sqrt(d2);
    }
    const float p = readFloat(mRandomTurnProbability);
    const float r = Draws::random01();
    // One draw decides both whether to turn and which way. With p = 0.4, r = 0.1 adds c, r = 0.3
    // subtracts it, and r = 0.6 leaves the heading alone.
    if (p > r) {
        const float c = readFloat(mRandomTurn);
        h = p * 0.5f > r ? h + c : h - c;
    }
    h = ZylModelGlobals::correctAngle(h);
    // The maximum applies to the combined turn, measured from the heading at the start of the run,
    // not to each influence separately.
    const float turned = ZylModelGlobals::turnToward(h0, h, readFloat(mMaximumTurn));
    // Stored before the speed test, so an individual that stands still can still turn.
    if (std::fabs(turned - h0) > 1e-7f)
        individual->setQuantTraitValue(heading, turned);
    if (std::fabs(s) < 1e-7f)
        return true;
    float dx = std::cos(turned) * s;
    float dy = std::sin(turned) * s;
    jovPosition q(pos.x + dx, pos.y + dy);
    // Keeps the goal as computed, to tell afterwards on which axes handleEdge changed it.
    const jovPosition q0 = q;
    if (!site->handleEdge(q)) {
        site->deleteIndividual(individual);
        return false;
    }
    if (!checkPos(pos, q, site)) {
        // A refused step turns the individual round without moving it: an intended step of (1, 2)
        // leaves it heading along (-1, -2).
        individual->setQuantTraitValue(heading, ZylModelGlobals::getAngleWithXAxis(-dx, -dy));
        return true;
    }
    // Done without stepTo, whose recordHeading would set the heading trait from the line between
    // pos and q.
    site->moveIndividual(individual, q);
    recordDistance(pos, q, individual);
    if (q.x == q0.x && q.y == q0.y)
        return true;
    // Each axis changed at the edge has its component reversed. For a step (3, 1) whose goal was
    // altered only in x, the new heading is that of (-3, 1).
    if (std::fabs(q.x - q0.x) > 1e-7f)
        dx = -dx;
    if (std::fabs(q.y - q0.y) > 1e-7f)
        dy = -dy;
    individual->setQuantTraitValue(heading, ZylModelGlobals::getAngleWithXAxis(dx, dy));
    return true;
}

} // namespace ZylModel
