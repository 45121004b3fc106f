/*
 * Runs jovTextFile's whole-text calls, its stream object and the writer thread against real files
 * in a temporary folder. A typical test stores bytes with make or names a target with path, makes
 * one call, then compares the return value, the text handed back and the bytes that content finds
 * on disk. Stored samples supply the wrapped and enciphered forms, and referenceUnwrap undoes the
 * compressed wrapper without jovTextFile's help. The tag replacer, the current folder, the umask
 * and the file size limit belong to the whole process, so whoever changes one has to put it back.
 */
#include "jovTools/files/jovTextFile.h"
#include "jovTools/files/jovTextFileThread.h"

#include "SaveNeighbours.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <zlib.h>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

using jovTools::jovString;
using jovTools::jovTextFile;

namespace {

#ifdef Q_OS_UNIX
// The mask can only be read by setting another, so it is 0 between the two calls. Nothing else in
// the process may create files in that moment, or they would get wider permissions than the user
// asked for.
mode_t currentUmask()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}
#endif

// The last letter lies outside ASCII and takes two bytes in UTF-8, so the key has five characters
// but six bytes. A conversion to a narrower character set on the way would change it, and the
// enciphered samples would no longer open.
const QByteArray kKey = QString::fromUtf8("k3y-\u03a9").toUtf8();

QByteArray textFileFixture(const char *name)
{
    return testsupport::readAll(testsupport::fixturePath(QString("files/") + name));
}

// Independent reader of the compressed wrapper.
QByteArray referenceUnwrap(const QByteArray &wrapped)
{
    const QByteArray open = "<Compressed>", close = "</Compressed>";
    // Failures come back as readable text instead of an empty array, so a failed comparison in a
    // test prints the reason.
    if (!wrapped.startsWith(open) || !wrapped.endsWith(close))
        return "not a wrapper";
    const QByteArray z = QByteArray::fromBase64(wrapped.mid(open.size(), wrapped.size() - open.size() - close.size()));
    // The decoded body starts with the plain length in four bytes, high byte first, as qCompress
    // writes it: 00 00 01 02 means 258. The cast to quint8 comes before the shift because a plain
    // char above 127 could be negative and would fill the higher bits.
    const uLong n = (uLong(quint8(z[0])) << 24) | (uLong(quint8(z[1])) << 16) | (uLong(quint8(z[2])) << 8)
                    | uLong(quint8(z[3]));
    QByteArray plain(int(n), '\0');
    // Going in, len is the room in the buffer. A stream that unpacks to more than the stated
    // length therefore fails, and a shorter one leaves NUL bytes at the end, which the caller's
    // comparison shows up.
    uLongf len = n;
    if (uncompress(reinterpret_cast<Bytef *>(plain.data()), &len, reinterpret_cast<const Bytef *>(z.constData() + 4),
                   uLong(z.size() - 4))
        != Z_OK)
        return "not a zlib stream";
    return plain;
}

// GoogleTest builds a new fixture object for each test, so each starts with an empty folder of its
// own, which is removed with the object. The helpers take names relative to that folder.
class TextFile : public ::testing::Test
{
protected:
    QTemporaryDir tmp;
    QString qpath(const QString &rel) const { return tmp.path() + "/" + rel; }
    jovString path(const QString &rel) const { return jovString(qpath(rel)); }
    // An ASSERT leaves only the function it stands in. If the write fails, the test is marked as
    // failed but carries on after the call to make.
    void make(const QString &rel, const QByteArray &bytes) const
    {
        ASSERT_TRUE(testsupport::writeAll(qpath(rel), bytes));
    }
    QByteArray content(const QString &rel) const { return testsupport::readAll(qpath(rel)); }
    // Some tests install a replacer that captures the fixture. It has to go before the fixture
    // does, or a later test's call would run it on a destroyed object.
    void TearDown() override { jovTextFile::setDataTagReplacer(nullptr); }
};

} // namespace

// The wrapper counts only at the very first byte: one blank or line break in front makes the whole
// file plain text. A key given for a plain file is ignored, and a wrapped file read without the
// key it needs comes back as stored, with success.
TEST_F(TextFile, ReadsPlainAndWrappedFiles)
{
    const QByteArray plain = textFileFixture("plain.txt");
    const QByteArray compressed = textFileFixture("compressed.txt");
    const QByteArray enciphered = textFileFixture("enciphered_compressed.txt");
    const struct {
        const char *what;
        QByteArray stored;
        QByteArray key;
        bool ok;
        // Compared as a number, so the values of TextState are fixed here too: 1 plain, 2
        // compressed or still enciphered, 3 deciphered with the key, 4 failed.
        int state;
        QByteArray text;
    } cases[] = {
        {"plain", plain, "", true, 1, plain},
        {"plain read with a key", plain, kKey, true, 1, plain},
        {"line ends", "a\r\nb\r\n", "", true, 1, "a\nb\n"},
        {"compressed", compressed, "", true, 2, plain},
        {"percent-encoded markers", textFileFixture("compressed_percent.txt"), "", true, 2, plain},
        {"blank before the wrapper", " " + compressed, "", true, 1, " " + compressed},
        {"line break before the wrapper", "\n" + compressed, "", true, 1, "\n" + compressed},
        {"enciphered, right key", enciphered, kKey, true, 3, plain},
        {"enciphered, SHA-1 digest", textFileFixture("enciphered_sha1.txt"), kKey, true, 3, plain},
        {"enciphered, no key: kept as stored", enciphered, "", true, 2, enciphered},
        {"enciphered, wrong key", enciphered, "wrong", false, 4, ""},
        {"enciphered, damaged checksum", textFileFixture("enciphered_bad_checksum.txt"), kKey, false, 4, ""},
        {"damaged compressed body", "<Compressed>AAAAB3hedA==</Compressed>", "", false, 4, ""},
        {"marker only", "<Compressed", "", false, 4, ""},
        {"empty file", "", "", false, 4, ""},
    };
    for (const auto &c : cases) {
        make("in.txt", c.stored);
        // The old text shows that a failed read of an existing file empties the result: the rows
        // with state 4 expect "" and not "stale".
        jovString p = path("in.txt"), text("stale");
        jovTextFile::TextState state = jovTextFile::TS_PLAIN;
        EXPECT_EQ(jovTextFile::readTextFromFile(p, &text, jovString(c.key), &state), c.ok) << c.what;
        EXPECT_EQ(int(state), c.state) << c.what;
        EXPECT_EQ(text.toByteArray(), c.text) << c.what;
    }
}

TEST_F(TextFile, ReadFailsOnMissingFileAndDropsFilePrefix)
{
    // Unlike a file that is there but cannot be decoded, a missing file leaves the caller's text
    // as it was. Only the return value and the state tell of the failure.
    jovString missing = path("missing.txt"), text("untouched");
    jovTextFile::TextState state = jovTextFile::TS_PLAIN;
    EXPECT_FALSE(jovTextFile::readTextFromFile(missing, &text, "", &state));
    EXPECT_EQ(state, jovTextFile::TS_ERROR);
    EXPECT_EQ(text, jovString("untouched"));

    make("a.txt", "hello");
    jovString url = jovString("file://") + path("a.txt");
    EXPECT_TRUE(jovTextFile::readTextFromFile(url, &text, "", nullptr));
    EXPECT_EQ(text, jovString("hello"));
    EXPECT_EQ(url, path("a.txt"));
}

TEST_F(TextFile, WritesPlainCompressedAndEnciphered)
{
    // The length is given because of the NUL inside: 10 bytes up to the first line end, then 9
    // more. Without it the array would stop at the NUL, after 14 bytes.
    const QByteArray plain = QByteArray("line one\r\nline\0two\n", 19);
    {
        jovString p = path("plain.txt"), text(plain);
        EXPECT_TRUE(jovTextFile::writeTextToFile(p, text, false, "", ""));
        EXPECT_EQ(content("plain.txt"), plain) << "written byte for byte";
    }
    {
        jovString p = path("z.txt"), text(plain);
        EXPECT_TRUE(jovTextFile::writeTextToFile(p, text, true, "", ""));
        // The call replaces the caller's text with the wrapped form. Anyone who needs the plain
        // text afterwards must keep a copy, which is why each block here builds its own.
        EXPECT_EQ(text.toByteArray(), content("z.txt")) << "the caller's text holds what was written";
        EXPECT_EQ(referenceUnwrap(content("z.txt")), plain);
    }
    {
        jovString p = path("e.txt"), text(plain), back;
        EXPECT_TRUE(jovTextFile::writeTextToFile(p, text, false, kKey, "")) << "a key turns compression on";
        EXPECT_TRUE(content("e.txt").startsWith("<CompressedEncrypted>"));
        EXPECT_TRUE(jovTextFile::readTextFromFile(p, &back, jovString(kKey), nullptr));
        // The CR LF survives inside a wrapper, while a file stored plain has it turned into LF
        // when read.
        EXPECT_EQ(back.toByteArray(), plain);
    }
}

// The fourth argument is the key to write under, the last one the key the given text is already
// wrapped with. When they differ, the text is unwrapped with the old key first and then wrapped
// anew.
TEST_F(TextFile, RewritesWrappedTextUnderNewKey)
{
    const QByteArray stored = textFileFixture("enciphered_compressed.txt");
    const QByteArray plain = textFileFixture("plain.txt");
    {
        jovString p = path("same.txt"), text(stored);
        EXPECT_TRUE(jovTextFile::writeTextToFile(p, text, true, jovString(kKey), jovString(kKey)));
        EXPECT_EQ(content("same.txt"), stored) << "same key: stored as it is";
    }
    {
        // Text that is already compressed must not be wrapped a second time when no key is
        // involved on either side.
        jovString p = path("compressed.txt"), text(textFileFixture("compressed.txt"));
        EXPECT_TRUE(jovTextFile::writeTextToFile(p, text, true, "", ""));
        EXPECT_EQ(content("compressed.txt"), textFileFixture("compressed.txt"));
    }
    {
        // The result is checked by reading it back under the new key, since what counts is that
        // "other" now opens it and the plain text is unchanged.
        jovString p = path("new.txt"), text(stored), back;
        EXPECT_TRUE(jovTextFile::writeTextToFile(p, text, true, "other", jovString(kKey)));
        EXPECT_TRUE(jovTextFile::readTextFromFile(p, &back, "other", nullptr));
        EXPECT_EQ(back.toByteArray(), plain);
    }
    {
        // With an empty new key the cipher goes but the compression stays, so the file must open
        // with referenceUnwrap, which knows no keys.
        jovString p = path("plainnow.txt"), text(stored), back;
        EXPECT_TRUE(jovTextFile::writeTextToFile(p, text, true, "", jovString(kKey)));
        EXPECT_EQ(referenceUnwrap(content("plainnow.txt")), plain);
    }
}

TEST_F(TextFile, FailedRewriteKeepsTheStoredFile)
{
    // A wrapped text that the old key cannot undo must not turn into an empty file.
    const QByteArray stored = textFileFixture("enciphered_compressed.txt");
    // The file needs content beforehand: had it been missing or empty, a write that emptied it
    // would go unnoticed.
    make("keep.txt", "previous good content");
    jovString p = path("keep.txt"), text(stored);
    EXPECT_FALSE(jovTextFile::writeTextToFile(p, text, true, "new", "not the old key"));
    EXPECT_EQ(content("keep.txt"), QByteArray("previous good content"));
}

TEST_F(TextFile, WriteCreatesFoldersAndHandlesPaths)
{
    // None of the three folders exists yet, so the write has to make the whole chain and not just
    // the last one.
    jovString nested = path("a/b/c/out.txt"), text("x");
    EXPECT_TRUE(jovTextFile::writeTextToFile(nested, text));
    EXPECT_EQ(content("a/b/c/out.txt"), QByteArray("x"));

    jovString url = jovString("file://") + path("u/out.txt");
    EXPECT_TRUE(jovTextFile::writeTextToFile(url, text));
    EXPECT_EQ(url, path("u/out.txt"));
    EXPECT_EQ(content("u/out.txt"), QByteArray("x"));

    // A name without a folder part is taken relative to the current folder, so the process moves
    // into the temporary one for this call.
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(tmp.path()));
    jovString bare("bare.txt");
    // The result is kept and checked only after the move back. The current folder is shared by the
    // whole process, and the temporary one is about to be deleted.
    const bool ok = jovTextFile::writeTextToFile(bare, text);
    QDir::setCurrent(before);
    EXPECT_TRUE(ok);
    EXPECT_EQ(content("bare.txt"), QByteArray("x"));

    // A folder cannot be made below a regular file, so creating the parents fails here and the
    // write has to report it.
    make("file", "f");
    jovString belowFile = path("file/out.txt");
    EXPECT_FALSE(jovTextFile::writeTextToFile(belowFile, text));
    // A path that names an existing folder is refused, and the folder must still be there
    // afterwards.
    QDir().mkpath(qpath("dir"));
    jovString onDir = path("dir");
    EXPECT_FALSE(jovTextFile::writeTextToFile(onDir, text));
    EXPECT_TRUE(QFileInfo(qpath("dir")).isDir());
}

// Renaming a finished temporary file onto the link's own path would replace the link with a
// regular file and leave real.txt old. The write therefore has to work on the file the link points
// to.
TEST_F(TextFile, WriteThroughLinkKeepsTheLink)
{
    make("real.txt", "old");
    ASSERT_TRUE(QFile::link(qpath("real.txt"), qpath("link.txt")));
    jovString p = path("link.txt"), text("new");
    EXPECT_TRUE(jovTextFile::writeTextToFile(p, text));
    EXPECT_TRUE(QFileInfo(qpath("link.txt")).isSymLink());
    EXPECT_EQ(content("real.txt"), QByteArray("new"));
}

#ifdef Q_OS_UNIX
// A whole-text write replaces its file and removes only what an earlier write
// of the program's own left: the user's files of like names stay, a link of
// the temporary's shape is neither followed nor removed, and the file keeps
// its permissions (a private write closes it to its owner).
TEST_F(TextFile, WriteKeepsTheUsersFilesBesideIt)
{
    const struct
    {
        const char *name;
        bool ownerOnly;
        mode_t before; // 0: no file before
        // Permission bits expected after the write. For a new file they are what the umask leaves
        // of 0666: a mask of 022 gives 0644. The private write ends at 0600 even when the old file
        // was open to others.
        mode_t after;
    } cases[] = {
        {"pond.sim", false, 0640, 0640},
        {"notes.txt", true, 0644, 0600},
        {"new.txt", false, 0, 0666 & ~currentUmask()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir outside;
        const testsupport::SaveNeighbours neighbours(tmp.path(), c.name, outside.path());
        ASSERT_TRUE(neighbours.make());
        if (c.before) {
            make(c.name, "old");
            // The mode is set outright because the umask shapes what make creates, and the row
            // would otherwise depend on the user's settings.
            ASSERT_EQ(::chmod(QFile::encodeName(qpath(c.name)).constData(), c.before), 0);
        }
        jovString p = path(c.name), text("new");
        EXPECT_TRUE(c.ownerOnly ? jovTextFile::writePrivateTextToFile(p, text) : jovTextFile::writeTextToFile(p, text));
        EXPECT_EQ(content(c.name), QByteArray("new"));
        EXPECT_EQ(neighbours.faults(), std::vector<std::string>{});
        struct stat info {};
        ASSERT_EQ(::stat(QFile::encodeName(qpath(c.name)).constData(), &info), 0);
        // st_mode also holds the file type. The mask drops it: 0100640 becomes 0640.
        EXPECT_EQ(info.st_mode & 07777, c.after);
        // The folder is emptied so that one row's neighbours are not taken for the next row's. It
        // has to be made again at the same path, since tmp goes on using it.
        QDir(tmp.path()).removeRecursively();
        QDir().mkpath(tmp.path());
    }
}

TEST_F(TextFile, WriteThatFailsHalfwayLeavesTheOldFile)
{
    // Limit the size of files this process may write, so that the write of
    // a large text fails part of the way through.
    make("good.txt", "the good old content");
    struct rlimit old;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // By default SIGXFSZ ends the process when a write passes the limit. Ignored, it lets the
    // write fail with an error that the code can report.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    // Only the soft limit is lowered, because an ordinary process may raise that again up to the
    // hard one. At 4096 bytes, a text of 100000 starts well and fails later.
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    jovString p = path("good.txt"), text(QByteArray(100000, 'y'));
    const bool ok = jovTextFile::writeTextToFile(p, text);
    // Limit and handler go back before the first check, since both hold for the whole process and
    // the test runner may write files of its own.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(ok);
    EXPECT_EQ(content("good.txt"), QByteArray("the good old content"));
    // Hidden files are listed as well, so a leftover temporary file with a leading dot would show.
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"good.txt"}))
        << "no temporary file is left behind";
}

TEST_F(TextFile, FolderThatTakesNoNewFileMeansNoWriteInPlace)
{
    // The folder cannot take the temporary file, but the file itself could be
    // written: the write fails rather than overwrite the file in place. A
    // folder that takes new files but may not be listed takes the write. Root
    // may write anywhere, so then the write runs in a child without root.
    const struct
    {
        const char *folder;
        // 0555 lets the folder be listed and entered but takes no new file; 0333 takes new files
        // and can be entered but not listed.
        mode_t mode;
        // Also the form in which the child reports: its exit status is 1 for a successful write
        // and 0 for a refused one. 3 stays free for a child that could not give up root.
        int written;
        QByteArray after;
    } cases[] = {
        {"locked", 0555, 0, "the old content"},
        {"unlisted", 0333, 1, "new text"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.folder);
        const QString file = QString(c.folder) + "/doc.txt";
        make(file, "the old content");
        // The file is open to everyone, so in the "locked" row only the folder stands in the way,
        // and a write in place would succeed and be noticed.
        ASSERT_EQ(chmod(qpath(file).toLocal8Bit().constData(), 0666), 0);
        ASSERT_EQ(chmod(qpath(c.folder).toLocal8Bit().constData(), c.mode), 0);
        // QTemporaryDir makes its folder for the owner alone. The child runs as another user and
        // could not even reach the file without this.
        ASSERT_EQ(chmod(tmp.path().toLocal8Bit().constData(), 0755), 0);
        jovString p = path(file), text("new text");
        int written = -1;
        if (geteuid() != 0) {
            written = jovTextFile::writeTextToFile(p, text) ? 1 : 0;
        } else {
            const pid_t child = fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                // The group has to change first: once the user is no longer root, setgid would be
                // refused.
                if (setgid(65534) != 0 || setuid(65534) != 0)
                    _exit(3);
                // The child leaves by _exit, so it neither goes on with the remaining tests nor
                // flushes output buffered before the fork a second time.
                _exit(jovTextFile::writeTextToFile(p, text) ? 1 : 0);
            }
            int status = 0;
            ASSERT_EQ(waitpid(child, &status, 0), child);
            // A child ended by a signal gives -1, which matches no row and so fails the test.
            written = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        // The permissions return before the checks and before the possible skip: listing the
        // folder needs read permission, and the fixture could not clear a locked one.
        chmod(qpath(c.folder).toLocal8Bit().constData(), 0755);
        if (written == 3)
            GTEST_SKIP() << "cannot give up root here";
        EXPECT_EQ(written, c.written);
        EXPECT_EQ(content(file), c.after);
        EXPECT_EQ(QDir(qpath(c.folder)).entryList(QDir::Files | QDir::Hidden), QStringList({"doc.txt"}));
    }
}

// A write that puts a new file in the target's place would turn a device into a regular file. For
// a device the text has to go straight into it.
TEST_F(TextFile, DeviceIsWrittenAndStaysADevice)
{
    jovString p("/dev/null"), text("discarded");
    EXPECT_TRUE(jovTextFile::writeTextToFile(p, text));
    struct stat info;
    ASSERT_EQ(stat("/dev/null", &info), 0);
    EXPECT_TRUE(S_ISCHR(info.st_mode));
}
#endif

TEST_F(TextFile, AppendsWithDataTagsReplaced)
{
    // The replacer sees the path as well as the text. It captures the fixture for the folder's
    // name, which TearDown allows for.
    jovTextFile::setDataTagReplacer([this](const jovString &t) {
        jovString out = t;
        out.Replace(jovString("$$_::Dir_$$"), jovString(tmp.path()));
        out.Replace(jovString("$$_::Name_$$"), jovString("Ada"));
        return out;
    });
    jovString p("$$_::Dir_$$/log.txt");
    EXPECT_TRUE(jovTextFile::appendTextToFile(p, "hello $$_::Name_$$\n"));
    EXPECT_EQ(p, path("log.txt"));
    // The first call has already replaced the tag inside p, so a fresh string is needed to send a
    // tagged path through once more.
    jovString again("$$_::Dir_$$/log.txt");
    EXPECT_TRUE(jovTextFile::appendTextToFile(again, "second\n"));
    EXPECT_EQ(content("log.txt"), QByteArray("hello Ada\nsecond\n"));

    jovString noFolder = path("no/such/folder/x.txt");
    EXPECT_FALSE(jovTextFile::appendTextToFile(noFolder, "x")) << "appending creates no folders";
}

TEST_F(TextFile, StreamWritesAppendsAndReads)
{
    {
        // The stream lives only inside the braces. Its destructor closes the file, so the whole
        // content is on disk when the check below reads it.
        jovTextFile file(path("s.txt"), jovTextFile::WRITE_MODE);
        EXPECT_TRUE(file.isOpen());
        EXPECT_TRUE(file.writeString("one\r\n"));
        EXPECT_TRUE(file.writeString("two"));
    }
    EXPECT_EQ(content("s.txt"), QByteArray("one\r\ntwo"));
    {
        jovTextFile file(path("s.txt"), jovTextFile::APPEND_MODE);
        EXPECT_TRUE(file.writeString("+"));
    }
    EXPECT_EQ(content("s.txt"), QByteArray("one\r\ntwo+"));

    jovTextFile later(path("later.txt"), jovTextFile::READ_MODE);
    // A stream that is not open refuses both writing and reading, and the attempt must not create
    // the file.
    EXPECT_FALSE(later.isOpen());
    EXPECT_FALSE(QFileInfo::exists(qpath("later.txt"))) << "mode 3 opens nothing";
    EXPECT_FALSE(later.writeString("x"));
    jovString out;
    EXPECT_FALSE(later.readString(&out, -1, false));

    // Mode 0 opens the file for reading. Its content is "one\r\ntwo+", and each read goes on where
    // the last one stopped.
    jovTextFile reader(path("s.txt"), 0);
    ASSERT_TRUE(reader.isOpen());
    EXPECT_FALSE(reader.writeString("x"));
    // With true as the last argument one line is read, its line end included and unchanged. With
    // false the count decides: 2 gives "tw", -1 gives all that is left, "o+". At the end of the
    // file the call returns false.
    EXPECT_TRUE(reader.readString(&out, -1, true));
    EXPECT_EQ(out, jovString("one\r\n"));
    EXPECT_TRUE(reader.readString(&out, 2, false));
    EXPECT_EQ(out, jovString("tw"));
    EXPECT_TRUE(reader.readString(&out, -1, false));
    EXPECT_EQ(out, jovString("o+"));
    EXPECT_FALSE(reader.readString(&out, -1, false));
    // Opening for writing empties the file, which the check of s.txt below relies on. Closing a
    // stream that is already closed still counts as success.
    EXPECT_TRUE(reader.openStream(jovTextFile::WRITE_MODE)) << "reopening closes first";
    EXPECT_TRUE(reader.closeStream());
    EXPECT_TRUE(reader.closeStream());
    EXPECT_FALSE(reader.isOpen());
    EXPECT_EQ(content("s.txt"), QByteArray());

    // Like appending, a stream makes no folders; only the whole-text write does.
    jovTextFile missingFolder(path("nope/x.txt"), jovTextFile::WRITE_MODE);
    EXPECT_FALSE(missingFolder.isOpen());
}

TEST_F(TextFile, StreamPathTakesDataTags)
{
    jovTextFile::setDataTagReplacer([this](const jovString &t) {
        jovString out = t;
        out.Replace(jovString("$$_::Dir_$$"), jovString(tmp.path()));
        return out;
    });
    // Tags are replaced while the object is built, so the replacer must be installed first, and
    // getPath gives the replaced path.
    jovTextFile file("$$_::Dir_$$/tagged.txt", jovTextFile::WRITE_MODE);
    EXPECT_EQ(file.getPath(), path("tagged.txt"));
    EXPECT_TRUE(file.writeString("t"));
    // The object lives on to the end of the test, so it is closed by hand before the file is read.
    file.closeStream();
    EXPECT_EQ(content("tagged.txt"), QByteArray("t"));
}

TEST_F(TextFile, PeekFile)
{
    make("p.txt", "  \t\n<a>b");
    // Skipping comes before counting: four blank characters go, then two are taken, giving "<a". A
    // count beyond the end of the file returns what there is.
    const struct { int count; bool skip; QByteArray expected; } cases[] = {
        {2, true, "<a"},
        {2, false, "  "},
        {100, true, "<a>b"},
        {0, false, ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(jovTextFile::peekFile(path("p.txt"), c.count, c.skip).toByteArray(), c.expected) << c.count;
    EXPECT_TRUE(jovTextFile::peekFile(path("missing"), 13, false).IsEmpty());
}

TEST_F(TextFile, FileContainsTextAheadOfStopText)
{
    // Each line is judged by itself: it counts if the text stands ahead of the stop text, or if
    // the line has no stop text. In "</head>X\nmore X here\n" the first line fails and the second
    // succeeds, so a stop text does not end the search. An empty text is found in any line, but an
    // empty file has none, and an empty stop text gives false.
    const struct { QByteArray content; const char *text; const char *stop; bool expected; } cases[] = {
        {"X</head>\n", "X", "</head>", true},
        {"</head>X\n", "X", "</head>", false},
        {"</head>X\nmore X here\n", "X", "</head>", true},
        {"</head>\nX\n", "X", "</head>", true},
        {"X</head>\n", "X", "", false},
        {"nothing\n", "X", "</head>", false},
        {"", "", "</head>", false},
        {"a\n", "", "</head>", true},
    };
    for (const auto &c : cases) {
        make("f.html", c.content);
        EXPECT_EQ(jovTextFile::fileContainsText(path("f.html"), c.text, c.stop), c.expected)
            << c.content.constData() << " / " << c.text << " / " << c.stop;
    }
    make("f.html", "X\n");
    EXPECT_TRUE(jovTextFile::fileContainsText(jovString("file://") + path("f.html"), "X", "</head>"));
    EXPECT_FALSE(jovTextFile::fileContainsText(path("missing"), "X", ""));
}

TEST_F(TextFile, FilesContainTextOverFolder)
{
    make("src/a.html", "</head>MathJax.js\n");
    make("src/b.txt", "<script src=\"MathJax.js\"></head>\n");
    // This file would match on its own. The row for ".html" still expects false, which shows that
    // subfolders are not searched.
    make("src/sub/c.html", "MathJax.js\n");
    // The endings form a list separated by commas, and an empty list takes every file. In a.html
    // the stop text comes first, so true has to come from b.txt.
    const struct { const char *endings; bool expected; } cases[] = {
        {".html", false},
        {".html,.txt", true},
        {"", true},
        {".htm", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(jovTextFile::filesContainText(path("src"), c.endings, "MathJax.js", "</head>"), c.expected)
            << c.endings;
    EXPECT_TRUE(jovTextFile::filesContainText(jovString("file://") + path("src"), ".txt", "MathJax.js", "</head>"));
    EXPECT_FALSE(jovTextFile::filesContainText(path("missing"), "", "MathJax.js", "</head>"));
}

TEST_F(TextFile, DecompressFindsWrapperAnywhere)
{
    const QByteArray plain = textFileFixture("plain.txt");
    const QByteArray compressed = textFileFixture("compressed.txt");
    // Here the wrapper may stand anywhere, unlike in readTextFromFile, and what surrounds it is
    // dropped. A file without one is a failure, not plain text. There is no key to pass, so an
    // enciphered text comes back as stored, with success.
    const struct { const char *what; QByteArray stored; bool ok; QByteArray text; } cases[] = {
        {"wrapper first", compressed, true, plain},
        {"wrapper later", "<?xml?>\n" + compressed + "\n", true, plain},
        {"no wrapper at all", "<a>plain</a>", false, ""},
        {"enciphered, no key", textFileFixture("enciphered_plain.txt"), true, textFileFixture("enciphered_plain.txt")},
        {"empty", "", false, ""},
    };
    for (const auto &c : cases) {
        make("d.xml", c.stored);
        jovString text;
        EXPECT_EQ(jovTextFile::decompressTextFromFile(path("d.xml"), &text), c.ok) << c.what;
        EXPECT_EQ(text.toByteArray(), c.text) << c.what;
    }
}

TEST_F(TextFile, WriterThreadWritesOnlyForWrite)
{
    struct Outcome { bool success = false; QString operation, path; bool signalled = false; };
    const struct { const char *operation; bool written; } cases[] = {{"Write", true}, {"append", false}, {"", false}};
    int i = 0;
    for (const auto &c : cases) {
        // Each row gets a folder of its own that does not exist yet, so a file found there can
        // only come from that row's thread.
        const QString rel = QString("t%1/out.txt").arg(i++);
        Outcome outcome;
        auto *thread = new vornik::jovTextFileThread(c.operation, path(rel), "thread text");
        // The test runs no event loop, so a queued signal would never arrive. A direct connection
        // runs the lambda in the writer thread itself, and wait makes sure it is done before
        // outcome is read.
        QObject::connect(thread, &vornik::jovTextFileThread::textFileOperationFinished, thread,
                         [&outcome](bool ok, QString op, QString p) {
                             outcome = {ok, op, p, true};
                         },
                         Qt::DirectConnection);
        thread->start();
        ASSERT_TRUE(thread->wait(10000));
        // Deleting a QThread that still runs ends the program. On a timeout the ASSERT above
        // therefore returns first and leaves the object alone.
        delete thread;
        // The signal comes even for an operation that writes nothing, then with false. The
        // operation is matched without regard to case and reported in lower case: "Write" comes
        // back as "write".
        EXPECT_TRUE(outcome.signalled);
        EXPECT_EQ(outcome.success, c.written) << c.operation;
        EXPECT_EQ(outcome.operation, QString(c.operation).toLower());
        EXPECT_EQ(outcome.path, qpath(rel));
        EXPECT_EQ(QFileInfo::exists(qpath(rel)), c.written) << c.operation;
        if (c.written) {
            EXPECT_EQ(content(rel), QByteArray("thread text"));
        }
    }
}

TEST_F(TextFile, WriterThreadsToOneFileLeaveOneWholeText)
{
    std::vector<vornik::jovTextFileThread *> threads;
    // Each text has its own letter and its own length, 20000 for 'a' up to 20007 for 'h', so the
    // file's content tells which thread wrote it.
    for (int t = 0; t < 8; ++t)
        threads.push_back(new vornik::jovTextFileThread(
            "write", path("shared.txt"), jovString(QByteArray(20000 + t, char('a' + t)))));
    // All threads start before the first wait, so that their writes can overlap.
    for (auto *t : threads)
        t->start();
    for (auto *t : threads) {
        EXPECT_TRUE(t->wait(10000));
        delete t;
    }
    const QByteArray result = content("shared.txt");
    ASSERT_FALSE(result.isEmpty());
    EXPECT_EQ(result, QByteArray(result.size(), result[0])) << "texts must not interleave";
    // Any of the threads may come last, but its text must be whole: a file of 'd' has to hold
    // 20003 bytes. This catches a text cut short, which the check for a single letter would let
    // through.
    EXPECT_EQ(result.size(), 20000 + (result[0] - 'a'));
}
