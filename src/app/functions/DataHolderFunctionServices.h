#pragma once
// What the computed data holders need of the views, the landscape, the
// network and the application object. The window program installs its own
// services at start-up; until then (and in the command-line tools) every
// question gets the harmless answer: no such view, no clicked individual, no
// network, and only the application object's base and save folders readable.

#include "jovTools/text/jovString.h"

#include <vector>

namespace jovTools {
class jovRect;
}

namespace vornik {

class DataHolderFunctionServices
{
public:
    virtual ~DataHolderFunctionServices() = default;

    // The services installed last, else the built-in defaults.
    static DataHolderFunctionServices *instance();
    // Not owned. Puts the services in front of those installed before them
    // (moving them there when they are installed already); each question
    // they leave to this base class goes on to the services installed
    // before, and from the first to the defaults. Null restores the defaults
    // alone.
    static void install(DataHolderFunctionServices *services);
    // Takes the services out wherever they stand. Call it before deleting
    // installed services.
    static void uninstall(DataHolderFunctionServices *services);

    // --- views ---
    // True only for a landscape view with selected individuals.
    virtual bool landscapeHasSelections(const jovTools::jovString &viewId);
    // The view id of the active tab of a tab view; empty for anything else.
    virtual jovTools::jovString activeTabViewId(const jovTools::jovString &viewId);
    // The connections of a box-and-arrow diagram as JSON or XML text; false
    // when the view is no such diagram.
    virtual bool boxArrowDiagramConnections(const jovTools::jovString &viewId, bool json,
                                            jovTools::jovString *text);
    // The view's rectangle; false when there is no such view.
    virtual bool viewRect(const jovTools::jovString &viewId, jovTools::jovRect *rect);
    // One column of the active data set of a graph's data-set renderer;
    // false when the graph, the renderer, its active set or the column is
    // missing.
    virtual bool dataSetColumn(const jovTools::jovString &graphId, const jovTools::jovString &rendererId,
                               int column, std::vector<float> *values);

    // --- network ---
    virtual bool isNetworkAvailable();

    // --- the individual last clicked in the last pressed landscape; each
    // answers false when there is none ---
    // drawScale: the draw-scale index, 0 for the landscape's current one.
    // The path is that of the first image name for the draw scale.
    virtual bool clickedIndividualImagePath(char drawScale, jovTools::jovString *path);
    virtual bool clickedIndividualDiscreteTrait(const jovTools::jovString &trait, jovTools::jovString *value);
    virtual bool clickedIndividualQuantTrait(const jovTools::jovString &trait, float *value);
    // False also when the species has no energy trait.
    virtual bool clickedIndividualEnergy(float *value);
    virtual bool clickedIndividualSpeciesName(jovTools::jovString *name);
    // The census at the point last pressed; it selects individuals.
    virtual bool clickedIndividualCensus(int *count);

    // --- the application object ---
    // Put before local file paths to make URLs. Default: the data holder
    // "FileUrlPrefix".
    virtual jovTools::jovString fileUrlPrefix();
    // The folders whose files texts may read. Default: the folders pages
    // read in (appactions::pageReadFolders: the running lab's module folders,
    // the shared labs folder and the save folder), none without a host.
    virtual std::vector<jovTools::jovString> readableFolders();

private:
    // The services installed before these; null for the defaults.
    DataHolderFunctionServices *mNext = nullptr;
};

} // namespace vornik
