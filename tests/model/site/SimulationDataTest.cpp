// The run data: sites by name, timesteps, variant numbers, transplants with
// the lineage tree, the move queue, and stored runs written and read back,
// damaged and crafted input included.

#include "SiteTestWorld.h"

#include "../organism/PopulationWorld.h"

#include "model/core/ZylModelException.h"
#include "model/param/ParameterOwnerImp.h"
#include "model/site/EnvironmentImp.h"
#include "model/site/EnvironmentLayer.h"
#include "model/site/RunFileRecords.h"
#include "model/site/SimulationData.h"
#include "model/site/SimulationSiteImp.h"
#include "model/site/ZylTree.h"
#include "model/siterule/ModelRule.h"

#include "jovTools/files/jovBinaryObject.h"
#include "jovTools/values/jovNode.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

namespace simulation_data_test {

using namespace sitetest;
using jovTools::jovBinaryObject;
using jovTools::jovPosition;
using ZylModel::Individual;
using ZylModel::IndividualImp;
using ZylModel::ModelSiteImp;
using ZylModel::SimulationData;
using ZylModel::SimulationSiteImp;
using ZylModel::SpeciesImp;
using ZylModel::Trait;

namespace {

// A model rule that keeps one number in the stored run.
class CountingModelRule : public ZylModel::ModelRule
{
public:
    CountingModelRule() : ModelRule("Counter", "Counter", nullptr) {}
    // The count goes out as a single int, the only data this rule adds to a stored run.
    // loadRuleData must read exactly that much back, or the records after it would be read from
    // the wrong place.
    bool saveRuleData(jovTools::jovStreamable *stream) override
    {
        stream->write(&count, 1);
        return true;
    }
    // A negative count makes the load fail. The crafted run with four 0xff bytes relies on this:
    // they read as -1, so the run reports a model rule data error.
    bool loadRuleData(jovTools::jovStreamable *stream) override
    {
        count = stream->readNextInt();
        return count >= 0;
    }
    int count = 0;
};

// The model is the trait list of its run's model-level values, as the
// engine's model is.
class RunModel : public SiteModel, public ZylModel::TraitOwnerImp
{
public:
    bool getTransplantToEmptySitesOnly() override { return emptyOnly; }
    bool getConstructingTree() override { return tree; }
    // Hands out the list by value, but the pointers in it still refer to rules owned by the test
    // world.
    std::vector<ZylModel::ParameterOwnerImp *> getAllSimulationModelRules() override { return rules; }

    // Tests switch this during a run to check that a transplant to an occupied site is then
    // refused.
    bool emptyOnly = false;
    // makeRun passes this to the SimulationData constructor, so a change affects only runs made
    // afterwards.
    bool tree = true;
    std::vector<ZylModel::ParameterOwnerImp *> rules;
};

// A model with sites "A" (width x 50, cell size 10), "B" and "C" (100 x 50),
// the species "Fish" with loci, a sex chromosome, a sequence and a
// "Weight", a site trait "Rain" on A, a model-level trait "Carbon" and a
// discrete grid environment "Terrain" on A.
struct RunWorld
{
    // The width changes only the rectangle of site A. The terrain grid has its own row count here
    // and a fixed 10 columns in makeRun, so width and grid can be varied separately.
    explicit RunWorld(float width = 100.0f, int terrainRows = 5)
        : a(model.addSite("A", width)), b(model.addSite("B")), c(model.addSite("C")), terrainRows(terrainRows)
    {
        parts = poptest::buildGenetics(fish);
        weight = poptest::addQuant(fish, "Weight", 1.0f);
        ZylModel::TraitCreationInfo info;
        info.traitType = ZylModel::QuantTraitType;
        info.initType = ZylModel::DefaultValueInit;
        info.name = "Rain";
        info.defaultValue = 2.0f;
        // The same info object serves both traits: type and initialisation mode carry over to
        // "Carbon", and only the name and default value are replaced before the second call.
        rain = a->TraitOwnerImp::addTrait(&info, -1);
        info.name = "Carbon";
        info.defaultValue = 3.0f;
        carbon = traits().addTrait(&info, -1);
        // "Water" is added first and so becomes state 0, the value the storage test writes into
        // grid cells and expects to read back as "Water".
        terrain.addState("Water");
        terrain.addState("Land");
        // The model keeps a plain pointer to the world's rule, so every run made from one world
        // saves from and loads into the same counter object.
        model.rules.push_back(&rule);
    }

    // Builds a run in the order its parts need: the model-level trait, then the sites, then the
    // grid on site A and the variant counter. The sites are added as C, A, B so that a test can
    // tell name order from insertion order.
    std::unique_ptr<SimulationData> makeRun()
    {
        auto run = std::make_unique<SimulationData>(&traits(), model.tree);
        // The value has to be registered before resetTraits, which gives it its starting value, 3
        // for "Carbon".
        run->addTraitValue(carbon);
        run->resetTraits();
        std::list<SpeciesImp *> species{&fish};
        std::list<ZylModel::Environment *> environments;
        for (ModelSiteImp *site : {c, a, b})
            EXPECT_NE(run->addSite(site, species, environments, ZylModel::ReflectingEdge), nullptr);
        // With 5 rows, 10 columns and cells of 10 the grid covers 100 x 50, the default size of A.
        // The loader compares row counts, so a world with 12 rows cannot take a run stored with 5.
        run->getSimulationSiteImp("A")->createGridEnvironmentLayer(&terrain, 10.0f, terrainRows, 10);
        // Randomized, with maximum 3. A run holds one counter per species name, so adding "Fish"
        // again returns false.
        run->addSpeciesVariant("Fish", true, 3);
        return run;
    }

    // Gives the trait owner side of the model, which is what SimulationData takes and where
    // "Carbon" is defined.
    ZylModel::TraitOwnerImp &traits() { return model; }

    // The site must be one of the run's names, since the lookup result is used without a check.
    // The returned pointer refers to an individual living in that site; tests do not delete it.
    Individual *add(SimulationData &run, const char *site, float x, float y, bool gamete = false)
    {
        jovPosition where(x, y);
        return run.getSimulationSiteImp(site)->createIndividual(&fish, where, gamete);
    }

    // Everything a stored individual keeps, as text.
    std::string describe(Individual *one)
    {
        // The individuals come from the run's sites, which create IndividualImp objects, so the
        // downcast holds. Loci, chromosomes and traits are looked up through this world's own fish
        // and parts, so the individual must belong to a run of the same world.
        auto *individual = static_cast<IndividualImp *>(one);
        std::ostringstream out;
        out << individual->getPosition().x << "," << individual->getPosition().y
            << (individual->isGamete() ? " gamete" : "");
        for (ZylModel::Locus *locus : fish.getAllLoci())
            out << " " << locus->getName().toCString() << "=" << individual->getGenotype(locus).toCString();
        for (ZylModel::Chromosome *chromosome : fish.getAllChromosomes()) {
            // A chromosome is written as its name, an X or Y for each copy, a colon, and the
            // alleles of both copies separated by a slash. A swap between the two copies therefore
            // changes the text.
            out << " " << chromosome->getName().toCString() << (individual->getCopy1isX(chromosome) ? "X" : "Y")
                << (individual->getCopy2isX(chromosome) ? "X" : "Y") << ":";
            for (const auto &entry : individual->getCopy1AllelesOnChromosome(chromosome))
                out << entry.first->getName().toCString() << entry.second;
            out << "/";
            for (const auto &entry : individual->getCopy2AllelesOnChromosome(chromosome))
                out << entry.first->getName().toCString() << entry.second;
        }
        const std::vector<char> bases = individual->getSequence1(parts.sequence);
        out << " S=" << std::string(bases.begin(), bases.end());
        out << " W=" << individual->getQuantTraitValue(weight);
        return out.str();
    }
    // Keeps the order of the site's list, so comparing two results also compares the order of
    // individuals. A site with no list for the species gives an empty vector.
    std::vector<std::string> describeSite(SimulationData &run, const char *site)
    {
        std::vector<std::string> out;
        if (std::list<Individual *> *individuals = run.getSimulationSiteImp(site)->getIndividuals(&fish))
            for (Individual *one : *individuals)
                out.push_back(describe(one));
        return out;
    }

    // Must stay declared before a, b and c: members are initialised in declaration order, and
    // those three are set by calling addSite on the model.
    RunModel model;
    ModelSiteImp *a;
    ModelSiteImp *b;
    ModelSiteImp *c;
    int terrainRows;
    SpeciesImp fish{"Fish"};
    poptest::SpeciesParts parts;
    Trait *weight = nullptr;
    Trait *rain = nullptr;
    Trait *carbon = nullptr;
    ZylModel::DiscreteEnvironmentImp terrain{"Terrain", ZylModel::GridLayer, 10.0f};
    // The model's rule list points here. Members are destroyed in reverse order, so the rule goes
    // before the model that lists it.
    CountingModelRule rule;
};

// Draws the given number of variant numbers and collects them in the order they came. Each update
// stores the new number as the counter's current one, which is read back under the name "Fish", so
// the run needs a counter of that name.
std::vector<int> handOut(SimulationData &run, IndividualImp *individual, int times)
{
    std::vector<int> numbers;
    for (int i = 0; i < times; ++i) {
        run.updateSpeciesVariant(individual);
        numbers.push_back(run.getSpeciesVariant("Fish")->current);
    }
    return numbers;
}

// Takes a copy and sorts it, so that a randomized cycle can be checked for its contents whatever
// order the draws produced.
std::vector<int> sortedNumbers(std::vector<int> numbers)
{
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

} // namespace

TEST(RunDataSites, SitesAreKeptByNameAndTheirTimestepsFollowTheRun)
{
    RunWorld world;
    std::unique_ptr<SimulationData> run = world.makeRun();
    // makeRun added C, A, B, yet the run lists them by name.
    std::vector<std::string> names;
    for (ZylModel::SimulationSite *site : run->getAllSimulationSites())
        names.push_back(site->getName().toCString());
    EXPECT_EQ(names, (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_FLOAT_EQ(run->getQuantTraitValue(world.carbon), 3.0f);

    // Setting the run's timestep reaches every site, not just the run's own count.
    run->setGlobalTimestep(5);
    for (ZylModel::SimulationSite *site : run->getAllSimulationSites())
        EXPECT_EQ(site->getTimestep(), 5u);
    run->incrementGlobalTimestep();
    EXPECT_EQ(run->getGlobalTimestep(), 6);

    // A rename is refused for an empty new name, for a name another site already has and for a
    // site that does not exist. None of these may disturb the rename of C that follows.
    EXPECT_FALSE(run->changeSiteName("A", ""));
    EXPECT_FALSE(run->changeSiteName("A", "B"));
    EXPECT_FALSE(run->changeSiteName("Nowhere", "D"));
    EXPECT_TRUE(run->changeSiteName("C", "D"));
    EXPECT_EQ(run->getSimulationSite("C"), nullptr);
    EXPECT_EQ(run->getSimulationSite("D")->getName(), jovString("D"));

    // One individual is enough to protect B: removal without the second argument set is refused
    // and leaves the site in place, while with it the site goes together with its contents.
    world.add(*run, "B", 5, 5);
    EXPECT_FALSE(run->removeSite("B", false));
    EXPECT_NE(run->getSimulationSite("B"), nullptr);
    EXPECT_TRUE(run->removeSite("B", true));
    EXPECT_EQ(run->getSimulationSite("B"), nullptr);
    // The model site outlives the run's site, so its link has to be cleared on removal or it would
    // point to a destroyed object.
    EXPECT_EQ(world.b->getSimulationSite(), nullptr);
    EXPECT_FALSE(run->removeSite("B", true));

    // Resetting brings every site and the run back to timestep 0 and the
    // model-level values to their start.
    run->setQuantTraitValue(world.carbon, 9.0f);
    run->resetAllSites();
    EXPECT_EQ(run->getGlobalTimestep(), 0);
    EXPECT_EQ(run->getSimulationSite("A")->getTimestep(), 0u);
    EXPECT_FLOAT_EQ(run->getQuantTraitValue(world.carbon), 3.0f);
}

TEST(RunDataVariants, NumbersAreHandedOutInCyclesFromOneThenFromZero)
{
    RunWorld world;
    std::unique_ptr<SimulationData> run = world.makeRun();
    auto *fish = static_cast<IndividualImp *>(world.add(*run, "A", 5, 5));
    // The first call fails because makeRun already gave "Fish" a counter, the second because a
    // maximum may not be negative.
    EXPECT_FALSE(run->addSpeciesVariant("Fish", false, 3));
    EXPECT_FALSE(run->addSpeciesVariant("Frog", false, -1));

    // Randomized, maximum 3: 1 to 3 first, then 0 to 3, each once a cycle.
    EXPECT_EQ(sortedNumbers(handOut(*run, fish, 3)), (std::vector<int>{1, 2, 3}));
    // The first cycle took 1, 2 and 3, so this one starts from a refilled pool that now includes 0
    // and has four numbers.
    EXPECT_EQ(sortedNumbers(handOut(*run, fish, 4)), (std::vector<int>{0, 1, 2, 3}));
    {
        // The k-th number left in the pool is taken, k from the draw.
        SimulationData scripted(&world.traits(), false);
        // Pool 1, 2, 3 with draw 0.9: 0.9 x 3 = 2.7, so index 2 takes the 3. The two draws of 0
        // then take the front of what is left, first 1 and then 2.
        scripted.addSpeciesVariant("Fish", true, 3);
        poptest::DrawScript draws({0.9f, 0.0f, 0.0f});
        EXPECT_EQ(handOut(scripted, fish, 3), (std::vector<int>{3, 1, 2}));
    }

    // Without randomizing, the numbers count upward: 1, 2, 3 ends the first cycle, and the next
    // begins at 0. The counter belongs to this object, so the numbers already taken from run do
    // not matter, although the individual comes from there.
    SimulationData inOrder(&world.traits(), false);
    ASSERT_TRUE(inOrder.addSpeciesVariant("Fish", false, 3));
    EXPECT_EQ(handOut(inOrder, fish, 5), (std::vector<int>{1, 2, 3, 0, 1}));

    // With maximum 0 there is no number from 1 upward to start with, so even the first cycle gives
    // 0.
    SimulationData single(&world.traits(), false);
    ASSERT_TRUE(single.addSpeciesVariant("Fish", true, 0));
    EXPECT_EQ(handOut(single, fish, 3), (std::vector<int>{0, 0, 0}));

    // Removing the species forgets its counter and its individuals.
    EXPECT_TRUE(run->removeSpecies(&world.fish));
    // This comes last because the individual used for all the counters above lives in run and is
    // removed with its species.
    EXPECT_FALSE(run->hasSpeciesVariant("Fish"));
    EXPECT_TRUE(run->getSimulationSite("A")->isEmpty());
}

TEST(RunDataTransplants, IndividualsMoveAndTheTreeRecordsSplitsAndMigrations)
{
    RunWorld world;
    std::unique_ptr<SimulationData> run = world.makeRun();
    SimulationSiteImp *a = run->getSimulationSiteImp("A");
    SimulationSiteImp *b = run->getSimulationSiteImp("B");
    SimulationSiteImp *c = run->getSimulationSiteImp("C");
    Individual *first = world.add(*run, "A", 5, 5);
    Individual *second = world.add(*run, "A", 6, 6);
    // The tree starts with a single leaf, named after site A, where both individuals are.
    run->setTreeRoot();
    ASSERT_NE(run->getTreeRoot(), nullptr);
    EXPECT_EQ(run->getTree()->getLeafNames(), (std::vector<jovString>{"A"}));

    // Part of A moves to B: A's leaf splits into A and B.
    std::vector<Individual *> one{first};
    // Only one of A's two individuals is moved. A stays occupied, which is why its leaf splits
    // instead of passing on to B.
    run->setGlobalTimestep(4);
    EXPECT_TRUE(run->transplantIndividuals(&world.model, a, b, one));
    EXPECT_EQ(b->getPopSize(&world.fish), 1);
    EXPECT_EQ(a->getPopSize(&world.fish), 1);
    EXPECT_TRUE(b->getLandscapeBounds().contains(first->getPosition()));
    EXPECT_EQ(run->getTree()->getLeafNames(), (std::vector<jovString>{"A", "B"}));

    // To empty sites only: B is not empty, nothing moves.
    world.model.emptyOnly = true;
    // B still holds the first individual, so it counts as occupied and the whole request is turned
    // down.
    std::vector<Individual *> rest{second};
    EXPECT_FALSE(run->transplantIndividuals(&world.model, a, b, rest));
    EXPECT_EQ(a->getPopSize(&world.fish), 1);
    world.model.emptyOnly = false;

    // A drop point outside C is refused; inside, the individual lands there
    // and, A now empty, A's leaf continues as C.
    EXPECT_FALSE(run->transplantIndividuals(&world.model, a, c, rest, jovPosition(150, 5), jovPosition()));
    // C is 100 wide, so x = 150 lies outside it. The refusal must leave A's last individual where
    // it was, because the next call moves that same one.
    EXPECT_EQ(a->getPopSize(&world.fish), 1);
    EXPECT_TRUE(run->transplantIndividuals(&world.model, a, c, rest, jovPosition(42, 17), jovPosition()));
    EXPECT_EQ(second->getPosition(), jovPosition(42, 17));
    EXPECT_EQ(c->getPopSize(&world.fish), 1);
    EXPECT_EQ(run->getTree()->getLeafNames(), (std::vector<jovString>{"B", "C"}));

    // After a step B empties: its leaf stops; C grows on.
    b->deleteAllIndividuals();
    run->setGlobalTimestep(9);
    // The leaves take the run's current timestep, so it has to be set before this call; C's leaf
    // then reads 9.
    run->updateTreeLeaves();
    EXPECT_EQ(run->getTree()->getLeafNames(), (std::vector<jovString>{"C"}));
    EXPECT_EQ(run->getTree()->getLeaf("C")->intAttributes["timestep"], 9);
    // A marker needs a current leaf. C has one, while B's was dropped in the update above.
    EXPECT_TRUE(run->addMarkerToTree("C", "dry season"));
    EXPECT_FALSE(run->addMarkerToTree("B", "gone"));

    // Queued moves are records the run owns.
    run->moveIndividualBetweenSites(static_cast<IndividualImp *>(second), c, a);
    ASSERT_EQ(run->getMovingIndividuals().size(), 1u);
    EXPECT_EQ(run->getMovingIndividuals()[0]->to, a);
    run->clearMovingIndividuals();
    EXPECT_TRUE(run->getMovingIndividuals().empty());
    // Queued again and left there, so the run is also destroyed with a record still in its queue.
    run->moveIndividualBetweenSites(static_cast<IndividualImp *>(second), c, a);
}

TEST(RunDataStorage, AStoredRunIsRestoredWhole)
{
    RunWorld world;
    std::vector<std::string> before;
    // Declared outside the block so that the stored bytes outlive the run that wrote them.
    jovBinaryObject stored("run");
    {
        std::unique_ptr<SimulationData> run = world.makeRun();
        for (int i = 0; i < 4; ++i) {
            // Positions run from (5, 7.5) to (65, 10.5) and weights from 0 to 4.5, so each
            // individual has its own text and a mix-up in order would show.
            Individual *individual = world.add(*run, "A", 5.0f + 20.0f * float(i), 7.5f + float(i));
            static_cast<IndividualImp *>(individual)->setQuantTraitValue(world.weight, 1.5f * float(i));
        }
        world.add(*run, "A", 50, 25, true);
        world.add(*run, "B", 1, 1);
        run->getSimulationSiteImp("A")->setQuantTraitValue(world.rain, 12.5f);
        run->setQuantTraitValue(world.carbon, 42.0f);
        // The last argument decides whether the cell's initial value is set as well. Here it is
        // not, so the initial value stays -1 after the load; in the next call it is, and both
        // values are "Water".
        run->getSimulationSiteImp("A")->setEnvValueAtRowCol(&world.terrain, 2, 3, 0, false);
        run->getSimulationSiteImp("A")->setEnvValueAtRowCol(&world.terrain, 4, 9, 0, true);
        // Uses up one of the numbers 1 to 3, so the stored pool must come back with two left.
        run->updateSpeciesVariant(static_cast<IndividualImp *>(world.add(*run, "C", 9, 9)));
        // B and C are occupied too, but the tree still begins with the one leaf A, which the
        // restored run has to show.
        run->setTreeRoot();
        run->setGlobalTimestep(17);
        world.rule.count = 23;
        // Taken as text while the run is alive, since its individuals are gone by the time of the
        // comparison.
        before = world.describeSite(*run, "A");
        ASSERT_EQ(before.size(), 5u);
        ASSERT_TRUE(run->storeSimData(&stored));
    }
    // The rule object is shared by both runs, so it is cleared here; the 23 found later can then
    // only have come from the stored data.
    world.rule.count = 0;
    std::unique_ptr<SimulationData> restored = world.makeRun();
    std::vector<jovString> errors;
    ASSERT_TRUE(restored->loadStoredSimulationData(&stored, &world.model, &errors));
    EXPECT_TRUE(errors.empty());

    EXPECT_EQ(world.describeSite(*restored, "A"), before);
    EXPECT_EQ(restored->getSimulationSiteImp("B")->getPopSize(&world.fish), 1);
    EXPECT_EQ(restored->getGlobalTimestep(), 17);
    EXPECT_EQ(restored->getSimulationSite("A")->getTimestep(), 17u);
    EXPECT_FLOAT_EQ(restored->getSimulationSiteImp("A")->getQuantTraitValue(world.rain), 12.5f);
    EXPECT_FLOAT_EQ(restored->getQuantTraitValue(world.carbon), 42.0f);
    SimulationSiteImp *a = restored->getSimulationSiteImp("A");
    EXPECT_EQ(a->getDiscreteEnvironmentValueAtRowCol(&world.terrain, 2, 3), jovString("Water"));
    EXPECT_EQ(a->getDiscreteEnvironmentValueAtRowCol(&world.terrain, 4, 9), jovString("Water"));
    auto *layer = static_cast<ZylModel::DiscreteGridEnvLayer *>(a->getGridEnvLayer(&world.terrain));
    EXPECT_EQ(layer->getInitialValueAtRowCol(2, 3), -1);
    EXPECT_EQ(layer->getInitialValueAtRowCol(4, 9), world.terrain.getReverseState("Water"));
    const ZylModel::SpeciesVariantInfo *variant = restored->getSpeciesVariant("Fish");
    ASSERT_NE(variant, nullptr);
    EXPECT_EQ(variant->pool.size(), 2u);
    EXPECT_EQ(world.rule.count, 23);
    EXPECT_EQ(restored->getTree()->getLeafNames(), (std::vector<jovString>{"A"}));
    // The stored numbers are forgotten once the load is done.
    EXPECT_EQ(a->getLoadedIndividual(1), nullptr);

    // Grid of 5 rows stored, 12 rows here: the site fails by name.
    RunWorld taller(100.0f, 12);
    std::unique_ptr<SimulationData> mismatch = taller.makeRun();
    errors.clear();
    EXPECT_FALSE(mismatch->loadStoredSimulationData(&stored, &taller.model, &errors));
    EXPECT_EQ(errors, (std::vector<jovString>{"Error loading simulation data simulation site A"}));
}

TEST(RunDataStorage, IndividualsOutsideTheSiteAreSkippedInStep)
{
    RunWorld world;
    jovBinaryObject stored("run");
    {
        std::unique_ptr<SimulationData> run = world.makeRun();
        world.add(*run, "A", 5, 5);
        world.add(*run, "A", 80, 5);
        // Stored after the individual at x = 80, which the narrower site will reject. It arrives
        // intact only if the rejected record was read to its end.
        world.add(*run, "A", 20, 40, true);
        ASSERT_TRUE(run->storeSimData(&stored));
    }
    // At width 60, the individual at x = 80 falls outside A while those at 5 and 20 stay inside.
    RunWorld narrow(60.0f);
    // Same grid size as stored, so only the rectangle differs.
    narrow.terrainRows = 5;
    std::unique_ptr<SimulationData> restored = narrow.makeRun();
    std::vector<jovString> errors;
    // The stored grid has 10 columns, the narrow one too (made by hand).
    ASSERT_TRUE(restored->loadStoredSimulationData(&stored, &narrow.model, &errors)) << errors.size();
    std::vector<std::string> positions;
    for (Individual *one : *restored->getSimulationSiteImp("A")->getIndividuals(&narrow.fish)) {
        std::ostringstream out;
        out << one->getPosition().x << "," << one->getPosition().y << (one->isGamete() ? "g" : "");
        positions.push_back(out.str());
    }
    // Two of three remain, in stored order and with the gamete mark on the right one. The skipped
    // individual does not make the load fail.
    EXPECT_EQ(positions, (std::vector<std::string>{"5,5", "20,40g"}));
}

TEST(RunDataStorage, DamagedAndCraftedRunsFailWithTheirMessage)
{
    RunWorld world;
    jovBinaryObject stored("run");
    {
        std::unique_ptr<SimulationData> run = world.makeRun();
        world.add(*run, "A", 5, 5);
        world.add(*run, "A", 50, 25, true);
        run->setTreeRoot();
        ASSERT_TRUE(run->storeSimData(&stored));
    }
    // The buffer has to be loaded before its length and bytes can be read. The bytes are copied
    // out once so that shortened versions can be built from them.
    ASSERT_TRUE(stored.loadInputBuffer());
    const int whole = stored.getBufferLength();
    std::string bytes;
    for (int i = 0; i < whole; ++i)
        bytes.push_back(stored.readNextChar());

    // Every truncation fails, and nothing is read past the end.
    for (int cut = 0; cut < whole; cut += 3) {
        jovBinaryObject part("part");
        if (cut > 0)
            part.write(bytes.data(), cut);
        // A new run for each cut, because a failed load may already have changed part of the run
        // it was given.
        std::unique_ptr<SimulationData> run = world.makeRun();
        std::vector<jovString> errors;
        EXPECT_FALSE(run->loadStoredSimulationData(&part, &world.model, &errors)) << "cut at " << cut;
    }

    // Crafted records after a timestep of 0.
    struct Crafted
    {
        // Names the case in the output when a check fails; body holds the records between the
        // timestep and the closing "E", and message is the one error expected.
        const char *what;
        std::string body;
        const char *message;
    };
    // Stored names end with a zero byte. It is added explicitly, because building a std::string
    // from a C string drops the terminator.
    auto text = [](const char *s) { return std::string(s) + std::string(1, '\0'); };
    // Integers are stored with the high byte first, so these bytes read as 2147483647, the largest
    // 32-bit int. A count this big must be rejected against the data left rather than used to
    // allocate.
    const std::string huge("\x7f\xff\xff\xff", 4);
    // In a variant record the name is followed by 4 bytes, the 4-byte maximum, 2 more bytes and
    // the pool count. Ten zero bytes therefore put the huge number in the count, while four zeros
    // put it in the maximum and the six after it leave the pool empty.
    const Crafted crafted[] = {
        {"unknown site", "s" + text("Nowhere"), "Error reading simulation data model site Nowhere"},
        {"unknown variant", "v" + text("Bird"), "Error loading simulation data variant info"},
        {"unknown model trait", "t" + text("Nothing"), "Error loading simulation data trait value"},
        {"variant pool beyond the data",
         "v" + text("Fish") + std::string(10, '\0') + huge,
         "Error loading simulation data variant info"},
        {"variant maximum no species uses",
         "v" + text("Fish") + std::string(4, '\0') + huge + std::string(6, '\0'),
         "Error loading simulation data variant info"},
        {"individual count beyond the data", "s" + text("A") + "i" + text("Fish") + huge,
         "Error loading simulation data simulation site A"},
        {"unknown species", "s" + text("A") + "i" + text("Bird") + std::string(4, '\0') + "e",
         "Error loading simulation data simulation site A"},
        {"model rule data refused", "m" + std::string("\xff\xff\xff\xff", 4),
         "Error loading simulation data model rule data"},
    };
    for (const Crafted &c : crafted) {
        jovBinaryObject run("crafted");
        // Four zero bytes give timestep 0 and "E" ends the run, so the body is the only thing that
        // can fail. The length constructor is needed because a literal of zero bytes would be
        // taken as an empty string.
        const std::string all = std::string(4, '\0') + c.body + "E";
        run.write(all.data(), int(all.size()));
        std::unique_ptr<SimulationData> data = world.makeRun();
        std::vector<jovString> errors;
        EXPECT_FALSE(data->loadStoredSimulationData(&run, &world.model, &errors)) << c.what;
        // The list must hold exactly this one message, so a second error reported for the same
        // fault would fail the test too.
        EXPECT_EQ(errors, (std::vector<jovString>{c.message})) << c.what;
    }

    // Stray bytes between records are passed over.
    jovBinaryObject stray("stray");
    // Timestep 5, two stray bytes, then site B with one stray byte, its own timestep 7 and the end
    // marks of site and run. An "m" inside a site carries the timestep, whereas at run level it
    // opens the model rule data. The "e" is a separate literal because "\x07e" would be read as
    // one hex escape.
    const std::string strayRun = std::string("\0\0\0\x05", 4) + "?!" + "s" + text("B") + "#m" +
                                 std::string("\0\0\0\x07", 4) + "e" + "E";
    stray.write(strayRun.data(), int(strayRun.size()));
    std::unique_ptr<SimulationData> data = world.makeRun();
    std::vector<jovString> errors;
    EXPECT_TRUE(data->loadStoredSimulationData(&stray, &world.model, &errors));
    EXPECT_EQ(data->getGlobalTimestep(), 5);
    EXPECT_EQ(data->getSimulationSite("B")->getTimestep(), 7u);

    // A file that is not there.
    EXPECT_FALSE(data->loadSimulationData("/nonexistent/run.bin", &world.model, &errors));
    EXPECT_EQ(errors.back(), jovString("Run file not found: /nonexistent/run.bin"));
}

} // namespace simulation_data_test
