#include "model/site/SiteFunction.h"

#include "jovTools/xml/jovXMLElement.h"

namespace ZylModel {

SiteFunction::SiteFunction(const jovTools::jovString &ruleName, const jovTools::jovString &nickname,
                           VisibleModel *model)
    : ParameterOwnerImp(nickname, model), mRuleName(ruleName)
{
}

SiteFunction::~SiteFunction() = default;

std::vector<SiteTraitParameter *> SiteFunction::getVariableTraits()
{
    return {};
}

jovTools::jovXMLElement *SiteFunction::makeXMLRepresentation()
{
    auto *element = new jovTools::jovXMLElement("SiteFunction");
    element->addElement(new jovTools::jovXMLElement("RuleName", mRuleName));
    element->addElement(new jovTools::jovXMLElement("Nickname", getName()));
    addParameterXMLElements(element);
    return element;
}

SiteFunction::KindTable &SiteFunction::kinds()
{
    static KindTable table;
    return table;
}

SiteFunction *SiteFunction::loadSiteFunction(jovTools::jovXMLElement *element, VisibleModel *model,
                                             ModelSite *site, std::vector<TempLinkedParamValue> &pendingLinks,
                                             std::vector<jovTools::jovString> *errors)
{
    if (!element)
        return nullptr;
    jovTools::jovXMLElement *nameElement = element->getFirstChild("RuleName");
    if (!nameElement) {
        if (errors)
            errors->push_back("Site function without a rule name");
        return nullptr;
    }
    const jovTools::jovString ruleName = nameElement->getValue(false);
    jovTools::jovXMLElement *nickElement = element->getFirstChild("Nickname");
    SiteFunction *function =
        kinds().make(ruleName, nickElement ? nickElement->getValue(false) : ruleName, model, site);
    if (!function) {
        if (errors)
            errors->push_back(jovTools::jovString("Site function name not recognized: ") + ruleName);
        return nullptr;
    }
    if (!function->loadParameters(element->getChildren("Parameter"), pendingLinks, errors)) {
        delete function;
        return nullptr;
    }
    return function;
}

} // namespace ZylModel
