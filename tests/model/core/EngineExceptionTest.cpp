#include "model/core/ZylModelException.h"

#include "jovTools/calc/jovCashKarpIntegrator.h"
#include "jovTools/calc/jovIntegratorFunction.h"

#include <gtest/gtest.h>

#include <cmath>

namespace engine_exception_test {

using namespace ZylModel;

namespace {

TEST(EngineException, CarriesItsMessageAndCopiesIt)
{
    EXPECT_EQ(ZylModelException().message, "ZylTumbal model error");
    try {
        throw ZylModelException("Error creating model element");
    } catch (const ZylModelException &e) {
        const ZylModelException copy = e;
        EXPECT_EQ(copy.message, "Error creating model element");
    }
}

class NotANumber : public jovTools::jovIntegratorFunction
{
public:
    void calculate(float *, float *derivatives) override { derivatives[0] = std::nanf(""); }
};

// Inside the engine a site integration that cannot finish reports the engine's
// own exception, with the integrator's message, instead of hanging the worker.
TEST(EngineException, FailedIntegrationThrowsTheEngineException)
{
    jovTools::jovCashKarpIntegrator integrator;
    NotANumber equation;
    float start = 1.0f;
    float result = 0.0f;
    try {
        integrator.integrate({&equation}, 1.0f, 1, &start, &result);
        FAIL() << "no exception";
    } catch (const ZylModelException &e) {
        EXPECT_TRUE(e.message.StartsWith("Integration failed")) << e.message.toCString();
    }
}

} // namespace

} // namespace engine_exception_test
