#pragma once
// The commands of the HTML performer, which drive the page views and HTML
// windows: "loadinstructionpage", "loadhtmlpage", "sethtml",
// "deletehtmlwindow", "scalehtml" and "scalehtmltext", "printhtmlfile",
// "printhtml", "calljavascript"; and the interface command
// "openwebinspector". Every one reports 1 without a window system. HTML
// actions belong to no model. Registered once at start-up.
//
// A PDF file a page asks for ("printhtmlfile" with "outputfile", "printhtml"
// with "pdfpath") is written only inside the save folder and the lab module
// folders; elsewhere the action is refused (result 1) and logged.

namespace jovTools {
class jovViewable;
}

namespace vornik {

void registerHtmlCommands();

namespace htmlcommands {

// The viewable new HTML windows are made under: the main window (made when
// there is none yet); null without a window system.
jovTools::jovViewable *windowParent();

} // namespace htmlcommands

} // namespace vornik
