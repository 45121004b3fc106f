#pragma once

namespace vornik {

// Where a registered model stands in the step cycle.
enum class ModelState {
    Idle = 1,      // may be stepped
    Stepping = 2,  // its step has been handed to a worker thread
    Finishing = 3  // the end of its step is being delivered on the main thread
};

} // namespace vornik
