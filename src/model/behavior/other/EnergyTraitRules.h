#pragma once
// Behaviour rules that change one quantitative value by a fixed rule each
// time an individual is handled: an energy cost with optional death, an
// energy boost, a constant or random change of a trait, an addition to a
// site trait, a limit on a trait, and a proportional change with per-site
// proportions. Parameters are read at every use, so a change the user makes
// while the model runs takes effect at the next individual.
//
// Values are read and written through the individual's and the site's trait
// values: a trait the owner does not carry reads as 1e37 and is never
// written, and a value outside a trait's range is put to the nearest allowed
// one.

#include "model/rule/BehaviorRule.h"

#include <cstdint>

namespace ZylModel {

struct SlotStep;

class BoolParameter;
class FloatParameter;
class SiteNumberMapParameter;
class SiteTraitParameter;
class SpeciesTraitParameter;
class StringParameter;

// "Cost of Living": takes "Cost of living per timestep" off the species'
// energy trait. With "Die at 0?" an individual whose energy was zero or less
// before the cost is removed (answer false), so one that falls to zero now
// is removed the next time. A species without an energy trait never dies of
// it.
class CostOfLivingBehRule : public BehaviorRule
{
public:
    CostOfLivingBehRule(const jovTools::jovString &ruleName, const jovTools::jovString &nickname,
                        VisibleModel *model, SpeciesImp *species);
    ~CostOfLivingBehRule() override;
    bool doRule(Individual *individual, SimulationSite *site) override;

protected:
    OwnClassStep ownClassStep() const override;

private:
    void initParameters();
    // The death once the energy before the cost was at most 0.
    [[gnu::cold, gnu::noinline]] bool dieOfCost(Individual *individual, SimulationSite *site);
    // Every case, through the individual's own reads and store.
    [[gnu::cold, gnu::noinline]] bool doRuleInGeneral(Individual *individual, SimulationSite *site);
    FloatParameter *mCost = nullptr;
    BoolParameter *mDieAtZero = nullptr;
};

// "Boost Energy": adds "Energy increase amount" to the species' energy trait.
class BoostEnergyBehRule : public BehaviorRule
{
public:
    BoostEnergyBehRule(const jovTools::jovString &ruleName, const jovTools::jovString &nickname, VisibleModel *model,
                       SpeciesImp *species);
    ~BoostEnergyBehRule() override;
    bool doRule(Individual *individual, SimulationSite *site) override;

private:
    void initParameters();
    FloatParameter *mAmount = nullptr;
};

// "Constant Trait Change": adds "Constant" to "Trait" (a quantitative trait
// of the individual's own species), or, when "Variance" is above 1e-7, a
// normal draw of mean "Constant" and standard deviation "Variance".
class ConstantTraitChangeBehRule : public BehaviorRule
{
public:
    ConstantTraitChangeBehRule(const jovTools::jovString &ruleName, const jovTools::jovString &nickname,
                               VisibleModel *model, SpeciesImp *species);
    ~ConstantTraitChangeBehRule() override;
    bool doRule(Individual *individual, SimulationSite *site) override;
    // What doRule does for the engine's own individual, from the present
    // parameters (SlotStep.h).
    void planSlotStep(SlotStep &step);

private:
    void initParameters();
    // The change through the general reads and setter (any individual,
    // trait and spread).
    bool changeThroughSetter(Individual *individual);
    // Resolves the short path's plan at the engine's present change count.
    void resolvePlan();
    SpeciesTraitParameter *mTrait = nullptr;
    FloatParameter *mConstant = nullptr;
    FloatParameter *mVariance = nullptr;
    // The short path's plan, good while the engine's change count is
    // mPlanGeneration (0: never resolved): the trait when it is the
    // engine's own number trait and nothing is drawn (else null), its
    // species, the index of its slot when resolved and the constant.
    unsigned mPlanGeneration = 0;
    uint32_t mPlanSlot = 0;
    Trait *mPlanTrait = nullptr;
    const Species *mPlanSpecies = nullptr;
    float mPlanConstant = 0.0f;
};

// "Change Site Trait Value": adds "Constant" to the current site's "Trait"
// (the site named with it is ignored), or, without a trait, to the current
// site's trait named "Trait name".
class ChangeSiteTraitValueBehRule : public BehaviorRule
{
public:
    ChangeSiteTraitValueBehRule(const jovTools::jovString &ruleName, const jovTools::jovString &nickname,
                                VisibleModel *model, SpeciesImp *species);
    ~ChangeSiteTraitValueBehRule() override;
    bool doRule(Individual *individual, SimulationSite *site) override;

private:
    void initParameters();
    SiteTraitParameter *mTrait = nullptr;
    StringParameter *mTraitName = nullptr;
    FloatParameter *mConstant = nullptr;
};

// "Limit Trait": "Above or below?" starting with A (any case) keeps "Trait"
// at or above "Constant"; starting with R keeps it within ["Minimum",
// "Constant"] (the minimum tested first); anything else, an empty text
// included, keeps it at or below "Constant".
class LimitTraitBehRule : public BehaviorRule
{
public:
    LimitTraitBehRule(const jovTools::jovString &ruleName, const jovTools::jovString &nickname, VisibleModel *model,
                      SpeciesImp *species);
    ~LimitTraitBehRule() override;
    bool doRule(Individual *individual, SimulationSite *site) override;

private:
    void initParameters();
    SpeciesTraitParameter *mTrait = nullptr;
    FloatParameter *mConstant = nullptr;
    FloatParameter *mMinimum = nullptr;
    StringParameter *mMode = nullptr;
};

// "Proportional Trait Change": multiplies "Trait" by (p + 1), p being the
// current site's entry of "Site proportional change" or, for a site without
// one, "Proportional change".
class ProportionalTraitChangeBehRule : public BehaviorRule
{
public:
    ProportionalTraitChangeBehRule(const jovTools::jovString &ruleName, const jovTools::jovString &nickname,
                                   VisibleModel *model, SpeciesImp *species);
    ~ProportionalTraitChangeBehRule() override;
    bool doRule(Individual *individual, SimulationSite *site) override;

private:
    void initParameters();
    SpeciesTraitParameter *mTrait = nullptr;
    FloatParameter *mChange = nullptr;
    SiteNumberMapParameter *mSiteChange = nullptr;
};

// Adds the rules above to BehaviorRule::factory().
void registerEnergyTraitRules();

} // namespace ZylModel
