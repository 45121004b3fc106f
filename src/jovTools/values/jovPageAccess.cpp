/*
 * Decides which settings keys a page may read or write, and which files count as secret. The key
 * checks combine a per-thread flag, set by PageScope, with the key's row in the program's table;
 * outside a page scope they let every key through. The file checks compare a path, as written and
 * as resolved, with registered folders in the same two forms, and match the rest against a
 * pattern. They do not look at the page flag, so acting on the answer is up to the caller.
 */
#include "jovTools/values/jovPageAccess.h"

#include "jovTools/files/jovFileUtils.h"
#include "jovTools/files/jovFolderWalk.h"
#include "jovTools/values/jovProgramKeys.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <climits>
#include <cstdio>
#include <mutex>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace jovTools {
namespace pageaccess {

namespace {

// Each thread starts with false, so page work handed to another thread must take the flag along,
// for instance through runAsPageWhen.
thread_local bool tInPageScope = false;
RefusalLog sRefusalLog = nullptr;

} // namespace

bool isSecretKey(const jovString &key)
{
    const programkeys::Key *row = programkeys::rowFor(key);
    return row && row->pages == programkeys::Pages::Secret;
}

// Covers more than isSecretKey: a row that is neither Open nor Secret can be read by a page but
// not written. A key without a row counts as open.
bool isProtectedKey(const jovString &key)
{
    const programkeys::Key *row = programkeys::rowFor(key);
    return row && row->pages != programkeys::Pages::Open;
}

bool pageMayReadKey(const jovString &key)
{
    if (!inPageScope() || !isSecretKey(key))
        return true;
    reportRefusal(jovString("Page read refused: ") + key + ": a page may not read secret settings");
    return false;
}

bool pageMayWriteKey(const jovString &key)
{
    if (!inPageScope() || !isProtectedKey(key))
        return true;
    reportRefusal(jovString("Page write refused: ") + key
                  + ": a page may not set the settings, properties and data holders the program reads");
    return false;
}

bool inPageScope()
{
    return tInPageScope;
}

// A false page does not lift a surrounding page scope; the work then runs with the flag it finds.
void runAsPageWhen(bool page, const std::function<void()> &work)
{
    if (!page) {
        work();
        return;
    }
    const PageScope scope;
    work();
}

// The earlier flag is saved before it is overwritten, so scopes can nest, and a false scope inside
// a page lifts the flag until it ends. Scopes must end in reverse order on the thread that made
// them.
PageScope::PageScope(bool page) : mOuter(tInPageScope)
{
    tInPageScope = page;
}

PageScope::~PageScope()
{
    tInPageScope = mOuter;
}

void reportRefusal(const jovString &line)
{
    std::fprintf(stderr, "%s\n", line.toCString());
    std::fflush(stderr);
    if (sRefusalLog)
        sRefusalLog(line);
}

void setRefusalLog(RefusalLog log)
{
    sRefusalLog = log;
}

// --- The program's own secret files ---

namespace {

// The folder is held as a function, not as a path, so each check asks where it lies at that
// moment.
struct SecretFiles
{
    jovString name;
    SecretFolder folder;
    QRegularExpression below; // the path below the folder
};

std::mutex sSecretFilesLock;

// A local static exists from the first call on, so entries can be added during static
// initialisation. Callers hold sSecretFilesLock while they use the list.
std::vector<SecretFiles> &secretFileEntries()
{
    static std::vector<SecretFiles> entries;
    return entries;
}

QRegularExpression secretPattern(const QString &pattern)
{
    QString expression;
    for (int i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        if (c == QLatin1Char('*') && pattern.mid(i, 3) == QLatin1String("**/")) {
            expression += QStringLiteral("(?:.*/)?");
            i += 2;
        } else if (c == QLatin1Char('*') && pattern.mid(i, 2) == QLatin1String("**")) {
            expression += QStringLiteral(".*");
            ++i;
        } else if (c == QLatin1Char('*')) {
            expression += QStringLiteral("[^/]*");
        } else {
            expression += QRegularExpression::escape(QString(c));
        }
    }
    // Anchored, so the pattern must cover the whole path below the folder and not just a part of
    // it.
    return QRegularExpression(QRegularExpression::anchoredPattern(expression),
                              QRegularExpression::CaseInsensitiveOption);
}

// The path as written (made absolute, its steps cleaned) and as it resolves.
std::vector<QString> pathForms(const jovString &path)
{
    const QString given = jovFileUtils::withoutFileUrl(path);
    if (given.isEmpty())
        return {};
    std::vector<QString> forms{QDir::cleanPath(QFileInfo(given).absoluteFilePath())};
    const QString resolved = jovFileUtils::realPath(jovString(given)).toQString();
    // When nothing resolves, or both forms agree, the written form stands alone.
    if (!resolved.isEmpty() && resolved != forms.front())
        forms.push_back(resolved);
    return forms;
}

bool isBelow(const QString &file, const QString &folder, QString *rest)
{
    // The closing slash keeps /a/bc from passing as below /a/b, and the size test leaves out the
    // folder itself. rest is set only on success.
    const QString root = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    if (file.size() <= root.size() || !file.startsWith(root, Qt::CaseInsensitive))
        return false;
    *rest = file.mid(root.size());
    return true;
}

// The entries in use, each with its folder's forms, asked once per check.
struct SecretPlace
{
    std::vector<QString> roots;
    QRegularExpression below;
};

std::vector<SecretPlace> secretPlaces()
{
    std::vector<SecretFiles> entries;
    {
        // The lock covers just the copy. The folder functions run after it is released, so one
        // that adds or removes entries does not deadlock.
        std::lock_guard<std::mutex> lock(sSecretFilesLock);
        entries = secretFileEntries();
    }
    std::vector<SecretPlace> places;
    for (const SecretFiles &entry : entries) {
        const jovString folder = entry.folder ? entry.folder() : jovString();
        if (!folder.IsEmpty())
            places.push_back({pathForms(folder), entry.below});
    }
    return places;
}

// Whether a file named by these forms is one of the places' files.
bool namesSecret(const std::vector<QString> &files, const std::vector<SecretPlace> &places)
{
    for (const SecretPlace &place : places) {
        for (const QString &root : place.roots) {
            for (const QString &file : files) {
                QString rest;
                if (isBelow(file, root, &rest) && place.below.match(rest).hasMatch())
                    return true;
            }
        }
    }
    return false;
}

bool isSecretIn(const jovString &path, const std::vector<SecretPlace> &places)
{
    return namesSecret(pathForms(path), places);
}

// Where the link in the open folder leads, as the system names what it
// opens; empty when it leads nowhere. `leadsToFolder` says whether that is a
// folder.
QString linkTarget(int folder, const QByteArray &name, bool *leadsToFolder)
{
    *leadsToFolder = false;
    // O_PATH follows the link but only refers to its target, so no read permission on it is needed
    // and a pipe does not block.
    const int target = ::openat(folder, name.constData(), O_PATH | O_CLOEXEC);
    if (target < 0)
        return QString();
    struct stat info {};
    *leadsToFolder = ::fstat(target, &info) == 0 && S_ISDIR(info.st_mode);
    // Reading the name back from the descriptor describes the very object fstat looked at, even if
    // the link has changed since.
    const QByteArray link = QByteArray("/proc/self/fd/") + QByteArray::number(target);
    QByteArray place(PATH_MAX + 1, Qt::Uninitialized);
    // readlink writes no end mark, so length alone tells how much of the buffer counts.
    const ssize_t length = ::readlink(link.constData(), place.data(), size_t(place.size()) - 1);
    ::close(target);
    return length > 0 && place.at(0) == '/' ? QFile::decodeName(place.left(int(length))) : QString();
}

// Whether the folder the forms name (the first form opened, its name
// followed) holds one of the places' files anywhere below it. Each entry is
// judged once, named below the folder's forms from the walk's descriptors
// (folderwalk), never resolved again: links to folders are not followed, a
// link to a file counts also as the file it leads to.
bool holdsSecretBelow(const std::vector<QString> &forms, const std::vector<SecretPlace> &places)
{
    // O_DIRECTORY makes a plain file fail here; holdsSecretFile has already judged the path
    // itself.
    const int top = ::open(QFile::encodeName(forms.front()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOCTTY);
    if (top < 0)
        return false;
    std::vector<QString> roots;
    for (const QString &form : forms)
        roots.push_back(form.endsWith(QLatin1Char('/')) ? form : form + QLatin1Char('/'));
    bool found = false;
    folderwalk::Visitor visitor;
    visitor.entry = [&](const folderwalk::Entry &entry) {
        const QString below = QFile::decodeName(entry.path);
        std::vector<QString> files;
        for (const QString &root : roots)
            files.push_back(root + below);
        if (S_ISLNK(entry.info.st_mode)) {
            bool leadsToFolder = false;
            const QString target = linkTarget(entry.folder, entry.name, &leadsToFolder);
            if (leadsToFolder)
                return folderwalk::Step::Skip;
            if (!target.isEmpty())
                files.push_back(target);
        }
        if (!namesSecret(files, places))
            return folderwalk::Step::Go;
        found = true;
        return folderwalk::Step::Stop;
    };
    // The visitor holds references to locals, and the walk starts from top, so both must last
    // until it returns.
    folderwalk::walkBelow(top, visitor);
    ::close(top);
    return found;
}

} // namespace

void addSecretFiles(const jovString &name, SecretFolder folder, const jovString &pattern)
{
    // This takes the same non-recursive mutex, so it must come before the lock below. It also
    // makes a second registration under one name replace the first.
    removeSecretFiles(name);
    std::lock_guard<std::mutex> lock(sSecretFilesLock);
    secretFileEntries().push_back({name, std::move(folder), secretPattern(pattern.toQString())});
}

void removeSecretFiles(const jovString &name)
{
    std::lock_guard<std::mutex> lock(sSecretFilesLock);
    std::vector<SecretFiles> &entries = secretFileEntries();
    // erase already returns the next position, so the iterator is advanced only when the entry
    // stays.
    for (auto it = entries.begin(); it != entries.end();) {
        if (it->name == name)
            it = entries.erase(it);
        else
            ++it;
    }
}

bool isSecretFile(const jovString &path)
{
    return isSecretIn(path, secretPlaces());
}

bool holdsSecretFile(const jovString &path)
{
    const std::vector<QString> forms = pathForms(path);
    // holdsSecretBelow opens the first form and therefore must not get an empty list.
    if (forms.empty())
        return false;
    const std::vector<SecretPlace> places = secretPlaces();
    // The path's own name is judged first, which spares the walk on a match; both tests use the
    // same set of places.
    return namesSecret(forms, places) || holdsSecretBelow(forms, places);
}

} // namespace pageaccess
} // namespace jovTools
