#pragma once
// A uniform draw between "bound 1" and "bound 2" (in either order) on every
// evaluation.

#include "jovTools/calc/jovFunction.h"

namespace jovTools {

class jovRandomUniformFunction : public jovFunction
{
public:
    jovRandomUniformFunction(jovValueManager *manager, jovXMLElement *element);
    ~jovRandomUniformFunction() override;

    void setFunctionValuesSub(jovString text) override;
    bool evaluate() override;
    void configureWithXML(jovXMLElement *element) override;

private:
    jovValue *mBound1 = nullptr;
    jovValue *mBound2 = nullptr;
};

} // namespace jovTools
