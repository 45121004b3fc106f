// Access menus: items from definitions, elements and folders; the controller
// (selection, moving in the tree, choosing, closing, keys, speech, the
// paused queues) through a small concrete controller; the named menus; the
// modal spoken prompts; "accessmenu" and the accessible "promptuser".
#include "LabWindowTestSupport.h"
#include "FolderHost.h"

#include "action/Action.h"
#include "action/ActionManager.h"
#include "action/ActionOrigin.h"
#include "action/Commands.h"
#include "jovTools/events/Listener.h"
#include "jovTools/files/ApplicationSettings.h"
#include "jovTools/files/jovPageFiles.h"
#include "jovTools/ui/jovClipboard.h"
#include "jovTools/ui/jovSpeech.h"
#include "jovTools/values/jovDataHolder.h"
#include "jovTools/values/jovPageAccess.h"
#include "jovTools/values/jovProperty.h"
#include "ui/access/AccessMenuController.h"
#include "ui/access/AccessMenuHtmlPanel.h"
#include "ui/access/AccessMenuItem.h"
#include "ui/access/AccessMenus.h"
#include "ui/commands/MessageCommands.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>

namespace accessmenutest {

using namespace labwindowtest;
using vornik::AccessMenuController;
using vornik::AccessMenuItem;
// Who gives a menu: the lab window, or a page.
constexpr vornik::ActionOrigin kLab = vornik::ActionOrigin::View;
constexpr vornik::ActionOrigin kPage = vornik::ActionOrigin::Page;

namespace {

// Records what it is asked to say; every text ends at once when stopped.
class SayingEngine : public jovTools::jovSpeechEngine
{
public:
    explicit SayingEngine(std::vector<std::string> *said) : mSaid(said) {}
    void say(const QString &text) override { mSaid->push_back(text.toStdString()); }
    void stop() override {}
    void pause() override {}
    void resume() override {}
    QStringList voiceNames() const override { return {QStringLiteral("test")}; }
    QString currentVoiceName() const override { return QStringLiteral("test"); }
    void selectVoice(int) override {}

private:
    // Not owned. It points at the fixture's list, so the speech service has to be released before
    // the fixture goes; TearDown does that.
    std::vector<std::string> *mSaid;
};

// The controller with a plain widget in place of the page.
class TestController : public AccessMenuController
{
public:
    // Keeps just the titles, in the order the controller asked for them, so a test can tell which
    // menus were sent to be shown.
    void configureForMenu(AccessMenuItem *item) override { configured.push_back(str(item->label)); }
    // The widget is a member, so it lives as long as the controller. Tests read its visibility to
    // see whether the menu is on screen.
    QWidget *getWidget() override { return &widget; }

    QWidget widget;
    std::vector<std::string> configured;
};

// Counts from its construction on, so a test has to declare it before the key press that closes
// the menu.
class ClosedEvents : public jovTools::Listener
{
public:
    ClosedEvents() { registerAsListener("AccessMenuClosed", "ALL_MODELS"); }
    void listen(ListenerEvent, void *) override { ++count; }
    int count = 0;
};

// An item that tells when it goes.
class WatchedItem : public AccessMenuItem
{
public:
    // The flag belongs to the test and has to outlive the item, which may be destroyed long after
    // the call that replaced it.
    WatchedItem(const char *definition, bool *gone)
        : AccessMenuItem(jovString(definition), nullptr, kLab), mGone(gone)
    {
    }
    ~WatchedItem() override { *mGone = true; }

private:
    bool *mGone;
};

std::string holder(const char *name)
{
    return str(jovTools::jovDataHolder::getDataHolderValue(name, ""));
}

void setHolder(const char *name, const char *value)
{
    jovTools::jovDataHolder::setDataHolderValue(name, value, "");
}

// Lists the direct entries in menu order. Entries of submenus are not included.
std::vector<std::string> labels(const AccessMenuItem *menu)
{
    std::vector<std::string> out;
    for (const auto &entry : menu->entries)
        out.push_back(str(entry->label));
    return out;
}

// Gives the texts as the parser stored them, so "action=x++y=1" in a definition reads
// "action=x*y=1" here.
std::vector<std::string> texts(const std::vector<vornik::KeptAction> &list)
{
    std::vector<std::string> out;
    for (const vornik::KeptAction &action : list)
        out.push_back(str(action.text()));
    return out;
}

// Creates a file of one byte. It makes no folders, so the parent must exist already; otherwise
// opening fails and the result is false.
bool writeFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write("x") == 1;
}

// The offscreen platform cannot raise windows or grab the keyboard, and says so.
void quietOffscreenNotes(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (message.startsWith(QLatin1String("This plugin does not support")))
        return;
    // Other messages are still printed, so real Qt warnings stay visible in the test output.
    qt_message_output(type, context, message);
}

// Runs the step on the next turn of the event loop (inside a prompt's wait).
void later(std::function<void()> step)
{
    // A prompt blocks until its menu closes, so the step has to be queued before the prompt is
    // called. Key presses written after the call would come too late to answer it.
    QTimer::singleShot(0, std::move(step));
}

// Sets up a real action manager, speech that is recorded in a list, and a controller whose page is
// a plain widget. These are global to the program, so TearDown has to undo each of them, or the
// next test would start with this one's state.
class AccessMenuTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        previousHandler = qInstallMessageHandler(&quietOffscreenNotes);
        hadGui = jovGlobals::gHasGui;
        jovGlobals::gHasGui = true; // the interface performer is made only with a window system
        vornik::ActionManager::Init();
        vornik::registerAccessMenuCommands();
        vornik::registerMessageCommands();
        // Any speech service left over is released before the maker is set, so that the next one
        // is built with the recording engine.
        jovTools::jovSpeech::release();
        jovTools::jovSpeech::setEngineMaker([this] { return new SayingEngine(&said); });
        jovTools::jovProperty::setPropertyValue("speech.enabled", "true");
        // The maker also notes the controller in the fixture. The call that follows has the
        // controller made at once, so press() has one to send keys to before any menu is opened.
        AccessMenuController::setControllerMaker([this] { return controller = new TestController(); });
        AccessMenuController::GetAccessMenuController();
        ASSERT_TRUE(tmp.isValid());
    }
    void TearDown() override
    {
        // The named menus are cleared while the controller still exists. The menus in the
        // fixture's own list go later, with the fixture's members, when no controller is left that
        // could point at them.
        AccessMenuController::ClearAccessMenus();
        delete controller;
        AccessMenuController::setControllerMaker(nullptr);
        // The engine writes into "said", so it is released here, while that list still exists.
        jovTools::jovSpeech::release();
        jovTools::jovSpeech::setEngineMaker(nullptr);
        jovTools::jovProperty::setPropertyValue("speech.enabled", "false");
        jovTools::jovProperty::setPropertyValue("accessible.enabled", "false");
        vornik::ActionManager::Release();
        jovGlobals::gHasGui = hadGui;
        // Data holders outlive a test. An answer left in one could make a later test pass by
        // accident.
        for (const char *name : {"AccessMenuResult", "PROMPT_USER_RESPONSE", "Closed", "Chosen"})
            setHolder(name, "");
        // Restored last, so that the offscreen notes stay quiet while the widget and the other
        // parts are taken down.
        qInstallMessageHandler(previousHandler);
    }

    // Hands the key straight to the controller, without focus or an event loop. The call returns
    // when the key has been handled, so the state can be checked on the next line.
    void press(int key)
    {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        controller->handleKeyPress(&event);
    }
    // Opens a menu built from the definition (kept by the test).
    AccessMenuItem *open(const char *definition, const char *entry = "")
    {
        // The controller is given a plain pointer, so the item is kept until the test ends, also
        // when a second menu is opened over it. An entry name that matches nothing leaves the menu
        // without a selection.
        menus.push_back(std::make_unique<AccessMenuItem>(jovString(definition), nullptr, kLab));
        AccessMenuController::SetActiveMenu(menus.back().get(), entry);
        return menus.back().get();
    }
    std::string lastSaid() const { return said.empty() ? std::string() : said.back(); }
    std::string path(const char *relative) const { return (tmp.path() + "/" + relative).toStdString(); }
    bool paused() const { return vornik::ActionManager::instance()->isPaused(); }
    // The controller's marker is null while no menu is open.
    bool isOpen() const { return controller->openMarker() != nullptr; }

    // Set by the maker and deleted in TearDown.
    TestController *controller = nullptr;
    std::vector<std::string> said;
    std::vector<std::unique_ptr<AccessMenuItem>> menus;
    QTemporaryDir tmp;
    bool hadGui = false;
    QtMessageHandler previousHandler = nullptr;
};

} // namespace

// ---------------------------------------------------------------------------
// items

TEST(AccessMenuItemTest, ADefinitionGivesTitleEntriesActionsAndCloseActions)
{
    // "##" separates the title from the entries, "::" starts an action of an entry, and "++"
    // stands for "*" inside an action. A part that itself begins with "action=" becomes a close
    // action of the menu, not an entry. So this text gives the title T, the entries A and B, and
    // one close action.
    AccessMenuItem menu(jovString("T##A::action=x++y=1##B##action=close++z=1"), nullptr, kLab);
    EXPECT_EQ(str(menu.label), "T");
    ASSERT_EQ(labels(&menu), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(texts(menu.entry(0)->actions), (std::vector<std::string>{"action=x*y=1"}));
    EXPECT_TRUE(menu.entry(1)->actions.empty());
    EXPECT_EQ(texts(menu.closeActions), (std::vector<std::string>{"action=close*z=1"}));
    EXPECT_EQ(menu.entry(0)->parent, &menu);

    struct Case
    {
        const char *definition;
        std::vector<std::string> entries;
    };
    // Blanks around names are cut off. The empty part between "####" is kept as an entry with an
    // empty label, so positions in the definition and in the menu agree.
    const Case cases[] = {
        {"Only a title", {}},
        {" Spaced ## one :: action=a ::action=b ##  two ", {"one", "two"}},
        {"Empty word####(typed)", {"", "(typed)"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.definition);
        AccessMenuItem item(jovString(c.definition), nullptr, kLab);
        EXPECT_EQ(labels(&item), c.entries);
    }
    AccessMenuItem spaced(jovString(" Spaced ## one :: action=a ::action=b ##  two "), nullptr, kLab);
    EXPECT_EQ(str(spaced.label), "Spaced");
    // Each "::" part adds one action, in the order written.
    EXPECT_EQ(texts(spaced.entry(0)->actions), (std::vector<std::string>{"action=a", "action=b"}));
    // An entry is editable when its label both begins with "(" and ends with ")". So "(typed)" and
    // even "()" are editable, and "(x" is not.
    AccessMenuItem typed(jovString("T##(typed)##(x##()"), nullptr, kLab);
    EXPECT_TRUE(typed.entry(0)->isEditable());
    EXPECT_FALSE(typed.entry(1)->isEditable());
    EXPECT_TRUE(typed.entry(2)->isEditable());
}

TEST(AccessMenuItemTest, AnElementGivesItsTextActionsCloseActionsAndNestedItems)
{
    // Three levels: Top holds Inner, and Inner holds Leaf. The brackets in "x=[1]" must survive as
    // written, the Value element is not taken over, and the entry without a Text keeps its place
    // with an empty label.
    auto element = xml("<AccessMenuItem><Text>Top</Text><Action>action=a*x=[1]</Action>"
                       "<CloseAction>action=c</CloseAction><Value>ignored</Value>"
                       "<AccessMenuItem><Text>Inner</Text><AccessMenuItem><Text>Leaf</Text>"
                       "<Action>action=leaf</Action></AccessMenuItem></AccessMenuItem>"
                       "<AccessMenuItem><Action>action=b</Action></AccessMenuItem></AccessMenuItem>");
    AccessMenuItem menu(element.get(), nullptr, kLab);
    EXPECT_EQ(str(menu.label), "Top");
    EXPECT_EQ(texts(menu.actions), (std::vector<std::string>{"action=a*x=[1]"}));
    EXPECT_EQ(texts(menu.closeActions), (std::vector<std::string>{"action=c"}));
    EXPECT_TRUE(menu.value.IsEmpty());
    ASSERT_EQ(labels(&menu), (std::vector<std::string>{"Inner", ""}));
    EXPECT_EQ(labels(menu.entry(0)), (std::vector<std::string>{"Leaf"}));
    EXPECT_EQ(menu.entry(0)->entry(0)->parent, menu.entry(0));
    // top() climbs through the parents, from Leaf over Inner to Top, and not just one step.
    EXPECT_EQ(menu.entry(0)->entry(0)->top(), &menu);
}

TEST_F(AccessMenuTest, AFolderMenuListsByNameAndItsActionsCarryThePathsUnchanged)
{
    ASSERT_TRUE(QDir(tmp.path()).mkpath("beta/inner"));
    ASSERT_TRUE(QDir(tmp.path()).mkpath("Delta"));
    ASSERT_TRUE(writeFile(tmp.path() + "/alpha.txt"));
    ASSERT_TRUE(writeFile(tmp.path() + "/Cat*dog=1&x?_[y].txt"));
    const jovString folder(tmp.path());

    auto menu = AccessMenuItem::createForDirectory(folder, false, kLab);
    ASSERT_TRUE(menu);
    EXPECT_EQ(str(menu->label), tmp.path().toStdString());
    EXPECT_TRUE(menu->folderMenu && menu->folder && !menu->foldersOnly);
    // Files and folders are mixed and sorted without regard to case. Sorting by character code
    // would put "Cat" and "Delta" before "alpha.txt".
    ASSERT_EQ(labels(menu.get()), (std::vector<std::string>{"alpha.txt", "beta", "Cat*dog=1&x?_[y].txt", "Delta"}));
    EXPECT_EQ(str(menu->entry(1)->value), path("beta"));
    EXPECT_TRUE(menu->entry(1)->folder);
    EXPECT_FALSE(menu->entry(0)->folder);

    // A file name with "*", "&" and "?" adds no argument: the chosen path arrives whole.
    for (int index : {0, 2}) {
        // Entries 0 and 2 are the two files. Entry 2 is the hard one: "*dog=1&x?" in its name
        // looks like further arguments of the action.
        ASSERT_EQ(menu->entry(index)->actions.size(), 1u);
        const jovString action = menu->entry(index)->actions[0].text();
        EXPECT_TRUE(action.StartsWith("action=setdh*nopause=true*dh=AccessMenuResult*value=")) << str(action);
        // The first and the last "nopause=" are at the same place, so the text occurs once and the
        // file name has not brought in a second one.
        EXPECT_EQ(action.Find(jovString("nopause=")), action.FindLast(jovString("nopause="))) << str(action);
        vornik::ActionManager::PerformAction(action, nullptr, false, vornik::ActionOrigin::Program);
        EXPECT_EQ(holder("AccessMenuResult"), str(menu->entry(index)->value));
    }
    // A folder's entry opens another menu, while a file's entry stores the answer.
    EXPECT_TRUE(menu->entry(1)->actions[0].text().StartsWith("action=accessmenu*dirpath="));

    auto folders = AccessMenuItem::createForDirectory(folder, true, kLab);
    ASSERT_TRUE(folders);
    // With folders only, the files are left out and a folder can itself be the answer. Its action
    // is therefore "setdh" and not "accessmenu".
    EXPECT_EQ(labels(folders.get()), (std::vector<std::string>{"beta", "Delta"}));
    EXPECT_TRUE(folders->entry(0)->foldersOnly);
    EXPECT_TRUE(folders->entry(0)->actions[0].text().StartsWith("action=setdh"));

    // A path that is a file, or that does not exist, gives no menu at all. Callers have to expect
    // null.
    EXPECT_FALSE(AccessMenuItem::createForDirectory(jovString(path("alpha.txt").c_str()), false, kLab));
    EXPECT_FALSE(AccessMenuItem::createForDirectory(jovString(path("missing").c_str()), false, kLab));
}

// ---------------------------------------------------------------------------
// the controller

TEST_F(AccessMenuTest, AMenuWithoutEntriesSpeaksNothingIgnoresChoicesAndEscapeClosesIt)
{
    ClosedEvents closed;
    // The part after "##" begins with "action=", so it is a close action and the menu has no
    // entries.
    open("Just a title##action=setdh++dh=Closed++value=yes");
    EXPECT_TRUE(isOpen());
    EXPECT_TRUE(controller->widget.isVisible());
    EXPECT_TRUE(paused());
    EXPECT_EQ(controller->configured, (std::vector<std::string>{"Just a title"}));
    EXPECT_TRUE(said.empty());
    // Without a selected entry there is nothing to choose, enter or leave, so these keys must
    // neither close the menu nor fail.
    for (int key : {Qt::Key_Return, Qt::Key_Left, Qt::Key_Right, Qt::Key_Tab})
        press(key);
    EXPECT_TRUE(isOpen());
    EXPECT_EQ(closed.count, 0);
    press(Qt::Key_Up); // no entry: at most the title
    EXPECT_EQ(lastSaid(), "Just a title");

    // Both holders get a value first. Otherwise the check for empty after Escape would pass even
    // if Escape did not clear them.
    setHolder("AccessMenuResult", "old");
    setHolder("PROMPT_USER_RESPONSE", "old");
    press(Qt::Key_Escape);
    EXPECT_FALSE(isOpen());
    EXPECT_FALSE(controller->widget.isVisible());
    EXPECT_FALSE(paused());
    EXPECT_EQ(closed.count, 1);
    EXPECT_EQ(holder("AccessMenuResult"), "");
    EXPECT_EQ(holder("PROMPT_USER_RESPONSE"), "");
    EXPECT_EQ(holder("Closed"), ""); // Escape performs no close actions
}

TEST_F(AccessMenuTest, UpAndDownWrapAroundAndSpeakTheEntries)
{
    // There are three entries, with indexes 0 to 2. Up from 0 wraps to 2, and Down from 2 wraps to
    // 0.
    open("Colours##Red##Green##Blue", "Red");
    EXPECT_EQ(controller->selectedIndex(), 0);
    EXPECT_EQ(lastSaid(), "Red");
    press(Qt::Key_Up);
    EXPECT_EQ(controller->selectedIndex(), 2);
    EXPECT_EQ(lastSaid(), "Blue");
    press(Qt::Key_Down);
    EXPECT_EQ(controller->selectedIndex(), 0);
    EXPECT_EQ(lastSaid(), "Red");
    press(Qt::Key_Down);
    EXPECT_EQ(lastSaid(), "Green");

    said.clear();
    open("Colours##Red##Green##Blue", "Purple");
    // No entry is called Purple, so the index is -1 and the title is spoken instead of an entry.
    // Down then moves from -1 to 0.
    EXPECT_EQ(controller->selectedIndex(), -1);
    EXPECT_EQ(said, (std::vector<std::string>{"Colours"}));
    press(Qt::Key_Down);
    EXPECT_EQ(controller->selectedIndex(), 0);
    EXPECT_EQ(lastSaid(), "Red");

    // One entry: Up and Down keep it and say nothing new.
    open("One##Only", "Only");
    said.clear();
    press(Qt::Key_Up);
    press(Qt::Key_Down);
    EXPECT_EQ(controller->selectedIndex(), 0);
    EXPECT_TRUE(said.empty());
}

TEST_F(AccessMenuTest, SubmenusAreEnteredAndLeftWithTheArrowKeys)
{
    auto element = xml("<AccessMenuItem><Text>Main</Text><AccessMenuItem><Text>File</Text>"
                       "<AccessMenuItem><Text>Open</Text><Action>action=setdh*dh=Chosen*value=open</Action>"
                       "</AccessMenuItem></AccessMenuItem><AccessMenuItem><Text>Help</Text></AccessMenuItem>"
                       "<CloseAction>action=setdh*dh=Closed*value=yes</CloseAction></AccessMenuItem>");
    // The store takes over the new item: it destroys it when it is replaced or cleared, so the
    // test does not delete it.
    AccessMenuController::AddAccessMenu("Main", new AccessMenuItem(element.get(), nullptr, kLab));
    AccessMenuController::SetActiveMenu(AccessMenuController::GetAccessMenu("Main"), "File");
    // An entry that has entries of its own is spoken with the word "menu" after its label.
    EXPECT_EQ(lastSaid(), "File menu");
    press(Qt::Key_Right);
    EXPECT_EQ(str(controller->activeMenu()->label), "File");
    // Entering a submenu selects and speaks its first entry. Leaving it selects the entry it was
    // entered from, here File at index 0.
    EXPECT_EQ(lastSaid(), "Open");
    press(Qt::Key_Left);
    EXPECT_EQ(str(controller->activeMenu()->label), "Main");
    EXPECT_EQ(controller->selectedIndex(), 0);
    EXPECT_EQ(lastSaid(), "File menu");
    press(Qt::Key_Left); // the top menu has no parent
    EXPECT_EQ(str(controller->activeMenu()->label), "Main");

    // Return on a submenu goes into it; on an entry performs its actions,
    // then the close actions of the menu opened first, and closes.
    press(Qt::Key_Return);
    EXPECT_EQ(str(controller->activeMenu()->label), "File");
    press(Qt::Key_Return);
    EXPECT_FALSE(isOpen());
    EXPECT_EQ(holder("Chosen"), "open");
    // The chosen entry lies in File, but the close action belongs to Main, the menu opened first.
    EXPECT_EQ(holder("Closed"), "yes");
    // Open has no action that writes this holder, so the result is the entry's label.
    EXPECT_EQ(holder("AccessMenuResult"), "Open");
}

TEST_F(AccessMenuTest, FolderMenusAreSpokenAndBrowsedUntilAFileIsChosen)
{
    ASSERT_TRUE(QDir(tmp.path()).mkpath("data/2024"));
    ASSERT_TRUE(writeFile(tmp.path() + "/data/counts.csv"));
    ClosedEvents closed;
    // The definition uses "++" where the finished action has "*". Browse opens a folder menu from
    // within the open menu, and the close action must wait until a file is chosen.
    const std::string definition = "Files##Browse::action=accessmenu++dirpath=" + tmp.path().toStdString()
                                   + "##action=setdh++dh=Closed++value=yes";
    open(definition.c_str(), "Browse");
    press(Qt::Key_Return);
    ASSERT_TRUE(controller->activeMenu()->folderMenu);
    EXPECT_EQ(str(controller->activeMenu()->label), tmp.path().toStdString());
    // The label of a folder menu is the full path, but just the folder's last name is spoken.
    EXPECT_EQ(lastSaid(), QDir(tmp.path()).dirName().toStdString() + " directory");
    EXPECT_TRUE(isOpen());
    EXPECT_TRUE(paused());

    // The folder menu opened without a selection, so the first Down lands on its first entry.
    press(Qt::Key_Down);
    EXPECT_EQ(lastSaid(), "data directory");
    press(Qt::Key_Return); // a folder: its menu opens, nothing closes
    EXPECT_EQ(str(controller->activeMenu()->label), path("data"));
    EXPECT_EQ(closed.count, 0);
    // Going into a folder runs the folder entry's action and leaves the close actions alone.
    EXPECT_EQ(holder("Closed"), "");
    press(Qt::Key_Down);
    EXPECT_EQ(lastSaid(), "2024 directory");
    press(Qt::Key_Down);
    EXPECT_EQ(lastSaid(), "counts.csv");
    press(Qt::Key_Left);
    EXPECT_EQ(str(controller->activeMenu()->label), tmp.path().toStdString());
    // The folder has the single entry "data", so Down ends on it whether or not Left kept a
    // selection.
    press(Qt::Key_Down);
    press(Qt::Key_Right);
    EXPECT_EQ(str(controller->activeMenu()->label), path("data"));
    press(Qt::Key_Down);
    press(Qt::Key_Down);
    // Two presses of Down have reached counts.csv, behind the folder 2024. A file ends the
    // browsing: the menu closes, the queues run again and the full path becomes the result.
    press(Qt::Key_Return);
    EXPECT_FALSE(isOpen());
    EXPECT_FALSE(paused());
    EXPECT_EQ(holder("AccessMenuResult"), path("data/counts.csv"));
    // A file's name a page may have chosen: the choice is a page's text.
    ASSERT_NE(jovTools::jovDataHolder::getDataHolder("AccessMenuResult", jovString(), false), nullptr);
    EXPECT_TRUE(jovTools::jovDataHolder::getDataHolder("AccessMenuResult", jovString(), false)->writtenByPage());
    EXPECT_EQ(holder("Closed"), "yes");
    EXPECT_EQ(closed.count, 1);
}

TEST_F(AccessMenuTest, FoldersOnlyMenusChooseFoldersAndDoNotEnterEmptyOnes)
{
    ASSERT_TRUE(QDir(tmp.path()).mkpath("empty"));
    ASSERT_TRUE(QDir(tmp.path()).mkpath("full/inside"));
    // The test owns this menu and the controller merely points at it. It is closed by the final
    // Return, before the pointer's owner goes out of scope.
    std::unique_ptr<AccessMenuItem> menu = AccessMenuItem::createForDirectory(jovString(tmp.path()), true, kLab);
    AccessMenuController::SetActiveMenu(menu.get(), "empty");
    // The folder "empty" has no folder inside, so Right stays where it is instead of showing a
    // menu with nothing in it.
    press(Qt::Key_Right);
    EXPECT_EQ(controller->activeMenu(), menu.get());
    press(Qt::Key_Down);
    press(Qt::Key_Right);
    EXPECT_EQ(str(controller->activeMenu()->label), path("full"));
    EXPECT_TRUE(controller->activeMenu()->foldersOnly);
    // "full" has the single entry "inside", so Up ends on it. Return then chooses that folder,
    // although it is empty: Return chooses a folder where Right would enter it.
    press(Qt::Key_Up);
    press(Qt::Key_Return);
    EXPECT_FALSE(isOpen());
    EXPECT_EQ(holder("AccessMenuResult"), path("full/inside"));
}

TEST_F(AccessMenuTest, NamedMenusAreReplacedAndCleared)
{
    bool firstGone = false;
    bool secondGone = false;
    AccessMenuController::AddAccessMenu("Pond", new WatchedItem("First##a", &firstGone));
    // Adding a menu under a name in use destroys the one before at once, provided it is not open.
    AccessMenuController::AddAccessMenu("Pond", new WatchedItem("Second##b", &secondGone));
    EXPECT_TRUE(firstGone);
    EXPECT_EQ(str(AccessMenuController::GetAccessMenu("Pond")->label), "Second");
    // A null menu is ignored; it does not remove the one stored.
    AccessMenuController::AddAccessMenu("Pond", nullptr);
    EXPECT_EQ(str(AccessMenuController::GetAccessMenu("Pond")->label), "Second");
    EXPECT_EQ(AccessMenuController::GetAccessMenu("Lake"), nullptr);

    // An open menu that is replaced stays until it closes.
    AccessMenuController::SetActiveMenu(AccessMenuController::GetAccessMenu("Pond"), "b");
    // Clearing takes the name away immediately, but the open item is still needed by the
    // controller. Its destruction is put off until Escape closes it.
    AccessMenuController::ClearAccessMenus();
    EXPECT_FALSE(secondGone);
    EXPECT_EQ(AccessMenuController::GetAccessMenu("Pond"), nullptr);
    press(Qt::Key_Escape);
    EXPECT_TRUE(secondGone);
}

TEST_F(AccessMenuTest, InstallingRegistersTheLabPartsTheQuitReleaseAndTheMainMenuMirror)
{
    vornik::installAccessMenus();
    // Set again after installing, so that whatever maker the installation left, a controller made
    // from here on is the test's.
    AccessMenuController::setControllerMaker([this] { return controller = new TestController(); });
    auto mirror = xml("<AccessMenuItem><Text>Main Menu</Text><AccessMenuItem><Text>File</Text>"
                      "<AccessMenuItem><Text>Quit</Text><Action>action=quit</Action></AccessMenuItem>"
                      "</AccessMenuItem></AccessMenuItem>");
    // The tree is handed over. The menu built from it is stored under its Text, "Main Menu", like
    // any named menu.
    vornik::MainFrame::extensions().setMainAccessMenu(std::move(mirror));
    AccessMenuItem *mainMenu = AccessMenuController::GetAccessMenu("Main Menu");
    ASSERT_NE(mainMenu, nullptr);
    EXPECT_EQ(labels(mainMenu), (std::vector<std::string>{"File"}));
    EXPECT_EQ(texts(mainMenu->entry(0)->entry(0)->actions), (std::vector<std::string>{"action=quit"}));

    // The lab's top "AccessMenuItem" elements with a text, after the old ones are gone.
    auto root = xml("<Interface><AccessMenuItem><Text>Pond</Text><AccessMenuItem><Text>Next page</Text>"
                    "</AccessMenuItem></AccessMenuItem><AccessMenuItem><Action>action=x</Action></AccessMenuItem>"
                    "</Interface>");
    vornik::LabContext lab;
    // The context holds plain pointers, so "root" has to stay alive while the parts load from it.
    lab.roots = {root.get()};
    std::vector<std::string> names;
    // Each part is cleared before it is loaded, so menus of the lab before cannot mix with the new
    // ones. Either function may be unset, hence the two tests. The list of names also checks that
    // the menus come before the controller.
    for (const vornik::LabPart &part : vornik::LabParts::list()) {
        if (part.name == "access menus" || part.name == "access menu controller") {
            names.push_back(str(part.name));
            if (part.clear)
                part.clear(lab);
            if (part.load)
                part.load(lab);
        }
    }
    EXPECT_EQ(names, (std::vector<std::string>{"access menus", "access menu controller"}));
    // The main menu lies in the same store as the lab's menus, so clearing for a new lab removes
    // it as well.
    EXPECT_EQ(AccessMenuController::GetAccessMenu("Main Menu"), nullptr);
    ASSERT_NE(AccessMenuController::GetAccessMenu("Pond"), nullptr);
    EXPECT_EQ(labels(AccessMenuController::GetAccessMenu("Pond")), (std::vector<std::string>{"Next page"}));

    // The flag catches a missing registration; without it the loop would pass when it finds no
    // release of that name.
    bool released = false;
    for (const vornik::QuitRelease &release : vornik::QuitReleases::list()) {
        if (release.name == "access menus") {
            EXPECT_EQ(release.order, vornik::quitorder::AccessMenus);
            release.release();
            released = true;
        }
    }
    EXPECT_TRUE(released);
    EXPECT_EQ(AccessMenuController::GetAccessMenu("Pond"), nullptr);

    // Installing filled lists and hooks that belong to the whole program. They are emptied here
    // because TearDown does not do it.
    vornik::LabParts::clear();
    vornik::QuitReleases::reset();
    vornik::MainFrame::extensions() = vornik::MainFrameExtensions();
    jovTools::jovPrompt::setAccessiblePrompt(nullptr);
}

// ---------------------------------------------------------------------------
// "accessmenu"

TEST_F(AccessMenuTest, AccessMenuOpensAFolderADefinitionOrANamedMenu)
{
    ASSERT_TRUE(writeFile(tmp.path() + "/notes.txt"));
    AccessMenuController::AddAccessMenu("Pond", new AccessMenuItem(jovString("Pond##Next page##Grow"), nullptr, kLab));
    auto perform = [](const std::string &text) {
        return vornik::ActionManager::PerformAction(jovString(text.c_str()), nullptr, false, vornik::ActionOrigin::Program);
    };

    // The path "nowhere" does not exist, so the command falls back to the named menu. Grow is its
    // second entry, index 1.
    EXPECT_EQ(perform("action=accessmenu*menu=Pond*selecteditem=Grow*dirpath=" + path("nowhere")), 0);
    ASSERT_TRUE(isOpen());
    EXPECT_EQ(str(controller->activeMenu()->label), "Pond");
    EXPECT_EQ(controller->selectedIndex(), 1);
    press(Qt::Key_Escape);

    // A definition wins over the named menu. Inside it "++" keeps the entry's arguments apart from
    // those of the outer action, which are split at "*".
    EXPECT_EQ(perform("action=accessmenu*menu=Pond*menudef=Defined##one::action=setdh++dh=Chosen++value=1"), 0);
    EXPECT_EQ(str(controller->activeMenu()->label), "Defined");
    press(Qt::Key_Down);
    press(Qt::Key_Return);
    EXPECT_EQ(holder("Chosen"), "1");
    EXPECT_FALSE(isOpen());

    // A folder that exists wins over the named menu.
    perform("action=accessmenu*menu=Pond*dirpath=" + tmp.path().toStdString());
    EXPECT_TRUE(controller->activeMenu()->folderMenu);
    press(Qt::Key_Escape);

    // A file, or nothing of that name: no menu, and nothing holds the queues.
    for (const std::string &args : {"*menu=Pond*dirpath=" + path("notes.txt"), std::string("*menu=Lake")}) {
        SCOPED_TRACE(args);
        // The action returns 0 although no menu opens, so a caller cannot tell from the result.
        // The path of an existing file gives no menu even with menu=Pond beside it, unlike the
        // missing path further up, which fell back to Pond.
        EXPECT_EQ(perform("action=accessmenu" + args), 0);
        EXPECT_FALSE(isOpen());
        EXPECT_FALSE(paused());
    }
    // With a menu open, a name that gives none leaves it open.
    perform("action=accessmenu*menu=Pond");
    perform("action=accessmenu*menu=Lake");
    EXPECT_EQ(str(controller->activeMenu()->label), "Pond");
    EXPECT_TRUE(paused());
    press(Qt::Key_Escape);
}

// A page's folder menu lists only a folder where pages read (the running
// lab's module folders, the shared labs folder, the save folder); any other,
// also one behind a link in the save folder, and one switched to lead out
// between the judgement of the name and the listing (`flip`: the link "flip"
// in the save folder then leads to home/.ssh in place of the notes folder).
// What a page lists is what the program lists there. The program's own menus
// list them all.
TEST_F(AccessMenuTest, APageListsOnlyFoldersWherePagesRead)
{
    testsupport::FolderHost host;
    host.baseDir = jovString(tmp.path() + "/base");
    host.saveDir = jovString(tmp.path() + "/save");
    // Pond is the one running module. That is why "base/labs/marsh", a lab that exists but is not
    // running, is refused to pages below.
    host.runningModules = {host.baseDir + "/labs/pond"};
    for (const char *folder : {"base/labs/pond/html", "base/labs/common", "base/labs/marsh", "save/notes", "home/.ssh"})
        ASSERT_TRUE(QDir().mkpath(tmp.path() + "/" + folder));
    ASSERT_TRUE(writeFile(tmp.path() + "/home/.ssh/id_rsa"));
    // This link lies in a folder pages may read but leads out of it. The judgement must therefore
    // rest on where a path ends, not on its name.
    ASSERT_TRUE(QFile::link(tmp.path() + "/home/.ssh", tmp.path() + "/save/ssh-link"));
    ASSERT_TRUE(QDir().mkpath(tmp.path() + "/save/notes/Beta"));
    for (const char *file : {"save/notes/note.txt", "save/notes/alpha.txt", "save/notes/.hidden"})
        ASSERT_TRUE(writeFile(tmp.path() + "/" + file));
    // A link to nothing. Like ".hidden", it must be missing from the listings further down.
    ASSERT_TRUE(QFile::link(tmp.path() + "/missing", tmp.path() + "/save/notes/broken"));
    const QString flip = tmp.path() + "/save/flip";
    // Points the link elsewhere by removing and making it again. False if either step fails, so
    // callers that rely on the result assert it.
    auto pointFlip = [flip](const QString &to) { return QFile::remove(flip) && QFile::link(to, flip); };
    ASSERT_TRUE(QFile::link(tmp.path() + "/save/notes", flip));
    bool flipping = false;
    // The hook runs after a name has been judged and before it is opened, which is the moment to
    // swap the link. It refers to local variables, so it has to be taken out before the test ends.
    jovTools::pagefiles::setBeforeOpen([&](const QString &) {
        if (flipping)
            pointFlip(tmp.path() + "/home/.ssh");
    });
    // The manager keeps a plain pointer to the local host, which is why the last line of the test
    // sets it back to null.
    vornik::ActionManager::setHost(&host);
    // Each row gives a folder, whether a page may list it, and whether the link is switched during
    // the page's attempt. "save/flip" appears twice: allowed while it leads to the notes, refused
    // when switched.
    const struct {
        const char *folder;
        bool page;
        bool flip;
    } cases[] = {
        {"base/labs/pond", true, false}, {"base/labs/common", true, false},  {"save", true, false},
        {"save/notes", true, false},     {"base/labs/marsh", false, false}, {"home/.ssh", false, false},
        {"home", false, false},          {"save/ssh-link", false, false},   {"save/../home/.ssh", false, false},
        {"save/flip", true, false},      {"save/flip", false, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.folder) + (c.flip ? " flipped" : ""));
        const jovString action = jovString("action=accessmenu*dirpath=") + jovString(path(c.folder).c_str());
        // Indexed by whether the origin is a page: listed[true] is what the page saw,
        // listed[false] what the program saw.
        std::vector<std::string> listed[2];
        for (const vornik::ActionOrigin origin : {vornik::ActionOrigin::Page, vornik::ActionOrigin::Program}) {
            const bool page = origin == vornik::ActionOrigin::Page;
            // The link is switched for the page's attempt alone. The program runs with the link as
            // it was.
            flipping = page && c.flip;
            EXPECT_EQ(vornik::ActionManager::PerformAction(action, nullptr, false, origin), 0);
            flipping = false;
            // For the program a menu must open in each row; for a page just in the rows marked so.
            EXPECT_EQ(isOpen(), !page || c.page);
            if (isOpen()) {
                listed[page] = labels(controller->activeMenu());
                press(Qt::Key_Escape);
            }
            EXPECT_FALSE(isOpen());
            // The hook may have left the link pointing at home/.ssh, so it is set back before the
            // next attempt.
            ASSERT_TRUE(pointFlip(tmp.path() + "/save/notes"));
        }
        if (c.page) {
            EXPECT_EQ(listed[true], listed[false]);
        }
    }
    // The listing is of the folder judged, also when the name turns into a
    // link out after the page was let in.
    const jovString flipped(flip);
    const std::vector<jovString> readFolders{host.saveDir};
    // Called directly with the save folder as the one folder to read. The link leads to the notes
    // inside that folder, so a menu is given.
    ASSERT_TRUE(AccessMenuItem::createForPageDirectory(flipped, false, readFolders));
    EXPECT_EQ(labels(AccessMenuItem::createForPageDirectory(flipped, false, readFolders).get()),
              (std::vector<std::string>{"alpha.txt", "Beta", "note.txt"}));
    EXPECT_EQ(labels(AccessMenuItem::createForPageDirectory(flipped, true, readFolders).get()),
              (std::vector<std::string>{"Beta"}));
    flipping = true;
    // With the link switched after the judgement the result is null, not a listing of the new
    // target.
    EXPECT_FALSE(AccessMenuItem::createForPageDirectory(flipped, false, readFolders));
    flipping = false;
    ASSERT_TRUE(pointFlip(tmp.path() + "/save/notes"));
    jovTools::pagefiles::setBeforeOpen(nullptr);
    // The go-up key of a page's folder menu lists no folder above where
    // pages read; the program's goes up.
    for (const vornik::ActionOrigin origin : {vornik::ActionOrigin::Page, vornik::ActionOrigin::Program}) {
        SCOPED_TRACE(vornik::actionOriginName(origin));
        const jovString action = jovString("action=accessmenu*dirpath=") + jovString(path("save").c_str());
        EXPECT_EQ(vornik::ActionManager::PerformAction(action, nullptr, false, origin), 0);
        ASSERT_TRUE(isOpen());
        // Left in the topmost folder menu goes up to the parent folder. The parent of "save" is
        // the temporary folder, which pages may not read, so the page's menu stays on "save" and
        // the program's moves up.
        press(Qt::Key_Left);
        ASSERT_NE(controller->activeMenu(), nullptr);
        EXPECT_EQ(str(controller->activeMenu()->label),
                  origin == vornik::ActionOrigin::Page ? path("save") : tmp.path().toStdString());
        press(Qt::Key_Escape);
        EXPECT_FALSE(isOpen());
    }
    vornik::ActionManager::setHost(nullptr);
}

// In place of the named commands while it lives: each records the name and
// origin of the action that reaches it ("runprocess page") and does nothing.
class RecordedCommands
{
public:
    explicit RecordedCommands(std::initializer_list<const char *> names)
    {
        for (const char *name : names) {
            // The existing row is copied before the recorder is added under the same name, so that
            // the destructor can bring it back. A name without a row is remembered in mNames
            // alone.
            if (const vornik::Command *row = vornik::Commands::find(name))
                mKept.push_back(*row);
            mNames.push_back(name);
            vornik::Commands::add({{name, [this](vornik::Action *action) {
                                        performed.push_back(str(action->getName()) + " "
                                                            + vornik::actionOriginName(action->getOrigin()));
                                        return 0;
                                    }}});
        }
    }
    // The recorders are removed first and the kept rows added afterwards. Names that had no
    // command before have none again.
    ~RecordedCommands()
    {
        for (const char *name : mNames)
            vornik::Commands::remove(name);
        for (const vornik::Command &row : mKept)
            vornik::Commands::add({row});
    }
    // The handlers hold a pointer to this object, so a copy would leave them pointing at the wrong
    // one, and the copy's destructor would restore the rows a second time.
    RecordedCommands(const RecordedCommands &) = delete;
    RecordedCommands &operator=(const RecordedCommands &) = delete;

    std::vector<std::string> performed;

private:
    std::vector<const char *> mNames;
    std::vector<vornik::Command> mKept;
};

// A menu a page opens keeps the page's limits for whatever is chosen in it
// later, when the student's keys perform its entries and its close actions:
// what pages may not do is refused, however the menu was opened. The lab's
// own menus perform as before.
TEST_F(AccessMenuTest, AMenuAPageOpensActsAsThePageWhenTheStudentChooses)
{
    const std::string made = path("made");
    const std::string devMode = "action=setapplicationsetting++setting=dev.mode++value=true";
    // Would create the file "made" if it were really run. The command is replaced by a recorder,
    // and the check for the file at the end of the loop confirms that nothing ran.
    const std::string run = "action=runprocess++cmd=touch " + made + "++outputdh=AaProbe";
    // Each row pairs an opener with actions placed either behind an entry or after the entries as
    // close actions, and lists the commands that may get through and the value left in "Chosen".
    const struct
    {
        const char *label;
        vornik::ActionOrigin opener;
        std::string definition;
        std::vector<std::string> performed;
        std::string chosen;
    } cases[] = {
        {"a page's entry", kPage, "Pick one##Run it::" + devMode + "::" + run, {}, ""},
        {"a page's close actions", kPage,
         "Pick one##Fine::action=setdh++dh=Chosen++value=1##" + devMode + "##" + run, {}, "1"},
        {"the lab's entry", kLab,
         "Pick one##Run it::action=setdh++dh=Chosen++value=2::" + run, {"runprocess view"}, "2"},
        {"the lab's close actions", kLab, "Pick one##Fine::action=setdh++dh=Chosen++value=3##" + run,
         {"runprocess view"}, "3"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        // Made anew for each row, so the record starts empty and the real command is back after
        // each pass.
        RecordedCommands commands({"runprocess"});
        setHolder("Chosen", "");
        ASSERT_EQ(vornik::ActionManager::PerformAction(jovString(("action=accessmenu*menudef=" + c.definition).c_str()),
                                                       nullptr, false, c.opener),
                  vornik::ActionManager::Performed);
        ASSERT_TRUE(isOpen());
        // Capturing starts after the menu is open, so the refusals found in the text come from the
        // student's keys and not from opening the menu.
        testing::internal::CaptureStderr();
        // No entry was named on opening, so Down is needed to select the first one before Return
        // can choose it.
        press(Qt::Key_Down);
        press(Qt::Key_Return);
        const std::string lines = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(isOpen());
        // The lab's rows record "runprocess view" because a menu opened with View origin passes
        // that origin on to its actions. In the page's rows the list stays empty.
        EXPECT_EQ(commands.performed, c.performed);
        // A page may set a holder, so "Chosen" is 1 in its second row even though the two actions
        // after it are refused.
        EXPECT_EQ(holder("Chosen"), c.chosen);
        if (c.opener == kPage) {
            EXPECT_NE(lines.find("Action refused (page): runprocess"), std::string::npos) << lines;
            // Both refusals are expected in each of the page's rows, so one refused action does
            // not keep the next from being tried.
            EXPECT_NE(lines.find("Action refused (page): setapplicationsetting"), std::string::npos) << lines;
        }
        EXPECT_NE(jovTools::ApplicationSettings::getValue("dev.mode"), jovString("true"));
        EXPECT_FALSE(QFile::exists(QString::fromStdString(made)));
    }
}

// ---------------------------------------------------------------------------
// prompts

TEST_F(AccessMenuTest, PromptWithMessageAnswersOkOrEmpty)
{
    later([this] {
        EXPECT_EQ(labels(controller->activeMenu()), (std::vector<std::string>{"OK"}));
        EXPECT_EQ(str(controller->activeMenu()->label), "Pond is full");
        EXPECT_EQ(lastSaid(), "Pond is full");
        // OK is selected from the start, although the message is what was spoken, so Return alone
        // answers.
        press(Qt::Key_Return);
    });
    EXPECT_EQ(str(AccessMenuController::PromptWithMessage("Pond is full")), "OK");
    EXPECT_EQ(holder("PROMPT_USER_RESPONSE"), "OK");
    // Escape gives an empty answer, both as the return value and in the holder, which still held
    // "OK" from the prompt before.
    later([this] { press(Qt::Key_Escape); });
    EXPECT_EQ(str(AccessMenuController::PromptWithMessage("Again")), "");
    EXPECT_EQ(holder("PROMPT_USER_RESPONSE"), "");
}

TEST_F(AccessMenuTest, PromptWithOptionsStartsOnTheDefault)
{
    later([this] {
        // Yes is the default and the second option, hence index 1. The question is spoken rather
        // than the selected entry. Up then moves to No.
        EXPECT_EQ(controller->selectedIndex(), 1);
        EXPECT_EQ(lastSaid(), "Keep going?");
        press(Qt::Key_Up);
        press(Qt::Key_Return);
    });
    EXPECT_EQ(str(AccessMenuController::PromptWithOptions("Keep going?", "No,Yes", "Yes")), "No");
    EXPECT_EQ(holder("PROMPT_USER_RESPONSE"), "No");
    // The prompt's menu stays stored under its question after the answer. TearDown clears it with
    // the other named menus.
    EXPECT_NE(AccessMenuController::GetAccessMenu("Keep going?"), nullptr);

    // A default matching no option: nothing selected, Return does nothing.
    later([this] {
        EXPECT_EQ(controller->selectedIndex(), -1);
        press(Qt::Key_Return);
        EXPECT_TRUE(isOpen());
        // From no selection, the first Down reaches red (0) and the second green (1).
        press(Qt::Key_Down);
        press(Qt::Key_Down);
        press(Qt::Key_Return);
    });
    EXPECT_EQ(str(AccessMenuController::PromptWithOptions("Colour", "red,green", "blue")), "green");
}

TEST_F(AccessMenuTest, PromptForStringAnswersWhatThePageReported)
{
    later([this] {
        // The default is shown in brackets, which makes the entry editable. It is not selected
        // until the student moves to it or types.
        EXPECT_EQ(labels(controller->activeMenu()), (std::vector<std::string>{"(Al)"}));
        EXPECT_EQ(controller->selectedIndex(), -1);
        EXPECT_EQ(lastSaid(), "Your name");
        press(Qt::Key_Down);
        press(Qt::Key_Return); // nothing typed yet: the shown default is no answer
    });
    EXPECT_EQ(str(AccessMenuController::PromptForString("Your name", "Al")), "");

    later([this] {
        // Stands in for the report the page sends while the student types. It also selects the
        // entry, so Return can answer without Down.
        controller->userTextUpdated("Alice");
        EXPECT_EQ(controller->selectedIndex(), 0);
        press(Qt::Key_Left); // the editable entry leaves Left and Right to the page
        EXPECT_TRUE(isOpen());
        press(Qt::Key_Return);
    });
    EXPECT_EQ(str(AccessMenuController::PromptForString("Your name", "Al")), "Alice");
    EXPECT_EQ(holder("PROMPT_USER_RESPONSE"), "Alice");
    // No menu open: a report changes nothing.
    controller->userTextUpdated("late");
}

TEST_F(AccessMenuTest, PromptForFileSavesIntoTheChosenFolder)
{
    ASSERT_TRUE(QDir(tmp.path()).mkpath("runs"));
    ASSERT_TRUE(writeFile(tmp.path() + "/old.csv"));
    // Saving asks twice: first for the file name, then for the folder. This step answers the first
    // question and queues the step for the second.
    later([this] {
        EXPECT_EQ(str(controller->activeMenu()->label), "Choose File Name");
        EXPECT_EQ(labels(controller->activeMenu()), (std::vector<std::string>{"(pond.csv)"}));
        controller->userTextUpdated("week1.csv");
        // Queued before Return closes the name prompt. It then runs while the folder menu waits;
        // queued later, nothing would answer that second menu.
        later([this] {
            EXPECT_TRUE(controller->activeMenu()->folderMenu);
            // The folder menu of a save lists folders alone, so "old.csv" is missing.
            EXPECT_EQ(labels(controller->activeMenu()), (std::vector<std::string>{"runs"}));
            EXPECT_EQ(lastSaid(), "choose directory.  current directory is " + tmp.path().toStdString());
            press(Qt::Key_Down);
            press(Qt::Key_Return);
        });
        press(Qt::Key_Return);
    });
    const jovString answer =
        AccessMenuController::PromptForFile("Save", true, jovString(tmp.path()), false, "pond.csv");
    // The answer joins the chosen folder and the typed name. Both holders carry the same path as
    // the return value.
    EXPECT_EQ(str(answer), path("runs/week1.csv"));
    EXPECT_EQ(holder("PROMPT_USER_RESPONSE"), path("runs/week1.csv"));
    EXPECT_EQ(holder("AccessMenuResult"), path("runs/week1.csv"));

    // Opening a file; a start that is no folder answers at once.
    later([this] {
        EXPECT_EQ(lastSaid(), "choose file.  current directory is " + tmp.path().toStdString());
        // When opening, files are listed too. "old.csv" sorts before "runs", so the first Down
        // reaches it.
        press(Qt::Key_Down);
        press(Qt::Key_Return);
    });
    EXPECT_EQ(str(AccessMenuController::PromptForFile("Open", false, jovString(tmp.path()), false, "")),
              path("old.csv"));
    // No step is queued here, so the calls have to return on their own. A menu opened by mistake
    // would wait for a key that is not coming.
    for (const std::string &start : {path("old.csv"), path("missing")}) {
        EXPECT_EQ(str(AccessMenuController::PromptForFile("Open", false, jovString(start.c_str()), false, "")), "");
        EXPECT_FALSE(isOpen());
    }
    // An empty file name ends the save prompt without a folder menu.
    later([this] { press(Qt::Key_Escape); });
    EXPECT_EQ(str(AccessMenuController::PromptForFile("Save", true, jovString(tmp.path()), false, "x")), "");
}

TEST_F(AccessMenuTest, PromptUserAsksThroughSpokenMenusWhenAccessible)
{
    // The handler is taken from the command table and called directly, so these prompts do not
    // pass through the action manager.
    const vornik::Command *command = vornik::Commands::find("promptuser");
    ASSERT_TRUE(command && command->handler);
    auto prompt = [command](const char *text) {
        std::unique_ptr<vornik::Action> action(vornik::Action::actionFromUrl(jovString(text)));
        return command->handler(action.get());
    };
    // No default is given, so nothing is selected and it takes two presses of Down to reach Yes.
    later([this] {
        EXPECT_EQ(labels(controller->activeMenu()), (std::vector<std::string>{"No", "Yes"}));
        EXPECT_EQ(str(controller->activeMenu()->label), "Go on?");
        press(Qt::Key_Down);
        press(Qt::Key_Down);
        press(Qt::Key_Return);
    });
    EXPECT_EQ(prompt("action=promptuser*mode=yesno*text=Go on?*accessible=true"), 0);
    // The answer of a yes/no prompt is in lower case, although the entry reads "Yes".
    EXPECT_EQ(holder("PROMPT_USER_RESPONSE"), "yes");

    jovTools::jovProperty::setPropertyValue("accessible.enabled", "true");
    // With the property on, the action needs no "accessible" argument. Options turn even
    // mode=string into a list, and default=b selects index 1.
    later([this] {
        EXPECT_EQ(labels(controller->activeMenu()), (std::vector<std::string>{"a", "b"}));
        EXPECT_EQ(controller->selectedIndex(), 1);
        press(Qt::Key_Return);
    });
    prompt("action=promptuser*mode=string*options=a,b*text=Pick*default=b");
    EXPECT_EQ(holder("PROMPT_USER_RESPONSE"), "b");

    // The spoken alert closes the open menu first.
    open("Busy##x");
    later([this] {
        EXPECT_EQ(str(controller->activeMenu()->label), "Careful");
        press(Qt::Key_Return);
    });
    // Alerts take the spoken form through this hook. It is set back to null right after, because
    // it is shared by the whole program.
    jovTools::jovPrompt::setAccessiblePrompt(&vornik::accessibleAlert);
    jovTools::jovPrompt::alert("Careful", jovString());
    jovTools::jovPrompt::setAccessiblePrompt(nullptr);
    // The menu "Busy" was closed for the alert and does not come back after it.
    EXPECT_FALSE(isOpen());
    EXPECT_EQ(holder("PROMPT_USER_RESPONSE"), "OK");
}

// The paste keys put the clipboard's text into the spoken text prompt, as
// the prompt's page is told it. The entry lies in a page: its answer is the
// page's text, typed or pasted, so a page's text on the clipboard stays the
// page's, and so does the student's or the lab's.
TEST_F(AccessMenuTest, PasteKeysInTheSpokenTextPromptAnswerWithTheClipboardsText)
{
    const QString pasted = QStringLiteral("Duck weed");
    // "\x16" is the control character that Ctrl+V carries as its text. The key must be recognised
    // as paste, and that character must not reach the page.
    const QKeyEvent ctrlV(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier, QStringLiteral("\x16"));
    const QKeyEvent shiftInsert(QEvent::KeyPress, Qt::Key_Insert, Qt::ShiftModifier);
    // One event carries the whole text, in place of one event for each letter, so the typed case
    // gives the same answer as the pasted ones.
    const QKeyEvent typing(QEvent::KeyPress, Qt::Key_D, Qt::NoModifier, pasted);
    const struct
    {
        const char *what;
        std::function<void()> fill; // the clipboard; none: the student types
        const QKeyEvent &key;
    } cases[] = {
        {"typed", nullptr, typing},
        {"a page's text by Ctrl+V", [&] { jovTools::jovClipboard::copyText(jovString(pasted), true); }, ctrlV},
        {"a page's text by Shift+Insert", [&] { jovTools::jovClipboard::copyText(jovString(pasted), true); },
         shiftInsert},
        {"the lab's text", [&] { jovTools::jovClipboard::copyText(jovString(pasted), false); }, ctrlV},
        {"another program's text", [&] { QGuiApplication::clipboard()->setText(pasted); }, shiftInsert},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts with an empty clipboard, so a paste cannot find the text of the case
        // before.
        QGuiApplication::clipboard()->clear();
        if (c.fill)
            c.fill();
        later([this, &c] {
            ASSERT_TRUE(controller->activeMenu());
            jovString text;
            // Turns the key into the text the page would be sent. There is no page in this test,
            // so the report back to the controller is made by hand.
            ASSERT_TRUE(vornik::AccessMenuHtmlPanel::pageKeyText(&c.key, &text));
            // What the page reports after it took the text in.
            controller->userTextUpdated(text);
            press(Qt::Key_Return);
        });
        vornik::ActionManager::PerformAction("action=promptuser*accessible=true*mode=string*text=Name", nullptr,
                                             false, vornik::ActionOrigin::Program);
        EXPECT_FALSE(isOpen());
        EXPECT_EQ(holder("PROMPT_USER_RESPONSE"), pasted.toStdString());
        const jovTools::jovDataHolder *answer =
            jovTools::jovDataHolder::getDataHolder("PROMPT_USER_RESPONSE", "", false);
        ASSERT_TRUE(answer);
        // Holds for each row, also when the clipboard text came from the lab or another program.
        EXPECT_TRUE(answer->writtenByPage());
    }
}

// A prompt's message, title, default and options are labels: a value a page
// stored and the lab's prompt shows adds no entry and no action, whether the
// student's accessibility setting is on or the lab asks for the spoken form.
TEST_F(AccessMenuTest, APageValueInTheLabsPromptAddsNoEntryAndNoAction)
{
    const QString made = tmp.path() + "/made";
    // The text uses each mark of a menu definition. Read as one, it would give an entry OK with
    // three actions and a close action, and each of these would leave a trace that the checks
    // below look for.
    const std::string planted = "saved##OK::action=setdh++dh=Chosen++value=ran::action=setapplicationsetting++"
                                "setting=aa.flag++value=true::action=runprocess++cmd=touch "
                                + made.toStdString() + "##action=setdh++dh=Closed++value=ran";
    {
        // While this scope lives, what is stored counts as written by a page. The block ends it
        // before the lab's prompts run.
        const jovTools::pageaccess::PageScope page;
        setHolder("AaNote2", planted.c_str());
    }
    struct Case {
        const char *action;
        bool settingOn;
        std::string title;
        std::vector<std::string> labels;
        int downs; // presses of Down before Return
    };
    // "$$_AaNote2_$$" is replaced by the stored text when the action is performed. An alert needs
    // no Down, as OK is already selected. In the list of options the planted text is the second
    // entry, so two presses of Down choose it.
    const std::vector<Case> cases = {
        {"action=showmessage*message=You recorded: $$_AaNote2_$$", true, "You recorded: " + planted, {"OK"}, 0},
        {"action=promptuser*mode=alert*text=You recorded: $$_AaNote2_$$", true, "You recorded: " + planted, {"OK"},
         0},
        {"action=promptuser*mode=options*options=Keep,$$_AaNote2_$$*text=Pick", true, "Pick", {"Keep", planted}, 2},
        {"action=promptuser*mode=options*options=a,b*text=$$_AaNote2_$$", true, planted, {"a", "b"}, 1},
        {"action=promptuser*accessible=true*mode=alert*text=$$_AaNote2_$$", false, planted, {"OK"}, 0},
        {"action=promptuser*accessible=true*text=Name*default=$$_AaNote2_$$", false, "Name", {"(" + planted + ")"},
         1},
    };
    jovTools::jovPrompt::setAccessiblePrompt(&vornik::accessibleAlert);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.action);
        jovTools::jovProperty::setPropertyValue("accessible.enabled", c.settingOn ? "true" : "false");
        bool shown = false;
        later([this, &c, &shown] {
            ASSERT_TRUE(controller->activeMenu());
            // A failed assertion in this step leaves just the step. The flag lets the test itself
            // notice that no menu was there.
            shown = true;
            EXPECT_EQ(str(controller->activeMenu()->label), c.title);
            EXPECT_EQ(labels(controller->activeMenu()), c.labels);
            for (const auto &entry : controller->activeMenu()->entries)
                EXPECT_TRUE(entry->actions.empty()) << str(entry->label);
            EXPECT_TRUE(controller->activeMenu()->closeActions.empty());
            for (int i = 0; i < c.downs; ++i)
                press(Qt::Key_Down);
            press(Qt::Key_Return);
            // Ends the prompt if Return did not; it would otherwise wait without end.
            if (isOpen())
                press(Qt::Key_Escape);
        });
        vornik::ActionManager::PerformAction(jovString(c.action), nullptr, false, vornik::ActionOrigin::Program);
        EXPECT_TRUE(shown);
        EXPECT_FALSE(isOpen());
        // These four checks match the planted actions: the two holders, the property and the file.
        // A value in one of them means that part of the text was performed.
        EXPECT_EQ(holder("Chosen"), "");
        EXPECT_EQ(holder("Closed"), "");
        EXPECT_EQ(str(jovTools::jovProperty::getPropertyValue("aa.flag")), "");
        EXPECT_FALSE(QFile::exists(made));
    }
    // The lab's own prompts answer as before.
    jovTools::jovProperty::setPropertyValue("accessible.enabled", "true");
    later([this] {
        EXPECT_EQ(labels(controller->activeMenu()), (std::vector<std::string>{"No", "Yes"}));
        press(Qt::Key_Down);
        press(Qt::Key_Down);
        press(Qt::Key_Return);
    });
    vornik::ActionManager::PerformAction("action=promptuser*mode=options*options=No, Yes*text=Go on?", nullptr, false, vornik::ActionOrigin::Program);
    // The blank after the comma in "No, Yes" is cut off. The answer keeps the case of the option,
    // unlike that of mode=yesno.
    EXPECT_EQ(holder("PROMPT_USER_RESPONSE"), "Yes");
    jovTools::jovPrompt::setAccessiblePrompt(nullptr);
    setHolder("AaNote2", "");
}

// ---------------------------------------------------------------------------
// what the panel sends to its page (the page itself is tested with the web engine)

TEST(AccessMenuPanelScriptsTest, TextsReachThePageAsStringLiterals)
{
    // The page's address is built with this prefix, so it has to be set before pageAddress is
    // called.
    setHolder("FileUrlPrefix", "file://");
    AccessMenuItem menu(jovString("It's \"done\"##Bob's file##a\\b</script>"), nullptr, kLab);
    // Double quotes and backslashes are escaped, since each text stands between double quotes in
    // the script. Single quotes and "</script>" go through unchanged.
    EXPECT_EQ(str(vornik::AccessMenuHtmlPanel::configureMenuScript(&menu)),
              "configureMenu(\"It's \\\"done\\\"\", [ \"Bob's file\", \"a\\\\b</script>\"]);");
    AccessMenuItem empty(jovString("Empty"), nullptr, kLab);
    EXPECT_EQ(str(vornik::AccessMenuHtmlPanel::configureMenuScript(&empty)), "configureMenu(\"Empty\", [ ]);");
    EXPECT_EQ(str(vornik::AccessMenuHtmlPanel::selectButtonScript("")), "selectButton(\"\");");
    // A raw line break would end the string literal, so it is sent as "\n".
    EXPECT_EQ(str(vornik::AccessMenuHtmlPanel::keyPressScript("'\n")), "onKeyPress(\"'\\n\");");
    // The last part of the lab's folder is dropped and the shared assets beside it are used:
    // "/base/labs/pond" leads to "/base/labs/sharedassets". A relative folder is first made
    // absolute from the current directory.
    EXPECT_EQ(str(vornik::AccessMenuHtmlPanel::pageAddress("/base/labs/pond")),
              "file:///base/labs/sharedassets/html/AccessMenu.html");
    EXPECT_EQ(str(vornik::AccessMenuHtmlPanel::pageAddress("./labs/pond")),
              "file://" + QDir::current().absoluteFilePath("labs").toStdString()
                  + "/sharedassets/html/AccessMenu.html");

    struct Case
    {
        int key;
        const char *text;
        const char *sent; // null: dropped
        Qt::KeyboardModifiers held = Qt::NoModifier;
    };
    // The paste keys send the clipboard's text in one line.
    QGuiApplication::clipboard()->setText(QStringLiteral("\r\nmy pond\r\n\n\tweek 1\x01\n"));
    // The clipboard text shows the cleaning: the breaks at both ends go, "\r\n\n\t" in the middle
    // becomes one blank, and "\x01" is dropped, which leaves "my pond week 1". Among the keys,
    // "\x03", "\x7f" and "\xc2\x85" (U+0085) are control characters and are not sent even without
    // Control held.
    const Case cases[] = {
        {Qt::Key_A, "a", "a"},
        {Qt::Key_Backspace, "", "_DELETE_KEY_"},
        {Qt::Key_Delete, "", "_DELETE_KEY_"},
        {Qt::Key_Left, "", "_LEFT_ARROW_"},
        {Qt::Key_Right, "", "_RIGHT_ARROW_"},
        {Qt::Key_Space, " ", " "},
        {Qt::Key_F1, "", nullptr},
        {Qt::Key_Shift, "", nullptr},
        {Qt::Key_V, "\x16", "my pond week 1", Qt::ControlModifier},
        {Qt::Key_Insert, "", "my pond week 1", Qt::ShiftModifier},
        // Control with a letter is no character, whatever text comes with it.
        {Qt::Key_A, "\x01", nullptr, Qt::ControlModifier},
        {Qt::Key_B, "b", nullptr, Qt::ControlModifier | Qt::ShiftModifier},
        {Qt::Key_C, "\x03", nullptr},
        {Qt::Key_Space, "\x7f", nullptr},
        {Qt::Key_Space, "\xc2\x85", nullptr},
        {Qt::Key_A, "", nullptr},
        // Control with Alt stands for AltGr on some systems: it types.
        {Qt::Key_E, "\xe2\x82\xac", "\xe2\x82\xac", Qt::ControlModifier | Qt::AltModifier},
        {Qt::Key_E, "\xc3\xa9", "\xc3\xa9", Qt::ShiftModifier},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.key) + " " + c.text);
        // The texts are written as UTF-8 bytes, so several bytes such as "\xc3\xa9" have to arrive
        // as one character.
        QKeyEvent event(QEvent::KeyPress, c.key, c.held, QString::fromUtf8(c.text));
        jovString text;
        const bool sent = vornik::AccessMenuHtmlPanel::pageKeyText(&event, &text);
        EXPECT_EQ(sent, c.sent != nullptr);
        if (c.sent) {
            EXPECT_EQ(str(text), c.sent);
        }
    }
    // An empty clipboard pastes nothing.
    QGuiApplication::clipboard()->clear();
    QKeyEvent paste(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier, QStringLiteral("\x16"));
    jovString text;
    // False means that nothing is sent at all, and not that an empty text is sent.
    EXPECT_FALSE(vornik::AccessMenuHtmlPanel::pageKeyText(&paste, &text));
}

} // namespace accessmenutest
