#pragma once
// The lineage tree of a run: how the populations of the sites descend from
// one another. A population splits when part of it moves to another site (a
// junction), is renamed when all of it moves (a migration), can carry text
// markers, and ends when its site empties. Leaves are kept by label.

#include "jovTools/text/jovString.h"

#include <map>
#include <vector>

namespace jovTools {
class jovNode;
class jovStreamable;
}

namespace ZylModel {

class ZylTree
{
public:
    ZylTree() = default;
    virtual ~ZylTree();

    ZylTree(const ZylTree &) = delete;
    ZylTree &operator=(const ZylTree &) = delete;

    jovTools::jovNode *getRootNode() const { return mRoot; }

    // Starts the tree with one leaf; false when it has been started already.
    bool setRootNode(const jovTools::jovString &label, unsigned int timestep);
    // Splits leaf `parent` into leaves `child1` and `child2` (either may keep
    // the parent's label); false and no change when that is not possible.
    bool addJunction(const jovTools::jovString &parent, const jovTools::jovString &child1,
                     const jovTools::jovString &child2, unsigned int timestep);
    bool addMigration(const jovTools::jovString &from, const jovTools::jovString &to, unsigned int timestep);
    bool addMarker(const jovTools::jovString &leaf, unsigned int timestep, const jovTools::jovString &text);
    // Every growing leaf reaches `timestep`.
    void updateLeaves(unsigned int timestep);
    // Ends the branch of a leaf; the node stays in the tree.
    bool stopLeaf(const jovTools::jovString &label, unsigned int timestep);
    std::vector<jovTools::jovString> getLeafNames() const;
    jovTools::jovNode *getLeaf(const jovTools::jovString &label) const;

    // Writes the tree block; a write failure raises the stream's exception.
    void saveTree(jovTools::jovStreamable *stream);
    void saveNode(jovTools::jovStreamable *stream, jovTools::jovNode *node);
    // Reads a tree block into an empty tree; false when the tree has a root
    // already or the block is damaged (the nodes read so far stay).
    bool loadTree(jovTools::jovStreamable *stream);
    bool loadNode(jovTools::jovStreamable *stream, jovTools::jovNode *node);
    // Refills the leaf table with every childless node below `node`.
    void createLeafMap(jovTools::jovNode *node);

    // Limits on a stored tree, so a damaged or forged block cannot exhaust
    // memory or the stack (deleting a node recurses through its subtree). A
    // run's tree has a node per split, migration and marker.
    static const int kMaxStoredNodes = 200000;
    static const int kMaxStoredDepth = 10000;

private:
    jovTools::jovNode *mRoot = nullptr;
    std::map<jovTools::jovString, jovTools::jovNode *> mLeaves;
};

} // namespace ZylModel
