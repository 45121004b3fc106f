/*
 * Holds a simulation model together: it owns the sites, species, environments, events, model rules
 * and the current run, and it steps, resets, loads and stores that run. Registering parameter
 * owners fills the table of values by id and links parameters that share an id. A step goes from
 * doStep through stepModel to the sites, then to the model rules, and last to the global timestep.
 * The run in mSimData and the running-site pointers in the sites have to change together, so
 * erasing or loading a run touches both. Some work is reached through function pointers installed
 * by static setters; where one is null, that work is skipped or the call gives null or false.
 */
#include "model/core/Model.h"

#include "model/core/EngineAlert.h"
#include "model/core/Environment.h"
#include "model/core/Individual.h"
#include "model/core/SimulationSite.h"
#include "model/core/ModelEvent.h"
#include "model/core/StepContext.h"
#include "model/core/StepStop.h"
#include "model/core/ZylModelException.h"
#include "model/organism/SpeciesImp.h"
#include "model/organism/TraitValueOwnerImp.h"
#include "model/param/ParameterOwnerImp.h"

#include "jovTools/values/jovValue.h"
#include "model/site/EnvironmentImp.h"
#include "model/site/ModelSiteImp.h"
#include "model/site/SimulationData.h"
#include "model/siterule/ModelRule.h"
#include "model/siterule/Succession.h"

#include "jovTools/calc/jovRandom.h"
#include "jovTools/files/jovBinaryObject.h"
#include "jovTools/xml/jovXMLElement.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <list>
#include <memory>
#include <utility>

namespace ZylModel {

using jovTools::jovString;

// The key is the address of the VisibleModel base and the value is the model itself. initModel
// adds the entry and the destructor removes it, so a lookup tells whether a model is alive without
// reading through the pointer.
std::map<VisibleModel *, Model *> Model::sModelMap;
std::vector<ModelFunction *> Model::sLoadingModelFunctions;

namespace {
// These hooks are shared by every model in the process and start as null, so each use tests its
// pointer first.
Model::StatisticLoader sStatisticLoader = nullptr;
Model::ModelValueMaker sModelFunctionMaker = nullptr;
Model::ModelValueMaker sModelValueMaker = nullptr;
Model::VariantUpdater sVariantUpdater = nullptr;
Model::TreeMarker sTreeMarker = nullptr;
Model::SequenceSetter sSequenceSetter = nullptr;
Model::RuleResetter sRuleResetter = nullptr;

// Without an installed resetter the rules are left as they are, and the surrounding site or model
// reset still goes on.
void resetRules(const std::vector<ParameterOwnerImp *> &rules)
{
    if (!sRuleResetter)
        return;
    for (ParameterOwnerImp *rule : rules)
        sRuleResetter(rule);
}

// Where an element goes in a list of count: before index, or at the end.
size_t insertPosition(int index, size_t count)
{
    // With a count of 3, index 1 gives 1, while -1, 3 and 7 all give 3. The sign is tested before
    // the cast, so a negative index is never compared as a huge unsigned number.
    return index < 0 || size_t(index) >= count ? count : size_t(index);
}

// The parameters of the owner and of its sub-owners, each owner visited once.
void collectParameters(ParameterOwnerImp *owner, std::vector<ParameterOwnerImp *> &visited,
                       std::vector<jovTools::jovValue *> &out)
{
    // An owner is put in the visited list before its sub-owners are entered, so a cycle that leads
    // back to it ends here instead of recursing forever.
    if (!owner || std::find(visited.begin(), visited.end(), owner) != visited.end())
        return;
    visited.push_back(owner);
    for (jovTools::jovValue *parameter : owner->getParameters())
        out.push_back(parameter);
    for (int i = 0; i < owner->getNumSubParameterOwners(); ++i)
        collectParameters(owner->getSubParameterOwner(i), visited, out);
}
} // namespace

Model::Model()
{
    initModel();
}

// The seed is the clock in whole seconds, so models made within the same second pass the same
// seed. The map key is cast to the base class because the base may sit at another address than the
// model, and modelExists looks up base pointers.
void Model::initModel()
{
    jovRandom::initRandSeed(long(std::time(nullptr)));
    sModelMap[static_cast<VisibleModel *>(this)] = this;
}

// The order matters: the run goes while the sites still exist, because eraseSimulationData calls
// each site to clear its running site. The selected site is a borrowed pointer into mSites, so it
// is set to null and not deleted a second time.
Model::~Model()
{
    // Leaving the map first makes modelExists answer false while the parts are being taken down.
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

// ---- values by id and the registry of parameter owners ----

jovTools::jovValue *Model::getValueForId(jovString id)
{
    // A find, not the index operator, so that asking for an unknown id adds no empty entry to the
    // table.
    const auto it = mValuesById.find(id);
    return it == mValuesById.end() ? nullptr : it->second;
}

// A duplicate id raises an alert, but the new value still takes the entry and the result is true.
// This differs from updateParametersForOwner, where the value filed first stays and the later one
// is linked to it.
bool Model::addValueForId(jovString id, jovTools::jovValue *value)
{
    if (id.IsEmpty() || !value)
        return false;
    if (mValuesById.count(id))
        engineAlert("MODEL ERROR", "Duplicate value ID " + id);
    mValuesById[id] = value;
    return true;
}

// The entry goes only if it still points to this value. Another value may have been filed under
// the id since, and erasing by id alone would drop that one.
void Model::removeValueForId(const jovString &id, jovTools::jovValue *value)
{
    const auto it = mValuesById.find(id);
    if (it != mValuesById.end() && it->second == value)
        mValuesById.erase(it);
}

// Searches by pointer instead of id, so it also finds a value whose id changed after filing or
// that is filed under several ids. The value itself is never read.
void Model::forgetValue(jovTools::jovValue *value)
{
    for (auto it = mValuesById.begin(); it != mValuesById.end();) {
        // Erasing invalidates the iterator, so the loop goes on from the one that erase returns.
        if (it->second == value)
            it = mValuesById.erase(it);
        else
            ++it;
    }
}

// A ModelFunction child is tried first, then a ModelValue child, and an element with neither goes
// to the general value reader. Once one of the two children is found there is no falling through:
// a missing Type or a missing maker gives null.
jovTools::jovValue *Model::createValueFromXML(jovTools::jovXMLElement *element)
{
    if (!element)
        return nullptr;
    if (jovTools::jovXMLElement *function = element->getFirstChild("ModelFunction", "", "", false, false)) {
        jovTools::jovXMLElement *type = function->getFirstChild("Type", "", "", false, false);
        if (!type || !sModelFunctionMaker)
            return nullptr;
        return sModelFunctionMaker(type->getValue(false), function, this);
    }
    if (jovTools::jovXMLElement *value = element->getFirstChild("ModelValue", "", "", false, false)) {
        jovTools::jovXMLElement *type = value->getFirstChild("Type", "", "", false, false);
        if (!type || !sModelValueMaker)
            return nullptr;
        return sModelValueMaker(type->getValue(false), value, this);
    }
    return jovTools::jovValueManager::createValueFromXML(element);
}

// Registering an owner again adds no second entry, but its parameters are gone through once more,
// so parameters and sub-owners added since the first time are filed too.
void Model::registerParameterOwner(ParameterOwnerImp *owner)
{
    if (!owner)
        return;
    const bool registeredBefore =
        std::find(mParameterOwners.begin(), mParameterOwners.end(), owner) != mParameterOwners.end();
    if (!registeredBefore)
        mParameterOwners.push_back(owner);
    updateParametersForOwner(owner, registeredBefore);
}

void Model::updateParametersForOwner(ParameterOwnerImp *owner, bool registeredBefore)
{
    // Most owners have a few sub-owners: room for them at once.
    std::vector<ParameterOwnerImp *> visited;
    visited.reserve(16);
    updateParametersForOwner(owner, registeredBefore, visited);
}

// The first parameter met with an id gets the table entry, and later ones with that id are linked
// to it. If one owner has filed "x" and a second owner brings its own "x", the table keeps the
// first and the second is linked to the first.
void Model::updateParametersForOwner(ParameterOwnerImp *owner, bool registeredBefore,
                                     std::vector<ParameterOwnerImp *> &visited)
{
    // Sub-owners may meet again (or form a cycle): each is entered once.
    if (!owner || std::find(visited.begin(), visited.end(), owner) != visited.end())
        return;
    visited.push_back(owner);
    // The parameters there are now, by place: linking may reach code that
    // declares more (the list only grows at its end, and may move).
    const std::vector<jovTools::jovValue *> &parameters = owner->ownParameters();
    const size_t count = parameters.size();
    for (size_t i = 0; i < count; ++i) {
        jovTools::jovValue *parameter = parameters[i];
        const jovString id = parameter->getId();
        // Without an id a parameter can be neither looked up nor matched to another, so it stays
        // out of the table.
        if (id.IsEmpty())
            continue;
        const auto it = mValuesById.find(id);
        if (it == mValuesById.end()) {
            mValuesById[id] = parameter;
            continue;
        }
        // This is the parameter's own entry, met when an owner is registered again. Going on would
        // link the parameter to itself.
        if (it->second == parameter)
            continue;
        // An id that a pending link names is not linked here; the parameter is passed over and the
        // table entry stays as it is.
        const bool pending = std::any_of(mPendingLinks.begin(), mPendingLinks.end(),
                                         [&id](const TempLinkedParamValue &link) { return link.getLinkName() == id; });
        if (pending)
            continue;
        // Whatever linkParameters puts in this list is discarded, since registration has no way to
        // hand messages to its caller.
        std::vector<jovString> dropped;
        ParameterOwnerImp::linkParameters(it->second, parameter, &dropped);
    }
    for (int i = 0; i < owner->getNumSubParameterOwners(); ++i)
        updateParametersForOwner(owner->getSubParameterOwner(i), registeredBefore, visited);
}

// Only owners registered directly are found here. A sub-owner that came in through its parent is
// not in the list, so asking to remove it alone changes nothing.
void Model::removeParameterOwner(ParameterOwnerImp *owner)
{
    const auto found = std::find(mParameterOwners.begin(), mParameterOwners.end(), owner);
    if (found == mParameterOwners.end())
        return;
    // Only entries that point to this owner's parameters (or its
    // sub-owners') go: an id filed for another owner's live parameter stays,
    // and no entry is left pointing to a parameter about to be deleted.
    std::vector<ParameterOwnerImp *> visited;
    std::vector<jovTools::jovValue *> parameters;
    collectParameters(owner, visited, parameters);
    for (jovTools::jovValue *parameter : parameters) {
        const jovString id = parameter->getId();
        if (id.IsEmpty())
            continue;
        const auto it = mValuesById.find(id);
        if (it != mValuesById.end() && it->second == parameter)
            mValuesById.erase(it);
    }
    // The iterator comes from the search at the top, so nothing in between may change
    // mParameterOwners.
    mParameterOwners.erase(found);
}

// ---- events ----

bool Model::addEvent(const jovString &name, ModelEvent *event)
{
    // On false the event has not been taken and stays with the caller. On true the model owns it
    // and deletes it on replacement or in the destructor.
    if (name.IsEmpty() || !event)
        return false;
    ModelEvent *&slot = mEvents[name];
    // The old event leaves the registry before it is deleted, because removeParameterOwner reads
    // its parameters to find their ids. The comparison keeps an event that is added again under
    // its own name from being deleted and then used.
    if (slot && slot != event) {
        removeParameterOwner(slot);
        delete slot;
    }
    slot = event;
    registerParameterOwner(event);
    return true;
}

// Works like addEvent in ownership and replacement, but these events are not entered in the
// registry of parameter owners, so there is nothing to unregister before the delete.
bool Model::addFunctionEvent(const jovString &name, ModelEventMF *event)
{
    if (name.IsEmpty() || !event)
        return false;
    ModelEventMF *&slot = mFunctionEvents[name];
    // For a new name the slot is null, and deleting null does nothing.
    if (slot != event)
        delete slot;
    slot = event;
    return true;
}

ModelEvent *Model::getEvent(const jovString &name) const
{
    const auto it = mEvents.find(name);
    return it == mEvents.end() ? nullptr : it->second;
}

ModelEventMF *Model::getFunctionEvent(const jovString &name) const
{
    const auto it = mFunctionEvents.find(name);
    return it == mFunctionEvents.end() ? nullptr : it->second;
}

ModelSiteImp *Model::findSite(const jovString &name) const
{
    for (ModelSiteImp *site : mSites) {
        if (site->getName() == name)
            return site;
    }
    return nullptr;
}

SpeciesImp *Model::findSpecies(const jovString &name) const
{
    for (SpeciesImp *species : mSpecies) {
        if (species->getName() == name)
            return species;
    }
    return nullptr;
}

// A plain event hides a function event of the same name. Only function events receive the species
// and the allInSite flag. An unknown site or species name is not refused here: the event is called
// with null for it.
bool Model::doEvent(const jovString &eventName, const jovString &siteName, const jovString &speciesName,
                    Individual *individual, bool allInSite)
{
    ModelSite *site = findSite(siteName);
    if (ModelEvent *event = getEvent(eventName))
        return event->doEvent(site, individual);
    if (ModelEventMF *event = getFunctionEvent(eventName))
        return event->doEvent(site, individual, findSpecies(speciesName), allInSite);
    return false;
}

// ---- trait edits through the model ----

bool Model::setIndivDiscreteTraitValue(SimulationSite *site, Individual *individual, const jovString &traitName,
                                       const jovString &value)
{
    // Setting the value the individual already has counts as no edit and gives false, so variants
    // and tree are not touched for it.
    if (!individual || individual->getDiscreteTraitValue(traitName) == value)
        return false;
    // The editable check applies only when the individual has a trait owner; without one the edit
    // goes on.
    TraitOwnerImp *traits = individual->getTraitOwner();
    if (traits && !traits->isTraitEditable(traitName))
        return false;
    // The setter belongs to TraitValueOwnerImp, so an individual of a class that does not derive
    // from it gives null here and the edit is refused.
    auto *values = dynamic_cast<TraitValueOwnerImp *>(individual);
    if (!values || !values->setDiscreteTraitValue(traitName, value))
        return false;
    return afterTraitEdit(site, individual, traitName);
}

bool Model::setIndivQuantTraitValue(SimulationSite *site, Individual *individual, const jovString &traitName,
                                    float value)
{
    if (!individual)
        return false;
    const float difference = std::fabs(value - individual->getQuantTraitValue(traitName));
    // Written as a negated comparison so that a NaN difference is refused too, since every
    // comparison with NaN is false. Near 1.0 the next float up is about 1.19e-7 away and counts as
    // a change, while the next one down is about 6e-8 away and does not.
    if (!(double(difference) > 1e-7))
        return false;
    TraitOwnerImp *traits = individual->getTraitOwner();
    if (traits && !traits->isTraitEditable(traitName))
        return false;
    auto *values = dynamic_cast<TraitValueOwnerImp *>(individual);
    if (!values || !values->setQuantTraitValue(traitName, value))
        return false;
    return afterTraitEdit(site, individual, traitName);
}

// The sequence is set before the variants are updated, so the updater meets the new one. The
// result is true even when the individual is null or no hook is installed, so it does not tell
// whether anything changed.
bool Model::setIndivSequence1(Individual *individual, Sequence *sequence, std::vector<char> &bases)
{
    if (individual && sSequenceSetter)
        sSequenceSetter(individual, sequence, bases);
    if (individual && mSimData && sVariantUpdater)
        sVariantUpdater(mSimData, individual);
    return true;
}

// Comes after the new value is written, because the variant update and the trait owner's notice
// are meant to see it. Both setters check the individual for null before they call this.
bool Model::afterTraitEdit(SimulationSite *site, Individual *individual, const jovString &traitName)
{
    if (mSimData && sVariantUpdater)
        sVariantUpdater(mSimData, individual);
    if (TraitOwnerImp *traits = individual->getTraitOwner())
        traits->traitChanged(traitName);
    // While a tree is being built the result is that of the marker, so false can mean that the
    // mark failed although the trait value has already changed.
    if (site && mConstructingTree)
        return mSimData && sTreeMarker ? sTreeMarker(mSimData, site->getName(), traitName) : false;
    return true;
}

// Compares addresses only, so a pointer to a deleted model may be asked about. If a new model has
// since been made at the same address, the answer is true.
bool Model::modelExists(VisibleModel *model)
{
    return model && sModelMap.count(model) > 0;
}

void Model::setStatisticLoader(StatisticLoader loader)
{
    sStatisticLoader = loader;
}

void Model::setModelValueMakers(ModelValueMaker functionMaker, ModelValueMaker valueMaker)
{
    sModelFunctionMaker = functionMaker;
    sModelValueMaker = valueMaker;
}

void Model::setRunDataEditors(VariantUpdater variants, TreeMarker marker)
{
    sVariantUpdater = variants;
    sTreeMarker = marker;
}

// Hands back the resetter that was installed before, so a caller can replace it for a while and
// then restore it.
Model::RuleResetter Model::setRuleResetter(RuleResetter resetter)
{
    return std::exchange(sRuleResetter, resetter);
}

void Model::setSequenceSetter(SequenceSetter setter)
{
    sSequenceSetter = setter;
}

jovString Model::getLabDir() const
{
    return mExpDir.BeforeLast('/', true);
}

// This and the trait methods after it name TraitOwnerImp explicitly. An unqualified call would
// find the method of this class again and recurse without end.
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

int Model::getNumberOfTraits()
{
    return TraitOwnerImp::getNumberOfTraits();
}

bool Model::changeTraitIndex(int from, int to)
{
    return TraitOwnerImp::changeTraitIndex(from, to);
}

bool Model::changeTraitIndex(const jovString &name, int to)
{
    return TraitOwnerImp::changeTraitIndex(name, to);
}

bool Model::changeTraitName(const jovString &oldName, const jovString &newName)
{
    return TraitOwnerImp::changeTraitName(oldName, newName);
}

void Model::removeTrait(const jovString &name)
{
    TraitOwnerImp::removeTrait(name);
}

void Model::removeTrait(int index)
{
    TraitOwnerImp::removeTrait(index);
}

bool Model::hasTrait(Trait *trait)
{
    return TraitOwnerImp::hasTrait(trait);
}

void Model::addTraitXMLElements(jovTools::jovXMLElement *parent)
{
    TraitOwnerImp::addTraitXMLElements(parent);
}

// The loader is given mPendingLinks itself, the same list that updateParametersForOwner consults
// before it links parameters by id.
jovTools::jovStat *Model::loadStatistic(jovTools::jovXMLElement *element, std::vector<jovString> *errors)
{
    if (!sStatisticLoader || !element)
        return nullptr;
    return sStatisticLoader(element, this, mPendingLinks, errors);
}

// The same run is offered through two interfaces, here and in getTweakableSimulationData. Both
// give null while there is no run, and the pointer is no longer valid once the run is replaced.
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

// The value 4 is refused. Any other is kept for sites and runs made later and is passed at once to
// the current run.
bool Model::setEdgeType(EdgeType type)
{
    if (int(type) == 4)
        return false;
    mEdgeType = type;
    if (mSimData)
        mSimData->setEdgeType(type);
    return true;
}

// The type is only stored: addSite gives it to sites made from then on, and existing sites are not
// told here.
bool Model::setIntegratorType(jovTools::IntegratorType type)
{
    mIntegratorType = type;
    return true;
}

bool Model::setSiteSimulationMode(SiteSimulationMode mode)
{
    // All sites are switched off before the selected one is switched on; the other order would
    // switch the selection off again. A mode that is neither of the two handled here leaves the
    // flags of the sites as they are.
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

// The flag is also given to a run when it is constructed. A change during a run affects leaf
// updates and trait marks from then on, but the current run is not told here.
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
    // Only the change from not needed to needed turns a reload reset into a reset of all sites. A
    // caller that wants a reload must therefore choose that mode after raising the flag.
    if (!mModelNeedsReset && needed && mResetMode == ReloadSimDataReset)
        mResetMode = AllSitesReset;
    mModelNeedsReset = needed;
    return true;
}

// The snapshot is refreshed before the flag goes up. doStep raises the flag through the base class
// and so does not refresh it; a caller that needs a fresh snapshot for the step has to come
// through here first.
void Model::setIsProcessingStep(bool processing)
{
    if (processing)
        stepRecord().snapshot().refresh();
    VisibleModel::setIsProcessingStep(processing);
}

VisibleModel *Model::doStep()
{
    VisibleModel::setIsProcessingStep(true);
    // Without a run the flag is taken down again and the finished signal is not sent.
    if (!mSimData) {
        VisibleModel::setIsProcessingStep(false);
        return this;
    }
    // Takes the global timestep as it is before the step, since stepModel advances it at its end.
    StepContext context(this, this, unsigned(mSimData->getGlobalTimestep()), &stepRecord());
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
    VisibleModel::setIsProcessingStep(false);
    // Sent after the flag is cleared, so a receiver called directly finds the model no longer
    // processing. It is sent after a failed step as well, with the failure left in the step
    // record.
    Q_EMIT modelStepProcessingFinished(this);
    return this;
}

void Model::stepModel()
{
    if (mModelNeedsReset) {
        // The flag is cleared only once the reset has returned. If the reset throws, the flag
        // stays set and the next step tries again.
        reset();
        mModelNeedsReset = false;
    }
    // A reload may have replaced the run, or failed to make one.
    if (!mSimData)
        return;
    // A vector of SpeciesImp pointers does not convert to a vector of Species pointers, so the
    // list is copied element by element.
    const std::vector<Species *> species(mSpecies.begin(), mSpecies.end());
    const std::vector<Environment *> environments(mEnvironments);
    for (ModelSiteImp *site : mSites) {
        // The program is ending: the rest of the step is not needed.
        if (runningStepsStopped())
            return;
        site->doStep(species, environments, mSuccession);
    }
    // Asked again because the stop may have come during the last site, after the check in the
    // loop. The rules then do not run and the timestep does not advance.
    if (runningStepsStopped())
        return;
    // Model rules see the global timestep before its advance.
    for (ModelRule *rule : mSimModelRules)
        rule->doRule(mSimData);
    // The leaves are updated while the global timestep still has the value that the sites and
    // rules worked with.
    if (mConstructingTree)
        mSimData->updateTreeLeaves();
    mSimData->incrementGlobalTimestep();
}

void Model::setTimestep(unsigned int timestep)
{
    if (mSimData)
        mSimData->setGlobalTimestep(timestep);
}

// ---- initialisation and reset ----

void Model::initializeEnvironments()
{
    const std::vector<Environment *> environments(mEnvironments);
    for (ModelSiteImp *site : mSites)
        site->initializeEnvironments(environments);
}

// The order is environments, then each site's own initialisation, then the model's initial rules,
// which work on the run the sites have set up. The tree root comes last, so it is set after those
// rules have run. Without a run nothing is done.
void Model::initialize()
{
    if (!mSimData)
        return;
    initializeEnvironments();
    const std::vector<Species *> species(mSpecies.begin(), mSpecies.end());
    const std::vector<Environment *> environments(mEnvironments);
    for (ModelSiteImp *site : mSites)
        site->initialize(species, environments);
    for (ModelRule *rule : mInitModelRules)
        rule->doRule(mSimData);
    if (mConstructingTree && mSimData)
        mSimData->setTreeRoot();
}

// The mode decides how much of the run is reset. The model rules, the species and the registered
// parameter owners are reset afterwards in each mode, even when just one site was chosen.
void Model::reset()
{
    switch (mResetMode) {
    case ReloadSimDataReset:
        resetSimData();
        break;
    case AllSitesReset:
        resetAllSites();
        break;
    case SelectedSiteReset:
        resetSite(mSelectedSite);
        break;
    default:
        break;
    }
    for (ModelRule *rule : mSimModelRules)
        rule->resetRule();
    for (SpeciesImp *species : mSpecies)
        species->reset();
    // By index: an owner's reset may register further owners.
    for (size_t i = 0; i < mParameterOwners.size(); ++i)
        mParameterOwners[i]->reset();
}

// The rules are asked for per species and site. The immigration rules are left alone when
// withImmigration is false, as resetSimData does.
void Model::resetSpeciesRules(ModelSite *site, bool withImmigration)
{
    for (SpeciesImp *species : mSpecies) {
        resetRules(species->getSimPopRules(site));
        resetRules(species->getInitPopRules(site));
        if (withImmigration) {
            resetRules(species->getSimImmRules(site));
            resetRules(species->getInitImmRules(site));
        }
    }
}

void Model::resetSiteRules(ModelSite *site)
{
    resetRules(site->getAllInitSiteRules());
    resetRules(site->getAllSiteRules());
}

// Resets the rules that belong to one site and then its data in the run. Unlike resetAllSites it
// does not call initialize, and without a run only the rules are reset.
void Model::resetSite(ModelSite *site)
{
    // No site selected (a model without sites): there is nothing to reset.
    if (!site)
        return;
    resetSpeciesRules(site, true);
    resetSiteRules(site);
    if (mSimData)
        mSimData->resetSite(site->getName());
}

void Model::resetAllSites()
{
    for (ModelSiteImp *site : mSites) {
        resetSiteRules(site);
        resetSpeciesRules(site, true);
    }
    if (!mSimData)
        return;
    // The data of the sites is reset first and initialize then sets it up again; the other order
    // would wipe what initialize has just made.
    mSimData->resetAllSites();
    initialize();
}

void Model::resetSimData()
{
    for (ModelSiteImp *site : mSites) {
        resetSiteRules(site);
        resetSpeciesRules(site, false);
    }
    // Making the new run forgets the file name: keep it for the reload. A
    // file that does not read leaves the fresh run.
    const jovString file = mCurrentSimulationDataFile;
    createSimulationData(true);
    if (file.IsEmpty())
        return;
    std::vector<jovString> dropped;
    // A successful read stores the file name again, so the next reload reset reads the same file.
    // After a failed one the name stays empty and later reload resets just make a fresh run.
    loadSimulationData(file, &dropped);
}

// ---- creating sites and environments ----

void Model::selectSite(ModelSiteImp *site)
{
    // Switches the new selection on but no earlier one off. addSite needs no more, as it calls
    // this only when nothing is selected.
    mSelectedSite = site;
    if (site && mSiteSimulationMode == SimulateSelectedSite)
        site->setCanSimulate(true);
}

// A name already in use gives null, and so does a run that declines the site, while a failure
// during creation is thrown as a ZylModelException. Until the end the site belongs to the local
// unique_ptr, so each early exit deletes it and has to take it out of the model first.
ModelSite *Model::addSite(const jovString &name, bool cooler, const jovTools::jovRect &bounds, int index,
                          bool hasCellSize, float cellSize, bool simulates)
{
    if (findSite(name))
        return nullptr;
    std::unique_ptr<ModelSiteImp> made;
    try {
        if (cooler) {
            made.reset(new CoolerModelSite(name, bounds, hasCellSize, cellSize));
        } else {
            // With all sites simulated this is true, and with marked sites it follows the
            // argument. In selected-site mode it starts false, and selectSite switches it on below
            // if this becomes the selected site.
            const bool canSimulate = mSiteSimulationMode == SimulateAllSites ||
                                     (mSiteSimulationMode == SimulateMarkedSites && simulates);
            made.reset(new ModelSiteImp(name, canSimulate, bounds, hasCellSize, cellSize, mEdgeType,
                                        mIntegratorType, mMaxIntegratorTimestep));
        }
    } catch (...) {
        throw ZylModelException("Error creating model element");
    }
    ModelSiteImp *site = made.get();
    ModelSiteImp *previousSelection = mSelectedSite;
    const auto position = mSites.begin() + std::ptrdiff_t(insertPosition(index, mSites.size()));
    bool inserted = false;
    // Undoes the insertion so the model holds no pointer to a site that goes.
    auto rollBack = [&] {
        // When the insertion itself threw, the site is not in the list. The search would then give
        // end, which must not be passed to erase.
        if (inserted)
            mSites.erase(std::find(mSites.begin(), mSites.end(), site));
        mSelectedSite = previousSelection;
    };
    try {
        mSites.insert(position, site);
        inserted = true;
        if (!mSelectedSite)
            selectSite(site);
        // A run already under way has to take in the new site at once, or the model would list a
        // site that the run lacks.
        if (mSimData) {
            std::list<SpeciesImp *> species(mSpecies.begin(), mSpecies.end());
            std::list<Environment *> environments(mEnvironments.begin(), mEnvironments.end());
            if (!mSimData->addSite(site, species, environments, mEdgeType)) {
                // A half-made site must not stay in the model's list.
                rollBack();
                return nullptr;
            }
        }
    } catch (...) {
        rollBack();
        throw ZylModelException("Error creating model element");
    }
    // From here the model owns the site through mSites and deletes it in the destructor.
    return made.release();
}

// The variable type picks the class to make. A name already in use or a type that is neither of
// the two gives null before anything is added. Unlike addSite, this makes no call on the current
// run itself.
Environment *Model::addEnvironment(const jovString &name, VariableType variableType, EnvironmentLayerType layerType,
                                   float cellSize, int index)
{
    for (Environment *environment : mEnvironments) {
        if (environment->getName() == name)
            return nullptr;
    }
    Environment *environment = nullptr;
    if (variableType == QuantitativeVariable)
        environment = new QuantEnvironmentImp(name, layerType, cellSize);
    else if (variableType == DiscreteVariable)
        environment = new DiscreteEnvironmentImp(name, layerType, cellSize);
    else
        return nullptr;
    mEnvironments.insert(mEnvironments.begin() + std::ptrdiff_t(insertPosition(index, mEnvironments.size())),
                         environment);
    // A site that has the environment already (or a cooler site) declines
    // it; the environment stays in the model for the others.
    for (ModelSiteImp *site : mSites)
        site->addEnvironment(environment, cellSize);
    return environment;
}

// ---- run data ----

void Model::eraseSimulationData()
{
    // The sites let go of their running sites before the run is deleted, so that none goes on
    // pointing to a part of it.
    for (ModelSiteImp *site : mSites)
        site->setSimulationSite(nullptr);
    delete mSimData;
    mSimData = nullptr;
    // The name belongs to the erased run. A caller that needs it afterwards has to copy it first,
    // as resetSimData does.
    mCurrentSimulationDataFile = jovString();
}

void Model::createSimulationData(bool withSites)
{
    eraseSimulationData();
    mSimData = new SimulationData(this, mConstructingTree);
    fillSimulationData(mSimData, withSites);
}

// Traits are added and reset before the species variants, and the sites come last. With withSites
// false the run gets traits and variants only.
void Model::fillSimulationData(SimulationData *data, bool withSites)
{
    for (Trait *trait : TraitOwnerImp::getAllTraits())
        data->addTraitValue(trait);
    data->resetTraits();
    for (SpeciesImp *species : mSpecies) {
        // A species without a variant trait gets no variant entry in the run.
        if (species->getVariantTrait())
            data->addSpeciesVariant(species->getName(), species->getRandomizeVariantNumbers(),
                                    species->getMaxVariantNumber());
    }
    if (!withSites)
        return;
    std::list<SpeciesImp *> species(mSpecies.begin(), mSpecies.end());
    std::list<Environment *> environments(mEnvironments.begin(), mEnvironments.end());
    for (ModelSiteImp *site : mSites)
        data->addSite(site, species, environments, mEdgeType);
}

bool Model::loadSimulationData(const jovString &path, std::vector<jovString> *errors)
{
    // The running run and its sites stand aside while the file is read into
    // a run of its own; a site's new running site would otherwise replace
    // (and delete) the one the running run holds.
    SimulationData *running = mSimData;
    std::vector<SimulationSiteImp *> runningSites;
    runningSites.reserve(mSites.size());
    for (ModelSiteImp *site : mSites) {
        // Saved in the order of mSites, null entries included, because the way back after a
        // failure pairs sites and pointers by index.
        runningSites.push_back(site->getSimulationSiteImp());
        site->setSimulationSite(nullptr);
    }
    // The simulation rules keep their part of the run in themselves: their
    // state as a run file carries it, to be put back after a failed read.
    jovTools::jovBinaryObject rulesBefore("rules");
    bool rulesKept = false;
    try {
        // Has to happen before the read, which may overwrite the state of the rules. If the record
        // cannot be written the load still goes on, but a failed read then leaves the rules as the
        // read left them.
        ModelRule::saveRunRecord(&rulesBefore, mSimModelRules);
        rulesKept = !rulesBefore.hasFailed();
    } catch (...) {
        rulesKept = false;
    }

    // If the constructor throws, this stays null and the failure path deletes nothing. Still
    // holding the running run, it would delete the very run that is to be put back.
    mSimData = nullptr;
    bool ok = false;
    try {
        mSimData = new SimulationData(this, mConstructingTree);
        fillSimulationData(mSimData, true);
        ok = mSimData->loadSimulationData(path, this, errors);
    } catch (...) {
        ok = false;
    }
    if (ok) {
        // By now the old run is no longer needed by the model. The pointers kept in runningSites
        // must not be used after this.
        delete running;
        mCurrentSimulationDataFile = path;
        return true;
    }

    // Never a partly read run: the running run goes back in place whole.
    delete mSimData;
    mSimData = running;
    for (size_t i = 0; i < mSites.size() && i < runningSites.size(); ++i)
        mSites[i]->setSimulationSite(runningSites[i]);
    // The record is read back from its own buffer, which has to be loaded and its first character
    // fetched before the rules read. An exception here is swallowed: the running run is already
    // back in place, and the caller gets false either way.
    if (rulesKept && !mSimModelRules.empty() && rulesBefore.loadInputBuffer()) {
        try {
            rulesBefore.readNextChar();
            ModelRule::loadRunRecord(&rulesBefore, mSimModelRules, nullptr);
        } catch (...) {
        }
    }
    return false;
}

// Unlike loadSimulationData, this gives up the running run before it reads, so a failed read ends
// with a fresh run and not the earlier one. An unknown name is noticed before that and leaves the
// running run alone.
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
        // Replaces the partly read run with a fresh one.
        createSimulationData(true);
        return false;
    }
    // A stored run has no file behind it. With the name empty, a later reload reset makes a fresh
    // run instead of reading a file.
    mCurrentSimulationDataFile = jovString();
    return true;
}

// Names must be unique, because loadStoredSimulationData takes the first stored run that matches.
// Only a name clash adds a message to errors; a missing run or a failed write gives plain false.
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
        // Both the result of the call and the object's own failure flag have to be good before the
        // object is kept.
        ok = mSimData->storeSimData(object) && !object->hasFailed();
    } catch (...) {
        ok = false;
    }
    if (!ok) {
        delete object;
        return false;
    }
    // The object now belongs to mStoredRuns and lives until the model is destroyed, whatever
    // happens to the run it was made from.
    mStoredRuns.push_back(object);
    return true;
}

} // namespace ZylModel
