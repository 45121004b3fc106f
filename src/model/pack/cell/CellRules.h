#pragma once
// Rules acting on whole cells: "Add Cell Mutations" counts a cell's
// mutations, by chance each step, at a higher rate for a cell in the
// "Mutant" state; "Cell Spacing" moves a cell one random step of its speed
// within the allowed environment states. Both answer true.

#include "model/behavior/MovementRules.h"

namespace ZylModel {

class AddCellMutationsBehRule : public BehaviorRule
{
public:
    AddCellMutationsBehRule(const jovTools::jovString &ruleName, const jovTools::jovString &nickname,
                            VisibleModel *model, SpeciesImp *species);
    ~AddCellMutationsBehRule() override;
    bool doRule(Individual *individual, SimulationSite *site) override;

private:
    SpeciesTraitParameter *mTrait = nullptr;
    FloatParameter *mLowRate = nullptr;
    FloatParameter *mHighRate = nullptr;
    SpeciesTraitParameter *mRateTrait = nullptr;
};

class CellSpacingBehRule : public MoveBehRule
{
public:
    using MoveBehRule::MoveBehRule;
    void setInfoGetter(const jovTools::jovString &useName, InfoGetter *getter,
                       std::vector<jovTools::jovString> *errors) override;
    InfoGetterUseNameVecHolder *getInfoGetters() override;
    bool doRule(Individual *individual, SimulationSite *site) override;

private:
    // Kept and written back; the step does not use it.
    InfoGetter *mLocationGetter = nullptr;
};

} // namespace ZylModel
