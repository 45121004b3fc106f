#include "model/core/ZylModelException.h"

#include "jovTools/calc/jovIntegrator.h"

namespace ZylModel {

ZylModelException::ZylModelException() : message("ZylTumbal model error") { }

ZylModelException::ZylModelException(const jovTools::jovString &message) : message(message) { }

ZylModelException::~ZylModelException() = default;

namespace detail {

// Numerical failures inside the engine (an integration that cannot finish) are
// reported as the engine's own exception, carrying the integrator's message.
// The one definition; engine registration installs it too.
[[noreturn]] void throwEngineException(const jovTools::jovString &message)
{
    throw ZylModelException(message);
}

} // namespace detail

namespace {

const bool sIntegratorHandlerInstalled = [] {
    jovTools::jovIntegrator::setFailureHandler(&detail::throwEngineException);
    return true;
}();

} // namespace

} // namespace ZylModel
