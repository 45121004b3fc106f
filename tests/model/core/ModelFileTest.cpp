// Model files: the file entry, the order and messages of loading, the writer's
// form, a written model read back, and the registries the loader edits.
#include "model/core/EngineRegistration.h"
#include "model/core/Environment.h"
#include "model/core/Model.h"
#include "model/core/ModelSite.h"
#include "model/organism/SpeciesImp.h"
#include "model/organism/Trait.h"
#include "model/param/ParameterOwnerImp.h"
#include "model/param/ScalarParameters.h"
#include "jovTools/values/jovValue.h"
#include "model/site/SimulationData.h"

#include "jovTools/spatial/jovRect.h"
#include "jovTools/xml/jovXMLElement.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace model_file_test {

using namespace ZylModel;
using jovTools::jovString;
using jovTools::jovXMLElement;

namespace {

// Drives the model's file reading and writing from short texts written out in each test. A text is
// parsed into an element tree, loaded into a fresh model, and the tests compare the return value,
// the exact messages and the state the model is left in. For the round trips the model writes its
// own tree, a second model loads that, and the two written texts must agree. Other tests edit the
// lists of sites, species and traits directly, and one uses files in a temporary folder. The
// fixture registers the engine before each test.
std::unique_ptr<jovXMLElement> parseModelText(const char *text)
{
    return std::unique_ptr<jovXMLElement>(jovXMLElement::createFromString(text, false, false));
}

// Loads the model text into the model; the messages in errors.
bool loadModelText(Model &model, const char *text, std::vector<jovString> &errors)
{
    std::unique_ptr<jovXMLElement> root = parseModelText(text);
    EXPECT_TRUE(root != nullptr);
    // The tree is freed when this returns, so what the tests read afterwards must have been taken
    // over by the model.
    return model.loadModel(root.get(), &errors);
}

// Looks for the exact text anywhere in the list, for tests where the order or the presence of
// other messages does not matter.
bool hasMessage(const std::vector<jovString> &errors, const jovString &message)
{
    return std::find(errors.begin(), errors.end(), message) != errors.end();
}

// Direct children only, in the order the element holds them, so a comparison also checks the order
// of writing.
std::vector<jovString> childNames(jovXMLElement *element)
{
    std::vector<jovString> names;
    for (jovXMLElement *child : element->getAllChildren())
        names.push_back(child->getName());
    return names;
}

// The caller owns the element that makeXMLRepresentation returns, so it is released here once its
// text has been taken. Comparing this text covers whatever the writer puts out, not only what a
// test names.
jovString writtenText(Model &model)
{
    std::unique_ptr<jovXMLElement> written(model.makeXMLRepresentation());
    return written->toJovString();
}

class ModelFile : public ::testing::Test
{
protected:
    // Runs before each test, so registerEngine has to bear being called repeatedly in one process.
    void SetUp() override { registerEngine(); }
};

} // namespace

TEST_F(ModelFile, ARootWithOnlyANameLoadsOneEmptyInitialisedRun)
{
    Model model;
    std::vector<jovString> errors;
    EXPECT_TRUE(loadModelText(model, "<ZylTumbalModel><ModelName>M</ModelName></ZylTumbalModel>", errors));
    EXPECT_TRUE(errors.empty());
    EXPECT_TRUE(model.getLastXMLLoadOk());
    EXPECT_EQ(model.getModelName(), "M");
    // Loading creates the run itself; the test does not call createSimulationData.
    ASSERT_NE(model.getVisibleSimulationData(), nullptr);
    EXPECT_EQ(model.getVisibleSimulationData()->getGlobalTimestep(), 0);
    EXPECT_EQ(model.getNumberOfModelSites(), 0);
    EXPECT_EQ(model.getSelectedModelSite(), nullptr);

    Model unnamed;
    std::vector<jovString> unnamedErrors;
    // A missing name ends the load before the settings are read. The text asks for sticky edges,
    // but the model still has reflecting ones and no run.
    EXPECT_FALSE(loadModelText(unnamed, "<ZylTumbalModel><EdgeType>sticky</EdgeType></ZylTumbalModel>",
                               unnamedErrors));
    EXPECT_EQ(unnamedErrors, std::vector<jovString>{"No model name"});
    EXPECT_EQ(unnamed.getEdgeType(), ReflectingEdge);
    EXPECT_EQ(unnamed.getVisibleSimulationData(), nullptr);

    Model empty;
    std::vector<jovString> emptyErrors;
    // An element that is present but empty is told apart from a missing one: the name is found and
    // then refused, which gives a different message.
    EXPECT_FALSE(loadModelText(empty, "<ZylTumbalModel><ModelName></ModelName></ZylTumbalModel>", emptyErrors));
    EXPECT_EQ(emptyErrors, std::vector<jovString>{"Could not set model name"});
}

TEST_F(ModelFile, SettingWordsAreReadWithoutCaseAndUnknownWordsAreOnlyReported)
{
    // The settings to put into the text, the value each should leave in the model, and the
    // messages in the order they should appear.
    struct Case
    {
        const char *settings;
        EdgeType edge;
        jovTools::IntegratorType integrator;
        ResetMode reset;
        SiteSimulationMode simulation;
        bool transplant;
        std::vector<jovString> messages;
    };
    // The first case mixes upper and lower case in known words. The second uses unknown words, and
    // the model keeps its defaults for them. "yes" for the transplant flag is simply read as false
    // and adds no message, which is why five settings give four messages.
    const Case cases[] = {
        {"<EdgeType>WrapAround</EdgeType><IntegratorType>discretetime</IntegratorType>"
         "<ResetMode>ReloadSimData</ResetMode><SiteSimulationType>markedsites</SiteSimulationType>"
         "<TransplantToEmpty>True</TransplantToEmpty>",
         WraparoundEdge, jovTools::DiscreteTime, ReloadSimDataReset, SimulateMarkedSites, true, {}},
        {"<EdgeType>wrap</EdgeType><IntegratorType>Euler</IntegratorType><ResetMode>all</ResetMode>"
         "<SiteSimulationType>some</SiteSimulationType><TransplantToEmpty>yes</TransplantToEmpty>",
         ReflectingEdge, jovTools::CashKarp, AllSitesReset, SimulateAllSites, false,
         {"Edge type not recognized", "Integrator type not recognized", "Reset mode not recognized",
          "Site simulation type not recognized"}},
    };
    for (const Case &c : cases) {
        Model model;
        std::vector<jovString> errors;
        const std::string text =
            std::string("<ZylTumbalModel><ModelName>M</ModelName>") + c.settings + "</ZylTumbalModel>";
        // An unknown word does not fail the load: both cases return true.
        EXPECT_TRUE(loadModelText(model, text.c_str(), errors)) << c.settings;
        EXPECT_EQ(errors, c.messages);
        EXPECT_EQ(model.getEdgeType(), c.edge);
        EXPECT_EQ(model.getIntegratorType(), c.integrator);
        EXPECT_EQ(model.getResetMode(), c.reset);
        EXPECT_EQ(model.getSiteSimulationMode(), c.simulation);
        EXPECT_EQ(model.getTransplantToEmptySitesOnly(), c.transplant);
    }
}

TEST_F(ModelFile, AFailedSiteFailsOnlyItselfAndTheRestStillLoads)
{
    Model model;
    std::vector<jovString> errors;
    // The second N is a duplicate, Bad has its smallest x of 9 above its largest of 1, and Huge
    // reaches to 1e30, so none of the three is created. Odd has an incomplete rectangle, which is
    // reported, but the site is still added. The last site has no name. That leaves N and Odd.
    const bool loaded = loadModelText(model,
                                      "<ZylTumbalModel><ModelName>M</ModelName>"
                                      "<Site><SiteName>N</SiteName></Site>"
                                      "<Site><SiteName>N</SiteName></Site>"
                                      "<Site><SiteName>Bad</SiteName><SiteRect><MinPoint><X>9</X><Y>0</Y></MinPoint>"
                                      "<MaxPoint><X>1</X><Y>5</Y></MaxPoint></SiteRect></Site>"
                                      "<Site><SiteName>Huge</SiteName><SiteRect><MinPoint><X>0</X><Y>0</Y>"
                                      "</MinPoint><MaxPoint><X>1e30</X><Y>1</Y></MaxPoint></SiteRect></Site>"
                                      "<Site><SiteName>Odd</SiteName><SiteRect><MinPoint><X>0</X></MinPoint>"
                                      "</SiteRect></Site>"
                                      "<Site><Cooler>true</Cooler></Site>"
                                      "<Species><SpeciesName>Ant</SpeciesName></Species>"
                                      "</ZylTumbalModel>",
                                      errors);
    EXPECT_FALSE(loaded);
    EXPECT_FALSE(model.getLastXMLLoadOk());
    EXPECT_EQ(errors, (std::vector<jovString>{"Site creation error for N", "Site creation error for Bad",
                                               "Site creation error for Huge", "Improper site rect for Odd",
                                               "One of the sites was not given a name"}));
    ASSERT_EQ(model.getNumberOfModelSites(), 2);
    EXPECT_EQ(model.getAllModelSites()[1]->getName(), "Odd");
    // Odd fell back to the default bounds, since its own rectangle could not be used.
    EXPECT_EQ(model.getAllModelSites()[1]->getLandscapeBounds().maxPoint.x, 50.0f);
    // The text selects no site, and the first one added is the one selected.
    EXPECT_EQ(model.getSelectedModelSite(), model.getModelSite("N"));
    // The species comes after the failed sites in the text, so finding it shows that the load went
    // on past them.
    EXPECT_NE(model.getSpecies("Ant"), nullptr);
    EXPECT_NE(model.getVisibleSimulationData(), nullptr);
}

TEST_F(ModelFile, EnvironmentsNeedTheirWordsAndKeepTheirLayerTypeThroughARoundTrip)
{
    Model model;
    std::vector<jovString> errors;
    // The return value is left alone here, because the messages below already show which
    // environments were refused.
    loadModelText(model,
                  "<ZylTumbalModel><ModelName>M</ModelName><Site><SiteName>S</SiteName></Site>"
                  "<Environment><EnvironmentName>Soil</EnvironmentName><VariableType>Discrete</VariableType>"
                  "<LayerType>object</LayerType><DefaultState>wet</DefaultState><State>wet</State></Environment>"
                  "<Environment><EnvironmentName>Heat</EnvironmentName><VariableType>quantitative</VariableType>"
                  "<LayerType>GRID</LayerType><CellSize>2</CellSize></Environment>"
                  "<Environment><EnvironmentName>A</EnvironmentName><VariableType>gas</VariableType></Environment>"
                  "<Environment><EnvironmentName>B</EnvironmentName><VariableType>discrete</VariableType>"
                  "</Environment>"
                  "<Environment><EnvironmentName>C</EnvironmentName><VariableType>discrete</VariableType>"
                  "<LayerType>cloud</LayerType></Environment>"
                  "<Environment><VariableType>discrete</VariableType></Environment>"
                  "<Environment><EnvironmentName>Dust</EnvironmentName><VariableType>quantitative</VariableType>"
                  "<LayerType>grid</LayerType><CellSize>0.00001</CellSize></Environment>"
                  "</ZylTumbalModel>",
                  errors);
    EXPECT_TRUE(hasMessage(errors, "Variable type not recognized for environment A"));
    EXPECT_TRUE(hasMessage(errors, "Layer type not specified for environment B"));
    // An unknown layer word is reported with the variable type message, although the variable type
    // of C is valid. A missing layer type, as in B, has its own message.
    EXPECT_TRUE(hasMessage(errors, "Variable type not recognized for environment C"));
    EXPECT_TRUE(hasMessage(errors, "One of the environments was not given a name"));
    // A grid of billions of cells over the site is refused, not allocated.
    EXPECT_TRUE(hasMessage(errors, "Environment creation error for Dust"));
    // Soil and Heat remain; Soil is the one object layer.
    ASSERT_EQ(model.getNumberOfEnvironments(), 2);
    EXPECT_EQ(model.getEnvironments(ObjectLayer).size(), 1u);

    std::unique_ptr<jovXMLElement> written(model.makeXMLRepresentation());
    Model again;
    std::vector<jovString> againErrors;
    // The written tree is loaded directly, without going through text. It must load without a
    // failure, so the refused environments must have left nothing behind in it.
    EXPECT_TRUE(again.loadModel(written.get(), &againErrors)) << (againErrors.empty() ? std::string() : againErrors[0].toQString().toStdString());
    ASSERT_NE(again.getEnvironment("Soil"), nullptr);
    EXPECT_EQ(again.getEnvironment("Soil")->getLayerType(), ObjectLayer);
    EXPECT_EQ(again.getEnvironment("Heat")->getLayerType(), GridLayer);
    // Writing the second model must give the same text as the first, so nothing is lost or added
    // by a further round.
    EXPECT_EQ(writtenText(again), written->toJovString());
}

TEST_F(ModelFile, TheWriterStartsWithTheSettingsInTheirOrder)
{
    // Nothing has been loaded or added, so what is written is the defaults. With no traits, sites
    // or species the settings are the whole content.
    Model model;
    std::unique_ptr<jovXMLElement> written(model.makeXMLRepresentation());
    EXPECT_EQ(written->getName(), "ZylTumbalModel");
    EXPECT_EQ(childNames(written.get()),
              (std::vector<jovString>{"ModelName", "EdgeType", "IntegratorType", "ResetMode", "SiteSimulationType",
                                      "TransplantToEmpty", "ConstructingTree"}));
    EXPECT_EQ(written->getChildValue("EdgeType"), "reflecting");
    EXPECT_EQ(written->getChildValue("IntegratorType"), "CashKarp");
    EXPECT_EQ(written->getChildValue("ResetMode"), "allsites");
    EXPECT_EQ(written->getChildValue("ConstructingTree"), "false");
}

TEST_F(ModelFile, AWrittenModelReadsBackEqual)
{
    // The settings differ from the defaults, for example sticky instead of reflecting edges, so a
    // value that the writer or the loader dropped would show in the checks below.
    const char *text =
        "<ZylTumbalModel><ModelName>Valley</ModelName><EdgeType>sticky</EdgeType>"
        "<IntegratorType>RungaKutta</IntegratorType><ResetMode>selectedsite</ResetMode>"
        "<SiteSimulationType>selectedsite</SiteSimulationType><TransplantToEmpty>true</TransplantToEmpty>"
        "<ConstructingTree>true</ConstructingTree>"
        "<Trait><TraitName>Rain</TraitName><QuantitativeTrait><DefaultValue>3</DefaultValue></QuantitativeTrait>"
        "</Trait>"
        "<Site><SiteName>West</SiteName><SiteRect><MinPoint><X>0</X><Y>0</Y></MinPoint><MaxPoint><X>20</X>"
        "<Y>10</Y></MaxPoint></SiteRect><CellSize>0.5</CellSize></Site>"
        "<Site><SiteName>East</SiteName></Site><SelectedSite>East</SelectedSite>"
        "<Species><SpeciesName>Vole</SpeciesName><MinOffspring>1</MinOffspring><MaxOffspring>4</MaxOffspring>"
        "<TimestepsPerAgeUnit>12</TimestepsPerAgeUnit><AgeTrait>true</AgeTrait>"
        "<VariantTrait>true</VariantTrait><VariantCount>5</VariantCount>"
        "<RandomizeVariantNumbers>true</RandomizeVariantNumbers>"
        "<VelocityTrait>true</VelocityTrait><ForceTrait>true</ForceTrait>"
        "<Sequence><SequenceName>Seq</SequenceName><SequenceLength>4</SequenceLength>"
        "<InitialSequence>acgt</InitialSequence></Sequence>"
        "<Locus><LocusName>Coat</LocusName><AlleleCount>3</AlleleCount></Locus>"
        "<Chromosome><ChromosomeName>X</ChromosomeName><ChromosomeLength>10</ChromosomeLength>"
        "<CentromereLocation>5</CentromereLocation><SexChromosome>true</SexChromosome>"
        "<YChromosomeLength>6</YChromosomeLength><LocusOnChromosome><Location>2</Location><Locus>"
        "<LocusName>Eye</LocusName><OnYChromosome>false</OnYChromosome><AlleleCount>2</AlleleCount></Locus>"
        "</LocusOnChromosome></Chromosome>"
        "<Trait><TraitName>Home</TraitName><PositionTrait><TraitIsBounded>true</TraitIsBounded>"
        "<TraitMinXValue>0</TraitMinXValue><TraitMaxXValue>4</TraitMaxXValue><TraitMinYValue>1</TraitMinYValue>"
        "<TraitMaxYValue>3</TraitMaxYValue><DefaultValue><X>2</X><Y>2</Y></DefaultValue></PositionTrait></Trait>"
        "<Trait><TraitName>Friends</TraitName><IndividualTrait><Description>pals</Description>"
        "</IndividualTrait></Trait>"
        "<Trait><TraitName>Scores</TraitName><QuantitativeListTrait><ListSize>3</ListSize>"
        "</QuantitativeListTrait></Trait>"
        "</Species>"
        "<Environment><EnvironmentName>Soil</EnvironmentName><VariableType>discrete</VariableType>"
        "<LayerType>grid</LayerType><DefaultState>dry</DefaultState><State>dry</State><State>wet</State>"
        "</Environment>"
        "</ZylTumbalModel>";
    Model model;
    std::vector<jovString> errors;
    ASSERT_TRUE(loadModelText(model, text, errors)) << (errors.empty() ? std::string() : errors[0].toQString().toStdString());
    std::unique_ptr<jovXMLElement> first(model.makeXMLRepresentation());

    Model again;
    std::vector<jovString> againErrors;
    ASSERT_TRUE(again.loadModel(first.get(), &againErrors))
        << (againErrors.empty() ? std::string() : againErrors[0].toQString().toStdString());
    // The comparison is between two written texts, not with the text above, since the writer may
    // put out settings that the text leaves to their defaults.
    EXPECT_EQ(writtenText(again), first->toJovString());

    // From here the values are read from the second model, so each has been through a load, a
    // write and another load. This catches a value that was already lost in the first load, which
    // the text comparison alone would miss.
    EXPECT_EQ(again.getEdgeType(), StickyEdge);
    EXPECT_TRUE(again.getConstructingTree());
    // East is second in the list, so the selection comes from the file and not from the rule that
    // the first site is selected.
    EXPECT_EQ(again.getSelectedModelSite(), again.getModelSite("East"));
    EXPECT_EQ(again.getModelSite("West")->getIndivGridCellSize(), 0.5f);
    EXPECT_NE(again.getTrait("Rain"), nullptr);
    // The concrete type is needed for the getters below. The cast is unchecked, so the null test
    // on the next line covers a missing species but not a wrong type.
    auto *vole = static_cast<SpeciesImp *>(again.getSpecies("Vole"));
    ASSERT_NE(vole, nullptr);
    EXPECT_EQ(vole->getMinOffspring(), 1);
    EXPECT_EQ(vole->getMaxOffspring(), 4);
    EXPECT_EQ(vole->getTimestepsPerAgeUnit(), 12.0f);
    // Five variants are numbered from 0, so the highest number is 4.
    EXPECT_EQ(vole->getMaxVariantNumber(), 4);
    EXPECT_TRUE(vole->getRandomizeVariantNumbers());
    ASSERT_NE(vole->getChromosome("X"), nullptr);
    EXPECT_TRUE(vole->getChromosome("X")->isSexChromosome());
    // Eye was given inside the chromosome and Coat directly under the species, so each list holds
    // one locus. A locus filed in both places would make one of the counts wrong.
    EXPECT_EQ(vole->getChromosome("X")->getLoci().size(), 1u);
    EXPECT_EQ(vole->getUnlinkedLoci().size(), 1u);
    // The text declares no gender trait. The species has one all the same, and it must be the
    // first in the list of traits.
    ASSERT_NE(vole->getGenderTrait(), nullptr);
    EXPECT_EQ(vole->getGenderTrait()->getInitType(), 2);
    EXPECT_EQ(vole->getAllTraits().front(), vole->getGenderTrait());
    EXPECT_NE(vole->getVelocityTrait(), nullptr);
    EXPECT_NE(vole->getForceTrait(), nullptr);
    EXPECT_NE(vole->getTagTrait(), nullptr);
    EXPECT_NE(vole->getAgeTrait(), nullptr);
    ASSERT_NE(vole->getTrait("Home"), nullptr);
    // The cast relies on Home having been declared as a position trait in the text.
    EXPECT_TRUE(static_cast<PositionTrait *>(vole->getTrait("Home"))->getBounded());
    EXPECT_EQ(vole->getTrait("Scores")->getTraitType(), 4);
    EXPECT_EQ(static_cast<IndividualTrait *>(vole->getTrait("Friends"))->getDescription(), "pals");
    // Equal counts show that the traits a species makes for itself are not added a second time
    // when they are read back.
    EXPECT_EQ(vole->getNumberOfTraits(), model.getSpecies("Vole")->getNumberOfTraits());
}

TEST_F(ModelFile, EventsAndRulesOfUnknownKindsAreReportedAndTheRestLoads)
{
    Model model;
    std::vector<jovString> errors;
    // Each element has one thing wrong with it: an unknown species, an empty event name, an
    // unknown type word, an unknown site, two unknown rule names, and a succession with only one
    // of its two limits.
    const bool loaded = loadModelText(
        model,
        "<ZylTumbalModel><ModelName>M</ModelName><Species><SpeciesName>Ant</SpeciesName></Species>"
        "<EventPopulationRule><SpeciesName>Bee</SpeciesName><EventName>E1</EventName></EventPopulationRule>"
        "<EventPopulationRule><SpeciesName>Ant</SpeciesName><EventName></EventName></EventPopulationRule>"
        "<EventBehaviorRuleMF><EventName>F</EventName><Type>Think</Type></EventBehaviorRuleMF>"
        "<EventSiteRule><SiteName>Nowhere</SiteName><EventName>S</EventName></EventSiteRule>"
        "<ModelRule><RuleName>Weather</RuleName></ModelRule>"
        "<InitModelRule><RuleName>Seed</RuleName></InitModelRule>"
        "<Succession><MaxSettlers>2</MaxSettlers></Succession>"
        "</ZylTumbalModel>",
        errors);
    EXPECT_FALSE(loaded);
    // The messages follow the order of the elements. Seven elements give eight messages, because
    // the succession reports both the missing limit and its own failure. The wording for the two
    // population events speaks of behavior, so it has to be matched as it stands.
    EXPECT_EQ(errors, (std::vector<jovString>{
                          "No species given (or incorrect) for event behavior",
                          "No event name given for event behavior",
                          "Rule name for behavior event not known.",
                          "No site given (or incorrect) for event site rule",
                          "ModelRule 'Weather' is not a known rule.",
                          "Initialization model rule name not recognized: Seed",
                          "Succession without MaxSettlers or MaxGridSquareDensity",
                          "Succession creation error",
                      }));
    // The run is created even though the load as a whole answers false.
    EXPECT_NE(model.getVisibleSimulationData(), nullptr);
}

TEST_F(ModelFile, TheFileEntryFindsTheRootAndRunFilesStayInsideTheLab)
{
    QTemporaryDir lab;
    ASSERT_TRUE(lab.isValid());
    QDir(lab.path()).mkdir("exp");
    // An ASSERT returns from the function it stands in, here only the lambda, and needs that
    // function to return void. The file is closed when the QFile goes out of scope, so the content
    // is on disk before the next step reads it.
    const auto write = [](const QString &path, const QByteArray &bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    // Placed beside the lab folder so that the file really exists. Without it, the names that lead
    // there would be refused merely for not being found.
    write(QFileInfo(lab.path()).dir().filePath("outside.run"), "x");
    write(lab.path() + "/exp/wrapped.xml",
          "<Lab><ZylTumbalModel><ModelName>W</ModelName></ZylTumbalModel></Lab>");
    write(lab.path() + "/exp/case.xml", "<zyltumbalmodel><ModelName>W</ModelName></zyltumbalmodel>");

    Model wrapped;
    std::vector<jovString> errors;
    // The model element need not be the root of the file; here it sits one level down inside
    // another element.
    EXPECT_TRUE(wrapped.loadModel(jovString(lab.path() + "/exp/wrapped.xml"), &errors));
    EXPECT_EQ(wrapped.getModelName(), "W");

    Model missing;
    // The list is shared by the loads in this test, so the newest message has to be read from its
    // end.
    EXPECT_FALSE(missing.loadModel(jovString(lab.path() + "/exp/none.xml"), &errors));
    // The message names the file, so a user learns which one is missing.
    EXPECT_EQ(errors.back(), "Could not find or open model xml file " + jovString(lab.path() + "/exp/none.xml"));
    Model lower;
    // Element names are matched with their case, unlike the words of the settings, so no model is
    // found and the default name stays.
    EXPECT_FALSE(lower.loadModel(jovString(lab.path() + "/exp/case.xml"), &errors));
    EXPECT_EQ(lower.getModelName(), "ZylTumbal Model");

    // Names that leave the experiment and lab folders are refused before
    // any file is opened.
    Model model;
    model.setExpDir(jovString(lab.path() + "/exp"));
    write(lab.path() + "/exp/inside.run", "x");
    // An absolute path is refused even when it points to a file inside the experiment folder; the
    // same file is found by its bare name.
    EXPECT_TRUE(model.findSimulationDataFile(jovString(lab.path() + "/exp/inside.run")).IsEmpty());
    EXPECT_FALSE(model.findSimulationDataFile("inside.run").IsEmpty());
    // Seen from the lab folder, "../outside.run" and "exp/../../outside.run" reach the file
    // written above, and seen from exp, "../../outside.run" does. The empty name and a name with
    // no file behind it give an empty result as well.
    for (const char *name : {"../outside.run", "../../outside.run", "/etc/passwd", "exp/../../outside.run", "",
                             "none.run"})
        EXPECT_TRUE(model.findSimulationDataFile(name).IsEmpty()) << name;

    std::vector<jovString> runErrors;
    // The same refusal reached through a model file: the load answers false, yet a new run at
    // timestep 0 is created in place of the one that was not read.
    EXPECT_FALSE(loadModelText(model,
                               "<ZylTumbalModel><ModelName>M</ModelName>"
                               "<SimulationDataFile>../../outside.run</SimulationDataFile></ZylTumbalModel>",
                               runErrors));
    EXPECT_TRUE(hasMessage(runErrors, "Simulation data file read error"));
    ASSERT_NE(model.getVisibleSimulationData(), nullptr);
    EXPECT_EQ(model.getVisibleSimulationData()->getGlobalTimestep(), 0);
}

TEST_F(ModelFile, SitesAreAddedMovedRenamedAndRemovedAsTheRegistryKeepsThem)
{
    Model model;
    // An index of -1 adds at the end, and the model picks the name itself. The first site added
    // also becomes the selected one.
    ModelSite *first = model.addSite(-1);
    ModelSite *second = model.addSite(-1);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->getName(), "Site1");
    EXPECT_EQ(second->getName(), "Site2");
    EXPECT_EQ(model.getSelectedModelSite(), first);
    // Asking for a unique name adds no site; it gives the next free number after Site1 and Site2.
    EXPECT_EQ(model.getUniqueSiteName(), "Site3");

    // Renaming without a run renames the model site only.
    EXPECT_TRUE(model.changeSiteName("Site2", "C"));
    // Refused because another site has the name. The next two fail on an empty new name and on an
    // old name that does not exist.
    EXPECT_FALSE(model.changeSiteName("C", "Site1"));
    EXPECT_FALSE(model.changeSiteName("C", ""));
    EXPECT_FALSE(model.changeSiteName("Nope", "D"));
    jovTools::jovRect bounds(0, 5, 0, 5);
    // Index 0 puts the new site in front of the existing ones, giving A, Site1, C before the
    // rename below.
    EXPECT_NE(model.addSite("A", bounds, false, 0), nullptr);
    EXPECT_TRUE(model.changeSiteName("Site1", "B"));
    // [A, B, C]
    EXPECT_FALSE(model.changeSiteIndex(0, 0));
    EXPECT_FALSE(model.changeSiteIndex(0, 3));
    EXPECT_FALSE(model.changeSiteIndex(-1, 0));
    // The target is the position after the move: A is taken out, leaving B and C, and goes back in
    // at index 2.
    EXPECT_TRUE(model.changeSiteIndex(0, 2));
    std::vector<jovString> order;
    for (ModelSite *site : model.getAllModelSites())
        order.push_back(site->getName());
    EXPECT_EQ(order, (std::vector<jovString>{"B", "C", "A"}));
    // The same move by name, which restores A, B, C for the steps below.
    EXPECT_TRUE(model.changeSiteIndex("A", 0));

    // With a run in place, a rename has to reach the running site too, or a lookup by the new name
    // in the run would fail.
    model.createSimulationData(true);
    EXPECT_TRUE(model.changeSiteName("C", "D"));
    EXPECT_NE(model.getVisibleSimulationData()->getSimulationSite("D"), nullptr);
    // The selection belongs to the site and not to a position or name: Site1 was selected at the
    // start and still is, after being renamed to B and shifted by the moves.
    EXPECT_EQ(model.getSelectedModelSite()->getName(), "B");
    // Removing the selected site passes the selection to A, takes the site out of the run as well,
    // and marks the model as needing a reset.
    EXPECT_TRUE(model.removeSite("B", false));
    EXPECT_EQ(model.getSelectedModelSite()->getName(), "A");
    EXPECT_TRUE(model.getModelNeedsReset());
    EXPECT_EQ(model.getVisibleSimulationData()->getSimulationSite("B"), nullptr);
    EXPECT_FALSE(model.removeSite("B", false));
    // A is the name of a site, so there is no environment to remove under it.
    EXPECT_FALSE(model.removeEnvironment("A"));
}

TEST_F(ModelFile, SpeciesAreAddedOnceMovedRenamedAndRemoved)
{
    Model model;
    model.addSite(-1);
    model.createSimulationData(true);
    EXPECT_NE(model.addSpecies("Ant", -1), nullptr);
    // A name already in use gives null instead of a second species or the existing one.
    EXPECT_EQ(model.addSpecies("Ant", -1), nullptr);
    // The proposed name is Species1, and index 0 puts it before Ant.
    EXPECT_NE(model.addSpecies(model.getUniqueSpeciesName(), 0), nullptr);
    EXPECT_EQ(model.getAllSpecies().front()->getName(), "Species1");
    EXPECT_TRUE(model.changeSpeciesIndex("Ant", 0));
    // The name is taken by the species added above, so Ant keeps its own and can be renamed on the
    // next line.
    EXPECT_FALSE(model.changeSpeciesName("Ant", "Species1"));
    EXPECT_TRUE(model.changeSpeciesName("Ant", "Bee"));
    EXPECT_TRUE(model.modelHasSpecies("Bee"));
    EXPECT_TRUE(model.removeSpecies("Bee"));
    // The second removal finds nothing and says so. Species1 is the one species left.
    EXPECT_FALSE(model.removeSpecies("Bee"));
    EXPECT_EQ(model.getNumberOfSpecies(), 1);
    EXPECT_TRUE(model.getModelNeedsReset());
}

TEST_F(ModelFile, ParametersNamingALinkShareItsValueAndTheLinkIsWrittenOnce)
{
    std::string text = "<ZylTumbalModel><ModelName>M</ModelName>"
                       "<LinkedParameterValue><LinkName>g</LinkName><ParameterValue>7</ParameterValue>"
                       "</LinkedParameterValue>";
    // Three traits with a default value of 1 each name the link g, which was given the value 7
    // above.
    for (const char *name : {"A", "B", "C"})
        text += std::string("<Trait><TraitName>") + name +
                "</TraitName><QuantitativeTrait><DefaultValue>1</DefaultValue><Parameter><ParameterName>Default "
                "value</ParameterName><LinkParameterName>g</LinkParameterName></Parameter></QuantitativeTrait>"
                "</Trait>";
    // D names a link h for which the text gives no value.
    text += "<Trait><TraitName>D</TraitName><QuantitativeTrait><DefaultValue>1</DefaultValue><Parameter>"
            "<ParameterName>Default value</ParameterName><LinkParameterName>h</LinkParameterName></Parameter>"
            "</QuantitativeTrait></Trait></ZylTumbalModel>";
    Model model;
    std::vector<jovString> errors;
    loadModelText(model, text.c_str(), errors);
    std::vector<float> linked;
    for (ParameterOwnerImp *owner : model.getParameterOwners()) {
        for (jovTools::jovValue *parameter : owner->getParameters()) {
            // A linked parameter answers with the name of its link as its id, so this finds the
            // ones that share g. The cast relies on them being the default values of quantitative
            // traits.
            if (parameter->getId() == "g")
                linked.push_back(static_cast<FloatParameter *>(parameter)->getFloat());
        }
    }
    // The value of the link replaces the 1 that each trait gave for itself.
    EXPECT_EQ(linked, (std::vector<float>{7, 7, 7}));

    std::unique_ptr<jovXMLElement> written(model.makeXMLRepresentation());
    std::vector<jovString> links;
    for (jovXMLElement *link : written->getChildren("LinkedParameterValue"))
        links.push_back(link->getChildValue("LinkName") + "=" + link->getChildValue("ParameterValue"));
    // The link g is written once although three parameters use it. The link h had no value of its
    // own, so it takes the 1 from D's parameter.
    EXPECT_EQ(links, (std::vector<jovString>{"g=7", "h=1"}));
}

TEST_F(ModelFile, TheModelsOwnTraitsAnswerThroughTheModelInterface)
{
    Model model;
    std::vector<jovString> errors;
    ASSERT_TRUE(loadModelText(model,
                              "<ZylTumbalModel><ModelName>M</ModelName>"
                              "<Trait><TraitName>Rain</TraitName><QuantitativeTrait><DefaultValue>3</DefaultValue>"
                              "</QuantitativeTrait></Trait>"
                              "<Trait><TraitName>Sun</TraitName><QuantitativeTrait><DefaultValue>1</DefaultValue>"
                              "</QuantitativeTrait></Trait>"
                              "<Trait><TraitName>Wind</TraitName><QuantitativeTrait><DefaultValue>2</DefaultValue>"
                              "</QuantitativeTrait></Trait></ZylTumbalModel>",
                              errors));
    // The application reaches the model through its interfaces only.
    ConstructableModel *asModel = &model;
    // From here the edits go through the TraitOwner base, so they work only if the model overrides
    // its operations; checks through model itself then confirm that both see the same list.
    TraitOwner *owner = asModel;
    ASSERT_EQ(owner->getNumberOfTraits(), 3);
    EXPECT_TRUE(owner->hasTrait(model.getTrait("Sun")));

    // The traits are Rain, Sun, Wind. Moving Wind to the front gives Wind, Rain, Sun, and the move
    // by index below gives Rain, Sun, Wind.
    EXPECT_TRUE(owner->changeTraitIndex("Wind", 0));
    EXPECT_EQ(owner->getAllTraits().front()->getName(), "Wind");
    EXPECT_TRUE(owner->changeTraitIndex(0, 2));
    EXPECT_EQ(owner->getAllTraits().back()->getName(), "Wind");
    EXPECT_TRUE(owner->changeTraitName("Sun", "Light"));
    EXPECT_NE(model.getTrait("Light"), nullptr);

    owner->removeTrait("Rain");
    // With Rain gone, index 0 is the trait just renamed to Light, so Wind is what remains.
    owner->removeTrait(0);
    ASSERT_EQ(owner->getNumberOfTraits(), 1);
    EXPECT_EQ(model.getTrait("Wind"), owner->getAllTraits().front());
    // An unknown name and an index past the end are ignored without an exception, and the count
    // stays at one.
    owner->removeTrait("Nothing");
    owner->removeTrait(7);
    EXPECT_EQ(owner->getNumberOfTraits(), 1);

    std::unique_ptr<jovXMLElement> parent(jovXMLElement::createFromString("<Traits/>", false, false));
    ASSERT_TRUE(parent != nullptr);
    // The elements are added to a parent that the caller supplies and keeps; one trait is left, so
    // one child is expected.
    owner->addTraitXMLElements(parent.get());
    EXPECT_EQ(childNames(parent.get()), std::vector<jovString>{"Trait"});
    // The written model keeps the edits.
    const jovString text = writtenText(model);
    // Find gives -1 when the text does not occur, so the removed trait must be gone from the
    // written model and the kept one present.
    EXPECT_NE(text.Find("Wind"), -1);
    EXPECT_EQ(text.Find("Rain"), -1);
}

} // namespace model_file_test
