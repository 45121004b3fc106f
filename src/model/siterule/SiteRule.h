#pragma once
// A rule of a model site, run once per step of its site. Least form: the
// name, nickname, parameters, the run (which only kinds implement), the
// element and the table of kinds by name; the site rule family proper fills
// the table and replaces this file.

#include "model/core/Factory.h"
#include "model/param/ParameterOwnerImp.h"

namespace jovTools {
class jovXMLElement;
}

namespace ZylModel {

class ModelSite;
class TempLinkedParamValue;
class VisibleModel;

class SiteRule : public ParameterOwnerImp
{
public:
    // Kinds by rule name: (nickname, model, site) -> new rule.
    using KindTable = Factory<SiteRule, const jovTools::jovString &, VisibleModel *, ModelSite *>;

    SiteRule(const jovTools::jovString &ruleName, const jovTools::jovString &nickname, VisibleModel *model);
    ~SiteRule() override;

    const jovTools::jovString &getRuleName() const { return mRuleName; }

    // One step of the site at its timestep; does nothing here.
    virtual void doRule(unsigned int timestep);
    // A new "SiteRule" element: "RuleName", "Nickname", parameters.
    virtual jovTools::jovXMLElement *makeXMLRepresentation();

    static KindTable &kinds();
    // Null, after an alert naming the rule and the site, for an unknown name.
    static SiteRule *makeSiteRule(const jovTools::jovString &ruleName, const jovTools::jovString &nickname,
                                  VisibleModel *model, ModelSite *site);
    // Made from "RuleName" and "Nickname" and configured from the
    // "Parameter" children; null on failure, with the problem in errors.
    static SiteRule *loadSiteRule(jovTools::jovXMLElement *element, VisibleModel *model, ModelSite *site,
                                  std::vector<TempLinkedParamValue> &pendingLinks,
                                  std::vector<jovTools::jovString> *errors);

private:
    jovTools::jovString mRuleName;
};

} // namespace ZylModel
