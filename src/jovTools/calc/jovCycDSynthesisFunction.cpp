#include "jovTools/calc/jovCycDSynthesisFunction.h"

namespace jovTools {

jovCycDSynthesisFunction::jovCycDSynthesisFunction(jovValueManager *manager, jovXMLElement *element)
    : jovCalcIntervalMathFunction(jovString("cycd synthesis"), manager)
{
    makeFloatOutput();
    addValueType(jovString("float"));
    defineFloatRole("x1", 1.0f, &mX1);
    defineFloatRole("x2", 1.0f, &mX2);
    defineFloatRole("cycd level", 1.0f, &mCycdLevel);
    defineFloatRole("cycd threshold", 1.0f, &mCycdThreshold);
    defineFloatRole("p53 threshold", 1.0f, &mP53Threshold);
    defineFloatRole("decay rate", 1.0f, &mDecayRate);
    jovCycDSynthesisFunction::configureWithXML(element);
}

jovCycDSynthesisFunction::~jovCycDSynthesisFunction() = default;

void jovCycDSynthesisFunction::configureWithXML(jovXMLElement *element)
{
    if (!element)
        return;
    jovCalcIntervalMathFunction::configureWithXML(element);
    loadRoleElements(element, {{"CycDSynthesis.X1", "x1"},
                               {"CycDSynthesis.X2", "x2"},
                               {"CycDSynthesis.CycdLevel", "cycd level"},
                               {"CycDSynthesis.CycdThresh", "cycd threshold"},
                               {"CycDSynthesis.P53Thresh", "p53 threshold"},
                               {"CycDSynthesis.DecayRate", "decay rate"}});
}

void jovCycDSynthesisFunction::setFunctionValuesSub(jovString text)
{
    setFloatRolesFromText(text, {"x1",
                                 "x2",
                                 "cycd level",
                                 "cycd threshold",
                                 "p53 threshold",
                                 "decay rate"});
}

bool jovCycDSynthesisFunction::evaluate()
{
    const float x1 = readFloat(mX1);
    const float x2 = readFloat(mX2);
    const float level = readFloat(mCycdLevel);
    const float threshold = readFloat(mCycdThreshold);
    const float p53Threshold = readFloat(mP53Threshold);
    const float decayRate = readFloat(mDecayRate);
    float result = 0.0f;
    if (x1 >= threshold && p53Threshold > x2)
        result = decayRate * level;
    setResult(result);
    return result != 0.0f;
}

} // namespace jovTools
