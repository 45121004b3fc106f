#pragma once
// Rules that break a group up at the start of every interval:
//   "Firefly Scatter"  resting fireflies turn on the spot, fly off to random
//                      points of the site and settle again, spreading apart
//                      when they land too close; the rule also keeps a
//                      drawing code for the landscape view and resets an
//                      excitation value (site timestep);
//   "Fish Scatter"     fish swim straight in a new random direction for a
//                      while at the start of every interval, bouncing off the
//                      edges, and the rules after it are held back meanwhile
//                      (the model's global timestep).
// State lives in the individuals' quantitative traits. An interval below 1,
// or a division without a divisor, leaves the step out; no heading leaves
// its range and nothing stores a value that is not a number.

#include "model/rule/BehaviorRule.h"

#include <vector>

namespace ZylModel {

class FloatParameter;
class IndividualImp;
class IntParameter;
class SimulationSiteImp;
class SpeciesTraitParameter;
class Trait;

class ScatterFirefliesBehRule : public BehaviorRule
{
public:
    ScatterFirefliesBehRule(const jovTools::jovString &ruleName, const jovTools::jovString &nickname,
                            VisibleModel *model, SpeciesImp *species);
    ~ScatterFirefliesBehRule() override;
    bool doRule(Individual *individual, SimulationSite *site) override;

    // The picture code of a heading: its sixteenth of a turn (0 to 15), plus
    // 100 while moving.
    static int drawingCode(float heading, float speed);

private:
    void cycleStep(IndividualImp *self, SimulationSiteImp *site, unsigned int t, float &h, float &v);
    void land(IndividualImp *self, SimulationSiteImp *site);

    SpeciesTraitParameter *mHeadingTrait = nullptr;
    SpeciesTraitParameter *mSpeedTrait = nullptr;
    SpeciesTraitParameter *mDrawingCodeTrait = nullptr;
    SpeciesTraitParameter *mExcitationTrait = nullptr;
    IntParameter *mInterval = nullptr;
    IntParameter *mScatterTime = nullptr;
    FloatParameter *mThreshold = nullptr;

    std::vector<Individual *> mNear;
    std::vector<Species *> mOwnSpecies;
};

class ScatterFishBehRule : public BehaviorRule
{
public:
    ScatterFishBehRule(const jovTools::jovString &ruleName, const jovTools::jovString &nickname,
                       VisibleModel *model, SpeciesImp *species);
    ~ScatterFishBehRule() override;
    bool doRule(Individual *individual, SimulationSite *site) override;

private:
    SpeciesTraitParameter *mHeadingTrait = nullptr;
    FloatParameter *mSpeed = nullptr;
    IntParameter *mInterval = nullptr;
    IntParameter *mScatterTime = nullptr;
};

} // namespace ZylModel
