#pragma once
// Test support for the application object: a temporary base folder with its
// properties file, the application object built from a program path inside
// it, a model that counts its steps and raises events from its worker thread,
// a listener that records events in order, and an event-loop pump.

#include "TestSupport.h"
#include "app/runtime/AppServices.h"
#include "app/runtime/VornikApp.h"
#include "jovTools/base/jovPrompt.h"
#include "jovTools/events/Broadcaster.h"
#include "jovTools/events/Listener.h"
#include "jovTools/events/ListenerEvent.h"
#include "jovTools/values/jovDataHolder.h"
#include "jovTools/base/jovGlobals.h"
#include "jovTools/values/jovProperty.h"
#include "model/core/VisibleModel.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace apptest {

using jovTools::jovString;

inline std::string str(const jovString &text)
{
    return std::string(text.toCString());
}

// A prompts' sink that keeps the alerts it is given, as "title: message";
// its questions answer no.
struct RecordedAlerts : jovTools::jovPromptSink
{
    bool showAlert(const jovString &title, const jovString &message) override
    {
        said.push_back(str(title) + ": " + str(message));
        return true;
    }
    bool askYesNo(const jovString &, const jovString &, bool, bool *) override { return false; }
    std::vector<std::string> said;
};

inline bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return file.write(bytes) == bytes.size();
}

// The text of a properties file holding the given name/value pairs.
inline QByteArray propertiesXml(const std::map<std::string, std::string> &properties)
{
    QByteArray xml = "<Properties>\n";
    for (const auto &entry : properties) {
        xml += "\t<Property>\n\t\t<name>" + QByteArray::fromStdString(entry.first) + "</name>\n\t\t<value>"
               + QByteArray::fromStdString(entry.second) + "</value>\n\t</Property>\n";
    }
    xml += "</Properties>\n";
    return xml;
}

// A folder that holds "labs/jovProps.xml" (or not), with the program in "bin".
class BaseFolder
{
public:
    explicit BaseFolder(const std::map<std::string, std::string> &properties = {}, bool withMarker = true)
    {
        if (withMarker)
            writeFile(base() + "/labs/jovProps.xml", propertiesXml(properties));
        QDir().mkpath(root() + "/bin");
    }

    QString root() const { return mDir.path(); }
    QString base() const { return mDir.path(); }
    QString programPath() const { return root() + "/bin/vornik"; }
    // A module folder under "labs" with one file in it.
    QString addModule(const QString &name) const
    {
        const QString folder = base() + "/labs/" + name;
        writeFile(folder + "/exps.xml", "<Exps/>\n");
        return folder;
    }

private:
    QTemporaryDir mDir;
};

// Forgets what an earlier application object left in the process-wide state.
inline void resetProcessState()
{
    jovTools::jovDataHolder::clearAllDataHolders();
    jovTools::jovProperty::sPropertyExtension = "UNSET";
    vornik::appServices() = vornik::AppServices();
    jovGlobals::gHasGui = false;
}

// The application object built from a program path, as the launcher builds it.
class AppHandle
{
public:
    explicit AppHandle(const QString &programPath)
        : mArg0(programPath.toUtf8())
    {
        mArgv[0] = mArg0.data();
        mArgv[1] = nullptr;
        mApp = std::make_unique<vornik::VornikApp>(mArgc, mArgv);
    }
    ~AppHandle() { mApp.reset(); }

    vornik::VornikApp *operator->() const { return mApp.get(); }
    vornik::VornikApp *get() const { return mApp.get(); }
    void destroy() { mApp.reset(); }

private:
    QByteArray mArg0;
    int mArgc = 1;
    char *mArgv[2];
    std::unique_ptr<vornik::VornikApp> mApp;
};

// Runs the event loop until the condition holds or the time is up.
inline bool pumpUntil(const std::function<bool()> &condition, int timeoutMs = 10000)
{
    return testsupport::pumpUntil(condition, timeoutMs);
}

inline void pumpFor(int milliseconds)
{
    QDeadlineTimer deadline(milliseconds);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::usleep(200);
    }
}

class FakeRun : public ZylModel::VisibleSimulationData
{
public:
    int getGlobalTimestep() const override { return timestep.load(); }
    std::atomic<int> timestep{0};
};

// A model whose step counts, advances its timestep, optionally takes a while,
// and raises the event "StepEvent" (argument "step") through its collector
// from the worker thread. It notes any overlap of two steps, any reset that
// meets a running step, and any step run on the main thread.
class CountingModel : public ZylModel::VisibleModel
{
public:
    explicit CountingModel(int stepMillis = 0, bool withRun = true)
        : mStepMillis(stepMillis), mWithRun(withRun)
    {
    }

    ZylModel::VisibleSimulationData *getVisibleSimulationData() override { return mWithRun ? &run : nullptr; }

    VisibleModel *doStep() override
    {
        const int inFlight = ++inStep;
        int seen = maxInStep.load();
        while (inFlight > seen && !maxInStep.compare_exchange_weak(seen, inFlight)) {
        }
        if (QThread::currentThread() == QCoreApplication::instance()->thread())
            ranOnMainThread = true;
        if (mStepMillis > 0)
            QThread::msleep(mStepMillis);
        const int step = ++steps;
        ++run.timestep;
        jovTools::Broadcaster broadcaster(jovTools::BROADCAST_ALL);
        broadcaster.collector = this;
        broadcaster.broadcast("StepEvent", getModelName(), {{"step", jovString::stringFromInt(step)}});
        --inStep;
        setIsProcessingStep(false);
        return this;
    }

    void reset() override
    {
        ++resets;
        if (inStep.load() > 0)
            resetMetRunningStep = true;
        run.timestep = 0;
    }

    FakeRun run;
    std::atomic<int> steps{0};
    std::atomic<int> inStep{0};
    std::atomic<int> maxInStep{0};
    std::atomic<int> resets{0};
    std::atomic<bool> resetMetRunningStep{false};
    std::atomic<bool> ranOnMainThread{false};

private:
    int mStepMillis;
    bool mWithRun;
};

// Records, in order, "event" or "event:Model" for the names it listens to.
class EventLog : public jovTools::Listener
{
public:
    explicit EventLog(const std::vector<std::string> &names) : jovTools::Listener(nullptr)
    {
        for (const std::string &name : names)
            registerAsListener(jovString(name.c_str()), "ALL_MODELS");
    }

    void listen(ListenerEvent event, void *) override
    {
        std::string entry = str(event.getEventId());
        const jovString model = event.getArgumentValueForKey("Model");
        if (!model.IsEmpty())
            entry += ":" + str(model);
        const jovString step = event.getArgumentValueForKey("step");
        if (!step.IsEmpty())
            entry += "#" + str(step);
        entries.push_back(entry);
    }

    int count(const std::string &entry) const
    {
        int n = 0;
        for (const std::string &e : entries)
            n += e == entry ? 1 : 0;
        return n;
    }

    std::vector<std::string> entries;
};

// Names "timestepfinished-1" .. "-n" for a log.
inline std::vector<std::string> timestepNames(int n)
{
    std::vector<std::string> names;
    for (int i = 0; i <= n; ++i)
        names.push_back("TimestepFinished-" + std::to_string(i));
    return names;
}

// Base fixture: clean process state, an application object over a base folder.
class AppFixture : public ::testing::Test
{
protected:
    void SetUp() override { resetProcessState(); }
    void TearDown() override
    {
        app.reset();
        resetProcessState();
    }

    void start(const std::map<std::string, std::string> &properties = {})
    {
        folder = std::make_unique<BaseFolder>(properties);
        app = std::make_unique<AppHandle>(folder->programPath());
    }

    std::unique_ptr<BaseFolder> folder;
    std::unique_ptr<AppHandle> app;
};

} // namespace apptest
