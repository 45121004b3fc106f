#pragma once
// What the data sources read of a model's sites, species and individuals.
// The model registry installs the engine's answer while it exists
// (app/models/EngineModelData); without it no model has sites or species,
// so trait sources report no values.

#include "jovTools/text/jovString.h"

#include <vector>

namespace ZylModel {
class ModelSite;
class Species;
class VisibleModel;
}

namespace vornik {

class ModelDataAccess
{
public:
    virtual ~ModelDataAccess() = default;

    // The installed access, else the built-in one without sites or species.
    static ModelDataAccess *instance();
    // Not owned; null restores the built-in one.
    static void install(ModelDataAccess *access);

    // The model's first site (or species) of exactly that name, or null.
    virtual ZylModel::ModelSite *getModelSite(ZylModel::VisibleModel *model, const jovTools::jovString &name);
    virtual ZylModel::Species *getSpecies(ZylModel::VisibleModel *model, const jovTools::jovString &name);
    // The trait value as text of every individual of the species on the
    // site's simulation site, in the site's order; empty when the species
    // has no list there.
    virtual std::vector<jovTools::jovString> individualTraitValues(ZylModel::ModelSite *site,
                                                                   ZylModel::Species *species,
                                                                   const jovTools::jovString &trait, int sigFigs);
    // The site trait's value as text.
    virtual jovTools::jovString siteTraitValue(ZylModel::ModelSite *site, const jovTools::jovString &trait,
                                               int sigFigs);
};

} // namespace vornik
