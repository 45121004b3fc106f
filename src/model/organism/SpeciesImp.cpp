/*
 * Holds one species of the model: its built-in trait shortcuts, genetic architecture, behaviour
 * rules, and the immigration and population rules filed by site. Each rule family keeps two kinds
 * of list: the "all" vectors, which decide what the destructor frees, and the maps from site to
 * rules, which only point at the same objects. Rules enter through the add methods, are looked up
 * or reordered per site, and survive the removal of a site until they are deleted or the species
 * is destroyed. Traits come from the base class, and this code mirrors the specially named ones in
 * direct pointers. The last part draws random positions in a running site's landscape.
 */
#include "model/organism/SpeciesImp.h"

#include "model/core/ModelSite.h"
#include "model/core/SimulationSite.h"
#include "model/core/VisibleModel.h"
#include "model/function/BehaviorRuleMF.h"
#include "model/immigration/ImmigrationRule.h"
#include "model/organism/ChromosomeImp.h"
#include "model/organism/Draws.h"
#include "model/organism/LocusImp.h"
#include "model/organism/SequenceImp.h"
#include "model/organism/Trait.h"
#include "model/param/ChangeGeneration.h"
#include "model/population/PopulationRule.h"
#include "model/rule/BehaviorRule.h"

#include "jovTools/spatial/jovRect.h"

#include <algorithm>

namespace ZylModel {

using jovTools::jovPosition;
using jovTools::jovString;

namespace {

// Only takes the rule out of the model; deleting it is left to the caller, which has to do so
// afterwards.
void unregister(BehaviorRule *rule)
{
    // The rule framework's rules are parameter owners; the least form is not.
    if (auto *owner = dynamic_cast<ParameterOwnerImp *>(rule))
        owner->unregsiterFromModel();
}

template <class Rule>
std::vector<ParameterOwnerImp *> asOwners(const std::vector<Rule *> &rules)
{
    // The range constructor converts each derived pointer to its base, so the result is a separate
    // vector and changing it leaves the species' own lists alone.
    return std::vector<ParameterOwnerImp *>(rules.begin(), rules.end());
}

template <class Rule>
std::vector<ParameterOwnerImp *> rulesOf(const std::map<ModelSite *, std::vector<Rule *>> &bySite, ModelSite *site)
{
    // Uses find rather than operator[], so asking about an unknown site does not add an empty
    // entry to the map.
    const auto it = bySite.find(site);
    return it == bySite.end() ? std::vector<ParameterOwnerImp *>() : asOwners(it->second);
}

template <class Rule>
int countOf(const std::map<ModelSite *, std::vector<Rule *>> &bySite, ModelSite *site)
{
    const auto it = bySite.find(site);
    return it == bySite.end() ? 0 : int(it->second.size());
}

// Appends to sites instead of replacing its content, so a caller can collect from several maps in
// turn. The sites come out in the map's pointer order, which says nothing about the order in which
// they were added.
template <class Rule, class Key>
void sitesHolding(const std::map<ModelSite *, std::vector<Rule *>> &bySite, Key *rule,
                  std::vector<ModelSite *> &sites)
{
    for (const auto &entry : bySite) {
        for (Rule *held : entry.second) {
            // Key may be a base class of Rule, as with ParameterOwnerImp, so the held pointer is
            // converted first and both sides compare as the same type.
            if (static_cast<Key *>(held) == rule) {
                sites.push_back(entry.first);
                // One match is enough for this site; going on could list the site twice.
                break;
            }
        }
    }
}

template <class Rule>
void erase(std::vector<Rule *> &rules, Rule *rule)
{
    // Removes the pointer only and does not delete the rule. A site's list may end up empty while
    // its map entry stays, and the count for that site is then 0.
    rules.erase(std::remove(rules.begin(), rules.end(), rule), rules.end());
}

// Releases every rule of the list that the other list of its family (a rule
// may be filed both as a simulation and as an init rule) does not hold.
template <class Rule>
void releaseAll(std::vector<Rule *> &rules, const std::vector<Rule *> &releasedLater)
{
    for (Rule *rule : rules) {
        // A rule in both lists is left for the later call. If the simulation list holds A and B
        // and the init list holds B, the first call deletes A and the second deletes B, so B is
        // freed once.
        if (std::find(releasedLater.begin(), releasedLater.end(), rule) != releasedLater.end())
            continue;
        rule->unregsiterFromModel();
        delete rule;
    }
    rules.clear();
}

} // namespace

SpeciesImp::SpeciesImp(const jovString &name) : mName(name)
{
    modelChanged();
}

// Takes ownership of the function and deletes the one held before. The equality test matters
// because setting the same pointer again would otherwise delete the object that is about to be
// kept.
void SpeciesImp::setBehaviorRuleMF(BehaviorRuleMF *function)
{
    if (function == mBehaviorRuleMF)
        return;
    delete mBehaviorRuleMF;
    mBehaviorRuleMF = function;
    modelChanged();
}

// Frees everything the species owns. The unlinked loci and the per-site maps are merely cleared,
// since their pointers refer to objects owned through mLoci and the "all" lists.
SpeciesImp::~SpeciesImp()
{
    modelChanged();
    delete mBehaviorRuleMF;
    mBehaviorRuleMF = nullptr;
    for (auto &entry : mSequences)
        delete entry.second;
    for (auto &entry : mLoci)
        delete entry.second;
    for (auto &entry : mChromosomes)
        delete entry.second;
    mSequences.clear();
    mLoci.clear();
    mChromosomes.clear();
    mUnlinkedLoci.clear();
    if (mSimBehaviorRule) {
        unregister(mSimBehaviorRule);
        delete mSimBehaviorRule;
        mSimBehaviorRule = nullptr;
    }
    if (mInitBehaviorRule) {
        unregister(mInitBehaviorRule);
        delete mInitBehaviorRule;
        mInitBehaviorRule = nullptr;
    }
    mSimImmRules.clear();
    mInitImmRules.clear();
    mSimPopRules.clear();
    mInitPopRules.clear();
    // The simulation list goes first and is checked against the still filled init list; the init
    // list then releases all it holds, shared rules included. The population rules follow the same
    // order.
    releaseAll(mAllSimImmRules, mAllInitImmRules);
    releaseAll(mAllInitImmRules, {});
    releaseAll(mAllSimPopRules, mAllInitPopRules);
    releaseAll(mAllInitPopRules, {});
    mSalmonParameters.reset();
}

// ---- traits ----

void SpeciesImp::assignBuiltIn(Trait *trait, const jovString &name)
{
    // Pairs a trait name with the address of the member that caches it, so a match can write
    // straight into that member. Names outside the table leave every slot as it was.
    struct Entry
    {
        const char *name;
        Trait **slot;
    };
    const Entry entries[] = {
        {"Age", &mAgeTrait},       {"Sex", &mGenderTrait},      {"Energy", &mEnergyTrait},
        {"Mass", &mMassTrait},     {"Radius", &mRadiusTrait},   {"Velocity", &mVelocityTrait},
        {"Force", &mForceTrait},   {"Length", &mLengthTrait},   {"Torque", &mTorqueTrait},
        {"Orientation", &mOrientationTrait}, {"Tag", &mTagTrait}, {"Variant", &mVariantTrait},
    };
    for (const Entry &entry : entries) {
        if (name == entry.name) {
            *entry.slot = trait;
            return;
        }
    }
}

// Matches by pointer and not by name, so it still finds the slot after the trait has been renamed.
void SpeciesImp::forgetBuiltIn(Trait *trait)
{
    Trait **slots[] = {&mAgeTrait,    &mGenderTrait, &mEnergyTrait, &mMassTrait,
                       &mRadiusTrait, &mVelocityTrait, &mForceTrait, &mLengthTrait,
                       &mTorqueTrait, &mOrientationTrait, &mTagTrait, &mVariantTrait};
    for (Trait **slot : slots) {
        if (*slot == trait)
            *slot = nullptr;
    }
}

Trait *SpeciesImp::addTrait(TraitCreationInfo *info, int index)
{
    Trait *made = TraitOwnerImp::addTrait(info, index);
    // The base class may return null, in which case no slot changes. The name is read back from
    // the trait that was made.
    if (made)
        assignBuiltIn(made, made->getName());
    return made;
}

void SpeciesImp::cleanUpRemoveTrait(Trait *trait)
{
    forgetBuiltIn(trait);
}

bool SpeciesImp::changeTraitName(const jovString &oldName, const jovString &newName)
{
    // The trait has to be fetched before the renaming, while the old name still leads to it.
    Trait *trait = TraitOwnerImp::getTrait(oldName);
    if (!TraitOwnerImp::changeTraitName(oldName, newName))
        return false;
    // Forget first, then assign. Renaming "Age" to "Mass" clears mAgeTrait and sets mMassTrait; in
    // the opposite order the new slot would be cleared again at once.
    forgetBuiltIn(trait);
    assignBuiltIn(trait, newName);
    return true;
}

void SpeciesImp::reset()
{
    TraitOwnerImp::reset();
    if (mBehaviorRuleMF)
        mBehaviorRuleMF->resetFunction();
}

// ---- identity and settings ----

bool SpeciesImp::setName(const jovString &name)
{
    if (name.IsEmpty())
        return false;
    mName = name;
    return true;
}

// Accepts 0 <= minimum <= maximum, so 2 and 2 is valid while 3 and 2 is refused. A refused call
// leaves both earlier values in place.
bool SpeciesImp::setMinMaxOffspring(int minimum, int maximum)
{
    if (minimum < 0 || minimum > maximum)
        return false;
    mMinOffspring = minimum;
    mMaxOffspring = maximum;
    return true;
}

// Sets both limits to -1, a value setMinMaxOffspring refuses, so it cannot be confused with limits
// that were set.
void SpeciesImp::removeMinMaxOffspring()
{
    mMinOffspring = -1;
    mMaxOffspring = -1;
}

// ---- genetic architecture ----

Sequence *SpeciesImp::getSequence(const jovString &name)
{
    const auto it = mSequences.find(name);
    return it == mSequences.end() ? nullptr : it->second;
}

std::vector<Sequence *> SpeciesImp::getAllSequences()
{
    std::vector<Sequence *> all;
    all.reserve(mSequences.size());
    for (auto &entry : mSequences)
        all.push_back(entry.second);
    return all;
}

Locus *SpeciesImp::getLocus(const jovString &name)
{
    const auto it = mLoci.find(name);
    return it == mLoci.end() ? nullptr : it->second;
}

std::vector<Locus *> SpeciesImp::getAllLoci()
{
    std::vector<Locus *> all;
    all.reserve(mLoci.size());
    for (auto &entry : mLoci)
        all.push_back(entry.second);
    return all;
}

Chromosome *SpeciesImp::getChromosome(const jovString &name)
{
    const auto it = mChromosomes.find(name);
    return it == mChromosomes.end() ? nullptr : it->second;
}

std::vector<Chromosome *> SpeciesImp::getAllChromosomes()
{
    std::vector<Chromosome *> all;
    all.reserve(mChromosomes.size());
    for (auto &entry : mChromosomes)
        all.push_back(entry.second);
    return all;
}

// Takes ownership in either case: a sequence whose name is already present is deleted, and the
// caller must not use its pointer after a false result. Loci and chromosomes are handled the same
// way.
bool SpeciesImp::addSequence(SequenceImp *sequence)
{
    if (!sequence)
        return false;
    if (!mSequences.emplace(sequence->getName(), sequence).second) {
        delete sequence;
        return false;
    }
    return true;
}

bool SpeciesImp::addLocus(LocusImp *locus)
{
    if (!locus)
        return false;
    if (!mLoci.emplace(locus->getName(), locus).second) {
        delete locus;
        return false;
    }
    // The link is looked at only here, so a locus that belongs to a chromosome needs to have it
    // set before it is added, or it is listed as unlinked.
    if (!locus->getChromosome())
        mUnlinkedLoci.push_back(locus);
    return true;
}

bool SpeciesImp::addChromosome(ChromosomeImp *chromosome)
{
    if (!chromosome)
        return false;
    if (!mChromosomes.emplace(chromosome->getName(), chromosome).second) {
        delete chromosome;
        return false;
    }
    return true;
}

// ---- behaviour rules ----

BehaviorRule *SpeciesImp::loadInitializingRule(jovTools::jovXMLElement *element, VisibleModel *model,
                                               std::vector<TempLinkedParamValue> &pendingLinks,
                                               std::vector<jovString> *errors)
{
    BehaviorRule *rule = BehaviorRule::loadBehaviorRule(element, {}, {}, model, this, pendingLinks, errors);
    // The loaded rule is registered with the model but not stored in the species; the caller
    // receives it and has to pass it on, for instance to setBehaviorRules.
    if (rule && model)
        model->registerParameterOwner(rule);
    return rule;
}

// Takes ownership of both rules. Passing the pointer already held leaves that rule untouched,
// while passing null drops the current one.
void SpeciesImp::setBehaviorRules(BehaviorRule *simRule, BehaviorRule *initRule)
{
    if (mSimBehaviorRule != simRule) {
        removeBehaviorRule(true);
        mSimBehaviorRule = simRule;
    }
    if (mInitBehaviorRule != initRule) {
        if (mInitBehaviorRule) {
            unregister(mInitBehaviorRule);
            delete mInitBehaviorRule;
        }
        mInitBehaviorRule = initRule;
    }
}

// With deleteRule false the rule is unregistered and let go without being freed, so whoever still
// holds the pointer becomes responsible for it. The init rule is not affected.
void SpeciesImp::removeBehaviorRule(bool deleteRule)
{
    if (mSimBehaviorRule) {
        unregister(mSimBehaviorRule);
        if (deleteRule)
            delete mSimBehaviorRule;
    }
    mSimBehaviorRule = nullptr;
    // What a step keeps of the species' rule is taken again.
    modelChanged();
}

// Takes ownership; the parameters held before are released by the reset.
void SpeciesImp::setSMP(ParameterOwnerImp *parameters)
{
    mSalmonParameters.reset(parameters);
}

// ---- rules per site ----

template <class Rule>
void SpeciesImp::fileRule(std::vector<Rule *> &all, SiteRules<Rule> &bySite, Rule *rule,
                          const std::vector<ModelSite *> &sites)
{
    if (!rule)
        return;
    // A rule can be filed again for further sites, so both levels check for duplicates. The entry
    // in the "all" list is what gets the rule freed later, and it is made even when sites is
    // empty.
    if (std::find(all.begin(), all.end(), rule) == all.end())
        all.push_back(rule);
    for (ModelSite *site : sites) {
        std::vector<Rule *> &list = bySite[site];
        if (std::find(list.begin(), list.end(), rule) == list.end())
            list.push_back(rule);
    }
}

void SpeciesImp::addSimImmRule(ImmigrationRule *rule, const std::vector<ModelSite *> &sites)
{
    fileRule(mAllSimImmRules, mSimImmRules, rule, sites);
}

void SpeciesImp::addInitImmRule(ImmigrationRule *rule, const std::vector<ModelSite *> &sites)
{
    fileRule(mAllInitImmRules, mInitImmRules, rule, sites);
}

void SpeciesImp::addSimPopRule(PopulationRule *rule, const std::vector<ModelSite *> &sites)
{
    fileRule(mAllSimPopRules, mSimPopRules, rule, sites);
}

void SpeciesImp::addInitPopRule(PopulationRule *rule, const std::vector<ModelSite *> &sites)
{
    fileRule(mAllInitPopRules, mInitPopRules, rule, sites);
}

std::vector<ParameterOwnerImp *> SpeciesImp::getAllInitImmRules()
{
    return asOwners(mAllInitImmRules);
}

int SpeciesImp::getNumberOfInitImmRules(ModelSite *site)
{
    return countOf(mInitImmRules, site);
}

std::vector<ParameterOwnerImp *> SpeciesImp::getInitImmRules(ModelSite *site)
{
    return rulesOf(mInitImmRules, site);
}

// Ends the filing for this site only. The rule objects stay in the "all" list and so remain owned
// by the species, which also holds for the three sibling methods.
void SpeciesImp::removeAllInitImmRules(ModelSite *site)
{
    mInitImmRules.erase(site);
}

std::vector<ParameterOwnerImp *> SpeciesImp::getAllSimImmRules()
{
    return asOwners(mAllSimImmRules);
}

int SpeciesImp::getNumberOfSimImmRules(ModelSite *site)
{
    return countOf(mSimImmRules, site);
}

std::vector<ParameterOwnerImp *> SpeciesImp::getSimImmRules(ModelSite *site)
{
    return rulesOf(mSimImmRules, site);
}

void SpeciesImp::removeAllSimImmRules(ModelSite *site)
{
    mSimImmRules.erase(site);
}

// Simulation filings come before init filings. A site that holds the rule in both maps appears
// twice in the result.
std::vector<ModelSite *> SpeciesImp::getSitesForImmRule(ParameterOwnerImp *rule)
{
    std::vector<ModelSite *> sites;
    sitesHolding(mSimImmRules, rule, sites);
    sitesHolding(mInitImmRules, rule, sites);
    return sites;
}

std::vector<ModelSite *> SpeciesImp::getSitesForSimImmRule(ImmigrationRule *rule)
{
    std::vector<ModelSite *> sites;
    sitesHolding(mSimImmRules, rule, sites);
    return sites;
}

std::vector<ModelSite *> SpeciesImp::getSitesForInitImmRule(ImmigrationRule *rule)
{
    std::vector<ModelSite *> sites;
    sitesHolding(mInitImmRules, rule, sites);
    return sites;
}

std::vector<ParameterOwnerImp *> SpeciesImp::getAllInitPopRules()
{
    return asOwners(mAllInitPopRules);
}

int SpeciesImp::getNumberOfInitPopRules(ModelSite *site)
{
    return countOf(mInitPopRules, site);
}

std::vector<ParameterOwnerImp *> SpeciesImp::getInitPopRules(ModelSite *site)
{
    return rulesOf(mInitPopRules, site);
}

void SpeciesImp::removeAllInitPopRules(ModelSite *site)
{
    mInitPopRules.erase(site);
}

std::vector<ParameterOwnerImp *> SpeciesImp::getAllSimPopRules()
{
    return asOwners(mAllSimPopRules);
}

int SpeciesImp::getNumberOfSimPopRules(ModelSite *site)
{
    return countOf(mSimPopRules, site);
}

std::vector<ParameterOwnerImp *> SpeciesImp::getSimPopRules(ModelSite *site)
{
    return rulesOf(mSimPopRules, site);
}

// Makes a rule by type name, files it for one site and registers it with the model, which the
// overload taking a finished rule does not do. Returns null, with nothing filed, when no rule
// could be made.
PopulationRule *SpeciesImp::addSimPopRule(const jovString &typeName, VisibleModel *model, ModelSite *site,
                                          int index, const jovString &ruleName)
{
    PopulationRule *rule = PopulationRule::makePopulationRule(typeName, ruleName, model, this);
    if (!rule)
        return nullptr;
    // The index is tested against each list separately, and one out of range, such as -1, means
    // append. With index 1, three rules overall and one at the site, the rule is inserted second
    // overall but appended at the site.
    if (index >= 0 && index < int(mAllSimPopRules.size()))
        mAllSimPopRules.insert(mAllSimPopRules.begin() + index, rule);
    else
        mAllSimPopRules.push_back(rule);
    std::vector<PopulationRule *> &list = mSimPopRules[site];
    if (index >= 0 && index < int(list.size()))
        list.insert(list.begin() + index, rule);
    else
        list.push_back(rule);
    if (model)
        model->registerParameterOwner(rule);
    return rule;
}

// Reorders the site's own list and leaves the "all" list as it is. Both indexes refer to the list
// before the move and have to lie inside it.
bool SpeciesImp::changeSimPopRuleIndex(ModelSite *site, int from, int to)
{
    const auto it = mSimPopRules.find(site);
    if (it == mSimPopRules.end() || from == to || from < 0 || to < 0)
        return false;
    std::vector<PopulationRule *> &list = it->second;
    if (from >= int(list.size()) || to >= int(list.size()))
        return false;
    PopulationRule *rule = list[size_t(from)];
    list.erase(list.begin() + from);
    // The list is one shorter after the erase. Moving 0 to 2 in A, B, C leaves B, C, where 2
    // equals the size, so A is appended and gives B, C, A.
    if (to == int(list.size()))
        list.push_back(rule);
    else
        list.insert(list.begin() + to, rule);
    return true;
}

// Takes the rule away from every site and from both families of lists, not just from the site a
// caller started with. The rule must not be null, as it is used before anything else happens.
void SpeciesImp::deletePopulationRule(PopulationRule *rule)
{
    // Out of every list first, so that nothing deletes or returns it again.
    rule->unregsiterFromModel();
    erase(mAllSimPopRules, rule);
    erase(mAllInitPopRules, rule);
    for (auto &entry : mSimPopRules)
        erase(entry.second, rule);
    for (auto &entry : mInitPopRules)
        erase(entry.second, rule);
    delete rule;
}

void SpeciesImp::removeSimPopRule(ModelSite *site, const jovString &ruleName)
{
    const auto it = mSimPopRules.find(site);
    if (it == mSimPopRules.end())
        return;
    for (PopulationRule *rule : it->second) {
        if (rule->getRuleName() == ruleName) {
            deletePopulationRule(rule);
            // Must leave at once: the deletion has just erased an element from the vector this
            // loop walks, so its iterators are no longer valid.
            return;
        }
    }
}

// The index counts within the site's own list, not the "all" list. An unknown site or an index out
// of range does nothing.
void SpeciesImp::removeSimPopRule(ModelSite *site, int index)
{
    const auto it = mSimPopRules.find(site);
    if (it == mSimPopRules.end() || index < 0 || index >= int(it->second.size()))
        return;
    deletePopulationRule(it->second[size_t(index)]);
}

void SpeciesImp::removeAllSimPopRules(ModelSite *site)
{
    mSimPopRules.erase(site);
}

std::vector<ModelSite *> SpeciesImp::getSitesForPopRule(ParameterOwnerImp *rule)
{
    std::vector<ModelSite *> sites;
    sitesHolding(mSimPopRules, rule, sites);
    sitesHolding(mInitPopRules, rule, sites);
    return sites;
}

std::vector<ModelSite *> SpeciesImp::getSitesForInitPopRule(PopulationRule *rule)
{
    std::vector<ModelSite *> sites;
    sitesHolding(mInitPopRules, rule, sites);
    return sites;
}

std::vector<ModelSite *> SpeciesImp::getSitesForSimPopRule(PopulationRule *rule)
{
    std::vector<ModelSite *> sites;
    sitesHolding(mSimPopRules, rule, sites);
    return sites;
}

// Drops the site as a key from all four maps, so no lookup returns rules under a removed site. The
// rules themselves live on for other sites.
void SpeciesImp::cleanUpSiteRemoval(ModelSite *site)
{
    removeAllSimImmRules(site);
    removeAllSimPopRules(site);
    removeAllInitPopRules(site);
    removeAllInitImmRules(site);
}

// ---- positions for transplants ----

namespace {

jovPosition drawPosition(const jovTools::jovRect &bounds)
{
    // Scales a draw to the width of the bounds: with x from 10 to 30, a draw of 0.25 gives 15.
    // Separate statements fix x before y, which keeps the use of the random sequence in a set
    // order.
    const float x = bounds.minPoint.x + Draws::random01() * (bounds.maxPoint.x - bounds.minPoint.x);
    const float y = bounds.minPoint.y + Draws::random01() * (bounds.maxPoint.y - bounds.minPoint.y);
    return jovPosition(x, y);
}

} // namespace

// Replaces the content of positions with n draws from the whole landscape. Without a running site
// it returns false and leaves positions untouched.
bool SpeciesImp::getPositionsForTransplants(std::vector<jovPosition> &positions, int n, ModelSite *site)
{
    SimulationSite *running = site ? site->getSimulationSite() : nullptr;
    if (!running)
        return false;
    positions.clear();
    const jovTools::jovRect bounds = running->getLandscapeBounds();
    for (int i = 0; i < n; ++i)
        positions.push_back(drawPosition(bounds));
    return true;
}

// Tops up positions to n and keeps those already there, accepting only points whose environment
// state is among allowedStates. A list that is already long enough succeeds even without a running
// site.
bool SpeciesImp::getPositionsForTransplants(std::vector<jovPosition> &positions, int n, ModelSite *site,
                                            DiscreteEnvironment *environment,
                                            const std::vector<jovString> &allowedStates)
{
    if (n <= 0 || int(positions.size()) >= n)
        return true;
    SimulationSite *running = site ? site->getSimulationSite() : nullptr;
    if (!running)
        return false;
    const jovTools::jovRect bounds = running->getLandscapeBounds();
    const long long missing = n - int(positions.size());
    // Limits the attempts, so the loop ends even if no point has an allowed state. The limit grows
    // with the number still missing, for example 7 when 3 of 10 are present, but is at least
    // 100000.
    long long draws = std::max<long long>(missing * MaxTransplantDrawsPerPosition, 100000);
    while (int(positions.size()) < n && draws-- > 0) {
        const jovPosition position = drawPosition(bounds);
        const jovString state = running->getDiscreteEnvironmentValueAtPoint(environment, position.x, position.y);
        if (ZylModelGlobals::stringInVector(state, allowedStates))
            positions.push_back(position);
    }
    // False means the draws ran out first; the positions found until then stay in the vector.
    return int(positions.size()) >= n;
}

} // namespace ZylModel
