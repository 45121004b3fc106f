// A page's text that reaches a lab field, the clipboard or a prompt's answer
// stays the page's, whatever road it takes: read back by the lab (by the
// field's id, through "CUR_TEDIT_VALUE", as "PROMPT_USER_RESPONSE") it forms
// no live tag with the lab's rights and stays inside one argument of the
// lab's "runprocess". The student's own typing and the lab's own texts reach
// the lab as they always did. Views a page's action makes act as the page's,
// and the id the page gives them travels as a value. What a table or chart a
// page filled gives (its exports, the student's copies from it) is the
// page's; what the lab's own give is the lab's.
#include "FolderHost.h"
#include "LabWindowTestSupport.h"
#include "TestSupport.h"

#include "action/Action.h"
#include "action/ActionManager.h"
#include "app/functions/DataHolderFunctionEvaluator.h"
#include "app/models/ModelCommands.h"
#include "app/models/ModelManager.h"
#include "app/runtime/ApplicationCommands.h"
#include "data/ChartData.h"
#include "data/TableDataFormatter.h"
#include "jovTools/base/jovGlobals.h"
#include "jovTools/files/ApplicationSettings.h"
#include "jovTools/files/jovPageFiles.h"
#include "jovTools/files/jovPageTextMemory.h"
#include "jovTools/ui/jovClipboard.h"
#include "jovTools/ui/jovMessageBoxPrompt.h"
#include "jovTools/ui/jovNoteView.h"
#include "jovTools/ui/jovWidgetToolkit.h"
#include "jovTools/ui/jovView.h"
#include "jovTools/values/jovDataHolder.h"
#include "jovTools/values/jovPageAccess.h"
#include "jovTools/values/jovProgramKeys.h"
#include "model/core/VisibleModel.h"
#include "model/param/ScalarParameters.h"
#include "model/param/StringParameters.h"
#include "ui/charts/Chart.h"
#include "ui/charts/ChartViews.h"
#include "ui/charts/Table.h"
#include "ui/controls/ActionTextEdits.h"
#include "ui/graph/Graph.h"
#include "ui/shell/InterfacePanel.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QContextMenuEvent>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTimer>

#include <functional>
#include <memory>
#include <set>

namespace pagetextfieldstest {

using namespace labwindowtest;
using jovTools::jovDataHolder;
using vornik::ActionOrigin;

namespace {

const char *const kHome = "/home/student";

// Performs as the action manager does for an action of that origin; what
// the refusals print is not the test's.
int performAs(ActionOrigin origin, const std::string &text)
{
    static int depth = 0;
    if (depth++ == 0)
        testing::internal::CaptureStderr();
    const int result = vornik::ActionManager::PerformAction(jovString(text.c_str()), nullptr, false, origin);
    if (--depth == 0)
        testing::internal::GetCapturedStderr();
    return result;
}

// Keys as the student presses them in the widget with the focus.
void press(QWidget *widget, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString &text = {})
{
    QKeyEvent event(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(widget, &event);
}

void type(QWidget *widget, const std::string &text)
{
    for (const char c : text) {
        const QChar character = QLatin1Char(c);
        press(widget, character.toUpper().unicode(), Qt::NoModifier, QString(character));
    }
}

void pasteKeys(QWidget *widget)
{
    press(widget, Qt::Key_V, Qt::ControlModifier);
}

void selectAllKeys(QWidget *widget)
{
    press(widget, Qt::Key_A, Qt::ControlModifier);
}

void copyKeys(QWidget *widget)
{
    press(widget, Qt::Key_C, Qt::ControlModifier);
}

void undoKeys(QWidget *widget)
{
    press(widget, Qt::Key_Z, Qt::ControlModifier);
}

void redoKeys(QWidget *widget)
{
    press(widget, Qt::Key_Y, Qt::ControlModifier);
}

// The prompts' dialogs, answered while it lives: the answer line has the
// focus and its text selected, `answering` does what the student does in
// it, then the dialog is accepted. The window active before is active again
// after.
struct PromptAnswers
{
    explicit PromptAnswers(std::function<void(QLineEdit *)> answering)
        : previous(jovTools::jovPrompt::sink()), active(QApplication::activeWindow())
    {
        jovTools::jovMessageBoxPrompt::install();
        jovTools::jovMessageBoxPrompt::setDialogRunner([answering](QDialog &dialog) {
            dialog.show();
            QApplication::setActiveWindow(&dialog);
            auto *line = dialog.findChild<QLineEdit *>();
            ASSERT_NE(line, nullptr);
            line->setFocus();
            line->selectAll();
            answering(line);
            dialog.accept();
        });
    }
    ~PromptAnswers()
    {
        jovTools::jovMessageBoxPrompt::setDialogRunner(nullptr);
        jovTools::jovPrompt::setSink(previous);
        if (active)
            QApplication::setActiveWindow(active);
    }
    PromptAnswers(const PromptAnswers &) = delete;
    PromptAnswers &operator=(const PromptAnswers &) = delete;

    jovTools::jovPromptSink *previous;
    QPointer<QWidget> active;
};

// The student picks the entry of the widget's context menu whose text
// begins with `entry` ("&Copy", "Cu&t").
void fromContextMenu(QWidget *widget, const QString &entry)
{
    // Shared with the timer: it may outlive the call when no menu shows.
    const auto picked = std::make_shared<bool>(false);
    QTimer::singleShot(0, [picked, entry] {
        for (QWidget *top : QApplication::topLevelWidgets()) {
            auto *menu = qobject_cast<QMenu *>(top);
            if (!menu || !menu->isVisible())
                continue;
            for (QAction *action : menu->actions()) {
                if (!*picked && action->isEnabled() && action->text().startsWith(entry)) {
                    *picked = true;
                    action->trigger();
                }
            }
            menu->close();
        }
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(2, 2), widget->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(widget, &event);
    // A menu that does not wait for its choice is answered here.
    QCoreApplication::processEvents();
    EXPECT_TRUE(*picked) << entry.toStdString();
}

// A lab with one text field, whose Return stores its text in AaCopy, the
// lab's read of its holders and its "runprocess", with the action system
// performing what the window's controls hand on.
struct FieldLab
{
    FieldLab()
    {
        out = dir.path().toStdString();
        host.saveDir = jovString((out + "/save").c_str());
        jovGlobals::gHasGui = true;
        vornik::registerApplicationCommands();
        vornik::ActionManager::setHost(&host);
        vornik::ActionManager::Init();
        before = jovDataHolder::sDataHolderFunctionEvaluator;
        jovDataHolder::sDataHolderFunctionEvaluator = &evaluator;
        jovViewable::services().performAction = [](const jovString &action, vornik::ActionQueueKey *) {
            return performAs(ActionOrigin::View, str(action));
        };
        jovViewable::services().performOutsideAction = [](const jovString &action, vornik::ActionQueueKey *) {
            return performAs(ActionOrigin::Page, str(action));
        };
        auto element = xml("<InterfacePanel>" + screenRect(0, 0, 400, 300)
                           + "<ActionTextEdit><ViewId>Field</ViewId>" + screenRect(0, 0, 200, 24)
                           + "<EnterReturnAction>action=setdh*dh=AaCopy*value=CUR_TEDIT_VALUE</EnterReturnAction>"
                             "</ActionTextEdit>"
                             "<ActionTextEdit><ViewId>Other</ViewId>"
                           + screenRect(0, 40, 200, 24)
                           + "</ActionTextEdit>"
                             "<ActionTextEdit><ViewId>Echo</ViewId>"
                           + screenRect(0, 80, 200, 24)
                           + "<EnterReturnAction>action=settextedit*textedit=Echo*value=$$_AaNote_$$"
                             "</EnterReturnAction></ActionTextEdit></InterfacePanel>");
        panel = std::make_unique<vornik::InterfacePanel>(nullptr, window.tool(), element.get());
        field = dynamic_cast<vornik::ActionTextEdit *>(jovViewable::getViewableForId("Field"));
        other = dynamic_cast<vornik::ActionTextEdit *>(jovViewable::getViewableForId("Other"));
        echo = dynamic_cast<vornik::ActionTextEdit *>(jovViewable::getViewableForId("Echo"));
        QWidget *top = field->window();
        top->show();
        QApplication::setActiveWindow(top);
        // The offscreen clipboard stays within the program and owns nothing:
        // here all data is the program's but what another program put there.
        jovTools::jovClipboard::setOwnerCheck([this](QClipboard::Mode mode) {
            return !outside || QApplication::clipboard()->mimeData(mode) != outside.data();
        });
        // Nor has it a selection: the clipboard stands in for it.
        jovTools::jovClipboard::setSelectionMode(QClipboard::Clipboard);
    }
    ~FieldLab()
    {
        jovTools::jovClipboard::setSelectionMode(QClipboard::Selection);
        jovTools::jovClipboard::setOwnerCheck(nullptr);
        jovTools::jovClipboard::setWebViewCommand(nullptr);
        jovTools::jovClipboard::setWebViewCheck(nullptr);
        panel.reset();
        jovTools::programkeys::setHolder("DownloadDir", "");
        jovDataHolder::sDataHolderFunctionEvaluator = before;
        vornik::ActionManager::Release();
        vornik::ActionManager::setHost(nullptr);
        jovGlobals::gHasGui = hadGui;
    }

    void focus(QWidget *widget)
    {
        widget->setFocus();
        EXPECT_EQ(QApplication::focusWidget(), widget);
    }

    // The field emptied by the lab, the focus in it, the lab's folder setting
    // as the student has it.
    void reset()
    {
        QApplication::setActiveWindow(field->window());
        jovTools::programkeys::setHolder("DownloadDir", kHome);
        EXPECT_EQ(performAs(ActionOrigin::View, "action=settextedit*textedit=Field*value="), 0);
        EXPECT_EQ(performAs(ActionOrigin::View, "action=settextedit*textedit=Other*value="), 0);
        QApplication::clipboard()->clear();
        focus(field);
    }

    // The lab's reads of the field: by its id (its tags expanded by the
    // lab), through its Return's copy, and in its commands. The files the
    // commands made that the lab did not name as they are.
    void labReads()
    {
        performAs(ActionOrigin::View, "action=setdh*dh=AaShown*value=$$_Field_$$");
        jovDataHolder::replaceDataTagsWithData("$$_AaShown_$$");
        field->onEnterReturnKey(field);
        performAs(ActionOrigin::View, "action=setdh*dh=AaShown*value=$$_AaCopy_$$");
        jovDataHolder::replaceDataTagsWithData("$$_AaShown_$$");
        performAs(ActionOrigin::View, "action=runprocess*cmd=touch " + out + "/id-$$_Field_$$");
        performAs(ActionOrigin::View, "action=runprocess*cmd=touch " + out + "/copy-$$_AaCopy_$$");
    }

    // The student's middle click in the field, which pastes the selection
    // there; no menu opens.
    void middleClick(QWidget *widget)
    {
        const auto menuShown = std::make_shared<bool>(false);
        QTimer::singleShot(0, [menuShown] {
            for (QWidget *top : QApplication::topLevelWidgets()) {
                if (qobject_cast<QMenu *>(top) && top->isVisible()) {
                    *menuShown = true;
                    top->close();
                }
            }
        });
        auto *edit = qobject_cast<QAbstractScrollArea *>(widget);
        QWidget *target = edit ? edit->viewport() : widget;
        for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent click(type, QPointF(4, 4), Qt::MiddleButton,
                              type == QEvent::MouseButtonPress ? Qt::MiddleButton : Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(target, &click);
        }
        QCoreApplication::processEvents();
        EXPECT_FALSE(*menuShown) << "a middle click opens no menu";
    }

    // The student drops the text into the field.
    void drop(const std::string &text)
    {
        QMimeData data;
        data.setText(QString::fromStdString(text));
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(field->viewport(), &enter);
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(field->viewport(), &drop);
    }

    // A page sends the text to the clipboard, then another.
    void pageSendsTwo(const std::string &first, const std::string &second)
    {
        for (const std::string &text : {first, second}) {
            EXPECT_EQ(performAs(ActionOrigin::Page, "action=sendtoclipboard*data="
                                                        + str(vornik::Action::encodeLiteralText(text.c_str()))),
                      0);
        }
    }

    // Text another program puts on the clipboard (the window system tells
    // the program it no longer owns the clipboard).
    void fromAnotherProgram(const std::string &text)
    {
        auto *data = new QMimeData;
        data->setText(QString::fromStdString(text));
        outside = data;
        QApplication::clipboard()->setMimeData(data);
    }

    // Another program (a clipboard manager) takes over what the clipboard
    // holds: the same text, without the program's data or marks.
    void anotherProgramTakesOver()
    {
        fromAnotherProgram(QApplication::clipboard()->text().toStdString());
    }

    // Text the page views' web engine puts there, as a page's copy does
    // (its script's, or the student's keys in it): data the program owns,
    // with no mark of its own, whatever has the focus.
    void fromThePageEngine(const std::string &text)
    {
        auto *data = new QMimeData;
        data->setText(QString::fromStdString(text));
        QApplication::clipboard()->setMimeData(data);
    }

    bool made(const std::string &name) const
    {
        return QFileInfo::exists(QString::fromStdString(out + "/" + name));
    }

    void forget(const std::string &name) const { QFile::remove(QString::fromStdString(out + "/" + name)); }

    std::string planted() const { return "$$_JoinStrings{strings=" + out + "/moved,dh=DownloadDir}_$$"; }

    const bool hadGui = jovGlobals::gHasGui;
    QTemporaryDir dir;
    std::string out;
    testsupport::FolderHost host;
    vornik::DataHolderFunctionEvaluator evaluator;
    jovDataHolder *before = nullptr;
    LabWindowScope window;
    std::unique_ptr<vornik::InterfacePanel> panel;
    vornik::ActionTextEdit *field = nullptr;
    vornik::ActionTextEdit *other = nullptr;
    // Its Return puts the holder AaNote into the field itself.
    vornik::ActionTextEdit *echo = nullptr;
    // The clipboard's data another program put there.
    QPointer<QMimeData> outside;
};

// Whether the text a road put in the field reads as the page's: a tag in it
// moves no folder, a spaced text makes no second file.
void expectThePages(FieldLab &lab, const std::function<void(const std::string &value)> &road)
{
    {
        SCOPED_TRACE("a planted tag");
        lab.reset();
        road(lab.planted());
        EXPECT_NE(str(lab.field->getText()).find("moved"), std::string::npos) << "the text arrived";
        lab.labReads();
        EXPECT_EQ(str(jovDataHolder::getDataHolderValue("DownloadDir", "")), kHome);
    }
    {
        SCOPED_TRACE("a spaced text");
        lab.reset();
        road("a " + lab.out + "/ADDED");
        EXPECT_NE(str(lab.field->getText()).find("ADDED"), std::string::npos) << "the text arrived";
        lab.labReads();
        EXPECT_FALSE(lab.made("ADDED"));
        EXPECT_FALSE(lab.made("id-a"));
        EXPECT_EQ(str(jovDataHolder::getDataHolderValue("DownloadDir", "")), kHome);
    }
}

} // namespace

TEST(PageTextFieldsTest, APagesTextReachesALabFieldAsThePagesByEveryRoad)
{
    FieldLab lab;
    QWidget pageView(lab.field->window());
    pageView.setFocusPolicy(Qt::StrongFocus);
    pageView.show();
    jovTools::jovClipboard::setWebViewCheck([&pageView](const QWidget *widget) { return widget == &pageView; });
    const auto onClipboard = [](const std::string &value) {
        QApplication::clipboard()->setText(QString::fromStdString(value));
    };
    const struct {
        const char *road;
        std::function<void(const std::string &)> deliver;
    } roads[] = {
        {"a page's paste into the focused lab field",
         [&](const std::string &value) {
             onClipboard(value);
             EXPECT_EQ(performAs(ActionOrigin::Page, "action=paste"), 0);
         }},
        {"the student's paste of what a page sent to the clipboard",
         [&](const std::string &value) {
             EXPECT_EQ(performAs(ActionOrigin::Page, "action=sendtoclipboard*data="
                                                         + str(vornik::Action::encodeLiteralText(value.c_str()))),
                       0);
             pasteKeys(lab.field);
         }},
        {"the student's paste of what a page's view copied",
         [&](const std::string &value) {
             lab.focus(&pageView);
             onClipboard(value); // as the page's view puts its copy there
             lab.focus(lab.field);
             pasteKeys(lab.field);
         }},
        {"the student's copy from a field a page wrote, pasted into another",
         [&](const std::string &value) {
             lab.focus(lab.other);
             onClipboard(value);
             EXPECT_EQ(performAs(ActionOrigin::Page, "action=paste"), 0);
             selectAllKeys(lab.other);
             press(lab.other, Qt::Key_C, Qt::ControlModifier);
             lab.focus(lab.field);
             pasteKeys(lab.field);
         }},
        {"the student's drop of a page's text",
         [&](const std::string &value) {
             lab.focus(&pageView);
             onClipboard(value);
             lab.focus(lab.field);
             lab.drop(value);
         }},
        {"the lab's settextedit of a page's value",
         [&](const std::string &value) {
             {
                 const jovTools::pageaccess::PageScope scope;
                 jovDataHolder::setDataHolderValue("AaNote", value.c_str(), "");
             }
             EXPECT_EQ(performAs(ActionOrigin::View, "action=settextedit*textedit=Field*value=$$_AaNote_$$"), 0);
         }},
        {"the student's undo and redo in a field the lab set from a page's value",
         [&](const std::string &value) {
             {
                 const jovTools::pageaccess::PageScope scope;
                 jovDataHolder::setDataHolderValue("AaNote", value.c_str(), "");
             }
             EXPECT_EQ(performAs(ActionOrigin::View, "action=settextedit*textedit=Field*value=$$_AaNote_$$"), 0);
             undoKeys(lab.field);
             selectAllKeys(lab.field);
             redoKeys(lab.field);
             undoKeys(lab.field);
         }},
        {"the student's paste of a page's copy made while the field has the focus",
         [&](const std::string &value) {
             lab.fromThePageEngine(value);
             pasteKeys(lab.field);
         }},
        {"the student's paste of a page's sent text another owner took over",
         [&](const std::string &value) {
             EXPECT_EQ(performAs(ActionOrigin::Page, "action=sendtoclipboard*data="
                                                         + str(vornik::Action::encodeLiteralText(value.c_str()))),
                       0);
             lab.anotherProgramTakesOver();
             pasteKeys(lab.field);
         }},
        {"the student's paste of a page's copy another owner took over",
         [&](const std::string &value) {
             lab.fromThePageEngine(value);
             lab.anotherProgramTakesOver();
             pasteKeys(lab.field);
         }},
        {"the student's paste of a page's first sent text another owner offers again after a second",
         [&](const std::string &value) {
             lab.pageSendsTwo(value, "a second text");
             lab.fromAnotherProgram(value);
             pasteKeys(lab.field);
         }},
        {"the student's paste of a page's first copy another owner offers again after a second",
         [&](const std::string &value) {
             lab.fromThePageEngine(value);
             lab.fromThePageEngine("a second copy");
             lab.fromAnotherProgram(value);
             pasteKeys(lab.field);
         }},
        {"the student's middle click with a page's selection",
         [&](const std::string &value) {
             lab.fromThePageEngine(value);
             lab.middleClick(lab.field);
         }},
        {"the student's middle click with a page's selection another owner took over",
         [&](const std::string &value) {
             lab.fromThePageEngine(value);
             lab.anotherProgramTakesOver();
             lab.middleClick(lab.field);
         }},
        {"the student's undo after selecting all of a page's text with a key typed in",
         [&](const std::string &value) {
             lab.fromAnotherProgram(value);
             EXPECT_EQ(performAs(ActionOrigin::Page, "action=paste"), 0);
             press(lab.field, Qt::Key_Home);
             type(lab.field, "1");
             selectAllKeys(lab.field);
             undoKeys(lab.field);
             EXPECT_EQ(str(lab.field->getText()), value);
         }},
        {"the student's copy from a prompt's answer line a page's default started",
         [&](const std::string &value) {
             {
                 const jovTools::pageaccess::PageScope scope;
                 jovDataHolder::setDataHolderValue("AaNote", value.c_str(), "");
             }
             {
                 PromptAnswers prompts([](QLineEdit *line) { copyKeys(line); });
                 EXPECT_EQ(performAs(ActionOrigin::View,
                                     "action=promptuser*mode=string*text=Name*default=$$_AaNote_$$"),
                           0);
             }
             lab.focus(lab.field);
             pasteKeys(lab.field);
         }},
        {"the student's copy by the menu from a prompt's answer line a page pasted into",
         [&](const std::string &value) {
             {
                 PromptAnswers prompts([&](QLineEdit *line) {
                     lab.fromAnotherProgram(value);
                     EXPECT_EQ(performAs(ActionOrigin::Page, "action=paste"), 0);
                     line->selectAll();
                     fromContextMenu(line, "&Copy");
                 });
                 EXPECT_EQ(performAs(ActionOrigin::View, "action=promptuser*mode=string*text=Name"), 0);
             }
             lab.focus(lab.field);
             pasteKeys(lab.field);
         }},
        {"the student's copy from a note a page pasted into",
         [&](const std::string &value) {
             jovTools::jovNoteView note(lab.panel.get(), nullptr);
             note.startEditing();
             lab.fromAnotherProgram(value);
             EXPECT_EQ(performAs(ActionOrigin::Page, "action=paste"), 0);
             selectAllKeys(&note);
             copyKeys(&note);
             lab.focus(lab.field);
             pasteKeys(lab.field);
         }},
        {"the student's copy from a note the lab wrote a page's value into",
         [&](const std::string &value) {
             auto element = xml("<Note><Id>Sticky</Id></Note>");
             jovTools::jovNoteView note(lab.panel.get(), element.get());
             {
                 const jovTools::pageaccess::PageScope scope;
                 jovDataHolder::setDataHolderValue("AaNote", value.c_str(), "");
             }
             EXPECT_EQ(performAs(ActionOrigin::View, "action=setdh*dh=Sticky*value=$$_AaNote_$$"), 0);
             note.startEditing();
             selectAllKeys(&note);
             copyKeys(&note);
             lab.focus(lab.field);
             pasteKeys(lab.field);
         }},
        {"the student's redo after selecting all of an undone page's text",
         [&](const std::string &value) {
             lab.fromAnotherProgram(value);
             EXPECT_EQ(performAs(ActionOrigin::Page, "action=paste"), 0);
             press(lab.field, Qt::Key_Home);
             type(lab.field, "1");
             selectAllKeys(lab.field);
             undoKeys(lab.field);
             selectAllKeys(lab.field);
             redoKeys(lab.field);
             EXPECT_EQ(str(lab.field->getText()), "1" + value);
         }},
    };
    for (const auto &road : roads) {
        SCOPED_TRACE(road.road);
        expectThePages(lab, road.deliver);
    }
}

// A page's text the lab's own Return puts into the very field the student
// pressed it in stays the page's: the key replaced nothing of it.
TEST(PageTextFieldsTest, APagesTextTheLabsReturnPutsInTheFieldIsThePages)
{
    FieldLab lab;
    lab.reset();
    const std::string value = "a " + lab.out + "/ADDED";
    {
        const jovTools::pageaccess::PageScope scope;
        jovDataHolder::setDataHolderValue("AaNote", value.c_str(), "");
    }
    lab.focus(lab.echo);
    press(lab.echo, Qt::Key_Return);
    EXPECT_EQ(str(lab.echo->getText()), value);
    EXPECT_TRUE(lab.echo->writtenByPage());
    performAs(ActionOrigin::View, "action=runprocess*cmd=touch " + lab.out + "/echo-$$_Echo_$$");
    EXPECT_FALSE(lab.made("ADDED"));
}

// Text pasted or set into a lab field goes in as plain text in the field's
// own look: a page's heading neither enlarges, bolds nor colours it, and what
// is set reads back as it was written.
TEST(PageTextFieldsTest, RichTextPutInALabFieldTakesTheFieldsOwnLook)
{
    FieldLab lab;
    const std::string heading = "<h1 style=\"color:#c00000;font-size:40px\">Pond <b>report</b></h1>";
    const auto formatAt = [&lab](int position) {
        QTextCursor cursor(lab.field->document());
        cursor.setPosition(position);
        return cursor.charFormat();
    };
    const struct {
        const char *how;
        std::string shown;
        std::function<void()> put;
    } roads[] = {
        {"the student's paste", "Pond report", [&] { pasteKeys(lab.field); }},
        {"a page's paste", "Pond report", [&] { EXPECT_EQ(performAs(ActionOrigin::Page, "action=paste"), 0); }},
        {"a page's settextedit", heading,
         [&] {
             EXPECT_EQ(performAs(ActionOrigin::Page, "action=settextedit*textedit=Field*value="
                                                         + str(vornik::Action::encodeLiteralText(heading.c_str()))),
                       0);
         }},
    };
    // The lab's own markup is drawn, as it always was.
    lab.reset();
    EXPECT_EQ(performAs(ActionOrigin::Program, "action=settextedit*textedit=Field*value=Pond <b>report</b>"), 0);
    EXPECT_EQ(str(lab.field->getText()), "Pond report");
    EXPECT_TRUE(formatAt(7).font().bold());
    for (const auto &road : roads) {
        SCOPED_TRACE(road.how);
        lab.reset();
        type(lab.field, "x");
        const QTextCharFormat own = formatAt(1);
        selectAllKeys(lab.field);
        auto *data = new QMimeData;
        data->setHtml(QString::fromStdString(heading));
        data->setText("Pond report");
        QApplication::clipboard()->setMimeData(data);
        road.put();
        EXPECT_EQ(str(lab.field->getText()), road.shown);
        for (const int position : {1, 6, 11}) {
            const QTextCharFormat shown = formatAt(position);
            EXPECT_EQ(shown.font(), own.font()) << position;
            EXPECT_EQ(shown.foreground(), own.foreground()) << position;
        }
        EXPECT_EQ(lab.field->textCursor().blockFormat().headingLevel(), 0);
    }
}

// A text of several lines set into a one-line field, by a page or by the
// lab, by the field's action or its holder, is kept as set: its lines (a
// table's rows) read back as they were. What the student pastes, drops or
// middle-clicks into it goes in as one line, each run of breaks one blank.
TEST(PageTextFieldsTest, ALinesTextSetIntoAOneLineFieldKeepsItsLinesAndThePastedOneIsJoined)
{
    FieldLab lab;
    const struct {
        const char *road;
        bool set;
        bool pages;
        std::function<void(const std::string &)> put;
    } roads[] = {
        {"a page's settextedit", true, true,
         [&](const std::string &text) {
             EXPECT_EQ(performAs(ActionOrigin::Page, "action=settextedit*textedit=Field*value=" + text), 0);
         }},
        {"the lab's settextedit", true, false,
         [&](const std::string &text) {
             EXPECT_EQ(performAs(ActionOrigin::View, "action=settextedit*textedit=Field*value=" + text), 0);
         }},
        {"a page's setdh of the field's holder", true, true,
         [&](const std::string &text) {
             EXPECT_EQ(performAs(ActionOrigin::Page, "action=setdh*dh=Field*value=" + text), 0);
         }},
        {"the lab's setdh of the field's holder", true, false,
         [&](const std::string &text) {
             EXPECT_EQ(performAs(ActionOrigin::View, "action=setdh*dh=Field*value=" + text), 0);
         }},
        {"the student's paste", false, false,
         [&](const std::string &text) {
             lab.fromAnotherProgram(text);
             pasteKeys(lab.field);
         }},
        {"the student's drop", false, false, [&](const std::string &text) { lab.drop(text); }},
        {"the student's middle click", false, false,
         [&](const std::string &text) {
             lab.fromAnotherProgram(text);
             lab.middleClick(lab.field);
         }},
    };
    const struct {
        std::string text;
        int lines;
        std::string joined;
    } texts[] = {
        {"first line\nsecond line", 2, "first line second line"},
        {"Day\tN\n1\t2\n\n2\t5", 4, "Day\tN 1\t2 2\t5"},
    };
    for (const auto &road : roads) {
        for (const auto &text : texts) {
            SCOPED_TRACE(std::string(road.road) + " of " + text.text);
            lab.reset();
            road.put(text.text);
            const std::string held = road.set ? text.text : text.joined;
            EXPECT_EQ(str(lab.field->getText()), held);
            EXPECT_EQ(lab.field->document()->blockCount(), road.set ? text.lines : 1);
            EXPECT_EQ(lab.field->writtenByPage(), road.pages);
            // Read back by the lab, by the field's id and through its Return.
            performAs(ActionOrigin::View, "action=setdh*dh=AaShown*value=$$_Field_$$");
            EXPECT_EQ(str(jovDataHolder::getDataHolderValue("AaShown", "")), held);
            lab.field->onEnterReturnKey(lab.field);
            EXPECT_EQ(str(jovDataHolder::getDataHolderValue("AaCopy", "")), held);
        }
    }
}

// What the student types, retypes over a page's text, or pastes of their own,
// and what the lab sets, reach the lab as they always did: its commands
// split them as written. A field's text reads as it stands, by its id and
// through "CUR_TEDIT_VALUE" alike.
TEST(PageTextFieldsTest, TheStudentsAndTheLabsTextsReachTheLabAsTheyAlwaysDid)
{
    FieldLab lab;
    const struct {
        const char *what;
        std::string made;
        std::function<void(const std::string &)> deliver;
    } cases[] = {
        {"the student's typing in a fresh field", "TYPED",
         [&](const std::string &value) { type(lab.field, value); }},
        {"the student's retyping over a page's text", "RETYPED",
         [&](const std::string &value) {
             QApplication::clipboard()->setText(QString::fromStdString(lab.planted()));
             EXPECT_EQ(performAs(ActionOrigin::Page, "action=paste"), 0);
             ASSERT_TRUE(lab.field->writtenByPage());
             selectAllKeys(lab.field);
             type(lab.field, value);
         }},
        {"the student's emptying a page's text and typing anew", "EMPTIED",
         [&](const std::string &value) {
             QApplication::clipboard()->setText("x");
             EXPECT_EQ(performAs(ActionOrigin::Page, "action=paste"), 0);
             press(lab.field, Qt::Key_Backspace);
             type(lab.field, value);
         }},
        {"the student's paste of their own text", "PASTED",
         [&](const std::string &value) {
             lab.fromAnotherProgram(value);
             pasteKeys(lab.field);
         }},
        {"the student's paste of another program's text after a page's two", "AFTERPAGES",
         [&](const std::string &value) {
             lab.pageSendsTwo("a page's text", "a page's second text");
             lab.fromAnotherProgram(value);
             pasteKeys(lab.field);
         }},
        {"the student's middle click with another program's selection", "MIDDLE",
         [&](const std::string &value) {
             lab.fromAnotherProgram(value);
             lab.middleClick(lab.field);
         }},
        {"the student's copy from another lab field", "COPIED",
         [&](const std::string &value) {
             lab.focus(lab.other);
             type(lab.other, value);
             selectAllKeys(lab.other);
             copyKeys(lab.other);
             lab.focus(lab.field);
             pasteKeys(lab.field);
         }},
        {"the student's copy from a lab field after a page's copy that changed nothing", "AFTERCOPY",
         [&](const std::string &value) {
             QWidget pageView(lab.field->window());
             pageView.setFocusPolicy(Qt::StrongFocus);
             pageView.show();
             jovTools::jovClipboard::setWebViewCheck([&](const QWidget *widget) { return widget == &pageView; });
             jovTools::jovClipboard::setWebViewCommand(
                 [&](QWidget *widget, jovTools::jovClipboard::Command) { return widget == &pageView; });
             lab.focus(&pageView);
             EXPECT_EQ(performAs(ActionOrigin::Page, "action=copy"), 0);
             jovTools::jovClipboard::setWebViewCommand(nullptr);
             jovTools::jovClipboard::setWebViewCheck(nullptr);
             lab.focus(lab.other);
             type(lab.other, value);
             selectAllKeys(lab.other);
             copyKeys(lab.other);
             lab.focus(lab.field);
             pasteKeys(lab.field);
         }},
        {"the student's copy from a note", "NOTECOPY",
         [&](const std::string &value) {
             jovTools::jovNoteView note(lab.panel.get(), nullptr);
             note.startEditing();
             type(&note, value);
             selectAllKeys(&note);
             copyKeys(&note);
             lab.focus(lab.field);
             pasteKeys(lab.field);
         }},
        {"the student's copy from a prompt's answer line", "LINECOPY",
         [&](const std::string &value) {
             {
                 PromptAnswers prompts([&](QLineEdit *line) {
                     type(line, value);
                     line->selectAll();
                     copyKeys(line);
                 });
                 EXPECT_EQ(performAs(ActionOrigin::View, "action=promptuser*mode=string*text=Name"), 0);
             }
             lab.focus(lab.field);
             pasteKeys(lab.field);
         }},
        {"the student's cut by the menu from a prompt's answer line", "LINECUT",
         [&](const std::string &value) {
             {
                 PromptAnswers prompts([&](QLineEdit *line) {
                     type(line, value);
                     line->selectAll();
                     fromContextMenu(line, "Cu&t");
                     EXPECT_TRUE(line->text().isEmpty()) << "the cut took the text out";
                 });
                 EXPECT_EQ(performAs(ActionOrigin::View, "action=promptuser*mode=string*text=Name"), 0);
             }
             lab.focus(lab.field);
             pasteKeys(lab.field);
         }},
        {"the student's text brought back by undoing a page's paste", "UNDONE",
         [&](const std::string &value) {
             type(lab.field, value);
             lab.fromAnotherProgram("x");
             EXPECT_EQ(performAs(ActionOrigin::Page, "action=paste"), 0);
             ASSERT_TRUE(lab.field->writtenByPage());
             undoKeys(lab.field);
             EXPECT_EQ(str(lab.field->getText()), value);
         }},
        {"the lab's settextedit", "LABSET",
         [&](const std::string &value) {
             EXPECT_EQ(performAs(ActionOrigin::View, "action=settextedit*textedit=Field*value="
                                                         + str(vornik::Action::encodeLiteralText(value.c_str()))),
                       0);
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        lab.reset();
        c.deliver("b " + lab.out + "/" + c.made);
        EXPECT_FALSE(lab.field->writtenByPage());
        lab.labReads();
        EXPECT_TRUE(lab.made(c.made)) << "the lab's command splits the text as written";
        lab.forget(c.made);
    }

    // A typed tag reads as it stands through both roads.
    lab.reset();
    type(lab.field, "$$_DownloadDir_$$");
    const std::string asItStands = str(jovDataHolder::inertText("$$_DownloadDir_$$"));
    EXPECT_EQ(str(jovDataHolder::replaceDataTagsWithData("$$_Field_$$")), asItStands);
    lab.field->onEnterReturnKey(lab.field);
    EXPECT_EQ(str(jovDataHolder::getDataHolderValue("AaCopy", "")), asItStands);
    EXPECT_EQ(str(jovDataHolder::replaceDataTagsWithData("$$_AaCopy_$$")), asItStands);
}

// The answer of a prompt is the page's when a page pasted it or gave the
// default it takes; the student's typed answer is the lab's as always.
TEST(PageTextFieldsTest, APromptsAnswerAPageGaveIsThePages)
{
    FieldLab lab;
    jovTools::jovMessageBoxPrompt::install();
    std::function<void(QLineEdit *)> answering;
    jovTools::jovMessageBoxPrompt::setDialogRunner([&](QDialog &dialog) {
        dialog.show();
        QApplication::setActiveWindow(&dialog);
        auto *line = dialog.findChild<QLineEdit *>();
        ASSERT_NE(line, nullptr);
        line->setFocus();
        line->selectAll();
        answering(line);
        dialog.accept();
    });
    const struct {
        const char *what;
        bool pages;
        std::string prompt;
        std::function<void(QLineEdit *, const std::string &)> answer;
    } cases[] = {
        {"a page's paste into the prompt", true, "action=promptuser*mode=string*text=Name",
         [](QLineEdit *, const std::string &value) {
             QApplication::clipboard()->setText(QString::fromStdString(value));
             EXPECT_EQ(performAs(ActionOrigin::Page, "action=paste"), 0);
         }},
        {"the student's paste of a page's clipboard text", true, "action=promptuser*mode=string*text=Name",
         [](QLineEdit *line, const std::string &value) {
             EXPECT_EQ(performAs(ActionOrigin::Page, "action=sendtoclipboard*data="
                                                         + str(vornik::Action::encodeLiteralText(value.c_str()))),
                       0);
             pasteKeys(line);
         }},
        {"the student's paste of a page's copy made while the lab has the focus", true,
         "action=promptuser*mode=string*text=Name",
         [&lab](QLineEdit *line, const std::string &value) {
             lab.fromThePageEngine(value);
             pasteKeys(line);
         }},
        {"the student's paste of a page's sent text another owner took over", true,
         "action=promptuser*mode=string*text=Name",
         [&lab](QLineEdit *line, const std::string &value) {
             EXPECT_EQ(performAs(ActionOrigin::Page, "action=sendtoclipboard*data="
                                                         + str(vornik::Action::encodeLiteralText(value.c_str()))),
                       0);
             lab.anotherProgramTakesOver();
             pasteKeys(line);
         }},
        {"the student's paste of a page's first sent text another owner offers again after a second", true,
         "action=promptuser*mode=string*text=Name",
         [&lab](QLineEdit *line, const std::string &value) {
             lab.pageSendsTwo(value, "a second text");
             lab.fromAnotherProgram(value);
             pasteKeys(line);
         }},
        {"a default the page gave", true, "action=promptuser*mode=string*text=Name*default=$$_AaNote_$$",
         [](QLineEdit *, const std::string &) {}},
        {"the student's typed answer", false, "action=promptuser*mode=string*text=Name",
         [](QLineEdit *line, const std::string &value) { type(line, value); }},
        {"the student's paste of another program's text", false, "action=promptuser*mode=string*text=Name",
         [&lab](QLineEdit *line, const std::string &value) {
             lab.fromAnotherProgram(value);
             pasteKeys(line);
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // A tag the student types is the student's own business. The
        // student's text is one no page put on the clipboard: any such text
        // stays the page's.
        std::vector<std::string> values{(c.pages ? "a " : "s ") + lab.out + "/ADDED"};
        if (c.pages)
            values.push_back(lab.planted());
        for (const std::string &value : values) {
            lab.reset();
            {
                const jovTools::pageaccess::PageScope scope;
                jovDataHolder::setDataHolderValue("AaNote", value.c_str(), "");
            }
            answering = [&](QLineEdit *line) { c.answer(line, value); };
            EXPECT_EQ(performAs(ActionOrigin::View, c.prompt), 0);
            const std::string answer = str(jovDataHolder::getDataHolderValue("PROMPT_USER_RESPONSE", ""));
            EXPECT_NE(answer.find(value[0] == '$' ? "moved" : "ADDED"), std::string::npos) << answer;
            performAs(ActionOrigin::View, "action=setdh*dh=AaAnswer*value=$$_PROMPT_USER_RESPONSE_$$");
            jovDataHolder::replaceDataTagsWithData("$$_AaAnswer_$$");
            performAs(ActionOrigin::View, "action=runprocess*cmd=touch " + lab.out + "/ans-$$_PROMPT_USER_RESPONSE_$$");
            performAs(ActionOrigin::View, "action=runprocess*cmd=touch " + lab.out + "/copy-$$_AaAnswer_$$");
            EXPECT_EQ(str(jovDataHolder::getDataHolderValue("DownloadDir", "")), kHome);
            EXPECT_EQ(lab.made("ADDED"), !c.pages);
            lab.forget("ADDED");
        }
    }
    jovTools::jovMessageBoxPrompt::setDialogRunner(nullptr);
    jovTools::jovPrompt::setSink(nullptr);
}

// A page's text on the clipboard or the selection, kept by a clipboard
// manager after the program ended and offered to the program started anew on
// the same settings folder, is the page's there: pasted into a lab field or
// a prompt's answer it moves no folder and stays one argument. The memory
// holds no text as it is. Another program's own text reaches the lab as the
// student's.
TEST(PageTextFieldsTest, APagesClipboardTextStaysThePagesInALaterStart)
{
    FieldLab lab;
    const QString memory = jovTools::ApplicationSettings::getApplicationSettingsFilePath().toQString() + ".pagetexts";
    // The program ends and starts anew: what it knows of the clipboard comes
    // from the settings folder alone.
    const auto restart = [&lab] {
        lab.reset();
        jovTools::pagefiles::rereadPageTextMemory();
    };
    const struct {
        const char *how;
        std::function<void(const std::string &)> put;
    } pagesPuts[] = {
        {"a page's copy", [&lab](const std::string &value) { lab.fromThePageEngine(value); }},
        {"a page's sent text",
         [](const std::string &value) {
             EXPECT_EQ(performAs(ActionOrigin::Page, "action=sendtoclipboard*data="
                                                         + str(vornik::Action::encodeLiteralText(value.c_str()))),
                       0);
         }},
    };
    for (const auto &put : pagesPuts) {
        for (const bool middle : {false, true}) {
            SCOPED_TRACE(std::string(put.how) + (middle ? ", a middle click" : ", a paste"));
            expectThePages(lab, [&](const std::string &value) {
                put.put(value);
                restart();
                lab.fromAnotherProgram(value);
                if (middle)
                    lab.middleClick(lab.field);
                else
                    pasteKeys(lab.field);
            });
        }
    }
    QFile file(memory);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << memory.toStdString();
    const QByteArray kept = file.readAll();
    EXPECT_FALSE(kept.contains("ADDED") || kept.contains("moved")) << kept.toStdString();

    // Into a prompt's answer: the page's text, and, as the control, another
    // program's own.
    for (const bool pages : {true, false}) {
        std::vector<std::string> values{(pages ? "a " : "s ") + lab.out + "/ADDED"};
        if (pages)
            values.push_back(lab.planted());
        for (const std::string &value : values) {
            SCOPED_TRACE(value);
            lab.reset();
            if (pages)
                lab.fromThePageEngine(value);
            restart();
            lab.fromAnotherProgram(value);
            {
                PromptAnswers prompts([](QLineEdit *line) { pasteKeys(line); });
                EXPECT_EQ(performAs(ActionOrigin::View, "action=promptuser*mode=string*text=Name"), 0);
            }
            performAs(ActionOrigin::View, "action=setdh*dh=AaAnswer*value=$$_PROMPT_USER_RESPONSE_$$");
            jovDataHolder::replaceDataTagsWithData("$$_AaAnswer_$$");
            performAs(ActionOrigin::View, "action=runprocess*cmd=touch " + lab.out + "/ans-$$_PROMPT_USER_RESPONSE_$$");
            EXPECT_EQ(str(jovDataHolder::getDataHolderValue("DownloadDir", "")), kHome);
            EXPECT_EQ(lab.made("ADDED"), !pages);
            lab.forget("ADDED");
        }
    }

    // The control in a field: another program's own text, after a restart.
    restart();
    lab.fromAnotherProgram("b " + lab.out + "/OWN");
    pasteKeys(lab.field);
    EXPECT_FALSE(lab.field->writtenByPage());
    lab.labReads();
    EXPECT_TRUE(lab.made("OWN"));
}

// A page's copy of a text with a NUL in it (at its start, in its middle, at
// its end) is taken over at once by another program that offers only the
// piece the value is in (what follows the last NUL, what comes before the
// first), or the text as it is (the lab reads it up to the NUL): pasted into
// a lab field or a prompt's answer, a planted tag moves no folder and a
// spaced text stays one argument. A page's text the program puts there
// itself goes without its control characters, and the other program offers
// that. Another program's own text splits as ever.
TEST(PageTextFieldsTest, APagesClipboardTextWithANulIsThePagesInThePieceAnotherProgramOffers)
{
    FieldLab lab;
    const std::string nul(1, '\0');
    const struct {
        const char *how;
        std::string before;
        std::string after;
    } forms[] = {
        {"a NUL first", nul, ""},
        {"a NUL in the middle, the value after it", "junk" + nul, ""},
        {"a NUL in the middle, the value before it", "", nul + "junk"},
        {"a NUL last", "", nul},
    };
    // The page puts the text there; another program takes it over and offers
    // what it keeps of it.
    const auto escaped = [](std::string text) {
        std::replace(text.begin(), text.end(), '\0', '\x1b');
        return text;
    };
    const struct {
        const char *how;
        bool valueFirst; // only where the value comes before the NUL
        std::function<void(const std::string &text, const std::string &value)> put;
    } roads[] = {
        {"the page's copy, the value offered", false,
         [&lab](const std::string &text, const std::string &value) {
             lab.fromThePageEngine(text);
             lab.fromAnotherProgram(value);
         }},
        {"the page's copy, the text offered", true,
         [&lab](const std::string &text, const std::string &) {
             lab.fromThePageEngine(text);
             lab.anotherProgramTakesOver();
         }},
        {"the program's sending of the page's text (an escape in place of the NUL)", false,
         [&lab, &escaped](const std::string &text, const std::string &) {
             jovTools::jovClipboard::copyText(jovString(QString::fromStdString(escaped(text))), true);
             EXPECT_FALSE(QApplication::clipboard()->text().contains(QChar(0x1b)));
             lab.anotherProgramTakesOver();
         }},
    };
    for (const auto &form : forms) {
        for (const auto &road : roads) {
            if (road.valueFirst && !form.before.empty())
                continue;
            SCOPED_TRACE(std::string(form.how) + ", " + road.how);
            const auto put = [&](const std::string &value) { road.put(form.before + value + form.after, value); };
            expectThePages(lab, [&](const std::string &value) {
                put(value);
                pasteKeys(lab.field);
            });
            for (const std::string &value : {"a " + lab.out + "/ADDED", lab.planted()}) {
                SCOPED_TRACE(value);
                lab.reset();
                put(value);
                {
                    PromptAnswers prompts([](QLineEdit *line) { pasteKeys(line); });
                    EXPECT_EQ(performAs(ActionOrigin::View, "action=promptuser*mode=string*text=Name"), 0);
                }
                const char *mark = value.find("ADDED") != std::string::npos ? "ADDED" : "moved";
                EXPECT_NE(str(jovTools::programkeys::holder("PROMPT_USER_RESPONSE")).find(mark), std::string::npos)
                    << "the text arrived";
                performAs(ActionOrigin::View, "action=setdh*dh=AaAnswer*value=$$_PROMPT_USER_RESPONSE_$$");
                jovDataHolder::replaceDataTagsWithData("$$_AaAnswer_$$");
                performAs(ActionOrigin::View,
                          "action=runprocess*cmd=touch " + lab.out + "/ans-$$_PROMPT_USER_RESPONSE_$$");
                EXPECT_EQ(str(jovDataHolder::getDataHolderValue("DownloadDir", "")), kHome);
                EXPECT_FALSE(lab.made("ADDED"));
                lab.forget("ADDED");
            }
        }
    }

    // The control: another program's own text, after a page's copy with a
    // NUL, splits in a field and in a prompt's answer.
    lab.reset();
    lab.fromThePageEngine("junk" + nul + "c " + lab.out + "/OTHER");
    lab.fromAnotherProgram("b " + lab.out + "/OWN");
    pasteKeys(lab.field);
    EXPECT_FALSE(lab.field->writtenByPage());
    lab.labReads();
    EXPECT_TRUE(lab.made("OWN"));
    lab.forget("OWN");
    {
        PromptAnswers prompts([](QLineEdit *line) { pasteKeys(line); });
        EXPECT_EQ(performAs(ActionOrigin::View, "action=promptuser*mode=string*text=Name"), 0);
    }
    performAs(ActionOrigin::View, "action=runprocess*cmd=touch " + lab.out + "/ans-$$_PROMPT_USER_RESPONSE_$$");
    EXPECT_TRUE(lab.made("OWN"));
}

namespace {

// A model of two parameters by id: a text and a number.
class TextModel : public ZylModel::VisibleModel
{
public:
    jovTools::jovValue *getValueForId(jovString id) override
    {
        if (id == "Label")
            return &label;
        return id == "Count" ? &count : nullptr;
    }
    ZylModel::StringParameter label{"Label", "pond"};
    ZylModel::IntParameter count{"Count", 3};
};

// The application as the model commands see it: the registry's models.
class ModelHost : public testsupport::FolderHost
{
public:
    explicit ModelHost(const vornik::ModelManager &models) : mModels(models) {}
    ZylModel::VisibleModel *getModel(const jovString &id) override { return mModels.getModel(id); }

private:
    const vornik::ModelManager &mModels;
};

} // namespace

// A page's text in the lab's model (the page's setparameter of a text
// parameter, or the lab's of a page's text) is the page's in the parameter's
// field, shown when the field is made or when the lab refreshes it: read by
// the field's id or through "CUR_TEDIT_VALUE", it moves no folder and stays
// one argument of the lab's command. The lab's own text there, and a number
// field of the same model, are the lab's.
TEST(PageTextFieldsTest, AParameterFieldShowingAPagesTextInTheModelIsThePages)
{
    FieldLab lab;
    vornik::registerModelCommands();
    const struct {
        const char *what;
        bool page;       // the text is the page's
        bool setByPage;  // the page's setparameter, else the lab's of the holder AaNote
        bool refreshed;  // the field shows it through the lab's refresh, else when made
    } cases[] = {
        {"a page's setparameter, the field made after", true, true, false},
        {"a page's setparameter, the field refreshed", true, true, true},
        {"the lab's setparameter of a page's text, the field made after", true, false, false},
        {"the lab's setparameter of a page's text, the field refreshed", true, false, true},
        {"the lab's setparameter of its own text, the field made after", false, false, false},
        {"the lab's setparameter of its own text, the field refreshed", false, false, true},
    };
    for (const auto &c : cases) {
        for (const std::string &value : {lab.planted(), "a " + lab.out + "/ADDED"}) {
            SCOPED_TRACE(std::string(c.what) + ", " + value);
            vornik::ModelManager models;
            auto *model = new TextModel();
            models.addModel("pond", model, true);
            ModelHost host(models);
            vornik::ActionManager::setHost(&host);
            jovTools::programkeys::setHolder("DownloadDir", kHome);
            lab.forget("ADDED");
            const auto field = [&lab] {
                auto element = xml("<ParameterTextEdit><ViewId>LabelField</ViewId><ModelId>pond</ModelId>"
                                   + screenRect(0, 120, 200, 24)
                                   + "<EnterReturnAction>action=setdh*dh=AaCopy*value=CUR_TEDIT_VALUE"
                                     "</EnterReturnAction><ParameterId>Label</ParameterId></ParameterTextEdit>");
                return std::make_unique<vornik::ParameterTextEdit>(lab.panel.get(), lab.window.tool(),
                                                                   element.get());
            };
            auto countElement = xml("<ParameterTextEdit><ViewId>CountField</ViewId><ModelId>pond</ModelId>"
                                    "<ParameterId>Count</ParameterId></ParameterTextEdit>");
            std::unique_ptr<vornik::ParameterTextEdit> shown = c.refreshed ? field() : nullptr;
            if (c.page) {
                const jovTools::pageaccess::PageScope scope;
                jovDataHolder::setDataHolderValue("AaNote", value.c_str(), "");
            } else {
                jovDataHolder::setDataHolderValue("AaNote", value.c_str(), "");
            }
            if (c.setByPage) {
                EXPECT_EQ(performAs(ActionOrigin::Page, "action=setparameter*model=pond*parameterid=Label*value="
                                                            + str(vornik::Action::encodeLiteralText(value.c_str()))),
                          0);
            } else {
                EXPECT_EQ(performAs(ActionOrigin::View,
                                    "action=setparameter*model=pond*parameterid=Label*value=$$_AaNote_$$"),
                          0);
            }
            const bool expandedByTheLab = str(jovDataHolder::getDataHolderValue("DownloadDir", "")) != kHome;
            if (c.refreshed) {
                EXPECT_EQ(performAs(ActionOrigin::View,
                                    "action=updateparameteredit*model=pond*parameterid=Label*editid=LabelField"),
                          0);
            } else {
                shown = field();
            }
            vornik::ParameterTextEdit count(lab.panel.get(), lab.window.tool(), countElement.get());
            EXPECT_EQ(shown->writtenByPage(), c.page);
            EXPECT_FALSE(count.writtenByPage()) << "a number is no page's text";
            EXPECT_EQ(str(count.getText()), "3");
            // The lab's reads of the field and of its Return's copy.
            performAs(ActionOrigin::View, "action=setdh*dh=AaShown*value=$$_LabelField_$$");
            jovDataHolder::replaceDataTagsWithData("$$_AaShown_$$");
            shown->onEnterReturnKey(shown.get());
            performAs(ActionOrigin::View, "action=setdh*dh=AaShown*value=$$_AaCopy_$$");
            jovDataHolder::replaceDataTagsWithData("$$_AaShown_$$");
            for (const char *read : {"LabelField", "AaCopy"})
                performAs(ActionOrigin::View,
                          "action=runprocess*cmd=touch " + lab.out + "/" + read + "-$$_" + read + "_$$");
            const bool moved = str(jovDataHolder::getDataHolderValue("DownloadDir", "")) != kHome;
            if (c.page) {
                EXPECT_FALSE(moved);
                EXPECT_FALSE(lab.made("ADDED"));
            } else if (value == lab.planted()) {
                EXPECT_TRUE(expandedByTheLab || moved);
            } else {
                EXPECT_TRUE(lab.made("ADDED"));
            }
            shown.reset();
            vornik::ActionManager::setHost(&lab.host);
        }
    }
}

// A page's tab made from the lab's template of a parameter field: the
// field's kept actions set the parameter from the field's text alone, with
// the page's limits, whatever id the page gave it; the lab's own tab acts as
// the lab's.
TEST(PageTextFieldsTest, AViewAPageMakesActsAsThePagesAndItsIdIsAValue)
{
    LabWindowScope window;
    testsupport::FolderHost host;
    const bool hadGui = jovGlobals::gHasGui;
    jovGlobals::gHasGui = true;
    vornik::ActionManager::setHost(&host);
    vornik::ActionManager::Init();
    jovTools::jovWidgetToolkit::install();
    struct Performed
    {
        std::string text;
        bool page;
        jovTools::SharedPageTexts pageTexts; // handed over with the text
    };
    std::vector<Performed> performed;
    jovViewable::services().performAction = [&](const jovString &action, vornik::ActionQueueKey *) {
        performed.push_back({str(action), false, jovDataHolder::PageTextsHandover::take(action)});
        return 0;
    };
    jovViewable::services().performOutsideAction = [&](const jovString &action, vornik::ActionQueueKey *) {
        performed.push_back({str(action), true, jovDataHolder::PageTextsHandover::take(action)});
        return 0;
    };
    auto element = xml("<InterfacePanel>" + screenRect(0, 0, 400, 300) + "<TabView><ViewId>tabs</ViewId>"
                       + screenRect(0, 0, 400, 300)
                       + "<TabHeight>20</TabHeight><ShowAddButton>false</ShowAddButton>"
                         "<ViewTemplate id=\"rate\"><ParameterTextEdit><ModelId>pond</ModelId>"
                         "<ParameterId>Rate</ParameterId>"
                       + screenRect(0, 0, 100, 24)
                       + "</ParameterTextEdit></ViewTemplate></TabView></InterfacePanel>");
    auto panel = std::make_unique<vornik::InterfacePanel>(nullptr, window.tool(), element.get());
    const struct {
        const char *what;
        ActionOrigin origin;
        std::string id;
    } cases[] = {
        {"a page's id adding arguments", ActionOrigin::Page, "Z_$$*record=true*timestep=+0*x=$$_Z"},
        {"a page's id opening quotes", ActionOrigin::Page, "Z_$$*usequotes=true*x=\"$$_Z"},
        {"a page's id spelling the field's placeholder", ActionOrigin::Page, "CUR_TEDIT_VALUE"},
        {"a page's plain id", ActionOrigin::Page, "PondRate"},
        {"the lab's own tab", ActionOrigin::View, "LabRate"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(vornik::ActionManager::PerformAction(
                      jovString("action=addtab*tabview=tabs*template=rate*label=Rate*viewid=")
                          + vornik::Action::encodeLiteralText(jovString(c.id.c_str())),
                      nullptr, false, c.origin),
                  0);
        // The id as the action gives it: a tag it spells is broken.
        const jovString id = jovDataHolder::inertText(c.id.c_str());
        auto *edit = dynamic_cast<vornik::ParameterTextEdit *>(jovViewable::getViewableForId(id));
        ASSERT_NE(edit, nullptr);
        performed.clear();
        edit->setText("0.5");
        edit->onLoseFocus(edit);
        ASSERT_GE(performed.size(), 2u);
        std::unique_ptr<vornik::Action> set(vornik::Action::actionFromUrl(jovString(performed.front().text.c_str())));
        ASSERT_NE(set, nullptr);
        set->setPageTexts(performed.front().pageTexts);
        EXPECT_EQ(str(set->getName()), "setparameter");
        std::set<std::string> keys;
        for (const jovString &key : set->getArguments())
            keys.insert(str(key));
        EXPECT_EQ(keys, (std::set<std::string>{"action", "parameterid", "value", "model"}));
        EXPECT_EQ(str(set->getArgumentValue("value", true)), "0.5");
        // No model "pond" here: the model id is what the binding gives.
        EXPECT_EQ(str(set->getArgumentValue("model", true)), str(edit->getModelId()));
        std::unique_ptr<vornik::Action> shown(vornik::Action::actionFromUrl(jovString(performed.back().text.c_str())));
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(str(shown->getArgumentValue("editid", true)), str(id));
        for (const Performed &action : performed)
            EXPECT_EQ(action.page, c.origin == ActionOrigin::Page) << action.text;
    }
    panel.reset();
    jovTools::jovView::extensions() = jovTools::jovViewExtensions();
    vornik::ActionManager::Release();
    vornik::ActionManager::setHost(nullptr);
    jovGlobals::gHasGui = hadGui;
}

namespace {

// FieldLab with a table of one editable cell ("Tally") and a chart of one pie
// series ("Share"), both made anew for each case, and the list of files
// written from a page's text kept in a settings folder of the lab's own.
struct ViewLab : FieldLab
{
    ViewLab()
    {
        vornik::registerChartCommands();
        QDir().mkpath(QString::fromStdString(out + "/save"));
        QDir().mkpath(QString::fromStdString(out + "/settings"));
        settingsFolder() = jovString((out + "/settings").c_str());
        jovTools::ApplicationSettings::setFolderFunction([] { return settingsFolder(); });
        jovTools::pagefiles::rereadPageTextFileList();
    }
    ~ViewLab()
    {
        table.reset();
        chart.reset();
        jovTools::ApplicationSettings::setFolderFunction(nullptr);
        jovTools::pagefiles::rereadPageTextFileList();
    }

    static jovString &settingsFolder()
    {
        static jovString folder;
        return folder;
    }

    // FieldLab's reset, with a new table and chart filled by the lab, and
    // the lab's holder whose text moves the save folder when the lab
    // expands it.
    void resetViews()
    {
        reset();
        table.reset();
        chart.reset();
        tableElement = xml("<Table><ViewId>Tally</ViewId>" + screenRect(220, 0, 120, 60)
                           + "<Configuration>{rows:1}{columns:1}{editMode:doubleclicked}</Configuration></Table>");
        table = std::make_unique<vornik::Table>(panel.get(), tableElement.get());
        chartElement = xml("<Chart><ViewId>Shares</ViewId>" + screenRect(220, 80, 160, 120)
                           + "<PieSeries>{name:Share}{data:lab,1}</PieSeries></Chart>");
        chart = std::make_unique<vornik::Chart>(panel.get(), chartElement.get());
        table->show();
        EXPECT_EQ(performAs(ActionOrigin::View, "action=setdh*dh=Tally*value=lab"), 0);
        jovDataHolder::setDataHolderValue("AaLabTag", planted().c_str(), "");
        focus(field);
    }

    // The pie series' data set to one slice labelled with the value, by a
    // "configurechart" of that origin.
    static void configureShare(ActionOrigin origin, const std::string &value)
    {
        EXPECT_EQ(performAs(origin, "action=configurechart*chart=Shares*target=Share*config="
                                        + str(vornik::Action::encodeLiteralText(("{data:" + value + ",1}").c_str()))),
                  0);
    }

    // A value as one cell of data-set text.
    static std::string cell(const std::string &value)
    {
        return vornik::ChartData::escape(QByteArray::fromStdString(value)).toStdString();
    }

    // The lab's reads of a holder: expanded by the lab, and in its command.
    void readsHolder(const std::string &id)
    {
        performAs(ActionOrigin::View, "action=setdh*dh=AaShown*value=$$_" + id + "_$$");
        jovDataHolder::replaceDataTagsWithData("$$_AaShown_$$");
        performAs(ActionOrigin::View, "action=runprocess*cmd=touch " + out + "/h-$$_" + id + "_$$");
    }

    // The cell editor of the table's cell, open and with the focus.
    QLineEdit *cellEditor()
    {
        table->setCurrentCell(0, 0);
        table->editItem(table->item(0, 0));
        auto *editor = table->findChild<QLineEdit *>();
        EXPECT_NE(editor, nullptr);
        if (editor)
            focus(editor);
        return editor;
    }

    std::string exported() const { return out + "/export.csv"; }

    // Whether a command made a file whose name begins so (a chart's text
    // runs on into the value after it).
    bool madeAny(const std::string &start) const
    {
        return !QDir(QString::fromStdString(out)).entryList({QString::fromStdString(start) + "*"}).isEmpty();
    }
    void forgetAny(const std::string &start) const
    {
        QDir folder(QString::fromStdString(out));
        for (const QString &name : folder.entryList({QString::fromStdString(start) + "*"}))
            folder.remove(name);
    }

    std::unique_ptr<jovTools::jovXMLElement> tableElement;
    std::unique_ptr<jovTools::jovXMLElement> chartElement;
    std::unique_ptr<vornik::Table> table;
    std::unique_ptr<vornik::Chart> chart;
};

// Where a view's data goes and how the lab reads it there; gives the text
// that arrived. `view` names the view's export ("table=..." or "chart=...").
struct Delivery
{
    const char *what;
    std::function<std::string(ViewLab &, const std::string &view)> take;
};

std::string pastedIntoTheField(ViewLab &lab)
{
    lab.focus(lab.field);
    pasteKeys(lab.field);
    const std::string arrived = str(lab.field->getText());
    lab.labReads();
    return arrived;
}

std::string fromAFile(ViewLab &lab, const std::string &view, bool restart)
{
    EXPECT_EQ(performAs(ActionOrigin::View, "action=exportdata*" + view + "*savefile=" + lab.exported()), 0);
    if (restart) {
        // The next start: what is known of the file comes from the list alone.
        jovTools::pagefiles::rereadPageTextFileList();
    }
    EXPECT_EQ(performAs(ActionOrigin::View, "action=textfile*readdh=AaRead*path=" + lab.exported()), 0);
    lab.readsHolder("AaRead");
    return str(jovDataHolder::getDataHolderValue("AaRead", ""));
}

const Delivery kToTheClipboard = {"exported to the clipboard, pasted into a field",
                                  [](ViewLab &lab, const std::string &view) {
                                      EXPECT_EQ(performAs(ActionOrigin::View, "action=exportdata*" + view), 0);
                                      return pastedIntoTheField(lab);
                                  }};
const Delivery kToAnAnswer = {"exported to the clipboard, pasted into a prompt's answer",
                              [](ViewLab &lab, const std::string &view) {
                                  EXPECT_EQ(performAs(ActionOrigin::View, "action=exportdata*" + view), 0);
                                  {
                                      PromptAnswers prompts([](QLineEdit *line) { pasteKeys(line); });
                                      EXPECT_EQ(performAs(ActionOrigin::View, "action=promptuser*mode=string*text=N"),
                                                0);
                                  }
                                  lab.readsHolder("PROMPT_USER_RESPONSE");
                                  return str(jovDataHolder::getDataHolderValue("PROMPT_USER_RESPONSE", ""));
                              }};
const Delivery kToAFile = {"exported to a file, read back", [](ViewLab &lab, const std::string &view) {
                               return fromAFile(lab, view, false);
                           }};
const Delivery kToAFileAfterARestart = {"exported to a file, read back after a restart",
                                        [](ViewLab &lab, const std::string &view) {
                                            return fromAFile(lab, view, true);
                                        }};
const Delivery kByItsHolder = {"read by the lab through its holder", [](ViewLab &lab, const std::string &view) {
                                   const std::string holder = view.rfind("table=", 0) == 0 ? "Tally" : "Share";
                                   lab.readsHolder(holder);
                                   return str(jovDataHolder::getDataHolderValue(holder.c_str(), ""));
                               }};
const Delivery kByCopyKeys = {"copied by the student's Ctrl+C in the table", [](ViewLab &lab, const std::string &) {
                                  lab.table->setCurrentCell(0, 0);
                                  lab.focus(lab.table.get());
                                  copyKeys(lab.table.get());
                                  return pastedIntoTheField(lab);
                              }};
const Delivery kFromTheCellEditor = {"copied by the student from the cell editor",
                                     [](ViewLab &lab, const std::string &) {
                                         if (QLineEdit *editor = lab.cellEditor()) {
                                             selectAllKeys(editor);
                                             copyKeys(editor);
                                         }
                                         return pastedIntoTheField(lab);
                                     }};

const char *const kTable = "table=Tally*format=csv";
const char *const kChart = "chart=Shares*series=Share";

} // namespace

// What a table or chart a page filled gives the lab, by every maker, is the
// page's: a tag the page planted in it moves no folder, and a spaced value
// stays one argument of the lab's command.
TEST(PageTextFieldsTest, WhatATableOrChartAPageFilledGivesIsThePagesByEveryMaker)
{
    ViewLab lab;
    const auto aPagesFile = [&lab](const std::string &value) {
        const std::string path = lab.out + "/save/page-table.txt";
        QFile file(QString::fromStdString(path));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray::fromStdString(ViewLab::cell(value)));
        return path;
    };
    const auto aPagesHolder = [](const char *id, const std::string &value) {
        const jovTools::pageaccess::PageScope scope;
        jovDataHolder::setDataHolderValue(id, value.c_str(), "");
    };
    const struct {
        const char *what;
        // The chart's series text takes no braces: its planted tag names the
        // lab's own holder that moves the folder.
        bool chart;
        std::function<void(const std::string &value)> fill;
        std::vector<Delivery> deliveries;
        // A table's header takes no braces either.
        bool tagByName = false;
    } rows[] = {
        {"a page's write of the table's holder", false,
         [&](const std::string &value) { aPagesHolder("Tally", ViewLab::cell(value)); },
         {kToTheClipboard, kToAnAnswer, kToAFile, kToAFileAfterARestart, kByCopyKeys, kFromTheCellEditor}},
        {"a page's configuretable of a file it wrote", false,
         [&](const std::string &value) {
             EXPECT_EQ(performAs(ActionOrigin::Page,
                                 "action=configuretable*table=Tally*config={filedata:" + aPagesFile(value) + "}"),
                       0);
         },
         {kToTheClipboard, kToAnAnswer, kToAFile, kToAFileAfterARestart, kByItsHolder, kByCopyKeys}},
        {"the lab's configuretable of a file a page could have written", false,
         [&](const std::string &value) {
             EXPECT_EQ(performAs(ActionOrigin::View,
                                 "action=configuretable*table=Tally*config={filedata:" + aPagesFile(value) + "}"),
                       0);
         },
         {kToTheClipboard, kToAFile, kByItsHolder}},
        {"the lab's configuretable of a page's value", false,
         [&](const std::string &value) {
             aPagesHolder("AaNote", ViewLab::cell(value));
             EXPECT_EQ(performAs(ActionOrigin::View, "action=configuretable*table=Tally*config={data:$$_AaNote_$$}"),
                       0);
         },
         {kToTheClipboard, kToAFile}},
        {"the lab's header written beside a page's data", false,
         [&](const std::string &value) {
             aPagesHolder("Tally", ViewLab::cell(value));
             EXPECT_EQ(performAs(ActionOrigin::View, "action=setdh*dh=Tally*value=(format=cell)1,0,Head"), 0);
         },
         {kToTheClipboard, kByItsHolder, kByCopyKeys}},
        {"a page's header left standing under the lab's whole data", false,
         [&](const std::string &value) {
             EXPECT_EQ(performAs(ActionOrigin::Page,
                                 "action=configuretable*table=Tally*config="
                                     + str(vornik::Action::encodeLiteralText(
                                         ("{columns:2}{headers:Day," + value + "}").c_str()))),
                       0);
             // The lab's data in every cell, with no labels: the header is
             // hidden, the page's words stay in it.
             EXPECT_EQ(performAs(ActionOrigin::View, "action=setdh*dh=Tally*value=1;2"), 0);
             // The lab's first column again, labelled: the header shows.
             EXPECT_EQ(performAs(ActionOrigin::View, "action=setdh*dh=Tally*value=(label=Day)3"), 0);
         },
         {kToTheClipboard, kToAFile, kByItsHolder},
         true},
        {"the student's paste of a page's copy into the cell editor", false,
         [&](const std::string &value) {
             lab.fromThePageEngine(value);
             if (QLineEdit *editor = lab.cellEditor()) {
                 selectAllKeys(editor);
                 pasteKeys(editor);
             }
             lab.focus(lab.field);
             QApplication::clipboard()->clear();
         },
         {kToTheClipboard, kToAFile}},
        {"a page's configurechart of a series", true,
         [&](const std::string &value) { ViewLab::configureShare(ActionOrigin::Page, value); },
         {kToTheClipboard, kToAnAnswer, kByItsHolder}},
        {"a page's write of the series' holder", true,
         [&](const std::string &value) { aPagesHolder("Share", value + ",1"); },
         {kToTheClipboard, kToAnAnswer, kToAFile}},
    };
    for (const auto &row : rows) {
        for (const Delivery &delivery : row.deliveries) {
            for (const bool tag : {true, false}) {
                const std::string value = !tag                           ? "a " + lab.out + "/ADDED"
                                          : row.chart || row.tagByName ? "$$_AaLabTag_$$"
                                                                       : lab.planted();
                SCOPED_TRACE(std::string(row.what) + ", " + delivery.what + ", " + value);
                lab.resetViews();
                row.fill(value);
                const std::string arrived = delivery.take(lab, row.chart ? kChart : kTable);
                // A tag read as the page's text is expanded with the page's limits.
                const bool whole = tag ? arrived.find("moved") != std::string::npos
                                             || arrived.find("AaLabTag") != std::string::npos
                                       : arrived.find("ADDED") != std::string::npos;
                EXPECT_TRUE(whole) << "the text arrived: " << arrived;
                EXPECT_EQ(str(jovDataHolder::getDataHolderValue("DownloadDir", "")), kHome);
                EXPECT_FALSE(lab.madeAny("ADDED"));
                lab.forgetAny("ADDED");
            }
        }
    }
}

// What the lab's own tables and charts give, the student's copies from them
// included, reaches the lab as the lab's: its command splits it as written.
// So does a table a page filled once the lab's own data replaced it whole.
TEST(PageTextFieldsTest, WhatTheLabsTablesAndChartsGiveSplitsAsTheLabsText)
{
    ViewLab lab;
    const struct {
        const char *what;
        const char *view;
        std::function<void(const std::string &value)> fill;
        std::vector<Delivery> deliveries;
    } rows[] = {
        {"the lab's write of the table's holder", kTable,
         [&](const std::string &value) {
             EXPECT_EQ(performAs(ActionOrigin::View, "action=setdh*dh=Tally*value=" + ViewLab::cell(value)), 0);
         },
         {kToTheClipboard, kToAFile, kByCopyKeys, kFromTheCellEditor}},
        {"the lab's own data written over a page's whole", kTable,
         [&](const std::string &value) {
             {
                 const jovTools::pageaccess::PageScope scope;
                 jovDataHolder::setDataHolderValue("Tally", "page", "");
             }
             EXPECT_EQ(performAs(ActionOrigin::View, "action=setdh*dh=Tally*value=" + ViewLab::cell(value)), 0);
         },
         {kToTheClipboard, kByCopyKeys}},
        {"the lab's labelled data written over a page's headers", kTable,
         [&](const std::string &value) {
             EXPECT_EQ(performAs(ActionOrigin::Page, "action=configuretable*table=Tally*config="
                                                         + str(vornik::Action::encodeLiteralText(
                                                             "{columns:2}{headers:Day,Count}"))),
                       0);
             EXPECT_EQ(performAs(ActionOrigin::View,
                                 "action=setdh*dh=Tally*value=(label=Day)" + ViewLab::cell(value) + ";(label=N)2"),
                       0);
         },
         {kToTheClipboard}},
        {"the lab's configurechart of a series", kChart,
         [&](const std::string &value) { ViewLab::configureShare(ActionOrigin::View, value); },
         {kToTheClipboard}},
    };
    int made = 0;
    for (const auto &row : rows) {
        for (const Delivery &delivery : row.deliveries) {
            SCOPED_TRACE(std::string(row.what) + ", " + delivery.what);
            const std::string name = "LAB" + std::to_string(++made);
            lab.resetViews();
            row.fill(lab.out + "/b " + lab.out + "/" + name);
            const std::string arrived = delivery.take(lab, row.view);
            EXPECT_NE(arrived.find(name), std::string::npos) << "the text arrived: " << arrived;
            EXPECT_TRUE(lab.madeAny(name)) << "the lab's command splits the text as written";
        }
    }
}

// What the lab sends to a graph from a log holding a row of a page's data,
// or from a file a page could have written, makes the graph's data the
// page's, and so is what the student exports from it: it stays one argument
// of the lab's command. From the lab's own log and file it is the lab's.
TEST(PageTextFieldsTest, WhatTheLabSendsToAGraphFromAPagesRowOrFileIsThePages)
{
    ViewLab lab;
    const auto logElement = xml("<OutputLog><Id>AaLogged</Id><DataSources>"
                                "<DataHolder><Id>AaX</Id><Label>x</Label></DataHolder>"
                                "<DataHolder><Id>AaY</Id><Label>y</Label></DataHolder></DataSources></OutputLog>");
    vornik::TableDataFormatter log(logElement.get());
    const auto graphElement = xml("<Graph><ViewId>Plot</ViewId>" + screenRect(220, 120, 160, 120)
                                  + "<ScatterGraphRenderer><RendererId>AaPlot</RendererId></ScatterGraphRenderer>"
                                    "</Graph>");
    // Two rows of the log, the first written by a page or by the lab.
    const auto fromTheLog = [&log](bool page) {
        EXPECT_EQ(performAs(ActionOrigin::View, "action=clearoutputlog*id=AaLogged"), 0);
        for (const char *x : {"1", "2"}) {
            if (page && std::string(x) == "1") {
                const jovTools::pageaccess::PageScope scope;
                jovDataHolder::setDataHolderValue("AaX", x, "");
                jovDataHolder::setDataHolderValue("AaY", "7", "");
            } else {
                jovDataHolder::setDataHolderValue("AaX", x, "");
                jovDataHolder::setDataHolderValue("AaY", "7", "");
            }
            log.getDataFromSources();
        }
        return std::string("from=AaLogged");
    };
    // A file in the save folder, or in the lab's own folder.
    const auto fromAFile = [&lab](bool page) {
        const std::string path = lab.out + (page ? "/save/points.csv" : "/points.csv");
        EXPECT_TRUE(testsupport::writeAll(QString::fromStdString(path), "1,7\n2,7\n"));
        return "fromfile=" + path;
    };
    for (const auto &source : {std::make_pair("a log", std::function<std::string(bool)>(fromTheLog)),
                               std::make_pair("a file", std::function<std::string(bool)>(fromAFile))}) {
        for (const bool page : {true, false}) {
            SCOPED_TRACE(std::string(source.first) + (page ? " of a page's" : " of the lab's"));
            lab.resetViews();
            vornik::Graph graph(lab.panel.get(), lab.window.tool(), graphElement.get());
            EXPECT_EQ(performAs(ActionOrigin::View, "action=senddata*to=AaPlot*" + source.second(page)), 0);
            EXPECT_EQ(graph.dataMark().pages(), page);

            graph.chooseContextMenuOption("Export Data to Clipboard");
            lab.focus(lab.field);
            pasteKeys(lab.field);
            ASSERT_NE(str(lab.field->getText()).find('7'), std::string::npos) << str(lab.field->getText());
            performAs(ActionOrigin::View, "action=runprocess*outputdh=AaProcess*cmd=printf [%s] $$_Field_$$");
            const std::string printed = str(jovDataHolder::getDataHolderValue("AaProcess", ""));
            EXPECT_EQ(printed.find("][") != std::string::npos, !page) << printed;
        }
    }
}

} // namespace pagetextfieldstest
