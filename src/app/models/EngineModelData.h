#pragma once
// What the data sources read of a model, answered by the engine: the model's
// sites and species by name, the trait values of the individuals of a
// species on a site's running site, and a site's own trait values. A model
// that is no engine model (a stand-in without sites or species) has none.
// The model registry installs it for as long as it exists.

#include "data/ModelDataAccess.h"

namespace vornik {

class EngineModelData : public ModelDataAccess
{
public:
    ZylModel::ModelSite *getModelSite(ZylModel::VisibleModel *model, const jovTools::jovString &name) override;
    ZylModel::Species *getSpecies(ZylModel::VisibleModel *model, const jovTools::jovString &name) override;
    std::vector<jovTools::jovString> individualTraitValues(ZylModel::ModelSite *site, ZylModel::Species *species,
                                                           const jovTools::jovString &trait, int sigFigs) override;
    jovTools::jovString siteTraitValue(ZylModel::ModelSite *site, const jovTools::jovString &trait,
                                       int sigFigs) override;
};

} // namespace vornik
