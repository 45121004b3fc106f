#pragma once
// The engine's one exception type: thrown by value, caught by reference; the
// catcher reads message.

#include "jovTools/text/jovString.h"

namespace ZylModel {

class ZylModelException
{
public:
    ZylModelException();
    explicit ZylModelException(const jovTools::jovString &message);
    virtual ~ZylModelException();

    jovTools::jovString message;
};

namespace detail {
// Throws the engine's exception with the message; installed where the utility
// library reports failures the engine turns into its own exception.
[[noreturn]] void throwEngineException(const jovTools::jovString &message);
} // namespace detail

} // namespace ZylModel
