#pragma once
// The pictures a page names for the lab window to show (a view's or a
// landscape's background picture, a button's faces, a note's corner): the
// drawing tool reads a picture file when it first draws it, long after the
// page's action, so a page's picture is read at once, as pages read files
// (appactions::PageReads), and kept under its name for the drawing.

#include "jovTools/text/jovString.h"

#include <initializer_list>

namespace jovTools {
class jovGraphicsTool;
}

namespace vornik {

class Action;

// True for an action not from a page. For a page's action: each name that is
// not empty is looked up in the tool's store, its file read now if it is
// not there yet; false, after logging why, when a file was refused or a
// name that is a path (it holds "/") names no picture the page may read.
bool pageMayShowPictures(Action *action, jovTools::jovGraphicsTool *tool,
                         std::initializer_list<jovTools::jovString> names);

} // namespace vornik
