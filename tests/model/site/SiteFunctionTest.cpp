// Site functions: the kinds made by exact name, the "SiteFunction" element
// read and written back, the derivatives of the kinds, integration of
// functions sharing a site trait, and the kinds driven by a curve function.

#include "SiteTestWorld.h"

#include "model/core/EngineAlert.h"
#include "model/organism/TraitBase.h"
#include "model/organism/SpeciesImp.h"
#include "model/param/ObjectParameters.h"
#include "model/param/TraitParameters.h"
#include "model/site/SimulationSiteImp.h"
#include "model/site/SiteFunctionKinds.h"

#include "jovTools/calc/jovFunction.h"
#include "jovTools/values/jovValue.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

namespace site_function_test {

using namespace sitetest;
using ZylModel::ModelSiteImp;
using ZylModel::SiteFunction;

namespace {

// The alert handler is a plain function pointer without a context argument, so the messages go to
// a function-local static that the handler and the tests can both reach.
std::vector<jovString> &siteFunctionAlerts()
{
    static std::vector<jovString> alerts;
    return alerts;
}

void recordSiteFunctionAlert(const jovString &, const jovString &message)
{
    siteFunctionAlerts().push_back(message);
}

// Fixture with one discrete-time site of step 1 that reflects at its edges. Tests either evaluate
// a function alone through derivatives(), or make a running site and let the site step its
// functions.
struct SiteFunctionKinds : testing::Test
{
    SiteFunctionKinds()
        : site("A", true, jovTools::jovRect(0, 10, 0, 10), true, 1.0f, ZylModel::ReflectingEdge,
               jovTools::DiscreteTime, 1.0f)
    {
        // Kinds have to be registered before make() or loadSiteFunction() can find them by name.
        ZylModel::registerSiteFunctions();
        // The alert list outlives each test, so messages left by an earlier one are dropped before
        // this one compares the whole list.
        siteFunctionAlerts().clear();
        ZylModel::setEngineAlertHandler(&recordSiteFunctionAlert);
    }
    ~SiteFunctionKinds() override
    {
        // The handler is global state, so it is taken out again and does not stay active for tests
        // outside this fixture.
        ZylModel::setEngineAlertHandler(nullptr);
        // Running sites are locals of the test bodies and are already destroyed here, so the site
        // drops its pointer before its own destruction.
        site.setSimulationSite(nullptr);
    }

    // The kind serves as both rule name and nickname. An unknown kind gives an empty pointer, so
    // tests that are not sure of the name check the result first.
    std::unique_ptr<SiteFunction> make(const jovString &kind)
    {
        return std::unique_ptr<SiteFunction>(SiteFunction::makeSiteFunction(kind, kind, &model, &site));
    }
    // Adds a number trait that starts at the given default. Call it before makeSimulationSite(),
    // so that the running site is built with the trait already present.
    ZylModel::Trait *addTrait(const jovString &name, float value)
    {
        ZylModel::TraitCreationInfo info;
        info.name = name;
        info.traitType = ZylModel::QuantTraitType;
        info.initType = ZylModel::DefaultValueInit;
        info.defaultValue = value;
        return site.TraitOwnerImp::addTrait(&info, -1);
    }
    static void setFloat(SiteFunction &function, const jovString &name, float value)
    {
        // A failed ASSERT leaves just this helper, not the calling test. It still keeps a
        // misspelled parameter name from being dereferenced.
        jovTools::jovValue *parameter = function.getParameter(name);
        ASSERT_NE(parameter, nullptr) << name.toCString();
        parameter->setValue(&value, "float");
    }
    // One evaluation with variable k at position k of the state vector.
    static std::vector<float> derivatives(SiteFunction &function, std::vector<float> values)
    {
        // Variable slot k reads and writes entry k, so the caller must pass at least as many
        // values as the kind has variables.
        std::vector<int> indices;
        for (size_t k = 0; k < function.getVariableTraits().size(); ++k)
            indices.push_back(int(k));
        function.setVariableIndices(indices);
        // Starting from zero matters because functions add into a shared derivative array, and
        // because an entry the kind does not touch must compare as 0.
        std::vector<float> d(values.size(), 0.0f);
        function.calculate(values.data(), d.data());
        return d;
    }

    // Declared before the site so that it is destroyed after it; the site's functions hold a
    // pointer to this model.
    SiteModel model;
    ModelSiteImp site;
};

// A curve function of the two roles x1 and x2: 10 x1 + x2 + 7.
class LinearTestCurve : public jovTools::jovFunction
{
public:
    // Each role gets the address of a member pointer, through which evaluate() later reads the
    // value bound to that role.
    LinearTestCurve() : jovFunction("linear test", nullptr)
    {
        makeFloatOutput();
        defineFloatRole("x1", 0.0f, &mX1);
        defineFloatRole("x2", 0.0f, &mX2);
    }
    void setFunctionValuesSub(jovString) override {}
    bool evaluate() override
    {
        ++evaluations;
        // The weights 10 and 1 make swapped roles visible: x1 = 1 and x2 = 2 give 19, while the
        // reverse would give 28.
        setResult(10.0f * readFloat(mX1) + readFloat(mX2) + 7.0f);
        return true;
    }
    int evaluations = 0;

private:
    jovTools::jovValue *mX1 = nullptr;
    jovTools::jovValue *mX2 = nullptr;
};

} // namespace

TEST_F(SiteFunctionKinds, KindsAreMadeByTheirExactNameOnly)
{
    // These strings are the lookup keys found in model elements, so a changed spelling or case
    // stops elements that use the old name from loading.
    const char *const names[] = {"Nutrient Pool",
                                 "Nutrient Cycle A",
                                 "Constant Change",
                                 "Exponential Decay",
                                 "Variable Decay with Threshold",
                                 "Two Store Logistic Flow",
                                 "Soil Nutrient Leach",
                                 "Tree Soil Precipitation Nitrogen",
                                 "Nutrient Uptake",
                                 "Nutrient Recycling",
                                 "Multi Nutrient Uptake Stoichiometry",
                                 "Allele Frequencies",
                                 "Exponential Growth",
                                 "Logistic Growth",
                                 "Site 0 Variable Jov Function",
                                 "Site 1 Variable Jov Function",
                                 "Site 2 Variable Jov Function",
                                 "Site 3 Variable Jov Function",
                                 "Global Carbon Cycle",
                                 "Lotka-Volterra Predator",
                                 "Lotka-Volterra Prey",
                                 "Grass Growth",
                                 "Susceptibles",
                                 "Infecteds",
                                 "Recovereds",
                                 "UpdateCompartmentFunction"};
    for (const char *name : names) {
        std::unique_ptr<SiteFunction> function = make(name);
        ASSERT_TRUE(function) << name;
        EXPECT_EQ(function->getRuleName(), jovString(name));
        // Every variable slot holds its own parameter.
        for (ZylModel::SiteTraitParameter *variable : function->getVariableTraits())
            EXPECT_NE(variable, nullptr) << name;
    }
    // The slot counts fix how many site traits a kind works on, and with that the length of the
    // state that derivatives() has to supply.
    EXPECT_EQ(make("Exponential Decay")->getVariableTraits().size(), 3u);
    EXPECT_EQ(make("Global Carbon Cycle")->getVariableTraits().size(), 7u);
    EXPECT_EQ(make("Site 3 Variable Jov Function")->getVariableTraits().size(), 4u);

    jovXMLElement element("SiteFunction");
    // Differs from the registered name in case alone, which is enough for the lookup to fail.
    child(&element, "FunctionName", "exponential decay");
    std::vector<ZylModel::TempLinkedParamValue> links;
    std::vector<jovString> errors;
    // A failed load returns null and reports twice: one text goes to the caller's error list,
    // another to the engine alert handler.
    EXPECT_EQ(SiteFunction::loadSiteFunction(&element, &model, &site, links, &errors), nullptr);
    EXPECT_EQ(errors, (std::vector<jovString>{"Site function name not recognized: exponential decay"}));
    // The whole list is compared, so this also shows that making the known kinds above raised no
    // alert.
    EXPECT_EQ(siteFunctionAlerts(),
              (std::vector<jovString>{"Function 'exponential decay' for site 'A' is not a known rule."}));

    // Without a kind name there is nothing to make.
    jovXMLElement nameless("SiteFunction");
    // Loading appends to the list, so the earlier error has to go before the count below can mean
    // one new error.
    errors.clear();
    EXPECT_EQ(SiteFunction::loadSiteFunction(&nameless, &model, &site, links, &errors), nullptr);
    EXPECT_EQ(errors.size(), 1u);
}

TEST_F(SiteFunctionKinds, TheElementIsReadAndWrittenBack)
{
    jovXMLElement element("SiteFunction");
    child(&element, "FunctionName", "Two Store Logistic Flow");
    std::vector<ZylModel::TempLinkedParamValue> links;
    std::vector<jovString> errors;
    std::unique_ptr<SiteFunction> first(SiteFunction::loadSiteFunction(&element, &model, &site, links, &errors));
    ASSERT_TRUE(first);
    EXPECT_TRUE(errors.empty());
    // Without "Nickname" the nickname is the kind name.
    EXPECT_EQ(first->getName(), jovString("Two Store Logistic Flow"));
    // Two different values, so a reload that mixed up the parameters would show in the comparison
    // below.
    setFloat(*first, "Flow rate", 0.25f);
    setFloat(*first, "Carrying capacity coefficient", 3.0f);

    std::unique_ptr<jovXMLElement> written(first->makeXMLRepresentation());
    EXPECT_EQ(written->getName(), jovString("SiteFunction"));
    EXPECT_EQ(written->getChildValue("FunctionName"), jovString("Two Store Logistic Flow"));
    EXPECT_EQ(written->getChildValue("Nickname"), jovString("Two Store Logistic Flow"));
    // The written element is loaded again without changes, so whatever the writer emits must be
    // something the loader accepts without an error.
    std::unique_ptr<SiteFunction> second(SiteFunction::loadSiteFunction(written.get(), &model, &site, links, &errors));
    ASSERT_TRUE(second);
    EXPECT_TRUE(errors.empty());
    // Parameters are compared by position, so both lists must have the same length before the loop
    // indexes them.
    ASSERT_EQ(second->getParameters().size(), first->getParameters().size());
    for (size_t i = 0; i < first->getParameters().size(); ++i) {
        float a = 0.0f;
        float b = 0.0f;
        // A parameter that cannot be read as a float, such as a trait reference, returns false and
        // is skipped. One that can be read in the first function must be readable in the second
        // too.
        if (first->getParameters()[i]->getValue(&a, jovString("float"), 4)) {
            ASSERT_TRUE(second->getParameters()[i]->getValue(&b, jovString("float"), 4));
            EXPECT_EQ(a, b) << i;
        }
    }
    // Declaration order: parameters, then the variables in slot order.
    std::vector<std::string> names;
    for (jovXMLElement *parameter : written->getChildren("Parameter"))
        names.push_back(parameter->getChildValue("ParameterName").toCString());
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names.front(), "Flow rate");
}

// Runs each kind once on a fixed state and compares the full derivative array, including the
// entries that must stay 0.
TEST_F(SiteFunctionKinds, KindsGiveTheirDerivatives)
{
    struct Case
    {
        const char *kind;
        // Parameters not named here keep the defaults of the kind, so changing a default in a kind
        // can change the expected numbers below.
        std::map<std::string, float> parameters;
        std::vector<float> values;
        std::vector<float> expected;
    };
    // Decay at 0.5 moves 5 of 10 from the first entry to the second, and the third records the
    // flow. With threshold 4, a store of 2 decays at half the maximum rate of 1, giving 0.5 * 2 =
    // 1. Logistic growth gives 2 * (1 - (2 + 0.5 * 4) / 10) = 1.2. Infecteds gain the 1 that
    // Susceptibles lose and give up 0.1, which leaves 0.9. Allele entries are next value minus
    // current one, so 0.25 with 0.75 added becomes 1.
    const Case cases[] = {
        {"Exponential Decay", {{"Decay rate", 0.5f}}, {10, 0, 0}, {-5, 5, 5}},
        {"Constant Change", {{"Constant", 2.0f}}, {1, 1, 1}, {-2, 2, 2}},
        // Below the threshold the rate falls with the store; a negative
        // store uses the maximum rate.
        {"Variable Decay with Threshold", {{"Threshold store", 4.0f}}, {2, 0, 0}, {-1, 1, 1}},
        {"Variable Decay with Threshold", {{"Threshold store", 4.0f}}, {-3, 0, 0}, {3, -3, -3}},
        {"Variable Decay with Threshold", {{"Threshold store", 4.0f}}, {6, 0, 0}, {-6, 6, 6}},
        // Never more than the source; above the capacity the flow reverses.
        {"Two Store Logistic Flow", {{"Flow rate", 10.0f}}, {0.1f, 0.5f, 0}, {-0.1f, 0.1f, 0.1f}},
        {"Two Store Logistic Flow", {}, {0.5f, 4, 0}, {20.0f / 3.0f, -20.0f / 3.0f, -20.0f / 3.0f}},
        {"Nutrient Pool", {}, {3}, {-2}},
        {"Nutrient Cycle A", {}, {3, 100}, {-1, -1}},
        {"Exponential Growth", {{"Growth rate", 0.5f}}, {4}, {2}},
        {"Logistic Growth", {}, {1, 5, 0}, {0, 0, 0}},
        {"Logistic Growth",
         {{"Carrying capacity", 10.0f}, {"Competition coefficient", 0.5f}},
         {2, 4, 0},
         {1.2f, 0, 1.2f}},
        {"Lotka-Volterra Predator", {}, {2, 3}, {4, 0}},
        {"Lotka-Volterra Prey", {{"Carrying capacity", 0.0f}}, {3, 2}, {-3, 0}},
        {"Susceptibles", {}, {100, 10, 0, 0, 0}, {-1, 0, 0, 0, 0}},
        {"Infecteds", {}, {100, 10, 0, 0}, {0, 0.9f, 1, 0}},
        {"Recovereds", {}, {10, 5, 0, 0}, {0, 0.1f, 0.1f, 0}},
        {"Global Carbon Cycle", {}, {2, 3, 4, 5, 6, 0, 0}, {16, 0, -1, 1, -16, 0, 0}},
        // Everything selects A1_A1 and there is no mutation or migration:
        // the next generation is all A1_A1, without a draw.
        {"Allele Frequencies",
         {{"Fitness A1_A2", 0.0f},
          {"Fitness A2_A2", 0.0f},
          {"Mutation A1_A2", 0.0f},
          {"Mutation A2_A1", 0.0f},
          {"Migration rate", 0.0f}},
         {0.5f, 0.5f, 0.25f, 0.5f, 0.25f},
         {0.5f, -0.5f, 0.75f, -0.5f, -0.25f}},
    };
    for (const Case &c : cases) {
        // A new function for each row, so parameters set for one case cannot carry over into the
        // next.
        std::unique_ptr<SiteFunction> function = make(c.kind);
        ASSERT_TRUE(function) << c.kind;
        for (const auto &parameter : c.parameters)
            setFloat(*function, parameter.first.c_str(), parameter.second);
        const std::vector<float> d = derivatives(*function, c.values);
        // The array is as long as the input values, so this catches a row whose two lists differ
        // in length before they are indexed.
        ASSERT_EQ(d.size(), c.expected.size()) << c.kind;
        for (size_t i = 0; i < d.size(); ++i)
            EXPECT_NEAR(d[i], c.expected[i], 1e-4f) << c.kind << " entry " << i;
    }
}

TEST_F(SiteFunctionKinds, RandomKindsDrawAtEveryEvaluation)
{
    std::unique_ptr<SiteFunction> grass = make("Grass Growth");
    setFloat(*grass, "Temperature", 2.0f);
    setFloat(*grass, "Noise", 0.0f);
    // One draw for each evaluation below. The first evaluation uses up 0.9 although its noise is
    // 0; if it did not, the second would see 0.9 instead of 0 and miss its expected value.
    ScriptedDraws draws({0.9f, 0.0f});
    // Without noise only the cubic in temperature: 1 + 2 + 4 + 8.
    EXPECT_FLOAT_EQ(derivatives(*grass, {123})[0], 15.0f);
    setFloat(*grass, "Noise", 1.0f);
    // A draw of 0 with noise 1 takes off half of the cubic's 15, leaving 7.5. The grass store
    // itself, 123 before and 0 now, plays no part.
    EXPECT_FLOAT_EQ(derivatives(*grass, {0})[0], 15.0f - 0.5f * 15.0f);
    EXPECT_EQ(ScriptedDraws::left(), 0u);
}

// Two constant flows leave the same stock and enter the same flow trait. Their derivatives must be
// summed before the step is applied, or one function would overwrite the other.
TEST_F(SiteFunctionKinds, FunctionsSharingATraitAddTheirDerivativesUnderDiscreteTime)
{
    ZylModel::Trait *stock = addTrait("Stock", 100.0f);
    ZylModel::Trait *first = addTrait("First", 0.0f);
    ZylModel::Trait *second = addTrait("Second", 0.0f);
    ZylModel::Trait *flow = addTrait("Flow", 0.0f);
    jovXMLElement element("Site");
    for (const char *nick : {"c2", "c3"}) {
        jovXMLElement *function = child(&element, "SiteFunction", "");
        child(function, "FunctionName", "Constant Change");
        child(function, "Nickname", nick);
    }
    std::vector<ZylModel::TempLinkedParamValue> links;
    std::vector<jovString> errors;
    // Loading makes both functions, adds them to the site in element order and registers each with
    // the model, which is why the counter reads 2.
    ASSERT_TRUE(site.loadSite(&element, &model, links, &errors));
    ASSERT_EQ(site.getAllSiteFunctions().size(), 2u);
    EXPECT_EQ(model.registered, 2);
    auto *c2 = static_cast<SiteFunction *>(site.getAllSiteFunctions()[0]);
    auto *c3 = static_cast<SiteFunction *>(site.getAllSiteFunctions()[1]);
    EXPECT_EQ(c2->getName(), jovString("c2"));
    setFloat(*c2, "Constant", 2.0f);
    setFloat(*c3, "Constant", 3.0f);
    // Slot 0 is the source, slot 1 the receiving store and slot 2 the recorded flow. Both
    // functions share the stock and the flow but have separate receivers.
    c2->getVariableTraits()[0]->setPair(ZylModel::SiteTrait{&site, stock});
    c2->getVariableTraits()[1]->setPair(ZylModel::SiteTrait{&site, first});
    c2->getVariableTraits()[2]->setPair(ZylModel::SiteTrait{&site, flow});
    c3->getVariableTraits()[0]->setPair(ZylModel::SiteTrait{&site, stock});
    c3->getVariableTraits()[1]->setPair(ZylModel::SiteTrait{&site, second});
    c3->getVariableTraits()[2]->setPair(ZylModel::SiteTrait{&site, flow});

    // The test owns the running site while the model site steps it, so this pointer must stay
    // alive through both doStep() calls.
    std::unique_ptr<ZylModel::SimulationSiteImp> running(site.makeSimulationSite({}, {}, ZylModel::ReflectingEdge));
    site.doStep({}, {}, nullptr);
    site.doStep({}, {}, nullptr);
    // Each step takes 2 + 3 = 5 from the stock, so two steps leave 100 - 10 = 90. The receivers
    // get 2 * 2 = 4 and 2 * 3 = 6, and the shared flow adds up to 10.
    EXPECT_FLOAT_EQ(running->getQuantTraitValue(stock), 90.0f);
    EXPECT_FLOAT_EQ(running->getQuantTraitValue(first), 4.0f);
    EXPECT_FLOAT_EQ(running->getQuantTraitValue(second), 6.0f);
    EXPECT_FLOAT_EQ(running->getQuantTraitValue(flow), 10.0f);
}

TEST_F(SiteFunctionKinds, CurveDrivenKindsFollowTheirFunctionAndCondition)
{
    // Linked only by the exact use name "Function".
    for (const char *useName : {"Function", "function"}) {
        // The element carries both the curve definition and a UseFunction entry that binds it by
        // id. The two rounds differ in the use name alone.
        jovXMLElement element("SiteFunction");
        child(&element, "FunctionName", "Site 0 Variable Jov Function");
        jovXMLElement *curve = child(&element, "Function", "");
        child(curve, "Type", "sigmoid");
        child(curve, "Id", "curve");
        jovXMLElement *use = child(&element, "UseFunction", "");
        child(use, "UseName", useName);
        child(use, "FunctionID", "curve");
        std::vector<ZylModel::TempLinkedParamValue> links;
        // Only a null result would fail the load here; a use name that does not match leaves the
        // function made but without a curve.
        std::vector<jovString> errors;
        std::unique_ptr<SiteFunction> loaded(SiteFunction::loadSiteFunction(&element, &model, &site, links, &errors));
        ASSERT_TRUE(loaded);
        auto *kind = static_cast<ZylModel::SiteJovFunction *>(loaded.get());
        EXPECT_EQ(kind->getLinkedFunction() != nullptr, std::string(useName) == "Function") << useName;
        // A saved model keeps the curve function and its binding.
        std::unique_ptr<jovXMLElement> written(loaded->makeXMLRepresentation());
        // Checked for both use names, so even a binding that linked nothing survives being saved.
        EXPECT_EQ(written->getChildren("Function").size(), 1u);
        EXPECT_EQ(written->getChildren("UseFunction").size(), 1u);
    }

    ZylModel::TraitCreationInfo info;
    info.name = "Season";
    info.traitType = ZylModel::DiscreteTraitType;
    info.initType = ZylModel::DefaultValueInit;
    // Two states that differ in case alone, so a comparison that ignored case would wrongly meet
    // the condition below.
    info.states = {"Wet", "wet", "Dry"};
    info.defaultState = "Wet";
    ZylModel::Trait *season = site.TraitOwnerImp::addTrait(&info, -1);
    std::unique_ptr<ZylModel::SimulationSiteImp> running(site.makeSimulationSite({}, {}, ZylModel::ReflectingEdge));

    // Lives on the stack and is declared before the function that points to it, so it is destroyed
    // after that function.
    LinearTestCurve curve;
    std::unique_ptr<SiteFunction> two = make("Site 2 Variable Jov Function");
    two->setFunction("Function", &curve, nullptr);
    // The variables after the first feed x1 and x2, so 10 * 1 + 2 + 7 = 19 goes to entry 0. The
    // input variables themselves do not change.
    EXPECT_EQ(derivatives(*two, {0, 1, 2}), (std::vector<float>{19, 0, 0}));
    // The condition must match exactly, case included.
    jovString wanted("wet");
    two->getParameter("True value")->setValue(&wanted, "string");
    auto *pair = static_cast<ZylModel::SiteTraitParameter *>(two->getParameter("Conditional trait"));
    pair->setPair(ZylModel::SiteTrait{&site, season});
    // The trait still has its default "Wet" while the condition asks for "wet", so the curve's
    // result is not applied.
    EXPECT_EQ(derivatives(*two, {0, 1, 2}), (std::vector<float>{0, 0, 0}));
    running->setDiscreteTraitValue(season, "wet");
    // With the condition met, x1 = 3 and x2 = 1 give 30 + 1 + 7 = 38.
    EXPECT_EQ(derivatives(*two, {0, 3, 1}), (std::vector<float>{38, 0, 0}));

    // Without its curve function the kind changes nothing.
    std::unique_ptr<SiteFunction> unlinked = make("Site 1 Variable Jov Function");
    EXPECT_EQ(derivatives(*unlinked, {5, 5}), (std::vector<float>{0, 0}));
}

TEST_F(SiteFunctionKinds, SpeciesKindsCountTheIndividualsOnTheirOwnSite)
{
    ZylModel::Trait *precipitation = addTrait("Precipitation", 10.0f);
    ZylModel::Trait *photoTotal = addTrait("Photo total", 0.0f);
    // Declared before the running site, which refers to this species, so the species is destroyed
    // later.
    ZylModel::SpeciesImp fish("Fish");
    std::unique_ptr<ZylModel::SimulationSiteImp> running(site.makeSimulationSite({&fish}, {}, ZylModel::ReflectingEdge));
    // Three individuals are the head count that the expected values below are built on.
    for (int i = 0; i < 3; ++i) {
        jovTools::jovPosition where(1.0f + float(i), 1.0f);
        running->createIndividual(&fish, where, false);
    }
    // The cast is unchecked, so the name must be that of a species parameter of the given
    // function.
    auto setSpecies = [&fish](SiteFunction &function, const char *name) {
        static_cast<ZylModel::SpeciesParameter *>(function.getParameter(name))->setObject(&fish);
    };

    std::unique_ptr<SiteFunction> uptake = make("Nutrient Uptake");
    // Without a species there is nobody to count, so the result is 0 even though nutrient is
    // present.
    EXPECT_EQ(derivatives(*uptake, {1, 0}), (std::vector<float>{0, 0}));
    setSpecies(*uptake, "Species");
    // At a store of 1 each fish takes 0.5, so the three remove 1.5. The second entry shows the
    // uptake of one individual, not the total.
    EXPECT_EQ(derivatives(*uptake, {1, 0}), (std::vector<float>{-1.5f, 0.5f}));
    // A saturating term below zero takes up nothing.
    EXPECT_EQ(derivatives(*uptake, {-0.5f, 0})[1], 0.0f);

    std::unique_ptr<SiteFunction> recycling = make("Nutrient Recycling");
    setSpecies(*recycling, "Species");
    // One unit for each of the three fish, again scaled by the count on the site.
    EXPECT_EQ(derivatives(*recycling, {1}), (std::vector<float>{-3}));

    // Vegetation dense enough (3 per unit area) leaches at the vegetated rate.
    std::unique_ptr<SiteFunction> leach = make("Soil Nutrient Leach");
    // No species is set yet, so the other rate applies: 2 of 100 leave the store, and the second
    // entry receives a twelfth of that.
    std::vector<float> d = derivatives(*leach, {100, 0, 0});
    EXPECT_NEAR(d[0], -2.0f, 1e-5f);
    EXPECT_NEAR(d[1], 2.0f / 12.0f, 1e-5f);
    setSpecies(*leach, "Vegetation species");
    d = derivatives(*leach, {100, 0, 0});
    // Once the fish count as vegetation, the loss falls from 2 to 1, and the third entry shows
    // that 1.
    EXPECT_NEAR(d[0], -1.0f, 1e-5f);
    EXPECT_NEAR(d[2], 1.0f, 1e-5f);

    std::unique_ptr<SiteFunction> rain = make("Tree Soil Precipitation Nitrogen");
    static_cast<ZylModel::SiteTraitParameter *>(rain->getParameter("Precipitation trait"))
        ->setPair(ZylModel::SiteTrait{&site, precipitation});
    // A proportion above 1 must not create nitrogen: with trees present the second entry below is
    // 10, the full precipitation, and not 15.
    setFloat(*rain, "Proportion precip N absorbed by trees", 1.5f);
    EXPECT_EQ(derivatives(*rain, {0, 0, 0}), (std::vector<float>{10, 0, 10}));
    setSpecies(*rain, "Tree species");
    EXPECT_EQ(derivatives(*rain, {0, 0, 0}), (std::vector<float>{0, 10, 10}));

    // With every ratio at 0 nothing is balanced and nutrient 3 stays out.
    std::unique_ptr<SiteFunction> multi = make("Multi Nutrient Uptake Stoichiometry");
    setSpecies(*multi, "Species");
    // Stores of 1 and 3 give 0.5 and 0.75 for one individual, and three fish take 1.5 and 2.25.
    // The later entries hold the amounts for one individual.
    EXPECT_EQ(derivatives(*multi, {1, 3, 5, 0, 0, 0}), (std::vector<float>{-1.5f, -2.25f, 0, 0.5f, 0.75f, 0}));

    // Flux totals grow at every evaluation, directly in the site trait.
    std::unique_ptr<SiteFunction> carbon = make("Global Carbon Cycle");
    static_cast<ZylModel::SiteTraitParameter *>(carbon->getParameter("Photosynthesis flow trait"))
        ->setPair(ZylModel::SiteTrait{&site, photoTotal});
    // Evaluated twice on purpose. The flux of 2 is added to the trait on the running site each
    // time, giving 4, so an extra evaluation of this kind has a lasting effect.
    derivatives(*carbon, {2, 3, 4, 5, 6, 0, 0});
    derivatives(*carbon, {2, 3, 4, 5, 6, 0, 0});
    EXPECT_FLOAT_EQ(running->getQuantTraitValue(photoTotal), 4.0f);

    // A gate pushed past 1 counts as 1; without coupling the neighbours'
    // voltages do not matter.
    std::unique_ptr<SiteFunction> compartment = make("UpdateCompartmentFunction");
    EXPECT_EQ(derivatives(*compartment, {-60, 0, 0, 1.0f, 0.5f, 0.3f})[0],
              derivatives(*compartment, {-60, 0, 0, 1.7f, 0.5f, 0.3f})[0]);
    // Both couplings have to be 0, since the state compared below changes the voltage on each
    // side, 40 and -80 against 0 and 0.
    setFloat(*compartment, "gspreadL", 0.0f);
    setFloat(*compartment, "gspreadR", 0.0f);
    EXPECT_EQ(derivatives(*compartment, {-60, 0, 0, 0.5f, 0.5f, 0.3f})[0],
              derivatives(*compartment, {-60, 40, -80, 0.5f, 0.5f, 0.3f})[0]);
    // Detaches the site while the running site still exists, because that local is destroyed at
    // the end of this scope, before the fixture's destructor runs.
    site.setSimulationSite(nullptr);
}

} // namespace site_function_test
