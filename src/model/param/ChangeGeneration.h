#pragma once
// One count for the whole engine that moves on with every change a rule may
// have resolved ahead of its runs: a parameter's value or bounds, a trait
// list or trait made or dropped, the readers of getter answers, the rule
// trees. A rule keeps what it resolved (a trait's slot, the typed objects
// behind its parameters) together with the count it was resolved at, and
// resolves again whenever the count differs: one compare per run instead of
// re-checking each part. Whoever changes such a part calls modelChanged();
// calling it once too often only costs a new resolution.

#include <atomic>

namespace ZylModel {

namespace changegeneration {
inline std::atomic<unsigned> current{1};
} // namespace changegeneration

// Never 0, so 0 can stand for "never resolved".
inline unsigned modelChangeGeneration()
{
    return changegeneration::current.load(std::memory_order_relaxed);
}

inline void modelChanged()
{
    if (changegeneration::current.fetch_add(1, std::memory_order_relaxed) + 1 == 0)
        changegeneration::current.fetch_add(1, std::memory_order_relaxed);
}

} // namespace ZylModel
