/*
 * Ties a skin to its node in both directions and passes movements on to the skins of related
 * nodes. The node tree supplies the relatives, and each move goes through the virtual setPosition
 * with flags for what should follow. Nodes without a skin are passed over.
 */
#include "jovTools/values/jovNodeSkin.h"

#include "jovTools/values/jovNode.h"
#include "jovTools/spatial/jovPosition.h"

#include <vector>

namespace jovTools {

jovNodeSkin::jovNodeSkin(jovNode *skinned)
    : node(skinned)
{
    if (node != nullptr)
        node->nodeSkin = this;
}

jovNodeSkin::~jovNodeSkin()
{
    if (node == nullptr)
        return;
    jovNode *own = node;
    // With both links cut, the node's destructor does not call enableNodeSkin on this
    // half-destroyed skin.
    node = nullptr;
    own->nodeSkin = nullptr;
    own->detachChildren(nullptr);
    delete own;
}

void jovNodeSkin::moveChildNodes(jovPosition offset)
{
    if (node == nullptr)
        return;
    std::vector<jovNode *> children;
    node->getChildNodes(&children, true);
    for (jovNode *child : children) {
        if (child->nodeSkin != nullptr)
            child->nodeSkin->setPosition(child->nodeSkin->getPosition() + offset, true, false, true);
    }
}

void jovNodeSkin::moveSiblingNodes(jovPosition offset)
{
    if (node == nullptr || node->nodeSkin == nullptr)
        return;
    const int flags = node->nodeSkin->moveFlags;
    std::vector<jovNode *> siblings;
    node->getSiblingNodes(&siblings, true);
    for (jovNode *sibling : siblings) {
        if (sibling->nodeSkin == nullptr)
            continue;
        jovPosition p = sibling->nodeSkin->getPosition();
        // An offset of (5, 3) with flags 3 takes a sibling from (20, 10) to (15, 13).
        if (flags & 1)
            p.x -= offset.x;
        if (flags & 2)
            p.y += offset.y;
        sibling->nodeSkin->setPosition(p, true, false, true);
    }
}

void jovNodeSkin::alignMarkerNodes()
{
    if (node == nullptr)
        return;
    const float x = getPosition().x;
    std::vector<jovNode *> markers;
    node->getMarkerNodesBetweenParent(&markers);
    for (jovNode *marker : markers) {
        if (marker->nodeSkin == nullptr)
            continue;
        jovPosition p = marker->nodeSkin->getPosition();
        p.x = x;
        // Only x is replaced, and moveChildren is false so that the nodes below the marker are not
        // asked to follow.
        marker->nodeSkin->setPosition(p, false, false, true);
    }
}

} // namespace jovTools
