#pragma once
// The toolkit's exception: a message, thrown and caught by value.

#include "jovTools/text/jovString.h"

class jovException
{
public:
    jovException() = default;
    explicit jovException(const jovTools::jovString &message) : mMessage(message) {}

    const jovTools::jovString &getMessage() const { return mMessage; }
    const char *what() const { return mMessage.toCString(); }

private:
    jovTools::jovString mMessage;
};
