/*
 * Declares a bell-shaped curve over the inherited x, with its height, centre and spread held as
 * roles.
 */
#pragma once
// y = b * e^(-(x - threshold)^2 / (2*width^2)).

#include "jovTools/calc/jovCalcIntervalMathFunction.h"

namespace jovTools {

class jovGaussianFunction : public jovCalcIntervalMathFunction
{
public:
    jovGaussianFunction(jovValueManager *manager, jovXMLElement *element);
    ~jovGaussianFunction() override;

    void setFunctionValuesSub(jovString text) override;
    bool evaluate() override;
    void configureWithXML(jovXMLElement *element) override;

private:
    // The slots follow the roles' current bindings; this class does not delete the values.
    jovValue *mB = nullptr;
    jovValue *mThreshold = nullptr;
    jovValue *mWidth = nullptr;
};

} // namespace jovTools
