#pragma once
// DNA growth while x1 is below the dna threshold and x2 below the p53 threshold.

#include "jovTools/calc/jovCalcIntervalMathFunction.h"

namespace jovTools {

class jovDNAReplicationFunction : public jovCalcIntervalMathFunction
{
public:
    jovDNAReplicationFunction(jovValueManager *manager, jovXMLElement *element);
    ~jovDNAReplicationFunction() override;

    void setFunctionValuesSub(jovString text) override;
    bool evaluate() override;
    void configureWithXML(jovXMLElement *element) override;

private:
    jovValue *mX1 = nullptr;
    jovValue *mX2 = nullptr;
    jovValue *mDnaThreshold = nullptr;
    jovValue *mP53Threshold = nullptr;
    jovValue *mDnaGrowth = nullptr;
};

} // namespace jovTools
