#pragma once
// Thrown by the string parser when a word cannot be read and converted.

#include "jovTools/text/jovString.h"

namespace jovTools {

class jovStringParseException
{
public:
    jovStringParseException() = default;
    explicit jovStringParseException(const jovString &message) : mMessage(message) {}

    const jovString &getMessage() const { return mMessage; }

private:
    jovString mMessage;
};

} // namespace jovTools
