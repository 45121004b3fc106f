/*
 * Carries an environment rule from its making to its outcome. Both factory functions take the rule
 * from one shared kind table and raise an alert for a type it does not know. A run puts the site
 * and environment into the focal roles and then asks for the bool result, which leads through
 * evaluate to the condition and on to doRule. The helpers serve the kinds' own doRule: openTarget
 * resolves the focal roles into a Target, and addObject uses that Target to place a shape on the
 * site.
 */
#include "model/function/EnvironmentRuleMF.h"

#include "model/core/EngineAlert.h"
#include "model/core/Environment.h"
#include "model/core/ModelSite.h"
#include "model/function/FunctionSupport.h"
#include "model/site/EnvironmentImp.h"
#include "model/site/ObjectEnvLayer.h"
#include "model/site/SimulationSiteImp.h"
#include "model/site/SpatialObject.h"

#include "jovTools/spatial/jovProjectile.h"

#include "jovTools/xml/jovXMLElement.h"

namespace ZylModel {

using jovTools::jovString;
using jovTools::jovXMLElement;

namespace {

// The index must be 0, 1 or 2, as nothing checks it. The words are static, so the returned
// reference stays valid after the call.
const jovString &environmentRuleWord(int which)
{
    static const jovString words[] = {"environment rule", "site", "environment"};
    return words[which];
}

} // namespace

EnvironmentRuleMF::EnvironmentRuleMF(const jovString &name, VisibleModel *model) : ModelFunction(name, name, model)
{
    makeBoolResult(true);
    addValueType(environmentRuleWord(0));
    defineEnvironmentRole("focal environment", mFocalEnvironment, true);
    defineSiteRole("focal site", mFocalSite, true);
    defineBoolRole("condition", mCondition, false, true);
}

EnvironmentRuleMF::~EnvironmentRuleMF() = default;

EnvironmentRuleMF::KindTable &EnvironmentRuleMF::kinds()
{
    // Built on first use, so registration can fill it at any moment, and not deleted, so it stays
    // usable while other statics are destroyed at exit.
    static KindTable *table = new KindTable(false);
    return *table;
}

EnvironmentRuleMF *EnvironmentRuleMF::makeEnvironmentRule(const jovString &type, VisibleModel *model)
{
    EnvironmentRuleMF *rule = kinds().make(type, nullptr, model);
    if (!rule)
        engineAlert("MODEL ERROR", "Environment Rule '" + type + "' is not a known rule.");
    return rule;
}

EnvironmentRuleMF *EnvironmentRuleMF::loadEnvironmentRule(jovXMLElement *element, VisibleModel *model)
{
    // A null element gives null without an alert; an element lacking a "Type" gives null with one.
    if (!element)
        return nullptr;
    jovXMLElement *type = element->getFirstChild("Type");
    if (!type) {
        engineAlert("MODEL ERROR", "Environment Rule '' is not a known rule.");
        return nullptr;
    }
    const jovString name = type->getValue(false);
    EnvironmentRuleMF *rule = kinds().make(name, element, model);
    if (!rule)
        engineAlert("MODEL ERROR", "Environment Rule '" + name + "' is not a known rule.");
    return rule;
}

bool EnvironmentRuleMF::run(ModelSite *site, Environment *environment)
{
    // The role receives the address of the pointer together with its type word. A null site is
    // still written here, unlike a null environment below.
    if (mFocalSite.value)
        mFocalSite.value->setValue(&site, environmentRuleWord(1));
    // Without an environment the role keeps the value it already has.
    if (environment && mFocalEnvironment.value)
        mFocalEnvironment.value->setValue(&environment, environmentRuleWord(2));
    return boolResult();
}

jovXMLElement *EnvironmentRuleMF::makeXMLRepresentation()
{
    return ModelFunction::makeXMLRepresentation();
}

bool EnvironmentRuleMF::evaluate()
{
    // Comes before the condition is read, so that the condition and doRule do not work with
    // results owned functions computed for an earlier site.
    markOwnedFunctionsDirty();
    bool outcome = true;
    if (evaluateCondition())
        outcome = doRule();
    setBoolResult(outcome);
    // True even when doRule answered false: a failed rule shows in the bool result, not in this
    // return value.
    return true;
}

bool EnvironmentRuleMF::evaluateCondition()
{
    return readBool(mCondition);
}

void EnvironmentRuleMF::connectValues(jovString type, jovString roleName, jovTools::jovValue *value)
{
    ModelFunction::connectValues(type, roleName, value);
}

Environment *EnvironmentRuleMF::getEnvironment()
{
    return readEnvironment(mFocalEnvironment);
}

SimulationSiteImp *EnvironmentRuleMF::getSite()
{
    return functionsupport::simulationSiteOf(readSite(mFocalSite));
}

bool EnvironmentRuleMF::openTarget(Role &discreteValue, Target &target)
{
    // Fields are filled as the checks proceed, so after a false answer the target may be partly
    // set and should not be used.
    target.environment = getEnvironment();
    if (!target.environment)
        return false;
    const VariableType type = target.environment->getEnvVariableType();
    if (type != DiscreteVariable && type != QuantitativeVariable)
        return false;
    target.site = getSite();
    if (!target.site)
        return false;
    target.discrete = type == DiscreteVariable;
    target.stateName = readString(discreteValue);
    if (target.discrete) {
        // A failed cast gives -1, the same as an unknown state name, so both end in the refusal
        // below. For a quantitative environment the state is left untouched.
        auto *discrete = dynamic_cast<DiscreteEnvironmentImp *>(target.environment);
        target.state = discrete ? discrete->getReverseState(target.stateName) : short(-1);
        if (target.state < 0)
            return false;
    }
    return true;
}

bool EnvironmentRuleMF::addObject(const Target &target, jovTools::jovProjectile *shape, float quantValue)
{
    ObjectEnvLayer *layer = target.site ? target.site->getObjEnvLayer(target.environment) : nullptr;
    // An empty id stands both for a missing layer and for a layer that gave no id, so past this
    // check the layer is known to exist.
    const jovString id = layer ? layer->getUniqueObjectId() : jovString();
    if (id.IsEmpty()) {
        // No object owns the shape yet, so it is deleted directly.
        delete shape;
        return false;
    }
    SpatialObject *object = nullptr;
    if (target.discrete)
        object = new DiscreteSpatialObject(target.stateName, shape, id);
    else
        object = new QuantSpatialObject(quantValue, shape, id);
    // From here the object owns the shape. On refusal deleting the object is enough; deleting the
    // shape as well would free it twice.
    if (!layer->addSpatialObject(object)) {
        delete object;
        return false;
    }
    return true;
}

} // namespace ZylModel
