// Statistic scatter renderers on the demo lab's pond model: the real engine's
// statistics pulled after each step, repeated steps, pairing by position,
// keyed vectors, statistics that are skipped, and statistics released from
// the model with their renderer.
#include "JovStringPrinting.h"

#include "jovTools/stat/jovFloatData.h"
#include "jovTools/stat/jovFloatDataSet.h"
#include "jovTools/stat/jovFloatDataSetGroup.h"
#include "jovTools/ui/graph/jovAxisRenderers.h"
#include "jovTools/ui/graph/jovGraph.h"
#include "jovTools/ui/graph/jovStatScatterGraphRenderer.h"
#include "jovTools/ui/jovGraphicsTool.h"
#include "jovTools/values/jovDataHolder.h"
#include "jovTools/values/jovValue.h"
#include "jovTools/xml/jovXMLElement.h"
#include "model/core/EngineRegistration.h"
#include "model/core/Model.h"
#include "model/core/SimulationDataInterfaces.h"
#include "model/core/SimulationSite.h"
#include "model/core/Species.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using jovTools::jovStatScatterGraphRenderer;
using jovTools::jovString;

namespace {

// A graph bound to a model, as the lab's graph is: statistic scatter
// renderers of the type "scatter-stat" load from the model.
class ModelGraph : public jovTools::jovGraph
{
public:
    // The graph keeps a plain pointer to the model and does not delete it, so the model has to
    // outlive the graph. Null is accepted: getStatLoader() then hands out a null loader.
    ModelGraph(jovTools::jovGraphicsTool *tool, ZylModel::Model *model)
        : jovGraph(nullptr, tool, nullptr), mModel(model)
    {
    }
    jovTools::jovStatLoader *getStatLoader() override { return mModel; }
    // graphWith() writes the type as "Scatter-Stat", which has to count as a match for the
    // lower-case text here, or the fixture finds no renderer. Null means that this class has
    // nothing to offer for the type.
    jovTools::jovGraphRenderer *createRenderer(jovString type, jovTools::jovXMLElement *element) override
    {
        if (type == "scatter-stat")
            return new jovStatScatterGraphRenderer(this, element, getStatLoader());
        return nullptr;
    }

private:
    ZylModel::Model *mModel;
};

// Leaving the species empty drops both parameters, so statElement("CURRENT_TIME") gives
// <Stat><StatisticID>CURRENT_TIME</StatisticID></Stat>. The name is the element's tag, which lets
// a test write "SimStat" instead. The texts go in unescaped, so they must not hold XML markup.
std::string statElement(const std::string &id, const std::string &species = "", const char *name = "Stat")
{
    std::string text = std::string("<") + name + "><StatisticID>" + id + "</StatisticID>";
    if (!species.empty())
        text += "<Parameter><ParameterName>Site</ParameterName><ParameterValue>Pond</ParameterValue></Parameter>"
                "<Parameter><ParameterName>Species</ParameterName><ParameterValue>"
                + species + "</ParameterValue></Parameter>";
    return text + "</" + name + ">";
}

// The same trait of the same species serves for x and for y, so the two series have to come out
// equal and a test can compare them without knowing the energies.
std::string energyStat()
{
    const std::string trait = "<SpeciesTraitParameterValue><SpeciesName>Snail</SpeciesName><TraitName>Energy"
                              "</TraitName></SpeciesTraitParameterValue>";
    return "<Stat><StatisticID>TRAIT_VS_TRAIT</StatisticID>"
           "<Parameter><ParameterName>Site</ParameterName><ParameterValue>Pond</ParameterValue></Parameter>"
           "<Parameter><ParameterName>Species</ParameterName><ParameterValue>Snail</ParameterValue></Parameter>"
           "<Parameter><ParameterName>Trait for x</ParameterName>"
           + trait + "</Parameter><Parameter><ParameterName>Trait for y</ParameterName>" + trait
           + "</Parameter></Stat>";
}

class StatScatter : public ::testing::Test
{
protected:
    // GoogleTest makes a new fixture for each test, so each one starts from a freshly loaded
    // model. The engine is registered before the load. A failed load is recorded with EXPECT
    // because the ASSERT macros cannot be used in a constructor.
    StatScatter()
    {
        ZylModel::registerEngine();
        std::vector<jovString> errors;
        EXPECT_TRUE(model.loadModel(jovString(VORNIK_SOURCE_DIR "/labs/duckweed_pond/model.xml"), &errors));
    }

    // A graph with one statistic scatter renderer holding the statistics.
    std::unique_ptr<ModelGraph> graphWith(const std::string &stats)
    {
        // Each call points the fixture's renderer at the newest graph, and series() reads from
        // there. The graph owns the renderer, so neither may be used once that graph is destroyed.
        auto graph = std::make_unique<ModelGraph>(&tool, &model);
        std::unique_ptr<jovTools::jovXMLElement> element(jovTools::jovXMLElement::createFromString(
            jovString(("<Graph><ScreenRect><MinX>0</MinX><MinY>0</MinY><Width>300</Width><Height>200</Height>"
                       "</ScreenRect><PlotBounds><MinX>0</MinX><MaxX>20</MaxX><MinY>0</MinY><MaxY>300</MaxY>"
                       "</PlotBounds><StatRenderer><Type>Scatter-Stat</Type>"
                       + stats + "</StatRenderer></Graph>")
                          .c_str()),
            false, false));
        graph->configureWithXML(element.get());
        const auto &renderers = graph->getGraphRenderers();
        // An empty list and a front renderer of another class both end as null. The check records
        // this without stopping the test, since a function that returns a value cannot use ASSERT.
        renderer = renderers.empty() ? nullptr : dynamic_cast<jovStatScatterGraphRenderer *>(renderers.front());
        EXPECT_NE(renderer, nullptr);
        return graph;
    }

    // The demo lab's population graph, as its interface describes it: in
    // the page column of the main panel.
    std::unique_ptr<ModelGraph> demoGraph()
    {
        // The parsed file is kept in the fixture because the description found below is a pointer
        // into its tree.
        demoInterface.reset(jovTools::jovXMLElement::createFromFile(
            jovString(VORNIK_SOURCE_DIR "/labs/duckweed_pond/interface.xml")));
        jovTools::jovXMLElement *description =
            demoInterface ? demoInterface->getFirstChildFromPath("InterfacePanel:InterfacePanel:Graph") : nullptr;
        EXPECT_NE(description, nullptr);
        if (!description)
            return nullptr;
        auto graph = std::make_unique<ModelGraph>(&tool, &model);
        // The member renderer is not set here, so series() says nothing about this graph; tests
        // look its renderers up by id.
        graph->configureWithXML(description);
        return graph;
    }

    // The processing flag is raised just for the length of doStep(). Tests call the graph's
    // onStep() after this returns, so the statistics are pulled from a finished step.
    void step()
    {
        model.setIsProcessingStep(true);
        model.doStep();
        model.setIsProcessingStep(false);
    }

    // Counts the individuals in the model directly, which gives the tests an expected value that
    // does not pass through the statistics. A null list counts as 0.
    int population(const char *speciesName)
    {
        ZylModel::SimulationSite *site = model.getVisibleSimulationData()->getSimulationSite("Pond");
        std::list<ZylModel::Individual *> *individuals = site->getIndividuals(model.getSpecies(speciesName));
        return individuals ? int(individuals->size()) : 0;
    }

    // Index 0 is the x series and 1 the y series of a data set. A missing collection, set or
    // vector gives an empty result, just as an empty series does. The values are returned as a
    // copy, so a series taken after one step does not change with the next.
    std::vector<float> series(int set, int index)
    {
        jovTools::jovFloatDataSetGroup *collection = renderer->getActiveDataSetCollection();
        if (!collection || int(collection->size()) <= set)
            return {};
        jovTools::jovFloatData *values = (*collection)[size_t(set)]->getFloatVector(index, false);
        return values ? values->getDataValues() : std::vector<float>();
    }

    // Members are destroyed in reverse order and after the test body's locals, so the tool and the
    // model are still there when a test's graphs go.
    jovTools::jovGraphicsTool tool;
    ZylModel::Model model;
    jovStatScatterGraphRenderer *renderer = nullptr;
    std::unique_ptr<jovTools::jovXMLElement> demoInterface;
};

} // namespace

TEST_F(StatScatter, EachStepAddsOnePointOfTimeAndPopulation)
{
    // The first statistic becomes the x series and the second the y series of data set 0.
    auto graph = graphWith(statElement("CURRENT_TIME") + statElement("POP_SIZE", "Duckweed"));
    std::vector<float> times, sizes;
    for (int i = 0; i < 4; ++i) {
        step();
        graph->onStep(model.getGlobalTimestep());
        times.push_back(float(model.getGlobalTimestep()));
        sizes.push_back(float(population("Duckweed")));
    }
    EXPECT_EQ(series(0, 0), times);
    EXPECT_EQ(series(0, 1), sizes);
    EXPECT_GT(sizes.back(), 0);
    EXPECT_EQ(renderer->getPlottedPoints().size(), 4u) << "recalculated after each step";

    // The same step again replaces its point; a negative step adds nothing.
    step();
    // The model has gone one step further, but the graph is given the number of the step before.
    // The count therefore stays at 4 and the last size becomes the new population, while the last
    // time keeps the repeated step's number.
    graph->onStep(model.getGlobalTimestep() - 1);
    EXPECT_EQ(series(0, 1).size(), 4u);
    EXPECT_EQ(series(0, 1).back(), float(population("Duckweed")));
    EXPECT_EQ(series(0, 0).back(), times.back());
    renderer->updateDataSets(-1);
    EXPECT_EQ(series(0, 1).size(), 4u);

    // A reset starts a new run.
    for (jovTools::jovGraphRenderer *each : graph->getGraphRenderers())
        each->onReset();
    // Without the reset this step would have joined the four points already there; now it stands
    // alone.
    graph->onStep(model.getGlobalTimestep());
    EXPECT_EQ(series(0, 0).size(), 1u);
}

TEST_F(StatScatter, StatisticsPairByPositionAndSkipWhatTheyCannotPlot)
{
    // Three statistics: data set 1 gets only its x series; only "Stat" is read
    // when both kinds are there.
    auto graph = graphWith(statElement("CURRENT_TIME") + statElement("POP_SIZE", "Duckweed")
                           + statElement("POP_SIZE", "Snail") + statElement("POP_SIZE", "Snail", "SimStat"));
    // Four elements were given, and the "SimStat" one is left out. Position 0 and 1 fill x and y
    // of set 0, and position 2 fills x of set 1, whose y has no partner.
    EXPECT_EQ(renderer->getStatistics().size(), 3u);
    step();
    graph->onStep(model.getGlobalTimestep());
    EXPECT_EQ(series(1, 0), std::vector<float>{float(population("Snail"))});
    EXPECT_TRUE(series(1, 1).empty());
    EXPECT_EQ(series(0, 0).size(), 1u);

    // An unknown statistic keeps its place; a histogram (a vector) is skipped.
    auto gaps = graphWith(statElement("NO_SUCH_STAT") + statElement("POP_SIZE", "Snail")
                          + statElement("TRAIT_HISTOGRAM", "Snail") + statElement("CURRENT_TIME"));
    // Position decides the place even where nothing can be plotted: the unknown statistic is x of
    // set 0, the snails y of set 0, the histogram x of set 1 and the time y of set 1. The size has
    // to hold before element 0 is read.
    ASSERT_EQ(renderer->getStatistics().size(), 4u);
    EXPECT_EQ(renderer->getStatistics()[0], nullptr);
    gaps->onStep(model.getGlobalTimestep());
    EXPECT_TRUE(series(0, 0).empty());
    EXPECT_EQ(series(0, 1).size(), 1u);
    EXPECT_TRUE(series(1, 0).empty());
    EXPECT_EQ(series(1, 1), std::vector<float>{float(model.getGlobalTimestep())});
    // Neither set has both an x and a y value, so no point can be formed.
    EXPECT_TRUE(renderer->getPlottedPoints().empty());

    // Only "SimStat" elements are read when there is no "Stat".
    auto simStats = graphWith(statElement("CURRENT_TIME", "", "SimStat"));
    EXPECT_EQ(renderer->getStatistics().size(), 1u);
}

TEST_F(StatScatter, KeyedVectorsReplaceTheirDataSetEachStep)
{
    auto graph = graphWith(energyStat());
    // Old values are planted, seven for x and one for y. Had the step appended to them, the x
    // series would be seven longer than the snail population.
    renderer->setData("x:100,200,300,400,500,600,700;y:1");
    step();
    graph->onStep(model.getGlobalTimestep());
    const std::vector<float> energies = series(0, 0);
    EXPECT_EQ(int(energies.size()), population("Snail"));
    EXPECT_EQ(series(0, 1), energies);
    EXPECT_GT(energies.size(), 0u);
    step();
    graph->onStep(model.getGlobalTimestep());
    // After a second step the length is again one population, not the sum of two.
    EXPECT_EQ(int(series(0, 0).size()), population("Snail"));
}

TEST_F(StatScatter, StatisticsLeaveTheModelWithTheirRenderer)
{
    // The count is taken relative to what the loaded model already has, so the test does not
    // depend on the lab's own parameters.
    const size_t owners = model.getParameterOwners().size();
    {
        // Two statistics add two owners to the model. The inner scope destroys the graph and its
        // renderer, after which the count must be back where it began.
        auto graph = graphWith(statElement("CURRENT_TIME") + statElement("POP_SIZE", "Snail"));
        EXPECT_EQ(model.getParameterOwners().size(), owners + 2);
    }
    EXPECT_EQ(model.getParameterOwners().size(), owners);

    // Without a loader no statistics are made, and steps add nothing.
    jovTools::jovGraphicsTool otherTool;
    ModelGraph bare(&otherTool, nullptr);
    std::unique_ptr<jovTools::jovXMLElement> element(jovTools::jovXMLElement::createFromString(
        jovString(("<R>" + statElement("CURRENT_TIME") + "</R>").c_str()), false, false));
    // This renderer lives on the stack and is not handed to the graph. It is declared last, so it
    // is destroyed before the element and the graph it was built from.
    jovStatScatterGraphRenderer unloaded(&bare, element.get(), nullptr);
    EXPECT_TRUE(unloaded.getStatistics().empty());
    unloaded.onStep(3);
    EXPECT_EQ(unloaded.getDataSet(0, false)->getFloatVector(0, false)->getCount(), 0);
}

TEST_F(StatScatter, TheDemoLabsPopulationGraphPlotsBothSpecies)
{
    std::unique_ptr<ModelGraph> demo = demoGraph();
    ASSERT_NE(demo, nullptr);
    ModelGraph &graph = *demo;
    EXPECT_EQ(graph.getGraphRenderers().size(), 8u);

    for (int i = 0; i < 3; ++i) {
        step();
        graph.onStep(model.getGlobalTimestep());
    }
    const int day = model.getGlobalTimestep();
    struct Line
    {
        const char *id;
        const char *species;
    };
    // A renderer is fetched by its id and compared with the live count of its species. The check
    // for three values guards the reads at index 2, the last of the three steps.
    for (const Line &line : {Line{"DuckweedCount", "Duckweed"}, Line{"SnailCount", "Snail"}}) {
        auto *counts = dynamic_cast<jovStatScatterGraphRenderer *>(graph.getRendererById(line.id));
        ASSERT_NE(counts, nullptr) << line.id;
        jovTools::jovFloatDataSet *set = counts->getDataSet(0, false);
        ASSERT_EQ(set->getFloatVector(0, false)->getCount(), 3) << line.id;
        EXPECT_EQ(set->getFloatVector(0, false)->getValue(2), float(day)) << line.id;
        EXPECT_EQ(set->getFloatVector(1, false)->getValue(2), float(population(line.species))) << line.id;
        EXPECT_EQ(counts->getPlottedPoints().size(), 3u) << line.id;
    }
    // Its data holder and the clipboard show both.
    EXPECT_FALSE(graph.getData().IsEmpty());
    EXPECT_EQ(jovTools::jovDataHolder::getDataHolderValue("PopulationGraph"), graph.getData());
    const jovString clipboard = graph.getClipboardText();
    // The heading row ends at the first carriage return. Each line brings its own day column, so
    // "Day" appears twice, and a tab follows the last heading too.
    EXPECT_EQ(clipboard.BeforeFirst('\r'), jovString("Day\tDuckweed\tDay\tSnails\t"));
}

// A run longer than the axes first show, with more fronds than they first
// show: the axes grow, so the last day and the largest count stay in sight,
// and every tick of the grown axes is labelled with the value where it stands.
TEST_F(StatScatter, TheDemoLabsPopulationGraphKeepsEveryDayOfALongRunInSight)
{
    std::unique_ptr<ModelGraph> demo = demoGraph();
    ASSERT_NE(demo, nullptr);
    ModelGraph &graph = *demo;
    // The run below takes 130 steps, so it tests growth only if the x axis starts out shorter than
    // that.
    ASSERT_FLOAT_EQ(graph.getPlotBounds().maxPoint.x, 100.0f);

    // Fast growth: the pond's room holds far more fronds than the first y axis shows.
    float growth = 0.4f;
    jovTools::jovValue *parameter = model.getValueForId("DuckweedGrowth");
    ASSERT_NE(parameter, nullptr);
    // The value is passed by address together with the name of its type, so the variable must
    // really be a float.
    parameter->setValue(&growth, "float");
    int largest = 0;
    for (int day = 0; day < 130; ++day) {
        step();
        graph.onStep(model.getGlobalTimestep());
        // The peak is tracked over the whole run, because a population may have fallen again by
        // the last day.
        largest = std::max({largest, population("Duckweed"), population("Snail")});
    }
    ASSERT_GT(largest, 300) << "the counts outgrow the first y axis";
    const jovTools::jovRect bounds = graph.getPlotBounds();
    EXPECT_GE(bounds.maxPoint.x, float(model.getGlobalTimestep()));
    // A run that ends at step 130 may have an x axis of at most 195.
    EXPECT_LE(bounds.maxPoint.x, 1.5f * float(model.getGlobalTimestep())) << "grown as far as needed, not without end";
    EXPECT_GE(bounds.maxPoint.y, float(largest));
    EXPECT_FLOAT_EQ(bounds.minPoint.x, 0.0f);
    EXPECT_FLOAT_EQ(bounds.minPoint.y, 0.0f);
    int labelled = 0;
    // This loop variable hides the fixture's member of the same name.
    for (jovTools::jovGraphRenderer *renderer : graph.getGraphRenderers()) {
        auto *ticks = dynamic_cast<jovTools::jovTickMarkRenderer *>(renderer);
        if (!ticks)
            continue;
        // The tolerance follows the length of the tick's own axis: a span of 200 allows a
        // difference of 0.2 between the label and its place.
        const float span = ticks->isXAxis() ? bounds.width() : bounds.height();
        for (const jovTools::TickMarkData &tick : ticks->getTickMarks()) {
            if (tick.text.IsEmpty())
                continue;
            jovTools::jovPosition at = tick.textPosition;
            jovTools::jovPosition value;
            // The label's place on the screen is turned back into graph coordinates, so the text
            // is compared with where it is drawn and not with a stored tick value.
            graph.getGraphPointForClientPoint(at, value, nullptr, nullptr);
            const float stands = ticks->isXAxis() ? value.x : value.y;
            EXPECT_NEAR(tick.text.ToDouble(), stands, span * 1e-3) << "the tick at " << stands;
            ++labelled;
        }
    }
    // Ten labels must have been compared, so the loop cannot pass by finding none.
    EXPECT_EQ(labelled, 6 + 4);
}
