#pragma once
// Combines the results of its sub-functions at its own x and y: "add",
// "multiply" or "divide" (only the first letter counts; any other combines
// nothing and gives 0). Dividing takes the first result divided by each of the
// others in turn. The combination owns its sub-functions.

#include "jovTools/calc/jovCalcIntervalMathFunction.h"

#include <vector>

namespace jovTools {

class jovComboFunction : public jovCalcIntervalMathFunction
{
public:
    jovComboFunction(jovValueManager *manager, jovXMLElement *element);
    ~jovComboFunction() override;

    void setFunctionValuesSub(jovString text) override;
    bool evaluate() override;
    // After the base: replaces the sub-functions by those its "Function"
    // children make, in document order (children of unknown type are skipped).
    void configureWithXML(jovXMLElement *element) override;
    // The role values' functions, then the sub-functions.
    void appendCalledFunctions(std::vector<jovFunction *> &called) const override;

    const std::vector<jovFunction *> &getSubFunctions() const { return mSubFunctions; }

private:
    void deleteSubFunctions();

    jovValue *mCombineType = nullptr;
    std::vector<jovFunction *> mSubFunctions;
};

} // namespace jovTools
