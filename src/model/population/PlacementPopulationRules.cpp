/*
 * Removes, adds or moves whole individuals at a site without any parentage. One rule deletes all
 * of a species and can zero site traits, one creates individuals at random points of a rectangle,
 * and two choose random individuals from the list they are given and pass them to the model's
 * simulation data for transplanting to another site. The two movers gather their choice in mMovers
 * first and hand it over in one call. They differ in how they draw: Migrate takes its choice out
 * of the caller's list, while Transplant leaves that list as it was.
 */
#include "model/population/PlacementPopulationRules.h"

#include "model/core/ModelSite.h"
#include "model/core/SimulationDataInterfaces.h"
#include "model/core/SimulationSite.h"
#include "model/core/VisibleModel.h"
#include "model/core/ZylModelGlobals.h"
#include "model/organism/IndividualImp.h"
#include "model/organism/SpeciesImp.h"
#include "model/organism/Trait.h"
#include "model/param/ObjectParameters.h"
#include "model/param/ScalarParameters.h"
#include "model/param/TraitParameters.h"
#include "model/population/RuleSupport.h"
#include "model/site/SimulationSiteImp.h"

#include "jovTools/events/Broadcaster.h"
#include "jovTools/spatial/jovPosition.h"
#include "jovTools/spatial/jovRect.h"

#include <algorithm>
#include <list>

namespace ZylModel {

using jovTools::jovPosition;
using jovTools::jovString;

namespace {

// Expects low not above high; the caller orders the bounds before using it.
float placementClamp(float value, float low, float high)
{
    if (value < low)
        return low;
    if (value > high)
        return high;
    return value;
}

} // namespace

// ---- Wipe Out Population ------------------------------------------------------------

WipeOutPopulationPopRule::WipeOutPopulationPopRule(const jovString &ruleName, const jovString &nickname,
                                                   VisibleModel *model, SpeciesImp *species)
    : PopulationRule(ruleName, nickname, model, species)
{
    mReset[0] = addSiteTraitParameter("Reset site trait 1");
    mReset[1] = addSiteTraitParameter("Reset site trait 2");
    mReset[2] = addSiteTraitParameter("Reset site trait 3");
}

WipeOutPopulationPopRule::~WipeOutPopulationPopRule()
{
    for (SiteTraitParameter *parameter : mReset)
        delete parameter;
}

void WipeOutPopulationPopRule::doPopRule(std::vector<Individual *> &, SimulationSiteImp *site)
{
    guardPopRule([&] {
        // Every individual of the species at the site, listed or not.
        mDoomed.clear();
        // The pointers are copied first, so the loop does not walk the site's own list while
        // individuals are being deleted from it.
        if (std::list<Individual *> *all = site->getIndividuals(getSpecies()))
            mDoomed.assign(all->begin(), all->end());
        for (Individual *one : mDoomed)
            site->deleteIndividual(one);
        // The resets follow even when there was nobody to delete. The same trait named twice is
        // just set to 0 twice.
        for (SiteTraitParameter *parameter : mReset) {
            ModelSite *named = parameter->getSite();
            Trait *trait = parameter->getTrait();
            // An unset site or trait, or one that is not quantitative, skips this slot only; the
            // other slots are still handled.
            if (!named || !trait || trait->getTraitType() != QuantTraitType)
                continue;
            // The trait is set on the site named by the parameter, which need not be the one the
            // rule runs on. It is addressed by name, and a site without a simulation counterpart
            // is passed over.
            if (SimulationSite *holder = named->getSimulationSite())
                holder->setQuantTraitValue(trait->getName(), 0.0f);
        }
    });
}

// ---- Add Individuals in Rect --------------------------------------------------------

AddIndividualsInRectPopRule::AddIndividualsInRectPopRule(const jovString &ruleName, const jovString &nickname,
                                                         VisibleModel *model, SpeciesImp *species)
    : PopulationRule(ruleName, nickname, model, species)
{
    mCount = addFloatParameter("Number of individuals", true, 0.0f, 1e37f, 10.0f);
    mMinX = addFloatParameter("Min X", false, 0.0f, 0.0f, 0.0f);
    mMaxX = addFloatParameter("Max X", false, 0.0f, 0.0f, 0.0f);
    mMinY = addFloatParameter("Min Y", false, 0.0f, 0.0f, 0.0f);
    mMaxY = addFloatParameter("Max Y", false, 0.0f, 0.0f, 0.0f);
}

AddIndividualsInRectPopRule::~AddIndividualsInRectPopRule()
{
    delete mCount;
    delete mMinX;
    delete mMaxX;
    delete mMinY;
    delete mMaxY;
}

void AddIndividualsInRectPopRule::doPopRule(std::vector<Individual *> &, SimulationSiteImp *site)
{
    guardPopRule([&] {
        ModelSite *home = site->getModelSite();
        if (!home)
            return;
        const jovTools::jovRect bounds = home->getLandscapeBounds();
        // The corners are put in order first, because a rectangle whose minimum and maximum points
        // are swapped on an axis would break the clamping below.
        const float left = std::min(bounds.minPoint.x, bounds.maxPoint.x);
        const float right = std::max(bounds.minPoint.x, bounds.maxPoint.x);
        const float low = std::min(bounds.minPoint.y, bounds.maxPoint.y);
        const float high = std::max(bounds.minPoint.y, bounds.maxPoint.y);
        // Cuts the wanted rectangle to the landscape. On a width of 0 to 100, limits of -20 and
        // 150 become 0 and 100, while 120 and 150 both become 100, so that everyone lands on the
        // right edge.
        const float minX = placementClamp(mMinX->getFloat(), left, right);
        const float maxX = placementClamp(mMaxX->getFloat(), left, right);
        const float minY = placementClamp(mMinY->getFloat(), low, high);
        const float maxY = placementClamp(mMaxY->getFloat(), low, high);
        const int n = RuleSupport::clampToInt(mCount->getFloat());
        for (int i = 0; i < n; ++i) {
            // The coordinates are drawn independently, so with both limits of an axis equal the
            // individuals form a line, and with both axes so a single point.
            const float x = RuleSupport::randomFloat(minX, maxX);
            const float y = RuleSupport::randomFloat(minY, maxY);
            jovPosition place(x, y);
            site->createIndividual(getSpecies(), place, EitherGender, false);
        }
    });
}

// ---- Migrate ------------------------------------------------------------------------

MigratePopRule::MigratePopRule(const jovString &ruleName, const jovString &nickname, VisibleModel *model,
                               SpeciesImp *species)
    : PopulationRule(ruleName, nickname, model, species)
{
    mCount = addFloatParameter("Number of migrants", true, 0.0f, 1e37f, 0.0f);
    mDestination = addSiteParameter("Destination site");
}

MigratePopRule::~MigratePopRule()
{
    delete mCount;
    delete mDestination;
}

void MigratePopRule::doPopRule(std::vector<Individual *> &individuals, SimulationSiteImp *site)
{
    // Drawn before the destination is looked at, so the random sequence advances even when nothing
    // can move.
    const int a = RuleSupport::probabilisticInt(mCount->getFloat());
    ModelSite *destination = mDestination->getSite();
    if (a <= 0 || !destination)
        return;
    mMovers.clear();
    // Never more than are listed: 5 migrants wanted from 3 listed moves all 3. This also keeps the
    // list from being empty at any draw below.
    const size_t k = std::min(static_cast<size_t>(a), individuals.size());
    for (size_t j = 0; j < k; ++j) {
        // The range shrinks with the list, so each remaining individual is equally likely and none
        // is drawn twice.
        const unsigned int i = RuleSupport::randomInt(static_cast<unsigned int>(individuals.size()));
        mMovers.push_back(individuals[i]);
        individuals.erase(individuals.begin() + i);
    }
    // The transplant goes through the model's data rather than the site, and needs both the data
    // and the destination's simulation site; if either is null, nothing is moved.
    TweakableSimulationData *data = getModel() ? getModel()->getTweakableSimulationData() : nullptr;
    SimulationSite *to = destination->getSimulationSite();
    if (data && to)
        data->transplantIndividuals(getModel(), site, to, mMovers);
}

// ---- Transplant ---------------------------------------------------------------------

TransplantPopRule::TransplantPopRule(const jovString &ruleName, const jovString &nickname, VisibleModel *model,
                                     SpeciesImp *species)
    : PopulationRule(ruleName, nickname, model, species)
{
    mFrom = addSiteParameter("From site");
    mTo = addSiteParameter("To site");
    mSpecies = addSpeciesParameter("Species");
    mCount = addFloatParameter("Number of individuals", true, 0.0f, 1e37f, 0.0f);
}

TransplantPopRule::~TransplantPopRule()
{
    delete mFrom;
    delete mTo;
    delete mSpecies;
    delete mCount;
}

void TransplantPopRule::doPopRule(std::vector<Individual *> &individuals, SimulationSiteImp *site)
{
    ModelSite *destination = mTo->getSite();
    if (!destination)
        return;
    // Held in a 64-bit signed type, like the list size below, so the two compare without mixing
    // signed and unsigned.
    const long long a = RuleSupport::probabilisticInt(mCount->getFloat());
    const long long n = static_cast<long long>(individuals.size());
    // Both messages only report; the run goes on with whoever is there. An empty list is reported
    // even if the count is 0, and a count equal to the list size gives no message.
    if (n == 0)
        jovTools::Broadcaster::Broadcast("TransplantWarning_NoIndividuals", "ALL_MODELS");
    else if (n < a)
        jovTools::Broadcaster::Broadcast("TransplantWarning_TooFewIndividuals", "ALL_MODELS");
    mMovers.clear();
    if (a < n) {
        // Distinct indices, a repeat drawn again; a < n leaves one free each time.
        mChosen.assign(static_cast<size_t>(n), 0);
        while (static_cast<long long>(mMovers.size()) < a) {
            const unsigned int i = RuleSupport::randomInt(static_cast<unsigned int>(n));
            if (mChosen[i])
                continue;
            mChosen[i] = 1;
            mMovers.push_back(individuals[i]);
        }
    } else {
        // As many wanted as listed, or more: all of them go, and no random draw is needed.
        mMovers.assign(individuals.begin(), individuals.end());
    }
    TweakableSimulationData *data = getModel() ? getModel()->getTweakableSimulationData() : nullptr;
    SimulationSite *to = destination->getSimulationSite();
    if (data && to)
        data->transplantIndividuals(getModel(), site, to, mMovers);
}

// ---- registration -------------------------------------------------------------------

namespace {

// One creating function per rule class; the template argument alone tells them apart.
template <class Rule>
void addPlacementPopKind(const char *name)
{
    PopulationRule::factory().add(name, [](const jovString &kind, const jovString &nickname, VisibleModel *model,
                                           SpeciesImp *species) -> PopulationRule * {
        return new Rule(kind, nickname, model, species);
    });
}

} // namespace

// Has to run before rules are asked for under these names, since this is what puts them into the
// factory.
void registerPlacementPopulationRules()
{
    addPlacementPopKind<WipeOutPopulationPopRule>("Wipe Out Population");
    addPlacementPopKind<AddIndividualsInRectPopRule>("Add Individuals in Rect");
    addPlacementPopKind<MigratePopRule>("Migrate");
    addPlacementPopKind<TransplantPopRule>("Transplant");
}

} // namespace ZylModel
