/*
 * Tests that store a bool result: combinations of up to five bools, comparisons of floats and
 * strings, membership in a string vector, and two tests of where an individual is. Each evaluate()
 * reads its roles, works out the answer and stores it with setBoolResult(). The float, string and
 * bool tests store an answer in every run; the two location tests keep the earlier one when an
 * input they need is missing. The returned true is never the answer itself.
 */
#include "model/function/ComparisonMF.h"

#include "model/core/Environment.h"
#include "model/core/Individual.h"
#include "model/function/FunctionSupport.h"
#include "model/site/ObjectEnvLayer.h"
#include "model/site/SimulationSiteImp.h"
#include "model/site/SpatialObject.h"

#include "jovTools/spatial/jovPosition.h"

#include <cmath>

namespace ZylModel {

using jovTools::jovString;

namespace {

const char *const kValueNames[5] = {"value 1", "value 2", "value 3", "value 4", "value 5"};

} // namespace

Union::Union(VisibleModel *model) : ModelFunction("union", "union", model)
{
    makeBoolResult(true);
    // The roles are defined with true, the neutral value when all must hold: a role that has it
    // cannot turn the result false. Intersection uses false for the same reason.
    for (int i = 0; i < 5; ++i)
        defineBoolRole(kValueNames[i], mValues[i], false, true);
}

bool Union::evaluate()
{
    bool all = true;
    // Stops at the first false, so with true, true, false the fourth and fifth values are not
    // read.
    for (int i = 0; i < 5 && all; ++i)
        all = readBool(mValues[i]);
    setBoolResult(all);
    return true;
}

Intersection::Intersection(VisibleModel *model) : ModelFunction("intersection", "intersection", model)
{
    makeBoolResult(true);
    for (int i = 0; i < 5; ++i)
        defineBoolRole(kValueNames[i], mValues[i], false, false);
}

bool Intersection::evaluate()
{
    bool any = false;
    // One true value is enough and ends the reading; only five false values give false.
    for (int i = 0; i < 5 && !any; ++i)
        any = readBool(mValues[i]);
    setBoolResult(any);
    return true;
}

CompareFloats::CompareFloats(VisibleModel *model) : ModelFunction("compare floats", "compare floats", model)
{
    makeBoolResult(true);
    defineFloatRole("value 1", mValue1, false, false, 0.0f, 0.0f, 1e37f);
    defineFloatRole("value 2", mValue2, false, false, 0.0f, 0.0f, 1e37f);
    defineCompareTypeRole("compare type", mCompareType, false, EqualTo);
}

bool CompareFloats::evaluate()
{
    const float a = readFloat(mValue1);
    const float b = readFloat(mValue2);
    const CompareType type = readCompareType(mCompareType);
    // The difference in single precision, compared in double precision.
    const float difference = std::fabs(a - b);
    bool result = true;
    switch (type) {
    // The ordering cases are exact and ignore the tolerance, so 0.5 and the next float above it
    // count as both LessThan and EqualTo. A NaN on either side makes all six cases false.
    case GreaterThan:
        result = a > b;
        break;
    case LessThan:
        result = a < b;
        break;
    // Absolute tolerance: 0 and 5e-8 are equal. Neighbouring floats just above 1 already differ by
    // about 1.2e-7, so for two values of 1 or more this amounts to exact equality.
    case EqualTo:
        result = double(difference) < 1e-7;
        break;
    case GreaterThanOrEqualTo:
        result = a >= b;
        break;
    case LessThanOrEqualTo:
        result = a <= b;
        break;
    case NotEqualTo:
        result = double(difference) >= 1e-7;
        break;
    // Types without a case, such as Lowest and Highest, answer true whatever the two values are.
    default:
        result = true;
        break;
    }
    setBoolResult(result);
    return true;
}

CompareStrings::CompareStrings(VisibleModel *model) : ModelFunction("compare strings", "compare strings", model)
{
    makeBoolResult(true);
    defineStringRole("value 1", mValue1, false, false, nullptr, jovString());
    defineStringRole("value 2", mValue2, false, false, nullptr, jovString());
    defineBoolRole("case sensitive?", mCaseSensitive, false, true);
    defineBoolRole("match evaluates as?", mMatchAs, false, true);
}

bool CompareStrings::evaluate()
{
    // Copies: both reads may use the same scratch text.
    const jovString a = readString(mValue1);
    const jovString b = readString(mValue2);
    const bool caseSensitive = readBool(mCaseSensitive);
    const bool match = a.IsSameAs(b, caseSensitive);
    const bool matchAs = readBool(mMatchAs);
    // "Male" and "male" with case ignored are a match: the result is true when matches evaluate as
    // true, and false when the role is set to false.
    setBoolResult(matchAs ? match : !match);
    return true;
}

StringInVector::StringInVector(VisibleModel *model) : ModelFunction("string in vector", "string in vector", model)
{
    makeBoolResult(true);
    defineStringRole("string value", mString, false, false, nullptr, jovString());
    defineStringVectorRole("string vector", mVector, false);
    defineBoolRole("match evaluates as?", mMatchAs, false, true);
}

bool StringInVector::evaluate()
{
    const jovString text = readString(mString);
    bool found = false;
    for (const jovString &entry : readStrings(mVector)) {
        if (entry == text) {
            found = true;
            break;
        }
    }
    // An empty vector leaves found false, so it gives false normally and true when the role
    // inverts the answer.
    const bool matchAs = readBool(mMatchAs);
    setBoolResult(matchAs ? found : !found);
    return true;
}

IndivInsideObject::IndivInsideObject(VisibleModel *model)
    : ModelFunction("individual inside object", "individual inside object", model)
{
    makeBoolResult(false);
    defineIndividualRole("focal individual", mIndividual, true);
    defineSiteRole("focal site", mSite, true);
    defineEnvironmentRole("environment", mEnvironment, false);
}

bool IndivInsideObject::evaluate()
{
    Individual *individual = readIndividual(mIndividual);
    SimulationSiteImp *site = functionsupport::simulationSiteOf(readSite(mSite));
    Environment *environment = readEnvironment(mEnvironment);
    // Only object layers have shapes to test. Leaving here keeps the earlier result, while a layer
    // without objects goes on and stores false.
    if (!individual || !site || !environment || environment->getLayerType() != ObjectLayer)
        return true;
    ObjectEnvLayer *layer = site->getObjEnvLayer(environment);
    if (!layer)
        return true;
    const jovTools::jovPosition position = individual->getPosition();
    bool inside = false;
    // Being in one shape is enough, and overlapping shapes change nothing; null entries are
    // skipped.
    for (SpatialObject *object : layer->getSpatialObjects())
        if (object && functionsupport::shapeContains(object->getShape(), position))
            inside = true;
    setBoolResult(inside);
    return true;
}

IndivNearPosition::IndivNearPosition(VisibleModel *model)
    : ModelFunction("individual near position", "individual near position", model)
{
    makeBoolResult(false);
    defineIndividualRole("focal individual", mIndividual, true);
    defineSiteRole("focal site", mSite, true);
    defineFloatRole("distance", mDistance, false, false, 0.0f, 0.0f, 0.01f);
    defineFloatRole("x position", mX, false, false, 0.0f, 0.0f, 0.0f);
    defineFloatRole("y position", mY, false, false, 0.0f, 0.0f, 0.0f);
}

bool IndivNearPosition::evaluate()
{
    Individual *individual = readIndividual(mIndividual);
    const float distance = readFloat(mDistance);
    const float x = readFloat(mX);
    const float y = readFloat(mY);
    // Squares are compared, which needs no square root, and the border counts as near: an offset
    // of 3 and 4 with distance 5 gives 25 <= 25, true. Squaring also makes a distance of -5 act
    // like 5.
    if (individual)
        setBoolResult(individual->getPosition().getSquareDistanceTo(jovTools::jovPosition(x, y)) <=
                      distance * distance);
    return true;
}

} // namespace ZylModel
