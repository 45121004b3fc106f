#include "model/population/GetterQueries.h"

#include "model/rule/InfoGetter.h"

#include <atomic>

namespace ZylModel {
namespace GetterQueries {

namespace {
std::atomic<AllIndividuals> sAll{nullptr};
std::atomic<OneIndividual> sOne{nullptr};
std::atomic<OnePosition> sPosition{nullptr};
} // namespace

void install(AllIndividuals all, OneIndividual one, OnePosition position)
{
    sAll.store(all);
    sOne.store(one);
    sPosition.store(position);
}

void allIndividuals(InfoGetter *getter, SimulationSiteImp *site, const jovTools::jovPosition &position,
                    Individual *focal, std::vector<Individual *> &found)
{
    found.clear();
    AllIndividuals query = sAll.load();
    if (getter && query)
        query(getter, site, position, focal, found);
}

Individual *oneIndividual(InfoGetter *getter, SimulationSiteImp *site, const jovTools::jovPosition &position,
                          Individual *focal)
{
    OneIndividual query = sOne.load();
    return getter && query ? query(getter, site, position, focal) : nullptr;
}

bool onePosition(InfoGetter *getter, SimulationSiteImp *site, const jovTools::jovPosition &position,
                 jovTools::jovPosition &out)
{
    OnePosition query = sPosition.load();
    return getter && query && query(getter, site, position, out);
}

int infoTypeOf(InfoGetter *getter)
{
    if (!getter)
        return -1;
    try {
        return getter->getInfoType();
    } catch (...) {
        return -1;
    }
}

} // namespace GetterQueries
} // namespace ZylModel
