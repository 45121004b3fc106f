/*
 * Five behaviour rules that each act on one individual per call: they step one of its traits,
 * remove it, or put an individual of another species in its place. A rule's constructor creates
 * its parameters and its doRule reads them afresh on each run, inside the function handed to
 * guardRule. That function gives false just after the individual has been removed and true on its
 * other normal exits, including those where a missing trait or individual means nothing was done.
 * registerClickSpeciesRules makes the rules available under their names.
 */
#include "model/behavior/other/ClickSpeciesRules.h"

#include "model/behavior/BehaviorKind.h"
#include "model/behavior/BehaviorSupport.h"
#include "model/core/ModelSite.h"
#include "model/core/ZylModelException.h"
#include "model/organism/Draws.h"
#include "model/organism/Trait.h"
#include "model/param/ObjectParameters.h"
#include "model/param/ScalarParameters.h"
#include "model/param/TraitParameters.h"

#include <cmath>

namespace ZylModel {

using jovTools::jovPosition;
using jovTools::jovString;

namespace {

// Adds one to the pair's trait on the site the pair names; nothing when it
// names no running site or no trait.
void countOnNamedSite(SiteTraitParameter *counter)
{
    Trait *trait = counter->getTrait();
    ModelSite *named = counter->getSite();
    // The trait and the named site are both tested before the site is asked for its running
    // simulation, so an unset half of the pair ends here without a null being followed.
    if (SimulationSiteImp *running = (trait && named) ? behaviorSite(named->getSimulationSite()) : nullptr)
        running->incrementQuantTraitValue(trait);
}

// Removes the individual and puts a new individual of the species (when
// one is set) where it was.
void replaceBySpecies(IndividualImp *self, SimulationSite *site, Species *species)
{
    // The position is copied out first because self must not be touched after deleteIndividual.
    // For the same reason, callers return straight after this function.
    jovPosition at = self->getPosition();
    site->deleteIndividual(self);
    if (species)
        site->createIndividual(species, at, EitherGender, false);
}

} // namespace

// ---- Custom Increment Trait ----

CustomIncTraitValBehRule::CustomIncTraitValBehRule(const jovString &ruleName, const jovString &nickname,
                                                   VisibleModel *model, SpeciesImp *species)
    : BehaviorRule(ruleName, nickname, model, species)
{
    initParameters();
}

// The rule owns the parameters that initParameters stored, so a parameter added there needs its
// delete here.
CustomIncTraitValBehRule::~CustomIncTraitValBehRule()
{
    delete mTrait;
    delete mNotRandom;
    delete mMaxTrait;
    delete mSlope;
    delete mIntercept;
    delete mClicks;
    delete mKills;
}

void CustomIncTraitValBehRule::initParameters()
{
    mTrait = addSpeciesTraitParameter("Trait to increment");
    mNotRandom = addBoolParameter("Not random", true);
    mMaxTrait = addSpeciesTraitParameter("Max value trait");
    mSlope = addFloatParameter("Slope", false, 0.0f, 0.0f, 1.0f);
    mIntercept = addFloatParameter("Intercept", false, 0.0f, 0.0f, 0.0f);
    mClicks = addSiteTraitParameter("Clicks trait");
    mKills = addSiteTraitParameter("Kills trait");
}

bool CustomIncTraitValBehRule::doRule(Individual *individual, SimulationSite *site)
{
    return guardRule([&] {
        // The click is counted before the checks below, so a use counts even when there is no
        // individual or no trait to raise.
        countOnNamedSite(mClicks);
        IndividualImp *self = behaviorIndividual(individual);
        Trait *trait = mTrait->getTrait();
        if (!self || !trait)
            return true;
        self->incrementQuantTraitValue(trait);
        // Read after the increment, so the limit test already includes this use.
        const float value = self->getQuantTraitValue(trait);
        Trait *maxTrait = mMaxTrait->getTrait();
        const float most = maxTrait ? self->getQuantTraitValue(maxTrait) : NoTraitValue;
        // With a max trait of 5, slope 2 and intercept 1 the limit is 11: a trait at 10 is raised
        // to 11 by this use and the individual goes. Without a max trait, NoTraitValue passes
        // through the same formula. Without a site the trait is still raised but nobody is
        // removed.
        if (site && value >= most * mSlope->getFloat() + mIntercept->getFloat()) {
            site->deleteIndividual(individual);
            // Uses just the parameter's own site and trait, so it may run after the individual is
            // gone.
            countOnNamedSite(mKills);
            return false;
        }
        return true;
    });
}

// ---- Flap ----

FlapBehRule::FlapBehRule(const jovString &ruleName, const jovString &nickname, VisibleModel *model,
                         SpeciesImp *species)
    : BehaviorRule(ruleName, nickname, model, species)
{
    initParameters();
}

FlapBehRule::~FlapBehRule()
{
    delete mTrait;
}

void FlapBehRule::initParameters()
{
    mTrait = addSpeciesTraitParameter("Flap position trait");
}

bool FlapBehRule::doRule(Individual *individual, SimulationSite *)
{
    return guardRule([&] {
        IndividualImp *self = behaviorIndividual(individual);
        Trait *trait = mTrait->getTrait();
        if (!self || !trait)
            return true;
        // The order of this table is the order of the cycle; it is static so that the strings are
        // built once and not at each run.
        static const jovString states[] = {"1", "2", "3", "4"};
        const jovString state = self->getDiscreteTraitValue(trait);
        // Starts as the current state, so a value outside the table is written back as it was.
        jovString next = state;
        for (int i = 0; i < 4; ++i) {
            if (state == states[i]) {
                // The remainder closes the cycle: "4" sits at index 3, and (3 + 1) % 4 gives index
                // 0, which is "1".
                next = states[(i + 1) % 4];
                break;
            }
        }
        // A refused value becomes an exception, thrown inside the guarded function so that
        // guardRule is the first to see it.
        if (!self->setDiscreteTraitValue(trait, next))
            throw ZylModelException("Simulation error");
        return true;
    });
}

// ---- Animate ----

AnimateTraitBehRule::AnimateTraitBehRule(const jovString &ruleName, const jovString &nickname, VisibleModel *model,
                                         SpeciesImp *species)
    : BehaviorRule(ruleName, nickname, model, species)
{
    initParameters();
}

AnimateTraitBehRule::~AnimateTraitBehRule()
{
    delete mTrait;
    delete mImages;
}

void AnimateTraitBehRule::initParameters()
{
    mTrait = addSpeciesTraitParameter("Trait to increment");
    mImages = addIntParameter("Number of images", true, 0, 32767, 1);
}

bool AnimateTraitBehRule::doRule(Individual *individual, SimulationSite *)
{
    return guardRule([&] {
        IndividualImp *self = behaviorIndividual(individual);
        Trait *trait = mTrait->getTrait();
        if (!self || !trait)
            return true;
        const float value = self->getQuantTraitValue(trait);
        // Truncation lets a fractional value match its image: with 3 images the last is 2, so 2.7
        // also restarts at exactly 0, dropping the fraction. With one image the last is 0, and a
        // trait at 0 stays there.
        if (std::trunc(value) == float(mImages->getInt() - 1))
            self->setQuantTraitValue(trait, 0.0f);
        else
            self->incrementQuantTraitValue(trait);
        return true;
    });
}

// ---- Change Species ----

ChangeSpeciesRule::ChangeSpeciesRule(const jovString &ruleName, const jovString &nickname, VisibleModel *model,
                                     SpeciesImp *species)
    : BehaviorRule(ruleName, nickname, model, species)
{
    initParameters();
}

ChangeSpeciesRule::~ChangeSpeciesRule()
{
    delete mSpecies;
    delete mProbability;
    delete mCopyValues;
}

void ChangeSpeciesRule::initParameters()
{
    mSpecies = addSpeciesParameter("Species");
    mProbability = addFloatParameter("Transition probability", true, 0.0f, 32767.0f, 1.0f);
    mCopyValues = addBoolParameter("Copy parent trait values", false);
}

bool ChangeSpeciesRule::doRule(Individual *individual, SimulationSite *site)
{
    return guardRule([&] {
        IndividualImp *self = behaviorIndividual(individual);
        if (!self || !site)
            return true;
        // A draw of 0.2 against a probability of 0.25 goes on, while 0.25 or more leaves the
        // individual alone. The draw comes before the species check, so it is used up even if the
        // target turns out to be the individual's own species; swapping the two would change how
        // many draws a run consumes.
        if (Draws::random01() >= mProbability->getFloat())
            return true;
        Species *target = mSpecies->getSpecies();
        // An individual already of the target species is kept, not recreated. A null target
        // differs from a real species and so goes on to replaceBySpecies, which then removes
        // without creating.
        if (target == self->getSpecies())
            return true;
        replaceBySpecies(self, site, target);
        return false;
    });
}

// ---- Trait Threshold Change Species ----

TraitThresholdChangeSpeciesRule::TraitThresholdChangeSpeciesRule(const jovString &ruleName,
                                                                 const jovString &nickname, VisibleModel *model,
                                                                 SpeciesImp *species)
    : BehaviorRule(ruleName, nickname, model, species)
{
    initParameters();
}

TraitThresholdChangeSpeciesRule::~TraitThresholdChangeSpeciesRule()
{
    delete mSpecies;
    delete mTrait;
    delete mValue;
    delete mAbove;
    delete mCopyValues;
}

void TraitThresholdChangeSpeciesRule::initParameters()
{
    mSpecies = addSpeciesParameter("Species");
    mTrait = addSpeciesTraitParameter("Death trait");
    mValue = addFloatParameter("Trait value", false, 0.0f, 0.0f, 0.0f);
    mAbove = addBoolParameter("Above Max?", true);
    mCopyValues = addBoolParameter("Copy parent trait values", false);
}

bool TraitThresholdChangeSpeciesRule::doRule(Individual *individual, SimulationSite *site)
{
    return guardRule([&] {
        IndividualImp *self = behaviorIndividual(individual);
        if (!self || !site)
            return true;
        Trait *trait = mTrait->getTrait();
        const float value = trait ? self->getQuantTraitValue(trait) : NoTraitValue;
        const float threshold = mValue->getFloat();
        // This is the test for staying. At a threshold of 10, a value of 9 is replaced only
        // without "Above Max?" and 11 only with it, while exactly 10 is replaced in both modes.
        if (mAbove->getBool() ? threshold > value : value > threshold)
            return true;
        Species *target = mSpecies->getSpecies();
        if (target == self->getSpecies())
            return true;
        replaceBySpecies(self, site, target);
        return false;
    });
}

void registerClickSpeciesRules()
{
    // The text is the name a rule is registered under and need not resemble its class: "Animate"
    // stands for AnimateTraitBehRule.
    addBehaviorKind<CustomIncTraitValBehRule>("Custom Increment Trait");
    addBehaviorKind<FlapBehRule>("Flap");
    addBehaviorKind<AnimateTraitBehRule>("Animate");
    addBehaviorKind<ChangeSpeciesRule>("Change Species");
    addBehaviorKind<TraitThresholdChangeSpeciesRule>("Trait Threshold Change Species");
}

} // namespace ZylModel
