#pragma once
// Behaviour rules that pass a discrete state between individuals: a disease
// with the states "Susceptible", "Infected" and "Recovered" spread to the
// neighbours a getter finds, and a state copied along the "Minus Neighbor"
// and "Plus Neighbor" links of a row of cells.

#include "model/rule/BehaviorRule.h"

namespace ZylModel {

class FloatParameter;
class IndividualGetter;
class SpeciesTraitParameter;

// "Disease Spread": an infected individual may die ("Death rate"), recover
// ("Recovery rate") and, still infected, infect susceptible neighbours (a
// first draw below "Infection rate" looks at the neighbour, a second one
// infects it); a susceptible one may fall ill by itself, a recovered one
// may lose its immunity. Without a neighbour getter nobody is infected by
// a neighbour.
class DiseaseSpreadBehRule : public BehaviorRule
{
public:
    DiseaseSpreadBehRule(const jovTools::jovString &ruleName, const jovTools::jovString &nickname,
                         VisibleModel *model, SpeciesImp *species);
    ~DiseaseSpreadBehRule() override;
    bool doRule(Individual *individual, SimulationSite *site) override;
    void setInfoGetter(const jovTools::jovString &useName, InfoGetter *getter,
                       std::vector<jovTools::jovString> *errors) override;
    InfoGetterUseNameVecHolder *getInfoGetters() override;

private:
    void initParameters();
    SpeciesTraitParameter *mState = nullptr;
    FloatParameter *mInfection = nullptr;
    FloatParameter *mDeath = nullptr;
    FloatParameter *mRecovery = nullptr;
    FloatParameter *mImmunityLoss = nullptr;
    FloatParameter *mSpontaneous = nullptr;
    IndividualGetter *mNeighbors = nullptr;
    jovTools::jovPosition mReference;
    std::vector<jovTools::jovPosition *> mReferenceList;
};

// "Trait Spread to Neighbors": with probability "Spread rate" the state is
// given to the first "Minus Neighbor", and, drawn anew, to the first "Plus
// Neighbor". A neighbour getter is accepted and listed but not used.
class TraitSpreadBehRule : public BehaviorRule
{
public:
    TraitSpreadBehRule(const jovTools::jovString &ruleName, const jovTools::jovString &nickname, VisibleModel *model,
                       SpeciesImp *species);
    ~TraitSpreadBehRule() override;
    bool doRule(Individual *individual, SimulationSite *site) override;
    void setInfoGetter(const jovTools::jovString &useName, InfoGetter *getter,
                       std::vector<jovTools::jovString> *errors) override;
    InfoGetterUseNameVecHolder *getInfoGetters() override;

private:
    void initParameters();
    SpeciesTraitParameter *mTrait = nullptr;
    FloatParameter *mRate = nullptr;
    IndividualGetter *mNeighbors = nullptr;
};

// Adds the rules above to BehaviorRule::factory().
void registerDiseaseRules();

} // namespace ZylModel
