#pragma once
// A rule of a model site, run once per step of its site (first in the step,
// under its own timer) or by an event. Kinds are made by exact name from the
// table kinds(), which the site rule families fill at start-up.
//
// A "SiteRule" element:
//   "RuleName", "Nickname"  the kind and the display name (the rule name when absent)
//   "Function"*, "InfoGetter"*, "Parameter"*, "UseInfoGetter"*, "UseFunction"*
//   "Timer"                 ("TimerName", "Nickname", "Parameter"*)
// The writer gives back all of these.

#include "model/core/Factory.h"
#include "model/rule/RuleBase.h"

#include <vector>

namespace ZylModel {

class ModelSite;
class ModelTimer;
class VisibleModel;

class SiteRule : public RuleBaseOld
{
public:
    // Kinds by rule name: (nickname, model, site) -> new rule.
    using KindTable = Factory<SiteRule, const jovTools::jovString &, VisibleModel *, ModelSite *>;

    SiteRule(const jovTools::jovString &ruleName, const jovTools::jovString &nickname, VisibleModel *model,
             ModelSite *site = nullptr);
    ~SiteRule() override;

    ModelSite *getSite() const { return mSite; }
    ModelTimer *getTimer() const { return mTimer; }
    // Takes the timer (owned, filed as a sub-owner); replaces any earlier one.
    void setTimer(ModelTimer *timer);

    // One step of the site at its timestep: doSiteRule when the timer (if
    // any) fires. A rule made without a site does nothing.
    virtual void doRule(unsigned int timestep);
    // What doRule answered last: false when the timer held the rule back.
    bool lastRunAnswer() const { return mLastAnswer; }
    // The kind's work; throws "Illegal call of base class method" here.
    virtual bool doSiteRule(unsigned int timestep);
    // Nothing here; the timer is left as it is.
    void resetRule() override {}

    // "SiteRule": the common parts under "RuleName", then the timer.
    jovTools::jovXMLElement *makeXMLRepresentation() override;

    static KindTable &kinds();
    // Null, after the alert "Site Rule '<name>' for site '<site>' is not a
    // known rule.", for an unknown name.
    static SiteRule *makeSiteRule(const jovTools::jovString &ruleName, const jovTools::jovString &nickname,
                                  VisibleModel *model, ModelSite *site);
    // The rule a "SiteRule" (or "EventSiteRule") element describes, or null
    // with "Site rule name not recognized: <name>" in errors.
    static SiteRule *loadSiteRule(jovTools::jovXMLElement *element, VisibleModel *model, ModelSite *site,
                                  std::vector<TempLinkedParamValue> &pendingLinks,
                                  std::vector<jovTools::jovString> *errors);

private:
    ModelSite *mSite;
    ModelTimer *mTimer = nullptr;
    bool mLastAnswer = false;
};

} // namespace ZylModel
