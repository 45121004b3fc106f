#pragma once
// The commands of the course services and authoring tools.

#include "action/ActionPerformer.h"

namespace vornik {

class FolivantActionPerformer : public ActionPerformer
{
public:
    FolivantActionPerformer();
    ~FolivantActionPerformer() override;

    const std::vector<const char *> &getActionNames() const override;
};

} // namespace vornik
