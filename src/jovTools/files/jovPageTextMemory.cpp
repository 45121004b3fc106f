#include "jovTools/files/jovPageTextMemory.h"

#include "jovTools/files/jovFileUtils.h"
#include "jovTools/files/jovPageTextFileList.h"
#include "jovTools/files/jovSaveFile.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <unordered_set>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace jovTools {
namespace pagefiles {

namespace {

constexpr size_t kMostTexts = 100000;
constexpr int kKeyBytes = 16;
// The first line, and the key's file: a letter, 32 hexadecimal digits, a
// newline.
constexpr int kHeadLine = 2 + 2 * kKeyBytes;
// A digest in hexadecimal, a newline.
constexpr int kTextLine = 17;
// The runs between control characters remembered from each end of a text.
constexpr int kMostRuns = 64;

// The first letters of the first line: the key itself (the earlier form), a
// check of the key kept apart, and the same once texts were let go.
constexpr char kKeyInside = 'k';
constexpr char kChecked = 'c';
constexpr char kOverrun = 'f';

const char *const kRefusedTitle = "Page texts memory refused";
const char *const kHeldTitle = "Page texts memory held";
const char *const kOverrunTitle = "Page texts memory overrun";

quint64 digestOf(const QByteArray &key, const QString &text)
{
    const QByteArray sum = QMessageAuthenticationCode::hash(text.toUtf8(), key, QCryptographicHash::Sha256);
    quint64 value = 0;
    for (int i = 0; i < 8; ++i)
        value = (value << 8) | quint8(sum[i]);
    return value;
}

QByteArray newKey()
{
    QByteArray key(kKeyBytes, Qt::Uninitialized);
    QRandomGenerator::system()->generate(key.begin(), key.end());
    return key;
}

QByteArray keyCheck(const QByteArray &key)
{
    return QMessageAuthenticationCode::hash("page texts memory key", key, QCryptographicHash::Sha256).left(kKeyBytes);
}

QByteArray headLine(char letter, const QByteArray &bytes)
{
    return letter + bytes.toHex() + "\n";
}

QByteArray textLine(quint64 digest)
{
    return QByteArray::number(digest, 16).rightJustified(16, '0') + "\n";
}

bool isHex(const QByteArray &bytes)
{
    return std::all_of(bytes.begin(), bytes.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    });
}

// The digest written in the 16 hexadecimal digits at `hex`; false when they
// are not that.
bool readDigest(const char *hex, quint64 *digest)
{
    quint64 value = 0;
    for (int i = 0; i < kTextLine - 1; ++i) {
        const char c = hex[i];
        const int nibble = c >= '0' && c <= '9'   ? c - '0'
                           : c >= 'a' && c <= 'f' ? c - 'a' + 10
                           : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                  : -1;
        if (nibble < 0)
            return false;
        value = (value << 4) | quint64(nibble);
    }
    *digest = value;
    return true;
}

// The bytes of a head line of that letter ("k": a key), or empty.
QByteArray headBytes(const QByteArray &line, char letter)
{
    if (line.size() != kHeadLine || line[0] != letter || line[kHeadLine - 1] != '\n')
        return QByteArray();
    const QByteArray hex = line.mid(1, kHeadLine - 2);
    return isHex(hex) ? QByteArray::fromHex(hex) : QByteArray();
}

// The control characters a reader may stop at, start anew at or drop: the C0
// and C1 controls and DEL, but for tab and the line breaks (line feed,
// vertical tab, form feed, carriage return, next line).
bool isControl(QChar c)
{
    const ushort u = c.unicode();
    if (u == '\t' || u == '\n' || u == '\v' || u == '\f' || u == '\r' || u == 0x85)
        return false;
    return u < 0x20 || (u >= 0x7f && u <= 0x9f);
}

QString withoutControls(const QString &text)
{
    QString kept;
    for (const QChar c : text) {
        if (!isControl(c))
            kept += c;
    }
    return kept;
}

bool holdsControl(const QString &text)
{
    return std::any_of(text.begin(), text.end(), isControl);
}

// The text and each piece of it another program may keep and offer again
// (see the header).
std::vector<QString> piecesOf(const QString &text)
{
    std::vector<QString> pieces{text};
    std::vector<int> controls;
    for (int i = 0; i < text.size(); ++i) {
        if (isControl(text[i]))
            controls.push_back(i);
    }
    if (controls.empty())
        return pieces;
    pieces.push_back(withoutControls(text));
    pieces.push_back(withoutControls(text.left(controls.back())));
    pieces.push_back(withoutControls(text.mid(controls.front() + 1)));
    std::vector<std::pair<int, int>> runs;
    int from = 0;
    for (const int at : controls) {
        if (at > from)
            runs.emplace_back(from, at);
        from = at + 1;
    }
    if (from < text.size())
        runs.emplace_back(from, text.size());
    for (size_t i = 0; i < runs.size(); ++i) {
        if (i < size_t(kMostRuns) || i + kMostRuns >= runs.size())
            pieces.push_back(text.mid(runs[i].first, runs[i].second - runs[i].first));
    }
    pieces.erase(std::remove_if(pieces.begin(), pieces.end(), [](const QString &piece) { return piece.isEmpty(); }),
                 pieces.end());
    return pieces;
}

// What is asked of a text offered: it, and it without control characters.
std::vector<QString> formsOf(const QString &text)
{
    std::vector<QString> forms{text};
    if (holdsControl(text))
        forms.push_back(withoutControls(text));
    return forms;
}

// Digests, sorted: the newest few thousand apart, sorted too, until they
// are merged in, so that neither one text nor many cost more than in
// proportion.
class Digests
{
public:
    bool holds(quint64 digest) const
    {
        return std::binary_search(mSorted.begin(), mSorted.end(), digest)
               || std::binary_search(mRecent.begin(), mRecent.end(), digest);
    }
    // False when it was there already.
    bool insert(quint64 digest)
    {
        if (std::binary_search(mSorted.begin(), mSorted.end(), digest))
            return false;
        const auto at = std::lower_bound(mRecent.begin(), mRecent.end(), digest);
        if (at != mRecent.end() && *at == digest)
            return false;
        mRecent.insert(at, digest);
        if (mRecent.size() >= kRecent)
            merge();
        return true;
    }
    // Adds them all: a few one by one, many sorted once.
    void insertAll(std::vector<quint64> digests)
    {
        if (digests.size() < kRecent) {
            for (const quint64 digest : digests)
                insert(digest);
            return;
        }
        merge();
        std::sort(digests.begin(), digests.end());
        add(digests);
    }
    size_t size() const { return mSorted.size() + mRecent.size(); }
    void clear()
    {
        mSorted = std::vector<quint64>();
        mRecent.clear();
    }

private:
    static constexpr size_t kRecent = 4096;

    void merge()
    {
        add(mRecent);
        mRecent.clear();
    }
    // Merges the sorted digests in.
    void add(const std::vector<quint64> &digests)
    {
        if (digests.empty())
            return;
        const auto middle = mSorted.insert(mSorted.end(), digests.begin(), digests.end());
        std::inplace_merge(mSorted.begin(), middle, mSorted.end());
        mSorted.erase(std::unique(mSorted.begin(), mSorted.end()), mSorted.end());
    }

    std::vector<quint64> mSorted;
    std::vector<quint64> mRecent;
};

// The key's file, as it is found.
enum class KeyFile { Found, Missing, Refused };

// Reads the key's file: a plain file, never through a link, of one line.
KeyFile readKeyFile(const QString &at, QByteArray *key, QString *why)
{
    const int descriptor =
        ::open(QFile::encodeName(at).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (descriptor < 0) {
        if (errno == ENOENT)
            return KeyFile::Missing;
        *why = errno == ELOOP ? QStringLiteral("its key, %1, is a link").arg(at)
                              : QStringLiteral("its key, %1, cannot be read (%2)")
                                    .arg(at, QString::fromLocal8Bit(std::strerror(errno)));
        return KeyFile::Refused;
    }
    struct stat info {};
    QByteArray bytes;
    const bool plain = ::fstat(descriptor, &info) == 0 && S_ISREG(info.st_mode);
    const bool read = plain && readAt(descriptor, 0, kHeadLine + 1, &bytes);
    ::close(descriptor);
    *key = read ? headBytes(bytes, kKeyInside) : QByteArray();
    if (!key->isEmpty())
        return KeyFile::Found;
    *why = !plain ? QStringLiteral("its key, %1, is not a plain file").arg(at)
                  : QStringLiteral("its key, %1, is of no known form").arg(at);
    return KeyFile::Refused;
}

// Makes the key's file with the key, only where there is none: a whole file
// readable by its owner alone, linked into its place. The key in the file
// (another program's when it made one first) in *key.
KeyFile makeKeyFile(const QString &at, QByteArray *key, QString *why)
{
    const QFileInfo place(at);
    const int folder =
        ::open(QFile::encodeName(place.absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) {
        *why = QStringLiteral("its key, %1, cannot be made (%2)").arg(at, QString::fromLocal8Bit(std::strerror(errno)));
        return KeyFile::Refused;
    }
    const QByteArray name = QFile::encodeName(place.fileName());
    QByteArray temporary;
    const int descriptor = createSaveTemporary(folder, name, 0600, &temporary);
    bool linked = false;
    int error = 0;
    if (descriptor >= 0) {
        if (::fchmod(descriptor, 0600) == 0 && writeWholly(descriptor, headLine(kKeyInside, *key))
            && ::fsync(descriptor) == 0) {
            linked = ::linkat(folder, temporary.constData(), folder, name.constData(), 0) == 0;
        }
        error = errno;
        ::unlinkat(folder, temporary.constData(), 0);
        ::close(descriptor);
    } else {
        error = errno;
    }
    ::close(folder);
    if (linked)
        return KeyFile::Found;
    if (error == EEXIST)
        return readKeyFile(at, key, why);
    *why = QStringLiteral("its key, %1, cannot be made (%2)").arg(at, QString::fromLocal8Bit(std::strerror(error)));
    return KeyFile::Refused;
}

class Memory
{
public:
    void setPlace(std::function<jovString()> place)
    {
        const std::lock_guard<std::mutex> guard(mMutex);
        mPlace = std::move(place);
        mStarted = false;
    }

    void reread()
    {
        const std::lock_guard<std::mutex> guard(mMutex);
        mStarted = false;
        mOwnKey.clear();
        mOwn.clear();
        mFull = false;
        forgetFile();
    }

    void remember(const QString &text)
    {
        if (text.isEmpty())
            return;
        const std::vector<QString> pieces = piecesOf(text);
        std::vector<Told> told;
        {
            const std::lock_guard<std::mutex> guard(mMutex);
            if (mOwnKey.isEmpty())
                mOwnKey = newKey();
            for (const QString &piece : pieces) {
                if (!mFull && mOwn.insert(digestOf(mOwnKey, piece)) && mOwn.size() > kMostTexts) {
                    mFull = true;
                    mOwn.clear();
                }
            }
            const int descriptor = sync(true, &told);
            if (!mRefused && mFileKey.isEmpty())
                keyWhileHeld();
            if (!mRefused && !mFileKey.isEmpty()) {
                for (const QString &piece : pieces)
                    note(digestOf(mFileKey, piece));
            }
            if (descriptor >= 0) {
                addPending(descriptor);
                ::close(descriptor);
            }
        }
        tellFound(told);
    }

    bool remembered(const QString &text)
    {
        if (text.isEmpty())
            return false;
        const std::vector<QString> forms = formsOf(text);
        std::vector<Told> told;
        bool held = false;
        {
            const std::lock_guard<std::mutex> guard(mMutex);
            held = mFull;
            for (const QString &form : forms)
                held = held || (!mOwnKey.isEmpty() && mOwn.holds(digestOf(mOwnKey, form)));
            if (!held) {
                syncForQuestion(&told);
                // What cannot be told is a page's.
                held = mRefused || mOverrun || mWaits.unjudged;
                for (const QString &form : forms)
                    held = held || (!mFileKey.isEmpty() && mKept.holds(digestOf(mFileKey, form)));
            }
        }
        tellFound(told);
        return held;
    }

    void writePending()
    {
        std::vector<Told> told;
        {
            const std::lock_guard<std::mutex> guard(mMutex);
            if (mStarted && (!mPending.empty() || mLetGo)) {
                // The last wait for it ran out: at the quit it is waited for
                // once more.
                mWaits.busy = false;
                syncForQuestion(&told);
            }
        }
        tellFound(told);
    }

    jovString problem()
    {
        std::vector<Told> told;
        QString problem;
        {
            const std::lock_guard<std::mutex> guard(mMutex);
            syncForQuestion(&told);
            problem = mRefused ? mProblem : QString();
        }
        tellFound(told);
        return jovString(problem);
    }

private:
    void forgetFile()
    {
        mFileKey.clear();
        mKept.clear();
        mPending.clear();
        mSession.clear();
        mSessionFull = false;
        mLetGo = false;
        mLines = 0;
        mPresent = false;
        mHead.clear();
        mTaken = 0;
        mCutEnd = -1;
        mRefused = false;
        mOverrun = false;
        mOverrunTold = false;
        mProblem.clear();
        mWaits = LockWaits();
    }

    QString keyPlace() const { return mReadFrom + QStringLiteral(".key"); }

    void refuse(const QString &at, const QString &why, std::vector<Told> *told)
    {
        mRefused = true;
        mKept.clear();
        mProblem = QStringLiteral("The memory of the texts pages put on the clipboard, %1, is refused: %2. It is kept "
                                  "as it is, and until it can be read every text another program offers counts as a "
                                  "page's.")
                       .arg(at, why);
        told->push_back({kRefusedTitle, mProblem});
    }

    // A digest of a text of this start under the file's key: kept for the
    // file (and through its writing anew), added when it is next locked.
    void note(quint64 digest)
    {
        if (!mSessionFull && mSession.insert(digest) && mSession.size() > kMostTexts) {
            mSessionFull = true;
            mSession.clear();
        }
        if (mKept.holds(digest))
            return;
        if (mPending.size() < kMostTexts)
            mPending.push_back(digest);
        else
            mLetGo = true;
    }

    // The file's key while another program holds the file, so that a text
    // remembered meanwhile is kept: from the key's file, or from the file of
    // the earlier form, or made when there is no file yet. Empty where none
    // can be had (the text is then let go, and the file marked).
    void keyWhileHeld()
    {
        if (mReadFrom.isEmpty())
            return;
        QByteArray key;
        QString why;
        KeyFile found = readKeyFile(keyPlace(), &key, &why);
        if (found == KeyFile::Missing) {
            QByteArray head;
            const int descriptor = ::open(QFile::encodeName(mReadFrom).constData(),
                                          O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
            struct stat info {};
            if (descriptor >= 0 && ::fstat(descriptor, &info) == 0 && S_ISREG(info.st_mode))
                readAt(descriptor, 0, kHeadLine, &head);
            if (descriptor >= 0)
                ::close(descriptor);
            key = headBytes(head, kKeyInside);
            if (!key.isEmpty()) {
                found = KeyFile::Found;
            } else if (descriptor >= 0 ? head.isEmpty() && S_ISREG(info.st_mode) : errno == ENOENT) {
                key = newKey();
                found = makeKeyFile(keyPlace(), &key, &why);
            }
        }
        if (found == KeyFile::Found)
            mFileKey = key;
        else
            mLetGo = true;
    }

    // A question: the file brought up to date, and the texts it could not
    // take yet added to it.
    void syncForQuestion(std::vector<Told> *told)
    {
        sync(false, told);
        if (mPending.empty() && !mLetGo)
            return;
        const int descriptor = sync(true, told);
        if (descriptor >= 0) {
            addPending(descriptor);
            ::close(descriptor);
        }
    }

    // Brings what is known up to what the file holds. With `forChange` the
    // file is opened to be added to (made, with its key, when missing), and
    // its descriptor is given back locked for the caller to close; else -1.
    int sync(bool forChange, std::vector<Told> *told)
    {
        const QString at = mPlace ? mPlace().toQString() : QString();
        if (!mStarted || at != mReadFrom) {
            forgetFile();
            mStarted = true;
            mReadFrom = at;
        }
        if (at.isEmpty() || mRefused)
            return -1;
        if (!forChange) {
            // The question of every read: a stat, and the file is read only
            // when it changed.
            struct stat now {};
            const QByteArray name = QFile::encodeName(at);
            if (::lstat(name.constData(), &now) != 0 && errno == ENOENT) {
                mWaits.unjudged = false;
                return -1;
            }
            if (mPresent && unchangedSinceRead(now, mFile, mCutEnd >= 0 ? mCutEnd : mTaken)) {
                mWaits.unjudged = false;
                return -1;
            }
        }
        const OwnFile own = openOwnFile(at, forChange, &mWaits, kHeldTitle,
                                        "The memory of the texts pages put on the clipboard, %1, is held by another "
                                        "program: until it is let go, every text another program offers counts as a "
                                        "page's.",
                                        told);
        if (own.result == OwnFile::Refused)
            refuse(at, own.why, told);
        if (own.result != OwnFile::Locked)
            return -1;
        takeIn(own.descriptor, own.info, forChange, at, told);
        if (mOverrun && !mOverrunTold) {
            mOverrunTold = true;
            told->push_back({kOverrunTitle,
                             QStringLiteral("The memory of the texts pages put on the clipboard, %1, had to let go of "
                                            "texts a page put there (a page put more there than it keeps): every text "
                                            "another program offers counts as a page's.")
                                 .arg(at)});
        }
        if (mRefused || !forChange) {
            ::close(own.descriptor);
            return -1;
        }
        return own.descriptor;
    }

    // The key of a file whose first line checks it: the key's file's, or
    // refused.
    bool takeCheckedKey(const QByteArray &check, const QString &at, std::vector<Told> *told)
    {
        QByteArray key = mFileKey;
        QString why;
        if (key.isEmpty() || keyCheck(key) != check) {
            const KeyFile found = readKeyFile(keyPlace(), &key, &why);
            if (found == KeyFile::Missing)
                why = QStringLiteral("its key, %1, is missing").arg(keyPlace());
            else if (found == KeyFile::Found && keyCheck(key) != check)
                why = QStringLiteral("its key, %1, is another").arg(keyPlace());
            if (!why.isEmpty()) {
                refuse(at, why, told);
                return false;
            }
        }
        takeKey(key);
        return true;
    }

    // The file's key from now on. What this start noted under another key
    // (found while the file was held) cannot be kept: let go.
    void takeKey(const QByteArray &key)
    {
        if (!mFileKey.isEmpty() && mFileKey != key) {
            mLetGo = mLetGo || !mPending.empty() || mSession.size() > 0;
            mPending.clear();
            mSession.clear();
            mSessionFull = true;
        }
        mFileKey = key;
    }

    // Takes in what was added to the locked file since it was last read (the
    // whole file when it is another one now). Added to (`writable`), a file
    // without its first line is given one and a cut last line is cut off.
    void takeIn(int descriptor, const struct stat &info, bool writable, const QString &at, std::vector<Told> *told)
    {
        QByteArray bytes;
        const auto cannotRead = [&] {
            refuse(at, QStringLiteral("it cannot be read (%1)").arg(QString::fromLocal8Bit(std::strerror(errno))),
                   told);
        };
        // Another file, or the same made anew (its first line is another).
        bool anew = !mPresent || info.st_dev != mFile.st_dev || info.st_ino != mFile.st_ino || info.st_size < mTaken;
        if (!anew) {
            if (!readAt(descriptor, 0, kHeadLine, &bytes))
                return cannotRead();
            anew = bytes != mHead;
        }
        if (anew) {
            mKept.clear();
            mHead.clear();
            mLines = 0;
            mTaken = 0;
            mOverrun = false;
        }
        mPresent = true;
        mFile = info;
        mCutEnd = -1;
        if (info.st_size > mTaken && !readAt(descriptor, mTaken, info.st_size, &bytes))
            return cannotRead();
        if (info.st_size <= mTaken)
            bytes.clear();
        const int lastNewline = bytes.lastIndexOf('\n');
        int from = 0;
        if (mTaken == 0) {
            const int end = bytes.indexOf('\n');
            if (end < 0) {
                // No first line yet, or one cut short: nothing was added
                // after it.
                if (writable)
                    begin(descriptor, at, told);
                else
                    mCutEnd = info.st_size;
                return;
            }
            const QByteArray line = bytes.left(end + 1);
            const QByteArray inside = headBytes(line, kKeyInside);
            const QByteArray checked = headBytes(line, kChecked);
            const QByteArray overrun = headBytes(line, kOverrun);
            if (!inside.isEmpty())
                takeKey(inside);
            else if (checked.isEmpty() && overrun.isEmpty())
                return refuse(at, QStringLiteral("its first line is no key"), told);
            else if (!takeCheckedKey(checked.isEmpty() ? overrun : checked, at, told))
                return;
            mOverrun = !overrun.isEmpty();
            mHead = line;
            from = end + 1;
        }
        std::vector<quint64> digests;
        digests.reserve(size_t(std::max(0, lastNewline - from + 1) / kTextLine));
        for (int end = bytes.indexOf('\n', from); end >= 0 && end <= lastNewline; end = bytes.indexOf('\n', from)) {
            quint64 digest = 0;
            if (end - from != kTextLine - 1 || !readDigest(bytes.constData() + from, &digest))
                return refuse(at, QStringLiteral("its line %1 is of no known form").arg(mLines + 2), told);
            digests.push_back(digest);
            ++mLines;
            from = end + 1;
        }
        mKept.insertAll(std::move(digests));
        mTaken += from;
        if (from == bytes.size())
            return;
        // The last line was cut short: left out, and cut off before a text
        // is added after it.
        if (!writable || ::ftruncate(descriptor, off_t(mTaken)) != 0)
            mCutEnd = info.st_size;
        else
            ::fstat(descriptor, &mFile);
    }

    // Gives the locked file, empty or cut in its first line, its first line:
    // the check of the key from the key's file (made when missing).
    void begin(int descriptor, const QString &at, std::vector<Told> *told)
    {
        QByteArray key;
        QString why;
        KeyFile found = readKeyFile(keyPlace(), &key, &why);
        if (found == KeyFile::Missing) {
            key = mFileKey.isEmpty() ? newKey() : mFileKey;
            found = makeKeyFile(keyPlace(), &key, &why);
        }
        if (found != KeyFile::Found)
            return refuse(at, why, told);
        const QByteArray head = headLine(kChecked, keyCheck(key));
        if (::ftruncate(descriptor, 0) != 0 || !writeWholly(descriptor, head))
            return; // tried again at the next text
        takeKey(key);
        mHead = head;
        mTaken = kHeadLine;
        ::fstat(descriptor, &mFile);
    }

    // Adds the texts not in the file yet at its end (locked); written anew
    // once it holds too many, is of the earlier form, or this start let go
    // of texts it cannot keep there.
    void addPending(int descriptor)
    {
        // Without its first line (it could not be written) nothing is added.
        if (mHead.isEmpty())
            return;
        for (const quint64 digest : mPending) {
            if (mKept.holds(digest))
                continue;
            if (!writeWholly(descriptor, textLine(digest))) {
                // Cut back to the old end: the file holds whole lines only.
                while (::ftruncate(descriptor, off_t(mTaken)) != 0 && errno == EINTR) {
                }
                break;
            }
            mKept.insert(digest);
            mTaken += kTextLine;
            ++mLines;
        }
        mPending.clear();
        ::fstat(descriptor, &mFile);
        const bool tooMany = mLines > qint64(2 * kMostTexts);
        if (tooMany || mHead.startsWith(kKeyInside) || (mLetGo && !mOverrun))
            writeAnew(descriptor, tooMany);
    }

    // Writes the file anew (locked) with the check of its key first, its key
    // in the key's file; with `cut`, with this start's digests and the
    // newest others, the most in all. Marked as overrun when this start lets
    // go of texts of its own.
    void writeAnew(int descriptor, bool cut)
    {
        // Its key goes to the key's file first (the file of the earlier form
        // reads as it is until then); a key's file of another key is left
        // as it is, and so is the file.
        QByteArray key = mFileKey;
        QString why;
        KeyFile found = readKeyFile(keyPlace(), &key, &why);
        if (found == KeyFile::Missing)
            found = makeKeyFile(keyPlace(), &key, &why);
        if (found != KeyFile::Found || key != mFileKey)
            return;
        QByteArray bytes;
        if (!readAt(descriptor, kHeadLine, mTaken, &bytes))
            return;
        std::vector<quint64> lines;
        lines.reserve(size_t(bytes.size() / kTextLine));
        for (int at = 0; at + kTextLine <= bytes.size(); at += kTextLine) {
            quint64 digest = 0;
            readDigest(bytes.constData() + at, &digest);
            lines.push_back(digest);
        }
        bool letGo = mLetGo;
        if (cut) {
            // The newest first: each digest once, this start's all, the
            // others while there is room.
            std::unordered_set<quint64> seen;
            seen.reserve(lines.size());
            std::vector<bool> keep(lines.size(), false);
            std::vector<size_t> others;
            size_t own = 0;
            for (size_t i = lines.size(); i-- > 0;) {
                if (!seen.insert(lines[i]).second)
                    continue;
                if (mSession.holds(lines[i])) {
                    keep[i] = true;
                    ++own;
                } else {
                    others.push_back(i);
                }
            }
            const size_t room = own < kMostTexts ? kMostTexts - own : 0;
            for (size_t n = 0; n < others.size() && n < room; ++n)
                keep[others[n]] = true;
            // What this start no longer tracks may be among those left out.
            letGo = letGo || (mSessionFull && others.size() > room);
            std::vector<quint64> kept;
            for (size_t i = 0; i < lines.size(); ++i) {
                if (keep[i])
                    kept.push_back(lines[i]);
            }
            lines.swap(kept);
        }
        const bool overrun = mOverrun || letGo;
        QByteArray whole = headLine(overrun ? kOverrun : kChecked, keyCheck(mFileKey));
        whole.reserve(kHeadLine + int(lines.size()) * kTextLine);
        for (const quint64 digest : lines)
            whole += textLine(digest);
        SaveFile file(mReadFrom);
        if (!jovFileUtils::openPrivateFile(file) || file.write(whole) != whole.size() || !file.commit())
            return;
        mKept.clear();
        mKept.insertAll(lines);
        mLines = qint64(lines.size());
        mHead = whole.left(kHeadLine);
        mTaken = whole.size();
        mOverrun = overrun;
        mLetGo = false;
        if (::lstat(QFile::encodeName(mReadFrom).constData(), &mFile) != 0)
            mPresent = false;
    }

    std::mutex mMutex;
    std::function<jovString()> mPlace;
    QString mReadFrom;
    bool mStarted = false;
    // This start's texts, under a key of its own (it holds also when the
    // file cannot be read); past the most, every text counts.
    QByteArray mOwnKey;
    Digests mOwn;
    bool mFull = false;
    // The file's texts, under its key; and those to add to it.
    QByteArray mFileKey;
    Digests mKept;
    std::vector<quint64> mPending;
    // This start's texts under the file's key, kept when the file is cut;
    // past the most, no longer tracked.
    Digests mSession;
    bool mSessionFull = false;
    // This start let go of texts of its own it could not keep: the file is
    // to be marked as overrun.
    bool mLetGo = false;
    qint64 mLines = 0;
    // The file as it was last read: which file, its first line, the bytes
    // of its whole lines read, and with a cut line left in it, where that
    // line ends (else -1).
    bool mPresent = false;
    struct stat mFile {};
    QByteArray mHead;
    qint64 mTaken = 0;
    qint64 mCutEnd = -1;
    bool mRefused = false;
    QString mProblem;
    // The file is marked as overrun (told once).
    bool mOverrun = false;
    bool mOverrunTold = false;
    // How the waits for the file's lock went.
    LockWaits mWaits;
};

Memory &memory()
{
    static Memory *texts = new Memory();
    return *texts;
}

} // namespace

void setPageTextMemory(std::function<jovString()> place)
{
    memory().setPlace(std::move(place));
}

void rememberPageText(const QString &text)
{
    memory().remember(text);
}

bool rememberedPageText(const QString &text)
{
    return memory().remembered(text);
}

QString pageClipboardText(const QString &text)
{
    return holdsControl(text) ? withoutControls(text) : text;
}

void writePendingPageTexts()
{
    memory().writePending();
}

void rereadPageTextMemory()
{
    memory().reread();
}

jovString pageTextMemoryProblem()
{
    return memory().problem();
}

} // namespace pagefiles
} // namespace jovTools
