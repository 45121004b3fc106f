#pragma once
// Told after a function's parameters were set from text (graph renderers redraw).

namespace jovTools {

class jovFunction;

class jovFunctionResponder
{
public:
    virtual void onFunctionValuesChanged(jovFunction *function) = 0;

protected:
    ~jovFunctionResponder() = default;
};

} // namespace jovTools
