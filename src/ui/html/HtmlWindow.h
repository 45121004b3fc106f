#pragma once
// A floating window holding one page view, found by its name. The HTML
// actions open pages in such windows ("loadhtmlpage" for an id that names no
// view, "printhtmlfile"), re-centre and reuse them, and delete them by name
// ("deletehtmlwindow").
//
// It is one of the lab's floating windows: a tool window above the main
// window with a title and a close button (or frameless), in the floating
// windows' list, and gone when "DeleteFloatingWindows" is broadcast (at each
// lab load). It is centred on a point at a given size; its page view fills
// it. A named window is registered as a viewable under its name. Closing it
// only hides it.
// Main thread only.

#include "jovTools/spatial/jovPosition.h"
#include "jovTools/spatial/jovRect.h"
#include "jovTools/text/jovString.h"
#include "ui/shell/FloatingWindow.h"

#include <vector>

namespace vornik {

class HtmlView;

class HtmlWindow : public FloatingWindow
{
public:
    // A hidden window under the parent (null: a window of its own) drawn
    // with the lab's drawing tool: size.x wide and size.y high, centred on
    // the point ((-1, -1): the primary screen's centre), frameless when
    // asked, resizable up to 9999 by 9999 when asked (else of fixed size).
    HtmlWindow(jovTools::jovViewable *parent, const jovTools::jovString &name, jovTools::jovPosition size,
               jovTools::jovPosition centre, bool frameless, bool resizable);
    // Leaves the list of windows.
    ~HtmlWindow() override;

    const jovTools::jovString &getName() const { return mName; }
    HtmlView *getHtmlView() const { return mHtmlView; }
    bool isResizable() const { return mResizable; }

    // The floating window's geometry; a window of fixed size is then fixed
    // at the new size, a resizable one may grow up to 9999 by 9999.
    void setRect(jovTools::jovRect rect) override;
    // The window's own resize handling, then the page view fills the window.
    void onResize() override;
    // "DeleteFloatingWindows": leaves the list and the ViewId registry at
    // once, then goes as every floating window does.
    void listen(ListenerEvent event, void *source) override;

    // Leaves the list and the ViewId registry at once, hides and is deleted
    // on a later turn of the event loop (it may be deleted from an action
    // its own page started).
    void dispose();

    // The first live window of exactly this name (the oldest); null when none.
    static HtmlWindow *getHtmlWindow(const jovTools::jovString &name);
    // The rectangle of the size centred on the point, the half sizes being
    // the integer halves of the width and height.
    static jovTools::jovRect centredRect(const jovTools::jovPosition &centre, int width, int height);

    // The live windows, oldest first.
    static std::vector<HtmlWindow *> sHtmlWinVect;

private:
    // Out of the list of HTML windows and the ViewId registry.
    void leaveList();

    jovTools::jovString mName;
    HtmlView *mHtmlView = nullptr;
    bool mResizable = false;
};

} // namespace vornik
