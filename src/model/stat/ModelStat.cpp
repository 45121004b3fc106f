/*
 * Carries what all statistics share: the parameters that select individuals, a packet cached by
 * timestep, the moving average, typed read-out and creation by id. A read goes through
 * getCurrentDataValues, which either reuses the cached packet or has the derived calculateValue
 * fill it; that in turn usually asks getIndividualsForCalculation for its input. Individuals come
 * from a supplied list or from the site, rectangle, species and trait filters. Statistics are made
 * through loadStatistic, which creates, configures and loads them before it registers them with
 * the model. Reads can change stored state, so their timing matters.
 */
#include "model/stat/ModelStat.h"

#include "model/core/Individual.h"
#include "model/core/Model.h"
#include "model/core/ModelSite.h"
#include "model/core/SimulationSite.h"
#include "model/core/Species.h"
#include "model/core/VisibleModel.h"
#include "model/param/ObjectParameters.h"
#include "model/param/ScalarParameters.h"
#include "model/site/SimulationSiteImp.h"

#include "jovTools/spatial/jovPosition.h"
#include "jovTools/spatial/jovRect.h"
#include "jovTools/xml/jovXMLElement.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ZylModel {

using jovTools::jovDataPacket;
using jovTools::jovString;
using jovTools::jovXMLElement;

namespace {

// One set of functions for all statistics. Any of them may be null, so each use checks its own
// function first.
ModelStat::TraitFilterHooks sFilterHooks;

jovString statChildText(jovXMLElement *element, const char *name, bool *found = nullptr)
{
    jovXMLElement *child = element ? element->getFirstChild(name) : nullptr;
    // Lets a caller tell a missing child from one with empty text, as both return an empty string.
    if (found)
        *found = child != nullptr;
    return child ? child->getValue(false) : jovString();
}

// Toward zero; values beyond the int range (the 1e37 marker) are held at its
// ends and a value that is not a number reads 0.
int truncated(float value)
{
    if (std::isnan(value))
        return 0;
    // As a float this constant rounds up to 2147483648, so the comparison catches every float
    // beyond the int range; the largest float below it is 2147483520. Converting a larger value
    // would be undefined behavior.
    if (value >= 2147483647.0f)
        return std::numeric_limits<int>::max();
    if (value <= -2147483648.0f)
        return std::numeric_limits<int>::min();
    return int(value);
}

} // namespace

void ModelStat::setTraitFilterHooks(const TraitFilterHooks &hooks)
{
    sFilterHooks = hooks;
}

ModelStat::ModelStat(const jovString &id, VisibleModel *model, const jovString &ownerName)
    : ParameterOwnerImp(ownerName, model), mStatId(id)
{
    // The parameters created here and in derived constructors are freed by the destructor through
    // getParameters, so no derived class should delete its own.
    mSiteParameter = addSiteParameter("Site");
    mSpeciesParameter = addSpeciesParameter("Species");
    mUseSubrect = addBoolParameter("Use subrect?", false);
    mX1 = addFloatParameter("X1", false, 0.0f, 0.0f, 0.0f);
    mX2 = addFloatParameter("X2", false, 0.0f, 0.0f, 0.0f);
    mY1 = addFloatParameter("Y1", false, 0.0f, 0.0f, 0.0f);
    mY2 = addFloatParameter("Y2", false, 0.0f, 0.0f, 0.0f);
    mScalingFactor = addFloatParameter("Scaling factor", false, 0.0f, 0.0f, 1.0f);
    mIsMovingAverage = addBoolParameter("Is moving average?", false);
    mNumberOfTimesteps = addIntParameter("Number of timesteps", true, 0, 32767, 0);
}

ModelStat::~ModelStat()
{
    unregsiterFromModel();
    // A statistic filed by its "Id" must not stay in the model's values by
    // id once it is gone.
    VisibleModel *model = getModel();
    // The model may be destroyed before the statistic, so its pointer is used only after
    // modelExists confirms it.
    if (!getId().IsEmpty() && Model::modelExists(model)) {
        if (auto *owner = dynamic_cast<Model *>(model))
            owner->removeValueForId(getId(), this);
    }
    // Filters belong to the statistic from the moment addTraitFilter takes them.
    for (ParameterOwnerImp *filter : mTraitFilters)
        delete filter;
    mTraitFilters.clear();
    for (jovTools::jovValue *parameter : getParameters())
        delete parameter;
}

const jovString &ModelStat::key()
{
    static const jovString k(jovDataPacket::kDefaultKey);
    return k;
}

// ---- current data ----

unsigned int ModelStat::currentTimestep()
{
    // The site's own clock comes first, then the model's. Without either, the highest unsigned
    // value is returned, so any real timestep seen later looks like a step back and clears the
    // stored data.
    if (SimulationSite *site = getSimulationSite())
        return site->getTimestep();
    VisibleModel *model = getModel();
    return model ? static_cast<unsigned int>(model->getGlobalTimestep()) : 0xFFFFFFFFu;
}

void ModelStat::getCurrentDataValues(jovDataPacket &out)
{
    const unsigned int t = currentTimestep();
    // Time ran backwards, for instance from 120 to 0 when a run starts over. Values kept from the
    // earlier run must not flow into new averages, and the call is virtual so that derived state
    // such as LambdaStat's count goes too.
    if (t < mLastTimestep)
        clearStoredData();
    const bool moving = mIsMovingAverage->getBool();
    const int n = mNumberOfTimesteps->getInt();
    // Within one timestep the packet is reused unless the statistic is set to recalculate always.
    // Kinds that keep state advance it with each computation, so this condition also decides how
    // often they move on.
    if (mRecalculateAlways || t != mLastTimestep) {
        mCachedPacket.clearData(jovString());
        const jovString word = getReturnType();
        // Averaging needs at least two timesteps and a single number; other kinds ignore the
        // setting. The average is stored as a float even for an int kind, which getValue has to
        // allow for.
        if (moving && n >= 2 && (word == StatReturn::Float || word == StatReturn::Int))
            mCachedPacket.addData(calculateMovingAverage(t, n), key());
        else
            calculateValue(mCachedPacket);
    }
    out.copyValuesFrom(&mCachedPacket);
    mLastTimestep = t;
}

float ModelStat::calculateMovingAverage(unsigned int t, int n)
{
    // Each timestep enters the average once, however often it is read; otherwise a frequently read
    // step would weigh more than the others.
    const bool stored = std::any_of(mStoredValues.begin(), mStoredValues.end(),
                                    [t](const TimestampedValue &entry) { return entry.timestep == t; });
    if (!stored) {
        // Computed into a separate packet, because the caller puts only the average into the
        // cached one.
        jovDataPacket fresh;
        calculateValue(fresh);
        const float value = getReturnType() == StatReturn::Float ? fresh.getFloatData(key())
                                                                 : float(fresh.getIntData(key()));
        mStoredValues.push_back({t, value});
        // Keeps the newest n entries, and also shrinks the window after n was lowered. With n = 3
        // the values 2, 4, 6, 8 become 4, 6, 8 with an average of 6. Until n values exist, those
        // present are averaged.
        if (int(mStoredValues.size()) > n)
            mStoredValues.erase(mStoredValues.begin(), mStoredValues.end() - n);
    }
    float sum = 0.0f;
    for (const TimestampedValue &entry : mStoredValues)
        sum += entry.value;
    return mStoredValues.empty() ? 0.0f : sum / float(mStoredValues.size());
}

jovString ModelStat::getData()
{
    jovString text;
    getValue(&text, "string", 4);
    return text;
}

// ---- loading ----

void ModelStat::configureWithXML(jovXMLElement *element, jovTools::jovValueManager *manager)
{
    // Both bases read their own settings from the same element, so neither call can be dropped.
    jovTools::jovValue::configureWithXML(element, manager);
    jovTools::jovDataHolder::configureWithXML(element);
}

void ModelStat::loadParameters(jovXMLElement *element, std::vector<TempLinkedParamValue> &pendingLinks,
                               std::vector<jovString> *errors)
{
    if (!element)
        return;
    // A single "Parameter" child selects the current format, and the older named children are then
    // ignored. They are read only when there is no such child.
    const std::vector<jovXMLElement *> parameters = element->getChildren("Parameter");
    if (!parameters.empty())
        ParameterOwnerImp::loadParameters(parameters, pendingLinks, errors);
    else
        loadLegacyParameters(element, errors);

    for (jovXMLElement *filterElement : element->getChildren("TraitFilter")) {
        bool hasType = false;
        const jovString kind = statChildText(filterElement, "TraitFilterType", &hasType).ToLower();
        // Filters with no type, an unknown type or no installed maker are skipped without a
        // message. The type was lowered first, so "Discrete" is accepted too.
        if (!hasType || !sFilterHooks.make || (kind != "discrete" && kind != "quantitative"))
            continue;
        ParameterOwnerImp *filter = sFilterHooks.make(kind, getModel());
        if (!filter)
            continue;
        // The filter changes owner only if its parameters loaded; otherwise it is still this
        // method's to free.
        if (filter->loadParameters(filterElement->getChildren("Parameter"), pendingLinks, errors))
            addTraitFilter(filter);
        else
            delete filter;
    }
}

void ModelStat::loadLegacyParameters(jovXMLElement *element, std::vector<jovString> *)
{
    VisibleModel *model = getModel();
    bool hasSite = false;
    const jovString siteName = statChildText(element, "SiteName", &hasSite);
    // A missing child, or no model to look in, resets the site to null and doesn't keep the
    // earlier one. The species below follows the same rule.
    setSite(hasSite && model ? model->getModelSite(siteName) : nullptr);
    bool hasSpecies = false;
    const jovString speciesName = statChildText(element, "SpeciesName", &hasSpecies);
    setSpecies(hasSpecies && model ? model->getSpecies(speciesName) : nullptr);
}

// ---- site, species and individuals ----

ModelSite *ModelStat::getSite()
{
    return mSiteParameter->getSite();
}

void ModelStat::setSite(ModelSite *site)
{
    // An unchanged site leaves the recalculation flag as it was, which matters to kinds that
    // turned it off.
    if (site == mSiteParameter->getSite())
        return;
    mSiteParameter->setObject(site);
    // The cached packet may hold the old site's result for this very timestep, so reads must
    // compute again. The flag stays on afterwards.
    mRecalculateAlways = true;
}

Species *ModelStat::getSpecies()
{
    return mSpeciesParameter->getSpecies();
}

void ModelStat::setSpecies(Species *species)
{
    if (species == mSpeciesParameter->getSpecies())
        return;
    mSpeciesParameter->setObject(species);
    mRecalculateAlways = true;
}

SimulationSite *ModelStat::getSimulationSite()
{
    ModelSite *site = getSite();
    return site ? site->getSimulationSite() : nullptr;
}

void ModelStat::setIndividualsForCalculation(const std::list<Individual *> &individuals)
{
    // Only pointers are stored. The caller has to replace the list before any of these individuals
    // is destroyed.
    mSuppliedIndividuals.assign(individuals.begin(), individuals.end());
}

void ModelStat::setIndividualsForCalculation(const IndividualVector &individuals)
{
    mSuppliedIndividuals = individuals;
}

void ModelStat::collectFromSite(SimulationSite *site, Species *species, IndividualVector &out)
{
    if (!site)
        return;
    // Appends, so calls for several sites add up in one list.
    if (std::list<Individual *> *list = site->getIndividuals(species))
        out.insert(out.end(), list->begin(), list->end());
}

void ModelStat::getIndividualsForCalculation(IndividualVector &out)
{
    // A supplied list replaces the whole selection: species, site, rectangle and trait filters are
    // not consulted. An empty list counts as none supplied.
    if (!mSuppliedIndividuals.empty()) {
        out = mSuppliedIndividuals;
        return;
    }
    Species *species = getSpecies();
    // The output is left untouched here, while later paths overwrite it. Callers should pass in an
    // empty vector, as the statistics do by clearing theirs first.
    if (!species)
        return;
    mCollected.clear();
    // A chosen site limits the search to itself, and if it isn't running nobody is found; there is
    // no fallback to other sites.
    if (ModelSite *site = getSite()) {
        SimulationSite *running = site->getSimulationSite();
        if (running && mUseSubrect->getBool()) {
            // The arguments run x1, x2, y1, y2, not corner by corner.
            const jovTools::jovRect rect(mX1->getFloat(), mX2->getFloat(), mY1->getFloat(), mY2->getFloat(), true);
            // SimulationSiteImp offers its own rectangle search; for any other site each
            // individual's position is tested in turn.
            if (auto *imp = dynamic_cast<SimulationSiteImp *>(running)) {
                imp->getIndividualsInRect(rect, mCollected, {species});
            } else if (std::list<Individual *> *list = running->getIndividuals(species)) {
                for (Individual *individual : *list)
                    if (rect.contains(individual->getPosition()))
                        mCollected.push_back(individual);
            }
        } else {
            collectFromSite(running, species, mCollected);
        }
    } else if (VisibleModel *model = getModel()) {
        for (ModelSite *each : model->getAllModelSites())
            collectFromSite(each ? each->getSimulationSite() : nullptr, species, mCollected);
    }
    filterIndividuals(mCollected, out);
}

void ModelStat::filterIndividuals(const IndividualVector &in, IndividualVector &out)
{
    if (mTraitFilters.empty() || !sFilterHooks.filter) {
        out = in;
        return;
    }
    // Each filter writes into a fresh empty list and the next reads it.
    IndividualVector current = in;
    // The filters act as a chain, so an individual must pass them all: the first may cut 10 to 6
    // and the second those 6 to 2.
    for (ParameterOwnerImp *filter : mTraitFilters) {
        mFilterScratch.clear();
        sFilterHooks.filter(filter, current, mFilterScratch);
        // The survivors become the next input. The old input lands in the scratch list, which is
        // cleared before it is written again.
        current.swap(mFilterScratch);
    }
    out.swap(current);
}

void ModelStat::addTraitFilter(ParameterOwnerImp *filter)
{
    if (!filter)
        return;
    mTraitFilters.push_back(filter);
    // Makes the filter's parameters reachable through the statistic, as with the sampler's getters
    // and timer.
    addSubParameterOwner(filter);
}

jovString ModelStat::traitFilterLabelPostfix(ParameterOwnerImp *filter)
{
    return filter && sFilterHooks.labelPostfix ? sFilterHooks.labelPostfix(filter) : jovString();
}

float ModelStat::getScalingFactor() const
{
    return mScalingFactor->getFloat();
}

// ---- moving average and reset ----

void ModelStat::clearStoredData()
{
    // Derived kinds with state of their own override this and must call it as well, as LambdaStat
    // does. The cached packet and the last timestep are not touched.
    mStoredValues.clear();
}

void ModelStat::reset()
{
    // Goes through the virtual method, so a reset also drops what derived kinds store.
    clearStoredData();
}

// ---- typed read-out ----

bool ModelStat::getValue(void *out, jovString type, int precision)
{
    if (!out)
        return false;
    const jovString word = getReturnType();
    const bool isInt = word == StatReturn::Int;
    const bool isFloat = word == StatReturn::Float || word == StatReturn::MovingSum
                         || word == StatReturn::MovingAverage;
    // Text can be read from every kind and numbers convert between int and float, but vectors,
    // individuals and positions need an exact match. A mismatch returns before anything is
    // computed and leaves the output alone.
    const bool known = type == "string" || ((type == "int" || type == "float") && (isInt || isFloat))
                       || (type == "int vector" && word == StatReturn::IntVector)
                       || (type == "float vector" && word == StatReturn::FloatVector)
                       || (type == "individual" && word == StatReturn::IndividualWord)
                       || (type == "position" && word == StatReturn::Position);
    if (!known)
        return false;

    jovDataPacket packet;
    // A typed read is a full read: it may compute and so advance stored values, just like a packet
    // read.
    getCurrentDataValues(packet);
    const jovString &k = key();
    if (type == "string") {
        *static_cast<jovString *>(out) = packet.getDataValuesAsString(precision, k);
    } else if (type == "int" || type == "float") {
        // An int kind averaged over time holds a float: that is read instead
        // (truncated for "int") when no int is there.
        bool ok = false;
        int whole = 0;
        float value = 0.0f;
        if (isInt) {
            whole = packet.getIntData(k, &ok);
            value = float(whole);
        }
        // For an int kind averaging 2 and 5 the packet holds the float 3.5, so "float" gives 3.5
        // and "int" gives 3. If neither number is there, an int kind reads 0.
        if (!ok) {
            const float stored = packet.getFloatData(k, &ok);
            if (ok || !isInt) {
                value = stored;
                whole = truncated(stored);
            }
        }
        if (type == "int")
            *static_cast<int *>(out) = whole;
        else
            *static_cast<float *>(out) = value;
    } else if (type == "int vector") {
        *static_cast<std::vector<int> *>(out) = packet.getIntVector(k, true);
    } else if (type == "float vector") {
        *static_cast<std::vector<float> *>(out) = packet.getFloatVector(k, true);
    } else if (type == "individual") {
        // The cached packet keeps its copy until the next computation, so the
        // caller is handed an individual that outlives this call.
        if (auto *individual = dynamic_cast<Individual *>(mCachedPacket.getObjectData(k)))
            *static_cast<Individual **>(out) = individual;
    } else if (type == "position") {
        // When the packet holds no position the caller's object keeps its old content, so it
        // should be set beforehand.
        if (auto *position = dynamic_cast<jovTools::jovPosition *>(packet.getObjectData(k)))
            *static_cast<jovTools::jovPosition *>(out) = *position;
    }
    // True says that the type suits this kind, not that the packet held a value.
    return true;
}

// ---- the catalogue ----

ModelStat::Catalogue &ModelStat::catalogue()
{
    // Constructed on the first call, so the table is ready even if it is first used while other
    // static objects are being set up.
    static Catalogue table;
    return table;
}

ModelStat *ModelStat::makeStatistic(const jovString &id, VisibleModel *model)
{
    return catalogue().make(id, id, model);
}

ModelStat *ModelStat::loadStatistic(jovXMLElement *element, VisibleModel *model,
                                    std::vector<TempLinkedParamValue> &pendingLinks, std::vector<jovString> *errors)
{
    if (!element)
        return nullptr;
    const jovString id = statChildText(element, "StatisticID");
    ModelStat *stat = makeStatistic(id, model);
    // An element without "StatisticID" ends up here as well, with an empty id in the message.
    if (!stat) {
        if (errors)
            errors->push_back("'" + id + "' is not a known statistic.");
        return nullptr;
    }
    stat->configureWithXML(element, model);
    stat->loadParameters(element, pendingLinks, errors);
    // Registered only after loading, so the model is never given a half-loaded statistic. The
    // caller owns the result; the sampler, for one, deletes its statistic itself.
    if (model)
        model->registerParameterOwner(stat);
    return stat;
}

} // namespace ZylModel
