#include "app/models/EngineModelData.h"

#include "model/core/Individual.h"
#include "model/core/ModelSite.h"
#include "model/core/SimulationSite.h"
#include "model/core/VisibleModel.h"
#include "model/core/ZylModelException.h"

#include <list>

namespace vornik {

using jovTools::jovString;

// The engine's interfaces throw for what an implementer does not provide:
// such a model, site or individual answers nothing here.

ZylModel::ModelSite *EngineModelData::getModelSite(ZylModel::VisibleModel *model, const jovString &name)
{
    if (!model || name.IsEmpty())
        return nullptr;
    try {
        return model->getModelSite(name);
    } catch (const ZylModel::ZylModelException &) {
        return nullptr;
    }
}

ZylModel::Species *EngineModelData::getSpecies(ZylModel::VisibleModel *model, const jovString &name)
{
    if (!model || name.IsEmpty())
        return nullptr;
    try {
        return model->getSpecies(name);
    } catch (const ZylModel::ZylModelException &) {
        return nullptr;
    }
}

std::vector<jovString> EngineModelData::individualTraitValues(ZylModel::ModelSite *site, ZylModel::Species *species,
                                                              const jovString &trait, int sigFigs)
{
    std::vector<jovString> values;
    if (!site || !species)
        return values;
    try {
        ZylModel::SimulationSite *running = site->getSimulationSite();
        std::list<ZylModel::Individual *> *individuals = running ? running->getIndividuals(species) : nullptr;
        if (!individuals)
            return values;
        values.reserve(individuals->size());
        for (ZylModel::Individual *individual : *individuals)
            values.push_back(individual->getTraitValueAsString(trait, sigFigs));
    } catch (const ZylModel::ZylModelException &) {
        values.clear();
    }
    return values;
}

jovString EngineModelData::siteTraitValue(ZylModel::ModelSite *site, const jovString &trait, int sigFigs)
{
    if (!site)
        return jovString();
    try {
        ZylModel::SimulationSite *running = site->getSimulationSite();
        return running ? running->getTraitValueAsString(trait, sigFigs) : jovString();
    } catch (const ZylModel::ZylModelException &) {
        return jovString();
    }
}

} // namespace vornik
