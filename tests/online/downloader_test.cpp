// The downloader: a transfer into a file with its end callbacks and signal,
// replacing an existing file, the files failed transfers leave (none),
// cancelling, a server that goes quiet, and the progress dialog over an
// owner view.
#include "OnlineTestSupport.h"

#include "online/net/jovDownloader.h"
#include "online/net/jovNetworkUtils.h"
#include "jovTools/base/jovPrompt.h"

#include <QEventLoop>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace onlinetest;

namespace {

// Records the callbacks and the finished signal in the order they came.
class RecordingDownloader : public jovTools::jovDownloader
{
public:
    // The signal goes into the same list as the callbacks, so one comparison checks their order
    // too, for example "complete" before "finished(true)".
    explicit RecordingDownloader(jovTools::jovViewable *owner = nullptr) : jovTools::jovDownloader(owner, true)
    {
        connect(this, &jovDownloader::finished,
                [this](bool success) { events.push_back(success ? "finished(true)" : "finished(false)"); });
    }

    // Looks for the finished signal, not the callback before it. A download that can't even start
    // sends no signal, so this stays false there and must not be waited for.
    bool ended() const
    {
        return std::find_if(events.begin(), events.end(), [](const std::string &e) {
                   return e.rfind("finished", 0) == 0;
               }) != events.end();
    }

    std::vector<std::string> events; // without the progress reports
    // Kept apart from events because the number of reports depends on how the data arrives.
    std::vector<std::pair<long long, long long>> progress;
    std::function<void()> onFirstProgress;

protected:
    void onDownloadAborted() override { events.push_back("aborted"); }
    void onDownloadError(jovString error) override { events.push_back("error:" + str(error)); }
    void onDownloadComplete() override { events.push_back("complete"); }
    void onDownloadProgress(long long received, long long total) override
    {
        // Stored before the hook runs. Should the hook cause another report, the size is then no
        // longer 1 and the hook isn't called again.
        progress.emplace_back(received, total);
        if (progress.size() == 1 && onFirstProgress)
            onFirstProgress();
    }
};

// Answers questions as told and remembers them.
class QuestionSink : public jovTools::jovPromptSink
{
public:
    bool showAlert(const jovString &, const jovString &) override { return true; }
    bool askYesNo(const jovString &title, const jovString &text, bool noIsDefault, bool *yes) override
    {
        questions.push_back(str(title) + " / " + str(text) + (noIsDefault ? " [no]" : " [yes]"));
        *yes = answer;
        return true;
    }
    bool answer = false;
    std::vector<std::string> questions;
};

// A progress dialog that stays "open" in a nested loop until it is hidden.
class RecordingDialog : public jovTools::jovDownloadProgressDialog
{
public:
    void setLabelText(const jovString &text) override { label = str(text); }
    void setMaximum(int value) override { maximum = value; }
    void setValue(int value) override { this->value = value; }
    // Blocks the caller like a real modal dialog while the nested loop goes on handling the
    // transfer's events.
    void showModal() override
    {
        shown = true;
        // If the dialog was hidden before it was shown, the earlier quit() had no effect, and
        // exec() would never return.
        if (!hidden)
            mLoop.exec();
    }
    void hideDialog() override
    {
        // Set before leaving the loop, so that a later showModal() knows not to wait.
        hidden = true;
        mLoop.quit();
    }

    std::string label;
    // -1 tells "never set" apart from a real 0.
    int maximum = -1;
    int value = -1;
    bool shown = false;
    bool hidden = false;

private:
    QEventLoop mLoop;
};

// Each test has its own folder and question sink but shares the trusted server, and both
// process-wide hooks are cleared afterwards.
class Downloader : public ::testing::Test
{
protected:
    void SetUp() override
    {
        resetProcessState();
        jovTools::jovPrompt::setSink(&sink);
        server = &trustedServer();
        ASSERT_TRUE(server->isRunning());
    }
    void TearDown() override
    {
        jovTools::jovPrompt::setSink(nullptr);
        // The makers installed by the tests hold local variables by reference, so they must not
        // outlive the test.
        jovTools::jovDownloader::setProgressDialogMaker(nullptr);
        resetProcessState();
    }

    QString destination(const QString &name) const { return folder.path() + "/" + name; }

    QuestionSink sink;
    QTemporaryDir folder;
    TestServer *server = nullptr;
};

// Without an owner view nobody can be asked, so the existing file is replaced and the sink must
// stay unused.
TEST_F(Downloader, CompletedTransferReplacesAnExistingFileWithoutAsking)
{
    QByteArray content;
    // Gives 88890 digits and 20000 commas, 108890 bytes in all, each stretch different, so that
    // lost or swapped parts would show in the comparison.
    for (int i = 0; i < 20000; ++i)
        content += QByteArray::number(i) + ",";
    const QString url = server->serve("data.csv", content);
    const QString target = destination("data.csv");
    writeFile(target, "old content");

    RecordingDownloader downloader;
    ASSERT_NE(downloader.startHttpDownload(jovString(url), jovString(target)), nullptr);
    ASSERT_TRUE(pumpUntil([&] { return downloader.ended(); }));

    EXPECT_EQ(downloader.events, (std::vector<std::string>{"complete", "finished(true)"}));
    EXPECT_EQ(readFile(target), content);
    EXPECT_TRUE(sink.questions.empty());
    ASSERT_FALSE(downloader.progress.empty());
    // The last report must have received equal to total, here 108890 for both.
    EXPECT_EQ(downloader.progress.back(), std::make_pair((long long)content.size(), (long long)content.size()));
}

// Each way of failing must give an error followed by finished(false), and must leave no file at
// the destination.
TEST_F(Downloader, FailedTransfersLeaveNoFile)
{
    struct Case
    {
        const char *what;
        QString url;
        // An empty part is found in any text, so for the certificate only the "error:" prefix is
        // really checked.
        const char *errorPart;
    };
    const Case cases[] = {
        {"not found", server->url("/files/missing.zip"), "Not Found"},
        {"server unavailable", server->url("/status/503"), "Service Unavailable"},
        {"untrusted certificate", untrustedServer().serve("x.zip", "x"), ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString target = destination("module.zip");
        // Written anew in each round: a failed transfer doesn't bring the earlier file back, the
        // destination ends up empty.
        writeFile(target, "an earlier file");
        RecordingDownloader downloader;
        ASSERT_NE(downloader.startHttpDownload(jovString(c.url), jovString(target)), nullptr);
        ASSERT_TRUE(pumpUntil([&] { return downloader.ended(); }));
        ASSERT_EQ(downloader.events.size(), 2u);
        EXPECT_EQ(downloader.events[0].rfind("error:", 0), 0u) << downloader.events[0];
        EXPECT_NE(downloader.events[0].find(c.errorPart), std::string::npos) << downloader.events[0];
        EXPECT_EQ(downloader.events[1], "finished(false)");
        EXPECT_FALSE(QFileInfo::exists(target));
    }

    // A destination that cannot be written: reported, nothing sent, no signal.
    server->clearRequestLog();
    RecordingDownloader downloader;
    EXPECT_EQ(downloader.startHttpDownload(jovString(server->url("/files/data.csv")),
                                           jovString(destination("no/such/folder/data.csv"))),
              nullptr);
    // There is no finished signal to wait for here, so the loop simply runs a little to let a
    // stray event or request appear.
    pumpFor(50);
    EXPECT_EQ(downloader.events, std::vector<std::string>{"error:CLI-CANTWRITE"});
    EXPECT_EQ(server->requestLog().trimmed(), "[]");
}

TEST_F(Downloader, CancelEndsAsAbortedAndLaterProgressChangesNothing)
{
    const QString target = destination("big.bin");
    RecordingDownloader downloader;
    // Cancels from inside a callback of the running transfer, where the downloader is still busy
    // with its own report.
    downloader.onFirstProgress = [&] { downloader.cancelDownload(); };
    ASSERT_NE(downloader.startHttpDownload(jovString(server->url("/slow/400000/2000")), jovString(target)), nullptr);
    ASSERT_TRUE(pumpUntil([&] { return downloader.ended(); }));

    EXPECT_EQ(downloader.events, (std::vector<std::string>{"aborted", "finished(false)"}));
    EXPECT_FALSE(QFileInfo::exists(target));
    const size_t reports = downloader.progress.size();
    // Calls the slot directly, as a late report from the network would; after a cancel it must not
    // reach the callback.
    downloader.downloadProgress(300000, 400000);
    EXPECT_EQ(downloader.progress.size(), reports);
}

// The server accepts the request but stays silent, so the end has to come from the inactivity
// timer.
TEST_F(Downloader, ServerThatGoesQuietEndsAsAnError)
{
    const QString target = destination("late.bin");
    RecordingDownloader downloader;
    // Set before the start; the same 200 comes back in the error text below.
    downloader.setInactivityTimeout(200);
    ASSERT_NE(downloader.startHttpDownload(jovString(server->url("/hang/3000")), jovString(target)), nullptr);
    ASSERT_TRUE(pumpUntil([&] { return downloader.ended(); }, 2000));
    ASSERT_EQ(downloader.events.size(), 2u);
    EXPECT_EQ(downloader.events[0], "error:Download timed out: nothing received for 200 ms");
    EXPECT_EQ(downloader.events[1], "finished(false)");
    EXPECT_FALSE(QFileInfo::exists(target));
}

TEST_F(Downloader, QuittingDuringATransferLeavesNothingBehind)
{
    const QString target = destination("big.bin");
    // On the heap, so the test can choose the moment of destruction, which has to come after the
    // network client's.
    auto downloader = std::make_unique<RecordingDownloader>();
    ASSERT_NE(downloader->startHttpDownload(jovString(server->url("/slow/400000/2000")), jovString(target)), nullptr);
    // Waits for the first data, so that the transfer is really running when the client is
    // released.
    ASSERT_TRUE(pumpUntil([&] { return !downloader->progress.empty(); }));

    // The program quits: the network client goes first and takes the running
    // reply with it, then the downloader goes.
    jovTools::jovNetworkUtils::release();
    // Lets events queued by the release be handled while the downloader still exists.
    pumpFor(20);
    downloader.reset();
    // No end was awaited, so cleaning up the partial file can't depend on the finished signal
    // having been seen.
    EXPECT_FALSE(QFileInfo::exists(target));
}

// With an owner view the order is question, then dialog, then transfer. Declining must stop before
// the dialog is even made.
TEST_F(Downloader, OwnerViewAsksBeforeReplacingAndShowsProgressUntilTheEnd)
{
    // Just an address to recognise the owner by. This works as long as the downloader passes the
    // pointer on to the maker and never uses what it points to.
    int ownerStandIn = 0;
    auto *owner = reinterpret_cast<jovTools::jovViewable *>(&ownerStandIn);
    RecordingDialog *dialog = nullptr;
    std::vector<jovTools::jovViewable *> owners;
    jovTools::jovDownloader::setProgressDialogMaker([&](jovTools::jovViewable *view) {
        owners.push_back(view);
        dialog = new RecordingDialog();
        return dialog;
    });
    const QByteArray content(50000, 'z');
    const QString url = server->serve("pond.bin", content);
    const QString target = destination("pond.bin");
    writeFile(target, "mine");

    // Declined: nothing happens.
    sink.answer = false;
    {
        RecordingDownloader downloader(owner);
        EXPECT_EQ(downloader.startHttpDownload(jovString(url), jovString(target)), nullptr);
        EXPECT_TRUE(downloader.events.empty());
    }
    ASSERT_EQ(sink.questions.size(), 1u);
    EXPECT_EQ(sink.questions[0], "Delete existing file? / " + target.toStdString() + " exists.  Delete? [no]");
    EXPECT_EQ(readFile(target), "mine");
    // Still null: the question comes first, so no dialog was made for the declined download.
    EXPECT_EQ(dialog, nullptr);

    // Agreed: the dialog stands over the whole transfer.
    sink.answer = true;
    RecordingDownloader downloader(owner);
    // Returns after the dialog has been hidden, with the transfer run inside its nested loop, so
    // the checks can follow without pumping.
    downloader.startHttpDownload(jovString(url), jovString(target));
    EXPECT_EQ(downloader.events, (std::vector<std::string>{"complete", "finished(true)"}));
    ASSERT_NE(dialog, nullptr);
    // A single entry for two attempts: only the agreed one asked for a dialog.
    EXPECT_EQ(owners, std::vector<jovTools::jovViewable *>{owner});
    EXPECT_TRUE(dialog->shown);
    EXPECT_TRUE(dialog->hidden);
    EXPECT_EQ(dialog->label, "Downloading " + target.toStdString() + "...");
    // The dialog counts in bytes, so maximum and final value are both 50000.
    EXPECT_EQ(dialog->maximum, content.size());
    EXPECT_EQ(dialog->value, content.size());
    EXPECT_EQ(readFile(target), content);
    delete dialog; // owned by the owner view's widget in the program
}

// The user's cancel arrives as a signal from the dialog instead of a call to cancelDownload(), and
// must end the same way.
TEST_F(Downloader, CancellingFromTheDialogAbortsTheTransfer)
{
    RecordingDialog *dialog = nullptr;
    jovTools::jovDownloader::setProgressDialogMaker([&](jovTools::jovViewable *) {
        dialog = new RecordingDialog();
        return dialog;
    });
    int ownerStandIn = 0;
    RecordingDownloader downloader(reinterpret_cast<jovTools::jovViewable *>(&ownerStandIn));
    // The pointer is captured by reference because the dialog doesn't exist yet; the maker has
    // filled it in by the time of the first report.
    downloader.onFirstProgress = [&] { Q_EMIT dialog->canceled(); };
    const QString target = destination("slow.bin");
    downloader.startHttpDownload(jovString(server->url("/slow/400000/2000")), jovString(target));
    // Getting here at all shows that the abort hid the dialog, since the start call would
    // otherwise still be in its loop.
    EXPECT_EQ(downloader.events, (std::vector<std::string>{"aborted", "finished(false)"}));
    EXPECT_FALSE(QFileInfo::exists(target));
    delete dialog;
}

} // namespace
