// The access-menu panel on the real web engine with the shared page of the
// demo's assets: it covers the main window while a menu is open, shows the
// menu (labels with quotes included), passes the keys the controller leaves
// to the page, consumes Tab, and receives the typed text back through the
// page bridge.
#include "WebTestSupport.h"

#include "jovTools/ui/jovSpeech.h"
#include "ui/access/AccessMenuController.h"
#include "ui/access/AccessMenuHtmlPanel.h"
#include "ui/access/AccessMenuItem.h"
#include "ui/access/AccessMenus.h"
#include "ui/shell/MainFrame.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>

using jovTools::jovString;
using vornik::AccessMenuController;
using vornik::AccessMenuHtmlPanel;
using vornik::AccessMenuItem;

namespace webtest {
namespace {

// Copies a file of the source tree into a test folder. Returns false when the source cannot be
// opened, in which case nothing is written, or when the write fails.
bool copySource(const QString &relative, const QString &to)
{
    QFile file(QStringLiteral(VORNIK_SOURCE_DIR "/") + relative);
    return file.open(QIODevice::ReadOnly) && writeFile(to, file.readAll());
}

class SilentEngine : public jovTools::jovSpeechEngine
{
public:
    void say(const QString &) override {}
    void stop() override {}
    void pause() override {}
    void resume() override {}
    QStringList voiceNames() const override { return {"test"}; }
    QString currentVoiceName() const override { return "test"; }
    void selectVoice(int) override {}
};

class WebAccessMenuTest : public ::testing::Test
{
protected:
    // The order matters: the environment comes first because the page and script are copied into
    // its folder, and both makers are set before GetAccessMenuController is asked for the panel. A
    // failed copy returns early and leaves panel null.
    static void SetUpTestSuite()
    {
        env = new WebEnvironment();
        for (const char *file : {"sharedassets/html/AccessMenu.html", "sharedassets/js/clientBridge.js"})
            ASSERT_TRUE(copySource(QString("labs/") + file, env->base + "/labs/" + file));
        vornik::registerAccessMenuCommands();
        // Spoken texts are not listened to here; no engine speaks them.
        jovTools::jovSpeech::setEngineMaker([] { return new SilentEngine(); });
        vornik::MainFrame *frame = vornik::MainFrame::getMainFrame();
        frame->resize(700, 500);
        frame->show();
        AccessMenuController::setControllerMaker([frame] { return new AccessMenuHtmlPanel(frame); });
        // The cast gives null if the controller is of another class; SetUp then fails each test
        // instead of letting it use a null panel.
        panel = dynamic_cast<AccessMenuHtmlPanel *>(AccessMenuController::GetAccessMenuController());
    }
    static void TearDownTestSuite()
    {
        AccessMenuController::ClearAccessMenus();
        AccessMenuController::setControllerMaker(nullptr);
        vornik::MainFrame::release();
        // Carries out the deletions posted with deleteLater now, while the environment still
        // exists.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        panel = nullptr;
        jovTools::jovSpeech::release();
        jovTools::jovSpeech::setEngineMaker(nullptr);
        delete env;
        env = nullptr;
    }
    void SetUp() override
    {
        ASSERT_TRUE(panel);
        // The two typeof results are joined, so "functionobject" means that the page's
        // configureMenu and the bridge's vornik object are both there. Keys and menus sent earlier
        // could meet a half-loaded page.
        ASSERT_TRUE(waitFor([] { return script("typeof configureMenu + typeof vornik") == "functionobject"; }));
    }
    void TearDown() override
    {
        if (panel->activeMenu())
            panel->closeMenu();
    }

    static QString script(const QString &text) { return runScript(panel->page(), text); }
    // Sends a key press, without a release, straight to the panel. The handler has run when this
    // returns, but what the page does with the key comes later, so page results are waited for.
    static void key(int code, const QString &text = QString(), Qt::KeyboardModifiers held = Qt::NoModifier)
    {
        QKeyEvent event(QEvent::KeyPress, code, held, text);
        QCoreApplication::sendEvent(panel, &event);
    }
    // Joins the texts of all matching elements with "|", so one comparison checks their number,
    // order and content. The selector goes between single quotes and must not contain one.
    static QString shown(const char *selector)
    {
        return script(QString("Array.from(document.querySelectorAll('%1')).map(function (e) { return e.textContent; })"
                              ".join('|')")
                          .arg(selector));
    }
    static bool shows(const char *selector, const QString &text)
    {
        return waitFor([&] { return shown(selector) == text; }, 5000);
    }

    static WebEnvironment *env;
    static AccessMenuHtmlPanel *panel;
};

WebEnvironment *WebAccessMenuTest::env = nullptr;
AccessMenuHtmlPanel *WebAccessMenuTest::panel = nullptr;

} // namespace

TEST_F(WebAccessMenuTest, ThePanelCoversTheWindowAndShowsTheMenuWithQuotesInItsLabels)
{
    EXPECT_EQ(panel->getCurrentUrl(),
              jovString(QString("file://" + env->base + "/labs/sharedassets/html/AccessMenu.html")));
    EXPECT_FALSE(panel->isVisible());
    // The parts are separated by "##": the first becomes the title, the others the entries.
    AccessMenuItem menu(jovString("It's \"here\"##Bob's file##a\\b"), nullptr, vornik::ActionOrigin::View);
    AccessMenuController::SetActiveMenu(&menu, "Bob's file");
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->geometry(), panel->parentWidget()->rect());
    EXPECT_TRUE(shows("#title", "It's \"here\""));
    EXPECT_TRUE(shows(".entry", "Bob's file|a\\b"));
    EXPECT_TRUE(shows(".entry.selected", "Bob's file"));

    key(Qt::Key_Down);
    // The index changes at once in the panel; the page's highlight follows later and is polled
    // for.
    EXPECT_EQ(panel->selectedIndex(), 1);
    EXPECT_TRUE(shows(".entry.selected", "a\\b"));
    key(Qt::Key_Tab); // goes nowhere
    EXPECT_EQ(panel->selectedIndex(), 1);
    key(Qt::Key_Escape);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(panel->activeMenu(), nullptr);
}

TEST_F(WebAccessMenuTest, TypedTextComesBackThroughThePageBridgeExactly)
{
    // The parentheses make the entry editable. They are shown in the label, but the typed value
    // starts without "Al".
    AccessMenuItem menu(jovString("Your name##(Al)"), nullptr, vornik::ActionOrigin::View);
    AccessMenuController::SetActiveMenu(&menu, jovString());
    ASSERT_TRUE(shows(".entry", "(Al)"));
    const QString typed = "a*b_[c]?&'";
    // The character travels in the event's text; the key code is Key_A for everything but the
    // asterisk.
    for (const QChar c : typed)
        key(c == '*' ? Qt::Key_Asterisk : Qt::Key_A, QString(c));
    ASSERT_TRUE(waitFor([&] { return menu.entry(0)->value == jovString(typed); }, 5000))
        << str(menu.entry(0)->value);
    EXPECT_EQ(panel->selectedIndex(), 0);

    // Left, Right and Backspace on the editable entry reach the page.
    key(Qt::Key_Left);
    // From the end, two steps left put the caret before "&", so Backspace removes "?". Right
    // passes "&", Tab does nothing, and "z" lands before the final quote.
    key(Qt::Key_Left);
    key(Qt::Key_Backspace);
    key(Qt::Key_Right);
    key(Qt::Key_Tab);
    key(Qt::Key_Z, "z");
    const QString edited = "a*b_[c]&z'";
    ASSERT_TRUE(waitFor([&] { return menu.entry(0)->value == jovString(edited); }, 5000))
        << str(menu.entry(0)->value);

    // Ctrl+V and Shift+Insert paste the clipboard's text in one line; other
    // keys held with Control type nothing.
    QGuiApplication::clipboard()->setText("pond\r\n2");
    key(Qt::Key_V, "\x16", Qt::ControlModifier);
    key(Qt::Key_A, "\x01", Qt::ControlModifier);
    key(Qt::Key_Insert, QString(), Qt::ShiftModifier);
    // The caret stands after "z", so both pastes land before the quote. The line break "\r\n"
    // becomes one space, and Ctrl+A adds nothing between them.
    const QString pasted = "a*b_[c]&zpond 2pond 2'";
    ASSERT_TRUE(waitFor([&] { return menu.entry(0)->value == jovString(pasted); }, 5000))
        << str(menu.entry(0)->value);
    EXPECT_TRUE(panel->activeMenu());
    key(Qt::Key_Return);
    EXPECT_EQ(panel->activeMenu(), nullptr);
    // Return closes the menu and leaves the entry's edited value in this holder.
    EXPECT_EQ(jovTools::jovDataHolder::getDataHolderValue("AccessMenuResult", ""), jovString(pasted));
}

} // namespace webtest
