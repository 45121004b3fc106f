/*
 * Builds sub-functions from XML children and folds their results into one float. evaluate passes
 * its own x and y to each sub-function that takes inputs, evaluates it and combines its current
 * value in list order. The list is replaced on each configuration with a non-null element and
 * freed by the destructor.
 */
#include "jovTools/calc/jovComboFunction.h"

#include "jovTools/calc/jovFunctionStringValue.h"
#include "jovTools/xml/jovXMLElement.h"

namespace jovTools {

jovComboFunction::jovComboFunction(jovValueManager *manager, jovXMLElement *element)
    : jovCalcIntervalMathFunction(jovString("combo"), manager)
{
    makeFloatOutput();
    addValueType(jovString("float"));
    defineRole(jovString("combine type"), jovString("string"), new jovFunctionStringValue(jovString("add")),
               &mCombineType, true);
    jovComboFunction::configureWithXML(element);
}

jovComboFunction::~jovComboFunction()
{
    deleteSubFunctions();
}

void jovComboFunction::deleteSubFunctions()
{
    // Clearing after the deletes keeps no dangling pointers, as configureWithXML refills the same
    // list.
    for (jovFunction *function : mSubFunctions)
        delete function;
    mSubFunctions.clear();
}

void jovComboFunction::configureWithXML(jovXMLElement *element)
{
    // A null element leaves the present sub-functions in place.
    if (!element)
        return;
    jovCalcIntervalMathFunction::configureWithXML(element);
    deleteSubFunctions();
    for (jovXMLElement *child : element->getChildren(jovString("Function"), false, false)) {
        if (jovFunction *function = jovFunction::createFunction(child, getValueManager()))
            mSubFunctions.push_back(function);
    }
}

void jovComboFunction::appendCalledFunctions(std::vector<jovFunction *> &called) const
{
    jovFunction::appendCalledFunctions(called);
    // The appended pointers stay owned here and become invalid at the next reconfiguration or
    // destruction.
    called.insert(called.end(), mSubFunctions.begin(), mSubFunctions.end());
}

void jovComboFunction::setFunctionValuesSub(jovString)
{
}

bool jovComboFunction::evaluate()
{
    char mode = '\0';
    if (jovFunctionStringValue *typeValue = dynamic_cast<jovFunctionStringValue *>(mCombineType)) {
        mode = typeValue->getString().GetChar(0);
    } else if (mCombineType) {
        static const jovString stringWord("string");
        jovString typeText;
        mCombineType->getValue(&typeText, stringWord, 0);
        mode = typeText.GetChar(0);
    }
    // Folds case by hand, so "Add" and "add" choose the same mode.
    if (mode >= 'A' && mode <= 'Z')
        mode = char(mode - 'A' + 'a');

    // Multiplying starts from 1, since 0 would swallow every product; with no sub-functions it
    // therefore gives 1 and the other modes 0.
    float accumulator = mode == 'm' ? 1.0f : 0.0f;
    const float x = readFloat(mX);
    const float y = readFloat(mY);
    for (size_t i = 0; i < mSubFunctions.size(); ++i) {
        jovFunction *function = mSubFunctions[i];
        // Kinds without inputs (the random ones) are evaluated as they are.
        if (jovCalcIntervalMathFunction *curve = dynamic_cast<jovCalcIntervalMathFunction *>(function))
            curve->setInputs(x, y);
        function->evaluate();
        const float value = function->currentFloat();
        switch (mode) {
        case 'a': accumulator += value; break;
        case 'm': accumulator *= value; break;
        case 'd':
            // The first result replaces the starting 0 instead of dividing it: results 12, 3, 2
            // give 12, then 4, then 2.
            if (i == 0)
                accumulator = value;
            else
                accumulator /= value;
            break;
        default: break;
        }
    }
    setResult(accumulator);
    return true;
}

} // namespace jovTools
