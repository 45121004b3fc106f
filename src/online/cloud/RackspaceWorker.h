#pragma once
// Runs one cloud store operation on a thread of its own, so that the main
// thread is not blocked: getting one object, putting one object, deleting
// every object whose name begins with a prefix, or downloading the objects of
// a container into a folder.
//
// A bulk download is spread over a chain of workers: each lists one batch of
// names (or takes them from the errors file a former download left), starts
// the next worker, and then downloads its batch. Names are read as words
// separated by "_": the module part is the first word (every word before the
// time part when there are more than four), the time part the third- and
// second-last words joined by "_"; both filter the names. Files already in
// place are not fetched again. While a worker checks and writes one object,
// the request of the next one is already on its way. Objects that fail are collected in a
// class-wide list that the download's last worker writes to
// <folder>/<container>_errors.txt, so that the next download of the container
// fetches only those. A container or object name with a ".." step, a leading
// "/" or a "\" is never written anywhere: it counts as a failed object.
//
// Progress lines go out through logMessage, which a download connects to its
// stream; the stream stays alive until the download's last worker has ended.
// Every worker releases itself when it has finished. The application waits
// for running workers when it quits (waitForThreadsToFinish).

#include "online/cloud/RackspaceTask.h"

#include <QObject>
#include <QString>

#include <memory>
#include <vector>

namespace jovTools {
class jovOutputStream;
namespace pagefiles {
struct WriteRoom;
} // namespace pagefiles
} // namespace jovTools

namespace vornik {

// Why a name of a bulk download is not downloaded.
enum FilterReason {
    FR_PASSES = 0,
    FR_TOO_EARLY = 1, // its time is before the earliest time
    FR_TOO_LATE = 2,  // its time is after the latest time
    FR_OTHER_MODULE = 4
};

class RackspaceWorker : public QObject
{
    Q_OBJECT
public:
    using Encoding = jovTools::jovCrypto::TransmissionEncoding;

    // Authenticates on the constructing thread.
    RackspaceWorker();
    ~RackspaceWorker() override;

    // ---- configuration: each selects its operation ----
    // The folder is kept; a get does not use it.
    void configureForGet(const jovString &container, const jovString &objectName, const jovString &targetFolder,
                         Encoding encoding);
    void configureForPut(const jovString &container, const jovString &objectName, const jovString &data,
                         Encoding encoding);
    void configureForDeletePrefix(const jovString &container, const jovString &prefix);
    // Lines go to the stream (in the stream's own thread) when one is given.
    // With `ownStream` the download deletes it once its last worker has
    // ended; otherwise the caller keeps it alive that long.
    void configureForObjectDownload(const jovString &container, const jovString &module, int batchSize,
                                    const jovString &marker, const jovString &targetFolder,
                                    const jovString &earliestTime, const jovString &latestTime,
                                    jovTools::jovOutputStream *stream = nullptr, bool ownStream = false);
    // After configureForObjectDownload, for a page's download: its workers
    // write the objects and the error list as the page writes, in this room
    // (jovTools::pagefiles::WriteScope on their own threads).
    void writeAsPageIn(const jovTools::pagefiles::WriteRoom &room);

    // ---- running and waiting ----
    // Starts the selected operation on a new thread, which ends (and is
    // released with the worker) when the operation has finished.
    void startInNewThread();
    // Blocks until no worker runs or the seconds have passed; true when none
    // runs any more.
    static bool waitForThreadsToFinish(int seconds);
    // The number of workers started and not yet finished, and of workers
    // that exist (each is released once its thread has ended).
    static int runningWorkers();
    static int existingWorkers();
    // Object requests a bulk download worker keeps on their way at most.
    static const int kObjectRequestsInFlight = 3;
    static void clearErrorList();
    static void addObjectToErrorList(const jovString &name);
    static std::vector<jovString> errorList();
    // Writes the class-wide list to this download's errors file, or removes
    // the file when the list is empty; false when it cannot be written.
    bool writeDownloadErrorsToFile();

    // ---- parts of a bulk download ----
    jovString getErrorFilePath() const;
    jovString getDownloadFilePath(const jovString &objectName) const;
    FilterReason filterObject(const jovString &objectName) const;
    // Appends the names that pass to the download list; the reason of the
    // last name judged goes to `lastReason`. The number appended.
    int pushDownloadObjects(const std::vector<jovString> &names, FilterReason &lastReason);
    void downloadObjectsFromList();
    void writeToOutputStream(const jovString &text);

    // The module and time parts of a name.
    static jovString modulePartOf(const jovString &objectName);
    static jovString timePartOf(const jovString &objectName);
    // Whether a name can be a step of a path below the target folder.
    static bool isSafePathName(const jovString &name);

    const jovString &objectName() const { return mObjectName; }
    const jovString &data() const { return mData; }

Q_SIGNALS:
    void getFinished(bool success, QString objName, QString value);
    void putFinished(bool success, QString objName);
    void objectDownloadsFinished(int downloads, int existed, int fails, std::vector<QString> failObjs);
    void workerFinished(vornik::RackspaceWorker *worker);
    void logMessage(QString msg, bool append);

public Q_SLOTS:
    void downloadObjects();
    void get();
    void put();
    void deletePrefix();
    void onWorkerFinished(vornik::RackspaceWorker *worker);
    void onOutputStreamDestroyed();

private:
    enum class Operation { None, DownloadObjects, Get, Put, DeletePrefix };
    struct Download;

    Operation mOperation = Operation::None;
    jovString mContainer;
    jovString mModule;
    jovString mMarker;
    jovString mTargetFolder;
    jovString mDeletePrefix;
    int mBatchSize = 100;
    int mAttempt = 1;
    Encoding mEncoding = jovTools::jovCrypto::TE_NONE;
    jovString mObjectName;
    jovString mData;
    jovString mEarliestTime;
    jovString mLatestTime;
    RackspaceTask *mTask = nullptr;
    std::vector<jovString> mDownloadList;
    // What the workers of one bulk download share: its stream and the
    // number of its workers still running.
    std::shared_ptr<Download> mDownload;
};

} // namespace vornik
