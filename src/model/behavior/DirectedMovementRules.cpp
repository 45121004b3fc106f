/*
 * Movement rules that shift or turn one individual per call: toward or away from a target, along a
 * heading, to a fixed place, or over to another site. The path rules, the turn rule and the
 * directional rule write a heading into a trait of the individual, so rules naming the same trait
 * pass the direction on from one to the next. Rules that need an info getter get it through
 * setInfoGetter and do nothing until it is set. Steps go through moveTo, or through
 * directedMoveClamped where a rule computes an absolute place. A rule's body answers true whether
 * or not anything moved. The kinds can be built by name once registerDirectedMovementRules has
 * run.
 */
#include "model/behavior/DirectedMovementRules.h"

#include "model/behavior/BehaviorKind.h"
#include "model/behavior/BehaviorSupport.h"
#include "model/core/Environment.h"
#include "model/core/ModelSite.h"
#include "model/core/ModelTypes.h"
#include "model/core/ZylModelGlobals.h"
#include "model/organism/Draws.h"
#include "model/organism/Trait.h"
#include "model/param/ObjectParameters.h"
#include "model/param/ScalarParameters.h"
#include "model/param/StringParameters.h"
#include "model/param/TraitParameters.h"
#include "model/site/EnvironmentLayer.h"
#include "model/site/SimulationData.h"
#include "model/core/VisibleModel.h"
#include "model/organism/IndividualImp.h"

#include "jovTools/spatial/jovRect.h"

#include <cmath>

namespace ZylModel {

using jovTools::jovPosition;
using jovTools::jovString;

namespace {

// Marks a target that was never filled in. DirMoveTowardTraitBehRule compares against it exactly,
// so it has to stay the very value the targets are initialised with.
constexpr float kDirectedNoPlace = 1e37f;
// A full circle in radians, the unit std::sin and std::cos take.
constexpr double kDirectedFullTurn = 6.2831853076;

// The mover's position as the one reference position; one per stepping thread.
thread_local ReferencePoint tDirectedPoint;

// Moves to the target, brought onto the site's low edge first: no move ever
// asks for a negative row or column.
void directedMoveClamped(IndividualImp *individual, SimulationSiteImp *site, jovPosition target)
{
    const jovTools::jovRect &bounds = site->landscapeBounds();
    // The negated comparison is also true for a NaN coordinate, which a plain less-than would let
    // through; such a coordinate ends on the low edge as well. The high edge is not handled here.
    if (!(target.x >= bounds.minPoint.x))
        target.x = bounds.minPoint.x;
    if (!(target.y >= bounds.minPoint.y))
        target.y = bounds.minPoint.y;
    site->moveIndividual(individual, target);
}

// The point reached by going the distance along the heading, in radians from the x axis. From (2,
// 3) with heading 0 and distance 4 it gives (6, 3). The edge is not considered, so callers pass
// the result to handleEdge and keep the raw point for directedBounce.
jovPosition directedHeadingStep(const jovPosition &from, float heading, float distance)
{
    const float dx = float(std::cos(double(heading)) * double(distance));
    const float dy = float(std::sin(double(heading)) * double(distance));
    return jovPosition(from.x + dx, from.y + dy);
}

// The step from p to the edge-handled point, its crossing components
// negated; false when the edge changed nothing.
bool directedBounce(const jovPosition &p, const jovPosition &unbounced, const jovPosition &handled, float &heading)
{
    // With no change by the edge the heading is left untouched, and the answer false tells the
    // caller to skip writing the trait.
    if (handled == unbounced)
        return false;
    // The direction comes from the unbounced step, since the handled point may lie anywhere the
    // edge put it. From (9, 5) toward (11, 6) with an edge answering (9, 6), only x differs, so
    // the step (2, 1) becomes (-2, 1) and the heading is the angle of that.
    float dx = unbounced.x - p.x;
    float dy = unbounced.y - p.y;
    if (std::fabs(double(handled.x) - double(unbounced.x)) > 1e-7)
        dx = -dx;
    if (std::fabs(double(handled.y) - double(unbounced.y)) > 1e-7)
        dy = -dy;
    heading = ZylModelGlobals::getAngleWithXAxis(dx, dy);
    return true;
}

float directedAngleTo(const jovPosition &from, const jovPosition &to)
{
    return ZylModelGlobals::getAngleWithXAxis(to.x - from.x, to.y - from.y);
}

// Turns by +amount or -amount with chance q / 2 each, from one draw.
bool directedMaybeTurn(float chance, float amount, float &heading)
{
    // A chance of 0 or less ends here before the draw, so a rule that never turns uses up no
    // random number.
    if (!(chance > 0.0f))
        return false;
    // The one draw decides both whether to turn and which way. With chance 0.4 a draw of 0.1 adds
    // the amount, 0.3 subtracts it and 0.5 leaves the heading alone.
    const float r = Draws::random01();
    if (!(r <= chance))
        return false;
    heading = ZylModelGlobals::correctAngle(double(chance) * 0.5 > double(r) ? heading + amount : heading - amount);
    return true;
}

// The site's layer for the environment, or null when it is not a discrete grid. Callers must test
// the result, because only a discrete grid layer can be asked for the state names they compare.
DiscreteGridEnvLayer *directedLayer(SimulationSiteImp *site, Environment *environment)
{
    return dynamic_cast<DiscreteGridEnvLayer *>(site->getGridEnvLayer(environment));
}

// Accepts null, so a caller can pass an unset trait parameter's result straight in.
bool directedIsQuant(Trait *trait)
{
    return trait && trait->getTraitType() == QuantTraitType;
}

} // namespace

// ---- directional ----

DirectionalMoveBehRule::DirectionalMoveBehRule(const jovString &ruleName, const jovString &nickname,
                                               VisibleModel *model, SpeciesImp *species)
    : MoveBehRule(ruleName, nickname, model, species)
{
    mToward = addBoolParameter("Move toward? (false = away)", true);
    mRandomIfNone = addBoolParameter("Move random if no target?", true);
    mHeadingTrait = addSpeciesTraitParameter("Heading trait");
}

// Deletes the parameters made in the constructor. The location getter is only borrowed: the rule
// stores the pointer and does not delete it.
DirectionalMoveBehRule::~DirectionalMoveBehRule()
{
    delete mToward;
    delete mRandomIfNone;
    delete mHeadingTrait;
}

void DirectionalMoveBehRule::setInfoGetter(const jovString &useName, InfoGetter *getter,
                                           std::vector<jovString> *errors)
{
    if (useName == "Location getter") {
        // Both the reported info type and the real class must agree, because doRule picks its
        // static_cast by the info type alone. A null getter gets type -1, fails both tests and is
        // reported, and the getter set before stays in place.
        const int type = getter ? getter->getInfoType() : -1;
        if ((type == PositionInfo && dynamic_cast<PositionGetter *>(getter)) ||
            (type == IndividualInfo && dynamic_cast<IndividualGetter *>(getter)))
            mLocationGetter = getter;
        else
            reportWrongGetterKind(errors, getter ? getter->getID() : jovString(), "Directional Movement",
                                "either Position or Individual getter");
        return;
    }
    reportUnknownGetterUse(errors, useName, getter ? getter->getID() : jovString(), "Directional Movement");
}

InfoGetterUseNameVecHolder *DirectionalMoveBehRule::getInfoGetters()
{
    auto *holder = new InfoGetterUseNameVecHolder;
    holder->add("Location getter", mLocationGetter);
    return holder;
}

bool DirectionalMoveBehRule::doRule(Individual *individual, SimulationSite *site)
{
    return guardRule([&] {
        IndividualImp *self = behaviorIndividual(individual);
        SimulationSiteImp *here = behaviorSite(site);
        if (!self || !here || !mLocationGetter)
            return true;
        const jovPosition p = self->getPosition();
        jovPosition target(kDirectedNoPlace, kDirectedNoPlace);
        bool found = false;
        // Starts as the user's choice and is cleared only by a successful directed step. The
        // random step therefore also stands in when a target was found but checkPos refused the
        // way to it, not just when there was no target.
        bool randomStep = mRandomIfNone->getBool();
        if (mLocationGetter->getInfoType() == PositionInfo) {
            // The getter receives the address of a copy, so p keeps the starting point that the
            // step and the heading are measured from.
            jovPosition asked = p;
            const std::vector<jovPosition> &positions =
                static_cast<PositionGetter *>(mLocationGetter)->chosenPositions(here, &asked);
            if (!positions.empty()) {
                found = true;
                target = positions.front();
            }
        } else if (Individual *other = static_cast<IndividualGetter *>(mLocationGetter)
                                           ->retrieveOneIndividual(here, tDirectedPoint.at(p), self)) {
            found = true;
            target = other->getPosition();
        }
        const float speed = getSpeed(self);
        // An individual with practically no speed stops here, before any step is tried and before
        // its heading trait is written.
        if (std::fabs(double(speed)) < 1e-7)
            return true;
        jovPosition c(-1.0f, -1.0f);
        if (found) {
            c = mToward->getBool() ? here->getDirectionalPositionToward(p, target, speed)
                                   : here->getDirectionalPositionAway(p, target, speed);
            if (checkPos(p, c, here)) {
                moveTo(self, here, c);
                randomStep = false;
            }
        }
        if (randomStep) {
            c = here->getRandomPositionAround(p, speed);
            if (checkPos(p, c, here))
                moveTo(self, here, c);
        }
        Trait *heading = mHeadingTrait->getTrait();
        // The heading is written only to a quantitative trait of the species this rule belongs to.
        // The same trait parameter can name another species, whose traits this individual would
        // not carry.
        if (heading && mHeadingTrait->getSpecies() == static_cast<Species *>(getSpecies()) &&
            heading->getTraitType() == QuantTraitType)
            self->setQuantTraitValue(heading, directedAngleTo(p, c));
        return true;
    });
}

// One class serves two kinds: the flag decides here which trait the parameter asks for and in
// doRule how the target is read from it.
DirMoveTowardTraitBehRule::DirMoveTowardTraitBehRule(const jovString &ruleName, const jovString &nickname,
                                                     VisibleModel *model, SpeciesImp *species, bool positionTrait)
    : MoveBehRule(ruleName, nickname, model, species), mPositionTrait(positionTrait)
{
    mToward = addBoolParameter("Move toward? (false = away)", true);
    mRandomIfNone = addBoolParameter("Move random if no target?", true);
    mTargetTrait = addSpeciesTraitParameter(positionTrait ? "Target position trait" : "Target individual trait");
}

DirMoveTowardTraitBehRule::~DirMoveTowardTraitBehRule()
{
    delete mToward;
    delete mRandomIfNone;
    delete mTargetTrait;
}

bool DirMoveTowardTraitBehRule::doRule(Individual *individual, SimulationSite *site)
{
    return guardRule([&] {
        IndividualImp *self = behaviorIndividual(individual);
        SimulationSiteImp *here = behaviorSite(site);
        Trait *trait = mTargetTrait->getTrait();
        if (!self || !here || !trait)
            return true;
        const jovPosition &p = self->position();
        jovPosition target(kDirectedNoPlace, kDirectedNoPlace);
        bool found = false;
        if (mPositionTrait) {
            if (trait->getTraitType() == PositionTraitType)
                target = self->getPositionTraitValue(trait);
            // The target counts as found as soon as one coordinate differs from the marker. A
            // trait that is not a position trait leaves both at the marker and so gives no target.
            found = target.x != kDirectedNoPlace || target.y != kDirectedNoPlace;
        } else if (trait->getTraitType() == IndividualTraitType) {
            const std::list<Individual *> members = self->getIndividualTraitValue(trait);
            // Only the first member of the trait's list is followed. An empty list or a null first
            // entry counts as having no target.
            if (!members.empty() && members.front()) {
                found = true;
                target = members.front()->getPosition();
            }
        }
        // Without a target and without the random fallback the individual stays where it is. Past
        // this point a step is certain to be asked for, directed or random.
        if (!found && !mRandomIfNone->getBool())
            return true;
        const float speed = getSpeed(self);
        jovPosition c;
        if (found)
            c = mToward->getBool() ? here->getDirectionalPositionToward(p, target, speed)
                                   : here->getDirectionalPositionAway(p, target, speed);
        else
            c = here->getRandomPositionAround(p, speed);
        moveTo(self, here, c);
        return true;
    });
}

// ---- to a found location ----

void MoveToLocationRule::setInfoGetter(const jovString &useName, InfoGetter *getter, std::vector<jovString> *errors)
{
    if (useName == "New location getter") {
        // A dynamic_cast of null gives null, so a missing getter takes the error branch too and
        // leaves the earlier one in place. The pointer is stored already cast, which spares doRule
        // the cast.
        auto *positions = dynamic_cast<PositionGetter *>(getter);
        if (positions && getter->getInfoType() == PositionInfo)
            mLocationGetter = positions;
        else
            reportWrongGetterKind(errors, getter ? getter->getID() : jovString(), "change location",
                                "a Position getter");
        return;
    }
    reportUnknownGetterUse(errors, useName, getter ? getter->getID() : jovString(), "change location");
}

InfoGetterUseNameVecHolder *MoveToLocationRule::getInfoGetters()
{
    auto *holder = new InfoGetterUseNameVecHolder;
    holder->add("New location getter", mLocationGetter);
    return holder;
}

bool MoveToLocationRule::doRule(Individual *individual, SimulationSite *site)
{
    return guardRule([&] {
        IndividualImp *self = behaviorIndividual(individual);
        SimulationSiteImp *here = behaviorSite(site);
        if (!self || !here || !mLocationGetter)
            return true;
        jovPosition asked = self->getPosition();
        // The first position offered is the destination, reached in one move whatever the
        // distance, since this rule has no speed. An empty answer leaves the individual in place.
        const std::vector<jovPosition> &positions = mLocationGetter->chosenPositions(here, &asked);
        if (!positions.empty())
            directedMoveClamped(self, here, positions.front());
        return true;
    });
}

// ---- to another site ----

namespace {
// By default the move is queued in the model's run data, which carries the
// step's moves out after the rules.
void directedQueueInRunData(VisibleModel *model, Individual *individual, SimulationSite *from, SimulationSite *to)
{
    // Each cast may give null: no model, run data of another class, or an individual of another
    // class. In those cases the request is dropped without an error.
    auto *data = model ? dynamic_cast<SimulationData *>(model->getTweakableSimulationData()) : nullptr;
    auto *moving = dynamic_cast<IndividualImp *>(individual);
    if (data && moving)
        data->moveIndividualBetweenSites(moving, from, to);
}

// Holds the one queue function shared by every transplant rule in the process. As a static inside
// the function it is set up on first use, so setSiteMoveQueue works however early it is called.
TransplantToSiteRule::SiteMoveQueue &directedSiteMoveQueue()
{
    static TransplantToSiteRule::SiteMoveQueue queue = &directedQueueInRunData;
    return queue;
}
} // namespace

// Replaces the function for all transplant rules at once. Passing null turns transplanting off,
// because doRule tests the function before calling it. Read siteMoveQueue first if the earlier
// function has to be put back.
void TransplantToSiteRule::setSiteMoveQueue(SiteMoveQueue queue)
{
    directedSiteMoveQueue() = queue;
}

TransplantToSiteRule::SiteMoveQueue TransplantToSiteRule::siteMoveQueue()
{
    return directedSiteMoveQueue();
}

TransplantToSiteRule::TransplantToSiteRule(const jovString &ruleName, const jovString &nickname,
                                           VisibleModel *model, SpeciesImp *species)
    : BehaviorRule(ruleName, nickname, model, species)
{
    mMoveTo = addSiteParameter("Move to");
}

TransplantToSiteRule::~TransplantToSiteRule()
{
    delete mMoveTo;
}

bool TransplantToSiteRule::doRule(Individual *individual, SimulationSite *site)
{
    ModelSite *destination = mMoveTo->getSite();
    // The parameter names a model site, while the queue needs the running site behind it. Either
    // may be null, and then no move is asked for.
    SimulationSite *running = destination ? destination->getSimulationSite() : nullptr;
    // The rule only hands the move over and does not touch either site itself. With the default
    // queue the individual is still on its old site while the rules after this one run.
    if (SiteMoveQueue queue = directedSiteMoveQueue()) {
        if (individual && site && running)
            queue(getModel(), individual, site, running);
    }
    return true;
}

// ---- paths ----

PathMoveBehRule::PathMoveBehRule(const jovString &ruleName, const jovString &nickname, VisibleModel *model,
                                 SpeciesImp *species, bool homeEnvironment)
    : MoveBehRule(ruleName, nickname, model, species), mHome(homeEnvironment)
{
    mHeadingTrait = addSpeciesTraitParameter("Heading trait");
    mTurnChance = addFloatParameter("Probability of heading change", false, 0.0f, 0.0f, 0.0f);
    mTurnAmount = addFloatParameter("Heading change amount", false, 0.0f, 0.0f, 0.0f);
    // The parameters below exist only for the home kind, so pathStep must not use them; homeStep
    // is reached only when mHome is set.
    if (!mHome)
        return;
    mHomeEnvironment = addEnvironmentParameter("Home environment");
    mHomeStates = addStringVectorParameter("Home environment states");
    mAlienTurnChance = addFloatParameter("Turn probability in alien environment", true, 0.0f, 1.0f, 0.0f);
    mLeaveChance = addFloatParameter("Probability of leaving home environment", true, 0.0f, 1.0f, 0.0f);
    mCheckTrait = addSpeciesTraitParameter("Check individual trait");
}

PathMoveBehRule::~PathMoveBehRule()
{
    delete mHeadingTrait;
    delete mTurnChance;
    delete mTurnAmount;
    delete mHomeEnvironment;
    delete mHomeStates;
    delete mAlienTurnChance;
    delete mLeaveChance;
    delete mCheckTrait;
}

bool PathMoveBehRule::doRule(Individual *individual, SimulationSite *site)
{
    return guardRule([&] {
        IndividualImp *self = behaviorIndividual(individual);
        SimulationSiteImp *here = behaviorSite(site);
        if (!self || !here)
            return true;
        return mHome ? homeStep(self, here) : pathStep(self, here);
    });
}

// One step without a home: turn by chance, step along the heading, let the edge correct the point,
// move, then turn the heading to match a bounce. A missing heading trait means no movement at all.
bool PathMoveBehRule::pathStep(IndividualImp *self, SimulationSiteImp *here)
{
    Trait *trait = mHeadingTrait->getTrait();
    if (!trait)
        return true;
    const jovPosition p = self->getPosition();
    float h = self->getQuantTraitValue(trait);
    // The turned heading is stored before the step is worked out, and h carries it on. A draw
    // without a turn writes nothing.
    if (directedMaybeTurn(mTurnChance->getFloat(), mTurnAmount->getFloat(), h))
        self->setQuantTraitValue(trait, h);
    jovPosition n = directedHeadingStep(p, h, getSpeed(self));
    // The raw point must be kept before handleEdge changes n in place, as the difference between
    // the two is what shows directedBounce which component crossed the edge.
    const jovPosition unbounced = n;
    here->handleEdge(n);
    moveTo(self, here, n);
    // At a sticky edge the heading stays as it is, so the individual keeps pointing at the border.
    // At the other edge types a changed point turns the heading.
    if (here->getEdgeType() != StickyEdge && directedBounce(p, unbounced, n, h))
        self->setQuantTraitValue(trait, h);
    return true;
}

// A path step that prefers the home states. The state under the individual picks the turn chance,
// and a step from home to a foreign state needs a successful draw on the leave chance. Without a
// heading trait, a home environment or a discrete grid layer for it, the individual stays put.
bool PathMoveBehRule::homeStep(IndividualImp *self, SimulationSiteImp *here)
{
    // An individual that holds others stays put.
    if (Trait *check = mCheckTrait->getTrait()) {
        if (check->getTraitType() == IndividualTraitType && !self->getIndividualTraitValue(check).empty())
            return true;
    }
    Trait *trait = mHeadingTrait->getTrait();
    Environment *home = mHomeEnvironment->getEnvironment();
    if (!trait || !home)
        return true;
    DiscreteGridEnvLayer *layer = directedLayer(here, home);
    if (!layer)
        return true;
    const std::vector<jovString> &states = mHomeStates->getStrings();
    const jovPosition p = self->getPosition();
    float h = self->getQuantTraitValue(trait);
    const bool atHome = ZylModelGlobals::stringInVector(layer->getStringValueAtPoint(p.x, p.y), states);
    // Off the home states the alien turn chance replaces the normal one; the turn amount is the
    // same in both.
    if (directedMaybeTurn(atHome ? mTurnChance->getFloat() : mAlienTurnChance->getFloat(), mTurnAmount->getFloat(),
                          h))
        self->setQuantTraitValue(trait, h);
    jovPosition n = directedHeadingStep(p, h, getSpeed(self));
    const jovPosition unbounced = n;
    here->handleEdge(n);
    // Tests the point after edge handling, since that is where the individual would land. Only the
    // way out is restricted: an individual already on foreign ground may step anywhere, which is
    // how it gets back home.
    if (atHome && !ZylModelGlobals::stringInVector(layer->getStringValueAtPoint(n.x, n.y), states)) {
        const float leave = mLeaveChance->getFloat();
        // A leave chance of practically 0 is refused before drawing, because the comparison with
        // <= would let a draw of exactly 0 pass. With a chance of 0.25 a draw of 0.2 leaves and
        // 0.3 does not.
        const bool mayLeave = std::fabs(double(leave)) > 1e-7 && Draws::random01() <= leave;
        // Giving p itself as the handled point makes each component that moved count as crossed,
        // so a step of (1, 2) turns into a heading along (-1, -2). The function returns without a
        // move, and the individual tries the new direction the next time.
        if (!mayLeave) {
            // Turns back at the border instead.
            if (directedBounce(p, unbounced, p, h))
                self->setQuantTraitValue(trait, h);
            return true;
        }
    }
    if (here->getEdgeType() != StickyEdge && directedBounce(p, unbounced, n, h))
        self->setQuantTraitValue(trait, h);
    moveTo(self, here, n);
    return true;
}

PathTurnTowardBehRule::PathTurnTowardBehRule(const jovString &ruleName, const jovString &nickname,
                                             VisibleModel *model, SpeciesImp *species)
    : MoveBehRule(ruleName, nickname, model, species)
{
    mHeadingTrait = addSpeciesTraitParameter("Heading trait");
    mMaxTurn = addFloatParameter("Maximum heading change", false, 0.0f, 0.0f, 0.0f);
    mAvoid = addBoolParameter("Avoid closest neighbors", false);
    mNeighborDistance = addFloatParameter("Neighbor distance", false, 0.0f, 0.0f, 1.0f);
    mTargetSpeedOn = addBoolParameter("Different speed if target", false);
    mTargetSpeed = addFloatParameter("Speed if target", false, 0.0f, 0.0f, 1.0f);
}

PathTurnTowardBehRule::~PathTurnTowardBehRule()
{
    delete mHeadingTrait;
    delete mMaxTurn;
    delete mAvoid;
    delete mNeighborDistance;
    delete mTargetSpeedOn;
    delete mTargetSpeed;
}

void PathTurnTowardBehRule::setInfoGetter(const jovString &useName, InfoGetter *getter,
                                          std::vector<jovString> *errors)
{
    // Type and class are checked together for both uses, so the static_casts here and in doRule
    // are sound. The location use takes either kind of getter, the neighbour use only an
    // individual getter. Null fails both and is reported with an empty ID.
    const int type = getter ? getter->getInfoType() : -1;
    const bool individuals = type == IndividualInfo && dynamic_cast<IndividualGetter *>(getter);
    const bool positions = type == PositionInfo && dynamic_cast<PositionGetter *>(getter);
    const jovString id = getter ? getter->getID() : jovString();
    if (useName == "Location getter" || useName == "Neighbor getter") {
        const bool neighbor = useName == "Neighbor getter";
        if (neighbor && individuals)
            mNeighborGetter = static_cast<IndividualGetter *>(getter);
        else if (!neighbor && (individuals || positions))
            mLocationGetter = getter;
        else
            reportWrongGetterKind(errors, id, "Path Turn Toward", "either Position or Individual getter");
        return;
    }
    reportUnknownGetterUse(errors, useName, id, "Path Turn Toward");
}

InfoGetterUseNameVecHolder *PathTurnTowardBehRule::getInfoGetters()
{
    auto *holder = new InfoGetterUseNameVecHolder;
    holder->add("Location getter", mLocationGetter);
    holder->add("Neighbor getter", mNeighborGetter);
    return holder;
}

// Keeps an individual that stands on an allowed state from stepping off it: the target is set back
// to the current point and the answer is true. One that stands outside the allowed states is never
// held. With no environment or no discrete grid layer nothing is blocked.
bool PathTurnTowardBehRule::checkEnvironment(const jovPosition &current, jovPosition &target, SimulationSiteImp *site)
{
    Environment *environment = mEnvironment->getEnvironment();
    if (!environment)
        return false;
    DiscreteGridEnvLayer *layer = directedLayer(site, environment);
    if (!layer)
        return false;
    const std::vector<jovString> &allowed = mAllowedStates->getStrings();
    if (ZylModelGlobals::stringInVector(layer->getStringValueAtPoint(current.x, current.y), allowed) &&
        !ZylModelGlobals::stringInVector(layer->getStringValueAtPoint(target.x, target.y), allowed)) {
        target = current;
        return true;
    }
    return false;
}

bool PathTurnTowardBehRule::doRule(Individual *individual, SimulationSite *site)
{
    return guardRule([&] {
        IndividualImp *self = behaviorIndividual(individual);
        SimulationSiteImp *here = behaviorSite(site);
        Trait *trait = mHeadingTrait->getTrait();
        const bool avoid = mAvoid->getBool();
        // When avoidance is switched on, a neighbour getter is required as well; without it the
        // rule does nothing, even if a location getter is set.
        if (!self || !here || !trait || !mLocationGetter || (avoid && !mNeighborGetter))
            return true;
        const jovPosition p = self->getPosition();
        // Both getters are asked with this one reference position, which belongs to the thread and
        // is set again by each rule that uses it.
        const ReferencePositions &reference = tDirectedPoint.at(p);
        const float h = self->getQuantTraitValue(trait);
        float s = getSpeed(self);
        if (std::fabs(double(s)) < 1e-7)
            return true;
        const float maxTurn = mMaxTurn->getFloat();
        float turned = h;
        bool avoided = false;
        // Avoidance comes first: once a neighbour is found the location getter is not asked, and
        // the speed stays the individual's own. Without a neighbour the rule goes on to seek its
        // target.
        if (avoid) {
            if (Individual *neighbor = mNeighborGetter->retrieveOneIndividual(here, reference, self)) {
                turned = ZylModelGlobals::turnAway(h, directedAngleTo(p, neighbor->getPosition()), maxTurn);
                avoided = true;
            }
        }
        if (!avoided) {
            jovPosition target(kDirectedNoPlace, kDirectedNoPlace);
            bool found = false;
            if (mLocationGetter->getInfoType() == IndividualInfo) {
                if (Individual *other =
                        static_cast<IndividualGetter *>(mLocationGetter)->retrieveOneIndividual(here, reference, self)) {
                    found = true;
                    target = other->getPosition();
                }
            } else {
                jovPosition asked = p;
                const std::vector<jovPosition> &positions =
                    static_cast<PositionGetter *>(mLocationGetter)->chosenPositions(here, &asked);
                if (!positions.empty()) {
                    found = true;
                    target = positions.front();
                }
            }
            if (found) {
                // The target speed must replace the normal one before the distance check below, or
                // the limit would apply to the wrong speed.
                if (mTargetSpeedOn->getBool())
                    s = mTargetSpeed->getFloat();
                turned = ZylModelGlobals::turnToward(h, directedAngleTo(p, target), maxTurn);
                // Shortens the step to the distance of the target so the individual does not run
                // past it. With the target 3 away and a speed of 5, 9 is below 25 and the step
                // becomes 3. Comparing squares saves the root when the target is farther off.
                const float squared = target.getSquareDistanceTo(p);
                if (squared < s * s)
                    s = std::sqrt(squared);
            }
        }
        // Skips the write when the turn is too small to matter. The step below uses the local
        // value, so it is right either way.
        if (std::fabs(double(turned) - double(h)) > 1e-7)
            self->setQuantTraitValue(trait, turned);
        jovPosition n = directedHeadingStep(p, turned, s);
        const jovPosition unbounced = n;
        here->handleEdge(n);
        // Must follow handleEdge, since it looks up the state at the corrected point, and must
        // precede the move, since it may reset n to p.
        const bool blocked = checkEnvironment(p, n, here);
        moveTo(self, here, n);
        float bounced = turned;
        // A blocked individual faces back the way it came: the angle runs from the point it wanted
        // to reach to where it stands. From (2, 2) toward (3, 4) that is the direction (-1, -2).
        if (blocked)
            self->setQuantTraitValue(trait, ZylModelGlobals::getAngleWithXAxis(p.x - unbounced.x, p.y - unbounced.y));
        else if (directedBounce(p, unbounced, n, bounced))
            self->setQuantTraitValue(trait, bounced);
        if (mNeighborGetter)
            mNeighborGetter->resetGetter();
        return true;
    });
}

TurnBehRule::TurnBehRule(const jovString &ruleName, const jovString &nickname, VisibleModel *model,
                         SpeciesImp *species)
    : BehaviorRule(ruleName, nickname, model, species)
{
    mHeadingTrait = addSpeciesTraitParameter("Heading trait");
    mAmount = addFloatParameter("Heading change amount", false, 0.0f, 0.0f, 1.570795f);
    // doRule tells these words apart by their length alone (5, 4 and 6), so a word added here
    // needs a length of its own and a case there.
    const std::vector<jovString> directions = {"right", "left", "random"};
    mDirection = addStringParameter("Turn direction", true, &directions, jovString("left"));
}

TurnBehRule::~TurnBehRule()
{
    delete mHeadingTrait;
    delete mAmount;
    delete mDirection;
}

bool TurnBehRule::doRule(Individual *individual, SimulationSite *site)
{
    (void)site;
    IndividualImp *self = behaviorIndividual(individual);
    Trait *trait = mHeadingTrait->getTrait();
    if (!self || !trait || !mHeadingTrait->getSpecies())
        return true;
    const float h = self->getQuantTraitValue(trait);
    const float a = mAmount->getFloat();
    // The value is one of the three allowed words; told apart by length.
    const jovString &direction = mDirection->getString();
    // Stays at h when no case matches, so an unknown word leaves the direction as it was.
    float turned = h;
    switch (direction.Length()) {
    case 4: // left
        turned = h + a;
        break;
    case 5: // right
        turned = h - a;
        break;
    case 6: // random
        // A single draw picks the side: below 0.5 turns left, otherwise right, by the full amount
        // in both cases.
        turned = Draws::random01() < 0.5f ? h + a : h - a;
        break;
    default:
        break;
    }
    // Sum and difference can leave the range of a heading, so correctAngle brings them back before
    // the value is stored.
    self->setQuantTraitValue(trait, ZylModelGlobals::correctAngle(turned));
    return true;
}

// ---- fixed lines ----

SinkBehRule::SinkBehRule(const jovString &ruleName, const jovString &nickname, VisibleModel *model,
                         SpeciesImp *species)
    : MoveBehRule(ruleName, nickname, model, species)
{
    mStopAt = addBoolParameter("Stop at specified y position?", false);
    mStopY = addFloatParameter("Y position to stop", false, 0.0f, 0.0f, 0.0f);
}

SinkBehRule::~SinkBehRule()
{
    delete mStopAt;
    delete mStopY;
}

bool SinkBehRule::doRule(Individual *individual, SimulationSite *site)
{
    return guardRule([&] {
        IndividualImp *self = behaviorIndividual(individual);
        SimulationSiteImp *here = behaviorSite(site);
        if (!self || !here)
            return true;
        const jovPosition p = self->getPosition();
        const float s = getSpeed(self);
        float stop = 0.0f;
        if (mStopAt->getBool()) {
            stop = mStopY->getFloat();
        } else {
            const jovTools::jovRect &bounds = here->landscapeBounds();
            // A positive speed lowers y and a negative one raises it, so the default stop is the
            // edge lying in the direction of travel.
            stop = s < 0.0f ? bounds.maxPoint.y : bounds.minPoint.y;
        }
        // Standing still, or already at or beyond the stop in the direction of travel, means
        // nothing to do. Without this test the limit below would pull an individual back to a stop
        // it had already passed.
        if (s == 0.0f || (s > 0.0f && stop >= p.y) || (s < 0.0f && p.y >= stop))
            return true;
        float y = p.y - s;
        // Ends the step exactly on the stop instead of beyond it. From y 5 with speed 2 and stop
        // 4, the raw 3 becomes 4; with speed -2 and stop 6, the raw 7 becomes 6.
        if ((s > 0.0f && y <= stop) || (s < 0.0f && y >= stop))
            y = stop;
        jovPosition n(p.x, y);
        here->handleEdge(n);
        moveTo(self, here, n);
        return true;
    });
}

JumpMoveBehRule::JumpMoveBehRule(const jovString &ruleName, const jovString &nickname, VisibleModel *model,
                                 SpeciesImp *species)
    : BehaviorRule(ruleName, nickname, model, species)
{
    mChance = addFloatParameter("Chance to jump", false, 0.0f, 0.0f, 0.0f);
    mMinX = addFloatParameter("Min X", false, 0.0f, 0.0f, 0.0f);
    mMaxX = addFloatParameter("Max X", false, 0.0f, 0.0f, 0.0f);
    mMinY = addFloatParameter("Min Y", false, 0.0f, 0.0f, 0.0f);
    mMaxY = addFloatParameter("Max Y", false, 0.0f, 0.0f, 0.0f);
}

JumpMoveBehRule::~JumpMoveBehRule()
{
    delete mChance;
    delete mMinX;
    delete mMaxX;
    delete mMinY;
    delete mMaxY;
}

bool JumpMoveBehRule::doRule(Individual *individual, SimulationSite *site)
{
    return guardRule([&] {
        IndividualImp *self = behaviorIndividual(individual);
        SimulationSiteImp *here = behaviorSite(site);
        if (!self || !here)
            return true;
        // With >= a draw equal to the chance does not jump, so a chance of 0 refuses a draw of 0
        // too.
        if (Draws::random01() >= mChance->getFloat())
            return true;
        const float minX = mMinX->getFloat();
        // Spreads the draw evenly between the two limits: from 10 to 30 a draw of 0.25 gives 15.
        // The y below takes its own draw, so the two coordinates are independent. The place does
        // not depend on where the individual was.
        const float x = minX + Draws::random01() * (mMaxX->getFloat() - minX);
        const float minY = mMinY->getFloat();
        const float y = minY + Draws::random01() * (mMaxY->getFloat() - minY);
        directedMoveClamped(self, here, jovPosition(x, y));
        return true;
    });
}

VerticalCirculationBehRule::VerticalCirculationBehRule(const jovString &ruleName, const jovString &nickname,
                                                       VisibleModel *model, SpeciesImp *species)
    : BehaviorRule(ruleName, nickname, model, species)
{
    mAngleTrait = addSpeciesTraitParameter("Angle trait");
    mMinY = addFloatParameter("Min Y", false, 0.0f, 0.0f, 0.0f);
    mMaxY = addFloatParameter("Max Y", false, 0.0f, 0.0f, 0.0f);
    mRadialSpeed = addFloatParameter("Radial speed", false, 0.0f, 0.0f, 0.0f);
}

VerticalCirculationBehRule::~VerticalCirculationBehRule()
{
    delete mAngleTrait;
    delete mMinY;
    delete mMaxY;
    delete mRadialSpeed;
}

// Carries the individual up and down between the two limits as if it rode a wheel that fills the
// band. The angle trait holds its place on the wheel, y follows from the sine of the angle, and x
// stays unchanged.
bool VerticalCirculationBehRule::doRule(Individual *individual, SimulationSite *site)
{
    IndividualImp *self = behaviorIndividual(individual);
    SimulationSiteImp *here = behaviorSite(site);
    Trait *trait = mAngleTrait->getTrait();
    if (!self || !here || !directedIsQuant(trait))
        return true;
    const float lo = mMinY->getFloat();
    const float hi = mMaxY->getFloat();
    // The wheel's centre lies at hi - radius. For a band from 0 to 10 the radius is 5 and the
    // centre is at 5.
    const float radius = (hi - lo) * 0.5f;
    const jovPosition p = self->getPosition();
    // Outside the band, or a wheel of no size: nothing to circulate on.
    if (p.y < lo || p.y > hi || !(radius > 0.0f))
        return true;
    double angle = self->getQuantTraitValue(trait);
    // The individual's height above the wheel's centre, negative below it. In the band from 0 to
    // 10, y 8 gives 5 - (10 - 8) = 3.
    const double height = double(radius - (hi - p.y));
    if (std::fabs(std::sin(angle) - height) > 0.05) {
        // The angle whose sine matches the present height, here 3 / 5 = 0.6 and so about 0.644.
        // The limits of -1 and 1 keep asin from answering NaN if rounding takes the ratio slightly
        // past them.
        const double a = std::asin(std::max(-1.0, std::min(1.0, height / radius)));
        // asin only answers angles on the right half of the wheel. If the old angle was on the
        // left half, the mirrored angle is used: about 2.498 instead of 0.644 has the same sine,
        // and the individual keeps going in the same vertical direction.
        const bool leftHalf = angle < -1.5707963269 || (angle > 1.5707963269 && angle < 4.7123889807);
        angle = leftHalf ? 3.1415926538 - a : a;
    }
    angle += double(mRadialSpeed->getFloat());
    // Takes off one turn at most, so the angle stays bounded as long as the speed adds no more
    // than a turn per call. An angle of 6.4 becomes about 0.117.
    if (angle > kDirectedFullTurn)
        angle -= kDirectedFullTurn;
    self->setQuantTraitValue(trait, float(angle));
    // The centre plus the sine times the radius: with a sine of 0.6 in the band from 0 to 10 it is
    // 10 + 3 - 5 = 8. The sine stays within -1 and 1, so y stays between the limits apart from
    // rounding.
    const float y = float(double(hi) + std::sin(angle) * double(radius) - double(radius));
    directedMoveClamped(self, here, jovPosition(p.x, y));
    return true;
}

// ---- kinds ----

namespace {
// For rule classes whose constructor takes a flag as its last argument, so that one class can be
// registered under two names. The lambda holds the flag by value, because it is called long after
// this function has returned.
template <class Rule>
void addDirectedKind(const char *name, bool flag)
{
    BehaviorRule::factory().add(name, [flag](const jovString &kind, const jovString &nickname, VisibleModel *model,
                                             SpeciesImp *species) { return new Rule(kind, nickname, model, species, flag); });
}
} // namespace

// The names are the keys under which the factory builds the rules. The flags have to fit them: for
// the trait rule true means a position trait and false an individual trait, for the path rule true
// means with a home environment.
void registerDirectedMovementRules()
{
    addBehaviorKind<DirectionalMoveBehRule>("Directional Movement");
    addDirectedKind<DirMoveTowardTraitBehRule>("Directional Movement Toward Individual via Trait", false);
    addDirectedKind<DirMoveTowardTraitBehRule>("Directional Movement Toward Position via Trait", true);
    addBehaviorKind<MoveToLocationRule>("Move To Location");
    addBehaviorKind<TransplantToSiteRule>("Transplant To Site");
    addDirectedKind<PathMoveBehRule>("Path Movement", false);
    addDirectedKind<PathMoveBehRule>("Path Movement with Home Environment", true);
    addBehaviorKind<PathTurnTowardBehRule>("Path Turn Toward");
    addBehaviorKind<TurnBehRule>("Turn");
    addBehaviorKind<SinkBehRule>("Sink");
    addBehaviorKind<JumpMoveBehRule>("Jump");
    addBehaviorKind<VerticalCirculationBehRule>("Vertical Circulation");
}

} // namespace ZylModel
