#include "jovTools/files/jovPageTextFileList.h"

#include "jovTools/base/jovPrompt.h"
#include "jovTools/files/jovFileUtils.h"
#include "jovTools/files/jovSaveFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace jovTools {
namespace pagefiles {

namespace {

const char kAdd = '+';
const char kTakeOff = '-';
const char kBeginning = '*';
const char kEarlier = '/';

// When the list is written anew: once its lines are more than twice its
// entries and this many.
const qint64 kSpareLines = 1024;

// A path as an entry writes it after its sign: "%", the control bytes and DEL
// as "%" and two hexadecimal digits, every other byte as it is; a newline
// ends it.
QByteArray encodedEntry(char sign, const QString &path)
{
    static const char digits[] = "0123456789ABCDEF";
    const QByteArray bytes = path.toUtf8();
    QByteArray entry;
    entry.reserve(bytes.size() + 2);
    entry += sign;
    for (const char c : bytes) {
        const unsigned char b = static_cast<unsigned char>(c);
        if (b == '%' || b < 0x20 || b == 0x7f) {
            entry += '%';
            entry += digits[b >> 4];
            entry += digits[b & 0xf];
        } else {
            entry += c;
        }
    }
    entry += '\n';
    return entry;
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// The bytes of an entry's encoded path; false when a "%" is not followed by
// two hexadecimal digits.
bool decodedBytes(const QByteArray &text, QByteArray *bytes)
{
    bytes->clear();
    bytes->reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            *bytes += text[i];
            continue;
        }
        const int high = i + 2 < text.size() ? hexDigit(text[i + 1]) : -1;
        const int low = high >= 0 ? hexDigit(text[i + 2]) : -1;
        if (low < 0)
            return false;
        *bytes += char(high * 16 + low);
        i += 2;
    }
    return true;
}

// The bytes without a character whose UTF-8 sequence is cut at their end.
QByteArray withoutCutCharacter(QByteArray bytes)
{
    for (int back = 0; back < 4 && back < bytes.size(); ++back) {
        const unsigned char c = static_cast<unsigned char>(bytes[bytes.size() - 1 - back]);
        if ((c & 0xc0) == 0x80)
            continue; // inside a sequence
        const int length = c < 0x80 ? 1 : (c & 0xe0) == 0xc0 ? 2 : (c & 0xf0) == 0xe0 ? 3 : (c & 0xf8) == 0xf0 ? 4 : 1;
        if (back + 1 < length)
            bytes.chop(back + 1);
        break;
    }
    return bytes;
}

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

bool sameFile(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// What the list says.
struct Known
{
    std::set<QString> files;
    std::set<QString> beginnings; // of the paths of page's files
    // Files below a beginning the program wrote whole again from its own
    // text since: they are not the page's.
    std::set<QString> cleared;
    qint64 lines = 0;
    // The path of the last line when it was of the earlier form: a line of
    // no sign after it continues that path.
    QString earlier;
    bool afterEarlier = false;

    void clear()
    {
        files.clear();
        beginnings.clear();
        cleared.clear();
        lines = 0;
        earlier.clear();
        afterEarlier = false;
    }

    bool covered(const QString &path) const
    {
        for (const QString &beginning : beginnings) {
            if (path.startsWith(beginning))
                return true;
        }
        return false;
    }

    // Whether the file at the place is a page's by the list.
    bool holds(const QString &place) const
    {
        return files.count(place) != 0 || (covered(place) && cleared.count(place) == 0);
    }

    void add(const QString &path)
    {
        files.insert(path);
        cleared.erase(path);
    }

    void takeOff(const QString &path)
    {
        files.erase(path);
        if (covered(path))
            cleared.insert(path);
    }

    // A beginning holds every file below it again, those written whole
    // before it too.
    void addBeginning(const QString &beginning)
    {
        beginnings.insert(beginning);
        auto it = cleared.lower_bound(beginning);
        while (it != cleared.end() && it->startsWith(beginning))
            it = cleared.erase(it);
    }

    qint64 entries() const { return qint64(files.size() + beginnings.size() + cleared.size()); }
};

// Takes in one whole line (without its newline); false, with `why` set, when
// it is of no known form.
bool takeLine(const QByteArray &line, Known &known, QString *why)
{
    ++known.lines;
    const char sign = line.isEmpty() ? '\0' : line[0];
    if (sign == kAdd || sign == kTakeOff || sign == kBeginning) {
        QByteArray bytes;
        if (!decodedBytes(line.mid(1), &bytes) || (bytes.isEmpty() && sign != kBeginning)) {
            *why = QStringLiteral("its entry %1 is not a path").arg(known.lines);
            return false;
        }
        const QString path = QString::fromUtf8(bytes);
        if (sign == kAdd)
            known.add(path);
        else if (sign == kTakeOff)
            known.takeOff(path);
        else
            known.addBeginning(path);
        known.afterEarlier = false;
    } else if (sign == kEarlier) {
        known.earlier = QString::fromUtf8(line);
        known.add(known.earlier);
        known.afterEarlier = true;
    } else if (known.afterEarlier) {
        // A path holding a newline went over several lines in the earlier
        // form; the part before counts too.
        known.earlier += QLatin1Char('\n') + QString::fromUtf8(line);
        known.add(known.earlier);
    } else {
        *why = QStringLiteral("its entry %1 is of no known form").arg(known.lines);
        return false;
    }
    return true;
}

// What a last line cut short (no newline) says: the beginning of the path
// of the file its entry named, or nothing (a cut "-" entry).
struct Cut
{
    bool beginning = false;
    QString path;
};

// False, with `why` set, when the cut line is of no known form.
bool takeCut(const QByteArray &tail, const Known &known, Cut *cut, QString *why)
{
    const char sign = tail[0];
    cut->beginning = sign != kTakeOff;
    if (sign == kTakeOff)
        return true;
    if (sign == kAdd || sign == kBeginning) {
        // An escape cut in its middle is left out.
        QByteArray written = tail.mid(1);
        if (written.endsWith('%'))
            written.chop(1);
        else if (written.size() >= 2 && written[written.size() - 2] == '%' && hexDigit(written.back()) >= 0)
            written.chop(2);
        QByteArray bytes;
        if (!decodedBytes(written, &bytes)) {
            *why = QStringLiteral("its entry %1 is not a path").arg(known.lines + 1);
            return false;
        }
        cut->path = QString::fromUtf8(withoutCutCharacter(bytes));
    } else if (sign == kEarlier) {
        cut->path = QString::fromUtf8(withoutCutCharacter(tail));
    } else if (known.afterEarlier) {
        cut->path = known.earlier + QLatin1Char('\n') + QString::fromUtf8(withoutCutCharacter(tail));
    } else {
        *why = QStringLiteral("its entry %1 is of no known form").arg(known.lines + 1);
        return false;
    }
    return true;
}

// Mends the list whose last line, from `start`, was cut short, while the
// list is locked: the line becomes a whole entry of the beginning of the
// path (a cut "-" line is dropped), each step leaving a list of the same
// meaning. Why it could not be mended; empty when it was.
QString mendCut(const QByteArray &name, const struct stat &locked, qint64 start, const QByteArray &tail,
                const Cut &cut)
{
    // Written where it is told: not through the descriptor of the lock,
    // which may add at the end only.
    const int descriptor = ::open(name.constData(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (descriptor < 0)
        return systemError(errno);
    struct stat info {};
    if (::fstat(descriptor, &info) != 0 || !sameFile(info, locked)) {
        ::close(descriptor);
        return QStringLiteral("it changed while it was mended");
    }
    bool done = false;
    if (!cut.beginning) {
        done = ::ftruncate(descriptor, off_t(start)) == 0;
    } else {
        const QByteArray line = encodedEntry(kBeginning, cut.path);
        const QByteArray text = line.left(line.size() - 1);
        const char sign = tail[0];
        if (sign == kAdd || sign == kBeginning) {
            if (text.size() <= tail.size()) {
                // The sign becomes "*", then the line is cut after the path
                // and ended: at each step it says the same.
                done = writeWholly(descriptor, text, start) && ::ftruncate(descriptor, off_t(start + text.size())) == 0
                       && writeWholly(descriptor, "\n", start + text.size());
            } else {
                done = ::ftruncate(descriptor, off_t(start)) == 0 && writeWholly(descriptor, line, start);
            }
        } else {
            // A line of the earlier form is ended as it stands (a path of
            // that beginning itself), and the beginning follows it.
            done = writeWholly(descriptor, "\n" + line, start + tail.size());
        }
    }
    const int error = errno;
    ::close(descriptor);
    return done ? QString() : systemError(error);
}

const char *const kRefusedTitle = "Page files list refused";
const char *const kMendedTitle = "Page files list mended";

const char *const kHeldTitle = "Page files list held";

std::atomic<int> &lockWaitMilliseconds()
{
    static std::atomic<int> wait{1000};
    return wait;
}

// Waits for the lock (flock, exclusive) on the open descriptor at most
// lockWait(), or, with `busy` set (the last wait for this file ran out),
// only asks for it once. True when it is locked (or the system has no
// locks); `busy` then becomes false, else true.
bool lockWithin(int descriptor, bool *busy)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point until = Clock::now() + std::chrono::milliseconds(*busy ? 0 : lockWait());
    std::chrono::milliseconds pause(1);
    for (;;) {
        if (::flock(descriptor, LOCK_EX | LOCK_NB) == 0) {
            *busy = false;
            return true;
        }
        if (errno == EINTR)
            continue;
        if (errno != EWOULDBLOCK) {
            // A system without locks: read unlocked.
            *busy = false;
            return true;
        }
        const Clock::time_point now = Clock::now();
        if (now >= until) {
            *busy = true;
            return false;
        }
        std::this_thread::sleep_for(std::min<Clock::duration>(pause, until - now));
        pause = std::min(pause * 2, std::chrono::milliseconds(50));
    }
}

} // namespace

int lockWait()
{
    return lockWaitMilliseconds();
}

void setLockWait(int milliseconds)
{
    lockWaitMilliseconds() = std::max(0, milliseconds);
}

bool unchangedSinceRead(const struct stat &now, const struct stat &read, off_t sizeRead)
{
    return sameFile(now, read) && now.st_ctim.tv_sec == read.st_ctim.tv_sec
        && now.st_ctim.tv_nsec == read.st_ctim.tv_nsec && now.st_size == sizeRead;
}

bool readAt(int descriptor, qint64 from, qint64 to, QByteArray *bytes)
{
    bytes->resize(int(to - from));
    qint64 got = 0;
    while (got < bytes->size()) {
        const ssize_t read = ::pread(descriptor, bytes->data() + got, size_t(bytes->size() - got), off_t(from + got));
        if (read < 0 && errno == EINTR)
            continue;
        if (read < 0)
            return false;
        if (read == 0)
            break;
        got += read;
    }
    bytes->truncate(int(got));
    return true;
}

OwnFile openOwnFile(const QString &at, bool forChange, LockWaits *waits, const char *heldTitle, const char *heldText,
                    std::vector<Told> *told)
{
    OwnFile own;
    const QByteArray name = QFile::encodeName(at);
    // Read and written plainly (never as a page's), never through a link and
    // never waiting on a pipe or device (a plain file reads and writes alike
    // without waiting).
    const int flags = (forChange ? O_RDWR | O_APPEND | O_CREAT : O_RDONLY) | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC
                      | O_NOCTTY;
    for (int attempt = 0;; ++attempt) {
        int descriptor = ::open(name.constData(), flags, 0600);
        // Its folder is made only when it is missing, not at every change.
        if (descriptor < 0 && forChange && errno == ENOENT) {
            QDir().mkpath(QFileInfo(at).absolutePath());
            descriptor = ::open(name.constData(), flags, 0600);
        }
        if (descriptor < 0) {
            const int error = errno;
            own.result = error == ENOENT && !forChange ? OwnFile::Missing : OwnFile::Refused;
            own.why = error == ELOOP   ? QStringLiteral("it is a link")
                      : error == ENXIO ? QStringLiteral("it is not a plain file")
                      : forChange      ? QStringLiteral("it cannot be written (%1)").arg(systemError(error))
                                       : QStringLiteral("it cannot be read (%1)").arg(systemError(error));
            return own;
        }
        if (::fstat(descriptor, &own.info) != 0)
            own.why = QStringLiteral("it cannot be read (%1)").arg(systemError(errno));
        else if (!S_ISREG(own.info.st_mode))
            own.why = QStringLiteral("it is not a plain file");
        if (!own.why.isEmpty()) {
            ::close(descriptor);
            own.result = OwnFile::Refused;
            return own;
        }
        // Locked, the file is what another program left whole.
        if (!lockWithin(descriptor, &waits->busy)) {
            ::close(descriptor);
            own.result = OwnFile::Held;
            waits->unjudged = !forChange || waits->unjudged;
            if (!waits->told) {
                waits->told = true;
                told->push_back({heldTitle, QString::fromUtf8(heldText).arg(at)});
            }
            return own;
        }
        // Written anew meanwhile, the file at the place is another one.
        struct stat named {};
        if (attempt < 100 && (::lstat(name.constData(), &named) != 0 || !sameFile(named, own.info))) {
            ::close(descriptor);
            continue;
        }
        own.result = OwnFile::Locked;
        own.descriptor = descriptor;
        waits->unjudged = false;
        return own;
    }
}

void tellFound(const std::vector<Told> &told)
{
    for (const Told &one : told) {
        std::fprintf(stderr, "%s\n", one.text.toLocal8Bit().constData());
        std::fflush(stderr);
        if (QCoreApplication *application = QCoreApplication::instance()) {
            const jovString title(one.title);
            const jovString text(one.text);
            QMetaObject::invokeMethod(
                application, [title, text] { jovPrompt::alert(title, text); }, Qt::QueuedConnection);
        }
    }
}

struct PageTextFileList::State
{
    std::mutex mutex;
    std::function<jovString()> place;
    QString readFrom;
    bool started = false;
    // The list at its place could not be taken whole: every file counts as
    // one a page could have written, and the list is left as it is.
    bool refused = false;
    QString problem;
    Known known;
    // Added here, but not to the list file (a full disk): kept when the list
    // is read whole again.
    std::set<QString> unwrittenFiles;
    std::set<QString> unwrittenBeginnings;
    // The list file as it was last taken in: which file, and the bytes of its
    // whole lines taken in; with a cut line that could not be mended, where
    // that line ends (else -1).
    bool present = false;
    struct stat file {};
    qint64 taken = 0;
    qint64 cutEnd = -1;
    // That file, held open (never read through: it holds no lock) so that
    // its number stays its own while it is known: a file system may give the
    // number of a list let go to the next file made, so that a list written
    // anew twice by another program would read as this one grown.
    int held = -1;
    struct stat heldInfo {};
    // An entry could not be added (a full disk): told once, not for every
    // file after it.
    bool appendFailureTold = false;
    // How the waits for the list's lock went.
    LockWaits waits;
    // The list could not be written anew: not tried again before it holds
    // more lines than these.
    qint64 compactAfter = 0;

    ~State() { letGo(); }

    QString placeNow() const { return place ? place().toQString() : QString(); }

    // Holds the list file taken in (`info`, at `name`) open, unless it is
    // held already.
    void hold(const QByteArray &name, const struct stat &info)
    {
        if (held >= 0 && sameFile(heldInfo, info))
            return;
        letGo();
        held = ::open(name.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
        if (held >= 0 && (::fstat(held, &heldInfo) != 0 || !sameFile(heldInfo, info)))
            letGo();
    }

    void letGo()
    {
        if (held >= 0)
            ::close(held);
        held = -1;
    }

    void forget()
    {
        letGo();
        refused = false;
        problem.clear();
        known.clear();
        unwrittenFiles.clear();
        unwrittenBeginnings.clear();
        present = false;
        taken = 0;
        cutEnd = -1;
        appendFailureTold = false;
        waits = LockWaits();
        compactAfter = 0;
    }

    // Whether the file at the place counts as a page's.
    bool holds(const QString &place) const { return refused || waits.unjudged || known.holds(place); }

    void refuse(const QString &at, const QString &why, std::vector<Told> *told)
    {
        refused = true;
        known.clear();
        problem = QStringLiteral("The list of files written from a page's text, %1, is refused: %2. It is kept as it "
                                 "is, and until it can be read every file counts as one a page could have written.")
                      .arg(at, why);
        told->push_back({kRefusedTitle, problem});
    }

    void takeIn(int descriptor, const struct stat &locked, const QString &at, std::vector<Told> *told);
    int sync(bool forChange, std::vector<Told> *told);
    void compact(const QString &at);
};

// Takes in what was added to the locked list since it was last taken in (the
// whole list when it is another file now), mending a cut last line.
void PageTextFileList::State::takeIn(int descriptor, const struct stat &locked, const QString &at,
                                     std::vector<Told> *told)
{
    struct stat now {};
    if (::fstat(descriptor, &now) != 0) {
        refuse(at, QStringLiteral("it cannot be read (%1)").arg(systemError(errno)), told);
        return;
    }
    // A list file that could not be held may be another with its number now.
    if (!present || held < 0 || !sameFile(locked, file) || now.st_size < taken) {
        known.clear();
        taken = 0;
        for (const QString &beginning : unwrittenBeginnings)
            known.addBeginning(beginning);
        for (const QString &path : unwrittenFiles)
            known.add(path);
    }
    present = true;
    cutEnd = -1;
    const QByteArray name = QFile::encodeName(at);
    hold(name, locked);
    for (int round = 0; round < 3; ++round) {
        if (round > 0 && ::fstat(descriptor, &now) != 0) {
            refuse(at, QStringLiteral("it cannot be read (%1)").arg(systemError(errno)), told);
            return;
        }
        file = now;
        if (now.st_size <= taken)
            return;
        QByteArray bytes;
        if (!readAt(descriptor, taken, now.st_size, &bytes)) {
            refuse(at, QStringLiteral("it cannot be read (%1)").arg(systemError(errno)), told);
            return;
        }
        const int lastNewline = bytes.lastIndexOf('\n');
        QString why;
        for (int from = 0; from <= lastNewline;) {
            const int end = bytes.indexOf('\n', from);
            if (!takeLine(bytes.mid(from, end - from), known, &why)) {
                refuse(at, why, told);
                return;
            }
            from = end + 1;
        }
        taken += lastNewline + 1;
        if (lastNewline + 1 == bytes.size())
            return;
        // The last line was cut short.
        const QByteArray tail = bytes.mid(lastNewline + 1);
        Cut cut;
        if (!takeCut(tail, known, &cut, &why)) {
            refuse(at, why, told);
            return;
        }
        const QString unmended = mendCut(name, locked, taken, tail, cut);
        const QString kept = cut.beginning ? QStringLiteral(" the file of the cut entry counts as a page's as far as "
                                                            "its path was written,")
                                           : QString();
        if (unmended.isEmpty()) {
            told->push_back({kMendedTitle, QStringLiteral("The list of files written from a page's text, %1, was cut "
                                                          "short in its last entry: its whole entries are kept,%2 "
                                                          "and the list was mended.")
                                               .arg(at, kept)});
            continue; // the mended line is read as a whole one
        }
        // Kept as it is: what the cut line says is known all the same, and
        // nothing is added after it.
        if (cut.beginning)
            known.addBeginning(cut.path);
        cutEnd = taken + tail.size();
        told->push_back({kMendedTitle, QStringLiteral("The list of files written from a page's text, %1, was cut short "
                                                      "in its last entry: its whole entries are kept,%2 but the list "
                                                      "could not be mended (%3).")
                                           .arg(at, kept, unmended)});
        return;
    }
}

// Brings what is known up to what the list holds. With `forChange` the list
// is opened to be added to (made when missing), and its descriptor is given
// back locked for the caller to close; else -1.
int PageTextFileList::State::sync(bool forChange, std::vector<Told> *told)
{
    const QString at = placeNow();
    if (!started || at != readFrom) {
        forget();
        started = true;
        readFrom = at;
    }
    if (at.isEmpty() || refused)
        return -1;
    const QByteArray name = QFile::encodeName(at);
    if (!forChange) {
        // The question of every read: a stat, and the list is read only when
        // it changed.
        struct stat now {};
        if (::lstat(name.constData(), &now) != 0) {
            if (errno != ENOENT)
                refuse(at, QStringLiteral("it cannot be read (%1)").arg(systemError(errno)), told);
            return -1;
        }
        if (S_ISLNK(now.st_mode)) {
            refuse(at, QStringLiteral("it is a link"), told);
            return -1;
        }
        if (!S_ISREG(now.st_mode)) {
            refuse(at, QStringLiteral("it is not a plain file"), told);
            return -1;
        }
        if (present && unchangedSinceRead(now, file, cutEnd >= 0 ? cutEnd : taken)) {
            waits.unjudged = false;
            return -1;
        }
    }
    // Held by another past the wait, the list is left unread: what this
    // program knows stands, and nothing it cannot judge is the lab's.
    const OwnFile own = openOwnFile(at, forChange, &waits, kHeldTitle,
                                    "The list of files written from a page's text, %1, is held by another program: "
                                    "until it is let go, the files this program cannot judge count as a page's.",
                                    told);
    if (own.result == OwnFile::Refused)
        refuse(at, own.why, told);
    if (own.result != OwnFile::Locked)
        return -1;
    takeIn(own.descriptor, own.info, at, told);
    if (refused || !forChange) {
        ::close(own.descriptor);
        return -1;
    }
    return own.descriptor;
}

// Writes the list anew with one entry for each file and each beginning,
// through a temporary beside it renamed over it. While the list is locked.
void PageTextFileList::State::compact(const QString &at)
{
    QByteArray bytes;
    for (const QString &beginning : known.beginnings)
        bytes += encodedEntry(kBeginning, beginning);
    for (const QString &path : known.files)
        bytes += encodedEntry(kAdd, path);
    for (const QString &path : known.cleared)
        bytes += encodedEntry(kTakeOff, path);
    SaveFile list(at);
    if (!jovFileUtils::openPrivateFile(list) || list.write(bytes) != bytes.size() || !list.commit()) {
        // Tried again only once as many lines more were added, not at every
        // entry.
        compactAfter = known.lines + kSpareLines;
        return;
    }
    struct stat now {};
    const QByteArray name = QFile::encodeName(at);
    if (::lstat(name.constData(), &now) != 0) {
        present = false;
        return;
    }
    file = now;
    hold(name, now);
    taken = bytes.size();
    known.lines = known.entries();
    known.afterEarlier = false;
}

PageTextFileList::PageTextFileList() : mState(new State()) {}

PageTextFileList::~PageTextFileList() = default;

void PageTextFileList::setPlace(std::function<jovString()> place)
{
    const std::lock_guard<std::mutex> guard(mState->mutex);
    mState->place = std::move(place);
    mState->started = false;
}

void PageTextFileList::reread()
{
    const std::lock_guard<std::mutex> guard(mState->mutex);
    mState->started = false;
    mState->forget();
}

bool PageTextFileList::holds(const QString &place)
{
    if (place.isEmpty())
        return false;
    std::vector<Told> told;
    bool held = false;
    {
        const std::lock_guard<std::mutex> guard(mState->mutex);
        mState->sync(false, &told);
        // A file whose mark cannot be known is taken as a page's.
        held = mState->holds(place);
    }
    tellFound(told);
    return held;
}

std::vector<PageTextFileList::Below> PageTextFileList::listedBelow(const QString &folder)
{
    std::vector<Below> below;
    if (folder.isEmpty())
        return below;
    const QString prefix = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    std::vector<Told> told;
    {
        const std::lock_guard<std::mutex> guard(mState->mutex);
        mState->sync(false, &told);
        const Known &known = mState->known;
        // Unread, the folder may lie in a beginning.
        if (mState->waits.unjudged)
            below.push_back({QString(), true});
        for (auto it = known.files.lower_bound(prefix); it != known.files.end() && it->startsWith(prefix); ++it)
            below.push_back({it->mid(prefix.size()), false});
        for (const QString &beginning : known.beginnings) {
            if (beginning.startsWith(prefix))
                below.push_back({beginning.mid(prefix.size()), true});
            else if (prefix.startsWith(beginning))
                below.push_back({QString(), true});
        }
    }
    tellFound(told);
    return below;
}

void PageTextFileList::change(const QString &place, bool listed, bool beginning)
{
    if (place.isEmpty())
        return;
    State &state = *mState;
    std::vector<Told> told;
    {
        const std::lock_guard<std::mutex> guard(state.mutex);
        // The list is opened and locked only for an entry it does not hold
        // yet (or one to take off): a file the lab writes is mostly none of
        // its files, and the question costs a stat.
        state.sync(false, &told);
        // Whether the entry changes what the list says.
        const auto changes = [&](const Known &known) {
            return beginning ? listed && known.beginnings.count(place) == 0
                   : listed  ? known.files.count(place) == 0
                             : known.holds(place);
        };
        const int descriptor = changes(state.known) ? state.sync(true, &told) : -1;
        Known &known = state.known;
        // Held by another program, the list keeps a file that was a page's
        // as such: whose it is now cannot be told to the others.
        const bool keep = descriptor < 0 && state.waits.busy && !listed;
        // What could not be added before goes first.
        std::vector<std::pair<char, QString>> entries;
        if (descriptor >= 0 && state.cutEnd < 0) {
            for (const QString &pending : state.unwrittenBeginnings)
                entries.emplace_back(kBeginning, pending);
            for (const QString &pending : state.unwrittenFiles) {
                if (known.files.count(pending) != 0)
                    entries.emplace_back(kAdd, pending);
            }
            state.unwrittenBeginnings.clear();
            state.unwrittenFiles.clear();
        }
        const bool changed = !keep && changes(known);
        if (changed) {
            if (beginning)
                known.addBeginning(place);
            else if (listed)
                known.add(place);
            else
                known.takeOff(place);
            entries.emplace_back(beginning ? kBeginning : listed ? kAdd : kTakeOff, place);
        }
        if (changed && descriptor < 0 && state.waits.busy) {
            std::set<QString> &unwritten = beginning ? state.unwrittenBeginnings : state.unwrittenFiles;
            unwritten.insert(place);
        }
        bool added = false;
        for (const auto &[sign, path] : entries) {
            if (descriptor < 0)
                break;
            const QByteArray entry = encodedEntry(sign, path);
            std::set<QString> &unwritten = sign == kBeginning ? state.unwrittenBeginnings : state.unwrittenFiles;
            // Nothing is added after a cut line that could not be mended.
            if (state.cutEnd < 0 && writeWholly(descriptor, entry)) {
                added = true;
                ++known.lines;
                state.taken += entry.size();
                ::fstat(descriptor, &state.file);
                unwritten.erase(path);
                continue;
            }
            const int error = state.cutEnd < 0 ? errno : 0;
            // Cut back to the old end: the list holds whole entries only.
            while (state.cutEnd < 0 && ::ftruncate(descriptor, off_t(state.taken)) != 0 && errno == EINTR) {
            }
            if (sign != kTakeOff)
                unwritten.insert(path);
            else
                unwritten.erase(path);
            if (!state.appendFailureTold) {
                state.appendFailureTold = true;
                told.push_back(
                    {kRefusedTitle,
                     QStringLiteral("The list of files written from a page's text, %1, could not be added to (%2).")
                         .arg(state.readFrom,
                              error ? systemError(error) : QStringLiteral("its last entry is cut short"))});
            }
        }
        // Taken-off entries pile up: the list is written anew once they
        // are most of it, so that its size stays in proportion to the
        // files it names.
        if (added && known.lines > 2 * known.entries() + kSpareLines && known.lines > state.compactAfter)
            state.compact(state.readFrom);
        if (descriptor >= 0)
            ::close(descriptor);
    }
    tellFound(told);
}

jovString PageTextFileList::problem()
{
    std::vector<Told> told;
    QString problem;
    {
        const std::lock_guard<std::mutex> guard(mState->mutex);
        mState->sync(false, &told);
        problem = mState->refused ? mState->problem : QString();
    }
    tellFound(told);
    return jovString(problem);
}

} // namespace pagefiles
} // namespace jovTools
