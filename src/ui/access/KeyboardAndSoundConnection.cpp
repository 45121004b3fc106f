#include "ui/access/KeyboardAndSoundConnection.h"

#include "app/lab/LabParts.h"
#include "app/runtime/AppServices.h"
#include "jovTools/xml/jovXMLElement.h"
#include "ui/access/KeystrokeHandler.h"
#include "ui/access/NavigationMenuWindow.h"
#include "ui/landscape/DrawTool.h"
#include "ui/shell/InterfaceLoader.h"
#include "ui/shell/MainFrame.h"

using jovTools::jovViewable;
using jovTools::jovXMLElement;

namespace vornik {

void installKeyboardAndSound()
{
    appServices().createKeystrokeHandler = [](QObject *parent) -> QObject * { return new KeystrokeHandler(parent); };

    LabParts::add({laborder::Keystrokes, "keystrokes", true,
                   [](LabContext &) {
                       if (KeystrokeHandler *handler = KeystrokeHandler::instance())
                           handler->clear();
                   },
                   [](LabContext &lab) {
                       if (KeystrokeHandler *handler = KeystrokeHandler::instance()) {
                           for (jovXMLElement *root : lab.roots)
                               handler->loadActions(root);
                       }
                   }});
    InterfaceLoader::registerView("NavigationMenuWindow", [](InterfaceLoader &loader, jovXMLElement *element) {
        return static_cast<jovViewable *>(new NavigationMenuWindow(
            MainFrame::getMainFrame(), static_cast<jovTools::jovGraphicsTool *>(loader.getDrawTool()), element));
    });
}

void uninstallKeyboardAndSound()
{
    appServices().createKeystrokeHandler = nullptr;
    LabParts::remove("keystrokes");
    InterfaceLoader::unregisterView("NavigationMenuWindow");
}

} // namespace vornik
