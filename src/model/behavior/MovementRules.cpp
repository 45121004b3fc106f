/*
 * Moves an individual over its running site by random or heading-led steps, some of them barred
 * from leaving the allowed states of a discrete environment. A rule takes a speed, forms a target
 * point, tests it and hands it to the site or its grid, which files the individual there; when no
 * target passes, the individual stays where it is. The plain random step also has a short path
 * that runs on settings cached in the rule object and read again when the model's change count
 * differs. registerMovementRules has to run before the factory knows these kinds.
 */
#include "model/behavior/MovementRules.h"

#include "model/behavior/BehaviorKind.h"
#include "model/behavior/BehaviorSupport.h"
#include "model/core/Environment.h"
#include "model/core/ZylModelException.h"
#include "model/core/ZylModelGlobals.h"
#include "model/organism/Draws.h"
#include "model/organism/IndividualGridSteps.h"
#include "model/organism/Trait.h"
#include "model/param/ChangeGeneration.h"
#include "model/param/ObjectParameters.h"
#include "model/param/ScalarParameters.h"
#include "model/param/StringParameters.h"
#include "model/param/TraitParameters.h"
#include "model/site/EnvironmentLayer.h"
#include "model/site/SiteSteps.h"

#include "jovTools/spatial/jovRect.h"

#include <cmath>

namespace ZylModel {

using jovTools::jovPosition;
using jovTools::jovString;

namespace {

// A fresh heading in [0, 2 pi) from one draw.
float freshHeading()
{
    // The product is formed in double and rounded to float once. A draw of 0.25 gives a quarter
    // turn, about 1.571.
    return float(double(Draws::random01()) * ZylModelGlobals::HALF_TURN * 2.0);
}

DiscreteGridEnvLayer *movementLayer(SimulationSiteImp *site, Environment *environment)
{
    // The cast gives null for a layer that is not a discrete grid, and callers take null as no
    // restriction.
    return dynamic_cast<DiscreteGridEnvLayer *>(site->getGridEnvLayer(environment));
}

// The speed of a movement rule (see getSpeed).
inline float speedOf(const SpeciesTraitParameter *speedTrait, const FloatParameter *speed, IndividualImp *individual)
{
    // The trait wins over the parameter whenever one is set, even if its value is 0. It is read
    // per individual, so two individuals under the same rule can move at different speeds.
    if (Trait *trait = speedTrait->getTrait())
        return individual->getQuantTraitValue(trait);
    return speed->getFloat();
}

} // namespace

// ---- base ----

MoveBehRule::MoveBehRule(const jovString &ruleName, const jovString &nickname, VisibleModel *model,
                         SpeciesImp *species)
    : BehaviorRule(ruleName, nickname, model, species)
{
    // These four are added before the parameters of a derived rule, because the base constructor
    // runs first.
    mSpeed = addFloatParameter("Speed", false, 0.0f, 0.0f, 0.0f);
    mSpeedTrait = addSpeciesTraitParameter("Speed trait");
    mEnvironment = addEnvironmentParameter("Environment");
    mAllowedStates = addStringVectorParameter("Allowed environment states");
}

// The rule owns the parameter objects it got from the add calls. A derived destructor deletes just
// its own extras and leaves these four to this one, which runs after it.
MoveBehRule::~MoveBehRule()
{
    delete mSpeed;
    delete mSpeedTrait;
    delete mEnvironment;
    delete mAllowedStates;
}

bool MoveBehRule::doRule(Individual *, SimulationSite *)
{
    return true;
}

float MoveBehRule::getSpeed(IndividualImp *individual) const
{
    return speedOf(mSpeedTrait, mSpeed, individual);
}

// Judges the two end points and not the path between them, so a step may jump across a forbidden
// strip narrower than the step. The order of the tests matters: the current state is looked up
// first, and the target counts only when the individual already stands on an allowed state. An
// individual placed outside its area can therefore walk back in.
bool MoveBehRule::checkPos(const jovPosition &current, const jovPosition &target, SimulationSiteImp *site) const
{
    Environment *environment = mEnvironment->getEnvironment();
    if (!environment)
        return true;
    DiscreteGridEnvLayer *layer = movementLayer(site, environment);
    if (!layer)
        return true;
    const std::vector<jovString> &allowed = mAllowedStates->getStrings();
    if (!ZylModelGlobals::stringInVector(layer->getStringValueAtPoint(current.x, current.y), allowed))
        return true;
    return ZylModelGlobals::stringInVector(layer->getStringValueAtPoint(target.x, target.y), allowed);
}

namespace {

// A coordinate of a step at a reflecting edge of [low, high], then raised
// onto the low edge when it is not at or past it (as moveTo does).
[[gnu::always_inline]] inline void reflectOntoSite(float &v, float low, float high)
{
    // The range is half open: a coordinate equal to high already counts as outside and goes to the
    // reflection, while one equal to low is kept as it is.
    if (__builtin_expect(v >= low && v < high, 1))
        return;
    SiteEdges::reflect(v, low, high);
    // The negated comparison is also true for a NaN, which a plain v < low would let through to
    // the grid.
    if (!(v >= low))
        v = low;
}

// A random step at the speed on a site with reflecting edges, where every
// step is allowed, filed straight in the site's grid (a refused move is the
// site's "Simulation error").
[[gnu::always_inline]] inline void stepReflecting(SimulationSiteImp *here, IndividualImp *self, float speed,
                                                  const SiteEdges &edges)
{
    float dx;
    float dy;
    // The offset is drawn before the position is read. Both coordinates are then complete before
    // the grid is touched, so the individual is filed once, at its final place.
    here->randomStepOffset(speed, dx, dy);
    float x = self->positionX() + dx;
    float y = self->positionY() + dy;
    // The edges hold the site's bounds: a coordinate inside them is neither
    // reflected nor raised onto the low edge.
    const jovTools::jovRect &bounds = edges.getBounds();
    reflectOntoSite(x, bounds.minPoint.x, bounds.maxPoint.x);
    reflectOntoSite(y, bounds.minPoint.y, bounds.maxPoint.y);
    // A false result means the grid did not take the individual, and that is raised as an error so
    // that the step is not lost silently.
    if (!here->grid().stepIndividual(self, x, y))
        throw ZylModelException("Simulation error");
}

// MoveBehRule::moveTo, for the rules of this file to take in place.
inline void moveOnSite(IndividualImp *individual, SimulationSiteImp *site, const jovPosition &target)
{
    // Just the low edges are checked here; a target beyond the high edges goes to moveIndividual
    // unchanged. With a low corner of (0, 0), a target of (-0.2, 5) is filed at (0, 5).
    const jovTools::jovRect &bounds = site->landscapeBounds();
    if (target.x >= bounds.minPoint.x && target.y >= bounds.minPoint.y) {
        site->moveIndividual(individual, target);
        return;
    }
    // The target is a const reference, so the correction works on a copy. Each axis is corrected
    // alone, and the negated tests bring a NaN onto the low edge as well.
    jovPosition inside(target);
    if (!(inside.x >= bounds.minPoint.x))
        inside.x = bounds.minPoint.x;
    if (!(inside.y >= bounds.minPoint.y))
        inside.y = bounds.minPoint.y;
    site->moveIndividual(individual, inside);
}

} // namespace

void MoveBehRule::moveTo(IndividualImp *individual, SimulationSiteImp *site, const jovPosition &target)
{
    moveOnSite(individual, site, target);
}

// ---- random step ----

inline void RandomMoveBehRule::randomStep(IndividualImp *individual, SimulationSiteImp *site)
{
    // Draws one candidate and tries no second: if checkPos refuses it, the individual skips this
    // step. The tether rule also calls this when it has no home to hold to.
    const float speed = speedOf(mSpeedTrait, mSpeed, individual);
    const jovPosition p = individual->position();
    const jovPosition target = site->getRandomPositionAround(p, speed);
    // Without an environment every step is allowed.
    if (!mEnvironment->getEnvironment() || checkPos(p, target, site))
        moveOnSite(individual, site, target);
}

void RandomMoveBehRule::planStep()
{
    // The count is taken before the settings are read, so a change made in
    // between shows at the next step.
    mPlanGeneration = modelChangeGeneration();
    // Stored as 0 or 1, not as a bool test, so that doRule can OR it with the edge type. Setting
    // either an environment or a speed trait makes it 1 and sends every step to stepGenerally.
    mUnplanned = !mEnvironment->getEnvironment() && !mSpeedTrait->getTrait() ? 0u : 1u;
    // Read even when the step is not planned, in which case doRule does not use it.
    mPlanSpeed = mSpeed->getFloat();
}

bool RandomMoveBehRule::doRule(Individual *individual, SimulationSite *site)
{
    return guardRule([&] {
        // The usual case: the engine's own individual on the engine's own
        // site with the reflecting edge, every step allowed and the speed
        // the "Speed" value. The step as randomPointAround makes it, the
        // position read after the draw (which moves nobody).
        if (individual && site && &typeid(*individual) == &typeid(IndividualImp) &&
            &typeid(*site) == &typeid(SimulationSiteImp)) [[likely]] {
            // Compared for inequality, not order, so any change of the count triggers a new
            // reading. A setting changed without moving the count would leave the cached speed in
            // use.
            if (mPlanGeneration != modelChangeGeneration()) [[unlikely]]
                planStep();
            auto *here = static_cast<SimulationSiteImp *>(site);
            const SiteEdges &edges = here->edges();
            // Planned and reflecting, both as zeros: one test.
            static_assert(ReflectingEdge == 0, "the reflecting edge is the zero of its type");
            // The result is 0 only if both parts are 0. A reflecting edge with a speed trait gives
            // 0 | 1 = 1, and any other edge type is nonzero by itself; both go to stepGenerally.
            if ((unsigned(edges.getEdgeType()) | mUnplanned) == 0u) [[likely]] {
                // A static cast is enough because the typeid tests above have matched the exact
                // class, not just a base of it.
                auto *self = static_cast<IndividualImp *>(individual);
                // The cell the step leaves and the cells around it, where it
                // lands, are fetched while the step is drawn.
                here->grid().prefetchCellAt(self->positionX(), self->positionY());
                stepReflecting(here, self, mPlanSpeed, edges);
                return true;
            }
        }
        return stepGenerally(individual, site);
    });
}

BehaviorRule::OwnClassStep RandomMoveBehRule::ownClassStep() const
{
    return ownClassStepOf(this, &ownClassDoRule<RandomMoveBehRule>);
}

bool RandomMoveBehRule::stepGenerally(Individual *individual, SimulationSite *site)
{
    // This has to come before the typeid below, which throws std::bad_typeid when applied to a
    // dereferenced null pointer.
    if (!individual)
        return true;
    // The engine's own class itself takes the grid's inline step.
    const bool own = &typeid(*individual) == &typeid(IndividualImp);
    // An object of a derived class fails the exact test and takes the checked cast, whose null
    // result ends the rule without a move.
    IndividualImp *self = own ? static_cast<IndividualImp *>(individual) : behaviorIndividualCast(individual);
    SimulationSiteImp *here = behaviorSite(site);
    if (!self || !here)
        return true;
    if (own)
        here->grid().prefetchCellAt(self->positionX(), self->positionY());
    // An environment needs both end points for checkPos, so this case goes through randomStep; the
    // code below does no state test and must stay behind this return.
    if (mEnvironment->getEnvironment()) {
        randomStep(self, here);
        return true;
    }
    // Every step is allowed: randomStep on plain coordinates.
    const float speed = speedOf(mSpeedTrait, mSpeed, self);
    const SiteEdges &edges = here->edges();
    // Reached with a speed trait set, for example: the reflecting step is the same as in doRule,
    // but with the speed just read for this individual instead of the cached one.
    if (own && edges.getEdgeType() == ReflectingEdge) {
        stepReflecting(here, self, speed, edges);
        return true;
    }
    float x = self->positionX();
    float y = self->positionY();
    here->randomPointAround(x, y, speed);
    const jovTools::jovRect &bounds = here->landscapeBounds();
    // The same low-edge correction as in moveOnSite, written on plain floats because this path
    // files the individual in the grid directly and does not pass through moveTo.
    if (!(x >= bounds.minPoint.x))
        x = bounds.minPoint.x;
    if (!(y >= bounds.minPoint.y))
        y = bounds.minPoint.y;
    IndividualGrid &grid = here->grid();
    // The inline grid step is kept for the exact engine class; individuals of derived classes go
    // through moveIndividualIfPlaced. Either one returning false ends in the exception.
    if (!(own ? grid.stepIndividual(self, x, y) : grid.moveIndividualIfPlaced(self, x, y)))
        throw ZylModelException("Simulation error");
    return true;
}

// ---- no overlap ----

RandomMoveNoOverlapBehRule::RandomMoveNoOverlapBehRule(const jovString &ruleName, const jovString &nickname,
                                                       VisibleModel *model, SpeciesImp *species)
    : MoveBehRule(ruleName, nickname, model, species), mOwnSpecies(1, nullptr)
{
    mRadius = addFloatParameter("No Overlap Radius", false, 0.0f, 0.0f, 0.0f);
}

RandomMoveNoOverlapBehRule::~RandomMoveNoOverlapBehRule()
{
    delete mRadius;
}

bool RandomMoveNoOverlapBehRule::doRule(Individual *individual, SimulationSite *site)
{
    return guardRule([&] {
        IndividualImp *self = behaviorIndividual(individual);
        SimulationSiteImp *here = behaviorSite(site);
        if (!self || !here)
            return true;
        const float speed = getSpeed(self);
        const float radius = mRadius->getFloat();
        // The one-element filter and mNear are members so that their storage is reused from call
        // to call. This makes doRule unfit to run on two threads at once with the same rule
        // object.
        mOwnSpecies[0] = self->getSpecies();
        // Each attempt starts from the same place, since the individual moves only on success.
        // After five crowded candidates it stays put, which bounds the work in a dense population.
        for (int attempt = 0; attempt < 5; ++attempt) {
            const jovPosition candidate = here->getRandomPositionAround(self->position(), speed);
            mNear.clear();
            here->getIndividualsInCircle(candidate, radius, mNear, mOwnSpecies);
            // The individual is still filed at its old place, so a step shorter than the radius
            // would find the individual itself and count as an overlap without this.
            IndividualGetter::filterExcludedIndiv(mNear, self);
            if (mNear.empty()) {
                moveTo(self, here, candidate);
                break;
            }
        }
        return true;
    });
}

// ---- tether ----

RandomMoveTetherBehRule::RandomMoveTetherBehRule(const jovString &ruleName, const jovString &nickname,
                                                 VisibleModel *model, SpeciesImp *species)
    : RandomMoveBehRule(ruleName, nickname, model, species)
{
    mTether = addFloatParameter("Tether length", false, 0.0f, 0.0f, 0.0f);
    mHomeTrait = addSpeciesTraitParameter("Home base trait");
    mMoveWithoutHome = addBoolParameter("Move if null home base", true);
}

RandomMoveTetherBehRule::~RandomMoveTetherBehRule()
{
    delete mTether;
    delete mHomeTrait;
    delete mMoveWithoutHome;
}

bool RandomMoveTetherBehRule::doRule(Individual *individual, SimulationSite *site)
{
    IndividualImp *self = behaviorIndividual(individual);
    SimulationSiteImp *here = behaviorSite(site);
    if (!self || !here)
        return true;
    const bool moveWithoutHome = mMoveWithoutHome->getBool();
    Trait *trait = mHomeTrait->getTrait();
    const int type = trait ? trait->getTraitType() : -1;
    // A quantitative or discrete trait holds no place, so it is treated like an unset one: "Move
    // if null home base" decides between a free random step and standing still.
    if (!trait || type == QuantTraitType || type == DiscreteTraitType) {
        if (moveWithoutHome)
            randomStep(self, here);
        return true;
    }
    jovPosition home(-1.0f, -1.0f);
    if (type == PositionTraitType) {
        home = self->getPositionTraitValue(trait);
    } else if (type == IndividualTraitType) {
        const std::list<Individual *> members = self->getIndividualTraitValue(trait);
        // An empty list and a null first entry both mean no home. The test must come before
        // members.front() is used for the position below.
        if (members.empty() || !members.front()) {
            if (moveWithoutHome)
                randomStep(self, here);
            return true;
        }
        home = members.front()->getPosition();
    }
    const float speed = getSpeed(self);
    const float tether = mTether->getFloat();
    const jovPosition p = self->getPosition();
    for (int attempt = 0; attempt < 5; ++attempt) {
        const jovPosition candidate = here->getRandomPositionAround(p, speed);
        // Squares are compared to spare a root, and the limit itself is outside. With a tether of
        // 5 and home at (0, 0), (3, 4) gives 25 < 25 and is refused, while (3, 3) gives 18 and
        // passes. A tether of 0 accepts nothing. An individual too far out for one step to bring
        // it within reach stays where it is.
        if (candidate.getSquareDistanceTo(home) < tether * tether && checkPos(p, candidate, here)) {
            moveTo(self, here, candidate);
            break;
        }
    }
    return true;
}

// ---- biased walk ----

BiasedRandomWalkBehRule::BiasedRandomWalkBehRule(const jovString &ruleName, const jovString &nickname,
                                                 VisibleModel *model, SpeciesImp *species)
    : MoveBehRule(ruleName, nickname, model, species)
{
    mTurnChance = addFloatParameter("Chance to turn", false, 0.0f, 0.0f, 0.0f);
    mHeadingTrait = addSpeciesTraitParameter("Heading trait");
}

BiasedRandomWalkBehRule::~BiasedRandomWalkBehRule()
{
    delete mTurnChance;
    delete mHeadingTrait;
}

bool BiasedRandomWalkBehRule::doRule(Individual *individual, SimulationSite *site)
{
    IndividualImp *self = behaviorIndividual(individual);
    SimulationSiteImp *here = behaviorSite(site);
    if (!self || !here)
        return true;
    const float speed = getSpeed(self);
    const jovPosition p = self->getPosition();
    Trait *heading = mHeadingTrait->getTrait();
    float h = self->getQuantTraitValue(heading);
    // The chance is drawn on every call, and a turn costs a second draw. The new heading is stored
    // at once and already steers this step.
    if (Draws::random01() < mTurnChance->getFloat()) {
        h = freshHeading();
        self->setQuantTraitValue(heading, h);
    }
    // Heading 0 points along +x. At speed 2 a heading of a quarter turn gives dx near 0 and dy
    // near 2.
    const float dx = float(std::cos(double(h)) * double(speed));
    const float dy = float(std::sin(double(h)) * double(speed));
    jovPosition next(p.x + dx, p.y + dy);
    // Kept so that a change by handleEdge can be noticed. The step still uses the point the edge
    // handling produced; the fresh heading drawn for it takes effect on the next call.
    const jovPosition unbounced = next;
    here->handleEdge(next);
    if (!(next == unbounced))
        self->setQuantTraitValue(heading, freshHeading());

    Environment *environment = mEnvironment->getEnvironment();
    if (!environment) {
        moveTo(self, here, next);
        return true;
    }
    // Under an environment that is not discrete the individual does not move, though its heading
    // may already have changed above.
    if (environment->getEnvVariableType() != DiscreteVariable)
        return true;
    const std::vector<jovString> &allowed = mAllowedStates->getStrings();
    GridEnvLayer *grid = here->getGridEnvLayer(environment);
    DiscreteGridEnvLayer *layer = dynamic_cast<DiscreteGridEnvLayer *>(grid);
    // Only a step from an allowed state onto a forbidden one is refused. The individual then stays
    // and turns, so that it does not run into the same border again with the old heading. This may
    // be the third heading stored in one call; the last one counts.
    if (layer && ZylModelGlobals::stringInVector(layer->getStringValueAtPoint(p.x, p.y), allowed) &&
        !ZylModelGlobals::stringInVector(layer->getStringValueAtPoint(next.x, next.y), allowed)) {
        self->setQuantTraitValue(heading, freshHeading());
        return true;
    }
    moveTo(self, here, next);
    return true;
}

// ---- kinds ----

void registerMovementRules()
{
    // Each string is the name its class is registered under. MoveBehRule is not registered here,
    // as its own doRule moves nobody.
    addBehaviorKind<RandomMoveBehRule>("Random Movement");
    addBehaviorKind<RandomMoveNoOverlapBehRule>("Random Movement No Overlap");
    addBehaviorKind<RandomMoveTetherBehRule>("Random Movement with Tether");
    addBehaviorKind<BiasedRandomWalkBehRule>("Biased Random Walk");
}

} // namespace ZylModel
