/*
 * Yields a constant rate while a level is below a limit, and zero otherwise. The constructor
 * defines the three roles, XML or text can then supply their values, and evaluate reads them on
 * each call. The inherited input mX takes no part in the result.
 */
#include "jovTools/calc/jovLinearCappedFunction.h"

namespace jovTools {

jovLinearCappedFunction::jovLinearCappedFunction(jovValueManager *manager, jovXMLElement *element)
    : jovCalcIntervalMathFunction(jovString("linear capped"), manager)
{
    makeFloatOutput();
    addValueType(jovString("float"));
    defineFloatRole("x1", 1.0f, &mX1);
    defineFloatRole("maximum", 1.0f, &mMaximum);
    defineFloatRole("slope", 1.0f, &mSlope);
    jovLinearCappedFunction::configureWithXML(element);
}

jovLinearCappedFunction::~jovLinearCappedFunction() = default;

void jovLinearCappedFunction::configureWithXML(jovXMLElement *element)
{
    if (!element)
        return;
    jovCalcIntervalMathFunction::configureWithXML(element);
    loadRoleElements(element, {{"LinearCapped.X1", "x1"},
                               {"LinearCapped.Maximum", "maximum"},
                               {"LinearCapped.Slope", "slope"}});
}

void jovLinearCappedFunction::setFunctionValuesSub(jovString text)
{
    setFloatRolesFromText(text, {"x1", "slope", "maximum"});
}

bool jovLinearCappedFunction::evaluate()
{
    const float level = readFloat(mX1);
    const float maximum = readFloat(mMaximum);
    const float slope = readFloat(mSlope);
    float result = 0.0f;
    // The comparison is strict: with maximum 10 and slope 2, a level of 9.5 gives 2 and a level of
    // 10 gives 0. The defaults, 1 for both level and maximum, therefore give 0.
    if (maximum > level)
        result = slope;
    setResult(result);
    return true;
}

} // namespace jovTools
