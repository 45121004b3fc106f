#include "model/behavior/condition/Condition.h"

#include "model/behavior/condition/Comparison.h"
#include "model/behavior/condition/ComparisonValue.h"
#include "model/rule/InfoGetter.h"

#include "jovTools/xml/jovXMLElement.h"

#include <typeinfo>

namespace ZylModel {

using jovTools::jovString;
using jovTools::jovXMLElement;

Condition::Condition(const jovString &ruleName, const jovString &nickname, VisibleModel *model, SpeciesImp *species)
    : BehaviorRule(ruleName, nickname, model, species)
{
}

Condition::~Condition()
{
    for (Comparison *comparison : mComparisons)
        delete comparison;
}

Comparison *Condition::getComparison(int index) const
{
    return index >= 0 && index < int(mComparisons.size()) ? mComparisons[size_t(index)] : nullptr;
}

void Condition::loadRuleParts(jovXMLElement *element, const std::vector<InfoGetter *> &scopeGetters,
                              const RuleFunctionMap &receivedFunctions,
                              std::vector<TempLinkedParamValue> &pendingLinks, std::vector<jovString> *errors)
{
    auto report = [errors](const char *text) {
        if (errors)
            errors->push_back(text);
    };
    if (getNumSubrules() > 0)
        report("Extra subrules are defined within a Condition rule. This will mess up the condition");

    for (jovXMLElement *caseElement : element->getChildren(jovString("Case"))) {
        jovXMLElement *comparisonElement = caseElement->getFirstChild("Comparison");
        jovXMLElement *ruleElement = caseElement->getFirstChild("BehaviorRule");
        if (!comparisonElement || !ruleElement) {
            report("One of the Case statements is missing either a comparison or a rule");
            continue;
        }
        Comparison *comparison =
            Comparison::loadComparison(comparisonElement, getModel(), pendingLinks, errors, scopeGetters);
        BehaviorRule *rule = BehaviorRule::loadBehaviorRule(ruleElement, scopeGetters, receivedFunctions, getModel(),
                                                            getSpecies(), pendingLinks, errors);
        if (comparison && rule) {
            mComparisons.push_back(comparison);
            resetPlansChanged();
            // Names in the comparison's own getters resolve and let go with ours.
            addSubParameterOwner(comparison);
            addSubrule(rule);
            mCaseRules.push_back(getSubrule(int(mCaseRules.size())));
        } else {
            delete comparison;
            delete rule;
            report("One of the Case statements was not able to make either a comparison or a rule");
        }
    }
}

bool Condition::doRules(Individual *individual, SimulationSite *site)
{
    // Extra sub-rules, if any, come first in the list: the i-th comparison
    // runs the i-th sub-rule, as the load warning says.
    const size_t count = mComparisons.size();
    if (count == 1) {
        // The usual condition of one case, with less to keep across calls.
        if (!mComparisons.front()->valueFor(individual, site))
            return true;
        BehaviorRule *rule = mCaseRules.front();
        return rule ? runFirstCaseRule(rule, individual, site) : true;
    }
    return runFirstHoldingCase(individual, site);
}

inline bool Condition::runFirstCaseRule(BehaviorRule *rule, Individual *individual, SimulationSite *site)
{
    // One address comparison: any other rule (or this class known by
    // another type record) runs through its doRules.
    if (&typeid(*rule) != &typeid(BehaviorRule))
        return rule->doRules(individual, site);
    // The base rule's own action does nothing and lets the chain go on.
    const size_t count = size_t(rule->getNumSubrules());
    if (rule != mPlainRule || count != mPlainSubrules.size())
        refreshPlainSubrules(rule);
    BehaviorRule *const *subrules = mPlainSubrules.data();
    bool result = true;
    for (size_t i = 0; result && i < count; ++i)
        result = subrules[i]->doRules(individual, site);
    return result;
}

[[gnu::noinline]] void Condition::refreshPlainSubrules(BehaviorRule *rule)
{
    const int count = rule->getNumSubrules();
    mPlainSubrules.clear();
    mPlainSubrules.reserve(size_t(count));
    for (int i = 0; i < count; ++i)
        mPlainSubrules.push_back(rule->getSubrule(i));
    mPlainRule = rule;
}

[[gnu::noinline]] bool Condition::runFirstHoldingCase(Individual *individual, SimulationSite *site)
{
    const size_t count = mComparisons.size();
    for (size_t i = 0; i < count; ++i) {
        if (mComparisons[i]->valueFor(individual, site)) {
            BehaviorRule *rule = mCaseRules[i];
            return rule ? rule->doRules(individual, site) : true;
        }
    }
    return true;
}

void Condition::addToResetPlan(GetterResetPlan &plan)
{
    for (Comparison *comparison : mComparisons)
        comparison->addToResetPlan(plan, true);
    BehaviorRule::addToResetPlan(plan);
}

void Condition::completeXMLRepresentation(jovXMLElement *element)
{
    element->addElement(new jovXMLElement("RuleName", "Condition"));
    if (!getName().IsEmpty())
        element->addElement(new jovXMLElement("Nickname", getName()));
    for (InfoGetter *getter : getOwnInfoGetters())
        element->addElement(getter->makeXMLRepresentation());
    for (size_t i = 0; i < mComparisons.size(); ++i) {
        auto *caseElement = new jovXMLElement("Case");
        caseElement->addElement(mComparisons[i]->makeXMLRepresentation());
        if (BehaviorRule *rule = getSubrule(int(i)))
            caseElement->addElement(rule->makeXMLRepresentation());
        element->addElement(caseElement);
    }
}

void registerConditionRule()
{
    BehaviorRule::factory().add("Condition", [](const jovString &name, const jovString &nickname,
                                                 VisibleModel *model, SpeciesImp *species) {
        return new Condition(name, nickname, model, species);
    });
}

} // namespace ZylModel
