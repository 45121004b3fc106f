// The view's background: fill colour, transparency, gradients, text and
// image items (tiled, aligned, filling the view), saving and data holders.
#include "view_host_test_support.h"

#include "jovTools/ui/jovBackgroundRenderer.h"
#include "jovTools/xml/jovXMLElement.h"

#include <QLinearGradient>

using jovTools::jovBackgroundRenderer;
using jovTools::jovColor;
using jovTools::jovGradient;
using jovTools::jovTextImageInfo;
using jovTools::jovXMLElement;
using viewhosttest::jovGraphicsTool;
using viewhosttest::jovPosition;
using viewhosttest::jovSmartImage;
using viewhosttest::jovString;
using viewhosttest::jovView;
using viewhosttest::jovViewable;
using viewtest::str;
using viewhosttest::ActionLog;
using viewhosttest::configure;
using viewhosttest::makeView;
using viewhosttest::paint;

namespace {

// Where the red corner pixels of the tiles landed in the painted view.
std::vector<QPoint> tileCorners(const QImage &image)
{
    std::vector<QPoint> corners;
    // Scans row by row, left to right within a row. The tile test compares whole vectors, so its
    // expected points must come in this same order. Only pure red counts, so a blended or scaled
    // marker pixel would not be found.
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixelColor(x, y) == QColor(Qt::red))
                corners.emplace_back(x, y);
        }
    }
    return corners;
}

// Gives every tile one red marker pixel and works out tile positions from where the markers
// appear. The position names the point that the alignment refers to, and tiling then continues
// from that first tile towards larger x and y.
TEST(BackgroundRendererTest, ImagesTileFromTheirAlignedPlaceRightAndDown)
{
    ActionLog log;
    viewhosttest::PictureLab lab;
    // 40 x 30, blue, with a red pixel 12 right and 7 down of its corner.
    lab.add("tile.png", 40, 30, Qt::blue, QPoint(12, 7));
    jovGraphicsTool tool;
    struct Case
    {
        const char *item;
        QPoint place;
        std::vector<QPoint> tiles; // top-left corners of the tiles drawn
    };
    // Rows are the outer loop, to match the scan order of tileCorners().
    auto grid = [](std::vector<int> xs, std::vector<int> ys) {
        std::vector<QPoint> points;
        for (int y : ys)
            for (int x : xs)
                points.emplace_back(x, y);
        return points;
    };
    // The alignment shifts the first tile: centred on (10, 10), a 40 by 30 picture starts at (10 -
    // 20, 10 - 15) = (-10, -5); right and bottom aligned on (60, 50), it starts at (20, 20). By
    // the expected tiles, "horizontal" repeats down the column at x 10, while "x" repeats along
    // the row at y 10. Without a Tile element a single picture is drawn.
    const Case cases[] = {
        {"<Tile>both</Tile><HAlign>left</HAlign><VAlign>top</VAlign>", QPoint(10, 10), grid({10, 50, 90}, {10, 40, 70})},
        // Centred: the first tile's corner is at (-10, -5).
        {"<Tile>true</Tile>", QPoint(10, 10), grid({-10, 30, 70}, {-5, 25, 55})},
        {"<Tile>horizontal</Tile><HAlign>l</HAlign><VAlign>t</VAlign>", QPoint(10, 10), grid({10}, {10, 40, 70})},
        {"<Tile>x</Tile><HAlign>l</HAlign><VAlign>t</VAlign>", QPoint(10, 10), grid({10, 50, 90}, {10})},
        {"<HAlign>r</HAlign><VAlign>b</VAlign>", QPoint(60, 50), grid({20}, {20})},
    };
    for (const Case &c : cases) {
        auto view = makeView(&tool, 100, 80);
        configure(view.get(), "<Image><ImageName>tile.png</ImageName><Position><X>" + std::to_string(c.place.x())
                                  + "</X><Y>" + std::to_string(c.place.y()) + "</Y></Position>" + c.item + "</Image>");
        std::vector<QPoint> markers;
        for (const QPoint &tile : c.tiles) {
            const QPoint marker = tile + QPoint(12, 7);
            // A tile can be partly visible while its marker is cut off: the column at x 90 has its
            // marker at 102, outside the 100 wide view. Such tiles are left out here, and the blue
            // pixel checks further down cover them.
            if (QRect(0, 0, 100, 80).contains(marker))
                markers.push_back(marker);
        }
        EXPECT_EQ(tileCorners(paint(view.get())), markers) << c.item;
    }

    // Nine tiles are drawn for "both" from (10, 10): columns 10, 50, 90 and rows 10, 40, 70.
    auto view = makeView(&tool, 100, 80);
    configure(view.get(), "<Image><ImageName>tile.png</ImageName><Position><X>10</X><Y>10</Y></Position>"
                          "<Tile>both</Tile><HAlign>left</HAlign><VAlign>top</VAlign></Image>");
    const QImage painted = paint(view.get());
    // Samples the top-left pixel of each tile, which shows the third column as well, although its
    // markers fall outside the view.
    for (int x : {10, 50, 90})
        for (int y : {10, 40, 70})
            EXPECT_EQ(painted.pixelColor(x, y), QColor(Qt::blue)) << x << "," << y;
    // The grey is 0.9 in each channel, and 0.9 * 255 = 229.5 ends up as 229. It also shows that no
    // tile is drawn up and left of the first one.
    EXPECT_EQ(painted.pixelColor(9, 9), QColor(229, 229, 229)); // the background's grey before the first tile

    // Filling the view; a missing picture draws nothing.
    auto filled = makeView(&tool, 100, 80);
    configure(filled.get(), "<Image><ImageName>tile.png</ImageName><ImageFillsView>true</ImageFillsView></Image>"
                            "<Image><ImageName>none.png</ImageName></Image>");
    const QImage stretched = paint(filled.get());
    // Opposite corners of the view are both blue, which an unstretched 40 by 30 picture could not
    // reach.
    EXPECT_EQ(stretched.pixelColor(0, 0), QColor(Qt::blue));
    EXPECT_EQ(stretched.pixelColor(99, 79), QColor(Qt::blue));
}

// Compares the end points of the computed gradient line in a 200 by 100 view, then paints one
// gradient to see the colours land at the right ends.
TEST(BackgroundRendererTest, GradientsSpanTheClientRectangleByDirectionAndAnchors)
{
    ActionLog log;
    jovGraphicsTool tool;
    struct Case
    {
        const char *children;
        QPointF start, end;
    };
    const std::string stops = "<Stop><Position>0</Position><Color><R>1</R><G>0</G><B>0</B></Color></Stop>"
                              "<Stop><Position>1</Position><Color><R>0</R><G>0</G><B>1</B></Color></Stop>";
    // Without a direction, or with an unknown one, the line runs down the middle from (100, 0) to
    // (100, 100). Letter case does not matter. An anchor is a fraction of the view's size and
    // replaces just its own end: (0.25, 0.5) gives the start (50, 50), while the end (100, 0)
    // still comes from "up".
    const Case cases[] = {
        {"", QPointF(100, 0), QPointF(100, 100)},
        {"<Direction>Horizontal</Direction>", QPointF(0, 50), QPointF(200, 50)},
        {"<Direction>right</Direction>", QPointF(0, 50), QPointF(200, 50)},
        {"<Direction>LEFT</Direction>", QPointF(200, 50), QPointF(0, 50)},
        {"<Direction>Upward</Direction>", QPointF(100, 100), QPointF(100, 0)},
        {"<Direction>sideways</Direction>", QPointF(100, 0), QPointF(100, 100)},
        {"<Direction>up</Direction><StartAnchor><X>0.25</X><Y>0.5</Y></StartAnchor>", QPointF(50, 50),
         QPointF(100, 0)},
    };
    for (const Case &c : cases) {
        auto view = makeView(&tool, 200, 100);
        configure(view.get(), "<BackgroundGradient>" + std::string(c.children) + stops + "</BackgroundGradient>");
        jovGradient *gradient = view->getBackgroundRenderer()->getGradient();
        ASSERT_NE(gradient, nullptr) << c.children;
        // Nothing is painted in this loop, so the line is computed explicitly before its points
        // are read.
        gradient->recalculateGradient();
        const QLinearGradient *linear = gradient->getLinearGradient();
        ASSERT_NE(linear, nullptr);
        EXPECT_EQ(linear->start(), c.start) << c.children;
        EXPECT_EQ(linear->finalStop(), c.end) << c.children;
        EXPECT_EQ(linear->stops().size(), 2);
    }

    // A stop without a colour is skipped; the gradient paints from red to blue.
    auto view = makeView(&tool, 200, 100);
    configure(view.get(), "<BackgroundGradient>" + stops
                              + "<Stop><Position>0.5</Position></Stop></BackgroundGradient>");
    EXPECT_EQ(view->getBackgroundRenderer()->getGradient()->getStopPositions().size(), 2u);
    // The height changes and returns, so the painted gradient must fit 200 by 100 again after two
    // resizes.
    view->resize(200, 101);
    view->resize(200, 100);
    const QImage painted = paint(view.get());
    // Rows 2 and 97 lie close to the two ends, where the end colour is still about 97 percent
    // strong, near 248 of 255. The limit of 200 leaves room for rounding.
    EXPECT_GT(painted.pixelColor(100, 2).red(), 200);
    EXPECT_GT(painted.pixelColor(100, 97).blue(), 200);
}

// Reads the colour in every case, whatever the transparency elements say, and checks which of
// those elements change the opaque flag.
TEST(BackgroundRendererTest, TransparencyAndColourAreReadIndependently)
{
    ActionLog log;
    jovGraphicsTool tool;
    struct Case
    {
        const char *children;
        bool transparentBefore;
        bool opaque;
        jovColor colour;
    };
    const jovColor grey(0.9f, 0.9f, 0.9f, 1.0f);
    const jovColor green(0.0f, 0.5f, 0.0f, 1.0f);
    const char *greenXml = "<BackgroundColor><R>0</R><G>0.5</G><B>0</B></BackgroundColor>";
    // The two flags are the transparency before configuring and the opaque value expected after
    // it. In the second case "false" leaves an already transparent background transparent, and in
    // the third it does not cancel the "true" of the other element. With neither element the flag
    // keeps its earlier value.
    const Case cases[] = {
        {"<Transparent>true</Transparent>", false, false, green},
        {"<TransparentBackground>false</TransparentBackground>", true, false, green},
        // The view's own transparency reads "Transparent" too.
        {"<TransparentBackground>false</TransparentBackground><Transparent>true</Transparent>", false, false, green},
        {"", false, true, green},
    };
    for (const Case &c : cases) {
        auto view = makeView(&tool, 20, 20);
        // Set before configuring, so that each case shows whether the XML changes the flag or
        // leaves it alone.
        view->getBackgroundRenderer()->opaque = !c.transparentBefore;
        configure(view.get(), std::string(greenXml) + c.children);
        EXPECT_EQ(view->getBackgroundRenderer()->opaque, c.opaque) << c.children;
        EXPECT_EQ(view->getBackgroundRenderer()->backgroundColor, c.colour) << c.children;
    }
    // A colour missing a component is skipped.
    auto view = makeView(&tool, 20, 20);
    // Blue is absent, so the whole colour is dropped and the view keeps its default grey instead
    // of taking red and green alone.
    configure(view.get(), "<BackgroundColor><R>1</R><G>0</G></BackgroundColor>");
    EXPECT_EQ(view->getBackgroundRenderer()->backgroundColor, grey);
    // Transparent: nothing filled, the colour shows once opaque again.
    configure(view.get(), std::string(greenXml) + "<Transparent>true</Transparent>");
    // White is what paint() shows where the background fills nothing.
    EXPECT_EQ(paint(view.get()).pixelColor(10, 10), QColor(Qt::white));
    view->getBackgroundRenderer()->opaque = true;
    // The green read while transparent was kept, so setting the flag is enough to show it. Its 0.5
    // becomes 127, as 127.5 loses its fraction.
    EXPECT_EQ(paint(view.get()).pixelColor(10, 10), QColor(0, 127, 0));
}

// Sends a mixed set of items through configuring, saving and configuring again, and checks that
// the second view holds the same values. The element names are crossed on purpose: an Image with
// only text and a Label with a picture name.
TEST(BackgroundRendererTest, ItemsAreReadSavedAndReadBackAlike)
{
    ActionLog log;
    jovGraphicsTool tool;
    auto view = makeView(&tool, 120, 80);
    configure(view.get(), "<BackgroundColor><R>1</R><G>0</G><B>0</B></BackgroundColor>"
                          "<Label><Text>Hello</Text><Font>large</Font><Color><R>0</R><G>0</G><B>1</B></Color>"
                          "<Position><X>40.7</X><Y>30.2</Y></Position><HAlign>left</HAlign><VAlign>bottom</VAlign>"
                          "<Orientation>Vertical</Orientation></Label>"
                          "<Image><Text>not a picture</Text></Image>"
                          "<Label><ImageName>pic.png</ImageName><Tile>both</Tile></Label>");
    const auto &items = view->getBackgroundRenderer()->getItems();
    ASSERT_EQ(items.size(), 3u);
    // Images first, then labels; ImageName decides the kind.
    EXPECT_FALSE(items[0]->image);
    EXPECT_EQ(str(items[0]->text), "not a picture");
    EXPECT_FALSE(items[1]->image);
    EXPECT_TRUE(items[2]->image);
    // "both" sets the two direction bits together.
    EXPECT_EQ(items[2]->tiling, jovTextImageInfo::TileRight | jovTextImageInfo::TileDown);

    std::unique_ptr<jovXMLElement> saved(view->saveViewable(nullptr, nullptr, nullptr));
    ASSERT_NE(saved, nullptr);
    auto reread = makeView(&tool, 120, 80);
    reread->configureWithXML(saved.get());
    const jovBackgroundRenderer *background = reread->getBackgroundRenderer();
    EXPECT_TRUE(background->opaque);
    EXPECT_EQ(background->backgroundColor, jovColor(1, 0, 0, 1));
    ASSERT_EQ(background->getItems().size(), 3u);
    // Hello was at index 1 and is now last. The picture, which came from a Label at first, is read
    // ahead of it this time, because images are read before labels.
    const jovTextImageInfo *label = background->getItems()[2];
    EXPECT_EQ(str(label->text), "Hello");
    EXPECT_EQ(str(label->fontName), "large");
    EXPECT_EQ(label->color, jovColor(0, 0, 1, 1));
    // The position was given as 40.7 and 30.2; fractions are dropped, not rounded, or x would be
    // 41.
    EXPECT_EQ(label->getScreenPosition(), jovPosition(40, 30));
    EXPECT_EQ(label->hAlign, jovTools::jovAlignLeft);
    EXPECT_EQ(label->vAlign, jovTools::jovAlignBottom);
    EXPECT_FALSE(label->horizontal);
    EXPECT_EQ(paint(reread.get()).pixelColor(100, 70), QColor(Qt::red));

    // A transparent background saves only that.
    view->setTransparent(true);
    view->getBackgroundRenderer()->clearTextAndImages(true, true);
    // saveViewableSubclassData() writes into the element it is given, so a fresh one is needed to
    // see just what this call adds. The renderer still has its red colour, but none is written
    // while the view is transparent.
    saved.reset(new jovXMLElement("View"));
    view->saveViewableSubclassData(saved.get(), nullptr);
    EXPECT_EQ(saved->getFirstChild("BackgroundColor"), nullptr);
    EXPECT_EQ(str(saved->getChildValue("TransparentBackground")), "true");
}

// Covers items changed after configuring: a label whose text comes from a data holder, items added
// from code, and clearing by kind.
TEST(BackgroundRendererTest, ItemsAreAddedClearedAndFollowTheirDataHolders)
{
    ActionLog log;
    jovGraphicsTool tool;
    auto view = makeView(&tool, 200, 60);
    // The white background keeps the fill from counting as ink, so the bounds below measure the
    // label alone.
    configure(view.get(), "<BackgroundColor><R>1</R><G>1</G><B>1</B></BackgroundColor>"
                          "<Label><DataHolderId>caption</DataHolderId><Text></Text>"
                          "<Position><X>100</X><Y>30</Y></Position></Label>");
    EXPECT_EQ(graphicstest::inkBounds(paint(view.get())), QRect());
    // The view is not configured again; the next paint alone must pick up the new value.
    jovTools::jovDataHolder::setDataHolderValue("caption", "Population");
    EXPECT_NE(graphicstest::inkBounds(paint(view.get())), QRect());

    jovBackgroundRenderer *background = view->getBackgroundRenderer();
    // This font is used for texts added with an empty font name. It has to be set first, as "t"
    // takes "small" while "u" keeps the "large" it names.
    background->setFontName("small");
    background->addText(view.get(), "t", jovPosition(1, 1), jovColor(), 0, 0, "");
    background->addText(view.get(), "u", jovPosition(1, 1), jovColor(), 0, 0, "large");
    background->addImage(view.get(), "i.png", jovPosition(2, 2), 1, 3);
    // The configured label stays at index 0 and the three additions follow in call order.
    ASSERT_EQ(background->getItems().size(), 4u);
    EXPECT_EQ(str(background->getItems()[1]->fontName), "small");
    EXPECT_EQ(str(background->getItems()[2]->fontName), "large");

    struct Case
    {
        bool texts, images;
    };
    // Texts and images are added alternately, two of each, so clearing one kind has to remove
    // items from between those it keeps. One flag leaves 4 - 2 = 2 items, and both leave none.
    for (const Case c : {Case{true, false}, Case{false, true}, Case{true, true}}) {
        auto copy = makeView(&tool, 10, 10);
        jovBackgroundRenderer *b = copy->getBackgroundRenderer();
        b->addText(copy.get(), "t", jovPosition(1, 1), jovColor(), 0, 0, "");
        b->addImage(copy.get(), "i.png", jovPosition(2, 2), 1, 3);
        b->addText(copy.get(), "t2", jovPosition(1, 1), jovColor(), 0, 0, "");
        b->addImage(copy.get(), "j.png", jovPosition(2, 2), 1, 3);
        b->clearTextAndImages(c.texts, c.images);
        EXPECT_EQ(b->getItems().size(), size_t(4 - (c.texts ? 2 : 0) - (c.images ? 2 : 0)));
        // The size alone could hide the wrong kind being removed, so each remaining item must be
        // of a kind that was not cleared. When both are cleared the list is empty and the loop
        // does nothing.
        for (const jovTextImageInfo *item : b->getItems())
            EXPECT_TRUE(item->image ? !c.images : !c.texts);
    }
}

} // namespace
