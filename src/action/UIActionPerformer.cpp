/*
 * Runs the window and view actions by name and decides what each one reports. performAction reads
 * the "action" argument, answers some names at once, and sends the rest to a handler found either
 * through operationName or through the base class. The result then passes through reportsDone,
 * which can replace it with 0. getModelForAction makes a separate choice from the same argument,
 * either here or in the base class. The performer holds no state but the window-system flag, so
 * its answers depend on that flag, the action and the handlers registered at that moment.
 */
#include "action/UIActionPerformer.h"

#include "action/Action.h"
#include "action/ActionHost.h"
#include "action/ActionManager.h"
#include "action/Commands.h"
#include "jovTools/base/jovGlobals.h"

#include <cstring>

namespace vornik {

namespace {

bool isOneOf(const jovTools::jovString &name, std::initializer_list<const char *> names)
{
    // Compares whole names one by one; a name that matches no candidate falls through to false, so
    // an unlisted action simply gets the ordinary treatment.
    for (const char *candidate : names) {
        if (name == candidate)
            return true;
    }
    return false;
}

// Registered for the interface without anything to carry out.
bool hasNoBranch(const jovTools::jovString &name)
{
    // performAction tests this before it looks for a handler, so these names report 1 even if a
    // handler is registered under one of them.
    return isOneOf(name, {"saveview", "addlandscapelabel", "startcodeblocks", "editsimvaluewithblocks",
                          "editspeciesbehrulewithblocks", "enforcewindowstack"});
}

// Report 0 whatever their handler found.
bool reportsDone(const jovTools::jovString &name)
{
    // Matched against the name the action was called by, not the operation it maps to. A second
    // name therefore needs its own entry here, as "selectmousemode" has beside "setmousemode".
    return isOneOf(name, {"maximizeview",
                          "showmessage",
                          "addbuttonaction",
                          "addshelfaction",
                          "statusmessage",
                          "setbuttonimages",
                          "setmousemode",
                          "selectmousemode",
                          "setspawnspecies",
                          "setsequenceindex",
                          "deleteseqcomprow",
                          "sendseqcompdata",
                          "configurenucleotides",
                          "setinfowindowconfig",
                          "updatedosteppers",
                          "setlandscapedrawscale",
                          "setviewrect",
                          "setslidervalue",
                          "checkforupdates",
                          "clearlinearfit",
                          "pausespeaking",
                          "performactionfrominput",
                          "printview",
                          "playsound",
                          "opencalculator",
                          "openwebinspector",
                          "showsitetraitvalue",
                          "showversioninfo",
                          "configurechoicebuttonitems",
                          "hidefloatingwindows",
                          "raiseview",
                          "enablemenuitem",
                          "promptuser",
                          "toggleloupe",
                          "accessmenu"});
}

// Choose the model "model" names, else the caller's.
bool takesNamedOrCallerModel(const jovTools::jovString &name)
{
    // These names bypass the base class's model choice altogether. Adding a name here means its
    // command's own choice is no longer asked.
    return isOneOf(name, {"addlandscapeimage", "configurenucleotides", "editmodelparameters", "deleteseqcomprow",
                          "deleteselectedindividuals", "landscapecustomevents", "populateselectionrect",
                          "updateparameteredit", "updateparamedit", "createruzozurizu", "showsitetraitvalue",
                          "transplanttosite"});
}

} // namespace

// The flag is copied once, so a later change of gHasGui does not reach a performer that already
// exists.
UIActionPerformer::UIActionPerformer() : jovTools::Listener(nullptr), mWindowSystem(jovGlobals::gHasGui) {}

void UIActionPerformer::listen(ListenerEvent, void *) {}

UIActionPerformer::~UIActionPerformer() = default;

jovTools::jovString UIActionPerformer::operationName(const jovTools::jovString &name)
{
    // Each pair is the second name, then the first name whose handler it runs. The lookup takes
    // one step and is not repeated on its result, so a name on the right must not also stand on
    // the left.
    static const std::pair<const char *, const char *> seconds[] = {
        {"selectmousemode", "setmousemode"},
        {"enablechoicebutton", "enablebutton"},
        {"enablecontrol", "enablebutton"},
        {"updateparamedit", "updateparameteredit"},
        {"shiftgraphbounds", "setgraphbounds"},
        {"setgraphfunctionvalues", "setfunctionvalues"},
        {"enablerenderer", "enablegraphrenderer"},
    };
    for (const auto &second : seconds) {
        if (name == second.first)
            return second.second;
    }
    // A name that is not in the table stands for itself; performAction compares the two to tell
    // whether a second name was used.
    return name;
}

int UIActionPerformer::performAction(Action *action)
{
    // A null action is turned away here too, before its arguments are read.
    if (!mWindowSystem || !action)
        return 1;
    const jovTools::jovString name = action->getArgumentValue("action", true);
    if (hasNoBranch(name))
        return 1;
    // Answered before the handler lookup, so a handler registered under either name is not run
    // from here.
    if (name == "loadflash" || name == "editmodelparameters")
        return 0;
    int result = 1;
    bool ran = false;
    // A second name runs its first name's handler, its own only when the
    // first has none.
    const jovTools::jovString operation = operationName(name);
    // For example, "shiftgraphbounds" becomes "setgraphbounds", whose handler gets the same action
    // object. The "action" argument still reads "shiftgraphbounds", so the handler can tell which
    // of the two was asked for.
    if (!(operation == name)) {
        const Command *command = Commands::find(operation);
        if (command && command->handler) {
            result = command->handler(action);
            // Records that a handler ran, since the result alone cannot show it: 1 is both the
            // starting value and a value a handler may return.
            ran = true;
        }
    }
    if (!ran) {
        // Returning here keeps reportsDone from turning a missing handler into a success:
        // "playsound" without a handler reports 1, with one it reports 0.
        if (!hasHandler(name))
            return 1;
        result = vornik::ActionPerformer::performAction(action);
    }
    // "selectmousemode" gives 0 even if the "setmousemode" handler returned 1, while
    // "shiftgraphbounds" passes on whatever the "setgraphbounds" handler returned.
    return reportsDone(name) ? 0 : result;
}

ZylModel::VisibleModel *UIActionPerformer::getModelForAction(Action *action, ZylModel::VisibleModel *callerModel)
{
    if (!action)
        return nullptr;
    const jovTools::jovString name = action->getArgumentValue("action", true);
    if (takesNamedOrCallerModel(name)) {
        const jovTools::jovString modelId = action->getArgumentValue("model", true);
        // The host is checked as well because the model can only be looked up by id through it. An
        // empty id, no host, or an id the host finds no model for all end in the caller's model,
        // which may itself be null.
        if (!modelId.IsEmpty() && ActionManager::host()) {
            if (ZylModel::VisibleModel *model = ActionManager::host()->getModel(modelId))
                return model;
        }
        return callerModel;
    }
    // Reached by the names outside the list above; the caller's model is passed along for the base
    // class to use or ignore.
    return vornik::ActionPerformer::getModelForAction(action, callerModel);
}

const std::vector<const char *> &UIActionPerformer::getActionNames() const
{
    // Built on the first call and shared by all performers, so the returned reference stays valid.
    // The list must hold the second names and the names answered without a handler too, not just
    // those that have one.
    static const std::vector<const char *> names = {
        "maximizeview",
        "showview",
        "showtextedit",
        "showmessage",
        "advancesmartimage",
        "runsmartimagetimer",
        "activatetab",
        "addlabel",
        "addbuttonaction",
        "addshelfaction",
        "addtab",
        "removetab",
        "statusmessage",
        "loadtabs",
        "savetabs",
        "saveview",
        "setbuttonimages",
        "setmousemode",
        "selectmousemode",
        "setspawnspecies",
        "setscribblecolor",
        "setsequenceindex",
        "deleteseqcomprow",
        "sendmessagetoview",
        "sendseqcompdata",
        "configurenucleotides",
        "createruzozurizu",
        "setinfowindowconfig",
        "enablebutton",
        "enablechoicebutton",
        "enablecontrol",
        "updateparameteredit",
        "updateparamedit",
        "updatedosteppers",
        "simulatebutton",
        "deleteinfowindow",
        "addviewimage",
        "settogglebuttonstate",
        "clearviewimages",
        "clearsequencecomparator",
        "addlandscapeimage",
        "addlandscapelabel",
        "setlandscapedrawscale",
        "setviewrect",
        "setgraphbounds",
        "shiftgraphbounds",
        "setchoiceselection",
        "settextedit",
        "setslidervalue",
        "setfunctionvalues",
        "setgraphfunctionvalues",
        "checkforupdates",
        "cleargraphrendererdata",
        "clearinteractivegraph",
        "clearlinearfit",
        "configuregraphrenderer",
        "enablegraphrenderer",
        "enablerenderer",
        "startcodeblocks",
        "loadflash",
        "copyview",
        "pausespeaking",
        "performactionfrominput",
        "printview",
        "playsound",
        "playbackgraph",
        "makelinearfit",
        "opencalculator",
        "openchisquare",
        "openwebinspector",
        "openwindowatcenter",
        "showgraphscroller",
        "showsitetraitvalue",
        "showversioninfo",
        "speaktext",
        "speakviewtext",
        "editdataset",
        "editmodelparameters",
        "editsimvaluewithblocks",
        "editspeciesbehrulewithblocks",
        "configurechoicebuttonitems",
        "hidefloatingwindows",
        "setbackgroundcolor",
        "moveviewable",
        "raiseview",
        "findoverlappingviews",
        "videoplayback",
        "resetgraph",
        "landscapecustomevents",
        "populateselectionrect",
        "deleteselectedindividuals",
        "measurelandscapearea",
        "measurelandscapeedge",
        "moveselectedindividuals",
        "transplanttosite",
        "closewindow",
        "closeactivewindow",
        "enablemenuitem",
        "configurechart",
        "configuretable",
        "createnote",
        "promptuser",
        "exportdata",
        "enforcewindowstack",
        "showdrawer",
        "createinfoview",
        "deleteview",
        "toggleloupe",
        "selectactiveaudiograph",
        "loadboxarrow",
        "evaluateboxarrow",
        "setdrawerrect",
        "accessmenu",
    };
    return names;
}

} // namespace vornik
