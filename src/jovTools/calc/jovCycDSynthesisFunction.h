#pragma once
// CycD production decay rate * cycd level, on while x1 has reached the cycd
// threshold and x2 stays below the p53 threshold.

#include "jovTools/calc/jovCellCycleSwitchFunction.h"

namespace jovTools {

class jovCycDSynthesisFunction : public jovCellCycleSwitchFunction
{
public:
    jovCycDSynthesisFunction(jovValueManager *manager, jovXMLElement *element);
    ~jovCycDSynthesisFunction() override;

protected:
    bool isOn(float x1, float threshold) const override;
};

} // namespace jovTools
