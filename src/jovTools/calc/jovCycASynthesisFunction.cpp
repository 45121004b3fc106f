/*
 * Supplies the names and the switch test for one synthesis kind; the base class does the loading
 * and the arithmetic.
 */
#include "jovTools/calc/jovCycASynthesisFunction.h"

namespace jovTools {

namespace {
const jovCellCycleSwitchFunction::Names kCycASynthesisNames = {"cyca synthesis", "cyca level", "cyca threshold", "CycASynthesis.X1", "CycASynthesis.X2", "CycASynthesis.CycaLevel", "CycASynthesis.CycaThreshold", "CycASynthesis.P53Threshold", "CycASynthesis.DecayRate"};
} // namespace

jovCycASynthesisFunction::jovCycASynthesisFunction(jovValueManager *manager, jovXMLElement *element)
    : jovCellCycleSwitchFunction(kCycASynthesisNames, manager)
{
    // Called here and not in the base constructor, which only defines the roles.
    jovCycASynthesisFunction::configureWithXML(element);
}

jovCycASynthesisFunction::~jovCycASynthesisFunction() = default;

bool jovCycASynthesisFunction::isOn(float x1, float threshold) const
{
    // x1 equal to the threshold already switches production on.
    return x1 >= threshold;
}

} // namespace jovTools
