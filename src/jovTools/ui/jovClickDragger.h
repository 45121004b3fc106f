#pragma once
// A mix-in of the view host for press-and-drag handling, and the interface
// its delegate implements (the landscape view is one). It only holds state.

#include "jovTools/spatial/jovPosition.h"

namespace jovTools {

class jovClickDragDelegate
{
public:
    virtual ~jovClickDragDelegate() = default;
};

class jovClickDragger
{
public:
    explicit jovClickDragger(jovClickDragDelegate *delegate = nullptr) : mDelegate(delegate) {}

    jovClickDragDelegate *getClickDragDelegate() const { return mDelegate; }
    // Where the last click of a drag was recorded; (-1, -1) until a subclass
    // records one.
    const jovPosition &getClickDragPosition() const { return mDragPosition; }
    void setClickDragPosition(const jovPosition &position) { mDragPosition = position; }

private:
    bool mDragging = false;
    jovPosition mDragPosition;
    int mClickCount = 1;
    jovClickDragDelegate *mDelegate;
};

} // namespace jovTools
