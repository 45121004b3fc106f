#pragma once
// Behaviour rules through which an individual, the eater, feeds on others:
// its "Food getter" finds the prey around the eater's position; a prey
// within "Maximum prey distance" gives the eater "Prey energy value" of
// energy, is counted and recorded, and is then removed from the site (or,
// with "Browse only?", marked as browsed and left alive). Eating rules always
// let the chain go on.

#include "model/rule/BehaviorRule.h"

#include <vector>

namespace ZylModel {

class AreaSingleSpecIndivGetter;
class BoolParameter;
class FloatParameter;
class IndividualGetter;
class IndividualImp;
class SimulationSiteImp;
class SiteTraitParameter;
class SpeciesNumberMapParameter;
class SpeciesTraitParameter;
class StringParameter;

class EatPreyBehRule : public BehaviorRule
{
public:
    // What processPrey did.
    enum PreyOutcome { PreyTooFar = 0, PreyEaten = 1, PreyBrowsed = 2 };

    EatPreyBehRule(const jovTools::jovString &ruleName, const jovTools::jovString &nickname, VisibleModel *model,
                   SpeciesImp *species);
    ~EatPreyBehRule() override;

    bool doRule(Individual *individual, SimulationSite *site) override;
    // "Food getter", an individual getter.
    void setInfoGetter(const jovTools::jovString &useName, InfoGetter *getter,
                       std::vector<jovTools::jovString> *errors) override;
    InfoGetterUseNameVecHolder *getInfoGetters() override;
    // Reports a missing "Food getter"; such a rule eats nothing.
    void checkBindings(std::vector<jovTools::jovString> *errors) override;

    IndividualGetter *getFoodGetter() const { return mFoodGetter; }

    virtual int processPrey(SimulationSiteImp *site, IndividualImp *eater, Individual *prey, bool checkDistance);
    virtual void browsePrey(Individual *prey);
    virtual void recordPreyEaten(SimulationSiteImp *site, float amount, IndividualImp *eater, Individual *prey);

protected:
    OwnClassStep ownClassStep() const override;
    // The chosen individual of the food getter around the eater's position
    // (focal left out of the search).
    Individual *onePrey(SimulationSiteImp *site, IndividualImp *eater, Individual *focal);
    // onePrey by the getter's general search (kept out of the runs that
    // walk one cell).
    [[gnu::noinline]] Individual *onePreyByList(SimulationSiteImp *site, IndividualImp *eater, Individual *focal);
    // "Maximum prey distance" squared is at least the squared distance.
    bool withinReach(IndividualImp *eater, Individual *prey) const;
    // Adds to the eater's energy, when its species has an energy trait.
    static void gainEnergy(IndividualImp *eater, float amount);
    // The prey leaves the site and the getter forgets it.
    void removePrey(SimulationSiteImp *site, Individual *prey);
    // Browses, or removes; the outcome.
    int finishPrey(SimulationSiteImp *site, Individual *prey);

    IndividualGetter *mFoodGetter = nullptr;
    FloatParameter *mDistance = nullptr;
    FloatParameter *mEnergyValue = nullptr;
    SpeciesTraitParameter *mRecordSpeciesTrait = nullptr;
    SiteTraitParameter *mNumberEatenTrait = nullptr;
    BoolParameter *mEatMultiple = nullptr;
    BoolParameter *mBrowseOnly = nullptr;
    SpeciesTraitParameter *mBrowseIncrementTrait = nullptr;
    SpeciesTraitParameter *mBrowsedStateTrait = nullptr;
    StringParameter *mBrowsedState = nullptr;

private:
    // The browsed state set on the engine's own individual: the trait's own
    // check, or the state found among the trait's states before.
    void setBrowsedState(IndividualImp *browsed, Trait *trait);

    // The settings a run of one prey reads, read again whenever the
    // engine's change count moved (model/param/ChangeGeneration.h).
    void planRuns();
    // doRule for everything the planned walk does not take.
    [[gnu::noinline]] bool eatGenerally(Individual *individual, SimulationSite *site);
    // A run without the plan: one prey by processPrey, or several.
    [[gnu::noinline]] void eatUnplanned(SimulationSiteImp *here, IndividualImp *eater);
    // One prey eaten as processPrey eats it under the plan; ownEater: the
    // eater is known to be of the engine's own class.
    [[gnu::noinline]] void eatPlanned(SimulationSiteImp *site, IndividualImp *eater, Individual *prey,
                                      bool ownEater = false);

    unsigned mPlanGeneration = 0;
    // Whether a run eats one prey by eatPlanned: the rule is exactly this
    // kind, eats a single prey and records nothing; browsing adds nothing
    // and sets the state below (if any) as a state known to be the trait's.
    bool mPlanned = false;
    bool mPlanBrowse = false;
    float mPlanDistance = 0.0f;
    float mPlanEnergy = 0.0f;
    Trait *mPlanState = nullptr;
    Species *mPlanStateSpecies = nullptr;
    // The food getter when the run is planned and the getter is the
    // one-cell block search (mBlockFood); else null.
    AreaSingleSpecIndivGetter *mPlanWalk = nullptr;

    std::vector<Individual *> mEaten;
    // The "Browsed state" last found among the states of a discrete trait:
    // the trait, where, and the two texts held (so their data stays theirs).
    // While the trait's state there and the parameter's text still share
    // the held texts' data, the state is known to be one of the trait's.
    Trait *mFoundStateTrait = nullptr;
    size_t mFoundStateIndex = 0;
    jovTools::jovString mFoundState;
    jovTools::jovString mFoundWanted;
    // The food getter again when it is exactly the one-cell block search,
    // which answers for a position without a position list; else null.
    AreaSingleSpecIndivGetter *mBlockFood = nullptr;
};

// "Probabilistic Eat Prey": the one prey found is eaten with chance "Eat
// probability".
class ProbEatPreyBehRule : public EatPreyBehRule
{
public:
    ProbEatPreyBehRule(const jovTools::jovString &ruleName, const jovTools::jovString &nickname, VisibleModel *model,
                       SpeciesImp *species);
    ~ProbEatPreyBehRule() override;
    bool doRule(Individual *individual, SimulationSite *site) override;

private:
    FloatParameter *mEatProbability = nullptr;
};

// "Eat Different Value Prey": the energy of a prey is that of its species in
// "Prey species energy value".
class EatDifferentValuePreyBehRule : public EatPreyBehRule
{
public:
    EatDifferentValuePreyBehRule(const jovTools::jovString &ruleName, const jovTools::jovString &nickname,
                                 VisibleModel *model, SpeciesImp *species);
    ~EatDifferentValuePreyBehRule() override;
    int processPrey(SimulationSiteImp *site, IndividualImp *eater, Individual *prey, bool checkDistance) override;

private:
    SpeciesNumberMapParameter *mSpeciesValues = nullptr;
};

// Adds the eating rule kinds to BehaviorRule::factory().
void registerConsumptionRules();

} // namespace ZylModel
