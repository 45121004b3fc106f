#pragma once
// The prompt service: alerts and questions shown to the user. Without a window
// system alerts are printed to standard output and questions answer no.

#include "jovTools/text/jovString.h"

namespace jovTools {

class jovViewable;

class jovPrompt
{
public:
    // Shows a message. An empty message makes the title the message.
    static void alert(const jovString &title, const jovString &message);
    // Asks a yes/no question; sets the data holder "PROMPT_USER_RESPONSE" to "yes" or "no".
    static bool askYesNoQuestion(const jovString &title, const jovString &text, bool noIsDefault,
                                 jovViewable *parent = nullptr);

    // Hook run before any prompt is shown (the splash screen hides itself).
    using BeforePromptHook = void (*)();
    static void setBeforePromptHook(BeforePromptHook hook) { sBeforePrompt = hook; }

private:
    static BeforePromptHook sBeforePrompt;
};

} // namespace jovTools
