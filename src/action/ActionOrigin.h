#pragma once
// Where an action string came from (jovTools/events/ActionOrigin.h), and its
// name for messages.

#include "jovTools/events/ActionOrigin.h"

namespace vornik {

const char *actionOriginName(ActionOrigin origin);

} // namespace vornik
