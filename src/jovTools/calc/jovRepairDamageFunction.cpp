/*
 * Computes how much to take off a damage level in one evaluation. Role values come from XML or
 * keyed text, and evaluate turns the two current values into one result, which stays zero for a
 * negative level.
 */
#include "jovTools/calc/jovRepairDamageFunction.h"

namespace jovTools {

jovRepairDamageFunction::jovRepairDamageFunction(jovValueManager *manager, jovXMLElement *element)
    : jovCalcIntervalMathFunction(jovString("repair damage"), manager)
{
    makeFloatOutput();
    addValueType(jovString("float"));
    defineFloatRole("x1", 1.0f, &mX1);
    defineFloatRole("repair rate", 1.0f, &mRepairRate);
    jovRepairDamageFunction::configureWithXML(element);
}

jovRepairDamageFunction::~jovRepairDamageFunction() = default;

void jovRepairDamageFunction::configureWithXML(jovXMLElement *element)
{
    if (!element)
        return;
    jovCalcIntervalMathFunction::configureWithXML(element);
    loadRoleElements(element, {{"RepairDamage.X1", "x1"},
                               {"RepairDamage.RepairRate", "repair rate"}});
}

void jovRepairDamageFunction::setFunctionValuesSub(jovString text)
{
    setFloatRolesFromText(text, {"x1", "repair rate"});
}

bool jovRepairDamageFunction::evaluate()
{
    const float level = readFloat(mX1);
    const float rate = readFloat(mRepairRate);
    float result = 0.0f;
    if (level >= 0.0f) {
        // The cut is capped at the level so that repair lands on zero instead of passing it: level
        // 5 with rate 2 gives -2, level 1 with rate 2 gives -1.
        if (level - rate > 0.0f)
            result = -rate;
        else
            result = -level;
    }
    setResult(result);
    return result != 0.0f;
}

} // namespace jovTools
