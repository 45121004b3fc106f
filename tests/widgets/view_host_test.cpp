// The view host: its description and saving, the smart-image list,
// geometry, painting, the image cache, resizing, copying and printing.
#include "view_host_test_support.h"

#include "jovTools/spatial/jovRegion.h"
#include "jovTools/ui/jovBackgroundRenderer.h"
#include "jovTools/xml/jovXMLElement.h"

#include <QBoxLayout>
#include <QClipboard>
#include <QFileInfo>
#include <QPrinter>
#include <QTemporaryDir>

using jovTools::jovRect;
using jovTools::jovXMLElement;
using viewhosttest::jovGraphicsTool;
using viewhosttest::jovPosition;
using viewhosttest::jovSmartImage;
using viewhosttest::jovString;
using viewhosttest::jovView;
using viewhosttest::jovViewable;
using viewhosttest::ActionLog;
using viewhosttest::configure;
using viewhosttest::makeView;
using viewhosttest::paint;
using viewtest::str;

namespace {

// A smart image that logs its draws instead of drawing.
class LoggedImage : public jovSmartImage
{
public:
    // The base constructor already puts an image in its view's list, but before setDrawLayer has
    // run. Adding it again places it by its real layer without listing it twice, as the expected
    // lists of four names show.
    LoggedImage(jovView *view, const char *name, int layer, std::vector<std::string> *log)
        : jovSmartImage(view, jovString(), false), name(name), log(log)
    {
        setDrawLayer(layer);
        view->addSmartImage(this); // the layer is known only now
    }
    // The order of the names in the log is the order of drawing.
    void draw() override { log->push_back(name); }

    std::string name;
    // Not owned; the vector has to outlive the image, so the test declares it before the view.
    std::vector<std::string> *log;
};

// Reads the view's list from front to back. The cast is unchecked, so the view may hold nothing
// but LoggedImage objects when this is called.
std::vector<std::string> listNames(jovView &view)
{
    std::vector<std::string> names;
    for (jovSmartImage *image : view.getSmartImages())
        names.push_back(static_cast<LoggedImage *>(image)->name);
    return names;
}

// A child viewable that records the events handed to it.
class ListeningChild : public viewtest::TestViewable
{
public:
    ListeningChild(jovViewable *parent, QWidget *widget) : TestViewable(parent, widget) {}
    // Notes the event id first and then lets the base class handle the event, so recording does
    // not change how the child behaves.
    void listen(ListenerEvent event, void *source) override
    {
        heard.push_back(str(event.getEventId()));
        TestViewable::listen(event, source);
    }
    std::vector<std::string> heard;
};

// Configures views from small pieces of XML and reads the result back through getters, saved
// elements and a smart image that a template is applied to.
TEST(ViewHostTest, DescriptionSetsBorderLabelFontListsAndTemplates)
{
    ActionLog log;
    struct BorderCase
    {
        const char *children;
        bool border;
    };
    // Border decides when it is present: "true" beats a following NoBorder, and "f" stays false
    // although NoBorder says false too. With neither element the result is false.
    const BorderCase borders[] = {
        {"<Border/>", true},
        {"<NoBorder/>", false},
        {"<Border>false</Border>", false},
        {"<Border>true</Border><NoBorder/>", true},
        {"<Border>f</Border><NoBorder>false</NoBorder>", false},
        {"", false},
    };
    for (const BorderCase &c : borders) {
        jovView view(nullptr, nullptr, false);
        // Starts from true, so the rows that expect false prove that configuring resets the
        // border, even when the description does not mention it.
        view.setBorder(true);
        configure(&view, c.children);
        EXPECT_EQ(view.getBorder(), c.border) << c.children;
    }

    struct FontCase
    {
        const char *children;
        const char *labelFont;
    };
    // DefaultLabelFont beats Font, and Font serves when it is absent. An empty LabelFont still
    // counts as given and clears the name, while no font element at all yields "WidgetDark".
    const FontCase fonts[] = {
        {"<Font>large</Font>", "large"},
        {"<Font>large</Font><DefaultLabelFont>small</DefaultLabelFont>", "small"},
        {"<DefaultLabelFont>small</DefaultLabelFont><LabelFont></LabelFont>", ""},
        {"", "WidgetDark"},
    };
    for (const FontCase &c : fonts) {
        jovView view(nullptr, nullptr, false);
        configure(&view, c.children);
        EXPECT_EQ(str(view.getLabelFontName()), c.labelFont) << c.children;
    }

    // Saved: the label font only once one is set.
    jovView plain(nullptr, nullptr, false);
    std::unique_ptr<jovXMLElement> saved(new jovXMLElement("V"));
    // This view has not been configured yet, so it has no label font to write.
    plain.saveViewableSubclassData(saved.get(), nullptr);
    EXPECT_EQ(saved->getFirstChild("DefaultLabelFont"), nullptr);
    EXPECT_TRUE(plain.getTextLabelsOnTop());
    // Even an empty description sets the label font, to "WidgetDark", and from then on it is
    // saved.
    configure(&plain, "");
    // A new element, so that the value read below can come from the second save alone.
    saved.reset(new jovXMLElement("V"));
    plain.saveViewableSubclassData(saved.get(), nullptr);
    EXPECT_EQ(str(saved->getChildValue("DefaultLabelFont")), "WidgetDark");

    // Lists grow in document order with every configuration.
    jovView twice(nullptr, nullptr, false);
    const std::string actions = "<MouseDownAction>a=1</MouseDownAction><MouseUpAction>u</MouseUpAction>"
                                "<MouseDownAction>a=2</MouseDownAction>";
    // Configuring adds to the action lists instead of replacing them: two mouse-down actions
    // applied twice give four, and one mouse-up action gives two.
    configure(&twice, actions);
    configure(&twice, actions);
    std::vector<std::string> downs;
    for (const jovString &a : twice.getEventActions(jovView::MouseDownList))
        downs.push_back(str(a));
    EXPECT_EQ(downs, (std::vector<std::string>{"a=1", "a=2", "a=1", "a=2"}));
    EXPECT_EQ(twice.getEventActions(jovView::MouseUpList).size(), 2u);

    // Templates of one id: the second stays. Regions need a shape.
    jovView templated(nullptr, nullptr, false);
    // The two templates share the id "t" but set different things, which shows whether the second
    // replaces the first or is merged into it. The first Region has an action but no Rect.
    configure(&templated, "<SmartImageTemplate><Id>t</Id><UserCanDrag>true</UserCanDrag></SmartImageTemplate>"
                          "<SmartImageTemplate><Id>t</Id><UserCanDelete>c</UserCanDelete></SmartImageTemplate>"
                          "<Region><Action>x</Action></Region>"
                          "<Region><Rect><MinX>0</MinX><MinY>0</MinY><Width>5</Width><Height>5</Height></Rect>"
                          "<Action>x</Action></Region>");
    ASSERT_NE(templated.getSmartImageTemplate("t"), nullptr);
    // Has to be checked before the image below is made, because constructing an image with a view
    // lists it there. Templates themselves are not listed as images.
    EXPECT_TRUE(templated.getSmartImages().empty());
    jovSmartImage image(&templated, jovString("img"), false);
    EXPECT_TRUE(templated.applySmartImageTemplateTo(&image, "t"));
    // The first template's UserCanDrag has not reached the image, so the second template replaced
    // the first as a whole.
    EXPECT_EQ(image.dragMode, jovSmartImage::DragNone);
    // "c" as UserCanDelete means that the image can be deleted, but with a question first.
    EXPECT_TRUE(image.deletable && image.confirmDeletion);
    EXPECT_FALSE(templated.applySmartImageTemplateTo(&image, "none"));
    EXPECT_EQ(templated.getRegions().size(), 1u);
    // Elements whose makers are not installed are skipped.
    configure(&templated, "<FlexLabel><Text>x</Text></FlexLabel><Note/><DefaultNote/><StatConfiguredSmartImage/>");
    EXPECT_EQ(templated.getDefaultNote(), nullptr);
    // The one image is the local one made above; StatConfiguredSmartImage added none.
    EXPECT_EQ(templated.getSmartImages().size(), 1u);
}

// Follows one list of images through insertion, drawing, moving and restacking, each step starting
// from the order the previous one left; the last part clears a separate view.
TEST(ViewHostTest, SmartImagesAreListedByLayerAndDrawnByGroup)
{
    ActionLog actions;
    std::vector<std::string> log;
    jovView view(nullptr, nullptr, false);
    // The constructor hands the image to the view, which is why the other three are not kept in
    // variables; this one is needed again for moving.
    auto *a = new LoggedImage(&view, "a1", 1, &log);
    new LoggedImage(&view, "b0", 0, &log);
    new LoggedImage(&view, "c2", 2, &log);
    new LoggedImage(&view, "d0", 0, &log);
    // Added as a1, b0, c2, d0 and listed by rising layer; images of one layer keep the order in
    // which they were added, so b0 stays before d0.
    EXPECT_EQ(listNames(view), (std::vector<std::string>{"b0", "d0", "a1", "c2"}));

    // Group 0 draws layer 0 and group 1 draws the layers above it, so c2 of layer 2 appears under
    // 1 and group 2 is empty. -1 draws the whole list.
    const std::pair<int, std::vector<std::string>> groups[] = {
        {0, {"b0", "d0"}}, {1, {"a1", "c2"}}, {2, {}}, {-1, {"b0", "d0", "a1", "c2"}}};
    for (const auto &group : groups) {
        log.clear();
        view.drawSmartImages(group.first);
        EXPECT_EQ(log, group.second) << group.first;
    }

    EXPECT_TRUE(view.setSmartImageIndex(a, 0));
    // An index past the end counts as the end and still succeeds, leaving b0, d0, c2, a1.
    EXPECT_TRUE(view.setSmartImageIndex(a, 99));
    EXPECT_EQ(listNames(view).back(), "a1");
    // Brought to the front again, so that the move with -1 has something to change; -1 means the
    // end as well.
    EXPECT_TRUE(view.setSmartImageIndex(a, 0));
    EXPECT_TRUE(view.setSmartImageIndex(a, -1));
    EXPECT_EQ(listNames(view).back(), "a1");
    jovView other(nullptr, nullptr, false);
    jovSmartImage stranger(&other, jovString(), false);
    // An image of another view, like a null one, is refused with false.
    EXPECT_FALSE(view.setSmartImageIndex(&stranger, 0));
    EXPECT_FALSE(view.setSmartImageIndex(nullptr, 0));

    // Restacking puts layer 0 first again; the topmost image at a point is the last hit.
    view.setSmartImageIndex(view.getSmartImages().front(), -1);
    // The move above made the list d0, c2, a1, b0. Sorting brings the layer 0 images forward in
    // their present order, d0 and b0, and leaves the rest as they stood, so c2 of layer 2 stays
    // before a1 of layer 1. A manual order among the higher layers therefore survives sorting.
    view.sortSmartImagesByLayer(nullptr);
    EXPECT_EQ(listNames(view), (std::vector<std::string>{"d0", "b0", "c2", "a1"}));

    // Clearing deletes them all and leaves none in the registry.
    jovView filled(nullptr, nullptr, false);
    for (int i = 0; i < 5; ++i)
        new jovSmartImage(&filled, jovString("clear-") + jovString::stringFromInt(i), false);
    // Shows that the ids were registered at all; without this the null lookups after clearing
    // would prove nothing.
    ASSERT_NE(jovSmartImage::getSmartImageWithId("clear-3"), nullptr);
    filled.clearSmartImages();
    EXPECT_TRUE(filled.getSmartImages().empty());
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(jovSmartImage::getSmartImageWithId(jovString("clear-") + jovString::stringFromInt(i)), nullptr);
}

// Checks the placing arithmetic with plain numbers: fitting one rectangle into another, centring a
// view on a point, the bounds of a hit, and the height derived from a width.
TEST(ViewHostTest, GeometryFitsMovesAndKeepsTheAspectRatio)
{
    struct FitCase
    {
        float left, right, fittedLeft, fittedRight;
    };
    // A rectangle is shifted, not resized: 90..120 overhangs 0..100 by 20 and becomes 70..100. At
    // 140 wide, -10..130 cannot fit, so its right edge is lined up and the left one hangs out at
    // -40. An overhang of 0.7, as in 10.5..100.7, is left alone.
    const FitCase cases[] = {
        {90, 120, 70, 100}, {-10, 20, 0, 30}, {-10, 130, -40, 100}, {10.5f, 100.7f, 10.5f, 100.7f}, {20, 40, 20, 40}};
    for (const FitCase &c : cases) {
        // The arguments are left, right, top, bottom, so both axes get the same numbers and have
        // to give the same result.
        jovRect rect(c.left, c.right, c.left, c.right);
        jovView::fitRectWithinRect(&rect, jovRect(0, 100, 0, 100));
        EXPECT_FLOAT_EQ(rect.minPoint.x, c.fittedLeft) << c.left << ".." << c.right;
        EXPECT_FLOAT_EQ(rect.maxPoint.x, c.fittedRight) << c.left << ".." << c.right;
        EXPECT_FLOAT_EQ(rect.minPoint.y, c.fittedLeft) << c.left << ".." << c.right;
        EXPECT_FLOAT_EQ(rect.maxPoint.y, c.fittedRight) << c.left << ".." << c.right;
    }

    QWidget holder;
    viewtest::TestViewable parent(nullptr, &holder);
    new QHBoxLayout(&holder);
    // Declared after its parent and the holder widget, so it is destroyed before them; Qt deletes
    // the child widgets that remain when a parent goes, which must not happen to a local object.
    jovView view(&parent, nullptr, true);
    view.setRect(jovRect(0, 51, 0, 31));
    // The position becomes the centre of the view. With 51 by 31 the corner comes out at the whole
    // numbers 75 and 85, not 74.5 and 84.5, and the size is kept: 75 + 51 = 126 and 85 + 31 = 116.
    view.moveToPosition(jovPosition(100, 100));
    const jovRect moved = view.getRect();
    EXPECT_EQ(moved.minPoint.x, 75);
    EXPECT_EQ(moved.minPoint.y, 85);
    EXPECT_EQ(moved.maxPoint.x, 126);
    EXPECT_EQ(moved.maxPoint.y, 116);
    // The point is in the view's own coordinates, not its parent's, and the far edge still counts
    // as inside: 51 is within a width of 51, 52 is not.
    EXPECT_TRUE(view.pointWithin(jovPosition(51, 31)));
    EXPECT_FALSE(view.pointWithin(jovPosition(52, 10)));

    EXPECT_FALSE(view.hasHeightForWidth());
    // The 200 by 100 ScreenRect supplies the ratio and "expandaspect" switches it on; before this
    // the view had no height for width.
    configure(&view, "<ScreenRect><MinX>0</MinX><MinY>0</MinY><Width>200</Width><Height>100</Height></ScreenRect>"
                     "<Layout><SizePolicy>expandaspect</SizePolicy></Layout>");
    EXPECT_TRUE(view.hasHeightForWidth());
    // 301 / 2 = 150.5, expected as 150.
    EXPECT_EQ(view.heightForWidth(301), 150);
    EXPECT_EQ(view.sizeHint().height(), view.heightForWidth(view.width()));

    // Starts as true, so the call itself has to write the false that is checked below.
    bool ok = true;
    jovView top(nullptr, nullptr, false);
    // A view without a parent has nothing to convert to and answers (-1, -1). That could also be a
    // real position, so callers have to look at ok.
    EXPECT_EQ(top.clientToParent(jovPosition(1, 1), &ok), jovPosition(-1, -1));
    EXPECT_FALSE(ok);
}

// Renders views over white and samples single pixels, so the colour found at a point tells which
// layer was painted there last.
TEST(ViewHostTest, PaintsBackgroundRenderersBorderSelectionThenSmartImages)
{
    ActionLog actions;
    jovGraphicsTool tool;
    viewhosttest::PictureLab lab;
    lab.add("dot.png", 10, 10, Qt::blue);

    // Without a tool of its own a view paints nothing, whatever its parent has.
    auto parent = makeView(&tool, 60, 40);
    jovView toolless(parent.get(), nullptr, true);
    toolless.setRect(jovRect(0, 20, 0, 20));
    EXPECT_EQ(toolless.getDrawTool(), nullptr);
    QImage blank = paint(&toolless);
    // No pixel differs from the white that paint() filled in, so the empty rectangle means nothing
    // was drawn.
    EXPECT_EQ(graphicstest::inkBounds(blank), QRect());
    toolless.setDrawTool(&tool);
    EXPECT_NE(paint(&toolless).pixelColor(10, 10), QColor(Qt::white));

    auto view = makeView(&tool, 60, 40);
    // Green background, border and blue picture in one view of 60 by 40; the pixels below are
    // chosen so that the layers can be told apart.
    configure(view.get(), "<BackgroundColor><R>0</R><G>1</G><B>0</B></BackgroundColor><Border/>"
                          "<SmartImage><Position><X>30</X><Y>20</Y></Position><Image><Name>dot.png</Name></Image>"
                          "</SmartImage>");
    QImage painted = paint(view.get());
    EXPECT_EQ(painted.pixelColor(5, 5), QColor(0, 255, 0));
    EXPECT_EQ(painted.pixelColor(0, 0), QColor(Qt::black));   // the border
    EXPECT_EQ(painted.pixelColor(58, 38), QColor(Qt::black)); // the outline's last pixels
    // The outline ends one pixel short of the right and bottom edges, at 58 and 38, so the
    // background shows in the last column and row.
    EXPECT_EQ(painted.pixelColor(59, 39), QColor(0, 255, 0));
    EXPECT_EQ(painted.pixelColor(30, 20), QColor(Qt::blue));  // the smart image over the background

    view->setSelected(true);
    painted = paint(view.get());
    // This point lies on the left side of the border, so red here means that the selection frame
    // is painted after the border.
    EXPECT_EQ(painted.pixelColor(0, 20), QColor(Qt::red));
    view->setBorder(false);
    EXPECT_EQ(paint(view.get()).pixelColor(58, 20), QColor(Qt::red)); // the selection frame alone

    // Transparent: the background is left unfilled, the colour kept.
    view->setSelected(false);
    view->setTransparent(true);
    EXPECT_TRUE(view->getTransparent());
    EXPECT_EQ(paint(view.get()).pixelColor(5, 5), QColor(Qt::white));
    view->setTransparent(false);
    // Switching transparency off brings back the green without setting it again.
    EXPECT_EQ(paint(view.get()).pixelColor(5, 5), QColor(0, 255, 0));
}

// The view caches pointers to images held by the tool, so the test removes those images in two
// ways and checks that the view does not go on using an old pointer.
TEST(ViewHostTest, ImageCacheAnswersUntilImagesAreClearedOrReplaced)
{
    ActionLog actions;
    viewhosttest::PictureLab lab;
    lab.add("leaf.png", 4, 4, Qt::green);
    jovGraphicsTool tool;
    jovView view(nullptr, &tool, false);
    EXPECT_EQ(view.getCachedImage("missing.png"), nullptr);
    QImage *first = view.getCachedImage("leaf.png");
    ASSERT_NE(first, nullptr);
    // The same pointer, so the second request did not make another image.
    EXPECT_EQ(view.getCachedImage("leaf.png"), first);

    // The store's image is taken out (the view must not keep the pointer).
    std::unique_ptr<QImage> taken(tool.removeImage("leaf.png"));
    QImage *second = view.getCachedImage("leaf.png");
    ASSERT_NE(second, nullptr);
    // Comparing addresses works because taken is still alive here, so its memory cannot have been
    // reused for the new image.
    EXPECT_NE(second, taken.get());

    jovTools::Broadcaster announcer(jovTools::BROADCAST_REGISTERED);
    // The announcement comes before the tool drops its images, so the view can forget its pointers
    // while they are still valid.
    announcer.broadcast("ImagesCleared", "ALL_MODELS");
    tool.clearImages();
    QImage *third = view.getCachedImage("leaf.png");
    ASSERT_NE(third, nullptr);
    // Checks a pixel instead of comparing with second, because once the old image is gone a new
    // one may get the same address.
    EXPECT_EQ(third->pixelColor(0, 0), QColor(Qt::green));
}

// One resize has to reach four things: the direct children, the view's action list, the relatively
// placed image and the gradient.
TEST(ViewHostTest, ResizingTellsDirectChildrenRepositionsAndPerformsTheResizeList)
{
    ActionLog log;
    jovGraphicsTool tool;
    auto view = makeView(&tool, 100, 50);
    configure(view.get(), "<ResizeAction>r</ResizeAction>"
                          "<BackgroundGradient><Stop><Position>0</Position><Color><R>1</R><G>0</G><B>0</B></Color>"
                          "</Stop><Stop><Position>1</Position><Color><R>0</R><G>0</G><B>1</B></Color></Stop>"
                          "</BackgroundGradient>"
                          "<SmartImage><RelativePosition><X>0.5</X><Y>0.5</Y></RelativePosition></SmartImage>");
    // Two levels of widgets and viewables, so that the child can be told apart from the
    // grandchild, which must hear nothing.
    QWidget childWidget(view.get());
    ListeningChild child(view.get(), &childWidget);
    QWidget grandWidget(&childWidget);
    ListeningChild grandChild(&child, &grandWidget);
    // Drops whatever making and configuring the view performed, leaving the log to the resize
    // below.
    log.take();

    view->resize(200, 80);
    EXPECT_EQ(child.heard, std::vector<std::string>{"ParentResized"});
    EXPECT_TRUE(grandChild.heard.empty());
    EXPECT_EQ(log.take(), std::vector<std::string>{"r"});
    // Half of the new size: 0.5 * 200 = 100 and 0.5 * 80 = 40.
    EXPECT_EQ(view->getSmartImages().front()->getPosition(), jovPosition(100, 40));
    const QLinearGradient *gradient = view->getBackgroundRenderer()->getGradient()->getLinearGradient();
    ASSERT_NE(gradient, nullptr);
    // The gradient follows the new size as well, ending halfway across, 200 / 2 = 100, at the
    // bottom edge, 80.
    EXPECT_EQ(gradient->finalStop(), QPointF(100, 80));
}

// Prints to PDF files in a temporary folder, so no printer is needed, and then replaces the print
// dialog to check how its answer is passed on.
TEST(ViewHostTest, CopiesToTheClipboardAndPrintsCentredInTheRightOrientation)
{
    ActionLog actions;
    jovGraphicsTool tool;
    QTemporaryDir dir;
    struct Case
    {
        int width, height;
        QPageLayout::Orientation orientation;
    };
    // The view's shape picks the page orientation: wider than high prints as landscape, higher
    // than wide as portrait.
    const Case cases[] = {{400, 300, QPageLayout::Landscape}, {300, 400, QPageLayout::Portrait}};
    for (const Case &c : cases) {
        auto view = makeView(&tool, c.width, c.height);
        configure(view.get(), "<BackgroundColor><R>1</R><G>0</G><B>0</B></BackgroundColor>");
        QPrinter printer(QPrinter::ScreenResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        const QString file = dir.path() + "/" + QString::number(c.width) + ".pdf";
        printer.setOutputFileName(file);
        // Called directly, so no dialog is involved in this part.
        view->finishPrinting(&printer);
        EXPECT_EQ(printer.pageLayout().orientation(), c.orientation) << c.width;
        EXPECT_GT(QFileInfo(file).size(), 0) << c.width;
        // Printing leaves the view's picture on the clipboard too.
        const QImage copied = QGuiApplication::clipboard()->image();
        EXPECT_EQ(copied.size(), QSize(c.width, c.height));
        EXPECT_EQ(copied.pixelColor(c.width / 2, c.height / 2), QColor(Qt::red));
    }

    // The print dialog accepted or not.
    auto view = makeView(&tool, 50, 50);
    int asked = 0;
    // Stands in for the dialog, accepting the first time and refusing the second. It refers to
    // local variables, so it must not outlive the test; the ActionLog destructor resets the
    // extensions.
    jovView::extensions().runPrintDialog = [&](QPrinter *printer) {
        ++asked;
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(dir.path() + "/dialog.pdf");
        return asked == 1;
    };
    // The result repeats the dialog's answer: true for the first call, false for the second.
    EXPECT_TRUE(view->printViewable());
    EXPECT_FALSE(view->printViewable());
    EXPECT_TRUE(QFileInfo(dir.path() + "/dialog.pdf").exists());
}

} // namespace
