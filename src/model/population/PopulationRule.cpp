/*
 * Runs one group rule on a species at a site, and builds such rules by name or from XML. doRule
 * passes the site checks and the timer, copies the species' individuals, narrows the copy through
 * the active filters and hands it to doPopRule, which a kind must override. The buffers for this
 * are members reused from step to step, so doRule must not be re-entered on the same rule. Kinds
 * have to be in the factory table before makePopulationRule can find them, and the element version
 * goes through the version by name.
 */
#include "model/population/PopulationRule.h"

#include "model/core/ModelEvent.h"
#include "model/core/ModelFileFamilies.h"
#include "model/core/ModelSite.h"
#include "model/core/ModelTimer.h"
#include "model/organism/SpeciesImp.h"
#include "model/population/RuleSupport.h"
#include "model/population/TraitFilter.h"
#include "model/rule/InfoGetter.h"
#include "model/site/SimulationSiteImp.h"

#include "jovTools/xml/jovXMLElement.h"

#include <memory>

namespace ZylModel {

using jovTools::jovString;
using jovTools::jovXMLElement;

PopulationRule::PopulationRule(const jovString &ruleName, const jovString &nickname, VisibleModel *model,
                               SpeciesImp *species)
    : RuleBaseOld(ruleName, nickname, model), mSpecies(species)
{
}

PopulationRule::~PopulationRule()
{
    // mFilters points at a subset of these same objects, so only the owned list is deleted; going
    // through both would free the active filters twice.
    for (TraitFilter *filter : mOwnedFilters)
        delete filter;
    delete mTimer;
    deleteOwnInfoGetters();
}

void PopulationRule::doRule(ModelSite *site)
{
    if (!site || !mSpecies)
        return;
    auto *running = dynamic_cast<SimulationSiteImp *>(site->getSimulationSite());
    if (!running)
        return;
    const unsigned int timestep = running->getTimestep();
    // Asked before the timer, so in a step where a site check fails the timer is not consulted at
    // all.
    if (!checkFilters())
        return;
    if (mTimer && !mTimer->checkTimer(timestep))
        return;
    // A copy of the pointers, because doPopRule may add or delete individuals while it walks its
    // list. When the site has no list for the species the copy stays empty and the rule still
    // runs.
    mInput.clear();
    if (std::list<Individual *> *individuals = running->getIndividuals(mSpecies))
        mInput.assign(individuals->begin(), individuals->end());
    mFiltered.clear();
    filterIndividuals(mInput, mFiltered);
    doPopRule(mFiltered, running);
}

bool PopulationRule::checkFilters()
{
    for (TraitFilter *filter : mFilters)
        if (!filter->checkSite())
            return false;
    return true;
}

void PopulationRule::filterIndividuals(const std::vector<Individual *> &in, std::vector<Individual *> &out)
{
    if (mFilters.empty()) {
        // Appends, so the caller has to hand in an empty out, as doRule does.
        out.insert(out.end(), in.begin(), in.end());
        return;
    }
    // Each filter reads the previous one's result into a fresh output; two
    // reused buffers take turns until the last filter writes into out.
    const std::vector<Individual *> *from = &in;
    // With three filters the first reads in and writes mChainA, the second reads mChainA and
    // writes mChainB, and the third reads mChainB and writes out. With one filter neither buffer
    // is touched.
    for (size_t k = 0; k < mFilters.size(); ++k) {
        const bool last = k + 1 == mFilters.size();
        std::vector<Individual *> &to = last ? out : (k % 2 == 0 ? mChainA : mChainB);
        if (!last)
            to.clear();
        mFilters[k]->filterIndividuals(*from, to);
        from = &to;
    }
}

void PopulationRule::doPopRule(std::vector<Individual *> &, SimulationSiteImp *)
{
    throw ZylModelException("Illegal call of base class method");
}

void PopulationRule::removeSpecies(Species *species)
{
    // Clearing the pointer makes every later doRule return at once instead of using a species that
    // has left.
    if (species && species == static_cast<Species *>(mSpecies))
        mSpecies = nullptr;
    RuleBaseOld::removeSpecies(species);
}

void PopulationRule::setTimer(ModelTimer *timer)
{
    replaceTimer(mTimer, timer);
}

void PopulationRule::addTraitFilter(TraitFilter *filter, bool active)
{
    if (!filter)
        return;
    // Ownership is recorded for an inactive filter too, so the destructor frees it. Such a filter
    // takes no part in checkFilters, in filtering or in the written XML, which all use mFilters.
    mOwnedFilters.push_back(filter);
    addSubParameterOwner(filter);
    if (active)
        mFilters.push_back(filter);
}

jovXMLElement *PopulationRule::makeXMLRepresentation()
{
    auto *element = new jovXMLElement("PopulationRule");
    addRuleXMLElements(element, "RuleName");
    RuleSupport::addFilterAndTimerElements(element, mFilters, mTimer);
    return element;
}

PopulationRule::Maker &PopulationRule::factory()
{
    // Built on the first call, so kinds can register during start-up whatever the order of
    // initialisation.
    static Maker table;
    return table;
}

PopulationRule *PopulationRule::makePopulationRule(const jovString &name, const jovString &nickname,
                                                   VisibleModel *model, SpeciesImp *species)
{
    // Looking the name up first keeps two failures apart: an unknown name reaches the alert below,
    // while a maker that throws gives null quietly.
    if (factory().has(name)) {
        try {
            // The first name picks the table entry; the second is passed to the maker as the
            // rule's own name.
            return factory().make(name, name, nickname, model, species);
        } catch (...) {
            return nullptr;
        }
    }
    RuleSupport::alertUnknownRule("Population Rule", name, "species", species ? species->getName() : jovString());
    return nullptr;
}

PopulationRule *PopulationRule::makePopulationRule(jovXMLElement *element, SpeciesImp *species, VisibleModel *model,
                                                   std::vector<TempLinkedParamValue> &pendingLinks,
                                                   std::vector<jovString> *errors)
{
    if (!element)
        return nullptr;
    jovString ruleName;
    jovString nickname;
    if (!RuleSupport::readRuleNames(element, "Population rule", ruleName, nickname, errors))
        return nullptr;
    // Held here so that an exception in a later loading step frees the half-built rule; release()
    // at the end passes ownership to the caller.
    std::unique_ptr<PopulationRule> rule(makePopulationRule(ruleName, nickname, model, species));
    if (!rule) {
        RuleSupport::reportUnrecognizedRule("Population rule", ruleName, errors);
        return nullptr;
    }
    rule->loadRule(element, model, pendingLinks, errors);
    if (!rule->loadElementValues(element, nullptr, nullptr, pendingLinks, errors) && errors)
        errors->push_back("Error loading parameters for population rule: " + RuleSupport::literal(ruleName));
    for (jovXMLElement *child : element->getChildren(jovString("TraitFilter"))) {
        bool loaded = false;
        // A filter whose settings failed to load is still added, as inactive, so that the rule
        // owns and frees it.
        if (TraitFilter *filter = TraitFilter::fromXML(child, model, pendingLinks, errors, loaded))
            rule->addTraitFilter(filter, loaded);
    }
    RuleSupport::loadRuleTimer(rule.get(), element, model, pendingLinks, errors, "population rule");
    return rule.release();
}

void registerPopulationRules()
{
    ModelFileFamilies &families = modelFileFamilies();
    // The lambda selects the overload that takes an element.
    families.makePopulationRule = [](jovXMLElement *element, SpeciesImp *species, VisibleModel *model,
                                     std::vector<TempLinkedParamValue> &links,
                                     std::vector<jovString> *errors) -> PopulationRule * {
        return PopulationRule::makePopulationRule(element, species, model, links, errors);
    };
    families.makePopulationEvent = [](const jovString &name, const jovString &nickname, PopulationRule *rule,
                                      VisibleModel *model) -> ModelEvent * {
        return new ModelPopulationEvent(name, nickname, rule, model);
    };
}

} // namespace ZylModel
