// The formulas of the curve kinds, their elements and their text parameters.

#include "FunctionTestSupport.h"
#include "CalcTestSupport.h"

#include "jovTools/calc/jovComboFunction.h"
#include "jovTools/calc/jovPolynomialFunction.h"
#include "jovTools/calc/jovPolynomialFunctionXY.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace functiontest;

namespace {

// Only a view of the pairs: copying it does not copy them. The tables are written inside the
// checkPoints call, whose full expression keeps the pairs alive; a Point stored for longer would
// refer to pairs that are gone.
typedef std::initializer_list<std::pair<const char *, const char *>> Elements;

// One evaluation of a curve. The tables fill the fields by position, so their order must not
// change.
struct Point
{
    const char *type;
    // Parameters that are not named keep the kind's defaults, and an empty list tests the defaults
    // alone.
    Elements elements;
    float x;
    float y;
    double expected; // NaN: the result is not a number
    // With 0 the float result must equal the expected double exactly. Not used when the expected
    // value is NaN or infinite.
    double tolerance;
};

// Marks rows whose result must be NaN. It is recognised with isnan, because NaN does not compare
// equal even to itself.
const double kNaN = std::nan("");

// Builds a new element and function for each point, so no value computed for one row can leak into
// the next.
void checkPoints(const std::vector<Point> &points)
{
    for (const Point &p : points) {
        auto element = functionElement(p.type, p.elements);
        auto f = make(element.get());
        // Leaves only this helper: the remaining points of the call are skipped, but the calling
        // test goes on.
        ASSERT_NE(nullptr, f) << p.type;
        const float value = at(f.get(), p.x, p.y);
        // Infinity needs its own branch, as the difference of two infinities is NaN and would fail
        // a tolerance check.
        if (std::isnan(p.expected))
            EXPECT_TRUE(std::isnan(value)) << p.type << " at " << p.x << " gives " << value;
        else if (std::isinf(p.expected))
            EXPECT_EQ(float(p.expected), value) << p.type << " at " << p.x;
        else
            EXPECT_NEAR(p.expected, value, p.tolerance) << p.type << " at x=" << p.x << " y=" << p.y;
    }
}

// Coefficients of "poly" run from the highest power down: 1,2,3 at x = 2 is 4 + 4 + 3 = 11.
// "polyflex" pairs each coefficient with an exponent and drops those left without one, so 2,3 with
// the single exponent 0.5 at x = 9 is 2 * 3 = 6.
TEST(CurveKinds, BuiltInKinds)
{
    // "polyxy" lists its terms from the constant upwards with the power of y changing fastest:
    // orders 1 and 1 mean 1, y, x, xy. At (2, 5) the coefficients 1,2,3,4 give 1 + 10 + 6 + 40 =
    // 57. Missing coefficients count as 0, surplus ones are ignored, and a negative order leaves
    // no terms. The sine uses 6.28318 for a full turn, so the expected values use the same
    // constant.
    checkPoints({
        {"poly", {{"Poly.Coefficients", "1,2,3"}}, 2, 0, 11, 0},
        {"poly", {{"Poly.Coefficients", "1, 2, 3"}}, 0, 0, 3, 0}, // the last coefficient
        {"poly", {}, 5, 0, 0, 0},
        {"poly", {{"Poly.Coefficients", "2,0,0"}}, 0, 0, 0, 0},
        {"polyflex", {{"Poly.Coefficients", "2,3"}, {"Poly.Exponents", "0.5"}}, 9, 0, 6, 0},
        {"polyflex", {{"Poly.Coefficients", "1,1"}, {"Poly.Exponents", "2,0"}}, 3, 0, 10, 0},
        {"polyxy", {{"PolyXY.Order.X", "1"}, {"PolyXY.Order.Y", "1"}, {"PolyXY.Coefficients", "1,2,3,4"}}, 2, 5, 1 + 10 + 6 + 40, 0},
        {"polyxy", {{"PolyXY.Order.X", "1"}, {"PolyXY.Order.Y", "1"}, {"PolyXY.Coefficients", "1,2"}}, 2, 5, 11, 0},
        {"polyxy", {{"PolyXY.Coefficients", "7,8,9"}}, 2, 5, 7, 0}, // orders 0 and 0
        {"polyxy", {{"PolyXY.Order.X", "-1"}, {"PolyXY.Coefficients", "7"}}, 2, 5, 0, 0},
        {"polyxy", {{"PolyXY.Order.X", "2"}, {"PolyXY.Order.Y", "0"}, {"PolyXY.Coefficients", "1,1,1"}}, 3, 9, 13, 0},
        {"sin", {{"Sin.Amplitude", "2"}, {"Sin.Period", "4"}}, 1, 0, 2 * std::sin(1.570795), 1e-6},
        {"sin", {}, 0.25, 0, std::sin(6.28318 / 4), 1e-6},
    });
}

// The discrete kinds step from the initial value once per whole unit of x and interpolate linearly
// in between. Rate 2 gives 1, 2, 4, 8, so x = 2.5 is halfway between 4 and 8. The constant is
// added in every step: 1, then 2*1 + 1 = 3, then 2*3 + 1 = 7. A negative x gives 0. The discrete
// logistic rows gain n*(100 - n)/100 per step at rate 2, so 10 becomes 19, and x = 1.5 adds half
// of the next gain.
TEST(CurveKinds, GrowthAndResponse)
{
    // The continuous logistic is summed in steps of 0.01: even x = 0.001 takes one whole step and
    // adds 0.01 * 0.99 = 0.0099. That is why x = 5 has a wide tolerance, and the row with constant
    // 50 shows that the constant does not enter the result. In the quadratic, A is the constant
    // term and C belongs to x squared: 5 + 0*3 - 1*9 = -4.
    checkPoints({
        {"exp", {}, 1, 0, 2.718, 1e-6}, // the base is 2.718, not e
        {"exponential", {{"Exp.ScalarCoefficient", "2"}, {"Exp.Base", "10"}, {"Exp.ExponentCoefficient", "1"}, {"Exp.Constant", "5"}}, 2, 0, 205, 1e-4},
        {"discrete exponential", {{"DiscExp.InitialValue", "1"}, {"DiscExp.RateCoefficient", "2"}}, 0, 0, 1, 0},
        {"discrete exponential", {{"DiscExp.RateCoefficient", "2"}}, 3, 0, 8, 0},
        {"discrete exponential", {{"DiscExp.RateCoefficient", "2"}}, 2.5, 0, 6, 0},
        {"discrete exponential", {{"DiscExp.RateCoefficient", "2"}}, 0.5, 0, 1.5, 0},
        {"discrete exponential", {{"DiscExp.RateCoefficient", "2"}}, -1, 0, 0, 0},
        {"discrete exponential", {{"DiscExp.RateCoefficient", "2"}, {"DiscExp.Constant", "1"}}, 2, 0, 7, 0},
        {"discrete logistic", {{"DiscLogistic.InitialValue", "10"}, {"DiscLogistic.RateCoefficient", "2"}, {"DiscLogistic.MaximumValue", "100"}}, 1, 0, 19, 1e-5},
        {"discrete logistic", {{"DiscLogistic.InitialValue", "10"}, {"DiscLogistic.RateCoefficient", "2"}, {"DiscLogistic.MaximumValue", "100"}}, 1.5, 0, 19 + 0.5 * (19 * 81 / 100.0), 1e-4},
        {"inverse exponential", {}, 3, 0, 1, 0},
        {"inverse exponential", {{"InverseExp.Scalar", "1"}, {"InverseExp.ExponentCoefficient", "-1"}}, 0, 0, 0, 0},
        {"inverse exponential", {{"InverseExp.Scalar", "1"}, {"InverseExp.ExponentCoefficient", "-1"}}, 2, 0, 1 - std::exp(-2.0), 1e-6},
        {"logistic", {}, 5, 0, 1, 0}, // starts at the maximum
        {"logistic", {{"Logistic.InitialValue", "1"}, {"Logistic.MaximumValue", "100"}}, -3, 0, 1, 0},
        {"logistic", {{"Logistic.InitialValue", "1"}, {"Logistic.MaximumValue", "100"}}, 0.001f, 0, 1.0099, 1e-6}, // one step
        {"logistic", {{"Logistic.InitialValue", "1"}, {"Logistic.MaximumValue", "100"}}, 5, 0, 59.9, 0.5},
        {"logistic", {{"Logistic.InitialValue", "1"}, {"Logistic.MaximumValue", "100"}}, 30, 0, 100, 1e-3},
        {"logistic", {{"Logistic.InitialValue", "1"}, {"Logistic.MaximumValue", "100"}, {"Logistic.Constant", "50"}}, 5, 0, 59.9, 0.5},
        {"log", {}, 2.718f, 0, 1, 1e-6},
        {"log", {{"Log.Base", "10"}}, 100, 0, 2, 1e-6},
        {"log", {{"Log.Base", "10"}, {"Log.ScalarCoefficient", "3"}, {"Log.Constant", "1"}}, 10, 0, 4, 1e-6},
        {"log", {}, 0, 0, -INFINITY, 0},
        {"log", {}, -1, 0, kNaN, 0},
        {"sigmoid", {}, 1, 0, 0.5, 0},
        {"sigmoid", {{"Sigmoid.Asymptote", "8"}, {"Sigmoid.Slope", "2"}}, 20, 0, 8, 1e-5},
        {"quadratic", {}, 2, 0, 7, 0},
        {"quadratic", {{"Quadratic.A", "5"}, {"Quadratic.B", "0"}, {"Quadratic.C", "-1"}}, 3, 0, -4, 0},
        {"gaussian", {}, 1, 0, 1, 0},
        {"gaussian", {}, 2, 0, std::exp(-0.5), 1e-7},
        {"gaussian", {{"Gaussian.Base", "3"}, {"Gaussian.Threshold", "4"}, {"Gaussian.Width", "2"}}, 6, 0, 3 * std::exp(-0.5), 1e-6},
    });
}

// Von Bertalanffy is asymptote * (1 - exp(-k*(x - intercept)))^b. Left of the intercept the base
// is negative, so b = 0.5 gives NaN while b = 2 still gives a number. Beverton-Holt is a*x / (1 +
// b*x), which levels off at a/b = 4 and becomes infinite when the divisor reaches 0, as for b = -1
// at x = 1.
TEST(CurveKinds, GrowthModelStockRecruitmentFlowAndCapped)
{
    // Ricker is a*x*exp(-b*x), here 4/e. The flow and temperature kind takes exp of a constant
    // plus linear and squared terms in x and y, which is exp(2 + 2 - 2 + 1) in its last row.
    // "linear capped" ignores x: it returns the slope while X1 is below the maximum and 0 once
    // they are equal, even though the first row evaluates it at 100.
    checkPoints({
        {"von bertalanffy", {}, 1, 0, 0, 0},
        {"von bertalanffy", {}, 2, 0, 0.632121, 1e-6},
        {"von bertalanffy", {{"VonBertalanffy.Asymptote", "100"}, {"VonBertalanffy.K", "0.5"}, {"VonBertalanffy.Intercept", "0"}}, 1, 0, 39.3469, 1e-3},
        {"von bertalanffy", {{"VonBertalanffy.B", "0.5"}}, 0, 0, kNaN, 0},
        {"von bertalanffy", {{"VonBertalanffy.B", "2"}}, 0, 0, (1 - std::exp(1.0)) * (1 - std::exp(1.0)), 1e-5},
        {"beverton holt", {{"BevertonHolt.Alpha", "2"}, {"BevertonHolt.Beta", "0.5"}}, 2, 0, 2, 0},
        {"beverton holt", {{"BevertonHolt.Alpha", "2"}, {"BevertonHolt.Beta", "0.5"}}, 1e6, 0, 4, 1e-4},
        {"beverton holt", {{"BevertonHolt.Beta", "-1"}}, 1, 0, INFINITY, 0},
        {"ricker", {{"Ricker.Alpha", "2"}, {"Ricker.Beta", "0.5"}}, 2, 0, 1.47152, 1e-5},
        {"ricker", {{"Ricker.Alpha", "2"}, {"Ricker.Beta", "0.5"}}, 0, 0, 0, 0},
        {"dulm flow temp", {}, 3, 7, 1, 0},
        {"dulm flow temp", {{"Dulm.Constant", "1"}}, 3, 7, 2.71828, 1e-5},
        {"dulm flow temp", {{"Dulm.SlopeX", "1"}, {"Dulm.SlopeX2", "0.5"}, {"Dulm.SlopeY", "-1"}, {"Dulm.SlopeY2", "0.25"}}, 2, 2, std::exp(2.0 + 2 - 2 + 1), 1e-4},
        {"linear capped", {{"LinearCapped.Slope", "3"}, {"LinearCapped.Maximum", "10"}, {"LinearCapped.X1", "9.99"}}, 100, 0, 3, 0},
        {"linear capped", {{"LinearCapped.Slope", "3"}, {"LinearCapped.Maximum", "10"}, {"LinearCapped.X1", "10"}}, 0, 0, 0, 0},
    });
}

// These kinds work on their X1 and X2 parameters and not on the x and y of the evaluation; the
// "synthesis" row uses 123 and 456 to show it. Most act as switches, giving a rate when the
// thresholds allow it and 0 otherwise. Synthesis rates are positive, such as level 4 * decay rate
// 0.5 = 2, and decay rates are negative, such as -(0.5 * 4) = -2.
TEST(CurveKinds, CellCycle)
{
    // Equality at a threshold differs by kind, and the rows pin it down. X2 has to be strictly
    // below the p53 threshold. X1 equal to its threshold turns on "cycd synthesis", "apc
    // synthesis", "rb synthesis" and "cyca decay", but not "dna replication". "repair damage"
    // removes at most the repair rate and no more than X1 holds: 5 gives -1, 0.3 gives -0.3, and
    // -2 gives 0. A NaN rate passes through to the result, while a NaN X1 fails the threshold
    // comparison and gives 0.
    checkPoints({
        {"cycd synthesis", {}, 0, 0, 0, 0}, // x2 = 1 is not below the p53 threshold 1
        {"cycd synthesis", {{"CycDSynthesis.X2", "0.5"}}, 0, 0, 1, 0},
        {"cycd synthesis", {{"CycDSynthesis.X2", "0.5"}, {"CycDSynthesis.X1", "0.5"}}, 0, 0, 0, 0},
        {"cycd synthesis", {{"CycDSynthesis.X2", "0.5"}, {"CycDSynthesis.CycdLevel", "4"}, {"CycDSynthesis.DecayRate", "0.5"}}, 0, 0, 2, 0},
        {"apc synthesis", {{"APCSynthesis.X2", "0.5"}, {"APCSynthesis.X1", "0.2"}, {"APCSynthesis.CycdLevel", "3"}}, 0, 0, 3, 0},
        {"apc synthesis", {{"APCSynthesis.X2", "0.5"}}, 0, 0, 1, 0}, // equal to the threshold
        {"apc synthesis", {{"APCSynthesis.X2", "0.5"}, {"APCSynthesis.X1", "1.5"}}, 0, 0, 0, 0},
        {"apc synthesis", {{"APCSynthesis.X2", "2"}, {"APCSynthesis.P53Thresh", "2"}}, 0, 0, 0, 0},
        {"dna replication", {{"DNAReplication.X2", "0"}}, 0, 0, 0, 0}, // x1 equal to the threshold
        {"dna replication", {{"DNAReplication.X2", "0"}, {"DNAReplication.X1", "0.99"}, {"DNAReplication.DnaGrowth", "5"}}, 0, 0, 5, 0},
        {"rb synthesis", {{"RbSynthesis.MaxLevel", "2"}, {"RbSynthesis.DecayRate", "0.5"}}, 0, 0, -1, 0},
        {"rb synthesis", {{"RbSynthesis.MaxLevel", "2"}, {"RbSynthesis.DecayRate", "0.5"}, {"RbSynthesis.X1", "0.5"}}, 0, 0, 0, 0},
        {"cyca decay", {{"CycADecay.DecayRate", "0.5"}, {"CycADecay.X2", "4"}}, 0, 0, -2, 0},
        {"cyca decay", {{"CycADecay.DecayRate", "0.5"}, {"CycADecay.X2", "4"}, {"CycADecay.X1", "0"}}, 0, 0, 0, 0},
        {"cyca synthesis", {{"CycASynthesis.X2", "0.5"}, {"CycASynthesis.CycaLevel", "6"}, {"CycASynthesis.DecayRate", "0.5"}}, 0, 0, 3, 0},
        {"cyca synthesis", {{"CycASynthesis.X2", "0.5"}, {"CycASynthesis.CycaThreshold", "2"}}, 0, 0, 0, 0},
        {"repair damage", {{"RepairDamage.X1", "5"}}, 0, 0, -1, 0},
        {"repair damage", {{"RepairDamage.X1", "0.3"}}, 0, 0, -0.3, 1e-7},
        {"repair damage", {{"RepairDamage.X1", "1"}}, 0, 0, -1, 0},
        {"repair damage", {{"RepairDamage.X1", "-2"}}, 0, 0, 0, 0},
        {"simple decay", {{"SimpleDecay.Rate", "0.1"}, {"SimpleDecay.X1", "50"}}, 0, 0, -5, 1e-6},
        {"synthesis", {{"Synthesis.MaxLevel", "10"}, {"Synthesis.DecayRate", "0.1"}}, 123, 456, 1, 1e-6},
        {"simple decay", {{"SimpleDecay.Rate", "nan"}}, 0, 0, kNaN, 0},
        {"cycd synthesis", {{"CycDSynthesis.X1", "nan"}}, 0, 0, 0, 0},
    });
}

// Every element name of every kind feeds its role.
TEST(CurveKinds, ElementNamesFeedTheirRoles)
{
    const struct
    {
        const char *type;
        // XML element name first, then the role it has to set.
        std::vector<std::pair<const char *, const char *>> elementRoles;
    } kinds[] = {
        {"sin", {{"Sin.Amplitude", "amplitude"}, {"Sin.Period", "period"}}},
        {"exp", {{"Exp.ScalarCoefficient", "s"}, {"Exp.Base", "n"}, {"Exp.ExponentCoefficient", "a"}, {"Exp.Constant", "b"}}},
        {"discrete exponential", {{"DiscExp.InitialValue", "s"}, {"DiscExp.RateCoefficient", "a"}, {"DiscExp.Constant", "b"}}},
        {"inverse exponential", {{"InverseExp.ExponentCoefficient", "exponent"}, {"InverseExp.Scalar", "s"}}},
        {"logistic", {{"Logistic.InitialValue", "s"}, {"Logistic.MaximumValue", "k"}, {"Logistic.RateCoefficient", "a"}, {"Logistic.Constant", "b"}}},
        {"discrete logistic", {{"DiscLogistic.InitialValue", "s"}, {"DiscLogistic.MaximumValue", "k"}, {"DiscLogistic.RateCoefficient", "a"}, {"DiscLogistic.Constant", "b"}}},
        {"log", {{"Log.ScalarCoefficient", "s"}, {"Log.Base", "n"}, {"Log.Constant", "b"}}},
        {"sigmoid", {{"Sigmoid.Slope", "slope"}, {"Sigmoid.Threshold", "threshold"}, {"Sigmoid.Asymptote", "asymptote"}}},
        {"quadratic", {{"Quadratic.A", "a"}, {"Quadratic.B", "b"}, {"Quadratic.C", "c"}}},
        {"gaussian", {{"Gaussian.Base", "b"}, {"Gaussian.Threshold", "threshold"}, {"Gaussian.Width", "width"}}},
        {"von bertalanffy", {{"VonBertalanffy.Asymptote", "asymptote"}, {"VonBertalanffy.B", "b"}, {"VonBertalanffy.K", "k"}, {"VonBertalanffy.Intercept", "intercept"}}},
        {"beverton holt", {{"BevertonHolt.Alpha", "a"}, {"BevertonHolt.Beta", "b"}}},
        {"ricker", {{"Ricker.Alpha", "a"}, {"Ricker.Beta", "b"}}},
        {"dulm flow temp", {{"Dulm.Constant", "constant"}, {"Dulm.SlopeX", "slopex"}, {"Dulm.SlopeX2", "slopex2"}, {"Dulm.SlopeY", "slopey"}, {"Dulm.SlopeY2", "slopey2"}}},
        {"linear capped", {{"LinearCapped.X1", "x1"}, {"LinearCapped.Maximum", "maximum"}, {"LinearCapped.Slope", "slope"}}},
        {"simple decay", {{"SimpleDecay.Rate", "rate"}, {"SimpleDecay.X1", "x1"}}},
        {"synthesis", {{"Synthesis.MaxLevel", "max level"}, {"Synthesis.DecayRate", "decay rate"}}},
        {"cycd synthesis", {{"CycDSynthesis.X1", "x1"}, {"CycDSynthesis.X2", "x2"}, {"CycDSynthesis.CycdLevel", "cycd level"}, {"CycDSynthesis.CycdThresh", "cycd threshold"}, {"CycDSynthesis.P53Thresh", "p53 threshold"}, {"CycDSynthesis.DecayRate", "decay rate"}}},
        {"apc synthesis", {{"APCSynthesis.X1", "x1"}, {"APCSynthesis.X2", "x2"}, {"APCSynthesis.CycdLevel", "cycd level"}, {"APCSynthesis.CycdThresh", "cycd threshold"}, {"APCSynthesis.P53Thresh", "p53 threshold"}, {"APCSynthesis.DecayRate", "decay rate"}}},
        {"rb synthesis", {{"RbSynthesis.X1", "x1"}, {"RbSynthesis.MaxLevel", "max level"}, {"RbSynthesis.Threshold", "threshold"}, {"RbSynthesis.DecayRate", "decay rate"}}},
        {"cyca decay", {{"CycADecay.X1", "x1"}, {"CycADecay.X2", "x2"}, {"CycADecay.Threshold", "threshold"}, {"CycADecay.DecayRate", "decay rate"}}},
        {"cyca synthesis", {{"CycASynthesis.X1", "x1"}, {"CycASynthesis.X2", "x2"}, {"CycASynthesis.CycaLevel", "cyca level"}, {"CycASynthesis.CycaThreshold", "cyca threshold"}, {"CycASynthesis.P53Threshold", "p53 threshold"}, {"CycASynthesis.DecayRate", "decay rate"}}},
        {"dna replication", {{"DNAReplication.X1", "x1"}, {"DNAReplication.X2", "x2"}, {"DNAReplication.DnaThreshold", "dna threshold"}, {"DNAReplication.P53Threshold", "p53 threshold"}, {"DNAReplication.DnaGrowth", "dna growth"}}},
        {"repair damage", {{"RepairDamage.X1", "x1"}, {"RepairDamage.RepairRate", "repair rate"}}},
    };
    for (const auto &kind : kinds) {
        // Values run 11.5, 12.5 and so on. They differ within a kind, so a value that lands in the
        // wrong role is noticed, and halves are exact in a float.
        float number = 10.5f;
        for (const auto &pair : kind.elementRoles) {
            number += 1.0f;
            const std::string text = std::to_string(number);
            // Only one element is given at a time, so the checked role cannot have got its value
            // from a neighbour.
            auto element = functionElement(kind.type, {{pair.first, text.c_str()}});
            auto f = make(element.get());
            ASSERT_NE(nullptr, f) << kind.type;
            // The role is read back directly and the curve is not evaluated, so this checks the
            // name mapping apart from the formulas.
            EXPECT_FLOAT_EQ(number, roleFloat(f.get(), pair.second)) << kind.type << " " << pair.first;
        }
    }
}

TEST(CurveKinds, IntervalElements)
{
    // IntervalX takes precedence over the general Interval, which is given as well: 0.25 is
    // expected, not 0.5.
    auto both = functionElement("poly", {{"Interval", "0.5"}, {"IntervalX", "0.25"}, {"IntervalY", "2"}});
    auto f = make(both.get());
    EXPECT_FLOAT_EQ(0.25f, roleFloat(f.get(), "calc interval"));
    EXPECT_FLOAT_EQ(2.0f, roleFloat(f.get(), "calc interval y"));
    // Interval alone sets only the x spacing; the y spacing keeps its default of 1.
    auto plain = functionElement("gaussian", {{"Interval", "0.5"}});
    auto g = make(plain.get());
    EXPECT_FLOAT_EQ(0.5f, roleFloat(g.get(), "calc interval"));
    EXPECT_FLOAT_EQ(1.0f, roleFloat(g.get(), "calc interval y"));
}

// The text form separates settings with "*" and each key from its value with "=". A missing or
// unreadable value sets 0, an unknown key is skipped, and roles that are not named keep their
// values. Keys are case-sensitive, so "B=7" does not overwrite "b=2". The sine also takes the key
// "freqency", spelled exactly so, and turns it into a period: 1 / 0.25 = 4. A period in the same
// text wins over it. The last two rows show kinds that take nothing from the text.
TEST(CurveKinds, TextParameters)
{
    const struct
    {
        const char *type;
        const char *text;
        std::vector<std::pair<const char *, float>> roles; // role values afterwards
    } rows[] = {
        {"exp", "s=3*b=*c=5", {{"s", 3}, {"b", 0}, {"c", 0}, {"a", 1}}},
        {"exp", "s = 2 *n=abc", {{"n", 0}, {"a", 1}}}, // a key is exact: "s " is not "s"
        {"von bertalanffy", "b=2*asymptote=50*B=7", {{"b", 2}, {"asymptote", 50}, {"k", 1}, {"intercept", 1}}},
        {"cycd synthesis", "x1=3*decay rate=0.2", {{"x1", 3}, {"decay rate", 0.2f}, {"x2", 1}}},
        {"simple decay", "rate=0.5*x1=4", {{"rate", 0.5f}, {"x1", 4}}},
        {"linear capped", "x1=2*slope=4*maximum=6", {{"x1", 2}, {"slope", 4}, {"maximum", 6}}},
        {"sin", "freqency=0.25", {{"period", 4}, {"amplitude", 1}}},
        {"sin", "period=2*freqency=0.25*amplitude=3", {{"period", 2}, {"amplitude", 3}}},
        {"logistic", "k=50*b=9", {{"k", 50}, {"b", 9}, {"s", 1}}},
        {"random uniform", "bound 1=5", {{"bound 1", 0}}},
        {"combo", "x=5", {{"x", 1}}},
    };
    for (const auto &row : rows) {
        auto element = functionElement(row.type);
        // A new function for each row, so the roles a text does not name show the kind's defaults
        // and not leftovers of an earlier row.
        auto f = make(element.get());
        f->setFunctionValues(row.text);
        for (const auto &r : row.roles)
            EXPECT_FLOAT_EQ(r.second, roleFloat(f.get(), r.first)) << row.type << " " << row.text << " " << r.first;
    }
}

// Reads a role as a whole list, where roleFloat reads a single number. A role without numbers
// leaves the list empty.
std::vector<float> listOf(jovFunction *f, const char *roleName)
{
    std::vector<float> list;
    f->getRoleValue(roleName)->getValue(&list, "float vector", 0);
    return list;
}

TEST(CurveKinds, PolynomialLists)
{
    auto element = functionElement("polyflex");
    auto flex = make(element.get());
    flex->setFunctionValues("exponents=1,2"); // read only with coefficients
    EXPECT_TRUE(listOf(flex.get(), "exponents").empty());
    // Blanks around the numbers are accepted. An entry that is not a number becomes 0 and is not
    // dropped, so each later exponent would still line up with its coefficient.
    flex->setFunctionValues("coefficients=2, 3*exponents=0.5,x");
    EXPECT_EQ((std::vector<float>{2, 3}), listOf(flex.get(), "coefficients"));
    EXPECT_EQ((std::vector<float>{0.5f, 0}), listOf(flex.get(), "exponents"));

    auto polyElement = functionElement("poly");
    auto poly = make(polyElement.get());
    // make returns the base class; the cast holds because the element asked for the kind "poly".
    // The coefficients 1, 0, -1 mean x squared minus 1, which is 8 at x = 3.
    static_cast<jovTools::jovPolynomialFunction *>(poly.get())->setCoefficients({1, 0, -1});
    EXPECT_FLOAT_EQ(8.0f, at(poly.get(), 3.0f));

    // Orders 2 and 1 need (2 + 1) * (1 + 1) = 6 coefficients.
    auto xyElement = functionElement("polyxy", {{"PolyXY.Order.X", "2"}, {"PolyXY.Order.Y", "1"}});
    auto xy = make(xyElement.get());
    auto *poly2 = static_cast<jovTools::jovPolynomialFunctionXY *>(xy.get());
    // Fills the list to the full size given by the orders, even though the element named no
    // coefficients.
    poly2->zeroCoeffs();
    EXPECT_EQ(std::vector<float>(6, 0.0f), listOf(xy.get(), "coefficients"));
    // The sixth and last place belongs to the highest powers of both, x squared times y, giving 1
    // + 12 = 13 at (2, 3).
    poly2->setCoefficients(jovString("1,0,0,0,0,1"));
    EXPECT_FLOAT_EQ(1.0f + 4.0f * 3.0f, at(xy.get(), 2.0f, 3.0f)); // 1 + x^2 y
    // Empty text does not shrink the list; it keeps the length that the orders demand.
    poly2->setCoefficients(jovString(""));
    EXPECT_EQ(6u, listOf(xy.get(), "coefficients").size());
    // Only the constant is given and the other five places count as 0, so the result is 5 wherever
    // it is evaluated.
    xy->setFunctionValues("coefficients=5");
    EXPECT_FLOAT_EQ(5.0f, at(xy.get(), 2.0f, 3.0f));

    // Orders that a malformed file could give do not exhaust memory or loop.
    auto hugeElement = functionElement("polyxy", {{"PolyXY.Order.X", "2000000000"}, {"PolyXY.Order.Y", "2000000000"}, {"PolyXY.Coefficients", "1,2"}});
    // A full list for these orders would need about 4e18 entries. Only the two given terms matter,
    // the constant and y: 1 + 2 * 3 = 7.
    auto huge = make(hugeElement.get());
    EXPECT_FLOAT_EQ(1.0f + 2.0f * 3.0f, at(huge.get(), 2.0f, 3.0f));
}

TEST(CurveKinds, Combination)
{
    // The element is destroyed when the lambda returns, while the function lives on and is
    // evaluated later. The function must therefore have taken all it needs while it was being
    // configured.
    auto build = [](const char *combineType) {
        auto element = functionElement("combo");
        // A null type leaves the role out altogether, which is not the same as an empty one: the
        // table expects the default sum 9 for the first and 0 for the second.
        if (combineType)
            element->addElement(role("combine type", combineType));
        element->addElement(functionElement("poly", {{"Poly.Coefficients", "6"}}).release());
        // An unknown kind placed between two valid ones must be skipped without stopping the
        // configuration or taking part in the result.
        element->addElement(functionElement("no such kind").release());
        element->addElement(functionElement("poly", {{"Poly.Coefficients", "3"}}).release());
        return make(element.get());
    };
    // The two constants are 6 and 3, giving the sum 9, the product 18 and the quotient 2 in the
    // order they were added. The capital in "Multiply" does not matter, and a type that is not
    // supported gives 0.
    const struct
    {
        const char *type;
        float value;
    } rows[] = {{nullptr, 9}, {"add", 9}, {"Multiply", 18}, {"divide", 2}, {"subtract", 0}, {"", 0}};
    for (const auto &row : rows) {
        auto combo = build(row.type);
        // Two, not three: the unknown kind leaves no empty entry behind.
        EXPECT_EQ(2u, static_cast<jovTools::jovComboFunction *>(combo.get())->getSubFunctions().size());
        EXPECT_FLOAT_EQ(row.value, at(combo.get(), 1.0f)) << (row.type ? row.type : "default");
    }

    // Sub-functions are evaluated at the combination's own x and y.
    auto element = functionElement("combo");
    // A single letter is enough to choose multiplication. The first part returns x and the second
    // returns y, so the result is 4 * 5 = 20 only if both inputs reach the right part.
    element->addElement(role("combine type", "m"));
    element->addElement(functionElement("poly", {{"Poly.Coefficients", "1,0"}}).release());
    element->addElement(functionElement("polyxy", {{"PolyXY.Order.Y", "1"}, {"PolyXY.Coefficients", "0,1"}}).release());
    EXPECT_FLOAT_EQ(20.0f, at(make(element.get()).get(), 4.0f, 5.0f));

    // A kind without inputs is evaluated as it is.
    auto withRandom = functionElement("combo");
    // Equal bounds make the draw a fixed 2, so the sum with x = 4 has one exact answer, 6.
    jovXMLElement *random = functionElement("random uniform").release();
    random->addElement(role("bound 1", "2"));
    random->addElement(role("bound 2", "2"));
    // The parent element takes over the raw pointer, as it does with the released ones.
    withRandom->addElement(random);
    withRandom->addElement(functionElement("poly", {{"Poly.Coefficients", "1,0"}}).release());
    EXPECT_FLOAT_EQ(6.0f, at(make(withRandom.get()).get(), 4.0f));

    // With nothing to multiply the result is 1, the neutral value of a product.
    auto emptyMultiply = functionElement("combo");
    emptyMultiply->addElement(role("combine type", "multiply"));
    EXPECT_FLOAT_EQ(1.0f, at(make(emptyMultiply.get()).get(), 4.0f));

    // Configuring again replaces the sub-functions.
    auto again = build("add");
    auto replacement = functionElement("combo");
    replacement->addElement(functionElement("poly", {{"Poly.Coefficients", "1"}}).release());
    // The earlier parts added up to 9, so keeping them would give 10 where 1 is expected.
    again->configureWithXML(replacement.get());
    EXPECT_FLOAT_EQ(1.0f, at(again.get(), 1.0f));
}

TEST(CurveKinds, RandomDraws)
{
    auto uniformElement = functionElement("random uniform");
    // The larger bound comes first on purpose: the draws must lie between the two in either order.
    uniformElement->addElement(role("bound 1", "5"));
    uniformElement->addElement(role("bound 2", "2"));
    auto uniform = make(uniformElement.get());
    // Both start beyond the opposite end of the range, so the first draw replaces each of them.
    float low = 10, high = -10;
    for (int i = 0; i < 2000; ++i) {
        const float v = readFloat(uniform.get()); // not cleanable: a new draw each read
        low = std::min(low, v);
        high = std::max(high, v);
    }
    EXPECT_GE(low, 2.0f);
    EXPECT_LE(high, 5.0f);
    // The range is 3 wide, so a draw misses its lowest 0.1 with probability 29/30. Missing it 2000
    // times in a row is practically impossible, and the same holds for the upper end.
    EXPECT_LT(low, 2.1f);
    EXPECT_GT(high, 4.9f);

    auto equalElement = functionElement("random uniform");
    equalElement->addElement(role("bound 1", "3"));
    equalElement->addElement(role("bound 2", "3"));
    EXPECT_FLOAT_EQ(3.0f, readFloat(make(equalElement.get()).get()));

    // The number given as variance acts as the spread itself: the draws are expected to deviate by
    // 4, not by its square root 2.
    auto normalElement = functionElement("random normal");
    normalElement->addElement(role("mean", "10"));
    normalElement->addElement(role("variance", "4")); // used as the standard deviation
    auto normal = make(normalElement.get());
    double sum = 0, squares = 0;
    // With a deviation of 4 the mean of 20000 draws has a standard error of about 0.028, and the
    // measured deviation one of about 0.02. The tolerance of 0.15 is over five times either, so
    // chance failures are very rare.
    const int n = 20000;
    for (int i = 0; i < n; ++i) {
        const double v = readFloat(normal.get());
        sum += v;
        squares += v * v;
    }
    const double mean = sum / n;
    EXPECT_NEAR(10.0, mean, 0.15);
    // The deviation is the root of the mean square minus the squared mean, which needs only the
    // two running sums.
    EXPECT_NEAR(4.0, std::sqrt(squares / n - mean * mean), 0.15);
}

TEST(CurveKinds, LongInputsEnd)
{
    // Float counters stop growing far out; evaluation must still end.
    auto logistic = functionElement("logistic", {{"Logistic.InitialValue", "1"}, {"Logistic.MaximumValue", "100"}});
    auto f = make(logistic.get());
    // Infinity can never be reached by counting steps, yet the result has to be the maximum at
    // which the curve settles.
    EXPECT_NEAR(100.0f, at(f.get(), INFINITY), 1e-3);
    // Rate 1 with constant 1 adds one per step and never levels off by itself. A float counter
    // raised by 1 sticks at 16777216, far short of 1e9, so only a finite result is required and no
    // exact value.
    auto discrete = functionElement("discrete exponential", {{"DiscExp.RateCoefficient", "1"}, {"DiscExp.Constant", "1"}});
    auto g = make(discrete.get());
    EXPECT_TRUE(std::isfinite(at(g.get(), 1e9f)));
    // A NaN input has to come back as NaN and not as the 0 that a negative x gives.
    EXPECT_TRUE(std::isnan(at(g.get(), NAN)));
}

} // namespace
