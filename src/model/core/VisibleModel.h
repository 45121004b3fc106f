#pragma once
// The model as the application, the views, the actions and the rules see it:
// read access, step, reset, run data and values by id. The engine's model
// object implements it; operations a model does not provide throw "Illegal
// call of interface method".
//
// A few operations keep harmless bodies here because the application's own
// model stand-ins derive from this class directly: the name, the step and
// reset, the processing flag, values by id, statistics and the run data.

#include "model/core/ModelTypes.h"
#include "model/core/SimulationDataInterfaces.h"
#include "model/core/TraitOwner.h"

#include "jovTools/calc/jovIntegrator.h"
#include "jovTools/stat/jovStatLoader.h"
#include "jovTools/events/ActionQueueKey.h"
#include "jovTools/events/BroadcastCollector.h"
#include "jovTools/text/jovString.h"
#include "jovTools/values/jovValueManager.h"

#include <memory>
#include <mutex>
#include <vector>

namespace jovTools {
class jovStat;
class jovValue;
}

namespace ZylModel {

class Environment;
class ModelSite;
class ParameterOwnerImp;
class Species;
class StepRecord;

class VisibleModel : public TraitOwner,
                     public jovTools::jovStatLoader,
                     public jovTools::jovValueManager,
                     public vornik::ActionQueueKey,
                     public jovTools::BroadcastCollector
{
public:
    VisibleModel();
    ~VisibleModel() override;

    // Makes the statistic an element describes; null (messages appended) on failure.
    jovTools::jovStat *loadStatistic(jovTools::jovXMLElement *element,
                                     std::vector<jovTools::jovString> *messages) override;
    // False (and no change) for the empty name.
    virtual bool setModelName(const jovTools::jovString &name);
    virtual jovTools::jovString getModelName() const;
    virtual EdgeType getEdgeType();
    virtual jovTools::IntegratorType getIntegratorType();
    virtual SiteSimulationMode getSiteSimulationMode();
    virtual ResetMode getResetMode();
    virtual bool getConstructingTree();
    virtual bool getTransplantToEmptySitesOnly();
    virtual bool getModelNeedsReset();
    virtual jovTools::jovString getCurrentSimulationDataFile();
    // The current run, or null when the model has none.
    virtual VisibleSimulationData *getVisibleSimulationData();
    virtual TweakableSimulationData *getTweakableSimulationData();
    virtual std::vector<ModelSite *> getAllModelSites();
    virtual ModelSite *getModelSite(const jovTools::jovString &name);
    virtual int getNumberOfModelSites();
    virtual ModelSite *getSelectedModelSite();
    virtual std::vector<ModelSite *> getMarkedModelSites(bool marked);
    virtual bool modelHasSite(ModelSite *site);
    virtual std::vector<Species *> getAllSpecies();
    virtual Species *getSpecies(const jovTools::jovString &name);
    virtual int getNumberOfSpecies();
    virtual bool modelHasSpecies(Species *species);
    virtual bool modelHasSpecies(const jovTools::jovString &name);
    virtual std::vector<Environment *> getAllEnvironments();
    virtual std::vector<Environment *> getEnvironments(EnvironmentLayerType layerType);
    virtual Environment *getEnvironment(const jovTools::jovString &name);
    virtual int getNumberOfEnvironments();
    virtual std::vector<ParameterOwnerImp *> getParameterOwners();
    virtual void registerParameterOwner(ParameterOwnerImp *owner);
    virtual void removeParameterOwner(ParameterOwnerImp *owner);
    virtual std::vector<ParameterOwnerImp *> getAllSimulationModelRules();
    virtual int getNumberOfSimModelRules();
    virtual std::vector<ParameterOwnerImp *> getAllInitModelRules();
    virtual int getNumberOfInitModelRules();
    virtual std::vector<ParameterOwnerImp *> getEventPopulationRules(Species *species);
    virtual std::vector<ParameterOwnerImp *> getEventImmigrationRules(Species *species);
    virtual std::vector<ParameterOwnerImp *> getEventBehaviorRules(Species *species);
    virtual std::vector<ParameterOwnerImp *> getEventSiteRules(ModelSite *site);
    virtual std::vector<ParameterOwnerImp *> getEventEnvironmentRules(Environment *environment);
    virtual std::vector<ParameterOwnerImp *> getEventModelRules();
    virtual std::vector<SpeciesProb> getSuccessionProbabilityVector(Species *species);
    virtual jovTools::jovStat *getStat(const jovTools::jovString &name);
    virtual jovTools::jovStat *addStat(const jovTools::jovString &name);
    // One step; runs on a pooled worker thread, never twice at once for one
    // model. Answers the model itself so a step task names its model.
    virtual VisibleModel *doStep();
    virtual void initialize();
    virtual void reset();
    virtual void resetSelectedSite(ModelSite *site);
    virtual void resetAllSites();
    virtual void resetSimData();
    virtual void setTimestep(unsigned int timestep);
    virtual bool loadSimulationData(const jovTools::jovString &path, std::vector<jovTools::jovString> *errors);
    virtual bool storeSimulationData(const jovTools::jovString &name, std::vector<jovTools::jovString> *errors);
    virtual bool loadStoredSimulationData(const jovTools::jovString &name, std::vector<jovTools::jovString> *errors);
    // The value filed under the id, null when none.
    jovTools::jovValue *getValueForId(jovTools::jovString id) override;
    bool addValueForId(jovTools::jovString id, jovTools::jovValue *value) override;
    // Whether a step is running now; read and written under the model's lock.
    virtual bool isProcessingStep() const;
    virtual void setIsProcessingStep(bool processing);

    // The run's global timestep, -1 without a run.
    int getGlobalTimestep();

    // On the main thread after a step: replays the events the step collected,
    // then the change notices of parameters set during the step (to those
    // still alive), then shows the alert of a step that failed. Answers the
    // number of collected events, as the collector does.
    int broadcastCollectedEvents();

    // The record a step fills for the main thread (deferred notices, failure).
    StepRecord &stepRecord() { return *mStepRecord; }

    // A model read from a file a page could have written, whoever loaded
    // it, or one a page loaded from outside the running lab's module folders,
    // is the page's: what its rules do outside the model (the file a trait
    // export writes) is held to a page's limits. Set by the application
    // before the model runs.
    void setFromPage(bool fromPage) { mFromPage = fromPage; }
    bool isFromPage() const { return mFromPage; }

    // A text was written into one of the model's values from outside the
    // model (an action): a page's text (`pageText`) written into a value
    // that keeps its text as written (a text, a list of texts) leaves the
    // model holding a page's text for good, whatever is written later: its
    // rules and linked values may have taken it up. A number, a truth value
    // or a name of one of the model's objects keeps no text of the writer's.
    void noteTextWritten(jovTools::jovValue *value, bool pageText);
    // Whether what the model holds may be a page's text: the model is the
    // page's (isFromPage), or a page's text was written into it. What the
    // lab makes of the model's text (a save, an output log's row) is then
    // the page's.
    bool holdsPageText() const { return mFromPage || mTookInPageText; }
    // Whether the value's text, read back, may be a page's: any value of a
    // page's model, and of a model holding a page's text each value that
    // keeps its text as written.
    bool holdsPageTextIn(jovTools::jovValue *value) const;

private:
    jovTools::jovString mModelName;
    mutable std::mutex mProcessingMutex;
    bool mProcessing = false;
    bool mFromPage = false;
    bool mTookInPageText = false;
    std::unique_ptr<StepRecord> mStepRecord;
};

} // namespace ZylModel
