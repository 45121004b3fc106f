// The viewable base: the ViewId registry, the common XML, saving, placement,
// stacks, configuration strings, scenes and actions.
#include "viewable_test_support.h"

#include "jovTools/events/ActorConfig.h"
#include "jovTools/files/jovStringOutputStream.h"
#include "jovTools/text/jovActionWords.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QBoxLayout>
#include <QCursor>
#include <QGridLayout>
#include <QImage>
#include <QLineEdit>
#include <QWidget>

using jovTools::jovRect;
using jovTools::jovString;
using jovTools::jovViewable;
using viewtest::PromptScope;
using viewtest::TestViewable;
using viewtest::outline;
using viewtest::str;
using viewtest::xml;

namespace {

// Drives viewables through the TestViewable double, with and without real Qt widgets, and checks
// the observable results: registry lookups, saved XML, widget geometry, recorded alerts and
// actions. The id registry and the services table are static state shared by the whole process, so
// the fixture empties the registry around each test and puts default services back afterwards.
// That reset also drops the lambdas some tests install, which hold references to locals of the
// test body. Tests declare parents before children, so the children are destroyed first, and they
// register a viewable before anything looks it up by id.
class ViewableTest : public ::testing::Test
{
protected:
    void SetUp() override { jovViewable::clearViewables(); }
    void TearDown() override
    {
        jovViewable::clearViewables();
        jovViewable::services() = jovTools::jovViewableServices();
    }
};

// Prints left,top-right,bottom, with the coordinates cut to whole numbers, so that expected
// rectangles can be written as short text in the case tables.
std::string rectText(const jovRect &r)
{
    return std::to_string(int(r.minPoint.x)) + "," + std::to_string(int(r.minPoint.y)) + "-"
           + std::to_string(int(r.maxPoint.x)) + "," + std::to_string(int(r.maxPoint.y));
}

// The two viewables live on the heap so that the test chooses the order of destruction. Deleting
// the older one is the delicate case: its id now names the newer one, and its destructor must not
// take that entry away.
TEST_F(ViewableTest, RegistryFindsTheNewestOfADuplicateAndForgetsOnlyItsOwnEntry)
{
    PromptScope scope;
    auto element = xml("<V><ViewId>v</ViewId></V>");
    auto *first = new TestViewable(nullptr, nullptr);
    auto *second = new TestViewable(nullptr, nullptr);
    first->configureWithXML(element.get());
    second->configureWithXML(element.get());

    // Two registrations give one alert: the first finds the id free, the second finds it taken and
    // replaces the entry anyway.
    EXPECT_EQ(scope.prompt.alerts, std::vector<std::string>{"Warning: duplicate ViewId: v"});
    EXPECT_EQ(jovViewable::getViewableForId("v"), second);
    // The scenes' actor registry keeps the first actor of an id.
    EXPECT_EQ(vornik::Actor::getActorWithId("v"), first);

    delete first;
    // The two registries part ways here. The viewable registry already pointed at the second
    // object and keeps it, while the actor registry held the first and becomes empty, without
    // falling back to the second.
    EXPECT_EQ(jovViewable::getViewableForId("v"), second);
    EXPECT_EQ(vornik::Actor::getActorWithId("v"), nullptr); // no entry names a destroyed viewable
    delete second;
    EXPECT_EQ(jovViewable::getViewableForId("v"), nullptr);
    // An empty id finds nothing rather than some viewable that has no id.
    EXPECT_EQ(jovViewable::getViewableForId(""), nullptr);
}

// Follows one viewable, b, through a change of id, and so shows that the registry entry and the id
// text kept in the object are separate things.
TEST_F(ViewableTest, RegistryEntriesFollowTheIdAndTheWarningSwitch)
{
    PromptScope scope;
    TestViewable a(nullptr, nullptr), b(nullptr, nullptr);

    // Without the warning a duplicate is silent.
    auto quiet = xml("<V><ViewId>q</ViewId><no_duplicate_id_warning/></V>");
    a.configureWithXML(quiet.get());
    b.configureWithXML(quiet.get());
    EXPECT_TRUE(scope.prompt.alerts.empty());
    // Silence changes only the alert: the newer viewable still takes over the entry.
    EXPECT_EQ(jovViewable::getViewableForId("q"), &b);

    // Registering under a second id removes the entry of the first, even when
    // another viewable holds it meanwhile.
    jovViewable::registerViewable("second", &b, true);
    // The entry of "q" was b's, and it goes away when b moves on. The viewable a was configured
    // with the same id but does not get the entry back.
    EXPECT_EQ(jovViewable::getViewableForId("q"), nullptr);
    EXPECT_EQ(jovViewable::getViewableForId("second"), &b);
    EXPECT_EQ(b.getViewId(), "second");

    // An empty id only unregisters: the text stays.
    jovViewable::registerViewable("", &b, true);
    // After this call b can no longer be looked up although it still reports "second" as its id,
    // so a non-empty getViewId() does not prove that the registry has an entry.
    EXPECT_EQ(jovViewable::getViewableForId("second"), nullptr);
    EXPECT_EQ(b.getViewId(), "second");

    jovViewable::registerViewable("c", &a, true);
    jovViewable::clearViewables();
    EXPECT_EQ(jovViewable::getViewableForId("c"), nullptr);
}

// Staying out of the registry affects the global lookup and nothing else: the id text is still
// stored in the viewable, which is what the parent's search and the saved XML rely on.
TEST_F(ViewableTest, AViewableKeptOutOfTheRegistryIsStillFoundByItsParentAndSaved)
{
    // The element counts as a refusal when it says false, when it says no and also when it is
    // present but empty. Leaving it out, as the other tests do, registers the viewable.
    for (const char *addToMap : {"<AddToViewMap>false</AddToViewMap>", "<AddToViewMap/>", "<AddToViewMap>no</AddToViewMap>"}) {
        SCOPED_TRACE(addToMap);
        TestViewable parent(nullptr, nullptr);
        TestViewable child(&parent, nullptr);
        auto element = xml(std::string("<V><ViewId>hidden</ViewId>") + addToMap + "</V>");
        child.configureWithXML(element.get());
        EXPECT_EQ(jovViewable::getViewableForId("hidden"), nullptr);
        EXPECT_EQ(parent.getViewableChild("hidden"), &child);
        // With no parent element given, the caller owns the returned element, hence the
        // unique_ptr.
        std::unique_ptr<jovTools::jovXMLElement> saved(child.saveViewable(nullptr, nullptr, nullptr));
        EXPECT_EQ(saved->getChildValue("ViewId"), "hidden");
    }
    // The counterpart to the loop: an explicit true registers the viewable as usual.
    TestViewable shown(nullptr, nullptr);
    auto element = xml("<V><ViewId>shown</ViewId><AddToViewMap>true</AddToViewMap></V>");
    shown.configureWithXML(element.get());
    EXPECT_EQ(jovViewable::getViewableForId("shown"), &shown);
}

// The tree has one branch under a Note and one under a View. The Note branch is saved with its
// nested Label, while the View disappears together with the Label below it, even though that Label
// would be saved elsewhere.
TEST_F(ViewableTest, SavingWritesTheCommonElementsAndLeavesOutViewSubtrees)
{
    TestViewable root(nullptr, nullptr, "Panel");
    root.subclassData = "own";
    TestViewable note(&root, nullptr, "Note");
    TestViewable label(&note, nullptr, "Label");
    TestViewable view(&root, nullptr, "View");
    TestViewable underView(&view, nullptr, "Label");
    jovViewable::registerViewable("root", &root, false);

    std::unique_ptr<jovTools::jovXMLElement> saved(root.saveViewable(nullptr, nullptr, nullptr));
    // What a viewable without a widget writes: a rectangle of zeros and not visible. Only the root
    // has an id, so ViewId stands in its element alone; its own data comes after the common
    // elements and before the children.
    const std::string common = "ScreenRect(MinX=0 Width=0 MinY=0 Height=0) Font=normal Visible=false Transparent=false";
    EXPECT_EQ(outline(saved.get()), "Panel(ViewId=root " + common + " Data=own Note(" + common + " Label(" + common
                                        + ")))");

    // With a widget: its geometry and visibility; the element joins a parent element.
    QWidget widget;
    widget.setGeometry(10, 20, 30, 40);
    // The fill switch decides the saved Transparent value for a plain widget, so it is set here to
    // make the expected "false" independent of the widget's default.
    widget.setAutoFillBackground(true);
    widget.show();
    TestViewable framed(nullptr, &widget, "Frame");
    framed.setViewableFont("large");
    jovTools::jovXMLElement holder("Holder");
    // The holder lists the very element that is returned, so the raw pointer is only borrowed here
    // and must not be deleted, unlike the detached element saved above.
    jovTools::jovXMLElement *child = framed.saveViewable(nullptr, &holder, nullptr);
    ASSERT_EQ(holder.getAllChildren().size(), 1u);
    EXPECT_EQ(holder.getAllChildren()[0], child);
    EXPECT_EQ(outline(child), "Frame(ScreenRect(MinX=10 Width=30 MinY=20 Height=40) Font=large Visible=true "
                              "Transparent=false)");

    // No save type: nothing, and a line on the error stream.
    TestViewable untyped(nullptr, nullptr, "");
    jovString errors;
    jovTools::jovStringOutputStream stream(&errors, false);
    // The failure must leave the holder untouched: its child count is still one afterwards, so no
    // half-made element was attached before the save type was found to be empty.
    EXPECT_EQ(untyped.saveViewable(nullptr, &holder, &stream), nullptr);
    EXPECT_EQ(errors, "Undefined save type for viewable\n");
    EXPECT_EQ(holder.getAllChildren().size(), 1u);
}

// Covers both ends of the common XML: an element that states everything, then one that states
// nothing but a parent that cannot be found.
TEST_F(ViewableTest, CommonXmlSetsRectFontVisibilityAndParent)
{
    PromptScope scope;
    QWidget parentWidget;
    TestViewable parent(nullptr, &parentWidget);
    // ParentView is resolved through the registry at the moment of configuring, so the host has to
    // be registered first.
    jovViewable::registerViewable("host", &parent, false);

    // Declared after parentWidget on purpose: configuring makes it a Qt child of that widget, and
    // a stack widget must be destroyed before its Qt parent, which would otherwise delete it.
    QWidget widget;
    TestViewable viewable(nullptr, &widget);
    // The rectangle mixes the two ways of giving a size. The width is stated, while the height
    // follows from MaxY - MinY = 26 - 6 = 20.
    auto element = xml("<V><ViewId>item</ViewId><ParentView>host</ParentView><Font>large</Font>"
                       "<ScreenRect><MinX>5</MinX><MinY>6</MinY><Width>50</Width><MaxY>26</MaxY></ScreenRect>"
                       "<Visible>False</Visible></V>");
    viewable.configureWithXML(element.get());
    EXPECT_EQ(viewable.getViewableParent(), &parent);
    // Finding the parent moves the Qt widget as well as the viewable, so both trees stay in step.
    EXPECT_EQ(widget.parentWidget(), &parentWidget);
    EXPECT_EQ(parent.getViewableChild("item"), &viewable);
    EXPECT_EQ(viewable.getFontName(), "large");
    EXPECT_EQ(widget.geometry(), QRect(5, 6, 50, 20));
    // isHidden() is asked instead of isVisible() because the parent has not been shown yet, and a
    // child of an unshown parent is not visible whatever its own setting.
    EXPECT_TRUE(widget.isHidden());
    EXPECT_TRUE(scope.prompt.alerts.empty());

    // Defaults: font "normal", an empty rectangle, shown (hidden for windows).
    parentWidget.show();
    for (bool window : {false, true}) {
        SCOPED_TRACE(window);
        QWidget inner(&parentWidget);
        TestViewable plain(nullptr, &inner);
        if (window)
            plain.addViewableType("jovWindow");
        auto bare = xml("<V><ParentView>nowhere</ParentView></V>");
        plain.configureWithXML(bare.get());
        EXPECT_EQ(plain.getFontName(), "normal");
        EXPECT_EQ(inner.geometry(), QRect(0, 0, 0, 0));
        EXPECT_EQ(inner.isVisible(), !window);
    }
    // One alert for each pass of the loop. The last id is empty because the XML gives no ViewId;
    // an unknown parent is reported, yet the rest of the configuration is still applied.
    EXPECT_EQ(scope.prompt.alerts,
              std::vector<std::string>(2, "Unable to find <ParentView> with ID: 'nowhere' for viewable object with ID: ''"));
}

// Shows what the constructor copies from its parent and what the boolean results of the child-list
// methods mean: true when the list changed, false when there was nothing to do.
TEST_F(ViewableTest, ConstructionTakesTheParentsToolAndFontAndJoinsItsChildren)
{
    int toolTag = 0;
    // A made-up address that is only compared, never dereferenced, so no real graphics tool is
    // needed.
    auto *tool = reinterpret_cast<jovTools::jovGraphicsTool *>(&toolTag);
    TestViewable root(nullptr, nullptr);
    root.setDrawTool(tool);
    root.setViewableFont("small");
    jovViewable *top = &root;
    TestViewable child(top, nullptr);
    EXPECT_EQ(child.getDrawTool(), tool);
    EXPECT_EQ(child.getFontName(), "small");
    EXPECT_EQ(top->getViewableChildren(), std::vector<jovViewable *>{&child});

    TestViewable other(nullptr, nullptr);
    // Without a parent there is nothing to inherit, and the font falls back to "normal" although
    // another viewable uses "small".
    EXPECT_EQ(other.getFontName(), "normal");
    EXPECT_FALSE(child.setViewableParent(top)); // already there
    EXPECT_TRUE(child.setViewableParent(&other));
    EXPECT_TRUE(top->getViewableChildren().empty());
    EXPECT_TRUE(child.setViewableParent(nullptr)); // left the old parent
    // Already detached by setViewableParent(nullptr), so there is no child left to remove.
    EXPECT_FALSE(other.removeViewableChild(&child));

    // This viewable has the type but is not a child of top, so the filtered list below must leave
    // it out.
    other.addViewableType("Button");
    TestViewable a(top, nullptr), b(top, nullptr);
    b.addViewableType("Button");
    EXPECT_EQ(top->getViewableChildren("Button"), std::vector<jovViewable *>{&b});
    // The constructor has already put a into the list; a second entry for the same child is
    // refused, as is null.
    EXPECT_FALSE(top->addViewableChild(&a));
    EXPECT_FALSE(top->addViewableChild(nullptr));
}

// Configures a child whose parent widget has a layout and reads the outcome back from Qt. Size
// policy names are given in mixed case in the table because their case must not matter.
TEST_F(ViewableTest, LayoutPlacementAppliesSizePolicyStretchAndAlignment)
{
    struct Case
    {
        const char *layoutXml;
        QSizePolicy::Policy horizontal, vertical;
        int stretch;
        Qt::Alignment alignment;
        // Width divided by height for the aspect policy, here 30 / 20 = 1.5; -1 stands for a
        // widget that keeps no ratio.
        float aspect;
    };
    const std::vector<Case> cases = {
        {"", QSizePolicy::Fixed, QSizePolicy::Fixed, 0, Qt::Alignment(), -1.0f},
        {"<Layout><SizePolicy>ExpandH</SizePolicy><Stretch>2</Stretch>"
         "<Alignment><Vertical>Center</Vertical></Alignment></Layout>",
         QSizePolicy::MinimumExpanding, QSizePolicy::Fixed, 2, Qt::AlignVCenter, -1.0f},
        {"<Layout><SizePolicy>expandv</SizePolicy><Alignment><Horizontal>right</Horizontal>"
         "<Vertical>bottom</Vertical></Alignment></Layout>",
         QSizePolicy::Fixed, QSizePolicy::MinimumExpanding, 0, Qt::AlignRight | Qt::AlignBottom, -1.0f},
        {"<Layout><SizePolicy>EXPANDASPECT</SizePolicy><Alignment><Horizontal>middle</Horizontal></Alignment></Layout>",
         QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding, 0, Qt::Alignment(), 1.5f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.layoutXml);
        QWidget parentWidget;
        // Built with the widget as its parent, the layout becomes that widget's layout, and it
        // must exist before the child is configured because that is when the child is placed.
        auto *box = new QHBoxLayout(&parentWidget);
        TestViewable parent(nullptr, &parentWidget);
        auto *widget = new QWidget(&parentWidget);
        TestViewable child(&parent, widget);
        auto element = xml(std::string("<V><ScreenRect><MinX>0</MinX><MinY>0</MinY><Width>30</Width>"
                                       "<Height>20</Height></ScreenRect>")
                           + c.layoutXml + "</V>");
        child.configureWithXML(element.get());
        const int index = box->indexOf(widget);
        // indexOf gives -1 for a widget that is not in the layout. Stopping here keeps
        // itemAt(index) below from returning null and being dereferenced.
        ASSERT_GE(index, 0);
        EXPECT_EQ(box->stretch(index), c.stretch);
        EXPECT_EQ(box->itemAt(index)->alignment(), c.alignment);
        EXPECT_EQ(widget->sizePolicy().horizontalPolicy(), c.horizontal);
        EXPECT_EQ(widget->sizePolicy().verticalPolicy(), c.vertical);
        // The ScreenRect size is the minimum under every policy in the table. Only a Fixed
        // direction gets it as the maximum too, and the two checks below compare truth values so
        // that an expanding direction must have some other maximum.
        EXPECT_EQ(widget->minimumSize(), QSize(30, 20));
        EXPECT_EQ(widget->maximumWidth() == 30, c.horizontal == QSizePolicy::Fixed);
        EXPECT_EQ(widget->maximumHeight() == 20, c.vertical == QSizePolicy::Fixed);
        EXPECT_FLOAT_EQ(child.getAspectRatio(), c.aspect);
    }

    // Any other layout takes the widget plainly; drawers and children of the
    // main frame stay out of the layout.
    QWidget gridWidget;
    auto *grid = new QGridLayout(&gridWidget);
    TestViewable gridParent(nullptr, &gridWidget);
    auto *gridChild = new QWidget(&gridWidget);
    TestViewable inGrid(&gridParent, gridChild);
    auto bare = xml("<V><Visible>true</Visible></V>");
    inGrid.configureWithXML(bare.get());
    EXPECT_GE(grid->indexOf(gridChild), 0);

    auto *drawerWidget = new QWidget(&gridWidget);
    TestViewable drawer(&gridParent, drawerWidget);
    // The type has to be added before configuring, since that is when the layout decision is made.
    drawer.addViewableType("Drawer");
    drawer.configureWithXML(bare.get());
    EXPECT_EQ(grid->indexOf(drawerWidget), -1);

    // Turns the same parent into a main frame. The earlier child went into the grid under the old
    // type, and only the child configured after this line is kept out.
    gridParent.addViewableType("MainFrame");
    auto *frameChildWidget = new QWidget(&gridWidget);
    TestViewable frameChild(&gridParent, frameChildWidget);
    frameChild.configureWithXML(bare.get());
    EXPECT_EQ(grid->indexOf(frameChildWidget), -1);
}

// Switching pages hides the previous one and moves the keyboard focus from its editor to the
// editor of the new page.
TEST_F(ViewableTest, StackedPagesShowOneAtATimeAndCarryTheFocus)
{
    QWidget window;
    window.resize(200, 200);
    TestViewable stack(nullptr, &window);
    stack.setStacked(true);
    auto *firstWidget = new QWidget(&window);
    auto *secondWidget = new QWidget(&window);
    auto *firstEdit = new QLineEdit(firstWidget);
    auto *secondEdit = new QLineEdit(secondWidget);
    TestViewable first(&stack, firstWidget), second(&stack, secondWidget);
    window.show();
    // Qt reports a focus widget only for the active window, so the window is shown and activated
    // before any focus is checked.
    QApplication::setActiveWindow(&window);

    first.showViewable(true);
    EXPECT_EQ(stack.getActiveStackViewable(), &first);
    firstEdit->setFocus(Qt::OtherFocusReason);
    // Asserted, because the later check that the focus moved means nothing unless the first page
    // really had it.
    ASSERT_EQ(QApplication::focusWidget(), firstEdit);

    second.showViewable(true);
    EXPECT_EQ(stack.getActiveStackViewable(), &second);
    EXPECT_TRUE(firstWidget->isHidden());
    EXPECT_TRUE(second.isViewableVisible());
    EXPECT_EQ(QApplication::focusWidget(), secondEdit);

    // Hiding a page never goes through the stack.
    second.showViewable(false);
    // The stack still names the hidden page, so an active stack viewable is not necessarily a
    // visible one.
    EXPECT_EQ(stack.getActiveStackViewable(), &second);
    EXPECT_FALSE(second.isViewableVisible());
    EXPECT_EQ(first.getNativeWindow(), &window);
}

// The widget is 20 by 10 in a parent of 200 by 100, and each case can be worked out by hand. Above
// 50,50 gives 40,40-60,50: centred on x, with its bottom on the point. To the right of 100,50
// gives 101,45-121,55: one pixel away and centred on y.
TEST_F(ViewableTest, SmartDragPlacementTriesTheSidesInOrder)
{
    QWidget parentWidget;
    parentWidget.resize(200, 100);
    TestViewable parent(nullptr, &parentWidget);
    auto *widget = new QWidget(&parentWidget);
    widget->setGeometry(0, 0, 20, 10);
    TestViewable child(&parent, widget);
    TestViewable orphan(nullptr, nullptr);

    struct Case
    {
        const char *label;
        jovViewable *viewable;
        // x, y is the point to place beside, and rx, ry a second point that steers the choice when
        // the order is empty. The side tried first continues the direction from it: 90,50 to
        // 100,50 tries the right, 100,60 to 100,50 tries above.
        int x, y, rx, ry;
        bool keep;
        const char *order;
        bool accepted;
        const char *rect; // left,top-right,bottom
    };
    // Shifting works along a side but not across it. Left of 100,98 would span y 93 to 103 and is
    // moved up to 90 to 100, whereas above 100,5 would start at y -5, so "t" is given up for "l".
    // The orphan has no widget and so no size, which leaves an empty rectangle one pixel below the
    // point.
    const std::vector<Case> cases = {
        {"not kept: first side at once", &child, 50, 50, -1, -1, false, "", true, "40,40-60,50"},
        {"no parent", &orphan, 50, 50, -1, -1, true, "b", true, "50,51-50,51"},
        {"span to the right: right first", &child, 100, 50, 90, 50, true, "", true, "101,45-121,55"},
        {"span going up: above first", &child, 100, 50, 100, 60, true, "", true, "90,40-110,50"},
        {"left side shifted up into the parent", &child, 100, 98, -1, -1, true, "lrtb", true, "80,90-100,100"},
        {"above sticks out: next letter", &child, 100, 5, -1, -1, true, "tl", true, "80,0-100,10"},
        {"unknown letter: empty at the origin", &child, 100, 50, -1, -1, false, "x", true, "0,0-0,0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        jovRect fill;
        const jovString order(c.order);
        EXPECT_EQ(c.viewable->getSmartDragPlacement(c.x, c.y, fill, c.keep, c.rx, c.ry, order), c.accepted);
        EXPECT_EQ(rectText(fill), c.rect);
        // Working through the letters must not eat up the caller's string.
        EXPECT_EQ(order, c.order);
    }

    // Nothing fits: the first side shifted into the parent, and false.
    parentWidget.resize(15, 8);
    jovRect fill;
    EXPECT_FALSE(child.getSmartDragPlacement(7, 4, fill, true, -1, -1, "tblr"));
    EXPECT_EQ(rectText(fill), "0,0-20,10");

    // Centring, kept inside the parent when asked.
    parentWidget.resize(200, 100);
    child.moveTo(jovTools::jovPosition(50, 50), false);
    EXPECT_EQ(widget->geometry(), QRect(40, 45, 20, 10));
    // Centred on 195,98 the widget would span 185 to 205 and 93 to 103. It is pushed back to 180
    // and 90 so that it ends exactly on the parent's edges.
    child.moveTo(jovTools::jovPosition(195, 98), true);
    EXPECT_EQ(widget->geometry(), QRect(180, 90, 20, 10));
}

// Builds a panel in which a and b share the square from 40 to 50, and surrounds them with children
// that must not be reported: one that only shares an edge, one hidden, and one whose id carries
// the graph target mark.
TEST_F(ViewableTest, OverlapListingNamesOverlappingPairs)
{
    QWidget parentWidget;
    parentWidget.resize(300, 300);
    TestViewable parent(nullptr, &parentWidget);
    jovViewable::registerViewable("panel", &parent, false);
    struct Child
    {
        const char *id;
        QRect rect;
        bool visible;
    };
    const std::vector<Child> specs = {
        {"a", QRect(0, 0, 50, 50), true},      {"b", QRect(40, 40, 50, 50), true},
        {"touching", QRect(50, 0, 10, 10), true}, {"hidden", QRect(0, 0, 100, 100), false},
        {"x__GRAPH_TARGET__", QRect(0, 0, 100, 100), true},
    };
    // Declared after the parent, so these viewables are gone before the parent viewable and before
    // parentWidget deletes the Qt widgets they refer to.
    std::vector<std::unique_ptr<TestViewable>> children;
    for (const Child &spec : specs) {
        auto *widget = new QWidget(&parentWidget);
        widget->setGeometry(spec.rect);
        widget->setVisible(spec.visible);
        children.push_back(std::make_unique<TestViewable>(&parent, widget));
        jovViewable::registerViewable(spec.id, children.back().get(), false);
    }
    // These two overlap each other inside a, one level below the panel, and so show up only when
    // the search goes down the tree.
    auto *innerWidget = new QWidget(children[0]->getWidget());
    innerWidget->setGeometry(0, 0, 10, 10);
    TestViewable inner1(children[0].get(), innerWidget);
    auto *innerWidget2 = new QWidget(children[0]->getWidget());
    innerWidget2->setGeometry(5, 5, 10, 10);
    TestViewable inner2(children[0].get(), innerWidget2);
    jovViewable::registerViewable("i1", &inner1, false);
    jovViewable::registerViewable("i2", &inner2, false);
    // Shown last, once the whole tree exists, because the search that skips hidden children needs
    // the others to be truly visible.
    parentWidget.show();

    std::vector<jovString> list;
    EXPECT_TRUE(parent.findOverlappingChildren(list, true, false));
    EXPECT_EQ(list, std::vector<jovString>{"panel - a(x:0-50, y:0-50), b(x:40-90, y:40-90)"});

    list.clear();
    // With the last argument true the children of children are compared too. The panel's own pair
    // comes first, and the new line starts with the id of the parent the pair belongs to.
    parent.findOverlappingChildren(list, true, true);
    EXPECT_EQ(list.size(), 2u);
    EXPECT_EQ(list.back(), "a - i1(x:0-10, y:0-10), i2(x:5-15, y:5-15)");

    // Counting hidden children too.
    list.clear();
    parent.findOverlappingChildren(list, false, false);
    // The hidden child covers three others, which adds its pairs with a, b and touching to the
    // pair a and b. The graph target covers the same area and still adds nothing.
    EXPECT_EQ(list.size(), 4u);
    EXPECT_EQ(list.back(), "panel - touching(x:50-60, y:0-10), hidden(x:0-100, y:0-100)");
}

// Goes from the raw parser to its use on a widget. The parsed map keeps keys and values as
// written; trimming happens when a value is fetched, and ignoring the case of keys happens when
// they are applied to a widget.
TEST_F(ViewableTest, ConfigurationStringsKeepValuesAndApplyKeysInAnyCase)
{
    std::map<jovString, jovString> map;
    EXPECT_FALSE(jovViewable::parseConfigString("no pieces here", map));
    EXPECT_TRUE(jovViewable::parseConfigString("{font: large }junk{:orphan}{visible:true}{font:small}{rect:1,2,3,4}", map));
    // Left over are font, visible and rect: the text between pieces is skipped, the piece without
    // a key is dropped, and the second font replaces the first.
    EXPECT_EQ(map.size(), 3u);
    EXPECT_EQ(map["font"], "small"); // a later piece wins
    EXPECT_EQ(map["rect"], "1,2,3,4");

    map.clear();
    jovViewable::parseConfigString("{title:  spaced out  }", map);
    EXPECT_EQ(map["title"], "  spaced out  ");
    jovString value;
    EXPECT_TRUE(jovViewable::getConfigValue(map, "title", value));
    EXPECT_EQ(value, "spaced out");
    // The lookup itself is exact about case, unlike configureWidget below.
    EXPECT_FALSE(jovViewable::getConfigValue(map, "Title", value));

    // Stands in for the application's font table and knows a single name. The size 31 differs from
    // the 9 set on the widget, so a changed size proves that this function was used.
    jovViewable::services().findFont = [](const jovString &name, QFont *font) {
        if (name != "large")
            return false;
        font->setPointSize(31);
        return true;
    };
    QWidget widget;
    widget.setFont(QFont("Sans", 9));
    const auto applied = jovViewable::configureWidget(
        &widget, "{AUTOFILLBACKGROUND:no}{Enabled: false }{GeoMetry:5, 6, 70, 80}{Visible:Y}{FONT:large}");
    // All five pieces are reported as applied, though their keys are in mixed case and their
    // values contain spaces or the short forms no and Y.
    EXPECT_EQ(applied.size(), 5u);
    EXPECT_FALSE(widget.autoFillBackground());
    EXPECT_FALSE(widget.isEnabled());
    EXPECT_EQ(widget.geometry(), QRect(5, 6, 70, 80));
    EXPECT_TRUE(widget.isVisible());
    EXPECT_EQ(widget.font().pointSize(), 31);

    jovViewable::configureWidget(&widget, "{font:unknown}{backgroundColor:1, 0.5 ,0}{enabled:yes}{screenRect:1,2,3}");
    // A font name the service does not know leaves the font from the call before.
    EXPECT_EQ(widget.font().pointSize(), 31);
    EXPECT_TRUE(widget.isEnabled());
    EXPECT_EQ(widget.geometry(), QRect(5, 6, 70, 80)); // three numbers are no rectangle
    // The call before had switched the fill off; setting a background colour turns it on again,
    // without which Qt would not paint it.
    EXPECT_TRUE(widget.autoFillBackground());
    // Components run from 0 to 1 and are cut, not rounded: 0.5 * 255 = 127.5 becomes 127. With
    // three numbers the alpha is full.
    EXPECT_EQ(widget.palette().color(QPalette::Inactive, QPalette::Window), QColor(255, 127, 0, 255));
    jovViewable::configureWidget(&widget, "{backgroundcolor:0.5,0.5}");
    // Too few numbers are handled differently from a rectangle: the colour is not left alone but
    // becomes fully transparent black.
    EXPECT_EQ(widget.palette().color(QPalette::Active, QPalette::Window), QColor(0, 0, 0, 0));
}

// Applies three scene configurations in turn to the same viewable, so each one starts from the
// state the one before it left behind.
TEST_F(ViewableTest, ScenesShowHideAndPlaceTheViewable)
{
    QWidget parentWidget;
    auto *widget = new QWidget(&parentWidget);
    // Created after the widget and therefore stacked above it, which gives the raise checked
    // further down something to change.
    auto *sibling = new QWidget(&parentWidget);
    widget->setGeometry(1, 2, 3, 4);
    parentWidget.show();
    TestViewable viewable(nullptr, widget);

    jovTools::ActorConfig hide;
    hide.visible = false;
    viewable.configureForScene(&hide, "scene");
    EXPECT_TRUE(widget->isHidden());
    EXPECT_EQ(widget->geometry(), QRect(1, 2, 3, 4)); // no area: stays

    jovTools::ActorConfig show;
    // The arguments are min x, max x, min y, max y, as the geometry below shows: 60 - 10 = 50 wide
    // and 50 - 20 = 30 high.
    show.rect = jovRect(10, 60, 20, 50);
    viewable.configureForScene(&show, "scene");
    EXPECT_TRUE(widget->isVisible());
    // Qt keeps siblings in stacking order, so the last child is the topmost one.
    EXPECT_EQ(parentWidget.children().last(), widget); // raised
    EXPECT_EQ(widget->geometry(), QRect(10, 20, 50, 30));

    jovTools::ActorConfig unstated;
    unstated.visible = false;
    // Marks the visibility as not stated, so the false in visible is ignored and the widget stays
    // as the previous scene left it.
    unstated.visibleSet = false;
    viewable.configureForScene(&unstated, "scene");
    EXPECT_TRUE(widget->isVisible());
    (void)sibling;
}

// Records every action with the model it was sent to, and compares the whole record at the end, so
// a wrong order or an extra action fails as well.
TEST_F(ViewableTest, ActionsGoToThePerformerWithTheBoundModel)
{
    TestViewable viewable(nullptr, nullptr);
    EXPECT_EQ(viewable.performAction("action=anything"), 1); // no action manager

    // Only the addresses of these integers are used, as distinguishable model keys that are
    // compared and never dereferenced.
    int defaultTag = 0, otherTag = 0, idTag = 0;
    auto *defaultModel = reinterpret_cast<vornik::ActionQueueKey *>(&defaultTag);
    auto *otherModel = reinterpret_cast<vornik::ActionQueueKey *>(&otherTag);
    auto *idModel = reinterpret_cast<vornik::ActionQueueKey *>(&idTag);
    std::vector<std::pair<std::string, vornik::ActionQueueKey *>> performed;
    auto &services = jovViewable::services();
    services.findModel = [&](const jovString &id) -> vornik::ActionQueueKey * {
        // An empty id asks for the default model, which is what a viewable without a Model element
        // is bound to.
        if (id.IsEmpty())
            return defaultModel;
        return id == "other" ? otherModel : id == "byId" ? idModel : nullptr;
    };
    services.performAction = [&](const jovString &action, vornik::ActionQueueKey *model) {
        performed.emplace_back(str(action), model);
        return 7;
    };

    TestViewable bound(nullptr, nullptr);
    EXPECT_EQ(bound.getBoundModel(), defaultModel);
    // The performer's own result, 7, comes back to the caller.
    EXPECT_EQ(bound.performAction("action=loadexperiment*lab=x"), 7);
    auto modelXml = xml("<V><Model>other</Model></V>");
    bound.configureWithXML(modelXml.get());
    bound.performAction("action=showview");
    // When both elements are present, ModelId wins over Model.
    auto bothXml = xml("<V><Model>other</Model><ModelId>byId</ModelId></V>");
    bound.configureWithXML(bothXml.get());
    bound.performAction("action=LoadExperiment");

    // Printing: views perform the print action, other viewables do nothing.
    EXPECT_FALSE(bound.printViewable());
    bound.addViewableType("jovView");
    // The print action names its view by id, so the viewable needs one before it prints.
    jovViewable::registerViewable("pv", &bound, false);
    EXPECT_TRUE(bound.printViewable());

    // The lower-case loadexperiment gains a queue argument, while showview and the capitalised
    // LoadExperiment pass through unchanged. Printing uses the bound model too.
    const std::vector<std::pair<std::string, vornik::ActionQueueKey *>> expected = {
        {"action=loadexperiment*lab=x*queue=true", defaultModel},
        {"action=showview", otherModel},
        {"action=LoadExperiment", idModel},
        {"action=printview*view=pv", idModel},
    };
    EXPECT_EQ(performed, expected);
}

// A lab load a view asks for waits for the view's handler to return: its
// text is queued whatever it says of "queue", and is performed once.
TEST_F(ViewableTest, ALabLoadIsQueuedWhateverItsTextSays)
{
    std::vector<std::string> performed;
    jovViewable::services().performAction = [&](const jovString &action, vornik::ActionQueueKey *) {
        performed.push_back(str(action));
        return 0;
    };
    // Pairs the text given with the text performed. Each existing queue value is replaced where it
    // stands, together with the blanks around it, and the rest of the text, escapes and separators
    // included, is left as it was. If no queue argument exists, one is added at the end; a queue
    // inside quotes does not count as one.
    const std::pair<const char *, const char *> cases[] = {
        {"action=loadexperiment*lab=x*queue=false", "action=loadexperiment*lab=x*queue=true"},
        {"action=loadexperiment* queue = no *lab=x", "action=loadexperiment* queue =true*lab=x"},
        {"action=loadexperiment*queue=false*lab=x*queue=false", "action=loadexperiment*queue=true*lab=x*queue=true"},
        // A key given twice with two values would refuse the text.
        {"action=loadexperiment*queue=false*queue=true", "action=loadexperiment*queue=true*queue=true"},
        {"action=loadexperiment*lab=x%2Ay*queue=false*replacechars=true",
         "action=loadexperiment*lab=x%2Ay*queue=true*replacechars=true"},
        {"vornik?action=loadexperiment&queue=false&lab=x&replacechars=true",
         "vornik?action=loadexperiment&queue=true&lab=x&replacechars=true"},
        // The lab's quoted words keep their "queue".
        {"action=loadexperiment*usequotes=true*note=\"a*queue=false\"*queue=false",
         "action=loadexperiment*usequotes=true*note=\"a*queue=false\"*queue=true"},
        {"action=loadexperiment*usequotes=true*note=\"a*queue=false\"",
         "action=loadexperiment*usequotes=true*note=\"a*queue=false\"*queue=true"},
        {"action=loadexperiment*lab=x*queue=true", "action=loadexperiment*lab=x*queue=true"},
        {"action=loadexperiment*lab=x", "action=loadexperiment*lab=x*queue=true"},
    };
    TestViewable viewable(nullptr, nullptr);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.first);
        // Emptied for each case, so the comparison below also proves that the action was performed
        // once and not twice.
        performed.clear();
        viewable.performAction(c.first);
        EXPECT_EQ(performed, std::vector<std::string>{c.second});
        // Reads the rewritten text back with the action parser, which shows that it is still
        // accepted and that no argument read as queue has another value than true. The quoted
        // queue=false must not turn up here as an argument.
        const jovTools::actionwords::Reading reading = jovTools::actionwords::read(jovString(c.second), true);
        EXPECT_TRUE(reading.refusal.IsEmpty());
        for (const jovTools::actionwords::Argument &argument : reading.arguments) {
            if (argument.key == "queue") {
                EXPECT_EQ(str(argument.value), "true");
            }
        }
    }
}

// Three small areas that share one viewable: speech, the two meanings of transparency, and the
// routing of context menu choices.
TEST_F(ViewableTest, SpeechTransparencyAndContextMenuOptions)
{
    std::vector<std::string> spoken;
    jovViewable::services().speak = [&](const jovString &text) { spoken.push_back(str(text)); };
    TestViewable viewable(nullptr, nullptr);
    viewable.speakable = "hello";
    EXPECT_TRUE(viewable.speak());
    viewable.speakReady = false;
    EXPECT_FALSE(viewable.speak());
    // One entry after two calls: the refused call did not reach the speech service.
    EXPECT_EQ(spoken, std::vector<std::string>{"hello"});

    // Plain widgets: a transparent window brush; transparency reads the fill switch.
    QWidget widget;
    widget.setAutoFillBackground(true);
    TestViewable plain(nullptr, &widget);
    EXPECT_FALSE(plain.getTransparent());
    plain.setTransparent(true);
    // The brush and the reported state are separate for a plain widget: setTransparent changes the
    // palette, whereas getTransparent looks at autoFillBackground, which is why the test switches
    // that off by hand.
    EXPECT_EQ(widget.palette().color(QPalette::Window), QColor(Qt::transparent));
    widget.setAutoFillBackground(false);
    EXPECT_TRUE(plain.getTransparent());
    // Views keep their own switch.
    TestViewable view(nullptr, &widget);
    // Added before configuring, so that the Transparent element is applied to the view's own
    // switch.
    view.addViewableType("jovView");
    auto transparentXml = xml("<V><Transparent>true</Transparent></V>");
    view.configureWithXML(transparentXml.get());
    EXPECT_TRUE(view.getTransparent());
    view.setTransparent(false);
    EXPECT_FALSE(view.getTransparent());

    TestViewable first(nullptr, nullptr), second(nullptr, nullptr);
    viewable.addContextMenuOption("Copy", &first);
    // A second option with the same text is ignored: it is listed once, and the choice still goes
    // to the first target.
    viewable.addContextMenuOption("Copy", &second);
    viewable.addContextMenuOption("Print", nullptr);
    EXPECT_EQ(viewable.getContextMenuOptions(), (std::vector<jovString>{"Copy", "Print"}));
    EXPECT_TRUE(viewable.hasContextMenuOption("Copy"));
    EXPECT_FALSE(viewable.hasContextMenuOption("copy"));
    viewable.chooseContextMenuOption("Copy");
    // An option without a target is handled by the viewable that owns the menu, and so is a text
    // that was never added as an option.
    viewable.chooseContextMenuOption("Print");
    viewable.chooseContextMenuOption("Other");
    EXPECT_EQ(first.chosen, std::vector<jovString>{"Copy"});
    EXPECT_EQ(first.chosenSource, &viewable);
    EXPECT_TRUE(second.chosen.empty());
    EXPECT_EQ(viewable.chosen, (std::vector<jovString>{"Print", "Other"}));
}

TEST_F(ViewableTest, QuittingFlagAndDragBookkeeping)
{
    TestViewable viewable(nullptr, nullptr);
    EXPECT_FALSE(viewable.isQuitting());
    jovTools::Broadcaster::Broadcast("AppQuitting", "ALL_MODELS");
    EXPECT_TRUE(viewable.isQuitting());

    QCursor::setPos(10, 10);
    // Some platforms ignore setPos, and the distances below would then be meaningless. The
    // quitting checks have already run by this point.
    if (QCursor::pos() != QPoint(10, 10))
        GTEST_SKIP() << "the platform does not move the pointer";
    // True marks the start of a drag: it stores the pointer as the press location and sets the
    // travelled distance to zero.
    jovViewable::registerMousePosition(true);
    EXPECT_EQ(jovViewable::sMouseTrans, jovTools::jovPosition(0, 0));
    QCursor::setPos(15, 20);
    jovViewable::registerMousePosition(false);
    QCursor::setPos(16, 20);
    jovViewable::registerMousePosition(false);
    EXPECT_EQ(jovViewable::sMouseDownLoc, jovTools::jovPosition(10, 10));
    // Two moves are needed to tell the values apart. From 10,10 by way of 15,20 to 16,20 the total
    // is 6,10, while the step since the last call is just 1,0.
    EXPECT_EQ(jovViewable::sMouseTrans, jovTools::jovPosition(6, 10));
    EXPECT_EQ(jovViewable::sMouseTransSinceLast, jovTools::jovPosition(1, 0));
}

} // namespace
