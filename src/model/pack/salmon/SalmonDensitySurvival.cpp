// "Density Dependent Survival Filter": once a year, at one step of the year,
// thins the individuals of one life stage at a site with the Beverton-Holt
// survival chance S = 1 / (n / K + 1 / p), n the number of the stage there.
// A year shorter than one step never comes round (noted at load).

#include "model/pack/salmon/SalmonLifeCycleRules.h"
#include "model/pack/salmon/SalmonLifeCycleSupport.h"

#include "model/core/Individual.h"
#include "model/organism/Draws.h"
#include "model/organism/Trait.h"
#include "model/param/NumberMapParameters.h"
#include "model/param/ScalarParameters.h"
#include "model/param/StringParameters.h"
#include "model/param/TraitParameters.h"
#include "model/population/PopulationRule.h"
#include "model/site/SimulationSiteImp.h"

#include "jovTools/text/jovNumerics.h"

namespace ZylModel {

using jovTools::jovString;

// Reads its settings as parameters made in the constructor and works only inside doPopRule. That
// call checks the step of the year and the stage trait, picks capacity and productivity either
// from the rule or per site, counts the matching individuals, then makes one random draw for each
// of them. The count finishes before anything is deleted, so all matches face the same chance.
// Between calls it keeps nothing but its parameters.
class DensityDependentSurvivalPopRule : public PopulationRule
{
public:
    DensityDependentSurvivalPopRule(const jovString &ruleName, const jovString &nickname, VisibleModel *model,
                                    SpeciesImp *species)
        : PopulationRule(ruleName, nickname, model, species)
    {
        mTimestep = addIntParameter("Timestep", false, 0, 0, 1);
        // With the default of 0 the rule thins nobody until a year length is set.
        mYear = addIntParameter("Timesteps per year", false, 0, 0, 0);
        mCapacity = addIntParameter("Carrying capacity", false, 0, 0, 10);
        mProductivity = addFloatParameter("Productivity", false, 0.0f, 0.0f, 1.0f);
        mSiteCapacity = addSiteNumberMapParameter("Site carrying capacity", false, 0.0f, 0.0f, false, 0.0f);
        mSiteProductivity = addSiteNumberMapParameter("Site productivity", false, 0.0f, 0.0f, false, 0.0f);
        mStageTrait = addSpeciesTraitParameter("Stage trait");
        mStage = addStringParameter("Stage", jovString("Juvenile"));
    }
    ~DensityDependentSurvivalPopRule() override
    {
        // The rule owns the parameters its constructor created, so one added there needs its
        // delete here.
        delete mTimestep;
        delete mYear;
        delete mCapacity;
        delete mProductivity;
        delete mSiteCapacity;
        delete mSiteProductivity;
        delete mStageTrait;
        delete mStage;
    }

    void checkBindings(std::vector<jovString> *errors) override
    {
        salmonlife::noteYearLength(*this, mYear->getInt(), errors);
    }

    void doPopRule(std::vector<Individual *> &individuals, SimulationSiteImp *site) override
    {
        // The early returns below leave only this lambda, not doPopRule itself.
        guardPopRule([&] {
            if (!site || !salmonlife::isStepOfYear(site->getTimestep(), mYear->getInt(), unsigned(mTimestep->getInt())))
                return;
            Trait *stage = mStageTrait->getTrait();
            // The stage is matched as text through getDiscreteTraitValue, so a trait of another
            // type ends the rule with nobody removed.
            if (!stage || stage->getTraitType() != DiscreteTraitType)
                return;
            float capacity = float(mCapacity->getInt());
            float productivity = mProductivity->getFloat();
            // A negative "Carrying capacity" is the switch to the per-site maps, and it replaces
            // productivity as well as capacity. The site capacity is rounded, while its
            // productivity keeps its fraction.
            if (mCapacity->getInt() < 0) {
                ModelSite *modelSite = site->getModelSite();
                capacity = float(jovRound(mSiteCapacity->getNumber(modelSite, 100.0f)));
                productivity = mSiteProductivity->getNumber(modelSite, 1.0f);
            }
            const jovString &wanted = mStage->getString();
            int n = 0;
            for (Individual *one : individuals) {
                if (one && one->getDiscreteTraitValue(stage) == wanted)
                    ++n;
            }
            // Leaves before the division by n below, which would be 0 / 0.
            if (n == 0)
                return;
            const float crowding = float(n) / capacity;
            // With n = 20, capacity 10 and productivity 1, crowding is 2, survivors 20 / (2 + 1) =
            // 6.67 and survival 0.33. The result is an expected number, so the count left varies
            // from run to run.
            const float survivors = float(double(n) / (double(crowding) + 1.0 / double(productivity)));
            const float survival = survivors / float(n);
            for (Individual *one : individuals) {
                if (!one || one->getDiscreteTraitValue(stage) != wanted)
                    continue;
                // Productivity above 1 can lift survival past 1, and then nobody is removed: n =
                // 1, capacity 10 and productivity 2 give 1 / (0.1 + 0.5) = 1.67.
                if (Draws::random01() >= survival)
                    site->deleteIndividual(one);
            }
        });
    }

private:
    IntParameter *mTimestep;
    IntParameter *mYear;
    IntParameter *mCapacity;
    FloatParameter *mProductivity;
    SiteNumberMapParameter *mSiteCapacity;
    SiteNumberMapParameter *mSiteProductivity;
    SpeciesTraitParameter *mStageTrait;
    StringParameter *mStage;
};

void registerSalmonDensitySurvival()
{
    // This text is the key the rule is registered under, so changing it breaks lookups by the old
    // name.
    PopulationRule::factory().add("Density Dependent Survival Filter",
                                  [](const jovString &name, const jovString &nickname, VisibleModel *model,
                                     SpeciesImp *species) -> PopulationRule * {
                                      return new DensityDependentSurvivalPopRule(name, nickname, model, species);
                                  });
}

} // namespace ZylModel
