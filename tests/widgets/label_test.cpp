// Labels: sizing to the text by anchor and orientation, descriptions and
// pictures, dragging inside the parent, locking, retyping, deleting, saving
// and the view host's label entries.
#include "marks_test_support.h"

#include "jovTools/events/Broadcaster.h"
#include "jovTools/events/Listener.h"
#include "jovTools/ui/jovLabel.h"
#include "jovTools/ui/jovWidgetToolkit.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QPointer>

namespace labeltest {

using jovTools::jovLabel;
using jovTools::jovRect;
using viewhosttest::ActionLog;
using viewhosttest::jovGraphicsTool;
using viewhosttest::jovPosition;
using viewhosttest::jovString;
using viewhosttest::jovView;
using viewhosttest::makeView;
using viewtest::str;

// A label made from the description inside the view.
jovLabel *describedLabel(jovView *view, const std::string &children)
{
    // The element is gone when this returns, while the label lives on as a child of the view,
    // which deletes it.
    auto element = viewtest::xml("<FlexLabel>" + children + "</FlexLabel>");
    return new jovLabel(view, view->getDrawTool(), element.get());
}

QRect geometryOf(jovTools::jovViewable *label)
{
    // In the coordinates of the parent view.
    return label->getWidget()->geometry();
}

// Counts "MouseDownOnLabel" events while it lives.
class LabelPressCounter : public jovTools::Listener
{
public:
    LabelPressCounter() { registerAsListener("MouseDownOnLabel", "ALL_MODELS"); }
    void listen(ListenerEvent event, void *) override
    {
        if (event.isEvent("MouseDownOnLabel"))
            ++count;
    }
    int count = 0;
};

TEST(LabelTest, SizesItselfToItsTextByAnchorAndOrientation)
{
    ActionLog log;
    jovGraphicsTool tool;
    auto view = markstest::whiteView(&tool, 400, 300);
    view->show();

    // An empty text: shown, but nothing drawn; a later empty text hides it.
    auto *empty = new jovLabel(view.get(), &tool, jovString(), jovString("normal"), jovTools::jovLabelAnchorCentre);
    EXPECT_FALSE(empty->isHidden());
    empty->setRect(jovRect(10, 60, 10, 30));
    EXPECT_TRUE(graphicstest::inkBounds(viewhosttest::paint(view.get())).isEmpty());
    empty->setText(jovString(), jovString());
    EXPECT_TRUE(empty->isHidden());
    empty->setText("back", jovString());
    EXPECT_FALSE(empty->isHidden());

    const jovPosition shortSize = tool.getTextSize("ab", "normal");
    const jovPosition longSize = tool.getTextSize("abcdefghijkl", "normal");
    // A label is as wide as its text plus 10 and 1.2 times as high as its text, cut to whole
    // pixels. The anchor decides which side stays when the text grows.
    const int shortWidth = int(shortSize.x + 10.0f);
    const int longWidth = int(longSize.x + 10.0f);
    const int height = int(shortSize.y * 1.2f);

    struct Case
    {
        jovTools::jovLabelAnchor anchor;
        int leftAfter;  // the left edge after the longer text
        int rightAfter; // the right edge after the longer text
    };
    // The label is first set to reach from 100 to 300. A left anchor keeps the edge at 100, a
    // right anchor keeps the one at 300, and -1 marks the centred label, which is checked by its
    // movement instead.
    const Case cases[] = {
        {jovTools::jovLabelAnchorLeft, 100, 100 + longWidth},
        {jovTools::jovLabelAnchorRight, 300 - longWidth, 300},
        {jovTools::jovLabelAnchorCentre, -1, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.anchor));
        auto *label = new jovLabel(view.get(), &tool, "ab", "normal", c.anchor);
        label->setRect(jovRect(100, 300, 50, 50 + float(height)));
        // Setting the same text again makes the label shrink from 200 pixels to its text; the
        // empty second argument leaves the font at "normal".
        label->setText("ab", jovString());
        const QRect before = geometryOf(label);
        EXPECT_EQ(before.width(), shortWidth);
        EXPECT_EQ(before.height(), height);
        label->setText("abcdefghijkl", jovString());
        const QRect after = geometryOf(label);
        EXPECT_EQ(after.width(), longWidth);
        EXPECT_EQ(after.height(), height);
        if (c.leftAfter >= 0) {
            EXPECT_EQ(after.x(), c.leftAfter);
            // The edge is counted as x plus width because QRect::right() is one less than that.
            EXPECT_EQ(after.x() + after.width(), c.rightAfter);
        } else {
            EXPECT_LT(after.x(), before.x());
            EXPECT_GT(after.right(), before.right());
            // Halving an odd width can shift the centre by one pixel.
            EXPECT_NEAR(after.center().x(), before.center().x(), 1);
        }
        EXPECT_EQ(after.y(), before.y());
    }

    // Vertical: the two sides swap.
    jovLabel *vertical = describedLabel(view.get(), "<Text>Hi there</Text><Orientation>Vertical</Orientation>");
    const jovPosition measured = tool.getTextSize("Hi there", "normal");
    EXPECT_TRUE(vertical->isVertical());
    // An upright label has the padded text height as its width and the text width plus 10 as its
    // height.
    EXPECT_EQ(geometryOf(vertical).size(), QSize(int(measured.y * 1.2f), int(measured.x + 10.0f)));

    // Sizing switched off leaves the rectangle alone but still shows the label.
    auto *fixed = new jovLabel(view.get(), &tool, "ab", "normal", jovTools::jovLabelAnchorCentre);
    fixed->sizeToText = false;
    // jovRect takes left, right, top, bottom, so (5, 25, 5, 15) is 20 wide and 10 high from (5,
    // 5).
    fixed->setRect(jovRect(5, 25, 5, 15));
    // The empty text comes first, so that being visible at the end proves the second call showed
    // the label again.
    fixed->setText(jovString(), jovString());
    fixed->setText("a much longer text", jovString());
    EXPECT_EQ(geometryOf(fixed), QRect(5, 5, 20, 10));
    EXPECT_FALSE(fixed->isHidden());
}

TEST(LabelTest, DescriptionsPicturesAndAlignments)
{
    ActionLog log;
    viewhosttest::PictureLab lab;
    lab.add("tag.png", 40, 24, Qt::blue);
    jovGraphicsTool tool;
    auto view = makeView(&tool, 300, 200);

    // Placed on its position; tags are kept as written; no Text is an empty text.
    jovLabel *tagged = describedLabel(view.get(), "<Text>$$_::Score_$$</Text><Position><X>100</X><Y>50</Y></Position>");
    // The tag has a value by now, yet getText() must return the tag itself, not 12.
    jovTools::jovDataHolder::setDataHolderValue("Score", "12");
    EXPECT_EQ(str(tagged->getText()), "$$_::Score_$$");
    // Position is the centre of the label, not its corner.
    EXPECT_EQ(geometryOf(tagged).center().x(), 100);
    EXPECT_FALSE(tagged->locked);
    jovLabel *untexted = describedLabel(view.get(), "<Locked>true</Locked>");
    EXPECT_EQ(str(untexted->getText()), "");
    EXPECT_TRUE(untexted->locked);

    // A known picture sizes the label to it and is drawn; an unknown one
    // leaves a text label sized to its text.
    jovLabel *picture = describedLabel(view.get(), "<Text>ignored</Text><Image>tag.png</Image>"
                                                   "<Position><X>200</X><Y>100</Y></Position>");
    EXPECT_TRUE(picture->hasPicture());
    // The centre (200, 100) less half of 40 x 24 gives the corner (180, 88).
    EXPECT_EQ(geometryOf(picture), QRect(180, 88, 40, 24));
    EXPECT_EQ(viewhosttest::paint(view.get()).pixelColor(200, 100), QColor(Qt::blue));
    jovLabel *unknown = describedLabel(view.get(), "<Text>words</Text><Image>nowhere.png</Image>");
    EXPECT_FALSE(unknown->hasPicture());
    const jovPosition words = tool.getTextSize("words", "normal");
    EXPECT_EQ(geometryOf(unknown).size(), QSize(int(words.x + 10.0f), int(words.y * 1.2f)));

    // The alignments move the text inside the label.
    struct Align
    {
        const char *children;
        int order; // 0 left, 1 centre, 2 right
    };
    // The last case gives both forms: the Alignment element wins over HAlign, so the text is on
    // the right.
    const Align aligns[] = {
        {"<Alignment><Horizontal>Left</Horizontal></Alignment>", 0},
        {"<HAlign>center</HAlign>", 1},
        {"<HAlign>right</HAlign>", 2},
        {"<Alignment><Horizontal>right</Horizontal></Alignment><HAlign>left</HAlign>", 2},
    };
    std::vector<int> inkLeft;
    for (const Align &a : aligns) {
        // A fresh white page for each case keeps the ink of one label out of the next measurement.
        auto page = markstest::whiteView(&tool, 200, 60);
        jovLabel *label = describedLabel(page.get(), std::string("<Text>Mm</Text><Position><X>100</X><Y>30</Y>"
                                                                 "</Position>")
                                                         + a.children);
        // A label sized to its text has no room to align in, so sizing is switched off and the
        // label made 160 wide.
        label->sizeToText = false;
        label->setRect(jovRect(20, 180, 10, 50));
        const QRect ink = graphicstest::inkBounds(viewhosttest::paint(page.get()));
        ASSERT_FALSE(ink.isEmpty()) << a.children;
        inkLeft.push_back(ink.left());
    }
    // The entries follow the order of the table: left, centre, right, and right again for the case
    // with both elements.
    EXPECT_LT(inkLeft[0], inkLeft[1]);
    EXPECT_LT(inkLeft[1], inkLeft[2]);
    EXPECT_EQ(inkLeft[2], inkLeft[3]);
    // Left-aligned ink may start up to 4 pixels inside the label's edge at 20.
    EXPECT_LE(inkLeft[0], 20 + 4);
}

TEST(LabelTest, DraggingStaysInsideTheParentAndLockingStopsTheMouse)
{
    ActionLog log;
    viewtest::PromptScope prompts;
    LabelPressCounter presses;
    jovGraphicsTool tool;
    auto view = makeView(&tool, 300, 200);
    view->show();

    jovLabel *label = describedLabel(view.get(), "<Text>move me</Text><Position><X>100</X><Y>100</Y></Position>"
                                                 "<RightMouseDownAction>right</RightMouseDownAction>");
    const QRect start = geometryOf(label);
    // The label is gripped 3 pixels off its centre, so one that jumped to centre itself on the
    // mouse would miss the expected place.
    const QPoint grab(start.width() / 2 + 3, start.height() / 2);
    viewhosttest::press(label, grab);
    EXPECT_EQ(presses.count, 1);
    // Points are in the label's own coordinates; the label moves by the distance from the point
    // where it was pressed.
    viewhosttest::drag(label, grab + QPoint(30, 20));
    EXPECT_EQ(geometryOf(label).topLeft(), start.topLeft() + QPoint(30, 20));
    // Far past the right and bottom edges: flush with them.
    viewhosttest::drag(label, label->mapFromParent(QPoint(900, 900)));
    // QRect::right() and bottom() are the last pixels inside, hence the 1 added to compare with
    // the view's 300 x 200.
    EXPECT_EQ(geometryOf(label).right() + 1, 300);
    EXPECT_EQ(geometryOf(label).bottom() + 1, 200);
    viewhosttest::release(label, label->mapFromParent(QPoint(900, 900)));
    label->onRightMouseDown(jovPosition(1, 1), false, false, label);
    EXPECT_EQ(log.take(), std::vector<std::string>{"right"});

    // Double-clicking retypes; an empty answer changes nothing.
    prompts.prompt.textAnswer = "moved and renamed";
    label->onDoubleClick(jovPosition(1, 1), false, false, label);
    EXPECT_EQ(prompts.prompt.asked, std::vector<std::string>{"Set Label|Enter label text:|move me"});
    EXPECT_EQ(str(label->getText()), "moved and renamed");
    EXPECT_EQ(geometryOf(label).width(), int(tool.getTextSize("moved and renamed", "normal").x + 10.0f));
    prompts.prompt.textAnswer = "";
    label->onDoubleClick(jovPosition(1, 1), false, false, label);
    EXPECT_EQ(str(label->getText()), "moved and renamed");

    // Locked: no drag, no question, no right-mouse actions, no event.
    label->locked = true;
    // Emptied so that the check below sees questions asked while locked, and none from before.
    prompts.prompt.asked.clear();
    const QRect lockedAt = geometryOf(label);
    viewhosttest::press(label, QPoint(2, 2));
    viewhosttest::drag(label, QPoint(-40, -40));
    viewhosttest::release(label, QPoint(-40, -40));
    label->onDoubleClick(jovPosition(1, 1), false, false, label);
    label->onRightMouseDown(jovPosition(1, 1), false, false, label);
    EXPECT_EQ(geometryOf(label), lockedAt);
    EXPECT_TRUE(prompts.prompt.asked.empty());
    EXPECT_TRUE(log.take().empty());
    // Still the one press from before the lock.
    EXPECT_EQ(presses.count, 1);

    // A picture label is not retyped.
    auto *picture = new jovLabel(view.get(), &tool, jovString(), "normal", jovTools::jovLabelAnchorCentre);
    picture->setImage(new QImage(graphicstest::solid(10, 10, Qt::red)));
    // Unlocked on purpose: the missing question must come from the picture, not from a lock.
    picture->locked = false;
    picture->onDoubleClick(jovPosition(1, 1), false, false, picture);
    EXPECT_TRUE(prompts.prompt.asked.empty());

    // "Delete" asks, also when locked; No keeps the label, Yes deletes it.
    EXPECT_TRUE(label->hasContextMenuOption("Delete"));
    // QPointer turns null when the label is destroyed, so it can be asked about a label that is
    // gone, where the plain pointer could not.
    QPointer<jovLabel> alive(label);
    prompts.prompt.yesAnswer = false;
    label->chooseContextMenuOption("Delete");
    markstest::runDeferredDeletes();
    ASSERT_TRUE(alive);
    prompts.prompt.yesAnswer = true;
    label->chooseContextMenuOption("Delete");
    // The picture label is the one left. The deleted label is out of the list before the deferred
    // deletes run, and is checked to be destroyed after them.
    EXPECT_TRUE(view->getViewableChildren("jovLabel").size() == 1);
    markstest::runDeferredDeletes();
    EXPECT_FALSE(alive);
}

TEST(LabelTest, SavedLabelsKeepTextPlaceLockAndPicture)
{
    ActionLog log;
    viewtest::PromptScope prompts;
    jovGraphicsTool tool;
    auto view = makeView(&tool, 300, 200);

    jovLabel *text = describedLabel(view.get(), "<ViewId>caption</ViewId><Text>a &amp; b</Text><Locked>true</Locked>"
                                                "<Position><X>75</X><Y>40</Y></Position>");
    auto *picture = new jovLabel(view.get(), &tool, jovString(), "normal", jovTools::jovLabelAnchorCentre);
    picture->setImage(new QImage(graphicstest::solid(21, 13, Qt::green)));
    picture->moveTo(jovPosition(150, 120), true);
    picture->locked = false;

    jovTools::jovSavedImages images;
    std::unique_ptr<jovTools::jovXMLElement> saved(text->saveViewable(&images, nullptr, nullptr));
    EXPECT_EQ(str(saved->getName()), "FlexLabel");
    EXPECT_EQ(str(saved->getChildValue("Text")), "a & b");
    EXPECT_EQ(str(saved->getChildValue("Locked")), "true");
    // The saved position is the centre cut to whole pixels; reading it back must still give the
    // same geometry.
    const QPoint centre(int(text->getRect().centerF().x), int(text->getRect().centerF().y));
    jovTools::jovXMLElement *position = saved->getFirstChild("Position", "", "", false, false);
    ASSERT_NE(position, nullptr);
    EXPECT_EQ(str(position->getChildValue("X")), std::to_string(centre.x()));
    EXPECT_EQ(str(position->getChildValue("Y")), std::to_string(centre.y()));
    EXPECT_TRUE(images.empty());

    // The element holds the picture's name; the image goes into the map under that name, as the
    // label's own pointer and not as a copy.
    std::unique_ptr<jovTools::jovXMLElement> savedPicture(picture->saveViewable(&images, nullptr, nullptr));
    const std::string name = str(savedPicture->getChildValue("Image"));
    // rfind with position 0 can match only at the start, so this tests for the prefix.
    EXPECT_EQ(name.rfind("im_", 0), 0u);
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images.begin()->second, picture->getImage());
    EXPECT_EQ(str(images.begin()->first), name);
    std::unique_ptr<jovTools::jovXMLElement> again(picture->saveViewable(&images, nullptr, nullptr));
    // Saving again makes a new name, so names cannot be compared between saves.
    EXPECT_NE(str(again->getChildValue("Image")), name);

    // Read back in another view, with the picture in the store under its name.
    tool.addImage(jovString(name.c_str()), new QImage(*picture->getImage()));
    auto other = makeView(&tool, 300, 200);
    auto *reread = new jovLabel(other.get(), &tool, saved.get());
    EXPECT_EQ(str(reread->getText()), "a & b");
    EXPECT_TRUE(reread->locked);
    EXPECT_EQ(geometryOf(reread), geometryOf(text));
    auto *rereadPicture = new jovLabel(other.get(), &tool, savedPicture.get());
    EXPECT_TRUE(rereadPicture->hasPicture());
    EXPECT_FALSE(rereadPicture->locked);
    EXPECT_EQ(geometryOf(rereadPicture), geometryOf(picture));
    // The label keeps its picture when the store lets go of it.
    tool.clearImages();
    EXPECT_EQ(viewhosttest::paint(other.get()).pixelColor(150, 120), QColor(Qt::green));
}

TEST(LabelTest, TheViewsEntriesPastingAndDescriptionsMakeLabels)
{
    ActionLog log;
    viewtest::PromptScope prompts;
    jovTools::jovWidgetToolkit::install();
    jovGraphicsTool tool;
    auto view = makeView(&tool, 300, 200);
    view->setLabelFontName("large");

    prompts.prompt.textAnswer = "typed";
    view->onContextMenu("Create Text Label", view.get());
    std::vector<jovTools::jovViewable *> labels = view->getViewableChildren("jovLabel");
    ASSERT_EQ(labels.size(), 1u);
    auto *created = dynamic_cast<jovLabel *>(labels[0]);
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(str(created->getText()), "typed");
    // The label takes the font the view was given for its labels.
    EXPECT_EQ(str(created->getFontName()), "large");
    EXPECT_FALSE(created->locked);
    // The part after the last bar is empty, as a new label has no text to offer.
    EXPECT_EQ(prompts.prompt.asked, std::vector<std::string>{"Create Text Label|New label text:|"});

    QClipboard *clipboard = QGuiApplication::clipboard();
    // Pasting uses these values as the place: (150, 100) less half of 30 x 20 gives the corner
    // (135, 90).
    jovTools::jovDataHolder::setDataHolderValue("MouseX", "150");
    jovTools::jovDataHolder::setDataHolderValue("MouseY", "100");
    clipboard->setImage(graphicstest::solid(30, 20, Qt::red));
    view->onContextMenu("Paste", view.get());
    // Setting text replaces the image on the clipboard, so the second paste makes a text label.
    clipboard->setText("pasted");
    view->onContextMenu("Paste", view.get());
    labels = view->getViewableChildren("jovLabel");
    // The children come in the order they were made: typed, picture, text.
    ASSERT_EQ(labels.size(), 3u);
    auto *pastedPicture = dynamic_cast<jovLabel *>(labels[1]);
    auto *pastedText = dynamic_cast<jovLabel *>(labels[2]);
    ASSERT_TRUE(pastedPicture && pastedText);
    EXPECT_TRUE(pastedPicture->hasPicture());
    EXPECT_FALSE(pastedPicture->locked);
    EXPECT_EQ(geometryOf(pastedPicture), QRect(135, 90, 30, 20));
    EXPECT_EQ(str(pastedText->getText()), "pasted");
    // A pasted text starts locked, unlike the pasted picture and the typed label.
    EXPECT_TRUE(pastedText->locked);

    // Text labels end above picture labels.
    pastedPicture->onMouseDown(jovPosition(1, 1), false, false, pastedPicture);
    view->stackLabels(pastedPicture);
    // Qt draws child widgets in the order of this list, so a lower index lies further down.
    const QObjectList stack = view->children();
    EXPECT_LT(stack.indexOf(pastedPicture), stack.indexOf(pastedText));
    EXPECT_LT(stack.indexOf(pastedPicture), stack.indexOf(created));

    // A view's description makes its labels.
    auto described = makeView(&tool, 300, 200);
    viewhosttest::configure(described.get(), "<FlexLabel><Text>one</Text></FlexLabel>"
                                             "<FlexLabel><Text>two</Text></FlexLabel>");
    EXPECT_EQ(described->getViewableChildren("jovLabel").size(), 2u);
}

} // namespace labeltest
