#pragma once
// The prompt service: alerts and questions shown to the user. They go to the
// installed presenter (the program installs one that shows message boxes);
// without one, or when it cannot show anything (no window system), alerts are
// printed to standard output and questions answer no.

#include "jovTools/text/jovString.h"

namespace jovTools {

class jovViewable;

// What shows prompts on screen. Texts arrive with their data-holder tags
// already expanded, except an alert's, which the presenter expands only when
// it shows the alert.
class jovPromptSink
{
public:
    virtual ~jovPromptSink() = default;
    // False when it cannot show the alert; it is then printed.
    virtual bool showAlert(const jovString &title, const jovString &message) = 0;
    // False when it cannot ask; the answer is then no.
    virtual bool askYesNo(const jovString &title, const jovString &text, bool noIsDefault, bool *yes) = 0;
    // False when it cannot ask; the answer is then empty. Several chosen
    // paths are joined by ",".
    virtual bool askForFile(bool save, const jovString &title, const jovString &startFolder, const jovString &filter,
                            bool foldersOnly, bool several, jovString *path)
    {
        (void)save, (void)title, (void)startFolder, (void)filter, (void)foldersOnly, (void)several, (void)path;
        return false;
    }
};

class jovPrompt
{
public:
    // Shows a message. An empty message makes the title the message.
    static void alert(const jovString &title, const jovString &message);
    // Asks a yes/no question; sets the data holder "PROMPT_USER_RESPONSE" to "yes" or "no".
    static bool askYesNoQuestion(const jovString &title, const jovString &text, bool noIsDefault,
                                 jovViewable *parent = nullptr);
    // Asks for a file (or folder) to open or save; the path, several paths
    // joined by ",", or empty when cancelled. Sets "PROMPT_USER_RESPONSE" to it.
    static jovString askForFile(bool save, const jovString &title, const jovString &startFolder,
                                const jovString &filter, bool foldersOnly, bool several);

    // Hook run before any prompt is shown (the splash screen hides itself).
    using BeforePromptHook = void (*)();
    static void setBeforePromptHook(BeforePromptHook hook) { sBeforePrompt = hook; }

    // Installs the presenter (not owned); null leaves only the printed form.
    static void setSink(jovPromptSink *sink) { sSink = sink; }
    static jovPromptSink *sink() { return sSink; }

private:
    static BeforePromptHook sBeforePrompt;
    static jovPromptSink *sSink;
};

} // namespace jovTools
