/*
 * Lets tests drive page code and check plain strings and counters instead of a rendered page.
 * SetUp fills the process-wide state the page code reads (data holders, current lab, prompt sink,
 * action host, view maker), and TearDown puts it back, so a derived fixture calls
 * PageFixture::SetUp first and PageFixture::TearDown last. A view made through the view maker or
 * makeView stores its calls in its own vectors, while alerts go to the fixture's prompt. Actions
 * reach performed only after a test calls recordRunSimulation.
 */
#pragma once
// Page views without the web engine: a page view that records what it is
// asked to load, run and print; a lab folder tree in a temporary base folder
// (with a download folder beside it) that the page rules read; the action
// manager with the HTML commands, a host, and a command that records the
// actions it is given with their origin.

#include "JovStringPrinting.h"
#include "FolderHost.h"

#include "action/Action.h"
#include "action/ActionHost.h"
#include "action/ActionManager.h"
#include "action/Commands.h"
#include "app/lab/LabHost.h"
#include "jovTools/base/jovGlobals.h"
#include "jovTools/base/jovPrompt.h"
#include "jovTools/ui/jovViewable.h"
#include "jovTools/values/jovDataHolder.h"
#include "jovTools/xml/jovXMLElement.h"
#include "ui/html/HtmlCommands.h"
#include "ui/html/HtmlView.h"
#include "ui/html/HtmlWindow.h"
#include "ui/shell/MainFrame.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace htmltest {

using jovTools::jovString;

inline std::string str(const jovString &text)
{
    // Pointer and length are passed together, so a zero byte inside the text does not end the
    // copy.
    return std::string(text.toCString(), size_t(text.Length()));
}

inline std::unique_ptr<jovTools::jovXMLElement> xml(const std::string &text)
{
    // The caller owns the parsed element. Tests check the pointer before using it, and since the
    // text goes in through c_str(), parsing sees nothing after a first zero byte.
    return std::unique_ptr<jovTools::jovXMLElement>(
        jovTools::jovXMLElement::createFromString(jovString(text.c_str()), false, false));
}

inline bool writeFile(const QString &path, const QByteArray &bytes)
{
    // Opening a file for writing does not create its folders, so the parent path has to exist
    // first.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // A short write counts as failure: true means the file opened and took every byte.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// A page view that records instead of showing.
class FakePageView : public QWidget, public vornik::HtmlView
{
public:
    // QWidget is the first base, so it is already constructed when this is handed to HtmlView as
    // the widget. The parent may be null, which makes a top-level widget.
    explicit FakePageView(jovTools::jovViewable *parent)
        : QWidget(parent ? parent->getWidget() : nullptr), vornik::HtmlView(parent, this, nullptr, nullptr)
    {
    }

    jovString getSpeakableText(bool *ready) override
    {
        // The caller may pass null for ready. The text is reported as ready at once, though it is
        // empty.
        if (ready)
            *ready = true;
        return jovString();
    }
    void goToUrl(jovString url) override
    {
        // loads keeps the whole history in order, while current holds just the latest URL; setHtml
        // and reloadPage leave both alone.
        loads.push_back(str(url));
        current = url;
    }
    void setHtml(jovString html, jovString baseUrl) override { htmlSet.push_back(str(html) + " @ " + str(baseUrl)); }
    void reloadPage() override { ++reloads; }
    void refreshPage() override {}
    jovString getCurrentUrl() override { return current; }
    jovString evaluateJavascript(jovString script) override
    {
        scripts.push_back(str(script));
        return jovString();
    }
    bool print() override
    {
        ++prints;
        return true;
    }
    bool saveToPdf(jovString path, float margin) override
    {
        // std::to_string writes six decimals, so a margin of 0.5 is recorded as "path 0.500000".
        pdfs.push_back(str(path) + " " + std::to_string(margin));
        return true;
    }
    QWebEnginePage *getWebEnginePage() override { return nullptr; }
    // The point comes back unchanged, so view and global coordinates are the same in these tests.
    jovTools::jovPosition mapToGlobal(jovTools::jovPosition &point) override { return point; }

    std::vector<std::string> loads;
    std::vector<std::string> htmlSet;
    std::vector<std::string> scripts;
    std::vector<std::string> pdfs;
    jovString current;
    int reloads = 0;
    int prints = 0;
};

// A plain viewable that is no page view.
class PlainViewable : public QWidget, public jovTools::jovViewable
{
public:
    explicit PlainViewable(const char *id) : QWidget(nullptr), jovTools::jovViewable(nullptr, this, nullptr)
    {
        registerViewable(id, this, false);
    }
    jovString getSpeakableText(bool *) override { return jovString(); }
    void saveViewableSubclassData(jovTools::jovXMLElement *, jovTools::jovSavedImages *) override {}
    jovString getViewableSaveType() override { return "View"; }
};

// Alerts as "title / message".
class RecordingPrompt : public jovTools::jovPromptSink
{
public:
    bool showAlert(const jovString &title, const jovString &message) override
    {
        // The separator is written even for an empty title, so an alert with only the message "Hi"
        // is recorded as " / Hi".
        alerts.push_back(str(title) + " / " + str(message));
        return true;
    }
    // Each question is answered with no and leaves no record; yes must point to a bool.
    bool askYesNo(const jovString &, const jovString &, bool, bool *yes) override
    {
        *yes = false;
        return true;
    }
    std::vector<std::string> alerts;
};

using QuietHost = testsupport::FolderHost;

// A performed action as its command received it.
struct Performed
{
    std::string text;
    vornik::ActionOrigin origin;
};

// The lab "pond" under base/labs, a download folder (user/labs) and the
// action manager with the HTML commands; page views are made without the
// web engine.
class PageFixture : public ::testing::Test
{
protected:
    void SetUp() override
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

        // The sink, like the host below, is a member of the fixture passed by address, so TearDown
        // must unset both before the fixture is destroyed.
        jovTools::jovPrompt::setSink(&prompt);
        host.baseDir = jovString(base);
        host.saveDir = jovString(user);
        host.runningModules = {jovString(labPath()), jovString(base + "/labs/sharedassets")};
        jovGlobals::gHasGui = true;
        vornik::ActionManager::setHost(&host);
        vornik::ActionManager::Init();
        vornik::registerHtmlCommands();
        vornik::HtmlView::setViewMaker(
            [](jovTools::jovViewable *parent, vornik::DrawTool *) { return new FakePageView(parent); });
        vornik::HtmlView::sTagPageMap.clear();
        // Keeps a copy of the registered row, because recordRunSimulation puts its own handler
        // under the same name. This has to come after registerHtmlCommands; with no such row the
        // copy stays null.
        if (const vornik::Command *row = vornik::Commands::find("runsimulation"))
            mRunSimulation = std::make_unique<vornik::Command>(*row);
    }

    void TearDown() override
    {
        // The recording handler captures this fixture, so it must go before the fixture does; the
        // saved row, if there was one, is then added back.
        vornik::Commands::remove("runsimulation");
        if (mRunSimulation)
            vornik::Commands::add({*mRunSimulation});
        views.clear();
        // The loop walks a copy of the vector, so a window that leaves sHtmlWinVect while being
        // disposed cannot upset the iteration.
        for (vornik::HtmlWindow *window : std::vector<vornik::HtmlWindow *>(vornik::HtmlWindow::sHtmlWinVect))
            window->dispose();
        // Objects given to deleteLater wait for an event loop, which is not running here, so their
        // deletion is forced now, before the main frame goes. The second call does the same for
        // what release() leaves behind.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        vornik::MainFrame::release();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        vornik::HtmlView::setViewMaker(nullptr);
        vornik::HtmlView::sTagPageMap.clear();
        vornik::ActionManager::Release();
        vornik::ActionManager::setHost(nullptr);
        jovGlobals::gHasGui = false;
        jovTools::jovPrompt::setSink(nullptr);
        jovTools::jovViewable::clearViewables();
        vornik::LabHost::get()->setCurLab(jovString());
        vornik::LabHost::get()->setCurrentLabPath(jovString());
        jovTools::jovDataHolder::clearAllDataHolders();
    }

    QString labPath() const { return base + "/labs/pond"; }
    QString fileUrl(const QString &path) const { return "file://" + path; }
    // A page file under the lab (relative to the lab folder), or under
    // another root.
    QString addPage(const QString &relative, const QString &root = QString())
    {
        // With no root, "html/notes.html" lands in base/labs/pond/html/notes.html.
        const QString path = (root.isEmpty() ? labPath() : root) + "/" + relative;
        writeFile(path, "<html><body>page</body></html>");
        return path;
    }

    // A recorded page view under the id (registered), kept until the test ends.
    FakePageView *makeView(const char *id)
    {
        auto view = std::make_unique<FakePageView>(nullptr);
        jovTools::jovViewable::registerViewable(id, view.get(), false);
        // Moving the unique_ptr into views does not move the view itself, so this pointer stays
        // good until TearDown clears views.
        FakePageView *raw = view.get();
        views.push_back(std::move(view));
        return raw;
    }

    // Records what "runsimulation" receives.
    void recordRunSimulation()
    {
        vornik::Commands::add({{"runsimulation", [this](vornik::Action *action) {
                                    // Text and origin are copied out during the call, so tests can
                                    // read them without keeping the action.
                                    performed.push_back({str(action->getSourceText()), action->getOrigin()});
                                    return 0;
                                }}});
    }

    // Declared first and so destroyed last: the folder is removed from disk only after the other
    // members are gone.
    QTemporaryDir mRoot;
    QString base;
    QString user;
    QuietHost host;
    RecordingPrompt prompt;
    std::vector<std::unique_ptr<FakePageView>> views;
    std::vector<Performed> performed;

private:
    std::unique_ptr<vornik::Command> mRunSimulation;
};

} // namespace htmltest
