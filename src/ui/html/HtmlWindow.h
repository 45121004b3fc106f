#pragma once
// A floating window holding one page view, found by its name. The HTML
// actions open pages in such windows ("loadhtmlpage" for an id that names no
// view, "printhtmlfile"), re-centre and reuse them, and delete them by name
// ("deletehtmlwindow").
//
// The window is a tool window above the main window, with a title and a close
// button (or frameless), centred on a point at a given size; its page view
// fills it. A named window is registered as a viewable under its name. Like
// every floating window of a lab it goes when "DeleteFloatingWindows" is
// broadcast (at each lab load). Closing it only hides it.
// Main thread only.

#include "jovTools/spatial/jovPosition.h"
#include "jovTools/spatial/jovRect.h"
#include "jovTools/text/jovString.h"
#include "jovTools/ui/jovView.h"

#include <vector>

namespace vornik {

class HtmlView;

class HtmlWindow : public jovTools::jovView
{
    Q_OBJECT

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

    // The window's geometry; a window of fixed size takes the new size.
    void setRect(jovTools::jovRect rect) override;
    // The view's own resize handling, then the page view fills the window.
    void onResize() override;
    // "DeleteFloatingWindows": leaves (dispose); the rest goes to the view.
    void listen(ListenerEvent event, void *source) override;
    jovTools::jovString getViewableSaveType() override;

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
    void leaveList();

    jovTools::jovString mName;
    HtmlView *mHtmlView = nullptr;
    bool mResizable = false;
};

} // namespace vornik
