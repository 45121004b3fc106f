#pragma once
// A small, strict arithmetic evaluator: digits, decimal points, + - * x / ^ and
// parentheses. Every intermediate result is rounded to float and carried as
// six-digit text, so results match what lab pages have always shown.

#include "jovTools/text/jovString.h"

#include <map>
#include <utility>
#include <vector>

namespace jovTools {

class jovExpressionEvaluator
{
public:
    typedef std::map<jovString, jovString> VariableMap;

    // True when the text was accepted; the value is then written to result.
    // A rejected text leaves result untouched.
    static bool evaluateString(jovString expression, double &result,
                               const VariableMap *variables = nullptr);

    bool evaluateString_instance(jovString expression, double &result,
                                 const VariableMap *variables = nullptr);

    bool isOperator(const jovString &token) const;

    // Appends the postfix form of the first count tokens to output.
    void infixToRPN(const std::vector<jovString> &tokens, int count,
                    std::vector<jovString> &output);

    // Value of a postfix list; 0 for an empty or malformed list.
    double RPNtoDouble(const std::vector<jovString> &tokens);

private:
    void fillOperatorTable();
    // The postfix evaluation; false when an operator finds no right operand.
    bool evaluateRPN(const std::vector<jovString> &tokens, double &result);

    // operator -> (precedence, associativity: 0 left, 1 right)
    std::map<jovString, std::pair<int, int>> mOperators;
};

} // namespace jovTools
