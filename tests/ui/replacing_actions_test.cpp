// Actions that replace what runs them: loading the next section, loading the
// model anew, resetting it, quitting, deleting the view that holds the control
// that performed them. The demo lab is loaded as the program loads it (the
// application object, the real loader, the parts the program's entry
// installs), with one more interface file that gives every road an action can
// take the action of the row: a button (in a panel, in a floating window), a
// menu item, a lab's load actions, a combo action's step, a script's step, a
// listener, a loop pass, the model's queue, the manager's own queue, a timed
// action by absolute and by relative step, a page's act() and a page's link. Each row then checks that what the action
// asked happened and that the program goes on; it ends by quitting, after
// which no view holds the drawing tool the quit released.
#include "DemoLabSupport.h"

#include "action/ActionManager.h"
#include "app/runtime/VornikApp.h"
#include "jovTools/events/Listener.h"
#include "jovTools/ui/jovButton.h"
#include "jovTools/ui/jovView.h"
#include "jovTools/values/jovDataHolder.h"
#include "model/core/VisibleModel.h"
#include "ui/html/HtmlCommands.h"
#include "ui/html/HtmlPanes.h"
#include "ui/html/HtmlQtBridge.h"
#include "ui/html/HtmlView.h"
#include "ui/shell/LabWindowsConnection.h"

#include <QAction>
#include <QApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QFile>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>

#include <functional>
#include <string>
#include <vector>

namespace replacingroads {

using jovTools::jovString;
using labwindowtest::pumpUntil;
using labwindowtest::str;

std::string holder(const char *id)
{
    return str(jovTools::jovDataHolder::getDataHolderValue(id, ""));
}

int perform(const std::string &text, vornik::ActionOrigin origin = vornik::ActionOrigin::View)
{
    return vornik::ActionManager::PerformAction(jovString(text.c_str()), nullptr, false, origin);
}

// The lab's page view, without the page engine: it shows the page it is sent
// to, so that its bridge serves it as the lab's own page.
class PageView : public QWidget, public vornik::HtmlView
{
public:
    explicit PageView(jovTools::jovViewable *parent)
        : QWidget(parent ? parent->getWidget() : nullptr), vornik::HtmlView(parent, this, nullptr, nullptr)
    {
    }
    jovString getSpeakableText(bool *) override { return jovString(); }
    void goToUrl(jovString url) override { mCurrent = url; }
    void setHtml(jovString, jovString) override {}
    void reloadPage() override {}
    void refreshPage() override {}
    jovString getCurrentUrl() override { return mCurrent; }
    jovString evaluateJavascript(jovString) override { return jovString(); }
    bool print() override { return false; }
    bool saveToPdf(jovString, float) override { return false; }
    QWebEnginePage *getWebEnginePage() override { return nullptr; }
    jovTools::jovPosition mapToGlobal(jovTools::jovPosition &point) override { return point; }

private:
    jovString mCurrent;
};

// Counts the resets of the models.
class ResetCounter : public jovTools::Listener
{
public:
    ResetCounter() : jovTools::Listener(nullptr) { registerAsListener("SimulationReset", "ALL_MODELS"); }
    void listen(ListenerEvent, void *) override { ++resets; }
    int resets = 0;
};

// One run of the program on the demo lab, whose roads all perform `action`;
// with `fromLoad` the first section's load actions perform it too.
class RoadLab
{
public:
    RoadLab(const std::string &action, bool fromLoad)
    {
        mRun = std::make_unique<labwindowtest::DemoLabRun>(
            [&](const QString &labs) { writeLab(labs + "/duckweed_pond", action, fromLoad); },
            [] {
                // The lab's page view, its commands, and the lab's windows, as the program installs them.
                vornik::registerHtmlCommands();
                vornik::registerHtmlViews();
                vornik::HtmlView::setViewMaker(
                    [](jovTools::jovViewable *parent, vornik::DrawTool *) { return new PageView(parent); });
                vornik::installLabWindows();
            },
            false);
        app = mRun->app.get();
    }

    ~RoadLab()
    {
        mRun.reset();
        vornik::HtmlView::setViewMaker(nullptr);
    }

    ZylModel::VisibleModel *pond() const { return app->getModel("pond"); }

    // The model's timestep once no step of it is out; -1 while one is.
    int settledTimestep() const
    {
        ZylModel::VisibleModel *model = pond();
        return model ? labwindowtest::deliveredTimestep(*app, model) : -1;
    }

    ResetCounter resets;
    vornik::VornikApp *app = nullptr;

private:
    static void writeLab(const QString &lab, const std::string &action, bool fromLoad)
    {
        replaceIn(lab + "/interface_files.xml", "</InterfaceFiles>",
                  "\t<InterfaceFile>LAB_NAME/roads.xml</InterfaceFile>\n</InterfaceFiles>");
        const std::string rect = "<ScreenRect><MinX>0</MinX><MinY>0</MinY><Width>80</Width><Height>28</Height>"
                                 "</ScreenRect>";
        writeText(lab + "/roads.xml",
                  "<Interface>\n"
                  "<CustomMenu><Name>Roads</Name><MenuItem><Name>Go</Name><Action>" + action
                      + "</Action></MenuItem></CustomMenu>\n"
                        "<ComboAction><Id>RoadCombo</Id><Action>" + action + "</Action></ComboAction>\n"
                        "<Script><Id>RoadScript</Id><Action>" + action + "</Action></Script>\n"
                        "<InterfacePanel><ViewId>RoadPanel</ViewId>" + rect
                      + "<Button><ViewId>RoadButton</ViewId><Text>Go</Text><PushAction>" + action
                      + "</PushAction>" + rect + "</Button></InterfacePanel>\n"
                        "<Button><ViewId>RoadListener</ViewId><Text>Listens</Text>" + rect
                      + "<Listener><ListenerEvent><EventName>RoadGo</EventName><Action>" + action
                      + "</Action></ListenerEvent></Listener></Button>\n"
                        "<FloatingWindow><ViewId>RoadWindow</ViewId>" + rect
                      + "<Button><ViewId>RoadWindowButton</ViewId><Text>Go</Text><PushAction>" + action
                      + "</PushAction>" + rect + "</Button></FloatingWindow>\n"
                        "</Interface>\n");
        if (fromLoad)
            replaceIn(lab + "/Section_0/section.xml", "</Interface>", "\t<jovAction>" + action + "</jovAction>\n</Interface>");
        // The next section says that its load actions ran.
        replaceIn(lab + "/Section_1/section.xml", "</Interface>",
                  "\t<jovAction>action=setdh*dh=RoadSection*value=Section_1</jovAction>\n</Interface>");
    }

    static void writeText(const QString &path, const std::string &text)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
        file.write(text.data(), qint64(text.size()));
    }

    static void replaceIn(const QString &path, const std::string &from, const std::string &to)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        std::string text = file.readAll().toStdString();
        file.close();
        const size_t at = text.find(from);
        ASSERT_NE(at, std::string::npos) << path.toStdString();
        text.replace(at, from.size(), to);
        writeText(path, text);
    }

    std::unique_ptr<labwindowtest::DemoLabRun> mRun;
};

// A road: how the row's action is set going once the lab is up.
struct Road
{
    const char *name;
    std::function<void(RoadLab &, const std::string &action)> go;
    bool fromLoad = false; // the first section's load actions perform it
};

void clickButton(const char *id)
{
    auto *button = dynamic_cast<vornik::Button *>(jovTools::jovViewable::getViewableForId(id));
    ASSERT_NE(button, nullptr) << id;
    QWidget *widget = button->getWidget();
    const QPoint centre(widget->width() / 2, widget->height() / 2);
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QPointer<QWidget> alive(widget);
        if (!alive)
            return;
        QMouseEvent event(type, centre, widget->mapToGlobal(centre), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(widget, &event);
    }
}

void chooseMenuItem(const char *menuName, const char *item)
{
    vornik::MainFrame *frame = vornik::MainFrame::existingFrame();
    ASSERT_NE(frame, nullptr);
    QMenu *menu = frame->getMenu(menuName);
    ASSERT_NE(menu, nullptr) << menuName;
    for (QAction *entry : menu->actions()) {
        if (entry->text() == item) {
            entry->trigger();
            return;
        }
    }
    ADD_FAILURE() << "no menu item " << item;
}

vornik::HtmlView *labPage()
{
    return dynamic_cast<vornik::HtmlView *>(jovTools::jovViewable::getViewableForId("instructions"));
}

// The text with its arguments joined as a link joins them.
std::string asLink(std::string text)
{
    for (char &c : text)
        if (c == '*')
            c = '&';
    return "vornik?" + text;
}

// Steps the model once, so that an action due at its next step runs.
void stepOnce()
{
    perform("action=runsimulation*model=pond*mode=step", vornik::ActionOrigin::Program);
}

const std::vector<Road> &roads()
{
    static const std::vector<Road> all = {
        {"button", [](RoadLab &, const std::string &) { clickButton("RoadButton"); }},
        {"window's button", [](RoadLab &, const std::string &) { clickButton("RoadWindowButton"); }},
        {"menu item", [](RoadLab &, const std::string &) { chooseMenuItem("Roads", "Go"); }},
        {"load actions", [](RoadLab &, const std::string &) {}, true},
        {"combo step", [](RoadLab &, const std::string &) { perform("action=comboaction*id=RoadCombo"); }},
        {"script step", [](RoadLab &, const std::string &) { perform("action=comboaction*id=RoadScript"); }},
        {"listener", [](RoadLab &, const std::string &) { perform("action=broadcastmessage*eventid=RoadGo"); }},
        {"loop pass",
         [](RoadLab &, const std::string &action) { perform("action=loop*loopvals=a*loop" + action); }},
        {"model's queue",
         [](RoadLab &lab, const std::string &action) {
             // The model is in the middle of a step: the action waits in its queue.
             lab.pond()->setIsProcessingStep(true);
             EXPECT_EQ(perform(action + "*model=pond"), vornik::ActionManager::Queued);
             lab.pond()->setIsProcessingStep(false);
         }},
        {"manager's queue",
         [](RoadLab &, const std::string &action) {
             EXPECT_EQ(perform(action + "*queue=true"), vornik::ActionManager::Held);
         }},
        {"timed, absolute step",
         [](RoadLab &lab, const std::string &action) {
             const int next = lab.settledTimestep() + 1;
             EXPECT_EQ(perform(action + "*model=pond*timestep=" + std::to_string(next)), vornik::ActionManager::Queued);
             stepOnce();
         }},
        {"timed, relative step",
         [](RoadLab &, const std::string &action) {
             EXPECT_EQ(perform(action + "*model=pond*timestep=+1"), vornik::ActionManager::Queued);
             stepOnce();
         }},
        {"page's act()",
         [](RoadLab &, const std::string &action) {
             vornik::HtmlView *page = labPage();
             ASSERT_NE(page, nullptr);
             const QJsonObject args{{"callbackId", "1"}, {"action", QString::fromStdString(action)}};
             page->getBridge()->clientService("post", "/performaction",
                                              QString::fromUtf8(QJsonDocument(args).toJson(QJsonDocument::Compact)));
         }},
        {"page's link",
         [](RoadLab &, const std::string &action) {
             vornik::HtmlView *page = labPage();
             ASSERT_NE(page, nullptr);
             page->handleUrlRequest(jovString(asLink(action).c_str()), " from the lab's page");
         }},
    };
    return all;
}

// What the action asked for, and that the program goes on after it.
enum class Outcome { NextSection, ModelReplaced, Reset, Quit, ViewGone };

struct Row
{
    const char *road;
    const char *action;
    Outcome outcome;
    const char *goneView = nullptr; // for ViewGone
};

const Road &roadNamed(const char *name)
{
    for (const Road &road : roads())
        if (std::string(road.name) == name)
            return road;
    ADD_FAILURE() << "no road " << name;
    return roads().front();
}

TEST(ReplacingActions, EveryRoadOfAnActionThatReplacesWhatRunsItGoesOn)
{
    const char *const load = "action=loadexperiment*lab=duckweed_pond*experiment=Section_1";
    const char *const model = "action=loadmodelxml*model=pond*path=model.xml";
    const char *const reset = "action=runsimulation*model=pond*mode=reset";
    const char *const quit = "action=quit";
    std::vector<Row> rows;
    for (const Road &road : roads()) {
        rows.push_back({road.name, load, Outcome::NextSection});
        rows.push_back({road.name, model, Outcome::ModelReplaced});
        rows.push_back({road.name, reset, Outcome::Reset});
        rows.push_back({road.name, quit, Outcome::Quit});
    }
    // Deleting the view that holds what performed the action.
    rows.push_back({"button", "action=deleteview*view=RoadPanel", Outcome::ViewGone, "RoadPanel"});
    rows.push_back({"button", "action=deleteview*view=RoadButton", Outcome::ViewGone, "RoadButton"});
    rows.push_back({"window's button", "action=deleteview*view=RoadWindow", Outcome::ViewGone, "RoadWindow"});
    rows.push_back({"listener", "action=deleteview*view=RoadListener", Outcome::ViewGone, "RoadListener"});
    rows.push_back({"page's act()", "action=deleteview*view=PageColumn", Outcome::ViewGone, "PageColumn"});
    rows.push_back({"page's link", "action=deleteview*view=PageColumn", Outcome::ViewGone, "PageColumn"});

    labwindowtest::AlertLog alerts;
    for (const Row &row : rows) {
        SCOPED_TRACE(std::string(row.road) + ": " + row.action);
        const Road &road = roadNamed(row.road);
        RoadLab lab(row.action, road.fromLoad);
        ASSERT_NE(lab.pond(), nullptr);
        ASSERT_TRUE(pumpUntil([&] { return lab.settledTimestep() >= 0; }));
        ZylModel::VisibleModel *before = lab.pond();
        const int resetsBefore = lab.resets.resets;

        road.go(lab, row.action);

        switch (row.outcome) {
        case Outcome::NextSection:
            EXPECT_TRUE(pumpUntil([] { return holder("RoadSection") == "Section_1"; }))
                << "the next section's load actions did not run";
            EXPECT_EQ(str(lab.app->getCurrentExperiment()), "Section_1");
            break;
        case Outcome::ModelReplaced:
            EXPECT_TRUE(pumpUntil([&] { return lab.pond() && lab.pond() != before; })) << "the model was not replaced";
            break;
        case Outcome::Reset:
            EXPECT_TRUE(pumpUntil([&] { return lab.resets.resets > resetsBefore; })) << "no reset";
            EXPECT_TRUE(pumpUntil([&] { return lab.settledTimestep() == 0; }));
            break;
        case Outcome::Quit:
            EXPECT_TRUE(pumpUntil([&] { return lab.app->isQuitting() && !vornik::ActionManager::instance(); }))
                << "the program did not quit";
            break;
        case Outcome::ViewGone:
            EXPECT_TRUE(pumpUntil([&] { return !jovTools::jovViewable::getViewableForId(row.goneView); }))
                << row.goneView << " is still there";
            break;
        }
        if (row.outcome != Outcome::Quit) {
            // The program goes on: an action performed now runs, and the model steps.
            EXPECT_EQ(perform("action=setdh*dh=RoadAfter*value=ran", vornik::ActionOrigin::Program),
                      vornik::ActionManager::Performed);
            EXPECT_EQ(holder("RoadAfter"), "ran");
            ASSERT_NE(lab.pond(), nullptr);
            int from = -1;
            EXPECT_TRUE(pumpUntil([&] { return (from = lab.settledTimestep()) >= 0; }));
            stepOnce();
            EXPECT_TRUE(pumpUntil([&] { return lab.settledTimestep() > from; })) << "the model does not step";
            // Quitting now, after whatever the action replaced.
            perform("action=quit", vornik::ActionOrigin::Program);
            EXPECT_TRUE(lab.app->isQuitting());
        }
        // The quit released the drawing tool: no view, in the window or out
        // of it (a main panel a lab load set aside), still holds it.
        for (QWidget *widget : QApplication::allWidgets()) {
            auto *view = qobject_cast<jovTools::jovView *>(widget);
            if (view) {
                EXPECT_EQ(view->getDrawTool(), nullptr) << str(view->getViewId());
            }
        }
    }
}

} // namespace replacingroads
