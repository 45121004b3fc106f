/*
 * Lays a reusable, almost unseen view over another and turns the next press on it into a call to
 * the responder that asked for it. The two objects refer to each other: the responder watches the
 * cover through a guarded pointer, while the cover holds a plain one that the responder clears
 * before it goes. Showing again reuses the same cover unless the covered view has changed.
 */
#include "jovTools/ui/jovViewCover.h"

#include "jovTools/spatial/jovColor.h"
#include "jovTools/ui/jovBackgroundRenderer.h"
#include "jovTools/ui/jovGraphicsTool.h"

namespace jovTools {

namespace {

jovView *registeredMainPanel()
{
    jovViewable *panel = jovViewable::getViewableForId("MainPanel");
    return panel ? panel->getHostView() : nullptr;
}

} // namespace

// ---------------------------------------------------------------------------
// the responder

jovViewCoverResponder::jovViewCoverResponder(jovView *coveredView)
    : mCoveredView(coveredView ? coveredView : registeredMainPanel())
{
}

jovViewCoverResponder::~jovViewCoverResponder()
{
    if (jovViewCover *cover = mCover.data()) {
        cover->hide();
        // The cover may have been given to another responder, whose link must stay.
        if (cover->getResponder() == this)
            cover->setResponder(nullptr);
    }
}

void jovViewCoverResponder::showViewCover()
{
    if (!mCoveredView)
        mCoveredView = registeredMainPanel();
    jovView *covered = mCoveredView.data();
    if (!covered)
        return;
    if (mCover && mCover->getViewableParent() != covered) {
        // The responder covers another view now.
        mCover->hide();
        // deleteLater waits for the event loop, so the old cover is hidden and cut off from the
        // responder at once.
        mCover->setResponder(nullptr);
        mCover->deleteLater();
        mCover = nullptr;
    }
    if (!mCover)
        mCover = new jovViewCover(covered, this);
    // Taken again at each showing, because the covered view may have been resized since.
    mCover->setRect(covered->getClientRect());
    mCover->bringFront();
    mCover->show();
}

void jovViewCoverResponder::hideViewCover()
{
    if (mCover)
        mCover->hide();
}

// ---------------------------------------------------------------------------
// the cover

jovViewCover::jovViewCover(jovView *coveredView, jovViewCoverResponder *responder)
    : jovView(coveredView, jovGraphicsTool::sGraphicsTool, false), mResponder(responder)
{
    addViewableType("jovViewCover");
    getBackgroundRenderer()->setBackgroundColor(jovColor(0.0f, 0.0f, 0.0f, 0.01f));
}

void jovViewCover::onMouseDown(jovPosition, bool, bool, jovView *)
{
    hide();
    if (mResponder)
        mResponder->onViewCoverClicked();
}

// ---------------------------------------------------------------------------

void jovLayoutDialog::releaseLayoutDialog() {}

} // namespace jovTools
