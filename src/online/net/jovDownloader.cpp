/*
 * Streams an HTTP reply into a file that is opened before the request goes out. In a watched
 * transfer the reply's signals drive the work: arriving data is written and restarts the
 * inactivity timer, while a wrong size, an expired timer, a write failure or a cancel aborts the
 * reply. These ends meet in downloadFinished, which reads the error code and mFailed, releases
 * file and reply, and only then calls the subclass. Without watching, no signal is connected, and
 * file and reply stay until cleanup or the destructor.
 */
#include "online/net/jovDownloader.h"

#include "online/net/jovNetworkUtils.h"
#include "jovTools/base/jovPrompt.h"
#include "jovTools/files/jovFileUtils.h"

#include <QCoreApplication>
#include <QFile>
#include <QTimer>

#include <limits>

namespace jovTools {

namespace {

// Built on first use and empty until a maker is set; startHttpDownload then goes without a dialog.
jovDownloader::ProgressDialogMaker &dialogMaker()
{
    static jovDownloader::ProgressDialogMaker maker;
    return maker;
}

// The dialog counts in int, Qt in qint64: a total of 3,000,000,000 bytes becomes 2,147,483,647,
// while the -1 of an unknown total passes unchanged.
int clampToInt(qint64 value)
{
    if (value > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (value < std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return int(value);
}

} // namespace

void jovDownloader::setProgressDialogMaker(ProgressDialogMaker maker)
{
    dialogMaker() = std::move(maker);
}

jovDownloader::jovDownloader(jovViewable *owner, bool watch)
    : QObject(nullptr), mOwner(owner), mWatch(watch)
{
}

jovDownloader::~jovDownloader()
{
    if (mWatch && mDialog)
        disconnect(mDialog, &jovDownloadProgressDialog::canceled, this, &jovDownloader::cancelDownload);
    mDialog = nullptr; // the owner view's widget deletes it
    // A watched transfer that never ended leaves no partial file behind.
    const bool unfinished = mWatch && mFile;
    // mFile is still set only when cleanup has not run, which is how an unfinished transfer is
    // known. It is closed here before the removal, since some platforms refuse to delete an open
    // file.
    delete mFile;
    mFile = nullptr;
    if (unfinished)
        QFile::remove(mDestination.toQString());
    if (mReply) {
        // Cut before the deletion, so that no signal of the dying reply leads into the callbacks,
        // which are pure virtual by now.
        disconnect(mReply.data(), nullptr, this, nullptr);
        delete mReply.data();
        mReply = nullptr;
    }
}

void jovDownloader::setInactivityTimeout(int milliseconds)
{
    mInactivityTimeout = milliseconds < 0 ? 0 : milliseconds;
}

void jovDownloader::setDeadline(int milliseconds)
{
    mDeadline = milliseconds < 0 ? 0 : milliseconds;
}

void jovDownloader::setExpectedSize(qint64 bytes)
{
    // 0 is a real expectation, an empty resource; only negative values switch the check off.
    mExpectedSize = bytes < 0 ? -1 : bytes;
}

QNetworkReply *jovDownloader::startHttpDownload(const jovString &url, const jovString &destination,
                                                const jovString &, bool)
{
    // 1. An existing destination makes way, with an owner view only when the
    // user agrees.
    if (jovFileUtils::fileExists(destination)) {
        if (mOwner) {
            const bool yes = jovPrompt::askYesNoQuestion("Delete existing file?", destination + " exists.  Delete?",
                                                         true, nullptr);
            if (!yes)
                return nullptr;
        }
        QFile::remove(destination.toQString());
    }

    // 2. The destination opens for writing.
    mFile = new QFile(destination.toQString());
    if (!mFile->open(QIODevice::WriteOnly)) {
        cleanup();
        onDownloadError("CLI-CANTWRITE");
        return nullptr;
    }

    // 3. The request goes out without headers.
    mCancelled = false;
    // The results of an earlier transfer are reset, so one downloader can run several in turn.
    // There is one mFile and one mReply: a transfer must have ended before the next start.
    mFailed = false;
    mWritten = 0;
    mErrorText = jovString();
    mDestination = destination;
    mReply = jovNetUtils()->sendRequest(RT_GET, url, 30000, jovString(), jovString());
    QNetworkReply *reply = mReply;
    if (!mWatch || !reply)
        return reply;

    // 5. The downloader follows the transfer.
    connect(reply, &QNetworkReply::finished, this, &jovDownloader::downloadFinished);
    connect(reply, &QNetworkReply::readyRead, this, &jovDownloader::downloadReadyRead);
    connect(reply, &QNetworkReply::downloadProgress, this, &jovDownloader::downloadProgress);
    connect(reply, &QNetworkReply::errorOccurred, this, &jovDownloader::error);
    connect(reply, &QNetworkReply::metaDataChanged, this, &jovDownloader::checkAnnouncedSize);
    if (mInactivityTimeout > 0) {
        if (!mInactivity) {
            mInactivity = new QTimer(this);
            mInactivity->setSingleShot(true);
            connect(mInactivity, &QTimer::timeout, this, &jovDownloader::onInactive);
        }
        mInactivity->start(mInactivityTimeout);
    }
    if (mDeadline > 0) {
        if (!mDeadlineTimer) {
            mDeadlineTimer = new QTimer(this);
            mDeadlineTimer->setSingleShot(true);
            connect(mDeadlineTimer, &QTimer::timeout, this, [this] {
                failTransfer(jovString("Download did not finish within ") + sfi(mDeadline) + " ms");
            });
        }
        // Unlike the inactivity timer, this one is not restarted by arriving data.
        mDeadlineTimer->start(mDeadline);
    }

    // 6. With an owner view the progress dialog stands over the transfer
    // until the clean-up hides it.
    if (mOwner) {
        // The dialog outlives a transfer and is made and connected once. If the owner's widget has
        // deleted it, the QPointer is null and a new one is made.
        if (!mDialog && dialogMaker()) {
            mDialog = dialogMaker()(mOwner);
            if (mDialog)
                connect(mDialog, &jovDownloadProgressDialog::canceled, this, &jovDownloader::cancelDownload);
        }
        if (mDialog) {
            QPointer<QNetworkReply> guard(reply);
            mDialog->setLabelText(jovString(QCoreApplication::translate("jovDownloader", "Downloading %1...")
                                                .arg(destination.toQString())));
            mDialog->showModal();
            // The transfer may have ended while the dialog was up, and its reply may be deleted;
            // the guard then gives null instead of a dangling pointer.
            return guard.data();
        }
    }
    return reply;
}

void jovDownloader::downloadReadyRead()
{
    if (mInactivity && mInactivity->isActive())
        mInactivity->start(mInactivityTimeout);
    if (!writeAvailable() && mReply)
        mReply->abort(); // ends as cancelled; nothing more is done here
}

bool jovDownloader::writeAvailable()
{
    if (!mFile || !mFile->isOpen() || !mReply)
        return true;
    const QByteArray data = readResourceData(mReply);
    if (data.isEmpty())
        return true;
    // Checked before writing: with 100 bytes expected and 90 written, a block of 10 passes, while
    // a block of 20 fails and the file stays at 90.
    if (mExpectedSize >= 0 && mWritten + data.size() > mExpectedSize) {
        mFailed = true;
        mErrorText = jovString("The download is larger than the expected ") + jovString::stringFromLong(long(mExpectedSize))
                     + " bytes";
        return false;
    }
    if (mFile->write(data) != data.size()) {
        mErrorText = jovString(mFile->errorString());
        return false;
    }
    mWritten += data.size();
    return true;
}

void jovDownloader::checkAnnouncedSize()
{
    // A reply that announces no length gives -1 below and passes; then only the count in
    // writeAvailable limits it.
    if (!mReply || mExpectedSize < 0)
        return;
    // An error's status ends the transfer by itself.
    const qint64 announced = announcedResourceLength(mReply);
    if (announced >= 0 && announced != mExpectedSize)
        failTransfer(jovString("The download announces ") + jovString::stringFromLong(long(announced))
                     + " bytes, not the expected " + jovString::stringFromLong(long(mExpectedSize)));
}

void jovDownloader::failTransfer(const jovString &text)
{
    if (!mReply || mReply->isFinished() || mFailed)
        return;
    // Set before the abort, which raises finished at once: downloadFinished reads both members
    // before abort returns. The first failure keeps its text.
    mFailed = true;
    mErrorText = text;
    mReply->abort();
}

void jovDownloader::downloadProgress(qint64 bytesReceived, qint64 bytesTotal)
{
    if (mCancelled)
        return;
    if (mDialog) {
        mDialog->setMaximum(clampToInt(bytesTotal));
        mDialog->setValue(clampToInt(bytesReceived));
    }
    onDownloadProgress(bytesReceived, bytesTotal);
}

void jovDownloader::error(QNetworkReply::NetworkError)
{
    // The abort in failTransfer raises this signal too; its more precise text must not be replaced
    // by Qt's.
    if (mReply && !mFailed)
        mErrorText = jovString(mReply->errorString());
}

void jovDownloader::onInactive()
{
    failTransfer(jovString("Download timed out: nothing received for ") + sfi(mInactivityTimeout) + " ms");
}

void jovDownloader::downloadFinished()
{
    if (!mReply)
        return;
    QNetworkReply *reply = mReply;
    disconnect(reply, &QNetworkReply::finished, this, &jovDownloader::downloadFinished);
    if (mInactivity)
        mInactivity->stop();
    if (mDeadlineTimer)
        mDeadlineTimer->stop();

    QNetworkReply::NetworkError code = reply->error();
    // Whatever is still buffered belongs to the file.
    if (code == QNetworkReply::NoError && !writeAvailable())
        code = QNetworkReply::OperationCanceledError;
    if (code != QNetworkReply::NoError && mErrorText.IsEmpty())
        mErrorText = jovString(reply->errorString());

    // The file must be closed before it is removed or the subclass reads it. The code is kept in a
    // local because mReply is null afterwards.
    cleanup();

    if (code != QNetworkReply::NoError) {
        QFile::remove(mDestination.toQString());
        // A cancel by the user and an abort by failTransfer carry the same code; mFailed tells
        // them apart.
        if (code == QNetworkReply::OperationCanceledError && !mFailed)
            onDownloadAborted();
        else
            onDownloadError(mErrorText);
    } else {
        onDownloadComplete();
    }
    // Still uses this object, so the callbacks above must not delete it directly.
    Q_EMIT finished(code == QNetworkReply::NoError);
}

void jovDownloader::cancelDownload()
{
    // Set before the abort so that progress arriving meanwhile is dropped. In a watched transfer
    // the outcome is reported by downloadFinished, not here.
    mCancelled = true;
    if (mReply)
        mReply->abort();
}

void jovDownloader::cleanup()
{
    if (mDialog)
        mDialog->hideDialog();
    if (mFile) {
        mFile->flush();
        mFile->close();
        delete mFile;
        mFile = nullptr;
    }
    if (mReply) {
        // Deferred, because cleanup runs inside a slot called by this very reply. With mReply
        // null, late calls find nothing to do.
        mReply->deleteLater();
        mReply = nullptr;
    }
}

} // namespace jovTools
