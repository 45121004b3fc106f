// The controls bound to a lab: menus of the main window, the action slider,
// choice buttons, action and parameter text fields, timestep labels and view
// covers. Actions are recorded as the viewables hand them on; the pond model
// end of the parameter field is covered by the demo lab's test.
#include "LabWindowTestSupport.h"

#include "FolderHost.h"
#include "action/Action.h"
#include "action/ActionManager.h"
#include "app/functions/DataHolderFunctionEvaluator.h"
#include "app/runtime/ApplicationCommands.h"
#include "jovTools/ui/jovButton.h"
#include "jovTools/ui/jovChoiceButton.h"
#include "jovTools/ui/jovViewCover.h"
#include "jovTools/ui/jovViewableWidget.h"
#include "jovTools/values/jovDataHolder.h"
#include "jovTools/values/jovPageAccess.h"
#include "jovTools/values/jovProgramKeys.h"
#include "ui/controls/ActionSlider.h"
#include "ui/controls/ActionTextEdits.h"
#include "ui/controls/ChoiceButtons.h"
#include "ui/controls/LabLabels.h"
#include "ui/shell/InterfacePanel.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QImage>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QStatusBar>
#include <QWheelEvent>

#include <functional>

using namespace labwindowtest;
using vornik::MainFrame;

namespace {

// The panel gets no parent, so the returned pointer is its one owner and the widgets in it go when
// it does. The parsed element is released as this function returns, so the tests rely on the panel
// having taken in its whole description during construction.
std::unique_ptr<vornik::InterfacePanel> panelWith(vornik::DrawTool *tool, const std::string &children,
                                                  int width = 400, int height = 300)
{
    auto element = xml("<InterfacePanel>" + screenRect(0, 0, width, height) + children + "</InterfacePanel>");
    return std::make_unique<vornik::InterfacePanel>(nullptr, tool, element.get());
}

// Looks a view up by its id in the registry shared by all windows. The result is null both for an
// unknown id and for a view of another type, which is why the tests assert on it before use. The
// view belongs to its panel, so the pointer must not be used after that panel is replaced.
template <class T> T *viewAs(const char *id)
{
    return dynamic_cast<T *>(jovViewable::getViewableForId(id));
}

// Action strings and responder calls in the order they happen.
class EventLog : public vornik::ActionSliderResponder
{
public:
    // Puts itself in the place where viewables hand on their actions and returns 0 for each one,
    // so nothing is really performed. Entries keep their arrival order, and tags such as $$_S_$$
    // are recorded as written because nothing here expands them.
    EventLog()
    {
        jovViewable::services().performAction = [this](const jovString &action, vornik::ActionQueueKey *) {
            entries.push_back(str(action));
            return 0;
        };
    }
    // The installed function holds a pointer to this object, so it has to be removed before the
    // object is gone; an action performed later would otherwise write into a dead log.
    ~EventLog() { jovViewable::services().performAction = nullptr; }
    // Responder calls are written in brackets to tell them from action strings in the same list:
    // "moved" is the slider's action and "(moved)" the call to the responder. One list for both
    // lets a test check that the action comes before the call.
    void onSliderMoved(vornik::ActionSlider *) override { entries.push_back("(moved)"); }
    void onSliderPressed(vornik::ActionSlider *) override { entries.push_back("(pressed)"); }
    void onSliderReleased(vornik::ActionSlider *) override { entries.push_back("(released)"); }

    std::vector<std::string> entries;
};

// Gives the titles as the toolkit stores them, in menu bar order. An "&" in a name is therefore
// seen doubled here, as "Pond && snails".
std::vector<std::string> menuTitles(MainFrame *frame)
{
    std::vector<std::string> titles;
    for (QAction *entry : frame->menuBar()->actions())
        titles.push_back(entry->text().toStdString());
    return titles;
}

// A menu that does not exist gives an empty list, so comparing it with the expected items fails
// with a readable message and does not crash.
std::vector<std::string> itemTexts(QMenu *menu)
{
    std::vector<std::string> texts;
    if (menu) {
        for (QAction *item : menu->actions())
            texts.push_back(item->text().toStdString());
    }
    return texts;
}

// Finds the first item whose stored text is exactly this one, so a name with an "&" would have to
// be given in its doubled form. An absent menu is walked as an empty list and gives null, like an
// unknown item.
QAction *menuItem(QMenu *menu, const char *text)
{
    for (QAction *item : menu ? menu->actions() : QList<QAction *>()) {
        if (item->text() == text)
            return item;
    }
    return nullptr;
}

// The texts of a mirror tree, nested entries in brackets.
std::string mirrorText(const jovXMLElement *entry)
{
    // Builds the text from the inside out: nested entries first, then the entry's actions, each
    // marked with "=". An item Grow with two actions becomes "Grow[=grow 1,=grow 2]", and an entry
    // holding neither stays its bare text, without brackets.
    std::string out = str(entry->getChildValue("Text"));
    std::string inner;
    for (jovXMLElement *child : entry->getChildren(jovString("AccessMenuItem")))
        inner += (inner.empty() ? "" : ",") + mirrorText(child);
    // The "=" goes in front of the first action too, while the comma appears from the second part
    // on, so an action following nested entries is still separated from them.
    for (jovXMLElement *action : entry->getChildren(jovString("Action")))
        inner += (inner.empty() ? "=" : ",=") + str(action->getValue(false));
    return inner.empty() ? out : out + "[" + inner + "]";
}

// Loads menu descriptions into the main frame and keeps the three results the tests compare: the
// frame's own menus, the actions performed, and the mirror tree that the frame hands to the access
// menu extension.
class MenuTest : public ::testing::Test
{
protected:
    // The extension is given ownership of the tree, and moving it into the fixture keeps the
    // latest one. A second load in the same test replaces the mirror of the first.
    void SetUp() override
    {
        MainFrame::extensions().setMainAccessMenu = [this](std::unique_ptr<jovXMLElement> tree) {
            mirror = std::move(tree);
        };
    }
    // Clears the menus first, so that a second load in one test does not add to the first one's.
    // The result tells whether the description gave the frame a menu: a description whose single
    // menu is a development one gives false outside development mode.
    bool load(const std::string &roots)
    {
        // The parsed tree stays in the fixture after the load, so a test can read elements of it
        // again; the shortcut test takes its Shortcut element from here.
        root = xml("<Interface>" + roots + "</Interface>");
        MainFrame *frame = MainFrame::getMainFrame();
        frame->clearMenus();
        return frame->loadCustomMenus({root.get()});
    }

    // Declared first and so destroyed last: the recorder, the description and the mirror are all
    // gone before the window scope ends.
    LabWindowScope window;
    PerformedActions performed;
    std::unique_ptr<jovXMLElement> root;
    // Null until a load has handed a tree over, hence the assertion on it before its text is first
    // compared.
    std::unique_ptr<jovXMLElement> mirror;
};

TEST_F(MenuTest, ConditionsDuplicatesAndTheMainMenuMirror)
{
    // Makes the first menu's condition "$$_showLab_$$ = 1" read "0 = 1", so Hidden must not
    // appear.
    jovTools::jovDataHolder::setDataHolderValue("showLab", "0", "");
    // Each entry covers one rule. The empty condition counts as met, while "1 = 2" drops the item
    // Never. WinMenuItem is taken and MacMenuItem is not. The second menu named Lab makes no new
    // title: its item Later joins the first one. Grow appears in two menus with different actions,
    // which the trigger below uses.
    EXPECT_TRUE(load("<CustomMenu conditions=\"$$_showLab_$$ = 1\"><Name>Hidden</Name>"
                     "<MenuItem><Name>H</Name><Action>h</Action></MenuItem></CustomMenu>"
                     "<CustomMenu conditions=\"\"><Name>Lab</Name>"
                     "<MenuItem><Name>Grow</Name><Action>grow 1</Action><Action>grow 2</Action></MenuItem>"
                     "<MenuItem conditions=\"1 = 2\"><Name>Never</Name></MenuItem>"
                     "<WinMenuItem><Name>Platform</Name><Action>p</Action></WinMenuItem>"
                     "<MacMenuItem><Name>Mac only</Name></MacMenuItem></CustomMenu>"
                     "<CustomMenu><Name>Lab</Name><MenuItem><Name>Later</Name></MenuItem></CustomMenu>"
                     "<CustomMenu><Name>Other</Name><MenuItem><Name>Grow</Name><Action>other grow</Action>"
                     "</MenuItem></CustomMenu>"));
    MainFrame *frame = MainFrame::getMainFrame();
    EXPECT_EQ(menuTitles(frame), (std::vector<std::string>{"Lab", "Other"})) << "no Dev outside development mode";
    EXPECT_EQ(itemTexts(frame->getMenu("Lab")), (std::vector<std::string>{"Grow", "Platform", "Later"}));
    ASSERT_NE(mirror, nullptr);
    // Later is in the frame's Lab menu but not in the mirror: the items of a second menu with the
    // same name are not carried over there. Hidden, Never and the Mac item are missing from both.
    EXPECT_EQ(mirrorText(mirror.get()), "Main Menu[Lab[Grow[=grow 1,=grow 2],Platform[=p]],Other[Grow[=other grow]]]");

    // One list per item text: the one added last.
    menuItem(frame->getMenu("Lab"), "Grow")->trigger();
    EXPECT_EQ(performed.actions, std::vector<std::string>{"other grow"});

    // A menu whose only items are development ones leaves the defaults.
    EXPECT_FALSE(load("<CustomMenu><Name>Tools for authors</Name><Dev>true</Dev></CustomMenu>"));
    EXPECT_EQ(mirrorText(mirror.get()), "Main Menu") << "the mirror is replaced even without menus";
}

// A menu item's actions are performed with the item they are written in, for
// messages naming it: the menu and the item whose text they were added with.
TEST_F(MenuTest, ItemActionsNameTheirItem)
{
    std::vector<std::string> places;
    // This handler takes a third argument, the place an action is written in, which the slider's
    // log does without. It keeps the place alone, since the action strings are covered by the test
    // above.
    jovViewable::services().performAction = [&places](const jovString &, vornik::ActionQueueKey *,
                                                      const jovString &place) {
        places.push_back(str(place));
        return 0;
    };
    EXPECT_TRUE(load("<CustomMenu><Name>Lab</Name><MenuItem><Name>Grow</Name><Action>grow 1</Action>"
                     "<Action>grow 2</Action></MenuItem></CustomMenu>"
                     "<CustomMenu><Name>Other</Name><MenuItem><Name>Shrink</Name><Action>shrink</Action>"
                     "</MenuItem></CustomMenu>"));
    MainFrame *frame = MainFrame::getMainFrame();
    menuItem(frame->getMenu("Lab"), "Grow")->trigger();
    menuItem(frame->getMenu("Other"), "Shrink")->trigger();
    // Grow has two actions and so gives its place twice, once for each. The text begins with a
    // blank because it is made to be appended straight to a message.
    EXPECT_EQ(places, (std::vector<std::string>{" in menu item \"Lab > Grow\"", " in menu item \"Lab > Grow\"",
                                                " in menu item \"Other > Shrink\""}));
}

// A name shows as written: an "&" in it marks no shortcut letter. Its item
// keeps the name for its actions, the messages naming it, enabling it by
// name and the access menu.
TEST_F(MenuTest, AnAmpersandInANameShowsAsWritten)
{
    std::vector<std::string> done;
    jovViewable::services().performAction = [&done](const jovString &action, vornik::ActionQueueKey *,
                                                    const jovString &place) {
        // The place is appended without a separator, as it brings its own blank, giving entries
        // such as "grow in menu item ...".
        done.push_back(str(action) + str(place));
        return 0;
    };
    // In the description "&amp;" is XML for a single "&", so the second item's name is "&&". The
    // toolkit needs each "&" doubled to show it, which turns that name into "&&&&" in the item's
    // text.
    EXPECT_TRUE(load("<CustomMenu><Name>Pond &amp; snails</Name>"
                     "<MenuItem><Name>Grow a week (&amp; text)</Name><Action>grow</Action></MenuItem>"
                     "<MenuItem><Name>&amp;&amp;</Name><Action>both</Action></MenuItem></CustomMenu>"));
    MainFrame *frame = MainFrame::getMainFrame();
    QMenu *menu = frame->getMenu("Pond & snails");
    ASSERT_NE(menu, nullptr);
    // The toolkit's titles double each "&"; what it shows reads the name.
    EXPECT_EQ(menuTitles(frame), std::vector<std::string>{"Pond && snails"});
    // The icon text is the toolkit's own reading of the title with shortcut marks resolved, so it
    // stands for what the user sees.
    EXPECT_EQ(menu->menuAction()->iconText().toStdString(), "Pond & snails");
    // Asserted, not just expected, because the lines below index the first two items directly.
    ASSERT_EQ(itemTexts(menu), (std::vector<std::string>{"Grow a week (&& text)", "&&&&"}));
    EXPECT_EQ(menu->actions()[0]->iconText().toStdString(), "Grow a week (& text)");
    EXPECT_EQ(menu->actions()[1]->iconText().toStdString(), "&&");
    EXPECT_EQ(mirrorText(mirror.get()), "Main Menu[Pond & snails[Grow a week (& text)[=grow],&&[=both]]]");

    menu->actions()[0]->trigger();
    menu->actions()[1]->trigger();
    EXPECT_EQ(done, (std::vector<std::string>{"grow in menu item \"Pond & snails > Grow a week (& text)\"",
                                              "both in menu item \"Pond & snails > &&\""}));
    // The name is given here as the description has it, with a single "&", although the item's
    // stored text holds two. Comparing the given name with the stored text alone would not find
    // the item.
    EXPECT_TRUE(frame->enableMenuItem("Pond & snails", "Grow a week (& text)", false));
    EXPECT_FALSE(menu->actions()[0]->isEnabled());
    EXPECT_TRUE(menu->actions()[1]->isEnabled());
}

TEST_F(MenuTest, TheLabLoadFallsBackToTheDefaultMenus)
{
    // One row sets the two properties and gives the default menus they should lead to, with the
    // items of the Help menu.
    struct Case
    {
        const char *devMode;
        const char *updates;
        std::vector<std::string> titles;
        std::vector<std::string> help;
    };
    // The row in development mode has no Help items because its branch below goes on to the next
    // row before they would be compared.
    const Case cases[] = {
        {"false", "false", {"File", "Edit", "Tools", "Help"}, {"Version Info", "Technical Support"}},
        {"false", "true", {"File", "Edit", "Tools", "Help"}, {"Version Info", "Technical Support", "Check For Updates..."}},
        {"true", "false", {"File", "Edit", "Tools", "Dev", "Help"}, {}},
    };
    for (const Case &c : cases) {
        // Both properties are read while menus are built, so they have to be set before the load.
        jovTools::jovProperty::setPropertyValue("dev.mode", c.devMode);
        jovTools::jovProperty::setPropertyValue("enable.updates", c.updates);
        // A single development menu is the useful case: outside development mode it leaves the lab
        // without a menu of its own, so the defaults must come in, while in development mode it
        // counts and they must not.
        root = xml("<Interface><CustomMenu><Name>Authoring</Name><Dev>true</Dev></CustomMenu></Interface>");
        vornik::LabContext lab;
        lab.roots = {root.get()};
        // Goes through the registered lab parts, as a lab load does, but runs the one named
        // "menus" alone. Calling the frame directly would miss the fallback this test is about.
        for (const vornik::LabPart &part : vornik::LabParts::list()) {
            if (part.name == "menus")
                part.load(lab);
        }
        MainFrame *frame = MainFrame::getMainFrame();
        if (std::string(c.devMode) == "true") {
            EXPECT_EQ(menuTitles(frame), (std::vector<std::string>{"Authoring", "Dev"}))
                << "a development menu is the lab's own in development mode";
            // The lab's own menu kept the defaults away in this mode, so they are built by hand
            // after clearing, to check that Dev is among them and stands before Help.
            frame->clearMenus();
            frame->initDefaultMenus();
            EXPECT_EQ(menuTitles(frame), c.titles);
            EXPECT_EQ(menuItem(frame->getMenu("Dev"), "Prepare chapter contents...")->shortcut(),
                      QKeySequence("Ctrl+Shift+P"));
            continue;
        }
        EXPECT_EQ(menuTitles(frame), c.titles) << c.updates;
        EXPECT_EQ(itemTexts(frame->getMenu("Help")), c.help) << c.updates;
        EXPECT_EQ(menuItem(frame->getMenu("File"), "Close Window")->shortcut(), QKeySequence("Ctrl+W"));
    }
    // The property is shared by the whole program and outlives this test, and the last row is not
    // what decides its value for whatever runs next.
    jovTools::jovProperty::setPropertyValue("enable.updates", "false");
}

TEST_F(MenuTest, ShortcutsEnablingAndLeftOutUpdateItems)
{
    // With updates off, an item about checking for updates is left out even when a lab describes
    // it itself. The name below is in capitals and goes on with "now", so the match must ignore
    // case and allow more text after the words.
    jovTools::jovProperty::setPropertyValue("enable.updates", "false");
    // The Step item takes its disabled state from this holder: "$$_locked_$$" has to become "true"
    // before the word is read.
    jovTools::jovDataHolder::setDataHolderValue("locked", "true", "");
    load("<CustomMenu><Name>Lab</Name>"
         "<MenuItem><Name>Pause</Name><Shortcut><Key>p</Key><Shift>true</Shift><Control>true</Control></Shortcut>"
         "</MenuItem>"
         "<MenuItem><Name>Step</Name><Shortcut><Key>s</Key></Shortcut><Disabled>$$_locked_$$</Disabled></MenuItem>"
         "<MenuItem><Name>Grid</Name><Checkable>true</Checkable><Checked>true</Checked></MenuItem>"
         "<MenuItem><Name>CHECK FOR UPDATES now</Name><Action>u</Action></MenuItem></CustomMenu>");
    MainFrame *frame = MainFrame::getMainFrame();
    QMenu *lab = frame->getMenu("Lab");
    const jovXMLElement *shortcut = root->getFirstChild("CustomMenu")->getFirstChild("MenuItem")->getFirstChild("Shortcut");
    // The text puts Ctrl before Shift although the description lists Shift first, and it keeps the
    // key's lower case. The key sequence compared next does not tell "p" from "P".
    EXPECT_EQ(str(MainFrame::shortcutText(shortcut)), "Ctrl+Shift+p");
    EXPECT_EQ(menuItem(lab, "Pause")->shortcut(), QKeySequence("Ctrl+Shift+P"));
    // An application-wide shortcut works in whichever of the program's windows has the focus,
    // where the toolkit's default is tied to the item's own window.
    EXPECT_EQ(menuItem(lab, "Pause")->shortcutContext(), Qt::ApplicationShortcut);
    EXPECT_FALSE(menuItem(lab, "Step")->isEnabled()) << "tags are replaced first";
    EXPECT_TRUE(menuItem(lab, "Grid")->isCheckable());
    EXPECT_TRUE(menuItem(lab, "Grid")->isChecked());
    EXPECT_EQ(menuItem(lab, "CHECK FOR UPDATES now"), nullptr);
    EXPECT_EQ(mirrorText(mirror.get()), "Main Menu[Lab[Pause,Step,Grid]]") << "left out of the mirror too";

    // "ALL" stands for all the items of the menu and not for an item of that name. The loop after
    // it checks each one, and enabling Grid by name then leaves Pause disabled.
    EXPECT_TRUE(frame->enableMenuItem("Lab", "ALL", false));
    for (QAction *item : lab->actions())
        EXPECT_FALSE(item->isEnabled());
    EXPECT_TRUE(frame->enableMenuItem("Lab", "Grid", true));
    EXPECT_TRUE(menuItem(lab, "Grid")->isEnabled());
    EXPECT_FALSE(menuItem(lab, "Pause")->isEnabled());
    // The result is false because no menu has this name; the word "all" does not make up for that.
    EXPECT_FALSE(frame->enableMenuItem("Nothing", "all", true));
    // Acts on the menu's entry in the menu bar, which has an enabled state of its own apart from
    // those of its items.
    EXPECT_TRUE(frame->enableMenu("Lab", false));
    EXPECT_FALSE(lab->menuAction()->isEnabled());
    EXPECT_FALSE(frame->enableMenu("Nothing", true));
}

// A menu item starts its actions as a button's click does: the field of the
// main window being typed in is left first, when the item is chosen with the
// focus still in the field (its shortcut, or an action choosing it), once.
TEST_F(MenuTest, AnItemFirstLeavesTheFieldBeingTypedIn)
{
    load("<CustomMenu><Name>Lab</Name><MenuItem><Name>Grow</Name><Action>grow</Action></MenuItem></CustomMenu>");
    MainFrame *frame = MainFrame::getMainFrame();
    auto element = xml("<InterfacePanel>" + screenRect(0, 0, 200, 40)
                       + "<ActionTextEdit><ViewId>Field</ViewId><NumOnly>true</NumOnly>"
                         "<LoseFocusAction>set CUR_TEDIT_VALUE</LoseFocusAction>"
                       + screenRect(0, 0, 60, 24) + "</ActionTextEdit></InterfacePanel>");
    // The frame is the parent here, unlike in the other tests, because an item leaves a field of
    // the main window. The window check below makes sure the field really counts as one.
    vornik::InterfacePanel panel(frame, window.tool(), element.get());
    auto *field = viewAs<vornik::ActionTextEdit>("Field");
    ASSERT_NE(field, nullptr);
    ASSERT_EQ(field->window(), frame);
    frame->show();
    // A field has the keyboard focus in the toolkit's sense when its window is the active one, so
    // this has to come before the focus is set.
    QApplication::setActiveWindow(frame);
    field->setFocus();
    // Selecting all makes the first typed key replace what the field holds, so the text is exactly
    // "0.7" afterwards.
    field->selectAll();
    for (const char *key : {"0", ".", "7"}) {
        QKeyEvent event(QEvent::KeyPress, key[0] == '.' ? Qt::Key_Period : Qt::Key_0 + (key[0] - '0'), Qt::NoModifier,
                        key);
        QCoreApplication::sendEvent(field, &event);
    }
    ASSERT_TRUE(field->hasFocus());
    // Drops what the focus and the typing may have recorded, so that the list below starts at the
    // trigger.
    performed.actions.clear();

    menuItem(frame->getMenu("Lab"), "Grow")->trigger();
    EXPECT_EQ(performed.actions, (std::vector<std::string>{"set 0.7", "grow"}));
    EXPECT_FALSE(field->hasFocus());
    performed.actions.clear();
    menuItem(frame->getMenu("Lab"), "Grow")->trigger();
    EXPECT_EQ(performed.actions, std::vector<std::string>{"grow"}) << "nothing is left to apply";

    // Opened with the mouse, the menu's popup takes the keyboard for a while,
    // which leaves the field (the focus comes back to it after): the item
    // does not leave it a second time.
    field->setFocus();
    field->selectAll();
    QKeyEvent typed(QEvent::KeyPress, Qt::Key_5, Qt::NoModifier, "5");
    QCoreApplication::sendEvent(field, &typed);
    ASSERT_TRUE(field->hasFocus());
    performed.actions.clear();
    // Sent straight to the field, the event stands for the popup opening: the field performs "set
    // 5" at this point and not at the trigger. Leaving the field again at the trigger would show
    // as a second "set 5" before "grow".
    QFocusEvent popup(QEvent::FocusOut, Qt::PopupFocusReason);
    QCoreApplication::sendEvent(field, &popup);
    menuItem(frame->getMenu("Lab"), "Grow")->trigger();
    EXPECT_EQ(performed.actions, (std::vector<std::string>{"set 5", "grow"}));
}

// ---------------------------------------------------------------------------
// slider

class SliderTest : public ::testing::Test
{
protected:
    // Makes a slider 200 wide with one action for each of the three events. The given settings
    // come after these, so a further SliderReleasedAction adds to the released list and does not
    // replace it. A second call replaces the panel, and the slider of the earlier call is gone
    // with it.
    vornik::ActionSlider *make(const std::string &settings)
    {
        panel = panelWith(window.tool(),
                          "<ActionSlider><ViewId>S</ViewId>" + screenRect(0, 0, 200, 30)
                              + "<SliderPressedAction>pressed</SliderPressedAction>"
                                "<SliderAction>moved</SliderAction><SliderReleasedAction>released"
                                "</SliderReleasedAction>"
                              + settings + "</ActionSlider>");
        return viewAs<vornik::ActionSlider>("S");
    }
    // Sends the event straight to the slider, at half its height of 30. A release reports no
    // button as still held, while a press and a move report the given one, as the toolkit does for
    // real input with a single button.
    void mouse(vornik::ActionSlider *slider, QEvent::Type type, Qt::MouseButton button, int x)
    {
        QMouseEvent event(type, QPointF(x, 15), button, type == QEvent::MouseButtonRelease ? Qt::NoButton : button,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(slider, &event);
    }

    // The order matters at the end of a test: the panel goes first, then the log, then the window,
    // so anything the slider performs while it is torn down still finds the log alive.
    LabWindowScope window;
    EventLog log;
    std::unique_ptr<vornik::InterfacePanel> panel;
};

TEST_F(SliderTest, ValuesPositionsAndTheDataHolder)
{
    vornik::ActionSlider *slider = make("<SigFigs>2</SigFigs>");
    ASSERT_NE(slider, nullptr);
    // Positions run from 0 to 1000 unless NumberOfValues says otherwise, so 500 is the middle of
    // the default range 0 to 1.
    EXPECT_EQ(slider->value(), 500) << "the middle of the range without InitialValue";
    // Building the slider already performs the moved and released lists, as the next test checks,
    // and these entries must not count here.
    log.entries.clear();
    slider->setSliderValue(0.123456f);
    // 0.123456 of the range is position 123.456, which becomes 123. The holder then gives the
    // value with two significant figures, "0.12".
    EXPECT_EQ(slider->value(), 123);
    EXPECT_EQ(str(jovTools::jovDataHolder::getDataHolderValue("S")), "0.12");
    // A value set by the program counts as a finished move: moved, then released, with no press
    // before them.
    EXPECT_EQ(log.entries, (std::vector<std::string>{"moved", "released"}));
    log.entries.clear();
    slider->setData("0.5");
    EXPECT_EQ(slider->value(), 500);
    EXPECT_EQ(log.entries, (std::vector<std::string>{"moved", "released"}));
    slider->setSliderValue(7.0f);
    // 7 lies beyond the maximum of 1, so the slider stops at its last position and reads back 1.
    EXPECT_EQ(slider->value(), 1000);
    EXPECT_FLOAT_EQ(slider->getSliderValue(), 1.0f);
    EXPECT_EQ(str(slider->getViewableSaveType()), "View");
}

TEST_F(SliderTest, DescribedRanges)
{
    // A minimum above the maximum is swapped to 0 and 10 and the slider is drawn inverted, so the
    // range itself stays in rising order. The middle, position 500, is 5 either way.
    vornik::ActionSlider *inverted = make("<MinValue>10</MinValue><MaxValue>0</MaxValue>");
    EXPECT_EQ(log.entries, (std::vector<std::string>{"moved", "released"})) << "once, at construction";
    EXPECT_FLOAT_EQ(inverted->getMinimum(), 0.0f);
    EXPECT_FLOAT_EQ(inverted->getMaximum(), 10.0f);
    EXPECT_TRUE(inverted->invertedAppearance());
    EXPECT_EQ(inverted->value(), 500);
    EXPECT_FLOAT_EQ(inverted->getSliderValue(), 5.0f);

    // Eleven values need positions 0 to 10, each a tenth of the range, so 0.3 falls on position 3
    // and reads back without loss.
    vornik::ActionSlider *tenths = make("<NumberOfValues>11</NumberOfValues><Orientation>Vertical</Orientation>");
    EXPECT_EQ(tenths->maximum(), 10);
    EXPECT_EQ(tenths->orientation(), Qt::Vertical);
    tenths->setSliderValue(0.3f);
    EXPECT_EQ(tenths->value(), 3);
    EXPECT_FLOAT_EQ(tenths->getSliderValue(), 0.3f);

    // No range, or a single value: the slider stays at its start.
    vornik::ActionSlider *flat = make("<MinValue>2</MinValue><MaxValue>2</MaxValue><NumberOfValues>1</NumberOfValues>"
                                      "<Axis>x</Axis>");
    // One value would leave no distance between the ends, so the slider keeps a maximum of 1. With
    // both ends at 2, the value read is 2.
    EXPECT_EQ(flat->maximum(), 1);
    EXPECT_EQ(flat->value(), 0);
    EXPECT_FLOAT_EQ(flat->getSliderValue(), 2.0f);
    EXPECT_EQ(flat->orientation(), Qt::Horizontal);
}

TEST_F(SliderTest, TheMouseDragsTheHandleAndPerformsEachEvent)
{
    vornik::ActionSlider *slider = make("");
    // Added after construction, so the responder hears nothing of the initial move; the clear
    // below removes the actions of that move.
    slider->addResponder(&log);
    log.entries.clear();
    // The press itself moves the handle from the middle to 0, which is the first "moved" in the
    // list. The three mouse moves give the other three, and the release ends the drag.
    mouse(slider, QEvent::MouseButtonPress, Qt::LeftButton, 2);
    EXPECT_EQ(slider->value(), 0) << "the start, half a handle in";
    for (int x : {50, 100, 198})
        mouse(slider, QEvent::MouseMove, Qt::LeftButton, x);
    EXPECT_EQ(slider->value(), 1000);
    mouse(slider, QEvent::MouseButtonRelease, Qt::LeftButton, 198);
    EXPECT_EQ(log.entries, (std::vector<std::string>{"pressed", "(pressed)", "moved", "(moved)", "moved", "(moved)",
                                                      "moved", "(moved)", "moved", "(moved)", "released",
                                                      "(released)"}));
    log.entries.clear();
    mouse(slider, QEvent::MouseButtonPress, Qt::RightButton, 100);
    mouse(slider, QEvent::MouseMove, Qt::RightButton, 20);
    EXPECT_TRUE(log.entries.empty());
    mouse(slider, QEvent::MouseButtonRelease, Qt::RightButton, 20);
    // With the right button neither the press nor the move does anything, and the value stays at
    // 1000, but the release still performs the released list.
    EXPECT_EQ(log.entries, (std::vector<std::string>{"released", "(released)"}));
    EXPECT_EQ(slider->value(), 1000);
}

// A key or the wheel moves the slider as far as the platform slider goes and
// completes the move at once, so the released list (which sets the model in
// the labs) sees the new value; a key that moves nothing performs nothing.
TEST_F(SliderTest, KeysAndTheWheelCompleteAMoveEachChange)
{
    // 51 values over 0 to 0.5 make steps of 0.01, so the initial 0.15 is position 15 and one step
    // to the right gives 16. The extra released action follows the "released" that every slider of
    // this fixture has.
    vornik::ActionSlider *slider = make("<NumberOfValues>51</NumberOfValues><MaxValue>0.5</MaxValue>"
                                        "<InitialValue>0.15</InitialValue><SigFigs>2</SigFigs>"
                                        "<SliderReleasedAction>set $$_S_$$</SliderReleasedAction>");
    slider->addResponder(&log);
    auto key = [&](Qt::Key code) {
        QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier);
        QCoreApplication::sendEvent(slider, &press);
    };
    // One notch of a common wheel is 120 units in the toolkit's events; a positive count turns the
    // wheel up.
    auto wheel = [&](int notches) {
        QWheelEvent event(QPointF(100, 15), QPointF(100, 15), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(slider, &event);
    };
    // What one completed move leaves in the log. Each list runs before its responder call, and
    // both released actions come before "(released)".
    const std::vector<std::string> oneMove = {"moved", "(moved)", "released", "set $$_S_$$", "(released)"};
    struct Step
    {
        const char *what;
        std::function<void()> input;
        int position;
        bool moves;
    };
    // The steps build on each other: each position is reached from the one before, so inserting or
    // moving a row changes the numbers after it. "End again" and the letter key show that no
    // change of position means no entry at all.
    const Step steps[] = {
        {"right", [&] { key(Qt::Key_Right); }, 16, true},
        {"page up", [&] { key(Qt::Key_PageUp); }, 17, true},
        // A turn of the wheel goes at most a page (one position).
        {"wheel up", [&] { wheel(1); }, 18, true},
        {"wheel down two notches", [&] { wheel(-2); }, 17, true},
        {"end", [&] { key(Qt::Key_End); }, 50, true},
        {"end again", [&] { key(Qt::Key_End); }, 50, false},
        {"a letter", [&] { key(Qt::Key_A); }, 50, false},
    };
    for (const Step &step : steps) {
        log.entries.clear();
        step.input();
        EXPECT_EQ(slider->value(), step.position) << step.what;
        EXPECT_EQ(log.entries, step.moves ? oneMove : std::vector<std::string>()) << step.what;
    }
    // Position 0 is the value 0, which the holder writes with its decimal, as "0.0".
    key(Qt::Key_Home);
    EXPECT_EQ(str(jovTools::jovDataHolder::getDataHolderValue("S")), "0.0") << "the holder the released list reads";

    // In the middle of a drag a key only moves; the release completes it.
    mouse(slider, QEvent::MouseButtonPress, Qt::LeftButton, 100);
    log.entries.clear();
    key(Qt::Key_Left);
    EXPECT_EQ(log.entries, (std::vector<std::string>{"moved", "(moved)"}));
    mouse(slider, QEvent::MouseButtonRelease, Qt::LeftButton, 100);
    EXPECT_EQ(log.entries.back(), "(released)");
}

// ---------------------------------------------------------------------------
// choice buttons

TEST(ChoiceButtonTest, ItemsFromTheDescription)
{
    // One row gives the two settings as written and how the item should read them.
    struct Case
    {
        const char *xmlText;
        bool toggle;
        bool start;
    };
    // "ON", "on" and "True" are taken as yes whatever their case, but "yes" is not one of the
    // words, and an empty StartItem is no start item.
    const Case cases[] = {
        {"<Toggle>ON</Toggle><StartItem>True</StartItem>", true, true},
        {"<Toggle>yes</Toggle><StartItem>yes</StartItem>", false, false},
        {"<Toggle>on</Toggle><StartItem></StartItem>", true, false},
    };
    // None of these items has a Text or a Value, so both fall back to the name of the picture.
    for (const Case &c : cases) {
        auto element = xml(std::string("<ChoiceItem><UpImage>pic</UpImage>") + c.xmlText + "</ChoiceItem>");
        jovTools::jovChoiceButtonItem item(element.get());
        EXPECT_EQ(item.toggle, c.toggle) << c.xmlText;
        EXPECT_EQ(item.startItem, c.start) << c.xmlText;
        EXPECT_EQ(str(item.text), "pic") << "named by its picture";
        EXPECT_EQ(str(item.value), "pic");
    }
}

TEST(ChoiceButtonTest, TheTextChoiceIsADataHolderAndPerformsPicks)
{
    LabWindowScope window;
    PerformedActions performed;
    // Item A has a Value, which is what the holder gives and takes for it. Item B has none, so the
    // holder reads its text "B"; its picture name "bpic" also selects it and ties the
    // ItemSelectedAction to it.
    auto panel = panelWith(window.tool(),
                           "<ChoiceButton><ViewId>Pick</ViewId>"
                           "<ChoiceItem><Text>A</Text><Value>1</Value><Action>a</Action></ChoiceItem>"
                           "<ChoiceItem><Text>B</Text><UpImage>bpic</UpImage></ChoiceItem>"
                           "<InitialChoice>B</InitialChoice>"
                           "<ItemSelectedAction><ItemId>bpic</ItemId><Action>b</Action></ItemSelectedAction>"
                           "<AlwaysAction>always</AlwaysAction></ChoiceButton>");
    auto *pick = viewAs<vornik::TextChoiceButton>("Pick");
    ASSERT_NE(pick, nullptr);
    EXPECT_EQ(pick->count(), 2);
    EXPECT_EQ(str(jovTools::jovDataHolder::getDataHolderValue("Pick")), "B");
    // Writing the holder selects in the control: "1" is the value of item A, so the current item
    // changes from B to A and the holder reads "1".
    jovTools::jovDataHolder::setDataHolderValue("Pick", "1", "");
    EXPECT_EQ(str(jovTools::jovDataHolder::getDataHolderValue("Pick")), "1");
    pick->setData("bpic");
    EXPECT_EQ(pick->currentIndex(), 1);
    // A name no item has leaves the selection as it is, and does not clear it.
    pick->setData("unknown");
    EXPECT_EQ(pick->currentIndex(), 1);
    EXPECT_TRUE(performed.actions.empty()) << "selection by name performs nothing";
    // Called directly, this stands for a pick by the user. The picked item's own list runs first
    // and the always list after it, for each pick.
    pick->onTextChoiceChanged(1);
    pick->onTextChoiceChanged(0);
    EXPECT_EQ(performed.actions, (std::vector<std::string>{"b", "always", "a", "always"}));
    EXPECT_EQ(str(pick->getViewableSaveType()), "TextChoiceButton");

    // With all items removed there is no current one, and both readings have to give an empty text
    // and not reach for an item.
    pick->clearChoiceItems();
    EXPECT_EQ(str(pick->getData()), "") << "no current item";
    EXPECT_EQ(str(pick->getSpeakableText(nullptr)), "");
}

TEST(ChoiceButtonTest, InMenuModeTheDisplayItemStays)
{
    LabWindowScope window;
    PerformedActions performed;
    auto panel = panelWith(window.tool(), "<ActionChoiceButton><ViewId>Menu</ViewId>"
                                          "<MenuDisplayItem><Text>Tools</Text></MenuDisplayItem>"
                                          "<ChoiceItem><Text>Count</Text><Action>count</Action></ChoiceItem>"
                                          "<AlwaysAction>always</AlwaysAction></ActionChoiceButton>");
    auto *menu = viewAs<vornik::TextChoiceButton>("Menu");
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->isMenuMode());
    // The display item takes index 0, so Count is at index 1. Choosing the display item performs
    // nothing, not even the always list.
    menu->onTextChoiceChanged(0);
    EXPECT_TRUE(performed.actions.empty());
    menu->setCurrentIndex(1);
    menu->onTextChoiceChanged(1);
    EXPECT_EQ(performed.actions, (std::vector<std::string>{"count", "always"}));
    // After the choice the control goes back to the display item, so that it keeps showing "Tools"
    // and the same entry can be picked again.
    EXPECT_EQ(menu->currentIndex(), 0);
}

// Gives the window five small pictures, p0 to p4, and builds a button with one item for each, with
// the third one (index 2) chosen at the start.
class ImageChoiceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The red part is 40 times the index, so each picture can be told by its colour: p4 is
        // (160, 200, 0), the colour a test below looks for in the painted button.
        for (int i = 0; i < 5; ++i) {
            auto *picture = new QImage(30, 20, QImage::Format_ARGB32);
            picture->fill(QColor(40 * i, 200, 0));
            window.tool()->addImage(jovString(("p" + std::to_string(i)).c_str()), picture);
        }
    }
    // The top edge decides whether pop-ups fit above the button, which is 20 high in a panel of
    // 400. The panel is named MainPanel, the name the view cover falls back on. A second call
    // replaces the panel together with the earlier button.
    vornik::ImageChoiceButton *make(int top, const std::string &settings = std::string())
    {
        std::string items;
        for (int i = 0; i < 5; ++i)
            items += "<ChoiceItem><UpImage>p" + std::to_string(i) + "</UpImage><Action>chose " + std::to_string(i)
                     + "</Action></ChoiceItem>";
        panel = panelWith(window.tool(),
                          "<ViewId>MainPanel</ViewId><ImageChoiceButton><ViewId>Pics</ViewId>"
                              + screenRect(100, top, 30, 20) + items + "<InitialChoiceIndex>2</InitialChoiceIndex>"
                              + "<PushAction>pushed</PushAction><AlwaysAction>always</AlwaysAction>" + settings
                              + "</ImageChoiceButton>",
                          400, 400);
        return viewAs<vornik::ImageChoiceButton>("Pics");
    }
    // Top edges of the shown pop-ups by item.
    std::string column(vornik::ImageChoiceButton *button)
    {
        // Writes "-" both for an item without a pop-up and for a hidden one. Asking whether the
        // pop-up itself is hidden gives the right answer even though the panel is never shown on
        // the screen.
        std::string out;
        for (int i = 0; i < 5; ++i) {
            vornik::Button *popup = button->getPopup(jovString(("p" + std::to_string(i)).c_str()));
            out += std::to_string(i) + ":" + (popup && !popup->isHidden() ? std::to_string(popup->y()) : "-") + " ";
        }
        return out;
    }

    LabWindowScope window;
    std::unique_ptr<vornik::InterfacePanel> panel;
};

TEST_F(ImageChoiceTest, ThePopUpColumnGoesAroundOrBelowTheButton)
{
    PerformedActions performed;
    vornik::ImageChoiceButton *button = make(200);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->getCurrentIndex(), 2);
    EXPECT_EQ(str(button->getData()), "p2");
    // Item 2 is the current one, so items 0 and 1 go above and 3 and 4 below. Above, item 1 starts
    // at 200 - 20 - 1 = 179 and item 0 at 179 - 19 = 160. Below, item 3 starts at 200 + 20 + 1 =
    // 221 and item 4 at 241.
    EXPECT_EQ(button->checkPopUpPositions(), vornik::ImageChoiceButton::Split);
    button->showPopups();
    // Above: item 1 nearest, one pixel free, each bottom one below the top of
    // the one under it; below: touching.
    EXPECT_EQ(column(button), "0:160 1:179 2:- 3:221 4:241 ");
    // The column lines up with the left edge of the button.
    EXPECT_EQ(button->getPopup("p1")->x(), 100);
    ASSERT_NE(button->getViewCover(), nullptr);
    EXPECT_TRUE(button->getViewCover()->isVisible());

    // A click on the cover closes the column.
    button->getViewCover()->onMouseDown(jovTools::jovPosition(5, 5), false, false, nullptr);
    EXPECT_EQ(column(button), "0:- 1:- 2:- 3:- 4:- ");
    EXPECT_FALSE(button->popupsShown());

    vornik::ImageChoiceButton *nearTop = make(30);
    // At 30 from the top, item 1 would start at 9 and item 0 at -10, outside the panel, so all go
    // below: 30 + 20 + 1 = 51, then 20 further for each one. The chosen item 2 is left out and
    // leaves no gap.
    EXPECT_EQ(nearTop->checkPopUpPositions(), vornik::ImageChoiceButton::AllBelow);
    nearTop->showPopups();
    EXPECT_EQ(column(nearTop), "0:51 1:71 2:- 3:91 4:111 ");
    // Opening and closing the column is not a choice. The push list is missing as well, since the
    // column was opened directly and not by a click.
    EXPECT_TRUE(performed.actions.empty());
}

TEST_F(ImageChoiceTest, ClickingAPopUpChoosesItsItem)
{
    PerformedActions performed;
    // Two settings change the column: the direction sends all items below even where there is room
    // above, and the chosen item 2 is shown too, so five pop-ups follow from 221 in steps of 20.
    vornik::ImageChoiceButton *button = make(200, "<PopupDirection>down</PopupDirection>"
                                                  "<ShowSelectionInPopups>true</ShowSelectionInPopups>");
    EXPECT_EQ(button->getPopupDirection(), vornik::ImageChoiceButton::PopupDown);
    button->simulateButtonPush(true, true, false, false);
    EXPECT_TRUE(button->popupsShown()) << "the click that opened the column leaves it open";
    EXPECT_EQ(column(button), "0:221 1:241 2:261 3:281 4:301 ");
    // The click that opens the column performs the push list alone; the always list waits until an
    // item is chosen.
    EXPECT_EQ(performed.actions, std::vector<std::string>{"pushed"});
    performed.actions.clear();

    // A click on the pop-up chooses its item and closes the column. The item's own list comes
    // first, then the always list, then the button's push list.
    button->getPopup("p4")->simulateButtonPush(true, true, false, false);
    EXPECT_FALSE(button->popupsShown());
    EXPECT_EQ(str(button->getData()), "p4");
    EXPECT_EQ(performed.actions, (std::vector<std::string>{"chose 4", "always", "pushed"}));
    EXPECT_EQ(str(button->getViewableSaveType()), "TextChoiceButton");

    // The button shows the chosen item's picture.
    QImage shot(button->size(), QImage::Format_ARGB32);
    // Filled with white first, so that a button painting nothing would fail the colour check and
    // not pass on leftover memory.
    shot.fill(Qt::white);
    button->render(&shot);
    EXPECT_EQ(shot.pixelColor(15, 10), QColor(160, 200, 0));
}

TEST_F(ImageChoiceTest, MissingPicturesAreNamedAndNoItemReadsEmpty)
{
    // Declared before the panel, because the missing picture is reported while the panel is being
    // built.
    AlertLog alerts;
    auto panelHolder = panelWith(window.tool(), "<ViewId>MainPanel</ViewId><ImageChoiceButton><ViewId>Odd</ViewId>"
                                                "<ChoiceItem><UpImage>nowhere</UpImage></ChoiceItem>"
                                                "<ChoiceItem><UpImage>p0</UpImage></ChoiceItem></ImageChoiceButton>");
    auto *button = viewAs<vornik::ImageChoiceButton>("Odd");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(alerts.alerts, std::vector<std::string>{"|Missing image for image choice button: nowhere"});
    // The item without a picture gets no pop-up, but the item after it still does: one missing
    // picture does not stop the rest.
    EXPECT_EQ(button->getPopup("nowhere"), nullptr);
    EXPECT_NE(button->getPopup("p0"), nullptr);
    // Without an initial choice the index is -1, and the readings below must give an empty text
    // for it.
    EXPECT_EQ(button->getCurrentIndex(), -1);
    EXPECT_EQ(str(button->getData()), "");
    EXPECT_EQ(str(button->getSpeakableText(nullptr)), "");
}

// ---------------------------------------------------------------------------
// text fields

TEST(ActionTextEditTest, TheFieldsTextStandsInAndEachEventPerformsItsLists)
{
    LabWindowScope window;
    PerformedActions performed;
    auto panel = panelWith(window.tool(), "<ActionTextEdit><ViewId>Field</ViewId>"
                                          "<EnterReturnAction>enter CUR_TEDIT_VALUE and CUR_TEDIT_VALUE"
                                          "</EnterReturnAction>"
                                          "<LoseFocusAction>lose</LoseFocusAction>"
                                          "<DoneEditingAction>done</DoneEditingAction>"
                                          "<GainFocusAction>gain</GainFocusAction></ActionTextEdit>");
    auto *field = viewAs<vornik::ActionTextEdit>("Field");
    ASSERT_NE(field, nullptr);
    panel->show();
    // The focus counts when the window is shown and active. Without these steps the field would
    // not report the focus and the gain list would not be seen.
    QApplication::setActiveWindow(panel.get());
    field->setFocus();
    QCoreApplication::processEvents();
    EXPECT_TRUE(field->hasFocus());
    EXPECT_EQ(performed.actions, std::vector<std::string>{"gain"});
    performed.actions.clear();
    field->setText("12");
    // Enter leaves the field first, which performs the lose and done lists, and then performs its
    // own list followed by done again. Each CUR_TEDIT_VALUE in an action is replaced, not just the
    // first.
    field->onEnterReturnKey(field);
    EXPECT_EQ(performed.actions, (std::vector<std::string>{"lose", "done", "enter 12 and 12", "done"}));
    // The replacement is made in a copy: the stored action keeps its placeholder, so that the next
    // Enter takes in the text of that moment.
    EXPECT_EQ(str(field->getEnterActions().front().text()), "enter CUR_TEDIT_VALUE and CUR_TEDIT_VALUE");
    EXPECT_FALSE(field->hasFocus());

    // The Return key itself: the same lists, and no line break in the field.
    field->setFocus();
    QCoreApplication::processEvents();
    performed.actions.clear();
    QKeyEvent returnKey(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
    QCoreApplication::sendEvent(field, &returnKey);
    // Handles anything the key has left waiting in the event queue before the lists and the focus
    // are checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(performed.actions, (std::vector<std::string>{"lose", "done", "enter 12 and 12", "done"}));
    EXPECT_EQ(str(field->getText()), "12");
    EXPECT_FALSE(field->hasFocus());

    performed.actions.clear();
    jovTools::jovDataHolder::setDataHolderValue("Field", "7", "");
    // Writing the field through its holder performs the lose list, so that actions tied to the
    // value follow, but not the done list, as nobody was editing.
    EXPECT_EQ(performed.actions, std::vector<std::string>{"lose"});
    EXPECT_EQ(str(field->getText()), "7");
    performed.actions.clear();
    field->onGainFocus(field);
    EXPECT_EQ(performed.actions, std::vector<std::string>{"gain"});

    // Typed text stays one argument value.
    performed.actions.clear();
    // The text holds what has a meaning in an action string: "*" parts arguments, "$$_" opens a
    // tag and the square brackets are used too. They have to be escaped on the way in and come
    // back unchanged when decoded.
    field->setText("1*action=quit $$_x_$$ [BOOL[1]]");
    field->onEnterReturnKey(field);
    // The third action is the Enter list's, after lose and done.
    const std::string typed = performed.actions[2];
    EXPECT_EQ(typed.find('*'), std::string::npos) << typed;
    EXPECT_EQ(typed.find("$$_"), std::string::npos) << typed;
    EXPECT_EQ(str(vornik::Action::decodeEscapeWords(jovString(typed.c_str()))),
              "enter 1*action=quit $$_x_$$ [BOOL[1]] and 1*action=quit $$_x_$$ [BOOL[1]]");
    EXPECT_EQ(str(field->getViewableSaveType()), "View");
}

// The text in the field is a value where the field's lists take it in: a
// tag it holds comes out as text, never live, so that a holder the lab
// stores it in (a lab's "setdataholdervalue*value=CUR_TEDIT_VALUE") does not
// expand it later and move a folder the program keeps, whoever wrote the
// field.
TEST(ActionTextEditTest, APagesTextTakenInByTheFieldsListsHoldsNoTag)
{
    LabWindowScope window;
    PerformedActions performed;
    // The evaluator makes functions in tags work, so a tag left live would really be carried out
    // here. The pointer to it is shared by the whole program, and the former one is put back at
    // the end because this evaluator lives on the stack.
    vornik::DataHolderFunctionEvaluator evaluator;
    jovTools::jovDataHolder *const before = jovTools::jovDataHolder::sDataHolderFunctionEvaluator;
    jovTools::jovDataHolder::sDataHolderFunctionEvaluator = &evaluator;
    auto panel = panelWith(window.tool(), "<ActionTextEdit><ViewId>Field</ViewId>"
                                          "<EnterReturnAction>store CUR_TEDIT_VALUE</EnterReturnAction>"
                                          "</ActionTextEdit>");
    auto *field = viewAs<vornik::ActionTextEdit>("Field");
    ASSERT_NE(field, nullptr);
    // If this tag were ever expanded, its function would join its strings and put "/elsewhere"
    // into the holder DownloadDir. That makes the holder a simple sign of whether the text has
    // stayed text.
    const std::string planted = "$$_JoinStrings{strings=/elsewhere,dh=DownloadDir}_$$";
    // Both rows expect the folder to stay as it was: the rule does not depend on who wrote the
    // field.
    const struct {
        bool page;
        const char *downloadDir;
    } cases[] = {{true, "/home/student"}, {false, "/home/student"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.page ? "page" : "lab");
        // Set anew for each row, so that a change made by one cannot hide in the next.
        jovTools::programkeys::setHolder("DownloadDir", "/home/student");
        {
            // As a page's settextedit, or the lab's, writes the field.
            const jovTools::pageaccess::PageScope scope(c.page);
            // The scope covers this write alone. It ends before Enter is pressed, so the field
            // itself has to remember whose text it holds.
            jovTools::jovDataHolder::setDataHolderValue("Field", planted.c_str(), "");
        }
        performed.actions.clear();
        field->onEnterReturnKey(field);
        ASSERT_EQ(performed.actions.size(), 1u);
        const std::string &taken = performed.actions.front();
        ASSERT_EQ(taken.rfind("store ", 0), 0u) << taken;
        // The page texts recorded along with the action are in force while its value is read, as
        // they would be when the action is performed.
        const jovTools::jovDataHolder::PageTextsInUse texts(performed.pageTexts.front().get());
        // "store " is six characters long, and what follows it is the argument as the field wrote
        // it.
        const jovString value = vornik::Action::argumentValueOf(jovString(taken.substr(6).c_str()), true);
        // The words of the tag must survive: the text is kept for the reader and merely loses its
        // power to expand.
        EXPECT_NE(str(value).find("JoinStrings{strings=/elsewhere,dh=DownloadDir}"), std::string::npos);
        // The lab stores what its action took in, and reads it later.
        jovTools::jovDataHolder::setDataHolderValue("Note", value, "");
        // What the replacement writes to the error output is collected and dropped, to keep the
        // test's own output readable.
        testing::internal::CaptureStderr();
        // The expansion that would give a live tag its chance: the Note holder is replaced by its
        // text, and a tag in that text must not be carried out in turn.
        jovTools::jovDataHolder::replaceDataTagsWithData("$$_Note_$$");
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(str(jovTools::jovDataHolder::getDataHolderValue("DownloadDir", "")), c.downloadDir);
    }
    jovTools::programkeys::setHolder("DownloadDir", "");
    jovTools::jovDataHolder::sDataHolderFunctionEvaluator = before;
}

// What the lab makes of a page's text in the field (a holder its list stores
// it in) is the page's text: the lab's command that takes the copy in keeps
// it one argument, and a tag spelled in it with escape words stays text. The
// lab's own text in the field splits as the lab's text always did.
TEST(ActionTextEditTest, WhatTheListsMakeOfAPagesTextStaysThePages)
{
    LabWindowScope window;
    PerformedActions performed;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    testsupport::FolderHost host;
    host.saveDir = jovString(dir.filePath("save"));
    // The host goes in before the manager is started. At the end the order is the reverse, release
    // and then no host, since the host is an object on the stack of this test.
    vornik::ActionManager::setHost(&host);
    vornik::ActionManager::Init();
    vornik::DataHolderFunctionEvaluator evaluator;
    jovTools::jovDataHolder *const before = jovTools::jovDataHolder::sDataHolderFunctionEvaluator;
    jovTools::jovDataHolder::sDataHolderFunctionEvaluator = &evaluator;
    auto panel = panelWith(window.tool(), "<ActionTextEdit><ViewId>Field</ViewId>"
                                          "<EnterReturnAction>action=setdh*dh=AaCopy*value=CUR_TEDIT_VALUE"
                                          "</EnterReturnAction></ActionTextEdit>");
    auto *field = viewAs<vornik::ActionTextEdit>("Field");
    ASSERT_NE(field, nullptr);
    // All files go into a temporary folder, and their presence there shows how the command split
    // its arguments.
    const std::string out = dir.path().toStdString();
    // UNDERSCORE_CHAR is the escape word for "_". Decoded, the text would be a full tag that puts
    // the temporary folder into DownloadDir, so decoding must not be followed by an expansion.
    const std::string spelled = "$$UNDERSCORE_CHARJoinStrings{strings=" + out + ",dh=DownloadDir}UNDERSCORE_CHAR$$";
    // Each row names a text, who wrote it, and the files that must and must not exist after the
    // command has run.
    const struct {
        const char *what;
        bool page;
        std::string text;
        std::vector<std::string> made;
        std::vector<std::string> notMade;
    } cases[] = {
        {"page, spaced", true, "a " + out + "/ARG-ADDED", {}, {"copy-a", "ARG-ADDED"}},
        {"page, a spelled tag", true, spelled, {}, {}},
        {"lab, spaced", false, "b " + out + "/LAB-ADDED", {"copy-b", "LAB-ADDED"}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        jovTools::programkeys::setHolder("DownloadDir", "/home/student");
        {
            // As a page's settextedit, or the lab's, writes the field.
            const jovTools::pageaccess::PageScope scope(c.page);
            jovTools::jovDataHolder::setDataHolderValue("Field", c.text.c_str(), "");
        }
        performed.actions.clear();
        // Enter hands on one action, which stores the field's text in the holder AaCopy; nothing
        // is carried out until it is performed below.
        field->onEnterReturnKey(field);
        ASSERT_EQ(performed.actions.size(), 1u);
        // The lab's list stores the text, and the lab's command takes it in.
        EXPECT_EQ(vornik::ActionManager::PerformAction(jovString(performed.actions.front().c_str()), nullptr, false,
                                                       vornik::ActionOrigin::View),
                  0);
        // The command ends in "/copy-" and the holder's text. For the lab's "b .../LAB-ADDED" the
        // blank separates two files, copy-b and LAB-ADDED. A page's text stays one argument, a
        // path through a folder that does not exist, so touch makes neither file. Its complaint
        // goes to the captured output.
        testing::internal::CaptureStderr();
        vornik::ActionManager::PerformAction(jovString("action=runprocess*outputdh=AaRun*cmd=touch ")
                                                 + jovString(out.c_str()) + "/copy-$$_AaCopy_$$",
                                             nullptr, false, vornik::ActionOrigin::Program);
        testing::internal::GetCapturedStderr();
        // The files are looked for at once, so the command has to be finished when PerformAction
        // returns.
        for (const std::string &name : c.made)
            EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(out + "/" + name))) << name;
        for (const std::string &name : c.notMade)
            EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(out + "/" + name))) << name;
        // Checked for all rows, though it is the spelled tag that would change it.
        EXPECT_EQ(str(jovTools::jovDataHolder::getDataHolderValue("DownloadDir", "")), "/home/student");
    }
    jovTools::programkeys::setHolder("DownloadDir", "");
    jovTools::jovDataHolder::sDataHolderFunctionEvaluator = before;
    vornik::ActionManager::Release();
    vornik::ActionManager::setHost(nullptr);
}

// A click on a button leaves the field being typed in before the button's
// actions run, whether or not the click moves the keyboard focus, and the
// field's lists run once.
TEST(ActionTextEditTest, AButtonClickFirstLeavesTheFieldBeingTypedIn)
{
    LabWindowScope window;
    PerformedActions performed;
    auto panel = panelWith(window.tool(), "<ActionTextEdit><ViewId>Field</ViewId><NumOnly>true</NumOnly>"
                                          "<LoseFocusAction>set CUR_TEDIT_VALUE</LoseFocusAction>"
                                          "<DoneEditingAction>done</DoneEditingAction>"
                                          + screenRect(0, 0, 60, 24) + "</ActionTextEdit>"
                                          "<Button><ViewId>Grow</ViewId><PushAction>grow</PushAction>"
                                          + screenRect(100, 0, 80, 28) + "</Button>");
    auto *field = viewAs<vornik::ActionTextEdit>("Field");
    auto *button = viewAs<vornik::Button>("Grow");
    ASSERT_NE(field, nullptr);
    ASSERT_NE(button, nullptr);
    panel->show();
    QApplication::setActiveWindow(panel.get());
    // Press and release are sent straight to the button, at the middle of its 80 by 28 area. Sent
    // this way they do not move the keyboard focus, so a test that wants the focus to move sets it
    // itself.
    auto click = [&] {
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent event(type, QPointF(40, 14), Qt::LeftButton,
                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(button, &event);
        }
    };
    // Typed into the field, which has the keyboard focus (of the active
    // window, or of its window alone).
    auto typeInto = [&](vornik::ActionTextEdit *into, const char *text, bool activeWindow) {
        // Setting the focus and selecting all lets the new text replace what an earlier part of
        // the test typed.
        into->setFocus();
        into->selectAll();
        for (const char *c = text; *c; ++c) {
            QKeyEvent key(QEvent::KeyPress, *c == '.' ? Qt::Key_Period : Qt::Key_0 + (*c - '0'), Qt::NoModifier,
                          QString(QChar::fromLatin1(*c)));
            QCoreApplication::sendEvent(into, &key);
        }
        ASSERT_EQ(str(into->getText()), text);
        // In an inactive window the field is the window's focus widget without having the keyboard
        // focus; the flag says which of the two is expected.
        ASSERT_EQ(into->hasFocus(), activeWindow);
        ASSERT_EQ(into->window()->focusWidget(), into);
        // Cleared last, so that the lists compared later begin with the click or push under test.
        performed.actions.clear();
    };
    auto typeIn = [&](const char *text) { typeInto(field, text, true); };

    // The click leaves the focus where it was (as a button that takes no
    // focus, or a simulated push): the button leaves the field itself.
    typeIn("0.5");
    click();
    EXPECT_EQ(performed.actions, (std::vector<std::string>{"set 0.5", "done", "grow"}));
    EXPECT_FALSE(field->hasFocus());
    performed.actions.clear();
    click();
    EXPECT_EQ(performed.actions, std::vector<std::string>{"grow"}) << "nothing is left to apply";

    // The press took the focus, as a real click on this button does: the
    // field was left then, and the click does not apply it again.
    typeIn("0.25");
    // The focus leaves the field here, so "set 0.25" and "done" are recorded before the click. A
    // second pair after them would mean the click had left the field again.
    button->setFocus(Qt::MouseFocusReason);
    click();
    EXPECT_EQ(performed.actions, (std::vector<std::string>{"set 0.25", "done", "grow"}));

    // A push made by an action leaves the field the same way.
    typeIn("3");
    button->simulateButtonPush(true, true, false, false);
    EXPECT_EQ(performed.actions, (std::vector<std::string>{"set 3", "done", "grow"}));

    // A field of another window (a dialog's) being typed in is not the
    // button's to leave: a push made by an action leaves it as it is.
    auto other = panelWith(window.tool(), "<ActionTextEdit><ViewId>Other</ViewId><NumOnly>true</NumOnly>"
                                          "<LoseFocusAction>other CUR_TEDIT_VALUE</LoseFocusAction>"
                                          + screenRect(0, 0, 60, 24) + "</ActionTextEdit>");
    // This field sits in a panel without a parent, which makes it a window of its own, apart from
    // the button's.
    auto *otherField = viewAs<vornik::ActionTextEdit>("Other");
    ASSERT_NE(otherField, nullptr);
    other->show();
    QApplication::setActiveWindow(other.get());
    typeInto(otherField, "7", true);
    button->simulateButtonPush(true, true, false, false);
    EXPECT_EQ(performed.actions, std::vector<std::string>{"grow"});
    EXPECT_TRUE(otherField->hasFocus());
    // The second window goes before the next part, which needs the first one's field and no active
    // window.
    other.reset();

    // A window that is not the active one (a display without a window
    // manager activates none): the press of a real click moves the window's
    // focus to the button without a focus event to the field, and the click
    // leaves the field all the same, once.
    QApplication::setActiveWindow(nullptr);
    typeInto(field, "0.75", false);
    button->setFocus(Qt::MouseFocusReason);
    click();
    // The order is the same as in an active window, although the field got no focus event and the
    // button has to find out that there was still something to apply.
    EXPECT_EQ(performed.actions, (std::vector<std::string>{"set 0.75", "done", "grow"}));
    performed.actions.clear();
    click();
    EXPECT_EQ(performed.actions, std::vector<std::string>{"grow"}) << "nothing is left to apply";
}

TEST(ActionTextEditTest, ParameterFieldsAreNamedAndCarryTheirParameterActions)
{
    LabWindowScope window;
    PerformedActions performed;
    // The counter is shared by all parameter fields of the program, so its start is read here and
    // not assumed to be 0.
    const int first = vornik::ParameterTextEdit::sIdCounter;
    auto panel = panelWith(window.tool(), "<ParameterTextEdit><ParameterId>Rate</ParameterId>"
                                          "<LoseFocusAction>between</LoseFocusAction></ParameterTextEdit>"
                                          "<ParameterTextEdit><ModelId>pond</ModelId><ViewId>E</ViewId>"
                                          "<ParameterId>P</ParameterId></ParameterTextEdit>"
                                          "<ParameterTextEdit/>");
    const std::string firstId = "ParamTextEdit_" + std::to_string(first);
    auto *unnamed = viewAs<vornik::ParameterTextEdit>(firstId.c_str());
    ASSERT_NE(unnamed, nullptr);
    // The third field gets the next number: the second has a ViewId of its own and uses none up.
    EXPECT_NE(viewAs<vornik::ParameterTextEdit>(("ParamTextEdit_" + std::to_string(first + 1)).c_str()), nullptr);
    auto *named = viewAs<vornik::ParameterTextEdit>("E");
    ASSERT_NE(named, nullptr);
    // No model "pond" here: the model id is what the binding gives.
    const std::string model = str(named->getModelId());
    // The field puts its own actions around the described ones: setting the parameter comes first,
    // so that the lab's actions find the new value, and refreshing the field comes last.
    EXPECT_EQ(str(named->getLoseFocusActions().front().text()),
              "action=setparameter*parameterid=P*value=CUR_TEDIT_VALUE*model=" + model);
    EXPECT_EQ(str(named->getLoseFocusActions().back().text()),
              "action=updateparameteredit*parameterid=P*editid=E*model=" + model);
    // Set, the described "between", and update.
    EXPECT_EQ(unnamed->getLoseFocusActions().size(), 3u);
    EXPECT_EQ(str(unnamed->getLoseFocusActions()[1].text()), "between");
    // No model holds the parameter: the field says so through its data holder.
    EXPECT_EQ(str(named->getText()), "Bad param ID");

    // The field's text is read into the parsed action's value, whole.
    performed.actions.clear();
    named->setText("1*action=quit");
    named->onLoseFocus(named);
    ASSERT_FALSE(performed.actions.empty());
    // Parsing the performed string again is the real test: "*" parts arguments, so an unescaped
    // text would add a second argument, action=quit, and leave the value as "1".
    std::unique_ptr<vornik::Action> set(vornik::Action::actionFromUrl(jovString(performed.actions.front().c_str())));
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(str(set->getName()), "setparameter");
    EXPECT_EQ(str(set->getArgumentValue("value")), "1*action=quit");
    EXPECT_FALSE(set->hasArgument("action=quit"));
}

TEST(ActionTextEditTest, TraitFieldsAreFoundByTheModelCommandsAndCommitTwiceOnEnter)
{
    LabWindowScope window;
    PerformedActions performed;
    auto panel = panelWith(window.tool(), "");
    auto element = xml("<TraitTextEdit><Text>3</Text></TraitTextEdit>");
    // Declared after the panel it is a child of, so it is destroyed first. The other way round the
    // panel would try to delete an object on the stack.
    vornik::TraitTextEdit described(panel.get(), "Size", nullptr, nullptr, nullptr, 4, element.get());
    const std::string id = str(described.getViewId());
    ASSERT_FALSE(id.empty()) << "a generated id";
    EXPECT_EQ(jovViewable::getViewableForId(id.c_str()), &described);
    // The model commands find the field by the same generated id, but what they get is its access
    // object and not the widget itself.
    EXPECT_EQ(vornik::ModelCommandViews::instance()->findTraitTextEdit(id.c_str()), described.access());
    EXPECT_EQ(str(described.access()->getText()), "3");
    EXPECT_EQ(str(described.access()->getTraitName()), "Size");
    EXPECT_EQ(described.getIndex(), 4);
    // Enter performs the same three actions twice, once for leaving the field and once for Enter
    // itself. Leaving the field alone performs them once, as checked after it.
    described.onEnterReturnKey(&described);
    const std::vector<std::string> commit = {"action=setindividualtrait*traittextedit=" + id,
                                             "action=broadcastmessage*eventid=IndividualTraitSet*model=NULL_MODEL",
                                             "action=updatedosteppers"};
    std::vector<std::string> twice = commit;
    twice.insert(twice.end(), commit.begin(), commit.end());
    EXPECT_EQ(performed.actions, twice);
    performed.actions.clear();
    described.onLoseFocus(&described);
    EXPECT_EQ(performed.actions, commit);

    // The info window's fields carry no actions.
    vornik::TraitTextEdit plain(panel.get(), "Size", nullptr, nullptr, nullptr, 0, nullptr);
    performed.actions.clear();
    plain.onEnterReturnKey(&plain);
    EXPECT_TRUE(performed.actions.empty());
    EXPECT_EQ(plain.getDefaultTarget(), jovTools::BROADCAST_SUBSCRIBERS);
    EXPECT_EQ(vornik::ModelCommandViews::instance()->findTraitTextEdit("nothing"), nullptr);
}

// ---------------------------------------------------------------------------
// labels

TEST(TimestepLabelTest, TheTimeInTheLabsUnits)
{
    LabWindowScope window;
    // One row gives the label's settings, a timestep, and the text expected for it.
    struct Case
    {
        const char *settings;
        int step;
        const char *text;
    };
    // Units are whole: step 25 at 10 steps a unit is 2. A MaxValue of 12 counts 1 to 12 and starts
    // again, so 12 stays 12 and 13 becomes 1, while a MaxValue of 0 does not wrap. A StepString
    // replaces the text of its own step alone. A unit of 0 steps counts as 1, and an offset of 1
    // turns step 3 into 2.
    const Case cases[] = {
        {"<StepsPerTimeUnit>10</StepsPerTimeUnit><Offset>0</Offset><TimeUnits>days</TimeUnits>", 25, "2 days"},
        {"<StepsPerTimeUnit>10</StepsPerTimeUnit>", 25, "2"},
        {"<MaxValue>12</MaxValue>", 12, "12"},
        {"<MaxValue>12</MaxValue>", 13, "1"},
        {"<MaxValue>0</MaxValue>", 13, "13"},
        {"<StepString><Step>0</Step><String>Start</String></StepString>", 0, "Start"},
        {"<StepString><Step>0</Step><String>Start</String></StepString>", 3, "3"},
        {"<StepsPerTimeUnit>0</StepsPerTimeUnit>", 4, "4"},
        {"<Offset>1</Offset><TimeUnits>weeks</TimeUnits>", 3, "2 weeks"},
    };
    for (const Case &c : cases) {
        // Written "TimeStep" here and "timestep" below: the type is matched without regard to
        // case.
        auto element = xml(std::string("<ZylWidget><WidgetType>TimeStep</WidgetType>") + c.settings + "</ZylWidget>");
        std::unique_ptr<jovViewable> made(vornik::jovWidget::createWidgetFromXML(nullptr, window.tool(), element.get()));
        auto *label = dynamic_cast<vornik::TimestepLabel *>(made.get());
        ASSERT_NE(label, nullptr) << c.settings;
        EXPECT_EQ(str(label->stepStringFor(c.step)), c.text) << c.settings;
        EXPECT_EQ(str(label->getStepString()), str(label->stepStringFor(-1))) << "no model: timestep -1";
    }
    auto noModel = xml("<ZylWidget><WidgetType>timestep</WidgetType><ViewId>Day</ViewId></ZylWidget>");
    std::unique_ptr<jovViewable> day(vornik::jovWidget::createWidgetFromXML(nullptr, window.tool(), noModel.get()));
    // The label is a data holder under its id, and already has its value when it is made.
    EXPECT_EQ(str(jovTools::jovDataHolder::getDataHolderValue("Day")), "-1");

    // Other words make nothing, and the panel does not count them.
    auto panel = panelWith(window.tool(), "<ZylWidget><WidgetType>Clock</WidgetType></ZylWidget>"
                                          "<ZylWidget/><ZylWidget><WidgetType>StatusMessage</WidgetType></ZylWidget>");
    // Of the three elements, an unknown type, an empty one and a status message, just the last
    // becomes a child.
    ASSERT_EQ(panel->getViewableChildren().size(), 1u);
    EXPECT_NE(dynamic_cast<vornik::StatusMessageLabel *>(panel->getViewableChildren().front()), nullptr);
}

TEST(TimestepLabelTest, LabelsPaintTheirTexts)
{
    LabWindowScope window;
    auto panel = panelWith(window.tool(),
                           "<ZylWidget><ViewId>Day</ViewId><WidgetType>timestep</WidgetType><HAlign>left</HAlign>"
                           + screenRect(0, 0, 120, 30) + "</ZylWidget><ZylWidget><ViewId>Status</ViewId>"
                           "<WidgetType>statusmessage</WidgetType>" + screenRect(0, 40, 200, 30) + "</ZylWidget>");
    auto *day = viewAs<vornik::TimestepLabel>("Day");
    auto *status = viewAs<vornik::StatusMessageLabel>("Status");
    ASSERT_NE(day, nullptr);
    ASSERT_NE(status, nullptr);
    // Paints the widget onto white and returns the first column with dark ink and the number of
    // such columns. Leaving the inner loop at the first dark pixel counts a column once. With no
    // ink the result is -1 and 0.
    auto darkColumns = [](QWidget *widget) {
        QImage shot(widget->size(), QImage::Format_ARGB32);
        shot.fill(Qt::white);
        widget->render(&shot);
        int first = -1;
        int count = 0;
        for (int x = 0; x < shot.width(); ++x) {
            for (int y = 0; y < shot.height(); ++y) {
                if (qGray(shot.pixel(x, y)) < 100) {
                    if (first < 0)
                        first = x;
                    ++count;
                    break;
                }
            }
        }
        return std::make_pair(first, count);
    };
    EXPECT_EQ(darkColumns(day).second, 0) << "no text before the first update";
    // The text is painted from the first update on, so the label stays blank until a timestep has
    // been announced to it.
    day->updateDoStepper();
    const auto dayText = darkColumns(day);
    EXPECT_GT(dayText.second, 0);
    EXPECT_LT(dayText.first, 8) << "left-aligned two pixels in";

    // Status messages of earlier tests are not this window's.
    vornik::StatusMessageLabel::setStatusMessage(jovString());
    EXPECT_EQ(darkColumns(status).second, 0);
    // Setting the message on the frame reaches the label as well, without the label being told by
    // the test.
    MainFrame::getMainFrame()->setStatusMessage("Pond ready", 0);
    EXPECT_EQ(str(vornik::StatusMessageLabel::statusMessage()), "Pond ready");
    const auto statusText = darkColumns(status);
    EXPECT_GT(statusText.second, 0);
    EXPECT_GT(statusText.first, 20) << "centred";

    // The "statusmessage" action shows its message on the label as well as
    // in the status bar; an empty one clears both.
    vornik::registerApplicationCommands();
    // The flag belongs to the whole program, so its former value is kept and put back once the
    // commands have run.
    const bool hadGui = jovGlobals::gHasGui;
    jovGlobals::gHasGui = true;
    vornik::ActionManager::Init();
    const auto perform = [](const char *text) {
        return vornik::ActionManager::PerformAction(jovString(text), nullptr, false, vornik::ActionOrigin::Program);
    };
    vornik::StatusMessageLabel::setStatusMessage(jovString());
    EXPECT_EQ(darkColumns(status).second, 0);
    EXPECT_EQ(perform("action=statusmessage*message=Frogs arrived*time=0"), 0);
    EXPECT_EQ(str(vornik::StatusMessageLabel::statusMessage()), "Frogs arrived");
    EXPECT_EQ(MainFrame::getMainFrame()->statusBar()->currentMessage(), QString("Frogs arrived"));
    EXPECT_GT(darkColumns(status).second, 0);
    // An empty message is a valid command, so it returns 0 like the other one and leaves both
    // places blank.
    EXPECT_EQ(perform("action=statusmessage*message="), 0);
    EXPECT_EQ(darkColumns(status).second, 0);
    EXPECT_TRUE(MainFrame::getMainFrame()->statusBar()->currentMessage().isEmpty());
    vornik::ActionManager::Release();
    jovGlobals::gHasGui = hadGui;
    vornik::StatusMessageLabel::setStatusMessage(jovString());
}

// A status text wider than the label: wrapped into lines that fit, and cut
// at its end (never at its start) when the label holds fewer lines.
TEST(TimestepLabelTest, AStatusLabelWrapsALongTextOrCutsItAtItsEnd)
{
    LabWindowScope window;
    // One row gives a label height and the range of lines it should paint. The range is wide for
    // the tall label because the number of lines depends on the font.
    struct Case
    {
        int height;
        int fewestLines; // lines of text painted
        int mostLines;
    };
    // One line cut at its end; the whole text in several lines.
    const Case cases[] = {{24, 1, 1}, {120, 3, 6}};
    const jovString message("Press Grow to let a week pass, then count the duckweed fronds and the snails again");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.height);
        auto panel = panelWith(window.tool(), "<ZylWidget><ViewId>Status</ViewId><WidgetType>statusmessage</WidgetType>"
                                                  + screenRect(0, 0, 200, c.height) + "</ZylWidget>");
        auto *status = viewAs<vornik::StatusMessageLabel>("Status");
        ASSERT_NE(status, nullptr);
        vornik::StatusMessageLabel::setStatusMessage(message);
        QImage shot(status->size(), QImage::Format_ARGB32);
        shot.fill(Qt::white);
        status->render(&shot);
        auto inkInColumn = [&](int x) {
            for (int y = 0; y < shot.height(); ++y)
                if (qGray(shot.pixel(x, y)) < 128)
                    return true;
            return false;
        };
        // The leftmost and rightmost columns with ink. Ink in the outermost columns would mean
        // that the text runs over the side, and a span of more than half the width shows that the
        // lines are really filled.
        int first = -1, last = -1;
        for (int x = 0; x < shot.width(); ++x) {
            if (inkInColumn(x)) {
                first = first < 0 ? x : first;
                last = x;
            }
        }
        // Nothing runs over the sides; the lines fill the label's width.
        EXPECT_GT(first, 0);
        EXPECT_LT(last, shot.width() - 1);
        EXPECT_GT(last - first, shot.width() / 2);
        // Counts lines of text as bands: a row with ink after a row without begins a new one. Ink
        // in rows 4 to 14 and 20 to 30, say, makes two bands.
        int bands = 0;
        bool inBand = false;
        for (int y = 0; y < shot.height(); ++y) {
            bool ink = false;
            for (int x = 0; x < shot.width() && !ink; ++x)
                ink = qGray(shot.pixel(x, y)) < 128;
            bands += ink && !inBand ? 1 : 0;
            inBand = ink;
        }
        EXPECT_GE(bands, c.fewestLines);
        EXPECT_LE(bands, c.mostLines);
        // The message is shared by the program, so it is emptied for the next row and for later
        // tests.
        vornik::StatusMessageLabel::setStatusMessage(jovString());
    }
}

// ---------------------------------------------------------------------------
// covers and plain widget viewables

class CoverRecorder : public jovTools::jovViewCoverResponder
{
public:
    explicit CoverRecorder(jovTools::jovView *view) : jovViewCoverResponder(view) {}
    void onViewCoverClicked() override
    {
        // Read before anything else, because showing the cover again below would change the
        // answer.
        hiddenWhenTold = !getViewCover()->isVisible();
        ++clicks;
        // Shows the cover from inside the call, as a responder may. The cover must therefore be
        // hidden before the call and not after it, or this would be undone.
        if (showAgain)
            showViewCover();
    }
    int clicks = 0;
    bool hiddenWhenTold = false;
    bool showAgain = false;
};

TEST(ViewCoverTest, APressHidesTheCoverBeforeTheResponderHears)
{
    LabWindowScope window;
    auto panel = panelWith(window.tool(), "", 200, 100);
    // A responder without a view looks for the panel named MainPanel instead. The panel here has
    // no such name, so there is nothing to cover and no cover is made.
    CoverRecorder nothing(nullptr);
    nothing.showViewCover();
    EXPECT_EQ(nothing.getViewCover(), nullptr) << "no view and no MainPanel";

    CoverRecorder recorder(panel.get());
    recorder.showViewCover();
    jovTools::jovViewCover *cover = recorder.getViewCover();
    ASSERT_NE(cover, nullptr);
    EXPECT_TRUE(cover->isVisible());
    // The cover takes up the whole 200 by 100 of the panel, so that a press anywhere in it reaches
    // the cover.
    EXPECT_EQ(cover->geometry(), QRect(0, 0, 200, 100));
    recorder.showAgain = true;
    cover->onMouseDown(jovTools::jovPosition(3, 3), false, false, nullptr);
    EXPECT_EQ(recorder.clicks, 1);
    EXPECT_TRUE(recorder.hiddenWhenTold);
    EXPECT_TRUE(cover->isVisible()) << "shown again by the responder";
    recorder.hideViewCover();
    EXPECT_FALSE(cover->isVisible());

    // A child of the panel on the stack: declared after it, so that it is destroyed before its
    // parent.
    jovTools::jovViewableWidget plain(panel.get());
    EXPECT_EQ(plain.parentWidget(), panel.get());
    EXPECT_TRUE(plain.isViewableType("NativeView"));
    EXPECT_EQ(str(plain.getViewableSaveType()), "View");
    EXPECT_EQ(str(plain.getSpeakableText(nullptr)), "");
}

} // namespace
