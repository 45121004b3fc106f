/*
 * Decides whether an individual dies in a run and takes the dead off the site. A doRule applies
 * its own test, such as a random draw, energy, age, density, position or parasites, and a death
 * then goes through the shared base class, which does the optional counting and parasite removal
 * before the individual is deleted. A result of false means the individual was deleted, true that
 * this rule left it alive. Whatever a rule still needs from the individual, such as its position
 * for offspring or its parasite list, has to be taken before that deletion. The kinds become
 * available by name through the registration at the end.
 */
#include "model/behavior/DeathRules.h"

#include "model/behavior/BehaviorKind.h"
#include "model/behavior/BehaviorSupport.h"
#include "model/core/Species.h"
#include "model/organism/Draws.h"
#include "model/organism/SpeciesImp.h"
#include "model/organism/Trait.h"
#include "model/param/ChangeGeneration.h"
#include "model/param/DoubleVectorParameter.h"
#include "model/param/ScalarParameters.h"
#include "model/param/StringParameters.h"
#include "model/param/TraitParameters.h"
#include "model/site/ModelSiteImp.h"

#include "jovTools/spatial/jovRect.h"

namespace ZylModel {

using jovTools::jovPosition;
using jovTools::jovString;

// ---- base ----

DeathRule::DeathRule(const jovString &ruleName, const jovString &nickname, VisibleModel *model, SpeciesImp *species)
    : BehaviorRule(ruleName, nickname, model, species)
{
    // Holds the name of a trait, not the trait itself, so the name is looked up again on the model
    // site at each counted death.
    mDeathCountTrait = addStringParameter("Death count site trait", jovString());
    mParasiteTraits = addSpeciesTraitVectorParameter("Parasite traits");
}

// Parameters are owned by the class that added them: each destructor here deletes its own, and
// these two are left to the base.
DeathRule::~DeathRule()
{
    delete mDeathCountTrait;
    delete mParasiteTraits;
}

// Has to run while the individual still exists, because the parasites are read from its trait
// values. It does not delete the individual itself; the callers do that afterwards.
void DeathRule::processDeath(IndividualImp *individual, SimulationSiteImp *site)
{
    if (!individual || !site)
        return;
    const jovString &counter = mDeathCountTrait->getString();
    if (!counter.IsEmpty()) {
        ModelSiteImp *modelSite = site->getModelSiteImp();
        // A name that matches no trait of the model site counts nothing and raises no error here.
        // Otherwise the site's value grows by one per death, for example from 4 to 5.
        if (Trait *trait = modelSite ? modelSite->getTrait(counter) : nullptr)
            site->setQuantTraitValue(trait, site->getQuantTraitValue(trait) + 1.0f);
    }
    Species *carrier = mParasiteTraits->getSpecies();
    // The parasite traits belong to one chosen species, so an individual of another species keeps
    // its parasites on the site. With no species chosen the whole step is skipped.
    if (carrier && carrier == individual->getSpecies()) {
        for (Trait *trait : mParasiteTraits->getTraits()) {
            // Only a trait that holds individuals can be read as a list of parasites; entries of
            // another type are passed over.
            if (!trait || trait->getTraitType() != IndividualTraitType)
                continue;
            for (Individual *parasite : individual->getIndividualTraitValue(trait))
                site->deleteIndividual(parasite);
        }
    }
}

// Answers whether a death needs no bookkeeping, from a cached value that is worked out again only
// when the model's change count differs from the one stored with it. A parameter change that did
// not move that count would leave the old answer in use.
inline bool DeathRule::plainDeath()
{
    const unsigned generation = modelChangeGeneration();
    if (mPlainGeneration != generation) {
        // Must test the same two settings that processDeath acts on. A new kind of bookkeeping
        // added there has to be added here too, or it would be skipped while these two are unset.
        mPlainDeath = mDeathCountTrait->getString().IsEmpty() && !mParasiteTraits->getSpecies();
        mPlainGeneration = generation;
    }
    return mPlainDeath;
}

// Both pointers must be non-null, which the rules check beforehand. The individual must not be
// used after this call; the false is meant to be passed on as the result of doRule.
bool DeathRule::dies(IndividualImp *individual, SimulationSiteImp *site)
{
    // Most deaths are counted nowhere and carry no parasites: the bookkeeping
    // is entered only when one of its two parameters is set.
    if (!plainDeath())
        processDeath(individual, site);
    site->deleteIndividual(individual);
    return false;
}

// The counterpart of dies for a caller that has decided on the death but not yet resolved the
// site. If the site does not resolve, the individual stays alive and the result is true.
bool DeathRule::diesAtSite(IndividualImp *individual, SimulationSite *site)
{
    return guardRule([&] {
        SimulationSiteImp *here = behaviorSite(site);
        if (!here)
            return true;
        // dies, with its usual case (nothing counted, no parasites) in line.
        if (!plainDeath())
            processDeath(individual, here);
        here->deleteIndividual(individual);
        return false;
    });
}

// ---- by chance ----

ChanceDeathBehRule::ChanceDeathBehRule(const jovString &ruleName, const jovString &nickname, VisibleModel *model,
                                       SpeciesImp *species)
    : DeathRule(ruleName, nickname, model, species)
{
    mProbability = addFloatParameter("Probability of death", true, 0.0f, 1.0f, 0.0f);
}

ChanceDeathBehRule::~ChanceDeathBehRule()
{
    delete mProbability;
}

bool ChanceDeathBehRule::doRule(Individual *individual, SimulationSite *site)
{
    return guardRule([&] {
        IndividualImp *self = behaviorIndividual(individual);
        SimulationSiteImp *here = behaviorSite(site);
        if (!self || !here)
            return true;
        // A draw equal to the probability still kills: with 0.25, a draw of 0.25 is a death and
        // 0.3 is not. The draw comes after the checks above, so a run that cannot act uses up no
        // random number.
        if (Draws::random01() <= mProbability->getFloat())
            return dies(self, here);
        return true;
    });
}

DeathRegenerationBehRule::DeathRegenerationBehRule(const jovString &ruleName, const jovString &nickname,
                                                   VisibleModel *model, SpeciesImp *species)
    : DeathRule(ruleName, nickname, model, species)
{
    mProbability = addFloatParameter("Probability of death", true, 0.0f, 1.0f, 0.0f);
    mOffspring = addIntParameter("Number of offspring", true, 0, 32767, 1);
    mCopyValues = addBoolParameter("Copy parent trait values", false);
}

DeathRegenerationBehRule::~DeathRegenerationBehRule()
{
    delete mProbability;
    delete mOffspring;
    delete mCopyValues;
}

// Replaces a dying individual by clones of itself. The clones are made before the parent is
// deleted, since they need it as their source; a count of 0 gives a plain death.
bool DeathRegenerationBehRule::doRule(Individual *individual, SimulationSite *site)
{
    return guardRule([&] {
        IndividualImp *self = behaviorIndividual(individual);
        SimulationSiteImp *here = behaviorSite(site);
        if (!self || !here)
            return true;
        if (Draws::random01() > mProbability->getFloat())
            return true;
        const int count = mOffspring->getInt();
        if (count > 0) {
            // One entry per clone, all at the parent's position: a count of 3 gives three equal
            // positions.
            const std::vector<jovPosition> positions(size_t(count), self->getPosition());
            const std::vector<IndividualImp *> clones =
                here->createClones(self, count, positions, mCopyValues->getBool());
            SpeciesImp *species = self->getSpeciesImp();
            // Clones start at age 0 whatever the copy setting says, so a copied parent age cannot
            // carry over. A species without a trait of this name skips the step.
            if (Trait *age = species ? species->getTrait("Age") : nullptr) {
                for (IndividualImp *clone : clones) {
                    if (clone)
                        clone->setQuantTraitValue(age, 0.0f);
                }
            }
        }
        return dies(self, here);
    });
}

// ---- energy and age ----

bool EnergyDeathBehRule::doRule(Individual *individual, SimulationSite *site)
{
    // The usual case: the engine's own individual whose energy slot the
    // trait's hint finds is read in place; only a death needs the site and
    // the guard.
    Trait *trait;
    if (const TraitValue *held = behaviorEnergySlot(individual, trait)) {
        // Written as a negated comparison so that an energy that is not a number counts as alive,
        // just as in the general path. An energy of exactly 0 is a death.
        if (!(held->quant() <= 0.0f))
            return true;
        // The cast relies on the slot having been found, which happens only for the engine's own
        // individual class.
        return diesAtSite(static_cast<IndividualImp *>(individual), site);
    }
    return doRuleInGeneral(individual, site);
}

BehaviorRule::OwnClassStep EnergyDeathBehRule::ownClassStep() const
{
    return ownClassStepOf(this, &ownClassDoRule<EnergyDeathBehRule>);
}

// Takes the individuals whose energy slot was not found directly. It has to keep the same test as
// the short path, or the outcome would depend on how the energy was reached. A species without an
// energy trait never dies by this rule.
bool EnergyDeathBehRule::doRuleInGeneral(Individual *individual, SimulationSite *site)
{
    return guardRule([&] {
        IndividualImp *self = behaviorIndividual(individual);
        SimulationSiteImp *here = behaviorSite(site);
        SpeciesImp *species = self ? self->getSpeciesImp() : nullptr;
        Trait *energy = species ? species->getEnergyTrait() : nullptr;
        if (!energy || !here)
            return true;
        if (self->getQuantTraitValue(energy) <= 0.0f)
            return dies(self, here);
        return true;
    });
}

AgeDeathBehRule::AgeDeathBehRule(const jovString &ruleName, const jovString &nickname, VisibleModel *model,
                                 SpeciesImp *species)
    : DeathRule(ruleName, nickname, model, species)
{
    mMaximumAge = addFloatParameter("Maximum age", false, 0.0f, 0.0f, 100.0f);
}

AgeDeathBehRule::~AgeDeathBehRule()
{
    delete mMaximumAge;
}

bool AgeDeathBehRule::doRule(Individual *individual, SimulationSite *site)
{
    return guardRule([&] {
        IndividualImp *self = behaviorIndividual(individual);
        SimulationSiteImp *here = behaviorSite(site);
        SpeciesImp *species = self ? self->getSpeciesImp() : nullptr;
        Trait *age = species ? species->getAgeTrait() : nullptr;
        if (!age || !here)
            return true;
        // Strictly greater, so an individual exactly at the maximum lives on: with a maximum of
        // 100, age 100 survives and 100.5 dies.
        if (self->getQuantTraitValue(age) > mMaximumAge->getFloat())
            return dies(self, here);
        return true;
    });
}

// ---- density ----

DensityDepChanceDeathBehRule::DensityDepChanceDeathBehRule(const jovString &ruleName, const jovString &nickname,
                                                           VisibleModel *model, SpeciesImp *species)
    : DeathRule(ruleName, nickname, model, species)
{
    mMaximum = addFloatParameter("Maximum probability of death", true, 0.0f, 1.0f, 0.0f);
    mTarget = addFloatParameter("Target density", false, 0.0f, 0.0f, 0.0f);
    mThreshold = addFloatParameter("Threshold density", false, 0.0f, 0.0f, 0.0f);
}

DensityDepChanceDeathBehRule::~DensityDepChanceDeathBehRule()
{
    delete mMaximum;
    delete mTarget;
    delete mThreshold;
}

// Rises in a straight line from 0 at density 0 to the maximum at the target, and stays there above
// it. With maximum 0.5 and target 10, density 4 gives 0.5 / 10 * 4 = 0.2. A target of 0 takes the
// first branch for any density that is not negative, so the division by it is not reached.
float DensityDepChanceDeathBehRule::deathProbability(float density) const
{
    const float maximum = mMaximum->getFloat();
    const float target = mTarget->getFloat();
    return density >= target ? maximum : maximum / target * density;
}

bool DensityDepChanceDeathBehRule::doRule(Individual *individual, SimulationSite *site)
{
    return guardRule([&] {
        IndividualImp *self = behaviorIndividual(individual);
        SimulationSiteImp *here = behaviorSite(site);
        if (!self || !here)
            return true;
        const float area = here->getLanscapeArea();
        // A site without area has no density.
        if (!(area > 0.0f))
            return true;
        // Counts only the individual's own species: 200 of them on an area of 50 give a density of
        // 4.
        const float density = float(here->getPopSize(self->getSpecies())) / area;
        // The threshold only cuts off; it does not shift the line. Just below it nobody dies and
        // no number is drawn, while at it the probability is already the full value for that
        // density.
        if (density < mThreshold->getFloat())
            return true;
        const float p = deathProbability(density);
        if (p >= Draws::random01())
            return dies(self, here);
        return true;
    });
}

// ---- rectangle ----

ChanceDeathInRectBehRule::ChanceDeathInRectBehRule(const jovString &ruleName, const jovString &nickname,
                                                   VisibleModel *model, SpeciesImp *species)
    : DeathRule(ruleName, nickname, model, species)
{
    mMinX = addFloatParameter("Min X", false, 0.0f, 0.0f, 0.0f);
    mMaxX = addFloatParameter("Max X", false, 0.0f, 0.0f, 0.0f);
    mMinY = addFloatParameter("Min Y", false, 0.0f, 0.0f, 0.0f);
    mMaxY = addFloatParameter("Max Y", false, 0.0f, 0.0f, 0.0f);
    mProbability = addFloatParameter("Probability of death", true, 0.0f, 1.0f, 0.0f);
}

ChanceDeathInRectBehRule::~ChanceDeathInRectBehRule()
{
    delete mMinX;
    delete mMaxX;
    delete mMinY;
    delete mMaxY;
    delete mProbability;
}

bool ChanceDeathInRectBehRule::doRule(Individual *individual, SimulationSite *site)
{
    IndividualImp *self = behaviorIndividual(individual);
    SimulationSiteImp *here = behaviorSite(site);
    if (!self || !here)
        return true;
    // The two bounds of an axis may be given in either order: a Min X of 8 and a Max X of 3 cover
    // 3 to 8.
    const float x1 = std::min(mMinX->getFloat(), mMaxX->getFloat());
    const float x2 = std::max(mMinX->getFloat(), mMaxX->getFloat());
    const float y1 = std::min(mMinY->getFloat(), mMaxY->getFloat());
    const float y2 = std::max(mMinY->getFloat(), mMaxY->getFloat());
    const jovPosition &p = self->position();
    // The edges belong to the rectangle. An individual outside it leaves before the draw and uses
    // up no random number.
    if (p.x < x1 || p.x > x2 || p.y < y1 || p.y > y2)
        return true;
    if (Draws::random01() <= mProbability->getFloat())
        return dies(self, here);
    return true;
}

// ---- age classes ----

AgeSpecificDeathChanceBehRule::AgeSpecificDeathChanceBehRule(const jovString &ruleName, const jovString &nickname,
                                                             VisibleModel *model, SpeciesImp *species)
    : DeathRule(ruleName, nickname, model, species)
{
    mProbabilities = addDoubleVectorParameter("Death probabilities", true, 0.0, 1.0, 10);
    mClassSize = addIntParameter("Age class size", true, 1, 32767, 1);
    mTimestepFactor = addFloatParameter("Timestep factor", true, 0.0f, 1e37f, 1.0f);
}

AgeSpecificDeathChanceBehRule::~AgeSpecificDeathChanceBehRule()
{
    delete mProbabilities;
    delete mClassSize;
    delete mTimestepFactor;
}

// Looks the probability up in a table by age class. An age beyond the last class, or an empty
// table, means no death by this rule rather than the last entry's chance.
bool AgeSpecificDeathChanceBehRule::doRule(Individual *individual, SimulationSite *site)
{
    return guardRule([&] {
        IndividualImp *self = behaviorIndividual(individual);
        SimulationSiteImp *here = behaviorSite(site);
        SpeciesImp *species = self ? self->getSpeciesImp() : nullptr;
        Trait *age = species ? species->getAgeTrait() : nullptr;
        if (!age || !here)
            return true;
        const std::vector<double> &chances = mProbabilities->getNumbers();
        // Compared as a float first, so an age no int holds is no class.
        const float ageClass = self->getQuantTraitValue(age) / float(mClassSize->getInt());
        // The negated test also turns away an age that is not a number, which must not reach the
        // conversion to an index.
        if (!(ageClass >= 0.0f) || ageClass >= float(chances.size()))
            return true;
        // The conversion cuts off the fraction: age 12 with class size 5 gives 2.4 and so entry 2.
        // The factor divides the chance, so an entry of 0.3 with factor 10 becomes 0.03 per run.
        const float p = float(chances[size_t(ageClass)]) / mTimestepFactor->getFloat();
        if (Draws::random01() <= p)
            return dies(self, here);
        return true;
    });
}

// ---- parasites ----

ChanceDeathParasiteBehRule::ChanceDeathParasiteBehRule(const jovString &ruleName, const jovString &nickname,
                                                       VisibleModel *model, SpeciesImp *species)
    : DeathRule(ruleName, nickname, model, species)
{
    mParasiteTrait = addSpeciesTraitParameter("Parasite trait");
    mInfected = addFloatParameter("Infected death probability", true, 0.0f, 1.0f, 0.0f);
    mUninfected = addFloatParameter("Uninfected death probability", true, 0.0f, 1.0f, 0.0f);
}

ChanceDeathParasiteBehRule::~ChanceDeathParasiteBehRule()
{
    delete mParasiteTrait;
    delete mInfected;
    delete mUninfected;
}

// Picks one of two probabilities by whether the individual carries parasites in the chosen trait,
// and on a death removes those parasites as well.
bool ChanceDeathParasiteBehRule::doRule(Individual *individual, SimulationSite *site)
{
    IndividualImp *self = behaviorIndividual(individual);
    SimulationSiteImp *here = behaviorSite(site);
    Trait *trait = mParasiteTrait->getTrait();
    if (!self || !here || !mParasiteTrait->getSpecies() || !trait || trait->getTraitType() != IndividualTraitType)
        return true;
    // Kept as a copy of the list, because it is still walked after the individual that held it has
    // been deleted.
    const std::list<Individual *> parasites = self->getIndividualTraitValue(trait);
    const float p = parasites.empty() ? mUninfected->getFloat() : mInfected->getFloat();
    if (Draws::random01() > p)
        return true;
    dies(self, here);
    for (Individual *parasite : parasites)
        here->deleteIndividual(parasite);
    return false;
}

// ---- kinds ----

void registerDeathRules()
{
    addBehaviorKind<ChanceDeathBehRule>("Probabilistic Death");
    addBehaviorKind<DeathRegenerationBehRule>("Probabilistic Death and Regeneration");
    addBehaviorKind<EnergyDeathBehRule>("Energy Death");
    addBehaviorKind<AgeDeathBehRule>("Age Death");
    addBehaviorKind<DensityDepChanceDeathBehRule>("Density Dependent Death");
    addBehaviorKind<ChanceDeathInRectBehRule>("Chance Death in Rect");
    addBehaviorKind<AgeSpecificDeathChanceBehRule>("Age-Specific Death Chance");
    addBehaviorKind<ChanceDeathParasiteBehRule>("Probabilistic Death by Parasite");
}

} // namespace ZylModel
