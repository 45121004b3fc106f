/*
 * Evaluates an S-shaped curve that runs between 0 and the asymptote. Three roles, set from XML
 * elements or keyed text, shape it, and the inherited mX supplies x at each evaluation.
 */
#include "jovTools/calc/jovSigmoidFunction.h"

#include <cmath>

namespace jovTools {

jovSigmoidFunction::jovSigmoidFunction(jovValueManager *manager, jovXMLElement *element)
    : jovCalcIntervalMathFunction(jovString("sigmoid"), manager)
{
    makeFloatOutput();
    addValueType(jovString("float"));
    defineFloatRole("slope", 1.0f, &mSlope);
    defineFloatRole("threshold", 1.0f, &mThreshold);
    defineFloatRole("asymptote", 1.0f, &mAsymptote);
    jovSigmoidFunction::configureWithXML(element);
}

jovSigmoidFunction::~jovSigmoidFunction() = default;

void jovSigmoidFunction::configureWithXML(jovXMLElement *element)
{
    if (!element)
        return;
    jovCalcIntervalMathFunction::configureWithXML(element);
    loadRoleElements(element, {{"Sigmoid.Slope", "slope"},
                               {"Sigmoid.Threshold", "threshold"},
                               {"Sigmoid.Asymptote", "asymptote"}});
}

void jovSigmoidFunction::setFunctionValuesSub(jovString text)
{
    setFloatRolesFromText(text, {"slope", "threshold", "asymptote"});
}

bool jovSigmoidFunction::evaluate()
{
    const float slope = readFloat(mSlope);
    const float threshold = readFloat(mThreshold);
    const float asymptote = readFloat(mAsymptote);
    const float x = readFloat(mX);
    // The threshold is the midpoint: there the exponent is 0, power is 1 and the result is half
    // the asymptote, such as 5 for asymptote 10. A negative slope turns the rise into a fall.
    const float exponent = -(slope * (x - threshold));
    const float power = float(std::exp(double(exponent)));
    setResult(asymptote / (1.0f + power));
    // A result of zero still returns true.
    return true;
}

} // namespace jovTools
