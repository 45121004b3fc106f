#include "model/site/ModelSiteImp.h"

#include "model/core/Species.h"
#include "model/core/StepStop.h"
#include "model/core/VisibleModel.h"
#include "model/core/ZylModelException.h"
#include "model/behavior/condition/ConditionOwnTurn.h"
#include "model/function/BehaviorRuleMF.h"
#include "model/function/EnvironmentRuleMF.h"
#include "model/immigration/ImmigrationRule.h"
#include "model/organism/Draws.h"
#include "model/organism/IndividualImp.h"
#include "model/organism/SpeciesImp.h"
#include "model/organism/Trait.h"
#include "model/param/TraitParameters.h"
#include "model/population/PopulationRule.h"
#include "model/rule/BehaviorRule.h"
#include "model/rule/RuleStepCall.h"
#include "model/site/EnvironmentImp.h"
#include "model/site/SimulationSiteImp.h"
#include "model/site/SiteFunction.h"
#include "model/siterule/EnvironmentRule.h"
#include "model/siterule/SiteRule.h"
#include "model/siterule/Succession.h"

#include "jovTools/values/jovValue.h"
#include "jovTools/xml/jovXMLElement.h"

#include <algorithm>
#include <typeinfo>
#include <utility>

namespace ZylModel {

namespace {

const jovTools::jovString kIndividualType("individual");
const jovTools::jovString kSiteType("site");
const jovTools::jovString kFocalIndividual("focal individual");
const jovTools::jovString kFocalSite("focal site");

// Asks for every line of an individual that acts a few turns on (a hint
// only: a hole's null names no memory and is dropped).
inline void prefetchIndividual(const IndividualImp *individual)
{
    const auto at = reinterpret_cast<uintptr_t>(individual);
    for (size_t line = 0; line < sizeof(IndividualImp); line += 64)
        prefetchLine(reinterpret_cast<const void *>(at + line));
}

template <class Rule>
Rule *findByRuleName(const std::vector<Rule *> &rules, const jovTools::jovString &name)
{
    for (Rule *rule : rules)
        if (rule && rule->getRuleName().IsSameAs(name, true))
            return rule;
    return nullptr;
}

template <class Rule>
std::vector<ParameterOwnerImp *> owners(const std::vector<Rule *> &rules)
{
    return std::vector<ParameterOwnerImp *>(rules.begin(), rules.end());
}

} // namespace

ModelSiteImp::ModelSiteImp(const jovTools::jovString &name, bool canSimulate, const jovTools::jovRect &bounds,
                           bool hasCellSize, float cellSize, EdgeType, jovTools::IntegratorType integratorType,
                           float maxIntegratorStep)
    : mName(name), mCanSimulate(canSimulate), mBounds(bounds)
{
    if (!(bounds.minPoint.x < bounds.maxPoint.x) || !(bounds.minPoint.y < bounds.maxPoint.y))
        throw ZylModelException("Error creating model element");
    try {
        mCellSize = hasCellSize ? cellSize : std::min(bounds.width(), bounds.height()) / 50.0f;
        mIntegrator.reset(jovTools::jovIntegrator::makeNewIntegrator(integratorType));
        mIntegrator->setMaxTimestep(maxIntegratorStep);
    } catch (...) {
        throw ZylModelException("Error creating model element");
    }
}

ModelSiteImp::~ModelSiteImp()
{
    for (SiteRule *rule : mSiteRules)
        if (rule) {
            rule->unregsiterFromModel();
            delete rule;
        }
    for (SiteRule *rule : mInitSiteRules)
        if (rule) {
            rule->unregsiterFromModel();
            delete rule;
        }
    for (SiteFunction *function : mSiteFunctions)
        if (function) {
            function->unregsiterFromModel();
            delete function;
        }
}

bool ModelSiteImp::setName(const jovTools::jovString &name)
{
    if (name.IsEmpty())
        return false;
    mName = name;
    return true;
}

SimulationSite *ModelSiteImp::getSimulationSite()
{
    return mSimulationSite;
}

// ---- site rules and site functions -------------------------------------------

SiteRule *ModelSiteImp::getSiteRule(const jovTools::jovString &ruleName)
{
    return findByRuleName(mSiteRules, ruleName);
}

std::vector<ParameterOwnerImp *> ModelSiteImp::getAllSiteRules()
{
    return owners(mSiteRules);
}

SiteRule *ModelSiteImp::getInitSiteRule(const jovTools::jovString &ruleName)
{
    return findByRuleName(mInitSiteRules, ruleName);
}

std::vector<ParameterOwnerImp *> ModelSiteImp::getAllInitSiteRules()
{
    return owners(mInitSiteRules);
}

SiteFunction *ModelSiteImp::getSiteFunction(const jovTools::jovString &name)
{
    return findByRuleName(mSiteFunctions, name);
}

std::vector<ParameterOwnerImp *> ModelSiteImp::getAllSiteFunctions()
{
    return owners(mSiteFunctions);
}

SiteRule *ModelSiteImp::addSiteRule(const jovTools::jovString &ruleName, VisibleModel *model, int index,
                                    const jovTools::jovString &nickname)
{
    SiteRule *rule = SiteRule::makeSiteRule(ruleName, nickname, model, this);
    if (!rule)
        return nullptr;
    if (index < 0 || index >= int(mSiteRules.size()))
        mSiteRules.push_back(rule);
    else
        mSiteRules.insert(mSiteRules.begin() + index, rule);
    if (model)
        model->registerParameterOwner(rule);
    return rule;
}

bool ModelSiteImp::changeSiteRuleIndex(int from, int to)
{
    const int count = int(mSiteRules.size());
    if (from == to || from < 0 || to < 0 || from >= count || to >= count)
        return false;
    SiteRule *rule = mSiteRules[size_t(from)];
    mSiteRules.erase(mSiteRules.begin() + from);
    mSiteRules.insert(mSiteRules.begin() + to, rule);
    return true;
}

void ModelSiteImp::removeSiteRule(const jovTools::jovString &ruleName)
{
    for (size_t i = 0; i < mSiteRules.size(); ++i)
        if (mSiteRules[i] && mSiteRules[i]->getRuleName().IsSameAs(ruleName, true)) {
            removeSiteRule(int(i));
            return;
        }
}

void ModelSiteImp::removeSiteRule(int index)
{
    if (index < 0 || index >= int(mSiteRules.size()))
        return;
    SiteRule *rule = mSiteRules[size_t(index)];
    if (rule)
        rule->unregsiterFromModel();
    mSiteRules.erase(mSiteRules.begin() + index);
    delete rule;
}

// ---- environments --------------------------------------------------------------

bool ModelSiteImp::addEnvironment(Environment *environment, float cellSize)
{
    if (!environment)
        return false;
    if (environment->getLayerType() == GridLayer) {
        if (mEnvironmentCellSizes.count(environment))
            return false;
        mEnvironmentCellSizes[environment] = cellSize;
    }
    return makeSimSiteEnvironment(environment);
}

bool ModelSiteImp::makeSimSiteEnvironment(Environment *environment)
{
    if (!mSimulationSite)
        return true;
    if (!environment)
        return false;
    const EnvironmentLayerType type = environment->getLayerType();
    if (type == GridLayer) {
        const auto it = mEnvironmentCellSizes.find(environment);
        if (it == mEnvironmentCellSizes.end())
            return false;
        int rows = 0;
        int cols = 0;
        if (!calculateRowsCols(mBounds, it->second, rows, cols))
            return false;
        return mSimulationSite->createGridEnvironmentLayer(environment, it->second, rows, cols);
    }
    if (type == ObjectLayer)
        return mSimulationSite->createObjectEnvironmentLayer(environment);
    return false;
}

bool ModelSiteImp::calculateRowsCols(const jovTools::jovRect &bounds, float cellSize, int &rows, int &cols)
{
    const float width = bounds.width();
    const float height = bounds.height();
    if (cellSize <= 0.0f || cellSize > width || cellSize > height)
        return false;
    rows = int(height / cellSize);
    if (float(rows) * cellSize < height)
        ++rows;
    cols = int(width / cellSize);
    if (float(cols) * cellSize < width)
        ++cols;
    return true;
}

// ---- running site ----------------------------------------------------------------

SimulationSiteImp *ModelSiteImp::makeSimulationSite(const std::list<SpeciesImp *> &species,
                                                    const std::list<Environment *> &environments, EdgeType edge)
{
    delete mSimulationSite;
    mSimulationSite = nullptr;
    int rows = 0;
    int cols = 0;
    if (!calculateRowsCols(mBounds, mCellSize, rows, cols))
        throw ZylModelException("Error creating model element");
    auto *site = new SimulationSiteImp(this, rows, cols, edge, mCellSize);
    mSimulationSite = site;
    for (Trait *trait : TraitOwnerImp::getAllTraits())
        site->addTraitValue(trait);
    site->initializeTraitValues();
    for (SpeciesImp *one : species)
        site->addSpecies(one);
    for (Environment *environment : environments)
        makeSimSiteEnvironment(environment);
    return site;
}

bool ModelSiteImp::addSpecies(Species *species)
{
    return mSimulationSite ? mSimulationSite->addSpecies(species) : true;
}

void ModelSiteImp::shuffleIndices(std::vector<unsigned long> &order, size_t count)
{
    order.resize(count);
    for (size_t i = 0; i < count; ++i)
        order[i] = i;
    // Forward Fisher-Yates, one draw per place but the last.
    for (size_t k = 0; k + 1 < count; ++k) {
        const size_t c = Draws::randomInt(unsigned(count - k));
        std::swap(order[k], order[k + c]);
    }
}

void ModelSiteImp::initialize(const std::vector<Species *> &species, const std::vector<Environment *> &)
{
    if (!mCanSimulate || !mSimulationSite)
        return;
    SimulationSiteImp *site = mSimulationSite;
    shuffleIndices(mOrder, species.size());
    const std::vector<unsigned long> &order = mOrder;
    for (unsigned long i : order) {
        Species *one = species[i];
        if (!one || !one->getImmigrate())
            continue;
        for (ParameterOwnerImp *owner : one->getInitImmRules(this))
            if (owner)
                static_cast<ImmigrationRule *>(owner)->doRule(this, site->getTimestep());
    }
    const uint64_t count = site->randomizeArray();
    for (uint64_t i = 0; i < count; ++i) {
        // The order is random over the whole site: the individual a few
        // turns on is fetched now (a hint only; a hole names no memory).
        if (i + 8 < count)
            prefetchIndividual(site->getIndividualAtArrayIndex(i + 8));
        IndividualImp *individual = site->getIndividualAtArrayIndex(i);
        if (!individual)
            continue;
        if (!individual->isAlive()) {
            // Deleting a dead individual does nothing, so one marked dead in
            // place would stay on the site for ever: it is taken off and pooled.
            site->discardDead(individual);
            continue;
        }
        individual->behave(this, true);
    }
    for (unsigned long i : order) {
        Species *one = species[i];
        if (!one)
            continue;
        for (ParameterOwnerImp *owner : one->getInitPopRules(this))
            if (owner)
                static_cast<PopulationRule *>(owner)->doRule(this);
    }
}

void ModelSiteImp::initializeEnvironments(const std::vector<Environment *> &environments)
{
    doEnvironmentRules(environments, true);
}

struct ModelSiteImp::StepSpecies
{
    // The species as its individuals name it (their trait list).
    TraitOwnerImp *owner;
    RuleStepCall call;
    BehaviorRuleMF *function;
    // Null when the function has no such role.
    jovTools::jovValue *role;
    // The "focal site" role is set when the function is first needed.
    bool siteRoleSet;
    // Turns taken in this step while not first in the table.
    uint64_t turns;
    // The rule when it is a condition whose joined case the step may make
    // (Condition::OwnRun) and there is no function; null otherwise.
    Condition *own;
};

namespace {

// The rule when it is exactly a condition whose turns may be made in the
// step (Condition::ownTurnsHold tells at each turn); null otherwise.
Condition *ownTurnsCondition(BehaviorRule *rule)
{
    if (!rule || &typeid(*rule) != &typeid(Condition))
        return nullptr;
    auto *condition = static_cast<Condition *>(rule);
    return condition->mayTakeOwnTurns() ? condition : nullptr;
}

} // namespace

ModelSiteImp::StepSpecies &ModelSiteImp::addStepSpecies(TraitOwnerImp *owner)
{
    auto *species = static_cast<SpeciesImp *>(owner);
    BehaviorRuleMF *function = species->getBehaviorRuleMF();
    jovTools::jovValue *role = function ? function->getRoleValue(kFocalIndividual) : nullptr;
    BehaviorRule *rule = species->getSimBehaviorRule();
    // A function runs after the rule with the rule's answer: the rule's
    // turns are then left to the rule.
    mStepSpecies.push_back(
        StepSpecies{owner, RuleStepCall(rule), function, role, false, 0, function ? nullptr : ownTurnsCondition(rule)});
    return mStepSpecies.back();
}

bool ModelSiteImp::stepSpeciesKept()
{
    // A species is deleted, a rule tree changed or a parameter set only with
    // a new change count: at the same count every species met is alive.
    if (mStepSpecies.empty() || mStepSpeciesGeneration != modelChangeGeneration())
        return false;
    for (const StepSpecies &known : mStepSpecies) {
        auto *species = static_cast<SpeciesImp *>(known.owner);
        if (known.call.rule() != species->getSimBehaviorRule() || known.function != species->getBehaviorRuleMF())
            return false;
    }
    // What a new entry would start the step with.
    for (StepSpecies &known : mStepSpecies) {
        known.role = known.function ? known.function->getRoleValue(kFocalIndividual) : nullptr;
        known.siteRoleSet = false;
        known.turns = 0;
    }
    return true;
}

void ModelSiteImp::setFocalSiteRole(StepSpecies &known)
{
    known.siteRoleSet = true;
    if (jovTools::jovValue *siteRole = known.function->getRoleValue(kFocalSite)) {
        ModelSite *self = this;
        siteRole->setValue(&self, kSiteType);
    }
}

namespace {

// The acting order visits individuals scattered over the heap: while one
// acts, the processor is told which ones come next, so their data is in the
// cache when their turn comes. Only a hint; nothing is read or changed.
// Six turns ahead the individual itself (its first trait values live in it),
// three ahead its table of values when that lies elsewhere (the individual
// is in the cache by then). Fetching the values one by one as well only
// queues more misses than the memory keeps in flight; so does a hint for
// the grid cell a moving individual stands in (at its turn or turns ahead):
// its step no longer waits for the cell, but these hints wait as long, and
// fetching the individuals at other distances, in two stages or fewer of
// their lines gains nothing either.
constexpr uint64_t kFetchIndividualAhead = 6;
constexpr uint64_t kFetchTraitListAhead = 3;
static_assert(kFetchTraitListAhead < kFetchIndividualAhead, "the nearer hint is given with the farther one");
// An acting order this short at the start of a step keeps its individuals
// in the cache from one step to the next (a few hundred kilobytes at most):
// the hints would only cost their instructions, so its turns go without.
constexpr uint64_t kFetchAheadFrom = 2048;

inline void prefetchAhead(IndividualImp *const *entries, uint64_t i, uint64_t held)
{
    if (i + kFetchIndividualAhead < held) {
        prefetchIndividual(entries[i + kFetchIndividualAhead]);
        if (IndividualImp *soon = entries[i + kFetchTraitListAhead])
            soon->prefetchTraitList();
    } else if (i + kFetchTraitListAhead < held)
        if (IndividualImp *soon = entries[i + kFetchTraitListAhead])
            soon->prefetchTraitList();
}

// The entries of the acting order for turn i, and how many of the first
// count are there: a rule may add individuals (which can move the entries)
// or take some out (leaving holes), so they are read afresh each turn.
inline IndividualImp *const *entriesForTurn(SimulationSiteImp *site, uint64_t count, uint64_t &held)
{
    const ActionArray &order = site->getActionArray();
    held = std::min<uint64_t>(count, order.getEntryCount());
    return order.entries();
}

// The individual whose turn i is in the acting order (nullptr for a hole or
// past the entries held), with the next ones hinted into the cache. The
// entries are read afresh each turn: a birth may have moved them.
[[gnu::always_inline]] inline IndividualImp *takeTurn(SimulationSiteImp *site, uint64_t count, uint64_t i)
{
    uint64_t held;
    IndividualImp *const *entries = entriesForTurn(site, count, held);
    if (i >= held)
        return nullptr;
    IndividualImp *individual = entries[i];
    prefetchAhead(entries, i, held);
    return individual;
}

} // namespace

void ModelSiteImp::doStep(const std::vector<Species *> &species, const std::vector<Environment *> &environments,
                          Succession *succession)
{
    if (!mCanSimulate || !mSimulationSite)
        return;
    SimulationSiteImp *site = mSimulationSite;
    site->clearDeadPool();
    const unsigned int t = site->getTimestep();

    for (SiteRule *rule : mSiteRules)
        if (rule)
            rule->doRule(t);

    integrateFunctions();
    doEnvironmentRules(environments, false);

    shuffleIndices(mOrder, species.size());
    const size_t speciesCount = mOrder.size();
    for (size_t k = 0; k < speciesCount; ++k) {
        Species *one = species[mOrder[k]];
        if (!one || !one->getImmigrate())
            continue;
        for (ParameterOwnerImp *owner : one->getSimImmRules(this)) {
            if (!owner)
                continue;
            auto *rule = static_cast<ImmigrationRule *>(owner);
            rule->doRule(this, t);
            rule->resetGetters();
        }
    }

    if (succession)
        succession->doSettlement(site);

    // Individuals made from here on lie beyond count: they neither act nor
    // age in this step.
    const uint64_t count = site->randomizeArray();
    takeTurns(site, count, succession);
    // The program is ending: the rest of the step is not needed.
    if (runningStepsStopped())
        return;

    for (size_t k = 0; k < speciesCount && k < mOrder.size(); ++k) {
        Species *one = species[mOrder[k]];
        if (!one)
            continue;
        for (ParameterOwnerImp *owner : one->getSimPopRules(this))
            if (owner)
                static_cast<PopulationRule *>(owner)->doRule(this);
    }

    // Without an age trait in any species there is nothing to age (and no
    // need to visit every individual again).
    const bool anyAge = std::any_of(species.begin(), species.end(), [](Species *one) {
        return one && static_cast<SpeciesImp *>(one)->getAgeTrait();
    });
    // The pass visits the acting order again, so the next individuals are
    // hinted into the cache as in the acting loop; the age trait and step
    // of a species are read again only when the species changes.
    SpeciesImp *lastSpecies = nullptr;
    Trait *age = nullptr;
    double ageStep = 0.0;
    for (uint64_t i = 0; anyAge && i < count; ++i) {
        IndividualImp *individual = takeTurn(site, count, i);
        if (!individual)
            continue;
        SpeciesImp *one = individual->getSpeciesImp();
        if (one != lastSpecies) {
            lastSpecies = one;
            age = one ? one->getAgeTrait() : nullptr;
            ageStep = age ? 1.0 / double(one->getTimestepsPerAgeUnit()) : 0.0;
        }
        if (!age)
            continue;
        const double next = double(individual->getQuantTraitValue(age)) + ageStep;
        individual->setQuantTraitValue(age, float(next));
    }

    site->incrementTimestep();
}

void ModelSiteImp::takeTurns(SimulationSiteImp *site, uint64_t count, Succession *succession)
{
    // The table of the last step is taken again while nothing it holds has
    // changed; otherwise it is made afresh as the species are met.
    // Stamped before the turns: a change made by a rule during the step
    // leaves a count that no longer matches, so the next step starts afresh.
    if (!stepSpeciesKept())
        mStepSpecies.clear();
    mStepSpeciesGeneration = modelChangeGeneration();
    const bool fetchAhead = std::min<uint64_t>(count, site->getActionArray().getEntryCount()) >= kFetchAheadFrom;
    // A table made afresh may meet such a species.
    const bool ownTurns = mStepSpecies.empty() || std::any_of(mStepSpecies.begin(), mStepSpecies.end(),
                                                              [](const StepSpecies &known) { return known.own; });
    if (succession) {
        if (fetchAhead)
            takeTurnsWith<true, true, false>(site, count, succession);
        else
            takeTurnsWith<true, false, false>(site, count, succession);
    } else if (fetchAhead) {
        if (ownTurns)
            takeTurnsWith<false, true, true>(site, count, nullptr);
        else
            takeTurnsWith<false, true, false>(site, count, nullptr);
    } else if (ownTurns) {
        takeTurnsWith<false, false, true>(site, count, nullptr);
    } else {
        takeTurnsWith<false, false, false>(site, count, nullptr);
    }
}

template <bool WithSuccession, bool FetchAhead, bool OwnTurns>
void ModelSiteImp::takeTurnsWith(SimulationSiteImp *site, uint64_t count, Succession *succession)
{
    // What each individual's behave() would look up, its species' rule and
    // function and the running site, here once per species and once per step.
    SimulationSite *running = getSimulationSite();
    // The table of species met, the busiest first once it has had more than
    // half of the turns so far, read here without a call; at first an
    // entry of no species (which takes the turns of individuals of none).
    StepSpecies none{nullptr, RuleStepCall(nullptr), nullptr, nullptr, false, 0, nullptr};
    StepSpecies *first = &none;
    StepSpecies *last = first + 1;
    if (!mStepSpecies.empty()) {
        first = mStepSpecies.data();
        last = first + mStepSpecies.size();
    }
    // The entries are read again only when a rule has moved them or changed
    // their number (a birth past the room, a reset): holes left by deaths
    // and entries set in place are seen as they are read each turn.
    const ActionArray &order = site->getActionArray();
    uint64_t layout = order.layoutVersion();
    IndividualImp *const *entries = order.entries();
    uint64_t held = std::min<uint64_t>(count, order.getEntryCount());
    // Once the entries held are done no rule runs any more, so the turns up
    // to count would find nothing.
    for (uint64_t i = 0; i < held; ++i) {
        // The program is ending: no further turn is taken.
        if (runningStepsStopped())
            break;
        IndividualImp *individual = entries[i];
        if (FetchAhead)
            prefetchAhead(entries, i, held);
        if (individual) {
            if (!individual->isAlive()) {
                // Deleting a dead individual does nothing, so one marked dead in
                // place would stay on the site for ever: it is taken off and pooled.
                site->discardDead(individual);
            } else if (!WithSuccession || succession->doSuccessionForIndividual(individual, site)) {
                TraitOwnerImp *owner = individual->traitOwner();
                StepSpecies *known = first;
                if (known->owner != owner) {
                    if (!owner)
                        goto nextTurn;
                    do
                        ++known;
                    while (known != last && known->owner != owner);
                    if (known == last) {
                        known = &addStepSpecies(owner);
                        first = mStepSpecies.data();
                        last = first + mStepSpecies.size();
                    } else if (++known->turns * 2 > i + 1) {
                        std::swap(*known, *first);
                        known = first;
                    }
                }
                // A species whose rule is a condition joined for the engine's
                // own individual, without a function (see StepSpecies::own)
                // or a reset to run after it: its turns are made here, and so are those of the next
                // entries of the species while they follow in the order. No
                // rule is called until the nested case runs, so neither the
                // entries nor the change counts can move meanwhile. Whatever
                // the joint does not make goes the usual way before anything
                // changed.
                if (OwnTurns && known->own &&
                    known->own->ownTurnsHold(modelChangeGeneration(), owner) &&
                    known->call.quietAt(BehaviorRule::resetPlanGeneration())) {
                    Condition *own = known->own;
                    const Condition::OwnRun run = own->ownRun();
                    const uint64_t from = i;
                    auto takeRun = [&](auto places) {
                        constexpr uint32_t statePlace = decltype(places)::value / Condition::OwnRun::kPlaces;
                        constexpr uint32_t numberPlace = decltype(places)::value % Condition::OwnRun::kPlaces;
                        for (;;) {
                            const int made = &typeid(*individual) == &typeid(IndividualImp)
                                                 ? run.template turn<statePlace, numberPlace>(individual)
                                                 : Condition::kNotMet;
                            if (made != Condition::kMade)
                                return made;
                            // individual stays the last one taken only
                            // while a turn is to follow on it.
                            if (++i >= held || runningStepsStopped())
                                break;
                            individual = entries[i];
                            if (!individual || individual->traitOwner() != owner || !individual->isAlive())
                                break;
                            if (FetchAhead)
                                prefetchAhead(entries, i, held);
                        }
                        --i;
                        return int(Condition::kMade);
                    };
                    const int made = run.withPlaces(takeRun);
                    // The turns after the first count for the table's order too.
                    if (known != first)
                        known->turns += i - from;
                    // kMade and kRunNested, the outcomes above zero.
                    if (made > 0) {
                        // A run that ended on an entry it does not take
                        // called nothing: the entries stand as last read.
                        if (made == Condition::kMade)
                            continue;
                        own->runOwnNested(individual, running);
                        known->call.finishTurn();
                        goto nextTurn;
                    }
                }
                const bool goOn = known->call.run(individual, running);
                if (known->function && goOn) {
                    if (!known->siteRoleSet)
                        setFocalSiteRole(*known);
                    if (known->role) {
                        Individual *focal = individual;
                        known->role->setValue(&focal, kIndividualType);
                    }
                    known->function->evaluate();
                }
            }
        }
    nextTurn:
        if (order.layoutVersion() != layout) {
            layout = order.layoutVersion();
            entries = order.entries();
            held = std::min<uint64_t>(count, order.getEntryCount());
        }
    }
}

void ModelSiteImp::doEnvironmentRules(const std::vector<Environment *> &environments, bool init)
{
    if (!mSimulationSite)
        return;
    SimulationSiteImp *site = mSimulationSite;
    shuffleIndices(mEnvOrder, environments.size());
    for (unsigned long i : mEnvOrder) {
        Environment *environment = environments[i];
        EnvironmentBase *base = environmentBase(environment);
        if (!base)
            continue;
        const std::vector<EnvironmentRule *> *rules = init ? base->initRulesFor(this) : base->simRulesFor(this);
        if (rules)
            for (EnvironmentRule *rule : *rules) {
                if (!rule)
                    continue;
                if (init)
                    rule->doRule(site);
                else
                    rule->doRule(site, site->getTimestep());
            }
        const std::vector<EnvironmentRuleMF *> *functions =
            init ? base->initMFRulesFor(this) : base->simMFRulesFor(this);
        if (functions)
            for (EnvironmentRuleMF *function : *functions)
                if (function)
                    function->run(this, environment);
    }
}

void ModelSiteImp::integrateFunctions()
{
    if (mSiteFunctions.empty())
        return;
    std::vector<std::pair<ModelSite *, Trait *>> variables;
    std::vector<jovTools::jovIntegratorFunction *> functions;
    for (SiteFunction *function : mSiteFunctions) {
        if (!function)
            continue;
        functions.push_back(function);
        std::vector<int> indices;
        for (SiteTraitParameter *parameter : function->getVariableTraits()) {
            const std::pair<ModelSite *, Trait *> pair(parameter ? parameter->getSite() : nullptr,
                                                       parameter ? parameter->getTrait() : nullptr);
            const auto found = std::find(variables.begin(), variables.end(), pair);
            if (found != variables.end()) {
                indices.push_back(int(found - variables.begin()));
            } else {
                indices.push_back(int(variables.size()));
                variables.push_back(pair);
            }
        }
        function->setVariableIndices(indices);
    }
    const int n = int(variables.size());
    mStart.assign(size_t(n), 0.0f);
    mResult.assign(size_t(n), 0.0f);
    auto runningSiteOf = [](ModelSite *site) -> SimulationSiteImp * {
        auto *imp = dynamic_cast<ModelSiteImp *>(site);
        return imp ? imp->getSimulationSiteImp() : nullptr;
    };
    for (int i = 0; i < n; ++i) {
        SimulationSiteImp *running = runningSiteOf(variables[size_t(i)].first);
        Trait *trait = variables[size_t(i)].second;
        if (running && trait)
            mStart[size_t(i)] = running->getQuantTraitValue(trait);
    }
    if (n > 0)
        mIntegrator->integrate(functions, 1.0f, n, mStart.data(), mResult.data());
    for (int i = 0; i < n; ++i) {
        SimulationSiteImp *running = runningSiteOf(variables[size_t(i)].first);
        Trait *trait = variables[size_t(i)].second;
        if (running && trait)
            running->setQuantTraitValue(trait, mResult[size_t(i)]);
    }
}

// ---- XML ---------------------------------------------------------------------

bool ModelSiteImp::loadSite(jovTools::jovXMLElement *element, VisibleModel *model,
                            std::vector<TempLinkedParamValue> &pendingLinks, std::vector<jovTools::jovString> *errors)
{
    if (!element)
        return false;
    auto report = [errors](const jovTools::jovString &message) {
        if (errors)
            errors->push_back(message);
    };
    bool ok = true;
    const std::vector<jovTools::jovXMLElement *> traits = element->getChildren("Trait");
    if (!traits.empty() && !loadTraits(model, traits, element, pendingLinks, errors)) {
        report(jovTools::jovString("Error loading traits for site ") + mName);
        ok = false;
    }
    for (jovTools::jovXMLElement *ruleElement : element->getChildren("SiteRule")) {
        SiteRule *rule = SiteRule::loadSiteRule(ruleElement, model, this, pendingLinks, errors);
        if (!rule) {
            report(jovTools::jovString("Error loading site rule for site ") + mName);
            ok = false;
            continue;
        }
        mSiteRules.push_back(rule);
        if (model)
            model->registerParameterOwner(rule);
    }
    for (jovTools::jovXMLElement *functionElement : element->getChildren("SiteFunction")) {
        SiteFunction *function = SiteFunction::loadSiteFunction(functionElement, model, this, pendingLinks, errors);
        if (!function) {
            report(jovTools::jovString("Error loading site function for site ") + mName);
            ok = false;
            continue;
        }
        mSiteFunctions.push_back(function);
        if (model)
            model->registerParameterOwner(function);
    }
    return ok;
}

jovTools::jovXMLElement *ModelSiteImp::makeXMLRepresentation()
{
    auto *element = new jovTools::jovXMLElement("Site");
    element->addElement(new jovTools::jovXMLElement("SiteName", mName));
    jovTools::jovRect bounds(mBounds);
    jovTools::jovXMLElement *rect = bounds.makeXMLRepresentation();
    rect->setName("SiteRect");
    element->addElement(rect);
    if (mCellSize > 0.0f)
        element->addElement(new jovTools::jovXMLElement("CellSize", jovTools::jovString::stringFromFloat(mCellSize)));
    element->addElement(new jovTools::jovXMLElement("Simulates", mCanSimulate ? "true" : "false"));
    if (isCooler())
        element->addElement(new jovTools::jovXMLElement("Cooler", "true"));
    TraitOwnerImp::addTraitXMLElements(element);
    for (SiteRule *rule : mSiteRules)
        if (rule)
            element->addElement(rule->makeXMLRepresentation());
    for (SiteFunction *function : mSiteFunctions)
        if (function)
            element->addElement(function->makeXMLRepresentation());
    return element;
}

// ---- CoolerModelSite -------------------------------------------------------------

CoolerModelSite::CoolerModelSite(const jovTools::jovString &name, const jovTools::jovRect &bounds, bool hasCellSize,
                                 float cellSize)
    : ModelSiteImp(name, false, bounds, hasCellSize, cellSize, ReflectingEdge, jovTools::CashKarp, 1.0f)
{
}

CoolerModelSite::~CoolerModelSite() = default;

} // namespace ZylModel
