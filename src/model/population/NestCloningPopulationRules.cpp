/*
 * Makes clones of a species' individuals at a site, in two ways. One rule scatters each parent's
 * clones around it with a minimum spacing and may then step a quantitative trait of each clone;
 * the other puts all clones of a parent on its nest and writes nest, life stage and habitat into
 * them. Both first copy the site's list of the species into mStartParents and walk that copy,
 * ignoring the list passed in. For each parent the order is places, clones, trait values, and last
 * the parent's own death.
 */
#include "model/population/NestCloningPopulationRules.h"

#include "model/core/Environment.h"
#include "model/core/ModelTypes.h"
#include "model/organism/IndividualImp.h"
#include "model/organism/SpeciesImp.h"
#include "model/organism/Trait.h"
#include "model/param/ObjectParameters.h"
#include "model/param/ScalarParameters.h"
#include "model/param/StringParameters.h"
#include "model/param/TraitParameters.h"
#include "model/population/PopulationChanges.h"
#include "model/population/RuleSupport.h"
#include "model/site/EnvironmentLayer.h"
#include "model/site/SimulationSiteImp.h"

#include "jovTools/spatial/jovRect.h"

#include <algorithm>
#include <list>

namespace ZylModel {

using jovTools::jovPosition;
using jovTools::jovString;

namespace {

// Works on a copy, so clones added and parents deleted during the run do not disturb the loop, and
// new clones do not become parents in the same run. A null list from the site leaves no parents.
void nestTakeParents(std::vector<Individual *> &parents, SimulationSiteImp *site, SpeciesImp *species)
{
    parents.clear();
    if (std::list<Individual *> *all = site->getIndividuals(species))
        parents.assign(all->begin(), all->end());
}

// Lets callers test the kind of a trait parameter that may be unset: null gives UnsetTraitType,
// which matches none of the kinds they look for.
int traitKind(Trait *trait)
{
    return trait ? trait->getTraitType() : int(UnsetTraitType);
}

} // namespace

// ---- Clone All and Increment/Decrement Trait ----------------------------------------

CloneAllTraitIncDecPopRule::CloneAllTraitIncDecPopRule(const jovString &ruleName, const jovString &nickname,
                                                       VisibleModel *model, SpeciesImp *species)
    : CloneAllPopRule(ruleName, nickname, model, species)
{
    mTrait = addSpeciesTraitParameter("Trait to increment/decrement");
    mProbability = addFloatParameter("Increment/decrement trait probability", true, 0.0f, 1.0f, 0.0f);
    mStepTrait = addBoolParameter("Increment/decrement trait", false);
    mBuffer = addFloatParameter("Buffer distance", true, 0.0f, 1e37f, 0.0f);
}

CloneAllTraitIncDecPopRule::~CloneAllTraitIncDecPopRule()
{
    // Only the four parameters added by this class; the count, distance, copy and death settings
    // used below come from the base class.
    delete mTrait;
    delete mProbability;
    delete mStepTrait;
    delete mBuffer;
}

// Fills mPlaces with up to k places, rejecting draws too near an earlier one as long as the
// lenient draws last. Spacing is kept only among the clones of one parent, because the list starts
// empty for each.
void CloneAllTraitIncDecPopRule::spreadPositions(const jovPosition &centre, int k, SimulationSiteImp *site)
{
    mPlaces.clear();
    const float buffer = mBuffer->getFloat();
    const float distance = mDistance->getFloat();
    // For k = 3 lenient is 30 and most is 43: draws 0 to 30 are tested for crowding, and the 12
    // draws from 31 to 42 are taken wherever they are placed. The long long factor keeps 10 * k
    // from overflowing int.
    const long long lenient = 10LL * k;
    // Past lenient draws every placed draw is taken, so this many always
    // suffice unless draws fall past an absorbing edge.
    const long long most = lenient + k + 10;
    // Squared distances are compared, which saves a root per pair. The test is strict, so places
    // exactly the buffer apart are accepted and a buffer of 0 rejects nothing.
    const float bufferSquared = buffer * buffer;
    for (long long draws = 0; static_cast<long long>(mPlaces.size()) < k && draws < most; ++draws) {
        const jovPosition p = site->getRandomPositionAround(centre, buffer, distance);
        // A place past an absorbing edge gets no clone.
        if (PopulationChanges::isUnplaced(p))
            continue;
        if (draws <= lenient) {
            bool crowded = false;
            for (const jovPosition &taken : mPlaces) {
                if (p.getSquareDistanceTo(taken) < bufferSquared) {
                    crowded = true;
                    break;
                }
            }
            if (crowded)
                continue;
        }
        mPlaces.push_back(p);
    }
}

void CloneAllTraitIncDecPopRule::doPopRule(std::vector<Individual *> &, SimulationSiteImp *site)
{
    guardPopRule([&] {
        const int k = RuleSupport::clampToInt(mCount->getFloat());
        nestTakeParents(mStartParents, site, getSpecies());
        if (mStartParents.empty())
            return;
        // The whole run is checked before the first clone is made. The product is taken in double
        // because count times parents can exceed an int.
        RuleSupport::checkNewIndividuals(*this, double(std::max(k, 0)) * double(mStartParents.size()));
        Trait *trait = mTrait->getTrait();
        // The trait must belong to this rule's species and be quantitative, as the step calls
        // below work on the clones' own values of it.
        const bool stepTrait = mStepTrait->getBool() && mTrait->getSpecies() == getSpecies() &&
                               traitKind(trait) == QuantTraitType;
        for (Individual *one : mStartParents) {
            auto *parent = static_cast<IndividualImp *>(one);
            if (k > 0) {
                spreadPositions(parent->getPosition(), k, site);
                // The count is the number of places found, which can be below k when draws fell
                // past an absorbing edge.
                const std::vector<IndividualImp *> clones =
                    site->createClones(parent, int(mPlaces.size()), mPlaces, mCopyValues->getBool());
                if (stepTrait) {
                    for (IndividualImp *clone : clones) {
                        const float p = mProbability->getFloat();
                        const float r = RuleSupport::random01();
                        // One draw decides both whether and which way. With p = 0.4, r below 0.2
                        // steps down, r from 0.2 up to 0.4 steps up, and the rest leaves the clone
                        // unchanged.
                        if (r < p * 0.5f)
                            clone->decrementQuantTraitValue(trait);
                        else if (r < p)
                            clone->incrementQuantTraitValue(trait);
                    }
                }
            }
            // Comes last because the parent's position and the parent itself are needed for
            // cloning. It applies with a count of 0 too.
            if (mParentDies->getBool())
                site->deleteIndividual(parent);
        }
    });
}

// ---- Clone in Nest ------------------------------------------------------------------

CloneInNestPopRule::CloneInNestPopRule(const jovString &ruleName, const jovString &nickname, VisibleModel *model,
                                       SpeciesImp *species)
    : PopulationRule(ruleName, nickname, model, species)
{
    mCount = addFloatParameter("Number of offspring per parent", true, 0.0f, 1e37f, 0.0f);
    mParentDies = addBoolParameter("Parent dies?", false);
    mCopyValues = addBoolParameter("Copy parent trait values", false);
    mNest = addSpeciesTraitParameter("Nest trait");
    mStage = addSpeciesTraitParameter("Life stage trait");
    mOffspringStage = addStringParameter("Offspring life stage", jovString());
    mNatalNest = addSpeciesTraitParameter("Natal nest trait");
    mNatalHabitat = addSpeciesTraitParameter("Natal habitat trait");
    mHabitatEnvironment = addEnvironmentParameter("Natal habitat environment");
}

CloneInNestPopRule::~CloneInNestPopRule()
{
    delete mCount;
    delete mParentDies;
    delete mCopyValues;
    delete mNest;
    delete mStage;
    delete mOffspringStage;
    delete mNatalNest;
    delete mNatalHabitat;
    delete mHabitatEnvironment;
}

void CloneInNestPopRule::doPopRule(std::vector<Individual *> &, SimulationSiteImp *site)
{
    Trait *nest = mNest->getTrait();
    const int nestKind = traitKind(nest);
    // Without a usable nest trait the whole rule is skipped, so no parent dies either.
    if (nestKind != IndividualTraitType && nestKind != PositionTraitType)
        return;
    nestTakeParents(mStartParents, site, getSpecies());
    for (Individual *one : mStartParents) {
        auto *parent = static_cast<IndividualImp *>(one);
        Individual *nestIndividual = nullptr;
        jovPosition nestPlace;
        bool hasNest = false;
        if (nestKind == IndividualTraitType) {
            const std::list<Individual *> members = parent->getIndividualTraitValue(nest);
            // Only the first entry of the list counts as the nest; an empty list or a null first
            // entry means none.
            if (!members.empty() && members.front()) {
                nestIndividual = members.front();
                nestPlace = nestIndividual->getPosition();
                hasNest = true;
            }
        } else {
            nestPlace = parent->getPositionTraitValue(nest);
            hasNest = true;
        }
        // An unset nest place (1e37 or the default (-1, -1)), or any other
        // place outside the landscape, is no nest.
        if (hasNest && !site->getLandscapeBounds().contains(nestPlace))
            hasNest = false;
        if (hasNest) {
            const float x = mCount->getFloat();
            int k = RuleSupport::clampToInt(x);
            // The fraction left over is the chance of one more clone. If 2.25 was cut to 2, a draw
            // below 0.25 makes it 3. The draw is made anew for each parent.
            if (double(x) - double(k) > double(RuleSupport::random01()))
                ++k;
            RuleSupport::checkNewIndividuals(*this, double(k));
            // All clones share the nest's place, so the list is that place k times; a negative
            // count would otherwise turn into a huge size.
            mPlaces.assign(size_t(k > 0 ? k : 0), nestPlace);
            const std::vector<IndividualImp *> clones =
                site->createClones(parent, k, mPlaces, mCopyValues->getBool());
            // The natal values are written after cloning, so they replace whatever was copied from
            // the parent. The kind of the natal nest trait decides the form: a position trait gets
            // the place, an individual trait gets the nest individual.
            Trait *natalNest = mNatalNest->getTrait();
            const int natalKind = traitKind(natalNest);
            if (natalKind == PositionTraitType) {
                for (IndividualImp *clone : clones)
                    clone->setPositionTraitValue(natalNest, nestPlace);
            } else if (natalKind == IndividualTraitType) {
                // With a position nest there is no nest individual: the list stays empty.
                for (IndividualImp *clone : clones) {
                    std::list<Individual *> natal;
                    if (nestIndividual)
                        natal.push_back(nestIndividual);
                    clone->setIndividualTraitValue(natalNest, natal);
                }
            }
            Trait *stage = mStage->getTrait();
            // A stage trait that is unset or not discrete leaves the clones' stage alone.
            if (traitKind(stage) == DiscreteTraitType) {
                const jovString offspringStage = mOffspringStage->getString();
                for (IndividualImp *clone : clones)
                    clone->setDiscreteTraitValue(stage, offspringStage);
            }
            Trait *habitat = mNatalHabitat->getTrait();
            Environment *environment = mHabitatEnvironment->getEnvironment();
            // Only a discrete environment has a state to inherit.
            if (!clones.empty() && traitKind(habitat) == DiscreteTraitType && environment &&
                environment->getEnvVariableType() == DiscreteVariable) {
                // The cast also covers a null layer: if the site has no discrete grid for this
                // environment, the habitat trait is not written.
                if (auto *layer = dynamic_cast<DiscreteGridEnvLayer *>(site->getGridEnvLayer(environment))) {
                    // Read once, since all clones of this parent lie at the same point and so
                    // share one state.
                    const jovString state = layer->getStringValueAtPoint(nestPlace.x, nestPlace.y);
                    for (IndividualImp *clone : clones)
                        clone->setDiscreteTraitValue(habitat, state);
                }
            }
        }
        // Stands outside the nest test, so a parent without a nest dies as well.
        if (mParentDies->getBool())
            site->deleteIndividual(parent);
    }
}

// ---- registration -------------------------------------------------------------------

namespace {

// The class to build comes from the template argument, so the creating function needs no captures.
template <class Rule>
void addNestCloningPopKind(const char *name)
{
    PopulationRule::factory().add(name, [](const jovString &kind, const jovString &nickname, VisibleModel *model,
                                           SpeciesImp *species) -> PopulationRule * {
        return new Rule(kind, nickname, model, species);
    });
}

} // namespace

// The names given here are the keys of the factory; a rule is only found under exactly this text.
void registerNestCloningPopulationRules()
{
    addNestCloningPopKind<CloneAllTraitIncDecPopRule>("Clone All and Increment/Decrement Trait");
    addNestCloningPopKind<CloneInNestPopRule>("Clone in Nest");
}

} // namespace ZylModel
