#include "model/core/EngineRegistration.h"

#include "model/core/ZylModelException.h"
#include "model/organism/AlleleToDiscTraitMap.h"
#include "model/param/ParameterKinds.h"

#include "jovTools/calc/jovIntegrator.h"

namespace ZylModel {

namespace {

bool sRegistered = false;

[[noreturn]] void throwEngineException(const jovTools::jovString &message)
{
    throw ZylModelException(message);
}

// Hooks of the core itself.
void registerCore()
{
    // Numerical failures inside the engine (an integration that cannot
    // finish) become the engine's own exception.
    jovTools::jovIntegrator::setFailureHandler(&throwEngineException);
}

} // namespace

void registerEngine()
{
    if (sRegistered)
        return;
    sRegistered = true;
    // One call per family, in dependency order; families built later add
    // their own line here.
    registerCore();
    registerParameterKinds();
    registerGeneticMaps();
}

bool engineRegistered()
{
    return sRegistered;
}

} // namespace ZylModel
