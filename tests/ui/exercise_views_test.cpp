// The exercise views and the lab tool commands: box-and-arrow diagrams drawn
// with the mouse, loaded, graded and exported; the commands for the
// nucleotide drawing, info windows, breeding tool windows and calculators.

#include "ModelRegistrySupport.h"
#include "LabWindowTestSupport.h"
#include "FolderHost.h"
#include "action/Action.h"
#include "action/ActionManager.h"
#include "action/Commands.h"
#include "app/functions/DataHolderFunctionEvaluator.h"
#include "app/functions/DataHolderFunctionServices.h"
#include "app/runtime/ViewToolkitConnection.h"
#include "jovTools/events/Listener.h"
#include "jovTools/events/ListenerEvent.h"
#include "jovTools/ui/jovSmartImage.h"
#include "jovTools/values/jovDataHolder.h"
#include "jovTools/values/jovProgramKeys.h"
#include "ui/exercise/BoxArrowDiagram.h"
#include "ui/commands/ViewCommands.h"
#include "ui/exercise/ExerciseViews.h"
#include "ui/infowindow/InfoWindow.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

using namespace labwindowtest;
using jovTools::jovDataHolder;
using jovTools::jovPosition;
using jovTools::jovSmartImage;
using vornik::BoxArrowDiagram;
using vornik::BoxConnection;

namespace exerciseviewstest {

// Runs an action text straight through the command table, without the action manager's queue. The
// origin says on whose behalf it runs, and the program is the default. The handler's own result
// comes back, so the tests can tell 0 from 1.
int perform(const std::string &text, vornik::ActionOrigin origin = vornik::ActionOrigin::Program)
{
    std::unique_ptr<vornik::Action> action(vornik::Action::actionFromUrl(jovString(text.c_str())));
    action->setOrigin(origin);
    const vornik::Command *command = vornik::Commands::find(action->getName());
    // The result -100 lies apart from the 0 and 1 the tests expect, so an unregistered command
    // cannot pass for a command that failed.
    if (!command || !command->handler)
        return -100;
    return command->handler(action.get());
}

std::string holder(const std::string &id)
{
    return str(jovDataHolder::getDataHolderValue(jovString(id.c_str())));
}

// Records the events of the names with their keys, sorted.
class Recorder : public jovTools::Listener
{
public:
    // The recorder listens for one event name across all models. Lines are added in the order the
    // events arrive, so back() is the latest one.
    explicit Recorder(const char *name) : jovTools::Listener(nullptr) { registerAsListener(name, "ALL_MODELS"); }
    void listen(ListenerEvent event, void *) override
    {
        // The id arrives in lower case whatever the case used for registering:
        // "ConfigureNucleotideDrawing" is recorded as "configurenucleotidedrawing".
        std::string line = str(event.getEventId());
        // The list of keys is fixed, and an argument that was not sent shows up as an empty value,
        // as in "Species= Index=". The expected texts depend on this order of keys.
        for (const char *key : {"Species", "Index", "SequenceName", "NucleotidesOn", "Landscape"})
            line += std::string(" ") + key + "=" + str(event.getArgumentValueForKey(key));
        events.push_back(line);
    }
    std::vector<std::string> events;
};

// Each test builds its diagram through make() or makeABC(), works on it with the mouse helpers or
// with action texts, and reads the outcome through connections(), holder() or rendered pixels. The
// temporary folder holds the box pictures and also serves as the save folder.
class ExerciseViewsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        vornik::installExerciseViews();
        ASSERT_TRUE(dir.isValid());
        // Boxes are 40 x 40: frame 0 red, frame 1 blue.
        for (const char *name : {"up", "down"}) {
            QImage image(40, 40, QImage::Format_ARGB32);
            // Plain colours let a test read the current frame of a box from one rendered pixel.
            image.fill(QString(name) == "up" ? Qt::red : Qt::blue);
            ASSERT_TRUE(image.save(dir.filePath(QString(name) + ".png")));
        }
        // This hook and the menu hook below capture the fixture, so no diagram may call them once
        // the fixture is gone. TearDown destroys the diagram first.
        BoxArrowDiagram::sSaveFolder = [this] { return jovString(dir.path()); };
        // Stands in for the context menu, which would otherwise wait for a user. It notes the
        // first option offered, or "" for an empty menu, and then chooses menuChoice if the test
        // has set one.
        BoxArrowDiagram::sRunMenu = [this](BoxArrowDiagram *diagram, const QPoint &, const std::vector<jovString> &o) {
            menus.push_back(o.empty() ? std::string() : str(o.front()));
            if (!menuChoice.empty())
                diagram->chooseContextMenuOption(jovString(menuChoice.c_str()));
        };
    }
    void TearDown() override
    {
        // The diagram was built with the shared drawing tool, so it has to go before that tool is
        // released.
        diagram.reset();
        vornik::uninstallExerciseViews();
        vornik::DrawTool::release();
        jovViewable::clearViewables();
        jovDataHolder::clearAllDataHolders();
    }

    // The coordinates are passed as texts because their form carries meaning: "0.25" is a fraction
    // of the diagram's size, while "-100" is the pixel 100. "up" is written first and so becomes
    // frame 0. Without a shape the Shape element is left out altogether.
    std::string box(const char *id, const std::string &x, const std::string &y, const char *shape = nullptr)
    {
        const std::string up = dir.filePath("up.png").toStdString();
        const std::string down = dir.filePath("down.png").toStdString();
        // The image names start with the box id, as in "Aup" and "Adown", so two boxes do not
        // share a name in the drawing tool.
        return std::string("<Box><Id>") + id + "</Id><Position><X>" + x + "</X><Y>" + y + "</Y></Position>"
               + (shape ? std::string("<Shape>") + shape + "</Shape>" : std::string()) + "<Image><File>" + up
               + "</File><Name>" + id + "up</Name></Image><Image><File>" + down + "</File><Name>" + id
               + "down</Name></Image></Box>";
    }
    // A style with no further content takes its values from the defaults, such as the connection
    // width of 4 that the export test reads back.
    static std::string style(const char *id, const std::string &more = std::string())
    {
        return std::string("<BoxArrowStyle><Id>") + id + "</Id>" + more + "</BoxArrowStyle>";
    }
    // A 400 x 300 diagram "D" of the content.
    BoxArrowDiagram *make(const std::string &content)
    {
        std::unique_ptr<jovXMLElement> element =
            xml("<BoxArrowDiagram><ViewId>D</ViewId>" + screenRect(0, 0, 400, 300) + content + "</BoxArrowDiagram>");
        // The old diagram is destroyed before the new one is built. A single reset(new ...) would
        // construct the second "D" while the first still existed, and the old one's destructor
        // would run after the new one's constructor.
        diagram.reset();
        diagram.reset(new BoxArrowDiagram(nullptr, vornik::DrawTool::getDrawTool(), element.get()));
        return diagram.get();
    }
    // The three boxes A (100, 100), B (300, 100), C (200, 250), two styles.
    BoxArrowDiagram *makeABC(const std::string &more = std::string())
    {
        // "thin" comes first and is therefore the current style of a fresh diagram. The boxes lie
        // far enough apart for a point such as (200, 100) to be on the line from A to B and in no
        // box.
        return make(style("thin", "<ConnectionWidth>3</ConnectionWidth>") + style("thick") + box("A", "-100", "-100")
                    + box("B", "-300", "-100") + box("C", "-200", "-250") + more);
    }
    jovSmartImage *boxOf(const char *id) { return diagram->getBoxForId(id); }
    // A diagram file below the folder with one box "P" whose click and
    // running timer each perform a process start.
    QString writePlanted(const QString &name)
    {
        const QString file = dir.filePath(name);
        // The diagrams go into folders that do not exist yet, such as "boxarrow" or
        // "base/labs/pond".
        EXPECT_TRUE(QDir().mkpath(QFileInfo(file).absolutePath()));
        QFile out(file);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        const std::string planted = box("P", "-50", "-50");
        // The text from box() ends in "</Box>", which is six characters long. Cutting them off
        // leaves the element open for the timer and the two actions, and the text below closes it
        // again. A change to the end of box() must be matched here.
        out.write(("<BoxArrowDiagram>" + planted.substr(0, planted.size() - 6)
                   + "<Timer><IntervalMillis>600000</IntervalMillis><StartRunning>true</StartRunning></Timer>"
                     "<SequenceAction><Action>action=runprocess*cmd=tick</Action></SequenceAction>"
                     "<MouseUpAction><Action>action=runprocess*cmd=click</Action></MouseUpAction></Box>"
                     "</BoxArrowDiagram>")
                      .c_str());
        return file;
    }
    void connect(const char *from, const char *to)
    {
        // Adds an arrow without the mouse. The style passed is a default one, yet the arrow ends
        // up with the diagram's current style: the right-click test lists such an arrow as
        // "A>C:thin".
        ASSERT_TRUE(diagram->addConnection(BoxConnection(boxOf(from), boxOf(to), vornik::BoxArrowStyle())));
    }
    // Lists the arrows as "source>target:style". The list is sorted, so the expected values do not
    // depend on the order in which the diagram keeps its connections.
    std::vector<std::string> connections()
    {
        std::vector<BoxConnection> list;
        diagram->getExistingBoxConnections(list);
        std::vector<std::string> out;
        for (const BoxConnection &c : list)
            out.push_back(str(c.source->getId()) + ">" + str(c.target->getId()) + ":" + str(c.style.id));
        std::sort(out.begin(), out.end());
        return out;
    }
    void mouse(QEvent::Type type, QPoint at, Qt::MouseButton button = Qt::LeftButton)
    {
        // During a release the button is already up, so it is named as the button of the event but
        // not among those held down, which is how Qt reports it.
        const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
        QMouseEvent event(type, at, diagram->mapToGlobal(at), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(diagram.get(), &event);
    }
    // A full drag with one stop halfway. From (100, 100) to (300, 100) the stop is (200, 100),
    // which lies in no box, so the diagram also sees the pointer cross empty space.
    void dragLine(QPoint from, QPoint to)
    {
        mouse(QEvent::MouseButtonPress, from);
        mouse(QEvent::MouseMove, (from + to) / 2);
        mouse(QEvent::MouseMove, to);
        mouse(QEvent::MouseButtonRelease, to);
    }
    QImage render()
    {
        // The image has the diagram's own size, so image pixels and diagram coordinates are the
        // same.
        QImage image(400, 300, QImage::Format_ARGB32);
        image.fill(Qt::white);
        diagram->render(&image);
        return image;
    }

    QTemporaryDir dir;
    std::unique_ptr<BoxArrowDiagram> diagram;
    std::vector<std::string> menus;
    std::string menuChoice;
};

TEST_F(ExerciseViewsTest, BoxesArePlacedInPixelsAndShapesReadInLowerCase)
{
    // The diagram is 400 x 300, so the fractions 0.25 and 0.5 put A at (100, 150), and the
    // negative numbers put B at pixel (40, 60). "CiRcLe" and "NONE" are recognised in spite of
    // their case.
    make(style("s") + box("A", "0.25", "0.5", "CiRcLe") + box("B", "-40", "-60", "NONE") + box("C", "0", "0", "oval")
         + box("E", "0", "0"));
    ASSERT_EQ(diagram->getSmartImages().size(), 4u);
    const jovPosition a = boxOf("A")->getPosition();
    EXPECT_EQ(a.x, 100.0f);
    EXPECT_EQ(a.y, 150.0f);
    const jovPosition b = boxOf("B")->getPosition();
    EXPECT_EQ(b.x, 40.0f);
    EXPECT_EQ(b.y, 60.0f);
    // The stored element is rewritten as well: it now says 100 where the file said 0.25. An export
    // is made in pixels because of this.
    EXPECT_EQ(str(diagram->getBoxElement(boxOf("A"))->getFirstChild("Position")->getChildValue("X")), "100");
    EXPECT_EQ(str(diagram->getBoxElement(boxOf("A"))->getFirstChild("Position")->getChildValue("Y")), "150");
    EXPECT_EQ(str(diagram->getBoxElement(boxOf("B"))->getFirstChild("Position")->getChildValue("X")), "40");
    EXPECT_EQ(diagram->getBoxShape(boxOf("A")), vornik::BoxShapeCircle);
    EXPECT_EQ(diagram->getBoxShape(boxOf("B")), vornik::BoxShapeNone);
    // A shape name the diagram does not know falls back to the rectangle, as does a box without a
    // Shape element.
    EXPECT_EQ(diagram->getBoxShape(boxOf("C")), vornik::BoxShapeRectangle);
    EXPECT_EQ(diagram->getBoxShape(boxOf("E")), vornik::BoxShapeRectangle);
    EXPECT_EQ(holder("D.ConnectionStyle"), "s") << "the first style is current";
    EXPECT_TRUE(diagram->isViewableType("BoxArrowDiagram"));
}

TEST_F(ExerciseViewsTest, ArrowsAreDrawnWithTheMouseBetweenDifferentBoxes)
{
    makeABC();
    // Same box, empty space: nothing, every box back at frame 0.
    dragLine({100, 100}, {105, 105});
    // The first drag ends at (105, 105), still inside A, and this one ends at (200, 20), where
    // there is no box. Both must leave the boxes at frame 0, or a box would stay highlighted after
    // a failed drag.
    dragLine({100, 100}, {200, 20});
    EXPECT_TRUE(connections().empty());
    for (jovSmartImage *image : diagram->getSmartImages())
        EXPECT_EQ(image->getCurrentImageIndex(), 0);

    // While dragging, the box under the pointer shows frame 1.
    mouse(QEvent::MouseButtonPress, {100, 100});
    // The press alone already switches the source box to frame 1, before the pointer has moved.
    EXPECT_EQ(boxOf("A")->getCurrentImageIndex(), 1);
    mouse(QEvent::MouseMove, {300, 100});
    EXPECT_EQ(boxOf("B")->getCurrentImageIndex(), 1);
    EXPECT_EQ(boxOf("C")->getCurrentImageIndex(), 0);
    mouse(QEvent::MouseButtonRelease, {300, 100});
    EXPECT_EQ(connections(), std::vector<std::string>{"A>B:thin"});
    EXPECT_EQ(boxOf("A")->getCurrentImageIndex(), 0);
    EXPECT_EQ(boxOf("B")->getCurrentImageIndex(), 0);

    // A to B again in another style: one connection, the new style.
    jovDataHolder::setDataHolderValue("D.ConnectionStyle", "thick");
    // The style is chosen through the data holder named after the view id, here
    // "D.ConnectionStyle", and it is read for the arrow being drawn. Drawing the same pair again
    // restyles the existing arrow and adds no second one.
    dragLine({100, 100}, {300, 100});
    EXPECT_EQ(connections(), std::vector<std::string>{"A>B:thick"});

    // An unknown style makes arrows impossible until a known one is named.
    jovDataHolder::setDataHolderValue("D.ConnectionStyle", "none");
    dragLine({100, 100}, {200, 250});
    EXPECT_EQ(connections(), std::vector<std::string>{"A>B:thick"});
    jovDataHolder::setDataHolderValue("D.ConnectionStyle", "thin");
    dragLine({100, 100}, {200, 250});
    EXPECT_EQ(connections(), (std::vector<std::string>{"A>B:thick", "A>C:thin"}));

    // The arrow lies over the background between the boxes.
    const QImage image = render();
    // (200, 100) is the middle of the arrow from A to B, drawn in black by default.
    EXPECT_EQ(image.pixelColor(200, 100), QColor(Qt::black));
    // (200, 60) lies 40 pixels above the arrow and (390, 10) far from every box and arrow.
    // Comparing the two shows background at both without fixing its colour here.
    EXPECT_EQ(image.pixelColor(200, 60), image.pixelColor(390, 10)) << "the background";
    // Red is frame 0, so the drags before have left A with its normal picture.
    EXPECT_EQ(image.pixelColor(100, 100), QColor(Qt::red));
}

TEST_F(ExerciseViewsTest, OneWayConnectionsKeepOnlyTheLastDirection)
{
    makeABC("<OneWayConnections>true</OneWayConnections>");
    dragLine({100, 100}, {300, 100});
    // The opposite arrow removes A to B instead of being refused: with one-way connections the
    // direction drawn last wins.
    dragLine({300, 100}, {100, 100});
    EXPECT_EQ(connections(), std::vector<std::string>{"B>A:thin"});
    // A new diagram starts without connections and without the one-way setting, and there both
    // directions can exist side by side.
    makeABC();
    dragLine({100, 100}, {300, 100});
    dragLine({300, 100}, {100, 100});
    EXPECT_EQ(connections(), (std::vector<std::string>{"A>B:thin", "B>A:thin"}));
}

TEST_F(ExerciseViewsTest, CurvesBelowTheThresholdAreStraight)
{
    // A and B on one line: a straight arrow covers the midpoint, an arc
    // (either way) leaves it and bulges to one side.
    struct Case
    {
        // The text of the ConnectionCurve element. The sign chooses the side the arc bulges to,
        // and a value as small as 0.005 is drawn as a straight line.
        const char *curve;
        bool straight;
    };
    for (const Case &c : {Case{"0.005", true}, Case{"0.5", false}, Case{"-0.5", false}}) {
        // The connection comes from the XML here and names its boxes by id. A and B share the
        // height 150, so a straight arrow passes through (200, 150).
        make(style("s", std::string("<ConnectionCurve>") + c.curve + "</ConnectionCurve>") + box("A", "-100", "-150")
             + box("B", "-300", "-150") + "<Connection><Box1>A</Box1><Box2>B</Box2></Connection>");
        const QImage image = render();
        // The pixel check is compared with the expected flag, so one line covers both outcomes:
        // black for the straight arrow and some other colour for the two arcs.
        EXPECT_EQ(image.pixelColor(200, 150) == QColor(Qt::black), c.straight) << c.curve;
    }
}

TEST_F(ExerciseViewsTest, ARightClickOnAnArrowDeletesExactlyThatArrow)
{
    makeABC();
    connect("A", "B");
    connect("A", "C");
    // The point is the middle of A to B. The arrow from A to C starts at the same box but runs
    // down to (200, 250), well away from it.
    EXPECT_EQ(str(diagram->getConnectionAtPoint(jovPosition(200, 100)).target->getId()), "B");
    // Where no arrow lies the answer is a connection with a null source, so a caller has to test
    // the source before using it.
    EXPECT_EQ(diagram->getConnectionAtPoint(jovPosition(200, 30)).source, nullptr);
    menuChoice = "Delete Connection";
    // The right button goes through the same press and release as a drag. The menu hook answers
    // with menuChoice, so the deletion happens before these calls return.
    mouse(QEvent::MouseButtonPress, {200, 100}, Qt::RightButton);
    mouse(QEvent::MouseButtonRelease, {200, 100}, Qt::RightButton);
    EXPECT_EQ(menus, std::vector<std::string>{"Delete Connection"});
    // Exactly one menu was offered, and the other arrow from A is still there with its style.
    EXPECT_EQ(connections(), std::vector<std::string>{"A>C:thin"});
}

// What a page could have written is the page's, whoever opens it: the boxes
// of a diagram file a page loads, or one that lies where pages write files
// (the save folder, whose "boxarrow" the Open dialog starts in), perform
// their actions as the page's, on a click and from their running timers;
// the lab's own diagram in its module folder, loaded by the lab, stays the
// lab's, also beside a page's boxes.
TEST_F(ExerciseViewsTest, BoxesFromWhereAPageWritesActAsThePagesWhoeverLoadsThem)
{
    testsupport::FolderHost host;
    host.saveDir = jovString(dir.path());
    // The base folder lies inside the save folder here, so the module's diagram is below both. It
    // still has to count as the lab's, which means that the module folders must be told apart from
    // the save folder around them.
    host.baseDir = jovString(dir.filePath("base"));
    vornik::ActionManager::setHost(&host);
    const QString saved = writePlanted("boxarrow/mine.xml");
    const QString own = writePlanted("base/labs/pond/diagram.xml");
    PerformedActions lab;
    std::vector<std::string> asPage;
    // Stands in for the performer of actions from outside. What arrives here was performed as the
    // page's, and what lands in lab.actions was performed as the lab's, so the two lists together
    // tell who acted.
    jovViewable::services().performOutsideAction = [&asPage](const jovString &action, vornik::ActionQueueKey *) {
        asPage.push_back(str(action));
        return 0;
    };
    // Clicks on every box and one tick of every box's timer: who performed them.
    auto act = [&]() {
        lab.actions.clear();
        asPage.clear();
        for (jovSmartImage *box : diagram->getSmartImages()) {
            EXPECT_TRUE(box->isTimerRunning());
            box->onMouseUp(jovPosition(50, 50), false, false, nullptr);
            // The tick is triggered by hand because the planted interval is ten minutes.
            box->onTimerExpired();
        }
    };
    // The click comes before the tick because act() performs them in that order.
    const std::vector<std::string> oneBox{"action=runprocess*cmd=click", "action=runprocess*cmd=tick"};
    auto load = [](const QString &file, bool clear, vornik::ActionOrigin origin) {
        return perform("action=loadboxarrow*diagram=D*clearboxes=" + std::string(clear ? "true" : "false")
                           + "*file=" + file.toStdString(),
                       origin);
    };

    makeABC();
    // The boxes are the lab's in just one of the four cases: the module's diagram opened from the
    // lab's own view. Either a file from where pages write or a page as the one who loads it is
    // enough to make them the page's.
    const struct
    {
        // The struct holds references, so saved and own must stay alive and unchanged while the
        // table is in use.
        const QString &file;
        vornik::ActionOrigin origin;
        bool pages;
    } cases[] = {
        {saved, vornik::ActionOrigin::View, true},
        {saved, vornik::ActionOrigin::Page, true},
        {own, vornik::ActionOrigin::Page, true},
        {own, vornik::ActionOrigin::View, false},
    };
    for (const auto &c : cases) {
        const std::string label = c.file.toStdString() + " by " + vornik::actionOriginName(c.origin);
        EXPECT_EQ(load(c.file, true, c.origin), 0) << label;
        ASSERT_EQ(diagram->getSmartImages().size(), 1u) << label;
        act();
        EXPECT_EQ(c.pages ? asPage : lab.actions, oneBox) << label;
        EXPECT_TRUE((c.pages ? lab.actions : asPage).empty()) << label;
        // The mark sits on the box that was read from the file. The diagram itself belongs to the
        // lab's interface and keeps that origin whatever is loaded into it.
        EXPECT_EQ(diagram->getSmartImages()[0]->isFromOutside(), c.pages) << label;
        EXPECT_FALSE(diagram->isFromOutside()) << label;
    }

    // A diagram added to boxes already there: each box keeps the origin of
    // the file it was read from, in either order, and so does the lab's
    // diagram left alone once its boxes are cleared.
    const struct
    {
        const QString &first;
        // An empty name means that no second file is loaded. The temporary QString() bound to this
        // reference lives as long as the array because the braces initialise an aggregate; with a
        // constructor taking a reference it would be gone at once.
        const QString &added;
        // One word for each box in the diagram's order, with the boxes of the first file before
        // those of the added one.
        const char *origins;
    } mixed[] = {
        {own, saved, "lab page"},
        {saved, own, "page lab"},
        {saved, QString(), "page"},
        {own, QString(), "lab"},
    };
    for (const auto &m : mixed) {
        const std::string label = m.first.toStdString() + " + " + m.added.toStdString();
        // Loading with clearboxes=true makes every round start from the first file alone, so no
        // box of the round before can change the answer.
        EXPECT_EQ(load(m.first, true, vornik::ActionOrigin::View), 0) << label;
        if (!m.added.isEmpty()) {
            EXPECT_EQ(load(m.added, false, vornik::ActionOrigin::View), 0) << label;
        }
        std::string origins;
        for (jovSmartImage *box : diagram->getSmartImages()) {
            lab.actions.clear();
            asPage.clear();
            box->onMouseUp(jovPosition(50, 50), false, false, nullptr);
            box->onTimerExpired();
            // A box counts as the page's or the lab's when one list holds both of its actions and
            // the other is empty. Every other split reads "both", which matches none of the
            // expected texts.
            const char *who = asPage == oneBox && lab.actions.empty()   ? "page"
                              : lab.actions == oneBox && asPage.empty() ? "lab"
                                                                        : "both";
            origins += (origins.empty() ? "" : " ") + std::string(who);
        }
        EXPECT_EQ(origins, m.origins) << label;
        EXPECT_FALSE(diagram->isFromOutside()) << label;
    }

    // The performer refers to a local vector and the host is a local object, so neither may stay
    // installed after the test.
    jovViewable::services().performOutsideAction = nullptr;
    vornik::ActionManager::setHost(nullptr);
}

// The id of a box from where pages write is a page's text: a tag in it,
// read through the lab's grading holders or the connections function,
// acts with a page's limits and moves no folder the program keeps; the ids
// of the lab's own diagram expand as the lab's.
TEST_F(ExerciseViewsTest, IdsOfBoxesFromWhereAPageWritesStayThePagesData)
{
    namespace programkeys = jovTools::programkeys;
    testsupport::FolderHost host;
    host.saveDir = jovString(dir.path());
    host.baseDir = jovString(dir.filePath("base"));
    vornik::ActionManager::setHost(&host);
    vornik::DataHolderFunctionEvaluator evaluator;
    jovDataHolder::sDataHolderFunctionEvaluator = &evaluator;
    // The id is itself a data holder tag. If it is expanded, JoinStrings writes the "elsewhere"
    // path into the holder DownloadDir, so a change of that holder proves that the tag ran and
    // with what rights.
    const std::string planted = "$$_JoinStrings{strings=" + dir.filePath("elsewhere").toStdString() + ",dh=DownloadDir}_$$";
    const auto write = [&](const QString &name) {
        const QString file = dir.filePath(name);
        EXPECT_TRUE(QDir().mkpath(QFileInfo(file).absolutePath()));
        QFile out(file);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        // The connection leads to A, which is not in this file. It resolves because the file is
        // added to the three boxes of makeABC().
        out.write(("<BoxArrowDiagram>" + box(planted.c_str(), "-50", "-50") + "<Connection><Box1>" + planted
                   + "</Box1><Box2>A</Box2></Connection></BoxArrowDiagram>")
                      .c_str());
        return file;
    };
    const QString saved = write("boxarrow/ids.xml");
    const QString own = write("base/labs/pond/ids.xml");
    const jovString home(dir.filePath("home"));
    const struct
    {
        const QString &file;
        const char *lab; // what the lab reads
        bool moves;
    } cases[] = {
        {saved, "g_incorrect", false},
        {saved, "BoxArrowDiagramConnections{id=D}", false},
        {own, "g_incorrect", true},
        {own, "BoxArrowDiagramConnections{id=D}", true},
    };
    // The refusals expected in this test are written to stderr. They are captured and thrown away
    // so that they do not clutter the test output.
    testing::internal::CaptureStderr();
    for (const auto &c : cases) {
        const std::string label = c.file.toStdString() + " " + c.lab;
        makeABC();
        EXPECT_EQ(perform("action=loadboxarrow*diagram=D*clearboxes=false*file=" + c.file.toStdString(),
                          vornik::ActionOrigin::View),
                  0)
            << label;
        // The three boxes of makeABC() stay, and the file adds the one with the tag as its id.
        ASSERT_EQ(diagram->getSmartImages().size(), 4u) << label;
        // The drawn arrow from the planted box to A is not in the solution A>B, so grading puts
        // the planted id into "g_incorrect". This is how the tag gets into a holder that the lab
        // reads.
        EXPECT_EQ(perform("action=evaluateboxarrow*diagram=D*dhbase=g*solution=A>B", vornik::ActionOrigin::View), 0)
            << label;
        // The holder is put back right before the read, so a change seen afterwards comes from
        // this read and not from the load, the grading or the case before.
        programkeys::setHolder("DownloadDir", home);
        // The value itself is of no interest. What matters is whether reading it moved the folder.
        jovDataHolder::getDataHolderValue(c.lab);
        EXPECT_EQ(programkeys::holder("DownloadDir") != home, c.moves) << label;
    }
    testing::internal::GetCapturedStderr();
    programkeys::setHolder("DownloadDir", "");
    // The evaluator and the host are locals, so the global pointers to them must be cleared before
    // they go.
    jovDataHolder::sDataHolderFunctionEvaluator = nullptr;
    vornik::ActionManager::setHost(nullptr);
}

// The lab's own control opens a diagram a page left in the save folder: the
// timer of its box runs, and what the timer performs is refused as a page's
// action is, with the refusal said; the same diagram in the lab's module
// folder runs its timer's action.
TEST_F(ExerciseViewsTest, TheTimerOfABoxAPageLeftStartsNothing)
{
    testsupport::FolderHost host;
    host.saveDir = jovString(dir.path());
    host.baseDir = jovString(dir.filePath("base"));
    vornik::ActionManager::setHost(&host);
    vornik::ActionManager::Init();
    vornik::installViewToolkit();
    const vornik::Command *row = vornik::Commands::find("runprocess");
    // The command may or may not be registered already. A copy is kept because the row is replaced
    // below, and it is put back at the end if there was one.
    const std::unique_ptr<vornik::Command> kept(row ? new vornik::Command(*row) : nullptr);
    std::vector<std::string> started;
    // The replacement starts no process. It notes the origin and the argument, so that "view tick"
    // stands for the timer's action performed on behalf of the lab's view.
    vornik::Commands::add({{"runprocess", [&started](vornik::Action *action) {
                                started.push_back(std::string(vornik::actionOriginName(action->getOrigin())) + " "
                                                  + str(action->getArgumentValue("cmd", true)));
                                return 0;
                            }}});
    const QString saved = writePlanted("boxarrow/mine.xml");
    const QString own = writePlanted("base/labs/pond/diagram.xml");
    makeABC();

    testing::internal::CaptureStderr();
    EXPECT_EQ(perform("action=loadboxarrow*diagram=D*clearboxes=true*file=" + saved.toStdString(),
                      vornik::ActionOrigin::View),
              0);
    ASSERT_NE(boxOf("P"), nullptr);
    // The timer of a page's box is allowed to run. The refusal comes later, when the action of the
    // tick is performed.
    EXPECT_TRUE(boxOf("P")->isTimerRunning());
    boxOf("P")->onTimerExpired();
    const std::string lines = testing::internal::GetCapturedStderr();
    // The handler must not be reached at all, and the line on stderr must name the page as the
    // origin and give the reason.
    EXPECT_TRUE(started.empty()) << ::testing::PrintToString(started);
    EXPECT_NE(lines.find("Action refused (page): runprocess: a page may not start processes"), std::string::npos)
        << lines;

    EXPECT_EQ(perform("action=loadboxarrow*diagram=D*clearboxes=true*file=" + own.toStdString(),
                      vornik::ActionOrigin::View),
              0);
    ASSERT_NE(boxOf("P"), nullptr);
    boxOf("P")->onTimerExpired();
    // The same planted text does reach the handler from the module folder. The entry also shows
    // that the refused tick before added nothing.
    EXPECT_EQ(started, std::vector<std::string>{"view tick"});

    // The diagram goes first, while the services its boxes use are still installed. After that
    // come the replaced command, the services and registrations, and the action manager before its
    // host.
    diagram.reset();
    vornik::Commands::remove("runprocess");
    // The replacement has to be removed before this, so that the kept row does not meet a second
    // one of the same name.
    if (kept)
        vornik::Commands::add({*kept});
    jovViewable::services() = jovTools::jovViewableServices();
    jovTools::jovView::extensions() = jovTools::jovViewExtensions();
    vornik::LabParts::remove("view registry");
    vornik::QuitReleases::remove("view renderer factory");
    vornik::ActionManager::Release();
    vornik::ActionManager::setHost(nullptr);
}

// A diagram that is the page's (loaded by a page, or by the lab from where a
// page writes files) is read as pages read files, with the pictures its
// boxes name: a picture of the user's own outside the folders pages read in
// is not read, nor is a page's diagram file outside them; the lab's own
// diagram in its module folder shows what it names.
TEST_F(ExerciseViewsTest, DiagramsFromOutsideReadOnlyWherePagesRead)
{
    // A second temporary folder that the host does not name, so it is neither a module folder, the
    // shared labs folder nor the save folder.
    QTemporaryDir elsewhere;
    QImage photo(40, 40, QImage::Format_ARGB32);
    photo.fill(Qt::green);
    const QString mine = elsewhere.filePath("photo.png");
    ASSERT_TRUE(photo.save(mine));
    testsupport::FolderHost host;
    host.saveDir = jovString(dir.path());
    host.baseDir = jovString(dir.filePath("base"));
    host.runningModules = {jovString(dir.filePath("base/labs/pond"))};
    vornik::ActionManager::setHost(&host);
    const auto write = [](const QString &file, const std::string &content) {
        EXPECT_TRUE(QDir().mkpath(QFileInfo(file).absolutePath()));
        QFile out(file);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(("<BoxArrowDiagram>" + content + "</BoxArrowDiagram>").c_str());
    };
    // "Ok" takes its pictures from the save folder and "Mine" names the photo outside it. The path
    // is also used as the image name, so the drawing tool can be asked later whether it knows the
    // picture.
    const std::string boxes = box("Ok", "-100", "-100") + "<Box><Id>Mine</Id><Position><X>-300</X><Y>-100</Y>"
                              "</Position><Image><File>" + mine.toStdString() + "</File><Name>" + mine.toStdString()
                              + "</Name></Image></Box>";
    const QString saved = dir.filePath("boxarrow/pictures.xml");
    const QString own = dir.filePath("base/labs/pond/pictures.xml");
    const QString outside = elsewhere.filePath("diagram.xml");
    for (const QString &file : {saved, own, outside})
        write(file, boxes);
    makeABC();

    testing::internal::CaptureStderr();
    EXPECT_EQ(perform("action=loadboxarrow*diagram=D*clearboxes=true*file=" + outside.toStdString(),
                      vornik::ActionOrigin::Page),
              1);
    // The refused load leaves the three boxes in place although clearboxes was asked for, so the
    // refusal comes before the clearing.
    EXPECT_EQ(diagram->getSmartImages().size(), 3u);
    for (vornik::ActionOrigin origin : {vornik::ActionOrigin::View, vornik::ActionOrigin::Page}) {
        // Both origins end with the same two boxes and differ in the result. A page gets 1 here,
        // while its load of a diagram from this folder gave 0 in the earlier test, where the
        // pictures lay in the folder too.
        EXPECT_EQ(perform("action=loadboxarrow*diagram=D*clearboxes=true*file=" + saved.toStdString(), origin),
                  origin == vornik::ActionOrigin::Page ? 1 : 0);
        ASSERT_NE(boxOf("Ok"), nullptr);
        ASSERT_NE(boxOf("Mine"), nullptr);
        EXPECT_EQ(boxOf("Ok")->getFrameCount(), 2);
        // A refused picture costs the box its frame but not its place in the diagram: "Mine"
        // exists with 0 frames, while "Ok" has both of its own.
        EXPECT_EQ(boxOf("Mine")->getFrameCount(), 0);
    }
    const std::string lines = testing::internal::GetCapturedStderr();
    EXPECT_NE(lines.find("Action refused (page): loadboxarrow: a page reads files only inside the lab's module "
                         "folders, the shared labs folder and the save folder: " + outside.toStdString()),
              std::string::npos)
        << lines;
    EXPECT_NE(lines.find("Read refused (page): a page reads files only inside the lab's module folders, the "
                         "shared labs folder and the save folder: " + mine.toStdString()),
              std::string::npos)
        << lines;
    // The drawing tool is shared by all diagrams. The refused picture must not be registered there
    // under its name either, or another view could show it by that name.
    EXPECT_TRUE(vornik::DrawTool::getDrawTool()->getImagePathForImage(jovString(mine)).IsEmpty());

    EXPECT_EQ(perform("action=loadboxarrow*diagram=D*clearboxes=true*file=" + own.toStdString(),
                      vornik::ActionOrigin::View),
              0);
    ASSERT_NE(boxOf("Mine"), nullptr);
    // The module's diagram opened by the lab reads the same photo, so the limit follows from the
    // origin of the diagram and not from the picture.
    EXPECT_EQ(boxOf("Mine")->getFrameCount(), 1);
    vornik::ActionManager::setHost(nullptr);
}

TEST_F(ExerciseViewsTest, LoadingFromFilesClearsAsAskedAndAsksForOtherNames)
{
    makeABC();
    connect("A", "B");
    const QString file = dir.filePath("more.xml");
    {
        // The inner block closes the file, so its content is on disk before the command reads it.
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        // C is a box of the diagram and not of this file, so the first connection can be made only
        // while the old boxes are kept. The second names a box that does not exist and is skipped.
        out.write(("<BoxArrowDiagram>" + box("E", "-50", "-50")
                   + "<Connection><Box1>E</Box1><Box2>C</Box2><Style>thick</Style></Connection>"
                     "<Connection><Box1>E</Box1><Box2>Nobody</Box2></Connection></BoxArrowDiagram>")
                      .c_str());
    }
    EXPECT_EQ(perform("action=loadboxarrow*diagram=D*clearconnections=true*clearboxes=false*file="
                      + file.toStdString()),
              0);
    EXPECT_EQ(diagram->getSmartImages().size(), 4u) << "boxes kept, the file's added";
    // The arrow from A to B was removed by clearconnections, and the file's arrow brings its own
    // style instead of taking the current one.
    EXPECT_EQ(connections(), std::vector<std::string>{"E>C:thick"});

    // Clearing boxes too leaves only the file's box.
    EXPECT_EQ(perform("action=loadboxarrow*diagram=D*clearboxes=true*file=" + file.toStdString()), 0);
    EXPECT_EQ(diagram->getSmartImages().size(), 1u);

    // A name without ".xml": the file dialog, in "boxarrow" under the save folder.
    struct Files : AlertLog
    {
        // Answers the file dialog with a fixed path and keeps what was asked. Returning true says
        // that the question was handled, and an empty path is what a cancelled dialog looks like.
        bool askForFile(bool save, const jovString &title, const jovString &folder, const jovString &filter, bool,
                        bool, jovString *path) override
        {
            asked = std::string(save ? "save|" : "open|") + str(title) + "|" + str(folder) + "|" + str(filter);
            *path = answer;
            return true;
        }
        std::string asked;
        jovString answer;
    } files;
    // The file "up.png" exists, but without the ".xml" ending its name is not used and the dialog
    // opens. The empty answer then makes the command fail with 1.
    EXPECT_EQ(perform("action=loadboxarrow*diagram=D*file=" + dir.filePath("up.png").toStdString()), 1);
    EXPECT_EQ(files.asked, "open|Open File|" + dir.filePath("boxarrow").toStdString() + "|*.xml");
    // The command creates the folder itself, since the dialog is to start in it.
    EXPECT_TRUE(QDir(dir.filePath("boxarrow")).exists());
    files.answer = jovString(file);
    EXPECT_EQ(perform("action=loadboxarrow*diagram=D*file=nothing"), 0);
    // Without clearboxes the boxes are kept: one from the load before and one from the file chosen
    // in the dialog, both with the id "E".
    EXPECT_EQ(diagram->getSmartImages().size(), 2u);

    // A file that is no XML changes nothing.
    const QString bad = dir.filePath("bad.xml");
    {
        QFile out(bad);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("<BoxArrowDiagram><Box>");
    }
    // The file is parsed before something is cleared. In the other order a broken file would empty
    // the diagram although clearboxes=true could then bring nothing in its place.
    EXPECT_EQ(perform("action=loadboxarrow*diagram=D*clearboxes=true*file=" + bad.toStdString()), 1);
    EXPECT_EQ(diagram->getSmartImages().size(), 2u);

    // No diagram: 1.
    EXPECT_EQ(perform("action=loadboxarrow*diagram=Nothing*file=" + file.toStdString()), 1);
    EXPECT_EQ(perform("action=evaluateboxarrow*diagram=Nothing*solution=A>B*dhbase=g"), 1);
}

TEST_F(ExerciseViewsTest, GradingWritesSevenDataHolders)
{
    struct Case
    {
        // The arrows to draw, as pairs of source and target ids.
        std::vector<std::pair<const char *, const char *>> drawn;
        // The parts are separated by ";", and one source may have several targets separated by
        // ",". So "A>B, C ; B>C" means A>B, A>C and B>C, and the spaces do not matter.
        const char *solution;
        // An empty part of a solution counts as the connection ">", which no drawing can supply.
        // That is why both "" and "A>B;" report one missing connection and "false".
        std::vector<std::string> expected; // correct, count, incorrect, count, missing, count, solution
    };
    // In the first case A>B and B>C are drawn and wanted, C>A is drawn but not wanted, and A>C is
    // wanted but not drawn. That gives the counts 2, 1 and 1. The last case shows that ids are
    // compared with their case: "a>B" is not met by A>B.
    const std::vector<Case> cases = {
        {{{"A", "B"}, {"B", "C"}, {"C", "A"}}, "A>B, C ; B>C", {"A>B,B>C", "2", "C>A", "1", "A>C", "1", "false"}},
        {{{"A", "B"}, {"A", "C"}, {"B", "C"}}, "A>B, C ; B>C", {"A>B,A>C,B>C", "3", "", "0", "", "0", "true"}},
        {{}, "", {"", "0", "", "0", ">", "1", "false"}},
        {{{"A", "B"}}, "A>B;", {"A>B", "1", "", "0", ">", "1", "false"}},
        {{}, "A>", {"", "0", "", "0", "A>", "1", "false"}},
        {{{"A", "B"}}, "a>B", {"", "0", "A>B", "1", "a>B", "1", "false"}},
    };
    for (const Case &c : cases) {
        makeABC();
        for (const auto &pair : c.drawn)
            connect(pair.first, pair.second);
        EXPECT_EQ(perform(std::string("action=evaluateboxarrow*diagram=D*dhbase=g*solution=") + c.solution), 0);
        std::vector<std::string> got;
        // The endings follow the order of Case::expected. Each holder is named after the dhbase
        // argument, so "g" gives "g_correct" and so on.
        for (const char *end :
             {"_correct", "_correctCount", "_incorrect", "_incorrectCount", "_missing", "_missingCount", "_solution"})
            got.push_back(holder(std::string("g") + end));
        EXPECT_EQ(got, c.expected) << c.solution;
    }
}

TEST_F(ExerciseViewsTest, ExportsAsXmlOrJsonAndAnswersTheDataHolderFunction)
{
    make(style("s") + box("A", "0.25", "0.5") + box("B", "-300", "-100") + box("C", "-200", "-250"));
    connect("A", "B");
    connect("A", "C");
    // With true as the second argument only the connections are written, with neither boxes nor
    // styles. The format name is read without regard to case, as the comparison with "json" below
    // shows.
    EXPECT_EQ(str(diagram->toString("JSON", true)),
              "{ \"BoxArrowDiagram\": [{ \"Connection\": {\"Box1\" : \"A\", \"Box2\" : \"B\"} }, { \"Connection\": "
              "{\"Box1\" : \"A\", \"Box2\" : \"C\"} }] }");
    vornik::DataHolderFunctionServices *services = vornik::DataHolderFunctionServices::instance();
    jovString text;
    // The flag chooses JSON when true and XML when false. The function leaves the text to the
    // diagram, so both ways of asking must agree.
    ASSERT_TRUE(services->boxArrowDiagramConnections("D", true, &text));
    EXPECT_EQ(text, diagram->toString("json", true));
    ASSERT_TRUE(services->boxArrowDiagramConnections("D", false, &text));
    const std::string xmlText = str(text);
    EXPECT_NE(xmlText.find("<Connection>"), std::string::npos) << xmlText;
    EXPECT_EQ(xmlText.find("<Style>"), std::string::npos) << xmlText;
    // An unknown diagram is reported through the return value, so a caller must not rely on the
    // text in that case.
    EXPECT_FALSE(services->boxArrowDiagramConnections("Nothing", true, &text));

    // The full export carries the boxes in pixels, the connections' styles and the styles.
    std::unique_ptr<jovXMLElement> full(jovXMLElement::createFromString(diagram->toString("xml", false)));
    ASSERT_NE(full, nullptr);
    ASSERT_EQ(full->getChildren(jovString("Box")).size(), 3u);
    // Box A was placed at the fraction 0.25 of 400 pixels and is exported as 100.
    EXPECT_EQ(str(full->getFirstChild("Box")->getFirstChild("Position")->getChildValue("X")), "100");
    EXPECT_EQ(full->getChildren(jovString("Connection")).size(), 2u);
    EXPECT_EQ(str(full->getFirstChild("Connection")->getChildValue("Style")), "s");
    ASSERT_NE(full->getFirstChild("BoxArrowStyle"), nullptr);
    // Style "s" gives no width and no origin point setting, so the export writes the defaults out.
    // A file read later does not depend on them.
    EXPECT_EQ(str(full->getFirstChild("BoxArrowStyle")->getChildValue("ConnectionWidth")), "4");
    EXPECT_EQ(str(full->getFirstChild("BoxArrowStyle")->getChildValue("DrawOriginPoint")), "true");
}

// ---- the lab tool commands ----

TEST_F(ExerciseViewsTest, NucleotideDrawingIsBroadcast)
{
    // The recorder must exist before the actions run, since an event is passed on to the listeners
    // registered at that moment.
    Recorder recorder("ConfigureNucleotideDrawing");
    EXPECT_EQ(perform("action=configurenucleotides*drawnucleotides=true"), 0);
    // Without a landscape argument the event is meant for "ALL", as in the first action; a given
    // name such as L1 is passed on as it is. The other absent arguments stay empty.
    EXPECT_EQ(perform("action=configurenucleotides*species=Pea*index=4*sequencename=Gene*drawnucleotides=false"
                      "*landscape=L1"),
              0);
    EXPECT_EQ(recorder.events,
              (std::vector<std::string>{
                  "configurenucleotidedrawing Species= Index= SequenceName= NucleotidesOn=true Landscape=ALL",
                  "configurenucleotidedrawing Species=Pea Index=4 SequenceName=Gene NucleotidesOn=false Landscape=L1"}));
}

TEST_F(ExerciseViewsTest, InfoWindowCommands)
{
    EXPECT_EQ(perform("action=setinfowindowconfig*config=Short"), 0);
    EXPECT_EQ(str(vornik::InfoWindow::sCurrentConfig), "Short");
    // Leaving the argument out clears the configuration; it does not keep "Short".
    EXPECT_EQ(perform("action=setinfowindowconfig"), 0);
    EXPECT_EQ(str(vornik::InfoWindow::sCurrentConfig), "");
    // "ALL" and "-1" succeed even though no window is open, while a number that names no window
    // gives 1.
    EXPECT_EQ(perform("action=deleteinfowindow*id=ALL"), 0);
    EXPECT_EQ(perform("action=deleteinfowindow*id=-1"), 0);
    EXPECT_EQ(perform("action=deleteinfowindow*id=abc"), 1) << "window 0 never exists";
    EXPECT_EQ(perform("action=deleteinfowindow*id=12345"), 1);
}

TEST_F(ExerciseViewsTest, CalculatorStartsDetachedAndIsNotWaitedFor)
{
    const QString marker = dir.filePath("marker");
    const QString script = dir.filePath("calc.sh");
    {
        QFile out(script);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        // The script leaves a file as the sign that it ran. The quotes keep a folder name with
        // spaces in one piece.
        out.write(("#!/bin/sh\necho started > '" + marker + "'\n").toUtf8());
    }
    // The script must be executable by its owner, or it could not be started as a program.
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    jovTools::jovProperty::setPropertyValue("CalculatorProgram", jovString(script));
    EXPECT_EQ(perform("action=opencalculator"), 0);
    QElapsedTimer timer;
    timer.start();
    // The command returns without waiting for the program, so the marker may appear later. The
    // loop looks every 10 ms and gives up after 5 seconds, so a program that does not start makes
    // the test fail instead of hang.
    while (!QFile::exists(marker) && timer.elapsed() < 5000)
        QThread::msleep(10);
    EXPECT_TRUE(QFile::exists(marker));
    jovTools::jovProperty::setPropertyValue("CalculatorProgram", jovString(dir.filePath("missing-program")));
    // A program that cannot be started is reported at once with 1, although a started one is not
    // waited for.
    EXPECT_EQ(perform("action=opencalculator"), 1);
    jovTools::jovProperty::setPropertyValue("CalculatorProgram", jovString());
}

TEST_F(ExerciseViewsTest, ChiSquareOpensItsOwnWindowWhateverTheArguments)
{
    vornik::registerViewCommands();
    AlertLog alerts;
    // The winid argument is ignored. The alert names "ChiSquareCalc" and not "Other", and the
    // result is 1 because no such window was set up here.
    EXPECT_EQ(perform("action=openchisquare*winid=Other"), 1);
    // An alert is logged as title and text with a bar between them, so the leading bar means an
    // empty title.
    EXPECT_EQ(alerts.alerts, std::vector<std::string>{"|Unable to find window with ID: ChiSquareCalc"});
}

TEST_F(ExerciseViewsTest, BreedingToolWindowsNeedAKnownModel)
{
    AlertLog alerts;
    // The model id is not registered, so the command reports it with an alert and returns 1.
    EXPECT_EQ(perform("action=createruzozurizu*name=Mendel*species=Pea*trait=Color*model=nomodel"), 1);
    EXPECT_FALSE(alerts.alerts.empty());
}

} // namespace exerciseviewstest

// ---------------------------------------------------------------------------
// the sequence comparator and its commands, on a small genetics lab: three
// peas with a ten-letter DNA sequence, dragged in from a landscape

#include "app/models/ModelManager.h"
#include "jovTools/base/jovMouse.h"
#include "jovTools/events/Broadcaster.h"
#include "jovTools/packets/jovDataPacket.h"
#include "jovTools/packets/jovDataPacketReceiver.h"
#include "jovTools/ui/jovScrollArea.h"
#include "jovTools/ui/jovViewableWidget.h"
#include "model/core/EngineRegistration.h"
#include "model/core/Individual.h"
#include "model/core/Model.h"
#include "model/core/ModelSite.h"
#include "model/core/Species.h"
#include "model/site/SimulationSiteImp.h"
#include "ui/exercise/SequenceComparator.h"
#include "ui/infowindow/SequenceView.h"
#include "ui/landscape/DragSource.h"
#include "ui/landscape/Landscape.h"
#include "ui/landscape/LandscapeConnection.h"
#include "ui/landscape/UIIndividual.h"
#include "ui/shell/InterfaceLoader.h"

#include <QLabel>
#include <QPointer>

namespace exerciseviewstest {

using vornik::SequenceComparator;
using vornik::SequenceComparatorRow;

// A model with one site of 100 x 50. Its initialization rule brings in three peas at the fixed
// point (50, 25), and the sequence "Gene" has ten letters. The fixture depends on both numbers: it
// checks for three individuals and copies ten letters into each.
std::string peaLab()
{
    return "<ZylTumbalModel><ModelName>g</ModelName><EdgeType>reflecting</EdgeType>"
           "<Site><SiteName>Garden</SiteName><SiteRect><MinPoint><X>0</X><Y>0</Y></MinPoint><MaxPoint><X>100</X>"
           "<Y>50</Y></MaxPoint></SiteRect><CellSize>1</CellSize></Site><SelectedSite>Garden</SelectedSite>"
           "<Species><SpeciesName>Pea</SpeciesName>"
           "<InitializationRule><ImmigrationRule><MixMatch>true</MixMatch><RuleName>Arrive</RuleName>"
           "<Number><NumberName>Fixed Number</NumberName><Parameter><ParameterName>Number of immigrants"
           "</ParameterName><ParameterValue>3</ParameterValue></Parameter></Number><Placer><PlacerName>Fixed "
           "Position</PlacerName><Parameter><ParameterName>X Position</ParameterName><ParameterValue>50"
           "</ParameterValue></Parameter><Parameter><ParameterName>Y Position</ParameterName><ParameterValue>25"
           "</ParameterValue></Parameter></Placer><SiteName>Garden</SiteName></ImmigrationRule></InitializationRule>"
           "<Sequence><SequenceName>Gene</SequenceName><SequenceLength>10</SequenceLength></Sequence>"
           "</Species></ZylTumbalModel>";
}

// Answers every yes/no question as told and keeps the questions.
class Answers : public AlertLog
{
public:
    // Returning true says that the question was answered, and the answer itself goes out through
    // yes. The default given with the question is kept as well, since the delete question must
    // propose No.
    bool askYesNo(const jovString &, const jovString &text, bool noIsDefault, bool *yes) override
    {
        questions.push_back(str(text));
        noWasDefault = noIsDefault;
        *yes = answer;
        return true;
    }
    // The answer starts as No, so a test that expects a deletion has to say so.
    bool answer = false;
    bool noWasDefault = false;
    std::vector<std::string> questions;
};

class PacketLog : public jovTools::jovDataPacketReceiver
{
public:
    void receiveDataPacket(jovTools::jovDataPacket &packet, bool clearFirst) override
    {
        // Counting the packets tells an empty packet from no packet, which the empty vectors alone
        // could not show.
        ++packets;
        cleared = clearFirst;
        x = packet.getFloatVector("x", true);
        y = packet.getFloatVector("y", true);
    }
    int packets = 0;
    // Starts as true, so that reading false later proves that a packet came in which asked for no
    // clearing.
    bool cleared = true;
    std::vector<float> x;
    std::vector<float> y;
};

class SequenceComparatorTest : public ::testing::Test
{
protected:
    // The reference's letters and two others, one and two letters apart.
    const char *const kLetters[3] = {"AAAAAAAAAA", "ACAAAAAAAA", "AGGAAAAAAA"};

    void SetUp() override
    {
        // The engine has to be registered before a model is loaded from XML.
        ZylModel::registerEngine();
        model = viewtest::addLoadedModel(registry, "g", xml(peaLab()).get());
        ASSERT_NE(model, nullptr);
        tool = vornik::DrawTool::getDrawTool();
        vornik::installLandscapeView();
        vornik::installExerciseViews();
        // The mouse mode and the action service are global. They are saved here and put back in
        // TearDown because the tests change both.
        previousMouseMode = jovTools::jovMouse::getFullMode();
        previousPerform = jovViewable::services().performAction;
        // The views' actions run through the command table, as the window
        // program's action manager would run them.
        jovViewable::services().performAction = [this](const jovString &action, vornik::ActionQueueKey *) {
            performed.push_back(str(action));
            return perform(str(action));
        };

        std::list<ZylModel::Individual *> all;
        // The individuals come in random order. From here on peas[i] is whichever one received
        // kLetters[i], so a test may rely on the letters of peas[0] but not on its place in the
        // site.
        model->getModelSite("Garden")->getSimulationSite()->getAllIndividualsRandomOrder(all);
        ASSERT_EQ(all.size(), 3u);
        ZylModel::Sequence *gene = model->getSpecies("Pea")->getSequence("Gene");
        ASSERT_NE(gene, nullptr);
        size_t i = 0;
        for (ZylModel::Individual *one : all) {
            // Exactly ten letters are copied, without the terminating zero, which matches the
            // sequence length in peaLab().
            std::vector<char> letters(kLetters[i], kLetters[i] + 10);
            ASSERT_TRUE(model->setIndivSequence1(one, gene, letters));
            peas.push_back(one);
            ++i;
        }
        std::unique_ptr<jovXMLElement> element =
            xml("<Landscape><ViewId>L</ViewId><ModelId>g</ModelId><SiteData><Name>Garden</Name></SiteData>"
                "<StartSite>Garden</StartSite></Landscape>");
        source.reset(new vornik::Landscape(nullptr, tool, element.get()));
        source->resize(200, 100);
        // The landscape draws (and so caches) the sequence "Gene".
        ASSERT_EQ(perform("action=configurenucleotides*sequencename=Gene"), 0);
        source->refreshFromModel();
        // Every picture layer of the peas at the comparator's scale, a
        // 20 by 20 blue square.
        for (ZylModel::Individual *one : peas) {
            // A short-lived proxy works out the names of the pictures a pea is drawn with.
            // Registering a plain square under each name gives the comparator a picture without
            // reading files. Blue also keeps the pictures out of the count of highlight pixels.
            vornik::UIIndividual drawn(one, model, jovString());
            drawn.cacheImageNamesForIndex('0');
            if (const vornik::UIIndividual::ImageNames *names = drawn.getImageNames('0', false))
                for (const jovString &name : *names) {
                    auto *square = new QImage(20, 20, QImage::Format_ARGB32);
                    square->fill(Qt::blue);
                    tool->addImage(name, square);
                }
        }
    }
    void TearDown() override
    {
        // The drag hook refers to the locals of drop(), so it must not be called after that
        // function has returned.
        vornik::DragSource::sRunDrag = nullptr;
        jovTools::jovMouse::setMode(previousMouseMode);
        // Comparators go before the landscape and the drawing tool they were built with. Rows they
        // have given up are deleted later by the event loop, which runDeferredDeletes() stands in
        // for.
        comparators.clear();
        runDeferredDeletes();
        source.reset();
        jovViewable::services().performAction = previousPerform;
        vornik::uninstallExerciseViews();
        vornik::uninstallLandscapeView();
        vornik::DrawTool::release();
        jovViewable::clearViewables();
        jovDataHolder::clearAllDataHolders();
    }

    // Every comparator made here has the id "Comp" and stays alive in the fixture. A test that
    // needs a second one clears the first, so that "Comp" in an action means the new one.
    SequenceComparator *comparator(const std::string &inner = std::string(), int height = 200)
    {
        std::unique_ptr<jovXMLElement> element =
            xml("<SequenceComparator><ViewId>Comp</ViewId><ModelId>g</ModelId>" + screenRect(0, 0, 400, height)
                + inner + "</SequenceComparator>");
        comparators.emplace_back(new SequenceComparator(nullptr, tool, element.get()));
        comparators.back()->resize(400, height);
        return comparators.back().get();
    }

    // The time step is what the comparator shows as the generation of a pea dropped afterwards.
    // Rows already there keep theirs.
    void setTimestep(unsigned int timestep)
    {
        auto *site = dynamic_cast<ZylModel::SimulationSiteImp *>(model->getModelSite("Garden")->getSimulationSite());
        ASSERT_NE(site, nullptr);
        site->setTimestep(timestep);
    }

    // Drags the peas (in the landscape's order) out of the landscape and
    // drops them on the comparator; the peas in the order they were dragged.
    std::vector<ZylModel::Individual *> drop(SequenceComparator *into, const std::vector<ZylModel::Individual *> &chosen,
                                             const char *type = "individual")
    {
        // The proxies are looked up below, so the landscape has to be brought up to date with the
        // model first.
        source->refreshFromModel();
        source->clearSelections();
        std::vector<void *> data;
        for (ZylModel::Individual *one : chosen) {
            vornik::UIIndividual *drawn = source->getProxyFor(one);
            EXPECT_NE(drawn, nullptr);
            if (!drawn)
                return {};
            // The pea is marked as selected and also named as the clicked one, which is the state
            // a real drag starts from.
            drawn->mSelected = true;
            source->setClickedIndividual(drawn);
            data.push_back(one);
        }
        // The landscape decides the order of the selected peas, and it may differ from the order
        // in chosen. Tests that need to know which pea became the reference use the order returned
        // here.
        std::vector<ZylModel::Individual *> order;
        for (vornik::UIIndividual *drawn : source->getSelectedIndividuals())
            order.push_back(drawn->mIndividual);
        dropped = false;
        // Replaces the drag loop, which would wait for a real pointer. It plays the drag over the
        // comparator in one go: enter, move, drop.
        vornik::DragSource::sRunDrag = [&](QWidget *, QPixmap *, const jovPosition &) {
            jovPosition at(200, 100);
            // The move is tried only if the enter was accepted. The drop is sent in either case,
            // so the comparator's own refusal to take it is tested as well.
            entered = into->onDragEnter() && into->onDragMove(at);
            dropped = into->onDrop(at);
        };
        source->initDrag(source.get(), type, data);
        return order;
    }

    static std::string letters(SequenceComparatorRow *row)
    {
        // No row and no strip both read as an empty text, so a comparison with ten letters fails
        // with a message instead of a crash.
        return row && row->getStrip() ? str(row->getStrip()->getSequence()) : std::string();
    }
    static std::string cellText(SequenceComparatorRow *row, size_t cell)
    {
        // The fourth cell of a row holds the strip, while in the header it holds text. A cell of
        // another kind gives a marker that no expected text matches.
        auto *text = dynamic_cast<vornik::SequenceComparatorCell *>(row->getCells().at(cell));
        return text ? str(text->getText()) : std::string("<no text cell>");
    }
    std::vector<int> stripIndices(SequenceComparator *view)
    {
        std::vector<int> out;
        for (vornik::SequenceView *strip : view->getStrips())
            out.push_back(strip->getCurrentIndex());
        return out;
    }
    std::string letterOf(ZylModel::Individual *pea)
    {
        // The pea must be one of the fixture's: its place in peas is the index into kLetters, and
        // a stranger would lead past the three entries.
        return kLetters[std::find(peas.begin(), peas.end(), pea) - peas.begin()];
    }
    // A click at the middle of the widget, delivered to the widget under
    // the pointer there as the window system would.
    void click(SequenceComparator *view, QWidget *part)
    {
        QPoint at = part->mapTo(view, QPoint(part->width() / 2, part->height() / 2));
        // childAt answers with the innermost widget, often a cell or a strip. The event goes there
        // and not to the row, so the click also tests that the parts of a row pass it on.
        QWidget *widget = view->childAt(at);
        if (!widget)
            widget = view;
        // The point was in the comparator's coordinates and has to be given in those of the widget
        // that receives the event.
        at = widget->mapFrom(view, at);
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent event(type, at, widget->mapToGlobal(at), Qt::LeftButton,
                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(widget, &event);
        }
    }
    // Pixels of the highlight colour (0.2, 0.8, 0.2) in the area.
    static int highlighted(const QImage &image, const QRect &area)
    {
        int count = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x) {
                const QColor c = image.pixelColor(x, y);
                // The colour parts are 0.2 * 255 = 51 and 0.8 * 255 = 204. The margin of 2 allows
                // for rounding.
                if (std::abs(c.red() - 51) < 3 && std::abs(c.green() - 204) < 3 && std::abs(c.blue() - 51) < 3)
                    ++count;
            }
        return count;
    }

    vornik::ModelManager registry;
    ZylModel::Model *model = nullptr;
    vornik::DrawTool *tool = nullptr;
    std::vector<ZylModel::Individual *> peas;
    std::unique_ptr<vornik::Landscape> source;
    std::vector<std::unique_ptr<SequenceComparator>> comparators;
    std::function<int(const jovString &, vornik::ActionQueueKey *)> previousPerform;
    jovString previousMouseMode;
    std::vector<std::string> performed;
    bool dropped = false;
    bool entered = false;
};

TEST_F(SequenceComparatorTest, TheFirstDropMakesTheReferenceAndTheOthersRows)
{
    Recorder nucleotides("ConfigureNucleotideDrawing");
    SequenceComparator *view = comparator();
    // Building a comparator already publishes that there is no reference yet.
    EXPECT_EQ(holder("nucleotide_species"), "none");
    ASSERT_NE(view->getHeaderRow(), nullptr);
    EXPECT_EQ(cellText(view->getHeaderRow(), 0), "Gen");
    EXPECT_EQ(cellText(view->getHeaderRow(), 1), "Diffs");
    EXPECT_EQ(cellText(view->getHeaderRow(), 2), "Site");
    // The sequence column has no title until the first drop tells which sequence the peas carry.
    EXPECT_EQ(cellText(view->getHeaderRow(), 3), "");

    // The generation cells checked below read "10" because of this time step.
    setTimestep(10);
    const std::vector<ZylModel::Individual *> order = drop(view, peas);
    EXPECT_TRUE(entered);
    EXPECT_TRUE(dropped);
    // The drag source is global while a drag is under way and must be empty again when the drag
    // has ended.
    EXPECT_EQ(vornik::DragSource::sDragSource, nullptr);
    ASSERT_EQ(order.size(), 3u);
    SequenceComparatorRow *reference = view->getReferenceRow();
    ASSERT_NE(reference, nullptr);
    EXPECT_EQ(letters(reference), letterOf(order[0]));
    EXPECT_EQ(reference->getDifferenceCount(), 0);
    EXPECT_EQ(cellText(reference, 1), "0") << "the reference row's differences cell";
    ASSERT_EQ(view->getRows().size(), 2u);
    ASSERT_EQ(view->getStrips().size(), 3u);
    // The strips are listed with the reference first and then the rows in order, which is why row
    // i has strip i + 1.
    EXPECT_EQ(view->getStrips().front(), reference->getStrip());
    for (size_t i = 0; i < 2; ++i) {
        SequenceComparatorRow *row = view->getRows()[i];
        EXPECT_EQ(letters(row), letterOf(order[i + 1])) << "row " << i;
        EXPECT_EQ(view->getStrips()[i + 1], row->getStrip());
        EXPECT_EQ(cellText(row, 0), "10");
        EXPECT_EQ(cellText(row, 2), "Garden");
        ASSERT_NE(row->getPictureLabel(), nullptr);
        EXPECT_FALSE(row->getPictureLabel()->pixmap(Qt::ReturnByValue).isNull());
        EXPECT_EQ(row->getWidget()->parentWidget(), view->getScrollContent());
    }
    // The expected count is worked out here because any of the three peas may become the
    // reference. From AAAAAAAAAA to AGGAAAAAAA there are 2 differences, and from ACAAAAAAAA to
    // AGGAAAAAAA also 2, at the second and third letters.
    auto differencesOf = [&](ZylModel::Individual *pea) {
        const std::string text = letterOf(pea);
        const std::string ref = letterOf(order[0]);
        int count = 0;
        for (size_t i = 0; i < text.size(); ++i)
            count += text[i] != ref[i];
        return count;
    };
    EXPECT_EQ(view->getRows()[0]->getDifferenceCount(), differencesOf(order[1]));
    EXPECT_EQ(view->getRows()[1]->getDifferenceCount(), differencesOf(order[2]));
    EXPECT_EQ(cellText(view->getRows()[1], 1), std::to_string(differencesOf(order[2])));

    // The reference is published and the landscapes told to draw it.
    EXPECT_EQ(holder("nucleotide_species"), "Pea");
    EXPECT_EQ(holder("nucleotide_seqname"), "Gene");
    EXPECT_EQ(holder("nucleotide_seqindex"), "5");
    ASSERT_FALSE(nucleotides.events.empty());
    // NucleotidesOn is left empty in this event, so it names what to draw without saying whether
    // to draw it.
    EXPECT_EQ(nucleotides.events.back(),
              "configurenucleotidedrawing Species=Pea Index=0 SequenceName=Gene NucleotidesOn= Landscape=ALL");
    EXPECT_EQ(view->getSpecies(), model->getSpecies("Pea"));
    EXPECT_EQ(cellText(view->getHeaderRow(), 3), "Gene") << "the name of the sequence the peas were drawn with";

    // Only rows that differ from the reference show highlighted cells.
    QImage image(view->size(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    view->render(&image);
    const int rowHeight = view->getRowHeight();
    // The header fills the first row height and the reference the second, so the listed rows begin
    // at 2 * rowHeight.
    EXPECT_EQ(highlighted(image, QRect(0, rowHeight, 400, rowHeight)), 0) << "the reference row";
    for (size_t i = 0; i < 2; ++i) {
        const QRect area(0, 2 * rowHeight + int(i) * rowHeight, 400, rowHeight);
        // Only the presence of highlight pixels is compared with the presence of differences,
        // since their number depends on the size of the letter cells.
        EXPECT_EQ(highlighted(image, area) > 0, differencesOf(order[i + 1]) > 0) << "row " << i;
    }
}

TEST_F(SequenceComparatorTest, DropsOfOtherThingsOrWithoutNucleotidesAddNothing)
{
    SequenceComparator *view = comparator();
    jovPosition at(10, 10);
    // The comparator looks at the drag source and not at the call alone: without a drag both the
    // enter and the drop are refused.
    EXPECT_FALSE(view->onDragEnter()) << "no drag in progress";
    EXPECT_FALSE(view->onDrop(at));
    drop(view, {peas[0]}, "species");
    // The data is a pea, as in other drops, but the type "species" is enough to have it refused.
    EXPECT_FALSE(entered);
    EXPECT_FALSE(dropped);
    EXPECT_EQ(view->getReferenceRow(), nullptr);

    // A landscape that draws no sequence caches no nucleotides.
    for (vornik::UIIndividual *drawn : source->getDrawnIndividuals())
        drawn->mSequence.clear();
    // A proxy made directly from the pea, without the letters a landscape stores. Adding it is
    // quietly ignored: no reference is made and the published species stays "none".
    vornik::UIIndividual bare(peas[0], model, jovString());
    view->addIndividual(&bare, 3, "Garden");
    EXPECT_EQ(view->getReferenceRow(), nullptr);
    EXPECT_EQ(holder("nucleotide_species"), "none");
}

TEST_F(SequenceComparatorTest, ColumnWidthsArePaddedWithTheFirst)
{
    struct Case
    {
        const char *value;
        // Missing columns take the width of the first one, so "40,60" becomes 40, 60, 40, 40. An
        // absent or empty text gives 50 throughout, spaces are ignored, and a fifth width is kept.
        std::vector<int> widths;
    };
    const Case cases[] = {
        {nullptr, {50, 50, 50, 50}},
        {"40,60", {40, 60, 40, 40}},
        {" 30 ", {30, 30, 30, 30}},
        {"", {50, 50, 50, 50}},
        {"10,20,30,40,50", {10, 20, 30, 40, 50}},
    };
    for (const Case &c : cases) {
        SequenceComparator *view =
            comparator(c.value ? std::string("<ColumnWidth>") + c.value + "</ColumnWidth>" : std::string());
        EXPECT_EQ(view->getColumnWidths(), c.widths) << (c.value ? c.value : "absent");
        // The next comparator has the same id, so the old one and its registration go first.
        comparators.clear();
        jovViewable::clearViewables();
    }

    // The cells follow the picture column 2 pixels apart; the strip reaches
    // to 2 pixels before the end of the list's viewport.
    SequenceComparator *view = comparator("<ColumnWidth>40,60</ColumnWidth><RowHeight>24</RowHeight>");
    drop(view, {peas[0], peas[1]});
    ASSERT_EQ(view->getRows().size(), 1u);
    SequenceComparatorRow *row = view->getRows().front();
    EXPECT_EQ(row->getPictureLabel()->geometry(), QRect(2, 0, 40, 24));
    // The padded widths are 40, 60, 40 and 40. The picture covers 2 to 42, so the cells start at
    // 44, then 44 + 60 + 2 = 106, then 106 + 40 + 2 = 148, and the strip at 148 + 40 + 2 = 190.
    const std::vector<jovTools::jovView *> &cells = row->getCells();
    ASSERT_EQ(cells.size(), 4u);
    EXPECT_EQ(cells[0]->geometry(), QRect(44, 0, 60, 24));
    EXPECT_EQ(cells[1]->geometry(), QRect(106, 0, 40, 24));
    EXPECT_EQ(cells[2]->geometry(), QRect(148, 0, 40, 24));
    EXPECT_EQ(cells[3]->geometry().left(), 190);
    // QRect::right() is the last pixel inside the rectangle, hence the + 1 to get the edge.
    EXPECT_EQ(cells[3]->geometry().right() + 1, view->rowWidth() - 2);
    // The header takes the first 24 pixels, the reference stands fixed below it, and the scrolling
    // list starts at 48. Scrolling therefore does not move the reference.
    EXPECT_EQ(view->getReferenceRow()->geometry(), QRect(0, 24, 400, 24));
    EXPECT_EQ(view->getScrollArea()->geometry().top(), 48);
}

TEST_F(SequenceComparatorTest, DataPacketsCarryGenerationsAndDifferences)
{
    PacketLog plot;
    plot.registerDataPacketReceiver("plot");
    SequenceComparator *view = comparator("<SubtractRefGenerationForPlot>true</SubtractRefGenerationForPlot>");
    EXPECT_EQ(perform("action=sendseqcompdata*sequencecomparator=Comp*receiver=plot"), 0);
    EXPECT_EQ(plot.packets, 0) << "no reference: nothing is sent";

    // The reference is dropped at generation 10, the value subtracted from the rows' generations
    // below.
    setTimestep(10);
    const std::vector<ZylModel::Individual *> order = drop(view, {peas[0]});
    EXPECT_EQ(perform("action=sendseqcompdata*sequencecomparator=Comp*receiver=plot"), 0);
    EXPECT_EQ(plot.packets, 1) << "only a reference: an empty packet";
    EXPECT_TRUE(plot.x.empty());
    EXPECT_TRUE(plot.y.empty());
    EXPECT_FALSE(plot.cleared);

    // The two rows arrive at generation 40, and with the reference's 10 subtracted both are
    // plotted at x = 30.
    setTimestep(40);
    drop(view, {peas[1], peas[2]});
    ASSERT_EQ(view->getRows().size(), 2u);
    EXPECT_EQ(perform("action=sendseqcompdata*sequencecomparator=Comp*receiver=plot"), 0);
    EXPECT_EQ(plot.packets, 2);
    EXPECT_EQ(plot.x, (std::vector<float>{30.0f, 30.0f}));
    EXPECT_EQ(plot.y, (std::vector<float>{float(view->getRows()[0]->getDifferenceCount()),
                                          float(view->getRows()[1]->getDifferenceCount())}));
    // The reference is peas[0] with ten times A, so the other two differ from it in one and in two
    // letters. The earlier check alone would also pass if the counts were wrong in both places.
    EXPECT_EQ(plot.y, (std::vector<float>{1.0f, 2.0f}));

    // A receiver or comparator that does not exist still gives 0, and nothing is sent: the packet
    // count stays at 2.
    EXPECT_EQ(perform("action=sendseqcompdata*sequencecomparator=Comp*receiver=nobody"), 0);
    EXPECT_EQ(perform("action=sendseqcompdata*sequencecomparator=Nothing*receiver=plot"), 0);
    EXPECT_EQ(plot.packets, 2);

    // Without the flag the generations are sent as they are.
    comparators.clear();
    jovViewable::clearViewables();
    view = comparator();
    setTimestep(10);
    drop(view, {peas[0]});
    setTimestep(40);
    drop(view, {peas[1]});
    // The reference again has generation 10 and the row 40, but without the flag x is 40 and not
    // 30.
    view->sendDataToDataReceiver("plot");
    EXPECT_EQ(plot.x, std::vector<float>{40.0f});
}

TEST_F(SequenceComparatorTest, DeletingRowsAsksFirstAndKeepsTheOtherRows)
{
    Answers answers;
    Recorder changes("IndividualListChanged");
    SequenceComparator *view = comparator();
    drop(view, peas);
    ASSERT_EQ(view->getRows().size(), 2u);
    // The guarded pointer becomes null when the row is really destroyed, so it shows more than the
    // row being gone from the list.
    QPointer<SequenceComparatorRow> first = view->getRows()[0];
    SequenceComparatorRow *second = view->getRows()[1];

    // No: nothing changes, but the list was changed as far as the model knows.
    EXPECT_EQ(perform("action=deleteseqcomprow*sequencecomparator=Comp*row=0*message=Delete row?"), 0);
    EXPECT_EQ(answers.questions, std::vector<std::string>{"Delete row?"});
    EXPECT_TRUE(answers.noWasDefault);
    EXPECT_EQ(view->getRows().size(), 2u);
    // The event is broadcast even after a No, so it does not prove that a row was deleted.
    EXPECT_EQ(changes.events.size(), 1u);

    // Yes: row 0 is the first row below the reference, and only it goes.
    answers.answer = true;
    EXPECT_EQ(perform("action=deleteseqcomprow*sequencecomparator=Comp*row=0*message=Delete row?"), 0);
    // The deleted row is destroyed later by the event loop, so the null check is valid only after
    // this call.
    runDeferredDeletes();
    EXPECT_TRUE(first.isNull());
    ASSERT_NE(view->getReferenceRow(), nullptr);
    EXPECT_EQ(view->getRows(), std::vector<SequenceComparatorRow *>{second});
    // The strip list must shrink along with the rows. A strip left behind would point to a
    // destroyed row's view when the index moves next.
    EXPECT_EQ(view->getStrips(),
              (std::vector<vornik::SequenceView *>{view->getReferenceRow()->getStrip(), second->getStrip()}));
    EXPECT_EQ(second->geometry().top(), 0) << "the rest moves up";
    EXPECT_EQ(changes.events.size(), 2u);

    // Moving the index afterwards moves the remaining strips.
    EXPECT_EQ(perform("action=setsequenceindex*sequencecomparator=Comp*index=3"), 0);
    EXPECT_EQ(stripIndices(view), (std::vector<int>{3, 3}));

    // A row that is not there: no question, nothing deleted.
    answers.questions.clear();
    // Row 5 is out of range: there is no question, but the event is still broadcast. It is the
    // third one counted below.
    EXPECT_EQ(perform("action=deleteseqcomprow*sequencecomparator=Comp*row=5*message=Delete row?"), 0);
    EXPECT_TRUE(answers.questions.empty());
    EXPECT_EQ(view->getRows().size(), 1u);
    // An unknown comparator: nothing happens, nothing is broadcast.
    EXPECT_EQ(perform("action=deleteseqcomprow*sequencecomparator=Other*row=-1"), 0);
    // Two events came from the No and the Yes and one from the row out of range. The unknown
    // comparator adds none.
    EXPECT_EQ(changes.events.size(), 3u);

    QPointer<SequenceComparatorRow> reference = view->getReferenceRow();
    QPointer<SequenceComparatorRow> last = second;
    // A negative row deletes everything, the reference too, without a
    // question when there is no message.
    EXPECT_EQ(perform("action=deleteseqcomprow*sequencecomparator=Comp*row=-1"), 0);
    EXPECT_TRUE(answers.questions.empty());
    EXPECT_EQ(view->getReferenceRow(), nullptr);
    EXPECT_TRUE(view->getRows().empty());
    EXPECT_TRUE(view->getStrips().empty());
    // The species is forgotten with the reference, so the next drop may bring a new one.
    EXPECT_EQ(view->getSpecies(), nullptr);
    EXPECT_EQ(holder("nucleotide_species"), "none");
    runDeferredDeletes();
    EXPECT_TRUE(reference.isNull());
    EXPECT_TRUE(last.isNull());
    // The header is no row of the list and stays for the next reference.
    EXPECT_NE(view->getHeaderRow(), nullptr);
}

TEST_F(SequenceComparatorTest, TrashClicksDeleteTheClickedRowAfterTheQuestion)
{
    Answers answers;
    SequenceComparator *view = comparator();
    drop(view, peas);
    ASSERT_EQ(view->getRows().size(), 2u);
    SequenceComparatorRow *second = view->getRows()[1];

    // Other modes: a click deletes nothing.
    jovTools::jovMouse::setMode("select");
    click(view, view->getRows()[0]);
    click(view, view->getReferenceRow());
    EXPECT_TRUE(answers.questions.empty());

    jovTools::jovMouse::setMode("trash");
    // The reference, answered No: nothing changes.
    click(view, view->getReferenceRow());
    // The reference is what the other rows are compared with, so deleting it means deleting them
    // too, and the question says so.
    EXPECT_EQ(answers.questions,
              std::vector<std::string>{"Are you sure you want to delete the reference individual and all other "
                                       "individuals?"});
    EXPECT_NE(view->getReferenceRow(), nullptr);
    EXPECT_EQ(view->getRows().size(), 2u);
    EXPECT_EQ(view->getStrips().size(), 3u);
    // A click on a row's strip is a click on the row: row 0, answered Yes.
    answers.answer = true;
    // The event goes to the widget found under the pointer, so the strip or a part of the row has
    // to hand it on.
    click(view, view->getRows()[0]->getStrip());
    EXPECT_EQ(answers.questions.back(), "Delete row?");
    EXPECT_EQ(view->getRows(), std::vector<SequenceComparatorRow *>{second});
    // The click does not delete by itself but performs the delete command with the row's number,
    // so it follows the same path as an action written in a lab.
    EXPECT_EQ(performed.back(), "action=deleteseqcomprow*sequencecomparator=Comp*row=0*message=Delete row?");
    runDeferredDeletes();
    // The header is no row to delete.
    const size_t asked = answers.questions.size();
    click(view, view->getHeaderRow());
    EXPECT_EQ(answers.questions.size(), asked);
    // The reference, answered Yes: everything goes.
    click(view, view->getReferenceRow());
    runDeferredDeletes();
    EXPECT_EQ(view->getReferenceRow(), nullptr);
    EXPECT_TRUE(view->getRows().empty());
}

TEST_F(SequenceComparatorTest, ClearingAndResettingDeleteEveryRow)
{
    Answers answers;
    SequenceComparator *view = comparator();
    // An unknown comparator gives 1 here, while the delete, index and data commands give 0 for
    // one.
    EXPECT_EQ(perform("action=clearsequencecomparator*sequencecomparator=Nothing"), 1);
    drop(view, peas);
    EXPECT_EQ(perform("action=clearsequencecomparator*sequencecomparator=Comp*prompt=Clear all?"), 0);
    EXPECT_EQ(answers.questions, std::vector<std::string>{"Clear all?"});
    EXPECT_EQ(view->getRows().size(), 2u) << "answered No";
    // Without a prompt nothing is asked and the rows go at once, although the prepared answer is
    // still No.
    EXPECT_EQ(perform("action=clearsequencecomparator*sequencecomparator=Comp"), 0);
    EXPECT_EQ(view->getReferenceRow(), nullptr);
    EXPECT_TRUE(view->getRows().empty());

    // A new reference after everything was deleted; a reset deletes every
    // row without asking.
    const std::vector<ZylModel::Individual *> order = drop(view, {peas[2], peas[0]});
    ASSERT_EQ(order.size(), 2u);
    // With the reference gone the next drop starts over: its first pea becomes the reference and
    // the second a row.
    EXPECT_EQ(letters(view->getReferenceRow()), letterOf(order[0]));
    EXPECT_EQ(view->getRows().size(), 1u);
    answers.questions.clear();
    // The event carries the model id "g", the one the comparator was built for.
    jovTools::Broadcaster::Broadcast("SimulationReset", "g");
    EXPECT_TRUE(answers.questions.empty());
    EXPECT_EQ(view->getReferenceRow(), nullptr);
    EXPECT_TRUE(view->getRows().empty());
    EXPECT_TRUE(view->getStrips().empty());
    EXPECT_EQ(holder("nucleotide_species"), "none");
}

TEST_F(SequenceComparatorTest, TheIndexMovesEveryStripAbsolutelyOrByFraction)
{
    SequenceComparator *view = comparator();
    drop(view, peas);
    EXPECT_EQ(stripIndices(view), (std::vector<int>{0, 0, 0}));

    // An index past the end: each strip clamps it, the comparator keeps it,
    // so a row added later starts at its own last letter.
    EXPECT_EQ(perform("action=setsequenceindex*sequencecomparator=Comp*index=1000*relative=false"), 0);
    EXPECT_EQ(view->getCurrentIndex(), 1000);
    // Ten letters have the indices 0 to 9, so each strip stops at 9 while the comparator remembers
    // 1000.
    EXPECT_EQ(stripIndices(view), (std::vector<int>{9, 9, 9}));
    drop(view, {peas[1]});
    ASSERT_EQ(view->getStrips().size(), 4u);
    EXPECT_EQ(view->getStrips().back()->getCurrentIndex(), 9);

    // Relative: the fraction of each strip's sequence, not a step.
    struct Case
    {
        const char *index;
        // The fraction is taken of the last index, 9, and cut to a whole number: 0.5 gives 4.5 and
        // so 4, 0.34 gives 3.06 and so 3. A negative value stops at 0.
        int expected;
    };
    const Case cases[] = {{"0.5", 4}, {"1", 9}, {"0", 0}, {"-5", 0}, {"0.34", 3}};
    for (const Case &c : cases) {
        EXPECT_EQ(perform(std::string("action=setsequenceindex*sequencecomparator=Comp*relative=true*index=")
                          + c.index),
                  0);
        EXPECT_EQ(stripIndices(view), std::vector<int>(4, c.expected)) << c.index;
        // After a relative move the comparator holds the resulting index, unlike the absolute move
        // above, where it kept the 1000 it was given.
        EXPECT_EQ(view->getCurrentIndex(), c.expected) << c.index;
    }
    EXPECT_EQ(perform("action=setsequenceindex*sequencecomparator=Nothing*index=2"), 0);

    // The strips draw the current letter under the pointer: moving the index
    // moves the highlighted cell.
    auto highlightColumns = [&](SequenceComparatorRow *row) {
        QImage image(view->size(), QImage::Format_ARGB32);
        image.fill(Qt::white);
        view->render(&image);
        // The row's geometry is relative to the scrolled content, so it is moved by the content's
        // place in the comparator, which also takes in the scroll position.
        const QRect rowArea = row->geometry().translated(view->getScrollContent()->mapTo(view, QPoint(0, 0)));
        std::vector<int> columns;
        for (int x = rowArea.left(); x <= rowArea.right(); ++x)
            if (highlighted(image, QRect(x, rowArea.top(), 1, rowArea.height())) > 0)
                columns.push_back(x);
        return columns;
    };
    view->setSequenceIndex(0);
    // The three sequences differ from one another, so row 0 has a highlighted letter whichever pea
    // became the reference.
    const std::vector<int> atStart = highlightColumns(view->getRows()[0]);
    view->setSequenceIndex(1);
    const std::vector<int> atOne = highlightColumns(view->getRows()[0]);
    ASSERT_FALSE(atStart.empty());
    ASSERT_FALSE(atOne.empty());
    EXPECT_LT(atOne.front(), atStart.front()) << "the letters run left as the index grows";
}

TEST_F(SequenceComparatorTest, AddingARowScrollsTheListToItsEnd)
{
    SequenceComparator *view = comparator("", 150);
    drop(view, peas);
    for (int i = 0; i < 3; ++i)
        drop(view, peas);
    // Four drops of three peas make 12, and the first of them is the reference. Peas dropped again
    // get rows of their own.
    ASSERT_EQ(view->getRows().size(), 11u);
    const int rowHeight = view->getRowHeight();
    const int viewportHeight = view->getScrollArea()->getViewport()->height();
    const int contentHeight = 11 * rowHeight;
    // The list has to be taller than its viewport, or there would be nothing to scroll and the
    // position below would prove nothing.
    ASSERT_GT(contentHeight, viewportHeight);
    // At the end of the list the content's bottom meets the viewport's bottom, so its top is
    // viewportHeight - contentHeight, a negative number.
    EXPECT_EQ(view->getScrollContent()->geometry(),
              QRect(0, viewportHeight - contentHeight, view->rowWidth(), contentHeight));
    // Laying out again keeps the position.
    view->layout(false);
    EXPECT_EQ(view->getScrollContent()->geometry().top(), viewportHeight - contentHeight);
    // The scroller runs from 0 to 1, and 1 is the end.
    EXPECT_NEAR(view->getScrollArea()->getScrollerValues(true).y, 1.0f, 0.01f);
}

TEST_F(SequenceComparatorTest, NucleotideDrawingIsConfiguredFromTheComparator)
{
    Recorder recorder("ConfigureNucleotideDrawing");
    SequenceComparator *view = comparator("<SequenceName>Gene</SequenceName>");
    // Building the comparator may broadcast as well, so the record starts empty and events[0] is
    // the first action's event.
    recorder.events.clear();
    // Before a drop the comparator supplies the species "none", the index 0 and the sequence name
    // from its XML.
    EXPECT_EQ(perform("action=configurenucleotides*sequencecomparator=Comp*drawnucleotides=true"), 0);
    drop(view, peas);
    view->setSequenceIndex(7);
    EXPECT_EQ(perform("action=configurenucleotides*sequencecomparator=Comp*drawnucleotides=true"), 0);
    // Given values are kept.
    EXPECT_EQ(perform("action=configurenucleotides*sequencecomparator=Comp*species=Bean*index=2*drawnucleotides=false"
                      "*landscape=L"),
              0);
    EXPECT_EQ(perform("action=configurenucleotides*drawnucleotides=true"), 0);
    const std::vector<std::string> &events = recorder.events;
    // The drop and the index change may add events of their own in between, so the last three
    // actions are counted from the end.
    ASSERT_GE(events.size(), 4u);
    EXPECT_EQ(events[0], "configurenucleotidedrawing Species=none Index=0 SequenceName=Gene NucleotidesOn=true "
                         "Landscape=ALL");
    // The index comes from the comparator's current position and the species from its reference,
    // since the action gave neither.
    EXPECT_EQ(events[events.size() - 3],
              "configurenucleotidedrawing Species=Pea Index=7 SequenceName=Gene NucleotidesOn=true Landscape=ALL");
    // The given species and index win over the comparator's, while the sequence name, which was
    // not given, is still filled in from it.
    EXPECT_EQ(events[events.size() - 2],
              "configurenucleotidedrawing Species=Bean Index=2 SequenceName=Gene NucleotidesOn=false Landscape=L");
    // Without a comparator in the action nothing is filled in, even though one exists.
    EXPECT_EQ(events.back(),
              "configurenucleotidedrawing Species= Index= SequenceName= NucleotidesOn=true Landscape=ALL");
}

TEST_F(SequenceComparatorTest, ToolActionsOnViewsOfAnotherKind)
{
    SequenceComparator *view = comparator();
    drop(view, peas);
    // The landscape "L" is a drawn view but no comparator; the comparator
    // is no diagram.
    EXPECT_EQ(perform("action=clearsequencecomparator*sequencecomparator=L"), 1);
    EXPECT_EQ(perform("action=setsequenceindex*sequencecomparator=L*index=3"), 0);
    EXPECT_EQ(perform("action=deleteseqcomprow*sequencecomparator=L*row=-1"), 0);
    EXPECT_EQ(perform("action=sendseqcompdata*sequencecomparator=L*receiver=plot"), 0);
    EXPECT_EQ(perform("action=loadboxarrow*diagram=Comp*file=nothing.xml"), 1);
    EXPECT_EQ(perform("action=evaluateboxarrow*diagram=Comp*solution=A>B*dhbase=g"), 1);
    // The actions above must not fall back to the one comparator there is, so its rows and index
    // are unchanged.
    EXPECT_EQ(view->getRows().size(), 2u);
    EXPECT_EQ(stripIndices(view), (std::vector<int>{0, 0, 0}));
}

TEST_F(SequenceComparatorTest, TheInterfaceLoaderMakesComparators)
{
    EXPECT_TRUE(vornik::InterfaceLoader::isRegistered("SequenceComparator"));
    std::unique_ptr<jovTools::jovView> parent(new jovTools::jovView(nullptr, tool, true));
    std::unique_ptr<jovXMLElement> element =
        xml("<SequenceComparator><ViewId>Made</ViewId><ModelId>g</ModelId>" + screenRect(0, 0, 300, 120)
            + "<GenerationLabel>Generation</GenerationLabel><RowColor><R>1</R><G>0</G><B>0</B><A>1</A></RowColor>"
              "</SequenceComparator>");
    vornik::InterfaceLoader loader(parent.get(), tool);
    // The loader picks the class by the element's name, and the cast checks that it really built a
    // comparator.
    auto *made = dynamic_cast<SequenceComparator *>(loader.loadViewable(element.get()));
    ASSERT_NE(made, nullptr);
    // The model is found through the ModelId "g" in the registry the fixture filled.
    EXPECT_EQ(made->getModel(), model);
    // The label given in the XML replaces the default "Gen".
    EXPECT_EQ(cellText(made->getHeaderRow(), 0), "Generation");
    EXPECT_EQ(made->getRowColor().red, 1.0f);
    vornik::uninstallExerciseViews();
    EXPECT_FALSE(vornik::InterfaceLoader::isRegistered("SequenceComparator"));
    // Installed again so that TearDown's uninstall meets the same state as in the other tests.
    vornik::installExerciseViews();
}

} // namespace exerciseviewstest
