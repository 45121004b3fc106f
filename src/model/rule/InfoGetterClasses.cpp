/*
 * Finds individuals for a rule by appending them to a caller's list: random picks, nearest ones,
 * members of a trait's list, or ones chosen by trait similarity or species preference. A
 * single-species search pulls candidates from the site's list or its grid, then sends them through
 * the environment and trait filters in standardFilterChain. Grid searches first fix an extent with
 * getSearchExtent, then call searchLayer for ring 0, 1, 2 and so on, and pick among what was
 * gathered. Scratch lists and search bounds live in the getter itself, so one getter cannot run
 * two searches at the same time.
 */
#include "model/rule/InfoGetterClasses.h"

#include "model/rule/InfoGetterKind.h"
#include "model/rule/InfoGetterAreas.h"
#include "model/rule/InfoGetterPositions.h"
#include "model/rule/InfoGetterValues.h"

#include "model/core/Individual.h"
#include "model/organism/Draws.h"
#include "model/organism/IndividualGrid.h"
#include "model/organism/Trait.h"
#include "model/param/ChangeGeneration.h"
#include "model/param/NumberMapParameters.h"
#include "model/param/ObjectParameters.h"
#include "model/param/ScalarParameters.h"
#include "model/param/StringParameters.h"
#include "model/param/TraitParameters.h"
#include "model/site/SimulationSiteImp.h"

#include "jovTools/xml/jovXMLElement.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ZylModel {

using jovTools::jovPosition;
using jovTools::jovString;
using jovTools::jovXMLElement;

namespace {

// One maker is shared by all getters. It stays null until setTraitFilterMaker is called, and while
// it is null configureTraitFiltersWithXML returns without reading any filter, so it has to be set
// before getters are configured.
SingleSpecIndividualGetter::TraitFilterMaker sTraitFilterMaker = nullptr;

// Decides by the first character alone, in either case: "true" and "Yes" read as true, while
// "false", "1" and empty text read as false.
bool getterFlagReadsTrue(const jovString &text)
{
    const char first = text.IsEmpty() ? '\0' : text.toCString()[0];
    return first == 'T' || first == 't' || first == 'Y' || first == 'y';
}

// The squared distance to the nearest reference position; 1e37 without one.
float nearestReferenceSquare(const jovPosition &p, const ReferencePositions &positions)
{
    // The start value doubles as the answer when there is no usable reference. Callers compare
    // against the same 1e37, so such a candidate is never nearer than their own start value.
    float best = 1e37f;
    for (jovPosition *reference : positions) {
        if (reference)
            best = std::min(best, p.getSquareDistanceTo(*reference));
    }
    return best;
}

} // namespace

// ---- single species ----

SingleSpecIndividualGetter::SingleSpecIndividualGetter(const jovString &name, const jovString &nickname,
                                                       VisibleModel *model)
    : IndividualGetter(name, nickname, model)
{
    initParameters();
    mSpecies = addSpeciesParameter("Species to search for");
}

SingleSpecIndividualGetter::~SingleSpecIndividualGetter()
{
    // The getter owns its filters, whichever XML form declared them, as well as its species
    // parameter. The derived getters delete only the parameters they add themselves.
    for (OwnedFilter &owned : mFilters)
        delete owned.filter;
    delete mSpecies;
}

Species *SingleSpecIndividualGetter::getSearchedSpecies() const
{
    return mSpecies->getSpecies();
}

void SingleSpecIndividualGetter::setTraitFilterMaker(TraitFilterMaker maker)
{
    sTraitFilterMaker = maker;
}

// Passes individuals through the trait filters in the order of mFilters and appends the survivors
// to out, whose earlier entries stay. With ofSpecies given, the caller promises that everyone in
// the input is of that species, and the filters are called in their per-species form. The input
// must not be mFilterScratch or mChained, since both are overwritten here.
void SingleSpecIndividualGetter::filterByTraits(const std::vector<Individual *> &in, std::vector<Individual *> &out,
                                                Species *ofSpecies)
{
    const size_t count = mFilters.size();
    if (count == 0) {
        out.insert(out.end(), in.begin(), in.end());
        return;
    }
    // The first filter reads in, the last writes to out; scratch lists
    // carry the survivors between them. Every survivor is of the species
    // its input was.
    const auto run = [ofSpecies](IndividualFilter *filter, const std::vector<Individual *> &from,
                                 std::vector<Individual *> &to) {
        if (ofSpecies)
            filter->filterIndividualsOfSpecies(from, ofSpecies, to);
        else
            filter->filterIndividuals(from, to);
    };
    if (count == 1) {
        run(mFilters[0].filter, in, out);
        return;
    }
    // With three filters, the first writes to mFilterScratch, the second reads that into mChained
    // and the two are swapped, and the third reads mFilterScratch into out. With two filters the
    // loop body does not run, because 1 + 1 is not below 2.
    mFilterScratch.clear();
    run(mFilters[0].filter, in, mFilterScratch);
    for (size_t i = 1; i + 1 < count; ++i) {
        mChained.clear();
        run(mFilters[i].filter, mFilterScratch, mChained);
        // The swap puts the latest survivors where the next filter reads, without copying them.
        // The stale list is cleared before it is written again.
        mFilterScratch.swap(mChained);
    }
    run(mFilters[count - 1].filter, mFilterScratch, out);
}

// Applies the environment first and the trait filters after it, appending to out. A null focal
// means that nobody is removed at the end; the ring searches pass null and drop the focal
// individual through filterExcludedIndiv instead.
void SingleSpecIndividualGetter::standardFilterChain(const std::vector<Individual *> &in,
                                                     std::vector<Individual *> &out, SimulationSiteImp *site,
                                                     Individual *focal, Species *ofSpecies)
{
    const size_t start = out.size();
    if (mEnvironment && mEnvironment->getEnvironment()) {
        mEnvPassed.clear();
        filterByEnvironment(in, mEnvPassed, site);
        filterByTraits(mEnvPassed, out, ofSpecies);
    } else {
        // Without an environment every individual passes it.
        filterByTraits(in, out, ofSpecies);
    }
    // Only the part appended by this call is searched, so entries the caller already had in out
    // are kept even if the focal individual is among them.
    if (focal)
        out.erase(std::remove(out.begin() + std::ptrdiff_t(start), out.end(), focal), out.end());
}

// Turns the filter chain into tests that can be applied to one individual at a time. It answers 1
// when the first mEachCount entries of mEachTests decide, 0 when some filter lets nobody pass, and
// -1 when the chain has to be run as a whole. An environment, a filter that cannot judge an
// individual alone, or more than kMostEachTests tests each lead to -1. With no filters and no
// environment the answer is 1 with no tests, so everybody passes.
int SingleSpecIndividualGetter::prepareEachTests(Species *species)
{
    mEachCount = 0;
    if (mEnvironment && mEnvironment->getEnvironment())
        return -1;
    int answer = 1;
    for (const OwnedFilter &owned : mFilters) {
        const IndividualTest test = owned.filter->testOfEach(species);
        switch (test.kind) {
        case IndividualTest::NotAlone:
            mEachCount = 0;
            return -1;
        case IndividualTest::NonePass:
            // The loop goes on after this, because a later filter may still force -1. A filter
            // that passes none followed by one of kind NotAlone therefore gives -1, not 0.
            answer = 0;
            break;
        case IndividualTest::AllPass:
            break;
        default:
            if (mEachCount == kMostEachTests) {
                mEachCount = 0;
                return -1;
            }
            mEachTests[mEachCount++] = test;
        }
    }
    return answer;
}

// Runs prepareEachTests and, where possible, marks its answer as reusable for this species. That
// needs no environment and a description of its inputs from each filter, held in mEachInputs at
// the same index as the filter in mFilters. An answer of -1 can be kept as well, for instance when
// a filter is of kind NotAlone but can still describe its inputs.
int SingleSpecIndividualGetter::keepEachTests(Species *species)
{
    // What the filters read is taken before their tests are made, so a
    // change made in between shows as a change at the next search.
    mEachKept = false;
    mEachHeldGeneration = 0;
    const bool noEnvironment = !(mEnvironment && mEnvironment->getEnvironment());
    bool keepable = noEnvironment;
    if (keepable) {
        if (mEachInputs.size() != mFilters.size())
            mEachInputs.resize(mFilters.size());
        // Stops at the first filter that cannot state its inputs, since one such filter is enough
        // to make the whole result unkeepable. The entries after it may then be left over from an
        // earlier call, which does no harm as mEachKept stays false.
        for (size_t i = 0; i < mFilters.size() && keepable; ++i) {
            mEachInputs[i] = IndividualFilter::TestInputs();
            keepable = mFilters[i].filter->testInputs(mEachInputs[i]);
        }
    }
    const int answer = prepareEachTests(species);
    if (keepable) {
        mEachKept = true;
        mEachKeptSpecies = species;
        mEachKeptAnswer = answer;
    }
    return answer;
}

// Reads filters in two forms: any number of TraitFilter children, each with its own parameters,
// and at most one filter declared directly on the getter by HasTraitFilter. The children come
// first in mFilters, and that is also the order in which they filter. A kind for which the maker
// returns null is skipped without an entry in errors.
void SingleSpecIndividualGetter::configureTraitFiltersWithXML(jovXMLElement *element, VisibleModel *model,
                                                              std::vector<TempLinkedParamValue> &pendingLinks,
                                                              std::vector<jovString> *errors)
{
    if (!element || !sTraitFilterMaker)
        return;
    for (jovXMLElement *child : element->getChildren("TraitFilter")) {
        const jovString kind = child->getChildValue("TraitFilterType");
        IndividualFilter *filter = sTraitFilterMaker(kind, model);
        if (!filter)
            continue;
        // The filter is attached only after its parameters have loaded. On failure it is deleted
        // while neither the sub-owner list nor mFilters points to it.
        if (filter->parameterOwner()->loadParameters(child->getChildren("Parameter"),
                                                     pendingLinks, errors)) {
            addSubParameterOwner(filter->parameterOwner());
            mFilters.push_back({filter, kind.ToLower(), false});
            // Searches keep what they made of the filters while the
            // engine's change count stands.
            modelChanged();
        } else {
            delete filter;
        }
    }
    jovXMLElement *has = element->getFirstChild("HasTraitFilter");
    if (has && getterFlagReadsTrue(has->getValue(false))) {
        const jovString kind = element->getChildValue("TraitFilterType");
        if (IndividualFilter *filter = sTraitFilterMaker(kind, model)) {
            // Its parameters are read and written with the getter's own.
            addSubParameterOwner(filter->parameterOwner());
            mFilters.push_back({filter, kind.ToLower(), true});
            modelChanged();
        }
    }
}

// Writes each filter back in the form it was declared in, as recorded by declaredOnGetter, so that
// configureTraitFiltersWithXML finds it in the same place. The kind is written in lower case, as
// it was stored.
void SingleSpecIndividualGetter::addOwnXMLElements(jovXMLElement *element)
{
    for (const OwnedFilter &owned : mFilters) {
        if (owned.declaredOnGetter) {
            element->addElement(new jovXMLElement("HasTraitFilter", "true"));
            element->addElement(new jovXMLElement("TraitFilterType", owned.kind));
            // The parameters go on the getter's own element here, not inside a TraitFilter,
            // because a filter of this form shares the getter's parameter list.
            owned.filter->parameterOwner()->addParameterXMLElements(element);
            continue;
        }
        auto *filterElement = new jovXMLElement("TraitFilter");
        filterElement->addElement(new jovXMLElement("TraitFilterType", owned.kind));
        owned.filter->parameterOwner()->addParameterXMLElements(filterElement);
        element->addElement(filterElement);
    }
}

// ---- multiple species ----

MultiSpecIndividualGetter::MultiSpecIndividualGetter(const jovString &name, const jovString &nickname,
                                                     VisibleModel *model)
    : IndividualGetter(name, nickname, model)
{
    initParameters();
    mSpeciesList = addSpeciesVectorParameter("Species to search for");
}

MultiSpecIndividualGetter::~MultiSpecIndividualGetter()
{
    delete mSpeciesList;
}

// ---- random sample and full-scan nearest ----

RandomSingleSpecIndivGetter::RandomSingleSpecIndivGetter(const jovString &name, const jovString &nickname,
                                                         VisibleModel *model)
    : SingleSpecIndividualGetter(name, nickname, model)
{
    mNumber = addFloatParameter("Number of individuals", false, 0.0f, 0.0f, 1.0f);
}

RandomSingleSpecIndivGetter::~RandomSingleSpecIndivGetter()
{
    delete mNumber;
}

// Fills mCandidates with the filtered individuals of the species, leaving out the focal one. False
// means there was nothing to search: no site, no species, no individuals, or a number that is not
// above zero. True does not promise candidates, as the filters may have rejected everyone.
bool RandomSingleSpecIndivGetter::filteredCandidates(SimulationSiteImp *site, Individual *focal)
{
    mCandidates.clear();
    // Written as a negated comparison so that a number that is not a number is turned away along
    // with zero and negative values.
    if (!(mNumber->getFloat() > 0.0f) || !site)
        return false;
    Species *species = mSpecies->getSpecies();
    if (!species)
        return false;
    std::list<Individual *> *list = site->getIndividuals(species);
    if (!list || list->empty())
        return false;
    // The filters take vectors, so the site's linked list is copied. The copy also leaves the
    // site's own list untouched.
    mSiteList.assign(list->begin(), list->end());
    standardFilterChain(mSiteList, mCandidates, site, focal);
    return true;
}

void RandomSingleSpecIndivGetter::getAllIndividuals(SimulationSiteImp *site, std::vector<Individual *> &found,
                                                    const ReferencePositions &, Individual *focal)
{
    if (!filteredCandidates(site, focal))
        return;
    const float n = mNumber->getFloat();
    // This also catches an empty candidate list, since n is above zero here. Past this point there
    // is at least one candidate, so randomInt is never asked for a number out of none.
    if (n >= float(mCandidates.size())) {
        found.insert(found.end(), mCandidates.begin(), mCandidates.end());
        return;
    }
    // The fractional part becomes a chance of one more pick. For 2.3 out of 10 candidates, k is 2
    // and rises to 3 with a chance of about 0.3, which makes 2.3 picks on average. A whole number
    // uses up no random draw here.
    int k = int(n);
    const float fraction = n - float(k);
    if (fraction > 0.0f && Draws::random01() < fraction)
        ++k;
    // Each draw is made from the full candidate list, so the same individual can be appended more
    // than once.
    for (int i = 0; i < k; ++i)
        found.push_back(mCandidates[Draws::randomInt(unsigned(mCandidates.size()))]);
}

// Scans all filtered individuals of the species without using the grid or a distance limit. If the
// number covers all candidates they are all returned, unsorted; otherwise one nearest individual
// is returned when the number truncates to 1. With five candidates, 1.7 gives the nearest and 3
// gives nothing.
void ClosestSingleSpecNSIndivGetter::getAllIndividuals(SimulationSiteImp *site, std::vector<Individual *> &found,
                                                       const ReferencePositions &positions, Individual *focal)
{
    if (!filteredCandidates(site, focal))
        return;
    const float n = mNumber->getFloat();
    if (n >= float(mCandidates.size())) {
        found.insert(found.end(), mCandidates.begin(), mCandidates.end());
        return;
    }
    // Only a search for one has an answer; an empty answer is never an
    // entry that is no individual.
    if (int(n) != 1)
        return;
    Individual *nearest = nullptr;
    float best = 1e37f;
    for (Individual *candidate : mCandidates) {
        const float distance = nearestReferenceSquare(candidate->getPosition(), positions);
        // The strict comparison keeps the first of several equally near candidates. It also leaves
        // nearest null when there is no reference position, because each distance is then 1e37,
        // the same as the start value.
        if (best > distance) {
            best = distance;
            nearest = candidate;
        }
    }
    if (nearest)
        found.push_back(nearest);
}

// ---- one drawn among all ----

RandomFromAllIndivGetter::RandomFromAllIndivGetter(const jovString &name, const jovString &nickname,
                                                   VisibleModel *model)
    : SingleSpecIndividualGetter(name, nickname, model)
{
}

// Draws individuals at random and filters them one at a time until one passes, which spares
// filtering the whole species when most would pass. Each filter thus sees a list of one, so a
// filter that compares individuals has nobody else to compare with. The result is appended to
// found and also kept in mChosen, which is null when nobody passed.
void RandomFromAllIndivGetter::getAllIndividuals(SimulationSiteImp *site, std::vector<Individual *> &found,
                                                 const ReferencePositions &, Individual *focal)
{
    mChosen = nullptr;
    Species *species = mSpecies->getSpecies();
    if (!species || !site)
        return;
    std::list<Individual *> *list = site->getIndividuals(species);
    if (!list)
        return;
    mPool.assign(list->begin(), list->end());
    // A rejected individual leaves the pool, so the loop ends even if nobody passes. Success sets
    // mCached, which ends it too. The flag is not cleared here, so it must be false on entry for
    // anyone to be drawn.
    while (!mPool.empty() && !mCached) {
        const size_t i = Draws::randomInt(unsigned(mPool.size()));
        mOne.assign(1, mPool[i]);
        mCandidates.clear();
        standardFilterChain(mOne, mCandidates, site, focal);
        if (mCandidates.empty()) {
            mPool.erase(mPool.begin() + std::ptrdiff_t(i));
            continue;
        }
        found.push_back(mPool[i]);
        mChosen = mPool[i];
        mCached = true;
    }
}

// ---- members of an individual-list trait ----

SpeciesIndividualTraitValueGetter::SpeciesIndividualTraitValueGetter(const jovString &name,
                                                                     const jovString &nickname, VisibleModel *model)
    : IndividualGetter(name, nickname, model)
{
    initParameters();
    mTrait = addSpeciesTraitParameter("Trait");
}

SpeciesIndividualTraitValueGetter::~SpeciesIndividualTraitValueGetter()
{
    delete mTrait;
}

// Needs neither a site nor positions, because the answer is stored on the focal individual. The
// trait's species must match the focal one's, and the trait must be of the individual-list type
// before its value is read as a list. Null members are left out.
void SpeciesIndividualTraitValueGetter::getAllIndividuals(SimulationSiteImp *, std::vector<Individual *> &found,
                                                          const ReferencePositions &, Individual *focal)
{
    if (!focal || mTrait->getSpecies() != focal->getSpecies())
        return;
    Trait *trait = mTrait->getTrait();
    if (!trait || trait->getTraitType() != IndividualTraitType)
        return;
    for (Individual *member : focal->getIndividualTraitValue(trait)) {
        if (member)
            found.push_back(member);
    }
}

// ---- the ring walk ----

namespace {

// An index along one axis, capped at count - 1 and truncated toward zero;
// kept within [-1, count] so far-away points stay representable.
int closestAxisIndex(float value, int count)
{
    float index = std::min(value, float(count - 1));
    index = std::max(index, -1.0f);
    return int(index);
}

} // namespace

// Sets the reference cell and the inclusive range of rows and columns that searchLayer may visit.
// With cells of size 8, ten columns, an origin of 0, p.x of 20 and a distance of 10, the reference
// column is 2 (2.5 truncated), the low column is 1 (1.25) and the high one is 3 (3.75).
void ClosestIndivGetter::getSearchExtent(SimulationSiteImp *site, const jovPosition &p, float distance,
                                         SearchLimitType limit)
{
    IndividualGrid &grid = site->grid();
    const float s = grid.getGridCellSize();
    const int rows = grid.getGridRowCount();
    const int cols = grid.getGridColCount();
    const jovTools::jovRect bounds = site->getLandscapeBounds();
    const float ox = bounds.minPoint.x;
    const float oy = bounds.minPoint.y;
    if (!(s > 0.0f) || rows < 1 || cols < 1) {
        // An unusable grid gets a range whose high end lies below its low end. Ring 1 then lies
        // beyond all four sides at once, so searchLayer ends the walk there.
        mRefRow = mRefCol = 0;
        mLowRow = mLowCol = 0;
        mHighRow = mHighCol = -1;
        return;
    }
    mRefCol = closestAxisIndex((p.x - ox) / s, cols);
    mRefRow = closestAxisIndex((p.y - oy) / s, rows);
    mLowCol = std::max(0, closestAxisIndex((p.x - distance - ox) / s, cols));
    mLowRow = std::max(0, closestAxisIndex((p.y - distance - oy) / s, rows));
    mHighCol = closestAxisIndex((p.x + distance - ox) / s, cols);
    mHighRow = closestAxisIndex((p.y + distance - oy) / s, rows);
    // A limit moves one side of the range to the reference cell, whose own row or column stays
    // included. Rows grow with y and columns with x, so searching up raises the low row and
    // searching left lowers the high column.
    switch (limit) {
    case SearchUp:
        mLowRow = mRefRow;
        break;
    case SearchDown:
        mHighRow = mRefRow;
        break;
    case SearchRight:
        mLowCol = mRefCol;
        break;
    case SearchLeft:
        mHighCol = mRefCol;
        break;
    default:
        break;
    }
}

// Appends the individuals in the square ring of cells k steps from the reference cell, cut to the
// extent. False means that the ring lies wholly outside it, and so will all larger ones.
// getSearchExtent must have run first for the same position. Ring 0 is the reference cell itself
// and is read without checking the extent.
bool ClosestIndivGetter::searchLayer(int k, SimulationSiteImp *site, const std::vector<Species *> &species,
                                     std::vector<Individual *> &out)
{
    IndividualGrid &grid = site->grid();
    if (k == 0) {
        grid.getIndividualsInGridSquare(mRefRow, mRefCol, out, species);
        return true;
    }
    const int r0 = mRefRow - k;
    const int r1 = mRefRow + k;
    const int c0 = mRefCol - k;
    const int c1 = mRefCol + k;
    // All four sides must have passed the extent, since a reference near one edge leaves cells to
    // visit on the other. Around cell (5,5) with rows and columns 4 to 6 allowed, ring 1 reaches 4
    // and 6 and is read, while ring 2 reaches 3 and 7 and ends the walk.
    if (r0 < mLowRow && r1 > mHighRow && c0 < mLowCol && c1 > mHighCol)
        return false;
    const int rs = std::max(r0, mLowRow);
    const int re = std::min(r1, mHighRow);
    const int cs = std::max(c0, mLowCol);
    const int ce = std::min(c1, mHighCol);
    // Only the cells of this ring: a cell of an earlier ring is never read
    // again, so nobody is gathered twice.
    for (int r = rs; r <= re; ++r) {
        // The top and bottom rows of the ring are read along their full width, corners included.
        // The rows between them add only the two side cells.
        if (r == r0 || r == r1) {
            for (int c = cs; c <= ce; ++c)
                grid.getIndividualsInGridSquare(r, c, out, species);
            continue;
        }
        // cs is c0 raised to the lowest allowed column, so this holds just when the left side lies
        // inside the extent. The test on c1 does the same for the right side.
        if (c0 >= cs)
            grid.getIndividualsInGridSquare(r, c0, out, species);
        if (c1 <= ce)
            grid.getIndividualsInGridSquare(r, c1, out, species);
    }
    return true;
}

// Appends at most one candidate. Distances are compared squared, which avoids square roots, and
// one exactly at the limit still counts. The first of equally near candidates wins.
void ClosestIndivGetter::findSingleClosest(const jovPosition &p, const std::vector<Individual *> &candidates,
                                           std::vector<Individual *> &out, float distance)
{
    const float limit = distance * distance;
    Individual *nearest = nullptr;
    float best = 0.0f;
    for (Individual *candidate : candidates) {
        const float s = candidate->getPosition().getSquareDistanceTo(p);
        if (s > limit)
            continue;
        if (!nearest || s < best) {
            nearest = candidate;
            best = s;
        }
    }
    if (nearest)
        out.push_back(nearest);
}

// Keeps the n nearest within the distance without sorting them. mHeld fills up first, and from
// then on a nearer candidate takes the place of the farthest one held. Knowing the farthest entry
// makes most rejections a single comparison.
void ClosestIndivGetter::findMultipleUnorderedClosest(const jovPosition &p,
                                                      const std::vector<Individual *> &candidates,
                                                      std::vector<Individual *> &out, int n, float distance)
{
    const float limit = distance * distance;
    mHeld.clear();
    size_t farthest = 0;
    float farDistance = 0.0f;
    for (Individual *candidate : candidates) {
        const float s = candidate->getPosition().getSquareDistanceTo(p);
        if (s > limit)
            continue;
        if (int(mHeld.size()) < n) {
            mHeld.emplace_back(candidate, s);
            if (s > farDistance) {
                farDistance = s;
                farthest = mHeld.size() - 1;
            }
        } else if (s < farDistance) {
            // After the replacement the farthest entry has to be found again. With squared
            // distances 4 and 9 held and a newcomer at 1, the 9 is overwritten, the scan then
            // meets 4, and the first entry becomes the one to beat.
            mHeld[farthest] = {candidate, s};
            farDistance = s;
            for (size_t j = 0; j < mHeld.size(); ++j) {
                if (mHeld[j].second > farDistance) {
                    farDistance = mHeld[j].second;
                    farthest = j;
                }
            }
        }
    }
    for (const auto &held : mHeld)
        out.push_back(held.first);
}

// Keeps the n nearest within the distance in mHeld, sorted from near to far, and appends them in
// that order. Inserting before the first larger distance leaves equally distant candidates in the
// order they arrived.
void ClosestIndivGetter::findMultipleOrderedClosest(const jovPosition &p, const std::vector<Individual *> &candidates,
                                                    std::vector<Individual *> &out, int n, float distance)
{
    const float limit = distance * distance;
    mHeld.clear();
    const auto insertSorted = [this](Individual *candidate, float s) {
        auto at = std::find_if(mHeld.begin(), mHeld.end(),
                               [s](const std::pair<Individual *, float> &held) { return held.second > s; });
        mHeld.insert(at, {candidate, s});
    };
    for (Individual *candidate : candidates) {
        const float s = candidate->getPosition().getSquareDistanceTo(p);
        // Testing n here keeps a count of zero from reaching mHeld.back() on an empty list.
        if (s > limit || n <= 0)
            continue;
        if (int(mHeld.size()) < n) {
            insertSorted(candidate, s);
        } else if (s < mHeld.back().second) {
            // The farthest entry goes before the new one is inserted, so the list never grows
            // beyond n.
            mHeld.pop_back();
            insertSorted(candidate, s);
        }
    }
    for (const auto &held : mHeld)
        out.push_back(held.first);
}

// ---- nearest of one species ----

namespace {
const std::vector<jovString> &searchLimitWords()
{
    // The list is static because its address is handed to the string parameter, which may go on
    // using it after the constructor has returned.
    static const std::vector<jovString> words = {"none", "up", "down", "right", "left"};
    return words;
}
} // namespace

ClosestSingleSpecIndivGetter::ClosestSingleSpecIndivGetter(const jovString &name, const jovString &nickname,
                                                           VisibleModel *model)
    : SingleSpecIndividualGetter(name, nickname, model), mSpeciesFilter(1, nullptr)
{
    mDistance = addFloatParameter("Maximum search distance", false, 0.0f, 0.0f, 0.0f);
    mNumber = addIntParameter("Number of individuals to find", true, 0, 32767, 1);
    mOrdered = addBoolParameter("Order individuals", false);
    mLimit = addStringParameter("Search limited to", true, &searchLimitWords(), "none");
    // Matches the parameter's default, so a search that still has "none" makes no conversion and
    // uses mLimitType as it was initialised.
    mLimitWord = "none";
}

ClosestSingleSpecIndivGetter::~ClosestSingleSpecIndivGetter()
{
    delete mDistance;
    delete mNumber;
    delete mOrdered;
    delete mLimit;
}

// Collects filtered individuals ring by ring into mGathered until there are at least n or the
// extent is covered. The ring that reaches n is read in full, so the result can hold more than n;
// the caller then picks by true distance and drops those beyond the limit.
void ClosestSingleSpecIndivGetter::gather(SimulationSiteImp *site, Species *species, int n, Individual *focal)
{
    // searchLayer takes a list of species, so a list of one is kept in the getter and refilled
    // rather than built for each search.
    mSpeciesFilter[0] = species;
    mGathered.clear();
    // The rings end once they cover the extent; the bound only guards
    // against an extent that never closes.
    const int maxRing = site->grid().getGridRowCount() + site->grid().getGridColCount() + 4;
    for (int k = 0; k <= maxRing; ++k) {
        mRing.clear();
        if (!searchLayer(k, site, mSpeciesFilter, mRing))
            break;
        // The ring holds individuals of the species only.
        standardFilterChain(mRing, mGathered, site, nullptr, species);
        IndividualGetter::filterExcludedIndiv(mGathered, focal);
        if (int(mGathered.size()) >= n)
            break;
    }
}

// Searches around the first reference position only. The order is fixed: getSearchExtent sets the
// bounds that gather walks, and the pick then works on mGathered. The ordered pick is used only
// when more than one individual is wanted, as order means nothing for one.
void ClosestSingleSpecIndivGetter::getAllIndividuals(SimulationSiteImp *site, std::vector<Individual *> &found,
                                                     const ReferencePositions &positions, Individual *focal)
{
    Species *species = mSpecies->getSpecies();
    const int n = mNumber->getInt();
    if (!species || n <= 0 || positions.empty() || !positions.front() || !site)
        return;
    const jovPosition &p = *positions.front();
    const float d = mDistance->getFloat();
    // The word is converted to a limit type only when it differs from the one last seen, which
    // saves the lookup on repeated searches.
    if (!(mLimit->getString() == mLimitWord)) {
        mLimitWord = mLimit->getString();
        mLimitType = ZylModelGlobals::getSearchLimitFromString(mLimitWord);
    }
    getSearchExtent(site, p, d, mLimitType);
    gather(site, species, n, focal);
    if (mGathered.empty())
        return;
    if (n == 1)
        findSingleClosest(p, mGathered, found, d);
    else if (mOrdered->getBool())
        findMultipleOrderedClosest(p, mGathered, found, n, d);
    else
        findMultipleUnorderedClosest(p, mGathered, found, n, d);
}

// ---- similar trait ----

SingleSpecSimilarTraitIndivGetter::SingleSpecSimilarTraitIndivGetter(const jovString &name,
                                                                     const jovString &nickname, VisibleModel *model)
    : SingleSpecIndividualGetter(name, nickname, model), mSpeciesFilter(1, nullptr)
{
    mDistance = addFloatParameter("Maximum search distance", false, 0.0f, 0.0f, 0.0f);
    mNumber = addIntParameter("Number of individuals to find", true, 0, 32767, 1);
    mTrait = addSpeciesTraitParameter("Trait to match");
    mSelectivity = addFloatParameter("Selectivity", false, 0.0f, 0.0f, 0.0f);
}

SingleSpecSimilarTraitIndivGetter::~SingleSpecSimilarTraitIndivGetter()
{
    delete mDistance;
    delete mNumber;
    delete mTrait;
    delete mSelectivity;
}

// Returns at most one individual, whatever the number parameter says; that number only sets how
// many are gathered before the rings stop. Candidates are tried in gathered order, and the first
// one accepted by chance wins. If all are refused, found is left as it was.
void SingleSpecSimilarTraitIndivGetter::getAllIndividuals(SimulationSiteImp *site, std::vector<Individual *> &found,
                                                          const ReferencePositions &positions, Individual *focal)
{
    Species *species = mSpecies->getSpecies();
    const int n = mNumber->getInt();
    if (!species || n <= 0 || !focal || positions.empty() || !positions.front() || !site)
        return;
    const jovPosition &p = *positions.front();
    const float d = mDistance->getFloat();
    getSearchExtent(site, p, d, NoSearchLimit);
    mSpeciesFilter[0] = species;
    mGathered.clear();
    const int maxRing = site->grid().getGridRowCount() + site->grid().getGridColCount() + 4;
    for (int k = 0; k <= maxRing; ++k) {
        mRing.clear();
        if (!searchLayer(k, site, mSpeciesFilter, mRing))
            break;
        standardFilterChain(mRing, mGathered, site, nullptr, species);
        IndividualGetter::filterExcludedIndiv(mGathered, focal);
        if (int(mGathered.size()) >= n)
            break;
    }
    Trait *trait = mTrait->getTrait();
    // Only a quantitative trait has the single number that the comparison below needs.
    if (!trait || trait->getTraitType() != QuantTraitType)
        return;
    const float focalValue = focal->getQuantTraitValue(trait);
    const float selectivity = mSelectivity->getFloat();
    const float limit = d * d;
    for (Individual *candidate : mGathered) {
        // Cells at the edge of the extent reach beyond the search distance, so each candidate is
        // measured. One that is too far away uses up no random draw.
        if (candidate->getPosition().getSquareDistanceTo(p) > limit)
            continue;
        const float difference = focalValue - candidate->getQuantTraitValue(trait);
        const float r = Draws::random01();
        // The chance of acceptance falls with the squared difference. With a focal value of 5, a
        // candidate value of 3 and a selectivity of 0.5 it is exp(-2), about 0.14. Equal values
        // give 1, and so does a selectivity of 0 for any finite difference.
        if (std::exp(-(difference * difference) * selectivity) > r) {
            found.push_back(candidate);
            return;
        }
    }
}

// ---- nearest of several species ----

ClosestMultiSpecIndivGetter::ClosestMultiSpecIndivGetter(const jovString &name, const jovString &nickname,
                                                         VisibleModel *model)
    : MultiSpecIndividualGetter(name, nickname, model)
{
    mDistance = addFloatParameter("Maximum search distance", false, 0.0f, 0.0f, 0.0f);
    mNumber = addIntParameter("Number of individuals to find", true, 0, 32767, 1);
    mOrdered = addBoolParameter("Order individuals", false);
}

ClosestMultiSpecIndivGetter::~ClosestMultiSpecIndivGetter()
{
    delete mDistance;
    delete mNumber;
    delete mOrdered;
}

// Walks the rings as the single-species search does, but for a list of species and with the
// environment as the only filter. The count is an argument so that derived getters can ask for the
// number to consider instead of the number to find.
void ClosestMultiSpecIndivGetter::searchClosest(SimulationSiteImp *site, std::vector<Individual *> &found,
                                                const ReferencePositions &positions, Individual *focal, int n)
{
    const std::vector<Species *> &species = mSpeciesList->getSpeciesList();
    if (species.empty() || positions.empty() || !positions.front() || !site)
        return;
    const jovPosition &p = *positions.front();
    const float d = mDistance->getFloat();
    getSearchExtent(site, p, d, NoSearchLimit);
    mGathered.clear();
    // A bound that rings inside the grid do not reach: for 10 rows and 20 columns it is 34, while
    // the extent is normally covered well before that.
    const int maxRing = site->grid().getGridRowCount() + site->grid().getGridColCount() + 4;
    for (int k = 0; k <= maxRing; ++k) {
        mRing.clear();
        if (!searchLayer(k, site, species, mRing))
            break;
        filterByEnvironment(mRing, mGathered, site);
        IndividualGetter::filterExcludedIndiv(mGathered, focal);
        if (int(mGathered.size()) >= n)
            break;
    }
    if (mGathered.empty() || n <= 0)
        return;
    if (n == 1)
        findSingleClosest(p, mGathered, found, d);
    else if (mOrdered->getBool())
        findMultipleOrderedClosest(p, mGathered, found, n, d);
    else
        findMultipleUnorderedClosest(p, mGathered, found, n, d);
}

void ClosestMultiSpecIndivGetter::getAllIndividuals(SimulationSiteImp *site, std::vector<Individual *> &found,
                                                    const ReferencePositions &positions, Individual *focal)
{
    searchClosest(site, found, positions, focal, mNumber->getInt());
}

ClosestOrderedSpecIndivGetter::ClosestOrderedSpecIndivGetter(const jovString &name, const jovString &nickname,
                                                             VisibleModel *model)
    : ClosestMultiSpecIndivGetter(name, nickname, model)
{
    mConsider = addIntParameter("Number of individuals to consider", true, 0, 32767, 10);
    // Makes searchClosest return its individuals from near to far, on which the choice within a
    // species relies.
    mOrdered->setBool(true);
}

ClosestOrderedSpecIndivGetter::~ClosestOrderedSpecIndivGetter()
{
    delete mConsider;
}

// Takes the nearest individuals of all listed species and picks up to n of them by the order of
// the species list, and by distance within a species. If the list is A, B and the considered ones
// are B1, A1, B2, A2 from near to far, then n of 3 gives A1, A2, B1.
void ClosestOrderedSpecIndivGetter::getAllIndividuals(SimulationSiteImp *site, std::vector<Individual *> &found,
                                                      const ReferencePositions &positions, Individual *focal)
{
    if (positions.empty())
        return;
    const int n = mNumber->getInt();
    mConsidered.clear();
    searchClosest(site, mConsidered, positions, focal, mConsider->getInt());
    const std::vector<Species *> &species = mSpeciesList->getSpeciesList();
    if (n <= 0 || species.empty())
        return;
    int appended = 0;
    for (Species *wanted : species) {
        for (Individual *candidate : mConsidered) {
            // Tested before each append, so the limit holds across species and not for each one
            // separately.
            if (appended >= n)
                return;
            if (candidate->getSpecies() == wanted) {
                found.push_back(candidate);
                ++appended;
            }
        }
    }
}

ClosestPreferredIndivGetter::ClosestPreferredIndivGetter(const jovString &name, const jovString &nickname,
                                                         VisibleModel *model)
    : ClosestOrderedSpecIndivGetter(name, nickname, model)
{
    mPreferences = addSpeciesNumberMapParameter("Species preferences", false, 0.0f, 0.0f, false, 0.0f);
    mNormalize = addBoolParameter("Normalize map?", false);
}

ClosestPreferredIndivGetter::~ClosestPreferredIndivGetter()
{
    delete mPreferences;
    delete mNormalize;
}

// Goes through the considered individuals from near to far and accepts each with a chance given by
// its species' preference, stopping at the first one accepted. At most one is appended, and the
// number to find is not read. A preferred species farther away can win only after the nearer
// candidates were refused.
void ClosestPreferredIndivGetter::getAllIndividuals(SimulationSiteImp *site, std::vector<Individual *> &found,
                                                    const ReferencePositions &positions, Individual *focal)
{
    if (positions.empty())
        return;
    mConsidered.clear();
    searchClosest(site, mConsidered, positions, focal, mConsider->getInt());
    const auto &preferences = mPreferences->getMap();
    if (mConsidered.empty() || preferences.empty())
        return;
    // Normalising divides by the largest preference (the parameter keeps
    // its values).
    float scale = 1.0f;
    // With preferences of 2 and 4 the scale is 0.25, giving weights of 0.5 and 1. A largest value
    // of 0 leaves the scale at 1, which avoids a division by zero.
    if (mNormalize->getBool()) {
        float largest = -std::numeric_limits<float>::infinity();
        for (const auto &entry : preferences)
            largest = std::max(largest, float(entry.second));
        if (largest != 0.0f)
            scale = 1.0f / largest;
    }
    for (Individual *candidate : mConsidered) {
        const auto it = preferences.find(candidate->getSpecies());
        // A species without a preference is passed over and uses up no random draw.
        if (it == preferences.end())
            continue;
        const float weight = float(it->second) * scale;
        if (Draws::random01() <= weight) {
            found.push_back(candidate);
            return;
        }
    }
}

} // namespace ZylModel

namespace ZylModel {

// Ties each kind string to the class that is created for it. Classes that serve only as bases,
// such as SingleSpecIndividualGetter, are not listed. The area, position and value getters are
// added through their own functions, so this one call covers them too.
void registerInfoGetters()
{
    addInfoGetterKind<RandomSingleSpecIndivGetter>("Random Individual Search (Single Species)");
    addInfoGetterKind<ClosestSingleSpecNSIndivGetter>("Closest Individual Search NS (Single Species)");
    addInfoGetterKind<ClosestSingleSpecIndivGetter>("Closest Individual Search (Single Species)");
    addInfoGetterKind<SingleSpecSimilarTraitIndivGetter>("Similar Trait Individual Search");
    addInfoGetterKind<ClosestMultiSpecIndivGetter>("Closest Individual Search (Multiple Species)");
    addInfoGetterKind<ClosestOrderedSpecIndivGetter>("Closest Individual Search (Ordered Species)");
    addInfoGetterKind<ClosestPreferredIndivGetter>("Closest Preferred Individual Search");
    addInfoGetterKind<RandomFromAllIndivGetter>("Pick Random From All");
    addInfoGetterKind<SpeciesIndividualTraitValueGetter>("Species Individual Trait Value");
    registerAreaGetters();
    registerPositionGetters();
    registerValueGetters();
}

} // namespace ZylModel
