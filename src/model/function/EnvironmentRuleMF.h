#pragma once
// An environment rule written as a model function: it acts on its "focal
// environment" at its "focal site" when its "condition" holds, and its result
// is a bool. The site step runs each environment's rule functions for the
// site (run), after the environment's class-based rules; kinds lay patches,
// reset or freeze grids, run tides and write values into objects.
//
// Kinds are made by their "Type", without regard to case, from the table
// kinds(), filled by registerEnvironmentRuleFunctions(); the rule is written
// back as the element it was read from.

#include "model/function/ModelFunction.h"

namespace jovTools {
class jovProjectile;
}

namespace ZylModel {

class Environment;
class ModelSite;
class SimulationSiteImp;

class EnvironmentRuleMF : public ModelFunction
{
public:
    // Kinds by "Type" (case ignored): (the rule's element or null, model) ->
    // new rule, configured from the element when one is given.
    using KindTable = Factory<EnvironmentRuleMF, jovTools::jovXMLElement *, VisibleModel *>;

    explicit EnvironmentRuleMF(const jovTools::jovString &name = "Environment Rule", VisibleModel *model = nullptr);
    ~EnvironmentRuleMF() override;

    static KindTable &kinds();
    // A new rule of the kind, not configured; null after the alert
    // "Environment Rule '<type>' is not a known rule." for an unknown type.
    static EnvironmentRuleMF *makeEnvironmentRule(const jovTools::jovString &type, VisibleModel *model);
    // The rule of the element's "Type", configured from the element; null
    // (with the alert) for an unknown or missing type.
    static EnvironmentRuleMF *loadEnvironmentRule(jovTools::jovXMLElement *element, VisibleModel *model);

    // Sets "focal site" and, when given, "focal environment", then reads the
    // rule's value, which runs it; answers that value.
    virtual bool run(ModelSite *site, Environment *environment);
    // A copy of the element the rule was read from; its name is set by the
    // environment that writes it. Null for a rule not read from an element.
    virtual jovTools::jovXMLElement *makeXMLRepresentation();

    // Owned functions marked dirty, then doRule when the condition holds;
    // the outcome (true when the condition does not hold) is the result.
    bool evaluate() override;
    bool evaluateCondition();
    void connectValues(jovTools::jovString type, jovTools::jovString roleName, jovTools::jovValue *value) override;
    void connectFocalValues() override {}
    // The kind's work; the base does nothing and answers true.
    virtual bool doRule() { return true; }

    Environment *getEnvironment();
    SimulationSiteImp *getSite();

protected:
    bool keepsElement() const override { return true; }

    // What a kind acts on: the focal environment and running site, and for a
    // discrete environment the state of the kind's discrete-value role.
    struct Target
    {
        Environment *environment = nullptr;
        SimulationSiteImp *site = nullptr;
        bool discrete = false;
        short state = -1;
        jovTools::jovString stateName;
    };
    // False without an environment or site, for a variable type other than
    // discrete or quantitative, or for a discrete value that is no state.
    bool openTarget(Role &discreteValue, Target &target);
    // Adds an object of the shape (taken over) to the environment's object
    // layer on the site, carrying the state or the number, under the layer's
    // next free id; false (the shape deleted) when that cannot be done.
    bool addObject(const Target &target, jovTools::jovProjectile *shape, float quantValue);

    Role mFocalEnvironment, mFocalSite, mCondition;
};

// Fills EnvironmentRuleMF::kinds(). Called through registerModelFunctions().
void registerEnvironmentRuleFunctions();

} // namespace ZylModel
