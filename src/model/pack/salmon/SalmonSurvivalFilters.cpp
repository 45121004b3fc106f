// Viability selection on salmon: each filter computes the individual's
// chance p of surviving this call, draws one uniform u and, when u >= p, has
// the site kill it and ends its chain (false). "Density Dependent Death
// Filter" computes a chance of death q instead and kills when u <= q.
// Nothing is clamped: p >= 1 always survives, p <= 0 always dies. A trait the
// individual or site does not hold reads as 1e37.
//
// The juvenile stabilizing filters select on the emergence time
// c = D + (T mod P) - z, brought back into the year; with a year shorter
// than one step they do nothing (noted at load). "Salmon Survival Filter"
// without its "Survival function" does nothing (noted at load).

#include "model/pack/salmon/SalmonLifeCycleRules.h"
#include "model/pack/salmon/SalmonLifeCycleSupport.h"

#include "model/behavior/BehaviorKind.h"
#include "model/behavior/BehaviorSupport.h"
#include "model/core/VisibleModel.h"
#include "model/organism/Draws.h"
#include "model/organism/SpeciesImp.h"
#include "model/organism/Trait.h"
#include "model/param/NumberMapParameters.h"
#include "model/param/ObjectParameters.h"
#include "model/param/ScalarParameters.h"
#include "model/param/StringParameters.h"
#include "model/param/TraitParameters.h"

#include "jovTools/calc/jovFunction.h"
#include "jovTools/calc/jovFunctionFloatValue.h"

#include <cmath>

namespace ZylModel {

using jovTools::jovString;

namespace {

// Serves as both ends of the parameter ranges below that have no practical limit. It is under
// float's maximum of about 3.4e38, so its negative is a finite bound too.
const float kFilterOpen = 1e37f;

// A parameter with no trait chosen gives the same 1e37 as a trait the individual does not hold, so
// the filters need no separate case for it. In the Gaussian filters such a value usually squares
// to infinity, which makes the exponential 0 and the individual dies.
float filterIndividualValue(IndividualImp *self, SpeciesTraitParameter *parameter)
{
    Trait *trait = parameter->getTrait();
    return trait ? self->getQuantTraitValue(trait) : 1e37f;
}

// Site counterpart of filterIndividualValue, with the same 1e37 when no trait is chosen. Callers
// check the site for null first, because it is used here without a test.
float filterSiteValue(SimulationSiteImp *site, SiteTraitParameter *parameter)
{
    Trait *trait = parameter->getTrait();
    return trait ? site->getQuantTraitValue(trait) : 1e37f;
}

// The individual's trait when one is chosen, else the site trait.
float filterTraitOrSiteValue(IndividualImp *self, SimulationSiteImp *site, SpeciesTraitParameter *trait,
                             SiteTraitParameter *siteTrait)
{
    // The choice depends on whether a species trait is set in the parameter, not on whether this
    // individual holds it. An individual lacking the chosen trait therefore reads 1e37 and does
    // not fall back to the site trait.
    return trait->getTrait() ? filterIndividualValue(self, trait) : filterSiteValue(site, siteTrait);
}

// The exponential is taken in double and narrowed only at the end. Exponents above about 88.7 go
// past what a float can hold, while strongly negative ones end at 0.
float filterExp(float exponent)
{
    return float(std::exp(double(exponent)));
}

// Gaussian survival around an optimum: base * exp(-(v - optimum)^2 / 2 width^2).
float filterGaussian(float v, float optimum, float base, float width)
{
    const float d = v - optimum;
    // The width enters squared, so its sign does not matter. With v = 12, optimum 10, width 2 and
    // base 0.9 the exponent is 4 / -8 = -0.5, the exponential about 0.607 and the result about
    // 0.546. At the optimum the exponent is 0 and the result is the base itself, the highest
    // chance this curve gives for a positive base.
    const float exponent = d * d / (width * width * -2.0f);
    return base * filterExp(exponent);
}

// What the environmental modifier (a site trait, else a site trait by name)
// adds to the optimum; 0 without either.
float filterOptimumShift(SimulationSiteImp *site, SiteTraitParameter *modifier, StringParameter *modifierName)
{
    // A chosen trait takes precedence and the name is then not looked at. A site that does not
    // hold the trait answers 1e37, which moves the optimum far away from ordinary trait values and
    // brings their chance of survival down to 0.
    if (Trait *trait = modifier->getTrait())
        return site->getQuantTraitValue(trait);
    if (!modifierName->getString().IsEmpty())
        return site->getQuantTraitValue(modifierName->getString());
    return 0.0f;
}

// One draw: survives when u < p; otherwise the site kills the individual.
bool filterSurvives(IndividualImp *self, SimulationSiteImp *site, float p)
{
    // The comparison is strict, so p = 0 cannot survive even when the draw is exactly 0. A p that
    // is not a number also fails the comparison and counts as a death.
    if (Draws::random01() < p)
        return true;
    // The kill and the false answer belong together: the answer tells the caller to stop handling
    // an individual that its site has just been told to delete.
    site->deleteIndividual(self);
    return false;
}

// Hands one input to a curve function. A null role is ignored, so a function that has no such
// input needs no check by the caller.
void filterSetRole(jovTools::jovValue *role, float value)
{
    // A role that is a float value object is set directly; another kind of role gets the number
    // through the general setValue, together with the word that names its type. The cast of a null
    // role gives null, which is why the second branch tests the role again.
    if (auto *floatRole = dynamic_cast<jovTools::jovFunctionFloatValue *>(role)) {
        floatRole->setFloat(value);
    } else if (role) {
        // Built on the first use and kept, so that later calls do not make the string again for
        // each individual.
        static const jovString floatWord("float");
        role->setValue(&value, floatWord);
    }
}

} // namespace

// A survival filter: the kind computes p (or answers false when it cannot
// act, and then nothing is drawn).
class SalmonFilterRule : public BehaviorRule
{
public:
    using BehaviorRule::BehaviorRule;
    // Fixed frame for the filters derived from this class: it resolves the individual and site,
    // asks the kind for p, and leaves the draw and the kill to filterSurvives. Derived kinds only
    // compute, so they must neither draw nor delete by themselves.
    bool doRule(Individual *individual, SimulationSite *site) override
    {
        return guardRule([&] {
            IndividualImp *self = behaviorIndividual(individual);
            SimulationSiteImp *here = behaviorSite(site);
            if (!self || !here)
                return true;
            // Starts at certain survival, so a kind that answers true without setting p lets the
            // individual live.
            float p = 1.0f;
            // Leaving before the draw means that a filter which cannot act uses up no random
            // number, and the draws of whatever runs after it are not shifted.
            if (!survivalChance(self, here, p))
                return true;
            return filterSurvives(self, here, p);
        });
    }

protected:
    // True means that p is set and will be drawn against; false means that p is ignored and the
    // individual passes. Both pointers have been checked for null by doRule.
    virtual bool survivalChance(IndividualImp *self, SimulationSiteImp *site, float &p) = 0;
};

// Survival as a straight line in x. With the default base and slope of 0 the chance is 0 for a
// finite x, so one of them has to be set before individuals can survive.
class LinearSurvivalFilterRule : public SalmonFilterRule
{
public:
    LinearSurvivalFilterRule(const jovString &ruleName, const jovString &nickname, VisibleModel *model,
                             SpeciesImp *species)
        : SalmonFilterRule(ruleName, nickname, model, species)
    {
        mBase = addFloatParameter("Base probability of survival", true, 0.0f, 1.0f, 0.0f);
        mSlope = addFloatParameter("Slope", false, -kFilterOpen, kFilterOpen, 0.0f);
        mTrait = addSpeciesTraitParameter("Trait");
        mSiteTrait = addSiteTraitParameter("Site trait");
    }
    // The rule owns the parameters its constructor adds, here and in the other filters, so a new
    // parameter needs a line in the constructor and one in the destructor.
    ~LinearSurvivalFilterRule() override
    {
        delete mBase;
        delete mSlope;
        delete mTrait;
        delete mSiteTrait;
    }

protected:
    bool survivalChance(IndividualImp *self, SimulationSiteImp *site, float &p) override
    {
        const float x = filterTraitOrSiteValue(self, site, mTrait, mSiteTrait);
        // Base 0.9, slope -0.01 and x = 30 give 0.6. When x reads 1e37 the sign of the slope
        // decides alone: a negative slope kills, a positive one spares, and a slope of 0 leaves
        // the base as the chance.
        p = mBase->getFloat() + mSlope->getFloat() * x;
        return true;
    }

private:
    FloatParameter *mBase;
    FloatParameter *mSlope;
    SpeciesTraitParameter *mTrait;
    SiteTraitParameter *mSiteTrait;
};

// The same straight line as the linear filter, but with base and slope looked up for the site the
// individual is in, so one rule can select differently from site to site.
class SiteLinearSurvivalFilterRule : public SalmonFilterRule
{
public:
    SiteLinearSurvivalFilterRule(const jovString &ruleName, const jovString &nickname, VisibleModel *model,
                                 SpeciesImp *species)
        : SalmonFilterRule(ruleName, nickname, model, species)
    {
        mBase = addSiteNumberMapParameter("Base probability of survival", true, 0.0f, 1.0f, false, 0.0f);
        mSlope = addSiteNumberMapParameter("Slope", false, 0.0f, 0.0f, false, 0.0f);
        mTrait = addSpeciesTraitParameter("Trait");
        mSiteTrait = addSiteTraitParameter("Site trait");
    }
    ~SiteLinearSurvivalFilterRule() override
    {
        delete mBase;
        delete mSlope;
        delete mTrait;
        delete mSiteTrait;
    }

protected:
    bool survivalChance(IndividualImp *self, SimulationSiteImp *site, float &p) override
    {
        const float x = filterTraitOrSiteValue(self, site, mTrait, mSiteTrait);
        // The number maps are asked by ModelSite, while trait values are read from the running
        // SimulationSiteImp, so both objects are needed here. A site with base 0.5 and slope 0.1
        // gives x = 3 a chance of 0.8.
        ModelSite *modelSite = site->getModelSite();
        p = mBase->getNumber(modelSite, 1.0f) + mSlope->getNumber(modelSite, 1.0f) * x;
        return true;
    }

private:
    SiteNumberMapParameter *mBase;
    SiteNumberMapParameter *mSlope;
    SpeciesTraitParameter *mTrait;
    SiteTraitParameter *mSiteTrait;
};

// p = exp(z b), b the exponent (a site trait when chosen); the inverse form
// has a base value B and p = 1 - B exp(z b).
class ExponentialSurvivalFilterRule : public SalmonFilterRule
{
public:
    // Fixes the plain form. The inverse form comes in through the protected constructor with the
    // extra flag, so both share the parameters and the calculation.
    ExponentialSurvivalFilterRule(const jovString &ruleName, const jovString &nickname, VisibleModel *model,
                                  SpeciesImp *species)
        : ExponentialSurvivalFilterRule(ruleName, nickname, model, species, false)
    {
    }
    ~ExponentialSurvivalFilterRule() override
    {
        delete mExponentTrait;
        delete mExponent;
        // Null in the plain form, where the delete does nothing.
        delete mBaseValue;
        delete mTrait;
    }

protected:
    ExponentialSurvivalFilterRule(const jovString &ruleName, const jovString &nickname, VisibleModel *model,
                                  SpeciesImp *species, bool inverse)
        : SalmonFilterRule(ruleName, nickname, model, species)
    {
        mExponentTrait = addSiteTraitParameter("Exponent trait");
        mExponent = addFloatParameter("Exponent", false, -kFilterOpen, kFilterOpen, -0.02f);
        // Added only for the inverse form. The pointer doubles as the mark of the form:
        // survivalChance tests it instead of keeping a separate flag, so it must stay null in the
        // plain form.
        if (inverse)
            mBaseValue = addFloatParameter("Base value", false, -kFilterOpen, kFilterOpen, -0.02f);
        mTrait = addSpeciesTraitParameter("Trait");
    }
    bool survivalChance(IndividualImp *self, SimulationSiteImp *site, float &p) override
    {
        // The site trait replaces the fixed exponent as soon as one is chosen, even at a site that
        // does not hold it, where b then reads 1e37.
        const float b = mExponentTrait->getTrait() ? filterSiteValue(site, mExponentTrait) : mExponent->getFloat();
        const float e = filterExp(filterIndividualValue(self, mTrait) * b);
        // For z = 20 and b = -0.02, e is about 0.670, which is p in the plain form; with B = 0.5
        // the inverse form gives about 0.665. A B below 0, the default -0.02 included, puts p at 1
        // or above, so nobody dies until B is made positive.
        p = mBaseValue ? float(1.0 - double(mBaseValue->getFloat()) * double(e)) : e;
        return true;
    }

private:
    SiteTraitParameter *mExponentTrait;
    FloatParameter *mExponent;
    FloatParameter *mBaseValue = nullptr;
    SpeciesTraitParameter *mTrait;
};

// Plain exponential survival with the exponent looked up per site. Unlike
// ExponentialSurvivalFilterRule it has neither a site trait for the exponent nor an inverse form.
class SiteExponentialSurvivalFilterRule : public SalmonFilterRule
{
public:
    SiteExponentialSurvivalFilterRule(const jovString &ruleName, const jovString &nickname, VisibleModel *model,
                                      SpeciesImp *species)
        : SalmonFilterRule(ruleName, nickname, model, species)
    {
        mExponent = addSiteNumberMapParameter("Exponent", false, 0.0f, 0.0f, false, 0.0f);
        mTrait = addSpeciesTraitParameter("Trait");
    }
    ~SiteExponentialSurvivalFilterRule() override
    {
        delete mExponent;
        delete mTrait;
    }

protected:
    bool survivalChance(IndividualImp *self, SimulationSiteImp *site, float &p) override
    {
        const float b = mExponent->getNumber(site->getModelSite(), 0.0f);
        // An exponent of 0 gives p = 1 even for an individual whose trait reads 1e37, so such a
        // site spares everyone.
        p = filterExp(b * filterIndividualValue(self, mTrait));
        return true;
    }

private:
    SiteNumberMapParameter *mExponent;
    SpeciesTraitParameter *mTrait;
};

// Differs from its base class only in the flag passed up, which adds "Base value" and thereby
// switches the inherited survivalChance to the inverse formula.
class InverseExponentialSurvivalFilterRule : public ExponentialSurvivalFilterRule
{
public:
    InverseExponentialSurvivalFilterRule(const jovString &ruleName, const jovString &nickname, VisibleModel *model,
                                         SpeciesImp *species)
        : ExponentialSurvivalFilterRule(ruleName, nickname, model, species, true)
    {
    }
};

// Survival as a parabola in x, open to a trait of the individual or of the site. With the defaults
// of 1 for A, B and C it never falls below 0.75, its value at x = 0.5.
class QuadraticSurvivalFilterRule : public SalmonFilterRule
{
public:
    QuadraticSurvivalFilterRule(const jovString &ruleName, const jovString &nickname, VisibleModel *model,
                                SpeciesImp *species)
        : SalmonFilterRule(ruleName, nickname, model, species)
    {
        mA = addFloatParameter("A", false, -kFilterOpen, kFilterOpen, 1.0f);
        mB = addFloatParameter("B", false, -kFilterOpen, kFilterOpen, 1.0f);
        mC = addFloatParameter("C", false, -kFilterOpen, kFilterOpen, 1.0f);
        mTrait = addSpeciesTraitParameter("Trait");
        mSiteTrait = addSiteTraitParameter("Site trait");
    }
    ~QuadraticSurvivalFilterRule() override
    {
        delete mA;
        delete mB;
        delete mC;
        delete mTrait;
        delete mSiteTrait;
    }

protected:
    bool survivalChance(IndividualImp *self, SimulationSiteImp *site, float &p) override
    {
        const float x = filterTraitOrSiteValue(self, site, mTrait, mSiteTrait);
        // This is A - Bx + Cx^2, so B is subtracted: a positive B lowers the chance as x grows. A
        // = 0.9, B = 0.2, C = 0.02 and x = 3 give 0.18 + (0.9 - 0.6) = 0.48.
        p = mC->getFloat() * x * x + (mA->getFloat() - mB->getFloat() * x);
        return true;
    }

private:
    FloatParameter *mA;
    FloatParameter *mB;
    FloatParameter *mC;
    SpeciesTraitParameter *mTrait;
    SiteTraitParameter *mSiteTrait;
};

// Gaussian selection around an optimum that a site trait may shift.
class StabilizingSelectionFilterRule : public SalmonFilterRule
{
public:
    StabilizingSelectionFilterRule(const jovString &ruleName, const jovString &nickname, VisibleModel *model,
                                   SpeciesImp *species)
        : SalmonFilterRule(ruleName, nickname, model, species)
    {
        mBase = addFloatParameter("Base probability of survival", true, 0.0f, 1.0f, 0.0f);
        mOptimum = addFloatParameter("Optimal value", false, -kFilterOpen, kFilterOpen, 10.0f);
        mWidth = addFloatParameter("Width of fitness function", false, -kFilterOpen, kFilterOpen, 10.0f);
        mModifier = addSiteTraitParameter("Environmental modifier trait");
        mModifierName = addStringParameter("Environmental modifier trait name", jovString());
        mTrait = addSpeciesTraitParameter("Trait");
    }
    ~StabilizingSelectionFilterRule() override
    {
        delete mBase;
        delete mOptimum;
        delete mWidth;
        delete mModifier;
        delete mModifierName;
        delete mTrait;
    }

    // The chance for the given base, optimum and width.
    bool doFilter(IndividualImp *self, SimulationSiteImp *site, float base, float optimum, float width, float &p)
    {
        // The modifier is added to the optimum and does not replace it: optimum 10 and a site
        // value of 2 put the best trait value at 12.
        const float shifted = optimum + filterOptimumShift(site, mModifier, mModifierName);
        const float z = filterIndividualValue(self, mTrait);
        p = filterGaussian(z, shifted, base, width);
        return true;
    }

protected:
    bool survivalChance(IndividualImp *self, SimulationSiteImp *site, float &p) override
    {
        // Only this step reads the plain parameters. doFilter takes the three numbers as arguments
        // so that the per-site variant can reuse it with its own.
        return doFilter(self, site, mBase->getFloat(), mOptimum->getFloat(), mWidth->getFloat(), p);
    }

private:
    FloatParameter *mBase;
    FloatParameter *mOptimum;
    FloatParameter *mWidth;
    SiteTraitParameter *mModifier;
    StringParameter *mModifierName;
    SpeciesTraitParameter *mTrait;
};

// A stabilizing filter whose base, optimum and width come from per-site
// number maps (the plain ones stay, unused, before them).
template <class Plain>
class SiteStabilizingFilterRule : public Plain
{
public:
    // Plain's constructor runs first, which puts its parameters ahead of the site ones. The calls
    // below need this-> because Plain is a template parameter, and the compiler does not search
    // such a base for unqualified names.
    SiteStabilizingFilterRule(const jovString &ruleName, const jovString &nickname, VisibleModel *model,
                              SpeciesImp *species)
        : Plain(ruleName, nickname, model, species)
    {
        mSiteBase =
            this->addSiteNumberMapParameter("Site base probability of survival", true, 0.0f, 1.0f, false, 0.0f);
        mSiteOptimum = this->addSiteNumberMapParameter("Site optimal value", false, 0.0f, 0.0f, false, 0.0f);
        mSiteWidth =
            this->addSiteNumberMapParameter("Site width of fitness function", false, 0.0f, 0.0f, false, 0.0f);
    }
    ~SiteStabilizingFilterRule() override
    {
        delete mSiteBase;
        delete mSiteOptimum;
        delete mSiteWidth;
    }

protected:
    // Replaces Plain's survivalChance, and the inherited doRule reaches it through the virtual
    // call. A type used as Plain must offer doFilter with this argument list; its answer is passed
    // on, so the juvenile form can still decline without a draw.
    bool survivalChance(IndividualImp *self, SimulationSiteImp *site, float &p) override
    {
        ModelSite *modelSite = site->getModelSite();
        return this->doFilter(self, site, mSiteBase->getNumber(modelSite, 1.0f),
                              mSiteOptimum->getNumber(modelSite, 0.0f), mSiteWidth->getNumber(modelSite, 1.0f), p);
    }

private:
    SiteNumberMapParameter *mSiteBase;
    SiteNumberMapParameter *mSiteOptimum;
    SiteNumberMapParameter *mSiteWidth;
};

// Gaussian selection on the emergence time within the year.
class StabilizingSelectionJuvenileFilterRule : public SalmonFilterRule
{
public:
    // The modifier, base, optimum and width work as in StabilizingSelectionFilterRule, but the
    // Gaussian is applied to a time computed from development time, the current step and the
    // trait.
    StabilizingSelectionJuvenileFilterRule(const jovString &ruleName, const jovString &nickname, VisibleModel *model,
                                           SpeciesImp *species)
        : SalmonFilterRule(ruleName, nickname, model, species)
    {
        mBase = addFloatParameter("Base probability of survival", true, 0.0f, 1.0f, 0.0f);
        mOptimum = addFloatParameter("Optimal value", false, -kFilterOpen, kFilterOpen, 10.0f);
        mWidth = addFloatParameter("Width of fitness function", false, -kFilterOpen, kFilterOpen, 10.0f);
        mModifier = addSiteTraitParameter("Environmental modifier trait");
        mModifierName = addStringParameter("Environmental modifier trait name", jovString());
        mDevelopment = addSiteTraitParameter("Development time trait");
        mDevelopmentOwn = addSpeciesTraitParameter("Development time spec trait");
        mTrait = addSpeciesTraitParameter("Trait");
        mYear = addIntParameter("Timesteps per year", true, 0, 32767, 52);
    }
    ~StabilizingSelectionJuvenileFilterRule() override
    {
        delete mBase;
        delete mOptimum;
        delete mWidth;
        delete mModifier;
        delete mModifierName;
        delete mDevelopment;
        delete mDevelopmentOwn;
        delete mTrait;
        delete mYear;
    }
    void checkBindings(std::vector<jovString> *errors) override
    {
        // Looks at the year length while the bindings are checked. doFilter still tests it on each
        // call, because the parameter's range admits 0.
        salmonlife::noteYearLength(*this, mYear->getInt(), errors);
    }

    // The chance for the given base, optimum and width; false (no draw)
    // without a run or with a year shorter than one step.
    bool doFilter(IndividualImp *self, SimulationSiteImp *site, float base, float optimum, float width, float &p)
    {
        const int year = mYear->getInt();
        const int t = getModel() ? getModel()->getGlobalTimestep() : -1;
        // Must come before the remainder below: a year of 0 would divide by zero, and the -1 that
        // stands for a missing model would turn into a huge step number as unsigned.
        if (year < 1 || t < 0)
            return false;
        const float shifted = optimum + filterOptimumShift(site, mModifier, mModifierName);
        // A chosen site trait gives all individuals of the site the same development time; only
        // without one is the individual's own trait read.
        const float d = mDevelopment->getTrait() ? filterSiteValue(site, mDevelopment)
                                                 : filterIndividualValue(self, mDevelopmentOwn);
        // Step within the year, counted from 0: with 52 steps per year, t = 60 gives 8.
        const float s = float(unsigned(t) % unsigned(year));
        float c = d + s - filterIndividualValue(self, mTrait);
        const float length = float(year);
        // Only a time past the end of the year is moved. A c equal to the year length stays there
        // and does not become 0, and a smaller one, negative values included, goes into the
        // Gaussian as it is.
        if (c > length) {
            // As many whole years off as bring it to at most one year.
            const double turns = std::ceil((double(c) - double(length)) / double(length));
            // For c = 130 and a year of 52, (130 - 52) / 52 = 1.5 rounds up to 2 turns and leaves
            // 26. For c = 104 it is exactly 1 turn and leaves 52.
            c = float(double(c) - turns * double(length));
        }
        p = filterGaussian(c, shifted, base, width);
        return true;
    }

protected:
    bool survivalChance(IndividualImp *self, SimulationSiteImp *site, float &p) override
    {
        return doFilter(self, site, mBase->getFloat(), mOptimum->getFloat(), mWidth->getFloat(), p);
    }

private:
    FloatParameter *mBase;
    FloatParameter *mOptimum;
    FloatParameter *mWidth;
    SiteTraitParameter *mModifier;
    StringParameter *mModifierName;
    SiteTraitParameter *mDevelopment;
    SpeciesTraitParameter *mDevelopmentOwn;
    SpeciesTraitParameter *mTrait;
    IntParameter *mYear;
};

using SiteStabilizingSelectionFilterRule = SiteStabilizingFilterRule<StabilizingSelectionFilterRule>;
using SiteStabilizingSelectionJuvenileFilterRule = SiteStabilizingFilterRule<StabilizingSelectionJuvenileFilterRule>;

// Survival from one of two curve functions of x (and y).
class SalmonSurvivalFilterRule : public SalmonFilterRule
{
public:
    // Only the inputs and the site are parameters here; the two curve functions arrive separately
    // through setFunction. "Site" names the one place where the second function takes over from
    // the first.
    SalmonSurvivalFilterRule(const jovString &ruleName, const jovString &nickname, VisibleModel *model,
                             SpeciesImp *species)
        : SalmonFilterRule(ruleName, nickname, model, species)
    {
        mTrait = addSpeciesTraitParameter("Trait");
        mSiteTrait = addSiteTraitParameter("Site trait");
        mSecondTrait = addSpeciesTraitParameter("Second trait");
        mSite = addSiteParameter("Site");
    }
    ~SalmonSurvivalFilterRule() override
    {
        delete mTrait;
        delete mSiteTrait;
        delete mSecondTrait;
        delete mSite;
    }

    // Accepts a function only if its name is known and it returns a float. A refused one leaves
    // its slot as it was, and the reason is added to errors when a list is given.
    void setFunction(const jovString &useName, jovTools::jovFunction *function, std::vector<jovString> *errors) override
    {
        static const jovString floatWord("float");
        const bool first = useName == "Survival function";
        const bool second = useName == "Survival function 2";
        if (!first && !second) {
            if (errors)
                errors->push_back("Unrecognized name '" + useName + "' for a function in Salmon Survival Filter");
            return;
        }
        if (!function || !function->isType(floatWord)) {
            if (errors)
                errors->push_back(first ? "Function for Salmon Survival Filter does not return a float - use a "
                                          "different function"
                                        : "Function2 for Salmon Survival Filter does not return a float - use a "
                                          "different function");
            return;
        }
        // The base class is told only about functions that passed both tests, with the name they
        // were given under.
        BehaviorRule::setFunction(useName, function, errors);
        Bound &slot = first ? mFirst : mSecond;
        // The function and its two roles have to change together, since the roles were obtained
        // from that function and would otherwise feed the previous one.
        slot.function = function;
        // Found once here, so a step sets the roles without a lookup by name.
        slot.x = function->getRoleValue("x");
        slot.y = function->getRoleValue("y");
    }
    void checkBindings(std::vector<jovString> *errors) override
    {
        // Only the first function is required. Without the second one survivalChance uses the
        // first at each site.
        if (!mFirst.function)
            reportUnboundRole("Survival function", errors);
    }

protected:
    bool survivalChance(IndividualImp *self, SimulationSiteImp *site, float &p) override
    {
        if (!mFirst.function)
            return false;
        const float x = filterTraitOrSiteValue(self, site, mTrait, mSiteTrait);
        // The second function needs three things at once: it is bound, "Site" is chosen, and the
        // individual is in that very site, compared by pointer. In all other cases the first one
        // applies.
        const Bound &use =
            (mSecond.function && mSite->getSite() && site->getModelSite() == mSite->getSite()) ? mSecond : mFirst;
        filterSetRole(use.x, x);
        // Without a second trait y is not touched, so the function works with the value that role
        // already holds.
        if (mSecondTrait->getTrait())
            filterSetRole(use.y, filterIndividualValue(self, mSecondTrait));
        // One function object serves individual after individual, so the order counts: set the
        // roles, mark the function as changed, then read the result for this individual.
        use.function->setDirty(true);
        p = use.function->currentFloat();
        return true;
    }

private:
    // A curve function with the roles it is fed through. The pointers are borrowed: the rule's
    // destructor deletes its parameters but none of these.
    struct Bound
    {
        jovTools::jovFunction *function = nullptr;
        jovTools::jovValue *x = nullptr;
        jovTools::jovValue *y = nullptr;
    };

    SpeciesTraitParameter *mTrait;
    SiteTraitParameter *mSiteTrait;
    SpeciesTraitParameter *mSecondTrait;
    SiteParameter *mSite;
    Bound mFirst;
    Bound mSecond;
};

// Stands apart from SalmonFilterRule because it computes a chance of death. That chance rises in a
// straight line from 0 at density 0 to the maximum at the target density, and stays flat above it.
class DensityDepDeathFilterRule : public BehaviorRule
{
public:
    DensityDepDeathFilterRule(const jovString &ruleName, const jovString &nickname, VisibleModel *model,
                              SpeciesImp *species)
        : BehaviorRule(ruleName, nickname, model, species)
    {
        mMaximum = addFloatParameter("Maximum probability of death", true, 0.0f, 1.0f, 0.0f);
        mTarget = addFloatParameter("Target density", false, -kFilterOpen, kFilterOpen, 0.0f);
    }
    ~DensityDepDeathFilterRule() override
    {
        delete mMaximum;
        delete mTarget;
    }
    bool doRule(Individual *individual, SimulationSite *site) override
    {
        return guardRule([&] {
            IndividualImp *self = behaviorIndividual(individual);
            SimulationSiteImp *here = behaviorSite(site);
            if (!self || !here)
                return true;
            // Counts the individual's own species at this site, so other species there do not add
            // to the crowding. The cast keeps the division in floating point.
            const float density = float(here->getPopSize(self->getSpecies())) / here->getLanscapeArea();
            const float maximum = mMaximum->getFloat();
            const float target = mTarget->getFloat();
            // With maximum 0.4 and target 2, a density of 0.5 gives 0.1 and a density of 3 gives
            // 0.4. At the default target of 0 a density of 0 or more takes the maximum, so the
            // division is not reached with a target of 0.
            const float q = density >= target ? maximum : maximum / target * density;
            // Here a low draw kills, the reverse of filterSurvives, so q cannot be handed to that
            // helper as it stands.
            if (Draws::random01() <= q) {
                here->deleteIndividual(self);
                return false;
            }
            return true;
        });
    }

private:
    FloatParameter *mMaximum;
    FloatParameter *mTarget;
};

// Ties each filter class to the name it is registered under. Both site stabilizing kinds come from
// one template, so a change to SiteStabilizingFilterRule affects two of these names, just as a
// change to the exponential filter also reaches its inverse form.
void registerSalmonSurvivalFilters()
{
    addBehaviorKind<DensityDepDeathFilterRule>("Density Dependent Death Filter");
    addBehaviorKind<LinearSurvivalFilterRule>("Linear Survival Filter");
    addBehaviorKind<SiteLinearSurvivalFilterRule>("Site Linear Survival Filter");
    addBehaviorKind<ExponentialSurvivalFilterRule>("Exponential Survival Filter");
    addBehaviorKind<SiteExponentialSurvivalFilterRule>("Site Exponential Survival Filter");
    addBehaviorKind<InverseExponentialSurvivalFilterRule>("Inverse Exponential Survival Filter");
    addBehaviorKind<QuadraticSurvivalFilterRule>("Quadratic Survival Filter");
    addBehaviorKind<StabilizingSelectionFilterRule>("Stabilizing Selection Filter");
    addBehaviorKind<SiteStabilizingSelectionFilterRule>("Site Stabilizing Selection Filter");
    addBehaviorKind<StabilizingSelectionJuvenileFilterRule>("Stabilizing Selection Juvenile Filter");
    addBehaviorKind<SiteStabilizingSelectionJuvenileFilterRule>("Site Stabilizing Selection Juvenile Filter");
    addBehaviorKind<SalmonSurvivalFilterRule>("Salmon Survival Filter");
}

} // namespace ZylModel
