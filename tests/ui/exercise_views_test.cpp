// The exercise views and the lab tool commands: box-and-arrow diagrams drawn
// with the mouse, loaded, graded and exported; the commands for the
// nucleotide drawing, info windows, breeding tool windows and calculators.

#include "LabWindowTestSupport.h"
#include "action/Action.h"
#include "action/Commands.h"
#include "app/functions/DataHolderFunctionServices.h"
#include "jovTools/events/Listener.h"
#include "jovTools/events/ListenerEvent.h"
#include "jovTools/ui/jovSmartImage.h"
#include "jovTools/values/jovDataHolder.h"
#include "ui/exercise/BoxArrowDiagram.h"
#include "ui/commands/ViewCommands.h"
#include "ui/exercise/ExerciseViews.h"
#include "ui/infowindow/InfoWindow.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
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

int perform(const std::string &text)
{
    std::unique_ptr<vornik::Action> action(vornik::Action::actionFromUrl(jovString(text.c_str())));
    const vornik::Command *command = vornik::Commands::find(action->getName());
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
    explicit Recorder(const char *name) : jovTools::Listener(nullptr) { registerAsListener(name, "ALL_MODELS"); }
    void listen(ListenerEvent event, void *) override
    {
        std::string line = str(event.getEventId());
        for (const char *key : {"Species", "Index", "SequenceName", "NucleotidesOn", "Landscape"})
            line += std::string(" ") + key + "=" + str(event.getArgumentValueForKey(key));
        events.push_back(line);
    }
    std::vector<std::string> events;
};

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
            image.fill(QString(name) == "up" ? Qt::red : Qt::blue);
            ASSERT_TRUE(image.save(dir.filePath(QString(name) + ".png")));
        }
        BoxArrowDiagram::sSaveFolder = [this] { return jovString(dir.path()); };
        BoxArrowDiagram::sRunMenu = [this](BoxArrowDiagram *diagram, const QPoint &, const std::vector<jovString> &o) {
            menus.push_back(o.empty() ? std::string() : str(o.front()));
            if (!menuChoice.empty())
                diagram->chooseContextMenuOption(jovString(menuChoice.c_str()));
        };
    }
    void TearDown() override
    {
        diagram.reset();
        vornik::uninstallExerciseViews();
        vornik::DrawTool::release();
        jovViewable::clearViewables();
        jovDataHolder::clearAllDataHolders();
    }

    std::string box(const char *id, const std::string &x, const std::string &y, const char *shape = nullptr)
    {
        const std::string up = dir.filePath("up.png").toStdString();
        const std::string down = dir.filePath("down.png").toStdString();
        return std::string("<Box><Id>") + id + "</Id><Position><X>" + x + "</X><Y>" + y + "</Y></Position>"
               + (shape ? std::string("<Shape>") + shape + "</Shape>" : std::string()) + "<Image><File>" + up
               + "</File><Name>" + id + "up</Name></Image><Image><File>" + down + "</File><Name>" + id
               + "down</Name></Image></Box>";
    }
    static std::string style(const char *id, const std::string &more = std::string())
    {
        return std::string("<BoxArrowStyle><Id>") + id + "</Id>" + more + "</BoxArrowStyle>";
    }
    // A 400 x 300 diagram "D" of the content.
    BoxArrowDiagram *make(const std::string &content)
    {
        std::unique_ptr<jovXMLElement> element =
            xml("<BoxArrowDiagram><ViewId>D</ViewId>" + screenRect(0, 0, 400, 300) + content + "</BoxArrowDiagram>");
        diagram.reset();
        diagram.reset(new BoxArrowDiagram(nullptr, vornik::DrawTool::getDrawTool(), element.get()));
        return diagram.get();
    }
    // The three boxes A (100, 100), B (300, 100), C (200, 250), two styles.
    BoxArrowDiagram *makeABC(const std::string &more = std::string())
    {
        return make(style("thin", "<ConnectionWidth>3</ConnectionWidth>") + style("thick") + box("A", "-100", "-100")
                    + box("B", "-300", "-100") + box("C", "-200", "-250") + more);
    }
    jovSmartImage *boxOf(const char *id) { return diagram->getBoxForId(id); }
    void connect(const char *from, const char *to)
    {
        ASSERT_TRUE(diagram->addConnection(BoxConnection(boxOf(from), boxOf(to), vornik::BoxArrowStyle())));
    }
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
        const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
        QMouseEvent event(type, at, diagram->mapToGlobal(at), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(diagram.get(), &event);
    }
    void dragLine(QPoint from, QPoint to)
    {
        mouse(QEvent::MouseButtonPress, from);
        mouse(QEvent::MouseMove, (from + to) / 2);
        mouse(QEvent::MouseMove, to);
        mouse(QEvent::MouseButtonRelease, to);
    }
    QImage render()
    {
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
    make(style("s") + box("A", "0.25", "0.5", "CiRcLe") + box("B", "-40", "-60", "NONE") + box("C", "0", "0", "oval")
         + box("E", "0", "0"));
    ASSERT_EQ(diagram->getSmartImages().size(), 4u);
    const jovPosition a = boxOf("A")->getPosition();
    EXPECT_EQ(a.x, 100.0f);
    EXPECT_EQ(a.y, 150.0f);
    const jovPosition b = boxOf("B")->getPosition();
    EXPECT_EQ(b.x, 40.0f);
    EXPECT_EQ(b.y, 60.0f);
    EXPECT_EQ(str(diagram->getBoxElement(boxOf("A"))->getFirstChild("Position")->getChildValue("X")), "100");
    EXPECT_EQ(str(diagram->getBoxElement(boxOf("A"))->getFirstChild("Position")->getChildValue("Y")), "150");
    EXPECT_EQ(str(diagram->getBoxElement(boxOf("B"))->getFirstChild("Position")->getChildValue("X")), "40");
    EXPECT_EQ(diagram->getBoxShape(boxOf("A")), vornik::BoxShapeCircle);
    EXPECT_EQ(diagram->getBoxShape(boxOf("B")), vornik::BoxShapeNone);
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
    dragLine({100, 100}, {200, 20});
    EXPECT_TRUE(connections().empty());
    for (jovSmartImage *image : diagram->getSmartImages())
        EXPECT_EQ(image->getCurrentImageIndex(), 0);

    // While dragging, the box under the pointer shows frame 1.
    mouse(QEvent::MouseButtonPress, {100, 100});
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
    EXPECT_EQ(image.pixelColor(200, 100), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(200, 60), image.pixelColor(390, 10)) << "the background";
    EXPECT_EQ(image.pixelColor(100, 100), QColor(Qt::red));
}

TEST_F(ExerciseViewsTest, OneWayConnectionsKeepOnlyTheLastDirection)
{
    makeABC("<OneWayConnections>true</OneWayConnections>");
    dragLine({100, 100}, {300, 100});
    dragLine({300, 100}, {100, 100});
    EXPECT_EQ(connections(), std::vector<std::string>{"B>A:thin"});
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
        const char *curve;
        bool straight;
    };
    for (const Case &c : {Case{"0.005", true}, Case{"0.5", false}, Case{"-0.5", false}}) {
        make(style("s", std::string("<ConnectionCurve>") + c.curve + "</ConnectionCurve>") + box("A", "-100", "-150")
             + box("B", "-300", "-150") + "<Connection><Box1>A</Box1><Box2>B</Box2></Connection>");
        const QImage image = render();
        EXPECT_EQ(image.pixelColor(200, 150) == QColor(Qt::black), c.straight) << c.curve;
    }
}

TEST_F(ExerciseViewsTest, ARightClickOnAnArrowDeletesExactlyThatArrow)
{
    makeABC();
    connect("A", "B");
    connect("A", "C");
    EXPECT_EQ(str(diagram->getConnectionAtPoint(jovPosition(200, 100)).target->getId()), "B");
    EXPECT_EQ(diagram->getConnectionAtPoint(jovPosition(200, 30)).source, nullptr);
    menuChoice = "Delete Connection";
    mouse(QEvent::MouseButtonPress, {200, 100}, Qt::RightButton);
    mouse(QEvent::MouseButtonRelease, {200, 100}, Qt::RightButton);
    EXPECT_EQ(menus, std::vector<std::string>{"Delete Connection"});
    EXPECT_EQ(connections(), std::vector<std::string>{"A>C:thin"});
}

TEST_F(ExerciseViewsTest, LoadingFromFilesClearsAsAskedAndAsksForOtherNames)
{
    makeABC();
    connect("A", "B");
    const QString file = dir.filePath("more.xml");
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(("<BoxArrowDiagram>" + box("E", "-50", "-50")
                   + "<Connection><Box1>E</Box1><Box2>C</Box2><Style>thick</Style></Connection>"
                     "<Connection><Box1>E</Box1><Box2>Nobody</Box2></Connection></BoxArrowDiagram>")
                      .c_str());
    }
    EXPECT_EQ(perform("action=loadboxarrow*diagram=D*clearconnections=true*clearboxes=false*file="
                      + file.toStdString()),
              0);
    EXPECT_EQ(diagram->getSmartImages().size(), 4u) << "boxes kept, the file's added";
    EXPECT_EQ(connections(), std::vector<std::string>{"E>C:thick"});

    // Clearing boxes too leaves only the file's box.
    EXPECT_EQ(perform("action=loadboxarrow*diagram=D*clearboxes=true*file=" + file.toStdString()), 0);
    EXPECT_EQ(diagram->getSmartImages().size(), 1u);

    // A name without ".xml": the file dialog, in "boxarrow" under the save folder.
    struct Files : AlertLog
    {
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
    EXPECT_EQ(perform("action=loadboxarrow*diagram=D*file=" + dir.filePath("up.png").toStdString()), 1);
    EXPECT_EQ(files.asked, "open|Open File|" + dir.filePath("boxarrow").toStdString() + "|*.xml");
    EXPECT_TRUE(QDir(dir.filePath("boxarrow")).exists());
    files.answer = jovString(file);
    EXPECT_EQ(perform("action=loadboxarrow*diagram=D*file=nothing"), 0);
    EXPECT_EQ(diagram->getSmartImages().size(), 2u);

    // A file that is no XML changes nothing.
    const QString bad = dir.filePath("bad.xml");
    {
        QFile out(bad);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("<BoxArrowDiagram><Box>");
    }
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
        std::vector<std::pair<const char *, const char *>> drawn;
        const char *solution;
        std::vector<std::string> expected; // correct, count, incorrect, count, missing, count, solution
    };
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
    EXPECT_EQ(str(diagram->toString("JSON", true)),
              "{ \"BoxArrowDiagram\": [{ \"Connection\": {\"Box1\" : \"A\", \"Box2\" : \"B\"} }, { \"Connection\": "
              "{\"Box1\" : \"A\", \"Box2\" : \"C\"} }] }");
    vornik::DataHolderFunctionServices *services = vornik::DataHolderFunctionServices::instance();
    jovString text;
    ASSERT_TRUE(services->boxArrowDiagramConnections("D", true, &text));
    EXPECT_EQ(text, diagram->toString("json", true));
    ASSERT_TRUE(services->boxArrowDiagramConnections("D", false, &text));
    const std::string xmlText = str(text);
    EXPECT_NE(xmlText.find("<Connection>"), std::string::npos) << xmlText;
    EXPECT_EQ(xmlText.find("<Style>"), std::string::npos) << xmlText;
    EXPECT_FALSE(services->boxArrowDiagramConnections("Nothing", true, &text));

    // The full export carries the boxes in pixels, the connections' styles and the styles.
    std::unique_ptr<jovXMLElement> full(jovXMLElement::createFromString(diagram->toString("xml", false)));
    ASSERT_NE(full, nullptr);
    ASSERT_EQ(full->getChildren(jovString("Box")).size(), 3u);
    EXPECT_EQ(str(full->getFirstChild("Box")->getFirstChild("Position")->getChildValue("X")), "100");
    EXPECT_EQ(full->getChildren(jovString("Connection")).size(), 2u);
    EXPECT_EQ(str(full->getFirstChild("Connection")->getChildValue("Style")), "s");
    ASSERT_NE(full->getFirstChild("BoxArrowStyle"), nullptr);
    EXPECT_EQ(str(full->getFirstChild("BoxArrowStyle")->getChildValue("ConnectionWidth")), "4");
    EXPECT_EQ(str(full->getFirstChild("BoxArrowStyle")->getChildValue("DrawOriginPoint")), "true");
}

// ---- the lab tool commands ----

TEST_F(ExerciseViewsTest, NucleotideDrawingIsBroadcast)
{
    Recorder recorder("ConfigureNucleotideDrawing");
    EXPECT_EQ(perform("action=configurenucleotides*drawnucleotides=true"), 0);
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
    EXPECT_EQ(perform("action=setinfowindowconfig"), 0);
    EXPECT_EQ(str(vornik::InfoWindow::sCurrentConfig), "");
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
        out.write(("#!/bin/sh\necho started > '" + marker + "'\n").toUtf8());
    }
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    jovTools::jovProperty::setPropertyValue("CalculatorProgram", jovString(script));
    EXPECT_EQ(perform("action=opencalculator"), 0);
    QElapsedTimer timer;
    timer.start();
    while (!QFile::exists(marker) && timer.elapsed() < 5000)
        QThread::msleep(10);
    EXPECT_TRUE(QFile::exists(marker));
    jovTools::jovProperty::setPropertyValue("CalculatorProgram", jovString(dir.filePath("missing-program")));
    EXPECT_EQ(perform("action=opencalculator"), 1);
    jovTools::jovProperty::setPropertyValue("CalculatorProgram", jovString());
}

TEST_F(ExerciseViewsTest, ChiSquareOpensItsOwnWindowWhateverTheArguments)
{
    vornik::registerViewCommands();
    AlertLog alerts;
    EXPECT_EQ(perform("action=openchisquare*winid=Other"), 1);
    EXPECT_EQ(alerts.alerts, std::vector<std::string>{"|Unable to find window with ID: ChiSquareCalc"});
}

TEST_F(ExerciseViewsTest, BreedingToolWindowsNeedAKnownModel)
{
    AlertLog alerts;
    EXPECT_EQ(perform("action=createruzozurizu*name=Mendel*species=Pea*trait=Color*model=nomodel"), 1);
    EXPECT_FALSE(alerts.alerts.empty());
}

} // namespace exerciseviewstest
