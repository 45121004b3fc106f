#include "app/functions/DataHolderFunctionServices.h"

#include "action/ActionHost.h"
#include "action/ActionManager.h"
#include "jovTools/values/jovDataHolder.h"

namespace vornik {

using jovTools::jovString;

namespace {

DataHolderFunctionServices *&installed()
{
    static DataHolderFunctionServices *services = nullptr;
    return services;
}

} // namespace

DataHolderFunctionServices *DataHolderFunctionServices::instance()
{
    static DataHolderFunctionServices defaults;
    DataHolderFunctionServices *services = installed();
    return services ? services : &defaults;
}

void DataHolderFunctionServices::install(DataHolderFunctionServices *services)
{
    installed() = services;
}

bool DataHolderFunctionServices::landscapeHasSelections(const jovString &)
{
    return false;
}

jovString DataHolderFunctionServices::activeTabViewId(const jovString &)
{
    return jovString();
}

bool DataHolderFunctionServices::boxArrowDiagramConnections(const jovString &, bool, jovString *)
{
    return false;
}

bool DataHolderFunctionServices::viewRect(const jovString &, jovTools::jovRect *)
{
    return false;
}

bool DataHolderFunctionServices::dataSetColumn(const jovString &, const jovString &, int, std::vector<float> *)
{
    return false;
}

bool DataHolderFunctionServices::isNetworkAvailable()
{
    return false;
}

bool DataHolderFunctionServices::clickedIndividualImagePath(char, jovString *)
{
    return false;
}

bool DataHolderFunctionServices::clickedIndividualDiscreteTrait(const jovString &, jovString *)
{
    return false;
}

bool DataHolderFunctionServices::clickedIndividualQuantTrait(const jovString &, float *)
{
    return false;
}

bool DataHolderFunctionServices::clickedIndividualEnergy(float *)
{
    return false;
}

bool DataHolderFunctionServices::clickedIndividualSpeciesName(jovString *)
{
    return false;
}

bool DataHolderFunctionServices::clickedIndividualCensus(int *)
{
    return false;
}

jovString DataHolderFunctionServices::fileUrlPrefix()
{
    return jovTools::jovDataHolder::getDataHolderValue("FileUrlPrefix", jovString());
}

std::vector<jovString> DataHolderFunctionServices::readableFolders()
{
    std::vector<jovString> folders;
    if (ActionHost *host = ActionManager::host()) {
        folders.push_back(host->getBaseDir());
        folders.push_back(host->getSaveDir());
    }
    return folders;
}

} // namespace vornik
