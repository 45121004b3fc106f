#pragma once
// Population rules that put individuals into a site or take them out:
// "Wipe Out Population" empties the site of the species and zeroes up to
// three site counters; "Add Individuals in Rect" adds new individuals at
// random points of a rectangle clamped into the landscape; "Migrate" and
// "Transplant" send listed individuals to another site through the running
// simulation data. Registered by
// registerPlacementPopulationRules().

#include "model/population/PopulationRule.h"

#include <vector>

namespace ZylModel {

class FloatParameter;
class SiteParameter;
class SiteTraitParameter;
class SpeciesParameter;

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

class MigratePopRule : public PopulationRule
{
public:
    MigratePopRule(const jovTools::jovString &ruleName, const jovTools::jovString &nickname, VisibleModel *model,
                   SpeciesImp *species);
    ~MigratePopRule() override;
    void doPopRule(std::vector<Individual *> &individuals, SimulationSiteImp *site) override;

private:
    FloatParameter *mCount;
    SiteParameter *mDestination;
    std::vector<Individual *> mMovers;
};

// Warns when fewer are listed than asked for ("TransplantWarning_..."), then
// moves the number asked for, chosen at random, or all listed.
class TransplantPopRule : public PopulationRule
{
public:
    TransplantPopRule(const jovTools::jovString &ruleName, const jovTools::jovString &nickname, VisibleModel *model,
                      SpeciesImp *species);
    ~TransplantPopRule() override;
    void doPopRule(std::vector<Individual *> &individuals, SimulationSiteImp *site) override;

private:
    SiteParameter *mFrom;
    SiteParameter *mTo;
    SpeciesParameter *mSpecies;
    FloatParameter *mCount;
    std::vector<Individual *> mMovers;
    std::vector<char> mChosen;
};

void registerPlacementPopulationRules();

} // namespace ZylModel
