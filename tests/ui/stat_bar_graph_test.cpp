// Statistic bar graphs on the demo lab's pond model: one real engine
// statistic per bar, read after each step, statistics the loader cannot make
// and statistics of a type bars cannot show.
#include "JovStringPrinting.h"
#include "LabWindowTestSupport.h"

#include "jovTools/stat/jovFloatData.h"
#include "jovTools/stat/jovFloatDataSet.h"
#include "jovTools/ui/graph/jovBarRenderer.h"
#include "jovTools/ui/graph/jovGraph.h"
#include "jovTools/ui/jovGraphicsTool.h"
#include "jovTools/xml/jovXMLElement.h"
#include "model/core/EngineRegistration.h"
#include "model/core/Model.h"
#include "model/core/SimulationDataInterfaces.h"
#include "model/core/SimulationSite.h"
#include "model/core/Species.h"

#include <gtest/gtest.h>

#include <list>
#include <memory>
#include <string>

using jovTools::jovString;

namespace {

// The lab's graph supplies its model as the statistics loader.
class PondGraph : public jovTools::jovGraph
{
public:
    // The model is only pointed to, so it must outlive the graph; in these tests it belongs to the
    // fixture while the graph is local to the test body.
    PondGraph(jovTools::jovGraphicsTool *tool, ZylModel::Model *model)
        : jovGraph(nullptr, tool, nullptr), mModel(model)
    {
    }
    jovTools::jovStatLoader *getStatLoader() override { return mModel; }

private:
    ZylModel::Model *mModel;
};

// The site is fixed to Pond, the same one population() counts in, so the two numbers can be
// compared.
std::string populationStatXml(const std::string &species)
{
    return "<Stat><StatisticID>POP_SIZE</StatisticID><Parameter><ParameterName>Site</ParameterName>"
           "<ParameterValue>Pond</ParameterValue></Parameter><Parameter><ParameterName>Species</ParameterName>"
           "<ParameterValue>"
           + species + "</ParameterValue></Parameter></Stat>";
}

// A test builds a graph with graphWith(), advances the model with step(), passes the new timestep
// to the graph's onStep(), and then compares values() with population().
class StatBars : public ::testing::Test
{
protected:
    StatBars()
    {
        // The engine is registered before the model is loaded. The load is checked with EXPECT
        // because ASSERT returns from its function, which a constructor does not allow.
        ZylModel::registerEngine();
        std::vector<jovString> errors;
        EXPECT_TRUE(model.loadModel(jovString(VORNIK_SOURCE_DIR "/labs/duckweed_pond/model.xml"), &errors));
    }

    // Sets renderer to the graph's first renderer, which the graph holds, so the caller must keep
    // the returned graph for as long as it uses renderer or values().
    std::unique_ptr<PondGraph> graphWith(const std::string &barSets)
    {
        auto graph = std::make_unique<PondGraph>(&tool, &model);
        std::unique_ptr<jovTools::jovXMLElement> element(jovTools::jovXMLElement::createFromString(
            jovString(("<Graph><ScreenRect><MinX>0</MinX><MinY>0</MinY><Width>300</Width><Height>200</Height>"
                       "</ScreenRect><PlotBounds><MinX>0</MinX><MaxX>3</MaxX><MinY>0</MinY><MaxY>300</MaxY>"
                       "</PlotBounds><BarRenderer><Type>Bar-Stat</Type>"
                       + barSets + "</BarRenderer></Graph>")
                          .c_str()),
            false, false));
        graph->configureWithXML(element.get());
        // An empty renderer list or one of another type both end as nullptr and fail the check
        // below, instead of calling front() on an empty container.
        renderer = graph->getGraphRenderers().empty()
                       ? nullptr
                       : dynamic_cast<jovTools::jovStatBarGraphRenderer *>(graph->getGraphRenderers().front());
        EXPECT_NE(renderer, nullptr);
        return graph;
    }

    // The model is marked as processing only while doStep() runs; the flag is cleared before the
    // graph reads its statistics.
    void step()
    {
        model.setIsProcessingStep(true);
        model.doStep();
        model.setIsProcessingStep(false);
    }

    // Counts the individuals directly in the site, without going through the statistic under test.
    // A null list counts as 0.
    float population(const char *speciesName)
    {
        ZylModel::SimulationSite *site = model.getVisibleSimulationData()->getSimulationSite("Pond");
        std::list<ZylModel::Individual *> *individuals = site->getIndividuals(model.getSpecies(speciesName));
        return individuals ? float(individuals->size()) : 0.0f;
    }

    // Each bar set is one series of data set 0, with a value per statistic. A missing data set or
    // series gives an empty vector, so a comparison fails rather than dereferencing null.
    std::vector<float> values(int set)
    {
        jovTools::jovFloatDataSet *data = renderer->getDataSet(0, false);
        jovTools::jovFloatData *series = data ? data->getFloatVector(set, false) : nullptr;
        return series ? series->getDataValues() : std::vector<float>();
    }

    jovTools::jovGraphicsTool tool;
    ZylModel::Model model;
    jovTools::jovStatBarGraphRenderer *renderer = nullptr;
};

} // namespace

TEST_F(StatBars, EachBarShowsItsStatisticAfterEveryStep)
{
    auto graph = graphWith("<BarSet><Bar><Label>Duckweed</Label>" + populationStatXml("Duckweed")
                           + "</Bar><Bar><Label>Snail</Label>" + populationStatXml("Snail")
                           + "</Bar></BarSet><BarSet><Bar><SimStat><StatisticID>CURRENT_TIME</StatisticID></SimStat>"
                             "</Bar></BarSet>");
    ASSERT_EQ(renderer->getStatistics().size(), 2u);
    for (int i = 0; i < 3; ++i) {
        step();
        // The statistics are read here, after the step, so population() below sees the same state
        // of the model.
        graph->onStep(model.getGlobalTimestep());
        EXPECT_EQ(values(0), (std::vector<float>{population("Duckweed"), population("Snail")}));
        ASSERT_EQ(values(1).size(), 1u);
    }
    // Without a positive count the height check below could pass with a bar of height 0.
    EXPECT_GT(values(0)[0], 0.0f);
    // The bars were laid out by the step: the duckweed bar's height follows
    // its count on 0..300 over a 180-pixel plot.
    const jovTools::jovRect bar = renderer->getBarSets()[0].bars[0].barRect;
    // As an example, a count of 150 is half of the 300 range and so gives a bar 90 pixels high.
    EXPECT_NEAR(bar.height(), 180.0f * values(0)[0] / 300.0f, 0.01);
    const std::vector<jovString> rows = renderer->getClipboardData();
    ASSERT_EQ(rows.size(), 5u);
    // Nine characters take in the eight letters of the label and the tab that ends it.
    EXPECT_EQ(rows[1].Left(9), jovString("Duckweed\t"));
}

TEST_F(StatBars, UnknownStatisticsLeaveNoEntryAndOtherTypesAreAlerted)
{
    // The log is opened before the graph is built, so it would also catch alerts from loading; the
    // single alert expected below shows that the unknown statistic raises none.
    labwindowtest::AlertLog alerts;
    auto graph = graphWith("<BarSet><Bar><Stat><StatisticID>NO_SUCH_STAT</StatisticID></Stat></Bar><Bar>"
                           + populationStatXml("Snail")
                           + "</Bar><Bar><Stat><StatisticID>TRAIT_HISTOGRAM</StatisticID></Stat></Bar></BarSet>");
    ASSERT_EQ(renderer->getStatistics().size(), 1u);
    // Three bars are configured but only two statistics remain, because NO_SUCH_STAT is dropped.
    // Values follow the statistics, not the bars, so the snail moves from index 1 to 0.
    ASSERT_EQ(renderer->getStatistics()[0].size(), 2u);
    step();
    graph->onStep(model.getGlobalTimestep());
    // The snail's count moves to the first bar; the histogram keeps its
    // place with 0 and raises its alert.
    EXPECT_EQ(values(0), (std::vector<float>{population("Snail"), 0.0f}));
    ASSERT_EQ(alerts.alerts.size(), 1u);
    EXPECT_NE(alerts.alerts[0].find("stat bar graphs must uses stats of type: SRT_FLOAT or SRT_INT"), std::string::npos);
}
