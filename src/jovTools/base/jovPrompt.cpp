#include "jovTools/base/jovPrompt.h"

#include "jovTools/values/jovDataHolder.h"

#include <cstdio>

namespace jovTools {

jovPrompt::BeforePromptHook jovPrompt::sBeforePrompt = nullptr;
jovPromptSink *jovPrompt::sSink = nullptr;

void jovPrompt::alert(const jovString &titleIn, const jovString &messageIn)
{
    if (sBeforePrompt)
        sBeforePrompt();
    jovString title = titleIn;
    jovString message = messageIn;
    if (message.IsEmpty()) {
        message = title;
        title = jovString();
    }
    if (sSink && sSink->showAlert(title, message))
        return;
    std::fputs((title + ": " + message + "\n").toCString(), stdout);
    std::fflush(stdout);
}

bool jovPrompt::askYesNoQuestion(const jovString &titleIn, const jovString &textIn, bool noIsDefault,
                                 jovViewable *)
{
    if (sBeforePrompt)
        sBeforePrompt();
    const jovString title = jovDataHolder::replaceDataTagsWithData(titleIn);
    const jovString text = jovDataHolder::replaceDataTagsWithData(textIn);
    bool yes = false;
    if (!sSink || !sSink->askYesNo(title, text, noIsDefault, &yes))
        yes = false;
    jovDataHolder::setDataHolderValue("PROMPT_USER_RESPONSE", yes ? "yes" : "no", "");
    return yes;
}

jovString jovPrompt::askForFile(bool save, const jovString &titleIn, const jovString &startFolder,
                                const jovString &filter, bool foldersOnly, bool several)
{
    if (sBeforePrompt)
        sBeforePrompt();
    jovDataHolder::setDataHolderValue("PROMPT_USER_RESPONSE", "", "");
    const jovString title = jovDataHolder::replaceDataTagsWithData(titleIn);
    jovString path;
    if (!sSink || !sSink->askForFile(save, title, startFolder, filter, foldersOnly, several, &path))
        path = jovString();
    jovDataHolder::setDataHolderValue("PROMPT_USER_RESPONSE", path, "");
    return path;
}

} // namespace jovTools
