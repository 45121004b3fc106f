#pragma once
// The data of one run: running sites, the global timestep, model-level trait
// values, species variant records and the lineage tree. Least form: the global
// timestep and the variant records, written to and read from run records; the
// run data proper replaces it (and its record format).

#include "model/core/ModelTypes.h"
#include "model/core/SimulationDataInterfaces.h"

#include <list>
#include <utility>
#include <vector>

namespace jovTools {
class jovBinaryObject;
class jovStreamable;
}

namespace ZylModel {

class Environment;
class ModelSiteImp;
class SimulationSiteImp;
class Species;
class SpeciesImp;
class TraitOwnerImp;
class ZylTree;

class SimulationData : public TweakableSimulationData
{
public:
    SimulationData(TraitOwnerImp *traits, bool withTree);
    ~SimulationData() override;

    SimulationData(const SimulationData &) = delete;
    SimulationData &operator=(const SimulationData &) = delete;

    TraitOwnerImp *getTraitOwner() override { return mTraits; }
    int getGlobalTimestep() const override { return int(mGlobalTimestep); }
    // In the order the sites were added.
    std::vector<SimulationSite *> getAllSimulationSites() override;
    SimulationSite *getSimulationSite(const jovTools::jovString &name) override;
    jovTools::jovNode *getTreeRoot() override;
    bool saveSimulationData(const jovTools::jovString &path) override;

    bool hasTree() const { return mWithTree; }
    // The run's lineage tree; null when the run keeps none.
    ZylTree *getTree() { return mTree; }
    void setGlobalTimestep(unsigned int timestep) { mGlobalTimestep = timestep; }
    void incrementGlobalTimestep() { ++mGlobalTimestep; }
    // The same edge type on every running site.
    void setEdgeType(EdgeType type);
    EdgeType getEdgeType() const { return mEdgeType; }

    // Makes the running site of a model site (replacing the one this run
    // held for it) and keeps it until the run is destroyed.
    SimulationSite *addSite(ModelSiteImp *site, std::list<SpeciesImp *> &species,
                            std::list<Environment *> &environments, EdgeType edge);
    void addTraitValue(Trait *trait);
    void resetTraits();
    // Every running site back to its start, global timestep 0, the lineage
    // tree emptied and the model-level trait values set up again. A failing
    // site throws "Error resetting model" (an engine exception passes on).
    void resetAllSites();
    // The same for the running site of that name only (the global timestep
    // stays); false when the run has no such site.
    bool resetSite(const jovTools::jovString &name);
    // Lineage tree: roots it when it has no root yet; extends or ends its
    // leaves after a step. Nothing while the run keeps no tree.
    void setTreeRoot();
    void updateTreeLeaves();
    // False when max is negative or the species has a record already.
    bool addSpeciesVariant(const jovTools::jovString &species, bool randomise, int max);
    bool hasSpeciesVariant(const jovTools::jovString &species) const;

    // Editing the model: false when no running site has the name, or when
    // it still holds individuals and force is not set; otherwise its
    // individuals and the running site go and the tree starts again.
    bool removeSite(const jovTools::jovString &name, bool force);
    // Files the running site under a new name; false when the old name is
    // unknown, or the new one is empty or taken.
    bool changeSiteName(const jovTools::jovString &oldName, const jovTools::jovString &newName);
    // Drops the species' variant record and its individuals on every
    // running site; the tree starts again.
    bool removeSpecies(Species *species);

    // Writes the run into the stream; false when writing fails.
    bool storeSimData(jovTools::jovStreamable *out);
    bool loadSimulationData(const jovTools::jovString &file, VisibleModel *model,
                            std::vector<jovTools::jovString> *messages);
    bool loadStoredSimulationData(jovTools::jovBinaryObject *object, VisibleModel *model,
                                  std::vector<jovTools::jovString> *messages);

private:
    struct VariantRecord
    {
        jovTools::jovString species;
        bool randomise;
        int max;
    };
    bool readRecords(jovTools::jovStreamable &in, std::vector<jovTools::jovString> *messages);
    void restartTreeAfterEdit();

    TraitOwnerImp *mTraits;
    bool mWithTree;
    ZylTree *mTree = nullptr;
    unsigned int mGlobalTimestep = 0;
    EdgeType mEdgeType = ReflectingEdge;
    std::vector<VariantRecord> mVariants;
    // Owned running sites with their model sites, in the order added.
    std::vector<std::pair<ModelSiteImp *, SimulationSiteImp *>> mSites;
};

} // namespace ZylModel
