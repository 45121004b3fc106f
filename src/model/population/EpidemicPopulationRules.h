#pragma once
// Population rules of disease labs ("Infect With Parasite", "SIR", "SIR2")
// and rules watching a population ("Population Monitor", "Increment Average
// Age", "Estimate Future Population Size", "Save Trait To File").
// Registered by registerEpidemicPopulationRules().

#include "model/population/PopulationRule.h"

#include "jovTools/events/Broadcaster.h"

#include <deque>
#include <functional>
#include <vector>

namespace ZylModel {

class BoolParameter;
class FloatParameter;
class IntParameter;
class SiteTraitParameter;
class SpeciesParameter;
class SpeciesTraitParameter;
class StringParameter;

class InfectWithParasitePopRule : public PopulationRule
{
public:
    InfectWithParasitePopRule(const jovTools::jovString &ruleName, const jovTools::jovString &nickname,
                              VisibleModel *model, SpeciesImp *species);
    ~InfectWithParasitePopRule() override;
    void doPopRule(std::vector<Individual *> &individuals, SimulationSiteImp *site) override;

private:
    FloatParameter *mNumber;
    SpeciesParameter *mParasite;
    SpeciesTraitParameter *mParasiteForHost;
    SpeciesTraitParameter *mHostForParasite;
    SpeciesTraitParameter *mHostMatch;
    SpeciesTraitParameter *mParasiteMatch;
    SpeciesTraitParameter *mInfection;
    StringParameter *mStatus;
};

// What both compartment rules share: the status trait, sorting into S, I, R,
// random picks and births of susceptibles.
class SIRPopRuleBase : public PopulationRule
{
public:
    SIRPopRuleBase(const jovTools::jovString &ruleName, const jovTools::jovString &nickname, VisibleModel *model,
                   SpeciesImp *species);
    ~SIRPopRuleBase() override;

protected:
    // The status trait when it is a discrete trait of the rule's species.
    Trait *statusTrait() const;
    void sort(std::vector<Individual *> &individuals, Trait *status);
    Individual *pick(std::vector<Individual *> &compartment);
    void addSusceptibles(long count, Trait *status, SimulationSiteImp *site);

    SpeciesTraitParameter *mStatus;
    std::vector<Individual *> mS;
    std::vector<Individual *> mI;
    std::vector<Individual *> mR;
    std::vector<jovTools::jovPosition> mPositions;
};

// Compartments follow target sizes held in site traits. An unset site trait
// (no trait, or the no-value marker) leaves its step out.
class SIRPopRule : public SIRPopRuleBase
{
public:
    SIRPopRule(const jovTools::jovString &ruleName, const jovTools::jovString &nickname, VisibleModel *model,
               SpeciesImp *species);
    ~SIRPopRule() override;
    void doPopRule(std::vector<Individual *> &individuals, SimulationSiteImp *site) override;

private:
    SiteTraitParameter *mSusceptibles;
    SiteTraitParameter *mInfecteds;
    SiteTraitParameter *mRecovereds;
};

// Compartments follow the numbers entering and leaving them this step.
class SIRPopRule2 : public SIRPopRuleBase
{
public:
    SIRPopRule2(const jovTools::jovString &ruleName, const jovTools::jovString &nickname, VisibleModel *model,
                SpeciesImp *species);
    ~SIRPopRule2() override;
    void doPopRule(std::vector<Individual *> &individuals, SimulationSiteImp *site) override;

private:
    SiteTraitParameter *mNewS;
    SiteTraitParameter *mDeadS;
    SiteTraitParameter *mNewI;
    SiteTraitParameter *mDeadI;
    SiteTraitParameter *mNewR;
    SiteTraitParameter *mDeadR;
};

// Waits, with a site trait as its switch, for the population to appear (or
// die out), counting the steps in another site trait, then switches off and
// announces the moment.
class PopulationMonitorPopRule : public PopulationRule, public jovTools::Broadcaster
{
public:
    PopulationMonitorPopRule(const jovTools::jovString &ruleName, const jovTools::jovString &nickname,
                             VisibleModel *model, SpeciesImp *species);
    ~PopulationMonitorPopRule() override;
    void doPopRule(std::vector<Individual *> &individuals, SimulationSiteImp *site) override;

private:
    SiteTraitParameter *mIncrement;
    SiteTraitParameter *mSwitch;
    StringParameter *mOn;
    StringParameter *mOff;
    BoolParameter *mWhenEmpty;
    StringParameter *mMessage;
};

class IncrementAverageAgePopRule : public PopulationRule
{
public:
    IncrementAverageAgePopRule(const jovTools::jovString &ruleName, const jovTools::jovString &nickname,
                               VisibleModel *model, SpeciesImp *species);
    ~IncrementAverageAgePopRule() override;
    void doPopRule(std::vector<Individual *> &individuals, SimulationSiteImp *site) override;

private:
    SiteTraitParameter *mAge;
};

// Projects the population ahead from the growth between the two oldest
// lengths kept. Too short a history writes nothing.
class EstimateFuturePopulationSizePopRule : public PopulationRule
{
public:
    EstimateFuturePopulationSizePopRule(const jovTools::jovString &ruleName, const jovTools::jovString &nickname,
                                        VisibleModel *model, SpeciesImp *species);
    ~EstimateFuturePopulationSizePopRule() override;
    void doPopRule(std::vector<Individual *> &individuals, SimulationSiteImp *site) override;
    void resetRule() override { mHistory.clear(); }

private:
    SiteTraitParameter *mEstimate;
    IntParameter *mPast;
    IntParameter *mFuture;
    std::deque<float> mHistory;
};

class TraitExportFileName;

// Writes one trait of the filtered individuals to a text file at each run.
// The file name is taken relative to the user's save folder and must stay
// inside it. A rule that a page added, or whose file name a page set (or an
// action set from a page's text), or of a model that is the page's
// (VisibleModel::isFromPage), writes only where a page writes files; the
// lab's own rules write where their name says.
class SaveTraitToFilePopRule : public PopulationRule
{
public:
    SaveTraitToFilePopRule(const jovTools::jovString &ruleName, const jovTools::jovString &nickname,
                           VisibleModel *model, SpeciesImp *species);
    ~SaveTraitToFilePopRule() override;
    void doPopRule(std::vector<Individual *> &individuals, SimulationSiteImp *site) override;

    // A page added the rule; the application marks it so.
    void setAddedByPage() { mAddedByPage = true; }
    // Whether the page's write rule holds for the rule: a page added it or
    // set its file name (while a page's action ran, or from a page's text; a
    // name read from a model file is the file's), or its model is the page's.
    bool isPageRule() const;

    // The user's save folder, installed by the application; without it (or
    // when it answers empty) nothing is written.
    static void setSaveFolder(std::function<jovTools::jovString()> folder);
    // Why a file of the save folder may still not be written by a page's
    // rule (the application keeps the lab module folders and its own secret
    // files there); empty when it may. Without it every file of the folder
    // may be written.
    static void setWriteRefusal(std::function<jovTools::jovString(const jovTools::jovString &path)> refusal);
    // The file a rule writes for the name: inside the save folder
    // (resolveInFolder) and, for a page's rule, not refused; empty when
    // there is none.
    static jovTools::jovString exportPath(const jovTools::jovString &name, bool pageRule);
    // The file a name stands for inside the folder, or empty when the name
    // is absolute, carries a URL or drive prefix or "..", or would lead
    // outside the folder.
    static jovTools::jovString resolveInFolder(const jovTools::jovString &folder, const jovTools::jovString &name);

private:
    SpeciesTraitParameter *mTrait;
    TraitExportFileName *mFilename;
    bool mAddedByPage = false;
};

void registerEpidemicPopulationRules();

} // namespace ZylModel
