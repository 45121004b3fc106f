#pragma once
// The commands of the lab window and its views.

#include "action/ActionPerformer.h"
#include "jovTools/events/Listener.h"

namespace vornik {

class UIActionPerformer : public ActionPerformer, public jovTools::Listener
{
public:
    UIActionPerformer();
    void listen(ListenerEvent event, void *source) override;
    ~UIActionPerformer() override;

    const std::vector<const char *> &getActionNames() const override;
};

} // namespace vornik
