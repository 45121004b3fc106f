#include "action/UIActionPerformer.h"

#include "action/Action.h"
#include "action/ActionHost.h"
#include "action/ActionManager.h"
#include "app/runtime/AppServices.h"
#include "data/DoStepper.h"

#include <QMainWindow>
#include <QStatusBar>

namespace vornik {

UIActionPerformer::UIActionPerformer() : jovTools::Listener(nullptr)
{
    // Shows a message in the main window's status bar for "time" seconds (5 by default).
    registerHandler("statusmessage", [](Action *action) {
        QWidget *window = appServices().mainWindow ? appServices().mainWindow() : nullptr;
        auto *main = qobject_cast<QMainWindow *>(window);
        if (!main)
            return 1;
        const jovTools::jovString time = action->getArgumentValue("time", true);
        const double seconds = time.IsEmpty() ? 5.0 : time.ToDouble(nullptr);
        main->statusBar()->showMessage(action->getArgumentValue("message", true).toQString(),
                                       static_cast<int>(seconds * 1000));
        return 0;
    });
    // Updates or redraws the do-steppers: all of them, those of one model, or one by id.
    registerHandler("updatedosteppers", [](Action *action) {
        const jovTools::jovString redrawOnly = action->getArgumentValue("redrawonly", true);
        if (redrawOnly.GetChar(0) == 'T' || redrawOnly.GetChar(0) == 't') {
            DoStepper::RedrawDoSteppers();
            return 0;
        }
        const jovTools::jovString stepper = action->getArgumentValue("stepper", true);
        if (!stepper.IsEmpty()) {
            DoStepper::UpdateDoStepperWithId(stepper, nullptr);
            return 0;
        }
        ZylModel::VisibleModel *model = nullptr;
        const jovTools::jovString modelId = action->getArgumentValue("model", true);
        if (!modelId.IsEmpty() && ActionManager::host())
            model = ActionManager::host()->getModel(modelId);
        DoStepper::UpdateDoSteppers(model, DoStepper::GetDoStepperWithId(action->getArgumentValue("ignored", true)));
        return 0;
    });
}

void UIActionPerformer::listen(ListenerEvent, void *) {}

UIActionPerformer::~UIActionPerformer() = default;

const std::vector<const char *> &UIActionPerformer::getActionNames() const
{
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
        "loadboxarrow",
        "evaluateboxarrow",
        "setdrawerrect",
        "accessmenu",
    };
    return names;
}

} // namespace vornik
