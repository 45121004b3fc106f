#pragma once
// What the course performer's "preparechapter" and "editquestions" call in
// the main window: its chapter preparation dialog and its question editor,
// each made once and opened on the current lab. Installed by the lab window
// at start-up. Each answers false when it has nothing to open. Empty: the
// authoring tools open the question editor themselves; the chapter
// preparation dialog is then not available.

#include <functional>

namespace vornik {

struct AuthoringWindows
{
    std::function<bool()> prepareChapter;
    std::function<bool()> editQuestions;
};

// The process-wide entries.
AuthoringWindows &authoringWindows();

} // namespace vornik
