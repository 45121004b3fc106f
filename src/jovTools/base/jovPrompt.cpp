#include "jovTools/base/jovPrompt.h"

#include "jovTools/values/jovDataHolder.h"
#include "jovTools/base/jovGlobals.h"

#include <QApplication>
#include <QMessageBox>

#include <cstdio>

namespace jovTools {

jovPrompt::BeforePromptHook jovPrompt::sBeforePrompt = nullptr;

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
    if (!jovGlobals::gHasGui || !qobject_cast<QApplication *>(QCoreApplication::instance())) {
        std::fputs((title + ": " + message + "\n").toCString(), stdout);
        std::fflush(stdout);
        return;
    }
    title = jovDataHolder::replaceDataTagsWithData(title);
    message = jovDataHolder::replaceDataTagsWithData(message);
    QMessageBox box(QMessageBox::Information, title.toQString(), message.toQString(), QMessageBox::Ok);
    box.exec();
}

bool jovPrompt::askYesNoQuestion(const jovString &titleIn, const jovString &textIn, bool noIsDefault,
                                 jovViewable *)
{
    if (sBeforePrompt)
        sBeforePrompt();
    const jovString title = jovDataHolder::replaceDataTagsWithData(titleIn);
    const jovString text = jovDataHolder::replaceDataTagsWithData(textIn);
    bool yes = false;
    if (jovGlobals::gHasGui && qobject_cast<QApplication *>(QCoreApplication::instance())) {
        QMessageBox box(QMessageBox::Question, title.toQString(), text.toQString(),
                        QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(noIsDefault ? QMessageBox::No : QMessageBox::Yes);
        yes = box.exec() == QMessageBox::Yes;
    }
    jovDataHolder::setDataHolderValue("PROMPT_USER_RESPONSE", yes ? "yes" : "no", "");
    return yes;
}

} // namespace jovTools
