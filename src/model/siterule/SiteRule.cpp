#include "model/siterule/SiteRule.h"

#include "model/core/ModelSite.h"
#include "model/core/ModelTimer.h"
#include "model/core/ZylModelException.h"
#include "model/population/RuleSupport.h"
#include "model/rule/InfoGetter.h"

#include "jovTools/xml/jovXMLElement.h"

#include <memory>

namespace ZylModel {

using jovTools::jovString;
using jovTools::jovXMLElement;

SiteRule::SiteRule(const jovString &ruleName, const jovString &nickname, VisibleModel *model, ModelSite *site)
    : RuleBaseOld(ruleName, nickname, model), mSite(site)
{
}

SiteRule::~SiteRule()
{
    delete mTimer;
    for (InfoGetter *getter : getOwnInfoGetters())
        delete getter;
    clearInfoGetterList();
}

void SiteRule::setTimer(ModelTimer *timer)
{
    if (timer == mTimer)
        return;
    delete mTimer;
    mTimer = timer;
    if (timer)
        addSubParameterOwner(timer);
}

void SiteRule::doRule(unsigned int timestep)
{
    mLastAnswer = false;
    if (!mSite)
        return;
    if (mTimer && !mTimer->checkTimer(timestep))
        return;
    mLastAnswer = doSiteRule(timestep);
}

bool SiteRule::doSiteRule(unsigned int)
{
    throw ZylModelException("Illegal call of base class method");
}

jovXMLElement *SiteRule::makeXMLRepresentation()
{
    auto *element = new jovXMLElement("SiteRule");
    addRuleXMLElements(element, "RuleName");
    if (mTimer)
        element->addElement(mTimer->makeXMLRepresentation());
    return element;
}

SiteRule::KindTable &SiteRule::kinds()
{
    static KindTable table;
    return table;
}

SiteRule *SiteRule::makeSiteRule(const jovString &ruleName, const jovString &nickname, VisibleModel *model,
                                 ModelSite *site)
{
    if (SiteRule *rule = kinds().make(ruleName, nickname, model, site))
        return rule;
    const jovString siteName = site ? site->getName() : jovString();
    RuleSupport::alertMessage("Site Rule '" + RuleSupport::literal(ruleName) + "' for site '" +
                              RuleSupport::literal(siteName) + "' is not a known rule.");
    return nullptr;
}

SiteRule *SiteRule::loadSiteRule(jovXMLElement *element, VisibleModel *model, ModelSite *site,
                                 std::vector<TempLinkedParamValue> &pendingLinks, std::vector<jovString> *errors)
{
    if (!element)
        return nullptr;
    bool named = false;
    const jovString ruleName = RuleSupport::childValue(element, "RuleName", &named);
    if (!named) {
        if (errors)
            errors->push_back("Site rule without a RuleName");
        return nullptr;
    }
    bool nicknamed = false;
    const jovString nickname = RuleSupport::childValue(element, "Nickname", &nicknamed);
    std::unique_ptr<SiteRule> rule(makeSiteRule(ruleName, nicknamed ? nickname : ruleName, model, site));
    if (!rule) {
        if (errors)
            errors->push_back("Site rule name not recognized: " + RuleSupport::literal(ruleName));
        return nullptr;
    }
    rule->loadRule(element, model, pendingLinks, errors);
    rule->loadElementValues(element, nullptr, nullptr, pendingLinks, errors);
    jovString timerName;
    bool hasTimer = false;
    if (ModelTimer *timer = RuleSupport::makeTimer(element, model, timerName, hasTimer, errors, "site rule")) {
        rule->setTimer(timer);
        if (!RuleSupport::loadTimerValues(timer, element, pendingLinks, errors) && errors)
            errors->push_back("Error loading parameters for site rule timer: " + RuleSupport::literal(timerName));
    }
    return rule.release();
}

} // namespace ZylModel
