/*
 * Runs, builds, saves and loads the rules attached to a model site. Loading reads the rule's
 * names, has makeSiteRule look the kind up in kinds(), then fills in parameters and timer. At a
 * step, doRule checks site and timer before handing over to the kind's doSiteRule. The kinds table
 * must be filled before rules are made, or the lookup finds nothing.
 */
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
    deleteOwnInfoGetters();
}

void SiteRule::setTimer(ModelTimer *timer)
{
    replaceTimer(mTimer, timer);
}

void SiteRule::doRule(unsigned int timestep)
{
    // Cleared before the early returns, so a skipped step does not report the previous step's
    // answer.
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
    // Built on the first call, so registration code can use it whatever the order of static
    // initialization.
    static KindTable table;
    return table;
}

SiteRule *SiteRule::makeSiteRule(const jovString &ruleName, const jovString &nickname, VisibleModel *model,
                                 ModelSite *site)
{
    if (SiteRule *rule = kinds().make(ruleName, nickname, model, site))
        return rule;
    RuleSupport::alertUnknownRule("Site Rule", ruleName, "site", site ? site->getName() : jovString());
    return nullptr;
}

SiteRule *SiteRule::loadSiteRule(jovXMLElement *element, VisibleModel *model, ModelSite *site,
                                 std::vector<TempLinkedParamValue> &pendingLinks, std::vector<jovString> *errors)
{
    if (!element)
        return nullptr;
    jovString ruleName;
    jovString nickname;
    if (!RuleSupport::readRuleNames(element, "Site rule", ruleName, nickname, errors))
        return nullptr;
    // Frees the half-loaded rule if a later loading step throws; release() at the end passes
    // ownership to the caller.
    std::unique_ptr<SiteRule> rule(makeSiteRule(ruleName, nickname, model, site));
    if (!rule) {
        RuleSupport::reportUnrecognizedRule("Site rule", ruleName, errors);
        return nullptr;
    }
    rule->loadRule(element, model, pendingLinks, errors);
    rule->loadElementValues(element, nullptr, nullptr, pendingLinks, errors);
    RuleSupport::loadRuleTimer(rule.get(), element, model, pendingLinks, errors, "site rule");
    return rule.release();
}

} // namespace ZylModel
