/*
 * Keeps floating windows that each hold one page view in a shared list, where they are looked up
 * by name. Construction adds the window to the list before its page view is created and sized.
 * Removal from the list and from the view id map runs through one helper, shared by disposal, the
 * broadcast deletion and the destructor.
 */
#include "ui/html/HtmlWindow.h"

#include "jovTools/ui/jovGraphicsTool.h"
#include "ui/html/HtmlView.h"
#include "ui/landscape/DrawTool.h"


#include <algorithm>

using jovTools::jovPosition;
using jovTools::jovRect;
using jovTools::jovString;

namespace vornik {

std::vector<HtmlWindow *> HtmlWindow::sHtmlWinVect;

HtmlWindow::HtmlWindow(jovTools::jovViewable *parent, const jovString &name, jovPosition size, jovPosition centre,
                       bool frameless, bool resizable)
    : FloatingWindow(parent, DrawTool::getDrawTool(), nullptr), mName(name), mResizable(resizable)
{
    if (frameless)
        setWindowStyle(getWindowStyle() | StyleFrameless);
    addViewableType("HtmlWindow");
    sHtmlWinVect.push_back(this);

    // Only the exact pair (-1, -1) selects the screen centre; (-1, 200) is used as given.
    if (centre.x == -1.0f && centre.y == -1.0f)
        centre = jovTools::jovGraphicsTool::getScreenCenter();
    mHtmlView = HtmlView::create(this, DrawTool::getDrawTool(), nullptr);
    setRect(centredRect(centre, int(size.x), int(size.y)));
    if (mHtmlView)
        mHtmlView->setRect(getClientRect());
    if (!name.IsEmpty())
        jovTools::jovViewable::registerViewable(name, this, true);
}

HtmlWindow::~HtmlWindow()
{
    leaveList();
}

// Safe to repeat: a second call finds nothing to erase. The map entry goes only if it still points
// to this window, so another window registered under the same id keeps its entry.
void HtmlWindow::leaveList()
{
    sHtmlWinVect.erase(std::remove(sHtmlWinVect.begin(), sHtmlWinVect.end(), this), sHtmlWinVect.end());
    auto it = sIdViewMap.find(getViewId());
    if (it != sIdViewMap.end() && it->second == this)
        sIdViewMap.erase(it);
}

void HtmlWindow::setRect(jovRect rect)
{
    FloatingWindow::setRect(rect);
    if (mResizable) {
        setMaximumSize(9999, 9999);
    } else {
        const int width = int(rect.maxPoint.x) - int(rect.minPoint.x);
        const int height = int(rect.maxPoint.y) - int(rect.minPoint.y);
        setFixedSize(width, height);
    }
}

void HtmlWindow::onResize()
{
    FloatingWindow::onResize();
    if (mHtmlView)
        mHtmlView->setRect(getClientRect());
}

void HtmlWindow::listen(ListenerEvent event, void *source)
{
    if (event.isEvent("DeleteFloatingWindows"))
        leaveList();
    FloatingWindow::listen(event, source);
}

void HtmlWindow::dispose()
{
    // Unlisted first, so a lookup by name cannot return a window that is waiting for its deferred
    // deletion.
    leaveList();
    hide();
    setParent(nullptr);
    deleteLater();
}

HtmlWindow *HtmlWindow::getHtmlWindow(const jovString &name)
{
    for (HtmlWindow *window : sHtmlWinVect) {
        if (window->mName == name)
            return window;
    }
    return nullptr;
}

// Odd sizes lose one unit: width 301 centred on x 400 spans 250 to 550, which is 300 wide.
jovRect HtmlWindow::centredRect(const jovPosition &centre, int width, int height)
{
    const float cx = centre.x;
    const float cy = centre.y;
    return jovRect(cx - float(width / 2), cx + float(width / 2), cy - float(height / 2), cy + float(height / 2));
}

} // namespace vornik
