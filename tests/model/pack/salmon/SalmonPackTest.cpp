// The salmon pack as model files reach it: every rule name of the pack is
// made by the generic factories, loads, runs and writes back what it read;
// names match exactly; and a small salmon model with its parameter set loads,
// writes back unchanged and runs for 200 steps.

#include "SalmonGeneticsWorld.h"

#include "model/core/Model.h"
#include "model/immigration/ImmigrationRule.h"
#include "model/population/PopulationRule.h"
#include "model/rule/BehaviorRule.h"

#include <gtest/gtest.h>

#include <memory>

namespace salmon_pack_test {

namespace {

using namespace salmonworld;

struct SalmonPack : testing::Test, SalmonWorld
{
    std::vector<TempLinkedParamValue> links;
};

TEST_F(SalmonPack, EveryRuleNameLoadsRunsAndWritesBackWhatItRead)
{
    give(salmonSet(salmonTrait("Size", "10", "4", "0.5")));
    const std::string fishTrait = "<SpeciesTraitParameterValue><SpeciesName>Fish</SpeciesName><TraitName>";
    struct Case
    {
        const char *family;
        const char *name;
        std::string parameters;
        const char *checked;
        const char *value;
    };
    const std::vector<Case> cases = {
        {"BehaviorRule", "Calc Realized Trait Vals", "", nullptr, nullptr},
        {"BehaviorRule", "Migrate At Time",
         parameterXml("Timesteps per year", "10") + parameterXml("Probability of death", "0.25") +
             "<Parameter><ParameterName>Realized Trait</ParameterName>" + fishTrait +
             "Size_Z</TraitName></SpeciesTraitParameterValue></Parameter>" +
             parameterXml("Migrate stage trait value", "Smolt"),
         "Timesteps per year", "10"},
        {"BehaviorRule", "Change Stage At Time",
         parameterXml("From stage", "Egg") + parameterXml("To stage", "Juvenile") + parameterXml("Timestep", "0") +
             parameterXml("Reset age", "true"),
         "To stage", "Juvenile"},
        {"PopulationRule", "Salmon Reproduction",
         parameterXml("Offspring per mating type", "fixed") + parameterXml("Offspring per mating", "3") +
             parameterXml("Parents die?", "false") + parameterXml("Temperature list name", "Temps"),
         "Offspring per mating type", "fixed"},
        {"ImmigrationRule", "Salmon Immigration",
         parameterXml("Number of immigrants", "5") + parameterXml("Stage", "Smolt") +
             parameterXml("Multiple rivers", "false"),
         "Stage", "Smolt"},
    };
    for (const Case &c : cases) {
        const std::string xml =
            std::string("<") + c.family + "><RuleName>" + c.name + "</RuleName>" + c.parameters + "</" + c.family + ">";
        std::unique_ptr<jovXMLElement> element = parse(xml);
        errors.clear();
        make(2);
        std::unique_ptr<jovXMLElement> written;
        std::unique_ptr<jovXMLElement> rewritten;
        const jovString family = c.family;
        const auto loadWriteRun = [&](jovXMLElement *from, std::unique_ptr<jovXMLElement> &out) {
            if (family == "BehaviorRule") {
                std::unique_ptr<BehaviorRule> rule(
                    BehaviorRule::loadBehaviorRule(from, {}, {}, &world.model, fish, links, &errors));
                ASSERT_TRUE(rule) << c.name;
                rule->setPtrParameterValues(&errors);
                EXPECT_EQ(rule->getRuleName(), jovString(c.name));
                for (Individual *one : *world.running->getIndividuals(fish))
                    rule->doRules(one, world.running.get());
                out.reset(rule->makeXMLRepresentation());
            } else if (family == "PopulationRule") {
                std::unique_ptr<PopulationRule> rule(
                    PopulationRule::makePopulationRule(from, fish, &world.model, links, &errors));
                ASSERT_TRUE(rule) << c.name;
                rule->setPtrParameterValues(&errors);
                rule->doRule(world.site.get());
                out.reset(rule->makeXMLRepresentation());
            } else {
                std::unique_ptr<ImmigrationRule> rule(
                    ImmigrationRule::loadImmigrationRule(from, fish, &world.model, links, &errors));
                ASSERT_TRUE(rule) << c.name;
                rule->setPtrParameterValues(&errors);
                rule->doRule(world.site.get(), 0);
                out.reset(rule->makeXMLRepresentation());
            }
        };
        loadWriteRun(element.get(), written);
        ASSERT_TRUE(written) << c.name;
        EXPECT_TRUE(errors.empty()) << c.name << ": " << (errors.empty() ? "" : errors[0].toCString());
        loadWriteRun(written.get(), rewritten);
        ASSERT_TRUE(rewritten) << c.name;
        EXPECT_EQ(rewritten->toJovString(), written->toJovString()) << c.name;
        if (c.checked) {
            jovString value;
            for (jovXMLElement *parameter : written->getChildren("Parameter"))
                if (parameter->getChildValue("ParameterName") == jovString(c.checked))
                    value = parameter->getChildValue("ParameterValue");
            EXPECT_EQ(value, jovString(c.value)) << c.name;
        }
    }
    // The stocking, the spawning and the stage change all acted.
    EXPECT_GT(world.count(fish), 10);
}

TEST_F(SalmonPack, NamesMatchExactlyAndUnknownOnesAreReported)
{
    AlertLog alerts;
    EXPECT_EQ(PopulationRule::makePopulationRule("salmon reproduction", "x", &world.model, fish), nullptr);
    ASSERT_EQ(AlertLog::lines().size(), 1u);
    EXPECT_TRUE(AlertLog::lines()[0].Contains("salmon reproduction"));
    EXPECT_EQ(BehaviorRule::makeBehaviorRule("Migrate At Time ", "x", &world.model, fish, &errors), nullptr);
    EXPECT_EQ(errors.size(), 1u);
    EXPECT_EQ(ImmigrationRule::makeImmigrationRule("Salmon immigration", "x", &world.model, fish), nullptr);
    for (const char *name : {"Calc Realized Trait Vals", "Migrate At Time", "Change Stage At Time"}) {
        std::unique_ptr<BehaviorRule> rule(BehaviorRule::makeBehaviorRule(name, "nick", &world.model, fish, &errors));
        ASSERT_TRUE(rule) << name;
        EXPECT_EQ(rule->getRuleName(), jovString(name));
        EXPECT_EQ(rule->getName(), jovString("nick"));
    }
    std::unique_ptr<PopulationRule> spawn(PopulationRule::makePopulationRule("Salmon Reproduction", "s", &world.model, fish));
    EXPECT_TRUE(spawn);
    std::unique_ptr<ImmigrationRule> stock(ImmigrationRule::makeImmigrationRule("Salmon Immigration", "i", &world.model, fish));
    EXPECT_TRUE(stock);
}

std::string quantTrait(const char *name, const char *value = "0")
{
    return std::string("<Trait><TraitName>") + name + "</TraitName><QuantitativeTrait><DefaultValue>" + value +
           "</DefaultValue></QuantitativeTrait></Trait>";
}

TEST(SalmonModelFile, ASalmonRiverLoadsWritesBackAndRunsTwoHundredSteps)
{
    registerEngine();
    const std::string rect = "<SiteRect><MinPoint><X>0</X><Y>0</Y></MinPoint><MaxPoint><X>50</X><Y>50</Y></MaxPoint>"
                             "</SiteRect><CellSize>5</CellSize>";
    std::string text = "<ZylTumbalModel><ModelName>River</ModelName>";
    text += "<Site><SiteName>A</SiteName>" + rect + quantTrait("Temp", "12") + quantTrait("EggSum") +
            "<Trait><TraitName>Temps</TraitName><QuantitativeListTrait><ListSize>0</ListSize>"
            "</QuantitativeListTrait></Trait></Site>";
    text += "<Site><SiteName>Sea</SiteName>" + rect + "</Site>";
    text += "<Species><SpeciesName>Fish</SpeciesName><AgeTrait>true</AgeTrait>";
    for (const char *name : {"Size_A", "Size_R", "Size_Z", "Size_A_Temp_SA", "Size_A_Temp_SR", "Run_A", "Run_R",
                             "Run_Z", "FishID", "Eggs"})
        text += quantTrait(name);
    text += "<Trait><TraitName>Stage</TraitName><DiscreteTrait><TraitState>Egg</TraitState><TraitState>Juvenile"
            "</TraitState><TraitState>Smolt</TraitState><InitializationType>DefaultValue</InitializationType>"
            "<DefaultValue>Egg</DefaultValue></DiscreteTrait></Trait>";
    text += salmonSet(salmonTrait("Size", "10", "4", "0.5",
                                  salmonPlasticity("A", "Temp", "0.1", "0.04", "0.5", "Truncated_Linear", "5", "15")) +
                          "<Trait><Name paramid=\"runName\">Run</Name><InitialSiteMean_A><ParameterValue><Site>A</Site>"
                          "<Number>20</Number></ParameterValue></InitialSiteMean_A><PhenotypicVariance>9"
                          "</PhenotypicVariance><Heritability>0.3</Heritability></Trait>",
                      "None", "0.2", "0.1", "AllTraits");
    text += "<ImmigrationRule><RuleName>Salmon Immigration</RuleName><SiteName>A</SiteName>" +
            parameterXml("Number of immigrants", "30") + parameterXml("Multiple rivers", "true") +
            "<Parameter><ParameterName>Stage trait</ParameterName><SpeciesTraitParameterValue><SpeciesName>Fish"
            "</SpeciesName><TraitName>Stage</TraitName></SpeciesTraitParameterValue></Parameter></ImmigrationRule>";
    text += "<BehaviorRule><BehaviorRule><RuleName>Calc Realized Trait Vals</RuleName></BehaviorRule>"
            "<BehaviorRule><RuleName>Change Stage At Time</RuleName>" +
            std::string("<Parameter><ParameterName>Stage trait</ParameterName><SpeciesTraitParameterValue>"
                        "<SpeciesName>Fish</SpeciesName><TraitName>Stage</TraitName></SpeciesTraitParameterValue>"
                        "</Parameter>") +
            parameterXml("From stage", "Juvenile") + parameterXml("To stage", "Smolt") +
            parameterXml("Timestep", "5") + parameterXml("Timesteps per year", "26") +
            "</BehaviorRule><BehaviorRule><RuleName>Migrate At Time</RuleName>" +
            "<Parameter><ParameterName>Realized Trait</ParameterName><SpeciesTraitParameterValue><SpeciesName>Fish"
            "</SpeciesName><TraitName>Run_Z</TraitName></SpeciesTraitParameterValue></Parameter>" +
            parameterXml("Migrate from", "A") + parameterXml("Migrate to", "Sea") +
            parameterXml("Timesteps per year", "26") + "</BehaviorRule></BehaviorRule>";
    text += "<PopulationRule><RuleName>Salmon Reproduction</RuleName><SiteName>A</SiteName>" +
            parameterXml("Number of families per fish", "0.5") + parameterXml("Offspring per mating", "1") +
            parameterXml("Temperature list name", "Temps") +
            "<Parameter><ParameterName>Num eggs produced trait</ParameterName><SpeciesTraitParameterValue>"
            "<SpeciesName>Fish</SpeciesName><TraitName>Eggs</TraitName></SpeciesTraitParameterValue></Parameter>" +
            parameterXml("Num eggs accum trait name", "EggSum") +
            "<Timer><TimerName>Periodic</TimerName>" + parameterXml("First timestep", "20") +
            parameterXml("Timestep period", "26") + "</Timer></PopulationRule>";
    text += "</Species><ModelRule><RuleName>Move Individuals Between Sites</RuleName></ModelRule></ZylTumbalModel>";

    std::unique_ptr<jovXMLElement> root(jovXMLElement::createFromString(text.c_str(), false, false));
    ASSERT_TRUE(root);
    Model model;
    std::vector<jovString> errors;
    ASSERT_TRUE(model.loadModel(root.get(), &errors));
    EXPECT_TRUE(errors.empty()) << errors[0].toCString();
    auto *fish = static_cast<SpeciesImp *>(model.getSpecies("Fish"));
    SalmonMetaParameter *set = SalmonMetaParameter::of(fish);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->getColumnCount(), 3);
    EXPECT_EQ(model.getValueForId("runName"), set->getParameter("Phenotypic trait base name_1"));

    std::unique_ptr<jovXMLElement> written(model.makeXMLRepresentation());
    Model again;
    std::vector<jovString> againErrors;
    ASSERT_TRUE(again.loadModel(written.get(), &againErrors));
    std::unique_ptr<jovXMLElement> rewritten(again.makeXMLRepresentation());
    EXPECT_EQ(rewritten->toJovString(), written->toJovString());
    ASSERT_NE(written->getFirstChild("Species")->getFirstChild("SalmonTraitParameters"), nullptr);

    // Fish are stocked at step 0, realise their traits, become smolts, leave
    // for the sea at their own step of the year and spawn; spawners queued to
    // leave that die spawning stay behind.
    jovRandom::initRandSeed(2024);
    model.doStep();
    SimulationSite *stocked = model.getModelSite("A")->getSimulationSite();
    ASSERT_NE(stocked->getIndividuals(fish), nullptr);
    EXPECT_EQ(stocked->getIndividuals(fish)->size(), 30u);
    for (Individual *one : *stocked->getIndividuals(fish)) {
        EXPECT_TRUE(std::isfinite(one->getQuantTraitValue("Run_A")));
        EXPECT_NE(one->getQuantTraitValue("Size_Z"), 0.0f);
    }
    for (int step = 1; step < 200; ++step)
        model.doStep();
    EXPECT_GE(model.getGlobalTimestep(), 200);
    SimulationSite *river = model.getModelSite("A")->getSimulationSite();
    SimulationSite *sea = model.getModelSite("Sea")->getSimulationSite();
    ASSERT_TRUE(river && sea);
    const auto count = [&](SimulationSite *site) {
        std::list<Individual *> *list = site->getIndividuals(fish);
        return list ? list->size() : size_t(0);
    };
    EXPECT_GT(count(river) + count(sea), 0u);

    // Removing the species takes its parameter set out of the model.
    EXPECT_TRUE(model.removeSpecies("Fish"));
    model.reset();
    EXPECT_EQ(model.getValueForId("runName"), nullptr);
}

} // namespace

} // namespace salmon_pack_test
