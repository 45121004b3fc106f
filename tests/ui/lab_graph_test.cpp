// The lab graph, its action renderer, the renderer factory and the
// statistic table, on the demo lab's pond model run by the real engine.
#include "LabWindowTestSupport.h"

#include "action/Action.h"
#include "action/ActionHost.h"
#include "action/UIActionPerformer.h"
#include "jovTools/base/jovGlobals.h"
#include "jovTools/ui/graph/jovFunctionRenderer.h"
#include "action/ActionManager.h"
#include "action/Commands.h"
#include "app/models/ModelManager.h"
#include "data/DataCommands.h"
#include "jovTools/base/jovMouse.h"
#include "jovTools/packets/jovDataPacket.h"
#include "jovTools/stat/jovFloatData.h"
#include "jovTools/stat/jovFloatDataSet.h"
#include "jovTools/stat/jovFloatDataSetGroup.h"
#include "jovTools/stat/jovStat.h"
#include "jovTools/stat/jovStatLoader.h"
#include "jovTools/events/Broadcaster.h"
#include "jovTools/ui/graph/jovAxisRenderers.h"
#include "jovTools/ui/graph/jovBarRenderer.h"
#include "jovTools/ui/graph/jovRescaleRenderer.h"
#include "jovTools/ui/graph/jovVectorFieldRenderer.h"
#include "jovTools/ui/graph/jovScatterGraphRenderer.h"
#include "jovTools/ui/graph/jovStatScatterGraphRenderer.h"
#include "jovTools/values/jovDataHolder.h"
#include "jovTools/values/jovProperty.h"
#include "model/core/EngineRegistration.h"
#include "model/core/Model.h"
#include "ui/RendererFactory.h"
#include "ui/StatTable.h"
#include "ui/graph/Graph.h"
#include "ui/graph/GraphRenderers.h"
#include "ui/graph/InteractiveGraph.h"
#include "ui/graph/LabGraphConnection.h"

#include <QImage>


using namespace labwindowtest;
using jovTools::jovPosition;
using vornik::Graph;
using vornik::StatTable;

namespace {

// CURRENT_TIME stands first, so it fills series 0 of a renderer and POP_SIZE fills series 1. The
// step test relies on this order when it reads series 0 as the times 1, 2, 3.
const char *const kPopulationStats =
    "<Stat><StatisticID>CURRENT_TIME</StatisticID></Stat>"
    "<Stat><StatisticID>POP_SIZE</StatisticID>"
    "<Parameter><ParameterName>Site</ParameterName><ParameterValue>Pond</ParameterValue></Parameter>"
    "<Parameter><ParameterName>Species</ParameterName><ParameterValue>Duckweed</ParameterValue></Parameter></Stat>";

// Builds the same POP_SIZE element for a species of the caller's choice. The name goes into the
// XML as it is, so it must not hold characters such as < or &.
std::string popStat(const char *species)
{
    return std::string("<Stat><StatisticID>POP_SIZE</StatisticID>"
                       "<Parameter><ParameterName>Site</ParameterName><ParameterValue>Pond</ParameterValue>"
                       "</Parameter><Parameter><ParameterName>Species</ParameterName><ParameterValue>")
           + species + "</ParameterValue></Parameter></Stat>";
}

// A statistic of one fixed float, for the formatting of values.
class FixedStat : public jovTools::jovStat
{
public:
    explicit FixedStat(float value) : mValue(value) {}
    // The declared type and the packet have to agree: the type says float, and
    // getCurrentDataValues adds one float under the default key. getData stays empty, so a
    // formatted 2.35 in a table entry can have come from the packet alone.
    jovTools::jovString getReturnType() override { return "SRT_FLOAT"; }
    jovTools::jovString getData() override { return jovTools::jovString(); }
    void setData(jovTools::jovString) override {}
    void getCurrentDataValues(jovTools::jovDataPacket &packet) override
    {
        packet.addData(mValue, jovTools::jovDataPacket::kDefaultKey);
    }

private:
    float mValue;
};

// Each test gets a freshly loaded pond model registered as "pond", which the ModelId of the graphs
// and tables below names. Widgets made through the helpers belong to views, so a test uses the
// returned raw pointers without deleting them, and they stay valid until TearDown.
class LabGraphTest : public ::testing::Test
{
protected:
    // The model is handed to the registry and stored in the field only after a successful load. If
    // the load fails, the assertion leaves SetUp early, the test body is skipped and TearDown
    // still runs, so TearDown must not use the model field.
    void SetUp() override
    {
        ZylModel::registerEngine();
        auto *loaded = new ZylModel::Model();
        std::vector<jovString> errors;
        ASSERT_TRUE(loaded->loadModel(jovString(VORNIK_SOURCE_DIR "/labs/duckweed_pond/model.xml"), &errors));
        registry.addModel("pond", loaded, true);
        model = loaded;
        vornik::installLabGraphs();
    }
    // The widgets go first, while the lab graph installation and the viewable list still exist.
    // The mouse mode is static and would otherwise carry over, for example "add_data_point" from
    // an interactive test into the next test.
    void TearDown() override
    {
        views.clear();
        vornik::uninstallLabGraphs();
        jovViewable::clearViewables();
        jovTools::jovMouse::setMode("");
    }

    // Makes a 300 by 200 graph whose borders leave a plot of 240 by 150 pixels: x from 50 to 290
    // and y from 10 to 160 in client pixels. The axes run 0 to 20 and 0 to 300, so one x unit is
    // 12 pixels and one pixel of height is 2 y units. The inner text is placed after the bounds
    // and must be well-formed XML.
    Graph *graph(const std::string &inner, const char *id = "G")
    {
        std::unique_ptr<jovXMLElement> element =
            xml(std::string("<Graph><ViewId>") + id + "</ViewId><ModelId>pond</ModelId>" + screenRect(0, 0, 300, 200)
                + "<PlotBorders><Left>50</Left><Right>10</Right><Top>10</Top><Bottom>40</Bottom></PlotBorders>"
                  "<PlotBounds><MinX>0</MinX><MaxX>20</MaxX><MinY>0</MinY><MaxY>300</MaxY></PlotBounds>"
                + inner + "</Graph>");
        auto *made = new Graph(nullptr, &tool, element.get());
        made->resize(300, 200);
        views.emplace_back(made);
        return made;
    }

    // The default height of 90 makes the row arithmetic easy to check: three entries share it as
    // 30 pixels each. The id is fixed to "T", which the action tests use as the id of a view that
    // exists but is no graph.
    StatTable *table(const std::string &inner, int width = 300, int height = 90)
    {
        std::unique_ptr<jovXMLElement> element = xml("<StatTable><ViewId>T</ViewId><ModelId>pond</ModelId>"
                                                     + screenRect(0, 0, width, height) + inner + "</StatTable>");
        auto *made = new StatTable(nullptr, &tool, element.get());
        made->resize(width, height);
        views.emplace_back(made);
        return made;
    }

    // The flag is up only around doStep, as it would be during a real step. It has to be down
    // again before updateDoStepper is called, because a graph or table does not read the model
    // while the flag is up. Views are not updated here; a test does that itself.
    void step()
    {
        model->setIsProcessingStep(true);
        model->doStep();
        model->setIsProcessingStep(false);
    }

    // Reads one series of the renderer's first data set, where index 0 is x and index 1 is y for
    // the scatter renderers. The result is empty for a renderer without data sets, for an empty
    // collection and for a missing series alike, so a test that must tell these apart needs a
    // further check.
    static std::vector<float> series(jovTools::jovGraphRenderer *renderer, int index)
    {
        auto *dataSets = dynamic_cast<jovTools::jovDataSetRenderer *>(renderer);
        jovTools::jovFloatDataSetGroup *collection = dataSets ? dataSets->getActiveDataSetCollection() : nullptr;
        if (!collection || collection->empty())
            return {};
        jovTools::jovFloatData *values = (*collection)[0]->getFloatVector(index, false);
        return values ? values->getDataValues() : std::vector<float>();
    }

    // Declared before views, so it is destroyed after them; the graphs and tables are built with
    // its address.
    jovTools::jovGraphicsTool tool;
    vornik::ModelManager registry;
    // A plain pointer to the model registered as "pond", for stepping it and for comparing
    // identities. It stays null when the load in SetUp fails.
    ZylModel::Model *model = nullptr;
    AlertLog alertLog;
    // Owns each widget made by the helpers. Several may share an id, such as the tables named "T",
    // since nothing is removed before TearDown.
    std::vector<std::unique_ptr<QWidget>> views;
};

// Counts the actions of one name while it lives, and gives the row back after.
class CountedCommand
{
public:
    // The earlier row is copied before the new one is added, because find gives a pointer into the
    // command table. The new handler captures this object, so the object must not be copied or
    // moved while its row is installed. The name is kept as a pointer and has to outlive the
    // object, which a string literal does.
    explicit CountedCommand(const char *name) : mName(name)
    {
        if (const vornik::Command *row = vornik::Commands::find(name))
            mSaved = *row;
        vornik::Commands::add({{name, [this](vornik::Action *action) {
                                    performed.push_back(str(action->getArgumentValue("value", true)));
                                    return 0;
                                }}});
    }
    // The counting row goes first, because its handler refers to this object. The name in mSaved
    // tells whether the constructor found a row to put back; without one the command simply
    // disappears again.
    ~CountedCommand()
    {
        vornik::Commands::remove(mName);
        if (mSaved.name)
            vornik::Commands::add({mSaved});
    }
    std::vector<std::string> performed;

private:
    const char *mName;
    vornik::Command mSaved;
};

} // namespace

// ---------------------------------------------------------------------------
// renderer creation

TEST_F(LabGraphTest, RenderersAreMadeByElementNameFirstThenByType)
{
    // Six elements give five renderers. The scatter, line and action elements are recognised by
    // their names, whatever their Type says; SomeRenderer is not a known name, so its type
    // "scatter-stat" decides; OddRenderer has neither a known name nor a known type and yields
    // nothing, without shifting the others.
    Graph *g = graph("<ScatterGraphRenderer><Type>scatter</Type></ScatterGraphRenderer>"
                     "<ScatterGraphRenderer></ScatterGraphRenderer>"
                     "<LineRenderer><Type>histogram-trait</Type></LineRenderer>"
                     "<SomeRenderer><Type>scatter-stat</Type>" + std::string(kPopulationStats) + "</SomeRenderer>"
                     "<ActionRenderer><Type>whatever</Type></ActionRenderer>"
                     "<OddRenderer><Type>unknown</Type></OddRenderer>");
    const auto &renderers = g->getGraphRenderers();
    // An assertion rather than an expectation, because the lines below index up to renderers[4]
    // and a shorter list would be read past its end.
    ASSERT_EQ(renderers.size(), 5u);
    auto *typed = dynamic_cast<jovTools::jovScatterGraphRenderer *>(renderers[0]);
    auto *untyped = dynamic_cast<jovTools::jovScatterGraphRenderer *>(renderers[1]);
    ASSERT_NE(typed, nullptr);
    ASSERT_NE(untyped, nullptr);
    // The scatter renderer follows its MIDI events itself; the graph adds
    // the model's runs only for a renderer asked for by type.
    auto listensTo = [](jovTools::jovScatterGraphRenderer *renderer, const char *event) {
        // The registered names are lower-cased before the comparison, so the event passed in must
        // already be in lower case or it can never match.
        for (const jovString &name : renderer->getRegisteredEventNames()) {
            if (name.ToLower() == jovString(event))
                return true;
        }
        return false;
    };
    for (const char *event : {"simulationloaded", "simulationstarted", "simulationstopped"})
        EXPECT_TRUE(listensTo(typed, event)) << event;
    EXPECT_FALSE(listensTo(untyped, "simulationloaded"));
    EXPECT_NE(dynamic_cast<jovTools::jovLineRenderer *>(renderers[2]), nullptr) << "the name wins";
    EXPECT_NE(dynamic_cast<jovTools::jovStatScatterGraphRenderer *>(renderers[3]), nullptr);
    auto *actions = dynamic_cast<jovTools::ActionRenderer *>(renderers[4]);
    ASSERT_NE(actions, nullptr);
    EXPECT_TRUE(actions->isRendererType(jovTools::RENDERER_ACTION));
    EXPECT_TRUE(g->isViewableType("Graph"));
    EXPECT_TRUE(g->isViewableType("InfoViewParent"));
    // The cast turns the model pointer into its stat loader base before comparing. Equality shows
    // that the graph resolved the ModelId "pond" to the very model the fixture registered.
    EXPECT_EQ(g->getStatLoader(), static_cast<jovTools::jovStatLoader *>(model));
}

TEST_F(LabGraphTest, TheRendererFactoryGivesAWholeGraphOnlyForAGraphElement)
{
    // Three Renderer elements, of which one counts: the Graph must be the direct child of
    // Renderer. An unknown child and a Graph nested one level deeper, inside Other, both give no
    // renderer.
    std::unique_ptr<jovXMLElement> element =
        xml("<View><Renderer><Graph><ViewId>Inner</ViewId></Graph></Renderer>"
            "<Renderer><NotAGraph/></Renderer><Renderer><Other><Graph/></Other></Renderer></View>");
    jovTools::jovViewRendererGroup group(nullptr, nullptr);
    group.addRenderersFromXML(element.get());
    ASSERT_EQ(group.getRenderers().size(), 1u);
    EXPECT_NE(dynamic_cast<Graph *>(group.getRenderers()[0]), nullptr);
}

// ---------------------------------------------------------------------------
// steps, reset and the mouse

TEST_F(LabGraphTest, TheGraphTakesEveryStepAndAResetClearsAllButTheRenderersThatIgnoreIt)
{
    // Two renderers read the same statistics and differ in IgnoreGraphReset alone, so a difference
    // after the reset can come only from that setting.
    Graph *g = graph(std::string("<StatRenderer><Type>scatter-stat</Type>") + kPopulationStats
                     + "</StatRenderer><KeptRenderer><Type>scatter-stat</Type><IgnoreGraphReset>true"
                       "</IgnoreGraphReset>"
                     + kPopulationStats + "</KeptRenderer>");
    ASSERT_EQ(g->getGraphRenderers().size(), 2u);
    for (int i = 0; i < 3; ++i) {
        // The step comes before the update, so each update takes the state just reached. Three
        // rounds therefore give the times 1, 2 and 3, one value per round.
        step();
        g->updateDoStepper();
    }
    EXPECT_EQ(series(g->getGraphRenderers()[0], 0), (std::vector<float>{1, 2, 3}));

    // While the model steps, neither a step nor a reset reads it.
    model->setIsProcessingStep(true);
    g->updateDoStepper();
    g->resetGraph();
    model->setIsProcessingStep(false);
    // Still three values: the update made during the step added no fourth one, and the reset made
    // during the step cleared nothing.
    EXPECT_EQ(series(g->getGraphRenderers()[0], 0).size(), 3u);

    g->resetGraph();
    // Two outcomes are accepted, because after a reset the graph may take the model's present
    // state once more. An empty series and a series of one value both prove that the three old
    // values are gone.
    EXPECT_TRUE(series(g->getGraphRenderers()[0], 0).empty() || series(g->getGraphRenderers()[0], 0).size() == 1u)
        << "cleared (step 0 may be taken again)";
    EXPECT_EQ(series(g->getGraphRenderers()[1], 0).size(), 3u) << "IgnoreGraphReset keeps its data";
}

TEST_F(LabGraphTest, ModelResetPerformsResetGraphAndTheActionFindsOnlyLabGraphs)
{
    // The graph has its own id with capital letters, because the reset event puts that id into the
    // action and the lookup below is tried with it and with a lower-case spelling.
    Graph *g = graph(std::string("<StatRenderer><Type>scatter-stat</Type>") + kPopulationStats + "</StatRenderer>",
                     "PopGraph");
    {
        PerformedActions performed;
        // The graph does not clear itself on this event; it asks for a resetgraph action that
        // carries its own id. The comparison with the whole list also shows that exactly one
        // action was performed.
        g->listen(ListenerEvent("SimulationReset"), nullptr);
        EXPECT_EQ(performed.actions, (std::vector<std::string>{"action=resetgraph*graph=PopGraph"}));
    }
    step();
    g->updateDoStepper();
    const vornik::Command *row = vornik::Commands::find("resetgraph");
    ASSERT_NE(row, nullptr);
    ASSERT_TRUE(bool(row->handler));
    // Calls the handler of the row directly, so the return value can be checked: 1 when no graph
    // is found, 0 when it was reset.
    auto run = [&](const char *id) {
        vornik::Action action;
        action.setArgumentValue("graph", id);
        return row->handler(&action);
    };
    // A view with the id "T" now exists on the same model. The failing lookup for "T" therefore
    // shows that the kind of view is checked, not just that the id is missing.
    table("<LabelWidth>10</LabelWidth>");
    EXPECT_EQ(run("popgraph"), 1) << "the id's letter case matters";
    EXPECT_EQ(run("T"), 1) << "a statistic table is no graph";
    // The two failed calls come before the good one so that this line can show they left the
    // single recorded value alone.
    EXPECT_EQ(series(g->getGraphRenderers()[0], 0).size(), 1u);
    EXPECT_EQ(run("PopGraph"), 0);
    EXPECT_TRUE(series(g->getGraphRenderers()[0], 0).size() <= 1u);
}

TEST_F(LabGraphTest, APressSetsTheClickPointInsideThePlotAndClearsItOutside)
{
    Graph *g = graph("");
    // The plot covers x 50 to 290 and y 10 to 160. The point (100, 100) lies inside it; (10, 190)
    // lies left of it and below it, among the axis labels.
    g->onMouseDown(jovPosition(100, 100), false, false, g);
    ASSERT_NE(g->getClickPoint(), nullptr);
    EXPECT_EQ(g->getClickPoint()->x, 100.0f);
    g->onMouseDown(jovPosition(10, 190), false, false, g);
    EXPECT_EQ(g->getClickPoint(), nullptr);
}

// ---------------------------------------------------------------------------
// the action renderer

TEST_F(LabGraphTest, TheActionRendererPerformsTheLastActionOfAStepEachTimeTheStepIsPassed)
{
    vornik::ActionManager::Init();
    {
        // The inner block makes the counting row disappear, and the old one return, before the
        // action manager is released.
        CountedCommand counted("setdataholdervalue");
        // Builds a StepAction whose value argument names the entry, so the recorded values tell
        // which entries were performed and in which order.
        auto entry = [](int stepNumber, const char *value) {
            return "<StepAction><Step>" + std::to_string(stepNumber)
                   + "</Step><Action>action=setdataholdervalue*id=x*value=" + value + "</Action></StepAction>";
        };
        // Of the five entries in the first renderer two survive. The entries for step 10 share one
        // place and the later one replaces "first" by "second"; step 5 keeps "five"; the entry
        // without an action and the one without a step are dropped. The second renderer is
        // disabled, so its entry for step 5 must leave no "disabled" in the results.
        Graph *g = graph("<ActionRenderer>" + entry(10, "first") + entry(10, "second") + entry(5, "five")
                         + "<StepAction><Step>7</Step></StepAction><StepAction><Action>action=setdataholdervalue*"
                           "value=nostep</Action></StepAction></ActionRenderer>"
                           "<ActionRenderer><Enabled>false</Enabled>"
                         + entry(5, "disabled") + "</ActionRenderer>");
        auto *actions = dynamic_cast<jovTools::ActionRenderer *>(g->getGraphRenderers()[0]);
        ASSERT_NE(actions, nullptr);
        EXPECT_EQ(actions->getStepActions().size(), 2u) << "entries without Step or Action are skipped";

        // The steps are passed out of order, 10 before 5, and step 5 comes again after a reset.
        // The entries outlive the reset and are not used up by being performed, which gives
        // "second", "five", "five".
        g->onStep(10);
        g->onStep(5);
        g->resetGraph();
        g->onStep(5);
        // The queues are emptied before the results are read, so actions that were queued rather
        // than performed at once are counted too.
        vornik::ActionManager::FlushAllQueues();
        EXPECT_EQ(counted.performed, (std::vector<std::string>{"second", "five", "five"}));
    }
    vornik::ActionManager::Release();
}

// The toolkit renderers made by element name, the rescaling one kept apart.
TEST_F(LabGraphTest, BarRescaleAndVectorFieldRenderersAreMadeByTheirElementNames)
{
    // Five elements, but four in the renderer list, since the rescaling one is reached through
    // getRescaleRenderer. Its neighbours close the gap: bar 0, vector field 1, trait histogram 2,
    // action 3. The last two have unknown element names and are found by type.
    Graph *g = graph("<BarGraphRenderer></BarGraphRenderer><RescaleRenderer></RescaleRenderer>"
                     "<VectorFieldRenderer></VectorFieldRenderer>"
                     "<HistogramRenderer><Type>HISTOGRAM-TRAIT</Type></HistogramRenderer>"
                     "<StepRenderer><Type>action</Type></StepRenderer>");
    const auto &renderers = g->getGraphRenderers();
    ASSERT_EQ(renderers.size(), 4u);
    EXPECT_NE(dynamic_cast<jovTools::ActionRenderer *>(renderers[3]), nullptr) << "the type action";
    EXPECT_NE(dynamic_cast<jovTools::jovBarRenderer *>(renderers[0]), nullptr);
    EXPECT_NE(dynamic_cast<jovTools::jovVectorFieldRenderer *>(renderers[1]), nullptr);
    EXPECT_NE(dynamic_cast<vornik::TraitHistogramRenderer *>(renderers[2]), nullptr) << "by the lower-cased type";
    EXPECT_NE(dynamic_cast<jovTools::jovRescaleRenderer *>(g->getRescaleRenderer()), nullptr);
}

// The histogram of the snails' energy in the selected site: only the "Stat"
// children count, and selecting a site recomputes the bars at once.
TEST_F(LabGraphTest, TheTraitHistogramFollowsTheSelectedSiteAtOnce)
{
    // The tag is a parameter so that the same statistic can be written as Stat or as SimStat. The
    // energy range 0 to 10 is split into the given number of bins; with 2 bins each is 5 wide.
    auto histogram = [](const char *tag, const char *bins) {
        return std::string("<") + tag + "><StatisticID>TRAIT_HISTOGRAM</StatisticID><SiteName>Pond</SiteName>"
               "<SpeciesName>Snail</SpeciesName><TraitName>Energy</TraitName><BinMinimumValue>0</BinMinimumValue>"
               "<BinMaximumValue>10</BinMaximumValue><HistogramBinCount>" + bins + "</HistogramBinCount></" + tag
               + ">";
    };
    // The two statistics differ in their bin count, 5 against 2, so the length of the series shows
    // below which of them was read.
    Graph *g = graph("<TraitHistogramRenderer>" + histogram("SimStat", "5") + histogram("Stat", "2")
                     + "</TraitHistogramRenderer>");
    auto *bars = dynamic_cast<vornik::TraitHistogramRenderer *>(g->getGraphRenderers().at(0));
    ASSERT_NE(bars, nullptr);
    ASSERT_EQ(bars->getStatistics().size(), 1u) << "SimStat is read only without Stat";

    // A reset and one step give the graph a fresh state to count. The sum of both bins is kept in
    // snails as the reference for the return to the pond.
    model->reset();
    step();
    g->updateDoStepper();
    std::vector<float> counts = series(bars, 0);
    ASSERT_EQ(counts.size(), 2u);
    const float snails = counts[0] + counts[1];
    EXPECT_GT(snails, 0.0f);

    // The new site exists in the model but holds no snails, so its histogram is known beforehand.
    jovTools::jovRect ditchBounds(0, 10, 0, 10, true);
    ASSERT_NE(model->addSite("Ditch", ditchBounds, false, -1), nullptr);
    // There is no step and no update between the broadcast and the check, so the bars must have
    // been recomputed while the event was handled. An empty site gives two bins of zero, not an
    // empty series.
    jovTools::Broadcaster::Broadcast("SiteSelected", "pond", {{"Site", "Ditch"}});
    EXPECT_EQ(series(bars, 0), (std::vector<float>{0.0f, 0.0f})) << "no snails in the ditch, without a step";
    jovTools::Broadcaster::Broadcast("SiteSelected", "pond", {{"Site", "Pond"}});
    counts = series(bars, 0);
    ASSERT_EQ(counts.size(), 2u);
    // The model has not stepped since snails was taken, so the total must come back unchanged. The
    // sums are of whole counts, which makes the exact float comparison sound.
    EXPECT_EQ(counts[0] + counts[1], snails);

    // On a graph without a model nothing is loaded.
    auto element = xml("<Graph><ViewId>Lone</ViewId><ModelId>nosuch</ModelId>" + screenRect(0, 0, 100, 100) + "<TraitHistogramRenderer>"
                       + histogram("Stat", "2") + "</TraitHistogramRenderer></Graph>");
    // This graph lives on the stack and not in views, so it is destroyed at the end of the test
    // body, before TearDown. Its ModelId matches no registered model; the renderer is still made,
    // it just has no statistics.
    Graph lone(nullptr, &tool, element.get());
    auto *empty = dynamic_cast<vornik::TraitHistogramRenderer *>(lone.getGraphRenderers().at(0));
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->getStatistics().empty());
    // A step on a graph without a model has to pass without touching one. There is no result to
    // check; it is enough that the call returns.
    lone.onStep(1);
}

TEST_F(LabGraphTest, AStatisticThatDoesNotExistIsNamedWithItsGraph)
{
    // Always a line on standard error; an alert too in development mode.
    const char *const renderers[] = {"ScatterStatGraphRenderer", "TraitHistogramRenderer"};
    for (const bool development : {false, true}) {
        // The property is global and is read while the graph is built, so it is set before the
        // construction and put back to "false" once both rounds are over.
        jovTools::jovProperty::setPropertyValue("dev.mode", development ? "true" : "false");
        for (const char *renderer : renderers) {
            // Gives each round its own id, such as "Scatt" and "ScattDev", so a line found in the
            // output can belong only to the graph just made.
            const std::string id = std::string(renderer).substr(0, 5) + (development ? "Dev" : "");
            SCOPED_TRACE(id);
            // The log lives as long as the test, so without this the alert of an earlier round
            // would be counted again.
            alertLog.alerts.clear();
            // Statistics are loaded in the constructor of the graph, so the capture has to begin
            // before graph() is called and end right after it.
            testing::internal::CaptureStderr();
            graph(std::string("<") + renderer + "><Stat><StatisticID>NO_SUCH_STAT</StatisticID></Stat></" + renderer
                      + ">",
                  id.c_str());
            const std::string printed = testing::internal::GetCapturedStderr();
            const std::string line = "Graph \"" + id + "\": 'NO_SUCH_STAT' is not a known statistic.";
            EXPECT_NE(printed.find(line + "\n"), std::string::npos) << printed;
            // The alert repeats the printed line, with nothing in front of the bar where other
            // alerts have a title. Comparing the whole list shows that one alert appears in
            // development mode and none outside it.
            EXPECT_EQ(alertLog.alerts, development ? std::vector<std::string>{"|" + line} : std::vector<std::string>{});
        }
    }
    jovTools::jovProperty::setPropertyValue("dev.mode", "false");
}

// ---------------------------------------------------------------------------
// the statistic table

TEST_F(LabGraphTest, StatTableRowsAndAlignmentsAreWhereTheyShouldBe)
{
    // The third entry sits in an element named PopulationStat instead of StatTableEntry and still
    // counts as a row, which the size of 3 below confirms.
    const std::string entries = "<StatTableEntry><Label>a</Label>" + popStat("Duckweed") + "</StatTableEntry>"
                                + "<StatTableEntry><Label>b</Label>" + popStat("Snail") + "</StatTableEntry>"
                                + "<PopulationStat><Label>c</Label>" + popStat("Snail") + "</PopulationStat>";
    StatTable *t = table("<LabelWidth>100</LabelWidth>" + entries);
    ASSERT_EQ(t->getEntries().size(), 3u);
    // Three rows share the height of 90, 30 pixels each, and the anchor is the middle of a row:
    // 15, 45 and 75. Across, the label column is 100 wide with its middle at 50, and the value
    // column runs from 100 to 300 with its middle at 200.
    EXPECT_EQ(t->labelAnchor(0).y, 15.0f);
    EXPECT_EQ(t->labelAnchor(1).y, 45.0f);
    EXPECT_EQ(t->labelAnchor(2).y, 75.0f);
    EXPECT_EQ(t->valueAnchor(0).x, 200.0f) << "centred by default";
    EXPECT_EQ(t->labelAnchor(0).x, 50.0f);

    struct Case
    {
        const char *align;
        int expectedAlign;
        float x;
    };
    // Right-aligned values end at the table's edge, 300; left-aligned ones start one pixel after
    // the label column, at 101; "middle" is taken as centred, at 200. The mixed case of "Left"
    // shows that the letter case of the setting is ignored.
    for (const Case &c : {Case{"right", jovTools::jovAlignRight, 300.0f}, Case{"Left", jovTools::jovAlignLeft, 101.0f},
                          Case{"middle", jovTools::jovAlignCenter, 200.0f}}) {
        StatTable *aligned = table(std::string("<LabelWidth>100</LabelWidth><ValueHAlign>") + c.align
                                   + "</ValueHAlign>" + entries);
        EXPECT_EQ(aligned->getValueAlign(), c.expectedAlign) << c.align;
        EXPECT_EQ(aligned->valueAnchor(1).x, c.x) << c.align;
    }

    // Without entries and without a row height there is nothing to share.
    StatTable *empty = table("<LabelWidth>100</LabelWidth>");
    EXPECT_EQ(empty->getRowHeight(), 0);
    QImage image(300, 90, QImage::Format_ARGB32);
    // Painting has to cope with a row height of 0. Nothing in the image is checked; the call must
    // simply come through.
    empty->render(&image);
}

TEST_F(LabGraphTest, StatTableValuesFollowTheModelAndAreReadOnlyDataHolders)
{
    // The first entry publishes its value under the id "weeds", which lets the test read it from
    // outside the table. The second has no id and is there as an ordinary neighbour.
    StatTable *t = table("<LabelWidth>100</LabelWidth><StatTableEntry><DataHolderId>weeds</DataHolderId>"
                         + popStat("Duckweed") + "</StatTableEntry><StatTableEntry>" + popStat("Snail")
                         + "</StatTableEntry>");
    t->updateDoStepper();
    const std::string before = str(jovTools::jovDataHolder::getDataHolderValue("weeds"));
    EXPECT_FALSE(before.empty());
    // The model moves on five steps while the table is not told, so its holder still has the value
    // from before. Only then can the two listen calls below show which of them refreshes it.
    for (int i = 0; i < 5; ++i)
        step();
    // While the model steps, an event only redraws.
    model->setIsProcessingStep(true);
    t->listen(ListenerEvent("IndividualEvent"), nullptr);
    model->setIsProcessingStep(false);
    EXPECT_EQ(str(jovTools::jovDataHolder::getDataHolderValue("weeds")), before);
    t->listen(ListenerEvent("IndividualEvent"), nullptr);
    const std::string after = str(jovTools::jovDataHolder::getDataHolderValue("weeds"));
    // The holder and the entry must agree after the refresh. The test does not ask for a value
    // different from the earlier one, since the population might happen to be the same.
    EXPECT_EQ(after, str(t->getEntries()[0]->getData()));

    // Writing from outside goes through the holder itself and must have no effect; the table
    // remains the one source of this value.
    jovTools::jovDataHolder::getDataHolder("weeds", jovString(), false)->setData("12345");
    EXPECT_EQ(str(jovTools::jovDataHolder::getDataHolderValue("weeds")), after) << "read-only";
}

TEST_F(LabGraphTest, StatTableEntriesRoundToTheirFiguresAndReportAMissingStatistic)
{
    // Gives the same fixed value for whatever element it is asked to load, so the results below
    // depend on the entry's own settings and on finding a statistic tag at all. It is declared
    // before the entries and so outlives them.
    class FixedLoader : public jovTools::jovStatLoader
    {
    public:
        jovTools::jovStat *loadStatistic(jovXMLElement *, std::vector<jovString> *) override
        {
            return new FixedStat(2.34567f);
        }
    } loader;
    std::unique_ptr<jovXMLElement> three = xml("<E><SigFigs>3</SigFigs><Stat/></E>");
    std::unique_ptr<jovXMLElement> defaulted = xml("<E><SimStat/></E>");
    std::unique_ptr<jovXMLElement> two = xml("<E><SigFigs>2</SigFigs><Stat/></E>");
    // All three show 2.34567. With three figures it becomes 2.35 and with two it becomes 2.3. The
    // second entry names no SigFigs and still gets three, and its SimStat tag is accepted in place
    // of Stat.
    vornik::StatTableEntry a(three.get(), 3, &loader), b(defaulted.get(), 3, &loader), c(two.get(), 3, &loader);
    a.update();
    b.update();
    c.update();
    EXPECT_EQ(str(a.getData()), "2.35");
    EXPECT_EQ(str(b.getData()), "2.35");
    EXPECT_EQ(str(c.getData()), "2.3");
    EXPECT_TRUE(alertLog.alerts.empty());

    // The error is reported while the table is being built, not at the first update. The entry
    // stays in the table all the same and shows an empty value after a step.
    StatTable *t = table("<LabelWidth>100</LabelWidth><StatTableEntry><Label>none</Label></StatTableEntry>");
    EXPECT_EQ(alertLog.alerts, (std::vector<std::string>{"Error|Error(s) loading stat table entry:\nNo 'Stat' tag "
                                                         "found while trying to load a statistic"}));
    step();
    t->updateDoStepper();
    EXPECT_EQ(str(t->getEntries()[0]->getData()), "");
}

// ---------------------------------------------------------------------------
// graph actions

namespace {

// Looks a command up by name and calls its handler directly, so the result comes back at once and
// does not pass through the action queues. A missing row or handler gives -1, which no test here
// expects, so a misspelt command name cannot pass for a failed lookup, which is 1.
int perform(const char *name, std::initializer_list<std::pair<const char *, const char *>> arguments)
{
    const vornik::Command *row = vornik::Commands::find(name);
    if (!row || !row->handler)
        return -1;
    vornik::Action action;
    for (const auto &argument : arguments)
        action.setArgumentValue(argument.first, argument.second);
    return row->handler(&action);
}

// Gives the bounds as "minX,maxX,minY,maxY" in whole numbers, for example "0,20,10,50".
// Differences below half a unit are rounded away, so bounds that need a closer look have to be
// compared as floats.
std::string boundsOf(jovTools::jovGraph *graph)
{
    const jovTools::jovRect b = graph->getPlotBounds();
    // The scrollers hold the range to a fraction of a step of their bars.
    char text[80];
    std::snprintf(text, sizeof text, "%.0f,%.0f,%.0f,%.0f", b.minPoint.x, b.maxPoint.x, b.minPoint.y, b.maxPoint.y);
    return text;
}

} // namespace

TEST_F(LabGraphTest, SetGraphBoundsKeepsAnAxisWhoseEndsAreEqualAndOrdersTheRange)
{
    Graph *g = graph("", "B");
    struct Case
    {
        std::initializer_list<std::pair<const char *, const char *>> arguments;
        const char *bounds;
    };
    // Each case starts from the bounds the one before left, so their order matters. The start is 0
    // to 20 by 0 to 300. The second case keeps x because both ends are 5, and moves only ymin; the
    // third gives 15 and 3, which are put in order as 3 to 15; the fourth names just xmax and
    // keeps the 3.
    const Case cases[] = {
        {{{"graph", "B"}, {"ymin", "10"}, {"ymax", "50"}}, "0,20,10,50"},
        {{{"graph", "B"}, {"xmin", "5"}, {"xmax", "5"}, {"ymin", "0"}}, "0,20,0,50"},
        {{{"graph", "B"}, {"xmin", "15"}, {"xmax", "3"}}, "3,15,0,50"},
        {{{"graph", "B"}, {"xmax", "40"}}, "3,40,0,50"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(perform("setgraphbounds", c.arguments), 0);
        EXPECT_EQ(boundsOf(g), c.bounds);
    }
    // With both x ends named, this action places the axis at 1 to 2 exactly as given and leaves y
    // at 0 to 50.
    EXPECT_EQ(perform("shiftgraphbounds", {{"graph", "B"}, {"xmin", "1"}, {"xmax", "2"}}), 0);
    EXPECT_EQ(boundsOf(g), "1,2,0,50");
    EXPECT_EQ(perform("setgraphbounds", {{"graph", "b"}, {"xmin", "7"}}), 1) << "letter case matters";
    table("<LabelWidth>10</LabelWidth>");
    for (const char *name : {"setgraphbounds", "playbackgraph", "makelinearfit"})
        EXPECT_EQ(perform(name, {{"graph", "T"}}), 1) << name << ": a statistic table is no graph";
    // Unlike the three commands above it, clearing a fit on something that is no graph counts as
    // done and gives 0.
    EXPECT_EQ(perform("clearlinearfit", {{"graph", "T"}}), 0);
}

TEST_F(LabGraphTest, PlaybackGraphSetsSpeedStepAndPlayAndShowsTheStepOnce)
{
    Graph *g = graph("<ScatterGraphRenderer><Type>scatter</Type></ScatterGraphRenderer>", "P");
    auto *scatter = dynamic_cast<jovTools::jovScatterGraphRenderer *>(g->getGraphRenderers()[0]);
    jovTools::jovDataPacket packet;
    // Six points, with indices 0 to 5, so the playback steps used below, up to 5, stay within the
    // data. The speed of 4 set afterwards is the base that relspeed multiplies.
    packet.addData(std::vector<float>{0, 1, 2, 3, 4, 5}, "x");
    packet.addData(std::vector<float>{1, 3, 5, 7, 9, 11}, "y");
    scatter->receiveDataPacket(packet, true);
    g->setPlaybackStepsPerSecond(4.0f);

    // Both speeds are given and the relative one wins: 4 times 2 is 8, not 10 and not 20. The step
    // is set to 2 and shown once, which moves the playback on to 3.
    EXPECT_EQ(perform("playbackgraph", {{"graph", "P"}, {"speed", "10"}, {"relspeed", "2"}, {"play", "true"},
                                        {"step", "2"}}),
              0);
    EXPECT_EQ(g->getPlaybackStepsPerSecond(), 8.0f) << "relspeed multiplies the speed before the action";
    EXPECT_TRUE(g->isPlaybackTimerRunning());
    EXPECT_EQ(g->getPlaybackStep(), 3);

    // From step 3 the relative step of -10 would lead to -7. It is held at 0, and showing that
    // step once moves the playback on to 1, although play is false.
    EXPECT_EQ(perform("playbackgraph", {{"graph", "P"}, {"relstep", "-10"}, {"play", "false"}}), 0);
    EXPECT_FALSE(g->isPlaybackTimerRunning());
    EXPECT_EQ(g->getPlaybackStep(), 1) << "started at 0, shown once, one further";

    // A speed of 0 stops play from starting, but the requested step is still shown: step 4 is set
    // and the playback ends at 5.
    EXPECT_EQ(perform("playbackgraph", {{"graph", "P"}, {"speed", "0"}, {"play", "true"}, {"step", "4"}}), 0);
    EXPECT_FALSE(g->isPlaybackTimerRunning()) << "no timer without a speed";
    EXPECT_FALSE(g->isPlaying());
    EXPECT_EQ(g->getPlaybackStep(), 5);
}

TEST_F(LabGraphTest, LinearFitsWriteTheirHoldersAndAreCleared)
{
    Graph *g = graph("<ScatterGraphRenderer><Type>scatter</Type><RendererId>pts</RendererId></ScatterGraphRenderer>",
                     "F");
    auto *scatter = dynamic_cast<jovTools::jovScatterGraphRenderer *>(g->getGraphRenderers()[0]);
    jovTools::jovDataPacket packet;
    // The points lie exactly on y = 2x + 1, so the slope of 2.00 and the intercept of 1.00 are
    // known without rounding doubts.
    packet.addData(std::vector<float>{0, 1, 2}, "x");
    packet.addData(std::vector<float>{1, 3, 5}, "y");
    scatter->receiveDataPacket(packet, true);
    auto holder = [](const char *id) { return str(jovTools::jovDataHolder::getDataHolderValue(id)); };

    EXPECT_EQ(perform("makelinearfit", {{"graph", "F"}}), 0);
    EXPECT_EQ(holder("linear_fit_slope"), "2.00");
    EXPECT_EQ(holder("linear_fit_intercept"), "1.00");
    // A search that may match only at position 0, so it tests that the label begins with "R2: "
    // and leaves the number open.
    EXPECT_EQ(holder("linear_fit_label").rfind("R2: ", 0), 0u);

    // With showstats off the label holder is emptied, while the slope is still written. This call
    // also picks the renderer by its id instead of taking the graph alone.
    EXPECT_EQ(perform("makelinearfit", {{"graph", "F"}, {"renderer", "pts"}, {"showstats", "false"}}), 0);
    EXPECT_EQ(holder("linear_fit_label"), "");
    EXPECT_EQ(holder("linear_fit_slope"), "2.00");

    EXPECT_EQ(perform("clearlinearfit", {{"graph", "F"}, {"renderer", "pts"}}), 0);
    EXPECT_EQ(holder("linear_fit_slope"), "2.00") << "the holders keep the last fit";
}

TEST_F(LabGraphTest, RendererActionsConfigureEnableAndClearRenderersFoundByTheirId)
{
    Graph *g = graph("<ScatterGraphRenderer><Type>scatter</Type><RendererId>dots</RendererId>"
                     "<Color><R>0</R><G>0</G><B>1</B></Color><YMax>70</YMax></ScatterGraphRenderer>",
                     "R");
    auto *scatter = dynamic_cast<jovTools::jovScatterGraphRenderer *>(g->getGraphRenderers()[0]);
    ASSERT_NE(scatter, nullptr);

    // Red and green without blue must leave the colour alone, so blue keeps the 1 from the XML.
    // The same call still removes the YMax of 70, because each call sets the bounds anew and drops
    // those it does not name.
    EXPECT_EQ(perform("configuregraphrenderer", {{"renderer", "dots"}, {"r", "1"}, {"g", "1"}}), 0);
    EXPECT_EQ(scatter->getColor().blue, 1.0f) << "a colour needs all three parts";
    EXPECT_FALSE(scatter->getYMax().has_value()) << "a bound not named is cleared";
    // A complete colour is taken, and its alpha is 1 though the call names none. The bound ymin
    // becomes 3, while xmin "none" leaves that bound without a value.
    EXPECT_EQ(perform("configuregraphrenderer",
                      {{"renderer", "dots"}, {"r", "1"}, {"g", "0.5"}, {"b", "0"}, {"ymin", "3"}, {"xmin", "none"}}),
              0);
    EXPECT_EQ(scatter->getColor().green, 0.5f);
    EXPECT_EQ(scatter->getColor().alpha, 1.0f);
    EXPECT_EQ(scatter->getYMin().value_or(-1.0f), 3.0f);
    EXPECT_FALSE(scatter->getXMin().has_value());
    EXPECT_EQ(perform("configuregraphrenderer", {{"renderer", "nothing"}}), 1);

    struct Case
    {
        const char *enabled;
        bool expected;
    };
    // Of these words just "false" and "f" switch the renderer off; "no" and the empty text switch
    // it on. From the second case on, each expected state is the opposite of the one before, so a
    // call that did nothing would be noticed.
    for (const Case &c : {Case{"", true}, Case{"false", false}, Case{"yes", true}, Case{"f", false}, Case{"no", true}}) {
        EXPECT_EQ(perform("enablerenderer", {{"renderer", "dots"}, {"enabled", c.enabled}}), 0);
        EXPECT_EQ(scatter->isEnabled(), c.expected) << "'" << c.enabled << "'";
    }
    EXPECT_EQ(perform("enablegraphrenderer", {{"renderer", "dots"}, {"enabled", "F"}}), 0);
    EXPECT_FALSE(scatter->isEnabled());
    EXPECT_EQ(perform("enablerenderer", {{"renderer", "nothing"}}), 1);
    perform("enablerenderer", {{"renderer", "dots"}});

    jovTools::jovDataPacket packet;
    packet.addData(std::vector<float>{0, 1, 2}, "x");
    packet.addData(std::vector<float>{1, 3, 5}, "y");
    scatter->receiveDataPacket(packet, true);
    // The action names the graph but no renderer, and the fit still reaches the scatter renderer.
    // It has to be shown first, or the check after the clearing would prove nothing.
    perform("makelinearfit", {{"graph", "R"}});
    EXPECT_TRUE(scatter->isFitShown());
    // Clearing has to reach three places: the fit, the data series and the points already plotted.
    // Each is checked on its own below.
    EXPECT_EQ(perform("cleargraphrendererdata", {{"renderer", "dots"}}), 0);
    EXPECT_FALSE(scatter->isFitShown()) << "the fit goes with the data";
    EXPECT_TRUE(series(scatter, 0).empty());
    EXPECT_TRUE(scatter->getPlottedPoints().empty());
    EXPECT_EQ(perform("cleargraphrendererdata", {{"renderer", "nothing"}}), 1);
}

// ---------------------------------------------------------------------------
// function values, data-set edits and the interface performer

namespace {

// Keeps a command row while a test puts its own in its place.
class SwappedCommand
{
public:
    // The old row is copied before it is removed, because find gives a pointer into the table. An
    // empty handler is allowed here, which is how a test sets up a command that exists but cannot
    // be run. The name is kept as a pointer and must outlive the object.
    SwappedCommand(const char *name, vornik::Command::Handler handler) : mName(name)
    {
        if (const vornik::Command *row = vornik::Commands::find(name))
            mSaved = std::make_unique<vornik::Command>(*row);
        vornik::Commands::remove(name);
        vornik::Commands::add({vornik::Command(name, std::move(handler))});
    }
    // The swapped row is removed before the old one returns, so a handler that refers to a test's
    // local variables is gone when the block ends. Such variables must be declared before this
    // object, so that they are destroyed after it.
    ~SwappedCommand()
    {
        vornik::Commands::remove(mName);
        if (mSaved)
            vornik::Commands::add({*mSaved});
    }

private:
    const char *mName;
    // Null when there was no row of that name, in which case the destructor only removes.
    std::unique_ptr<vornik::Command> mSaved;
};

} // namespace

TEST_F(LabGraphTest, FunctionValuesReachTheFunctionByItsIdOrThroughItsRenderer)
{
    // The coefficients run from the highest power down, so "2,0" is y = 2x + 0.
    Graph *g = graph("<FunctionGraphRenderer><RendererId>curve</RendererId><Function><Type>poly</Type><Id>line</Id>"
                     "<Poly.Coefficients>2,0</Poly.Coefficients></Function></FunctionGraphRenderer>");
    auto *curve = dynamic_cast<jovTools::jovFunctionRenderer *>(g->getGraphRenderers().at(0));
    ASSERT_NE(curve, nullptr);
    // The upper end of the curve's y range over the plot's x range of 0 to 20. For the rising
    // lines used here it is the slope times 20: 40 for slope 2, 20 for slope 1 and 60 for slope 3.
    auto top = [curve] {
        float low = 0, high = 0;
        curve->getDataRange(jovTools::GRAPH_Y_AXIS, &low, &high);
        return high;
    };
    EXPECT_FLOAT_EQ(top(), 40.0f);
    EXPECT_EQ(perform("setfunctionvalues", {{"function", "line"}, {"coefficients", "1,0"}}), 0);
    EXPECT_FLOAT_EQ(top(), 20.0f);
    // The holder supplies the text for the tag $$_slope_$$ in the next call, which turns the
    // coefficients into "3,0".
    jovTools::jovDataHolder::setDataHolderValue("slope", "3", jovString());
    EXPECT_EQ(perform("setgraphfunctionvalues", {{"renderer", "curve"}, {"coefficients", "$$_slope_$$,0"}}), 0);
    EXPECT_FLOAT_EQ(top(), 60.0f) << "data tags are replaced";
    // This command looks for the function by its own id; naming something that exists as the
    // renderer does not rescue an unknown function. The second command goes through the renderer
    // and fails when that is unknown.
    EXPECT_EQ(perform("setfunctionvalues", {{"function", "nothing"}, {"renderer", "G"}}), 1);
    EXPECT_EQ(perform("setgraphfunctionvalues", {{"renderer", "nothing"}}), 1);
}

TEST_F(LabGraphTest, EditDataSetScalesAddsAndClonesDataSetsOfScatterRenderers)
{
    Graph *g = graph("<ScatterGraphRenderer><RendererId>a</RendererId></ScatterGraphRenderer>"
                     "<ScatterGraphRenderer><RendererId>b</RendererId></ScatterGraphRenderer>"
                     "<LineRenderer><RendererId>line</RendererId></LineRenderer>");
    auto *a = dynamic_cast<jovTools::jovScatterGraphRenderer *>(g->getGraphRenderers().at(0));
    auto *b = dynamic_cast<jovTools::jovScatterGraphRenderer *>(g->getGraphRenderers().at(1));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // Puts x in series 0 and y in series 1, the order in which the checks with series() and the
    // dataindex argument count them.
    auto give = [](jovTools::jovScatterGraphRenderer *renderer, std::vector<float> xs, std::vector<float> ys) {
        jovTools::jovDataPacket packet;
        packet.addData(xs, "x");
        packet.addData(ys, "y");
        renderer->receiveDataPacket(packet, true);
    };
    give(a, {1, 2, 3}, {10, 20, 30});
    give(b, {0, 0, 0}, {1, 1, 1});

    // Without a dataindex both series are scaled: x becomes 2, 4, 6 and y becomes 20, 40, 60. The
    // next edit names index 1 and so leaves x as it is.
    EXPECT_EQ(perform("editdataset", {{"graph", "G"}, {"renderer", "a"}, {"edit", "scale"}, {"scale", "2"}}), 0);
    EXPECT_EQ(series(a, 0), (std::vector<float>{2, 4, 6})) << "every series, x included";
    EXPECT_EQ(series(a, 1), (std::vector<float>{20, 40, 60}));
    EXPECT_EQ(perform("editdataset",
                      {{"graph", "G"}, {"renderer", "a"}, {"edit", "addconstant"}, {"constant", "1"}, {"dataindex", "1"}}),
              0);
    EXPECT_EQ(series(a, 1), (std::vector<float>{21, 41, 61}));
    EXPECT_EQ(series(a, 0), (std::vector<float>{2, 4, 6}));
    // Adds the y values of b, each multiplied by mult2. With b at 1 and a factor of -1 this takes
    // away the constant added before: 21, 41, 61 go back to 20, 40, 60.
    EXPECT_EQ(perform("editdataset", {{"graph", "G"}, {"renderer", "a"}, {"edit", "add"}, {"rendererB", "b"},
                                      {"dataindex", "1"}, {"mult2", "-1"}}),
              0);
    EXPECT_EQ(series(a, 1), (std::vector<float>{20, 40, 60}));
    EXPECT_EQ(a->getPlottedPoints().size(), 3u);

    // Not found: a graph of another case, a renderer that is no scatter
    // renderer, an unknown set; "add" and "overwrite" naming no set of B.
    struct Case
    {
        std::initializer_list<std::pair<const char *, const char *>> arguments;
    };
    for (const Case &c : {Case{{{"graph", "g"}, {"renderer", "a"}, {"edit", "scale"}, {"scale", "3"}}},
                          Case{{{"graph", "G"}, {"renderer", "line"}, {"edit", "scale"}, {"scale", "3"}}},
                          Case{{{"graph", "G"}, {"renderer", "a"}, {"dataset", "none"}, {"edit", "scale"}}},
                          Case{{{"graph", "G"}, {"renderer", "a"}, {"edit", "add"}, {"rendererB", "b"},
                                {"datasetB", "missing"}}},
                          Case{{{"graph", "G"}, {"renderer", "a"}, {"edit", "clone"}, {"rendererB", "b"},
                                {"datasetB", "missing"}, {"overwrite", "true"}}}})
        EXPECT_EQ(perform("editdataset", c.arguments), 1);
    EXPECT_EQ(series(a, 1), (std::vector<float>{20, 40, 60})) << "nothing changed";

    // Copies into b: without "overwrite" an older set of the name stays, and
    // the name finds the newest copy.
    EXPECT_EQ(perform("editdataset", {{"graph", "G"}, {"renderer", "a"}, {"edit", "clone"}, {"rendererB", "b"},
                                      {"datasetB", "copy"}}),
              0);
    jovTools::jovFloatDataSet *first = b->getDataSet(jovString("copy"));
    ASSERT_NE(first, nullptr);
    // Halves a between the two copies, so its y values are 10, 20, 30 when the second is taken.
    // The values checked in second below show that it is a copy of the later state and not the
    // first one found again.
    EXPECT_EQ(perform("editdataset", {{"graph", "G"}, {"renderer", "a"}, {"edit", "scale"}, {"scale", "0.5"}}), 0);
    EXPECT_EQ(perform("editdataset", {{"graph", "G"}, {"renderer", "a"}, {"edit", "clone"}, {"rendererB", "b"},
                                      {"datasetB", "copy"}, {"makeactiveB", "true"}}),
              0);
    jovTools::jovFloatDataSet *second = b->getDataSet(jovString("copy"));
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    jovTools::jovFloatDataSetGroup *collection = b->getActiveDataSetCollection();
    // The size of 3 shows that first still exists next to second, which the differing pointers
    // alone could not prove.
    EXPECT_EQ(collection->size(), 3u) << "b's own set and both copies";
    EXPECT_EQ(collection->getActiveDataSet(), second);
    EXPECT_EQ(second->getFloatVector(1, false)->getDataValues(), (std::vector<float>{10, 20, 30}));
    // With overwrite the count stays the same, because the set that the name finds is replaced.
    // The pointer second refers to that set and must not be used after this call.
    EXPECT_EQ(perform("editdataset", {{"graph", "G"}, {"renderer", "a"}, {"edit", "clone"}, {"rendererB", "b"},
                                      {"datasetB", "copy"}, {"overwrite", "yes"}}),
              0);
    EXPECT_EQ(collection->size(), 3u) << "the newest copy was replaced";
    EXPECT_EQ(perform("editdataset", {{"graph", "G"}, {"renderer", "a"}, {"edit", "shuffle"}}), 0)
        << "an unknown edit changes nothing and still succeeds";
}

TEST_F(LabGraphTest, TheInterfacePerformerFixesResultsRunsSecondNamesAndChoosesModels)
{
    // A minimal host: an empty id and "pond" lead to the fixture's model and any other id to null,
    // which the model choices at the end depend on. The remaining methods do nothing or return
    // empty values, because the interface demands them.
    class PondHost : public vornik::ActionHost
    {
    public:
        explicit PondHost(ZylModel::VisibleModel *model) : mModel(model) {}
        ZylModel::VisibleModel *getModel(const jovString &id) override
        {
            return id.IsEmpty() || id == "pond" ? mModel : nullptr;
        }
        void resetTimeout() override {}
        void stopSimulation(ZylModel::VisibleModel *) override {}
        bool inDevMode() const override { return false; }
        jovString getBaseDir() const override { return jovString(); }
        jovString getSaveDir() const override { return jovString(); }
        jovString getTempDir() const override { return jovString(); }
        void recordAction(vornik::Action *) override {}

    private:
        ZylModel::VisibleModel *mModel;
    } host(model);
    // The host is a local object of this test, so it must be taken out again with setHost(nullptr)
    // before the test ends, or the manager would keep a pointer to a dead object.
    vornik::ActionManager::setHost(&host);
    vornik::registerDataCommands();
    // The flag is global, so its value is saved here and restored at the end. It is raised before
    // the performer is built, as the actions below need a window system.
    const bool hadGui = jovGlobals::gHasGui;
    jovGlobals::gHasGui = true;
    vornik::UIActionPerformer performer;
    // Makes an action from its text, lets the caller use it and disposes of it in one place. The
    // result is returned after the disposal, so it must not be the action or point into it.
    auto withAction = [](const std::string &text, auto use) {
        vornik::Action *action = vornik::Action::actionFromUrl(jovString(text.c_str()));
        auto result = use(action);
        vornik::Action::dispose(action);
        return result;
    };
    auto run = [&](const std::string &text) {
        return withAction(text, [&](vornik::Action *action) { return performer.performAction(action); });
    };
    // An empty model standing for the one that issued the action. As it differs from the fixture's
    // model, the checks can tell a choice by id from a fall back to the caller.
    ZylModel::Model caller;
    auto modelFor = [&](const std::string &text) {
        return withAction(text, [&](vornik::Action *action) { return performer.getModelForAction(action, &caller); });
    };

    // With a window system present these names are still refused with 1, whatever arguments they
    // carry, while the two names after the loop do nothing visible here and report 0.
    for (const char *name : {"saveview", "addlandscapelabel", "startcodeblocks", "editsimvaluewithblocks",
                             "editspeciesbehrulewithblocks", "enforcewindowstack"})
        EXPECT_EQ(run(std::string("action=") + name + "*landscape=L*x=1"), 1) << name;
    EXPECT_EQ(run("action=loadflash"), 0);
    EXPECT_EQ(run("action=editmodelparameters"), 0);
    {
        std::vector<std::string> seen;
        // Both swapped handlers return 1 on purpose. The mouse mode actions must report 0 all the
        // same, while "updateparamedit" passes the 1 on. The list seen shows that
        // "selectmousemode" and "updateparamedit" ran the handlers registered under the other
        // names.
        SwappedCommand mode("setmousemode", [&seen](vornik::Action *action) {
            seen.push_back(str(action->getArgumentValue("mode", true)));
            return 1;
        });
        SwappedCommand edit("updateparameteredit", [&seen](vornik::Action *action) {
            seen.push_back(str(action->getArgumentValue("parameter", true)));
            return 1;
        });
        EXPECT_EQ(run("action=selectmousemode*mode=trash"), 0) << "the result is fixed";
        EXPECT_EQ(run("action=setmousemode*mode=select"), 0);
        EXPECT_EQ(run("action=updateparamedit*parameter=speed"), 1) << "the handler's result";
        EXPECT_EQ(seen, (std::vector<std::string>{"trash", "select", "speed"}));
    }
    {
        // The row exists but has nothing to call, and the performer has to answer 1 instead of
        // trying to call it.
        SwappedCommand none("maximizeview", vornik::Command::Handler());
        EXPECT_EQ(run("action=maximizeview"), 1) << "no handler yet";
    }
    Graph *g = graph("<FunctionGraphRenderer><RendererId>curve</RendererId><Function><Type>poly</Type>"
                     "<Poly.Coefficients>2,0</Poly.Coefficients></Function></FunctionGraphRenderer>");
    EXPECT_EQ(run("action=shiftgraphbounds*graph=G*xmin=2*xmax=4"), 0);
    EXPECT_NEAR(g->getPlotBounds().minPoint.x, 2.0f, 0.01f);
    EXPECT_EQ(run("action=shiftgraphbounds*graph=g*xmin=5*xmax=6"), 1) << "letter case matters";
    EXPECT_EQ(run("action=setgraphbounds*graph=g*xmin=5*xmax=6"), 1);
    // The bounds still start at 2, so neither of the two calls with the lower-case id reached the
    // graph.
    EXPECT_NEAR(g->getPlotBounds().minPoint.x, 2.0f, 0.01f);

    // The model choice: a redraw has no model to wait for.
    EXPECT_EQ(modelFor("action=updatedosteppers*redrawonly=true*stepper=G"), nullptr);
    // Without a stepper the caller's model is taken; with one, the model of the view with that id.
    // An id that matches no view gives null and does not fall back to the caller.
    EXPECT_EQ(modelFor("action=updatedosteppers"), &caller);
    EXPECT_EQ(modelFor("action=updatedosteppers*stepper=G"), model);
    EXPECT_EQ(modelFor("action=updatedosteppers*stepper=g"), nullptr);
    // The renderer id leads to its graph and so to that graph's model. The next line gives the
    // same renderer to setfunctionvalues, which does not look it up and gets null.
    EXPECT_EQ(modelFor("action=setgraphfunctionvalues*renderer=curve"), model);
    EXPECT_EQ(modelFor("action=setfunctionvalues*renderer=curve"), nullptr);
    EXPECT_EQ(modelFor("action=setgraphfunctionvalues*renderer=nothing"), nullptr);
    // For these actions the host is asked for the named model. It knows "pond" and returns null
    // for "elsewhere", and then the caller's model is used.
    for (const char *name : {"updateparameteredit", "updateparamedit", "populateselectionrect"}) {
        EXPECT_EQ(modelFor(std::string("action=") + name + "*model=pond"), model) << name;
        EXPECT_EQ(modelFor(std::string("action=") + name + "*model=elsewhere"), &caller) << name;
    }
    EXPECT_EQ(modelFor("action=setmousemode*model=pond"), nullptr);

    jovGlobals::gHasGui = false;
    // A new performer made after the flag was lowered. The action that gave 0 before now gives 1,
    // so the refusal comes from the missing window system and not from the action.
    vornik::UIActionPerformer windowless;
    EXPECT_EQ(withAction("action=loadflash", [&](vornik::Action *action) { return windowless.performAction(action); }),
              1)
        << "no window system";
    jovGlobals::gHasGui = hadGui;
    vornik::ActionManager::setHost(nullptr);
}

// ---------------------------------------------------------------------------
// the interactive graph

namespace {

// Graph units to client pixels of the graph.
jovPosition clientOf(jovTools::jovGraph *graph, float x, float y)
{
    jovPosition value(x, y), client;
    graph->getClientPointForGraphPoint(value, client, nullptr, nullptr);
    return client;
}

} // namespace

class InteractiveGraphTest : public LabGraphTest
{
protected:
    // 0..10 by 0..10 over a plot of 240 by 150 pixels.
    vornik::InteractiveGraph *interactive(const std::string &inner, const char *id = "I")
    {
        std::unique_ptr<jovXMLElement> element =
            xml(std::string("<InteractiveGraph><ViewId>") + id + "</ViewId><ModelId>pond</ModelId>"
                + screenRect(0, 0, 300, 200)
                + "<PlotBorders><Left>50</Left><Right>10</Right><Top>10</Top><Bottom>40</Bottom></PlotBorders>"
                  "<PlotBounds><MinX>0</MinX><MaxX>10</MaxX><MinY>0</MinY><MaxY>10</MaxY></PlotBounds>"
                + inner + "</InteractiveGraph>");
        auto *made = new vornik::InteractiveGraph(nullptr, &tool, element.get());
        made->resize(300, 200);
        views.emplace_back(made);
        return made;
    }

    // A press and a release at the same place, in graph units.
    static void click(vornik::InteractiveGraph *graph, float x, float y)
    {
        const jovPosition p = clientOf(graph, x, y);
        graph->onMouseDown(p, false, false, graph);
        graph->onMouseUp(p, false, false, graph);
    }

    // The sets are keyed by lower-case ids, so the Id "Actual" is found as "actual". An id that
    // has no set makes at() throw, which fails the test instead of handing back a null renderer.
    static jovTools::jovDataSetRenderer *rendererOf(vornik::InteractiveGraph *graph, const char *setId)
    {
        return graph->getDataPointSets().at(setId).renderer;
    }
};

TEST_F(InteractiveGraphTest, ClicksAddSnappedPointsInOrderUpToTheLimitAndPickNearbyOnes)
{
    // The mode has to be set before the first press, since it decides whether a press adds a
    // point.
    jovTools::jovMouse::setMode("add_data_point");
    vornik::InteractiveGraph *g = interactive("<MaxPoints>4</MaxPoints>");
    jovTools::jovDataSetRenderer *points = rendererOf(g, "");
    // The point is snapped to hundredths: 1.234 becomes 1.23 and 5.678 becomes 5.68.
    click(g, 1.234f, 5.678f);
    ASSERT_EQ(series(points, 0).size(), 1u);
    EXPECT_NEAR(series(points, 0)[0], 1.23f, 1e-4);
    EXPECT_NEAR(series(points, 1)[0], 5.68f, 1e-4);
    EXPECT_EQ(g->getActiveDataPoint(), nullptr) << "released";

    click(g, 3, 3);
    // Clicked after the point at 3 but placed before it. Later checks rely on this order when they
    // index the series.
    click(g, 2, 2);
    std::vector<float> xs = series(points, 0);
    ASSERT_EQ(xs.size(), 3u);
    EXPECT_NEAR(xs[1], 2.0f, 1e-4) << "sorted by x";
    EXPECT_NEAR(xs[2], 3.0f, 1e-4);

    // 4 pixels beside the point at (2, 2) picks it; 6 pixels away adds one.
    const jovPosition at = clientOf(g, 2, 2);
    // At 24 pixels per unit, 4 pixels are about 0.17 units and within reach of the point, so it is
    // picked and the count stays at 3. The 6 pixels further down are 0.25 units, out of reach, and
    // give the fourth point, which fills the limit.
    g->onMouseDown(jovPosition(at.x + 4, at.y), false, false, g);
    ASSERT_NE(g->getActiveDataPoint(), nullptr);
    EXPECT_NEAR(g->getActiveDataPoint()->getPosition().x, at.x, 0.01f);
    g->onMouseUp(at, false, false, g);
    EXPECT_EQ(series(points, 0).size(), 3u);
    g->onMouseDown(jovPosition(at.x + 6, at.y), false, false, g);
    g->onMouseUp(jovPosition(at.x + 6, at.y), false, false, g);
    EXPECT_EQ(series(points, 0).size(), 4u);

    click(g, 8, 8);
    EXPECT_EQ(series(points, 0).size(), 4u) << "the limit";
    EXPECT_TRUE(alertLog.alerts.empty()) << "no warnings asked for";

    vornik::InteractiveGraph *warned =
        interactive("<MaxPoints>1</MaxPoints><ShowWarnings>True</ShowWarnings><SnapX>0</SnapX>", "W");
    click(warned, 1, 1);
    const jovPosition near = clientOf(warned, 1, 1);
    // Two pixels would be close enough on the first graph. Here SnapX is 0, so the press picks
    // nothing and tries to add a point instead; the limit of 1 refuses it, and the warning appears
    // because ShowWarnings is on.
    warned->onMouseDown(jovPosition(near.x + 2, near.y), false, false, warned);
    EXPECT_EQ(warned->getActiveDataPoint(), nullptr) << "with SnapX 0 no press picks";
    EXPECT_EQ(alertLog.alerts, (std::vector<std::string>{"Point Limit Exceeded|Number of data points limited to 1"}));
}

TEST_F(InteractiveGraphTest, PointsFollowDragsLeaveWhenDroppedOutsideAndKeepTheirValuesOnNewAxes)
{
    // The part of the mode after the dash chooses the set by the beginning of its id. Here "pred"
    // fits "predicted" but neither "Actual" nor "preys", which shares just its first three
    // letters.
    jovTools::jovMouse::setMode("add_data_point-pred");
    vornik::InteractiveGraph *g = interactive(
        "<InteractiveScatterGraphRenderer><Id>Actual</Id></InteractiveScatterGraphRenderer>"
        "<InteractiveScatterGraphRenderer><Id>predicted</Id><MaxPoints>5</MaxPoints></InteractiveScatterGraphRenderer>"
        "<InteractiveScatterGraphRenderer><Id>preys</Id></InteractiveScatterGraphRenderer>");
    ASSERT_EQ(g->getDataPointSets().size(), 3u);
    EXPECT_TRUE(rendererOf(g, "actual")->isRendererType(jovTools::RENDERER_INTERACTIVE));
    click(g, 4, 4);
    EXPECT_EQ(series(rendererOf(g, "predicted"), 0).size(), 1u) << "the first id beginning with pred";
    EXPECT_TRUE(series(rendererOf(g, "preys"), 0).empty());

    // Dragged to (6, 5), then a second point dragged out of the plot.
    g->onMouseDown(clientOf(g, 4, 4), false, false, g);
    g->onMouseDrag(clientOf(g, 6, 5), false, false, g);
    EXPECT_NEAR(series(rendererOf(g, "predicted"), 0)[0], 6.0f, 1e-3) << "the renderer follows the drag";
    g->onMouseUp(clientOf(g, 6, 5), false, false, g);
    click(g, 2, 2);
    EXPECT_EQ(series(rendererOf(g, "predicted"), 0).size(), 2u);
    g->onMouseDown(clientOf(g, 2, 2), false, false, g);
    // Left of the plot, which begins at x 50, and below it, as it ends at y 160. Letting go here
    // removes the point that started at (2, 2) and leaves the one at x 6.
    const jovPosition outside(20, 195);
    g->onMouseDrag(outside, false, false, g);
    g->onMouseUp(outside, false, false, g);
    std::vector<float> xs = series(rendererOf(g, "predicted"), 0);
    ASSERT_EQ(xs.size(), 1u) << "dropped outside the plot";
    EXPECT_NEAR(xs[0], 6.0f, 1e-3);

    // On the wider axes the value (6, 5) belongs to another pixel: x was at 50 + 6 * 24 = 194 and
    // is now at 50 + 6 * 12 = 122. The point must keep its value and move on the screen, not the
    // other way round.
    g->setPlotBounds(jovTools::jovRect(0, 20, 0, 40, true));
    g->onDataPointsUpdated("all");
    xs = series(rendererOf(g, "predicted"), 0);
    ASSERT_EQ(xs.size(), 1u);
    EXPECT_NEAR(xs[0], 6.0f, 1e-3) << "same value on new axes";
    EXPECT_NEAR(series(rendererOf(g, "predicted"), 1)[0], 5.0f, 1e-3);

    EXPECT_EQ(perform("clearinteractivegraph", {{"graph", "I"}, {"dataset", "predicted"}}), 0);
    EXPECT_TRUE(series(rendererOf(g, "predicted"), 0).empty());
    // The renderer's series and the set's own list of points are separate, so both are checked
    // after the clearing.
    EXPECT_TRUE(g->getDataPointSets().at("predicted").points.empty());
    EXPECT_EQ(perform("clearinteractivegraph", {{"graph", "G"}, {"dataset", "predicted"}}), 1) << "no such graph";
}

TEST_F(InteractiveGraphTest, BarPressesSetTheBarUnderThePointerAndTheHolderValueFillsTheDefaultSet)
{
    jovTools::jovMouse::setMode("add_data_point");
    vornik::InteractiveGraph *bars = interactive(
        "<InteractiveBarGraphRenderer><Id>bars</Id><BarSet><Bar/><Bar/><Bar/><Bar/></BarSet>"
        "</InteractiveBarGraphRenderer>");
    // Four bars share the x range 0 to 8, so each is 2 wide. The click at x = 5 falls into the
    // third one, from 4 to 6, which has index 2, and the click's y sets its value to 7. For bars,
    // series 0 holds the heights.
    bars->setPlotBounds(jovTools::jovRect(0, 8, 0, 10, true));
    click(bars, 5, 7);
    std::vector<float> values = series(rendererOf(bars, "bars"), 0);
    ASSERT_GE(values.size(), 3u);
    EXPECT_NEAR(values[2], 7.0f, 1e-3);

    vornik::InteractiveGraph *plain = interactive("", "P");
    // The text is read in pairs of x and y, so "1,2,3,4" gives the points (1, 2) and (3, 4).
    plain->setData("1,2,3,4");
    const std::vector<float> xs = series(rendererOf(plain, ""), 0), ys = series(rendererOf(plain, ""), 1);
    ASSERT_EQ(xs.size(), 2u);
    ASSERT_EQ(ys.size(), 2u);
    EXPECT_NEAR(xs[0], 1.0f, 1e-4);
    EXPECT_NEAR(ys[0], 2.0f, 1e-4);
    EXPECT_NEAR(xs[1], 3.0f, 1e-4);
    EXPECT_NEAR(ys[1], 4.0f, 1e-4);
    EXPECT_NE(plain->getActiveDataPoint(), nullptr) << "the last point added";

    vornik::InteractiveGraph *named =
        interactive("<ShowWarnings>t</ShowWarnings><InteractiveScatterGraphRenderer><Id>a</Id>"
                    "</InteractiveScatterGraphRenderer>",
                    "N");
    // This graph has the set "a" and no default one, and setData does not fall back to "a". Both
    // pairs are refused, each with its own warning, which makes two alerts.
    named->setData("1,2,3,4");
    EXPECT_TRUE(series(rendererOf(named, "a"), 0).empty());
    EXPECT_EQ(alertLog.alerts.size(), 2u);
    EXPECT_EQ(alertLog.alerts.at(0), "Error|Unable to add new data point to interactive data set: ");
}
