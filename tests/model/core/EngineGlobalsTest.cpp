/*
 * Pins down the static helpers of ZylModelGlobals: comparing and rounding floats, turning words
 * into enum values, heading angles, membership, weights, the ends of a rod and filters on
 * individuals. Many tests walk a table of inputs and print the failing one, so a new case is
 * usually one more row. The calls are independent of each other except in the probabilistic
 * rounding test, which reseeds the shared jovRandom generator and relies on the order of its
 * draws. Species pointers are made-up addresses that serve as identities and must not be
 * dereferenced.
 */
#include "model/core/ZylModelGlobals.h"

#include "jovTools/spatial/jovPosition.h"

#include "jovTools/calc/jovRandom.h"

#include <gtest/gtest.h>

#include <cmath>
#include <climits>
#include <limits>

namespace engine_globals_test {

using namespace ZylModel;
using jovTools::jovString;

namespace {

// Any ordinary comparison with this value is false except "not equal", so the tables use it to
// show what the helpers do with a failed calculation.
const float kNaN = std::numeric_limits<float>::quiet_NaN();

TEST(EngineGlobals, CompareFloats)
{
    // The type is an int, cast at the call, so that the table can also hold a bare number such as
    // 7.
    struct Case { float a; float b; int type; bool expected; };
    // Equality has a tolerance: 0.1 equals 0.10000001 but not 0.1001. Rounded equality compares
    // after rounding, so 2.5 meets 3.4 at 3 while 2.4 becomes 2. Lowest and Highest do not compare
    // a pair and give false. With a value that is not a number even NotEqualTo is false, unlike
    // the != of C++.
    const Case cases[] = {
        {3, 2, GreaterThanOrEqualTo, true},   {2, 3, GreaterThanOrEqualTo, false},
        {2, 2, GreaterThanOrEqualTo, true},   {2, 2, LessThanOrEqualTo, true},
        {2, 2, GreaterThan, false},           {2, 2, LessThan, false},
        {3, 2, GreaterThan, true},            {2, 3, LessThan, true},
        {0.1f, 0.10000001f, EqualTo, true},   {0.1f, 0.1001f, EqualTo, false},
        {0.1f, 0.10000001f, NotEqualTo, false}, {0.1f, 0.1001f, NotEqualTo, true},
        {2.5f, 3.4f, RoundedEqualTo, true},   {-2.5f, -3, RoundedEqualTo, true},
        {2.4f, 3.4f, RoundedEqualTo, false},
        {1, 1, 7, false},                     {1, 1, Lowest, false}, {1, 1, Highest, false},
        {kNaN, 1, GreaterThan, false},        {kNaN, 1, LessThanOrEqualTo, false},
        {kNaN, 1, NotEqualTo, false},         {kNaN, 1, EqualTo, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ZylModelGlobals::compareFloats(c.a, c.b, static_cast<CompareType>(c.type)), c.expected)
            << c.a << " " << c.type << " " << c.b;
}

TEST(EngineGlobals, WordParsers)
{
    struct CompareCase { const char *word; CompareType expected; };
    // Case is ignored and part of a phrase is enough. "lambda" gives LessThan, so the whole word
    // "less" is not required. Words that are not recognised, the empty one and "more than or equal
    // to" among them, fall back to EqualTo. If both extremes are named, Lowest wins.
    const CompareCase compares[] = {
        {"Greater Than Or Equal To", GreaterThanOrEqualTo}, {"greaterthan", GreaterThan},
        {"greater than", GreaterThan},                       {"less than or equal to", LessThanOrEqualTo},
        {"LESS", LessThan},                                  {"lambda", LessThan},
        {"not equal to", NotEqualTo},                        {"unequal", NotEqualTo},
        {"", EqualTo},                                       {"equal to", EqualTo},
        {"more than or equal to", EqualTo},                  {"highest value", Highest},
        {"Lowest value", Lowest},                            {"highest then lowest", Lowest},
    };
    for (const CompareCase &c : compares)
        EXPECT_EQ(ZylModelGlobals::getCompareTypeFromString(c.word), c.expected) << '"' << c.word << '"';

    struct GenderCase { const char *word; GenderType expected; };
    // The word is matched from its beginning without regard to case, and what follows is ignored:
    // "FemaleGender" is Female. The male inside "FeMales" must not count, and a leading space or
    // the cut-off "femal" gives EitherGender.
    const GenderCase genders[] = {
        {"FeMales", Female}, {"female", Female}, {"FemaleGender", Female}, {"Male Gender", Male},
        {"males", Male},     {"MALE", Male},     {"either", EitherGender}, {"No Gender", EitherGender},
        {"false", EitherGender}, {"femal", EitherGender}, {"", EitherGender}, {" male", EitherGender},
    };
    for (const GenderCase &c : genders)
        EXPECT_EQ(ZylModelGlobals::getGenderFromString(c.word), c.expected) << '"' << c.word << '"';

    struct LimitCase { const char *word; SearchLimitType expected; };
    // Here the whole word has to match, apart from case: "upward" begins with "up" but sets no
    // limit.
    const LimitCase limits[] = {
        {"uP", SearchUp}, {"DOWN", SearchDown}, {"Right", SearchRight}, {"left", SearchLeft},
        {"upward", NoSearchLimit}, {"", NoSearchLimit},
    };
    // The quotes in the message make an empty word visible.
    for (const LimitCase &c : limits)
        EXPECT_EQ(ZylModelGlobals::getSearchLimitFromString(c.word), c.expected) << '"' << c.word << '"';
}

TEST(EngineGlobals, HeadingGeometry)
{
    // Brought to float because the checks below compare exactly with a float result.
    const float halfTurn = static_cast<float>(3.1415926538);
    EXPECT_EQ(ZylModelGlobals::getAngleWithXAxis(-1, 0), halfTurn);
    // With x at 0 there is no slope to calculate, so the result is a quarter turn whose sign
    // follows y. A y of 0, or one that is not a number, gives the positive quarter.
    EXPECT_EQ(ZylModelGlobals::getAngleWithXAxis(0, 0), 1.5707964f);
    EXPECT_EQ(ZylModelGlobals::getAngleWithXAxis(0, kNaN), 1.5707964f);
    EXPECT_EQ(ZylModelGlobals::getAngleWithXAxis(0, -5), -1.5707964f);
    // The quadrant matters: y / x is 1 both here and for (2, 2), yet the angles must lie half a
    // turn apart.
    EXPECT_NEAR(ZylModelGlobals::getAngleWithXAxis(-1, -1), -2.35619449f, 1e-6f);
    EXPECT_NEAR(ZylModelGlobals::getAngleWithXAxis(-1, 1), 2.35619449f, 1e-6f);
    EXPECT_NEAR(ZylModelGlobals::getAngleWithXAxis(2, 2), 0.785398163f, 1e-6f);
    EXPECT_FLOAT_EQ(ZylModelGlobals::getSpeed(3, 4), 5.0f);

    // 10 less one full turn is 3.7168, still above half a turn. A caller therefore gets an angle
    // in the usual range only if the input is less than one turn outside it.
    EXPECT_NEAR(ZylModelGlobals::correctAngle(10.0f), 3.7168147f, 1e-5f); // one wrap only
    EXPECT_NEAR(ZylModelGlobals::correctAngle(-4.0f), 2.2831853f, 1e-5f);
    EXPECT_EQ(ZylModelGlobals::correctAngle(1.0f), 1.0f);

    struct TurnCase { float current, target, maxTurn, expected; };
    // From 3 to -3 the direct way is 6 long, but across the half turn it is 6.2832 - 6 = 0.2832,
    // so the heading grows to 3.1. From 3.1 the same step reaches 3.2, which wraps to 3.2 - 6.2832
    // = -3.0832.
    const TurnCase turns[] = {
        {3.0f, -3.0f, 0.1f, 3.1f},           // the short way across the half turn
        {3.1f, -3.0f, 0.1f, -3.0831853f},    // and wrapped
        {-3.0f, 3.0f, 0.1f, -3.1f},
        {0.0f, 1.0f, 0.25f, 0.25f},
        {1.0f, 0.0f, 0.25f, 0.75f},
        {0.0f, 1.0f, 5.0f, 1.0f},            // a large turn lands on the target
        {0.5f, 0.5f, 0.1f, 0.5f},
    };
    for (const TurnCase &c : turns)
        EXPECT_NEAR(ZylModelGlobals::turnToward(c.current, c.target, c.maxTurn), c.expected, 1e-5f)
            << c.current << " -> " << c.target;
    // Turning away from 1 heads toward 1 - half turn; from -1 toward -1 + half turn.
    EXPECT_NEAR(ZylModelGlobals::turnAway(0.0f, 1.0f, 0.1f), -0.1f, 1e-6f);
    EXPECT_NEAR(ZylModelGlobals::turnAway(0.0f, -1.0f, 0.1f), 0.1f, 1e-6f);
    // The step of 10 is larger than the way to go, so the heading stops exactly opposite the
    // target, at 1 - 3.1416 = -2.1416.
    EXPECT_NEAR(ZylModelGlobals::turnAway(0.0f, 1.0f, 10.0f), 1.0f - halfTurn, 1e-6f);
}

TEST(EngineGlobals, RoundingAndAlleles)
{
    struct RoundCase { float x; int expected; };
    // The values fit adding 0.5 and cutting toward zero: 2.49 becomes 2.99 and then 2, while -2.7
    // becomes -2.2 and then -2, not -3. A value that is not a number gives 0, and one too large
    // for an int stops at the largest int.
    const RoundCase rounds[] = {{2.5f, 3}, {2.49f, 2}, {-2.7f, -2}, {-2.5f, -2}, {0.0f, 0}, {kNaN, 0}, {1e20f, INT32_MAX}};
    for (const RoundCase &c : rounds)
        EXPECT_EQ(ZylModelGlobals::roundNumber(c.x), c.expected) << c.x;

    // Two letters are swapped and a single one is returned as it is; any other length in these
    // checks gives an empty string.
    EXPECT_EQ(ZylModelGlobals::switchAlleles("Aa"), "aA");
    EXPECT_EQ(ZylModelGlobals::switchAlleles("B"), "B");
    EXPECT_EQ(ZylModelGlobals::switchAlleles("abc"), "");
    EXPECT_EQ(ZylModelGlobals::switchAlleles(""), "");
}

TEST(EngineGlobals, ProbabilisticRoundingDrawsOnlyForAPositiveFraction)
{
    // The generator is seeded twice with the same number: first to learn the next two draws, then
    // to let the function meet those same draws.
    jovRandom::initRandSeed(42);
    const float u1 = jovRandom::random01(); // 0.47197
    const float u2 = jovRandom::random01(); // 0.53901

    jovRandom::initRandSeed(42);
    // These four calls must not draw: a whole number has no fraction, negative values are cut
    // toward zero, and a value that is not a number gives 0. A draw in any of them would shift the
    // sequence and fail the exact check of the third number.
    EXPECT_EQ(ZylModelGlobals::getProbabilisticIntFromFloat(2.0f), 2);
    EXPECT_EQ(ZylModelGlobals::getProbabilisticIntFromFloat(-0.5f), 0);
    EXPECT_EQ(ZylModelGlobals::getProbabilisticIntFromFloat(-3.7f), -3);
    EXPECT_EQ(ZylModelGlobals::getProbabilisticIntFromFloat(kNaN), 0);
    // Nothing drawn so far: the fraction 0.5 meets the first uniform, 0.5 then
    // the second.
    EXPECT_EQ(ZylModelGlobals::getProbabilisticIntFromFloat(4.5f), u1 < 0.5f ? 5 : 4);
    EXPECT_EQ(ZylModelGlobals::getProbabilisticIntFromFloat(4.5f), u2 < 0.5f ? 5 : 4);
    // Getting the third number proves that the six calls above took exactly two draws.
    EXPECT_EQ(jovRandom::random01(), 0.7370190024375916f); // the third of the sequence

    // Over many draws the fraction is the share of rounding up.
    jovRandom::initRandSeed(7);
    // Each call gives 0 or 1, so the sum counts how often 0.3 was rounded up.
    int up = 0;
    for (int i = 0; i < 100000; ++i)
        up += ZylModelGlobals::getProbabilisticIntFromFloat(0.3f);
    // The seed is fixed, so the result repeats. The tolerance of 0.01 is several times the
    // expected scatter of about 0.0015 for this many draws.
    EXPECT_NEAR(up / 100000.0, 0.3, 0.01);
}

TEST(EngineGlobals, Membership)
{
    // "fox" stands at 0 and 2 to show that the first index is returned. Lookups respect case, and
    // a missing word gives -1.
    const std::vector<jovString> v = {"fox", "Hare", "fox"};
    EXPECT_TRUE(ZylModelGlobals::stringInVector("Hare", v));
    EXPECT_FALSE(ZylModelGlobals::stringInVector("hare", v));
    EXPECT_EQ(ZylModelGlobals::stringIndexInVector("fox", v), 0);
    EXPECT_EQ(ZylModelGlobals::stringIndexInVector("Hare", v), 1);
    EXPECT_EQ(ZylModelGlobals::stringIndexInVector("owl", v), -1);
    const std::list<jovString> l = {"a", "b"};
    EXPECT_TRUE(ZylModelGlobals::stringInList("b", l));
    EXPECT_FALSE(ZylModelGlobals::stringInList("B", l));
    EXPECT_TRUE(ZylModelGlobals::intInVector(3, {1, 2, 3}));
    EXPECT_FALSE(ZylModelGlobals::intInVector(4, {1, 2, 3}));

    std::map<Species *, float> numbers;
    // The addresses are keys for the map and nothing more; no Species exists behind them.
    Species *fox = reinterpret_cast<Species *>(0x10);
    Species *hare = reinterpret_cast<Species *>(0x20);
    numbers[fox] = 2.5f;
    float out = -1.0f;
    EXPECT_TRUE(ZylModelGlobals::getSpeciesNumber(numbers, fox, out));
    EXPECT_EQ(out, 2.5f);
    // The output is reset to -1 so the next check can show that a failed lookup leaves the
    // caller's value untouched.
    out = -1.0f;
    EXPECT_FALSE(ZylModelGlobals::getSpeciesNumber(numbers, hare, out));
    EXPECT_EQ(out, -1.0f);
}

TEST(EngineGlobals, MakeSumToUnity)
{
    const std::vector<double> in = {1, 3};
    // 1 / 4 and 3 / 4 are exact in binary, so the vectors can be compared without a tolerance.
    EXPECT_EQ(ZylModelGlobals::makeSumToUnity(in), (std::vector<double>{0.25, 0.75}));
    EXPECT_EQ(in, (std::vector<double>{1, 3}));
    EXPECT_TRUE(ZylModelGlobals::makeSumToUnity({}).empty());
    // A zero or infinite sum makes no weights rather than values that are not numbers.
    EXPECT_EQ(ZylModelGlobals::makeSumToUnity({0, 0}), (std::vector<double>{0, 0}));
    EXPECT_EQ(ZylModelGlobals::makeSumToUnity({1, -1}), (std::vector<double>{0, 0}));
    // Dividing would give 0 for the first weight but infinity / infinity, which is not a number,
    // for the second; instead all weights become 0.
    EXPECT_EQ(ZylModelGlobals::makeSumToUnity({1, std::numeric_limits<double>::infinity()}),
              (std::vector<double>{0, 0}));
}

} // namespace

namespace {

TEST(EngineGlobals, RodEnds)
{
    using jovTools::jovPosition;
    // The centre, length and angle of a rod, then the expected plus end.
    struct Case { float cx, cy, length, angle, px, py; };
    // The plus end lies half the length from the centre along the angle: centre (1, 1), length 4
    // and a quarter turn give (1, 1 + 2) = (1, 3). A length of 0 puts both ends on the centre.
    const Case cases[] = {
        {0, 0, 2, 0, 1, 0},
        {1, 1, 4, 1.5707964f, 1, 3},
        {-2, 5, 2, 3.1415927f, -3, 5},
        {0, 0, 2, 0.7853982f, 0.70710678f, 0.70710678f},
        {3, 3, 0, 1.0f, 3, 3},
    };
    for (const Case &c : cases) {
        const jovPosition centre(c.cx, c.cy);
        // No case expects -9, so an output that a function failed to write would show.
        jovPosition plus(-9, -9), minus(-9, -9), plusOnly(-9, -9), minusOnly(-9, -9);
        ZylModelGlobals::calculateEndPoints(centre, c.length, c.angle, plus, minus);
        ZylModelGlobals::calculatePlusEnd(centre, c.length, c.angle, plusOnly);
        ZylModelGlobals::calculateMinusEnd(centre, c.length, c.angle, minusOnly);
        EXPECT_NEAR(plus.x, c.px, 1e-6f) << c.angle;
        EXPECT_NEAR(plus.y, c.py, 1e-6f) << c.angle;
        // The ends lie symmetrically about the centre.
        EXPECT_NEAR(minus.x, 2 * c.cx - c.px, 1e-6f) << c.angle;
        EXPECT_NEAR(minus.y, 2 * c.cy - c.py, 1e-6f) << c.angle;
        // The functions for a single end must agree with the one that gives both, so a change to
        // one has to be made in the others.
        EXPECT_NEAR(plusOnly.x, plus.x, 1e-6f);
        EXPECT_NEAR(plusOnly.y, plus.y, 1e-6f);
        EXPECT_NEAR(minusOnly.x, minus.x, 1e-6f);
        EXPECT_NEAR(minusOnly.y, minus.y, 1e-6f);
    }
}

} // namespace

namespace {

// Stands in for an individual: its species and gender.
struct FakeIndividual
{
    Species *species;
    GenderType gender;
    // The helpers accept this local type, so they are templates and need no more than these
    // getters under these names.
    Species *getSpecies() const { return species; }
    GenderType getGender() const { return gender; }
};

TEST(EngineGlobals, IndividualsBySpeciesAndGender)
{
    Species *fox = reinterpret_cast<Species *>(0x10);
    Species *hare = reinterpret_cast<Species *>(0x20);
    FakeIndividual a{fox, Male}, b{hare, Female}, c{fox, Female};

    EXPECT_TRUE(ZylModelGlobals::individualIsOfSpecies(&a, {hare, fox}));
    EXPECT_FALSE(ZylModelGlobals::individualIsOfSpecies(&b, {fox}));
    EXPECT_FALSE(ZylModelGlobals::individualIsOfSpecies(&a, {}));
    // A null individual belongs to no species. The cast gives the template a type to work with,
    // which a bare nullptr would not.
    EXPECT_FALSE(ZylModelGlobals::individualIsOfSpecies(static_cast<FakeIndividual *>(nullptr), {fox}));

    const std::vector<FakeIndividual *> all = {&a, &b, &c};
    // Starts with one entry to show that the helper adds to the list and does not clear it; a
    // caller who wants a fresh list has to empty it first.
    std::vector<FakeIndividual *> out = {&a};
    ZylModelGlobals::getIndividualsOfGender(all, out, Female);
    EXPECT_EQ(out, (std::vector<FakeIndividual *>{&a, &b, &c})); // appended, in order
    out.clear();
    // EitherGender is no wildcard here: none of the three has that gender, so nothing is added.
    ZylModelGlobals::getIndividualsOfGender(all, out, EitherGender);
    EXPECT_TRUE(out.empty());
}

} // namespace

} // namespace engine_globals_test
