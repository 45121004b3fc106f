#pragma once
// Connects the HTML panes to the program, once at start-up (before the
// application object exists):
//  - the web engine shares its drawing contexts (asked before the toolkit's
//    application object is made);
//  - the HTML performer's commands and "openwebinspector";
//  - the interface loader makes page views for "HtmlView", "InstructionView"
//    and "InstructionsView" (the last two are instruction views);
//  - the lab part "page tags": each lab load reads the lab's symbolic page
//    tags;
//  - copy, cut and paste reach the web page view that has the focus;
//  - the web panes' settings: local storage, and remote addresses for
//    local pages;
//  - the quit release "web pages", last of all: every web page is deleted
//    before the web engine releases its profile as the program ends.

namespace vornik {

// Registers the interface loader's rows for the page views.
void registerHtmlViews();

void installHtmlPanes();

} // namespace vornik
