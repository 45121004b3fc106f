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
class jovRect;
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

    // Makes a model function or a model value of a type name and configures
    // it from its element (the model its value manager); null for a type name
    // the maker does not know. Installed by the model functions.
    using ModelValueMaker = jovTools::jovValue *(*)(const jovTools::jovString &type,
                                                   jovTools::jovXMLElement *element, Model *model);
    static void setModelValueMakers(ModelValueMaker functionMaker, ModelValueMaker valueMaker);
    // What the trait setters need of the run: the edited individual's next
    // variant number, and a marker in the lineage tree at a site. Installed by
    // the run data; until then the variant is left alone and no marker is set
    // (false).
    using VariantUpdater = bool (*)(TweakableSimulationData *data, Individual *individual);
    using TreeMarker = bool (*)(TweakableSimulationData *data, const jovTools::jovString &siteName,
                                const jovTools::jovString &text);
    static void setRunDataEditors(VariantUpdater variants, TreeMarker marker);
    // Replaces an individual's first copy of a sequence. Installed by the
    // organisms; until then sequences are left alone.
    using SequenceSetter = void (*)(Individual *individual, Sequence *sequence, const std::vector<char> &bases);
    static void setSequenceSetter(SequenceSetter setter);
    // Puts a rule of a species or a site back to its start. Installed by
    // registerEngine(); until then those rules keep their state on a reset.
    // Answers the resetter it replaces.
    using RuleResetter = void (*)(ParameterOwnerImp *rule);
    static RuleResetter setRuleResetter(RuleResetter resetter);
    // Model functions made while a model file loads add themselves here.
    static std::vector<ModelFunction *> sLoadingModelFunctions;

    // The experiment folder ("lab folder/experiment folder").
    void setExpDir(const jovTools::jovString &dir) { mExpDir = dir; }
    const jovTools::jovString &getExpDir() const { return mExpDir; }
    // The experiment folder up to its last "/"; empty when it has none.
    jovTools::jovString getLabDir() const;
    // The file the model was last read from (loadModel with a path); empty
    // for a model read only from a parsed root.
    const jovTools::jovString &getModelFile() const { return mModelFile; }

    // Own traits, through the model's trait list.
    Trait *getTrait(const jovTools::jovString &name) override;
    std::vector<Trait *> getAllTraits() override;
    bool isTraitEditable(const jovTools::jovString &name) override;
    int getNumberOfTraits() override;
    bool changeTraitIndex(int from, int to) override;
    bool changeTraitIndex(const jovTools::jovString &name, int to) override;
    bool changeTraitName(const jovTools::jovString &oldName, const jovTools::jovString &newName) override;
    void removeTrait(const jovTools::jovString &name) override;
    void removeTrait(int index) override;
    bool hasTrait(Trait *trait) override;
    void addTraitXMLElements(jovTools::jovXMLElement *parent) override;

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

    // One global timestep: a pending reset first, then every site in order,
    // the simulation model rules (at the global timestep before the
    // advance), the lineage tree's leaves, the advance of the global
    // timestep and the signal. Without a run only the flag is touched.
    VisibleModel *doStep() override;
    // The current run to its start: the sites' environments, then the sites,
    // the initialisation model rules and the tree root. Nothing without a run.
    void initialize() override;
    void initializeEnvironments();
    // By the reset mode: the selected site, all sites (then initialize()) or a
    // reload of the current run file; then the simulation model rules, the
    // species and every registered parameter owner.
    void reset() override;
    // The site's rules and its running site (a null site is skipped); the
    // interface's resetSelectedSite stays unprovided.
    void resetSite(ModelSite *site);
    void resetAllSites() override;
    // Site and population rules (not immigration rules), then the run file
    // read again; an unreadable or unnamed file leaves a fresh empty run.
    void resetSimData() override;
    void setTimestep(unsigned int timestep) override;
    // Reads the run file into a run of its own, which takes the place of the
    // running run only when the whole file was read; a file that is missing,
    // empty, cut short or not a run file leaves the running run as it was
    // (its individuals, day and the simulation rules' state) and the current
    // run file with it, and the messages name the file and what was wrong.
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

    // The model file (ModelFileWriter.cpp): the settings, the linked
    // parameter values, the model's traits, sites, selected site,
    // succession, species and environments, each in the form the reader
    // takes. Events, model rules and the run file are not written.
    jovTools::jovXMLElement *makeXMLRepresentation() override;

    // Makes a site (a cooler one, or one that simulates as the site
    // simulation mode and simulates say) and inserts it before the site at
    // index (appended when the index is negative or past the end). The first
    // site becomes the selected one; with a run the site gets its running
    // site at once. Null for a taken name or a site the run refuses (nothing
    // kept); "Error creating model element" for a refused rectangle or a
    // failure while wiring it in, the model then without the site.
    ModelSite *addSite(const jovTools::jovString &name, bool cooler, const jovTools::jovRect &bounds, int index,
                       bool hasCellSize, float cellSize, bool simulates);
    using ConstructableModel::addSite;
    // Makes a discrete (0) or quantitative (1) environment, inserts it like a
    // site and gives it to every site in order. Null for a taken name or
    // another variable type.
    Environment *addEnvironment(const jovTools::jovString &name, VariableType variableType,
                                EnvironmentLayerType layerType, float cellSize, int index);

    // ---- the model file (ModelFileReader.cpp) ----
    // Reads a model from a parsed root; true when the whole load succeeded.
    // Every problem adds one message naming the element; a failed element
    // never stops the others.
    bool loadModel(jovTools::jovXMLElement *root, std::vector<jovTools::jovString> *errors);
    // loadModel's two halves: the model's parts from the root (false when
    // the load stopped short, and nothing more is to be done; runToMake
    // says whether the run data is still to be made, no run file having been
    // loaded), then the run data made and initialised (answering whether the
    // whole load succeeded: false, with the message, when either throws).
    // Between them nothing refers to the
    // parsed document any more, so a caller holding it may let it go.
    bool loadModelParts(jovTools::jovXMLElement *root, std::vector<jovTools::jovString> *errors, bool &runToMake);
    bool makeLoadedRun(std::vector<jovTools::jovString> *errors);
    bool loadLinkedParameterValues(const std::vector<jovTools::jovXMLElement *> &elements,
                                   std::vector<jovTools::jovString> *errors);
    bool loadSites(const std::vector<jovTools::jovXMLElement *> &elements, std::vector<jovTools::jovString> *errors);
    bool loadSpecies(const std::vector<jovTools::jovXMLElement *> &elements, std::vector<jovTools::jovString> *errors);
    bool loadEnvironments(const std::vector<jovTools::jovXMLElement *> &elements,
                          std::vector<jovTools::jovString> *errors);
    bool loadEventPopRules(const std::vector<jovTools::jovXMLElement *> &elements,
                           std::vector<jovTools::jovString> *errors);
    bool loadEventBehRules(const std::vector<jovTools::jovXMLElement *> &elements,
                           std::vector<jovTools::jovString> *errors);
    bool loadEventImmRules(const std::vector<jovTools::jovXMLElement *> &elements,
                           std::vector<jovTools::jovString> *errors);
    bool loadEventSiteRules(const std::vector<jovTools::jovXMLElement *> &elements,
                            std::vector<jovTools::jovString> *errors);
    bool loadEventEnvRules(const std::vector<jovTools::jovXMLElement *> &elements,
                           std::vector<jovTools::jovString> *errors);
    bool loadEventBehMFs(const std::vector<jovTools::jovXMLElement *> &elements,
                         std::vector<jovTools::jovString> *errors);
    bool loadEventEnvMFs(const std::vector<jovTools::jovXMLElement *> &elements,
                         std::vector<jovTools::jovString> *errors);
    bool loadModelRules(const std::vector<jovTools::jovXMLElement *> &elements,
                        std::vector<jovTools::jovString> *errors);
    bool loadInitModelRules(const std::vector<jovTools::jovXMLElement *> &elements,
                            std::vector<jovTools::jovString> *errors);
    bool loadSuccession(jovTools::jovXMLElement *element, std::vector<jovTools::jovString> *errors);
    void setPtrParameterValues(std::vector<jovTools::jovString> *errors);
    void linkParameters(std::vector<jovTools::jovString> *errors);
    void addTempParameterLinks(std::vector<TempLinkedParamValue> &requests, std::vector<jovTools::jovString> *errors);
    // The stored run a model file names, looked for in the experiment folder
    // and then the lab folder. Empty for a name that is absolute, climbs with
    // "..", or resolves outside both folders.
    jovTools::jovString findSimulationDataFile(const jovTools::jovString &name) const;

    // ---- registries and editing (ModelRegistries.cpp) ----
    std::vector<ModelSite *> getAllModelSites() override;
    ModelSite *getModelSite(const jovTools::jovString &name) override;
    std::vector<ModelSite *> getMarkedModelSites(bool marked) override;
    bool modelHasSite(ModelSite *site) override;
    std::vector<Species *> getAllSpecies() override;
    Species *getSpecies(const jovTools::jovString &name) override;
    int getNumberOfSpecies() override { return int(mSpecies.size()); }
    bool modelHasSpecies(Species *species) override;
    bool modelHasSpecies(const jovTools::jovString &name) override;
    std::vector<Environment *> getAllEnvironments() override { return mEnvironments; }
    std::vector<Environment *> getEnvironments(EnvironmentLayerType layerType) override;
    Environment *getEnvironment(const jovTools::jovString &name) override;
    int getNumberOfEnvironments() override { return int(mEnvironments.size()); }
    std::vector<ParameterOwnerImp *> getAllSimulationModelRules() override;
    int getNumberOfSimModelRules() override { return int(mSimModelRules.size()); }
    std::vector<ParameterOwnerImp *> getAllInitModelRules() override;
    int getNumberOfInitModelRules() override { return int(mInitModelRules.size()); }
    std::vector<ParameterOwnerImp *> getEventPopulationRules(Species *species) override;
    std::vector<ParameterOwnerImp *> getEventImmigrationRules(Species *species) override;
    std::vector<ParameterOwnerImp *> getEventBehaviorRules(Species *species) override;
    std::vector<ParameterOwnerImp *> getEventSiteRules(ModelSite *site) override;
    std::vector<ParameterOwnerImp *> getEventEnvironmentRules(Environment *environment) override;
    std::vector<ParameterOwnerImp *> getEventModelRules() override { return {}; }
    std::vector<SpeciesProb> getSuccessionProbabilityVector(Species *species) override;
    bool setSuccessionProbabilityVector(Species *species, std::vector<SpeciesProb> &probabilities) override;
    // Replaces the succession table; false for a density below 1, settlers
    // below 0, or when no succession table can be made.
    bool addSuccession(int maxGridSquareDensity, int maxSettlers,
                       std::map<Species *, std::vector<SpeciesProb>> &table,
                       std::vector<SpeciesProb> &settlement, std::vector<Species *> &densitySpecies);
    Succession *getSuccession() const { return mSuccession; }

    jovTools::jovString getUniqueSiteName() override;
    jovTools::jovString getUniqueSpeciesName() override;
    jovTools::jovString getUniqueEnvName() override;
    ModelSite *addSite(int index) override;
    ModelSite *addSite(const jovTools::jovString &name, jovTools::jovRect &bounds, bool cooler, int index) override;
    bool changeSiteIndex(const jovTools::jovString &name, int to) override;
    bool changeSiteIndex(int from, int to) override;
    // Without a run only the model site is renamed.
    bool changeSiteName(const jovTools::jovString &oldName, const jovTools::jovString &newName) override;
    bool removeSite(const jovTools::jovString &name, bool evenWithIndividuals) override;
    bool setSelectedSite(const jovTools::jovString &name) override;
    bool setSiteCanSimulate(const jovTools::jovString &name, bool canSimulate) override;
    Species *addSpecies(const jovTools::jovString &name, int index) override;
    bool changeSpeciesIndex(const jovTools::jovString &name, int to) override;
    bool changeSpeciesIndex(int from, int to) override;
    bool changeSpeciesName(const jovTools::jovString &oldName, const jovTools::jovString &newName) override;
    bool removeSpecies(const jovTools::jovString &name) override;
    bool changeEnvironmentIndex(const jovTools::jovString &name, int to) override;
    bool changeEnvironmentIndex(int from, int to) override;
    bool changeEnvironmentName(const jovTools::jovString &oldName, const jovTools::jovString &newName) override;
    // Environments cannot be removed: always false.
    bool removeEnvironment(const jovTools::jovString &name) override;
    ModelRule *addModelRule(const jovTools::jovString &kind, int index, const jovTools::jovString &name) override;
    ModelRule *addInitModelRule(const jovTools::jovString &kind, int index, const jovTools::jovString &name);
    bool changeModelRuleIndex(int from, int to) override;
    void removeModelRule(const jovTools::jovString &ruleName) override;
    void removeModelRule(int index) override;
    void cleanUpAfterRemovingSpeciesTrait(Species *species, Trait *trait) override;
    void cleanUpAfterRemovingSiteTrait(ModelSite *site, Trait *trait) override;

    // Discards the run data and makes a fresh one (with a running site per
    // site when withSites is set).
    void createSimulationData(bool withSites);
    void eraseSimulationData();
    // Fills a new run with the model's trait values and variant counters
    // and, when withSites is set, a running site per site, which each model
    // site then points at.
    void fillSimulationData(SimulationData *data, bool withSites);
    int getNumberOfStoredRuns() const { return int(mStoredRuns.size()); }

    // Values by id (not owned). Adding answers false for an empty id or a
    // null value; an id already used is reported ("MODEL ERROR") and then
    // takes the new value.
    jovTools::jovValue *getValueForId(jovTools::jovString id) override;
    bool addValueForId(jovTools::jovString id, jovTools::jovValue *value) override;
    // Takes the id out when it still names that value (a value about to die);
    // an id filed for another value stays.
    void removeValueForId(const jovTools::jovString &id, jovTools::jovValue *value);
    // Takes out every id that names the value (a value about to die).
    void forgetValue(jovTools::jovValue *value) override;
    // A model function ("ModelFunction"), else a model value ("ModelValue"),
    // else what the value manager makes of the element; the caller owns it.
    jovTools::jovValue *createValueFromXML(jovTools::jovXMLElement *element) override;

    // Registered parameter owners, in order of registration (not owned).
    std::vector<ParameterOwnerImp *> getParameterOwners() override { return mParameterOwners; }
    // Files the owner once and enters the ids of its parameters and its
    // sub-owners' (a parameter whose id is taken is linked to the value filed
    // under it, unless a pending link of that name will join them).
    void registerParameterOwner(ParameterOwnerImp *owner) override;
    void updateParametersForOwner(ParameterOwnerImp *owner, bool registeredBefore);
    // Forgets the owner and the id entries that point to its parameters or
    // its sub-owners'; entries of other owners stay.
    void removeParameterOwner(ParameterOwnerImp *owner) override;

    // Files an event under its name (taking it over) and registers it as a
    // parameter owner. An event already filed under the name leaves the
    // registry and is deleted. False (the event not taken) for an empty name
    // or a null event.
    bool addEvent(const jovTools::jovString &name, ModelEvent *event);
    bool addFunctionEvent(const jovTools::jovString &name, ModelEventMF *event);
    // The event filed under the name (exact), or null.
    ModelEvent *getEvent(const jovTools::jovString &name) const;
    ModelEventMF *getFunctionEvent(const jovTools::jovString &name) const;
    // Runs the rule event of the name at the site of the site name, else the
    // function event of the name with the species of the species name; false
    // when neither exists.
    bool doEvent(const jovTools::jovString &eventName, const jovTools::jovString &siteName,
                 const jovTools::jovString &speciesName, Individual *individual, bool allInSite) override;

    // Trait edits by the user through the model: the individual's variant
    // number, the restriction of edits on its species and the lineage tree
    // follow. False for no change, a refused value or a trait that may no
    // longer be edited.
    bool setIndivDiscreteTraitValue(SimulationSite *site, Individual *individual,
                                    const jovTools::jovString &traitName, const jovTools::jovString &value) override;
    bool setIndivQuantTraitValue(SimulationSite *site, Individual *individual, const jovTools::jovString &traitName,
                                 float value) override;
    // Stores the bases as the individual's first copy of the sequence and
    // gives it its next variant number; true.
    bool setIndivSequence1(Individual *individual, Sequence *sequence, std::vector<char> &bases) override;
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
    friend class ModelTestAccess;
    void initModel();
    // Resets the rules of a species at a site: population rules, then
    // (when withImmigration) immigration rules, simulation before initial.
    void resetSpeciesRules(ModelSite *site, bool withImmigration);
    void resetSiteRules(ModelSite *site);
    // The site is selected; in selected-site mode it becomes the one that
    // simulates.
    void selectSite(ModelSiteImp *site);
    void updateParametersForOwner(ParameterOwnerImp *owner, bool registeredBefore,
                                  std::vector<ParameterOwnerImp *> &visited);
    // First match by exact name, or null.
    ModelSiteImp *findSite(const jovTools::jovString &name) const;
    SpeciesImp *findSpecies(const jovTools::jovString &name) const;
    // The steps after a stored trait edit: variant number, restriction, tree.
    bool afterTraitEdit(SimulationSite *site, Individual *individual, const jovTools::jovString &traitName);

    static std::map<VisibleModel *, Model *> sModelMap;

    jovTools::jovString mExpDir;
    jovTools::jovString mModelFile;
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
