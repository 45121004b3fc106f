/*
 * Evaluates a polynomial in two inputs from one flat coefficient list in which the power of y
 * moves fastest. The order roles cut the list into groups of y order + 1, so changing the y order
 * changes which powers the existing coefficients multiply. Both setCoefficients overloads and
 * zeroCoeffs end in bindFloatVector, while XML and text lists go through the role loaders. None of
 * these paths adjusts the orders to fit the list.
 */
#include "jovTools/calc/jovPolynomialFunctionXY.h"

#include "jovTools/calc/jovFunctionIntValue.h"
#include "jovTools/text/jovNumerics.h"
#include "jovTools/text/jovStringParser.h"
#include "jovTools/xml/jovXMLElement.h"

namespace jovTools {

namespace {

// More coefficients than this would only come from a malformed order.
const long long kMaxCoefficients = 1 << 20;

// Reads a jovFunctionIntValue directly and asks another kind of value for its "int" form. A null
// value gives 0, as does a getValue call that writes nothing.
int readInt(jovValue *value)
{
    if (jovFunctionIntValue *intValue = dynamic_cast<jovFunctionIntValue *>(value))
        return intValue->getInt();
    int result = 0;
    if (value) {
        static const jovString intWord("int");
        value->getValue(&result, intWord, 0);
    }
    return result;
}

} // namespace

jovPolynomialFunctionXY::jovPolynomialFunctionXY(jovValueManager *manager, jovXMLElement *element)
    : jovCalcIntervalMathFunction(jovString("polyxy"), manager)
{
    makeFloatOutput();
    addValueType(jovString("float"));
    defineFloatVectorRole("coefficients", &mCoefficients);
    defineRole(jovString("x order"), jovString("int"), new jovFunctionIntValue(0), &mXOrder, true);
    defineRole(jovString("y order"), jovString("int"), new jovFunctionIntValue(0), &mYOrder, true);
    jovPolynomialFunctionXY::configureWithXML(element);
}

jovPolynomialFunctionXY::~jovPolynomialFunctionXY() = default;

void jovPolynomialFunctionXY::configureWithXML(jovXMLElement *element)
{
    if (!element)
        return;
    jovCalcIntervalMathFunction::configureWithXML(element);
    // The orders are loaded before zeroCoeffs runs, because it sizes the zero list from them.
    loadRoleElements(element, {{"PolyXY.Order.X", "x order"}, {"PolyXY.Order.Y", "y order"}});
    if (jovXMLElement *coefficients = element->getFirstChild(jovString("PolyXY.Coefficients"))) {
        zeroCoeffs();
        loadValueForRole(coefficients, jovString("coefficients"));
    }
}

void jovPolynomialFunctionXY::setFunctionValuesSub(jovString text)
{
    setFloatVectorRolesFromText(text, {"coefficients"});
}

void jovPolynomialFunctionXY::setCoefficients(const std::vector<float> &coefficients)
{
    bindFloatVector(jovString("coefficients"), coefficients);
}

void jovPolynomialFunctionXY::setCoefficients(const jovString &coefficients)
{
    if (coefficients.IsEmpty())
        return;
    std::vector<float> numbers;
    jovStringParser words(coefficients, ',', jovString());
    for (const jovString &word : words.toStringVector()) {
        jovString trimmed = word;
        // Blanks around a number are dropped before conversion, so "1, 2, 3" gives 1, 2 and 3.
        trimmed.TrimSurroundingWhitespace();
        numbers.push_back(float(trimmed.ToDouble()));
    }
    setCoefficients(numbers);
}

void jovPolynomialFunctionXY::zeroCoeffs()
{
    // Widening before the addition keeps the largest int order from overflowing, and the product
    // of two such counts still fits in a long long. Orders 2 and 1 give 3 * 2 = 6 zeros; a
    // negative order gives an empty list.
    const long long xCount = (long long)readInt(mXOrder) + 1;
    const long long yCount = (long long)readInt(mYOrder) + 1;
    long long count = (xCount > 0 && yCount > 0) ? xCount * yCount : 0;
    if (count > kMaxCoefficients)
        count = kMaxCoefficients;
    setCoefficients(std::vector<float>(size_t(count), 0.0f));
}

bool jovPolynomialFunctionXY::evaluate()
{
    const int xOrder = readInt(mXOrder);
    const int yOrder = readInt(mYOrder);
    const std::vector<float> &coefficients = readFloatVector(mCoefficients, mScratchCoefficients);
    const float x = readFloat(mX);
    const float y = readFloat(mY);
    float sum = 0.0f;
    if (xOrder >= 0 && yOrder >= 0) {
        // The index only grows, so the loops end with the list.
        const long long size = (long long)coefficients.size();
        long long index = 0;
        // The long long counters can pass an order equal to the largest int, where an int counter
        // would overflow. With both orders 1, coefficients 1, 2, 3, 4 at x = 2 and y = 3 give 1 +
        // 2 * 3 + 3 * 2 + 4 * 6 = 37.
        for (long long i = 0; i <= xOrder && index < size; ++i) {
            for (long long k = 0; k <= yOrder && index < size; ++k, ++index)
                sum += coefficients[size_t(index)] * jovPow(x, float(i)) * jovPow(y, float(k));
        }
    }
    setResult(sum);
    return true;
}

} // namespace jovTools
