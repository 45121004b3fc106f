// Site function kinds that move amounts between stores kept in site traits:
// the four transfer kinds (with a running total of the flow) and the nutrient
// kinds. Arithmetic is single precision unless a kind says otherwise.

#include "model/site/SiteFunctionKinds.h"

#include "model/core/SimulationSite.h"
#include "model/param/ObjectParameters.h"
#include "model/param/ScalarParameters.h"
#include "model/param/TraitParameters.h"

namespace ZylModel {

using jovTools::jovString;

namespace {
// Slots of the transfer kinds.
enum { TransferSource = 0, TransferDestination = 1, TransferFlow = 2 };
} // namespace

// ---- Nutrient Pool ----

NutrientPoolFunction::NutrientPoolFunction(const jovString &nickname, VisibleModel *model, ModelSite *site)
    : SiteFunction("Nutrient Pool", nickname, model, site)
{
    setNumVariables(1);
    initParameters();
}

void NutrientPoolFunction::initParameters()
{
    mAddition = ownFloat("Addition rate", 1.0f);
    mSubtraction = ownFloat("Subtraction rate", 1.0f);
    addFunctionVariable("Nutrient trait", 0);
}

// A constant inflow is set against a loss in proportion to the pool, so the pool settles at
// addition / subtraction when the subtraction rate is positive. With 5 and 0.1 that level is 50; a
// pool of 20 still gains 5 - 2 = 3.
void NutrientPoolFunction::calculate(float *y, float *d)
{
    if (!indicesReady())
        return;
    setDerivative(d, 0, mAddition->getFloat() - mSubtraction->getFloat() * var(y, 0));
}

// ---- Nutrient Cycle A ----

NutrientCycleAFunction::NutrientCycleAFunction(const jovString &nickname, VisibleModel *model, ModelSite *site)
    : SiteFunction("Nutrient Cycle A", nickname, model, site)
{
    setNumVariables(2);
    initParameters();
}

void NutrientCycleAFunction::initParameters()
{
    mAddition = ownFloat("Addition rate", 1.0f);
    mSubtraction = ownFloat("Subtraction rate", 1.0f);
    mSourceFactor = ownFloat("Source factor", 0.01f);
    addFunctionVariable("Nutrient trait", 0);
    addFunctionVariable("Nutrient source trait", 1);
}

// The pool receives the constant addition plus a share x of the source, and loses a part of its
// own content. With a factor of 0.01, a source of 200, addition 1, subtraction 0.1 and a pool of
// 10, x is 2 and the pool changes by 1 + 2 - 1 = 2 while the source loses 2. What the pool loses
// does not return to the source.
void NutrientCycleAFunction::calculate(float *y, float *d)
{
    if (!indicesReady())
        return;
    // The same x is added to the pool and taken from the source, which keeps that exchange
    // balanced.
    const float x = mSourceFactor->getFloat() * var(y, 1);
    setDerivative(d, 0, (mAddition->getFloat() + x) - mSubtraction->getFloat() * var(y, 0));
    setDerivative(d, 1, -x);
}

// ---- the transfer kinds ----

namespace {
// The one place where the transfer kinds write their results. It indexes d directly, so the caller
// must have checked indicesReady first. Values are assigned in sequence, so if two slots were
// mapped to the same index the later line would win.
void transferAssign(float *d, const std::vector<int> &indices, float flow)
{
    d[indices[TransferSource]] = -flow;
    d[indices[TransferDestination]] = flow;
    // The flow slot has the sign of the destination, so it counts upwards by what leaves the
    // source and downwards when a negative flow runs backwards.
    d[indices[TransferFlow]] = flow;
}
} // namespace

ConstantChangeFunction::ConstantChangeFunction(const jovString &nickname, VisibleModel *model, ModelSite *site)
    : SiteFunction("Constant Change", nickname, model, site)
{
    setNumVariables(3);
    initParameters();
}

void ConstantChangeFunction::initParameters()
{
    mConstant = ownFloat("Constant", 1.0f);
    // The slot constants used here are the ones transferAssign uses to pick indices, so the
    // registration and that helper have to agree. The other transfer kinds register their slots in
    // the same way.
    addFunctionVariable("Source site trait", TransferSource);
    addFunctionVariable("Destination site trait", TransferDestination);
    addFunctionVariable("Flow site trait", TransferFlow);
}

// The flow ignores the stores, so it goes on at the same rate when the source is already empty. A
// negative constant moves the amount from destination to source.
void ConstantChangeFunction::calculate(float *, float *d)
{
    if (indicesReady())
        transferAssign(d, getVariableIndices(), mConstant->getFloat());
}

ExpDecayFunction::ExpDecayFunction(const jovString &nickname, VisibleModel *model, ModelSite *site)
    : SiteFunction("Exponential Decay", nickname, model, site)
{
    setNumVariables(3);
    initParameters();
}

void ExpDecayFunction::initParameters()
{
    mDecayRate = ownFloat("Decay rate", 1.0f);
    addFunctionVariable("Source site trait", TransferSource);
    addFunctionVariable("Destination site trait", TransferDestination);
    addFunctionVariable("Flow site trait", TransferFlow);
}

// The flow is a fixed fraction of the source: a rate of 0.1 and a store of 50 move 5. It shrinks
// along with the source and stops when the source is zero.
void ExpDecayFunction::calculate(float *y, float *d)
{
    if (indicesReady())
        transferAssign(d, getVariableIndices(), mDecayRate->getFloat() * var(y, TransferSource));
}

VariableDecayThresholdFunction::VariableDecayThresholdFunction(const jovString &nickname, VisibleModel *model,
                                                               ModelSite *site)
    : SiteFunction("Variable Decay with Threshold", nickname, model, site)
{
    setNumVariables(3);
    initParameters();
}

void VariableDecayThresholdFunction::initParameters()
{
    mMaxRate = ownFloat("Maximum decay rate", 1.0f);
    mThreshold = ownFloat("Threshold store", 1.0f);
    addFunctionVariable("Source site trait", TransferSource);
    addFunctionVariable("Destination site trait", TransferDestination);
    addFunctionVariable("Flow site trait", TransferFlow);
}

// Below the threshold the rate itself grows with the store, so the flow rises with the square of
// x; from the threshold on it is plain proportional decay. With a maximum rate of 0.2 and a
// threshold of 100, a store of 50 has rate 0.1 and flow 5, and a store of 200 has rate 0.2 and
// flow 40.
void VariableDecayThresholdFunction::calculate(float *y, float *d)
{
    if (!indicesReady())
        return;
    const float x = var(y, TransferSource);
    const float threshold = mThreshold->getFloat();
    const float maxRate = mMaxRate->getFloat();
    // The division is reached only when the threshold is larger than a positive x, so the divisor
    // cannot be zero. Both branches give maxRate at x = threshold, so the rate has no jump there.
    const float rate = (x > 0.0f && threshold > x) ? (maxRate / threshold) * x : maxRate;
    transferAssign(d, getVariableIndices(), x * rate);
}

TwoStoreLogisticFlowFunction::TwoStoreLogisticFlowFunction(const jovString &nickname, VisibleModel *model,
                                                           ModelSite *site)
    : SiteFunction("Two Store Logistic Flow", nickname, model, site)
{
    setNumVariables(3);
    initParameters();
}

void TwoStoreLogisticFlowFunction::initParameters()
{
    mFlowRate = ownFloat("Flow rate", 1.0f);
    mMinCapacity = ownFloat("Minimum carrying capacity", 1.0f);
    mCapacityCoefficient = ownFloat("Carrying capacity coefficient", 1.0f);
    addFunctionVariable("Source site trait", TransferSource);
    addFunctionVariable("Destination site trait", TransferDestination);
    addFunctionVariable("Flow site trait", TransferFlow);
}

// The destination grows logistically at the expense of the source, and its capacity rises with the
// source. With a minimum of 10, a coefficient of 0.5 and a source of 100 the capacity is 60; a
// destination of 30 then has a share of 0.5, and a flow rate of 0.2 moves 3. An empty destination
// gives zero flow, so it needs a starting amount.
void TwoStoreLogisticFlowFunction::calculate(float *y, float *d)
{
    if (!indicesReady())
        return;
    const float s = var(y, TransferSource);
    const float t = var(y, TransferDestination);
    const float capacity = mMinCapacity->getFloat() + mCapacityCoefficient->getFloat() * s;
    // A destination above its capacity makes the share negative, and with a positive flow rate
    // material then runs back to the source. The capacity is a divisor and must be non-zero.
    const float share = 1.0f - t / capacity;
    float flow = float(double(mFlowRate->getFloat() * t) * double(share));
    // The flow is limited to the whole source, so a step of one time unit cannot take more than is
    // there: a source of 2 with a computed flow of 3 gives 2.
    if (s < flow)
        flow = s;
    transferAssign(d, getVariableIndices(), flow);
}

// ---- Soil Nutrient Leach ----

SoilNutrientLeachFunction::SoilNutrientLeachFunction(const jovString &nickname, VisibleModel *model,
                                                     ModelSite *site)
    : SiteFunction("Soil Nutrient Leach", nickname, model, site)
{
    setNumVariables(3);
    initParameters();
}

void SoilNutrientLeachFunction::initParameters()
{
    mRateVegetation = ownFloat("Leach rate (vegetation)", 0.01f);
    mRateNoVegetation = ownFloat("Leach rate (no vegetation)", 0.02f);
    mVegetation = ownSpecies("Vegetation species");
    mAreaTrait = ownSiteTrait("Vegetation area trait");
    mThresholdDensity = ownFloat("Threshold vegetation density", 0.01f, true, 0.0f, 1e37f);
    mDestinationSize = ownSiteTrait("Destination size trait");
    addFunctionVariable("Soil nutrient trait", 0);
    addFunctionVariable("Leach destination trait", 1);
    addFunctionVariable("Flow site trait", 2);
}

// The method picks one of two leach rates from the state of the vegetation and removes that
// fraction of the soil nutrient. The vegetation is judged by a head count and an area trait, which
// lie outside the three slots.
void SoilNutrientLeachFunction::calculate(float *y, float *d)
{
    if (!indicesReady())
        return;
    const int n = populationOnOwnSite(mVegetation->getSpecies());
    const float area = siteTraitValue(mAreaTrait, true);
    float rate = mRateVegetation->getFloat();
    // Testing the area first keeps the density from being divided by zero; without an area, any
    // plant at all selects the vegetation rate. With 5 plants on an area of 1000 the density is
    // 0.005, below the default threshold of 0.01, so the rate for bare ground applies.
    if (n <= 0 || (area > 0.0f && mThresholdDensity->getFloat() > float(n) / area))
        rate = mRateNoVegetation->getFloat();
    const float leached = var(y, 0) * rate;
    const float size = siteTraitValue(mDestinationSize, true);
    setDerivative(d, 0, -leached);
    // The destination gets a converted value, not the amount the soil loses: 12 leached from an
    // area of 100 into a size of 50 arrives as 1 * 2 = 2. Slots 0 and 1 therefore do not cancel,
    // and the flow slot keeps the unconverted amount. The destination size must be non-zero.
    setDerivative(d, 1, (leached / 12.0f) * (area / size));
    setDerivative(d, 2, leached);
}

// ---- Tree Soil Precipitation Nitrogen ----

TreeSoilPrecipNFunction::TreeSoilPrecipNFunction(const jovString &nickname, VisibleModel *model, ModelSite *site)
    : SiteFunction("Tree Soil Precipitation Nitrogen", nickname, model, site)
{
    setNumVariables(3);
    initParameters();
}

void TreeSoilPrecipNFunction::initParameters()
{
    mTrees = ownSpecies("Tree species");
    mNInPrecipitation = ownFloat("N in precipitation", 1.0f);
    mProportionAbsorbed = ownFloat("Proportion precip N absorbed by trees", 1.0f);
    mPrecipitation = ownSiteTrait("Precipitation trait");
    addFunctionVariable("Soil nutrient trait", 0);
    addFunctionVariable("Tree nutrient trait", 1);
    addFunctionVariable("Flow site trait", 2);
}

// Nitrogen arriving with precipitation is divided between soil and trees, without regard to what
// either already holds. With precipitation 10, content 0.2 and a proportion of 0.25, 2 units
// arrive, of which the trees get 0.5 and the soil 1.5. The flow slot records the full 2.
void TreeSoilPrecipNFunction::calculate(float *y, float *d)
{
    (void)y;
    if (!indicesReady())
        return;
    // Without a precipitation trait there is no precipitation.
    float precipitation = 0.0f;
    SimulationSite *running = runningSiteOf(mPrecipitation->getSite());
    if (running && mPrecipitation->getTrait())
        precipitation = running->getQuantTraitValue(mPrecipitation->getTrait());
    const float nitrogen = precipitation * mNInPrecipitation->getFloat();
    const int trees = populationOnOwnSite(mTrees->getSpecies());
    float soil = nitrogen;
    float tree = 0.0f;
    // Without a tree on the site the starting values stand and the soil gets everything.
    if (trees >= 1) {
        // The clamp to 0 to 1 keeps both parts from having the opposite sign to the input, and
        // they still add up to it.
        float p = mProportionAbsorbed->getFloat();
        if (p < 0.0f)
            p = 0.0f;
        else if (p > 1.0f)
            p = 1.0f;
        tree = nitrogen * p;
        soil = (1.0f - p) * nitrogen;
    }
    setDerivative(d, 0, soil);
    setDerivative(d, 1, tree);
    setDerivative(d, 2, nitrogen);
}

// ---- Nutrient Uptake ----

NutrientUptakeFunction::NutrientUptakeFunction(const jovString &nickname, VisibleModel *model, ModelSite *site)
    : SiteFunction("Nutrient Uptake", nickname, model, site)
{
    setNumVariables(2);
    initParameters();
}

void NutrientUptakeFunction::initParameters()
{
    mUptakeRate = ownFloat("Uptake rate", 1.0f);
    mUptakeK = ownFloat("Uptake K", 1.0f);
    mSpecies = ownSpecies("Species");
    mVolumeTrait = ownSiteTrait("Site volume trait");
    mVolume = ownFloat("Volume", 1.0f);
    addFunctionVariable("Nutrient trait", 0);
    addFunctionVariable("Uptake per individual trait", 1);
}

// Uptake per individual saturates with concentration: rate * c / (K + c), which is half the rate
// at c = K. With 20 units in a volume of 2, K = 10 and rate 4, c is 10 and the uptake is 2. Five
// individuals and a site volume of 10 then lower the nutrient by 1. Without a species nothing is
// written.
void NutrientUptakeFunction::calculate(float *y, float *d)
{
    Species *species = mSpecies->getSpecies();
    if (!indicesReady() || !species)
        return;
    const int n = populationOnOwnSite(species);
    const float c = var(y, 0) / mVolume->getFloat();
    float uptake = mUptakeRate->getFloat() * (c / (mUptakeK->getFloat() + c));
    // A negative nutrient value could make the uptake negative, which would have the organisms
    // release nutrient; it counts as no uptake instead.
    if (uptake < 0.0f)
        uptake = 0.0f;
    // This volume comes from a site trait and spreads the population's total, while the Volume
    // parameter above turns the nutrient into a concentration. They are separate settings, and
    // both are divisors.
    const float volume = siteTraitValue(mVolumeTrait, false);
    setDerivative(d, 0, -(float(n) * uptake) / volume);
    // The second slot holds the uptake of one individual, so it is neither multiplied by n nor
    // divided by the site volume.
    setDerivative(d, 1, uptake);
}

// ---- Nutrient Recycling ----

NutrientRecyclingFunction::NutrientRecyclingFunction(const jovString &nickname, VisibleModel *model,
                                                     ModelSite *site)
    : SiteFunction("Nutrient Recycling", nickname, model, site)
{
    setNumVariables(1);
    initParameters();
}

void NutrientRecyclingFunction::initParameters()
{
    mSpecies = ownSpecies("Species");
    mLossAmount = ownFloat("Reference nutrient loss amount", 1.0f);
    // This divides the reference loss in calculate, so it must be non-zero: a loss of 6 with a
    // ratio of 3 counts as 2 per individual.
    mNutrientRatio = ownFloat("Nutrient ratio", 1.0f);
    mVolumeTrait = ownSiteTrait("Site volume trait");
    addFunctionVariable("Nutrient trait", 0);
}

void NutrientRecyclingFunction::calculate(float *, float *d)
{
    Species *species = mSpecies->getSpecies();
    if (!indicesReady() || !species)
        return;
    const int n = populationOnOwnSite(species);
    const float volume = siteTraitValue(mVolumeTrait, false);
    setDerivative(d, 0, -(float(n) * (mLossAmount->getFloat() / mNutrientRatio->getFloat())) / volume);
}

// ---- Multi Nutrient Uptake Stoichiometry ----

MultiNutrientUptakeStoichiometryFunction::MultiNutrientUptakeStoichiometryFunction(const jovString &nickname,
                                                                                   VisibleModel *model,
                                                                                   ModelSite *site)
    : SiteFunction("Multi Nutrient Uptake Stoichiometry", nickname, model, site)
{
    setNumVariables(6);
    initParameters();
}

void MultiNutrientUptakeStoichiometryFunction::initParameters()
{
    mSpecies = ownSpecies("Species");
    mVolumeTrait = ownSiteTrait("Site volume trait");
    mVolume = ownFloat("Volume", 1.0f);
    // The ratios start at 0, and a third ratio that is not positive switches nutrient 3 off in
    // calculate. The first two nutrients can then be used alone.
    for (int i = 0; i < 3; ++i)
        mRatio[i] = ownFloat("Nutrient " + jovString::stringFromInt(i + 1) + " ratio", 0.0f);
    for (int i = 0; i < 3; ++i)
        mRate[i] = ownFloat("Nutrient " + jovString::stringFromInt(i + 1) + " uptake rate", 1.0f);
    for (int i = 0; i < 3; ++i)
        mK[i] = ownFloat("Nutrient " + jovString::stringFromInt(i + 1) + " uptake K", 1.0f);
    for (int i = 0; i < 3; ++i)
        addFunctionVariable("Nutrient " + jovString::stringFromInt(i + 1) + " trait", i);
    // Slots 0 to 2 hold the nutrients and slots 3 to 5 the uptake per individual in the same
    // order, so nutrient i pairs with slot 3 + i.
    for (int i = 0; i < 3; ++i)
        addFunctionVariable("Nutrient " + jovString::stringFromInt(i + 1) + " uptake", 3 + i);
}

// Each nutrient first gets its own saturating uptake, as in NutrientUptakeFunction. The uptakes
// are then trimmed so that a2 / a1 and a3 / a1 fit r12 and r13. Trimming lowers values and does
// not raise them, so the scarcest nutrient limits the others.
void MultiNutrientUptakeStoichiometryFunction::calculate(float *y, float *d)
{
    if (!indicesReady())
        return;
    const float r1 = mRatio[0]->getFloat();
    const float r2 = mRatio[1]->getFloat();
    const float r3 = mRatio[2]->getFloat();
    const float r12 = r1 / r2;
    // The fallback merely avoids dividing by a zero r3; r13 is used below only when r3 is
    // positive.
    const float r13 = r3 > 0.0f ? r1 / r3 : r1;
    Species *species = mSpecies->getSpecies();
    if (!species)
        return;
    const int n = populationOnOwnSite(species);
    // With no individuals the method stops before writing, so the uptake slots get no value from
    // this call either.
    if (n == 0)
        return;
    const float volume = mVolume->getFloat();
    float uptake[3] = {0.0f, 0.0f, 0.0f};
    for (int i = 0; i < 3; ++i) {
        // Nutrient 3 is skipped when switched off, and its uptake stays at the initial 0.
        if (i == 2 && !(r3 > 0.0f))
            break;
        const float c = var(y, i) / volume;
        uptake[i] = mRate[i]->getFloat() * c / (mK[i]->getFloat() + c);
        if (uptake[i] < 0.0f)
            uptake[i] = 0.0f;
    }
    // These are references into uptake, so the trimming below changes the array itself.
    float &a1 = uptake[0];
    float &a2 = uptake[1];
    float &a3 = uptake[2];
    // a1 is the divisor in the ratio tests, so they run only when it is positive.
    if (a1 > 0.0f) {
        if (r2 > 0.0f) {
            // Whichever of the two is in excess is cut. With r12 = 2, a1 = 3 and a2 = 4 the
            // quotient 1.33 is too low, so a1 drops to 2.
            if (a2 / a1 < r12)
                a1 = a2 / r12;
            else if (a2 / a1 > r12)
                a2 = r12 * a1;
        }
        if (r3 > 0.0f && a3 / a1 < r13) {
            // Lowering a1 for nutrient 3 upsets the match just made with nutrient 2, so a2 has to
            // be checked again. Continuing with a1 = 2, a2 = 4, r13 = 1 and a3 = 1, a1 drops to 1
            // and a2 is then cut to 2.
            a1 = a3 / r13;
            if (a2 / a1 > r12)
                a2 = r12 * a1;
        } else if (r3 > 0.0f && a3 / a1 > r13) {
            a3 = r13 * a1;
        }
    }
    const float v = siteTraitValue(mVolumeTrait, false);
    const float count = float(n);
    // The pools lose the uptake of the whole population spread over the site volume, while slots 3
    // to 5 below receive the amount for one individual.
    setDerivative(d, 0, -(count * a1) / v);
    setDerivative(d, 1, -(count * a2) / v);
    // When nutrient 3 is off, slots 2 and 5 are not written at all.
    if (r3 > 0.0f) {
        setDerivative(d, 2, -(count * a3) / v);
        setDerivative(d, 3, a1);
        setDerivative(d, 4, a2);
        setDerivative(d, 5, a3);
    } else {
        setDerivative(d, 3, a1);
        setDerivative(d, 4, a2);
    }
}

} // namespace ZylModel
