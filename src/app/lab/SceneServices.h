#pragma once
// What entering a scene calls in subsystems built on top of the runtime: the
// instrumentation log and the main window's blink window. Each subsystem
// installs its entry once at start-up; an empty entry is skipped. (What a lab
// load calls in other subsystems are their lab parts, see LabParts.h.)

#include "jovTools/text/jovString.h"

#include <functional>

namespace vornik {

struct SceneServices
{
    // Starts a new logged scene.
    std::function<void(const jovTools::jovString &sceneId)> enterLoggedScene;
    // Shows a blink window over the main window (on every scene change).
    std::function<void()> createBlinkWindow;
};

// The process-wide services.
SceneServices &sceneServices();

} // namespace vornik
