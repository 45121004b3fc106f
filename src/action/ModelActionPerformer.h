#pragma once
// The commands that change the simulation model.

#include "action/ActionPerformer.h"

namespace vornik {

class ModelActionPerformer : public ActionPerformer
{
public:
    ModelActionPerformer();
    ~ModelActionPerformer() override;

    const std::vector<const char *> &getActionNames() const override;
};

} // namespace vornik
