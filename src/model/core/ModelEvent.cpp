/*
 * Supplies neutral defaults for rule events and the full working of function events. A plain rule
 * event does nothing yet reports success, claims no species, site or environment, and yields no
 * XML. A function event puts the site and individual into its function's roles, then evaluates it,
 * either once or for each individual of a species at the site.
 */
#include "model/core/ModelEvent.h"

#include "model/core/Individual.h"
#include "model/core/ModelSite.h"
#include "model/core/SimulationSite.h"

#include "jovTools/calc/jovFunction.h"
#include "jovTools/xml/jovXMLElement.h"

#include <list>

namespace ZylModel {

using jovTools::jovString;
using jovTools::jovXMLElement;

ModelEvent::ModelEvent(const jovString &eventName, const jovString &nickname, VisibleModel *model)
    : ParameterOwnerImp(nickname, model), mEventName(eventName)
{
}

ModelEvent::~ModelEvent() = default;

jovXMLElement *ModelEvent::makeXMLRepresentation()
{
    return nullptr;
}

bool ModelEvent::doEvent(ModelSite *, Individual *)
{
    return true;
}

bool ModelEvent::isPopulationRuleFor(Species *)
{
    return false;
}

bool ModelEvent::isBehaviorRuleFor(Species *)
{
    return false;
}

bool ModelEvent::isImmigrationRuleFor(Species *)
{
    return false;
}

bool ModelEvent::isEnvironmentRuleFor(Environment *)
{
    return false;
}

bool ModelEvent::isSiteRuleFor(ModelSite *)
{
    return false;
}

SimulationSite *ModelEvent::runningSiteOf(ModelSite *site)
{
    return site ? site->getSimulationSite() : nullptr;
}

// A null site or one without a running site gives 0, which a caller cannot tell from a run
// standing at timestep 0.
unsigned int ModelEvent::timestepOf(ModelSite *site)
{
    SimulationSite *running = runningSiteOf(site);
    return running ? running->getTimestep() : 0u;
}

Species *ModelEvent::speciesOf(Individual *individual)
{
    return individual ? individual->getSpecies() : nullptr;
}

jovXMLElement *ModelEvent::newElement(const char *name)
{
    return new jovXMLElement(name);
}

// An empty name or nickname gets no child element; the parameters follow whichever are written.
jovXMLElement *ModelEvent::makeRuleElement(const char *name)
{
    auto *element = new jovXMLElement(name);
    if (!mEventName.IsEmpty())
        element->addElement(new jovXMLElement("RuleName", mEventName));
    if (!getNickname().IsEmpty())
        element->addElement(new jovXMLElement("Nickname", getNickname()));
    addParameterXMLElements(element);
    return element;
}

// ---- function events ----

ModelEventMF::ModelEventMF(const jovString &eventName, jovTools::jovFunction *function)
    : mEventName(eventName), mFunction(function)
{
}

// The event owns its function, so the same function must not be given to two events.
ModelEventMF::~ModelEventMF()
{
    delete mFunction;
}

// With allInSite set, the individual passed in is ignored and single results are dropped: three
// individuals mean three evaluations and true, even if all three answer false. Otherwise the one
// evaluation's result is the answer.
bool ModelEventMF::doEvent(ModelSite *site, Individual *individual, Species *species, bool allInSite)
{
    if (!mFunction)
        return false;
    // Both roles are optional, and setValue takes the address of the pointer.
    if (jovTools::jovValue *focalSite = mFunction->getRoleValue("focal site"))
        focalSite->setValue(&site, "site");
    jovTools::jovValue *focalIndividual = mFunction->getRoleValue("focal individual");
    if (!allInSite) {
        if (focalIndividual)
            focalIndividual->setValue(&individual, "individual");
        return mFunction->evaluate();
    }
    // Having nothing to run on counts as success, unlike a missing function.
    SimulationSite *running = site ? site->getSimulationSite() : nullptr;
    if (!running)
        return true;
    std::list<Individual *> *individuals = running->getIndividuals(species);
    if (!individuals)
        return true;
    // A copy: the function may add or remove individuals of the site.
    const std::list<Individual *> each(*individuals);
    for (Individual *one : each) {
        if (focalIndividual)
            focalIndividual->setValue(&one, "individual");
        mFunction->evaluate();
    }
    return true;
}

} // namespace ZylModel
