#pragma once
// Filaments as chains of linked subunits (one individual each): "Grow
// Filament" adds and removes subunits at both ends by rates and the free
// subunit concentration, caps plus ends, lets targets capture them, takes
// plus ends away in runs and starts side branches; "Break Filament" removes a
// subunit by chance and so splits its filament in two. Both answer false
// only when the subunit they ran for was removed.

#include "model/behavior/DeathRules.h"

namespace ZylModel {

class FloatParameter;
class IndividualGetter;
class IntParameter;
class SiteTraitParameter;
class SpeciesTraitParameter;
class StringParameter;
class Trait;

class GrowFilamentBehRule : public DeathRule
{
public:
    GrowFilamentBehRule(const jovTools::jovString &ruleName, const jovTools::jovString &nickname,
                        VisibleModel *model, SpeciesImp *species);
    ~GrowFilamentBehRule() override;
    void setInfoGetter(const jovTools::jovString &useName, InfoGetter *getter,
                       std::vector<jovTools::jovString> *errors) override;
    InfoGetterUseNameVecHolder *getInfoGetters() override;
    bool doRule(Individual *individual, SimulationSite *site) override;

private:
    struct Links
    {
        Trait *plus = nullptr;
        Trait *minus = nullptr;
        Trait *branch = nullptr;
    };

    float getConcentration(SimulationSiteImp *site) const;
    bool isCapped(IndividualImp *subunit, SimulationSiteImp *site, float factor);
    bool checkClearance(IndividualImp *subunit) const;
    bool getCapturedTarget(IndividualImp *subunit, SimulationSiteImp *site);
    bool catastrophicDepolyPlusEnd(IndividualImp *subunit) const;
    float getBranchProbability(IndividualImp *subunit, SimulationSiteImp *site);
    bool isOkBranchPlus(IndividualImp *subunit, const Links &links) const;
    bool isOkBranchMinus(IndividualImp *subunit, const Links &links) const;
    // Empties the links pointing at the subunit from its plus (or minus)
    // neighbour and its branch, then removes it.
    void removeSubunit(IndividualImp *subunit, SimulationSiteImp *site, const Links &links, bool fromPlusSide);
    // A new subunit of the rule's species when the site's bounds hold the
    // position; null otherwise.
    IndividualImp *addSubunit(SimulationSiteImp *site, const jovTools::jovPosition &position);

    FloatParameter *mTimestepFactor = nullptr;
    FloatParameter *mPlusOnRate = nullptr;
    FloatParameter *mPlusOffRate = nullptr;
    FloatParameter *mMinusOnRate = nullptr;
    FloatParameter *mMinusOffRate = nullptr;
    FloatParameter *mCatastrophicTimestep = nullptr;
    SpeciesTraitParameter *mDepolyTrait = nullptr;
    StringParameter *mDepolyState = nullptr;
    FloatParameter *mDepolyRate = nullptr;
    SiteTraitParameter *mConcentration = nullptr;
    SpeciesTraitParameter *mPlusTrait = nullptr;
    SpeciesTraitParameter *mMinusTrait = nullptr;
    SpeciesTraitParameter *mBranchTrait = nullptr;
    SpeciesTraitParameter *mOrientationTrait = nullptr;
    SpeciesTraitParameter *mOffsetTrait = nullptr;
    FloatParameter *mMonomerOffset = nullptr;
    SpeciesTraitParameter *mCappingTrait = nullptr;
    StringParameter *mCappedState = nullptr;
    FloatParameter *mCappingRate = nullptr;
    SiteTraitParameter *mCappingConcentration = nullptr;
    FloatParameter *mCapDecay = nullptr;
    FloatParameter *mBranchingRate = nullptr;
    SiteTraitParameter *mBranchingConcentration = nullptr;
    FloatParameter *mBranchDecay = nullptr;
    IntParameter *mBranchingBuffer = nullptr;
    SpeciesTraitParameter *mClearanceTrait = nullptr;
    FloatParameter *mMinimumClearance = nullptr;
    SpeciesTraitParameter *mCaptureTrait = nullptr;
    StringParameter *mCaptureState = nullptr;

    IndividualGetter *mBranchActivator = nullptr;
    IndividualGetter *mCapSuppressor = nullptr;
    IndividualGetter *mCaptureTarget = nullptr;
};

class BreakFilamentBehRule : public DeathRule
{
public:
    BreakFilamentBehRule(const jovTools::jovString &ruleName, const jovTools::jovString &nickname,
                         VisibleModel *model, SpeciesImp *species);
    ~BreakFilamentBehRule() override;
    bool doRule(Individual *individual, SimulationSite *site) override;

private:
    FloatParameter *mTimestepFactor = nullptr;
    FloatParameter *mBreakageRate = nullptr;
    SpeciesTraitParameter *mPlusTrait = nullptr;
    SpeciesTraitParameter *mMinusTrait = nullptr;
    SpeciesTraitParameter *mBranchTrait = nullptr;
};

} // namespace ZylModel
