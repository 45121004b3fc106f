/*
 * Exercises the helpers of jovFileUtils on real files and checks the disk afterwards through Qt.
 * Tests on the FileUtils fixture lay out a small tree with make, call a helper on a path below the
 * temporary folder, then compare its answer and what the tree holds. Steps within a test can build
 * on one another, so their order matters. The last test needs no tree and compares two standard
 * folders with Qt's.
 */
#include "jovTools/files/jovFileUtils.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using jovTools::jovFileUtils;
using jovTools::jovString;

namespace {

// GoogleTest constructs a new fixture for each test, so each starts with an empty folder of its
// own, which QTemporaryDir deletes with the fixture.
class FileUtils : public ::testing::Test
{
protected:
    QTemporaryDir tmp;

    jovString path(const QString &rel) const { return jovString(tmp.path() + "/" + rel); }
    QString qpath(const QString &rel) const { return tmp.path() + "/" + rel; }
    void make(const QString &rel, const QByteArray &content = "x") const
    {
        // A failed assertion here returns from make alone, and the calling test goes on. Tests
        // pass names such as tree/a/b.txt without making tree/a, so writeAll has to create missing
        // parent folders.
        ASSERT_TRUE(testsupport::writeAll(qpath(rel), content)) << rel.toStdString();
    }
    bool exists(const QString &rel) const { return QFileInfo::exists(qpath(rel)); }
};

QStringList names(const std::vector<jovString> &list)
{
    QStringList out;
    for (const jovString &s : list)
        out << s.toQString();
    return out;
}

} // namespace

TEST_F(FileUtils, ExistsAndIsDir)
{
    make("f.txt");
    QDir().mkpath(qpath("d"));
    // The explicit length 5 keeps the NUL in the fourth path, which must be read only up to it and
    // so still find f.txt.
    const struct { jovString path; bool exists; bool dir; } cases[] = {
        {path("f.txt"), true, false},
        {path("d"), true, true},
        {path("missing"), false, false},
        {jovString(QByteArray(path("f.txt").toByteArray() + QByteArray("\0junk", 5))), true, false},
        {jovString(), false, false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(jovFileUtils::fileExists(c.path), c.exists) << c.path.toCString();
        EXPECT_EQ(jovFileUtils::isDir(c.path), c.dir) << c.path.toCString();
    }
}

TEST_F(FileUtils, CreateDir)
{
    EXPECT_TRUE(jovFileUtils::createDir(path("a/b/c")));
    EXPECT_TRUE(QFileInfo(qpath("a/b/c")).isDir());
    make("file");
    EXPECT_TRUE(jovFileUtils::createDir(path("file"))) << "an existing file counts";
    // A true answer from createDir therefore does not prove that a folder is there.
    EXPECT_TRUE(QFileInfo(qpath("file")).isFile());
    EXPECT_FALSE(jovFileUtils::createDir(path("file/sub"))) << "cannot create below a file";
}

TEST_F(FileUtils, RemoveFilesTreesAndLinks)
{
    make("f.txt");
    make("tree/a/b.txt");
    make("tree/.hidden");
    make("target/keep.txt");
    ASSERT_TRUE(QFile::link(qpath("target"), qpath("link")));

    EXPECT_TRUE(jovFileUtils::remove(path("f.txt")));
    EXPECT_FALSE(exists("f.txt"));
    EXPECT_TRUE(jovFileUtils::remove(path("tree")));
    EXPECT_FALSE(exists("tree"));
    EXPECT_FALSE(jovFileUtils::remove(path("missing")));
    EXPECT_TRUE(jovFileUtils::remove(path("link")));
    // The exists helper follows links, so it would also answer false for a link left dangling;
    // isSymLink looks at the link itself.
    EXPECT_FALSE(QFileInfo(qpath("link")).isSymLink());
    EXPECT_TRUE(exists("target/keep.txt")) << "removing a link must not empty what it points to";

    EXPECT_TRUE(jovFileUtils::removeDirectory(path("missing"))) << "nothing there is no failure";
    make("t2/x/y.txt");
    EXPECT_TRUE(jovFileUtils::removeDirectory(path("t2")));
    EXPECT_FALSE(exists("t2"));
}

TEST_F(FileUtils, Rename)
{
    make("a.txt", "A");
    make("b.txt", "B");
    // The target exists, so nothing may move; the next rename relies on a.txt still being in its
    // place.
    EXPECT_FALSE(jovFileUtils::rename(path("a.txt"), path("b.txt")));
    EXPECT_EQ(testsupport::readAll(qpath("b.txt")), QByteArray("B"));
    EXPECT_TRUE(jovFileUtils::rename(path("a.txt"), path("c.txt")));
    EXPECT_FALSE(exists("a.txt"));
    EXPECT_EQ(testsupport::readAll(qpath("c.txt")), QByteArray("A"));
    make("dir/in.txt");
    EXPECT_TRUE(jovFileUtils::rename(path("dir"), path("moved")));
    EXPECT_TRUE(exists("moved/in.txt"));
    EXPECT_FALSE(jovFileUtils::rename(path("missing"), path("other")));
}

TEST_F(FileUtils, CopyDirectoryMakesFreshCopyOfVisibleTree)
{
    make("src/a", "a");
    make("src/.x", "hidden");
    make("src/sub/deep/b", "b");
    make("src/.hiddendir/c");
    make("dst/old", "old");

    EXPECT_FALSE(jovFileUtils::copyDirectory(path("src"), path("dst"), false));
    EXPECT_TRUE(exists("dst/old"));
    EXPECT_FALSE(exists("dst/a"));

    EXPECT_TRUE(jovFileUtils::copyDirectory(path("src"), path("dst"), true));
    EXPECT_FALSE(exists("dst/old")) << "overwrite replaces the whole destination";
    EXPECT_EQ(testsupport::readAll(qpath("dst/a")), QByteArray("a"));
    EXPECT_EQ(testsupport::readAll(qpath("dst/sub/deep/b")), QByteArray("b"));
    EXPECT_FALSE(exists("dst/.x"));
    EXPECT_FALSE(exists("dst/.hiddendir"));

    EXPECT_TRUE(jovFileUtils::copyDirectory(path("src"), path("new/nested"), false));
    EXPECT_TRUE(exists("new/nested/sub/deep/b"));
    EXPECT_FALSE(jovFileUtils::copyDirectory(path("nosuch"), path("x"), true));
    EXPECT_FALSE(exists("x"));
}

TEST_F(FileUtils, CopyDirectoryRefusesOverlappingTrees)
{
    make("src/a", "a");
    make("outer/inner/b", "b");
    // Each row runs with overwrite on, which replaces an existing destination. In the third,
    // dropping "." and cancelling "x/.." leaves src/y, inside src although src/x does not exist,
    // hence the check on src/y below.
    const struct { const char *source; const char *destination; } cases[] = {
        {"src", "src"},            // would remove the source first
        {"src", "src/copy"},       // would copy into itself without end
        {"src", "src/./x/../y"},   // the same, spelled differently
        {"outer/inner", "outer"},  // removing the destination removes the source
    };
    for (const auto &c : cases) {
        EXPECT_FALSE(jovFileUtils::copyDirectory(path(c.source), path(c.destination), true)) << c.destination;
        EXPECT_EQ(testsupport::readAll(qpath("src/a")), QByteArray("a"));
        EXPECT_EQ(testsupport::readAll(qpath("outer/inner/b")), QByteArray("b"));
        EXPECT_FALSE(exists("src/copy"));
        EXPECT_FALSE(exists("src/y"));
    }
}

TEST_F(FileUtils, CanWriteToDirLeavesNoProbe)
{
    EXPECT_TRUE(jovFileUtils::canWriteToDir(jovString(tmp.path())));
    EXPECT_FALSE(exists("testwrite.file"));

    make("testwrite.file", "someone's data");
    EXPECT_TRUE(jovFileUtils::canWriteToDir(jovString(tmp.path())));
    EXPECT_FALSE(exists("testwrite.file"));

    make("other/precious", "keep me");
    QDir().mkpath(qpath("linked"));
    // A link stands where the probe file goes; writing through it would change a file in another
    // folder.
    ASSERT_TRUE(QFile::link(qpath("other/precious"), qpath("linked/testwrite.file")));
    EXPECT_TRUE(jovFileUtils::canWriteToDir(path("linked")));
    EXPECT_EQ(testsupport::readAll(qpath("other/precious")), QByteArray("keep me"));

    EXPECT_FALSE(jovFileUtils::canWriteToDir(path("missing")));
    EXPECT_FALSE(exists("missing"));
}

TEST_F(FileUtils, GetDirContentsByEndings)
{
    for (const char *f : {"a.png", "b.jpg", "c.PNG", "png", "d.txt", ".e.png"})
        make(QString("list/") + f);
    QDir().mkpath(qpath("list/sub.png"));
    QDir().mkpath(qpath("list/other"));

    // Endings match with case, so c.PNG and the dotless png are left out of the first row. The
    // list is split at commas without trimming: ".png, .jpg" asks for " .jpg", which b.jpg lacks.
    // Empty endings filter nothing, endings apply to folders too (sub.png), and the hidden .e.png
    // appears in no row.
    const struct { bool dirs; bool files; const char *endings; QStringList expected; } cases[] = {
        {false, true, ".png,.jpg", {"a.png", "b.jpg"}},
        {false, true, ".png, .jpg", {"a.png"}},
        {false, true, "", {"a.png", "b.jpg", "c.PNG", "d.txt", "png"}},
        {true, false, "", {"other", "sub.png"}},
        {true, true, ".png", {"a.png", "sub.png"}},
        {false, false, "", {}},
        {false, true, ".gif", {}},
    };
    for (const auto &c : cases) {
        QStringList got = names(jovFileUtils::getDirContents(path("list"), c.dirs, c.files, c.endings));
        got.sort();
        EXPECT_EQ(got, c.expected) << c.endings << " dirs " << c.dirs << " files " << c.files;
    }
    EXPECT_TRUE(jovFileUtils::getDirContents(path("missing"), true, true, "").empty());
    EXPECT_TRUE(jovFileUtils::containsFilesAndDirs(path("list"), false, true));
    QDir().mkpath(qpath("onlydirs/x"));
    // The flags here are files, then folders, the reverse of getDirContents: a folder holding only
    // the folder x gives false for the first and true for the second.
    EXPECT_FALSE(jovFileUtils::containsFilesAndDirs(path("onlydirs"), true, false));
    EXPECT_TRUE(jovFileUtils::containsFilesAndDirs(path("onlydirs"), false, true));
}

TEST_F(FileUtils, LocateFileTriesFoldersInOrder)
{
    const jovString folders = path("A") + "," + path("B");
    // Each folder is searched through its subfolders before the next folder, so A/y wins over B/x
    // though x is listed first. With subfolders given, a file directly in the folder is not
    // preferred: A/i.xml loses to B/y/i.xml.
    const struct { QStringList present; const char *subs; QString expected; } cases[] = {
        {{"A/i.xml", "B/i.xml"}, "", "A/i.xml"},
        {{"B/i.xml"}, "", "B/i.xml"},
        {{"A/y/i.xml", "A/x/i.xml"}, "x,y", "A/x/i.xml"},
        {{"A/y/i.xml", "B/x/i.xml"}, "x,y", "A/y/i.xml"},
        {{"B/y/i.xml", "A/i.xml"}, "x,y", "B/y/i.xml"},
        {{"C/i.xml"}, "", ""},
    };
    for (const auto &c : cases) {
        // The rows share one temporary folder; an A/i.xml left from the first would be found in
        // the second, which expects B/i.xml.
        QDir(qpath("A")).removeRecursively();
        QDir(qpath("B")).removeRecursively();
        QDir(qpath("C")).removeRecursively();
        for (const QString &p : c.present)
            make(p);
        // A failed search must leave the caller's string alone, which this marker shows.
        jovString found("untouched");
        const bool ok = jovFileUtils::locateFile("i.xml", folders, c.subs, &found);
        EXPECT_EQ(ok, !c.expected.isEmpty()) << c.expected.toStdString();
        EXPECT_EQ(found.toQString(), c.expected.isEmpty() ? QString("untouched") : qpath(c.expected));
    }
}

TEST_F(FileUtils, ExpandsCommaSeparatedList)
{
    make("dir/b.xml");
    make("dir/a.xml");
    make("dir/.hidden");
    make("dir/sub/c.xml");
    const jovString list = path("dir") + "," + path("missing.txt");
    const QStringList got = names(jovFileUtils::getAllFilesPathsFromCommaSeparatedDirAndFilePaths(list));
    // The result is not sorted here, so its order counts: a.xml comes first though b.xml was made
    // first. A folder gives only its own visible files, without .hidden or sub/c.xml, and a path
    // that does not exist is passed on as it is.
    EXPECT_EQ(got, QStringList({qpath("dir/a.xml"), qpath("dir/b.xml"), qpath("missing.txt")}));
}

TEST(FileUtilsFolders, TempAndHome)
{
    EXPECT_EQ(jovFileUtils::tempDirectory().toQString(), QDir::tempPath());
    EXPECT_EQ(jovFileUtils::homeDirectory().toQString(), QDir::homePath());
}
