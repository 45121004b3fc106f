/*
 * Keeps an untouched source image and a scaled copy of it. Setting the rectangle makes the copy
 * anew, and drawing only paints that copy, so a new source appears once fitImageToView has run.
 */
#include "jovTools/ui/jovLoupeView.h"

#include "jovTools/ui/jovGraphicsTool.h"

#include <QPainter>

namespace jovTools {

jovLoupeView::jovLoupeView(jovViewable *parent, jovGraphicsTool *tool, const QImage *image)
    : jovView(parent, tool, true)
{
    addViewableType("jovLoupeView");
    if (image)
        mSource = *image;
}

jovLoupeView::~jovLoupeView() = default;

void jovLoupeView::draw()
{
    jovView::draw();
    jovGraphicsTool *tool = getDrawTool();
    QPainter *painter = tool ? tool->getPainter() : nullptr;
    if (painter && !mShown.isNull())
        painter->drawImage(0, 0, mShown);
}

void jovLoupeView::setRect(jovRect rect)
{
    rect.checkBounds();
    jovView::setRect(rect);
    fitImageToView();
}

void jovLoupeView::fitImageToView()
{
    const jovRect client = getClientRect();
    const int w = int(client.width());
    const int h = int(client.height());
    // With no source or no client area, the old picture is dropped, so draw has no image left to
    // paint.
    if (mSource.isNull() || w <= 0 || h <= 0) {
        mShown = QImage();
        return;
    }
    // A 400 by 200 source in a 100 by 100 view becomes 100 by 50.
    mShown = mSource.scaled(w, h, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    updateViewable();
}

void jovLoupeView::shrinkViewToImage()
{
    const jovRect client = getClientRect();
    const int w = int(client.width()) > mShown.width() ? mShown.width() : int(client.width());
    const int h = int(client.height()) > mShown.height() ? mShown.height() : int(client.height());
    setGeometry(0, 0, w, h);
}

} // namespace jovTools
