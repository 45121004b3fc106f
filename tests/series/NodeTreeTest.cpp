// Node trees: shapes, walks that look through markers, deletion and skins.
#include "jovTools/spatial/jovPosition.h"
#include "jovTools/values/jovNode.h"
#include "jovTools/values/jovNodeListener.h"
#include "jovTools/values/jovNodeSkin.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

using namespace jovTools;

namespace {

using Nodes = std::vector<jovNode *>;

// Names each node by its "name" attribute, for readable expectations.
jovNode *named(const char *name, jovNode *parent)
{
    jovNode *node = new jovNode(parent);
    node->stringAttributes[jovString("name")] = jovString(name);
    return node;
}

std::string namesOf(const Nodes &nodes)
{
    std::string out;
    for (jovNode *node : nodes) {
        if (!out.empty())
            out += ",";
        out += node->stringAttributes[jovString("name")].toCString();
    }
    return out;
}

struct DeletionLog : jovNodeListener
{
    void onNodeDeleted(jovNode *node) override { deleted.push_back(node->stringAttributes[jovString("name")].toCString()); }
    void onNodeMoved(jovNode *) override {}
    std::vector<std::string> deleted;
};

// A skin that only remembers where it is and what was asked of it.
struct TestSkin : jovNodeSkin
{
    TestSkin(jovNode *node, float x, float y) : jovNodeSkin(node), where(x, y) {}
    void setPosition(jovPosition p, bool moveChildren, bool moveSiblings, bool alignMarkers) override
    {
        where = p;
        calls.push_back({moveChildren, moveSiblings, alignMarkers});
    }
    jovPosition getPosition() override { return where; }
    bool containsPoint(jovPosition) override { return false; }
    jovPosition getSize() override { return jovPosition(1, 1); }
    jovString getState() override { return jovString(); }
    void setState(jovString) override {}
    void enableNodeSkin(bool enable) override { enabled = enable; }

    jovPosition where;
    bool enabled = true;
    std::vector<std::vector<bool>> calls;
};

} // namespace

TEST(NodeTree, ShapesByChildrenAndParent)
{
    jovNode *root = named("R", nullptr);
    EXPECT_TRUE(root->isRootNode());
    EXPECT_TRUE(root->isLeafNode());
    EXPECT_FALSE(root->isMarkerNode());
    EXPECT_FALSE(root->isJunctionNode());

    jovNode *marker = named("M", root);
    jovNode *leaf = named("L", marker);
    jovNode *other = named("S", root);
    struct Case
    {
        jovNode *node;
        bool root, leaf, marker, junction;
    };
    for (const Case &c : std::vector<Case>{{root, true, false, false, true},
                                           {marker, false, false, true, false},
                                           {leaf, false, true, false, false},
                                           {other, false, true, false, false}}) {
        SCOPED_TRACE(namesOf({c.node}));
        EXPECT_EQ(c.node->isRootNode(), c.root);
        EXPECT_EQ(c.node->isLeafNode(), c.leaf);
        EXPECT_EQ(c.node->isMarkerNode(), c.marker);
        EXPECT_EQ(c.node->isJunctionNode(), c.junction);
    }
    EXPECT_EQ(leaf->parentNode, marker);
    delete root;
}

TEST(NodeTree, WalksLookThroughMarkers)
{
    // R -> M1 -> M2 -> L, R -> S, S -> A, S -> B
    jovNode *r = named("R", nullptr);
    jovNode *m1 = named("M1", r);
    jovNode *m2 = named("M2", m1);
    jovNode *l = named("L", m2);
    jovNode *s = named("S", r);
    jovNode *a = named("A", s);
    named("B", s);

    Nodes nodes;
    r->getChildNodes(&nodes, false);
    EXPECT_EQ(namesOf(nodes), "M1,S");
    nodes.clear();
    r->getChildNodes(&nodes, true);
    EXPECT_EQ(namesOf(nodes), "L,S");
    EXPECT_EQ(namesOf({r->getFirstNonMarkerChild()}), "L");
    EXPECT_EQ(l->getFirstNonMarkerChild(), nullptr);

    nodes.clear();
    l->getSiblingNodes(&nodes, true);
    EXPECT_EQ(namesOf(nodes), "S");
    nodes.clear();
    s->getSiblingNodes(&nodes, false);
    EXPECT_EQ(namesOf(nodes), "M1");
    nodes.clear();
    a->getSiblingNodes(&nodes, true);
    EXPECT_EQ(namesOf(nodes), "B");
    nodes.clear();
    r->getSiblingNodes(&nodes, true);
    EXPECT_TRUE(nodes.empty());

    // Markers between L and its junction: R has two children, so it is not listed.
    nodes.clear();
    l->getMarkerNodesBetweenParent(&nodes);
    EXPECT_EQ(namesOf(nodes), "M2,M1");
    delete r;
}

TEST(NodeTree, MarkersUpToASingleChildRoot)
{
    jovNode *r = named("R", nullptr);
    jovNode *m = named("M", r);
    jovNode *l = named("L", m);
    Nodes nodes;
    l->getMarkerNodesBetweenParent(&nodes);
    EXPECT_EQ(namesOf(nodes), "M,R");
    nodes.clear();
    m->getMarkerNodesBetweenParent(&nodes);
    EXPECT_EQ(namesOf(nodes), "R");
    delete r;
}

TEST(NodeTree, TraversalSortsNodesByShape)
{
    jovNode *r = named("R", nullptr);
    jovNode *m = named("M", r);
    named("L", m);
    named("S", r);

    Nodes leaves, roots, junctions, markers, all;
    r->traverseNodeTree(&leaves, &roots, &junctions, &markers, &all);
    EXPECT_EQ(namesOf(leaves), "L,S");
    EXPECT_EQ(namesOf(roots), "R");
    EXPECT_EQ(namesOf(junctions), "");
    EXPECT_EQ(namesOf(markers), "M");
    EXPECT_EQ(namesOf(all), "R,M,L,S");

    // A root with children is a root before it is a junction; without the
    // root list it counts as a junction.
    junctions.clear();
    r->traverseNodeTree(nullptr, nullptr, &junctions, nullptr, nullptr);
    EXPECT_EQ(namesOf(junctions), "R");

    // Without a leaves list a childless root is listed as a root.
    jovNode *lone = named("X", nullptr);
    roots.clear();
    lone->traverseNodeTree(nullptr, &roots, nullptr, nullptr, nullptr);
    EXPECT_EQ(namesOf(roots), "X");
    delete lone;
    delete r;
}

TEST(NodeTree, ChildListEdits)
{
    jovNode *parent = named("P", nullptr);
    jovNode *a = named("A", parent);
    jovNode *b = named("B", nullptr);
    jovNode *c = named("C", nullptr);

    struct Case
    {
        const char *what;
        bool result;
        std::string children;
    };
    std::vector<std::pair<std::function<bool()>, Case>> steps = {
        {[&] { return parent->insertChild(b, -1); }, {"negative index", false, "A"}},
        {[&] { return parent->insertChild(b, 2); }, {"past count", false, "A"}},
        {[&] { return parent->insertChild(b, 1); }, {"at count appends", true, "A,B"}},
        {[&] { return parent->insertChild(c, 0); }, {"at front", true, "C,A,B"}},
        {[&] { return parent->insertChild(a, 0); }, {"already listed", false, "C,A,B"}},
        {[&] { return parent->addChildNode(b); }, {"add twice", false, "C,A,B"}},
        {[&] { return parent->addChildNode(nullptr); }, {"add null", false, "C,A,B"}},
        {[&] { return parent->removeChildNode(c); }, {"remove", true, "A,B"}},
        {[&] { return parent->removeChildNode(c); }, {"remove absent", false, "A,B"}},
    };
    for (auto &step : steps) {
        SCOPED_TRACE(step.second.what);
        EXPECT_EQ(step.first(), step.second.result);
        EXPECT_EQ(namesOf(parent->childNodes), step.second.children);
    }
    // The list edits leave parent links alone.
    EXPECT_EQ(b->parentNode, nullptr);
    EXPECT_EQ(c->parentNode, nullptr);

    // setParentNode keeps both sides right.
    b->setParentNode(parent);
    c->setParentNode(a);
    EXPECT_EQ(namesOf(parent->childNodes), "A,B");
    EXPECT_EQ(namesOf(a->childNodes), "C");
    c->setParentNode(parent);
    EXPECT_TRUE(a->childNodes.empty());
    EXPECT_EQ(namesOf(parent->childNodes), "A,B,C");
    EXPECT_EQ(c->parentNode, parent);

    // detachChildren keeps one child and cuts the others loose.
    parent->detachChildren(b);
    EXPECT_EQ(namesOf(parent->childNodes), "B");
    EXPECT_EQ(a->parentNode, nullptr);
    EXPECT_EQ(c->parentNode, nullptr);
    EXPECT_EQ(b->parentNode, parent);
    delete a;
    delete c;
    delete parent;
}

TEST(NodeTree, DeletingALeafRemovesItsMarkersUpToTheJunction)
{
    DeletionLog log;
    // R -> J -> {L, K}; R has J as its only child.
    jovNode *r = named("R", nullptr);
    jovNode *j = named("J", r);
    jovNode *l = named("L", j);
    jovNode *k = named("K", j);
    for (jovNode *n : {r, j, l, k})
        n->addNodeListener(&log);

    delete l;
    EXPECT_EQ(log.deleted, std::vector<std::string>({"J", "L"}));
    EXPECT_TRUE(r->childNodes.empty());
    EXPECT_EQ(k->parentNode, nullptr);
    EXPECT_TRUE(k->isRootNode());
    delete k;
    delete r;

    // R -> J -> {M1 -> M2 -> L, S}: the markers and the junction go, S
    // becomes a root and R only loses J.
    log.deleted.clear();
    r = named("R", nullptr);
    j = named("J", r);
    jovNode *m1 = named("M1", j);
    jovNode *m2 = named("M2", m1);
    l = named("L", m2);
    jovNode *s = named("S", j);
    for (jovNode *n : {r, j, m1, m2, l, s})
        n->addNodeListener(&log);
    delete l;
    EXPECT_EQ(log.deleted, std::vector<std::string>({"J", "M1", "M2", "L"}));
    EXPECT_TRUE(r->childNodes.empty());
    EXPECT_TRUE(s->isRootNode());
    delete s;
    delete r;
}

TEST(NodeTree, DeletingARootDeletesItsTree)
{
    DeletionLog log;
    jovNode *r = named("R", nullptr);
    jovNode *a = named("A", r);
    jovNode *b = named("B", a);
    named("C", r);
    for (jovNode *n : {r, a, b, r->childNodes[1]})
        n->addNodeListener(&log);
    delete r;
    EXPECT_EQ(log.deleted, std::vector<std::string>({"R", "A", "B", "C"}));
}

TEST(NodeTree, ListenersAreToldOnlyWhileTheyExist)
{
    DeletionLog kept;
    jovNode *node = named("N", nullptr);
    node->addNodeListener(&kept);
    node->addNodeListener(&kept); // duplicates are allowed and told twice
    {
        DeletionLog gone;
        node->addNodeListener(&gone);
    }
    delete node;
    EXPECT_EQ(kept.deleted, std::vector<std::string>({"N", "N"}));
}

TEST(NodeTree, SkinsMoveChildrenSiblingsAndMarkers)
{
    // R -> {M -> L, S}; every node has a skin.
    jovNode *r = named("R", nullptr);
    jovNode *m = named("M", r);
    jovNode *l = named("L", m);
    jovNode *s = named("S", r);
    TestSkin rs(r, 0, 0), ms(m, 10, 10), ls(l, 20, 20), ss(s, 30, 30);

    // Children, looking through the marker M: L and S move, M does not.
    rs.moveChildNodes(jovPosition(5, 3));
    EXPECT_EQ(ls.where, jovPosition(25, 23));
    EXPECT_EQ(ss.where, jovPosition(35, 33));
    EXPECT_EQ(ms.where, jovPosition(10, 10));
    EXPECT_EQ(ls.calls.back(), std::vector<bool>({true, false, true}));

    // Siblings mirror horizontal moves; with bit 2 they follow vertical ones.
    ls.moveSiblingNodes(jovPosition(5, 3));
    EXPECT_EQ(ss.where, jovPosition(30, 33));
    ls.moveFlags = 3;
    ls.moveSiblingNodes(jovPosition(5, 3));
    EXPECT_EQ(ss.where, jovPosition(25, 36));
    EXPECT_EQ(ls.where, jovPosition(25, 23));

    // Markers above L take L's x and keep their y; R has two children.
    ls.alignMarkerNodes();
    EXPECT_EQ(ms.where, jovPosition(25, 10));
    EXPECT_EQ(ms.calls.back(), std::vector<bool>({false, false, true}));
    EXPECT_EQ(rs.where, jovPosition(0, 0));

    delete r;
    for (TestSkin *skin : {&rs, &ms, &ls, &ss}) {
        EXPECT_EQ(skin->node, nullptr);
        EXPECT_FALSE(skin->enabled);
    }
}

TEST(NodeTree, SkinAndNodeDeleteEachOther)
{
    // R -> N -> C, with a skin on N.
    DeletionLog log;
    jovNode *r = named("R", nullptr);
    jovNode *n = named("N", r);
    jovNode *c = named("C", n);
    n->addNodeListener(&log);
    c->addNodeListener(&log);
    TestSkin *skin = new TestSkin(n, 0, 0);
    EXPECT_EQ(n->nodeSkin, skin);

    delete skin; // deletes N, but not the subtree below it
    EXPECT_EQ(log.deleted, std::vector<std::string>({"N"}));
    EXPECT_TRUE(r->childNodes.empty());
    EXPECT_EQ(c->parentNode, nullptr);

    TestSkin other(c, 0, 0);
    delete c;
    EXPECT_EQ(other.node, nullptr);
    EXPECT_FALSE(other.enabled);
    EXPECT_EQ(log.deleted, std::vector<std::string>({"N", "C"}));

    delete new TestSkin(nullptr, 0, 0); // a skin without node deletes nothing
    delete r;
}
