#pragma once
// Value getters: a plain value about the individual being processed or its
// site (a trait value, the environment state underfoot, the timestep) or a
// fixed number, text, species or site to compare with. They compute their
// answer at every call; a getter whose parameter is unset, or that is asked
// without the individual or site it needs, answers the empty value of its
// kind (none, the empty text, 0).

#include "model/rule/InfoGetter.h"

namespace ZylModel {

class FloatParameter;
class IntParameter;
class SiteParameter;
class SiteTraitParameter;
class SpeciesParameter;
class SpeciesTraitParameter;

// "Species Ahead": works out the point "Speed" ahead of the individual along
// its "Heading trait" (edge rule applied); answers no species.
class SpeciesAheadGetter : public SpeciesGetter
{
public:
    SpeciesAheadGetter(const jovTools::jovString &name, const jovTools::jovString &nickname, VisibleModel *model);
    ~SpeciesAheadGetter() override;
    Species *getValue(IndividualImp *individual, SimulationSiteImp *site) override;

    // The point last worked out.
    const jovTools::jovPosition &pointAhead() const { return mAhead; }

private:
    SpeciesTraitParameter *mHeading = nullptr;
    FloatParameter *mSpeed = nullptr;
    jovTools::jovPosition mAhead;
};

// "Species Constant": the species of "Species".
class SpeciesConstantGetter : public SpeciesGetter
{
public:
    SpeciesConstantGetter(const jovTools::jovString &name, const jovTools::jovString &nickname, VisibleModel *model);
    ~SpeciesConstantGetter() override;
    Species *getValue(IndividualImp *individual, SimulationSiteImp *site) override;

private:
    SpeciesParameter *mSpecies = nullptr;
};

// "Site Constant": the site of "Site"; none while it is unset.
class SiteConstantGetter : public SiteGetter
{
public:
    SiteConstantGetter(const jovTools::jovString &name, const jovTools::jovString &nickname, VisibleModel *model);
    ~SiteConstantGetter() override;
    ModelSite *getValue(IndividualImp *individual, SimulationSiteImp *site) override;

private:
    SiteParameter *mSite = nullptr;
};

// "String Constant": the text of "Constant".
class StringConstantGetter : public StringGetter
{
public:
    StringConstantGetter(const jovTools::jovString &name, const jovTools::jovString &nickname, VisibleModel *model);
    ~StringConstantGetter() override;
    jovTools::jovString getValue(IndividualImp *individual, SimulationSiteImp *site) override;
    const jovTools::jovString &getValueRef(IndividualImp *individual, SimulationSiteImp *site) override;
    // The text, as getValueRef answers it (no virtual call).
    const jovTools::jovString &constantText() const;
    // Where the text is kept, for callers that read it themselves.
    StringParameter *constantParameter() const { return mConstant; }

private:
    StringParameter *mConstant = nullptr;
};

// "Number Constant": the number of "Constant".
class NumberConstantGetter : public NumericalGetter
{
public:
    NumberConstantGetter(const jovTools::jovString &name, const jovTools::jovString &nickname, VisibleModel *model);
    ~NumberConstantGetter() override;
    float getValue(IndividualImp *individual, SimulationSiteImp *site) override;
    // Where the number is kept, for callers that read it themselves.
    FloatParameter *constantParameter() const { return mConstant; }

private:
    FloatParameter *mConstant = nullptr;
};

// "Site Of Individual": the site being processed.
class SiteOfIndividualGetter : public SiteGetter
{
public:
    using SiteGetter::SiteGetter;
    ModelSite *getValue(IndividualImp *individual, SimulationSiteImp *site) override;
};

// "Current Timestep": the site's timestep, modulo "Timesteps per cycle"
// when that is above 0.
class CurrentTimeGetter : public NumericalGetter
{
public:
    CurrentTimeGetter(const jovTools::jovString &name, const jovTools::jovString &nickname, VisibleModel *model);
    ~CurrentTimeGetter() override;
    float getValue(IndividualImp *individual, SimulationSiteImp *site) override;

private:
    IntParameter *mCycle = nullptr;
};

// "Species Quant Trait Value": the individual's value of "Trait".
class SpeciesQuantTraitValueGetter : public NumericalGetter
{
public:
    SpeciesQuantTraitValueGetter(const jovTools::jovString &name, const jovTools::jovString &nickname,
                                 VisibleModel *model);
    ~SpeciesQuantTraitValueGetter() override;
    float getValue(IndividualImp *individual, SimulationSiteImp *site) override;
    float getLastValue() const { return mLastValue; }
    // What getValue reads, for callers that read the value themselves
    // (they keep the last value through keepLastValue, as getValue does).
    SpeciesTraitParameter *traitParameter() const { return mTrait; }
    void keepLastValue(float value) { mLastValue = value; }

private:
    SpeciesTraitParameter *mTrait = nullptr;
    float mLastValue = 0.0f;
};

// "Species Discrete Trait Value": the individual's state of "Trait".
class SpeciesDiscreteTraitValueGetter : public StringGetter
{
public:
    SpeciesDiscreteTraitValueGetter(const jovTools::jovString &name, const jovTools::jovString &nickname,
                                    VisibleModel *model);
    ~SpeciesDiscreteTraitValueGetter() override;
    jovTools::jovString getValue(IndividualImp *individual, SimulationSiteImp *site) override;
    // The individual's stored state (no copy); empty as getValue.
    const jovTools::jovString &getValueRef(IndividualImp *individual, SimulationSiteImp *site) override;
    // The state as getValueRef answers it (no virtual call).
    const jovTools::jovString &stateOf(IndividualImp *individual) const;
    // What stateOf reads, for callers that read the state themselves.
    SpeciesTraitParameter *traitParameter() const { return mTrait; }

private:
    SpeciesTraitParameter *mTrait = nullptr;
};

// "Discrete Environment State Value": the state of "Environment" under the
// individual.
class DiscreteEnvironmentStateGetter : public StringGetter
{
public:
    DiscreteEnvironmentStateGetter(const jovTools::jovString &name, const jovTools::jovString &nickname,
                                   VisibleModel *model);
    ~DiscreteEnvironmentStateGetter() override;
    jovTools::jovString getValue(IndividualImp *individual, SimulationSiteImp *site) override;

private:
    EnvironmentParameter *mEnvironment = nullptr;
};

// "Site Trait Value": the processed site's value of the trait of "Trait"
// (the site named in the parameter plays no part).
class SiteTraitValueGetter : public NumericalGetter
{
public:
    SiteTraitValueGetter(const jovTools::jovString &name, const jovTools::jovString &nickname, VisibleModel *model);
    ~SiteTraitValueGetter() override;
    float getValue(IndividualImp *individual, SimulationSiteImp *site) override;
    float getLastValue() const { return mLastValue; }

private:
    SiteTraitParameter *mTrait = nullptr;
    float mLastValue = 0.0f;
};

// "Site Quant Trait Value": the processed site's value of the trait named
// by the text "Trait".
class SiteQuantTraitValueGetter : public NumericalGetter
{
public:
    SiteQuantTraitValueGetter(const jovTools::jovString &name, const jovTools::jovString &nickname,
                              VisibleModel *model);
    ~SiteQuantTraitValueGetter() override;
    float getValue(IndividualImp *individual, SimulationSiteImp *site) override;
    float getLastValue() const { return mLastValue; }

private:
    StringParameter *mTraitName = nullptr;
    float mLastValue = 0.0f;
};

// "Site Discrete Trait Value": the processed site's state of the trait
// named by the text "Trait".
class SiteDiscreteTraitValueGetter : public StringGetter
{
public:
    SiteDiscreteTraitValueGetter(const jovTools::jovString &name, const jovTools::jovString &nickname,
                                 VisibleModel *model);
    ~SiteDiscreteTraitValueGetter() override;
    jovTools::jovString getValue(IndividualImp *individual, SimulationSiteImp *site) override;

private:
    StringParameter *mTraitName = nullptr;
};

// Adds the value getter kinds to InfoGetter::factory().
void registerValueGetters();

} // namespace ZylModel
