#include "jovTools/ui/jovMessageBoxPrompt.h"

#include "jovTools/base/jovGlobals.h"
#include "jovTools/values/jovDataHolder.h"

#include <QApplication>
#include <QFileDialog>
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

bool jovMessageBoxPrompt::askForFile(bool save, const jovString &title, const jovString &startFolder,
                                     const jovString &filter, bool foldersOnly, bool several, jovString *path)
{
    if (!canShowBoxes())
        return false;
    const QString caption = title.toQString();
    const QString folder = startFolder.toQString();
    const QString filters = filter.toQString();
    if (foldersOnly)
        *path = jovString(QFileDialog::getExistingDirectory(nullptr, caption, folder));
    else if (save)
        *path = jovString(QFileDialog::getSaveFileName(nullptr, caption, folder, filters));
    else if (several)
        *path = jovString(QFileDialog::getOpenFileNames(nullptr, caption, folder, filters));
    else
        *path = jovString(QFileDialog::getOpenFileName(nullptr, caption, folder, filters));
    return true;
}

void jovMessageBoxPrompt::install()
{
    static jovMessageBoxPrompt presenter;
    jovPrompt::setSink(&presenter);
}

} // namespace jovTools
