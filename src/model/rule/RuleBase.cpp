/*
 * Loads the parts of a rule element that rule kinds share, binds getters and functions to roles,
 * and writes them all back to XML. Loading takes two passes: loadRule creates the owned functions
 * and getters, then loadElementValues reads the parameters and resolves each binding by id, so
 * with a null scope loadRule must have run first. Bindings reach the rule kind through the virtual
 * setInfoGetter and setFunction, and checkBindings follows them. Adding or deleting getters moves
 * a generation count shared by all rules, which tells holders of a reset plan that its getter
 * pointers are out of date.
 */
#include "model/rule/RuleBase.h"

#include "model/param/ChangeGeneration.h"

#include "model/core/ModelTimer.h"
#include "model/core/VisibleModel.h"
#include "model/rule/InfoGetter.h"

#include "jovTools/calc/jovFunction.h"
#include "jovTools/xml/jovXMLElement.h"


namespace ZylModel {

using jovTools::jovFunction;
using jovTools::jovString;
using jovTools::jovXMLElement;

namespace {

// The text of the element's first child of that name, as written; present
// tells whether there was such a child.
jovString ruleBaseChildText(jovXMLElement *element, const char *name, bool &present)
{
    jovXMLElement *child = element->getFirstChild(name);
    // The flag is carried over from earlier calls, so one variable can cover several children:
    // with "UseName" missing and "InfoGetterID" there, it goes false at the first call and stays
    // false at the second.
    present = present && child;
    return child ? child->getValue(false) : jovString();
}

} // namespace

InfoGetterUseNameVecHolder::~InfoGetterUseNameVecHolder()
{
    for (InfoGetterWithUseName *pair : pairs)
        delete pair;
}

void InfoGetterUseNameVecHolder::add(const jovString &useName, InfoGetter *getter)
{
    if (getter)
        pairs.push_back(new InfoGetterWithUseName(useName, getter));
}

RuleBaseOld::RuleBaseOld(const jovString &ruleName, const jovString &nickname, VisibleModel *model)
    : ParameterOwnerImp(nickname, model), mRuleName(ruleName)
{
}

// Deletes what mFunctionsById holds. The use-name map is left alone because its pointers are
// borrowed, perhaps from another rule's scope, and the getters are left to the rule kind that
// loaded them.
RuleBaseOld::~RuleBaseOld()
{
    for (auto &entry : mFunctionsById)
        delete entry.second;
}

void RuleBaseOld::addFunction(jovFunction *function)
{
    if (!function)
        return;
    // For a new id the map creates a null slot, so nothing is deleted. Adding the same function
    // again must not delete it either, as the slot would then keep a freed pointer.
    jovFunction *&slot = mFunctionsById[function->getId()];
    if (slot && slot != function)
        delete slot;
    slot = function;
}

void RuleBaseOld::addInfoGetter(InfoGetter *getter)
{
    if (!getter)
        return;
    mInfoGetters.push_back(getter);
    addSubParameterOwner(getter);
    // Comes after the push, so that a plan built at the new generation includes this getter.
    resetPlansChanged();
}

void RuleBaseOld::setInfoGetter(const jovString &, InfoGetter *, std::vector<jovString> *) {}

void RuleBaseOld::setFunction(const jovString &useName, jovFunction *function, std::vector<jovString> *)
{
    // A later binding of the same use name replaces the earlier one without deleting it, since
    // this map owns nothing.
    mFunctionsByUseName[useName] = function;
}

InfoGetterUseNameVecHolder *RuleBaseOld::getInfoGetters()
{
    return new InfoGetterUseNameVecHolder;
}

void RuleBaseOld::resetGetters()
{
    for (InfoGetter *getter : mInfoGetters)
        getter->resetIfHolding();
}

// Rules rebuild their reset plans when it differs from the one they were
// built at.
std::atomic<unsigned> RuleBaseOld::sResetPlanGeneration{1};

void RuleBaseOld::resetPlansChanged()
{
    // Relaxed order is enough to keep the count itself atomic, but it publishes no other data
    // between threads. With a 32-bit unsigned, a count of 4294967295 wraps to 0 at the first add,
    // and the second add makes it 1.
    modelChanged();
    // 0 stands for a plan never built: skipped when the count wraps.
    if (sResetPlanGeneration.fetch_add(1, std::memory_order_relaxed) + 1 == 0)
        sResetPlanGeneration.fetch_add(1, std::memory_order_relaxed);
}

// A plan stands in for the loop in resetGetters, so both must go through the same getters in the
// same order.
void RuleBaseOld::addOwnGettersToResetPlan(GetterResetPlan &plan) const
{
    for (InfoGetter *getter : mInfoGetters)
        getter->addToResetPlan(plan, false);
}

void RuleBaseOld::checkBindings(std::vector<jovString> *) {}

void RuleBaseOld::reportUnboundRole(const jovString &role, std::vector<jovString> *errors) const
{
    if (errors)
        errors->push_back("No info getter or function bound to " + role + " for rule " + mRuleName);
}

jovFunction *RuleBaseOld::getFunction(const jovString &useName) const
{
    // Uses find, not the index operator, which would insert a null entry for an unknown name.
    const auto it = mFunctionsByUseName.find(useName);
    return it == mFunctionsByUseName.end() ? nullptr : it->second;
}

void RuleBaseOld::loadRule(jovXMLElement *element, VisibleModel *model, std::vector<TempLinkedParamValue> &pendingLinks,
                           std::vector<jovString> *errors)
{
    if (!element)
        return;
    for (jovXMLElement *child : element->getChildren("Function")) {
        jovFunction *function = jovFunction::createFunction(child, model);
        if (!function)
            continue;
        addFunction(function);
        // A copy is kept for writing because the caller's element tree may not outlive the load.
        mFunctionElements.emplace_back(child->cloneElement());
    }
    for (jovXMLElement *child : element->getChildren("InfoGetter")) {
        if (InfoGetter *getter = InfoGetter::loadGetter(child, model, pendingLinks, errors))
            addInfoGetter(getter);
    }
}

bool RuleBaseOld::loadElementValues(jovXMLElement *element, const std::vector<InfoGetter *> *getters,
                                    const RuleFunctionMap *functions, std::vector<TempLinkedParamValue> &pendingLinks,
                                    std::vector<jovString> *errors)
{
    if (!element)
        return true;
    // The result covers the parameters alone: a binding that fails adds to errors but still leaves
    // this true. The check of the bindings has to stay last, or roles bound here would be reported
    // as unbound.
    const bool loaded = loadParameters(element->getChildren("Parameter"), pendingLinks, errors);
    setInfoGetters(element, getters ? *getters : mInfoGetters, errors);
    setFunctions(element, functions ? *functions : mFunctionsById, errors);
    checkBindings(errors);
    return loaded;
}

void RuleBaseOld::setInfoGetters(jovXMLElement *element, const std::vector<InfoGetter *> &getters,
                                 std::vector<jovString> *errors)
{
    for (jovXMLElement *child : element->getChildren("UseInfoGetter")) {
        // A binding without its use name or id binds nothing.
        bool complete = true;
        const jovString useName = ruleBaseChildText(child, "UseName", complete);
        const jovString id = ruleBaseChildText(child, "InfoGetterID", complete);
        InfoGetter *found = nullptr;
        for (InfoGetter *getter : getters) {
            if (!complete)
                break;
            // The first getter with a matching id wins, so the order of the list decides between
            // duplicates.
            if (getter && getter->getID().IsSameAs(id, true)) {
                found = getter;
                break;
            }
        }
        if (found)
            setInfoGetter(useName, found, errors);
        else if (errors)
            errors->push_back("Could not find info getter " + id + " for rule " + mRuleName);
    }
}

void RuleBaseOld::setFunctions(jovXMLElement *element, const RuleFunctionMap &functions,
                               std::vector<jovString> *errors)
{
    for (jovXMLElement *child : element->getChildren("UseFunction")) {
        bool complete = true;
        const jovString useName = ruleBaseChildText(child, "UseName", complete);
        const jovString id = ruleBaseChildText(child, "FunctionID", complete);
        const auto it = complete ? functions.find(id) : functions.end();
        // A null function in the scope counts as not found, so setFunction is never given null
        // from here.
        if (it != functions.end() && it->second) {
            setFunction(useName, it->second, errors);
            // The id is kept beside the use name for the writer. Unresolved bindings are not
            // recorded and so are missing from the saved rule.
            mFunctionBindings.push_back({useName, id});
        } else if (errors) {
            errors->push_back("Could not find function " + id + " for rule " + mRuleName);
        }
    }
}

void RuleBaseOld::addRuleXMLElements(jovXMLElement *element, const jovString &tag)
{
    if (!element)
        return;
    if (!mRuleName.IsEmpty())
        element->addElement(new jovXMLElement(tag, mRuleName));
    if (!getName().IsEmpty())
        element->addElement(new jovXMLElement("Nickname", getName()));
    // Writes fresh copies, so the stored elements stay with the rule and it can be saved again.
    for (const auto &function : mFunctionElements)
        element->addElement(function->cloneElement());
    for (InfoGetter *getter : mInfoGetters)
        element->addElement(getter->makeXMLRepresentation());
    addParameterXMLElements(element);
    // The holder and its pairs are new on each call and belong to the caller, so the unique_ptr
    // frees them while the getters live on. The base's holder is empty and yields no
    // "UseInfoGetter" element.
    std::unique_ptr<InfoGetterUseNameVecHolder> bound(getInfoGetters());
    if (bound) {
        for (InfoGetterWithUseName *pair : bound->pairs) {
            if (!pair || !pair->getter)
                continue;
            auto *use = new jovXMLElement("UseInfoGetter");
            use->addElement(new jovXMLElement("UseName", pair->useName));
            use->addElement(new jovXMLElement("InfoGetterID", pair->getter->getID()));
            element->addElement(use);
        }
    }
    for (const FunctionBinding &binding : mFunctionBindings) {
        auto *use = new jovXMLElement("UseFunction");
        use->addElement(new jovXMLElement("UseName", binding.useName));
        use->addElement(new jovXMLElement("FunctionID", binding.functionId));
        element->addElement(use);
    }
}

jovXMLElement *RuleBaseOld::makeXMLRepresentation()
{
    return new jovXMLElement("Generic Rule");
}

void RuleBaseOld::deleteOwnInfoGetters()
{
    for (InfoGetter *getter : mInfoGetters)
        delete getter;
    mInfoGetters.clear();
    // Plans taken earlier still point at the deleted getters, so the generation must move before
    // another turn uses one.
    resetPlansChanged();
}

void RuleBaseOld::replaceTimer(ModelTimer *&slot, ModelTimer *timer)
{
    // Without this test, setting the held timer again would delete it and then store the freed
    // pointer. A null timer just empties the slot.
    if (timer == slot)
        return;
    delete slot;
    slot = timer;
    if (timer)
        addSubParameterOwner(timer);
}

} // namespace ZylModel
