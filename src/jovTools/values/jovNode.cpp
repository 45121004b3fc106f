/*
 * Keeps a tree linked in both directions, parentNode upwards and the ordered childNodes downwards,
 * and classifies nodes by looking at those links. The constructor and setParentNode write both
 * sides, while addChildNode, insertChild and removeChildNode write only the list. The walks do not
 * look for cycles, so the links must form a tree. Destruction cuts links before it deletes,
 * because each destructor reaches for its neighbours.
 */
#include "jovTools/values/jovNode.h"

#include "jovTools/values/jovNodeListener.h"
#include "jovTools/values/jovNodeSkin.h"

#include <algorithm>

namespace jovTools {

jovNode::jovNode(jovNode *parent)
    : parentNode(parent)
{
    if (parent != nullptr)
        parent->addChildNode(this);
}

jovNode::~jovNode()
{
    if (parentNode != nullptr) {
        jovNode *parent = parentNode;
        if (parent->isMarkerNode() || parent->isJunctionNode()) {
            // Detaching clears this node's parentNode and empties the parent's list, so the
            // parent's destructor does not come back to delete this node.
            parent->detachChildren(nullptr);
            delete parent;
        } else {
            parent->removeChildNode(this);
        }
        parentNode = nullptr;
    }

    // Listeners run with the children and skin still attached but parentNode already null. The
    // list holds raw pointers, so isActive is asked right before each call.
    for (size_t i = 0; i < nodeListeners.size(); ++i) {
        jovNodeListener *listener = nodeListeners[i];
        if (jovNodeListener::isActive(listener))
            listener->onNodeDeleted(this);
    }

    if (nodeSkin != nullptr) {
        jovNodeSkin *skin = nodeSkin;
        // Both links are cut before the call: a skin that deletes itself there finds node null and
        // does not delete this node again.
        nodeSkin = nullptr;
        skin->node = nullptr;
        skin->enableNodeSkin(false);
    }

    // The links are cut before the deletes; with two children still linked, this node would count
    // as a junction and be deleted again by its child.
    const std::vector<jovNode *> children = childNodes;
    childNodes.clear();
    for (jovNode *child : children) {
        child->parentNode = nullptr;
        delete child;
    }
}

bool jovNode::addChildNode(jovNode *child)
{
    if (child == nullptr || std::find(childNodes.begin(), childNodes.end(), child) != childNodes.end())
        return false;
    childNodes.push_back(child);
    return true;
}

bool jovNode::insertChild(jovNode *child, int index)
{
    // An index equal to the size appends: with 3 children, 3 is accepted and 4 refused.
    if (child == nullptr || index < 0 || index > int(childNodes.size())
        || std::find(childNodes.begin(), childNodes.end(), child) != childNodes.end())
        return false;
    childNodes.insert(childNodes.begin() + index, child);
    return true;
}

bool jovNode::removeChildNode(jovNode *child)
{
    auto it = std::find(childNodes.begin(), childNodes.end(), child);
    if (it == childNodes.end())
        return false;
    childNodes.erase(it);
    return true;
}

void jovNode::detachChildren(jovNode *keep)
{
    for (jovNode *child : childNodes) {
        if (child != keep)
            child->parentNode = nullptr;
    }
    // The dropped children are not deleted, they become roots. keep enters the list even when it
    // was no child before, and its parentNode is left alone.
    childNodes.clear();
    if (keep != nullptr)
        childNodes.push_back(keep);
}

void jovNode::setParentNode(jovNode *parent)
{
    // Naming the present parent again moves this node to the end of its list.
    if (parentNode != nullptr)
        parentNode->removeChildNode(this);
    parentNode = parent;
    if (parent != nullptr)
        parent->addChildNode(this);
}

bool jovNode::isRootNode() const
{
    return parentNode == nullptr;
}

bool jovNode::isLeafNode() const
{
    return childNodes.empty();
}

bool jovNode::isMarkerNode() const
{
    return parentNode != nullptr && childNodes.size() == 1;
}

bool jovNode::isJunctionNode() const
{
    return childNodes.size() >= 2;
}

void jovNode::getChildNodes(std::vector<jovNode *> *nodes, bool skipMarkers)
{
    if (nodes == nullptr)
        return;
    for (jovNode *child : childNodes) {
        if (skipMarkers && child->isMarkerNode())
            child->getChildNodes(nodes, true);
        else
            nodes->push_back(child);
    }
}

jovNode *jovNode::getFirstNonMarkerChild()
{
    std::vector<jovNode *> nodes;
    getChildNodes(&nodes, true);
    return nodes.empty() ? nullptr : nodes.front();
}

void jovNode::getSiblingNodes(std::vector<jovNode *> *nodes, bool skipMarkers)
{
    if (nodes == nullptr || parentNode == nullptr)
        return;
    jovNode *top = parentNode;
    // isMarkerNode demands a parent, so top cannot become null here.
    while (top->isMarkerNode())
        top = top->parentNode;
    std::vector<jovNode *> children;
    top->getChildNodes(&children, skipMarkers);
    for (jovNode *child : children) {
        if (child != this)
            nodes->push_back(child);
    }
}

void jovNode::getMarkerNodesBetweenParent(std::vector<jovNode *> *nodes)
{
    if (nodes == nullptr)
        return;
    for (jovNode *node = parentNode; node != nullptr; node = node->parentNode) {
        // With R over M1 over M2 over this node, the result is M2, M1, R; a second child of R
        // would leave R out.
        if (node->parentNode != nullptr && node->childNodes.size() == 1) {
            nodes->push_back(node);
            continue;
        }
        if (node->parentNode == nullptr && node->childNodes.size() < 2)
            nodes->push_back(node);
        break;
    }
}

void jovNode::traverseNodeTree(std::vector<jovNode *> *leaves, std::vector<jovNode *> *roots,
                               std::vector<jovNode *> *junctions, std::vector<jovNode *> *markers,
                               std::vector<jovNode *> *all)
{
    // A missing list passes the node on: a lone node without parent or children goes to roots only
    // when leaves is null.
    if (leaves != nullptr && isLeafNode())
        leaves->push_back(this);
    else if (roots != nullptr && isRootNode())
        roots->push_back(this);
    else if (junctions != nullptr && isJunctionNode())
        junctions->push_back(this);
    else if (markers != nullptr && isMarkerNode())
        markers->push_back(this);
    if (all != nullptr)
        all->push_back(this);
    for (jovNode *child : childNodes)
        child->traverseNodeTree(leaves, roots, junctions, markers, all);
}

void jovNode::addNodeListener(jovNodeListener *listener)
{
    nodeListeners.push_back(listener);
}

} // namespace jovTools
