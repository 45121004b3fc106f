// Zipping and unzipping folders and files, and refusing archives whose
// entries would be written outside the destination folder.
#include "jovTools/events/Listener.h"
#include "jovTools/values/jovDataHolder.h"
#include "jovTools/files/jovZipUtils.h"

#include "TestSupport.h"

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using jovTools::jovString;
using jovTools::jovZipUtils;

namespace {

// One entry for makeArchive to write. The name goes in without any tidying, so it can hold "..",
// backslashes or an absolute path. For a link the content is the path the link points to, as in
// {"hop", "/", true}.
struct ArchiveEntry
{
    QString name;
    QByteArray content;
    bool link = false; // stored with the file type bits of a symbolic link
};

// Writes an archive holding exactly these entries, names as given; stored
// entries keep their bytes as they are, so a test can damage them in place.
bool makeArchive(const QString &path, const std::vector<ArchiveEntry> &entries, bool stored = false)
{
    QuaZip zip(path);
    if (!zip.open(QuaZip::mdCreate))
        return false;
    for (const ArchiveEntry &entry : entries) {
        QuaZipNewInfo info(entry.name);
        // The upper 16 bits of the external attributes carry the Unix file mode, hence the shift.
        // Octal 0120777 marks a symbolic link and 0100644 a plain file, so a plain entry gets
        // 0x81A40000. Without the link bits an entry would unpack as an ordinary file whose text
        // is a path.
        info.externalAttr = (entry.link ? 0120777u : 0100644u) << 16;
        QuaZipFile file(&zip);
        // Method 0 stores the bytes without compression. With deflate the content would not appear
        // literally in the archive, and a search for it in the raw bytes would fail.
        if (!file.open(QIODevice::WriteOnly, info, nullptr, 0, stored ? 0 : Z_DEFLATED, Z_DEFAULT_COMPRESSION))
            return false;
        file.write(entry.content);
        file.close();
    }
    zip.close();
    // Asked only after close(), because closing writes the archive's central directory and can
    // itself fail.
    return zip.getZipError() == 0;
}

// Gives the entry names sorted, so that a comparison does not depend on the order in which they
// were written. An archive that can't be opened yields one marker name, which keeps it apart from
// an empty archive with its empty list.
QStringList entryNames(const QString &path)
{
    QuaZip zip(path);
    if (!zip.open(QuaZip::mdUnzip))
        return {QStringLiteral("<unreadable>")};
    QStringList names = zip.getFileNameList();
    names.sort();
    return names;
}

// Every file and folder under a folder, as sorted relative paths.
QStringList treeOf(const QString &folder)
{
    QStringList out;
    QDir base(folder);
    // A std::function rather than auto, because the lambda has to call itself by name for the
    // subfolders.
    std::function<void(const QString &)> walk = [&](const QString &dir) {
        // Hidden brings in names such as ".hidden", and System brings in links whose target is
        // missing. Leaving out "." and ".." keeps the walk from going round in circles or climbing
        // out of the folder.
        for (const QFileInfo &item : QDir(dir).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden
                                                             | QDir::System)) {
            const QString rel = base.relativeFilePath(item.absoluteFilePath());
            // The trailing slash keeps a folder apart from a file of the same name, and matches
            // how folder entries are named in an archive.
            out << (item.isDir() ? rel + "/" : rel);
            // isDir() looks through links, so a link to a folder is listed with a slash, but the
            // walk does not enter it. Otherwise files from outside the folder would show up in the
            // list.
            if (item.isDir() && !item.isSymLink())
                walk(item.absoluteFilePath());
        }
    };
    walk(folder);
    out.sort();
    return out;
}

// Runs the unzip with standard output held back, and hands the text over through printed,
// replacing what was there. A null pointer drops the text.
bool unzipQuietly(const QString &archive, const QString &folder, std::string *printed = nullptr)
{
    testing::internal::CaptureStdout();
    const bool ok = jovZipUtils::unzip(jovString(archive), jovString(folder));
    // The capture has to end on every call, since the test library allows only one capture of
    // standard output at a time.
    const std::string out = testing::internal::GetCapturedStdout();
    if (printed)
        *printed = out;
    return ok;
}

// The counterpart of unzipQuietly. The target may be a folder or a single file, and the archive
// path comes first in both helpers.
bool zipQuietly(const QString &archive, const QString &target, std::string *printed = nullptr)
{
    testing::internal::CaptureStdout();
    const bool ok = jovZipUtils::zip(jovString(archive), jovString(target));
    const std::string out = testing::internal::GetCapturedStdout();
    if (printed)
        *printed = out;
    return ok;
}

// The value of a data holder of the default group, as stored.
std::string zipHolder(const char *id)
{
    jovTools::jovDataHolder *found = jovTools::jovDataHolder::getDataHolder(jovString(id), jovString(), false);
    // The marker keeps a holder that does not exist apart from one that holds empty text, so a
    // check for "" fails if the holder was never made.
    return found ? std::string(found->getData().toCString()) : std::string("<none>");
}

// Records the names of the zip events it hears, with the error holders as
// they stand when the event arrives.
struct AttemptListener : jovTools::Listener
{
    // Registration happens on construction, so a listener has to exist before the first attempt a
    // test wants recorded.
    AttemptListener()
    {
        registerAsListener(jovString("ZipAttempted"), jovString("ALL_MODELS"));
        registerAsListener(jovString("UnzipAttempted"), jovString("ALL_MODELS"));
    }
    void listen(ListenerEvent event, void *) override
    {
        heard.push_back(std::string(event.getEventId().toCString()));
        // The event id itself is among the arguments, so an event that carries nothing else counts
        // as 1.
        argumentCount.push_back(int(event.getArgs().size()));
        // The holder is read here and not at the end of the test, because the next attempt of the
        // same kind overwrites it.
        errorsSeen.push_back(event.isEvent(jovString("ZipAttempted")) ? zipHolder("ZipError") : zipHolder("UnzipError"));
    }
    // The three vectors grow together, one element per event, so one index describes the same
    // event in each.
    std::vector<std::string> errorsSeen;
    std::vector<std::string> heard;
    std::vector<int> argumentCount;
};

// Gives each test a temporary folder of its own, which is removed together with the fixture. Tests
// name their files relative to it through path() and put().
class ZipUtils : public ::testing::Test
{
protected:
    // A fatal failure here makes the test library skip the test body, so no test runs without a
    // usable folder.
    void SetUp() override { ASSERT_TRUE(mDir.isValid()); }
    QString path(const QString &relative) const { return mDir.filePath(relative); }
    // ASSERT_TRUE needs a function returning void. It leaves only put(), so after a failed write
    // the test is marked as failed but carries on.
    void put(const QString &relative, const QByteArray &bytes) const
    {
        ASSERT_TRUE(testsupport::writeAll(path(relative), bytes)) << relative.toStdString();
    }
    QTemporaryDir mDir;
};

} // namespace

TEST_F(ZipUtils, FolderTreeRoundTrip)
{
    // The length is given because the data starts with a zero byte. Without it the array would end
    // there and be empty.
    const QByteArray binary("\x00\x01\xff\x00zz", 6);
    put("src/a.txt", "alpha");
    put("src/sub/b.txt", "beta");
    put("src/sub/deeper/c.bin", binary);
    put("src/.hidden", "kept");
    // A folder without files can only survive the round trip if it has an entry of its own,
    // "empty/" in the list below.
    ASSERT_TRUE(QDir().mkpath(path("src/empty")));

    std::string printed;
    ASSERT_TRUE(zipQuietly(path("out.zip"), path("src"), &printed));
    EXPECT_EQ(printed, "Zip attempted for file: " + path("src").toStdString() + "  success: true\n");
    // Names are relative to the zipped folder, so "src" itself does not appear in them.
    EXPECT_EQ(entryNames(path("out.zip")),
              QStringList({".hidden", "a.txt", "empty/", "sub/", "sub/b.txt", "sub/deeper/", "sub/deeper/c.bin"}));

    // Neither "dest" nor "dest/nested" exists yet, so unzipping has to create both levels.
    ASSERT_TRUE(unzipQuietly(path("out.zip"), path("dest/nested"), &printed));
    EXPECT_EQ(printed, "Unzip attempted for file: " + path("out.zip").toStdString() + "  success: true\n");
    // This compares names only, which is why the contents of two files are checked separately
    // below.
    EXPECT_EQ(treeOf(path("dest/nested")), treeOf(path("src")));
    EXPECT_EQ(testsupport::readAll(path("dest/nested/sub/deeper/c.bin")), binary);
    EXPECT_EQ(testsupport::readAll(path("dest/nested/a.txt")), QByteArray("alpha"));
}

TEST_F(ZipUtils, SingleFileIsStoredUnderItsOwnName)
{
    put("deep/folder/notes.txt", "only me");
    // The neighbour shows that only the named file is taken, not its folder.
    put("deep/folder/other.txt", "not me");
    ASSERT_TRUE(zipQuietly(path("one.zip"), path("deep/folder/notes.txt")));
    EXPECT_EQ(entryNames(path("one.zip")), QStringList({"notes.txt"}));

    ASSERT_TRUE(unzipQuietly(path("one.zip"), path("x")));
    EXPECT_EQ(testsupport::readAll(path("x/notes.txt")), QByteArray("only me"));
}

TEST_F(ZipUtils, ArchiveWrittenInsideTheZippedFolderDoesNotHoldItself)
{
    put("src/a.txt", "a");
    // The archive is created within the very folder being listed, so it could turn up as one of
    // its own entries.
    ASSERT_TRUE(zipQuietly(path("src/self.zip"), path("src")));
    EXPECT_EQ(entryNames(path("src/self.zip")), QStringList({"a.txt"}));
}

TEST_F(ZipUtils, ExistingFilesInTheDestinationAreReplaced)
{
    ASSERT_TRUE(makeArchive(path("a.zip"), {{"f.txt", "new"}}));
    // The old text is longer than the new on purpose: writing over it without truncating would
    // leave "new and longer" instead of "new".
    put("dest/f.txt", "old and longer");
    put("dest/keep.txt", "untouched");
    ASSERT_TRUE(unzipQuietly(path("a.zip"), path("dest")));
    EXPECT_EQ(testsupport::readAll(path("dest/f.txt")), QByteArray("new"));
    EXPECT_EQ(testsupport::readAll(path("dest/keep.txt")), QByteArray("untouched"));
}

TEST_F(ZipUtils, DamagedEntryLeavesTheDestinationAsItWas)
{
    // The sound entry comes first and the damaged one second, so a file that was already unpacked
    // would be noticed when the second fails. The entries are stored uncompressed so that the text
    // can be found in the raw bytes.
    ASSERT_TRUE(makeArchive(path("bad.zip"), {{"f.txt", "new first"}, {"sub/g.txt", "SECOND-ENTRY-CONTENT"}}, true));
    QByteArray bytes = testsupport::readAll(path("bad.zip"));
    const int at = bytes.indexOf("SECOND-ENTRY-CONTENT");
    ASSERT_GE(at, 0);
    // One byte is swapped for another, which leaves sizes and offsets right. Only the checksum can
    // reveal the change.
    bytes[at] = 'X'; // the entry's checksum no longer matches
    put("bad.zip", bytes);
    put("dest/f.txt", "old first");
    // Sets known permissions, so that the later successful unzip can be seen to keep them when it
    // replaces the file.
    ASSERT_TRUE(QFile::setPermissions(path("dest/f.txt"), QFile::ReadOwner | QFile::WriteOwner));

    EXPECT_FALSE(unzipQuietly(path("bad.zip"), path("dest")));
    EXPECT_NE(zipHolder("UnzipError").find("Damaged zip entry"), std::string::npos) << zipHolder("UnzipError");
    EXPECT_EQ(testsupport::readAll(path("dest/f.txt")), QByteArray("old first"));
    EXPECT_EQ(treeOf(path("dest")), QStringList({"f.txt"})) << "no partial file, temporary file or new folder";

    // a whole archive replaces the file, keeping its permissions, and leaves nothing else behind
    ASSERT_TRUE(makeArchive(path("good.zip"), {{"f.txt", "new first"}, {"sub/g.txt", "second"}}, true));
    ASSERT_TRUE(unzipQuietly(path("good.zip"), path("dest")));
    EXPECT_EQ(testsupport::readAll(path("dest/f.txt")), QByteArray("new first"));
    EXPECT_EQ(testsupport::readAll(path("dest/sub/g.txt")), QByteArray("second"));
    // QFile::permissions() also reports flags for the current user, which would upset an exact
    // comparison. The mask keeps just the owner, group and other bits.
    const int ownerGroupOther = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther
                                | QFile::ExeOther;
    EXPECT_EQ(int(QFile::permissions(path("dest/f.txt"))) & ownerGroupOther, QFile::ReadOwner | QFile::WriteOwner);
    EXPECT_EQ(treeOf(path("dest")), QStringList({"f.txt", "sub/", "sub/g.txt"}));

    // a destination the failed unzip had to make is taken away again
    EXPECT_FALSE(unzipQuietly(path("bad.zip"), path("fresh/dest")));
    // Checks the outer folder, so both levels made for "fresh/dest" have to be gone, not only the
    // inner one.
    EXPECT_FALSE(QFileInfo::exists(path("fresh")));
}

TEST_F(ZipUtils, EmptyArchiveUnzipsToAnEmptyFolder)
{
    ASSERT_TRUE(makeArchive(path("empty.zip"), {}));
    // No entries is a success and not an error, and the destination is still created.
    EXPECT_TRUE(unzipQuietly(path("empty.zip"), path("dest")));
    EXPECT_TRUE(QFileInfo(path("dest")).isDir());
    EXPECT_TRUE(treeOf(path("dest")).isEmpty());
}

TEST_F(ZipUtils, HarmlessOddNamesStayInside)
{
    // A leading "./" is dropped, a doubled slash counts as one, and a backslash separates folders,
    // so "w\c.txt" becomes "c.txt" in the folder "w".
    ASSERT_TRUE(makeArchive(path("odd.zip"), {{"./a.txt", "a"}, {"d//b.txt", "b"}, {"w\\c.txt", "c"}}));
    ASSERT_TRUE(unzipQuietly(path("odd.zip"), path("dest")));
    EXPECT_EQ(treeOf(path("dest")), QStringList({"a.txt", "d/", "d/b.txt", "w/", "w/c.txt"}));
}

TEST_F(ZipUtils, FailuresAreReportedAsFalse)
{
    put("garbage.zip", QByteArray(300, 'g'));
    put("plainfile", "x");
    ASSERT_TRUE(makeArchive(path("good.zip"), {{"f.txt", "f"}}));
    struct Case
    {
        // Each case carries the call to make and the printed line up to the result. The loop
        // appends the "  success: false" ending that they share.
        const char *name;
        std::function<bool(std::string *)> call;
        std::string printedStart;
    };
    // The printed path is the archive for unzip but the target for zip. With an empty path nothing
    // follows "file: " except the result.
    const std::vector<Case> cases = {
        {"unzip missing archive", [&](std::string *p) { return unzipQuietly(path("missing.zip"), path("d1"), p); },
         "Unzip attempted for file: " + path("missing.zip").toStdString()},
        {"unzip non-archive", [&](std::string *p) { return unzipQuietly(path("garbage.zip"), path("d2"), p); },
         "Unzip attempted for file: " + path("garbage.zip").toStdString()},
        {"unzip onto a file", [&](std::string *p) { return unzipQuietly(path("good.zip"), path("plainfile"), p); },
         "Unzip attempted for file: " + path("good.zip").toStdString()},
        {"unzip empty path", [&](std::string *p) { return unzipQuietly(QString(), path("d3"), p); },
         "Unzip attempted for file: "},
        {"zip missing target", [&](std::string *p) { return zipQuietly(path("z1.zip"), path("nothing"), p); },
         "Zip attempted for file: " + path("nothing").toStdString()},
        {"zip into missing folder",
         [&](std::string *p) { return zipQuietly(path("no/such/dir/z2.zip"), path("plainfile"), p); },
         "Zip attempted for file: " + path("plainfile").toStdString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::string printed;
        EXPECT_FALSE(c.call(&printed));
        EXPECT_EQ(printed, c.printedStart + "  success: false\n");
    }
    EXPECT_FALSE(QFileInfo::exists(path("d2/f.txt")));
}

// ---------------------------------------------------------------------------
// Archives that try to write outside the destination.

TEST_F(ZipUtils, EntriesLeavingTheDestinationAreRefused)
{
    const QString outside = path("outside.txt");
    const QString outsideDir = path("elsewhere");
    ASSERT_TRUE(QDir().mkpath(outsideDir));
    struct Case
    {
        const char *name;
        std::vector<ArchiveEntry> entries;
        // A place outside the destination that this case aims at. It stays empty where only the
        // checks shared by all cases apply.
        QString mustNotExist;
    };
    // All cases begin with a harmless "ok.txt". Code that checked each entry only as it reached it
    // would have written that file before meeting the bad one.
    const std::vector<Case> cases = {
        {"parent step", {{"ok.txt", "ok"}, {"../outside.txt", "evil"}}, outside},
        {"parent step after folder", {{"ok.txt", "ok"}, {"sub/../../outside.txt", "evil"}}, outside},
        {"backslash parent step", {{"ok.txt", "ok"}, {"..\\outside.txt", "evil"}}, outside},
        {"absolute path", {{"ok.txt", "ok"}, {outside, "evil"}}, outside},
        {"drive path", {{"ok.txt", "ok"}, {"C:/outside.txt", "evil"}}, QString()},
        {"link to outside then through it",
         {{"ok.txt", "ok"}, {"hop", outsideDir.toUtf8(), true}, {"hop/planted.txt", "evil"}},
         outsideDir + "/planted.txt"},
        {"link entry alone", {{"ok.txt", "ok"}, {"hop", "/", true}}, QString()},
    };
    int round = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString archive = path(QString("hostile%1.zip").arg(round));
        // The number goes up only here, after the archive name has used it, so both names of a
        // case share it: "hostile0.zip" goes with "dest0/inner".
        const QString dest = path(QString("dest%1/inner").arg(round++));
        ASSERT_TRUE(makeArchive(archive, c.entries));
        std::string printed;
        EXPECT_FALSE(unzipQuietly(archive, dest, &printed));
        EXPECT_EQ(printed, "Unzip attempted for file: " + archive.toStdString() + "  success: false\n");
        if (!c.mustNotExist.isEmpty()) {
            EXPECT_FALSE(QFileInfo::exists(c.mustNotExist));
        }
        // From "dest0/inner" the entry "../outside.txt" would land in "dest0", one level above the
        // destination, and this is the place looked at here.
        EXPECT_FALSE(QFileInfo::exists(dest + "/../outside.txt"));
        // The whole archive is refused before anything is written.
        EXPECT_FALSE(QFileInfo::exists(dest + "/ok.txt"));
        EXPECT_FALSE(QFileInfo(dest + "/hop").isSymLink());
    }
    EXPECT_TRUE(treeOf(outsideDir).isEmpty());
}

TEST_F(ZipUtils, LinkAlreadyInTheDestinationIsNotFollowed)
{
    const QString outsideDir = path("elsewhere");
    ASSERT_TRUE(QDir().mkpath(outsideDir));
    ASSERT_TRUE(QDir().mkpath(path("dest")));
    // Here the link is on disk beforehand and the entry name "hop/planted.txt" looks harmless, so
    // checking names alone would not catch it. The folders on the way have to be examined too.
    ASSERT_TRUE(QFile::link(outsideDir, path("dest/hop")));
    // The link may be made before its target exists. The put() below then creates the target under
    // its own path.
    ASSERT_TRUE(QFile::link(path("victim.txt"), path("dest/file-link")));
    put("victim.txt", "precious");

    ASSERT_TRUE(makeArchive(path("through.zip"), {{"hop/planted.txt", "evil"}}));
    EXPECT_FALSE(unzipQuietly(path("through.zip"), path("dest")));
    EXPECT_TRUE(treeOf(outsideDir).isEmpty());

    // Now the entry's own name is the link. Opening it for writing would replace the contents of
    // "victim.txt".
    ASSERT_TRUE(makeArchive(path("onto.zip"), {{"file-link", "evil"}}));
    EXPECT_FALSE(unzipQuietly(path("onto.zip"), path("dest")));
    EXPECT_EQ(testsupport::readAll(path("victim.txt")), QByteArray("precious"));
}

TEST_F(ZipUtils, EveryAttemptIsBroadcastToAllModels)
{
    put("src/a.txt", "a");
    AttemptListener listener;
    EXPECT_TRUE(zipQuietly(path("a.zip"), path("src")));
    EXPECT_FALSE(unzipQuietly(path("missing.zip"), path("dest")));
    EXPECT_TRUE(unzipQuietly(path("a.zip"), path("dest")));
    EXPECT_FALSE(zipQuietly(path("b.zip"), path("missing")));
    // Failed attempts are announced just like successful ones, in the order of the calls. The ids
    // arrive in lower case although the listener registered them in mixed case.
    EXPECT_EQ(listener.heard, std::vector<std::string>({"zipattempted", "unzipattempted", "unzipattempted",
                                                        "zipattempted"}));
    // Only the event id, no arguments.
    EXPECT_EQ(listener.argumentCount, std::vector<int>({1, 1, 1, 1}));
}

TEST_F(ZipUtils, ResultDataHolders)
{
    put("src/a.txt", "a");
    AttemptListener listener;

    EXPECT_FALSE(unzipQuietly(path("missing.zip"), path("dest")));
    // The file holder is set even when the attempt fails, so a reader can tell which archive the
    // error belongs to.
    EXPECT_EQ(zipHolder("UnzipFile"), path("missing.zip").toStdString());
    EXPECT_NE(zipHolder("UnzipError"), "");

    ASSERT_TRUE(zipQuietly(path("a.zip"), path("src")));
    EXPECT_EQ(zipHolder("ZipTarget"), path("src").toStdString()); // the target, not the archive
    EXPECT_EQ(zipHolder("ZipError"), "");

    // A success clears the text an earlier failure left.
    ASSERT_TRUE(unzipQuietly(path("a.zip"), path("dest")));
    EXPECT_EQ(zipHolder("UnzipFile"), path("a.zip").toStdString());
    EXPECT_EQ(zipHolder("UnzipError"), "");

    EXPECT_FALSE(zipQuietly(path("b.zip"), path("missing")));
    EXPECT_EQ(zipHolder("ZipTarget"), path("missing").toStdString());
    EXPECT_NE(zipHolder("ZipError"), "");

    ASSERT_TRUE(makeArchive(path("evil.zip"), {{"../evil.txt", "x"}}));
    EXPECT_FALSE(unzipQuietly(path("evil.zip"), path("dest")));
    // The error text quotes the entry name as it stands in the archive, including the "..".
    EXPECT_NE(zipHolder("UnzipError").find("../evil.txt"), std::string::npos);

    // Listeners read the outcome of the attempt that raised the event.
    ASSERT_EQ(listener.errorsSeen.size(), 5u);
    // The indexes follow the five attempts above: missing archive, zip, unzip, missing target,
    // refused archive. So 0, 3 and 4 hold a text, while 1 and 2 are empty.
    EXPECT_NE(listener.errorsSeen[0], "");
    EXPECT_EQ(listener.errorsSeen[1], "");
    EXPECT_EQ(listener.errorsSeen[2], "");
    EXPECT_NE(listener.errorsSeen[3], "");
    EXPECT_NE(listener.errorsSeen[4], "");
}
