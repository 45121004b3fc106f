/*
 * Binds the shared switch function to the cycd roles and elements, with production on from the
 * threshold upwards.
 */
#include "jovTools/calc/jovCycDSynthesisFunction.h"

namespace jovTools {

namespace {
// Filled by position, so the order must follow the fields of Names; the base keeps a reference to
// this constant.
const jovCellCycleSwitchFunction::Names kCycDSynthesisNames = {"cycd synthesis", "cycd level", "cycd threshold", "CycDSynthesis.X1", "CycDSynthesis.X2", "CycDSynthesis.CycdLevel", "CycDSynthesis.CycdThresh", "CycDSynthesis.P53Thresh", "CycDSynthesis.DecayRate"};
} // namespace

jovCycDSynthesisFunction::jovCycDSynthesisFunction(jovValueManager *manager, jovXMLElement *element)
    : jovCellCycleSwitchFunction(kCycDSynthesisNames, manager)
{
    jovCycDSynthesisFunction::configureWithXML(element);
}

jovCycDSynthesisFunction::~jovCycDSynthesisFunction() = default;

bool jovCycDSynthesisFunction::isOn(float x1, float threshold) const
{
    return x1 >= threshold;
}

} // namespace jovTools
