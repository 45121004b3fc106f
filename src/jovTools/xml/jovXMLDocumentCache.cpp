#include "jovTools/xml/jovXMLDocumentCache.h"

#include "jovTools/xml/jovXMLDocument.h"
#include "jovTools/files/jovPageFiles.h"

#include <QFile>
#include <QMutex>
#include <QMutexLocker>

#include <algorithm>
#include <list>

#if defined(__unix__)
#include <sys/stat.h>
#include <time.h>
#endif

namespace jovTools {

namespace {

// What tells a file changed.
struct FileStatus
{
    long long device = 0;
    long long inode = 0;
    long long size = 0;
    long long modifiedSeconds = 0;
    long long modifiedNanoseconds = 0;
    long long changedSeconds = 0;
    long long changedNanoseconds = 0;

    bool operator==(const FileStatus &other) const
    {
        return device == other.device && inode == other.inode && size == other.size &&
               modifiedSeconds == other.modifiedSeconds && modifiedNanoseconds == other.modifiedNanoseconds &&
               changedSeconds == other.changedSeconds && changedNanoseconds == other.changedNanoseconds;
    }
};

// Times within this many seconds of the read may not tell a later write
// apart (coarse file system clocks; some keep two seconds).
constexpr long long kSettledSeconds = 3;

// The file's status, and whether both its times lie settled before now (and
// the file is small enough to be kept); false when it cannot be read.
bool readStatus(const jovString &path, FileStatus &status, bool &keepable)
{
#if defined(__unix__)
    timespec now{};
    if (clock_gettime(CLOCK_REALTIME, &now) != 0)
        return false;
    struct stat info{};
    if (::stat(QFile::encodeName(path.toQString()).constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    status.device = static_cast<long long>(info.st_dev);
    status.inode = static_cast<long long>(info.st_ino);
    status.size = static_cast<long long>(info.st_size);
    status.modifiedSeconds = static_cast<long long>(info.st_mtim.tv_sec);
    status.modifiedNanoseconds = static_cast<long long>(info.st_mtim.tv_nsec);
    status.changedSeconds = static_cast<long long>(info.st_ctim.tv_sec);
    status.changedNanoseconds = static_cast<long long>(info.st_ctim.tv_nsec);
    const long long latest = std::max(status.modifiedSeconds, status.changedSeconds);
    keepable = latest + kSettledSeconds < static_cast<long long>(now.tv_sec) &&
              status.size <= jovXMLDocumentCache::kLargestKept;
    return true;
#else
    (void)path;
    (void)status;
    keepable = false;
    return false;
#endif
}

struct Kept
{
    jovString path;
    FileStatus status;
    std::shared_ptr<const jovXMLDocument> document;
};

QMutex &keptMutex()
{
    static QMutex mutex;
    return mutex;
}

// Most recently used first. Never destroyed: a document's destructor leaves
// the registry of loaded documents, which may be gone already at exit.
std::list<Kept> &keptDocuments()
{
    static auto *kept = new std::list<Kept>;
    return *kept;
}

} // namespace

std::shared_ptr<const jovXMLDocument> jovXMLDocumentCache::document(const jovString &path, bool verbose)
{
    // A page's read opens the file itself, judged on the file it opens
    // (pagefiles), and keeps nothing it read.
    if (pagefiles::readScope()) {
        auto document = std::make_shared<jovXMLDocument>();
        if (!document->loadDocument(path, verbose))
            return nullptr;
        document->leaveRegistry();
        return document;
    }
    FileStatus status;
    bool keepable = false;
    const bool known = readStatus(path, status, keepable);
    if (known && keepable) {
        std::shared_ptr<const jovXMLDocument> found;
        {
            QMutexLocker lock(&keptMutex());
            std::list<Kept> &kept = keptDocuments();
            const auto at = std::find_if(kept.begin(), kept.end(), [&](const Kept &one) { return one.path == path; });
            if (at != kept.end() && at->status == status) {
                kept.splice(kept.begin(), kept, at);
                found = at->document;
            }
        }
        if (found) {
            jovXMLDocument::reportLoadError(jovString());
            return found;
        }
    }
    auto document = std::make_shared<jovXMLDocument>();
    if (!document->loadDocument(path, verbose))
        return nullptr;
    // Kept by the cache, not by the registry that clearXMLDocuments empties.
    document->leaveRegistry();
    QMutexLocker lock(&keptMutex());
    std::list<Kept> &kept = keptDocuments();
    kept.remove_if([&](const Kept &one) { return one.path == path; });
    // Only a small file whose times lay settled when it was read is kept:
    // only such a file can be told unchanged later.
    if (known && keepable) {
        kept.push_front(Kept{path, status, document});
        while (kept.size() > kKept)
            kept.pop_back();
    }
    return document;
}

void jovXMLDocumentCache::clear()
{
    std::list<Kept> forgotten;
    {
        QMutexLocker lock(&keptMutex());
        forgotten.swap(keptDocuments());
    }
}

} // namespace jovTools
