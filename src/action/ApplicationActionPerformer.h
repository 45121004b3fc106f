#pragma once
// The commands of the application: runs, data holders, files, combo actions, scripts.

#include "action/ActionPerformer.h"
#include "jovTools/events/Broadcaster.h"

namespace vornik {

class ApplicationActionPerformer : public ActionPerformer, public jovTools::Broadcaster
{
public:
    ApplicationActionPerformer();
    ~ApplicationActionPerformer() override;

    const std::vector<const char *> &getActionNames() const override;

    ZylModel::VisibleModel *getModelForAction(Action *action, ZylModel::VisibleModel *callerModel) override;
};

} // namespace vornik
