#pragma once
// A species' behaviour rule written as a model function. Least form: what a
// species needs on reset and what the site step binds and evaluates; the
// model-function family proper replaces it.

#include "jovTools/text/jovString.h"

namespace jovTools {
class jovValue;
}

namespace ZylModel {

class BehaviorRuleMF
{
public:
    virtual ~BehaviorRuleMF() = default;
    // Back to the function's starting state.
    virtual void resetFunction() {}
    // The value bound to a role ("focal individual", "focal site"); null
    // when the function has no such role.
    virtual jovTools::jovValue *getRoleValue(const jovTools::jovString &) { return nullptr; }
    virtual bool evaluate() { return false; }
};

} // namespace ZylModel
