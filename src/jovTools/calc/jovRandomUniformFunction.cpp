/*
 * Draws a new random float between two bounds each time evaluate runs. The constructor registers
 * both bounds as float roles, and evaluate sorts their current values before asking jovRandom for
 * a number.
 */
#include "jovTools/calc/jovRandomUniformFunction.h"

#include "jovTools/calc/jovRandom.h"

namespace jovTools {

jovRandomUniformFunction::jovRandomUniformFunction(jovValueManager *manager, jovXMLElement *element)
    : jovFunction(jovString("random uniform"), manager)
{
    makeFloatOutput();
    addValueType(jovString("float"));
    defineFloatRole("bound 1", 0.0f, &mBound1);
    defineFloatRole("bound 2", 0.0f, &mBound2);
    jovRandomUniformFunction::configureWithXML(element);
}

jovRandomUniformFunction::~jovRandomUniformFunction() = default;

void jovRandomUniformFunction::configureWithXML(jovXMLElement *element)
{
    jovFunction::configureWithXML(element);
}

void jovRandomUniformFunction::setFunctionValuesSub(jovString)
{
}

bool jovRandomUniformFunction::evaluate()
{
    const float bound1 = readFloat(mBound1);
    const float bound2 = readFloat(mBound2);
    // Sorting first means bounds of 5 and 2 give low 2 and high 5. Equal bounds make low and high
    // the same.
    const float low = bound1 < bound2 ? bound1 : bound2;
    const float high = bound1 < bound2 ? bound2 : bound1;
    setResult(jovRandom::randomFloat(low, high));
    return true;
}

} // namespace jovTools
