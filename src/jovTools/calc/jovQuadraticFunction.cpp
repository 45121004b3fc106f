/*
 * Computes a quadratic polynomial of the interval input x. The constructor ties three float roles
 * to the coefficient members, which XML or text can then set, and evaluate() reads them afresh for
 * each result.
 */
#include "jovTools/calc/jovQuadraticFunction.h"

namespace jovTools {

jovQuadraticFunction::jovQuadraticFunction(jovValueManager *manager, jovXMLElement *element)
    : jovCalcIntervalMathFunction(jovString("quadratic"), manager)
{
    makeFloatOutput();
    addValueType(jovString("float"));
    defineFloatRole("a", 1.0f, &mA);
    defineFloatRole("b", 1.0f, &mB);
    defineFloatRole("c", 1.0f, &mC);
    // Runs after the roles exist, since loading refers to them by name; a null element leaves them
    // as defined.
    jovQuadraticFunction::configureWithXML(element);
}

jovQuadraticFunction::~jovQuadraticFunction() = default;

void jovQuadraticFunction::configureWithXML(jovXMLElement *element)
{
    if (!element)
        return;
    jovCalcIntervalMathFunction::configureWithXML(element);
    loadRoleElements(element, {{"Quadratic.A", "a"}, {"Quadratic.B", "b"}, {"Quadratic.C", "c"}});
}

void jovQuadraticFunction::setFunctionValuesSub(jovString text)
{
    setFloatRolesFromText(text, {"a", "b", "c"});
}

bool jovQuadraticFunction::evaluate()
{
    const float a = readFloat(mA);
    const float b = readFloat(mB);
    const float c = readFloat(mC);
    const float x = readFloat(mX);
    // With a = 1, b = 2, c = 3 and x = 2 this gives 5 + 12 = 17.
    setResult((b * x + a) + (c * x) * x);
    return true;
}

} // namespace jovTools
