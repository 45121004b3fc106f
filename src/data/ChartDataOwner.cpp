/*
 * Keeps a map from ids to live chart data owners, so that a command can find one by id and set its
 * selections. The map holds plain pointers and owns nothing.
 */
#include "data/ChartDataOwner.h"

#include <QList>

namespace vornik {

std::map<jovTools::jovString, ChartDataOwner *> &ChartDataOwner::ownerMap()
{
    // Built on first use, so it exists whenever an owner registers.
    static std::map<jovTools::jovString, ChartDataOwner *> owners;
    return owners;
}

ChartDataOwner::ChartDataOwner(const jovTools::jovString &id)
{
    if (!id.IsEmpty())
        ownerMap()[id] = this;
}

// Looks for the pointer, not the id, so an owner hidden by a newer one does not remove the newer
// one's entry.
ChartDataOwner::~ChartDataOwner()
{
    auto &owners = ownerMap();
    for (auto it = owners.begin(); it != owners.end(); ++it) {
        if (it->second == this) {
            owners.erase(it);
            break;
        }
    }
}

void ChartDataOwner::fileChartDataOwner(const jovTools::jovString &id)
{
    if (!id.IsEmpty())
        ownerMap()[id] = this;
}

void ChartDataOwner::setDataSelections(const jovTools::jovString &selections)
{
    mDataSelections.clear();
    if (selections.IsEmpty())
        return;
    for (const QByteArray &word : selections.toByteArray().split(','))
        mDataSelections.emplace_back(word);
}

ChartDataOwner *ChartDataOwner::getChartDataOwner(const jovTools::jovString &id)
{
    auto &owners = ownerMap();
    auto it = owners.find(id);
    return it == owners.end() ? nullptr : it->second;
}

} // namespace vornik
