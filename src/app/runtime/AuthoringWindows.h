#pragma once
// What the course performer's "preparechapter" and "editquestions" call in
// the main window: its chapter preparation dialog and its question editor,
// each made once and opened on the current lab. Installed by the main window
// at start-up. Empty: the authoring tools open what they can themselves (the
// question editor); the chapter preparation dialog is then not available.

#include <functional>

namespace vornik {

struct AuthoringWindows
{
    std::function<void()> prepareChapter;
    std::function<void()> editQuestions;
};

// The process-wide entries.
AuthoringWindows &authoringWindows();

} // namespace vornik
