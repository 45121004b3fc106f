// Running sites: individuals in their three indexes, the dead pool, moves,
// cell queries (across wrapping edges too), positions with scripted draws,
// environment layers and their change records, reset.

#include "SiteTestWorld.h"

#include "model/core/ZylModelException.h"
#include "model/organism/IndividualGrid.h"
#include "model/organism/IndividualImp.h"
#include "model/organism/SpeciesImp.h"
#include "model/site/EnvironmentImp.h"
#include "model/site/EnvironmentLayer.h"
#include "model/site/KeptListNodes.h"
#include "model/site/ObjectEnvLayer.h"
#include "model/site/SimulationSiteImp.h"
#include "model/site/SiteCellSearch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>
#include <set>

namespace simulation_site_test {

using namespace sitetest;
using jovTools::jovPosition;
using ZylModel::Individual;
using ZylModel::SimulationSiteImp;

namespace {

// Site "A" from (0, 0) to (100, 50) with cell size 10: 5 rows, 10 columns.
struct RunningSite : testing::Test
{
    explicit RunningSite(ZylModel::EdgeType edge = ZylModel::ReflectingEdge)
        : modelSite(model.addSite("A")), fish("Fish"), frog("Frog")
    {
        site.reset(modelSite->makeSimulationSite({&fish, &frog}, {}, edge));
    }
    ~RunningSite() override { modelSite->setSimulationSite(nullptr); }

    Individual *add(ZylModel::SpeciesImp &species, float x, float y)
    {
        jovPosition p(x, y);
        return site->createIndividual(&species, p, false);
    }
    static std::vector<Individual *> sorted(std::vector<Individual *> v)
    {
        std::sort(v.begin(), v.end());
        return v;
    }

    SiteModel model;
    ZylModel::ModelSiteImp *modelSite;
    ZylModel::SpeciesImp fish;
    ZylModel::SpeciesImp frog;
    std::unique_ptr<SimulationSiteImp> site;
};

} // namespace

TEST_F(RunningSite, IndividualsAreFiledInEveryIndexAndPooledOnceWhenDeleted)
{
    EXPECT_TRUE(site->isEmpty());
    EXPECT_FALSE(site->addSpecies(&fish));
    Individual *a = add(fish, 5, 5);
    Individual *b = add(fish, 15, 5);
    Individual *c = add(frog, 95, 45);
    EXPECT_EQ(site->getPopSize(&fish), 2);
    EXPECT_EQ(site->getPopSize(&frog), 1);
    EXPECT_EQ(site->getIndividuals(&fish)->front(), a);
    EXPECT_EQ(a->getPosition(), jovPosition(5, 5));
    EXPECT_EQ(site->getIndividualAtArrayIndex(2), c);

    site->deleteIndividual(b);
    site->deleteIndividual(b);
    EXPECT_FALSE(b->isAlive());
    EXPECT_EQ(site->deadPoolSize(), 1u);
    EXPECT_EQ(site->getPopSize(&fish), 1);
    EXPECT_EQ(site->getIndividualAtArrayIndex(1), nullptr);
    EXPECT_EQ(b->getPosition(), jovPosition(1e37f, 1e37f));
    // The dead individual stays a valid object until the pool is cleared.
    EXPECT_EQ(b->getSpecies(), &fish);
    site->clearDeadPool();
    EXPECT_EQ(site->deadPoolSize(), 0u);
    EXPECT_EQ(site->randomizeArray(), 2u);

    site->deleteAllIndividuals(&fish);
    EXPECT_TRUE(site->isEmpty(&fish));
    EXPECT_FALSE(site->isEmpty());
    EXPECT_FALSE(a->isAlive());
    EXPECT_TRUE(c->isAlive());
}

// Nodes of the species lists are reused across species as individuals come
// and go: every list keeps the order in which its members were filed, and
// the dead pool empties and fills again step after step.
TEST_F(RunningSite, SpeciesListsKeepTheirFilingOrderThroughDeathsAndBirths)
{
    struct Op
    {
        char what;  // 'a' add, 'd' delete, 'm' take off the site and file again
        bool isFish;
        int which;  // for 'd' and 'm': the position in the expected list
    } ops[] = {
        {'a', true, 0},  {'a', true, 0},  {'a', false, 0}, {'a', true, 0},  {'a', false, 0}, {'d', true, 1},
        {'a', false, 0}, {'d', false, 0}, {'a', true, 0},  {'m', true, 0},  {'d', true, 2},  {'d', false, 1},
        {'a', false, 0}, {'a', false, 0}, {'m', false, 0}, {'d', true, 0},  {'a', true, 0},  {'d', true, 0},
        {'d', true, 0},  {'a', true, 0},
    };
    std::vector<Individual *> fishes;
    std::vector<Individual *> frogs;
    float x = 1.0f;
    int step = 0;
    for (const Op &op : ops) {
        std::vector<Individual *> &expected = op.isFish ? fishes : frogs;
        ZylModel::SpeciesImp &species = op.isFish ? fish : frog;
        if (op.what == 'a') {
            expected.push_back(add(species, x, 5.0f));
            x += 4.0f;
        } else if (op.what == 'd') {
            site->deleteIndividual(expected[size_t(op.which)]);
            expected.erase(expected.begin() + op.which);
        } else {
            auto *moved = static_cast<ZylModel::IndividualImp *>(expected[size_t(op.which)]);
            site->removeIndividualFromSite(moved);
            EXPECT_TRUE(moved->isAlive());
            site->registerIndividual(moved, jovPosition(50.0f, 25.0f));
            expected.erase(expected.begin() + op.which);
            expected.push_back(moved);
        }
        const std::list<Individual *> &fishList = *site->getIndividuals(&fish);
        const std::list<Individual *> &frogList = *site->getIndividuals(&frog);
        EXPECT_EQ(std::vector<Individual *>(fishList.begin(), fishList.end()), fishes) << "after op " << step;
        EXPECT_EQ(std::vector<Individual *>(frogList.begin(), frogList.end()), frogs) << "after op " << step;
        if (++step % 5 == 0)
            site->clearDeadPool();
    }
    EXPECT_EQ(site->randomizeArray(), uint64_t(fishes.size() + frogs.size()));
    site->clearDeadPool();
    EXPECT_EQ(site->deadPoolSize(), 0u);
}

// Births reuse the list nodes of removed individuals, the node freed last
// first (it is the one still in the cache), whatever the species, and the
// lists stay in filing order.
TEST_F(RunningSite, BirthsReuseTheListNodeFreedLastFirst)
{
    auto nodeOf = [](Individual *individual) {
        return static_cast<const void *>(&*static_cast<ZylModel::IndividualImp *>(individual)->speciesListPlace());
    };
    Individual *a = add(fish, 5.0f, 5.0f);
    Individual *b = add(frog, 15.0f, 5.0f);
    Individual *c = add(fish, 25.0f, 5.0f);
    const void *nodeA = nodeOf(a);
    const void *nodeB = nodeOf(b);
    site->deleteIndividual(a);
    site->deleteIndividual(b);
    Individual *d = add(fish, 35.0f, 5.0f);
    EXPECT_EQ(nodeOf(d), nodeB);
    Individual *e = add(frog, 45.0f, 5.0f);
    EXPECT_EQ(nodeOf(e), nodeA);
    const std::list<Individual *> &fishList = *site->getIndividuals(&fish);
    const std::list<Individual *> &frogList = *site->getIndividuals(&frog);
    EXPECT_EQ(std::vector<Individual *>(fishList.begin(), fishList.end()), (std::vector<Individual *>{c, d}));
    EXPECT_EQ(std::vector<Individual *>(frogList.begin(), frogList.end()), std::vector<Individual *>{e});
}

// More species than the site keeps quick ways to, dying in an interleaved
// order: each list loses exactly its own member and keeps its order, whether
// its species was among the first to die or not.
TEST_F(RunningSite, DeathsAmongManySpeciesLeaveEveryOtherListInOrder)
{
    std::vector<std::unique_ptr<ZylModel::SpeciesImp>> kinds;
    for (const char *name : {"Ant", "Bee", "Cod", "Doe", "Eel", "Fox", "Gnu"}) {
        kinds.push_back(std::make_unique<ZylModel::SpeciesImp>(name));
        EXPECT_TRUE(site->addSpecies(kinds.back().get()));
    }
    std::vector<std::vector<Individual *>> expected(kinds.size());
    float x = 1.0f;
    for (int round = 0; round < 4; ++round) {
        for (size_t k = 0; k < kinds.size(); ++k) {
            expected[k].push_back(add(*kinds[k], x, 15.0f));
            x += 3.0f;
        }
    }
    // {species, place in its expected list}: the later species die first,
    // so the first ones are met only after the quick ways are taken.
    const std::pair<size_t, size_t> deaths[] = {{6, 1}, {5, 0}, {4, 3}, {3, 2}, {2, 0}, {1, 1}, {0, 2},
                                                {6, 0}, {0, 0}, {5, 2}, {1, 0}, {4, 0}, {2, 2}, {3, 0}};
    int step = 0;
    for (const auto &death : deaths) {
        std::vector<Individual *> &list = expected[death.first];
        Individual *dying = list[death.second];
        site->deleteIndividual(dying);
        EXPECT_FALSE(dying->isAlive());
        list.erase(list.begin() + long(death.second));
        for (size_t k = 0; k < kinds.size(); ++k) {
            const std::list<Individual *> &members = *site->getIndividuals(kinds[k].get());
            EXPECT_EQ(std::vector<Individual *>(members.begin(), members.end()), expected[k])
                << "species " << k << " after death " << step;
        }
        ++step;
    }
    // A new member of a species met before is filed after the others.
    expected[6].push_back(add(*kinds[6], 50.0f, 25.0f));
    const std::list<Individual *> &last = *site->getIndividuals(kinds[6].get());
    EXPECT_EQ(std::vector<Individual *>(last.begin(), last.end()), expected[6]);
    EXPECT_EQ(site->deadPoolSize(), std::size(deaths));
    // The individuals go before their species do.
    modelSite->setSimulationSite(nullptr);
    site.reset();
}

// Births by cloning among more species than the site keeps quick ways to,
// with deaths between: each clone is filed in its parent's species list
// after the others, in the grid cell of its place and in the acting order,
// as a new individual of that species filed the usual way would be.
TEST_F(RunningSite, ClonesAreFiledUnderTheirParentsSpeciesAmongManySpecies)
{
    std::vector<std::unique_ptr<ZylModel::SpeciesImp>> kinds;
    for (const char *name : {"Ant", "Bee", "Cod", "Doe"}) {
        kinds.push_back(std::make_unique<ZylModel::SpeciesImp>(name));
        EXPECT_TRUE(site->addSpecies(kinds.back().get()));
    }
    std::vector<std::vector<Individual *>> expected(kinds.size());
    for (size_t k = 0; k < kinds.size(); ++k)
        expected[k].push_back(add(*kinds[k], 5.0f + 10.0f * float(k), 5.0f));
    // {species of the parent, 'c' clone of its first member or 'd' death of
    // its last one}: runs of one species, alternations of two, and all four
    // in turn, so the quick ways are hit, swapped and missed.
    const std::pair<size_t, char> steps[] = {{0, 'c'}, {0, 'c'}, {1, 'c'}, {0, 'c'}, {1, 'c'}, {2, 'c'},
                                             {3, 'c'}, {0, 'd'}, {2, 'c'}, {1, 'd'}, {3, 'c'}, {1, 'c'},
                                             {0, 'c'}, {3, 'd'}, {2, 'c'}, {3, 'c'}};
    float x = 1.0f;
    int step = 0;
    for (const auto &s : steps) {
        std::vector<Individual *> &list = expected[s.first];
        if (s.second == 'd') {
            site->deleteIndividual(list.back());
            list.pop_back();
        } else {
            auto *parent = static_cast<ZylModel::IndividualImp *>(list.front());
            const float y = 5.0f + float(step % 5) * 10.0f;
            ZylModel::IndividualImp *child = site->createClone(parent, x, y, true);
            ASSERT_NE(child, nullptr);
            EXPECT_EQ(child->getSpecies(), kinds[s.first].get());
            EXPECT_EQ(child->getPosition(), jovPosition(x, y));
            std::vector<Individual *> here;
            site->getSpeciesInCellExcept(jovPosition(x, y), here, {kinds[s.first].get()}, nullptr);
            EXPECT_NE(std::find(here.begin(), here.end(), child), here.end()) << "step " << step;
            EXPECT_EQ(site->getIndividualAtArrayIndex(child->getIndivArrayIndex()), child);
            list.push_back(child);
            x += 6.0f;
        }
        size_t total = 0;
        for (size_t k = 0; k < kinds.size(); ++k) {
            const std::list<Individual *> &members = *site->getIndividuals(kinds[k].get());
            EXPECT_EQ(std::vector<Individual *>(members.begin(), members.end()), expected[k])
                << "species " << k << " after step " << step;
            total += expected[k].size();
        }
        EXPECT_EQ(site->randomizeArray(), uint64_t(total)) << "step " << step;
        ++step;
    }
    modelSite->setSimulationSite(nullptr);
    site.reset();
}

// Each site takes off only the individuals it filed itself, even one that
// holds the same place in another site's acting order: the other site's
// lists and order stay as they were, and its own removal still works.
TEST_F(RunningSite, ASiteTakesOffOnlyWhatItFiled)
{
    ZylModel::ModelSiteImp *otherSite = model.addSite("B");
    std::unique_ptr<SimulationSiteImp> other(
        otherSite->makeSimulationSite({&fish, &frog}, {}, ZylModel::ReflectingEdge));
    Individual *mine = add(fish, 5, 5);
    Individual *second = add(fish, 15, 5);
    jovPosition p(5, 5);
    Individual *theirs = other->createIndividual(&fish, p, false);
    auto *mineImp = static_cast<ZylModel::IndividualImp *>(mine);
    auto *theirsImp = static_cast<ZylModel::IndividualImp *>(theirs);
    ASSERT_EQ(mineImp->getIndivArrayIndex(), theirsImp->getIndivArrayIndex());

    other->removeIndividualFromSite(mineImp);
    site->removeIndividualFromSite(theirsImp);
    EXPECT_EQ(std::vector<Individual *>(site->getIndividuals(&fish)->begin(), site->getIndividuals(&fish)->end()),
              (std::vector<Individual *>{mine, second}));
    EXPECT_EQ(other->getIndividuals(&fish)->size(), 1u);
    EXPECT_EQ(other->getIndividuals(&fish)->front(), theirs);
    EXPECT_EQ(other->getIndividualAtArrayIndex(0), theirs);
    EXPECT_EQ(site->getIndividualAtArrayIndex(0), mine);

    site->deleteIndividual(mine);
    EXPECT_EQ(site->getIndividuals(&fish)->size(), 1u);
    EXPECT_EQ(site->getIndividuals(&fish)->front(), second);
    // Taken off twice: the second time changes nothing.
    site->removeIndividualFromSite(mineImp);
    EXPECT_EQ(site->getIndividuals(&fish)->size(), 1u);
    EXPECT_EQ(other->getIndividuals(&fish)->front(), theirs);
    other->deleteIndividual(theirs);
    EXPECT_TRUE(other->isEmpty());
    otherSite->setSimulationSite(nullptr);
}

TEST_F(RunningSite, APositionTheGridCannotFileIsRefusedWithNothingFiled)
{
    jovPosition far(-50, 5);
    try {
        site->createIndividual(&fish, far, false);
        FAIL() << "no exception";
    } catch (const ZylModel::ZylModelException &e) {
        EXPECT_EQ(e.message, jovTools::jovString("Simulation error"));
    }
    EXPECT_TRUE(site->isEmpty());
    EXPECT_EQ(site->randomizeArray(), 0u);
    // Refused again beside one filed, and once a death left a spare place
    // in the species list: the list holds only those filed, in order.
    Individual *first = add(fish, 5, 5);
    EXPECT_THROW(site->createIndividual(&fish, far, false), ZylModel::ZylModelException);
    EXPECT_EQ(*site->getIndividuals(&fish), std::list<Individual *>{first});
    site->deleteIndividual(add(fish, 6, 6));
    EXPECT_THROW(site->createIndividual(&fish, far, false), ZylModel::ZylModelException);
    EXPECT_EQ(*site->getIndividuals(&fish), std::list<Individual *>{first});
    Individual *second = add(fish, 7, 7);
    Individual *third = add(fish, 8, 8);
    EXPECT_EQ(*site->getIndividuals(&fish), (std::list<Individual *>{first, second, third}));
    EXPECT_EQ(site->randomizeArray(), 3u);
}

// The list nodes a site leaves when it goes are taken by the individuals
// filed on the next one: lists keep their filing order through refusals,
// deaths and births, whether the kept nodes are fewer or more than those
// filed, and at most kMostKept of them are kept.
TEST_F(RunningSite, ListNodesLeftBehindServeTheIndividualsFiledNext)
{
    using ZylModel::KeptListNodes;
    // What other tests left is set aside, so the counts are this test's.
    std::list<Individual *> before;
    KeptListNodes::takeAll(before);
    auto nodeOf = [](Individual *individual) {
        return static_cast<const void *>(&*static_cast<ZylModel::IndividualImp *>(individual)->speciesListPlace());
    };
    auto members = [](SimulationSiteImp &on, ZylModel::SpeciesImp &species) {
        const std::list<Individual *> &list = *on.getIndividuals(&species);
        return std::vector<Individual *>(list.begin(), list.end());
    };
    struct Case
    {
        int left;   // individuals filed on the site that goes first
        int filed;  // individuals filed on the next site
    } cases[] = {{0, 5}, {3, 8}, {9, 4}, {6, 6}};
    for (const Case &c : cases) {
        std::set<const void *> leftNodes;
        {
            ZylModel::ModelSiteImp *gone = model.addSite("Gone");
            std::unique_ptr<SimulationSiteImp> first(
                gone->makeSimulationSite({&fish, &frog}, {}, ZylModel::ReflectingEdge));
            for (int i = 0; i < c.left; ++i) {
                jovPosition p(1.0f + float(i), 5.0f);
                leftNodes.insert(nodeOf(first->createIndividual(i % 2 ? &frog : &fish, p, false)));
            }
            first.reset();
            gone->setSimulationSite(nullptr);
        }
        EXPECT_EQ(KeptListNodes::count(), size_t(c.left)) << "left " << c.left;
        ZylModel::ModelSiteImp *next = model.addSite("Next");
        std::unique_ptr<SimulationSiteImp> second(
            next->makeSimulationSite({&fish, &frog}, {}, ZylModel::ReflectingEdge));
        std::vector<Individual *> fishes;
        std::vector<Individual *> frogs;
        jovPosition far(-50, 5);
        std::set<const void *> nodes = leftNodes;
        for (int i = 0; i < c.filed; ++i) {
            if (i == 1) {
                EXPECT_THROW(second->createIndividual(&fish, far, false), ZylModel::ZylModelException);
            }
            jovPosition p(2.0f + float(i), 15.0f);
            Individual *made = second->createIndividual(i % 3 ? &fish : &frog, p, false);
            (i % 3 ? fishes : frogs).push_back(made);
            nodes.insert(nodeOf(made));
            // Until the first death, the nodes left come first.
            if (i <= 4) {
                EXPECT_EQ(leftNodes.count(nodeOf(made)) == 1, i < c.left) << "left " << c.left << ", filed " << i;
            }
            if (i == 4) {
                second->deleteIndividual(fishes.front());
                fishes.erase(fishes.begin());
            }
        }
        EXPECT_EQ(KeptListNodes::count(), 0u);
        EXPECT_EQ(members(*second, fish), fishes) << "left " << c.left;
        EXPECT_EQ(members(*second, frog), frogs) << "left " << c.left;
        second->clearDeadPool();
        second.reset();
        next->setSimulationSite(nullptr);
        // Every node it had is kept for the next site.
        EXPECT_EQ(KeptListNodes::count(), nodes.size()) << "left " << c.left;
        std::list<Individual *> drained;
        KeptListNodes::takeAll(drained);
    }
    // Nodes that would pass the room are freed, all of them (a large run's
    // go back to the heap); up to the room they are kept.
    std::list<Individual *> some(KeptListNodes::kMostKept - 2);
    KeptListNodes::keep(some);
    EXPECT_TRUE(some.empty());
    std::list<Individual *> three(3);
    KeptListNodes::keep(three);
    EXPECT_TRUE(three.empty());
    EXPECT_EQ(KeptListNodes::count(), KeptListNodes::kMostKept - 2);
    std::list<Individual *> two(2);
    KeptListNodes::keep(two);
    EXPECT_EQ(KeptListNodes::count(), KeptListNodes::kMostKept);
    std::list<Individual *> drained;
    KeptListNodes::takeAll(drained);
    KeptListNodes::keep(before);
}

// An immigrant filed with the cell its placement found lands where
// createIndividual files one: the same cell (and order in it), species list
// and acting order, and the same position, on twin sites given the same
// arrivals: the far edge and corner (last row and column), cell borders,
// a cell filled past the entries it holds in place, a species' first
// arrival, arrivals after a death left a spare list node, a second species.
TEST_F(RunningSite, ImmigrantsFiledWithTheirCellLandWhereCreateIndividualFilesThem)
{
    ZylModel::ModelSiteImp *twinSite = model.addSite("Twin");
    std::unique_ptr<SimulationSiteImp> twin(twinSite->makeSimulationSite({&fish, &frog}, {}, ZylModel::ReflectingEdge));
    struct Arrival
    {
        bool frogs;
        float x, y;
        bool thenDeath; // the one filed just before dies on both sites
    };
    const Arrival arrivals[] = {
        {false, 5, 5, false},    {false, 100, 50, false}, {true, 100, 50, false},  {false, 10, 20, false},
        {false, 99.9f, 0, false}, {false, 0, 49.99f, false}, {false, 5, 5, false},  {false, 5.5f, 5.5f, false},
        {true, 6, 6, false},     {false, 7, 7, true},     {true, 55, 25, false},   {false, 9.99f, 9.99f, false},
        {false, 30, 40, true},   {true, 30, 40, false},   {false, 0, 0, false},
    };
    std::vector<Individual *> made;
    std::vector<Individual *> immigrants;
    for (const Arrival &a : arrivals) {
        ZylModel::SpeciesImp &species = a.frogs ? frog : fish;
        jovPosition p(a.x, a.y);
        made.push_back(site->createIndividual(&species, p, false));
        int row = -1;
        int column = -1;
        ASSERT_TRUE(twin->grid().cellOf(p, row, column));
        immigrants.push_back(twin->createImmigrant(&species, p, row, column));
        if (a.thenDeath) {
            site->deleteIndividual(made[made.size() - 2]);
            twin->deleteIndividual(immigrants[immigrants.size() - 2]);
        }
    }
    auto indexOf = [](const std::vector<Individual *> &all, Individual *one) {
        return int(std::find(all.begin(), all.end(), one) - all.begin());
    };
    for (size_t i = 0; i < made.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(immigrants[i]->getPosition(), made[i]->getPosition());
        EXPECT_EQ(immigrants[i]->isAlive(), made[i]->isAlive());
        EXPECT_EQ(immigrants[i]->getSpecies(), made[i]->getSpecies());
    }
    for (int row = 0; row < 5; ++row) {
        for (int column = 0; column < 10; ++column) {
            std::vector<int> general;
            std::vector<int> filed;
            for (ZylModel::IndividualImp *one : site->grid().cell(row, column))
                general.push_back(indexOf(made, one));
            for (ZylModel::IndividualImp *one : twin->grid().cell(row, column))
                filed.push_back(indexOf(immigrants, one));
            EXPECT_EQ(filed, general) << "cell " << row << ", " << column;
        }
    }
    for (ZylModel::SpeciesImp *species : {&fish, &frog}) {
        std::vector<int> general;
        std::vector<int> filed;
        for (Individual *one : *site->getIndividuals(species))
            general.push_back(indexOf(made, one));
        for (Individual *one : *twin->getIndividuals(species))
            filed.push_back(indexOf(immigrants, one));
        EXPECT_EQ(filed, general);
    }
    ASSERT_EQ(twin->randomizeArray(), site->randomizeArray());
    std::multiset<int> general;
    std::multiset<int> filed;
    for (uint64_t i = 0; i < 20; ++i) {
        general.insert(indexOf(made, site->getIndividualAtArrayIndex(i)));
        filed.insert(indexOf(immigrants, twin->getIndividualAtArrayIndex(i)));
    }
    EXPECT_EQ(filed, general);
    twin.reset();
    twinSite->setSimulationSite(nullptr);
}

TEST_F(RunningSite, RelocationStaysInsideTheBounds)
{
    Individual *a = add(fish, 5, 5);
    jovPosition corner(100, 50);
    EXPECT_TRUE(site->relocateIndividual(a, corner));
    EXPECT_EQ(a->getPosition(), corner);
    jovPosition beyond(100.001f, 50);
    EXPECT_FALSE(site->relocateIndividual(a, beyond));
    EXPECT_EQ(a->getPosition(), corner);
    std::vector<Individual *> found;
    site->getIndividualsOnGridSquare(jovPosition(99, 49), found, {&fish});
    EXPECT_EQ(found, std::vector<Individual *>{a});
}

TEST_F(RunningSite, QueriesFilterBySpecies)
{
    Individual *a = add(fish, 5, 5);
    add(frog, 6, 6);
    std::vector<Individual *> found;
    site->getIndividualsInRect(jovTools::jovRect(0, 10, 0, 10), found, {&fish});
    EXPECT_EQ(found, std::vector<Individual *>{a});
    found.clear();
    site->getIndividualsInCircle(jovPosition(5, 5), 3, found, {});
    EXPECT_TRUE(found.empty());
    site->getIndividualsInGridRect(jovPosition(5, 5), 0, found, {&fish, &frog});
    EXPECT_TRUE(found.empty());
}

namespace {

struct BlockCase
{
    ZylModel::EdgeType edge;
    int n;
    size_t expected;
};

class BlockQuery : public testing::TestWithParam<BlockCase>
{
};

struct EdgeSite : RunningSite
{
    explicit EdgeSite(ZylModel::EdgeType edge) : RunningSite(edge) {}
    void TestBody() override {}
};

} // namespace

TEST_P(BlockQuery, BlockAroundTheCornerCellFindsWhatTheEdgeRuleReaches)
{
    const BlockCase c = GetParam();
    EdgeSite world(c.edge);
    // One individual in each corner cell and one in the middle.
    world.add(world.fish, 5, 5);
    world.add(world.fish, 95, 5);
    world.add(world.fish, 5, 45);
    world.add(world.fish, 95, 45);
    world.add(world.fish, 55, 25);
    std::vector<Individual *> found;
    world.site->getIndividualsInGridRect(jovPosition(5, 5), c.n, found, {&world.fish});
    EXPECT_EQ(found.size(), c.expected);
    // Nobody is found twice.
    auto unique = found;
    std::sort(unique.begin(), unique.end());
    EXPECT_EQ(std::unique(unique.begin(), unique.end()), unique.end());
}

INSTANTIATE_TEST_SUITE_P(
    Edges, BlockQuery,
    testing::Values(BlockCase{ZylModel::ReflectingEdge, 1, 1}, BlockCase{ZylModel::ReflectingEdge, 2, 1},
                    BlockCase{ZylModel::AbsorbingEdge, 2, 1},
                    // Across both wrapping edges the three other corners are neighbours.
                    BlockCase{ZylModel::WraparoundEdge, 2, 4},
                    // A block wider than the grid covers it once.
                    BlockCase{ZylModel::WraparoundEdge, 20, 5}));

// The block search of one species that leaves one individual out gives the
// general block search with that individual cut out, in the same order, for
// every edge rule: blocks cut at the edges, reaching across wrapping ones,
// wider than the grid, over crowded cells and empty ones.
TEST(BlockQueryExcept, MatchesTheGeneralBlockSearchWithTheCutForEveryEdgeRule)
{
    const ZylModel::EdgeType edges[] = {ZylModel::ReflectingEdge, ZylModel::AbsorbingEdge, ZylModel::WraparoundEdge};
    for (const ZylModel::EdgeType edge : edges) {
        EdgeSite world(edge);
        std::vector<Individual *> all;
        for (int i = 0; i < 90; ++i) {
            // Crowded in a corner (cells beyond their inline room), spread elsewhere.
            const float x = i < 30 ? float(i % 3) : float((i * 37) % 100);
            const float y = i < 30 ? float(i % 5) : float((i * 13) % 50);
            all.push_back(world.add(i % 3 == 2 ? world.frog : world.fish, x, y));
        }
        for (float x = 0.0f; x < 100.0f; x += 10.0f) {
            for (float y = 0.0f; y < 50.0f; y += 10.0f) {
                for (int n = 0; n <= 6; ++n) {
                    const jovPosition at(x + 1.0f, y + 2.0f);
                    Individual *skip = all[size_t(x + y + float(n)) % all.size()];
                    for (ZylModel::SpeciesImp *species : {&world.fish, &world.frog}) {
                        std::vector<Individual *> general(1, nullptr);
                        world.site->getIndividualsInGridRect(at, n, general, {species});
                        general.erase(std::remove(general.begin() + 1, general.end(), skip), general.end());
                        std::vector<Individual *> walked(1, nullptr);
                        world.site->getSpeciesInGridRectExcept(at, n, walked, species, skip);
                        EXPECT_EQ(walked, general) << int(edge) << " at " << x << "," << y << " n " << n;
                    }
                }
            }
        }
    }
}

// The cell a block search centres on is the quotient of the offset from the
// site's corner by the cell size, whether the grid divides or multiplies by
// the exact inverse of a power of two: at cell edges, just inside them,
// before the corner, beyond the far edges and for a NaN.
TEST_F(RunningSite, BlockCentresAreTheQuotientsForEveryCellSize)
{
    const float nan = std::nanf("");
    const float sizes[] = {0.25f, 1.0f, 8.0f, 3.0f, 0.1f, 10.0f};
    for (const float size : sizes) {
        const int rows = int(std::ceil(50.0f / size));
        const int columns = int(std::ceil(100.0f / size));
        site->grid().resetGrid(0.0f, 0.0f, rows, columns, size);
        std::vector<float> xs = {-size * 1.5f, -size * 0.5f, 0.0f, 120.0f, nan};
        for (int k = 0; k < 40; ++k) {
            const float edge = size * float(k * 7 % columns);
            xs.push_back(edge);
            xs.push_back(std::nextafter(edge, -1.0f));
            xs.push_back(std::nextafter(edge, 1e9f));
        }
        for (const float x : xs) {
            for (const float y : {x, 25.3f, -0.01f}) {
                int row = -7;
                int column = -7;
                const bool inside = site->gridSearchCell(jovPosition(x, y), rows, columns, row, column);
                const int wantRow = int(std::min(float(rows - 1), y / size));
                const int wantColumn = int(std::min(float(columns - 1), x / size));
                EXPECT_EQ(row, wantRow) << size << " at " << x << "," << y;
                EXPECT_EQ(column, wantColumn) << size << " at " << x << "," << y;
                EXPECT_EQ(inside, wantRow >= 0 && wantColumn >= 0) << size << " at " << x << "," << y;
            }
        }
    }
}

TEST_F(RunningSite, RandomPositionsFollowTheDraws)
{
    ScriptedDraws draws({0.25f, 0.5f, 0.0f, 0.75f, 0.1f, 0.9f});
    jovPosition p;
    site->getRandomPosition(p);
    EXPECT_EQ(p, jovPosition(25, 25));
    std::vector<jovPosition> many{jovPosition(1, 1)};
    site->getRandomPositions(many, 2);
    ASSERT_EQ(many.size(), 2u);
    EXPECT_EQ(many[0], jovPosition(0, 37.5f));
    EXPECT_FLOAT_EQ(many[1].x, 10.0f);
    EXPECT_FLOAT_EQ(many[1].y, 45.0f);
}

TEST_F(RunningSite, PositionsAroundTowardAndAway)
{
    {
        // A quarter turn from the centre.
        ScriptedDraws draws({0.25f});
        const jovPosition p = site->getRandomPositionAround(jovPosition(50, 25), 10);
        EXPECT_NEAR(p.x, 50.0f, 1e-3);
        EXPECT_NEAR(p.y, 35.0f, 1e-3);
    }
    {
        // Angle first, then the distance between the two.
        ScriptedDraws draws({0.0f, 0.5f});
        const jovPosition p = site->getRandomPositionAround(jovPosition(50, 25), 4, 8);
        EXPECT_NEAR(p.x, 56.0f, 1e-3);
        EXPECT_NEAR(p.y, 25.0f, 1e-3);
    }
    site->setEdgeType(ZylModel::AbsorbingEdge);
    {
        ScriptedDraws draws({0.5f, 0.5f});
        EXPECT_EQ(site->getRandomPositionAround(jovPosition(1, 1), 5), jovPosition(1e37f, 1e37f));
        // Away from itself is a draw around it; a failed draw stays no position.
        EXPECT_EQ(site->getDirectionalPositionAway(jovPosition(1, 1), jovPosition(1, 1), 5),
                  jovPosition(1e37f, 1e37f));
    }
    EXPECT_EQ(site->getDirectionalPositionToward(jovPosition(0, 0), jovPosition(2, 0), 5), jovPosition(2, 0));
    EXPECT_EQ(site->getDirectionalPositionToward(jovPosition(0, 0), jovPosition(2, 0), 1), jovPosition(1, 0));
    site->setEdgeType(ZylModel::ReflectingEdge);
    // Away from a point beyond the edge: mirrored back inside.
    EXPECT_EQ(site->getDirectionalPositionAway(jovPosition(2, 10), jovPosition(5, 10), 4), jovPosition(2, 10));
}

TEST_F(RunningSite, GridLayersStartAtTheDefaultAndRecordChanges)
{
    ZylModel::DiscreteEnvironmentImp terrain("Terrain", ZylModel::GridLayer, 10.0f);
    terrain.addState("Water");
    terrain.addState("Land");
    jovXMLElement element("Environment");
    child(&element, "DefaultState", "Land");
    std::vector<ZylModel::TempLinkedParamValue> links;
    terrain.loadDiscreteEnvironment(&element, &model, links, nullptr);
    ZylModel::DiscreteEnvironmentImp unplaced("Rock", ZylModel::GridLayer, 10.0f);

    EXPECT_EQ(site->getDiscreteEnvironmentValueAtPoint(&terrain, 5, 5), jovTools::jovString("MODEL ERROR"));
    EXPECT_TRUE(site->environmentHasChangedSinceLastStep(&terrain));
    EXPECT_THROW(site->getGridEnvLayer(&terrain), ZylModel::ZylModelException);

    EXPECT_TRUE(site->createGridEnvironmentLayer(&terrain, 10.0f, 5, 10));
    EXPECT_FALSE(site->createGridEnvironmentLayer(&terrain, 5.0f, 10, 20));
    EXPECT_EQ(site->getEnvironmentGridSpatialInfo(&terrain).columns, 10);
    EXPECT_EQ(site->getEnvironmentGridSpatialInfo(&unplaced).rows, 0);
    EXPECT_EQ(site->getDiscreteEnvironmentValueAtPoint(&terrain, 5, 5), jovTools::jovString("Land"));
    EXPECT_FLOAT_EQ(site->getDiscreteEnvironmentArea(&terrain, "Land"), 5000.0f);
    EXPECT_FLOAT_EQ(site->getDiscreteEnvironmentArea(&unplaced, "Land"), 1e37f);

    site->setTimestep(7);
    site->setEnvValueAtPoint(&terrain, 5, 5, terrain.getReverseState("Water"), false);
    EXPECT_EQ(site->getTimestepOfLastEnvChange(&terrain), 7u);
    EXPECT_EQ(site->getDiscreteEnvironmentValueAtPoint(&terrain, 5, 5), jovTools::jovString("Water"));
    for (unsigned int t : {7u, 8u, 9u}) {
        site->setTimestep(t);
        EXPECT_EQ(site->environmentHasChangedSinceLastStep(&terrain), t != 9u) << t;
    }
    float w = 0, h = 0;
    jovTools::jovString state = "unchanged";
    site->getExtentOfContiguousArea(&unplaced, 5, 5, w, h, state);
    EXPECT_EQ(state, jovTools::jovString("unchanged"));
    EXPECT_EQ(w, 0.0f);

    // A reset returns discrete grids to their initial states and records step 0.
    Individual *a = add(fish, 5, 5);
    (void)a;
    site->reset();
    EXPECT_EQ(site->getTimestep(), 0u);
    EXPECT_TRUE(site->isEmpty());
    EXPECT_EQ(site->getDiscreteEnvironmentValueAtPoint(&terrain, 5, 5), jovTools::jovString("Land"));
    EXPECT_EQ(site->getTimestepOfLastEnvChange(&terrain), 0u);
}

TEST_F(RunningSite, ObjectLayersHoldWallsOfKnownStates)
{
    ZylModel::DiscreteEnvironmentImp walls("Walls", ZylModel::ObjectLayer, 1.0f);
    walls.addState("Wall");
    EXPECT_TRUE(site->createObjectEnvironmentLayer(&walls));
    EXPECT_FALSE(site->createObjectEnvironmentLayer(&walls));
    site->setTimestep(3);
    const jovTools::jovRect box(0, 100, 0, 50);
    site->addEnvWall(&walls, "1", "Glass", jovPosition(1, 1), jovPosition(1, 9), 1, false, true, box);
    EXPECT_TRUE(site->getEnvSpatialObjects(&walls).empty());
    EXPECT_EQ(site->getTimestepOfLastEnvChange(&walls), 0u);
    site->addEnvWall(&walls, "1", "Wall", jovPosition(1, 1), jovPosition(1, 9), 1, false, true, box);
    EXPECT_NE(site->getEnvSpatialObject(&walls, "1"), nullptr);
    EXPECT_EQ(site->getTimestepOfLastEnvChange(&walls), 3u);
    site->reset();
    EXPECT_TRUE(site->getEnvSpatialObjects(&walls).empty());
}

} // namespace simulation_site_test
