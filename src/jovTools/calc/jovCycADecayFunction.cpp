/*
 * Gives a negative rate proportional to x2 once x1 reaches a threshold, and 0 before that. The
 * constructor defines four float roles and then loads them from XML; evaluate reads them afresh on
 * each call.
 */
#include "jovTools/calc/jovCycADecayFunction.h"

namespace jovTools {

jovCycADecayFunction::jovCycADecayFunction(jovValueManager *manager, jovXMLElement *element)
    : jovCalcIntervalMathFunction(jovString("cyca decay"), manager)
{
    makeFloatOutput();
    addValueType(jovString("float"));
    defineFloatRole("x1", 1.0f, &mX1);
    defineFloatRole("x2", 1.0f, &mX2);
    defineFloatRole("threshold", 1.0f, &mThreshold);
    defineFloatRole("decay rate", 1.0f, &mDecayRate);
    // Must follow the role definitions, because loading refers to the roles by name.
    jovCycADecayFunction::configureWithXML(element);
}

jovCycADecayFunction::~jovCycADecayFunction() = default;

void jovCycADecayFunction::configureWithXML(jovXMLElement *element)
{
    if (!element)
        return;
    jovCalcIntervalMathFunction::configureWithXML(element);
    loadRoleElements(element, {{"CycADecay.X1", "x1"},
                               {"CycADecay.X2", "x2"},
                               {"CycADecay.Threshold", "threshold"},
                               {"CycADecay.DecayRate", "decay rate"}});
}

void jovCycADecayFunction::setFunctionValuesSub(jovString text)
{
    setFloatRolesFromText(text, {"x1", "x2", "threshold", "decay rate"});
}

bool jovCycADecayFunction::evaluate()
{
    const float x1 = readFloat(mX1);
    const float x2 = readFloat(mX2);
    const float threshold = readFloat(mThreshold);
    const float decayRate = readFloat(mDecayRate);
    float result = 0.0f;
    // Equality counts as reached. With threshold 1, decay rate 0.5 and x2 = 4, x1 = 1 gives -2
    // while x1 = 0.9 gives 0.
    if (x1 >= threshold)
        result = -(decayRate * x2);
    setResult(result);
    // False means a zero result, which has still been stored.
    return result != 0.0f;
}

} // namespace jovTools
