#pragma once
// Repair of a damage level x1 >= 0: minus the smaller of x1 and the repair rate.

#include "jovTools/calc/jovCalcIntervalMathFunction.h"

namespace jovTools {

class jovRepairDamageFunction : public jovCalcIntervalMathFunction
{
public:
    jovRepairDamageFunction(jovValueManager *manager, jovXMLElement *element);
    ~jovRepairDamageFunction() override;

    void setFunctionValuesSub(jovString text) override;
    bool evaluate() override;
    void configureWithXML(jovXMLElement *element) override;

private:
    jovValue *mX1 = nullptr;
    jovValue *mRepairRate = nullptr;
};

} // namespace jovTools
