#pragma once
// A nearly invisible view laid over another view to catch the next click
// anywhere on it, so that a pop-up, a drawer or an info panel closes when the
// student clicks elsewhere. Whoever opens such a thing derives from
// jovViewCoverResponder, shows the cover, and is told when it is clicked: the
// cover hides itself first, so the responder may show it again.
//
// Also here: jovLayoutDialog, whose release is called at quit and at each lab
// load; no layout dialog is ever made, so the release finds nothing.
// Main thread only.

#include "jovTools/ui/jovView.h"

#include <QPointer>

namespace jovTools {

class jovViewCover;

class jovViewCoverResponder
{
public:
    // The view to cover; null means the viewable registered as "MainPanel"
    // (looked up again when the cover is shown, if there was none).
    explicit jovViewCoverResponder(jovView *coveredView);
    // Takes a shown cover down first, so that no click reaches a responder
    // that is gone; the cover itself stays with the covered view.
    virtual ~jovViewCoverResponder();

    jovViewCoverResponder(const jovViewCoverResponder &) = delete;
    jovViewCoverResponder &operator=(const jovViewCoverResponder &) = delete;

    // Nothing without a covered view; otherwise the cover (made on first
    // use as a child of the covered view) takes the covered view's client
    // rectangle, comes to the front and shows.
    void showViewCover();
    // Hides the cover when there is one.
    void hideViewCover();
    // The cover was clicked (it is hidden already).
    virtual void onViewCoverClicked() = 0;

    jovView *getCoveredView() const { return mCoveredView.data(); }
    // Another view to cover (a shown cover stays where it is until hidden).
    void setCoveredView(jovView *view) { mCoveredView = view; }
    jovViewCover *getViewCover() const { return mCover.data(); }

private:
    QPointer<jovView> mCoveredView;
    QPointer<jovViewCover> mCover;
};

class jovViewCover : public jovView
{
public:
    // A hidden view over the covered view, painting with the global drawing
    // tool a black of alpha 0.01, so that every press over the covered view
    // reaches it.
    jovViewCover(jovView *coveredView, jovViewCoverResponder *responder);

    // Hides the cover, then tells the responder (when there is one).
    void onMouseDown(jovPosition p, bool shift, bool control, jovView *view) override;

    jovViewCoverResponder *getResponder() const { return mResponder; }
    // The responder that goes away lets go of its cover.
    void setResponder(jovViewCoverResponder *responder) { mResponder = responder; }

private:
    jovViewCoverResponder *mResponder;
};

class jovLayoutDialog
{
public:
    jovLayoutDialog() = delete;
    // Deletes the shared layout dialog when one exists (none is ever made).
    static void releaseLayoutDialog();
};

} // namespace jovTools
