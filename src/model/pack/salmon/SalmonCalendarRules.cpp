/*
 * Applies trait- and calendar-driven life-cycle changes to individuals, one rule call per
 * individual. The first rule recomputes realized trait values from inherited parts and site
 * conditions, and the migration rule compares one chosen trait with the current step of the year.
 * That trait can be such a realized value, in which case the calculation has to run earlier in the
 * chain. The two calendar rules share one helper that folds the global timestep into a year, and
 * both do nothing when it fails. Their return value matters to the caller, because false ends the
 * species' chain.
 */
#include "model/pack/salmon/SalmonCalendarRules.h"

#include "model/behavior/BehaviorKind.h"
#include "model/behavior/BehaviorSupport.h"
#include "model/behavior/DirectedMovementRules.h"
#include "model/core/ModelSite.h"
#include "model/core/SimulationDataInterfaces.h"
#include "model/core/VisibleModel.h"
#include "model/organism/Draws.h"
#include "model/organism/IndividualImp.h"
#include "model/organism/SpeciesImp.h"
#include "model/organism/Trait.h"
#include "model/pack/salmon/SalmonMetaParameter.h"
#include "model/param/ObjectParameters.h"
#include "model/param/ScalarParameters.h"
#include "model/param/StringParameters.h"
#include "model/param/TraitParameters.h"

#include "jovTools/text/jovNumerics.h"

namespace ZylModel {

using jovTools::jovString;

namespace {

// The global timestep within a year of the given length, on unsigned 32-bit
// numbers; false without a run or for a year shorter than one step.
bool calendarStepOfYear(VisibleModel *model, int timestepsPerYear, unsigned int &step)
{
    // A length below 1 has to be refused before the modulo, which would otherwise divide by zero.
    // With 52 steps per year, global timestep 130 gives step 26. On failure step is left
    // untouched.
    if (timestepsPerYear < 1 || !model)
        return false;
    VisibleSimulationData *data = model->getVisibleSimulationData();
    if (!data)
        return false;
    step = uint32_t(data->getGlobalTimestep()) % uint32_t(timestepsPerYear);
    return true;
}

void calendarReportShortYear(IntParameter *timestepsPerYear, const jovString &ruleName,
                           std::vector<jovString> *errors)
{
    // Reporting is optional, as errors may be null. The message only informs; the rule stays in
    // place and calendarStepOfYear keeps it inactive.
    if (errors && timestepsPerYear->getInt() < 1)
        errors->push_back("Timesteps per year of rule " + ruleName + " is below 1: the rule never acts");
}

} // namespace

// ---- Calc Realized Trait Vals ----

CalcRealizedTraitValsBehRule::CalcRealizedTraitValsBehRule(const jovString &ruleName, const jovString &nickname,
                                                           VisibleModel *model, SpeciesImp *species)
    : BehaviorRule(ruleName, nickname, model, species)
{
}

CalcRealizedTraitValsBehRule::~CalcRealizedTraitValsBehRule() = default;

// Sums into a local z and stores it once per trait after its responses are in. With A = 1, R =
// 0.2, slope 0.5 and a site value of 4, a linear response gives 1.2 + 2 = 3.2; truncated to the
// range 0 to 3 it gives 1.2 + 1.5 = 2.7.
bool CalcRealizedTraitValsBehRule::doRule(Individual *individual, SimulationSite *)
{
    return guardRule([&] {
        // The parameter set is looked up through the species. An individual whose species has none
        // passes through unchanged, with the chain continuing.
        SalmonMetaParameter *smp = individual ? SalmonMetaParameter::of(individual->getSpecies()) : nullptr;
        if (!smp)
            return true;
        const int traits = smp->getNumPhenotypicTraits();
        for (int i = 0; i < traits; ++i) {
            float z = smp->getPhenoTraitAValue(individual, i) + smp->getPhenoTraitRValue(individual, i);
            const int plasticities = smp->getNumEnvInfluencers(i);
            for (int j = 0; j < plasticities; ++j) {
                const float e = smp->getEnvInfluencerValue(i, j);
                // Values at or beyond 1e37 in either direction mean there is nothing to use.
                // Writing the test as a negation also drops NaN, which would otherwise spoil the
                // whole sum.
                if (!(e < 1e37f && e > -1e37f))
                    continue;
                const float slope =
                    smp->getPlasticityTraitAValue(individual, i, j) + smp->getPlasticityTraitRValue(individual, i, j);
                const jovString function = smp->getPlasticityFunction(i, j);
                // A function name other than the two handled here adds nothing to z.
                if (function == "Linear") {
                    z = z + slope * e;
                } else if (function == "Truncated_Linear") {
                    const float low = smp->getPlasticityParameter1(i, j);
                    const float high = smp->getPlasticityParameter2(i, j);
                    const float x = e < low ? low : (e > high ? high : e);
                    z = z + slope * x;
                }
            }
            smp->setPhenoTraitZValue(individual, i, z);
        }
        return true;
    });
}

// ---- Migrate At Time ----

MigrateAtTimeRule::MigrateAtTimeRule(const jovString &ruleName, const jovString &nickname, VisibleModel *model,
                                     SpeciesImp *species)
    : BehaviorRule(ruleName, nickname, model, species)
{
    // These objects belong to the rule and are released in its destructor.
    mRealizedTrait = addSpeciesTraitParameter("Realized Trait");
    mFrom = addSiteParameter("Migrate from");
    mTo = addSiteParameter("Migrate to");
    mTimestepsPerYear = addIntParameter("Timesteps per year", true, 0, 32767, 52);
    mDeathProbability = addFloatParameter("Probability of death", true, 0.0f, 1.0f, 0.1f);
    mStageTrait = addSpeciesTraitParameter("Stage trait");
    mStageValue = addStringParameter("Migrate stage trait value", jovString());
}

MigrateAtTimeRule::~MigrateAtTimeRule()
{
    delete mRealizedTrait;
    delete mFrom;
    delete mTo;
    delete mTimestepsPerYear;
    delete mDeathProbability;
    delete mStageTrait;
    delete mStageValue;
}

void MigrateAtTimeRule::checkBindings(std::vector<jovString> *errors)
{
    calendarReportShortYear(mTimestepsPerYear, getRuleName(), errors);
}

// Checks the sites, the trait and the calendar before drawing a random number, so an individual
// that is not due consumes no draw. Returns false only when the individual has died.
bool MigrateAtTimeRule::doRule(Individual *individual, SimulationSite *site)
{
    return guardRule([&] {
        ModelSite *from = mFrom->getSite();
        ModelSite *to = mTo->getSite();
        SimulationSite *destination = to ? to->getSimulationSite() : nullptr;
        Trait *realized = mRealizedTrait->getTrait();
        // The individual must stand on the running instance of the source site; elsewhere the rule
        // passes it on without effect.
        if (!individual || !site || !from || from->getSimulationSite() != site || !destination || !realized)
            return true;
        unsigned int step = 0;
        if (!calendarStepOfYear(getModel(), mTimestepsPerYear->getInt(), step))
            return true;
        const float value = individual->getQuantTraitValue(realized);
        // The range test comes first so that rounding never sees NaN or a number too large for 32
        // bits. A trait value of 25.7 rounds to 26 and matches step 26 of the year.
        if (!(value > -2147483648.0f && value < 2147483647.0f) || jovRound(value) != long(step))
            return true;
        if (Draws::random01() < mDeathProbability->getFloat()) {
            site->deleteIndividual(individual);
            // The individual has been removed from the site, so nothing after this may use it;
            // false stops the later rules from running on it.
            return false;
        }
        // The move is queued, not carried out here, so the individual can still be given its new
        // stage below. Without a registered queue function no move is requested.
        if (TransplantToSiteRule::SiteMoveQueue queue = TransplantToSiteRule::siteMoveQueue())
            queue(getModel(), individual, site, destination);
        Trait *stage = mStageTrait->getTrait();
        // The stage parameter names its own species. The value is written only if that is this
        // individual's species and the trait is discrete.
        if (stage && mStageTrait->getSpecies() == individual->getSpecies() &&
            stage->getTraitType() == DiscreteTraitType) {
            if (IndividualImp *self = behaviorIndividual(individual))
                self->setDiscreteTraitValue(stage, mStageValue->getString());
        }
        return true;
    });
}

// ---- Change Stage At Time ----

ChangeStageAtTimeRule::ChangeStageAtTimeRule(const jovString &ruleName, const jovString &nickname,
                                             VisibleModel *model, SpeciesImp *species)
    : BehaviorRule(ruleName, nickname, model, species)
{
    mStageTrait = addSpeciesTraitParameter("Stage trait");
    mFromStage = addStringParameter("From stage", jovString());
    mToStage = addStringParameter("To stage", jovString());
    mTimestep = addIntParameter("Timestep", true, 0, 32767, 52);
    mTimestepsPerYear = addIntParameter("Timesteps per year", true, 0, 32767, 52);
    mResetAge = addBoolParameter("Reset age", false);
}

ChangeStageAtTimeRule::~ChangeStageAtTimeRule()
{
    delete mStageTrait;
    delete mFromStage;
    delete mToStage;
    delete mTimestep;
    delete mTimestepsPerYear;
    delete mResetAge;
}

void ChangeStageAtTimeRule::checkBindings(std::vector<jovString> *errors)
{
    calendarReportShortYear(mTimestepsPerYear, getRuleName(), errors);
}

// Tests the stage before the calendar, so individuals in another stage leave early.
bool ChangeStageAtTimeRule::doRule(Individual *individual, SimulationSite *)
{
    return guardRule([&] {
        // Without a stage trait the rule answers false: the rest of the
        // species' chain does not run.
        Trait *stage = mStageTrait->getTrait();
        if (!stage)
            return false;
        IndividualImp *self = behaviorIndividual(individual);
        if (!self)
            return true;
        if (self->getDiscreteTraitValue(stage) != mFromStage->getString())
            return true;
        unsigned int step = 0;
        // Steps count from 0, so with 52 timesteps per year the values 0 to 51 can match.
        if (!calendarStepOfYear(getModel(), mTimestepsPerYear->getInt(), step) ||
            long(step) != long(mTimestep->getInt()))
            return true;
        self->setDiscreteTraitValue(stage, mToStage->getString());
        if (mResetAge->getBool()) {
            SpeciesImp *species = self->getSpeciesImp();
            // A species may have no age trait, in which case the stage changes and no age is
            // reset.
            if (Trait *age = species ? species->getAgeTrait() : nullptr)
                self->setQuantTraitValue(age, 0.0f);
        }
        return true;
    });
}

// Has to run before rules are looked up by these names. The strings are the keys of the behaviour
// table, so changing one cuts off models that refer to it.
void registerSalmonCalendarRules()
{
    addBehaviorKind<CalcRealizedTraitValsBehRule>("Calc Realized Trait Vals");
    addBehaviorKind<MigrateAtTimeRule>("Migrate At Time");
    addBehaviorKind<ChangeStageAtTimeRule>("Change Stage At Time");
}

} // namespace ZylModel
