/*
 * Stateless helpers for the engine: list lookups, comparisons, angles, word parsing, rounding and
 * the end points of rods. Angles are kept between minus and plus half a turn, and the turning
 * methods rely on getting them in that range. Rounding goes through one truncation that is defined
 * for every float. Words that are not recognised fall back to a default value instead of failing.
 */
#include "model/core/ZylModelGlobals.h"

#include "jovTools/calc/jovRandom.h"
#include "jovTools/spatial/jovPosition.h"
#include "jovTools/text/jovNumerics.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ZylModel {

using jovTools::jovString;

namespace {

// Truncation toward zero that stays defined for values outside the int range
// (NaN counts as 0).
int truncateToInt(float x)
{
    if (std::isnan(x))
        return 0;
    // The largest int becomes 2147483648 as a float, one above the real limit, so the test has to
    // be >= to keep that value out of the cast, which would be undefined.
    if (x >= static_cast<float>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (x <= static_cast<float>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return static_cast<int>(x);
}

} // namespace

bool ZylModelGlobals::stringInVector(const jovString &s, const std::vector<jovString> &v)
{
    return stringIndexInVector(s, v) >= 0;
}

// Answers the position of the first match, so duplicates after it are not seen, and -1 when there
// is none or the vector is empty.
int ZylModelGlobals::stringIndexInVector(const jovString &s, const std::vector<jovString> &v)
{
    for (size_t i = 0; i < v.size(); ++i) {
        if (v[i] == s)
            return static_cast<int>(i);
    }
    return -1;
}

bool ZylModelGlobals::stringInList(const jovString &s, const std::list<jovString> &l)
{
    return std::find(l.begin(), l.end(), s) != l.end();
}

bool ZylModelGlobals::intInVector(int value, const std::vector<int> &v)
{
    return std::find(v.begin(), v.end(), value) != v.end();
}

// Scales the values by their sum: {1, 3} gives {0.25, 0.75}. When the sum is zero, infinite or
// NaN, each entry becomes 0, so the result keeps its length but does not add up to one.
std::vector<double> ZylModelGlobals::makeSumToUnity(const std::vector<double> &values)
{
    double sum = 0.0;
    for (double v : values)
        sum += v;
    std::vector<double> result;
    result.reserve(values.size());
    const bool usable = sum != 0.0 && std::isfinite(sum);
    for (double v : values)
        result.push_back(usable ? v / sum : 0.0);
    return result;
}

// Equality allows a difference below 1e-7, so tiny rounding errors in small numbers do not count.
// With a NaN, both EqualTo and NotEqualTo are false. Lowest and Highest cannot be decided from two
// numbers and end in the default, false.
bool ZylModelGlobals::compareFloats(float a, float b, CompareType type)
{
    switch (type) {
    case GreaterThan:
        return a > b;
    case LessThan:
        return a < b;
    case GreaterThanOrEqualTo:
        return a >= b;
    case LessThanOrEqualTo:
        return a <= b;
    case EqualTo:
        return static_cast<double>(std::fabs(a - b)) < 1e-7;
    case NotEqualTo:
        return static_cast<double>(std::fabs(a - b)) > 1e-7;
    case RoundedEqualTo:
        return jovRound(a) == jovRound(b);
    default:
        return false;
    }
}

// When the species has no entry, out is not touched, so the caller can tell a missing number from
// a stored zero.
bool ZylModelGlobals::getSpeciesNumber(const std::map<Species *, float> &numbers, Species *species,
                                       float &out)
{
    const auto it = numbers.find(species);
    if (it == numbers.end())
        return false;
    out = it->second;
    return true;
}

float ZylModelGlobals::getAngleWithXAxis(float dx, float dy)
{
    // A vertical direction is answered first, as dy / dx would divide by zero. The zero vector
    // also lands here and gives plus a quarter turn.
    if (dx == 0.0f)
        return dy < 0.0f ? -QUARTER_TURN : QUARTER_TURN;
    const float a = static_cast<float>(std::atan(static_cast<double>(dy / dx)));
    // atan covers only the right half plane, so directions to the left are moved by half a turn.
    // For (-1, 1) it gives -1/8 turn, which becomes 3/8; for (-1, -1) it gives 1/8, which becomes
    // -3/8.
    if (dx < 0.0f) {
        if (a <= 0.0f)
            return static_cast<float>(static_cast<double>(a) + HALF_TURN);
        return static_cast<float>(static_cast<double>(a) - HALF_TURN);
    }
    return a;
}

float ZylModelGlobals::getSpeed(float vx, float vy)
{
    return std::sqrt(vx * vx + vy * vy);
}

// Moves the angle by one full turn at most, which is enough for the sum of two angles that are
// each within half a turn. Exactly plus or minus half a turn stays as it is.
float ZylModelGlobals::correctAngle(float angle)
{
    const double a = angle;
    if (a > HALF_TURN)
        return static_cast<float>(a - FULL_TURN);
    if (a < -HALF_TURN)
        return static_cast<float>(a + FULL_TURN);
    return angle;
}

float ZylModelGlobals::turnToward(float current, float target, float maxTurn)
{
    double result;
    if (current > target) {
        const float d = current - target;
        if (static_cast<double>(d) < HALF_TURN)
            result = current - std::min(maxTurn, d);
        else
            result = current + std::min(static_cast<double>(maxTurn), FULL_TURN - d);
    } else {
        const float d = target - current;
        if (static_cast<double>(d) < HALF_TURN)
            result = current + std::min(maxTurn, d);
        else
            result = current - std::min(static_cast<double>(maxTurn), FULL_TURN - d);
    }
    return correctAngle(static_cast<float>(result));
}

float ZylModelGlobals::turnAway(float current, float target, float maxTurn)
{
    const double t = target;
    // The sign decides the direction of the half turn so that the opposite stays in range: 0.3 of
    // a turn becomes -0.2, and -0.3 becomes 0.2.
    const float opposite = static_cast<float>(target < 0.0f ? t + HALF_TURN : t - HALF_TURN);
    return turnToward(current, opposite, maxTurn);
}

GenderType ZylModelGlobals::getGenderFromString(const jovString &word)
{
    static const char *const either[] = {"none", "no gender", "false", "nogender", "any", "either"};
    static const char *const female[] = {"female", "females", "female gender", "femalegender"};
    static const char *const male[] = {"male", "males", "male gender", "malegender"};
    for (const char *w : either) {
        if (word.IsSameAs(w, false))
            return EitherGender;
    }
    for (const char *w : female) {
        if (word.IsSameAs(w, false))
            return Female;
    }
    for (const char *w : male) {
        if (word.IsSameAs(w, false))
            return Male;
    }
    // An unknown word means the same as the words of the first list, so a misspelt gender does not
    // restrict anything.
    return EitherGender;
}

CompareType ZylModelGlobals::getCompareTypeFromString(const jovString &word)
{
    const jovString lower = word.ToLower();
    // These two come before the first-letter test; otherwise "lowest" would be taken for LessThan
    // because of its "l", and "highest" would end as EqualTo.
    if (lower.Find("lowest") >= 0)
        return Lowest;
    if (lower.Find("highest") >= 0)
        return Highest;
    const bool hasEqual = lower.Find("equal") >= 0;
    switch (lower.GetChar(0)) {
    case 'g':
        return hasEqual ? GreaterThanOrEqualTo : GreaterThan;
    case 'l':
        return hasEqual ? LessThanOrEqualTo : LessThan;
    // The "equal" in "not equal" or "unequal" is ignored here, as the first letter already settles
    // the meaning.
    case 'n':
    case 'u':
        return NotEqualTo;
    default:
        return EqualTo;
    }
}

SearchLimitType ZylModelGlobals::getSearchLimitFromString(const jovString &word)
{
    if (word.IsSameAs("up", false))
        return SearchUp;
    if (word.IsSameAs("down", false))
        return SearchDown;
    if (word.IsSameAs("right", false))
        return SearchRight;
    if (word.IsSameAs("left", false))
        return SearchLeft;
    return NoSearchLimit;
}

int ZylModelGlobals::roundNumber(float x)
{
    const int t = truncateToInt(x);
    // 2.5 gives 3 and 2.4 gives 2. The second test keeps t + 1 from overflowing when the
    // truncation has stopped at the largest int. A NaN fails the first test and gives 0.
    if (x - static_cast<float>(t) >= 0.5f && t < std::numeric_limits<int>::max())
        return t + 1;
    return t;
}

// "Ab" becomes "bA", and a single allele is its own swap. Any other length gives an empty string.
jovString ZylModelGlobals::switchAlleles(const jovString &alleles)
{
    if (alleles.Length() == 1)
        return alleles;
    if (alleles.Length() != 2)
        return jovString();
    jovString swapped;
    swapped.Append(alleles.GetChar(1));
    swapped.Append(alleles.GetChar(0));
    return swapped;
}

int ZylModelGlobals::getProbabilisticIntFromFloat(float x)
{
    const int t = truncateToInt(x);
    const float f = x - static_cast<float>(t);
    // The fraction is the chance of going up: with a uniform draw, 2.3 gives 3 about three times
    // in ten and 2 otherwise. Whole numbers and negative values draw nothing, so a change to this
    // test would also shift the random sequence for later callers.
    if (f > 0.0f && t < std::numeric_limits<int>::max()) {
        const float r = jovRandom::random01();
        if (f > r)
            return t + 1;
    }
    return t;
}

namespace {

// Half the rod along each axis, in double precision.
void halfExtent(float length, float angle, double &dx, double &dy)
{
    const float half = length * 0.5f;
    dx = std::cos(static_cast<double>(angle)) * static_cast<double>(half);
    dy = std::sin(static_cast<double>(angle)) * static_cast<double>(half);
}

} // namespace

void ZylModelGlobals::calculateEndPoints(const jovTools::jovPosition &centre, float length, float angle,
                                         jovTools::jovPosition &plusEnd, jovTools::jovPosition &minusEnd)
{
    double dx = 0.0;
    double dy = 0.0;
    halfExtent(length, angle, dx, dy);
    // The offset is rounded to float once and used for both ends. A centre of (10, 5), length 4
    // and angle 0 give (12, 5) and (8, 5).
    const float fx = static_cast<float>(dx);
    const float fy = static_cast<float>(dy);
    plusEnd.x = centre.x + fx;
    plusEnd.y = centre.y + fy;
    minusEnd.x = centre.x - fx;
    minusEnd.y = centre.y - fy;
}

void ZylModelGlobals::calculatePlusEnd(const jovTools::jovPosition &centre, float length, float angle,
                                       jovTools::jovPosition &plusEnd)
{
    double dx = 0.0;
    double dy = 0.0;
    halfExtent(length, angle, dx, dy);
    // Here the sum is made in double and rounded last, unlike in calculateEndPoints(), so the two
    // can differ in the last digit. Replacing one by the other may change the results of a run
    // slightly.
    plusEnd.x = static_cast<float>(static_cast<double>(centre.x) + dx);
    plusEnd.y = static_cast<float>(static_cast<double>(centre.y) + dy);
}

void ZylModelGlobals::calculateMinusEnd(const jovTools::jovPosition &centre, float length, float angle,
                                        jovTools::jovPosition &minusEnd)
{
    double dx = 0.0;
    double dy = 0.0;
    halfExtent(length, angle, dx, dy);
    // Uses the same late rounding as calculatePlusEnd(), with the offset taken away from the
    // centre.
    minusEnd.x = static_cast<float>(static_cast<double>(centre.x) - dx);
    minusEnd.y = static_cast<float>(static_cast<double>(centre.y) - dy);
}

} // namespace ZylModel
