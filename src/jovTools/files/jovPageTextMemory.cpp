#include "jovTools/files/jovPageTextMemory.h"

#include "jovTools/files/jovFileUtils.h"
#include "jovTools/files/jovPageTextFileList.h"
#include "jovTools/files/jovSaveFile.h"

#include <QCryptographicHash>
#include <QFile>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <utility>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace jovTools {
namespace pagefiles {

namespace {

constexpr size_t kMostTexts = 100000;
constexpr int kKeyBytes = 16;
// "k", the key in hexadecimal, a newline.
constexpr int kKeyLine = 2 + 2 * kKeyBytes;
// A digest in hexadecimal, a newline.
constexpr int kTextLine = 17;

const char *const kRefusedTitle = "Page texts memory refused";
const char *const kHeldTitle = "Page texts memory held";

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

QByteArray keyLine(const QByteArray &key)
{
    return "k" + key.toHex() + "\n";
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

// Digests, sorted.
class Digests
{
public:
    bool holds(quint64 digest) const { return std::binary_search(mSorted.begin(), mSorted.end(), digest); }
    // False when it was there already.
    bool insert(quint64 digest)
    {
        const auto at = std::lower_bound(mSorted.begin(), mSorted.end(), digest);
        if (at != mSorted.end() && *at == digest)
            return false;
        mSorted.insert(at, digest);
        return true;
    }
    size_t size() const { return mSorted.size(); }
    void clear() { mSorted = std::vector<quint64>(); }

private:
    std::vector<quint64> mSorted;
};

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
        std::vector<Told> told;
        {
            const std::lock_guard<std::mutex> guard(mMutex);
            if (mOwnKey.isEmpty())
                mOwnKey = newKey();
            if (!mFull && mOwn.insert(digestOf(mOwnKey, text)) && mOwn.size() > kMostTexts) {
                mFull = true;
                mOwn.clear();
            }
            const int descriptor = sync(true, &told);
            if (!mFileKey.isEmpty() && !mRefused) {
                const quint64 digest = digestOf(mFileKey, text);
                if (!mKept.holds(digest) && mPending.size() < kMostTexts)
                    mPending.push_back(digest);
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
        std::vector<Told> told;
        bool held = false;
        {
            const std::lock_guard<std::mutex> guard(mMutex);
            held = mFull || (!mOwnKey.isEmpty() && mOwn.holds(digestOf(mOwnKey, text)));
            if (!held) {
                sync(false, &told);
                // What cannot be told is a page's.
                held = mRefused || mWaits.unjudged || (!mFileKey.isEmpty() && mKept.holds(digestOf(mFileKey, text)));
            }
        }
        tellFound(told);
        return held;
    }

    jovString problem()
    {
        std::vector<Told> told;
        QString problem;
        {
            const std::lock_guard<std::mutex> guard(mMutex);
            sync(false, &told);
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
        mLines = 0;
        mPresent = false;
        mTaken = 0;
        mCutEnd = -1;
        mRefused = false;
        mProblem.clear();
        mWaits = LockWaits();
    }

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

    // Brings what is known up to what the file holds. With `forChange` the
    // file is opened to be added to (made, with a key, when missing), and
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
        if (mRefused || !forChange) {
            ::close(own.descriptor);
            return -1;
        }
        return own.descriptor;
    }

    // Takes in what was added to the locked file since it was last read (the
    // whole file when it is another one now). Added to (`writable`), a file
    // without its key is given one and a cut last line is cut off.
    void takeIn(int descriptor, const struct stat &info, bool writable, const QString &at, std::vector<Told> *told)
    {
        QByteArray bytes;
        const auto cannotRead = [&] {
            refuse(at, QStringLiteral("it cannot be read (%1)").arg(QString::fromLocal8Bit(std::strerror(errno))),
                   told);
        };
        // Another file, or the same made anew (its key is another).
        bool anew = !mPresent || info.st_dev != mFile.st_dev || info.st_ino != mFile.st_ino || info.st_size < mTaken;
        if (!anew) {
            if (!readAt(descriptor, 0, kKeyLine, &bytes))
                return cannotRead();
            anew = bytes != keyLine(mFileKey);
        }
        if (anew) {
            mFileKey.clear();
            mKept.clear();
            mLines = 0;
            mTaken = 0;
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
                // No key yet, or one cut short: nothing was added after it.
                if (writable) {
                    const QByteArray key = newKey();
                    if (::ftruncate(descriptor, 0) != 0 || !writeWholly(descriptor, keyLine(key)))
                        return; // tried again at the next text
                    mFileKey = key;
                    mTaken = kKeyLine;
                    ::fstat(descriptor, &mFile);
                } else {
                    mCutEnd = info.st_size;
                }
                return;
            }
            const QByteArray line = bytes.left(end);
            if (end + 1 != kKeyLine || line[0] != 'k' || !isHex(line.mid(1)))
                return refuse(at, QStringLiteral("its first line is no key"), told);
            mFileKey = QByteArray::fromHex(line.mid(1));
            from = end + 1;
        }
        for (int end = bytes.indexOf('\n', from); end >= 0 && end <= lastNewline; end = bytes.indexOf('\n', from)) {
            const QByteArray line = bytes.mid(from, end - from);
            if (line.size() != kTextLine - 1 || !isHex(line))
                return refuse(at, QStringLiteral("its line %1 is of no known form").arg(mLines + 2), told);
            mKept.insert(line.toULongLong(nullptr, 16));
            ++mLines;
            from = end + 1;
        }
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

    // Adds the texts not in the file yet at its end (locked); written anew
    // with the last texts once it holds too many.
    void addPending(int descriptor)
    {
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
        if (mLines > qint64(2 * kMostTexts))
            writeAnew(descriptor);
    }

    void writeAnew(int descriptor)
    {
        QByteArray bytes;
        if (!readAt(descriptor, mTaken - qint64(kMostTexts) * kTextLine, mTaken, &bytes))
            return;
        SaveFile file(mReadFrom);
        const QByteArray whole = keyLine(mFileKey) + bytes;
        if (!jovFileUtils::openPrivateFile(file) || file.write(whole) != whole.size() || !file.commit())
            return;
        mKept.clear();
        for (int at = 0; at + kTextLine <= bytes.size(); at += kTextLine)
            mKept.insert(bytes.mid(at, kTextLine - 1).toULongLong(nullptr, 16));
        mLines = qint64(kMostTexts);
        mTaken = whole.size();
        if (::lstat(QFile::encodeName(mReadFrom).constData(), &mFile) != 0)
            mPresent = false;
    }

    std::mutex mMutex;
    std::function<jovString()> mPlace;
    QString mReadFrom;
    bool mStarted = false;
    // This start's texts, under a key of its own (the file may be made anew
    // with another meanwhile); past the most, every text counts.
    QByteArray mOwnKey;
    Digests mOwn;
    bool mFull = false;
    // The file's texts, under its key; and those to add to it.
    QByteArray mFileKey;
    Digests mKept;
    std::vector<quint64> mPending;
    qint64 mLines = 0;
    // The file as it was last read: which file, the bytes of its whole lines
    // read, and with a cut line left in it, where that line ends (else -1).
    bool mPresent = false;
    struct stat mFile {};
    qint64 mTaken = 0;
    qint64 mCutEnd = -1;
    bool mRefused = false;
    QString mProblem;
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
