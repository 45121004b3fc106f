/*
 * Computes histograms and single-number summaries of one trait over the individuals the base class
 * selects. The species and trait live together in one pair parameter, so the setters read the
 * pair, change one half and write it back whole. calculateValue gathers the individuals into a
 * member list, skips those whose gender does not express the trait, and adds its result to the
 * packet under key(). The variant for objects inherits that calculation and changes only the
 * filter and the ids it understands. Loading old documents sets the species first and then looks
 * the trait up in it.
 */
#include "model/stat/TraitStats.h"

#include "model/core/Individual.h"
#include "model/core/Species.h"
#include "model/core/VisibleModel.h"
#include "model/organism/Trait.h"
#include "model/param/ObjectParameters.h"
#include "model/param/ScalarParameters.h"
#include "model/param/TraitParameters.h"
#include "model/stat/ObjectShapes.h"

#include "jovTools/xml/jovXMLElement.h"

#include <cmath>
#include <limits>

namespace ZylModel {

using jovTools::jovDataPacket;
using jovTools::jovString;
using jovTools::jovXMLElement;

namespace {

// Whether a trait expressed in `expression` counts the individual; its
// gender is asked only for a trait of one gender.
inline bool expressedIn(int expression, Individual *individual)
{
    if (expression == EitherGender)
        return true;
    // A gender that is neither Male nor Female fails both tests, so such an individual counts only
    // for a trait of either gender.
    const int gender = individual->getGender();
    return (expression == Male && gender == Male) || (expression == Female && gender == Female);
}

jovXMLElement *traitChild(jovXMLElement *element, const char *name)
{
    return element ? element->getFirstChild(name) : nullptr;
}

// The species named by "SpeciesName" (none when absent or unknown), and the
// trait named by "TraitName" of that species.
Species *legacySpecies(jovXMLElement *element, VisibleModel *model)
{
    jovXMLElement *child = traitChild(element, "SpeciesName");
    return child && model ? model->getSpecies(child->getValue(false)) : nullptr;
}

Trait *legacyTrait(jovXMLElement *element, Species *species)
{
    jovXMLElement *child = traitChild(element, "TraitName");
    return child && species ? species->getTrait(child->getValue(false)) : nullptr;
}

} // namespace

// ---- histogram ----

TraitHistogramStat::TraitHistogramStat(VisibleModel *model) : ModelStat("TRAIT_HISTOGRAM", model)
{
    mTrait = addSpeciesTraitParameter("Trait");
    mBinMinimum = addFloatParameter("Bin minimum value", false, 0.0f, 0.0f, 0.0f);
    mBinMaximum = addFloatParameter("Bin maximum value", false, 0.0f, 0.0f, 1.0f);
    mNumberOfBins = addIntParameter("Number of bins", true, 1, 32767, 10);
    mUseProportions = addBoolParameter("Use Proportions", false);
}

Species *TraitHistogramStat::getSpecies()
{
    return mTrait->getSpecies();
}

// The same species returns early and leaves the recalculation flag untouched. Otherwise both the
// pair parameter and the base class are told, which keeps the two records of the species in step.
void TraitHistogramStat::setSpecies(Species *species)
{
    if (species == mTrait->getSpecies())
        return;
    SpeciesTrait pair = mTrait->getPair();
    pair.species = species;
    mTrait->setPair(pair);
    ModelStat::setSpecies(species);
    setRecalculateAlways(true);
}

Trait *TraitHistogramStat::getTrait() const
{
    return mTrait->getTrait();
}

void TraitHistogramStat::setTrait(Trait *trait)
{
    if (trait == mTrait->getTrait())
        return;
    SpeciesTrait pair = mTrait->getPair();
    pair.trait = trait;
    mTrait->setPair(pair);
    setRecalculateAlways(true);
}

// Adds nothing to the packet when no trait is set. A discrete trait gives one counter per state,
// in the order of getStates(); a quantitative one gives equal bins covering lo up to but not
// including hi.
void TraitHistogramStat::calculateValue(jovDataPacket &packet)
{
    const float lo = mBinMinimum->getFloat();
    const float hi = mBinMaximum->getFloat();
    const int n = mNumberOfBins->getInt();
    const bool proportions = mUseProportions->getBool();
    Trait *trait = getTrait();
    if (!trait)
        return;

    const bool discrete = trait->getTraitType() == DiscreteTraitType;
    std::vector<jovString> states;
    if (discrete) {
        if (auto *discreteTrait = dynamic_cast<DiscreteTrait *>(trait))
            states = discreteTrait->getStates();
    }
    // The bin parameter is ignored for a discrete trait. For a quantitative one at least one bin
    // is kept, so the width is not divided by zero.
    const int bins = discrete ? int(states.size()) : std::max(n, 1);
    std::vector<float> counters(size_t(bins), 0.0f);
    const float width = (hi - lo) / float(bins);
    const int expression = trait->getGenderExpression();

    mIndividuals.clear();
    getIndividualsForCalculation(mIndividuals);
    int total = 0;
    for (Individual *individual : mIndividuals) {
        if (!expressedIn(expression, individual))
            continue;
        if (!discrete) {
            const float v = individual->getQuantTraitValue(trait);
            // Written as a negation so that a NaN is dropped too. A value that passes also proves
            // hi > lo, so an empty or reversed range never reaches the division by width. With lo
            // 0, hi 1 and 10 bins, 0.25 gives a slot of about 2.5 and lands in bin 2, while 1.0 is
            // left out.
            if (!(lo <= v && v < hi))
                continue;
            // Rounding of the width can put a value just below hi at index
            // n: it stays in the last bin.
            const float slot = (v - lo) / width;
            const int index = slot < float(bins) ? int(slot) : bins - 1;
            counters[size_t(index)] += 1.0f;
            ++total;
        } else {
            const jovString state = individual->getDiscreteTraitValue(trait);
            for (size_t i = 0; i < states.size(); ++i) {
                if (states[i] == state) {
                    counters[i] += 1.0f;
                    break;
                }
            }
            ++total;
        }
    }
    // Shares are of the individuals counted in total, which leaves out those of the other gender
    // and quantitative values outside the range. Counts of 3 and 1 become 0.75 and 0.25. When
    // nobody was counted the zeros stay as they are.
    if (total > 0 && proportions) {
        for (float &counter : counters)
            counter /= float(total);
    }
    packet.addData(counters, key());
}

void TraitHistogramStat::loadLegacyParameters(jovXMLElement *element, std::vector<jovString> *errors)
{
    ModelStat::loadLegacyParameters(element, errors);
    // The species must be resolved before the trait, because the trait name is looked up within
    // it. Without a species the trait becomes null as well.
    Species *species = legacySpecies(element, getModel());
    setSpecies(species);
    Trait *trait = legacyTrait(element, species);
    setTrait(trait);
    if (trait && trait->getTraitType() == QuantTraitType) {
        jovXMLElement *minimum = traitChild(element, "BinMinimumValue");
        jovXMLElement *maximum = traitChild(element, "BinMaximumValue");
        jovXMLElement *count = traitChild(element, "HistogramBinCount");
        const long bins = count ? count->getIntValue(false) : 0;
        // A missing or zero bin count ends loading here, so the bounds, the bin count and the
        // proportions flag keep the values they had.
        if (bins == 0)
            return;
        if (minimum)
            mBinMinimum->setFloat(float(minimum->getFloatValue(false)));
        if (maximum)
            mBinMaximum->setFloat(float(maximum->getFloatValue(false)));
        // Where long is wider than int, the clamp keeps the cast in range; the L suffixes give
        // std::max and std::min arguments of one type.
        mNumberOfBins->setInt(int(std::max(-2147483647L, std::min(2147483647L, bins))));
    }
    jovXMLElement *proportions = traitChild(element, "CalculateProportions");
    mUseProportions->setBool(proportions ? proportions->getBoolValue(false) : false);
}

// ---- summaries ----

SpeciesTraitSummaryStat::SpeciesTraitSummaryStat(const jovString &id, VisibleModel *model) : ModelStat(id, model)
{
    mTrait = addSpeciesTraitParameter("Trait");
    // Named with its class because a virtual call during construction does not reach a derived
    // override. A derived class therefore has to set its mode again in its own constructor.
    SpeciesTraitSummaryStat::setCompareType(id);
    addValueType(JOV_TYPE_WORD("float"));
}

SpeciesTraitSummaryStat::SpeciesTraitSummaryStat(const jovString &id, VisibleModel *model, ModelSite *site,
                                                 Species *species, Trait *trait)
    : ModelStat(id, model)
{
    mTrait = addSpeciesTraitParameter("Trait");
    SpeciesTraitSummaryStat::setCompareType(id);
    setSite(site);
    setSpecies(species);
    setTrait(trait);
}

void SpeciesTraitSummaryStat::setCompareType(const jovString &id)
{
    if (id == "MEAN_TRAIT")
        mMode = Mean;
    else if (id == "MIN_TRAIT")
        mMode = Minimum;
    else if (id == "MAX_TRAIT")
        mMode = Maximum;
    else if (id == "SUM_TRAIT")
        mMode = Sum;
    else if (id == "STD_DEV_TRAIT")
        mMode = StandardDeviation;
    else
        mMode = Mean;
}

void SpeciesTraitSummaryStat::getSuggestedDataLabels(jovDataPacket &out)
{
    out.addData(true, key());
}

Species *SpeciesTraitSummaryStat::getSpecies()
{
    return mTrait->getSpecies();
}

// Unlike the histogram's setter, this one does not test for an unchanged species: the pair and the
// base class are written on each call.
void SpeciesTraitSummaryStat::setSpecies(Species *species)
{
    SpeciesTrait pair = mTrait->getPair();
    pair.species = species;
    mTrait->setPair(pair);
    ModelStat::setSpecies(species);
}

Trait *SpeciesTraitSummaryStat::getTrait() const
{
    return mTrait->getTrait();
}

void SpeciesTraitSummaryStat::setTrait(Trait *trait)
{
    SpeciesTrait pair = mTrait->getPair();
    pair.trait = trait;
    mTrait->setPair(pair);
}

// Makes a single pass over the individuals and fills only the accumulators the current mode needs;
// k counts those who passed the gender test.
void SpeciesTraitSummaryStat::calculateValue(jovDataPacket &packet)
{
    mIndividuals.clear();
    getIndividualsForCalculation(mIndividuals);
    Trait *trait = getTrait();
    const int expression = trait ? int(trait->getGenderExpression()) : int(EitherGender);

    float sum = 0.0f;
    float squares = 0.0f;
    float extreme = 0.0f;
    int k = 0;
    for (Individual *individual : mIndividuals) {
        if (!expressedIn(expression, individual))
            continue;
        const float v = individual->getQuantTraitValue(trait);
        switch (mMode) {
        case Maximum:
            // The first individual sets the extreme whatever its value. Comparing with the initial
            // 0 instead would report 0 as the maximum of -5 and -3, where -3 is right.
            if (k == 0 || v > extreme)
                extreme = v;
            break;
        case Minimum:
            if (k == 0 || v < extreme)
                extreme = v;
            break;
        case StandardDeviation:
            squares += v * v;
            sum += v;
            break;
        case Mean:
        case Sum:
            sum += v;
            break;
        }
        ++k;
    }
    // Applied to the finished figure, not to the single values. With no individuals the sum and
    // extreme are still 0, so those modes and the mean report 0.
    const float f = getScalingFactor();
    float result = 0.0f;
    switch (mMode) {
    case Mean:
        result = (k > 0 ? sum / float(k) : 0.0f) * f;
        break;
    case Maximum:
    case Minimum:
        result = extreme * f;
        break;
    case Sum:
        result = sum * f;
        break;
    case StandardDeviation:
        // Sample standard deviation from running sums, which needs at least two values because of
        // the division by k - 1; fewer give NaN. For 1, 2 and 3 the sum is 6 and the squares 14,
        // so (14 - 36 / 3) / 2 = 1 and the root is 1.
        result = k < 2 ? std::numeric_limits<float>::quiet_NaN()
                       : f * std::sqrt((squares - sum * sum / float(k)) / float(k - 1));
        break;
    }
    packet.addData(result, key());
}

void SpeciesTraitSummaryStat::loadLegacyParameters(jovXMLElement *element, std::vector<jovString> *errors)
{
    ModelStat::loadLegacyParameters(element, errors);
    Species *species = legacySpecies(element, getModel());
    setSpecies(species);
    setTrait(legacyTrait(element, species));
}

// ---- summaries inside objects ----

SpeciesTraitSummaryInObjectsStat::SpeciesTraitSummaryInObjectsStat(const jovString &id, VisibleModel *model)
    : SpeciesTraitSummaryStat(id, model)
{
    mEnvironment = addEnvironmentParameter("Environment");
    // The base constructor has already run its own version, which knows only the plain ids and so
    // chose the mean. For "MIN_TRAIT_IN_OBJECTS" this second call turns that into Minimum; without
    // it each id of this class would yield a mean.
    SpeciesTraitSummaryInObjectsStat::setCompareType(id);
}

void SpeciesTraitSummaryInObjectsStat::setCompareType(const jovString &id)
{
    if (id == "MEAN_TRAIT_IN_OBJECTS")
        mMode = Mean;
    else if (id == "MIN_TRAIT_IN_OBJECTS")
        mMode = Minimum;
    else if (id == "MAX_TRAIT_IN_OBJECTS")
        mMode = Maximum;
    else if (id == "SUM_TRAIT_IN_OBJECTS")
        mMode = Sum;
    else if (id == "STD_DEV_TRAIT_IN_OBJECTS")
        mMode = StandardDeviation;
    else
        mMode = Mean;
}

// The base filter writes to a scratch list first, so the test against the objects sees only
// individuals that passed it. The scratch list is cleared beforehand to keep out those of an
// earlier call.
void SpeciesTraitSummaryInObjectsStat::filterIndividuals(const IndividualVector &in, IndividualVector &out)
{
    mFiltered.clear();
    ModelStat::filterIndividuals(in, mFiltered);
    statsupport::keepIndividualsInObjects(mFiltered, getSimulationSite(), mEnvironment->getEnvironment(), out);
}

} // namespace ZylModel
