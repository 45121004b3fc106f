#pragma once
// The presenter of the prompt service for the window program: message boxes,
// shown only when the program runs with a window and a widget application.

#include "jovTools/base/jovPrompt.h"

namespace jovTools {

class jovMessageBoxPrompt : public jovPromptSink
{
public:
    bool showAlert(const jovString &title, const jovString &message) override;
    bool askYesNo(const jovString &title, const jovString &text, bool noIsDefault, bool *yes) override;
    bool askForFile(bool save, const jovString &title, const jovString &startFolder, const jovString &filter,
                    bool foldersOnly, bool several, jovString *path) override;

    // Installs the one presenter into the prompt service.
    static void install();
};

} // namespace jovTools
