/*
 * Builds and hands out the one table of function pointers through which reading a model file makes
 * its rules. Four small adapters fill the entries for population, behaviour, site and environment
 * rules by forwarding to the makers of those rule classes; the remaining entries keep their null
 * initializers until something assigns them. Callers get the table by reference, so an entry
 * assigned at start-up is the one a later load finds. A caller must therefore test an entry for
 * null before calling it.
 */
#include "model/core/ModelFileFamilies.h"

#include "model/param/ParameterElement.h"
#include "model/param/ParameterOwnerImp.h"
#include "model/population/PopulationRule.h"
#include "model/rule/BehaviorRule.h"
#include "model/siterule/EnvironmentRule.h"
#include "model/siterule/SiteRule.h"

#include "jovTools/xml/jovXMLElement.h"

namespace ZylModel {

using jovTools::jovString;
using jovTools::jovXMLElement;

namespace {

jovString familyChildText(jovXMLElement *element, const char *name)
{
    jovXMLElement *child = element ? element->getFirstChild(name) : nullptr;
    return child ? child->getValue(false) : jovString();
}

// A population rule by the kind in "RuleName", named by "Nickname" (else the
// kind), its "Parameter" children loaded.
PopulationRule *defaultPopulationRule(jovXMLElement *element, SpeciesImp *species, VisibleModel *model,
                                      std::vector<TempLinkedParamValue> &links, std::vector<jovString> *errors)
{
    const jovString kind = familyChildText(element, "RuleName");
    jovString nickname = familyChildText(element, "Nickname");
    // An empty "Nickname" element counts here as an absent one.
    if (nickname.IsEmpty())
        nickname = kind;
    PopulationRule *rule = PopulationRule::makePopulationRule(kind, nickname, model, species);
    if (!rule) {
        if (errors)
            errors->push_back("Population rule name not recognized: " + kind);
        return nullptr;
    }
    // A parameter failure is reported but the rule is still returned, so the caller sees a usable
    // rule. The load stands first in the condition and thus runs even without an error list.
    if (!rule->loadParameters(element->getChildren("Parameter"), links, errors) && errors)
        errors->push_back("Error loading parameters for population rule: " + kind);
    return rule;
}

BehaviorRule *defaultBehaviorRule(jovXMLElement *element, SpeciesImp *species, VisibleModel *model,
                                  std::vector<TempLinkedParamValue> &links, std::vector<jovString> *errors)
{
    return BehaviorRule::loadBehaviorRule(element, {}, {}, model, species, links, errors);
}

SiteRule *defaultSiteRule(jovXMLElement *element, VisibleModel *model, ModelSite *site,
                          std::vector<TempLinkedParamValue> &links, std::vector<jovString> *errors)
{
    return SiteRule::loadSiteRule(element, model, site, links, errors);
}

EnvironmentRule *defaultEnvironmentRule(const jovString &kind, const jovString &nickname, VisibleModel *model,
                                        Environment *environment)
{
    return EnvironmentRule::makeEnvironmentRule(kind, nickname, model, environment);
}

ModelFileFamilies makeDefaults()
{
    ModelFileFamilies families;
    families.makePopulationRule = defaultPopulationRule;
    families.loadBehaviorRule = defaultBehaviorRule;
    families.loadSiteRule = defaultSiteRule;
    families.makeEnvironmentRule = defaultEnvironmentRule;
    return families;
}

} // namespace

ModelFileFamilies &modelFileFamilies()
{
    // Constructed at the first call, so a family registering during start-up assigns its entries
    // over the defaults, whatever the order of static initialization.
    static ModelFileFamilies families = makeDefaults();
    return families;
}

} // namespace ZylModel
