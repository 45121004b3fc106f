#include "model/population/ReproductionRules.h"

#include "model/behavior/BehaviorSupport.h"
#include "model/core/ModelSite.h"
#include "model/core/ZylModelGlobals.h"
#include "model/organism/Draws.h"
#include "model/organism/GeneticInterfaces.h"
#include "model/organism/IndividualImp.h"
#include "model/organism/SpeciesImp.h"
#include "model/organism/Trait.h"
#include "model/param/DoubleVectorParameter.h"
#include "model/param/ChangeGeneration.h"
#include "model/param/ObjectParameters.h"
#include "model/param/ScalarParameters.h"
#include "model/param/StringParameters.h"
#include "model/param/TraitParameters.h"
#include "model/population/GetterQueries.h"
#include "model/population/RuleSupport.h"
#include "model/site/SimulationSiteImp.h"

#include "jovTools/calc/jovRandom.h"

#include <algorithm>
#include <cmath>

namespace ZylModel {

using jovTools::jovPosition;
using jovTools::jovString;

namespace {

const float kReproNoLimit = 1e37f;

// What guardRule makes of a failure, for a rule body that catches it itself.
[[noreturn]] void rethrowAsEngineFailure()
{
    try {
        throw;
    } catch (const ZylModelException &failure) {
        throw ZylModelException(failure.message);
    } catch (...) {
        throw ZylModelException("Simulation error");
    }
}

Trait *reproQuantTrait(Trait *trait)
{
    return trait && trait->getTraitType() == 1 ? trait : nullptr;
}

SpeciesImp *reproSpeciesOf(Individual *individual)
{
    return individual ? static_cast<SpeciesImp *>(individual->getSpecies()) : nullptr;
}

} // namespace

// ---- base ---------------------------------------------------------------------------

ReproductionBehRule::ReproductionBehRule(const jovString &name, const jovString &nickname, VisibleModel *model,
                                         SpeciesImp *species)
    : BehaviorRule(name, nickname, model, species)
{
    mMinAge = addFloatParameter("Minimum age for reproduction", false, -kReproNoLimit, kReproNoLimit, 0.0f);
    mMaxAge = addFloatParameter("Maximum age for reproduction", false, -kReproNoLimit, kReproNoLimit, kReproNoLimit);
    mMinEnergy = addFloatParameter("Minimum energy for reproduction", false, -kReproNoLimit, kReproNoLimit, 0.0f);
    mFraction = addFloatParameter("Fraction parental energy to offspring", false, 0.0f, 1.0f, 0.5f);
    mVariance = addFloatParameter("Variance in offspring energy", true, 0.0f, kReproNoLimit, 0.0f);
    mAgeZero = addBoolParameter("Make offspring have age zero", false);
    mParentDies = addBoolParameter("Parent dies?", false);
    mBirthCount = addSiteTraitParameter("Birth count site trait");
    mMortality = addBoolParameter("Invoke offspring mortality", false);
    mDeathProbability = addFloatParameter("Probability of offspring death", true, 0.0f, 1.0f, 0.0f);
    mMaturityTrait = addSpeciesTraitParameter("Age at maturity trait");
    mLocus = addStringParameter("Locus", "");
    mMutation = addFloatParameter("Mutation probability", true, 0.0f, 1.0f, 0.0f);
}

ReproductionBehRule::~ReproductionBehRule()
{
    delete mMinAge;
    delete mMaxAge;
    delete mMinEnergy;
    delete mFraction;
    delete mVariance;
    delete mAgeZero;
    delete mParentDies;
    delete mBirthCount;
    delete mMortality;
    delete mDeathProbability;
    delete mMaturityTrait;
    delete mLocus;
    delete mMutation;
}

bool ReproductionBehRule::engineObjects(Individual *individual, SimulationSite *site, IndividualImp *&focal,
                                        SimulationSiteImp *&running)
{
    focal = behaviorIndividual(individual);
    running = behaviorSite(site);
    return focal && running;
}

float ReproductionBehRule::energyOf(IndividualImp *individual, Trait *&energyTrait)
{
    SpeciesImp *species = reproSpeciesOf(individual);
    energyTrait = species ? species->getEnergyTrait() : nullptr;
    return energyTrait ? individual->getQuantTraitValue(energyTrait) : 0.0f;
}

int ReproductionBehRule::offspringCount(double n) const
{
    if (!(n > 0.0))
        return 0;
    RuleSupport::checkNewIndividuals(*this, n);
    const int whole = RuleSupport::clampToInt(n);
    int k = whole;
    const double fraction = n - double(whole);
    if (fraction > 0.0 && double(RuleSupport::random01()) < fraction)
        ++k;
    return k;
}

bool ReproductionBehRule::checkEnergy(IndividualImp *individual)
{
    SpeciesImp *species = reproSpeciesOf(individual);
    Trait *energy = species ? species->getEnergyTrait() : nullptr;
    if (!energy)
        return true;
    return mMinEnergy->getFloat() <= individual->getQuantTraitValue(energy);
}

bool ReproductionBehRule::checkAge(IndividualImp *individual)
{
    return ageAllows(individual, reproSpeciesOf(individual));
}

bool ReproductionBehRule::ageAllows(IndividualImp *individual, SpeciesImp *species)
{
    Trait *age = species ? species->getAgeTrait() : nullptr;
    if (!age)
        return true;
    float minimum = mMinAge->getFloat();
    Trait *maturity = reproQuantTrait(mMaturityTrait->getTrait());
    if (maturity && mMaturityTrait->getSpecies() == species)
        minimum = individual->getQuantTraitValue(maturity);
    const float value = individual->getQuantTraitValue(age);
    return minimum <= value && value <= mMaxAge->getFloat();
}

// Used in this file only, so it may be inlined into the rule bodies.
inline bool ReproductionBehRule::readyToReproduce(IndividualImp *individual, Trait *&energyTrait, float &energy)
{
    energyTrait = nullptr;
    energy = 0.0f;
    // Another kind of individual answers through its own overrides.
    if (!behaviorExactType(typeid(*individual), typeid(IndividualImp))) {
        SpeciesImp *species = reproSpeciesOf(individual);
        return ageAllows(individual, species) && energyAllows(individual, species, energyTrait, energy);
    }
    // The engine's own individual and species are read without virtual calls.
    SpeciesImp *species = individual->getSpeciesImp();
    if (!species)
        return true;
    if (species->SpeciesImp::getAgeTrait() && !ageAllows(individual, species))
        return false;
    energyTrait = species->SpeciesImp::getEnergyTrait();
    if (!energyTrait)
        return true;
    energy = individual->IndividualImp::getQuantTraitValue(energyTrait);
    return mMinEnergy->getFloat() <= energy;
}

bool ReproductionBehRule::energyAllows(IndividualImp *individual, SpeciesImp *species, Trait *&energyTrait,
                                       float &energy)
{
    energyTrait = species ? species->getEnergyTrait() : nullptr;
    energy = 0.0f;
    if (!energyTrait)
        return true;
    energy = individual->getQuantTraitValue(energyTrait);
    return mMinEnergy->getFloat() <= energy;
}

bool ReproductionBehRule::divideTraitAmongOffspring(float total, std::vector<IndividualImp *> &offspring,
                                                    Trait *trait, SimulationSiteImp *, IndividualImp *parent)
{
    const float fraction = mFraction->getFloat();
    const float spread = mVariance->getFloat();
    if (fraction == 0.0f || !trait)
        return true;
    float given = fraction * total;
    if (spread > 0.0f) {
        given += jovRandom::randomNormal(0.0f, spread) * given;
        given = std::max(0.0f, std::min(given, total));
    }
    const size_t n = offspring.size();
    if (n > 0) {
        const float share = given / float(n);
        float previous = 0.0f;
        for (size_t j = 0; j < n; ++j) {
            float x = share;
            if (spread > 0.0f) {
                if (j > 0)
                    x -= share * previous;
                float deviate = jovRandom::randomNormal(0.0f, spread);
                deviate = std::max(-0.49f, std::min(deviate, 0.49f));
                x += share * deviate;
                previous = deviate;
            }
            offspring[j]->setQuantTraitValue(trait, x);
        }
    }
    if (parent && fraction <= 1.0f)
        parent->setQuantTraitValue(trait, total - given);
    return true;
}

bool ReproductionBehRule::clone(IndividualImp *parent, SimulationSiteImp *site, FloatParameter *count,
                                FloatParameter *distance, BoolParameter *copyTraits,
                                std::vector<IndividualImp *> &offspring, FloatParameter *timestepFactor)
{
    double n = count ? double(count->getFloat()) : 0.0;
    if (timestepFactor) {
        // A factor of 0 or less gives no defined rate: no offspring.
        const double factor = double(timestepFactor->getFloat());
        n = factor > 0.0 ? n / factor : 0.0;
    }
    return clone(parent, site, offspringCount(n), distance, copyTraits, offspring);
}

void ReproductionBehRule::positionsAround(SimulationSiteImp *site, const jovPosition &centre, float distance, int n)
{
    // At distance 0 the drawn angle moves nothing: the centre plus a zero
    // offset is the centre itself, so the draw is taken and the sine and
    // cosine skipped. A zero coordinate keeps the general path, where the
    // sign of the zero offset decides the sign of the sum.
    if (distance == 0.0f && centre.x != 0.0f && centre.y != 0.0f && n > 0) {
        // The list keeps its elements between runs: their coordinates are
        // written in place.
        mPositions.resize(size_t(n));
        for (jovPosition &candidate : mPositions) {
            Draws::random01();
            candidate.x = centre.x;
            candidate.y = centre.y;
            if (!site->handleEdge(candidate)) {
                candidate.x = 1e37f;
                candidate.y = 1e37f;
            }
        }
        return;
    }
    mPositions.clear();
    for (int i = 0; i < n; ++i)
        mPositions.push_back(site->getRandomPositionAround(centre, distance));
}

bool ReproductionBehRule::clone(IndividualImp *parent, SimulationSiteImp *site, int count, FloatParameter *distance,
                                BoolParameter *copyTraits, std::vector<IndividualImp *> &offspring)
{
    offspring.clear();
    if (!parent || !site)
        return parent && parent->isAlive();
    RuleSupport::checkNewIndividuals(*this, double(count));
    count = std::max(0, count);
    positionsAround(site, parent->position(), distance ? distance->getFloat() : 1.0f, count);
    if (count > 0)
        site->createClones(parent, count, mPositions, copyTraits && copyTraits->getBool(), offspring);
    processBirths(offspring, site);

    SpeciesImp *species = reproSpeciesOf(parent);
    Trait *age = species ? species->getAgeTrait() : nullptr;
    if (age && mAgeZero->getBool())
        for (IndividualImp *child : offspring)
            child->setQuantTraitValue(age, 0.0f);

    // Without a mutation probability above 0 no child mutates: the children
    // are not visited.
    if (mMutation->getFloat() > 0.0f)
        for (IndividualImp *child : offspring)
            mutate(child, site);

    if (mParentDies->getBool()) {
        site->deleteIndividual(parent);
        return false;
    }
    return parent->isAlive();
}

void ReproductionBehRule::mutate(IndividualImp *offspring, SimulationSiteImp *site)
{
    SpeciesImp *species = getSpecies();
    const float p = mMutation->getFloat();
    Locus *locus = (species && !mLocus->getString().IsEmpty()) ? species->getLocus(mLocus->getString()) : nullptr;
    if (!locus || !(p > 0.0f))
        return;
    std::vector<Allele *> candidates = locus->getAlleles();
    auto mutateCopy = [&](bool second) {
        const float u = RuleSupport::random01();
        if (!(u < p))
            return;
        const char current = second ? offspring->getAllele2(locus) : offspring->getAllele1(locus);
        for (auto it = candidates.begin(); it != candidates.end(); ++it)
            if (*it && (*it)->getAlleleValue() == current) {
                candidates.erase(it);
                break;
            }
        // With no other allele to turn into, the copy stays as it is.
        if (candidates.empty())
            return;
        const size_t m = candidates.size();
        size_t index = size_t(u / (p / float(m)));
        if (index >= m)
            index = m - 1;
        if (!candidates[index])
            return;
        const char letter = candidates[index]->getAlleleValue();
        if (second)
            offspring->setAllele2(locus, letter);
        else
            offspring->setAllele1(locus, letter);
    };
    mutateCopy(false);
    if (species->getGeneticMultiplicity() > 1)
        mutateCopy(true);
    offspring->initializeTraitValues(offspring, site);
}

void ReproductionBehRule::processBirths(std::vector<IndividualImp *> &offspring, SimulationSiteImp *site)
{
    Trait *counted = reproQuantTrait(mBirthCount->getTrait());
    ModelSite *countSite = mBirthCount->getSite();
    if (counted && countSite) {
        if (SimulationSite *running = countSite->getSimulationSite()) {
            const float births = running->getQuantTraitValue(counted) + float(offspring.size());
            // The engine's own site takes the trait itself; another goes by its name.
            if (SimulationSiteImp *own = behaviorSite(running))
                own->setQuantTraitValue(counted, births);
            else
                running->setQuantTraitValue(counted->getName(), births);
        }
    }
    if (!mMortality->getBool() || !site)
        return;
    const float p = mDeathProbability->getFloat();
    size_t kept = 0;
    for (size_t i = 0; i < offspring.size(); ++i) {
        if (RuleSupport::random01() < p)
            site->deleteIndividual(offspring[i]);
        else
            offspring[kept++] = offspring[i];
    }
    offspring.resize(kept);
}

// ---- clones -----------------------------------------------------------------------------

class SimpleCloneBehRule : public ReproductionBehRule
{
public:
    SimpleCloneBehRule(const jovString &name, const jovString &nickname, VisibleModel *model, SpeciesImp *species)
        : ReproductionBehRule(name, nickname, model, species)
    {
        mNumber = addFloatParameter("Number of offspring", true, 0.0f, kReproNoLimit, 0.0f);
        mDistance = addFloatParameter("Offspring distance", false, -kReproNoLimit, kReproNoLimit, 1.0f);
        mCopy = addBoolParameter("Copy parent trait values", false);
        mTimestepFactor = addFloatParameter("Timestep factor", true, 0.0f, kReproNoLimit, 1.0f);
    }
    ~SimpleCloneBehRule() override
    {
        delete mNumber;
        delete mDistance;
        delete mCopy;
        delete mTimestepFactor;
    }
    bool doRule(Individual *individual, SimulationSite *site) override
    {
        return runClone(individual, site, [] { return true; });
    }

protected:
    // The rule body with the coin toss a kind adds ("Probabilistic Clone"):
    // the checks, the toss, then the births. Everything runs under the rule
    // guard, written out here so the common call (no birth) makes no extra
    // call frame; a failure leaves as the engine's exception as from
    // guardRule.
    template <class Toss>
    bool runClone(Individual *individual, SimulationSite *site, Toss toss)
    {
        // The engine's own individual (told by its type record) on the
        // engine's own site, the usual case: the checks of readyToReproduce
        // read its species and energy in place, in this frame.
        if (individual && &typeid(*individual) == &typeid(IndividualImp) && site &&
            &typeid(*site) == &typeid(SimulationSiteImp)) {
            auto *focal = static_cast<IndividualImp *>(individual);
            try {
                Trait *energy = nullptr;
                float value = 0.0f;
                if (SpeciesImp *species = focal->getSpeciesImp()) {
                    if (species->SpeciesImp::getAgeTrait() && !ageAllows(focal, species))
                        return true;
                    energy = species->SpeciesImp::getEnergyTrait();
                    if (energy) {
                        value = focal->IndividualImp::getQuantTraitValue(energy);
                        if (!(mMinEnergy->getFloat() <= value))
                            return true;
                    }
                }
                if (!toss())
                    return true;
                return reproduce(focal, static_cast<SimulationSiteImp *>(site), energy, value);
            } catch (...) {
                rethrowAsEngineFailure();
            }
        }
        return runCloneOther(individual, site, toss);
    }
    // runClone for any other individual or site.
    template <class Toss>
    [[gnu::noinline]] bool runCloneOther(Individual *individual, SimulationSite *site, Toss toss)
    {
        IndividualImp *focal = behaviorIndividual(individual);
        SimulationSiteImp *running = behaviorSite(site);
        if (!focal || !running)
            return true;
        try {
            // The species, the energy trait and the energy are read once: the
            // checks and the coin toss change none of them.
            Trait *energy = nullptr;
            float value = 0.0f;
            if (!readyToReproduce(focal, energy, value))
                return true;
            if (!toss())
                return true;
            return reproduce(focal, running, energy, value);
        } catch (...) {
            rethrowAsEngineFailure();
        }
    }
    [[gnu::noinline]] bool reproduce(IndividualImp *focal, SimulationSiteImp *running, Trait *energy, float value)
    {
        if (__builtin_expect(makesOneCloneInPlace(focal), 1))
            return reproduceOne(focal, running, energy, value);
        const bool alive = clone(focal, running, mNumber, mDistance, mCopy, mOffspring, nullptr);
        if (energy)
            divideTraitAmongOffspring(value, mOffspring, energy, running, alive ? focal : nullptr);
        return alive;
    }

    // Whether this run makes exactly one offspring where the parent stands
    // with nothing else to do for it: one offspring (so no rounding draw),
    // distance 0 from a parent on no zero coordinate, no birth counter, no
    // death at birth, no mutation, no spread of the energy, and the parent
    // stays. Reads parameters only (through the plan, made again when the
    // change count has moved): no draw. ownFocal: the parent is known to be
    // of the engine's own class.
    bool makesOneCloneInPlace(IndividualImp *focal, bool ownFocal = false)
    {
        if (!planCurrent())
            resolvePlan();
        return mPlan.oneInPlace && focal->positionX() != 0.0f && focal->positionY() != 0.0f &&
               (ownFocal || behaviorExactType(typeid(*focal), typeid(IndividualImp)));
    }
    // What clone and divideTraitAmongOffspring do in that case, in the same
    // order and with the same one draw, without their lists.
    [[gnu::always_inline]] bool reproduceOne(IndividualImp *focal, SimulationSiteImp *running, Trait *energy,
                                             float value)
    {
        // The drawn direction moves nothing at distance 0.
        Draws::random01();
        float x = focal->positionX();
        float y = focal->positionY();
        if (!running->handleEdgePoint(x, y)) {
            x = 1e37f;
            y = 1e37f;
        }
        IndividualImp *child = running->createClone(focal, x, y, planCurrent() ? mPlan.copy : mCopy->getBool());
        if (!child)
            return focal->isAlive();
        SpeciesImp *species = focal->getSpeciesImp();
        if (Trait *age = species ? species->SpeciesImp::getAgeTrait() : nullptr)
            if (mAgeZero->getBool())
                child->setQuantTraitValue(age, 0.0f);
        const bool alive = focal->isAlive();
        if (energy) {
            // The birth may have run a trait's initialising rule, which may
            // have set a parameter: the plan is read only while current.
            const float fraction = planCurrent() ? mPlan.fraction : mFraction->getFloat();
            if (fraction != 0.0f) {
                // The one offspring's share is the whole given part.
                const float given = fraction * value;
                child->setQuantTraitValue(energy, given);
                if (alive && fraction <= 1.0f)
                    focal->setQuantTraitValue(energy, value - given);
            }
        }
        return alive;
    }

    // The parameter values the births of the short path read, taken at one
    // change count of the engine (model/param/ChangeGeneration.h) and read
    // only while the count stays there; every set of a parameter moves it.
    struct ClonePlan
    {
        unsigned generation = 0;
        // What makesOneCloneInPlace asks of the parameters: one offspring,
        // distance 0, no death at birth, no birth counter, no mutation, no
        // spread of the energy, the parent stays.
        bool oneInPlace = false;
        bool copy = false;
        float fraction = 0.0f;
        float minEnergy = 0.0f;
    };
    bool planCurrent() const { return mPlan.generation == modelChangeGeneration(); }
    [[gnu::noinline]] void resolvePlan()
    {
        mPlan.oneInPlace = mNumber->getFloat() == 1.0f && mDistance->getFloat() == 0.0f && !mMortality->getBool() &&
                           !mBirthCount->getTrait() && !(mMutation->getFloat() > 0.0f) && !mParentDies->getBool() &&
                           !(mVariance->getFloat() > 0.0f);
        mPlan.copy = mCopy->getBool();
        mPlan.fraction = mFraction->getFloat();
        mPlan.minEnergy = mMinEnergy->getFloat();
        resolveKindPlan();
        mPlan.generation = modelChangeGeneration();
    }
    // What a kind adds to the plan.
    virtual void resolveKindPlan() {}

    FloatParameter *mNumber;
    FloatParameter *mDistance;
    BoolParameter *mCopy;
    FloatParameter *mTimestepFactor;
    ClonePlan mPlan;
};

class ChanceCloneBehRule : public SimpleCloneBehRule
{
public:
    ChanceCloneBehRule(const jovString &name, const jovString &nickname, VisibleModel *model, SpeciesImp *species)
        : SimpleCloneBehRule(name, nickname, model, species)
    {
        mProbability = addFloatParameter("Probability of reproducing", true, 0.0f, 1.0f, 0.0f);
    }
    ~ChanceCloneBehRule() override { delete mProbability; }

    bool doRule(Individual *individual, SimulationSite *site) override
    {
        // The usual case answered with the fewest steps: the engine's own
        // individual on the engine's own site, of a species without an age
        // trait whose energy sits at its trait's hint. The checks read in
        // place and the toss draws; only a won toss or another case leaves
        // this frame (each by a call of its own), so a call without a birth
        // keeps little in registers. The other cases take runClone, which
        // makes the same checks in the same order: nothing is drawn before
        // the short path is chosen.
        if (!individual || !site || &typeid(*individual) != &typeid(IndividualImp) ||
            &typeid(*site) != &typeid(SimulationSiteImp)) [[unlikely]]
            return runCloneAnyCase(individual, site);
        auto *focal = static_cast<IndividualImp *>(individual);
        SpeciesImp *species = focal->getSpeciesImp();
        Trait *energy = species ? species->SpeciesImp::getEnergyTrait() : nullptr;
        if (!energy || species->SpeciesImp::getAgeTrait()) [[unlikely]]
            return runCloneAnyCase(individual, site);
        const TraitValue *held = focal->hintedQuantSlot(energy);
        if (!held) [[unlikely]]
            return runCloneAnyCase(individual, site);
        if (!planCurrent())
            resolvePlan();
        if (!(mPlan.minEnergy <= held->quant()))
            return true;
        const float probability = mPlanProbability;
        if (probability < drawGuarded()) [[likely]]
            return true;
        return tossWon(focal, static_cast<SimulationSiteImp *>(site), energy, held->quant());
    }

protected:
    OwnClassStep ownClassStep() const override { return ownClassStepOf(this, &ownClassDoRule<ChanceCloneBehRule>); }

private:
    // The toss's draw, a failure of a stand-in source leaving as from the
    // rule guard.
    [[gnu::always_inline]] static float drawGuarded()
    {
        try {
            // Draws::random01 spelt out, so it stays in the rule's frame.
            const Draws::UniformSource source = Draws::detail::sSource.load(std::memory_order_relaxed);
            return source ? source() : jovRandom::random01();
        } catch (...) {
            rethrowAsEngineFailure();
        }
    }
    // The births of a won toss on the short path, with the energy trait
    // and the energy read before the draw (it changed neither); reproduce
    // runs under the rule guard.
    [[gnu::noinline]] bool tossWon(IndividualImp *focal, SimulationSiteImp *running, Trait *energy, float value)
    {
        try {
            // reproduce's usual case in this frame (the plan is made again
            // should the draw have moved the change count; the focal
            // individual is the engine's own).
            if (__builtin_expect(makesOneCloneInPlace(focal, true), 1))
                return reproduceOne(focal, running, energy, value);
            return reproduce(focal, running, energy, value);
        } catch (...) {
            rethrowAsEngineFailure();
        }
    }
    [[gnu::noinline]] bool runCloneAnyCase(Individual *individual, SimulationSite *site)
    {
        return runClone(individual, site, [this] { return !(mProbability->getFloat() < Draws::random01()); });
    }
    void resolveKindPlan() override { mPlanProbability = mProbability->getFloat(); }

    FloatParameter *mProbability;
    // The probability in the plan.
    float mPlanProbability = 0.0f;
};

class AgeSpecificCloneBehRule : public ReproductionBehRule
{
public:
    AgeSpecificCloneBehRule(const jovString &name, const jovString &nickname, VisibleModel *model,
                            SpeciesImp *species)
        : ReproductionBehRule(name, nickname, model, species)
    {
        mRates = addDoubleVectorParameter("Fertility rates", true, 0.0, double(kReproNoLimit), 0);
        mClassSize = addIntParameter("Age class size", true, 1, 32767, 1);
        mDistance = addFloatParameter("Offspring distance", false, -kReproNoLimit, kReproNoLimit, 1.0f);
        mCopy = addBoolParameter("Copy parent trait values", false);
        mTimestepFactor = addFloatParameter("Timestep factor", true, 0.0f, kReproNoLimit, 1.0f);
    }
    ~AgeSpecificCloneBehRule() override
    {
        delete mRates;
        delete mClassSize;
        delete mDistance;
        delete mCopy;
        delete mTimestepFactor;
    }
    bool doRule(Individual *individual, SimulationSite *site) override
    {
        IndividualImp *focal = nullptr;
        SimulationSiteImp *running = nullptr;
        if (!engineObjects(individual, site, focal, running))
            return true;
        return guardRule([&] {
            if (!checkAge(focal) || !checkEnergy(focal))
                return true;
            SpeciesImp *species = reproSpeciesOf(focal);
            Trait *age = species ? species->getAgeTrait() : nullptr;
            if (!age)
                return true;
            const float ageClass = focal->getQuantTraitValue(age) / float(std::max(1, mClassSize->getInt()));
            if (!(ageClass >= 0.0f) || ageClass >= float(mRates->size()))
                return true;
            const int index = int(ageClass);
            const double factor = double(mTimestepFactor->getFloat());
            const double n = factor > 0.0 ? mRates->getNumber(index) / factor : 0.0;
            const int k = offspringCount(n);
            if (k < 1)
                return true;
            Trait *energy = nullptr;
            const float value = energyOf(focal, energy);
            const bool alive = clone(focal, running, k, mDistance, mCopy, mOffspring);
            if (energy)
                divideTraitAmongOffspring(value, mOffspring, energy, running, alive ? focal : nullptr);
            return alive;
        });
    }

private:
    DoubleVectorParameter *mRates;
    IntParameter *mClassSize;
    FloatParameter *mDistance;
    BoolParameter *mCopy;
    FloatParameter *mTimestepFactor;
};

class DensityDependentCloneBehRule : public ReproductionBehRule
{
public:
    DensityDependentCloneBehRule(const jovString &name, const jovString &nickname, VisibleModel *model,
                                 SpeciesImp *species)
        : ReproductionBehRule(name, nickname, model, species)
    {
        mNumber = addFloatParameter("Number of offspring", true, 0.0f, kReproNoLimit, 0.0f);
        mCapacity = addIntParameter("Carrying capacity", true, 0, 32767, 0);
        mGrowthVariance = addFloatParameter("Individual growth variance", true, 0.0f, kReproNoLimit, 0.0f);
        mSiteVariance = addSiteTraitParameter("Population growth variance trait");
        mDistance = addFloatParameter("Offspring distance", false, -kReproNoLimit, kReproNoLimit, 1.0f);
        mCopy = addBoolParameter("Copy parent trait values", false);
    }
    ~DensityDependentCloneBehRule() override
    {
        delete mNumber;
        delete mCapacity;
        delete mGrowthVariance;
        delete mSiteVariance;
        delete mDistance;
        delete mCopy;
    }
    bool doRule(Individual *individual, SimulationSite *site) override
    {
        IndividualImp *focal = nullptr;
        SimulationSiteImp *running = nullptr;
        if (!engineObjects(individual, site, focal, running))
            return true;
        return guardRule([&] {
            if (!checkAge(focal) || !checkEnergy(focal))
                return true;
            const float n = float(running->getPopSize(focal->getSpecies()));
            const float b = mNumber->getFloat();
            const float capacity = float(mCapacity->getInt());
            Trait *siteTrait = mSiteVariance->getTrait();
            const float t = siteTrait ? running->getQuantTraitValue(siteTrait) : 0.0f;
            const float g = jovRandom::randomNormal(0.0f, mGrowthVariance->getFloat());
            const float x = (g + t + (1.0f - n / capacity)) * b;
            if (x >= 0.0f) {
                Trait *energy = nullptr;
                const float value = energyOf(focal, energy);
                const bool alive = clone(focal, running, offspringCount(double(x)), mDistance, mCopy, mOffspring);
                if (energy)
                    divideTraitAmongOffspring(value, mOffspring, energy, running, alive ? focal : nullptr);
                return alive;
            }
            // Negative growth (or none defined) kills with probability -x.
            const float u = RuleSupport::random01();
            if (-x <= u)
                return true;
            running->deleteIndividual(focal);
            return false;
        });
    }

private:
    FloatParameter *mNumber;
    IntParameter *mCapacity;
    FloatParameter *mGrowthVariance;
    SiteTraitParameter *mSiteVariance;
    FloatParameter *mDistance;
    BoolParameter *mCopy;
};

class ThresholdCloneBehRule : public ReproductionBehRule
{
public:
    ThresholdCloneBehRule(const jovString &name, const jovString &nickname, VisibleModel *model,
                          SpeciesImp *species)
        : ReproductionBehRule(name, nickname, model, species)
    {
        mCloneTrait = addSpeciesTraitParameter("Clone trait");
        mNumber = addFloatParameter("Number of offspring", true, 0.0f, kReproNoLimit, 0.0f);
        mDistance = addFloatParameter("Offspring distance", false, -kReproNoLimit, kReproNoLimit, 1.0f);
        mCopy = addBoolParameter("Copy parent trait values", true);
        for (int i = 0; i < 5; ++i)
            mSplit[i] = addSpeciesTraitParameter("Split trait " + jovString::stringFromInt(i + 1));
    }
    ~ThresholdCloneBehRule() override
    {
        delete mCloneTrait;
        delete mNumber;
        delete mDistance;
        delete mCopy;
        for (SpeciesTraitParameter *split : mSplit)
            delete split;
    }
    bool doRule(Individual *individual, SimulationSite *site) override
    {
        IndividualImp *focal = nullptr;
        SimulationSiteImp *running = nullptr;
        if (!engineObjects(individual, site, focal, running))
            return true;
        // Failures pass unchanged here.
        Trait *cloneTrait = reproQuantTrait(mCloneTrait->getTrait());
        if (!cloneTrait)
            return true;
        const float value = focal->getQuantTraitValue(cloneTrait);
        if (mMinEnergy->getFloat() > value)
            return true;
        float splitValues[5] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
        Trait *splitTraits[5] = {nullptr, nullptr, nullptr, nullptr, nullptr};
        for (int i = 0; i < 5; ++i) {
            splitTraits[i] = reproQuantTrait(mSplit[i]->getTrait());
            if (splitTraits[i])
                splitValues[i] = focal->getQuantTraitValue(splitTraits[i]);
        }
        const bool alive = clone(focal, running, mNumber, mDistance, mCopy, mOffspring, nullptr);
        IndividualImp *parent = alive ? focal : nullptr;
        divideTraitAmongOffspring(value, mOffspring, cloneTrait, running, parent);
        for (int i = 0; i < 5; ++i)
            if (splitTraits[i])
                divideTraitAmongOffspring(splitValues[i], mOffspring, splitTraits[i], running, parent);
        return alive;
    }

private:
    SpeciesTraitParameter *mCloneTrait;
    FloatParameter *mNumber;
    FloatParameter *mDistance;
    BoolParameter *mCopy;
    SpeciesTraitParameter *mSplit[5];
};

} // namespace ZylModel

namespace ZylModel {

// In the file of the rules with a mate.
BehaviorRule *makeSexualReproductionRule(const jovString &name, const jovString &nickname, VisibleModel *model,
                                         SpeciesImp *species);

namespace {

const char *const kReproCloneNames[] = {"Simple Clone", "Probabilistic Clone", "Density Dependent Clone",
                                   "Age-Specific Clone", "Trait Threshold Clone"};
const char *const kReproSexualNames[] = {"Simple Sex", "Probabilistic Sex By Trait 1", "Probabilistic Sex By Trait 2",
                                    "Fuse Gametes", "Snail Sex"};

BehaviorRule *makeReproClone(const jovString &name, const jovString &nickname, VisibleModel *model, SpeciesImp *species)
{
    if (name == jovString("Simple Clone"))
        return new SimpleCloneBehRule(name, nickname, model, species);
    if (name == jovString("Probabilistic Clone"))
        return new ChanceCloneBehRule(name, nickname, model, species);
    if (name == jovString("Density Dependent Clone"))
        return new DensityDependentCloneBehRule(name, nickname, model, species);
    if (name == jovString("Age-Specific Clone"))
        return new AgeSpecificCloneBehRule(name, nickname, model, species);
    if (name == jovString("Trait Threshold Clone"))
        return new ThresholdCloneBehRule(name, nickname, model, species);
    return nullptr;
}

} // namespace

BehaviorRule *ReproductionBehRule::makeBehaviorReproductionRule(const jovString &name, const jovString &nickname,
                                                                VisibleModel *model, SpeciesImp *species,
                                                                std::vector<jovString> *)
{
    if (BehaviorRule *rule = makeReproClone(name, nickname, model, species))
        return rule;
    return makeSexualReproductionRule(name, nickname, model, species);
}

void registerReproductionRules()
{
    BehaviorRule::Maker &table = BehaviorRule::factory();
    for (const char *name : kReproCloneNames)
        table.add(name, [](const jovString &kind, const jovString &nickname, VisibleModel *model,
                           SpeciesImp *species) { return makeReproClone(kind, nickname, model, species); });
    for (const char *name : kReproSexualNames)
        table.add(name, [](const jovString &kind, const jovString &nickname, VisibleModel *model,
                           SpeciesImp *species) { return makeSexualReproductionRule(kind, nickname, model, species); });
}

} // namespace ZylModel
