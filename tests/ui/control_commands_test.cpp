// The lab window's commands for its controls, performed as action strings
// against controls described in XML.
#include "LabWindowTestSupport.h"

#include "action/Action.h"
#include "action/Commands.h"
#include "app/functions/DataHolderFunctionEvaluator.h"
#include "jovTools/ui/jovButton.h"
#include "jovTools/ui/jovShelf.h"
#include "jovTools/ui/jovTextEdit.h"
#include "jovTools/ui/jovView.h"
#include "jovTools/values/jovDataHolder.h"
#include "jovTools/values/jovPageAccess.h"
#include "jovTools/values/jovProgramKeys.h"
#include "ui/controls/ActionSlider.h"
#include "ui/controls/ChoiceButtons.h"
#include "ui/shell/InterfacePanel.h"

#include <QTemporaryDir>

#include <algorithm>

namespace controlcommandstest {

using namespace labwindowtest;

namespace {

// Parses the text into an action, marks whose action it is, and calls the handler found under its
// name directly, so the return value is the handler's own result code. A missing command is
// recorded as a test failure and gives -1, a value no test here expects, instead of calling
// through a null handler.
int perform(const std::string &text, vornik::ActionOrigin origin = vornik::ActionOrigin::Program)
{
    std::unique_ptr<vornik::Action> action(vornik::Action::actionFromUrl(jovString(text.c_str())));
    // Set before the handler runs, because the handler receives nothing but the action and has to
    // read the origin from it.
    action->setOrigin(origin);
    const vornik::Command *command = vornik::Commands::find(action->getName());
    EXPECT_TRUE(command && command->handler) << text;
    return command && command->handler ? command->handler(action.get()) : -1;
}

// Looks the control up by its view id and casts it. The result is null when the control is of
// another type, so tests check the pointer before using it.
template <class T> T *viewAs(const char *id)
{
    return dynamic_cast<T *>(jovViewable::getViewableForId(id));
}

// Turns the list into standard strings, which the test macros can compare with literals and print
// on failure.
std::vector<std::string> strs(const std::vector<jovString> &list)
{
    std::vector<std::string> result;
    for (const jovString &text : list)
        result.push_back(str(text));
    return result;
}

// One panel with a control of each kind the commands address. Tests reach the controls through
// their view ids, so an id changed in the XML must be changed in the action strings too.
struct ControlsLab
{
    ControlsLab()
    {
        // Each control's actions are distinct words, so a recorded action tells which list ran.
        // Choice C has no action of its own, and the choice button also has an action for every
        // selection.
        auto element = xml("<InterfacePanel>" + screenRect(0, 0, 400, 300)
                           + "<Button><ViewId>Push</ViewId>" + screenRect(0, 0, 50, 20)
                           + "<PushAction>first</PushAction></Button>"
                             "<Button><ViewId>Tog</ViewId><ButtonType>toggle</ButtonType>"
                           + screenRect(60, 0, 50, 20)
                           + "<ToggleOnAction>on</ToggleOnAction><ToggleOffAction>off</ToggleOffAction></Button>"
                             "<ActionSlider><ViewId>S</ViewId>"
                           + screenRect(0, 40, 200, 30)
                           + "<SliderAction>moved</SliderAction></ActionSlider>"
                             "<ChoiceButton><ViewId>Pick</ViewId>"
                             "<ChoiceItem><Text>A</Text><Action>a</Action></ChoiceItem>"
                             "<ChoiceItem><Text>B</Text><Action>b</Action></ChoiceItem>"
                             "<ChoiceItem><Text>C</Text></ChoiceItem>"
                             "<AlwaysAction>always</AlwaysAction></ChoiceButton>"
                             "<TextEdit><ViewId>Edit</ViewId>"
                           + screenRect(0, 100, 100, 20) + "</TextEdit></InterfacePanel>");
        panel = std::make_unique<vornik::InterfacePanel>(nullptr, window.tool(), element.get());
    }
    // Declared before the panel because members are destroyed in reverse order: the panel, built
    // with this window's tool, goes first.
    LabWindowScope window;
    std::unique_ptr<vornik::InterfacePanel> panel;
};

} // namespace

TEST(ControlCommandsTest, ButtonActionsAreStoredWithStarsAndKeptOnRequest)
{
    ControlsLab lab;
    PerformedActions performed;
    auto *push = viewAs<vornik::Button>("Push");
    ASSERT_NE(push, nullptr);
    // Stars separate the outer action's arguments, so the nested action writes its own stars as #.
    // "action=x#y=1" is stored as "action=x*y=1", and its inner equals signs stay part of the
    // value. With clearprevious=false it lands after "first".
    EXPECT_EQ(perform("action=addbuttonaction*actionbutton=Push*clearprevious=false*addaction=action=x#y=1"), 0);
    EXPECT_EQ(strs(push->getPushActions()), (std::vector<std::string>{"first", "action=x*y=1"}));
    EXPECT_EQ(perform("action=addbuttonaction*actionbutton=Push*addaction=second"), 0);
    EXPECT_EQ(strs(push->getPushActions()), std::vector<std::string>{"second"}) << "cleared by default";
    // An unknown button still answers 0 here, whereas settogglebuttonstate answers 1 for one.
    EXPECT_EQ(perform("action=addbuttonaction*actionbutton=Nobody*addaction=x"), 0);
}

TEST(ControlCommandsTest, TogglesAreSetAndClickedAsAUserWould)
{
    ControlsLab lab;
    PerformedActions performed;
    auto *toggle = viewAs<vornik::Button>("Tog");
    ASSERT_NE(toggle, nullptr);
    // Sets the state without a click. The word is accepted with a capital, and a toggle that is on
    // reports itself as not up.
    EXPECT_EQ(perform("action=settogglebuttonstate*buttonid=Tog*state=On"), 0);
    EXPECT_FALSE(toggle->isUp());
    EXPECT_TRUE(performed.actions.empty()) << "no action list runs";
    // "flip" reverses the current state, so the toggle that was just switched on comes back up.
    EXPECT_EQ(perform("action=settogglebuttonstate*buttonid=Tog*state=flip"), 0);
    EXPECT_TRUE(toggle->isUp());
    EXPECT_EQ(perform("action=settogglebuttonstate*buttonid=None*state=on"), 1);

    // Off: flips on and runs the toggle-on list.
    EXPECT_EQ(perform("action=simulatebutton*buttonid=Tog*selected=true"), 0);
    EXPECT_FALSE(toggle->isUp());
    // The earlier state changes left the record empty, so this single entry comes from the
    // simulated click.
    EXPECT_EQ(performed.actions, std::vector<std::string>{"on"});
    // Already on: the toggle-on list again, still on.
    EXPECT_EQ(perform("action=simulatebutton*buttonid=Tog*selected=True"), 0);
    EXPECT_FALSE(toggle->isUp());
    // The record is not cleared between clicks, so the second "on" joins the first. An "off" here
    // would mean the click had flipped the toggle back.
    EXPECT_EQ(performed.actions, (std::vector<std::string>{"on", "on"}));
    // Only the release: no click.
    EXPECT_EQ(perform("action=simulatebutton*buttonid=Tog*down=false"), 0);
    EXPECT_FALSE(toggle->isUp()) << "no press, no flip";
    EXPECT_EQ(perform("action=simulatebutton*buttonid=Push"), 0);
    // Looks at the last entry because the record still holds the toggle's two.
    EXPECT_EQ(performed.actions.back(), "first");
    EXPECT_EQ(perform("action=simulatebutton*buttonid=S"), 1) << "a slider is no button";
}

TEST(ControlCommandsTest, EnablingReachesButtonsChoicesAndSliders)
{
    ControlsLab lab;
    auto *push = viewAs<vornik::Button>("Push");
    EXPECT_EQ(perform("action=enablecontrol*buttonid=Push"), 0);
    EXPECT_FALSE(push->isButtonEnabled()) << "no \"enabled\" disables";
    // The same button is reached through another command name and another key, and "yes" counts as
    // true.
    EXPECT_EQ(perform("action=enablebutton*button=Push*enabled=yes"), 0);
    EXPECT_TRUE(push->isButtonEnabled());
    // The buttonid key finds a slider as well; further down, sliderid reaches the same control.
    EXPECT_EQ(perform("action=enablecontrol*buttonid=S*enabled=false"), 0);
    EXPECT_FALSE(widgetOf("S")->isEnabled());
    EXPECT_EQ(perform("action=enablechoicebutton*choice=Pick*enabled=false"), 0);
    EXPECT_FALSE(widgetOf("Pick")->isEnabled());
    EXPECT_EQ(perform("action=enablecontrol*sliderid=S*enabled=true"), 0);
    EXPECT_TRUE(widgetOf("S")->isEnabled());
    EXPECT_EQ(perform("action=enablecontrol*buttonid=Nothing*enabled=true"), 1);
}

TEST(ControlCommandsTest, ChoicesAreNarrowedAndSelected)
{
    ControlsLab lab;
    PerformedActions performed;
    auto *pick = viewAs<vornik::TextChoiceButton>("Pick");
    ASSERT_NE(pick, nullptr);
    // The items list sets both which choices remain and their order. From A, B, C the list "C,A"
    // leaves C at index 0 and A at index 1, and selecting A by its text gives index 1.
    EXPECT_EQ(perform("action=configurechoicebuttonitems*choicebutton=Pick*items=C,A*selecteditem=A"), 0);
    ASSERT_EQ(pick->count(), 2);
    EXPECT_EQ(pick->itemText(0).toStdString(), "C");
    EXPECT_EQ(pick->itemText(1).toStdString(), "A");
    EXPECT_EQ(pick->currentIndex(), 1);
    // Without doactions the selection moves silently, which the empty record below confirms.
    EXPECT_EQ(perform("action=setchoiceselection*choiceid=Pick*item=C"), 0);
    EXPECT_EQ(pick->currentIndex(), 0);
    EXPECT_TRUE(performed.actions.empty());
    EXPECT_EQ(perform("action=setchoiceselection*choice=Pick*item=A*doactions=true"), 0);
    // The chosen item's own action runs first, then the one shared by every choice.
    EXPECT_EQ(performed.actions, (std::vector<std::string>{"a", "always"}));
    // An item text that is not in the list answers 0 and leaves A selected. A control that is not
    // a choice button answers 1.
    EXPECT_EQ(perform("action=setchoiceselection*choice=Pick*item=Nothing"), 0);
    EXPECT_EQ(pick->currentIndex(), 1);
    EXPECT_EQ(perform("action=setchoiceselection*choiceid=Push*item=A"), 1);
}

TEST(ControlCommandsTest, SlidersAndTextEditsAreSetShownAndLocked)
{
    ControlsLab lab;
    PerformedActions performed;
    auto *slider = viewAs<vornik::ActionSlider>("S");
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(perform("action=setslidervalue*slider=S*value=0.25"), 0);
    EXPECT_NEAR(slider->getSliderValue(), 0.25f, 0.001f);
    // Setting the value runs the slider's action without being asked to, unlike a choice
    // selection, which needs doactions.
    EXPECT_EQ(performed.actions, std::vector<std::string>{"moved"});

    auto *edit = viewAs<jovTools::jovTextEdit>("Edit");
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(perform("action=settextedit*textedit=Edit*value=hello"), 0);
    EXPECT_EQ(str(edit->getText()), "hello");
    EXPECT_EQ(perform("action=settextedit*textedit=S*value=x"), 1);
    // Remembered rather than assumed, since a Qt widget's visibility also depends on its parents
    // being shown.
    const bool shown = edit->isVisible();
    EXPECT_EQ(perform("action=showtextedit*textedit=Edit*editable=false"), 0);
    EXPECT_TRUE(edit->isReadOnly());
    EXPECT_EQ(edit->isVisible(), shown) << "visibility kept";
    EXPECT_EQ(perform("action=showtextedit*textedit=Edit*visible=no"), 0);
    // isHidden reports the widget's own hidden state, so this check and the one after the swap
    // hold whether or not the window is on screen.
    EXPECT_TRUE(edit->isHidden());
    EXPECT_EQ(perform("action=showtextedit*textedit=Edit*visible=swap"), 0);
    EXPECT_FALSE(edit->isHidden());
}

// A tag spelled with escape words in the text put in the lab's text edit is
// text, never a live tag, whoever put it there: reading the edit gives it
// back as it reads and moves no folder the program keeps.
TEST(ControlCommandsTest, APageTextInATextEditExpandsAsThePages)
{
    ControlsLab lab;
    vornik::DataHolderFunctionEvaluator evaluator;
    // The evaluator is a shared static pointer and the one installed here is a local object, so
    // the previous pointer must be put back before the test ends.
    jovTools::jovDataHolder *const before = jovTools::jovDataHolder::sDataHolderFunctionEvaluator;
    jovTools::jovDataHolder::sDataHolderFunctionEvaluator = &evaluator;
    // Evaluated as a live tag, this would put /elsewhere into DownloadDir, so the holder's value
    // shows whether the text stayed text.
    const std::string planted = "$$_JoinStrings{strings=/elsewhere,dh=DownloadDir}_$$";
    // Encoded so that the text passes through the action string as a literal value.
    const std::string literal = str(vornik::Action::encodeLiteralText(jovString(planted.c_str())));
    const struct {
        bool page;
        const char *downloadDir;
    } cases[] = {{true, "/home/student"}, {false, "/home/student"}};
    const std::string shown = str(jovTools::jovDataHolder::inertText(jovString(planted.c_str())));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.page ? "page" : "lab");
        // Reset for each case, so a change made in the first round cannot carry over into the
        // second.
        jovTools::programkeys::setHolder("DownloadDir", "/home/student");
        {
            // As the action manager performs a page's action.
            const jovTools::pageaccess::PageScope scope(c.page);
            // The page scope ends with this block, so the edit is read back outside it and the
            // result rests on what was stored.
            EXPECT_EQ(perform("action=settextedit*textedit=Edit*value=" + literal,
                              c.page ? vornik::ActionOrigin::Page : vornik::ActionOrigin::Program),
                      0);
        }
        // Keeps whatever the expansion prints out of the test log. Each capture has to be ended
        // before the next round starts another.
        testing::internal::CaptureStderr();
        EXPECT_EQ(str(jovTools::jovDataHolder::replaceDataTagsWithData("$$_Edit_$$")), shown);
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(str(jovTools::jovDataHolder::getDataHolderValue("DownloadDir", "")), c.downloadDir);
    }
    // The holder outlives the test, so it is emptied for those that follow.
    jovTools::programkeys::setHolder("DownloadDir", "");
    jovTools::jovDataHolder::sDataHolderFunctionEvaluator = before;
}

TEST(ControlCommandsTest, ShelfActionsNeedAShelf)
{
    ControlsLab lab;
    PerformedActions performed;
    // An unknown shelf answers 0, as an unknown button does for addbuttonaction, and activate=true
    // still runs nothing.
    EXPECT_EQ(perform("action=addshelfaction*shelf=Nowhere*addaction=action=x#y=1*activate=true*template=t"), 0);
    EXPECT_TRUE(performed.actions.empty());
}

// What a page gives a lab's button or shelf is performed as the page's
// whoever clicks, beside the lab's own actions, which stay the lab's.
TEST(ControlCommandsTest, WhatAPageGivesButtonsAndShelvesStaysThePages)
{
    ControlsLab lab;
    PerformedActions performed;
    std::vector<std::string> asPage;
    // Actions performed as a page's are collected here, apart from the lab's own in the other
    // record, so each click shows which side an action was run for.
    jovViewable::services().performOutsideAction = [&asPage](const jovString &action, vornik::ActionQueueKey *) {
        asPage.push_back(str(action));
        return 0;
    };
    QTemporaryDir dir;
    // The template names its images by path, so a real picture is written to a temporary folder
    // first.
    QImage picture(40, 40, QImage::Format_ARGB32);
    picture.fill(Qt::blue);
    const QString up = dir.path() + "/up.png";
    ASSERT_TRUE(picture.save(up));
    const std::string image = up.toStdString();
    auto element = xml("<Shelf><ViewId>Tray</ViewId>" + screenRect(0, 150, 300, 60) + "<ItemTemplate><Id>t</Id><UpImage>"
                       + image + "</UpImage><DownImage>" + image + "</DownImage><HotImage>" + image
                       + "</HotImage></ItemTemplate></Shelf>");
    jovTools::jovShelf shelf(nullptr, lab.window.tool(), element.get());

    const vornik::ActionOrigin page = vornik::ActionOrigin::Page;
    // Both additions keep the earlier actions, so one button ends up holding "first", a page's
    // action and a lab's action together.
    EXPECT_EQ(perform("action=addbuttonaction*actionbutton=Push*clearprevious=false*addaction=action=runprocess#cmd=b",
                      page),
              0);
    EXPECT_EQ(perform("action=addbuttonaction*actionbutton=Push*clearprevious=false*addaction=action=lab#n=1"), 0);
    EXPECT_EQ(perform("action=addshelfaction*shelf=Tray*addaction=action=runprocess#cmd=s*label=P*template=t", page),
              0);
    EXPECT_EQ(perform("action=addshelfaction*shelf=Tray*addaction=action=lab#n=2*label=L*template=t"), 0);
    EXPECT_TRUE(performed.actions.empty() && asPage.empty()) << "nothing runs before a click";

    // The click passes no origin, so whose action each one is must come from what was kept when it
    // was added.
    viewAs<vornik::Button>("Push")->simulateButtonPush(true, true, false, false);
    ASSERT_EQ(shelf.getItems().size(), 2u);
    for (jovTools::jovShelfItem *item : shelf.getItems())
        item->getButton()->simulateButtonPush(true, true, false, false);
    // Sorted so that the comparison does not depend on the order of the shelf's items.
    std::sort(performed.actions.begin(), performed.actions.end());
    std::sort(asPage.begin(), asPage.end());
    EXPECT_EQ(performed.actions, (std::vector<std::string>{"action=lab*n=1", "action=lab*n=2", "first"}));
    EXPECT_EQ(asPage, (std::vector<std::string>{"action=runprocess*cmd=b", "action=runprocess*cmd=s"}));

    // Cleared by the lab, the page's actions are gone with the rest.
    EXPECT_EQ(perform("action=addbuttonaction*actionbutton=Push*addaction=again"), 0);
    // Both records are emptied, so what they hold afterwards comes from the next click alone.
    asPage.clear();
    performed.actions.clear();
    viewAs<vornik::Button>("Push")->simulateButtonPush(true, true, false, false);
    EXPECT_EQ(performed.actions, std::vector<std::string>{"again"});
    EXPECT_TRUE(asPage.empty());
}

namespace {

// A view that keeps the events sent to it, so a test can inspect them once the command has
// returned.
class EventView : public jovTools::jovView
{
public:
    explicit EventView(const char *id) : jovTools::jovView(nullptr, nullptr, false)
    {
        setViewIdUnregistered(id);
        // Registered by hand under its id, which is how the command finds its target views.
        jovViewable::registerViewable(id, this, false);
    }
    void listen(ListenerEvent event, void *) override { events.push_back(event); }
    std::vector<ListenerEvent> events;
};

} // namespace

TEST(ControlCommandsTest, MessagesGoStraightToTheNamedViews)
{
    ControlsLab lab;
    EventView one("one");
    EventView two("two");
    // Arguments are split at commas, then at the first equals sign: "a=b=c" gives key a the value
    // "b=c", and "flag" is present with an empty value.
    EXPECT_EQ(perform("action=sendmessagetoview*targetviews=one,two*eventid=Ping*args=a=b=c,flag,a2=x"), 0);
    ASSERT_EQ(one.events.size(), 1u);
    ASSERT_EQ(two.events.size(), 1u);
    EXPECT_EQ(str(one.events[0].getEventId()), "Ping");
    EXPECT_EQ(str(one.events[0].getArgumentValueForKey("a")), "b=c");
    EXPECT_TRUE(one.events[0].hasArgument("flag"));
    EXPECT_EQ(str(one.events[0].getArgumentValueForKey("flag")), "");
    // One unknown name makes the result 1, yet delivery to the known view goes ahead. Leaving out
    // the targets altogether also answers 1.
    EXPECT_EQ(perform("action=sendmessagetoview*targetviews=one,ghost*eventid=Ping"), 1);
    EXPECT_EQ(one.events.size(), 2u) << "the known view still hears it";
    EXPECT_EQ(perform("action=sendmessagetoview*eventid=Ping"), 1);
}

} // namespace controlcommandstest
