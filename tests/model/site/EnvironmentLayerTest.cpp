// Grid layers (cells, fills, areas, extents, edges) and object layers (ids,
// removal, announcement, colliders).

#include "model/site/EnvironmentImp.h"
#include "model/site/EnvironmentLayer.h"
#include "model/site/ObjectEnvLayer.h"

#include "jovTools/spatial/jovMovingLine.h"
#include "jovTools/spatial/jovRect.h"
#include "jovTools/events/Listener.h"
#include "jovTools/events/ListenerEvent.h"

#include <gtest/gtest.h>

namespace environment_layer_test {

using jovTools::jovPosition;
using jovTools::jovRect;
using jovTools::jovString;
using ZylModel::DiscreteEnvironmentImp;
using ZylModel::DiscreteGridEnvLayer;

namespace {

// Water 0, Land 1, Edge 2 on a 5 x 5 grid of cell 10 from (0, 0), all Water.
struct GridFixture : testing::Test
{
    // The layer is given the address of env, so env is declared before it and outlives it. The
    // states are added afterwards, and the order of the addState calls fixes their codes.
    GridFixture() : env("Terrain", ZylModel::GridLayer, 10.0f), layer(0.0f, 0.0f, 5, 5, 10.0f, &env)
    {
        env.addState("Water");
        env.addState("Land");
        env.addState("Edge");
        // Passing true also writes the initial grid, which gives resetToInitial a Water grid to
        // return to.
        layer.populateGrid(0, true);
    }
    // Scans by row and then by column, so an expected list must be in that order, with (1,2)
    // before (2,1).
    std::vector<std::pair<int, int>> cellsOf(short code)
    {
        std::vector<std::pair<int, int>> out;
        for (int r = 0; r < 5; ++r)
            for (int c = 0; c < 5; ++c)
                if (layer.getValueAtRowCol(r, c) == code)
                    out.emplace_back(r, c);
        return out;
    }
    DiscreteEnvironmentImp env;
    DiscreteGridEnvLayer layer;
};

using Cells = std::vector<std::pair<int, int>>;

} // namespace

// The lookup takes y before x and returns row before column. Point (25,47) gives row 47/10 = 4 and
// column 2, while (60,60) lies outside and is held at 4,4. A coordinate on a boundary belongs to
// the cell that starts there, so y = 10 is row 1.
TEST_F(GridFixture, PointsMapToCellsClampedAtTheFarEdges)
{
    struct Case
    {
        float x, y;
        int row, col;
    } cases[] = {{25, 47, 4, 2}, {60, 60, 4, 4}, {-5, 3, 0, 0}, {0, 0, 0, 0}, {49.9f, 10, 1, 4}};
    for (const Case &c : cases) {
        // Starting from -9, which no case expects, makes an output left unwritten show up as a
        // failure.
        int row = -9, col = -9;
        layer.getRowColFromCoord(c.y, c.x, row, col);
        EXPECT_EQ(row, c.row) << c.x << "," << c.y;
        EXPECT_EQ(col, c.col) << c.x << "," << c.y;
    }
}

TEST_F(GridFixture, RectangleFillExcludesCellsBeyondAMaximumOnABoundary)
{
    // The bounds are x from 10 to 30 and y from 10 to 20. Columns 1 and 2 of row 1 are filled;
    // column 3 starts at exactly 30 and row 2 at exactly 20, so both stay Water.
    layer.setValueForRect(jovRect(10.0f, 30.0f, 10.0f, 20.0f), 1, false);
    EXPECT_EQ(cellsOf(1), (Cells{{1, 1}, {1, 2}}));
    // Only the current grid changed.
    EXPECT_EQ(layer.getInitialValueAtRowCol(1, 1), 0);
    layer.resetToInitial();
    EXPECT_TRUE(cellsOf(1).empty());
}

TEST_F(GridFixture, CircleFillTakesCellsWhoseLowerLeftCornerIsInside)
{
    // The corner (10,10) of the centre's own cell is about 7.07 from (15,15). Radius 5 therefore
    // fills nothing, not even the cell holding the centre, while 7.1 reaches the four corners at
    // that same distance.
    layer.setValueForCircle(jovPosition(15.0f, 15.0f), 5.0f, 1, true);
    EXPECT_TRUE(cellsOf(1).empty());
    layer.setValueForCircle(jovPosition(15.0f, 15.0f), 7.1f, 1, true);
    EXPECT_EQ(cellsOf(1), (Cells{{1, 1}, {1, 2}, {2, 1}, {2, 2}}));
    EXPECT_EQ(layer.getInitialValueAtRowCol(2, 2), 1);
}

TEST_F(GridFixture, AreaExtentAndCellListOfAState)
{
    layer.setValueAtRowCol(0, 0, 1, false);
    layer.setValueAtRowCol(0, 1, 1, false);
    layer.setValueAtRowCol(1, 0, 1, false);
    // Three Land cells of 10 x 10 give 300. A state name the environment does not have gives an
    // area of 0.
    EXPECT_FLOAT_EQ(layer.getAreaOfValue("Land"), 300.0f);
    EXPECT_FLOAT_EQ(env.getAreaOfValue(&layer, "Land"), 300.0f);
    EXPECT_FLOAT_EQ(layer.getAreaOfValue("Lava"), 0.0f);
    float w = 0, h = 0;
    // The Land cells form an L, and the extent is its span: columns 0-1 and rows 0-1, each 20
    // wide, although cell (1,1) is Water.
    layer.getExtentOfContiguousArea(5.0f, 5.0f, w, h);
    EXPECT_FLOAT_EQ(w, 20.0f);
    EXPECT_FLOAT_EQ(h, 20.0f);
    std::vector<ZylModel::RowCol> found;
    layer.getRowColVecOfValue("Land", found);
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[2].row, 1);
    EXPECT_EQ(found[2].col, 0);
    EXPECT_EQ(layer.getStringValueAtPoint(5.0f, 5.0f), jovString("Land"));
    EXPECT_EQ(layer.getStringValueAtRowCol(4, 4), jovString("Water"));
}

TEST_F(GridFixture, LengthOfTheNearestEdgeRun)
{
    // A vertical run of 4 edge cells in column 3, rows 0-3; the point sits in
    // row 1, column 1.
    for (int r = 0; r < 4; ++r)
        layer.setValueAtRowCol(r, 3, 2, false);
    jovPosition end1, end2;
    // The result, 400, is ten times the 40 between the two ends, so it cannot stand in for their
    // distance. The ends are coordinates: x = 30 is the left side of column 3, and y runs from the
    // bottom of row 0 to the top of row 3.
    EXPECT_FLOAT_EQ(layer.getLengthOfEdge(15.0f, 15.0f, end1, end2), 10.0f * 4 * 10);
    EXPECT_EQ(end1, jovPosition(30.0f, 0.0f));
    EXPECT_EQ(end2, jovPosition(30.0f, 40.0f));

    // A horizontal run below the point wins when it is nearer.
    DiscreteGridEnvLayer other(0.0f, 0.0f, 5, 5, 10.0f, &env);
    other.populateGrid(0, true);
    for (int c = 1; c < 4; ++c)
        other.setValueAtRowCol(3, c, 2, false);
    // The point is in row 2, column 2, and the run covers columns 1-3 of row 3. Its ends lie on
    // the lower side of that row, from x = 10 to x = 40.
    EXPECT_FLOAT_EQ(other.getLengthOfEdge(25.0f, 25.0f, end1, end2), 10.0f * 3 * 10);
    EXPECT_EQ(end1, jovPosition(10.0f, 30.0f));
    EXPECT_EQ(end2, jovPosition(40.0f, 30.0f));
}

TEST(GridLayer, EdgeLengthWithoutAnEdgeStateIsZero)
{
    DiscreteEnvironmentImp env("Plain", ZylModel::GridLayer, 10.0f);
    env.addState("Grass");
    DiscreteGridEnvLayer layer(0.0f, 0.0f, 3, 3, 10.0f, &env);
    layer.populateGrid(0, true);
    // The ends start away from the origin so that the check on a proves it is overwritten with
    // (0,0) even when there is no edge to report.
    jovPosition a(5, 5), b(5, 5);
    EXPECT_FLOAT_EQ(layer.getLengthOfEdge(5.0f, 5.0f, a, b), 0.0f);
    EXPECT_EQ(a, jovPosition(0, 0));
}

TEST(GridLayer, QuantitativeLayerKeepsCurrentAndInitialValues)
{
    ZylModel::QuantEnvironmentImp env("Heat", ZylModel::GridLayer, 2.0f);
    ZylModel::QuantGridEnvLayer layer(0.0f, 0.0f, 2, 3, 2.0f, &env);
    layer.populateGrid(4.5f, true);
    // Passing false changes the current grid alone, so the two grids differ until
    // setInitialFromCurrent copies 1 over 4.5.
    layer.populateGrid(1.0f, false);
    EXPECT_FLOAT_EQ(layer.currentGrid().at(1, 2), 1.0f);
    EXPECT_FLOAT_EQ(layer.initialGrid().at(1, 2), 4.5f);
    layer.setInitialFromCurrent();
    EXPECT_FLOAT_EQ(layer.initialGrid().at(0, 0), 1.0f);
    EXPECT_EQ(layer.getGridRowCount(), 2);
    EXPECT_EQ(layer.getGridColCount(), 3);
}

namespace {

struct ObjectFixture : testing::Test
{
    ObjectFixture() : env("Walls", ZylModel::ObjectLayer, 1.0f), layer(&env)
    {
        env.addState("Wall");
        env.addState("Door");
    }
    // Returns a raw pointer that the caller still owns if the layer refuses it. The objects share
    // one position, so nothing in the results can depend on where they lie.
    ZylModel::DiscreteSpatialObject *object(const jovString &id, const jovString &value = "Wall")
    {
        return new ZylModel::DiscreteSpatialObject(value, new jovTools::jovProjectile(jovPosition(0, 0), 1.0f, false),
                                                   id);
    }
    DiscreteEnvironmentImp env;
    ZylModel::DiscreteObjectEnvLayer layer;
};

class DeletionListener : public jovTools::Listener
{
public:
    void listen(ListenerEvent event, void *) override
    {
        // The id is lower-cased first, so the comparison does not depend on the case used in the
        // event's name.
        if (event.getEventId().ToLower() == "spatialobjectdeleted")
            ids.push_back(event.getArgs().at("ObjectId"));
    }
    std::vector<jovString> ids;
};

} // namespace

TEST_F(ObjectFixture, IdsAreTheSmallestFreeNumber)
{
    EXPECT_EQ(layer.getUniqueObjectId(), jovString("1"));
    for (const char *id : {"1", "2", "4"})
        ASSERT_TRUE(layer.addSpatialObject(object(id)));
    EXPECT_EQ(layer.getUniqueObjectId(), jovString("3"));
    // A taken id is refused and the first object stays.
    ZylModel::SpatialObject *second = object("2", "Door");
    EXPECT_FALSE(layer.addSpatialObject(second));
    // A refused object stays with the caller, which has to delete it.
    delete second;
    EXPECT_EQ(static_cast<ZylModel::DiscreteSpatialObject *>(layer.getSpatialObject("2"))->getValue(),
              jovString("Wall"));
}

TEST_F(ObjectFixture, ObjectsAreListedInByteOrderOfTheirIds)
{
    for (const char *id : {"2", "10", "1"})
        layer.addSpatialObject(object(id, jovString(id) == "10" ? "Door" : "Wall"));
    std::vector<jovString> ids;
    for (ZylModel::SpatialObject *o : layer.getSpatialObjects())
        ids.push_back(o->getId());
    // Ids compare as text, so "10" comes before "2". State names are matched with their case,
    // which is why "door" finds nothing.
    EXPECT_EQ(ids, (std::vector<jovString>{"1", "10", "2"}));
    EXPECT_EQ(layer.getSpatialObjectsOfValue("Door").size(), 1u);
    EXPECT_EQ(layer.getSpatialObjectsOfValue("door").size(), 0u);
    EXPECT_EQ(layer.getProjectiles().size(), 3u);
}

TEST_F(ObjectFixture, RemovalHandsBackOrDeletesAndAnnounces)
{
    DeletionListener listener;
    listener.registerAsListener("SpatialObjectDeleted", "ALL_MODELS");
    ZylModel::SpatialObject *kept = object("5");
    layer.addSpatialObject(kept);
    layer.addSpatialObject(object("6"));
    // With false the object is only taken out: no event is sent and the caller must delete it. It
    // is still valid memory for the second removal below, which fails because the layer no longer
    // holds it.
    EXPECT_TRUE(layer.removeSpatialObject(kept, false, nullptr));
    EXPECT_EQ(layer.getSpatialObject("5"), nullptr);
    EXPECT_TRUE(listener.ids.empty());
    EXPECT_FALSE(layer.removeSpatialObject(kept, false, nullptr));
    delete kept;
    // With true the layer deletes the object itself and announces its id, so the pointer must not
    // be used afterwards.
    EXPECT_TRUE(layer.removeSpatialObject(layer.getSpatialObject("6"), true, nullptr));
    EXPECT_EQ(listener.ids, std::vector<jovString>{"6"});
}

TEST_F(ObjectFixture, MovingLinesTakeOnlyKnownStatesAndFreeIds)
{
    const jovRect box(0.0f, 10.0f, 0.0f, 10.0f);
    EXPECT_TRUE(layer.addMovingLine("1", "Wall", jovPosition(1, 1), jovPosition(1, 9), 1.0f, false, true, box));
    // Each refusal has one cause: here the state is known but the id is taken, and in the next
    // call the id is free but "Glass" is not a state.
    EXPECT_FALSE(layer.addMovingLine("1", "Door", jovPosition(2, 1), jovPosition(2, 9), 1.0f, false, true, box));
    EXPECT_FALSE(layer.addMovingLine("2", "Glass", jovPosition(2, 1), jovPosition(2, 9), 1.0f, false, true, box));
    EXPECT_EQ(layer.getSpatialObjects().size(), 1u);
}

TEST_F(ObjectFixture, NoColliderInAnEmptyLayer)
{
    float time = 0.0f;
    jovPosition hit;
    int type = 7;
    // The outputs are written even when nothing is hit: time becomes 100000 and type 0. A caller
    // must test the returned pointer, not the time.
    EXPECT_EQ(layer.findSoonestCollider(jovPosition(0, 0), jovPosition(1, 1), 0.5f, 10.0f, time, hit, type),
              nullptr);
    EXPECT_FLOAT_EQ(time, 100000.0f);
    EXPECT_EQ(type, 0);
}

} // namespace environment_layer_test
