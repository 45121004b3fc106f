#pragma once
// Integrators of systems of ordinary differential equations over single-precision
// state vectors. The base class is the fixed-step fourth-order Runge-Kutta method;
// makeNewIntegrator chooses the kind.

#include <vector>

namespace jovTools {

class jovString;
class jovIntegratorFunction;

enum IntegratorType {
    RungaKutta = 0,
    CashKarp = 1,
    DiscreteTime = 2,
};

// Called when an integrator cannot finish its interval; it must throw. The
// default throws jovException with the message; the engine installs one that
// throws its own exception type.
using jovIntegratorFailureHandler = void (*)(const jovString &message);

class jovIntegrator
{
public:
    jovIntegrator();
    virtual ~jovIntegrator();

    // 1 makes a Cash-Karp integrator, 2 a discrete-time one, anything else the
    // fixed-step Runge-Kutta base. The caller owns the result.
    static jovIntegrator *makeNewIntegrator(IntegratorType type);

    // Sets the largest adaptive step; ignored unless positive.
    void setMaxTimestep(float step);
    float getMaxTimestep() const { return mLargestStep; }
    float getStep() const { return mStep; }

    virtual void reset();
    // Integrates the n values of start over the interval; result receives the
    // values at the end. start serves as working storage.
    virtual void integrate(std::vector<jovIntegratorFunction *> functions, float interval, int n,
                           float *start, float *result);
    // (Re)allocates the work arrays for n values; false when n is not positive
    // or already the current length.
    virtual bool initializeArrays(int n);

    // The sum of every function's derivatives at values, into slopes.
    void getDerivatives(std::vector<jovIntegratorFunction *> &functions, int n, float *values,
                        float *slopes);

    static void setFailureHandler(jovIntegratorFailureHandler handler);

protected:
    // Reports a failure through the installed handler; never returns.
    [[noreturn]] static void fail(const jovString &message);

    float mStep;
    float mLargestStep;
    float *mSlope1;
    float *mSlope2;
    float *mSlope3;
    float *mSlope4;
    float *mScratch;
    int mArrayLength;
};

} // namespace jovTools
