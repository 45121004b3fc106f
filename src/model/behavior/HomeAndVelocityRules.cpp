/*
 * Moves individuals in two ways: darting out of a home environment after food and returning, and
 * travelling by a stored velocity, with or without collisions. The dart rule keeps its heading and
 * chase count in traits of the individual, so each step continues from the last. The velocity
 * rules keep x and y speed in a position trait, looked up by name and cached per species before
 * use. Collision movement cuts one step into segments: find the soonest contact, move up to it
 * with the plain velocity move, change the velocity, and go on with the time left. Landscape edges
 * are handled within both kinds of move.
 */
#include "model/behavior/HomeAndVelocityRules.h"

#include "model/behavior/BehaviorKind.h"
#include "model/behavior/BehaviorSupport.h"
#include "model/core/Environment.h"
#include "model/core/ModelTypes.h"
#include "model/core/Species.h"
#include "model/core/ZylModelGlobals.h"
#include "model/organism/Draws.h"
#include "model/organism/SpeciesImp.h"
#include "model/organism/Trait.h"
#include "model/param/NumberMapParameters.h"
#include "model/param/ObjectParameters.h"
#include "model/param/ScalarParameters.h"
#include "model/param/StringParameters.h"
#include "model/param/TraitParameters.h"
#include "model/site/EnvironmentLayer.h"
#include "model/site/ObjectEnvLayer.h"
#include "model/site/SpatialObject.h"

#include "jovTools/spatial/jovMovingLine.h"
#include "jovTools/spatial/jovProjectile.h"
#include "jovTools/spatial/jovRect.h"

#include <algorithm>
#include <cmath>

namespace ZylModel {

using jovTools::jovPosition;
using jovTools::jovString;

namespace {

constexpr double kHomeHalfTurn = 3.1415926538;
// Stands for "no contact" in the time searches. It has to exceed real contact times, because
// moveThroughStep keeps a missing barrier out of the barrier branch only by comparing this value
// with the other individual's time.
constexpr double kHomeNoContact = 100000.0;

thread_local ReferencePoint tHomePoint;

// The mover's start and end as reference positions; reused per thread.
struct HomePathPoints
{
    HomePathPoints() { list.reserve(2); }
    // The returned list points at the two members, so it holds only until the next call on the
    // same thread. The capacity reserved in the constructor lets the list be refilled without a
    // new allocation.
    const ReferencePositions &at(const jovPosition &from, const jovPosition &to)
    {
        start = from;
        end = to;
        list.assign({&start, &end});
        return list;
    }
    jovPosition start;
    jovPosition end;
    ReferencePositions list;
};
thread_local HomePathPoints tCollisionPath;

// Moves the individual after raising coordinates that lie below the landscape's minimum. The
// target is a copy, so callers that compare their own position before and after handleEdge don't
// see this correction.
void homeMoveClamped(IndividualImp *individual, SimulationSiteImp *site, jovPosition target)
{
    // The negated comparisons are also true for NaN, so a coordinate that isn't a number becomes
    // the minimum.
    const jovTools::jovRect &bounds = site->landscapeBounds();
    if (!(target.x >= bounds.minPoint.x))
        target.x = bounds.minPoint.x;
    if (!(target.y >= bounds.minPoint.y))
        target.y = bounds.minPoint.y;
    site->moveIndividual(individual, target);
}

// Brings an angle back to within half a turn of zero by adding or taking off a single full turn,
// so the input may be at most one and a half turns from zero. For example 4.0 becomes 4.0 -
// 6.2831853 = -2.2831853.
double homeWrapAngle(double angle)
{
    if (angle > kHomeHalfTurn)
        return angle - 2.0 * kHomeHalfTurn;
    if (angle < -kHomeHalfTurn)
        return angle + 2.0 * kHomeHalfTurn;
    return angle;
}

// A null layer counts as not home, so callers can pass the result of a failed layer lookup
// straight in.
bool homeStateAt(DiscreteGridEnvLayer *layer, const jovPosition &p, const std::vector<jovString> &states)
{
    return layer && ZylModelGlobals::stringInVector(layer->getStringValueAtPoint(p.x, p.y), states);
}

// Tells a missing entry from an entry of zero: without one the result is false and value keeps
// what the caller put in it.
bool speciesEntry(const SpeciesNumberMapParameter *map, Species *species, float &value)
{
    const auto &entries = map->getMap();
    const auto it = entries.find(species);
    if (it == entries.end())
        return false;
    value = it->second;
    return true;
}

} // namespace

// ---- dart from home ----

DartFromHomeEnvRule::DartFromHomeEnvRule(const jovString &ruleName, const jovString &nickname, VisibleModel *model,
                                         SpeciesImp *species)
    : BehaviorRule(ruleName, nickname, model, species)
{
    mSpeed = addFloatParameter("Speed", true, 0.0f, 1e37f, 0.0f);
    mHeadingTrait = addSpeciesTraitParameter("Heading trait");
    mEnvironment = addEnvironmentParameter("Environment");
    mHomeStates = addStringVectorParameter("Home environment state");
    mChaseTrait = addSpeciesTraitParameter("Chase time trait");
    mMaxChase = addIntParameter("Maximum chase time", true, 1, 32767, 5);
    mHungerTrait = addSpeciesTraitParameter("Hunger trait");
    mHungerThreshold = addFloatParameter("Hunger threshold", true, 0.0f, 1e37f, 0.0f);
}

// The parameters are deleted here, while the two getters handed in through setInfoGetter are left
// alone.
DartFromHomeEnvRule::~DartFromHomeEnvRule()
{
    delete mSpeed;
    delete mHeadingTrait;
    delete mEnvironment;
    delete mHomeStates;
    delete mChaseTrait;
    delete mMaxChase;
    delete mHungerTrait;
    delete mHungerThreshold;
}

// Binds a getter by its use name. Both the class and the reported info type have to fit; otherwise
// the earlier binding stays and a message is added if the caller passed an error list.
void DartFromHomeEnvRule::setInfoGetter(const jovString &useName, InfoGetter *getter, std::vector<jovString> *errors)
{
    if (useName == "Food getter") {
        auto *individuals = dynamic_cast<IndividualGetter *>(getter);
        if (individuals && getter->getInfoType() == IndividualInfo)
            mFoodGetter = individuals;
        else if (errors)
            errors->push_back("Food getter for Blue Jay behavior rule was not the right kind of info getter");
        return;
    }
    if (useName == "Home environment getter") {
        auto *positions = dynamic_cast<PositionGetter *>(getter);
        if (positions && getter->getInfoType() == PositionInfo)
            mHomeGetter = positions;
        else if (errors)
            errors->push_back("Home environment getter for Blue Jay behavior rule was not the right kind of info getter");
        return;
    }
    if (errors)
        errors->push_back("Unrecognized name '" + useName + "' for the info getter in Blue Jay behavior rule");
}

InfoGetterUseNameVecHolder *DartFromHomeEnvRule::getInfoGetters()
{
    auto *holder = new InfoGetterUseNameVecHolder;
    holder->add("Food getter", mFoodGetter);
    holder->add("Home environment getter", mHomeGetter);
    return holder;
}

// Chooses between hunting and heading home, turns toward the target, takes one step of length
// "Speed" and stores the chase count for the next step. The step isn't shortened when the target
// is nearer than that, so the individual can overshoot it. Missing heading, environment or getters
// leave the individual where it is.
bool DartFromHomeEnvRule::doRule(Individual *individual, SimulationSite *site)
{
    IndividualImp *self = behaviorIndividual(individual);
    SimulationSiteImp *here = behaviorSite(site);
    Trait *heading = mHeadingTrait->getTrait();
    Environment *environment = mEnvironment->getEnvironment();
    if (!self || !here || !heading || !environment || !mFoodGetter || !mHomeGetter)
        return true;
    const jovPosition p = self->getPosition();
    const float speed = mSpeed->getFloat();
    const int maxChase = mMaxChase->getInt();
    const float h = self->getQuantTraitValue(heading);
    Trait *chaseTrait = mChaseTrait->getTrait();
    // Without a chase trait the count is 0 in each step, so the chase has no time limit as long as
    // the maximum is at least 1. Without a hunger trait the value is 1e37, so a lower threshold
    // keeps the individual from hunting.
    float chase = chaseTrait ? self->getQuantTraitValue(chaseTrait) : 0.0f;
    Trait *hungerTrait = mHungerTrait->getTrait();
    const float hunger = hungerTrait ? self->getQuantTraitValue(hungerTrait) : 1e37f;
    // Stays null when the environment isn't discrete. The trip home is then skipped, and an
    // individual without food in sight only draws new headings, since no place counts as home.
    DiscreteGridEnvLayer *layer = environment->getEnvVariableType() == DiscreteVariable
                                      ? dynamic_cast<DiscreteGridEnvLayer *>(here->getGridEnvLayer(environment))
                                      : nullptr;
    const std::vector<jovString> &homeStates = mHomeStates->getStrings();

    jovPosition target(-1.0f, -1.0f);
    bool hasTarget = false;
    float nextChase = chase;
    // The sign of the count holds the phase: zero or more means ready or hunting, negative means
    // resting. With a maximum of 5, a hungry individual hunts at counts 0 to 4, and at 5 this test
    // fails and the rest begins.
    if (chase >= 0.0f && mHungerThreshold->getFloat() >= hunger && float(maxChase) > chase) {
        if (Individual *food = mFoodGetter->retrieveOneIndividual(here, tHomePoint.at(p), self)) {
            target = food->getPosition();
            hasTarget = true;
        }
        // Counts the step even if no food was found, so a fruitless search also uses up chase
        // time.
        if (chaseTrait)
            nextChase = chase + 1.0f;
    } else {
        // Ends a chase, whether time ran out or hunger passed the threshold. With a maximum of 5
        // the count becomes -6 and is stored as -5 below, then rises by one per step to 0, which
        // makes six steps without hunting.
        if (chase > 0.0f)
            chase = -float(maxChase + 1);
        // Individuals already at home get no target here and go on along their present heading.
        if (layer && !homeStateAt(layer, p, homeStates)) {
            jovPosition asked = p;
            const std::vector<jovPosition> &positions = mHomeGetter->chosenPositions(here, &asked);
            if (!positions.empty()) {
                target = positions.front();
                hasTarget = true;
            }
        }
        nextChase = chase < 0.0f ? chase + 1.0f : chase;
    }

    float turned = h;
    if (hasTarget) {
        turned = ZylModelGlobals::turnToward(
            h, ZylModelGlobals::getAngleWithXAxis(target.x - p.x, target.y - p.y), 6.2831854820251465f);
        if (std::fabs(double(turned) - double(h)) > 1e-7)
            self->setQuantTraitValue(heading, turned);
    }
    // Uses the heading after the turn, or the old one when there is no target.
    const float dx = float(std::cos(double(turned)) * double(speed));
    const float dy = float(std::sin(double(turned)) * double(speed));
    jovPosition n(p.x + dx, p.y + dy);
    // Keeps the position as it was before handleEdge changes n in place; the difference between
    // the two shows below whether an edge was met and on which axis.
    jovPosition unbounced = n;
    here->handleEdge(n);
    // An individual that is neither hunting nor returning may not step out of the home states. It
    // stays put and gets a random heading for the next step. Setting both positions to p keeps the
    // edge test below from replacing that heading.
    if (!hasTarget && !homeStateAt(layer, n, homeStates)) {
        self->setQuantTraitValue(heading, float(double(Draws::random01()) * kHomeHalfTurn * 2.0));
        n = p;
        unbounced = p;
    }
    homeMoveClamped(self, here, n);
    // Reverses the step on the axis the edge changed and stores its direction as the heading. A
    // step of (3, 4) altered only in x gives the heading of (-3, 4).
    if (!(n == unbounced)) {
        float bx = dx;
        float by = dy;
        if (std::fabs(double(n.x) - double(unbounced.x)) > 1e-7)
            bx = -bx;
        if (std::fabs(double(n.y) - double(unbounced.y)) > 1e-7)
            by = -by;
        self->setQuantTraitValue(heading, ZylModelGlobals::getAngleWithXAxis(bx, by));
    }
    if (chaseTrait)
        self->setQuantTraitValue(chaseTrait, nextChase);
    // The target was copied out of the getter's positions, so the reset can't affect it. It is
    // reached on staying put as well as on moving.
    mHomeGetter->resetGetter();
    return true;
}

// ---- velocity ----

void VelocityMoveBehRule::resolveMotionTraits(IndividualImp *individual)
{
    SpeciesImp *species = individual->getSpeciesImp();
    if (species == mMotionSpecies)
        return;
    mMotionSpecies = species;
    mVelocity = species ? species->getTrait("Velocity") : nullptr;
    if (mVelocity && mVelocity->getTraitType() != PositionTraitType)
        mVelocity = nullptr;
    mRadius = species ? species->getTrait("Radius") : nullptr;
    mMass = species ? species->getTrait("Mass") : nullptr;
}

// Needs mVelocity to be set, so resolveMotionTraits has to run and the result be checked first.
jovPosition VelocityMoveBehRule::velocityOf(IndividualImp *individual) const
{
    return individual->getPositionTraitValue(mVelocity);
}

// Moves the individual by its velocity times dt, where 1 is a whole step, and returns false only
// if it has no usable velocity. With velocity (2, 0) and dt 0.4 it moves 0.8 in x.
bool VelocityMoveBehRule::translate(IndividualImp *individual, SimulationSiteImp *site, float dt)
{
    resolveMotionTraits(individual);
    if (!mVelocity)
        return false;
    const jovPosition p = individual->getPosition();
    jovPosition v = velocityOf(individual);
    jovPosition n(v.x * dt + p.x, v.y * dt + p.y);
    const jovPosition unbounced = n;
    site->handleEdge(n);
    homeMoveClamped(individual, site, n);
    // On edges other than sticky ones the velocity is reversed on the axis that handleEdge
    // changed. As it is written back to the trait, the next segment of a collision move already
    // starts in the new direction.
    if (!(n == unbounced) && site->getEdgeType() != StickyEdge) {
        if (std::fabs(double(n.x) - double(unbounced.x)) > 1e-7)
            v.x = -v.x;
        if (std::fabs(double(n.y) - double(unbounced.y)) > 1e-7)
            v.y = -v.y;
        individual->setPositionTraitValue(mVelocity, v);
    }
    return true;
}

bool VelocityMoveBehRule::doRule(Individual *individual, SimulationSite *site)
{
    return guardRule([&] {
        IndividualImp *self = behaviorIndividual(individual);
        SimulationSiteImp *here = behaviorSite(site);
        if (self && here)
            translate(self, here, 1.0f);
        return true;
    });
}

// ---- collisions ----

CollisionMoveBehRule::CollisionMoveBehRule(const jovString &ruleName, const jovString &nickname,
                                           VisibleModel *model, SpeciesImp *species)
    : VelocityMoveBehRule(ruleName, nickname, model, species)
{
    mCollisionEnvironment = addEnvironmentParameter("Environment containing collision objects");
    mPermeabilities = addSpeciesNumberMapParameter("Permeabilities", true, 0.0f, 1.0f, false, 0.0f);
    mChannelWidths = addSpeciesNumberMapParameter("Channel widths", true, 0.1f, 1e37f, false, 0.0f);
    mFindChannels = addBoolParameter("Find channels?", false);
    mChannelEnvironment = addEnvironmentParameter("Channel environment");
    mRandomizeChance = addFloatParameter("Randomize direction probability", true, 0.0f, 1.0f, 0.0f);
}

// Frees the parameters added by this class; the neighbor getter is not deleted here.
CollisionMoveBehRule::~CollisionMoveBehRule()
{
    delete mCollisionEnvironment;
    delete mPermeabilities;
    delete mChannelWidths;
    delete mFindChannels;
    delete mChannelEnvironment;
    delete mRandomizeChance;
}

void CollisionMoveBehRule::setInfoGetter(const jovString &useName, InfoGetter *getter, std::vector<jovString> *errors)
{
    if (useName == "Neighbor getter") {
        auto *individuals = dynamic_cast<IndividualGetter *>(getter);
        if (individuals && getter->getInfoType() == IndividualInfo)
            mNeighborGetter = individuals;
        else if (errors)
            errors->push_back("Neighbor getter for Collide Move rule was not the right kind of info getter");
        return;
    }
    if (errors)
        errors->push_back("Unrecognized name '" + useName + "' for the info getter in Collide Move rule");
}

InfoGetterUseNameVecHolder *CollisionMoveBehRule::getInfoGetters()
{
    auto *holder = new InfoGetterUseNameVecHolder;
    holder->add("Neighbor getter", mNeighborGetter);
    return holder;
}

// Squares and adds in double, so that contact times and speeds after a bounce don't pick up the
// rounding of float arithmetic.
double CollisionMoveBehRule::preciseSpeed(IndividualImp *individual) const
{
    const jovPosition v = velocityOf(individual);
    return std::sqrt(double(v.x) * double(v.x) + double(v.y) * double(v.y));
}

// Needs the neighbor getter and all three motion traits; if one is missing the individual doesn't
// move at all, not even in a straight line.
bool CollisionMoveBehRule::doRule(Individual *individual, SimulationSite *site)
{
    IndividualImp *self = behaviorIndividual(individual);
    SimulationSiteImp *here = behaviorSite(site);
    if (!self || !here || !mNeighborGetter)
        return true;
    resolveMotionTraits(self);
    if (!mVelocity || !mRadius || !mMass)
        return true;
    moveThroughStep(self, here);
    const float chance = mRandomizeChance->getFloat();
    // The first test skips the random draw when the chance is practically zero. The new direction
    // is drawn from a full turn and the speed is kept.
    if (chance > 1e-7f && Draws::random01() < chance) {
        const jovPosition v = velocityOf(self);
        const float s = std::sqrt(v.x * v.x + v.y * v.y);
        const float a = float(double(Draws::random01()) * 6.2831853076);
        self->setPositionTraitValue(mVelocity, jovPosition(float(std::cos(a) * s), float(std::sin(a) * s)));
    }
    return true;
}

// Spends one time step in segments, each ending at the soonest contact or at the end of the step.
// Returns the time not used, or 0 when the rest of the step is given up.
double CollisionMoveBehRule::moveThroughStep(IndividualImp *self, SimulationSiteImp *here)
{
    double timeLeft = 1.0;
    IndividualImp *lastHit = nullptr;
    jovTools::jovProjectile *lastBounced = nullptr;
    // At most 21 segments; time left below 0.0001 is dropped.
    for (int depth = 0; depth <= 20 && timeLeft > 1e-4; ++depth) {
        double barrierTime = kHomeNoContact;
        double otherTime = kHomeNoContact;
        int kind = 0;
        jovPosition contact(-1.0f, -1.0f);
        jovTools::jovProjectile *barrier = findSoonestBarrier(self, here, timeLeft, barrierTime, kind, contact);
        IndividualImp *other = findSoonestIndiv(self, here, timeLeft, otherTime);
        // After a hit the two still touch or nearly so, and the same individual would be found
        // again at once. While it is the soonest one found, it is ignored.
        if (other == lastHit)
            other = nullptr;
        enum { Free, Pass, Bounce, Hit } event = Free;
        double dt = timeLeft;
        if (!barrier && !other) {
            // If both contacts come at the same time, the individual is handled rather than the
            // barrier.
            event = Free;
        } else if (!other || barrierTime < otherTime) {
            if (movesThroughBarrier(self, barrier, contact, here)) {
                // Goes slightly past the barrier, so that the next search starts on its far side.
                // A contact at 0.4 gives a segment of 0.4001 and leaves 0.5999 of a full step.
                dt = std::max(0.0, barrierTime + 1e-4);
                event = Pass;
            } else {
                // A negative time or a second contact with the barrier bounced off last ends the
                // movement for this step, which keeps an individual from rattling against one
                // barrier.
                if (barrierTime < 0.0 || barrier == lastBounced)
                    return 0.0;
                // Stops just short of the contact, so that the individual is still on its own side
                // when the velocity is turned.
                dt = barrierTime > 1e-4 ? barrierTime - 1e-4 : barrierTime;
                event = Bounce;
            }
        } else {
            // An overlapping pair can give a negative time, which becomes a segment of length 0.
            // Such a segment uses no time, so here the limit on segments is what ends the loop.
            dt = otherTime > 1e-4 ? otherTime - 1e-4 : 0.0;
            event = Hit;
        }
        translate(self, here, float(dt));
        switch (event) {
        case Bounce:
            if (kind == jovTools::COLLIDE_ENDPOINT) {
                collideWithCorner(self, contact);
            } else {
                // Read after the move, because translate may have reversed the velocity at a
                // landscape edge.
                jovPosition v = velocityOf(self);
                barrier->collide(v, self->getQuantTraitValue(mMass));
                self->setPositionTraitValue(mVelocity, v);
            }
            lastBounced = barrier;
            break;
        case Pass:
            break;
        case Hit:
            collideIndividuals(self, other);
            lastHit = other;
            break;
        case Free:
            lastHit = nullptr;
            break;
        }
        timeLeft -= std::fabs(dt);
    }
    return timeLeft;
}

jovTools::jovProjectile *CollisionMoveBehRule::findSoonestBarrier(IndividualImp *self, SimulationSiteImp *here,
                                                                  double timeLeft, double &time, int &kind,
                                                                  jovPosition &contact)
{
    // Without an object environment or its layer, time isn't written and the caller's "no contact"
    // value stands.
    Environment *environment = mCollisionEnvironment->getEnvironment();
    if (!environment || environment->getLayerType() != ObjectLayer)
        return nullptr;
    ObjectEnvLayer *layer = here->getObjEnvLayer(environment);
    if (!layer)
        return nullptr;
    float found = float(kHomeNoContact);
    jovTools::jovProjectile *object =
        layer->findSoonestCollider(self->getPosition(), velocityOf(self), self->getQuantTraitValue(mRadius),
                                   float(timeLeft), found, contact, kind);
    time = found;
    return object;
}

// Tests the neighbors found for the start and end of the remaining path and returns the one
// reached first, or null. The others are treated as standing still: their position and radius
// count, their velocity doesn't.
IndividualImp *CollisionMoveBehRule::findSoonestIndiv(IndividualImp *self, SimulationSiteImp *here, double timeLeft,
                                                      double &time)
{
    const jovPosition p = self->getPosition();
    const jovPosition v = velocityOf(self);
    const jovPosition e(float(double(v.x) * timeLeft + double(p.x)), float(double(v.y) * timeLeft + double(p.y)));
    time = kHomeNoContact;
    IndividualImp *soonest = nullptr;
    const std::vector<Individual *> &candidates =
        mNeighborGetter->foundIndividuals(here, tCollisionPath.at(p, e), self);
    for (Individual *candidate : candidates) {
        IndividualImp *other = behaviorIndividual(candidate);
        if (!other || other == self || !other->isAlive())
            continue;
        double t = 0.0;
        if (willHit(self, other->getPosition(), other->getQuantTraitValue(mRadius), p, e, t) && t < time) {
            time = t;
            soonest = other;
        }
    }
    return soonest;
}

// Finds when two circles first touch while this one moves from p to e. With p (0, 0), e (10, 0), c
// (6, 3) and radii adding up to 5, the nearest point on the path is (6, 0), the squared distance 9
// and h2 16. Contact comes 4 before that point, at x = 2, and with speed 10 the time is 0.2.
bool CollisionMoveBehRule::willHit(IndividualImp *self, const jovPosition &c, float rc, const jovPosition &p,
                                   const jovPosition &e, double &time) const
{
    time = kHomeNoContact;
    // A path without length has no direction, and the division below would be by zero.
    if (p == e)
        return false;
    const double ex = double(e.x) - double(p.x);
    const double ey = double(e.y) - double(p.y);
    const double along = ((double(c.x) - double(p.x)) * ex + (double(c.y) - double(p.y)) * ey) / (ex * ex + ey * ey);
    const double fx = double(p.x) + along * ex;
    const double fy = double(p.y) + along * ey;
    const double d2 = (double(c.x) - fx) * (double(c.x) - fx) + (double(c.y) - fy) * (double(c.y) - fy);
    const double reach = double(rc) + double(self->getQuantTraitValue(mRadius));
    if (d2 >= reach * reach)
        return false;
    const double h2 = reach * reach - d2;
    const float ffx = float(fx);
    const float ffy = float(fy);
    const bool inside = ffx >= std::min(p.x, e.x) && ffx <= std::max(p.x, e.x) && ffy >= std::min(p.y, e.y) &&
                        ffy <= std::max(p.y, e.y);
    // The nearest point lies off the path, but the circles can still meet before the end. In the
    // example above, ending at (3, 0) gives e2 = 9, below 16, and counts as a hit; ending at (1,
    // 0) gives 25 and doesn't.
    if (!inside) {
        const double e2 = (double(e.x) - fx) * (double(e.x) - fx) + (double(e.y) - fy) * (double(e.y) - fy);
        if (!(h2 > e2 || std::fabs(e2 - h2) < 1e-7))
            return false;
    }
    const double speed = preciseSpeed(self);
    if (!(speed > 0.0))
        return false;
    const double pf = std::sqrt((fx - double(p.x)) * (fx - double(p.x)) + (fy - double(p.y)) * (fy - double(p.y)));
    // Negative when the circles overlap already at the start.
    time = (pf - std::sqrt(h2)) / speed;
    return true;
}

bool CollisionMoveBehRule::movesThroughBarrier(IndividualImp *self, jovTools::jovProjectile *object,
                                               const jovPosition &contact, SimulationSiteImp *site)
{
    return mFindChannels->getBool() ? movesThroughChannel(self, object, contact, site)
                                    : movesThroughPermeableBarrier(self, object, contact);
}

// Lets the individual through only if its species has a permeability above zero and a channel
// width, and the barrier is a line; the line itself then decides from the contact point.
bool CollisionMoveBehRule::movesThroughPermeableBarrier(IndividualImp *self, jovTools::jovProjectile *object,
                                                        const jovPosition &contact)
{
    Species *species = self->getSpecies();
    float permeability = 0.0f;
    // A species without an entry has no openings.
    if (!speciesEntry(mPermeabilities, species, permeability) || std::fabs(permeability) < 1e-7f)
        return false;
    float width = 0.0f;
    auto *line = dynamic_cast<jovTools::jovMovingLine *>(object);
    if (!line || !speciesEntry(mChannelWidths, species, width) || !(width > 0.0f))
        return false;
    return line->movesThroughPermeableLine(contact, permeability, width);
}

// Lets the individual through where a channel object labelled with its species name lies close
// enough to the contact point. Missing environment, objects, width or a barrier that isn't a line
// all mean closed.
bool CollisionMoveBehRule::movesThroughChannel(IndividualImp *self, jovTools::jovProjectile *object,
                                               const jovPosition &contact, SimulationSiteImp *site)
{
    Environment *environment = mChannelEnvironment->getEnvironment();
    if (!environment || environment->getLayerType() != ObjectLayer ||
        environment->getEnvVariableType() != DiscreteVariable)
        return false;
    const std::vector<SpatialObject *> objects = site->getEnvSpatialObjects(environment);
    if (objects.empty())
        return false;
    Species *species = self->getSpecies();
    float width = 0.0f;
    if (!species || !speciesEntry(mChannelWidths, species, width) || !(width > 0.0f))
        return false;
    auto *wall = dynamic_cast<jovTools::jovMovingLine *>(object);
    if (!wall)
        return false;
    const int orientation = wall->getLineOrientation();
    const jovString &name = species->getName();
    for (SpatialObject *channel : objects) {
        auto *labelled = dynamic_cast<DiscreteSpatialObject *>(channel);
        if (!labelled || !channel->getShape() || !(labelled->getValue() == name))
            continue;
        const jovPosition at = channel->getShape()->getLocation();
        float d = 0.0f;
        // Only one coordinate is compared, y for orientation 1 and x for orientation 0; a wall
        // with another orientation has no openings.
        if (orientation == 1)
            d = std::fabs(at.y - contact.y);
        else if (orientation == 0)
            d = std::fabs(at.x - contact.x);
        else
            continue;
        // The channel's location is its middle, so half the width counts to each side. With width
        // 2, a contact 0.9 away passes and one exactly 1.0 away doesn't.
        if (width * 0.5f > d)
            return true;
    }
    return false;
}

// Reflects the velocity about the line from the corner to the mover: the part along that line is
// reversed, the part across it kept. A mover at (0, 1) with velocity (1, -1) and the corner at (0,
// 0) leaves with (1, 1).
void CollisionMoveBehRule::collideWithCorner(IndividualImp *self, const jovPosition &corner)
{
    const jovPosition p = self->getPosition();
    // Equal x gives an infinite quotient and a quarter turn, which is right. If mover and corner
    // coincide the result is NaN, and the finite test at the end keeps the old velocity.
    const double phi = std::atan((double(p.y) - double(corner.y)) / (double(p.x) - double(corner.x)));
    const jovPosition v = velocityOf(self);
    const double alpha = homeWrapAngle(jovPosition(v.x, v.y).getAngleWithXAxis() - phi);
    const double s = preciseSpeed(self);
    const float wx = float(-(std::cos(alpha) * s));
    const float wy = float(std::sin(alpha) * s);
    const double beta = homeWrapAngle(phi + jovPosition(wx, wy).getAngleWithXAxis());
    const jovPosition result(float(std::cos(beta) * s), float(std::sin(beta) * s));
    if (std::isfinite(result.x) && std::isfinite(result.y))
        self->setPositionTraitValue(mVelocity, result);
}

// Elastic collision of two circles: each velocity is split into a part along the line of centres
// (u) and one across it (t). Only the first is exchanged, by momentum and energy; both individuals
// get a new velocity, though only the mover changes place in this step.
void CollisionMoveBehRule::collideIndividuals(IndividualImp *a, IndividualImp *b)
{
    const jovPosition p1 = a->getPosition();
    const jovPosition p2 = b->getPosition();
    // Coincident centres give no line of centres.
    if (p1 == p2)
        return;
    const double phi = std::atan((double(p1.y) - double(p2.y)) / (double(p1.x) - double(p2.x)));
    double u[2];
    double t[2];
    IndividualImp *pair[2] = {a, b};
    for (int i = 0; i < 2; ++i) {
        const jovPosition v = velocityOf(pair[i]);
        const double theta = ZylModelGlobals::getAngleWithXAxis(v.x, v.y);
        const double alpha = homeWrapAngle(theta - phi);
        const double s = preciseSpeed(pair[i]);
        u[i] = std::cos(alpha) * s;
        t[i] = std::sin(alpha) * s;
    }
    const double m1 = a->getQuantTraitValue(mMass);
    const double m2 = b->getQuantTraitValue(mMass);
    // The masses divide below, so without two positive ones both velocities stay as they are.
    if (!(m1 > 0.0) || !(m2 > 0.0))
        return;
    const double s1 = u[0] * u[0] + t[0] * t[0];
    const double s2 = u[1] * u[1] + t[1] * t[1];
    // Momentum pn and energy k (twice the kinetic energy) along the line of centres give a
    // quadratic for b's new speed x on that line. Its two roots are b's old speed and its speed
    // after the exchange.
    const double pn = m1 * u[0] + m2 * u[1];
    const double k = m1 * s1 + m2 * s2 - m1 * t[0] * t[0] - m2 * t[1] * t[1];
    const double qa = m2 * m2 / m1 + m2;
    const double qb = -(2.0 * pn * m2 / m1);
    const double qc = pn * pn / m1 - k;
    // Rounding may leave the discriminant a hair below zero.
    const double disc = std::max(0.0, qb * qb - 4.0 * qa * qc);
    const double high = (std::sqrt(disc) - qb) / (2.0 * qa);
    const double low = (-qb - std::sqrt(disc)) / (2.0 * qa);
    // Picks the root that drives the pair apart. With masses 1, a left of b and speeds 2 and 0, pn
    // is 2, k is 4 and the roots are 0 and 2; the larger gives b the 2 and leaves a with 0. A pair
    // already parting, with speeds 0 and 2, keeps them.
    const double x = p1.x > p2.x ? std::min(low, high) : std::max(low, high);
    const double normals[2] = {(pn - m2 * x) / m1, x};
    for (int i = 0; i < 2; ++i) {
        // Turns the new parts back from the line of centres to the x and y axes.
        const double angle =
            homeWrapAngle(phi + ZylModelGlobals::getAngleWithXAxis(float(normals[i]), float(t[i])));
        const double speed = std::sqrt(normals[i] * normals[i] + t[i] * t[i]);
        pair[i]->setPositionTraitValue(mVelocity,
                                       jovPosition(float(std::cos(angle) * speed), float(std::sin(angle) * speed)));
    }
}

// ---- kinds ----

void registerHomeAndVelocityRules()
{
    addBehaviorKind<DartFromHomeEnvRule>("Dart From Home Environment");
    addBehaviorKind<VelocityMoveBehRule>("Velocity Movement");
    addBehaviorKind<CollisionMoveBehRule>("Collision Movement");
}

} // namespace ZylModel
