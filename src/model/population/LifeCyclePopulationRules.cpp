/*
 * Moves individuals of one species through life stages, which are plain states of a discrete trait
 * compared as strings. Each of the five rules ignores the list passed to doPopRule and reads the
 * site's own list of the species, returning at once when that is missing or empty. Matching
 * individuals are first copied into member vectors, and only then changed, cloned, deleted or
 * moved, so the site's list is not being walked while it may change. Those vectors are scratch
 * space, refilled on each use. registerLifeCyclePopulationRules makes the rules known to the
 * factory.
 */
#include "model/population/LifeCyclePopulationRules.h"

#include "model/core/ConstructableModel.h"
#include "model/core/ModelSite.h"
#include "model/core/SimulationDataInterfaces.h"
#include "model/core/ZylModelGlobals.h"
#include "model/organism/GeneticInterfaces.h"
#include "model/organism/IndividualImp.h"
#include "model/organism/SequenceImp.h"
#include "model/organism/SpeciesImp.h"
#include "model/organism/Trait.h"
#include "model/param/ObjectParameters.h"
#include "model/param/ScalarParameters.h"
#include "model/param/StringParameters.h"
#include "model/param/TraitParameters.h"
#include "model/population/RuleSupport.h"
#include "model/site/SimulationSiteImp.h"

#include <algorithm>
#include <cmath>

namespace ZylModel {

using jovTools::jovPosition;
using jovTools::jovString;

namespace {

bool lifeStageIs(Individual *individual, Trait *stage, const jovString &state)
{
    return individual->getDiscreteTraitValue(stage) == state;
}

// The setter is called on the implementation class, and the cast is unchecked, so every individual
// passed here must be an IndividualImp.
void setLifeStage(Individual *individual, Trait *stage, const jovString &state)
{
    static_cast<IndividualImp *>(individual)->setDiscreteTraitValue(stage, state);
}

// The smallest and largest allele of a locus; false when it has none.
bool lifeCycleAlleleRange(Locus *locus, char &low, char &high)
{
    bool any = false;
    for (Allele *allele : locus->getAlleles()) {
        const char value = allele->getAlleleValue();
        // The first allele sets both ends, so the caller's starting values play no part. Alleles
        // compare as characters: for 'A' and 'a', low is 'A' and high is 'a'. With a single allele
        // both ends are the same.
        if (!any || value < low)
            low = value;
        if (!any || value > high)
            high = value;
        any = true;
    }
    return any;
}

// Takes entry index of the vector out, keeping the order of the others.
Individual *lifeCycleTake(std::vector<Individual *> &members, unsigned int index)
{
    // The index must be below the size. Taking the entry out keeps it from being drawn twice and
    // leaves the vector holding just those not yet chosen.
    Individual *taken = members[index];
    members.erase(members.begin() + long(index));
    return taken;
}

} // namespace

// ---- HIV Exercise 1 Rule ------------------------------------------------------------

HIVExercise1PopRule::HIVExercise1PopRule(const jovString &ruleName, const jovString &nickname, VisibleModel *model,
                                         SpeciesImp *species)
    : PopulationRule(ruleName, nickname, model, species)
{
    mGeneration = addIntParameter("Generation time", true, 0, 32767, 100);
    mStage = addSpeciesTraitParameter("Life stage trait");
    mJuvenile = addStringParameter("Juvenile trait state", "");
    mAdult = addStringParameter("Adult trait state", "");
    mProbability = addFloatParameter("Mutant probability", true, 0.0f, 1.0f, 0.0f);
    mSequenceName = addStringParameter("Sequence name", "");
}

// The constructor's parameters are owned by the rule and released here.
HIVExercise1PopRule::~HIVExercise1PopRule()
{
    delete mGeneration;
    delete mStage;
    delete mJuvenile;
    delete mAdult;
    delete mProbability;
    delete mSequenceName;
}

// Replaces the former content of mMembers. The copy into a vector also gives the random draws an
// index, which a std::list does not offer.
void HIVExercise1PopRule::collect(std::list<Individual *> &all, Trait *stage, const jovString &state)
{
    mMembers.clear();
    for (Individual *one : all)
        if (lifeStageIs(one, stage, state))
            mMembers.push_back(one);
}

// Splits a cycle of g time steps into thirds: juveniles mature, adults are cloned, adults die.
// With a generation time of 100, a is 33 and b is 66, so steps 0 to 32 mature, 33 to 65 clone and
// 66 to 99 kill. The phase depends only on the time step, so no state is carried from one call to
// the next.
void HIVExercise1PopRule::doPopRule(std::vector<Individual *> &, SimulationSiteImp *site)
{
    const unsigned int t = site->getTimestep();
    std::list<Individual *> *all = site->getIndividuals(getSpecies());
    if (!all || all->empty())
        return;
    const int generation = mGeneration->getInt();
    // A cycle of no steps never turns.
    if (generation <= 0)
        return;
    Trait *stage = mStage->getTrait();
    const unsigned int g = unsigned(generation);
    const unsigned int c = t % g;
    const unsigned int a = g / 3;
    const unsigned int b = (2 * g) / 3;
    // For a generation time of 1 or 2, a is 0 and this branch is never entered, so a - 1 below
    // cannot wrap around.
    if (c < a) {
        collect(*all, stage, mJuvenile->getString());
        if (mMembers.empty())
            return;
        // One random juvenile matures per step, and the last step of the phase matures all that
        // remain, so none of them is left behind when cloning begins.
        if (c == a - 1) {
            for (Individual *one : mMembers)
                setLifeStage(one, stage, mAdult->getString());
        } else {
            Individual *drawn = mMembers[RuleSupport::randomInt(unsigned(mMembers.size()))];
            setLifeStage(drawn, stage, mAdult->getString());
        }
    } else if (c < b) {
        collect(*all, stage, mAdult->getString());
        if (mMembers.empty())
            return;
        auto *parent = static_cast<IndividualImp *>(mMembers[RuleSupport::randomInt(unsigned(mMembers.size()))]);
        // The clone is placed exactly where its parent stands; the vector holds that one position.
        mPosition.assign(1, parent->getPosition());
        std::vector<IndividualImp *> made = site->createClones(parent, 1, mPosition, true);
        const float m = mProbability->getFloat();
        // The clone already exists at this point, so each return below leaves it in place with its
        // sequence unmutated. A name that matches no sequence therefore only switches mutation
        // off.
        auto *sequence = dynamic_cast<SequenceImp *>(getSpecies()->getSequence(mSequenceName->getString()));
        // A probability within 1e-7 of 0 counts as none and skips the random draw.
        if (!sequence || !(std::fabs(m) > 1e-7f) || made.empty())
            return;
        // With a probability of 0.02, about 2 clones in 100 get a mutation.
        if (!(m > RuleSupport::random01()))
            return;
        IndividualImp *clone = made.front();
        std::vector<char> *copy = clone->getSequence1Ptr(sequence);
        if (!copy || copy->empty())
            return;
        // The mutation is made on a scratch copy at one random place, and the result is then
        // written back to the clone.
        mBases.assign(copy->begin(), copy->end());
        sequence->mutateBase(mBases, int(RuleSupport::randomInt(unsigned(mBases.size()))), -1);
        clone->setSequence1(sequence, mBases);
        // A ConstructableModel is handed the same bases as the clone, so the two agree on the new
        // sequence; other models skip this step.
        if (auto *model = dynamic_cast<ConstructableModel *>(getModel()))
            model->setIndivSequence1(clone, sequence, mBases);
    } else {
        collect(*all, stage, mAdult->getString());
        if (mMembers.empty())
            return;
        // Mirrors the maturing phase: one random adult dies per step, and the last step of the
        // cycle removes all that are left.
        if (c == g - 1) {
            for (Individual *one : mMembers)
                site->deleteIndividual(one);
        } else {
            site->deleteIndividual(mMembers[RuleSupport::randomInt(unsigned(mMembers.size()))]);
        }
    }
}

// ---- Stage Change -------------------------------------------------------------------

StageChangePopRule::StageChangePopRule(const jovString &ruleName, const jovString &nickname, VisibleModel *model,
                                       SpeciesImp *species)
    : PopulationRule(ruleName, nickname, model, species)
{
    mStage = addSpeciesTraitParameter("Life stage trait");
    mFrom = addStringParameter("From stage", "");
    mTo = addStringParameter("To stage", "");
}

StageChangePopRule::~StageChangePopRule()
{
    delete mStage;
    delete mFrom;
    delete mTo;
}

// Moves everyone in the one stage to the other in a single step, without any draw.
void StageChangePopRule::doPopRule(std::vector<Individual *> &, SimulationSiteImp *site)
{
    std::list<Individual *> *all = site->getIndividuals(getSpecies());
    if (!all || all->empty())
        return;
    Trait *stage = mStage->getTrait();
    // A missing or non-discrete trait has no states to compare, so the rule does nothing.
    if (!stage || stage->getTraitType() != DiscreteTraitType)
        return;
    mMembers.clear();
    for (Individual *one : *all)
        if (lifeStageIs(one, stage, mFrom->getString()))
            mMembers.push_back(one);
    for (Individual *one : mMembers)
        setLifeStage(one, stage, mTo->getString());
}

// ---- Zygotes To Juveniles -----------------------------------------------------------

ZygotesToJuvenilesPopRule::ZygotesToJuvenilesPopRule(const jovString &ruleName, const jovString &nickname,
                                                     VisibleModel *model, SpeciesImp *species)
    : PopulationRule(ruleName, nickname, model, species)
{
    mStage = addSpeciesTraitParameter("Life stage trait");
    mZygote = addStringParameter("Zygote trait value", "");
    mJuvenile = addStringParameter("Juvenile trait value", "");
    mLocusName = addStringParameter("Locus name", "");
    mLowCount = addIntParameter("Number of homozygous (low) immigrants", true, 0, 32767, 0);
    mMixedCount = addIntParameter("Number of heterozygous immigrants", true, 0, 32767, 0);
    mHighCount = addIntParameter("Number of homozygous (high) immigrants", true, 0, 32767, 0);
}

ZygotesToJuvenilesPopRule::~ZygotesToJuvenilesPopRule()
{
    delete mStage;
    delete mZygote;
    delete mJuvenile;
    delete mLocusName;
    delete mLowCount;
    delete mMixedCount;
    delete mHighCount;
}

// Matures all zygotes, then adds juvenile immigrants with set genotypes. The returns end only the
// lambda given to guardPopRule. Because an empty site returns first, immigrants never arrive where
// the species is absent.
void ZygotesToJuvenilesPopRule::doPopRule(std::vector<Individual *> &, SimulationSiteImp *site)
{
    guardPopRule([&] {
        std::list<Individual *> *all = site->getIndividuals(getSpecies());
        if (!all || all->empty())
            return;
        Trait *stage = mStage->getTrait();
        if (!stage)
            return;
        mMembers.clear();
        for (Individual *one : *all)
            if (lifeStageIs(one, stage, mZygote->getString()))
                mMembers.push_back(one);
        // Done before the locus is looked up, so the zygotes mature even when no immigrants can be
        // made.
        for (Individual *one : mMembers)
            setLifeStage(one, stage, mJuvenile->getString());

        SpeciesImp *species = getSpecies();
        Locus *locus = species->getLocus(mLocusName->getString());
        char low = 0;
        char high = 0;
        // Immigrants get exactly two alleles, hence the demand for a multiplicity of 2; the locus
        // must also have at least one allele to hand out.
        if (!locus || species->getGeneticMultiplicity() != 2 || !lifeCycleAlleleRange(locus, low, high))
            return;
        // With alleles 'A' and 'a', counts of 10 low, 10 high and 20 mixed give 10 AA, 10 aa and
        // 20 Aa. Mixed immigrants carry the low allele in the first place. Alleles between the two
        // extremes are not used.
        const struct
        {
            int count;
            char first, second;
        } batches[] = {{mLowCount->getInt(), low, low},
                       {mHighCount->getInt(), high, high},
                       {mMixedCount->getInt(), low, high}};
        for (const auto &batch : batches) {
            if (batch.count <= 0)
                continue;
            mPositions.clear();
            // One individual is attempted per position handed back, so the count is a request that
            // depends on how many positions are found.
            species->getPositionsForTransplants(mPositions, batch.count, site->getModelSite());
            for (jovPosition &position : mPositions) {
                auto *made = static_cast<IndividualImp *>(
                    site->createIndividual(species, position, EitherGender, false));
                if (!made)
                    continue;
                // Alleles are set before the trait values are initialised, so that values which
                // depend on the genotype see the new one. The stage is set last, so that
                // initialising cannot replace it.
                made->setAllele1(locus, batch.first);
                made->setAllele2(locus, batch.second);
                made->initializeTraitValues(made, site);
                made->setDiscreteTraitValue(stage, mJuvenile->getString());
            }
        }
    });
}

// ---- Juveniles To Adults ------------------------------------------------------------

JuvenilesToAdultsPopRule::JuvenilesToAdultsPopRule(const jovString &ruleName, const jovString &nickname,
                                                   VisibleModel *model, SpeciesImp *species)
    : PopulationRule(ruleName, nickname, model, species)
{
    mStage = addSpeciesTraitParameter("Life stage trait");
    mJuvenile = addStringParameter("Juvenile trait value", "");
    mAdult = addStringParameter("Adult trait value", "");
    mSurvival = addSpeciesTraitParameter("Variable survival trait");
    // Values and rates are paired by index: the label ending in 1 belongs to entry 0, and so on.
    for (int i = 0; i < 3; ++i) {
        const char number = char('1' + i);
        mValues[i] = addStringParameter(jovString("Survival trait value ") + number, "");
        mRates[i] = addFloatParameter(jovString("Survival rate ") + number, true, 0.0f, 1.0f, 1.0f);
    }
}

JuvenilesToAdultsPopRule::~JuvenilesToAdultsPopRule()
{
    delete mStage;
    delete mJuvenile;
    delete mAdult;
    delete mSurvival;
    for (int i = 0; i < 3; ++i) {
        delete mValues[i];
        delete mRates[i];
    }
}

// Sorts the juveniles into three groups by the value of the survival trait, then lets a fixed
// share of each group mature and deletes the rest.
void JuvenilesToAdultsPopRule::doPopRule(std::vector<Individual *> &, SimulationSiteImp *site)
{
    guardPopRule([&] {
        std::list<Individual *> *all = site->getIndividuals(getSpecies());
        if (!all || all->empty())
            return;
        Trait *stage = mStage->getTrait();
        if (!stage)
            return;
        Trait *survival = mSurvival->getTrait();
        // The pointers are good only within one call, since individuals may have been deleted
        // since the last one.
        for (std::vector<Individual *> &group : mGroups)
            group.clear();
        for (Individual *one : *all) {
            if (!lifeStageIs(one, stage, mJuvenile->getString()))
                continue;
            const jovString value = one->getDiscreteTraitValue(survival);
            // The first match wins, so a value entered twice uses the lower-numbered rate. A
            // juvenile that matches none of the three joins no group and stays a juvenile, neither
            // matured nor deleted.
            for (int i = 0; i < 3; ++i) {
                if (value == mValues[i]->getString()) {
                    mGroups[i].push_back(one);
                    break;
                }
            }
        }
        for (int i = 0; i < 3; ++i) {
            std::vector<Individual *> &group = mGroups[i];
            const int n = int(group.size());
            // The number of survivors is worked out, not drawn: 10 juveniles at a rate of 0.7 give
            // 7 adults and 3 deaths, and chance decides only which ones. The minimum keeps
            // rounding from asking for more than the group holds.
            const int k = std::min(n, ZylModelGlobals::roundNumber(float(n) * mRates[i]->getFloat()));
            // Each draw shortens the group, so its size is read anew every time; as k is at most
            // n, the group is never empty when drawn from.
            for (int j = 0; j < k; ++j)
                setLifeStage(lifeCycleTake(group, RuleSupport::randomInt(unsigned(group.size()))), stage,
                             mAdult->getString());
            // Whoever was not taken out by the draws is still in the group and did not survive.
            for (Individual *one : group)
                site->deleteIndividual(one);
        }
    });
}

// ---- Move Zygotes Out of Womb -------------------------------------------------------

MoveZygotesOutOfWombPopRule::MoveZygotesOutOfWombPopRule(const jovString &ruleName, const jovString &nickname,
                                                         VisibleModel *model, SpeciesImp *species)
    : PopulationRule(ruleName, nickname, model, species)
{
    mDestination = addSiteParameter("Destination site");
    mAge = addIntParameter("Age at move", true, 0, 32767, 0);
    mStage = addSpeciesTraitParameter("Life stage trait");
    mZygote = addStringParameter("Zygote trait value", "");
}

MoveZygotesOutOfWombPopRule::~MoveZygotesOutOfWombPopRule()
{
    delete mDestination;
    delete mAge;
    delete mStage;
    delete mZygote;
}

// Gathers the zygotes that are old enough and hands them over in one transplant to the
// destination's simulation site.
void MoveZygotesOutOfWombPopRule::doPopRule(std::vector<Individual *> &, SimulationSiteImp *site)
{
    guardPopRule([&] {
        std::list<Individual *> *all = site->getIndividuals(getSpecies());
        if (!all || all->empty())
            return;
        ModelSite *destination = mDestination->getSite();
        Trait *stage = mStage->getTrait();
        if (!destination || !stage)
            return;
        Trait *age = getSpecies()->getAgeTrait();
        mMovers.clear();
        for (Individual *one : *all) {
            if (!lifeStageIs(one, stage, mZygote->getString()))
                continue;
            // Without an age trait the age test is dropped and every zygote qualifies. With an age
            // at move of 5, a zygote of age 5 goes and one of 4.9 stays.
            if (age && !(one->getQuantTraitValue(age) >= float(mAge->getInt())))
                continue;
            mMovers.push_back(one);
        }
        VisibleModel *model = getModel();
        TweakableSimulationData *data = model ? model->getTweakableSimulationData() : nullptr;
        SimulationSite *to = destination->getSimulationSite();
        // Needs both the model's simulation data and a simulation site behind the destination;
        // lacking either, everyone stays where they are.
        if (data && to)
            data->transplantIndividuals(model, site, to, mMovers);
    });
}

// ---- registration -------------------------------------------------------------------

namespace {

// Each kind gets its own creator without captures, with the class fixed by the template argument.
template <class Rule>
void addLifeCyclePopKind(const char *name)
{
    PopulationRule::factory().add(name, [](const jovString &kind, const jovString &nickname, VisibleModel *model,
                                           SpeciesImp *species) -> PopulationRule * {
        return new Rule(kind, nickname, model, species);
    });
}

} // namespace

// Must run before the factory is asked to build any of these five kinds by the names given here.
void registerLifeCyclePopulationRules()
{
    addLifeCyclePopKind<HIVExercise1PopRule>("HIV Exercise 1 Rule");
    addLifeCyclePopKind<StageChangePopRule>("Stage Change");
    addLifeCyclePopKind<ZygotesToJuvenilesPopRule>("Zygotes To Juveniles");
    addLifeCyclePopKind<JuvenilesToAdultsPopRule>("Juveniles To Adults");
    addLifeCyclePopKind<MoveZygotesOutOfWombPopRule>("Move Zygotes Out of Womb");
}

} // namespace ZylModel
