// Node views: the tree style, elbow branches past marker nodes, junction
// places, the skin under a point, the node list and the saved switches.
#include "marks_test_support.h"

#include "jovTools/ui/jovNodeView.h"
#include "jovTools/values/jovNode.h"
#include "jovTools/values/jovNodeSkin.h"

#include <QPointer>

namespace nodeviewtest {

using jovTools::jovNode;
using jovTools::jovNodeSkin;
using jovTools::jovNodeView;
using jovTools::TreeStyle;
using viewhosttest::ActionLog;
using viewhosttest::jovGraphicsTool;
using viewhosttest::jovPosition;
using viewhosttest::jovString;
using viewtest::str;

// A round skin of the radius around its position.
class RoundSkin : public jovNodeSkin
{
public:
    // The default radius of 5 is behind the painted gaps and distances expected in the tests. The
    // parameters hide the fields of the same names, so in at(at) the outer name is the field.
    RoundSkin(jovNode *node, jovPosition at, float radius = 5.0f) : jovNodeSkin(node), at(at), radius(radius) {}
    void setPosition(jovPosition p, bool, bool, bool) override { at = p; }
    jovPosition getPosition() override { return at; }
    // The rim counts as inside.
    bool containsPoint(jovPosition p) override { return p.getDistanceTo(at) <= radius; }
    jovPosition getSize() override { return jovPosition(2 * radius, 2 * radius); }
    jovString getState() override { return jovString(); }
    void setState(jovString) override {}
    // Only records the call, so that a test can see the view switch off the skin of a deleted
    // node.
    void enableNodeSkin(bool enable) override { enabled = enable; }

    jovPosition at;
    float radius;
    bool enabled = true;
};

// Nodes and their skins; the skins go after the nodes, so that no skin
// takes its node with it.
class Forest
{
public:
    // The body runs before the members are destroyed, which is what puts the nodes ahead of the
    // skins. Roots that a test has already deleted read as null here, and deleting null does
    // nothing.
    ~Forest()
    {
        for (jovNode *root : roots)
            delete root;
    }
    // Only parentless nodes are recorded for deletion; the others are left to their parent.
    // Without a skin the coordinates are ignored and no entry is added to skins, so indexes into
    // skins count skinned nodes only.
    jovNode *node(jovNode *parent, float x, float y, bool skinned = true)
    {
        auto *made = new jovNode(parent);
        if (!parent)
            roots.push_back(made);
        if (skinned)
            skins.push_back(std::make_unique<RoundSkin>(made, jovPosition(x, y)));
        return made;
    }
    // These turn null when a test or the view deletes the node, which prevents a second deletion.
    std::vector<QPointer<jovNode>> roots;
    // Held by pointer so that a skin's address stays the same while the vector grows.
    std::vector<std::unique_ptr<RoundSkin>> skins;
};

// The view is 200 by 200 at the origin on white, so any unpainted pixel reads as white. The extra
// XML goes in as further children of the NodeView element.
std::unique_ptr<jovNodeView> makeNodeView(jovGraphicsTool *tool, const std::string &children = std::string())
{
    auto element = viewtest::xml("<NodeView><ScreenRect><MinX>0</MinX><MinY>0</MinY><Width>200</Width>"
                                 "<Height>200</Height></ScreenRect><BackgroundColor><R>1</R><G>1</G><B>1</B>"
                                 "</BackgroundColor>"
                                 + children + "</NodeView>");
    return std::make_unique<jovNodeView>(nullptr, tool, element.get());
}

TEST(NodeViewTest, BranchesAreElbowsPastMarkers)
{
    ActionLog log;
    jovGraphicsTool tool;

    struct Case
    {
        const char *name;
        jovPosition parent;
        jovPosition child;
        int drop;
        std::vector<QPoint> inked;
        std::vector<QPoint> blank;
    };
    // y grows downwards. The crossbar lies on the lower of the parent's row and the child's row
    // plus the drop: 150, 150, 120 and, for the last case, 140 + 15 = 155. There the parent at 150
    // needs a short line down to it, which is why (50, 153) is inked and (80, 150) is not.
    const Case cases[] = {
        {"child above", {50, 150}, {120, 40}, 0, {{120, 44}, {120, 100}, {80, 150}}, {{120, 41}, {50, 160}}},
        {"child just above", {50, 150}, {120, 147}, 0, {{80, 150}, {120, 150}}, {{120, 148}, {120, 152}}},
        {"child below", {50, 50}, {120, 120}, 0, {{120, 80}, {80, 120}, {50, 80}}, {{120, 125}}},
        {"dropped below the parent", {50, 150}, {120, 140}, 15, {{120, 150}, {80, 155}, {50, 153}}, {{80, 150}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Forest forest;
        jovNode *root = forest.node(nullptr, c.parent.x, c.parent.y);
        jovNode *leaf = forest.node(root, c.child.x, c.child.y);
        auto view = makeNodeView(&tool);
        view->branchDrop = c.drop;
        view->addNode(root);
        view->addNode(leaf);
        // The pixels are compared for exact colours, so a blended line edge would not pass as ink
        // or as blank.
        const QImage painted = viewhosttest::paint(view.get());
        for (const QPoint &p : c.inked)
            EXPECT_EQ(painted.pixelColor(p), QColor(Qt::black)) << p.x() << "," << p.y();
        for (const QPoint &p : c.blank)
            EXPECT_EQ(painted.pixelColor(p), QColor(Qt::white)) << p.x() << "," << p.y();
    }

    // A chain root, marker, marker, leaf: one branch from the root to the
    // leaf, none from or to the markers.
    Forest forest;
    jovNode *root = forest.node(nullptr, 40, 180);
    // Both markers sit at x = 160, well right of the root and the leaf, so that any branch drawn
    // to or from them shows up beyond x = 110.
    jovNode *first = forest.node(root, 160, 120);
    jovNode *second = forest.node(first, 160, 80);
    jovNode *leaf = forest.node(second, 100, 30);
    // A node without a skin has no place to draw from. Its child at (10, 10) is not added to the
    // view, and ink there would break the upper bound checked below.
    jovNode *unskinned = forest.node(nullptr, 0, 0, false);
    forest.node(unskinned, 10, 10);
    auto view = makeNodeView(&tool, "<Style><BranchColor><R>1</R><G>0</G><B>0</B></BranchColor>"
                                    "<BranchThickness>3</BranchThickness></Style>");
    for (jovNode *node : {root, first, second, leaf, unskinned})
        view->addNode(node);
    const QImage painted = viewhosttest::paint(view.get());
    const QRect ink = graphicstest::inkBounds(painted);
    EXPECT_LT(ink.right(), 110);
    EXPECT_GT(ink.top(), 25);
    // The branch runs down the leaf's column x = 100 and along the root's row y = 180. The
    // neighbouring pixel at 101 shows that it is thicker than one pixel.
    EXPECT_EQ(painted.pixelColor(100, 100), QColor(Qt::red));
    EXPECT_EQ(painted.pixelColor(101, 100), QColor(Qt::red));
    EXPECT_EQ(painted.pixelColor(70, 180), QColor(Qt::red));
    EXPECT_EQ(painted.pixelColor(160, 100), QColor(Qt::white));

    // No nodes: only the canvas.
    auto empty = makeNodeView(&tool);
    EXPECT_TRUE(graphicstest::inkBounds(viewhosttest::paint(empty.get())).isEmpty());
    EXPECT_EQ(empty->findNodeSkinAtPoint(jovPosition(10, 10), false), nullptr);
}

// A junction goes halfway between two skins and below both; the search for a skin reaches somewhat
// beyond its rim but not without limit.
TEST(NodeViewTest, JunctionPlacesAndTheSkinUnderAPoint)
{
    ActionLog log;
    jovGraphicsTool tool;
    // x is the middle and y is 15 below the lower point, in whole numbers: 20.3 becomes 20, and
    // 40.9 + 15 becomes 55.
    EXPECT_EQ(jovNodeView::getNewJunctionLocation(jovPosition(10.6f, 20), jovPosition(30, 40.9f)), jovPosition(20, 55));

    Forest forest;
    jovNode *root = forest.node(nullptr, 100, 100);
    jovNode *child = forest.node(root, 200, 100);
    jovNode *bare = forest.node(root, 0, 0, false);
    jovNode *other = forest.node(nullptr, 300, 150);
    auto view = makeNodeView(&tool);
    EXPECT_EQ(view->getNewJunctionLocation(child, other), jovPosition(250, 165));
    // A missing skin or a null node leaves nothing to measure from, and (-1, -1) reports that.
    EXPECT_EQ(view->getNewJunctionLocation(child, bare), jovPosition(-1, -1));
    EXPECT_EQ(view->getNewJunctionLocation(nullptr, child), jovPosition(-1, -1));

    for (jovNode *node : {root, child, bare, other})
        view->addNode(node);
    RoundSkin *rootSkin = forest.skins[0].get();
    // The bare node added no skin, but it comes after the child, so index 1 is the child's.
    RoundSkin *childSkin = forest.skins[1].get();
    struct Case
    {
        jovPosition point;
        bool rootsOnly;
        jovNodeSkin *expected;
    };
    // The cases fix the reach between 40 and 50 from the centre of a skin: (160, 100) is 40 from
    // the child and finds it, (150, 100) is 50 from both and finds none. With roots only, a point
    // right on the child's skin finds nothing, as the nearest root is 100 away.
    const Case cases[] = {
        {{103, 100}, false, rootSkin},   // inside
        {{160, 100}, false, childSkin},  // nearer the child, within reach
        {{150, 100}, false, nullptr},    // 50 from both
        {{150, 130}, false, nullptr},    // farther still
        {{200, 100}, true, nullptr},     // on a child skin, roots only
        {{130, 100}, true, rootSkin},    // roots only, in reach
    };
    for (const Case &c : cases)
        EXPECT_EQ(view->findNodeSkinAtPoint(c.point, c.rootsOnly), c.expected) << c.point.x << "," << c.point.y;
}

TEST(NodeViewTest, TheNodeListFollowsAddingRemovingAndDeletion)
{
    ActionLog log;
    jovGraphicsTool tool;
    Forest forest;
    jovNode *root = forest.node(nullptr, 50, 150);
    jovNode *leaf = forest.node(root, 80, 50);
    jovNode *loose = forest.node(nullptr, 150, 150);
    jovNode *looseLeaf = forest.node(loose, 170, 100);
    auto view = makeNodeView(&tool);

    view->addNode(root);
    // Adding a node twice or adding null changes nothing, so the list holds each node once.
    view->addNode(root);
    view->addNode(nullptr);
    view->addNode(leaf);
    EXPECT_EQ(view->getNodes(), (std::vector<jovNode *>{root, leaf}));
    EXPECT_TRUE(view->removeNode(leaf));
    EXPECT_FALSE(view->removeNode(leaf));
    // A node added again goes to the end of the list.
    view->addNode(leaf);
    view->addNode(loose);
    view->addNode(looseLeaf);

    // A deleted node leaves the list; its skin is switched off.
    QPointer<jovNode> watched(looseLeaf);
    // The view has to learn of the deletion from the node itself, as nobody calls removeNode here.
    delete looseLeaf;
    EXPECT_EQ(view->getNodes(), (std::vector<jovNode *>{root, leaf, loose}));
    // Index 3 is the skin of looseLeaf, the fourth skinned node. The Forest owns it, so it can
    // still be read after its node is gone.
    EXPECT_FALSE(forest.skins[3]->enabled);

    // Deleting the nodes deletes the listed trees.
    QPointer<jovNode> rootAlive(root), leafAlive(leaf), looseAlive(loose);
    // The list holds both the root and its leaf, so the deletion must cope with a leaf that may go
    // together with its parent.
    view->deleteNodes();
    EXPECT_TRUE(view->getNodes().empty());
    EXPECT_FALSE(rootAlive);
    EXPECT_FALSE(leafAlive);
    EXPECT_FALSE(looseAlive);

    // Nodes deleted after the view is gone tell nobody.
    jovNode *later = forest.node(nullptr, 10, 10);
    auto shortLived = makeNodeView(&tool);
    shortLived->addNode(later);
    // The order matters: the view goes first, so deleting the node must not call into it.
    shortLived.reset();
    delete later;
}

TEST(NodeViewTest, SwitchesStyleAndSaving)
{
    ActionLog log;
    jovGraphicsTool tool;

    struct Case
    {
        const char *children;
        bool showLabels;
        bool vertical;
    };
    // The two switches read odd text in opposite ways. Labels stay on unless the text says false,
    // so "no" and an empty element keep them. Vertical branches, once the element is present, need
    // "True", so "yes" and an empty element turn them off. Without the element both are on.
    const Case cases[] = {
        {"", true, true},
        {"<ShowNodeLabels>no</ShowNodeLabels><VerticalBranches>no</VerticalBranches>", true, false},
        {"<ShowNodeLabels>False</ShowNodeLabels><VerticalBranches>yes</VerticalBranches>", false, false},
        {"<ShowNodeLabels></ShowNodeLabels><VerticalBranches></VerticalBranches>", true, false},
        {"<ShowNodeLabels>f</ShowNodeLabels><VerticalBranches>True</VerticalBranches>", false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.children);
        auto view = makeNodeView(&tool, c.children);
        EXPECT_EQ(view->getShowNodeLabels(), c.showLabels);
        EXPECT_EQ(view->getVerticalBranches(), c.vertical);
    }

    auto view = makeNodeView(&tool, "<PenSize>5</PenSize><ShowNodeLabels>false</ShowNodeLabels>"
                                    "<Style><BranchThickness>4</BranchThickness><LeafPad>7</LeafPad>"
                                    "<TickColor><R>1</R><G>0</G><B>0</B></TickColor><TickFont>small</TickFont>"
                                    "<TraitLabelBorderRound>2.5</TraitLabelBorderRound>"
                                    "<RootNodeImage>root.png</RootNodeImage></Style>");
    // A reference into the view, so it shows the view's current style and not a copy.
    const TreeStyle &style = view->getTreeStyle();
    EXPECT_EQ(style.branchThickness, 4);
    EXPECT_EQ(style.leafPad, 7);
    EXPECT_EQ(style.tickColor, jovTools::jovColor(1.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_EQ(str(style.tickFont), "small");
    EXPECT_FLOAT_EQ(style.traitLabelBorderRound, 2.5f);
    EXPECT_EQ(str(style.rootNodeImage), "root.png");
    // Fields that the Style element does not name keep their defaults.
    EXPECT_EQ(style.tickLength, 30);
    EXPECT_EQ(style.traitLeaderColor, jovTools::jovColor(0.0f, 0.0f, 0.5f, 1.0f));
    EXPECT_EQ(style.traitLabelBackgroundColor, jovTools::jovColor(1.0f, 1.0f, 1.0f, 0.0f));

    // The defaults come back, but for the node pictures.
    TreeStyle kept = style;
    kept.initDefaults();
    EXPECT_EQ(kept.branchThickness, 1);
    EXPECT_EQ(kept.leafPad, 3);
    EXPECT_EQ(str(kept.rootNodeImage), "root.png");

    jovTools::jovSavedImages images;
    std::unique_ptr<jovTools::jovXMLElement> saved(view->saveViewable(&images, nullptr, nullptr));
    EXPECT_EQ(str(saved->getName()), "NodeView");
    EXPECT_EQ(str(saved->getChildValue("PenSize")), "5");
    EXPECT_EQ(str(saved->getChildValue("ShowNodeLabels")), "false");
    EXPECT_EQ(str(saved->getChildValue("VerticalBranches")), "true");
    // The style is not saved, so a view restored from this element gets the default look.
    EXPECT_EQ(saved->getFirstChild("Style", "", "", false, false), nullptr);

    // Configuring again without a style resets it.
    view->configureWithXML(saved.get());
    EXPECT_EQ(view->getTreeStyle().branchThickness, 1);
    EXPECT_EQ(str(view->getTreeStyle().rootNodeImage), "");
    EXPECT_FALSE(view->getShowNodeLabels());
}

} // namespace nodeviewtest
