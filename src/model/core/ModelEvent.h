#pragma once
// On-demand events of the model: a named piece of behaviour that runs only when
// a lab action or the landscape asks the model for it (Model::doEvent), never
// in the regular step. A rule event wraps one rule of a family (behaviour,
// population, immigration, site, environment) and shows the rule's parameters
// as its own; a function event wraps a model function.
//
// The rule events are templates over the rule class so that this file needs
// none of the rule families: ModelBehaviorEvent and the other names below are
// the events over the engine's rule classes, instantiated where those rules
// are made. A rule class provides, besides being a ParameterOwnerImp:
//   behaviour:   getSpecies(), doRules(Individual*, SimulationSite*) -> bool
//   population:  getSpecies(), doRule(ModelSite*)
//   immigration: getSpecies(), doRule(ModelSite*, unsigned int timestep)
//   site:        getSite(),    doRule(unsigned int timestep)
//   environment: getEnvironment(), doRule(SimulationSite*)
// and resetGetters(), which clears its information getters after a run.

#include "model/param/ParameterOwnerImp.h"

#include "jovTools/spatial/jovXMLSaver.h"

#include <type_traits>

namespace jovTools {
class jovFunction;
class jovXMLElement;
}

namespace ZylModel {

class BehaviorRule;
class Environment;
class EnvironmentRule;
class ImmigrationRule;
class Individual;
class ModelSite;
class PopulationRule;
class SimulationSite;
class SiteRule;
class Species;

class ModelEvent : public ParameterOwnerImp, public jovTools::jovXMLSaver
{
public:
    // The event name is the name the model files the event under; the
    // nickname names its parameters to the user.
    ModelEvent(const jovTools::jovString &eventName, const jovTools::jovString &nickname, VisibleModel *model);
    ~ModelEvent() override;

    const jovTools::jovString &getEventName() const { return mEventName; }
    const jovTools::jovString &getNickname() const { return getName(); }

    // The plain event writes nothing (null).
    jovTools::jovXMLElement *makeXMLRepresentation() override;
    // Runs the event for a site and, for behaviour events, an individual. The
    // plain event does nothing and answers true.
    virtual bool doEvent(ModelSite *site, Individual *individual);
    // Whether the wrapped rule belongs to the species, site or environment;
    // false unless the kind wraps such a rule.
    virtual bool isPopulationRuleFor(Species *species);
    virtual bool isBehaviorRuleFor(Species *species);
    virtual bool isImmigrationRuleFor(Species *species);
    virtual bool isEnvironmentRuleFor(Environment *environment);
    virtual bool isSiteRuleFor(ModelSite *site);

protected:
    // What the kinds need of sites and individuals, kept out of this header.
    static SimulationSite *runningSiteOf(ModelSite *site);
    static unsigned int timestepOf(ModelSite *site);
    static Species *speciesOf(Individual *individual);
    static jovTools::jovXMLElement *newElement(const char *name);
    // "EventPopulationRule" with the event's common rule elements.
    jovTools::jovXMLElement *makeRuleElement(const char *name);

private:
    jovTools::jovString mEventName;
};

// The base of the rule events: owns the rule (may be null) and shows its
// parameters as a sub-owner.
template <class Rule>
class RuleEvent : public ModelEvent
{
public:
    RuleEvent(const jovTools::jovString &eventName, const jovTools::jovString &nickname, Rule *rule,
              VisibleModel *model)
        : ModelEvent(eventName, nickname, model), mRule(rule)
    {
        if constexpr (std::is_base_of<ParameterOwnerImp, Rule>::value) {
            if (mRule)
                addSubParameterOwner(mRule);
        }
    }
    ~RuleEvent() override { delete mRule; }

    Rule *getRule() const { return mRule; }

protected:
    // Runs after the rule: its getters start afresh for the next run.
    bool finish(bool result)
    {
        mRule->resetGetters();
        return result;
    }

    Rule *mRule;
};

template <class Rule>
class BehaviorEventOf : public RuleEvent<Rule>
{
public:
    using RuleEvent<Rule>::RuleEvent;

    // Needs an individual of the rule's species on a site.
    bool doEvent(ModelSite *site, Individual *individual) override
    {
        Rule *rule = this->mRule;
        if (!individual || !site || !rule)
            return false;
        Species *species = rule->getSpecies();
        if (!species || ModelEvent::speciesOf(individual) != species)
            return false;
        return this->finish(rule->doRules(individual, ModelEvent::runningSiteOf(site)));
    }
    bool isBehaviorRuleFor(Species *species) override
    {
        return this->mRule && this->mRule->getSpecies() == species;
    }
    jovTools::jovXMLElement *makeXMLRepresentation() override { return ModelEvent::newElement("EventBehaviorRule"); }
};

template <class Rule>
class PopulationEventOf : public RuleEvent<Rule>
{
public:
    using RuleEvent<Rule>::RuleEvent;

    bool doEvent(ModelSite *site, Individual *) override
    {
        if (!site || !this->mRule)
            return false;
        this->mRule->doRule(site);
        return this->finish(true);
    }
    bool isPopulationRuleFor(Species *species) override
    {
        return this->mRule && this->mRule->getSpecies() == species;
    }
    jovTools::jovXMLElement *makeXMLRepresentation() override { return this->makeRuleElement("EventPopulationRule"); }
};

template <class Rule>
class ImmigrationEventOf : public RuleEvent<Rule>
{
public:
    using RuleEvent<Rule>::RuleEvent;

    // Runs at the timestep of the site's running site.
    bool doEvent(ModelSite *site, Individual *) override
    {
        if (!site || !this->mRule)
            return false;
        this->mRule->doRule(site, ModelEvent::timestepOf(site));
        return this->finish(true);
    }
    bool isImmigrationRuleFor(Species *species) override
    {
        return this->mRule && this->mRule->getSpecies() == species;
    }
    // Immigration events write nothing (null), as the plain event.
};

template <class Rule>
class SiteEventOf : public RuleEvent<Rule>
{
public:
    using RuleEvent<Rule>::RuleEvent;

    // Only for the rule's own site.
    bool doEvent(ModelSite *site, Individual *) override
    {
        if (!site || !this->mRule || this->mRule->getSite() != site)
            return false;
        this->mRule->doRule(ModelEvent::timestepOf(site));
        return this->finish(true);
    }
    bool isSiteRuleFor(ModelSite *site) override { return this->mRule && this->mRule->getSite() == site; }
    jovTools::jovXMLElement *makeXMLRepresentation() override { return ModelEvent::newElement("EventSiteRule"); }
};

template <class Rule>
class EnvironmentEventOf : public RuleEvent<Rule>
{
public:
    using RuleEvent<Rule>::RuleEvent;

    bool doEvent(ModelSite *site, Individual *) override
    {
        if (!site || !this->mRule)
            return false;
        this->mRule->doRule(ModelEvent::runningSiteOf(site));
        return this->finish(true);
    }
    bool isEnvironmentRuleFor(Environment *environment) override
    {
        return this->mRule && this->mRule->getEnvironment() == environment;
    }
    jovTools::jovXMLElement *makeXMLRepresentation() override
    {
        return ModelEvent::newElement("EventEnvironmentRule");
    }
};

using ModelBehaviorEvent = BehaviorEventOf<BehaviorRule>;
using ModelPopulationEvent = PopulationEventOf<PopulationRule>;
using ModelImmigrationEvent = ImmigrationEventOf<ImmigrationRule>;
using ModelSiteEvent = SiteEventOf<SiteRule>;
using ModelEnvironmentEvent = EnvironmentEventOf<EnvironmentRule>;

// An event around a model function; not a parameter owner. The function's
// roles "focal site" and "focal individual", when it defines them, are set
// before it is evaluated.
class ModelEventMF
{
public:
    // Owns the function (may be null).
    ModelEventMF(const jovTools::jovString &eventName, jovTools::jovFunction *function);
    virtual ~ModelEventMF();

    ModelEventMF(const ModelEventMF &) = delete;
    ModelEventMF &operator=(const ModelEventMF &) = delete;

    const jovTools::jovString &getEventName() const { return mEventName; }
    jovTools::jovFunction *getFunction() const { return mFunction; }

    // With allInSite: the function once per individual of the species on the
    // site's running site, true also when there is none (or no running site).
    // Without: once for the given individual, answering the evaluation.
    // False without a function.
    virtual bool doEvent(ModelSite *site, Individual *individual, Species *species, bool allInSite);

private:
    jovTools::jovString mEventName;
    jovTools::jovFunction *mFunction;
};

} // namespace ZylModel
