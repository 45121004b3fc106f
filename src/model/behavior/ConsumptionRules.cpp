#include "model/behavior/ConsumptionRules.h"

#include "model/behavior/BehaviorKind.h"
#include "model/behavior/BehaviorSupport.h"
#include "model/core/Species.h"
#include "model/organism/Draws.h"
#include "model/organism/SpeciesImp.h"
#include "model/organism/Trait.h"
#include "model/organism/TraitBase.h"
#include "model/param/ChangeGeneration.h"
#include "model/param/NumberMapParameters.h"
#include "model/param/ScalarParameters.h"
#include "model/param/StringParameters.h"
#include "model/param/TraitParameters.h"
#include "model/rule/AreaSearchAround.h"
#include "model/rule/AreaWalkAround.h"

#include <algorithm>

namespace ZylModel {

using jovTools::jovPosition;
using jovTools::jovString;

namespace {
// The eater's position as its getter's reference position; one per thread
// of stepping, reused so asking the getter allocates nothing.
thread_local ReferencePoint tEaterPoint;
} // namespace

EatPreyBehRule::EatPreyBehRule(const jovString &ruleName, const jovString &nickname, VisibleModel *model,
                               SpeciesImp *species)
    : BehaviorRule(ruleName, nickname, model, species)
{
    mDistance = addFloatParameter("Maximum prey distance", false, 0.0f, 0.0f, 0.0f);
    mEnergyValue = addFloatParameter("Prey energy value", false, 0.0f, 0.0f, 1.0f);
    mRecordSpeciesTrait = addSpeciesTraitParameter("Record prey species trait");
    mNumberEatenTrait = addSiteTraitParameter("Number eaten trait");
    mEatMultiple = addBoolParameter("Eat multiple prey", false);
    mBrowseOnly = addBoolParameter("Browse only?", false);
    mBrowseIncrementTrait = addSpeciesTraitParameter("Browse increment trait");
    mBrowsedStateTrait = addSpeciesTraitParameter("Browsed state trait");
    mBrowsedState = addStringParameter("Browsed state", jovString());
}

EatPreyBehRule::~EatPreyBehRule()
{
    delete mDistance;
    delete mEnergyValue;
    delete mRecordSpeciesTrait;
    delete mNumberEatenTrait;
    delete mEatMultiple;
    delete mBrowseOnly;
    delete mBrowseIncrementTrait;
    delete mBrowsedStateTrait;
    delete mBrowsedState;
}

void EatPreyBehRule::setInfoGetter(const jovString &useName, InfoGetter *getter, std::vector<jovString> *errors)
{
    if (useName == "Food getter") {
        auto *individuals = dynamic_cast<IndividualGetter *>(getter);
        if (individuals && getter->getInfoType() == IndividualInfo) {
            mFoodGetter = individuals;
            mBlockFood = typeid(*getter) == typeid(FloatRectSingleSpecIndivGetter2)
                             ? static_cast<FloatRectSingleSpecIndivGetter2 *>(getter)
                             : nullptr;
            // The run's plan names the getter: it is made again.
            modelChanged();
        } else if (errors)
            errors->push_back("Food getter for an Eat Prey behavior rule was not the right kind of info getter");
        return;
    }
    if (errors)
        errors->push_back("Unrecognized name '" + useName + "' for the info getter in an eating behavior rule");
}

InfoGetterUseNameVecHolder *EatPreyBehRule::getInfoGetters()
{
    auto *holder = new InfoGetterUseNameVecHolder;
    holder->add("Food getter", mFoodGetter);
    return holder;
}

void EatPreyBehRule::checkBindings(std::vector<jovString> *errors)
{
    if (!mFoodGetter)
        reportUnboundRole("Food getter", errors);
}

[[gnu::always_inline]] inline Individual *EatPreyBehRule::onePrey(SimulationSiteImp *site, IndividualImp *eater, Individual *focal)
{
    if (mBlockFood && mFoodGetter == mBlockFood)
        return mBlockFood->retrieveOneAround(site, eater->positionX(), eater->positionY(), focal);
    return onePreyByList(site, eater, focal);
}

Individual *EatPreyBehRule::onePreyByList(SimulationSiteImp *site, IndividualImp *eater, Individual *focal)
{
    return mFoodGetter->retrieveOneIndividual(site, tEaterPoint.at(eater->position()), focal);
}

namespace {

// Whether the prey lies within the distance of the eater.
[[gnu::always_inline]] inline bool preyInReach(float distance, IndividualImp *eater, Individual *prey)
{
    if (behaviorExactType(typeid(*prey), typeid(IndividualImp))) {
        // The squared distance as the position computes it.
        const IndividualImp *other = static_cast<IndividualImp *>(prey);
        const float dx = eater->positionX() - other->positionX();
        const float dy = eater->positionY() - other->positionY();
        return distance * distance >= dx * dx + dy * dy;
    }
    return distance * distance >= behaviorSquareDistance(eater->position(), prey);
}

// Adds to the eater's energy, when its species has an energy trait. With
// ownEater the eater is known to be of the engine's own class.
[[gnu::always_inline]] inline void addEnergy(IndividualImp *eater, float amount, bool ownEater = false)
{
    SpeciesImp *species = eater->getSpeciesImp();
    Trait *energy = species ? species->getEnergyTrait() : nullptr;
    if (!energy)
        return;
    // The engine's own individual adds in place where the hint finds the
    // slot (one lookup, bounded as the setter bounds).
    if ((ownEater || behaviorExactType(typeid(*eater), typeid(IndividualImp))) &&
        eater->addToHintedQuant(energy, amount))
        return;
    eater->setQuantTraitValue(energy, eater->getQuantTraitValue(energy) + amount);
}

// Whether two texts share their data (and so are equal).
inline bool sameTextData(const jovString &a, const jovString &b)
{
    const QByteArray &x = a.toByteArray();
    const QByteArray &y = b.toByteArray();
    return x.constData() == y.constData() && x.size() == y.size();
}

} // namespace

bool EatPreyBehRule::withinReach(IndividualImp *eater, Individual *prey) const
{
    return preyInReach(mDistance->getFloat(), eater, prey);
}

void EatPreyBehRule::gainEnergy(IndividualImp *eater, float amount)
{
    addEnergy(eater, amount);
}

void EatPreyBehRule::removePrey(SimulationSiteImp *site, Individual *prey)
{
    site->deleteIndividual(prey);
    if (mFoodGetter)
        mFoodGetter->killIndividual();
}

int EatPreyBehRule::finishPrey(SimulationSiteImp *site, Individual *prey)
{
    if (mBrowseOnly->getBool()) {
        browsePrey(prey);
        return PreyBrowsed;
    }
    removePrey(site, prey);
    return PreyEaten;
}

int EatPreyBehRule::processPrey(SimulationSiteImp *site, IndividualImp *eater, Individual *prey, bool checkDistance)
{
    if (checkDistance && !preyInReach(mDistance->getFloat(), eater, prey))
        return PreyTooFar;
    addEnergy(eater, mEnergyValue->getFloat());
    recordPreyEaten(site, 1.0f, eater, prey);
    if (mBrowseOnly->getBool()) {
        browsePrey(prey);
        return PreyBrowsed;
    }
    removePrey(site, prey);
    return PreyEaten;
}

void EatPreyBehRule::browsePrey(Individual *prey)
{
    IndividualImp *browsed = behaviorIndividual(prey);
    if (!browsed)
        return;
    Trait *increment = mBrowseIncrementTrait->getTrait();
    if (increment && mBrowseIncrementTrait->getSpecies() == browsed->getSpecies() &&
        increment->getTraitType() == QuantTraitType)
        browsed->incrementQuantTraitValue(increment);
    Trait *state = mBrowsedStateTrait->getTrait();
    if (state && mBrowsedStateTrait->getSpecies() == browsed->getSpecies() &&
        state->getTraitType() == DiscreteTraitType)
        setBrowsedState(browsed, state);
}

void EatPreyBehRule::setBrowsedState(IndividualImp *browsed, Trait *trait)
{
    const jovString &wanted = mBrowsedState->getString();
    // The engine's own individual and discrete trait: the state found
    // before is still one of the trait's while both texts share the data
    // held; otherwise it is looked for once more.
    if (behaviorExactType(typeid(*browsed), typeid(IndividualImp)) &&
        behaviorExactType(typeid(*trait), typeid(DiscreteTraitImp))) {
        const std::vector<jovString> &states = static_cast<DiscreteTraitImp *>(trait)->states();
        bool found = trait == mFoundStateTrait && mFoundStateIndex < states.size() &&
                     sameTextData(wanted, mFoundWanted) && sameTextData(states[mFoundStateIndex], mFoundState);
        for (size_t i = 0; !found && i < states.size(); ++i) {
            if (states[i] == wanted) {
                mFoundStateTrait = trait;
                mFoundStateIndex = i;
                mFoundState = states[i];
                mFoundWanted = wanted;
                found = true;
            }
        }
        if (found) {
            browsed->setFoundDiscreteState(trait, wanted);
            return;
        }
    }
    browsed->setDiscreteTraitValue(trait, wanted);
}

void EatPreyBehRule::recordPreyEaten(SimulationSiteImp *site, float amount, IndividualImp *eater, Individual *prey)
{
    if (Trait *counter = mNumberEatenTrait->getTrait())
        site->addToQuantTraitValue(counter, amount);
    if (Trait *record = mRecordSpeciesTrait->getTrait()) {
        if (Species *species = prey->getSpecies())
            eater->setDiscreteTraitValue(record, species->getName());
    }
}

[[gnu::noinline]] void EatPreyBehRule::planRuns()
{
    // The count is taken before the settings are read, so a change made in
    // between shows at the next run.
    mPlanGeneration = modelChangeGeneration();
    mPlanned = false;
    mPlanState = nullptr;
    mPlanStateSpecies = nullptr;
    mPlanWalk = nullptr;
    if (typeid(*this) != typeid(EatPreyBehRule) || mEatMultiple->getBool() || mNumberEatenTrait->getTrait() ||
        mRecordSpeciesTrait->getTrait())
        return;
    mPlanDistance = mDistance->getFloat();
    mPlanEnergy = mEnergyValue->getFloat();
    mPlanBrowse = mBrowseOnly->getBool();
    if (mPlanBrowse) {
        if (mBrowseIncrementTrait->getTrait())
            return;
        Trait *state = mBrowsedStateTrait->getTrait();
        if (state) {
            // Set as a found state only when it is one (a trait's states
            // never change once it is made).
            if (typeid(*state) != typeid(DiscreteTraitImp) || state->getTraitType() != DiscreteTraitType)
                return;
            const std::vector<jovString> &states = static_cast<DiscreteTraitImp *>(state)->states();
            if (std::find(states.begin(), states.end(), mBrowsedState->getString()) == states.end())
                return;
            mPlanState = state;
            mPlanStateSpecies = mBrowsedStateTrait->getSpecies();
        }
    }
    mPlanned = true;
    if (mFoodGetter && mBlockFood && mFoodGetter == mBlockFood)
        mPlanWalk = mBlockFood;
}

void EatPreyBehRule::eatPlanned(SimulationSiteImp *site, IndividualImp *eater, Individual *prey, bool ownEater)
{
    if (!preyInReach(mPlanDistance, eater, prey))
        return;
    addEnergy(eater, mPlanEnergy, ownEater);
    if (!mPlanBrowse) {
        removePrey(site, prey);
        return;
    }
    if (!mPlanState)
        return;
    if (behaviorExactType(typeid(*prey), typeid(IndividualImp))) {
        IndividualImp *browsed = static_cast<IndividualImp *>(prey);
        if (browsed->getSpeciesImp() == mPlanStateSpecies)
            browsed->setFoundDiscreteState(mPlanState, mBrowsedState->getString());
        return;
    }
    browsePrey(prey);
}

bool EatPreyBehRule::doRule(Individual *individual, SimulationSite *site)
{
    return guardRule([&]() __attribute__((always_inline)) {
        // The usual case: the engine's own individual and site, the run
        // planned and its getter the one-cell block search.
        if (individual && site && &typeid(*individual) == &typeid(IndividualImp) &&
            &typeid(*site) == &typeid(SimulationSiteImp)) [[likely]] {
            if (mPlanGeneration != modelChangeGeneration()) [[unlikely]]
                planRuns();
            if (AreaSingleSpecIndivGetter *food = mPlanWalk) [[likely]] {
                auto *eater = static_cast<IndividualImp *>(individual);
                auto *here = static_cast<SimulationSiteImp *>(site);
                if (Individual *prey =
                        food->retrieveOneAroundHere(here, eater->positionX(), eater->positionY(), eater))
                    eatPlanned(here, eater, prey, true);
                return true;
            }
        }
        return eatGenerally(individual, site);
    });
}

BehaviorRule::OwnClassStep EatPreyBehRule::ownClassStep() const
{
    return ownClassStepOf(this, &ownClassDoRule<EatPreyBehRule>);
}

bool EatPreyBehRule::eatGenerally(Individual *individual, SimulationSite *site)
{
    IndividualImp *eater = behaviorIndividual(individual);
    SimulationSiteImp *here = behaviorSite(site);
    if (!eater || !here || !mFoodGetter)
        return true;
    if (mPlanGeneration != modelChangeGeneration())
        planRuns();
    if (mPlanned) {
        if (Individual *prey = onePrey(here, eater, eater))
            eatPlanned(here, eater, prey);
        return true;
    }
    eatUnplanned(here, eater);
    return true;
}

void EatPreyBehRule::eatUnplanned(SimulationSiteImp *here, IndividualImp *eater)
{
    if (!mEatMultiple->getBool()) {
        if (Individual *prey = onePrey(here, eater, eater))
            processPrey(here, eater, prey, true);
        return;
    }
    // Searches may gather one individual more than once: each prey is
    // taken once, and none that has died meanwhile.
    const std::vector<Individual *> &found =
        mFoodGetter->foundIndividuals(here, tEaterPoint.at(eater->position()), eater);
    mEaten.clear();
    for (size_t i = 0; i < found.size(); ++i) {
        Individual *prey = found[i];
        if (!prey || !prey->isAlive() || std::find(mEaten.begin(), mEaten.end(), prey) != mEaten.end())
            continue;
        if (processPrey(here, eater, prey, true) != PreyTooFar)
            mEaten.push_back(prey);
    }
}

// ---- by chance ----

ProbEatPreyBehRule::ProbEatPreyBehRule(const jovString &ruleName, const jovString &nickname, VisibleModel *model,
                                       SpeciesImp *species)
    : EatPreyBehRule(ruleName, nickname, model, species)
{
    mEatProbability = addFloatParameter("Eat probability", true, 0.0f, 1.0f, 0.0f);
}

ProbEatPreyBehRule::~ProbEatPreyBehRule()
{
    delete mEatProbability;
}

bool ProbEatPreyBehRule::doRule(Individual *individual, SimulationSite *site)
{
    return guardRule([&] {
        IndividualImp *eater = behaviorIndividual(individual);
        SimulationSiteImp *here = behaviorSite(site);
        if (!eater || !here || !mFoodGetter)
            return true;
        Individual *prey = onePrey(here, eater, nullptr);
        // The search leaves nobody out, but an eater never eats itself.
        if (!prey || prey == eater || !prey->isAlive() || !withinReach(eater, prey))
            return true;
        if (Draws::random01() <= mEatProbability->getFloat()) {
            removePrey(here, prey);
            gainEnergy(eater, mEnergyValue->getFloat());
        }
        return true;
    });
}

// ---- energy by prey species ----

EatDifferentValuePreyBehRule::EatDifferentValuePreyBehRule(const jovString &ruleName, const jovString &nickname,
                                                           VisibleModel *model, SpeciesImp *species)
    : EatPreyBehRule(ruleName, nickname, model, species)
{
    mSpeciesValues = addSpeciesNumberMapParameter("Prey species energy value", false, 0.0f, 0.0f, false, 0.0f);
}

EatDifferentValuePreyBehRule::~EatDifferentValuePreyBehRule()
{
    delete mSpeciesValues;
}

int EatDifferentValuePreyBehRule::processPrey(SimulationSiteImp *site, IndividualImp *eater, Individual *prey,
                                              bool checkDistance)
{
    if (checkDistance && !withinReach(eater, prey))
        return PreyTooFar;
    SpeciesImp *species = eater->getSpeciesImp();
    if (Trait *energy = species ? species->getEnergyTrait() : nullptr) {
        const auto &values = mSpeciesValues->getMap();
        const auto it = values.find(prey->getSpecies());
        if (it != values.end())
            eater->addToQuantTraitValue(energy, it->second);
    }
    recordPreyEaten(site, 1.0f, eater, prey);
    return finishPrey(site, prey);
}

// ---- kinds ----

void registerConsumptionRules()
{
    addBehaviorKind<EatPreyBehRule>("Eat Prey");
    addBehaviorKind<ProbEatPreyBehRule>("Probabilistic Eat Prey");
    addBehaviorKind<EatDifferentValuePreyBehRule>("Eat Different Value Prey");
}

} // namespace ZylModel
