/*
 * Feeding rules: in one step an eater finds a single prey through a getter, and energy, nutrients
 * or bookkeeping values pass between prey, eater and site. The doRule bodies share one path:
 * resolve the eater and site, fetch a prey from the eater's position, give up if it is missing,
 * dead, the eater itself or out of reach, then apply the effect. Some rules remove the prey, while
 * partial eating and browsing leave it in place. The search is either the bound food getter or one
 * the rule owns, configures before use and resets afterwards. Parameters are created in the
 * constructors and deleted by the same class's destructor.
 */
#include "model/behavior/FeedingRules.h"

#include "model/behavior/BehaviorKind.h"
#include "model/behavior/BehaviorSupport.h"
#include "model/core/Environment.h"
#include "model/core/ModelSite.h"
#include "model/core/Species.h"
#include "model/core/ZylModelGlobals.h"
#include "model/organism/Draws.h"
#include "model/organism/SpeciesImp.h"
#include "model/organism/Trait.h"
#include "model/organism/TraitBase.h"
#include "model/param/ObjectParameters.h"
#include "model/param/ScalarParameters.h"
#include "model/param/StringParameters.h"
#include "model/param/TraitParameters.h"
#include "model/site/EnvironmentLayer.h"

#include <algorithm>
#include <cmath>
#include <list>

namespace ZylModel {

using jovTools::jovPosition;
using jovTools::jovString;

namespace {

// The eater's position as the reference position; one per stepping thread.
thread_local ReferencePoint tFeedingPoint;

// The trait's lowest and highest possible values map v onto [0, 1] (or
// [1, 0] inverted); a trait without a range gives 0.
float feedingScaledValue(QuantTraitImp *trait, float value, bool invert)
{
    const float lo = trait->getMinPossibleValue();
    const float hi = trait->getMaxPossibleValue();
    if (hi == lo)
        return 0.0f;
    // With a range of 1 to 5, a value of 2 gives 0.25, or 0.75 inverted. Nothing is clamped here:
    // a value of 7 in that range gives 1.5, so a caller that needs a bounded probability has to
    // bound it itself.
    return invert ? (hi - value) / (hi - lo) : (value - lo) / (hi - lo);
}

// Gives null for a missing trait as well as for one of another type, so callers need a single test
// before they scale by the trait's range.
QuantTraitImp *feedingQuantTrait(Trait *trait)
{
    if (!trait || trait->getTraitType() != QuantTraitType)
        return nullptr;
    return dynamic_cast<QuantTraitImp *>(trait);
}

// Compares squares, so no root is taken. The limit itself counts as reached: with a distance of 5,
// a prey at squared distance 25 is taken and one at 26 is not.
bool feedingInReach(float distance, const jovPosition &eater, Individual *prey)
{
    return distance * distance >= behaviorSquareDistance(eater, prey);
}

// The owned closest-individual search and its two parameters; null parts
// when the search kind is not known.
IndividualGetter *makeFeedingSearch(VisibleModel *model, SpeciesParameter *&species, FloatParameter *&distance)
{
    // The two parameters fetched below belong to the search, which is why the rules delete the
    // search but never these pointers. They are looked up by name, so the strings have to match
    // the search's own parameter names exactly.
    InfoGetter *made = InfoGetter::makeInfoGetter("Closest Individual Search (Single Species)", jovString(), model);
    auto *search = dynamic_cast<IndividualGetter *>(made);
    if (!search) {
        // An object of another class would otherwise leak; deleting null is harmless. The two
        // output references stay untouched on this path, so a caller must not use them when the
        // result is null.
        delete made;
        return nullptr;
    }
    species = dynamic_cast<SpeciesParameter *>(search->getParameter("Species to search for"));
    distance = dynamic_cast<FloatParameter *>(search->getParameter("Maximum search distance"));
    return search;
}

// Points the owned search at the rule's species and distance; a set (and its
// announcement) only when a value changes.
void configureFeedingSearch(SpeciesParameter *species, FloatParameter *distance, Species *wanted, float reach)
{
    // Either pointer can be null when the search has no parameter of that name; its setting is
    // then left alone.
    if (species && species->getSpecies() != wanted)
        species->setObject(wanted);
    if (distance && distance->getFloat() != reach)
        distance->setFloat(reach);
}

} // namespace

// ---- eat by trait ----

ProbEatByTraitBehRule1::ProbEatByTraitBehRule1(const jovString &ruleName, const jovString &nickname,
                                               VisibleModel *model, SpeciesImp *species)
    : EatPreyBehRule(ruleName, nickname, model, species)
{
    mSelectTrait = addSpeciesTraitParameter("Trait for selective eating");
    mSelectivity = addFloatParameter("Predator selectivity", false, 0.0f, 0.0f, 0.0f);
    mMinProbability = addFloatParameter("Minimum eat probability", true, 0.0f, 1.0f, 0.0f);
    mMaxProbability = addFloatParameter("Maximum eat probability", true, 0.0f, 1.0f, 1.0f);
    mInvert = addBoolParameter("Invert", false);
}

ProbEatByTraitBehRule1::~ProbEatByTraitBehRule1()
{
    delete mSelectTrait;
    delete mSelectivity;
    delete mMinProbability;
    delete mMaxProbability;
    delete mInvert;
}

// The chance to eat comes from the prey's trait: its place in the trait's range is raised to the
// selectivity and then held between the minimum and maximum probability. One random draw decides.
// The maximum is applied last, so it wins if the two limits are set the wrong way round.
bool ProbEatByTraitBehRule1::doRule(Individual *individual, SimulationSite *site)
{
    return guardRule([&] {
        IndividualImp *eater = behaviorIndividual(individual);
        SimulationSiteImp *here = behaviorSite(site);
        if (!eater || !here || !mFoodGetter)
            return true;
        Individual *prey =
            mFoodGetter->retrieveOneIndividual(here, tFeedingPoint.at(eater->position()), nullptr);
        // The getter makes its own choice of individual, so the rule checks it again: the find may
        // be absent, the eater itself, already dead, or farther off than this rule's prey distance
        // allows.
        if (!prey || prey == eater || !prey->isAlive() || !withinReach(eater, prey))
            return true;
        // Without a quantitative trait there is no range to scale by.
        QuantTraitImp *trait = feedingQuantTrait(mSelectTrait->getTrait());
        if (!trait)
            return true;
        const float b = feedingScaledValue(trait, prey->getQuantTraitValue(trait), mInvert->getBool());
        // Selectivity bends the curve. With b at 0.5, a selectivity of 1 leaves 0.5, 2 gives 0.25,
        // and 0 gives 1 for any b. A negative b, from a value below the trait's range, has no real
        // result for a fractional power and yields NaN.
        const float q = float(std::pow(double(b), double(mSelectivity->getFloat())));
        // If q is NaN the comparison inside std::max is false and the minimum probability comes
        // out, so p looks like an ordinary number. That is why q itself is tested below, and not
        // p.
        const float p = std::min(mMaxProbability->getFloat(), std::max(mMinProbability->getFloat(), q));
        // The draw is made all the same; a power that is not a number eats
        // nothing.
        const float r = Draws::random01();
        if (!std::isnan(q) && r <= p) {
            // The prey pointer is not used after this call; the energy gained comes from the
            // rule's own parameter and not from the prey.
            removePrey(here, prey);
            gainEnergy(eater, mEnergyValue->getFloat());
        }
        return true;
    });
}

ProbEatByTraitBehRule2::ProbEatByTraitBehRule2(const jovString &ruleName, const jovString &nickname,
                                               VisibleModel *model, SpeciesImp *species)
    : EatPreyBehRule(ruleName, nickname, model, species)
{
    mSelectTrait = addSpeciesTraitParameter("Trait for selective eating");
    mInvert = addBoolParameter("Invert", false);
}

ProbEatByTraitBehRule2::~ProbEatByTraitBehRule2()
{
    delete mSelectTrait;
    delete mInvert;
}

// The scaled trait value is used directly as the eating probability, with no power and no minimum
// or maximum. Unlike the first variant, the species the trait parameter names decides whether the
// eater's or the prey's value is read.
bool ProbEatByTraitBehRule2::doRule(Individual *individual, SimulationSite *site)
{
    return guardRule([&] {
        IndividualImp *eater = behaviorIndividual(individual);
        SimulationSiteImp *here = behaviorSite(site);
        Species *traitSpecies = mSelectTrait->getSpecies();
        QuantTraitImp *trait = feedingQuantTrait(mSelectTrait->getTrait());
        if (!eater || !here || !mFoodGetter || !traitSpecies || !trait)
            return true;
        Individual *prey =
            mFoodGetter->retrieveOneIndividual(here, tFeedingPoint.at(eater->position()), nullptr);
        if (!prey || prey == eater || !prey->isAlive() || !withinReach(eater, prey))
            return true;
        float value = 0.0f;
        // The eater is tested first, so when eater and prey are of the same species the eater's
        // value counts. A trait of some third species ends the rule before any random number is
        // drawn.
        if (traitSpecies == eater->getSpecies())
            value = eater->getQuantTraitValue(trait);
        else if (traitSpecies == prey->getSpecies())
            value = prey->getQuantTraitValue(trait);
        else
            return true;
        const float p = feedingScaledValue(trait, value, mInvert->getBool());
        if (p >= Draws::random01())
            processPrey(here, eater, prey, false);
        return true;
    });
}

// ---- own search ----

EatPreyNoIGBehRule::EatPreyNoIGBehRule(const jovString &ruleName, const jovString &nickname, VisibleModel *model,
                                       SpeciesImp *species)
    : EatPreyBehRule(ruleName, nickname, model, species)
{
    mSearchSpecies = addSpeciesParameter("Species to search for");
    // Also fills the two borrowed parameter pointers, which stay valid only as long as mOwnGetter
    // does. If the search could not be made, mOwnGetter is null and doRule does nothing.
    mOwnGetter = makeFeedingSearch(model, mGetterSpecies, mGetterDistance);
}

EatPreyNoIGBehRule::~EatPreyNoIGBehRule()
{
    delete mSearchSpecies;
    delete mOwnGetter;
}

// Deliberately reports nothing: this rule feeds through its own search, so an unbound food getter
// is no error here.
void EatPreyNoIGBehRule::checkBindings(std::vector<jovString> *) {}

bool EatPreyNoIGBehRule::doRule(Individual *individual, SimulationSite *site)
{
    return guardRule([&] {
        IndividualImp *eater = behaviorIndividual(individual);
        SimulationSiteImp *here = behaviorSite(site);
        if (!eater || !here || !mOwnGetter)
            return true;
        // Runs before every search, because the rule's species and distance parameters may have
        // been changed since the last step.
        configureFeedingSearch(mGetterSpecies, mGetterDistance, mSearchSpecies->getSpecies(), mDistance->getFloat());
        // The destructor resets the search on every way out from here, including the early return
        // below and an exception. It is declared after the null test, so the getter it holds is
        // never null.
        struct ResetAfter
        {
            IndividualGetter *getter;
            ~ResetAfter() { getter->resetGetter(); }
        } reset{mOwnGetter};
        Individual *prey = mOwnGetter->retrieveOneIndividual(here, tFeedingPoint.at(eater->position()), nullptr);
        if (!prey || prey == eater || !prey->isAlive() || !withinReach(eater, prey))
            return true;
        gainEnergy(eater, mEnergyValue->getFloat());
        // The record is made while the prey still exists, since the call receives its pointer.
        // Deletion has to stay after it, and the prey must not be touched from then on.
        recordPreyEaten(here, 1.0f, eater, prey);
        here->deleteIndividual(prey);
        mOwnGetter->killIndividual();
        return true;
    });
}

// ---- fat store ----

EatPreyStoreFatBehRule::EatPreyStoreFatBehRule(const jovString &ruleName, const jovString &nickname,
                                               VisibleModel *model, SpeciesImp *species)
    : EatPreyBehRule(ruleName, nickname, model, species)
{
    mFatTrait = addSpeciesTraitParameter("Fat storage trait");
    mIntakeTrait = addSpeciesTraitParameter("Recent energy intake trait");
    mEnergySpent = addFloatParameter("Energy spent per step", false, 0.0f, 0.0f, 1.0f);
    mFatFactor = addFloatParameter("Fat factor", false, 0.0f, 0.0f, 1.0f);
}

EatPreyStoreFatBehRule::~EatPreyStoreFatBehRule()
{
    delete mFatTrait;
    delete mIntakeTrait;
    delete mEnergySpent;
    delete mFatFactor;
}

// Eats if it can, then updates the fat store whether or not anything was eaten. The fat trait is
// overwritten with the sum of a sliding window of recent intakes, each relative to the energy
// spent per step. If the traits or the spending are unsuitable, the eating still stands and only
// the fat update is skipped.
bool EatPreyStoreFatBehRule::doRule(Individual *individual, SimulationSite *site)
{
    IndividualImp *eater = behaviorIndividual(individual);
    SimulationSiteImp *here = behaviorSite(site);
    if (!eater || !here)
        return true;
    // Stays zero when no prey is eaten, and that zero still enters the window, so the fat store
    // shrinks over steps without food.
    float intake = 0.0f;
    if (mFoodGetter) {
        Individual *prey =
            mFoodGetter->retrieveOneIndividual(here, tFeedingPoint.at(eater->position()), nullptr);
        if (prey && prey != eater && prey->isAlive() && withinReach(eater, prey)) {
            intake = mEnergyValue->getFloat();
            gainEnergy(eater, intake);
            recordPreyEaten(here, 1.0f, eater, prey);
            removePrey(here, prey);
        }
    }
    Trait *fat = mFatTrait->getTrait();
    Trait *window = mIntakeTrait->getTrait();
    const float spent = mEnergySpent->getFloat();
    // The window needs a list trait; a zero spending gives no ratio.
    if (!fat || !window || window->getTraitType() != QuantListTraitType || spent == 0.0f)
        return true;
    auto *listTrait = dynamic_cast<QuantListTrait *>(window);
    if (!listTrait)
        return true;
    // An intake of 6 with 2 spent and a fat factor of 0.5 gives 1.5.
    const float x = intake / spent * mFatFactor->getFloat();
    // An infinite or NaN entry would spoil every sum until it left the window, so such a step adds
    // nothing at all.
    if (!std::isfinite(x))
        return true;
    std::list<float> values = eater->getQuantListTraitValue(window);
    values.push_back(x);
    // Drops the oldest entry once the window is overfull. With a list size of 3, the values 1, 0,
    // 2 and a new 1.5 become 0, 2, 1.5, and the fat trait is set to 3.5. Only one entry is dropped
    // per step, so a list that starts out too long does not shrink.
    if (int(values.size()) > listTrait->getListSize())
        values.pop_front();
    float sum = 0.0f;
    for (float v : values)
        sum += v;
    eater->setQuantListTraitValue(window, values);
    eater->setQuantTraitValue(fat, sum);
    return true;
}

// ---- carbon and nutrients ----

EatMultiNutrientPreyBehRule::EatMultiNutrientPreyBehRule(const jovString &ruleName, const jovString &nickname,
                                                         VisibleModel *model, SpeciesImp *species)
    : BehaviorRule(ruleName, nickname, model, species)
{
    mDistance = addFloatParameter("Maximum prey distance", false, 0.0f, 0.0f, 0.0f);
    mEfficiency = addFloatParameter("Nutrient incorporation efficiency", false, 0.0f, 0.0f, 1.0f);
    mRecordSpeciesTrait = addSpeciesTraitParameter("Record prey species trait");
    mCarbonName = addStringParameter("Carbon name", jovString("Carbon"));
    mNutrientNames[0] = addStringParameter("Nutrient 1 name", jovString());
    mNutrientNames[1] = addStringParameter("Nutrient 2 name", jovString());
    mNutrientNames[2] = addStringParameter("Nutrient 3 name", jovString());
    mRatios[0] = addFloatParameter("Nutrient 1 ratio", false, 0.0f, 0.0f, 0.0f);
    mRatios[1] = addFloatParameter("Nutrient 2 ratio", false, 0.0f, 0.0f, 0.0f);
    mRatios[2] = addFloatParameter("Nutrient 3 ratio", false, 0.0f, 0.0f, 0.0f);
    mVolumeTrait = addSiteTraitParameter("Site volume trait");
}

EatMultiNutrientPreyBehRule::~EatMultiNutrientPreyBehRule()
{
    delete mDistance;
    delete mEfficiency;
    delete mRecordSpeciesTrait;
    delete mCarbonName;
    for (int i = 0; i < 3; ++i) {
        delete mNutrientNames[i];
        delete mRatios[i];
    }
    delete mVolumeTrait;
}

// Both the class and the info type must fit. A getter that fails, null included, leaves the
// earlier binding in place and is reported only if the caller passed an error list.
void EatMultiNutrientPreyBehRule::setInfoGetter(const jovString &useName, InfoGetter *getter,
                                                std::vector<jovString> *errors)
{
    if (useName == "Food getter") {
        auto *individuals = dynamic_cast<IndividualGetter *>(getter);
        if (individuals && getter->getInfoType() == IndividualInfo)
            mFoodGetter = individuals;
        else if (errors)
            errors->push_back(
                "Food getter for Eat Multi Nutrient Prey behavior rule was not the right kind of info getter");
        return;
    }
    if (errors)
        errors->push_back("Unrecognized name '" + useName + "' for the info getter in Eat Multi Nutrient Prey behavior rule");
}

InfoGetterUseNameVecHolder *EatMultiNutrientPreyBehRule::getInfoGetters()
{
    // A new holder is made on each call and the rule keeps no pointer to it.
    auto *holder = new InfoGetterUseNameVecHolder;
    holder->add("Food getter", mFoodGetter);
    return holder;
}

void EatMultiNutrientPreyBehRule::checkBindings(std::vector<jovString> *errors)
{
    if (!mFoodGetter)
        reportUnboundRole("Food getter", errors);
}

// Works in two passes. The first lowers a local carbon amount until it fits the scarcest nutrient;
// the second cuts the other nutrients to match it. Nutrients that are absent or have a ratio of
// zero or less take no part. The nutrient amounts are changed through their references.
void EatMultiNutrientPreyBehRule::limitGrowth(bool has1, bool has2, bool has3, float &carbon, float &n1, float &n2,
                                              float &n3) const
{
    const bool present[3] = {has1, has2, has3};
    float *amounts[3] = {&n1, &n2, &n3};
    float limited = carbon;
    for (int i = 0; i < 3; ++i) {
        if (!present[i])
            continue;
        const float ratio = mRatios[i]->getFloat();
        // With carbon 100, nutrient 1 at 10 with ratio 5, and nutrient 2 at 4 with ratio 20: 100 /
        // 10 exceeds 5, so limited drops to 50, and 50 / 4 is below 20, so it stays there. A
        // nutrient amount of zero makes the quotient infinite for positive carbon and brings
        // limited down to 0.
        if (ratio > 0.0f && limited / *amounts[i] > ratio)
            limited = ratio * *amounts[i];
    }
    for (int i = 0; i < 3; ++i) {
        const float ratio = mRatios[i]->getFloat();
        // Carrying on that example, nutrient 1 may keep 50 / 5 = 10 and is unchanged, while
        // nutrient 2 is cut from 4 to 50 / 20 = 2.5.
        if (ratio > 0.0f && present[i] && *amounts[i] > limited / ratio)
            *amounts[i] = limited / ratio;
    }
}

// Reads all it needs from the prey first, then deletes it, then credits the eater and releases the
// nutrients not incorporated into the site. The order matters, because the prey's traits and
// species cannot be read after the deletion.
bool EatMultiNutrientPreyBehRule::doRule(Individual *individual, SimulationSite *site)
{
    IndividualImp *eater = behaviorIndividual(individual);
    SimulationSiteImp *here = behaviorSite(site);
    if (!eater || !here || !mFoodGetter)
        return true;
    Individual *found = mFoodGetter->retrieveOneIndividual(here, tFeedingPoint.at(eater->position()), nullptr);
    IndividualImp *prey = behaviorIndividual(found);
    if (!prey || prey == eater || !prey->isAlive() || !feedingInReach(mDistance->getFloat(), eater->position(), prey))
        return true;
    const jovString &carbonName = mCarbonName->getString();
    bool present[3];
    float amounts[3];
    for (int i = 0; i < 3; ++i) {
        // A slot without a name counts as absent and is skipped in the ratios, the eater's gain
        // and the release alike.
        present[i] = !mNutrientNames[i]->getString().IsEmpty();
        amounts[i] = present[i] ? prey->getQuantTraitValue(mNutrientNames[i]->getString()) : 0.0f;
    }
    const float carbon = prey->getQuantTraitValue(carbonName);
    float carbonKept = carbon;
    // The full amounts are kept apart from the limited ones, since the release below is worked out
    // from what the prey held and not from what could be used.
    float taken[3] = {amounts[0], amounts[1], amounts[2]};
    limitGrowth(present[0], present[1], present[2], carbonKept, taken[0], taken[1], taken[2]);
    const float efficiency = mEfficiency->getFloat();
    if (Trait *record = mRecordSpeciesTrait->getTrait()) {
        if (Species *species = prey->getSpecies())
            eater->setDiscreteTraitValue(record, species->getName());
    }
    here->deleteIndividual(prey);
    mFoodGetter->killIndividual();
    eater->addToQuantTraitValue(carbonName, efficiency * carbonKept);
    // Stays 1 when no volume site or trait is set or that site is not running, so the release is
    // then added undivided.
    float volume = 1.0f;
    ModelSite *volumeSite = mVolumeTrait->getSite();
    Trait *volumeTrait = mVolumeTrait->getTrait();
    if (volumeSite && volumeTrait) {
        SimulationSite *running = volumeSite->getSimulationSite();
        volume = running ? running->getQuantTraitValue(volumeTrait) : 1.0f;
    }
    for (int i = 0; i < 3; ++i) {
        if (!present[i])
            continue;
        const jovString &name = mNutrientNames[i]->getString();
        // If the prey held 10, 8 could be used and the efficiency is 0.5, the eater gains 4 and
        // the other 6 go to the site; at a volume of 2 the site trait rises by 3.
        eater->addToQuantTraitValue(name, efficiency * taken[i]);
        // A release into no volume would be infinite: it is kept back.
        const float release = (amounts[i] - efficiency * taken[i]) / volume;
        if (volume != 0.0f && std::isfinite(release))
            here->addToQuantTraitValue(name, release);
    }
    return true;
}

// ---- partial eating ----

PartiallyEatPreyBehRule::PartiallyEatPreyBehRule(const jovString &ruleName, const jovString &nickname,
                                                 VisibleModel *model, SpeciesImp *species)
    : EatPreyBehRule(ruleName, nickname, model, species)
{
    mPreyNutrientTrait = addSpeciesTraitParameter("Prey nutrient trait");
    mEaterNutrientTrait = addSpeciesTraitParameter("Individual Nutrient Trait");
    mEfficiency = addFloatParameter("Nutrient incorporation efficiency", false, 0.0f, 0.0f, 1.0f);
    mAmount = addFloatParameter("Amount nutrient to take", false, 0.0f, 0.0f, 1.0f);
}

PartiallyEatPreyBehRule::~PartiallyEatPreyBehRule()
{
    delete mPreyNutrientTrait;
    delete mEaterNutrientTrait;
    delete mEfficiency;
    delete mAmount;
}

// Moves nutrient from a living prey to the eater and returns the amount taken from the prey,
// before efficiency. A result of -1 means no prey was eaten from, while 0 is a valid meal from an
// empty one. The found pointer may be set even on failure, so callers should use it only when the
// result is not negative.
float PartiallyEatPreyBehRule::takeNutrient(IndividualImp *eater, SimulationSiteImp *site, Individual *&found,
                                            bool recordSpecies)
{
    if (!mFoodGetter)
        return -1.0f;
    found = mFoodGetter->retrieveOneIndividual(site, tFeedingPoint.at(eater->position()), nullptr);
    IndividualImp *prey = behaviorIndividual(found);
    if (!prey || prey == eater || !prey->isAlive() || !withinReach(eater, prey))
        return -1.0f;
    Trait *preyTrait = mPreyNutrientTrait->getTrait();
    Trait *eaterTrait = mEaterNutrientTrait->getTrait();
    float amount = mAmount->getFloat();
    const float held = prey->getQuantTraitValue(preyTrait);
    // The prey cannot give more than it holds: asked for 5 from a prey with 3, the rule takes 3
    // and leaves 0. At an efficiency of 0.5 the eater gains 1.5, and 3 is returned.
    if (amount > held)
        amount = held;
    const float had = eater->getQuantTraitValue(eaterTrait);
    if (recordSpecies) {
        if (Trait *record = mRecordSpeciesTrait->getTrait()) {
            if (Species *species = prey->getSpecies())
                eater->setDiscreteTraitValue(record, species->getName());
        }
    }
    prey->setQuantTraitValue(preyTrait, held - amount);
    eater->setQuantTraitValue(eaterTrait, had + amount * mEfficiency->getFloat());
    return amount;
}

bool PartiallyEatPreyBehRule::doRule(Individual *individual, SimulationSite *site)
{
    return guardRule([&] {
        IndividualImp *eater = behaviorIndividual(individual);
        SimulationSiteImp *here = behaviorSite(site);
        if (!eater || !here)
            return true;
        Individual *prey = nullptr;
        const float amount = takeNutrient(eater, here, prey, false);
        // Zero passes, so a meal from an emptied prey is still recorded; only the -1 for no meal
        // is left out.
        if (amount >= 0.0f)
            recordPreyEaten(here, amount, eater, prey);
        return true;
    });
}

BlueJayEatBehRule::BlueJayEatBehRule(const jovString &ruleName, const jovString &nickname, VisibleModel *model,
                                     SpeciesImp *species)
    : PartiallyEatPreyBehRule(ruleName, nickname, model, species)
{
    mCountTraits[0] = addSiteTraitParameter("Number eaten trait 1");
    mCountTraits[1] = addSiteTraitParameter("Number eaten trait 2");
    mCountTraits[2] = addSiteTraitParameter("Number eaten trait 3");
    mEnvironment = addEnvironmentParameter("Environment");
    mStates = addStringVectorParameter("Environment states for placement");
}

BlueJayEatBehRule::~BlueJayEatBehRule()
{
    for (SiteTraitParameter *count : mCountTraits)
        delete count;
    delete mEnvironment;
    delete mStates;
}

// Eats as the parent rule does, with the prey's species noted on the eater, then adds the amount
// to one of three site traits, chosen by the environment state where the prey is.
bool BlueJayEatBehRule::doRule(Individual *individual, SimulationSite *site)
{
    IndividualImp *eater = behaviorIndividual(individual);
    SimulationSiteImp *here = behaviorSite(site);
    if (!eater || !here)
        return true;
    Individual *prey = nullptr;
    const float amount = takeNutrient(eater, here, prey, true);
    Environment *environment = mEnvironment->getEnvironment();
    // The nutrient has already moved by this point, so a missing environment or layer loses only
    // the site count, not the meal.
    if (amount < 0.0f || !environment)
        return true;
    auto *layer = dynamic_cast<DiscreteGridEnvLayer *>(here->getGridEnvLayer(environment));
    if (!layer)
        return true;
    // The prey is still in place after partial eating, so its position can be read here; it is the
    // prey's spot that counts, not the eater's.
    const jovPosition at = prey->getPosition();
    const jovString &state = layer->getStringValueAtPoint(at.x, at.y);
    const std::vector<jovString> &states = mStates->getStrings();
    // The position in the state list picks the trait: a prey on the second listed state adds to
    // the second trait. States past the third are ignored, and a state listed twice counts only at
    // its first place.
    for (size_t i = 0; i < 3 && i < states.size(); ++i) {
        if (states[i] == state) {
            if (Trait *count = mCountTraits[i]->getTrait())
                here->addToQuantTraitValue(count, amount);
            break;
        }
    }
    return true;
}

// ---- browsing ----

BrowsePreyBehRule::BrowsePreyBehRule(const jovString &ruleName, const jovString &nickname, VisibleModel *model,
                                     SpeciesImp *species)
    : EatPreyBehRule(ruleName, nickname, model, species)
{
    mEaterNutrientTrait = addSpeciesTraitParameter("Individual Nutrient Trait");
    mUptake = addFloatParameter("Uptake rate", false, 0.0f, 0.0f, 1.0f);
}

BrowsePreyBehRule::~BrowsePreyBehRule()
{
    delete mEaterNutrientTrait;
    delete mUptake;
}

// The eater gains a fixed uptake and the prey's own traits are neither read nor lowered. The meal
// is recorded even when no nutrient trait is set.
bool BrowsePreyBehRule::doRule(Individual *individual, SimulationSite *site)
{
    IndividualImp *eater = behaviorIndividual(individual);
    SimulationSiteImp *here = behaviorSite(site);
    if (!eater || !here || !mFoodGetter)
        return true;
    Individual *prey = mFoodGetter->retrieveOneIndividual(here, tFeedingPoint.at(eater->position()), nullptr);
    if (!prey || prey == eater || !prey->isAlive() || !withinReach(eater, prey))
        return true;
    const float uptake = mUptake->getFloat();
    if (Trait *trait = mEaterNutrientTrait->getTrait())
        eater->setQuantTraitValue(trait, eater->getQuantTraitValue(trait) + uptake);
    recordPreyEaten(here, uptake, eater, prey);
    return true;
}

// Built on BehaviorRule directly, so it brings its own distance parameter and tests reach with
// feedingInReach instead of the withinReach used by the EatPreyBehRule family.
BrowsePreyNoIGBehRule::BrowsePreyNoIGBehRule(const jovString &ruleName, const jovString &nickname,
                                             VisibleModel *model, SpeciesImp *species)
    : BehaviorRule(ruleName, nickname, model, species)
{
    mEaterNutrientTrait = addSpeciesTraitParameter("Individual Nutrient Trait");
    mUptake = addFloatParameter("Uptake rate", false, 0.0f, 0.0f, 1.0f);
    mDistance = addFloatParameter("Maximum prey distance", false, 0.0f, 0.0f, 0.0f);
    mSearchSpecies = addSpeciesParameter("Species to search for");
    mOwnGetter = makeFeedingSearch(model, mGetterSpecies, mGetterDistance);
}

BrowsePreyNoIGBehRule::~BrowsePreyNoIGBehRule()
{
    delete mEaterNutrientTrait;
    delete mUptake;
    delete mDistance;
    delete mSearchSpecies;
    delete mOwnGetter;
}

bool BrowsePreyNoIGBehRule::doRule(Individual *individual, SimulationSite *site)
{
    IndividualImp *eater = behaviorIndividual(individual);
    SimulationSiteImp *here = behaviorSite(site);
    if (!eater || !here || !mOwnGetter)
        return true;
    const float reach = mDistance->getFloat();
    configureFeedingSearch(mGetterSpecies, mGetterDistance, mSearchSpecies->getSpecies(), reach);
    // Resets the owned search on each return below, whether or not a prey was found.
    struct ResetAfter
    {
        IndividualGetter *getter;
        ~ResetAfter() { getter->resetGetter(); }
    } reset{mOwnGetter};
    Individual *prey = mOwnGetter->retrieveOneIndividual(here, tFeedingPoint.at(eater->position()), nullptr);
    // Reach is tested again although the search was given the same distance, which also covers a
    // search whose distance parameter was not found.
    if (!prey || prey == eater || !prey->isAlive() || !feedingInReach(reach, eater->position(), prey))
        return true;
    if (Trait *trait = mEaterNutrientTrait->getTrait())
        eater->setQuantTraitValue(trait, eater->getQuantTraitValue(trait) + mUptake->getFloat());
    return true;
}

// ---- kinds ----

void registerFeedingRules()
{
    addBehaviorKind<ProbEatByTraitBehRule1>("Probabilistic Eat By Trait");
    addBehaviorKind<ProbEatByTraitBehRule2>("Probabilistic Eat By Trait 2");
    addBehaviorKind<EatPreyNoIGBehRule>("Eat Prey No IG");
    addBehaviorKind<EatPreyStoreFatBehRule>("Eat Prey and Store Fat");
    addBehaviorKind<EatMultiNutrientPreyBehRule>("Eat Multi Nutrient Prey");
    addBehaviorKind<PartiallyEatPreyBehRule>("Partially Eat Prey");
    addBehaviorKind<BlueJayEatBehRule>("Blue Jay Eat");
    addBehaviorKind<BrowsePreyBehRule>("Browse Prey");
    addBehaviorKind<BrowsePreyNoIGBehRule>("Browse Prey No IG");
}

} // namespace ZylModel
