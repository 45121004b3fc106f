// The data-set renderer: data packets and data-holder text into series,
// collections kept up to an archive limit, names that never outlive their
// data sets, resets, steps and output labels.
#include "graph_test_support.h"

#include "jovTools/packets/jovDataPacketReceiver.h"
#include "jovTools/values/jovDataHolder.h"

#include <gtest/gtest.h>

using namespace graphtest;
using jovTools::jovDataPacket;
using jovTools::jovFloatDataSet;
using jovTools::jovFloatDataSetGroup;

namespace {

// Records the steps it is asked to update for, with the last step it held then.
class StepRecordingRenderer : public jovScatterGraphRenderer
{
public:
    using jovScatterGraphRenderer::jovScatterGraphRenderer;
    // The last step is read during the call, so the pair shows whether the renderer moves it on
    // before or after its data sets are updated.
    void updateDataSets(int step) override { updates.emplace_back(step, getLastStep()); }
    std::vector<std::pair<int, int>> updates;
};

class DataSets : public ::testing::Test
{
protected:
    DataSets() : graph(makeGraph(&tool, plotBounds(0, 10, 0, 10))) {}

    // A scatter renderer of the graph configured from the children.
    jovScatterGraphRenderer *renderer(const std::string &children)
    {
        auto element = viewtest::xml("<ScatterRenderer>" + children + "</ScatterRenderer>");
        // The element goes away when this helper returns while the renderer lives on, so the
        // settings have to be taken from it during construction. The renderer is handed to the
        // graph, and the tests do not delete the pointer they get back.
        auto *made = new jovScatterGraphRenderer(graph.get(), element.get());
        graph->addGraphRenderer(made);
        return made;
    }

    // Declared before the graph, which is built with its address: members are destroyed in reverse
    // order, so the tool outlives the graph.
    jovTools::jovGraphicsTool tool;
    std::unique_ptr<TestGraph> graph;
};

// Reads from the first data set without creating anything that is absent. The set and the series
// must therefore exist already, or a null pointer is followed here.
std::vector<float> errorsOf(jovTools::jovDataSetRenderer &renderer, int series)
{
    jovFloatDataSet *set = renderer.getDataSet(0, false);
    return set->getFloatVector(series, false)->getErrorValues();
}

} // namespace

TEST_F(DataSets, TextReadsKeyedSeriesAndWritesThemBack)
{
    jovScatterGraphRenderer *points = renderer("<RendererId>pond</RendererId>");
    struct Case
    {
        const char *text;
        std::vector<float> xs, ys;
        // The expected text has values joined by commas and the two series by a semicolon. The
        // semicolon stays when a series is empty, so two empty series read back as ";".
        const char *readBack;
    };
    // The rows run in order on one renderer, so each also proves that the values of the row before
    // are replaced. The keyless row depends on this: the first row leaves 1,2,3 and 4,5,6 behind
    // for it to empty. In "x:1,,b" the blank and the letter both read as 0, and a lone y list
    // lands in series 0.
    const Case cases[] = {
        {"x:1,2,3;y:4,5,6", {1, 2, 3}, {4, 5, 6}, "1,2,3;4,5,6"},
        {"1,2,3", {}, {}, ";"}, // no key: every series emptied, nothing added
        {"y:0.5,1e6", {0.5f, 1e6f}, {}, "0.5,1e+06;"},
        {"x:1,,b;y:2", {1, 0, 0}, {2}, "1,0,0;2"},
        {"x:7;x:8;z:9", {7, 8}, {9}, "7,8;9"}, // a repeated key extends its list; z packs right after x
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        points->setData(c.text);
        EXPECT_EQ(seriesValues(*points, 0), c.xs);
        EXPECT_EQ(seriesValues(*points, 1), c.ys);
        EXPECT_EQ(asText(points->getData()), c.readBack);
    }

    // The errors of a keyed error list go with their values.
    points->setData("x:1,2,3;y:4,5,6;y_error:0.5,0.5,0.5");
    EXPECT_EQ(errorsOf(*points, 1), (std::vector<float>{0.5f, 0.5f, 0.5f}));
    // The x list came without errors, so its series holds a zero for each of its three values.
    EXPECT_EQ(errorsOf(*points, 0), (std::vector<float>{0, 0, 0}));

    // The renderer is a data holder and a packet receiver under its id; its
    // value id (not its set id) prefixes every series.
    jovTools::jovDataHolder::setDataHolderValue("pond", "x:4;y:5");
    EXPECT_EQ(seriesValues(*points, 1), (std::vector<float>{5}));
    static_cast<jovTools::jovValue *>(points->getDataSet(0, false))->setId("fronds");
    // The id given to the data set appears before both series, while the lookup still goes by the
    // renderer's id "pond".
    EXPECT_EQ(asText(jovTools::jovDataHolder::getDataHolderValue("pond")), "fronds:4;fronds:5");
    // The cast picks the receiver part of the object. With several base classes its address can
    // differ from the renderer's own, so the comparison is made on that base.
    EXPECT_EQ(jovTools::jovDataPacketReceiver::getDataPacketReceiver("pond"),
              static_cast<jovTools::jovDataPacketReceiver *>(points));
}

TEST_F(DataSets, PacketsFillSeriesInKeyOrderWithTheirErrors)
{
    jovScatterGraphRenderer *points = renderer("");
    jovDataPacket onlyY;
    onlyY.addData(std::vector<float>{3, 4}, "y");
    onlyY.addData(std::vector<float>{0.25f, 0.5f}, "y_error");
    // A key that is not taken up: if w counted, its 9 would be packed into series 1, which is
    // checked to be empty below.
    onlyY.addData(std::vector<float>{9}, "w");
    points->receiveDataPacket(onlyY, true);
    EXPECT_EQ(seriesValues(*points, 0), (std::vector<float>{3, 4})) << "present keys pack into series 0, 1, ...";
    EXPECT_EQ(errorsOf(*points, 0), (std::vector<float>{0.25f, 0.5f}));
    EXPECT_TRUE(seriesValues(*points, 1).empty());

    // Here x is the first key present, so its values go to series 0, behind the 3 and 4 that came
    // in as y. A series is bound to the position of a key among those present, not to its name.
    // The single x error covers the value 1, and the value 2 gets an error of 0.
    jovDataPacket shortErrors;
    shortErrors.addData(std::vector<float>{1, 2}, "x");
    shortErrors.addData(std::vector<float>{0.1f}, "x_error");
    shortErrors.addData(std::vector<jovString>{"7", "8"}, "y");
    points->receiveDataPacket(shortErrors, false);
    EXPECT_EQ(seriesValues(*points, 0), (std::vector<float>{3, 4, 1, 2})) << "appended without clearing";
    EXPECT_EQ(errorsOf(*points, 0), (std::vector<float>{0.25f, 0.5f, 0.1f, 0}));
    EXPECT_EQ(seriesValues(*points, 1), (std::vector<float>{7, 8})) << "texts read as numbers";

    // An empty packet changes nothing by itself. With the clearing flag it empties both series,
    // yet the two series stay in the data set.
    jovDataPacket nothing;
    points->receiveDataPacket(nothing, false);
    EXPECT_EQ(seriesValues(*points, 0).size(), 4u);
    points->receiveDataPacket(nothing, true);
    EXPECT_TRUE(seriesValues(*points, 0).empty());
    EXPECT_TRUE(seriesValues(*points, 1).empty());
    EXPECT_EQ(points->getDataSet(0, false)->getFloatVectorCount(), 2);

    // The graph hears of the change: its data range follows.
    giveXY(*points, {1, 4}, {3, -2});
    // Both start at 0, which is neither expected bound, so the checks fail unless the call writes
    // them. The y values 3 and -2 give the range -2 to 3.
    float low = 0, high = 0;
    EXPECT_TRUE(graph->getDataRange(jovTools::GRAPH_Y_AXIS, &low, &high));
    EXPECT_FLOAT_EQ(low, -2);
    EXPECT_FLOAT_EQ(high, 3);
}

TEST_F(DataSets, CollectionsAreKeptUpToTheArchiveLimit)
{
    struct Case
    {
        const char *limit;
        int kept;
    };
    // The limit counts archived collections beside the current one, so a limit of 2 keeps 3. A
    // missing limit acts like 0, and a negative one keeps all five: the one a new renderer starts
    // with and the four added.
    const Case cases[] = {{"", 1}, {"<ArchivedDataSetLimit>0</ArchivedDataSetLimit>", 1},
                          {"<ArchivedDataSetLimit>2</ArchivedDataSetLimit>", 3},
                          {"<ArchivedDataSetLimit>-4</ArchivedDataSetLimit>", 5}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.limit);
        jovScatterGraphRenderer *points = renderer(c.limit);
        std::vector<jovFloatDataSetGroup *> made{points->getDataSetCollections().front()};
        for (int i = 0; i < 4; ++i) {
            made.push_back(new jovFloatDataSetGroup());
            points->addDataSetCollection(made.back());
        }
        ASSERT_EQ(int(points->getDataSetCollections().size()), c.kept);
        // Older entries of the list may have been deleted by now, so the pointers are compared by
        // address and not followed.
        EXPECT_EQ(points->getDataSetCollections().back(), made.back());
        if (c.kept == 1) {
            EXPECT_EQ(points->getActiveDataSetCollection(), made.back());
        }
    }

    // A selected archive moves down as older collections go, not below 0.
    jovScatterGraphRenderer *archive = renderer("<ArchivedDataSetLimit>2</ArchivedDataSetLimit>");
    // Kept for its address alone, since the collection is deleted further down.
    jovFloatDataSetGroup *firstRun = archive->getDataSetCollections().front();
    auto *second = new jovFloatDataSetGroup();
    archive->addDataSetCollection(second);
    archive->addDataSetCollection(new jovFloatDataSetGroup());
    // Index 2 is the newest of three collections. The next one added pushes out the oldest, so the
    // same collection is then found at index 1.
    archive->setActiveDataSetCollectionIndex(2);
    EXPECT_EQ(archive->getActiveDataSetCollectionIndex(), 2);
    archive->addDataSetCollection(new jovFloatDataSetGroup());
    EXPECT_EQ(archive->getDataSetCollections().front(), second) << "the fourth deletes the first";
    EXPECT_NE(archive->getDataSetCollections().front(), firstRun);
    EXPECT_EQ(archive->getActiveDataSetCollectionIndex(), 1);
    archive->setActiveDataSetCollectionIndex(0);
    archive->trimDataSetCollections(1);
    EXPECT_EQ(archive->getActiveDataSetCollectionIndex(), 0);
    // At most three collections are held here, so 5 is out of range and the index becomes -1
    // instead of being clamped to the last one.
    archive->setActiveDataSetCollectionIndex(5);
    EXPECT_EQ(archive->getActiveDataSetCollectionIndex(), -1);
    // A negative count does not empty the list: one collection is left.
    archive->trimDataSetCollections(-1);
    EXPECT_EQ(archive->getDataSetCollections().size(), 1u);
}

TEST_F(DataSets, NamesNeverLeadToDeletedDataSets)
{
    // A limit of 1 keeps two collections, so the set named below survives the first new collection
    // as an archive and goes with the second.
    jovScatterGraphRenderer *points = renderer("<ArchivedDataSetLimit>1</ArchivedDataSetLimit>");
    auto *named = new jovFloatDataSet("namedSet");
    // With an empty name the set is registered under its own id, "namedSet". The next set has no
    // id and is found by the name passed with it.
    ASSERT_TRUE(points->addDataSet(named, ""));
    auto *renamed = new jovFloatDataSet();
    ASSERT_TRUE(points->addDataSet(renamed, "mine"));
    EXPECT_EQ(points->getDataSet("namedSet"), named);
    EXPECT_EQ(points->getDataSet("mine"), renamed);
    EXPECT_EQ(points->getDataSet(""), points->getActiveDataSetCollection()->getActiveDataSet());
    EXPECT_EQ(points->getDataSet(2, false), renamed);
    EXPECT_EQ(points->getDataSet(5, false), nullptr);
    // Sets 0 to 2 exist at this point, so asking for index 4 with creation allowed adds sets 3 and
    // 4, which makes five.
    EXPECT_NE(points->getDataSet(4, true), nullptr);
    EXPECT_EQ(points->getActiveDataSetCollection()->size(), 5u);

    points->removeDataSet(renamed, true);
    EXPECT_EQ(points->getDataSet("mine"), nullptr);
    EXPECT_EQ(points->getActiveDataSetCollection()->size(), 4u);

    // Archived, then deleted with its collection: its name goes with it.
    points->addDataSetCollection(new jovFloatDataSetGroup());
    EXPECT_EQ(points->getDataSet("namedSet"), named);
    points->addDataSetCollection(new jovFloatDataSetGroup());
    EXPECT_EQ(points->getDataSet("namedSet"), nullptr);

    // Without a collection nothing is taken.
    points->clearDataSets(true);
    // This has to be checked before the active collection is asked for, because that request
    // creates a new one.
    EXPECT_TRUE(points->getDataSetCollections().empty());
    EXPECT_NE(points->getActiveDataSetCollection(), nullptr) << "the next access starts a new run";
}

TEST_F(DataSets, ResetsClearUnlessToldNotToAndStepsSeeTheStepBefore)
{
    jovScatterGraphRenderer *cleared = renderer("<ArchivedDataSetLimit>3</ArchivedDataSetLimit>");
    jovScatterGraphRenderer *kept =
        renderer("<ArchivedDataSetLimit>3</ArchivedDataSetLimit><ClearOnReset>false</ClearOnReset>");
    // Both renderers hold two collections before the reset, within their limit of 3, so a
    // different count afterwards comes from the reset and not from trimming.
    for (jovScatterGraphRenderer *each : {cleared, kept}) {
        giveXY(*each, {1}, {2});
        each->addDataSetCollection(new jovFloatDataSetGroup());
    }
    cleared->onReset();
    kept->onReset();
    EXPECT_TRUE(cleared->getDataSetCollections().empty());
    EXPECT_EQ(kept->getDataSetCollections().size(), 2u);
    EXPECT_EQ(seriesValues(*cleared, 0), std::vector<float>());

    auto element = viewtest::xml("<ScatterRenderer/>");
    auto *steps = new StepRecordingRenderer(graph.get(), element.get());
    graph->addGraphRenderer(steps);
    graph->onStep(5);
    graph->onStep(5);
    graph->onStep(6);
    // The last step is -1 before the first update and moves on after each one. Step 5 sent twice
    // updates twice, and the second time it sees itself as the step before.
    EXPECT_EQ(steps->updates, (std::vector<std::pair<int, int>>{{5, -1}, {5, 5}, {6, 5}}));
    EXPECT_EQ(steps->getLastStep(), 6);
}

TEST_F(DataSets, OutputLabelsFallBackToTheGraphsAxisLabels)
{
    auto labelled = makeGraph(&tool, plotBounds(0, 10, 0, 10)
                                         + "<LabelRenderer><Type>axislabel</Type><AxisLabel.Text>Day</AxisLabel.Text>"
                                           "</LabelRenderer><ARenderer><Type>scatter</Type>"
                                           "<YOutputLabel>Snails</YOutputLabel></ARenderer>");
    // The scatter renderer sets just its y label, so "Day" has to come from the graph's axis
    // label, which stands for the x axis when it names none.
    auto *points = first<jovScatterGraphRenderer>(*labelled);
    EXPECT_EQ(asText(points->getXOutputLabel()), "Day");
    EXPECT_EQ(asText(points->getYOutputLabel()), "Snails");
    // Without a graph there is no axis label to fall back to, so the text is empty. Construction
    // has to accept null for both the graph and the element.
    jovScatterGraphRenderer orphan(nullptr, nullptr);
    EXPECT_EQ(asText(orphan.getXOutputLabel()), "");
}
