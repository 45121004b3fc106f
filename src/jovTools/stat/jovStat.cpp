/*
 * Starts a statistic as a data holder with two empty strings; getStatIDString throws unless a
 * subclass overrides it.
 */
#include "jovTools/stat/jovStat.h"

#include "jovTools/stat/StatTypeException.h"

namespace jovTools {

jovStat::jovStat() : jovDataHolder(jovString(), jovString(), false) {}

jovStat::~jovStat() = default;

jovString jovStat::getStatIDString()
{
    throw StatTypeException(jovString("ERROR: illegal use of stat base class"));
}

} // namespace jovTools
