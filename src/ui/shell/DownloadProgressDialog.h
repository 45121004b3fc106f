#pragma once
// The progress dialog a download shows over its owner view: a standard
// progress dialog with a cancel button, parented to the owner view's widget
// (which deletes it), shown modally until the download hides it.

#include "online/net/jovDownloader.h"

#include <QPointer>

#include <QProgressBar>
#include <QProgressDialog>

namespace vornik {

class DownloadProgressDialog : public jovTools::jovDownloadProgressDialog
{
    Q_OBJECT
public:
    // The dialog and this object are children of the owner widget.
    explicit DownloadProgressDialog(QWidget *owner);

    void setLabelText(const jovTools::jovString &text) override;
    void setMaximum(int maximum) override;
    void setValue(int value) override;
    void showModal() override;
    void hideDialog() override;

    QProgressDialog *dialog() const { return mDialog; }

private:
    QPointer<QProgressDialog> mDialog;
    QPointer<QProgressBar> mBar; // owned by the dialog
};

// Lets downloads with an owner view show this dialog.
void installDownloadProgressDialog();

} // namespace vornik
