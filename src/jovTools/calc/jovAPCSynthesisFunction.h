#pragma once
// APC production decay rate * cycd level, on while x1 is at or below the cycd
// threshold and x2 stays below the p53 threshold.

#include "jovTools/calc/jovCellCycleSwitchFunction.h"

namespace jovTools {

class jovAPCSynthesisFunction : public jovCellCycleSwitchFunction
{
public:
    jovAPCSynthesisFunction(jovValueManager *manager, jovXMLElement *element);
    ~jovAPCSynthesisFunction() override;

protected:
    bool isOn(float x1, float threshold) const override;
};

} // namespace jovTools
