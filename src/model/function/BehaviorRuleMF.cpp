/*
 * Builds a tree of behaviour rules from XML, shares the focal values through it and runs it.
 * loadBehaviorRule() makes a rule, configures it and calls itself for each nested rule, and
 * addSubrule() fixes the order in which they run. connectFocalValues() has to follow loading,
 * since it reaches only sub-rules already added. In a run, evaluate() checks the condition and
 * calls doBehavior(), which in a container asks each sub-rule for its bool result and so descends
 * the tree.
 */
#include "model/function/BehaviorRuleMF.h"

#include "model/core/EngineAlert.h"
#include "model/function/FunctionSupport.h"

#include "jovTools/xml/jovXMLElement.h"
#include "jovTools/xml/jovXMLNesting.h"

namespace ZylModel {

using jovTools::jovString;
using jovTools::jovValue;
using jovTools::jovXMLElement;

namespace {

// The index must be 0 to 3 and is not checked; connectFocalValues() counts through 2 and 3, so the
// order of the words matters.
const jovString &behaviorWord(int which)
{
    static const jovString words[] = {"behavior rule", "model function", "focal individual", "focal site"};
    return words[which];
}

} // namespace

BehaviorRuleMF::BehaviorRuleMF(const jovString &name, VisibleModel *model) : ModelFunction(name, name, model)
{
    makeBoolResult(true);
    addValueType(behaviorWord(0));
    defineIndividualRole("focal individual", mFocalIndividual, true);
    defineSiteRole("focal site", mFocalSite, true);
    defineBoolRole("condition", mCondition, false, true);
    defineBoolRole("execute subrules as case statement?", mCaseMode, false, false);
}

BehaviorRuleMF::~BehaviorRuleMF()
{
    // The sub-rules are owned role values: the base deletes them.
    mSubrules.clear();
}

BehaviorRuleMF::KindTable &BehaviorRuleMF::kinds()
{
    static KindTable *table = new KindTable(false);
    return *table;
}

BehaviorRuleMF *BehaviorRuleMF::makeBehaviorRule(const jovString &name, VisibleModel *model)
{
    BehaviorRuleMF *rule = kinds().make(name, model);
    if (!rule)
        engineAlert("MODEL ERROR", "Behavior Rule '" + name + "' is not a known rule.");
    return rule;
}

BehaviorRuleMF *BehaviorRuleMF::loadBehaviorRule(jovXMLElement *element, VisibleModel *model)
{
    if (!element)
        return nullptr;
    // One level per rule read (a model file is outside input); past the bound
    // the whole tree is refused, not read in part.
    const jovTools::jovXMLNesting level;
    if (!level.entered()) {
        engineAlert("MODEL ERROR", "Behavior rules nested more than " +
                                       jovString::stringFromInt(jovTools::jovXMLNesting::kMaxDepth) +
                                       " levels deep are not loaded.");
        return nullptr;
    }
    // A nested load returns null both for an unknown kind and for a refused depth; the counter
    // tells them apart. If it was 3 here and is 4 after a child, every enclosing call gives up its
    // rule too, whereas an unknown kind only drops that child and its siblings still load.
    const unsigned long refusedBefore = jovTools::jovXMLNesting::refusals();
    BehaviorRuleMF *rule = nullptr;
    if (jovXMLElement *type = element->getFirstChild("Type")) {
        rule = makeBehaviorRule(type->getValue(false), model);
        if (!rule)
            return nullptr;
    } else {
        rule = new BehaviorRuleMF("Behavior Rule", model);
    }
    rule->configureWithXML(element);
    for (jovXMLElement *child : element->getChildren(jovString("BehaviorRuleMF"), false, false)) {
        if (jovTools::jovXMLNesting::refusals() != refusedBefore)
            break;
        if (BehaviorRuleMF *subrule = loadBehaviorRule(child, model))
            rule->addSubrule(subrule);
    }
    if (jovTools::jovXMLNesting::refusals() != refusedBefore) {
        // The sub-rules added so far are owned role values, so deleting this rule frees the partly
        // built branch with it.
        delete rule;
        return nullptr;
    }
    return rule;
}

void BehaviorRuleMF::addSubrule(BehaviorRuleMF *rule)
{
    if (!rule)
        return;
    mSubrules.push_back(rule);
    ++mSubruleCount;
    // This binding is what gives the sub-rule an owner; mSubrules only keeps the running order.
    // The count was raised first, so the first role is "subrule1".
    defineRole("subrule" + jovString::stringFromInt(mSubruleCount), behaviorWord(0), rule, nullptr, true);
    forgetRoleKinds();
}

void BehaviorRuleMF::connectFocalValues()
{
    for (int which = 2; which <= 3; ++which) {
        // The pointer itself is handed on, not a copy of its content, so a value set later on the
        // root is seen wherever it was connected.
        jovValue *value = which == 2 ? mFocalIndividual.value : mFocalSite.value;
        if (mSubrules.empty()) {
            jovFunction::connectValues(behaviorWord(1), behaviorWord(which), value);
        } else {
            for (BehaviorRuleMF *subrule : mSubrules)
                subrule->connectValues(behaviorWord(1), behaviorWord(which), value);
        }
    }
    forgetRoleKinds();
}

void BehaviorRuleMF::connectValues(jovString type, jovString roleName, jovValue *value)
{
    // The sub-rules are role values: the base tells each of them once. Told
    // again here, every level would double the work of the levels below.
    ModelFunction::connectValues(type, roleName, value);
}

bool BehaviorRuleMF::evaluate()
{
    // Has to come before the condition and the sub-rules are read, or they could answer with
    // results of the previous run.
    markOwnedFunctionsDirty();
    // A rule whose condition fails answers true, because doBehavior() of the parent stops at a
    // false and would skip the remaining sub-rules.
    bool outcome = true;
    if (evaluateCondition())
        outcome = doBehavior();
    setBoolResult(outcome);
    return true;
}

bool BehaviorRuleMF::evaluateCondition()
{
    return readBool(mCondition);
}

bool BehaviorRuleMF::doBehavior()
{
    if (!getIndiv())
        return false;
    const bool caseMode = readBool(mCaseMode);
    bool outcome = true;
    // With conditions false, true, true and no sub-rule answering false, normal mode asks all
    // three and the last two act; case mode stops after the second.
    for (BehaviorRuleMF *subrule : mSubrules) {
        outcome = subrule->boolResult();
        if (!outcome)
            break;
        // The condition is asked again because a true outcome alone does not show whether the
        // sub-rule acted or was passed over.
        if (caseMode && subrule->evaluateCondition())
            break;
    }
    return outcome;
}

void BehaviorRuleMF::resetFunction()
{
    // The container has no state of its own to reset; a kind that overrides this must still pass
    // the call on if its sub-rules are to be reset.
    for (BehaviorRuleMF *subrule : mSubrules)
        subrule->resetFunction();
}

jovValue *BehaviorRuleMF::getRoleValue(const jovString &role)
{
    return jovFunction::getRoleValue(role);
}

Individual *BehaviorRuleMF::getIndiv()
{
    return readIndividual(mFocalIndividual);
}

SimulationSiteImp *BehaviorRuleMF::getSite()
{
    return functionsupport::simulationSiteOf(readSite(mFocalSite));
}

} // namespace ZylModel
