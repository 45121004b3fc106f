#include "ui/html/PageFileGuard.h"

#include "action/PageFiles.h"
#include "jovTools/files/jovFileUtils.h"
#include "jovTools/files/jovPageFiles.h"
#include "jovTools/text/jovString.h"
#include "jovTools/values/jovPageAccess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestInfo>
#include <QWebEngineUrlRequestInterceptor>

#include <sys/stat.h>

namespace vornik {

namespace {

using jovTools::jovString;

const char *const kOutsideRefusal =
    "a page reads files only inside the lab's module folders, the shared labs folder and the save folder";
const char *const kLinkRefusal = "a page's file address may not pass through a link inside the folders pages read";
const char *const kMissingRefusal = "a page's file address names nothing that is there";

bool isSameOrBelow(const QString &path, const QString &folder)
{
    if (path.isEmpty() || folder.isEmpty())
        return false;
    return path == folder || path.startsWith(folder.endsWith(QLatin1Char('/')) ? folder : folder + '/');
}

// Why a step of the path below the folder may not be opened: it is not there,
// or it is a link (a link is refused wherever it leads); null when none.
const char *stepRefusal(const QString &path, const QString &folder)
{
    QString step = folder;
    const QStringList names = path.mid(folder.size()).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString &name : names) {
        if (!step.endsWith(QLatin1Char('/')))
            step += QLatin1Char('/');
        step += name;
        struct stat info {};
        if (::lstat(QFile::encodeName(step).constData(), &info) != 0)
            return kMissingRefusal;
        if (S_ISLNK(info.st_mode))
            return kLinkRefusal;
    }
    return nullptr;
}

// Why the engine may not open the file a page's request names; null when it
// may. The engine opens the path itself and follows whatever links it holds,
// so the path is judged as written: cleaned of its "." and ".." steps by
// their names, it lies inside one of the folders (named as the program names
// it, or where the folder's own links lead), no step of it below that folder
// is a link, and it is none of the program's secret files.
const char *requestRefusal(const QString &given, const jovTools::pagefiles::Folders &folders)
{
    if (!given.startsWith(QLatin1Char('/')) || given.contains(QChar(0)))
        return kOutsideRefusal;
    const QString path = QDir::cleanPath(given);
    const char *refusal = kOutsideRefusal;
    for (const jovString &folder : folders) {
        if (folder.IsEmpty())
            continue;
        const QString named = QDir::cleanPath(QFileInfo(folder.toQString()).absoluteFilePath());
        const QString real = jovTools::jovFileUtils::realPath(folder).toQString();
        for (const QString &root : {named, real}) {
            if (!isSameOrBelow(path, root))
                continue;
            const char *step = stepRefusal(path, root);
            if (!step)
                return jovTools::pagefiles::readRefusal(jovString(path), folders);
            refusal = step;
        }
    }
    return refusal;
}

class PageFileInterceptor : public QWebEngineUrlRequestInterceptor
{
public:
    explicit PageFileInterceptor(QObject *parent) : QWebEngineUrlRequestInterceptor(parent) {}

    // Called on the main thread for every request of the profile's pages.
    void interceptRequest(QWebEngineUrlRequestInfo &info) override
    {
        const QUrl url = info.requestUrl();
        if (!url.isLocalFile())
            return;
        // The engine opens the address's path, whatever host it names.
        const char *refusal = requestRefusal(url.path(QUrl::FullyDecoded), appactions::pageReadFolders());
        if (!refusal)
            return;
        info.block(true);
        jovTools::pageaccess::reportRefusal(jovString("Request refused (page): ") + jovString(url.toString()) + ": "
                                            + refusal);
    }
};

} // namespace

void guardPageFiles(QWebEngineProfile *profile)
{
    if (!profile || profile->findChild<QWebEngineUrlRequestInterceptor *>(QString(), Qt::FindDirectChildrenOnly))
        return;
    profile->setUrlRequestInterceptor(new PageFileInterceptor(profile));
}

} // namespace vornik
