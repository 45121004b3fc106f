/*
 * Gives curve functions their common inputs and sampling steps. The constructor defines the four
 * roles, configureWithXML may rebind the two steps, and setInputs changes the numbers inside the
 * bound x and y values, so a caller sets the inputs first and evaluates afterwards.
 */
#include "jovTools/calc/jovCalcIntervalMathFunction.h"

#include "jovTools/calc/jovFunctionFloatValue.h"
#include "jovTools/xml/jovXMLElement.h"

namespace jovTools {

namespace {

// Writes through the typed setter when the value is a float value, otherwise through the generic
// setter with the type word "float". A null value is skipped.
void writeFloat(jovValue *value, float number)
{
    if (!value)
        return;
    if (jovFunctionFloatValue *floatValue = dynamic_cast<jovFunctionFloatValue *>(value)) {
        floatValue->setFloat(number);
        return;
    }
    static const jovString floatWord("float");
    value->setValue(&number, floatWord);
}

} // namespace

jovCalcIntervalMathFunction::jovCalcIntervalMathFunction(const jovString &name,
                                                         jovValueManager *manager)
    : jovFunction(name, manager)
{
    defineFloatRole("x", 1.0f, &mX);
    defineFloatRole("y", 1.0f, &mY);
    defineFloatRole("calc interval", 1.0f, &mCalcInterval);
    defineFloatRole("calc interval y", 1.0f, &mCalcIntervalY);
}

jovCalcIntervalMathFunction::~jovCalcIntervalMathFunction() = default;

void jovCalcIntervalMathFunction::configureWithXML(jovXMLElement *element)
{
    if (!element)
        return;
    jovFunction::configureWithXML(element);
    jovXMLElement *interval = element->getFirstChild(jovString("IntervalX"));
    // "Interval" is consulted only when "IntervalX" is missing, so "IntervalX" wins when both are
    // present. With neither, the step keeps its earlier binding.
    if (!interval)
        interval = element->getFirstChild(jovString("Interval"));
    if (interval)
        bindFloat(jovString("calc interval"), float(interval->getFloatValue(false)));
    if (jovXMLElement *intervalY = element->getFirstChild(jovString("IntervalY")))
        bindFloat(jovString("calc interval y"), float(intervalY->getFloatValue(false)));
}

void jovCalcIntervalMathFunction::setInputs(float x, float y)
{
    writeFloat(mX, x);
    writeFloat(mY, y);
}

} // namespace jovTools
