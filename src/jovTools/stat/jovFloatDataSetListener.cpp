/*
 * Gives listeners a do-nothing default, so overriding the callback is optional.
 */
#include "jovTools/stat/jovFloatDataSetListener.h"

namespace jovTools {

void jovFloatDataSetListener::onFloatDataSetChanged(jovFloatDataSetAction, jovFloatDataSet *) {}

} // namespace jovTools
