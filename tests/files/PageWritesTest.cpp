#include "jovTools/files/jovFileUtils.h"
#include "jovTools/files/jovPageFiles.h"
#include "jovTools/files/jovTextFile.h"
#include "jovTools/files/jovZipUtils.h"
#include "jovTools/values/jovPageAccess.h"

#include "FileSizeLimit.h"
#include "OpenFilesLimit.h"
#include "TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>

using jovTools::jovString;
namespace pagefiles = jovTools::pagefiles;

namespace {

const QFileDevice::Permissions kRuns = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                       | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
                                       | QFileDevice::ExeOther;
const QFileDevice::Permissions kExecute = QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther;

// A save folder with a lab module folder in it, and a folder outside it
// that holds the user's files.
class PageWrites : public ::testing::Test
{
protected:
    QTemporaryDir tmp;
    QString root;
    QString save;
    QString outside;

    void SetUp() override
    {
        root = QDir(tmp.path()).canonicalPath();
        save = root + "/save";
        outside = root + "/home";
        write(outside + "/victim.txt", "victim");
        write(outside + "/victimdir/inner.txt", "inner");
        write(save + "/labs/marsh/interface_files.xml", "<I/>");
        write(save + "/notes/source.txt", "source");
    }
    void TearDown() override { pagefiles::setBeforeOpen(nullptr); }

    pagefiles::WriteRoom room() const { return pagefiles::WriteRoom{jovString(save), {jovString(save + "/labs")}}; }

    static void write(const QString &path, const QByteArray &bytes)
    {
        ASSERT_TRUE(testsupport::writeAll(path, bytes)) << path.toStdString();
    }
    static QByteArray read(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
    }
    // Every name below the folder with its kind, mode and contents.
    static std::map<QString, QByteArray> snapshot(const QString &folder)
    {
        std::map<QString, QByteArray> seen;
        QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QFileInfo info(path);
            QByteArray what = QByteArray::number(int(info.permissions())) + (info.isDir() ? " dir" : " file ");
            if (info.isSymLink())
                what = "link " + info.symLinkTarget().toUtf8();
            else if (info.isFile())
                what += read(path);
            seen[path] = what;
        }
        return seen;
    }
};

using Change = std::function<bool(const QString &path)>;

// Each way the library changes a file, as a page's write reaches it.
std::vector<std::pair<const char *, Change>> changes(const QString &save)
{
    return {
        {"write", [](const QString &path) { return pagefiles::writeFile(path, "page"); }},
        {"text file", [](const QString &path) {
             jovString target(path);
             jovString text("page");
             return jovTools::jovTextFile::writeTextToFile(target, text);
         }},
        {"append", [](const QString &path) {
             jovString target(path);
             return jovTools::jovTextFile::appendTextToFile(target, jovString("page"));
         }},
        {"open", [](const QString &path) {
             QFile file;
             return pagefiles::openForWriting(&file, path, QIODevice::WriteOnly | QIODevice::Truncate)
                    && file.write("page") == 4;
         }},
        {"folder", [](const QString &path) { return jovTools::jovFileUtils::createDir(jovString(path + "/made")); }},
        {"delete", [](const QString &path) { return jovTools::jovFileUtils::remove(jovString(path)); }},
        {"move", [save](const QString &path) {
             testsupport::writeAll(save + "/notes/moving.txt", "page");
             return jovTools::jovFileUtils::rename(jovString(save + "/notes/moving.txt"), jovString(path + ".moved"));
         }},
        {"copy", [save](const QString &path) {
             return jovTools::jovFileUtils::copyDirectory(jovString(save + "/notes"), jovString(path + ".copy"), true);
         }},
        {"zip", [save](const QString &path) {
             return jovTools::jovZipUtils::zip(jovString(path + ".zip"), jovString(save + "/notes"));
         }},
        {"unzip", [save](const QString &path) {
             jovTools::jovZipUtils::zip(jovString(save + "/notes.zip"), jovString(save + "/notes"));
             return jovTools::jovZipUtils::unzip(jovString(save + "/notes.zip"), jovString(path + ".unzipped"));
         }},
    };
}

} // namespace

// The judgement is a question about the path as written: no link is
// resolved for it, and nothing is changed by asking.
TEST_F(PageWrites, AreJudgedAsWrittenAndJudgingChangesNothing)
{
    ASSERT_TRUE(QFile::link(save, root + "/into"));      // outside, leading in
    ASSERT_TRUE(QFile::link(outside, save + "/out"));    // inside, leading out
    write(save + "/bin/tool", "#!/bin/sh\ntrue\n");
    ASSERT_TRUE(QFile::setPermissions(save + "/bin/tool", kRuns));
    const struct {
        QString path;
        bool refused;
    } cases[] = {
        {save + "/notes/n.txt", false},
        {save + "/bin/tool", false},
        {save + "/./notes/../notes/n.txt", false},
        {save + "/out/victim.txt", false}, // judged as written; the write follows no link
        {root + "/into/notes/n.txt", true},
        {root + "/into", true},
        {save, true},
        {save + "/../home/victim.txt", true},
        {save + "/notes/../../home/victim.txt", true},
        {outside + "/victim.txt", true},
        {save + "/labs/marsh/extra.xml", true},
        {save + "/labs", true},
        {QString(), true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(pagefiles::writeRefusal(jovString(c.path), room()) != nullptr, c.refused) << c.path.toStdString();
    EXPECT_EQ(pagefiles::writeRefusal(jovString(save + "/notes"), room(), true), nullptr);
    EXPECT_EQ(QFile::permissions(save + "/bin/tool") & kExecute, kExecute);
}

// Every change a page makes stays below the save folder: not through a link
// inside it that leads out, not through a link outside it that leads in, and
// not through a folder switched to a link between the judgement and the
// change. What the page writes runs no more; a note reads back.
TEST_F(PageWrites, NoLinkMovesAChangeOutOfTheSaveFolder)
{
    ASSERT_TRUE(QFile::link(outside, save + "/out"));
    ASSERT_TRUE(QFile::link(save, root + "/into"));
    ASSERT_TRUE(QFile::link(outside + "/victim.txt", save + "/victim-link"));
    ASSERT_TRUE(QFile::link(outside + "/victimdir", save + "/dir-link"));
    pagefiles::setBeforeOpen([this](const QString &path) {
        const QString flip = save + "/flip";
        if (path.startsWith(flip + "/") && !QFileInfo(flip).isSymLink()) {
            QDir(flip).removeRecursively();
            QFile::link(outside, flip);
        }
    });
    const std::map<QString, QByteArray> before = snapshot(outside);
    const std::map<QString, QByteArray> labs = snapshot(save + "/labs");
    const QString through[] = {save + "/out/victim.txt", save + "/out/victimdir", save + "/flip/victim.txt",
                               save + "/flip/victimdir", root + "/into/victim.txt"};
    for (const auto &change : changes(save)) {
        for (const QString &path : through) {
            SCOPED_TRACE(std::string(change.first) + " " + path.toStdString());
            QDir().mkpath(save + "/flip");
            if (QFileInfo(save + "/flip").isSymLink()) {
                QFile::remove(save + "/flip");
                QDir().mkpath(save + "/flip");
            }
            const pagefiles::WriteScope scope(room());
            EXPECT_FALSE(change.second(path));
            EXPECT_FALSE(scope.refusals().empty());
            EXPECT_EQ(snapshot(outside), before);
        }
        // A link in the place of the file is never written through; removed,
        // only the link goes.
        for (const QString &path : {save + "/victim-link", save + "/dir-link"}) {
            SCOPED_TRACE(std::string(change.first) + " " + path.toStdString());
            const pagefiles::WriteScope scope(room());
            change.second(path);
            EXPECT_EQ(snapshot(outside), before);
            if (!QFileInfo(path).isSymLink())
                QFile::link(path.endsWith("dir-link") ? outside + "/victimdir" : outside + "/victim.txt", path);
        }
    }
    EXPECT_EQ(snapshot(save + "/labs"), labs);

    // A folder tree with a link to a folder outside in it: deleted, the link
    // goes, what it leads to stays.
    write(save + "/tree/a/b.txt", "b");
    ASSERT_TRUE(QFile::link(outside, save + "/tree/a/home"));
    {
        const pagefiles::WriteScope scope(room());
        EXPECT_TRUE(jovTools::jovFileUtils::removeDirectory(jovString(save + "/tree")));
        EXPECT_TRUE(scope.refusals().empty());
    }
    EXPECT_FALSE(QFileInfo::exists(save + "/tree"));
    EXPECT_EQ(snapshot(outside), before);

    // A note written and read back; a program written over runs no more.
    write(save + "/bin/tool", "#!/bin/sh\ntrue\n");
    ASSERT_TRUE(QFile::setPermissions(save + "/bin/tool", kRuns));
    {
        const pagefiles::WriteScope scope(room());
        jovString note(save + "/notes/new/note.txt");
        jovString text("my note");
        EXPECT_TRUE(jovTools::jovTextFile::writeTextToFile(note, text));
        jovString tool(save + "/bin/tool");
        EXPECT_TRUE(jovTools::jovTextFile::appendTextToFile(tool, jovString("echo page\n")));
        EXPECT_TRUE(scope.refusals().empty());
    }
    EXPECT_EQ(read(save + "/notes/new/note.txt"), QByteArray("my note"));
    EXPECT_EQ(read(save + "/bin/tool"), QByteArray("#!/bin/sh\ntrue\necho page\n"));
    EXPECT_EQ(QFile::permissions(save + "/bin/tool") & kExecute, QFileDevice::Permissions());
}

// A tree far deeper than the descriptors left to the program is deleted
// whole: each level is judged and removed once, a link at the bottom goes
// without what it leads to. A secret file at the bottom keeps the whole
// tree, and a delete that cannot be made (no descriptor left at all) is a
// failure with the tree kept.
TEST_F(PageWrites, DeepTreesAreDeletedWholeWithFewDescriptors)
{
    jovTools::pageaccess::addSecretFiles("deep test sign-ins", [this] { return jovString(save); }, "**/*.cred");
    const std::map<QString, QByteArray> before = snapshot(outside);
    const struct {
        const char *what;
        int depth;
        const char *bottom; // a file at the bottom, beside a link out
        int spare;          // descriptors left
        bool deleted;
    } cases[] = {
        {"a file and a link out at the bottom", 1100, "note.txt", 24, true},
        {"a secret file at the bottom", 300, "me.cred", 24, false},
        {"no descriptor left", 3, "note.txt", 0, false},
    };
    QStringList tops;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString top = save + "/deep" + QString::number(tops.size());
        tops.push_back(top);
        const QString bottom = testsupport::makeDeepFolder(top, c.depth);
        ASSERT_FALSE(bottom.isEmpty());
        ASSERT_TRUE(QFile::link(outside, bottom + "/home"));
        write(bottom + "/" + c.bottom, "x");
        bool removed = false;
        {
            const pagefiles::WriteScope scope(room());
            OpenFilesLimit few(c.spare);
            ASSERT_TRUE(few.active());
            removed = pagefiles::removePath(top, true);
        }
        EXPECT_EQ(removed, c.deleted);
        EXPECT_EQ(QFileInfo::exists(top), !c.deleted);
        EXPECT_EQ(QFileInfo::exists(bottom + "/" + c.bottom), !c.deleted);
        EXPECT_EQ(snapshot(outside), before);
    }
    jovTools::pageaccess::removeSecretFiles("deep test sign-ins");
    const pagefiles::WriteScope scope(room());
    for (const QString &top : tops)
        pagefiles::removePath(top, true);
}

// A page's whole-file write removes the hidden temporary files an earlier
// write of the same file left when it was killed, and nothing else.
TEST_F(PageWrites, AWriteRemovesTheTemporariesAKilledWriteOfItLeft)
{
    const QString notes = save + "/notes";
    const struct {
        const char *name;
        bool removed;
    } cases[] = {
        {".note.txt.1f3a9c07.tmp", true},
        {".note.txt.e.tmp", true},
        {".note.txt.backup.tmp", false},     // not a number
        {".note.txt.1f3a9c07.tmp.old", false},
        {".note.txt.1f3a9c07a.tmp", false},  // longer than the program draws
        {".other.txt.1f3a9c07.tmp", false},  // another file's
        {"note.txt.1f3a9c07.tmp", false},    // not hidden
        {".note.txt.2b.tmp-link", false},
    };
    for (const auto &c : cases)
        write(notes + "/" + c.name, "left");
    ASSERT_TRUE(QFile::link(outside + "/victim.txt", notes + "/.note.txt.77.tmp"));
    {
        const pagefiles::WriteScope scope(room());
        EXPECT_TRUE(pagefiles::writeFile(notes + "/note.txt", "saved"));
    }
    EXPECT_EQ(read(notes + "/note.txt"), QByteArray("saved"));
    for (const auto &c : cases)
        EXPECT_EQ(QFileInfo::exists(notes + "/" + c.name), !c.removed) << c.name;
    // A link of that name is no temporary of the program's.
    EXPECT_TRUE(QFileInfo(notes + "/.note.txt.77.tmp").isSymLink());
    EXPECT_EQ(read(outside + "/victim.txt"), QByteArray("victim"));
}

// A copy that fails midway (the disk fills) leaves no part of the file it was
// making, whether a page's write or the program's own makes it.
TEST_F(PageWrites, AFailedCopyLeavesNoPartOfTheFile)
{
    const QByteArray big(256 * 1024, 'b');
    write(save + "/copied/big.txt", big);
    write(save + "/copied/small.txt", "small");
    for (const bool page : {true, false}) {
        SCOPED_TRACE(page ? "page" : "program");
        const QString copy = save + (page ? "/copy-page" : "/copy-program");
        {
            FileSizeLimit full(64 * 1024);
            if (!full.active())
                GTEST_SKIP() << "no file size limit here";
            std::unique_ptr<pagefiles::WriteScope> scope(page ? new pagefiles::WriteScope(room()) : nullptr);
            EXPECT_FALSE(jovTools::jovFileUtils::copyDirectory(jovString(save + "/copied"), jovString(copy), true));
        }
        std::map<QString, QByteArray> made = snapshot(copy);
        EXPECT_EQ(made.count(copy + "/big.txt"), 0u);
        made.erase(copy + "/small.txt");
        EXPECT_TRUE(made.empty()) << made.begin()->first.toStdString();
        EXPECT_EQ(read(copy + "/small.txt"), QByteArray("small"));
        EXPECT_EQ(read(save + "/copied/big.txt"), big);
    }
}
