#pragma once
// Rules in which individuals copy their neighbours:
//   "Match Neighbor State"  on odd timesteps an individual takes the state
//                           its three nearest neighbours share (by chance when
//                           two of them agree); a cool one picks a random
//                           state when all three share its own;
//   "Blink With Neighbors"  fireflies count up an excitation and light up at
//                           a threshold; the light of those that lit up in the
//                           previous step, weighted by closeness, resets the
//                           count of those that see it, so groups come to
//                           flash together.
// State lives in the individuals' traits. A rule without the getter or the
// traits it needs does nothing.

#include "model/pack/collective/NeighborGetterRule.h"

#include <cstdint>
#include <list>
#include <vector>

namespace ZylModel {

class FloatParameter;
class IndividualImp;
class SimulationSiteImp;
class Species;
class SpeciesTraitParameter;
class Trait;

class MatchNeighborStateBehRule : public NeighborGetterRule
{
public:
    MatchNeighborStateBehRule(const jovTools::jovString &ruleName, const jovTools::jovString &nickname,
                              VisibleModel *model, SpeciesImp *species);
    ~MatchNeighborStateBehRule() override;
    bool doRule(Individual *individual, SimulationSite *site) override;

private:
    SpeciesTraitParameter *mStateTrait = nullptr;
    SpeciesTraitParameter *mCoolTrait = nullptr;
    FloatParameter *mChanceMatchTwo = nullptr;
};

// The individuals of one species on one site whose last-firing value was the
// previous timestep, in the site's order, listed once per site step rather
// than searched for every individual. The list is taken again whenever the
// site's list of the species may have gained members or individuals were
// freed; entries are checked again as they are read (still alive, still of
// the species, value still the previous step), so the light each individual
// sees is the one a walk over the whole species list would find.
class FlasherList
{
public:
    // Sum over the flashers other than focal of 100 / (d^2 + 1), d their
    // distance to focal, in the site's order.
    float lightSeen(SimulationSiteImp *site, Species *species, Individual *focal, Trait *lastFiringTrait,
                    unsigned int timestep);

    // The same sum by a walk over the whole species list.
    static float lightSeenByScan(SimulationSiteImp *site, Species *species, Individual *focal,
                                 Trait *lastFiringTrait, unsigned int timestep);

private:
    bool current(SimulationSiteImp *site, Species *species, Trait *trait, unsigned int timestep,
                 const std::list<Individual *> *members) const;

    SimulationSiteImp *mSite = nullptr;
    Species *mSpecies = nullptr;
    Trait *mTrait = nullptr;
    unsigned int mTimestep = 0;
    uint64_t mFreedMark = 0;
    size_t mMemberCount = 0;
    Individual *mLastMember = nullptr;
    bool mValid = false;
    std::vector<IndividualImp *> mFlashers;
};

class BlinkWithNeighborsBehRule : public BehaviorRule
{
public:
    BlinkWithNeighborsBehRule(const jovTools::jovString &ruleName, const jovTools::jovString &nickname,
                              VisibleModel *model, SpeciesImp *species);
    ~BlinkWithNeighborsBehRule() override;
    bool doRule(Individual *individual, SimulationSite *site) override;

    // The step of one individual once the light it sees is known: countdown,
    // light, excitation and the writes of the three traits. False when the
    // rule lacks a trait (nothing done).
    bool respondToLight(IndividualImp *individual, SimulationSiteImp *site, float light);
    // The last-firing trait when set and quantitative, else null.
    Trait *lastFiringTrait() const;

private:
    SpeciesTraitParameter *mExcitationTrait = nullptr;
    SpeciesTraitParameter *mCountdownTrait = nullptr;
    SpeciesTraitParameter *mFiringTrait = nullptr;
    SpeciesTraitParameter *mLastFiringTrait = nullptr;
    FloatParameter *mThreshold = nullptr;
    FloatParameter *mTimeToFire = nullptr;
    FloatParameter *mResetTrigger = nullptr;
    FloatParameter *mBuffer = nullptr;

    FlasherList mFlashers;
};

} // namespace ZylModel
