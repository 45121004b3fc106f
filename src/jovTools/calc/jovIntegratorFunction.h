#pragma once
// A system of equations for the integrators: given the whole state vector,
// writes the time derivatives of the components it governs (and leaves the
// others alone).

namespace jovTools {

class jovIntegratorFunction
{
public:
    virtual ~jovIntegratorFunction() = default;
    virtual void calculate(float *values, float *derivatives) { }
};

} // namespace jovTools
