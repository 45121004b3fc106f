/*
 * Multiplies two roles into a production term that depends on neither x nor a current level. The
 * constructor defines the roles, XML elements or keyed text can set them, and evaluate reads both
 * on each call.
 */
#include "jovTools/calc/jovSynthesisFunction.h"

namespace jovTools {

jovSynthesisFunction::jovSynthesisFunction(jovValueManager *manager, jovXMLElement *element)
    : jovCalcIntervalMathFunction(jovString("synthesis"), manager)
{
    makeFloatOutput();
    addValueType(jovString("float"));
    defineFloatRole("max level", 1.0f, &mMaxLevel);
    defineFloatRole("decay rate", 1.0f, &mDecayRate);
    // Naming the class makes explicit that this version runs: during construction a virtual call
    // would not reach an override in a further derived class either.
    jovSynthesisFunction::configureWithXML(element);
}

jovSynthesisFunction::~jovSynthesisFunction() = default;

void jovSynthesisFunction::configureWithXML(jovXMLElement *element)
{
    if (!element)
        return;
    jovCalcIntervalMathFunction::configureWithXML(element);
    loadRoleElements(element, {{"Synthesis.MaxLevel", "max level"},
                               {"Synthesis.DecayRate", "decay rate"}});
}

void jovSynthesisFunction::setFunctionValuesSub(jovString text)
{
    setFloatRolesFromText(text, {"max level", "decay rate"});
}

bool jovSynthesisFunction::evaluate()
{
    const float maxLevel = readFloat(mMaxLevel);
    const float decayRate = readFloat(mDecayRate);
    float result = 0.0f;
    result = maxLevel * decayRate;
    setResult(result);
    return result != 0.0f;
}

} // namespace jovTools
