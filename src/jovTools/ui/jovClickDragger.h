#pragma once
// A mix-in of the view host for press-and-drag handling, and the interface
// its delegate implements (the landscape view is one). It only holds state.

#include "jovTools/spatial/jovPosition.h"

namespace jovTools {

class jovClickDragDelegate
{
public:
    virtual ~jovClickDragDelegate() = default;

    // A press-and-drag begins; the pointer moved to (x, y) by (dx, dy)
    // pixels since the last call; the drag ended. Each does nothing here.
    virtual void onStartClickDrag() {}
    virtual void onClickDrag(int x, int y, int dx, int dy)
    {
        (void)x;
        (void)y;
        (void)dx;
        (void)dy;
    }
    virtual void onEndClickDrag() {}
};

class jovClickDragger
{
public:
    explicit jovClickDragger(jovClickDragDelegate *delegate = nullptr) : mDelegate(delegate) {}

    jovClickDragDelegate *getClickDragDelegate() const { return mDelegate; }
    void setClickDragDelegate(jovClickDragDelegate *delegate) { mDelegate = delegate; }
    // Where the last click of a drag was recorded; (-1, -1) until a subclass
    // records one.
    const jovPosition &getClickDragPosition() const { return mDragPosition; }
    void setClickDragPosition(const jovPosition &position) { mDragPosition = position; }
    // The two counters a drag keeps, both 0 when a drag begins.
    void resetClickDragCounters()
    {
        mDragCountX = 0;
        mDragCountY = 0;
    }
    int getClickDragCountX() const { return mDragCountX; }
    int getClickDragCountY() const { return mDragCountY; }

private:
    bool mDragging = false;
    jovPosition mDragPosition;
    int mClickCount = 1;
    int mDragCountX = 0;
    int mDragCountY = 0;
    jovClickDragDelegate *mDelegate;
};

} // namespace jovTools
