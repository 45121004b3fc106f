/*
 * Adjusts where and how densely a species lives at a site. The density rule works out the area of
 * the allowed environment states, gathers the individuals standing on them, and then either adds
 * some at random allowed places or kills the surplus among those gathered. The centring rule takes
 * the mean position of the whole species and moves everyone by the same offset, with each new
 * place passing through the site's edge handling. Both keep working vectors as members, which are
 * cleared or reassigned before use in a run. The registration function enters both rules in the
 * PopulationRule factory.
 */
#include "model/population/DensityCentrePopulationRules.h"

#include "model/core/Environment.h"
#include "model/core/ModelTypes.h"
#include "model/organism/IndividualImp.h"
#include "model/organism/SpeciesImp.h"
#include "model/param/ObjectParameters.h"
#include "model/param/ScalarParameters.h"
#include "model/param/StringParameters.h"
#include "model/population/PopulationChanges.h"
#include "model/population/RuleSupport.h"
#include "model/site/EnvironmentImp.h"
#include "model/site/EnvironmentLayer.h"
#include "model/site/SimulationSiteImp.h"

#include "jovTools/spatial/jovRect.h"

#include <algorithm>
#include <list>

namespace ZylModel {

using jovTools::jovPosition;
using jovTools::jovString;

// ---- Constant Population Density in Environment -------------------------------------

ConstantPopDensityRule::ConstantPopDensityRule(const jovString &ruleName, const jovString &nickname,
                                               VisibleModel *model, SpeciesImp *species)
    : PopulationRule(ruleName, nickname, model, species)
{
    mDensity = addFloatParameter("Population density", true, 0.0f, 1e37f, 1.0f);
    mCloning = addBoolParameter("Use cloning", false);
    mCopyValues = addBoolParameter("Copy parent trait values", false);
    mEnvironment = addEnvironmentParameter("Environment");
    mStates = addStringVectorParameter("Allowed environment states");
}

ConstantPopDensityRule::~ConstantPopDensityRule()
{
    delete mDensity;
    delete mCloning;
    delete mCopyValues;
    delete mEnvironment;
    delete mStates;
}

void ConstantPopDensityRule::doPopRule(std::vector<Individual *> &individuals, SimulationSiteImp *site)
{
    // This list is consulted just for presence: a species with nobody at the site is left alone,
    // so the rule does not found a population. Individuals outside the habitat are enough to pass.
    std::list<Individual *> *all = site->getIndividuals(getSpecies());
    if (!all || all->empty())
        return;
    Environment *environment = mEnvironment->getEnvironment();
    if (!environment || environment->getEnvVariableType() != DiscreteVariable)
        return;
    // Throws "Error implementing environment" when the site has no layer of it.
    auto *layer = dynamic_cast<DiscreteGridEnvLayer *>(site->getGridEnvLayer(environment));
    if (!layer || !layer->getEnvironment())
        return;
    const std::vector<jovString> &states = mStates->getStrings();
    float area = 0.0f;
    // A member that outlives the run; without the clear, codes from an earlier run would still
    // count as allowed.
    mCodes.clear();
    for (const jovString &state : states) {
        // A name that is no state of the environment has no cells (the
        // layer would count its unset cells for it).
        const short code = layer->getEnvironment()->getReverseState(state);
        if (code < 0)
            continue;
        area += layer->getAreaOfValue(state);
        mCodes.push_back(code);
    }
    // Guards the division by area below. The negated form also stops on a NaN.
    if (!(area > 0.0f))
        return;
    // Tells whether a point lies on an allowed cell. Gathering the habitat and drawing new places
    // both use it, so they agree on what the habitat is.
    const auto allowed = [&](const jovPosition &p) {
        const short code = layer->getValueAtPoint(p.x, p.y);
        return std::find(mCodes.begin(), mCodes.end(), code) != mCodes.end();
    };
    mHabitat.clear();
    for (Individual *one : individuals)
        if (allowed(one->getPosition()))
            mHabitat.push_back(one);
    const long long n = static_cast<long long>(mHabitat.size());
    const float wanted = mDensity->getFloat();
    const float density = float(n) / area;
    // Example: a wanted density of 0.5 over an area of 100 gives a target of 50. With 30 in the
    // habitat the density is 0.3 and 20 are added; with 70 it is 0.7 and 20 are killed.
    const long long target = RuleSupport::clampToInt(wanted * area);
    if (wanted > density) {
        const long long g = target - n;
        // The density can be a little short while the whole number is already right: 30
        // individuals where 30.5 are wanted need nobody if the target comes out as 30.
        if (g <= 0)
            return;
        // Checked before the drawing starts, so that a count that is refused costs no time on
        // places.
        RuleSupport::checkNewIndividuals(*this, double(g));
        mPositions.clear();
        // Allowed cells may be rare, so the drawing needs an end: 20 wanted places allow 200000
        // draws. Capping g at 2^31 keeps the product near 2.1e13, well within a long long.
        long long budget = std::min<long long>(g, 1LL << 31) * DrawsPerPlace;
        // When the budget runs out first, mPositions is shorter than g and correspondingly fewer
        // individuals are added.
        while (static_cast<long long>(mPositions.size()) < g && budget-- > 0) {
            jovPosition p;
            site->getRandomPosition(p);
            if (allowed(p))
                mPositions.push_back(p);
        }
        // Cloning needs parents, and they come from the habitat alone; with nobody there, new
        // individuals are made even if cloning is chosen.
        if (mCloning->getBool() && !mHabitat.empty())
            PopulationChanges::addClones(mPositions, mHabitat, mCopyValues->getBool(), site);
        else
            PopulationChanges::addNew(mPositions, getSpecies(), site);
    } else if (density > wanted) {
        // Passing mHabitat instead of the caller's list keeps individuals on other cells out of
        // the draw.
        PopulationChanges::killAtRandom(mHabitat, n - target, site);
    }
}

// ---- Center of Mass Adjustment ------------------------------------------------------

CenterOfMassPopRule::CenterOfMassPopRule(const jovString &ruleName, const jovString &nickname, VisibleModel *model,
                                         SpeciesImp *species)
    : PopulationRule(ruleName, nickname, model, species)
{
    mAdjustX = addBoolParameter("Adjust x direction", false);
    mAdjustY = addBoolParameter("Adjust y direction", false);
}

CenterOfMassPopRule::~CenterOfMassPopRule()
{
    delete mAdjustX;
    delete mAdjustY;
}

void CenterOfMassPopRule::doPopRule(std::vector<Individual *> &, SimulationSiteImp *site)
{
    guardPopRule([&] {
        const bool adjustX = mAdjustX->getBool();
        const bool adjustY = mAdjustY->getBool();
        if (!adjustX && !adjustY)
            return;
        mMoving.clear();
        // A snapshot of the site's list, so that the moves below do not run while that list itself
        // is being walked.
        if (std::list<Individual *> *all = site->getIndividuals(getSpecies()))
            mMoving.assign(all->begin(), all->end());
        if (mMoving.empty())
            return;
        // The mean position, summed in list order.
        float sumX = 0.0f;
        float sumY = 0.0f;
        for (Individual *one : mMoving) {
            const jovPosition p = one->getPosition();
            sumX += p.x;
            sumY += p.y;
        }
        // Cannot be 0, because an empty snapshot has already returned.
        const float count = float(mMoving.size());
        const jovTools::jovRect bounds = site->getLandscapeBounds();
        // The offset is the mean minus the midpoint: a mean x of 70 on a site from 0 to 100 gives
        // dx = 20, and everyone moves 20 towards lower x. Both offsets are fixed before the first
        // move, so the moves do not influence them.
        const float dx = sumX / count - (bounds.minPoint.x + bounds.maxPoint.x) * 0.5f;
        const float dy = sumY / count - (bounds.minPoint.y + bounds.maxPoint.y) * 0.5f;
        for (Individual *one : mMoving) {
            jovPosition p = one->getPosition();
            if (adjustX)
                p.x -= dx;
            if (adjustY)
                p.y -= dy;
            // An absorbing edge clamps the place onto the edge.
            site->handleEdge(p);
            // The move uses the place as handleEdge left it. Where an edge has changed some
            // places, the mean can end up off the centre.
            site->moveIndividual(static_cast<IndividualImp *>(one), p);
        }
    });
}

// ---- registration -------------------------------------------------------------------

namespace {

// The template argument fixes the class that the lambda creates, so one function serves both
// rules.
template <class Rule>
void addDensityCentrePopKind(const char *name)
{
    PopulationRule::factory().add(name, [](const jovString &kind, const jovString &nickname, VisibleModel *model,
                                           SpeciesImp *species) -> PopulationRule * {
        return new Rule(kind, nickname, model, species);
    });
}

} // namespace

// The texts are the factory keys of the two rules and have to match the names used to ask for
// them.
void registerDensityCentrePopulationRules()
{
    addDensityCentrePopKind<ConstantPopDensityRule>("Constant Population Density in Environment");
    addDensityCentrePopKind<CenterOfMassPopRule>("Center of Mass Adjustment");
}

} // namespace ZylModel
