#include "ApplicationActionPerformer.h"

#include "Action.h"
#include "ActionHost.h"
#include "ActionManager.h"

namespace vornik {

ApplicationActionPerformer::ComboModelChooser ApplicationActionPerformer::sComboModelChooser = nullptr;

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
    if (name == "comboaction" && sComboModelChooser)
        return sComboModelChooser(action, callerModel);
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
