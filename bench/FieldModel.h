#pragma once
// The model the landscape benchmarks draw: one 100 x 100 site "Field" with
// cells of 1 and reflecting edges, and two species, "Grass" and "Rabbit", of
// 5,000 individuals each placed at random. Loaded and registered as "field".

#include "app/models/ModelManager.h"
#include "jovTools/xml/jovXMLElement.h"
#include "model/core/EngineRegistration.h"
#include "model/core/Model.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace benchfield {

inline std::string species(const char *name)
{
    return std::string("<Species><SpeciesName>") + name
           + "</SpeciesName><InitializationRule><ImmigrationRule><MixMatch>true</MixMatch><RuleName>Arrive"
             "</RuleName><Number><NumberName>Fixed Number</NumberName><Parameter><ParameterName>Number of "
             "immigrants</ParameterName><ParameterValue>5000</ParameterValue></Parameter></Number><Placer>"
             "<PlacerName>Random Placement</PlacerName></Placer><SiteName>Field</SiteName></ImmigrationRule>"
             "</InitializationRule></Species>";
}

// Loads the model and adds it to the registry, which owns it from then on.
inline ZylModel::Model *loadFieldModel(vornik::ModelManager &registry)
{
    ZylModel::registerEngine();
    const std::string text = "<ZylTumbalModel><ModelName>field</ModelName><EdgeType>reflecting</EdgeType>"
                             "<Site><SiteName>Field</SiteName><SiteRect><MinPoint><X>0</X><Y>0</Y></MinPoint>"
                             "<MaxPoint><X>100</X><Y>100</Y></MaxPoint></SiteRect><CellSize>1</CellSize></Site>"
                             "<SelectedSite>Field</SelectedSite>"
                             + species("Grass") + species("Rabbit") + "</ZylTumbalModel>";
    std::unique_ptr<jovTools::jovXMLElement> root(
        jovTools::jovXMLElement::createFromString(jovTools::jovString(text.c_str()), false, false));
    auto *model = new ZylModel::Model();
    std::vector<jovTools::jovString> errors;
    if (!model->loadModel(root.get(), &errors))
        std::fprintf(stderr, "the model did not load\n");
    registry.addModel("field", model, true);
    return model;
}

} // namespace benchfield
