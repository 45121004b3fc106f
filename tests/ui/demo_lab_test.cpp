// The demo lab's window built by the real application object from the
// repository's labs: the main panel and its seven buttons, the window's size,
// place and title, buttons that move through the scenes and grow the pond,
// the lab drawing tool, the authoring windows, and closing the window.
#include "DemoLabSupport.h"

#include "action/ActionManager.h"
#include "app/lab/DrawToolParts.h"
#include "app/lab/ExperimentLoader.h"
#include "app/lab/LabHost.h"
#include "app/lab/LabLoading.h"
#include "app/lab/Scene.h"
#include "app/models/ModelCommands.h"
#include "data/DataCommands.h"
#include "app/runtime/ApplicationCommands.h"
#include "app/runtime/ViewToolkitConnection.h"
#include "app/runtime/VornikApp.h"
#include "action/jovComboAction.h"
#include "jovTools/calc/jovRandom.h"
#include "jovTools/base/jovMouse.h"
#include "jovTools/events/Listener.h"
#include "jovTools/files/jovFileUtils.h"
#include "jovTools/ui/jovButton.h"
#include "jovTools/ui/jovGraphicsTool.h"
#include "jovTools/ui/jovMessageBoxPrompt.h"
#include "jovTools/ui/jovTextEdit.h"
#include "jovTools/values/jovDataHolder.h"
#include "app/models/ModelCommandViews.h"
#include "model/core/EngineRegistration.h"
#include "model/core/VisibleModel.h"
#include "ui/landscape/LabDrawToolConnection.h"
#include "ui/infowindow/InfoWindow.h"
#include "ui/landscape/Landscape.h"
#include "ui/landscape/LandscapeConnection.h"
#include "ui/landscape/UIIndividual.h"
#include "model/core/Individual.h"
#include "model/core/ModelSite.h"
#include "model/core/SimulationSite.h"
#include "ui/landscape/TraitCode.h"
#include "jovTools/values/jovValue.h"
#include "ui/controls/ActionSlider.h"
#include "ui/controls/ActionTextEdits.h"
#include "ui/controls/LabLabels.h"
#include "ui/graph/Graph.h"
#include "ui/graph/LabGraphConnection.h"
#include "jovTools/stat/jovFloatData.h"
#include "jovTools/stat/jovFloatDataSet.h"
#include "jovTools/ui/graph/jovScatterGraphRenderer.h"
#include "ui/shell/InterfacePanel.h"
#include "ui/access/AccessMenuController.h"
#include "ui/access/AccessMenuItem.h"
#include "ui/access/AccessMenus.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>

#include <QDeadlineTimer>
#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <list>
#include <map>
#include <set>

using namespace labwindowtest;
using vornik::MainFrame;

namespace {

// Both the window test and the resize test look these ids up one by one, so a button renamed or
// dropped in the lab's interface fails in both. The count of seven in the first test's name rests
// on this list.
const char *const kDemoButtons[] = {"BackButton",       "NextButton",       "GrowButton",   "FastGrowthButton",
                                    "SlowGrowthButton", "MoreSnailsButton", "RestartButton"};

// Pumps until no step of the model is out, then answers its timestep (-1 when
// that does not happen in time).
int settledTimestep(vornik::VornikApp &app, ZylModel::VisibleModel *model)
{
    // The condition stores each answer while testing it, so the last one outlives the loop. If
    // time runs out the negative answer is returned as it is, which is why callers assert start >=
    // 0 before waiting for start + 7: from -1 they would wait for day 6 and could pass on a wrong
    // count.
    int timestep = -1;
    pumpUntil([&] { return (timestep = deliveredTimestep(app, model)) >= 0; });
    return timestep;
}

// Gives null both for an id that nobody holds and for a view of another class. The tests look a
// button up anew at each use, because loading the lab again replaces the views and a kept pointer
// would refer to the old panel's button.
vornik::Button *demoButton(const char *id)
{
    return dynamic_cast<vornik::Button *>(jovViewable::getViewableForId(id));
}

// Whether the view lies inside the panel, at any depth.
bool insidePanel(jovViewable *view, jovViewable *panel)
{
    // The walk starts at the view's parent, so a panel does not count as lying inside itself. A
    // null view ends the loop before it begins and gives false.
    for (jovViewable *up = view ? view->getViewableParent() : nullptr; up; up = up->getViewableParent())
        if (up == panel)
            return true;
    return false;
}

// Quits are cancelled while this listens.
class DemoQuitCanceller : public jovTools::Listener
{
public:
    // Registering in the constructor makes the object's lifetime the span in which quits are
    // refused. A test chooses that span by the block it declares the object in.
    DemoQuitCanceller() : jovTools::Listener(nullptr) { registerAsListener("AboutToQuit", "ALL_MODELS"); }
    void listen(ListenerEvent, void *) override
    {
        // The event handler returns nothing, so the refusal travels back through this shared data
        // value. The value must be set while the event is being handled, before the asker goes on
        // to decide about the quit.
        jovTools::jovDataHolder::setDataHolderValue("CancelQuitEvent", "true", "");
    }
};

// Each test gets its own fixture and with it a program of its own, started in SetUp and ended in
// TearDown. Scenes, parameters and steps changed by one test therefore do not have to be put back
// for the next.
class DemoLabTest : public ::testing::Test
{
protected:
    // The hook is handed to the run's constructor, so a derived fixture has to assign it before
    // calling this method. Assigned afterwards it would have no effect on the program already
    // started.
    void SetUp() override
    {
        run = std::make_unique<DemoLabRun>(beforeStart);
        app = run->app.get();
        baseDir = run->baseDir;
        startOutput = run->startOutput;
    }

    // Ends the program at a fixed point, while the fixture's other members still exist. A derived
    // fixture calls this last, after it has put back the global things it changed. The app pointer
    // must not be used from here on.
    void TearDown() override { run.reset(); }

    // Owns the application; the app pointer beside it is borrowed from here and is good just as
    // long as the run lives.
    std::unique_ptr<DemoLabRun> run;
    vornik::VornikApp *app = nullptr;
    jovTools::jovString baseDir;
    std::string startOutput;
    // Runs once the labs are copied (given the copy's folder), before the
    // program starts.
    std::function<void(const QString &labs)> beforeStart;
};

// Goes from the still window to the working one: first places and sizes, then Next, Grow and
// Restart pushed in that order. The order matters, since Grow is hidden until Next has changed the
// scene, and Restart is told from a fresh start by the seven steps before it.
TEST_F(DemoLabTest, TheWindowHoldsTheMainPanelAndItsSevenWorkingButtons)
{
    MainFrame *frame = MainFrame::existingFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(app->getMainWindow(), frame);
    jovViewable *panel = jovViewable::getViewableForId("MainPanel");
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel, frame->getMainPanel());
    for (const char *id : kDemoButtons) {
        // Asserting inside the loop stops the whole test at the first missing button, before its
        // null pointer could be used. The id in the message tells which one it was.
        vornik::Button *button = demoButton(id);
        ASSERT_NE(button, nullptr) << id;
        EXPECT_TRUE(insidePanel(button, panel)) << id;
        EXPECT_FALSE(str(button->getLabel()).empty());
    }
    // The page column and the pond column.
    EXPECT_EQ(panel->getViewableChildren().size(), 2u);
    // The numbers are left, right, top and bottom. The page ends at 360 and the pond column starts
    // at 370, so a gap of 10 divides them, and 370 to 900 leaves the pond column 530 wide.
    EXPECT_EQ(edges(widgetOf("PageColumn")), "0,360,0,600");
    EXPECT_EQ(edges(widgetOf("PondColumn")), "370,900,0,600");
    // Measured within the main panel, the pond is 895 - 375 = 520 wide and 520 high, so it is
    // square, with 5 spare on each side of its 530 wide column. The controls start at 530, which
    // leaves 10 under the pond.
    EXPECT_EQ(edges(widgetOf("PondView"), panel->getWidget()), "375,895,0,520");
    EXPECT_EQ(edges(widgetOf("PondControls"), panel->getWidget()), "375,895,530,600");
    EXPECT_EQ(edges(demoButton("NextButton")), "270,350,0,28") << "in the row under the graph";

    // The lab's panel size and the menu and status bars, centred on the
    // screen, under the lab's title; the student may make it larger. Along a
    // side longer than the screen's free area the window starts at the
    // area's start, so that its title and top left stay in reach.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_TRUE(frame->isVisible());
    EXPECT_EQ(frame->windowTitle(), "Duckweed Pond");
    // The menu and status bars come on top of the lab's own 600, so that the panel keeps its full
    // height. Their height depends on style and fonts, and is therefore asked for and not written
    // as a number.
    const int bars = frame->extraHeight();
    EXPECT_GT(bars, 0) << "the lab's menus";
    EXPECT_EQ(frame->size(), QSize(900, 600 + bars));
    const QRect placed = frame->frameGeometry();
    const int frameLeft = frame->x() - placed.x();
    const int frameTop = frame->y() - placed.y();
    // Half of the 900 lies left of the screen's middle, so a screen 1920 wide puts the window at
    // 960 - 450 = 510. A window at least as wide as the free area starts at the area's own left,
    // which need not be 0 when a task bar stands on that side.
    EXPECT_EQ(placed.x(), placed.width() >= available.width() ? available.x() : screen.width() / 2 - 450 - frameLeft);
    EXPECT_EQ(placed.y(), placed.height() >= available.height() ? available.y()
                                                                 : screen.height() / 2 - (600 + bars) / 2 - frameTop);
    // The starting size is also the least size, so dragging the window smaller cannot squeeze the
    // panel below the 900 by 600 it is laid out for.
    EXPECT_EQ(frame->minimumSize(), QSize(900, 600 + bars));
    EXPECT_EQ(frame->maximumSize(), QSize(9999, 9999));

    // The scenes' actors: Back and Grow are hidden in the first scene.
    EXPECT_EQ(str(jovTools::jovDataHolder::getDataHolderValue("CurrentScene")), "Intro");
    EXPECT_FALSE(demoButton("GrowButton")->isVisible());
    EXPECT_TRUE(demoButton("NextButton")->isVisible());

    // The flush runs the actions the push has queued. The scene's name is still awaited by
    // pumping, so the test does not depend on the change being complete when the flush returns.
    demoButton("NextButton")->simulateButtonPush(true, true, false, false);
    vornik::ActionManager::FlushAllQueues();
    EXPECT_TRUE(pumpUntil(
        [] { return str(jovTools::jovDataHolder::getDataHolderValue("CurrentScene")) == "Sprouting"; }));
    EXPECT_TRUE(demoButton("GrowButton")->isVisible()) << "the next scene shows Grow";

    ZylModel::VisibleModel *pond = app->getModel("pond");
    ASSERT_NE(pond, nullptr);
    // The steps are counted from wherever the model stands and not from an assumed day 0, so that
    // entering the scene may itself advance the pond without spoiling the count.
    const int start = settledTimestep(*app, pond);
    ASSERT_GE(start, 0);
    demoButton("GrowButton")->simulateButtonPush(true, true, false, false);
    // Waiting for at least start + 7 lets the wait end even when a step too many has run. The
    // exact count is checked after it.
    EXPECT_TRUE(pumpUntil([&] { return deliveredTimestep(*app, pond) >= start + 7; }));
    // A condition that stays false pumps events for the whole limit of 200. An eighth step started
    // by mistake gets this time to arrive, so the equality that follows can notice it.
    pumpUntil([] { return false; }, 200);
    EXPECT_EQ(settledTimestep(*app, pond), start + 7) << "one week, seven steps";

    demoButton("RestartButton")->simulateButtonPush(true, true, false, false);
    EXPECT_TRUE(pumpUntil([&] { return deliveredTimestep(*app, pond) == 0; }));
}

TEST_F(DemoLabTest, TheLabDrawingToolIsTheGlobalToolAndEachLoadEmptiesIt)
{
    // The tool is one global object that the views keep pointers to. The test therefore checks two
    // things together: that everybody sees the same address, and that emptying the tool keeps that
    // address.
    vornik::DrawTool *tool = vornik::DrawTool::getDrawTool();
    EXPECT_EQ(tool, jovTools::jovGraphicsTool::sGraphicsTool);
    EXPECT_EQ(demoButton("NextButton")->getDrawTool(), tool) << "views paint through the lab's tool";
    EXPECT_FALSE(str(tool->getImagePathForImage("duckweed")).empty()) << "the lab's images are preloaded";

    ZylModel::VisibleModel *pond = app->getModel("pond");
    // Accepts whatever it is asked about, because its answer plays no part here. It serves as an
    // entry in the tool's list whose disappearance can be seen after init.
    class AnyCode : public vornik::TraitCode
    {
    public:
        bool indivQualifies(ZylModel::Individual *) override { return true; }
    };
    // The tool takes over ownership of the code, so the test holds no pointer to it that init
    // could leave dangling.
    tool->addTraitCode(pond, "Snail", std::make_unique<AnyCode>());
    ASSERT_NE(tool->getTraitCodes(pond), nullptr);
    EXPECT_EQ(vornik::DrawTool::init(), tool) << "the same object";
    // The codes were there just before init, so finding none now shows that init empties the tool
    // and does not simply hand it back. The image paths checked next were filled by the running
    // lab and must be gone as well.
    EXPECT_EQ(tool->getTraitCodes(pond), nullptr);
    EXPECT_TRUE(str(tool->getImagePathForImage("duckweed")).empty());

    auto orders = xml("<I><SpeciesDrawOrder><Species>Snail</Species><Species>Duckweed</Species></SpeciesDrawOrder></I>");
    tool->configureWithXML(orders.get());
    // The order has to come back as the XML lists it, Snail before Duckweed. That is neither the
    // alphabetical order nor the reverse of the list, so a sorted or reversed result would fail.
    const vornik::DrawTool::SpeciesNames *order = tool->getSpeciesDrawOrder(pond);
    ASSERT_NE(order, nullptr) << "an order without ModelId serves every model";
    EXPECT_EQ(*order, (std::vector<jovTools::jovString>{"Snail", "Duckweed"}));

    // Loading the lab again builds a new window content in the same window.
    MainFrame *frame = MainFrame::existingFrame();
    // A QPointer turns null when its object is deleted, while a plain pointer would keep the old
    // address. The test needs that twice: to wait for a different panel, and to see afterwards
    // that the old one is really gone.
    QPointer<vornik::MainInterfacePanel> old = frame->getMainPanel();
    vornik::ActionManager::PerformAction("action=loadexperiment*lab=duckweed_pond*experiment=Section_1", nullptr, false, vornik::ActionOrigin::Program);
    EXPECT_TRUE(pumpUntil([&] { return frame->getMainPanel() != old.data(); }));
    EXPECT_EQ(MainFrame::existingFrame(), frame);
    EXPECT_EQ(frame->geometry().size(), QSize(900, 600 + frame->extraHeight()));
    // The old panel's deletion may be put off to the event loop. Running the deferred deletions
    // here makes the null check below certain instead of dependent on when the loop gets to them.
    runDeferredDeletes();
    EXPECT_TRUE(old.isNull()) << "the old panel goes";
    // The id must now lead to the new panel's button. A registration left behind by the old panel
    // would show here as a null or as a button outside the current panel.
    ASSERT_NE(demoButton("NextButton"), nullptr);
    EXPECT_TRUE(insidePanel(demoButton("NextButton"), frame->getMainPanel()));
}

TEST_F(DemoLabTest, TheAuthoringWindowsOpenForTheCurrentLab)
{
    // Stands in for a real authoring window and writes each opening into the log of the test. The
    // log is borrowed, not owned, so the makers and the windows can all add to one list and the
    // order of calls between them can be compared.
    class NotingWindow : public vornik::MainFrameAuthoringWindow
    {
    public:
        explicit NotingWindow(std::vector<std::string> *log) : mLog(log) {}
        void open(const jovTools::jovString &labPath) override { mLog->push_back("open " + str(labPath)); }

    private:
        std::vector<std::string> *mLog;
    };
    std::vector<std::string> log;
    // Counts how often the maker runs, apart from how often a window is opened. Preparing the
    // chapter twice must make one dialog and open it twice, so the frame has to keep the dialog
    // between the calls.
    int dialogsMade = 0;
    MainFrame::extensions().makeChapterDialog = [&](const jovTools::jovString &xslt, const jovTools::jovString &labs) {
        ++dialogsMade;
        log.push_back("chapter " + str(xslt) + " " + str(labs));
        return std::make_unique<NotingWindow>(&log);
    };
    MainFrame::extensions().makeQuestionEditor = [&]() {
        log.push_back("editor");
        return std::make_unique<NotingWindow>(&log);
    };
    MainFrame *frame = MainFrame::existingFrame();
    frame->prepareChapter();
    frame->prepareChapter();
    frame->editQuestions();
    const std::string lab = str(baseDir) + "/labs/duckweed_pond";
    EXPECT_EQ(dialogsMade, 1);
    // The folders for the stylesheets and the labs are given once, when the dialog is made, and
    // the current lab's path at each opening. A change of lab can so reach a dialog that already
    // exists.
    EXPECT_EQ(log, (std::vector<std::string>{"chapter " + str(baseDir) + "/xslt " + str(baseDir) + "/labs",
                                              "open " + lab, "open " + lab, "editor", "open " + lab}));
}

TEST_F(DemoLabTest, ClosingTheWindowQuitsUnlessAListenerCancels)
{
    MainFrame *frame = MainFrame::existingFrame();
    ASSERT_TRUE(frame->isVisible());
    {
        // The inner block ends the canceller's life before the second close. Without it that close
        // would be refused too, and the test could not tell a cancelled quit from one that goes
        // through.
        DemoQuitCanceller canceller;
        EXPECT_FALSE(frame->close());
        EXPECT_TRUE(frame->isVisible());
        // A refused close must leave the program running as well as the window visible; a quit
        // flag left set would make the next close behave as if the quit were under way.
        EXPECT_FALSE(app->isQuitting());
    }
    EXPECT_TRUE(frame->close());
    EXPECT_TRUE(app->isQuitting());
    // With the action manager gone, nothing after this line may perform an action. The remaining
    // check reads plain pointers and allows for the button being gone too.
    EXPECT_EQ(vornik::ActionManager::instance(), nullptr) << "the quit command ran";
    // The drawing tool went at quit; the views let go of it before.
    EXPECT_EQ(demoButton("NextButton") ? demoButton("NextButton")->getDrawTool() : nullptr, nullptr);
}

} // namespace

TEST_F(DemoLabTest, ThePondLandscapeFollowsTheModelAndShowsItsPictures)
{
    auto *landscape = dynamic_cast<vornik::Landscape *>(jovViewable::getViewableForId("PondView"));
    // The cast is null when the view is missing and also when it is of another class, so one
    // assertion covers both before the landscape is used.
    ASSERT_NE(landscape, nullptr);
    EXPECT_EQ(str(landscape->getCurSiteName()), "Pond");
    ZylModel::VisibleModel *pond = app->getModel("pond");
    ASSERT_NE(pond, nullptr);

    demoButton("NextButton")->simulateButtonPush(true, true, false, false);
    vornik::ActionManager::FlushAllQueues();
    // Grow is hidden in the first scene, so its visibility serves as the sign that the next scene
    // has been set up.
    ASSERT_TRUE(pumpUntil([] { return demoButton("GrowButton")->isVisible(); }));
    const int start = settledTimestep(*app, pond);
    ASSERT_GE(start, 0);
    demoButton("GrowButton")->simulateButtonPush(true, true, false, false);
    ASSERT_TRUE(pumpUntil([&] { return deliveredTimestep(*app, pond) >= start + 7; }));
    pumpUntil([] { return false; }, 200);

    // One drawn individual for each living individual of the pond, and no other.
    std::set<ZylModel::Individual *> living;
    // Sets are compared because the model hands its individuals out in random order and the
    // landscape keeps an order of its own. Only membership matters here.
    std::set<ZylModel::Individual *> drawn;
    // Serves as the condition for the pump, so it rebuilds both sets from the start on each call
    // and clears them first. Individuals that are not alive are left out, since they may still be
    // in the model's list. The last sets stay behind for the checks.
    auto gather = [&] {
        std::list<ZylModel::Individual *> all;
        pond->getModelSite("Pond")->getSimulationSite()->getAllIndividualsRandomOrder(all);
        living.clear();
        for (ZylModel::Individual *individual : all)
            if (individual->isAlive())
                living.insert(individual);
        drawn.clear();
        for (vornik::UIIndividual *proxy : landscape->getDrawnIndividuals())
            drawn.insert(proxy->mIndividual);
        return drawn == living;
    };
    // The landscape refreshes on the main thread after the last step; a
    // loaded machine may take a while to get there.
    pumpUntil(gather, 5000);
    // A set swallows duplicates, so an individual drawn twice would pass the comparison of the
    // sets. Comparing the sizes finds it: 46 drawn entries for 45 different individuals would fail
    // here.
    EXPECT_EQ(drawn.size(), landscape->getDrawnIndividuals().size());
    EXPECT_EQ(drawn, living);
    // How far the duckweed spread is the model's own affair (it draws at
    // random); here only that the pond is drawn as it stands.
    EXPECT_FALSE(living.empty());

    // The duckweed drawn last shows its picture where it stands.
    const QImage *picture = vornik::DrawTool::getDrawTool()->getStoredImage("Duckweed_0");
    ASSERT_NE(picture, nullptr);
    ASSERT_FALSE(landscape->getIndividualsByDrawGroup().empty());
    // The first draw group holds the duckweed and the second the snails. The last frond of its
    // group has no later frond over it, so only a snail can hide its picture.
    const std::vector<vornik::UIIndividual *> &duckweed = landscape->getIndividualsByDrawGroup().front();
    ASSERT_FALSE(duckweed.empty());
    const vornik::UIIndividual *last = duckweed.back();
    EXPECT_EQ(str(last->mSpeciesName), "Duckweed");
    // The opaque pixel of the picture nearest its centre.
    QPoint offset(0, 0);
    // Searches squares of growing size around the centre: radius 0 tests the centre alone, radius
    // 1 the nine pixels around it, and so on up to 15. Only full opacity counts, since a
    // translucent pixel would be mixed with the water and would not equal the picture's own
    // colour. If none is found the offset stays at the centre.
    for (int radius = 0, found = 0; radius < 16 && !found; ++radius)
        for (int dy = -radius; dy <= radius && !found; ++dy)
            for (int dx = -radius; dx <= radius && !found; ++dx)
                if (qAlpha(picture->pixel(picture->width() / 2 + dx, picture->height() / 2 + dy)) == 255) {
                    offset = QPoint(dx, dy);
                    found = 1;
                }
    // Snails are painted after the duckweed and may cover the chosen pixel. One closer than 25
    // both across and down makes the exact comparison unreliable, so only the weaker check against
    // the background is kept then.
    bool snailNear = false;
    if (landscape->getIndividualsByDrawGroup().size() > 1)
        for (const vornik::UIIndividual *snail : landscape->getIndividualsByDrawGroup()[1])
            snailNear = snailNear || (std::fabs(snail->mViewPosition.x - last->mViewPosition.x) < 25.0f
                                      && std::fabs(snail->mViewPosition.y - last->mViewPosition.y) < 25.0f);
    QImage image(landscape->width(), landscape->height(), QImage::Format_ARGB32);
    image.fill(Qt::black);
    landscape->render(&image);
    // The picture is taken to be centred on the view position, so the offset found from the
    // picture's middle is added to that position. A view position of 100.7 with an offset of 2
    // gives pixel 102.
    const QPoint at(int(last->mViewPosition.x) + offset.x(), int(last->mViewPosition.y) + offset.y());
    if (!snailNear) {
        EXPECT_EQ(image.pixel(at), picture->pixel(picture->width() / 2 + offset.x(), picture->height() / 2 + offset.y()));
    }
    EXPECT_NE(image.pixel(at), image.pixel(2, 2)) << "not the pond's background";
}

namespace {

// Reads the value through its text form and turns that back into a number, which is one reason
// callers compare within 1e-6. An unknown id is not reported: the text stays empty and is
// converted like any other.
double pondParameter(ZylModel::VisibleModel *pond, const char *id)
{
    jovTools::jovValue *value = pond->getValueForId(id);
    jovTools::jovString text;
    if (value)
        value->getValue(&text, "string", 6);
    return text.ToDouble();
}

// Counts the quits asked for, and cancels them.
class QuitCounter : public jovTools::Listener
{
public:
    // Cancelling as well as counting keeps the program and its window alive, so a test can go on
    // after the quit it provoked.
    QuitCounter() : jovTools::Listener(nullptr) { registerAsListener("AboutToQuit", "ALL_MODELS"); }
    void listen(ListenerEvent, void *) override
    {
        ++quits;
        jovTools::jovDataHolder::setDataHolderValue("CancelQuitEvent", "true", "");
    }
    // Read directly by the tests: 0 proves that no quit was asked for, 1 that a menu item asked
    // exactly once.
    int quits = 0;
};

} // namespace

// Each part leaves the pond changed for the next, so the order counts: the slider's 0.31 is
// remembered and put back before the week of growth, and the breeding ends at the value typed just
// before Grow.
TEST_F(DemoLabTest, TheGrowthSliderBreedingFieldAndDayLabelAreBoundToThePond)
{
    ZylModel::VisibleModel *pond = app->getModel("pond");
    ASSERT_NE(pond, nullptr);
    auto *slider = dynamic_cast<vornik::ActionSlider *>(jovViewable::getViewableForId("GrowthSlider"));
    auto *field = dynamic_cast<vornik::ParameterTextEdit *>(jovViewable::getViewableForId("SnailBreedingField"));
    auto *day = dynamic_cast<vornik::TimestepLabel *>(jovViewable::getViewableForId("DayLabel"));
    ASSERT_NE(slider, nullptr);
    ASSERT_NE(field, nullptr);
    ASSERT_NE(day, nullptr);
    EXPECT_EQ(str(field->getText()), "0.10");
    EXPECT_EQ(str(jovTools::jovDataHolder::getDataHolderValue("DayLabel")), "0 days");

    // The slider's released action sets the growth through its data holder.
    slider->setData("0.3");
    // Without the flush the parameter would be read before the slider's action had run.
    vornik::ActionManager::FlushAllQueues();
    EXPECT_NEAR(pondParameter(pond, "DuckweedGrowth"), 0.3, 1e-6);
    // A key moves it one step, and the pond grows at the new rate.
    QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    QCoreApplication::sendEvent(slider, &right);
    vornik::ActionManager::FlushAllQueues();
    // One press of the right arrow moves the slider by 0.01, from 0.30 to 0.31. The difference is
    // far above the tolerance, so a key that did nothing would fail.
    EXPECT_NEAR(pondParameter(pond, "DuckweedGrowth"), 0.31, 1e-6);

    // Leaving the field sets the breeding; then the field's refresh follows.
    std::vector<std::string> reached;
    field->setText("0.25");
    field->onEnterReturnKey(field);
    vornik::ActionManager::FlushAllQueues();
    EXPECT_NEAR(pondParameter(pond, "SnailBreeding"), 0.25, 1e-6);
    // The refresh has to be the last action, after the one that sets the parameter. Run earlier it
    // would write the old value back into the field over what the student typed.
    EXPECT_EQ(str(field->getLoseFocusActions().back().text()),
              "action=updateparameteredit*parameterid=SnailBreeding*editid=SnailBreedingField*model=pond");

    // Typed text stays the one value it stands in: no quit is asked for.
    auto looseElement = labwindowtest::xml("<ParameterTextEdit><ViewId>Loose</ViewId><ModelId>pond</ModelId>"
                                           "<ParameterId>SnailBreeding</ParameterId></ParameterTextEdit>");
    // A field made by the test, outside the lab's window, so that the odd text does not touch the
    // field the later checks rely on. It is bound to the same parameter of the same pond.
    vornik::ParameterTextEdit loose(nullptr, vornik::DrawTool::getDrawTool(), looseElement.get());
    QuitCounter counter;
    // The star separates the parts of an action's text. Pasted in as it stands, the typed text
    // would turn value=1 into value=1*action=quit and so smuggle in a further part naming the quit
    // command.
    loose.setText("1*action=quit");
    loose.onLoseFocus(&loose);
    vornik::ActionManager::FlushAllQueues();
    EXPECT_EQ(counter.quits, 0);

    // More fields on the pond's parameters.
    vornik::ActionManager::PerformAction("action=setparameter*model=pond*parameterid=SnailSpeed*value=0.123456", nullptr, false, vornik::ActionOrigin::Program);
    vornik::ActionManager::FlushAllQueues();
    auto element = labwindowtest::xml("<Panel><ParameterTextEdit><ViewId>Speed</ViewId><ModelId>pond</ModelId>"
                                      "<ParameterId>SnailSpeed</ParameterId><SigFigs>2</SigFigs></ParameterTextEdit>"
                                      "<ParameterTextEdit><ViewId>Wrong</ViewId><ModelId>pond</ModelId>"
                                      "<ParameterId>NoSuchParameter</ParameterId></ParameterTextEdit></Panel>");
    std::vector<jovTools::jovXMLElement *> fields = element->getAllChildren();
    vornik::ParameterTextEdit speed(nullptr, vornik::DrawTool::getDrawTool(), fields[0]);
    // Two figures are asked for, so 0.123456 is shown as 0.12 while the pond keeps the longer
    // value.
    EXPECT_EQ(str(speed.getText()), "0.12");
    vornik::ParameterTextEdit wrong(nullptr, vornik::DrawTool::getDrawTool(), fields[1]);
    // A parameter the model lacks gives a message in the field where the number would stand, so
    // the author of a lab can see the mistake in the window.
    EXPECT_EQ(str(wrong.getText()), "Bad param ID");

    // The lab's id of the parameter is read as the lab's text always was:
    // blanks at its ends are no part of it, wherever the id stands.
    const double growth = pondParameter(pond, "DuckweedGrowth");
    // The typed values differ from row to row and from the growth before them. A row whose id was
    // not recognised would leave the earlier value, for instance 0.41 where 0.42 is expected, and
    // fail.
    const struct
    {
        const char *id;
        const char *typed;
        double set;
    } ids[] = {
        {" DuckweedGrowth ", "0.41", 0.41},
        {"DuckweedGrowth", "0.42", 0.42},
        {"\n      DuckweedGrowth\n    ", "0.43", 0.43},
        {"\t DuckweedGrowth\t", "0.44", 0.44},
    };
    // Numbers the fields GrowthField0 to GrowthField3. The refresh finds its field by this id, so
    // each row needs one of its own.
    int row = 0;
    for (const auto &c : ids) {
        SCOPED_TRACE(std::string("[") + c.id + "]");
        const std::string viewId = "GrowthField" + std::to_string(row++);
        auto growthElement = labwindowtest::xml("<ParameterTextEdit><ViewId>" + viewId + "</ViewId><ModelId>pond"
                                                "</ModelId><SigFigs>2</SigFigs><ParameterId>" + c.id
                                                + "</ParameterId></ParameterTextEdit>");
        vornik::ParameterTextEdit growthField(nullptr, vornik::DrawTool::getDrawTool(), growthElement.get());
        EXPECT_NE(str(growthField.getText()), "Bad param ID");
        growthField.setText(c.typed);
        growthField.onLoseFocus(&growthField);
        vornik::ActionManager::FlushAllQueues();
        EXPECT_NEAR(pondParameter(pond, "DuckweedGrowth"), c.set, 1e-6);
        EXPECT_EQ(str(growthField.getText()), c.typed) << "the value the pond took";
        // The blanks must be gone from the action as well as from the lookup. With them left in,
        // the second row and the first would produce different texts for the same parameter.
        EXPECT_EQ(str(growthField.getLoseFocusActions().back().text()),
                  "action=updateparameteredit*parameterid=DuckweedGrowth*editid=" + viewId + "*model=pond");
    }
    // Puts back the growth from before the table, because the week run further down should not
    // depend on the table's last row. Six decimals are enough for the check: 0.31 is sent as
    // 0.310000.
    vornik::ActionManager::PerformAction(jovString("action=setparameter*model=pond*parameterid=DuckweedGrowth*value=")
                                             + jovString(std::to_string(growth).c_str()),
                                         nullptr, false, vornik::ActionOrigin::Program);
    vornik::ActionManager::FlushAllQueues();
    EXPECT_NEAR(pondParameter(pond, "DuckweedGrowth"), growth, 1e-6);

    // A week of growth shows in days.
    demoButton("NextButton")->simulateButtonPush(true, true, false, false);
    vornik::ActionManager::FlushAllQueues();
    EXPECT_TRUE(pumpUntil(
        [] { return str(jovTools::jovDataHolder::getDataHolderValue("CurrentScene")) == "Sprouting"; }));
    const int start = settledTimestep(*app, pond);
    ASSERT_GE(start, 0);
    // A breeding typed in and not entered is the one Grow runs with.
    QApplication::setActiveWindow(MainFrame::existingFrame());
    // The field needs the keyboard focus for this to be an edit in progress, and it can have it
    // only in an active window. That is why the focus is asserted before Grow is pushed.
    field->setFocus();
    field->setText("0.5");
    ASSERT_TRUE(field->hasFocus());
    demoButton("GrowButton")->simulateButtonPush(true, true, false, false);
    vornik::ActionManager::FlushAllQueues();
    // Checked before the steps are awaited: the breeding has to be in the pond by the time the
    // queue is empty, so that the week runs with 0.5 and not with the earlier 0.25.
    EXPECT_NEAR(pondParameter(pond, "SnailBreeding"), 0.5, 1e-6);
    EXPECT_EQ(str(field->getText()), "0.50") << "the value the pond took";
    EXPECT_TRUE(pumpUntil([&] { return deliveredTimestep(*app, pond) >= start + 7; }));
    pumpUntil([] { return false; }, 200);
    // The label's data and the text it currently shows are compared separately, since the first
    // could be right while the display is still behind. Started from day 0, both read 7 days.
    EXPECT_EQ(str(day->getData()), std::to_string(start + 7) + " days");
    EXPECT_EQ(str(day->getCurrentText()), std::to_string(start + 7) + " days") << "refreshed after the steps";
}

TEST_F(DemoLabTest, AParameterEditShowsThePondsCurrentValue)
{
    ASSERT_NE(app->getModel("pond"), nullptr);
    // A plain text edit with no parameter of its own. Its id is the only link to the update
    // action, which has to find it by that name.
    jovTools::jovTextEdit edit(nullptr, vornik::DrawTool::getDrawTool(), "SpeedShown", false, false);
    // A text that no parameter could give, so an update that does nothing cannot pass unnoticed.
    edit.setText("old");
    vornik::ActionManager::PerformAction("action=setparameter*model=pond*parameterid=SnailSpeed*value=0.1", nullptr, false, vornik::ActionOrigin::Program);
    // Flushed before the update is asked for, so the pond already holds 0.1 when its value is read
    // for the edit.
    vornik::ActionManager::FlushAllQueues();
    vornik::ActionManager::PerformAction(
        "action=updateparameteredit*model=pond*parameterid=SnailSpeed*editid=SpeedShown", nullptr, false, vornik::ActionOrigin::Program);
    vornik::ActionManager::FlushAllQueues();
    EXPECT_EQ(str(edit.getText()), "0.1");
}

TEST_F(DemoLabTest, ASnailsInfoWindowShowsItsEnergy)
{
    EXPECT_EQ(str(vornik::InfoWindow::sCurrentConfig), "default");
    ASSERT_TRUE(vornik::InfoWindow::showInfoWindowForSpecies("Snail", ""));
    auto *landscape = dynamic_cast<vornik::Landscape *>(jovViewable::getViewableForId("PondView"));
    ASSERT_NE(landscape, nullptr);
    vornik::UIIndividual *snail = nullptr;
    // Any snail will do, so the loop simply keeps the last one it meets; the assertion after it
    // covers a pond without snails.
    for (vornik::UIIndividual *individual : landscape->getDrawnIndividuals())
        if (str(individual->mSpeciesName) == "Snail")
            snail = individual;
    ASSERT_NE(snail, nullptr);
    vornik::InfoWindow *window = vornik::InfoWindow::showForLandscapeIndividual(landscape, snail);
    ASSERT_NE(window, nullptr);
    // The row's caption is itself a text edit among the window's direct children, and its text
    // ends in a blank. The comparison is exact, so that blank belongs to it.
    bool energyRow = false;
    for (QObject *object : window->children())
        if (auto *edit = dynamic_cast<jovTools::jovTextEdit *>(object))
            energyRow = energyRow || str(edit->getText()) == "Energy: ";
    EXPECT_TRUE(energyRow);
    // The picture shows the snail: most of the picture's opaque pixels are
    // there in their colours.
    ASSERT_NE(window->getPictureView(), nullptr);
    QWidget *pictureView = window->getPictureView()->getWidget();
    ASSERT_NE(pictureView, nullptr);
    const QImage *snailPicture = vornik::DrawTool::getDrawTool()->getStoredImage("Snail_0");
    ASSERT_NE(snailPicture, nullptr);
    // Collects the colours of the fully opaque pixels alone, because translucent ones are blended
    // when painted and would not come out in their own colour.
    std::set<QRgb> snailColours;
    int opaque = 0;
    for (int y = 0; y < snailPicture->height(); ++y)
        for (int x = 0; x < snailPicture->width(); ++x)
            if (qAlpha(snailPicture->pixel(x, y)) == 255) {
                snailColours.insert(snailPicture->pixel(x, y));
                ++opaque;
            }
    QImage shown(pictureView->size(), QImage::Format_ARGB32);
    shown.fill(Qt::black);
    pictureView->render(&shown);
    const int matching = countPixels(shown, [&snailColours](QRgb pixel) { return snailColours.count(pixel) > 0; });
    // Half is asked for and not all, which leaves room for parts that are covered or drawn
    // differently. With 400 opaque pixels in the picture, 200 matching ones in the view are
    // enough.
    EXPECT_GE(matching, opaque / 2) << "the snail's picture";

    // The landscape's pick reaches the same window through the window's
    // services.
    vornik::InfoWindow::deleteAllInfoWindows();
    vornik::ModelCommandViews *views = vornik::ModelCommandViews::instance();
    // Starting from no open window matters here: otherwise the window opened earlier would make
    // the later check succeed even if the service opened nothing.
    EXPECT_FALSE(views->infoWindowsOpen());
    // The service is given an individual and its model but no landscape, so the landscape is named
    // as the selected one beforehand.
    vornik::Landscape::sSelectedLandscape = landscape;
    EXPECT_TRUE(views->showIndividualInfoWindow(snail->mIndividual, landscape->getModel(), nullptr,
                                                jovTools::jovPosition(0, 0)));
    EXPECT_TRUE(views->infoWindowsOpen());
    views->closeAllInfoWindows();
    EXPECT_FALSE(views->infoWindowsOpen());
}

TEST_F(DemoLabTest, DuckweedSpawnedIntoADraggedRectangleAppearsAtOnceAndSelectedSnailsAreDeletedAndMoved)
{
    auto *landscape = dynamic_cast<vornik::Landscape *>(jovViewable::getViewableForId("PondView"));
    ASSERT_NE(landscape, nullptr);
    ZylModel::VisibleModel *pond = app->getModel("pond");
    ASSERT_NE(pond, nullptr);
    // Builds a new list on each call, so the counts follow the landscape as it changes. The
    // pointers are good until the landscape renews its individuals; after a refresh the list is
    // asked for again.
    auto drawnOf = [&](const char *species) {
        std::vector<vornik::UIIndividual *> found;
        for (vornik::UIIndividual *individual : landscape->getDrawnIndividuals())
            if (str(individual->mSpeciesName) == species)
                found.push_back(individual);
        return found;
    };
    const size_t duckweedBefore = drawnOf("Duckweed").size();

    // The spawn tool, as the lab's buttons would choose it.
    vornik::ActionManager::PerformAction("action=setspawnspecies*species=Duckweed", nullptr, false, vornik::ActionOrigin::Program);
    vornik::ActionManager::PerformAction("action=setmousemode*mode=spawn", nullptr, false, vornik::ActionOrigin::Program);
    const jovTools::jovPosition start(20.0f, 20.0f);
    const jovTools::jovPosition end(120.0f, 90.0f);
    // The three mouse events follow a student's gesture: press at one corner, drag to the opposite
    // one, release there. The rectangle is 100 wide and 70 high.
    landscape->onMouseDown(start, false, false, landscape);
    landscape->onMouseDrag(end, false, false, landscape);
    vornik::ActionManager::FlushAllQueues();
    // Taken after the drag and before the release, since this is the number the student was
    // promised. The release must then add exactly as many fronds.
    const int previewed = landscape->getSpawnCount();
    EXPECT_GT(previewed, 0) << "the count shown beside the rectangle";
    EXPECT_EQ(drawnOf("Duckweed").size(), duckweedBefore) << "dragging only counts";
    landscape->onMouseUp(end, false, false, landscape);
    vornik::ActionManager::FlushAllQueues();
    EXPECT_EQ(drawnOf("Duckweed").size(), duckweedBefore + size_t(previewed)) << "drawn at once";
    // The mouse mode is shared by the whole program, so the spawn tool is put away before the part
    // about selection begins.
    jovTools::jovMouse::setMode("select");

    // Snails: two are moved a unit to the right, then one is deleted.
    if (drawnOf("Snail").size() < 2) {
        // More Snails is not on show in the first scene, so the test moves on one scene before
        // pushing it.
        demoButton("NextButton")->simulateButtonPush(true, true, false, false);
        vornik::ActionManager::FlushAllQueues();
        ASSERT_TRUE(pumpUntil([] { return demoButton("MoreSnailsButton")->isVisible(); }));
        demoButton("MoreSnailsButton")->simulateButtonPush(true, true, false, false);
        vornik::ActionManager::FlushAllQueues();
        // Waits for the model to stand still too, because a snail moved by a running step would
        // spoil the comparison of positions below.
        pumpUntil([&] { return drawnOf("Snail").size() >= 2 && !pond->isProcessingStep(); }, 5000);
    }
    std::vector<vornik::UIIndividual *> snails = drawnOf("Snail");
    ASSERT_GE(snails.size(), 2u);
    // Keeps the model's individual and not the drawn one, because the drawn one belongs to the
    // landscape and may be replaced when it refreshes.
    ZylModel::Individual *first = snails[0]->mIndividual;
    const jovTools::jovPosition was = first->getPosition();
    snails[0]->mSelected = true;
    vornik::ActionManager::PerformAction(
        "action=moveselectedindividuals*landscape=PondView*deltax=1*deltay=0", nullptr, false, vornik::ActionOrigin::Program);
    vornik::ActionManager::FlushAllQueues();
    const jovTools::jovRect bounds = pond->getModelSite("Pond")->getSimulationSite()->getLandscapeBounds();
    // A move stops at the pond's right edge. With the edge at 50, a snail at 49.5 ends at 50 and
    // not at 50.5; one at 20 ends at 21. The other coordinate must not change at all.
    EXPECT_FLOAT_EQ(first->getPosition().x, std::min(was.x + 1.0f, bounds.maxPoint.x));
    EXPECT_FLOAT_EQ(first->getPosition().y, was.y);

    landscape->refreshFromModel();
    const size_t snailsBefore = drawnOf("Snail").size();
    // Selects a snail from a list fetched after the refresh, as the pointers in the earlier list
    // may be out of date by now.
    drawnOf("Snail")[0]->mSelected = true;
    vornik::ActionManager::PerformAction("action=deleteselectedindividuals*landscape=PondView", nullptr, false, vornik::ActionOrigin::Program);
    vornik::ActionManager::FlushAllQueues();
    landscape->refreshFromModel();
    EXPECT_EQ(drawnOf("Snail").size(), snailsBefore - 1);
    // The deleted snail must leave the selection too, or a later action on the selected
    // individuals would still count it.
    EXPECT_EQ(landscape->countSelIndivs(), 0);
}

// The demo's access menu, registered by the lab part as the program installs
// it: "accessmenu" opens it, and Return on "Next page" moves to the next scene.
TEST_F(DemoLabTest, ThePondMenuOpensByNameAndMovesToTheNextScene)
{
    // Supplies the least a controller needs and has no widget, so the menu's opening, selection
    // and keys are tested without a window for it.
    class PlainController : public vornik::AccessMenuController
    {
    public:
        void configureForMenu(vornik::AccessMenuItem *) override {}
        QWidget *getWidget() override { return nullptr; }
    };
    vornik::installAccessMenus();
    vornik::AccessMenuController::setControllerMaker([] { return new PlainController(); });
    // Reads the lab's interface again for this test. The lab context below holds a bare pointer to
    // this root, so the root has to outlive the loading of the parts.
    std::unique_ptr<jovTools::jovXMLElement> root(jovTools::jovXMLElement::createFromFile(
        baseDir + "/labs/duckweed_pond/interface.xml"));
    ASSERT_TRUE(root);
    vornik::LabContext lab;
    lab.roots = {root.get()};
    // Loads just the two parts that concern the access menus, clearing each first when it can be
    // cleared. Running the whole list would load the rest of the lab a second time.
    for (const vornik::LabPart &part : vornik::LabParts::list()) {
        if (part.name == "access menus" || part.name == "access menu controller") {
            if (part.clear)
                part.clear(lab);
            part.load(lab);
        }
    }
    vornik::AccessMenuController *controller = vornik::AccessMenuController::existingController();
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(str(jovTools::jovDataHolder::getDataHolderValue("CurrentScene")), "Intro");

    vornik::ActionManager::PerformAction("action=accessmenu*menu=Pond Menu*selecteditem=Next page", nullptr, false, vornik::ActionOrigin::Program);
    ASSERT_NE(controller->activeMenu(), nullptr);
    EXPECT_EQ(str(controller->activeMenu()->label), "Pond Menu");
    ASSERT_EQ(controller->activeMenu()->entryCount(), 2);
    EXPECT_EQ(str(controller->activeMenu()->entry(1)->label), "Grow one week");
    // The opening action names its item by text, and Next page has to be found as the first entry,
    // index 0. Entry 1 is the one that grows the pond, so a wrong index would run another command.
    EXPECT_EQ(controller->selectedIndex(), 0);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    EXPECT_TRUE(controller->handleKeyPress(&enter));
    // Choosing an item closes the menu. This is checked before the scene, which may take a while
    // to change.
    EXPECT_EQ(controller->activeMenu(), nullptr);
    EXPECT_TRUE(pumpUntil(
        [] { return str(jovTools::jovDataHolder::getDataHolderValue("CurrentScene")) == "Sprouting"; }));

    // The prompt, the menus and the maker are global and would outlive the test. The controller
    // was made by the test's own maker, so it is deleted here, and the maker is taken away so that
    // no later one is built by it.
    jovTools::jovPrompt::setAccessiblePrompt(nullptr);
    vornik::AccessMenuController::ClearAccessMenus();
    delete controller;
    vornik::AccessMenuController::setControllerMaker(nullptr);
}

// At the start every frond and snail stands apart from the others, so the
// student counts what the table says; a selected individual looks different.
TEST_F(DemoLabTest, EveryIndividualStartsInSightAndCountedByTheTable)
{
    auto *landscape = dynamic_cast<vornik::Landscape *>(jovViewable::getViewableForId("PondView"));
    ASSERT_NE(landscape, nullptr);
    landscape->refreshFromModel();
    std::map<std::string, int> drawn;
    const std::vector<vornik::UIIndividual *> &all = landscape->getDrawnIndividuals();
    for (size_t i = 0; i < all.size(); ++i) {
        ++drawn[str(all[i]->mSpeciesName)];
        // Starting at i + 1 compares each pair once and no individual with itself. The 46
        // individuals of the starting pond make 46 * 45 / 2 = 1035 pairs.
        for (size_t j = i + 1; j < all.size(); ++j) {
            const float dx = all[i]->mViewPosition.x - all[j]->mViewPosition.x;
            const float dy = all[i]->mViewPosition.y - all[j]->mViewPosition.y;
            EXPECT_GE(std::sqrt(dx * dx + dy * dy), 20.0f)
                << str(all[i]->mSpeciesName) << " " << i << " and " << str(all[j]->mSpeciesName) << " " << j;
        }
    }
    // As many as the pond holds, which the table shows.
    ZylModel::SimulationSite *site = app->getModel("pond")->getModelSite("Pond")->getSimulationSite();
    std::list<ZylModel::Individual *> living;
    site->getAllIndividualsRandomOrder(living);
    // The drawn counts are compared with the model as well as with fixed numbers. The fixed
    // numbers catch a change in the lab's start, and this line catches a species that is in the
    // pond but not drawn.
    EXPECT_EQ(size_t(drawn["Duckweed"] + drawn["Snail"]), living.size());
    EXPECT_EQ(drawn["Duckweed"], 40);
    EXPECT_EQ(drawn["Snail"], 6);

    for (const char *species : {"Duckweed", "Snail"}) {
        const std::string plain = std::string(species) + "_0";
        const QImage *normal = vornik::DrawTool::getDrawTool()->getStoredImage(plain.c_str());
        // The picture of a selected individual has the plain name with an S added, so Snail_0 goes
        // with Snail_0S. If both held the same image, a selection could not be seen.
        const QImage *selected = vornik::DrawTool::getDrawTool()->getStoredImage((plain + "S").c_str());
        ASSERT_NE(normal, nullptr) << species;
        ASSERT_NE(selected, nullptr) << species;
        EXPECT_NE(*normal, *selected) << species;
    }
}

// The Crowding page has the student grow the pond until its surface is nearly
// covered and watch the weekly increase: the fronds spread until the pond
// shows almost no open water, and once it is covered the weekly increase
// falls to a small part of what it was while the fronds had room. The
// snails graze without stripping the pond.
TEST_F(DemoLabTest, GrowingLongEnoughCoversThePondAndCrowdingSlowsTheGrowth)
{
    ZylModel::VisibleModel *pond = app->getModel("pond");
    auto *landscape = dynamic_cast<vornik::Landscape *>(jovViewable::getViewableForId("PondView"));
    ASSERT_NE(pond, nullptr);
    ASSERT_NE(landscape, nullptr);
    ZylModel::SimulationSite *site = pond->getModelSite("Pond")->getSimulationSite();
    auto fronds = [&] {
        // The model may have no list for the species, which counts as no fronds.
        std::list<ZylModel::Individual *> *individuals = site->getIndividuals(pond->getSpecies("Duckweed"));
        return individuals ? int(individuals->size()) : 0;
    };
    // Open water: the pixels of the site that show the pond's own colour.
    auto openWater = [&] {
        // The steps below are run directly on the model, so the landscape has to be told to fetch
        // the new state before it is painted.
        landscape->refreshFromModel();
        QImage image(landscape->width(), landscape->height(), QImage::Format_ARGB32);
        image.fill(Qt::black);
        landscape->render(&image);
        const QRgb water = image.pixel(2, 2);
        const jovTools::jovRect drawn = landscape->convertToClient(landscape->getSiteBounds());
        // Rounds inwards on all sides, so that no pixel on the border between site and
        // surroundings is counted. A site from 0.5 to 519.5 gives pixels 1 to 518. The cut with
        // the image keeps every pixel read within it.
        const QRect inside = QRect(QPoint(int(std::ceil(drawn.minPoint.x)), int(std::ceil(drawn.minPoint.y))),
                                   QPoint(int(drawn.maxPoint.x) - 1, int(drawn.maxPoint.y) - 1))
                                 .intersected(image.rect());
        int open = 0;
        for (int y = inside.top(); y <= inside.bottom(); ++y)
            for (int x = inside.left(); x <= inside.right(); ++x)
                open += image.pixel(x, y) == water;
        // An empty rectangle counts as all open water. That avoids a division by zero and makes
        // the final check on the covered pond fail instead of passing with nothing measured.
        return inside.isEmpty() ? 1.0 : double(open) / double(inside.width() * inside.height());
    };
    // A seeded run, so the same run is checked every time.
    jovRandom::initRandSeed(11);
    // The reset comes after the seed, so that anything drawn at random while the pond is set up is
    // repeated along with the steps.
    ASSERT_EQ(vornik::ActionManager::PerformAction("action=runsimulation*model=pond*mode=reset", nullptr, false, vornik::ActionOrigin::Program), 0);
    ASSERT_EQ(settledTimestep(*app, pond), 0);
    EXPECT_GT(openWater(), 0.8) << "the run starts with open water";

    // Twenty weeks, as twenty presses of Grow let pass.
    std::vector<int> weekly;
    int before = fronds();
    for (int week = 0; week < 20; ++week) {
        for (int day = 0; day < 7; ++day) {
            // The steps run here on the test's own thread, without Grow and its waiting, which
            // keeps 20 * 7 = 140 of them quick. The flag is raised around each step so that the
            // model reports itself busy just while it is.
            pond->setIsProcessingStep(true);
            pond->doStep();
            pond->setIsProcessingStep(false);
        }
        // The difference between two weekly counts, which is negative when more fronds vanish than
        // bud: 290 after 300 gives -10. The check on the last weeks therefore uses the absolute
        // value.
        weekly.push_back(fronds() - before);
        before = fronds();
    }
    EXPECT_LT(openWater(), 0.15) << "the fronds cover nearly all of the pond";
    const int fastest = *std::max_element(weekly.begin(), weekly.end());
    EXPECT_GT(fastest, 100) << "while there is room, many fronds bud each week";
    // Looks at weeks 17 to 20. The limit is a whole number: a best week of 103 gives 103 / 5 = 20,
    // so each of these weeks may change the count by at most 19 either way.
    for (size_t week = weekly.size() - 4; week < weekly.size(); ++week)
        EXPECT_LT(std::abs(weekly[week]), fastest / 5) << "week " << week + 1 << " of a crowded pond";
}

// A run file holds the pond's state on its day, not the days before it: once
// a saved run is opened the population graph's curves start at its day, and
// the graph says so in its plot until the pond is reset.
TEST_F(DemoLabTest, AnOpenedRunsGraphStartsAtItsDayAndSaysSo)
{
    ZylModel::VisibleModel *pond = app->getModel("pond");
    auto *graph = dynamic_cast<vornik::Graph *>(jovViewable::getViewableForId("PopulationGraph"));
    ASSERT_NE(pond, nullptr);
    ASSERT_NE(graph, nullptr);
    auto *counts = dynamic_cast<jovTools::jovScatterGraphRenderer *>(graph->getRendererById("DuckweedCount"));
    ASSERT_NE(counts, nullptr);
    // Reads the days off the horizontal values of the first data set of the curve. Missing data
    // gives an empty list, which then fails the comparison instead of crashing.
    const auto days = [&] {
        jovTools::jovFloatDataSet *set = counts->getDataSet(0, false);
        jovTools::jovFloatData *xs = set ? set->getFloatVector(0, false) : nullptr;
        return xs ? xs->getDataValues() : std::vector<float>();
    };
    const auto perform = [](const std::string &action) {
        return vornik::ActionManager::PerformAction(jovString(action.c_str()), nullptr, false,
                                                    vornik::ActionOrigin::Program);
    };
    const auto stepDays = [&](int count) {
        const int start = settledTimestep(*app, pond);
        EXPECT_EQ(perform("action=runsimulation*model=pond*mode=step*stepcount=" + std::to_string(count)), 0);
        EXPECT_TRUE(pumpUntil([&] { return deliveredTimestep(*app, pond) >= start + count; }));
        // The extra pumping after the last step gives the graph time to take in the new points
        // before they are read.
        pumpUntil([] { return false; }, 100);
    };
    // The note's ink: what the place of the note shows besides the curves
    // (the plot's top left corner without a note).
    const auto noteInk = [&] {
        const QImage image = graph->grab().toImage();
        const jovTools::jovRect plot = graph->getPlotRect();
        const jovTools::jovRect note = graph->placePlotNote().rect;
        // Without a note the same kind of strip is measured at the plot's top left, 150 by 12
        // pixels, to give a figure for comparison. With a note the strip follows its placed
        // rectangle, wherever in the plot that is.
        const QRect corner = note.width() > 0.0f
                                 ? QRect(int(note.minPoint.x), int(note.minPoint.y), int(note.width()), 12)
                                 : QRect(int(plot.minPoint.x) + 3, int(plot.minPoint.y) + 1, 150, 12);
        int ink = 0;
        for (int y = corner.top(); y <= corner.bottom(); ++y)
            for (int x = corner.left(); x <= corner.right(); ++x)
                ink += qGray(image.pixel(x, y)) < 160 ? 1 : 0;
        return ink;
    };

    ASSERT_EQ(perform("action=runsimulation*model=pond*mode=reset"), 0);
    ASSERT_EQ(settledTimestep(*app, pond), 0);
    stepDays(7);
    // Seven steps give eight points, because the starting day 0 is plotted as well.
    EXPECT_EQ(days(), (std::vector<float>{0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(str(graph->getPlotNote()), "");
    // Taken while no note is shown, so it holds whatever the curves and the frame add by
    // themselves. The note must later add more than 20 pixels to it.
    const int before = noteInk();
    ASSERT_EQ(perform("action=savesimfile*model=pond*savepath=/duckweed_pond/week1.sim"), 0);
    // The pond is put back to day 0 before the file is opened. Otherwise day 7 and its points
    // could be left over from the run just saved, and the check would prove nothing about loading.
    ASSERT_EQ(perform("action=runsimulation*model=pond*mode=reset"), 0);
    ASSERT_EQ(settledTimestep(*app, pond), 0);

    ASSERT_EQ(perform("action=loadsimfile*model=pond*simfile=" + str(baseDir) + "/labs/duckweed_pond/week1.sim"), 0);
    pumpUntil([] { return false; }, 100);
    EXPECT_EQ(pond->getGlobalTimestep(), 7);
    EXPECT_EQ(days(), std::vector<float>{7}) << "the run file holds day 7 alone";
    EXPECT_EQ(str(graph->getPlotNote()), "Run opened at day 7: a run file keeps no earlier days");
    EXPECT_GT(noteInk(), before + 20) << "the note is drawn in the plot";
    stepDays(3);
    // New days are added to the opened one, and days 0 to 6 stay missing.
    EXPECT_EQ(days(), (std::vector<float>{7, 8, 9, 10}));
    EXPECT_FALSE(graph->getPlotNote().IsEmpty()) << "the curve still starts at the opened day";

    ASSERT_EQ(perform("action=runsimulation*model=pond*mode=reset"), 0);
    ASSERT_EQ(settledTimestep(*app, pond), 0);
    pumpUntil([] { return false; }, 100);
    EXPECT_EQ(days(), std::vector<float>{0});
    EXPECT_EQ(str(graph->getPlotNote()), "");
}

// The buttons that change the pond's values move the controls that show
// them, and a restart keeps both as they are.
TEST_F(DemoLabTest, TheButtonsSetTheControlsThatShowThePondsValues)
{
    ZylModel::VisibleModel *pond = app->getModel("pond");
    auto *slider = dynamic_cast<vornik::ActionSlider *>(jovViewable::getViewableForId("GrowthSlider"));
    auto *field = dynamic_cast<vornik::ParameterTextEdit *>(jovViewable::getViewableForId("SnailBreedingField"));
    ASSERT_NE(pond, nullptr);
    ASSERT_NE(slider, nullptr);
    ASSERT_NE(field, nullptr);
    // What must hold after a button is pressed: both values of the pond, including the one the
    // button leaves alone.
    struct Press
    {
        const char *button;
        double growth;
        double breeding;
    };
    // The presses build on one another. More Snails has to keep the 0.3 that Fast Growth set, and
    // Restart has to keep 0.05 and 0.25, neither of which is what the lab starts with.
    for (const Press &press : {Press{"FastGrowthButton", 0.3, 0.1}, Press{"MoreSnailsButton", 0.3, 0.25},
                               Press{"SlowGrowthButton", 0.05, 0.25}, Press{"RestartButton", 0.05, 0.25}}) {
        demoButton(press.button)->simulateButtonPush(true, true, false, false);
        vornik::ActionManager::FlushAllQueues();
        ASSERT_TRUE(pumpUntil([&] { return !pond->isProcessingStep(); })) << press.button;
        // A second flush, since actions may have been queued while the model was still busy.
        vornik::ActionManager::FlushAllQueues();
        EXPECT_NEAR(pondParameter(pond, "DuckweedGrowth"), press.growth, 1e-6) << press.button;
        EXPECT_NEAR(pondParameter(pond, "SnailBreeding"), press.breeding, 1e-6) << press.button;
        // The pond and the controls are read separately. A button that sets the parameter without
        // moving the slider would pass the earlier lines and fail here.
        EXPECT_NEAR(slider->getSliderValue(), press.growth, 1e-6) << press.button;
        EXPECT_NEAR(field->getText().ToDouble(), press.breeding, 1e-6) << press.button;
    }
}

// The student leaves "Snail breeding" with Tab: a text that is no number
// (the field emptied, a lone "-" or ".") is refused as letters are, the
// breeding kept and shown again; a number is taken.
TEST_F(DemoLabTest, TheBreedingFieldLeftWithNoNumberIsRefused)
{
    ZylModel::VisibleModel *pond = app->getModel("pond");
    auto *field = dynamic_cast<vornik::ParameterTextEdit *>(jovViewable::getViewableForId("SnailBreedingField"));
    ASSERT_NE(pond, nullptr);
    ASSERT_NE(field, nullptr);
    // Sends a key press straight to the field, as the keyboard would. The text has to be given
    // along with the key code, because a line edit inserts the event's text and not its key.
    const auto press = [field](int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString &text = {}) {
        QKeyEvent event(QEvent::KeyPress, key, modifiers, text);
        QCoreApplication::sendEvent(field, &event);
    };
    const struct {
        const char *typed; // after Control-A; null: BackSpace empties the field
        double breeding;
        const char *shown;
    } cases[] = {
        {nullptr, 0.1, "0.10"}, {"-", 0.1, "0.10"}, {".", 0.1, "0.10"}, {"-.", 0.1, "0.10"},
        {"abc", 0.1, "0.10"},   {"0.3", 0.3, "0.30"},
    };
    QApplication::setActiveWindow(MainFrame::existingFrame());
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed ? c.typed : "(emptied)");
        // Sets the pond to 0.1 and then has the field show it, so every row starts from the same
        // state whatever the row before left behind. The order matters, as the second action reads
        // what the first has set.
        for (const char *action : {"action=setparameter*model=pond*parameterid=SnailBreeding*value=0.1",
                                   "action=updateparameteredit*model=pond*parameterid=SnailBreeding"
                                   "*editid=SnailBreedingField"})
            vornik::ActionManager::PerformAction(action, nullptr, false, vornik::ActionOrigin::Program);
        vornik::ActionManager::FlushAllQueues();
        ASSERT_EQ(str(field->getText()), "0.10");
        field->setFocus();
        ASSERT_TRUE(field->hasFocus());
        // Selects the whole text, so that the first key typed replaces 0.10 and does not add to
        // it.
        press(Qt::Key_A, Qt::ControlModifier);
        if (c.typed) {
            // Qt's codes for letters are those of the capitals, so an a is sent with the code of A
            // but with the text a. Digits, the dash and the point are the same in either case.
            for (const char key : std::string(c.typed))
                press(QChar(QLatin1Char(key)).toUpper().unicode(), Qt::NoModifier, QString(QLatin1Char(key)));
        } else {
            press(Qt::Key_Backspace);
            EXPECT_EQ(str(field->getText()), "");
        }
        // Leaving by Tab makes the field lose the focus in the ordinary way, and that is what
        // brings the typed text to the pond. The check on the focus below confirms that the key
        // really moved on.
        press(Qt::Key_Tab);
        vornik::ActionManager::FlushAllQueues();
        EXPECT_FALSE(field->hasFocus());
        EXPECT_NEAR(pondParameter(pond, "SnailBreeding"), c.breeding, 1e-6);
        EXPECT_EQ(str(field->getText()), c.shown);
    }
}

// The window grows: the page and the pond take the room, the pond stays
// square and whole, and moving through the scenes keeps the layout.
TEST_F(DemoLabTest, TheWindowResizesAndEveryScenesPondShowsWhole)
{
    MainFrame *frame = MainFrame::existingFrame();
    auto *landscape = dynamic_cast<vornik::Landscape *>(jovViewable::getViewableForId("PondView"));
    QWidget *page = widgetOf("PageColumn");
    ASSERT_NE(landscape, nullptr);
    ASSERT_NE(page, nullptr);
    QWidget *pond = landscape->getWidget();
    EXPECT_EQ(pond->size(), QSize(520, 520));
    EXPECT_EQ(page->size(), QSize(360, 600));

    // The whole site is in the view rectangle.
    auto pondShowsWhole = [&] {
        // The small allowance of 0.001 takes up rounding in the float positions, so that a view
        // exactly as large as the site still counts as showing all of it.
        const jovTools::jovRect view = landscape->getViewRect();
        const jovTools::jovRect site = landscape->getSiteBounds();
        return view.minPoint.x <= site.minPoint.x + 1e-3f && view.maxPoint.x >= site.maxPoint.x - 1e-3f
               && view.minPoint.y <= site.minPoint.y + 1e-3f && view.maxPoint.y >= site.maxPoint.y - 1e-3f;
    };
    // Pushes a button and answers whether the expected scene came up in time. The name is needed
    // because Next and Back lead to different scenes depending on where the student is.
    auto goTo = [](const char *button, const char *scene) {
        demoButton(button)->simulateButtonPush(true, true, false, false);
        vornik::ActionManager::FlushAllQueues();
        return pumpUntil([&] { return str(jovTools::jovDataHolder::getDataHolderValue("CurrentScene")) == scene; });
    };
    EXPECT_TRUE(pondShowsWhole()) << "Intro";
    ASSERT_TRUE(goTo("NextButton", "Sprouting"));
    ASSERT_TRUE(goTo("NextButton", "Counting"));
    pumpUntil([] { return false; }, 100);
    EXPECT_EQ(pond->size(), QSize(520, 520));
    EXPECT_TRUE(pondShowsWhole()) << "Counting";

    // The bars are added again, so that the panel itself grows from 900 by 600 to 1300 by 900.
    frame->resize(1300, 900 + frame->extraHeight());
    // The new layout may arrive some events later. The pond growing past its 520 is the sign that
    // it has, and the short pumping after it lets the sizes settle.
    ASSERT_TRUE(pumpUntil([&] { return pond->width() > 520; }, 5000));
    pumpUntil([] { return false; }, 100);
    EXPECT_EQ(pond->width(), pond->height()) << "a square pond";
    EXPECT_GT(page->height(), 600);
    EXPECT_GT(page->width(), 360);
    EXPECT_TRUE(pondShowsWhole()) << "Counting, larger";
    for (const char *id : kDemoButtons) {
        QWidget *button = widgetOf(id);
        ASSERT_NE(button, nullptr) << id;
        // The button's corner is translated into the window's coordinates first, because its own
        // position counts from its parent. A button pushed partly past the edge fails.
        EXPECT_TRUE(frame->rect().contains(QRect(button->mapTo(frame, QPoint(0, 0)), button->size()))) << id;
    }
    // Remembered in the enlarged window, so a scene change that fell back to the first sizes, 360
    // by 600 and 520 by 520, would be noticed.
    const QSize pageSize = page->size();
    const QSize pondSize = pond->size();
    ASSERT_TRUE(goTo("BackButton", "Sprouting"));
    pumpUntil([] { return false; }, 100);
    EXPECT_EQ(page->size(), pageSize) << "the scene keeps the layout's sizes";
    EXPECT_EQ(pond->size(), pondSize);
}

// The lab's own menus: Close quits, the help items show their texts; the
// status bar shows the scenes' hints.
TEST_F(DemoLabTest, TheLabsMenusDoWhatTheySayAndTheStatusBarShowsTheHints)
{
    MainFrame *frame = MainFrame::existingFrame();
    std::vector<std::string> titles;
    for (QAction *entry : frame->menuBar()->actions())
        if (entry->isVisible())
            titles.push_back(entry->text().toStdString());
    EXPECT_EQ(titles, (std::vector<std::string>{"File", "Help"}));
    // A menu that does not exist gives an empty list, so the comparison reports what is missing
    // and no null pointer is followed.
    auto itemsOf = [&](const char *menu) {
        std::vector<std::string> items;
        if (QMenu *found = frame->getMenu(menu))
            for (QAction *item : found->actions())
                items.push_back(item->text().toStdString());
        return items;
    };
    EXPECT_EQ(itemsOf("File"), (std::vector<std::string>{"Close"}));
    EXPECT_EQ(itemsOf("Help"), (std::vector<std::string>{"How to Use This Lab", "Version Info"}));

    {
        // Collects the alerts while it lives, so they can be read as texts in the order they were
        // raised. The block ends it before the next part, which needs the real message box.
        AlertLog alerts;
        frame->onCustomMenuItem("How to Use This Lab");
        frame->onCustomMenuItem("Version Info");
        vornik::ActionManager::FlushAllQueues();
        ASSERT_EQ(alerts.alerts.size(), 2u);
        EXPECT_NE(alerts.alerts[0].find("press Next"), std::string::npos) << alerts.alerts[0];
        // Titled "Version": the program's name (empty here) and its version.
        EXPECT_EQ(alerts.alerts[1], "Version|" + str(jovTools::jovProperty::getPropertyValue("app.name")) + " 2.7.2");
    }
    {
        // As the program shows it: the help opens over the lab window, its
        // text wrapped, wholly on the screen.
        jovTools::jovPromptSink *previous = jovTools::jovPrompt::sink();
        // Filled in by the dialog runner below while the box is open. The box is closed again
        // before the checks, so its geometry and parent have to be copied out.
        QRect box;
        QWidget *parent = nullptr;
        jovTools::jovMessageBoxPrompt::install();
        // Takes the place of waiting for the student: it shows the box, lets pending events lay it
        // out, notes what is needed and closes it. The geometry is read after the events because
        // the size is not final before them.
        jovTools::jovMessageBoxPrompt::setDialogRunner([&](QDialog &dialog) {
            dialog.show();
            QCoreApplication::processEvents();
            box = dialog.geometry();
            parent = dialog.parentWidget();
            dialog.close();
        });
        frame->onCustomMenuItem("How to Use This Lab");
        vornik::ActionManager::FlushAllQueues();
        // The runner refers to variables of this block, so it is taken away before they go. The
        // former sink is put back too, since both are shared by the whole program.
        jovTools::jovMessageBoxPrompt::setDialogRunner(nullptr);
        jovTools::jovPrompt::setSink(previous);
        EXPECT_EQ(parent, frame);
        EXPECT_TRUE(QGuiApplication::primaryScreen()->availableGeometry().contains(box))
            << box.x() << "," << box.y() << " " << box.width() << "x" << box.height();
        EXPECT_TRUE(frame->geometry().contains(box.center()));
    }
    // Besides counting, this refuses the quit that Close asks for. The window survives, and the
    // status bar can still be tested after it.
    QuitCounter counter;
    frame->onCustomMenuItem("Close");
    vornik::ActionManager::FlushAllQueues();
    EXPECT_EQ(counter.quits, 1);

    // Asks whether the bar would be visible within the window, which is a question about the bar's
    // own state.
    EXPECT_TRUE(frame->statusBar()->isVisibleTo(frame));
    demoButton("NextButton")->simulateButtonPush(true, true, false, false);
    vornik::ActionManager::FlushAllQueues();
    EXPECT_TRUE(pumpUntil(
        [&] { return frame->statusBar()->currentMessage() == QStringLiteral("Press Grow to let a week pass"); }));
}

namespace {

// A lab of one small panel beside the demo, started in place of it, with an
// output log column naming a species the pond lacks: its alert opens while
// the lab loads (and the window is hidden). The parameter: development mode.
class LoadAlertTest : public DemoLabTest, public ::testing::WithParamInterface<bool>
{
protected:
    // Only prepares the hook and then lets the base class start the program. The files must be
    // written in the hook because the copied labs folder exists only then, and the prompt must be
    // ready before loading begins, since the alert comes during it.
    void SetUp() override
    {
        beforeStart = [this](const QString &labs) {
            const QString root = QFileInfo(labs).path();
            const QString lab = root + "/labs/small_pond";
            ASSERT_TRUE(QDir().mkpath(lab + "/Section_0"));
            // The pond model is copied from the demo lab unchanged, so the species asked for in
            // the log column, Frog, is one it does not define.
            ASSERT_TRUE(QFile::copy(root + "/labs/duckweed_pond/model.xml", lab + "/model.xml"));
            writeText(lab + "/interface.xml",
                      "<Interface><FrameTitle>Small Pond</FrameTitle><Model><Id>pond</Id><Path>model.xml</Path></Model>"
                      + panelWithButton()
                      + "<OutputLog><Id>PondLog</Id><Model>pond</Model><OutputFile>" + root.toStdString()
                      + "/pond_log.txt</OutputFile><DataSources><Timestep/><IndividualTrait><Site>Pond</Site>"
                        "<Species>Frog</Species><Trait>Energy</Trait></IndividualTrait></DataSources></OutputLog>"
                        "</Interface>");
            // Replaces the copied properties, so that the program starts with the small lab. The
            // test's parameter decides the development mode here, before the program reads it.
            writeText(root + "/labs/jovProps.xml",
                      std::string("<jovProperties>")
                          + "<jovProperty><name>startup.lab</name><value>small_pond</value></jovProperty>"
                          + "<jovProperty><name>default.user</name><value>true</value></jovProperty>"
                          + "<jovProperty><name>dev.mode</name><value>" + (GetParam() ? "true" : "false")
                          + "</value></jovProperty></jovProperties>");
            // Kept so that TearDown can put it back; it has to be read before the message box
            // prompt is installed over it.
            previousSink = jovTools::jovPrompt::sink();
            jovTools::jovMessageBoxPrompt::install();
            // Shown as the program shows it, its event loop running, and answered.
            jovTools::jovMessageBoxPrompt::setDialogRunner([this](QDialog &dialog) {
                // Pumping events while the alert is open is the heart of the test: reports from
                // the platform about the window's earlier place get their chance to arrive in the
                // middle of the load.
                dialog.show();
                QCoreApplication::processEvents();
                auto *box = qobject_cast<QMessageBox *>(&dialog);
                // A dialog of another kind is noted as an empty text, so it still counts as an
                // alert and shows up in the checks.
                alerts.push_back(box ? box->text().toStdString() : std::string());
                dialog.accept();
            });
        };
        DemoLabTest::SetUp();
    }
    void TearDown() override
    {
        // The runner holds a pointer to this fixture, so it goes first. The prompt is restored
        // while the program still runs, and the base class ends the program last.
        jovTools::jovMessageBoxPrompt::setDialogRunner(nullptr);
        jovTools::jovPrompt::setSink(previousSink);
        DemoLabTest::TearDown();
    }
    // The button reaches from 300 to 380 across and from 260 to 288 down, close to the lower right
    // corner of the 400 by 300 panel. A window running off the screen there would take the button
    // with it.
    static std::string panelWithButton()
    {
        return "<MainPanel>" + screenRect(0, 0, 400, 300) + "<Button><ViewId>GoButton</ViewId><Text>Go</Text>"
               + screenRect(300, 260, 80, 28) + "</Button></MainPanel>";
    }
    // The assertion inside needs a function that returns nothing. On failure it leaves this helper
    // alone, and the caller goes on with its next line.
    static void writeText(const QString &path, const std::string &text)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
        file.write(text.c_str());
    }

    jovTools::jovPromptSink *previousSink = nullptr;
    std::vector<std::string> alerts;
};

// The window opens where the lab placed it, centred and wholly on the
// screen, though the platform's report of where the window stood before the
// load arrived while the alert was open.
TEST_P(LoadAlertTest, AnAlertWhileTheLabLoadsLeavesTheWindowCentredWhollyOnTheScreen)
{
    ASSERT_FALSE(alerts.empty());
    EXPECT_NE(alerts.front().find("Frog is not defined"), std::string::npos) << alerts.front();
    MainFrame *frame = MainFrame::existingFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->windowTitle(), "Small Pond");
    // Gives late reports from the platform time to be handled, so that a window moved by one of
    // them is measured where it ends up.
    pumpUntil([] { return false; }, 100);
    ASSERT_TRUE(frame->isVisible());
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const int height = 300 + frame->extraHeight();
    const int left = screen.width() / 2 - 200;
    const int top = screen.height() / 2 - height / 2;
    // Left, right, top and bottom of the window without its frame. On a 1920 by 1080 screen with
    // bars of 40 in all, the height is 340 and the expected text is 760,1160,370,710.
    EXPECT_EQ(edges(frame), std::to_string(left) + "," + std::to_string(left + 400) + "," + std::to_string(top) + ","
                                + std::to_string(top + height));
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect placed = frame->frameGeometry();
    // Uses the geometry with the frame, so the title bar has to be on the free part of the screen
    // as well.
    EXPECT_TRUE(available.contains(placed))
        << placed.x() << "," << placed.y() << " " << placed.width() << "x" << placed.height();
    QWidget *go = widgetOf("GoButton");
    ASSERT_NE(go, nullptr);
    EXPECT_TRUE(available.contains(QRect(go->mapToGlobal(QPoint(0, 0)), go->size())));
}

// Runs the test once with development mode off and once with it on.
INSTANTIATE_TEST_SUITE_P(DevelopmentModeAndNot, LoadAlertTest, ::testing::Bool());

} // namespace
