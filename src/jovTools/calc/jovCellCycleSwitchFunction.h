#pragma once
// Common form of the cell-cycle synthesis kinds: production rate * level while
// x1 stands on the right side of a threshold and x2 stays below the p53
// threshold. Each kind names its level and threshold roles, its XML elements and
// which side of the threshold switches it on.

#include "jovTools/calc/jovCalcIntervalMathFunction.h"

namespace jovTools {

class jovCellCycleSwitchFunction : public jovCalcIntervalMathFunction
{
public:
    // Role and element names of one kind.
    struct Names {
        const char *type;          // factory type name
        const char *levelRole;     // e.g. "cycd level"
        const char *thresholdRole; // e.g. "cycd threshold"
        const char *x1Element, *x2Element, *levelElement, *thresholdElement, *p53Element, *rateElement;
    };

    ~jovCellCycleSwitchFunction() override;

    void setFunctionValuesSub(jovString text) override;
    bool evaluate() override;
    void configureWithXML(jovXMLElement *element) override;

protected:
    jovCellCycleSwitchFunction(const Names &names, jovValueManager *manager);
    // Whether production is on for x1 against the threshold.
    virtual bool isOn(float x1, float threshold) const = 0;

private:
    const Names &mNames;
    jovValue *mX1 = nullptr;
    jovValue *mX2 = nullptr;
    jovValue *mLevel = nullptr;
    jovValue *mThreshold = nullptr;
    jovValue *mP53Threshold = nullptr;
    jovValue *mDecayRate = nullptr;
};

} // namespace jovTools
