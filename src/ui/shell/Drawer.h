#pragma once
// A drawer ("Drawer"): an interface panel that lies outside its parent view
// until it is opened, then slides in from one edge of the parent with a
// geometry animation, and slides out again when closed. It holds child views
// like any panel.
//
// The description, read after the panel's own keys:
//   Width, Height   the slide rectangle's size from its left and top (the
//                   rectangle is the drawer's configured one); 0 means up to
//                   the parent's far edge, a negative value -p means p% of
//                   the parent's width or height
//   Duration        opening time in ms (250); "SlideDuration" when absent.
//                   Closing runs four times as long and four times as far,
//                   so the drawer leaves at the opening speed.
//   Direction       first letter: u(p, default), d(own), l(eft), r(ight): the
//                   way the drawer moves when it opens; any other keeps up
//   CloseOnOutsideClick  a click outside the open drawer closes it
//   ExpandingChild  ViewId of a descendant sized to fill the drawer
//
// Clicks outside: a cover laid over the main panel catches them; the covers
// belong to another part of the program, reached through coverHooks().
// Without them "CloseOnOutsideClick" has no effect.
// Main thread only.

#include "jovTools/spatial/jovRect.h"
#include "ui/shell/InterfacePanel.h"

#include <functional>
#include <map>

class QPropertyAnimation;

namespace vornik {

class Drawer;

// Shows and hides the cover over the main panel for a drawer; the cover's
// click calls the drawer's onViewCoverClicked. Each entry may be empty.
struct DrawerCoverHooks
{
    std::function<void(Drawer *drawer)> show;
    std::function<void(Drawer *drawer)> hide;
    // The drawer goes away: its cover lets go of it.
    std::function<void(Drawer *drawer)> release;
};

class Drawer : public InterfacePanel
{
    Q_OBJECT

public:
    enum Direction { Up = 0, Down = 1, Left = 2, Right = 3 };

    // Under the parent (the main window's main panel when null), configured
    // from the element, hidden.
    Drawer(jovTools::jovViewable *parent, jovTools::jovGraphicsTool *tool, jovTools::jovXMLElement *element);
    ~Drawer() override;

    void configureWithXML(jovTools::jovXMLElement *element) override;
    // "ParentResized": an open drawer is placed at its open rectangle at once.
    void listen(ListenerEvent event, void *source) override;
    // Closes the drawer.
    virtual void onViewCoverClicked();

    // Slides open or closed; nothing when already so or without a parent widget.
    void openDrawer(bool open);
    void closeDrawer();
    static void hideAll();
    // An open drawer is closed (animated) with closeFirst, else placed at
    // the rectangle at once; then the slide rectangle is the rectangle, and
    // the expanding child fills it.
    void setSlideRect(jovTools::jovRect rect, bool closeFirst);
    // The view of the expanding child id inside the drawer; null otherwise.
    jovTools::jovViewable *getExpandingChild() const;
    // Closed x and y, open x and y, width, height; false without a parent widget.
    bool calcDrawerGeometry(int &closedX, int &closedY, int &openX, int &openY, int &width, int &height) const;

    bool isOpen() const { return mOpen; }
    int getDuration() const { return mDuration; }
    Direction getDirection() const { return mDirection; }
    bool getCloseOnOutsideClick() const { return mCloseOnOutsideClick; }
    const jovTools::jovRect &getSlideRect() const { return mSlideRect; }
    QPropertyAnimation *getAnimation() const { return mAnimation; }

    static DrawerCoverHooks &coverHooks();
    // Every drawer, in the set's order.
    static const std::map<Drawer *, bool> &allDrawers();

public Q_SLOTS:
    void onOpenFinished();

private:
    jovTools::jovRect mSlideRect;
    int mDuration = 250;
    bool mOpen = false;
    Direction mDirection = Up;
    QPropertyAnimation *mAnimation = nullptr;
    bool mCloseOnOutsideClick = false;
    jovTools::jovString mExpandingChild;
    bool mCoverShown = false;
};

} // namespace vornik
