#pragma once
// What the behaviour rule test worlds share: loading a "BehaviorRule"
// element's text through the behaviour rule loader, running a rule chain for
// one individual, and placing an individual on a running site.

#include "model/organism/IndividualImp.h"
#include "model/organism/SpeciesImp.h"
#include "model/rule/BehaviorRule.h"
#include "model/site/SimulationSiteImp.h"

#include "jovTools/xml/jovXMLElement.h"

#include <memory>
#include <string>
#include <vector>

namespace behaviorharness {

// The rule the text describes for the species, its names resolved; kept in
// the given list. Null when the text or the rule does not load.
inline ZylModel::BehaviorRule *loadKeptBehaviorRule(ZylModel::VisibleModel *model, const std::string &text,
                                                    ZylModel::SpeciesImp *species,
                                                    std::vector<ZylModel::TempLinkedParamValue> &links,
                                                    std::vector<jovTools::jovString> &errors,
                                                    std::vector<std::unique_ptr<ZylModel::BehaviorRule>> &rules)
{
    std::unique_ptr<jovTools::jovXMLElement> element(jovTools::jovXMLElement::createFromString(text.c_str()));
    if (!element)
        return nullptr;
    ZylModel::BehaviorRule *rule =
        ZylModel::BehaviorRule::loadBehaviorRule(element.get(), {}, {}, model, species, links, &errors);
    if (!rule)
        return nullptr;
    rule->setPtrParameterValues(&errors);
    rules.emplace_back(rule);
    return rule;
}

// Runs the chain for the individual and resets its getters.
inline bool runBehaviorRuleChain(ZylModel::BehaviorRule *rule, ZylModel::IndividualImp *individual,
                                 ZylModel::SimulationSiteImp *site)
{
    const bool result = rule->doRules(individual, site);
    rule->resetGetters();
    return result;
}

inline ZylModel::IndividualImp *addIndividualAt(ZylModel::SimulationSiteImp *site, ZylModel::SpeciesImp &species,
                                               float x, float y)
{
    jovTools::jovPosition p(x, y);
    return dynamic_cast<ZylModel::IndividualImp *>(site->createIndividual(&species, p, false));
}

} // namespace behaviorharness
