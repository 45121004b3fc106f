/*
 * Population rules that either clone individuals on a timestep schedule or write trait values
 * computed from parameters. The two clone rules pass the schedule test first, then compare each
 * individual's "Age" with an age at maturity, and breed through the shared cloneAround. The three
 * setting rules have no schedule: on each run they work out a value or a share and write it to the
 * list they are given. Constructors create the parameters and destructors delete them, so a
 * parameter added in one must be released in the other. The registration function at the end makes
 * the rules available to the factory by name.
 */
#include "model/population/TraitSettingPopulationRules.h"

#include "model/organism/IndividualImp.h"
#include "model/organism/SpeciesImp.h"
#include "model/organism/Trait.h"
#include "model/param/ScalarParameters.h"
#include "model/param/StringParameters.h"
#include "model/param/TraitParameters.h"
#include "model/population/RuleSupport.h"
#include "model/site/SimulationSiteImp.h"

#include "jovTools/calc/jovFunction.h"
#include "jovTools/calc/jovRandom.h"
#include "jovTools/text/jovNumerics.h"

#include <algorithm>

namespace ZylModel {

using jovTools::jovPosition;
using jovTools::jovString;


// ---- trade-off clone base -----------------------------------------------------------

void TradeOffCloneBase::addScheduleParameters()
{
    // The schedule pointers are null until this runs, so a derived constructor has to call it
    // before onSchedule can be used.
    mPeriod = addIntParameter("Clone period (timesteps)", true, 0, 32767, 1);
    mFirst = addIntParameter("First clone timestep", true, 0, 32767, 1);
}

// Kept apart from the schedule parameters so that a derived rule can add its own between the two
// groups, as the simpler clone rule does.
void TradeOffCloneBase::addCloneParameters()
{
    mDistance = addFloatParameter("Offspring distance", false, 0.0f, 0.0f, 1.0f);
    mCopyValues = addBoolParameter("Copy parent trait values", false);
}

// Derived destructors call this for the four shared parameters, since the base has no destructor
// that frees them. A parameter that was never added is still null, and deleting null does nothing.
void TradeOffCloneBase::deleteSharedParameters()
{
    delete mPeriod;
    delete mFirst;
    delete mDistance;
    delete mCopyValues;
}

// Clones fall on the first timestep and then on every period-th one after it.
bool TradeOffCloneBase::onSchedule(SimulationSiteImp *site) const
{
    const unsigned int t = site->getTimestep();
    const unsigned int first = unsigned(mFirst->getInt());
    // Must come before the subtraction below: the values are unsigned, so an earlier timestep
    // would wrap to a huge number instead of going negative.
    if (t < first)
        return false;
    const int period = mPeriod->getInt();
    // A period of 0 repeats nothing: only the first timestep clones.
    if (period <= 0)
        return t == first;
    // With first 5 and period 3 this holds at timesteps 5, 8, 11 and so on; with period 1 it holds
    // at every timestep from the first.
    return (t - first) % unsigned(period) == 0;
}

// Draws one random place per requested clone around the parent, then has the site create them all
// in one call. The clones come back so that the caller can go on to write their traits.
std::vector<IndividualImp *> TradeOffCloneBase::cloneAround(IndividualImp *parent, int count, SimulationSiteImp *site)
{
    // Checks the full requested count before any place is drawn, even if places beyond an edge
    // later reduce the number born.
    RuleSupport::checkNewIndividuals(*this, double(count));
    mPositions.clear();
    const jovPosition at = parent->getPosition();
    const float distance = mDistance->getFloat();
    // Places past an absorbing edge get no clone (the site's births leave
    // out the no-position mark).
    for (int i = 0; i < count; ++i)
        mPositions.push_back(site->getRandomPositionAround(at, distance));
    // Only a count of zero or less leaves the list empty, because every pass of the loop adds an
    // entry, marked or not.
    if (mPositions.empty())
        return {};
    return site->createClones(parent, int(mPositions.size()), mPositions, mCopyValues->getBool());
}

// ---- Tradeoff Clone -----------------------------------------------------------------

TradeOffClonePopRule::TradeOffClonePopRule(const jovString &ruleName, const jovString &nickname, VisibleModel *model,
                                           SpeciesImp *species)
    : TradeOffCloneBase(ruleName, nickname, model, species)
{
    mMaturity = addSpeciesTraitParameter("Age at maturity trait");
    addScheduleParameters();
    mSlope = addFloatParameter("Slope", false, 0.0f, 0.0f, 0.0f);
    mMinClutch = addFloatParameter("Minimum clutch size", true, 0.0f, NoTraitValue, 1.0f);
    addCloneParameters();
}

TradeOffClonePopRule::~TradeOffClonePopRule()
{
    delete mMaturity;
    delete mSlope;
    delete mMinClutch;
    deleteSharedParameters();
}

// Clutch size is worked out separately for each individual from its own maturity trait, so
// variation in that trait leads to different numbers of clones.
void TradeOffClonePopRule::doPopRule(std::vector<Individual *> &individuals, SimulationSiteImp *site)
{
    if (!onSchedule(site))
        return;
    Trait *maturity = mMaturity->getTrait();
    // Without a species and a quantitative maturity trait there is nothing to compare ages with,
    // so the rule does nothing.
    if (!mMaturity->getSpecies() || !maturity || maturity->getTraitType() != QuantTraitType)
        return;
    Trait *age = getSpecies()->getTrait("Age");
    for (Individual *one : individuals) {
        auto *individual = static_cast<IndividualImp *>(one);
        const float years = age ? individual->getQuantTraitValue(age) : NoTraitValue;
        const float m = individual->getQuantTraitValue(maturity);
        // Written as a negated comparison so that a NaN on either side also skips the individual.
        if (!(years >= m))
            continue;
        // A maturity age of 4 with slope 0.5 and minimum clutch 1 gives 4 * 0.5 + 1 = 3. A
        // negative slope can bring the result to zero or below, and the test that follows then
        // makes no clones.
        const int n = RuleSupport::probabilisticInt(m * mSlope->getFloat() + mMinClutch->getFloat());
        if (n > 0)
            cloneAround(individual, n, site);
    }
}

// ---- Double Tradeoff Clone ----------------------------------------------------------

DoubleTradeOffClonePopRule::DoubleTradeOffClonePopRule(const jovString &ruleName, const jovString &nickname,
                                                       VisibleModel *model, SpeciesImp *species)
    : TradeOffCloneBase(ruleName, nickname, model, species)
{
    addScheduleParameters();
    addCloneParameters();
    mMaturitySlider = addFloatParameter("Maturity-size slider", true, 0.0f, 1.0f, 0.5f);
    mOffspringSlider = addFloatParameter("Offspring size-number slider", true, 0.0f, 1.0f, 0.5f);
    mMinAge = addFloatParameter("Minimum age at maturity", true, 0.0f, NoTraitValue, 1.0f);
    mMaxAge = addFloatParameter("Maximum age at maturity", true, 0.0f, NoTraitValue, 10.0f);
    mMinSize = addFloatParameter("Minimum adult size", true, 0.0f, NoTraitValue, 1.0f);
    mMaxSize = addFloatParameter("Maximum adult size", true, 0.0f, NoTraitValue, 10.0f);
    mMinClutch = addFloatParameter("Minimum clutch size", true, 0.0f, NoTraitValue, 1.0f);
    mMaxClutch = addFloatParameter("Maximum clutch size", true, 0.0f, NoTraitValue, 10.0f);
    mEnergy = addSpeciesTraitParameter("Reproductive energy trait");
    mStage = addSpeciesTraitParameter("Stage trait");
    mJuvenile = addStringParameter("Juvenile stage", "");
    mAdult = addStringParameter("Adult stage", "");
}

DoubleTradeOffClonePopRule::~DoubleTradeOffClonePopRule()
{
    deleteSharedParameters();
    delete mMaturitySlider;
    delete mOffspringSlider;
    delete mMinAge;
    delete mMaxAge;
    delete mMinSize;
    delete mMaxSize;
    delete mMinClutch;
    delete mMaxClutch;
    delete mEnergy;
    delete mStage;
    delete mJuvenile;
    delete mAdult;
}

// Writes nothing unless the stage trait is chosen, is discrete and belongs to the individual's own
// species, so the rule still clones when no stage is set up.
void DoubleTradeOffClonePopRule::setStage(IndividualImp *individual, bool adult)
{
    Trait *stage = mStage->getTrait();
    if (stage && mStage->getSpecies() == individual->getSpecies() && stage->getTraitType() == DiscreteTraitType)
        individual->setDiscreteTraitValue(stage, adult ? mAdult->getString() : mJuvenile->getString());
}

// The counterpart of setStage for a quantitative trait, with the same silent skip when the trait
// is missing, of another kind or of another species.
void DoubleTradeOffClonePopRule::setEnergy(IndividualImp *individual, float value)
{
    Trait *energy = mEnergy->getTrait();
    if (energy && mEnergy->getSpecies() == individual->getSpecies() && energy->getTraitType() == QuantTraitType)
        individual->setQuantTraitValue(energy, value);
}

// The slider results are the same for the whole list and are computed once; only age differs
// between individuals. Stages and energies are rewritten on scheduled timesteps alone, so between
// them individuals keep what was last written.
void DoubleTradeOffClonePopRule::doPopRule(std::vector<Individual *> &individuals, SimulationSiteImp *site)
{
    if (!onSchedule(site))
        return;
    const float s1 = mMaturitySlider->getFloat();
    const float s2 = mOffspringSlider->getFloat();
    // Each slider moves linearly from the minimum at 0 to the maximum at 1. The first drives both
    // maturity age and adult size, so waiting longer goes with growing larger.
    const float maturity = (mMaxAge->getFloat() - mMinAge->getFloat()) * s1 + mMinAge->getFloat();
    const float adultSize = (mMaxSize->getFloat() - mMinSize->getFloat()) * s1 + mMinSize->getFloat();
    const float clutch = (mMaxClutch->getFloat() - mMinClutch->getFloat()) * s2 + mMinClutch->getFloat();
    // The adult size is shared out over the clutch, so more offspring means smaller ones. With all
    // ranges 1 to 10 and both sliders at 0.5, adult size and clutch are 5.5 and each offspring
    // gets 1; with the second slider at 1 the clutch is 10 and each gets 0.55.
    const float offspringSize = adultSize / clutch;
    Trait *age = getSpecies()->getTrait("Age");
    for (Individual *one : individuals) {
        auto *individual = static_cast<IndividualImp *>(one);
        const float years = age ? individual->getQuantTraitValue(age) : NoTraitValue;
        if (years >= maturity) {
            setStage(individual, true);
            setEnergy(individual, adultSize);
            // Drawn anew for each parent, from the same fractional clutch size.
            const int n = RuleSupport::probabilisticInt(clutch);
            if (n > 0)
                for (IndividualImp *clone : cloneAround(individual, n, site)) {
                    // Written after the clones exist, so the juvenile stage and offspring size
                    // replace whatever values the clones were created with, including copied
                    // parent values.
                    setStage(clone, false);
                    setEnergy(clone, offspringSize);
                }
        } else {
            // Individuals below the maturity age are put back to juvenile as well, so one that was
            // adult changes stage if the slider is moved to a later maturity.
            setStage(individual, false);
            setEnergy(individual, offspringSize);
        }
    }
}

// ---- Set Slider Trait ---------------------------------------------------------------

SetSliderTraitPopRule::SetSliderTraitPopRule(const jovString &ruleName, const jovString &nickname,
                                             VisibleModel *model, SpeciesImp *species)
    : PopulationRule(ruleName, nickname, model, species)
{
    mTrait = addSpeciesTraitParameter("Trait");
    mSlider = addFloatParameter("Slider position", true, 0.0f, 1.0f, 0.5f);
    mMin = addFloatParameter("Min trait value", false, 0.0f, 0.0f, 0.0f);
    mMax = addFloatParameter("Max trait value", false, 0.0f, 0.0f, 10.0f);
}

SetSliderTraitPopRule::~SetSliderTraitPopRule()
{
    delete mTrait;
    delete mSlider;
    delete mMin;
    delete mMax;
}

void SetSliderTraitPopRule::doPopRule(std::vector<Individual *> &individuals, SimulationSiteImp *)
{
    // The same value goes to the whole list. With ends 0 and 10 a slider at 0.25 gives 2.5; the
    // ends may also be reversed, so 10 and 0 give 7.5.
    const float value = (mMax->getFloat() - mMin->getFloat()) * mSlider->getFloat() + mMin->getFloat();
    Trait *trait = mTrait->getTrait();
    if (!trait)
        return;
    for (Individual *one : individuals)
        static_cast<IndividualImp *>(one)->setQuantTraitValue(trait, value);
}

// ---- Set Trait From Distribution ----------------------------------------------------

SetTraitFromDistributionPopRule::SetTraitFromDistributionPopRule(const jovString &ruleName,
                                                                 const jovString &nickname, VisibleModel *model,
                                                                 SpeciesImp *species)
    : PopulationRule(ruleName, nickname, model, species)
{
    mTrait = addSpeciesTraitParameter("Trait");
    mType = addStringParameter("Distribution type", "normal");
    mFirst = addFloatParameter("Value 1", false, 1.0f, 0.0f, 0.0f);
    mSecond = addFloatParameter("Value 2", false, 1.0f, 0.0f, 10.0f);
}

SetTraitFromDistributionPopRule::~SetTraitFromDistributionPopRule()
{
    delete mTrait;
    delete mType;
    delete mFirst;
    delete mSecond;
}

// Each individual gets its own draw, except with the constant kind, where "Value 1" is written to
// all.
void SetTraitFromDistributionPopRule::doPopRule(std::vector<Individual *> &individuals, SimulationSiteImp *)
{
    Trait *trait = mTrait->getTrait();
    // The kind is read once per run: 0 normal, 1 positive normal, 2 uniform, 3 constant.
    const jovString &type = mType->getString();
    // Any word other than the three tested here falls through to constant.
    const int kind = type == "normal" ? 0 : type == "normalpositive" ? 1 : type == "uniform" ? 2 : 3;
    for (Individual *one : individuals) {
        const float a = mFirst->getFloat();
        const float b = mSecond->getFloat();
        float v = a;
        if (kind == 0 || kind == 1) {
            v = jovRandom::randomNormal(a, b);
            // Negative draws are set to zero rather than drawn again, so they gather at exactly 0.
            if (kind == 1 && v < 0.0f)
                v = 0.0f;
        } else if (kind == 2) {
            // Scales the draw to the range between the two values: with 2 and 6, a draw of 0.25
            // gives 3.
            v = RuleSupport::random01() * (b - a) + a;
        }
        // Tested after the draw, so the random numbers used up do not depend on whether a trait is
        // chosen.
        if (trait)
            static_cast<IndividualImp *>(one)->setQuantTraitValue(trait, v);
    }
}

// ---- Set Proportion To Discrete Trait -----------------------------------------------

SetProportionToDiscreteTraitPopRule::SetProportionToDiscreteTraitPopRule(const jovString &ruleName,
                                                                         const jovString &nickname,
                                                                         VisibleModel *model, SpeciesImp *species)
    : PopulationRule(ruleName, nickname, model, species)
{
    mSiteTrait1 = addStringParameter("Site trait 1 name", "");
    mSiteTrait2 = addStringParameter("Site trait 2 name", "");
    mTrait = addSpeciesTraitParameter("Trait");
    mState = addStringParameter("Trait state", "");
    mVariance = addFloatParameter("Variance", true, 0.0f, NoTraitValue, 0.0f);
    mMean = addFloatParameter("Mean proportion", true, 0.0f, 1.0f, 0.0f);
}

SetProportionToDiscreteTraitPopRule::~SetProportionToDiscreteTraitPopRule()
{
    delete mSiteTrait1;
    delete mSiteTrait2;
    delete mTrait;
    delete mState;
    delete mVariance;
    delete mMean;
}

// Works in three steps: find the proportion, turn it into a whole number of individuals, then mark
// that many and write the state to them. Unmarked individuals keep the state they had.
void SetProportionToDiscreteTraitPopRule::doPopRule(std::vector<Individual *> &individuals, SimulationSiteImp *site)
{
    const float s = mVariance->getFloat();
    float p = 0.0f;
    // A bound function takes precedence over "Mean proportion". It receives the site traits only
    // through the roles it has, so one that uses just "x" works too.
    if (jovTools::jovFunction *function = getFunction("Proportion function")) {
        float x = site->getQuantTraitValue(mSiteTrait1->getString());
        float y = site->getQuantTraitValue(mSiteTrait2->getString());
        if (jovTools::jovValue *role = function->getRoleValue("x"))
            role->setValue(&x, "float");
        if (jovTools::jovValue *role = function->getRoleValue("y"))
            role->setValue(&y, "float");
        function->getValue(&p, "float");
    } else {
        p = mMean->getFloat();
    }
    const size_t n = individuals.size();
    // The count is drawn around n * p: 40 individuals with a proportion of 0.25 centre on 10.
    long k = jovRound(jovRandom::randomNormal(float(n) * p, s));
    // A draw can overshoot the list, and the marking below relies on k being at most n.
    if (k > long(n))
        k = long(n);
    // Also covers an empty list, where k has just been capped to 0, so no index is ever drawn from
    // an empty range.
    if (k <= 0)
        return;
    // Clears the marks of the previous run while reusing the buffer.
    mMarks.assign(n, 0);
    // Larger shares take the first k of the list without drawing: 7 of 10 marks indexes 0 to 6,
    // while 5 of 10 goes to the random draws.
    if (float(k) > float(n) * 0.5f) {
        std::fill(mMarks.begin(), mMarks.begin() + k, 1);
    } else {
        // Repeats a draw that hits a marked index, so exactly k different individuals are marked.
        // As k is at most half of n here, more than half the indexes are free at each draw and
        // repeats stay few.
        for (long j = 0; j < k; ++j) {
            unsigned int i;
            do {
                i = RuleSupport::randomInt(unsigned(n));
            } while (mMarks[i]);
            mMarks[i] = 1;
        }
    }
    Trait *trait = mTrait->getTrait();
    if (!trait)
        return;
    for (size_t i = 0; i < n; ++i)
        if (mMarks[i])
            static_cast<IndividualImp *>(individuals[i])->setDiscreteTraitValue(trait, mState->getString());
}

// ---- registration -------------------------------------------------------------------

namespace {

// Adds a creator for one rule class under the given name. The creator hands out a newly allocated
// rule, and the name it was asked for becomes the rule name.
template <class Rule>
void addTraitSettingPopKind(const char *name)
{
    PopulationRule::factory().add(name, [](const jovString &kind, const jovString &nickname, VisibleModel *model,
                                           SpeciesImp *species) -> PopulationRule * {
        return new Rule(kind, nickname, model, species);
    });
}

} // namespace

// Has to run before the factory is asked for any of these kinds.
void registerTraitSettingPopulationRules()
{
    addTraitSettingPopKind<TradeOffClonePopRule>("Tradeoff Clone");
    addTraitSettingPopKind<DoubleTradeOffClonePopRule>("Double Tradeoff Clone");
    addTraitSettingPopKind<SetSliderTraitPopRule>("Set Slider Trait");
    addTraitSettingPopKind<SetTraitFromDistributionPopRule>("Set Trait From Distribution");
    addTraitSettingPopKind<SetProportionToDiscreteTraitPopRule>("Set Proportion To Discrete Trait");
}

} // namespace ZylModel
