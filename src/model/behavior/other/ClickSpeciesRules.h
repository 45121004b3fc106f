#pragma once
// Behaviour rules for interactive and animated labs and for life stages:
// counting clicks and removing an individual after enough of them, stepping
// a trait through the images of an animation, and replacing an individual
// by a new one of another species at random or when a trait crosses a
// threshold. All run under the rule error guard.

#include "model/rule/BehaviorRule.h"

namespace ZylModel {

class BoolParameter;
class FloatParameter;
class IntParameter;
class SiteTraitParameter;
class SpeciesParameter;
class SpeciesTraitParameter;

// "Custom Increment Trait": counts the use on "Clicks trait", raises
// "Trait to increment" by one and removes the individual once it reaches
// "Max value trait" x "Slope" + "Intercept" (counted on "Kills trait").
class CustomIncTraitValBehRule : public BehaviorRule
{
public:
    CustomIncTraitValBehRule(const jovTools::jovString &ruleName, const jovTools::jovString &nickname,
                             VisibleModel *model, SpeciesImp *species);
    ~CustomIncTraitValBehRule() override;
    bool doRule(Individual *individual, SimulationSite *site) override;

private:
    void initParameters();
    SpeciesTraitParameter *mTrait = nullptr;
    BoolParameter *mNotRandom = nullptr;
    SpeciesTraitParameter *mMaxTrait = nullptr;
    FloatParameter *mSlope = nullptr;
    FloatParameter *mIntercept = nullptr;
    SiteTraitParameter *mClicks = nullptr;
    SiteTraitParameter *mKills = nullptr;
};

// "Flap": the discrete state runs "1", "2", "3", "4", "1", ...
class FlapBehRule : public BehaviorRule
{
public:
    FlapBehRule(const jovTools::jovString &ruleName, const jovTools::jovString &nickname, VisibleModel *model,
                SpeciesImp *species);
    ~FlapBehRule() override;
    bool doRule(Individual *individual, SimulationSite *site) override;

private:
    void initParameters();
    SpeciesTraitParameter *mTrait = nullptr;
};

// "Animate": the trait runs 0, 1, ..., "Number of images" - 1, 0, ...
class AnimateTraitBehRule : public BehaviorRule
{
public:
    AnimateTraitBehRule(const jovTools::jovString &ruleName, const jovTools::jovString &nickname,
                        VisibleModel *model, SpeciesImp *species);
    ~AnimateTraitBehRule() override;
    bool doRule(Individual *individual, SimulationSite *site) override;

private:
    void initParameters();
    SpeciesTraitParameter *mTrait = nullptr;
    IntParameter *mImages = nullptr;
};

// "Change Species": with "Transition probability" the individual is
// replaced by a new individual of "Species" at its position.
class ChangeSpeciesRule : public BehaviorRule
{
public:
    ChangeSpeciesRule(const jovTools::jovString &ruleName, const jovTools::jovString &nickname, VisibleModel *model,
                      SpeciesImp *species);
    ~ChangeSpeciesRule() override;
    bool doRule(Individual *individual, SimulationSite *site) override;

private:
    void initParameters();
    SpeciesParameter *mSpecies = nullptr;
    FloatParameter *mProbability = nullptr;
    BoolParameter *mCopyValues = nullptr;
};

// "Trait Threshold Change Species": the individual is replaced once
// "Death trait" reaches "Trait value" (from below with "Above Max?", from
// above without).
class TraitThresholdChangeSpeciesRule : public BehaviorRule
{
public:
    TraitThresholdChangeSpeciesRule(const jovTools::jovString &ruleName, const jovTools::jovString &nickname,
                                    VisibleModel *model, SpeciesImp *species);
    ~TraitThresholdChangeSpeciesRule() override;
    bool doRule(Individual *individual, SimulationSite *site) override;

private:
    void initParameters();
    SpeciesParameter *mSpecies = nullptr;
    SpeciesTraitParameter *mTrait = nullptr;
    FloatParameter *mValue = nullptr;
    BoolParameter *mAbove = nullptr;
    BoolParameter *mCopyValues = nullptr;
};

// Adds the rules above to BehaviorRule::factory().
void registerClickSpeciesRules();

} // namespace ZylModel
