#pragma once
// The running state of one model's simulation: the running site of every
// model site (filed by site name, walked in name order), the global
// timestep, one value per model-level trait, the lineage tree when the model
// builds one, the variant counters of the species that number their
// individuals, and the queue of individuals waiting to move between sites.
// It writes the whole run to a stored run file and reads it back.
//
// Run file: big-endian, a uint32 global timestep, then tagged records: 'r'
// lineage tree, 's' site (name and site block), 't' model-level trait value,
// 'm' model rule data, 'v' species variant record, and 'E' at the end. Any
// other byte between records is skipped. Counts read from the file are
// checked against the bytes left, so damaged input fails instead of
// exhausting memory.

#include "model/core/ModelTypes.h"
#include "model/core/SimulationDataInterfaces.h"
#include "model/organism/TraitValueOwnerImp.h"

#include "jovTools/spatial/jovPosition.h"
#include "jovTools/text/jovString.h"

#include <list>
#include <map>
#include <vector>

namespace jovTools {
class jovBinaryObject;
class jovStreamable;
}

namespace ZylModel {

class Environment;
class IndividualImp;
class ModelSiteImp;
class SimulationSiteImp;
class SpeciesImp;
class TraitOwnerImp;
class ZylTree;

// The variant counter of one species.
struct SpeciesVariantInfo
{
    int current = 0;
    int max = 0;
    bool randomize = false;
    // Numbers not handed out yet in this cycle (randomize only).
    std::vector<int> pool;
};

// An individual queued to move between two sites.
struct MoveIndivData
{
    IndividualImp *individual = nullptr;
    SimulationSite *from = nullptr;
    SimulationSite *to = nullptr;
};

class SimulationData : public TweakableSimulationData, public TraitValueOwnerImp
{
public:
    // The value holder is built on the model's trait list; a new empty
    // lineage tree when withTree is set.
    SimulationData(TraitOwnerImp *traits, bool withTree);
    // Deletes the running sites, the tree, the variant records and the
    // queued moves.
    ~SimulationData() override;

    SimulationData(const SimulationData &) = delete;
    SimulationData &operator=(const SimulationData &) = delete;

    // ---- model-level trait values (forwarded to the value holder) ----
    TraitOwnerImp *getTraitOwner() override { return TraitValueOwnerImp::getTraitOwner(); }
    jovTools::jovString getTraitValueAsString(const jovTools::jovString &traitName, int significantFigures) override
    {
        return TraitValueOwnerImp::getTraitValueAsString(traitName, significantFigures);
    }
    float getQuantTraitValue(Trait *trait) override { return TraitValueOwnerImp::getQuantTraitValue(trait); }
    float getQuantTraitValue(const jovTools::jovString &name) override
    {
        return TraitValueOwnerImp::getQuantTraitValue(name);
    }
    jovTools::jovString getDiscreteTraitValue(Trait *trait) override
    {
        return TraitValueOwnerImp::getDiscreteTraitValue(trait);
    }
    jovTools::jovString getDiscreteTraitValue(const jovTools::jovString &name) override
    {
        return TraitValueOwnerImp::getDiscreteTraitValue(name);
    }
    std::list<Individual *> getIndividualTraitValue(Trait *trait) override
    {
        return TraitValueOwnerImp::getIndividualTraitValue(trait);
    }
    std::list<Individual *> getIndividualTraitValue(const jovTools::jovString &name) override
    {
        return TraitValueOwnerImp::getIndividualTraitValue(name);
    }
    jovTools::jovPosition getPositionTraitValue(Trait *trait) override
    {
        return TraitValueOwnerImp::getPositionTraitValue(trait);
    }
    jovTools::jovPosition getPositionTraitValue(const jovTools::jovString &name) override
    {
        return TraitValueOwnerImp::getPositionTraitValue(name);
    }
    std::list<float> getQuantListTraitValue(Trait *trait) override
    {
        return TraitValueOwnerImp::getQuantListTraitValue(trait);
    }
    std::list<float> getQuantListTraitValue(const jovTools::jovString &name) override
    {
        return TraitValueOwnerImp::getQuantListTraitValue(name);
    }

    // ---- sites ----
    int getGlobalTimestep() const override { return int(mGlobalTimestep); }
    // In name order.
    std::vector<SimulationSite *> getAllSimulationSites() override;
    SimulationSite *getSimulationSite(const jovTools::jovString &name) override;
    SimulationSiteImp *getSimulationSiteImp(const jovTools::jovString &name) const;
    // The model site makes its running site, filed under the site's name;
    // null when a running site of that name exists already. A failure while
    // it is made throws "Error creating model element".
    SimulationSiteImp *addSite(ModelSiteImp *site, std::list<SpeciesImp *> &species,
                               std::list<Environment *> &environments, EdgeType edge);
    // The site back to its start, the tree restarted, the model-level values
    // initialised; false for an unknown name. Failures throw "Error
    // resetting model".
    bool resetSite(const jovTools::jovString &name);
    // Every site back to its start, global timestep 0, the tree restarted
    // and the model-level values initialised.
    void resetAllSites();
    void resetTraits();
    // A new empty tree in place of the old one (when the run keeps a tree).
    void resetTree();
    // False for an unknown name, or (force off) a site that is not empty.
    // Otherwise its individuals and the site are deleted, the tree restarts.
    bool removeSite(const jovTools::jovString &name, bool force);
    // False for an unknown old name, a taken or an empty new name.
    bool changeSiteName(const jovTools::jovString &oldName, const jovTools::jovString &newName);
    void eraseAllSites();
    // The same edge type on every running site.
    void setEdgeType(EdgeType type);

    // ---- timestep ----
    void incrementGlobalTimestep() { ++mGlobalTimestep; }
    // Every running site and the run to that timestep.
    void setGlobalTimestep(unsigned int timestep);

    // ---- moving individuals ----
    void moveIndividualBetweenSites(IndividualImp *individual, SimulationSite *from, SimulationSite *to);
    std::vector<MoveIndivData *> getMovingIndividuals() const { return mMoving; }
    // Deletes every queued record.
    void clearMovingIndividuals();

    // ---- transplants (never throw; false on any failure) ----
    // Each individual to a random position of the destination.
    bool transplantIndividuals(VisibleModel *model, SimulationSite *from, SimulationSite *to,
                               std::vector<Individual *> &individuals) override;
    // A single individual to the drop point (which must lie inside the
    // destination), several to random positions. The second point is unused.
    bool transplantIndividuals(VisibleModel *model, SimulationSite *from, SimulationSite *to,
                               std::vector<Individual *> &individuals, jovTools::jovPosition dropPoint,
                               jovTools::jovPosition secondPoint) override;

    // ---- species variants ----
    // False when max is negative or the species has a record already.
    bool addSpeciesVariant(const jovTools::jovString &species, bool randomize, int max);
    bool hasSpeciesVariant(const jovTools::jovString &species) const;
    const SpeciesVariantInfo *getSpeciesVariant(const jovTools::jovString &species) const;
    // The individual's variant trait gets the species' next number.
    bool updateSpeciesVariant(IndividualImp *individual);
    // Forgets the species' record, deletes its individuals on every site and
    // restarts the tree.
    bool removeSpecies(Species *species);

    // ---- lineage tree ----
    bool hasTree() const { return mTree != nullptr; }
    // Null when the run keeps no tree.
    ZylTree *getTree() const { return mTree; }
    jovTools::jovNode *getTreeRoot() override;
    // Roots the tree at the first non-empty site in name order.
    void setTreeRoot();
    // Ends the leaves whose sites are empty, then extends the others.
    void updateTreeLeaves();
    bool addMarkerToTree(const jovTools::jovString &leafLabel, const jovTools::jovString &text);
    bool addTransplantToTree(VisibleModel *model, SimulationSite *from, SimulationSite *to);

    // ---- stored runs ----
    bool saveSimulationData(const jovTools::jovString &path) override;
    // Writes the run block; a failed write raises the stream's exception.
    bool storeSimData(jovTools::jovStreamable *stream);
    // Reads the run file into this run. A failure gives a message naming the
    // file and what was wrong: not found, not opened, empty, cut short (the
    // file ends before the run it holds), not a run file (bytes that begin no
    // record, or no record of any of the model's sites), or a run that does not
    // fit the model (followed by the read's own messages; a day past the last
    // one a run counts to is one).
    bool loadSimulationData(const jovTools::jovString &path, VisibleModel *model,
                            std::vector<jovTools::jovString> *errors);
    bool loadStoredSimulationData(jovTools::jovBinaryObject *object, VisibleModel *model,
                                  std::vector<jovTools::jovString> *errors);
    // Reads the run block from the stream's input buffer.
    bool loadSimData(jovTools::jovStreamable *stream, VisibleModel *model, std::vector<jovTools::jovString> *errors);

    // Installs the run-data editors of the model (variant numbers after a
    // trait edit, lineage-tree markers).
    static void registerRunDataEditors();

private:
    bool loadFromBuffer(jovTools::jovStreamable *stream, VisibleModel *model, std::vector<jovTools::jovString> *errors);
    bool moveOne(IndividualImp *individual, SimulationSiteImp *from, SimulationSiteImp *to,
                 const jovTools::jovPosition &position);

    unsigned int mGlobalTimestep = 0;
    std::map<jovTools::jovString, SimulationSiteImp *> mSites;
    ZylTree *mTree = nullptr;
    std::map<jovTools::jovString, SpeciesVariantInfo> mVariants;
    std::vector<MoveIndivData *> mMoving;
    // Whether the last read of a run block met bytes that begin no record.
    bool mSkippedBytes = false;
    int mSitesRead = 0;
};

} // namespace ZylModel
