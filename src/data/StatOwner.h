#pragma once
// Owner of the model statistics named by the "Stat" children of an element.

#include <vector>

namespace jovTools {
class jovXMLElement;
}

namespace vornik {

class Stat;

class StatOwner
{
public:
    explicit StatOwner(jovTools::jovXMLElement *element = nullptr);
    virtual ~StatOwner();

    StatOwner(const StatOwner &) = delete;
    StatOwner &operator=(const StatOwner &) = delete;

    // Appends a statistic for every "Stat" child whose model is loaded.
    void loadStats(jovTools::jovXMLElement *element);
    void clearStats();
    const std::vector<Stat *> &getStats() const { return mStats; }

private:
    std::vector<Stat *> mStats;
};

} // namespace vornik
