#pragma once
// The run record of one registered model: whether it runs and the global
// timestep at which it stops by itself.

#include <cstdint>

namespace vornik {

struct SimulationInfo
{
    int32_t running = 0;     // 1 while the model runs, 0 while it is stopped
    int32_t pauseStep = -1;  // the timestep at which a running model stops; -1 for none
};

} // namespace vornik
