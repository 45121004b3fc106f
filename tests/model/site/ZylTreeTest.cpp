// The lineage tree of a run: junctions, migrations, markers, closing leaves,
// and storing and reading it, damaged blocks included.

#include "model/site/SimulationData.h"
#include "model/site/ZylTree.h"

#include "jovTools/files/jovBinaryObject.h"
#include "jovTools/spatial/jovPosition.h"
#include "jovTools/values/jovNode.h"
#include "jovTools/values/jovNodeSkin.h"

#include <gtest/gtest.h>

#include <string>

namespace zyl_tree_test {

using jovTools::jovBinaryObject;
using jovTools::jovNode;
using jovTools::jovString;
using ZylModel::ZylTree;

namespace {

// A skin with fixed answers, so the junction test can tell where its values come from: the
// position 4.5, 7 must turn up in the node's x and y attributes, and the destructor reports the
// deletion.
struct PlacedSkin : jovTools::jovNodeSkin
{
    // The flag belongs to the test and must outlive the skin, because the destructor writes
    // through this pointer whenever the tree gets round to deleting it.
    PlacedSkin(jovNode *node, bool *deleted) : jovNodeSkin(node), deleted(deleted) {}
    ~PlacedSkin() override { *deleted = true; }
    void setPosition(jovTools::jovPosition, bool, bool, bool) override {}
    jovTools::jovPosition getPosition() override { return jovTools::jovPosition(4.5f, 7.0f); }
    bool containsPoint(jovTools::jovPosition) override { return false; }
    jovTools::jovPosition getSize() override { return jovTools::jovPosition(1.0f, 1.0f); }
    jovString getState() override { return jovString(); }
    void setState(jovString) override {}
    void enableNodeSkin(bool) override {}
    bool *deleted;
};

// Looks the label up with find, since the subscript operator would add an empty label to a node
// that has none. A node without a label and one with an empty label both give an empty string.
std::string label(jovNode *node)
{
    auto it = node->stringAttributes.find("label");
    return it == node->stringAttributes.end() ? std::string() : std::string(it->second.toCString());
}

// Turns the names into standard strings, so that they compare with plain lists and print readably
// on failure. The order is the one getLeafNames gives, and the expected lists depend on it.
std::vector<std::string> leafNames(const ZylTree &tree)
{
    std::vector<std::string> out;
    for (const jovString &name : tree.getLeafNames())
        out.push_back(name.toCString());
    return out;
}

// Root -> A; A splits into A and B at 12; B migrates to C at 15.
void growSample(ZylTree &tree)
{
    // A failed ASSERT in a helper leaves only the helper, not the test that called it, so a caller
    // would go on with a half-grown tree and report further failures.
    ASSERT_TRUE(tree.setRootNode("A", 0));
    // The parent's name is used again for the first child, so "A" stays a growing leaf but now
    // names a new node below the old one.
    ASSERT_TRUE(tree.addJunction("A", "A", "B", 12));
    ASSERT_TRUE(tree.addMigration("B", "C", 15));
    tree.updateLeaves(20);
}

} // namespace

TEST(ZylTree, JunctionSplitsALeafAndKeepsTheParentsNameOnANewNode)
{
    ZylTree tree;
    EXPECT_EQ(tree.getRootNode(), nullptr);
    // Without a root there is no leaf to split, so the call must be refused and must not start a
    // tree of its own.
    EXPECT_FALSE(tree.addJunction("P", "P", "Q", 12));
    ASSERT_TRUE(tree.setRootNode("P", 3));
    EXPECT_FALSE(tree.setRootNode("Other", 4));
    jovNode *root = tree.getRootNode();
    ASSERT_EQ(root->childNodes.size(), 1u);
    EXPECT_TRUE(root->stringAttributes.empty());
    // The address is kept because the junction gives the name P to another node. Only this pointer
    // can still reach the closed branch and show that it was reused rather than replaced.
    jovNode *oldLeaf = root->childNodes[0];
    bool skinDeleted = false;
    // The result is dropped on purpose: the skin is reached through the node it was built on, and
    // the junction below has to delete it.
    new PlacedSkin(oldLeaf, &skinDeleted);

    ASSERT_TRUE(tree.addJunction("P", "P", "Q", 12));
    // The split closes the old branch at 12. The children start from the same timestep, so a new
    // branch has no length until updateLeaves moves its end on.
    EXPECT_EQ(oldLeaf->intAttributes["timestep"], 12);
    ASSERT_EQ(oldLeaf->childNodes.size(), 2u);
    EXPECT_EQ(label(oldLeaf->childNodes[0]), "P");
    EXPECT_EQ(label(oldLeaf->childNodes[1]), "Q");
    EXPECT_EQ(oldLeaf->childNodes[1]->intAttributes["timestep"], 12);
    EXPECT_EQ(tree.getLeaf("P"), oldLeaf->childNodes[0]);
    EXPECT_EQ((leafNames(tree)), (std::vector<std::string>{"P", "Q"}));
    // The skin is taken off (its place kept) and deleted; the node survives.
    EXPECT_TRUE(skinDeleted);
    EXPECT_EQ(oldLeaf->nodeSkin, nullptr);
    EXPECT_FLOAT_EQ(oldLeaf->floatAttributes["x"], 4.5f);
    EXPECT_FLOAT_EQ(oldLeaf->floatAttributes["y"], 7.0f);
    EXPECT_EQ(root->childNodes[0], oldLeaf);
}

TEST(ZylTree, RefusedChangesLeaveTheTreeAsItWas)
{
    struct Case
    {
        const char *what;
        // Lambdas without captures convert to plain function pointers, so a case can work only on
        // the tree it is handed and carries nothing over to the next one.
        bool (*call)(ZylTree &);
    };
    // After growSample the leaves are A and C, while B has been closed by its migration. Timestep
    // 30 lies after the last update at 20, so the labels alone are the reason for each refusal.
    const Case cases[] = {
        {"equal child labels", [](ZylTree &t) { return t.addJunction("A", "X", "X", 30); }},
        {"parent not a leaf", [](ZylTree &t) { return t.addJunction("B", "X", "Y", 30); }},
        {"child is another leaf", [](ZylTree &t) { return t.addJunction("A", "A", "C", 30); }},
        {"child labels differ only in case are distinct, parent unknown",
         [](ZylTree &t) { return t.addJunction("a", "X", "x", 30); }},
        {"migration from a non-leaf", [](ZylTree &t) { return t.addMigration("B", "D", 30); }},
        {"migration onto a leaf", [](ZylTree &t) { return t.addMigration("A", "C", 30); }},
        {"marker on a non-leaf", [](ZylTree &t) { return t.addMarker("B", 30, "note"); }},
        {"stopping a non-leaf", [](ZylTree &t) { return t.stopLeaf("B", 30); }},
    };
    for (const Case &c : cases) {
        ZylTree tree;
        growSample(tree);
        jovBinaryObject before("before");
        tree.saveTree(&before);
        EXPECT_FALSE(c.call(tree)) << c.what;
        jovBinaryObject after("after");
        tree.saveTree(&after);
        ASSERT_TRUE(before.loadInputBuffer());
        ASSERT_TRUE(after.loadInputBuffer());
        // The stored length stands in for the shape of the tree: a node or label added before the
        // refusal would make the second block longer. The leaf names then show that the same
        // branches are still growing.
        EXPECT_EQ(before.getBufferLength(), after.getBufferLength()) << c.what;
        EXPECT_EQ((leafNames(tree)), (std::vector<std::string>{"A", "C"})) << c.what;
    }
}

TEST(ZylTree, MigrationMarkerAndClosingShapeTheBranches)
{
    ZylTree tree;
    ASSERT_TRUE(tree.setRootNode("P", 0));
    jovNode *p = tree.getLeaf("P");
    ASSERT_TRUE(tree.addMigration("P", "Q", 7));
    EXPECT_EQ(tree.getLeaf("P"), nullptr);
    ASSERT_EQ(p->childNodes.size(), 1u);
    jovNode *q = p->childNodes[0];
    EXPECT_EQ(tree.getLeaf("Q"), q);
    // A migration keeps its timestep among the real attributes, whereas junctions and markers use
    // the integer ones. Reading the wrong map through the subscript operator would quietly give 0.
    EXPECT_FLOAT_EQ(q->floatAttributes["timestep"], 7.0f);

    // Three children under one node; a marker on the second stays second.
    ASSERT_TRUE(tree.addJunction("Q", "R", "S", 9));
    ASSERT_TRUE(tree.addJunction("R", "R", "T", 10));
    // After the second junction "R" names the new leaf, so its parent is the older R node, whose
    // children are R and T in that order.
    jovNode *r = tree.getLeaf("R")->parentNode;
    new jovNode(r); // a third child, as another site's view might add it
    jovNode *t = tree.getLeaf("T");
    // T has to sit in the middle for the next check to mean anything. With T last, a marker
    // appended at the end would land on the same index as one put in T's place.
    ASSERT_EQ(r->childNodes[1], t);
    ASSERT_TRUE(tree.addMarker("T", 11, "flood"));
    jovNode *marker = r->childNodes[1];
    ASSERT_NE(marker, t);
    EXPECT_EQ(label(marker), "flood");
    EXPECT_EQ(marker->intAttributes["timestep"], 11);
    EXPECT_EQ(marker->parentNode, r);
    ASSERT_EQ(marker->childNodes.size(), 1u);
    EXPECT_EQ(marker->childNodes[0], t);
    EXPECT_EQ(t->parentNode, marker);
    EXPECT_TRUE(marker->isMarkerNode());
    EXPECT_EQ(tree.getLeaf("T"), t);

    tree.updateLeaves(14);
    EXPECT_EQ(t->intAttributes["timestep"], 14);
    // Stopping takes T off the growing leaves and fixes its end at 16. The update to 20 then
    // passes it by, though the earlier one to 14 still moved it.
    ASSERT_TRUE(tree.stopLeaf("T", 16));
    tree.updateLeaves(20);
    EXPECT_EQ(t->intAttributes["timestep"], 16);
    EXPECT_EQ((leafNames(tree)), (std::vector<std::string>{"R", "S"}));
}

TEST(ZylTree, StoredTreeReadsBackWithEveryChildlessNodeGrowing)
{
    ZylTree tree;
    growSample(tree);
    ASSERT_TRUE(tree.addJunction("A", "A", "D", 18));
    ASSERT_TRUE(tree.stopLeaf("D", 19));
    // The update sets the ends outright, even backwards from 20: A and C go to 15, while the
    // stopped D stays at 19. The differing numbers show after reading which node received which
    // value.
    tree.updateLeaves(15);
    jovBinaryObject stored("run");
    tree.saveTree(&stored);

    ZylTree copy;
    ASSERT_TRUE(stored.loadInputBuffer());
    ASSERT_TRUE(copy.loadTree(&stored));
    // The reader must stop exactly at the end of its own block, because in a stored run further
    // records follow the tree and would otherwise be read out of step.
    EXPECT_EQ(stored.getReadPosition(), stored.getBufferLength());
    // D was stopped before storing but comes back among the leaves: the block does not record the
    // stop, and a node without children counts as growing.
    EXPECT_EQ((leafNames(copy)), (std::vector<std::string>{"A", "C", "D"}));
    jovNode *a = copy.getRootNode()->childNodes.at(0);
    EXPECT_EQ(label(a), "A");
    EXPECT_EQ(a->intAttributes["timestep"], 12);
    EXPECT_EQ(copy.getLeaf("D")->intAttributes["timestep"], 19);
    EXPECT_EQ(copy.getLeaf("A")->intAttributes["timestep"], 15);
    // Real attributes are not stored.
    EXPECT_TRUE(copy.getLeaf("C")->floatAttributes.empty());
    // Reading again into a started tree is refused.
    ASSERT_TRUE(stored.loadInputBuffer());
    // The buffer was loaded again just before, so the refusal comes from the tree already having a
    // root and not from a block that is used up.
    EXPECT_FALSE(copy.loadTree(&stored));

    ZylTree empty;
    jovBinaryObject none("none");
    empty.saveTree(&none);
    ASSERT_TRUE(none.loadInputBuffer());
    // A tree without a root still writes one closing byte. That sets it apart from a block of no
    // bytes, which the truncation test expects to be refused.
    EXPECT_EQ(none.getBufferLength(), 1);
    ZylTree readEmpty;
    EXPECT_TRUE(readEmpty.loadTree(&none));
    EXPECT_EQ(readEmpty.getRootNode(), nullptr);
}

TEST(ZylTree, DamagedOrForgedBlocksAnswerFalseWithoutReadingPastTheEnd)
{
    ZylTree tree;
    growSample(tree);
    jovBinaryObject stored("run");
    tree.saveTree(&stored);
    ASSERT_TRUE(stored.loadInputBuffer());
    const int whole = stored.getBufferLength();
    // Every truncation of a good block fails cleanly.
    for (int cut = 0; cut < whole; ++cut) {
        jovBinaryObject part("part");
        // Copying the bytes moves the read position, so the good block is loaded again for each
        // cut. Otherwise later pieces would not start at its beginning.
        ASSERT_TRUE(stored.loadInputBuffer());
        for (int i = 0; i < cut; ++i)
            part.write(stored.readNextChar());
        ASSERT_TRUE(part.loadInputBuffer());
        ZylTree copy;
        EXPECT_FALSE(copy.loadTree(&part)) << "cut at " << cut;
        EXPECT_LE(part.getReadPosition(), part.getBufferLength());
    }

    struct Forged
    {
        const char *what;
        void (*write)(jovBinaryObject &);
    };
    const Forged forged[] = {
        {"a huge child count that stops", [](jovBinaryObject &o) {
             // The largest short is announced as the child count and nothing follows, so the
             // reader has to notice the end of the data instead of working through 32767 children.
             o.write('r');
             const short many = 32767;
             o.write('c');
             o.write(&many, 1);
         }},
        {"a second root", [](jovBinaryObject &o) {
             o.write('r');
             o.write('e');
             o.write('r');
             o.write('e');
             o.write('e');
         }},
    };
    for (const Forged &f : forged) {
        jovBinaryObject bad("bad");
        f.write(bad);
        ASSERT_TRUE(bad.loadInputBuffer());
        ZylTree copy;
        EXPECT_FALSE(copy.loadTree(&bad)) << f.what;
    }

    // A complete chain is read up to the depth limit and refused beyond it.
    for (int depth : {ZylTree::kMaxStoredDepth - 2, ZylTree::kMaxStoredDepth + 5}) {
        jovBinaryObject chain("chain");
        chain.write('r');
        const short one = 1;
        for (int i = 0; i < depth; ++i) {
            chain.write('c');
            chain.write(&one, 1);
        }
        // Every node needs its own end and the block needs one more: the root and depth children
        // make depth + 1 ends, plus the last, which is depth + 2 passes.
        for (int i = 0; i <= depth + 1; ++i)
            chain.write('e');
        ASSERT_TRUE(chain.loadInputBuffer());
        ZylTree copy;
        // Both chains are complete, so only their depth decides: two below the limit is read and
        // five above it is refused.
        EXPECT_EQ(copy.loadTree(&chain), depth < ZylTree::kMaxStoredDepth) << depth;
    }

    // A complete block with more nodes than any run grows is refused.
    {
        jovBinaryObject wide("wide");
        wide.write('r');
        const short most = 32767;
        int children = 0;
        // As in the chain, each count falls to the first child of the node before it, so the
        // nesting stays shallow while the node total passes the limit. The depth rule therefore
        // cannot be what refuses the block.
        while (children <= ZylTree::kMaxStoredNodes) {
            wide.write('c');
            wide.write(&most, 1);
            children += most;
        }
        // One end for each child, one for the root and one for the block. After a single pass that
        // would be 32767 + 2 = 32769 bytes.
        const std::string ends(size_t(children) + 2, 'e');
        wide.write(ends.data(), int(ends.size()));
        ASSERT_TRUE(wide.loadInputBuffer());
        ZylTree copy;
        EXPECT_FALSE(copy.loadTree(&wide));
    }

    // Odd values are read safely: a timestep no int holds, a negative count,
    // stray bytes between records.
    jovBinaryObject odd("odd");
    odd.write('x');
    odd.write('r');
    // Converting a float outside the range of int is undefined in C++, so the reader has to limit
    // the value first. The expected result is the largest int.
    const float huge = 1e30f;
    const short negative = -4;
    odd.write('t');
    odd.write(&huge, 1);
    odd.write('?');
    odd.write('c');
    odd.write(&negative, 1);
    odd.write('g');
    // The negative count before it adds no children, so this label still belongs to the root,
    // which is then both root and only leaf.
    odd.write(jovString("solo"));
    odd.write('e');
    odd.write('e');
    ASSERT_TRUE(odd.loadInputBuffer());
    ZylTree copy;
    ASSERT_TRUE(copy.loadTree(&odd));
    EXPECT_EQ(copy.getRootNode()->intAttributes["timestep"], 2147483647);
    EXPECT_EQ((leafNames(copy)), (std::vector<std::string>{"solo"}));
}

TEST(ZylTree, RunKeepsItsTreeAndARunWithoutOneStillReadsTheRecordWhole)
{
    ZylModel::SimulationData stored(nullptr, true);
    ASSERT_NE(stored.getTree(), nullptr);
    EXPECT_EQ(stored.getTreeRoot(), nullptr);
    growSample(*stored.getTree());
    stored.setGlobalTimestep(20);
    ASSERT_TRUE(stored.addSpeciesVariant("Mouse", true, 3));
    jovBinaryObject run("run");
    ASSERT_TRUE(stored.storeSimData(&run));

    struct Case
    {
        bool withTree;
        std::vector<std::string> leaves;
    };
    // Both runs read the same stored object, and the test does not load its buffer in between, so
    // loading a run has to start from the beginning by itself.
    for (const Case &c : {Case{true, {"A", "C"}}, Case{false, {}}}) {
        ZylModel::SimulationData restored(nullptr, c.withTree);
        // The variant must exist beforehand with other settings, not randomized and with a maximum
        // of 9. The values 3 and true found later can then come only from the stored record.
        ASSERT_TRUE(restored.addSpeciesVariant("Mouse", false, 9));
        std::vector<jovString> messages;
        EXPECT_TRUE(restored.loadStoredSimulationData(&run, nullptr, &messages)) << c.withTree;
        EXPECT_TRUE(messages.empty());
        EXPECT_EQ(restored.getGlobalTimestep(), 20);
        // The variant record after the tree was read in step.
        ASSERT_NE(restored.getSpeciesVariant("Mouse"), nullptr);
        EXPECT_EQ(restored.getSpeciesVariant("Mouse")->max, 3) << c.withTree;
        EXPECT_TRUE(restored.getSpeciesVariant("Mouse")->randomize) << c.withTree;
        EXPECT_EQ(restored.getSpeciesVariant("Mouse")->pool, (std::vector<int>{1, 2, 3})) << c.withTree;
        if (c.withTree)
            EXPECT_EQ((leafNames(*restored.getTree())), c.leaves);
        else
            EXPECT_EQ(restored.getTreeRoot(), nullptr);
    }

    // A run cut inside its tree fails with the tree's message: the
    // timestep, 'r', then a few bytes of the tree block.
    ASSERT_TRUE(run.loadInputBuffer());
    jovBinaryObject cut("cut");
    for (int i = 0; i < 10; ++i)
        cut.write(run.readNextChar());
    // Built with a tree, so that the cut block is really read into one. Exactly one message is
    // expected, with nothing added by the records that would follow.
    ZylModel::SimulationData damaged(nullptr, true);
    std::vector<jovString> messages;
    EXPECT_FALSE(damaged.loadStoredSimulationData(&cut, nullptr, &messages));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], jovString("Error loading simulation data tree"));
}

} // namespace zyl_tree_test
