#include "action/ApplicationActionPerformer.h"

#include "action/Action.h"
#include "action/ActionHost.h"
#include "action/ActionManager.h"
#include "action/Script.h"
#include "action/jovComboAction.h"
#include "app/lab/Scene.h"
#include "app/runtime/VornikApp.h"
#include "jovTools/packets/jovDataFormatter.h"
#include "jovTools/values/jovDataHolder.h"
#include "jovTools/base/jovPrompt.h"
#include "jovTools/xml/jovXMLElement.h"

#include <memory>

namespace vornik {

ApplicationActionPerformer::ApplicationActionPerformer() : jovTools::Broadcaster(jovTools::BroadcastTarget(3))
{
    // Broadcasts the event named by "eventid" with every other argument of the
    // action, evaluated, for the model named by "model" or for all models.
    registerHandler("broadcastmessage", [this](Action *action) {
        std::map<jovTools::jovString, jovTools::jovString> args;
        for (const jovTools::jovString &key : action->getArguments()) {
            if (!(key == "eventid"))
                args[key] = action->getArgumentValue(key, true);
        }
        jovTools::jovString model = action->getArgumentValue("model", true);
        if (model.IsEmpty())
            model = "ALL_MODELS";
        broadcast(action->getArgumentValue("eventid", true), model, args, jovTools::BroadcastTarget(0));
        return 0;
    });
    registerHandler("comboaction", [](Action *action) {
        jovTools::jovComboAction *combo = jovTools::jovComboAction::getComboAction(action->getArgumentValue("id", true));
        if (!combo)
            return 1;
        ActionManager::DoComboAction(combo, action);
        return 0;
    });
    registerHandler("setcombolifespan", [](Action *action) {
        const jovTools::jovString lifespan = action->getArgumentValue("lifespan", true);
        if (!lifespan.IsEmpty())
            jovTools::jovComboAction::sComboLifespan = static_cast<int>(lifespan.ToLong(nullptr));
        return 0;
    });
    registerHandler("deletecomboaction", [](Action *action) {
        jovTools::jovComboAction::deleteComboAction(action->getArgumentValue("id", true));
        return 0;
    });
    // Runs a script read from a file: the root element, or its first "Script"
    // or "ComboAction" child.
    registerHandler("runscriptfromfile", [](Action *action) {
        const bool noAlerts = action->getArgumentValue("noalerts", true).ToBool(nullptr);
        if (ActionManager::sComboRunning) {
            if (noAlerts)
                return 1;
            jovTools::jovPrompt::alert("Script in Progress",
                                       "Please wait until the current script is finished before starting a new one");
            return 1;
        }
        const jovTools::jovString file = action->getArgumentValue("file", true);
        std::unique_ptr<jovTools::jovXMLElement> root(
            file.IsEmpty() ? nullptr : jovTools::jovXMLElement::createFromFile(file, false, false));
        jovTools::jovXMLElement *element = root.get();
        if (element && !(element->getName() == "Script") && !(element->getName() == "ComboAction")) {
            jovTools::jovXMLElement *child = element->getFirstChild("Script", "", "", false, false);
            element = child ? child : element->getFirstChild("ComboAction", "", "", false, false);
        }
        if (!element) {
            if (!noAlerts)
                jovTools::jovPrompt::alert("Script Load Error", jovTools::jovString("Unable to read the script ") + file);
            return 1;
        }
        auto *script = new Script(element);
        if (action->getArgumentValue("quitwhendone", true).ToBool(nullptr))
            script->appendTemplateAction(Action::actionFromUrl("action=quit"));
        if (ActionHost *host = ActionManager::host())
            host->stopSimulation(host->getModel(script->getModelId()));
        ActionManager::DoComboAction(script, action);
        return 0;
    });
    // Asks every listener whether quitting may go ahead, then quits.
    registerHandler("quit", [](Action *) {
        jovTools::jovDataHolder::setDataHolderValue("CancelQuitEvent", "false", "");
        jovTools::Broadcaster::Broadcast("AboutToQuit", "ALL_MODELS", ListenerEventArgs(),
                                         jovTools::BROADCAST_DEFAULT_TARGET);
        const jovTools::jovString cancel = jovTools::jovDataHolder::getDataHolderValue("CancelQuitEvent", "");
        if (!cancel.ToBool(nullptr) && VornikApp::app)
            VornikApp::app->quitApp();
        return 0;
    });
    registerHandler("loadexperiment", [](Action *action) {
        if (!VornikApp::app)
            return 1;
        VornikApp::app->loadModule(action->getArgumentValue("lab", true), action->getArgumentValue("experiment", true),
                                   action->getArgumentValue("scene", true),
                                   action->getArgumentValue("reloadwarning", true).ToBool(nullptr));
        return 0;
    });
    // Moves to a scene by id or by one of the navigation targets.
    registerHandler("gotoscene", [](Action *action) {
        return Scene::goToScene(action->getArgumentValue("scene", true)) ? 0 : 1;
    });
    // Writes the data of the formatter registered under "id".
    registerHandler("writeoutputlog", [](Action *action) {
        jovTools::jovDataFormatter *formatter =
            jovTools::jovDataFormatter::getDataFormatter(action->getArgumentValue("id", true));
        if (!formatter)
            return 1;
        formatter->writeFormatterData();
        return 0;
    });
    registerHandler("killactivescript", [](Action *action) {
        ActionManager::KillActiveScript(action->getArgumentValue("model", true));
        return 0;
    });
}

ZylModel::VisibleModel *ApplicationActionPerformer::getModelForAction(Action *action,
                                                                     ZylModel::VisibleModel *callerModel)
{
    if (!action)
        return nullptr;
    const jovTools::jovString name = action->getArgumentValue("action", true);
    if (name == "runsimulation") {
        const jovTools::jovString id = action->getArgumentValue("model", true);
        if (!id.IsEmpty() && ActionManager::host()) {
            if (ZylModel::VisibleModel *model = ActionManager::host()->getModel(id))
                return model;
        }
        return callerModel;
    }
    if (name == "comboaction") {
        jovTools::jovComboAction *combo = jovTools::jovComboAction::getComboAction(action->getArgumentValue("id", true));
        return combo ? ActionManager::GetModelForActions(combo->getTemplateActions(), callerModel) : nullptr;
    }
    return nullptr;
}

ApplicationActionPerformer::~ApplicationActionPerformer() = default;

const std::vector<const char *> &ApplicationActionPerformer::getActionNames() const
{
    static const std::vector<const char *> names = {
        "runsimulation",
        "fileexists",
        "editwithcodeblocks",
        "comboaction",
        "setdataholdervalue",
        "setdataholder",
        "setdh",
        "setproperty",
        "setapplicationsetting",
        "dataholdermath",
        "senddata",
        "configuretimer",
        "quit",
        "docalc",
        "enableoutputlog",
        "writeoutputlog",
        "addlogmessage",
        "clearoutputlog",
        "deleteoutputlog",
        "deletecomboaction",
        "deletefile",
        "createdir",
        "deletemodule",
        "runscriptfromfile",
        "killactivescript",
        "broadcastmessage",
        "openfile",
        "gotoscene",
        "sendtoclipboard",
        "setcombolifespan",
        "setsimvalue",
        "blockmainthread",
        "test",
        "xslt",
        "textfile",
        "copy",
        "cut",
        "paste",
        "zip",
        "clouddata",
        "loadexperiment",
        "selectdata",
        "setsplashmessage",
        "clearwebstorage",
        "downloadrackspacecontainer",
        "regexp",
        "xmlvalue",
        "runprocess",
        "loop",
        "reinitializeapplication",
        "clearapplicationsettings",
        "debugprint",
        "networkcheck",
    };
    return names;
}

} // namespace vornik
