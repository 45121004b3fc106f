/*
 * Wraps data holder access for the calculators: reads convert the holder's text, and both writers
 * end in writeText, so inputs and results share the empty group.
 */
#include "jovTools/calc/jovCalculatorSupport.h"

#include "jovTools/values/jovDataHolder.h"
#include "jovTools/text/jovNumerics.h"

namespace jovTools {
namespace calcsupport {

jovString holderText(const char *id)
{
    return jovDataHolder::getDataHolderValue(jovString(id), jovString());
}

double holderDouble(const char *id)
{
    return holderText(id).ToDouble();
}

long holderLong(const char *id)
{
    return holderText(id).ToLong();
}

int holderSigFigs(const char *id)
{
    const jovString text = holderText(id);
    // Only an empty text gives 3; a typed "0" is passed on as 0.
    return text.IsEmpty() ? 3 : int(text.ToLong());
}

void writeNumber(const char *id, double value, int sigFigs)
{
    writeText(id, jovSigFig(float(value), sigFigs));
}

void writeText(const char *id, const jovString &text)
{
    jovDataHolder::setDataHolderValue(jovString(id), text, jovString());
}

} // namespace calcsupport
} // namespace jovTools
