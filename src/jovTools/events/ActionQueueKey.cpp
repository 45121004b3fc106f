/*
 * Numbers keys from one shared counter, taking its value before incrementing it.
 */
#include "jovTools/events/ActionQueueKey.h"

namespace vornik {

int64_t ActionQueueKey::sKeyIndex = 1;

ActionQueueKey::ActionQueueKey() : mSerial(sKeyIndex++) {}

ActionQueueKey::~ActionQueueKey() = default;

} // namespace vornik
