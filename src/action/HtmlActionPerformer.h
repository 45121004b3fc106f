#pragma once
// The commands of the HTML instruction panes.

#include "action/ActionPerformer.h"
#include "jovTools/events/Listener.h"

namespace vornik {

class HtmlActionPerformer : public ActionPerformer, public jovTools::Listener
{
public:
    HtmlActionPerformer();
    void listen(ListenerEvent event, void *source) override;
    ~HtmlActionPerformer() override;

    const std::vector<const char *> &getActionNames() const override;
};

} // namespace vornik
