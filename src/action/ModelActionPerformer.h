#pragma once
// The commands that change the simulation model. Every action first finds its
// model by its "model" argument (empty or beginning "default" in any case: the
// default model): none answers 1, a model in the middle of a step answers 2,
// and only then the command's handler runs. A handler that meets the engine's
// exception (an operation the model does not provide) answers 1.

#include "action/ActionPerformer.h"

namespace vornik {

class ModelActionPerformer : public ActionPerformer
{
public:
    ModelActionPerformer();
    ~ModelActionPerformer() override;

    int performAction(Action *action) override;
    // The model named by "model" when the registry knows it, else the caller's.
    ZylModel::VisibleModel *getModelForAction(Action *action, ZylModel::VisibleModel *callerModel) override;

    const std::vector<const char *> &getActionNames() const override;
};

} // namespace vornik
