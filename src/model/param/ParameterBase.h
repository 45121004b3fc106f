#pragma once
// What every parameter kind shares besides its typed value: its own
// broadcaster (reaching the listeners subscribed to this parameter), the
// announcement "paramValueChanged" after every set, and a life token through
// which id holders, pending links and step notices find out that the
// parameter is gone before they touch it.

#include "model/core/StepContext.h"

#include "jovTools/events/Broadcaster.h"

#include <memory>

namespace jovTools {
class jovValue;
}

namespace ZylModel {

class ParameterBase : public jovTools::Broadcaster
{
public:
    ParameterBase();
    ~ParameterBase() override;

    ParameterBase(const ParameterBase &) = delete;
    ParameterBase &operator=(const ParameterBase &) = delete;

    // Broadcasts "paramValueChanged" for all models. Inside a model step the
    // event waits in the step's record and goes out on the main thread after
    // the step (only while the parameter still exists).
    void announceChange();

    // Made at the first call: most parameters are never watched.
    std::weak_ptr<LifeToken> lifeToken() const;

    // The parameter part of a typed value; null for a value that is not a parameter.
    static ParameterBase *of(jovTools::jovValue *value);

private:
    // Null until lifeToken is first asked for; set once, under the shared
    // pointer's atomic access (a step on another thread may ask first).
    mutable std::shared_ptr<LifeToken> mLife;
};

} // namespace ZylModel
