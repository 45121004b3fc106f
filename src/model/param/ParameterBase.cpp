#include "model/param/ParameterBase.h"

#include "model/param/ChangeGeneration.h"

#include "jovTools/values/jovValue.h"

namespace ZylModel {

namespace {
const char *const kChanged = "paramValueChanged";
const char *const kAllModels = "ALL_MODELS";
}

ParameterBase::ParameterBase()
    : jovTools::Broadcaster(jovTools::BROADCAST_SUBSCRIBERS), mLife(std::make_shared<LifeToken>(this))
{
}

ParameterBase::~ParameterBase()
{
    mLife->object = nullptr;
}

void ParameterBase::announceChange()
{
    // Every set of a value comes here: what rules resolved from values is
    // made again.
    modelChanged();
    // Nobody can hear it: skip building the event (the usual case for a
    // parameter that no control or rule watches).
    if (getSubscribers().empty() && !collector)
        return;
    if (StepContext *context = StepContext::current()) {
        if (context->record()) {
            context->record()->deferBroadcast(mLife, this, kChanged, kAllModels);
            return;
        }
    }
    broadcast(kChanged, kAllModels);
}

ParameterBase *ParameterBase::of(jovTools::jovValue *value)
{
    return dynamic_cast<ParameterBase *>(value);
}

} // namespace ZylModel
