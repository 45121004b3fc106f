// The progress dialog of a download over its owner view: it belongs to the
// owner's widget, shows the download's label and progress, stays up modally
// until the download ends, and its cancel button cancels the download.
#include "OnlineTestSupport.h"

#include "jovTools/ui/jovViewableWidget.h"
#include "online/net/jovDownloader.h"
#include "ui/shell/DownloadProgressDialog.h"

#include <QFileInfo>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace download_progress_dialog_test {

using namespace onlinetest;

// What the user's click on the dialog's cancel button does.
void pressCancel(QProgressDialog *dialog)
{
    QPushButton *button = dialog->findChild<QPushButton *>();
    ASSERT_NE(button, nullptr);
    button->click();
}

class EndRecorder : public jovTools::jovDownloader
{
public:
    explicit EndRecorder(jovTools::jovViewable *owner) : jovTools::jovDownloader(owner, true) {}
    std::vector<std::string> events;

protected:
    void onDownloadAborted() override { events.push_back("aborted"); }
    void onDownloadError(jovString error) override { events.push_back("error:" + onlinetest::str(error)); }
    void onDownloadComplete() override { events.push_back("complete"); }
    void onDownloadProgress(long long, long long) override {}
};

class DownloadProgress : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // An application quit by an earlier test makes every new event loop
        // (the dialog's modal one too) return at once; the application's own
        // loop, run and quit once, clears it.
        QTimer::singleShot(0, QCoreApplication::instance(), &QCoreApplication::quit);
        QCoreApplication::exec();
        resetProcessState();
        vornik::installDownloadProgressDialog();
    }
    void TearDown() override
    {
        jovTools::jovDownloader::setProgressDialogMaker(nullptr);
        resetProcessState();
    }

    QProgressDialog *openDialog() const { return owner.findChild<QProgressDialog *>(); }

    jovTools::jovViewableWidget owner{nullptr};
    QTemporaryDir folder;
};

TEST_F(DownloadProgress, DialogBelongsToTheOwnerAndShowsLabelAndProgress)
{
    vornik::DownloadProgressDialog dialog(&owner);
    ASSERT_NE(dialog.dialog(), nullptr);
    EXPECT_EQ(dialog.dialog()->parentWidget(), &owner);
    EXPECT_FALSE(dialog.dialog()->isVisible());

    dialog.setLabelText(jovString("Downloading /tmp/a.zip..."));
    dialog.setMaximum(2000);
    dialog.setValue(500);
    EXPECT_EQ(dialog.dialog()->labelText(), "Downloading /tmp/a.zip...");
    EXPECT_EQ(dialog.dialog()->maximum(), 2000);
    EXPECT_EQ(dialog.dialog()->value(), 500);

    // Shown modally until hidden; the cancel button reports a cancel.
    bool wasVisible = false;
    int cancels = 0;
    QObject::connect(&dialog, &jovTools::jovDownloadProgressDialog::canceled, [&] { ++cancels; });
    QTimer::singleShot(0, &owner, [&] {
        wasVisible = dialog.dialog()->isVisible();
        dialog.hideDialog();
    });
    dialog.showModal();
    EXPECT_TRUE(wasVisible);
    EXPECT_FALSE(dialog.dialog()->isVisible());
    EXPECT_EQ(cancels, 0);
    pressCancel(dialog.dialog());
    EXPECT_EQ(cancels, 1);
}

TEST_F(DownloadProgress, StaysUpForTheTransferAndCancelsIt)
{
    QByteArray content;
    for (int i = 0; i < 20000; ++i)
        content += QByteArray::number(i) + ",";
    TestServer &server = trustedServer();
    ASSERT_TRUE(server.isRunning());
    const QString url = server.serve("progress.csv", content);

    // A whole transfer: the start returns once the dialog went down.
    {
        EndRecorder download(&owner);
        const QString target = folder.path() + "/progress.csv";
        download.startHttpDownload(jovString(url), jovString(target));
        EXPECT_EQ(download.events, std::vector<std::string>{"complete"});
        EXPECT_EQ(readFile(target), content);
        QProgressDialog *dialog = openDialog();
        ASSERT_NE(dialog, nullptr);
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_EQ(dialog->labelText(), "Downloading " + target + "...");
        EXPECT_EQ(dialog->maximum(), content.size());
        EXPECT_EQ(dialog->value(), content.size());
    }

    // Cancel pressed while the dialog is up: the download is aborted and
    // leaves no file.
    {
        EndRecorder download(&owner);
        const QString target = folder.path() + "/cancelled.csv";
        QTimer::singleShot(0, &owner, [&] {
            for (QProgressDialog *dialog : owner.findChildren<QProgressDialog *>()) {
                if (dialog->isVisible())
                    pressCancel(dialog);
            }
        });
        download.startHttpDownload(jovString(server.url("/slow/400000/2000")), jovString(target));
        EXPECT_EQ(download.events, std::vector<std::string>{"aborted"});
        EXPECT_FALSE(QFileInfo::exists(target));
    }
}

} // namespace download_progress_dialog_test
