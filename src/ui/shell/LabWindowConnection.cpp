/*
 * Hands the program the callbacks through which it reaches the lab window: view makers, the
 * builder of panel children, two application services, steps of a lab load and a release at quit.
 * Installation only stores them; window and drawing tool are looked up when a callback runs.
 * Callbacks that call getMainFrame or show and hide the window ask windowSystem() first, so a
 * program run without widgets passes through them without a window. The load steps share the
 * LabContext, from which they take title, description roots and files, and in which the views step
 * leaves whether a main panel was missing.
 */
#include "ui/shell/LabWindowConnection.h"

#include "app/lab/LabParts.h"
#include "app/runtime/AppServices.h"
#include "app/runtime/QuitReleases.h"
#include "jovTools/ui/AbstractInterfacePanel.h"
#include "jovTools/ui/jovButton.h"
#include "jovTools/ui/jovView.h"
#include "jovTools/ui/jovViewable.h"
#include "ui/controls/LabControlsConnection.h"
#include "ui/landscape/DrawTool.h"
#include "ui/shell/InterfaceLoader.h"
#include "ui/shell/InterfacePanel.h"
#include "ui/shell/MainFrame.h"
#include "ui/shell/TabView.h"

#include <QApplication>

namespace vornik {

using jovTools::jovViewable;
using jovTools::jovXMLElement;

namespace {

bool windowSystem()
{
    // Widgets need a QApplication. The cast gives null for a plain QCoreApplication or
    // QGuiApplication, and also when no application object exists.
    return qobject_cast<QApplication *>(QCoreApplication::instance()) != nullptr;
}

jovViewable *makeButton(InterfaceLoader &loader, jovXMLElement *element)
{
    return new Button(loader.getParent(), loader.getDrawTool(), nullptr, element);
}

} // namespace

// Registering a name again replaces its maker, so the rows set directly here stay the same if this
// runs twice.
void registerInterfaceViews()
{
    InterfaceLoader::registerView("InterfacePanel", [](InterfaceLoader &loader, jovXMLElement *element) {
        return static_cast<jovViewable *>(new InterfacePanel(loader.getParent(), loader.getDrawTool(), element));
    });
    // Both names share one maker, so the class made does not depend on which of them the element
    // bears.
    InterfaceLoader::registerView("ActionButton", &makeButton);
    InterfaceLoader::registerView("Button", &makeButton);
    InterfaceLoader::registerView("FixedAspectView", [](InterfaceLoader &loader, jovXMLElement *element) {
        return static_cast<jovViewable *>(new FixedAspectView(loader.getParent(), loader.getDrawTool(), element));
    });
    InterfaceLoader::registerView("TabView", [](InterfaceLoader &loader, jovXMLElement *element) {
        return static_cast<jovViewable *>(new TabView(loader.getParent(), loader.getDrawTool(), element));
    });
    registerControlViews();
}

void installLabWindow()
{
    registerInterfaceViews();
    installLabControls();
    AbstractInterfacePanel::setChildBuilder([](jovViewable *parent, jovXMLElement *element) {
        // A loader serves one parent, so each call makes its own for the panel being filled. The
        // empty name list means every child, and the count returned is of those that made a view.
        // A nested panel comes back here for its own children while the outer call is still
        // running.
        InterfaceLoader loader(parent, DrawTool::getDrawTool());
        return loader.loadViewables(element, {});
    });

    appServices().mainWindow = []() -> QWidget * { return windowSystem() ? MainFrame::getMainFrame() : nullptr; };
    appServices().showStatusMessage = [](const jovTools::jovString &message, int milliseconds) {
        // False tells the caller that no window took the message.
        if (!windowSystem())
            return false;
        MainFrame::getMainFrame()->setStatusMessage(message, milliseconds);
        return true;
    };

    LabParts::add({laborder::MainWindowHidden, "main window hidden", true, {}, [](LabContext &) {
                       if (windowSystem())
                           MainFrame::Show(false);
                   }});
    LabParts::add({laborder::WindowTitleShown, "window title", true, {}, [](LabContext &lab) {
                       if (!windowSystem())
                           return;
                       MainFrame *frame = MainFrame::getMainFrame();
                       frame->setTitle(lab.windowTitle);
                       frame->initStatusBar();
                   }});
    LabParts::add({laborder::ViewRegistry, "view registry", true,
                   [](LabContext &) {
                       // Clearing must come first: it forgets every entry, the window's too, and
                       // in the other order "MainWindow" could not be found afterwards. A frame
                       // that does not exist yet is simply not entered.
                       jovViewable::clearViewables();
                       if (MainFrame *frame = MainFrame::existingFrame())
                           jovViewable::registerViewable("MainWindow", frame, false);
                   },
                   {}});
    LabParts::add({laborder::Views, "views", true, {}, [](LabContext &lab) {
                       if (!windowSystem())
                           return;
                       // Where a file of the description did not read, the main
                       // panel may have stood in it: that file's alert says why
                       // the window stays empty, and no second alert says that
                       // the panel is missing.
                       if (lab.descriptionIncomplete && !MainFrame::getMainPanelElement(lab.roots, nullptr)) {
                           // The flag is still set, so that later steps can tell that the lab has
                           // no main panel although loadInterfaceObjects was not called.
                           lab.noMainPanel = true;
                           return;
                       }
                       // Reached when the description was read completely, or when a main panel
                       // was found in spite of a file that failed. The flag is the negated result,
                       // so a load that returns false counts as a missing main panel.
                       lab.noMainPanel = !MainFrame::getMainFrame()->loadInterfaceObjects(lab.roots, lab.files);
                   }});
    LabParts::add({laborder::MainWindowShown, "main window shown", true, {}, [](LabContext &) {
                       if (!windowSystem())
                           return;
                       MainFrame *frame = MainFrame::getMainFrame();
                       frame->show();
                       // Showing a window that is already visible does not bring it forward;
                       // raising it puts it above the others.
                       frame->raise();
                   }});

    // The drawing tool is deleted at quit while the views live on until the
    // program ends: the window's, and those out of it, such as a main panel a
    // lab load set aside that goes only when the event loop has ended. They
    // let go of it first.
    QuitReleases::add(quitorder::DrawTool - 10, "lab window views", [] {
        // The test also fails once the application object is gone, when there are no widgets left
        // to ask for.
        if (!windowSystem())
            return;
        // The list covers every widget of the application, hidden and parentless ones included, so
        // views outside the main window are reached too. The cast skips widgets that are not drawn
        // views.
        for (QWidget *widget : QApplication::allWidgets()) {
            if (auto *view = qobject_cast<jovTools::jovView *>(widget))
                view->setDrawTool(nullptr);
        }
    });
}

} // namespace vornik
