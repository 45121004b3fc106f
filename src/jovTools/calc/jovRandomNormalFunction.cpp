/*
 * Offers the shared generator's normal deviate as a function with two float inputs, read at each
 * evaluation.
 */
#include "jovTools/calc/jovRandomNormalFunction.h"

#include "jovTools/calc/jovRandom.h"

namespace jovTools {

jovRandomNormalFunction::jovRandomNormalFunction(jovValueManager *manager, jovXMLElement *element)
    : jovFunction(jovString("random normal"), manager)
{
    makeFloatOutput();
    addValueType(jovString("float"));
    defineFloatRole("mean", 0.0f, &mMean);
    defineFloatRole("variance", 0.0f, &mVariance);
    jovRandomNormalFunction::configureWithXML(element);
}

jovRandomNormalFunction::~jovRandomNormalFunction() = default;

void jovRandomNormalFunction::configureWithXML(jovXMLElement *element)
{
    jovFunction::configureWithXML(element);
}

void jovRandomNormalFunction::setFunctionValuesSub(jovString)
{
}

bool jovRandomNormalFunction::evaluate()
{
    // Successive evaluations differ even with unchanged inputs, because each takes the next
    // deviate of the process-wide sequence. A second input of 0 yields the mean.
    setResult(jovRandom::randomNormal(readFloat(mMean), readFloat(mVariance)));
    return true;
}

} // namespace jovTools
