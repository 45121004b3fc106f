/*
 * Implements rules that act on one focal individual, or on a list of neighbours, by removing it
 * from the site or by writing a trait value. Constructors bind named roles to members, and
 * doBehavior reads those roles afresh on each call. A shared check makes sure that species, trait
 * and trait type fit before the focal individual's trait is touched. The result is false just when
 * the focal individual was killed; a rule that does not apply changes nothing and returns true.
 */
#include "model/function/TraitRulesMF.h"

#include "model/core/Individual.h"
#include "model/organism/Draws.h"
#include "model/organism/Trait.h"
#include "model/organism/TraitValueOwnerImp.h"
#include "model/site/SimulationSiteImp.h"

namespace ZylModel {

using jovTools::jovString;

namespace {

// The null tests come first, so the calls after them are reached with valid pointers. Species are
// compared by address, so the individual must belong to the very species object that the role
// names.
bool traitFitsIndividual(Individual *individual, Species *species, Trait *trait, int type)
{
    return individual && species && trait && individual->getSpecies() == species && trait->getTraitType() == type;
}

// Gives null for a null individual and for one that is not a TraitValueOwnerImp, so callers test
// the result before writing.
TraitValueOwnerImp *traitValuesOf(Individual *individual)
{
    return dynamic_cast<TraitValueOwnerImp *>(individual);
}

// Takes the individual off the site into its dead pool; false when there is
// no site to take it from.
bool kill(SimulationSiteImp *site, Individual *individual)
{
    if (!site || !individual)
        return false;
    site->deleteIndividual(individual);
    return true;
}

} // namespace

ProbabilisticDeathRuleMF::ProbabilisticDeathRuleMF(VisibleModel *model)
    : BehaviorRuleMF("Probabilistic Death", model)
{
    defineFloatRole("probability of death", mProbability, false, true, 0.0f, 1.0f, 0.0f);
    defineBoolRole("use probability for survival?", mForSurvival, false, false);
}

bool ProbabilisticDeathRuleMF::doBehavior()
{
    float p = readFloat(mProbability);
    if (readBool(mForSurvival))
        p = 1.0f - p;
    const float r = Draws::random01();
    // kill runs only when the draw succeeds, and the individual counts as dead only if kill could
    // act. Without a site the rule therefore returns true.
    if (r <= p && kill(getSite(), getIndiv()))
        return false;
    return true;
}

TraitThresholdDeathRuleMF::TraitThresholdDeathRuleMF(VisibleModel *model)
    : BehaviorRuleMF("Trait Threshold Death", model)
{
    defineSpeciesTraitRole("trait", mTrait, false);
    defineFloatRole("threshold", mThreshold, false, false, 0.0f, 0.0f, 0.0f);
    defineCompareTypeRole("comparison type", mCompareType, false, EqualTo);
}

// A missing individual, a trait of another species or a trait that is not quantitative ends the
// rule before the threshold is read.
bool TraitThresholdDeathRuleMF::doBehavior()
{
    Individual *individual = getIndiv();
    Species *species = nullptr;
    Trait *trait = nullptr;
    readSpeciesTrait(mTrait, species, trait);
    if (!traitFitsIndividual(individual, species, trait, QuantTraitType))
        return true;
    const float value = individual->getQuantTraitValue(trait);
    const float threshold = readFloat(mThreshold);
    const CompareType type = readCompareType(mCompareType);
    // The trait value is the left operand and the threshold the right one, so swapping them would
    // reverse the ordered comparisons.
    if (ZylModelGlobals::compareFloats(value, threshold, type) && kill(getSite(), individual))
        return false;
    return true;
}

SetQuantTraitRuleMF::SetQuantTraitRuleMF(VisibleModel *model) : BehaviorRuleMF("Set Quantitative Trait To", model)
{
    defineFloatRole("value", mValue, false, false, 0.0f, 0.0f, 0.0f);
    defineSpeciesTraitRole("trait", mTrait, false);
}

bool SetQuantTraitRuleMF::doBehavior()
{
    const float value = readFloat(mValue);
    Species *species = nullptr;
    Trait *trait = nullptr;
    readSpeciesTrait(mTrait, species, trait);
    Individual *individual = getIndiv();
    // A trait that does not fit leaves the individual unchanged, and the rule still returns true
    // because nobody died.
    if (traitFitsIndividual(individual, species, trait, QuantTraitType))
        if (TraitValueOwnerImp *values = traitValuesOf(individual))
            values->setQuantTraitValue(trait, value);
    return true;
}

SetDiscreteTraitRuleMF::SetDiscreteTraitRuleMF(VisibleModel *model) : BehaviorRuleMF("Set Discrete Trait To", model)
{
    defineStringRole("value", mValue, false, false, nullptr, jovString());
    defineSpeciesTraitRole("trait", mTrait, false);
}

bool SetDiscreteTraitRuleMF::doBehavior()
{
    const jovString value = readString(mValue);
    Species *species = nullptr;
    Trait *trait = nullptr;
    readSpeciesTrait(mTrait, species, trait);
    Individual *individual = getIndiv();
    // Same check as in the quantitative rule but for the discrete type, so a text is never written
    // to a quantitative trait.
    if (traitFitsIndividual(individual, species, trait, DiscreteTraitType))
        if (TraitValueOwnerImp *values = traitValuesOf(individual))
            values->setDiscreteTraitValue(trait, value);
    return true;
}

SetNeighborTraitRuleMF::SetNeighborTraitRuleMF(VisibleModel *model) : BehaviorRuleMF("Set Neighbor Trait", model)
{
    defineSpeciesTraitRole("trait", mTrait, false);
    defineStringRole("discrete value", mDiscreteValue, false, false, nullptr, jovString());
    defineFloatRole("quantitative value", mQuantValue, false, false, 0.0f, 0.0f, 0.0f);
    defineFloatRole("probability", mProbability, false, true, 0.0f, 1.0f, 1.0f);
    defineIndividualVectorRole("neighbors", mNeighbors, false);
}

bool SetNeighborTraitRuleMF::doBehavior()
{
    Species *species = nullptr;
    Trait *trait = nullptr;
    // The result is tested here because the trait is dereferenced below without going through
    // traitFitsIndividual.
    if (!readSpeciesTrait(mTrait, species, trait))
        return true;
    // A copy: setting a trait may change what the bound search would list.
    const std::vector<Individual *> neighbors = readIndividuals(mNeighbors);
    const float p = readFloat(mProbability);
    const int type = trait->getTraitType();
    if (type != QuantTraitType && type != DiscreteTraitType)
        return true;
    // Only the value role that matches the trait type is read, and it is read once before the
    // loop, so all changed neighbours get the same value.
    const float quantValue = type == QuantTraitType ? readFloat(mQuantValue) : 0.0f;
    const jovString discreteValue = type == DiscreteTraitType ? readString(mDiscreteValue) : jovString();
    for (Individual *neighbor : neighbors) {
        // This test precedes the draw, so null entries and other species use up no random number.
        // Moving it would shift the draws of later neighbours.
        if (!neighbor || neighbor->getSpecies() != species)
            continue;
        // With p = 0.25 a draw of 0.2 sets the trait and a draw of 0.3 skips the neighbour. An
        // individual listed twice gets two draws.
        if (Draws::random01() > p)
            continue;
        TraitValueOwnerImp *values = traitValuesOf(neighbor);
        if (!values)
            continue;
        if (type == QuantTraitType)
            values->setQuantTraitValue(trait, quantValue);
        else
            values->setDiscreteTraitValue(trait, discreteValue);
    }
    return true;
}

} // namespace ZylModel
