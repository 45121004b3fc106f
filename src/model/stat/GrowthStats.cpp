/*
 * Turns the individuals a ModelStat collects, or other model values, into scaled floats, or into a
 * pair of float vectors for two traits. ModelStat decides when a fresh result is due and calls
 * calculateValue, which gathers what it needs and adds its result to the packet. Unsuitable traits
 * and empty groups give 0 or empty vectors instead of an error. LambdaStat and the GrowthRateStat
 * built on it keep a count and a window between computations, so their results depend on how often
 * they are computed, not just on the current individuals.
 */
#include "model/stat/GrowthStats.h"

#include "model/core/Individual.h"
#include "model/core/VisibleModel.h"
#include "model/organism/Trait.h"
#include "model/param/ScalarParameters.h"
#include "model/param/StringParameters.h"
#include "model/param/TraitParameters.h"

#include <cmath>

namespace ZylModel {

using jovTools::jovDataPacket;
using jovTools::jovString;

void FloatFlagStat::getSuggestedDataLabels(jovDataPacket &out)
{
    out.addData(true, key());
}

// ---- discrete proportion ----

DiscreteTraitProportionStat::DiscreteTraitProportionStat(VisibleModel *model)
    : FloatFlagStat("DISCRETE_TRAIT_PROPORTION", model)
{
    mValue = addStringParameter("Value", jovString());
    mTrait = addSpeciesTraitParameter("Trait");
    addValueType(JOV_TYPE_WORD("float"));
}

void DiscreteTraitProportionStat::calculateValue(jovDataPacket &packet)
{
    Species *species = getSpecies();
    // Without a species or a running site nothing is added, so the key is missing from the packet;
    // that differs from a computed share of 0.
    if (!species || !getSimulationSite())
        return;
    mIndividuals.clear();
    getIndividualsForCalculation(mIndividuals);
    const SpeciesTrait pair = mTrait->getPair();
    const jovString &value = mValue->getString();
    float share = 0.0f;
    // The trait must belong to this statistic's species and be discrete before it is read from an
    // individual. An empty value counts as not set and leaves the share at 0. With 3 matches among
    // 12 individuals the share is 0.25, and a scaling factor of 100 makes it 25.
    if (!mIndividuals.empty() && !value.IsEmpty() && pair.species == species && pair.trait
        && pair.trait->getTraitType() == DiscreteTraitType) {
        int matches = 0;
        for (Individual *individual : mIndividuals)
            if (individual->getDiscreteTraitValue(pair.trait) == value)
                ++matches;
        share = float(matches) / float(mIndividuals.size());
    }
    packet.addData(share * getScalingFactor(), key());
}

// ---- chains ----

AvgChainLengthStat::AvgChainLengthStat(VisibleModel *model) : FloatFlagStat("AVG_CHAIN_LENGTH", model)
{
    mNeighborTrait = addSpeciesTraitParameter("Neighbor trait");
    addValueType(JOV_TYPE_WORD("float"));
}

void AvgChainLengthStat::calculateValue(jovDataPacket &packet)
{
    Species *species = getSpecies();
    if (!species || !getSimulationSite())
        return;
    const float s = getScalingFactor();
    const SpeciesTrait pair = mNeighborTrait->getPair();
    float length = 0.0f;
    if (pair.species == species && pair.trait && pair.trait->getTraitType() == IndividualTraitType) {
        mIndividuals.clear();
        getIndividualsForCalculation(mIndividuals);
        // An individual with an empty neighbor list ends a chain, so the number of ends stands for
        // the number of chains: 12 individuals with 3 ends give a length of 4. If all have
        // neighbors, as in a ring, there is no end to divide by and the length stays 0.
        int ends = 0;
        for (Individual *individual : mIndividuals)
            if (individual->getIndividualTraitValue(pair.trait).empty())
                ++ends;
        if (ends > 0)
            length = float(mIndividuals.size()) * s / float(ends);
    }
    // The scaling factor is already in the length, so it enters squared: with a factor of 2, 12
    // individuals and 3 ends give 12 * 2 / 3 = 8 and then 16.
    packet.addData(length * s, key());
}

// ---- growth ----

LambdaStat::LambdaStat(VisibleModel *model) : LambdaStat("LAMBDA", model) {}

LambdaStat::LambdaStat(const jovString &id, VisibleModel *model) : FloatFlagStat(id, model)
{
    mAverageOver = addIntParameter("Number of values for average", true, 0, 32767, 0);
    addValueType(JOV_TYPE_WORD("float"));
}

void LambdaStat::clearStoredData()
{
    mWindow.clear();
    // A previous count of 0 marks that there is nothing to compare with, so the next computation
    // yields 0 and adds nothing to the window.
    mPrevious = 0;
    ModelStat::clearStoredData();
}

float LambdaStat::factor(int n, int p) const
{
    return p != 0 ? float(n) / float(p) : 0.0f;
}

void LambdaStat::calculateValue(jovDataPacket &packet)
{
    int n = 0;
    // No site means a count of 0 here, although the collecting method could otherwise search all
    // sites of the model. That 0 then becomes the previous count.
    if (getSite()) {
        mIndividuals.clear();
        getIndividualsForCalculation(mIndividuals);
        n = int(mIndividuals.size());
    }
    const float f = factor(n, mPrevious);
    // The lower bound of 0 keeps a negative setting from turning into a huge size_t; 0 switches
    // averaging off.
    const size_t k = size_t(std::max(0, mAverageOver->getInt()));
    float value = f;
    if (k != 0) {
        // Trims the oldest factors when the setting was lowered: going from 5 to 3 drops two.
        while (mWindow.size() > k)
            mWindow.erase(mWindow.begin());
        // Only factors with a real previous count enter the window. With room for 3 and counts 50,
        // 60, 90, 81 the window holds 1.2, 1.5 and 0.9, and the value is 1.2. After a count of 0
        // the older factors are averaged unchanged.
        if (mPrevious > 0) {
            if (mWindow.size() == k)
                mWindow.erase(mWindow.begin());
            mWindow.push_back(f);
        }
        float sum = 0.0f;
        for (float each : mWindow)
            sum += each;
        value = mWindow.empty() ? 0.0f : sum / float(mWindow.size());
    } else {
        mWindow.clear();
    }
    packet.addData(value * getScalingFactor(), key());
    // Stored last, since the factor above needs the old count. Computing twice on unchanged
    // individuals therefore gives a factor of 1 the second time.
    mPrevious = n;
}

GrowthRateStat::GrowthRateStat(VisibleModel *model) : LambdaStat("GROWTH_RATE", model)
{
    // While this flag is off, further reads in one timestep answer from the cached packet; a
    // second computation would compare the count with itself and give ln(1) = 0.
    setRecalculateAlways(false);
}

float GrowthRateStat::factor(int n, int p) const
{
    if (p == 0)
        return 0.0f;
    const float q = float(n) / float(p);
    // The logarithm of 0 is minus infinity, so a count that fell to 0 is reported as 0. Growth
    // from 50 to 60 gives ln(1.2), about 0.18.
    return q == 0.0f ? 0.0f : float(std::log(double(q)));
}

// ---- trait against trait ----

TraitVsTraitStat::TraitVsTraitStat(VisibleModel *model) : ModelStat("TRAIT_VS_TRAIT", model)
{
    mTraitX = addSpeciesTraitParameter("Trait for x");
    mTraitY = addSpeciesTraitParameter("Trait for y");
}

void TraitVsTraitStat::getSuggestedDataLabels(jovDataPacket &out)
{
    out.addData(true, key());
    out.addData(true, key());
}

void TraitVsTraitStat::calculateValue(jovDataPacket &packet)
{
    std::vector<float> xs;
    std::vector<float> ys;
    Species *species = getSpecies();
    const SpeciesTrait x = mTraitX->getPair();
    const SpeciesTrait y = mTraitY->getPair();
    auto usable = [species](const SpeciesTrait &pair) {
        return species && pair.species == species && pair.trait && pair.trait->getTraitType() == QuantTraitType;
    };
    if (getSite() && usable(x) && usable(y)) {
        mIndividuals.clear();
        getIndividualsForCalculation(mIndividuals);
        xs.reserve(mIndividuals.size());
        ys.reserve(mIndividuals.size());
        // Both vectors are filled in one pass, so equal indexes belong to the same individual.
        // Keep the two appends together, or the pairs shift.
        for (Individual *individual : mIndividuals) {
            xs.push_back(individual->getQuantTraitValue(x.trait));
            ys.push_back(individual->getQuantTraitValue(y.trait));
        }
    }
    packet.addData(xs, "x");
    packet.addData(ys, "y");
}

// ---- mean of values ----

AverageValueStat::AverageValueStat(VisibleModel *model) : FloatFlagStat("AVERAGE_OF_VALUES", model)
{
    mIdentifiers = addStringVectorParameter("Value identifiers");
    addValueType(JOV_TYPE_WORD("float"));
}

void AverageValueStat::calculateValue(jovDataPacket &packet)
{
    VisibleModel *model = getModel();
    float sum = 0.0f;
    int count = 0;
    for (const jovString &id : mIdentifiers->getStrings()) {
        jovTools::jovValue *value = model ? model->getValueForId(id) : nullptr;
        float number = 0.0f;
        // Its own id is skipped, since reading itself would lead straight back into this method.
        // Ids that are unknown or don't read as a float are left out of the count too: 2, 4 and a
        // text value average to 3.
        if (value && value != this && value->getValue(&number, "float", 4)) {
            sum += number;
            ++count;
        }
    }
    packet.addData((count > 0 ? sum / float(count) : 0.0f) * getScalingFactor(), key());
}

} // namespace ZylModel
