// Navigation menu windows: moving over enabled rows, radio and toggle
// leaves with their actions and conditions, what is spoken, hiding and
// showing again, and the painted rows.
#include "AccessTestSupport.h"

#include "jovTools/ui/jovWindow.h"
#include "ui/access/NavigationMenuWindow.h"

#include <QImage>
#include <QKeyEvent>

namespace navigationmenutest {

using namespace accesstest;
using labwindowtest::screenRect;
using labwindowtest::xml;
using vornik::NavigationMenu;
using vornik::NavigationMenuWindow;

namespace {

// The value is what distinguishes the entries: the recorder reports it as "setdataholdervalue:"
// plus this text.
std::string action(const std::string &value)
{
    return "action=setdataholdervalue*id=nav*value=" + value;
}

// The body is inserted as markup after the label. Nested node() results become submenus, while an
// empty body gives a plain leaf.
std::string node(const std::string &label, const std::string &body = std::string())
{
    return "<NavigationMenu><Label>" + label + "</Label>" + body + "</NavigationMenu>";
}

// Builds a window from a description and drives it by key events, while the scopes record the
// actions and speech that result.
class NavigationTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // Deleted here, before the fixture's members go, because the window was built from the
        // scope's tool and the element. A test that made no window leaves null, which delete
        // accepts.
        delete window;
        // Data holder values outlive the window, so both are put back for the next test.
        jovTools::jovDataHolder::setDataHolderValue("audible.enabled", "false");
        jovTools::jovDataHolder::setDataHolderValue("navflag", "0");
    }

    // The element is kept in the fixture for as long as the window made from it. A second call
    // replaces both without deleting the old window, so a test must delete that one first.
    NavigationMenuWindow *make(const std::string &body, int width = 200, int height = 100)
    {
        element = xml("<NavigationMenuWindow><ViewId>Nav</ViewId>" + screenRect(0, 0, width, height) + body
                      + "</NavigationMenuWindow>");
        window = new NavigationMenuWindow(vornik::MainFrame::getMainFrame(), scope.tool(), element.get());
        return window;
    }

    // Sent to the content pane, as the keyboard would.
    void key(int code)
    {
        QKeyEvent event(QEvent::KeyPress, code, Qt::NoModifier);
        QCoreApplication::sendEvent(window->getWindowPane(), &event);
    }

    // Needs a current menu; with a default that names no tree there is none, and this must not be
    // called.
    int selected() const { return window->getCurrentNavigationMenu()->getSelectedIndex(); }

    labwindowtest::LabWindowScope scope;
    ActionScope actions;
    SpeechScope speech;
    std::unique_ptr<jovTools::jovXMLElement> element;
    NavigationMenuWindow *window = nullptr;
};

} // namespace

TEST_F(NavigationTest, UpAndDownSkipDisabledRowsAndChooseTheCurrentNodeAgain)
{
    // The disabled row lies between two enabled ones, so moving down from row 0 has to land on row
    // 2.
    make(node("Top", "<Action>" + action("top") + "</Action>" + node("A") + node("B", "<Disabled>TRUE</Disabled>")
                         + node("C")));
    window->showViewable(true);
    EXPECT_EQ(NavigationMenuWindow::sActiveNavigationMenuWindow, window);
    EXPECT_EQ(window->rowLabels(), (std::vector<jovString>{"A", "B", "C"}));
    // Showing the window chooses the top node, which performs its action once before any key is
    // pressed.
    EXPECT_EQ(actions.take(), (Strings{"setdataholdervalue:top"}));
    key(Qt::Key_Down);
    EXPECT_EQ(selected(), 2);
    // The selection wraps: down from the last row leads to 0, and up from 0 leads back to 2,
    // passing over row 1 again.
    key(Qt::Key_Down);
    EXPECT_EQ(selected(), 0);
    key(Qt::Key_Up);
    EXPECT_EQ(selected(), 2);
    // Every move chooses the current node again.
    EXPECT_EQ(actions.take().size(), 3u);

    // A disabled row cannot be chosen; with every other row disabled the
    // selection stays.
    window->getCurrentNavigationMenu()->getSubmenu(0)->setDisabled(true);
    // Setting the index from code may land on a disabled row, which the arrow keys avoid. That is
    // how Return can be tried on one.
    window->getCurrentNavigationMenu()->setSelectedIndex(1);
    key(Qt::Key_Return);
    EXPECT_TRUE(actions.take().size() == 0u);
    window->getCurrentNavigationMenu()->getSubmenu(2)->setDisabled(true);
    key(Qt::Key_Down);
    EXPECT_EQ(selected(), 1);
}

TEST_F(NavigationTest, RadioAndToggleLeavesWithTheirActionsAndConditions)
{
    // The type is read from the whole word or its first letter, in upper or lower case. Cond takes
    // its state from a data holder value, while Plain has a constant as its starting state.
    make(node("Top", node("R1", "<Type>Radio</Type><ToggleOnAction>" + action("r1 on") + "</ToggleOnAction>"
                                    "<ToggleOffAction>" + action("r1 off") + "</ToggleOffAction>")
                         + node("R2", "<Type>r</Type><ToggleOnAction>" + action("r2 on") + "</ToggleOnAction>")
                         + node("Cond", "<Type>toggle</Type><ToggleOn>$$_::navflag_$$=1</ToggleOn><Action>"
                                            + action("cond action") + "</Action><ToggleOnAction>" + action("cond on")
                                            + "</ToggleOnAction>")
                         + node("Plain", "<Type>T</Type><ToggleOn>true</ToggleOn><ToggleOffAction>"
                                             + action("plain off") + "</ToggleOffAction><ToggleOnAction>"
                                             + action("plain on") + "</ToggleOnAction>")));
    window->showViewable(true);
    NavigationMenu *top = window->getCurrentNavigationMenu();
    EXPECT_TRUE(top->getSubmenu(3)->getToggleState());
    actions.take();

    key(Qt::Key_Return);
    key(Qt::Key_Return);
    // Two presses, one action: choosing a radio leaf that is already on does not perform its
    // action again.
    EXPECT_EQ(actions.take(), (Strings{"setdataholdervalue:r1 on"}));
    EXPECT_TRUE(top->getSubmenu(0)->getToggleState());
    key(Qt::Key_Down);
    actions.take();
    key(Qt::Key_Right);
    // Right on a leaf chooses it as Return does. R1 is switched off by this, but its "r1 off"
    // action is not performed.
    EXPECT_EQ(actions.take(), (Strings{"setdataholdervalue:r2 on"}));
    EXPECT_FALSE(top->getSubmenu(0)->getToggleState());
    EXPECT_TRUE(top->getSubmenu(1)->getToggleState());
    // A radio choice turns every sibling off, toggles included.
    EXPECT_FALSE(top->getSubmenu(3)->getToggleState());

    // The conditioned toggle is not flipped; its actions run, its state
    // follows the condition.
    key(Qt::Key_Down);
    actions.take();
    key(Qt::Key_Return);
    // The flag is not 1, so the state stays off. The plain action runs all the same, while "cond
    // on" stays silent.
    EXPECT_EQ(actions.take(), (Strings{"setdataholdervalue:cond action"}));
    EXPECT_FALSE(top->getSubmenu(2)->getToggleState());
    jovTools::jovDataHolder::setDataHolderValue("navflag", "1");
    key(Qt::Key_Return);
    // The state is now on because the flag is 1, not because of the key press; again just the
    // plain action is recorded.
    EXPECT_TRUE(top->getSubmenu(2)->getToggleState());
    EXPECT_EQ(actions.take(), (Strings{"setdataholdervalue:cond action"}));

    // A plain toggle flips and performs its change's actions.
    key(Qt::Key_Down);
    EXPECT_EQ(top->getSelectedIndex(), 3);
    actions.take();
    key(Qt::Key_Return);
    // The radio choice above had switched Plain off, so the first press turns it on and the second
    // off, each running the action for its new state.
    EXPECT_TRUE(top->getSubmenu(3)->getToggleState());
    key(Qt::Key_Return);
    EXPECT_FALSE(top->getSubmenu(3)->getToggleState());
    EXPECT_EQ(actions.take(), (Strings{"setdataholdervalue:plain on", "setdataholdervalue:plain off"}));
}

TEST_F(NavigationTest, SpokenTextsFollowAudibleEnabled)
{
    // Three kinds of leaf for three kinds of speech: a toggle speaks its state, a plain leaf says
    // "performed", and one with its own text speaks that instead.
    make(node("Top", node("Sound", "<Type>toggle</Type>") + node("Go") + node("Own", "<SelectedAudibleText>yes!"
                                                                                      "</SelectedAudibleText>")));
    for (const char *audible : {"true", "false"}) {
        SCOPED_TRACE(audible);
        jovTools::jovDataHolder::setDataHolderValue("audible.enabled", audible);
        const bool on = std::string(audible) == "true";
        window->showViewable(true);
        key(Qt::Key_Return);
        // The second press returns the toggle to off, so both passes of the loop start from the
        // same state.
        key(Qt::Key_Return);
        key(Qt::Key_Down);
        key(Qt::Key_Return);
        key(Qt::Key_Down);
        key(Qt::Key_Return);
        key(Qt::Key_Escape);
        // The selected index survives hiding, so it has to go back to the first row for the next
        // pass to begin at Sound.
        window->getCurrentNavigationMenu()->setSelectedIndex(0);
        // Showing speaks the selected row, a move speaks the row arrived at and Return speaks the
        // outcome. Escape and the reset of the index add nothing, so the list ends with "yes!".
        if (on)
            EXPECT_EQ(speech.take(), (Strings{"Sound off", "Sound on", "Sound off", "Go", "Go performed", "Own",
                                              "yes!"}));
        else
            EXPECT_TRUE(speech.take().empty());
    }
}

TEST_F(NavigationTest, LeftGoesUpThenHidesAndShowingStartsAtTheTopWithIndicesKept)
{
    make(node("Top", node("Sub", node("X") + node("Y")) + node("Other")));
    window->showViewable(true);
    NavigationMenu *top = window->getTopNavigationMenu();
    key(Qt::Key_Right);
    EXPECT_EQ(window->getCurrentNavigationMenu(), top->getSubmenu(0));
    // Moves from X to Y inside Sub. This index of 1 is the one that must still be there after
    // hiding and showing.
    key(Qt::Key_Down);
    key(Qt::Key_Left);
    EXPECT_EQ(window->getCurrentNavigationMenu(), top);
    key(Qt::Key_Down);
    key(Qt::Key_Right); // "Other" is a leaf: the rows stay
    EXPECT_EQ(window->getCurrentNavigationMenu(), top);
    key(Qt::Key_Up);
    key(Qt::Key_Right);
    EXPECT_TRUE(window->isVisible());
    key(Qt::Key_Left);
    // The first Left returned from Sub to Top. Top has no parent, so the second one hides the
    // window.
    key(Qt::Key_Left);
    EXPECT_FALSE(window->isVisible());
    window->showViewable(true);
    EXPECT_EQ(window->getCurrentNavigationMenu(), top);
    // The last choice in Top was Sub, hence 0; showing goes back to the top tree but resets no
    // node's index.
    EXPECT_EQ(top->getSelectedIndex(), 0);
    EXPECT_EQ(top->getSubmenu(0)->getSelectedIndex(), 1);

    // Showing another navigation window closes this one.
    auto otherElement = xml("<NavigationMenuWindow>" + screenRect(0, 0, 100, 100) + node("T", node("a"))
                            + "</NavigationMenuWindow>");
    auto *other = new NavigationMenuWindow(vornik::MainFrame::getMainFrame(), scope.tool(), otherElement.get());
    other->showViewable(true);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(NavigationMenuWindow::sActiveNavigationMenuWindow, other);
    // Deleting the active window must clear the static pointer. It does not fall back to the first
    // window, which was hidden when this one was shown.
    delete other;
    EXPECT_EQ(NavigationMenuWindow::sActiveNavigationMenuWindow, nullptr);
}

TEST_F(NavigationTest, DescriptionDefaultsAndTheTopTree)
{
    // The description holds three trees, the middle one without a label of its own, and picks the
    // third by name as the default.
    make(node("First", node("a")) + "<NavigationMenu>" + node("inner") + "</NavigationMenu>"
         + node("Second", node("b", "<Type>radio</Type>")) + "<DefaultMenu>Second</DefaultMenu>"
         + "<SelectedColor><R>0</R><G>0</G><B>1</B></SelectedColor>");
    EXPECT_EQ(window->getTopNavigationMenu()->getLabel(), "Second");
    // The components run from 0 to 1, and with no alpha given the colour is fully opaque.
    EXPECT_EQ(window->getSelectedColor(), jovTools::jovColor(0, 0, 1, 1));
    NavigationMenu *b = window->getTopNavigationMenu()->getSubmenu(0);
    // A radio leaf without texts of its own gets "selected" after its label for being chosen and
    // nothing for being switched off.
    EXPECT_EQ(b->getSelectedText(), "b selected");
    EXPECT_EQ(b->getUnselectedText(), "");
    // A tree without a label can be found under the text "Missing Label". An unknown name is
    // reported as false.
    EXPECT_TRUE(window->setTopNavigationMenu(jovString("Missing Label")));
    EXPECT_FALSE(window->setTopNavigationMenu(jovString("nothing")));

    // A default that names no tree: nothing shows and keys do nothing.
    delete window;
    make(node("One", node("a")) + "<DefaultMenu>Nope</DefaultMenu>");
    EXPECT_EQ(window->getTopNavigationMenu(), nullptr);
    window->showViewable(true);
    // The key still reaches the content pane, which has to cope with there being no current menu.
    key(Qt::Key_Down);
    EXPECT_EQ(window->getCurrentNavigationMenu(), nullptr);
    EXPECT_TRUE(window->rowRects().empty());
}

TEST_F(NavigationTest, FourRowsAreDrawnTwentyFivePixelsHighWithTheirMarkers)
{
    make(node("Top", node("One", "<Type>toggle</Type><ToggleOn>true</ToggleOn>") + node("Two", "<Type>toggle</Type>")
                         + node("Three", node("deeper")) + node("Four")),
         200, 100);
    window->showViewable(true);
    key(Qt::Key_Down);
    ASSERT_EQ(window->rowRects().size(), 4u);
    for (int row = 0; row < 4; ++row) {
        // The height of 100 is shared by four rows, 25 each. The bounds include their last pixel,
        // so row 1 runs from 25 to 49 and the next begins at 50.
        EXPECT_EQ(window->rowRects()[size_t(row)].minPoint.y, 25.0f * row);
        EXPECT_EQ(window->rowRects()[size_t(row)].maxPoint.y, 25.0f * row + 24.0f);
    }
    EXPECT_EQ(window->markerRadius(), 6);

    QImage image(200, 100, QImage::Format_ARGB32);
    image.fill(Qt::white);
    window->getWindowPane()->render(&image);
    // Half of 255 is 127.5, so the range leaves room for rounding either way around a
    // half-strength red.
    auto isSelected = [&](int x, int y) {
        const QColor c(image.pixel(x, y));
        return c.red() >= 126 && c.red() <= 129 && c.green() == 0 && c.blue() == 0;
    };
    // Row 1 (25-49) is filled with the selected colour, rows 0 and 2 not.
    EXPECT_TRUE(isSelected(5, 25));
    EXPECT_TRUE(isSelected(5, 49));
    EXPECT_FALSE(isSelected(5, 24));
    EXPECT_FALSE(isSelected(5, 50));
    // Row 0's toggle is on: a filled black circle of radius 6 at x 200-10-6.
    EXPECT_EQ(QColor(image.pixel(184, 12)), QColor(Qt::black));
    // Row 1's toggle is off: an outline only (its centre keeps the fill).
    EXPECT_TRUE(isSelected(184, 37));
    // x 190 is the centre 184 plus the radius 6, on the rim. A red below 100 tells the dark
    // outline from the fill at about 127.
    EXPECT_EQ(QColor(image.pixel(190, 37)).red() < 100, true);
    // Row 2 has submenus: an arrow pointing right ends at x 190.
    EXPECT_EQ(QColor(image.pixel(188, 62)), QColor(Qt::black));
    // The top node has no parent: no left arrows.
    EXPECT_NE(QColor(image.pixel(12, 87)), QColor(Qt::black));
}

} // namespace navigationmenutest
