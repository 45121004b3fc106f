#pragma once
// Adaptive fifth-order Runge-Kutta integrator with the Cash-Karp embedded error
// estimate. The step adapts from call to call; reset() restores the start step.
//
// A step that cannot be brought within the tolerance (the step would fall below
// the smallest step, or too many attempts are rejected, as happens with
// derivatives that are not finite) makes integrate() fail through the failure
// handler instead of looping for ever.

#include "jovTools/calc/jovIntegrator.h"

namespace jovTools {

class jovCashKarpIntegrator : public jovIntegrator
{
public:
    static const float SAFETY;
    static const float ERRCON;
    // Below this step (or below the largest step, when that is smaller) the
    // integration is abandoned.
    static const float MIN_STEP;
    // Rejected attempts allowed for one adaptive step.
    static const int MAX_ATTEMPTS;

    jovCashKarpIntegrator();
    ~jovCashKarpIntegrator() override;

    void reset() override;
    void integrate(std::vector<jovIntegratorFunction *> functions, float interval, int n,
                   float *start, float *result) override;
    bool initializeArrays(int n) override;

    // One adaptive step of at most the current step towards the remaining
    // length; answers the length of the accepted step.
    float integrateABit(std::vector<jovIntegratorFunction *> &functions, float remaining, int n,
                        float *start, float *result);
    // Absolute error estimate of one component for the step just computed.
    float ckGetErrorEstimate(int component);
    // Sets the current step after an accepted step with the given scaled error.
    void ckBoostTimestep(float errmax);

    float getCurrentStep() const { return mCurrentStep; }

private:
    // The six slopes of one step of length h from y, and the fifth-order
    // solution in result.
    void computeStages(std::vector<jovIntegratorFunction *> &functions, int n, const float *y,
                       float *result, float h);

    float *mSlope5;
    float *mSlope6;
    float mDc[6];
    float mShrinkExponent;
    float mGrowthExponent;
    float mTolerance;
    float mCurrentStep;
    float mLastStep; // the step of the slopes in the work arrays
};

} // namespace jovTools
