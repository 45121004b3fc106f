/*
 * Steps individuals that react to their neighbours, one rule by matching a discrete state and the
 * other by flashing in response to light. The matching rule reads up to three neighbours from its
 * getter and writes one trait. The flashing rule first sums the light of individuals that lit up
 * one timestep earlier, using a list shared by the species on a site, then advances countdown and
 * excitation and writes them back. The last-firing trait links the two halves: a flash stores the
 * current timestep there, and the light sum of the next step looks for it.
 */
#include "model/pack/collective/NeighborStateRules.h"

#include "model/behavior/BehaviorSupport.h"
#include "model/core/ZylModelException.h"
#include "model/organism/Draws.h"
#include "model/organism/SpeciesImp.h"
#include "model/organism/Trait.h"
#include "model/param/ScalarParameters.h"
#include "model/param/TraitParameters.h"

#include <climits>
#include <cmath>

namespace ZylModel {

using jovTools::jovPosition;
using jovTools::jovString;

namespace {

const jovString &blinkYesState()
{
    static const jovString yes("Yes");
    return yes;
}

const jovString &blinkNoState()
{
    static const jovString no("No");
    return no;
}

// Truncation toward zero, held within the int range (0 for not a number).
int blinkTruncatedInt(double x)
{
    // Only not-a-number differs from itself. The limits below are needed because converting an
    // out-of-range double to int is undefined in C++.
    if (!(x == x))
        return 0;
    if (x >= double(INT_MAX))
        return INT_MAX;
    if (x <= double(INT_MIN))
        return INT_MIN;
    return int(x);
}

// Truncation, plus 1 when the fraction is at least one half; within the int
// range.
int blinkRoundedInt(float value)
{
    const int whole = blinkTruncatedInt(value);
    // A value of 2.5 has whole 2 and a fraction of 0.5, giving 3, while -2.5 gives -2 because its
    // fraction is negative. INT_MAX is left out since adding 1 would overflow.
    if (whole != INT_MAX && double(value) - double(whole) >= 0.5)
        return whole + 1;
    return whole;
}

float blinkLastFiringOf(IndividualImp *individual, Trait *trait)
{
    return individual->TraitValueOwnerImp::getQuantTraitValue(trait);
}

// The light one flasher gives at the squared distance.
inline float blinkLightAt(float squaredDistance)
{
    // Adding 1 keeps the result finite at distance zero: 100 there, and 10 at distance 3, where
    // the squared distance is 9.
    return 100.0f / (squaredDistance + 1.0f);
}

} // namespace

// ---- "Match Neighbor State" ----

MatchNeighborStateBehRule::MatchNeighborStateBehRule(const jovString &ruleName, const jovString &nickname,
                                                     VisibleModel *model, SpeciesImp *species)
    : NeighborGetterRule(ruleName, nickname, model, species)
{
    mStateTrait = addSpeciesTraitParameter("State Trait");
    mCoolTrait = addSpeciesTraitParameter("Cool Trait");
    mChanceMatchTwo = addFloatParameter("Chance Match 2 Neighbors", false, 0.0f, 0.0f, 0.0f);
}

MatchNeighborStateBehRule::~MatchNeighborStateBehRule()
{
    // A parameter added in the constructor also needs its delete here.
    delete mStateTrait;
    delete mCoolTrait;
    delete mChanceMatchTwo;
}

bool MatchNeighborStateBehRule::doRule(Individual *individual, SimulationSite *site)
{
    return guardRule([&] {
        IndividualImp *self = behaviorIndividual(individual);
        SimulationSiteImp *here = behaviorSite(site);
        Trait *stateTrait = behaviorTraitOfType(mStateTrait, DiscreteTraitType);
        if (!self || !here || !stateTrait || !mNeighborGetter)
            return true;
        if (here->getTimestep() % 2 == 0)
            return true;

        jovString state = self->getDiscreteTraitValue(stateTrait);
        Trait *coolTrait = behaviorTraitOfType(mCoolTrait, DiscreteTraitType);
        const bool cool = coolTrait && self->getDiscreteTraitValue(coolTrait) == blinkYesState();

        // The states of the first three neighbours; a missing one agrees
        // with nothing.
        jovString states[3];
        int count = 0;
        for (Individual *neighbor : neighborsOf(self, here)) {
            if (neighbor == self)
                continue;
            states[count] = static_cast<IndividualImp *>(neighbor)->getDiscreteTraitValue(stateTrait);
            // Stopping at three also keeps the index inside states.
            if (++count == 3)
                break;
        }
        if (count == 0)
            return true;
        // The count checks come first so that an unfilled entry never matches. With two neighbours
        // agree(0, 2) is false, so two equal states lead to the chance branch and not to the
        // certain one.
        const auto agree = [&](int i, int j) { return i < count && j < count && states[i] == states[j]; };

        if (cool) {
            if (count == 3 && state == states[0] && state == states[1] && state == states[2]) {
                const std::vector<jovString> choices = static_cast<DiscreteTrait *>(stateTrait)->getStates();
                if (!choices.empty())
                    state = choices[Draws::randomInt(unsigned(choices.size()))];
            }
        } else if (agree(0, 1) && agree(0, 2)) {
            state = states[0];
        } else if (agree(0, 1) || agree(0, 2)) {
            if (Draws::random01() < mChanceMatchTwo->getFloat())
                state = states[0];
        } else if (agree(1, 2)) {
            if (Draws::random01() < mChanceMatchTwo->getFloat())
                state = states[1];
        }
        // Also reached without any agreement, in which case the individual's own state is written
        // back.
        if (!self->setDiscreteTraitValue(stateTrait, state))
            throw ZylModelException("Simulation error");
        return false;
    });
}

// ---- the flashers of the previous step ----

bool FlasherList::current(SimulationSiteImp *site, Species *species, Trait *trait, unsigned int timestep,
                          const std::list<Individual *> *members) const
{
    // A changed freed mark forces a rebuild before stored pointers to freed individuals can be
    // read. Growth shows as a larger size or another last member, so one removal plus one append,
    // which leave the size equal, are still noticed. A list that only shrank may pass, because
    // lightSeen checks each entry again.
    return mValid && site == mSite && species == mSpecies && trait == mTrait && timestep == mTimestep &&
           SimulationSiteImp::individualsFreedMark() == mFreedMark && members->size() <= mMemberCount &&
           (members->empty() ? nullptr : members->back()) == mLastMember;
}

float FlasherList::lightSeen(SimulationSiteImp *site, Species *species, Individual *focal, Trait *lastFiringTrait,
                             unsigned int timestep)
{
    const std::list<Individual *> *members = site->getIndividuals(species);
    // Timestep 0 has no earlier step, and the unsigned subtraction below would wrap around.
    if (!members || timestep == 0)
        return 0.0f;
    const float previous = float(timestep - 1u);
    if (!current(site, species, lastFiringTrait, timestep, members)) {
        mFlashers.clear();
        // Focal is not left out here, since the list also serves the other individuals of the
        // species in this timestep.
        for (Individual *member : *members) {
            auto *other = static_cast<IndividualImp *>(member);
            if (blinkLastFiringOf(other, lastFiringTrait) == previous)
                mFlashers.push_back(other);
        }
        mSite = site;
        mSpecies = species;
        mTrait = lastFiringTrait;
        mTimestep = timestep;
        mFreedMark = SimulationSiteImp::individualsFreedMark();
        mMemberCount = members->size();
        mLastMember = members->empty() ? nullptr : members->back();
        mValid = true;
    }
    const jovPosition &at = static_cast<IndividualImp *>(focal)->position();
    float light = 0.0f;
    for (IndividualImp *other : mFlashers) {
        // Entries can change after they were listed: an individual that has lit up again in this
        // step now holds the current timestep and no longer counts.
        if (other == focal || !other->isAlive() || other->getSpeciesImp() != species ||
            blinkLastFiringOf(other, lastFiringTrait) != previous)
            continue;
        // Added in the site's order, since float sums can round differently in another order.
        light += blinkLightAt(other->position().getSquareDistanceTo(at));
    }
    return light;
}

float FlasherList::lightSeenByScan(SimulationSiteImp *site, Species *species, Individual *focal,
                                   Trait *lastFiringTrait, unsigned int timestep)
{
    const std::list<Individual *> *members = site->getIndividuals(species);
    if (!members || timestep == 0)
        return 0.0f;
    const float previous = float(timestep - 1u);
    const jovPosition &at = static_cast<IndividualImp *>(focal)->position();
    float light = 0.0f;
    for (Individual *member : *members) {
        auto *other = static_cast<IndividualImp *>(member);
        if (other == focal || blinkLastFiringOf(other, lastFiringTrait) != previous)
            continue;
        light += blinkLightAt(other->position().getSquareDistanceTo(at));
    }
    return light;
}

// ---- "Blink With Neighbors" ----

BlinkWithNeighborsBehRule::BlinkWithNeighborsBehRule(const jovString &ruleName, const jovString &nickname,
                                                     VisibleModel *model, SpeciesImp *species)
    : BehaviorRule(ruleName, nickname, model, species)
{
    mExcitationTrait = addSpeciesTraitParameter("Excitation Trait");
    mCountdownTrait = addSpeciesTraitParameter("Countdown Trait");
    mFiringTrait = addSpeciesTraitParameter("Firing Trait");
    mLastFiringTrait = addSpeciesTraitParameter("Last Firing Trait");
    mThreshold = addFloatParameter("Excitation Threshold", false, 0.0f, 0.0f, 100.0f);
    mTimeToFire = addFloatParameter("Time To Fire", false, 0.0f, 0.0f, 10.0f);
    mResetTrigger = addFloatParameter("Reset Trigger", false, 0.0f, 0.0f, 20.0f);
    mBuffer = addFloatParameter("Excitation Buffer", false, 0.0f, 0.0f, 5.0f);
}

BlinkWithNeighborsBehRule::~BlinkWithNeighborsBehRule()
{
    delete mExcitationTrait;
    delete mCountdownTrait;
    delete mFiringTrait;
    delete mLastFiringTrait;
    delete mThreshold;
    delete mTimeToFire;
    delete mResetTrigger;
    delete mBuffer;
}

Trait *BlinkWithNeighborsBehRule::lastFiringTrait() const
{
    return behaviorTraitOfType(mLastFiringTrait, QuantTraitType);
}

bool BlinkWithNeighborsBehRule::doRule(Individual *individual, SimulationSite *site)
{
    return guardRule([&] {
        IndividualImp *self = behaviorIndividual(individual);
        SimulationSiteImp *here = behaviorSite(site);
        Trait *lastFiring = lastFiringTrait();
        if (!self || !here || !lastFiring)
            return true;
        const float light =
            mFlashers.lightSeen(here, self->getSpeciesImp(), self, lastFiring, here->getTimestep());
        respondToLight(self, here, light);
        return true;
    });
}

bool BlinkWithNeighborsBehRule::respondToLight(IndividualImp *self, SimulationSiteImp *site, float light)
{
    Trait *excitationTrait = behaviorTraitOfType(mExcitationTrait, QuantTraitType);
    Trait *countdownTrait = behaviorTraitOfType(mCountdownTrait, QuantTraitType);
    Trait *firingTrait = behaviorTraitOfType(mFiringTrait, DiscreteTraitType);
    Trait *lastFiring = lastFiringTrait();
    if (!excitationTrait || !countdownTrait || !firingTrait || !lastFiring)
        return false;

    int countdown = blinkRoundedInt(self->getQuantTraitValue(countdownTrait));
    int excitation = blinkRoundedInt(self->getQuantTraitValue(excitationTrait));
    jovString firing = self->getDiscreteTraitValue(firingTrait);
    const bool lit = firing == blinkYesState();
    const unsigned int t = site->getTimestep();
    const float threshold = mThreshold->getFloat();

    // A countdown of -1 means none is pending, as it is neither lowered here nor equal to 0. While
    // lit, the countdown runs to the end of the flash; while dark, to a delayed start.
    if (countdown > 0)
        --countdown;
    if (lit) {
        if (countdown == 0) {
            firing = blinkNoState();
            // Leaving 0 here would light the individual again on its next step, because a dark one
            // fires at 0.
            countdown = -1;
        }
    } else if (countdown == 0 || float(excitation) >= threshold) {
        firing = blinkYesState();
        self->setQuantTraitValue(lastFiring, float(t));
        // Excitation is cleared only when it has reached the threshold; a flash started by the
        // countdown alone lets the count go on.
        if (float(excitation) >= threshold)
            excitation = 0;
        // Set to 10 at step t, it reaches 0 at t + 10 and the flash ends, unless the light branch
        // below replaces it. Values of 0 and 1 both end the flash on the next step.
        countdown = blinkTruncatedInt(mTimeToFire->getFloat());
    }

    int next;
    if (light > mResetTrigger->getFloat()) {
        next = 1;
        // Near the threshold a dark individual keeps its flash on schedule although excitation
        // restarts at 1. With a threshold of 100, a buffer of 5 and excitation at 97, 97 is at
        // least 95, so countdown becomes 3. It then falls to 2, 1 and 0, and the flash comes on
        // the third step, just when excitation would have reached 100.
        if (float(excitation) >= threshold - mBuffer->getFloat())
            countdown = blinkTruncatedInt(double(threshold - float(excitation)));
    } else {
        next = excitation == INT_MAX ? excitation : excitation + 1;
    }

    bool stored = self->setQuantTraitValue(countdownTrait, float(countdown));
    // The setter stands left of the && so that it runs even when an earlier write failed.
    stored = self->setQuantTraitValue(excitationTrait, float(next)) && stored;
    stored = self->setDiscreteTraitValue(firingTrait, firing) && stored;
    if (!stored)
        throw ZylModelException("Simulation error");
    return true;
}

} // namespace ZylModel
