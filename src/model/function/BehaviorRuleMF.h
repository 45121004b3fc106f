#pragma once
// A species' behaviour rule written as a model function. Least form: what a
// species needs on reset; the model-function family proper replaces it.

namespace ZylModel {

class BehaviorRuleMF
{
public:
    virtual ~BehaviorRuleMF() = default;
    // Back to the function's starting state.
    virtual void resetFunction() {}
};

} // namespace ZylModel
