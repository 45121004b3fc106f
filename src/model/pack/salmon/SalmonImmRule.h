#pragma once
// "Salmon Immigration": at one timestep (one per site with "Multiple rivers")
// stocks the site with "Number of immigrants" new fish at random positions,
// each female or male with even chance, gives them "Stage" and the site as
// their birth river, and draws their additive and residual values from the
// species' salmon parameter set (the site's own initial means with "Multiple
// rivers"). A species without a salmon parameter set gets no immigrants.

#include "model/immigration/ImmigrationRule.h"

#include "jovTools/spatial/jovPosition.h"

#include <vector>

namespace ZylModel {

class BoolParameter;
class FloatParameter;
class Individual;
class IntParameter;
class SiteNumberMapParameter;
class SpeciesTraitParameter;
class StringParameter;

class SalmonImmRule : public ImmigrationRule
{
public:
    SalmonImmRule(const jovTools::jovString &ruleName, const jovTools::jovString &nickname, VisibleModel *model,
                  SpeciesImp *species);
    ~SalmonImmRule() override;

    void doImmRule(ModelSite *site, unsigned int timestep) override;

private:
    void initParameters();

    FloatParameter *mTimestep = nullptr;
    SiteNumberMapParameter *mSiteTimestep = nullptr;
    IntParameter *mNumber = nullptr;
    SpeciesTraitParameter *mStageTrait = nullptr;
    StringParameter *mStage = nullptr;
    SpeciesTraitParameter *mBirthRiverTrait = nullptr;
    BoolParameter *mMultipleRivers = nullptr;
    // Reused at every firing.
    std::vector<jovTools::jovPosition> mPositions;
    std::vector<Individual *> mImmigrants;
};

} // namespace ZylModel
