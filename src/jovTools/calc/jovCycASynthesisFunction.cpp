#include "jovTools/calc/jovCycASynthesisFunction.h"

namespace jovTools {

jovCycASynthesisFunction::jovCycASynthesisFunction(jovValueManager *manager, jovXMLElement *element)
    : jovCalcIntervalMathFunction(jovString("cyca synthesis"), manager)
{
    makeFloatOutput();
    addValueType(jovString("float"));
    defineFloatRole("x1", 1.0f, &mX1);
    defineFloatRole("x2", 1.0f, &mX2);
    defineFloatRole("cyca level", 1.0f, &mCycaLevel);
    defineFloatRole("cyca threshold", 1.0f, &mCycaThreshold);
    defineFloatRole("p53 threshold", 1.0f, &mP53Threshold);
    defineFloatRole("decay rate", 1.0f, &mDecayRate);
    jovCycASynthesisFunction::configureWithXML(element);
}

jovCycASynthesisFunction::~jovCycASynthesisFunction() = default;

void jovCycASynthesisFunction::configureWithXML(jovXMLElement *element)
{
    if (!element)
        return;
    jovCalcIntervalMathFunction::configureWithXML(element);
    loadRoleElements(element, {{"CycASynthesis.X1", "x1"},
                               {"CycASynthesis.X2", "x2"},
                               {"CycASynthesis.CycaLevel", "cyca level"},
                               {"CycASynthesis.CycaThreshold", "cyca threshold"},
                               {"CycASynthesis.P53Threshold", "p53 threshold"},
                               {"CycASynthesis.DecayRate", "decay rate"}});
}

void jovCycASynthesisFunction::setFunctionValuesSub(jovString text)
{
    setFloatRolesFromText(text, {"x1",
                                 "x2",
                                 "cyca level",
                                 "cyca threshold",
                                 "p53 threshold",
                                 "decay rate"});
}

bool jovCycASynthesisFunction::evaluate()
{
    const float x1 = readFloat(mX1);
    const float x2 = readFloat(mX2);
    const float level = readFloat(mCycaLevel);
    const float threshold = readFloat(mCycaThreshold);
    const float p53Threshold = readFloat(mP53Threshold);
    const float decayRate = readFloat(mDecayRate);
    float result = 0.0f;
    if (x1 >= threshold && x2 < p53Threshold)
        result = level * decayRate;
    setResult(result);
    return result != 0.0f;
}

} // namespace jovTools
