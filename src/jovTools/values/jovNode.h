#pragma once
// A general tree node with named text, float and int attributes. A node owns
// its children. By shape alone a node is a root (no parent), a leaf (no
// children), a marker (a parent and exactly one child) or a junction (two or
// more children); several operations look through markers.

#include "jovTools/text/jovString.h"

#include <QObject>

#include <map>
#include <vector>

namespace jovTools {

class jovNodeListener;
class jovNodeSkin;

class jovNode : public QObject
{
public:
    // Adds the new node as the last child of `parent` when one is given.
    explicit jovNode(jovNode *parent = nullptr);
    // Deleting a node removes the chain of markers above it up to and
    // including the first junction (whose other children become roots), tells
    // its live listeners, releases its skin and deletes its subtree.
    ~jovNode() override;

    // These four change the child list only; the child's parentNode stays.
    bool addChildNode(jovNode *child);
    bool insertChild(jovNode *child, int index);
    bool removeChildNode(jovNode *child);
    void detachChildren(jovNode *keep);

    // Moves this node under a new parent (or makes it a root for null).
    void setParentNode(jovNode *parent);

    bool isRootNode() const;
    bool isLeafNode() const;
    bool isMarkerNode() const;
    bool isJunctionNode() const;

    // Appends the children; with skipMarkers a marker child is replaced by
    // what lies below it, down to the first node that is not a marker.
    void getChildNodes(std::vector<jovNode *> *nodes, bool skipMarkers);
    jovNode *getFirstNonMarkerChild();
    // The other children of the first ancestor that is not a marker.
    void getSiblingNodes(std::vector<jovNode *> *nodes, bool skipMarkers);
    // The markers straight above this node, nearest first, and the root above
    // them when it has fewer than two children.
    void getMarkerNodesBetweenParent(std::vector<jovNode *> *nodes);
    // Depth first, this node before its children. Each node lands in the first
    // of leaves, roots, junctions, markers that is given and fits; every node
    // lands in `all`. Any list may be null.
    void traverseNodeTree(std::vector<jovNode *> *leaves, std::vector<jovNode *> *roots,
                          std::vector<jovNode *> *junctions, std::vector<jovNode *> *markers,
                          std::vector<jovNode *> *all);

    void addNodeListener(jovNodeListener *listener);

    std::map<jovString, jovString> stringAttributes;
    std::map<jovString, float> floatAttributes;
    std::map<jovString, int> intAttributes;
    jovNode *parentNode = nullptr;
    std::vector<jovNode *> childNodes;
    std::vector<jovNodeListener *> nodeListeners;
    jovNodeSkin *nodeSkin = nullptr;
};

} // namespace jovTools
