#include "online/cloud/RackspaceWorker.h"

#include "online/net/jovNetworkUtils.h"
#include "jovTools/files/jovOutputStream.h"
#include "jovTools/files/jovPageFiles.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QThread>
#include <QWaitCondition>
#include <QtGlobal>

#include <cstdio>
#include <deque>

namespace vornik {

namespace {

// Class-wide state, made when the program loads and never destroyed: workers
// may still be running while the program ends.
struct WorkerState
{
    QMutex countLock; // the worker count and the downloads' worker counts
    QWaitCondition allFinished;
    int count = 0;

    QMutex errorListLock;
    std::vector<jovString> errorList;

    QAtomicInt existing;
};

WorkerState &state()
{
    static WorkerState *workers = new WorkerState;
    return *workers;
}

// Holds a lock, waiting for it as long as it takes and saying so when a wait
// is long: a worker never goes on without its lock.
class PatientLock
{
public:
    PatientLock(QMutex &mutex, const char *what) : mMutex(mutex)
    {
        QElapsedTimer waited;
        waited.start();
        while (!mMutex.tryLock(1000)) {
            qWarning("Cloud store worker: waited %lld ms for the %s lock", static_cast<long long>(waited.elapsed()),
                     what);
        }
    }
    ~PatientLock() { mMutex.unlock(); }
    PatientLock(const PatientLock &) = delete;
    PatientLock &operator=(const PatientLock &) = delete;

private:
    QMutex &mMutex;
};

std::vector<QByteArray> wordsOf(const jovString &name)
{
    const QList<QByteArray> words = name.toByteArray().split('_');
    return std::vector<QByteArray>(words.begin(), words.end());
}

// Makes the folder of a file. `made` (when given) keeps the last folder
// made, so that the objects of one folder do not ask for it each time.
bool makeFolderOf(const QString &path, QString *made)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (made && *made == folder)
        return true;
    if (!jovTools::pagefiles::makeFolders(folder))
        return false;
    if (made)
        *made = folder;
    return true;
}

bool openForWriting(QFile &file, const QString &path)
{
    return jovTools::pagefiles::openForWriting(&file, path,
                                               QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered);
}

// Puts the finished ".partial" file in its place, replacing a file that
// appeared there meanwhile.
bool replaceWith(const QString &partial, const QString &path)
{
#if defined(Q_OS_UNIX)
    return jovTools::pagefiles::movePath(partial, path);
#else
    QFile::remove(path);
    return QFile::rename(partial, path);
#endif
}

bool writeWholeFile(const QString &path, const QByteArray &bytes, QString *madeFolder = nullptr)
{
    if (!makeFolderOf(path, madeFolder))
        return false;
    // Written aside and then renamed: a file at the path is always whole, so
    // a later download may count it as there.
    const QString partial = path + ".partial";
    QFile file;
    if (!openForWriting(file, partial)) {
        // The folder made before may have been removed since.
        if (!madeFolder || madeFolder->isEmpty())
            return false;
        madeFolder->clear();
        if (!makeFolderOf(path, madeFolder) || !openForWriting(file, partial))
            return false;
    }
    bool written = file.write(bytes) == bytes.size();
    file.close();
    written = written && file.error() == QFileDevice::NoError;
    if (written && replaceWith(partial, path)) {
        // A container's objects, and their names, are whatever was stored
        // there (a page's puts, its web storage among them): a page's file
        // wherever it is written.
        jovTools::pagefiles::notePageTextFile(jovString(path));
        return true;
    }
    jovTools::pagefiles::removePath(partial, false);
    return false;
}

} // namespace

struct RackspaceWorker::Download
{
    // Deleted (on its own thread) with the last worker, when owned.
    std::shared_ptr<jovTools::jovOutputStream> stream;
    // Workers of this download started and not yet finished; guarded by the
    // worker count's lock.
    int running = 0;
    // Where a page's download writes; null for the program's own.
    std::shared_ptr<const jovTools::pagefiles::WriteRoom> pageRoom;

    // The page's write scope on the calling thread, for as long as it is held.
    std::unique_ptr<jovTools::pagefiles::WriteScope> pageWrites() const
    {
        return pageRoom ? std::make_unique<jovTools::pagefiles::WriteScope>(*pageRoom) : nullptr;
    }
};

RackspaceWorker::RackspaceWorker() : mTask(new RackspaceTask(this))
{
    static const int registered = [] {
        qRegisterMetaType<std::vector<QString>>("std::vector<QString>");
        qRegisterMetaType<vornik::RackspaceWorker *>("vornik::RackspaceWorker*");
        return 0;
    }();
    Q_UNUSED(registered);
    state().existing.ref();
}

RackspaceWorker::~RackspaceWorker()
{
    state().existing.deref();
}

// ---------------------------------------------------------------------------
// configuration

void RackspaceWorker::configureForGet(const jovString &container, const jovString &objectName,
                                       const jovString &targetFolder, Encoding encoding)
{
    mContainer = container;
    mObjectName = objectName;
    mTargetFolder = targetFolder;
    mEncoding = encoding;
    mOperation = Operation::Get;
}

void RackspaceWorker::configureForPut(const jovString &container, const jovString &objectName,
                                       const jovString &data, Encoding encoding)
{
    mContainer = container;
    mObjectName = objectName;
    mData = data;
    mEncoding = encoding;
    mOperation = Operation::Put;
}

void RackspaceWorker::configureForDeletePrefix(const jovString &container, const jovString &prefix)
{
    mContainer = container;
    mDeletePrefix = prefix;
    mOperation = Operation::DeletePrefix;
}

void RackspaceWorker::configureForObjectDownload(const jovString &container, const jovString &module,
                                                  int batchSize, const jovString &marker,
                                                  const jovString &targetFolder, const jovString &earliestTime,
                                                  const jovString &latestTime, jovTools::jovOutputStream *stream,
                                                  bool ownStream)
{
    mContainer = container;
    mModule = module;
    // A batch of nothing would chain workers without end.
    mBatchSize = batchSize < 1 ? 1 : batchSize;
    mMarker = marker;
    mTargetFolder = targetFolder;
    mEarliestTime = earliestTime;
    mLatestTime = latestTime;
    mOperation = Operation::DownloadObjects;

    mDownload = std::make_shared<Download>();
    if (stream) {
        if (ownStream)
            mDownload->stream.reset(stream, [](jovTools::jovOutputStream *s) { s->deleteLater(); });
        else
            mDownload->stream.reset(stream, [](jovTools::jovOutputStream *) {});
        connect(this, &RackspaceWorker::logMessage, stream, &jovTools::jovOutputStream::openWriteClose);
    }
}

void RackspaceWorker::writeAsPageIn(const jovTools::pagefiles::WriteRoom &room)
{
    if (mDownload)
        mDownload->pageRoom = std::make_shared<const jovTools::pagefiles::WriteRoom>(room);
}

// ---------------------------------------------------------------------------
// running and waiting

void RackspaceWorker::startInNewThread()
{
    mAttempt = 1;
    // What the worker's thread may need of the settings, read where they
    // live (both do nothing on other threads).
    jovTools::jovNetworkUtils::shareSettingsWithThreads();
    if (jovTools::jovNetworkUtils::onMainThread())
        CloudStoreAccount::current();

    QThread *thread = new QThread();
    // The thread object is released by the main thread: the thread that
    // starts a worker (the previous worker of a download) may end first.
    if (QCoreApplication *app = QCoreApplication::instance())
        thread->moveToThread(app->thread());
    moveToThread(thread);

    switch (mOperation) {
    case Operation::DownloadObjects:
        connect(thread, &QThread::started, this, &RackspaceWorker::downloadObjects);
        break;
    case Operation::Get:
        connect(thread, &QThread::started, this, &RackspaceWorker::get);
        break;
    case Operation::Put:
        connect(thread, &QThread::started, this, &RackspaceWorker::put);
        break;
    case Operation::DeletePrefix:
        connect(thread, &QThread::started, this, &RackspaceWorker::deletePrefix);
        break;
    case Operation::None:
        connect(thread, &QThread::started, this, [this] { Q_EMIT workerFinished(this); });
        break;
    }
    // Direct: the worker's thread ends itself, whichever thread started it.
    connect(this, &RackspaceWorker::workerFinished, thread, &QThread::quit, Qt::DirectConnection);
    connect(this, &RackspaceWorker::workerFinished, this, &RackspaceWorker::onWorkerFinished,
            Qt::DirectConnection);
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);

    {
        PatientLock lock(state().countLock, "worker count");
        ++state().count;
        if (mDownload)
            ++mDownload->running;
    }
    thread->start(QThread::InheritPriority);
}

void RackspaceWorker::onWorkerFinished(RackspaceWorker *)
{
    {
        WorkerState &workers = state();
        PatientLock lock(workers.countLock, "worker count");
        const int remaining = --workers.count;
        writeToOutputStream(jovString("Remaining workers: %arg\n").arg(remaining));
        if (mOperation == Operation::DownloadObjects && mDownload && --mDownload->running == 0)
            writeDownloadErrorsToFile();
        if (remaining == 0) {
            workers.allFinished.wakeAll();
            writeToOutputStream("All worker threads finished.\n");
        }
    }
    // Released when its thread ends; the download's stream goes with the
    // last worker that holds it.
    deleteLater();
}

void RackspaceWorker::onOutputStreamDestroyed()
{
}

bool RackspaceWorker::waitForThreadsToFinish(int seconds)
{
    WorkerState &workers = state();
    QDeadlineTimer deadline(qint64(seconds < 0 ? 0 : seconds) * 1000);
    PatientLock lock(workers.countLock, "worker count");
    while (workers.count > 0 && !deadline.hasExpired())
        workers.allFinished.wait(&workers.countLock, deadline);
    return workers.count == 0;
}

int RackspaceWorker::runningWorkers()
{
    PatientLock lock(state().countLock, "worker count");
    return state().count;
}

int RackspaceWorker::existingWorkers()
{
    return state().existing.loadRelaxed();
}

void RackspaceWorker::clearErrorList()
{
    PatientLock lock(state().errorListLock, "error list");
    state().errorList.clear();
}

void RackspaceWorker::addObjectToErrorList(const jovString &name)
{
    PatientLock lock(state().errorListLock, "error list");
    state().errorList.push_back(name);
}

std::vector<jovString> RackspaceWorker::errorList()
{
    PatientLock lock(state().errorListLock, "error list");
    return state().errorList;
}

bool RackspaceWorker::writeDownloadErrorsToFile()
{
    if (!isSafePathName(mContainer))
        return false;
    PatientLock lock(state().errorListLock, "error list");
    const auto pageWrites = mDownload ? mDownload->pageWrites() : nullptr;
    const QString path = getErrorFilePath().toQString();
    jovTools::pagefiles::removePath(path, false);
    const std::vector<jovString> &names = state().errorList;
    if (names.empty())
        return true;
    QByteArray text;
    for (const jovString &name : names)
        text += name.toByteArray() + '\n';
    return writeWholeFile(path, text);
}

// ---------------------------------------------------------------------------
// single operations

void RackspaceWorker::get()
{
    const int status = mTask->getObject(mContainer, mObjectName, mData, mEncoding);
    Q_EMIT getFinished(jovTools::httpSuccess(status), mObjectName.toQString(), mData.toQString());
    Q_EMIT workerFinished(this);
}

void RackspaceWorker::put()
{
    const int status = mTask->putObject(mContainer, mObjectName, mData, mEncoding);
    Q_EMIT putFinished(jovTools::httpSuccess(status), mObjectName.toQString());
    Q_EMIT workerFinished(this);
}

void RackspaceWorker::deletePrefix()
{
    jovString marker;
    for (;;) {
        std::vector<jovString> names;
        const int status = mTask->getMatchingObjects(mContainer, mDeletePrefix, names, 0, marker);
        // A listing that does not move past its marker would never end.
        if (!jovTools::httpSuccess(status) || names.empty() || names.back() == marker)
            break;
        for (const jovString &name : names) {
            marker = name;
            mTask->deleteObject(mContainer, name);
        }
    }
    Q_EMIT workerFinished(this);
}

// ---------------------------------------------------------------------------
// bulk download

jovString RackspaceWorker::getErrorFilePath() const
{
    return mTargetFolder + "/" + mContainer + "_errors.txt";
}

jovString RackspaceWorker::getDownloadFilePath(const jovString &objectName) const
{
    return mTargetFolder + "/" + mContainer + "/" + objectName;
}

jovString RackspaceWorker::timePartOf(const jovString &objectName)
{
    const std::vector<QByteArray> words = wordsOf(objectName);
    const int n = int(words.size());
    auto word = [&words, n](int i) { return i >= 0 && i < n ? words[size_t(i)] : QByteArray(); };
    return jovString(word(n - 3) + "_" + word(n - 2));
}

jovString RackspaceWorker::modulePartOf(const jovString &objectName)
{
    const std::vector<QByteArray> words = wordsOf(objectName);
    const int n = int(words.size());
    if (n <= 4)
        return jovString(words.front());
    QByteArray module = words[0];
    for (int i = 1; i <= n - 4; ++i)
        module += "_" + words[size_t(i)];
    return jovString(module);
}

bool RackspaceWorker::isSafePathName(const jovString &name)
{
    const QByteArray &bytes = name.toByteArray();
    if (bytes.startsWith('/') || bytes.contains('\\'))
        return false;
    for (const QByteArray &step : bytes.split('/')) {
        if (step == "..")
            return false;
    }
    return true;
}

FilterReason RackspaceWorker::filterObject(const jovString &objectName) const
{
    if (!mEarliestTime.IsEmpty() || !mLatestTime.IsEmpty()) {
        const jovString time = timePartOf(objectName);
        if (!mEarliestTime.IsEmpty() && time < mEarliestTime)
            return FR_TOO_EARLY;
        if (!mLatestTime.IsEmpty() && mLatestTime < time)
            return FR_TOO_LATE;
    }
    if (!mModule.IsEmpty() && modulePartOf(objectName) != mModule)
        return FR_OTHER_MODULE;
    return FR_PASSES;
}

int RackspaceWorker::pushDownloadObjects(const std::vector<jovString> &names, FilterReason &lastReason)
{
    int added = 0;
    for (const jovString &name : names) {
        lastReason = filterObject(name);
        if (lastReason == FR_PASSES) {
            mDownloadList.push_back(name);
            ++added;
        }
    }
    return added;
}

void RackspaceWorker::writeToOutputStream(const jovString &text)
{
    Q_EMIT logMessage(text.toQString(), true);
}

void RackspaceWorker::downloadObjects()
{
    std::vector<jovString> candidates;
    bool more = false;
    for (;;) {
        candidates.clear();
        more = false;

        // Names a former download could not fetch come first; the container
        // is then not listed.
        QFile errors(getErrorFilePath().toQString());
        if (isSafePathName(mContainer) && errors.open(QIODevice::ReadOnly)) {
            bool collecting = mMarker.IsEmpty();
            for (const QByteArray &line : errors.readAll().split('\n')) {
                if (line.isEmpty())
                    continue;
                if (!collecting) {
                    collecting = line == mMarker.toByteArray();
                    continue;
                }
                candidates.push_back(jovString(line));
                if (int(candidates.size()) >= mBatchSize) {
                    more = true;
                    break;
                }
            }
            break;
        }

        int status = 0;
        if (mTask->isAuthenticated())
            status = mTask->getMatchingObjects(mContainer, mModule, candidates, mBatchSize, mMarker);
        if (status == 200) {
            more = int(candidates.size()) >= mBatchSize;
            break;
        }
        writeToOutputStream("Failed to obtain file list from Rackspace.\n");
        if (mAttempt <= 2) {
            ++mAttempt;
            writeToOutputStream("Retrying...\n");
            continue;
        }
        writeToOutputStream("Max number of retries exceeded...aborting download.\n");
        more = false;
        break;
    }

    writeToOutputStream(jovString("%arg candidate file names received by download thread.\n").arg(int(candidates.size())));
    FilterReason lastReason = FR_PASSES;
    const int passed = pushDownloadObjects(candidates, lastReason);

    // The next batch starts after this one's last name; a batch that ended
    // past the latest time with nothing to fetch ends the download, and so
    // does a listing that did not move past its marker.
    const jovString nextMarker = candidates.empty() ? jovString() : candidates.back();
    if (more && (passed > 0 || lastReason != FR_TOO_LATE) && !nextMarker.IsEmpty() && nextMarker != mMarker) {
        RackspaceWorker *next = new RackspaceWorker();
        next->mContainer = mContainer;
        next->mModule = mModule;
        next->mBatchSize = mBatchSize;
        next->mMarker = nextMarker;
        next->mTargetFolder = mTargetFolder;
        next->mEarliestTime = mEarliestTime;
        next->mLatestTime = mLatestTime;
        next->mOperation = Operation::DownloadObjects;
        next->mDownload = mDownload;
        if (mDownload && mDownload->stream)
            connect(next, &RackspaceWorker::logMessage, mDownload->stream.get(),
                    &jovTools::jovOutputStream::openWriteClose);
        next->startInNewThread();
    }

    downloadObjectsFromList();
}

void RackspaceWorker::downloadObjectsFromList()
{
    int downloads = 0;
    int existed = 0;
    std::vector<QString> failed;
    const bool safeContainer = isSafePathName(mContainer);
    QString madeFolder;
    const auto pageWrites = mDownload ? mDownload->pageWrites() : nullptr;

    // A few requests at most are on their way: while one object is checked
    // and written, the next ones are being answered, and while the worker
    // waits for one, the ones after it are. Only names that follow without a gap
    // are sent ahead, and only when they will be fetched: a file at the path
    // counts as there (as it would at its turn), and a name whose path is
    // that of an object not yet written waits for its turn.
    struct Pending
    {
        size_t index;
        QString path;
        std::unique_ptr<RackspaceTask::StartedGet> get;
    };
    std::deque<Pending> pending;
    const size_t kInFlight = size_t(kObjectRequestsInFlight);
    auto sendAhead = [&](size_t current, const QString &currentPath, size_t inFlight) {
        while (inFlight < kInFlight && safeContainer && mTask->isAuthenticated()) {
            const size_t index = pending.empty() ? current + 1 : pending.back().index + 1;
            if (index >= mDownloadList.size())
                return;
            const jovString &name = mDownloadList[index];
            if (name.IsEmpty() || !isSafePathName(name))
                return;
            const QString path = getDownloadFilePath(name).toQString();
            if (path == currentPath || QFileInfo::exists(path))
                return;
            for (const Pending &other : pending) {
                if (other.path == path)
                    return;
            }
            pending.push_back(Pending{index, path, mTask->startGetObject(mContainer, name)});
            ++inFlight;
        }
    };

    for (size_t index = 0; index < mDownloadList.size(); ++index) {
        const jovString &name = mDownloadList[index];
        std::unique_ptr<RackspaceTask::StartedGet> started;
        if (!pending.empty() && pending.front().index == index) {
            started = std::move(pending.front().get);
            pending.pop_front();
        }
        if (name.IsEmpty())
            continue;
        bool fetched = false;
        if (safeContainer && isSafePathName(name)) {
            const QString path = getDownloadFilePath(name).toQString();
            if (!started && QFileInfo::exists(path)) {
                ++existed;
                continue;
            }
            // A task whose token was refused and could not be renewed tries
            // nothing more; the requests sent ahead are given up.
            if (!mTask->isAuthenticated()) {
                pending.clear();
            } else {
                if (!started)
                    started = mTask->startGetObject(mContainer, name);
                sendAhead(index, path, 1 + pending.size());
                jovString text;
                const int status = mTask->finishGetObject(*started, text, jovTools::jovCrypto::TE_NONE);
                sendAhead(index, path, pending.size());
                fetched = jovTools::httpSuccess(status) && writeWholeFile(path, text.toByteArray(), &madeFolder);
            }
        }
        if (fetched) {
            ++downloads;
            continue;
        }
        failed.push_back(name.toQString());
        addObjectToErrorList(name);
        writeToOutputStream(jovString("ERROR: ") + name + "\n");
    }

    writeToOutputStream(jovString("Worker Summary: downloads=") + jovString::stringFromInt(downloads)
                        + " existed: " + jovString::stringFromInt(existed)
                        + " errors: " + jovString::stringFromInt(int(failed.size())) + "\n");
    Q_EMIT objectDownloadsFinished(downloads, existed, int(failed.size()), failed);
    Q_EMIT workerFinished(this);
}

} // namespace vornik
