// The drawing tool's primitives, rendered into images and read back pixel by
// pixel: sessions, pen and brush state, lines and shapes, the three arrows,
// images by name and by pointer, and aligned or rotated text.
#include "graphics_test_support.h"

#include "jovTools/spatial/jovLine.h"

#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>
#include <QWidget>

using graphicstest::canvas;
using graphicstest::inkBounds;
using graphicstest::inked;
using graphicstest::render;
using graphicstest::solid;
using jovTools::jovColor;
using jovTools::jovGraphicsTool;
using jovTools::jovPosition;
using jovTools::jovRect;
using jovTools::jovString;

namespace {

// A widget that paints a red square through the tool at each paint.
class ToolWidget : public QWidget
{
public:
    // Keeps a bare pointer, so the tool has to outlive the widget. The size matches the 40 by 40
    // images the test renders into.
    explicit ToolWidget(jovGraphicsTool *tool) : mTool(tool) { resize(40, 40); }
    // Shows that each render led to exactly one paint.
    int paints = 0;

protected:
    void paintEvent(QPaintEvent *) override
    {
        ++paints;
        mTool->startDrawing(this);
        mTool->startDrawing(this); // under way on this device: nothing happens
        mTool->setForeground(jovColor(1, 0, 0, 1));
        // The rectangle's arguments are left, right, top and bottom, so this is a 20 by 20 square
        // with its middle at (20, 20).
        mTool->fillRect(jovRect(10, 30, 10, 30));
        // The second startDrawing opened no inner session, so a single endDrawing closes the
        // painting.
        if (mTool->isActive())
            mTool->endDrawing();
    }

private:
    jovGraphicsTool *mTool;
};

TEST(DrawingSessionTest, PaintingAgainAfterACompletedPaintDrawsNormally)
{
    jovGraphicsTool tool;
    ToolWidget widget(&tool);
    // The second round would fail if the first left the tool active or tied to the earlier paint
    // device.
    for (int paint = 0; paint < 2; ++paint) {
        SCOPED_TRACE(paint);
        QImage image = canvas(40, 40);
        widget.render(&image);
        EXPECT_EQ(QColor(image.pixel(20, 20)), QColor(Qt::red));
        EXPECT_FALSE(tool.isActive());
    }
    EXPECT_EQ(widget.paints, 2);

    // The same for images, and a session needs an image with pixels.
    QImage none;
    // Both a null pointer and an image without pixels are refused with false, and no session is
    // left to end.
    EXPECT_FALSE(tool.startDrawingToImage(nullptr));
    EXPECT_FALSE(tool.startDrawingToImage(&none));
    QImage image = canvas(20, 20);
    // Two sessions on one image: the second must not wipe what the first drew, as both squares are
    // read at the end.
    for (int x : {2, 12}) {
        ASSERT_TRUE(tool.startDrawingToImage(&image));
        tool.setForeground(jovColor(0, 0, 1, 1));
        tool.fillRect(jovRect(float(x), float(x + 4), 2, 6));
        tool.endDrawingToImage(&image);
    }
    EXPECT_EQ(QColor(image.pixel(3, 3)), QColor(Qt::blue));
    EXPECT_EQ(QColor(image.pixel(13, 3)), QColor(Qt::blue));
}

TEST(DrawingSessionTest, ForegroundAndThicknessNeedAPaintingUnderWay)
{
    jovGraphicsTool tool;
    // Without a painter there is no earlier width to report, and -1 says so.
    EXPECT_EQ(tool.setThickness(3.0f), -1);
    // The reply is opaque black and the colour is not kept, as the first call inside the session
    // below shows.
    EXPECT_EQ(tool.setForeground(jovColor(0.2f, 0.4f, 0.6f, 0.8f)), jovColor(0, 0, 0, 1));
    EXPECT_FALSE(tool.isActive());

    QImage image(60, 20, QImage::Format_ARGB32);
    // Starting fully transparent lets the test read the opacity of what is drawn from the pixels'
    // alpha.
    image.fill(Qt::transparent);
    ASSERT_TRUE(tool.startDrawingToImage(&image));
    QPainter *painter = tool.getPainter();
    const int initial = painter->pen().width();
    // The setter returns the width it replaces. The new one is cut to a whole number, so 2.9
    // becomes 2, which the next call returns.
    EXPECT_EQ(tool.setThickness(2.9f), initial);
    EXPECT_EQ(painter->pen().width(), 2);
    EXPECT_EQ(tool.setThickness(1.0f), 2);

    // Still black as the previous colour: the call made before the session left no trace. Half of
    // 255 is 127.5, cut to 127 in both pen and brush.
    EXPECT_EQ(tool.setForeground(jovColor(1, 0, 0, 0.5f)), jovColor(0, 0, 0, 1));
    EXPECT_EQ(painter->pen().color(), QColor(255, 0, 0, 127));
    EXPECT_EQ(painter->brush().color(), QColor(255, 0, 0, 127));
    EXPECT_EQ(painter->brush().style(), Qt::SolidPattern);
    // The alpha also becomes the painter's opacity; images have no pen colour, so this is what
    // makes them fade.
    EXPECT_DOUBLE_EQ(painter->opacity(), 0.5);
    // Changing the colour keeps the thickness set before.
    EXPECT_EQ(painter->pen().width(), 1);
    const QImage opaque = solid(10, 10, Qt::blue);
    tool.drawImage(jovPosition(5, 5), &opaque, "", false, 0.0f);
    // The old colour comes back through 8-bit parts, where 127 / 255 is 0.498, hence the tolerance
    // on alpha.
    const jovColor previous = tool.setForeground(jovColor(0, 1, 0, 1));
    EXPECT_FLOAT_EQ(previous.red, 1.0f);
    EXPECT_NEAR(previous.alpha, 0.5f, 0.01f);
    // Drawn after an opaque colour was set, so this image must come out with full alpha.
    tool.drawImage(jovPosition(25, 5), &opaque, "", false, 0.0f);
    const QBrush magenta(Qt::magenta, Qt::SolidPattern);
    // This overload takes a brush and must fill in magenta, not in the green set before.
    tool.setForeground(magenta);
    tool.fillRect(jovRect(45, 55, 5, 15));
    tool.endDrawingToImage(&image);
    // The opacity stays for the image drawn next: half transparent.
    EXPECT_NEAR(qAlpha(image.pixel(10, 10)), 128, 1);
    EXPECT_EQ(qAlpha(image.pixel(30, 10)), 255);
    EXPECT_EQ(QColor(image.pixel(50, 10)), QColor(Qt::magenta));
    tool.setForeground(magenta); // no painting: nothing
}

TEST(DrawingPrimitivesTest, ShapesLandOnTheirIntegerPixels)
{
    struct Case
    {
        const char *label;
        std::function<void(jovGraphicsTool &)> draw;
        std::vector<QPoint> inked;
        std::vector<QPoint> blank;
    };
    // The edges are cut to 10, 30, 20 and 40, and the right and bottom ones are left out, for
    // outlines as well as fills. The shape therefore covers x 10 to 29 and y 20 to 39: (29, 39) is
    // inked and (30, 20) is not.
    const jovRect rect(10.7f, 30.9f, 20.2f, 40.5f);
    // Lines, unlike rectangles, include their end: (5.9, 5.9) to (50.2, 5.2) is cut to a level
    // line from x 5 to 50, so (50, 5) is inked and (51, 5) is blank. For the disc of radius 20,
    // (66, 66) is about 22.6 from the centre and so outside.
    const std::vector<Case> cases = {
        {"rect outline", [&](jovGraphicsTool &t) { t.drawRect(rect, 0); },
         {{10, 20}, {29, 20}, {10, 39}, {29, 39}, {20, 20}, {10, 30}},
         {{30, 20}, {10, 40}, {9, 20}, {10, 19}, {20, 30}, {11, 21}}},
        {"rect filled", [&](jovGraphicsTool &t) { t.fillRect(rect, 0); },
         {{10, 20}, {29, 39}, {20, 30}},
         {{30, 30}, {20, 40}, {9, 30}, {20, 19}}},
        {"rounded outline", [&](jovGraphicsTool &t) { t.drawRect(jovRect(10, 50, 10, 50), 8); },
         {{30, 10}, {10, 30}}, {{10, 10}, {30, 30}}},
        {"rounded filled", [&](jovGraphicsTool &t) { t.fillRect(jovRect(10, 50, 10, 50), 8); },
         {{30, 30}, {30, 11}}, {{10, 10}, {49, 49}}},
        {"line", [](jovGraphicsTool &t) { t.drawLine(jovPosition(5.9f, 5.9f), jovPosition(50.2f, 5.2f)); },
         {{5, 5}, {30, 5}, {50, 5}}, {{5, 6}, {51, 5}, {4, 5}}},
        {"circle", [](jovGraphicsTool &t) { t.drawCircle(jovPosition(50, 50), 20); },
         {{70, 50}, {50, 30}}, {{50, 50}, {70, 70}}},
        {"disc", [](jovGraphicsTool &t) { t.fillCircle(jovPosition(50, 50), 20); },
         {{50, 50}, {65, 50}}, {{72, 50}, {66, 66}}},
        {"open polygon", [](jovGraphicsTool &t) {
             // With false the inside stays blank, but the outline still closes: (35, 35) lies on
             // the edge from (60, 60) back to (10, 10).
             t.drawPoly({jovPosition(10, 10), jovPosition(60, 10), jovPosition(60, 60)}, false); },
         {{30, 10}, {60, 30}, {35, 35}}, {{50, 20}, {20, 40}}},
        {"a user's line, thicker when selected", [](jovGraphicsTool &t) {
             // The line has width 1, yet the rows on both sides of y 80 must be inked once it is
             // selected, while 76 and 84 stay blank.
             jovTools::jovLine line(jovColor(0, 0, 0, 1), 1);
             line.add(10, 80, false);
             line.add(90, 80, false);
             line.setSelected(true);
             line.draw(&t);
         },
         {{50, 79}, {50, 80}, {50, 81}}, {{50, 84}, {50, 76}}},
        {"filled polygon", [](jovGraphicsTool &t) {
             // The same triangle filled: (50, 20) is on its inner side of the diagonal and (20,
             // 40) on the outer.
             t.drawPoly({jovPosition(10, 10), jovPosition(60, 10), jovPosition(60, 60)}, true); },
         {{50, 20}, {30, 10}}, {{20, 40}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        // Each case gets an image of its own, so ink from one shape cannot satisfy another's
        // checks.
        const QImage image = render([&](jovGraphicsTool &tool) {
            tool.setForeground(jovColor(0, 0, 0, 1));
            c.draw(tool);
        });
        for (const QPoint &p : c.inked)
            EXPECT_TRUE(inked(image, p.x(), p.y())) << p.x() << "," << p.y();
        for (const QPoint &p : c.blank)
            EXPECT_FALSE(inked(image, p.x(), p.y())) << p.x() << "," << p.y();
    }
}

TEST(DrawingPrimitivesTest, PolygonsAndOutlinesLeaveTheirBrushAndPenAsDocumented)
{
    QImage image = canvas(20, 20);
    jovGraphicsTool tool;
    ASSERT_TRUE(tool.startDrawingToImage(&image));
    tool.setForeground(jovColor(0, 0, 1, 1));
    tool.setThickness(3);
    tool.drawPoly({jovPosition(1, 1), jovPosition(5, 1), jovPosition(5, 5)}, true);
    // Filling a polygon gives back the thickness and the solid brush that were set before it.
    EXPECT_EQ(tool.getPainter()->pen().width(), 3);
    EXPECT_EQ(tool.getPainter()->brush().style(), Qt::SolidPattern);
    tool.drawRect(jovRect(1, 10, 1, 10), 0);
    // A square-cornered outline leaves the painter without a brush. Code that uses the painter
    // directly afterwards must set one for itself.
    EXPECT_EQ(tool.getPainter()->brush().style(), Qt::NoBrush);
    // The tool's own brush still fills.
    tool.fillRect(jovRect(12, 18, 12, 18), 0);
    tool.setForeground(jovColor(0, 0, 1, 1));
    tool.drawRect(jovRect(1, 10, 1, 10), 4);
    // A rounded outline behaves differently from a square one: the painter keeps its solid brush.
    EXPECT_EQ(tool.getPainter()->brush().style(), Qt::SolidPattern);
    tool.drawPoly({jovPosition(1, 1), jovPosition(5, 1), jovPosition(5, 5)}, false);
    // An unfilled polygon again leaves the painter without a brush.
    EXPECT_EQ(tool.getPainter()->brush().style(), Qt::NoBrush);
    // The session was started for an image, and the general endDrawing closes it too.
    tool.endDrawing();
    // This square was filled while the painter had no brush, so its blue shows that filling brings
    // back the tool's own brush.
    EXPECT_EQ(QColor(image.pixel(15, 15)), QColor(Qt::blue));
}

TEST(DrawingPrimitivesTest, ArrowsPutTheirHeadsAndShaftsWhereTheGeometrySays)
{
    struct Case
    {
        // Names the case in the trace when one of its checks fails.
        const char *label;
        std::function<void(jovGraphicsTool &)> draw;
        QRect bounds; // of the ink; empty: nothing drawn
        std::vector<QPoint> inked;
        std::vector<QPoint> blank;
    };
    // The points are 100 apart on a level line, so a relative size turns directly into pixels: 0.1
    // is 10.
    const jovPosition from(0, 50), to(100, 50);
    // A negative head size is a share of the distance, so -0.2 means the same 20 pixels as the
    // absolute 20. With gaps of 10 at both ends the tip is at 100 - 10 = 90 and the head starts at
    // 90 - 20 = 70. Points that coincide give no direction, so nothing is drawn for them. A QRect
    // made from two points includes both corners.
    const std::vector<Case> cases = {
        // Head corners at (90, 45) and (90, 55).
        {"open arrow", [&](jovGraphicsTool &t) { t.drawArrow(from, to, 0.1f, false); },
         QRect(QPoint(0, 45), QPoint(100, 55)), {{90, 45}, {90, 55}, {50, 50}}, {{92, 52}}},
        {"filled arrow", [&](jovGraphicsTool &t) { t.drawArrow(from, to, 0.1f, true); },
         QRect(QPoint(0, 45), QPoint(100, 55)), {{92, 52}, {91, 47}}, {{88, 47}}},
        // Tip at (90, 50), head corners (70, 30) and (70, 70), shaft from
        // x 10 to 70 between y 48 and 52.
        {"gapped, relative head", [&](jovGraphicsTool &t) { t.drawArrow2(from, to, 4, -0.2f, 10, 10, true, false); },
         QRect(QPoint(10, 30), QPoint(90, 70)), {{40, 49}, {40, 51}, {11, 50}, {71, 33}, {88, 50}},
         {{40, 46}, {40, 54}, {9, 50}, {69, 33}, {92, 50}}},
        {"gapped, absolute head", [&](jovGraphicsTool &t) { t.drawArrow2(from, to, 4, 20, 10, 10, true, false); },
         QRect(QPoint(10, 30), QPoint(90, 70)), {{40, 50}, {71, 33}}, {{40, 46}}},
        {"head only", [&](jovGraphicsTool &t) { t.drawArrow2(from, to, 4, -0.2f, 10, 10, true, true); },
         QRect(QPoint(70, 30), QPoint(90, 70)), {{71, 33}, {80, 50}}, {{40, 50}}},
        {"open, head only ignored", [&](jovGraphicsTool &t) { t.drawArrow2(from, to, 4, 20, 10, 10, false, true); },
         QRect(QPoint(10, 30), QPoint(90, 70)), {{40, 50}, {70, 30}, {70, 70}}, {{75, 50 - 10}}},
        // Gaps and head as long as the distance: no shaft (it would reach
        // from x 40 back to 50, 60 wide).
        {"no room for a shaft", [&](jovGraphicsTool &t) { t.drawArrow2(from, to, 60, 20, 50, 40, true, false); },
         QRect(QPoint(40, 30), QPoint(60, 70)), {{55, 50}}, {{45, 25}, {45, 75}}},
        {"straight arc", [&](jovGraphicsTool &t) { t.drawArrowArc(from, to, 0.001f, 2, 10, 0, 0); },
         QRect(QPoint(0, 40), QPoint(100, 60)), {{50, 50}}, {}},
        {"coincident arrow", [&](jovGraphicsTool &t) { t.drawArrow(from, from, 0.1f, true); }, QRect(), {}, {}},
        {"coincident arrow2", [&](jovGraphicsTool &t) { t.drawArrow2(to, to, 4, 10, 0, 0, true, false); }, QRect(), {}, {}},
        {"coincident arc", [&](jovGraphicsTool &t) { t.drawArrowArc(to, to, 0.5f, 2, 10, 0, 0); }, QRect(), {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        const QImage image = render([&](jovGraphicsTool &tool) {
            tool.setForeground(jovColor(0, 0, 0, 1));
            c.draw(tool);
        });
        const QRect bounds = inkBounds(image);
        // A default QRect marks a case where nothing may be drawn. It has no points to test, so
        // the loop goes on to the next case.
        if (c.bounds.isNull()) {
            EXPECT_TRUE(bounds.isNull());
            continue;
        }
        // Edges may fall on either pixel of a boundary.
        EXPECT_NEAR(bounds.left(), c.bounds.left(), 1);
        EXPECT_NEAR(bounds.right(), c.bounds.right(), 1);
        EXPECT_NEAR(bounds.top(), c.bounds.top(), 1);
        EXPECT_NEAR(bounds.bottom(), c.bounds.bottom(), 1);
        for (const QPoint &p : c.inked)
            EXPECT_TRUE(inked(image, p.x(), p.y())) << p.x() << "," << p.y();
        for (const QPoint &p : c.blank)
            EXPECT_FALSE(inked(image, p.x(), p.y())) << p.x() << "," << p.y();
    }
}

TEST(DrawingPrimitivesTest, ArcArrowsBendThroughTheirApexAndEndInAHead)
{
    // Both arcs pass through (100, 140), whichever way round they run: the
    // apex lies on the curvature's side of the line from start to end.
    struct Case
    {
        // The second case swaps the ends and also the sign of the curvature, so both arcs bulge to
        // the same side.
        jovPosition from, to;
        float curvature;
        int headLeft; // of the 25-pixel column that holds the head
    };
    const Case cases[] = {
        {jovPosition(20, 100), jovPosition(180, 100), 0.5f, 160},
        {jovPosition(180, 100), jovPosition(20, 100), -0.5f, 15},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.curvature);
        // The apex is 40 below the line between the ends, which is the curvature 0.5 times half
        // their distance of 160. Y grows downward in the image, so it lies at 100 + 40 = 140.
        const QImage image = render([&](jovGraphicsTool &tool) {
            tool.setForeground(jovColor(0, 0, 0, 1));
            tool.drawArrowArc(c.from, c.to, c.curvature, 2, 12, 0, 0);
        });
        const QRect bounds = inkBounds(image);
        EXPECT_NEAR(bounds.bottom(), 140, 2);
        EXPECT_NEAR(bounds.top(), 99, 2);
        EXPECT_NEAR(bounds.left(), 20, 3);
        EXPECT_NEAR(bounds.right(), 180, 3);
        // The middle of the straight line between the ends is blank, so the arrow really bends.
        EXPECT_FALSE(inked(image, 100, 100));
        // Rounding may put the thin curve on a neighbouring row, so any of three will do.
        EXPECT_TRUE(inked(image, 100, 140) || inked(image, 100, 139) || inked(image, 100, 141));
        // The head: a filled triangle a few pixels wide just before the end.
        int headInk = 0;
        // Counts the ink in a window 25 wide and 40 high around the end point: x 160 to 184 for
        // the end at 180, and 15 to 39 for the end at 20.
        for (int y = 80; y < 120; ++y) {
            for (int x = c.headLeft; x < c.headLeft + 25; ++x)
                headInk += inked(image, x, y) ? 1 : 0;
        }
        EXPECT_GT(headInk, 40);
    }
}

TEST(DrawingPrimitivesTest, ImagesAreDrawnCentredTurnedOrScaled)
{
    const QImage wide = solid(20, 10, Qt::blue);
    // Nine does not halve evenly, so this image shows which way centring rounds.
    const QImage odd = solid(9, 9, Qt::blue);
    struct Case
    {
        const char *label;
        std::function<void(jovGraphicsTool &)> draw;
        QRect bounds;
    };
    // Centring subtracts half the size: 20 by 10 at (50, 50) starts at (40, 45). Half of 9 is
    // rounded up to 5, so the odd image starts at 45. A quarter turn swaps the sides to 10 by 20
    // around the same centre. The target rectangle is cut to whole pixels, so 20.5 to 60.9 becomes
    // x 20, width 40.
    const std::vector<Case> cases = {
        {"centred", [&](jovGraphicsTool &t) { t.drawImage(jovPosition(50, 50), &wide, "", true, 0); },
         QRect(40, 45, 20, 10)},
        {"corner", [&](jovGraphicsTool &t) { t.drawImage(jovPosition(50.7f, 50.2f), &wide, "", false, 0); },
         QRect(50, 50, 20, 10)},
        {"odd size rounds up", [&](jovGraphicsTool &t) { t.drawImage(jovPosition(50, 50), &odd, "", true, 0); },
         QRect(45, 45, 9, 9)},
        {"tiny angle", [&](jovGraphicsTool &t) { t.drawImage(jovPosition(50, 50), &wide, "", true, 0.0005f); },
         QRect(40, 45, 20, 10)},
        {"quarter turn about the centre",
         [&](jovGraphicsTool &t) {
             // If this shift were combined with the turn, the ink would miss the expected place at
             // (45, 40).
             t.getPainter()->translate(30, 30); // replaced, not combined
             t.drawImage(jovPosition(50, 50), &wide, "", true, 90);
         },
         QRect(45, 40, 10, 20)},
        {"scaled into a rectangle",
         [&](jovGraphicsTool &t) { t.drawImageInRect(&odd, jovRect(20.5f, 60.9f, 20, 40)); }, QRect(20, 20, 40, 20)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        const QImage image = render(c.draw);
        // The bounds must match exactly, with no tolerance: the images have straight edges, and
        // one pixel off is a failure.
        EXPECT_EQ(inkBounds(image), c.bounds);
        EXPECT_EQ(QColor(image.pixel(c.bounds.center())), QColor(Qt::blue));
    }
    jovGraphicsTool tool;
    // The cast selects the overload that takes an image pointer, since drawImage can also be given
    // a name.
    EXPECT_FALSE(tool.drawImage(jovPosition(1, 1), static_cast<const QImage *>(nullptr)));
    EXPECT_FALSE(tool.drawImageInRect(nullptr, jovRect(0, 1, 0, 1)));
}

// Stands in for a view's image cache: counts the look-ups.
struct FakeViewCache
{
    // Static because the tool takes a plain function without an object. The values outlast a test,
    // so a test has to set them before it relies on them.
    static int lookups;
    static QImage *image;
    // Knows the single name "cached" and lends its image without handing it over. Null for other
    // names sends the tool on to its store.
    static QImage *lookup(jovTools::jovView *, const jovString &name)
    {
        ++lookups;
        return name == "cached" ? image : nullptr;
    }
};
int FakeViewCache::lookups = 0;
QImage *FakeViewCache::image = nullptr;

TEST(DrawingPrimitivesTest, ImagesByNameComeFromTheViewThenTheStoreAndAreRemembered)
{
    // A local of the test that the fake cache points to, so the look-up must be removed before
    // this goes out of scope.
    QImage cached = solid(4, 4, Qt::green);
    FakeViewCache::image = &cached;
    FakeViewCache::lookups = 0;
    // The look-up is set for the class, so it applies to every tool until it is replaced.
    jovGraphicsTool::setViewImageLookup(&FakeViewCache::lookup);
    auto *view = reinterpret_cast<jovTools::jovView *>(&cached); // only compared, never used
    // Any second address will do, as long as it differs from the first view's.
    auto *otherView = reinterpret_cast<jovTools::jovView *>(&FakeViewCache::lookups);

    QImage image = canvas(100, 20);
    jovGraphicsTool tool;
    // The store takes over the new image; nothing here deletes it.
    tool.addImage("stored", new QImage(solid(4, 4, Qt::red)));
    ASSERT_TRUE(tool.startDrawingToImage(&image));
    // Neither the view nor the store has this name, so the call returns false after one question
    // to the view.
    EXPECT_FALSE(tool.drawImage(jovPosition(5, 5), "missing", view));
    EXPECT_EQ(FakeViewCache::lookups, 1);
    EXPECT_TRUE(tool.drawImage(jovPosition(10, 10), "cached", view));
    EXPECT_TRUE(tool.drawImage(jovPosition(20, 10), "cached", view));
    EXPECT_EQ(FakeViewCache::lookups, 2); // the second time from memory
    EXPECT_FALSE(tool.drawImage(jovPosition(5, 5), "missing", view));
    EXPECT_EQ(FakeViewCache::lookups, 3);
    EXPECT_TRUE(tool.drawImage(jovPosition(30, 10), "cached", view));
    EXPECT_EQ(FakeViewCache::lookups, 3); // a miss leaves the memory as it was
    EXPECT_TRUE(tool.drawImage(jovPosition(40, 10), "cached", otherView));
    EXPECT_EQ(FakeViewCache::lookups, 4); // another view asks its own cache
    // View and name stay the same as in the previous draw, so the extra look-up below can come
    // only from the memory being emptied.
    tool.invalidateImageMemo();
    EXPECT_TRUE(tool.drawImage(jovPosition(50, 10), "cached", otherView));
    EXPECT_EQ(FakeViewCache::lookups, 5);
    // Without a view, or when the view lacks it: the store; no file is read.
    EXPECT_TRUE(tool.drawImage(jovPosition(60, 10), "stored", view));
    // The view is asked first even for a stored image, which is why the count rises although the
    // store supplies it.
    EXPECT_EQ(FakeViewCache::lookups, 6);
    // Without a view the store alone is searched, and an image remembered for a view is not used.
    EXPECT_FALSE(tool.drawImage(jovPosition(5, 5), "cached"));
    // Replacing a stored image is seen at once.
    EXPECT_TRUE(tool.drawImage(jovPosition(70, 10), "stored"));
    // The tool has just drawn the old image under this name. It must not draw from that memory now
    // that the image is replaced, and the blue pixel at x 80 proves it.
    tool.addImage("stored", new QImage(solid(4, 4, Qt::blue)));
    EXPECT_TRUE(tool.drawImage(jovPosition(80, 10), "stored"));
    tool.endDrawingToImage(&image);
    // Without this, later tests would look up images through a pointer to a local that is gone.
    jovGraphicsTool::setViewImageLookup(nullptr);

    // The images are 4 by 4 and their positions 10 apart, so each pixel belongs to one draw.
    for (int x : {10, 20, 30, 40, 50})
        EXPECT_EQ(QColor(image.pixel(x, 10)), QColor(Qt::green)) << x;
    EXPECT_EQ(QColor(image.pixel(60, 10)), QColor(Qt::red));
    EXPECT_EQ(QColor(image.pixel(70, 10)), QColor(Qt::red));
    EXPECT_EQ(QColor(image.pixel(80, 10)), QColor(Qt::blue));
    // The three failed draws all aimed at (5, 5) and must leave it blank.
    EXPECT_FALSE(inked(image, 5, 5));
}

TEST(DrawingTextTest, TextIsAlignedOnItsPosition)
{
    jovGraphicsTool measurer;
    // Measured at run time because fonts differ between machines; the expected boxes are built
    // from this size. No session is needed for measuring.
    const jovPosition size = measurer.getTextSize("abc", "normal");
    const int w = int(size.x), h = int(size.y);
    // Stops early if the font gives no usable width, since the boxes below would then mean
    // nothing.
    ASSERT_GT(w, 5);
    struct Case
    {
        int hAlign, vAlign;
        bool rotated;
        QRect box; // the rectangle the text's ink must lie in
    };
    // Unrotated: 1 starts at the position, 2 ends there; 3 hangs below, 4
    // stands above. Rotated (reading upward): 1 lies left of the position,
    // 2 right of it, 3 above and 4 below.
    const Case cases[] = {
        {2, 4, false, QRect(100 - w, 50 - h, w, h)},
        {1, 3, false, QRect(100, 50, w, h)},
        {0, 0, false, QRect(100 - w / 2, 50 - h / 2, w, h)},
        {7, 9, false, QRect(100 - w / 2, 50 - h / 2, w, h)},
        {1, 0, true, QRect(100 - h, 50 - w / 2, h, w)},
        {2, 0, true, QRect(100, 50 - w / 2, h, w)},
        {0, 3, true, QRect(100 - h / 2, 50 - w, h, w)},
        {0, 4, true, QRect(100 - h / 2, 50, h, w)},
    };
    // Numbers without a meaning of their own centre the text: 7/9 expects the same box as 0/0.
    // Rotated text swaps the sides of its box, so w runs along y and h along x. For example 0/3
    // rotated has its box from y 50 - w to 50, directly above the position.
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.hAlign << "/" << c.vAlign << (c.rotated ? " rotated" : ""));
        const QImage image = render([&](jovGraphicsTool &tool) {
            tool.drawText("abc", jovPosition(100, 50), "normal", c.hAlign, c.vAlign, c.rotated);
        });
        const QRect ink = inkBounds(image);
        ASSERT_FALSE(ink.isNull());
        // One pixel of slack on each side allows for glyph edges that spill over the measured box.
        EXPECT_TRUE(c.box.adjusted(-1, -1, 1, 1).contains(ink)) << ink.x() << "," << ink.y() << " " << ink.width()
                                                                  << "x" << ink.height();
        // The ink fills most of the box along the text.
        EXPECT_GT(c.rotated ? ink.height() : ink.width(), (c.rotated ? c.box.height() : c.box.width()) * 2 / 3);
    }
    // Bottom-right on the position: the ink reaches close to it.
    const QImage corner = render([](jovGraphicsTool &tool) {
        tool.drawText("abc", jovPosition(100, 50), "normal", 2, 4, false);
    });
    // Lying inside the box would not show that the text reaches its right edge; this check does,
    // to within 3 pixels.
    EXPECT_GE(inkBounds(corner).right(), 100 - 3);
}

TEST(DrawingTextTest, TextTakesTheGivenColourElseTheFontsColour)
{
    const auto fonts = graphicstest::xml("<I><Font><Name>alarm</Name><Family>Sans</Family><Point>14</Point>"
                                         "<Color><R>1</R><G>0</G><B>0</B></Color></Font></I>");
    // The most saturated pixel of the text at x 0..99 or 100..199.
    auto strongest = [](const QImage &image, int from) {
        // Starts from white, which has no saturation, so coloured text replaces it at once.
        QColor best(Qt::white);
        for (int y = 0; y < image.height(); ++y) {
            for (int x = from; x < from + 100; ++x) {
                const QColor c(image.pixel(x, y));
                // Smoothed glyph edges are paler mixes with the background, so the most saturated
                // pixel comes closest to the real text colour. On equal saturation the darker one
                // wins, which lets black or grey text beat white paper.
                if (c.saturation() > best.saturation() || (c.saturation() == best.saturation() && c.value() < best.value()))
                    best = c;
            }
        }
        return best;
    };
    // The negative red part marks a colour as not given, so text drawn with it falls back to the
    // font's colour.
    const jovColor blue(0, 0, 1, 1), none(-1, 0, 0, 1);
    const QImage image = render([&](jovGraphicsTool &tool) {
        // The fonts must be loaded into the very tool that draws, before the first text that names
        // "alarm".
        tool.loadFontsFromXML(fonts.get());
        tool.drawText("MMM", jovPosition(50, 20), "alarm");
        tool.drawText("MMM", jovPosition(50, 60), "", 0, 0, false, &none);
        tool.drawText("MMM", jovPosition(150, 20), "alarm", 0, 0, false, &blue);
        // Read before the next call, so that the check after it can show that call leaves the pen
        // alone.
        const QColor pen = tool.getPainter()->pen().color();
        tool.drawText("", jovPosition(150, 60), "normal", 0, 0, false, &none);
        EXPECT_EQ(tool.getPainter()->pen().color(), pen);
        // The blue given for one text did not replace the font's red as the text colour.
        EXPECT_EQ(tool.getTextColor(), jovColor(1, 0, 0, 1));
    });
    // The columns are judged apart: x 0 to 99 holds the texts in the font's colour, x 100 to 199
    // the blue one.
    const QColor left = strongest(image, 0);
    const QColor right = strongest(image, 100);
    // Hues are in degrees, with red at 0 and blue at 240. White and grey have no hue and report
    // -1, so a missing text fails here.
    EXPECT_EQ(left.hue(), 0);
    EXPECT_GT(left.red(), 200);
    EXPECT_EQ(right.hue(), 240);
    EXPECT_FALSE(inked(image, 150, 60));
    // The text with no colour drawn in the font's colour too.
    QImage lower = image.copy(0, 40, 100, 40);
    // The check on the whole left column could pass on its first text alone. This copy holds rows
    // 40 to 79, where the second text stands around y 60.
    EXPECT_EQ(strongest(lower, 0).hue(), 0);
}

TEST(DrawingTextTest, TextIsDecodedAsUtf8)
{
    // Five bytes that UTF-8 reads as three characters; taken byte by byte they would draw five.
    // The hex escape ends before the "t" because that is not a hex digit.
    const char *text = "\xc3\xa9t\xc3\xa9";
    // Alignment 1 and 3 puts the text's top left corner on (10, 10), matching the rectangle and
    // flags used for the expected image.
    const QImage drawn = render([&](jovGraphicsTool &tool) {
        tool.drawText(text, jovPosition(10, 10), "normal", 1, 3);
    });
    jovGraphicsTool tool;
    // Asking the tool for its "normal" font makes both images use the same font without naming a
    // family here.
    jovTools::jovFontConfig normal;
    tool.getFontConfig("normal", &normal);
    // Made by the helper without arguments so that it can equal the rendered image, as images of
    // different sizes never compare equal.
    QImage expected = canvas();
    {
        // The inner block ends the painter's life, and with it the painting, before the image is
        // compared.
        QPainter painter(&expected);
        painter.setFont(normal.toNativeFont());
        // Measures the decoded text, so the rectangle is as wide as the three characters need.
        const QFontMetrics metrics(normal.toNativeFont());
        const QString decoded = QString::fromUtf8(text);
        painter.drawText(QRect(10, 10, metrics.horizontalAdvance(decoded), metrics.height()),
                         Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip | Qt::TextExpandTabs, decoded);
    }
    // Comparing the bounds first gives a readable failure; the next check then demands that every
    // pixel is the same.
    EXPECT_EQ(inkBounds(drawn), inkBounds(expected));
    EXPECT_TRUE(drawn == expected);
}

} // namespace
