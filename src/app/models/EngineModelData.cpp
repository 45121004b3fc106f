/*
 * Answers lookups by name and trait readings from the engine's objects, turning whatever is absent
 * into a null pointer, an empty list or an empty string. The public methods first turn away null
 * objects, then make their engine calls inside orNothing, which catches the engine's exception.
 * Trait values come from the simulation site the model site has at that moment, so a site without
 * one has no values.
 */
#include "app/models/EngineModelData.h"

#include "model/core/Individual.h"
#include "model/core/ModelSite.h"
#include "model/core/SimulationSite.h"
#include "model/core/VisibleModel.h"
#include "model/core/ZylModelException.h"

#include <list>

namespace vornik {

using jovTools::jovString;

namespace {

// The engine's interfaces throw for what an implementer does not provide:
// such a model, site or individual answers nothing here.
template <class Read>
auto orNothing(Read read) -> decltype(read())
{
    try {
        return read();
    } catch (const ZylModel::ZylModelException &) {
        // The empty braces take the type of the reading: null for a pointer, an empty list for a
        // vector. Exceptions of other types go on to the caller.
        return {};
    }
}

} // namespace

ZylModel::ModelSite *EngineModelData::getModelSite(ZylModel::VisibleModel *model, const jovString &name)
{
    if (!model || name.IsEmpty())
        return nullptr;
    return orNothing([&] { return model->getModelSite(name); });
}

ZylModel::Species *EngineModelData::getSpecies(ZylModel::VisibleModel *model, const jovString &name)
{
    if (!model || name.IsEmpty())
        return nullptr;
    return orNothing([&] { return model->getSpecies(name); });
}

std::vector<jovString> EngineModelData::individualTraitValues(ZylModel::ModelSite *site, ZylModel::Species *species,
                                                              const jovString &trait, int sigFigs)
{
    if (!site || !species)
        return {};
    // The list is built inside the reading, so an engine exception at the third of five
    // individuals also drops the two values already read: the caller gets one value per
    // individual, in the engine's order, or none.
    return orNothing([&] {
        std::vector<jovString> values;
        ZylModel::SimulationSite *running = site->getSimulationSite();
        std::list<ZylModel::Individual *> *individuals = running ? running->getIndividuals(species) : nullptr;
        if (!individuals)
            return values;
        values.reserve(individuals->size());
        for (ZylModel::Individual *individual : *individuals)
            values.push_back(individual->getTraitValueAsString(trait, sigFigs));
        return values;
    });
}

jovString EngineModelData::siteTraitValue(ZylModel::ModelSite *site, const jovString &trait, int sigFigs)
{
    if (!site)
        return jovString();
    return orNothing([&] {
        ZylModel::SimulationSite *running = site->getSimulationSite();
        return running ? running->getTraitValueAsString(trait, sigFigs) : jovString();
    });
}

} // namespace vornik
