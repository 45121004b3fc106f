// The module updater: version rules, locating modules, the manifest, what
// each manifest entry makes of the downloaded copy, archives that are
// unpacked, refused or fail to unpack, its events and log, and the
// application object bringing its modules up to date through it.
#include "OnlineTestSupport.h"

#include "app/runtime/AppServices.h"
#include "online/update/ModuleUpdateServices.h"
#include "online/update/ModuleUpdater.h"
#include "jovTools/files/jovPageFiles.h"
#include "jovTools/files/jovFileUtils.h"
#include "jovTools/values/jovPageAccess.h"
#include "jovTools/values/jovProperty.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QCoreApplication>
#include <QTcpServer>

#include <gtest/gtest.h>

using namespace onlinetest;
using jovTools::jovProperty;
using vornik::ModuleUpdater;

namespace {

// Every file under a folder with its content, "relative=content" sorted:
// what a test compares to find a folder unchanged.
std::vector<std::string> treeOf(const QString &folder)
{
    std::vector<std::string> files;
    // A folder that does not exist gives the same empty list as a folder without files, so two
    // such trees compare equal. Hidden files are included, but subfolders with no file in them
    // leave no trace in the list.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files.push_back(QDir(folder).relativeFilePath(path).toStdString() + "=" + readFile(path).toStdString());
    }
    // QDirIterator promises no order, so without sorting two listings of the same folder could
    // differ.
    std::sort(files.begin(), files.end());
    return files;
}

// The property that gives "runtime.update.url": the server environment list.
std::string serverListFor(const QString &manifestAddress)
{
    // The address goes into the JSON text without escaping, so it must hold no quote or backslash.
    return "[{\"id\":\"test\",\"runtimeupdateurl\":\"" + manifestAddress.toStdString() + "\"}]";
}

// Changes the property of the running application and fetches nothing. The table in sUpdateInfoMap
// follows only when LoadUpdateInfo() is called afterwards.
void setManifestAddress(const QString &address)
{
    jovProperty::setPropertyValue("server.environment.list", jovString(serverListFor(address).c_str()));
}

// Null and empty fields mean different things here: manifestXml() leaves out the element of a null
// field and writes an empty element for "". An entry with sha256 = QString() has no <sha256> at
// all, while url = "" gives <url></url>.
struct ManifestEntry
{
    QString name;
    QString version;
    QString url;
    QString sha256;
    QString size;
};

// Values are written as they are, without XML escaping, so names and addresses given here must not
// contain characters such as & or <.
QByteArray manifestXml(const std::vector<ManifestEntry> &entries)
{
    QByteArray xml = "<?xml version=\"1.0\"?>\n<modules>\n";
    for (const ManifestEntry &e : entries) {
        xml += "  <module name=\"" + e.name.toUtf8() + "\">\n";
        if (!e.version.isNull())
            xml += "    <version>" + e.version.toUtf8() + "</version>\n";
        if (!e.url.isNull())
            xml += "    <url>" + e.url.toUtf8() + "</url>\n";
        if (!e.sha256.isNull())
            xml += "    <sha256>" + e.sha256.toUtf8() + "</sha256>\n";
        if (!e.size.isNull())
            xml += "    <size>" + e.size.toUtf8() + "</size>\n";
        xml += "  </module>\n";
    }
    return xml + "</modules>\n";
}

// One update's report.
struct Report
{
    // Kept apart from the error text, because an empty error is also what a successful update
    // reports.
    bool done = false;
    // Counts the signals instead of only noting one, so that an updater reporting twice is caught
    // by update().
    int reports = 0;
    std::string path;
    std::string error;
};

// Gives each test a cleared process state and a fresh application whose server list points at
// manifest.xml on the shared test server. The usual path of a test is to serve an archive, list it
// with loadManifest(), run update(), and then compare the report, the folders, the events, the log
// and the server's requests. The helpers are public because the lambdas in one test's table call
// them through a ModuleUpdates reference, which protected members would not allow.
class ModuleUpdates : public ::testing::Test
{
public:
    void SetUp() override
    {
        resetProcessState();
        server = &trustedServer();
        ASSERT_TRUE(server->isRunning());
        manifestUrl = server->url("/files/manifest.xml");
        // The manifest address has to be known before this call, since it becomes part of the
        // properties the application starts with.
        startApp({{"server.environment.list", serverListFor(manifestUrl)}});
    }
    void TearDown() override
    {
        // The application goes first, so that it is not still alive when the process-wide state it
        // ran with is reset.
        app.reset();
        resetProcessState();
    }

    // Can be called again within a test to replace the application made by SetUp(). The map is
    // passed on as the whole set of properties given, so a test that restarts must name the server
    // list again.
    void startApp(const std::map<std::string, std::string> &properties)
    {
        // Assigning the new object alone would construct it while the old one still exists. The
        // explicit reset makes sure that there are never two at once.
        app.reset();
        app = std::make_unique<AppUnderTest>(properties);
        QDir().mkpath(app->downloads());
    }

    // An archive of the module folder "<module>/" with the version and content.
    QByteArray archiveOf(const QString &module, const QString &version, const QByteArray &content)
    {
        // The staging folder is deleted on return, and only the bytes of the archive outlive it.
        // The module is a folder below the zipped root, so entries are named like "pond/data.txt".
        QTemporaryDir staging;
        makeModuleFolder(staging.path(), module, version, content);
        return zipOfFolder(staging.path());
    }

    // Serves the archive and gives the manifest entry that names it.
    ManifestEntry servedArchive(const QString &module, const QString &version, const QByteArray &archive,
                                const QString &fileName = QString())
    {
        // The checksum and size are taken from the very bytes served, so the returned entry agrees
        // with its archive. A test that wants a refusal spoils a field of the entry afterwards, or
        // serves an archive that is itself unsuitable.
        const QString name = fileName.isEmpty() ? module + ".zip" : fileName;
        return {module, version, server->serve(name, archive), sha256Hex(archive), QString::number(archive.size())};
    }

    // Replaces the manifest on the server and reads it at once. It relies on the server list still
    // naming manifestUrl, so a test that has called setManifestAddress() with something else must
    // set it back first.
    bool loadManifest(const std::vector<ManifestEntry> &entries)
    {
        server->serve("manifest.xml", manifestXml(entries));
        return ModuleUpdater::LoadUpdateInfo();
    }

    // Runs one update to its report and to the updater's end.
    // With `asPage` the updater is made in a page scope (as for a page's
    // request), which is closed again before the update runs.
    Report update(const QString &module, bool downloadIfDifferent = true, bool seedFromBase = false,
                  bool asPage = false)
    {
        // Declared before the updater is connected, because the lambda below writes into it by
        // reference.
        Report report;
        ModuleUpdater *updater = nullptr;
        {
            // The scope covers the construction alone, so whatever the updater later does as the
            // page's must come from what it noted while being made.
            const jovTools::pageaccess::PageScope scope(asPage);
            updater = new ModuleUpdater(jovString(module));
        }
        QObject::connect(updater, &ModuleUpdater::updateFinished,
                         [&report](const jovString &path, const jovString &error) {
                             report.done = true;
                             ++report.reports;
                             report.path = str(path);
                             report.error = str(error);
                         });
        // The updater is not deleted here; it disposes of itself after reporting. The QPointer
        // turns null when that happens, which is how the wait below notices it.
        QPointer<ModuleUpdater> alive(updater);
        updater->update(downloadIfDifferent, seedFromBase);
        EXPECT_TRUE(pumpUntil(
            [&] {
                // Qt does not carry out deleteLater() while events are merely pumped without a
                // running event loop, so the deferred deletions are sent by hand. Otherwise the
                // updater would stay alive and the wait would run into its 5000 ms limit.
                if (report.done)
                    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                // Waiting for the report alone would be too early: work the updater does between
                // its report and its end, such as finishing its log, could still be outstanding
                // when the test looks at the results.
                return report.done && !alive;
            },
            5000));
        // Fails both for a second report and for none, the latter when the wait has timed out.
        EXPECT_EQ(report.reports, 1);
        return report;
    }

    QString logOf(const QString &module) const { return readFile(app->downloads() + "/" + module + "_update.log"); }
    QString downloaded(const QString &module) const { return app->downloads() + "/" + module; }

    // The archive requests the server saw since its log was last cleared.
    QJsonArray archiveRequests() const
    {
        // Requests are picked by ".zip" in their target, so fetching manifest.xml does not count,
        // and neither would an archive served under another ending. A request that was answered
        // with an error still counts.
        QJsonArray found;
        for (const QJsonValue &entry : QJsonDocument::fromJson(server->requestLog()).array()) {
            if (entry.toObject()["target"].toString().contains(".zip"))
                found.append(entry);
        }
        return found;
    }

    // Points at the server shared by the tests and is not owned by the fixture. Files served by an
    // earlier test may still be there, so tests serve what they need and clear the request log
    // before counting.
    TestServer *server = nullptr;
    QString manifestUrl;
    std::unique_ptr<AppUnderTest> app;
};

TEST(ModuleVersions, ValidityAndComparison)
{
    // A valid version is exactly three numbers joined by dots; leading zeros are accepted, signs
    // and blanks are not. "-1" is therefore not a valid version, although a manifest may use it to
    // ask for the base copy.
    for (const char *valid : {"0.0.0", "1.2.3", "10.20.30", "01.2.0"})
        EXPECT_TRUE(ModuleUpdater::isValidVersion(valid)) << valid;
    for (const char *invalid : {"", "-1", "1.2", "1.2.3.4", "+1.2.3", " 1.2.3", "1.2.3 ", "1.2.x", "a.b.c", "1..3"})
        EXPECT_FALSE(ModuleUpdater::isValidVersion(invalid)) << invalid;

    struct Case
    {
        const char *first;
        const char *second;
        // 1 when the first version is newer, 2 when both are equal, 3 when the second is newer and
        // 4 when both are empty.
        int result;
    };
    // Parts are compared as numbers from the left: in 1.10.0 against 1.9.9 the first parts are
    // equal and 10 beats 9, giving 1, where a text comparison would say the opposite. A part that
    // is absent or not a number counts as 0, so 1.2.0 equals 1.2 and 1.x.0 equals 1.0.0. The
    // comparison thus accepts texts that isValidVersion() refuses, and a caller that cares must
    // check validity itself.
    const Case cases[] = {
        {"", "", 4},           {"", "1.0.0", 3},         {"1.0.0", "", 1},
        {"1.2.0", "1.2", 2},   {"1.10.0", "1.9.9", 1},   {"1.9.9", "1.10.0", 3},
        {"01.2.0", "1.2.0", 2}, {"1.2.1", "1.2", 1},     {" 1 . 2 .3", "1.2.3", 2},
        {"2.0.0", "10.0.0", 3}, {"-1", "0.0.0", 3},      {"1.x.0", "1.0.0", 2},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ModuleUpdater::compareVersions(c.first, c.second), c.result) << c.first << " vs " << c.second;
}

TEST_F(ModuleUpdates, ModulesAreLocatedByPlainNameOnly)
{
    app->addBaseModule("pond", "1.2.3");
    app->addBaseModule("noversion", "");
    const QString odd = app->addBaseModule("odd", "");
    // The file exists but its version has only two parts. It is reported as 0.0.0, just like a
    // module without a version file.
    writeFile(odd + "/version.xml", "<version>1.2</version>");
    writeFile(app->base() + "/labs/outside/version.xml", "<version>9.9.9</version>");

    struct Case
    {
        const char *module;
        bool available;
        const char *version;
        QString path; // "" when no path is given
    };
    // A plain name that is not installed still gets the path where it would be, with an empty
    // version. A name with a separator or made of dots gets no path at all, even "../labs/pond",
    // so that a module name cannot lead out of the folder.
    const Case cases[] = {
        {"pond", true, "1.2.3", app->baseLabs() + "/pond"},
        {"noversion", true, "0.0.0", app->baseLabs() + "/noversion"},
        {"odd", true, "0.0.0", app->baseLabs() + "/odd"},
        {"missing", false, "", app->baseLabs() + "/missing"},
        {"../labs/pond", false, "", ""},
        {"sub/pond", false, "", ""},
        {"..", false, "", ""},
        {".", false, "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.module);
        // Both results start with a leftover value, which shows that the call overwrites them also
        // when it returns false. A caller never sees the path of an earlier lookup.
        jovString path("stale");
        jovString version("stale");
        EXPECT_EQ(ModuleUpdater::labAvailableLocally(c.module, false, &path, &version), c.available);
        EXPECT_EQ(str(version), c.version);
        EXPECT_EQ(path.toQString(), c.path);
    }

    // The downloaded copy lives in the per-user download folder; an empty
    // name is the current lab.
    makeModuleFolder(app->downloads(), "pond", "2.0.0", "new");
    (*app)->setCurLab("pond");
    jovString path;
    jovString version;
    // The second argument selects the download folder. The two copies of pond differ in version,
    // 1.2.3 in the base folder and 2.0.0 here, so the version tells which one was found.
    EXPECT_TRUE(ModuleUpdater::labAvailableLocally("", true, &path, &version));
    EXPECT_EQ(path.toQString(), downloaded("pond"));
    EXPECT_EQ(str(version), "2.0.0");
}

TEST_F(ModuleUpdates, ManifestComesOnlyFromAnAddressThatCanBeTrusted)
{
    // Binding to port 0 lets the system choose a free port. Once the listener is closed, its
    // address is one where a connection is refused, which a fixed port number could not promise.
    QTcpServer listener;
    listener.listen(QHostAddress::LocalHost, 0);
    const QString closed = QString("http://127.0.0.1:%1/manifest.xml").arg(listener.serverPort());
    listener.close();

    // Three entries but two names, so a complete load leaves 2 in the table: the second pond
    // replaces the first.
    const std::vector<ManifestEntry> entries = {{"pond", "1.0.0", "https://x/pond.zip", QString(64, 'a'), "10"},
                                                {"pond", "1.1.0", "https://x/pond2.zip", QString(64, 'b'), "20"},
                                                {"sharedassets", "-1", "", "", ""}};
    server->serve("manifest.xml", manifestXml(entries));
    server->serve("broken.xml", "<modules><module name=\"pond\">");
    const QString plainManifest = plainServer().serve("manifest.xml", manifestXml(entries));

    struct Case
    {
        const char *what;
        QString address;
        size_t entries;
    };
    // Plain http is accepted only for this machine. The refused and the failing addresses share
    // one outcome: no entries and a false result.
    const Case cases[] = {
        {"https", manifestUrl, 2},
        {"http to this machine", plainManifest, 2},
        {"http elsewhere", "http://updates.example.org/manifest.xml", 0},
        {"another scheme", "file:///etc/passwd", 0},
        {"unavailable", server->url("/status/503"), 0},
        {"not XML", server->url("/files/broken.xml"), 0},
        {"nobody listening", closed, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ModuleUpdater::sUpdateInfoMap.clear();
        // With this entry in place, a count of 0 proves that a failed load empties the table. If
        // old entries survived a failure, updates would be decided by a manifest that is no longer
        // the current one.
        ModuleUpdater::sUpdateInfoMap["stale"] = {};
        setManifestAddress(c.address);
        testing::internal::CaptureStdout();
        EXPECT_EQ(ModuleUpdater::LoadUpdateInfo(), c.entries > 0);
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(ModuleUpdater::sUpdateInfoMap.size(), c.entries);
    }

    // The later entry of a name counts; the checksum is kept lower-cased.
    setManifestAddress(manifestUrl);
    server->clearRequestLog();
    ASSERT_TRUE(ModuleUpdater::LoadUpdateInfo());
    // This refers into the table itself, so it must not be used after the table has been cleared
    // or loaded again.
    const vornik::ModuleUpdateInfo &pond = ModuleUpdater::sUpdateInfoMap["pond"];
    EXPECT_EQ(str(pond.version), "1.1.0");
    EXPECT_EQ(str(pond.url), "https://x/pond2.zip");
    EXPECT_EQ(str(pond.sha256), std::string(64, 'b'));
    EXPECT_EQ(str(pond.size), "20");
    const QJsonArray log = QJsonDocument::fromJson(server->requestLog()).array();
    // One load makes exactly one request; the log was cleared just before it.
    ASSERT_EQ(log.size(), 1);
    EXPECT_EQ(log[0].toObject()["headers"].toObject()["Accept"].toString(), "text/xml");

    // Without an address the table stays as it is.
    setManifestAddress("");
    // Having no address is not a failure: the call returns true and the two entries loaded above
    // remain. This differs from an address that is refused or does not answer, which empties the
    // table and returns false.
    EXPECT_TRUE(ModuleUpdater::LoadUpdateInfo());
    EXPECT_EQ(ModuleUpdater::sUpdateInfoMap.size(), 2u);
}

TEST_F(ModuleUpdates, ManifestEntryDecidesWhatBecomesOfTheDownloadedCopy)
{
    // Keep leaves the copy at hand without a request, Download fetches the archive, Base copies
    // the base folder's module over the downloaded one, and Fails reports an error and changes
    // nothing.
    enum Outcome { Keep, Download, Base, Fails };
    struct Case
    {
        const char *what;
        QString base;       // base copy's version; null: no base copy; "": no version file
        QString local;      // downloaded copy's version; null: none; "": no version file
        QString remote;     // manifest version; null: no entry for the module
        bool withUrl;
        bool downloadIfDifferent;
        bool seedFromBase;
        Outcome outcome;
        const char *error;
    };
    // A null string, which the rows use for "not there at all". It must not be replaced by "",
    // which stands for a copy without a version file.
    const QString none;
    // A newer manifest version is downloaded whatever downloadIfDifferent says: 1.10.0 over 1.9.9
    // with the flag off. An older one, 1.0.0 against a downloaded 1.1.0, is fetched only with the
    // flag on. A manifest version equal to the base copy's needs no download, since the base copy
    // is put in place instead. An invalid version, 0.0.0, a missing entry or a missing address
    // leaves the copy alone.
    const Case cases[] = {
        {"newer by number, not by text", "1.0.0", "1.9.9", "1.10.0", true, false, false, Download, ""},
        {"same with leading zeros", "1.0.0", "1.2.0", "01.2.0", true, true, false, Keep, ""},
        {"-1 takes the base copy even over a newer one", "1.0.0", "2.0.0", "-1", true, true, false, Base, ""},
        {"-1 without a base copy", none, "2.0.0", "-1", true, true, false, Fails,
         "Remote version is -1 but no fallback module available."},
        {"the base version takes the base copy without a download", "1.0.0", "1.5.0", "1.0.0", true, true, false, Base,
         ""},
        {"older version when different versions download", "0.9.0", "1.1.0", "1.0.0", true, true, false, Download, ""},
        {"older version otherwise kept", "0.9.0", "1.1.0", "1.0.0", true, false, false, Keep, ""},
        {"no version file counts as 0.0.0", "1.0.0", "", "0.0.1", true, false, false, Download, ""},
        {"manifest version not valid", "1.0.0", "1.0.0", "1.2", true, true, false, Keep, ""},
        {"manifest version 0.0.0", "1.0.0", "1.0.0", "0.0.0", true, true, false, Keep, ""},
        {"no entry for the module", "1.0.0", "1.0.0", none, true, true, false, Keep, ""},
        {"no address for the archive", "1.0.0", "1.0.0", "2.0.0", false, true, false, Keep, ""},
        {"no downloaded copy: seeded from the base copy", "1.0.0", none, "1.0.0", true, true, true, Keep, ""},
        {"no downloaded copy and no seeding", "1.0.0", none, "1.0.0", true, true, false, Fails,
         "Module doesn't exist"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Both copies are removed first, as the previous row may have left a different version in
        // either folder.
        QDir(app->baseLabs() + "/pond").removeRecursively();
        QDir(downloaded("pond")).removeRecursively();
        if (!c.base.isNull())
            app->addBaseModule("pond", c.base, "base copy");
        if (!c.local.isNull())
            makeModuleFolder(app->downloads(), "pond", c.local, "downloaded copy");
        // An unrelated entry keeps the table filled in the row without an entry for pond. That row
        // is then about a module the manifest does not mention, not about a manifest without
        // content.
        std::vector<ManifestEntry> entries{{"other", "3.0.0", "", "", ""}};
        if (!c.remote.isNull()) {
            // The archive is served even where none should be fetched, so the absence of a request
            // comes from the updater's decision. The three possible sources hold different text,
            // and data.txt shows which one won.
            ManifestEntry entry = servedArchive("pond", c.remote, archiveOf("pond", c.remote, "from the server"));
            if (!c.withUrl)
                entry.url = "";
            entries.push_back(entry);
        }
        ASSERT_TRUE(loadManifest(entries));
        const std::vector<std::string> before = treeOf(downloaded("pond"));
        server->clearRequestLog();

        const Report report = update("pond", c.downloadIfDifferent, c.seedFromBase);
        // The path of the downloaded copy is reported in each row, including those that fail.
        EXPECT_EQ(report.path, downloaded("pond").toStdString());
        EXPECT_EQ(report.error, c.error);
        const QByteArray content = readFile(downloaded("pond") + "/data.txt");
        switch (c.outcome) {
        case Keep:
            // In the seeding row there was no downloaded copy, so what is kept is the copy just
            // made from the base folder. Its version then equals the manifest's 1.0.0 and nothing
            // more happens.
            EXPECT_EQ(content, c.local.isNull() ? "base copy" : "downloaded copy");
            EXPECT_TRUE(archiveRequests().isEmpty());
            break;
        case Download:
            EXPECT_EQ(content, "from the server");
            EXPECT_EQ(archiveRequests().size(), 1);
            break;
        case Base:
            EXPECT_EQ(content, "base copy");
            EXPECT_TRUE(archiveRequests().isEmpty());
            EXPECT_NE(logOf("pond").indexOf("\tCopying fallback version: " + c.base + "\n"), -1);
            break;
        case Fails:
            // Where no downloaded copy existed, both lists are empty, so this also shows that a
            // failed update created no files there.
            EXPECT_EQ(treeOf(downloaded("pond")), before);
            EXPECT_TRUE(archiveRequests().isEmpty());
            break;
        }
    }
}

TEST_F(ModuleUpdates, NewArchiveIsCheckedUnpackedAndReported)
{
    app->addBaseModule("pond", "1.0.0", "base copy");
    makeModuleFolder(app->downloads(), "pond", "1.0.0", "downloaded copy");
    // This file is not in the new archive. Its disappearance shows that the module's folder is
    // replaced as a whole and not unpacked over the old one.
    writeFile(downloaded("pond") + "/old-only.txt", "gone after the update");
    // The digits hardly repeat, so the archive stays large even when compressed: i = 1 gives 7919,
    // and i = 13 gives 102947 - 100003 = 2944. The largest product, 59999 * 7919 = 475132081,
    // still fits into an int.
    QByteArray big;
    for (int i = 0; i < 60000; ++i)
        big += QByteArray::number(i * 7919 % 100003);
    QTemporaryDir staging;
    makeModuleFolder(staging.path(), "pond", "1.1.0", big);
    const QByteArray archive = zipOfFolder(staging.path());
    ASSERT_TRUE(loadManifest({servedArchive("pond", "1.1.0", archive)}));
    // Set so that the check for X-Auth-Token further down means something; with no token in the
    // properties the header would be absent anyway.
    jovProperty::setPropertyValue("cloud.token", "secret-token");
    server->clearRequestLog();
    EventRecorder events({"ModuleUpdateSuccess", "ModuleUpdateError", "ModuleUpdateAborted", "ModuleUpdateProgress"});

    const Report report = update("pond");
    EXPECT_EQ(report.error, "");
    EXPECT_EQ(report.path, downloaded("pond").toStdString());
    // The whole folder is compared, so a file left over from the old copy would fail here just as
    // a missing one would.
    EXPECT_EQ(treeOf(downloaded("pond")),
              (std::vector<std::string>{"data.txt=" + big.toStdString(), "version.xml=<version>1.1.0</version>\n"}));
    EXPECT_FALSE(QFileInfo::exists(downloaded("pond") + ".bak"));
    EXPECT_FALSE(QFileInfo::exists(app->downloads() + "/pond.zip"));

    // Progress as a fraction, then success, for the module.
    const auto progress = events.named("ModuleUpdateProgress");
    ASSERT_FALSE(progress.empty());
    for (const auto &p : progress) {
        EXPECT_EQ(p.args.at("module"), "pond");
        // Despite its name, the "percent" argument runs from 0 to 1, and the last event carries
        // "1". A listener that wants a percentage has to multiply.
        const double fraction = std::stod(p.args.at("percent"));
        EXPECT_GE(fraction, 0.0);
        EXPECT_LE(fraction, 1.0);
    }
    EXPECT_EQ(progress.back().args.at("percent"), "1");
    const auto success = events.named("ModuleUpdateSuccess");
    ASSERT_EQ(success.size(), 1u);
    // Comparing the whole map also rules out additional arguments.
    EXPECT_EQ(success[0].args, (std::map<std::string, std::string>{{"module", "pond"}}));
    EXPECT_TRUE(events.named("ModuleUpdateError").empty());

    // The archive request carries no cloud token (nor any other credential).
    const QJsonArray requests = archiveRequests();
    ASSERT_EQ(requests.size(), 1);
    const QJsonObject headers = requests[0].toObject()["headers"].toObject();
    EXPECT_FALSE(headers.contains("X-Auth-Token"));
    EXPECT_FALSE(headers.contains("Authorization"));

    const QString d = downloaded("pond");
    const QString zip = app->downloads() + "/pond.zip";
    const QString log = logOf("pond");
    EXPECT_TRUE(log.startsWith("UTC timestamp: ")) << log.toStdString();
    // The order of the steps protects the installed copy: it is moved to ".bak" before unzipping
    // and deleted only after the archive has been unpacked, so there is something to go back to
    // until the new copy is complete. The start of the log holds a changing timestamp, hence the
    // comparison from the end.
    const QString expected = "\n\nUpdating Module: pond\nManifest: manifest.xml\tLocal version: 1.0.0\n\tLocal path: "
                             + d + "\n\tStarting download...\n\tDownload complete.\n\tMoving " + d + " to " + d
                             + ".bak\n\tUnzipping " + zip + " to " + app->downloads() + "\n\tRemoving " + zip
                             + "\n\tRemoving " + d + ".bak\n\tUpdate complete\n\n... update finished\n";
    EXPECT_TRUE(log.endsWith(expected)) << log.toStdString();
}

// The events of an update come later, as the download goes on; a page's
// update, its module named by the page, stays the page's then: a lab's
// listener hears them in a page scope. The lab's own update's come as before.
TEST_F(ModuleUpdates, ThePagesUpdateIsAnnouncedAsThePages)
{
    // Success and failure are announced by different events, so both are tried for a page and for
    // a lab.
    const struct
    {
        bool asPage;
        bool archiveGood;
    } cases[] = {{true, true}, {true, false}, {false, true}, {false, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.asPage ? "page" : "lab") + (c.archiveGood ? ", good archive" : ", bad archive"));
        app->addBaseModule("pond", "1.0.0", "base copy");
        // Writes version 1.0.0 again, because a row with a good archive leaves 1.1.0 behind and
        // the next row would then have nothing to download.
        makeModuleFolder(app->downloads(), "pond", "1.0.0", "downloaded copy");
        ManifestEntry entry = servedArchive("pond", "1.1.0", archiveOf("pond", "1.1.0", QByteArray(20000, 'p')));
        // A checksum can be compared only after the data have arrived, so this row still produces
        // progress events before its error.
        if (!c.archiveGood)
            entry.sha256 = sha256Hex("something else");
        ASSERT_TRUE(loadManifest({entry}));
        EventRecorder events({"ModuleUpdateSuccess", "ModuleUpdateError", "ModuleUpdateProgress"});

        const Report report = update("pond", true, false, c.asPage);
        EXPECT_EQ(report.error.empty(), c.archiveGood) << report.error;
        ASSERT_FALSE(events.named("ModuleUpdateProgress").empty());
        ASSERT_EQ(events.named(c.archiveGood ? "ModuleUpdateSuccess" : "ModuleUpdateError").size(), 1u);
        for (const auto &e : events.entries)
            EXPECT_EQ(e.inPageScope, c.asPage) << e.name;
        EXPECT_FALSE(jovTools::pageaccess::inPageScope());
        // So is its log, which names what the page asked for.
        EXPECT_EQ(jovTools::pagefiles::pageCouldHaveWritten(jovString(app->downloads() + "/pond_update.log"),
                                                            jovTools::pagefiles::WriteRoom()),
                  c.asPage);
    }
}

TEST_F(ModuleUpdates, ArchiveThatFailsItsChecksChangesNothing)
{
    struct Case
    {
        const char *what;
        // A function and not a finished entry, because some rows change properties while building
        // it. It must run after the loop has put those properties back.
        std::function<ManifestEntry(ModuleUpdates &)> entry;
        const char *errorPart;
        // Tells refusals that need only the manifest, a missing checksum or size, from those that
        // need the server's reply.
        bool requested; // whether the archive was fetched at all
    };
    const Case cases[] = {
        {"checksum mismatch",
         [](ModuleUpdates &t) {
             ManifestEntry e = t.servedArchive("pond", "2.0.0", t.archiveOf("pond", "2.0.0", "new"));
             e.sha256 = sha256Hex("something else");
             return e;
         },
         "sha256 checksum is not the one in the update manifest", true},
        {"size mismatch",
         [](ModuleUpdates &t) {
             ManifestEntry e = t.servedArchive("pond", "2.0.0", t.archiveOf("pond", "2.0.0", "new"));
             // One byte too many is enough: the announced length must match the manifest exactly,
             // not merely stay below it.
             e.size = QString::number(e.size.toInt() + 1);
             return e;
         },
         "announces", true},
        // The reply is bounded by the manifest: one announcing more is refused
        // before anything is written, one without a length is stopped at the
        // manifest's size, one that trickles fails at the update's deadline.
        {"reply larger than the manifest says",
         [](ModuleUpdates &t) {
             ManifestEntry e = t.servedArchive("pond", "2.0.0", t.archiveOf("pond", "2.0.0", QByteArray(200000, 'x')));
             e.size = "340";
             return e;
         },
         "announces", true},
        {"reply without a length, larger than the manifest says",
         [](ModuleUpdates &t) {
             // The checksum is arbitrary, since the transfer is stopped after 340 bytes and the
             // error reported is that of the size.
             return ManifestEntry{"pond", "2.0.0", t.server->url("/unsized/100000/pond.zip"), sha256Hex("x"), "340"};
         },
         "larger than the expected 340 bytes", true},
        {"reply that trickles past the deadline",
         [](ModuleUpdates &t) {
             jovProperty::setPropertyValue("runtime.update.timeout.secs", "0.4");
             // Size and checksum agree with a body of ten "x", so the deadline alone makes this
             // row fail. The setting of 0.4 seconds appears as 400 ms in the error.
             return ManifestEntry{"pond", "2.0.0", t.server->url("/slow/10/60000/pond.zip"), sha256Hex(QByteArray(10, 'x')),
                                  "10"};
         },
         "did not finish within 400 ms", true},
        {"entry outside the module's folder",
         [](ModuleUpdates &t) {
             QTemporaryDir staging;
             makeModuleFolder(staging.path(), "pond", "2.0.0", "new");
             writeFile(staging.path() + "/jovProps.xml", "<jovProperties/>");
             return t.servedArchive("pond", "2.0.0", zipOfFolder(staging.path()));
         },
         "entry outside the folder \"pond/\": jovProps.xml", true},
        {"entry in a folder that only starts like the module's",
         [](ModuleUpdates &t) {
             QTemporaryDir staging;
             makeModuleFolder(staging.path(), "pond", "2.0.0", "new");
             // "pond2" begins with "pond", so a check that compared names without the closing
             // slash would let this folder through.
             makeModuleFolder(staging.path(), "pond2", "2.0.0", "new");
             return t.servedArchive("pond", "2.0.0", zipOfFolder(staging.path()));
         },
         "entry outside the folder \"pond/\": pond2/", true},
        {"unpacks beyond the setting",
         [](ModuleUpdates &t) {
             jovProperty::setPropertyValue("runtime.update.max.unpacked.mb", "1");
             // 1100 * 1024 is 1126400 bytes, just above the limit of 1 MB. The zeros compress
             // well, so the limit has to apply to the unpacked size and not to the archive's.
             return t.servedArchive("pond", "2.0.0", t.archiveOf("pond", "2.0.0", QByteArray(1100 * 1024, '0')));
         },
         "allowed (runtime.update.max.unpacked.mb)", true},
        {"no checksum",
         [](ModuleUpdates &t) {
             ManifestEntry e = t.servedArchive("pond", "2.0.0", t.archiveOf("pond", "2.0.0", "new"));
             // Null, so the element is left out of the manifest; the size below is given as an
             // empty element instead. Both are refused without a request.
             e.sha256 = QString();
             return e;
         },
         "gives no sha256 checksum for pond", false},
        {"no size",
         [](ModuleUpdates &t) {
             ManifestEntry e = t.servedArchive("pond", "2.0.0", t.archiveOf("pond", "2.0.0", "new"));
             e.size = "";
             return e;
         },
         "gives no size for pond", false},
        {"archive not on the server",
         [](ModuleUpdates &t) {
             ManifestEntry e = t.servedArchive("pond", "2.0.0", t.archiveOf("pond", "2.0.0", "new"));
             e.url = t.server->url("/files/missing/pond.zip");
             return e;
         },
         "Not Found", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The settings are cleared before the row's function runs at loadManifest() below.
        // Otherwise the short deadline or the small limit of one row would decide the rows after
        // it.
        jovProperty::setPropertyValue("runtime.update.max.unpacked.mb", "");
        jovProperty::setPropertyValue("runtime.update.timeout.secs", "");
        QDir(app->downloads()).removeRecursively();
        makeModuleFolder(app->downloads(), "pond", "1.0.0", "downloaded copy");
        // Takes in the whole download folder and not just the module, so that a leftover archive
        // or ".bak" folder is noticed as well.
        const std::vector<std::string> before = treeOf(app->downloads());
        ASSERT_TRUE(loadManifest({c.entry(*this)}));
        server->clearRequestLog();
        EventRecorder events({"ModuleUpdateSuccess", "ModuleUpdateError"});

        const Report report = update("pond");
        EXPECT_NE(report.error.find(c.errorPart), std::string::npos) << report.error;
        EXPECT_EQ(report.path, downloaded("pond").toStdString()); // the lab loads the copy at hand
        EXPECT_EQ(archiveRequests().size(), c.requested ? 1 : 0);
        // The log is written by failed updates too and was not there when the folder was listed,
        // so it has to go before the comparison.
        QFile::remove(app->downloads() + "/pond_update.log");
        EXPECT_EQ(treeOf(app->downloads()), before);
        EXPECT_TRUE(events.named("ModuleUpdateSuccess").empty());
        const auto errors = events.named("ModuleUpdateError");
        ASSERT_EQ(errors.size(), 1u);
        // The event carries the same error text as the report, so listeners and the caller learn
        // the same reason.
        EXPECT_EQ(errors[0].args, (std::map<std::string, std::string>{{"module", "pond"}, {"error", report.error}}));
    }
}

// Flips a byte in the stored data of the archive's entry of that name.
QByteArray damagedEntry(QByteArray archive, const QByteArray &name)
{
    // Looks for the signature that opens a ZIP local file header. The archive is a copy, so the
    // caller's bytes stay as they are.
    int at = archive.indexOf("PK\x03\x04");
    while (at >= 0) {
        // ZIP stores numbers with the low byte first: the 13 characters of "pond/data.txt" are
        // stored as 0d 00, read as 13 + (0 << 8).
        const auto u16 = [&](int offset) {
            return int(uchar(archive[at + offset])) | (int(uchar(archive[at + offset + 1])) << 8);
        };
        const int nameLength = u16(26);
        const int extraLength = u16(28);
        if (archive.mid(at + 30, nameLength) == name) {
            // The data follow the fixed 30 bytes of the header, the name and the extra field. With
            // a name of 13 bytes and no extra field they begin at at + 43.
            const int data = at + 30 + nameLength + extraLength;
            // XOR with a value other than zero always changes the byte. The headers stay intact,
            // so the damage shows only when the entry is unpacked.
            archive[data + 4] = char(archive[data + 4] ^ 0x5a);
            return archive;
        }
        at = archive.indexOf("PK\x03\x04", at + 4);
    }
    // Empty when there is no entry of that name; the test asserts against this, so that a wrong
    // name cannot pass for a damaged archive.
    return QByteArray();
}

// States one byte less than the entry's data as its unpacked size, in the
// local header and in the central directory alike.
QByteArray understatedEntry(QByteArray archive, const QByteArray &name)
{
    const auto u16 = [&archive](int at) { return int(uchar(archive[at])) | (int(uchar(archive[at + 1])) << 8); };
    // Subtracts one from a four-byte number stored low byte first. Reading from the highest byte
    // down and writing back from the lowest handles the borrow: 00 01 00 00 is 256 and becomes ff
    // 00 00 00, which is 255.
    const auto lessOne = [&archive](int at) {
        quint32 value = 0;
        for (int i = 3; i >= 0; --i)
            value = (value << 8) | uchar(archive[at + i]);
        value -= 1;
        for (int i = 0; i < 4; ++i)
            archive[at + i] = char((value >> (8 * i)) & 0xff);
    };
    bool changed = false;
    // The local header keeps its name at offset 30 and the unpacked size at 22; the central
    // directory, changed in the loop below, keeps them at 46 and 24. Both are altered because the
    // result would otherwise depend on which of the two an unpacker reads.
    for (int at = archive.indexOf("PK\x03\x04"); at >= 0; at = archive.indexOf("PK\x03\x04", at + 4)) {
        if (archive.mid(at + 30, u16(at + 26)) == name) {
            lessOne(at + 22);
            changed = true;
        }
    }
    for (int at = archive.indexOf("PK\x01\x02"); at >= 0; at = archive.indexOf("PK\x01\x02", at + 4)) {
        if (archive.mid(at + 46, u16(at + 28)) == name)
            lessOne(at + 24);
    }
    // Empty when no local header had that name, which the test treats as a mistake in its own
    // setup.
    return changed ? archive : QByteArray();
}

TEST_F(ModuleUpdates, ArchiveThatCannotBeUnpackedBringsThePreviousCopyBack)
{
    // Many different lines, so that the entry has well over the few bytes that damagedEntry()
    // skips before changing one.
    QByteArray text;
    for (int i = 0; i < 3000; ++i)
        text += "line " + QByteArray::number(i) + "\n";
    const QByteArray good = archiveOf("pond", "2.0.0", text);
    struct Case
    {
        const char *what;
        QByteArray archive;
    };
    QTemporaryDir emptyFolder;
    const Case cases[] = {
        {"damaged data", damagedEntry(good, "pond/data.txt")},
        // Reading stops at the stated size, so this archive cannot unpack more.
        {"understated size", understatedEntry(good, "pond/data.txt")},
        {"no entries at all", zipOfFolder(emptyFolder.path())},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Guards the helpers' "name not found" result. The archive without entries passes, because
        // even such a ZIP has its closing record.
        ASSERT_FALSE(c.archive.isEmpty());
        QDir(app->downloads()).removeRecursively();
        makeModuleFolder(app->downloads(), "pond", "1.0.0", "downloaded copy");
        const std::vector<std::string> before = treeOf(downloaded("pond"));
        // The checksum and size are computed from the already altered bytes, so the archive passes
        // the comparison with the manifest and fails only while unpacking, after the old copy has
        // been moved aside.
        ASSERT_TRUE(loadManifest({servedArchive("pond", "2.0.0", c.archive)}));
        EventRecorder events({"ModuleUpdateSuccess", "ModuleUpdateError"});

        const Report report = update("pond");
        const QString zip = app->downloads() + "/pond.zip";
        // The reported error is the log's line as it stands, with its leading tab and its line
        // break.
        EXPECT_EQ(report.error, ("\tUnable to unzip " + zip + "\n").toStdString());
        EXPECT_EQ(treeOf(downloaded("pond")), before);
        EXPECT_FALSE(QFileInfo::exists(zip));
        EXPECT_FALSE(QFileInfo::exists(downloaded("pond") + ".bak"));
        EXPECT_EQ(events.named("ModuleUpdateError").size(), 1u);
        EXPECT_TRUE(events.named("ModuleUpdateSuccess").empty());
        EXPECT_NE(logOf("pond").indexOf("\tUnzip error.  Restoring " + downloaded("pond") + ".bak to "
                                        + downloaded("pond") + "\n"),
                  -1);
    }
}

TEST_F(ModuleUpdates, FileThatIsNoZipStaysWhereItArrived)
{
    makeModuleFolder(app->downloads(), "pond", "1.0.0", "downloaded copy");
    const std::vector<std::string> before = treeOf(downloaded("pond"));
    // The version is newer and the checks pass, but the file name does not end in ".zip". The file
    // is then left in the download folder under its own name, the module is untouched, and the
    // update still counts as a success.
    ASSERT_TRUE(loadManifest({servedArchive("pond", "1.1.0", "notes for 1.1.0", "pond-notes.txt")}));
    EventRecorder events({"ModuleUpdateSuccess"});

    const Report report = update("pond");
    EXPECT_EQ(report.error, "");
    EXPECT_EQ(treeOf(downloaded("pond")), before);
    EXPECT_EQ(readFile(app->downloads() + "/pond-notes.txt"), "notes for 1.1.0");
    EXPECT_EQ(events.named("ModuleUpdateSuccess").size(), 1u);
}

TEST_F(ModuleUpdates, WithoutAManifestEveryModuleKeepsItsCopy)
{
    // A failed load leaves the table empty, and the update below has to cope with that: it reports
    // the copy at hand without an error and notes the missing manifest in the log.
    setManifestAddress(server->url("/status/503"));
    ASSERT_FALSE(ModuleUpdater::LoadUpdateInfo());
    makeModuleFolder(app->downloads(), "pond", "1.0.0", "downloaded copy");
    const std::vector<std::string> before = treeOf(downloaded("pond"));

    const Report report = update("pond");
    EXPECT_EQ(report.path, downloaded("pond").toStdString());
    EXPECT_EQ(report.error, "");
    EXPECT_EQ(treeOf(downloaded("pond")), before);
    EXPECT_TRUE(logOf("pond").endsWith("\tLocal path: " + downloaded("pond") + "\n\tNo update manifest found.\n"
                                       "... update finished\n"))
        << logOf("pond").toStdString();
}

TEST_F(ModuleUpdates, DefaultUserRunsTheBaseCopyAndLogsOnlyTheFrame)
{
    // The application is replaced, since "default.user" is to be among the properties it starts
    // with.
    startApp({{"server.environment.list", serverListFor(manifestUrl)}, {"default.user", "true"}});
    app->addBaseModule("pond", "1.0.0");
    makeModuleFolder(app->downloads(), "pond", "1.0.0", "downloaded copy");
    // The manifest offers 3.0.0 over a downloaded 1.0.0, which would mean a download for another
    // user. Here neither the archive nor the downloaded copy is used, and the path reported is
    // that of the base folder.
    ASSERT_TRUE(loadManifest({servedArchive("pond", "3.0.0", archiveOf("pond", "3.0.0", "new"))}));
    server->clearRequestLog();

    const Report report = update("pond");
    EXPECT_EQ(report.path, (app->baseLabs() + "/pond").toStdString());
    EXPECT_EQ(report.error, "");
    EXPECT_TRUE(archiveRequests().isEmpty());
    const QString log = logOf("pond");
    // The pattern is anchored at both ends, so a line about versions, paths or steps between the
    // timestamp and the end would fail the test.
    EXPECT_TRUE(QRegularExpression("^UTC timestamp: \\d{4}-\\d\\d-\\d\\d_\\d\\d\\.\\d\\d\\.\\d\\d\n\n... update finished\n$")
                    .match(log)
                    .hasMatch())
        << log.toStdString();
}

// The application object with the real updater: the shared assets and the
// start lab come up to date at start-up and are loaded from the download
// folder.
TEST_F(ModuleUpdates, ApplicationBringsItsModulesUpToDateAtStartAndOnLoad)
{
    startApp({{"server.environment.list", serverListFor(manifestUrl)}, {"startup.lab", "pond"}});
    vornik::installModuleUpdater();
    std::vector<std::string> loads;
    // Stands in for the real loading and records the path. Returning true tells the application
    // that the lab was loaded.
    vornik::appServices().loadLabAtPath = [&loads](const jovString &path, const jovString &, bool) {
        loads.push_back(str(path));
        return true;
    };
    // The manifest has no entry for sharedassets and no downloaded copy exists, so its content in
    // the download folder can only come from the base copy.
    app->addBaseModule("sharedassets", "1.0.0", "assets");
    app->addBaseModule("pond", "1.0.0", "pond 1.0");
    app->addBaseModule("marsh", "1.0.0", "marsh 1.0");
    // Needed because a lab loaded on request is not seeded. Without this copy the update would
    // have nothing to start from.
    makeModuleFolder(app->downloads(), "marsh", "1.0.0", "marsh 1.0"); // from an earlier run
    ASSERT_TRUE(loadManifest({servedArchive("pond", "1.2.0", archiveOf("pond", "1.2.0", "pond 1.2")),
                              servedArchive("marsh", "1.1.0", archiveOf("marsh", "1.1.0", "marsh 1.1"))}));

    testing::internal::CaptureStdout();
    (*app)->initialize();
    // The lab is loaded only after its update has ended, which needs the event loop, so the test
    // waits for the recorded path.
    ASSERT_TRUE(pumpUntil([&] { return !loads.empty(); }));
    EXPECT_EQ(loads, std::vector<std::string>{downloaded("pond").toStdString()});
    EXPECT_EQ(readFile(downloaded("sharedassets") + "/data.txt"), "assets");
    EXPECT_EQ(readFile(downloaded("pond") + "/data.txt"), "pond 1.2");

    // A lab loaded later is brought up to date too (never seeded from the base copy).
    (*app)->loadModule("marsh", "", "NO_SCENE");
    const std::string out = testing::internal::GetCapturedStdout();
    // The path of the start lab stays in the list, so the second load is recognised by the count
    // of 2.
    ASSERT_TRUE(pumpUntil([&] { return loads.size() == 2; })) << out;
    EXPECT_EQ(loads[1], downloaded("marsh").toStdString());
    EXPECT_EQ(readFile(downloaded("marsh") + "/data.txt"), "marsh 1.1");
}

// The repository's own properties: an edit to a lab of the base folder is
// what the program loads, also when an older copy sits in the download folder.
TEST_F(ModuleUpdates, RepositoryPropertiesLoadTheBaseFolderLabAsItStands)
{
    const QString repositoryLabs = QStringLiteral(VORNIK_SOURCE_DIR "/labs");
    app.reset();
    resetProcessState();
    // startApp() cannot be used, as it passes no properties file. The order is the same: the old
    // application goes, the state is reset, then the new one is made.
    app = std::make_unique<AppUnderTest>(std::map<std::string, std::string>{}, repositoryLabs + "/jovProps.xml");
    // The application works on a copy of the repository's labs, so the edit made below does not
    // touch the source tree.
    ASSERT_TRUE(jovTools::jovFileUtils::copyDirectory(jovString(repositoryLabs), jovString(app->baseLabs()), true));
    // Read from the properties and not written out, so the test follows when the repository names
    // another start lab.
    const QString startLab = jovProperty::getPropertyValue("startup.lab").toQString();
    ASSERT_FALSE(startLab.isEmpty());
    vornik::installModuleUpdater();
    std::vector<std::string> loads;
    vornik::appServices().loadLabAtPath = [&loads](const jovString &path, const jovString &, bool) {
        loads.push_back(str(path));
        return true;
    };

    // A copy from an earlier run, and then the lab is edited in the base folder.
    QDir().mkpath(app->downloads());
    // This copy has to be made before the edit. It then lacks edited.txt, and loading it unchanged
    // would be noticed.
    ASSERT_TRUE(jovTools::jovFileUtils::copyDirectory(jovString(app->baseLabs() + "/" + startLab),
                                                      jovString(downloaded(startLab)), true));
    writeFile(app->baseLabs() + "/" + startLab + "/edited.txt", "the edit");

    testing::internal::CaptureStdout();
    (*app)->initialize();
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE(pumpUntil([&] { return !loads.empty(); }));
    // Checks the content at the loaded path and not the path itself: the edit must be there,
    // whichever folder the application loads from.
    EXPECT_EQ(readFile(QString::fromStdString(loads[0]) + "/edited.txt"), "the edit");
}

} // namespace
