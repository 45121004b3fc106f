/*
 * Passes the questions of the computed data holders along a linked chain of service objects,
 * newest first. instance() gives the head of the chain, or a default object while nothing is
 * installed. A subclass overrides the questions it can answer; the rest land in the base methods
 * here, which ask the next object through mNext and, at the chain's end, give the built-in answer.
 * The links are plain pointers that own nothing, so an object has to stay alive for as long as it
 * is linked.
 */
#include "app/functions/DataHolderFunctionServices.h"

#include "action/ActionHost.h"
#include "action/ActionManager.h"
#include "action/PageFiles.h"
#include "jovTools/values/jovDataHolder.h"
#include "jovTools/values/jovProgramKeys.h"

namespace vornik {

using jovTools::jovString;

namespace {

// Gives out the pointer by reference, so that install() and uninstall() change the head in place.
// Being a function's static, it is ready even for a static initializer in another file.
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
    if (!services) {
        installed() = nullptr;
        return;
    }
    // Without this step an object could be linked twice: with A in front of B, installing B again
    // would point B at A while A still points at B, and an unanswered question would go round
    // forever.
    uninstall(services);
    services->mNext = installed();
    installed() = services;
}

void DataHolderFunctionServices::uninstall(DataHolderFunctionServices *services)
{
    // Walks the links, not the objects, so the head (the installed pointer itself) and a later
    // object (the mNext before it) are taken out by the same assignment. An object that is not in
    // the chain, or null, changes nothing.
    for (DataHolderFunctionServices **link = &installed(); *link; link = &(*link)->mNext) {
        if (*link == services) {
            *link = services->mNext;
            services->mNext = nullptr;
            return;
        }
    }
}

bool DataHolderFunctionServices::landscapeHasSelections(const jovString &viewId)
{
    if (mNext)
        return mNext->landscapeHasSelections(viewId);
    return false;
}

jovString DataHolderFunctionServices::activeTabViewId(const jovString &viewId)
{
    if (mNext)
        return mNext->activeTabViewId(viewId);
    return jovString();
}

bool DataHolderFunctionServices::boxArrowDiagramConnections(const jovString &viewId, bool json, jovString *text)
{
    if (mNext)
        return mNext->boxArrowDiagramConnections(viewId, json, text);
    // At the chain's end the out parameter is left as the caller set it; this holds for the other
    // questions with one too.
    return false;
}

bool DataHolderFunctionServices::viewRect(const jovString &viewId, jovTools::jovRect *rect)
{
    if (mNext)
        return mNext->viewRect(viewId, rect);
    return false;
}

bool DataHolderFunctionServices::dataSetColumn(const jovString &graphId, const jovString &rendererId, int column,
                                               std::vector<float> *values)
{
    if (mNext)
        return mNext->dataSetColumn(graphId, rendererId, column, values);
    return false;
}

bool DataHolderFunctionServices::isNetworkAvailable()
{
    if (mNext)
        return mNext->isNetworkAvailable();
    return false;
}

bool DataHolderFunctionServices::clickedIndividualImagePath(char drawScale, jovString *path)
{
    if (mNext)
        return mNext->clickedIndividualImagePath(drawScale, path);
    return false;
}

bool DataHolderFunctionServices::clickedIndividualDiscreteTrait(const jovString &trait, jovString *value)
{
    if (mNext)
        return mNext->clickedIndividualDiscreteTrait(trait, value);
    return false;
}

bool DataHolderFunctionServices::clickedIndividualQuantTrait(const jovString &trait, float *value)
{
    if (mNext)
        return mNext->clickedIndividualQuantTrait(trait, value);
    return false;
}

bool DataHolderFunctionServices::clickedIndividualEnergy(float *value)
{
    if (mNext)
        return mNext->clickedIndividualEnergy(value);
    return false;
}

bool DataHolderFunctionServices::clickedIndividualSpeciesName(jovString *name)
{
    if (mNext)
        return mNext->clickedIndividualSpeciesName(name);
    return false;
}

bool DataHolderFunctionServices::clickedIndividualCensus(int *count)
{
    if (mNext)
        return mNext->clickedIndividualCensus(count);
    return false;
}

jovString DataHolderFunctionServices::fileUrlPrefix()
{
    if (mNext)
        return mNext->fileUrlPrefix();
    return jovTools::programkeys::holder("FileUrlPrefix");
}

std::vector<jovString> DataHolderFunctionServices::readableFolders()
{
    if (mNext)
        return mNext->readableFolders();
    return appactions::pageReadFolders();
}

} // namespace vornik
