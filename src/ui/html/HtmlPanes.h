#pragma once
// Connects the HTML panes to the program, once at start-up (before the
// application object exists):
//  - the web engine shares its drawing contexts and knows the program's page
//    scheme (both asked before the toolkit's application object is made);
//  - the HTML performer's commands and "openwebinspector";
//  - the interface loader makes page views for "HtmlView", "InstructionView"
//    and "InstructionsView" (the last two are instruction views);
//  - the lab part "page tags": each lab load reads the lab's symbolic page
//    tags;
//  - copy, cut and paste reach the web page view that has the focus;
//  - the web panes' settings: local storage, and remote addresses for
//    local pages; made when the application object starts, which starts the
//    page engine, run as root without its sandbox;
//  - the quit release "web pages", last of all: every web page is deleted
//    before the web engine releases its profile as the program ends.

namespace vornik {

// Registers the interface loader's rows for the page views.
void registerHtmlViews();

void installHtmlPanes();

// The page engine's sandbox cannot start for root. Run as root, with
// QTWEBENGINE_DISABLE_SANDBOX unset or empty, this sets it to 1, which the
// page engine reads when it starts, and says so in one line on standard
// error. True when it was set here.
bool allowPageEngineWithoutSandbox(bool runningAsRoot);

} // namespace vornik
