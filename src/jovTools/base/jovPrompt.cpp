/*
 * Puts alerts and questions to the user through an installed sink, and hands each answer both to
 * the caller and to one data holder. A question runs the before-prompt hook, empties the holder,
 * expands the data tags in its texts, asks the sink and records the result. Without a sink, or
 * when the sink returns false, the answer is empty or "no", while an alert is printed on standard
 * output. File dialogs also share two remembered folders, and content problems go to standard
 * error before they may become alerts.
 */
#include "jovTools/base/jovPrompt.h"

#include "jovTools/base/jovContentProblem.h"

#include "jovTools/text/jovStringParser.h"
#include "jovTools/values/jovDataHolder.h"
#include "jovTools/values/jovPageAccess.h"
#include "jovTools/values/jovProgramKeys.h"

#include <QDir>
#include <QFileInfo>

#include <cstdio>

namespace jovTools {

namespace {

const char *const kAnswerHolder = "PROMPT_USER_RESPONSE";

jovPrompt::AccessiblePrompt &accessiblePrompt()
{
    static jovPrompt::AccessiblePrompt prompt;
    return prompt;
}

// `pageText`: the answer took in a page's text (the default or the choices
// given, or what was pasted into the prompt), so it is the page's.
void recordAnswer(const jovString &answer, bool pageText = false)
{
    jovDataHolder::setValueTakenIn(kAnswerHolder, answer, "", pageText);
}

jovString expand(const jovString &text)
{
    return jovDataHolder::replaceDataTagsWithData(text);
}

// The folder set for file dialogs, and the one of the file chosen last.
jovString &setFolder()
{
    static jovString folder;
    return folder;
}

jovString &chosenFolder()
{
    static jovString folder;
    return folder;
}

} // namespace

jovPrompt::BeforePromptHook jovPrompt::sBeforePrompt = nullptr;
jovPromptSink *jovPrompt::sSink = nullptr;

void jovPrompt::setAccessiblePrompt(AccessiblePrompt prompt)
{
    accessiblePrompt() = std::move(prompt);
}

void jovPrompt::alert(const jovString &titleIn, const jovString &messageIn)
{
    if (sBeforePrompt)
        sBeforePrompt();
    jovString title = titleIn;
    jovString message = messageIn;
    // A caller with a single text may pass it as the title; it is then shown as the message under
    // an empty title.
    if (message.IsEmpty()) {
        message = title;
        title = jovString();
    }
    const AccessiblePrompt &spoken = accessiblePrompt();
    if (spoken && jovTools::programkeys::flag("accessible.enabled")) {
        spoken(message);
        return;
    }
    // A sink that returns false has not shown the alert, so the text is printed instead.
    if (sSink && sSink->showAlert(title, message))
        return;
    std::fputs((title + ": " + message + "\n").toCString(), stdout);
    std::fflush(stdout);
}

bool jovPrompt::askYesNoQuestion(const jovString &titleIn, const jovString &textIn, bool noIsDefault,
                                 jovViewable *parent)
{
    if (sBeforePrompt)
        sBeforePrompt();
    // Emptied first, so that whoever reads the holder while the question is open does not take the
    // previous answer for this one.
    recordAnswer(jovString());
    const jovString title = expand(titleIn);
    const jovString text = expand(textIn);
    bool yes = false;
    if (!sSink || !sSink->askYesNoFor(title, text, noIsDefault, parent, &yes))
        yes = false;
    recordAnswer(yes ? "yes" : "no");
    return yes;
}

jovString jovPrompt::askDiscreteQuestion(const jovString &questionIn, const jovString &choicesIn,
                                         const jovString &defaultIn, bool asList, bool sorted, bool givenByPage)
{
    if (sBeforePrompt)
        sBeforePrompt();
    recordAnswer(jovString());
    if (!sSink)
        return jovString();
    const jovString question = expand(questionIn);
    // The watch starts after the question is expanded, so a page's text in the question alone does
    // not mark the answer. The default and the choices do, since they can become the answer.
    const jovDataHolder::PageTextWatch answerWatch;
    const jovString defaultChoice = expand(defaultIn);
    std::vector<jovString> choices;
    if (!choicesIn.IsEmpty()) {
        const jovStringParser parser(choicesIn, ',');
        // Split before expansion, so a comma inside a replaced value does not make a further
        // choice.
        for (const jovString &choice : parser.toStringVector())
            choices.push_back(expand(choice));
    }
    const bool given = givenByPage || pageaccess::inPageScope() || answerWatch.tookIn();
    jovString answer;
    if (!sSink->askDiscreteGiven(question, choices, defaultChoice, asList, sorted, given, &answer))
        answer = jovString();
    recordAnswer(answer, answerWatch.tookIn());
    return answer;
}

jovString jovPrompt::askForString(const jovString &titleIn, const jovString &labelIn, const jovString &defaultIn,
                                  QWidget *parent, bool givenByPage)
{
    if (sBeforePrompt)
        sBeforePrompt();
    recordAnswer(jovString());
    const jovString label = expand(labelIn);
    const jovString title = expand(titleIn);
    const jovDataHolder::PageTextWatch answerWatch;
    const jovString defaultText = expand(defaultIn);
    const bool given = givenByPage || pageaccess::inPageScope() || answerWatch.tookIn();
    jovString answer;
    if (!sSink || !sSink->askForStringGiven(title, label, defaultText, parent, given, &answer))
        answer = jovString();
    // The watch is asked a second time because text taken in while the dialog was open counts for
    // the record, though it came too late for the flag given to the sink.
    recordAnswer(answer, answerWatch.tookIn());
    return answer;
}

jovString jovPrompt::askForFile(bool save, const jovString &titleIn, const jovString &startFolderIn,
                                const jovString &filterIn, bool foldersOnly, bool several)
{
    if (sBeforePrompt)
        sBeforePrompt();
    const jovString title = expand(titleIn);
    const jovString startFolder = expand(startFolderIn);
    const jovString filter = expand(filterIn);
    // Emptied only after the texts are expanded, so a tag naming this holder can still use the
    // previous answer.
    recordAnswer(jovString());
    // Without a window there is nothing to choose with: the answer is empty.
    jovString path;
    if (!sSink || !sSink->askForFile(save, title, fileDialogFolder(startFolder), filter, foldersOnly, several, &path))
        path = jovString();
    // Comes before the path is recorded, so the holder and the caller get the same completed name;
    // an empty path stays empty.
    if (save)
        path = completeSaveExtension(path, filter);
    noteChosenFile(path);
    recordAnswer(path);
    return path;
}

jovString jovPrompt::fileDialogFolder(const jovString &given)
{
    const jovString place = chosenFolder().IsEmpty() ? setFolder() : chosenFolder();
    if (given.IsEmpty())
        return place;
    // With "/labs/pond" as the place, a relative "maps" becomes "/labs/pond/maps"; an absolute
    // folder is used as given.
    if (place.IsEmpty() || !QDir::isRelativePath(given.toQString()))
        return given;
    return jovString(QDir(place.toQString()).filePath(given.toQString()));
}

void jovPrompt::setFileDialogFolder(const jovString &folder)
{
    setFolder() = folder;
    // Cleared because fileDialogFolder prefers the chosen folder, which would otherwise hide the
    // new one.
    chosenFolder() = jovString();
}

void jovPrompt::noteChosenFile(const jovString &path)
{
    QString first = path.toQString();
    // Several paths come joined by ",": the first counts, unless the whole
    // text is one path (a name may hold a comma).
    if (!QFileInfo::exists(first) && !QFileInfo(first).absoluteDir().exists())
        first = first.section(QLatin1Char(','), 0, 0);
    // An empty answer keeps the folder remembered before.
    if (first.isEmpty())
        return;
    const QFileInfo chosen(first);
    chosenFolder() = jovString(chosen.isDir() ? chosen.absoluteFilePath() : chosen.absolutePath());
}

jovString jovPrompt::completeSaveExtension(const jovString &path, const jovString &filter)
{
    // The filter "*.csv" turns "run" into "run.csv"; a filter without a dot adds nothing.
    const jovString extension = filter.AfterLast('.', true);
    if (path.IsEmpty() || extension.IsEmpty() || path.EndsWith(extension))
        return path;
    return path + "." + extension;
}

void reportContentProblem(const jovString &text, ContentAlert alert)
{
    std::fputs((text + "\n").toCString(), stderr);
    std::fflush(stderr);
    if (alert == ContentAlert::Always || jovTools::programkeys::flag("dev.mode"))
        jovPrompt::alert(text, jovString());
}

jovString contentPlace(const char *kind, const jovString &id)
{
    return id.IsEmpty() ? jovString(kind) : jovString(kind) + " \"" + id + "\"";
}

void reportContentProblems(const jovString &place, const std::vector<jovString> &messages)
{
    for (const jovString &message : messages)
        reportContentProblem(place + ": " + message);
}

} // namespace jovTools
