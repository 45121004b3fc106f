#pragma once
// CycA production cyca level * decay rate, on while x1 has reached the cyca
// threshold and x2 stays below the p53 threshold.

#include "jovTools/calc/jovCellCycleSwitchFunction.h"

namespace jovTools {

class jovCycASynthesisFunction : public jovCellCycleSwitchFunction
{
public:
    jovCycASynthesisFunction(jovValueManager *manager, jovXMLElement *element);
    ~jovCycASynthesisFunction() override;

protected:
    bool isOn(float x1, float threshold) const override;
};

} // namespace jovTools
