// Site rules that compute physical quantities into site traits: a planet's
// equilibrium temperature, albedo from temperature, a curve function of one
// trait, plant water potentials, the net heat gain of a spherical organism
// and a temperature estimate from CO2 and solar forcing.
//
// A site trait is usable when its site and trait are both set; output traits
// that are not usable are skipped.

#include "model/siterule/SiteRule.h"
#include "model/siterule/SiteRuleKinds.h"

#include "model/core/ModelSite.h"
#include "model/organism/Trait.h"
#include "model/param/ScalarParameters.h"
#include "model/param/StringParameters.h"
#include "model/param/TraitParameters.h"
#include "model/site/SimulationSiteImp.h"

#include "jovTools/calc/jovFunction.h"
#include "jovTools/calc/jovFunctionFloatValue.h"

#include <cmath>
#include <vector>

namespace ZylModel {

using jovTools::jovString;

namespace {

// Null stands for an unset site, an unset trait or a site that is not running as a
// SimulationSiteImp. A non-null result therefore also guarantees that the parameter's trait is
// set.
SimulationSiteImp *energySite(SiteTraitParameter *parameter)
{
    ModelSite *site = parameter->getSite();
    return site && parameter->getTrait() ? dynamic_cast<SimulationSiteImp *>(site->getSimulationSite()) : nullptr;
}

// Usable and quantitative.
bool energyQuant(SiteTraitParameter *parameter)
{
    // The order matters: the trait is dereferenced after energySite has made sure that it exists.
    return energySite(parameter) && parameter->getTrait()->getTraitType() == QuantTraitType;
}

// Makes no test of its own. Call it after energyQuant has returned true for the same parameter,
// otherwise a null site is dereferenced.
float energyRead(SiteTraitParameter *parameter)
{
    return energySite(parameter)->getQuantTraitValue(parameter->getTrait());
}

// An unusable trait is passed over silently, so rules with optional outputs can write to them
// without asking first.
void energyWrite(SiteTraitParameter *parameter, float value)
{
    if (SimulationSiteImp *site = energySite(parameter))
        site->setQuantTraitValue(parameter->getTrait(), value);
}

// Serves as the upper limit where a parameter has a lower bound but no natural upper one. It is
// still a finite float.
const float kEnergyHigh = 1e37f;

template <class Rule>
void addEnergyKind(const char *name)
{
    const jovString kind(name);
    SiteRule::kinds().add(kind, [kind](const jovString &nickname, VisibleModel *model, ModelSite *site) -> SiteRule * {
        return new Rule(kind, nickname, model, site);
    });
}

} // namespace

// Owns the parameters it declares through the owner's list.
class EnergySiteRuleBase : public SiteRule
{
public:
    using SiteRule::SiteRule;
    // Deletes through the jovValue base type, which lets parameters of different classes share one
    // list. Derived rules keep plain pointers to the same objects and must not delete them.
    ~EnergySiteRuleBase() override
    {
        for (jovTools::jovValue *parameter : mOwned)
            delete parameter;
    }

protected:
    // Adds the parameter and records its ownership in one step, so a derived constructor cannot
    // forget the second. Callers that pass false for bounded give 0 for both limits.
    FloatParameter *floatParam(const char *name, bool bounded, float lo, float hi, float value)
    {
        FloatParameter *parameter = addFloatParameter(name, bounded, lo, hi, value);
        mOwned.push_back(parameter);
        return parameter;
    }
    SiteTraitParameter *traitParam(const char *name)
    {
        SiteTraitParameter *parameter = addSiteTraitParameter(name);
        mOwned.push_back(parameter);
        return parameter;
    }
    // For parameters that were added directly and not through floatParam or traitParam. Call it
    // once per parameter: without it the parameter would not be deleted, and a second call would
    // delete it twice.
    void own(jovTools::jovValue *parameter) { mOwned.push_back(parameter); }

private:
    std::vector<jovTools::jovValue *> mOwned;
};

// Balances incoming against radiated energy and solves for temperature with a fourth root. Because
// of that root the result reacts weakly: four times the solar output raises the temperature by a
// factor of about 1.41, and twice the distance lowers it by the same factor.
class BlackbodySiteRule : public EnergySiteRuleBase
{
public:
    BlackbodySiteRule(const jovString &ruleName, const jovString &nickname, VisibleModel *model, ModelSite *site)
        : EnergySiteRuleBase(ruleName, nickname, model, site)
    {
        mSolar = floatParam("Solar output", true, 0.0f, kEnergyHigh, 100.0f);
        mDistance = floatParam("Distance to planet", true, 0.0f, kEnergyHigh, 1.0f);
        mAlbedo = floatParam("Planetary albedo", true, 0.0f, 1.0f, 0.0f);
        mAbsorption = floatParam("Atmospheric absorption", false, 0.0f, 0.0f, 0.0f);
        mTemperatureTrait = traitParam("Temperature site trait");
        mAlbedoTrait = traitParam("Albedo site trait");
        mAbsorptionTrait = traitParam("Absorption site trait");
    }
    bool doSiteRule(unsigned int) override
    {
        if (!energyQuant(mTemperatureTrait))
            return true;
        // A usable quantitative trait takes precedence over the parameter of the same meaning,
        // which serves as the fallback. This lets another rule, such as the one that derives
        // albedo from temperature, feed its result in here.
        const float albedo = energyQuant(mAlbedoTrait) ? energyRead(mAlbedoTrait) : mAlbedo->getFloat();
        const float absorption =
            energyQuant(mAbsorptionTrait) ? energyRead(mAbsorptionTrait) : mAbsorption->getFloat();
        const float d = float(double(mDistance->getFloat()) * 1.496e11);
        const float luminosity = float(double(mSolar->getFloat()) * 3.85e26);
        // The flux already includes the division by the radiation constant, so the fourth root
        // below yields the temperature directly. With a solar output of 1, a distance of 1, an
        // albedo of 0.3 and an absorption of 1, the flux is about 6.04e9, the product about 4.23e9
        // and the temperature about 255.
        const float flux = float(double(luminosity) / (50.2654824608 * double(d) * double(d) * 5.67e-8));
        const float product = (1.0f - albedo) * flux * absorption;
        energyWrite(mTemperatureTrait, float(std::pow(double(product), 0.25)));
        return true;
    }

private:
    FloatParameter *mSolar, *mDistance, *mAlbedo, *mAbsorption;
    SiteTraitParameter *mTemperatureTrait, *mAlbedoTrait, *mAbsorptionTrait;
};

// Gives the ice-covered albedo in the cold, the ice-free albedo in the warmth and a straight line
// between the two.
class AlbedoSiteRule : public EnergySiteRuleBase
{
public:
    AlbedoSiteRule(const jovString &ruleName, const jovString &nickname, VisibleModel *model, ModelSite *site)
        : EnergySiteRuleBase(ruleName, nickname, model, site)
    {
        mAlbedoTrait = traitParam("Albedo site trait");
        mTemperatureTrait = traitParam("Temperature site trait");
        mTemperature = floatParam("Temperature", true, 0.0f, kEnergyHigh, 0.0f);
        mFreeAlbedo = floatParam("Ice-free albedo", true, 0.0f, 1.0f, 0.0f);
        mFreeTemperature = floatParam("Ice-free temperature", true, 0.0f, kEnergyHigh, 0.0f);
        mIceAlbedo = floatParam("Ice-covered albedo", true, 0.0f, 1.0f, 0.0f);
        mIceTemperature = floatParam("Ice-covered temperature", true, 0.0f, kEnergyHigh, 0.0f);
    }
    bool doSiteRule(unsigned int) override
    {
        if (!energyQuant(mAlbedoTrait))
            return true;
        // The parameter is the fallback for a temperature trait that is not usable.
        float t = mTemperature->getFloat();
        // The temperature trait is read on the albedo trait's site.
        if (energyQuant(mTemperatureTrait))
            t = energySite(mAlbedoTrait)->getQuantTraitValue(mTemperatureTrait->getTrait());
        const float ti = mIceTemperature->getFloat();
        const float tf = mFreeTemperature->getFloat();
        const float ai = mIceAlbedo->getFloat();
        const float af = mFreeAlbedo->getFloat();
        float albedo;
        // With 0.6 at 260 for ice and 0.3 at 290 without it, a temperature of 275 gives 15 * (0.3
        // / 30) + 0.3 = 0.45. The two outer cases also protect the division: the last branch is
        // reached when ti < t < tf, so tf - ti is above 0 there. If the limits are equal or
        // swapped, the ice test wins.
        if (t <= ti)
            albedo = ai;
        else if (t >= tf)
            albedo = af;
        else
            albedo = (tf - t) * ((ai - af) / (tf - ti)) + af;
        energyWrite(mAlbedoTrait, albedo);
        return true;
    }

private:
    SiteTraitParameter *mAlbedoTrait, *mTemperatureTrait;
    FloatParameter *mTemperature, *mFreeAlbedo, *mFreeTemperature, *mIceAlbedo, *mIceTemperature;
};

// Feeds the input trait into the role "x" of a function supplied from outside and writes the
// function's value to the output trait. Until setFunction has delivered a function, a run does
// nothing.
class Calculate1VarFunctionSiteRule : public EnergySiteRuleBase
{
public:
    Calculate1VarFunctionSiteRule(const jovString &ruleName, const jovString &nickname, VisibleModel *model,
                                  ModelSite *site)
        : EnergySiteRuleBase(ruleName, nickname, model, site)
    {
        mInput = traitParam("Input trait");
        mOutput = traitParam("Output trait");
    }
    void setFunction(const jovString &useName, jovTools::jovFunction *function,
                     std::vector<jovString> *errors) override
    {
        // The function and its role are replaced together, so the role pointer cannot outlast a
        // change of function; a null function clears both. Other use names are not kept here, but
        // the base class is told about each of them.
        if (useName == "Function") {
            mFunction = function;
            mXRole = function ? function->getRoleValue("x") : nullptr;
        }
        EnergySiteRuleBase::setFunction(useName, function, errors);
    }
    bool doSiteRule(unsigned int) override
    {
        if (!energyQuant(mInput) || !energyQuant(mOutput) || !mFunction)
            return true;
        float x = energyRead(mInput);
        // A float role is set directly. Another kind of value goes through the generic setter,
        // which takes the address of the number and the name of its type. A function without an
        // "x" role is evaluated as it stands.
        if (auto *role = dynamic_cast<jovTools::jovFunctionFloatValue *>(mXRole)) {
            role->setFloat(x);
        } else if (mXRole) {
            static const jovString floatWord("float");
            mXRole->setValue(&x, floatWord);
        }
        // Marks the function as changed before it is read, so that the value is worked out from
        // the new x and not taken from the previous evaluation.
        mFunction->setDirty(true);
        energyWrite(mOutput, mFunction->currentFloat());
        return true;
    }

private:
    SiteTraitParameter *mInput, *mOutput;
    // Neither pointer is deleted by this class, unlike the parameters, which belong to the base
    // class's list.
    jovTools::jovFunction *mFunction = nullptr;
    jovTools::jovValue *mXRole = nullptr;
};

// Works upwards from the soil: first the soil's potential, then that of the segments above it, and
// finally the top's potential and the speed that follows from the difference between top and soil.
class CalculateWaterPotentialsSiteRule : public EnergySiteRuleBase
{
public:
    CalculateWaterPotentialsSiteRule(const jovString &ruleName, const jovString &nickname, VisibleModel *model,
                                     ModelSite *site)
        : EnergySiteRuleBase(ruleName, nickname, model, site)
    {
        mHumidity = floatParam("Humidity", true, 0.0f, 1.0f, 0.5f);
        mMoisture = floatParam("Soil moisture", true, 0.0f, 1.0f, 0.5f);
        mOsmolarity = floatParam("Osmolarity", true, 0.0f, kEnergyHigh, 0.0f);
        mPsiPerSegment = floatParam("Psi per segment", false, 0.0f, 0.0f, 0.0f);
        mSegments = addIntParameter("Number segments", true, 2, 5, 3);
        own(mSegments);
        mSoil = addStringParameter("Soil type", jovString("Pure water"));
        own(mSoil);
        mSlope = floatParam("Humidity gradient slope", false, 0.0f, 0.0f, 1.0f);
        mOffset = floatParam("Humidity gradient offset", false, 0.0f, 0.0f, 0.0f);
        mPores = floatParam("Pore opening proportion", true, 0.0f, 1.0f, 1.0f);
        mConductivity = floatParam("Conductivity", false, 0.0f, 0.0f, 2.0f);
        for (const char *name : {"Psi soil trait", "Psi atmosphere trait", "Psi seg 1 trait", "Psi seg 2 trait",
                                 "Psi seg 3 trait", "Psi seg 4 trait", "Psi seg 5 trait", "Psi top trait",
                                 "Speed trait"})
            mOutputs.push_back(traitParam(name));
    }
    bool doSiteRule(unsigned int) override
    {
        const float h = mHumidity->getFloat();
        // Band limits are compared at the parameter's own precision, so a
        // moisture given as 0.34 falls in the band that ends there.
        const float mf = mMoisture->getFloat();
        const double m = double(mf);
        const int n = mSegments->getInt();
        // The solute part comes first, for instance -0.5 at an osmolarity of 0.2. Sand and clay
        // then add a part that depends on moisture; for another soil type this value stands alone.
        float soil = mOsmolarity->getFloat() * -2.5f;
        const jovString &type = mSoil->getString();
        if (type == "Sand") {
            // The bands join up, apart from a small step of 0.01 at the wet end. In sand the added
            // part falls from 0 at 0.34 to -1 at 0.22, then more steeply to -3 at 0.18, and stays
            // there. A moisture of 0.28 adds -0.5 and one of 0.20 adds -2. Clay has the same shape
            // with limits of 0.38, 0.28 and 0.24, so a change to one formula must keep the
            // neighbouring bands in line.
            if (mf > 0.34f)
                soil += 0.01f;
            else if (mf > 0.22f)
                soil = float(soil + (m - 0.34) / 0.12);
            else if (mf > 0.18f)
                soil = float(soil + ((m - 0.22) / 0.04) * 2 - 1);
            else
                soil -= 3.0f;
        } else if (type == "Clay") {
            if (mf > 0.38f)
                soil += 0.01f;
            else if (mf > 0.28f)
                soil = float(soil + (m - 0.38) / 0.1);
            else if (mf > 0.24f)
                soil = float(soil + ((m - 0.28) / 0.04) * 2 - 1);
            else
                soil -= 3.0f;
        }
        // Saturated air, a humidity of 1, gives 0, and drier air quickly gives strongly negative
        // values: 0.5 comes to about -93.6.
        const float atmosphere = float(std::log(double(h)) * 135.0);
        const float pores = mPores->getFloat();
        const float gradient = (h * mSlope->getFloat() - mOffset->getFloat()) * pores;
        const float step = pores * mPsiPerSegment->getFloat();
        // The index is the segment's number, so element 0 is a filler and segment 1 has the soil's
        // potential.
        float segment[6] = {0, soil, 0, 0, 0, 0};
        // The gradient is spread over the n segments, so segment n carries it in full. With a
        // gradient of 0.5, a step of 0 and n = 3, segment 2 lies 0.33 above the soil and segment 3
        // lies 0.5 above it. Segments beyond n are computed in the same way and written out too.
        for (int k = 2; k <= 5; ++k)
            segment[k] = float(k) * step + (float(k) * gradient / float(n) + soil);
        const float top = (n >= 2 && n <= 4) ? segment[n] : segment[5];
        // Below -2 the flow stops altogether. With a soil of 0, a gradient of 0, a step of -0.4
        // and 3 segments, the top is at -1.2 and a conductivity of 2 gives a speed of 2.4. A step
        // of -0.7 puts the top at -2.1 and the speed at 0.
        const float speed = top < -2.0f ? 0.0f : (soil - top) * mConductivity->getFloat();
        // The order must match the order of the names in the constructor, as values and outputs
        // are paired by index. The loop runs over the outputs, so an output added there without a
        // value here would read past the end of this array.
        const float values[9] = {soil, atmosphere, soil, segment[2], segment[3], segment[4], segment[5], top, speed};
        for (size_t i = 0; i < mOutputs.size(); ++i)
            energyWrite(mOutputs[i], values[i]);
        return true;
    }

private:
    FloatParameter *mHumidity, *mMoisture, *mOsmolarity, *mPsiPerSegment;
    IntParameter *mSegments;
    StringParameter *mSoil;
    FloatParameter *mSlope, *mOffset, *mPores, *mConductivity;
    std::vector<SiteTraitParameter *> mOutputs;
};

// Adds up the gains and losses of heat, with gains positive, so a negative result means that the
// object is cooling.
class CalculateNetHeatGainSiteRule : public EnergySiteRuleBase
{
public:
    CalculateNetHeatGainSiteRule(const jovString &ruleName, const jovString &nickname, VisibleModel *model,
                                 ModelSite *site)
        : EnergySiteRuleBase(ruleName, nickname, model, site)
    {
        mSolar = floatParam("Solar radiation", true, 0.0f, 1000.0f, 10.0f);
        mActivity = floatParam("Activity level", false, 0.0f, 0.0f, 1.0f);
        mActivityCoeff = floatParam("Activity level coeff", false, 0.0f, 0.0f, 1.0f);
        mWind = floatParam("Wind speed", true, 0.0f, kEnergyHigh, 10.0f);
        mAir = floatParam("Temperature", true, 0.0f, kEnergyHigh, 298.0f);
        mDiameter = floatParam("Object diameter", true, 0.0f, kEnergyHigh, 10.0f);
        mConductance = floatParam("Conductance", true, 0.0f, kEnergyHigh, 10.0f);
        mConvection = floatParam("Convection coefficient", true, 0.0f, kEnergyHigh, 10.0f);
        mObject = floatParam("Object temperature", false, 0.0f, 0.0f, 311.0f);
        mOutput = traitParam("Output trait");
    }
    bool doSiteRule(unsigned int) override
    {
        const float s = mSolar->getFloat() / 10000.0f;
        const float r = mDiameter->getFloat() * 0.5f;
        const float ta = mAir->getFloat();
        const float to = mObject->getFloat();
        const float area = float(double(r) * double(r) * 12.56636 * 0.5);
        const float volume = float(std::pow(double(r), 3.0) * 0.5235983333333333 * 0.5);
        const float solar = s * float(double(r) * double(r) * 3.14159 * 0.5);
        // The metabolic rate grows by a factor of 2.8 for 10 degrees of object temperature,
        // counted from 311. The factor is 1 at 311, 2.8 at 321 and about 0.36 at 301.
        const float q = float(std::pow(2.8, double((to - 311.0f) / 10.0f)));
        // The first term grows with activity; the second depends on volume alone and remains when
        // the activity is 0.
        const float metabolic =
            (mActivityCoeff->getFloat() * mActivity->getFloat() * volume + float(std::pow(double(volume), 0.7)) * 0.03f) * q;
        const float radiative = float(std::pow(double(to), 4.0) * -5.4999e-12);
        // The sign follows from air minus object: colder air makes this term and the convective
        // one a loss. With the default values the difference is -13 and the area about 157, which
        // gives about -20420.
        const float conductive = mConductance->getFloat() * (ta - to) * area;
        // Wind enters with the power 0.6, so in still air this term is 0, and doubling the wind
        // speed raises it by a factor of about 1.5.
        const float convective = float(std::pow(double(mWind->getFloat()), 0.6) *
                                       (double(mConvection->getFloat()) * double((ta - to) * area * 0.5f)));
        const float net = float(double(solar + metabolic + radiative + conductive) + double(convective));
        energyWrite(mOutput, net);
        return true;
    }

private:
    FloatParameter *mSolar, *mActivity, *mActivityCoeff, *mWind, *mAir, *mDiameter, *mConductance, *mConvection,
        *mObject;
    SiteTraitParameter *mOutput;
};

// Estimates temperature from how far CO2 and solar input have moved from their first readings. The
// forcings are added, multiplied by the sensitivity and shifted by the offset, so the offset is
// the temperature as long as nothing has changed.
class EstimateTemperatureSiteRule : public EnergySiteRuleBase
{
public:
    EstimateTemperatureSiteRule(const jovString &ruleName, const jovString &nickname, VisibleModel *model,
                                ModelSite *site)
        : EnergySiteRuleBase(ruleName, nickname, model, site)
    {
        mTemperature = traitParam("Temperature trait");
        mCo2 = traitParam("CO2 trait");
        mTsi = traitParam("TSI trait");
        mOffset = floatParam("Offset", false, 0.0f, 0.0f, 0.0f);
        mSensitivity = floatParam("Climate sensitivity", false, 0.0f, 0.0f, 1.0f);
        mCo2Multiplier = floatParam("CO2 forcing multiplier", false, 0.0f, 0.0f, 1.0f);
        mBenchmark = floatParam("Benchmark CO2 concentration", false, 0.0f, 0.0f, 1.0f);
        mSolarMultiplier = floatParam("Solar forcing multiplier", false, 0.0f, 0.0f, 1.0f);
    }
    // The next run after this takes new baselines. Without it, a restarted simulation would be
    // measured against the readings of the previous one.
    void resetRule() override
    {
        mCo2Baseline.clear();
        mTsiBaseline.clear();
    }
    bool doSiteRule(unsigned int) override
    {
        if (!energyQuant(mTemperature))
            return true;
        float co2Forcing = 0.0f;
        if (energyQuant(mCo2)) {
            const float c = energyRead(mCo2);
            // The first usable reading becomes the baseline and contributes no forcing on that
            // run. CO2 and solar input do this separately, so a trait that becomes usable later
            // starts from its own first reading.
            if (mCo2Baseline.empty()) {
                mCo2Baseline.push_back(c);
            } else {
                const float b = mBenchmark->getFloat();
                const float now = c / b;
                const float then = mCo2Baseline.front() / b;
                // A positive benchmark scales both readings alike, so the result is the multiplier
                // times the logarithm of now over then. A rise from 280 to 560 with a multiplier
                // of 5 gives about 3.47; with a sensitivity of 0.8, an offset of 288 and no solar
                // change, the temperature is about 290.8.
                co2Forcing = float((std::log(double(now)) - std::log(double(then))) * double(mCo2Multiplier->getFloat()));
            }
        }
        float solarForcing = 0.0f;
        if (energyQuant(mTsi)) {
            const float s = energyRead(mTsi);
            if (mTsiBaseline.empty())
                mTsiBaseline.push_back(s);
            else
                solarForcing = (s - mTsiBaseline.front()) * mSolarMultiplier->getFloat();
        }
        energyWrite(mTemperature, (co2Forcing + solarForcing) * mSensitivity->getFloat() + mOffset->getFloat());
        return true;
    }

private:
    SiteTraitParameter *mTemperature, *mCo2, *mTsi;
    FloatParameter *mOffset, *mSensitivity, *mCo2Multiplier, *mBenchmark, *mSolarMultiplier;
    // Each baseline list holds at most one value. An empty list means that no reading has been
    // taken, which leaves 0 free to be a genuine baseline.
    std::vector<float> mCo2Baseline;
    std::vector<float> mTsiBaseline;
};

// Until this has run, these kinds cannot be created by name. The strings are lookup keys, so
// changing one affects whatever refers to the kind by its old name.
void registerEnergyBalanceSiteRules()
{
    addEnergyKind<BlackbodySiteRule>("Black Body Temperature");
    addEnergyKind<AlbedoSiteRule>("Albedo From Temperature");
    addEnergyKind<Calculate1VarFunctionSiteRule>("Calculate 1 Var Function");
    addEnergyKind<CalculateWaterPotentialsSiteRule>("Calculate Water Potentials");
    addEnergyKind<CalculateNetHeatGainSiteRule>("Calculate Net Heat Gain");
    addEnergyKind<EstimateTemperatureSiteRule>("Estimate Temperature");
}

} // namespace ZylModel
