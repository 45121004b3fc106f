#pragma once
// Running steps can be told to stop. When the program ends it does not wait
// for the step of a large population to finish: a site's step ends at its
// next individual and the model's step after that site, leaving the run as
// it stands. The engine reads the flag once per individual, relaxed, so
// stepping is otherwise unchanged.

#include <atomic>

namespace ZylModel {

namespace stepstop {
inline std::atomic<bool> gStopRequested{false};
}

// Set (from any thread) when the program quits; cleared when it no longer
// matters, for a new run of the program in the same process.
inline void stopRunningSteps(bool stop)
{
    stepstop::gStopRequested.store(stop, std::memory_order_relaxed);
}

inline bool runningStepsStopped()
{
    return stepstop::gStopRequested.load(std::memory_order_relaxed);
}

} // namespace ZylModel
