// Arithmetic texts: the strict grammar, the operator ranks and the rounding of
// every intermediate result to six-digit float text.

#include "jovTools/calc/jovExpressionEvaluator.h"
#include "jovTools/values/jovDataHolder.h"
#include "CalcTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using jovTools::jovExpressionEvaluator;
using jovTools::jovString;

namespace {

struct Accepted
{
    const char *text;
    double value;
};

const Accepted kAccepted[] = {
    // signs glued to numbers
    {"-5", -5.0},
    {"-.5", -0.5},
    {"2*-3", -6.0},
    {"2--3", 5.0},
    {"5---3", 2.0},
    {"2+-3", -1.0},
    {"(-3)", -3.0},
    {"-2^2", 4.0}, // a glued sign binds tighter than every operator
    // ranks: "+" below "-", "*" below "x" below "/", power left-associative
    {"2-3+4", 3.0},
    {"8/2/2", 2.0},
    {"2*3^2", 18.0},
    {"2^-1", 0.5},
    {"2^0", 1.0},
    {"0^0", 1.0},
    {"2^3^2", 64.0},
    {"2x3", 6.0},
    {"3*1/3", 0.999999}, // computed as 3*(1/3), each step rounded
    {"8/4*2", 4.0},
    {"2*(3+4)/7", 2.0},
    // blanks, empty texts, lone numbers
    {"3 4", 34.0},
    {" 1 + 1 ", 2.0},
    {"", 0.0},
    {"   ", 0.0},
    {"()", 0.0},
    {"()+2", 2.0}, // a missing left operand is 0
    {".5+1", 1.5},
    {"3.14159265358979", 3.14159265358979}, // a lone number keeps double precision
    {"1.2.3", 0.0},                         // passes the character rules, reads as 0
    {"1.2.3+1", 1.0},
    // results of operators carry six significant digits in float range
    {"1/3", 0.333333},
    {"0.1+0.2", 0.3},
    {"123456789*1", 123457000.0},
    {"2/3*3", 2.0},
};

TEST(ExpressionEvaluator, AcceptedTextsGiveTheirValue)
{
    for (const Accepted &row : kAccepted) {
        double result = 42.0;
        EXPECT_TRUE(jovExpressionEvaluator::evaluateString(row.text, result)) << row.text;
        // The six-digit texts are parsed back exactly: compare as doubles.
        EXPECT_DOUBLE_EQ(row.value, result) << row.text;
    }
}

TEST(ExpressionEvaluator, RejectedTextsLeaveTheResultUntouched)
{
    const char *const rejected[] = {
        "-(3)", "+5", "2++3", "5.+1", "1e5", "(2", "2)", ")(", "(()", "abc", "2\t+3",
        "2+3\n", "2*(3", "-", ".", "2*.", "2 + x", "()+()", "()*()", "(()+())", "()^()",
        "\"\"+\"\"",
    };
    for (const char *text : rejected) {
        double result = 42.0;
        EXPECT_FALSE(jovExpressionEvaluator::evaluateString(text, result)) << text;
        EXPECT_EQ(42.0, result) << text;
    }
}

TEST(ExpressionEvaluator, DivisionByZeroIsCarriedThroughItsText)
{
    double result = 0.0;
    ASSERT_TRUE(jovExpressionEvaluator::evaluateString("1/0", result));
    EXPECT_TRUE(std::isinf(result) && result > 0);
    ASSERT_TRUE(jovExpressionEvaluator::evaluateString("1/0+1", result));
    EXPECT_TRUE(std::isinf(result));
    ASSERT_TRUE(jovExpressionEvaluator::evaluateString("0/0", result));
    EXPECT_TRUE(std::isnan(result));
}

TEST(ExpressionEvaluator, EscapesQuotesAndDataTagsAreResolvedFirst)
{
    jovTools::jovDataHolder::setDataHolderValue("evaluator_n", "3", "");
    const Accepted rows[] = {
        {"\"2\"+1", 3.0},
        {"$$_::evaluator_n_$$*2", 6.0},
        {"1EMPTY_STR2+1", 13.0},
        {"1SPACE_STR2", 12.0}, // the blank is removed before tokenising
    };
    for (const Accepted &row : rows) {
        double result = 0.0;
        EXPECT_TRUE(jovExpressionEvaluator::evaluateString(row.text, result)) << row.text;
        EXPECT_DOUBLE_EQ(row.value, result) << row.text;
    }
}

TEST(ExpressionEvaluator, VariablesAreReplacedInKeyOrder)
{
    jovExpressionEvaluator::VariableMap variables;
    variables["a"] = "b"; // "a" comes first, so its replacement is replaced again
    variables["b"] = "5";
    double result = 0.0;
    ASSERT_TRUE(jovExpressionEvaluator::evaluateString("a+b", result, &variables));
    EXPECT_DOUBLE_EQ(10.0, result);

    variables.clear();
    variables["width"] = "2.5";
    ASSERT_TRUE(jovExpressionEvaluator::evaluateString("width*4", result, &variables));
    EXPECT_DOUBLE_EQ(10.0, result);
}

TEST(ExpressionEvaluator, PostfixConversionAndEvaluation)
{
    jovExpressionEvaluator evaluator;
    std::vector<jovString> infix = {"1", "+", "2", "*", "3", "-", "4"};
    std::vector<jovString> postfix;
    evaluator.infixToRPN(infix, int(infix.size()), postfix);
    // "*" waits for "-" (higher), "-" waits over "+": 1 + ((2*3) - 4)
    const std::vector<jovString> expected = {"1", "2", "3", "*", "4", "-", "+"};
    EXPECT_EQ(expected, postfix);
    EXPECT_DOUBLE_EQ(3.0, evaluator.RPNtoDouble(postfix));

    postfix.clear();
    evaluator.infixToRPN(infix, 3, postfix); // only the first three tokens
    EXPECT_EQ((std::vector<jovString>{"1", "2", "+"}), postfix);

    EXPECT_DOUBLE_EQ(0.0, evaluator.RPNtoDouble({}));
    EXPECT_DOUBLE_EQ(0.0, evaluator.RPNtoDouble({"+"})); // no operands: no crash
    EXPECT_TRUE(evaluator.isOperator("x"));
    EXPECT_FALSE(evaluator.isOperator("X"));
    EXPECT_FALSE(evaluator.isOperator("("));
}

} // namespace
