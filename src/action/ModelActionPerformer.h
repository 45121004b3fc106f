#pragma once
// The commands that change the simulation model.

#include "ActionPerformer.h"

namespace vornik {

class ModelActionPerformer : public ActionPerformer
{
public:
    ModelActionPerformer();
    ~ModelActionPerformer() override;

    const std::vector<const char *> &getActionNames() const override;
};

} // namespace vornik
