#pragma once
// Parts of model files written as text, and their loading, for the tests
// that run whole models.

#include "../ModelTextParts.h"

#include "model/core/Individual.h"
#include "model/core/Model.h"
#include "model/core/SimulationDataInterfaces.h"
#include "model/core/SimulationSite.h"
#include "model/core/Species.h"

#include "jovTools/text/jovString.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <list>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace modelfiletext {

using modeltext::parameter;
using modeltext::speciesTraitParameter;

// An initialisation rule bringing count individuals to random points of the
// site "Field".
inline std::string arrive(const std::string &name, int count)
{
    return "<InitializationRule><ImmigrationRule><MixMatch>true</MixMatch><RuleName>" + name +
           "</RuleName><Number><NumberName>Fixed Number</NumberName>" + parameter("Number of immigrants",
                                                                                    std::to_string(count)) +
           "</Number><Placer><PlacerName>Random Placement</PlacerName></Placer><SiteName>Field</SiteName>"
           "</ImmigrationRule></InitializationRule>";
}

// Writes the text to a model file named so in the test's temporary folder,
// loads it into the model and removes the file. False, after a failure that
// names the first error, when it does not load cleanly.
inline bool loadModelText(ZylModel::Model &model, const std::string &text, const std::string &fileName)
{
    // Named for this process too: the shared temporary folder is no one's own.
    const std::string path = testing::TempDir() + std::to_string(::getpid()) + "-" + fileName;
    {
        std::ofstream file(path);
        file << "<?xml version=\"1.0\"?>\n" << text;
    }
    std::vector<jovTools::jovString> errors;
    const bool loaded = model.loadModel(jovTools::jovString(path.c_str()), &errors);
    std::remove(path.c_str());
    EXPECT_TRUE(loaded && errors.empty()) << (errors.empty() ? "" : errors.front().toCString());
    return loaded;
}

// Every individual of the species named on the site "Field", in the site's
// list order: its position and the values of those of the traits named
// that its species has, as text.
inline std::string snapshot(ZylModel::Model &model, const std::vector<std::string> &speciesNames,
                            const std::vector<const char *> &traitNames)
{
    std::ostringstream out;
    ZylModel::SimulationSite *site = model.getVisibleSimulationData()->getSimulationSite("Field");
    for (const std::string &name : speciesNames) {
        ZylModel::Species *species = model.getSpecies(jovTools::jovString(name.c_str()));
        out << name << ":";
        std::list<ZylModel::Individual *> *individuals = site ? site->getIndividuals(species) : nullptr;
        if (!individuals)
            continue;
        for (ZylModel::Individual *individual : *individuals) {
            out << " (" << individual->getPosition().x << "," << individual->getPosition().y;
            for (const char *trait : traitNames) {
                if (species->getTrait(trait))
                    out << " " << individual->getTraitValueAsString(trait, 6).toCString();
            }
            out << ")";
        }
        out << "\n";
    }
    return out.str();
}

} // namespace modelfiletext
