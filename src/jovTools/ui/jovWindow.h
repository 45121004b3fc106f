#pragma once
// A view shown as a top-level window of its own: the lab's floating windows,
// blink windows, HTML and info windows, menu windows and loupes derive from
// it. Its style bits and description become Qt window flags and modality; it
// keeps size limits when its rectangle changes, centres itself on the screen
// or its parent, hides itself when deactivated if asked to, and can sit on a
// shelf (jovShelf), whose item brings it back and is enabled again when the
// window closes.
//
// Style bits (elements only add bits, never remove them):
//   1 Modal            window-modal
//   2 Floating         stored and saved only
//   4 Frameless        a frameless tool window, no buttons
//   8 CloseButton      title bar with a close button
//   16 MinimizeButton  with CloseButton only
//   32 MaximizeButton  with CloseButton only
//   64 Tool            stored and saved only; Floating is then not read
//   256 IndependentWindow (also MainWindowSibling) stored and saved only
// A flag element counts when present with an empty text or one beginning
// with T or t. Also read: "HideOnDeactivate" (true when it begins with T or
// t) and "Layout" > "SizePolicy" (containing "expand": the window keeps only
// a minimum size; otherwise it is fixed at its size when its rectangle is
// set, with the new size as its minimum).
//
// Closing: each time the window goes from shown to hidden or closed it runs
// its close handling once: the shelf item is enabled again and the view's
// close actions are performed.
// Main thread only.

#include "jovTools/ui/jovShelf.h"
#include "jovTools/ui/jovView.h"

#include <QPointer>

namespace jovTools {

class jovWindowPane;

class jovWindow : public jovView, public jovShelfItemTarget
{
public:
    enum StyleBits {
        StyleModal = 1,
        StyleFloating = 2,
        StyleFrameless = 4,
        StyleCloseButton = 8,
        StyleMinimizeButton = 16,
        StyleMaximizeButton = 32,
        StyleTool = 64,
        StyleIndependentWindow = 256
    };

    // A hidden window under the parent (its widget a child of the parent's
    // widget), configured from the element (may be null), untitled.
    jovWindow(jovViewable *parent, jovGraphicsTool *tool, int style, jovXMLElement *element);
    ~jovWindow() override;

    // The view's configuration, the shelf, the style bits; then the style is
    // applied (also without an element).
    void configureWithXML(jovXMLElement *element) override;
    // The view's data, then one "true" element per style bit.
    void saveViewableSubclassData(jovXMLElement *element, jovSavedImages *images) override;
    jovString getViewableSaveType() override;
    // Keeps the size limits (see above); a pane takes the client rectangle.
    void setRect(jovRect rect) override;
    // Enables the shelf item again, then the view's close handling.
    void onClose() override;
    void updateViewableNow() override;
    void bringFront() override;
    virtual void updateWindow();
    // Draws the pane; nothing here.
    virtual void drawWindowPane();
    // Shows, raises and activates the window; true.
    bool activateShelfItemTarget() override;

    // Modality and Qt window flags of the style; a shown window stays shown.
    void setWindowStyle(int style);
    int getWindowStyle() const { return mStyle; }
    // The text up to its first zero byte.
    void setTitle(const jovString &title);
    // A pane filling the window, drawn by drawWindowPane; a second call
    // replaces (and deletes) the first pane.
    jovWindowPane *addWindowPane();
    jovWindowPane *getWindowPane() const { return mPane.data(); }
    // Centres the window (its current size) on the position.
    void moveToPosition(jovPosition centre);
    void centerWindowOnScreen();
    // On the parent widget's geometry, or the screen without a parent widget.
    void centerWindowOnParent();
    void activateWindow();

    bool getHideOnDeactivate() const { return mHideOnDeactivate; }
    bool isExpanding() const { return mExpanding; }

protected:
    // Hide and close run the close handling once per showing; activation
    // and deactivation the focus callbacks (and the hide on deactivation).
    bool event(QEvent *event) override;
    // Only Qt's handling: the close handling runs from event().
    void closeEvent(QCloseEvent *event) override;

private:
    int mStyle;
    bool mHideOnDeactivate = false;
    bool mExpanding = false;
    QPointer<jovWindowPane> mPane;
    // Shown since the close handling last ran.
    bool mOpen = false;
    // Window flags are being changed: Qt hides and shows the widget.
    bool mRestyling = false;
};

// The content of a window, drawn by the window.
class jovWindowPane : public jovView
{
public:
    explicit jovWindowPane(jovWindow *window);
    ~jovWindowPane() override;

    // The window's drawWindowPane.
    void draw() override;
    jovWindow *getWindow() const { return mWindow; }

private:
    jovWindow *mWindow;
};

} // namespace jovTools
