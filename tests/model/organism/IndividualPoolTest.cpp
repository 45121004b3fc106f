// The pool of individual-sized blocks: distinct aligned blocks, reuse of
// freed ones, chunks kept and cut again once every block is free, and individuals
// and gametes made through it (a larger derived class goes to the heap).

#include "PopulationWorld.h"

#include "AllocationCounter.h"

#include "model/organism/IndividualPool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace individual_pool_test {

using namespace poptest;
using ZylModel::IndividualPool;

namespace {

// Takes count blocks, each filled with its own number, and checks them.
std::vector<void *> takeFilled(IndividualPool &pool, size_t count)
{
    std::vector<void *> blocks;
    for (size_t i = 0; i < count; ++i) {
        void *block = pool.take();
        std::memset(block, int(i & 0xff), pool.blockSize());
        blocks.push_back(block);
    }
    return blocks;
}

bool stillFilled(const IndividualPool &pool, const std::vector<void *> &blocks)
{
    for (size_t i = 0; i < blocks.size(); ++i) {
        const auto *bytes = static_cast<const unsigned char *>(blocks[i]);
        for (size_t b = 0; b < pool.blockSize(); ++b)
            if (bytes[b] != (i & 0xff))
                return false;
    }
    return true;
}

} // namespace

// Over several chunks and block sizes: every block its own, aligned, none
// overwritten by another; freed blocks are taken again before new room.
TEST(IndividualPool, BlocksAreDistinctAlignedAndReused)
{
    for (size_t size : {size_t(1), size_t(136), size_t(200), size_t(4096)}) {
        SCOPED_TRACE(size);
        IndividualPool pool(size);
        EXPECT_GE(pool.blockSize(), size);
        EXPECT_EQ(pool.blockSize() % 8, 0u);
        std::vector<void *> blocks = takeFilled(pool, 1500);
        EXPECT_EQ(pool.blocksInUse(), 1500u);
        EXPECT_EQ(std::set<void *>(blocks.begin(), blocks.end()).size(), blocks.size());
        for (void *block : blocks)
            EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 8, 0u);
        EXPECT_TRUE(stillFilled(pool, blocks));

        // Every third block back, then as many taken: the same blocks.
        std::set<void *> freed;
        for (size_t i = 0; i < blocks.size(); i += 3) {
            freed.insert(blocks[i]);
            pool.give(blocks[i]);
        }
        const size_t chunks = pool.chunksHeld();
        std::set<void *> again;
        for (size_t i = 0; i < freed.size(); ++i)
            again.insert(pool.take());
        EXPECT_EQ(again, freed);
        EXPECT_EQ(pool.chunksHeld(), chunks);
        for (void *block : blocks)
            pool.give(block);
        EXPECT_EQ(pool.blocksInUse(), 0u);
        pool.give(nullptr);
    }
}

// Blocks of whole cache lines start on a line, in every chunk and again
// after the chunks are cut anew; other sizes keep to 8 and lose no room
// to it.
TEST(IndividualPool, BlocksOfWholeLinesStartOnALine)
{
    for (size_t size : {size_t(64), size_t(128), size_t(192), size_t(136), size_t(120)}) {
        SCOPED_TRACE(size);
        IndividualPool pool(size);
        const bool lines = size % 64 == 0;
        for (int run = 0; run < 2; ++run) {
            std::vector<void *> blocks = takeFilled(pool, 6000);
            EXPECT_GE(pool.chunksHeld(), 2u);
            size_t offLine = 0;
            for (void *block : blocks)
                offLine += reinterpret_cast<uintptr_t>(block) % 64 != 0;
            if (lines)
                EXPECT_EQ(offLine, 0u);
            else
                EXPECT_GT(offLine, 0u);
            // Blocks cut one after another in a chunk lie back to back.
            EXPECT_EQ(static_cast<unsigned char *>(blocks[1]) - static_cast<unsigned char *>(blocks[0]),
                      std::ptrdiff_t(pool.blockSize()));
            EXPECT_TRUE(stillFilled(pool, blocks));
            for (void *block : blocks)
                pool.give(block);
        }
    }
}

// An individual fills two cache lines exactly and starts on the first.
TEST(IndividualPool, IndividualsStartOnACacheLine)
{
    ASSERT_EQ(sizeof(IndividualImp) % 64, 0u);
    SpeciesImp species("Vole");
    std::vector<std::unique_ptr<IndividualImp>> made;
    for (int i = 0; i < 3000; ++i) {
        if (i % 2)
            made.emplace_back(new Gamete(&species));
        else
            made.emplace_back(new IndividualImp(&species));
        EXPECT_EQ(reinterpret_cast<uintptr_t>(made.back().get()) % 64, 0u);
    }
}

// Once every block is free, in any order of giving, the chunks are kept and
// cut again from the start of the first, oldest first: the next run takes
// the same memory again without asking the system for more.
TEST(IndividualPool, ChunksAreCutAgainFromTheFirstWhenEveryBlockIsFree)
{
    for (int order = 0; order < 3; ++order) {
        SCOPED_TRACE(order);
        IndividualPool pool(136);
        std::vector<void *> blocks = takeFilled(pool, 6000);
        const size_t chunks = pool.chunksHeld();
        EXPECT_GE(chunks, 2u);
        const std::vector<void *> firstRun = blocks;
        if (order == 1)
            std::reverse(blocks.begin(), blocks.end());
        if (order == 2) {
            std::vector<void *> mixed;
            for (size_t start : {size_t(0), size_t(1)})
                for (size_t i = start; i < blocks.size(); i += 2)
                    mixed.push_back(blocks[i]);
            blocks.swap(mixed);
        }
        for (size_t i = 0; i + 1 < blocks.size(); ++i)
            pool.give(blocks[i]);
        pool.give(blocks.back());
        EXPECT_EQ(pool.blocksInUse(), 0u);
        EXPECT_EQ(pool.chunksHeld(), chunks);
        // The same blocks in the same order, then new room past them.
        std::vector<void *> more = takeFilled(pool, 6500);
        EXPECT_TRUE(std::equal(firstRun.begin(), firstRun.end(), more.begin()));
        EXPECT_TRUE(stillFilled(pool, more));
        EXPECT_GE(pool.chunksHeld(), chunks);
        for (void *block : more)
            pool.give(block);
    }
}

// Beyond kKeptBytes the chunks go back once every block is free, the newest
// first, and the pool keeps working with what it kept.
TEST(IndividualPool, ChunksBeyondTheLimitGoBack)
{
    IndividualPool pool(256 * 1024);
    const size_t count = IndividualPool::kKeptBytes / pool.blockSize() + 40;
    std::vector<void *> blocks;
    for (size_t i = 0; i < count; ++i)
        blocks.push_back(pool.take());
    EXPECT_GT(pool.bytesHeld(), IndividualPool::kKeptBytes);
    for (void *block : blocks)
        pool.give(block);
    EXPECT_LE(pool.bytesHeld(), IndividualPool::kKeptBytes);
    EXPECT_GE(pool.chunksHeld(), 2u);
    std::vector<void *> again = takeFilled(pool, 20);
    EXPECT_EQ(again.front(), blocks.front());
    EXPECT_TRUE(stillFilled(pool, again));
    for (void *block : again)
        pool.give(block);
}

// The quick give keeps what give does: freed blocks taken again first, the
// chunks cut again from the start with the last block, whichever is given
// last, and nothing for null.
TEST(IndividualPool, GivingQuicklyReusesBlocksAndStartsAgainWithTheLast)
{
    for (bool reversed : {false, true}) {
        SCOPED_TRACE(reversed);
        IndividualPool pool(136);
        std::vector<void *> blocks = takeFilled(pool, 6000);
        void *const first = blocks.front();
        const size_t chunks = pool.chunksHeld();
        pool.giveQuick(blocks[10]);
        pool.giveQuick(nullptr);
        EXPECT_EQ(pool.blocksInUse(), 5999u);
        EXPECT_EQ(pool.take(), blocks[10]);
        if (reversed)
            std::reverse(blocks.begin(), blocks.end());
        for (size_t i = 0; i + 1 < blocks.size(); ++i)
            pool.giveQuick(blocks[i]);
        EXPECT_EQ(pool.blocksInUse(), 1u);
        pool.giveQuick(blocks.back());
        EXPECT_EQ(pool.blocksInUse(), 0u);
        EXPECT_EQ(pool.chunksHeld(), chunks);
        std::vector<void *> more = takeFilled(pool, 10);
        EXPECT_EQ(more.front(), first);
        for (void *block : more)
            pool.giveQuick(block);
    }
}

namespace {

// An individual with a field of its own: too large for the pool.
class LargerIndividual : public IndividualImp
{
public:
    explicit LargerIndividual(SpeciesImp *species) : IndividualImp(species) {}
    double extra[4] = {1, 2, 3, 4};
};

} // namespace

TEST(IndividualPool, IndividualsAndGametesLiveInThePoolLargerKindsOnTheHeap)
{
    SpeciesImp species("Vole");
    IndividualPool &pool = IndividualPool::individuals();
    const size_t before = pool.blocksInUse();
    {
        std::unique_ptr<IndividualImp> one(new IndividualImp(&species));
        std::unique_ptr<IndividualImp> gamete(new Gamete(&species));
        EXPECT_EQ(pool.blocksInUse(), before + 2);
        std::unique_ptr<IndividualImp> larger(new LargerIndividual(&species));
        EXPECT_EQ(pool.blocksInUse(), before + 2);
        EXPECT_EQ(static_cast<LargerIndividual *>(larger.get())->extra[3], 4.0);
        EXPECT_TRUE(gamete->isGamete());
        EXPECT_EQ(one->getSpecies(), static_cast<Species *>(&species));
    }
    EXPECT_EQ(pool.blocksInUse(), before);
}

// An individual with a state, a number and a position keeps them all in its
// own block: once the pool has room, making it, filling its values and
// freeing it allocate nothing.
TEST(IndividualPool, AnIndividualWithThreeScalarTraitsNeedsNothingBeyondItsBlock)
{
    // Two cache lines at most.
    EXPECT_LE(sizeof(IndividualImp), 128u);
    if (!allocationcount::active)
        GTEST_SKIP() << "allocations are not counted under a sanitizer";
    SpeciesImp species("Vole");
    TraitCreationInfo d;
    d.name = "Colour";
    d.traitType = DiscreteTraitType;
    d.initType = DefaultValueInit;
    d.states = {"Male", "Female"};
    d.defaultState = "Female";
    TraitCreationInfo q;
    q.name = "Size";
    q.traitType = QuantTraitType;
    q.initType = DefaultValueInit;
    q.defaultValue = 3;
    TraitCreationInfo p;
    p.name = "Home";
    p.traitType = PositionTraitType;
    p.initType = DefaultValueInit;
    p.range = jovTools::jovRect(0, 10, 0, 10);
    std::vector<Trait *> traits = {species.addTrait(&d, -1), species.addTrait(&q, -1), species.addTrait(&p, -1)};
    for (Trait *trait : traits)
        ASSERT_NE(trait, nullptr);
    const jovString male("Male");
    // The first one makes the pool's room and the shared texts.
    std::unique_ptr<IndividualImp> first(new IndividualImp(&species));
    for (Trait *trait : traits)
        first->addTraitValue(trait);
    allocationcount::allocations = 0;
    allocationcount::counting = true;
    {
        std::unique_ptr<IndividualImp> one(new IndividualImp(&species));
        for (Trait *trait : traits)
            one->addTraitValue(trait);
        one->setDiscreteTraitValue(traits[0], male);
        one->setQuantTraitValue(traits[1], 7.0f);
        one->setPositionTraitValue(traits[2], jovPosition(4, 5));
        one->setPosition(jovPosition(2, 3));
        allocationcount::counting = false;
        EXPECT_EQ(one->getDiscreteTraitValueRef(traits[0]), male);
        EXPECT_EQ(one->getQuantTraitValue(traits[1]), 7.0f);
        EXPECT_EQ(one->getPositionTraitValue(traits[2]), jovPosition(4, 5));
        EXPECT_EQ(one->position(), jovPosition(2, 3));
        allocationcount::counting = true;
    }
    allocationcount::counting = false;
    EXPECT_EQ(allocationcount::allocations.load(), 0);
}

namespace {

class DeathNoter : public ZylModel::IndividualListener
{
public:
    void IndividualHasDied(ZylModel::Individual *individual) override { told.push_back(individual); }
    std::vector<ZylModel::Individual *> told;
};

TraitCreationInfo poolTraitInfo(const char *name, int type)
{
    TraitCreationInfo info;
    info.name = name;
    info.traitType = type;
    info.initType = DefaultValueInit;
    info.defaultValue = 2;
    info.states = {"On", "Off"};
    info.defaultState = "On";
    info.range = jovTools::jovRect(0, 10, 0, 10);
    return info;
}

} // namespace

// Dead individuals deleted together, quiet ones (numbers and positions in
// place) mixed with ones whose destruction has work to do (a state text, a
// list, values moved to the heap, a listener, a gamete, one still alive):
// every one's block goes back, the pool hands them out again last first as
// deletes one by one would, and every listener is told.
TEST(IndividualPool, DeletingDeadIndividualsTogetherFreesThemInOrder)
{
    SpeciesImp plain("Vole");
    SpeciesImp texted("Wren");
    SpeciesImp listed("Newt");
    SpeciesImp many("Carp");
    std::vector<Trait *> plainTraits, textedTraits, listedTraits, manyTraits;
    for (auto [name, type] : {std::pair<const char *, int>{"Size", QuantTraitType}, {"Home", PositionTraitType}}) {
        TraitCreationInfo info = poolTraitInfo(name, type);
        plainTraits.push_back(plain.addTrait(&info, -1));
        info = poolTraitInfo(name, type);
        textedTraits.push_back(texted.addTrait(&info, -1));
        info = poolTraitInfo(name, type);
        listedTraits.push_back(listed.addTrait(&info, -1));
    }
    TraitCreationInfo colour = poolTraitInfo("Colour", DiscreteTraitType);
    textedTraits.push_back(texted.addTrait(&colour, -1));
    TraitCreationInfo sizes = poolTraitInfo("Sizes", QuantListTraitType);
    listedTraits.push_back(listed.addTrait(&sizes, -1));
    for (const char *name : {"A", "B", "C", "D", "E"}) {
        TraitCreationInfo info = poolTraitInfo(name, QuantTraitType);
        manyTraits.push_back(many.addTrait(&info, -1));
    }
    for (const auto *traits : {&plainTraits, &textedTraits, &listedTraits, &manyTraits})
        for (Trait *trait : *traits)
            ASSERT_NE(trait, nullptr);

    // p plain, t state text, l list, m values on the heap, n plain with a
    // listener added after its death, g gamete, a plain and alive.
    const std::vector<std::string> cases = {"",      "p",      "ppp", "tpp", "ppt", "plpmp", "pnp", "gpp", "pap",
                                            "tlmnga", std::string(150, 'p'), std::string(70, 'p') + "t" + std::string(70, 'p')};
    IndividualPool &pool = IndividualPool::individuals();
    // Held throughout, so the pool never empties and starts afresh.
    std::unique_ptr<IndividualImp> keeper(new IndividualImp(&plain));
    for (const std::string &kinds : cases) {
        SCOPED_TRACE(kinds);
        DeathNoter noter;
        std::vector<IndividualImp *> dead;
        std::vector<ZylModel::Individual *> listenedTo;
        for (char kind : kinds) {
            SpeciesImp *species = kind == 't' ? &texted : kind == 'l' ? &listed : kind == 'm' ? &many : &plain;
            const std::vector<Trait *> &traits = kind == 't'   ? textedTraits
                                                 : kind == 'l' ? listedTraits
                                                 : kind == 'm' ? manyTraits
                                                               : plainTraits;
            IndividualImp *individual = kind == 'g' ? new Gamete(species) : new IndividualImp(species);
            for (Trait *trait : traits)
                individual->addTraitValue(trait);
            if (kind != 'a')
                individual->setAlive(false);
            if (kind == 'n') {
                individual->addListener(&noter);
                listenedTo.push_back(individual);
            }
            dead.push_back(individual);
        }
        const size_t inUse = pool.blocksInUse();
        IndividualImp::deleteDead(dead.data(), dead.size());
        EXPECT_EQ(pool.blocksInUse(), inUse - dead.size());
        EXPECT_EQ(noter.told, listenedTo);
        // Taken again: the last deleted first.
        std::vector<void *> again;
        for (size_t i = 0; i < dead.size(); ++i)
            again.push_back(pool.take());
        std::vector<void *> expected(dead.rbegin(), dead.rend());
        EXPECT_EQ(again, expected);
        for (auto it = again.rbegin(); it != again.rend(); ++it)
            pool.give(*it);
    }
}

} // namespace individual_pool_test
