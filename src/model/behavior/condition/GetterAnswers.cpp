#include "model/behavior/condition/GetterAnswers.h"

#include "model/behavior/BehaviorSupport.h"
#include "model/rule/TypedGetter.h"

namespace ZylModel {

namespace {

// The readers ask the engine's typed getters; a getter of another class,
// or no focal individual, gives its kind's base answer.

bool baseTruth(InfoGetter *getter, Individual *individual, SimulationSite *site)
{
    auto *typed = typedGetter<BooleanGetter>(getter);
    return typed ? typed->getValue(behaviorIndividual(individual), behaviorSite(site)) : true;
}
float baseNumber(InfoGetter *getter, Individual *individual, SimulationSite *site)
{
    auto *typed = typedGetter<NumericalGetter>(getter);
    return typed ? typed->getValue(behaviorIndividual(individual), behaviorSite(site)) : 0.0f;
}
Species *baseSpecies(InfoGetter *getter, Individual *individual, SimulationSite *site)
{
    auto *typed = typedGetter<SpeciesGetter>(getter);
    return typed ? typed->getValue(behaviorIndividual(individual), behaviorSite(site)) : nullptr;
}
ModelSite *baseSite(InfoGetter *getter, Individual *individual, SimulationSite *site)
{
    auto *typed = typedGetter<SiteGetter>(getter);
    return typed ? typed->getValue(behaviorIndividual(individual), behaviorSite(site)) : nullptr;
}
const jovTools::jovString &baseText(InfoGetter *getter, Individual *individual, SimulationSite *site)
{
    static const jovTools::jovString none;
    auto *typed = typedGetter<StringGetter>(getter);
    return typed ? typed->getValueRef(behaviorIndividual(individual), behaviorSite(site)) : none;
}

// The searches look around the focal individual's position; the list of
// reference positions is kept per thread, so asking allocates nothing once
// it has its slot.
const ReferencePositions *aroundFocal(Individual *individual)
{
    if (!individual)
        return nullptr;
    thread_local ReferencePoint point;
    return &point.at(individual->getPosition());
}
int baseCount(InfoGetter *getter, Individual *individual, SimulationSite *site)
{
    auto *typed = typedGetter<IndividualGetter>(getter);
    const ReferencePositions *positions = aroundFocal(individual);
    if (!typed || !positions)
        return 0;
    return int(typed->foundIndividuals(behaviorSite(site), *positions, individual).size());
}
bool baseHasIndividual(InfoGetter *getter, Individual *individual, SimulationSite *site)
{
    auto *typed = typedGetter<IndividualGetter>(getter);
    const ReferencePositions *positions = aroundFocal(individual);
    if (!typed || !positions)
        return false;
    return typed->retrieveOneIndividual(behaviorSite(site), *positions, individual) != nullptr;
}
bool baseHasPosition(InfoGetter *getter, Individual *individual, SimulationSite *site)
{
    auto *typed = typedGetter<PositionGetter>(getter);
    if (!typed || !individual)
        return false;
    jovTools::jovPosition position = individual->getPosition();
    return !typed->chosenPositions(behaviorSite(site), &position).empty();
}

GetterAnswers baseAnswers()
{
    GetterAnswers answers;
    answers.truth = &baseTruth;
    answers.number = &baseNumber;
    answers.species = &baseSpecies;
    answers.site = &baseSite;
    answers.text = &baseText;
    answers.individualCount = &baseCount;
    answers.hasIndividual = &baseHasIndividual;
    answers.hasPosition = &baseHasPosition;
    return answers;
}

GetterAnswers &current()
{
    static GetterAnswers answers = baseAnswers();
    return answers;
}

const GetterAnswers &base()
{
    static const GetterAnswers answers = baseAnswers();
    return answers;
}

template <class Reader>
void take(Reader &slot, Reader given, Reader fallback)
{
    slot = given ? given : fallback;
}

} // namespace

const GetterAnswers &getterAnswers()
{
    return current();
}

const GetterAnswers &baseGetterAnswers()
{
    return base();
}

void installGetterAnswers(const GetterAnswers &answers)
{
    const GetterAnswers &fallback = base();
    GetterAnswers &in = current();
    take(in.truth, answers.truth, fallback.truth);
    take(in.number, answers.number, fallback.number);
    take(in.species, answers.species, fallback.species);
    take(in.site, answers.site, fallback.site);
    take(in.text, answers.text, fallback.text);
    take(in.individualCount, answers.individualCount, fallback.individualCount);
    take(in.hasIndividual, answers.hasIndividual, fallback.hasIndividual);
    take(in.hasPosition, answers.hasPosition, fallback.hasPosition);
}

} // namespace ZylModel
