/*
 * Evaluates arithmetic text in stages: markup and variables are replaced, runs of signs are
 * collapsed, the text is checked character by character and split into tokens, the tokens are
 * reordered to postfix, and the postfix list is worked off a stack. Unusable text is turned down
 * by the character check or by the postfix evaluation. Tokens stay strings throughout, so the
 * operator table, the token test, the character check and the arithmetic switch must all agree on
 * the same set of operators.
 */
#include "jovTools/calc/jovExpressionEvaluator.h"

#include "jovTools/calc/jovStringLogic.h"
#include "jovTools/values/jovDataHolder.h"
#include "jovTools/text/jovNumerics.h"

namespace jovTools {

namespace {

// A plain range test does not depend on the locale and accepts negative char values, which
// std::isdigit does not.
bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Replaces pattern by replacement until the pattern no longer occurs.
void replaceWhileFound(jovString &text, const jovString &pattern, const jovString &replacement)
{
    // This ends only because the replacements passed in are shorter than their patterns; a
    // replacement that contained its pattern would loop forever.
    while (text.Find(pattern) >= 0)
        text.Replace(pattern, replacement);
}

} // namespace

// Macros, escapes and data tags are replaced only on this path; a direct caller of
// evaluateString_instance has to pass text already free of them.
bool jovExpressionEvaluator::evaluateString(jovString expression, double &result,
                                            const VariableMap *variables)
{
    jovStringLogic::replaceMacrosAndEscapedChars(expression);
    expression = jovDataHolder::replaceDataTagsWithData(expression);
    jovExpressionEvaluator evaluator;
    return evaluator.evaluateString_instance(expression, result, variables);
}

// Each operator has its own rank and groups to the left. With '-' above '+', 5+2-3 becomes 5+(2-3)
// = 4 and 5-2+3 stays (5-2)+3 = 6. Ranking '+' above '-' would turn the second into 5-(2+3) = 0;
// '/' stands above '*' and 'x' for the same reason.
void jovExpressionEvaluator::fillOperatorTable()
{
    mOperators.clear();
    mOperators[jovString("+")] = std::make_pair(0, 0);
    mOperators[jovString("-")] = std::make_pair(1, 0);
    mOperators[jovString("*")] = std::make_pair(2, 0);
    mOperators[jovString("x")] = std::make_pair(3, 0);
    mOperators[jovString("/")] = std::make_pair(4, 0);
    mOperators[jovString("^")] = std::make_pair(5, 0);
}

bool jovExpressionEvaluator::evaluateString_instance(jovString expression, double &result,
                                                     const VariableMap *variables)
{
    fillOperatorTable();

    // Substitution comes before the signs are collapsed, so a negative value may follow a minus:
    // 3-a with a = -2 becomes 3--2 and then 3+2.
    if (variables) {
        for (const auto &entry : *variables) {
            if (!entry.first.IsEmpty())
                expression.Replace(entry.first, entry.second);
        }
    }

    // Blanks go first so that signs typed apart, as in 3 - -2, become neighbours and can be
    // collapsed.
    expression.StripChar(' ');

    replaceWhileFound(expression, "--", "+");
    replaceWhileFound(expression, "-+", "-");
    replaceWhileFound(expression, "+-", "-");

    // Tokenise: operators and parentheses are set apart by blanks, numbers
    // (with a glued sign) stay together.
    jovString spaced;
    int depth = 0;
    const int length = expression.Length();
    for (int i = 0; i < length; ++i) {
        const char c = expression.GetChar(i);
        const char previous = i > 0 ? expression.GetChar(i - 1) : '\0';
        const char next = i + 1 < length ? expression.GetChar(i + 1) : '\0';
        // A minus after a digit or ')' subtracts; anywhere else it is the sign of a number and
        // stays glued to it. So 2*-3 gives the tokens 2, * and -3, and -2^2 raises -2 itself to
        // the power.
        const bool afterOperand = isDigit(previous) || previous == ')';
        bool glued = false;
        switch (c) {
        case '+':
        case '*':
        case 'x':
        case '/':
        case '^':
            if (!afterOperand)
                return false;
            break;
        case '-':
            if (!afterOperand) {
                // A sign needs a number right behind it, so -(3) is rejected.
                if (next != '.' && !isDigit(next))
                    return false;
                glued = true;
            }
            break;
        case '.':
            if (!isDigit(next))
                return false;
            glued = true;
            break;
        case '(':
            ++depth;
            break;
        case ')':
            // Catches text such as )( whose counts balance; a '(' left open is caught after the
            // loop.
            if (--depth < 0)
                return false;
            break;
        default:
            if (!isDigit(c))
                return false;
            glued = true;
            break;
        }
        if (glued) {
            spaced.Append(c);
        } else {
            spaced.Append(' ');
            spaced.Append(c);
            spaced.Append(' ');
        }
    }
    if (depth != 0)
        return false;

    std::vector<jovString> tokens;
    jovString word;
    for (int i = 0; i < spaced.Length(); ++i) {
        const char c = spaced.GetChar(i);
        if (c == ' ') {
            // Neighbouring operators or parentheses leave two blanks in a row, which must not
            // produce an empty token.
            if (!word.IsEmpty())
                tokens.push_back(word);
            word = jovString();
        } else {
            word.Append(c);
        }
    }
    if (!word.IsEmpty())
        tokens.push_back(word);

    std::vector<jovString> postfix;
    infixToRPN(tokens, int(tokens.size()), postfix);

    double value = 0.0;
    if (!evaluateRPN(postfix, value))
        return false;
    result = value;
    return true;
}

// Compares the whole token, so "-" is an operator while "-3" is a number.
bool jovExpressionEvaluator::isOperator(const jovString &token) const
{
    return token == "+" || token == "-" || token == "x" || token == "*" || token == "/"
           || token == "^";
}

// Operators wait on a stack until one of lower or equal rank, a ')' or the end releases them:
// 2+3*4 becomes 2 3 4 * +, and 2^3^2 becomes 2 3 ^ 2 ^, which is 64.
void jovExpressionEvaluator::infixToRPN(const std::vector<jovString> &tokens, int count,
                                        std::vector<jovString> &output)
{
    // A direct caller may arrive with the table unfilled; the lookups below would then insert rank
    // 0 for every operator and lose precedence.
    if (mOperators.empty())
        fillOperatorTable();
    if (count > int(tokens.size()))
        count = int(tokens.size());

    std::vector<jovString> stack;
    for (int i = 0; i < count; ++i) {
        const jovString &token = tokens[size_t(i)];
        if (isOperator(token)) {
            const std::pair<int, int> rank = mOperators[token];
            while (!stack.empty() && isOperator(stack.back())) {
                const int topPrecedence = mOperators[stack.back()].first;
                const bool popTop = (rank.second == 0 && rank.first <= topPrecedence)
                                    || (rank.second == 1 && rank.first < topPrecedence);
                if (!popTop)
                    break;
                output.push_back(stack.back());
                stack.pop_back();
            }
            stack.push_back(token);
        } else if (token == "(") {
            stack.push_back(token);
        } else if (token == ")") {
            while (!stack.empty() && stack.back() != "(") {
                output.push_back(stack.back());
                stack.pop_back();
            }
            if (!stack.empty())
                stack.pop_back();
        } else {
            output.push_back(token);
        }
    }
    while (!stack.empty()) {
        output.push_back(stack.back());
        stack.pop_back();
    }
}

double jovExpressionEvaluator::RPNtoDouble(const std::vector<jovString> &tokens)
{
    double value = 0.0;
    if (!evaluateRPN(tokens, value))
        return 0.0;
    return value;
}

bool jovExpressionEvaluator::evaluateRPN(const std::vector<jovString> &tokens, double &result)
{
    std::vector<jovString> stack;
    for (const jovString &token : tokens) {
        if (!isOperator(token)) {
            stack.push_back(token);
            continue;
        }
        // An operator with no right operand (as in "()+()") makes the text
        // unusable; a missing left operand counts as 0.
        if (stack.empty())
            return false;
        // The right operand was pushed last and comes off first, so 7 2 - gives 7 - 2.
        const double right = stack.back().ToDouble();
        stack.pop_back();
        double left = 0.0;
        if (!stack.empty()) {
            left = stack.back().ToDouble();
            stack.pop_back();
        }
        double value = 0.0;
        switch (token.GetChar(0)) {
        case '+': value = right + left; break;
        case '-': value = left - right; break;
        case '*':
        case 'x': value = right * left; break;
        case '/': value = left / right; break;
        case '^': value = jovPow(float(left), float(right)); break;
        default: break;
        }
        stack.push_back(jovString::stringFromFloat(float(value)));
    }
    // An empty list counts as success with 0, so a text without any tokens is accepted.
    result = stack.empty() ? 0.0 : stack.back().ToDouble();
    return true;
}

} // namespace jovTools
