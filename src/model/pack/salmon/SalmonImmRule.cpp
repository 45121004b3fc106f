/*
 * Stocks a site with new fish in the one step whose number matches the rule's target. doImmRule
 * compares the step first, then checks the head count, creates the fish, sets their stage and
 * river, and hands the whole batch to the species' SalmonMetaParameter, which draws the trait
 * values. The position and fish lists are members that each call refills, so two calls on the same
 * rule object must not overlap.
 */
#include "model/pack/salmon/SalmonImmRule.h"

#include "model/core/ModelSite.h"
#include "model/core/ZylModelException.h"
#include "model/organism/Draws.h"
#include "model/organism/IndividualImp.h"
#include "model/organism/SpeciesImp.h"
#include "model/organism/Trait.h"
#include "model/pack/salmon/SalmonLifeCycleSupport.h"
#include "model/pack/salmon/SalmonMetaParameter.h"
#include "model/param/NumberMapParameters.h"
#include "model/param/ScalarParameters.h"
#include "model/param/StringParameters.h"
#include "model/param/TraitParameters.h"
#include "model/population/RuleSupport.h"
#include "model/site/SimulationSiteImp.h"

#include "jovTools/text/jovNumerics.h"

#include <exception>

namespace ZylModel {

using jovTools::jovString;

namespace {

// The target step taken to the nearest whole number; false when it is no
// step a site can reach.
bool salmonImmTargetStep(float target, long &step)
{
    // Written as a negated range so that NaN, which fails both comparisons, is refused too. As a
    // float the upper bound is stored as 2147483648, so the largest target let through is
    // 2147483520, which still fits a 32-bit long after rounding.
    if (!(target > -2147483648.0f && target < 2147483647.0f))
        return false;
    step = jovRound(target);
    return true;
}

} // namespace

SalmonImmRule::SalmonImmRule(const jovString &ruleName, const jovString &nickname, VisibleModel *model,
                             SpeciesImp *species)
    : ImmigrationRule(ruleName, nickname, model, species)
{
    initParameters();
}

SalmonImmRule::~SalmonImmRule()
{
    delete mTimestep;
    delete mSiteTimestep;
    delete mNumber;
    delete mStageTrait;
    delete mStage;
    delete mBirthRiverTrait;
    delete mMultipleRivers;
}

void SalmonImmRule::initParameters()
{
    mTimestep = addFloatParameter("Timestep", true, 0.0f, 1e37f, 0.0f);
    mSiteTimestep = addSiteNumberMapParameter("Site timestep", false, 0.0f, 0.0f, false, 0.0f);
    mNumber = addIntParameter("Number of immigrants", true, 0, 10000000, 0);
    mStageTrait = addSpeciesTraitParameter("Stage trait");
    mStage = addStringParameter("Stage", "Juvenile");
    mBirthRiverTrait = addSpeciesTraitParameter("Birth river trait");
    mMultipleRivers = addBoolParameter("Multiple rivers", false);
}

void SalmonImmRule::doImmRule(ModelSite *site, unsigned int timestep)
{
    try {
        SpeciesImp *species = getSpecies();
        SalmonMetaParameter *smp = SalmonMetaParameter::of(species);
        SimulationSiteImp *here = salmonlife::runningSite(site);
        if (!smp || !here)
            return;
        const bool multiple = mMultipleRivers->getBool();
        const float target = multiple ? mSiteTimestep->getNumber(site, 0.0f) : mTimestep->getFloat();
        long step = 0;
        if (!salmonImmTargetStep(target, step) || long(int(timestep)) != step)
            return;
        const int n = mNumber->getInt();
        // The parameter allows more than one rule makes in one step.
        RuleSupport::checkNewIndividuals(*this, double(n));
        // Cleared at the start as well as at the end, because an exception during an earlier call
        // skips the final clear and would leave old pointers in the list.
        mPositions.clear();
        mImmigrants.clear();
        if (n > 0)
            here->getRandomPositions(mPositions, n);
        Trait *stageTrait = salmonlife::speciesTraitOfType(mStageTrait, species, DiscreteTraitType);
        Trait *riverTrait = salmonlife::speciesTraitOfType(mBirthRiverTrait, species, DiscreteTraitType);
        const jovString siteName = site->getName();
        for (jovTools::jovPosition &position : mPositions) {
            const GenderType gender = Draws::random01() < 0.5f ? Female : Male;
            auto *made = static_cast<IndividualImp *>(here->createIndividual(species, position, gender, false));
            // A fish that could not be created is skipped, so fewer than the requested number may
            // arrive.
            if (!made)
                continue;
            if (stageTrait)
                made->setDiscreteTraitValue(stageTrait, mStage->getString());
            if (riverTrait)
                made->setDiscreteTraitValue(riverTrait, siteName);
            mImmigrants.push_back(made);
        }
        // Two null parents make the draw use the initial means, and a scale of 1 leaves the
        // genetic variance whole. The site is passed only with multiple rivers, since a non-null
        // site switches the draw from the single means to the site maps.
        smp->salmonSelectMultivariateNormalValues(mImmigrants, nullptr, nullptr, 1.0f, multiple ? here : nullptr);
        mImmigrants.clear();
    } catch (const ZylModelException &) {
        throw;
    } catch (const std::exception &) {
        throw ZylModelException("Simulation error");
    }
}

} // namespace ZylModel
