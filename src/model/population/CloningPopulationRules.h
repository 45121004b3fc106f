#pragma once
// Population rules of asexual reproduction acting on every living individual
// of the species at the site: each clones itself a number of times ("Clone
// All"), each generation is replaced by one or two clones per parent by a
// target size ("Clone Density Dependent 1"), or the population follows a
// noisy logistic growth ("Density Dependent Clone"). Only the individuals
// present when a run starts are parents. Registered by
// registerCloningPopulationRules().

#include "model/population/PopulationRule.h"

#include "jovTools/spatial/jovPosition.h"

#include <vector>

namespace ZylModel {

class BoolParameter;
class FloatParameter;
class IntParameter;

class CloneAllPopRule : public PopulationRule
{
public:
    CloneAllPopRule(const jovTools::jovString &ruleName, const jovTools::jovString &nickname, VisibleModel *model,
                    SpeciesImp *species);
    ~CloneAllPopRule() override;
    void doPopRule(std::vector<Individual *> &individuals, SimulationSiteImp *site) override;

protected:
    FloatParameter *mCount;
    FloatParameter *mDistance;
    BoolParameter *mParentDies;
    BoolParameter *mCopyValues;
    BoolParameter *mRandomPlace;
    std::vector<Individual *> mParents;
    std::vector<jovTools::jovPosition> mPositions;
};

class CloneDensDep1PopRule : public PopulationRule
{
public:
    CloneDensDep1PopRule(const jovTools::jovString &ruleName, const jovTools::jovString &nickname,
                         VisibleModel *model, SpeciesImp *species);
    ~CloneDensDep1PopRule() override;
    void doPopRule(std::vector<Individual *> &individuals, SimulationSiteImp *site) override;

private:
    IntParameter *mTarget;
    FloatParameter *mDistance;
    BoolParameter *mCopyValues;
    std::vector<Individual *> mParents;
    std::vector<jovTools::jovPosition> mPositions;
};

class DensDepClonePopRule : public PopulationRule
{
public:
    DensDepClonePopRule(const jovTools::jovString &ruleName, const jovTools::jovString &nickname,
                        VisibleModel *model, SpeciesImp *species);
    ~DensDepClonePopRule() override;
    void doPopRule(std::vector<Individual *> &individuals, SimulationSiteImp *site) override;

private:
    FloatParameter *mRate;
    IntParameter *mCapacity;
    FloatParameter *mVariance;
    FloatParameter *mDistance;
    BoolParameter *mCopyValues;
    std::vector<Individual *> mParents;
    std::vector<jovTools::jovPosition> mPositions;
};

void registerCloningPopulationRules();

} // namespace ZylModel
