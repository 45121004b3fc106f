#include "ui/html/HtmlWindow.h"

#include "jovTools/ui/jovGraphicsTool.h"
#include "ui/html/HtmlView.h"
#include "ui/landscape/DrawTool.h"

#include <QWidget>

#include <algorithm>

using jovTools::jovPosition;
using jovTools::jovRect;
using jovTools::jovString;

namespace vornik {

std::vector<HtmlWindow *> HtmlWindow::sHtmlWinVect;

HtmlWindow::HtmlWindow(jovTools::jovViewable *parent, const jovString &name, jovPosition size, jovPosition centre,
                       bool frameless, bool resizable)
    : jovTools::jovView(parent, DrawTool::getDrawTool(), false), mName(name), mResizable(resizable)
{
    // A tool window with a title and a close button, kept above its parent;
    // a frameless one has neither (the toolkit drops the frameless hint
    // from a window that asks for a title).
    if (frameless)
        setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    else
        setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    addViewableType("FloatingWindow");
    addViewableType("HtmlWindow");
    registerAsListener("DeleteFloatingWindows", "ALL_MODELS");
    sHtmlWinVect.push_back(this);

    if (centre.x == -1.0f && centre.y == -1.0f)
        centre = jovTools::jovGraphicsTool::getScreenCenter();
    mHtmlView = HtmlView::create(this, DrawTool::getDrawTool(), nullptr);
    setRect(centredRect(centre, int(size.x), int(size.y)));
    if (resizable)
        setMaximumSize(9999, 9999);
    if (mHtmlView)
        mHtmlView->setRect(getClientRect());
    if (!name.IsEmpty())
        jovTools::jovViewable::registerViewable(name, this, true);
}

HtmlWindow::~HtmlWindow()
{
    leaveList();
}

void HtmlWindow::leaveList()
{
    sHtmlWinVect.erase(std::remove(sHtmlWinVect.begin(), sHtmlWinVect.end(), this), sHtmlWinVect.end());
}

void HtmlWindow::setRect(jovRect rect)
{
    if (!mResizable) {
        const int width = int(rect.maxPoint.x) - int(rect.minPoint.x);
        const int height = int(rect.maxPoint.y) - int(rect.minPoint.y);
        setMinimumSize(width, height);
        setMaximumSize(width, height);
    }
    jovTools::jovView::setRect(rect);
}

void HtmlWindow::onResize()
{
    jovTools::jovView::onResize();
    if (mHtmlView)
        mHtmlView->setRect(getClientRect());
}

void HtmlWindow::listen(ListenerEvent event, void *source)
{
    if (event.isEvent("DeleteFloatingWindows")) {
        dispose();
        return;
    }
    jovTools::jovView::listen(event, source);
}

jovString HtmlWindow::getViewableSaveType()
{
    return "FloatingWindow";
}

void HtmlWindow::dispose()
{
    leaveList();
    auto it = sIdViewMap.find(getViewId());
    if (it != sIdViewMap.end() && it->second == this)
        sIdViewMap.erase(it);
    hide();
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

jovRect HtmlWindow::centredRect(const jovPosition &centre, int width, int height)
{
    const float cx = centre.x;
    const float cy = centre.y;
    return jovRect(cx - float(width / 2), cx + float(width / 2), cy - float(height / 2), cy + float(height / 2));
}

} // namespace vornik
