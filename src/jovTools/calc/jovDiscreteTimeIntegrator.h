#pragma once
// Discrete-time "integration": the result is the start plus the summed
// derivatives, once, whatever the interval.

#include "jovTools/calc/jovIntegrator.h"

namespace jovTools {

class jovDiscreteTimeIntegrator : public jovIntegrator
{
public:
    void integrate(std::vector<jovIntegratorFunction *> functions, float interval, int n,
                   float *start, float *result) override;
};

} // namespace jovTools
