#include "jovTools/files/jovFileUtils.h"
#include "jovTools/files/jovPageFiles.h"
#include "jovTools/files/jovPageTextFileList.h"
#include "jovTools/files/jovPageTextMemory.h"
#include "jovTools/files/jovSaveFile.h"
#include "jovTools/files/jovTextFile.h"
#include "jovTools/files/jovZipUtils.h"
#include "jovTools/values/jovPageAccess.h"

#include "FileSizeLimit.h"
#include "OpenFilesLimit.h"
#include "SaveNeighbours.h"
#include "TestSupport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMessageAuthenticationCode>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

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
        {".note.txt.vornik-save-1f3a9c07.tmp", true},
        {".note.txt.vornik-save-e.tmp", true},
        {".note.txt.1f3a9c07.tmp", false},   // the user's: no word of the program's
        {".note.txt.abc.tmp", false},
        {".note.txt.e.tmp", false},
        {".note.txt.vornik-save-backup.tmp", false},     // not a number
        {".note.txt.vornik-save-1f3a9c07.tmp.old", false},
        {".note.txt.vornik-save-1f3a9c07a.tmp", false},  // longer than the program draws
        {".other.txt.vornik-save-1f3a9c07.tmp", false},  // another file's
        {"note.txt.vornik-save-1f3a9c07.tmp", false},    // not hidden
        {".note.txt.vornik-save-2b.tmp-link", false},
    };
    for (const auto &c : cases)
        write(notes + "/" + c.name, "left");
    ASSERT_TRUE(QFile::link(outside + "/victim.txt", notes + "/.note.txt.vornik-save-77.tmp"));
    {
        const pagefiles::WriteScope scope(room());
        EXPECT_TRUE(pagefiles::writeFile(notes + "/note.txt", "saved"));
    }
    EXPECT_EQ(read(notes + "/note.txt"), QByteArray("saved"));
    for (const auto &c : cases)
        EXPECT_EQ(QFileInfo::exists(notes + "/" + c.name), !c.removed) << c.name;
    // A link of that name is no temporary of the program's.
    EXPECT_TRUE(QFileInfo(notes + "/.note.txt.vornik-save-77.tmp").isSymLink());
    EXPECT_EQ(read(outside + "/victim.txt"), QByteArray("victim"));
}

// A save into a folder of many other files, the program's own or a page's
// write: the leftovers of killed saves of its file go, also those left after
// the folder's first save and in a folder made anew at the same place; the
// user's files of like names stay; and a temporary another save is writing
// (holds locked) stays until that save lets it go.
TEST_F(PageWrites, ASaveBesideManyFilesRemovesItsLeftoversAndNoTemporaryAtWork)
{
    const std::pair<const char *, std::function<bool(const QString &)>> roads[] = {
        {"the program's save", [](const QString &path) {
             jovTools::SaveFile file(path);
             return file.open(QIODevice::WriteOnly) && file.write("saved") == 5 && file.commit();
         }},
        {"a page's write", [this](const QString &path) {
             const pagefiles::WriteScope scope(room());
             return pagefiles::writeFile(path, "saved");
         }},
    };
    for (const auto &road : roads) {
        SCOPED_TRACE(road.first);
        const QString folder = save + "/many";
        QDir(folder).removeRecursively();
        for (int i = 0; i < 3000; ++i)
            write(folder + QStringLiteral("/other%1.txt").arg(i), "the user's");
        QTemporaryDir away;
        const auto saveBeside = [&](const QString &target) {
            QFile::remove(folder + "/." + target + ".vornik-save-77.tmp"); // the link an earlier round made
            const testsupport::SaveNeighbours neighbours(folder, target, away.path());
            ASSERT_TRUE(neighbours.make());
            EXPECT_TRUE(road.second(folder + "/" + target)) << target.toStdString();
            EXPECT_EQ(read(folder + "/" + target), QByteArray("saved"));
            EXPECT_EQ(neighbours.faults(), std::vector<std::string>{}) << target.toStdString();
            QFile::remove(away.path() + "/victim");
        };
        saveBeside("first.sim");
        saveBeside("second.sim"); // left after the folder's first save
        saveBeside("first.sim");  // again, after its own save

        // A temporary of a save at work is locked: it stays while held, and
        // goes as a leftover once let go without its rename.
        const int descriptor = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(descriptor, 0);
        QByteArray held;
        const int temporary = jovTools::createSaveTemporary(descriptor, "busy.sim", 0600, &held);
        ASSERT_GE(temporary, 0);
        EXPECT_TRUE(road.second(folder + "/busy.sim"));
        EXPECT_TRUE(QFileInfo::exists(folder + "/" + QString::fromUtf8(held)));
        ::close(temporary);
        EXPECT_TRUE(road.second(folder + "/busy.sim"));
        EXPECT_FALSE(QFileInfo::exists(folder + "/" + QString::fromUtf8(held)));
        ::close(descriptor);

        // The folder made anew at the same place.
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        saveBeside("first.sim");
        EXPECT_EQ(read(folder + "/other0.txt"), QByteArray("<none>"));
    }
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

namespace {

// One of the program's own files at a place of its own for one test (put
// there by `Set`, read anew by `Reread`), read anew at its start and let go
// at its end.
template <void (*Set)(std::function<jovString()>), void (*Reread)()>
class OwnFileAt
{
public:
    explicit OwnFileAt(const QString &place)
    {
        Set([place] { return jovString(place); });
        Reread();
    }
    ~OwnFileAt()
    {
        Set(nullptr);
        Reread();
    }
    OwnFileAt(const OwnFileAt &) = delete;
    OwnFileAt &operator=(const OwnFileAt &) = delete;
    // A new start: what is known comes from the file alone.
    void restart() const { Reread(); }
};

// The list of page-text files.
using ListAt = OwnFileAt<pagefiles::setPageTextFileList, pagefiles::rereadPageTextFileList>;
// The memory of a page's clipboard texts.
using MemoryAt = OwnFileAt<pagefiles::setPageTextMemory, pagefiles::rereadPageTextMemory>;

ino_t inodeOf(const QString &path)
{
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

} // namespace

// The list holds every path exactly, a newline or a "%" in it included, and
// across a restart; a file is added at the end of the list, which keeps its
// bytes and its inode; a list of the earlier form (one path a line) reads as
// it did and is added to as it stands.
TEST_F(PageWrites, TheListOfPageTextFilesHoldsEveryPathAndOnlyGrows)
{
    const QString place = root + "/settings/folivant.settings.pagefiles";
    const ListAt list(place);
    const pagefiles::WriteRoom none;
    const QString lab = root + "/lab";
    const QString plain = lab + "/plain.txt";
    const QString twoLines = lab + "/two\nlines.txt";
    const QString percent = lab + "/50%0A.txt";
    for (const QString &file : {plain, twoLines, percent, lab + "/two", lab + "/lines.txt", lab + "/50\n.txt"})
        write(file, "x");

    // A file the lab writes, listed nowhere, changes nothing: the list is not
    // even made (nor opened and locked).
    pagefiles::forgetPageTextFile(jovString(plain));
    pagefiles::noteMadeFile(jovString(plain), false);
    EXPECT_FALSE(QFileInfo::exists(place));

    pagefiles::notePageTextFile(jovString(plain));
    const ino_t inode = inodeOf(place);
    QByteArray before = read(place);
    for (const QString &file : {twoLines, percent}) {
        pagefiles::notePageTextFile(jovString(file));
        const QByteArray now = read(place);
        EXPECT_TRUE(now.startsWith(before) && now.size() > before.size()) << now.toStdString();
        before = now;
    }
    pagefiles::forgetPageTextFile(jovString(plain));
    EXPECT_TRUE(read(place).startsWith(before));
    EXPECT_EQ(inodeOf(place), inode);
    // Noted again, a listed file adds nothing.
    before = read(place);
    pagefiles::notePageTextFile(jovString(twoLines));
    EXPECT_EQ(read(place), before);

    list.restart();
    EXPECT_EQ(pagefiles::pageTextFileListProblem(), jovString());
    const struct {
        QString path;
        bool pages;
    } rows[] = {{twoLines, true}, {percent, true}, {plain, false},
                {lab + "/two", false}, {lab + "/lines.txt", false}, {lab + "/50\n.txt", false}};
    for (const auto &row : rows)
        EXPECT_EQ(pagefiles::pageCouldHaveWritten(jovString(row.path), none), row.pages) << row.path.toStdString();

    // A file noted and forgotten over and over keeps the list in proportion
    // to the files it names.
    for (int i = 0; i < 1500; ++i) {
        if (i % 2)
            pagefiles::forgetPageTextFile(jovString(plain));
        else
            pagefiles::notePageTextFile(jovString(plain));
    }
    EXPECT_LT(read(place).count('\n'), 2 * 3 + 1024 + 2);
    list.restart();
    EXPECT_EQ(pagefiles::pageTextFileListProblem(), jovString());
    for (const auto &row : rows)
        EXPECT_EQ(pagefiles::pageCouldHaveWritten(jovString(row.path), none), row.pages) << row.path.toStdString();

    // The earlier form: one path a line.
    const QByteArray earlier = (plain + "\n" + lab + "/two\n").toUtf8();
    write(place, earlier);
    list.restart();
    EXPECT_EQ(pagefiles::pageTextFileListProblem(), jovString());
    EXPECT_TRUE(pagefiles::pageCouldHaveWritten(jovString(plain), none));
    EXPECT_TRUE(pagefiles::pageCouldHaveWritten(jovString(lab + "/two"), none));
    EXPECT_FALSE(pagefiles::pageCouldHaveWritten(jovString(twoLines), none));
    pagefiles::notePageTextFile(jovString(twoLines));
    EXPECT_TRUE(read(place).startsWith(earlier));
    list.restart();
    for (const QString &file : {plain, lab + "/two", twoLines})
        EXPECT_TRUE(pagefiles::pageCouldHaveWritten(jovString(file), none)) << file.toStdString();
    EXPECT_FALSE(pagefiles::pageCouldHaveWritten(jovString(lab + "/lines.txt"), none));
}

// A list that cannot be taken whole (of no known form, a cut line too, not a
// plain file, a link, unreadable) is told, naming it, and kept as it is: nothing
// is added to it or written over it, and every file counts as a page's,
// since none can be known to be the lab's. A pipe in its place holds up no
// read and no write.
TEST_F(PageWrites, AListThatCannotBeTakenWholeIsToldKeptAndCountsEveryFileAsAPages)
{
    const QString place = root + "/settings/folivant.settings.pagefiles";
    const QString lab = root + "/lab";
    const QString own = lab + "/own.txt";
    write(own, "the lab's");
    write(root + "/good.list", ("+" + lab + "/listed.txt\n").toUtf8());
    const pagefiles::WriteRoom none;
    const struct {
        const char *what;
        std::function<bool()> make;
    } rows[] = {
        {"a line of no known form", [&] { return testsupport::writeAll(place, "what is this\n"); }},
        {"a cut line of no known form",
         [&] { return testsupport::writeAll(place, ("+" + lab + "/a.txt\nwhat is th").toUtf8()); }},
        {"a cut entry that is no path",
         [&] { return testsupport::writeAll(place, ("+" + lab + "/a.txt\n+" + lab + "/%G1/b").toUtf8()); }},
        {"a broken escape", [&] { return testsupport::writeAll(place, ("+" + lab + "/%G1\n").toUtf8()); }},
        {"a pipe", [&] { return ::mkfifo(QFile::encodeName(place).constData(), 0600) == 0; }},
        {"a folder", [&] { return QDir().mkpath(place); }},
        {"a link", [&] { return QFile::link(root + "/good.list", place); }},
        {"no folder to read it from", [&] {
             return QDir(root + "/settings").removeRecursively() && testsupport::writeAll(root + "/settings", "a file");
         }},
        {"unreadable", [&] {
             return testsupport::writeAll(place, ("+" + lab + "/a.txt\n").toUtf8())
                    && QFile::setPermissions(place, QFileDevice::WriteOwner);
         }},
    };
    // A read or write that waited on the pipe ends the test here.
    ::alarm(60);
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        QFile::remove(root + "/settings");
        QDir(root + "/settings").removeRecursively();
        QDir().mkpath(root + "/settings");
        ASSERT_TRUE(row.make());
        if (std::string(row.what) == "unreadable" && QFile(place).open(QIODevice::ReadOnly))
            continue; // the system's administrator reads it all the same
        const std::map<QString, QByteArray> before = snapshot(root + "/settings");
        const QByteArray settingsBefore = read(root + "/settings");
        const ListAt list(place);
        testing::internal::CaptureStderr();
        EXPECT_TRUE(pagefiles::pageCouldHaveWritten(jovString(own), none));
        pagefiles::notePageTextFile(jovString(lab + "/new.txt"));
        pagefiles::forgetPageTextFile(jovString(own));
        const std::string told = testing::internal::GetCapturedStderr();
        const jovString problem = pagefiles::pageTextFileListProblem();
        EXPECT_TRUE(problem.Contains(jovString(place))) << problem.toCString();
        EXPECT_NE(told.find(place.toStdString()), std::string::npos) << told;
        EXPECT_EQ(snapshot(root + "/settings"), before);
        EXPECT_EQ(read(root + "/settings"), settingsBefore);
        EXPECT_EQ(read(root + "/good.list"), ("+" + lab + "/listed.txt\n").toUtf8());
        EXPECT_TRUE(pagefiles::pageCouldHaveWritten(jovString(own), none));
        list.restart();
        testing::internal::CaptureStderr();
        EXPECT_TRUE(pagefiles::pageCouldHaveWritten(jovString(own), none));
        testing::internal::GetCapturedStderr();
    }
    ::alarm(0);
    // The control: a whole list, or none, knows the lab's file as the lab's.
    QFile::remove(root + "/settings");
    QDir(root + "/settings").removeRecursively();
    const ListAt list(place);
    EXPECT_FALSE(pagefiles::pageCouldHaveWritten(jovString(own), none));
    EXPECT_EQ(pagefiles::pageTextFileListProblem(), jovString());
}

// A list whose last line was cut short (the program stopped while adding it)
// is kept: its whole entries count, the file of the cut entry is the page's as
// far as its path was written (a cut "-" entry takes nothing off), and the
// lab's own file stays the lab's. The cut is told once and mended so that the
// list reads the same after a restart, and adds new entries on lines of
// their own.
TEST_F(PageWrites, AListCutInItsLastEntryIsKeptToldOnceAndMended)
{
    const QString place = root + "/settings/folivant.settings.pagefiles";
    const pagefiles::WriteRoom none;
    const QString lab = root + "/lab";
    const QString listed = lab + "/listed.txt";
    const QString own = lab + "/own.txt";
    const QString added = lab + "/added.txt";
    const struct {
        const char *what;
        QByteArray list;
        QString cutFile; // the page's, as far as the cut entry names it
        QByteArray mended;
    } rows[] = {
        {"an added file", ("+" + listed + "\n+" + lab + "/cu").toUtf8(), lab + "/cut.txt",
         ("+" + listed + "\n*" + lab + "/cu\n").toUtf8()},
        {"in an escape", ("+" + listed + "\n+" + lab + "/50%2").toUtf8(), lab + "/50%.txt",
         ("+" + listed + "\n*" + lab + "/50\n").toUtf8()},
        {"in a character", ("+" + listed + "\n+" + lab + "/c").toUtf8() + "\xc3",
         lab + QString::fromUtf8("/c\u00e9.txt"), ("+" + listed + "\n*" + lab + "/c\n").toUtf8()},
        {"a taken-off file", ("+" + listed + "\n+" + lab + "/cut.txt\n-" + lab + "/cu").toUtf8(), lab + "/cut.txt",
         ("+" + listed + "\n+" + lab + "/cut.txt\n").toUtf8()},
        {"in the earlier form", (listed + "\n" + lab + "/cu").toUtf8(), lab + "/cut.txt",
         (listed + "\n" + lab + "/cu\n*" + lab + "/cu\n").toUtf8()},
        {"in a path of the earlier form that goes on", (listed + "\n" + lab + "/cut\n.t").toUtf8(),
         lab + "/cut\n.txt", (listed + "\n" + lab + "/cut\n.t\n*" + lab + "/cut%0A.t\n").toUtf8()},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        QDir(root + "/settings").removeRecursively();
        write(place, row.list);
        const ListAt list(place);
        testing::internal::CaptureStderr();
        const auto answers = [&] {
            EXPECT_TRUE(pagefiles::pageCouldHaveWritten(jovString(listed), none));
            EXPECT_TRUE(pagefiles::pageCouldHaveWritten(jovString(row.cutFile), none)) << row.cutFile.toStdString();
            EXPECT_FALSE(pagefiles::pageCouldHaveWritten(jovString(own), none));
        };
        answers();
        pagefiles::notePageTextFile(jovString(added));
        answers();
        const std::string told = testing::internal::GetCapturedStderr();
        EXPECT_EQ(QString::fromStdString(told).count("was cut short"), 1) << told;
        EXPECT_NE(told.find(place.toStdString()), std::string::npos) << told;
        EXPECT_EQ(pagefiles::pageTextFileListProblem(), jovString());
        EXPECT_EQ(read(place), row.mended + ("+" + added + "\n").toUtf8());

        list.restart();
        testing::internal::CaptureStderr();
        answers();
        EXPECT_TRUE(pagefiles::pageCouldHaveWritten(jovString(added), none));
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    }

    // The folder of the cut entry's file moved: the file is the page's at its
    // new place, the lab's file beside it the lab's.
    QDir(root + "/settings").removeRecursively();
    write(lab + "/sub/cut.txt", "a page's text");
    write(lab + "/sub/own.txt", "the lab's");
    write(place, ("+" + listed + "\n+" + lab + "/sub/cu").toUtf8());
    const ListAt list(place);
    testing::internal::CaptureStderr();
    ASSERT_TRUE(jovTools::jovFileUtils::rename(jovString(lab + "/sub"), jovString(lab + "/moved")));
    testing::internal::GetCapturedStderr();
    for (const bool restart : {false, true}) {
        if (restart)
            list.restart();
        EXPECT_TRUE(pagefiles::pageCouldHaveWritten(jovString(lab + "/moved/cut.txt"), none));
        EXPECT_FALSE(pagefiles::pageCouldHaveWritten(jovString(lab + "/moved/own.txt"), none));
    }
}

// An entry cut right after its sign, or after the first steps of its path (as
// a power loss leaves it), leaves a beginning that holds many of the lab's
// files: none of them stays the page's once the lab writes it whole, also
// after a restart and after the list is written anew, while the page's listed
// files, and the files below the beginning the lab did not write, stay the
// page's. A file a page writes again, or a beginning the list gains later,
// makes it the page's again.
TEST_F(PageWrites, ACutEntryNeverKeepsAFileTheLabWritesWholeAsAPages)
{
    const QString place = root + "/settings/folivant.settings.pagefiles";
    const pagefiles::WriteRoom none;
    const QString lab = root + "/lab";
    const QString listed = lab + "/listed.txt";
    const QString own = lab + "/own.txt";
    const QString unwritten = lab + "/deep/unwritten.txt";
    for (const QString &file : {listed, own, unwritten})
        write(file, "x");
    const QByteArray cuts[] = {"+", "+/", ("+" + root + "/").toUtf8(), ("+" + lab.chopped(1)).toUtf8(), "*", "-",
                               ("*" + root).toUtf8()};
    for (const QByteArray &cut : cuts) {
        SCOPED_TRACE(cut.toStdString());
        QDir(root + "/settings").removeRecursively();
        write(place, ("+" + listed + "\n").toUtf8() + cut);
        const ListAt list(place);
        testing::internal::CaptureStderr();
        const bool covers = cut != "-";
        EXPECT_EQ(pagefiles::pageCouldHaveWritten(jovString(own), none), covers);
        // The lab writes its file whole.
        pagefiles::forgetPageTextFile(jovString(own));
        for (const bool restart : {false, true}) {
            if (restart)
                list.restart();
            EXPECT_FALSE(pagefiles::pageCouldHaveWritten(jovString(own), none)) << restart;
            EXPECT_TRUE(pagefiles::pageCouldHaveWritten(jovString(listed), none)) << restart;
            EXPECT_EQ(pagefiles::pageCouldHaveWritten(jovString(unwritten), none), covers) << restart;
        }
        // A page writes it again, then the lab.
        pagefiles::notePageTextFile(jovString(own));
        list.restart();
        EXPECT_TRUE(pagefiles::pageCouldHaveWritten(jovString(own), none));
        pagefiles::forgetPageTextFile(jovString(own));
        list.restart();
        EXPECT_FALSE(pagefiles::pageCouldHaveWritten(jovString(own), none));
        EXPECT_EQ(pagefiles::pageTextFileListProblem(), jovString());
        testing::internal::GetCapturedStderr();
    }

    // Written anew (taken-off entries piling up), the list keeps what the
    // lab wrote whole as the lab's; a later beginning holds it again.
    const ListAt list(place);
    for (int i = 0; i < 1500; ++i) {
        if (i % 2)
            pagefiles::forgetPageTextFile(jovString(lab + "/churn.txt"));
        else
            pagefiles::notePageTextFile(jovString(lab + "/churn.txt"));
    }
    const QByteArray anew = read(place);
    EXPECT_LT(anew.count('\n'), 1100);
    EXPECT_TRUE(anew.contains(("\n-" + own + "\n").toUtf8())) << anew.left(200).toStdString();
    list.restart();
    EXPECT_FALSE(pagefiles::pageCouldHaveWritten(jovString(own), none));
    EXPECT_TRUE(pagefiles::pageCouldHaveWritten(jovString(listed), none));
    EXPECT_TRUE(pagefiles::pageCouldHaveWritten(jovString(unwritten), none));
    ASSERT_TRUE(testsupport::writeAll(place, read(place) + ("*" + lab + "/\n").toUtf8()));
    EXPECT_TRUE(pagefiles::pageCouldHaveWritten(jovString(own), none));
    list.restart();
    EXPECT_TRUE(pagefiles::pageCouldHaveWritten(jovString(own), none));

    // A folder read whole by a maker that does not tell what it read: a file
    // of a cut entry below it is the page's until the lab writes it whole.
    const QString folder = root + "/other";
    write(folder + "/sub/cut.txt", "x");
    write(place, ("+" + listed + "\n+" + folder + "/sub/c").toUtf8());
    list.restart();
    testing::internal::CaptureStderr();
    EXPECT_TRUE(pagefiles::pageCouldHaveWrittenBelow(jovString(folder), none));
    pagefiles::forgetPageTextFile(jovString(folder + "/sub/cut.txt"));
    EXPECT_FALSE(pagefiles::pageCouldHaveWrittenBelow(jovString(folder), none));
    testing::internal::GetCapturedStderr();
}

namespace {

// Another program that holds the lock of the file at the place until it is
// let go (or a few seconds pass), having added the bytes under it.
class HeldElsewhere
{
public:
    HeldElsewhere(const QString &place, const QByteArray &added)
    {
        int ready[2];
        if (::pipe(ready) != 0)
            return;
        mChild = ::fork();
        if (mChild == 0) {
            const int file = ::open(QFile::encodeName(place).constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
            bool held = file >= 0 && ::flock(file, LOCK_EX) == 0;
            held = held && ::write(file, added.constData(), size_t(added.size())) == ssize_t(added.size());
            if (::write(ready[1], held ? "y" : "n", 1) != 1)
                ::_exit(1);
            ::sleep(5);
            ::_exit(0);
        }
        ::close(ready[1]);
        char answer = 0;
        mHeld = mChild > 0 && ::read(ready[0], &answer, 1) == 1 && answer == 'y';
        ::close(ready[0]);
    }
    ~HeldElsewhere() { letGo(); }
    HeldElsewhere(const HeldElsewhere &) = delete;
    HeldElsewhere &operator=(const HeldElsewhere &) = delete;

    bool held() const { return mHeld; }
    void letGo()
    {
        if (mChild <= 0)
            return;
        ::kill(mChild, SIGKILL);
        int status = 0;
        ::waitpid(mChild, &status, 0);
        mChild = -1;
    }

private:
    pid_t mChild = -1;
    bool mHeld = false;
};

// The wait for a lock another program holds made short for one test.
struct ShortLockWait
{
    ShortLockWait() { pagefiles::setLockWait(100); }
    ~ShortLockWait() { pagefiles::setLockWait(before); }
    const int before = pagefiles::lockWait();
};

} // namespace

// While another program holds the lock of the list, a page's write returns:
// its file counts as the page's and is added to the list once it is let go;
// a file the lab writes whole meanwhile stays as the list had it, and while
// what the other program added cannot be read every file counts as a page's.
// That is told once.
TEST_F(PageWrites, AListAnotherProgramHoldsIsWaitedForABoundedTime)
{
    const QString place = root + "/settings/folivant.settings.pagefiles";
    const pagefiles::WriteRoom none;
    const QString lab = root + "/lab";
    const QString listed = lab + "/listed.txt";
    const QString own = lab + "/own.txt";
    write(place, ("+" + listed + "\n").toUtf8());
    const ListAt list(place);
    const ShortLockWait shortWait;
    ASSERT_TRUE(pagefiles::pageCouldHaveWritten(jovString(listed), none));
    ASSERT_FALSE(pagefiles::pageCouldHaveWritten(jovString(own), none));

    HeldElsewhere other(place, ("+" + lab + "/others.txt\n").toUtf8());
    ASSERT_TRUE(other.held());
    testing::internal::CaptureStderr();
    pagefiles::notePageTextFile(jovString(lab + "/page1.txt"));
    EXPECT_TRUE(pagefiles::pageCouldHaveWritten(jovString(lab + "/page1.txt"), none));
    EXPECT_TRUE(pagefiles::pageCouldHaveWritten(jovString(own), none));
    pagefiles::forgetPageTextFile(jovString(listed));
    EXPECT_TRUE(pagefiles::pageCouldHaveWritten(jovString(listed), none));
    pagefiles::notePageTextFile(jovString(lab + "/page2.txt"));
    const QString told = QString::fromStdString(testing::internal::GetCapturedStderr());
    EXPECT_EQ(told.count("is held by another program"), 1) << told.toStdString();
    EXPECT_TRUE(told.contains(place)) << told.toStdString();

    other.letGo();
    pagefiles::notePageTextFile(jovString(lab + "/page3.txt"));
    for (const bool restart : {false, true}) {
        if (restart)
            list.restart();
        for (const char *file : {"/listed.txt", "/others.txt", "/page1.txt", "/page2.txt", "/page3.txt"})
            EXPECT_TRUE(pagefiles::pageCouldHaveWritten(jovString(lab + file), none)) << file << restart;
        EXPECT_FALSE(pagefiles::pageCouldHaveWritten(jovString(own), none)) << restart;
    }
}

namespace {

// The line the memory keeps for the text under the key.
QByteArray memoryLine(const QByteArray &key, const QString &text)
{
    return QMessageAuthenticationCode::hash(text.toUtf8(), key, QCryptographicHash::Sha256).left(8).toHex() + "\n";
}

// The first line of a memory whose key is kept apart; "f" marks one that
// had to let go of a page's texts.
QByteArray checkedHead(const QByteArray &key, char letter = 'c')
{
    return letter
           + QMessageAuthenticationCode::hash("page texts memory key", key, QCryptographicHash::Sha256).left(16).toHex()
           + "\n";
}

} // namespace

// A page's text is known as the page's in a later start and to another
// program on the same settings folder, from a file that holds no text as it
// is; another text is not. A file cut short (in its key, in a line) is read
// as far as it is whole and mended when the next text is added; a file too
// long is written anew with its last texts.
TEST_F(PageWrites, APagesClipboardTextsAreKnownInALaterStart)
{
    const QString place = root + "/settings/folivant.settings.pagetexts";
    const MemoryAt memory(place);
    pagefiles::rememberPageText("a page's $$_DownloadDir_$$ text");
    EXPECT_TRUE(pagefiles::rememberedPageText("a page's $$_DownloadDir_$$ text"));
    memory.restart();
    EXPECT_TRUE(pagefiles::rememberedPageText("a page's $$_DownloadDir_$$ text"));
    EXPECT_FALSE(pagefiles::rememberedPageText("the student's text"));
    EXPECT_FALSE(read(place).contains("DownloadDir"));
    EXPECT_EQ(QFileInfo(place).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);

    // Another program on the same folder remembers a text meanwhile.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        pagefiles::rereadPageTextMemory();
        const bool known = pagefiles::rememberedPageText("a page's $$_DownloadDir_$$ text");
        pagefiles::rememberPageText("the other program's page text");
        ::_exit(known ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_TRUE(pagefiles::rememberedPageText("the other program's page text"));

    // The key is kept apart, readable by its owner alone.
    const QByteArray whole = read(place);
    const QByteArray key = QByteArray::fromHex(read(place + ".key").mid(1, 32));
    ASSERT_EQ(key.size(), 16);
    EXPECT_EQ(QFileInfo(place + ".key").permissions()
                  & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther),
              0);
    EXPECT_FALSE(whole.contains(key.toHex()));
    ASSERT_EQ(whole.size(), 34 + 2 * 17);
    EXPECT_EQ(whole.mid(34, 17), memoryLine(key, "a page's $$_DownloadDir_$$ text"));
    const struct {
        const char *what;
        QByteArray file;
        bool first; // the first text is known
    } cuts[] = {
        {"in a line", whole.left(34 + 17 + 9), true},
        {"after the key", whole.left(34), false},
        {"in the key", whole.left(20), false},
        {"in the first line", whole.left(34 + 3), false},
    };
    for (const auto &cut : cuts) {
        SCOPED_TRACE(cut.what);
        write(place, cut.file);
        memory.restart();
        testing::internal::CaptureStderr();
        EXPECT_EQ(pagefiles::rememberedPageText("a page's $$_DownloadDir_$$ text"), cut.first);
        EXPECT_FALSE(pagefiles::rememberedPageText("the student's text"));
        pagefiles::rememberPageText("a later page text");
        memory.restart();
        EXPECT_EQ(pagefiles::rememberedPageText("a page's $$_DownloadDir_$$ text"), cut.first);
        EXPECT_TRUE(pagefiles::rememberedPageText("a later page text"));
        EXPECT_FALSE(pagefiles::rememberedPageText("the student's text"));
        EXPECT_EQ(pagefiles::pageTextMemoryProblem(), jovString());
        testing::internal::GetCapturedStderr();
        const QByteArray mended = read(place);
        EXPECT_EQ((mended.size() - 34) % 17, 0) << mended.toStdString();
    }

    // Twice the most texts and one: written anew with the last ones.
    QByteArray full = whole.left(34) + memoryLine(key, "the oldest text");
    full.reserve(34 + 200002 * 17);
    for (int i = 1; i <= 200000; ++i)
        full += QByteArray::number(i, 16).rightJustified(16, '0') + "\n";
    write(place, full);
    memory.restart();
    EXPECT_TRUE(pagefiles::rememberedPageText("the oldest text"));
    pagefiles::rememberPageText("the newest text");
    memory.restart();
    EXPECT_EQ(QFileInfo(place).size(), 34 + 100000 * 17);
    EXPECT_TRUE(pagefiles::rememberedPageText("the newest text"));
    EXPECT_FALSE(pagefiles::rememberedPageText("the oldest text"));
}

// A memory that cannot be read whole is told, naming it, and kept as it is;
// every text another program offers then counts as a page's. Held by another
// program, it is waited for a bounded time and told once, every text counts
// as a page's meanwhile, and a page's text is kept once it is let go.
TEST_F(PageWrites, AClipboardMemoryThatCannotBeReadCountsEveryTextAsAPages)
{
    const QString place = root + "/settings/folivant.settings.pagetexts";
    const QByteArray key(16, 'x');
    const QByteArray head = "k" + key.toHex() + "\n" + memoryLine(key, "a page's text");
    const struct {
        const char *what;
        std::function<bool()> make;
    } rows[] = {
        {"a line of another form", [&] { return testsupport::writeAll(place, head + "what is this?\n"); }},
        {"a key of another form", [&] { return testsupport::writeAll(place, "k12\n" + memoryLine(key, "x")); }},
        {"a folder", [&] { return QDir().mkpath(place); }},
        {"a link", [&] {
             return testsupport::writeAll(root + "/memory", head) && QFile::link(root + "/memory", place);
         }},
        {"a check without its key", [&] { return testsupport::writeAll(place, checkedHead(key)); }},
        {"a key of another", [&] {
             return testsupport::writeAll(place, checkedHead(key) + memoryLine(key, "a page's text"))
                    && testsupport::writeAll(place + ".key", "k" + QByteArray(16, 'y').toHex() + "\n");
         }},
        {"a key file of another form", [&] {
             return testsupport::writeAll(place, checkedHead(key))
                    && testsupport::writeAll(place + ".key", "k" + key.toHex());
         }},
        {"a key that is a link", [&] {
             return testsupport::writeAll(place, checkedHead(key))
                    && testsupport::writeAll(root + "/key", "k" + key.toHex() + "\n")
                    && QFile::link(root + "/key", place + ".key");
         }},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        QDir(root + "/settings").removeRecursively();
        QDir().mkpath(root + "/settings");
        ASSERT_TRUE(row.make());
        const std::map<QString, QByteArray> before = snapshot(root + "/settings");
        const MemoryAt memory(place);
        testing::internal::CaptureStderr();
        EXPECT_TRUE(pagefiles::rememberedPageText("the student's text"));
        pagefiles::rememberPageText("another page text");
        const std::string told = testing::internal::GetCapturedStderr();
        EXPECT_NE(told.find(place.toStdString()), std::string::npos) << told;
        EXPECT_TRUE(pagefiles::pageTextMemoryProblem().Contains(jovString(place)));
        EXPECT_EQ(snapshot(root + "/settings"), before);
    }

    QDir(root + "/settings").removeRecursively();
    ASSERT_TRUE(testsupport::writeAll(place, head));
    const MemoryAt memory(place);
    const ShortLockWait shortWait;
    ASSERT_FALSE(pagefiles::rememberedPageText("the student's text"));
    HeldElsewhere other(place, memoryLine(key, "the other program's text"));
    ASSERT_TRUE(other.held());
    testing::internal::CaptureStderr();
    pagefiles::rememberPageText("a page text while it is held");
    EXPECT_TRUE(pagefiles::rememberedPageText("a page text while it is held"));
    EXPECT_TRUE(pagefiles::rememberedPageText("the student's text"));
    const QString told = QString::fromStdString(testing::internal::GetCapturedStderr());
    EXPECT_EQ(told.count("is held by another program"), 1) << told.toStdString();
    other.letGo();
    EXPECT_FALSE(pagefiles::rememberedPageText("the student's text"));
    EXPECT_TRUE(pagefiles::rememberedPageText("the other program's text"));
    // That question added the text while it was held, with no other text.
    EXPECT_TRUE(read(place).contains(memoryLine(key, "a page text while it is held")));
    pagefiles::rememberPageText("a page text once it is let go");
    memory.restart();
    for (const char *text : {"a page's text", "the other program's text", "a page text while it is held",
                             "a page text once it is let go"})
        EXPECT_TRUE(pagefiles::rememberedPageText(text)) << text;
    EXPECT_FALSE(pagefiles::rememberedPageText("the student's text"));
}

// A page's text with control characters is the page's in every piece another
// program may keep of it (what comes before the first, after the last, each
// run between them, the text without them, with its last NUL dropped), in
// this start and a later one; a text that is no such piece is not. The
// program puts a page's text on the clipboard without them.
TEST_F(PageWrites, APagesClipboardTextIsThePagesInEveryPieceAnotherProgramMayKeep)
{
    const QString place = root + "/settings/folivant.settings.pagetexts";
    const MemoryAt memory(place);
    const QString nul(QChar(0));
    const struct {
        const char *what;
        std::function<QString(const QString &tag)> text;
        std::function<std::vector<QString>(const QString &tag)> pieces;
    } rows[] = {
        {"a NUL first", [&](const QString &tag) { return nul + tag; },
         [&](const QString &tag) { return std::vector<QString>{tag, nul + tag}; }},
        {"a NUL in the middle", [&](const QString &tag) { return "junk" + nul + tag; },
         [&](const QString &tag) { return std::vector<QString>{tag, "junk" + tag, "junk" + nul + tag}; }},
        {"the text before a NUL", [&](const QString &tag) { return tag + nul + "junk"; },
         [&](const QString &tag) { return std::vector<QString>{tag, tag + "junk"}; }},
        {"a NUL last", [&](const QString &tag) { return tag + nul; },
         [&](const QString &tag) { return std::vector<QString>{tag, tag + nul}; }},
        {"NULs around and between", [&](const QString &tag) { return nul + "a" + nul + nul + tag + nul; },
         [&](const QString &tag) {
             return std::vector<QString>{tag, "a" + tag, "a" + nul + nul + tag, nul + "a" + nul + nul + tag,
                                         "a" + nul + tag + nul};
         }},
        {"an escape and a DEL", [&](const QString &tag) { return "x\x1b" + tag + "\x7f" + "y"; },
         [&](const QString &tag) { return std::vector<QString>{tag, "x" + tag + "y", tag + "y", "x" + tag}; }},
    };
    int n = 0;
    std::vector<std::pair<QString, std::vector<QString>>> remembered;
    for (const auto &row : rows) {
        const QString tag = QStringLiteral("$$_JoinStrings{strings=/home/student/%1,dh=DownloadDir}_$$").arg(n++);
        pagefiles::rememberPageText(row.text(tag));
        remembered.emplace_back(tag, row.pieces(tag));
    }
    for (const bool restart : {false, true}) {
        if (restart)
            memory.restart();
        for (size_t i = 0; i < remembered.size(); ++i) {
            SCOPED_TRACE(std::string(rows[i].what) + (restart ? ", a later start" : ""));
            for (const QString &piece : remembered[i].second)
                EXPECT_TRUE(pagefiles::rememberedPageText(piece)) << piece.toStdString();
            const QString &tag = remembered[i].first;
            for (const QString &other : {"b " + tag, tag.left(10), "junk " + tag})
                EXPECT_FALSE(pagefiles::rememberedPageText(other)) << other.toStdString();
        }
    }
    const QString text = "a" + nul + "\tb\r\nc\x01\x1b\x7f" + QChar(0x9b) + QChar(0x85) + "\x0b\x0c" + "d";
    EXPECT_EQ(pagefiles::pageClipboardText(text), QString("a\tb\r\nc") + QChar(0x85) + "\x0b\x0c" + "d");
    EXPECT_EQ(pagefiles::pageClipboardText("plain text"), "plain text");
}

// A memory of the earlier form, its key inside it, reads as it did; when it
// is next added to, its key goes to the key's file (its owner's alone) and
// the memory keeps a check of it in its place, every text still known.
TEST_F(PageWrites, AClipboardMemoryWithItsKeyInsideReadsAndItsKeyMovesApart)
{
    const QString place = root + "/settings/folivant.settings.pagetexts";
    const QByteArray key = QByteArray::fromHex("00112233445566778899aabbccddeeff");
    write(place, "k" + key.toHex() + "\n" + memoryLine(key, "an earlier page text"));
    const MemoryAt memory(place);
    EXPECT_TRUE(pagefiles::rememberedPageText("an earlier page text"));
    EXPECT_FALSE(pagefiles::rememberedPageText("the student's text"));
    EXPECT_FALSE(QFileInfo::exists(place + ".key")) << "a question changes nothing";

    pagefiles::rememberPageText("a later page text");
    EXPECT_EQ(read(place),
              checkedHead(key) + memoryLine(key, "an earlier page text") + memoryLine(key, "a later page text"));
    EXPECT_EQ(read(place + ".key"), "k" + key.toHex() + "\n");
    EXPECT_EQ(QFileInfo(place + ".key").permissions()
                  & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther),
              0);
    memory.restart();
    EXPECT_TRUE(pagefiles::rememberedPageText("an earlier page text"));
    EXPECT_TRUE(pagefiles::rememberedPageText("a later page text"));
    EXPECT_FALSE(pagefiles::rememberedPageText("the student's text"));
    EXPECT_EQ(pagefiles::pageTextMemoryProblem(), jovString());
}

// A page's text remembered while another program holds the memory, even
// before this start has read it, is added once the lock is had again: at the
// program's quit when nothing asked before. The next start knows it.
TEST_F(PageWrites, APagesClipboardTextRememberedWhileTheMemoryIsHeldIsKeptAtQuit)
{
    const QString place = root + "/settings/folivant.settings.pagetexts";
    const ShortLockWait shortWait;
    for (const bool keyInside : {false, true}) {
        SCOPED_TRACE(keyInside ? "its key inside" : "its key apart");
        QDir(root + "/settings").removeRecursively();
        QByteArray key(16, 'z');
        if (keyInside) {
            write(place, "k" + key.toHex() + "\n" + memoryLine(key, "an earlier page text"));
        } else {
            const MemoryAt earlier(place);
            pagefiles::rememberPageText("an earlier page text");
            key = QByteArray::fromHex(read(place + ".key").mid(1, 32));
        }
        const MemoryAt memory(place);
        HeldElsewhere other(place, memoryLine(key, "the other program's text"));
        ASSERT_TRUE(other.held());
        testing::internal::CaptureStderr();
        pagefiles::rememberPageText("a page text while it is held");
        EXPECT_TRUE(pagefiles::rememberedPageText("a page text while it is held"));
        testing::internal::GetCapturedStderr();
        other.letGo();
        // The program quits.
        pagefiles::writePendingPageTexts();
        memory.restart();
        for (const char *text : {"an earlier page text", "the other program's text", "a page text while it is held"})
            EXPECT_TRUE(pagefiles::rememberedPageText(text)) << text;
        EXPECT_FALSE(pagefiles::rememberedPageText("the student's text"));
    }
}

// Written anew once it holds too many, the memory keeps every text of the
// start that writes it anew, however old, with the newest of the others. A
// start that remembers more texts than the memory keeps (a page's flood)
// marks the memory as it lets go of some: from then on every text another
// program offers counts as a page's, in every later start, told once in each.
TEST_F(PageWrites, AClipboardMemoryCutUnderAFloodKeepsThisStartsTextsOrCountsEveryTextAsAPages)
{
    const QString place = root + "/settings/folivant.settings.pagetexts";
    const MemoryAt memory(place);
    pagefiles::rememberPageText("an earlier start's text");
    memory.restart();
    pagefiles::rememberPageText("this start's first text");
    // Other starts add 200,000 texts meanwhile.
    QByteArray others;
    others.reserve(200000 * 17);
    for (int i = 1; i <= 200000; ++i)
        others += QByteArray::number(i, 16).rightJustified(16, '0') + "\n";
    QFile file(place);
    ASSERT_TRUE(file.open(QIODevice::Append));
    ASSERT_EQ(file.write(others), others.size());
    file.close();
    pagefiles::rememberPageText("this start's last text");
    EXPECT_EQ(QFileInfo(place).size(), 34 + 100000 * 17);
    memory.restart();
    EXPECT_TRUE(pagefiles::rememberedPageText("this start's first text"));
    EXPECT_TRUE(pagefiles::rememberedPageText("this start's last text"));
    EXPECT_FALSE(pagefiles::rememberedPageText("an earlier start's text"));
    EXPECT_FALSE(pagefiles::rememberedPageText("the student's text"));

    // A page's flood: more texts than the memory keeps, and a cut.
    memory.restart();
    testing::internal::CaptureStderr();
    pagefiles::rememberPageText("the flood's first text");
    for (int i = 0; i <= 200000; ++i)
        pagefiles::rememberPageText(QString::number(i));
    EXPECT_TRUE(pagefiles::rememberedPageText("the student's text"));
    EXPECT_LE(QFileInfo(place).size(), 34 + 100000 * 17 + 17);
    for (int start = 0; start < 2; ++start) {
        memory.restart();
        EXPECT_TRUE(pagefiles::rememberedPageText("the flood's first text"));
        EXPECT_TRUE(pagefiles::rememberedPageText("the student's text"));
        EXPECT_TRUE(pagefiles::rememberedPageText("another student's text"));
    }
    const QString told = QString::fromStdString(testing::internal::GetCapturedStderr());
    EXPECT_EQ(told.count("had to let go of texts a page put there"), 3) << told.toStdString();
    EXPECT_TRUE(told.contains(place)) << told.toStdString();
}

// A program that reads the list while another one is adding an entry waits
// for it: the entry in progress is read whole, not taken for a cut one.
TEST_F(PageWrites, AnEntryAnotherProgramIsAddingIsReadWhole)
{
    const QString place = root + "/settings/folivant.settings.pagefiles";
    const pagefiles::WriteRoom none;
    const QString lab = root + "/lab";
    const QString before = ("+" + lab + "/listed.txt\n");
    write(place, before.toUtf8());
    const ListAt list(place);
    ASSERT_TRUE(pagefiles::pageCouldHaveWritten(jovString(lab + "/listed.txt"), none));

    // The other program locks the list and writes its entry in two parts.
    const int other = ::open(QFile::encodeName(place).constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
    ASSERT_GE(other, 0);
    ASSERT_EQ(::flock(other, LOCK_EX), 0);
    const QByteArray first = ("+" + lab + "/hal").toUtf8();
    ASSERT_EQ(::write(other, first.constData(), size_t(first.size())), ssize_t(first.size()));
    std::thread finish([other] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        if (::write(other, "f.txt\n", 6) != 6)
            std::fprintf(stderr, "the rest of the entry was not written\n");
        ::close(other);
    });
    testing::internal::CaptureStderr();
    const bool half = pagefiles::pageCouldHaveWritten(jovString(lab + "/half.txt"), none);
    const bool other2 = pagefiles::pageCouldHaveWritten(jovString(lab + "/halt.txt"), none);
    finish.join();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(half);
    EXPECT_FALSE(other2);
    EXPECT_EQ(read(place), (before + "+" + lab + "/half.txt\n").toUtf8());
}

// Another program writes the list anew twice while this one is not asking:
// the file at the list's place is another one, even where the file system
// gives it the number of the one this program read (as ext4 does with a
// number let go), and it is read whole, not from where the first one ended.
TEST_F(PageWrites, AListWrittenAnewTwiceByAnotherProgramIsReadWhole)
{
    const QString place = root + "/settings/folivant.settings.pagefiles";
    const pagefiles::WriteRoom none;
    const QString lab = root + "/lab";
    write(place, ("+" + lab + "/listed.txt\n").toUtf8());
    const ListAt list(place);
    ASSERT_TRUE(pagefiles::pageCouldHaveWritten(jovString(lab + "/listed.txt"), none));
    const ino_t first = inodeOf(place);

    // Its first entry ends where the list this program read ended.
    const QByteArray anew = ("+" + lab + "/other1.txt\n+" + lab + "/other2.txt\n").toUtf8();
    for (int round = 0; round < 2 || (round < 20 && inodeOf(place) != first); ++round) {
        write(place + ".new", anew);
        ASSERT_EQ(::rename(QFile::encodeName(place + ".new").constData(), QFile::encodeName(place).constData()), 0);
    }
    testing::internal::CaptureStderr();
    EXPECT_TRUE(pagefiles::pageCouldHaveWritten(jovString(lab + "/other1.txt"), none));
    EXPECT_TRUE(pagefiles::pageCouldHaveWritten(jovString(lab + "/other2.txt"), none));
    EXPECT_FALSE(pagefiles::pageCouldHaveWritten(jovString(lab + "/listed.txt"), none));
    EXPECT_FALSE(pagefiles::pageCouldHaveWritten(jovString(lab + "/own.txt"), none));
    EXPECT_EQ(pagefiles::pageTextFileListProblem(), jovString());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// Two programs on one settings folder: one adds files while the other adds
// and takes off one file of its own over and over, so that it writes the list
// anew several times meanwhile. Neither loses an entry of the other's, each
// answers from what the other added since it started, and after a restart
// every entry is there.
TEST_F(PageWrites, TwoProgramsOnOneListKeepEveryEntryAcrossItsWritingAnew)
{
    const QString place = root + "/settings/folivant.settings.pagefiles";
    const pagefiles::WriteRoom none;
    const QString lab = root + "/lab";
    const ListAt list(place);
    pagefiles::notePageTextFile(jovString(lab + "/before.txt"));
    const auto childFile = [&](int i) { return jovString(lab + QStringLiteral("/other/%1.txt").arg(i)); };

    int toChild[2];
    int fromChild[2];
    ASSERT_EQ(::pipe(toChild), 0);
    ASSERT_EQ(::pipe(fromChild), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The other program, started anew on the same list. It adds files
        // until it has seen the list written anew three times.
        pagefiles::rereadPageTextFileList();
        int faults = pagefiles::pageCouldHaveWritten(jovString(lab + "/before.txt"), none) ? 0 : 1;
        ino_t seen = inodeOf(place);
        int rewrites = 0;
        int added = 0;
        while (added < 20000 && rewrites < 3) {
            pagefiles::notePageTextFile(childFile(added++));
            const ino_t now = inodeOf(place);
            rewrites += now != seen ? 1 : 0;
            seen = now;
            ::usleep(200);
        }
        char go = 0;
        if (::read(toChild[0], &go, 1) != 1 || !pagefiles::pageCouldHaveWritten(jovString(lab + "/during.txt"), none))
            faults |= 2;
        const QByteArray report = QByteArray::number(added) + " " + QByteArray::number(faults) + " "
                                  + QByteArray::number(rewrites);
        const bool sent = ::write(fromChild[1], report.constData(), size_t(report.size())) == report.size();
        ::_exit(sent ? 0 : 3);
    }
    ::close(toChild[0]);
    ::close(fromChild[1]);
    pagefiles::notePageTextFile(jovString(lab + "/during.txt"));
    ASSERT_EQ(::write(toChild[1], "y", 1), 1);
    ::close(toChild[1]);
    // This program adds and takes off its own file until the other one is done.
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (::waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            FAIL() << "the other program did not end";
        }
        pagefiles::notePageTextFile(jovString(lab + "/churn.txt"));
        pagefiles::forgetPageTextFile(jovString(lab + "/churn.txt"));
    }
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    char buffer[64] = {};
    ASSERT_GT(::read(fromChild[0], buffer, sizeof buffer - 1), 0);
    ::close(fromChild[0]);
    const QList<QByteArray> report = QByteArray(buffer).split(' ');
    ASSERT_EQ(report.size(), 3);
    const int added = report[0].toInt();
    EXPECT_EQ(report[1].toInt(), 0) << "1: the first entry was not read, 2: one added since was not";
    EXPECT_EQ(report[2].toInt(), 3) << "the list was not written anew meanwhile";

    for (const bool restart : {false, true}) {
        SCOPED_TRACE(restart ? "after a restart" : "as it runs");
        if (restart)
            list.restart();
        int lost = 0;
        for (int i = 0; i < added; ++i)
            lost += pagefiles::pageCouldHaveWritten(childFile(i), none) ? 0 : 1;
        EXPECT_EQ(lost, 0) << "of " << added;
        EXPECT_TRUE(pagefiles::pageCouldHaveWritten(jovString(lab + "/before.txt"), none));
        EXPECT_TRUE(pagefiles::pageCouldHaveWritten(jovString(lab + "/during.txt"), none));
        EXPECT_FALSE(pagefiles::pageCouldHaveWritten(jovString(lab + "/churn.txt"), none));
        EXPECT_EQ(pagefiles::pageTextFileListProblem(), jovString());
    }
}

// What the program makes from a file a page could have written (a copy, a
// folder copy, an archive packed or unpacked, a move) is the page's wherever
// it lands, also after a restart; what it makes from its own files is its own.
TEST_F(PageWrites, WhatTheProgramMakesFromAPagesFileIsThePages)
{
    const ListAt list(root + "/settings/folivant.settings.pagefiles");
    const pagefiles::WriteRoom room = this->room();
    pagefiles::setWriteRoom([room] { return room; });
    const QString lab = root + "/lab";
    write(lab + "/own/own.txt", "the lab's");
    write(lab + "/listed/listed.txt", "a page's text");
    pagefiles::notePageTextFile(jovString(lab + "/listed/listed.txt"));
    const struct {
        const char *what;
        QString from; // a folder holding one file
        bool pages;
    } sources[] = {
        {"the save folder", save + "/notes", true},
        {"a listed file", lab + "/listed", true},
        {"the lab's own", lab + "/own", false},
    };
    int n = 0;
    for (const auto &source : sources) {
        SCOPED_TRACE(source.what);
        const QString name = QDir(source.from).entryList(QDir::Files).value(0);
        ASSERT_FALSE(name.isEmpty());
        const QString file = source.from + "/" + name;
        const QString to = lab + "/made" + QString::number(n++);
        QDir().mkpath(to);
        ASSERT_TRUE(jovTools::jovZipUtils::zip(jovString(to + "/packed.zip"), jovString(file)));
        ASSERT_TRUE(jovTools::jovZipUtils::unzip(jovString(to + "/packed.zip"), jovString(to + "/unpacked")));
        ASSERT_TRUE(jovTools::jovFileUtils::copyDirectory(jovString(source.from), jovString(to + "/copied"), false));
        ASSERT_TRUE(jovTools::jovFileUtils::copyDirectory(jovString(source.from), jovString(to + "/tomove"), false));
        ASSERT_TRUE(jovTools::jovFileUtils::rename(jovString(to + "/tomove"), jovString(to + "/moved")));
        ASSERT_TRUE(jovTools::jovFileUtils::rename(jovString(to + "/copied/" + name), jovString(to + "/one.txt")));
        const QString made[] = {to + "/packed.zip", to + "/unpacked/" + name, to + "/one.txt", to + "/moved/" + name};
        for (const bool restart : {false, true}) {
            if (restart)
                list.restart();
            for (const QString &path : made)
                EXPECT_EQ(pagefiles::pageCouldHaveWritten(jovString(path), room), source.pages)
                    << path.toStdString() << (restart ? " after a restart" : "");
        }
    }
    // The lab's own file made over a page's copy is the lab's again.
    const QString over = lab + "/made1/unpacked/listed.txt";
    ASSERT_TRUE(QFile::rename(lab + "/own/own.txt", lab + "/own/listed.txt"));
    ASSERT_TRUE(jovTools::jovZipUtils::zip(jovString(lab + "/own2.zip"), jovString(lab + "/own/listed.txt")));
    ASSERT_TRUE(jovTools::jovZipUtils::unzip(jovString(lab + "/own2.zip"), jovString(lab + "/made1/unpacked")));
    EXPECT_FALSE(pagefiles::pageCouldHaveWritten(jovString(over), room));
    list.restart();
    EXPECT_FALSE(pagefiles::pageCouldHaveWritten(jovString(over), room));
    pagefiles::setWriteRoom(nullptr);
}
