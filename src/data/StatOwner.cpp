/*
 * Builds a Stat for each matching child element and deletes them all when cleared or destroyed.
 */
#include "data/StatOwner.h"

#include "data/Stat.h"
#include "model/core/VisibleModel.h"
#include "data/ModelDirectory.h"
#include "jovTools/base/jovPrompt.h"
#include "jovTools/xml/jovXMLElement.h"

namespace vornik {

StatOwner::StatOwner(jovTools::jovXMLElement *element)
{
    loadStats(element);
}

StatOwner::~StatOwner()
{
    clearStats();
}

void StatOwner::loadStats(jovTools::jovXMLElement *element)
{
    if (!element)
        return;
    for (jovTools::jovXMLElement *child : element->getAllChildren()) {
        if (!(child->getName() == "Stat"))
            continue;
        const jovTools::jovString id = child->getChildValue("Model");
        ZylModel::VisibleModel *model = ModelDirectory::find(id);
        if (!model) {
            jovTools::jovPrompt::alert(jovTools::jovString("StatLoader::loadStats: No model with ID '") + id + "'",
                                       jovTools::jovString());
            // An unknown model costs only its own entry; the remaining children are still loaded.
            continue;
        }
        // The model itself serves as the statistic loader, which is why its full definition is
        // included here.
        mStats.push_back(new Stat(model, child));
    }
}

void StatOwner::clearStats()
{
    std::vector<Stat *> stats;
    // The member is emptied before anything is deleted, so code reached from a destructor finds no
    // dangling pointers in getStats().
    stats.swap(mStats);
    for (Stat *stat : stats)
        delete stat;
}

} // namespace vornik
