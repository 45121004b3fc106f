/*
 * Fills a site with new individuals by spatial pattern, one ImmigrationRule subclass per pattern,
 * created by kind name through the factories added at the end. In a run, doImmRule reads its
 * parameters, leaves early when the site or a needed input is missing, settles how many
 * individuals or fires to aim for, then draws or computes positions and makes the individuals
 * there. The density and lattice rules act in one timestep only; the others do not look at the
 * timestep. Fires and burning delete the flammable individual first and put the rule's species,
 * and optionally a second one, in its place. Vectors kept as members are scratch space, refilled
 * in each run.
 */
#include "model/immigration/SpatialImmRules.h"

#include "model/core/Environment.h"
#include "model/core/ModelTypes.h"
#include "model/core/ZylModelGlobals.h"
#include "model/immigration/ImmigrantMaking.h"
#include "model/organism/SpeciesImp.h"
#include "model/param/NumberMapParameters.h"
#include "model/param/ObjectParameters.h"
#include "model/param/ScalarParameters.h"
#include "model/param/StringParameters.h"
#include "model/population/RuleSupport.h"
#include "model/site/EnvironmentImp.h"
#include "model/site/EnvironmentLayer.h"
#include "model/site/SpatialObject.h"

#include "jovTools/spatial/jovMovingCircle.h"
#include "jovTools/spatial/jovRect.h"

#include <cmath>
#include <list>

namespace ZylModel {

using jovTools::jovPosition;
using jovTools::jovString;
using namespace ImmigrantMaking;

namespace {

// Tries of the fire starters in one run, over all fires together.
const long kSpatialMaxTriesPerRun = 10000000L;

// The match is exact, and an empty list matches nothing, so a burn environment given without
// states leaves no ground burnable.
bool spatialStateListed(const std::vector<jovString> &states, const jovString &state)
{
    for (const jovString &one : states)
        if (one == state)
            return true;
    return false;
}

// A discrete grid environment's layer on the site; null for any other kind.
// A site without a layer of it raises the site's own error.
DiscreteGridEnvLayer *spatialDiscreteGrid(Environment *environment, SimulationSiteImp *site)
{
    // The kind is tested before the site is asked for a layer, so an environment of another kind
    // ends in a quiet null and not in the site's error.
    if (!environment || environment->getEnvVariableType() != DiscreteVariable ||
        environment->getLayerType() != GridLayer)
        return nullptr;
    return dynamic_cast<DiscreteGridEnvLayer *>(site->getGridEnvLayer(environment));
}

// A new individual at p that is not alive right after it is made goes again.
void spatialMakeLiving(ImmigrationRule *rule, SimulationSiteImp *site, Species *species, const jovPosition &p)
{
    // The check comes after makeAt has returned, since making an individual can leave it dead, and
    // makeAt can also return null. Without the discard a dead newcomer would stay on the site.
    IndividualImp *made = makeAt(rule, site, species, p);
    if (made && !made->isAlive())
        site->discardDead(made);
}

} // namespace

// ---- density over environment states ------------------------------------------------

EnvironmentDensityImmRule::EnvironmentDensityImmRule(const jovString &ruleName, const jovString &nickname,
                                                     VisibleModel *model, SpeciesImp *species)
    : ImmigrationRule(ruleName, nickname, model, species)
{
    // The rule keeps the returned pointers and deletes them in its destructor, so a parameter
    // added here needs its delete there too. The same pairing holds for the other rules below.
    mTimestep = addIntParameter("Timestep", true, 0, 32767, 0);
    mDensity = addFloatParameter("Density", true, 0.0f, 1e37f, 0.0f);
    mEnvironment = addEnvironmentParameter("Environment");
    mStates = addStringVectorParameter("Environment states for placement");
}

EnvironmentDensityImmRule::~EnvironmentDensityImmRule()
{
    delete mTimestep;
    delete mDensity;
    delete mEnvironment;
    delete mStates;
}

void EnvironmentDensityImmRule::doImmRule(ModelSite *site, unsigned int timestep)
{
    // A return inside the lambda leaves only the lambda, which here also ends the run because
    // nothing follows it.
    guarded([&] {
        SimulationSiteImp *here = runningSite(site);
        // The parameter's lower limit is 0, so the cast to unsigned cannot turn a negative value
        // into a large timestep.
        if (!here || timestep != unsigned(mTimestep->getInt()))
            return;
        // An environment of objects has no cells to fill.
        DiscreteGridEnvLayer *layer = spatialDiscreteGrid(mEnvironment->getEnvironment(), here);
        if (!layer)
            return;
        // Cleared once before the loop and not for each state, so that the cells of all listed
        // states can gather in one vector to draw from.
        mCells.clear();
        for (const jovString &state : mStates->getStrings())
            layer->getRowColVecOfValue(state, mCells);
        const float cell = layer->getGridCellSize();
        // Expected number is cells times cell area times density: 50 cells of side 2 at density
        // 0.25 give 50 * 4 * 0.25 = 50 individuals. With no matching cell the product is 0, which
        // keeps the loop from drawing an index out of an empty vector.
        const int n = checkedCount(this, double(float(mCells.size()) * cell * cell * mDensity->getFloat()));
        for (int i = 0; i < n; ++i) {
            // Cells are drawn with replacement, so one cell may take several individuals and
            // another none. The density holds over all the cells together, not in each of them.
            const RowCol &at = mCells[RuleSupport::randomInt(unsigned(mCells.size()))];
            jovPosition p;
            // The edges of this column and the next bound the draw, which spreads the point over
            // the whole cell and does not pin it to a corner or the centre.
            p.x = RuleSupport::randomFloat(layer->getXFromCol(at.col), layer->getXFromCol(at.col + 1));
            p.y = RuleSupport::randomFloat(layer->getYFromRow(at.row), layer->getYFromRow(at.row + 1));
            makeAt(this, here, getSpecies(), p);
        }
    });
}

// ---- lattice --------------------------------------------------------------------------

FixedSquareImmRule::FixedSquareImmRule(const jovString &ruleName, const jovString &nickname, VisibleModel *model,
                                       SpeciesImp *species)
    : ImmigrationRule(ruleName, nickname, model, species)
{
    mTimestep = addIntParameter("Timestep", true, 0, 32767, 0);
    mMinX = addFloatParameter("Min X", true, 0.0f, 1e37f, 0.0f);
    mMaxX = addFloatParameter("Max X", true, 0.0f, 1e37f, 1.0f);
    mMinY = addFloatParameter("Min Y", true, 0.0f, 1e37f, 0.0f);
    mMaxY = addFloatParameter("Max Y", true, 0.0f, 1e37f, 1.0f);
    mSpacing = addFloatParameter("Spacing", true, 0.0f, 1e37f, 1.0f);
}

FixedSquareImmRule::~FixedSquareImmRule()
{
    delete mTimestep;
    delete mMinX;
    delete mMaxX;
    delete mMinY;
    delete mMaxY;
    delete mSpacing;
}

void FixedSquareImmRule::doImmRule(ModelSite *site, unsigned int timestep)
{
    SimulationSiteImp *here = runningSite(site);
    if (!here || timestep != unsigned(mTimestep->getInt()))
        return;
    const float spacing = mSpacing->getFloat();
    // A spacing of 0 would never reach the maxima.
    if (!(spacing > 0.0f))
        return;
    const float maxX = mMaxX->getFloat();
    const float maxY = mMaxY->getFloat();
    // The lattice's size first, counted as the walk below steps (at most one
    // past the shared bound on each axis): a lattice larger than the bound is
    // refused before any point is settled.
    const auto steps = [spacing](float from, float to) {
        // Counts the start and then each step still below the end: from 0 to 10 with spacing 4 the
        // values are 0, 4 and 8, so the count is 3. A start at or above the end gives 0.
        long long count = 0;
        float v = from;
        // Letting the count go one past the bound is enough for the total to be seen as too large,
        // and it keeps a tiny spacing from making this loop run for very long.
        while (v < to && count <= kMaxPerRun) {
            ++count;
            const float next = v + spacing;
            // In float, 16777216 + 1 rounds back to 16777216, so the walk would stand still there.
            // The test follows the increment because the placing loop also makes its point before
            // it stops.
            if (!(next > v))
                break;
            v = next;
        }
        return count;
    };
    const long long columns = steps(mMinX->getFloat(), maxX);
    // Rows are not walked when there are no columns, as the lattice is then empty anyway.
    const long long rows = columns > 0 ? steps(mMinY->getFloat(), maxY) : 0;
    // Only the check matters here, so the result is dropped. The product is taken in double, where
    // two large counts cannot overflow.
    checkedCount(this, double(columns) * double(rows));
    // This repeats the additions of the steps lambda exactly, so the points made agree with the
    // number checked. Computing x as minimum plus index times spacing could round differently and
    // add or lose a column. Minima are included and maxima are not: 0 to 1 by 0.25 gives 0, 0.25,
    // 0.5 and 0.75.
    for (float x = mMinX->getFloat(); x < maxX;) {
        for (float y = mMinY->getFloat(); y < maxY;) {
            makeAt(this, here, getSpecies(), jovPosition(x, y));
            // A spacing too small to move a large coordinate ends the column.
            const float nextY = y + spacing;
            if (!(nextY > y))
                break;
            y = nextY;
        }
        const float nextX = x + spacing;
        if (!(nextX > x))
            break;
        x = nextX;
    }
}

// ---- fire starters --------------------------------------------------------------------

FireStarterBase::FireStarterBase(const jovString &ruleName, const jovString &nickname, VisibleModel *model,
                                 SpeciesImp *species, bool withFlammabilities)
    : ImmigrationRule(ruleName, nickname, model, species)
{
    mFires = addFloatParameter("Number of fires", true, 0.0f, 1e37f, 0.0f);
    // Only a subclass that passes true gets this map. Otherwise the pointer keeps its null
    // initializer, so code shared by both fire starters must not read it; the delete in the
    // destructor does nothing on null.
    if (withFlammabilities)
        mFlammabilities = addSpeciesNumberMapParameter("Flammabilities", true, 0.0f, 1.0f, false, 0.0f);
    mCoSpecies = addSpeciesParameter("Co-created species");
    mCoEnvironment = addEnvironmentParameter("Co-created environment");
    mBurnedState = addStringParameter("Burned environment state", "");
    mConstrain = addBoolParameter("Constrain to rect?", false);
    mMinX = addFloatParameter("Min X", true, 0.0f, 1e37f, 0.0f);
    mMaxX = addFloatParameter("Max X", true, 0.0f, 1e37f, 0.0f);
    mMinY = addFloatParameter("Min Y", true, 0.0f, 1e37f, 0.0f);
    mMaxY = addFloatParameter("Max Y", true, 0.0f, 1e37f, 0.0f);
    mBurnEnvironment = addEnvironmentParameter("Burn environment");
    mBurnStates = addStringVectorParameter("Burned environment states");
}

FireStarterBase::~FireStarterBase()
{
    delete mFires;
    delete mFlammabilities;
    delete mCoSpecies;
    delete mCoEnvironment;
    delete mBurnedState;
    delete mConstrain;
    delete mMinX;
    delete mMaxX;
    delete mMinY;
    delete mMaxY;
    delete mBurnEnvironment;
    delete mBurnStates;
}

int FireStarterBase::drawFireCount()
{
    // For 2.3 fires the whole part is 2 and the fraction 0.3: a draw of 0.2 gives 3 fires, a draw
    // of 0.5 gives 2. Over many runs the mean is then 2.3.
    const float fires = mFires->getFloat();
    const float r = RuleSupport::random01();
    // The parameter may be as large as 1e37, and converting a float that does not fit into an int
    // is undefined, hence the clamp. The later plus one is done in double, so it cannot overflow
    // at the top of the int range.
    const int whole = RuleSupport::clampToInt(double(fires));
    const float fraction = fires - float(whole);
    return checkedCount(this, fraction > r ? double(whole) + 1.0 : double(whole));
}

DiscreteGridEnvLayer *FireStarterBase::burnLayer(SimulationSiteImp *site, bool &unsuitable)
{
    // There are three outcomes: no environment gives null and false, an environment of the wrong
    // kind null and true, a usable one its layer and false. FireStarterImmRule reads null with
    // false as "no limit on the ground", while FireStarter2ImmRule needs a layer and stops on
    // null.
    unsuitable = false;
    Environment *environment = mBurnEnvironment->getEnvironment();
    if (!environment)
        return nullptr;
    DiscreteGridEnvLayer *layer = spatialDiscreteGrid(environment, site);
    unsuitable = layer == nullptr;
    return layer;
}

bool FireStarterBase::burnable(DiscreteGridEnvLayer *layer, const jovPosition &p) const
{
    // Rows follow y and columns follow x; swapping them would look up a different cell.
    const int row = layer->currentGrid().rowOf(p.y);
    const int col = layer->currentGrid().colOf(p.x);
    // A point off the environment's grid holds no state.
    if (!layer->currentGrid().inside(row, col))
        return false;
    return spatialStateListed(mBurnStates->getStrings(), layer->getStringValueAtRowCol(row, col));
}

bool FireStarterBase::insideRect(const jovPosition &p) const
{
    // Points on the edges count as inside. With all four bounds left at their default of 0 only
    // the point (0, 0) passes.
    return mMinX->getFloat() <= p.x && p.x <= mMaxX->getFloat() && mMinY->getFloat() <= p.y &&
           p.y <= mMaxY->getFloat();
}

void FireStarterBase::startFire(SimulationSiteImp *site, jovPosition p)
{
    // Both individuals go to the same point, and neither result is looked at: the environment's
    // cell is changed even if an individual was not made or did not live.
    spatialMakeLiving(this, site, getSpecies(), p);
    if (Species *co = mCoSpecies->getSpecies())
        spatialMakeLiving(this, site, co, p);
    Environment *environment = mCoEnvironment->getEnvironment();
    if (!environment || environment->getEnvVariableType() != DiscreteVariable)
        return;
    if (auto *discrete = dynamic_cast<DiscreteEnvironmentImp *>(environment)) {
        const short state = discrete->getReverseState(mBurnedState->getString());
        // A negative index stands for a state the environment does not have, and the cell then
        // keeps its value.
        if (state >= 0)
            site->setEnvValueAtPoint(discrete, p.x, p.y, state, false);
    }
}

FireStarterImmRule::FireStarterImmRule(const jovString &ruleName, const jovString &nickname, VisibleModel *model,
                                       SpeciesImp *species)
    : FireStarterBase(ruleName, nickname, model, species, true)
{
}

void FireStarterImmRule::doImmRule(ModelSite *site, unsigned int)
{
    SimulationSiteImp *here = runningSite(site);
    if (!here)
        return;
    // Drawn before the map is checked, so the random draw is used up even when there are no
    // flammable species.
    const int fires = drawFireCount();
    const std::map<Species *, float> &flammabilities = mFlammabilities->getMap();
    if (fires == 0 || flammabilities.empty())
        return;
    std::list<Individual *> all;
    here->getAllIndividualsRandomOrder(all);
    // Copied from the list into a vector because the loop picks candidates by random index and
    // erases them by position.
    mCandidates.assign(all.begin(), all.end());
    if (mCandidates.empty())
        return;
    bool unsuitable = false;
    DiscreteGridEnvLayer *burn = burnLayer(here, unsuitable);
    // A burn environment of the wrong kind ends the run, whereas none at all lets it go on without
    // a ground test.
    if (unsuitable)
        return;
    const bool constrain = mConstrain->getBool();
    const int attempts = getPlacementAttemptsParameter()->getInt();
    long tries = 0;
    // The number of fires is an upper limit: a fire whose attempts all fail is skipped, and the
    // loop ends early once nobody is left to burn. The tries cap is shared, so with 1000 attempts
    // each, 10000 fires that all fail use it up. An attempt that starts a fire breaks out before
    // the increment and is not counted.
    for (int fire = 0; fire < fires && !mCandidates.empty() && tries < kSpatialMaxTriesPerRun; ++fire) {
        for (int attempt = 0; attempt < attempts && tries < kSpatialMaxTriesPerRun; ++attempt, ++tries) {
            // Drawn with replacement, so one fire can test the same individual more than once.
            // Dead individuals and species without a flammability stay in the list and cost a try
            // when drawn.
            const size_t i = RuleSupport::randomInt(unsigned(mCandidates.size()));
            Individual *candidate = mCandidates[i];
            if (!candidate->isAlive())
                continue;
            const jovPosition p = candidate->getPosition();
            float flammability = 0.0f;
            if (!ZylModelGlobals::getSpeciesNumber(flammabilities, candidate->getSpecies(), flammability))
                continue;
            // The individual burns when its flammability is above the draw: 0.3 passes on a draw
            // of 0.2 and fails on 0.3. The rectangle and the ground are tested afterwards, so a
            // candidate refused there has already used its draw.
            if (!(flammability > RuleSupport::random01()))
                continue;
            if (constrain && !insideRect(p))
                continue;
            if (burn && !burnable(burn, p))
                continue;
            // The position was copied earlier because the individual must not be read after this
            // call. Erasing it from the candidates keeps later tries off the deleted pointer. The
            // new fire individuals never enter the list, so they cannot be picked in this run.
            here->deleteIndividual(candidate);
            mCandidates.erase(mCandidates.begin() + long(i));
            startFire(here, p);
            break;
        }
    }
    // Leaves no pointers behind in the member, as the individuals may be gone by the next run.
    mCandidates.clear();
}

FireStarter2ImmRule::FireStarter2ImmRule(const jovString &ruleName, const jovString &nickname, VisibleModel *model,
                                         SpeciesImp *species)
    : FireStarterBase(ruleName, nickname, model, species, false)
{
}

void FireStarter2ImmRule::doImmRule(ModelSite *site, unsigned int)
{
    SimulationSiteImp *here = runningSite(site);
    if (!here)
        return;
    const int fires = drawFireCount();
    if (fires == 0)
        return;
    const bool constrain = mConstrain->getBool();
    bool unsuitable = false;
    DiscreteGridEnvLayer *burn = burnLayer(here, unsuitable);
    // Without a layer or without states no point could ever be burnable, and each fire would spend
    // all its attempts for nothing.
    if (!burn || mBurnStates->getStrings().empty())
        return;
    const int attempts = getPlacementAttemptsParameter()->getInt();
    long tries = 0;
    for (int fire = 0; fire < fires && tries < kSpatialMaxTriesPerRun; ++fire) {
        for (int attempt = 0; attempt < attempts && tries < kSpatialMaxTriesPerRun; ++attempt, ++tries) {
            jovPosition p;
            if (constrain) {
                // The rectangle limits the draw itself, so insideRect is not needed here. Parts of
                // the rectangle off the environment's grid are refused by burnable and cost a try.
                p.x = RuleSupport::randomFloat(mMinX->getFloat(), mMaxX->getFloat());
                p.y = RuleSupport::randomFloat(mMinY->getFloat(), mMaxY->getFloat());
            } else {
                here->getRandomPosition(p);
            }
            if (!burnable(burn, p))
                continue;
            // Nothing is deleted first, unlike in FireStarterImmRule: this rule burns ground, not
            // a chosen individual. A fire that finds no burnable point within its attempts is left
            // out.
            startFire(here, p);
            break;
        }
    }
}

// ---- burning ground -------------------------------------------------------------------

BurnDiscEnvImmRule::BurnDiscEnvImmRule(const jovString &ruleName, const jovString &nickname, VisibleModel *model,
                                       SpeciesImp *species)
    : ImmigrationRule(ruleName, nickname, model, species)
{
    mFlammabilities = addSpeciesNumberMapParameter("Flammabilities", true, 0.0f, 1.0f, false, 0.0f);
    mCoSpecies = addSpeciesParameter("Co-created species");
    mBurnEnvironment = addEnvironmentParameter("Burn environment");
    mBurnStates = addStringVectorParameter("Burned environment states");
}

BurnDiscEnvImmRule::~BurnDiscEnvImmRule()
{
    delete mFlammabilities;
    delete mCoSpecies;
    delete mBurnEnvironment;
    delete mBurnStates;
}

void BurnDiscEnvImmRule::doImmRule(ModelSite *site, unsigned int)
{
    SimulationSiteImp *here = runningSite(site);
    Environment *environment = mBurnEnvironment->getEnvironment();
    const std::map<Species *, float> &flammabilities = mFlammabilities->getMap();
    const std::vector<jovString> &states = mBurnStates->getStrings();
    // These exits come before the layer is requested, so a rule with no flammable species or no
    // states does not run into the site's error for a missing layer.
    if (!here || !environment || environment->getEnvVariableType() != DiscreteVariable || flammabilities.empty() ||
        states.empty())
        return;
    DiscreteGridEnvLayer *layer = spatialDiscreteGrid(environment, here);
    if (!layer)
        return;
    // The keys of the map serve as the species filter of the search below, so individuals of other
    // species are not tested.
    mSpecies.clear();
    for (const auto &entry : flammabilities)
        mSpecies.push_back(entry.first);
    const float cell = layer->getGridCellSize();
    Species *co = mCoSpecies->getSpecies();
    for (const jovString &state : states) {
        // Cells are collected and burned state by state. A state listed twice is therefore gone
        // through twice, which gives survivors on its cells a second draw.
        mCells.clear();
        layer->getRowColVecOfValue(state, mCells);
        for (const RowCol &at : mCells) {
            const float x = layer->getXFromCol(at.col);
            const float y = layer->getYFromRow(at.row);
            mFound.clear();
            // The rectangle takes both x bounds first and then both y bounds, and spans one cell
            // from its row and column coordinates.
            here->getIndividualsInRect(jovTools::jovRect(x, x + cell, y, y + cell), mFound, mSpecies);
            for (Individual *one : mFound) {
                // The individuals were gathered before the first of them burned, so one may have
                // died by the time its turn comes.
                if (!one->isAlive())
                    continue;
                const float r = RuleSupport::random01();
                // Starting from 0 means that a failed lookup leaves the individual unburned, since
                // no draw is below 0. This is why the lookup's result can go unchecked here.
                float flammability = 0.0f;
                ZylModelGlobals::getSpeciesNumber(flammabilities, one->getSpecies(), flammability);
                if (!(r < flammability))
                    continue;
                // Copied before the deletion, because both newcomers are placed at this point once
                // the individual is gone.
                const jovPosition p = one->getPosition();
                here->deleteIndividual(one);
                spatialMakeLiving(this, here, getSpecies(), p);
                if (co)
                    spatialMakeLiving(this, here, co, p);
            }
        }
    }
    // Drops the pointers, some of which belong to individuals deleted above.
    mFound.clear();
}

// ---- ring of round patches ------------------------------------------------------------

RingOfRoundPatchesImmRule::RingOfRoundPatchesImmRule(const jovString &ruleName, const jovString &nickname,
                                                     VisibleModel *model, SpeciesImp *species)
    : ImmigrationRule(ruleName, nickname, model, species)
{
    mPatches = addIntParameter("number of patches", true, 0, 32767, 0);
    mPerPatch = addFloatParameter("number of immigrants per patch", true, 0.0f, 1e37f, 0.0f);
    mCenterX = addBoolParameter("center horizontally", false);
    mCenterY = addBoolParameter("center vertically", false);
    mRingX = addFloatParameter("ring x", false, 0.0f, 0.0f, 0.0f);
    mRingY = addFloatParameter("ring y", false, 0.0f, 0.0f, 0.0f);
    mPatchArea = addFloatParameter("patch area", true, 0.0f, 1e37f, 0.0f);
    mRingRadius = addFloatParameter("ring radius", true, 0.0f, 1e37f, 0.0f);
}

RingOfRoundPatchesImmRule::~RingOfRoundPatchesImmRule()
{
    delete mPatches;
    delete mPerPatch;
    delete mCenterX;
    delete mCenterY;
    delete mRingX;
    delete mRingY;
    delete mPatchArea;
    delete mRingRadius;
}

void RingOfRoundPatchesImmRule::doImmRule(ModelSite *site, unsigned int)
{
    SimulationSiteImp *here = runningSite(site);
    const float area = mPatchArea->getFloat();
    if (!here || area < 1e-7f)
        return;
    const jovTools::jovRect bounds = site->getLandscapeBounds();
    // Each axis chooses for itself: with bounds from 0 to 200 the centred value is 100, while the
    // other axis may still use its given coordinate.
    const float cx = mCenterX->getBool() ? (bounds.minPoint.x + bounds.maxPoint.x) / 2.0f : mRingX->getFloat();
    const float cy = mCenterY->getBool() ? (bounds.minPoint.y + bounds.maxPoint.y) / 2.0f : mRingY->getFloat();
    // Settled once before the loop, so the patches all aim for the same number and do not vary
    // among themselves.
    const int perPatch = checkedCount(this, double(RuleSupport::probabilisticInt(mPerPatch->getFloat())));
    const int patches = mPatches->getInt();
    if (patches < 1)
        return;
    // The number per patch alone may be acceptable while the whole ring is not, so the total is
    // checked as well, before anybody is placed.
    checkedCount(this, double(perPatch) * double(patches));
    // Solves area = pi * r * r for r: an area of 314.16 gives a radius of about 10.
    const float radius = float(std::sqrt(double(area) / 3.1415926538));
    // Angle between neighbouring patches in radians. Four patches around (100, 100) with ring
    // radius 50 get steps of about 1.571 and centres near (150, 100), (100, 150), (50, 100) and
    // (100, 50).
    const float step = float(6.2831853076 / double(patches));
    const float ring = mRingRadius->getFloat();
    float angle = 0.0f;
    for (int i = 0; i < patches; ++i, angle += step) {
        const jovPosition centre(cx + ring * std::cos(angle), cy + ring * std::sin(angle));
        for (int k = 0; k < perPatch; ++k) {
            bool found = false;
            jovPosition p;
            // Draws from the enclosing square until a point falls in the circle, which spreads
            // points evenly over the disc. The circle covers about 79 percent of the square, so a
            // few draws normally do; the limit keeps the loop finite when none can succeed.
            for (int draw = 0; draw < kMaxCircleDraws && !found; ++draw) {
                p.x = RuleSupport::randomFloat(centre.x - radius, centre.x + radius);
                p.y = RuleSupport::randomFloat(centre.y - radius, centre.y + radius);
                found = insideCircle(centre, radius, p);
            }
            // A patch no draw lands in (coordinates beyond the numbers) takes nobody.
            if (!found)
                break;
            makeAt(this, here, getSpecies(), p);
        }
    }
}

// ---- forage around objects ------------------------------------------------------------

PikaForageImmRule::PikaForageImmRule(const jovString &ruleName, const jovString &nickname, VisibleModel *model,
                                     SpeciesImp *species)
    : ImmigrationRule(ruleName, nickname, model, species)
{
    mEnvironment = addEnvironmentParameter("Object environment");
    mHomeX = addFloatParameter("home base x", false, 0.0f, 0.0f, 0.0f);
    mHomeY = addFloatParameter("home base y", false, 0.0f, 0.0f, 0.0f);
    mC0 = addFloatParameter("0th order coefficient", false, 0.0f, 0.0f, 0.0f);
    mC1 = addFloatParameter("1st order coefficient", false, 0.0f, 0.0f, 0.0f);
    mC2 = addFloatParameter("2nd order coefficient", false, 0.0f, 0.0f, 0.0f);
    mWiggle = addFloatParameter("Random wiggle", true, 0.0f, 1e37f, 0.0f);
}

PikaForageImmRule::~PikaForageImmRule()
{
    delete mEnvironment;
    delete mHomeX;
    delete mHomeY;
    delete mC0;
    delete mC1;
    delete mC2;
    delete mWiggle;
}

void PikaForageImmRule::doImmRule(ModelSite *site, unsigned int)
{
    SimulationSiteImp *here = runningSite(site);
    Environment *environment = mEnvironment->getEnvironment();
    if (!here || !environment || environment->getLayerType() != ObjectLayer)
        return;
    const std::vector<SpatialObject *> objects = here->getEnvSpatialObjects(environment);
    if (objects.empty())
        return;
    const float c0 = mC0->getFloat();
    const float c1 = mC1->getFloat();
    const float c2 = mC2->getFloat();
    const float wiggle = mWiggle->getFloat();
    const jovPosition home(mHomeX->getFloat(), mHomeY->getFloat());
    // Runs over all circles, so the bound applies to the whole run and not to each circle by
    // itself.
    int made = 0;
    for (SpatialObject *object : objects) {
        jovTools::jovProjectile *shape = object ? object->getShape() : nullptr;
        // The type tag must be tested before the static_cast below, which does no check of its
        // own. Objects of other shapes, or with none, are passed over.
        if (!shape || shape->getObjectType() != jovTools::jovProjectile::MOVING_CIRCLE)
            continue;
        auto *circle = static_cast<jovTools::jovMovingCircle *>(shape);
        const float dx = circle->center.x - home.x;
        const float dy = circle->center.y - home.y;
        const float d = std::sqrt(dx * dx + dy * dy);
        const float u = RuleSupport::randomFloat(-wiggle, wiggle);
        // A quadratic in the distance d from home, plus one random shift per circle. With the
        // centre at (30, 40) from home, d is 50; coefficients 10, -0.1 and 0 give 5, and a wiggle
        // of 2 moves that to between 3 and 7. A result below 1 places nobody.
        const int n = RuleSupport::probabilisticInt(c0 + (c1 * d + c2 * d * d) + u);
        // The run's count so far and this circle's together may not pass the
        // shared bound.
        checkedCount(this, double(made) + double(n));
        // Points are drawn in the circle's own square until one lies within
        // 0.95 of its radius.
        const float inner = 0.95f * circle->radius;
        // Leaving the loop by break skips the increment, so made counts only the points that were
        // found. The break ends this circle alone, and the next one still gets its turn.
        for (int i = 0; i < n; ++i, ++made) {
            bool found = false;
            jovPosition p;
            for (int draw = 0; draw < kMaxCircleDraws && !found; ++draw) {
                p.x = RuleSupport::randomFloat(circle->center.x - circle->radius, circle->center.x + circle->radius);
                p.y = RuleSupport::randomFloat(circle->center.y - circle->radius, circle->center.y + circle->radius);
                found = insideCircle(circle->center, inner, p);
            }
            if (!found)
                break;
            makeAt(this, here, getSpecies(), p);
        }
    }
}

// ---- registration -------------------------------------------------------------------

namespace {

// A class can be registered here if its constructor takes kind, nickname, model and species in
// this order. The kind name asked for is handed on as the rule's name, and the caller receives the
// new object as a plain pointer.
template <class Rule>
void addSpatialImmKind(const char *name)
{
    ImmigrationRule::kinds().add(name, [](const jovString &kind, const jovString &nickname, VisibleModel *model,
                                          SpeciesImp *species) -> ImmigrationRule * {
        return new Rule(kind, nickname, model, species);
    });
}

} // namespace

// Has to run before a rule of one of these kinds is requested by name. The strings are the lookup
// keys and differ from the class names, so changing one changes which name finds the rule.
// FireStarterBase is left out because it only holds what the two fire starters share.
void registerSpatialImmRules()
{
    addSpatialImmKind<EnvironmentDensityImmRule>("Random In Discrete Environment Density-Based");
    addSpatialImmKind<FixedSquareImmRule>("Fixed Square Settlement");
    addSpatialImmKind<FireStarterImmRule>("Fire Starter");
    addSpatialImmKind<FireStarter2ImmRule>("Fire Starter 2");
    addSpatialImmKind<BurnDiscEnvImmRule>("Burn Discrete Environment");
    addSpatialImmKind<RingOfRoundPatchesImmRule>("Ring of Patches Immigration");
    addSpatialImmKind<PikaForageImmRule>("Pika Forage");
}

} // namespace ZylModel
