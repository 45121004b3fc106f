/*
 * Creates model rules by name, loads them from XML, runs them behind an optional timer and stores
 * their run state. Both loaders read the names, obtain the rule through makeModelRule and the
 * kinds table, and then fill in its values. The run record holds no names or lengths, so saving
 * and loading rely on the same rules in the same order.
 */
#include "model/siterule/ModelRule.h"

#include "model/core/ModelTimer.h"
#include "model/core/SimulationDataInterfaces.h"
#include "model/core/ZylModelException.h"
#include "model/population/RuleSupport.h"
#include "model/rule/InfoGetter.h"
#include "model/site/SimulationData.h"

#include "jovTools/files/jovStreamable.h"
#include "jovTools/xml/jovXMLElement.h"

#include <memory>

namespace ZylModel {

using jovTools::jovString;
using jovTools::jovXMLElement;

ModelRule::ModelRule(const jovString &ruleName, const jovString &nickname, VisibleModel *model)
    : RuleBaseOld(ruleName, nickname, model)
{
}

ModelRule::~ModelRule()
{
    delete mTimer;
    deleteOwnInfoGetters();
}

void ModelRule::setTimer(ModelTimer *timer)
{
    replaceTimer(mTimer, timer);
}

void ModelRule::doRule(SimulationData *data)
{
    if (!data)
        return;
    // A rule without a timer runs on each call.
    if (mTimer && !mTimer->checkTimer(unsigned(data->getGlobalTimestep())))
        return;
    doModelRule(data);
}

void ModelRule::doModelRule(SimulationData *)
{
    throw ZylModelException("Illegal call of base class method");
}

bool ModelRule::saveRuleData(jovTools::jovStreamable *)
{
    throw ZylModelException("Illegal call of base class method");
}

bool ModelRule::loadRuleData(jovTools::jovStreamable *)
{
    throw ZylModelException("Illegal call of base class method");
}

// The table is built on the first call, so the registration functions can use it whatever the
// order in which static objects are set up.
ModelRule::KindTable &ModelRule::kinds()
{
    static KindTable table;
    return table;
}

ModelRule *ModelRule::makeModelRule(const jovString &name, const jovString &nickname, VisibleModel *model,
                                    std::vector<jovString> *errors)
{
    if (ModelRule *rule = kinds().make(name, nickname, model))
        return rule;
    if (errors)
        errors->push_back("ModelRule '" + RuleSupport::literal(name) + "' is not a known rule.");
    return nullptr;
}

ModelRule *ModelRule::loadModelRule(jovXMLElement *element, VisibleModel *model,
                                    std::vector<TempLinkedParamValue> &pendingLinks, std::vector<jovString> *errors)
{
    if (!element)
        return nullptr;
    jovString ruleName;
    jovString nickname;
    if (!RuleSupport::readRuleNames(element, "Model rule", ruleName, nickname, errors))
        return nullptr;
    // Owns the rule until release, so an exception in the loading steps below doesn't leak it.
    std::unique_ptr<ModelRule> rule(makeModelRule(ruleName, nickname, model, errors));
    if (!rule)
        return nullptr;
    // From here on the rule is returned whatever these steps add to errors; only bad names or an
    // unknown kind give null.
    rule->loadRule(element, model, pendingLinks, errors);
    rule->loadElementValues(element, nullptr, nullptr, pendingLinks, errors);
    RuleSupport::loadRuleTimer(rule.get(), element, model, pendingLinks, errors, "model rule");
    return rule.release();
}

ModelRule *ModelRule::loadInitModelRule(jovXMLElement *element, VisibleModel *model,
                                        std::vector<TempLinkedParamValue> &pendingLinks,
                                        std::vector<jovString> *errors)
{
    if (!element)
        return nullptr;
    jovString ruleName;
    jovString nickname;
    if (!RuleSupport::readRuleNames(element, "Initialization model rule", ruleName, nickname, errors))
        return nullptr;
    // Passes no error list, because the message for an unknown initialization rule is added below
    // and would otherwise be reported twice.
    std::unique_ptr<ModelRule> rule(makeModelRule(ruleName, nickname, model, nullptr));
    if (!rule) {
        RuleSupport::reportUnrecognizedRule("Initialization model rule", ruleName, errors);
        return nullptr;
    }
    // A parameter that fails to load is reported, but the rule is still returned with whatever was
    // loaded.
    if (!rule->loadParameters(element->getChildren(jovString("Parameter")), pendingLinks, errors) && errors)
        errors->push_back("Parameter load error for init. model rule " + RuleSupport::literal(ruleName));
    return rule.release();
}

void ModelRule::saveRunRecord(jovTools::jovStreamable *stream, const std::vector<ModelRule *> &rules)
{
    if (!stream || rules.empty())
        return;
    stream->write('m');
    for (ModelRule *rule : rules)
        if (rule)
            rule->saveRuleData(stream);
}

// Stops at the first failure, since the stream position is then unknown for the rules that follow.
// Rules already read keep their loaded state, so false can leave the list partly updated.
bool ModelRule::loadRunRecord(jovTools::jovStreamable *stream, const std::vector<ModelRule *> &rules,
                              std::vector<jovString> *errors)
{
    if (!stream)
        return false;
    for (ModelRule *rule : rules) {
        bool loaded = false;
        try {
            // A null entry counts as a failure. The handler below also turns exceptions into one,
            // among them the one thrown by the base loadRuleData for a kind that doesn't override
            // it.
            loaded = rule && rule->loadRuleData(stream);
        } catch (...) {
            loaded = false;
        }
        if (!loaded) {
            if (errors)
                errors->push_back("Error loading simulation data model rule data");
            return false;
        }
    }
    return true;
}

} // namespace ZylModel
