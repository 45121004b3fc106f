// When a salmon migrates and grows, and moving it between sites:
// "Salmon Migrate Time" runs its sub-rules in the one step of the year that
// holds the individual's migration moment, once it is old enough; "Does
// Juvenile Grow" runs them during the growing season; "Decide To Migrate"
// runs them with a logistic chance of the size above a threshold; "Move To
// Site" transplants the individual to a fixed site.
//
// The year: T the global timestep, P "Timesteps per year", s = T mod P, A the
// age, y = 0 when A <= s, else trunc(A - s) / P + 1 (whole years lived past
// this step of the year), Y = B / P and the moment m = (B mod P) + the
// individual's "Migration time trait". A year shorter than one step never
// comes round (noted at load): the conditionals then run nothing.

#include "model/pack/salmon/SalmonLifeCycleRules.h"
#include "model/pack/salmon/SalmonLifeCycleSupport.h"

#include "model/behavior/BehaviorKind.h"
#include "model/behavior/BehaviorSupport.h"
#include "model/core/SimulationDataInterfaces.h"
#include "model/core/VisibleModel.h"
#include "model/organism/Draws.h"
#include "model/organism/SpeciesImp.h"
#include "model/organism/Trait.h"
#include "model/param/ObjectParameters.h"
#include "model/param/ScalarParameters.h"
#include "model/param/TraitParameters.h"

#include <cmath>

namespace ZylModel {

using jovTools::jovString;

namespace {

// Where an individual stands in the salmon year.
struct SalmonYearPlace
{
    unsigned int step = 0; // s
    double yearsLived = 0; // y
    double firstYear = 0;  // Y
    float moment = 0;      // m
};

// False without a run or with a year shorter than one step.
bool salmonYearPlace(VisibleModel *model, IndividualImp *self, int yearLength, int baseTime, Trait *timeTrait,
                     SalmonYearPlace &place)
{
    if (!model || !self || yearLength < 1)
        return false;
    const int t = model->getGlobalTimestep();
    if (t < 0)
        return false;
    place.step = unsigned(t) % unsigned(yearLength);
    SpeciesImp *species = self->getSpeciesImp();
    Trait *age = species ? species->getAgeTrait() : nullptr;
    const double a = age ? double(self->getQuantTraitValue(age)) : 1e37;
    const double s = double(place.step);
    place.yearsLived = a <= s ? 0.0 : std::floor(std::trunc(a - s) / double(yearLength)) + 1.0;
    place.firstYear = double(baseTime / yearLength);
    const float offset = timeTrait ? self->getQuantTraitValue(timeTrait) : 1e37f;
    place.moment = float(baseTime % yearLength) + offset;
    return true;
}

} // namespace

// A conditional: does nothing itself and runs its sub-rules when the kind
// says so (which may first set traits); its getters are reset either way.
class SalmonConditional : public BehaviorRule
{
public:
    using BehaviorRule::BehaviorRule;
    bool doRule(Individual *, SimulationSite *) override { return true; }
    bool doRules(Individual *individual, SimulationSite *site) override
    {
        bool result = true;
        if (runsSubRules(behaviorIndividual(individual)))
            result = BehaviorRule::doRules(individual, site);
        RuleBaseOld::resetGetters();
        return result;
    }

protected:
    // Whether the sub-rules run for the individual (null when not a running one).
    virtual bool runsSubRules(IndividualImp *self) = 0;
};

class SalmonMigrateTimeConditional : public SalmonConditional
{
public:
    SalmonMigrateTimeConditional(const jovString &ruleName, const jovString &nickname, VisibleModel *model,
                                 SpeciesImp *species)
        : SalmonConditional(ruleName, nickname, model, species)
    {
        mBase = addIntParameter("Migration base time", true, 0, 32767, 17);
        mTimeTrait = addSpeciesTraitParameter("Migration time trait");
        mYear = addIntParameter("Timesteps per year", true, 0, 32767, 52);
        mResetAge = addBoolParameter("Reset age", false);
        mStoreAge = addSpeciesTraitParameter("Store migration age trait");
    }
    ~SalmonMigrateTimeConditional() override
    {
        delete mBase;
        delete mTimeTrait;
        delete mYear;
        delete mResetAge;
        delete mStoreAge;
    }
    void checkBindings(std::vector<jovString> *errors) override
    {
        salmonlife::noteYearLength(*this, mYear->getInt(), errors);
    }

protected:
    bool runsSubRules(IndividualImp *self) override
    {
        SalmonYearPlace place;
        if (!salmonYearPlace(getModel(), self, mYear->getInt(), mBase->getInt(), mTimeTrait->getTrait(), place) ||
            !(place.yearsLived >= place.firstYear))
            return false;
        const float s = float(place.step);
        if (!(s <= place.moment && place.moment < s + 1.0f))
            return false;
        const float part = s - place.moment + 1.0f;
        SpeciesImp *species = self->getSpeciesImp();
        Trait *age = species ? species->getAgeTrait() : nullptr;
        if (mResetAge->getBool()) {
            if (age)
                self->setQuantTraitValue(age, part);
        } else if (Trait *store = mStoreAge->getTrait()) {
            self->setQuantTraitValue(store, part);
        }
        return true;
    }

private:
    IntParameter *mBase;
    SpeciesTraitParameter *mTimeTrait;
    IntParameter *mYear;
    BoolParameter *mResetAge;
    SpeciesTraitParameter *mStoreAge;
};

class DoesJuvenileGrowConditional : public SalmonConditional
{
public:
    DoesJuvenileGrowConditional(const jovString &ruleName, const jovString &nickname, VisibleModel *model,
                                SpeciesImp *species)
        : SalmonConditional(ruleName, nickname, model, species)
    {
        mRestart = addIntParameter("Restart growth time", true, 0, 32767, 17);
        mBase = addIntParameter("Migration base time", true, 0, 32767, 17);
        mTimeTrait = addSpeciesTraitParameter("Migration time trait");
        mYear = addIntParameter("Timesteps per year", true, 0, 32767, 52);
    }
    ~DoesJuvenileGrowConditional() override
    {
        delete mRestart;
        delete mBase;
        delete mTimeTrait;
        delete mYear;
    }
    void checkBindings(std::vector<jovString> *errors) override
    {
        salmonlife::noteYearLength(*this, mYear->getInt(), errors);
    }

protected:
    bool runsSubRules(IndividualImp *self) override
    {
        SalmonYearPlace place;
        if (!salmonYearPlace(getModel(), self, mYear->getInt(), mBase->getInt(), mTimeTrait->getTrait(), place))
            return false;
        const int restart = mRestart->getInt();
        const float m = place.moment;
        const float s = float(place.step);
        const float r = float(restart);
        const bool atOrAfterRestart = place.step >= unsigned(restart);
        if (place.yearsLived < place.firstYear)
            return true;
        return (place.yearsLived == place.firstYear && m >= s) || (m >= s && atOrAfterRestart) || (s < m && m < r) ||
               (m < r && atOrAfterRestart);
    }

private:
    IntParameter *mRestart;
    IntParameter *mBase;
    SpeciesTraitParameter *mTimeTrait;
    IntParameter *mYear;
};

class DecideToMigrateConditional : public SalmonConditional
{
public:
    DecideToMigrateConditional(const jovString &ruleName, const jovString &nickname, VisibleModel *model,
                               SpeciesImp *species)
        : SalmonConditional(ruleName, nickname, model, species)
    {
        mThreshold = addSpeciesTraitParameter("Migration threshold trait");
        mSize = addSpeciesTraitParameter("Size trait");
        mSlope = addFloatParameter("Slope", true, 0.0f, 1e37f, 2.0f);
        mResetAge = addBoolParameter("Reset age", false);
        mStoreAge = addSpeciesTraitParameter("Store migration age trait");
    }
    ~DecideToMigrateConditional() override
    {
        delete mThreshold;
        delete mSize;
        delete mSlope;
        delete mResetAge;
        delete mStoreAge;
    }

protected:
    bool runsSubRules(IndividualImp *self) override
    {
        if (!self)
            return false;
        Trait *threshold = mThreshold->getTrait();
        Trait *size = mSize->getTrait();
        const float h = threshold ? self->getQuantTraitValue(threshold) : 1e37f;
        const float z = size ? self->getQuantTraitValue(size) : 1e37f;
        const float exponent = -((z - h) * mSlope->getFloat());
        const float p = float(1.0 / (1.0 + std::exp(double(exponent))));
        if (!(Draws::random01() < p))
            return false;
        if (Trait *store = mStoreAge->getTrait()) {
            SpeciesImp *species = self->getSpeciesImp();
            if (Trait *age = species ? species->getAgeTrait() : nullptr)
                self->setQuantTraitValue(age, self->getQuantTraitValue(store));
        }
        return true;
    }

private:
    SpeciesTraitParameter *mThreshold;
    SpeciesTraitParameter *mSize;
    FloatParameter *mSlope;
    BoolParameter *mResetAge;
    SpeciesTraitParameter *mStoreAge;
};

// Without a chosen site (or a running one) nothing moves.
class MoveToSiteRule : public BehaviorRule
{
public:
    MoveToSiteRule(const jovString &ruleName, const jovString &nickname, VisibleModel *model, SpeciesImp *species)
        : BehaviorRule(ruleName, nickname, model, species)
    {
        mMoveTo = addSiteParameter("Move to");
    }
    ~MoveToSiteRule() override { delete mMoveTo; }
    bool doRule(Individual *individual, SimulationSite *site) override
    {
        return guardRule([&] {
            SimulationSiteImp *target = salmonlife::runningSite(mMoveTo->getSite());
            if (!individual || !site || !target || !getModel())
                return true;
            if (TweakableSimulationData *data = getModel()->getTweakableSimulationData()) {
                mMoving.assign(1, individual);
                data->transplantIndividuals(getModel(), site, target, mMoving);
                mMoving.clear();
            }
            return true;
        });
    }

private:
    SiteParameter *mMoveTo;
    // The one-individual list handed to the run, kept so a move allocates
    // nothing once it has grown.
    std::vector<Individual *> mMoving;
};

void registerSalmonConditionals()
{
    addBehaviorKind<SalmonMigrateTimeConditional>("Salmon Migrate Time");
    addBehaviorKind<DoesJuvenileGrowConditional>("Does Juvenile Grow");
    addBehaviorKind<DecideToMigrateConditional>("Decide To Migrate");
    addBehaviorKind<MoveToSiteRule>("Move To Site");
}

} // namespace ZylModel
