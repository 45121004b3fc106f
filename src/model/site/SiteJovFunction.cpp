// Site function kinds whose derivative is a curve function linked in the
// model file, and the table of every site function kind.

#include "model/site/SiteFunctionKinds.h"

#include "model/core/SimulationSite.h"
#include "model/param/StringParameters.h"
#include "model/param/TraitParameters.h"

#include "jovTools/calc/jovFunction.h"
#include "jovTools/values/jovValue.h"

namespace ZylModel {

using jovTools::jovString;

namespace {
// Indexes of the function's variables: the derivative comes first and the inputs follow from 1, so
// a kind with n inputs has n + 1 variables.
enum { JovDerivative = 0, JovX1 = 1, JovX2 = 2, JovX3 = 3 };
} // namespace

// Creates no parameters. A call to initParameters() from here could not reach a subclass's own
// version, because the subclass is not yet constructed, so each kind below calls it from its own
// constructor.
SiteJovFunction::SiteJovFunction(const jovString &kindName, const jovString &nickname, VisibleModel *model,
                                 ModelSite *site)
    : SiteFunction(kindName, nickname, model, site)
{
}

// Every binding goes to the base class, but only the one named "Function" is kept for calculate().
// A later binding under that name replaces the earlier one, and a null one leaves the kind unbound
// again, which checkBindings() then reports.
void SiteJovFunction::setFunction(const jovString &useName, jovTools::jovFunction *function,
                                  std::vector<jovString> *errors)
{
    RuleBaseOld::setFunction(useName, function, errors);
    if (useName == "Function")
        mFunction = function;
}

// Adds the two parameters the curve kinds share. Each kind's override adds its variables first and
// then calls this one.
void SiteJovFunction::initParameters()
{
    mConditionalTrait = ownSiteTrait("Conditional trait");
    mTrueValue = ownString("True value", "");
}

// Tells the user about a missing curve function, since calculate() only returns quietly in that
// case.
void SiteJovFunction::checkBindings(std::vector<jovString> *errors)
{
    if (!mFunction)
        reportUnboundRole("Function", errors);
}

// Copies the site's current inputs into the curve function's roles, evaluates it and stores its
// output as the derivative. Each early return leaves the derivatives untouched.
void SiteJovFunction::calculate(float *values, float *derivatives)
{
    // Without its curve function the kind changes nothing.
    if (!indicesReady() || !mFunction)
        return;
    // With no trait chosen the function applies unconditionally. Otherwise the trait's site must
    // be running and its discrete value must equal the "True value" string.
    if (Trait *trait = mConditionalTrait->getTrait()) {
        SimulationSite *running = runningSiteOf(mConditionalTrait->getSite());
        if (!running || !(running->getDiscreteTraitValue(trait) == mTrueValue->getString()))
            return;
    }
    // X3 has no role of its own: the curve functions take x1 and x2 only.
    if (mInputCount >= 1) {
        // A curve function that has no x1 role is still evaluated, just without this input.
        if (jovTools::jovValue *role = mFunction->getRoleValue("x1")) {
            float x = var(values, JovX1);
            role->setValue(&x, "float");
        }
    }
    // The two tests build on each other: a count of 0 sets no role, 1 sets x1, and 2 or more sets
    // both x1 and x2.
    if (mInputCount >= 2) {
        if (jovTools::jovValue *role = mFunction->getRoleValue("x2")) {
            float x = var(values, JovX2);
            role->setValue(&x, "float");
        }
    }
    // Has to come after the roles are set, or the output would belong to the inputs of an earlier
    // call.
    mFunction->evaluate();
    float result = 0.0f;
    jovTools::jovValue *output = mFunction->getOutputValue();
    // An output that is missing or cannot be read as a float writes nothing, so the 0 in result
    // never stands in for a failed read.
    if (output && output->getValue(&result, "float", 4))
        setDerivative(derivatives, JovDerivative, result);
}

// Its one variable is the derivative. With an input count of 0, calculate() sets no role and the
// result depends on the curve function alone.
Site0VarJovFunction::Site0VarJovFunction(const jovString &nickname, VisibleModel *model, ModelSite *site)
    : SiteJovFunction("Site 0 Variable Jov Function", nickname, model, site)
{
    setNumVariables(1);
    initParameters();
    mInputCount = 0;
}

void Site0VarJovFunction::initParameters()
{
    addFunctionVariable("Derivative", JovDerivative);
    SiteJovFunction::initParameters();
}

Site1VarJovFunction::Site1VarJovFunction(const jovString &nickname, VisibleModel *model, ModelSite *site)
    : SiteJovFunction("Site 1 Variable Jov Function", nickname, model, site)
{
    setNumVariables(2);
    initParameters();
    mInputCount = 1;
}

void Site1VarJovFunction::initParameters()
{
    addFunctionVariable("Derivative", JovDerivative);
    addFunctionVariable("X1", JovX1);
    SiteJovFunction::initParameters();
}

// Three variables for two inputs: derivative at 0, X1 at 1 and X2 at 2. The variable count, the
// input count and the list in initParameters() have to change together.
Site2VarJovFunction::Site2VarJovFunction(const jovString &nickname, VisibleModel *model, ModelSite *site)
    : SiteJovFunction("Site 2 Variable Jov Function", nickname, model, site)
{
    setNumVariables(3);
    initParameters();
    mInputCount = 2;
}

void Site2VarJovFunction::initParameters()
{
    addFunctionVariable("Derivative", JovDerivative);
    addFunctionVariable("X1", JovX1);
    addFunctionVariable("X2", JovX2);
    SiteJovFunction::initParameters();
}

Site3VarJovFunction::Site3VarJovFunction(const jovString &nickname, VisibleModel *model, ModelSite *site)
    : SiteJovFunction("Site 3 Variable Jov Function", nickname, model, site)
{
    setNumVariables(4);
    initParameters();
    mInputCount = 3;
}

void Site3VarJovFunction::initParameters()
{
    addFunctionVariable("Derivative", JovDerivative);
    addFunctionVariable("X1", JovX1);
    addFunctionVariable("X2", JovX2);
    addFunctionVariable("X3", JovX3);
    SiteJovFunction::initParameters();
}

// ---- the table of kinds ----

namespace {
// Kind needs a constructor taking nickname, model and site in that order. The cast makes the
// lambda return the base pointer whatever Kind is, and the new object passes to the caller.
template <class Kind>
void addSiteFunctionKind(const char *name)
{
    SiteFunction::kinds().add(name, [](const jovString &nickname, VisibleModel *model, ModelSite *site) {
        return static_cast<SiteFunction *>(new Kind(nickname, model, site));
    });
}
} // namespace

// Fills the table on the first call; later calls do nothing. The curve kinds are listed under the
// same strings their constructors pass on as kind name, so a renamed kind needs both places
// changed.
void registerSiteFunctions()
{
    static bool registered = false;
    if (registered)
        return;
    // Set before the table is filled, so a call arriving during the filling returns at once.
    registered = true;
    addSiteFunctionKind<NutrientPoolFunction>("Nutrient Pool");
    addSiteFunctionKind<NutrientCycleAFunction>("Nutrient Cycle A");
    addSiteFunctionKind<ConstantChangeFunction>("Constant Change");
    addSiteFunctionKind<ExpDecayFunction>("Exponential Decay");
    addSiteFunctionKind<VariableDecayThresholdFunction>("Variable Decay with Threshold");
    addSiteFunctionKind<TwoStoreLogisticFlowFunction>("Two Store Logistic Flow");
    addSiteFunctionKind<SoilNutrientLeachFunction>("Soil Nutrient Leach");
    addSiteFunctionKind<TreeSoilPrecipNFunction>("Tree Soil Precipitation Nitrogen");
    addSiteFunctionKind<NutrientUptakeFunction>("Nutrient Uptake");
    addSiteFunctionKind<NutrientRecyclingFunction>("Nutrient Recycling");
    addSiteFunctionKind<MultiNutrientUptakeStoichiometryFunction>("Multi Nutrient Uptake Stoichiometry");
    addSiteFunctionKind<AlleleFrequencyFunction>("Allele Frequencies");
    addSiteFunctionKind<ExponentialGrowthFunction>("Exponential Growth");
    addSiteFunctionKind<LogisticGrowthFunction>("Logistic Growth");
    addSiteFunctionKind<Site0VarJovFunction>("Site 0 Variable Jov Function");
    addSiteFunctionKind<Site1VarJovFunction>("Site 1 Variable Jov Function");
    addSiteFunctionKind<Site2VarJovFunction>("Site 2 Variable Jov Function");
    addSiteFunctionKind<Site3VarJovFunction>("Site 3 Variable Jov Function");
    addSiteFunctionKind<CarbonCycleFunction>("Global Carbon Cycle");
    addSiteFunctionKind<LV_PredatorFunction>("Lotka-Volterra Predator");
    addSiteFunctionKind<LV_PreyFunction>("Lotka-Volterra Prey");
    addSiteFunctionKind<GrassGrowthFunction>("Grass Growth");
    addSiteFunctionKind<SusceptibleFunction>("Susceptibles");
    addSiteFunctionKind<InfectedFunction>("Infecteds");
    addSiteFunctionKind<RecoveredFunction>("Recovereds");
    addSiteFunctionKind<UpdateCompartmentFunction>("UpdateCompartmentFunction");
}

} // namespace ZylModel
