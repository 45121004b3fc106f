// Cost of a student's REST calls against plain requests: 500 GET calls one
// after another through makeRestCall to a local course server (the online
// tests' server, tests/online/test_server.py), and in the same run the same
// 500 requests through a plain QNetworkAccessManager. Prints the ratios of
// elapsed time and of processor time, with the REST log off and with every
// event logged ("restservice.log.events" "all"). Needs python3.
#include "app/runtime/VornikApp.h"
#include "jovTools/values/jovProperty.h"
#include "online/course/CoursePage.h"
#include "online/course/CourseServices.h"
#include "online/course/RestCall.h"
#include "online/course/Student.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

namespace {

using jovTools::jovString;

// Times the same GET over two paths, so that the cost added by the student's call layer shows as a
// ratio. main builds one Setting before the benchmarks run; it starts the server, creates a user,
// writes the properties and logs in, and the token it gets marks it as ready. The benchmarks reach
// it through a global pointer, and an iteration is one whole batch of requests. The reporter keeps
// the times by run name and divides them at the end.
const int kCalls = 500;
const char *const kPath = "/restservices/bench/notes";

// Counts its answers and ends the wait for one.
class BenchPage : public vornik::CoursePage
{
public:
    void handleCallback(int status, const jovString &, const jovString &, const jovString &,
                        QMap<QString, QVariant> &, int, const jovString &) override
    {
        lastStatus = status;
        // The count lets a waiter recognise an answer that came before its loop started, since a
        // quit sent to a loop that is not running is not remembered by a later exec.
        ++answers;
        if (loop)
            loop->quit();
    }
    int answers = 0;
    int lastStatus = 0;
    // Borrowed from the stack of the waiting method, so it is set for the wait and cleared before
    // that method returns.
    QEventLoop *loop = nullptr;
};

// One request to the server outside the measurement; the status.
int plainRequest(QNetworkAccessManager &manager, const QString &url, const QByteArray &verb, const QByteArray &body)
{
    QNetworkRequest request{QUrl(url)};
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    QNetworkReply *reply = manager.sendCustomRequest(request, verb, body);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // If no answer comes within five seconds the wait ends, and the missing status attribute reads
    // as 0, which the callers' comparison with 200 takes as failure.
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    if (!reply->isFinished())
        loop.exec();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    delete reply;
    return status;
}

// The server, the application object over a temporary base folder and a
// logged-in student, made once for the program.
class Setting
{
public:
    // The steps build on one another, and an early return leaves mToken empty, which is how
    // ready() learns of the failure.
    Setting()
    {
        QDir().mkpath(mBase.path() + "/bin");
        mServer.start("python3", {QStringLiteral(VORNIK_TEST_SERVER), "--root", mBase.path()}, QIODevice::ReadOnly);
        if (!mServer.waitForReadyRead(10000))
            return;
        // The server's first output line is its port: "41873\n" is trimmed and parsed to 41873.
        const QString address = QString("http://127.0.0.1:%1").arg(mServer.readLine().trimmed().toInt());
        mUrl = address + kPath;
        mPlain.setProxy(QNetworkProxy::NoProxy);
        if (plainRequest(mPlain, address + "/course", "PUT",
                         R"({"users": {"bob": {"password": "pw", "id": 42}}})") != 200)
            return;

        QFile props(mBase.path() + "/labs/jovProps.xml");
        QDir().mkpath(mBase.path() + "/labs");
        if (!props.open(QIODevice::WriteOnly))
            return;
        props.write("<jovProperties><jovProperty><name>server.environment.list</name><value>[{\"url\":\""
                    + address.toUtf8() + "\"}]</value></jovProperty></jovProperties>\n");
        // Closing flushes the text, so the file is complete before the application object is
        // created below.
        props.close();
        vornik::installCourseServices();
        mArg0 = (mBase.path() + "/bin/vornik").toUtf8();
        // mArgv points into the buffer of mArg0, so both are members that live as long as mApp,
        // and mArg0 must not change after this.
        mArgv[0] = mArg0.data();
        mApp = std::make_unique<vornik::VornikApp>(mArgc, mArgv);

        QEventLoop loop;
        mPage.loop = &loop;
        vornik::Student::login("bob", "pw", &mPage, "login");
        // The answer may arrive during the login call itself; entering the loop then would wait
        // for a quit that has already been sent.
        if (mPage.answers == 0)
            loop.exec();
        mPage.loop = nullptr;
        vornik::Student *bob = vornik::Student::getPrimaryStudent();
        if (mPage.lastStatus == 200 && bob)
            mToken = bob->token.toByteArray();
    }

    ~Setting()
    {
        // The students are released while the application object still exists, and the server is
        // stopped after both. Waiting for it lets the process end before mServer and the temporary
        // folder are destroyed.
        vornik::Student::releaseAll();
        mApp.reset();
        mServer.kill();
        mServer.waitForFinished(3000);
    }

    bool ready() const { return !mToken.isEmpty(); }

    // kCalls calls of the page, one after another; false when one failed.
    bool restCalls()
    {
        vornik::Student *bob = vornik::Student::getPrimaryStudent();
        QEventLoop loop;
        mPage.loop = &loop;
        bool ok = true;
        for (int i = 0; i < kCalls && ok; ++i) {
            // In the first batch the count is 1, from the login. If it is 2 once makeRestCall
            // returns, the answer is already in and the wait is skipped; if it is still 1, the
            // loop runs until handleCallback quits it.
            const int before = mPage.answers;
            bob->makeRestCall(vornik::RestCall::fromPageRequest(&mPage, "get", kPath,
                                                                QJsonObject{{"callbackId", "bench"}}, jovString()));
            if (mPage.answers == before)
                loop.exec();
            ok = mPage.lastStatus == 200;
        }
        mPage.loop = nullptr;
        return ok;
    }

    // The same requests through a plain access manager.
    bool plainCalls()
    {
        QNetworkRequest request{QUrl(mUrl)};
        request.setRawHeader("Accept", "application/json");
        request.setRawHeader("Type", "application/json");
        request.setRawHeader("X-Folivant", "SC");
        // The token comes from the same login that restCalls relies on, so both paths ask as the
        // same user.
        request.setRawHeader("Authorization", "Bearer " + mToken);
        bool ok = true;
        for (int i = 0; i < kCalls && ok; ++i) {
            QNetworkReply *reply = mPlain.get(request);
            QEventLoop loop;
            QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
            if (!reply->isFinished())
                loop.exec();
            benchmark::DoNotOptimize(reply->readAll());
            ok = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 200;
            delete reply;
        }
        return ok;
    }

private:
    // Declared first and therefore destroyed last, after the members that use the folder.
    QTemporaryDir mBase;
    QProcess mServer;
    QString mUrl;
    QNetworkAccessManager mPlain;
    QByteArray mArg0;
    int mArgc = 1;
    char *mArgv[2] = {nullptr, nullptr};
    std::unique_ptr<vornik::VornikApp> mApp;
    BenchPage mPage;
    QByteArray mToken;
};

Setting *sSetting = nullptr;

void runRestCalls(benchmark::State &state, const char *events)
{
    if (!sSetting || !sSetting->ready()) {
        state.SkipWithError("the course server or the login is not there");
        return;
    }
    // Set on every run, outside the timed loop, because the value stays in place after a benchmark
    // and the other one needs a different value.
    jovTools::jovProperty::setPropertyValue("restservice.log.events", events);
    for (auto _ : state) {
        if (!sSetting->restCalls()) {
            state.SkipWithError("a call failed");
            return;
        }
    }
}

void BM_RestCallsLogOff(benchmark::State &state)
{
    runRestCalls(state, "");
}

void BM_RestCallsLogAll(benchmark::State &state)
{
    runRestCalls(state, "all");
}

void BM_PlainRequests(benchmark::State &state)
{
    if (!sSetting || !sSetting->ready()) {
        state.SkipWithError("the course server or the login is not there");
        return;
    }
    for (auto _ : state) {
        if (!sSetting->plainCalls()) {
            state.SkipWithError("a request failed");
            return;
        }
    }
}

// An iteration is 500 requests, so 250 ms means 0.5 ms for one. Real time decides how many
// iterations run, since much of a batch is spent waiting for another process.
BENCHMARK(BM_PlainRequests)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_RestCallsLogOff)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_RestCallsLogAll)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// The console table, then the ratios against the plain requests, in elapsed
// time and in processor time.
class RestRatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            // Aggregates such as means are left out, and so are failed runs, whose times would
            // give false ratios.
            if (run.run_type == Run::RT_Iteration && !run.error_occurred)
                mTimes[run.benchmark_name()] = {run.GetAdjustedRealTime(), run.GetAdjustedCPUTime()};
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        auto reference = mTimes.begin();
        // rfind at position 0 tests for a prefix. An exact comparison would find nothing, because
        // the registration options are appended to the name, as in "/real_time".
        while (reference != mTimes.end() && reference->first.rfind("BM_PlainRequests", 0) != 0)
            ++reference;
        if (reference == mTimes.end())
            return;
        for (const auto &entry : mTimes) {
            if (entry.first == reference->first)
                continue;
            // Both sides are times per iteration in the same unit, so 300 ms against 200 ms prints
            // 1.50.
            std::printf("ratio %s against plain requests: %.2f elapsed, %.2f processor\n", entry.first.c_str(),
                        entry.second.first / reference->second.first,
                        entry.second.second / reference->second.second);
        }
    }

private:
    std::map<std::string, std::pair<double, double>> mTimes;
};

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    // The folders are redirected before the application object exists, so that settings and data
    // looked up through these variables stay out of the user's own home.
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/.config").toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + "/.local/share").toUtf8());
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    auto setting = std::make_unique<Setting>();
    sSetting = setting.get();
    RestRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // The pointer is cleared before its target goes, and the Setting is destroyed while the
    // application object its network manager needs is still there.
    sSetting = nullptr;
    setting.reset();
    return 0;
}
