/*
 * Loads a statistic through the given loader and deletes it on destruction; without a loader or
 * element it stays null.
 */
#include "data/Stat.h"

#include "jovTools/stat/jovStat.h"
#include "jovTools/stat/jovStatLoader.h"
#include "jovTools/base/jovPrompt.h"
#include "jovTools/text/jovString.h"

#include <vector>

namespace vornik {

Stat::Stat(jovTools::jovStatLoader *loader, jovTools::jovXMLElement *element)
{
    if (!loader || !element)
        return;
    // Messages are gathered during the load and shown in one alert; they do not discard the
    // statistic that was returned.
    std::vector<jovTools::jovString> messages;
    mStat = loader->loadStatistic(element, &messages);
    if (!messages.empty())
        jovTools::jovPrompt::alert(jovTools::jovString(messages), jovTools::jovString());
}

Stat::~Stat()
{
    delete mStat;
}

} // namespace vornik
