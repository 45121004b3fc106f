/*
 * Turns the shared cell-cycle switch function into the APC curve by handing it a table of names
 * and its own switch test.
 */
#include "jovTools/calc/jovAPCSynthesisFunction.h"

namespace jovTools {

namespace {
const jovCellCycleSwitchFunction::Names kAPCSynthesisNames = {"apc synthesis", "cycd level", "cycd threshold", "APCSynthesis.X1", "APCSynthesis.X2", "APCSynthesis.CycdLevel", "APCSynthesis.CycdThresh", "APCSynthesis.P53Thresh", "APCSynthesis.DecayRate"};
} // namespace

jovAPCSynthesisFunction::jovAPCSynthesisFunction(jovValueManager *manager, jovXMLElement *element)
    : jovCellCycleSwitchFunction(kAPCSynthesisNames, manager)
{
    jovAPCSynthesisFunction::configureWithXML(element);
}

jovAPCSynthesisFunction::~jovAPCSynthesisFunction() = default;

bool jovAPCSynthesisFunction::isOn(float x1, float threshold) const
{
    // Equality counts as on: with a threshold of 0.5, an x1 of exactly 0.5 still passes.
    return x1 <= threshold;
}

} // namespace jovTools
