// Page scripts calling the lab: a lab page awaits 1,000 "/echo" calls one
// after another through the web channel and the page bridge, against 1,000
// awaited runJavaScript round trips that bring a value back to C++ from the
// same engine. Prints the ratio of the elapsed times. The web engine needs a
// window system: without a display the program starts itself again under a
// virtual X server (xvfb-run).

#include "action/ActionHost.h"
#include "action/ActionManager.h"
#include "app/lab/LabHost.h"
#include "jovTools/values/jovDataHolder.h"
#include "jovTools/xml/jovXMLElement.h"
#include "ui/html/HtmlView.h"
#include "ui/html/HtmlViewWebEngine.h"

#include "RatioReporter.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebEnginePage>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

using jovTools::jovDataHolder;
using jovTools::jovString;

namespace {

// Shared by both benchmarks, so that their elapsed times cover the same number of calls and can be
// divided directly.
constexpr int kCalls = 1000;

// The relative script path leads from labs/bench/html to labs/sharedassets/js, where start() puts
// clientBridge.js. echoes(n) sends its next call only after the previous one is answered, then
// sets the data holder "echoesDone" to 1, the signal runEchoes() waits for.
const char *const kPage = "<html><head><meta charset='utf-8'>"
                          "<script src='qrc:///qtwebchannel/qwebchannel.js'></script>"
                          "<script src='../../sharedassets/js/clientBridge.js'></script>"
                          "<script>"
                          "async function echoes(n) {"
                          "  for (let i = 0; i < n; ++i)"
                          "    await vornik.clientBridge.call('get', '/echo', {string: 'x' + i});"
                          "  vornik.clientBridge.send('post', '/dataholdervalue', {dataholder: 'echoesDone', value: '1'});"
                          "}"
                          "</script></head><body>bench</body></html>";

// Runs an event loop until the condition holds (checked when `quitter`
// quits the loop, and every millisecond by a timer when asked) or 60 s
// have passed. The loop sleeps while nothing arrives.
bool waitFor(const std::function<bool()> &condition, bool poll = true, QEventLoop *loop = nullptr)
{
    // Used when the caller passes no loop. A caller passes its own when its callback quits that
    // loop itself.
    QEventLoop own;
    QEventLoop &running = loop ? *loop : own;
    QTimer timer;
    // Needed when the condition comes true without anything quitting the loop, as with a data
    // holder set by the page.
    if (poll) {
        QObject::connect(&timer, &QTimer::timeout, &running, [&] {
            if (condition())
                running.quit();
        });
        timer.start(1);
    }
    // The deadline ends the while loop below; the single shot makes a sleeping exec() return so
    // that the deadline gets checked. With the loop as its receiver, the shot does nothing once
    // that loop is destroyed.
    QDeadlineTimer deadline(60000);
    QTimer::singleShot(60000, &running, &QEventLoop::quit);
    // The condition is tested before the first exec(), so an answer that is already there costs no
    // wait. A quit without the condition met starts the loop again.
    while (!condition() && !deadline.hasExpired())
        running.exec();
    return condition();
}

// The application object as the page views see it here: the bench lab is
// the running lab, so its page and the shared assets load.
class BenchHost : public vornik::ActionHost
{
public:
    ZylModel::VisibleModel *getModel(const jovString &) override { return nullptr; }
    void resetTimeout() override {}
    void stopSimulation(ZylModel::VisibleModel *) override {}
    bool inDevMode() const override { return false; }
    jovString getBaseDir() const override { return base; }
    jovString getSaveDir() const override { return save; }
    jovString getTempDir() const override { return jovString(); }
    std::vector<jovString> getRunningModuleFolders() const override
    {
        // These must match the folders that start() creates below base.
        return {base + "/labs/bench", base + "/labs/sharedassets"};
    }
    void recordAction(vornik::Action *) override {}

    jovString base;
    jovString save;
};

// Owns the temporary folder and the host, but not the view: main() deletes that first, while the
// host is still registered.
struct Setting
{
    QTemporaryDir root;
    BenchHost host;
    vornik::HtmlViewWebEngine *view = nullptr;

    // The host is a member and dies with this object, so ActionManager must let go of its address
    // first.
    ~Setting() { vornik::ActionManager::setHost(nullptr); }

    bool start()
    {
        const QString base = root.path() + "/base";
        QDir().mkpath(base + "/labs/bench/html");
        QDir().mkpath(base + "/labs/sharedassets/js");
        jovDataHolder::setDataHolderValue("BaseDir", jovString(base), "");
        jovDataHolder::setDataHolderValue("DownloadDir", jovString(root.path() + "/user"), "");
        jovDataHolder::setDataHolderValue("FileUrlPrefix", "file://", "");
        // Both paths are filled in before the host is registered, so nobody can ask it for an
        // empty one.
        host.base = jovString(base);
        host.save = jovString(root.path() + "/user");
        vornik::ActionManager::setHost(&host);
        vornik::LabHost::get()->setCurLab("bench");
        QFile::copy(QStringLiteral(VORNIK_SOURCE_DIR "/labs/sharedassets/js/clientBridge.js"),
                    base + "/labs/sharedassets/js/clientBridge.js");
        QFile page(base + "/labs/bench/html/page.html");
        if (!page.open(QIODevice::WriteOnly) || page.write(kPage) < 0)
            return false;
        // Closing writes out what QFile still buffers; the engine must find the whole page when it
        // loads the file.
        page.close();

        std::unique_ptr<jovTools::jovXMLElement> element(jovTools::jovXMLElement::createFromString(
            "<HtmlView><ViewId>bench</ViewId></HtmlView>", false, false));
        // The cast gives null when create() returns nothing or another kind of view, and start()
        // then fails.
        view = dynamic_cast<vornik::HtmlViewWebEngine *>(vornik::HtmlView::create(nullptr, nullptr, element.get()));
        if (!view)
            return false;
        view->resize(400, 300);
        view->show();
        bool loaded = false;
        QObject::connect(view->page(), &QWebEnginePage::loadFinished, [&loaded](bool) { loaded = true; });
        view->goToUrl(jovString("file://" + base + "/labs/bench/html/page.html"));
        // The load handler only sets a flag and quits no loop, so this wait relies on polling.
        if (!waitFor([&loaded] { return loaded; }))
            return false;
        // The channel is up once one call has been answered.
        return runEchoes(1);
    }

    bool runEchoes(int count)
    {
        // Without this reset, the "1" left by the previous run would end the wait at once.
        jovDataHolder::setDataHolderValue("echoesDone", "", "");
        view->page()->runJavaScript(QString("echoes(%1)").arg(count));
        return waitFor([] { return jovDataHolder::getDataHolderValue("echoesDone", "") == "1"; });
    }

    bool runRoundTrips(int count)
    {
        int answered = 0;
        bool wrong = false;
        for (int i = 0; i < count; ++i) {
            bool done = false;
            QEventLoop loop;
            // Each answer is checked: for i = 7 the script must bring back "x7". One mismatch
            // keeps `wrong` set and fails the whole run.
            view->page()->runJavaScript(QString("'x' + %1").arg(i), [&, i](const QVariant &value) {
                wrong = wrong || value.toString() != QString("x%1").arg(i);
                done = true;
                ++answered;
                loop.quit();
            });
            // Polling is off because the callback quits this loop itself, so no millisecond timer
            // adds to the measured time. The next script starts only after this answer, like the
            // awaited calls in the page.
            if (!waitFor([&done] { return done; }, false, &loop))
                return false;
        }
        return !wrong && answered == count;
    }
};

// Benchmark functions receive only their state, so they reach the page through this pointer.
// main() sets it after start() succeeds and before the benchmarks run.
Setting *sSetting = nullptr;

void BM_EchoThroughTheBridge(benchmark::State &state)
{
    for (auto _ : state) {
        if (!sSetting->runEchoes(kCalls)) {
            state.SkipWithError("the page's echoes did not finish");
            return;
        }
    }
    // One iteration is 1,000 calls, so 3 iterations count as 3,000 items and the reported rate is
    // in calls per second.
    state.SetItemsProcessed(state.iterations() * kCalls);
}

void BM_RunJavaScriptRoundTrips(benchmark::State &state)
{
    for (auto _ : state) {
        if (!sSetting->runRoundTrips(kCalls)) {
            state.SkipWithError("the round trips did not finish");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * kCalls);
}

// Real time is used because much of the work happens in the engine's other processes, which this
// process's CPU time leaves out.
BENCHMARK(BM_RunJavaScriptRoundTrips)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_EchoThroughTheBridge)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// Without a display: the same program again under xvfb-run.
void startUnderXvfbWhenNeeded(int argc, char **argv)
{
    // The second variable marks the restarted program, so it can't start itself again and again if
    // DISPLAY is still empty.
    if (!qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("VORNIK_BENCH_XVFB"))
        return;
    qputenv("VORNIK_BENCH_XVFB", "1");
    std::vector<char *> args = {const_cast<char *>("xvfb-run"), const_cast<char *>("-a"),
                                const_cast<char *>("-s"), const_cast<char *>("-screen 0 1280x1024x24")};
    // argv[0] goes along too: it is the command that xvfb-run has to start.
    for (int i = 0; i < argc; ++i)
        args.push_back(argv[i]);
    args.push_back(nullptr);
    // On success this call doesn't return, so the lines after it run only on failure.
    execvp("xvfb-run", args.data());
    std::fprintf(stderr, "No display, and xvfb-run could not be started\n");
    std::exit(1);
}

} // namespace

int main(int argc, char **argv)
{
    // Comes first because exec replaces the process without running destructors; a temporary
    // folder made earlier would stay behind.
    startUnderXvfbWhenNeeded(argc, argv);
    QTemporaryDir home;
    // The home and XDG folders point into a temporary folder, so the run keeps apart from the
    // user's own settings. They are set before QApplication so that Qt sees them from its start.
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/.config").toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + "/.local/share").toUtf8());
    qputenv("XDG_RUNTIME_DIR", home.path().toUtf8());
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    // "offscreen" is replaced like an unset value; any other platform chosen by the caller is
    // kept.
    if (platform.isEmpty() || platform == "offscreen")
        qputenv("QT_QPA_PLATFORM", "xcb");
    // Chromium refuses to start as root while its sandbox is on.
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
    // Has to be set before the application object is created.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication application(argc, argv);
    // QApplication has already taken its own options out of argv, and this call takes the
    // benchmark ones; what is left is reported as unrecognized.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    auto setting = std::make_unique<Setting>();
    if (!setting->start()) {
        std::fprintf(stderr, "The bench page did not start\n");
        return 1;
    }
    sSetting = setting.get();
    // The reporter compares real times, in line with UseRealTime() on both benchmarks.
    benchratio::FastestRatioReporter reporter(
        {{"page bridge echoes against runJavaScript round trips (1,000 each, elapsed)", "BM_EchoThroughTheBridge",
          "BM_RunJavaScriptRoundTrips"}},
        benchratio::Clock::Real);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    sSetting = nullptr;
    // The view goes before the setting, whose destructor unregisters the host and whose temporary
    // folder holds the page. Both must go while the application object still exists.
    delete setting->view;
    setting.reset();
    return 0;
}
