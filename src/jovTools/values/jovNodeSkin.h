#pragma once
// The on-screen counterpart of a node. A skin and its node delete each other:
// deleting the node disables its skin, deleting the skin deletes its node
// (not the node's subtree, which is detached first).

#include "jovTools/text/jovString.h"

namespace jovTools {

class jovNode;
class jovPosition;

class jovNodeSkin
{
public:
    // Becomes the node's skin when a node is given.
    explicit jovNodeSkin(jovNode *node);
    virtual ~jovNodeSkin();
    jovNodeSkin(const jovNodeSkin &) = delete;
    jovNodeSkin &operator=(const jovNodeSkin &) = delete;

    virtual void setPosition(jovPosition position, bool moveChildren, bool moveSiblings, bool alignMarkers) = 0;
    virtual jovPosition getPosition() = 0;
    virtual bool containsPoint(jovPosition point) = 0;
    virtual jovPosition getSize() = 0;
    virtual jovString getState() = 0;
    virtual void setState(jovString state) = 0;
    virtual void enableNodeSkin(bool enable) = 0;

    // Moves the skins below the node (markers looked through) by the offset.
    void moveChildNodes(jovPosition offset);
    // Moves the sibling skins: x against the offset when moveFlags has bit 1,
    // y with it when moveFlags has bit 2.
    void moveSiblingNodes(jovPosition offset);
    // Gives the skins of the markers above the node this skin's x.
    void alignMarkerNodes();

    jovNode *node = nullptr;
    int moveFlags = 1;
};

} // namespace jovTools
