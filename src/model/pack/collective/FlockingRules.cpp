/*
 * Steers individuals by their neighbours, in two bird rules and the separate QiX rule. The bird
 * rules share doRule, which checks traits and neighbour getter and then calls the rule's own
 * steer. There a start velocity is built from heading and speed, terms are added to it, the result
 * is limited, the individual is moved, and heading and speed are written back last, after any
 * bounce at an edge. The QiX rule stores only a heading and takes its speed from a parameter.
 * Angles are in radians throughout.
 */
#include "model/pack/collective/FlockingRules.h"

#include "model/behavior/BehaviorSupport.h"
#include "model/organism/Draws.h"
#include "model/organism/Trait.h"
#include "model/pack/collective/Steering.h"
#include "model/param/ScalarParameters.h"
#include "model/param/TraitParameters.h"

#include "jovTools/spatial/jovRect.h"

#include <algorithm>
#include <cmath>

namespace ZylModel {

using jovTools::jovPosition;
using jovTools::jovString;

namespace {

// Kept in double so that angle sums are rounded to single precision only once, when stored.
constexpr double kFlockHalfTurn = ZylModelGlobals::HALF_TURN;
constexpr double kFlockFullTurn = ZylModelGlobals::FULL_TURN;
// The single-precision half turn bounding the turn parameters.
constexpr float kFlockHalfTurnF = 3.14159265358979f;
// The bounds of the leader test of a line: 1.8 and a full turn less 1.8.
constexpr float kFlockLineTurnLow = 1.8f;
// Matches the single-precision 1.8, which is really about 1.79999995; hence the ending 355 where
// an exact 1.8 would give 307. The two bounds mirror each other, so a difference d and a full turn
// less d give the same answer.
constexpr double kFlockLineTurnHigh = 4.483185355283716;

// Exact equality is meant: only a zero offset has no direction, and any other, however small,
// still has one.
bool flockSamePlace(const jovPosition &a, const jovPosition &b)
{
    return a.x == b.x && a.y == b.y;
}

// A push away from each of the neighbours, stopping at the first not closer
// than distance (never for a neighbour on the individual's own spot).
void flockPersonalSpace(float &vx, float &vy, const jovPosition &p, const std::vector<Individual *> &neighbors,
                   float distance, float strength)
{
    // Squared once, so that no root is needed per neighbour. With a distance of 2 the limit is 4:
    // an offset of (1, 1) gives 2 and pushes, an offset of (2, 0) gives 4 and ends the loop.
    const float limit = distance * distance;
    for (Individual *neighbor : neighbors) {
        const jovPosition &n = static_cast<IndividualImp *>(neighbor)->position();
        // Counts on a list that runs from nearest to farthest; in any other order, close
        // neighbours behind a far one would be missed. The negated test also stops at a distance
        // that is not a number.
        if (!(n.getSquareDistanceTo(p) < limit))
            break;
        // The angle points from the neighbour to the individual. The strength is the same for each
        // neighbour, however near it is.
        if (!flockSamePlace(n, p))
            steering::push(vx, vy, strength, steering::angleOf(p.x - n.x, p.y - n.y));
    }
}

// A push toward the neighbours' mean position; none when it is the
// individual's own spot.
void flockTowardNeighbors(float &vx, float &vy, const jovPosition &p, const std::vector<Individual *> &neighbors,
                     float strength)
{
    // Also guards the divisions by the size below.
    if (neighbors.empty())
        return;
    float sumX = 0.0f;
    float sumY = 0.0f;
    for (Individual *neighbor : neighbors) {
        const jovPosition &n = static_cast<IndividualImp *>(neighbor)->position();
        sumX += n.x;
        sumY += n.y;
    }
    const float cx = sumX / float(neighbors.size());
    const float cy = sumY / float(neighbors.size());
    // With no offset there is no direction to push in. Neighbours at (0, 0) and (4, 2) have their
    // mean at (2, 1), so an individual standing there gets nothing.
    if (cx == p.x && cy == p.y)
        return;
    steering::push(vx, vy, strength, steering::angleOf(cx - p.x, cy - p.y));
}

// The mean direction of the first count neighbours' headings, weighted;
// nothing for a count below 1 or without neighbours.
void flockAlignWithNeighbors(float &vx, float &vy, const std::vector<Individual *> &neighbors, int count,
                        float strength, Trait *headingTrait)
{
    // Takes the neighbours from the front of the list, so its order decides who counts when there
    // are more than count.
    const int m = std::min(int(neighbors.size()), count);
    if (m < 1)
        return;
    float sumX = 0.0f;
    float sumY = 0.0f;
    for (int i = 0; i < m; ++i) {
        // Unit vectors are averaged, not angles: headings 0.1 and 6.18 give a direction near 0,
        // while their plain mean would point backwards at 3.14.
        const double h = static_cast<IndividualImp *>(neighbors[size_t(i)])->getQuantTraitValue(headingTrait);
        sumX = float(double(sumX) + std::cos(h));
        sumY = float(double(sumY) + std::sin(h));
    }
    // The mean vector is not brought back to length 1, so neighbours that disagree pull less:
    // headings 0 and half a turn nearly cancel out.
    vx += sumX / float(m) * strength;
    vy += sumY / float(m) * strength;
}

// What every steering rule does once its terms are added: a changed velocity
// gives the new heading and speed, cut to the speed limit and, when asked,
// to the largest turn.
void flockSettleVelocity(float &h, float &s, float ux, float uy, float &vx, float &vy, float speedLimit, bool limitTurn,
                    float maxTurn)
{
    // Without a change the stored heading and speed stay exactly as they were, spared the rounding
    // of a trip through the velocity. Neither limit is applied then.
    if (vx == ux && vy == uy)
        return;
    float heading = steering::angleOf(vx, vy);
    float speed = ZylModelGlobals::getSpeed(vx, vy);
    // Keeps the direction and shortens the velocity: (3, 4) has speed 5, and a limit of 2 makes it
    // (1.2, 1.6).
    if (speed > speedLimit) {
        speed = speedLimit;
        steering::velocityOf(heading, speed, vx, vy);
    }
    // Must follow the speed cut, because it works with the limited speed. The old heading in h is
    // needed here and is overwritten only afterwards.
    if (limitTurn)
        heading = steering::limitHeadingChange(h, heading, maxTurn, speed, vx, vy);
    h = heading;
    s = speed;
}

// Heading and speed written back, unless either is not a number.
void flockStoreHeadingAndSpeed(IndividualImp *self, Trait *headingTrait, Trait *speedTrait, float h, float s)
{
    // One neighbour with an invalid heading can spoil the sums. This keeps such a result out of
    // the traits, where it would spread to others on later steps; both are written or neither.
    if (!steering::finite(h) || !steering::finite(s))
        return;
    self->setQuantTraitValue(headingTrait, h);
    self->setQuantTraitValue(speedTrait, s);
}

// The velocity of the individual's heading and speed to start from; false
// when either is not a number.
bool flockStartVelocity(IndividualImp *self, Trait *headingTrait, Trait *speedTrait, float &h, float &s, float &vx,
                        float &vy)
{
    // h and s are filled in either case, vx and vy only when the result is true, so a caller has
    // to stop on false.
    h = self->getQuantTraitValue(headingTrait);
    s = self->getQuantTraitValue(speedTrait);
    if (!steering::finite(h) || !steering::finite(s))
        return false;
    vx = 0.0f;
    vy = 0.0f;
    steering::velocityOf(h, s, vx, vy);
    return true;
}

} // namespace

// ---- the bird rules' common part ----

BirdSteeringRule::BirdSteeringRule(const jovString &ruleName, const jovString &nickname, VisibleModel *model,
                                   SpeciesImp *species)
    : NeighborGetterRule(ruleName, nickname, model, species)
{
    mHeadingTrait = addSpeciesTraitParameter("Heading trait");
    mSpeedTrait = addSpeciesTraitParameter("Speed trait");
}

BirdSteeringRule::~BirdSteeringRule()
{
    // The flock parameters are deleted here as well, so the derived rules delete only what they
    // add themselves.
    delete mHeadingTrait;
    delete mSpeedTrait;
    delete mPersonalSpace;
    delete mPersonalDistance;
    delete mPersonalStrength;
    delete mTowardNeighbors;
    delete mTowardStrength;
    delete mLimitTurn;
    delete mMaxTurn;
    delete mAlign;
    delete mAlignCount;
    delete mAlignStrength;
}

// Called from the derived rules' constructors and not from the base one, so each rule decides
// where these parameters come among its own. The steer methods read them without a null check, so
// the call may not be left out.
void BirdSteeringRule::addFlockTerms()
{
    mPersonalSpace = addBoolParameter("Personal space", false);
    mPersonalDistance = addFloatParameter("Personal space distance", false, 0.0f, 0.0f, 0.0f);
    mPersonalStrength = addFloatParameter("Personal space strength", false, 0.0f, 0.0f, 0.0f);
    mTowardNeighbors = addBoolParameter("Move toward neighbors", false);
    mTowardStrength = addFloatParameter("Move toward neighbors strength", false, 0.0f, 0.0f, 0.0f);
    mLimitTurn = addBoolParameter("Limit heading change", false);
    mMaxTurn = addFloatParameter("Maximum heading change", true, 0.0f, kFlockHalfTurnF, kFlockHalfTurnF);
    mAlign = addBoolParameter("Align with neighbors", false);
    mAlignCount = addIntParameter("Number of neighbors to align with", true, 0, 32767, 1);
    mAlignStrength = addFloatParameter("Align with neighbors strength", false, 0.0f, 0.0f, 0.0f);
}

bool BirdSteeringRule::doRule(Individual *individual, SimulationSite *site)
{
    return guardRule([&] {
        IndividualImp *self = behaviorIndividual(individual);
        SimulationSiteImp *here = behaviorSite(site);
        Trait *headingTrait = behaviorTraitOfType(mHeadingTrait, QuantTraitType);
        Trait *speedTrait = behaviorTraitOfType(mSpeedTrait, QuantTraitType);
        // steer can rely on all of these being present. If one is missing the individual stays as
        // it is, and the lambda still returns true.
        if (self && here && headingTrait && speedTrait && mNeighborGetter)
            steer(self, here, headingTrait, speedTrait);
        return true;
    });
}

// ---- "Bird Movement" ----

BirdMoveBehRule::BirdMoveBehRule(const jovString &ruleName, const jovString &nickname, VisibleModel *model,
                                 SpeciesImp *species)
    : BirdSteeringRule(ruleName, nickname, model, species)
{
    initParameters();
}

void BirdMoveBehRule::initParameters()
{
    mAvoid = addBoolParameter("Avoid closest neighbors", false);
    mAvoidCount = addIntParameter("Number of neighbors to avoid", true, 0, 32767, 1);
    mAvoidStrength = addFloatParameter("Avoid closest neighbors strength", false, 0.0f, 0.0f, 0.0f);
    // Placed between the avoid and the line parameters, which fixes the order in which they are
    // added.
    addFlockTerms();
    mFormLine = addBoolParameter("Form line", false);
    mLineStrength = addFloatParameter("Form line strength", false, 0.0f, 0.0f, 0.0f);
    mBehindDistance = addFloatParameter("Target distance behind neighbor", false, 0.0f, 0.0f, 0.0f);
    mLineViewAngle = addFloatParameter("View angle (line)", true, 0.0f, kFlockHalfTurnF, kFlockHalfTurnF);
    mMoveX = addBoolParameter("Move in x direction", false);
    mMoveXStrength = addFloatParameter("Strength of tendency to move in x direction", false, 0.0f, 0.0f, 0.0f);
    mAvoidWalls = addBoolParameter("Avoid walls", false);
    mWallStrength = addFloatParameter("Avoid walls strength", false, 0.0f, 0.0f, 0.0f);
    mWallDistance = addFloatParameter("Avoid walls distance", false, 0.0f, 0.0f, 0.0f);
    mViewAngle = addFloatParameter("View angle (general)", false, 0.0f, 0.0f, 0.0f);
}

BirdMoveBehRule::~BirdMoveBehRule()
{
    delete mAvoid;
    delete mAvoidCount;
    delete mAvoidStrength;
    delete mFormLine;
    delete mLineStrength;
    delete mBehindDistance;
    delete mLineViewAngle;
    delete mMoveX;
    delete mMoveXStrength;
    delete mAvoidWalls;
    delete mWallStrength;
    delete mWallDistance;
    delete mViewAngle;
}

// Terms are added in a fixed order, and later ones build on earlier ones: the line test looks
// along the velocity summed so far, and the x tendency depends on its sign. Limits come after all
// terms, then the move, then the changes of heading that depend on it.
void BirdMoveBehRule::steer(IndividualImp *self, SimulationSiteImp *site, Trait *headingTrait, Trait *speedTrait)
{
    const jovPosition p = self->position();
    float h, s, vx, vy;
    if (!flockStartVelocity(self, headingTrait, speedTrait, h, s, vx, vy))
        return;
    // The velocity before any term, kept so that flockSettleVelocity can tell whether anything
    // changed.
    const float ux = vx;
    const float uy = vy;

    const std::vector<Individual *> &all = neighborsOf(self, site);
    const float viewAngle = mViewAngle->getFloat();
    // A member reused from step to step, so it has to be emptied first. It keeps the order of the
    // full list, which the nearest-first terms need, and formLineThing reads it later.
    mVisible.clear();
    for (Individual *neighbor : all) {
        const jovPosition &n = static_cast<IndividualImp *>(neighbor)->position();
        if (steering::inFieldOfView(h, steering::angleOf(n.x - p.x, n.y - p.y), viewAngle))
            mVisible.push_back(neighbor);
    }

    const bool formLine = mFormLine->getBool();
    if (!mVisible.empty()) {
        // Avoiding takes the place of personal space, so the two never add up. It pushes from the
        // first m visible neighbours at whatever distance; a count of 0 pushes from none.
        if (mAvoid->getBool()) {
            const int m = std::min(int(mVisible.size()), mAvoidCount->getInt());
            const double k = mAvoidStrength->getFloat();
            for (int i = 0; i < m; ++i) {
                const jovPosition &n = static_cast<IndividualImp *>(mVisible[size_t(i)])->position();
                if (!flockSamePlace(n, p))
                    steering::push(vx, vy, k, steering::angleOf(p.x - n.x, p.y - n.y));
            }
        } else if (mPersonalSpace->getBool()) {
            float distance = mPersonalDistance->getFloat();
            float strength = mPersonalStrength->getFloat();
            // Both are halved while forming a line, so a follower can come closer to its leader:
            // distance 10 and strength 4 act as 5 and 2.
            if (formLine) {
                distance *= 0.5f;
                strength *= 0.5f;
            }
            flockPersonalSpace(vx, vy, p, mVisible, distance, strength);
        }
        if (mTowardNeighbors->getBool())
            flockTowardNeighbors(vx, vy, p, mVisible, mTowardStrength->getFloat());
        if (mAlign->getBool())
            flockAlignWithNeighbors(vx, vy, mVisible, mAlignCount->getInt(), mAlignStrength->getFloat(), headingTrait);
    }

    const jovTools::jovRect bounds = site->getLandscapeBounds();
    const float minX = bounds.minPoint.x;
    const float maxX = bounds.maxPoint.x;
    bool turnToLeader = false;
    Individual *leader = nullptr;
    // Walls are looked at only when no line is being formed or nobody is visible; a bird with
    // visible neighbours in line mode gets no wall push.
    if (formLine && !mVisible.empty()) {
        turnToLeader = formLineThing(vx, vy, self, site, headingTrait, leader);
    } else if (mAvoidWalls->getBool()) {
        const float distance = mWallDistance->getFloat();
        const float strength = mWallStrength->getFloat();
        // Only the left and right borders count. With borders 0 and 100 and a distance of 5, a
        // bird at x = 3 is pushed right and one at 97 left; when both are near, the left border
        // wins.
        if (p.x - minX < distance)
            vx += strength;
        else if (maxX - p.x < distance)
            vx -= strength;
    }
    if (mMoveX->getBool()) {
        const float strength = mMoveXStrength->getFloat();
        // A bird already heading right slows down near the right border. With the border at 100, a
        // personal distance of 10 and vx = 2, it gets 1 at x = 95, but 2.5 at x = 50 for a
        // strength of 0.5. The personal distance is used here even when personal space is switched
        // off.
        if (vx > 0.0f)
            vx = maxX - p.x < mPersonalDistance->getFloat() ? vx * 0.5f : vx + strength;
        else
            vx += strength;
    }

    flockSettleVelocity(h, s, ux, uy, vx, vy, maximumOf(speedTrait), mLimitTurn->getBool(), mMaxTurn->getFloat());

    jovPosition q(p.x + vx, p.y + vy);
    // Copied before the move, which may alter q at an edge; the bounce needs both points.
    const jovPosition unbounced = q;
    const bool edged = steering::moveWithEdges(self, site, q);
    // Faces the leader from the place reached, so it has to follow the move. The third of the
    // speed does not shorten this step; it is stored and slows the next one.
    if (turnToLeader && leader) {
        const jovPosition &now = self->position();
        const jovPosition &l = static_cast<IndividualImp *>(leader)->position();
        h = steering::angleOf(l.x - now.x, l.y - now.y);
        s = s / 3.0f;
    }
    // Comes last, so a bounce overrides the turn to the leader, while the reduced speed stays.
    if (edged)
        h = steering::bounce(unbounced, q, vx, vy);
    flockStoreHeadingAndSpeed(self, headingTrait, speedTrait, h, s);
}

// Picks a leader, adds a push toward the point behind it, and returns whether that point lies in a
// clearly different direction from the leader. leader is null when none was found, and nothing is
// pushed then.
bool BirdMoveBehRule::formLineThing(float &vx, float &vy, IndividualImp *self, SimulationSiteImp *site,
                                    Trait *headingTrait, Individual *&leader)
{
    const jovPosition p = self->position();
    // The direction of the velocity with the terms added so far, not the stored heading.
    const double delta = steering::angleOf(vx, vy);
    const double w = double(mLineViewAngle->getFloat()) * 0.5;
    leader = nullptr;
    float lambda = 0.0f;
    for (Individual *neighbor : mVisible) {
        const jovPosition &n = static_cast<IndividualImp *>(neighbor)->position();
        const float a = steering::angleOf(n.x - p.x, n.y - p.y);
        const double d = std::fabs(delta - double(a));
        // The second half of the test handles the wrap at a full turn: for directions 0.1 and 6.2
        // and a view angle of 1, d is 6.1, above 6.283 - 0.5, so the neighbour is in view. The
        // first match in list order becomes the leader.
        if (d <= w || d >= kFlockFullTurn - w) {
            leader = neighbor;
            lambda = a;
            break;
        }
    }
    if (!leader)
        return false;

    // The point behind the leader, opposite its heading.
    auto *leading = static_cast<IndividualImp *>(leader);
    const double hl = leading->getQuantTraitValue(headingTrait);
    // Turns by half in the direction that keeps the angle small: 2.0 becomes about -1.14. A leader
    // at (10, 5) with heading 0 and a distance of 2 gives the target (8, 5).
    const double behind = hl > 0.0 ? hl - kFlockHalfTurn : hl + kFlockHalfTurn;
    const double distance = mBehindDistance->getFloat();
    const jovPosition &l = leading->position();
    jovPosition target(float(double(l.x) + distance * std::cos(behind)),
                       float(double(l.y) + distance * std::sin(behind)));
    // A leader's heading may not be a number, and then the target is not either; such a point is
    // not passed to the site.
    if (steering::finite(target.x) && steering::finite(target.y))
        site->handleEdge(target);

    const float tau = steering::angleOf(target.x - p.x, target.y - p.y);
    steering::push(vx, vy, mLineStrength->getFloat(), tau);
    // A difference near a full turn is really a small one: directions 6.0 and 0.2 differ by 5.8
    // and do not count as apart, while 3.0 and 0.5 differ by 2.5 and do.
    const auto apart = [](double d) { return d > double(kFlockLineTurnLow) && d < kFlockLineTurnHigh; };
    // The branches subtract the smaller from the larger, so the difference is positive. Equal
    // directions, or one that is not a number, fall through to false.
    if (tau > lambda)
        return apart(double(tau) - double(lambda));
    if (lambda > tau)
        return apart(double(lambda) - double(tau));
    return false;
}

// ---- "Bird Flock" ----

BirdFlockBehRule::BirdFlockBehRule(const jovString &ruleName, const jovString &nickname, VisibleModel *model,
                                   SpeciesImp *species)
    : BirdSteeringRule(ruleName, nickname, model, species)
{
    addFlockTerms();
}

// The same sequence as in the movement rule, but with all neighbours and no view test. The three
// terms are independent of each other, and the personal space is never halved.
void BirdFlockBehRule::steer(IndividualImp *self, SimulationSiteImp *site, Trait *headingTrait, Trait *speedTrait)
{
    const jovPosition p = self->position();
    float h, s, vx, vy;
    if (!flockStartVelocity(self, headingTrait, speedTrait, h, s, vx, vy))
        return;
    const float ux = vx;
    const float uy = vy;

    const std::vector<Individual *> &all = neighborsOf(self, site);
    if (mPersonalSpace->getBool())
        flockPersonalSpace(vx, vy, p, all, mPersonalDistance->getFloat(), mPersonalStrength->getFloat());
    if (mTowardNeighbors->getBool())
        flockTowardNeighbors(vx, vy, p, all, mTowardStrength->getFloat());
    if (mAlign->getBool())
        flockAlignWithNeighbors(vx, vy, all, mAlignCount->getInt(), mAlignStrength->getFloat(), headingTrait);

    flockSettleVelocity(h, s, ux, uy, vx, vy, maximumOf(speedTrait), mLimitTurn->getBool(), mMaxTurn->getFloat());

    jovPosition q(p.x + vx, p.y + vy);
    const jovPosition unbounced = q;
    // The move comes after the limits, so the step taken keeps to them; a bounce then replaces the
    // heading but not the speed.
    if (steering::moveWithEdges(self, site, q))
        h = steering::bounce(unbounced, q, vx, vy);
    flockStoreHeadingAndSpeed(self, headingTrait, speedTrait, h, s);
}

// ---- "QiX Flock" ----

QiXFlockBehRule::QiXFlockBehRule(const jovString &ruleName, const jovString &nickname, VisibleModel *model,
                                 SpeciesImp *species)
    : NeighborGetterRule(ruleName, nickname, model, species)
{
    initParameters();
}

void QiXFlockBehRule::initParameters()
{
    mSpeed = addFloatParameter("Speed", false, 0.0f, 0.0f, 0.0f);
    mFlexibility = addFloatParameter("Flexibility", false, 0.0f, 0.0f, 0.0f);
    mViewAngle = addFloatParameter("View Angle", false, 0.0f, 0.0f, 0.0f);
    mNoise = addFloatParameter("Noise", false, 0.0f, 0.0f, 0.0f);
    mRepelRange = addFloatParameter("Repel Range", false, 0.0f, 0.0f, 0.0f);
    mDirRange = addFloatParameter("Dir Range", false, 0.0f, 0.0f, 0.0f);
    mPosRange = addFloatParameter("Pos Range", false, 0.0f, 0.0f, 0.0f);
    mHeadingTrait = addSpeciesTraitParameter("Heading trait");
}

QiXFlockBehRule::~QiXFlockBehRule()
{
    delete mSpeed;
    delete mFlexibility;
    delete mViewAngle;
    delete mNoise;
    delete mRepelRange;
    delete mDirRange;
    delete mPosRange;
    delete mHeadingTrait;
}

// Each visible neighbour votes for a direction according to its distance, and the individual turns
// part of the way toward the weighted result, with some noise. Whether the individual moves or is
// skipped, the lambda returns true.
bool QiXFlockBehRule::doRule(Individual *individual, SimulationSite *site)
{
    return guardRule([&] {
        IndividualImp *self = behaviorIndividual(individual);
        SimulationSiteImp *here = behaviorSite(site);
        Trait *headingTrait = behaviorTraitOfType(mHeadingTrait, QuantTraitType);
        if (!self || !here || !headingTrait || !mNeighborGetter)
            return true;
        const jovPosition p = self->position();
        float h = self->getQuantTraitValue(headingTrait);
        if (!steering::finite(h))
            return true;
        // Brings a negative heading into the range of a full turn: -1 becomes about 5.28.
        if (h < 0.0f)
            h = float(double(h) + kFlockFullTurn);

        // The three ranges are tested in this order and the first that fits decides, so an inner
        // range takes precedence over the ones after it.
        const float viewAngle = mViewAngle->getFloat();
        const float repel = mRepelRange->getFloat();
        const float copy = mDirRange->getFloat();
        const float attract = mPosRange->getFloat();
        // A quarter turn as the view angle that separates neighbours in front from the rest.
        const float front = float(kFlockHalfTurn / 2.0);
        float sumX = 0.0f;
        float sumY = 0.0f;
        float speedUp = 0.0f;
        for (Individual *neighbor : neighborsOf(self, here)) {
            auto *other = static_cast<IndividualImp *>(neighbor);
            const jovPosition &n = other->position();
            const float d = std::sqrt(n.getSquareDistanceTo(p));
            // On the individual's own spot a neighbour has no direction and
            // an unbounded weight: it is left out.
            if (!(d > 0.0f))
                continue;
            const float a = steering::angleOf(n.x - p.x, n.y - p.y);
            if (!steering::inFieldOfView(h, a, viewAngle))
                continue;
            double phi;
            if (repel > d) {
                // The opposite direction, brought back below a full turn: 5 becomes 8.14 and then
                // about 1.86.
                phi = double(a) + kFlockHalfTurn;
                if (phi > kFlockFullTurn)
                    phi -= kFlockFullTurn;
            } else if (copy > d) {
                phi = other->getQuantTraitValue(headingTrait);
            } else if (attract > d) {
                // Attraction also changes the speed: two such neighbours in front bring the factor
                // to 1.6. Neighbours beyond all ranges still draw the heading toward them but
                // leave the speed alone.
                speedUp += steering::inFieldOfView(h, a, front) ? 0.3f : -0.3f;
                phi = a;
            } else {
                phi = a;
            }
            // Each direction is weighted by one over the distance, so a neighbour at 2 counts half
            // as much as one at 1. The division is why a distance of 0 is left out above.
            sumX = float(double(sumX) + std::cos(phi) / double(d));
            sumY = float(double(sumY) + std::sin(phi) / double(d));
        }

        // With no neighbour counted the sums stay 0 and the present heading is kept, so only the
        // noise turns the individual.
        float wanted = sumX != 0.0f ? steering::angleOf(sumX, sumY) : h;
        if (wanted < 0.0f)
            wanted = float(double(wanted) + kFlockFullTurn);
        // Picks the shorter way round: from 6.0 to 0.2 the plain difference is -5.8, which becomes
        // a turn of about 0.48 forward.
        double delta = double(wanted) - double(h);
        if (delta > kFlockHalfTurn)
            delta -= kFlockFullTurn;
        else if (delta < -kFlockHalfTurn)
            delta += kFlockFullTurn;

        const float r = Draws::random01();
        // Flexibility is a percentage of the turn wanted: 25 turns a difference of 0.8 into 0.2.
        const float share = float(delta) * (mFlexibility->getFloat() / 100.0f);
        // Centred on zero, so the noise favours neither side and stays within half its setting: a
        // draw of 0.75 with noise 0.4 adds 0.1.
        const float turn = float(double(share) + (double(r) - 0.5) * double(mNoise->getFloat()));
        float heading = h + turn;
        const float speed = (1.0f + speedUp) * mSpeed->getFloat();
        float vx = 0.0f;
        float vy = 0.0f;
        steering::velocityOf(heading, speed, vx, vy);

        jovPosition q(p.x + vx, p.y + vy);
        const jovPosition unbounced = q;
        if (steering::moveWithEdges(self, here, q))
            heading = steering::bounce(unbounced, q, vx, vy);
        // Wrapped after the bounce, which may have replaced the heading. The individual has
        // already moved by then; a heading that is not a number is just not stored.
        heading = steering::wrapPositive(heading);
        if (steering::finite(heading))
            self->setQuantTraitValue(headingTrait, heading);
        return true;
    });
}

} // namespace ZylModel
