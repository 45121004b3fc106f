// A bulk download of a cloud store container: 2,000 objects of 1 KB fetched
// by the chain of cloud workers (four batches at a time, each worker with its
// own blocking requests), against a plain access manager on one thread that
// keeps four requests in flight and writes the same files. Both run against
// the tests' own server (tests/online/test_server.py, over TLS with a
// certificate made for the run) in the same run; the ratio of their wall
// times is printed. The server runs on one processor: its threads take turns
// at the interpreter's lock, and on several processors that costs it several
// times the processor time per request whenever more than one is busy, which
// would charge the side that keeps it busier for the stand-in's own overhead.
#include "online/cloud/RackspaceTask.h"
#include "online/cloud/RackspaceWorker.h"
#include "jovTools/values/jovDataHolder.h"
#include "jovTools/values/jovProperty.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTemporaryDir>
#include <QTimer>
#include <QUuid>

#include "RatioReporter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// kObjects is the number of objects asked of the server, the length its listing must have and the
// number of files each run must end with. kThreads fixes both the batch size of the worker chain
// and the number of requests the plain loop opens with, so the two sides stay comparable when it
// changes.
const int kObjects = 2000;
const int kObjectSize = 1024;
const int kThreads = 4;
const char *const kContainer = "bench";

// The server, its store and the settings that lead the client there.
struct Store
{
    // Holds the certificate, the key, the server's root and the download folders. It is declared
    // before the process, so it is destroyed after it and the folder outlives the server that uses
    // it.
    QTemporaryDir dir;
    QProcess server;
    int port = 0;
    QString token;
    std::vector<QString> names;
    QString error;

    QString url(const QString &path) const { return QString("https://127.0.0.1:%1%2").arg(port).arg(path); }

    // Succeeds only if the program ends within 20 seconds, without crashing and with exit code 0.
    // A program that cannot be started also gives false, because the wait fails.
    bool run(const QString &program, const QStringList &arguments)
    {
        QProcess process;
        process.start(program, arguments);
        return process.waitForFinished(20000) && process.exitStatus() == QProcess::NormalExit
               && process.exitCode() == 0;
    }

    // Makes a blocking call out of an asynchronous request by running a local event loop until the
    // reply finishes or 20 seconds pass. The status is not reported: start() learns whether the
    // setup worked from the listing it asks for afterwards.
    QByteArray post(const QString &path, const QJsonObject &body)
    {
        QNetworkAccessManager manager;
        manager.setProxy(QNetworkProxy::NoProxy);
        QNetworkRequest request{QUrl(url(path))};
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        QNetworkReply *reply = manager.post(request, QJsonDocument(body).toJson(QJsonDocument::Compact));
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(20000, &loop, &QEventLoop::quit);
        // A reply that has already finished will not signal again, and the loop would then run
        // until the timer ends it.
        if (!reply->isFinished())
            loop.exec();
        const QByteArray answer = reply->readAll();
        delete reply;
        return answer;
    }

    // The steps depend on each other: the server needs the certificate files, the port comes from
    // the server's first line, and the setup request and settings need the port. Each false return
    // sets the error text that main prints.
    bool start()
    {
        const QString cert = dir.path() + "/cert.pem";
        const QString key = dir.path() + "/key.pem";
        if (!run("openssl", {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                             "-keyout", key, "-out", cert, "-days", "2", "-subj", "/CN=127.0.0.1", "-addext",
                             "subjectAltName=IP:127.0.0.1"})) {
            error = "openssl could not make a certificate";
            return false;
        }
        // The default configuration is process-wide, so connections opened later, by the workers
        // as well as by the plain loop, accept the certificate made above. It must be set before
        // the first request.
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.addCaCertificate(QSslCertificate::fromPath(cert).value(0));
        QSslConfiguration::setDefaultConfiguration(configuration);

        server.start("python3", {VORNIK_SOURCE_DIR "/tests/online/test_server.py", "--root", dir.path(), "--cert",
                                 cert, "--key", key, "--one-cpu"});
        // Waits in slices of 100 ms until a whole line is there, so that a port number is not read
        // half written. The loop also ends when the process stops or 20 seconds are over.
        QDeadlineTimer deadline(20000);
        while (!server.canReadLine() && !deadline.hasExpired() && server.state() != QProcess::NotRunning)
            server.waitForReadyRead(100);
        port = server.readLine().trimmed().toInt();
        if (port <= 0) {
            error = "the test server did not start";
            return false;
        }

        // The account is new for each run. The same user and key go to the server in the setup
        // request and into the client's settings below, and the two must agree.
        const QString user = "bench-" + QUuid::createUuid().toString(QUuid::Id128).left(8);
        const QString apiKey = QUuid::createUuid().toString(QUuid::Id128);
        post("/cloud/setup", QJsonObject{{"reset", true}, {"user", user}, {"key", apiKey},
                                         {"generate", QJsonObject{{"container", kContainer},
                                                                  {"count", kObjects},
                                                                  {"size", kObjectSize}}}});
        // The account comes from the application settings alone.
        jovTools::jovDataHolder::setDataHolderValue("cloud.identity.host",
                                                    jovTools::jovString(QString("127.0.0.1:%1").arg(port)), "appsettings");
        jovTools::jovDataHolder::setDataHolderValue("cloud.identity.user", jovTools::jovString(user), "appsettings");
        jovTools::jovDataHolder::setDataHolderValue("cloud.identity.key", jovTools::jovString(apiKey), "appsettings");
        jovTools::jovProperty::setPropertyValue("network.check.default",
                                                jovTools::jovString(QString("tcp,127.0.0.1:%1,1000").arg(port)));

        // One listing through the real client checks the settings, the login and the generated
        // container together. The token and names are kept for the plain loop, which therefore
        // neither logs in nor lists during its timed part.
        vornik::RackspaceTask task;
        std::vector<jovTools::jovString> listed;
        if (!task.isAuthenticated() || task.getMatchingObjects(kContainer, "ALL", listed) != 200
            || int(listed.size()) != kObjects) {
            error = "the store did not answer as it should";
            return false;
        }
        token = task.token().toQString();
        for (const jovTools::jovString &name : listed)
            names.push_back(name.toQString());
        return true;
    }

    // Asks the server to end, kills it if it is still there after 3 seconds, and waits again so
    // that the process is gone before its QProcess and the folder are destroyed. This also covers
    // a start() that failed halfway.
    ~Store()
    {
        if (server.state() != QProcess::NotRunning) {
            server.terminate();
            if (!server.waitForFinished(3000))
                server.kill();
            server.waitForFinished(3000);
        }
    }
};

// Stays null unless start() succeeded, and the benchmarks skip themselves on null. The object
// belongs to main.
Store *sStore = nullptr;

// Emptying the folder first matters for the check after each run: files left by an earlier
// iteration would be counted as fetched.
QString freshFolder(const char *name)
{
    const QString folder = sStore->dir.path() + "/" + name;
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    return folder;
}

void letGo()
{
    // The worker threads' objects are released by the main thread's loop.
    QEventLoop loop;
    QTimer::singleShot(20, &loop, &QEventLoop::quit);
    loop.exec();
}

// Counts only files directly in the container's folder, not those in subfolders. A folder that
// does not exist counts as 0.
int filesIn(const QString &folder)
{
    return QDir(folder + "/" + kContainer).entryList(QDir::Files).size();
}

void BM_WorkerChain(benchmark::State &state)
{
    if (!sStore) {
        state.SkipWithError("no store");
        return;
    }
    // Division rounded up, so that four batches cover every object: 2,000 gives 2003 / 4 = 500,
    // while 2,001 would give 501.
    const int batch = (kObjects + kThreads - 1) / kThreads;
    for (auto _ : state) {
        state.PauseTiming();
        const QString folder = freshFolder("chain");
        vornik::RackspaceWorker::clearErrorList();
        state.ResumeTiming();

        // The timed part runs from here until the wait returns. Nothing in this function deletes
        // the worker, and the pointer is not used after the start; letGo() runs the main loop for
        // the release, outside the timing.
        auto *worker = new vornik::RackspaceWorker();
        worker->configureForObjectDownload(kContainer, "", batch, "", jovTools::jovString(folder), "", "");
        worker->startInNewThread();
        vornik::RackspaceWorker::waitForThreadsToFinish(120);

        state.PauseTiming();
        // The file count decides whether the iteration is valid, as the result of the wait is not
        // looked at.
        if (filesIn(folder) != kObjects)
            state.SkipWithError("the workers did not fetch every object");
        letGo();
        state.ResumeTiming();
    }
}

void BM_WorkerChain_Reference(benchmark::State &state)
{
    if (!sStore) {
        state.SkipWithError("no store");
        return;
    }
    // Made once for all iterations, so connections left open by one can serve the next.
    QNetworkAccessManager manager;
    manager.setProxy(QNetworkProxy::NoProxy);
    const QByteArray token = sStore->token.toUtf8();
    for (auto _ : state) {
        state.PauseTiming();
        const QString folder = freshFolder("plain");
        state.ResumeTiming();

        // These counters need no lock: the reply handlers run on this thread, inside loop.exec().
        size_t next = 0;
        int running = 0;
        int failed = 0;
        QEventLoop loop;
        // Starts the request for the next name, or does nothing when none is left. It is a
        // std::function so that the reply handler can call it again by reference: each finished
        // reply starts at most one new request, which keeps no more than four in flight.
        std::function<void()> startNext = [&] {
            if (next >= sStore->names.size())
                return;
            const QString name = sStore->names[next++];
            QNetworkRequest request{QUrl(sStore->url("/v1/AUTH_test/" + QString(kContainer) + "/" + name))};
            request.setRawHeader("X-Auth-Token", token);
            QNetworkReply *reply = manager.get(request);
            ++running;
            // The reply and name are captured by value because startNext has returned by the time
            // this runs. The other captures are references to locals that outlive loop.exec().
            QObject::connect(reply, &QNetworkReply::finished, &loop, [&, reply, name] {
                const QByteArray body = reply->readAll();
                const QString path = folder + "/" + kContainer + "/" + name;
                QDir().mkpath(QFileInfo(path).absolutePath());
                QFile file(path);
                if (reply->error() != QNetworkReply::NoError || !file.open(QIODevice::WriteOnly)
                    || file.write(body) != body.size())
                    ++failed;
                file.close();
                // The reply is still emitting the signal handled here, so it must not be deleted
                // at once.
                reply->deleteLater();
                // Decrementing before the next start makes zero mean done: the count goes 4, 3, 4
                // while names remain, and falls to 0 only after the last reply.
                --running;
                startNext();
                if (running == 0)
                    loop.quit();
            });
        };
        for (int i = 0; i < kThreads; ++i)
            startNext();
        loop.exec();

        state.PauseTiming();
        if (failed || filesIn(folder) != kObjects)
            state.SkipWithError("the plain loop did not fetch every object");
        state.ResumeTiming();
    }
}

// Wall time is measured because the work is done in other threads and in waiting for the network,
// which the main thread's CPU time would miss. The fixed count limits each side to three full
// downloads.
BENCHMARK(BM_WorkerChain)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_WorkerChain_Reference)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // The settings and the per-user folder stay in a folder of their own.
    QTemporaryDir home;
    // Set before the store starts, so that settings looked up later, and the child processes, see
    // the temporary home. It is declared before the store and so outlives it.
    qputenv("HOME", home.path().toUtf8());

    Store store;
    if (store.start())
        sStore = &store;
    else
        std::fprintf(stderr, "bench_cloud_download: %s\n", store.error.toUtf8().constData());

    benchratio::FastestRatioReporter reporter(
        {{"cloud bulk download (workers / plain loop), target at most 1.5", "BM_WorkerChain",
          "BM_WorkerChain_Reference"}},
        benchratio::Clock::Real);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    sStore = nullptr;
    return store.port > 0 ? 0 : 1;
}
