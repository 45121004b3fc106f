// Tab views: adding pages by code and from templates, the limit, labels and
// ids made for unnamed pages, deleting and activating tabs, the strip and
// page rectangles, the add button and the tab buttons' context menu.
#include "view_host_test_support.h"

#include "jovTools/ui/jovTabView.h"
#include "jovTools/ui/jovTextEdit.h"

#include <QPointer>

using jovTools::jovRect;
using jovTools::jovTabView;
using viewhosttest::ActionLog;
using viewhosttest::jovGraphicsTool;
using viewhosttest::jovString;
using viewhosttest::jovView;
using viewhosttest::jovViewable;
using viewtest::str;

namespace {

// Makes a plain view for every "Page" element.
class PageTabView : public jovTabView
{
public:
    // Every view gets the same 300 by 200 rectangle at the origin, so the expected strip, page and
    // button positions below follow from that size and the settings in children.
    PageTabView(jovGraphicsTool *tool, const std::string &children)
        : jovTabView(nullptr, tool, nullptr)
    {
        auto element = viewtest::xml("<TabView><ScreenRect><MinX>0</MinX><MinY>0</MinY><Width>300</Width>"
                                     "<Height>200</Height></ScreenRect>"
                                     + children + "</TabView>");
        // Configuring waits for this constructor's body because a virtual call made from the base
        // constructor would not reach the createViewFromXml override. By now the made list is
        // constructed too, so the override can append to it.
        configureWithXML(element.get());
    }
    jovViewable *createViewFromXml(jovTools::jovXMLElement *element) override
    {
        if (element->getName() != "Page")
            return nullptr;
        auto *page = new jovView(this, getDrawTool(), true);
        page->configureWithXML(element);
        made.push_back(page);
        return page;
    }
    // QPointer turns null when its view is destroyed, so a test can ask whether a page still
    // exists without touching freed memory.
    std::vector<QPointer<jovView>> made;
};

// The page starts without a parent. When addTab refuses it, the caller still has to delete it.
jovView *newTabPage(jovGraphicsTool *tool)
{
    return new jovView(nullptr, tool, false);
}

// Writes left, right, top, bottom, cut to whole numbers. tabGeometryText uses the same order, so a
// rectangle and a widget's geometry can be compared with one expected text.
std::string tabRectText(const jovRect &r)
{
    return std::to_string(int(r.minPoint.x)) + "," + std::to_string(int(r.maxPoint.x)) + ","
           + std::to_string(int(r.minPoint.y)) + "," + std::to_string(int(r.maxPoint.y));
}

std::string tabGeometryText(const QWidget *w)
{
    const QRect g = w->geometry();
    // Adds the width to the left edge instead of calling right(), which in QRect is one less: a
    // widget at 0 that is 300 wide gives "0,300", where right() would give 299. The bottom edge is
    // treated alike.
    return std::to_string(g.left()) + "," + std::to_string(g.left() + g.width()) + "," + std::to_string(g.top())
           + "," + std::to_string(g.top() + g.height());
}

// The templates cover a page with settings, a page preceded by an XML comment, and no page at all.
// The last one is not among the names the tab view reports.
const std::string kTemplates = "<ViewTemplate id=\"notes\"><Page><Transparent>false</Transparent></Page></ViewTemplate>"
                               "<ViewTemplate id=\"sketch\"><!-- a page --><Page/></ViewTemplate>"
                               "<ViewTemplate id=\"empty\"></ViewTemplate>";

TEST(TabViewTest, TheLimitRefusesPagesAndARefusedTemplatePageIsDeleted)
{
    ActionLog log;
    jovGraphicsTool tool;
    PageTabView tabs(&tool, "<TabLimit>2</TabLimit><TabHeight>20</TabHeight>" + kTemplates);
    EXPECT_EQ(tabs.getTemplateNames(), (std::vector<jovString>{"notes", "sketch"}));
    jovView *first = newTabPage(&tool);
    EXPECT_TRUE(tabs.addTab(first, "one"));
    // One tab is held and the limit is two, so this refusal comes from the repeated page and not
    // from the limit.
    EXPECT_FALSE(tabs.addTab(first, "again")) << "a page already held";
    EXPECT_FALSE(tabs.addTab(nullptr, "none"));
    EXPECT_NE(tabs.addTabFromTemplate("notes", "two", "secondPage"), nullptr);
    EXPECT_EQ(jovViewable::getViewableForId("secondPage"), tabs.getPages()[1]);

    // The unique_ptr keeps ownership because this page is refused: the view already holds "one"
    // and "two".
    std::unique_ptr<jovView> third(newTabPage(&tool));
    EXPECT_FALSE(tabs.addTab(third.get(), "three"));
    EXPECT_EQ(tabs.addTabFromTemplate("sketch", "three", jovString()), nullptr);
    // Two pages were made from templates, "notes" and then "sketch". The second was therefore
    // created before the limit turned it away, and it has to be destroyed again.
    ASSERT_EQ(tabs.made.size(), 2u);
    EXPECT_TRUE(tabs.made[1].isNull()) << "the refused page is deleted";
    EXPECT_EQ(tabs.addTabFromTemplate("missing", "x", jovString()), nullptr);
    EXPECT_EQ(tabs.getTabCount(), 2);
}

TEST(TabViewTest, UnnamedPagesAndTabsAreNumberedByOneCounterForAllTabViews)
{
    ActionLog log;
    jovGraphicsTool tool;
    // The counter is static and other tests advance it too, so it is reset here to make the
    // numbers below predictable.
    jovTabView::sButtonId = 0;
    PageTabView tabs(&tool, "<TabLabelPrefix>Page </TabLabelPrefix><TabHeight>20</TabHeight>");
    PageTabView other(&tool, "<TabHeight>20</TabHeight>");
    jovView *first = newTabPage(&tool);
    ASSERT_TRUE(tabs.addTab(first, jovString()));
    EXPECT_EQ(str(tabs.getTabButtons()[0]->getLabel()), "Page 1");
    // The tab button's id is the bare number, while the page's id is the same number after
    // "__TabView__".
    EXPECT_EQ(str(tabs.getTabButtons()[0]->getViewId()), "1");
    EXPECT_EQ(jovViewable::getViewableForId("__TabView__1"), first);

    jovView *labelled = newTabPage(&tool);
    ASSERT_TRUE(other.addTab(labelled, "Mine"));
    jovView *second = newTabPage(&tool);
    ASSERT_TRUE(tabs.addTab(second, jovString()));
    // The counter gave 1 to the first page, 2 to "Mine" in the other view and 3 to this one, so
    // this view's labels go from "Page 1" to "Page 3".
    EXPECT_EQ(str(tabs.getTabButtons()[1]->getLabel()), "Page 3") << "labelled tabs count too";
    EXPECT_EQ(str(second->getViewId()), "__TabView__3");
    // A given label does not name the page: "Mine" still gets an id made from the counter.
    EXPECT_EQ(str(labelled->getViewId()), "__TabView__2");
}

TEST(TabViewTest, DeletingKeepsTheActiveIndexOnTheShownPage)
{
    ActionLog log;
    jovGraphicsTool tool;
    PageTabView tabs(&tool, "<TabHeight>20</TabHeight>");
    // A child widget counts as visible only while its ancestors are shown, so the isVisible checks
    // below need the view itself to be shown.
    tabs.show();
    std::vector<QPointer<jovView>> pages;
    for (const char *label : {"a", "b", "c", "d"}) {
        pages.emplace_back(newTabPage(&tool));
        ASSERT_TRUE(tabs.addTab(pages.back(), label));
    }
    EXPECT_EQ(tabs.getActiveIndex(), 3) << "the page added last is shown";

    ASSERT_TRUE(tabs.activateTab(jovString("b")));
    // Deleting "a" in front of the active "b" moves "b" from index 1 to 0, so the index must drop
    // by one for the same page to stay active.
    ASSERT_TRUE(tabs.deleteTab(0, jovString()));
    EXPECT_EQ(tabs.getActiveIndex(), 0);
    EXPECT_EQ(tabs.getActiveTabView(), pages[1].data());
    EXPECT_TRUE(pages[1]->isVisible());

    // The tabs are now b, c, d. Deleting the active "d" at index 2 leaves nothing after it, so the
    // tab before it, "c" at index 1, becomes active.
    ASSERT_TRUE(tabs.activateTab(2));
    ASSERT_TRUE(tabs.deleteActiveTab(jovString())) << "the active last tab";
    EXPECT_EQ(tabs.getActiveIndex(), 1);
    EXPECT_EQ(tabs.getActiveTabView(), pages[2].data());
    EXPECT_TRUE(pages[2]->isVisible());

    // With b and c left, deleting the active "b" lets "c" slide into index 0 and become the shown
    // page.
    ASSERT_TRUE(tabs.activateTab(0));
    ASSERT_TRUE(tabs.deleteTab(0, jovString())) << "the active tab with one after it";
    EXPECT_EQ(tabs.getActiveTabView(), pages[2].data());

    ASSERT_TRUE(tabs.deleteTab(0, jovString())) << "the only tab";
    EXPECT_EQ(tabs.getActiveIndex(), -1);
    EXPECT_EQ(tabs.getActiveTabView(), nullptr);
    EXPECT_FALSE(tabs.deleteTab(0, jovString()));
    EXPECT_FALSE(tabs.deleteActiveTab(jovString()));
    // No event loop runs in the test, so deletions put off with deleteLater happen only when their
    // events are delivered by hand. Without this the pages would still exist at the check below.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (const auto &page : pages)
        EXPECT_TRUE(page.isNull()) << "deleted pages are destroyed";
    EXPECT_EQ(tabs.getTabButtons().size(), 0u);
}

TEST(TabViewTest, ActivatingByIndexOrTextShowsOnePageAndTheActiveLabel)
{
    ActionLog log;
    jovGraphicsTool tool;
    // The edit is registered under the id that ActiveTabTextEdit names. It is declared before the
    // tab view, so it is also destroyed after it.
    jovTools::jovTextEdit edit(nullptr, &tool, "activeLabel", false, false);
    PageTabView tabs(&tool, "<TabHeight>20</TabHeight><ActiveTabTextEdit>activeLabel</ActiveTabTextEdit>");
    tabs.show();
    std::vector<jovView *> pages;
    for (const char *label : {"x", "y", "z"}) {
        pages.push_back(newTabPage(&tool));
        ASSERT_TRUE(tabs.addTab(pages.back(), label));
    }
    // The id comes from the counter shared by all tab views, so its value depends on the tabs made
    // earlier and is read here instead of written out.
    const jovString thirdId = tabs.getTabButtons()[2]->getViewId();
    struct Case
    {
        jovString text;
        bool found;
        int shown;
    };
    // A text may match a tab's label or its button's id. The order matters: the unknown "w" comes
    // last and must leave "x", shown by the case before it, at index 0.
    const Case cases[] = {{"y", true, 1}, {thirdId, true, 2}, {"x", true, 0}, {"w", false, 0}};
    for (const Case &c : cases) {
        EXPECT_EQ(tabs.activateTab(c.text), c.found) << str(c.text);
        EXPECT_EQ(tabs.getActiveIndex(), c.shown);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(pages[size_t(i)]->isVisible(), i == c.shown);
            EXPECT_EQ(tabs.getTabButtons()[size_t(i)]->isUp(), i != c.shown);
        }
    }
    EXPECT_EQ(str(edit.getText()), "x");

    // An index out of range acts differently from an unknown text: it hides all three pages and
    // raises their buttons, yet the active index keeps its old value.
    EXPECT_FALSE(tabs.activateTab(5));
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(pages[size_t(i)]->isVisible());
        EXPECT_TRUE(tabs.getTabButtons()[size_t(i)]->isUp());
    }
    EXPECT_EQ(tabs.getActiveIndex(), 0) << "unchanged";

    // A click on a tab shows its page.
    viewhosttest::click(tabs.getTabButtons()[1], QPoint(5, 5));
    EXPECT_EQ(tabs.getActiveIndex(), 1);
    EXPECT_EQ(str(edit.getText()), "y");
}

// The strip is as thick as the tab plus the pad on both sides: 20 + 2 * 2 = 24 along the top or
// bottom, 50 + 2 * 2 = 54 at the left or right. The page begins one unit beyond it, so a bottom
// strip starts at 200 - 24 = 176 and the page ends at 175. An unknown placement gives the same
// result as "Top".
TEST(TabViewTest, StripAndPagesLieOnTheSidesThePlacementNames)
{
    struct Case
    {
        const char *placement;
        std::string strip, page;
    };
    // 300 x 200, pad 2, tab height 20, tab width 50.
    const Case cases[] = {
        {"Top", "0,300,0,24", "0,300,25,200"},
        {"bottom", "0,300,176,200", "0,300,0,175"},
        {"Left", "0,54,0,200", "55,300,0,200"},
        {"right", "246,300,0,200", "0,245,0,200"},
        {"sideways", "0,300,0,24", "0,300,25,200"},
    };
    ActionLog log;
    jovGraphicsTool tool;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.placement);
        PageTabView tabs(&tool, std::string("<TabPlacement>") + c.placement
                                    + "</TabPlacement><TabHeight>20</TabHeight><TabWidth>50</TabWidth>");
        EXPECT_EQ(tabRectText(tabs.getTabStripRect()), c.strip);
        EXPECT_EQ(tabRectText(tabs.getPageRect()), c.page);
        jovView *page = newTabPage(&tool);
        ASSERT_TRUE(tabs.addTab(page, "p"));
        EXPECT_EQ(tabGeometryText(page), c.page);
    }
}

TEST(TabViewTest, TabButtonsShareTheStripAndTheAddButtonTakesItsEnd)
{
    struct Case
    {
        std::string settings;
        int tabs;
        std::vector<std::string> buttons; // each tab, then the add button
    };
    // Neighbouring tabs are one pad apart, so tabs 98 wide start at 2, 102 and 202. In the
    // vertical case the add button covers 2 to 18, the first tab starts a pad later at 20, and the
    // second at 20 + 20 + 2 = 42.
    const std::vector<Case> cases = {
        // 300 wide, pad 2: (300 - 2 * pad) / 3 = 98 each.
        {"", 3, {"2,100,2,22", "102,200,2,22", "202,300,2,22"}},
        // With the add button: (296 - (4 + 20)) / 3 = 90; the add button at 300 - 2 - 20.
        {"<ViewTemplate id=\"t\"><Page/></ViewTemplate>", 3,
         {"2,92,2,22", "94,184,2,22", "186,276,2,22", "278,298,2,22"}},
        // One tab takes the strip's width, starting pad in.
        {"<ViewTemplate id=\"t\"><Page/></ViewTemplate><ShowAddButton>false</ShowAddButton>", 1, {"2,302,2,22"}},
        {"<TabWidth>40</TabWidth>", 2, {"2,42,2,22", "44,84,2,22"}},
        // Vertical: the add button on top, the tabs below it.
        {"<TabPlacement>left</TabPlacement><TabWidth>60</TabWidth>"
         "<ViewTemplate id=\"t\"><Page/></ViewTemplate><AddTabButtonHeight>16</AddTabButtonHeight>",
         2,
         {"2,62,20,40", "2,62,42,62", "2,62,2,18"}},
    };
    ActionLog log;
    jovGraphicsTool tool;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.settings);
        PageTabView tabs(&tool, "<TabHeight>20</TabHeight>" + c.settings);
        for (int i = 0; i < c.tabs; ++i)
            ASSERT_TRUE(tabs.addTab(newTabPage(&tool), "t"));
        std::vector<std::string> placed;
        for (vornik::Button *button : tabs.getTabButtons())
            placed.push_back(tabGeometryText(button));
        // There is no add button without a template or with ShowAddButton false, and the expected
        // list is then one entry shorter.
        if (tabs.getAddButton())
            placed.push_back(tabGeometryText(tabs.getAddButton()));
        EXPECT_EQ(placed, c.buttons);
    }

    // A strip narrower than its padding gives tabs no width at all.
    PageTabView narrow(&tool, "<TabHeight>20</TabHeight><TabPad>5</TabPad>");
    // With a width of 4 and a pad of 5 on each side, 4 - 2 * 5 = -6 is left to share out. The tabs
    // must get 0 and not a negative width.
    narrow.setRect(jovRect(0, 4, 0, 100));
    for (const char *label : {"a", "b", "c"})
        ASSERT_TRUE(narrow.addTab(newTabPage(&tool), label));
    EXPECT_EQ(narrow.getTabButtons()[0]->width(), 0);

    // Delete buttons sit in the tab's top right corner.
    PageTabView deletable(&tool, "<TabHeight>20</TabHeight><DeleteButtonOnTabs>true</DeleteButtonOnTabs>");
    ASSERT_TRUE(deletable.addTab(newTabPage(&tool), "a"));
    ASSERT_NE(deletable.getDeleteButtons()[0], nullptr);
    // The delete button is 8 by 8, level with the tab's top at 2, and ends 2 short of the view's
    // right edge at 300.
    EXPECT_EQ(tabGeometryText(deletable.getDeleteButtons()[0]), "290,298,2,10");
}

TEST(TabViewTest, TheAddButtonAndTheTabMenuAskBeforeTheyChangeAnything)
{
    ActionLog log;
    viewtest::PromptScope prompts;
    jovGraphicsTool tool;
    PageTabView single(&tool, "<TabHeight>20</TabHeight><ViewTemplate id=\"Notes\"><Page/></ViewTemplate>");
    ASSERT_NE(single.getAddButton(), nullptr);
    EXPECT_EQ(str(single.getAddButton()->getLabel()), "+");
    EXPECT_EQ(single.getAddButton()->toolTip(), "Add Tab");

    // Cancelled: nothing is added.
    viewhosttest::click(single.getAddButton(), QPoint(5, 5));
    // With a single template there is no question about the type, only about the name, and the
    // suggested name is built from the template's name.
    EXPECT_EQ(prompts.prompt.asked, std::vector<std::string>{"New Page|New page name: |New Notes"});
    EXPECT_EQ(single.getTabCount(), 0);
    prompts.prompt.textAnswer = "Pond notes";
    single.getAddButton()->simulateButtonPush(true, true, false, false);
    ASSERT_EQ(single.getTabCount(), 1);
    EXPECT_EQ(str(single.getTabButtons()[0]->getLabel()), "Pond notes");

    prompts.prompt.asked.clear();
    // This one answer serves both prompts: it first picks the "sketch" template and then names the
    // page. The suggestion "New sketch" in the second prompt shows that the choice was taken up.
    prompts.prompt.textAnswer = "sketch";
    PageTabView several(&tool, "<TabHeight>20</TabHeight>" + kTemplates);
    several.getAddButton()->simulateButtonPush(true, true, false, false);
    EXPECT_EQ(prompts.prompt.asked,
              (std::vector<std::string>{"Choose type of new page:|notes", "New Page|New page name: |New sketch"}));
    ASSERT_EQ(several.getTabCount(), 1);

    // The tab's menu: a rename answered with nothing keeps the label; a
    // deletion needs a yes.
    vornik::Button *tab = several.getTabButtons()[0];
    EXPECT_TRUE(tab->hasContextMenuOption("Rename"));
    EXPECT_TRUE(tab->hasContextMenuOption("Delete"));
    prompts.prompt.textAnswer = "";
    tab->chooseContextMenuOption("Rename");
    EXPECT_EQ(str(tab->getLabel()), "sketch");
    prompts.prompt.textAnswer = "Drawing";
    tab->chooseContextMenuOption("Rename");
    EXPECT_EQ(str(tab->getLabel()), "Drawing");
    prompts.prompt.yesAnswer = false;
    tab->chooseContextMenuOption("Delete");
    EXPECT_EQ(several.getTabCount(), 1);
    prompts.prompt.yesAnswer = true;
    // The tab's button goes with its tab, so the tab pointer must not be used after this.
    tab->chooseContextMenuOption("Delete");
    EXPECT_EQ(several.getTabCount(), 0);

    PageTabView fixed(&tool, "<TabHeight>20</TabHeight><CanDeleteTabs>false</CanDeleteTabs>");
    ASSERT_TRUE(fixed.addTab(newTabPage(&tool), "kept"));
    EXPECT_FALSE(fixed.getTabButtons()[0]->hasContextMenuOption("Delete"));
}

} // namespace
