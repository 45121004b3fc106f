#include "model/behavior/condition/GetterAnswers.h"

#include "model/param/ChangeGeneration.h"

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

// Both tables are filled before any code runs (constant initialisation),
// so asking for them needs no first-use check.
constexpr GetterAnswers kBaseAnswers{&baseTruth, &baseNumber,        &baseSpecies,       &baseSite,
                                     &baseText,  &baseCount,         &baseHasIndividual, &baseHasPosition};
GetterAnswers gCurrentAnswers{&baseTruth, &baseNumber,        &baseSpecies,       &baseSite,
                              &baseText,  &baseCount,         &baseHasIndividual, &baseHasPosition};

constexpr unsigned kAllReaders = TruthReader | NumberReader | SpeciesReader | SiteReader | TextReader | CountReader |
                                 HasIndividualReader | HasPositionReader;

// Fills the slot with the given reader, or the base one for none; the
// reader's bit tells whether the slot then holds the engine's own.
template <class Reader>
void take(Reader &slot, Reader given, Reader fallback, unsigned bit, unsigned &engineBits)
{
    slot = given ? given : fallback;
    if (slot == fallback)
        engineBits |= bit;
}

} // namespace

namespace getterreaders {
unsigned engineReaderBits = kAllReaders;
} // namespace getterreaders

const GetterAnswers &getterAnswers()
{
    return gCurrentAnswers;
}

const GetterAnswers &baseGetterAnswers()
{
    return kBaseAnswers;
}

void installGetterAnswers(const GetterAnswers &answers)
{
    const GetterAnswers &fallback = kBaseAnswers;
    GetterAnswers &in = gCurrentAnswers;
    unsigned bits = 0;
    take(in.truth, answers.truth, fallback.truth, TruthReader, bits);
    take(in.number, answers.number, fallback.number, NumberReader, bits);
    take(in.species, answers.species, fallback.species, SpeciesReader, bits);
    take(in.site, answers.site, fallback.site, SiteReader, bits);
    take(in.text, answers.text, fallback.text, TextReader, bits);
    take(in.individualCount, answers.individualCount, fallback.individualCount, CountReader, bits);
    take(in.hasIndividual, answers.hasIndividual, fallback.hasIndividual, HasIndividualReader, bits);
    take(in.hasPosition, answers.hasPosition, fallback.hasPosition, HasPositionReader, bits);
    getterreaders::engineReaderBits = bits;
    modelChanged();
}

} // namespace ZylModel
