#include "jovTools/ui/jovMessageBoxPrompt.h"

#include "jovTools/base/jovGlobals.h"
#include "jovTools/values/jovDataHolder.h"

#include <QApplication>
#include <QMessageBox>

namespace jovTools {

namespace {

bool canShowBoxes()
{
    return jovGlobals::gHasGui && qobject_cast<QApplication *>(QCoreApplication::instance());
}

} // namespace

bool jovMessageBoxPrompt::showAlert(const jovString &titleIn, const jovString &messageIn)
{
    if (!canShowBoxes())
        return false;
    const jovString title = jovDataHolder::replaceDataTagsWithData(titleIn);
    const jovString message = jovDataHolder::replaceDataTagsWithData(messageIn);
    QMessageBox box(QMessageBox::Information, title.toQString(), message.toQString(), QMessageBox::Ok);
    box.exec();
    return true;
}

bool jovMessageBoxPrompt::askYesNo(const jovString &title, const jovString &text, bool noIsDefault, bool *yes)
{
    if (!canShowBoxes())
        return false;
    QMessageBox box(QMessageBox::Question, title.toQString(), text.toQString(), QMessageBox::Yes | QMessageBox::No);
    box.setDefaultButton(noIsDefault ? QMessageBox::No : QMessageBox::Yes);
    *yes = box.exec() == QMessageBox::Yes;
    return true;
}

void jovMessageBoxPrompt::install()
{
    static jovMessageBoxPrompt presenter;
    jovPrompt::setSink(&presenter);
}

} // namespace jovTools
