#pragma once
// Linear interpolation between the steps v(0) = start, v(t+1) = step(v(t)) of a
// discrete curve: y = v(x) at every whole x >= 0, on the straight line between
// neighbouring steps in between, and on the line through v(0) and v(1) below 1.
// Single precision, with a float step counter as the curves have always used.

namespace jovTools {
namespace jovDiscreteSteps {

template <typename Step>
float interpolate(float x, float start, Step step)
{
    float previous = start;      // v(t - 1)
    float current = step(start); // v(t)
    if (!(x > 1.0f))
        return previous + (current - previous) * x;
    float t = 1.0f;
    while (x > t) {
        const float next = t + 1.0f;
        if (next == t)
            break; // the float counter can no longer grow: stop rather than loop forever
        t = next;
        previous = current;
        current = step(current);
    }
    const float whole = t - 1.0f;
    return previous + (current - previous) * (x - whole);
}

} // namespace jovDiscreteSteps
} // namespace jovTools
