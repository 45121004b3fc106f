#include "ui/html/PageFileServer.h"

#include "action/PageFiles.h"
#include "jovTools/files/jovPageFiles.h"
#include "jovTools/text/jovString.h"
#include "jovTools/values/jovPageAccess.h"

#include <QBuffer>
#include <QFile>
#include <QMimeDatabase>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>

#include <vector>

namespace vornik {

namespace {

using jovTools::jovString;

// The program's scheme for page files, and the one host its addresses name.
const char *const kPageScheme = "vornikpage";
const char *const kPageHost = "files";

std::function<void(const QString &)> &beforeServed()
{
    static std::function<void(const QString &)> hook;
    return hook;
}

// The program's own page in the place of a page a view may not show, the
// same whatever kept it away (missing, refused), so that it tells a page
// nothing of what lies outside its folders. The way back shows when the view
// has somewhere to go back to.
QByteArray refusedPage(const QUrl &address)
{
    const QString name = pageFileAddress(address).toString(QUrl::RemoveQuery | QUrl::RemoveFragment);
    // A long name breaks only after a "/": each piece up to and with its
    // "/" is kept whole, and a line may end between two pieces.
    QStringList pieces = name.split(QLatin1Char('/'));
    for (int i = 0; i < pieces.size(); ++i)
        pieces[i] = QStringLiteral("<span>%1</span>")
                        .arg((pieces[i] + (i + 1 < pieces.size() ? QStringLiteral("/") : QString())).toHtmlEscaped());
    return QStringLiteral("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Page not shown</title>"
                          "<style>body { font-family: sans-serif; margin: 2em; } .page span { white-space: nowrap; }"
                          "</style></head>\n<body><p>The page <span class=\"page\">%1</span> cannot be shown.</p>\n"
                          "<p id=\"back\" hidden><button type=\"button\" onclick=\"history.back()\">Back</button></p>\n"
                          "<script>if (history.length > 1) document.getElementById('back').hidden = false;</script>\n"
                          "</body></html>\n")
        .arg(pieces.join(QStringLiteral("<wbr>")))
        .toUtf8();
}

// The names in a folder, each a link; sub-folders end in "/".
QByteArray folderPage(const QUrl &address, const std::vector<jovTools::pagefiles::FolderEntry> &entries)
{
    QString items;
    for (const jovTools::pagefiles::FolderEntry &entry : entries) {
        const QString shown = entry.name + (entry.folder ? QStringLiteral("/") : QString());
        items += QStringLiteral("<li><a href=\"%1\">%2</a></li>\n")
                     .arg(QString::fromLatin1(QUrl::toPercentEncoding(entry.name)) + (entry.folder ? "/" : ""),
                          shown.toHtmlEscaped());
    }
    const QString name = pageFileAddress(address).toString(QUrl::RemoveQuery | QUrl::RemoveFragment);
    return QStringLiteral("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>%1</title></head>\n"
                          "<body><ul>\n%2</ul></body></html>\n")
        .arg(name.toHtmlEscaped(), items)
        .toUtf8();
}

void replyWith(QWebEngineUrlRequestJob *job, const QByteArray &type, const QByteArray &bytes)
{
    auto *buffer = new QBuffer;
    buffer->setData(bytes);
    buffer->open(QIODevice::ReadOnly);
    QObject::connect(job, &QObject::destroyed, buffer, &QObject::deleteLater);
    job->reply(type, buffer);
}

// A page file's bytes, up to the length it had when it was opened: a file
// that ends before that length (cut short while it is served) gives a failed
// read, so that the engine takes the answer as failed, not as the whole file;
// what a file gains meanwhile is not served.
class ServedFile : public QIODevice
{
public:
    // Takes the file, open for reading, over.
    explicit ServedFile(QFile *file) : mFile(file), mLength(file->size())
    {
        file->setParent(this);
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }

    bool isSequential() const override { return false; }
    qint64 size() const override { return mLength; }
    bool seek(qint64 position) override { return QIODevice::seek(position) && mFile->seek(position); }

protected:
    qint64 readData(char *data, qint64 most) override
    {
        const qint64 wanted = qMin(most, mLength - pos());
        if (wanted <= 0)
            return 0;
        if (mFile->pos() != pos() && !mFile->seek(pos()))
            return -1;
        // A plain file gives fewer bytes than asked only at its end.
        const qint64 got = mFile->read(data, wanted);
        if (got < wanted) {
            setErrorString(QStringLiteral("the page file ends before its length"));
            return -1;
        }
        return got;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QFile *mFile;
    const qint64 mLength;
};

// The type the engine takes the file's bytes for: by its name's ending, else
// by its first bytes.
QByteArray contentType(const QString &path, QFile *file)
{
    static const QMimeDatabase types;
    QMimeType type = types.mimeTypeForFile(path, QMimeDatabase::MatchExtension);
    if (type.isDefault())
        type = types.mimeTypeForData(file);
    return type.name().toUtf8();
}

} // namespace

void registerPageFileScheme()
{
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    QWebEngineUrlScheme scheme(kPageScheme);
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    // Local content as file:// is: it reads local content (the web channel's
    // script), pages from elsewhere do not read it, and it counts as secure.
    scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::LocalScheme
                    | QWebEngineUrlScheme::LocalAccessAllowed | QWebEngineUrlScheme::CorsEnabled);
    QWebEngineUrlScheme::registerScheme(scheme);
}

QUrl engineAddress(const QUrl &address)
{
    if (!address.isLocalFile())
        return address;
    QUrl engine = address;
    engine.setScheme(QLatin1String(kPageScheme));
    engine.setHost(QLatin1String(kPageHost));
    return engine;
}

QUrl pageFileAddress(const QUrl &address)
{
    if (!isPageAddress(address))
        return address;
    QUrl file = address;
    file.setHost(QString());
    file.setScheme(QStringLiteral("file"));
    return file;
}

QByteArray pageSchemeName()
{
    return QByteArray(kPageScheme);
}

bool isPageSchemeAddress(const QUrl &address)
{
    return address.scheme() == QLatin1String(kPageScheme);
}

bool isPageAddress(const QUrl &address)
{
    return isPageSchemeAddress(address) && address.host() == QLatin1String(kPageHost);
}

QUrl pageAddressOf(const QString &path, const QUrl &address)
{
    QUrl place;
    place.setScheme(QLatin1String(kPageScheme));
    place.setHost(QLatin1String(kPageHost));
    place.setPath(path);
    if (address.hasQuery())
        place.setQuery(address.query(QUrl::FullyEncoded), QUrl::StrictMode);
    return place;
}

QUrl missingPageAddress(QWebEngineProfile *profile, const QString &path)
{
    const QUrl address = engineAddress(QUrl::fromLocalFile(path));
    if (auto *server = profile ? profile->findChild<PageFileServer *>(QString(), Qt::FindDirectChildrenOnly) : nullptr)
        server->refusedPages.insert(address);
    return address;
}

void setBeforePageFileServed(std::function<void(const QString &path)> hook)
{
    beforeServed() = std::move(hook);
}

void PageFileServer::requestStarted(QWebEngineUrlRequestJob *job)
{
    const QUrl address = job->requestUrl();
    if (!isPageAddress(address)) {
        job->fail(QWebEngineUrlRequestJob::UrlInvalid);
        return;
    }
    const QUrl page = address.adjusted(QUrl::RemoveFragment);
    if (refusedPages.remove(page)) {
        replyWith(job, "text/html", refusedPage(address));
        return;
    }
    const QString path = address.path(QUrl::FullyDecoded);
    const jovTools::pagefiles::Folders folders = appactions::pageReadFolders();
    auto *file = new QFile;
    jovString why;
    if (jovTools::pagefiles::openForRead(jovString(path), folders, file, &why)) {
        const QByteArray type = contentType(path, file);
        auto *served = new ServedFile(file);
        if (const auto &hook = beforeServed())
            hook(path);
        QObject::connect(job, &QObject::destroyed, served, &QObject::deleteLater);
        job->reply(type, served);
        return;
    }
    delete file;
    std::vector<jovTools::pagefiles::FolderEntry> entries;
    if (why.IsEmpty() && jovTools::pagefiles::listFolder(jovString(path), folders, &entries)) {
        if (path.endsWith(QLatin1Char('/'))) {
            replyWith(job, "text/html", folderPage(address, entries));
        } else {
            // Its names are read relative to the folder.
            QUrl inside = address;
            inside.setPath(address.path(QUrl::FullyEncoded) + '/', QUrl::StrictMode);
            job->redirect(inside);
        }
        return;
    }
    if (!why.IsEmpty())
        jovTools::pageaccess::reportRefusal(jovString("Request refused (page): ")
                                            + jovString(pageFileAddress(address).toString()) + ": " + why);
    job->fail(QWebEngineUrlRequestJob::RequestDenied);
}

} // namespace vornik
