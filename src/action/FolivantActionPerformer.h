#pragma once
// The commands of the course services and authoring tools: instrumentation
// uploads, REST logs, local user data and single steps of chapter
// preparation. The code that implements each registers its row in Commands.
//
// Its dispatch knows two more names than the action manager routes to it:
// "downloadchapter", which does nothing, and "cancelrestcalls", answered only
// when the action is handed to a performer directly. A name its dispatch does
// not know yields 0 and does nothing. None of its actions needs a model: the
// caller's model is kept.

#include "action/ActionPerformer.h"

namespace vornik {

class FolivantActionPerformer : public ActionPerformer
{
public:
    FolivantActionPerformer();
    ~FolivantActionPerformer() override;

    int performAction(Action *action) override;
    ZylModel::VisibleModel *getModelForAction(Action *action, ZylModel::VisibleModel *callerModel) override;
    const std::vector<const char *> &getActionNames() const override;
};

} // namespace vornik
