/*
 * Simulates two worlds in memory, built whole by a constructor and moved on one step per call to
 * step(). WolfSheep runs the sheep, then the wolves, then the grass, and drops the dead last; its
 * per-cell sheep lists hold indices into the sheep vector, so both must change together. Schelling
 * keeps a grid of agent indices and a list of empty cells in agreement while unhappy agents move.
 * In both, agents act in a fresh random order and see what earlier ones did in the same step. Each
 * world draws from its own generator, so adding or reordering a draw alters the rest of the run.
 */
#pragma once
// The plain reference of the two classic agent-based benchmark models
// (WolfSheep and Schelling): vectors and a grid, no engine. It follows the
// declared rules (cells, Moore steps, grass per cell, a draw among the empty
// cells), so the engine's time is compared with the work the models ask for.

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

namespace abmreference {

using Rng = std::mt19937_64;

inline double uniform01(Rng &rng)
{
    return std::uniform_real_distribution<double>(0.0, 1.0)(rng);
}

// Gives 0 to n - 1, as the distribution includes both bounds. n must be at least 1, so callers
// check for empty lists first.
inline int uniformInt(Rng &rng, int n)
{
    return std::uniform_int_distribution<int>(0, n - 1)(rng);
}

// ---- WolfSheep --------------------------------------------------------------------

struct WolfSheepParameters
{
    int width;
    int height;
    int sheep;
    int wolves;
    int regrowth;
    double sheepReproduction;
    double wolfReproduction;
    double sheepGain;
    double wolfGain;
    int steps;
};

class WolfSheep
{
public:
    struct Animal
    {
        int x;
        int y;
        double energy;
        uint32_t id;
        uint32_t slot; // place in its cell's list (sheep only)
        // A dead animal keeps its place in the vector until compact(), so indices held elsewhere
        // stay valid during the step.
        bool alive;
    };

    WolfSheep(const WolfSheepParameters &p, uint64_t seed) : mP(p), mRng(seed)
    {
        const size_t cells = size_t(p.width) * size_t(p.height);
        mGrown.assign(cells, 0);
        mCountdown.assign(cells, 0);
        mSheepInCell.assign(cells, {});
        // Starting energy is spread evenly from 1 up to twice the gain: a sheepGain of 5 gives 1 +
        // u * 9, from 1 to just under 10.
        for (int i = 0; i < p.sheep; ++i)
            addSheep(uniformInt(mRng, p.width), uniformInt(mRng, p.height),
                     1.0 + uniform01(mRng) * (2.0 * p.sheepGain - 1.0));
        for (int i = 0; i < p.wolves; ++i)
            mWolves.push_back(Animal{uniformInt(mRng, p.width), uniformInt(mRng, p.height),
                                     1.0 + uniform01(mRng) * (2.0 * p.wolfGain - 1.0), mNextId++, 0, true});
        for (size_t c = 0; c < cells; ++c) {
            if (uniform01(mRng) < 0.5)
                mGrown[c] = 1;
            else
                mCountdown[c] = 1 + uniformInt(mRng, p.regrowth);
        }
    }

    void step()
    {
        sheepPhase();
        wolfPhase();
        for (size_t c = 0; c < mGrown.size(); ++c) {
            // Cells eaten in this step already count down here. With a regrowth of 20, grass eaten
            // in step 1 stands at 19 after that step, reaches 0 in step 20 and can be eaten again
            // in step 21.
            if (!mGrown[c] && --mCountdown[c] <= 0)
                mGrown[c] = 1;
        }
        compact(mSheep, true);
        compact(mWolves, false);
    }

    size_t sheepCount() const { return mSheep.size(); }
    size_t wolfCount() const { return mWolves.size(); }

private:
    size_t cellOf(int x, int y) const { return size_t(y) * size_t(mP.width) + size_t(x); }

    // The slot is the list's size before the push, and the index stored is that of the animal just
    // appended. The push may move mSheep, so references into it do not survive this call.
    void addSheep(int x, int y, double energy)
    {
        const size_t cell = cellOf(x, y);
        mSheep.push_back(Animal{x, y, energy, mNextId++, uint32_t(mSheepInCell[cell].size()), true});
        mSheepInCell[cell].push_back(uint32_t(mSheep.size() - 1));
    }

    // Removes in constant time by moving the last entry into the gap: from 4, 7, 9, taking out 7
    // at slot 1 leaves 4, 9, and sheep 9 now has slot 1. It finds the list through x and y, so it
    // must run before the sheep's position changes. A sheep that is itself last is just popped.
    void leaveCell(uint32_t index)
    {
        Animal &a = mSheep[index];
        std::vector<uint32_t> &list = mSheepInCell[cellOf(a.x, a.y)];
        const uint32_t last = list.back();
        list[a.slot] = last;
        mSheep[last].slot = a.slot;
        list.pop_back();
    }

    void enterCell(uint32_t index)
    {
        Animal &a = mSheep[index];
        std::vector<uint32_t> &list = mSheepInCell[cellOf(a.x, a.y)];
        a.slot = uint32_t(list.size());
        list.push_back(index);
    }

    // One of the 8 neighbouring cells inside the grid, drawn uniformly.
    void moore(int &x, int &y)
    {
        int nx[8];
        int ny[8];
        int n = 0;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                if (dx == 0 && dy == 0)
                    continue;
                const int cx = x + dx;
                const int cy = y + dy;
                if (cx >= 0 && cy >= 0 && cx < mP.width && cy < mP.height) {
                    nx[n] = cx;
                    ny[n] = cy;
                    ++n;
                }
            }
        // Only the first n entries are filled: 8 inside the grid, 5 along an edge, 3 in a corner.
        // The grid needs at least two cells, or n would be 0.
        const int k = uniformInt(mRng, n);
        x = nx[k];
        y = ny[k];
    }

    void order(size_t count)
    {
        mOrder.resize(count);
        for (size_t i = 0; i < count; ++i)
            mOrder[i] = uint32_t(i);
        std::shuffle(mOrder.begin(), mOrder.end(), mRng);
    }

    // The order is fixed before the loop, so lambs appended during it first act in the next step.
    void sheepPhase()
    {
        order(mSheep.size());
        for (uint32_t i : mOrder) {
            if (!mSheep[i].alive)
                continue;
            leaveCell(i);
            moore(mSheep[i].x, mSheep[i].y);
            enterCell(i);
            Animal &a = mSheep[i];
            a.energy -= 1.0;
            const size_t cell = cellOf(a.x, a.y);
            if (mGrown[cell]) {
                mGrown[cell] = 0;
                mCountdown[cell] = mP.regrowth;
                a.energy += mP.sheepGain;
            }
            // Tested after eating: a sheep at 1.5 falls to 0.5 and dies on bare ground, but with a
            // gain of 5 reaches 5.5 on grass.
            if (a.energy < 1.0) {
                a.alive = false;
                leaveCell(i);
                continue;
            }
            if (uniform01(mRng) < mP.sheepReproduction) {
                // Parent and young each get half. Both may drop below 1 here and still live until
                // their next turn, as the test above has passed.
                a.energy /= 2.0;
                const Animal parent = a;
                addSheep(parent.x, parent.y, parent.energy);
            }
        }
    }

    void wolfPhase()
    {
        order(mWolves.size());
        for (uint32_t i : mOrder) {
            Animal &a = mWolves[i];
            moore(a.x, a.y);
            a.energy -= 1.0;
            std::vector<uint32_t> &here = mSheepInCell[cellOf(a.x, a.y)];
            if (!here.empty()) {
                const uint32_t prey = here[size_t(uniformInt(mRng, int(here.size())))];
                mSheep[prey].alive = false;
                // Taking the prey off its list keeps a later wolf from drawing it again. Its entry
                // in mSheep stays, so the other indices hold.
                leaveCell(prey);
                a.energy += mP.wolfGain;
            }
            // Wolves starve only below 0, unlike sheep, and the meal counts first.
            if (a.energy < 0.0) {
                a.alive = false;
                continue;
            }
            if (uniform01(mRng) < mP.wolfReproduction) {
                a.energy /= 2.0;
                const Animal parent = a;
                mWolves.push_back(Animal{parent.x, parent.y, parent.energy, mNextId++, 0, true});
            }
        }
    }

    // Survivors slide forward in their old order; kept never passes i, so no unread animal is
    // overwritten. This renumbers the sheep, so every cell list is cleared and rebuilt with new
    // slots. Wolves are in no list and need no rebuild.
    void compact(std::vector<Animal> &animals, bool sheep)
    {
        size_t kept = 0;
        for (size_t i = 0; i < animals.size(); ++i)
            if (animals[i].alive)
                animals[kept++] = animals[i];
        animals.resize(kept);
        if (!sheep)
            return;
        for (std::vector<uint32_t> &list : mSheepInCell)
            list.clear();
        for (size_t i = 0; i < animals.size(); ++i)
            enterCell(uint32_t(i));
    }

    WolfSheepParameters mP;
    Rng mRng;
    std::vector<Animal> mSheep;
    std::vector<Animal> mWolves;
    std::vector<std::vector<uint32_t>> mSheepInCell;
    std::vector<uint8_t> mGrown;
    // Steps left until the grass returns; it has meaning only while mGrown is 0 for that cell.
    std::vector<int> mCountdown;
    std::vector<uint32_t> mOrder;
    uint32_t mNextId = 0;
};

// ---- Schelling --------------------------------------------------------------------

struct SchellingParameters
{
    int side;
    int agents;
    int radius;
    int minimumToBeHappy;
    int steps;
};

class Schelling
{
public:
    struct Agent
    {
        int x;
        int y;
        int group;
        uint32_t id;
        bool happy;
    };

    Schelling(const SchellingParameters &p, uint64_t seed) : mP(p), mRng(seed)
    {
        const int cells = p.side * p.side;
        mCells.assign(size_t(cells), -1);
        std::vector<int> all(static_cast<size_t>(cells));
        for (int c = 0; c < cells; ++c)
            all[size_t(c)] = c;
        // One shuffle of all cells places everyone without collisions: the first p.agents cells
        // are taken and the rest become the empty list. p.agents must not exceed side * side.
        std::shuffle(all.begin(), all.end(), mRng);
        for (int i = 0; i < p.agents; ++i) {
            const int c = all[size_t(i)];
            // The first half is group 1; with an odd number the extra agent joins group 2.
            mAgents.push_back(Agent{c % p.side, c / p.side, i < p.agents / 2 ? 1 : 2, uint32_t(i), false});
            mCells[size_t(c)] = i;
        }
        mEmptySlot.assign(size_t(cells), -1);
        for (int k = p.agents; k < cells; ++k) {
            mEmptySlot[size_t(all[size_t(k)])] = int(mEmpty.size());
            mEmpty.push_back(all[size_t(k)]);
        }
    }

    void step()
    {
        mOrder.resize(mAgents.size());
        for (size_t i = 0; i < mOrder.size(); ++i)
            mOrder[i] = uint32_t(i);
        std::shuffle(mOrder.begin(), mOrder.end(), mRng);
        for (uint32_t i : mOrder) {
            Agent &a = mAgents[i];
            int alike = 0;
            const int r = mP.radius;
            // The window is clipped at the edges, yet the threshold is a plain count, not a share.
            // With radius 2 an inner agent has 24 cells around it, a corner agent 8, so a minimum
            // of 8 there needs all of them alike.
            for (int y = std::max(0, a.y - r); y <= std::min(mP.side - 1, a.y + r); ++y)
                for (int x = std::max(0, a.x - r); x <= std::min(mP.side - 1, a.x + r); ++x) {
                    const int other = mCells[size_t(y * mP.side + x)];
                    if (other >= 0 && other != int(i) && mAgents[size_t(other)].group == a.group)
                        ++alike;
                }
            if (alike >= mP.minimumToBeHappy) {
                a.happy = true;
                continue;
            }
            a.happy = false;
            if (mEmpty.empty())
                continue;
            // The agent's own cell is not in the list yet, so a move always leads to another cell.
            const int slot = uniformInt(mRng, int(mEmpty.size()));
            const int target = mEmpty[size_t(slot)];
            const int from = a.y * mP.side + a.x;
            // The cell left behind takes the drawn cell's place in the list.
            mEmpty[size_t(slot)] = from;
            mEmptySlot[size_t(from)] = slot;
            mEmptySlot[size_t(target)] = -1;
            mCells[size_t(from)] = -1;
            mCells[size_t(target)] = int(i);
            a.x = target % mP.side;
            a.y = target / mP.side;
        }
    }

    // Counts the flags as set on each agent's last turn. One that moved counts as unhappy even if
    // its new cell suits it, and later moves nearby change nothing until its next turn.
    size_t happyCount() const
    {
        size_t n = 0;
        for (const Agent &a : mAgents)
            n += a.happy ? 1 : 0;
        return n;
    }
    size_t agentCount() const { return mAgents.size(); }

private:
    SchellingParameters mP;
    Rng mRng;
    std::vector<Agent> mAgents;
    // Agent index per cell, row by row, or -1 when empty.
    std::vector<int> mCells;
    std::vector<int> mEmpty;
    std::vector<int> mEmptySlot;
    std::vector<uint32_t> mOrder;
};

} // namespace abmreference
