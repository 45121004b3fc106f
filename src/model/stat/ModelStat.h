#pragma once
// The base of every model statistic: a named quantity computed from a running
// model (a population size, a trait summary, ...) for one species, on one site
// or over all sites, optionally on a sub-rectangle, on the individuals a chain
// of trait filters keeps, or on individuals a caller supplies.
//
// A statistic is at once a data holder and packet source (views and texts
// reach it by id), a parameter owner (its settings are model parameters) and
// a typed value (it can be read as "int", "float", "string" ...). It puts its
// result under the packet's default key, recomputes on every request (unless
// a kind switches that off) and can average its value over the last
// timesteps at which it was read.
//
// Kinds supply the return word, the calculation and the labels; the catalogue
// (ModelStat::catalogue(), filled by registerStatistics()) makes them by id.

#include "model/core/Factory.h"
#include "model/param/ParameterOwnerImp.h"

#include "jovTools/packets/jovDataPacket.h"
#include "jovTools/stat/jovStat.h"
#include "jovTools/values/jovValue.h"

#include <list>
#include <vector>

namespace ZylModel {

class Individual;
class ModelSite;
class SimulationSite;
class Species;

// One value of the moving average and the timestep it was read at.
struct TimestampedValue
{
    unsigned int timestep;
    float value;
};

// The words a kind's getReturnType() answers.
namespace StatReturn {
constexpr const char *Int = "SRT_INT";
constexpr const char *Float = "SRT_FLOAT";
constexpr const char *MovingSum = "SRT_MOVING_SUM";
constexpr const char *MovingAverage = "SRT_MOVING_AVERAGE";
constexpr const char *IntVector = "SRT_INT_VECTOR";
constexpr const char *FloatVector = "SRT_FLOAT_VECTOR";
constexpr const char *String = "SRT_STRING";
constexpr const char *StringVector = "SRT_STRING_VECTOR";
constexpr const char *StringFloatVector = "SRT_STRING_FLOAT_VECTOR";
constexpr const char *KeyedFloatVectors = "SRT_KEYED_FLOAT_VECTORS";
constexpr const char *IndividualWord = "SRT_INDIVIDUAL";
constexpr const char *Position = "SRT_POSITION";
constexpr const char *None = "SRT_NONE";
} // namespace StatReturn

class ModelStat : public jovTools::jovStat, public ParameterOwnerImp, public jovTools::jovValue
{
public:
    using IndividualVector = std::vector<Individual *>;
    // The catalogue: statistic id to kind (the id is passed on, for kinds
    // with modes).
    using Catalogue = Factory<ModelStat, const jovTools::jovString &, VisibleModel *>;

    // What a statistic needs of trait filters, installed by the filters'
    // family: make a filter of a kind word ("discrete", "quantitative",
    // lower case; null for another word), run one over a list (into a
    // separate, empty output) and give its label postfix. Until installed,
    // "TraitFilter" elements make no filter.
    struct TraitFilterHooks
    {
        ParameterOwnerImp *(*make)(const jovTools::jovString &kind, VisibleModel *model) = nullptr;
        void (*filter)(ParameterOwnerImp *filter, const IndividualVector &in, IndividualVector &out) = nullptr;
        jovTools::jovString (*labelPostfix)(ParameterOwnerImp *filter) = nullptr;
    };
    static void setTraitFilterHooks(const TraitFilterHooks &hooks);

    // ownerName: the parameter owner's name (kinds pass none).
    ModelStat(const jovTools::jovString &id, VisibleModel *model,
              const jovTools::jovString &ownerName = jovTools::jovString());
    // Leaves the model's registry and its values by id, then deletes every
    // parameter declared on this owner (the kinds' own included) and the
    // trait filters.
    ~ModelStat() override;

    using jovTools::jovValue::getId;
    using ParameterOwnerImp::loadParameters;

    // ---- the packet source and data holder ----
    // The current data (recomputed, or from the cache for kinds that compute
    // once per timestep; averaged when the moving average is on).
    void getCurrentDataValues(jovTools::jovDataPacket &out) override;
    void getSuggestedDataLabels(jovTools::jovDataPacket &out) override = 0;
    // The values as text with 4 significant figures.
    jovTools::jovString getData() override;
    void setData(jovTools::jovString) override {}

    jovTools::jovString getStatIDString() override { return mStatId; }
    jovTools::jovString getReturnType() override = 0;

    // ---- loading ----
    // The value part ("Name", "Id" filed with the manager), then the packet
    // source and data holder ("Id", "Label", "DataHolderId", ...).
    void configureWithXML(jovTools::jovXMLElement *element, jovTools::jovValueManager *manager) override;
    // The "Parameter" children, or the legacy children when there are none;
    // then the "TraitFilter" children.
    virtual void loadParameters(jovTools::jovXMLElement *element, std::vector<TempLinkedParamValue> &pendingLinks,
                                std::vector<jovTools::jovString> *errors);
    // "SiteName" and "SpeciesName": the site and species of those names, or none.
    virtual void loadLegacyParameters(jovTools::jovXMLElement *element, std::vector<jovTools::jovString> *errors);

    // ---- what the statistic looks at ----
    virtual ModelSite *getSite();
    // No change for the current value; otherwise set, and recomputed from then on.
    virtual void setSite(ModelSite *site);
    virtual Species *getSpecies();
    virtual void setSpecies(Species *species);
    // Individuals used instead of the statistic's own choice (unfiltered);
    // an empty collection returns to the own choice.
    void setIndividualsForCalculation(const std::list<Individual *> &individuals);
    void setIndividualsForCalculation(const IndividualVector &individuals);
    // The individuals a calculation uses: the supplied ones, else those of
    // the species on the site (or its rectangle) or on every site, through
    // filterIndividuals. Without a species out is left as it is.
    virtual void getIndividualsForCalculation(IndividualVector &out);
    // The trait-filter chain; kinds narrow further.
    virtual void filterIndividuals(const IndividualVector &in, IndividualVector &out);

    // Takes the filter (a parameter owner made through the hooks) into the
    // chain, after those already there; it becomes a sub-owner.
    void addTraitFilter(ParameterOwnerImp *filter);
    const std::vector<ParameterOwnerImp *> &getTraitFilters() const { return mTraitFilters; }
    // A filter's label postfix; empty until the filters' hooks are installed.
    static jovTools::jovString traitFilterLabelPostfix(ParameterOwnerImp *filter);

    // ---- the moving average ----
    virtual void clearStoredData();
    const std::vector<TimestampedValue> &getStoredValues() const { return mStoredValues; }
    // The model's reset empties the stored values.
    void reset() override;

    // ---- the value part ----
    // The current data in the form the type word names ("string", "int",
    // "float", "int vector", "float vector", "individual", "position"), as the
    // return word allows; false (out unchanged) otherwise.
    bool getValue(void *out, jovTools::jovString type, int precision) override;
    // A statistic cannot be written or compared.
    bool setValue(void *, jovTools::jovString) override { return false; }
    int compareTo(jovTools::jovValue *) override { return 0; }
    void setLinkedValues() override {}
    void addXMLElements(jovTools::jovXMLElement *) override {}

    // ---- the catalogue ----
    static Catalogue &catalogue();
    // A new statistic of the kind registered for the id; null for any other id.
    static ModelStat *makeStatistic(const jovTools::jovString &id, VisibleModel *model);
    // Makes, configures and loads the statistic an element describes
    // ("StatisticID" names the kind) and registers it with the model; null
    // with "'<id>' is not a known statistic." appended for an unknown id. The
    // caller owns the result.
    static ModelStat *loadStatistic(jovTools::jovXMLElement *element, VisibleModel *model,
                                    std::vector<TempLinkedParamValue> &pendingLinks,
                                    std::vector<jovTools::jovString> *errors);

protected:
    // The kind's own value, added to the (empty) packet.
    virtual void calculateValue(jovTools::jovDataPacket &packet) = 0;
    // The mean of the values read at the last n distinct timesteps, t's included.
    float calculateMovingAverage(unsigned int t, int n);
    // The running site of getSite(); null without a site or a running one.
    SimulationSite *getSimulationSite();
    void setRecalculateAlways(bool always) { mRecalculateAlways = always; }
    float getScalingFactor() const;
    // The default key of every result.
    static const jovTools::jovString &key();

private:
    // The timestep the statistic sees: its site's, else the model's.
    unsigned int currentTimestep();
    // Appends the individuals of the species at one running site.
    void collectFromSite(SimulationSite *site, Species *species, IndividualVector &out);

    jovTools::jovString mStatId;
    SiteParameter *mSiteParameter = nullptr;
    SpeciesParameter *mSpeciesParameter = nullptr;
    BoolParameter *mUseSubrect = nullptr;
    FloatParameter *mX1 = nullptr;
    FloatParameter *mX2 = nullptr;
    FloatParameter *mY1 = nullptr;
    FloatParameter *mY2 = nullptr;
    FloatParameter *mScalingFactor = nullptr;
    BoolParameter *mIsMovingAverage = nullptr;
    IntParameter *mNumberOfTimesteps = nullptr;

    bool mRecalculateAlways = true;
    unsigned int mLastTimestep = 0xFFFFFFFFu;
    jovTools::jovDataPacket mCachedPacket;
    IndividualVector mSuppliedIndividuals;
    std::vector<ParameterOwnerImp *> mTraitFilters;
    std::vector<TimestampedValue> mStoredValues;
    // Reused between computations so that a read allocates no list.
    IndividualVector mCollected;
    IndividualVector mFilterScratch;
};

} // namespace ZylModel
