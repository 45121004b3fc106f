#pragma once
// Gives the main window its chapter preparation dialog: the maker (from the
// authoring tools, handed over by main) builds the dialog for the XSLT folder
// and the labs folder and answers what shows it. The main window makes it
// once, on its first prepare-chapter command.

#include "jovTools/text/jovString.h"

#include <functional>

namespace vornik {

using ChapterDialogMaker = std::function<std::function<void(const jovTools::jovString &labPath)>(
    const jovTools::jovString &xsltFolder, const jovTools::jovString &labsFolder)>;

void installChapterDialog(ChapterDialogMaker makeDialog);

} // namespace vornik
