// Module archives downloaded for a page: where the archive comes from
// (an address, the base address, the container's CDN address), the requests
// refused before anything is written, the check against the update manifest
// before unpacking, progress events, one download at a time, cancelling,
// failures and the start module's fallback.
#include "StorageTestSupport.h"

#include "jovTools/values/jovPageAccess.h"
#include "jovTools/values/jovProperty.h"
#include "online/course/Student.h"
#include "online/update/ModuleUpdater.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <array>

#include <gtest/gtest.h>

using namespace onlinetest;
using namespace storagetest;
using coursetest::RecordingPage;
using vornik::Student;

namespace {

class ModuleDownloadTest : public CloudAppTest
{
protected:
    void SetUp() override
    {
        CloudAppTest::SetUp();
        manifestUrl = cloud->server().url("/files/manifest.xml");
        setProperty("server.environment.list", "[{\"id\":\"test\",\"container\":\"webstore\",\"runtimeupdateurl\":\""
                                                   + manifestUrl.toStdString() + "\"}]");
        student = addStudent("bob", "42");
    }

    // The archive of a module folder holding "data.txt" (and whatever else
    // `extra` names, relative to the archive's root).
    QByteArray moduleArchive(const QString &module, const QByteArray &content,
                             const std::map<QString, QByteArray> &extra = {}) const
    {
        QTemporaryDir dir;
        makeModuleFolder(dir.path(), module, "1.0.0", content);
        for (const auto &entry : extra)
            writeFile(dir.path() + "/" + entry.first, entry.second);
        return zipOfFolder(dir.path());
    }

    // Serves the archive and lists it in the manifest with its checksum and
    // size (or the ones given); the table is fetched again on the next
    // download.
    void publish(const QString &fileName, const QByteArray &archive, const QString &module, QString sha256 = QString(),
                 QString size = QString())
    {
        cloud->server().serve(fileName, archive);
        if (sha256.isNull())
            sha256 = sha256Hex(archive);
        if (size.isNull())
            size = QString::number(archive.size());
        if (module.isEmpty())
            listInManifest({});
        else
            listInManifest({{module, sha256, size}});
    }

    // Writes the manifest with entries of module, checksum and size; the
    // table is fetched again on the next download.
    void listInManifest(const std::vector<std::array<QString, 3>> &entries)
    {
        QByteArray manifest = "<modules>\n";
        for (const auto &entry : entries)
            manifest += "<module name=\"" + entry[0].toUtf8() + "\"><version>1.0.0</version><url>x</url><sha256>"
                        + entry[1].toUtf8() + "</sha256><size>" + entry[2].toUtf8() + "</size></module>\n";
        manifest += "</modules>\n";
        cloud->server().serve("manifest.xml", manifest);
        vornik::ModuleUpdater::sUpdateInfoMap.clear();
    }

    RecordingPage::Answer download(const QString &file, RecordingPage &page)
    {
        const size_t before = page.answers.size();
        Student *bob = Student::getStudentWithId("42");
        EXPECT_NE(nullptr, bob);
        if (bob)
            bob->downloadModule(jovString(file), &page, "cb");
        EXPECT_TRUE(page.waitFor(before + 1, 10000)) << file.toStdString();
        return page.answers.size() > before ? page.answers[before] : RecordingPage::Answer();
    }

    QString downloads() const { return app->downloads(); }
    QStringList downloadedNames() const
    {
        return QDir(downloads()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name);
    }

    QString manifestUrl;
    Student *student = nullptr;
};

// Progress comes as data arrive, after the page's request has been answered
// with its start: a page's download, its file named by the page, stays the
// page's then (a lab's listener hears it in a page scope); one started
// outside a page's scope is announced as before.
TEST_F(ModuleDownloadTest, ProgressOfAPagesDownloadIsAnnouncedAsThePages)
{
    setProperty("module.download.baseurl", cloud->server().url("/files").toStdString());
    const struct
    {
        const char *module;
        bool asPage;
    } cases[] = {{"pagemod", true}, {"labmod", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.module);
        const QString file = QString(c.module) + ".zip";
        publish(file, moduleArchive(c.module, QByteArray(20000, 'm')), c.module);
        EventRecorder progress({"downloadprogress"});
        RecordingPage page;
        {
            const jovTools::pageaccess::PageScope scope(c.asPage);
            ASSERT_NE(nullptr, student->downloadModule(jovString(file), &page, "cb"));
        }
        ASSERT_TRUE(page.waitFor(1, 10000));
        EXPECT_EQ(200, page.answers[0].status) << page.answers[0].error;
        ASSERT_FALSE(progress.entries.empty());
        for (const auto &e : progress.entries)
            EXPECT_EQ(e.inPageScope, c.asPage) << e.args.at("percentDownloaded");
        EXPECT_FALSE(jovTools::pageaccess::inPageScope());
    }
}

TEST_F(ModuleDownloadTest, RequestsRefusedBeforeAnythingIsWritten)
{
    struct Case
    {
        const char *downloadFile;
        int status;
        const char *error;
    };
    const Case cases[] = {
        {"", 405, "downloadFile not specified"},
        {"labs/mod.zip", 405, "Invalid downloadFile: labs/mod.zip"},
        {"..\\mod.zip", 405, "Invalid downloadFile: ..\\mod.zip"},
        {"..", 405, "Invalid downloadFile: .."},
        {"https://127.0.0.1:1/files/", 405, "Invalid downloadFile: "},
        {"https://127.0.0.1:1/files/..", 405, "Invalid downloadFile: .."},
        // Neither a base address nor a container.
        {"mod.zip", 484, "Unable to locate container: "},
    };
    RecordingPage page;
    for (const Case &c : cases) {
        const RecordingPage::Answer answer = download(c.downloadFile, page);
        EXPECT_EQ(c.status, answer.status) << c.downloadFile;
        EXPECT_EQ(c.error, answer.error) << c.downloadFile;
        EXPECT_EQ("/DownloadModule", answer.property("path")) << c.downloadFile;
        EXPECT_EQ("cb", answer.callbackId);
    }
    setProperty("module.download.container", "nosuch");
    EXPECT_EQ("Unable to locate container: nosuch", download("mod.zip", page).error);

    // A module folder is never taken for the archive, nor a folder that
    // stands where the archive would.
    setProperty("module.download.baseurl", cloud->server().url("/files").toStdString());
    publish("mod.zip", moduleArchive("mod", "new"), "mod");
    makeModuleFolder(downloads(), "mod", "1.0.0", "installed");
    const RecordingPage::Answer folder = download("mod", page);
    EXPECT_EQ(382, folder.status);
    EXPECT_EQ("Unknown archive format: mod", folder.error);
    EXPECT_EQ("installed", readFile(downloads() + "/mod/data.txt").toStdString());
    QDir().mkpath(downloads() + "/mod.zip");
    const RecordingPage::Answer blocked = download("mod.zip", page);
    EXPECT_EQ(381, blocked.status);
    EXPECT_EQ(("Can't write to: " + downloads() + "/mod.zip").toStdString(), blocked.error);
    EXPECT_EQ("installed", readFile(downloads() + "/mod/data.txt").toStdString());
    QDir(downloads() + "/mod").removeRecursively();
    QDir(downloads() + "/mod.zip").removeRecursively();

    // The student's network access reads its probe when first used.
    Student::logout("bob");
    cloud->setNetworkUp(false);
    addStudent("bob", "42");
    const RecordingPage::Answer offline = download("mod.zip", page);
    EXPECT_EQ(0, offline.status);
    EXPECT_EQ("", offline.error);
    EXPECT_TRUE(downloadedNames().filter(".zip").isEmpty()) << downloadedNames().join(",").toStdString();
}

TEST_F(ModuleDownloadTest, AVerifiedArchiveIsUnpackedAndItsFolderAnswered)
{
    EventRecorder progress({"downloadprogress"});
    publish("mod.zip", moduleArchive("mod", "new content"), "mod");
    setProperty("module.download.baseurl", cloud->server().url("/files").toStdString());
    // Copies already there: the last one is kept as ".bak", the one before goes.
    writeFile(downloads() + "/mod.zip", "previous");
    writeFile(downloads() + "/mod.zip.bak", "older");
    cloud->clearRequests();

    RecordingPage page;
    const RecordingPage::Answer answer = download("mod.zip", page);
    EXPECT_EQ(200, answer.status) << answer.error;
    EXPECT_EQ(("{\"moduleDirectory\": \"" + downloads() + "/mod\"}").toStdString(), answer.response);
    EXPECT_EQ("/DownloadModule", answer.property("path"));
    EXPECT_EQ("new content", readFile(downloads() + "/mod/data.txt").toStdString());
    EXPECT_FALSE(QFileInfo::exists(downloads() + "/mod.zip"));
    EXPECT_EQ("previous", readFile(downloads() + "/mod.zip.bak").toStdString());
    EXPECT_EQ(0, cloud->requests("", "/cdn").size());
    ASSERT_FALSE(progress.entries.empty());
    EXPECT_EQ("mod.zip", progress.entries.back().args["downloadfile"] + progress.entries.back().args["downloadFile"]);
    EXPECT_EQ("100", progress.entries.back().args["percentDownloaded"]);

    // A full address in capitals, with no base address.
    setProperty("module.download.baseurl", "");
    publish("mod2.zip", moduleArchive("mod2", "by address"), "mod2");
    const QString address = cloud->server().url("/files/mod2.zip").replace("https://", "HTTPS://");
    EXPECT_EQ(200, download(address, page).status);
    EXPECT_EQ("by address", readFile(downloads() + "/mod2/data.txt").toStdString());

    // The container's CDN address.
    setProperty("module.download.container", "modules");
    ASSERT_TRUE(cloud->setup(QJsonObject{{"cdn", QJsonArray{QJsonArray{"modules", cloud->server().url("/files")}}}}));
    publish("mod3.zip", moduleArchive("mod3", "by cdn"), "mod3");
    cloud->clearRequests();
    EXPECT_EQ(200, download("mod3.zip", page).status);
    EXPECT_EQ("by cdn", readFile(downloads() + "/mod3/data.txt").toStdString());
    EXPECT_EQ(1, cloud->requests("GET", "/cdn/").size());
}

TEST_F(ModuleDownloadTest, ArchivesTheManifestDoesNotVouchForAreNotUnpacked)
{
    setProperty("module.download.baseurl", cloud->server().url("/files").toStdString());
    setProperty("runtime.update.max.unpacked.mb", "1");
    const QByteArray good = moduleArchive("mod", "content");
    struct Case
    {
        const char *name;
        QByteArray archive;
        QString module; // the manifest entry's name
        QString sha256;
        QString size;
    };
    const Case cases[] = {
        {"no manifest entry", good, QString(), QString(), QString()},
        {"entry of another module", good, "other", QString(), QString()},
        {"no checksum", good, "mod", "", QString()},
        {"wrong checksum", good, "mod", sha256Hex("something else"), QString()},
        {"wrong size", good, "mod", QString(), "12"},
        {"entry outside the module", moduleArchive("mod", "x", {{"elsewhere.txt", "y"}}), "mod", QString(),
         QString()},
        {"too large unpacked", moduleArchive("mod", QByteArray(2 * 1024 * 1024, '\0')), "mod", QString(), QString()},
    };
    RecordingPage page;
    for (const Case &c : cases) {
        publish("mod.zip", c.archive, c.module, c.sha256, c.size);
        const RecordingPage::Answer answer = download("mod.zip", page);
        EXPECT_EQ(382, answer.status) << c.name;
        EXPECT_EQ("Archive not verified: mod.zip", answer.error) << c.name;
        EXPECT_FALSE(QFileInfo::exists(downloads() + "/mod.zip")) << c.name;
        EXPECT_FALSE(QFileInfo::exists(downloads() + "/mod")) << c.name;
        EXPECT_FALSE(QFileInfo::exists(downloads() + "/elsewhere.txt")) << c.name;
    }

    // A reply without a length is stopped at the manifest's size.
    listInManifest({{"mod", sha256Hex(good), "340"}});
    const RecordingPage::Answer unsized = download(cloud->server().url("/unsized/100000/mod.zip"), page);
    EXPECT_EQ(382, unsized.status);
    EXPECT_EQ("Archive not verified: mod.zip", unsized.error);

    // Nothing but a module archive is fetched at all: a page, say, never
    // reaches the download folder, where it would pass for module content.
    cloud->clearRequests();
    for (const char *name : {"evil.html", "mod.tar"}) {
        cloud->server().serve(name, "<script>steal()</script>");
        const RecordingPage::Answer other = download(cloud->server().url(QString("/files/") + name), page);
        EXPECT_EQ(382, other.status) << name;
        EXPECT_EQ(std::string("Unknown archive format: ") + name, other.error);
    }
    EXPECT_EQ(0, cloud->requests("GET", "/files/(evil|mod)").size());
    EXPECT_EQ(QStringList(), downloadedNames());
}

// What a server sends is bounded while it arrives: no more than the
// manifest's size is ever on disk, a reply announcing another length writes
// nothing, and one that keeps trickling in ends at the deadline.
TEST_F(ModuleDownloadTest, RepliesAreBoundedWhileTheyArrive)
{
    setProperty("runtime.update.timeout.secs", "1");
    const QByteArray good = moduleArchive("mod", "content");
    struct Row
    {
        const char *name;
        QString route; // on the test server, before "/mod.zip"
        qint64 manifestSize;
        int status;
        std::string error;
        std::string refusal; // in the printed line
        qint64 mostOnDisk;
    };
    const Row rows[] = {
        {"larger than the manifest, unsized", "/unsized/400000", 340, 382, "Archive not verified: mod.zip",
         "more than the 340 bytes of the update manifest arrived", 340},
        {"announcing another length", "/slow/200000/1500", 400000, 382, "Archive not verified: mod.zip",
         "the reply announces 200000 bytes, the update manifest 400000", 0},
        {"trickling", "/trickle/340/200", 340, 408, "Download timeout", "the download did not finish within 1000 ms",
         340},
    };
    RecordingPage page;
    const QString archive = downloads() + "/mod.zip";
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        listInManifest({{"mod", sha256Hex(good), QString::number(row.manifestSize)}});
        testing::internal::CaptureStdout();
        const size_t before = page.answers.size();
        ASSERT_NE(nullptr, student->downloadModule(jovString(cloud->server().url(row.route + "/mod.zip")), &page, "cb"));
        qint64 most = 0;
        const bool answered = pumpUntil(
            [&] {
                most = qMax(most, QFileInfo(archive).size());
                return page.answers.size() > before;
            },
            10000);
        const std::string printed = testing::internal::GetCapturedStdout();
        ASSERT_TRUE(answered);
        EXPECT_LE(most, row.mostOnDisk);
        EXPECT_EQ(row.status, page.answers[before].status);
        EXPECT_EQ(row.error, page.answers[before].error);
        EXPECT_NE(std::string::npos, printed.find(row.refusal)) << printed;
        EXPECT_EQ(QStringList(), downloadedNames());
    }
}

TEST_F(ModuleDownloadTest, AFailedDownloadOfTheStartModuleFallsBackToItsBaseCopy)
{
    setProperty("startup.lab", "startmod");
    setProperty("module.download.baseurl", cloud->server().url("/files").toStdString());
    const QString base = app->addBaseModule("startmod", "1.0.0");
    const QString anySum = sha256Hex("x");
    listInManifest({{"other", anySum, "10"}, {"startmod", anySum, "10"}});
    const std::string before = str((*app)->getModulePath());

    // Neither archive is on the server; nothing of a failed download stays.
    RecordingPage page;
    const RecordingPage::Answer other = download("other.zip", page);
    EXPECT_EQ(404, other.status);
    EXPECT_EQ("Not Found", other.error);
    EXPECT_EQ(before, str((*app)->getModulePath()));
    EXPECT_EQ(QStringList(), downloadedNames());

    const RecordingPage::Answer start = download("startmod.zip", page);
    EXPECT_EQ(404, start.status);
    EXPECT_EQ(base.toStdString(), str((*app)->getModulePath()));
    EXPECT_EQ(QStringList(), downloadedNames());
}

TEST_F(ModuleDownloadTest, OneDownloadAtATimeCancellingAndUnknownSizes)
{
    RecordingPage page;
    const QString slow = cloud->server().url("/slow/400000/3000/slow.zip");
    listInManifest({{"slow", sha256Hex(QByteArray(400000, 'x')), "400000"},
                    {"unsized", sha256Hex(QByteArray(3000, 'x')), "3000"}});
    ASSERT_NE(nullptr, student->downloadModule(jovString(slow), &page, "first"));
    const QString archive = downloads() + "/slow.zip";
    EXPECT_EQ(archive.toStdString(), str(student->moduleDownloadPath()));

    // A second request while one runs.
    const RecordingPage::Answer busy = download("mod.zip", page);
    EXPECT_EQ(491, busy.status);
    EXPECT_EQ("Download in progress for modulemod.zip", busy.error);

    // Cancelling ends it at once, removing what arrived.
    student->cancelDownloadModule();
    ASSERT_EQ(2u, page.answers.size());
    EXPECT_EQ("first", page.answers[1].callbackId);
    EXPECT_EQ(380, page.answers[1].status);
    EXPECT_EQ("Aborted download", page.answers[1].error);
    EXPECT_FALSE(QFileInfo::exists(archive));
    EXPECT_EQ("", str(student->moduleDownloadPath()));
    student->cancelDownloadModule();
    pumpFor(20);
    EXPECT_EQ(2u, page.answers.size());

    // Without a size there is no share to give until the end.
    EventRecorder progress({"downloadprogress"});
    const RecordingPage::Answer unsized = download(cloud->server().url("/unsized/3000/unsized.zip"), page);
    EXPECT_EQ(382, unsized.status);
    EXPECT_EQ("Archive not verified: unsized.zip", unsized.error);
    EXPECT_EQ(QStringList(), downloadedNames());
    // The size is known once everything has arrived.
    ASSERT_GE(progress.entries.size(), 2u);
    for (size_t i = 0; i + 1 < progress.entries.size(); ++i)
        EXPECT_EQ("0", progress.entries[i].args.at("percentDownloaded")) << i;
    EXPECT_EQ("100", progress.entries.back().args.at("percentDownloaded"));

    // A student logged out during a download leaves no page waiting for
    // it and no partial archive.
    ASSERT_NE(nullptr, student->downloadModule(jovString(slow), &page, "gone"));
    const size_t answers = page.answers.size();
    Student::logout("bob");
    pumpFor(50);
    EXPECT_EQ(answers, page.answers.size());
    EXPECT_FALSE(QFileInfo::exists(archive));
}

} // namespace
