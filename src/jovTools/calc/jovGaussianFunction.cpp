/*
 * Computes a bell curve from three float roles and the inherited x. The constructor declares the
 * roles with defaults and then reads the element; later, text settings can rebind the same roles.
 * Evaluation reads whatever the slots point at and writes the float output, so a role bound to
 * another function is evaluated along the way.
 */
#include "jovTools/calc/jovGaussianFunction.h"

#include <cmath>

namespace jovTools {

// The output and the roles must exist before the element is read, because loading hands each child
// element to the value bound to its role. With a null element the three roles stay at 1.
jovGaussianFunction::jovGaussianFunction(jovValueManager *manager, jovXMLElement *element)
    : jovCalcIntervalMathFunction(jovString("gaussian"), manager)
{
    makeFloatOutput();
    addValueType(jovString("float"));
    defineFloatRole("b", 1.0f, &mB);
    defineFloatRole("threshold", 1.0f, &mThreshold);
    defineFloatRole("width", 1.0f, &mWidth);
    jovGaussianFunction::configureWithXML(element);
}

jovGaussianFunction::~jovGaussianFunction() = default;

void jovGaussianFunction::configureWithXML(jovXMLElement *element)
{
    if (!element)
        return;
    // The inherited reading goes first, so if it binds a role to another value, the elements below
    // are read by that new value and not by the default.
    jovCalcIntervalMathFunction::configureWithXML(element);
    loadRoleElements(element, {{"Gaussian.Base", "b"},
                               {"Gaussian.Threshold", "threshold"},
                               {"Gaussian.Width", "width"}});
}

void jovGaussianFunction::setFunctionValuesSub(jovString text)
{
    // Keys missing from the text leave their roles alone: "b=2*width=0.5" does not touch the
    // threshold.
    setFloatRolesFromText(text, {"b", "threshold", "width"});
}

bool jovGaussianFunction::evaluate()
{
    const float b = readFloat(mB);
    const float threshold = readFloat(mThreshold);
    const float width = readFloat(mWidth);
    const float x = readFloat(mX);
    const float distance = (x - threshold) * (x - threshold);
    // The minus sign sits in the divisor, and width enters squared, so its sign has no effect.
    // With b 2, threshold 1, width 1 and x 3, the distance is 4, the divisor -2 and the exponent
    // -2, giving about 0.27.
    const float divisor = (-2.0f * width) * width;
    const float exponent = distance / divisor;
    setResult(float(double(b) * std::exp(double(exponent))));
    return true;
}

} // namespace jovTools
