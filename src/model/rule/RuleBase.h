#pragma once
// The base of every rule a model file names: the kind's name and the rule's
// display name (the owner's name), typed parameters, the curve functions the
// rule owns by id, the functions bound to its roles by use name, and the
// information getters it owns. It reads and writes the parts of a rule
// element common to every rule kind:
//   "Function"*        a curve function owned by the rule, known by its id
//   "InfoGetter"*      a getter owned by the rule, known by its id
//   "Parameter"*       a parameter value
//   "UseInfoGetter"*   ("UseName", "InfoGetterID") binds a getter to a role
//   "UseFunction"*     ("UseName", "FunctionID") binds a function to a role
// The name and the nickname are read by the maker of the kind.

#include "model/param/ParameterOwnerImp.h"
#include "model/rule/GetterReset.h"

#include "jovTools/spatial/jovXMLSaver.h"

#include <atomic>
#include <map>
#include <memory>
#include <vector>

namespace jovTools {
class jovFunction;
}

namespace ZylModel {

class InfoGetter;
class ModelTimer;

// A role name and the getter bound to it (not owned).
struct InfoGetterWithUseName
{
    InfoGetterWithUseName(const jovTools::jovString &name, InfoGetter *bound) : useName(name), getter(bound) {}
    jovTools::jovString useName;
    InfoGetter *getter = nullptr;
};

// The bound roles of a rule, for writing; deletes its pairs, never the getters.
class InfoGetterUseNameVecHolder
{
public:
    InfoGetterUseNameVecHolder() = default;
    InfoGetterUseNameVecHolder(const InfoGetterUseNameVecHolder &) = delete;
    InfoGetterUseNameVecHolder &operator=(const InfoGetterUseNameVecHolder &) = delete;
    ~InfoGetterUseNameVecHolder();

    // Adds a pair when a getter is bound; an unbound role is left out.
    void add(const jovTools::jovString &useName, InfoGetter *getter);

    std::vector<InfoGetterWithUseName *> pairs;
};

using RuleFunctionMap = std::map<jovTools::jovString, jovTools::jovFunction *>;

class RuleBaseOld : public ParameterOwnerImp, public jovTools::jovXMLSaver
{
public:
    RuleBaseOld(const jovTools::jovString &ruleName, const jovTools::jovString &nickname, VisibleModel *model);
    ~RuleBaseOld() override;

    const jovTools::jovString &getRuleName() const { return mRuleName; }

    // Clears state a rule keeps between steps; nothing here.
    virtual void resetRule() {}

    // Stores the function under its id (replacing an entry of that id); the
    // rule owns it from then on.
    void addFunction(jovTools::jovFunction *function);
    // Appends the getter (owned by the rule kind that loaded it) and files it
    // as a sub-owner, so its parameters resolve, save and clean up with ours.
    void addInfoGetter(InfoGetter *getter);

    // Binds a getter to a role; the base knows no roles and ignores it.
    virtual void setInfoGetter(const jovTools::jovString &useName, InfoGetter *getter,
                               std::vector<jovTools::jovString> *errors);
    // Binds a function to a role (the base keeps it by use name).
    virtual void setFunction(const jovTools::jovString &useName, jovTools::jovFunction *function,
                             std::vector<jovTools::jovString> *errors);
    // One pair per bound role, for writing; the caller deletes the holder.
    virtual InfoGetterUseNameVecHolder *getInfoGetters();
    // Forgets the cached answers of the rule's own getters, in order.
    virtual void resetGetters();
    // Marks every rule's reset plan out of date (see BehaviorRule): called
    // whenever a rule gains or drops getters, sub-rules or comparisons.
    static void resetPlansChanged();
    // Changes each time resetPlansChanged is called; never 0.
    static unsigned resetPlanGeneration() { return sResetPlanGeneration.load(std::memory_order_relaxed); }
    // Called once the bindings are read: a rule reports each role it needs
    // that is still unbound (reportUnboundRole); nothing here. A rule with an
    // unbound role does nothing when it runs.
    virtual void checkBindings(std::vector<jovTools::jovString> *errors);

    const std::vector<InfoGetter *> &getOwnInfoGetters() const { return mInfoGetters; }
    const RuleFunctionMap &getFunctionsById() const { return mFunctionsById; }
    // The function bound to the use name, or null.
    jovTools::jovFunction *getFunction(const jovTools::jovString &useName) const;

    // The rule's own "Function" and "InfoGetter" children.
    void loadRule(jovTools::jovXMLElement *element, VisibleModel *model, std::vector<TempLinkedParamValue> &pendingLinks,
                  std::vector<jovTools::jovString> *errors);
    // Parameters, then "UseInfoGetter", then "UseFunction" bindings, resolved
    // in the given scope (the rule's own getters and functions when null),
    // then the check of the bindings.
    // Answers what loading the parameters answered.
    bool loadElementValues(jovTools::jovXMLElement *element, const std::vector<InfoGetter *> *getters,
                           const RuleFunctionMap *functions, std::vector<TempLinkedParamValue> &pendingLinks,
                           std::vector<jovTools::jovString> *errors);
    // Writes the common parts: the name under tag, "Nickname", the owned
    // functions and getters, the parameters and the role bindings.
    void addRuleXMLElements(jovTools::jovXMLElement *element, const jovTools::jovString &tag);

    // "Generic Rule"; each kind writes its own.
    jovTools::jovXMLElement *makeXMLRepresentation() override;

protected:
    void setInfoGetters(jovTools::jovXMLElement *element, const std::vector<InfoGetter *> &getters,
                        std::vector<jovTools::jovString> *errors);
    void setFunctions(jovTools::jovXMLElement *element, const RuleFunctionMap &functions,
                      std::vector<jovTools::jovString> *errors);
    // Adds "No info getter or function bound to <role> for rule <name>".
    void reportUnboundRole(const jovTools::jovString &role, std::vector<jovTools::jovString> *errors) const;
    // Drops the getter list without deleting the getters (their owner does).
    void clearInfoGetterList()
    {
        mInfoGetters.clear();
        resetPlansChanged();
    }
    // Adds the rule's own getters to the plan, reached as resetGetters
    // reaches them.
    void addOwnGettersToResetPlan(GetterResetPlan &plan) const;
    // Deletes the rule's own getters and drops the list; for the rule kinds
    // that own the getters they load.
    void deleteOwnInfoGetters();
    // Puts timer in the slot a rule kind keeps its timer in: the old one is
    // deleted, a new one is filed as a sub-owner. Setting the held timer
    // again does nothing.
    void replaceTimer(ModelTimer *&slot, ModelTimer *timer);

private:
    // Bumped whenever a rule's getters, sub-rules or comparisons change.
    static std::atomic<unsigned> sResetPlanGeneration;

    struct FunctionBinding
    {
        jovTools::jovString useName;
        jovTools::jovString functionId;
    };

    jovTools::jovString mRuleName;
    RuleFunctionMap mFunctionsById;
    RuleFunctionMap mFunctionsByUseName;
    std::vector<InfoGetter *> mInfoGetters;
    // What was read, so the writer gives it back: the owned functions'
    // elements in load order and the role bindings that resolved.
    std::vector<std::unique_ptr<jovTools::jovXMLElement>> mFunctionElements;
    std::vector<FunctionBinding> mFunctionBindings;
};

} // namespace ZylModel
