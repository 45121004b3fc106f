#pragma once
// Fetches one resource over HTTP into a local file and tells the subclass how
// the transfer ended: completed, failed (with a text) or aborted, plus its
// progress. With an owner view a progress dialog can stand over the transfer;
// the view toolkit provides it through setProgressDialogMaker (no dialog
// without a maker). Without an owner view the transfer runs silently.

#include "jovTools/text/jovString.h"

#include <QNetworkReply>
#include <QObject>
#include <QPointer>

#include <functional>

class QFile;
class QTimer;

namespace jovTools {

class jovViewable;

// The progress dialog of a download, shown over its owner view. The owner
// view's widget owns it.
class jovDownloadProgressDialog : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    virtual void setLabelText(const jovString &text) = 0;
    virtual void setMaximum(int maximum) = 0;
    virtual void setValue(int value) = 0;
    // Shows the dialog modally; returns once it is hidden.
    virtual void showModal() = 0;
    virtual void hideDialog() = 0;

Q_SIGNALS:
    void canceled();
};

class jovDownloader : public QObject
{
    Q_OBJECT
public:
    using ProgressDialogMaker = std::function<jovDownloadProgressDialog *(jovViewable *owner)>;
    // Installed by the view toolkit; empty: no progress dialog.
    static void setProgressDialogMaker(ProgressDialogMaker maker);

    // The owner view (not owned) may be null. With `watch` the downloader
    // follows the transfer to its end; without, it only starts it.
    jovDownloader(jovViewable *owner, bool watch);
    ~jovDownloader() override;

    // Starts fetching the URL into the destination file and returns the
    // reply, or null when nothing was started. An existing destination is
    // replaced (with an owner view only after the user agreed). The header
    // text and the flag are not used: the request goes without headers.
    QNetworkReply *startHttpDownload(const jovString &url, const jovString &destination,
                                     const jovString &headerText = jovString(), bool flag = false);
    // Hides the dialog, releases the file and the reply.
    void cleanup();

    const jovString &getDestinationPath() const { return mDestination; }
    const jovString &getErrorText() const { return mErrorText; }

    // A transfer that receives nothing for this long ends with an error
    // (default 30000 ms; 0 waits for ever).
    void setInactivityTimeout(int milliseconds);
    // A transfer still running this long after it started ends with an error
    // (default 0: no limit).
    void setDeadline(int milliseconds);
    // The size the resource must have (negative: any size). A reply that
    // announces another length is refused, and one that sends more is
    // stopped before the excess reaches the file; either ends with an error.
    void setExpectedSize(qint64 bytes);

Q_SIGNALS:
    // After the end callback of a watched transfer; true when it completed.
    void finished(bool success);

public Q_SLOTS:
    void downloadProgress(qint64 bytesReceived, qint64 bytesTotal);
    void downloadFinished();
    void downloadReadyRead();
    void cancelDownload();
    void error(QNetworkReply::NetworkError code);
    void checkAnnouncedSize();

protected:
    virtual void onDownloadAborted() = 0;
    virtual void onDownloadError(jovString error) = 0;
    virtual void onDownloadComplete() = 0;
    virtual void onDownloadProgress(long long received, long long total) = 0;

private:
    // Writes what the reply holds; false (after aborting the reply) when the
    // file cannot take it.
    bool writeAvailable();
    void onInactive();
    // Ends the running transfer with an error of this text.
    void failTransfer(const jovString &text);

    jovViewable *mOwner;
    bool mWatch;
    jovString mDestination;
    jovString mErrorText;
    QFile *mFile = nullptr;
    QPointer<jovDownloadProgressDialog> mDialog;
    // Cleared when the reply is deleted elsewhere (its access manager goes
    // first when the program quits).
    QPointer<QNetworkReply> mReply;
    bool mCancelled = false;
    bool mFailed = false;
    int mInactivityTimeout = 30000;
    QTimer *mInactivity = nullptr;
    int mDeadline = 0;
    QTimer *mDeadlineTimer = nullptr;
    qint64 mExpectedSize = -1;
    qint64 mWritten = 0;
};

} // namespace jovTools
