// Text edits: numbers-only rounding, the description, the live data-holder
// value, keys and focus told to the delegate, and what is painted.
#include "graphics_test_support.h"
#include "viewable_test_support.h"

#include "jovTools/ui/jovClipboard.h"
#include "jovTools/ui/jovGraphicsTool.h"
#include "jovTools/ui/jovTextEdit.h"
#include "jovTools/values/jovDataHolder.h"

#include <QApplication>
#include <QFocusEvent>
#include <QClipboard>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using jovTools::jovDataHolder;
using jovTools::jovString;
using jovTools::jovTextEdit;
using jovTools::jovViewable;
using viewtest::str;
using viewtest::xml;

namespace {

// Records what the edit tells it, one word per call.
class RecordingDelegate : public jovTools::jovTextEditDelegate
{
public:
    void onEnterReturnKey(jovTextEdit *) override { calls.push_back("enter"); }
    void onTabKey(jovTextEdit *) override { calls.push_back("tab"); }
    void onChar(char key, jovTextEdit *) override { calls.push_back(std::string("char:") + key); }
    void onLoseFocus(jovTextEdit *) override { calls.push_back("lose"); }
    void onGainFocus(jovTextEdit *) override { calls.push_back("gain"); }
    std::vector<std::string> calls;
};

// Delivers a key press as the window system would.
void pressKey(QWidget *widget, int key, const QString &text = QString())
{
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &event);
}

void typeText(QWidget *widget, const QString &text)
{
    for (const QChar c : text)
        pressKey(widget, c.toUpper().unicode(), QString(c));
}

class TextEditTest : public ::testing::Test
{
protected:
    void SetUp() override { jovViewable::clearViewables(); }
    void TearDown() override
    {
        jovViewable::clearViewables();
        jovDataHolder::clearDataHolderGroup(jovString());
    }
};

TEST_F(TextEditTest, NumbersOnlyTextsAreWrittenWithTheSignificantFigures)
{
    struct Case
    {
        int sigFigs;
        const char *given;
        const char *shown;
    };
    const Case cases[] = {
        {4, "abc", "0.000"}, {4, "3.14159", "3.142"}, {4, "", ""},       {4, "-2.5", "-2.500"},
        {2, "1234", "1200"}, {3, "0.0012345", "0.00123"}, {4, "12abc", "0.000"},
    };
    jovTextEdit edit(nullptr, nullptr, "n", true, false);
    for (const Case &c : cases) {
        edit.setSigFigs(c.sigFigs);
        EXPECT_TRUE(edit.setText(c.given));
        EXPECT_EQ(str(edit.getText()), c.shown) << c.given;
        // A write through the registry rounds the same way.
        jovDataHolder::setDataHolderValue("n", c.given);
        EXPECT_EQ(str(edit.getText()), c.shown) << c.given;
    }
    jovTextEdit plain(nullptr, nullptr, "p", false, false);
    plain.setText("abc");
    EXPECT_EQ(str(plain.getText()), "abc");
}

TEST_F(TextEditTest, TheDescriptionSetsModesAndRegistration)
{
    struct Case
    {
        const char *body;
        bool numbersOnly, editable, multiLine;
        int sigFigs;
    };
    const Case cases[] = {
        {"", false, true, false, 4},
        {"<NumOnly/>", true, true, false, 4},
        {"<NumOnly>false</NumOnly>", false, true, false, 4},
        {"<NumOnly>True</NumOnly><SigFigs>2</SigFigs>", true, true, false, 2},
        {"<NumOnly>yes</NumOnly>", false, true, false, 4},
        {"<Editable>false</Editable>", false, false, false, 4},
        {"<Editable>Fixed</Editable>", false, false, false, 4},
        {"<Editable>0</Editable>", false, true, false, 4},
        {"<Editable>no</Editable>", false, true, false, 4},
        {"<MultiLine>true</MultiLine>", false, true, true, 4},
        {"<MultiLine>yes</MultiLine>", false, true, false, 4},
    };
    for (const Case &c : cases) {
        auto element = xml(std::string("<ActionTextEdit><ViewId>e</ViewId>") + c.body + "</ActionTextEdit>");
        jovTextEdit edit(nullptr, nullptr, element.get());
        SCOPED_TRACE(c.body);
        EXPECT_EQ(edit.isNumbersOnly(), c.numbersOnly);
        EXPECT_EQ(!edit.isReadOnly(), c.editable);
        EXPECT_EQ(edit.isEnabled(), c.editable);
        EXPECT_EQ(edit.textInteractionFlags() == Qt::NoTextInteraction, !c.editable);
        EXPECT_EQ(edit.isMultiLine(), c.multiLine);
        EXPECT_EQ(edit.lineWrapMode(), c.multiLine ? QTextEdit::WidgetWidth : QTextEdit::NoWrap);
        EXPECT_EQ(edit.getSigFigs(), c.sigFigs);
        EXPECT_EQ(jovViewable::getViewableForId("e"), &edit);
        EXPECT_EQ(jovDataHolder::getDataHolder("e", "", false), &edit);
    }
    // The edits left both registries when they went.
    EXPECT_EQ(jovViewable::getViewableForId("e"), nullptr);
    EXPECT_FALSE(jovDataHolder::exists("e", ""));
}

TEST_F(TextEditTest, EditIdNamesTheEditAndTheStartValueIsItsFirstText)
{
    auto element = xml("<ActionTextEdit><EditId>rate</EditId><NumOnly/><SigFigs>3</SigFigs>"
                       "<Text>9</Text><StartValue>2.71828</StartValue>"
                       "<ScreenRect><MinX>5</MinX><MinY>6</MinY><Width>100</Width><Height>30</Height></ScreenRect>"
                       "</ActionTextEdit>");
    jovTextEdit edit(nullptr, nullptr, element.get());
    EXPECT_EQ(jovViewable::getViewableForId("rate"), &edit);
    EXPECT_EQ(str(jovDataHolder::getDataHolderValue("rate")), "2.72");
    EXPECT_EQ(element->getFirstChild("EditId"), nullptr);
    ASSERT_NE(element->getFirstChild("ViewId"), nullptr);
    EXPECT_EQ(str(element->getChildValue("ViewId")), "rate");
    EXPECT_EQ(edit.geometry(), QRect(5, 6, 100, 30));

    // "Text" when there is no "StartValue"; texts are taken as written.
    jovDataHolder::setDataHolderValue("who", "nobody");
    auto withText = xml("<E><ViewId>t</ViewId><Text>$$_who_$$</Text></E>");
    jovTextEdit texted(nullptr, nullptr, withText.get());
    EXPECT_EQ(str(texted.getText()), "$$_who_$$");

    // Without an id the edit is neither a viewable nor a data holder by name.
    const auto before = jovDataHolder::getDataHolderNames("");
    auto anonymous = xml("<E><Text>x</Text></E>");
    jovTextEdit unnamed(nullptr, nullptr, anonymous.get());
    EXPECT_EQ(jovDataHolder::getDataHolderNames(""), before);
    EXPECT_TRUE(unnamed.getViewId().IsEmpty());
}

TEST_F(TextEditTest, TypedTextIsTheDataHolderValueAtOnce)
{
    QWidget window;
    viewtest::TestViewable parent(nullptr, &window);
    jovTextEdit edit(&parent, nullptr, "name", false, false);
    EXPECT_EQ(edit.parentWidget(), &window);
    typeText(&edit, "Pond 7");
    EXPECT_EQ(str(jovDataHolder::getDataHolderValue("name")), "Pond 7");
    EXPECT_EQ(str(jovDataHolder::replaceDataTagsWithData("[$$_name_$$]")), "[Pond 7]");

    // A numbers-only edit lets digits, "-" and "." through, checked no further.
    jovTextEdit number(&parent, nullptr, "count", true, false);
    typeText(&number, "1a2-.b");
    EXPECT_EQ(str(jovDataHolder::getDataHolderValue("count")), "12-.");
}

TEST_F(TextEditTest, KeysAreToldToTheDelegateAndReturnBreaksOnlyMultiLineText)
{
    struct Case
    {
        bool numbersOnly, multiLine;
        int key;
        bool usedUp;
        const char *told; // "" when the delegate hears nothing
    };
    const Case cases[] = {
        {false, false, Qt::Key_A, false, "char:A"},
        {false, false, Qt::Key_Tab, false, "tab"},
        {false, false, Qt::Key_Backtab, false, "char:\x02"},
        {false, false, Qt::Key_Return, true, "enter"},
        {false, false, Qt::Key_Enter, true, "enter"},
        {false, true, Qt::Key_Return, false, "enter"},
        {false, true, Qt::Key_Enter, false, "enter"},
        {true, false, Qt::Key_A, true, ""},
        {true, false, Qt::Key_Space, true, ""},
        {true, false, Qt::Key_7, false, "char:7"},
        {true, false, Qt::Key_Minus, false, "char:-"},
        {true, false, Qt::Key_Period, false, "char:."},
        {true, false, Qt::Key_Backspace, false, "char:\x03"},
        {true, false, Qt::Key_Return, true, "enter"},
        {true, true, Qt::Key_Return, false, "enter"},
    };
    for (const Case &c : cases) {
        jovTextEdit edit(nullptr, nullptr, jovString(), c.numbersOnly, c.multiLine);
        RecordingDelegate delegate;
        edit.delegate = &delegate;
        SCOPED_TRACE(std::to_string(c.key) + (c.numbersOnly ? " numbers" : "") + (c.multiLine ? " multi" : ""));
        EXPECT_EQ(edit.onKeyPress(c.key, false, false), c.usedUp);
        EXPECT_EQ(delegate.calls, *c.told ? std::vector<std::string>{c.told} : std::vector<std::string>{});
    }

    // Without a delegate the rules hold all the same.
    jovTextEdit bare(nullptr, nullptr, jovString(), true, false);
    EXPECT_TRUE(bare.onKeyPress(Qt::Key_Return, false, false));
    EXPECT_FALSE(bare.onKeyPress(Qt::Key_1, false, false));

    // Pressed keys: a one-line edit never breaks the line.
    for (const bool multiLine : {false, true}) {
        jovTextEdit edit(nullptr, nullptr, jovString(), false, multiLine);
        RecordingDelegate delegate;
        edit.delegate = &delegate;
        typeText(&edit, "ab");
        pressKey(&edit, Qt::Key_Return, "\r");
        pressKey(&edit, Qt::Key_Enter, "\r");
        typeText(&edit, "c");
        EXPECT_EQ(str(edit.getText()), multiLine ? "ab\n\nc" : "abc");
        EXPECT_EQ(delegate.calls, (std::vector<std::string>{"char:A", "char:B", "enter", "enter", "char:C"}));
    }
}

// Delivers a key with modifiers and no text (a shortcut or a movement).
void pressCombination(QWidget *widget, int key, Qt::KeyboardModifiers modifiers)
{
    QKeyEvent event(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(widget, &event);
}

TEST_F(TextEditTest, NumbersOnlyEditsMoveAndSelectAsAnyFieldAndTakeOneDecimalPoint)
{
    QWidget window;
    viewtest::TestViewable parent(nullptr, &window);
    jovTextEdit edit(&parent, nullptr, "rate", true, false);

    // Home and End move the cursor; the arrows move it by a character.
    typeText(&edit, "25");
    pressKey(&edit, Qt::Key_Home);
    typeText(&edit, "1");
    pressKey(&edit, Qt::Key_End);
    typeText(&edit, "0");
    pressKey(&edit, Qt::Key_Left);
    pressKey(&edit, Qt::Key_Left);
    typeText(&edit, "7");
    EXPECT_EQ(str(edit.getText()), "12750");

    // Select-all then a digit replaces the whole text; shift with an arrow
    // selects; undo takes the last change back.
    pressCombination(&edit, Qt::Key_A, Qt::ControlModifier);
    typeText(&edit, "4");
    EXPECT_EQ(str(edit.getText()), "4");
    pressCombination(&edit, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(str(edit.getText()), "12750");
    pressKey(&edit, Qt::Key_End);
    pressCombination(&edit, Qt::Key_Left, Qt::ShiftModifier);
    pressCombination(&edit, Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(edit.textCursor().selectedText(), QStringLiteral("50"));
    typeText(&edit, "9");
    EXPECT_EQ(str(edit.getText()), "1279");

    // A second decimal point is refused; one typed over the selected point
    // replaces it, and one typed after deleting the point goes in.
    edit.setText(jovString());
    typeText(&edit, "0.6.0");
    EXPECT_EQ(str(jovDataHolder::getDataHolderValue("rate")), "0.60");
    pressKey(&edit, Qt::Key_Home);
    pressKey(&edit, Qt::Key_Right);
    pressCombination(&edit, Qt::Key_Right, Qt::ShiftModifier);
    typeText(&edit, ".");
    EXPECT_EQ(str(edit.getText()), "0.60");
    pressKey(&edit, Qt::Key_Backspace);
    EXPECT_EQ(str(edit.getText()), "060");
    typeText(&edit, ".");
    EXPECT_EQ(str(edit.getText()), "0.60");

    // Text pasted with Control-V keeps to the same rules.
    struct Paste
    {
        const char *text;
        const char *result;
    };
    const Paste pastes[] = {{"-3", "0.60-3"}, {"abc", "0.60"}, {".5", "0.60"}, {"1e5", "0.60"}};
    for (const Paste &p : pastes) {
        edit.setText(jovString());
        typeText(&edit, "0.60");
        QApplication::clipboard()->setText(QString::fromLatin1(p.text));
        pressCombination(&edit, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(str(edit.getText()), p.result) << p.text;
    }

    // Of pasted rich text only the plain text counts: rich text alone puts
    // nothing in, and with a number as its plain text the number goes in.
    struct RichPaste
    {
        const char *html;
        const char *text; // null: none
        const char *result;
    };
    const RichPaste richPastes[] = {{"<p>abc</p>", nullptr, "0.60"}, {"<p>abc</p>", "7", "0.607"}};
    for (const RichPaste &p : richPastes) {
        edit.setText(jovString());
        typeText(&edit, "0.60");
        auto *mime = new QMimeData;
        mime->setHtml(QString::fromLatin1(p.html));
        if (p.text)
            mime->setText(QString::fromLatin1(p.text));
        QApplication::clipboard()->setMimeData(mime);
        pressCombination(&edit, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(str(edit.getText()), p.result) << p.html;
    }
}

TEST_F(TextEditTest, FocusChangesAreToldAfterTheEditHandlesThem)
{
    jovTextEdit edit(nullptr, nullptr, jovString(), false, false);
    QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(&edit, &in); // no delegate: nothing to tell
    RecordingDelegate delegate;
    edit.delegate = &delegate;
    QApplication::sendEvent(&edit, &in);
    QApplication::sendEvent(&edit, &out);
    EXPECT_EQ(delegate.calls, (std::vector<std::string>{"gain", "lose"}));
}

TEST_F(TextEditTest, AlignmentFontAndTransparencyShowInWhatIsPainted)
{
    jovTools::jovGraphicsTool tool(true);
    auto fonts = xml("<I><Font><Name>big</Name><Family>DejaVu Sans</Family><Point>20</Point>"
                     "<Color><R>1</R><G>0</G><B>0</B></Color></Font></I>");
    tool.loadFontsFromXML(fonts.get());

    QWidget window;
    window.resize(300, 60);
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, Qt::blue);
    window.setPalette(palette);
    window.setAutoFillBackground(true);
    viewtest::TestViewable parent(nullptr, &window);
    auto element = xml("<E><ViewId>out</ViewId><Font>big</Font><HAlign>Right</HAlign><Transparent>true</Transparent>"
                       "<ScreenRect><MinX>0</MinX><MinY>0</MinY><MaxX>300</MaxX><MaxY>60</MaxY></ScreenRect></E>");
    jovTextEdit edit(&parent, nullptr, element.get());
    EXPECT_EQ(str(edit.getFontName()), "big");
    EXPECT_EQ(edit.font().pointSize(), 20);

    // The right alignment stays after a new text.
    edit.setText("88");
    EXPECT_TRUE(edit.alignment() & Qt::AlignRight);
    QImage picture = window.grab().toImage().convertToFormat(QImage::Format_ARGB32);

    // Transparent: the window's blue shows through away from the text.
    EXPECT_EQ(QColor(picture.pixel(5, 30)), QColor(Qt::blue));
    // The text is drawn in the font's red, at the right.
    QRect red;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const QColor c(picture.pixel(x, y));
            if (c.red() > 150 && c.green() < 100 && c.blue() < 100)
                red |= QRect(x, y, 1, 1);
        }
    }
    ASSERT_FALSE(red.isEmpty());
    EXPECT_GT(red.left(), 200);
    EXPECT_GT(red.height(), 10); // the 20-point font

    // An unknown font name changes only the viewable's font name.
    edit.setFont(jovString("nosuch"));
    EXPECT_EQ(str(edit.getFontName()), "nosuch");
    EXPECT_EQ(edit.font().pointSize(), 20);
}

// Counts the mouse presses that reach it: a press a field leaves to the
// widget around it (a view opens its menu on it).
class PressCounter : public QWidget
{
public:
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        ++presses;
        event->accept();
    }
};

// The left and right ends of the dark pixels inside the widget's frame.
std::pair<int, int> inkSpan(QWidget *widget)
{
    const QImage picture = widget->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    int left = picture.width();
    int right = -1;
    for (int y = 4; y < picture.height() - 4; ++y) {
        for (int x = 4; x < picture.width() - 4; ++x) {
            if (QColor(picture.pixel(x, y)).lightness() < 100) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    }
    return {left, right};
}

// Whatever the student pastes or drops into a one-line field goes in as one
// line in the alignment the field was given: line breaks within become a
// blank, those at the ends go, and what is typed after stays in that
// alignment. A middle click pastes the selection and leaves the press to no
// view around. A text set into the field keeps its lines.
TEST_F(TextEditTest, AOneLineFieldTakesWhatIsPastedAsOneLineInItsAlignment)
{
    PressCounter window;
    window.resize(200, 30);
    viewtest::TestViewable parent(nullptr, &window);
    auto element = xml("<E><ViewId>line</ViewId>"
                       "<ScreenRect><MinX>0</MinX><MinY>0</MinY><MaxX>200</MaxX><MaxY>30</MaxY></ScreenRect></E>");
    jovTextEdit edit(&parent, nullptr, element.get());
    jovTools::jovClipboard::setSelectionMode(QClipboard::Clipboard);
    const auto onClipboard = [](const QString &text) { QApplication::clipboard()->setText(text); };
    const auto emptied = [&edit] {
        edit.setText("old");
        pressCombination(&edit, Qt::Key_A, Qt::ControlModifier);
        pressKey(&edit, Qt::Key_Backspace);
    };
    const struct {
        const char *road;
        std::function<void(const QString &)> put;
    } roads[] = {
        {"a key paste over the whole text",
         [&](const QString &text) {
             edit.setText("old");
             pressCombination(&edit, Qt::Key_A, Qt::ControlModifier);
             onClipboard(text);
             pressCombination(&edit, Qt::Key_V, Qt::ControlModifier);
         }},
        {"a key paste into the emptied field",
         [&](const QString &text) {
             emptied();
             onClipboard(text);
             pressCombination(&edit, Qt::Key_V, Qt::ControlModifier);
         }},
        {"a drop",
         [&](const QString &text) {
             emptied();
             QMimeData data;
             data.setText(text);
             QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
             QApplication::sendEvent(edit.viewport(), &enter);
             QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
             QApplication::sendEvent(edit.viewport(), &drop);
         }},
        {"a middle click",
         [&](const QString &text) {
             emptied();
             onClipboard(text);
             const int before = window.presses;
             for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
                 QMouseEvent click(type, QPointF(5, 5), Qt::MiddleButton,
                                   type == QEvent::MouseButtonPress ? Qt::MiddleButton : Qt::NoButton,
                                   Qt::NoModifier);
                 QApplication::sendEvent(edit.viewport(), &click);
             }
             EXPECT_EQ(window.presses, before) << "the press stays with the field";
         }},
    };
    const QString texts[] = {
        QStringLiteral("Pond report\n"),
        QStringLiteral("\r\nPond\r\n\r\nreport") + QChar(QChar::ParagraphSeparator),
        QStringLiteral("Pond") + QChar(QChar::LineSeparator) + QStringLiteral("report"),
    };
    const auto expectOneCentredLine = [&edit, &window](const std::string &text) {
        EXPECT_EQ(str(edit.getText()), text);
        EXPECT_EQ(str(jovDataHolder::getDataHolderValue("line")), text);
        EXPECT_EQ(edit.document()->blockCount(), 1);
        EXPECT_EQ(edit.textCursor().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
        // Painted in the middle of the field.
        const std::pair<int, int> ink = inkSpan(&window);
        ASSERT_LT(ink.first, ink.second);
        EXPECT_NEAR((ink.first + ink.second) / 2, 100, 12) << ink.first << ".." << ink.second;
    };
    for (const auto &road : roads) {
        for (const QString &text : texts) {
            SCOPED_TRACE(std::string(road.road) + " of " + text.toStdString());
            edit.setTextAlignment(jovTools::jovTextAlignCenter);
            road.put(text);
            expectOneCentredLine("Pond report");
            QTextCursor end = edit.textCursor();
            end.movePosition(QTextCursor::End);
            edit.setTextCursor(end);
            typeText(&edit, "s");
            expectOneCentredLine("Pond reports");
        }
    }

    // The lab's text and a page's are kept as set, their lines too, and the
    // lab's markup of two paragraphs keeps its look.
    for (const bool pages : {false, true}) {
        edit.setText("Pond\n\nreport\n", pages);
        EXPECT_EQ(str(edit.getText()), "Pond\n\nreport\n");
        EXPECT_EQ(str(jovDataHolder::getDataHolderValue("line")), "Pond\n\nreport\n");
        EXPECT_EQ(edit.document()->blockCount(), 4);
    }
    edit.setText("<p>Pond</p><p><b>report</b></p>");
    EXPECT_EQ(str(edit.getText()), "Pond\nreport");
    QTextCursor bold(edit.document());
    bold.setPosition(7);
    EXPECT_TRUE(bold.charFormat().font().bold());

    // A field of several lines keeps them.
    jovTextEdit lines(&parent, nullptr, jovString(), false, true);
    onClipboard("Pond\nreport");
    pressCombination(&lines, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(str(lines.getText()), "Pond\nreport");
    jovTools::jovClipboard::setSelectionMode(QClipboard::Selection);
}

// A paste that brings no text (a picture, or nothing but line breaks for a
// one-line field) leaves the field as it was, its selection included.
TEST_F(TextEditTest, APasteThatBringsNoTextLeavesTheFieldAsItWas)
{
    viewtest::TestViewable parent(nullptr, nullptr);
    jovTextEdit line(&parent, nullptr, jovString("line"), false, false);
    jovTextEdit number(&parent, nullptr, jovString("number"), true, false);
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(Qt::red);
    const struct {
        const char *what;
        jovTextEdit *edit;
        std::function<void()> put;
    } cases[] = {
        {"a picture", &line, [&] { QApplication::clipboard()->setImage(picture); }},
        {"line breaks alone", &line, [] { QApplication::clipboard()->setText("\n\r\n"); }},
        {"a picture into a numbers-only field", &number, [&] { QApplication::clipboard()->setImage(picture); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        c.edit->setText("12");
        const std::string before = str(c.edit->getText());
        pressCombination(c.edit, Qt::Key_A, Qt::ControlModifier);
        c.put();
        pressCombination(c.edit, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(str(c.edit->getText()), before);
        EXPECT_TRUE(c.edit->textCursor().hasSelection());
        EXPECT_FALSE(c.edit->document()->isUndoAvailable()) << "nothing was done to undo";
    }
}

} // namespace
