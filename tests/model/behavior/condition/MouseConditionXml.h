#pragma once
// Model text of the conditions the condition tests give the mice of the
// behaviour world: a comparison of the "Browsed" state or of a number trait,
// the trait-writing rules, and a condition around a case.

#include "../BehaviorWorld.h"

#include <string>

namespace behtest {

inline std::string stateIs(const std::string &type, const std::string &state)
{
    return "<Comparison><ComparisonType>" + type + "</ComparisonType>" +
           getter("Species Discrete Trait Value", "", traitParam("Trait", "Mouse", "Browsed")) +
           getter("String Constant", "", param("Constant", state)) + "</Comparison>";
}

inline std::string sizeAtMost(const std::string &number)
{
    return "<Comparison><ComparisonType>less than or equal to</ComparisonType>" +
           getter("Species Quant Trait Value", "", traitParam("Trait", "Mouse", "Size")) +
           getter("Number Constant", "", param("Constant", number)) + "</Comparison>";
}

inline std::string traitChange(const std::string &trait, const std::string &constant)
{
    return rule("Constant Trait Change", traitParam("Trait", "Mouse", trait) + param("Constant", constant));
}

inline std::string setState(const std::string &state)
{
    return rule("Set Discrete Trait To", traitParam("Trait", "Mouse", "Browsed") + param("Value", state));
}

inline std::string setNumber(const std::string &trait, const std::string &number)
{
    return rule("Set Quantitative Trait To", traitParam("Trait", "Mouse", trait) + param("Value", number));
}

inline std::string conditionOf(const std::string &comparison, const std::string &caseRule)
{
    return "<BehaviorRule><RuleName>Condition</RuleName><Case>" + comparison + caseRule + "</Case></BehaviorRule>";
}

} // namespace behtest
