// The view host's input: pointer data holders, the event action lists,
// press-and-hold, double clicks, regions, keys, the auto select mode, the
// trash and copy-print modes and the context entries.
#include "view_host_test_support.h"

#include <QClipboard>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPrinter>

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
using viewhosttest::holder;
using viewhosttest::makeView;

namespace {

// A view that records the positions its drag callback receives.
class DragRecordingView : public jovView
{
public:
    explicit DragRecordingView(jovGraphicsTool *tool) : jovView(nullptr, tool, true) {}
    // Keeps the position as the view hands it over and then runs the normal handling, without
    // which the drag list would not be performed.
    void onMouseDrag(jovPosition p, bool shift, bool control, jovView *view) override
    {
        drags.push_back(p);
        jovView::onMouseDrag(p, shift, control, view);
    }
    std::vector<jovPosition> drags;
};

// A picture in the view at (50, 40), 20 x 20, opaque.
jovSmartImage *addPicture(jovView *view, viewhosttest::PictureLab &lab, const std::string &extra = std::string())
{
    // Writes the picture before the image is built, because the description refers to it by file
    // name.
    lab.add("box.png", 20, 20, Qt::blue);
    auto element = viewtest::xml("<SmartImage><Position><X>50</X><Y>40</Y></Position>"
                                 "<Image><Name>box.png</Name></Image>"
                                 + extra + "</SmartImage>");
    // The view lists the image and may delete it, in trash mode for instance, so callers must
    // neither delete the pointer nor use it after such a deletion.
    return new jovSmartImage(view, element.get(), false);
}

// A distinct word for each list, so the log shows which list ran. The focus list has two entries,
// so a focus change slipping into another test's log would be noticed.
const std::string kLists = "<MouseDownAction>down</MouseDownAction><MouseUpAction>up</MouseUpAction>"
                           "<MouseDragAction>drag</MouseDragAction><MouseMoveAction>move</MouseMoveAction>"
                           "<MouseDoubleClickAction>double</MouseDoubleClickAction>"
                           "<PressAndHoldAction>hold</PressAndHoldAction>"
                           "<FocusInAction>focus1</FocusInAction><FocusInAction>focus2</FocusInAction>";

// Sends one gesture after another to the same view. Each step empties the log, so what is compared
// belongs to that step alone.
TEST(ViewInputTest, PressDragReleasePublishThePointerAndPerformTheirLists)
{
    ActionLog log;
    jovGraphicsTool tool;
    DragRecordingView view(&tool);
    view.setRect(jovRect(0, 100, 0, 60));
    configure(&view, kLists);
    // Throws away anything that setting up performed.
    log.take();

    viewhosttest::press(&view, QPoint(10, 20), Qt::ShiftModifier);
    EXPECT_EQ(log.take(), std::vector<std::string>{"down"});
    EXPECT_EQ(holder("MouseDownX") + "," + holder("MouseDownY"), "10,20");
    // Two data holders read as one string: shift is "true" and control is "false".
    EXPECT_EQ(holder("ShiftMod") + holder("ControlMod"), "truefalse");

    // A drag may leave the view. The published MouseX is held at the edge, 0, while the drag
    // callback below still receives -5, so code that needs the true position has to take it from
    // the callback.
    viewhosttest::drag(&view, QPoint(-5, 20));
    EXPECT_EQ(holder("MouseX"), "0");
    ASSERT_EQ(view.drags.size(), 1u);
    EXPECT_EQ(view.drags[0], jovPosition(-5, 20));
    viewhosttest::drag(&view, QPoint(130, 70));
    // On the far side 130,70 is held at 100,60, the full size of the view and not one less.
    EXPECT_EQ(holder("MouseX") + "," + holder("MouseY"), "100,60");
    EXPECT_EQ(log.take(), (std::vector<std::string>{"drag", "drag"}));

    viewhosttest::release(&view, QPoint(10, 20), Qt::ControlModifier);
    EXPECT_EQ(log.take(), std::vector<std::string>{"up"});
    EXPECT_EQ(holder("MouseUpX") + "," + holder("MouseUpY"), "10,20");
    // The modifiers are published anew from the release event: Shift from the press is gone and
    // Control is set.
    EXPECT_EQ(holder("ShiftMod") + holder("ControlMod"), "falsetrue");

    // A release without its press does nothing; a move without a button is a move.
    viewhosttest::release(&view, QPoint(30, 30));
    EXPECT_TRUE(log.take().empty());
    view.setMouseTracking(true); // moves without a button reach tracking widgets only
    // With no button held, the move list runs and the drag list does not.
    viewhosttest::sendMouse(&view, QEvent::MouseMove, QPoint(3, 4), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(log.take(), std::vector<std::string>{"move"});

    // A double click: press, release, double click, and a final release that does nothing.
    viewhosttest::click(&view, QPoint(5, 5));
    viewhosttest::sendMouse(&view, QEvent::MouseButtonDblClick, QPoint(6, 6), Qt::LeftButton, Qt::LeftButton);
    // The second press arrives as a double click event, and that event already publishes the up
    // position.
    EXPECT_EQ(holder("MouseUpX"), "6");
    viewhosttest::release(&view, QPoint(7, 7));
    EXPECT_EQ(log.take(), (std::vector<std::string>{"down", "up", "double"}));
    // Still 6 and not 7: the release that follows the double click publishes nothing either.
    EXPECT_EQ(holder("MouseUpX"), "6");
}

// Presses two views at the same moment and moves in one of them, so a single wait covers both the
// hold that fires and the one that is cancelled.
TEST(ViewInputTest, HoldingStillPerformsThePressAndHoldListOnce)
{
    ActionLog log;
    jovGraphicsTool tool;
    auto still = makeView(&tool, 100, 60);
    auto moved = makeView(&tool, 100, 60);
    configure(still.get(), kLists);
    configure(moved.get(), "<PressAndHoldAction>moved-hold</PressAndHoldAction>");
    log.take();

    viewhosttest::press(still.get(), QPoint(10, 10));
    viewhosttest::press(moved.get(), QPoint(10, 10));
    // One pixel of movement is enough to cancel the hold.
    viewhosttest::drag(moved.get(), QPoint(11, 10));
    // Removes the press and drag entries, so the wait below starts with an empty log.
    log.take();
    // The hold depends on a timer, so the event loop has to run. The wait must be longer than the
    // hold delay; shortening it could end the test before the action comes.
    viewhosttest::spin(1150);
    EXPECT_EQ(log.take(), std::vector<std::string>{"hold"}); // once, and the focus lists are not touched
    viewhosttest::release(still.get(), QPoint(10, 10));
    viewhosttest::release(moved.get(), QPoint(11, 10));
}

// Clicks at chosen points of two overlapping regions and compares what is performed, including the
// replacement of the pointer words in an action string.
TEST(ViewInputTest, RegionsFireOnPressWithThePointerPutIn)
{
    ActionLog log;
    jovGraphicsTool tool;
    auto view = makeView(&tool, 100, 60);
    // The second region, x 5 to 15 and y 5 to 25, lies inside the first, 0 to 50 both ways, and
    // has no actions for Shift or Control.
    configure(view.get(),
              "<Region><Rect><MinX>0</MinX><MinY>0</MinY><Width>50</Width><Height>50</Height></Rect>"
              "<Action>x=MOUSEPOS_X*y=MOUSEPOS_Y</Action><ShiftKeyAction>shift</ShiftKeyAction>"
              "<ControlKeyAction>control</ControlKeyAction></Region>"
              "<Region><Rect><MinX>5</MinX><MinY>5</MinY><Width>10</Width><Height>20</Height></Rect>"
              "<Action>inner</Action></Region>");
    struct Case
    {
        QPoint at;
        Qt::KeyboardModifiers modifiers;
        std::vector<std::string> performed;
    };
    // At 10,20 both regions match and both perform, in document order, with MOUSEPOS_X turned into
    // 10 and MOUSEPOS_Y into 20. At 30,40 only the outer one matches; Shift wins over Control when
    // both are held, and either replaces the plain action. 80,40 is outside both.
    const Case cases[] = {
        {QPoint(10, 20), Qt::NoModifier, {"x=10*y=20", "inner"}},
        {QPoint(30, 40), Qt::ShiftModifier | Qt::ControlModifier, {"shift"}},
        {QPoint(30, 40), Qt::ControlModifier, {"control"}},
        {QPoint(80, 40), Qt::NoModifier, {}},
    };
    for (const Case &c : cases) {
        // A full click, yet each action is expected once, so the release does not fire a region
        // again.
        viewhosttest::click(view.get(), c.at, c.modifiers);
        EXPECT_EQ(log.take(), c.performed) << c.at.x() << "," << c.at.y();
    }
}

// What a view from outside holds performs as a page's, whoever clicks and
// whenever a timer runs or an event comes: its regions, its smart images, its
// listener actions and the views inside it, also one made after the view
// was marked; the same views of the lab perform as the lab's.
TEST(ViewInputTest, WhatAViewFromOutsideHoldsPerformsAsAPages)
{
    // Its destructor also puts the services back, which removes the performer for outside actions
    // installed below.
    ActionLog log;
    std::vector<std::string> asPage;
    // Collects these actions in a list of their own, so an action performed through the wrong
    // service shows up in the wrong list.
    jovViewable::services().performOutsideAction = [&asPage](const jovString &action, vornik::ActionQueueKey *) {
        asPage.push_back(str(action));
        return 0;
    };
    // The lab's listener actions go where the program's listeners' go.
    jovTools::Listener::setActionPerformer([&log](const jovString &action) { log.actions.push_back(str(action)); });
    viewhosttest::PictureLab lab;
    jovGraphicsTool tool;
    // A click on the picture, a step of its timer, a click beside it, an event.
    const std::vector<std::string> performed{"region", "image down", "tick", "region", "inner down",
                                             "filled*listenerevent=pondfilled"};
    // Both passes do the same things and must perform the same strings; the mark alone decides
    // which list they land in.
    for (bool fromOutside : {false, true}) {
        auto page = makeView(&tool, 200, 100);
        // The mark is set on the page alone and before the inner view exists, so the inner view
        // has to take it over from its parent.
        page->setFromOutside(fromOutside);
        // Made inside the page afterwards, as a student's view or a loaded diagram would be.
        auto *inner = new jovView(page.get(), &tool, true);
        inner->setRect(jovRect(0, 100, 0, 80));
        // Gives the inner view one source of each kind: a region, a mouse-down list and a listener
        // action. The picture added below brings its own press action and a timed one.
        configure(inner, "<Region><Rect><MinX>0</MinX><MinY>0</MinY><Width>100</Width><Height>80</Height></Rect>"
                         "<Action>region</Action></Region><MouseDownAction>inner down</MouseDownAction>"
                         "<ListenerEvent><EventName>PondFilled</EventName><Action>filled</Action></ListenerEvent>");
        jovSmartImage *image = addPicture(inner, lab,
                                          "<MouseDownAction><Action>image down</Action></MouseDownAction>"
                                          "<SequenceAction><Action>tick</Action></SequenceAction>");
        log.take();
        // 55,45 hits both the region and the picture. The expected order is "region" and then
        // "image down", without "inner down": a press on an image keeps the view's own list from
        // running.
        viewhosttest::click(inner, QPoint(55, 45));
        // Steps the image's timer by hand, so the test need not wait for it.
        image->onTimerExpired();
        // Inside the region, which reaches down to 80, but beside the picture, so now the view's
        // own list follows the region.
        viewhosttest::click(inner, QPoint(5, 75));
        // Reaches the view through its ListenerEvent. The performed string is the action with
        // "*listenerevent=" and the event name in lower case added.
        jovTools::Broadcaster::Broadcast("PondFilled");
        EXPECT_EQ(inner->isFromOutside(), fromOutside);
        const std::vector<std::string> asLab = log.take();
        EXPECT_EQ(fromOutside ? asPage : asLab, performed) << fromOutside;
        // The other list has to stay empty, which rules out an action being performed twice, once
        // through each service.
        EXPECT_TRUE((fromOutside ? asLab : asPage).empty()) << fromOutside;
        // This list lives across both passes, so it has to be emptied by hand; the log was emptied
        // by take().
        asPage.clear();
    }
    // The performer refers to the local log, and the ActionLog destructor does not reset it, so it
    // has to be removed here.
    jovTools::Listener::setActionPerformer(nullptr);
}

// Follows a key event from a child view to its parent: an action list for keys is what decides
// whether the event stops at the child.
TEST(ViewInputTest, KeysArePublishedAndConsumedOnlyWithKeyActions)
{
    ActionLog log;
    jovGraphicsTool tool;
    auto parent = makeView(&tool, 100, 100);
    configure(parent.get(), "<KeyPressAction>parent-key</KeyPressAction>");
    // A local object with a parent, so it has to be declared after the parent: it then goes first,
    // and the parent does not try to delete it.
    jovView child(parent.get(), &tool, true);
    log.take();

    QKeyEvent a(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
    QApplication::sendEvent(&child, &a);
    // Published as "A" although the event's text is "a", and by the child, which has no key
    // actions at this point.
    EXPECT_EQ(holder("KeyPressed"), "A");
    EXPECT_EQ(log.take(), std::vector<std::string>{"parent-key"}); // passed on to the parent

    // From here on the child has a list of its own and keeps the event, so "parent-key" no longer
    // appears.
    configure(&child, "<KeyPressAction>child-key</KeyPressAction>");
    QKeyEvent b(QEvent::KeyPress, Qt::Key_B, Qt::ShiftModifier, "B");
    QApplication::sendEvent(&child, &b);
    EXPECT_EQ(holder("KeyPressed"), "B");
    EXPECT_EQ(log.take(), std::vector<std::string>{"child-key"});
    // Called directly, without an event; true reports that the key was used.
    EXPECT_TRUE(child.onKeyDown('1'));
    EXPECT_EQ(holder("KeyPressed"), "1");
}

// Performs one thing for each list and compares the whole sequence at the end, so the order counts
// as much as the presence.
TEST(ViewInputTest, FocusShowHideEnterLeaveAndClosePerformTheirLists)
{
    ActionLog log;
    jovGraphicsTool tool;
    auto view = makeView(&tool, 50, 50);
    configure(view.get(), "<FocusInAction>in</FocusInAction><FocusOutAction>out</FocusOutAction>"
                          "<ShowAction>show</ShowAction><HideAction>hide</HideAction>"
                          "<MouseEnterAction>enter</MouseEnterAction><MouseLeaveAction>leave</MouseLeaveAction>"
                          "<CloseAction>close</CloseAction>");
    log.take();
    // Made by hand and sent straight to the view, so the result does not depend on the window
    // system giving it focus or moving the pointer.
    QFocusEvent focusIn(QEvent::FocusIn), focusOut(QEvent::FocusOut);
    QEvent enter(QEvent::Enter), leave(QEvent::Leave);
    QApplication::sendEvent(view.get(), &focusIn);
    QApplication::sendEvent(view.get(), &focusOut);
    QApplication::sendEvent(view.get(), &enter);
    QApplication::sendEvent(view.get(), &leave);
    view->hide();
    view->show();
    view->close();
    // The last "hide" comes from close(), which hides the view after its close list has run. The
    // first is performed at once, so the view was already visible.
    EXPECT_EQ(log.take(), (std::vector<std::string>{"in", "out", "enter", "leave", "hide", "show", "close", "hide"}));
}

// Compares the mouse mode while the button is down and after it is released. The full mode is
// compared, so the part after the colon must come back too.
TEST(ViewInputTest, AutoSelectModeHoldsSelectForAPressOnASmartImage)
{
    ActionLog log;
    viewhosttest::PictureLab lab;
    jovGraphicsTool tool;
    struct Case
    {
        const char *mode;
        QPoint at;
        const char *during;
    };
    // With "pencil:red" a press on the picture switches to "select" until the release, while a
    // press on the background at 5,5 changes nothing. "trash" and "tree" stay in force even over a
    // picture.
    const Case cases[] = {
        {"pencil:red", QPoint(50, 40), "select"},
        {"pencil:red", QPoint(5, 5), "pencil:red"},
        {"trash", QPoint(50, 40), "trash"},
        {"tree", QPoint(50, 40), "tree"},
    };
    for (const Case &c : cases) {
        auto view = makeView(&tool, 100, 80);
        addPicture(view.get(), lab);
        jovTools::jovMouse::setMode(c.mode);
        viewhosttest::press(view.get(), c.at);
        EXPECT_EQ(str(jovTools::jovMouse::getFullMode()), c.during) << c.mode;
        viewhosttest::release(view.get(), c.at);
        // The mode in force before the press is back, whether or not it was switched.
        EXPECT_EQ(str(jovTools::jovMouse::getFullMode()), c.mode) << c.mode;
    }

    // Switched off: the mode stays.
    auto view = makeView(&tool, 100, 80);
    configure(view.get(), "<AllowAutoSelectMode>false</AllowAutoSelectMode>");
    addPicture(view.get(), lab);
    // Set after the view is configured and before the press, with the same point and mode that
    // switched above, so the setting is the one difference.
    jovTools::jovMouse::setMode("pencil:red");
    viewhosttest::press(view.get(), QPoint(50, 40));
    EXPECT_EQ(str(jovTools::jovMouse::getFullMode()), "pencil:red");
    viewhosttest::release(view.get(), QPoint(50, 40));
}

// Runs each form of the deletion permission through one press in trash mode and checks the
// question, the view's list, the registry and the image's own action together.
TEST(ViewInputTest, TrashModeDeletesSmartImagesAsTheyAllow)
{
    ActionLog log;
    // Answers as told and counts the questions.
    struct CountingPrompt : viewtest::ScriptedPrompt
    {
        // Writes the question down with its default answer and leaves the answering to the base
        // class, which is set through yesAnswer.
        bool askYesNo(const jovString &title, const jovString &text, bool noIsDefault, bool *yes) override
        {
            questions.push_back(str(title) + " / " + str(text) + (noIsDefault ? " / no" : " / yes"));
            return ScriptedPrompt::askYesNo(title, text, noIsDefault, yes);
        }
        std::vector<std::string> questions;
    } prompt;
    // The sink points to a local object, so it has to be taken out again at the end of the test.
    jovTools::jovPrompt::setSink(&prompt);
    viewtest::GuiScope gui;
    viewhosttest::PictureLab lab;
    jovGraphicsTool tool;
    struct Case
    {
        const char *canDelete;
        bool yes;
        bool asked;
        bool deleted;
    };
    // "confirm" and "c" ask, and the answer decides. "true" and an empty element delete without
    // asking, which is why yes is false there: an unwanted question would change the result.
    // "false" and a missing element keep the image, also without asking.
    const Case cases[] = {
        {"confirm", true, true, true},   {"c", false, true, false}, {"false", true, false, false},
        {"true", false, false, true},    {"", false, false, true},  {nullptr, true, false, false},
    };
    for (const Case &c : cases) {
        // A new view for each row; the id "trashed" is used again every time, so an image kept by
        // one row must be gone before the next is made.
        auto view = makeView(&tool, 100, 80);
        // A null canDelete leaves the element out, which differs from an empty one: absent keeps
        // the image, empty deletes it.
        const std::string extra =
            std::string("<Id>trashed</Id><MouseDownAction><Action>image-down</Action></MouseDownAction>")
            + (c.canDelete ? std::string("<UserCanDelete>") + c.canDelete + "</UserCanDelete>" : std::string());
        addPicture(view.get(), lab, extra);
        prompt.yesAnswer = c.yes;
        prompt.questions.clear();
        jovTools::jovMouse::setMode("trash");
        log.take();
        viewhosttest::press(view.get(), QPoint(50, 40));
        EXPECT_EQ(prompt.questions,
                  c.asked ? std::vector<std::string>{"Delete Smart Image / Do you really want to delete this? / no"}
                          : std::vector<std::string>{});
        const bool gone = view->getSmartImages().empty();
        EXPECT_EQ(gone, c.deleted) << (c.canDelete ? c.canDelete : "absent");
        // The list and the registry have to agree; a deleted image must not be found by its id any
        // more.
        EXPECT_EQ(gone, jovSmartImage::getSmartImageWithId("trashed") == nullptr);
        // A kept image was not pressed when the answer was no, and pressed otherwise.
        const std::vector<std::string> performed = log.take();
        // An image kept by "false" or by a missing element is pressed as usual and performs
        // "image-down". One that was deleted, or kept because the question was answered with no,
        // performs nothing.
        EXPECT_EQ(performed.empty(), gone || (c.canDelete && c.canDelete[0] == 'c'))
            << (c.canDelete ? c.canDelete : "absent");
        viewhosttest::release(view.get(), QPoint(50, 40));
        // A kept image is still remembered as pressed after the release, even when the question
        // was refused. After a deletion the pointer has to be null, since the image it named no
        // longer exists.
        EXPECT_EQ(view->getPressedSmartImage(), gone ? nullptr : view->getSmartImages().front());
    }
    jovTools::jovPrompt::setSink(nullptr);
}

// Goes from the context entries to the mouse mode and then to pasting, with hooks in place of
// sound, print dialog and label maker. The same view, clipboard and event list serve throughout
// and are reset between steps.
TEST(ViewInputTest, CopyPrintModeAndContextEntriesCopyPrintAndPaste)
{
    ActionLog log;
    viewhosttest::PictureLab lab;
    jovGraphicsTool tool;
    auto view = makeView(&tool, 40, 30);
    configure(view.get(), "<BackgroundColor><R>0</R><G>0</G><B>1</B></BackgroundColor>");
    std::vector<std::string> events;
    jovView::extensions().playSound = [&](const jovString &name) { events.push_back("sound " + str(name)); };
    // Answers no, so nothing is printed; the entry in events shows that the dialog was asked for.
    jovView::extensions().runPrintDialog = [&](QPrinter *) {
        events.push_back("print");
        return false;
    };
    QClipboard *clipboard = QGuiApplication::clipboard();

    struct Case
    {
        const char *entry;
        std::vector<std::string> events;
        bool copied;
    };
    // "Please Paste" checks that an entry which merely contains a known word does nothing. The
    // label entry has no effect here because no label maker is installed yet.
    const Case cases[] = {
        {"Copy View", {"sound Copy"}, true},
        {"Copy View To Clipboard", {"sound Copy"}, true},
        {"Print Picture", {"print"}, false},
        {"Please Paste", {}, false},
        {"Create Text Label", {}, false},
        {"Create Note", {}, false},
        {"Enlarged View", {}, false},
    };
    for (const Case &c : cases) {
        // Putting text on the clipboard replaces any image there, so an image found afterwards was
        // copied by this entry.
        clipboard->setText("nothing");
        events.clear();
        view->onContextMenu(c.entry, view.get());
        EXPECT_EQ(events, c.events) << c.entry;
        EXPECT_EQ(!clipboard->image().isNull(), c.copied) << c.entry;
        if (c.copied) {
            EXPECT_EQ(clipboard->image().pixelColor(20, 15), QColor(Qt::blue)) << c.entry;
        }
    }

    // In "copyprint" a press on the background copies, with Control it prints;
    // a press on a smart image does neither.
    jovTools::jovMouse::setMode("copyprint");
    clipboard->setText("nothing");
    events.clear();
    viewhosttest::click(view.get(), QPoint(5, 5));
    EXPECT_FALSE(clipboard->image().isNull());
    viewhosttest::click(view.get(), QPoint(5, 5), Qt::ControlModifier);
    // Holds for both clicks together: copying with the mouse plays no sound, unlike the context
    // entry, and the click with Control adds the print request.
    EXPECT_EQ(events, std::vector<std::string>{"print"});
    auto withImage = makeView(&tool, 100, 80);
    // The picture covers the point 50,40, so the click below lands on it and not on the
    // background.
    addPicture(withImage.get(), lab);
    clipboard->setText("nothing");
    viewhosttest::click(withImage.get(), QPoint(50, 40));
    EXPECT_TRUE(clipboard->image().isNull());

    // Pasting and the label entries reach the label maker once one is installed.
    std::vector<std::string> made;
    // Keeps the made labels alive after the hook returns, since it hands the view a plain pointer.
    // Declared after the view, so the labels are destroyed before it.
    std::vector<std::unique_ptr<viewtest::TestViewable>> labels;
    jovView::extensions().makeLabel = [&](jovView *owner, const jovString &text, const jovString &font,
                                          QImage *picture, bool locked) -> jovViewable * {
        made.push_back(str(text) + "|" + str(font) + "|" + (picture ? "picture" : "text") + "|"
                       + (locked ? "locked" : "free"));
        // The picture belongs to the maker, which has to delete it; for a text label it is null,
        // and deleting null does nothing.
        delete picture;
        labels.push_back(std::make_unique<viewtest::TestViewable>(owner, new QWidget(owner)));
        labels.back()->addViewableType("jovLabel");
        return labels.back().get();
    };
    clipboard->setText("pasted words");
    // Sets the published pointer position, which otherwise would still be that of the last click.
    jovTools::jovDataHolder::setDataHolderValue("MouseX", "10");
    jovTools::jovDataHolder::setDataHolderValue("MouseY", "12");
    view->onContextMenu("Paste", view.get());
    // Far wider than the view of 40 by 30, so pasting it has to scale it and say so.
    QImage picture(500, 20, QImage::Format_ARGB32);
    picture.fill(Qt::green);
    clipboard->setImage(picture);
    // Catches the alert so it can be compared; it has to be in place before the picture is pasted.
    viewtest::PromptScope prompts;
    view->onContextMenu("Paste", view.get());
    EXPECT_EQ(prompts.prompt.alerts,
              std::vector<std::string>{"Image Scaled / Image has been scaled to fit within the notebook page"});
    // Pasted words use the view's label font and are locked, while a pasted picture comes with
    // empty text, the font "normal" and is left free.
    EXPECT_EQ(made, (std::vector<std::string>{"pasted words|WidgetDark|text|locked", "|normal|picture|free"}));
}

} // namespace
