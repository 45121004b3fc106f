#include "ui/access/KeyboardAndSoundConnection.h"

#include "app/lab/LabParts.h"
#include "app/runtime/AppServices.h"
#include "jovTools/xml/jovXMLElement.h"
#include "ui/access/AudioGraph.h"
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

    LabParts::add({laborder::AudioGraphs, "audio graphs", true, [](LabContext &) { AudioGraph::clearAudioGraphs(); },
                   {}});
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
    LabParts::add({laborder::AudibleMenu, "audible menu", true, {},
                   [](LabContext &) { AudioGraph::configureAudibleMenu(MainFrame::existingFrame()); }});

    InterfaceLoader::registerView("AudioGraph", [](InterfaceLoader &loader, jovXMLElement *element) {
        return static_cast<jovViewable *>(new AudioGraph(
            loader.getParent(), static_cast<jovTools::jovGraphicsTool *>(loader.getDrawTool()), element));
    });
    InterfaceLoader::registerView("NavigationMenuWindow", [](InterfaceLoader &loader, jovXMLElement *element) {
        return static_cast<jovViewable *>(new NavigationMenuWindow(
            MainFrame::getMainFrame(), static_cast<jovTools::jovGraphicsTool *>(loader.getDrawTool()), element));
    });

    MainFrame::extensions().configureAudibleMenu = [](MainFrame *frame) { AudioGraph::configureAudibleMenu(frame); };

}

void uninstallKeyboardAndSound()
{
    appServices().createKeystrokeHandler = nullptr;
    for (const char *name : {"audio graphs", "keystrokes", "audible menu"})
        LabParts::remove(name);
    InterfaceLoader::unregisterView("AudioGraph");
    InterfaceLoader::unregisterView("NavigationMenuWindow");
    MainFrame::extensions().configureAudibleMenu = nullptr;
    AudioGraph::releaseAudibleMenu();
    AudioGraph::clearAudioGraphs();
}

} // namespace vornik
