/*
 * Finds which species occur in a sampled area and reports their names, their number or the rate at
 * which they change. Data runs one way: getSpeciesToSample picks the candidates, sampleIndividuals
 * collects their individuals from the area, speciesFound reduces these to distinct names, and the
 * two statistics compare the names with what they remember. That memory makes results depend on
 * earlier computations: SampledSpeciesStat keeps a growing set of names, ImmExtRateStat the
 * previous visit's names and a window of event counts. clearStoredData empties it and so starts a
 * new series.
 */
#include "model/stat/SampledSpeciesStats.h"

#include "model/core/Environment.h"
#include "model/core/Individual.h"
#include "model/core/SimulationSite.h"
#include "model/core/Species.h"
#include "model/core/VisibleModel.h"
#include "model/param/ObjectParameters.h"
#include "model/param/ScalarParameters.h"
#include "model/site/SimulationSiteImp.h"
#include "model/site/SpatialObject.h"

#include "jovTools/spatial/jovMovingCircle.h"
#include "jovTools/spatial/jovMovingRect.h"
#include "jovTools/spatial/jovRect.h"

#include <algorithm>
#include <list>

namespace ZylModel {

using jovTools::jovDataPacket;
using jovTools::jovString;

namespace {

bool containsName(const std::vector<jovString> &names, const jovString &name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

// The site's individuals of the species inside the rectangle (edges
// included) or strictly inside the circle.
void sampleRect(SimulationSite *site, const jovTools::jovRect &rect, const std::vector<Species *> &species,
                std::vector<Individual *> &out)
{
    // A SimulationSiteImp answers the area query itself. Any other kind of site is searched by
    // walking the individuals of each species, skipping a species for which it returns no list.
    if (auto *imp = dynamic_cast<SimulationSiteImp *>(site)) {
        imp->getIndividualsInRect(rect, out, species);
        return;
    }
    for (Species *one : species)
        if (std::list<Individual *> *list = site->getIndividuals(one))
            for (Individual *individual : *list)
                if (rect.contains(individual->getPosition()))
                    out.push_back(individual);
}

void sampleCircle(SimulationSite *site, const jovTools::jovCircle &circle, const std::vector<Species *> &species,
                  std::vector<Individual *> &out)
{
    if (auto *imp = dynamic_cast<SimulationSiteImp *>(site)) {
        imp->getIndividualsInCircle(circle.center, circle.radius, out, species);
        return;
    }
    for (Species *one : species)
        if (std::list<Individual *> *list = site->getIndividuals(one))
            for (Individual *individual : *list)
                if (individual->getPosition().getSquareDistanceTo(circle.center) < circle.radius * circle.radius)
                    out.push_back(individual);
}

} // namespace

// ---- sampling ----

SampledSpeciesBase::SampledSpeciesBase(const jovString &id, VisibleModel *model) : ModelStat(id, model)
{
    mEnvironment = addEnvironmentParameter("Environment");
    mSampleAll = addBoolParameter("Sample all species?", true);
    mSpeciesToSample = addSpeciesVectorParameter("Species to sample");
    mMinX = addFloatParameter("Min X", false, 0.0f, 0.0f, 0.0f);
    mMaxX = addFloatParameter("Max X", false, 0.0f, 0.0f, 0.0f);
    mMinY = addFloatParameter("Min Y", false, 0.0f, 0.0f, 0.0f);
    mMaxY = addFloatParameter("Max Y", false, 0.0f, 0.0f, 0.0f);
}

void SampledSpeciesBase::getSuggestedDataLabels(jovDataPacket &out)
{
    out.addData(getStatIDString(), key());
}

// Without a model, sampling all species gives an empty list, which sampleIndividuals treats as
// nothing to sample.
std::vector<Species *> SampledSpeciesBase::getSpeciesToSample()
{
    if (mSampleAll->getBool()) {
        VisibleModel *model = getModel();
        return model ? model->getAllSpecies() : std::vector<Species *>();
    }
    return mSpeciesToSample->getSpeciesList();
}

ModelStat::IndividualVector SampledSpeciesBase::sampleIndividuals()
{
    IndividualVector sampled;
    SimulationSite *site = getSimulationSite();
    if (!site)
        return sampled;
    const std::vector<Species *> species = getSpeciesToSample();
    if (species.empty())
        return sampled;
    Environment *environment = mEnvironment->getEnvironment();
    // Only an object-layer environment supplies its own sampling shapes. With no environment, or
    // one of another layer type, the Min/Max rectangle is used instead.
    if (environment && environment->getLayerType() == ObjectLayer) {
        for (SpatialObject *object : site->getEnvSpatialObjects(environment)) {
            jovTools::jovProjectile *shape = object ? object->getShape() : nullptr;
            if (!shape)
                continue;
            // The type tag selects the sampler and the cast gives access to the geometry. Shapes
            // of other types are passed over.
            if (shape->getObjectType() == jovTools::jovProjectile::MOVING_RECT) {
                if (auto *rect = dynamic_cast<jovTools::jovMovingRect *>(shape))
                    sampleRect(site, *rect, species, sampled);
            } else if (shape->getObjectType() == jovTools::jovProjectile::MOVING_CIRCLE) {
                if (auto *circle = dynamic_cast<jovTools::jovMovingCircle *>(shape))
                    sampleCircle(site, *circle, species, sampled);
            }
        }
    } else {
        const jovTools::jovRect rect(mMinX->getFloat(), mMaxX->getFloat(), mMinY->getFloat(), mMaxY->getFloat(),
                                     true);
        sampleRect(site, rect, species, sampled);
    }
    return sampled;
}

// Individuals sampled twice do no harm here, since each species is taken at its first appearance
// only: individuals of A, B, A give the names A, B.
std::vector<jovString> SampledSpeciesBase::speciesFound()
{
    std::vector<jovString> names;
    std::vector<Species *> seen;
    for (Individual *individual : sampleIndividuals()) {
        Species *species = individual->getSpecies();
        // The pointer test comes first, so the name is fetched and compared once per species and
        // not once per individual.
        if (!species || std::find(seen.begin(), seen.end(), species) != seen.end())
            continue;
        seen.push_back(species);
        const jovString name = species->getName();
        // Distinct species objects can carry equal names; they are merged, because the later
        // comparisons between visits work on names alone.
        if (!containsName(names, name))
            names.push_back(name);
    }
    return names;
}

// ---- species names and counts ----

SampledSpeciesStat::SampledSpeciesStat(const jovString &id, VisibleModel *model) : SampledSpeciesBase(id, model)
{
    mSort = addBoolParameter("Sort", false);
    // The id alone decides what calculateValue reports. An id outside these six gets no value
    // type, the return type None, and no value in the packet.
    if (id == "SAMPLED_SPECIES")
        mMode = List;
    else if (id == "NEW_SAMPLED_SPECIES")
        mMode = NewList;
    else if (id == "CUMULATIVE_SAMPLED_SPECIES")
        mMode = CumulativeList;
    else if (id == "NUM_SAMPLED_SPECIES")
        mMode = Count;
    else if (id == "NUM_NEW_SAMPLED_SPECIES")
        mMode = NewCount;
    else if (id == "CUMULATIVE_NUM_SAMPLED_SPECIES")
        mMode = CumulativeCount;
    else
        mMode = Unknown;
    if (mMode == List || mMode == NewList || mMode == CumulativeList)
        addValueType(JOV_TYPE_WORD("string vector"));
    else if (mMode != Unknown)
        addValueType(JOV_TYPE_WORD("int"));
}

jovString SampledSpeciesStat::getReturnType()
{
    switch (mMode) {
    case List:
    case NewList:
    case CumulativeList:
        return StatReturn::StringVector;
    case Count:
    case NewCount:
    case CumulativeCount:
        return StatReturn::Float;
    case Unknown:
        break;
    }
    return StatReturn::None;
}

// With the set empty, the next visit reports all the species it finds as new again.
void SampledSpeciesStat::clearStoredData()
{
    mCumulative.clear();
    ModelStat::clearStoredData();
}

// Count and List return before the remembered set is touched; the other modes add the visit's
// names to it. Computing twice for the same visit therefore leaves nothing new for the second
// call.
void SampledSpeciesStat::calculateValue(jovDataPacket &packet)
{
    std::vector<jovString> found = speciesFound();
    if (mMode == Count) {
        packet.addData(float(found.size()), key());
        return;
    }
    // The names in added keep the order of found, so this sort also orders NewList. The cumulative
    // list is sorted below whatever "Sort" says.
    if (mSort->getBool())
        std::sort(found.begin(), found.end());
    if (mMode == List) {
        packet.addData(found, key());
        return;
    }
    // Must be read before the insertion, as NewCount is the growth of the set. With {A, C}
    // remembered and {B, C} found, added is {B}, the set becomes {A, B, C}, and the count is 3 - 2
    // = 1.
    const size_t before = mCumulative.size();
    std::vector<jovString> added;
    for (const jovString &name : found)
        if (!containsName(mCumulative, name))
            added.push_back(name);
    mCumulative.insert(mCumulative.end(), added.begin(), added.end());
    std::sort(mCumulative.begin(), mCumulative.end());
    // std::unique removes only neighbouring equals, so it depends on the sort just before it.
    mCumulative.erase(std::unique(mCumulative.begin(), mCumulative.end()), mCumulative.end());
    switch (mMode) {
    case NewList:
        packet.addData(added, key());
        break;
    case CumulativeCount:
        packet.addData(float(mCumulative.size()), key());
        break;
    case NewCount:
        packet.addData(float(mCumulative.size() - before), key());
        break;
    case CumulativeList:
        packet.addData(mCumulative, key());
        break;
    default:
        break;
    }
}

// ---- rates ----

ImmExtRateStat::ImmExtRateStat(const jovString &id, VisibleModel *model) : SampledSpeciesBase(id, model)
{
    mTime = addIntParameter("Time", true, 1, 32767, 1);
    mMode = id == "IMMIGRATION_RATE" ? Immigration
            : id == "EXTINCTION_RATE" ? Extinction
            : id == "TURNOVER_RATE"   ? Turnover
                                      : Unknown;
    addValueType(JOV_TYPE_WORD("float"));
}

// After this the previous set is empty, so the next visit counts all its species as arrivals and
// none as vanished.
void ImmExtRateStat::clearStoredData()
{
    mWindow.clear();
    mPrevious.clear();
    ModelStat::clearStoredData();
}

// Changes state, so call it once per visit: a repeat call with an unchanged sample compares the
// set with itself and returns 0. From {A, B} to {B, C, D} there are 2 arrivals and 1 loss, giving
// a turnover of 1.5.
float ImmExtRateStat::getNumberEvents()
{
    const std::vector<jovString> found = speciesFound();
    int arrived = 0;
    for (const jovString &name : found)
        if (!containsName(mPrevious, name))
            ++arrived;
    int vanished = 0;
    for (const jovString &name : mPrevious)
        if (!containsName(found, name))
            ++vanished;
    // Replaced only after both loops, which still need the old set.
    mPrevious = found;
    switch (mMode) {
    case Immigration:
        return float(arrived);
    case Extinction:
        return float(vanished);
    case Turnover:
        return float(arrived + vanished) * 0.5f;
    case Unknown:
        break;
    }
    return 0.0f;
}

void ImmExtRateStat::calculateValue(jovDataPacket &packet)
{
    const float events = getNumberEvents();
    // The lower bound of 1 matters: with n at 0 the loop condition below would hold even for an
    // empty window.
    const size_t n = size_t(std::max(1, mTime->getInt()));
    // Makes room for the new entry, leaving at most n - 1. A loop is needed because "Time" may
    // have been lowered since the last visit, so several entries can be due to go.
    while (mWindow.size() >= n)
        mWindow.erase(mWindow.begin());
    mWindow.push_back(events);
    float sum = 0.0f;
    for (float each : mWindow)
        sum += each;
    // Divides by the visits held, not by "Time": with "Time" 3 and only two visits of 4 and 2
    // events, the mean is 3.
    packet.addData(sum / float(mWindow.size()) * getScalingFactor(), key());
}

} // namespace ZylModel
