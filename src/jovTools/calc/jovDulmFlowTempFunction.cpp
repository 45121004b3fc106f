/*
 * Computes the exponential of a quadratic in x and y without a cross term. The constructor defines
 * the five coefficient roles and loads them from XML; evaluate combines them with the inherited
 * inputs.
 */
#include "jovTools/calc/jovDulmFlowTempFunction.h"

#include <cmath>

namespace jovTools {

jovDulmFlowTempFunction::jovDulmFlowTempFunction(jovValueManager *manager, jovXMLElement *element)
    : jovCalcIntervalMathFunction(jovString("dulm flow temp"), manager)
{
    makeFloatOutput();
    addValueType(jovString("float"));
    // All coefficients default to 0, so an unconfigured function gives e^0 = 1 everywhere.
    defineFloatRole("constant", 0.0f, &mConstant);
    defineFloatRole("slopex", 0.0f, &mSlopex);
    defineFloatRole("slopex2", 0.0f, &mSlopex2);
    defineFloatRole("slopey", 0.0f, &mSlopey);
    defineFloatRole("slopey2", 0.0f, &mSlopey2);
    jovDulmFlowTempFunction::configureWithXML(element);
}

jovDulmFlowTempFunction::~jovDulmFlowTempFunction() = default;

void jovDulmFlowTempFunction::configureWithXML(jovXMLElement *element)
{
    if (!element)
        return;
    jovCalcIntervalMathFunction::configureWithXML(element);
    loadRoleElements(element, {{"Dulm.Constant", "constant"},
                               {"Dulm.SlopeX", "slopex"},
                               {"Dulm.SlopeX2", "slopex2"},
                               {"Dulm.SlopeY", "slopey"},
                               {"Dulm.SlopeY2", "slopey2"}});
}

void jovDulmFlowTempFunction::setFunctionValuesSub(jovString text)
{
    setFloatRolesFromText(text, {"constant", "slopex", "slopex2", "slopey", "slopey2"});
}

bool jovDulmFlowTempFunction::evaluate()
{
    const float constant = readFloat(mConstant);
    const float slopeX = readFloat(mSlopex);
    const float slopeX2 = readFloat(mSlopex2);
    const float slopeY = readFloat(mSlopey);
    const float slopeY2 = readFloat(mSlopey2);
    const float x = readFloat(mX);
    const float y = readFloat(mY);
    // The exponent is summed term by term in single precision. With constant 1, slopex 0.5,
    // slopex2 -0.25, x = 2 and y = 0 it runs 1 + 1 - 1 = 1, giving about 2.718.
    float exponent = slopeX * x + constant;
    exponent = exponent + (slopeX2 * x) * x;
    exponent = exponent + slopeY * y;
    exponent = exponent + (slopeY2 * y) * y;
    const float result = float(std::exp(double(exponent)));
    setResult(result);
    // The exponential is positive, so false arises only when it is too small for a float, as at
    // exponent -110.
    return result != 0.0f;
}

} // namespace jovTools
