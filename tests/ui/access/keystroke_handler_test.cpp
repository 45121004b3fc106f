// The lab's key bindings: loading, replacing, the lab part, and which key
// events the application-wide filter consumes.
#include "AccessTestSupport.h"

#include "ui/access/KeyboardAndSoundConnection.h"
#include "ui/access/KeystrokeHandler.h"
#include "ui/controls/ActionTextEdits.h"
#include "ui/shell/InterfacePanel.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>
#include <QWindow>

namespace keystroketest {

using namespace accesstest;
using labwindowtest::xml;
using vornik::KeystrokeHandler;

namespace {

// The keys argument is pasted in as ready-made markup, so two key() results joined together give
// two keystrokes sharing one action list, and an empty string gives a binding that no key can
// reach.
std::string binding(const std::string &keys, const std::vector<std::string> &values)
{
    std::string text = "<KeystrokeAction>" + keys;
    // The value comes back in the ActionScope record after "setdataholdervalue:", so a distinct
    // value per binding shows which one ran. An empty list adds no Action element at all.
    for (const std::string &value : values)
        text += "<Action>action=setdataholdervalue*id=k*value=" + value + "</Action>";
    return text + "</KeystrokeAction>";
}

std::string key(const char *sequence)
{
    return std::string("<Keystroke>") + sequence + "</Keystroke>";
}

// Whether the filter consumed a press of the key with the modifiers.
bool press(KeystrokeHandler &handler, int keyCode, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
           bool autoRepeat = false, QEvent::Type type = QEvent::KeyPress)
{
    // The filter is called directly, without Qt's event dispatch, so a bare QObject is enough as
    // the receiver and the return value is the filter's own verdict.
    QObject target;
    QKeyEvent event(type, keyCode, modifiers, QString(), autoRepeat);
    return handler.eventFilter(&target, &event);
}

// Answers a fixed value and counts what it is asked.
class NextFilter : public QObject
{
public:
    bool eventFilter(QObject *, QEvent *) override
    {
        // Counted before answering, so a call that is answered false shows up in the count as
        // well.
        ++asked;
        return answer;
    }
    int asked = 0;
    bool answer = false;
};

} // namespace

TEST(KeystrokeHandler, BindingsPerformTheirActionsInOrderAndConsumeTheKey)
{
    ActionScope actions;
    KeystrokeHandler handler(nullptr);
    // The shared pair adds two bindings, Ctrl+N and Shift+X one each, and the entry without a
    // keystroke none, which gives the count of 4 expected below.
    auto root = xml("<Root><KeystrokeActions>" + binding(key("Ctrl+R") + key("F5"), {"a", "b"})
                    + binding(key("Ctrl+N"), {}) + binding("", {"never"}) + binding(key("Shift+X"), {"x"})
                    + "</KeystrokeActions><KeystrokeActions>" + binding(key("Ctrl+Q"), {"second list"})
                    + "</KeystrokeActions></Root>");
    handler.loadActions(root.get());
    // Loading null after a real description must leave the existing bindings alone; the count
    // checked next would otherwise drop.
    handler.loadActions(nullptr);
    EXPECT_EQ(handler.bindingCount(), 4u); // Ctrl+R, F5, Ctrl+N, Shift+X; only the first list is read

    // Two keystrokes share one list.
    EXPECT_TRUE(press(handler, Qt::Key_R, Qt::ControlModifier));
    EXPECT_TRUE(press(handler, Qt::Key_F5));
    // take() hands over what has been recorded and starts afresh, so the check after Ctrl+N sees
    // nothing of these four entries. Both presses run the list in document order: a, b, then a, b
    // again.
    EXPECT_EQ(actions.take(), (Strings{"setdataholdervalue:a", "setdataholdervalue:b", "setdataholdervalue:a",
                                       "setdataholdervalue:b"}));
    // A binding without actions consumes the key and runs nothing.
    EXPECT_TRUE(press(handler, Qt::Key_N, Qt::ControlModifier));
    EXPECT_TRUE(actions.take().empty());
    // Modifiers count exactly as reported.
    EXPECT_FALSE(press(handler, Qt::Key_R));
    EXPECT_FALSE(press(handler, Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier));
    EXPECT_TRUE(press(handler, Qt::Key_X, Qt::ShiftModifier));
    // Ctrl+Q stands in the second KeystrokeActions element, which is not read, so the press passes
    // through.
    EXPECT_FALSE(press(handler, Qt::Key_Q, Qt::ControlModifier));
    // One entry for five presses: the unmodified R, Ctrl+Shift+R and Ctrl+Q were not consumed and
    // must not have run anything either.
    EXPECT_EQ(actions.take(), (Strings{"setdataholdervalue:x"}));
    // Ctrl+N is bound and consumes its key, yet its list is empty. An empty result from this
    // lookup therefore does not mean that the key is free.
    EXPECT_TRUE(handler.getActionsForSequence(QKeySequence("Ctrl+N")).empty());
    EXPECT_EQ(handler.getActionsForSequence(QKeySequence("F5")).size(), 2u);
}

// A bound text the action manager refuses is named with its key.
TEST(KeystrokeHandler, ARefusedTextNamesItsKey)
{
    ActionScope actions;
    KeystrokeHandler handler(nullptr);
    // The star separates arguments, so the value "a*value=b" turns the action text into one with
    // value=a followed by value=b, the contradiction the action manager refuses.
    auto root = xml("<Root><KeystrokeActions>" + binding(key("Ctrl+R"), {"a*value=b"}) + "</KeystrokeActions></Root>");
    handler.loadActions(root.get());
    // Capturing starts after loading, so the message has to come from the key press and not from
    // reading the bindings.
    testing::internal::CaptureStderr();
    // A refused action does not release the key: the binding matched, so the press is still
    // consumed.
    EXPECT_TRUE(press(handler, Qt::Key_R, Qt::ControlModifier));
    const std::string lines = testing::internal::GetCapturedStderr();
    // Searched for within the captured text, so other output on the error stream does not fail the
    // test. The key is named in the form "Ctrl+R".
    EXPECT_NE(lines.find("Action refused: the argument \"value\" is given twice with different values in key "
                         "\"Ctrl+R\"\n"),
              std::string::npos)
        << lines;
    EXPECT_TRUE(actions.take().empty());
}

TEST(KeystrokeHandler, KeypadRepeatsAndReleases)
{
    ActionScope actions;
    NextFilter next;
    // The filter given to the constructor is the one asked about events that the handler does not
    // consume itself.
    KeystrokeHandler handler(&next);
    auto root = xml("<Root><KeystrokeActions>" + binding(key("1"), {"one"}) + "</KeystrokeActions></Root>");
    handler.loadActions(root.get());

    // A keypad digit carries the keypad modifier: not the plain digit.
    EXPECT_FALSE(press(handler, Qt::Key_1, Qt::KeypadModifier));
    // The keypad press matched no binding and was handed on, which is the first of the three calls
    // counted in this test.
    EXPECT_EQ(next.asked, 1);
    EXPECT_TRUE(actions.take().empty());
    // Every repeated press of a held key performs again.
    EXPECT_TRUE(press(handler, Qt::Key_1));
    EXPECT_TRUE(press(handler, Qt::Key_1, Qt::NoModifier, true));
    EXPECT_TRUE(press(handler, Qt::Key_1, Qt::NoModifier, true));
    EXPECT_EQ(actions.take(), (Strings{"setdataholdervalue:one", "setdataholdervalue:one", "setdataholdervalue:one"}));
    // Releases go on to the next filter, whatever it answers.
    next.answer = true;
    // The result is now the next filter's answer: true here although the handler performs nothing
    // for a release, false once the answer is switched back.
    EXPECT_TRUE(press(handler, Qt::Key_1, Qt::NoModifier, false, QEvent::KeyRelease));
    next.answer = false;
    EXPECT_FALSE(press(handler, Qt::Key_1, Qt::NoModifier, false, QEvent::KeyRelease));
    // One keypad press and two releases make 3; the three consumed presses of the plain digit were
    // not passed on.
    EXPECT_EQ(next.asked, 3);
    EXPECT_TRUE(actions.take().empty());
}

TEST(KeystrokeHandler, LaterBindingsReplaceAndANewLabForgetsTheOld)
{
    labwindowtest::LabWindowScope window;
    ActionScope actions;
    vornik::installKeyboardAndSound();
    QObject application;
    // The unique_ptr owns the created handler. The application object is declared before it and so
    // outlives it.
    std::unique_ptr<QObject> made(vornik::appServices().createKeystrokeHandler(&application));
    auto *handler = dynamic_cast<KeystrokeHandler *>(made.get());
    ASSERT_NE(handler, nullptr);
    EXPECT_EQ(KeystrokeHandler::instance(), handler);

    // Ctrl+A is bound in both the first and the second root, Ctrl+B in the first alone, so one
    // load shows replacement and survival side by side.
    auto first = xml("<Root><KeystrokeActions>" + binding(key("Ctrl+A"), {"old"}) + binding(key("Ctrl+B"), {"b"})
                     + "</KeystrokeActions></Root>");
    auto second = xml("<Root><KeystrokeActions>" + binding(key("Ctrl+A"), {"new"}) + "</KeystrokeActions></Root>");
    auto otherLab = xml("<Root><KeystrokeActions>" + binding(key("Ctrl+C"), {"c"}) + "</KeystrokeActions></Root>");

    // Finds the lab part by its name and runs clear before load, so that a new lab starts without
    // the bindings of the previous one.
    auto runPart = [](vornik::LabContext &lab) {
        for (const vornik::LabPart &part : vornik::LabParts::list()) {
            if (part.name == "keystrokes") {
                part.clear(lab);
                part.load(lab);
            }
        }
    };
    vornik::LabContext lab;
    // The order of the roots decides which binding wins: the second is loaded later, so its Ctrl+A
    // takes the place of "old".
    lab.roots = {first.get(), second.get()};
    runPart(lab);
    EXPECT_TRUE(press(*handler, Qt::Key_A, Qt::ControlModifier));
    EXPECT_TRUE(press(*handler, Qt::Key_B, Qt::ControlModifier));
    // A single entry for Ctrl+A shows that the later list replaces the earlier one and is not
    // appended to it.
    EXPECT_EQ(actions.take(), (Strings{"setdataholdervalue:new", "setdataholdervalue:b"}));

    // A fresh context with another root stands for opening a different lab. The same handler
    // object is kept and only its bindings change.
    vornik::LabContext next;
    next.roots = {otherLab.get()};
    runPart(next);
    EXPECT_FALSE(press(*handler, Qt::Key_A, Qt::ControlModifier));
    EXPECT_FALSE(press(*handler, Qt::Key_B, Qt::ControlModifier));
    EXPECT_TRUE(press(*handler, Qt::Key_C, Qt::ControlModifier));
    EXPECT_EQ(actions.take(), (Strings{"setdataholdervalue:c"}));

    // Installed on the application, a bound key never reaches the widget.
    struct KeyWidget : QWidget
    {
        void keyPressEvent(QKeyEvent *) override { ++presses; }
        int presses = 0;
    } widget;
    // A filter on the application object sees an event before its receiver does, and returning
    // true ends the delivery there.
    qApp->installEventFilter(handler);
    QKeyEvent bound(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier);
    QKeyEvent unbound(QEvent::KeyPress, Qt::Key_D, Qt::ControlModifier);
    QCoreApplication::sendEvent(&widget, &bound);
    QCoreApplication::sendEvent(&widget, &unbound);
    qApp->removeEventFilter(handler);
    EXPECT_EQ(actions.take(), (Strings{"setdataholdervalue:c"}));
    // Ctrl+D is unbound and arrives at the widget; Ctrl+C was consumed, so the count is 1 and not
    // 2.
    EXPECT_EQ(widget.presses, 1);
    // Destroying the handler must also clear the pointer that instance() returns, or later callers
    // would reach a deleted object.
    made.reset();
    EXPECT_EQ(KeystrokeHandler::instance(), nullptr);
    vornik::uninstallKeyboardAndSound();
}

// A bound key starts its actions as a button's click does: the field of its
// window being typed in is left first, once, whether the press reaches the
// window (as the platform delivers it) or the field.
TEST(KeystrokeHandler, ABoundKeyFirstLeavesTheFieldBeingTypedIn)
{
    labwindowtest::LabWindowScope window;
    ActionScope actions;
    // Forwards actions performed through the viewable services to the action manager, ignoring the
    // queue key, so that the field's own action is recorded along with the key's.
    jovTools::jovViewable::services().performAction = [](const jovString &action, vornik::ActionQueueKey *) {
        return vornik::ActionManager::PerformAction(action, nullptr, false, vornik::ActionOrigin::Program);
    };
    KeystrokeHandler handler(nullptr);
    auto root = xml("<Root><KeystrokeActions>" + binding(key("F5"), {"grow"}) + "</KeystrokeActions></Root>");
    handler.loadActions(root.get());
    // CUR_TEDIT_VALUE stands for the field's text when the lose-focus action runs: after typing
    // 0.7 the record reads "setdataholdervalue:0.7".
    auto element = xml("<InterfacePanel>" + labwindowtest::screenRect(0, 0, 200, 40)
                       + "<ActionTextEdit><ViewId>Field</ViewId><NumOnly>true</NumOnly>"
                         "<LoseFocusAction>action=setdataholdervalue*id=f*value=CUR_TEDIT_VALUE</LoseFocusAction>"
                       + labwindowtest::screenRect(0, 0, 60, 24) + "</ActionTextEdit></InterfacePanel>");
    vornik::InterfacePanel panel(nullptr, window.tool(), element.get());
    auto *field = dynamic_cast<vornik::ActionTextEdit *>(jovTools::jovViewable::getViewableForId("Field"));
    ASSERT_NE(field, nullptr);
    panel.show();
    // A widget has the keyboard focus only while its window is the active one, so hasFocus() below
    // depends on this call.
    QApplication::setActiveWindow(&panel);
    // The native window exists once the panel has been shown. It serves as the receiver in the
    // first case, so a null handle must stop the test here.
    ASSERT_NE(panel.windowHandle(), nullptr);
    qApp->installEventFilter(&handler);

    struct Case
    {
        const char *typed;
        QObject *receiver;
    };
    for (const Case &c : {Case{"0.7", panel.windowHandle()}, Case{"25", field}}) {
        field->setFocus();
        // Selecting everything makes the typing replace the text of the previous case; otherwise
        // "25" would be added to "0.7".
        field->selectAll();
        for (const char *typed = c.typed; *typed; ++typed) {
            // Digits are offset from Key_0, so '7' becomes Key_7, and the point has its own code.
            // The character is also passed as the event's text, which is what a text edit inserts.
            QKeyEvent event(QEvent::KeyPress, *typed == '.' ? Qt::Key_Period : Qt::Key_0 + (*typed - '0'),
                            Qt::NoModifier, QString(QChar::fromLatin1(*typed)));
            QCoreApplication::sendEvent(field, &event);
        }
        ASSERT_TRUE(field->hasFocus());
        QKeyEvent bound(QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier);
        QCoreApplication::sendEvent(c.receiver, &bound);
        // The order matters: the typed value is applied before the key's action runs, so that
        // action can already work with the new value.
        EXPECT_EQ(actions.take(), (Strings{std::string("setdataholdervalue:") + c.typed, "setdataholdervalue:grow"}));
        EXPECT_FALSE(field->hasFocus());
        EXPECT_EQ(str(field->getText()), c.typed);
        // The field has lost the focus by now, so a second press finds nothing to leave, even when
        // the field itself is the receiver.
        QCoreApplication::sendEvent(c.receiver, &bound);
        EXPECT_EQ(actions.take(), Strings{"setdataholdervalue:grow"}) << "nothing is left to apply";
    }
    // The handler is a local object and must be off the application before it goes out of scope.
    qApp->removeEventFilter(&handler);
}

} // namespace keystroketest
