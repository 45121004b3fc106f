#pragma once
// A site of the model. Least form: a name, the can-simulate flag and the link
// to its running site; the model site proper replaces it.

#include "model/core/ModelSite.h"

namespace ZylModel {

class ModelSiteImp : public ModelSite
{
public:
    explicit ModelSiteImp(const jovTools::jovString &name) : mName(name) {}
    ~ModelSiteImp() override = default;

    jovTools::jovString getName() override { return mName; }
    bool setName(const jovTools::jovString &name)
    {
        if (name.IsEmpty())
            return false;
        mName = name;
        return true;
    }
    bool getCanSimulate() override { return mCanSimulate; }
    void setCanSimulate(bool canSimulate) override { mCanSimulate = canSimulate; }
    SimulationSite *getSimulationSite() override { return mSimulationSite; }
    // Null clears the link.
    void setSimulationSite(SimulationSite *site) { mSimulationSite = site; }

private:
    jovTools::jovString mName;
    bool mCanSimulate = true;
    SimulationSite *mSimulationSite = nullptr;
};

} // namespace ZylModel
