#pragma once
// The commands of the application: runs, data holders, files, combo actions, scripts.

#include "action/ActionPerformer.h"

namespace vornik {

class ApplicationActionPerformer : public ActionPerformer
{
public:
    ApplicationActionPerformer();
    ~ApplicationActionPerformer() override;

    const std::vector<const char *> &getActionNames() const override;
};

} // namespace vornik
