#pragma once
// The engine's one exception type: thrown by value, caught by reference; the
// catcher reads message.

#include "jovTools/util/jovString.h"

namespace ZylModel {

class ZylModelException
{
public:
    ZylModelException();
    explicit ZylModelException(const jovTools::jovString &message);
    virtual ~ZylModelException();

    jovTools::jovString message;
};

} // namespace ZylModel
