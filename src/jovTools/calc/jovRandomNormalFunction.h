#pragma once
// A normal draw on every evaluation; the role "variance" is used as the
// standard deviation.

#include "jovTools/calc/jovFunction.h"

namespace jovTools {

class jovRandomNormalFunction : public jovFunction
{
public:
    jovRandomNormalFunction(jovValueManager *manager, jovXMLElement *element);
    ~jovRandomNormalFunction() override;

    void setFunctionValuesSub(jovString text) override;
    bool evaluate() override;
    void configureWithXML(jovXMLElement *element) override;

private:
    jovValue *mMean = nullptr;
    jovValue *mVariance = nullptr;
};

} // namespace jovTools
