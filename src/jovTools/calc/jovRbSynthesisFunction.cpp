/*
 * Yields a fixed negative amount, for positive roles, while x1 is at or above a threshold, and
 * zero below it. The constructor defines four float roles, XML elements or keyed text can then set
 * them, and evaluate reads their current values and stores one result.
 */
#include "jovTools/calc/jovRbSynthesisFunction.h"

namespace jovTools {

jovRbSynthesisFunction::jovRbSynthesisFunction(jovValueManager *manager, jovXMLElement *element)
    : jovCalcIntervalMathFunction(jovString("rb synthesis"), manager)
{
    makeFloatOutput();
    addValueType(jovString("float"));
    defineFloatRole("x1", 1.0f, &mX1);
    defineFloatRole("max level", 1.0f, &mMaxLevel);
    defineFloatRole("threshold", 1.0f, &mThreshold);
    defineFloatRole("decay rate", 1.0f, &mDecayRate);
    jovRbSynthesisFunction::configureWithXML(element);
}

jovRbSynthesisFunction::~jovRbSynthesisFunction() = default;

void jovRbSynthesisFunction::configureWithXML(jovXMLElement *element)
{
    if (!element)
        return;
    jovCalcIntervalMathFunction::configureWithXML(element);
    loadRoleElements(element, {{"RbSynthesis.X1", "x1"},
                               {"RbSynthesis.MaxLevel", "max level"},
                               {"RbSynthesis.Threshold", "threshold"},
                               {"RbSynthesis.DecayRate", "decay rate"}});
}

void jovRbSynthesisFunction::setFunctionValuesSub(jovString text)
{
    setFloatRolesFromText(text, {"x1", "max level", "threshold", "decay rate"});
}

bool jovRbSynthesisFunction::evaluate()
{
    const float x1 = readFloat(mX1);
    const float maxLevel = readFloat(mMaxLevel);
    const float threshold = readFloat(mThreshold);
    const float decayRate = readFloat(mDecayRate);
    float result = 0.0f;
    // x1 only opens the gate and does not scale the result: with threshold 3, decay rate 0.5 and
    // max level 4, an x1 of 3 or of 30 gives -2.
    if (x1 >= threshold)
        result = -(decayRate * maxLevel);
    setResult(result);
    return result != 0.0f;
}

} // namespace jovTools
