/*
 * Defines the roles, XML loading and evaluation shared by the synthesis kinds. A kind's
 * constructor hands its Names to this constructor, which defines the roles, and then calls
 * configureWithXML to fill them. evaluate asks the kind's isOn about x1 and applies the p53 test
 * itself.
 */
#include "jovTools/calc/jovCellCycleSwitchFunction.h"

namespace jovTools {

// Names is held by reference, so the caller's object must outlive the function; the kinds pass
// namespace constants.
jovCellCycleSwitchFunction::jovCellCycleSwitchFunction(const Names &names, jovValueManager *manager)
    : jovCalcIntervalMathFunction(jovString(names.type), manager), mNames(names)
{
    makeFloatOutput();
    addValueType(jovString("float"));
    defineFloatRole("x1", 1.0f, &mX1);
    defineFloatRole("x2", 1.0f, &mX2);
    defineFloatRole(names.levelRole, 1.0f, &mLevel);
    defineFloatRole(names.thresholdRole, 1.0f, &mThreshold);
    defineFloatRole("p53 threshold", 1.0f, &mP53Threshold);
    defineFloatRole("decay rate", 1.0f, &mDecayRate);
}

jovCellCycleSwitchFunction::~jovCellCycleSwitchFunction() = default;

void jovCellCycleSwitchFunction::configureWithXML(jovXMLElement *element)
{
    if (!element)
        return;
    jovCalcIntervalMathFunction::configureWithXML(element);
    loadRoleElements(element, {{mNames.x1Element, "x1"},
                               {mNames.x2Element, "x2"},
                               {mNames.levelElement, mNames.levelRole},
                               {mNames.thresholdElement, mNames.thresholdRole},
                               {mNames.p53Element, "p53 threshold"},
                               {mNames.rateElement, "decay rate"}});
}

void jovCellCycleSwitchFunction::setFunctionValuesSub(jovString text)
{
    setFloatRolesFromText(text, {"x1", "x2", mNames.levelRole, mNames.thresholdRole, "p53 threshold", "decay rate"});
}

bool jovCellCycleSwitchFunction::evaluate()
{
    const float x1 = readFloat(mX1);
    const float x2 = readFloat(mX2);
    float result = 0.0f;
    // Both tests must pass, and x2 equal to the p53 threshold already gives 0. With rate 0.5 and
    // level 4 the result is 2.
    if (isOn(x1, readFloat(mThreshold)) && x2 < readFloat(mP53Threshold))
        result = readFloat(mDecayRate) * readFloat(mLevel);
    setResult(result);
    return result != 0.0f;
}

} // namespace jovTools
