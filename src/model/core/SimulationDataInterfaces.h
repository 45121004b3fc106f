#pragma once
// The run of a model as the application, the views and the rules see it: all
// running sites with the global timestep, the model-level trait values and the
// lineage tree. Operations an implementer does not provide throw "Illegal call
// of interface method".

#include "model/core/TraitValueOwner.h"

#include <vector>

namespace jovTools {
class jovNode;
class jovPosition;
}

namespace ZylModel {

class SimulationSite;
class VisibleModel;

class VisibleSimulationData : public TraitValueOwner
{
public:
    ~VisibleSimulationData() override;

    // The run's timestep.
    virtual int getGlobalTimestep() const;
    // In order of their names.
    virtual std::vector<SimulationSite *> getAllSimulationSites();
    virtual SimulationSite *getSimulationSite(const jovTools::jovString &name);
    // Null when the run builds no tree or it has no root yet.
    virtual jovTools::jovNode *getTreeRoot();
    virtual bool saveSimulationData(const jovTools::jovString &path);
};

// The run with moving individuals between sites.
class TweakableSimulationData : public VisibleSimulationData
{
public:
    ~TweakableSimulationData() override;

    virtual bool transplantIndividuals(VisibleModel *model, SimulationSite *from, SimulationSite *to,
                                       std::vector<Individual *> &individuals);
    virtual bool transplantIndividuals(VisibleModel *model, SimulationSite *from, SimulationSite *to,
                                       std::vector<Individual *> &individuals, jovTools::jovPosition dropPoint,
                                       jovTools::jovPosition secondPoint);
};

} // namespace ZylModel
