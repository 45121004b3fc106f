/*
 * Computes the curve from four float parameters and the inherited mX. The constructor defines each
 * parameter as a named role before any XML is read, XML elements or text then supply the roles,
 * and evaluation reads their current values afresh and stores one result.
 */
#include "jovTools/calc/jovVonBertalanffyFunction.h"

#include <cmath>

namespace jovTools {

jovVonBertalanffyFunction::jovVonBertalanffyFunction(jovValueManager *manager, jovXMLElement *element)
    : jovCalcIntervalMathFunction(jovString("von bertalanffy"), manager)
{
    makeFloatOutput();
    addValueType(jovString("float"));
    defineFloatRole("asymptote", 1.0f, &mAsymptote);
    defineFloatRole("b", 1.0f, &mB);
    defineFloatRole("k", 1.0f, &mK);
    defineFloatRole("intercept", 1.0f, &mIntercept);
    // Runs after the roles are defined, because loadRoleElements refers to them by name.
    jovVonBertalanffyFunction::configureWithXML(element);
}

jovVonBertalanffyFunction::~jovVonBertalanffyFunction() = default;

void jovVonBertalanffyFunction::configureWithXML(jovXMLElement *element)
{
    if (!element)
        return;
    jovCalcIntervalMathFunction::configureWithXML(element);
    loadRoleElements(element, {{"VonBertalanffy.B", "b"},
                               {"VonBertalanffy.Asymptote", "asymptote"},
                               {"VonBertalanffy.K", "k"},
                               {"VonBertalanffy.Intercept", "intercept"}});
}

void jovVonBertalanffyFunction::setFunctionValuesSub(jovString text)
{
    setFloatRolesFromText(text, {"b", "asymptote", "k", "intercept"});
}

bool jovVonBertalanffyFunction::evaluate()
{
    const float asymptote = readFloat(mAsymptote);
    const float b = readFloat(mB);
    const float k = readFloat(mK);
    const float intercept = readFloat(mIntercept);
    const float x = readFloat(mX);
    const float exponent = -((x - intercept) * k);
    const float base = float(1.0 - std::exp(double(exponent)));
    // With b 2, k 1, intercept 0, asymptote 10 and x 2, base is about 0.865 and the result about
    // 7.48.
    const float result = float(std::pow(double(base), double(b)) * double(asymptote));
    setResult(result);
    // False means a zero result, which has already been stored.
    return result != 0.0f;
}

} // namespace jovTools
