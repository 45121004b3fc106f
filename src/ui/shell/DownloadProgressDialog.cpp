#include "ui/shell/DownloadProgressDialog.h"

#include "jovTools/ui/jovViewable.h"

#include <QProgressBar>
#include <QProgressDialog>

#include <climits>

namespace vornik {

DownloadProgressDialog::DownloadProgressDialog(QWidget *owner)
    : jovTools::jovDownloadProgressDialog(owner)
    , mDialog(new QProgressDialog(owner))
    , mBar(new QProgressBar)
{
    // Values go to the bar itself: the dialog's own setValue runs the event
    // loop when it is modal, which would let the download's end arrive in the
    // middle of its progress report.
    mDialog->setBar(mBar);
    mDialog->setWindowModality(Qt::WindowModal);
    // The download decides when the dialog goes: it neither closes nor resets
    // itself when the value reaches the maximum, and it does not pop up on its
    // own before the download shows it.
    mDialog->setAutoClose(false);
    mDialog->setAutoReset(false);
    mDialog->setMinimumDuration(INT_MAX);
    mDialog->reset();
    mDialog->hide();
    connect(mDialog, &QProgressDialog::canceled, this, &jovDownloadProgressDialog::canceled);
}

void DownloadProgressDialog::setLabelText(const jovTools::jovString &text)
{
    if (mDialog)
        mDialog->setLabelText(text.toQString());
}

void DownloadProgressDialog::setMaximum(int maximum)
{
    if (mBar)
        mBar->setMaximum(maximum);
}

void DownloadProgressDialog::setValue(int value)
{
    if (mBar)
        mBar->setValue(value);
}

void DownloadProgressDialog::showModal()
{
    if (mDialog)
        mDialog->exec();
}

void DownloadProgressDialog::hideDialog()
{
    if (mDialog && mDialog->isVisible())
        mDialog->done(QDialog::Accepted);
}

void installDownloadProgressDialog()
{
    jovTools::jovDownloader::setProgressDialogMaker(
        [](jovTools::jovViewable *owner) -> jovTools::jovDownloadProgressDialog * {
            if (!owner || !owner->getWidget())
                return nullptr;
            return new DownloadProgressDialog(owner->getWidget());
        });
}

} // namespace vornik
