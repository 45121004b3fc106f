// Curve functions are evaluated inside model steps: reading one must not
// allocate. Counts the allocations of this program while a flag is set.

#include "FunctionTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>

#include "AllocationCounting.h"

using namespace functiontest;

namespace {

TEST(CurveEvaluation, ReadingAFunctionAllocatesNothing)
{
#ifdef VORNIK_TEST_SANITIZED
    // GTEST_SKIP returns from the test, so nothing below runs in a sanitized build.
    GTEST_SKIP() << "the sanitizer owns the allocator";
#endif
    FakeManager manager;
    // The elements are declared before the functions and so outlive them.
    std::vector<std::unique_ptr<jovXMLElement>> elements;
    elements.push_back(functionElement("poly", {{"Poly.Coefficients", "1,2,3"}}));
    elements.push_back(functionElement("polyflex", {{"Poly.Coefficients", "1,2"}, {"Poly.Exponents", "0.5,2"}}));
    elements.push_back(functionElement("polyxy", {{"PolyXY.Order.X", "1"}, {"PolyXY.Order.Y", "1"}, {"PolyXY.Coefficients", "1,2,3,4"}}));
    elements.push_back(functionElement("sin"));
    for (const char *type : {"exp", "discrete exponential", "inverse exponential", "logistic",
                             "discrete logistic", "log", "sigmoid", "quadratic", "gaussian",
                             "von bertalanffy", "beverton holt", "ricker", "dulm flow temp",
                             "linear capped", "simple decay", "synthesis", "cycd synthesis",
                             "apc synthesis", "rb synthesis", "cyca synthesis", "dna replication",
                             "repair damage", "cyca decay", "random uniform", "random normal"})
        elements.push_back(functionElement(type));
    auto combo = functionElement("combo");
    combo->addElement(functionElement("logistic").release());
    combo->addElement(functionElement("poly", {{"Poly.Coefficients", "1,0"}}).release());
    elements.push_back(std::move(combo));
    // A function reading another through a shared role.
    auto outer = functionElement("quadratic");
    // Role a is bound to the object with id "inner", so reading the outer function also evaluates
    // the gaussian.
    outer->addElement(role("a", nullptr, "inner"));
    auto innerElement = functionElement("gaussian", {{"Id", "inner"}});

    // Must be made before the outer function, because the id is looked up while that one is
    // configured. Being declared before the vector, it is also destroyed after its user.
    auto inner = make(innerElement.get(), &manager);
    std::vector<std::unique_ptr<jovFunction>> functions;
    functions.push_back(make(outer.get(), &manager));
    for (auto &element : elements)
        functions.push_back(make(element.get(), &manager));

    // Built before counting starts, since making a string may allocate. For the same reason the
    // loop does not use readFloat, which builds its type word at each call.
    const jovString floatWord("float");
    allocationcount::allocations = 0;
    allocationcount::counting = true;
    float sum = 0.0f;
    for (int round = 0; round < 20; ++round) {
        for (auto &f : functions) {
            // x runs from 0 to 9.5 in steps of 0.5, so the curves are read at different points and
            // not just once.
            if (auto *curve = dynamic_cast<jovTools::jovCalcIntervalMathFunction *>(f.get()))
                curve->setInputs(0.5f * float(round), 1.5f);
            float value = 0.0f;
            f->getValue(&value, floatWord, 4);
            // Also covers currentFloat, and the sum gives the results a use.
            sum += value + f->currentFloat();
        }
    }
    // Switched off before the check, because the test framework may allocate while reporting.
    allocationcount::counting = false;
    EXPECT_EQ(0, allocationcount::allocations.load()) << sum;
}

} // namespace
