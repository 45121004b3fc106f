// Single salmon at the end and turn of their lives:
// "Salmon Spawner Age Death" removes a spawner older than "Maximum age" and,
// just before, adds its egg count E, E x E and E x its total age to the
// site's spawning sums (which the spawning Ne rule reads); "Return Salmon To
// River" sends a returning adult to its birth river or, by a straying
// chance, to the other one, queuing the move and recording the destination's
// temperature and flow; "Base Plus Trait" answers a base plus a trait value.

#include "model/pack/salmon/SalmonLifeCycleRules.h"
#include "model/pack/salmon/SalmonLifeCycleSupport.h"

#include "model/behavior/BehaviorKind.h"
#include "model/behavior/BehaviorSupport.h"
#include "model/behavior/DeathRules.h"
#include "model/behavior/DirectedMovementRules.h"
#include "model/organism/Draws.h"
#include "model/organism/SpeciesImp.h"
#include "model/organism/Trait.h"
#include "model/param/ObjectParameters.h"
#include "model/param/ScalarParameters.h"
#include "model/param/StringParameters.h"
#include "model/param/TraitParameters.h"
#include "model/rule/InfoGetterKind.h"

#include <cmath>

namespace ZylModel {

using jovTools::jovString;

namespace {

// Adds amount to a site trait: the parameter's trait when it has one,
// otherwise the trait of that name when a name is given.
void spawnerAddToSiteSum(SimulationSiteImp *site, SiteTraitParameter *trait, const jovString &name, double amount)
{
    if (Trait *sum = trait ? trait->getTrait() : nullptr) {
        site->setQuantTraitValue(sum, float(double(site->getQuantTraitValue(sum)) + amount));
    } else if (!name.IsEmpty()) {
        const float held = site->getQuantTraitValue(name);
        if (held < 1e37f)
            site->setQuantTraitValue(name, float(double(held) + amount));
    }
}

} // namespace

class SalmonSpawnerAgeDeathRule : public DeathRule
{
public:
    SalmonSpawnerAgeDeathRule(const jovString &ruleName, const jovString &nickname, VisibleModel *model,
                              SpeciesImp *species)
        : DeathRule(ruleName, nickname, model, species)
    {
        mMaximumAge = addFloatParameter("Maximum age", false, -1e37f, 1e37f, 100.0f);
        mEggs = addSpeciesTraitParameter("Num eggs produced trait");
        mEggSum = addSiteTraitParameter("Num eggs accum trait");
        mEggSumName = addStringParameter("Num eggs accum trait name", jovString());
        mSquareSum = addSiteTraitParameter("Num eggs sq accum trait");
        mSquareSumName = addStringParameter("Num eggs sq accum trait name", jovString());
        mAgeSumName = addStringParameter("Sum reproductive age trait name", jovString());
        mTotalAge = addSpeciesTraitParameter("Total age trait");
    }
    ~SalmonSpawnerAgeDeathRule() override
    {
        delete mMaximumAge;
        delete mEggs;
        delete mEggSum;
        delete mEggSumName;
        delete mSquareSum;
        delete mSquareSumName;
        delete mAgeSumName;
        delete mTotalAge;
    }
    bool doRule(Individual *individual, SimulationSite *site) override
    {
        return guardRule([&] {
            IndividualImp *self = behaviorIndividual(individual);
            SimulationSiteImp *here = behaviorSite(site);
            SpeciesImp *species = self ? self->getSpeciesImp() : nullptr;
            Trait *age = species ? species->getAgeTrait() : nullptr;
            if (!age || !here)
                return true;
            if (!(self->getQuantTraitValue(age) > mMaximumAge->getFloat()))
                return true;
            // An egg count that is no count (an unset trait reads 1e37) adds
            // nothing; squares are taken in 64 bits.
            Trait *eggTrait = mEggs->getTrait();
            const double held = eggTrait ? std::trunc(double(self->getQuantTraitValue(eggTrait))) : 0.0;
            if (eggTrait && std::fabs(held) < 2147483648.0) {
                const long long eggs = (long long)held;
                spawnerAddToSiteSum(here, mEggSum, mEggSumName->getString(), double(eggs));
                spawnerAddToSiteSum(here, mSquareSum, mSquareSumName->getString(), double(eggs * eggs));
                Trait *total = mTotalAge->getTrait();
                if (total && !mAgeSumName->getString().IsEmpty())
                    spawnerAddToSiteSum(here, nullptr, mAgeSumName->getString(),
                                        double(eggs) * double(self->getQuantTraitValue(total)));
            }
            return dies(self, here);
        });
    }

private:
    FloatParameter *mMaximumAge;
    SpeciesTraitParameter *mEggs;
    SiteTraitParameter *mEggSum;
    StringParameter *mEggSumName;
    SiteTraitParameter *mSquareSum;
    StringParameter *mSquareSumName;
    StringParameter *mAgeSumName;
    SpeciesTraitParameter *mTotalAge;
};

// Without both rivers chosen (and running) the rule does nothing and draws
// nothing.
class ReturnSalmonToRiverRule : public BehaviorRule
{
public:
    ReturnSalmonToRiverRule(const jovString &ruleName, const jovString &nickname, VisibleModel *model,
                            SpeciesImp *species)
        : BehaviorRule(ruleName, nickname, model, species)
    {
        mRiverA = addSiteParameter("River A");
        mRiverB = addSiteParameter("River B");
        mAToB = addFloatParameter("Migrate A to B", true, 0.0f, 1.0f, 0.0f);
        mBToA = addFloatParameter("Migrate B to A", true, 0.0f, 1.0f, 0.0f);
        mBirthRiver = addSpeciesTraitParameter("Birth river trait");
        mTemperatureTracker = addSpeciesTraitParameter("Temperature tracker trait");
        mFlowTracker = addSpeciesTraitParameter("Flow tracker trait");
        mTemperatureName = addStringParameter("Temperature trait name", jovString());
        mFlowName = addStringParameter("Flow trait name", jovString());
    }
    ~ReturnSalmonToRiverRule() override
    {
        delete mRiverA;
        delete mRiverB;
        delete mAToB;
        delete mBToA;
        delete mBirthRiver;
        delete mTemperatureTracker;
        delete mFlowTracker;
        delete mTemperatureName;
        delete mFlowName;
    }
    bool doRule(Individual *individual, SimulationSite *site) override
    {
        return guardRule([&] {
            IndividualImp *self = behaviorIndividual(individual);
            ModelSite *riverA = mRiverA->getSite();
            ModelSite *riverB = mRiverB->getSite();
            if (!self || !site || !riverA || !riverB)
                return true;
            // A fish without a birth river state is not born in River A.
            Trait *birth = mBirthRiver->getTrait();
            const bool bornInA = birth && self->getDiscreteTraitValue(birth) == riverA->getName();
            ModelSite *destination = nullptr;
            if (bornInA)
                destination = mAToB->getFloat() > Draws::random01() ? riverB : riverA;
            else
                destination = mBToA->getFloat() > Draws::random01() ? riverA : riverB;
            SimulationSiteImp *target = salmonlife::runningSite(destination);
            if (!target)
                return true;
            if (TransplantToSiteRule::SiteMoveQueue queue = TransplantToSiteRule::siteMoveQueue())
                queue(getModel(), self, site, target);
            if (Trait *tracker = mTemperatureTracker->getTrait())
                self->setQuantTraitValue(tracker, target->getQuantTraitValue(mTemperatureName->getString()));
            if (Trait *tracker = mFlowTracker->getTrait()) {
                SpeciesImp *species = self->getSpeciesImp();
                Trait *age = species ? species->getAgeTrait() : nullptr;
                const float a = age ? self->getQuantTraitValue(age) : 1e37f;
                self->setQuantTraitValue(tracker, target->getQuantTraitValue(mFlowName->getString()) * a);
            }
            return true;
        });
    }

private:
    SiteParameter *mRiverA;
    SiteParameter *mRiverB;
    FloatParameter *mAToB;
    FloatParameter *mBToA;
    SpeciesTraitParameter *mBirthRiver;
    SpeciesTraitParameter *mTemperatureTracker;
    SpeciesTraitParameter *mFlowTracker;
    StringParameter *mTemperatureName;
    StringParameter *mFlowName;
};

// "Base Plus Trait": "Base value" plus the individual's value of "Trait";
// 0 when "Trait" names nothing. The last answer is kept as the current value.
class SalmonBasePlusTraitGetter : public NumericalGetter
{
public:
    SalmonBasePlusTraitGetter(const jovString &name, const jovString &nickname, VisibleModel *model)
        : NumericalGetter(name, nickname, model)
    {
        mBase = addIntParameter("Base value", true, 0, 32767, 0);
        mTrait = addSpeciesTraitParameter("Trait");
    }
    ~SalmonBasePlusTraitGetter() override
    {
        delete mBase;
        delete mTrait;
    }
    float getValue(IndividualImp *individual, SimulationSiteImp *) override
    {
        mCurrent = float(mBase->getInt());
        if (!mTrait->getSpecies() && !mTrait->getTrait())
            return 0.0f;
        const float value = individual ? individual->getQuantTraitValue(mTrait->getTrait()) : 1e37f;
        mCurrent += value;
        return mCurrent;
    }
    float getCurrentValue() const { return mCurrent; }

private:
    IntParameter *mBase;
    SpeciesTraitParameter *mTrait;
    float mCurrent = 0.0f;
};

void registerSalmonSpawnerRules()
{
    addBehaviorKind<SalmonSpawnerAgeDeathRule>("Salmon Spawner Age Death");
    addBehaviorKind<ReturnSalmonToRiverRule>("Return Salmon To River");
    addInfoGetterKind<SalmonBasePlusTraitGetter>("Base Plus Trait");
}

} // namespace ZylModel
