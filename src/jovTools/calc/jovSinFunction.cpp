/*
 * Evaluates a sine wave at the inherited mX, with amplitude and period as roles. Keyed text may
 * give the period directly or through a frequency, which is turned into a period before it is
 * bound, so evaluate deals with one form only.
 */
#include "jovTools/calc/jovSinFunction.h"

#include <cmath>

namespace jovTools {

jovSinFunction::jovSinFunction(jovValueManager *manager, jovXMLElement *element)
    : jovCalcIntervalMathFunction(jovString("sin"), manager)
{
    makeFloatOutput();
    addValueType(jovString("float"));
    defineFloatRole("amplitude", 1.0f, &mAmplitude);
    defineFloatRole("period", 1.0f, &mPeriod);
    jovSinFunction::configureWithXML(element);
}

jovSinFunction::~jovSinFunction() = default;

void jovSinFunction::configureWithXML(jovXMLElement *element)
{
    if (!element)
        return;
    jovCalcIntervalMathFunction::configureWithXML(element);
    loadRoleElements(element, {{"Sin.Amplitude", "amplitude"}, {"Sin.Period", "period"}});
}

void jovSinFunction::setFunctionValuesSub(jovString text)
{
    setFloatRolesFromText(text, {"amplitude", "period"});
    if (!textValueForKey(text, "period").IsEmpty())
        return;
    const jovString frequency = textValueForKey(text, "freqency");
    // A frequency of 0.25 becomes a period of 4.
    if (!frequency.IsEmpty())
        bindFloat(jovString("period"), 1.0f / float(frequency.ToDouble()));
}

bool jovSinFunction::evaluate()
{
    const double amplitude = readFloat(mAmplitude);
    const double period = readFloat(mPeriod);
    const double x = readFloat(mX);
    // 6.28318 is 2 pi to six figures: amplitude 3, period 4 and x 1 give the sine of a quarter
    // turn, so about 3.
    setResult(float(amplitude * std::sin(x * 6.28318 / period)));
    return true;
}

} // namespace jovTools
