// The grid's inline step against its general move: two grids filed alike,
// one moved by steps and one by the general move, must hold the same
// individuals in the same order in every cell after every change, through
// crowding and thinning cells, steps within a cell, targets without a cell,
// an individual filed twice and cell sizes without an exact inverse.

#include "model/organism/IndividualGridSteps.h"

#include "model/organism/IndividualImp.h"
#include "model/organism/SpeciesImp.h"

#include "jovTools/calc/jovRandom.h"
#include "jovTools/spatial/jovPosition.h"

#include <gtest/gtest.h>

#include <memory>
#include <unordered_map>
#include <vector>

namespace individual_grid_step_test {

using jovTools::jovPosition;
using namespace ZylModel;

namespace {

// One grid and its individuals; the twin of individual i of one world is
// individual i of the other.
struct StepWorld
{
    IndividualGrid grid;
    std::vector<std::unique_ptr<IndividualImp>> individuals;
    std::unordered_map<const IndividualImp *, int> index;

    IndividualImp *make(SpeciesImp *species)
    {
        individuals.emplace_back(new IndividualImp(species));
        index[individuals.back().get()] = int(individuals.size() - 1);
        return individuals.back().get();
    }
    // Every cell's members as indices, row by row, then those a search of
    // each species finds there (told by the kinds the cell keeps); -1 ends
    // each list.
    std::vector<int> layout(int rows, int columns, const std::vector<Species *> &species, size_t *most = nullptr)
    {
        std::vector<int> out;
        for (int row = 0; row < rows; ++row) {
            for (int column = 0; column < columns; ++column) {
                const CellMembers members = grid.cell(row, column);
                for (IndividualImp *member : members)
                    out.push_back(index.at(member));
                out.push_back(-1);
                if (most && members.size() > *most)
                    *most = members.size();
                for (Species *one : species) {
                    GridCellEntries entries;
                    EXPECT_TRUE(grid.cellOfSpecies(row, column, one, entries));
                    for (size_t i = 0; i < entries.count; ++i)
                        if (entries.kinds[i] == entries.kind)
                            out.push_back(index.at(entries.members[i]));
                    out.push_back(-1);
                }
            }
        }
        return out;
    }
};

struct StepCase
{
    const char *label;
    float cellSize;
    float origin;
    // Share of changes that are steps; the rest are births and removals.
    float stepShare;
    // Where steps go: mostly a small corner, so cells crowd past their
    // inline entries and thin again.
    float spread;
};

TEST(GridSteps, AgreeWithTheGeneralMoveCellByCell)
{
    const StepCase cases[] = {
        {"crowded corner, exact inverse", 1.0f, 0.0f, 0.8f, 2.5f},
        {"sparse, exact inverse, shifted origin", 0.5f, -2.0f, 0.9f, 6.0f},
        {"division lookup", 3.0f, 0.0f, 0.8f, 9.0f},
        {"mostly births and removals", 1.0f, 0.0f, 0.4f, 2.0f},
    };
    const int rows = 6;
    const int columns = 5;
    for (const StepCase &c : cases) {
        SCOPED_TRACE(c.label);
        jovRandom::initRandSeed(4242);
        SpeciesImp kinds[] = {SpeciesImp("Elk"), SpeciesImp("Gnu"), SpeciesImp("Yak")};
        const std::vector<Species *> species = {&kinds[0], &kinds[1], &kinds[2]};
        StepWorld stepped;
        StepWorld general;
        for (StepWorld *world : {&stepped, &general})
            world->grid.resetGrid(c.origin, c.origin, rows, columns, c.cellSize);
        std::vector<int> filed; // indices filed in both grids
        auto point = [&] {
            const float roll = jovRandom::random01();
            // Now and then a point without a cell, or far beyond the grid.
            if (roll < 0.03f)
                return jovPosition(c.origin - 2.0f * c.cellSize, c.origin + 1.0f);
            if (roll < 0.05f)
                return jovPosition(c.origin + 1e6f, c.origin + 0.5f);
            return jovPosition(c.origin + jovRandom::randomFloat(0.0f, c.spread),
                               c.origin + jovRandom::randomFloat(0.0f, c.spread));
        };
        int sameCellSteps = 0;
        size_t most = 0;
        for (int change = 0; change < 3000; ++change) {
            const float what = jovRandom::random01();
            if (filed.size() < 4 || (what >= c.stepShare && what < c.stepShare + (1.0f - c.stepShare) / 2)) {
                const unsigned kind = jovRandom::randomInt(3);
                const jovPosition at = point();
                bool added[2] = {false, false};
                int w = 0;
                for (StepWorld *world : {&stepped, &general})
                    added[w++] = world->grid.addIndividual(world->make(&kinds[kind]), at);
                ASSERT_EQ(added[0], added[1]);
                if (added[0])
                    filed.push_back(int(stepped.individuals.size() - 1));
            } else if (what >= c.stepShare) {
                const size_t at = jovRandom::randomInt(unsigned(filed.size()));
                for (StepWorld *world : {&stepped, &general})
                    world->grid.removeIndividual(world->individuals[size_t(filed[at])].get());
                filed.erase(filed.begin() + long(at));
            } else {
                const int who = filed[jovRandom::randomInt(unsigned(filed.size()))];
                IndividualImp *mover = stepped.individuals[size_t(who)].get();
                IndividualImp *twin = general.individuals[size_t(who)].get();
                // Some steps stay close, often within the cell.
                jovPosition to = point();
                if (jovRandom::random01() < 0.3f)
                    to = jovPosition(mover->positionX() + 0.01f, mover->positionY());
                int fromRow = 0;
                int fromColumn = 0;
                int toRow = 0;
                int toColumn = 0;
                if (stepped.grid.cellOf(mover->position(), fromRow, fromColumn) &&
                    stepped.grid.cellOf(to, toRow, toColumn) && fromRow == toRow && fromColumn == toColumn)
                    ++sameCellSteps;
                const bool steppedMoved = stepped.grid.stepIndividual(mover, to.x, to.y);
                const bool generalMoved = general.grid.moveIndividualIfPlaced(twin, to.x, to.y);
                ASSERT_EQ(steppedMoved, generalMoved) << "change " << change;
                ASSERT_EQ(mover->positionX(), twin->positionX()) << "change " << change;
                ASSERT_EQ(mover->positionY(), twin->positionY()) << "change " << change;
            }
            ASSERT_EQ(stepped.layout(rows, columns, species, &most), general.layout(rows, columns, species))
                << "change " << change;
        }
        EXPECT_GT(sameCellSteps, 50) << "steps within a cell were made";
        EXPECT_GT(most, 4u) << "some cell held more than its inline entries";
    }
}

// An individual filed twice in one cell, or filed in a cell other than the
// one of its position, is moved as the general move does it.
TEST(GridSteps, IrregularFilingFallsBackToTheGeneralMove)
{
    struct Irregular
    {
        const char *label;
        bool fileTwice;  // filed twice in its cell
        bool elsewhere;  // filed in another cell than its position's
        int othersFirst; // others filed in the cell before it
    };
    const Irregular cases[] = {
        {"filed twice, alone", true, false, 0},
        {"filed twice among others", true, false, 2},
        {"filed twice in a crowded cell", true, false, 4},
        {"not in the cell of its position", false, true, 1},
        {"not in the crowded cell of its position", false, true, 4},
    };
    for (const Irregular &c : cases) {
        SCOPED_TRACE(c.label);
        SpeciesImp ant("Ant");
        StepWorld worlds[2];
        for (StepWorld &world : worlds) {
            world.grid.resetGrid(0.0f, 0.0f, 3, 3, 1.0f);
            for (int i = 0; i < 6; ++i)
                world.make(&ant);
            for (int i = 0; i < c.othersFirst; ++i)
                ASSERT_TRUE(world.grid.addIndividual(world.individuals[size_t(i + 1)].get(), jovPosition(0.5f, 0.5f)));
            IndividualImp *mover = world.individuals[0].get();
            ASSERT_TRUE(world.grid.addIndividual(mover, jovPosition(0.5f, 0.5f)));
            if (c.fileTwice) {
                ASSERT_TRUE(world.grid.addIndividual(mover, jovPosition(0.6f, 0.5f)));
            }
            // Its position is set to another cell's without refiling it.
            if (c.elsewhere)
                mover->placeAt(2.5f, 2.5f);
        }
        const float targets[][2] = {{1.5f, 0.5f}, {0.7f, 0.5f}, {2.5f, 2.5f}};
        for (const auto &target : targets) {
            const bool stepped = worlds[0].grid.stepIndividual(worlds[0].individuals[0].get(), target[0], target[1]);
            const bool moved =
                worlds[1].grid.moveIndividualIfPlaced(worlds[1].individuals[0].get(), target[0], target[1]);
            EXPECT_EQ(stepped, moved);
            EXPECT_EQ(worlds[0].layout(3, 3, {&ant}), worlds[1].layout(3, 3, {&ant})) << target[0] << "," << target[1];
        }
    }
}

} // namespace

} // namespace individual_grid_step_test
