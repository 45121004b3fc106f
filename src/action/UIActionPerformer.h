#pragma once
// The commands of the lab window and its views: the 112 names of the
// interface. Each name reaches the handler that the code implementing it
// registered in Commands; a name whose handler has not been registered (yet)
// reports 1. The performer itself fixes what some names report, runs the
// second names of an operation through the first name's handler, and chooses
// the model of the actions that name one.

#include "action/ActionPerformer.h"
#include "jovTools/events/Listener.h"

namespace vornik {

class UIActionPerformer : public ActionPerformer, public jovTools::Listener
{
public:
    UIActionPerformer();
    // Ignores every event ("WindowStackUpdated" included).
    void listen(ListenerEvent event, void *source) override;
    ~UIActionPerformer() override;

    // 1 at once without a window system (when the performer was made). Names registered without a branch
    // report 1; "loadflash" and "editmodelparameters" do nothing and report
    // 0. A second name of an operation ("selectmousemode", "shiftgraphbounds",
    // "updateparamedit", ...) runs the handler of its first name. Names whose
    // result the interface fixes report 0 once their handler ran; the others
    // report what their handler reports, 1 without a handler.
    int performAction(Action *action) override;
    // For the names that act on a model's individuals or values (the
    // landscape, parameter and lab tool names): the model "model" names,
    // else the caller's. Every other name: its command's model choice
    // ("setgraphfunctionvalues", "updatedosteppers", ...), null without one.
    ZylModel::VisibleModel *getModelForAction(Action *action, ZylModel::VisibleModel *callerModel) override;

    const std::vector<const char *> &getActionNames() const override;

    // The name whose handler a name runs (the name itself for most).
    static jovTools::jovString operationName(const jovTools::jovString &name);

private:
    bool mWindowSystem;
};

} // namespace vornik
