#include "app/runtime/ApplicationCommands.h"

#include "action/Action.h"
#include "action/Commands.h"
#include "app/lab/Scene.h"
#include "app/runtime/AppServices.h"
#include "app/runtime/VornikApp.h"
#include "jovTools/events/Broadcaster.h"
#include "jovTools/values/jovDataHolder.h"

#include <QMainWindow>
#include <QStatusBar>

namespace vornik {

void registerApplicationCommands()
{
    Commands::add({
        // Asks every listener whether quitting may go ahead, then quits.
        {"quit", [](Action *) {
            jovTools::jovDataHolder::setDataHolderValue("CancelQuitEvent", "false", "");
            jovTools::Broadcaster::Broadcast("AboutToQuit", "ALL_MODELS", ListenerEventArgs(),
                                             jovTools::BROADCAST_DEFAULT_TARGET);
            const jovTools::jovString cancel = jovTools::jovDataHolder::getDataHolderValue("CancelQuitEvent", "");
            if (!cancel.ToBool(nullptr) && VornikApp::app)
                VornikApp::app->quitApp();
            return 0;
        }},
        {"loadexperiment", [](Action *action) {
            if (!VornikApp::app)
                return 1;
            VornikApp::app->loadModule(action->getArgumentValue("lab", true), action->getArgumentValue("experiment", true),
                                       action->getArgumentValue("scene", true),
                                       action->getArgumentValue("reloadwarning", true).ToBool(nullptr));
            return 0;
        }},
        // Moves to a scene by id or by one of the navigation targets.
        {"gotoscene", [](Action *action) {
            return Scene::goToScene(action->getArgumentValue("scene", true)) ? 0 : 1;
        }},
        // Shows a message in the main window's status bar for "time" seconds (5 by default).
        {"statusmessage", [](Action *action) {
            QWidget *window = appServices().mainWindow ? appServices().mainWindow() : nullptr;
            auto *main = qobject_cast<QMainWindow *>(window);
            if (!main)
                return 1;
            const jovTools::jovString time = action->getArgumentValue("time", true);
            const double seconds = time.IsEmpty() ? 5.0 : time.ToDouble(nullptr);
            main->statusBar()->showMessage(action->getArgumentValue("message", true).toQString(),
                                           static_cast<int>(seconds * 1000));
            return 0;
        }},
    });
}

} // namespace vornik
