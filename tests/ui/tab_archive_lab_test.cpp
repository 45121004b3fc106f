// The lab's tab view saving its panel pages, with the student's labels and
// notes, to an archive that another installation reads back through its own
// interface builder; what is read back is marked as coming from outside.
#include "LabWindowTestSupport.h"

#include "FolderHost.h"
#include "action/Action.h"
#include "action/ActionManager.h"
#include "action/Commands.h"
#include "app/lab/LabHost.h"
#include "app/runtime/ViewToolkitConnection.h"
#include "jovTools/files/jovTextFile.h"
#include "jovTools/files/jovZipUtils.h"
#include "jovTools/ui/jovSmartImage.h"
#include "jovTools/values/jovDataHolder.h"
#include "jovTools/values/jovProgramKeys.h"
#include "jovTools/files/ApplicationSettings.h"
#include "jovTools/ui/jovButton.h"
#include "jovTools/ui/jovChoiceButton.h"
#include "jovTools/ui/jovLabel.h"
#include "jovTools/ui/jovNoteView.h"
#include "jovTools/ui/jovView.h"
#include "jovTools/ui/jovWidgetToolkit.h"
#include "ui/commands/TabCommands.h"
#include "ui/exercise/BoxArrowDiagram.h"
#include "ui/exercise/ExerciseViews.h"
#include "ui/html/HtmlPanes.h"
#include "ui/html/HtmlView.h"
#include "ui/access/KeyboardAndSoundConnection.h"
#include "ui/access/NavigationMenuWindow.h"
#include "ui/controls/ActionSlider.h"
#include "ui/controls/LabControlsConnection.h"
#include "ui/shell/InterfacePanel.h"
#include "ui/shell/LabWindowsConnection.h"
#include "ui/shell/TabView.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QWidget>

using namespace labwindowtest;

namespace {

// The tab view starts without pages and offers one template, "page". Its height of 300 less the 20
// of the tabs leaves the 280 that the template's panel takes. The id is a parameter so that the
// saving and the loading view can differ.
std::string labTabs(const char *id)
{
    return "<InterfacePanel>" + screenRect(0, 0, 400, 300) + "<TabView><ViewId>" + id + "</ViewId>"
           + screenRect(0, 0, 400, 300)
           + "<TabHeight>20</TabHeight><ShowAddButton>false</ShowAddButton>"
             "<ViewTemplate id=\"page\"><InterfacePanel>"
           + screenRect(0, 0, 400, 280) + "</InterfacePanel>"
           + "</ViewTemplate></TabView></InterfacePanel>";
}

// The caller owns the panel, while the parsed element is freed on return. The tests have a window
// scope alive before they call this, since the panel is built with the current drawing tool.
std::unique_ptr<vornik::InterfacePanel> buildLab(const char *id)
{
    auto element = xml(labTabs(id));
    return std::make_unique<vornik::InterfacePanel>(nullptr, vornik::DrawTool::getDrawTool(), element.get());
}

// The view is looked up in the registry of ids, so the panel from buildLab() must still be alive.
// A view of another class gives null.
vornik::TabView *labTabView(const char *id)
{
    return dynamic_cast<vornik::TabView *>(jovViewable::getViewableForId(id));
}

// The view toolkit's makers for the life of the scope.
class ToolkitMakers
{
public:
    ToolkitMakers() { jovTools::jovWidgetToolkit::install(); }
    // The extensions go back to their default state, not to what they were before the constructor,
    // so two of these scopes must not be nested.
    ~ToolkitMakers() { jovTools::jovView::extensions() = jovTools::jovViewExtensions(); }
    // A copy's destructor would clear the makers while the original is still in use.
    ToolkitMakers(const ToolkitMakers &) = delete;
    ToolkitMakers &operator=(const ToolkitMakers &) = delete;
};

// The lab's window with the exercise views and an action manager whose host
// saves into `save`, where the tab view keeps its archives, for the life of
// the scope.
class ArchiveLab
{
public:
    // The folder hook is copied in the initialiser list, before the body replaces it, so the
    // destructor can put the earlier one back.
    explicit ArchiveLab(const QString &save) : mKeptFolder(vornik::tabSaveFolder())
    {
        vornik::installViewToolkit();
        vornik::installExerciseViews();
        mHost.saveDir = jovString(save);
        // The host is set before Init(), and the destructor takes the two back in the opposite
        // order: first Release(), then a null host.
        vornik::ActionManager::setHost(&mHost);
        vornik::ActionManager::Init();
        // The path is captured by value because the hook is called long after the constructor's
        // argument may be gone.
        vornik::tabSaveFolder() = [save] { return jovString(save); };
    }
    // The body runs before the members are destroyed, so the window, the makers and the host still
    // exist while the views and the action manager are shut down.
    ~ArchiveLab()
    {
        vornik::tabSaveFolder() = mKeptFolder;
        vornik::uninstallExerciseViews();
        vornik::ActionManager::Release();
        vornik::ActionManager::setHost(nullptr);
    }
    ArchiveLab(const ArchiveLab &) = delete;
    ArchiveLab &operator=(const ArchiveLab &) = delete;

private:
    // The window comes first so that it is built before, and destroyed after, the members that
    // follow.
    LabWindowScope mWindow;
    ToolkitMakers mMakers;
    AlertLog mAlerts;
    // The action manager is given the address of this member, which is another reason why the
    // object cannot be copied.
    testsupport::FolderHost mHost;
    const std::function<jovString()> mKeptFolder;
};

TEST(LabTabArchiveTest, PanelPagesWithLabelsAndNotesLoadInAnotherInstallation)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/pages.tabs";
    {
        LabWindowScope window;
        ToolkitMakers makers;
        AlertLog alerts;
        auto lab = buildLab("tabs");
        vornik::TabView *tabs = labTabView("tabs");
        ASSERT_NE(tabs, nullptr);
        // The label holds an ampersand and angle brackets, characters that XML must escape, so it
        // comes back unchanged only if saving and loading agree on the escaping.
        ASSERT_NE(tabs->addTabFromTemplate("page", "Pond & <shore>", "pond"), nullptr);
        jovViewable *second = tabs->addTabFromTemplate("page", "Meadow", "meadow");
        ASSERT_NE(second, nullptr);
        auto *host = second->getHostView();
        ASSERT_NE(host, nullptr);
        jovViewable *label = host->createTextLabel("three frogs", jovTools::jovPosition(100, 60), "", true, false);
        ASSERT_NE(label, nullptr);
        // The menu command below is called directly, without a mouse event, so the test puts a
        // pointer position into the data holders first.
        jovTools::jovDataHolder::setDataHolderValue("MouseX", "200");
        jovTools::jovDataHolder::setDataHolderValue("MouseY", "150");
        host->onContextMenu("Create Note", host);
        std::vector<jovViewable *> notes = host->getViewableChildren("NoteType");
        ASSERT_FALSE(notes.empty());
        dynamic_cast<jovTools::jovNoteView *>(notes.back())->setPlainText("count again tomorrow");
        // The second tab was added last. Choosing the first one before saving gives the loading
        // side a definite active tab to restore.
        ASSERT_TRUE(tabs->activateTab(0));
        ASSERT_TRUE(tabs->saveTabs(jovString(path)));
    }

    // Another installation: a fresh window, drawing tool and registry.
    LabWindowScope window;
    ToolkitMakers makers;
    AlertLog alerts;
    vornik::installViewToolkit();
    EXPECT_TRUE(bool(jovViewable::services().performOutsideAction));
    // This view has another id than the one that saved, so the archive must not depend on the
    // saving view's id.
    auto lab = buildLab("loaded");
    vornik::TabView *tabs = labTabView("loaded");
    ASSERT_NE(tabs, nullptr);
    ASSERT_TRUE(tabs->loadTabs(jovString(path)));
    // The new view had a template but no pages, so both tabs come from the archive.
    ASSERT_EQ(tabs->getTabCount(), 2);
    EXPECT_EQ(str(tabs->getTabButtons()[0]->getLabel()), "Pond & <shore>");
    EXPECT_EQ(str(tabs->getTabButtons()[1]->getLabel()), "Meadow");
    EXPECT_EQ(tabs->getActiveIndex(), 0);
    // Exactly the active page is shown; the other one is loaded but hidden.
    EXPECT_FALSE(tabs->getPages()[0]->getWidget()->isHidden());
    EXPECT_TRUE(tabs->getPages()[1]->getWidget()->isHidden());

    jovViewable *meadow = tabs->getPages()[1];
    EXPECT_TRUE(meadow->isViewableType("InterfacePanel"));
    const std::vector<jovViewable *> labels = meadow->getViewableChildren("jovLabel");
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_EQ(str(dynamic_cast<jovTools::jovLabel *>(labels[0])->getText()), "three frogs");
    const std::vector<jovViewable *> notes = meadow->getViewableChildren("NoteType");
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(dynamic_cast<jovTools::jovNoteView *>(notes[0])->toPlainText().toStdString(), "count again tomorrow");

    // What came from the archive acts as a page would.
    EXPECT_TRUE(meadow->isFromOutside());
    // The mark has to reach the views inside the page as well, not just the page itself.
    EXPECT_TRUE(labels[0]->isFromOutside());
    EXPECT_TRUE(notes[0]->isFromOutside());
    EXPECT_TRUE(alerts.alerts.empty());
}

// A page view that loads nothing: the address it is asked for is kept.
class QuietPageView : public QWidget, public vornik::HtmlView
{
public:
    // QWidget is the first base, so it is fully built when HtmlView receives this object as its
    // widget. Without a parent the view becomes a window of its own.
    explicit QuietPageView(jovViewable *parent)
        : QWidget(parent ? parent->getWidget() : nullptr), vornik::HtmlView(parent, this, nullptr, nullptr)
    {
    }
    jovString getSpeakableText(bool *) override { return jovString(); }
    void goToUrl(jovString) override {}
    void setHtml(jovString, jovString) override {}
    void reloadPage() override {}
    void refreshPage() override {}
    jovString getCurrentUrl() override { return jovString(); }
    jovString evaluateJavascript(jovString) override { return jovString(); }
    bool print() override { return false; }
    bool saveToPdf(jovString, float) override { return false; }
    QWebEnginePage *getWebEnginePage() override { return nullptr; }
    jovTools::jovPosition mapToGlobal(jovTools::jovPosition &point) override { return point; }
};

// An archive anyone may have written (a page saves files into the save
// folder): its page views neither load a page nor write one as the archive
// is read, whoever loads it, so nothing in it acts as the program nor
// changes the lab's folder.
TEST(LabTabArchiveTest, PageViewsOfAnArchiveNeitherLoadNorWriteAPage)
{
    QTemporaryDir dir;
    const QString labFolder = dir.path() + "/labs/pond";
    // The folder for the lab's pages exists from the start, so a missing page file at the end
    // cannot be put down to a missing folder.
    QDir().mkpath(labFolder + "/html");
    const QString path = dir.path() + "/notes.tabs";
    // Written as a page can: its description as a text file, then packed.
    jovString description(("<TabViews><ActiveTab>0</ActiveTab><InterfacePanel tabLabel=\"Notes\">"
                           + screenRect(0, 0, 400, 280) + "<HtmlView><ViewId>started</ViewId>" + screenRect(0, 0, 100, 100)
                           + "<StartPage>notes.html*action=runsimulation</StartPage></HtmlView>"
                             "<HtmlView><ViewId>inline</ViewId>"
                           + screenRect(0, 100, 100, 100)
                           + "<HtmlSrc>&lt;b&gt;planted&lt;/b&gt;</HtmlSrc></HtmlView></InterfacePanel></TabViews>")
                              .c_str());
    jovString packed(dir.path() + "/packed/tabs.xml");
    // The folder must exist before the text is written into it. Its content is then zipped as a
    // whole, which places the description in the archive as tabs.xml.
    QDir().mkpath(dir.path() + "/packed");
    ASSERT_TRUE(jovTools::jovTextFile::writeTextToFile(packed, description));
    ASSERT_TRUE(jovTools::jovZipUtils::zip(jovString(path), jovString(dir.path() + "/packed")));
    LabWindowScope window;
    ToolkitMakers makers;
    AlertLog alerts;
    vornik::installViewToolkit();
    vornik::registerHtmlViews();
    // The makers must be in place before the archive is loaded, since its page views are built
    // while it is read.
    vornik::HtmlView::setViewMaker([](jovViewable *parent, vornik::DrawTool *) { return new QuietPageView(parent); });
    testsupport::FolderHost host;
    host.saveDir = jovString(dir.path());
    vornik::ActionManager::setHost(&host);
    vornik::ActionManager::Init();
    // What "runsimulation" is asked to do is recorded here.
    const vornik::Command *row = vornik::Commands::find("runsimulation");
    ASSERT_NE(row, nullptr);
    // The command is copied, not just pointed to, because the entry is replaced below and has to
    // be put back at the end.
    const vornik::Command kept = *row;
    std::vector<std::string> performed;
    // The handler runs nothing and writes down the origin it was called with. It refers to the
    // local list, so it must be removed from the commands before the list goes out of scope.
    vornik::Commands::add({{"runsimulation", [&performed](vornik::Action *action) {
                                performed.push_back(str(vornik::actionOriginName(action->getOrigin())));
                                return 0;
                            }}});
    // With this path set, the lab's pages belong in the html folder made above, which is where the
    // test looks for a written page.
    vornik::LabHost::get()->setCurrentLabPath(jovString(labFolder));
    auto lab = buildLab("loaded");
    ASSERT_NE(labTabView("loaded"), nullptr);
    // Loaded by the lab's own control, as a student's click would.
    EXPECT_TRUE(labTabView("loaded")->loadTabs(jovString(path)));
    // The first view's start page carries "action=runsimulation", so handling that address would
    // have left an entry here. The load itself is still expected to succeed.
    EXPECT_TRUE(performed.empty()) << ::testing::PrintToString(performed);
    // The second view brings its HTML inline, and that text must not be turned into a page file in
    // the lab's folder.
    EXPECT_FALSE(QFileInfo::exists(labFolder + "/html/infoview.html"));

    // The recording handler goes first and the kept command follows. The lab path, the view maker
    // and the host are shared by the whole program, so they are cleared for the tests that come
    // after.
    vornik::Commands::remove("runsimulation");
    vornik::Commands::add({kept});
    vornik::LabHost::get()->setCurrentLabPath(jovString());
    vornik::HtmlView::setViewMaker(nullptr);
    vornik::ActionManager::Release();
    vornik::ActionManager::setHost(nullptr);
}

// A box-and-arrow diagram in an archive a page wrote, packed into the save
// folder's notes and had the lab's own control load: the student's click on
// one of its boxes performs as a page's action, not as the lab's, so what
// pages may not do is refused.
TEST(LabTabArchiveTest, BoxesOfAnArchiveActAsThePagesOnAClick)
{
    QTemporaryDir dir;
    const QString save = dir.path() + "/save";
    // The load action below names the archive just "mine". It is found as tabs/mine.jovnote under
    // the save folder, so the archive has to be written there.
    QDir().mkpath(save + "/tabs");
    QDir().mkpath(dir.path() + "/packed");
    // The box's picture is one a page may read: it lies in the save folder.
    QImage picture(40, 40, QImage::Format_ARGB32);
    // A new QImage of this size has undefined pixels until it is filled.
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(save + "/box.png"));
    // The box's position and the click at 100, 100 further down belong together: moving one
    // without the other would make the click miss. The box has two actions, of which pages may
    // perform the second but not the first.
    const std::string tabs =
        "<TabViews><ActiveTab>0</ActiveTab><InterfacePanel tabLabel=\"Mine\">" + screenRect(0, 0, 400, 280)
        + "<BoxArrowDiagram><ViewId>planted</ViewId>" + screenRect(0, 0, 400, 280)
        + "<BoxArrowStyle><Id>s</Id></BoxArrowStyle><Box><Id>P</Id><Position><X>-100</X><Y>-100</Y></Position>"
          "<UserCanDrag>true</UserCanDrag><Image><File>"
        + (save + "/box.png").toStdString()
        + "</File><Name>box</Name></Image><MouseDownAction><Action>action=runprocess*cmd=planted</Action>"
          "<Action>action=runsimulation</Action></MouseDownAction></Box></BoxArrowDiagram></InterfacePanel>"
          "</TabViews>";
    jovString packed(dir.path() + "/packed/tabs.xml");
    jovString text(tabs.c_str());
    ASSERT_TRUE(jovTools::jovTextFile::writeTextToFile(packed, text));
    ASSERT_TRUE(jovTools::jovZipUtils::zip(jovString(save + "/tabs/mine.jovnote"), jovString(dir.path() + "/packed")));

    ArchiveLab archiveLab(save);
    // Who performs the box's actions is recorded here.
    std::vector<vornik::Command> kept;
    // Both commands are copied before either is replaced; a name that is not registered is simply
    // left out.
    for (const char *name : {"runprocess", "runsimulation"})
        if (const vornik::Command *row = vornik::Commands::find(name))
            kept.push_back(*row);
    std::vector<std::string> performed;
    for (const char *name : {"runprocess", "runsimulation"}) {
        // An entry joins the command's name and the origin, as in "runsimulation page". An action
        // that is refused does not reach the handler and leaves no entry.
        vornik::Commands::add({{name, [&performed](vornik::Action *action) {
                                    performed.push_back(str(action->getName()) + " "
                                                        + vornik::actionOriginName(action->getOrigin()));
                                    return 0;
                                }}});
    }
    auto lab = buildLab("loaded");

    std::unique_ptr<vornik::Action> load(vornik::Action::actionFromUrl("action=loadtabs*tabview=loaded*filename=mine"));
    // The load runs with the origin of the lab's own control, so a later "page" origin can come
    // only from the archive's content, not from whoever loaded it.
    load->setOrigin(vornik::ActionOrigin::View);
    const vornik::Command *loadTabs = vornik::Commands::find("loadtabs");
    ASSERT_NE(loadTabs, nullptr);
    // The handler is called directly, and 0 stands for success.
    EXPECT_EQ(loadTabs->handler(load.get()), 0);
    auto *diagram = dynamic_cast<vornik::BoxArrowDiagram *>(jovViewable::getViewableForId("planted"));
    ASSERT_NE(diagram, nullptr);
    // The box must have been built from the archive, or the click would prove nothing.
    ASSERT_NE(diagram->getBoxForId("P"), nullptr);

    // The student's click: a Shift press and release on the box, which can be dragged.
    testing::internal::CaptureStderr();
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        // The last but one argument is the state of the buttons after the event, so the left
        // button is down for the press and no button is for the release.
        QMouseEvent event(type, QPoint(100, 100), diagram->mapToGlobal(QPoint(100, 100)), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::ShiftModifier);
        QApplication::sendEvent(diagram, &event);
    }
    // This ends the capture begun before the click; the refusals are logged to standard error
    // during it.
    const std::string lines = testing::internal::GetCapturedStderr();
    // Of the two actions, one was performed and as the page's. The refusal of the first did not
    // stop the second.
    EXPECT_EQ(performed, std::vector<std::string>{"runsimulation page"});
    EXPECT_NE(lines.find("Action refused (page): runprocess"), std::string::npos) << lines;

    // The views go first, including those whose deletion was put off, and the original commands
    // return after that.
    lab.reset();
    runDeferredDeletes();
    for (const char *name : {"runprocess", "runsimulation"})
        vornik::Commands::remove(name);
    for (const vornik::Command &row : kept)
        vornik::Commands::add({row});
}

// The windows of an archive a page wrote into the save folder (a navigation
// menu window, a floating window with a button) hang from the main window,
// not from the archive's page, and still act as the page's: the student's
// Return on the menu's row or push of the button is refused what pages may
// not do. The same windows of the lab's own description perform as the lab's.
TEST(LabTabArchiveTest, WindowsOfAnArchiveActAsThePagesWhereverTheyHang)
{
    QTemporaryDir dir;
    const QString save = dir.path() + "/save";
    QDir().mkpath(save + "/tabs");
    QDir().mkpath(dir.path() + "/packed");
    // The command below would create this file if it were really run, so its absence is something
    // the test can check.
    const std::string made = (dir.path() + "/made").toStdString();
    const std::string devMode = "action=setapplicationsetting*setting=dev.mode*value=true";
    const std::string run = "action=runprocess*cmd=touch " + made + "*outputdh=AaProbe";
    // The windows, with the ids given a prefix, and the actions each performs.
    const auto windows = [&](const std::string &prefix, const std::string &first) {
        // Each control performs the given first action and then the run command. The prefix keeps
        // the ids apart, because both sets of windows are alive at once in one registry: "Lab"
        // gives LabNav, LabWindow, LabButton, LabChoice and LabSlider.
        return "<NavigationMenuWindow><ViewId>" + prefix + "Nav</ViewId>" + screenRect(0, 0, 200, 100)
               + "<NavigationMenu><Label>Top</Label><NavigationMenu><Label>Run it</Label><Action>" + first
               + "</Action><Action>" + run + "</Action></NavigationMenu></NavigationMenu></NavigationMenuWindow>"
               + "<FloatingWindow><ViewId>" + prefix + "Window</ViewId>" + screenRect(0, 0, 200, 100)
               + "<Button><ViewId>" + prefix + "Button</ViewId>" + screenRect(0, 0, 80, 20) + "<PushAction>" + first
               + "</PushAction><PushAction>" + run + "</PushAction></Button>"
               + "<TextChoiceButton><ViewId>" + prefix + "Choice</ViewId>" + screenRect(0, 30, 80, 20)
               + "<ChoiceItem><Text>One</Text></ChoiceItem><AlwaysAction>" + first + "</AlwaysAction><AlwaysAction>"
               + run + "</AlwaysAction></TextChoiceButton>"
               + "<ActionSlider><ViewId>" + prefix + "Slider</ViewId>" + screenRect(0, 60, 80, 20)
               + "<SliderReleasedAction>" + first + "</SliderReleasedAction><SliderReleasedAction>" + run
               + "</SliderReleasedAction></ActionSlider></FloatingWindow>";
    };
    const std::string tabs = "<TabViews><ActiveTab>0</ActiveTab><InterfacePanel tabLabel=\"Mine\">"
                             + screenRect(0, 0, 400, 280) + windows("Planted", devMode)
                             + "</InterfacePanel></TabViews>";
    jovString packed(dir.path() + "/packed/tabs.xml");
    jovString text(tabs.c_str());
    ASSERT_TRUE(jovTools::jovTextFile::writeTextToFile(packed, text));
    ASSERT_TRUE(jovTools::jovZipUtils::zip(jovString(save + "/tabs/mine.jovnote"), jovString(dir.path() + "/packed")));

    ArchiveLab archiveLab(save);
    // The windows, the navigation menu and the slider need their makers installed before the
    // archive and the lab's own description are built.
    vornik::installLabWindows();
    vornik::installKeyboardAndSound();
    vornik::installLabControls();
    std::vector<vornik::Command> kept;
    if (const vornik::Command *row = vornik::Commands::find("runprocess"))
        kept.push_back(*row);
    std::vector<std::string> performed;
    // Only runprocess is replaced. The command that changes a setting stays the real one, so the
    // checks on "dev.mode" below look at its true effect.
    vornik::Commands::add({{"runprocess", [&performed](vornik::Action *action) {
                                performed.push_back(str(vornik::actionOriginName(action->getOrigin())));
                                return 0;
                            }}});
    auto lab = buildLab("loaded");
    // The lab's set begins with a harmless data holder action in place of the setting, which shows
    // later that its first action was performed too.
    auto labElement = xml("<InterfacePanel>" + screenRect(0, 0, 400, 300)
                          + windows("Lab", "action=setdh*dh=AaLabChose*value=1") + "</InterfacePanel>");
    auto labWindows =
        std::make_unique<vornik::InterfacePanel>(nullptr, vornik::DrawTool::getDrawTool(), labElement.get());
    std::unique_ptr<vornik::Action> load(vornik::Action::actionFromUrl("action=loadtabs*tabview=loaded*filename=mine"));
    load->setOrigin(vornik::ActionOrigin::View);
    const vornik::Command *loadTabs = vornik::Commands::find("loadtabs");
    ASSERT_NE(loadTabs, nullptr);
    ASSERT_EQ(loadTabs->handler(load.get()), 0);

    // A failed ASSERT in this lambda leaves the lambda, not the test. The window is shown first,
    // then Return goes to its pane; sendEvent() returns after the event is handled, so the actions
    // fall within the capture.
    const auto chooseRow = [](const char *id) {
        auto *window = dynamic_cast<vornik::NavigationMenuWindow *>(jovViewable::getViewableForId(id));
        ASSERT_NE(window, nullptr);
        window->showViewable(true);
        QKeyEvent event(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(window->getWindowPane(), &event);
    };
    const auto push = [](const char *id) {
        auto *button = dynamic_cast<vornik::Button *>(jovViewable::getViewableForId(id));
        ASSERT_NE(button, nullptr);
        button->simulateButtonPush(true, true, false, false);
    };
    const auto pick = [](const char *id) {
        auto *choice = dynamic_cast<jovTools::jovChoiceButton *>(jovViewable::getViewableForId(id));
        ASSERT_NE(choice, nullptr);
        // The item's actions are performed without a click; "One" is the single item in the
        // description.
        choice->performActionsForItem("One");
    };
    const auto slide = [](const char *id) {
        auto *slider = dynamic_cast<vornik::ActionSlider *>(jovViewable::getViewableForId(id));
        ASSERT_NE(slider, nullptr);
        // Setting the value from code must perform the released actions as well, since no mouse is
        // involved here.
        slider->setSliderValue(1.0f);
    };
    // The planted and the lab's controls are used in the same way. An empty list means that both
    // actions must be refused, and "view" is the origin name under which the lab's own runprocess
    // is performed.
    const struct
    {
        const char *id;
        std::function<void(const char *)> use;
        std::vector<std::string> performed;
    } cases[] = {
        {"PlantedNav", chooseRow, {}},
        {"PlantedButton", push, {}},
        {"PlantedChoice", pick, {}},
        {"PlantedSlider", slide, {}},
        {"LabNav", chooseRow, {"view"}},
        {"LabButton", push, {"view"}},
        {"LabChoice", pick, {"view"}},
        {"LabSlider", slide, {"view"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.id);
        performed.clear();
        // The holder is emptied before each case, or the "1" left by LabNav would let the
        // following lab cases pass without doing anything.
        jovTools::jovDataHolder::setDataHolderValue("AaLabChose", "");
        testing::internal::CaptureStderr();
        c.use(c.id);
        const std::string lines = testing::internal::GetCapturedStderr();
        EXPECT_EQ(performed, c.performed);
        if (c.performed.empty()) {
            // Both actions must show up as refused, so the refusal of the first one does not hide
            // what happened to the second.
            EXPECT_NE(lines.find("Action refused (page): runprocess"), std::string::npos) << lines;
            EXPECT_NE(lines.find("Action refused (page): setapplicationsetting"), std::string::npos) << lines;
        } else {
            EXPECT_EQ(str(jovTools::jovDataHolder::getDataHolderValue("AaLabChose", "")), "1");
        }
        // These checks hold for the lab's cases as well: their first action sets a data holder,
        // and the recorder takes the place of runprocess, so neither the setting nor the file may
        // appear.
        EXPECT_FALSE(jovTools::programkeys::flag("dev.mode"));
        EXPECT_NE(jovTools::ApplicationSettings::getValue("dev.mode"), jovString("true"));
        EXPECT_FALSE(QFile::exists(QString::fromStdString(made)));
    }

    // Both panels and their pending deletions are dealt with while the keyboard support and the
    // recording command are still installed.
    labWindows.reset();
    lab.reset();
    runDeferredDeletes();
    vornik::uninstallKeyboardAndSound();
    vornik::Commands::remove("runprocess");
    for (const vornik::Command &row : kept)
        vornik::Commands::add({row});
}

// An archive a page wrote into the save folder, loaded by the lab's own
// control, is the page's: its views bring no key the program reads into
// being (a note that names the settings' "dev.mode" would be written into
// the settings file with the next setting and switch development mode on at
// the next start), and what its pages read (a box's picture) is read as a
// page reads files, so a picture of the user's own stays unread. A page's
// own loading reads no archive outside the folders pages read in.
TEST(LabTabArchiveTest, AnArchiveAPageWroteSetsNoKeyAndReadsOnlyWherePagesRead)
{
    QTemporaryDir dir;
    const QString save = dir.path() + "/save";
    QDir().mkpath(save + "/tabs");
    QDir().mkpath(dir.path() + "/packed");
    QDir().mkpath(dir.path() + "/private");
    QImage picture(40, 40, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    const QString inside = save + "/box.png";
    const QString mine = dir.path() + "/private/photo.png";
    // The same picture is saved in both places, so a difference in what the boxes show can come
    // only from where the file lies.
    ASSERT_TRUE(picture.save(inside));
    ASSERT_TRUE(picture.save(mine));
    // The file's path doubles as the picture's name, which lets the test ask the drawing tool for
    // it by that path later. The x position keeps the two boxes apart.
    const auto boxNamed = [](const char *id, const QString &file, const char *x) {
        return std::string("<Box><Id>") + id + "</Id><Position><X>" + x + "</X><Y>-100</Y></Position><Image><File>"
               + file.toStdString() + "</File><Name>" + file.toStdString() + "</Name></Image></Box>";
    };
    // Each forbidden item has a permitted partner: the note "AaArchiveNote" beside the one named
    // "dev.mode", and the box "In" beside "Out". The partners show that notes and pictures do work
    // in this archive.
    const std::string described =
        "<TabViews><ActiveTab>0</ActiveTab><InterfacePanel tabLabel=\"Mine\">" + screenRect(0, 0, 400, 280)
        + "<Note><Id>dev.mode</Id><DataHolderGroup>appsettings</DataHolderGroup><Text>true</Text></Note>"
          "<Note><Id>AaArchiveNote</Id><Text>kept</Text></Note>"
          "<BoxArrowDiagram><ViewId>archived</ViewId>"
        + screenRect(0, 0, 400, 280) + "<BoxArrowStyle><Id>s</Id></BoxArrowStyle>" + boxNamed("In", inside, "-100")
        + boxNamed("Out", mine, "-300") + "</BoxArrowDiagram></InterfacePanel></TabViews>";
    jovString packed(dir.path() + "/packed/tabs.xml");
    jovString text(described.c_str());
    ASSERT_TRUE(jovTools::jovTextFile::writeTextToFile(packed, text));
    const jovString archive(save + "/tabs/mine.jovnote");
    ASSERT_TRUE(jovTools::jovZipUtils::zip(archive, jovString(dir.path() + "/packed")));
    QDir().mkpath(dir.path() + "/elsewhere");
    // The copy has the same content as the archive in the save folder, so the first load can be
    // refused only for its place.
    ASSERT_TRUE(QFile::copy(archive.toQString(), dir.path() + "/elsewhere/theirs.jovnote"));

    ArchiveLab archiveLab(save);
    auto lab = buildLab("loaded");
    vornik::TabView *tabs = labTabView("loaded");
    ASSERT_NE(tabs, nullptr);

    const vornik::Command *loadTabs = vornik::Commands::find("loadtabs");
    ASSERT_NE(loadTabs, nullptr);
    // Runs the load command's handler under a chosen origin and returns its result, so the same
    // command can be tried as a page's and as the lab's.
    const auto load = [loadTabs](const jovString &text, vornik::ActionOrigin origin) {
        std::unique_ptr<vornik::Action> action(vornik::Action::actionFromUrl(text));
        action->setOrigin(origin);
        return loadTabs->handler(action.get());
    };
    testing::internal::CaptureStderr();
    // A result of 1 reports the refusal. The file name is given without its ending; the logged
    // path ends in ".jovnote", so the place is judged on the full name.
    EXPECT_EQ(load("action=loadtabs*tabview=loaded*filename=" + jovString(dir.path()) + "/elsewhere/theirs",
                   vornik::ActionOrigin::Page),
              1);
    // The refused load must not leave a partly built page behind.
    EXPECT_EQ(tabs->getTabCount(), 0);
    // The same handler accepts the archive in the save folder when the lab's control asks for it.
    EXPECT_EQ(load("action=loadtabs*tabview=loaded*filename=mine", vornik::ActionOrigin::View), 0);
    const std::string lines = testing::internal::GetCapturedStderr();
    ASSERT_EQ(tabs->getTabCount(), 1);
    EXPECT_NE(lines.find("Action refused (page): loadtabs: a page reads files only inside the lab's module folders, "
                         "the shared labs folder and the save folder: "
                         + (dir.path() + "/elsewhere/theirs.jovnote").toStdString()),
              std::string::npos)
        << lines;
    // The load was the lab's, yet the picture is refused as a page's read: the content's origin
    // counts here.
    EXPECT_NE(lines.find("Read refused (page): a page reads files only inside the lab's module folders, the shared "
                         "labs folder and the save folder: " + mine.toStdString()),
              std::string::npos)
        << lines;

    // With false as the last argument the lookup does not create the holder, so null shows that
    // the note did not bring it into being.
    EXPECT_EQ(jovTools::jovDataHolder::getDataHolder("dev.mode", "appsettings", false), nullptr);
    EXPECT_FALSE(jovTools::programkeys::flag("dev.mode"));
    // An ordinary name in the same archive did get its value, so the notes were read and just the
    // program's own key was held back.
    EXPECT_EQ(str(jovTools::jovDataHolder::getDataHolderValue("AaArchiveNote", "")), "kept");
    auto *diagram = dynamic_cast<vornik::BoxArrowDiagram *>(jovViewable::getViewableForId("archived"));
    ASSERT_NE(diagram, nullptr);
    ASSERT_NE(diagram->getBoxForId("In"), nullptr);
    ASSERT_NE(diagram->getBoxForId("Out"), nullptr);
    EXPECT_EQ(diagram->getBoxForId("In")->getFrameCount(), 1);
    // The refused picture leaves the box in the diagram but without a frame, so one unreadable
    // file does not cost the rest of the page.
    EXPECT_EQ(diagram->getBoxForId("Out")->getFrameCount(), 0);
    // The drawing tool must not have kept the refused picture under its name either, where another
    // view could find it.
    EXPECT_TRUE(vornik::DrawTool::getDrawTool()->getImagePathForImage(jovString(mine)).IsEmpty());

    lab.reset();
    runDeferredDeletes();
}

} // namespace
