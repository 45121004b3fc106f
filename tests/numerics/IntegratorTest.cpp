/*
 * Runs the three integrator kinds on equations whose solutions are known and compares the end
 * states, evaluation counts and step sizes. Equation wraps a lambda as the function the
 * integrators call, make creates an integrator by type, and integrateOne runs a single-component
 * system and returns its end value. The tests rely on how the kinds differ: the base integrator
 * takes fixed steps and writes to the start array, the Cash-Karp one carries its step size from
 * call to call, and the discrete one applies the slope once.
 */
#include "jovTools/calc/jovCashKarpIntegrator.h"
#include "jovTools/calc/jovDiscreteTimeIntegrator.h"
#include "jovTools/calc/jovIntegrator.h"
#include "jovTools/calc/jovIntegratorFunction.h"
#include "jovTools/base/jovException.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

using namespace jovTools;

namespace {

// A system of equations given by a lambda; counts its evaluations.
class Equation : public jovIntegratorFunction
{
public:
    explicit Equation(std::function<void(float *, float *)> f) : mF(std::move(f)) { }
    void calculate(float *values, float *derivatives) override
    {
        ++calls;
        mF(values, derivatives);
    }
    int calls = 0;

private:
    std::function<void(float *, float *)> mF;
};

Equation constantRate(float rate)
{
    // The rate is captured by value because the lambda outlives this call. It assigns d[0] instead
    // of adding to it, so adding up several functions on one component is left to the integrator.
    return Equation([rate](float *, float *d) { d[0] = rate; });
}

Equation decay()
{
    return Equation([](float *y, float *d) { d[0] = -y[0]; });
}

std::unique_ptr<jovIntegrator> make(IntegratorType type)
{
    // The factory hands back a raw pointer; the unique_ptr takes ownership so that each test frees
    // its integrator even when an assertion leaves early.
    return std::unique_ptr<jovIntegrator>(jovIntegrator::makeNewIntegrator(type));
}

float integrateOne(jovIntegrator &integrator, Equation &eq, float y0, float interval)
{
    float start = y0;
    // A marker no test equation produces: if it comes back, integrate wrote no result at all. The
    // empty-interval check for Cash-Karp depends on it.
    float result = -999.0f;
    integrator.integrate({&eq}, interval, 1, &start, &result);
    return result;
}

TEST(Integrator, FactoryChoosesTheKind)
{
    // The temporary unique_ptr lives until the end of the whole statement, so the cast pointer is
    // still valid when it is compared.
    EXPECT_NE(dynamic_cast<jovCashKarpIntegrator *>(make(CashKarp).get()), nullptr);
    EXPECT_NE(dynamic_cast<jovDiscreteTimeIntegrator *>(make(DiscreteTime).get()), nullptr);
    for (int other : {0, 3, 7, -1}) {
        std::unique_ptr<jovIntegrator> i = make(static_cast<IntegratorType>(other));
        EXPECT_EQ(dynamic_cast<jovCashKarpIntegrator *>(i.get()), nullptr) << other;
        EXPECT_EQ(dynamic_cast<jovDiscreteTimeIntegrator *>(i.get()), nullptr) << other;
    }
}

TEST(Integrator, EachKindSolvesTheReferenceEquations)
{
    struct Case { IntegratorType type; bool decays; float expected; float tolerance; };
    const float e1 = std::exp(-1.0f);
    // The discrete kind adds the slope at the start once: 0 + 1 = 1 for the constant rate and 1 -
    // 1 = 0 for the decay, not exp(-1). Its tolerance of zero demands exact equality.
    const Case cases[] = {
        {RungaKutta, false, 1.0f, 1e-5f},  {CashKarp, false, 1.0f, 1e-5f}, {DiscreteTime, false, 1.0f, 0.0f},
        {RungaKutta, true, e1, 1e-5f},     {CashKarp, true, e1, 1e-4f},    {DiscreteTime, true, 0.0f, 0.0f},
    };
    for (const Case &c : cases) {
        std::unique_ptr<jovIntegrator> integrator = make(c.type);
        Equation eq = c.decays ? decay() : constantRate(1.0f);
        const float y0 = c.decays ? 1.0f : 0.0f;
        EXPECT_NEAR(integrateOne(*integrator, eq, y0, 1.0f), c.expected, c.tolerance)
            << "kind " << c.type << (c.decays ? " decay" : " constant");
    }
}

TEST(Integrator, SeveralComponentsAndFunctionsThatAddUp)
{
    // x' = v, v' = -x from (1, 0): (cos t, -sin t).
    Equation position([](float *y, float *d) { d[0] = y[1]; });
    // Each function fills only its own slot of the derivatives, so the pair works only if both are
    // evaluated for every slope.
    Equation velocity([](float *y, float *d) { d[1] = -y[0]; });
    // The discrete kind is left out because its single step would give (1, -1), far from (0.54,
    // -0.84).
    for (IntegratorType type : {RungaKutta, CashKarp}) {
        std::unique_ptr<jovIntegrator> integrator = make(type);
        float start[2] = {1.0f, 0.0f};
        float result[2] = {0.0f, 0.0f};
        integrator->integrate({&position, &velocity}, 1.0f, 2, start, result);
        EXPECT_NEAR(result[0], std::cos(1.0f), 2e-4f) << type;
        EXPECT_NEAR(result[1], -std::sin(1.0f), 2e-4f) << type;
    }
    // Two functions governing the same component: 1 + 2.
    Equation one = constantRate(1.0f);
    Equation two = constantRate(2.0f);
    jovDiscreteTimeIntegrator discrete;
    float start = 5.0f;
    float result = 0.0f;
    // The slopes add to 3, so 5 + 3 = 8. Unlike the fixed-step integrator, this one leaves start
    // as it was.
    discrete.integrate({&one, &two}, 1.0f, 1, &start, &result);
    EXPECT_FLOAT_EQ(result, 8.0f);
    EXPECT_FLOAT_EQ(start, 5.0f);
}

TEST(Integrator, FixedStepTakesWholeStepsOfOneHundredth)
{
    jovIntegrator rk;
    Equation eq = constantRate(1.0f);
    float start = 0.0f;
    float result = 0.0f;
    rk.integrate({&eq}, 1.0f, 1, &start, &result);
    EXPECT_EQ(eq.calls, 400); // 100 steps of four evaluations
    EXPECT_NEAR(start, 0.99f, 1e-5f); // start holds the beginning of the last step

    struct Case { float interval; float expected; };
    // Only whole steps are taken: 0.015 gives one step of 0.01 and the remaining 0.005 is dropped.
    // With no whole step, as for 0.005, zero or a negative interval, the result still receives the
    // start value and does not keep the marker.
    const Case cases[] = {{0.015f, 0.01f}, {0.005f, 0.0f}, {0.0f, 0.0f}, {-1.0f, 0.0f}};
    for (const Case &c : cases) {
        Equation e = constantRate(1.0f);
        EXPECT_NEAR(integrateOne(rk, e, 0.0f, c.interval), c.expected, 1e-6f) << c.interval;
    }
}

TEST(Integrator, CashKarpStepPersistsAndIsCapped)
{
    jovCashKarpIntegrator ck;
    EXPECT_FLOAT_EQ(ck.getCurrentStep(), 0.01f);
    // A zero derivative has no error: the step grows fivefold per accepted step
    // (0.01, 0.05, 0.25, 1.25) and the last one is kept for the next call.
    Equation still = constantRate(0.0f);
    // The first three steps reach 0.31, the 1.25 step passes the end at 1.0, and its growth by
    // five leaves 6.25.
    EXPECT_FLOAT_EQ(integrateOne(ck, still, 3.0f, 1.0f), 3.0f);
    EXPECT_FLOAT_EQ(ck.getCurrentStep(), 6.25f);
    ck.reset();
    EXPECT_FLOAT_EQ(ck.getCurrentStep(), 0.01f);

    // A cap of zero or below is ignored, so the 0.05 set first stays in force.
    ck.setMaxTimestep(0.05f);
    ck.setMaxTimestep(0.0f);
    ck.setMaxTimestep(-1.0f);
    EXPECT_FLOAT_EQ(ck.getMaxTimestep(), 0.05f);
    // Several calls are needed because the step carries over: the cap has to hold for the
    // inherited step as well as for growth within one call.
    for (int call = 0; call < 3; ++call) {
        Equation eq = constantRate(1.0f);
        integrateOne(ck, eq, 0.0f, 1.0f);
        EXPECT_LE(ck.getCurrentStep(), 0.05f);
    }
}

TEST(Integrator, CashKarpOvershootEndsExactlyAtTheInterval)
{
    jovCashKarpIntegrator ck;
    Equation eq = constantRate(2.0f);
    // The first step (0.01) is longer than the interval: the state is the one at
    // the end of the interval, and the step kept for the next call is the grown
    // one of the accepted step.
    EXPECT_FLOAT_EQ(integrateOne(ck, eq, 1.0f, 0.003f), 1.006f);
    EXPECT_FLOAT_EQ(ck.getCurrentStep(), 0.05f);
    // The end state is accurate, not the slope of the longer step applied over
    // the shorter one (which is off by about 1e-5 here).
    jovCashKarpIntegrator fresh;
    Equation d = decay();
    EXPECT_NEAR(integrateOne(fresh, d, 1.0f, 0.003f), std::exp(-0.003f), 1e-6f);
    // Nothing happens for an empty interval.
    EXPECT_FLOAT_EQ(integrateOne(ck, eq, 1.0f, 0.0f), -999.0f);
}

TEST(Integrator, CashKarpAbandonsStepsItCannotControl)
{
    const float inf = std::numeric_limits<float>::infinity();
    struct Case { const char *name; std::function<void(float *, float *)> f; float interval; };
    // The third case has its pole at t = 1, inside the interval of 2, so no step size can carry
    // the solution across it.
    const Case cases[] = {
        {"not a number", [](float *, float *d) { d[0] = std::nanf(""); }, 1.0f},
        {"infinite", [inf](float *, float *d) { d[0] = inf; }, 1.0f},
        {"blows up", [](float *y, float *d) { d[0] = y[0] * y[0]; }, 2.0f}, // y = 1/(1-t)
        {"infinite interval", [](float *, float *d) { d[0] = 1.0f; }, inf},
    };
    for (const Case &c : cases) {
        jovCashKarpIntegrator ck;
        Equation eq(c.f);
        float start = 1.0f;
        float result = 0.0f;
        try {
            ck.integrate({&eq}, c.interval, 1, &start, &result);
            // This records a failure without leaving the loop, so the remaining cases still run.
            ADD_FAILURE() << c.name << ": no failure reported";
        } catch (const jovException &e) {
            EXPECT_TRUE(e.getMessage().StartsWith("Integration failed")) << c.name << ": " << e.what();
        }
    }
}

TEST(Integrator, NoStateValuesCallsNothing)
{
    for (IntegratorType type : {RungaKutta, CashKarp, DiscreteTime}) {
        std::unique_ptr<jovIntegrator> integrator = make(type);
        Equation eq = constantRate(1.0f);
        // Null arrays are acceptable only because a count of zero has to return before either of
        // them is touched.
        integrator->integrate({&eq}, 1.0f, 0, nullptr, nullptr);
        EXPECT_EQ(eq.calls, 0) << type;
        // Sizes below one are answered with false, and so is a repeat of a size that was just set
        // up.
        EXPECT_FALSE(integrator->initializeArrays(0));
        EXPECT_FALSE(integrator->initializeArrays(-3));
        EXPECT_TRUE(integrator->initializeArrays(4));
        EXPECT_FALSE(integrator->initializeArrays(4));
    }
}

} // namespace
