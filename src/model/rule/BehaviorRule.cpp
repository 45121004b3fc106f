#include "model/rule/BehaviorRule.h"

#include "model/behavior/BehaviorRegistration.h"
#include "model/behavior/condition/Condition.h"
#include "model/behavior/other/OtherRules.h"
#include "model/rule/InfoGetter.h"

#include "jovTools/xml/jovXMLElement.h"

namespace ZylModel {

using jovTools::jovString;
using jovTools::jovXMLElement;

BehaviorRule::BehaviorRule(const jovString &ruleName, const jovString &nickname, VisibleModel *model,
                           SpeciesImp *species)
    : RuleBaseOld(ruleName, nickname, model), mSpecies(species)
{
}

BehaviorRule::BehaviorRule() : BehaviorRule(jovString(), jovString(), nullptr, nullptr) {}

BehaviorRule::~BehaviorRule()
{
    for (BehaviorRule *rule : mSubrules)
        delete rule;
    mSubrules.clear();
    for (InfoGetter *getter : getOwnInfoGetters())
        delete getter;
    clearInfoGetterList();
}

bool BehaviorRule::doRule(Individual *, SimulationSite *)
{
    return true;
}

bool BehaviorRule::doRules(Individual *individual, SimulationSite *site)
{
    // Most rules of a chain have no sub-rules: straight on to the rule's own
    // action, without the chain's frame.
    if (mSubrules.empty())
        return doRule(individual, site);
    return doRuleChain(individual, site);
}

bool BehaviorRule::doRuleChain(Individual *individual, SimulationSite *site)
{
    bool result = doRule(individual, site);
    const size_t count = mSubrules.size();
    for (size_t i = 0; result && i < count; ++i)
        result = mSubrules[i]->doRules(individual, site);
    return result;
}

void BehaviorRule::rebuildResetPlan()
{
    const unsigned generation = resetPlanGeneration();
    // Rebuilt in place: once the list has room, a rebuild allocates nothing.
    mResetPlan.clear();
    addToResetPlan(mResetPlan);
    mResetPlanGeneration = generation;
}

void BehaviorRule::runResetPlan()
{
    if (mResetPlanGeneration != resetPlanGeneration())
        rebuildResetPlan();
    for (const GetterReset &reset : mResetPlan) {
        if (reset.always)
            reset.getter->resetGetter();
        else
            reset.getter->resetIfHolding();
    }
}

void BehaviorRule::addToResetPlan(GetterResetPlan &plan)
{
    addOwnGettersToResetPlan(plan);
    for (BehaviorRule *rule : mSubrules)
        rule->addToResetPlan(plan);
}

void BehaviorRule::addSubrule(BehaviorRule *rule)
{
    if (!rule)
        return;
    mSubrules.push_back(rule);
    addSubParameterOwner(rule);
    resetPlansChanged();
}

BehaviorRule *BehaviorRule::getSubrule(int index) const
{
    return index >= 0 && index < int(mSubrules.size()) ? mSubrules[size_t(index)] : nullptr;
}

jovXMLElement *BehaviorRule::makeXMLRepresentation()
{
    auto *element = new jovXMLElement("BehaviorRule");
    completeXMLRepresentation(element);
    return element;
}

void BehaviorRule::completeXMLRepresentation(jovXMLElement *element)
{
    addRuleXMLElements(element, "RuleName");
    for (BehaviorRule *rule : mSubrules)
        element->addElement(rule->makeXMLRepresentation());
}

void BehaviorRule::loadRuleParts(jovXMLElement *, const std::vector<InfoGetter *> &, const RuleFunctionMap &,
                                 std::vector<TempLinkedParamValue> &, std::vector<jovString> *)
{
}

BehaviorRule::Maker &BehaviorRule::factory()
{
    static Maker table(true);
    return table;
}

BehaviorRule *BehaviorRule::makeBehaviorRule(const jovString &name, const jovString &nickname, VisibleModel *model,
                                             SpeciesImp *species, std::vector<jovString> *errors)
{
    BehaviorRule *rule = factory().make(name, name, nickname, model, species);
    if (!rule && errors)
        errors->push_back("Behavior Rule '" + name + "' is not a known rule.");
    return rule;
}

BehaviorRule *BehaviorRule::loadBehaviorRule(jovXMLElement *element, std::vector<InfoGetter *> scopeGetters,
                                             RuleFunctionMap scopeFunctions, VisibleModel *model, SpeciesImp *species,
                                             std::vector<TempLinkedParamValue> &pendingLinks,
                                             std::vector<jovString> *errors)
{
    if (!element)
        return nullptr;
    jovXMLElement *nameElement = element->getFirstChild("RuleName");
    const jovString ruleName = nameElement ? nameElement->getValue(false) : jovString();
    jovXMLElement *nickElement = element->getFirstChild("Nickname");
    const jovString nickname = nickElement ? nickElement->getValue(false) : ruleName;

    BehaviorRule *rule = nullptr;
    if (nameElement) {
        rule = makeBehaviorRule(ruleName, nickname, model, species, errors);
        if (!rule)
            return nullptr;
    } else {
        rule = new BehaviorRule(jovString(), nickname, model, species);
    }
    rule->loadRule(element, model, pendingLinks, errors);

    // This rule's scope: getters from outside first, so an enclosing
    // definition is found before ours; functions from outside replace ours.
    std::vector<InfoGetter *> getters = scopeGetters;
    getters.insert(getters.end(), rule->getOwnInfoGetters().begin(), rule->getOwnInfoGetters().end());
    RuleFunctionMap functions = rule->getFunctionsById();
    for (const auto &entry : scopeFunctions)
        functions[entry.first] = entry.second;

    for (jovXMLElement *child : element->getChildren(jovString("BehaviorRule"), false, false)) {
        if (BehaviorRule *sub = loadBehaviorRule(child, getters, functions, model, species, pendingLinks, errors))
            rule->addSubrule(sub);
    }
    rule->loadRuleParts(element, getters, scopeFunctions, pendingLinks, errors);
    rule->loadElementValues(element, &getters, &functions, pendingLinks, errors);
    // The plan's room is taken now, so the first reset of a run allocates
    // nothing.
    rule->rebuildResetPlan();
    return rule;
}

void registerBehaviorRules()
{
    // Each rule family adds its kinds to BehaviorRule::factory() here, one
    // call per family, as the families arrive.
    registerBehaviorKinds();
    registerOtherBehaviorRules();
    registerConditionRule();
}

} // namespace ZylModel
