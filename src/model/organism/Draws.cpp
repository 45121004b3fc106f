#include "model/organism/Draws.h"

#include "jovTools/calc/jovRandom.h"

#include <atomic>
#include <cmath>

namespace ZylModel {
namespace Draws {

namespace detail {
std::atomic<UniformSource> sSource{nullptr};
} // namespace detail

void setUniformSource(UniformSource source)
{
    detail::sSource.store(source, std::memory_order_relaxed);
}

int roundingFallback(float sum, float r, int lastNonZero)
{
    // A table normalised to 1 may fall short of it by rounding alone.
    if (lastNonZero >= 0 && r < 1.0f && std::fabs(sum - 1.0f) <= 1e-5f)
        return lastNonZero;
    return -1;
}

int cumulativePick(const float *weights, int count, float r)
{
    return cumulativePickBy(count, r, [weights](int i) { return weights[i]; });
}

} // namespace Draws
} // namespace ZylModel
