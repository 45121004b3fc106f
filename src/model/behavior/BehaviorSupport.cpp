#include "model/behavior/BehaviorSupport.h"

#include "model/organism/Trait.h"
#include "model/param/TraitParameters.h"

namespace ZylModel {

using jovTools::jovString;

void reportWrongGetterKind(std::vector<jovString> *errors, const jovString &id, const char *ruleLabel,
                           const char *mustBe)
{
    if (errors)
        errors->push_back("The info getter with ID '" + id + "' is the wrong type for the " + ruleLabel +
                          " rule. Must be " + mustBe);
}

void reportUnknownGetterUse(std::vector<jovString> *errors, const jovString &useName, const jovString &id,
                            const char *ruleLabel)
{
    if (errors)
        errors->push_back("There is no info getter with a Use Name of '" + useName + "' for the " + ruleLabel +
                          " rule. The getter with ID '" + id + "' was not used.");
}

bool bindIndividualGetter(InfoGetter *getter, IndividualGetter *&slot)
{
    auto *individuals = dynamic_cast<IndividualGetter *>(getter);
    if (!individuals || getter->getInfoType() != IndividualInfo)
        return false;
    slot = individuals;
    return true;
}

IndividualImp *behaviorIndividualCast(Individual *individual)
{
    if (individual && behaviorExactType(typeid(*individual), typeid(IndividualImp)))
        return static_cast<IndividualImp *>(individual);
    return dynamic_cast<IndividualImp *>(individual);
}

SimulationSiteImp *behaviorSiteCast(SimulationSite *site)
{
    if (site && behaviorExactType(typeid(*site), typeid(SimulationSiteImp)))
        return static_cast<SimulationSiteImp *>(site);
    return dynamic_cast<SimulationSiteImp *>(site);
}

Trait *behaviorTraitOfType(SpeciesTraitParameter *parameter, int type)
{
    Trait *trait = parameter->getTrait();
    return trait && trait->getTraitType() == type ? trait : nullptr;
}

void bindOneIndividualGetter(const jovString &useName, InfoGetter *getter, const char *expectedUse,
                             IndividualGetter *&slot, const char *wrongKindMessage, std::vector<jovString> *errors)
{
    if (useName == expectedUse) {
        if (!bindIndividualGetter(getter, slot) && errors)
            errors->push_back(wrongKindMessage);
        return;
    }
    if (errors)
        errors->push_back("Unrecognized name '" + useName + "' for the info getter in a behavior rule");
}

} // namespace ZylModel
