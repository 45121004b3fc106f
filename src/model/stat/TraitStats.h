#pragma once
// Statistics of one trait of one species: a histogram (counts or proportions
// per bin of a quantitative trait, or per state of a discrete one) and the
// summaries of a quantitative trait (mean, maximum, minimum, sum, sample
// standard deviation), also restricted to individuals inside the objects of
// an environment. The species is the species half of "Trait". Individuals of
// the gender the trait is not expressed in are skipped.

#include "model/stat/ModelStat.h"

namespace ZylModel {

class Trait;

// "TRAIT_HISTOGRAM" and "DISCRETE_TRAIT_FREQ" (both report "TRAIT_HISTOGRAM").
class TraitHistogramStat : public ModelStat
{
public:
    explicit TraitHistogramStat(VisibleModel *model);

    void getSuggestedDataLabels(jovTools::jovDataPacket &) override {}
    jovTools::jovString getReturnType() override { return StatReturn::FloatVector; }

    Species *getSpecies() override;
    // A different species replaces the species half of "Trait" (keeping the
    // trait) and "Species".
    void setSpecies(Species *species) override;
    Trait *getTrait() const;
    // A different trait replaces the trait half, keeping the species.
    void setTrait(Trait *trait);

    void loadLegacyParameters(jovTools::jovXMLElement *element, std::vector<jovTools::jovString> *errors) override;

protected:
    void calculateValue(jovTools::jovDataPacket &packet) override;

private:
    SpeciesTraitParameter *mTrait = nullptr;
    FloatParameter *mBinMinimum = nullptr;
    FloatParameter *mBinMaximum = nullptr;
    IntParameter *mNumberOfBins = nullptr;
    BoolParameter *mUseProportions = nullptr;
    IndividualVector mIndividuals;
};

// "MEAN_TRAIT", "MAX_TRAIT", "MIN_TRAIT", "SUM_TRAIT", "STD_DEV_TRAIT".
class SpeciesTraitSummaryStat : public ModelStat
{
public:
    enum Mode { Mean = 0, Maximum = 1, Minimum = 2, Sum = 3, StandardDeviation = 4 };

    // Readable as "float".
    SpeciesTraitSummaryStat(const jovTools::jovString &id, VisibleModel *model);
    // For rules that keep a summary of their own.
    SpeciesTraitSummaryStat(const jovTools::jovString &id, VisibleModel *model, ModelSite *site, Species *species,
                            Trait *trait);

    // A single true flag.
    void getSuggestedDataLabels(jovTools::jovDataPacket &out) override;
    jovTools::jovString getReturnType() override { return StatReturn::Float; }

    Species *getSpecies() override;
    // Replaces the species half of "Trait" (keeping the trait), then "Species".
    void setSpecies(Species *species) override;
    Trait *getTrait() const;
    void setTrait(Trait *trait);
    Mode getMode() const { return mMode; }
    // The mode of a plain summary id; the mean for any other text.
    virtual void setCompareType(const jovTools::jovString &id);

    void loadLegacyParameters(jovTools::jovXMLElement *element, std::vector<jovTools::jovString> *errors) override;

protected:
    void calculateValue(jovTools::jovDataPacket &packet) override;

    Mode mMode = Mean;

private:
    SpeciesTraitParameter *mTrait = nullptr;
    IndividualVector mIndividuals;
};

// The summaries over the individuals inside a rectangle or circle object of
// "Environment" ("MEAN_TRAIT_IN_OBJECTS" ...); none pass without objects.
class SpeciesTraitSummaryInObjectsStat : public SpeciesTraitSummaryStat
{
public:
    SpeciesTraitSummaryInObjectsStat(const jovTools::jovString &id, VisibleModel *model);

    void filterIndividuals(const IndividualVector &in, IndividualVector &out) override;
    // The mode of an id ending in "_IN_OBJECTS"; the mean for any other text.
    void setCompareType(const jovTools::jovString &id) override;

private:
    EnvironmentParameter *mEnvironment = nullptr;
    IndividualVector mFiltered;
};

} // namespace ZylModel
