// The drawing canvas: pen strokes by mouse mode, straight strokes, picking,
// moving and deleting strokes, presses handed to the view, the pen colour
// event and the saved pen.
#include "marks_test_support.h"

#include "jovTools/events/Broadcaster.h"
#include "jovTools/spatial/jovLine.h"
#include "jovTools/ui/jovCanvas.h"

namespace canvastest {

using jovTools::jovCanvas;
using jovTools::jovLine;
using jovTools::jovRect;
using viewhosttest::ActionLog;
using viewhosttest::jovGraphicsTool;
using viewhosttest::jovPosition;
using viewhosttest::jovString;
using viewtest::str;

// Builds a 100 by 100 canvas at the origin with a white background, so that pixels without a
// stroke read white. The constructor takes just the parent and the tool; pen, actions and pictures
// in the children take effect through configureWithXML.
std::unique_ptr<jovCanvas> makeCanvas(jovGraphicsTool *tool, const std::string &children = std::string())
{
    auto canvas = std::make_unique<jovCanvas>(nullptr, tool);
    canvas->getBackgroundRenderer()->setBackgroundColor(jovTools::jovColor(1.0f, 1.0f, 1.0f, 1.0f));
    auto element = viewtest::xml("<Canvas>" + children
                                 + "<ScreenRect><MinX>0</MinX><MinY>0</MinY><Width>100</Width><Height>100</Height>"
                                   "</ScreenRect><BackgroundColor><R>1</R><G>1</G><B>1</B></BackgroundColor>"
                                   "</Canvas>");
    canvas->configureWithXML(element.get());
    return canvas;
}

// Writes a stroke's points as "10,10 20,10" for comparison as text. Coordinates are cut to whole
// numbers, not rounded, so 9.9 would be written as 9.
std::string pointsOf(const jovLine *line)
{
    std::string text;
    for (const jovPosition &p : line->points)
        text += (text.empty() ? "" : " ") + std::to_string(int(p.x)) + "," + std::to_string(int(p.y));
    return text;
}

// A press, drags through the points, and a release at the last one.
void stroke(QWidget *canvas, std::vector<QPoint> points, Qt::KeyboardModifiers pressKeys = Qt::NoModifier,
            Qt::KeyboardModifiers dragKeys = Qt::NoModifier)
{
    // The list must hold at least one point, since front() and back() are undefined on an empty
    // vector. The keys at the press are separate from those of the drags because straight strokes
    // depend on both.
    viewhosttest::press(canvas, points.front(), pressKeys);
    // Starts at 1 because the press has used the first point. The moves report the left button as
    // held, which makes them drags.
    for (size_t i = 1; i < points.size(); ++i)
        viewhosttest::sendMouse(canvas, QEvent::MouseMove, points[i], Qt::NoButton, Qt::LeftButton, dragKeys);
    viewhosttest::release(canvas, points.back(), dragKeys);
}

TEST(CanvasTest, PencilStrokesFreehandAndStraight)
{
    ActionLog log;
    jovGraphicsTool tool;
    // The mode is set on the class, not on a canvas, so it outlasts a test; each test here sets it
    // before its first stroke.
    jovTools::jovMouse::setMode("pencil");

    struct Case
    {
        const char *name;
        std::vector<QPoint> points;
        Qt::KeyboardModifiers pressKeys;
        Qt::KeyboardModifiers dragKeys;
        const char *expected;
    };
    // Shuttling between (20, 10) and (20, 20) adds no points until the drag reaches (30, 30).
    // Shift at the press keeps just the two ends. Shift during the drag also locks the line to the
    // longer axis, judged at the latest point: (30, 40) leans vertical, but the end (70, 20) is 60
    // across and 10 down from (10, 10), so the line ends at (70, 10).
    const Case cases[] = {
        {"freehand", {{10, 10}, {20, 10}, {20, 20}}, Qt::NoModifier, Qt::NoModifier, "10,10 20,10 20,20"},
        {"no bounce",
         {{10, 10}, {20, 10}, {20, 20}, {20, 10}, {20, 20}, {20, 10}, {30, 30}},
         Qt::NoModifier,
         Qt::NoModifier,
         "10,10 20,10 20,20 30,30"},
        {"straight", {{10, 10}, {30, 12}, {50, 25}, {60, 40}}, Qt::ShiftModifier, Qt::NoModifier, "10,10 60,40"},
        {"horizontal", {{10, 10}, {30, 40}, {70, 20}}, Qt::ShiftModifier, Qt::ShiftModifier, "10,10 70,10"},
        {"vertical", {{10, 10}, {70, 20}, {15, 80}}, Qt::ShiftModifier, Qt::ShiftModifier, "10,10 10,80"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new canvas for each case, so the stroke count of one below holds.
        auto canvas = makeCanvas(&tool);
        stroke(canvas.get(), c.points, c.pressKeys, c.dragKeys);
        ASSERT_EQ(canvas->getLines().size(), 1u);
        EXPECT_EQ(pointsOf(canvas->getLines()[0]), c.expected);
    }

    // Drawn through the stored points, in the pen's colour and size.
    auto canvas = makeCanvas(&tool, "<PenSize>3</PenSize><PenColor><R>0</R><G>0</G><B>1</B></PenColor>");
    stroke(canvas.get(), {{10, 50}, {90, 50}});
    // A pen of 3 centred on y 50 reaches one pixel to each side, so 51 is blue while 46 and 54,
    // four pixels away, stay white.
    const QImage painted = viewhosttest::paint(canvas.get());
    EXPECT_EQ(painted.pixelColor(50, 50), QColor(Qt::blue));
    EXPECT_EQ(painted.pixelColor(50, 51), QColor(Qt::blue));
    EXPECT_EQ(painted.pixelColor(50, 54), QColor(Qt::white));
    EXPECT_EQ(painted.pixelColor(50, 46), QColor(Qt::white));
    EXPECT_EQ(canvas->getLines()[0]->width, 3);
}

TEST(CanvasTest, SelectMovesAndTrashDeletesTheOlderStroke)
{
    ActionLog log;
    jovGraphicsTool tool;
    auto canvas = makeCanvas(&tool, "<MouseDownAction>view down</MouseDownAction>"
                                    "<MouseDragAction>view drag</MouseDragAction>");
    canvas->show();
    jovTools::jovMouse::setMode("pencil");
    stroke(canvas.get(), {{10, 50}, {90, 50}});
    stroke(canvas.get(), {{10, 53}, {90, 53}});
    // getLines keeps the strokes in drawing order, oldest first. It holds pointers, so these two
    // stay usable while later strokes are added.
    const jovLine *older = canvas->getLines()[0];
    const jovLine *newer = canvas->getLines()[1];
    // The press may miss a stroke by a few pixels: y 56 is 3 from the newer stroke and finds it, y
    // 58 is 5 away and finds nothing.
    EXPECT_EQ(canvas->clickedLine(jovPosition(50, 51)), older);
    EXPECT_EQ(canvas->clickedLine(jovPosition(50, 56)), newer);
    EXPECT_EQ(canvas->clickedLine(jovPosition(50, 58)), nullptr);
    EXPECT_TRUE(log.take().empty());

    // Select: the older of two strokes under the press moves with the drag
    // and stops at the canvas's edge.
    jovTools::jovMouse::setMode("select");
    // The press is 2 pixels from the older stroke and 1 from the newer one, so age decides here
    // and not distance.
    viewhosttest::press(canvas.get(), QPoint(50, 52));
    // The pointer has moved by (5, 10) since the press, and both ends of the stroke move by the
    // same amount.
    viewhosttest::drag(canvas.get(), QPoint(55, 62));
    EXPECT_EQ(pointsOf(older), "15,60 95,60");
    // It is the pointer that is held to the canvas, not the stroke. At x 160 it counts as 100,
    // which is 50 from the press, so the stroke goes from 10..90 to 60..140 and sticks out past
    // the edge.
    viewhosttest::drag(canvas.get(), QPoint(160, 62));
    EXPECT_EQ(pointsOf(older), "60,60 140,60");
    // Both directions are held now: y counts as 100, 48 below the press at 52, so the stroke moves
    // from y 50 to 98.
    viewhosttest::drag(canvas.get(), QPoint(250, 300));
    EXPECT_EQ(pointsOf(older), "60,98 140,98");
    // Positions are worked out from the press, not added up drag by drag: x 90 is 40 from the
    // press, so the stroke comes back to 50..130 with nothing lost at the edge.
    viewhosttest::drag(canvas.get(), QPoint(90, 300));
    EXPECT_EQ(pointsOf(older), "50,98 130,98");
    viewhosttest::release(canvas.get(), QPoint(90, 300));
    EXPECT_EQ(pointsOf(newer), "10,53 90,53");
    // While a stroke is being moved, the view's press and drag actions are not performed.
    EXPECT_TRUE(log.take().empty());

    // Select on nothing: the view's own actions.
    viewhosttest::press(canvas.get(), QPoint(50, 20));
    viewhosttest::drag(canvas.get(), QPoint(60, 20));
    viewhosttest::release(canvas.get(), QPoint(60, 20));
    EXPECT_EQ(log.take(), (std::vector<std::string>{"view down", "view drag"}));

    // Trash: the stroke under the press goes; a press on nothing is the view's.
    jovTools::jovMouse::setMode("pencil");
    stroke(canvas.get(), {{10, 30}, {90, 30}});
    stroke(canvas.get(), {{10, 32}, {90, 32}});
    ASSERT_EQ(canvas->getLines().size(), 4u);
    // The click may delete this stroke, so afterwards the pointer is compared with others but not
    // read through.
    const jovLine *third = canvas->getLines()[2];
    const jovLine *fourth = canvas->getLines()[3];
    jovTools::jovMouse::setMode("trash");
    // Point (50, 31) is one pixel from both strokes, and again the older one is taken.
    viewhosttest::click(canvas.get(), QPoint(50, 31));
    ASSERT_EQ(canvas->getLines().size(), 3u);
    // The later stroke moves up into the freed place, so the drawing order of the rest is kept.
    EXPECT_EQ(canvas->getLines()[2], fourth);
    EXPECT_EQ(std::count(canvas->getLines().begin(), canvas->getLines().end(), third), 0);
    EXPECT_TRUE(log.take().empty());
    // The strokes left are at y 98, 53 and 32, out of reach of y 10.
    viewhosttest::click(canvas.get(), QPoint(50, 10));
    EXPECT_EQ(log.take(), std::vector<std::string>{"view down"});
    EXPECT_EQ(canvas->getLines().size(), 3u);

    canvas->clearLines();
    EXPECT_TRUE(canvas->getLines().empty());
    // The repaint has no ink at all, so no earlier painting of the strokes is kept.
    EXPECT_TRUE(graphicstest::inkBounds(viewhosttest::paint(canvas.get())).isEmpty());
}

TEST(CanvasTest, PressesOnSmartImagesGoToTheView)
{
    ActionLog log;
    viewhosttest::PictureLab lab;
    lab.add("stamp.png", 20, 20, Qt::blue);
    jovGraphicsTool tool;
    auto canvas = makeCanvas(&tool, "<MouseDownAction>view down</MouseDownAction>"
                                    "<MouseDragAction>view drag</MouseDragAction>"
                                    "<SmartImage><Position><X>50</X><Y>50</Y></Position>"
                                    "<Image><Name>stamp.png</Name></Image></SmartImage>");
    jovTools::jovMouse::setMode("pencil");

    // Through the view host the picture takes the press.
    stroke(canvas.get(), {{50, 50}, {70, 70}, {80, 80}});
    EXPECT_TRUE(canvas->getLines().empty());

    // Handed to the canvas itself, the press and its drags are the view's.
    canvas->onMouseDown(jovPosition(50, 50), false, false, canvas.get());
    canvas->onMouseDrag(jovPosition(70, 70), false, false, canvas.get());
    canvas->onMouseUp(jovPosition(70, 70), false, false, canvas.get());
    EXPECT_TRUE(canvas->getLines().empty());
    // The log was not read before, so one entry of each kind also shows that the gesture through
    // the host performed neither action.
    EXPECT_EQ(log.take(), (std::vector<std::string>{"view down", "view drag"}));
}

TEST(CanvasTest, PenColourEventAndTheSavedPen)
{
    ActionLog log;
    jovGraphicsTool tool;
    auto canvas = makeCanvas(&tool, "<PenSize>4</PenSize>");
    jovTools::jovMouse::setMode("pencil");

    // The stroke under way keeps its colour; the next one takes the new pen.
    viewhosttest::press(canvas.get(), QPoint(10, 20));
    // The event names just its red part; the black pen becomes opaque red.
    jovTools::Broadcaster::Broadcast("PenColorChanged", "ALL_MODELS", {{"Red", "1"}});
    viewhosttest::drag(canvas.get(), QPoint(90, 20));
    viewhosttest::release(canvas.get(), QPoint(90, 20));
    stroke(canvas.get(), {{10, 60}, {90, 60}});
    EXPECT_EQ(canvas->getPenColor(), jovTools::jovColor(1.0f, 0.0f, 0.0f, 1.0f));
    const QImage painted = viewhosttest::paint(canvas.get());
    // The stroke at y 20 was begun with the old pen, the one at y 60 with the new.
    EXPECT_EQ(painted.pixelColor(50, 20), QColor(Qt::black));
    EXPECT_EQ(painted.pixelColor(50, 60), QColor(Qt::red));

    // Saved with the pen but without strokes; the alpha is not kept.
    canvas->setPenColor(jovTools::jovColor(0.25f, 0.5f, 0.75f, 0.3f));
    jovTools::jovSavedImages images;
    // The caller owns the element that saveViewable returns, so it goes straight into a
    // unique_ptr.
    std::unique_ptr<jovTools::jovXMLElement> saved(canvas->saveViewable(&images, nullptr, nullptr));
    EXPECT_EQ(str(saved->getName()), "Canvas");
    EXPECT_EQ(str(saved->getChildValue("PenSize")), "4");
    jovTools::jovXMLElement *colour = saved->getFirstChild("PenColor", "", "", false, false);
    ASSERT_NE(colour, nullptr);
    // The outline has no alpha part, so the 0.3 is lost on saving and the colour comes back with
    // alpha 1.
    EXPECT_EQ(viewtest::outline(colour), "PenColor(R=0.25 G=0.5 B=0.75)");
    auto reread = std::make_unique<jovCanvas>(nullptr, &tool);
    reread->configureWithXML(saved.get());
    EXPECT_EQ(reread->getPenSize(), 4);
    EXPECT_EQ(reread->getPenColor(), jovTools::jovColor(0.25f, 0.5f, 0.75f, 1.0f));
    // The saved canvas held two strokes, and neither is in its description.
    EXPECT_TRUE(reread->getLines().empty());

    // A description without a pen resets it; no description changes nothing.
    reread->configureWithXML(nullptr);
    EXPECT_EQ(reread->getPenSize(), 4);
    auto plain = viewtest::xml("<Canvas/>");
    // Unlike a null description, an element without pen settings puts back the defaults, size 2
    // and opaque black, and does not keep the 4 and the colour read before.
    reread->configureWithXML(plain.get());
    EXPECT_EQ(reread->getPenSize(), 2);
    EXPECT_EQ(reread->getPenColor(), jovTools::jovColor(0.0f, 0.0f, 0.0f, 1.0f));
}

} // namespace canvastest
