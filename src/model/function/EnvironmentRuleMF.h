#pragma once
// An environment rule written as a model function with the roles "focal
// site" and "focal environment". Least form: running it for a site and an
// environment, writing it back, and the table of kinds by their "Type"; the
// model functions proper replace this file.

#include "model/core/Factory.h"

#include "jovTools/text/jovString.h"

namespace jovTools {
class jovXMLElement;
}

namespace ZylModel {

class Environment;
class ModelSite;
class VisibleModel;

class EnvironmentRuleMF
{
public:
    // Kinds by "Type": (the rule's element, model) -> new rule.
    using KindTable = Factory<EnvironmentRuleMF, jovTools::jovXMLElement *, VisibleModel *>;

    virtual ~EnvironmentRuleMF();

    // Binds "focal site" and "focal environment" and evaluates the function
    // as a bool; the answer is not used by the site step.
    virtual bool run(ModelSite *site, Environment *environment) = 0;
    // A new element holding what the reader reads ("Type" and the rest);
    // its name is set by the environment that writes it.
    virtual jovTools::jovXMLElement *makeXMLRepresentation() = 0;

    static KindTable &kinds();
    // The kind named by the element's "Type"; null when unknown.
    static EnvironmentRuleMF *loadEnvironmentRule(jovTools::jovXMLElement *element, VisibleModel *model);
};

} // namespace ZylModel
