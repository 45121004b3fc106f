#pragma once
// Which species are present in a sampled area of the statistic's site (a
// rectangle, or the rectangles and circles of an object-layer environment):
// the species found now, those found for the first time, running totals,
// and the rates at which species arrive, vanish and turn over between
// computations. Every computation is one sampling visit.

#include "model/stat/ModelStat.h"

#include <vector>

namespace ZylModel {

class SampledSpeciesBase : public ModelStat
{
public:
    SampledSpeciesBase(const jovTools::jovString &id, VisibleModel *model);

    // The statistic's id as its label.
    void getSuggestedDataLabels(jovTools::jovDataPacket &out) override;
    // Every species of the model, or "Species to sample".
    std::vector<Species *> getSpeciesToSample();
    // The individuals of those species in the sampled area (one inside two
    // objects is listed twice); none without a running site.
    IndividualVector sampleIndividuals();

protected:
    // The names of the sampled species, each once, in order of first appearance.
    std::vector<jovTools::jovString> speciesFound();

private:
    EnvironmentParameter *mEnvironment = nullptr;
    BoolParameter *mSampleAll = nullptr;
    SpeciesVectorParameter *mSpeciesToSample = nullptr;
    FloatParameter *mMinX = nullptr;
    FloatParameter *mMaxX = nullptr;
    FloatParameter *mMinY = nullptr;
    FloatParameter *mMaxY = nullptr;
};

// "SAMPLED_SPECIES", "NEW_SAMPLED_SPECIES", "CUMULATIVE_SAMPLED_SPECIES"
// (names) and "NUM_SAMPLED_SPECIES", "NUM_NEW_SAMPLED_SPECIES",
// "CUMULATIVE_NUM_SAMPLED_SPECIES" (counts, as floats).
class SampledSpeciesStat : public SampledSpeciesBase
{
public:
    SampledSpeciesStat(const jovTools::jovString &id, VisibleModel *model);

    jovTools::jovString getReturnType() override;
    // Empties the cumulative set too.
    void clearStoredData() override;
    const std::vector<jovTools::jovString> &getCumulativeSpecies() const { return mCumulative; }

protected:
    void calculateValue(jovTools::jovDataPacket &packet) override;

private:
    enum Mode { List, NewList, CumulativeList, Count, NewCount, CumulativeCount, Unknown };
    Mode mMode;
    BoolParameter *mSort = nullptr;
    std::vector<jovTools::jovString> mCumulative;
};

// "IMMIGRATION_RATE", "EXTINCTION_RATE", "TURNOVER_RATE": species arriving,
// vanishing (or half of both) since the previous visit, averaged over the
// last "Time" visits, times the scaling factor.
class ImmExtRateStat : public SampledSpeciesBase
{
public:
    ImmExtRateStat(const jovTools::jovString &id, VisibleModel *model);

    jovTools::jovString getReturnType() override { return StatReturn::Float; }
    // Empties the window and the previous set too.
    void clearStoredData() override;
    // The events of one visit; the visit's species become the previous set.
    float getNumberEvents();

protected:
    void calculateValue(jovTools::jovDataPacket &packet) override;

private:
    enum Mode { Immigration, Extinction, Turnover, Unknown };
    Mode mMode;
    IntParameter *mTime = nullptr;
    std::vector<jovTools::jovString> mPrevious;
    std::vector<float> mWindow;
};

} // namespace ZylModel
