/*
 * Supplies the list of action names this performer answers to, and nothing else: the handlers are
 * bound to names separately, in registerApplicationActions, so a name added here gains no
 * behaviour by itself.
 */
#include "action/ApplicationActionPerformer.h"

namespace vornik {

ApplicationActionPerformer::ApplicationActionPerformer() = default;

ApplicationActionPerformer::~ApplicationActionPerformer() = default;

// Several names can share one handler: setdh, setproperty and setapplicationsetting all run
// actSetDataHolderValue, which compares the action's name to choose where the value is stored, so
// those spellings must match in both places.
const std::vector<const char *> &ApplicationActionPerformer::getActionNames() const
{
    // Built once, on the first call, and shared by all instances; being static, it keeps the
    // returned reference valid after the call.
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
