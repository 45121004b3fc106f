#pragma once
// While alive, the engine's uniform draws come from the given values in
// order. Running out either throws (a draw nobody expected) or gives 0, as the
// test world chooses.

#include "model/organism/Draws.h"

#include <deque>
#include <initializer_list>
#include <stdexcept>
#include <vector>

namespace scripteddraws {

template <bool ThrowWhenEmpty>
class ScriptedUniformDraws
{
public:
    explicit ScriptedUniformDraws(std::initializer_list<float> values)
    {
        script().assign(values.begin(), values.end());
        ZylModel::Draws::setUniformSource(&next);
    }
    explicit ScriptedUniformDraws(const std::vector<float> &values)
    {
        script().assign(values.begin(), values.end());
        ZylModel::Draws::setUniformSource(&next);
    }
    ~ScriptedUniformDraws() { ZylModel::Draws::setUniformSource(nullptr); }
    static size_t left() { return script().size(); }

private:
    static std::deque<float> &script()
    {
        static std::deque<float> values;
        return values;
    }
    static float next()
    {
        if (script().empty()) {
            if (ThrowWhenEmpty)
                throw std::runtime_error("unexpected draw");
            return 0.0f;
        }
        const float value = script().front();
        script().pop_front();
        return value;
    }
};

} // namespace scripteddraws
