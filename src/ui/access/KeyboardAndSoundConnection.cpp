#include "ui/access/KeyboardAndSoundConnection.h"

#include "app/lab/LabParts.h"
#include "app/runtime/AppServices.h"
#include "jovTools/xml/jovXMLElement.h"
#include "ui/access/KeystrokeHandler.h"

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
}

void uninstallKeyboardAndSound()
{
    appServices().createKeystrokeHandler = nullptr;
    LabParts::remove("keystrokes");
}

} // namespace vornik
