#pragma once
// The base of the animal-group rules that look at their neighbours: the
// "Neighbor getter" role, which takes an individual getter and silently
// leaves anything else alone, and the getter's answer around an individual.

#include "model/rule/BehaviorRule.h"

#include <vector>

namespace ZylModel {

class IndividualGetter;
class IndividualImp;
class SimulationSiteImp;
class Trait;

class NeighborGetterRule : public BehaviorRule
{
public:
    using BehaviorRule::BehaviorRule;
    void setInfoGetter(const jovTools::jovString &useName, InfoGetter *getter,
                       std::vector<jovTools::jovString> *errors) override;
    InfoGetterUseNameVecHolder *getInfoGetters() override;

protected:
    // The getter's individuals around the individual's position, the
    // individual itself excluded (the getter's cached list, in its order).
    const std::vector<Individual *> &neighborsOf(IndividualImp *individual, SimulationSiteImp *site);
    // The largest value of a quantitative trait (1e37 for any other).
    static float maximumOf(Trait *trait);

    IndividualGetter *mNeighborGetter = nullptr;
};

} // namespace ZylModel
