#pragma once
// The model as the application, the views and the actions see it. The engine's
// model object implements it; until then every operation has a harmless body.

#include "jovTools/stat/jovStatLoader.h"
#include "jovTools/util/ActionQueueKey.h"
#include "jovTools/util/BroadcastCollector.h"
#include "jovTools/util/jovString.h"

#include <mutex>

namespace jovTools {
class jovValue;
}

namespace ZylModel {

// The run of a model as the application sees it.
class VisibleSimulationData
{
public:
    virtual ~VisibleSimulationData() = default;
    virtual int getGlobalTimestep() const = 0;
};

class VisibleModel : public jovTools::jovStatLoader,
                     public vornik::ActionQueueKey,
                     public jovTools::BroadcastCollector
{
public:
    VisibleModel();
    ~VisibleModel() override;

    virtual jovTools::jovString getModelName() const { return mModelName; }
    // False (and no change) for an empty name.
    virtual bool setModelName(const jovTools::jovString &name);

    // The current run, or null when the model has none.
    virtual VisibleSimulationData *getVisibleSimulationData() { return nullptr; }
    // The run's global timestep, -1 without a run.
    int getGlobalTimestep()
    {
        VisibleSimulationData *data = getVisibleSimulationData();
        return data ? data->getGlobalTimestep() : -1;
    }

    // One step; runs on a pooled worker thread, never twice at once for one model.
    virtual VisibleModel *doStep();
    virtual void reset() {}
    virtual jovTools::jovValue *getValueForId(const jovTools::jovString &) { return nullptr; }
    // Makes a model statistic from its XML; none until the engine provides statistics.
    jovTools::jovStat *loadStatistic(jovTools::jovXMLElement *element,
                                     std::vector<jovTools::jovString> *messages) override;

    // The processing flag, guarded so the main thread can read it while a worker steps.
    bool isProcessingStep() const;
    void setIsProcessingStep(bool processing);

private:
    jovTools::jovString mModelName;
    mutable std::mutex mProcessingMutex;
    bool mProcessing = false;
};

} // namespace ZylModel
