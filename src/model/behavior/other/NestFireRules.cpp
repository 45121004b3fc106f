/*
 * Carries out two spatial behaviors: looking for a nest and storing it in a trait, and burning
 * fuel around a fire so that each new fire spreads in turn. A nest look reads the trait's kind,
 * asks the nest getter for a point or an individual, checks the occupants near it and then sets
 * the trait; the variants of the occupancy check differ in how they read the occupants. The fire
 * walks its new fires through lists kept in the rule object. Neither rule has an effect until
 * setInfoGetter has bound its nest or fuel getter.
 */
#include "model/behavior/other/NestFireRules.h"

#include "model/behavior/BehaviorKind.h"
#include "model/behavior/BehaviorSupport.h"
#include "model/core/Environment.h"
#include "model/core/ZylModelGlobals.h"
#include "model/organism/Draws.h"
#include "model/organism/Trait.h"
#include "model/param/NumberMapParameters.h"
#include "model/param/ObjectParameters.h"
#include "model/param/ScalarParameters.h"
#include "model/param/StringParameters.h"
#include "model/param/TraitParameters.h"
#include "model/rule/AreaCellOccupants.h"
#include "model/rule/InfoGetterPositions.h"
#include "model/rule/RectPointDraw.h"
#include "model/site/EnvironmentImp.h"
#include "model/site/EnvironmentLayer.h"

#include <list>
#include <typeinfo>

namespace ZylModel {

using jovTools::jovPosition;
using jovTools::jovString;

namespace {

// The co-created environment when it is a discrete one.
DiscreteEnvironmentImp *burnedEnvironmentOf(EnvironmentParameter *parameter)
{
    // Null covers both no environment and one that is not discrete, so callers need a single test
    // before they mark or measure burned ground.
    Environment *environment = parameter->getEnvironment();
    if (!environment || environment->getEnvVariableType() != DiscreteVariable)
        return nullptr;
    return dynamic_cast<DiscreteEnvironmentImp *>(environment);
}

} // namespace

// ---- Find Unoccupied Nest ----

FindUnoccupiedNestBehRule::FindUnoccupiedNestBehRule(const jovString &ruleName, const jovString &nickname,
                                                     VisibleModel *model, SpeciesImp *species)
    : BehaviorRule(ruleName, nickname, model, species)
{
    initParameters();
    // The one reference position, set in place before each search (a rule
    // is never copied, so the list keeps pointing at this rule's position).
    mReferenceList.assign(1, &mReference);
}

// The rule owns the parameter objects its add calls returned, so they are deleted here. The bound
// getters are not deleted.
FindUnoccupiedNestBehRule::~FindUnoccupiedNestBehRule()
{
    delete mNestDistance;
    delete mNestTrait;
    delete mCheckOccupancy;
    delete mConspecificDistance;
}

void FindUnoccupiedNestBehRule::initParameters()
{
    mNestDistance = addFloatParameter("Maximum nest distance", true, 0.0f, 1e37f, 1.0f);
    mNestTrait = addSpeciesTraitParameter("Nest trait");
    mCheckOccupancy = addBoolParameter("Check for occupancy", false);
    mConspecificDistance = addFloatParameter("Maximum conspecific distance", true, 0.0f, 1e37f, 1.0f);
}

void FindUnoccupiedNestBehRule::setInfoGetter(const jovString &useName, InfoGetter *getter,
                                              std::vector<jovString> *errors)
{
    // A null getter gets the type -1, which matches neither kind, so it is reported as an error
    // and an earlier binding stays in place.
    const int type = getter ? getter->getInfoType() : -1;
    if (useName == "Nest getter") {
        // The reported kind and the class must agree, because lookGenerally later picks an
        // unchecked static_cast from mNestPositions alone.
        if ((type == IndividualInfo && dynamic_cast<IndividualGetter *>(getter)) ||
            (type == PositionInfo && dynamic_cast<PositionGetter *>(getter))) {
            mNestGetter = getter;
            mNestPositions = type == PositionInfo;
            // An exact type match, not a dynamic_cast: a class derived from RandomInRectPosGetter
            // may search differently, so it leaves this pointer null and goes through the virtual
            // search.
            mRectNestGetter = typeid(*getter) == typeid(RandomInRectPosGetter)
                                  ? static_cast<RandomInRectPosGetter *>(getter)
                                  : nullptr;
        } else if (errors)
            errors->push_back("Nest getter for a behavior rule was not the right kind of info getter");
        return;
    }
    // mOccupantGetter and mOccupantCells are set together, so a non-null cell reader implies an
    // occupant getter. The inline checks rely on this and test the cell reader alone.
    if (useName == "Nest occupant getter") {
        auto *individuals = dynamic_cast<IndividualGetter *>(getter);
        if (individuals && type == IndividualInfo) {
            mOccupantGetter = individuals;
            mOccupantCells = AreaMultiSpecIndivGetter::cellReader(individuals);
        }
        else if (errors)
            errors->push_back("Nest occupant getter for a behavior rule was not the right kind of info getter");
        return;
    }
    if (errors)
        errors->push_back("Unrecognized name '" + useName + "' for the info getter in an eating behavior rule");
}

// Returns a newly allocated holder to which the rule keeps no pointer. The nest getter is listed
// even while it is null, the occupant getter only once it is bound.
InfoGetterUseNameVecHolder *FindUnoccupiedNestBehRule::getInfoGetters()
{
    auto *holder = new InfoGetterUseNameVecHolder;
    holder->add("Nest getter", mNestGetter);
    if (mOccupantGetter)
        holder->add("Nest occupant getter", mOccupantGetter);
    return holder;
}

// Overwrites the one shared position, so the returned list describes the latest call only. A
// search must be finished with it before the next referenceAt, as when nestIsFree follows the nest
// search in lookGenerally.
const ReferencePositions &FindUnoccupiedNestBehRule::referenceAt(const jovPosition &position)
{
    mReference.x = position.x;
    mReference.y = position.y;
    return mReferenceList;
}

// With the occupancy check off or no occupant getter bound, any nest counts as free. Otherwise the
// occupants are searched around the nest, not around the searcher, who is handed to the getter as
// the one asking.
bool FindUnoccupiedNestBehRule::nestIsFree(SimulationSiteImp *site, const jovPosition &nest, Individual *searcher)
{
    if (!mCheckOccupancy->getBool() || !mOccupantGetter)
        return true;
    const float reach = mConspecificDistance->getFloat();
    // Squares are compared to avoid a root, and the comparison is strict. With a reach of 2, an
    // occupant 1.5 away gives 2.25 < 4 and blocks the nest, while one exactly 2 away gives 4 < 4
    // and does not. A reach of 0 therefore blocks nothing.
    for (Individual *other : mOccupantGetter->foundIndividuals(site, referenceAt(nest), searcher))
        if (other && behaviorSquareDistance(nest, other) < reach * reach)
            return false;
    return true;
}

// Whether none of the others stands closer to the nest than the reach.
template <class Others>
[[gnu::always_inline]] inline bool FindUnoccupiedNestBehRule::noneWithin(const jovPosition &nest, float reach,
                                                                        const Others &others)
{
    for (Individual *other : others) {
        if (!other)
            continue;
        float square;
        // Only an object of exactly this class has its coordinates read directly; any other class
        // goes through the general distance function. For a nest at (3, 4) and an occupant at (0,
        // 0) the square is 25, so a reach of 6 (36) makes the nest taken and a reach of 5 leaves
        // it free.
        if (behaviorExactType(typeid(*other), typeid(IndividualImp))) {
            // behaviorSquareDistance worked out in place.
            const auto *placed = static_cast<IndividualImp *>(other);
            const float dx = nest.x - placed->positionX();
            const float dy = nest.y - placed->positionY();
            square = dx * dx + dy * dy;
        } else {
            square = behaviorSquareDistance(nest, other);
        }
        if (square < reach * reach)
            return false;
    }
    return true;
}

[[gnu::always_inline]] inline bool FindUnoccupiedNestBehRule::nestIsFreeInline(SimulationSiteImp *site,
                                                                              const jovPosition &nest,
                                                                              Individual *searcher)
{
    // Without a cell reader the general search answers. With one, the occupancy switch has to be
    // tested here, since nestIsFree is bypassed.
    if (!mOccupantCells)
        return nestIsFree(site, nest, searcher);
    if (!mCheckOccupancy->getBool())
        return true;
    const float reach = mConspecificDistance->getFloat();
    return noneWithin(nest, reach, mOccupantCells->foundInCellAt(site, nest.x, nest.y, searcher));
}

[[gnu::always_inline]] inline bool FindUnoccupiedNestBehRule::nestIsFreeUnheld(SimulationSiteImp *site,
                                                                              const jovPosition &nest,
                                                                              Individual *searcher)
{
    if (!mOccupantCells || !mCheckOccupancy->getBool())
        return nestIsFreeInline(site, nest, searcher);
    // Emptied before each take, so occupants of an earlier nest cannot count against this one; the
    // vector keeps its capacity for the next look.
    mOccupants.clear();
    // When the getter declines to hand over the cell this way, the held read answers instead, and
    // whatever was collected so far is ignored.
    if (!mOccupantCells->takeInCellAt(site, nest.x, nest.y, searcher,
                                      [this](IndividualImp *member) { mOccupants.push_back(member); }))
        return nestIsFreeInline(site, nest, searcher);
    return noneWithin(nest, mConspecificDistance->getFloat(), mOccupants);
}

// Expects a bound nest getter, which lookFor has checked. Without an occupant getter the answer is
// false and the look takes the held path, which works without one.
bool FindUnoccupiedNestBehRule::answersUnheld() const
{
    if (!mNestGetter->resetAfterEachTurn() || !mOccupantGetter || !mOccupantGetter->resetAfterEachTurn())
        return false;
    // A look owns few getters (usually just these two): one pass over them.
    bool nest = false;
    bool occupant = false;
    for (const InfoGetter *getter : getOwnInfoGetters()) {
        nest |= getter == mNestGetter;
        occupant |= getter == mOccupantGetter;
    }
    return nest && occupant;
}

void FindUnoccupiedNestBehRule::readNestTraitKind(Trait *trait)
{
    // The count is taken before the kind is read, so a change made in
    // between shows at the next turn.
    mKindGeneration = modelChangeGeneration();
    mKindTrait = trait;
    mTraitKind = trait->getTraitType();
}

[[gnu::always_inline]] inline void FindUnoccupiedNestBehRule::lookFor(IndividualImp *self, SimulationSiteImp *running,
                                                                      Individual *individual)
{
    // An unset trait or an unbound getter ends the look with no search made and no random number
    // drawn.
    Trait *nestTrait = mNestTrait->getTrait();
    if (!nestTrait || !mNestGetter)
        return;
    const int kind = nestTraitKind(nestTrait);
    // The short path needs both a position trait and the exact rectangle getter. Every other
    // combination, including trait kinds that cannot hold a nest, is sorted out in lookGenerally.
    if (kind != PositionTraitType || !mRectNestGetter) {
        lookGenerally(self, running, nestTrait, kind, individual);
        return;
    }
    // Getters of this rule's own are read by this rule alone; in a step's
    // turn it runs once and they are reset after it, so their answers need
    // not be held. The same draws give the same nest. (Elsewhere, as in
    // the initialisation of new individuals, nothing resets them between
    // runs and a held answer is taken again.)
    if (mRectNestGetter->drawsPointNow(running) && answersUnheld()) {
        float x;
        float y;
        // False means that there is no point to offer; the trait then keeps its former value.
        if (!mRectNestGetter->pointAround(running, self->positionX(), self->positionY(), x, y))
            return;
        const jovPosition nest(x, y);
        if (nestIsFreeUnheld(running, nest, individual))
            self->setPositionTraitValue(nestTrait, nest);
        return;
    }
    // A random point of a Random in Rect Search as the nest position, read
    // in place: the occupancy check and the trait's setting leave the nest
    // getter's answer alone.
    const std::vector<jovPosition> &found =
        mRectNestGetter->chosenPointAt(running, self->positionX(), self->positionY());
    if (found.empty())
        return;
    const jovPosition &nest = found.front();
    if (nestIsFreeInline(running, nest, individual))
        self->setPositionTraitValue(nestTrait, nest);
}

// Returns true whether or not a nest was found, and also for an individual or site that is not the
// engine's own, so a failed look cannot be told from the result.
bool FindUnoccupiedNestBehRule::doRule(Individual *individual, SimulationSite *site)
{
    IndividualImp *self = behaviorIndividual(individual);
    SimulationSiteImp *running = behaviorSite(site);
    if (self && running)
        lookFor(self, running, individual);
    return true;
}

// Rules with sub-rules are refused because lookInTurn calls lookFor directly and would skip them.
// Comparing the addresses of the type_info objects can only err towards null, in which case the
// rule simply does not join a run.
FindUnoccupiedNestBehRule *FindUnoccupiedNestBehRule::lookOnly(BehaviorRule *rule)
{
    if (!rule || &typeid(*rule) != &typeid(FindUnoccupiedNestBehRule) || rule->getNumSubrules() != 0)
        return nullptr;
    return static_cast<FindUnoccupiedNestBehRule *>(rule);
}

// Every look made in this frame, with what the look calls inline.
[[gnu::flatten]] bool FindUnoccupiedNestBehRule::lookInTurn(BehaviorRule *first, Individual *individual,
                                                             SimulationSite *site)
{
    // Neither the individual's class nor the site's changes between looks.
    IndividualImp *self = behaviorIndividual(individual);
    SimulationSiteImp *running = behaviorSite(site);
    if (!self || !running)
        return true;
    // The cast is unchecked: first must be a rule that lookOnly accepted and setLookRun prepared.
    // An empty run makes no look, not even that of first.
    const std::vector<FindUnoccupiedNestBehRule *> &run = static_cast<FindUnoccupiedNestBehRule *>(first)->mLookRun;
    // The looks there are when the run starts.
    FindUnoccupiedNestBehRule *const *rules = run.data();
    const size_t count = run.size();
    for (size_t i = 0; i < count; ++i)
        rules[i]->lookFor(self, running, individual);
    return true;
}

bool FindUnoccupiedNestBehRule::lookGenerally(IndividualImp *self, SimulationSiteImp *running, Trait *nestTrait,
                                              int kind, Individual *individual)
{
    if (kind != IndividualTraitType && kind != PositionTraitType)
        return true;
    // An individual trait that already names a nest is left alone. A position trait has no such
    // test, so it is searched for again at each turn and may move.
    if (kind == IndividualTraitType && !self->getIndividualTraitValue(nestTrait).empty())
        return true;
    // A bare position cannot go into an individual list, so this branch sets position traits only.
    // The search comes before that test; moving it behind the test would change which searches,
    // and so which draws, are made.
    if (mNestPositions) {
        jovPosition at = self->position();
        const std::vector<jovPosition> &found =
            mRectNestGetter ? mRectNestGetter->chosenPoint(running, &at)
                            : static_cast<PositionGetter *>(mNestGetter)->chosenPositions(running, &at);
        if (found.empty())
            return true;
        // Read in place: the occupancy check and the trait's setting leave
        // the nest getter's answer alone.
        const jovPosition &nest = found.front();
        if (kind == PositionTraitType && nestIsFree(running, nest, individual))
            self->setPositionTraitValue(nestTrait, nest);
        return true;
    }
    Individual *nest = static_cast<IndividualGetter *>(mNestGetter)
                           ->retrieveOneIndividual(running, referenceAt(self->position()), individual);
    if (!nest)
        return true;
    // Taken as a copy, since it serves both the occupancy check and, for a position trait, the
    // value stored.
    const jovPosition place = nest->getPosition();
    if (!nestIsFree(running, place, individual))
        return true;
    if (kind == IndividualTraitType) {
        // The trait holds a list of individuals, so the nest is wrapped in a list of one.
        std::list<Individual *> only{nest};
        self->setIndividualTraitValue(nestTrait, only);
    } else {
        self->setPositionTraitValue(nestTrait, place);
    }
    return true;
}

// ---- Fire Spread ----

FireSpreadBehRule::FireSpreadBehRule(const jovString &ruleName, const jovString &nickname, VisibleModel *model,
                                     SpeciesImp *species)
    : BehaviorRule(ruleName, nickname, model, species)
{
    initParameters();
    // Room for the single reference position, so the assign in igniteAround needs no allocation.
    mReferenceList.reserve(1);
}

FireSpreadBehRule::~FireSpreadBehRule()
{
    delete mProbability;
    delete mFuelDistance;
    delete mFlammabilities;
    delete mBurnAll;
    delete mCoSpecies;
    delete mCoEnvironment;
    delete mBurnedState;
    delete mMaxRecursions;
    delete mCapSize;
    delete mMaxCoPopulation;
    delete mMaxCoArea;
}

void FireSpreadBehRule::initParameters()
{
    mProbability = addFloatParameter("Probability of fire spreading", true, 0.0f, 1.0f, 0.0f);
    mFuelDistance = addFloatParameter("Maximum fuel distance", true, 0.0f, 1e37f, 1.0f);
    mFlammabilities = addSpeciesNumberMapParameter("Flammabilities", true, 0.0f, 1.0f, false, 0.0f);
    mBurnAll = addBoolParameter("Burn all fuel?", false);
    mCoSpecies = addSpeciesParameter("Co-created species");
    mCoEnvironment = addEnvironmentParameter("Co-created environment");
    mBurnedState = addStringParameter("Burned environment state", jovString());
    mMaxRecursions = addIntParameter("Maximum number of recursions", true, 0, 32767, 32767);
    mCapSize = addBoolParameter("Cap fire size?", false);
    mMaxCoPopulation = addIntParameter("Maximum co-created species population size", true, 0, 32767, 32767);
    mMaxCoArea = addFloatParameter("Maximum co-created environment area", true, 0.0f, 1e37f, 1e37f);
}

void FireSpreadBehRule::setInfoGetter(const jovString &useName, InfoGetter *getter, std::vector<jovString> *errors)
{
    bindOneIndividualGetter(useName, getter, "Fuel getter", mFuelGetter, "Fuel getter for a behavior rule was not of correct type.", errors);
}

InfoGetterUseNameVecHolder *FireSpreadBehRule::getInfoGetters()
{
    auto *holder = new InfoGetterUseNameVecHolder;
    holder->add("Fuel getter", mFuelGetter);
    return holder;
}

bool FireSpreadBehRule::doRule(Individual *individual, SimulationSite *site)
{
    recurseFlameSpread(individual, site, 0);
    return true;
}

// Either limit alone stops the fire, and reaching it is enough: with a maximum population of 100,
// the fire stops at 100. A species or environment that is not set skips its test. The check is
// made once for each spreading fire, not for each burned individual, so a fire that burns several
// can carry the count past the limit.
bool FireSpreadBehRule::fireCanSpread(SimulationSite *site)
{
    if (!mCapSize->getBool())
        return true;
    SimulationSiteImp *running = behaviorSite(site);
    if (!running)
        return false;
    if (Species *co = mCoSpecies->getSpecies())
        if (running->getPopSize(co) >= mMaxCoPopulation->getInt())
            return false;
    if (DiscreteEnvironmentImp *burned = burnedEnvironmentOf(mCoEnvironment)) {
        auto *layer = dynamic_cast<DiscreteGridEnvLayer *>(running->getGridEnvLayer(burned));
        if (layer && burned->getAreaOfValue(layer, mBurnedState->getString()) >= mMaxCoArea->getFloat())
            return false;
    }
    return true;
}

void FireSpreadBehRule::igniteAround(Individual *fire, SimulationSiteImp *site, int depth,
                                     std::vector<Individual *> &out)
{
    out.clear();
    if (!fireCanSpread(site))
        return;
    const float chance = mProbability->getFloat();
    const int limit = mMaxRecursions->getInt();
    // Drawn before the depth and getter are tested, so a fire at the depth limit still uses up one
    // random number, while a capped fire uses none. Reordering these tests changes the random
    // sequence of a run.
    const float r = Draws::random01();
    // With a limit of 2, fires at depths 0 and 1 can spread and those at depth 2 cannot; a limit
    // of 0 keeps even the first fire from spreading.
    if (!(chance > r && depth < limit) || !mFuelGetter || !fire)
        return;
    const jovPosition from = fire->getPosition();
    // Earlier fires of the same spread have deleted and created individuals, so an answer the
    // getter still holds must not be used again.
    mFuelGetter->resetGetter();
    mReference = from;
    mReferenceList.assign(1, &mReference);
    const std::vector<Individual *> &fuel = mFuelGetter->foundIndividuals(site, mReferenceList, fire);
    const std::map<Species *, float> &flammabilities = mFlammabilities->getMap();
    const float reach = mFuelDistance->getFloat();
    const bool burnAll = mBurnAll->getBool();
    Species *fireSpecies = fire->getSpecies();
    Species *coSpecies = mCoSpecies->getSpecies();
    DiscreteEnvironmentImp *burned = burnedEnvironmentOf(mCoEnvironment);
    // A negative state means that there is nothing to mark, either for want of a discrete
    // environment or because the state was not found.
    const short burnedState = burned ? burned->getReverseState(mBurnedState->getString()) : short(-1);
    for (Individual *candidate : fuel) {
        float flammability = 0.0f;
        // Species without an entry in the flammabilities do not burn, and no random number is
        // drawn for them.
        if (!candidate || !ZylModelGlobals::getSpeciesNumber(flammabilities, candidate->getSpecies(), flammability))
            continue;
        jovPosition place = candidate->getPosition();
        // Fuel exactly at the reach still counts, unlike in the nest check: with a reach of 5,
        // fuel 3 across and 4 up gives 25 > 25, which is false, so it goes on to the draw.
        if (place.getSquareDistanceTo(from) > reach * reach)
            continue;
        // Comes before the ignition draw, so the ground under fuel within reach is marked even
        // when that fuel does not catch.
        if (burned && burnedState >= 0)
            site->setEnvValueAtPoint(burned, place.x, place.y, burnedState, false);
        if (!(flammability > Draws::random01()))
            continue;
        // The candidate must not be used after this; place was copied beforehand for the
        // individuals that take its position.
        site->deleteIndividual(candidate);
        // A new fire that is not alive on creation is removed again and stays out of the list, so
        // it cannot spread.
        if (Individual *lit = site->createIndividual(fireSpecies, place, EitherGender, false)) {
            if (lit->isAlive())
                out.push_back(lit);
            else
                site->deleteIndividual(lit);
        }
        // The co-created individual is not added to out, so it does not spread in this call,
        // whatever its species.
        if (coSpecies) {
            Individual *made = site->createIndividual(coSpecies, place, EitherGender, false);
            if (made && !made->isAlive())
                site->deleteIndividual(made);
        }
        // Reached only by fuel that caught fire. Without burn-all, candidates are therefore tried
        // until one ignites, not just the first.
        if (!burnAll)
            break;
    }
}

void FireSpreadBehRule::recurseFlameSpread(Individual *fire, SimulationSite *site, int depth)
{
    SimulationSiteImp *running = behaviorSite(site);
    if (!running)
        return;
    // Depth first with an explicit stack: level k holds the new fires the
    // fire taken at level k - 1 started, and the next of them to spread.
    // The lists are kept between calls, so a steady fire allocates nothing.
    size_t levels = 0;
    // Starts the next generation in the first unused level. The level is counted only if it holds
    // a fire, so the top level has at least one fire when it is opened.
    auto open = [&](Individual *source, int sourceDepth) {
        if (mGenerations.size() <= levels) {
            mGenerations.emplace_back();
            mNextFire.push_back(0);
        }
        igniteAround(source, running, sourceDepth, mGenerations[levels]);
        mNextFire[levels] = 0;
        if (!mGenerations[levels].empty())
            ++levels;
    };
    open(fire, depth);
    // If A starts B and C, level 0 holds both; B then starts D in level 1, and D spreads before C
    // gets its turn. Levels are counted from 0 on each call over shared lists, so the rule must
    // not be entered again while this loop runs.
    while (levels > 0) {
        const size_t top = levels - 1;
        if (mNextFire[top] >= mGenerations[top].size()) {
            mGenerations[top].clear();
            --levels;
            continue;
        }
        // The pointer is taken out and the index advanced before open runs, because open may grow
        // both vectors and move their contents.
        Individual *next = mGenerations[top][mNextFire[top]++];
        // Fires in level top were started by a fire at depth + top, so they are one deeper: those
        // in level 0 of a call from doRule have depth 1.
        open(next, depth + int(top) + 1);
    }
}

void registerNestFireRules()
{
    addBehaviorKind<FindUnoccupiedNestBehRule>("Find Unoccupied Nest");
    addBehaviorKind<FireSpreadBehRule>("Fire Spread");
}

} // namespace ZylModel
