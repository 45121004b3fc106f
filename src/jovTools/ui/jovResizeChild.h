#pragma once
// Something placed inside a view (a smart image, a text or image of a view's
// background) at a position in the view's coordinates. Configured with a
// "RelativePosition" it also keeps its place as fractions of the view's
// width and height, and the view puts it back there after every resize.

#include "jovTools/spatial/jovPosition.h"

#include <memory>

namespace jovTools {

class jovViewable;
class jovXMLElement;

class jovResizeChild
{
public:
    // Registers with the view when one is given (the view does not own it).
    explicit jovResizeChild(jovViewable *view);
    // Deregisters from the view.
    virtual ~jovResizeChild();

    jovResizeChild(const jovResizeChild &) = delete;
    jovResizeChild &operator=(const jovResizeChild &) = delete;

    // "Position" (X, Y): the screen position, also kept as the restore
    // position; then "RelativePosition" (X, Y as fractions of the view's
    // size): the relative position, from which the screen position follows.
    void configureWithXML(jovXMLElement *element);

    // Sets the position, then recomputes the relative position from it.
    void setScreenPosition(const jovPosition &position);
    jovPosition getScreenPosition() const { return mScreenPosition; }
    void setRestorePosition(const jovPosition &position);
    // Null when none was kept.
    const jovPosition *getRestorePosition() const { return mRestorePosition.get(); }
    // Null unless a relative position was configured.
    const jovPosition *getRelativePosition() const { return mRelativePosition.get(); }

    // The screen position from the relative one and the view's client
    // rectangle; nothing without a view or a relative position.
    void updatePositionFromRelative();
    // The relative position from the screen position; nothing without a
    // relative position or while the view has no area.
    void calculateRelativePosition();

    jovViewable *getResizeView() const { return mView; }
    // The view is going away: forget it.
    void detachFromView() { mView = nullptr; }

private:
    jovViewable *mView;
    jovPosition mScreenPosition{0.0f, 0.0f};
    std::unique_ptr<jovPosition> mRestorePosition;
    std::unique_ptr<jovPosition> mRelativePosition;
};

} // namespace jovTools
