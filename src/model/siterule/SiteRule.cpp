#include "model/siterule/SiteRule.h"

#include "model/core/EngineAlert.h"
#include "model/core/ModelSite.h"

#include "jovTools/xml/jovXMLElement.h"

namespace ZylModel {

SiteRule::SiteRule(const jovTools::jovString &ruleName, const jovTools::jovString &nickname, VisibleModel *model)
    : ParameterOwnerImp(nickname, model), mRuleName(ruleName)
{
}

SiteRule::~SiteRule() = default;

void SiteRule::doRule(unsigned int) {}

jovTools::jovXMLElement *SiteRule::makeXMLRepresentation()
{
    auto *element = new jovTools::jovXMLElement("SiteRule");
    element->addElement(new jovTools::jovXMLElement("RuleName", mRuleName));
    element->addElement(new jovTools::jovXMLElement("Nickname", getName()));
    addParameterXMLElements(element);
    return element;
}

SiteRule::KindTable &SiteRule::kinds()
{
    static KindTable table;
    return table;
}

SiteRule *SiteRule::makeSiteRule(const jovTools::jovString &ruleName, const jovTools::jovString &nickname,
                                 VisibleModel *model, ModelSite *site)
{
    SiteRule *rule = kinds().make(ruleName, nickname, model, site);
    if (!rule)
        engineAlert("MODEL ERROR", jovTools::jovString("Site rule '") + ruleName + "' for site '" +
                                       (site ? site->getName() : jovTools::jovString()) + "' is not a known rule.");
    return rule;
}

SiteRule *SiteRule::loadSiteRule(jovTools::jovXMLElement *element, VisibleModel *model, ModelSite *site,
                                 std::vector<TempLinkedParamValue> &pendingLinks,
                                 std::vector<jovTools::jovString> *errors)
{
    if (!element)
        return nullptr;
    jovTools::jovXMLElement *nameElement = element->getFirstChild("RuleName");
    if (!nameElement) {
        if (errors)
            errors->push_back("Site rule without a rule name");
        return nullptr;
    }
    const jovTools::jovString ruleName = nameElement->getValue(false);
    jovTools::jovXMLElement *nickElement = element->getFirstChild("Nickname");
    SiteRule *rule = kinds().make(ruleName, nickElement ? nickElement->getValue(false) : ruleName, model, site);
    if (!rule) {
        if (errors)
            errors->push_back(jovTools::jovString("Site rule name not recognized: ") + ruleName);
        return nullptr;
    }
    if (!rule->loadParameters(element->getChildren("Parameter"), pendingLinks, errors)) {
        delete rule;
        return nullptr;
    }
    return rule;
}

} // namespace ZylModel
