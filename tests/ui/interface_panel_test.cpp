// The lab's panels: children laid out in a box or a stack, the radio panel
// group, the full-screen main panel, containers that are buttons, and the
// lab's tab view with its pages, first tab and saved form.
#include "LabWindowTestSupport.h"

#include "jovTools/files/jovOutputStream.h"
#include "jovTools/ui/jovButton.h"
#include "ui/shell/InterfacePanel.h"
#include "ui/shell/TabView.h"

#include <QGuiApplication>
#include <QLayout>
#include <QScreen>

using namespace labwindowtest;
using vornik::InterfaceLoader;

namespace {

// Gives three sibling buttons of 50 by 20 without a Layout element, so they have no size policy.
// The box test relies on that fixed size in its spacing sums, and both the box and the stack test
// find the children by these ids, in this order.
std::string threeButtons()
{
    std::string text;
    for (const char *id : {"first", "second", "third"})
        text += std::string("<Button><ViewId>") + id + "</ViewId>" + screenRect(0, 0, 50, 20) + "</Button>";
    return text;
}

// The caller owns the panel, which is made without a parent. The description is local to this
// function and is gone before a test looks at the panel, so what the tests check was taken from it
// during construction. The tests declare their LabWindowScope first, so the draw tool outlives the
// panel.
std::unique_ptr<vornik::InterfacePanel> panelFrom(vornik::DrawTool *tool, const std::string &children)
{
    auto element = xml("<InterfacePanel>" + children + "</InterfacePanel>");
    return std::make_unique<vornik::InterfacePanel>(nullptr, tool, element.get());
}

TEST(InterfacePanelTest, ChildrenFollowTheDirectionOfTheBoxInDocumentOrder)
{
    struct Case
    {
        const char *direction;
        bool vertical;
        bool reversed;
    };
    // Directions are matched in any letter case, and one letter is enough, as "l" shows. An empty
    // direction lays the children out from left to right, the same as "RIGHT".
    const Case cases[] = {{"Down", true, false}, {"up", true, true}, {"l", false, true},
                          {"RIGHT", false, false}, {"", false, false}};
    LabWindowScope window;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.direction);
        auto panel = panelFrom(window.tool(), screenRect(0, 0, 300, 300) + "<Layout><ChildLayout><Direction>"
                                                  + c.direction + "</Direction><Spacing>5</Spacing><Margin>10</Margin>"
                                                  "</ChildLayout></Layout>" + threeButtons());
        ASSERT_NE(panel->layout(), nullptr);
        // Qt places a layout's children lazily, and this panel is never shown, so the layout is
        // made to work out its positions now. Without this the child coordinates read below would
        // not be the laid-out ones.
        panel->layout()->activate();
        // No child stands at a negative position here, so -1 marks that there is nothing yet to
        // compare with.
        int previous = -1;
        for (const char *id : {"first", "second", "third"}) {
            QWidget *child = widgetOf(id);
            ASSERT_NE(child, nullptr);
            EXPECT_EQ(child->size(), QSize(50, 20)) << "a child without a size policy keeps its size";
            const int at = c.vertical ? child->y() : child->x();
            if (previous >= 0) {
                EXPECT_EQ(at > previous, !c.reversed) << id;
                // The distance runs from one child's start to the next one's, so it holds the
                // child's size and the spacing: 20 + 5 = 25 down, 50 + 5 = 55 across. It is a
                // lower bound because the 300 by 300 panel has room left over, and absolute
                // because reversed directions step backwards.
                EXPECT_GE(std::abs(at - previous), (c.vertical ? 20 : 50) + 5) << "spaced";
            }
            previous = at;
        }
        EXPECT_EQ(panel->minimumSize(), QSize(300, 300)) << "a panel keeps at least its own size";
        // The next pass registers the same three ids again, so the lookups must start from an
        // empty register.
        jovViewable::clearViewables();
    }
}

TEST(InterfacePanelTest, AStackGivesEveryPageTheWholePanelAndShowsOne)
{
    LabWindowScope window;
    auto panel = panelFrom(window.tool(), screenRect(0, 0, 200, 120)
                                              + "<Layout><ChildLayout><Direction>Stack</Direction></ChildLayout></Layout>"
                                              + threeButtons());
    // A Qt child counts as visible only while its ancestors are shown, so the count of visible
    // pages below needs the panel on screen.
    panel->show();
    EXPECT_TRUE(panel->isStacked());
    EXPECT_EQ(panel->layout(), nullptr);
    // With no Qt layout in a stack, the panel itself must pass its size on. 240 by 160 differs
    // from both the panel's first size and the buttons' 50 by 20, so matching edges prove that the
    // pages followed the change, hidden ones included.
    panel->setRect(jovTools::jovRect(0, 240, 0, 160));
    int shown = 0;
    for (const char *id : {"first", "second", "third"}) {
        QWidget *page = widgetOf(id);
        EXPECT_EQ(edges(page), "0,240,0,160") << id;
        shown += page->isVisible() ? 1 : 0;
    }
    EXPECT_EQ(shown, 1);
    // Showing one page has to hide the others, so the stack still shows a single page.
    jovViewable::getViewableForId("first")->showViewable(true);
    EXPECT_TRUE(widgetOf("first")->isVisible());
    EXPECT_FALSE(widgetOf("third")->isVisible());
}

TEST(InterfacePanelTest, ARadioPanelGroupIsKeptAndSavedOnlyWithAViewId)
{
    LabWindowScope window;
    struct Case
    {
        std::string children;
        const char *group;
    };
    // A group given without a ViewId is dropped on loading: it reads back empty and is not written
    // out.
    const Case cases[] = {
        {"<RadioPanelGroup>choices</RadioPanelGroup>", ""},
        {"<ViewId>withId</ViewId><RadioPanelGroup>choices</RadioPanelGroup>", "choices"},
        {"<ViewId>noGroup</ViewId>", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.children);
        auto panel = panelFrom(window.tool(), c.children);
        EXPECT_EQ(str(panel->getRadioPanelGroup()), c.group);
        std::unique_ptr<jovXMLElement> saved(panel->saveViewable(nullptr, nullptr, nullptr));
        ASSERT_NE(saved, nullptr);
        EXPECT_EQ(str(saved->getName()), "InterfacePanel");
        EXPECT_EQ(str(saved->getChildValue("RadioPanelGroup")), c.group);
        // A missing element also reads as an empty value, so this check tells a group that was
        // left out from one saved empty.
        EXPECT_EQ(saved->getFirstChild("RadioPanelGroup") != nullptr, std::string(c.group) != "");
    }
}

TEST(InterfacePanelTest, TheMainPanelFillsTheScreenWhenTheLabAsksForIt)
{
    LabWindowScope window;
    auto element = xml("<MainPanel>" + screenRect(10, 10, 300, 200) + "</MainPanel>");
    const QSize screen = QGuiApplication::primaryScreen()->size();
    for (const char *fullscreen : {"false", "true"}) {
        // The property has to be set before the panel is made, since the geometry is checked
        // straight after construction.
        jovTools::jovProperty::setPropertyValue("fullscreen", fullscreen);
        vornik::MainInterfacePanel panel(nullptr, window.tool(), element.get());
        if (std::string(fullscreen) == "true") {
            EXPECT_EQ(panel.geometry(), QRect(QPoint(0, 0), screen));
            // Equal minimum and maximum sizes pin the panel to the screen, and the description's
            // 300 by 200 gives way.
            EXPECT_EQ(panel.minimumSize(), screen);
            EXPECT_EQ(panel.maximumSize(), screen);
        } else {
            EXPECT_EQ(panel.geometry(), QRect(10, 10, 300, 200));
        }
    }
}

TEST(InterfacePanelTest, AButtonBuildsTheInterfaceElementsInsideIt)
{
    LabWindowScope window;
    PerformedActions performed;
    auto panel = panelFrom(window.tool(), screenRect(0, 0, 300, 300) + "<Button><ViewId>outer</ViewId>"
                                              + screenRect(0, 0, 200, 100)
                                              + "<PushAction>outer pushed</PushAction><Button><ViewId>inner</ViewId>"
                                              + screenRect(10, 10, 40, 20) + "</Button></Button>");
    auto *outer = dynamic_cast<vornik::Button *>(jovViewable::getViewableForId("outer"));
    auto *inner = dynamic_cast<vornik::Button *>(jovViewable::getViewableForId("inner"));
    ASSERT_NE(outer, nullptr);
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(outer->getViewableParent(), panel.get());
    EXPECT_EQ(inner->getViewableParent(), outer);
    // The nesting must hold in both trees, that of the views and that of the Qt widgets.
    EXPECT_EQ(inner->parentWidget(), outer);
    outer->simulateButtonPush(true, true, false, false);
    // The inner button has no PushAction, so the push leaves exactly the outer one's entry.
    EXPECT_EQ(performed.actions, std::vector<std::string>{"outer pushed"});
}

class LabTabViewTest : public ::testing::Test
{
protected:
    // Four tabs are described but three pages result, as the last tab's template holds only an
    // element that makes no view. The button "existing" stands before the TabView so that it is
    // already registered when the second tab asks for it by ViewId. The extra children go in after
    // the tabs.
    std::unique_ptr<vornik::InterfacePanel> build(const std::string &tabChildren)
    {
        return panelFrom(window.tool(), screenRect(0, 0, 400, 300) + "<Button><ViewId>existing</ViewId></Button>"
                                            "<TabView><ViewId>tabs</ViewId>"
                                            + screenRect(0, 0, 400, 300)
                                            + "<TabHeight>20</TabHeight><ShowAddButton>false</ShowAddButton>"
                                              "<ViewTemplate id=\"panel\"><InterfacePanel><Button/></InterfacePanel>"
                                              "</ViewTemplate>"
                                              "<ViewTemplate id=\"nothing\"><Gadget/></ViewTemplate>"
                                              "<Tab><TemplateId>panel</TemplateId><Label>First</Label>"
                                              "<ViewId>page1</ViewId></Tab>"
                                              "<Tab><Label>Second</Label><ViewId>existing</ViewId></Tab>"
                                              "<Tab><TemplateId>panel</TemplateId><Label>Third</Label>"
                                              "<ViewId>page3</ViewId></Tab>"
                                              "<Tab><TemplateId>nothing</TemplateId><Label>None</Label></Tab>"
                                            + tabChildren + "</TabView>");
    }
    // Looked up afresh on each call, so it follows the panel built last and gives null when no tab
    // view is registered under this id.
    vornik::TabView *tabs() { return dynamic_cast<vornik::TabView *>(jovViewable::getViewableForId("tabs")); }

    LabWindowScope window;
};

TEST_F(LabTabViewTest, PagesComeFromTemplatesOrExistingViewsAndTheFirstTabIsChosen)
{
    struct Case
    {
        const char *activeTab;
        int index;
    };
    // The first tab may be named by index, label or the page's ViewId. A fraction is cut off, so
    // "1.9" gives 1. With no value or an unknown one the last page is chosen, index 2 of three.
    const Case cases[] = {{"", 2}, {"2", 2}, {"0", 0}, {"1.9", 1}, {"Second", 1}, {"page1", 0}, {"missing", 2}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.activeTab);
        const std::string active =
            std::string(c.activeTab).empty() ? std::string() : std::string("<ActiveTab>") + c.activeTab + "</ActiveTab>";
        auto panel = build(active);
        ASSERT_NE(tabs(), nullptr);
        // Stops the test on a wrong count, because the pages are indexed up to 2 below.
        ASSERT_EQ(tabs()->getTabCount(), 3) << "a template that makes nothing adds no page";
        EXPECT_EQ(tabs()->getPages()[0], jovViewable::getViewableForId("page1"));
        EXPECT_EQ(tabs()->getPages()[1], jovViewable::getViewableForId("existing"));
        EXPECT_EQ(tabs()->getPages()[0]->getViewableParent(), tabs());
        EXPECT_TRUE(tabs()->getPages()[2]->isViewableType("InterfacePanel"));
        EXPECT_EQ(tabs()->getActiveIndex(), c.index);
        jovViewable::clearViewables();
    }
}

TEST_F(LabTabViewTest, SavesItsActiveTabAsTabView)
{
    auto panel = build("<ActiveTab>1</ActiveTab>");
    ASSERT_NE(tabs(), nullptr);
    std::unique_ptr<jovXMLElement> saved(tabs()->saveViewable(nullptr, nullptr, nullptr));
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(str(saved->getName()), "TabView");
    // The tab is saved by its index, not by its label "Second".
    EXPECT_EQ(str(saved->getChildValue("ActiveTab")), "1");

    // A page described by the saved form of a panel is made again.
    std::unique_ptr<jovXMLElement> page(tabs()->getPages()[0]->saveViewable(nullptr, nullptr, nullptr));
    // The first page is still alive under this ViewId, so the id is taken out before a second view
    // is made from the same form. The removed element no longer belongs to the tree and is deleted
    // here.
    jovXMLElement *id = page->getFirstChild("ViewId");
    page->removeElement(id);
    delete id;
    jovViewable *made = tabs()->createViewFromXml(page.get());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->getViewableParent(), tabs());
    EXPECT_TRUE(made->isViewableType("InterfacePanel"));
}

} // namespace
