// The cloud store workers against the test server's store: single gets, puts
// and deletions on threads of their own, the chained bulk download with its
// filters, existing files, errors file and listing retries, names that must
// not become paths, the download's log stream, and waiting for workers.
#include "CloudTestSupport.h"

#include "app/runtime/AppServices.h"
#include "online/cloud/CloudServices.h"
#include "online/cloud/RackspaceWorker.h"
#include "jovTools/files/jovStringOutputStream.h"
#include "jovTools/values/jovPageAccess.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>

using namespace onlinetest;
using vornik::RackspaceWorker;
using jovTools::jovCrypto;

namespace {

// Each test gets a server environment and a temporary folder of its own, while the worker counts
// and the list of failed names sit behind static functions of RackspaceWorker. That is why
// TearDown waits for the workers to be gone, and why tests that run a second download after
// failures call clearErrorList in between.
class CloudWorkers : public ::testing::Test
{
protected:
    // A failed ASSERT here is fatal, so gtest skips the test body and no test runs against a
    // server or folder that is not ready.
    void SetUp() override
    {
        env = std::make_unique<CloudEnvironment>();
        ASSERT_TRUE(env->ready());
        ASSERT_TRUE(folder.isValid());
    }
    void TearDown() override
    {
        env.reset();
        // Ended workers are destroyed through deferred deletion, which needs the event loop.
        // Pumping until the static count is 0 keeps a leftover worker from being counted in the
        // next test.
        EXPECT_TRUE(pumpWithDeletionsUntil([] { return RackspaceWorker::existingWorkers() == 0; }));
    }

    // Runs a bulk download to its end; its log.
    struct Download
    {
        jovString log;
        // The -1 cannot be mistaken for a count: if the signal never arrives, a test that expects
        // 0 still fails.
        int downloads = -1, existed = -1, fails = -1; // of the first worker
        std::vector<QString> failed;
    };
    // Starts the first worker of a chain and blocks until the chain has ended. Later workers of
    // the chain are not connected to the receiver, so the counts are the first worker's alone
    // while the log covers them all. An empty marker starts at the beginning, and an empty
    // earliest or latest leaves that side of the time range open.
    Download download(const QString &container, const QString &module, int batch, const QString &marker,
                      const QString &earliest = QString(), const QString &latest = QString())
    {
        Download result;
        jovTools::jovStringOutputStream stream(&result.log, false);
        // As the context object it ties the lambda to this thread and cuts the connection when the
        // function returns, so the lambda cannot run later on locals that are gone.
        QObject receiver;
        bool finished = false;
        auto *worker = new RackspaceWorker();
        worker->configureForObjectDownload(jovString(container), jovString(module), batch, jovString(marker),
                                           target(), jovString(earliest), jovString(latest), &stream);
        QObject::connect(worker, &RackspaceWorker::objectDownloadsFinished, &receiver,
                         [&](int downloads, int existed, int fails, std::vector<QString> failed) {
                             result.downloads = downloads;
                             result.existed = existed;
                             result.fails = fails;
                             result.failed = failed;
                             finished = true;
                         });
        worker->startInNewThread();
        EXPECT_TRUE(RackspaceWorker::waitForThreadsToFinish(20));
        // The end of the threads does not mean that their queued signals and log lines have been
        // delivered. Pumping until both the counts and the closing line are there is what makes
        // the result complete; the stream and the lambda's captures are locals and must last until
        // then.
        EXPECT_TRUE(pumpUntil([&] { return finished && result.log.Contains("All worker threads finished.\n"); }));
        return result;
    }

    // The download goes into a subfolder so that a name climbing one level too high still lands
    // inside the temporary folder, where a test can look for it.
    jovString target() const { return jovString(folder.path() + "/dl"); }
    QString path(const QString &relative) const { return folder.path() + "/dl/" + relative; }
    static int occurrences(const jovString &log, const char *line)
    {
        return log.toQString().count(QString::fromUtf8(line));
    }
    // Counts requests for the container itself, with or without a query. An object request has a
    // slash after the container name, so the pattern passes it over.
    int listings(const QString &container) const
    {
        return env->requests("GET", "^/v1/AUTH_test/" + container + "(\\?|$)").size();
    }

    std::unique_ptr<CloudEnvironment> env;
    QTemporaryDir folder;
};

TEST(CloudWorkerNames, ModuleAndTimePartsAndSafePaths)
{
    struct Case
    {
        const char *name;
        const char *module;
        const char *time;
    };
    // Counted from the end, the last part is dropped and the two before it form the time; what
    // precedes those is the module. So "a_b_c_d_e_f" gives "a_b_c" and "d_e". With too few parts
    // the missing ones are empty but the underscore stays: "a_b" gives the time "_a". The module
    // never shrinks below the first part, as "lab_2024_x" shows.
    const Case cases[] = {
        {"lab_2024-01-02_10.00_7", "lab", "2024-01-02_10.00"},
        {"my_lab_2024-01-02_10.00_7", "my_lab", "2024-01-02_10.00"},
        {"a_b_c_d_e_f", "a_b_c", "d_e"},
        {"lab_2024_x", "lab", "lab_2024"},
        {"a_b", "a", "_a"},
        {"plain", "plain", "_"},
        {"", "", "_"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(RackspaceWorker::modulePartOf(c.name), c.module) << c.name;
        EXPECT_EQ(RackspaceWorker::timePartOf(c.name), c.time) << c.name;
    }

    // Two dots count only as a whole path component: "a..b/c" passes, "dir/.." does not. A leading
    // slash is refused, and so is a backslash at the start or in the middle.
    const std::pair<const char *, bool> paths[] = {
        {"file", true},       {"dir/file", true},   {"./file", true},     {"a..b/c", true},
        {"..", false},        {"../file", false},   {"dir/../file", false}, {"dir/..", false},
        {"/file", false},     {"dir\\file", false}, {"\\file", false},
    };
    for (const auto &p : paths)
        EXPECT_EQ(RackspaceWorker::isSafePathName(p.first), p.second) << p.first;
}

TEST_F(CloudWorkers, SingleOperationsReportOnTheMainThread)
{
    ASSERT_TRUE(env->addObjects("box", QJsonObject{{"doc", "contents"}, {"del-1", ""}, {"del-2", ""},
                                                   {"del-3", ""}, {"keep", ""}}));
    QObject receiver;
    QThread *const mainThread = QThread::currentThread();
    struct Report
    {
        bool success;
        QString name;
        QString value;
        // Taken inside the callback, since the thread that runs the callback is what the test is
        // about.
        bool onMainThread;
    };
    std::vector<Report> reports;
    EventRecorder events({vornik::RackspaceTask::kEventName});

    auto *put = new RackspaceWorker();
    // The worker is given plain text and encodes it itself: the check on the server's objects
    // below expects the base64 form of "some text".
    put->configureForPut("box", "note", "some text", jovCrypto::TE_BASE64);
    QObject::connect(put, &RackspaceWorker::putFinished, &receiver, [&](bool success, QString name) {
        reports.push_back({success, name, QString(), QThread::currentThread() == mainThread});
    });
    put->startInNewThread();
    // Waiting for the put before starting the gets guarantees that its report is reports[0].
    ASSERT_TRUE(pumpUntil([&] { return reports.size() == 1; }));
    EXPECT_TRUE(reports[0].success);
    EXPECT_EQ(reports[0].name, "note");
    EXPECT_TRUE(reports[0].onMainThread);
    EXPECT_EQ(env->objects()["box"].toObject()["note"].toString(), QString(QByteArray("some text").toBase64()));
    ASSERT_TRUE(pumpUntil([&] { return events.entries.size() == 1; }));
    EXPECT_EQ(events.entries[0].args.at("success"), "true");

    // Both gets run at once and may report in either order, so the checks below go by the reported
    // name and not by the index.
    for (const char *name : {"doc", "missing"}) {
        auto *get = new RackspaceWorker();
        get->configureForGet("box", name, target(), jovCrypto::TE_NONE);
        QObject::connect(get, &RackspaceWorker::getFinished, &receiver,
                         [&](bool success, QString objectName, QString value) {
                             reports.push_back({success, objectName, value, QThread::currentThread() == mainThread});
                         });
        get->startInNewThread();
    }
    ASSERT_TRUE(pumpUntil([&] { return reports.size() == 3; }));
    for (size_t i = 1; i < 3; ++i) {
        const bool found = reports[i].name == "doc";
        EXPECT_EQ(reports[i].success, found) << reports[i].name.toStdString();
        // A get that fails still reports, with the object's name and an empty value.
        EXPECT_EQ(reports[i].value, found ? "contents" : "") << reports[i].name.toStdString();
    }

    // No signal is connected here; the end of the thread is the sign that the deletions are done.
    // The three names beginning with "del-" go, "keep" stays, and "note" is there from the put
    // above.
    auto *remove = new RackspaceWorker();
    remove->configureForDeletePrefix("box", "del-");
    remove->startInNewThread();
    EXPECT_TRUE(RackspaceWorker::waitForThreadsToFinish(10));
    EXPECT_EQ(RackspaceWorker::runningWorkers(), 0);
    EXPECT_EQ(env->objects()["box"].toObject().keys(), (QStringList{"doc", "keep", "note"}));
}

// A worker's put is announced later, from its own thread; a put a page asked
// for, its container and object named by the page, stays the page's then: a
// lab's listener hears it in a page scope. The lab's own put's as before.
TEST_F(CloudWorkers, APagesPutIsAnnouncedAsThePages)
{
    ASSERT_TRUE(env->addObjects("box", QJsonObject{}));
    const struct
    {
        const char *object;
        bool asPage;
    } cases[] = {{"pages-note", true}, {"labs-note", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.object);
        EventRecorder events({vornik::RackspaceTask::kEventName});
        {
            // The scope covers creating, configuring and starting the worker, and is closed before
            // the event loop is pumped. A page scope seen by the recorder therefore has to come
            // with the worker's announcement and cannot be left over from this block.
            const jovTools::pageaccess::PageScope scope(c.asPage);
            auto *put = new RackspaceWorker();
            put->configureForPut("box", c.object, "some text", jovCrypto::TE_NONE);
            put->startInNewThread();
        }
        ASSERT_TRUE(pumpUntil([&] { return events.entries.size() == 1; }));
        EXPECT_EQ(events.entries[0].args.at("object"), c.object);
        EXPECT_EQ(events.entries[0].args.at("success"), "true");
        EXPECT_EQ(events.entries[0].inPageScope, c.asPage);
        // The scope opened around the listener must be closed again afterwards, or the lab's own
        // code on this thread would go on running as if it were the page's.
        EXPECT_FALSE(jovTools::pageaccess::inPageScope());
    }
    EXPECT_TRUE(RackspaceWorker::waitForThreadsToFinish(10));
}

TEST_F(CloudWorkers, ABulkDownloadChainsBatchesFiltersAndSkipsWhatIsThere)
{
    // In name order and batches of two, the prefix "my_lab" gives 1 and 2, then 3 and 4, then 5
    // and the "extra" one, then "my_labx" alone. The server's prefix filter lets "my_lab_extra"
    // and "my_labx" through, so the worker has to compare the module part itself. "other" is never
    // listed.
    const QString modules[] = {"my_lab_2024-01-01_08.00_1", "my_lab_2024-01-02_08.00_2", "my_lab_2024-01-03_08.00_3",
                               "my_lab_2024-01-04_08.00_4", "my_lab_2024-01-05_08.00_5",
                               "my_lab_extra_2024-01-03_08.00_6", "my_labx_2024-01-03_08.00_7",
                               "other_2024-01-03_08.00_8"};
    QJsonObject objects;
    for (const QString &name : modules)
        objects.insert(name, "data of " + name);
    ASSERT_TRUE(env->addObjects("chain", objects));
    // The content differs from the server's "data of ..." so that an overwrite would show.
    ASSERT_TRUE(writeFile(path("chain/my_lab_2024-01-02_08.00_2"), "already here"));

    const Download result = download("chain", "my_lab", 2, "", "2024-01-02_00.00", "2024-01-04_23.59");

    // Too early, too late, and the modules that only begin like "my_lab" are
    // left out; the file that is there is neither fetched nor replaced.
    EXPECT_EQ(readFile(path("chain/my_lab_2024-01-02_08.00_2")), "already here");
    for (const char *name : {"my_lab_2024-01-03_08.00_3", "my_lab_2024-01-04_08.00_4"})
        EXPECT_EQ(readFile(path(QString("chain/") + name)), QByteArray("data of ") + name);
    const QStringList fetched = QDir(path("chain")).entryList(QDir::Files);
    EXPECT_EQ(fetched.size(), 3) << fetched.join(", ").toStdString();
    // Three files are in the folder but only two were requested: number 2 was found on disk before
    // any request was made for it.
    const QJsonArray gets = env->requests("GET", "^/v1/AUTH_test/chain/");
    EXPECT_EQ(gets.size(), 2);
    EXPECT_FALSE(QFileInfo::exists(path("chain_errors.txt")));

    // Four workers: three full batches and one short one, each listing
    // after the last name of the one before.
    const QJsonArray lists = env->requests("GET", "^/v1/AUTH_test/chain\\?");
    ASSERT_EQ(lists.size(), 4);
    QStringList targets;
    for (const QJsonValue &list : lists)
        targets << list.toObject()["target"].toString();
    // Sorting makes the check independent of the order of arrival. It also puts the first listing
    // last, because it has no marker and "prefix" sorts after "marker".
    targets.sort();
    EXPECT_EQ(targets, (QStringList{"/v1/AUTH_test/chain?limit=2&marker=my_lab_2024-01-02_08.00_2&prefix=my_lab",
                                    "/v1/AUTH_test/chain?limit=2&marker=my_lab_2024-01-04_08.00_4&prefix=my_lab",
                                    "/v1/AUTH_test/chain?limit=2&marker=my_lab_extra_2024-01-03_08.00_6&prefix=my_lab",
                                    "/v1/AUTH_test/chain?limit=2&prefix=my_lab"}));
    EXPECT_EQ(occurrences(result.log, "2 candidate file names received by download thread.\n"), 3);
    EXPECT_EQ(occurrences(result.log, "1 candidate file names received by download thread.\n"), 1);
    EXPECT_EQ(occurrences(result.log, "Worker Summary: "), 4);
    // Only the second worker, with numbers 3 and 4, downloads two. The third finds number 5 too
    // late and the "extra" one of another module, yet goes on to a fourth listing, since its batch
    // was full and not all of it was too late.
    EXPECT_EQ(occurrences(result.log, "Worker Summary: downloads=2 existed: 0 errors: 0\n"), 1);
    EXPECT_EQ(occurrences(result.log, "ERROR: "), 0);
    EXPECT_EQ(occurrences(result.log, "All worker threads finished.\n"), 1);
    // The first worker had number 1, too early and therefore not counted at all, and number 2,
    // which existed.
    EXPECT_EQ(result.downloads, 0);
    EXPECT_EQ(result.existed, 1);
    EXPECT_EQ(result.fails, 0);
}

TEST_F(CloudWorkers, TheChainEndsOnlyPastTheLatestTime)
{
    const QString names[] = {"m_2030-01-01_00.00_1", "m_2030-01-02_00.00_2", "m_2030-01-03_00.00_3"};
    struct Case
    {
        const char *container;
        const char *earliest;
        const char *latest;
        int listings;
        int downloads;
    };
    // A bound may be shorter than a full time: "2029" lies before "2030-01-01_00.00" and "2031"
    // after it. In "partly" the first name, at 00.00, passes the 12.00 limit and the second does
    // not, so the batch is not wholly late and a second listing follows. That one holds a single
    // name, fewer than the two asked for, and ends the chain.
    const Case cases[] = {
        {"late", "", "2029", 1, 0},                  // a full batch, all too late: the end
        {"early", "2031", "", 2, 0},                 // all too early: the next batch is listed
        {"partly", "", "2030-01-01_12.00", 2, 1},    // one passed before the late one
        {"short", "", "", 2, 3},                     // the short second batch ends it
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.container);
        QJsonObject objects;
        for (const QString &name : names)
            objects.insert(name, name);
        ASSERT_TRUE(env->addObjects(c.container, objects));
        env->clearRequests();
        download(c.container, "m", 2, "", c.earliest, c.latest);
        EXPECT_EQ(listings(c.container), c.listings);
        EXPECT_EQ(int(QDir(path(c.container)).entryList(QDir::Files).size()), c.downloads);
    }
}

TEST_F(CloudWorkers, AnErrorsFileLeadsTheNextDownload)
{
    ASSERT_TRUE(env->addObjects("errs", QJsonObject{{"x1", "1"}, {"x2", "2"}, {"x3", "3"}, {"x5", "5"}, {"x6", "6"}}));
    // When this file exists its names take the place of a listing. The list has a blank line,
    // which must not become a name, and "x4", which the server does not have yet. "x6" is on the
    // server but not in the list, so fetching it would betray a listing.
    ASSERT_TRUE(writeFile(path("errs_errors.txt"), "x1\nx2\n\nx3\nx4\nx5\n"));

    Download result = download("errs", "", 2, "x1");
    // Only the names after the marker, two per worker, and no listing.
    EXPECT_EQ(listings("errs"), 0);
    QStringList fetched;
    for (const QJsonValue &get : env->requests("GET", "^/v1/AUTH_test/errs/"))
        fetched << get.toObject()["target"].toString().section('/', -1);
    fetched.sort();
    EXPECT_EQ(fetched, (QStringList{"x2", "x3", "x4", "x5"}));
    EXPECT_EQ(occurrences(result.log, "2 candidate file names received by download thread.\n"), 2);
    // The marker leaves x2 to x5: two workers take two names each. The second batch was full, so a
    // third worker starts and finds nothing left.
    EXPECT_EQ(occurrences(result.log, "0 candidate file names received by download thread.\n"), 1);
    EXPECT_EQ(occurrences(result.log, "ERROR: x4\n"), 1);
    EXPECT_FALSE(QFileInfo::exists(path("errs/x1")));
    EXPECT_FALSE(QFileInfo::exists(path("errs/x6")));
    EXPECT_EQ(readFile(path("errs/x5")), "5");
    // What failed is what the next download fetches.
    EXPECT_EQ(readFile(path("errs_errors.txt")), "x4\n");

    ASSERT_TRUE(env->addObjects("errs", QJsonObject{{"x4", "4"}}));
    // Drops the failure of "x4" recorded by the first download, so that the second one starts with
    // an empty list.
    RackspaceWorker::clearErrorList();
    env->clearRequests();
    result = download("errs", "", 2, "");
    // The pattern matches listings and object requests alike, so a count of 1 means that "x4" was
    // fetched straight from the errors file without a listing.
    EXPECT_EQ(env->requests("GET", "^/v1/AUTH_test/errs").size(), 1);
    EXPECT_EQ(readFile(path("errs/x4")), "4");
    // Nothing failed: no errors file is left.
    EXPECT_FALSE(QFileInfo::exists(path("errs_errors.txt")));
}

TEST_F(CloudWorkers, RequestsSentAheadKeepTheOutcomesOfOneAtATime)
{
    // The token is revoked while the answer of "b" is held back; the objects
    // sent ahead of it went out with the same token (and are held back too):
    // "b" renews the token, and each of them is repeated with the renewed one
    // without a second identity request. "a" came before, and the object
    // after the window goes out with the renewed token.
    const int window = RackspaceWorker::kObjectRequestsInFlight;
    ASSERT_GE(window, 1);
    QJsonObject objects;
    QString names;
    // One object before the window, the window itself, and one after it. With a window of 3 that
    // is "a", then "b" to "d", then "e", with the contents 1 to 5. They must all fit into the
    // batch of 10, since one worker's summary is expected to count them all.
    for (int i = 0; i < window + 2; ++i) {
        names += QChar('a' + i);
        objects.insert(names.right(1), QString::number(i + 1));
    }
    ASSERT_TRUE(env->addObjects("box", objects));
    for (int i = 1; i <= window; ++i)
        ASSERT_TRUE(env->addFault(QJsonObject{{"method", "GET"}, {"target", QString("^/v1/AUTH_test/box/%1$").arg(names[i])},
                                              {"delay_ms", 500}}));
    jovString log;
    jovTools::jovStringOutputStream stream(&log, false);
    auto *worker = new RackspaceWorker();
    worker->configureForObjectDownload("box", "", 10, "", target(), "", "", &stream);
    // The baseline: one token has been issued before the worker starts, so a total of 2 at the end
    // means exactly one renewal.
    ASSERT_EQ(env->requests("POST", "^/v2\\.0/tokens$").size(), 1);
    worker->startInNewThread();
    // The request for "b" is on record while its answer is still held back. Revoking has to fall
    // into that delay: after the answers had gone out, the requests in the window would not need
    // repeating.
    ASSERT_TRUE(pumpUntil([&] { return env->requests("GET", "^/v1/AUTH_test/box/b$").size() == 1; }));
    ASSERT_TRUE(env->setup(QJsonObject{{"revoke", true}}));
    EXPECT_TRUE(RackspaceWorker::waitForThreadsToFinish(20));
    ASSERT_TRUE(pumpUntil([&] { return log.Contains("All worker threads finished.\n"); }));

    EXPECT_EQ(env->requests("POST", "^/v2\\.0/tokens$").size(), 2);
    for (int i = 0; i < names.size(); ++i) {
        const QString name = names.mid(i, 1);
        // Index 0 is "a", answered before the revocation, and index window + 1 goes out with the
        // renewed token; both are asked for once. Those between were refused once and are asked
        // for a second time.
        const int asked = i >= 1 && i <= window ? 2 : 1;
        EXPECT_EQ(env->requests("GET", QString("^/v1/AUTH_test/box/%1$").arg(name)).size(), asked) << name.toStdString();
        EXPECT_EQ(readFile(path("box/" + name)), QByteArray::number(i + 1)) << name.toStdString();
    }
    EXPECT_EQ(occurrences(log, ("Worker Summary: downloads=" + QByteArray::number(names.size())
                                          + " existed: 0 errors: 0\n").constData()), 1);
    EXPECT_FALSE(QFileInfo::exists(path("box_errors.txt")));
    // The refused first answers must not leave partly written files behind.
    EXPECT_TRUE(QDir(path("box")).entryList({"*.partial"}, QDir::Files).isEmpty());

    // A name listed twice is fetched once: the second finds the first's file.
    RackspaceWorker::clearErrorList();
    // The list stands in for a listing, which could not name the same object twice. "d" is already
    // on disk from the first half, so "existed" becomes 2: "d" and the second "x".
    ASSERT_TRUE(writeFile(path("box_errors.txt"), "d\nx\nx\n"));
    ASSERT_TRUE(env->addObjects("box", QJsonObject{{"x", "5"}}));
    env->clearRequests();
    const Download twice = download("box", "", 10, "");
    EXPECT_EQ(env->requests("GET", "^/v1/AUTH_test/box/x$").size(), 1);
    EXPECT_EQ(twice.downloads, 1);
    EXPECT_EQ(twice.existed, 2);
    EXPECT_EQ(twice.fails, 0);
    EXPECT_EQ(readFile(path("box/x")), "5");
}

TEST_F(CloudWorkers, AFailedListingIsTriedThreeTimes)
{
    ASSERT_TRUE(env->addObjects("box", QJsonObject{{"a", "1"}}));
    struct Case
    {
        int failures;
        const char *log;
    };
    // Three tries are made in all, so the third failure is followed by the abort message and not
    // by another "Retrying...". Giving up does not count as an error in the summary, because no
    // object had been tried. With two failures the third try succeeds and "a" is downloaded.
    const Case cases[] = {
        {3, "Failed to obtain file list from Rackspace.\nRetrying...\n"
            "Failed to obtain file list from Rackspace.\nRetrying...\n"
            "Failed to obtain file list from Rackspace.\n"
            "Max number of retries exceeded...aborting download.\n"
            "0 candidate file names received by download thread.\n"
            "Worker Summary: downloads=0 existed: 0 errors: 0\n"
            "Remaining workers: 0\nAll worker threads finished.\n"},
        {2, "Failed to obtain file list from Rackspace.\nRetrying...\n"
            "Failed to obtain file list from Rackspace.\nRetrying...\n"
            "1 candidate file names received by download thread.\n"
            "Worker Summary: downloads=1 existed: 0 errors: 0\n"
            "Remaining workers: 0\nAll worker threads finished.\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.failures);
        // The fault is used up after the given number of answers. As each case makes three
        // listings, nothing of the first case's fault remains for the second.
        ASSERT_TRUE(env->addFault(
            QJsonObject{{"method", "GET"}, {"target", "^/v1/AUTH_test/box\\?"}, {"status", 503}, {"times", c.failures}}));
        env->clearRequests();
        const Download result = download("box", "", 5, "");
        // The whole log can be compared because a single worker writes it: one name is fewer than
        // the batch of 5, so no further worker is started.
        EXPECT_EQ(str(result.log), c.log);
        EXPECT_EQ(listings("box"), 3);
    }
}

TEST_F(CloudWorkers, NamesThatLeaveTheFolderAreNeverWritten)
{
    // Four names must be refused and one kept. "ok/inner" shows that a plain subfolder is still
    // allowed and that the refusals do not stop the rest of the batch.
    ASSERT_TRUE(env->addObjects("box", QJsonObject{{"../escape", "x"}, {"/abs-cloud-test", "x"}, {"sub\\dir", "x"},
                                                   {"deep/../../out", "x"}, {"ok/inner", "fine"}}));
    const Download result = download("box", "", 10, "");
    EXPECT_EQ(readFile(path("box/ok/inner")), "fine");
    EXPECT_EQ(result.downloads, 1);
    EXPECT_EQ(result.fails, 4);
    // Seen from "dl/box", "../escape" and "deep/../../out" would end up directly in "dl"; the
    // folder above is checked as well. The name with the backslash is looked for as a plain file
    // name inside the container's folder.
    for (const QString &outside : {folder.path() + "/escape", path("escape"), folder.path() + "/out", path("out"),
                                   QString("/abs-cloud-test"), path("box/sub\\dir")})
        EXPECT_FALSE(QFileInfo::exists(outside)) << outside.toStdString();
    for (const char *name : {"../escape", "/abs-cloud-test", "sub\\dir", "deep/../../out"})
        EXPECT_EQ(occurrences(result.log, (std::string("ERROR: ") + name + "\n").c_str()), 1) << name;
    // Refused names are recorded like failed downloads, one per line in name order.
    EXPECT_EQ(readFile(path("box_errors.txt")), "../escape\n/abs-cloud-test\ndeep/../../out\nsub\\dir\n");

    // A container that leaves the folder: nothing is written, not even its
    // errors file.
    RackspaceWorker::clearErrorList();
    ASSERT_TRUE(env->addObjects("../up", QJsonObject{{"fine", "x"}}));
    const Download outside = download("../up", "", 10, "");
    // The object name itself is harmless; it fails because the container "../up" would lead from
    // "dl" into the folder above. The errors file's name is built from the container's too, so it
    // must be held back for the same reason.
    EXPECT_EQ(outside.fails, 1);
    EXPECT_EQ(occurrences(outside.log, "ERROR: fine\n"), 1);
    EXPECT_FALSE(QFileInfo::exists(folder.path() + "/up"));
    EXPECT_FALSE(QFileInfo::exists(folder.path() + "/up_errors.txt"));
}

TEST_F(CloudWorkers, AnOwnedLogStreamLivesUntilTheLastWorkerHasEnded)
{
    ASSERT_TRUE(env->addObjects("slow", QJsonObject{{"a", "1"}, {"b", "2"}, {"c", "3"}}));
    // Holding back the last object keeps a later worker busy when the first one reports, which is
    // the moment at which the stream has to be still alive.
    ASSERT_TRUE(env->addFault(QJsonObject{{"method", "GET"}, {"target", "^/v1/AUTH_test/slow/c$"}, {"delay_ms", 400}}));
    jovString log;
    // The QPointer turns null when the stream is deleted, so the test can watch a deletion that it
    // does not perform itself.
    QPointer<jovTools::jovOutputStream> stream = new jovTools::jovStringOutputStream(&log, false);
    QObject receiver;
    int firstDone = 0;
    bool aliveWhileOthersRan = false;
    auto *worker = new RackspaceWorker();
    // The final argument hands the stream over to the workers, so the test must not delete it. A
    // batch size of 1 makes a chain of four: one worker each for "a", "b" and "c", and a fourth
    // that finds nothing, because the batch with "c" was still full.
    worker->configureForObjectDownload("slow", "", 1, "", target(), "", "", stream.data(), true);
    QObject::connect(worker, &RackspaceWorker::objectDownloadsFinished, &receiver, [&](int, int, int, std::vector<QString>) {
        ++firstDone;
        // Both conditions are read inside the callback; by the time the pump returns the other
        // workers might have ended.
        aliveWhileOthersRan = !stream.isNull() && RackspaceWorker::runningWorkers() > 0;
    });
    worker->startInNewThread();
    ASSERT_TRUE(pumpUntil([&] { return firstDone == 1; }));
    EXPECT_TRUE(aliveWhileOthersRan);
    EXPECT_TRUE(RackspaceWorker::waitForThreadsToFinish(10));
    // The stream goes by deferred deletion, so the end of the threads is not enough and deletions
    // have to be pumped. The log string belongs to the test and can still be read afterwards.
    ASSERT_TRUE(pumpWithDeletionsUntil([&] { return stream.isNull(); }));
    // Every line reached the stream before it went.
    EXPECT_EQ(occurrences(log, "Worker Summary: "), 4);
    EXPECT_TRUE(log.EndsWith("All worker threads finished.\n"));
    EXPECT_TRUE(pumpWithDeletionsUntil([] { return RackspaceWorker::existingWorkers() == 0; }));
    EXPECT_EQ(readFile(path("slow/c")), "3");
}

TEST_F(CloudWorkers, QuittingWaitsForRunningWorkersOnly)
{
    QElapsedTimer clock;
    clock.start();
    // With no worker running the wait must return at once and not use up its limit.
    EXPECT_TRUE(RackspaceWorker::waitForThreadsToFinish(5));
    EXPECT_LT(clock.elapsed(), 1000);

    ASSERT_TRUE(env->addObjects("box", QJsonObject{{"doc", "x"}}));
    ASSERT_TRUE(env->addFault(QJsonObject{{"method", "GET"}, {"target", "/box/doc$"}, {"delay_ms", 300}}));
    auto *get = new RackspaceWorker();
    get->configureForGet("box", "doc", target(), jovCrypto::TE_NONE);
    get->startInNewThread();
    // The worker counts as running as soon as startInNewThread returns, without the event loop
    // being pumped. A wait that begins right after a start therefore cannot miss it.
    EXPECT_EQ(RackspaceWorker::runningWorkers(), 1);
    // A limit of 0 only asks: the answer is held back for 300 ms, so the worker is still running
    // and the result is false.
    EXPECT_FALSE(RackspaceWorker::waitForThreadsToFinish(0));

    vornik::installCloudStore();
    // Checked before the call, because the hook can be unset; installCloudStore is what fills it
    // in. The call through it must wait for the same workers as the direct one, hence the count of
    // 0 afterwards.
    ASSERT_TRUE(bool(vornik::appServices().waitForCloudThreads));
    vornik::appServices().waitForCloudThreads(10);
    EXPECT_EQ(RackspaceWorker::runningWorkers(), 0);
}

} // namespace
