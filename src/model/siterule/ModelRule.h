#pragma once
// A model-wide rule, run once per global step after every site has stepped
// (the simulation rules), or once at initialisation (the initialisation
// rules). Kinds are made by exact name from kinds(), which the model rule
// families fill at start-up.
//
// A "ModelRule" element:
//   "RuleName", "Nickname"  the kind and the display name (the rule name when absent)
//   "Function"*, "InfoGetter"*, "Parameter"*, "UseInfoGetter"*, "UseFunction"*
//   "Timer"                 ("TimerName", "Nickname", "Parameter"*)
// An "InitModelRule" element holds "RuleName", "Nickname" and "Parameter"*.
//
// A stored run carries the simulation rules' run state: the tag 'm' and each
// rule's saveRuleData in list order (nothing when the model has no rule).

#include "model/core/Factory.h"
#include "model/rule/RuleBase.h"

#include <vector>

namespace jovTools {
class jovStreamable;
}

namespace ZylModel {

class ModelTimer;
class SimulationData;
class VisibleModel;

class ModelRule : public RuleBaseOld
{
public:
    // Kinds by rule name: (nickname, model) -> new rule.
    using KindTable = Factory<ModelRule, const jovTools::jovString &, VisibleModel *>;

    explicit ModelRule(const jovTools::jovString &ruleName = jovTools::jovString(),
                       const jovTools::jovString &nickname = jovTools::jovString(), VisibleModel *model = nullptr);
    ~ModelRule() override;

    ModelTimer *getTimer() const { return mTimer; }
    // Takes the timer (owned, filed as a sub-owner); replaces any earlier one.
    void setTimer(ModelTimer *timer);

    // doModelRule when there is no timer or it fires at the run's global timestep.
    virtual void doRule(SimulationData *data);
    // The kind's work, and its run state in a stored run. All three throw
    // "Illegal call of base class method" here.
    virtual void doModelRule(SimulationData *data);
    virtual bool saveRuleData(jovTools::jovStreamable *stream);
    virtual bool loadRuleData(jovTools::jovStreamable *stream);
    void resetRule() override {}

    static KindTable &kinds();
    // A new rule of the kind named, or null with "ModelRule '<name>' is not a
    // known rule." in errors.
    static ModelRule *makeModelRule(const jovTools::jovString &name, const jovTools::jovString &nickname,
                                    VisibleModel *model, std::vector<jovTools::jovString> *errors);
    // The rule a "ModelRule" element describes, or null (the reason in errors).
    static ModelRule *loadModelRule(jovTools::jovXMLElement *element, VisibleModel *model,
                                    std::vector<TempLinkedParamValue> &pendingLinks,
                                    std::vector<jovTools::jovString> *errors);
    // The rule an "InitModelRule" element describes (no timer), or null.
    static ModelRule *loadInitModelRule(jovTools::jovXMLElement *element, VisibleModel *model,
                                        std::vector<TempLinkedParamValue> &pendingLinks,
                                        std::vector<jovTools::jovString> *errors);

    // The run-state record of the rules: 'm' and each rule's data; nothing
    // for an empty list.
    static void saveRunRecord(jovTools::jovStreamable *stream, const std::vector<ModelRule *> &rules);
    // Reads a record's data (after its 'm'); the first rule that fails adds
    // "Error loading simulation data model rule data" to errors and ends it.
    static bool loadRunRecord(jovTools::jovStreamable *stream, const std::vector<ModelRule *> &rules,
                              std::vector<jovTools::jovString> *errors);

private:
    ModelTimer *mTimer = nullptr;
};

} // namespace ZylModel
