#pragma once
// The prompt service: alerts and questions shown to the user. They go to the
// installed presenter (the program installs one that shows message boxes);
// without one, or when it cannot show anything (no window system), alerts are
// printed to standard output and questions answer empty or no. Every question
// leaves its answer in the data holder "PROMPT_USER_RESPONSE" of the empty
// group: cleared before it asks, the answer afterwards. An answer that took
// in a page's text (a default or choices made from one, or a page's text
// pasted into the prompt: the presenter reports it as a read of a page's
// text, jovDataHolder::notePageTextRead) is recorded as the page's, and so is
// any answer to a question asked in a page's scope.

#include "jovTools/text/jovString.h"

#include <functional>
#include <vector>

class QWidget;

namespace jovTools {

class jovViewable;

// What shows prompts on screen. Texts arrive with their data-holder tags
// already expanded, except an alert's, which the presenter expands only when
// it shows the alert. Each question returns false when it cannot ask; the
// answer is then empty (no for a yes/no question).
class jovPromptSink
{
public:
    virtual ~jovPromptSink() = default;
    // False when it cannot show the alert; it is then printed.
    virtual bool showAlert(const jovString &title, const jovString &message) = 0;
    virtual bool askYesNo(const jovString &title, const jovString &text, bool noIsDefault, bool *yes) = 0;
    // The same with the viewable whose widget is the box's parent (may be
    // null); by default the parent is not used.
    virtual bool askYesNoFor(const jovString &title, const jovString &text, bool noIsDefault, jovViewable *parent,
                             bool *yes)
    {
        (void)parent;
        return askYesNo(title, text, noIsDefault, yes);
    }
    // Choices empty: free text typed in. Otherwise one of the choices, from a
    // list (sorted when asked) or from one button each; empty when cancelled.
    virtual bool askDiscrete(const jovString &question, const std::vector<jovString> &choices,
                             const jovString &defaultChoice, bool asList, bool sorted, jovString *answer)
    {
        (void)question, (void)choices, (void)defaultChoice, (void)asList, (void)sorted, (void)answer;
        return false;
    }
    // A line of text, starting with the default; empty when cancelled.
    virtual bool askForString(const jovString &title, const jovString &label, const jovString &defaultText,
                              QWidget *parent, jovString *answer)
    {
        (void)title, (void)label, (void)defaultText, (void)parent, (void)answer;
        return false;
    }
    // askDiscrete and askForString, told whether the text the answer starts
    // from is a page's (a page asks, or the default or the choices took in a
    // page's text): what the student copies of it is then a page's text. By
    // default that is not used.
    virtual bool askDiscreteGiven(const jovString &question, const std::vector<jovString> &choices,
                                  const jovString &defaultChoice, bool asList, bool sorted, bool givenByPage,
                                  jovString *answer)
    {
        (void)givenByPage;
        return askDiscrete(question, choices, defaultChoice, asList, sorted, answer);
    }
    virtual bool askForStringGiven(const jovString &title, const jovString &label, const jovString &defaultText,
                                   QWidget *parent, bool givenByPage, jovString *answer)
    {
        (void)givenByPage;
        return askForString(title, label, defaultText, parent, answer);
    }
    // Several chosen paths are joined by "," without blanks.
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
    jovPrompt() = delete;

    // Shows a message. An empty message makes the title the message. In
    // accessible mode (property "accessible.enabled") it is spoken instead,
    // when the spoken prompt is installed. Printed as "title: message" when
    // nothing can show it.
    static void alert(const jovString &title, const jovString &message);
    // Asks a yes/no question; records "yes" or "no".
    static bool askYesNoQuestion(const jovString &title, const jovString &text, bool noIsDefault,
                                 jovViewable *parent = nullptr);
    // Asks to pick one of the comma-separated choices (free text when there
    // are none), from a list or from buttons; records the answer.
    // `givenByPage`: the default or the choices given are a page's text (the
    // answer is then the page's, and so is what the student copies of it);
    // so are they when a page asks, or when their tags take in a page's text.
    static jovString askDiscreteQuestion(const jovString &question, const jovString &choices,
                                         const jovString &defaultChoice, bool asList, bool sorted,
                                         bool givenByPage = false);
    // Asks for a line of text; records the answer. `givenByPage` as above.
    static jovString askForString(const jovString &title, const jovString &label, const jovString &defaultText,
                                  QWidget *parent = nullptr, bool givenByPage = false);
    // Asks for a file (or folder) to open or save; the path, several paths
    // joined by ",", or empty when cancelled or without a window. A chosen
    // save path gets the filter's extension when it lacks it. Records the
    // answer. The dialog starts in fileDialogFolder(startFolder).
    static jovString askForFile(bool save, const jovString &title, const jovString &startFolder,
                                const jovString &filter, bool foldersOnly, bool several);

    // Where a file dialog starts, never in the program's working folder: the
    // given folder (or file) when it is a whole path; a relative one inside
    // the folder of the file chosen last in a file dialog, else inside the
    // folder set below; none given, that folder itself. Empty when none is
    // given and neither is known.
    static jovString fileDialogFolder(const jovString &given = jovString());
    // The folder file dialogs start in before any file is chosen (the
    // program sets the user's save folder); forgets the file chosen last.
    static void setFileDialogFolder(const jovString &folder);
    // Remembers where the path chosen in a file dialog lies (a chosen folder
    // is the place itself); of several paths joined by ",", the first. An
    // empty path changes nothing.
    static void noteChosenFile(const jovString &path);

    // The save path with the filter's extension (the text after its last ".")
    // appended with a dot, unless the path already ends with it; unchanged
    // when either is empty.
    static jovString completeSaveExtension(const jovString &path, const jovString &filter);

    // Hook run before any prompt is shown (the splash screen hides itself).
    using BeforePromptHook = void (*)();
    static void setBeforePromptHook(BeforePromptHook hook) { sBeforePrompt = hook; }

    // Installs the presenter (not owned); null leaves only the printed form.
    static void setSink(jovPromptSink *sink) { sSink = sink; }
    static jovPromptSink *sink() { return sSink; }

    // Seam: the spoken, accessible form of an alert (a modal spoken message
    // with the one entry "OK", which records its own answer). Installed by
    // the access menus; without it accessible mode shows the usual alert.
    using AccessiblePrompt = std::function<void(const jovString &message)>;
    static void setAccessiblePrompt(AccessiblePrompt prompt);

private:
    static BeforePromptHook sBeforePrompt;
    static jovPromptSink *sSink;
};

} // namespace jovTools
