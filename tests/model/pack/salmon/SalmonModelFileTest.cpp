// A small river model read from a model file with the salmon life-cycle
// rules of every family (site rules on the river, a behaviour chain of
// growth, filters, migration and spawner death, density survival, the move
// between sites): it steps for 200 steps without a failure.

#include "model/core/EngineRegistration.h"
#include "model/core/Model.h"
#include "model/core/StepContext.h"
#include "model/organism/SpeciesImp.h"
#include "model/site/ModelSiteImp.h"
#include "model/site/SimulationSiteImp.h"

#include "jovTools/spatial/jovPosition.h"
#include "jovTools/xml/jovXMLElement.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

namespace salmon_model_file_test {

namespace {

using jovTools::jovString;
using jovTools::jovXMLElement;

std::string fileParameter(const char *name, const char *value)
{
    return std::string("<Parameter><ParameterName>") + name + "</ParameterName><ParameterValue>" + value +
           "</ParameterValue></Parameter>";
}

std::string fileSiteTrait(const char *name, const char *site, const char *trait)
{
    return std::string("<Parameter><ParameterName>") + name + "</ParameterName><SiteTraitParameterValue><SiteName>" +
           site + "</SiteName><TraitName>" + trait + "</TraitName></SiteTraitParameterValue></Parameter>";
}

std::string fileFishTrait(const char *name, const char *trait)
{
    return std::string("<Parameter><ParameterName>") + name +
           "</ParameterName><SpeciesTraitParameterValue><SpeciesName>Salmon</SpeciesName><TraitName>" + trait +
           "</TraitName></SpeciesTraitParameterValue></Parameter>";
}

std::string quantTrait(const char *name, const char *value)
{
    return std::string("<Trait><TraitName>") + name + "</TraitName><QuantitativeTrait><DefaultValue>" + value +
           "</DefaultValue></QuantitativeTrait></Trait>";
}

std::string rule(const char *tag, const char *name, const std::string &inner)
{
    return std::string("<") + tag + "><RuleName>" + name + "</RuleName>" + inner + "</" + tag + ">";
}

std::string river(const char *name, const std::string &rules)
{
    std::string traits;
    for (const char *trait :
         {"Temperature", "Flow", "Out", "EggSum", "EggSq", "AgeSum", "Spawners", "Ne", "Scaler", "Climate", "Mean"})
        traits += quantTrait(trait, "1");
    return std::string("<Site><SiteName>") + name +
           "</SiteName><SiteRect><MinPoint><X>0</X><Y>0</Y></MinPoint><MaxPoint><X>20</X><Y>20</Y></MaxPoint>"
           "</SiteRect>" +
           traits + rules + "</Site>";
}

std::string salmonModel()
{
    const std::string siteRules =
        rule("SiteRule", "Set Climate Change Trait",
             fileSiteTrait("Trait", "A", "Climate") + fileParameter("Rate of change", "0.1") +
                 fileParameter("Variance", "0.5") + fileParameter("Timesteps per year", "52")) +
        rule("SiteRule", "Average Trait Timeperiod",
             fileSiteTrait("Input trait", "A", "Temperature") + fileSiteTrait("Output trait", "A", "Mean") +
                 fileParameter("Start time", "5") + fileParameter("End time", "15") +
                 fileParameter("Timesteps per year", "52")) +
        rule("SiteRule", "Calculate Salmon Density Dependence",
             fileParameter("Timesteps per year", "52") + fileParameter("Migration base time", "30") +
                 fileFishTrait("Stage trait", "Stage") + fileSiteTrait("Output trait", "A", "Out")) +
        rule("SiteRule", "Store Salmon Density",
             fileFishTrait("Stage trait", "Stage") + fileParameter("Stage", "Adult") +
                 fileSiteTrait("Output trait", "A", "Spawners")) +
        rule("SiteRule", "Calculate Spawning Ne",
             fileSiteTrait("Ne trait", "A", "Ne") + fileSiteTrait("Variance scaler trait", "A", "Scaler") +
                 fileSiteTrait("Sum reproductive age trait", "A", "AgeSum") +
                 fileSiteTrait("Num eggs accum trait", "A", "EggSum") +
                 fileSiteTrait("Num eggs sq accum trait", "A", "EggSq") +
                 fileSiteTrait("Num spawners trait", "A", "Spawners") + fileParameter("Timesteps per year", "52")) +
        rule("SiteRule", "Calculate Egg Development Time",
             fileParameter("Timesteps per year", "52") + fileSiteTrait("Output trait", "A", "Out"));
    const std::string growth =
        rule("BehaviorRule", "Does Juvenile Grow",
             fileFishTrait("Migration time trait", "MigrationTime") +
                 rule("BehaviorRule", "Salmon Growth",
                      fileFishTrait("Base growth rate trait", "Rate") + fileFishTrait("Size trait", "Size") +
                          fileParameter("Variable1 name", "Temperature") + fileParameter("Slope 1", "0.01") +
                          fileParameter("Exponent 1", "1")));
    const std::string migration =
        rule("BehaviorRule", "Salmon Migrate Time",
             fileFishTrait("Migration time trait", "MigrationTime") + fileParameter("Migration base time", "30") +
                 rule("BehaviorRule", "Return Salmon To River",
                      fileParameter("River A", "A") + fileParameter("River B", "B") +
                          fileParameter("Migrate A to B", "0.3") + fileFishTrait("Birth river trait", "BirthRiver") +
                          fileFishTrait("Temperature tracker trait", "TempTracker") +
                          fileParameter("Temperature trait name", "Temperature")));
    const std::string chain = rule(
        "BehaviorRule", "Adjust Degree Days",
        fileFishTrait("Dependent trait", "DegreeDays") + fileParameter("Independent site trait name", "Temperature") +
            fileFishTrait("Time trait", "Time") + growth +
            rule("BehaviorRule", "Linear Survival Filter",
                 fileParameter("Base probability of survival", "0.995") + fileFishTrait("Trait", "Size")) +
            rule("BehaviorRule", "Stabilizing Selection Juvenile Filter",
                 fileParameter("Base probability of survival", "1") +
                     fileParameter("Width of fitness function", "1000") +
                     fileFishTrait("Development time spec trait", "DegreeDays") + fileFishTrait("Trait", "Size")) +
            migration +
            rule("BehaviorRule", "Salmon Spawner Age Death",
                 fileParameter("Maximum age", "150") + fileFishTrait("Num eggs produced trait", "Eggs") +
                     fileParameter("Num eggs accum trait name", "EggSum") +
                     fileParameter("Num eggs sq accum trait name", "EggSq") +
                     fileParameter("Sum reproductive age trait name", "AgeSum") +
                     fileFishTrait("Total age trait", "Age")));
    std::string fishTraits;
    for (const auto &trait : std::vector<std::pair<const char *, const char *>>{{"Size", "1"},
                                                                                {"Rate", "0.05"},
                                                                                {"Eggs", "20"},
                                                                                {"DegreeDays", "10"},
                                                                                {"Time", "0.5"},
                                                                                {"MigrationTime", "0"},
                                                                                {"TempTracker", "0"}})
        fishTraits += quantTrait(trait.first, trait.second);
    fishTraits += "<Trait><TraitName>Stage</TraitName><DiscreteTrait><TraitState>Juvenile</TraitState>"
                  "<TraitState>Adult</TraitState><DefaultValue>Juvenile</DefaultValue></DiscreteTrait></Trait>"
                  "<Trait><TraitName>BirthRiver</TraitName><DiscreteTrait><TraitState>A</TraitState>"
                  "<TraitState>B</TraitState><DefaultValue>A</DefaultValue></DiscreteTrait></Trait>";
    return "<ZylTumbalModel><ModelName>Salmon river</ModelName>" + river("A", siteRules) + river("B", "") +
           "<Species><SpeciesName>Salmon</SpeciesName>" + fishTraits + "<AgeTrait>true</AgeTrait>" + chain +
           rule("PopulationRule", "Density Dependent Survival Filter",
                fileParameter("Timestep", "10") + fileParameter("Timesteps per year", "52") +
                    fileParameter("Carrying capacity", "30") + fileFishTrait("Stage trait", "Stage") +
                    "<SiteName>A</SiteName><SiteName>B</SiteName>") +
           "</Species>" + rule("ModelRule", "Move Individuals Between Sites", "") + "</ZylTumbalModel>";
}

TEST(SalmonModelFile, ARiverModelStepsTwoHundredTimes)
{
    ZylModel::registerEngine();
    std::unique_ptr<jovXMLElement> root(jovXMLElement::createFromString(salmonModel().c_str(), false, false));
    ASSERT_TRUE(root);
    ZylModel::Model model;
    std::vector<jovString> errors;
    ASSERT_TRUE(model.loadModel(root.get(), &errors));
    EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors.front().toCString());
    auto *salmon = dynamic_cast<ZylModel::SpeciesImp *>(model.getSpecies("Salmon"));
    auto *a = dynamic_cast<ZylModel::ModelSiteImp *>(model.getModelSite("A"));
    auto *b = dynamic_cast<ZylModel::ModelSiteImp *>(model.getModelSite("B"));
    ASSERT_TRUE(salmon && a && b && a->getSimulationSiteImp() && b->getSimulationSiteImp());
    for (int i = 0; i < 60; ++i) {
        jovTools::jovPosition at(1.0f + float(i % 18), 1.0f + float(i / 18));
        a->getSimulationSiteImp()->createIndividual(salmon, at, false);
    }
    int mostInB = 0;
    for (int step = 0; step < 200; ++step) {
        ASSERT_NO_THROW(model.doStep()) << "step " << step;
        ASSERT_FALSE(model.stepRecord().hasFailure()) << "step " << step;
        // Fish born in A stray to B at their migration moments (step 30 of
        // each year), carried out by the move between sites.
        mostInB = std::max(mostInB, b->getSimulationSiteImp()->getPopSize(salmon));
    }
    EXPECT_GT(mostInB, 0);
    EXPECT_EQ(model.getGlobalTimestep(), 200);
    EXPECT_TRUE(std::isfinite(a->getSimulationSiteImp()->getQuantTraitValue(jovString("Climate"))));
}

} // namespace

} // namespace salmon_model_file_test
