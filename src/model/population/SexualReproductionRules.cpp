// The reproduction rules with a mate: "Simple Sex" and its three relatives,
// which have the site make offspring of the focal individual and a mate its
// "Mate getter" finds, and "Fuse Gametes", which fuses two haploid gametes
// into a diploid individual of another species.

#include "model/core/ModelSite.h"
#include "model/core/ZylModelGlobals.h"
#include "model/organism/GeneticInterfaces.h"
#include "model/organism/IndividualImp.h"
#include "model/organism/SpeciesImp.h"
#include "model/organism/Trait.h"
#include "model/param/ObjectParameters.h"
#include "model/param/ScalarParameters.h"
#include "model/param/StringParameters.h"
#include "model/param/TraitParameters.h"
#include "model/population/GetterQueries.h"
#include "model/population/ReproductionRules.h"
#include "model/population/RuleSupport.h"
#include "model/rule/InfoGetter.h"
#include "model/site/SimulationSiteImp.h"

#include <cmath>

namespace ZylModel {

using jovTools::jovPosition;
using jovTools::jovString;

namespace {

const float kMateNoValue = 1e37f;

// Callers treat null as no trait chosen, so a trait of another type is handled just like an unset
// parameter. ProbSexByTrait2 also relies on this test for its cast to QuantTrait.
Trait *quantitativeMateTrait(Trait *trait)
{
    return trait && trait->getTraitType() == 1 ? trait : nullptr;
}

// Asks the getter for one individual, passing the focal individual and its position. The result is
// null when no getter is bound, nobody is found or the one found is not an IndividualImp; callers
// then end the rule without offspring.
IndividualImp *findMateWith(InfoGetter *getter, SimulationSiteImp *site, IndividualImp *focal)
{
    if (!getter)
        return nullptr;
    return dynamic_cast<IndividualImp *>(GetterQueries::oneIndividual(getter, site, focal->getPosition(), focal));
}

} // namespace

// Finds a mate, tests both parents, chooses positions and makes offspring for them. doRule hands
// over to the virtual mate(), which derived rules replace while reusing the helpers below it.
// mPositions and mOffspring carry results from one step to the next, so the order positions,
// births, energy, deletion must hold. mate() returns false exactly when the focal individual has
// been deleted, and true otherwise, also when no mating took place.
class SimpleSexBehRule : public ReproductionBehRule
{
public:
    SimpleSexBehRule(const jovString &name, const jovString &nickname, VisibleModel *model, SpeciesImp *species)
        : ReproductionBehRule(name, nickname, model, species)
    {
        mMateDistance = addFloatParameter("Maximum mate distance", false, -kMateNoValue, kMateNoValue, 1.0f);
        mNumber = addFloatParameter("Number of offspring", true, 0.0f, 32767.0f, 0.0f);
        mDistance = addFloatParameter("Offspring distance", false, -kMateNoValue, kMateNoValue, 1.0f);
    }
    ~SimpleSexBehRule() override
    {
        // The parameters are deleted here but the two getters are not: this class only borrows
        // them.
        delete mMateDistance;
        delete mNumber;
        delete mDistance;
    }

    void setInfoGetter(const jovString &useName, InfoGetter *getter, std::vector<jovString> *errors) override
    {
        if (useName == jovString("Mate getter")) {
            if (GetterQueries::infoTypeOf(getter) == GetterQueries::IndividualInfo)
                mMate = getter;
            else if (errors)
                errors->push_back("Incorrect Mate getter type for Simple Sex behavior rule");
        } else if (useName == jovString("Location getter")) {
            if (GetterQueries::infoTypeOf(getter) == GetterQueries::PositionInfo)
                mLocation = getter;
            else if (errors)
                errors->push_back("Incorrect position getter type for Simple Sex behavior rule");
        } else if (errors) {
            errors->push_back("Incorrect info getter use name for Simple Sex behavior rule");
        }
    }
    InfoGetterUseNameVecHolder *getInfoGetters() override
    {
        // The rule keeps no pointer to the holder, so the caller has to delete it.
        auto *holder = new InfoGetterUseNameVecHolder;
        holder->add("Mate getter", mMate);
        holder->add("Location getter", mLocation);
        return holder;
    }
    void checkBindings(std::vector<jovString> *errors) override
    {
        if (!mMate)
            reportUnboundRole("Mate getter", errors);
    }

    bool doRule(Individual *individual, SimulationSite *site) override
    {
        IndividualImp *focal = nullptr;
        SimulationSiteImp *running = nullptr;
        if (!engineObjects(individual, site, focal, running))
            return true;
        return guardRule([&] { return mate(focal, running); });
    }

protected:
    virtual bool mate(IndividualImp *focal, SimulationSiteImp *site)
    {
        IndividualImp *partner = findMateWith(mMate, site, focal);
        if (!partner || !closeEnough(focal, partner))
            return true;
        if (!checkAge(focal) || !checkAge(partner) || !checkEnergy(focal) || !checkEnergy(partner))
            return true;
        const int n = offspringCount(double(mNumber->getFloat()));
        // The vector outlives the run; positions left from an earlier mating would add offspring
        // to this one.
        mPositions.clear();
        if (mLocation) {
            const jovPosition p = focal->getPosition();
            // An attempt may yield no position, so the loop stops at n positions or after 10 * n
            // attempts: for n = 3, at the third position or the 30th attempt. Fewer positions mean
            // fewer offspring, and n = 0 makes no attempt.
            for (int attempt = 1; n >= 1; ++attempt) {
                jovPosition found;
                if (GetterQueries::onePosition(mLocation, site, p, found))
                    mPositions.push_back(found);
                if (attempt >= 10 * n || int(mPositions.size()) >= n)
                    break;
            }
        } else {
            positionsAround(site, focal->getPosition(), mDistance->getFloat(), n);
        }
        makeOffspring(focal, partner, site);
        // Needs the mOffspring just filled and a living focal individual, so it stands between
        // births and deletion.
        divideEnergy(focal, site);
        if (mParentDies->getBool()) {
            site->deleteIndividual(focal);
            site->deleteIndividual(partner);
            // The getter handed out the partner that has just been deleted, so it is reset before
            // it is asked again.
            if (mMate)
                mMate->resetGetter();
            return false;
        }
        return true;
    }

    bool closeEnough(IndividualImp *focal, IndividualImp *partner) const
    {
        const jovPosition a = focal->getPosition();
        const jovPosition b = partner->getPosition();
        const float dx = a.x - b.x;
        const float dy = a.y - b.y;
        const float limit = mMateDistance->getFloat();
        // Comparing squares spares the square root, and the limit itself counts as close: dx = 3
        // and dy = 4 with a limit of 5 pass as 25 <= 25.
        return dx * dx + dy * dy <= limit * limit;
    }
    // One offspring per position held, then the births.
    void makeOffspring(IndividualImp *focal, IndividualImp *partner, SimulationSiteImp *site)
    {
        // Cleared even when there are no positions, because divideEnergy and the predator loop of
        // SnailSex read this list afterwards and would otherwise work on children of an earlier
        // mating.
        mOffspring.clear();
        if (!mPositions.empty())
            mOffspring = site->createOffspring(focal, partner, int(mPositions.size()), mPositions);
        processBirths(mOffspring, site);
    }
    void divideEnergy(IndividualImp *focal, SimulationSiteImp *site)
    {
        Trait *energy = nullptr;
        // energyOf also fills in the energy trait; if that stays null, nothing is divided. The
        // partner's energy takes no part in this.
        const float value = energyOf(focal, energy);
        if (energy)
            divideTraitAmongOffspring(value, mOffspring, energy, site, focal);
    }
    // Deletes the focal parent when parents die; false then.
    bool focalSurvives(IndividualImp *focal, SimulationSiteImp *site)
    {
        if (!mParentDies->getBool())
            return true;
        // The partner is left alone here, unlike in SimpleSexBehRule::mate. The focal pointer must
        // not be used afterwards, so callers make this their last step.
        site->deleteIndividual(focal);
        return false;
    }

    FloatParameter *mMateDistance;
    FloatParameter *mNumber;
    FloatParameter *mDistance;
    InfoGetter *mMate = nullptr;
    InfoGetter *mLocation = nullptr;
};

// Accepts the mate with probability x to the power of the selectivity, where x places the
// partner's trait value between the lowest and highest in the focal species on the site. With a
// range of 2 to 10, a partner at 4 has x = 0.25; selectivity 2 gives 0.0625, while selectivity 0
// gives 1 and accepts the partner whatever its value.
class ProbSexByTrait1 : public SimpleSexBehRule
{
public:
    ProbSexByTrait1(const jovString &name, const jovString &nickname, VisibleModel *model, SpeciesImp *species)
        : SimpleSexBehRule(name, nickname, model, species)
    {
        mTrait = addSpeciesTraitParameter("Trait for selective sex");
        mSelectivity = addFloatParameter("Mate selectivity", false, -kMateNoValue, kMateNoValue, 0.0f);
    }
    ~ProbSexByTrait1() override
    {
        delete mTrait;
        delete mSelectivity;
    }

protected:
    bool mate(IndividualImp *focal, SimulationSiteImp *site) override
    {
        // The focal individual is tested before the getter runs, so an unfit one costs no mate
        // search.
        if (!checkEnergy(focal) || !checkAge(focal))
            return true;
        IndividualImp *partner = findMateWith(mMate, site, focal);
        if (!partner || !closeEnough(focal, partner) || !checkAge(partner))
            return true;
        Trait *trait = quantitativeMateTrait(mTrait->getTrait());
        if (!trait)
            return true;
        updateRange(site, focal->getSpecies(), trait);
        const float t = partner->getQuantTraitValue(trait);
        // A range without width would divide by zero; x = 1 makes q = 1 for any selectivity, so
        // the partner is accepted.
        const double x = mHigh != mLow ? double(t - mLow) / double(mHigh - mLow) : 1.0;
        const float u = RuleSupport::random01();
        const double q = std::pow(x, double(mSelectivity->getFloat()));
        if (q < double(u))
            return true;
        // The location getter is not consulted in this rule; makeOffspring takes the positions
        // from mPositions.
        positionsAround(site, focal->getPosition(), mDistance->getFloat(), offspringCount(mNumber->getFloat()));
        makeOffspring(focal, partner, site);
        divideEnergy(focal, site);
        return focalSurvives(focal, site);
    }

private:
    // The trait's range over the species on the site, found once per step
    // of a site (as the population summary it stands for).
    void updateRange(SimulationSiteImp *site, Species *species, Trait *trait)
    {
        const unsigned int step = site->getTimestep();
        // One result is kept, keyed by site, step, species and trait. A change in any of them
        // forces a new scan; births and trait changes later in the same step do not.
        if (mRangeKnown && mRangeSite == site && mRangeStep == step && mRangeSpecies == species &&
            mRangeTrait == trait)
            return;
        mRangeKnown = true;
        mRangeSite = site;
        mRangeStep = step;
        mRangeSpecies = species;
        mRangeTrait = trait;
        // With no individuals both ends stay 0, which mate() treats as a range without width.
        mHigh = 0.0f;
        mLow = 0.0f;
        bool first = true;
        if (std::list<Individual *> *individuals = site->getIndividuals(species))
            for (Individual *one : *individuals) {
                if (!one)
                    continue;
                const float value = one->getQuantTraitValue(trait);
                // The first value sets both ends whatever its sign; without that, values of -5 and
                // -3 would give a high of 0 instead of -3.
                if (first || value > mHigh)
                    mHigh = value;
                if (first || value < mLow)
                    mLow = value;
                first = false;
            }
    }

    SpeciesTraitParameter *mTrait;
    FloatParameter *mSelectivity;
    bool mRangeKnown = false;
    SimulationSiteImp *mRangeSite = nullptr;
    unsigned int mRangeStep = 0;
    Species *mRangeSpecies = nullptr;
    Trait *mRangeTrait = nullptr;
    float mHigh = 0.0f;
    float mLow = 0.0f;
};

// Selects by the same power as ProbSexByTrait1 but measures the partner against the trait's own
// minimum and maximum instead of the values present on the site. Offspring land at random
// positions on the site, not around the focal individual, and mate() itself tests neither age nor
// energy.
class ProbSexByTrait2 : public SimpleSexBehRule
{
public:
    ProbSexByTrait2(const jovString &name, const jovString &nickname, VisibleModel *model, SpeciesImp *species)
        : SimpleSexBehRule(name, nickname, model, species)
    {
        mTrait = addSpeciesTraitParameter("Trait for selective sex");
        mSelectivity = addFloatParameter("Mate selectivity", false, -kMateNoValue, kMateNoValue, 0.0f);
        mPeriod = addIntParameter("Reproduction period", false, -32767, 32767, 1);
        mLastTrait = addSpeciesTraitParameter("Trait for last reproduction");
    }
    ~ProbSexByTrait2() override
    {
        delete mTrait;
        delete mSelectivity;
        delete mPeriod;
        delete mLastTrait;
    }

protected:
    bool mate(IndividualImp *focal, SimulationSiteImp *site) override
    {
        IndividualImp *partner = findMateWith(mMate, site, focal);
        if (!partner || !closeEnough(focal, partner))
            return true;
        Trait *trait = quantitativeMateTrait(mTrait->getTrait());
        if (!trait)
            return true;
        auto *range = static_cast<QuantTrait *>(trait);
        const float low = range->getMinValue();
        const float high = range->getMaxValue();
        const float t = partner->getQuantTraitValue(trait);
        // Equal bounds give x = 0 here, where ProbSexByTrait1 takes 1: a positive selectivity then
        // makes q = 0, which only a draw of exactly 0 passes, while selectivity 0 makes q = 1.
        const double x = high != low ? double(t - low) / double(high - low) : 0.0;
        const float u = RuleSupport::random01();
        const double q = std::pow(x, double(mSelectivity->getFloat()));
        // The negated form also rejects the partner when q is not a number, as a negative x with a
        // fractional selectivity gives.
        if (!(double(u) <= q))
            return true;
        const int n = offspringCount(mNumber->getFloat());
        mPositions.clear();
        for (int i = 0; i < n; ++i) {
            jovPosition p;
            site->getRandomPosition(p);
            mPositions.push_back(p);
        }
        makeOffspring(focal, partner, site);
        return focalSurvives(focal, site);
    }

private:
    SpeciesTraitParameter *mTrait;
    FloatParameter *mSelectivity;
    IntParameter *mPeriod;
    SpeciesTraitParameter *mLastTrait;
};

// Breeds only while the species' count on the site is below a threshold, and holds each parent to
// a waiting period when a trait for last reproduction is set. The tests go from the focal
// individual's own state to the site count and then to the partner, so the mate search is made
// only when the earlier ones pass. Children are marked when a predator species is present.
class SnailSex : public SimpleSexBehRule
{
public:
    SnailSex(const jovString &name, const jovString &nickname, VisibleModel *model, SpeciesImp *species)
        : SimpleSexBehRule(name, nickname, model, species)
    {
        mThreshold = addIntParameter("Threshold population size", false, -2147483647, 2147483647, 0);
        mMaturityAgeTrait = addSpeciesTraitParameter("Trait for age of maturity");
        mCoefficient = addFloatParameter("Maturity coefficient", false, -kMateNoValue, kMateNoValue, 0.0f);
        mPeriod = addIntParameter("Reproduction period", true, 1, 32767, 1);
        mLastTrait = addSpeciesTraitParameter("Trait for last reproduction");
        mPredators = addSpeciesVectorParameter("Predator species");
        mIncrement = addSpeciesTraitParameter("Increment trait");
        mStage = addSpeciesTraitParameter("Life stage trait");
        mMatureState = addStringParameter("Mature stage trait state", "");
    }
    ~SnailSex() override
    {
        delete mThreshold;
        delete mMaturityAgeTrait;
        delete mCoefficient;
        delete mPeriod;
        delete mLastTrait;
        delete mPredators;
        delete mIncrement;
        delete mStage;
        delete mMatureState;
    }

    // The age needed is the minimum age plus the maturity value times the coefficient: 5 + 10 *
    // 0.5 = 10, so age 9 fails and 10 passes. Passing also sets the life stage trait to the mature
    // state, even if a later test in mate() stops the mating. Without an age trait the answer is
    // true and the stage is left alone.
    bool checkAge(IndividualImp *individual) override
    {
        auto *species = static_cast<SpeciesImp *>(individual->getSpecies());
        Trait *age = species ? species->getAgeTrait() : nullptr;
        if (!age)
            return true;
        const float a = individual->getQuantTraitValue(age);
        const float m0 = mMinAge->getFloat();
        // Tested apart from the sum below, so that a negative product cannot lower the requirement
        // beneath the minimum age.
        if (a < m0)
            return false;
        Trait *maturity = quantitativeMateTrait(mMaturityAgeTrait->getTrait());
        const float v = maturity ? individual->getQuantTraitValue(maturity) : 0.0f;
        if (a < v * mCoefficient->getFloat() + m0)
            return false;
        if (Trait *stage = mStage->getTrait())
            individual->setDiscreteTraitValue(stage, mMatureState->getString());
        return true;
    }

    // Failures pass unchanged from this rule.
    bool doRule(Individual *individual, SimulationSite *site) override
    {
        IndividualImp *focal = nullptr;
        SimulationSiteImp *running = nullptr;
        if (!engineObjects(individual, site, focal, running))
            return true;
        return mate(focal, running);
    }

protected:
    bool mate(IndividualImp *focal, SimulationSiteImp *site) override
    {
        if (!checkEnergy(focal) || !checkAge(focal))
            return true;
        // With a threshold of 100, a count of 99 lets the individual breed and 100 does not.
        if (populationAtStepStart(site, focal->getSpecies()) >= mThreshold->getInt())
            return true;
        if (!checkLastReproduction(focal, site))
            return true;
        IndividualImp *partner = findMateWith(mMate, site, focal);
        if (!partner || !checkEnergy(partner) || !checkAge(partner) || !closeEnough(focal, partner))
            return true;
        if (!checkLastReproduction(partner, site))
            return true;
        positionsAround(site, focal->getPosition(), mDistance->getFloat(), offspringCount(mNumber->getFloat()));
        makeOffspring(focal, partner, site);
        // Stamped once both parents have passed the period check, even if no offspring resulted;
        // the next check measures from this step.
        if (Trait *last = quantitativeMateTrait(mLastTrait->getTrait())) {
            focal->setQuantTraitValue(last, float(site->getTimestep()));
            partner->setQuantTraitValue(last, float(site->getTimestep()));
        }
        for (IndividualImp *child : mOffspring)
            checkForPredators(child, site);
        return focalSurvives(focal, site);
    }

private:
    bool checkLastReproduction(IndividualImp *individual, SimulationSiteImp *site)
    {
        Trait *last = quantitativeMateTrait(mLastTrait->getTrait());
        if (!last)
            return true;
        // Subtracted as floats, so a stored value above the current step gives a negative wait
        // instead of wrapping round. At step 12 with a stored 10 the wait is 2, which meets a
        // period of 2 but not of 3.
        const float since = float(site->getTimestep()) - individual->getQuantTraitValue(last);
        return ZylModelGlobals::roundNumber(since) >= mPeriod->getInt();
    }
    void checkForPredators(IndividualImp *child, SimulationSiteImp *site)
    {
        // The first predator species present decides: the child's trait rises by 1 once, however
        // many other predators live there. With none present the child is unchanged.
        for (Species *predator : mPredators->getSpeciesList()) {
            if (!predator || site->getPopSize(predator) <= 0)
                continue;
            if (Trait *increment = quantitativeMateTrait(mIncrement->getTrait()))
                child->setQuantTraitValue(increment, child->getQuantTraitValue(increment) + 1.0f);
            return;
        }
    }
    // The species' count on the site as found at its first question in a
    // step: births earlier in the step do not raise it.
    int populationAtStepStart(SimulationSiteImp *site, Species *species)
    {
        const unsigned int step = site->getTimestep();
        // A single count is kept, so asking about another site or species replaces it. Deaths
        // within the step leave the kept count unchanged too.
        if (!mCountKnown || mCountSite != site || mCountStep != step || mCountSpecies != species) {
            mCountKnown = true;
            mCountSite = site;
            mCountStep = step;
            mCountSpecies = species;
            mCount = site->getPopSize(species);
        }
        return mCount;
    }

    IntParameter *mThreshold;
    SpeciesTraitParameter *mMaturityAgeTrait;
    FloatParameter *mCoefficient;
    IntParameter *mPeriod;
    SpeciesTraitParameter *mLastTrait;
    SpeciesVectorParameter *mPredators;
    SpeciesTraitParameter *mIncrement;
    SpeciesTraitParameter *mStage;
    StringParameter *mMatureState;
    bool mCountKnown = false;
    SimulationSiteImp *mCountSite = nullptr;
    unsigned int mCountStep = 0;
    Species *mCountSpecies = nullptr;
    int mCount = 0;
};

// Fuses the focal gamete with the one its mate getter finds. fuse() goes through its conditions
// first and creates nothing until all of them hold; then it makes the zygote and fills in alleles,
// trait values and stage in that order. As in the mating rules, false means that the focal
// individual was deleted.
class FuseGametesKuruRule : public BehaviorRule
{
public:
    FuseGametesKuruRule(const jovString &name, const jovString &nickname, VisibleModel *model, SpeciesImp *species)
        : BehaviorRule(name, nickname, model, species)
    {
        mGreenLight = addStringParameter("Green light site trait", "");
        mOnValue = addStringParameter("On trait value", "");
        mStage = addSpeciesTraitParameter("Life stage trait");
        mZygoteValue = addStringParameter("Zygote trait value", "");
        mLocus = addStringParameter("Locus name", "");
        mReplacement = addBoolParameter("Sample with replacement", true);
        mDensity = addBoolParameter("Use density dependence", false);
        mMaxZygotes = addIntParameter("Maximum number of zygotes", true, 0, 32767, 32767);
    }
    ~FuseGametesKuruRule() override
    {
        delete mGreenLight;
        delete mOnValue;
        delete mStage;
        delete mZygoteValue;
        delete mLocus;
        delete mReplacement;
        delete mDensity;
        delete mMaxZygotes;
    }

    void setInfoGetter(const jovString &useName, InfoGetter *getter, std::vector<jovString> *) override
    {
        // A wrong role or type is passed over without a line in errors; if no getter is bound in
        // the end, checkBindings reports it.
        if (useName == jovString("Mate getter") && GetterQueries::infoTypeOf(getter) == GetterQueries::IndividualInfo)
            mMate = getter;
    }
    InfoGetterUseNameVecHolder *getInfoGetters() override
    {
        auto *holder = new InfoGetterUseNameVecHolder;
        holder->add("Mate getter", mMate);
        return holder;
    }
    void checkBindings(std::vector<jovString> *errors) override
    {
        if (!mMate)
            reportUnboundRole("Mate getter", errors);
    }

    bool doRule(Individual *individual, SimulationSite *site) override
    {
        auto *focal = dynamic_cast<IndividualImp *>(individual);
        auto *running = dynamic_cast<SimulationSiteImp *>(site);
        if (!focal || !running)
            return true;
        return guardRule([&] { return fuse(focal, running); });
    }

private:
    bool fuse(IndividualImp *focal, SimulationSiteImp *site)
    {
        const jovString &light = mGreenLight->getString();
        if (!light.IsEmpty()) {
            ModelSite *modelSite = site->getModelSite();
            // The model site must know the trait before its value is read and compared.
            if (!modelSite || !modelSite->getTrait(light))
                return true;
            if (site->getDiscreteTraitValue(light) != mOnValue->getString())
                return true;
        }
        IndividualImp *partner = findMateWith(mMate, site, focal);
        if (!partner)
            return true;
        // The stage parameter does double duty: its species is the one the zygote is created in,
        // and its trait receives the zygote's stage value.
        auto *zygoteSpecies = static_cast<SpeciesImp *>(mStage->getSpecies());
        if (!zygoteSpecies)
            return true;
        // With a maximum of 50, a count of 49 allows one more zygote and 50 stops it; without
        // density dependence the maximum is not looked at.
        if (mDensity->getBool() && site->getPopSize(zygoteSpecies) >= mMaxZygotes->getInt())
            return true;
        auto *gameteSpecies = static_cast<SpeciesImp *>(focal->getSpecies());
        // The locus name is looked up in each species, because the gametes are read through one
        // Locus and the zygote is written through the other.
        Locus *gameteLocus = gameteSpecies ? gameteSpecies->getLocus(mLocus->getString()) : nullptr;
        Locus *zygoteLocus = zygoteSpecies->getLocus(mLocus->getString());
        if (!gameteLocus || !zygoteLocus)
            return true;
        // One copy in the gamete and two in the zygote: the code below reads allele 1 of each
        // gamete and fills both slots of the zygote.
        if (gameteSpecies->getGeneticMultiplicity() != 1 || zygoteSpecies->getGeneticMultiplicity() != 2)
            return true;
        const jovString stageValue = mZygoteValue->getString();
        const jovPosition a = focal->getPosition();
        const jovPosition b = partner->getPosition();
        // Gametes at (2, 4) and (6, 8) put the zygote at (4, 6).
        jovPosition middle((a.x + b.x) / 2.0f, (a.y + b.y) / 2.0f);
        auto *zygote =
            dynamic_cast<IndividualImp *>(site->createIndividual(zygoteSpecies, middle, EitherGender, false));
        if (zygote) {
            const char mine = focal->getAllele1(gameteLocus);
            const char theirs = partner->getAllele1(gameteLocus);
            // An even chance decides which gamete's allele goes to slot 1, so neither slot is tied
            // to the focal one.
            if (RuleSupport::random01() >= 0.5f) {
                zygote->setAllele2(zygoteLocus, mine);
                zygote->setAllele1(zygoteLocus, theirs);
            } else {
                zygote->setAllele1(zygoteLocus, mine);
                zygote->setAllele2(zygoteLocus, theirs);
            }
            // Runs after the alleles are set, so the genotype is in place when the traits get
            // their starting values. The stage value follows, so this call cannot overwrite it.
            zygote->initializeTraitValues(zygote, site);
            if (!stageValue.IsEmpty())
                if (Trait *stage = mStage->getTrait())
                    zygote->setDiscreteTraitValue(stage, stageValue);
        }
        // With replacement both gametes stay and can be fused again; without it both are removed.
        if (!mReplacement->getBool()) {
            site->deleteIndividual(focal);
            site->deleteIndividual(partner);
            return false;
        }
        return true;
    }

    StringParameter *mGreenLight;
    StringParameter *mOnValue;
    SpeciesTraitParameter *mStage;
    StringParameter *mZygoteValue;
    StringParameter *mLocus;
    BoolParameter *mReplacement;
    BoolParameter *mDensity;
    IntParameter *mMaxZygotes;
    InfoGetter *mMate = nullptr;
};

// The name must match exactly. Any other gives null, which the caller has to handle; a rule
// returned here is newly allocated and passes to the caller.
BehaviorRule *makeSexualReproductionRule(const jovString &name, const jovString &nickname, VisibleModel *model,
                                         SpeciesImp *species)
{
    if (name == jovString("Simple Sex"))
        return new SimpleSexBehRule(name, nickname, model, species);
    if (name == jovString("Probabilistic Sex By Trait 1"))
        return new ProbSexByTrait1(name, nickname, model, species);
    if (name == jovString("Probabilistic Sex By Trait 2"))
        return new ProbSexByTrait2(name, nickname, model, species);
    if (name == jovString("Fuse Gametes"))
        return new FuseGametesKuruRule(name, nickname, model, species);
    if (name == jovString("Snail Sex"))
        return new SnailSex(name, nickname, model, species);
    return nullptr;
}

} // namespace ZylModel
