#pragma once
// Told when a node it listens to is deleted or moved. Every listener that
// exists is in sActiveNodeListeners, so a node never calls one already gone.

#include <map>

namespace jovTools {

class jovNode;

class jovNodeListener
{
public:
    jovNodeListener();
    virtual ~jovNodeListener();
    jovNodeListener(const jovNodeListener &) = delete;
    jovNodeListener &operator=(const jovNodeListener &) = delete;

    virtual void onNodeDeleted(jovNode *node) = 0;
    virtual void onNodeMoved(jovNode *node) = 0;

    static bool isActive(const jovNodeListener *listener);

    static std::map<const jovNodeListener *, bool> sActiveNodeListeners;
};

} // namespace jovTools
