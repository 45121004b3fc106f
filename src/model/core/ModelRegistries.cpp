// The model's collections: lookups, unique names, and the editing operations
// with their cascades (who is told, what is cleaned up, when a reset is due).

#include "model/core/Model.h"

#include "model/core/Environment.h"
#include "model/core/ModelEvent.h"
#include "model/core/ModelFileFamilies.h"
#include "model/core/ZylModelException.h"
#include "model/organism/SpeciesImp.h"
#include "model/param/ParameterOwnerImp.h"
#include "model/rule/RuleBase.h"
#include "model/site/EnvironmentImp.h"
#include "model/site/ModelSiteImp.h"
#include "model/site/SimulationData.h"
#include "model/siterule/ModelRule.h"
#include "model/siterule/Succession.h"

#include "jovTools/spatial/jovRect.h"

#include <algorithm>
#include <memory>

namespace ZylModel {

using jovTools::jovString;

namespace {

// Takes the element at from out and puts it at to; false for equal, negative
// or out-of-range indexes.
template <class T>
bool moveEntry(std::vector<T> &list, int from, int to)
{
    const int count = int(list.size());
    if (from == to || from < 0 || to < 0 || from >= count || to >= count)
        return false;
    // The entry is copied before the erase, and the target index counts in the finished list. With
    // A, B, C, D, moving 0 to 2 leaves B, C, D and then gives B, C, A, D. Moving 0 to 3 inserts at
    // the end of the shortened list, which is still a valid position.
    T entry = list[size_t(from)];
    list.erase(list.begin() + from);
    list.insert(list.begin() + to, entry);
    return true;
}

// Gives the first match, or -1 when there is none; callers must test for that before using the
// result as a position.
template <class T>
int indexByName(const std::vector<T *> &list, const jovString &name)
{
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i]->getName() == name)
            return int(i);
    }
    return -1;
}

// Turns a requested index into a valid insert position, where anything out of range means append.
// With three entries, 1 stays 1, while -1, 3 and 7 all become 3. The negative test comes first
// because the cast to size_t would turn -1 into a huge number.
size_t registryInsertPosition(int index, size_t count)
{
    return index < 0 || size_t(index) >= count ? count : size_t(index);
}

// Null when the rule is not also a parameter owner, so every caller has to check the result.
ParameterOwnerImp *ruleOwner(ModelRule *rule)
{
    return dynamic_cast<ParameterOwnerImp *>(rule);
}

// Rules that are not parameter owners are skipped, so the result can be shorter than the input and
// its positions need not match the rule list.
std::vector<ParameterOwnerImp *> ruleOwners(const std::vector<ModelRule *> &rules)
{
    std::vector<ParameterOwnerImp *> out;
    for (ModelRule *rule : rules) {
        if (ParameterOwnerImp *owner = ruleOwner(rule))
            out.push_back(owner);
    }
    return out;
}

} // namespace

// ---- lookups ----

std::vector<ModelSite *> Model::getAllModelSites()
{
    return std::vector<ModelSite *>(mSites.begin(), mSites.end());
}

ModelSite *Model::getModelSite(const jovString &name)
{
    return findSite(name);
}

// The flag must match exactly: false gives the sites that cannot simulate, not all sites.
std::vector<ModelSite *> Model::getMarkedModelSites(bool marked)
{
    std::vector<ModelSite *> out;
    for (ModelSiteImp *site : mSites) {
        if (site->getCanSimulate() == marked)
            out.push_back(site);
    }
    return out;
}

// Compares addresses, not names, and does not dereference the argument. A different site object
// with the same name is not found, and null gives false.
bool Model::modelHasSite(ModelSite *site)
{
    return site && std::find(mSites.begin(), mSites.end(), site) != mSites.end();
}

std::vector<Species *> Model::getAllSpecies()
{
    return std::vector<Species *>(mSpecies.begin(), mSpecies.end());
}

Species *Model::getSpecies(const jovString &name)
{
    return findSpecies(name);
}

bool Model::modelHasSpecies(Species *species)
{
    return species && std::find(mSpecies.begin(), mSpecies.end(), species) != mSpecies.end();
}

bool Model::modelHasSpecies(const jovString &name)
{
    return findSpecies(name) != nullptr;
}

std::vector<Environment *> Model::getEnvironments(EnvironmentLayerType layerType)
{
    std::vector<Environment *> out;
    for (Environment *environment : mEnvironments) {
        if (environment->getLayerType() == layerType)
            out.push_back(environment);
    }
    return out;
}

Environment *Model::getEnvironment(const jovString &name)
{
    for (Environment *environment : mEnvironments) {
        if (environment->getName() == name)
            return environment;
    }
    return nullptr;
}

std::vector<ParameterOwnerImp *> Model::getAllSimulationModelRules()
{
    return ruleOwners(mSimModelRules);
}

std::vector<ParameterOwnerImp *> Model::getAllInitModelRules()
{
    return ruleOwners(mInitModelRules);
}

// Like the four queries after it, this leaves the decision to each event and returns the matches
// in the iteration order of mEvents.
std::vector<ParameterOwnerImp *> Model::getEventPopulationRules(Species *species)
{
    std::vector<ParameterOwnerImp *> out;
    for (auto &entry : mEvents) {
        if (entry.second->isPopulationRuleFor(species))
            out.push_back(entry.second);
    }
    return out;
}

std::vector<ParameterOwnerImp *> Model::getEventImmigrationRules(Species *species)
{
    std::vector<ParameterOwnerImp *> out;
    for (auto &entry : mEvents) {
        if (entry.second->isImmigrationRuleFor(species))
            out.push_back(entry.second);
    }
    return out;
}

std::vector<ParameterOwnerImp *> Model::getEventBehaviorRules(Species *species)
{
    std::vector<ParameterOwnerImp *> out;
    for (auto &entry : mEvents) {
        if (entry.second->isBehaviorRuleFor(species))
            out.push_back(entry.second);
    }
    return out;
}

std::vector<ParameterOwnerImp *> Model::getEventSiteRules(ModelSite *site)
{
    std::vector<ParameterOwnerImp *> out;
    for (auto &entry : mEvents) {
        if (entry.second->isSiteRuleFor(site))
            out.push_back(entry.second);
    }
    return out;
}

std::vector<ParameterOwnerImp *> Model::getEventEnvironmentRules(Environment *environment)
{
    std::vector<ParameterOwnerImp *> out;
    for (auto &entry : mEvents) {
        if (entry.second->isEnvironmentRuleFor(environment))
            out.push_back(entry.second);
    }
    return out;
}

// ---- unique names ----

jovString Model::getUniqueSiteName()
{
    // Counts from 1 on every call and so gives the lowest free number: with Site1 and Site3
    // present the result is Site2. The name is not reserved; a second call before the site is
    // added gives the same one.
    for (int n = 1;; ++n) {
        const jovString name = "Site" + jovString::stringFromInt(n);
        if (!findSite(name))
            return name;
    }
}

jovString Model::getUniqueSpeciesName()
{
    for (int n = 1;; ++n) {
        const jovString name = "Species" + jovString::stringFromInt(n);
        if (!findSpecies(name))
            return name;
    }
}

jovString Model::getUniqueEnvName()
{
    for (int n = 1;; ++n) {
        const jovString name = "Environment" + jovString::stringFromInt(n);
        if (!getEnvironment(name))
            return name;
    }
}

// ---- sites ----

ModelSite *Model::addSite(int index)
{
    // The longer overload only reports success, so the name is kept in order to look the new site
    // up afterwards.
    const jovString name = getUniqueSiteName();
    if (!addSite(name, false, jovTools::jovRect(0, 10, 0, 10), index, false, 0.0f, true))
        return nullptr;
    return findSite(name);
}

ModelSite *Model::addSite(const jovString &name, jovTools::jovRect &bounds, bool cooler, int index)
{
    // Only an empty name is replaced. A name that was given is passed on unchanged.
    const jovString siteName = name.IsEmpty() ? getUniqueSiteName() : name;
    if (!addSite(siteName, cooler, bounds, index, false, 0.0f, true))
        return nullptr;
    return findSite(siteName);
}

bool Model::changeSiteIndex(int from, int to)
{
    // Only the order changes. The selection is held as a pointer, so it stays on the same site
    // wherever that site moves.
    return moveEntry(mSites, from, to);
}

bool Model::changeSiteIndex(const jovString &name, int to)
{
    const int from = indexByName(mSites, name);
    return from >= 0 && moveEntry(mSites, from, to);
}

bool Model::changeSiteName(const jovString &oldName, const jovString &newName)
{
    // Renaming a site to its present name also returns false, because the lookup finds the site
    // itself.
    if (newName.IsEmpty() || findSite(newName))
        return false;
    ModelSiteImp *site = findSite(oldName);
    if (!site)
        return false;
    // A model without a run renames its model site only.
    if (mSimData && mSimData->getSimulationSite(oldName) && !mSimData->changeSiteName(oldName, newName))
        return false;
    // Reached only once the run has taken the new name or has no such site, so a refusal by the
    // run leaves the model site under its old name.
    return site->setName(newName);
}

bool Model::setSelectedSite(const jovString &name)
{
    ModelSiteImp *site = findSite(name);
    if (!site)
        return false;
    // In this mode the simulate flag travels with the selection. The old site is cleared before
    // the new one is set, because both can be the same site: in the opposite order, selecting it
    // again would switch it off.
    if (mSiteSimulationMode == SimulateSelectedSite) {
        if (mSelectedSite)
            mSelectedSite->setCanSimulate(false);
        site->setCanSimulate(true);
    }
    mSelectedSite = site;
    return true;
}

bool Model::setSiteCanSimulate(const jovString &name, bool canSimulate)
{
    // The flags can be set by hand only in the marked-sites mode. In selected-site mode
    // setSelectedSite moves the flag, so a manual change is refused.
    if (mSiteSimulationMode != SimulateMarkedSites)
        return false;
    ModelSiteImp *site = findSite(name);
    if (!site)
        return false;
    site->setCanSimulate(canSimulate);
    return true;
}

bool Model::removeSite(const jovString &name, bool evenWithIndividuals)
{
    ModelSiteImp *site = nullptr;
    try {
        // The run is asked first because it can refuse, depending on evenWithIndividuals. Nothing
        // in the model's own lists has changed at that point, so returning false is a plain
        // refusal.
        if (mSimData && mSimData->getSimulationSite(name) && !mSimData->removeSite(name, evenWithIndividuals))
            return false;
        site = findSite(name);
        if (!site)
            return false;
        // Species and parameter owners receive the pointer while the site still exists, which is
        // why the delete waits until after the whole block.
        for (SpeciesImp *species : mSpecies)
            species->cleanUpSiteRemoval(site);
        mSites.erase(std::find(mSites.begin(), mSites.end(), site));
        // A removed selection falls back to the first remaining site. The erase has to come first,
        // or front() could return the site being removed; null means no sites are left.
        if (mSelectedSite == site)
            mSelectedSite = mSites.empty() ? nullptr : mSites.front();
        // The size is read again on each pass, so an owner appended during the cleanup would be
        // told as well.
        for (size_t i = 0; i < mParameterOwners.size(); ++i)
            mParameterOwners[i]->removeSite(site);
    } catch (...) {
        // Whatever was thrown, callers see this one exception type. The delete below is skipped on
        // this path.
        throw ZylModelException("Error removing model element");
    }
    delete site;
    setModelNeedsReset(true);
    return true;
}

// ---- species ----

Species *Model::addSpecies(const jovString &name, int index)
{
    // A name already in use gives null, whereas a failure during creation throws, so callers have
    // two outcomes to handle.
    if (findSpecies(name))
        return nullptr;
    // Declared outside the try so that the object is still alive in the handler, which needs its
    // address to find the list entry.
    std::unique_ptr<SpeciesImp> species;
    bool inserted = false;
    try {
        species.reset(new SpeciesImp(name));
        mSpecies.insert(mSpecies.begin() + std::ptrdiff_t(registryInsertPosition(index, mSpecies.size())),
                        species.get());
        // Tells the handler whether there is an entry to take out. If the constructor or the
        // insert throws, the search would give end(), which must not be passed to erase.
        inserted = true;
        for (ModelSiteImp *site : mSites)
            site->addSpecies(species.get());
    } catch (...) {
        // The raw pointer leaves the list before unique_ptr destroys the species during unwinding;
        // otherwise mSpecies would keep a dangling entry.
        if (inserted)
            mSpecies.erase(std::find(mSpecies.begin(), mSpecies.end(), species.get()));
        throw ZylModelException("Error creating model element");
    }
    // From here the model's list holds the species and removeSpecies deletes it. The returned
    // pointer is for use only, and the caller must not delete it.
    return species.release();
}

bool Model::changeSpeciesIndex(int from, int to)
{
    return moveEntry(mSpecies, from, to);
}

bool Model::changeSpeciesIndex(const jovString &name, int to)
{
    const int from = indexByName(mSpecies, name);
    return from >= 0 && moveEntry(mSpecies, from, to);
}

bool Model::changeSpeciesName(const jovString &oldName, const jovString &newName)
{
    // An empty name or one already taken is refused, and that includes the species' own current
    // name.
    if (newName.IsEmpty() || findSpecies(newName))
        return false;
    SpeciesImp *species = findSpecies(oldName);
    return species && species->setName(newName);
}

bool Model::removeSpecies(const jovString &name)
{
    SpeciesImp *species = findSpecies(name);
    if (!species)
        return false;
    try {
        // As with sites, the run can refuse, so it is asked before the list or any owner changes.
        // Without a run the removal goes straight ahead.
        if (mSimData && !mSimData->removeSpecies(species))
            return false;
        mSpecies.erase(std::find(mSpecies.begin(), mSpecies.end(), species));
        for (size_t i = 0; i < mParameterOwners.size(); ++i)
            mParameterOwners[i]->removeSpecies(species);
    } catch (...) {
        throw ZylModelException("Error removing model element");
    }
    // Deleted only after the list and the parameter owners have been dealt with, since the owners
    // are handed the pointer during their cleanup.
    delete species;
    setModelNeedsReset(true);
    return true;
}

// ---- environments ----

bool Model::changeEnvironmentIndex(int from, int to)
{
    return moveEntry(mEnvironments, from, to);
}

bool Model::changeEnvironmentIndex(const jovString &name, int to)
{
    const int from = indexByName(mEnvironments, name);
    return from >= 0 && moveEntry(mEnvironments, from, to);
}

bool Model::changeEnvironmentName(const jovString &oldName, const jovString &newName)
{
    if (newName.IsEmpty() || getEnvironment(newName))
        return false;
    Environment *environment = getEnvironment(oldName);
    if (!environment)
        return false;
    // The variable type selects which concrete class to cast to. If the object turns out not to be
    // of that class, the cast gives null and the rename returns false.
    if (environment->getEnvVariableType() != DiscreteVariable) {
        auto *quantitative = dynamic_cast<QuantEnvironmentImp *>(environment);
        return quantitative && quantitative->setName(newName);
    }
    auto *discrete = dynamic_cast<DiscreteEnvironmentImp *>(environment);
    return discrete && discrete->setName(newName);
}

bool Model::removeEnvironment(const jovString &)
{
    return false;
}

// ---- model rules ----

namespace {

// Rules are made by a registered factory, so this code needs no knowledge of the concrete kinds.
// Null means either that no factory is registered or that the factory returned none; callers treat
// both alike.
ModelRule *makeRegistryModelRule(const jovString &kind, const jovString &name, VisibleModel *model)
{
    auto make = modelFileFamilies().makeModelRule;
    if (!make)
        return nullptr;
    // The factory takes a list to fill, but its contents are discarded here.
    std::vector<jovString> dropped;
    return make(kind, name, model, &dropped);
}

} // namespace

ModelRule *Model::addModelRule(const jovString &kind, int index, const jovString &name)
{
    ModelRule *rule = makeRegistryModelRule(kind, name, this);
    if (!rule)
        return nullptr;
    mSimModelRules.insert(mSimModelRules.begin() +
                              std::ptrdiff_t(registryInsertPosition(index, mSimModelRules.size())),
                          rule);
    // Every rule goes into the list, but only one that is also a parameter owner is registered as
    // such. removeModelRule undoes both steps.
    if (ParameterOwnerImp *owner = ruleOwner(rule))
        registerParameterOwner(owner);
    return rule;
}

ModelRule *Model::addInitModelRule(const jovString &kind, int index, const jovString &name)
{
    ModelRule *rule = makeRegistryModelRule(kind, name, this);
    if (!rule)
        return nullptr;
    // The position is worked out against the initial rules alone, so the same index can mean a
    // different place here than in addModelRule.
    mInitModelRules.insert(mInitModelRules.begin() +
                               std::ptrdiff_t(registryInsertPosition(index, mInitModelRules.size())),
                           rule);
    if (ParameterOwnerImp *owner = ruleOwner(rule))
        registerParameterOwner(owner);
    return rule;
}

bool Model::changeModelRuleIndex(int from, int to)
{
    return moveEntry(mSimModelRules, from, to);
}

void Model::removeModelRule(const jovString &ruleName)
{
    for (size_t i = 0; i < mSimModelRules.size(); ++i) {
        // Only rules derived from RuleBaseOld can be matched by name; others are passed over and
        // can be removed by index only.
        auto *rule = dynamic_cast<RuleBaseOld *>(mSimModelRules[i]);
        if (rule && rule->getRuleName() == ruleName) {
            removeModelRule(int(i));
            // Stops after the first match, so a second rule with the same name stays. The removal
            // also shifts the later entries down, which would make the loop's index skip one.
            return;
        }
    }
}

void Model::removeModelRule(int index)
{
    // An index out of range is ignored without a report. Only mSimModelRules is affected; rules
    // added through addInitModelRule are not reachable here.
    if (index < 0 || size_t(index) >= mSimModelRules.size())
        return;
    ModelRule *rule = mSimModelRules[size_t(index)];
    // Unregistering must come before the delete: the owner pointer refers to the same object as
    // the rule, and the cast that finds it needs a live object.
    if (ParameterOwnerImp *owner = ruleOwner(rule))
        removeParameterOwner(owner);
    mSimModelRules.erase(mSimModelRules.begin() + index);
    delete rule;
}

void Model::cleanUpAfterRemovingSpeciesTrait(Species *species, Trait *trait)
{
    // Passes the removal on to the parameter owners only; the trait is neither deleted nor
    // detached from its species here.
    for (size_t i = 0; i < mParameterOwners.size(); ++i)
        mParameterOwners[i]->removeSpeciesTrait(species, trait);
}

void Model::cleanUpAfterRemovingSiteTrait(ModelSite *site, Trait *trait)
{
    for (size_t i = 0; i < mParameterOwners.size(); ++i)
        mParameterOwners[i]->removeSiteTrait(site, trait);
}

// ---- succession ----

bool Model::addSuccession(int maxGridSquareDensity, int maxSettlers,
                          std::map<Species *, std::vector<SpeciesProb>> &table, std::vector<SpeciesProb> &settlement,
                          std::vector<Species *> &densitySpecies)
{
    // The density limit must be at least 1, while 0 settlers is allowed. This check and the two
    // below come before any change, so a false result leaves the present succession in place.
    if (maxGridSquareDensity < 1 || maxSettlers < 0)
        return false;
    const ModelFileFamilies &families = modelFileFamilies();
    if (!families.makeSuccession)
        return false;
    Succession *made = families.makeSuccession(maxGridSquareDensity, maxSettlers, densitySpecies);
    if (!made)
        return false;
    // The old succession goes only once its replacement exists. Deleting null is harmless when
    // there was none.
    delete mSuccession;
    mSuccession = made;
    // Both setters are optional. Without one, that part stays as the factory built it, and the
    // call still returns true.
    if (families.setSettlementProbabilities)
        families.setSettlementProbabilities(mSuccession, settlement);
    if (families.setSuccessionProbabilities) {
        // One call for each species in the table; a species without an entry gets no call.
        for (auto &entry : table)
            families.setSuccessionProbabilities(mSuccession, entry.first, entry.second);
    }
    return true;
}

std::vector<SpeciesProb> Model::getSuccessionProbabilityVector(Species *species)
{
    auto get = modelFileFamilies().getSuccessionProbabilities;
    // An empty result also stands for a missing succession or a missing getter, so it does not
    // prove that the species has no probabilities.
    if (!mSuccession || !get)
        return {};
    return get(mSuccession, species);
}

bool Model::setSuccessionProbabilityVector(Species *species, std::vector<SpeciesProb> &probabilities)
{
    auto set = modelFileFamilies().setSuccessionProbabilities;
    // Works only on an existing succession and does not create one, so addSuccession has to
    // succeed first.
    if (!mSuccession || !set)
        return false;
    return set(mSuccession, species, probabilities);
}

} // namespace ZylModel
