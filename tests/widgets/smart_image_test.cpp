// Smart images: the registry, frames loaded from numbered files, advancing
// and the frame timer, templates, the box of image and caption, drawing, hit
// testing, dragging and the mouse.
#include "view_host_test_support.h"

#include "jovTools/values/jovNode.h"

using jovTools::jovNode;
using jovTools::jovRect;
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

std::unique_ptr<jovSmartImage> imageFrom(jovView *view, const std::string &children, bool isTemplate = false)
{
    auto element = viewtest::xml("<SmartImage>" + children + "</SmartImage>");
    return std::unique_ptr<jovSmartImage>(new jovSmartImage(view, element.get(), isTemplate));
}

std::vector<std::string> frames(const jovSmartImage &image)
{
    std::vector<std::string> names;
    for (const jovString &name : image.getFrameNames())
        names.push_back(str(name));
    return names;
}

std::string boxText(const jovRect &r)
{
    return std::to_string(int(r.minPoint.x)) + "," + std::to_string(int(r.minPoint.y)) + "-"
           + std::to_string(int(r.maxPoint.x)) + "," + std::to_string(int(r.maxPoint.y));
}

TEST(SmartImageTest, RegistryKeepsTheLatestImageOfAnId)
{
    ActionLog log;
    jovView view(nullptr, nullptr, false);
    const jovString next = jovSmartImage::getUniqueId();
    auto unnamed = imageFrom(&view, "");
    EXPECT_EQ(str(unnamed->getId()), "");
    EXPECT_EQ(jovSmartImage::getSmartImageWithId(""), nullptr);
    // The counter moved on for the image without an id.
    const long counter = next.AfterLast('-', false).ToLong();
    EXPECT_EQ(str(jovSmartImage::getUniqueId()), "SmartImage-" + std::to_string(counter + 2));

    auto earlier = imageFrom(&view, "<Id>twin</Id>");
    auto later = imageFrom(&view, "<Id>twin</Id>");
    EXPECT_EQ(jovSmartImage::getSmartImageWithId("twin"), later.get());
    earlier.reset();
    EXPECT_EQ(jovSmartImage::getSmartImageWithId("twin"), later.get());
    later.reset();
    EXPECT_EQ(jovSmartImage::getSmartImageWithId("twin"), nullptr);

    // A template is neither filed nor listed.
    auto templ = imageFrom(&view, "<Id>model</Id>", true);
    EXPECT_EQ(jovSmartImage::getSmartImageWithId("model"), nullptr);
    EXPECT_EQ(view.getSmartImages().size(), 1u);
    EXPECT_EQ(view.getSmartImageWithId(""), unnamed.get());
}

TEST(SmartImageTest, FramesLoadFromNumberedFilesAndStop)
{
    ActionLog log;
    viewhosttest::PictureLab lab;
    for (const char *name : {"bird0.png", "bird1.png", "bird2.png"})
        lab.add(name, 8, 8, Qt::black);
    lab.add("cat1.png", 8, 8, Qt::black);
    jovGraphicsTool tool;
    jovView view(nullptr, &tool, false);
    struct Case
    {
        const char *image;
        std::vector<std::string> frames;
    };
    const Case cases[] = {
        {"<File>bird#.png</File><Name>bird-#</Name><Text>n#</Text>", {"bird-0", "bird-1", "bird-2"}},
        {"<File>bird#.png</File><Name></Name>", {"bird0.png", "bird1.png", "bird2.png"}},
        // A plain name repeats on every pass: one frame, and the loop ends.
        {"<File>bird#.png</File><Name>bird</Name>", {"bird"}},
        {"<File>bird1.png</File><Name>one</Name>", {"one"}},
        // Numbering starts at 1 when 0 is missing.
        {"<File>cat#.png</File><Name>cat#</Name>", {"cat1"}},
        {"<File>none#.png</File><Name>none#</Name>", {}},
        {"<File>bird1.png</File>", {}},
    };
    for (const Case &c : cases) {
        auto image = imageFrom(&view, std::string("<Image>") + c.image + "</Image>");
        EXPECT_EQ(frames(*image), c.frames) << c.image;
        if (!c.frames.empty()) {
            EXPECT_EQ(image->getCurrentImageIndex(), 0) << c.image;
        }
    }
    auto captioned = imageFrom(&view, "<Image><File>bird#.png</File><Name>b#</Name><Text>n#</Text></Image>");
    captioned->advanceImage(2, false);
    EXPECT_EQ(str(captioned->getCurrentText()), "n2");
    EXPECT_TRUE(captioned->setImageText(2, "changed"));
    EXPECT_FALSE(captioned->setImageText(3, "x"));
    EXPECT_EQ(str(captioned->getCurrentText()), "changed");
}

TEST(SmartImageTest, AdvancingWrapsAndPerformsSequenceActionsAllFirst)
{
    ActionLog log;
    jovGraphicsTool tool;
    jovView view(nullptr, &tool, false);
    auto image = imageFrom(&view, "<SequenceAction><Action>all</Action></SequenceAction>"
                                  "<SequenceAction><ImageName>f1</ImageName><Action>one</Action></SequenceAction>"
                                  "<SequenceAction><Image>f2</Image><Action>two</Action></SequenceAction>");
    for (const char *name : {"f0", "f1", "f2"})
        image->addImage(name, "", new QImage(4, 4, QImage::Format_ARGB32));
    struct Case
    {
        int steps;
        int frame;
    };
    for (const Case c : {Case{5, 2}, Case{-4, 2}, Case{3, 0}, Case{0, 0}}) {
        image->advanceImageToIndex(0, false);
        image->advanceImage(c.steps, false);
        EXPECT_EQ(image->getCurrentImageIndex(), c.frame) << c.steps;
    }
    log.take();
    image->advanceImage(1, true);
    image->advanceImage(0, true);
    image->advanceImageToIndex(3, true);
    image->advanceImage(jovString("f9"), true);
    image->advanceImage(jovString("f2"), true);
    EXPECT_EQ(log.take(), (std::vector<std::string>{"all", "one", "all", "two"}));
    // Frames added with a picture and no name are named after the id.
    auto named = std::make_unique<jovSmartImage>(&view, jovString("tree"), false);
    for (int i = 0; i < 4; ++i)
        named->addImage("", "", new QImage(2, 2, QImage::Format_ARGB32));
    EXPECT_EQ(frames(*named).back(), "tree-3");
    EXPECT_NE(tool.getImage("tree-3"), nullptr);
}

TEST(SmartImageTest, FrameTimerStepsThroughTheFramesWithTheirActions)
{
    ActionLog log;
    jovGraphicsTool tool;
    jovView view(nullptr, &tool, false);
    auto image = imageFrom(&view, "<Timer><IntervalMillis>250</IntervalMillis><StartRunning>true</StartRunning></Timer>"
                                  "<SequenceAction><Action>all</Action></SequenceAction>"
                                  "<SequenceAction><ImageName>f0</ImageName><Action>zero</Action></SequenceAction>"
                                  "<SequenceAction><ImageName>f2</ImageName><Action>two</Action></SequenceAction>");
    for (const char *name : {"f0", "f1", "f2"})
        image->addImage(name, "", new QImage(4, 4, QImage::Format_ARGB32));
    EXPECT_TRUE(image->isTimerRunning());
    EXPECT_EQ(image->getTimerInterval(), 250);
    std::vector<int> shown{image->getCurrentImageIndex()};
    log.onAction = [&](const std::string &action) {
        if (action == "all")
            shown.push_back(image->getCurrentImageIndex());
    };
    QElapsedTimer waited;
    waited.start();
    while (shown.size() < 4 && waited.elapsed() < 3000)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    image->stopTimer();
    EXPECT_EQ(shown, (std::vector<int>{0, 1, 2, 0}));
    EXPECT_GE(waited.elapsed(), 700);
    EXPECT_EQ(log.take(), (std::vector<std::string>{"all", "all", "two", "all", "zero"}));

    // Without an interval the timer keeps what it had; a given one replaces it.
    auto unset = imageFrom(&view, "<Timer><StartRunning>false</StartRunning></Timer>");
    EXPECT_FALSE(unset->isTimerRunning());
    EXPECT_EQ(unset->getTimerInterval(), 0);
    unset->startTimer(-1);
    EXPECT_EQ(unset->getTimerInterval(), 0);
    unset->startTimer(40);
    EXPECT_EQ(unset->getTimerInterval(), 40);
    EXPECT_TRUE(unset->isTimerRunning());
    unset->stopTimer();
}

TEST(SmartImageTest, SettingsTemplatesAndTheDeleteSwitch)
{
    ActionLog log;
    jovView view(nullptr, nullptr, false);
    struct Case
    {
        const char *canDelete;
        bool deletable, confirm;
    };
    const Case cases[] = {{"confirm", true, true}, {"Cautious", true, true}, {"false", false, false},
                          {"F", false, false},     {"true", true, false},    {"", true, false}};
    for (const Case &c : cases) {
        auto image = imageFrom(&view, std::string("<UserCanDelete>") + c.canDelete + "</UserCanDelete>");
        EXPECT_EQ(image->deletable, c.deletable) << c.canDelete;
        EXPECT_EQ(image->confirmDeletion, c.confirm) << c.canDelete;
    }
    auto image = imageFrom(&view, "<UserCanDrag>true</UserCanDrag><TextPlacement>Below</TextPlacement>"
                                  "<HAlign>Right</HAlign><VAlign>top</VAlign><Layer>0</Layer><Font>large</Font>"
                                  "<DrawBoundingRect>true</DrawBoundingRect>"
                                  "<MouseDownAction><Action>own</Action></MouseDownAction>");
    EXPECT_EQ(image->dragMode, jovSmartImage::DragFree);
    EXPECT_EQ(image->textPlacement, jovSmartImage::TextBelow);
    EXPECT_EQ(image->hAlign, jovTools::jovAlignRight);
    EXPECT_EQ(image->vAlign, jovTools::jovAlignTop);
    EXPECT_EQ(image->getDrawLayer(), 0);
    EXPECT_EQ(image->outlineThickness, 1);
    EXPECT_EQ(str(image->fontName), "large");

    auto model = imageFrom(&view, "<UserCanDrag>false</UserCanDrag><UserCanDelete>c</UserCanDelete>"
                                  "<TextPlacement>left</TextPlacement>"
                                  "<MouseDownAction><Action>template</Action></MouseDownAction>"
                                  "<MouseUpAction><Image>f</Image><Action>up</Action></MouseUpAction>",
                           true);
    model->margin = 3;
    EXPECT_FALSE(image->copyAttributesFrom(nullptr));
    EXPECT_TRUE(image->copyAttributesFrom(model.get()));
    EXPECT_EQ(image->dragMode, jovSmartImage::DragNone);
    EXPECT_TRUE(image->deletable && image->confirmDeletion);
    EXPECT_EQ(image->textPlacement, jovSmartImage::TextLeft);
    EXPECT_EQ(image->margin, 3);
    EXPECT_EQ(str(image->fontName), "normal");
    EXPECT_EQ(image->getDrawLayer(), 0); // not copied
    EXPECT_EQ(image->mouseDownActions.at("ALL").size(), 2u);
    EXPECT_EQ(str(image->mouseDownActions.at("ALL")[1]), "template");
    EXPECT_EQ(str(image->mouseUpActions.at("f")[0]), "up");
}

TEST(SmartImageTest, BoxSizeDrawingAndHitTest)
{
    ActionLog log;
    jovGraphicsTool tool;
    auto view = makeView(&tool, 200, 200);
    configure(view.get(), "<BackgroundColor><R>1</R><G>1</G><B>1</B></BackgroundColor>");

    // An image of 40 x 20 with a caption below.
    auto captioned = std::make_unique<jovSmartImage>(view.get(), jovString("cap"), false);
    captioned->textPlacement = jovSmartImage::TextBelow;
    QImage *picture = new QImage(40, 20, QImage::Format_ARGB32);
    picture->fill(Qt::blue);
    captioned->addImage("pic40", "Caption", picture);
    captioned->setPosition(jovPosition(100, 100), false, false, false);
    const jovPosition text = tool.getTextSize("Caption", "normal");
    const float w = std::max(40.0f, text.x) + 2;
    const float h = 20 + text.y + 2;
    EXPECT_EQ(captioned->getSize(), jovPosition(w, h));
    const jovRect box = captioned->calcBoundRect();
    EXPECT_FLOAT_EQ(box.minPoint.x, 100 - w / 2);
    EXPECT_FLOAT_EQ(box.maxPoint.x, 100 + w / 2);
    EXPECT_FLOAT_EQ(box.minPoint.y, 100 - h / 2 - 1);
    EXPECT_FLOAT_EQ(box.maxPoint.y, 100 + h / 2 - 1);
    const jovPosition centre = box.center();
    QImage painted = paint(view.get());
    // The picture is centred on the box's centre: 40 x 20 around it.
    EXPECT_EQ(painted.pixelColor(int(centre.x) - 20, int(centre.y) - 10), QColor(Qt::blue));
    EXPECT_EQ(painted.pixelColor(int(centre.x) + 19, int(centre.y)), QColor(Qt::blue));
    EXPECT_NE(painted.pixelColor(int(centre.x) - 21, int(centre.y)), QColor(Qt::blue));
    // The caption below the picture is inked, and hits within the box.
    QRect below(int(box.minPoint.x), int(centre.y) + 11, int(w), int(text.y));
    EXPECT_FALSE(graphicstest::inkBounds(painted.copy(below)).isEmpty());
    EXPECT_TRUE(captioned->containsPoint(jovPosition(box.minPoint.x + 1, box.maxPoint.y - 1)));
    EXPECT_FALSE(captioned->containsPoint(jovPosition(box.minPoint.x - 1, 100)));

    // A captionless image: the box by alignment, the hit test by its pixels.
    struct Case
    {
        int hAlign, vAlign;
        const char *box;
    };
    for (const Case c : {Case{1, 3, "10,10-32,32"}, Case{0, 0, "-1,-2-21,20"}, Case{2, 4, "-12,-12-10,10"}}) {
        jovSmartImage plain(view.get(), jovString(), false);
        QImage *ring = new QImage(20, 20, QImage::Format_ARGB32);
        ring->fill(Qt::transparent);
        ring->setPixelColor(0, 0, Qt::green);
        plain.addImage("", "", ring);
        plain.hAlign = c.hAlign;
        plain.vAlign = c.vAlign;
        plain.setPosition(jovPosition(10, 10), false, false, false);
        EXPECT_EQ(boxText(plain.getBounds()), c.box);
        const jovPosition corner(plain.getImageCenter().x - 10, plain.getImageCenter().y - 10);
        EXPECT_TRUE(plain.containsPoint(corner));
        EXPECT_FALSE(plain.containsPoint(corner + jovPosition(5, 5)));
    }

    // No picture and the caption to the right: the box starts at the position.
    jovSmartImage textOnly(view.get(), jovString(), false);
    textOnly.textPlacement = jovSmartImage::TextRight;
    textOnly.addImage("no-such-picture", "words", nullptr);
    textOnly.setPosition(jovPosition(50, 50), false, false, false);
    EXPECT_FLOAT_EQ(textOnly.getBounds().minPoint.x, 50);
    EXPECT_FALSE(textOnly.containsPoint(jovPosition(51, 50)));

    // Fill and outline around the box, grown by the margin.
    captioned->fillColor = jovTools::jovColor(1, 0, 0, 1);
    captioned->outlineThickness = 1;
    captioned->outlineColor = jovTools::jovColor(0, 1, 0, 1);
    captioned->cornerRadius = 0;
    captioned->margin = 4;
    painted = paint(view.get());
    EXPECT_EQ(painted.pixelColor(int(box.minPoint.x) - 4, 100), QColor(0, 255, 0));
    EXPECT_EQ(painted.pixelColor(int(box.minPoint.x) - 2, 100), QColor(255, 0, 0));
    captioned->enableNodeSkin(false);
    EXPECT_EQ(paint(view.get()).pixelColor(int(box.minPoint.x) - 2, 100), QColor(Qt::white));
}

TEST(SmartImageTest, DraggingFollowsTheModeAndStaysInsideTheView)
{
    ActionLog log;
    jovGraphicsTool tool;
    auto view = makeView(&tool, 200, 150);
    struct Case
    {
        int mode;
        jovPosition pointer;
        jovPosition expected;
    };
    const Case cases[] = {
        {jovSmartImage::DragHorizontal, jovPosition(130, 140), jovPosition(130, 100)},
        {jovSmartImage::DragVertical, jovPosition(130, 120), jovPosition(100, 120)},
        {jovSmartImage::DragNone, jovPosition(130, 140), jovPosition(100, 100)},
        {jovSmartImage::DragFree, jovPosition(110, 90), jovPosition(110, 90)},
        // Far left and up: the box stops 1 inside; far right and down: 2 inside.
        {jovSmartImage::DragFree, jovPosition(-500, -500), jovPosition(12, 13)},
        {jovSmartImage::DragFree, jovPosition(900, 900), jovPosition(187, 138)},
    };
    for (const Case &c : cases) {
        jovSmartImage image(view.get(), jovString(), false);
        image.addImage("", "", new QImage(20, 20, QImage::Format_ARGB32));
        image.dragMode = c.mode;
        image.setPosition(jovPosition(100, 100), false, false, false);
        image.startUserDrag(jovPosition(100, 100));
        image.userDrag(c.pointer);
        EXPECT_EQ(image.getPosition(), c.expected) << c.mode << " " << c.pointer.x;
        if (c.pointer.x < 0) {
            EXPECT_FLOAT_EQ(image.getBounds().minPoint.x, 1);
        }
        if (c.pointer.x > 500) {
            EXPECT_FLOAT_EQ(image.getBounds().maxPoint.x, 200 - 2);
        }
    }

    // A skin below a junction stays 15 above the junction's skin.
    jovNode *root = new jovNode();
    jovNode *left = new jovNode(root);
    new jovNode(root);
    jovSmartImage junction(view.get(), jovString(), false);
    junction.node = root;
    root->nodeSkin = &junction;
    junction.setPosition(jovPosition(50, 200.7f), false, false, false);
    jovSmartImage child(view.get(), jovString(), false);
    child.node = left;
    left->nodeSkin = &child;
    child.dragMode = jovSmartImage::DragFree;
    child.setPosition(jovPosition(60, 199), false, false, true);
    EXPECT_EQ(child.getPosition(), jovPosition(60, 185));
    child.setPosition(jovPosition(60, 150), false, false, true);
    EXPECT_EQ(child.getPosition(), jovPosition(60, 150));
    EXPECT_EQ(child.getRootSmartImage(), &junction);
    // The skins are released before their node goes.
    child.node = nullptr;
    left->nodeSkin = nullptr;
    junction.node = nullptr;
    root->nodeSkin = nullptr;
    delete root;
}

TEST(SmartImageTest, MouseOnASmartImagePerformsItsFrameActionsUnlessInTreeMode)
{
    ActionLog log;
    jovGraphicsTool tool;
    auto view = makeView(&tool, 200, 150);
    configure(view.get(), "<MouseDownAction>view-down</MouseDownAction><MouseUpAction>view-up</MouseUpAction>"
                          "<MouseDoubleClickAction>view-double</MouseDoubleClickAction>");
    auto image = imageFrom(view.get(), "<UserCanDrag>true</UserCanDrag>"
                                       "<Position><X>50</X><Y>50</Y></Position>"
                                       "<MouseDownAction><ImageName>a</ImageName><Action>a-down</Action>"
                                       "</MouseDownAction>"
                                       "<MouseDownAction><Action>go-b</Action></MouseDownAction>"
                                       "<MouseDownAction><ImageName>b</ImageName><Action>b-down</Action>"
                                       "</MouseDownAction>"
                                       "<MouseUpAction><Action>up</Action></MouseUpAction>"
                                       "<DoubleClickAction><Action>double</Action></DoubleClickAction>");
    QImage *a = new QImage(20, 20, QImage::Format_ARGB32);
    a->fill(Qt::black);
    image->addImage("a", "", a);
    image->addImage("b", "", new QImage(*a));
    // The "ALL" action moves the image to frame b: b's actions follow.
    log.onAction = [&](const std::string &action) {
        if (action == "go-b")
            image->advanceImage(jovString("b"), false);
    };
    auto other = imageFrom(view.get(), "<Position><X>150</X><Y>50</Y></Position>");
    other->addImage("o", "", new QImage(*a));
    log.take();

    viewhosttest::press(view.get(), QPoint(50, 50));
    viewhosttest::drag(view.get(), QPoint(60, 70));
    viewhosttest::release(view.get(), QPoint(60, 70));
    EXPECT_EQ(log.take(), (std::vector<std::string>{"go-b", "b-down", "up"}));
    EXPECT_EQ(image->getPosition(), jovPosition(60, 70));
    EXPECT_EQ(view->getSmartImages().back(), image.get()); // pressed: drawn last

    viewhosttest::click(view.get(), QPoint(60, 70));
    viewhosttest::sendMouse(view.get(), QEvent::MouseButtonDblClick, QPoint(60, 70), Qt::LeftButton,
                            Qt::LeftButton);
    viewhosttest::release(view.get(), QPoint(60, 70));
    EXPECT_EQ(log.take(), (std::vector<std::string>{"go-b", "b-down", "up", "double"}));

    jovTools::jovMouse::setMode("tree");
    viewhosttest::press(view.get(), QPoint(60, 70));
    viewhosttest::drag(view.get(), QPoint(90, 90));
    viewhosttest::release(view.get(), QPoint(90, 90));
    viewhosttest::sendMouse(view.get(), QEvent::MouseButtonDblClick, QPoint(60, 70), Qt::LeftButton,
                            Qt::LeftButton);
    EXPECT_EQ(log.take(), (std::vector<std::string>{"view-down", "view-up", "view-double"}));
    EXPECT_EQ(image->getPosition(), jovPosition(60, 70));

    // Selecting, where the view allows it; a press beside the images clears it.
    jovTools::jovMouse::setMode("select");
    configure(view.get(), "<CanSelectSmartImages>true</CanSelectSmartImages>");
    viewhosttest::click(view.get(), QPoint(150, 50));
    EXPECT_TRUE(other->getSelected());
    EXPECT_FALSE(image->getSelected());
    viewhosttest::click(view.get(), QPoint(120, 120));
    EXPECT_FALSE(other->getSelected());
}

TEST(SmartImageTest, ShowImageForTimeShowsThePictureThroughOneImagePerViewAndPicture)
{
    ActionLog log;
    viewhosttest::PictureLab lab;
    lab.add("flash.png", 10, 10, Qt::red);
    jovGraphicsTool tool;
    auto view = makeView(&tool, 100, 100);
    configure(view.get(), "<ViewId>stage</ViewId>");
    EXPECT_FALSE(jovSmartImage::showImageForTime("flash.png", "nowhere", jovPosition(20, 20), 100));
    EXPECT_FALSE(jovSmartImage::showImageForTime("missing.png", "stage", jovPosition(20, 20), 100));
    EXPECT_TRUE(jovSmartImage::showImageForTime("flash.png", "stage", jovPosition(20, 20), 100));
    jovSmartImage *shown = jovSmartImage::getSmartImageWithId("flash.png_stage_TEMP");
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(str(shown->getCurrentImageName()), "flash.png");
    EXPECT_EQ(paint(view.get()).pixelColor(20, 20), QColor(Qt::red));
    EXPECT_EQ(log.take(),
              std::vector<std::string>{"action=runsmartimagetimer*id=flash.png_stage_TEMP*mode=start*millis=100"});
    // Shown already: no step, no action.
    EXPECT_TRUE(jovSmartImage::showImageForTime("flash.png", "stage", jovPosition(30, 30), 100));
    EXPECT_TRUE(log.take().empty());
    EXPECT_EQ(view->getSmartImages().size(), 1u);
    // The timer's step goes to the empty frame, which stops it.
    shown->onTimerExpired();
    EXPECT_EQ(log.take(), std::vector<std::string>{"action=runsmartimagetimer*id=flash.png_stage_TEMP*mode=stop"});
    EXPECT_NE(paint(view.get()).pixelColor(30, 30), QColor(Qt::red));
}

} // namespace
