#include "model/behavior/condition/GetterAnswers.h"

namespace ZylModel {

namespace {

bool baseTruth(InfoGetter *, Individual *, SimulationSite *)
{
    return true;
}
float baseNumber(InfoGetter *, Individual *, SimulationSite *)
{
    return 0.0f;
}
Species *baseSpecies(InfoGetter *, Individual *, SimulationSite *)
{
    return nullptr;
}
ModelSite *baseSite(InfoGetter *, Individual *, SimulationSite *)
{
    return nullptr;
}
jovTools::jovString baseText(InfoGetter *, Individual *, SimulationSite *)
{
    return jovTools::jovString();
}
int baseCount(InfoGetter *, Individual *, SimulationSite *)
{
    return 0;
}
bool baseNothing(InfoGetter *, Individual *, SimulationSite *)
{
    return false;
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
    answers.hasIndividual = &baseNothing;
    answers.hasPosition = &baseNothing;
    return answers;
}

GetterAnswers &current()
{
    static GetterAnswers answers = baseAnswers();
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

void installGetterAnswers(const GetterAnswers &answers)
{
    const GetterAnswers base = baseAnswers();
    GetterAnswers &in = current();
    take(in.truth, answers.truth, base.truth);
    take(in.number, answers.number, base.number);
    take(in.species, answers.species, base.species);
    take(in.site, answers.site, base.site);
    take(in.text, answers.text, base.text);
    take(in.individualCount, answers.individualCount, base.individualCount);
    take(in.hasIndividual, answers.hasIndividual, base.hasIndividual);
    take(in.hasPosition, answers.hasPosition, base.hasPosition);
}

} // namespace ZylModel
