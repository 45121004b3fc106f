#pragma once
// Population rules that put individuals into a site or take them out:
// "Wipe Out Population" empties the site of the species and zeroes up to
// three site counters; "Add Individuals in Rect" adds new individuals at
// random points of a rectangle clamped into the landscape. Registered by
// registerPlacementPopulationRules().

#include "model/population/PopulationRule.h"

#include <vector>

namespace ZylModel {

class FloatParameter;
class SiteTraitParameter;

class WipeOutPopulationPopRule : public PopulationRule
{
public:
    WipeOutPopulationPopRule(const jovTools::jovString &ruleName, const jovTools::jovString &nickname,
                             VisibleModel *model, SpeciesImp *species);
    ~WipeOutPopulationPopRule() override;
    void doPopRule(std::vector<Individual *> &individuals, SimulationSiteImp *site) override;

private:
    SiteTraitParameter *mReset[3];
    std::vector<Individual *> mDoomed;
};

class AddIndividualsInRectPopRule : public PopulationRule
{
public:
    AddIndividualsInRectPopRule(const jovTools::jovString &ruleName, const jovTools::jovString &nickname,
                                VisibleModel *model, SpeciesImp *species);
    ~AddIndividualsInRectPopRule() override;
    void doPopRule(std::vector<Individual *> &individuals, SimulationSiteImp *site) override;

private:
    FloatParameter *mCount;
    FloatParameter *mMinX;
    FloatParameter *mMaxX;
    FloatParameter *mMinY;
    FloatParameter *mMaxY;
};

void registerPlacementPopulationRules();

} // namespace ZylModel
