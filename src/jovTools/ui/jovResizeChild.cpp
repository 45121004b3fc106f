/*
 * Keeps a position and its fractions of the view in step: setting the position recomputes the
 * fractions, and updatePositionFromRelative turns the fractions back into a position. The
 * constructor registers the object with its view, and the destructor takes it off again.
 */
#include "jovTools/ui/jovResizeChild.h"

#include "jovTools/spatial/jovRect.h"
#include "jovTools/ui/jovViewable.h"
#include "jovTools/xml/jovXMLElement.h"

namespace jovTools {

jovResizeChild::jovResizeChild(jovViewable *view) : mView(view)
{
    if (mView)
        mView->addResizeChild(this);
}

jovResizeChild::~jovResizeChild()
{
    if (mView)
        mView->removeResizeChild(this);
}

void jovResizeChild::configureWithXML(jovXMLElement *element)
{
    if (!element)
        return;
    if (jovXMLElement *position = element->getFirstChild("Position", "", "", false, false)) {
        setScreenPosition(jovPosition(position));
        setRestorePosition(mScreenPosition);
    }
    // Read after Position, so with both present the screen position follows the fractions while
    // the restore position keeps the value from Position.
    if (jovXMLElement *relative = element->getFirstChild("RelativePosition", "", "", false, false)) {
        mRelativePosition = std::make_unique<jovPosition>(relative);
        updatePositionFromRelative();
    }
}

void jovResizeChild::setScreenPosition(const jovPosition &position)
{
    mScreenPosition = position;
    calculateRelativePosition();
}

void jovResizeChild::setRestorePosition(const jovPosition &position)
{
    mRestorePosition = std::make_unique<jovPosition>(position);
}

void jovResizeChild::updatePositionFromRelative()
{
    if (!mView || !mRelativePosition)
        return;
    const jovRect client = mView->getClientRect();
    // With a client rectangle from 0 to 200 and a fraction of 0.25, x becomes 0 + 200 * 0.25 = 50.
    mScreenPosition.x = client.minPoint.x + (client.maxPoint.x - client.minPoint.x) * mRelativePosition->x;
    mScreenPosition.y = client.minPoint.y + (client.maxPoint.y - client.minPoint.y) * mRelativePosition->y;
}

void jovResizeChild::calculateRelativePosition()
{
    if (!mRelativePosition || !mView)
        return;
    const jovRect client = mView->getClientRect();
    // Without an area there is nothing to divide by, so the old fractions stay.
    if (client.width() <= 0.0f || client.height() <= 0.0f)
        return;
    mRelativePosition->x = (mScreenPosition.x - client.minPoint.x) / client.width();
    mRelativePosition->y = (mScreenPosition.y - client.minPoint.y) / client.height();
}

} // namespace jovTools
