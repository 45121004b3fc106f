#pragma once
// Something that makes a statistic from its XML description: the model.

#include <vector>

namespace jovTools {

class jovStat;
class jovString;
class jovXMLElement;

class jovStatLoader
{
public:
    virtual ~jovStatLoader() = default;
    // The statistic described by the element, or null with a message appended.
    virtual jovStat *loadStatistic(jovXMLElement *element, std::vector<jovString> *messages) = 0;
};

} // namespace jovTools
