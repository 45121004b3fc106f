#include "model/core/Model.h"

#include "model/core/Environment.h"
#include "model/core/ModelEvent.h"
#include "model/core/StepContext.h"
#include "model/core/ZylModelException.h"
#include "model/organism/SpeciesImp.h"
#include "model/site/ModelSiteImp.h"
#include "model/site/SimulationData.h"
#include "model/siterule/ModelRule.h"
#include "model/siterule/Succession.h"

#include "jovTools/calc/jovRandom.h"
#include "jovTools/util/jovBinaryObject.h"
#include "jovTools/xml/jovXMLElement.h"

#include <algorithm>
#include <ctime>
#include <list>
#include <memory>

namespace ZylModel {

using jovTools::jovString;

std::map<VisibleModel *, Model *> Model::sModelMap;
std::vector<ModelFunction *> Model::sLoadingModelFunctions;

namespace {
Model::StatisticLoader sStatisticLoader = nullptr;
}

Model::Model()
{
    initModel();
}

void Model::initModel()
{
    jovRandom::initRandSeed(long(std::time(nullptr)));
    sModelMap[static_cast<VisibleModel *>(this)] = this;
}

Model::~Model()
{
    sModelMap.erase(static_cast<VisibleModel *>(this));
    eraseSimulationData();
    for (ModelSiteImp *site : mSites)
        delete site;
    mSites.clear();
    mSelectedSite = nullptr;
    for (SpeciesImp *species : mSpecies)
        delete species;
    mSpecies.clear();
    for (Environment *environment : mEnvironments)
        delete environment;
    mEnvironments.clear();
    for (auto &event : mEvents)
        delete event.second;
    for (auto &event : mFunctionEvents)
        delete event.second;
    for (ModelRule *rule : mSimModelRules)
        delete rule;
    for (ModelRule *rule : mInitModelRules)
        delete rule;
    delete mSuccession;
    for (jovTools::jovBinaryObject *run : mStoredRuns)
        delete run;
}

void Model::registerParameterOwner(ParameterOwnerImp *owner)
{
    if (owner && std::find(mParameterOwners.begin(), mParameterOwners.end(), owner) == mParameterOwners.end())
        mParameterOwners.push_back(owner);
}

void Model::removeParameterOwner(ParameterOwnerImp *owner)
{
    mParameterOwners.erase(std::remove(mParameterOwners.begin(), mParameterOwners.end(), owner),
                           mParameterOwners.end());
}

bool Model::modelExists(VisibleModel *model)
{
    return model && sModelMap.count(model) > 0;
}

void Model::setStatisticLoader(StatisticLoader loader)
{
    sStatisticLoader = loader;
}

jovString Model::getLabDir() const
{
    return mExpDir.BeforeLast('/', true);
}

Trait *Model::getTrait(const jovString &name)
{
    return TraitOwnerImp::getTrait(name);
}

std::vector<Trait *> Model::getAllTraits()
{
    return TraitOwnerImp::getAllTraits();
}

bool Model::isTraitEditable(const jovString &name)
{
    return TraitOwnerImp::isTraitEditable(name);
}

jovTools::jovStat *Model::loadStatistic(jovTools::jovXMLElement *element, std::vector<jovString> *errors)
{
    if (!sStatisticLoader || !element)
        return nullptr;
    return sStatisticLoader(element, this, mPendingLinks, errors);
}

VisibleSimulationData *Model::getVisibleSimulationData()
{
    return mSimData;
}

TweakableSimulationData *Model::getTweakableSimulationData()
{
    return mSimData;
}

ModelSite *Model::getSelectedModelSite()
{
    return mSelectedSite;
}

bool Model::setEdgeType(EdgeType type)
{
    if (int(type) == 4)
        return false;
    mEdgeType = type;
    if (mSimData)
        mSimData->setEdgeType(type);
    return true;
}

bool Model::setIntegratorType(jovTools::IntegratorType type)
{
    mIntegratorType = type;
    return true;
}

bool Model::setSiteSimulationMode(SiteSimulationMode mode)
{
    if (mode == SimulateSelectedSite) {
        for (ModelSiteImp *site : mSites)
            site->setCanSimulate(false);
        if (mSelectedSite)
            mSelectedSite->setCanSimulate(true);
    } else if (mode == SimulateAllSites) {
        for (ModelSiteImp *site : mSites)
            site->setCanSimulate(true);
    }
    mSiteSimulationMode = mode;
    return true;
}

bool Model::setResetMode(ResetMode mode)
{
    mResetMode = mode;
    return true;
}

bool Model::setConstructingTree(bool constructing)
{
    mConstructingTree = constructing;
    return true;
}

bool Model::setTransplantToEmptySitesOnly(bool emptyOnly)
{
    mTransplantToEmptySitesOnly = emptyOnly;
    return true;
}

bool Model::setModelNeedsReset(bool needed)
{
    if (!mModelNeedsReset && needed && mResetMode == ReloadSimDataReset)
        mResetMode = AllSitesReset;
    mModelNeedsReset = needed;
    return true;
}

jovTools::jovXMLElement *Model::makeXMLRepresentation()
{
    auto *root = new jovTools::jovXMLElement("ZylTumbalModel");
    root->addElement(new jovTools::jovXMLElement("ModelName", getModelName()));
    return root;
}

void Model::setIsProcessingStep(bool processing)
{
    if (processing)
        stepRecord().snapshot().refresh();
    VisibleModel::setIsProcessingStep(processing);
}

VisibleModel *Model::doStep()
{
    StepContext context(this, this, mSimData ? unsigned(mSimData->getGlobalTimestep()) : 0u, &stepRecord());
    {
        StepScope scope(context);
        // A failed step must not leave the model blocked: the error is kept for
        // the main thread, which shows it after the step, and the flag is
        // cleared on every path.
        try {
            stepModel();
        } catch (const ZylModelException &e) {
            stepRecord().setFailure(e.message);
        } catch (...) {
            stepRecord().setFailure("Simulation error");
        }
    }
    setIsProcessingStep(false);
    Q_EMIT modelStepProcessingFinished(this);
    return this;
}

void Model::stepModel()
{
    if (!mSimData)
        return;
    // Every site in site order, then the global timestep.
    const std::vector<Species *> species(mSpecies.begin(), mSpecies.end());
    for (ModelSiteImp *site : mSites)
        site->doStep(species, mEnvironments, mSuccession);
    mSimData->incrementGlobalTimestep();
}

void Model::setTimestep(unsigned int timestep)
{
    if (mSimData)
        mSimData->setGlobalTimestep(timestep);
}

bool Model::loadModel(const jovString &path, std::vector<jovString> *errors)
{
    mLastXMLLoadOk = false;
    std::unique_ptr<jovTools::jovXMLElement> root(jovTools::jovXMLElement::createFromFile(path, false, false));
    if (!root) {
        if (errors)
            errors->push_back("Could not find or open model xml file");
        return false;
    }
    jovTools::jovXMLElement *modelElement = root.get();
    if (!(root->getName() == "ZylTumbalModel"))
        modelElement = root->getFirstChild("ZylTumbalModel", "", "", false, false);
    if (!modelElement) {
        if (errors)
            errors->push_back("Could not find or open model xml file");
        return false;
    }
    const jovString name = modelElement->getChildValue("ModelName");
    if (name.IsEmpty()) {
        if (errors)
            errors->push_back("No model name");
        return false;
    }
    if (!setModelName(name)) {
        if (errors)
            errors->push_back("Could not set model name");
        return false;
    }
    createSimulationData(true);
    mLastXMLLoadOk = true;
    return true;
}

// ---- run data ----

void Model::eraseSimulationData()
{
    for (ModelSiteImp *site : mSites)
        site->setSimulationSite(nullptr);
    delete mSimData;
    mSimData = nullptr;
    mCurrentSimulationDataFile = jovString();
}

void Model::createSimulationData(bool withSites)
{
    eraseSimulationData();
    mSimData = new SimulationData(this, mConstructingTree);
    for (Trait *trait : TraitOwnerImp::getAllTraits())
        mSimData->addTraitValue(trait);
    mSimData->resetTraits();
    for (SpeciesImp *species : mSpecies) {
        if (species->getVariantTrait())
            mSimData->addSpeciesVariant(species->getName(), species->getRandomizeVariantNumbers(),
                                        species->getMaxVariantNumber());
    }
    if (!withSites)
        return;
    std::list<SpeciesImp *> species(mSpecies.begin(), mSpecies.end());
    std::list<Environment *> environments(mEnvironments.begin(), mEnvironments.end());
    for (ModelSiteImp *site : mSites)
        mSimData->addSite(site, species, environments, mEdgeType);
}

bool Model::loadSimulationData(const jovString &path, std::vector<jovString> *errors)
{
    createSimulationData(true);
    bool ok = false;
    try {
        ok = mSimData->loadSimulationData(path, this, errors);
    } catch (...) {
        ok = false;
    }
    if (!ok) {
        // Never a partly read run: a fresh, empty one instead.
        createSimulationData(true);
        return false;
    }
    mCurrentSimulationDataFile = path;
    return true;
}

bool Model::loadStoredSimulationData(const jovString &name, std::vector<jovString> *errors)
{
    jovTools::jovBinaryObject *stored = nullptr;
    for (jovTools::jovBinaryObject *run : mStoredRuns) {
        if (run->getName() == name) {
            stored = run;
            break;
        }
    }
    if (!stored) {
        if (errors)
            errors->push_back("Error: No simulation data object found found with name " + name);
        return false;
    }
    createSimulationData(true);
    bool ok = false;
    try {
        ok = mSimData->loadStoredSimulationData(stored, this, errors);
    } catch (...) {
        ok = false;
    }
    if (!ok) {
        createSimulationData(true);
        return false;
    }
    mCurrentSimulationDataFile = jovString();
    return true;
}

bool Model::storeSimulationData(const jovString &name, std::vector<jovString> *errors)
{
    for (jovTools::jovBinaryObject *run : mStoredRuns) {
        if (run->getName() == name) {
            if (errors)
                errors->push_back("Error: Data name already exists for " + name);
            return false;
        }
    }
    // Storing needs a run; without one there is nothing to keep.
    if (!mSimData)
        return false;
    auto *object = new jovTools::jovBinaryObject(name);
    bool ok = false;
    try {
        ok = mSimData->storeSimData(object) && !object->hasFailed();
    } catch (...) {
        ok = false;
    }
    if (!ok) {
        delete object;
        return false;
    }
    mStoredRuns.push_back(object);
    return true;
}

} // namespace ZylModel
