// The individual grid: cells of positions, refusal of positions without a
// cell, the rectangle, circle and band queries against a plain scan, and a
// long run of births, deaths and moves (also run under the address
// sanitizer).

#include "PopulationWorld.h"

#include "model/organism/IndividualGrid.h"
#include "model/organism/IndividualGridCount.h"
#include "model/organism/IndividualGridSteps.h"

#include "jovTools/calc/jovRandom.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <map>
#include <set>
#include <sstream>
#include <string>

namespace individual_grid_test {

using namespace poptest;

namespace {

class GridTest : public ::testing::Test
{
protected:
    GridTest() : fox("Fox"), owl("Owl") { grid.resetGrid(0.0f, 0.0f, 5, 4, 10.0f); }

    IndividualImp *place(SpeciesImp &species, float x, float y)
    {
        auto *individual = new IndividualImp(&species);
        keeper.keep(individual);
        EXPECT_TRUE(grid.addIndividual(individual, jovPosition(x, y)));
        return individual;
    }

    SpeciesImp fox;
    SpeciesImp owl;
    IndividualGrid grid;
    Keeper keeper;
};

TEST_F(GridTest, PositionsMapToCells)
{
    struct Case
    {
        float x, y;
        bool hasCell;
        int row, column;
    } cases[] = {
        {39.9f, 49.9f, true, 4, 3}, {40.0f, 50.0f, true, 4, 3}, {1000.0f, 1000.0f, true, 4, 3},
        {-5.0f, -5.0f, true, 0, 0}, {1e37f, 1e37f, true, 4, 3},  {15.0f, 25.0f, true, 2, 1},
        {-10.0f, 5.0f, false, 0, 0}, {5.0f, -10.0f, false, 0, 0}, {-1e30f, -1e30f, false, 0, 0},
    };
    for (const Case &c : cases) {
        int row = -7;
        int column = -7;
        EXPECT_EQ(grid.cellOf(jovPosition(c.x, c.y), row, column), c.hasCell) << c.x << "," << c.y;
        if (c.hasCell) {
            EXPECT_EQ(row, c.row) << c.x << "," << c.y;
            EXPECT_EQ(column, c.column) << c.x << "," << c.y;
        }
    }
}

// Whatever the cell size (powers of two are worked out by multiplying), a
// position lands in the cell its plain quotient names.
TEST(GridCellSizes, EveryCellSizeMapsLikeThePlainQuotient)
{
    jovRandom::initRandSeed(5);
    const float sizes[] = {1.0f, 0.5f, 4.0f, 0.125f, 1024.0f, 9.5367431640625e-7f, 3.0f, 0.1f, 7.3f};
    const float origins[] = {0.0f, -3.25f, 0.1f};
    for (float size : sizes) {
        for (float origin : origins) {
            IndividualGrid grid;
            grid.resetGrid(origin, origin, 40, 30, size);
            auto plain = [&](float value, int count) {
                const float cells = (value - origin) / size;
                if (!(cells < float(count - 1)))
                    return count - 1;
                return cells <= -1.0f ? -1 : int(cells);
            };
            for (int i = 0; i < 3000; ++i) {
                // Exact multiples of the size and their neighbours, and random points.
                const float k = float(int(jovRandom::randomInt(50)) - 5);
                float x = origin + k * size;
                if (i % 3 == 1)
                    x = std::nextafter(x, -1e30f);
                else if (i % 3 == 2)
                    x = origin + jovRandom::randomFloat(-2.0f, 45.0f) * size;
                const float y = origin + jovRandom::randomFloat(-2.0f, 45.0f) * size;
                int row = -7;
                int column = -7;
                const bool has = grid.cellOf(jovPosition(x, y), row, column);
                const int wantColumn = plain(x, 30);
                const int wantRow = plain(y, 40);
                ASSERT_EQ(has, wantColumn >= 0 && wantRow >= 0) << size << " " << x << "," << y;
                if (has) {
                    ASSERT_EQ(column, wantColumn) << size << " " << x;
                    ASSERT_EQ(row, wantRow) << size << " " << y;
                }
                // The in-place lookup answers alike.
                int pointRow = -7;
                int pointColumn = -7;
                ASSERT_EQ(grid.cellOfPoint(x, y, pointRow, pointColumn), has) << size << " " << x << "," << y;
                if (has) {
                    ASSERT_EQ(pointColumn, wantColumn) << size << " " << x;
                    ASSERT_EQ(pointRow, wantRow) << size << " " << y;
                }
            }
        }
    }
}

// An individual of a class of its own: the grid sets its position through
// the virtual setter.
class CountedMover : public IndividualImp
{
public:
    using IndividualImp::IndividualImp;
    void setPosition(const jovPosition &position) override
    {
        ++sets;
        IndividualImp::setPosition(position);
    }
    int sets = 0;
};

// Moves find both cells without the general cell lookup; wherever they go
// (cell borders, the far edges, less than one cell before the origin, one
// cell or more before it, far away, NaN) the individual must end in the
// cell cellOf names, or stay filed where it was when that has none.
TEST(GridMoves, LandInTheCellTheGeneralLookupNames)
{
    jovRandom::initRandSeed(17);
    const float sizes[] = {1.0f, 0.5f, 4.0f, 3.0f, 0.1f, 7.3f};
    const float origins[] = {0.0f, -3.25f};
    SpeciesImp hare("Hare");
    for (float size : sizes) {
        for (float origin : origins) {
            IndividualGrid grid;
            grid.resetGrid(origin, origin, 40, 30, size);
            IndividualImp plain(&hare);
            CountedMover counted(&hare);
            IndividualImp *movers[] = {&plain, &counted};
            for (IndividualImp *mover : movers)
                ASSERT_TRUE(grid.addIndividual(mover, jovPosition(origin + size, origin + size)));
            auto at = [&](int i, float random) {
                const float k = float(i % 50 - 5);
                switch (i % 7) {
                case 0: return origin + k * size;
                case 1: return std::nextafter(origin + k * size, -1e30f);
                case 2: return std::nextafter(origin + k * size, 1e30f);
                case 3: return origin - size * 0.999f;
                case 4: return origin - size;
                case 5: return i % 2 ? 1e30f : -1e30f;
                default: return i % 5 == 0 ? std::nanf("") : origin + random * size;
                }
            };
            for (int i = 0; i < 2000; ++i) {
                const jovPosition to(at(i, jovRandom::randomFloat(-2.0f, 45.0f)),
                                     at(i / 7 + 3, jovRandom::randomFloat(-2.0f, 45.0f)));
                IndividualImp *mover = movers[i % 2];
                const float oldX = mover->positionX();
                const float oldY = mover->positionY();
                int row = -7;
                int column = -7;
                const bool has = grid.cellOf(to, row, column);
                const bool moved = i % 3 == 0 ? grid.moveIndividualIfPlaced(mover, to)
                                              : grid.moveIndividualIfPlaced(mover, to.x, to.y);
                ASSERT_EQ(moved, has) << size << " " << to.x << "," << to.y;
                auto same = [](float a, float b) { return a == b || (std::isnan(a) && std::isnan(b)); };
                ASSERT_TRUE(same(mover->positionX(), moved ? to.x : oldX)) << size << " " << to.x;
                ASSERT_TRUE(same(mover->positionY(), moved ? to.y : oldY)) << size << " " << to.y;
                // Filed once, last in the cell of its position.
                int filedRow = -7;
                int filedColumn = -7;
                ASSERT_TRUE(grid.cellOf(mover->getPosition(), filedRow, filedColumn));
                if (moved) {
                    ASSERT_EQ(filedRow, row);
                    ASSERT_EQ(filedColumn, column);
                }
                const CellMembers members = grid.cell(filedRow, filedColumn);
                ASSERT_FALSE(members.empty());
                if (moved) {
                    ASSERT_EQ(members[members.size() - 1], mover) << size << " " << to.x << "," << to.y;
                }
                ASSERT_EQ(std::count(members.begin(), members.end(), mover), 1);
                // Filing and removal find the same cell as the general lookup.
                CountedMover filer(&hare);
                ASSERT_EQ(grid.addIndividual(&filer, to), has) << size << " " << to.x << "," << to.y;
                if (has) {
                    const CellMembers there = grid.cell(row, column);
                    ASSERT_EQ(there[there.size() - 1], &filer) << size << " " << to.x << "," << to.y;
                    grid.removeIndividual(&filer);
                    const CellMembers after = grid.cell(row, column);
                    ASSERT_EQ(std::count(after.begin(), after.end(), &filer), 0);
                    ASSERT_EQ(filer.positionX(), NoTraitValue);
                }
            }
            size_t filed = 0;
            for (int row = 0; row < 40; ++row)
                for (int column = 0; column < 30; ++column)
                    filed += grid.cell(row, column).size();
            EXPECT_EQ(filed, 2u);
            EXPECT_GT(counted.sets, 500) << "the other class is set through its own setter";
        }
    }
}

TEST_F(GridTest, FilingRefusesPositionsWithoutACell)
{
    IndividualImp outside(&fox);
    EXPECT_FALSE(grid.addIndividual(&outside, jovPosition(-10.0f, 5.0f)));
    EXPECT_TRUE(outside.isAlive()) << "refused, not destroyed";
    EXPECT_EQ(outside.getPosition().x, 1e37f);

    IndividualImp *inside = place(fox, 15.0f, 25.0f);
    EXPECT_EQ(inside->getPosition().x, 15.0f);
    EXPECT_FALSE(grid.moveIndividual(inside, jovPosition(-20.0f, -20.0f)));
    EXPECT_EQ(grid.cell(2, 1).size(), 0u) << "taken out of its old cell";
    EXPECT_EQ(inside->getPosition().x, 1e37f);

    // The guarded move refuses such a position and leaves the individual
    // filed where it was; to a position with a cell it moves as the plain one.
    IndividualImp *kept = place(fox, 15.0f, 25.0f);
    IndividualImp *behind = place(owl, 16.0f, 26.0f);
    EXPECT_FALSE(grid.moveIndividualIfPlaced(kept, jovPosition(-20.0f, -20.0f)));
    ASSERT_EQ(grid.cell(2, 1).size(), 2u);
    EXPECT_EQ(grid.cell(2, 1)[0], kept) << "filing order kept";
    EXPECT_EQ(kept->getPosition().x, 15.0f);
    EXPECT_TRUE(grid.moveIndividualIfPlaced(kept, jovPosition(17.0f, 27.0f)));
    ASSERT_EQ(grid.cell(2, 1).size(), 2u);
    EXPECT_EQ(grid.cell(2, 1)[0], behind) << "a move files the individual last";
    EXPECT_EQ(grid.cell(2, 1)[1], kept);
    EXPECT_EQ(kept->getPosition().x, 17.0f);
    grid.removeIndividual(kept);
    grid.removeIndividual(behind);

    // Out-of-range indexes read nothing.
    std::vector<Individual *> found;
    const std::vector<Species *> all = {&fox, &owl};
    grid.getIndividualsInGridSquare(-1, 0, found, all);
    grid.getIndividualsInGridSquare(5, 4, found, all);
    grid.getIndividualsInGridRect(-3, 99, -3, 99, found, all);
    EXPECT_TRUE(found.empty());

    IndividualGrid empty;
    EXPECT_FALSE(empty.addIndividual(&outside, jovPosition(1, 1)));
    empty.getIndividualsInCircle(jovPosition(0, 0), 100.0f, found, all);
    EXPECT_TRUE(found.empty());
}

TEST_F(GridTest, QueriesKeepEdgesAndSpecies)
{
    IndividualImp *corner = place(fox, 10.0f, 10.0f);
    IndividualImp *edge = place(fox, 20.0f, 15.0f);
    IndividualImp *middle = place(owl, 15.0f, 15.0f);
    place(fox, 35.0f, 45.0f);
    const std::vector<Species *> foxes = {&fox};
    const std::vector<Species *> both = {&fox, &owl};

    std::vector<Individual *> found;
    grid.getIndividualsInRect(jovTools::jovRect(10, 20, 10, 20), found, both);
    std::set<Individual *> got(found.begin(), found.end());
    EXPECT_EQ(got, std::set<Individual *>({corner, edge, middle})) << "edges count as inside";

    found.clear();
    grid.getIndividualsInRect(jovTools::jovRect(10, 20, 10, 20), found, {});
    EXPECT_TRUE(found.empty()) << "an empty species list finds nobody";

    found.clear();
    grid.getIndividualsInCircle(jovPosition(15.0f, 15.0f), 5.0f, found, both);
    EXPECT_EQ(found, std::vector<Individual *>({middle})) << "nobody at exactly the radius";

    found.clear();
    grid.getIndividualsAlongTrajectory(jovPosition(15.0f, 10.0f), jovPosition(15.0f, 30.0f), 5.0f, found, foxes);
    EXPECT_TRUE(found.empty()) << "nobody at exactly the width";
    grid.getIndividualsAlongTrajectory(jovPosition(15.0f, 10.0f), jovPosition(15.0f, 30.0f), 5.01f, found, foxes);
    EXPECT_EQ(std::set<Individual *>(found.begin(), found.end()), std::set<Individual *>({corner, edge}));
}

TEST_F(GridTest, RemovalAndResetLeaveIndividualsAlone)
{
    IndividualImp *a = place(fox, 5.0f, 5.0f);
    IndividualImp stray(&fox);
    stray.setPosition(jovPosition(5.0f, 5.0f));
    grid.removeIndividual(&stray);
    EXPECT_EQ(grid.cell(0, 0).size(), 1u);
    EXPECT_EQ(stray.getPosition().x, 1e37f);

    grid.resetGrid(0.0f, 0.0f, 2, 2, 50.0f);
    EXPECT_EQ(grid.getGridRowCount(), 2);
    EXPECT_EQ(grid.cell(0, 0).size(), 0u);
    EXPECT_EQ(a->getPosition().x, 5.0f) << "positions are kept";
    grid.removeIndividual(a);
    EXPECT_EQ(a->getPosition().x, 1e37f);
}

// Every query answers what a plain scan of all individuals answers.
TEST_F(GridTest, QueriesAgreeWithAPlainScan)
{
    jovRandom::initRandSeed(17);
    grid.resetGrid(-3.0f, 2.0f, 7, 9, 4.0f);
    std::vector<IndividualImp *> everyone;
    for (int i = 0; i < 300; ++i) {
        SpeciesImp &species = i % 3 ? fox : owl;
        const float x = jovRandom::randomFloat(1.0f, 40.0f);
        const float y = jovRandom::randomFloat(-4.0f, 26.0f);
        auto *individual = new IndividualImp(&species);
        keeper.keep(individual);
        if (grid.addIndividual(individual, jovPosition(x, y)))
            everyone.push_back(individual);
    }
    const std::vector<Species *> foxes = {&fox};
    for (int round = 0; round < 200; ++round) {
        const float x = jovRandom::randomFloat(-5.0f, 45.0f);
        const float y = jovRandom::randomFloat(-8.0f, 30.0f);
        const float w = jovRandom::randomFloat(0.0f, 20.0f);
        const float h = jovRandom::randomFloat(0.0f, 20.0f);
        const jovTools::jovRect rect(x, x + w, y, y + h);
        const jovPosition centre(x, y);
        const jovPosition end(x + w, y - h);
        std::set<Individual *> inRect, inCircle, inBand;
        for (IndividualImp *individual : everyone) {
            if (individual->getSpecies() != &fox)
                continue;
            const jovPosition p = individual->getPosition();
            if (rect.contains(p))
                inRect.insert(individual);
            if (p.getSquareDistanceTo(centre) < w * w)
                inCircle.insert(individual);
            if (p.getSquareDistanceToLineSegment(centre, end) < h * h)
                inBand.insert(individual);
        }
        std::vector<Individual *> found;
        grid.getIndividualsInRect(rect, found, foxes);
        EXPECT_EQ(std::set<Individual *>(found.begin(), found.end()), inRect) << "round " << round;
        EXPECT_EQ(found.size(), inRect.size()) << "nobody twice";
        found.clear();
        grid.getIndividualsInCircle(centre, w, found, foxes);
        EXPECT_EQ(std::set<Individual *>(found.begin(), found.end()), inCircle) << "round " << round;
        found.clear();
        grid.getIndividualsAlongTrajectory(centre, end, h, found, foxes);
        EXPECT_EQ(std::set<Individual *>(found.begin(), found.end()), inBand) << "round " << round;
    }
}

// Cell blocks list the individuals of the asked species row by row, each
// cell in filing order, whether a cell holds none, one, a few or many, and
// stay right as individuals move away and are removed.
TEST_F(GridTest, CellBlocksAgreeWithTheCellListsAsCellsFillAndEmpty)
{
    jovRandom::initRandSeed(23);
    grid.resetGrid(0.0f, 0.0f, 6, 5, 1.0f);
    SpeciesImp *kinds[] = {&fox, &owl, &owl};
    std::vector<IndividualImp *> everyone;
    for (int i = 0; i < 90; ++i) {
        // Crowd the first rows so some cells hold many.
        const float y = i < 40 ? jovRandom::randomFloat(0.0f, 2.0f) : jovRandom::randomFloat(0.0f, 6.0f);
        everyone.push_back(place(*kinds[i % 3], jovRandom::randomFloat(0.0f, 5.0f), y));
    }
    const std::vector<std::vector<Species *>> asked = {{&fox}, {&owl}, {&owl, &fox}};
    auto expected = [&](int r0, int r1, int c0, int c1, const std::vector<Species *> &species) {
        std::vector<Individual *> list;
        for (int row = std::max(r0, 0); row <= std::min(r1, 5); ++row)
            for (int column = std::max(c0, 0); column <= std::min(c1, 4); ++column)
                for (IndividualImp *individual : grid.cell(row, column))
                    if (std::find(species.begin(), species.end(), individual->getSpecies()) != species.end())
                        list.push_back(individual);
        return list;
    };
    for (int round = 0; round < 120; ++round) {
        const int r0 = int(jovRandom::randomInt(8)) - 1;
        const int c0 = int(jovRandom::randomInt(7)) - 1;
        const int r1 = r0 + int(jovRandom::randomInt(5));
        const int c1 = c0 + int(jovRandom::randomInt(5));
        for (const std::vector<Species *> &species : asked) {
            std::vector<Individual *> found = {nullptr}; // appended after what is there
            grid.getIndividualsInGridRect(r0, r1, c0, c1, found, species);
            std::vector<Individual *> want = {nullptr};
            const std::vector<Individual *> inBlock = expected(r0, r1, c0, c1, species);
            want.insert(want.end(), inBlock.begin(), inBlock.end());
            ASSERT_EQ(found, want) << "round " << round << " block " << r0 << ".." << r1 << " x " << c0 << ".."
                                   << c1;
        }
        for (int c = 0; c < 3; ++c) {
            int row = 0;
            int column = 0;
            ASSERT_TRUE(grid.cellOf(jovPosition(float(c), float(c)), row, column));
            std::vector<Individual *> square;
            grid.getIndividualsInGridSquare(row, column, square, asked[2]);
            EXPECT_EQ(square, expected(row, row, column, column, asked[2]));
        }
        IndividualImp *one = everyone[jovRandom::randomInt(unsigned(everyone.size()))];
        if (round % 3 == 2)
            grid.removeIndividual(one);
        else
            grid.moveIndividual(one, jovPosition(jovRandom::randomFloat(0.0f, 5.0f), jovRandom::randomFloat(0.0f, 6.0f)));
    }
    grid.clearAll();
    std::vector<Individual *> none;
    grid.getIndividualsInGridRect(0, 5, 0, 4, none, asked[2]);
    EXPECT_TRUE(none.empty());
}

// Scripted filings, removals and moves in two cells: each cell lists its
// individuals in filing order (a move is a removal then an append) while it
// fills beyond the few held in the cell itself and thins back again.
TEST_F(GridTest, CellsKeepFilingOrderAsTheyCrowdAndThin)
{
    struct Case
    {
        const char *name;
        const char *steps; // +xC files x in cell C, -x removes x, >xC moves x to cell C
        const char *cellA;
        const char *cellB;
    } cases[] = {
        {"a few", "+aA +bA +cA", "abc", ""},
        {"crowded, middle removed", "+aA +bA +cA +dA +eA +fA -c", "abdef", ""},
        {"first and last removed", "+aA +bA +cA +dA +eA -a -e", "bcd", ""},
        {"thinned back and filled again", "+aA +bA +cA +dA -a -b +eA +fA +gA", "cdefg", ""},
        {"down to none and up again", "+aA +bA +cA +dA -d -c -b -a +eA +aA", "ea", ""},
        {"a move within the cell goes last", "+aA +bA +cA >aA", "bca", ""},
        {"the same in a crowded cell", "+aA +bA +cA +dA +eA >bA", "acdeb", ""},
        {"moves between cells", "+aA +bA +cA +dA +eA >aB >cB +fB >dB", "be", "acfd"},
        {"a crowded cell moves out", "+aA +bA +cA +dA +eA +fA >fB >eB >dB >cB", "ab", "fedc"},
        {"filed twice, removed once", "+aA +bA +aA +cA +dA -a", "bcd", ""},
        {"filed twice in a few", "+aA +aA +bA -a", "b", ""},
    };
    const jovPosition places[] = {jovPosition(15.0f, 25.0f), jovPosition(35.0f, 5.0f)}; // cells (2,1), (0,3)
    const int rows[] = {2, 0};
    const int columns[] = {1, 3};
    for (const Case &c : cases) {
        grid.resetGrid(0.0f, 0.0f, 5, 4, 10.0f);
        std::map<char, IndividualImp *> who;
        auto named = [&](char name) {
            IndividualImp *&individual = who[name];
            if (!individual) {
                individual = new IndividualImp(name % 2 ? &fox : &owl);
                keeper.keep(individual);
            }
            return individual;
        };
        std::istringstream steps(c.steps);
        std::string step;
        while (steps >> step) {
            IndividualImp *individual = named(step[1]);
            if (step[0] == '-')
                grid.removeIndividual(individual);
            else if (step[0] == '+')
                ASSERT_TRUE(grid.addIndividual(individual, places[step[2] - 'A'])) << c.name;
            else
                ASSERT_TRUE(grid.moveIndividual(individual, places[step[2] - 'A'])) << c.name;
        }
        const char *wanted[] = {c.cellA, c.cellB};
        for (int k = 0; k < 2; ++k) {
            std::vector<Individual *> want;
            for (const char *name = wanted[k]; *name; ++name)
                want.push_back(who.at(*name));
            const CellMembers members = grid.cell(rows[k], columns[k]);
            EXPECT_EQ(std::vector<Individual *>(members.begin(), members.end()), want) << c.name << " cell " << k;
            std::vector<Individual *> found;
            grid.getIndividualsInGridSquare(rows[k], columns[k], found, {&fox, &owl});
            EXPECT_EQ(found, want) << c.name << " cell " << k;
            std::vector<Individual *> owls;
            for (Individual *individual : want)
                if (individual->getSpecies() == &owl)
                    owls.push_back(individual);
            found.clear();
            grid.getIndividualsInGridRect(rows[k], rows[k], columns[k], columns[k], found, {&owl});
            EXPECT_EQ(found, owls) << c.name << " cell " << k;
        }
    }
}

// A search of one cell for one species answers as the search for that
// species listed twice (the general block path), for every cell and for
// species asked in turn, before they are filed, in crowded cells, off the
// grid, and after a reset numbers the species afresh.
TEST_F(GridTest, OneCellOneSpeciesAgreesWithTheGeneralBlockSearch)
{
    jovRandom::initRandSeed(41);
    SpeciesImp hare("Hare");
    auto compareAll = [&](const char *stage) {
        for (SpeciesImp *asked : {&fox, &owl, &hare, &owl, &owl, &fox}) {
            const std::vector<Species *> one = {asked};
            const std::vector<Species *> twice = {asked, asked};
            for (int row = -1; row <= 5; ++row) {
                for (int column = -1; column <= 4; ++column) {
                    std::vector<Individual *> found = {nullptr};
                    grid.getIndividualsInGridRect(row, row, column, column, found, one);
                    std::vector<Individual *> want = {nullptr};
                    grid.getIndividualsInGridRect(row, row, column, column, want, twice);
                    const char *name = asked == &hare ? "hare" : asked == &fox ? "fox" : "owl";
                    ASSERT_EQ(found, want) << stage << " " << name << " cell " << row << "," << column;
                }
            }
        }
    };
    compareAll("empty");
    for (int i = 0; i < 40; ++i) // the first column crowded
        place(i % 2 ? fox : owl, jovRandom::randomFloat(0.0f, 9.9f), jovRandom::randomFloat(0.0f, 50.0f));
    compareAll("foxes and owls");
    place(hare, 5.0f, 5.0f);
    place(hare, 15.0f, 5.0f);
    compareAll("hares too");
    // After a reset the species are numbered in a new order; the fox was
    // the last asked.
    grid.resetGrid(0.0f, 0.0f, 5, 4, 10.0f);
    place(hare, 5.0f, 5.0f);
    place(owl, 5.0f, 5.0f);
    IndividualImp *onlyFox = place(fox, 5.0f, 5.0f);
    std::vector<Individual *> found;
    grid.getIndividualsInGridRect(0, 0, 0, 0, found, {&fox});
    EXPECT_EQ(found, std::vector<Individual *>{onlyFox});
    compareAll("after reset");
}

// The cell of a point read for a one-species search straight from the
// grid's own lookup gives what cellOf and cellOfSpecies give: the same
// entries, or none for a point without a cell; it declines (and the caller
// takes those) on other lookups and for a species not asked just before.
TEST(GridPointCells, OneSpeciesCellOfAPointAgreesWithCellOfAndCellOfSpecies)
{
    jovRandom::initRandSeed(23);
    const float sizes[] = {1.0f, 0.5f, 8.0f, 3.0f, 0.1f};
    const float origins[] = {0.0f, -3.25f};
    const float nan = std::numeric_limits<float>::quiet_NaN();
    SpeciesImp fox("Fox");
    SpeciesImp owl("Owl");
    SpeciesImp hare("Hare");
    for (float size : sizes) {
        for (float origin : origins) {
            IndividualGrid grid;
            const int rows = 6;
            const int columns = 5;
            grid.resetGrid(origin, origin, rows, columns, size);
            Keeper keeper;
            // Cells of one, several and many (spilled) entries of three species.
            for (int i = 0; i < 60; ++i) {
                auto *individual = new IndividualImp(i % 5 == 0 ? &hare : i % 3 ? &fox : &owl);
                keeper.keep(individual);
                const float spread = i < 20 ? 1.0f : float(columns);
                ASSERT_TRUE(grid.addIndividual(
                    individual, jovPosition(origin + jovRandom::randomFloat(0.0f, spread * size),
                                            origin + jovRandom::randomFloat(0.0f, float(rows) * size))));
            }
            const float far = float(columns) * size;
            const float high = float(rows) * size;
            const std::vector<jovPosition> points = {
                {origin, origin},
                {origin + 0.5f * size, origin + 0.5f * size},
                {std::nextafter(origin, -1e30f), origin},
                {origin - 0.999f * size, origin + size},
                {origin - size, origin + size},
                {origin + size, origin - 2.0f * size},
                {origin + far, origin + high},
                {std::nextafter(origin + far, -1e30f), std::nextafter(origin + high, -1e30f)},
                {origin + 10.0f * far, origin + 2.0f * size},
                {1e37f, 1e37f},
                {-1e30f, 1.0f},
                {nan, origin + size},
                {origin + size, nan},
                {origin + 2.5f * size, origin + 3.5f * size},
            };
            const bool exact = size == 1.0f || size == 0.5f || size == 8.0f;
            for (SpeciesImp *asked : {&fox, &owl, &hare, &fox}) {
                for (const jovPosition &p : points) {
                    const std::string where = std::to_string(size) + " from " + std::to_string(origin) + ": " +
                                              std::to_string(p.x) + ", " + std::to_string(p.y) + " " +
                                              asked->getName().toCString();
                    // The general way, which also makes the species one of
                    // the two last asked.
                    GridCellEntries want;
                    int row = 0;
                    int column = 0;
                    const bool hasCell = grid.cellOf(p, row, column);
                    if (hasCell)
                        ASSERT_TRUE(grid.cellOfSpecies(row, column, asked, want)) << where;
                    else
                        ASSERT_TRUE(grid.cellOfSpecies(0, 0, asked, want)) << where;
                    GridCellEntries got;
                    got.count = 99;
                    if (!grid.cellOfSpeciesAtPoint(p.x, p.y, asked, got)) {
                        EXPECT_FALSE(exact) << where;
                        continue;
                    }
                    EXPECT_TRUE(exact) << where;
                    if (!hasCell) {
                        EXPECT_EQ(got.count, 0u) << where;
                        continue;
                    }
                    EXPECT_EQ(got.count, want.count) << where;
                    EXPECT_EQ(got.members, want.members) << where;
                    EXPECT_EQ(got.kinds, want.kinds) << where;
                    EXPECT_EQ(got.kind, want.kind) << where;
                }
            }
            // A species not among the two last asked is left to cellOfSpecies.
            GridCellEntries got;
            GridCellEntries primed;
            grid.cellOfSpecies(0, 0, &owl, primed);
            grid.cellOfSpecies(0, 0, &hare, primed);
            EXPECT_FALSE(grid.cellOfSpeciesAtPoint(origin, origin, &fox, got)) << size;
        }
    }
}

// A step keeps the point it filed the mover at with that point's cell, for
// the rules after the step; the cell asked for there must still be the one
// the grid's lines give, also after the lines change.
TEST(GridPointCells, TheCellOfALandingPointFollowsTheGridsLines)
{
    SpeciesImp hare("Hare");
    IndividualGrid grid;
    grid.resetGrid(0.0f, 0.0f, 6, 5, 1.0f);
    IndividualImp mover(&hare);
    ASSERT_TRUE(grid.addIndividual(&mover, jovPosition(0.5f, 0.5f)));
    auto expectCellOfPoint = [&](float x, float y, size_t members) {
        int row = 0;
        int column = 0;
        ASSERT_TRUE(grid.cellOf(jovPosition(x, y), row, column));
        GridCellEntries want;
        ASSERT_TRUE(grid.cellOfSpecies(row, column, &hare, want));
        GridCellEntries got;
        ASSERT_TRUE(grid.cellOfSpeciesAtPoint(x, y, &hare, got));
        EXPECT_EQ(got.count, members) << x << ", " << y;
        EXPECT_EQ(got.count, want.count) << x << ", " << y;
        EXPECT_EQ(got.members, want.members) << x << ", " << y;
    };
    ASSERT_TRUE(grid.stepIndividual(&mover, 3.5f, 2.5f));
    expectCellOfPoint(3.5f, 2.5f, 1);
    // Another point, and the landing point again after it.
    expectCellOfPoint(0.5f, 0.5f, 0);
    expectCellOfPoint(3.5f, 2.5f, 1);
    // Cells of a half: the same point lies in another cell, where only the
    // one filed after the change stands.
    grid.resetGrid(0.0f, 0.0f, 12, 10, 0.5f);
    IndividualImp other(&hare);
    ASSERT_TRUE(grid.addIndividual(&other, jovPosition(3.75f, 2.75f)));
    expectCellOfPoint(3.5f, 2.5f, 1);
    expectCellOfPoint(1.5f, 1.5f, 0);
}

// A long random run of filings, removals and moves over a small grid with
// crowded cells, checked after every change against plain lists per cell:
// every cell's members in order, and blocks of cells for every choice of
// species, so each cell passes many times between few and many members.
TEST(GridCellStore, AgreesWithPlainListsThroughALongRandomRun)
{
    jovRandom::initRandSeed(99);
    SpeciesImp kinds[] = {SpeciesImp("Ant"), SpeciesImp("Bee"), SpeciesImp("Cod")};
    const std::vector<std::vector<Species *>> asked = {
        {&kinds[0]}, {&kinds[1]}, {&kinds[2]}, {&kinds[0], &kinds[2]}, {&kinds[2], &kinds[1], &kinds[0]}};
    const int rows = 3;
    const int columns = 4;
    IndividualGrid grid;
    grid.resetGrid(0.0f, 0.0f, rows, columns, 1.0f);
    std::vector<std::vector<IndividualImp *>> plain(size_t(rows * columns));
    std::vector<std::unique_ptr<IndividualImp>> owned;
    std::vector<IndividualImp *> filed;
    auto somewhere = [&] {
        // Mostly the first two cells, so they hold up to a few dozen.
        if (jovRandom::random01() < 0.5f)
            return jovPosition(jovRandom::randomFloat(0.0f, 2.0f), jovRandom::randomFloat(0.0f, 1.0f));
        return jovPosition(jovRandom::randomFloat(-1.5f, 4.5f), jovRandom::randomFloat(-0.5f, 3.5f));
    };
    auto plainCell = [&](const jovPosition &p) -> std::vector<IndividualImp *> * {
        int row = 0;
        int column = 0;
        return grid.cellOf(p, row, column) ? &plain[size_t(row * columns + column)] : nullptr;
    };
    auto takeOut = [&](IndividualImp *individual) {
        if (std::vector<IndividualImp *> *list = plainCell(individual->getPosition()))
            list->erase(std::remove(list->begin(), list->end(), individual), list->end());
    };
    for (int change = 0; change < 4000; ++change) {
        const float what = jovRandom::random01();
        const jovPosition p = somewhere();
        if (filed.size() < 10 || what < 0.25f) {
            owned.emplace_back(new IndividualImp(&kinds[jovRandom::randomInt(3)]));
            IndividualImp *individual = owned.back().get();
            std::vector<IndividualImp *> *list = plainCell(p);
            ASSERT_EQ(grid.addIndividual(individual, p), list != nullptr);
            if (list) {
                list->push_back(individual);
                filed.push_back(individual);
            }
        } else {
            const size_t at = jovRandom::randomInt(unsigned(filed.size()));
            IndividualImp *individual = filed[at];
            takeOut(individual);
            std::vector<IndividualImp *> *list = what < 0.45f ? nullptr : plainCell(p);
            if (what < 0.45f || filed.size() > 60) {
                grid.removeIndividual(individual);
            } else {
                ASSERT_EQ(grid.moveIndividual(individual, p), list != nullptr);
                if (list)
                    list->push_back(individual);
            }
            if (!list)
                filed.erase(filed.begin() + long(at));
        }
        for (int row = 0; row < rows; ++row) {
            for (int column = 0; column < columns; ++column) {
                const CellMembers members = grid.cell(row, column);
                ASSERT_EQ(std::vector<IndividualImp *>(members.begin(), members.end()),
                          plain[size_t(row * columns + column)])
                    << "change " << change << " cell " << row << "," << column;
            }
        }
        const int r0 = int(jovRandom::randomInt(rows + 1)) - 1;
        const int c0 = int(jovRandom::randomInt(columns + 1)) - 1;
        const int r1 = r0 + int(jovRandom::randomInt(rows));
        const int c1 = c0 + int(jovRandom::randomInt(columns));
        for (const std::vector<Species *> &species : asked) {
            std::vector<Individual *> want = {nullptr};
            for (int row = std::max(r0, 0); row <= std::min(r1, rows - 1); ++row)
                for (int column = std::max(c0, 0); column <= std::min(c1, columns - 1); ++column)
                    for (IndividualImp *individual : plain[size_t(row * columns + column)])
                        if (std::count(species.begin(), species.end(), individual->getSpecies()))
                            want.push_back(individual);
            std::vector<Individual *> found = {nullptr};
            grid.getIndividualsInGridRect(r0, r1, c0, c1, found, species);
            ASSERT_EQ(found, want) << "change " << change;
        }
    }
    size_t most = 0;
    for (const auto &list : plain)
        most = std::max(most, list.size());
    EXPECT_GT(most, 8u) << "some cell was crowded";
    grid.clearAll();
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column)
            EXPECT_TRUE(grid.cell(row, column).empty());
}

// A grid holding individuals of more species than it numbers (over a
// thousand) finds each species as well as the first ones, in every kind of
// search, in crowded cells and in cells of a few.
TEST(GridCellStore, FindsIndividualsOfVeryManySpecies)
{
    const int speciesCount = 1100;
    std::vector<std::unique_ptr<SpeciesImp>> kinds;
    for (int i = 0; i < speciesCount; ++i)
        kinds.emplace_back(new SpeciesImp(jovString(("S" + std::to_string(i)).c_str())));
    IndividualGrid grid;
    grid.resetGrid(0.0f, 0.0f, 4, 4, 1.0f);
    std::vector<std::unique_ptr<IndividualImp>> owned;
    std::vector<std::vector<IndividualImp *>> plain(16);
    for (int i = 0; i < speciesCount; ++i) {
        // Cell 0 gets a crowd, the others a few each.
        const int cell = i % 3 == 0 ? 0 : 1 + i % 15;
        owned.emplace_back(new IndividualImp(kinds[size_t(i)].get()));
        ASSERT_TRUE(grid.addIndividual(owned.back().get(), jovPosition(float(cell % 4) + 0.5f, float(cell / 4) + 0.5f)));
        plain[size_t(cell)].push_back(owned.back().get());
    }
    // Moves keep each entry's species, listed or not.
    for (int i = 0; i < speciesCount; i += 7) {
        IndividualImp *individual = owned[size_t(i)].get();
        int row = 0;
        int column = 0;
        ASSERT_TRUE(grid.cellOf(individual->getPosition(), row, column));
        auto &from = plain[size_t(row * 4 + column)];
        from.erase(std::remove(from.begin(), from.end(), individual), from.end());
        ASSERT_TRUE(grid.moveIndividual(individual, jovPosition(2.5f, 3.5f)));
        plain[size_t(3 * 4 + 2)].push_back(individual);
    }
    const std::vector<std::vector<int>> asked = {{0}, {5}, {1023}, {1024}, {1099}, {3, 1050}, {1090, 2, 1060, 1}};
    for (const std::vector<int> &numbers : asked) {
        std::vector<Species *> species;
        for (int n : numbers)
            species.push_back(kinds[size_t(n)].get());
        std::vector<Individual *> want;
        for (const auto &list : plain)
            for (IndividualImp *individual : list)
                if (std::count(species.begin(), species.end(), individual->getSpecies()))
                    want.push_back(individual);
        std::vector<Individual *> found;
        grid.getIndividualsInGridRect(0, 3, 0, 3, found, species);
        EXPECT_EQ(found, want) << numbers.front();
        if (species.size() == 1) {
            // Counted without a list, one left out.
            const size_t left = want.empty() ? 0 : want.size() - 1;
            EXPECT_EQ(grid.countSpeciesInGridRectExcept(0, 3, 0, 3, species.front(), want.empty() ? nullptr : want.back()),
                      left)
                << numbers.front();
        }
        found.clear();
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 4; ++column)
                grid.getIndividualsInGridSquare(row, column, found, species);
        EXPECT_EQ(found, want) << numbers.front();
        found.clear();
        grid.getIndividualsInRect(jovTools::jovRect(0, 4, 0, 4), found, species);
        EXPECT_EQ(std::set<Individual *>(found.begin(), found.end()), std::set<Individual *>(want.begin(), want.end()))
            << numbers.front();
    }
}

// Many steps of births (new, crossed, fused), deaths with listeners and
// moves, with a dead pool emptied at the start of each step, as a running
// site does. Every live individual stays in the cell of its position and no
// list keeps a dead one.
// The searches that leave one individual out as they walk give exactly the
// general search with that individual cut out afterwards, in the same order:
// blocks of one species (short ones walked at once and wider ones) and single
// cells of several, over crowded cells (held beyond the inline slots), empty
// ones and blocks clipped by the edges. Counting a block without a list
// gives the size of its list.
TEST(GridSearchExcept, MatchesTheGeneralSearchWithTheCut)
{
    jovRandom::initRandSeed(11);
    SpeciesImp fox("Fox");
    SpeciesImp owl("Owl");
    SpeciesImp bat("Bat");
    SpeciesImp *kinds[] = {&fox, &owl, &bat};
    IndividualGrid grid;
    grid.resetGrid(0.0f, 0.0f, 6, 7, 1.0f);
    Keeper keeper;
    std::vector<IndividualImp *> all;
    for (int i = 0; i < 160; ++i) {
        // Crowded near the origin (cells of many), sparse elsewhere.
        const float spread = i < 60 ? 2.0f : 7.0f;
        auto *individual = new IndividualImp(kinds[jovRandom::randomInt(3)]);
        keeper.keep(individual);
        ASSERT_TRUE(grid.addIndividual(individual, jovPosition(jovRandom::random01() * spread,
                                                               jovRandom::random01() * spread * 6.0f / 7.0f)));
        all.push_back(individual);
    }
    auto cut = [](std::vector<Individual *> found, size_t start, const Individual *skip) {
        found.erase(std::remove(found.begin() + std::ptrdiff_t(start), found.end(), skip), found.end());
        return found;
    };
    const std::vector<Species *> pairs[] = {{&fox, &owl}, {&owl, &bat, &fox}, {&bat, &bat}};
    for (int row = -1; row <= 6; ++row) {
        for (int column = -1; column <= 7; ++column) {
            for (int n = 0; n <= 3; ++n) {
                const Individual *skip = n == 1 ? nullptr : all[size_t(row + 1) * 9 + size_t(column + 1)];
                for (SpeciesImp *species : kinds) {
                    std::vector<Individual *> general(1, nullptr);
                    grid.getIndividualsInGridRect(row - n, row + n, column - n, column + n, general, {species});
                    std::vector<Individual *> walked(1, nullptr);
                    grid.getSpeciesInGridRectExcept(row - n, row + n, column - n, column + n, walked, species, skip);
                    EXPECT_EQ(walked, cut(general, 1, skip)) << row << "," << column << " n " << n;
                    EXPECT_EQ(grid.countSpeciesInGridRectExcept(row - n, row + n, column - n, column + n, species, skip),
                              walked.size() - 1)
                        << row << "," << column << " n " << n;
                }
            }
            const Individual *skip = all[size_t(row + 1) * 7 + size_t(column + 1)];
            for (const std::vector<Species *> &species : pairs) {
                std::vector<Individual *> general;
                grid.getIndividualsInGridRect(row, row, column, column, general, species);
                std::vector<Individual *> walked;
                grid.getSpeciesInCellExcept(row, column, walked, species, skip);
                EXPECT_EQ(walked, cut(general, 0, skip)) << row << "," << column;
            }
        }
    }
}

// Cells that held entries and were emptied or thinned out by removals and
// moves keep the old entries' data behind their count: a count of the block
// takes none of it.
TEST(GridSearchExcept, CountsLeaveEmptiedCellsOut)
{
    SpeciesImp fox("Fox");
    SpeciesImp owl("Owl");
    IndividualGrid grid;
    grid.resetGrid(0.0f, 0.0f, 3, 3, 1.0f);
    Keeper keeper;
    auto place = [&](SpeciesImp &species, float x, float y) {
        auto *individual = new IndividualImp(&species);
        keeper.keep(individual);
        EXPECT_TRUE(grid.addIndividual(individual, jovPosition(x, y)));
        return individual;
    };
    IndividualImp *gone = place(fox, 0.5f, 0.5f);   // removed: cell (0, 0) empty
    IndividualImp *moved = place(fox, 1.5f, 0.5f);  // moved away: cell (0, 1) empty
    IndividualImp *first = place(fox, 2.5f, 0.5f);  // of two, the first removed
    IndividualImp *second = place(owl, 2.5f, 0.5f); // so an owl is left alone
    IndividualImp *self = place(fox, 1.5f, 1.5f);   // the one counting, in the middle
    IndividualImp *many[4];
    for (IndividualImp *&one : many) // spilled, then all but one removed
        one = place(fox, 0.5f, 2.5f);
    grid.removeIndividual(gone);
    ASSERT_TRUE(grid.moveIndividual(moved, jovPosition(2.5f, 2.5f)));
    grid.removeIndividual(first);
    for (int i = 0; i < 3; ++i)
        grid.removeIndividual(many[i]);
    (void)second;
    struct Case
    {
        Species *species;
        const Individual *skip;
        size_t want;
    } cases[] = {
        {&fox, self, 2},    // the moved fox and the last of the many
        {&fox, nullptr, 3}, // and the one counting
        {&fox, many[3], 2},
        {&owl, self, 1},
        {&owl, second, 0},
    };
    for (size_t k = 0; k < std::size(cases); ++k) {
        const Case &c = cases[k];
        std::vector<Individual *> general;
        grid.getIndividualsInGridRect(0, 2, 0, 2, general, {c.species});
        general.erase(std::remove(general.begin(), general.end(), c.skip), general.end());
        EXPECT_EQ(general.size(), c.want) << "case " << k;
        EXPECT_EQ(grid.countSpeciesInGridRectExcept(0, 2, 0, 2, c.species, c.skip), c.want) << "case " << k;
    }
}

TEST(PopulationChurn, BirthsDeathsAndMovesOverManySteps)
{
    jovRandom::initRandSeed(4242);
    SpeciesImp species("Vole");
    SpeciesParts parts = buildGenetics(species);
    Trait *friends = addKind(species, "Friends", IndividualTraitType);
    IndividualGrid grid;
    grid.resetGrid(0.0f, 0.0f, 10, 10, 10.0f);
    std::vector<IndividualImp *> alive;
    std::vector<std::unique_ptr<IndividualImp>> owned;
    std::vector<std::unique_ptr<IndividualImp>> deadPool;
    auto randomPosition = [] {
        return jovPosition(jovRandom::randomFloat(-15.0f, 110.0f), jovRandom::randomFloat(-15.0f, 110.0f));
    };
    auto adopt = [&](IndividualImp *individual) {
        std::unique_ptr<IndividualImp> holder(individual);
        if (!grid.addIndividual(individual, randomPosition()))
            return; // refused: destroyed here, never registered
        alive.push_back(individual);
        owned.push_back(std::move(holder));
    };
    auto kill = [&](size_t index) {
        IndividualImp *victim = alive[index];
        grid.removeIndividual(victim);
        victim->setAlive(false);
        alive.erase(alive.begin() + long(index));
        for (auto &holder : owned) {
            if (holder.get() == victim) {
                deadPool.push_back(std::move(holder));
                break;
            }
        }
        owned.erase(std::remove(owned.begin(), owned.end(), nullptr), owned.end());
    };

    for (int step = 0; step < 150; ++step) {
        deadPool.clear();
        for (int i = 0; i < 6; ++i) {
            auto *individual = new IndividualImp(&species);
            species.setupNewIndividual(individual, EitherGender, nullptr);
            adopt(individual);
        }
        if (alive.size() >= 2) {
            IndividualImp *a = alive[jovRandom::randomInt(unsigned(alive.size()))];
            IndividualImp *b = alive[jovRandom::randomInt(unsigned(alive.size()))];
            for (Individual *child : species.crossIndividuals(a, b, 2))
                adopt(static_cast<IndividualImp *>(child));
            std::unique_ptr<Individual> egg(species.makeGamete(a, false));
            std::unique_ptr<Individual> sperm(species.makeGamete(b, false));
            if (IndividualImp *zygote = species.fuseGametes(egg.get(), sperm.get(), false, nullptr))
                adopt(zygote);
            std::list<Individual *> pals = {b, alive[jovRandom::randomInt(unsigned(alive.size()))]};
            a->setIndividualTraitValue(friends, pals);
        }
        for (IndividualImp *individual : alive) {
            if (jovRandom::random01() < 0.3f && !grid.moveIndividual(individual, randomPosition()))
                grid.addIndividual(individual, jovPosition(50.0f, 50.0f));
        }
        while (alive.size() > 40 || (!alive.empty() && jovRandom::random01() < 0.5f))
            kill(jovRandom::randomInt(unsigned(alive.size())));

        for (IndividualImp *individual : alive) {
            int row = 0;
            int column = 0;
            ASSERT_TRUE(grid.cellOf(individual->getPosition(), row, column));
            const CellMembers cell = grid.cell(row, column);
            ASSERT_EQ(std::count(cell.begin(), cell.end(), individual), 1);
            for (Individual *pal : individual->getIndividualTraitValue(friends))
                ASSERT_TRUE(pal->isAlive()) << "step " << step;
        }
    }
    EXPECT_NE(parts.sex, nullptr);
    deadPool.clear();
    owned.clear();
}

} // namespace

} // namespace individual_grid_test
