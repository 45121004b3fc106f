#pragma once
// A behaviour rule written as a model function: its result is a bool, it acts
// for a focal individual on a focal site when its "condition" holds, and the
// plain container (no "Type") runs its sub-rules in order - until one answers
// false, or in case mode until the first whose condition holds has acted.
//
// A species holds one tree of them (its first "BehaviorRuleMF" child): after
// loading the root shares its "focal individual" and "focal site" values with
// the whole tree (connectFocalValues), and the site step sets those two values
// on the root before each evaluation. Kinds are made by name, without regard
// to case, from the table kinds(), filled by registerBehaviorRuleFunctions().

#include "model/function/ModelFunction.h"

#include <vector>

namespace ZylModel {

class SimulationSiteImp;

class BehaviorRuleMF : public ModelFunction
{
public:
    // Kinds by name (case ignored): (model) -> new rule.
    using KindTable = Factory<BehaviorRuleMF, VisibleModel *>;

    explicit BehaviorRuleMF(const jovTools::jovString &name = "Behavior Rule", VisibleModel *model = nullptr);
    ~BehaviorRuleMF() override;

    static KindTable &kinds();
    // A new rule of the kind; null after the alert "Behavior Rule '<name>' is
    // not a known rule." for an unknown name.
    static BehaviorRuleMF *makeBehaviorRule(const jovTools::jovString &name, VisibleModel *model);
    // The rule of the element ("Type" names the kind; without it the plain
    // container), configured, with its nested "BehaviorRuleMF" children as
    // sub-rules; null when the kind is unknown (nothing of it is read).
    static BehaviorRuleMF *loadBehaviorRule(jovTools::jovXMLElement *element, VisibleModel *model);

    // Appends a sub-rule, owned (bound to the role "subrule<n>").
    void addSubrule(BehaviorRuleMF *rule);
    const std::vector<BehaviorRuleMF *> &getSubrules() const { return mSubrules; }

    // Shares the root's focal individual and focal site values with the tree.
    void connectFocalValues() override;
    void connectValues(jovTools::jovString type, jovTools::jovString roleName, jovTools::jovValue *value) override;
    // One run: owned functions marked dirty, then the behaviour when the
    // condition holds; the outcome (true when the condition does not hold) is
    // the rule's result. Answers true.
    bool evaluate() override;
    bool evaluateCondition();
    // The rule's own behaviour; false exactly when it removed the focal
    // individual from its site. The container runs its sub-rules.
    virtual bool doBehavior();
    void resetFunction() override;

    // The value bound to a role (the site step sets "focal individual" and
    // "focal site" through it); null for a role the rule does not have.
    virtual jovTools::jovValue *getRoleValue(const jovTools::jovString &role);

    Individual *getIndiv();
    // The focal site's running site; null without a focal site.
    SimulationSiteImp *getSite();

protected:
    bool keepsElement() const override { return true; }

    Role mFocalIndividual, mFocalSite, mCondition, mCaseMode;

private:
    std::vector<BehaviorRuleMF *> mSubrules;
    int mSubruleCount = 0;
};

// Fills BehaviorRuleMF::kinds(). Called by registerEngine() through
// registerModelFunctions().
void registerBehaviorRuleFunctions();

} // namespace ZylModel
