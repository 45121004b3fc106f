#include "model/param/ParameterBase.h"

#include "model/param/ChangeGeneration.h"

#include "jovTools/values/jovValue.h"

namespace ZylModel {

namespace {
const char *const kChanged = "paramValueChanged";
const char *const kAllModels = "ALL_MODELS";
}

ParameterBase::ParameterBase() : jovTools::Broadcaster(jovTools::BROADCAST_SUBSCRIBERS) {}

ParameterBase::~ParameterBase()
{
    // Nothing else touches the parameter while it is deleted.
    if (mLife)
        mLife->object = nullptr;
}

std::weak_ptr<LifeToken> ParameterBase::lifeToken() const
{
    std::shared_ptr<LifeToken> life = std::atomic_load(&mLife);
    if (life)
        return life;
    auto made = std::make_shared<LifeToken>(const_cast<ParameterBase *>(this));
    // Another thread may have made one meanwhile: its token is the one kept.
    if (std::atomic_compare_exchange_strong(&mLife, &life, made))
        return made;
    return life;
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
            context->record()->deferBroadcast(lifeToken(), this, kChanged, kAllModels);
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
