// The curve-function base: factory, roles, dirty tracking, ids, responders.

#include "FunctionTestSupport.h"
#include "CalcTestSupport.h"

#include "jovTools/calc/jovFunctionResponder.h"
#include "jovTools/values/jovFloatValue.h"
#include "jovTools/values/jovFloatVectorValue.h"
#include "jovTools/values/jovIntValue.h"
#include "jovTools/values/jovStringValue.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace functiontest;
using jovTools::jovCalcIntervalMathFunction;
using jovTools::jovFloatValue;
using jovTools::jovFunctionResponder;
using jovTools::jovStringValue;

namespace {

// The rows pin how a type text is matched. Letter case is ignored, and some kinds accept longer
// words, so "PolyXY2" makes a polyxy, while others need the exact name, so "ricker2" makes
// nothing. Kinds sharing a beginning, such as "poly", "polyxy" and "polyflex", must stay
// distinguishable.
TEST(FunctionFactory, TypeNamesMakeTheirKinds)
{
    const struct
    {
        const char *type;
        const char *kind; // the value name of what is made; null: nothing
    } rows[] = {
        {"poly", "poly"},
        {"Polynomial", "poly"},
        {"polyxy", "polyxy"},
        {"PolyXY2", "polyxy"},
        {"polyflex", "polyflex"},
        {"polyflexible", "polyflex"},
        {"sin", "sin"},
        {"Sine", "sin"},
        {"combo", "combo"},
        {"Combo2", "combo"},
        {"Combination", nullptr}, // "combi" is not "combo"
        {"log", "log"},
        {"Logistic", "logistic"}, // not a logarithm
        {"logarithm", nullptr},
        {"logs", nullptr},
        {"exp", "exp"},
        {"Exponential", "exp"},
        {"discrete exponential", "discrete exponential"},
        {"inverse exponential", "inverse exponential"},
        {"discrete logistic", "discrete logistic"},
        {"sigmoid", "sigmoid"},
        {"quadratic", "quadratic"},
        {"Gaussian", "gaussian"},
        {"Von Bertalanffy", "von bertalanffy"},
        {"beverton holt", "beverton holt"},
        {"ricker", "ricker"},
        {"dulm flow temp", "dulm flow temp"},
        {"linear capped", "linear capped"},
        {"simple decay", "simple decay"},
        {"synthesis", "synthesis"},
        {"CycD Synthesis", "cycd synthesis"},
        {"apc synthesis", "apc synthesis"},
        {"rb synthesis", "rb synthesis"},
        {"cyca synthesis", "cyca synthesis"},
        {"dna replication", "dna replication"},
        {"repair damage", "repair damage"},
        {"cyca decay", "cyca decay"},
        {"random uniform", "random uniform"},
        {"Random Normal", "random normal"},
        {"", nullptr},
        {"gaussian ", nullptr}, // whole names are compared exactly
        {"ricker2", nullptr},
        {"unknown", nullptr},
    };
    for (const auto &row : rows) {
        auto element = functionElement(row.type);
        auto function = make(element.get());
        // A null kind expects no function, so the row ends here, before getName would be called
        // through a null pointer.
        if (!row.kind) {
            EXPECT_EQ(nullptr, function) << row.type;
            continue;
        }
        // ASSERT leaves the test at a missing function, because the checks below dereference it.
        ASSERT_NE(nullptr, function) << row.type;
        EXPECT_EQ(jovString(row.kind), function->getName()) << row.type;
        EXPECT_TRUE(function->isType("function")) << row.type;
        // A function also answers to "float", the type word that lets it stand in a role expecting
        // a number.
        EXPECT_TRUE(function->isType("float")) << row.type;
        EXPECT_EQ(jovString("float"), function->getNativeType()) << row.type;
    }
    // A Name alone does not choose a kind: without a Type child the factory returns null, as it
    // does for a null element.
    std::unique_ptr<jovXMLElement> noType(node("Function", {leaf("Name", "n")}));
    EXPECT_EQ(nullptr, make(noType.get()));
    EXPECT_EQ(nullptr, make(nullptr));
}

TEST(FunctionFactory, NameReplacesTheKindWord)
{
    auto element = functionElement("quadratic", {{"Name", "growth"}});
    auto function = make(element.get());
    // Without the Name child this would read "quadratic", the kind word expected in the table
    // above.
    EXPECT_EQ(jovString("growth"), function->getName());
}

TEST(FunctionRoles, RoleElementsInTheirThreeForms)
{
    // Manager and shared value are declared before the function, so they are destroyed after it.
    // The shared value lives on the stack, so the function must never delete it.
    FakeManager manager;
    jovFloatValue shared(4.0f);
    manager.values["k"] = &shared;

    auto element = functionElement("quadratic");
    // The role name is written as "A" but read back as "a": role names ignore case.
    element->addElement(role("A", "2"));             // a value for the role's own object
    element->addElement(role("b", nullptr, "k"));    // a shared value by id
    std::unique_ptr<jovXMLElement> nested(node("Role", {leaf("RoleName", "c")}));
    nested->addElement(functionElement("poly", {{"Poly.Coefficients", "0.5"}}).release());
    // release() hands the nested tree to its parent element, which owns it from here on.
    element->addElement(nested.release());           // made by the manager: a nested function
    // An undeclared role must be dropped as a whole. Its value is not loaded, and its id must not
    // reach the manager either.
    element->addElement(role("no such role", "9", "lost"));
    element->addElement(node("Role", {leaf("Value", "7")})); // no name: skipped
    auto f = make(element.get(), &manager);

    EXPECT_FLOAT_EQ(2.0f, roleFloat(f.get(), "a"));
    EXPECT_EQ(&shared, f->getRoleValue("B"));
    // count() is used because operator[] would itself create the entry whose absence is checked.
    EXPECT_EQ(0u, manager.values.count("lost"));
    jovFunction *inner = dynamic_cast<jovFunction *>(f->getRoleValue("c"));
    ASSERT_NE(nullptr, inner);
    EXPECT_EQ(jovString("poly"), inner->getName());
    // a + b*x + c*x^2 with a = 2, b = 4 (shared), c = 0.5 (the nested constant)
    EXPECT_FLOAT_EQ(2.0f + 4.0f * 2.0f + 0.5f * 4.0f, at(f.get(), 2.0f));
    // A change of the shared value is read at the next evaluation.
    float five = 5.0f;
    // Writes through the shared object and not through the function. The result must go from 2 + 8
    // + 2 = 12 to 2 + 10 + 2 = 14 without any call that marks the function dirty.
    shared.setValue(&five, "float");
    EXPECT_FLOAT_EQ(2.0f + 5.0f * 2.0f + 0.5f * 4.0f, at(f.get(), 2.0f));
    // Rebinding from text leaves the shared value alive and unchanged.
    f->setFunctionValues("b=1");
    EXPECT_FLOAT_EQ(1.0f, roleFloat(f.get(), "b"));
    // Still 5: the text gave role b a value of its own and did not write 1 into the shared object.
    EXPECT_FLOAT_EQ(5.0f, readFloat(&shared));
}

TEST(FunctionRoles, ValueWithIdIsSharedThroughTheManager)
{
    FakeManager manager;
    auto firstElement = functionElement("quadratic");
    // With both a value and an id, the role loads 3 and registers the loaded object under "rate",
    // where the second function finds it.
    firstElement->addElement(role("a", "3", "rate"));
    auto first = make(firstElement.get(), &manager);
    jovValue *registered = first->getRoleValue("a");
    ASSERT_EQ(registered, manager.values["rate"]);
    EXPECT_EQ(jovString("rate"), registered->getId());

    auto secondElement = functionElement("sigmoid");
    secondElement->addElement(role("slope", nullptr, "rate"));
    auto second = make(secondElement.get(), &manager);
    // Compares pointers: both roles must hold the same object, since equal numbers would also pass
    // with a copy.
    EXPECT_EQ(registered, second->getRoleValue("slope"));

    // The first function rebinds its role; the value the second one shares
    // must stay usable.
    first->setFunctionValues("a=8");
    EXPECT_FLOAT_EQ(8.0f, roleFloat(first.get(), "a"));
    EXPECT_FLOAT_EQ(3.0f, roleFloat(second.get(), "slope"));
    // The function that loaded the value goes first, while the other still has it bound. Neither
    // destructor may free the object twice or leave the second function with a dead pointer.
    first.reset();
    second.reset();
}

TEST(FunctionRoles, RefusedOrImpossibleBindings)
{
    // Without a manager: the value is loaded, the id is not registered, and
    // roles that need the manager keep their values.
    auto element = functionElement("quadratic");
    element->addElement(role("a", "6", "id"));
    element->addElement(role("b", nullptr, "missing"));
    auto f = make(element.get());
    EXPECT_FLOAT_EQ(6.0f, roleFloat(f.get(), "a"));
    EXPECT_EQ(jovString(), f->getRoleValue("a")->getId());
    // 1 is the default of role b. An id that cannot be looked up leaves the default bound and does
    // not empty the role.
    EXPECT_FLOAT_EQ(1.0f, roleFloat(f.get(), "b"));

    // A manager that refuses the id: the value stays loaded without an id.
    FakeManager refusing;
    // With accept off, addValueForId returns false, which must undo the id on the value but not
    // the loading of 6.
    refusing.accept = false;
    auto refusedElement = functionElement("quadratic");
    refusedElement->addElement(role("a", "6", "id"));
    auto g = make(refusedElement.get(), &refusing);
    EXPECT_FLOAT_EQ(6.0f, roleFloat(g.get(), "a"));
    EXPECT_EQ(jovString(), g->getRoleValue("a")->getId());

    // A value of the wrong type is not bound.
    jovStringValue *text = new jovStringValue(jovString("abc"));
    // The old binding is remembered to show that a refused value leaves it in place instead of
    // clearing the role.
    jovValue *before = f->getRoleValue("c");
    EXPECT_FALSE(f->configureRole("c", text, true));
    EXPECT_EQ(before, f->getRoleValue("c"));
    // A refused binding does not take the object over, even with true as the last argument, so the
    // caller still has to delete it.
    delete text;
    jovFloatValue number(1.0f);
    EXPECT_FALSE(f->configureRole("undeclared", &number, false));
    EXPECT_EQ(nullptr, f->getRoleValue("undeclared"));
    EXPECT_FALSE(f->loadValueForRole(nullptr, "a"));
    std::unique_ptr<jovXMLElement> seven(leaf("Value", "7"));
    // Fails because of the role name alone: the same element loads into "A" on the next line.
    EXPECT_FALSE(f->loadValueForRole(seven.get(), "undeclared"));
    EXPECT_TRUE(f->loadValueForRole(seven.get(), "A"));
    EXPECT_FLOAT_EQ(7.0f, roleFloat(f.get(), "a"));
}

TEST(FunctionRoles, KindElementsWinOverRoleElements)
{
    auto element = functionElement("exp", {{"Exp.Base", "10"}});
    element->addElement(role("n", "3"));
    auto f = make(element.get());
    // Both elements address role n: "Exp.Base" gives 10 and the Role element gives 3. The 10 must
    // survive, whichever order the children have.
    EXPECT_FLOAT_EQ(10.0f, roleFloat(f.get(), "n"));
}

// Counts its evaluations; its result is x.
class CountingFunction : public jovCalcIntervalMathFunction
{
public:
    // The base gets a null element, and configuring is left to the body, after the output and type
    // word are set up. Virtual calls in a constructor do not reach further derived classes, which
    // the qualified call makes visible.
    explicit CountingFunction(jovXMLElement *element = nullptr)
        : jovCalcIntervalMathFunction("counting", nullptr)
    {
        makeFloatOutput();
        addValueType("float");
        CountingFunction::configureWithXML(element);
    }
    // Only "x" is listed, so a text such as "x=4" sets that role.
    void setFunctionValuesSub(jovString text) override { setFloatRolesFromText(text, {"x"}); }
    bool evaluate() override
    {
        // Counted before anything else, so the number tells real evaluations apart from reads
        // answered with a stored result.
        ++evaluations;
        setResult(readFloat(mX));
        return true;
    }
    void configureWithXML(jovXMLElement *element) override
    {
        // The default constructor argument is null, so the base is called only when there is an
        // element to read.
        if (element)
            jovCalcIntervalMathFunction::configureWithXML(element);
    }
    int evaluations = 0;
};

TEST(FunctionEvaluation, DirtyTrackingAndCleanable)
{
    CountingFunction plain;
    for (int i = 0; i < 3; ++i)
        readFloat(&plain);
    // Without a Cleanable element nothing is cached: three reads cost three evaluations, and
    // setDirty reports false.
    EXPECT_EQ(3, plain.evaluations);
    EXPECT_FALSE(plain.setDirty(true));

    const struct
    {
        // The accepted texts begin with "t" in either case, even "tomato". "yes" and an empty text
        // leave the function uncached.
        const char *text;
        bool cleanable;
    } flags[] = {{"true", true}, {"T", true}, {"tomato", true}, {"yes", false}, {"", false}, {"false", false}};
    for (const auto &flag : flags) {
        std::unique_ptr<jovXMLElement> element(node("Function", {leaf("Cleanable", flag.text)}));
        CountingFunction f(element.get());
        EXPECT_EQ(flag.cleanable, f.isCleanable()) << flag.text;
    }

    std::unique_ptr<jovXMLElement> element(node("Function", {leaf("Cleanable", "true")}));
    CountingFunction cached(element.get());
    cached.setInputs(2.0f, 0.0f);
    EXPECT_FLOAT_EQ(2.0f, readFloat(&cached));
    // New inputs do not mark a cleanable function dirty, so the next read still gives 2 although x
    // is now 3. The same holds for the text parameters below.
    cached.setInputs(3.0f, 0.0f);
    EXPECT_FLOAT_EQ(2.0f, readFloat(&cached)); // the cached result
    cached.setFunctionValues("x=4");
    EXPECT_FLOAT_EQ(2.0f, readFloat(&cached));
    EXPECT_EQ(1, cached.evaluations);
    // Only this call lets the new x through. The next read evaluates a second time and gives 4,
    // the value from "x=4".
    EXPECT_TRUE(cached.setDirty(true));
    EXPECT_FLOAT_EQ(4.0f, readFloat(&cached));
    EXPECT_EQ(2, cached.evaluations);
    // currentFloat returns the last result without evaluating, so the count stays at 2.
    EXPECT_FLOAT_EQ(4.0f, cached.currentFloat());
    EXPECT_EQ(2, cached.evaluations);
}

TEST(FunctionEvaluation, ReadsUnderTypeWords)
{
    CountingFunction f;
    f.setInputs(2.5f, 0.0f);
    std::vector<jovString> list;
    // An unsupported type word must be refused before evaluate() runs, hence the unchanged count
    // of 0.
    EXPECT_FALSE(f.getValue(&list, "string vector", 4));
    EXPECT_EQ(0, f.evaluations);
    jovString text;
    EXPECT_FALSE(f.getValue(&text, "string", 4)); // a function answers "float", not "string"
    EXPECT_EQ(0, f.evaluations);
    float native = 0.0f;
    // "NATIVE" stands for the function's own type, here float, in any letter case. It costs the
    // first evaluation, and the null target below costs the second.
    EXPECT_TRUE(f.getValue(&native, "NATIVE", 4));
    EXPECT_FLOAT_EQ(2.5f, native);
    EXPECT_TRUE(f.getValue(nullptr, "float", 4)); // evaluates, writes nothing
    EXPECT_EQ(2, f.evaluations);
    float number = 7.0f;
    // A function's value comes from evaluating, so it cannot be written from outside.
    EXPECT_FALSE(f.setValue(&number, "float"));
    EXPECT_FLOAT_EQ(2.5f, readFloat(&f));
}

TEST(FunctionEvaluation, AFunctionBoundIntoItsOwnRolesDoesNotRecurse)
{
    FakeManager manager;
    auto element = functionElement("quadratic", {{"Id", "self"}});
    // The id refers to the function being built, so it has to be registered with the manager
    // before its roles are resolved.
    element->addElement(role("a", nullptr, "self"));
    auto f = make(element.get(), &manager);
    ASSERT_EQ(f.get(), f->getRoleValue("a"));
    const float first = at(f.get(), 1.0f);   // a reads the last result, 0
    EXPECT_FLOAT_EQ(2.0f, first);
    // With b = c = 1 and x = 1 the result is a + 2. The first read has a = 0 and gives 2, the
    // second has a = 2 and gives 4.
    EXPECT_FLOAT_EQ(4.0f, at(f.get(), 1.0f)); // and then that result
    f->connectValues("float", "x", nullptr);  // returns
}

TEST(FunctionRegistry, FunctionsByIdAndNestedFunctionsInRoles)
{
    auto earlierElement = functionElement("sin", {{"Id", "wave"}});
    auto laterElement = functionElement("poly", {{"Id", "wave"}});
    auto earlier = make(earlierElement.get());
    auto later = make(laterElement.get());
    // Two functions share one id and the later one wins. No manager is passed, so the lookup works
    // without one, and it respects letter case.
    EXPECT_EQ(later.get(), jovFunction::getFunction("wave"));
    EXPECT_EQ(nullptr, jovFunction::getFunction("Wave"));
    // Destroying the earlier function must not remove the entry, which now belongs to the later
    // one. Removal by id alone would break this.
    earlier.reset();
    EXPECT_EQ(later.get(), jovFunction::getFunction("wave"));
    EXPECT_EQ(jovString("wave"), later->getFunctionId());
    later.reset();
    // Once its function is gone the entry must go too, or the lookup would return a dangling
    // pointer.
    EXPECT_EQ(nullptr, jovFunction::getFunction("wave"));
}

class RecordingResponder : public jovFunctionResponder
{
public:
    // Each call is stored, repeats included, so the size of the list counts notifications.
    void onFunctionValuesChanged(jovFunction *function) override { told.push_back(function); }
    std::vector<jovFunction *> told;
};

TEST(FunctionResponders, ToldAfterTextParameters)
{
    auto element = functionElement("quadratic");
    auto f = make(element.get());
    RecordingResponder responder;
    f->addFunctionResponder(&responder);
    // Registering twice is kept as two registrations, so one change is told twice.
    f->addFunctionResponder(&responder);
    // "*" separates the assignments. The unknown name "nothing" is skipped, does not stop the rest
    // and does not prevent the notification.
    f->setFunctionValues("nothing=1*d=4");
    EXPECT_FLOAT_EQ(1.0f, roleFloat(f.get(), "a"));
    EXPECT_EQ(2u, responder.told.size());
    EXPECT_EQ(f.get(), responder.told.front());
    // Removes one of the two registrations. The next change adds a single call, 2 + 1 = 3, and
    // after the second removal the count stays there.
    f->removeFunctionResponder(&responder);
    f->setFunctionValues("a=2");
    EXPECT_EQ(3u, responder.told.size());
    f->removeFunctionResponder(&responder);
    f->removeFunctionResponder(&responder); // not registered: nothing happens
    f->setFunctionValues("a=3");
    EXPECT_EQ(3u, responder.told.size());
}

TEST(FunctionComparison, ByRoleCountThenFirstRoleType)
{
    auto uniformElement = functionElement("random uniform");
    auto normalElement = functionElement("random normal");
    auto quadraticElement = functionElement("quadratic");
    auto polyElement = functionElement("poly");
    auto uniform = make(uniformElement.get());
    auto normal = make(normalElement.get());
    auto quadratic = make(quadraticElement.get());
    auto poly = make(polyElement.get());
    jovFloatValue number(1.0f);
    // The result is a code, not a sign: 1 for the same object, 2 for ordered before, 4 for ordered
    // after, 8 for not ordered and 16 when the other is not a function.
    EXPECT_EQ(16, uniform->compareTo(&number));
    EXPECT_EQ(16, uniform->compareTo(nullptr));
    EXPECT_EQ(1, uniform->compareTo(uniform.get()));
    EXPECT_EQ(2, uniform->compareTo(quadratic.get())); // 2 roles against 7
    EXPECT_EQ(4, quadratic->compareTo(uniform.get()));
    EXPECT_EQ(2, poly->compareTo(quadratic.get()));    // 5 roles against 7
    // Same count and the same type for the first roles: not ordered.
    EXPECT_EQ(8, uniform->compareTo(normal.get()));
    // Same count: the type words of the first roles (by name) in byte order.
    CountingFunction vectorFirst;
    CountingFunction intFirst;
    // "a" sorts before "x", so the new role becomes the first one compared. Both functions gain
    // one role, which keeps the counts equal and leaves the decision to the type words: "float
    // vector" comes before "int".
    vectorFirst.defineRole("a", "float vector", new jovTools::jovFloatVectorValue({}), nullptr, true);
    intFirst.defineRole("a", "int", new jovTools::jovIntValue(0), nullptr, true);
    EXPECT_EQ(2, vectorFirst.compareTo(&intFirst));
    EXPECT_EQ(4, intFirst.compareTo(&vectorFirst));
}

} // namespace
