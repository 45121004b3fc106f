#pragma once
// Connects the course performer's "preparechapter" and "editquestions" to
// the main window's authoring windows, and gives the main window its question
// editor: a window that opens the editor of the authoring tools on the lab.

#include "jovTools/text/jovString.h"

#include <functional>

namespace vornik {

void installMainWindowAuthoring(std::function<void(const jovTools::jovString &labPath)> openQuestionEditor);

} // namespace vornik
