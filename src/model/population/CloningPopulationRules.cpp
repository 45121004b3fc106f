/*
 * Implements cloning rules that work on the site's whole population of the species and ignore the
 * list of individuals they are handed. Each run first copies the site's pointers into mParents,
 * then places and creates clones and, depending on the rule, deletes individuals. The copy is what
 * keeps the loops steady while the site's population changes under them. The parent and position
 * vectors are members only to reuse their storage; each run refills them.
 */
#include "model/population/CloningPopulationRules.h"

#include "model/organism/IndividualImp.h"
#include "model/organism/SpeciesImp.h"
#include "model/param/ScalarParameters.h"
#include "model/population/RuleSupport.h"
#include "model/site/SimulationSiteImp.h"

#include "jovTools/calc/jovRandom.h"

#include <algorithm>
#include <cmath>
#include <list>

namespace ZylModel {

using jovTools::jovPosition;
using jovTools::jovString;

namespace {

// The species' living individuals at the site as the run starts.
void cloningTakeParents(std::vector<Individual *> &parents, SimulationSiteImp *site, SpeciesImp *species)
{
    // Clearing first matters because a site without a list for the species then leaves the vector
    // empty, which callers take as nothing to do.
    parents.clear();
    if (std::list<Individual *> *all = site->getIndividuals(species))
        parents.assign(all->begin(), all->end());
}

// Replaces the contents with k separately drawn places around the centre; k of zero or less leaves
// the vector empty.
void cloningAround(std::vector<jovPosition> &positions, int k, const jovPosition &centre, float distance,
                   SimulationSiteImp *site)
{
    positions.clear();
    for (int i = 0; i < k; ++i)
        positions.push_back(site->getRandomPositionAround(centre, distance));
}

} // namespace

// ---- Clone All ----------------------------------------------------------------------

CloneAllPopRule::CloneAllPopRule(const jovString &ruleName, const jovString &nickname, VisibleModel *model,
                                 SpeciesImp *species)
    : PopulationRule(ruleName, nickname, model, species)
{
    // The rule owns these parameters, and each needs its delete in the destructor.
    mCount = addFloatParameter("Number of offspring per parent", true, 0.0f, 1e37f, 0.0f);
    mDistance = addFloatParameter("Offspring distance", false, 0.0f, 0.0f, 1.0f);
    mParentDies = addBoolParameter("Parent dies?", false);
    mCopyValues = addBoolParameter("Copy parent trait values", false);
    mRandomPlace = addBoolParameter("Random position?", false);
}

CloneAllPopRule::~CloneAllPopRule()
{
    delete mCount;
    delete mDistance;
    delete mParentDies;
    delete mCopyValues;
    delete mRandomPlace;
}

void CloneAllPopRule::doPopRule(std::vector<Individual *> &, SimulationSiteImp *site)
{
    guardPopRule([&] {
        const double x = mCount->getFloat();
        // A fractional count is settled by chance: 2.3 gives 2 clones, plus a third when the draw
        // falls below 0.3. The draw is made once per run, so all parents get the same number. The
        // 1e-7 margin keeps tiny float remainders from using up a draw.
        int k = RuleSupport::clampToInt(x);
        if (x - k > 1e-7 && x - k > double(RuleSupport::random01()))
            ++k;
        cloningTakeParents(mParents, site, getSpecies());
        if (mParents.empty())
            return;
        // Every parent's clones together, before the first is made.
        RuleSupport::checkNewIndividuals(*this, double(std::max(k, 0)) * double(mParents.size()));
        // For each parent the order is places, clones, then death, since both earlier steps still
        // read from the parent.
        for (Individual *parent : mParents) {
            if (mRandomPlace->getBool()) {
                // Sized first and then filled in place, giving one position per clone as in the
                // other branch.
                mPositions.resize(static_cast<size_t>(std::max(k, 0)));
                for (jovPosition &place : mPositions)
                    site->getRandomPosition(place);
            } else {
                cloningAround(mPositions, k, parent->getPosition(), mDistance->getFloat(), site);
            }
            if (k > 0)
                site->createClones(static_cast<IndividualImp *>(parent), k, mPositions, mCopyValues->getBool());
            // Does not depend on k: with a count of 0 and this switched on, the parents die
            // without offspring.
            if (mParentDies->getBool())
                site->deleteIndividual(parent);
        }
    });
}

// ---- Clone Density Dependent 1 ------------------------------------------------------

CloneDensDep1PopRule::CloneDensDep1PopRule(const jovString &ruleName, const jovString &nickname,
                                           VisibleModel *model, SpeciesImp *species)
    : PopulationRule(ruleName, nickname, model, species)
{
    mTarget = addIntParameter("Target population size", true, 0, 32767, 0);
    mDistance = addFloatParameter("Offspring distance", false, 0.0f, 0.0f, 1.0f);
    mCopyValues = addBoolParameter("Copy parent trait values", false);
}

CloneDensDep1PopRule::~CloneDensDep1PopRule()
{
    delete mTarget;
    delete mDistance;
    delete mCopyValues;
}

// Replaces each parent by one or two clones, with the choice made once for the whole population.
void CloneDensDep1PopRule::doPopRule(std::vector<Individual *> &, SimulationSiteImp *site)
{
    guardPopRule([&] {
        cloningTakeParents(mParents, site, getSpecies());
        if (mParents.empty())
            return;
        // Below the target the population doubles, otherwise it is replaced one for one. With a
        // target of 100, 40 parents become 80, then 160, and then stay at 160: this rule does not
        // shrink a population. The wide signed cast avoids comparing an unsigned size with an int.
        const int k = static_cast<long long>(mParents.size()) < mTarget->getInt() ? 2 : 1;
        for (Individual *parent : mParents) {
            cloningAround(mPositions, k, parent->getPosition(), mDistance->getFloat(), site);
            site->createClones(static_cast<IndividualImp *>(parent), k, mPositions, mCopyValues->getBool());
            // The parent goes last, as its position and the clones are taken from it.
            site->deleteIndividual(parent);
        }
    });
}

// ---- Density Dependent Clone --------------------------------------------------------

DensDepClonePopRule::DensDepClonePopRule(const jovString &ruleName, const jovString &nickname, VisibleModel *model,
                                         SpeciesImp *species)
    : PopulationRule(ruleName, nickname, model, species)
{
    mRate = addFloatParameter("Growth rate", true, 0.0f, 1e37f, 0.0f);
    mCapacity = addIntParameter("Carrying capacity", true, 0, 32767, 0);
    mVariance = addFloatParameter("Population growth variance", true, 0.0f, 1e37f, 0.0f);
    mDistance = addFloatParameter("Offspring distance", false, 0.0f, 0.0f, 1.0f);
    mCopyValues = addBoolParameter("Copy parent trait values", false);
}

DensDepClonePopRule::~DensDepClonePopRule()
{
    delete mRate;
    delete mCapacity;
    delete mVariance;
    delete mDistance;
    delete mCopyValues;
}

// Computes one target size for the population, then removes or adds individuals one at a time
// until the count reaches it.
void DensDepClonePopRule::doPopRule(std::vector<Individual *> &, SimulationSiteImp *site)
{
    cloningTakeParents(mParents, site, getSpecies());
    const int n = static_cast<int>(mParents.size());
    const float capacity = float(mCapacity->getInt());
    // No capacity leaves no finite growth: the population stays as it is.
    if (n < 1 || capacity <= 0.0f)
        return;
    // Growth per head shrinks as the population nears capacity and turns negative above it. At
    // capacity 100 and rate 0.4, 50 individuals give 0.2 and 150 give -0.2; without noise the
    // targets are 60 and 120.
    const float g = (1.0f - float(n) / capacity) * mRate->getFloat();
    // One draw serves the whole run and is added to the growth per head, so its effect scales with
    // n.
    const float e = ::jovRandom::randomNormal(0.0f, mVariance->getFloat());
    float target = float(n) * (g + e) + float(n);
    // Written as a negation so that a NaN target, which fails every comparison, also becomes 0.
    if (!(target > 0.0f))
        target = 0.0f;
    // Keeps the target within the range of the int that counts up to it.
    target = std::min(target, 1e9f);
    int count = n;
    if (float(count) > target) {
        // Stops at the first whole number not above the target, so 59.4 ends at 59; the growing
        // branch rounds up instead, and 60.3 ends at 61.
        while (float(count) > target) {
            // Fetched anew on each pass because the deletion before it changes the population, and
            // the random index must fit the current size.
            std::list<Individual *> *all = site->getIndividuals(getSpecies());
            if (!all || all->empty())
                break;
            auto victim = all->begin();
            std::advance(victim, RuleSupport::randomInt(static_cast<unsigned int>(all->size())));
            site->deleteIndividual(*victim);
            --count;
        }
    } else {
        // Announces the exact number the loop will make, before the first is made: from 50 to a
        // target of 60.3 that is 11.
        RuleSupport::checkNewIndividuals(*this, std::ceil(double(target) - double(count)));
        while (target > float(count)) {
            // Drawn with replacement from the individuals present at the start, so one parent may
            // be cloned several times while a new clone is not picked in the same run.
            Individual *parent = mParents[RuleSupport::randomInt(static_cast<unsigned int>(n))];
            cloningAround(mPositions, 1, parent->getPosition(), mDistance->getFloat(), site);
            site->createClones(static_cast<IndividualImp *>(parent), 1, mPositions, mCopyValues->getBool());
            ++count;
        }
    }
}

// ---- registration -------------------------------------------------------------------

namespace {

// Each instantiation gives the factory a creator for one rule class; the caller receives a raw
// pointer made with new.
template <class Rule>
void addCloningPopKind(const char *name)
{
    PopulationRule::factory().add(name, [](const jovString &kind, const jovString &nickname, VisibleModel *model,
                                           SpeciesImp *species) -> PopulationRule * {
        return new Rule(kind, nickname, model, species);
    });
}

} // namespace

// Must run before these kinds can be created by name; the strings are the factory's lookup keys.
void registerCloningPopulationRules()
{
    addCloningPopKind<CloneAllPopRule>("Clone All");
    addCloningPopKind<CloneDensDep1PopRule>("Clone Density Dependent 1");
    addCloningPopKind<DensDepClonePopRule>("Density Dependent Clone");
}

} // namespace ZylModel
