// Named calculators run by "docalc": inputs and outputs are data holders in the
// empty group, numbers are written with significant figures.

#include "jovTools/calc/jovCalculator.h"
#include "jovTools/calc/jovCalculatorManager.h"
#include "jovTools/calc/jovTTestCalculator.h"
#include "jovTools/values/jovDataHolder.h"
#include "CalcTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <utility>

using jovTools::jovBetaFuncCalculator;
using jovTools::jovCalculator;
using jovTools::jovCalculatorManager;
using jovTools::jovDataHolder;
using jovTools::jovString;
using jovTools::jovTTestCalculator;

namespace {

// Reads from the same group that setHolders writes to, so it returns whatever text the last
// calculator run, or the test itself, left under the id.
jovString holder(const char *id)
{
    return jovDataHolder::getDataHolderValue(id, "");
}

// Holders that are not listed keep their text from earlier rows and tests, because the fixture
// does not reset them. A row that relies on an empty setting, such as default figures, therefore
// has to write the empty text itself.
void setHolders(std::initializer_list<std::pair<const char *, const char *>> values)
{
    for (const auto &v : values)
        jovDataHolder::setDataHolderValue(v.first, v.second, "");
}

// Inputs and results pass through the process-wide data holders, and calculators live in a
// process-wide registry. Only the registry is emptied between tests, so each test sets the holders
// it depends on.
class Calculators : public ::testing::Test
{
protected:
    // Also deletes the calculators a test created with new, since the registry owns them. The next
    // test's first doCalc then builds the registry afresh.
    void TearDown() override { jovCalculatorManager::releaseCalculators(); }
};

TEST_F(Calculators, Division)
{
    const struct
    {
        // Inputs stay text, as the holders carry them, so each row also exercises how the
        // calculator reads numbers.
        const char *dividend, *divisor, *figures, *quotient;
    } rows[] = {
        {"1", "3", "", "0.333"}, // empty figures mean 3
        {"10", "4", "2", "2.5"},
        {"-7", "2", "1", "-4"},  // -3.5 to one figure, nudged away from zero
        {"abc", "2", "", "0.00"}, // text that is not a number reads as 0
        {"2", "3", "-2", "0.67"}, // a negative count means decimals
    };
    for (const auto &r : rows) {
        setHolders({{"dividend", r.dividend}, {"divisor", r.divisor}, {"div_sigfigs", r.figures}});
        EXPECT_TRUE(jovCalculatorManager::doCalc("divide")) << r.dividend << "/" << r.divisor;
        EXPECT_EQ(jovString(r.quotient), holder("quotient")) << r.dividend << "/" << r.divisor;
    }
    // Empty text and "abc" read as 0, so they are refused like a written zero. The preset quotient
    // tells an untouched output from one that was cleared or rewritten.
    for (const char *zero : {"0", "0.0", "", "abc"}) {
        setHolders({{"dividend", "1"}, {"divisor", zero}, {"quotient", "before"}});
        EXPECT_FALSE(jovCalculatorManager::doCalc("divide")) << zero;
        EXPECT_EQ(jovString("before"), holder("quotient")) << zero;
    }
}

TEST_F(Calculators, Multiplication)
{
    // Empty figures mean three here too: 2.5 * 4 is written as "10.0", with the trailing zero kept
    // as a significant figure.
    setHolders({{"factor1", "2.5"}, {"factor2", "4"}, {"mult_sigfigs", ""}});
    EXPECT_TRUE(jovCalculatorManager::doCalc("multiply"));
    EXPECT_EQ(jovString("10.0"), holder("product"));
    // Two figures round 123.456 to 120; the last zero only holds the place.
    setHolders({{"factor1", "123.456"}, {"factor2", "1"}, {"mult_sigfigs", "2"}});
    EXPECT_TRUE(jovCalculatorManager::doCalc("multiply"));
    EXPECT_EQ(jovString("120"), holder("product"));
}

// Same order as the expected columns below, which are matched by index: three expected counts, the
// three contributions, then their sum.
const char *const kChiOutputs[] = {"chi_exp1", "chi_exp2", "chi_exp3", "chi_chi1",
                                   "chi_chi2", "chi_chi3", "chi_chisquare"};

TEST_F(Calculators, ChiSquareAgainstExpectedGenotypeCounts)
{
    // The allele share p comes from the counts themselves, counting the first genotype twice and
    // the second once: (2 * 10 + 20) / 200 = 0.2. The expected counts are n*p*p, 2*n*p*q and
    // n*q*q, and each contribution is (observed - expected)^2 / expected. The second row gives
    // 36/4 = 9, 144/32 = 4.5 and 36/64, about 14.06 in total. A count of 10.9 is cut to 10, not
    // rounded to 11, which would change the results.
    const struct
    {
        const char *o1, *o2, *o3, *figures;
        const char *expected[7];
    } rows[] = {
        {"25", "50", "25", "", {"25.0", "50.0", "25.0", "0.00", "0.00", "0.00", "0.00"}},
        // p = 0.2, q = 0.8: expected 4, 32, 64; single precision puts the third
        // contribution just below 0.5625
        {"10", "20", "70", "", {"4.00", "32.0", "64.0", "9.00", "4.50", "0.562", "14.1"}},
        {"10", "20", "70", "2", {"4.0", "32", "64", "9.0", "4.5", "0.56", "14"}},
        {"10.9", "20", "70", "2", {"4.0", "32", "64", "9.0", "4.5", "0.56", "14"}}, // counts are whole
    };
    for (const auto &r : rows) {
        setHolders({{"chi_obs1", r.o1}, {"chi_obs2", r.o2}, {"chi_obs3", r.o3}, {"chi_sigfigs", r.figures}});
        EXPECT_TRUE(jovCalculatorManager::doCalc("chisquare_2var3obs"));
        for (int i = 0; i < 7; ++i)
            EXPECT_EQ(jovString(r.expected[i]), holder(kChiOutputs[i])) << r.o1 << " " << kChiOutputs[i];
    }
}

TEST_F(Calculators, ChiSquareRefusals)
{
    // An expected count of 0 (or no counts at all): false, outputs untouched.
    for (auto counts : {std::make_pair("10", "0"), std::make_pair("0", "0")}) {
        // Every output is preset, so a run that wrote some of them before it refused would show
        // up.
        for (const char *id : kChiOutputs)
            jovDataHolder::setDataHolderValue(id, "kept", "");
        // With 10, 0, 0 the share p is 1, so the second and third expected counts are 0 and could
        // not serve as divisors. With three zeros there is no total to take a share of.
        setHolders({{"chi_obs1", counts.first}, {"chi_obs2", counts.second}, {"chi_obs3", "0"}});
        EXPECT_FALSE(jovCalculatorManager::doCalc("chisquare_2var3obs"));
        for (const char *id : kChiOutputs)
            EXPECT_EQ(jovString("kept"), holder(id)) << id;
    }
    // A negative count clears every output.
    setHolders({{"chi_obs1", "5"}, {"chi_obs2", "-1"}, {"chi_obs3", "5"}});
    // This refusal differs from the one above: the old texts are emptied, not kept.
    EXPECT_FALSE(jovCalculatorManager::doCalc("chisquare_2var3obs"));
    for (const char *id : kChiOutputs)
        EXPECT_EQ(jovString(), holder(id)) << id;
}

TEST_F(Calculators, TTestPValues)
{
    // The p-values are two-tailed, and empty steps select the calculator's own step count.
    // Tolerances cover both the numeric integration and the rounding of the table values, for
    // example 0.064 for t = 1.96.
    const struct
    {
        const char *t, *dof, *steps;
        double p;
        double tolerance;
    } rows[] = {
        {"0", "5", "", 1.0, 1e-6},
        {"2.228", "10", "", 0.05, 5e-4},  // the two-tailed 5% point
        {"-2.228", "10", "", 0.05, 5e-4}, // the sign does not matter
        {"12.706", "1", "", 0.05, 5e-4},
        {"2.042", "30", "", 0.05, 1e-3},  // beyond the cached degrees of freedom
        {"1.96", "20", "2000", 0.064, 1e-3},
    };
    for (const auto &r : rows) {
        // Six figures keep the rounding of the written text far below the tolerances.
        setHolders({{"ttest_tval", r.t}, {"ttest_dof", r.dof}, {"ttest_intsteps", r.steps},
                    {"ttest_sigfigs", "6"}});
        // A failed run would leave the previous row's p-value in the holder, so the test stops
        // here before comparing a stale number.
        ASSERT_TRUE(jovCalculatorManager::doCalc("ttest")) << r.t << " " << r.dof;
        EXPECT_NEAR(r.p, holder("ttest_pvalue").ToDouble(), r.tolerance) << r.t << " " << r.dof;
    }
    // Without a figure count the result falls back to three figures, so exactly 1 is written as
    // "1.00".
    setHolders({{"ttest_tval", "0"}, {"ttest_dof", "5"}, {"ttest_intsteps", ""}, {"ttest_sigfigs", ""}});
    ASSERT_TRUE(jovCalculatorManager::doCalc("ttest"));
    EXPECT_EQ(jovString("1.00"), holder("ttest_pvalue"));
}

TEST_F(Calculators, TTestRefusesUnusableInputsAndWritesNothing)
{
    // Zero degrees of freedom or steps used to divide by zero and write a
    // p-value that was not a number.
    const struct
    {
        // An empty t is refused here, whereas the divide calculator reads empty text as 0. Empty
        // steps are fine, as the test above shows, but steps that are given have to be a positive
        // number. A dof of 0.5 is refused like 0, and 1e30 lies far beyond the range of an int.
        const char *t, *dof, *steps;
    } rows[] = {
        {"", "5", ""},      {"2", "", ""},       {"2", "0", ""},     {"2", "-3", ""},
        {"2", "abc", ""},   {"2", "0.5", ""},    {"2", "5", "0"},    {"2", "5", "-10"},
        {"2", "5", "abc"},  {"inf", "5", ""},    {"nan", "5", ""},   {"2", "1e30", ""},
    };
    for (const auto &r : rows) {
        setHolders({{"ttest_tval", r.t}, {"ttest_dof", r.dof}, {"ttest_intsteps", r.steps},
                    {"ttest_pvalue", "kept"}});
        EXPECT_FALSE(jovCalculatorManager::doCalc("ttest")) << r.t << " " << r.dof << " " << r.steps;
        EXPECT_EQ(jovString("kept"), holder("ttest_pvalue")) << r.t << " " << r.dof << " " << r.steps;
    }
}

TEST_F(Calculators, FTest)
{
    // For dof1 = 2 the tail has a closed form, (1 + 2*F/dof2)^(-dof2/2), which gives 1.8^-5 =
    // 0.0529. The last row expects YES with p and alpha both at 0.5, so a p-value that only
    // reaches alpha already counts as significant.
    const struct
    {
        const char *f, *dof1, *dof2, *alpha;
        const char *p, *signif;
    } rows[] = {
        {"0", "3", "7", "0.05", "1.00", "NO"},
        {"4", "2", "10", "0.05", "0.0529", "NO"}, // (1 + 0.8)^-5
        {"4", "2", "10", "0.06", "0.0529", "YES"},
        {"4", "2", "10", "", "0.0529", "NO"},     // alpha 0 when empty
        {"1", "5", "5", "0.5", "0.500", "YES"},   // equal degrees of freedom: the median is 1
    };
    for (const auto &r : rows) {
        // Seven steps are far too few for a trapezoid sum good to three figures, so the expected
        // texts also show that the step count does not spoil the p-value.
        setHolders({{"ftest_fval", r.f}, {"ftest_dof1", r.dof1}, {"ftest_dof2", r.dof2},
                    {"ftest_alpha", r.alpha}, {"ftest_sigfigs", ""}, {"ftest_intsteps", "7"}});
        ASSERT_TRUE(jovCalculatorManager::doCalc("ftest")) << r.f;
        EXPECT_EQ(jovString(r.p), holder("ftest_pvalue")) << r.f << " " << r.dof1 << " " << r.dof2;
        EXPECT_EQ(jovString(r.signif), holder("ftest_signif")) << r.f << " alpha " << r.alpha;
    }
    // An F of 0 is valid in the table above, while negative, empty or non-numeric text is refused,
    // and so are degrees of freedom of zero or less.
    const struct
    {
        const char *f, *dof1, *dof2;
    } refused[] = {
        {"", "2", "10"}, {"4", "", "10"}, {"4", "2", ""},   {"-1", "2", "10"},
        {"abc", "2", "10"}, {"nan", "2", "10"}, {"4", "0", "10"}, {"4", "2", "-2"},
    };
    for (const auto &r : refused) {
        setHolders({{"ftest_fval", r.f}, {"ftest_dof1", r.dof1}, {"ftest_dof2", r.dof2},
                    {"ftest_pvalue", "kept"}, {"ftest_signif", "kept"}});
        EXPECT_FALSE(jovCalculatorManager::doCalc("ftest")) << r.f << " " << r.dof1 << " " << r.dof2;
        EXPECT_EQ(jovString("kept"), holder("ftest_pvalue"));
        EXPECT_EQ(jovString("kept"), holder("ftest_signif"));
    }
}

TEST_F(Calculators, BetaIntegration)
{
    // Trapezoids with the values at 0 and 1 taken as 0: B(1, 1) over 10 steps is 0.9.
    EXPECT_NEAR(0.9, jovBetaFuncCalculator::integrateBetaFunction(1.0, 1.0, 1.0, 10), 1e-12);
    // The exact value is 1/6. The integrand t*(1-t) really is 0 at both ends, so taking the end
    // values as 0 costs nothing here.
    EXPECT_NEAR(1.0 / 6.0, jovBetaFuncCalculator::integrateBetaFunction(2.0, 2.0, 1.0, 1000), 1e-6);
    // Unbounded at 0: the finer first step brings the integral close to B(1/2, 1) = 2.
    EXPECT_NEAR(2.0, jovBetaFuncCalculator::integrateBetaFunction(0.5, 1.0, 1.0, 10000), 2e-3);
    // The order of p and q does not matter for x = 1.
    EXPECT_DOUBLE_EQ(jovBetaFuncCalculator::integrateBetaFunction(3.0, 1.5, 1.0, 100),
                     jovBetaFuncCalculator::integrateBetaFunction(1.5, 3.0, 1.0, 100));
    // The integral has no finite value for an argument of 0 or below, so 0 is returned instead.
    for (double bad : {0.0, -1.0})
        EXPECT_EQ(0.0, jovBetaFuncCalculator::integrateBetaFunction(bad, 1.0, 1.0, 10));
    // Zero steps would leave no step width to compute; the answer is again 0.
    EXPECT_EQ(0.0, jovBetaFuncCalculator::integrateBetaFunction(1.0, 1.0, 1.0, 0));
}

TEST_F(Calculators, BetaCacheIsSeededAndGrows)
{
    jovTTestCalculator *ttest = new jovTTestCalculator(); // owned by the registry
    // The second argument k stands for B(1/2, k/2), so k = 1 is close to pi. Comparing exactly
    // with the seeded float proves that the stored value is returned and the five steps are
    // ignored.
    EXPECT_EQ(double(3.1413009f), ttest->getBetaIntegral(1, 1, 1.0, 5));
    EXPECT_EQ(double(0.5674000f), ttest->getBetaIntegral(1, 20, 1.0, 5));
    EXPECT_EQ(0.0, ttest->getBetaIntegral(1, 0, 1.0, 5));
    // k = 30 is integrated once with the first call's steps, then reused.
    const double coarse = ttest->getBetaIntegral(1, 30, 1.0, 10);
    // A hundred thousand steps would give a visibly different integral, so equality means that the
    // first result was kept.
    EXPECT_EQ(coarse, ttest->getBetaIntegral(1, 30, 1.0, 100000));
    // The integral is narrowed to float when stored, and the expected value needs the same
    // narrowing to match exactly.
    EXPECT_EQ(double(float(jovBetaFuncCalculator::integrateBetaFunction(0.5, 15.0, 1.0, 10))), coarse);
    // Other arguments are integrated every time.
    EXPECT_EQ(double(float(jovBetaFuncCalculator::integrateBetaFunction(1.0, 1.0, 0.5, 10))),
              ttest->getBetaIntegral(2, 2, 0.5, 10));
    // The qualified call bypasses any override in the t-test class and runs the beta calculator's
    // own doCalc.
    EXPECT_TRUE(ttest->jovBetaFuncCalculator::doCalc());
}

// Counts its deletions.
class CountingCalculator : public jovCalculator
{
public:
    // The base constructor enters the object in the registry under its name, which is why the
    // tests create one with a bare new and never register it.
    CountingCalculator(const char *name, int *deleted) : jovCalculator(name), mDeleted(deleted) {}
    ~CountingCalculator() override { ++*mDeleted; }
    bool doCalc() override { return true; }

private:
    int *mDeleted;
};

TEST_F(Calculators, Registry)
{
    // Starts from no registry, whatever ran earlier.
    jovCalculatorManager::releaseCalculators();
    EXPECT_EQ(nullptr, jovCalculatorManager::getCalculator("divide")); // no registry yet
    // A run under an unknown name fails but still builds the registry, which the lookup before it
    // did not do. The built-in names are found afterwards.
    EXPECT_FALSE(jovCalculatorManager::doCalc("no such calculator"));
    EXPECT_FALSE(jovCalculatorManager::doCalc(""));
    EXPECT_EQ(nullptr, jovCalculatorManager::getCalculator(""));
    for (const char *name : {"chisquare_2var3obs", "ttest", "ftest", "multiply", "divide"})
        EXPECT_NE(nullptr, jovCalculatorManager::getCalculator(name)) << name;

    // The unchanged pointer shows that a second initialization does not replace existing
    // calculators.
    jovCalculator *divide = jovCalculatorManager::getCalculator("divide");
    jovCalculatorManager::initializeCalculators(); // later calls do nothing
    EXPECT_EQ(divide, jovCalculatorManager::getCalculator("divide"));

    int deleted = 0;
    CountingCalculator *first = new CountingCalculator("mine", &deleted);
    EXPECT_EQ(first, jovCalculatorManager::getCalculator("mine"));
    CountingCalculator *second = new CountingCalculator("mine", &deleted);
    EXPECT_EQ(1, deleted); // the earlier one under the name is deleted
    EXPECT_EQ(second, jovCalculatorManager::getCalculator("mine"));
    EXPECT_TRUE(jovCalculatorManager::doCalc("mine"));
    // Deletes the remaining "mine" calculator, which brings the count from 1 to 2.
    jovCalculatorManager::releaseCalculators();
    EXPECT_EQ(2, deleted);
    EXPECT_EQ(nullptr, jovCalculatorManager::getCalculator("mine"));

    // A calculator registered before the first run does not keep out the built-ins.
    new CountingCalculator("early", &deleted);
    // The registry was just released and holds only "early", so this run has to add the built-ins
    // beside it.
    setHolders({{"factor1", "2"}, {"factor2", "3"}, {"mult_sigfigs", "1"}});
    EXPECT_TRUE(jovCalculatorManager::doCalc("multiply"));
    EXPECT_EQ(jovString("6"), holder("product"));
}

} // namespace
