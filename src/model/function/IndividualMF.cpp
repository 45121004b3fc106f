/*
 * Functions whose result is a list of individuals: some search a site, others thin out a list they
 * are given. Constructors declare the roles; evaluate() reads them, gathers the matches in mFound
 * and hands them to setIndividualsResult(). Where evaluate() returns false, it has not set a
 * result. mFound, mRing, mCandidates and mSelected are work space that is emptied or overwritten
 * before use, so one evaluation does not build on the last. The closest search walks the site's
 * grid outward from the focal individual, whereas the other searches go through the site's lists
 * per species.
 */
#include "model/function/IndividualMF.h"

#include "model/core/Environment.h"
#include "model/core/Individual.h"
#include "model/core/Species.h"
#include "model/function/FunctionSupport.h"
#include "model/organism/Draws.h"
#include "model/organism/IndividualGrid.h"
#include "model/organism/IndividualImp.h"
#include "model/organism/Trait.h"
#include "model/site/ObjectEnvLayer.h"
#include "model/site/SimulationSiteImp.h"
#include "model/site/SpatialObject.h"

#include "jovTools/spatial/jovPosition.h"

#include <algorithm>
#include <cmath>
#include <list>

namespace ZylModel {

using jovTools::jovPosition;
using jovTools::jovString;

namespace {

// A grid index from a coordinate offset in cells, truncated toward zero and
// held within [low, high] (also for values beyond the range of an int).
int cellIndex(double cells, int low, int high)
{
    // Truncation puts -0.5 into cell 0, not -1. The tests run on doubles before the cast, since
    // casting a double beyond the range of int is undefined. Not-a-number fails the first test and
    // gives low.
    const double truncated = std::trunc(cells);
    if (!(truncated >= double(low)))
        return low;
    if (truncated > double(high))
        return high;
    return int(truncated);
}

bool ofSpecies(Individual *individual, const std::vector<Species *> &species)
{
    return ZylModelGlobals::individualIsOfSpecies(individual, species);
}

// The first rectangle or circle of the environment's object layer on the
// site that holds the point; null when there is none.
SpatialObject *containingObject(SimulationSiteImp *site, Environment *environment, const jovPosition &point)
{
    if (!environment || environment->getLayerType() != ObjectLayer)
        return nullptr;
    ObjectEnvLayer *layer = site->getObjEnvLayer(environment);
    if (!layer)
        return nullptr;
    for (SpatialObject *object : layer->getSpatialObjects())
        if (object && functionsupport::shapeContains(object->getShape(), point))
            return object;
    return nullptr;
}

} // namespace

// Sets up the result once for the derived kinds, so their constructors declare only inputs.
IndividualMF::IndividualMF(const jovString &typeName, const jovString &name, VisibleModel *model)
    : ModelFunction(typeName, name, model)
{
    makeIndividualsResult();
}

// ---- find all ----

FindAllIndividualsMF::FindAllIndividualsMF(VisibleModel *model)
    : IndividualMF("find all individuals", "find all individuals", model)
{
    defineSiteRole("focal site", mSite, true);
    defineSpeciesVectorRole("species", mSpecies, false);
}

bool FindAllIndividualsMF::evaluate()
{
    SimulationSiteImp *site = functionsupport::simulationSiteOf(readSite(mSite));
    const std::vector<Species *> &species = readSpeciesList(mSpecies);
    if (!site || species.empty())
        return true;
    mFound.clear();
    // Individuals come out grouped in the order of the species list; a species listed twice brings
    // its individuals in twice.
    for (Species *one : species)
        if (std::list<Individual *> *individuals = site->getIndividuals(one))
            mFound.insert(mFound.end(), individuals->begin(), individuals->end());
    setIndividualsResult(mFound);
    return true;
}

// ---- find closest ----

FindClosestIndividualsMF::FindClosestIndividualsMF(VisibleModel *model)
    : IndividualMF("find closest individuals", "find closest individuals", model)
{
    defineIndividualRole("focal individual", mIndividual, true);
    defineSiteRole("focal site", mSite, true);
    defineSpeciesVectorRole("species", mSpecies, false);
    // A maximum of 1e37 lies above the 2147483648 test in evaluate() and so means no limit.
    defineFloatRole("maximum individuals", mMaximum, false, true, 0.0f, 1e37f, 1e37f);
    defineFloatRole("search distance", mDistance, false, true, 0.0f, 1e37f, 1e37f);
    defineBoolRole("order individuals?", mOrder, false, false);
    defineEnvironmentRole("environment", mEnvironment, false);
}

bool FindClosestIndividualsMF::evaluate()
{
    Individual *focal = readIndividual(mIndividual);
    SimulationSiteImp *site = functionsupport::simulationSiteOf(readSite(mSite));
    const std::vector<Species *> &species = readSpeciesList(mSpecies);
    if (!site || species.empty() || !focal)
        return false;

    const float searchDistance = readFloat(mDistance);
    const float maximum = readFloat(mMaximum);
    bool limited = false;
    long limit = 0;
    // A smaller maximum becomes a whole limit; a larger one, or not-a-number, leaves the search
    // unlimited. 2.3 gives 2, or 3 when the draw is below 0.3. A whole number uses up no draw,
    // because the fraction is tested first.
    if (double(maximum) < 2147483648.0) {
        limited = true;
        limit = long(maximum);
        const float fraction = maximum - float(limit);
        if (fraction > 0.0f && Draws::random01() < fraction)
            ++limit;
    }

    const jovPosition p = focal->getPosition();
    Environment *environment = readEnvironment(mEnvironment);
    // With an environment given but no object of it around the focal individual, container stays
    // null and no candidate is let through below, so the result is empty.
    SpatialObject *container = environment ? containingObject(site, environment, p) : nullptr;

    IndividualGrid &grid = site->grid();
    const int rows = grid.getGridRowCount();
    const int cols = grid.getGridColCount();
    const double size = grid.getGridCellSize();
    mCandidates.clear();
    if (rows > 0 && cols > 0 && size > 0.0) {
        const double ox = grid.getOriginX();
        const double oy = grid.getOriginY();
        const double d = searchDistance;
        // A focal individual outside the grid is taken to the nearest cell.
        const int f0 = cellIndex((p.y - oy) / size, 0, rows - 1);
        const int f1 = cellIndex((p.x - ox) / size, 0, cols - 1);
        // The first row and column are held at 0 or above, but the last ones may drop to -1, which
        // makes the range empty when the search ends below the grid. With ten rows, a search from
        // -3.2 to -1.4 cells gives rows 0 to -1.
        const int firstRow = cellIndex((p.y - d - oy) / size, 0, rows - 1);
        const int lastRow = cellIndex((p.y + d - oy) / size, -1, rows - 1);
        const int firstCol = cellIndex((p.x - d - ox) / size, 0, cols - 1);
        const int lastCol = cellIndex((p.x + d - ox) / size, -1, cols - 1);

        auto addCell = [&](int row, int col) {
            for (IndividualImp *individual : grid.cell(row, col))
                if (ofSpecies(individual, species))
                    mRing.push_back(individual);
        };
        // Visits square rings of cells around the focal cell: layer 0 is that cell, layer 2 the
        // border of a block of 5 by 5. The loop has no bound of its own; it ends when a ring lies
        // outside the search range on all four sides, or when enough candidates for the limit are
        // found.
        for (int layer = 0;; ++layer) {
            mRing.clear();
            if (layer == 0) {
                addCell(f0, f1);
            } else {
                const int left = f1 - layer, right = f1 + layer, below = f0 - layer, above = f0 + layer;
                if (below < firstRow && above > lastRow && left < firstCol && right > lastCol)
                    break;
                // The side columns take the full height of the ring, corners included. The rows
                // below and above run from left + 1 to right - 1, so that no corner cell is added
                // twice.
                const int r0 = std::max(firstRow, below), r1 = std::min(lastRow, above);
                if (left >= firstCol)
                    for (int r = r0; r <= r1; ++r)
                        addCell(r, left);
                if (right <= lastCol)
                    for (int r = r0; r <= r1; ++r)
                        addCell(r, right);
                const int c0 = std::max(left + 1, firstCol), c1 = std::min(right - 1, lastCol);
                if (below >= firstRow)
                    for (int c = c0; c <= c1; ++c)
                        addCell(below, c);
                if (above <= lastRow)
                    for (int c = c0; c <= c1; ++c)
                        addCell(above, c);
            }
            if (!environment) {
                mCandidates.insert(mCandidates.end(), mRing.begin(), mRing.end());
            } else if (container) {
                // Filtered ring by ring, so that only individuals inside the container count
                // toward the limit.
                for (Individual *individual : mRing)
                    if (functionsupport::shapeContains(container->getShape(), individual->getPosition()))
                        mCandidates.push_back(individual);
            }
            // The focal individual has to go before the count is compared, or it would use up one
            // place of the limit.
            mCandidates.erase(std::remove(mCandidates.begin(), mCandidates.end(), focal), mCandidates.end());
            if (limited && long(mCandidates.size()) >= limit)
                break;
        }
    }

    mFound.clear();
    // A limit that came out as 0 gives an empty result, which is still set and counts as success.
    if ((!limited || limit > 0) && !mCandidates.empty()) {
        // Squared as double because the square of 1e37 does not fit a float.
        const double reach = double(searchDistance) * double(searchDistance);
        // A single individual needs one pass and no list of entries; at equal distances the
        // candidate met first stays.
        if (limited && limit == 1) {
            Individual *best = nullptr;
            float bestDistance = 0.0f;
            for (Individual *candidate : mCandidates) {
                const float d2 = candidate->getPosition().getSquareDistanceTo(p);
                if (double(d2) > reach)
                    continue;
                if (!best || d2 < bestDistance)
                    best = candidate, bestDistance = d2;
            }
            if (best)
                mFound.push_back(best);
        } else if (readBool(mOrder)) {
            // mSelected stays sorted by squared distance. With a limit of 2 and entries at 1 and
            // 9, a candidate at 4 pushes out the 9 and goes in second, leaving 1 and 4. Once the
            // list is full, a candidate no nearer than its last entry is turned away; among equals
            // the earlier one stays in front.
            mSelected.clear();
            for (Individual *candidate : mCandidates) {
                const float d2 = candidate->getPosition().getSquareDistanceTo(p);
                if (double(d2) > reach)
                    continue;
                if (limited && long(mSelected.size()) >= limit) {
                    if (!(mSelected.back().distance > d2))
                        continue;
                    mSelected.pop_back();
                }
                auto at = std::find_if(mSelected.begin(), mSelected.end(),
                                       [d2](const Candidate &entry) { return entry.distance > d2; });
                mSelected.insert(at, Candidate{candidate, d2});
            }
            for (const Candidate &entry : mSelected)
                mFound.push_back(entry.individual);
        } else {
            // Without ordering only the farthest entry is tracked. With a limit of 2 and entries
            // at 9 and 4, a candidate at 1 overwrites the 9 in its slot, and the scan then finds 4
            // as the new farthest. The result follows the slots, not the distances.
            mSelected.clear();
            size_t farthest = 0;
            float farthestDistance = 0.0f;
            for (Individual *candidate : mCandidates) {
                const float d2 = candidate->getPosition().getSquareDistanceTo(p);
                if (double(d2) > reach)
                    continue;
                if (!limited || long(mSelected.size()) < limit) {
                    mSelected.push_back(Candidate{candidate, d2});
                    if (d2 > farthestDistance)
                        farthest = mSelected.size() - 1, farthestDistance = d2;
                } else if (d2 < farthestDistance) {
                    mSelected[farthest] = Candidate{candidate, d2};
                    farthestDistance = d2;
                    // The scan starts from the newcomer's distance, so its slot remains the
                    // farthest unless another entry lies farther out.
                    for (size_t i = 0; i < mSelected.size(); ++i)
                        if (mSelected[i].distance > farthestDistance)
                            farthest = i, farthestDistance = mSelected[i].distance;
                }
            }
            for (const Candidate &entry : mSelected)
                mFound.push_back(entry.individual);
        }
    }
    setIndividualsResult(mFound);
    return true;
}

// ---- find in object ----

FindIndividualsInOjbectMF::FindIndividualsInOjbectMF(VisibleModel *model)
    : IndividualMF("find individuals in object", "find individuals in object", model)
{
    defineIndividualRole("focal individual", mIndividual, true);
    defineSiteRole("focal site", mSite, true);
    defineSpeciesVectorRole("species", mSpecies, false);
    defineEnvironmentRole("environment", mEnvironment, false);
}

bool FindIndividualsInOjbectMF::evaluate()
{
    Individual *focal = readIndividual(mIndividual);
    SimulationSiteImp *site = functionsupport::simulationSiteOf(readSite(mSite));
    const std::vector<Species *> &species = readSpeciesList(mSpecies);
    Environment *environment = readEnvironment(mEnvironment);
    // Without a focal individual or site there is nothing to search around.
    if (!focal || !site || !environment || environment->getLayerType() != ObjectLayer)
        return false;
    ObjectEnvLayer *layer = site->getObjEnvLayer(environment);
    if (!layer)
        return false;
    const jovPosition p = focal->getPosition();
    mFound.clear();
    for (SpatialObject *object : layer->getSpatialObjects()) {
        if (!object || !functionsupport::shapeContains(object->getShape(), p))
            continue;
        // This runs for each object that holds the focal individual, so an individual inside two
        // overlapping ones is listed twice. Unlike in the closest search, the focal individual is
        // not taken out.
        for (Species *one : species)
            if (std::list<Individual *> *individuals = site->getIndividuals(one))
                for (Individual *individual : *individuals)
                    if (functionsupport::shapeContains(object->getShape(), individual->getPosition()))
                        mFound.push_back(individual);
    }
    setIndividualsResult(mFound);
    return true;
}

// ---- filters ----

FilterIndividualsMF::FilterIndividualsMF(const jovString &typeName, const jovString &name, VisibleModel *model)
    : IndividualMF(typeName, name, model)
{
    // Declared here so that both filters take their input list under the same role name.
    defineIndividualVectorRole("unfiltered individuals", mUnfiltered, false);
}

DiscreteTraitFilterIndividualsMF::DiscreteTraitFilterIndividualsMF(VisibleModel *model)
    : FilterIndividualsMF("filter individuals by discrete trait", "filter individuals by discrete trait", model)
{
    defineSpeciesTraitRole("trait", mTrait, false);
    defineStringVectorRole("allowed trait states", mAllowed, false);
}

bool DiscreteTraitFilterIndividualsMF::evaluate()
{
    // A copy: the output may be what the list was read from.
    mFound = readIndividuals(mUnfiltered);
    Species *species = nullptr;
    Trait *trait = nullptr;
    // Without a readable trait of the discrete type the list passes through unchanged.
    if (readSpeciesTrait(mTrait, species, trait) && trait->getTraitType() == DiscreteTraitType) {
        const std::vector<jovString> &allowed = readStrings(mAllowed);
        // Returns true for what has to go. Null entries and individuals of other species are kept,
        // since the trait belongs to one species; an empty list of allowed states removes each
        // individual of that species.
        auto drop = [&](Individual *individual) {
            if (!individual || individual->getSpecies() != species)
                return false;
            const jovString state = individual->getDiscreteTraitValue(trait);
            return std::find(allowed.begin(), allowed.end(), state) == allowed.end();
        };
        mFound.erase(std::remove_if(mFound.begin(), mFound.end(), drop), mFound.end());
    }
    setIndividualsResult(mFound);
    return true;
}

QuantTraitFilterIndividualsMF::QuantTraitFilterIndividualsMF(VisibleModel *model)
    : FilterIndividualsMF("filter individuals by quantitative trait", "filter individuals by quantitative trait",
                          model)
{
    defineSpeciesTraitRole("trait", mTrait, false);
    defineFloatRole("threshold", mThreshold, false, false, 0.0f, 0.0f, 0.0f);
    defineCompareTypeRole("comparison type", mCompareType, false, GreaterThan);
}

bool QuantTraitFilterIndividualsMF::evaluate()
{
    // A copy, as in the discrete filter, so that removing entries does not change the list that
    // was read.
    mFound = readIndividuals(mUnfiltered);
    Species *species = nullptr;
    Trait *trait = nullptr;
    if (readSpeciesTrait(mTrait, species, trait) && trait->getTraitType() == QuantTraitType) {
        const float threshold = readFloat(mThreshold);
        const CompareType type = readCompareType(mCompareType);
        // Lowest and Highest compare the individuals with one another and keep at most one; the
        // threshold plays no part. Unlike the other types, they also drop null entries and
        // individuals of other species. For the values 3, 7 and 7, Highest keeps the first 7; with
        // no individual of the species the list ends up empty.
        if (type == Lowest || type == Highest) {
            Individual *best = nullptr;
            float bestValue = 0.0f;
            for (Individual *individual : mFound) {
                if (!individual || individual->getSpecies() != species)
                    continue;
                const float value = individual->getQuantTraitValue(trait);
                if (!best || (type == Lowest ? value < bestValue : value > bestValue))
                    best = individual, bestValue = value;
            }
            mFound.clear();
            if (best)
                mFound.push_back(best);
        } else {
            auto drop = [&](Individual *individual) {
                if (!individual || individual->getSpecies() != species)
                    return false;
                // Negated because the comparison tells who stays, while the lambda tells who goes.
                return !ZylModelGlobals::compareFloats(individual->getQuantTraitValue(trait), threshold, type);
            };
            mFound.erase(std::remove_if(mFound.begin(), mFound.end(), drop), mFound.end());
        }
    }
    setIndividualsResult(mFound);
    return true;
}

} // namespace ZylModel
