// Sticky notes: descriptions and the resize corner, ids and the data holder,
// editing and the keys that end it, moving and resizing with the mouse,
// saving, and the view host's "Create Note" and note elements.
#include "marks_test_support.h"

#include "jovTools/ui/jovNoteView.h"
#include "jovTools/ui/jovWidgetToolkit.h"

#include <QKeyEvent>
#include <QPointer>
#include <QTextCursor>

namespace notetest {

using jovTools::jovNoteView;
using jovTools::jovRect;
using viewhosttest::ActionLog;
using viewhosttest::jovGraphicsTool;
using viewhosttest::jovPosition;
using viewhosttest::jovString;
using viewhosttest::jovView;
using viewtest::str;

const char *const kYellow = "<BackgroundColor><R>1</R><G>1</G><B>0</B></BackgroundColor>";

// The parsed element is freed on return, so the note has to take what it needs from the
// description while it is being built. The caller owns the note. Tests declare it after its view,
// so that the note goes first.
std::unique_ptr<jovNoteView> describedNote(jovView *view, const std::string &children)
{
    auto element = viewtest::xml("<Note>" + children + "</Note>");
    return std::make_unique<jovNoteView>(view, element.get());
}

// The note painted on its own.
QImage paintNote(jovNoteView *note)
{
    // A new QImage holds undefined pixels, so the fill below matters: a spot the note leaves
    // unpainted then reads white instead of noise.
    QImage image(note->size(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    // DrawChildren without DrawWindowBackground leaves out the background Qt would paint behind
    // the widget, so the pixels come from the note's own painting, its viewport included.
    note->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// How many pixels of the colour the bottom row holds, counted from the
// right edge until another colour.
int cornerRun(const QImage &image, QColor colour)
{
    int run = 0;
    // The test on x comes first, so that pixelColor is not asked for x = -1 when the whole row has
    // the colour; the result is then the image's width.
    for (int x = image.width() - 1; x >= 0 && image.pixelColor(x, image.height() - 1) == colour; --x)
        ++run;
    return run;
}

void key(QWidget *widget, int code, const QString &text = QString())
{
    // The text is what an editor inserts, so a printable key needs it, while keys such as End go
    // without. sendEvent delivers before it returns, which lets the event live on the stack.
    QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &press);
}

TEST(NoteViewTest, ResizeCornerFollowsItsDescription)
{
    ActionLog log;
    viewhosttest::PictureLab lab;
    // The sides differ on purpose: a corner size of 20 can then come only from the picture's
    // longer side, not from its width of 12 or from the described 30.
    lab.add("corner.png", 12, 20, Qt::blue);
    jovGraphicsTool tool;
    auto view = markstest::whiteView(&tool, 300, 200);
    // At 120 by 80 the note's last pixel is (119, 79), the point from which the pixel checks below
    // are counted.
    const std::string rect = "<ScreenRect><MinX>10</MinX><MinY>10</MinY><Width>120</Width><Height>80</Height>"
                             "</ScreenRect>";

    struct Case
    {
        const char *children;
        int size;
        QColor colour;
        const char *image;
    };
    const QColor grey(127, 127, 127);
    // Size and Color count only beside a ResizeCorner element, so the second case keeps 15 and
    // grey. An empty Image still means the drawn triangle, in the given size and colour. A picture
    // that cannot be found drops the described size and colour too: 30 and red become 15 and grey.
    // A picture that is found sets the size itself, and the colour stays grey.
    const Case cases[] = {
        {"", 15, grey, ""},
        {"<Size>20</Size><Color><R>1</R><G>0</G><B>0</B></Color>", 15, grey, ""},
        {"<ResizeCorner/><Size>20</Size>", 20, grey, ""},
        {"<ResizeCorner><Image></Image></ResizeCorner><Size>25</Size><Color><R>1</R><G>0</G><B>0</B></Color>", 25,
         Qt::red, ""},
        {"<ResizeCorner><Image>missing.png</Image></ResizeCorner><Size>30</Size>"
         "<Color><R>1</R><G>0</G><B>0</B></Color>",
         15, grey, ""},
        {"<ResizeCorner><Image>corner.png</Image></ResizeCorner><Size>30</Size>", 20, grey, "corner.png"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.children);
        auto note = describedNote(view.get(), rect + kYellow + c.children);
        EXPECT_EQ(note->getCornerSize(), c.size);
        EXPECT_EQ(note->getCornerColor().toNativeColor(), c.colour);
        EXPECT_EQ(str(note->getCornerImage()), c.image);
        const QImage painted = paintNote(note.get());
        if (std::string(c.image).empty()) {
            // The triangle's legs run along the bottom and right edges.
            EXPECT_NEAR(cornerRun(painted, c.colour), c.size, 1);
            // Both probes sit on the right edge, two pixels either side of the triangle's upper
            // tip. For size 15 these are row 66, still in the corner's colour, and row 62, already
            // background. The margin keeps the slanted edge out of the check.
            EXPECT_EQ(painted.pixelColor(119, 79 - c.size + 2), c.colour);
            EXPECT_EQ(painted.pixelColor(119, 79 - c.size - 2), QColor(Qt::yellow));
        } else {
            EXPECT_EQ(painted.pixelColor(119, 79), QColor(Qt::blue));
            // The picture keeps its own 12 by 20 pixels and is set into the corner, so its top
            // left pixel is at 120 - 12 = 108 and 80 - 20 = 60. Two pixels further left the
            // background shows.
            EXPECT_EQ(painted.pixelColor(108, 60), QColor(Qt::blue));
            EXPECT_EQ(painted.pixelColor(106, 60), QColor(Qt::yellow));
        }
    }
}

TEST(NoteViewTest, IdsNameTheViewAndTheDataHolder)
{
    ActionLog log;
    jovGraphicsTool tool;
    auto view = markstest::whiteView(&tool, 300, 200);

    struct Case
    {
        const char *children;
        const char *viewId;
        const char *holderId;
    };
    // The view's id is ViewId, else Id. The holder's id is DataHolderId, else Id, else ViewId. The
    // second case tells the orders apart: with v2 and n2 given, the view answers to v2 and the
    // data holder to n2.
    const Case cases[] = {
        {"<Id>n1</Id>", "n1", "n1"},
        {"<ViewId>v2</ViewId><Id>n2</Id>", "v2", "n2"},
        {"<DataHolderId>d3</DataHolderId><ViewId>v3</ViewId><Id>n3</Id>", "v3", "d3"},
        {"<ViewId>v4</ViewId>", "v4", "v4"},
    };
    // The notes stay alive together until the clear below, so each id is looked up while the
    // earlier ones are still registered.
    std::vector<std::unique_ptr<jovNoteView>> notes;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.children);
        // The text contains the pattern of a data holder reference, and the check below wants it
        // back unchanged: a note does not expand its own text.
        notes.push_back(describedNote(view.get(), std::string(c.children) + "<Text>said $$_::x_$$</Text>"));
        jovNoteView *note = notes.back().get();
        EXPECT_EQ(jovTools::jovViewable::getViewableForId(c.viewId), note);
        EXPECT_EQ(note->toPlainText().toStdString(), "said $$_::x_$$");
        // The link runs both ways. A change of the text reaches the holder, and a value set on the
        // holder replaces the text and is what getData returns.
        note->setPlainText("said so");
        EXPECT_EQ(str(jovTools::jovDataHolder::getDataHolderValue(c.holderId)), "said so");
        jovTools::jovDataHolder::setDataHolderValue(c.holderId, jovString((std::string("new ") + c.holderId).c_str()));
        EXPECT_EQ(note->toPlainText().toStdString(), std::string("new ") + c.holderId);
        EXPECT_EQ(str(note->getData()), std::string("new ") + c.holderId);
    }
    // Gone notes leave both registries.
    notes.clear();
    EXPECT_EQ(jovTools::jovViewable::getViewableForId("n1"), nullptr);
    EXPECT_FALSE(jovTools::jovDataHolder::exists("n1", jovString()));
}

TEST(NoteViewTest, EditingStartsOnDoubleClickAndEndsOnKeysFocusAndViewPresses)
{
    ActionLog log;
    jovTools::jovWidgetToolkit::install();
    jovGraphicsTool tool;
    auto view = markstest::whiteView(&tool, 300, 200);
    view->show();
    auto note = describedNote(view.get(), std::string(kYellow) + "<Text>old</Text><ScreenRect><MinX>10</MinX>"
                                              "<MinY>10</MinY><Width>120</Width><Height>80</Height></ScreenRect>");
    ASSERT_FALSE(note->isEditing());
    // In the note's own coordinates (60, 70) lies below the single line of text and left of the 15
    // pixel corner, which begins near x = 105. The pixel therefore shows the background alone.
    EXPECT_EQ(paintNote(note.get()).pixelColor(60, 70), QColor(Qt::yellow));

    struct Case
    {
        int key;
        const char *name;
    };
    const Case endings[] = {
        {Qt::Key_Return, "Return"}, {Qt::Key_Enter, "Enter"}, {Qt::Key_Escape, "Escape"}, {Qt::Key_Tab, "Tab"}};
    for (const Case &c : endings) {
        SCOPED_TRACE(c.name);
        // One note goes through the four endings, so the text is put back first; otherwise the
        // second round would start from "oldx".
        note->setPlainText("old");
        // A text edit is a scroll area and receives its mouse events on the viewport, so the
        // double click is sent there and not to the note.
        viewhosttest::sendMouse(note->viewport(), QEvent::MouseButtonDblClick, QPoint(20, 20), Qt::LeftButton,
                                Qt::LeftButton);
        ASSERT_TRUE(note->isEditing());
        EXPECT_EQ(paintNote(note.get()).pixelColor(60, 70), QColor(Qt::white));
        // The double click may leave the cursor inside the word or the word selected. End drops
        // the selection and moves behind it, so that x is appended and does not replace anything.
        key(note.get(), Qt::Key_End);
        key(note.get(), Qt::Key_X, "x");
        key(note.get(), c.key);
        EXPECT_FALSE(note->isEditing());
        // This text shows two things: the ending key inserts no line break or tab, and Escape
        // keeps what was typed instead of taking it back.
        EXPECT_EQ(note->toPlainText().toStdString(), "oldx");
        EXPECT_EQ(paintNote(note.get()).pixelColor(60, 70), QColor(Qt::yellow));
    }

    // Losing the focus, or a press on the view, ends the editing too.
    note->startEditing();
    // The event is sent by hand, so the check does not depend on the platform giving the window
    // real focus.
    QFocusEvent focusOut(QEvent::FocusOut, Qt::OtherFocusReason);
    QApplication::sendEvent(note.get(), &focusOut);
    EXPECT_FALSE(note->isEditing());
    note->startEditing();
    // The note covers x from 10 to 129 and y from 10 to 89, so a click at (250, 150) lands on the
    // bare view.
    viewhosttest::click(view.get(), QPoint(250, 150));
    EXPECT_FALSE(note->isEditing());

    // A background of alpha 0 is left unfilled at rest, and ending the
    // editing keeps the editing palette.
    auto page = markstest::whiteView(&tool, 300, 200);
    // Three colours keep the outcomes apart at (60, 40): green is the page showing through, white
    // is the editing background, and red would mean that the alpha of 0 had been ignored.
    page->getBackgroundRenderer()->setBackgroundColor(jovTools::jovColor(0.0f, 1.0f, 0.0f, 1.0f));
    auto clear = describedNote(page.get(), "<BackgroundColor><R>1</R><G>0</G><B>0</B><A>0</A></BackgroundColor>"
                                           "<ScreenRect><MinX>10</MinX><MinY>10</MinY><Width>120</Width>"
                                           "<Height>80</Height></ScreenRect>");
    EXPECT_EQ(viewhosttest::paint(page.get()).pixelColor(60, 40), QColor(Qt::green));
    clear->startEditing();
    EXPECT_EQ(viewhosttest::paint(page.get()).pixelColor(60, 40), QColor(Qt::white));
    clear->finishEditing();
    EXPECT_EQ(viewhosttest::paint(page.get()).pixelColor(60, 40), QColor(Qt::green));
    // The palette still says white although the page has just shown through as green, so the
    // resting background is not to be read from the palette.
    EXPECT_EQ(clear->palette().color(QPalette::Base), QColor(Qt::white));
    EXPECT_EQ(clear->palette().color(QPalette::Text), QColor(Qt::black));
}

TEST(NoteViewTest, DraggingMovesTheCornerResizesAndEditingSelects)
{
    ActionLog log;
    jovGraphicsTool tool;
    auto view = markstest::whiteView(&tool, 400, 300);
    view->show();
    auto note = describedNote(view.get(), std::string(kYellow) + "<Text>some words to select</Text>"
                                              "<ScreenRect><MinX>50</MinX><MinY>40</MinY><Width>120</Width>"
                                              "<Height>80</Height></ScreenRect><MinSize><X>70</X><Y>50</Y></MinSize>");
    QWidget *port = note->viewport();
    // Mouse events carry a local and a global position. The global ones are measured from this
    // fixed point, because the note moves during a drag and its local coordinates move with it.
    const QPoint origin = port->mapToGlobal(QPoint(0, 0));
    using markstest::sendMouseAt;

    // Hovering: the corner shows the resize cursor.
    sendMouseAt(port, QEvent::MouseMove, QPoint(117, 77), origin + QPoint(117, 77), Qt::NoButton, Qt::NoButton);
    EXPECT_TRUE(note->isPointerOnCorner());
    EXPECT_EQ(port->cursor().shape(), Qt::SizeFDiagCursor);
    sendMouseAt(port, QEvent::MouseMove, QPoint(100, 70), origin + QPoint(100, 70), Qt::NoButton, Qt::NoButton);
    EXPECT_FALSE(note->isPointerOnCorner());

    // A drag inside the corner resizes, bounded by the smallest size.
    sendMouseAt(port, QEvent::MouseButtonPress, QPoint(117, 77), origin + QPoint(117, 77), Qt::LeftButton,
                Qt::LeftButton);
    // The pointer goes 20 pixels right and down from the press, so 120 by 80 becomes 140 by 100
    // while the top left stays put.
    sendMouseAt(port, QEvent::MouseMove, QPoint(137, 97), origin + QPoint(137, 97), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(note->geometry(), QRect(50, 40, 140, 100));
    // Moving back to the note's origin is 117 left and 77 up from the press, which would leave 3
    // by 3; MinSize holds it at 70 by 50.
    sendMouseAt(port, QEvent::MouseMove, QPoint(0, 0), origin + QPoint(0, 0), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(note->geometry(), QRect(50, 40, 70, 50));
    sendMouseAt(port, QEvent::MouseButtonRelease, QPoint(0, 0), origin, Qt::LeftButton, Qt::NoButton);

    // Elsewhere the drag moves the note.
    note->setRect(jovRect(50, 170, 40, 120));
    // A move without a button comes first, as with a real mouse, so that the note knows the
    // pointer has left the corner before the press.
    sendMouseAt(port, QEvent::MouseMove, QPoint(30, 30), origin + QPoint(30, 30), Qt::NoButton, Qt::NoButton);
    sendMouseAt(port, QEvent::MouseButtonPress, QPoint(30, 30), origin + QPoint(30, 30), Qt::LeftButton,
                Qt::LeftButton);
    // The local point stays at (30, 30), as it does when the note follows the pointer; only the
    // global position changes, by 25 right and 20 up. The corner goes from (50, 40) to (75, 20),
    // so the move has to be worked out from global positions.
    sendMouseAt(port, QEvent::MouseMove, QPoint(30, 30), origin + QPoint(55, 10), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(note->geometry(), QRect(75, 20, 120, 80));
    sendMouseAt(port, QEvent::MouseButtonRelease, QPoint(30, 30), origin + QPoint(55, 10), Qt::LeftButton,
                Qt::NoButton);

    // While editing, a drag selects text and the note stays.
    note->startEditing();
    // The note has moved since the first origin was taken, so the global position is asked for
    // again.
    const QPoint editOrigin = port->mapToGlobal(QPoint(0, 0));
    sendMouseAt(port, QEvent::MouseButtonPress, QPoint(3, 8), editOrigin + QPoint(3, 8), Qt::LeftButton,
                Qt::LeftButton);
    sendMouseAt(port, QEvent::MouseMove, QPoint(100, 8), editOrigin + QPoint(100, 8), Qt::NoButton, Qt::LeftButton);
    sendMouseAt(port, QEvent::MouseButtonRelease, QPoint(100, 8), editOrigin + QPoint(100, 8), Qt::LeftButton,
                Qt::NoButton);
    EXPECT_EQ(note->geometry(), QRect(75, 20, 120, 80));
    EXPECT_TRUE(note->textCursor().hasSelection());
}

TEST(NoteViewTest, SavedNotesReadBackWithTheDefaultCornerAndDeleteAtOnce)
{
    ActionLog log;
    viewtest::PromptScope prompts;
    jovTools::jovWidgetToolkit::install();
    jovGraphicsTool tool;
    auto view = markstest::whiteView(&tool, 300, 200);
    auto note = describedNote(view.get(), "<ViewId>memo</ViewId><BackgroundColor><R>0.5</R><G>1</G><B>0</B>"
                                          "<A>0.75</A></BackgroundColor><Text>keep &lt;this&gt;</Text>"
                                          "<ScreenRect><MinX>20</MinX><MinY>30</MinY><Width>110</Width>"
                                          "<Height>70</Height></ScreenRect><ResizeCorner/><Size>30</Size>"
                                          "<MinSize><X>65</X><Y>45</Y></MinSize><MaxSize><X>500</X><Y>400</Y>"
                                          "</MaxSize>");
    EXPECT_EQ(note->getCornerSize(), 30);

    jovTools::jovSavedImages images;
    // The caller owns the element that saveViewable returns.
    std::unique_ptr<jovTools::jovXMLElement> saved(note->saveViewable(&images, nullptr, nullptr));
    // The saved form has neither ResizeCorner nor Size, although the note's corner is 30. This is
    // why the note read back below has the default of 15.
    EXPECT_EQ(viewtest::outline(saved.get()),
              "Note(ViewId=memo ScreenRect(MinX=20 Width=110 MinY=30 Height=70) Font=normal Visible=true "
              "Transparent=true BackgroundColor(R=0.5 G=1 B=0 A=0.75) Text=keep <this> MinSize(X=65 Y=45) "
              "MaxSize(X=500 Y=400))");

    // Read back through a view's description: the corner is the default.
    auto other = markstest::whiteView(&tool, 300, 200);
    auto holder = viewtest::xml("<View/>");
    // The pointer is released because the element now belongs to its new parent; keeping it here
    // as well would free it twice.
    holder->addElement(saved.release());
    other->configureWithXML(holder.get());
    std::vector<jovTools::jovViewable *> notes = other->getViewableChildren("NoteType");
    // These are assertions, not expectations, since the lines after them index the list and use
    // the pointer.
    ASSERT_EQ(notes.size(), 1u);
    auto *reread = dynamic_cast<jovNoteView *>(notes[0]);
    ASSERT_NE(reread, nullptr);
    EXPECT_EQ(reread->getCornerSize(), 15);
    EXPECT_EQ(reread->toPlainText().toStdString(), "keep <this>");
    EXPECT_EQ(reread->geometry(), QRect(20, 30, 110, 70));
    EXPECT_EQ(reread->minimumSize(), QSize(65, 45));
    EXPECT_EQ(reread->getBackgroundColor(), jovTools::jovColor(0.5f, 1.0f, 0.0f, 0.75f));
    // isHidden asks whether the widget itself was hidden, so the answer does not depend on the
    // view being on screen, as isVisible would.
    EXPECT_FALSE(reread->isHidden());

    // "Delete" goes at once, without a question.
    QPointer<jovNoteView> alive(reread);
    reread->chooseContextMenuOption("Delete");
    // The note is not gone until pending deletions have run, and no event loop is running here to
    // do it.
    markstest::runDeferredDeletes();
    EXPECT_FALSE(alive);
    EXPECT_TRUE(prompts.prompt.asked.empty());
}

TEST(NoteViewTest, CreateNoteCopiesThePrototypeAtThePointer)
{
    ActionLog log;
    jovTools::jovWidgetToolkit::install();
    jovGraphicsTool tool;

    // The built-in prototype.
    auto view = markstest::whiteView(&tool, 400, 300);
    // The command takes the pointer's position from these two data holders. They keep their values
    // for the second half of the test as well.
    jovTools::jovDataHolder::setDataHolderValue("MouseX", "200");
    jovTools::jovDataHolder::setDataHolderValue("MouseY", "120");
    view->onContextMenu("Create Note", view.get());
    std::vector<jovTools::jovViewable *> notes = view->getViewableChildren("NoteType");
    // The prototype counts as a child of the view too: it is the first note and the new one comes
    // after it.
    ASSERT_EQ(notes.size(), 2u);
    auto *created = dynamic_cast<jovNoteView *>(notes[1]);
    ASSERT_NE(created, nullptr);
    // The new note is centred on the pointer: 200 - 150 / 2 = 125 and 120 - 50 / 2 = 95.
    EXPECT_EQ(created->geometry(), QRect(125, 95, 150, 50));
    EXPECT_TRUE(created->isEditing());
    EXPECT_FALSE(created->isHidden());
    EXPECT_EQ(created->getBackgroundColor(), jovTools::jovColor(0.94f, 0.83f, 0.34f, 1.0f));

    // A described prototype: hidden, copied, and left out of saved pages.
    auto page = markstest::whiteView(&tool, 400, 300);
    viewhosttest::configure(page.get(), "<DefaultNote><Text>Write here</Text><ScreenRect><MinX>0</MinX>"
                                        "<MinY>0</MinY><Width>100</Width><Height>60</Height></ScreenRect>"
                                        "<ResizeCorner/><Size>22</Size>" + std::string(kYellow) + "</DefaultNote>"
                                        "<Note><Text>on the page</Text></Note>");
    page->onContextMenu("Create Note", page.get());
    notes = page->getViewableChildren("NoteType");
    // In order: the prototype, the note described on the page, and the copy.
    ASSERT_EQ(notes.size(), 3u);
    EXPECT_TRUE(notes[0]->getWidget()->isHidden());
    auto *copy = dynamic_cast<jovNoteView *>(notes[2]);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->toPlainText().toStdString(), "Write here");
    // The whole text is selected in the new note, so the first typed character replaces the
    // prototype's words.
    EXPECT_EQ(copy->textCursor().selectedText().toStdString(), "Write here");
    // The copy keeps the described corner of 22, unlike a note that was saved and read back, which
    // falls to 15.
    EXPECT_EQ(copy->getCornerSize(), 22);
    // Centred again on (200, 120), now with the prototype's size: 200 - 50 = 150 and 120 - 30 =
    // 90.
    EXPECT_EQ(copy->geometry(), QRect(150, 90, 100, 60));
    // An editing note paints white, so the editing has to end before the yellow can be seen.
    copy->finishEditing();
    EXPECT_EQ(paintNote(copy).pixelColor(50, 40), QColor(Qt::yellow));

    jovTools::jovSavedImages images;
    std::unique_ptr<jovTools::jovXMLElement> saved(page->saveViewable(&images, nullptr, nullptr));
    const std::vector<jovTools::jovXMLElement *> savedNotes = saved->getChildren(jovString("Note"));
    // Two of the three notes are saved. The copy is written as an ordinary Note, so it returns
    // with the page as content and not as a prototype.
    ASSERT_EQ(savedNotes.size(), 2u);
    EXPECT_EQ(str(savedNotes[0]->getChildValue("Text")), "on the page");
    EXPECT_EQ(str(savedNotes[1]->getChildValue("Text")), "Write here");
}

} // namespace notetest
