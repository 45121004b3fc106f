// Growth of salmon: "Juvenile Growth" (size times a degree-day factor raised
// to the age), "Salmon Growth" (a base rate plus two power terms of site
// variables, scaled by a time fraction) and "Adjust Degree Days" (a
// temperature times the rest of the time unit after an event, taken off a
// degree-day count). Each always lets the chain go on. A trait that is not
// set is neither read nor written.

#include "model/pack/salmon/SalmonLifeCycleRules.h"
#include "model/pack/salmon/SalmonLifeCycleSupport.h"

#include "model/behavior/BehaviorKind.h"
#include "model/behavior/BehaviorSupport.h"
#include "model/organism/SpeciesImp.h"
#include "model/organism/Trait.h"
#include "model/param/ScalarParameters.h"
#include "model/param/StringParameters.h"
#include "model/param/TraitParameters.h"

#include <algorithm>
#include <cmath>

namespace ZylModel {

using jovTools::jovString;

namespace {

// Wide finite limits, plus and minus, for the rate, slope and exponent parameters of the two
// growth rules.
const float kSalmonGrowthOpen = 1e37f;

} // namespace

// Replaces the size trait by size * (1 + rate * exp(exponent * degree days)) ^ age. With size 10,
// rate 0.1, degree days 0 and age 2 the factor is 1.1 and the new size 10 * 1.21 = 12.1. An age of
// 0 leaves the size as it is, because the power is then 1.
class JuvenileGrowthRule : public BehaviorRule
{
public:
    JuvenileGrowthRule(const jovString &ruleName, const jovString &nickname, VisibleModel *model, SpeciesImp *species)
        : BehaviorRule(ruleName, nickname, model, species)
    {
        mDegreeDays = addSpeciesTraitParameter("Degree days trait");
        mRate = addFloatParameter("Base growth rate", false, -kSalmonGrowthOpen, kSalmonGrowthOpen, 1.0f);
        mExponent =
            addFloatParameter("Temperature growth exponent", false, -kSalmonGrowthOpen, kSalmonGrowthOpen, 1.0f);
        mSize = addSpeciesTraitParameter("Size trait");
    }
    ~JuvenileGrowthRule() override
    {
        // The rule owns the parameter objects its constructor made, so a parameter added there
        // needs its delete here.
        delete mDegreeDays;
        delete mRate;
        delete mExponent;
        delete mSize;
    }
    bool doRule(Individual *individual, SimulationSite *) override
    {
        IndividualImp *self = behaviorIndividual(individual);
        SpeciesImp *species = self ? self->getSpeciesImp() : nullptr;
        Trait *size = mSize->getTrait();
        Trait *degreeDays = mDegreeDays->getTrait();
        // The age comes from the species' own age trait, not from a parameter. A null individual
        // gives a null species and so a null age, which is why the test below does not name self.
        Trait *age = species ? species->getAgeTrait() : nullptr;
        if (!size || !degreeDays || !age)
            return true;
        const float dd = self->getQuantTraitValue(degreeDays);
        const float s = self->getQuantTraitValue(size);
        const float a = self->getQuantTraitValue(age);
        const float kdd = mExponent->getFloat() * dd;
        const float factor = 1.0f + float(double(mRate->getFloat()) * std::exp(double(kdd)));
        self->setQuantTraitValue(size, float(double(s) * std::pow(double(factor), double(a))));
        return true;
    }

private:
    SpeciesTraitParameter *mDegreeDays;
    FloatParameter *mRate;
    FloatParameter *mExponent;
    SpeciesTraitParameter *mSize;
};

// Adds to the size max(base rate, 0) * f plus, for each named site variable v, f * slope * v ^
// exponent, where f is the time trait or 1 without one. With rate 0.5, f 0.5 and one variable of 4
// with slope 0.1 and exponent 0.5, the increase is 0.25 + 0.5 * 0.1 * 2 = 0.35.
class SalmonGrowthRule : public BehaviorRule
{
public:
    SalmonGrowthRule(const jovString &ruleName, const jovString &nickname, VisibleModel *model, SpeciesImp *species)
        : BehaviorRule(ruleName, nickname, model, species)
    {
        mRate = addSpeciesTraitParameter("Base growth rate trait");
        mVariable1 = addStringParameter("Variable1 name", jovString("None"));
        mVariable2 = addStringParameter("Variable2 name", jovString("None"));
        mSize = addSpeciesTraitParameter("Size trait");
        mIncrease = addSpeciesTraitParameter("Size increase trait");
        mTime = addSpeciesTraitParameter("Time trait");
        mSlope1 = addFloatParameter("Slope 1", false, -kSalmonGrowthOpen, kSalmonGrowthOpen, 0.0f);
        mSlope2 = addFloatParameter("Slope 2", false, -kSalmonGrowthOpen, kSalmonGrowthOpen, 0.0f);
        mExponent1 = addFloatParameter("Exponent 1", false, -kSalmonGrowthOpen, kSalmonGrowthOpen, 0.0f);
        mExponent2 = addFloatParameter("Exponent 2", false, -kSalmonGrowthOpen, kSalmonGrowthOpen, 0.0f);
    }
    ~SalmonGrowthRule() override
    {
        delete mRate;
        delete mVariable1;
        delete mVariable2;
        delete mSize;
        delete mIncrease;
        delete mTime;
        delete mSlope1;
        delete mSlope2;
        delete mExponent1;
        delete mExponent2;
    }
    bool doRule(Individual *individual, SimulationSite *site) override
    {
        IndividualImp *self = behaviorIndividual(individual);
        SimulationSiteImp *here = behaviorSite(site);
        Trait *size = mSize->getTrait();
        Trait *rate = mRate->getTrait();
        if (!self || !here || !size || !rate)
            return true;
        const float g = self->getQuantTraitValue(rate);
        Trait *time = mTime->getTrait();
        const float f = time ? self->getQuantTraitValue(time) : 1.0f;
        // Only the base rate is held at zero or above. The terms added next can be negative
        // through their slopes, so the total may also reduce the size.
        float increase = std::max(g, 0.0f) * f;
        addTerm(increase, here, mVariable1->getString(), mSlope1->getFloat(), mExponent1->getFloat(), f);
        addTerm(increase, here, mVariable2->getString(), mSlope2->getFloat(), mExponent2->getFloat(), f);
        self->setQuantTraitValue(size, self->getQuantTraitValue(size) + increase);
        // The optional record trait takes the increase of this run alone; it is overwritten, not
        // summed over runs.
        if (Trait *record = mIncrease->getTrait())
            self->setQuantTraitValue(record, increase);
        return true;
    }

private:
    static void addTerm(float &increase, SimulationSiteImp *site, const jovString &variable, float slope,
                        float exponent, float fraction)
    {
        // A name equal to "None", the default, switches the term off before the site is asked for
        // a value. Another name, even an empty one, goes on to the site lookup.
        static const jovString off("None");
        if (variable == off)
            return;
        const float v = site->getQuantTraitValue(variable);
        // An exponent of 0 makes the power 1, so the term becomes the constant fraction * slope.
        // With slope and exponent at their default of 0 a named variable adds nothing.
        increase = float(double(increase) + double(fraction) * (double(slope) * std::pow(double(v), double(exponent))));
    }

    SpeciesTraitParameter *mRate;
    StringParameter *mVariable1;
    StringParameter *mVariable2;
    SpeciesTraitParameter *mSize;
    SpeciesTraitParameter *mIncrease;
    SpeciesTraitParameter *mTime;
    FloatParameter *mSlope1;
    FloatParameter *mSlope2;
    FloatParameter *mExponent1;
    FloatParameter *mExponent2;
};

// Takes (end of the current time unit - time) * x off the dependent trait, where x is the first
// source that is set among a site trait, a trait of the individual and a site trait given by name.
class AdjustDegreeDaysBehRule : public BehaviorRule
{
public:
    AdjustDegreeDaysBehRule(const jovString &ruleName, const jovString &nickname, VisibleModel *model,
                            SpeciesImp *species)
        : BehaviorRule(ruleName, nickname, model, species)
    {
        mDependent = addSpeciesTraitParameter("Dependent trait");
        mSiteTrait = addSiteTraitParameter("Independent site trait");
        mSpeciesTrait = addSpeciesTraitParameter("Independent species trait");
        mSiteTraitName = addStringParameter("Independent site trait name", jovString());
        mTime = addSpeciesTraitParameter("Time trait");
    }
    ~AdjustDegreeDaysBehRule() override
    {
        delete mDependent;
        delete mSiteTrait;
        delete mSpeciesTrait;
        delete mSiteTraitName;
        delete mTime;
    }
    bool doRule(Individual *individual, SimulationSite *site) override
    {
        IndividualImp *self = behaviorIndividual(individual);
        SimulationSiteImp *here = behaviorSite(site);
        Trait *dependent = mDependent->getTrait();
        Trait *time = mTime->getTrait();
        // The running site is required even when x comes from the individual itself.
        if (!self || !here || !dependent || !time)
            return true;
        const float d = self->getQuantTraitValue(dependent);
        const float t = self->getQuantTraitValue(time);
        float x = 0.0f;
        // The order of these branches decides which source wins when several are set. The site
        // trait parameter supplies only the trait; its value is read at the site passed to doRule.
        // With no source at all the dependent trait stays as it is.
        if (Trait *siteTrait = mSiteTrait->getTrait())
            x = here->getQuantTraitValue(siteTrait);
        else if (Trait *own = mSpeciesTrait->getTrait())
            x = self->getQuantTraitValue(own);
        else if (!mSiteTraitName->getString().IsEmpty())
            x = here->getQuantTraitValue(mSiteTraitName->getString());
        else
            return true;
        float whole = std::trunc(t);
        // A positive time is carried to the next whole number even when it is whole already: 3.25
        // gives 4 and a rest of 0.75, while 3.0 gives 4 and a rest of 1. A time of 0 stays 0, so
        // nothing is taken off. With time 3.25 and x 12 the trait loses 9.
        if (t > 0.0f)
            whole += 1.0f;
        const float c = (whole - t) * x;
        self->setQuantTraitValue(dependent, d - c);
        return true;
    }

private:
    SpeciesTraitParameter *mDependent;
    SiteTraitParameter *mSiteTrait;
    SpeciesTraitParameter *mSpeciesTrait;
    StringParameter *mSiteTraitName;
    SpeciesTraitParameter *mTime;
};

void registerSalmonGrowthRules()
{
    addBehaviorKind<JuvenileGrowthRule>("Juvenile Growth");
    addBehaviorKind<SalmonGrowthRule>("Salmon Growth");
    addBehaviorKind<AdjustDegreeDaysBehRule>("Adjust Degree Days");
}

} // namespace ZylModel
