/*
 * Shows an image, or a view rendered to one, in a floating window cut to the size of the fitted
 * picture. Both showEnlargedView forms lead to showImageInLoupe, which builds the window with its
 * own tool, fits the picture and then shrinks the window around it.
 */
#include "ui/shell/FloatingLoupe.h"

#include "jovTools/ui/jovGraphicsTool.h"
#include "jovTools/ui/jovLoupeView.h"
#include "jovTools/ui/jovView.h"
#include "ui/landscape/DrawTool.h"
#include "ui/shell/MainFrame.h"

#include <QImage>
#include <QPixmap>

namespace vornik {

using jovTools::jovPosition;
using jovTools::jovRect;

FloatingLoupe::FloatingLoupe(jovTools::jovViewable *parent, std::unique_ptr<DrawTool> tool)
    : FloatingWindow(parent, tool.get(), nullptr), mTool(std::move(tool))
{
    setWindowStyle(StyleCloseButton | StyleTool);
    mLoupeView = new jovTools::jovLoupeView(this, getDrawTool(), nullptr);
}

FloatingLoupe::~FloatingLoupe()
{
    // The views let go of the tool before it goes.
    delete mLoupeView;
    mLoupeView = nullptr;
    // Members are destroyed before the base class, so without this the base destructor would still
    // hold a pointer to a freed tool.
    setDrawTool(nullptr);
    mTool.reset();
}

void FloatingLoupe::setRect(jovRect rect)
{
    rect.checkBounds();
    FloatingWindow::setRect(rect);
    // Null until the constructor's last step, and again once the destructor has deleted the view.
    if (mLoupeView)
        mLoupeView->setRect(getClientRect());
}

FloatingLoupe *FloatingLoupe::showImageInLoupe(const QImage &image, const jovRect &rect)
{
    // A tool of the loupe's own, made without taking the global place.
    auto *loupe = new FloatingLoupe(MainFrame::getMainFrame(), std::make_unique<DrawTool>(false));
    // The wanted rectangle comes first because it bounds the fit; the window takes the shrunken
    // view's size only afterwards.
    loupe->setGeometry(int(rect.minPoint.x), int(rect.minPoint.y), int(rect.maxPoint.x - rect.minPoint.x),
                       int(rect.maxPoint.y - rect.minPoint.y));
    jovTools::jovLoupeView *view = loupe->mLoupeView;
    view->setSourceImage(image);
    view->setGeometry(0, 0, loupe->width(), loupe->height());
    view->fitImageToView();
    view->shrinkViewToImage();
    loupe->setGeometry(0, 0, view->width(), view->height());
    loupe->centerWindowOnScreen();
    loupe->showViewable(true);
    return loupe;
}

FloatingLoupe *FloatingLoupe::showEnlargedView(jovTools::jovView *view, const jovPosition &screenSize)
{
    if (!view)
        return nullptr;
    // Takes ownership of the rendered pixmap; a null one becomes an empty image.
    std::unique_ptr<QPixmap> picture(view->renderToPixmap());
    const QImage image = picture ? picture->toImage() : QImage();
    // A 1920 by 1080 screen gives 20 to 1900 and 20 to 1060, so 1880 by 1040.
    return showImageInLoupe(image, jovRect(20.0f, screenSize.x - 20.0f, 20.0f, screenSize.y - 20.0f));
}

bool FloatingLoupe::showEnlargedView(jovTools::jovView *view)
{
    showEnlargedView(view, jovTools::jovGraphicsTool::getScreenSize());
    return true;
}

} // namespace vornik
