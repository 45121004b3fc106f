#include "model/function/LifeRulesMF.h"

#include "model/core/Individual.h"
#include "model/core/ModelSite.h"
#include "model/function/FunctionSupport.h"
#include "model/organism/IndividualImp.h"
#include "model/organism/SpeciesImp.h"
#include "model/organism/Trait.h"
#include "model/param/DoubleVectorParameter.h"
#include "model/param/NumberMapParameters.h"
#include "model/param/TraitParameters.h"
#include "model/site/SimulationSiteImp.h"

#include "jovTools/spatial/jovPosition.h"

#include <cmath>
#include <list>
#include <map>

namespace ZylModel {

using jovTools::jovPosition;
using jovTools::jovString;

namespace {

SpeciesImp *speciesImpOf(Individual *individual)
{
    return individual ? dynamic_cast<SpeciesImp *>(individual->getSpecies()) : nullptr;
}

Trait *ageTraitOf(Individual *individual)
{
    SpeciesImp *species = speciesImpOf(individual);
    return species ? species->getAgeTrait() : nullptr;
}

Trait *energyTraitOf(Individual *individual)
{
    SpeciesImp *species = speciesImpOf(individual);
    return species ? species->getEnergyTrait() : nullptr;
}

TraitValueOwnerImp *valuesOf(Individual *individual)
{
    return dynamic_cast<TraitValueOwnerImp *>(individual);
}

std::vector<double> numbersOf(jovTools::jovValue *value)
{
    if (auto *vector = dynamic_cast<DoubleVectorParameter *>(value))
        return vector->getNumbers();
    std::vector<double> numbers;
    if (value)
        value->getValue(&numbers, "double vector", 4);
    return numbers;
}

} // namespace

// ---- reproduction ----

ReproduceRuleMF::ReproduceRuleMF(const jovString &name, VisibleModel *model) : BehaviorRuleMF(name, model)
{
    defineFloatRole("number of offspring", mNumber, false, true, 0.0f, 1e37f, 0.0f);
    defineFloatRole("offspring distance", mDistance, false, true, 0.0f, 1e37f, 0.0f);
    defineFloatRole("minimum age", mMinimumAge, false, true, 0.0f, 1e37f, 0.0f);
    defineFloatRole("minimum energy", mMinimumEnergy, false, true, 0.0f, 1e37f, 0.0f);
    defineBoolRole("parent dies?", mParentDies, false, false);
    defineMFRole("share traits", mShareTraits, false, "species trait vector");
    defineDoubleVectorRole("share fractions", mShareFractions, false, true, 0.0, 1.0, 0);
}

bool ReproduceRuleMF::checkAge(Individual *individual)
{
    Trait *age = ageTraitOf(individual);
    return !age || individual->getQuantTraitValue(age) >= readFloat(mMinimumAge);
}

bool ReproduceRuleMF::checkEnergy(Individual *individual)
{
    Trait *energy = energyTraitOf(individual);
    return !energy || individual->getQuantTraitValue(energy) >= readFloat(mMinimumEnergy);
}

void ReproduceRuleMF::shareTraits(Individual *parent, Individual *mate, const std::vector<IndividualImp *> &offspring)
{
    SpeciesTraitVector shared;
    if (auto *parameter = dynamic_cast<SpeciesTraitVectorParameter *>(mShareTraits.value))
        shared = parameter->getSpeciesTraits();
    else if (mShareTraits.value)
        mShareTraits.value->getValue(&shared, "species trait vector", 4);
    const std::vector<double> fractions = numbersOf(mShareFractions.value);
    if (!parent || shared.species != parent->getSpecies() || shared.traits.empty() || fractions.empty())
        return;
    if (mate && mate->getSpecies() != shared.species)
        return;
    const size_t count = std::min(shared.traits.size(), fractions.size());
    for (size_t j = 0; j < count; ++j) {
        Trait *trait = shared.traits[j];
        if (!trait || trait->getTraitType() != QuantTraitType)
            continue;
        float total = 0.0f;
        for (Individual *giver : {parent, mate}) {
            TraitValueOwnerImp *values = valuesOf(giver);
            if (!values)
                continue;
            const float v = giver->getQuantTraitValue(trait);
            const float part = float(double(v) * fractions[j]);
            values->setQuantTraitValue(trait, v - part);
            total += part;
        }
        if (!offspring.empty())
            for (IndividualImp *child : offspring)
                if (child)
                    child->setQuantTraitValue(trait, total / float(offspring.size()));
    }
}

IndividualImp *ReproduceRuleMF::readyParent(SimulationSiteImp *site)
{
    auto *individual = dynamic_cast<IndividualImp *>(getIndiv());
    if (!individual || !site)
        return nullptr;
    if (!checkAge(individual) || !checkEnergy(individual))
        return nullptr;
    return individual;
}

std::vector<jovPosition> ReproduceRuleMF::offspringPositions(SimulationSiteImp *site, const jovPosition &at)
{
    const float distance = readFloat(mDistance);
    const int count = functionsupport::probabilisticCount(readFloat(mNumber));
    std::vector<jovPosition> positions;
    positions.reserve(size_t(count));
    for (int i = 0; i < count; ++i)
        positions.push_back(site->getRandomPositionAround(at, distance));
    return positions;
}

void ReproduceRuleMF::zeroAges(Individual *parent, const std::vector<IndividualImp *> &offspring)
{
    if (Trait *age = ageTraitOf(parent))
        for (IndividualImp *child : offspring)
            if (child)
                child->setQuantTraitValue(age, 0.0f);
}

CloneRuleMF::CloneRuleMF(VisibleModel *model) : ReproduceRuleMF("Clone", model)
{
    defineBoolRole("copy parent traits?", mCopyTraits, false, false);
}

bool CloneRuleMF::doBehavior()
{
    SimulationSiteImp *site = getSite();
    IndividualImp *individual = readyParent(site);
    if (!individual)
        return true;
    const std::vector<jovPosition> positions = offspringPositions(site, individual->getPosition());
    const std::vector<IndividualImp *> clones =
        site->createClones(individual, int(positions.size()), positions, readBool(mCopyTraits));
    zeroAges(individual, clones);
    shareTraits(individual, nullptr, clones);
    if (readBool(mParentDies)) {
        site->deleteIndividual(individual);
        return false;
    }
    return true;
}

SexRuleMF::SexRuleMF(VisibleModel *model) : ReproduceRuleMF("Reproduce Sexually", model)
{
    defineIndividualRole("mate", mMate, false);
    defineBoolRole("share mate's traits?", mShareMates, false, false);
}

bool SexRuleMF::doBehavior()
{
    SimulationSiteImp *site = getSite();
    IndividualImp *individual = readyParent(site);
    if (!individual)
        return true;
    auto *mate = dynamic_cast<IndividualImp *>(readIndividual(mMate));
    if (!mate)
        return true;
    const std::vector<jovPosition> positions = offspringPositions(site, individual->getPosition());
    const std::vector<IndividualImp *> offspring =
        site->createOffspring(individual, mate, int(positions.size()), positions);
    zeroAges(individual, offspring);
    shareTraits(individual, readBool(mShareMates) ? mate : nullptr, offspring);
    if (readBool(mParentDies)) {
        site->deleteIndividual(individual);
        site->deleteIndividual(mate);
        // The role's own value lets go of the mate; a bound function keeps
        // its function.
        Individual *none = nullptr;
        if (mMate.value && !mMate.value->isType("function"))
            mMate.value->setValue(&none, "individual");
        return false;
    }
    return true;
}

// ---- food and energy ----

EatFoodRuleMF::EatFoodRuleMF(VisibleModel *model, const jovString &name) : BehaviorRuleMF(name, model)
{
    defineIndividualVectorRole("food", mFood, false);
    defineFloatRole("maximum food distance", mMaximumDistance, false, true, 0.0f, 1e37f, 1e37f);
    defineMFRole("food energy value", mEnergyValues, false, "species number map");
    defineFloatRole("maximum number to eat", mMaximumNumber, false, true, 0.0f, 1e37f, 1.0f);
    defineSpeciesTraitRole("food species trait", mFoodSpeciesTrait, false);
    defineSiteTraitRole("number eaten trait", mNumberEatenTrait, false);
}

float EatFoodRuleMF::energyValueOf(Individual *food)
{
    if (!food)
        return 0.0f;
    if (auto *map = dynamic_cast<SpeciesNumberMapParameter *>(mEnergyValues.value))
        return map->getNumber(food->getSpecies(), 0.0f);
    std::map<Species *, float> numbers;
    if (mEnergyValues.value)
        mEnergyValues.value->getValue(&numbers, "species number map", 4);
    const auto found = numbers.find(food->getSpecies());
    return found == numbers.end() ? 0.0f : found->second;
}

bool EatFoodRuleMF::doBehavior()
{
    Individual *eater = getIndiv();
    if (!eater)
        return true;
    const int k = functionsupport::probabilisticCount(readFloat(mMaximumNumber));
    // A copy: eating removes food, which the bound search may list.
    const std::vector<Individual *> food = readIndividuals(mFood);
    const size_t m = std::min(size_t(std::max(k, 0)), food.size());
    if (m < 1) {
        processFood(nullptr);
        return true;
    }
    bool ate = false;
    for (size_t i = 0; i < m; ++i) {
        Individual *meal = food[i];
        if (!meal || !meal->isAlive())
            continue;
        const double reach = double(readFloat(mMaximumDistance));
        if (reach * reach >= double(eater->getPosition().getSquareDistanceTo(meal->getPosition()))) {
            processFood(meal);
            ate = true;
        }
    }
    if (!ate)
        processFood(nullptr);
    return true;
}

void EatFoodRuleMF::processFood(Individual *food)
{
    if (!food)
        return;
    Individual *eater = getIndiv();
    SimulationSiteImp *site = getSite();
    if (Trait *energy = energyTraitOf(eater))
        if (TraitValueOwnerImp *values = valuesOf(eater))
            values->setQuantTraitValue(energy, eater->getQuantTraitValue(energy) + energyValueOf(food));
    recordFoodEaten(site, 1.0f, eater, food);
    if (site)
        site->deleteIndividual(food);
}

void EatFoodRuleMF::recordFoodEaten(SimulationSiteImp *site, float amount, Individual *eater, Individual *food)
{
    ModelSite *ignored = nullptr;
    Trait *counter = nullptr;
    if (site && readSiteTrait(mNumberEatenTrait, ignored, counter) && counter->getTraitType() == QuantTraitType)
        site->setQuantTraitValue(counter, site->getQuantTraitValue(counter) + amount);
    Species *species = nullptr;
    Trait *trait = nullptr;
    readSpeciesTrait(mFoodSpeciesTrait, species, trait);
    if (trait && trait->getTraitType() == DiscreteTraitType && food && food->getSpecies())
        if (TraitValueOwnerImp *values = valuesOf(eater))
            values->setDiscreteTraitValue(trait, food->getSpecies()->getName());
}

EatFoodStoreFatRuleMF::EatFoodStoreFatRuleMF(VisibleModel *model) : EatFoodRuleMF(model, "Eat Food and Store Fat")
{
    defineFloatRole("conversion factor", mConversion, false, false, 0.0f, 0.0f, 1.0f);
    defineSpeciesTraitRole("fat storage trait", mFatTrait, false);
    defineSpeciesTraitRole("recent intake trait", mIntakeTrait, false);
    defineBoolRole("fat is cumulative?", mCumulative, false, false);
}

void EatFoodStoreFatRuleMF::processFood(Individual *food)
{
    Species *species = nullptr;
    Trait *fat = nullptr;
    Trait *intake = nullptr;
    readSpeciesTrait(mFatTrait, species, fat);
    readSpeciesTrait(mIntakeTrait, species, intake);
    Individual *eater = getIndiv();
    TraitValueOwnerImp *values = valuesOf(eater);
    auto *window = dynamic_cast<QuantListTrait *>(intake);
    if (values && fat && fat->getTraitType() == QuantTraitType && window &&
        intake->getTraitType() == QuantListTraitType) {
        const float gain = energyValueOf(food);
        std::list<float> recent = eater->getQuantListTraitValue(intake);
        recent.push_back(gain * readFloat(mConversion));
        if (int(recent.size()) > window->getListSize())
            recent.pop_front();
        float stored = readBool(mCumulative) ? eater->getQuantTraitValue(fat) : 0.0f;
        for (float value : recent)
            stored += value;
        values->setQuantListTraitValue(intake, recent);
        values->setQuantTraitValue(fat, stored);
    }
    EatFoodRuleMF::processFood(food);
}

CostOfLivingRuleMF::CostOfLivingRuleMF(VisibleModel *model) : BehaviorRuleMF("Cost of Living", model)
{
    defineFloatRole("energy cost", mCost, false, false, 0.0f, 0.0f, 0.0f);
    defineBoolRole("dies if no energy?", mDiesIfNone, false, false);
}

bool CostOfLivingRuleMF::doBehavior()
{
    Individual *individual = getIndiv();
    Trait *energy = energyTraitOf(individual);
    TraitValueOwnerImp *values = valuesOf(individual);
    if (!energy || !values)
        return true;
    const float e = individual->getQuantTraitValue(energy) - readFloat(mCost);
    values->setQuantTraitValue(energy, e);
    if (e <= 0.0f && readBool(mDiesIfNone)) {
        if (SimulationSiteImp *site = getSite()) {
            site->deleteIndividual(individual);
            return false;
        }
    }
    return true;
}

} // namespace ZylModel
