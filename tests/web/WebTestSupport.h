#pragma once
// Support of the web-engine tests: a lab folder tree in a temporary base
// folder (with a download folder beside it), the action manager with the
// HTML commands and a host, commands that record what they are given, bounded
// waits that keep the event loop running, and page views shared by the cases
// (each start of a view costs time).

#include "JovStringPrinting.h"
#include "FolderHost.h"

#include "action/Action.h"
#include "action/ActionHost.h"
#include "action/ActionManager.h"
#include "action/Commands.h"
#include "app/lab/LabHost.h"
#include "jovTools/base/jovGlobals.h"
#include "jovTools/base/jovPrompt.h"
#include "jovTools/events/Listener.h"
#include "jovTools/ui/jovViewable.h"
#include "jovTools/values/jovDataHolder.h"
#include "jovTools/xml/jovXMLElement.h"
#include "ui/html/HtmlPanes.h"
#include "ui/html/HtmlView.h"
#include "ui/html/HtmlViewWebEngine.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QWebEnginePage>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace webtest {

using jovTools::jovString;

inline std::string str(const jovString &text)
{
    return std::string(text.toCString(), size_t(text.Length()));
}

inline bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// Runs the event loop until the condition holds or the time is up; whether it holds.
inline bool waitFor(const std::function<bool()> &condition, int milliseconds = 10000)
{
    QDeadlineTimer deadline(milliseconds);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QEventLoop loop;
        QTimer::singleShot(10, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

// Runs the event loop for that long.
inline void pump(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

// Waits for the page's next finished load after the call; whether it came.
inline bool loadAndWait(QWebEnginePage *page, const std::function<void()> &start, int milliseconds = 10000)
{
    bool finished = false;
    auto connection = QObject::connect(page, &QWebEnginePage::loadFinished, [&finished](bool) { finished = true; });
    start();
    const bool came = waitFor([&finished] { return finished; }, milliseconds);
    QObject::disconnect(connection);
    return came;
}

// Runs a script and waits for its answer (as text).
inline QString runScript(QWebEnginePage *page, const QString &script)
{
    QString answer;
    bool done = false;
    page->runJavaScript(script, [&](const QVariant &value) {
        answer = value.toString();
        done = true;
    });
    waitFor([&done] { return done; });
    return answer;
}

// A page view made from its description as the interface loader makes one,
// at that size and shown (null when the description makes no page view); the
// caller owns it.
inline vornik::HtmlViewWebEngine *makePageView(const char *description, int width, int height)
{
    std::unique_ptr<jovTools::jovXMLElement> element(
        jovTools::jovXMLElement::createFromString(description, false, false));
    auto *view = dynamic_cast<vornik::HtmlViewWebEngine *>(vornik::HtmlView::create(nullptr, nullptr, element.get()));
    if (view) {
        view->resize(width, height);
        view->show();
    }
    return view;
}

using QuietHost = testsupport::FolderHost;

// Records the events it is registered for, with their arguments.
class EventRecorder : public jovTools::Listener
{
public:
    void listen(ListenerEvent event, void *) override { events.push_back(event.getArgs()); }
    std::vector<ListenerEventArgs> events;
};

// The lab "pond" under base/labs, the download folder user/labs, the action
// manager with the HTML commands (installed as the program installs them),
// and what "runsimulation" and "speakviewtext" receive.
class WebEnvironment
{
public:
    WebEnvironment()
    {
        base = mRoot.path() + "/base";
        user = mRoot.path() + "/user";
        QDir().mkpath(base + "/labs/pond");
        QDir().mkpath(user + "/labs");
        jovTools::jovDataHolder::setDataHolderValue("BaseDir", jovString(base), "");
        jovTools::jovDataHolder::setDataHolderValue("DownloadDir", jovString(user), "");
        jovTools::jovDataHolder::setDataHolderValue("FileUrlPrefix", "file://", "");
        vornik::LabHost::get()->setCurLab("pond");
        vornik::LabHost::get()->setCurrentLabPath(jovString(labPath()));
        host.baseDir = jovString(base);
        host.saveDir = jovString(user);
        host.runningModules = {jovString(labPath()), jovString(base + "/labs/sharedassets")};
        jovGlobals::gHasGui = true;
        vornik::ActionManager::setHost(&host);
        vornik::ActionManager::Init();
        vornik::installHtmlPanes();
        vornik::Commands::add({{"runsimulation",
                                [this](vornik::Action *action) {
                                    performed.push_back(str(action->getSourceText()));
                                    pageOrigin.push_back(action->getOrigin() == vornik::ActionOrigin::Page);
                                    return 0;
                                }},
                               {"speakviewtext", [this](vornik::Action *action) {
                                    spoken.push_back(str(action->getSourceText()));
                                    return 0;
                                }}});
    }
    ~WebEnvironment()
    {
        vornik::Commands::remove("runsimulation");
        vornik::Commands::remove("speakviewtext");
        vornik::ActionManager::Release();
        vornik::ActionManager::setHost(nullptr);
        jovGlobals::gHasGui = false;
    }

    QString labPath() const { return base + "/labs/pond"; }
    QString rootPath() const { return mRoot.path(); }

    QString base;
    QString user;
    QuietHost host;
    std::vector<std::string> performed;
    std::vector<bool> pageOrigin;
    std::vector<std::string> spoken;

private:
    QTemporaryDir mRoot;
};

} // namespace webtest
