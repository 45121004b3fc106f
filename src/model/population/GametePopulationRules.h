#pragma once
// Population rules of the gamete stage of a life cycle whose gametes are
// haploid individuals of a separate species: adults turn into gametes ("Adults
// To Gametes", "Adults to Gametes Gradual", started by "Switch On Quantitative
// Site Trait"), gametes fuse into zygotes ("Gametes To Zygotes (Ideal)",
// "Gametes To Zygotes (Random)") within a window kept in a site trait ("Green
// Light On", "Gamete Green Light Off"). Registered by
// registerGametePopulationRules().

#include "model/population/PopulationRule.h"

#include <list>
#include <vector>

namespace ZylModel {

class BoolParameter;
class FloatParameter;
class IndividualImp;
class IntParameter;
class Locus;
class SpeciesParameter;
class SpeciesTraitParameter;
class StringParameter;

// What the adult-to-gamete rules share: the parameters after the switch, the
// gate and the production of one adult's gametes.
class AdultsToGametesPopRule : public PopulationRule
{
public:
    AdultsToGametesPopRule(const jovTools::jovString &ruleName, const jovTools::jovString &nickname,
                           VisibleModel *model, SpeciesImp *species, bool withSwitch = false);
    ~AdultsToGametesPopRule() override;
    void doPopRule(std::vector<Individual *> &individuals, SimulationSiteImp *site) override;

protected:
    // The adults of the site, in list order, into mAdults; false without a
    // stage trait or individuals.
    bool collectAdults(SimulationSiteImp *site);
    // True when gametes can be made: fills the loci, alleles and counts.
    bool gate();
    void produceGametes(IndividualImp *adult, SimulationSiteImp *site);

    StringParameter *mSwitchName = nullptr;
    SpeciesTraitParameter *mStage;
    StringParameter *mAdult;
    IntParameter *mCount;
    SpeciesParameter *mGameteSpecies;
    StringParameter *mLocusName;
    FloatParameter *mLowToHigh;
    FloatParameter *mHighToLow;
    std::vector<Individual *> mAdults;

private:
    void makeBatch(IndividualImp *adult, int count, char source, bool female, SimulationSiteImp *site);

    SpeciesImp *mGametes = nullptr;
    Locus *mLocus = nullptr;
    Locus *mGameteLocus = nullptr;
    char mLow = 0;
    char mHigh = 0;
};

// Releases about 5 percent of the adults times the switch value per run and
// raises the switch, which goes back to 0 once no adult is left.
class AdultsToGametesGradualPopRule : public AdultsToGametesPopRule
{
public:
    AdultsToGametesGradualPopRule(const jovTools::jovString &ruleName, const jovTools::jovString &nickname,
                                  VisibleModel *model, SpeciesImp *species);
    void doPopRule(std::vector<Individual *> &individuals, SimulationSiteImp *site) override;
};

class SwitchOnQuantSiteTraitPopRule : public PopulationRule
{
public:
    SwitchOnQuantSiteTraitPopRule(const jovTools::jovString &ruleName, const jovTools::jovString &nickname,
                                  VisibleModel *model, SpeciesImp *species);
    ~SwitchOnQuantSiteTraitPopRule() override;
    void doPopRule(std::vector<Individual *> &individuals, SimulationSiteImp *site) override;

private:
    StringParameter *mName;
};

// What both pairing rules share: parameters, the gate and making zygotes.
class GametesToZygotesPopRule : public PopulationRule
{
public:
    GametesToZygotesPopRule(const jovTools::jovString &ruleName, const jovTools::jovString &nickname,
                            VisibleModel *model, SpeciesImp *species);
    ~GametesToZygotesPopRule() override;

protected:
    bool gate();
    // Makes a zygote of the rule's species at the position with these alleles.
    void makeZygote(jovTools::jovPosition &position, char first, char second, SimulationSiteImp *site);
    void makeBatch(int count, char first, char second, SimulationSiteImp *site);

    SpeciesTraitParameter *mStage;
    StringParameter *mZygote;
    SpeciesParameter *mGameteSpecies;
    StringParameter *mLocusName;
    IntParameter *mCount;
    SpeciesImp *mGametes = nullptr;
    Locus *mLocus = nullptr;
    Locus *mGameteLocus = nullptr;
    std::vector<Individual *> mList;
    std::vector<jovTools::jovPosition> mPositions;
};

// Zygotes in the proportions p², 2pq, q² of the gametes' allele counts.
class GametesToZygotesIdealPopRule : public GametesToZygotesPopRule
{
public:
    using GametesToZygotesPopRule::GametesToZygotesPopRule;
    void doPopRule(std::vector<Individual *> &individuals, SimulationSiteImp *site) override;
};

// Eggs and sperm drawn at random, with or without replacement.
class GametesToZygotesRandomPopRule : public GametesToZygotesPopRule
{
public:
    GametesToZygotesRandomPopRule(const jovTools::jovString &ruleName, const jovTools::jovString &nickname,
                                  VisibleModel *model, SpeciesImp *species);
    ~GametesToZygotesRandomPopRule() override;
    void doPopRule(std::vector<Individual *> &individuals, SimulationSiteImp *site) override;

private:
    BoolParameter *mReplacement;
    std::vector<Individual *> mEggs;
    std::vector<Individual *> mSperm;
};

class GreenLightOnPopRule : public PopulationRule
{
public:
    GreenLightOnPopRule(const jovTools::jovString &ruleName, const jovTools::jovString &nickname,
                        VisibleModel *model, SpeciesImp *species);
    ~GreenLightOnPopRule() override;
    void doPopRule(std::vector<Individual *> &individuals, SimulationSiteImp *site) override;

private:
    StringParameter *mLight;
    StringParameter *mOn;
};

// Closes the window once enough zygotes exist or one sex of gametes is used
// up: surplus zygotes and every gamete die, the light goes off.
class GameteGreenLightOffPopRule : public PopulationRule
{
public:
    GameteGreenLightOffPopRule(const jovTools::jovString &ruleName, const jovTools::jovString &nickname,
                               VisibleModel *model, SpeciesImp *species);
    ~GameteGreenLightOffPopRule() override;
    void doPopRule(std::vector<Individual *> &individuals, SimulationSiteImp *site) override;
    void turnOffLight(std::vector<Individual *> &zygotes, int wanted, std::vector<Individual *> &gametes,
                      SimulationSiteImp *site);

private:
    StringParameter *mLight;
    StringParameter *mOff;
    SpeciesTraitParameter *mStage;
    StringParameter *mZygote;
    SpeciesParameter *mGameteSpecies;
    IntParameter *mCount;
    std::vector<Individual *> mZygotes;
    std::vector<Individual *> mGametes;
};

void registerGametePopulationRules();

} // namespace ZylModel
