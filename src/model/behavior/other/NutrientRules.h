#pragma once
// Behaviour rules for plankton-like individuals: uptake of a dissolved
// nutrient from the site's water, carbon gain from light that weakens with
// depth, trimming of carbon and up to three nutrients to fixed element
// ratios (with luxury allowances and fixation of the first nutrient), and
// light-driven carbon gain with uptake of up to three nutrients in one step.
// Amounts are quantitative traits found by name on the individual and on
// the site; the site's volume converts an individual's amount into a change
// of the site's concentration. A nutrient named by the empty text is absent.
// A site volume of 0 leaves everything unchanged, and a value that is not a
// finite number is never written.

#include "model/rule/BehaviorRule.h"

namespace ZylModel {

class FloatParameter;
class SiteTraitParameter;
class StringParameter;

// "Nutrient Uptake": the individual takes "Nutrient uptake trait" (a value
// of the current site) of the nutrient; the site loses that over its volume.
class NutrientUptakeBehaviorRule : public BehaviorRule
{
public:
    NutrientUptakeBehaviorRule(const jovTools::jovString &ruleName, const jovTools::jovString &nickname,
                               VisibleModel *model, SpeciesImp *species);
    ~NutrientUptakeBehaviorRule() override;
    bool doRule(Individual *individual, SimulationSite *site) override;

private:
    void initParameters();
    StringParameter *mNutrient = nullptr;
    SiteTraitParameter *mUptake = nullptr;
    SiteTraitParameter *mVolume = nullptr;
};

// "Grow With Sunlight": adds the light-limited carbon gain to the carbon.
class GrowWithSunlightBehaviorRule : public BehaviorRule
{
public:
    GrowWithSunlightBehaviorRule(const jovTools::jovString &ruleName, const jovTools::jovString &nickname,
                                 VisibleModel *model, SpeciesImp *species);
    ~GrowWithSunlightBehaviorRule() override;
    bool doRule(Individual *individual, SimulationSite *site) override;

private:
    void initParameters();
    StringParameter *mCarbon = nullptr;
    SiteTraitParameter *mSunlight = nullptr;
    SiteTraitParameter *mAttenuation = nullptr;
    FloatParameter *mSurface = nullptr;
    FloatParameter *mGrowthRate = nullptr;
    FloatParameter *mMaxGrowth = nullptr;
};

// "Enforce Stoichiometry": gives up what exceeds the element ratios (plus
// luxury) to the site's water; a carbon surplus limited by nutrient 1 may be
// kept by fixing nutrient 1 from outside the site.
class EnforceStoichiometryBehaviorRule : public BehaviorRule
{
public:
    EnforceStoichiometryBehaviorRule(const jovTools::jovString &ruleName, const jovTools::jovString &nickname,
                                     VisibleModel *model, SpeciesImp *species);
    ~EnforceStoichiometryBehaviorRule() override;
    bool doRule(Individual *individual, SimulationSite *site) override;

    // The changes of carbon and of the three nutrients and the fixed amount
    // for an individual holding the given amounts.
    void limitGrowth(bool has1, bool has2, bool has3, float &carbonChange, float &nutrient1Change, float &fixed,
                     float &nutrient2Change, float &nutrient3Change, float carbon, float nutrient1, float nutrient2,
                     float nutrient3);

private:
    void initParameters();
    StringParameter *mReferenceName = nullptr;
    StringParameter *mNutrientName[3] = {};
    FloatParameter *mReferenceLuxury = nullptr;
    FloatParameter *mLuxury[3] = {};
    SiteTraitParameter *mVolume = nullptr;
    FloatParameter *mRatio[3] = {};
    FloatParameter *mMaxFixation = nullptr;
    FloatParameter *mFixationCost = nullptr;
};

// "Multi Nutrient Uptake": light-driven carbon gain and uptake of up to
// three nutrients, limited together by the element ratios.
class MultiNutrientUptakeBehaviorRule : public BehaviorRule
{
public:
    MultiNutrientUptakeBehaviorRule(const jovTools::jovString &ruleName, const jovTools::jovString &nickname,
                                    VisibleModel *model, SpeciesImp *species);
    ~MultiNutrientUptakeBehaviorRule() override;
    bool doRule(Individual *individual, SimulationSite *site) override;

    // This step's light-limited carbon gain (the first value is not used).
    float calculateCarbonUptake(float unused, Individual *individual, SimulationSite *site);
    void limitGrowth(bool has1, bool has2, bool has3, float &carbonGain, float &uptake1, float carbon,
                     float nutrient1, float nutrient2, float nutrient3, float &uptake2, float &uptake3);

private:
    void initParameters();
    StringParameter *mCarbonName = nullptr;
    StringParameter *mNutrientName[3] = {};
    SiteTraitParameter *mUptake[3] = {};
    FloatParameter *mLuxury[3] = {};
    SiteTraitParameter *mSunlight = nullptr;
    SiteTraitParameter *mAttenuation = nullptr;
    FloatParameter *mSurface = nullptr;
    FloatParameter *mGrowthRate = nullptr;
    FloatParameter *mCarbonLuxury = nullptr;
    FloatParameter *mMaxGrowth = nullptr;
    SiteTraitParameter *mVolume = nullptr;
    FloatParameter *mRatio[3] = {};
};

// Adds the rules above to BehaviorRule::factory().
void registerNutrientRules();

} // namespace ZylModel
