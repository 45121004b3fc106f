/*
 * Advances a set of float values through time by summing the slopes that a list of functions
 * reports for them. Three methods share the slope arrays and getDerivatives: fixed-step
 * Runge-Kutta, Cash-Karp with a step that adapts to the estimated error, and a single discrete
 * update. Each integrate call sizes the arrays first and leaves the answer in result; the two
 * Runge-Kutta methods also overwrite start as they go, so start and result must be separate
 * arrays. Failures end in an exception, after an optional handler shared by all integrators has
 * been told.
 */
#include "jovTools/calc/jovIntegrator.h"

#include "jovTools/calc/jovCashKarpIntegrator.h"
#include "jovTools/calc/jovDiscreteTimeIntegrator.h"
#include "jovTools/calc/jovIntegratorFunction.h"

#include "jovTools/base/jovException.h"
#include "jovTools/text/jovString.h"

#include <atomic>
#include <cmath>
#include <cstring>

namespace jovTools {

namespace {

std::atomic<jovIntegratorFailureHandler> gFailureHandler{nullptr};

// The guard matters because a negative count would turn into a huge size when cast.
void copyValues(const float *from, float *to, int n)
{
    if (n > 0)
        std::memcpy(to, from, static_cast<size_t>(n) * sizeof(float));
}

} // namespace

// ---- jovIntegrator: fixed-step fourth-order Runge-Kutta ----------------------

jovIntegrator::jovIntegrator()
    : mStep(0.01f), mLargestStep(0.0f), mSlope1(nullptr), mSlope2(nullptr), mSlope3(nullptr),
      mSlope4(nullptr), mScratch(nullptr), mArrayLength(0)
{
}

jovIntegrator::~jovIntegrator()
{
    delete[] mSlope1;
    delete[] mSlope2;
    delete[] mSlope3;
    delete[] mSlope4;
    delete[] mScratch;
}

// The caller owns the new integrator. A type other than the two listed, even a number outside the
// enum, gives the fixed-step method.
jovIntegrator *jovIntegrator::makeNewIntegrator(IntegratorType type)
{
    switch (static_cast<int>(type)) {
    case CashKarp:
        return new jovCashKarpIntegrator();
    case DiscreteTime:
        return new jovDiscreteTimeIntegrator();
    default:
        return new jovIntegrator();
    }
}

// Zero, negative and NaN steps are ignored, so a limit once set cannot be lifted here. An
// mLargestStep of 0 means no limit; the fixed-step integrate does not consult it.
void jovIntegrator::setMaxTimestep(float step)
{
    if (step > 0.0f)
        mLargestStep = step;
}

// Nothing to restore here: the fixed-step method carries no step size from one call to the next.
void jovIntegrator::reset() { }

// Answers true only when the arrays were replaced, which tells jovCashKarpIntegrator to replace
// its two extra arrays as well. The old contents are not kept.
bool jovIntegrator::initializeArrays(int n)
{
    if (n <= 0 || n == mArrayLength)
        return false;
    delete[] mSlope1;
    delete[] mSlope2;
    delete[] mSlope3;
    delete[] mSlope4;
    delete[] mScratch;
    mSlope1 = new float[n]();
    mSlope2 = new float[n]();
    mSlope3 = new float[n]();
    mSlope4 = new float[n]();
    mScratch = new float[n]();
    mArrayLength = n;
    return true;
}

// Adds up the contributions of all functions, so 3 from one and -1 from another give a slope of 2.
// Null entries are skipped. The slopes array must not be mScratch, which is cleared for each
// function so that components it does not write add 0.
void jovIntegrator::getDerivatives(std::vector<jovIntegratorFunction *> &functions, int n,
                                   float *values, float *slopes)
{
    for (int i = 0; i < n; ++i)
        slopes[i] = 0.0f;
    for (jovIntegratorFunction *function : functions) {
        if (function == nullptr)
            continue;
        for (int i = 0; i < n; ++i)
            mScratch[i] = 0.0f;
        function->calculate(values, mScratch);
        for (int i = 0; i < n; ++i)
            slopes[i] += mScratch[i];
    }
}

void jovIntegrator::integrate(std::vector<jovIntegratorFunction *> functions, float interval, int n,
                              float *start, float *result)
{
    initializeArrays(n);
    if (n <= 0)
        return;
    copyValues(start, result, n);
    if (std::isinf(interval) && interval > 0.0f)
        fail("Integration failed: the interval is not finite");

    const float h = mStep;
    const float half = h / 2.0f;
    const float sixth = h / 6.0f;
    float t = h;
    // Here t is the end of the step about to be taken, so a step runs only if it fits whole in the
    // interval. With a step of 0.01, an interval of 0.025 takes two steps, and one of 0.005 leaves
    // result equal to start.
    while (interval >= t) {
        copyValues(result, start, n); // y at the start of the step
        getDerivatives(functions, n, start, mSlope1);
        for (int i = 0; i < n; ++i)
            result[i] = start[i] + half * mSlope1[i];
        getDerivatives(functions, n, result, mSlope2);
        for (int i = 0; i < n; ++i)
            result[i] = start[i] + half * mSlope2[i];
        getDerivatives(functions, n, result, mSlope3);
        for (int i = 0; i < n; ++i)
            result[i] = start[i] + h * mSlope3[i];
        getDerivatives(functions, n, result, mSlope4);
        // Weighted mean of the four slopes, with the two midpoint slopes counted double. The
        // weights 1, 2, 2 and 1 add up to 6, hence the sixth of h.
        for (int i = 0; i < n; ++i)
            result[i] = start[i] + sixth * (mSlope1[i] + 2.0f * mSlope2[i] + 2.0f * mSlope3[i] + mSlope4[i]);
        const float next = t + h;
        // Once t is so large that adding h rounds back to t, the loop would never end. With a step
        // of 0.01 this happens at 262144, where neighbouring floats are 0.03125 apart.
        if (next == t)
            fail("Integration failed: the interval is too long for the integrator's step");
        t = next;
    }
}

void jovIntegrator::setFailureHandler(jovIntegratorFailureHandler handler)
{
    gFailureHandler.store(handler);
}

// Does not return: the handler may itself throw, and if it comes back the exception is thrown
// here. The callers rely on this and have no code for carrying on after a failure.
void jovIntegrator::fail(const jovString &message)
{
    const jovIntegratorFailureHandler handler = gFailureHandler.load();
    if (handler != nullptr)
        handler(message);
    throw jovException(message);
}

// ---- jovCashKarpIntegrator ---------------------------------------------------

namespace {

// Cash-Karp embedded Runge-Kutta coefficients.
const float b21 = 0.2f;
// Each row weighs the slopes found so far to place the next stage. Only the values are moved,
// since getDerivatives passes no time to the functions.
const float b31 = 3.0f / 40.0f, b32 = 9.0f / 40.0f;
const float b41 = 0.3f, b42 = -0.9f, b43 = 1.2f;
const float b51 = -11.0f / 54.0f, b52 = 2.5f, b53 = -70.0f / 27.0f, b54 = 35.0f / 27.0f;
const float b61 = 1631.0f / 55296.0f, b62 = 175.0f / 512.0f, b63 = 575.0f / 13824.0f,
            b64 = 44275.0f / 110592.0f, b65 = 253.0f / 4096.0f;
// Weights of the final result; they add up to 1, so a constant slope s moves a value by exactly h
// * s, apart from rounding.
const float c1 = 37.0f / 378.0f, c2 = 0.0f, c3 = 250.0f / 621.0f, c4 = 125.0f / 594.0f, c5 = 0.0f,
            c6 = 512.0f / 1771.0f;

} // namespace

const float jovCashKarpIntegrator::SAFETY = 0.9f;
// Below this scaled error the growth formula would exceed the fivefold cap: 0.9 * 0.000189^-0.2 is
// about 5. The two branches in ckBoostTimestep therefore meet without a jump, and changing SAFETY
// or the growth exponent means recomputing this.
const float jovCashKarpIntegrator::ERRCON = 1.89e-4f;
const float jovCashKarpIntegrator::MIN_STEP = 1e-6f;
const int jovCashKarpIntegrator::MAX_ATTEMPTS = 200;

jovCashKarpIntegrator::jovCashKarpIntegrator()
    : mSlope5(nullptr), mSlope6(nullptr), mShrinkExponent(-0.25f), mGrowthExponent(-0.2f),
      mTolerance(1e-4f), mCurrentStep(0.01f), mLastStep(0.01f)
{
    // Differences between the result's weights and those of the embedded lower-order formula.
    // Applied to the same six slopes, they give the error estimate without calling the functions
    // again.
    mDc[0] = c1 - 2825.0f / 27648.0f;
    mDc[1] = c2 - 0.0f;
    mDc[2] = c3 - 18575.0f / 48384.0f;
    mDc[3] = c4 - 13525.0f / 55296.0f;
    mDc[4] = c5 - 277.0f / 14336.0f;
    mDc[5] = c6 - 0.25f;
}

jovCashKarpIntegrator::~jovCashKarpIntegrator()
{
    delete[] mSlope5;
    delete[] mSlope6;
}

// The adapted step outlives integrate, so this is needed to start a new run from mStep and not
// from where the last one ended.
void jovCashKarpIntegrator::reset()
{
    mCurrentStep = mStep;
}

bool jovCashKarpIntegrator::initializeArrays(int n)
{
    if (!jovIntegrator::initializeArrays(n))
        return false;
    delete[] mSlope5;
    delete[] mSlope6;
    mSlope5 = new float[n]();
    mSlope6 = new float[n]();
    return true;
}

void jovCashKarpIntegrator::integrate(std::vector<jovIntegratorFunction *> functions, float interval,
                                      int n, float *start, float *result)
{
    initializeArrays(n);
    if (n <= 0)
        return;
    if (std::isinf(interval) && interval > 0.0f)
        fail("Integration failed: the interval is not finite");
    float t = 0.0f;
    while (interval > t) {
        // The returned step may be longer than what was left, in which case the values moved only
        // by the remainder. With 0.03 left and a step of 0.05, t passes the interval and the loop
        // ends.
        const float step = integrateABit(functions, interval - t, n, start, result);
        copyValues(result, start, n);
        const float next = t + step;
        if (next == t)
            fail("Integration failed: the adaptive step no longer advances the time");
        t = next;
    }
}

float jovCashKarpIntegrator::integrateABit(std::vector<jovIntegratorFunction *> &functions,
                                           float remaining, int n, float *y, float *result)
{
    float minimum = MIN_STEP;
    // A largest step set below MIN_STEP lowers the floor too; otherwise every step within the
    // limit would count as a failure.
    if (mLargestStep > 0.0f && mLargestStep < minimum)
        minimum = mLargestStep;

    float h = mCurrentStep;
    float errmax = 0.0f;
    for (int attempt = 1;; ++attempt) {
        // Written as a negation so that a NaN step fails as well.
        if (!(h >= minimum)) {
            fail("Integration failed: the adaptive step fell below its minimum; the site "
                 "equations may give values that are not finite");
        }
        computeStages(functions, n, y, result, h);

        // An estimate that is not a number rejects the step.
        errmax = 0.0f;
        for (int i = 0; i < n; ++i) {
            const float err = ckGetErrorEstimate(i);
            // A NaN has to be taken explicitly, because it would lose the greater-than comparison
            // and go unnoticed.
            if (std::isnan(err) || err > errmax)
                errmax = err;
            if (std::isnan(errmax))
                break;
        }
        errmax = errmax / mTolerance;
        // The scaled error is measured against an absolute tolerance, whatever the size of the
        // values. A worst estimate of 0.0002 gives about 2 and is rejected; NaN fails this test
        // too.
        if (errmax <= 1.0f)
            break;

        if (attempt >= MAX_ATTEMPTS) {
            fail("Integration failed: no step met the error tolerance after "
                 + jovString::stringFromInt(MAX_ATTEMPTS) + " attempts");
        }
        const float shrunk = static_cast<float>(static_cast<double>(SAFETY * h)
                                                * std::pow(static_cast<double>(errmax),
                                                           static_cast<double>(mShrinkExponent)));
        const float tenth = 0.1f * h;
        // Shrinks by the error but to no less than a tenth. A scaled error of 16 gives 0.9 *
        // 16^-0.25, or 0.45 of the step, while 10000 would give 0.09 and is held at 0.1.
        h = (shrunk > tenth) ? shrunk : tenth; // a shrink that is not a number gives a tenth
        if (mLargestStep > 0.0f && mLargestStep < h)
            h = mLargestStep;
        // Stored on every rejection, so the smaller step remains even if a later attempt fails,
        // until reset() restores mStep.
        mCurrentStep = h;
    }

    // Must come before the shortened run below, which sets mLastStep to the remaining length; the
    // next step would then grow from that stub and not from the accepted step.
    ckBoostTimestep(errmax);

    // The accepted step reaches past the end of the interval: take the same
    // method over exactly the remaining length (its error is below that of the
    // accepted, longer step). The next call still starts from the step set above.
    if (h > remaining)
        computeStages(functions, n, y, result, remaining);
    return h;
}

// Runs the six stages from y, which stays unchanged so a rejected step can be retried. The result
// array doubles as the stage state until the last loop fills in the answer, and mLastStep and the
// slopes are left for ckGetErrorEstimate.
void jovCashKarpIntegrator::computeStages(std::vector<jovIntegratorFunction *> &functions, int n,
                                          const float *y, float *result, float h)
{
    float *k1 = mSlope1;
    float *k2 = mSlope2;
    float *k3 = mSlope3;
    float *k4 = mSlope4;
    float *k5 = mSlope5;
    float *k6 = mSlope6;
    mLastStep = h;
    copyValues(y, result, n);
    getDerivatives(functions, n, result, k1);
    for (int i = 0; i < n; ++i)
        result[i] = y[i] + h * b21 * k1[i];
    getDerivatives(functions, n, result, k2);
    for (int i = 0; i < n; ++i)
        result[i] = y[i] + h * (b31 * k1[i] + b32 * k2[i]);
    getDerivatives(functions, n, result, k3);
    for (int i = 0; i < n; ++i)
        result[i] = y[i] + h * (b41 * k1[i] + b42 * k2[i] + b43 * k3[i]);
    getDerivatives(functions, n, result, k4);
    for (int i = 0; i < n; ++i)
        result[i] = y[i] + h * (b51 * k1[i] + b52 * k2[i] + b53 * k3[i] + b54 * k4[i]);
    getDerivatives(functions, n, result, k5);
    for (int i = 0; i < n; ++i)
        result[i] = y[i] + h * (b61 * k1[i] + b62 * k2[i] + b63 * k3[i] + b64 * k4[i] + b65 * k5[i]);
    getDerivatives(functions, n, result, k6);
    for (int i = 0; i < n; ++i)
        result[i] = y[i] + h * (c1 * k1[i] + c2 * k2[i] + c3 * k3[i] + c4 * k4[i] + c5 * k5[i] + c6 * k6[i]);
}

// Valid only for the step computeStages ran last. A component out of range counts as no error.
float jovCashKarpIntegrator::ckGetErrorEstimate(int component)
{
    if (component < 0 || component >= mArrayLength)
        return 0.0f;
    const int i = component;
    return std::fabs(mLastStep
                     * (mDc[0] * mSlope1[i] + mDc[1] * mSlope2[i] + mDc[2] * mSlope3[i]
                        + mDc[3] * mSlope4[i] + mDc[4] * mSlope5[i] + mDc[5] * mSlope6[i]));
}

// Sets the step for the next call. An error of 0.5 gives about 1.03 times the step, while one just
// within tolerance gives 0.9, so an accepted step can still be followed by a shorter one.
void jovCashKarpIntegrator::ckBoostTimestep(float errmax)
{
    const float h = mLastStep;
    float next;
    if (errmax > ERRCON) {
        next = static_cast<float>(static_cast<double>(SAFETY * h)
                                  * std::pow(static_cast<double>(errmax), static_cast<double>(mGrowthExponent)));
    } else {
        next = 5.0f * h;
    }
    if (!std::isfinite(next))
        next = h; // never grow the step past the largest float
    if (mLargestStep > 0.0f && mLargestStep < next)
        next = mLargestStep;
    mCurrentStep = next;
}

// ---- jovDiscreteTimeIntegrator -----------------------------------------------

void jovDiscreteTimeIntegrator::integrate(std::vector<jovIntegratorFunction *> functions, float interval,
                                          int n, float *start, float *result)
{
    initializeArrays(n);
    if (n <= 0)
        return;
    // The interval plays no part: one call is one update, and the summed slopes are added whole. A
    // value of 10 with a sum of -2 becomes 8 for any interval.
    getDerivatives(functions, n, start, mSlope1);
    for (int i = 0; i < n; ++i)
        result[i] = start[i] + mSlope1[i];
}

} // namespace jovTools
