#pragma once
// Thrown by value when a statistic is used in a way its type does not allow.

#include "jovTools/text/jovString.h"

namespace jovTools {

class StatTypeException
{
public:
    StatTypeException() = default;
    explicit StatTypeException(const jovString &text) : message(text) {}
    virtual ~StatTypeException() = default;

    jovString message;
};

} // namespace jovTools
