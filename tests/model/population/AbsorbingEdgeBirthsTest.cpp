// Births at places past an absorbing edge: whichever rule draws the places,
// offspring that would stand off the site are not made, so they are neither
// counted nor filed at the no-position mark.

#include "../ModelTextParts.h"

#include "model/core/EngineRegistration.h"
#include "model/core/Individual.h"
#include "model/core/Model.h"
#include "model/core/SimulationDataInterfaces.h"
#include "model/core/SimulationSite.h"

#include "jovTools/spatial/jovPosition.h"
#include "jovTools/xml/jovXMLElement.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace absorbing_edge_births_test {

using jovTools::jovString;
using jovTools::jovXMLElement;

namespace {

using modeltext::parameter;

// Five fish on a 10 by 10 site with the given edge, and the breeding rule.
std::string breedingModel(const std::string &edge, const std::string &rule)
{
    return "<ZylTumbalModel><ModelName>Edge</ModelName><EdgeType>" + edge +
           "</EdgeType><Site><SiteName>Pond</SiteName><SiteRect><MinPoint><X>0</X><Y>0</Y></MinPoint><MaxPoint>"
           "<X>10</X><Y>10</Y></MaxPoint></SiteRect><CellSize>1</CellSize></Site><Species><SpeciesName>Fish"
           "</SpeciesName><InitializationRule><ImmigrationRule><MixMatch>true</MixMatch><RuleName>Stock</RuleName>"
           "<Number><NumberName>Fixed Number</NumberName>" +
           parameter("Number of immigrants", "5") +
           "</Number><Placer><PlacerName>Random Placement</PlacerName></Placer><SiteName>Pond</SiteName>"
           "</ImmigrationRule></InitializationRule>" +
           rule + "</Species></ZylTumbalModel>";
}

struct Counts
{
    std::vector<int> sizes;
    int unplaced = 0;
};

// The fish after each of four steps, and how many stand at the no-position mark.
Counts breed(const std::string &text)
{
    Counts counts;
    std::unique_ptr<jovXMLElement> root(jovXMLElement::createFromString(jovString(text.c_str()), false, false));
    ZylModel::Model model;
    std::vector<jovString> errors;
    EXPECT_TRUE(model.loadModel(root.get(), &errors)) << (errors.empty() ? "" : errors.front().toCString());
    ZylModel::SimulationSite *pond = model.getVisibleSimulationData()->getSimulationSite("Pond");
    ZylModel::Species *fish = model.getSpecies("Fish");
    for (int step = 0; step < 4; ++step) {
        model.setIsProcessingStep(true);
        model.doStep();
        std::list<ZylModel::Individual *> *all = pond->getIndividuals(fish);
        counts.sizes.push_back(all ? int(all->size()) : 0);
    }
    if (std::list<ZylModel::Individual *> *all = pond->getIndividuals(fish))
        for (ZylModel::Individual *one : *all)
            if (one->getPosition().x >= 1e37f || one->getPosition().y >= 1e37f)
                ++counts.unplaced;
    return counts;
}

} // namespace

TEST(AbsorbingEdgeBirths, OffspringPlacedOffTheSiteAreNotMadeByAnyReproductionOrCloningRule)
{
    ZylModel::registerEngine();
    const auto behaviour = [](const std::string &kind, const std::string &distance, const std::string &more) {
        return "<BehaviorRule><RuleName>" + kind + "</RuleName>" + parameter("Number of offspring", "3") +
               parameter("Offspring distance", distance) + more + "</BehaviorRule>";
    };
    const auto cloneAll = [](const std::string &distance) {
        return "<PopulationRule><RuleName>Clone All</RuleName>" + parameter("Number of offspring per parent", "3") +
               parameter("Offspring distance", distance) + "<SiteName>Pond</SiteName></PopulationRule>";
    };
    struct Case
    {
        const char *what;
        std::string edge;
        std::string rule;
        std::vector<int> sizes;
    };
    const Case cases[] = {
        // Offspring where their parents stand, or reflected, stay on the site.
        {"Simple Clone in place, absorbing", "absorbing", behaviour("Simple Clone", "0", ""), {20, 80, 320, 1280}},
        {"Simple Clone, absorbing", "absorbing", behaviour("Simple Clone", "100", ""), {5, 5, 5, 5}},
        {"Probabilistic Clone, absorbing", "absorbing",
         behaviour("Probabilistic Clone", "100", parameter("Probability of reproducing", "1")), {5, 5, 5, 5}},
        {"Clone All nearby, reflecting", "reflecting", cloneAll("0.5"), {20, 80, 320, 1280}},
        {"Clone All, absorbing", "absorbing", cloneAll("100"), {5, 5, 5, 5}},
        // Offspring where the parent stands never leave the site.
        {"Clone All at distance 0, absorbing", "absorbing", cloneAll("0"), {20, 80, 320, 1280}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const Counts counts = breed(breedingModel(c.edge, c.rule));
        EXPECT_EQ(counts.sizes, c.sizes);
        EXPECT_EQ(counts.unplaced, 0);
    }
}

} // namespace absorbing_edge_births_test
