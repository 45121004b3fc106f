#pragma once
// The simulation model object: the one concrete model. The application makes
// one per model file of a lab, gives it the experiment folder, has it load the
// file, steps it on a worker thread, resets and edits it, and deletes it with
// everything it owns.

#include "model/core/ConstructableModel.h"
#include "model/organism/TraitOwnerImp.h"
#include "model/param/ParameterElement.h"

#include "jovTools/spatial/jovXMLSaver.h"

#include <QObject>

#include <map>
#include <vector>

namespace jovTools {
class jovBinaryObject;
}

namespace ZylModel {

class ModelEvent;
class ModelEventMF;
class ModelFunction;
class ModelRule;
class ModelSiteImp;
class SimulationData;
class SpeciesImp;
class Succession;

class Model : public QObject, public ConstructableModel, public TraitOwnerImp, public jovTools::jovXMLSaver
{
    Q_OBJECT

public:
    // Makes a model statistic from its element; installed by the statistics.
    using StatisticLoader = jovTools::jovStat *(*)(jovTools::jovXMLElement *element, VisibleModel *model,
                                                   std::vector<TempLinkedParamValue> &pendingLinks,
                                                   std::vector<jovTools::jovString> *errors);

    // Reseeds the shared random generator from the clock (whole seconds) and
    // enters the model in the registry of live models.
    Model();
    ~Model() override;

    // True while the model behind the pointer has been built and not yet
    // destroyed; false for any other pointer, null included.
    static bool modelExists(VisibleModel *model);
    static void setStatisticLoader(StatisticLoader loader);
    // Model functions made while a model file loads add themselves here.
    static std::vector<ModelFunction *> sLoadingModelFunctions;

    // The experiment folder ("lab folder/experiment folder").
    void setExpDir(const jovTools::jovString &dir) { mExpDir = dir; }
    const jovTools::jovString &getExpDir() const { return mExpDir; }
    // The experiment folder up to its last "/"; empty when it has none.
    jovTools::jovString getLabDir() const;

    // Own traits, through the model's trait list.
    Trait *getTrait(const jovTools::jovString &name) override;
    std::vector<Trait *> getAllTraits() override;
    bool isTraitEditable(const jovTools::jovString &name) override;

    jovTools::jovStat *loadStatistic(jovTools::jovXMLElement *element,
                                     std::vector<jovTools::jovString> *errors) override;
    EdgeType getEdgeType() override { return mEdgeType; }
    jovTools::IntegratorType getIntegratorType() override { return mIntegratorType; }
    SiteSimulationMode getSiteSimulationMode() override { return mSiteSimulationMode; }
    ResetMode getResetMode() override { return mResetMode; }
    bool getConstructingTree() override { return mConstructingTree; }
    bool getTransplantToEmptySitesOnly() override { return mTransplantToEmptySitesOnly; }
    bool getModelNeedsReset() override { return mModelNeedsReset; }
    jovTools::jovString getCurrentSimulationDataFile() override { return mCurrentSimulationDataFile; }
    VisibleSimulationData *getVisibleSimulationData() override;
    TweakableSimulationData *getTweakableSimulationData() override;
    int getNumberOfModelSites() override { return int(mSites.size()); }
    ModelSite *getSelectedModelSite() override;
    float getMaxIntegratorTimestep() const { return mMaxIntegratorTimestep; }

    VisibleModel *doStep() override;
    void setTimestep(unsigned int timestep) override;
    bool loadSimulationData(const jovTools::jovString &path, std::vector<jovTools::jovString> *errors) override;
    bool storeSimulationData(const jovTools::jovString &name, std::vector<jovTools::jovString> *errors) override;
    bool loadStoredSimulationData(const jovTools::jovString &name, std::vector<jovTools::jovString> *errors) override;
    // Marking the model busy happens on the main thread just before a step is
    // handed to a worker; the model copies the data-holder values its step may
    // read at that moment.
    void setIsProcessingStep(bool processing) override;

    bool loadModel(const jovTools::jovString &path, std::vector<jovTools::jovString> *errors) override;
    using ConstructableModel::loadModel;
    bool getLastXMLLoadOk() override { return mLastXMLLoadOk; }
    bool setEdgeType(EdgeType type) override;
    bool setIntegratorType(jovTools::IntegratorType type) override;
    bool setSiteSimulationMode(SiteSimulationMode mode) override;
    bool setResetMode(ResetMode mode) override;
    bool setConstructingTree(bool constructing) override;
    bool setTransplantToEmptySitesOnly(bool emptyOnly) override;
    bool setModelNeedsReset(bool needed) override;

    // The model file; not written yet in this form.
    jovTools::jovXMLElement *makeXMLRepresentation() override;

    // Discards the run data and makes a fresh one (with a running site per
    // site when withSites is set).
    void createSimulationData(bool withSites);
    void eraseSimulationData();
    int getNumberOfStoredRuns() const { return int(mStoredRuns.size()); }

    // Registered parameter owners, in order of registration (not owned).
    std::vector<ParameterOwnerImp *> getParameterOwners() override { return mParameterOwners; }
    // Least form: files the owner once; removing forgets it.
    void registerParameterOwner(ParameterOwnerImp *owner) override;
    void removeParameterOwner(ParameterOwnerImp *owner) override;
    // The pending links while a model file loads.
    std::vector<TempLinkedParamValue> &getPendingLinks() { return mPendingLinks; }

Q_SIGNALS:
    // Emitted from the worker thread when a step has finished.
    void modelStepProcessingFinished(ZylModel::Model *model);

protected:
    // The work of one step, run inside the step frame of doStep (on the
    // worker, with the step context current).
    virtual void stepModel();

private:
    void initModel();

    static std::map<VisibleModel *, Model *> sModelMap;

    jovTools::jovString mExpDir;
    SiteSimulationMode mSiteSimulationMode = SimulateAllSites;
    ModelSiteImp *mSelectedSite = nullptr;
    EdgeType mEdgeType = ReflectingEdge;
    jovTools::IntegratorType mIntegratorType = jovTools::CashKarp;
    float mMaxIntegratorTimestep = 1.0f;
    bool mLastXMLLoadOk = true;
    ResetMode mResetMode = AllSitesReset;
    bool mConstructingTree = false;
    bool mTransplantToEmptySitesOnly = false;
    bool mModelNeedsReset = false;
    jovTools::jovString mCurrentSimulationDataFile;
    SimulationData *mSimData = nullptr;
    std::vector<jovTools::jovBinaryObject *> mStoredRuns;
    std::vector<SpeciesImp *> mSpecies;
    std::vector<ModelSiteImp *> mSites;
    std::vector<Environment *> mEnvironments;
    std::map<jovTools::jovString, ModelEvent *> mEvents;
    std::map<jovTools::jovString, ModelEventMF *> mFunctionEvents;
    std::vector<ModelRule *> mSimModelRules;
    std::vector<ModelRule *> mInitModelRules;
    std::vector<ParameterOwnerImp *> mParameterOwners;
    std::map<jovTools::jovString, jovTools::jovValue *> mValuesById;
    std::vector<TempLinkedParamValue> mPendingLinks;
    Succession *mSuccession = nullptr;
};

} // namespace ZylModel
