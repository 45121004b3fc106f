/*
 * Brings the individuals handed to a rule to a target number. Each doPopRule works out its target,
 * compares it with the size of the list, and then either kills the surplus at random or finds
 * positions and adds individuals there. The three rules differ in where the target comes from and
 * in the conditions that make them leave the population alone. They share the small helpers at the
 * top, while each rule keeps its own mPositions buffer between calls. The registration at the end
 * puts a creator for each rule in the PopulationRule factory.
 */
#include "model/population/SizingPopulationRules.h"

#include "model/core/Environment.h"
#include "model/core/ModelSite.h"
#include "model/core/ModelTypes.h"
#include "model/core/ZylModelGlobals.h"
#include "model/organism/IndividualImp.h"
#include "model/organism/SpeciesImp.h"
#include "model/param/ObjectParameters.h"
#include "model/param/ScalarParameters.h"
#include "model/param/StringParameters.h"
#include "model/param/TraitParameters.h"
#include "model/organism/Trait.h"
#include "model/population/PopulationChanges.h"
#include "model/population/RuleSupport.h"
#include "model/site/EnvironmentLayer.h"
#include "model/site/SimulationSiteImp.h"

#include <list>

namespace ZylModel {

using jovTools::jovPosition;
using jovTools::jovString;

namespace {

void sizingKillAtRandom(std::vector<Individual *> &list, long long k, SimulationSiteImp *site)
{
    PopulationChanges::killAtRandom(list, k, site);
}

// One individual per position: a clone of a parent drawn from the list when
// cloning (and the list has someone), else a new individual of the species.
void sizingAdd(const std::vector<jovPosition> &positions, bool cloning, bool copyValues,
               const std::vector<Individual *> &parents, SpeciesImp *species, SimulationSiteImp *site)
{
    // copyValues matters only for clones and species only for new individuals. With cloning on but
    // nobody to copy, new individuals are made instead.
    if (cloning && !parents.empty())
        PopulationChanges::addClones(positions, parents, copyValues, site);
    else
        PopulationChanges::addNew(positions, species, site);
}

// Fills positions for n newcomers. The constant and habitat rules add individuals only when this
// returns true.
bool sizingRandomPositions(const RuleBaseOld &rule, std::vector<jovPosition> &positions, long long n,
                           SpeciesImp *species, SimulationSiteImp *site)
{
    return PopulationChanges::randomPositions(rule, positions, n, species, site);
}

} // namespace

// ---- Constant Population Size -------------------------------------------------------

ConstantPopSizeRule::ConstantPopSizeRule(const jovString &ruleName, const jovString &nickname, VisibleModel *model,
                                         SpeciesImp *species)
    : PopulationRule(ruleName, nickname, model, species)
{
    // The size is held as a float; doPopRule turns it into a whole number with clampToInt before
    // comparing.
    mSize = addFloatParameter("Population size", true, 0.0f, 1e37f, 50.0f);
    mCloning = addBoolParameter("Use cloning", false);
    mCopyValues = addBoolParameter("Copy parent trait values", false);
    mChangeTrait = addStringParameter("Store pop change trait name", jovString());
}

ConstantPopSizeRule::~ConstantPopSizeRule()
{
    // The rule owns the parameters its constructor added, so each one added there needs a delete
    // here.
    delete mSize;
    delete mCloning;
    delete mCopyValues;
    delete mChangeTrait;
}

void ConstantPopSizeRule::doPopRule(std::vector<Individual *> &individuals, SimulationSiteImp *site)
{
    // A return inside this body leaves only the lambda, so control still goes back through
    // guardPopRule.
    guardPopRule([&] {
        // The check is on the species at the whole site, not on the list passed in. A species that
        // has died out here is not brought back, and the change trait is not written. An empty
        // list goes on if others of the species live at the site, and is then filled with new
        // individuals, not clones.
        std::list<Individual *> *all = site->getIndividuals(getSpecies());
        if (!all || all->empty())
            return;
        const long long target = RuleSupport::clampToInt(mSize->getFloat());
        const long long d = static_cast<long long>(individuals.size());
        // Stays 0 when the size already fits or when no positions could be had.
        long long change = 0;
        // With a target of 50 and 42 listed, 8 positions are asked for and change becomes 8. With
        // 60 listed, 10 are killed and change becomes -10.
        if (target > d) {
            if (sizingRandomPositions(*this, mPositions, target - d, getSpecies(), site)) {
                sizingAdd(mPositions, mCloning->getBool(), mCopyValues->getBool(), individuals, getSpecies(), site);
                change = target - d;
            }
        } else if (d > target) {
            sizingKillAtRandom(individuals, d - target, site);
            change = target - d;
        }
        // Written for a change of 0 too, so the trait does not keep the number of an earlier call.
        if (!mChangeTrait->getString().IsEmpty())
            site->setQuantTraitValue(mChangeTrait->getString(), float(change));
    });
}

// ---- Habitat Dependent Population Size ----------------------------------------------

HabitatDependentPopSizeRule::HabitatDependentPopSizeRule(const jovString &ruleName, const jovString &nickname,
                                                         VisibleModel *model, SpeciesImp *species)
    : PopulationRule(ruleName, nickname, model, species)
{
    mScaling = addFloatParameter("Scaling", false, 0.0f, 0.0f, 0.1f);
    mHabitatSpecies = addSpeciesParameter("Species");
    mEnvironment = addEnvironmentParameter("Environment");
    // Here the states choose which area counts as habitat; doPopRule reads them only for that sum.
    mStates = addStringVectorParameter("Environment states for placement");
    mCloning = addBoolParameter("Use cloning", false);
    mCopyValues = addBoolParameter("Copy parent trait values", false);
}

HabitatDependentPopSizeRule::~HabitatDependentPopSizeRule()
{
    delete mScaling;
    delete mHabitatSpecies;
    delete mEnvironment;
    delete mStates;
    delete mCloning;
    delete mCopyValues;
}

void HabitatDependentPopSizeRule::doPopRule(std::vector<Individual *> &individuals, SimulationSiteImp *site)
{
    long long habitat = 0;
    // A chosen species takes precedence: its population size at this site is the habitat, and the
    // environment and states are then not read.
    if (Species *other = mHabitatSpecies->getSpecies()) {
        habitat = site->getPopSize(other);
    } else {
        Environment *environment = mEnvironment->getEnvironment();
        // Returning here leaves the population as it is. Going on with a habitat of 0 would give a
        // target of 0 and kill everyone listed.
        if (!environment || environment->getEnvVariableType() != DiscreteVariable)
            return;
        auto *layer = dynamic_cast<DiscreteGridEnvLayer *>(site->getGridEnvLayer(environment));
        if (!layer)
            return;
        // The sum is made in double and clamped after each state, so large areas cannot overflow
        // it. A state listed twice counts twice, and an empty list of states leaves the habitat at
        // 0, which culls the whole list.
        for (const jovString &state : mStates->getStrings())
            habitat = RuleSupport::clampToInt(double(habitat) + double(layer->getAreaOfValue(state)));
    }
    // A habitat of 240 with a scaling of 0.5 gives a target of 120.
    const long long target = RuleSupport::clampToInt(double(habitat) * double(mScaling->getFloat()));
    const long long d = static_cast<long long>(individuals.size());
    if (target > d) {
        if (sizingRandomPositions(*this, mPositions, target - d, getSpecies(), site))
            sizingAdd(mPositions, mCloning->getBool(), mCopyValues->getBool(), individuals, getSpecies(), site);
    } else if (d > target) {
        sizingKillAtRandom(individuals, d - target, site);
    }
}

// ---- Set Population Size by Site Trait ---------------------------------------------

SetPopulationSizeBySiteTraitPopRule::SetPopulationSizeBySiteTraitPopRule(const jovString &ruleName,
                                                                         const jovString &nickname,
                                                                         VisibleModel *model, SpeciesImp *species)
    : PopulationRule(ruleName, nickname, model, species)
{
    // Names both a trait and the site that holds it, which may be another site than the one the
    // rule runs on.
    mSizeTrait = addSiteTraitParameter("Population size site trait");
    mCloning = addBoolParameter("Use cloning", false);
    mCopyValues = addBoolParameter("Copy parent trait values", false);
    mEnvironment = addEnvironmentParameter("Environment");
    mStates = addStringVectorParameter("Environment states for placement");
}

SetPopulationSizeBySiteTraitPopRule::~SetPopulationSizeBySiteTraitPopRule()
{
    delete mSizeTrait;
    delete mCloning;
    delete mCopyValues;
    delete mEnvironment;
    delete mStates;
}

void SetPopulationSizeBySiteTraitPopRule::doPopRule(std::vector<Individual *> &individuals, SimulationSiteImp *site)
{
    // Past this point the list has at least one individual, so cloning always finds a parent in
    // sizingAdd.
    if (individuals.empty())
        return;
    ModelSite *named = mSizeTrait->getSite();
    Trait *trait = mSizeTrait->getTrait();
    // Only a quantitative trait holds a number to aim at; with an incomplete choice or another
    // kind of trait nothing changes.
    if (!named || !trait || trait->getTraitType() != QuantTraitType)
        return;
    SimulationSite *holder = named->getSimulationSite();
    if (!holder)
        return;
    // The target is read from the holder, while the killing and adding below happen at the site
    // passed in.
    const long long target = RuleSupport::clampToInt(holder->getQuantTraitValue(trait));
    const long long count = static_cast<long long>(individuals.size());
    if (count > target) {
        sizingKillAtRandom(individuals, count - target, site);
        return;
    }
    if (count == target)
        return;
    const long long n = target - count;
    Environment *environment = mEnvironment->getEnvironment();
    // The buffer outlives the call, so the places of the previous call are dropped before new ones
    // are collected; sizingAdd uses whatever it holds.
    mPositions.clear();
    if (environment && environment->getEnvVariableType() == DiscreteVariable) {
        auto *discrete = dynamic_cast<DiscreteEnvironment *>(environment);
        // A discrete environment without states adds nobody; it does not fall back to random
        // positions.
        if (!discrete || mStates->getStrings().empty())
            return;
        // This branch does not go through sizingRandomPositions, so the number of newcomers is
        // checked here before positions are collected.
        RuleSupport::checkNewIndividuals(*this, double(n));
        getSpecies()->getPositionsForTransplants(mPositions, RuleSupport::clampToInt(double(n)),
                                                 site->getModelSite(), discrete, mStates->getStrings());
    } else {
        sizingRandomPositions(*this, mPositions, n, getSpecies(), site);
    }
    sizingAdd(mPositions, mCloning->getBool(), mCopyValues->getBool(), individuals, getSpecies(), site);
}

// ---- registration -------------------------------------------------------------------

namespace {

// Rule must derive from PopulationRule and have the four-argument constructor used below. The
// lambda captures nothing, since the type is fixed when the template is instantiated.
template <class Rule>
void addSizingPopKind(const char *name)
{
    PopulationRule::factory().add(name, [](const jovString &kind, const jovString &nickname, VisibleModel *model,
                                           SpeciesImp *species) -> PopulationRule * {
        return new Rule(kind, nickname, model, species);
    });
}

} // namespace

void registerSizingPopulationRules()
{
    // These strings are the keys the factory looks rules up by, so changing one makes the rule
    // unavailable under its former name.
    addSizingPopKind<ConstantPopSizeRule>("Constant Population Size");
    addSizingPopKind<HabitatDependentPopSizeRule>("Habitat Dependent Population Size");
    addSizingPopKind<SetPopulationSizeBySiteTraitPopRule>("Set Population Size by Site Trait");
}

} // namespace ZylModel
