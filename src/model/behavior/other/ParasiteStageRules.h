#pragma once
// Behaviour rules for parasites, encounters and life stages: infecting a
// host with a new parasite, parasites cloning themselves onto new hosts
// (with mutation at one locus), a running mean of the individuals met per
// step, and a probabilistic change from one stage to another.

#include "model/rule/BehaviorRule.h"

#include <vector>

namespace ZylModel {

class FloatParameter;
class IndividualGetter;
class SiteTraitParameter;
class SpeciesParameter;
class SpeciesTraitParameter;
class StringParameter;

// The traits that tie a host and its parasite together.
struct ParasiteLinkTraits
{
    SpeciesTraitParameter *parasiteForHost = nullptr;
    SpeciesTraitParameter *hostForParasite = nullptr;
    SpeciesTraitParameter *hostMatch = nullptr;
    SpeciesTraitParameter *parasiteMatch = nullptr;
    SpeciesTraitParameter *infection = nullptr;
    StringParameter *infectedStatus = nullptr;
};

// "Infect With Parasite": a new parasite at the host, kept and linked when
// the match traits agree.
class InfectWithParasiteBehRule : public BehaviorRule
{
public:
    InfectWithParasiteBehRule(const jovTools::jovString &ruleName, const jovTools::jovString &nickname,
                              VisibleModel *model, SpeciesImp *species);
    ~InfectWithParasiteBehRule() override;
    bool doRule(Individual *individual, SimulationSite *site) override;

private:
    void initParameters();
    SpeciesParameter *mParasiteSpecies = nullptr;
    ParasiteLinkTraits mLinks;
};

// "Parasite Reproduction": a clone of the parasite at every new host the
// "New host getter" finds; the clone's alleles at "Locus" may mutate, and
// it infects the host with "Probability of infecting new host".
class ParasiteReproductionBehRule : public BehaviorRule
{
public:
    ParasiteReproductionBehRule(const jovTools::jovString &ruleName, const jovTools::jovString &nickname,
                                VisibleModel *model, SpeciesImp *species);
    ~ParasiteReproductionBehRule() override;
    bool doRule(Individual *individual, SimulationSite *site) override;
    void setInfoGetter(const jovTools::jovString &useName, InfoGetter *getter,
                       std::vector<jovTools::jovString> *errors) override;
    InfoGetterUseNameVecHolder *getInfoGetters() override;

private:
    void initParameters();
    FloatParameter *mInfectProbability = nullptr;
    ParasiteLinkTraits mLinks;
    StringParameter *mLocus = nullptr;
    FloatParameter *mMutation = nullptr;
    IndividualGetter *mHostGetter = nullptr;
    jovTools::jovPosition mReference;
    std::vector<jovTools::jovPosition *> mReferenceList;
};

// "Set Encounter Rate": appends the number of individuals the "Individual
// getter" finds to a window of counts and sets their mean.
class SetEncounterRateBehRule : public BehaviorRule
{
public:
    SetEncounterRateBehRule(const jovTools::jovString &ruleName, const jovTools::jovString &nickname,
                            VisibleModel *model, SpeciesImp *species);
    ~SetEncounterRateBehRule() override;
    bool doRule(Individual *individual, SimulationSite *site) override;
    void setInfoGetter(const jovTools::jovString &useName, InfoGetter *getter,
                       std::vector<jovTools::jovString> *errors) override;
    InfoGetterUseNameVecHolder *getInfoGetters() override;

private:
    void initParameters();
    SpeciesTraitParameter *mEncounters = nullptr;
    SpeciesTraitParameter *mRate = nullptr;
    IndividualGetter *mGetter = nullptr;
    jovTools::jovPosition mReference;
    std::vector<jovTools::jovPosition *> mReferenceList;
};

// "Probabilistic Change Stage": "From stage" becomes "To stage" with
// "Probability of change", scaled by "Site trait" on the individual's site.
class ProbabilisticChangeStageBehRule : public BehaviorRule
{
public:
    ProbabilisticChangeStageBehRule(const jovTools::jovString &ruleName, const jovTools::jovString &nickname,
                                    VisibleModel *model, SpeciesImp *species);
    ~ProbabilisticChangeStageBehRule() override;
    bool doRule(Individual *individual, SimulationSite *site) override;

private:
    void initParameters();
    SpeciesTraitParameter *mStage = nullptr;
    StringParameter *mFrom = nullptr;
    StringParameter *mTo = nullptr;
    FloatParameter *mProbability = nullptr;
    SiteTraitParameter *mSiteTrait = nullptr;
};

// Adds the rules above to BehaviorRule::factory().
void registerParasiteStageRules();

} // namespace ZylModel
