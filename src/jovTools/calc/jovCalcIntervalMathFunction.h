#pragma once
// Base of every curve kind: the input roles "x" and "y" and the sampling steps
// "calc interval" and "calc interval y" that plotters use to choose where to
// evaluate the curve (no formula reads them). All four are floats, default 1.

#include "jovTools/calc/jovFunction.h"

namespace jovTools {

class jovCalcIntervalMathFunction : public jovFunction
{
public:
    jovCalcIntervalMathFunction(const jovString &name, jovValueManager *manager);
    ~jovCalcIntervalMathFunction() override;

    // The function element, then "IntervalX" (or else "Interval") and
    // "IntervalY", each binding a new float value.
    void configureWithXML(jovXMLElement *element) override;

    // Writes x and y into the values bound to the roles "x" and "y".
    void setInputs(float x, float y);

protected:
    jovValue *mX = nullptr;
    jovValue *mY = nullptr;
    jovValue *mCalcInterval = nullptr;
    jovValue *mCalcIntervalY = nullptr;
};

} // namespace jovTools
