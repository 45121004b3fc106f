#pragma once
// How the engine shows an alert to the user. The application installs its
// prompt service at start-up; until then alerts go to standard error, so the
// engine runs headless and in tests without a window system.

#include "jovTools/text/jovString.h"

namespace ZylModel {

using EngineAlertHandler = void (*)(const jovTools::jovString &title, const jovTools::jovString &message);

// Null restores the default (standard error).
void setEngineAlertHandler(EngineAlertHandler handler);
// Shows the alert. Call it on the main thread only.
void engineAlert(const jovTools::jovString &title, const jovTools::jovString &message);

// A note on a model file that loads all the same, for its author (a part of
// it that is left out). Always written to standard error as "MODEL NOTE: "
// and the message; the installed note handler (the application's shows it
// in development mode) is then told too. Null: standard error only. Call it
// on the main thread only.
using EngineNoteHandler = void (*)(const jovTools::jovString &message);
void setEngineNoteHandler(EngineNoteHandler handler);
void engineNote(const jovTools::jovString &message);

} // namespace ZylModel
