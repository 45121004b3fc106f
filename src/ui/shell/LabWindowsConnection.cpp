/*
 * Supplies the makers for container elements and the callbacks by which views, lab loads and scene
 * changes open or close windows. Most makers build one view under the loader's parent; the
 * scrollable shelf nests two, and the floating window goes under the main window instead.
 * Installation fills the table and the callback fields, and the windows themselves are made only
 * when a callback runs.
 */
#include "ui/shell/LabWindowsConnection.h"

#include "ui/shell/DrawerCovers.h"

#include "app/lab/LabParts.h"
#include "app/lab/SceneServices.h"
#include "jovTools/ui/jovScrollArea.h"
#include "jovTools/ui/jovShelf.h"
#include "jovTools/ui/jovView.h"
#include "jovTools/xml/jovXMLElement.h"
#include "ui/landscape/DrawTool.h"
#include "ui/shell/Drawer.h"
#include "ui/shell/FloatingLoupe.h"
#include "ui/shell/FloatingWindow.h"
#include "ui/shell/ImageView.h"
#include "ui/shell/InterfaceLoader.h"
#include "ui/shell/MainFrame.h"
#include "ui/shell/StatConfiguredSmartImage.h"

#include <QApplication>

#include <memory>

namespace vornik {

using jovTools::jovString;
using jovTools::jovViewable;
using jovTools::jovXMLElement;

namespace {

bool windowSystemRunning()
{
    return qobject_cast<QApplication *>(QCoreApplication::instance()) != nullptr;
}

// A scroll area "<id>-scrollparent" holding the shelf "<id>" as its target.
jovViewable *makeScrollableShelf(InterfaceLoader &loader, jovXMLElement *element)
{
    // The scroll area needs another ViewId than the shelf, so it is renamed on a copy; the shelf
    // is built from the unchanged element. For "Tools" the area becomes "Tools-scrollparent" and
    // the shelf stays "Tools".
    std::unique_ptr<jovXMLElement> areaElement(jovXMLElement::clone(element));
    const jovString id = element->getChildValue("ViewId");
    if (jovXMLElement *viewId = areaElement->getFirstChild("ViewId"))
        viewId->setValue(id + "-scrollparent");
    else
        areaElement->addElement(new jovXMLElement(jovString("ViewId"), id + "-scrollparent"));
    // The area has to exist first because its viewport is the shelf's parent. The two are then
    // linked both ways: the shelf learns its area, and the area learns what it scrolls.
    auto *area = new jovTools::jovScrollArea(loader.getParent(), loader.getDrawTool(), areaElement.get(), nullptr);
    auto *shelf = new jovTools::jovShelf(area->getViewport(), loader.getDrawTool(), element);
    shelf->setParentScrollArea(area);
    area->setTarget(shelf);
    // The caller gets the outer view; the shelf is reached through it or by its own ViewId.
    return area;
}

} // namespace

void registerContainerViews()
{
    InterfaceLoader::registerView("Shelf", [](InterfaceLoader &loader, jovXMLElement *element) {
        return static_cast<jovViewable *>(new jovTools::jovShelf(loader.getParent(), loader.getDrawTool(), element));
    });
    InterfaceLoader::registerView("ScrollableShelf", &makeScrollableShelf);
    InterfaceLoader::registerView("Drawer", [](InterfaceLoader &loader, jovXMLElement *element) {
        return static_cast<jovViewable *>(new Drawer(loader.getParent(), loader.getDrawTool(), element));
    });
    InterfaceLoader::registerView("FloatingWindow", [](InterfaceLoader &loader, jovXMLElement *element) {
        // The main window is looked up when the element is loaded, not at registration. The
        // loader's parent is passed over, but its drawing tool is still used.
        return static_cast<jovViewable *>(new FloatingWindow(MainFrame::getMainFrame(), loader.getDrawTool(), element));
    });
    InterfaceLoader::registerView("ImageView", [](InterfaceLoader &loader, jovXMLElement *element) {
        return static_cast<jovViewable *>(new ImageView(loader.getParent(), loader.getDrawTool(), element));
    });
}

void installLabWindows()
{
    registerContainerViews();
    installDrawerCovers();
    // jovView calls these fields without having to know the classes behind them. Each holds a
    // single function, so a later assignment replaces this one.
    jovTools::jovView::extensions().makeStatConfiguredSmartImage = [](jovTools::jovView *view,
                                                                      jovXMLElement *element) {
        return static_cast<jovTools::jovSmartImage *>(new StatConfiguredSmartImage(view, element));
    };
    jovTools::jovView::extensions().showEnlargedView = [](jovTools::jovView *view) {
        FloatingLoupe::showEnlargedView(view);
    };
    // Only the first function is given, the one "view registry" uses for emptying: this part
    // closes windows and builds none.
    LabParts::add({laborder::FloatingWindows, "floating windows", true,
                   [](LabContext &) { FloatingWindow::DeleteFloatingWindows(); }, {}});
    sceneServices().createBlinkWindow = [] {
        // Without a window system the scene change goes on with no blink window, and the main
        // window is not asked for.
        if (windowSystemRunning())
            BlinkWindow::createBlinkWindow(MainFrame::getMainFrame());
    };
}

} // namespace vornik
