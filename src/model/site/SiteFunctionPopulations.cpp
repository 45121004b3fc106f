// Site function kinds for population-level dynamics kept in site traits:
// growth, predator and prey, grass growth, the epidemic compartments, one
// generation of a two-allele locus, the global carbon cycle and a membrane
// compartment of an excitable cell.

#include "model/site/SiteFunctionKinds.h"

#include "model/core/ModelSite.h"
#include "model/core/SimulationSite.h"
#include "model/organism/Draws.h"
#include "model/organism/Trait.h"
#include "model/param/ScalarParameters.h"
#include "model/param/StringParameters.h"
#include "model/param/TraitParameters.h"

#include "jovTools/calc/jovRandom.h"

#include <cmath>

namespace ZylModel {

using jovTools::jovString;

// ---- Exponential Growth ----

ExponentialGrowthFunction::ExponentialGrowthFunction(const jovString &nickname, VisibleModel *model, ModelSite *site)
    : SiteFunction("Exponential Growth", nickname, model, site)
{
    // One slot is declared here and initParameters fills it as index 0; the index passed to var
    // and setDerivative is this slot number, so the count and the indices have to change together.
    setNumVariables(1);
    initParameters();
}

void ExponentialGrowthFunction::initParameters()
{
    mGrowthRate = ownFloat("Growth rate", 1.0f);
    addFunctionVariable("Population size", 0);
}

// The derivative is the current size times the rate, so a size of 10 with a rate of 0.5 gives 5. A
// size of zero gives no change, and a negative rate makes the population shrink.
void ExponentialGrowthFunction::calculate(float *y, float *d)
{
    // Until the indices are ready, d is left untouched rather than set to zero. The other
    // calculate methods start with the same test.
    if (indicesReady())
        setDerivative(d, 0, var(y, 0) * mGrowthRate->getFloat());
}

// ---- Logistic Growth ----

LogisticGrowthFunction::LogisticGrowthFunction(const jovString &nickname, VisibleModel *model, ModelSite *site)
    : SiteFunction("Logistic Growth", nickname, model, site)
{
    setNumVariables(3);
    initParameters();
}

void LogisticGrowthFunction::initParameters()
{
    mGrowthRate = ownFloat("Growth rate", 1.0f);
    mCapacity = ownFloat("Carrying capacity", 1.0f);
    // With the default of 0 the second population has no effect on growth, although its slot is
    // still read.
    mCompetition = ownFloat("Competition coefficient", 0.0f);
    addFunctionVariable("Population size", 0);
    addFunctionVariable("Population 2 size", 1);
    addFunctionVariable("Flow site trait", 2);
}

// Growth is rate * n1 scaled by the share of capacity still free, after both populations have
// taken their part. With rate 1, capacity 100, n1 = 20, competition 0.5 and n2 = 40 the free share
// is (100 - 20 - 20) / 100 = 0.6, so growth is 12. Population 2 is read but gets no derivative
// here, so its own dynamics have to come from elsewhere.
void LogisticGrowthFunction::calculate(float *y, float *d)
{
    if (!indicesReady())
        return;
    const float n1 = var(y, 0);
    const float n2 = var(y, 1);
    // The free share is divided by k, so the capacity has to be non-zero.
    const float k = mCapacity->getFloat();
    const float growth = (mGrowthRate->getFloat() * n1) * (((k - n1) - mCompetition->getFloat() * n2) / k);
    setDerivative(d, 0, growth);
    // The flow trait receives the same net growth as the population. It therefore falls when the
    // two populations together exceed the capacity and growth turns negative.
    setDerivative(d, 2, growth);
}

// ---- Lotka-Volterra ----

LV_PredatorFunction::LV_PredatorFunction(const jovString &nickname, VisibleModel *model, ModelSite *site)
    : SiteFunction("Lotka-Volterra Predator", nickname, model, site)
{
    setNumVariables(2);
    initParameters();
}

void LV_PredatorFunction::initParameters()
{
    mPredationRate = ownFloat("Predation rate", 1.0f);
    mConversion = ownFloat("Conversion factor", 1.0f);
    mDeathRate = ownFloat("Predator death rate", 1.0f);
    // The slot order is the reverse of the one in LV_PreyFunction: here the predator is slot 0 and
    // the prey slot 1. In both kinds slot 0 is the population whose derivative is written.
    addFunctionVariable("Predator abundance trait", 0);
    addFunctionVariable("Prey abundance trait", 1);
}

// Gain is predation * conversion * predators * prey, and loss is proportional to the predators
// alone. With predation 0.1, conversion 0.5, death rate 0.2, 10 predators and 40 prey, the result
// is 20 - 2 = 18. The prey is not reduced here; that is the job of LV_PreyFunction working on the
// same two traits.
void LV_PredatorFunction::calculate(float *y, float *d)
{
    if (!indicesReady())
        return;
    const float predators = var(y, 0);
    const float prey = var(y, 1);
    setDerivative(d, 0,
                  (((mPredationRate->getFloat() * mConversion->getFloat()) * predators) * prey) -
                      predators * mDeathRate->getFloat());
}

LV_PreyFunction::LV_PreyFunction(const jovString &nickname, VisibleModel *model, ModelSite *site)
    : SiteFunction("Lotka-Volterra Prey", nickname, model, site)
{
    setNumVariables(2);
    initParameters();
}

void LV_PreyFunction::initParameters()
{
    // LV_PredatorFunction has a predation rate parameter of its own. The two need the same value
    // if the prey eaten here are to match the prey that feed the predators there.
    mPredationRate = ownFloat("Predation rate", 1.0f);
    mGrowthRate = ownFloat("Prey growth rate", 1.0f);
    mDensityDependence = ownBool("Use density dependence?", false);
    mCapacity = ownFloat("Carrying capacity", 1.0f, true, 0.0f, 1e37f);
    addFunctionVariable("Prey abundance trait", 0);
    addFunctionVariable("Predator abundance trait", 1);
}

// Growth, optionally damped by density, minus the prey eaten. With 40 prey, 10 predators and a
// predation rate of 0.1 the loss is 40; the predator function turns the same 40 into new predators
// through its conversion factor.
void LV_PreyFunction::calculate(float *y, float *d)
{
    if (!indicesReady())
        return;
    const float prey = var(y, 0);
    const float predators = var(y, 1);
    // The capacity is read only when density dependence is on, so its value does not matter
    // otherwise. With 25 prey and a capacity of 100 the factor is 0.75; above the capacity it
    // becomes negative and the growth term turns into a loss.
    const float factor = mDensityDependence->getBool() ? 1.0f - prey / mCapacity->getFloat() : 1.0f;
    setDerivative(d, 0, ((mGrowthRate->getFloat() * prey) * factor) - (prey * mPredationRate->getFloat()) * predators);
}

// ---- Grass Growth ----

GrassGrowthFunction::GrassGrowthFunction(const jovString &nickname, VisibleModel *model, ModelSite *site)
    : SiteFunction("Grass Growth", nickname, model, site)
{
    setNumVariables(1);
    initParameters();
}

void GrassGrowthFunction::initParameters()
{
    mA = ownFloat("A", 1.0f);
    mB = ownFloat("B", 1.0f);
    mC = ownFloat("C", 1.0f);
    mD = ownFloat("D", 1.0f);
    mTemperature = ownFloat("Temperature", 1.0f, false, 0.0f, 1e37f);
    mNoise = ownFloat("Noise", 1.0f, false, 0.0f, 1e37f);
    addFunctionVariable("Trait", 0);
}

// The rate is the cubic A + B*t + C*t^2 + D*t^3 in temperature, with random noise in proportion to
// it. The current trait value is not used, so growth does not slow down as the trait gets larger.
// Because of the random draw, two calls with the same parameters can give different derivatives.
void GrassGrowthFunction::calculate(float *, float *d)
{
    if (!indicesReady())
        return;
    const float t = mTemperature->getFloat();
    const float g = ((mB->getFloat() * t + mA->getFloat()) + mC->getFloat() * t * t) + mD->getFloat() * t * t * t;
    // The number is drawn even when the noise is 0, so changing the noise setting does not shift
    // the sequence of draws seen by other users of the generator.
    const float u = Draws::random01();
    // Subtracting 0.5 centres the noise on g. With g = 6, noise 0.2 and u = 0.75 the result is 6 +
    // 0.2 * 0.25 * 6 = 6.3; with noise 0 it is g itself.
    setDerivative(d, 0, float(double(g) + double(mNoise->getFloat()) * ((double(u) - 0.5) * double(g))));
}

// ---- the epidemic compartments ----

SusceptibleFunction::SusceptibleFunction(const jovString &nickname, VisibleModel *model, ModelSite *site)
    : SiteFunction("Susceptibles", nickname, model, site)
{
    setNumVariables(5);
    initParameters();
}

void SusceptibleFunction::initParameters()
{
    // InfectedFunction holds its own transmission rate with the same default. Both must be changed
    // together, or the people leaving this compartment will not equal those entering the infected
    // one.
    mTransmission = ownFloat("Transmission rate", 0.001f, true, 0.0f, 1e37f);
    mBirthRate = ownFloat("Birth rate", 0.0f, true, 0.0f, 1e37f);
    mDeathRate = ownFloat("Death rate", 0.0f, true, 0.0f, 1e37f);
    addFunctionVariable("Susceptibles trait", 0);
    addFunctionVariable("Infecteds trait", 1);
    addFunctionVariable("Recovereds trait", 2);
    addFunctionVariable("New susceptibles trait", 3);
    addFunctionVariable("Dead susceptibles trait", 4);
}

// Births come from all three compartments and enter as susceptibles; infections follow the product
// of infecteds and susceptibles, not divided by the total population. With s = 900, i = 100, r =
// 0, transmission 0.001, birth rate 0.02 and death rate 0.01, there are 20 births, 90 infections
// and 9 deaths, giving -79. The infected and recovered slots are read but not written.
void SusceptibleFunction::calculate(float *y, float *d)
{
    if (!indicesReady())
        return;
    const float s = var(y, 0);
    const float i = var(y, 1);
    const float r = var(y, 2);
    const float births = ((s + i) + r) * mBirthRate->getFloat();
    const float deaths = mDeathRate->getFloat() * s;
    const float infections = (i * mTransmission->getFloat()) * s;
    setDerivative(d, 0, (births - infections) - deaths);
    // Births and deaths go into separate traits because the net change in slot 0 hides them.
    setDerivative(d, 3, births);
    setDerivative(d, 4, deaths);
}

InfectedFunction::InfectedFunction(const jovString &nickname, VisibleModel *model, ModelSite *site)
    : SiteFunction("Infecteds", nickname, model, site)
{
    setNumVariables(4);
    initParameters();
}

void InfectedFunction::initParameters()
{
    mTransmission = ownFloat("Transmission rate", 0.001f, true, 0.0f, 1e37f);
    mDeathRate = ownFloat("Death rate", 0.0f, true, 0.0f, 1e37f);
    // RecoveredFunction has a matching parameter with the same default. Unequal values would
    // create or lose people between the two compartments.
    mRecoveryRate = ownFloat("Recovery rate", 0.01f, true, 0.0f, 1e37f);
    addFunctionVariable("Susceptibles trait", 0);
    addFunctionVariable("Infecteds trait", 1);
    addFunctionVariable("New infecteds trait", 2);
    addFunctionVariable("Dead infecteds trait", 3);
}

// Infections come in from the susceptibles, recoveries and deaths go out. With s = 900, i = 100,
// transmission 0.001, recovery 0.01 and death rate 0.02 the net change is 90 - 1 - 2 = 87. Slot 0
// is an input here; the susceptibles are lowered by SusceptibleFunction, which computes the same
// infection product.
void InfectedFunction::calculate(float *y, float *d)
{
    if (!indicesReady())
        return;
    const float s = var(y, 0);
    const float i = var(y, 1);
    const float infections = (mTransmission->getFloat() * i) * s;
    const float deaths = mDeathRate->getFloat() * i;
    const float recoveries = i * mRecoveryRate->getFloat();
    // Recoveries have no trait of their own in this kind; RecoveredFunction records them as its
    // new recovereds.
    setDerivative(d, 1, (infections - recoveries) - deaths);
    setDerivative(d, 2, infections);
    setDerivative(d, 3, deaths);
}

RecoveredFunction::RecoveredFunction(const jovString &nickname, VisibleModel *model, ModelSite *site)
    : SiteFunction("Recovereds", nickname, model, site)
{
    setNumVariables(4);
    initParameters();
}

void RecoveredFunction::initParameters()
{
    mRecoveryRate = ownFloat("Recovery rate", 0.01f, true, 0.0f, 1e37f);
    mDeathRate = ownFloat("Death rate", 0.0f, true, 0.0f, 1e37f);
    addFunctionVariable("Infecteds trait", 0);
    addFunctionVariable("Recovereds trait", 1);
    addFunctionVariable("New recovereds trait", 2);
    addFunctionVariable("Dead recovereds trait", 3);
}

// Recoveries are computed from the infected slot, not from the recovereds, and repeat the product
// that InfectedFunction subtracts. Neither this kind nor SusceptibleFunction has a term leading
// back to the susceptibles, so recovery gives lasting immunity.
void RecoveredFunction::calculate(float *y, float *d)
{
    if (!indicesReady())
        return;
    const float recoveries = var(y, 0) * mRecoveryRate->getFloat();
    const float deaths = var(y, 1) * mDeathRate->getFloat();
    setDerivative(d, 1, recoveries - deaths);
    setDerivative(d, 2, recoveries);
    setDerivative(d, 3, deaths);
}

// ---- Allele Frequencies ----

AlleleFrequencyFunction::AlleleFrequencyFunction(const jovString &nickname, VisibleModel *model, ModelSite *site)
    : SiteFunction("Allele Frequencies", nickname, model, site)
{
    setNumVariables(5);
    initParameters();
}

void AlleleFrequencyFunction::initParameters()
{
    mFitness11 = ownFloat("Fitness A1_A1", 1.0f);
    mFitness12 = ownFloat("Fitness A1_A2", 1.0f);
    mFitness22 = ownFloat("Fitness A2_A2", 1.0f);
    // With the defaults, type Island, rate 1 and source 1, the local frequency is replaced by the
    // source and x becomes 1. Allele A1 is then fixed after one generation, so these values need
    // setting for any other outcome.
    mMigrationRate = ownFloat("Migration rate", 1.0f);
    mMigrationSource = ownFloat("Migration source", 1.0f);
    mMigrationType = ownString("Migration type", "Island");
    mMutation12 = ownFloat("Mutation A1_A2", 1.0f);
    mMutation21 = ownFloat("Mutation A2_A1", 1.0f);
    mPopulationSize = ownInt("Population size", 1);
    addFunctionVariable("Frequency A1", 0);
    addFunctionVariable("Frequency A2", 1);
    addFunctionVariable("Frequency A1_A1", 2);
    addFunctionVariable("Frequency A1_A2", 3);
    addFunctionVariable("Frequency A2_A2", 4);
}

// One whole generation is computed per call: allele frequency from the genotypes, then mutation,
// migration, selection, and random sampling of n individuals. The order matters, since each stage
// works on the frequency left by the one before. The derivatives are new value minus old value, so
// a step of one time unit replaces the old frequencies by the new ones, while a shorter step moves
// part of the way.
void AlleleFrequencyFunction::calculate(float *y, float *d)
{
    const int n = mPopulationSize->getInt();
    // No population, no generation: the frequencies would divide by zero.
    if (!indicesReady() || n < 1)
        return;
    const float p = var(y, 0);
    const float q = var(y, 1);
    float old[5] = {p, q, var(y, 2), var(y, 3), var(y, 4)};
    float g11 = old[2];
    float g12 = old[3];
    float g22 = old[4];
    const float sum = p + q;
    // When the two allele frequencies do not add up to 1, the genotype traits are ignored and
    // rebuilt from p alone with the Hardy-Weinberg proportions. For p = 0.6 and q = 0 this gives
    // 0.36, 0.48 and 0.16. The tolerance of 0.001 lets ordinary float rounding pass.
    if (sum < 0.999f || sum > 1.001f) {
        // The value is clamped at zero because a p above 1 would make it negative.
        float other = 1.0f - p;
        if (other < 0.0f)
            other = 0.0f;
        g11 = p * p;
        g12 = 2.0f * p * other;
        g22 = other * other;
        if (q < 0.0f) {
            old[1] = other;
            old[2] = g11;
            old[3] = g12;
            old[4] = g22;
        }
    }
    const float numerator = 2.0f * g11 + g12;
    const float total = g11 + g12 + g22;
    // An A1_A1 individual carries two copies of A1 and a heterozygote one, hence the factor 2: (2
    // * 0.36 + 0.48) / 2 = 0.6. Dividing by the total allows genotype values that do not quite sum
    // to 1, but the total itself must not be zero.
    const float f = float(double(numerator) / (2.0 * double(total)));
    // A1 keeps the copies that do not mutate and gains the A2 copies that mutate back. With f =
    // 0.6 and rates of 0.1 and 0.05 the result is 0.54 + 0.02 = 0.56.
    const float mutated = f * (1.0f - mMutation12->getFloat()) + (1.0f - f) * mMutation21->getFloat();
    float x = mutated;
    const jovString &type = mMigrationType->getString();
    if (!type.IsEmpty() && type.toCString()[0] == 'I') {
        const float m = mMigrationRate->getFloat();
        // This is a weighted mean of source and local frequency. With m = 0.1, a source of 1 and a
        // local 0.56 it gives 0.1 + 0.504 = 0.604.
        x = float(double(m * mMigrationSource->getFloat()) + double(mutated) * (1.0 - double(m)));
    }
    // Random mating gives x^2, 2x(1 - x) and (1 - x)^2, each weighted by its fitness. With x = 0.5
    // and fitnesses 1, 1 and 0.5 the weights are 0.25, 0.5 and 0.125. Their sum w = 0.875 is the
    // mean fitness and the divisor that turns weights back into shares, so at least one present
    // genotype needs a positive fitness.
    const float a = x * x * mFitness11->getFloat();
    const double h = double(mFitness12->getFloat()) * ((1.0 - double(x)) * 2.0 * double(x));
    const float c = (1.0f - x) * (1.0f - x) * mFitness22->getFloat();
    const float w = float(double(a) + h + double(c));
    const float f11 = a / w;
    int n11 = 0;
    int n12 = 0;
    if (f11 >= 1.0f) {
        n11 = n;
    } else if (f11 > 0.0f) {
        n11 = jovRandom::randomBinomial(n, f11);
        if (n - n11 > 0) {
            // The second draw covers the individuals left after the first, so the heterozygote
            // share must be rescaled to that remainder. With shares 0.25 and 0.5 the probability
            // is 0.5 / 0.75, about 0.667; using 0.5 directly would give too few heterozygotes.
            const float f12 = float(double(float(h / double(w))) / double(1.0f - f11));
            n12 = jovRandom::randomBinomial(n - n11, f12);
        }
    }
    // The last genotype takes the remainder instead of a third draw, which keeps the three counts
    // summing to n.
    const int n22 = n - n11 - n12;
    const double twoN = 2.0 * double(n);
    const int k1 = int(double(float(double(2 * n11 + n12) / twoN)) * twoN);
    // Taking the A2 copies as the rest of 2n makes the two new allele frequencies add up to 1.
    const int k2 = 2 * n - k1;
    setDerivative(d, 0, float(double(k1) / twoN - double(old[0])));
    setDerivative(d, 1, float(double(k2) / twoN - double(old[1])));
    setDerivative(d, 2, float(n11) / float(n) - old[2]);
    setDerivative(d, 3, float(n12) / float(n) - old[3]);
    setDerivative(d, 4, float(n22) / float(n) - old[4]);
}

// ---- Global Carbon Cycle ----

namespace {
// These values index both kCarbonParameterNames and mF, so a new parameter needs its name at the
// same position in the table. CarbonParameterCount must stay last because it sizes the table and
// ends the loop in initParameters.
enum CarbonParameter {
    Biopump,
    FossilFactor,
    LandSink,
    Sedimentation,
    SoAtmCoef,
    SoAtmDen,
    SoAtmExp,
    TerrAtmCoef,
    TerrAtmDen,
    TerrAtmExp,
    AtmSoCoef,
    AtmSoDen,
    AtmSoExp,
    TerrSoilsRate,
    SoilsAtmCoef,
    SoilsAtmDen,
    SoilsAtmExp,
    PhotoCoef,
    PhotoDen,
    PhotoExp,
    RespCoef,
    RespDen,
    RespExp,
    OceanMixing,
    SoDoRate,
    DoSoRate,
    CarbonParameterCount
};

// A name missing from this list would still compile: the entries after it would shift by one and
// the last would be a null pointer.
const char *const kCarbonParameterNames[CarbonParameterCount] = {
    "Biopump",
    "Fossil fuel conversion factor",
    "Anthropogenic land sink",
    "Sedimentation",
    "SO to Atm rate coefficient",
    "SO to Atm rate base denominator",
    "SO to Atm rate exponent",
    "Terr to Atm rate coefficient",
    "Terr to Atm rate base denominator",
    "Terr to Atm rate exponent",
    "Atm to SO rate coefficient",
    "Atm to SO rate base denominator",
    "Atm to SO rate exponent",
    "Terr to Soils rate",
    "Soils to Atm rate coefficient",
    "Soils to Atm rate base denominator",
    "Soils to Atm rate exponent",
    "Photosynthesis rate coefficient",
    "Photosynthesis rate base denominator",
    "Photosynthesis rate exponent",
    "Plant respiration rate coefficient",
    "Plant respiration rate base denominator",
    "Plant respiration rate exponent",
    "Ocean mixing",
    "SO to DO rate",
    "DO to SO rate",
};

// The order must match the amounts array in CarbonCycleFunction::calculate, where the two are
// paired by index.
const char *const kCarbonTotalNames[9] = {
    "Atm to SO flow trait",     "SO to Atm flow trait",     "SO to DO flow trait",
    "DO to SO flow trait",      "Terr to Soils flow trait", "Soils to Atm flow trait",
    "Photosynthesis flow trait", "Plant respiration flow trait", "Wildfire flow trait",
};

// The flow is coefficient * (reservoir / denominator) ^ exponent: a coefficient of 2, a reservoir
// of 300, a denominator of 100 and an exponent of 2 give 18. An exponent of 0 gives the
// coefficient whatever the reservoir holds, even when it is empty. The denominator must be
// non-zero, and a negative ratio with a fractional exponent gives NaN.
float carbonPowerLaw(float coefficient, float reservoir, float denominator, float exponent)
{
    return float(double(coefficient) * std::pow(double(reservoir / denominator), double(exponent)));
}
} // namespace

CarbonCycleFunction::CarbonCycleFunction(const jovString &nickname, VisibleModel *model, ModelSite *site)
    : SiteFunction("Global Carbon Cycle", nickname, model, site)
{
    setNumVariables(7);
    initParameters();
}

void CarbonCycleFunction::initParameters()
{
    for (int i = 0; i < CarbonParameterCount; ++i) {
        // These three are used as plain amounts added to the balances, so 0 switches them off. The
        // others multiply, divide or act as exponents, and start at the neutral value 1.
        const bool zeroDefault = i == Biopump || i == LandSink || i == Sedimentation;
        mF[i] = ownFloat(kCarbonParameterNames[i], zeroDefault ? 0.0f : 1.0f);
    }
    for (int i = 0; i < 9; ++i)
        mTotals[i] = ownSiteTrait(kCarbonTotalNames[i]);
    addFunctionVariable("Atmospheric carbon trait", 0);
    addFunctionVariable("Surface ocean carbon trait", 1);
    addFunctionVariable("Deep ocean carbon trait", 2);
    addFunctionVariable("Soils carbon trait", 3);
    addFunctionVariable("Terrestrial carbon trait", 4);
    addFunctionVariable("Total fossil fuel use", 5);
    addFunctionVariable("Land use change carbon flux", 6);
}

// Flows are first computed from the current stores and then entered in the balances, so the five
// equations see the same state. Fossil fuel use and land use change are inputs that are read but
// get no derivative.
void CarbonCycleFunction::calculate(float *y, float *d)
{
    if (!indicesReady())
        return;
    auto p = [this](int i) { return mF[i]->getFloat(); };
    const float atm = var(y, 0);
    const float so = var(y, 1);
    const float deep = var(y, 2);
    const float soils = var(y, 3);
    const float terr = var(y, 4);
    const float fossilUse = var(y, 5);
    const float landUse = var(y, 6);

    const float photo = carbonPowerLaw(p(PhotoCoef), atm, p(PhotoDen), p(PhotoExp));
    const float resp = carbonPowerLaw(p(RespCoef), terr, p(RespDen), p(RespExp));
    const float soAtm = carbonPowerLaw(p(SoAtmCoef), so, p(SoAtmDen), p(SoAtmExp));
    const float terrAtm = carbonPowerLaw(p(TerrAtmCoef), terr, p(TerrAtmDen), p(TerrAtmExp));
    const float atmSo = carbonPowerLaw(p(AtmSoCoef), atm, p(AtmSoDen), p(AtmSoExp));
    const float soilsAtm = carbonPowerLaw(p(SoilsAtmCoef), soils, p(SoilsAtmDen), p(SoilsAtmExp));
    const float soDo = so * p(SoDoRate);
    const float doSo = deep * p(DoSoRate);
    const float terrSoils = terr * p(TerrSoilsRate);
    const float fossil = fossilUse * p(FossilFactor);
    const float biopump = p(Biopump);
    const float sedimentation = p(Sedimentation);
    const float landSink = p(LandSink);

    // Each flow between two stores appears once with a plus and once with a minus in these five
    // equations. Added together they leave fossil - sedimentation, the one gain from outside and
    // the one loss. A new flow between stores has to be entered on both sides to keep that
    // balance.
    setDerivative(d, 0, soAtm - atmSo - photo + resp + terrAtm + soilsAtm + fossil - landSink + landUse);
    setDerivative(d, 1, atmSo - soAtm + doSo - soDo - biopump);
    setDerivative(d, 2, soDo - doSo + biopump - sedimentation);
    setDerivative(d, 3, terrSoils - soilsAtm);
    setDerivative(d, 4, photo - resp - terrSoils - terrAtm + landSink - landUse);

    // The biological pump also moves carbon from surface to deep ocean, so it is counted in the SO
    // to DO total. Fossil, land use, land sink and sedimentation amounts have no total here.
    const float amounts[9] = {atmSo, soAtm, soDo + biopump, doSo, terrSoils, soilsAtm, photo, resp, terrAtm};
    // The totals are written straight into the running site instead of through d, so each call of
    // calculate adds the full amounts once, with no scaling by a time step. Calling it an extra
    // time changes the totals.
    for (int i = 0; i < 9; ++i) {
        Trait *trait = mTotals[i]->getTrait();
        SimulationSite *running = runningSiteOf(mTotals[i]->getSite());
        // A total is optional: an unset trait, a site that is not running or a trait of another
        // type skips this entry, and the remaining ones are still updated.
        if (!trait || !running || trait->getTraitType() != QuantTraitType)
            continue;
        running->setQuantTraitValue(trait->getName(), running->getQuantTraitValue(trait) + amounts[i]);
    }
}

// ---- UpdateCompartmentFunction ----

UpdateCompartmentFunction::UpdateCompartmentFunction(const jovString &nickname, VisibleModel *model, ModelSite *site)
    : SiteFunction("UpdateCompartmentFunction", nickname, model, site)
{
    setNumVariables(6);
    initParameters();
}

void UpdateCompartmentFunction::initParameters()
{
    mGk = ownFloat("gk", 1.0f);
    mGna = ownFloat("gna", 1.0f);
    mGleak = ownFloat("gleak", 1.0f);
    mGstim = ownFloat("gstim", 1.0f);
    mGspreadL = ownFloat("gspreadL", 1.0f);
    mGspreadR = ownFloat("gspreadR", 1.0f);
    mVk = ownFloat("vk", 1.0f);
    mVna = ownFloat("vna", 1.0f);
    mVleak = ownFloat("vleak", 1.0f);
    mC = ownFloat("C", 1.0f);
    mTs = ownFloat("ts", 1.0f);
    mTh = ownFloat("th", 1.0f);
    mTm = ownFloat("tm", 1.0f);
    mTn = ownFloat("tn", 1.0f);
    addFunctionVariable("V", 0);
    addFunctionVariable("Vleft", 1);
    addFunctionVariable("Vright", 2);
    addFunctionVariable("Hgate", 3);
    addFunctionVariable("Mgate", 4);
    addFunctionVariable("Ngate", 5);
}

namespace {
// Gate values are open fractions, and a numerical step can push them slightly outside 0 to 1. The
// clamp applies to the local copy used in the formulas; the trait itself is not corrected.
float compartmentUnitRange(float value)
{
    return value > 1.0f ? 1.0f : (value < 0.0f ? 0.0f : value);
}
} // namespace

// This follows the Hodgkin-Huxley form: a potential driven by potassium, sodium and leak currents,
// and three gates whose opening and closing rates depend on that potential. The left and right
// potentials couple the compartment to its neighbours and are read without being changed.
void UpdateCompartmentFunction::calculate(float *y, float *d)
{
    if (!indicesReady())
        return;
    const float v = var(y, 0);
    const float h = compartmentUnitRange(var(y, 3));
    const float m = compartmentUnitRange(var(y, 4));
    const float n = compartmentUnitRange(var(y, 5));
    const float vna = mVna->getFloat();
    // ts scales the potential and all three gates alike, so 0 freezes the compartment; th, tm and
    // tn scale one gate each on top of it.
    const float ts = mTs->getFloat();
    // Each term is a conductance times the distance of v from the potential at which that current
    // vanishes. The stimulus uses the sodium potential vna for this, and the spread terms use the
    // neighbours' potentials, so equal neighbours exchange nothing.
    const float current = mGk->getFloat() * n * n * n * n * (v - mVk->getFloat()) +
                          mGleak->getFloat() * (v - mVleak->getFloat()) + mGstim->getFloat() * (v - vna) +
                          mGna->getFloat() * m * m * m * (v - vna) * h + mGspreadR->getFloat() * (v - var(y, 2)) +
                          mGspreadL->getFloat() * (v - var(y, 1));
    // The minus sign pulls v towards those potentials. With only a leak of 0.3, v = -60, vleak =
    // -50, C = 1 and ts = 0.01, the current is -3 and v rises at 0.03. C is a divisor and must be
    // non-zero.
    setDerivative(d, 0, -(current / mC->getFloat() * ts));

    const double dv = double(v);
    const double hOpen = (1.0 - double(h)) * 0.07 * std::exp(double(-48.0f - v) / 20.0);
    const double hClose = double(h) * std::exp(double(v + 18.0f) / 10.0 - 1.0);
    setDerivative(d, 3, float((hOpen - hClose) * double(mTh->getFloat() * ts)));

    // Numerator and denominator change sign together at v = -29.7, so the opening rate is positive
    // on both sides of it. At v = -19.7 it is -1 / (e^-1 - 1), about 1.58, before the closed
    // fraction 1 - m is applied.
    const double mOpen = (1.0 - double(m)) * (-0.1 * (29.7 + dv)) / (std::exp((-29.7 - dv) / 10.0) - 1.0);
    // The closing term already carries its minus sign, which is why it is added below, whereas
    // hClose is positive and is subtracted. The same holds for nClose.
    const double mClose = double(m) * (-4.0 * std::exp((-54.7 - dv) / 18.0));
    setDerivative(d, 4, float((mOpen + mClose) * double(mTm->getFloat() * ts)));

    const double nOpen = (1.0 - double(n)) * (-0.01 * (45.7 + dv)) / (std::exp((-45.7 - dv) / 10.0) - 1.0);
    // At v = -55.7 the exponential is 1, so n = 0.4 closes at 0.4 * 0.125 = 0.05. Closing slows as
    // v rises.
    const double nClose = double(n) * (-0.125 * std::exp((-55.7 - dv) / 80.0));
    setDerivative(d, 5, float((nOpen + nClose) * double(mTn->getFloat() * ts)));
}

} // namespace ZylModel
