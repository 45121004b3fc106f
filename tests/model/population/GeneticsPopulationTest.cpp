// Genetics and life-cycle population rules: the variant spreader's search,
// comparing and culling passes.

#include "RuleWorld.h"

#include "model/organism/AlleleImp.h"
#include "model/organism/AlleleToQuantTraitMap.h"
#include "model/organism/LocusImp.h"
#include "model/organism/SequenceImp.h"
#include "model/population/GeneticsPopulationRules.h"
#include "model/population/PopulationRule.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace genetics_population_test {

namespace {

using namespace ruleworld;

// Fish carry a copied Size, a Colour and a four-base sequence, which between them feed the
// spreader, cloning, killing and mutation rules tested below. The tests set sizes by hand and
// recognise offspring by them afterwards.
struct GeneticsPopRules : testing::Test
{
    GeneticsPopRules()
    {
        fish = world.addSpecies("Fish");
        // Copies and clones keep their parent's size.
        TraitCreationInfo info;
        info.name = "Size";
        info.traitType = QuantTraitType;
        info.initType = DefaultValueInit;
        info.defaultValue = 1.0f;
        info.copyParentValue = true;
        size = fish->addTrait(&info, -1);
        colour = addDiscreteTrait(*fish, "Colour", {"Red", "Blue"}, "Red");
        TraitCreationInfo deathInfo;
        deathInfo.name = "Deaths";
        deathInfo.traitType = QuantTraitType;
        deathInfo.initType = DefaultValueInit;
        // Starts at 99 so that a rule recording 0 deaths can be told from one that records
        // nothing.
        deathInfo.defaultValue = 99.0f;
        deaths = world.site->addTrait(&deathInfo, -1);
        std::vector<char> initial = {'A', 'C', 'G', 'T'};
        fish->addSequence("Seq", 4, NoMutation, 0.0f, nullptr, &initial, false);
        world.start();
    }
    // Besides a null rule, a reported error fails here too. The error list belongs to the fixture
    // and is not cleared, so a message from one load would also fail later loads in the same test.
    std::unique_ptr<PopulationRule> load(const char *name, const std::string &parameters)
    {
        std::unique_ptr<jovXMLElement> element = parse(std::string("<PopulationRule><RuleName>") + name +
                                                       "</RuleName>" + parameters + "</PopulationRule>");
        std::unique_ptr<PopulationRule> rule(
            PopulationRule::makePopulationRule(element.get(), fish, &world.model, links, &errors));
        EXPECT_TRUE(rule) << name;
        EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors[0].toCString());
        return rule;
    }
    // Places the fish 10 apart along y = 25, starting at x = 10. They are added in the order of
    // the sizes given, which the tests with scripted draws rely on.
    void addFish(std::initializer_list<float> sizes)
    {
        float x = 10.0f;
        for (float value : sizes) {
            world.add(fish, x, 25.0f)->setQuantTraitValue(size, value);
            x += 10.0f;
        }
    }
    // Compares floats exactly, which works because the sizes counted are set or copied, not
    // calculated.
    int countOfSize(float value)
    {
        int n = 0;
        for (Individual *one : *world.running->getIndividuals(fish))
            if (one->getQuantTraitValue(size) == value)
                ++n;
        return n;
    }
    // Tells the spreader which trait makes a variant. The parameter holds pointers to species and
    // trait, so it is set after loading; a spreader loaded without this call has nothing to
    // compare.
    void compareSize(PopulationRule *rule)
    {
        SpeciesTraitVector traits;
        traits.species = fish;
        traits.traits.push_back(size);
        static_cast<SpeciesTraitVectorParameter *>(rule->getParameter("Traits to compare"))
            ->setSpeciesTraits(traits);
    }
    // The timestep must be set before the run, since the spreader decides by it whether this is a
    // search step.
    void step(PopulationRule *rule, unsigned int timestep)
    {
        world.running->setTimestep(timestep);
        rule->doRule(world.site.get());
    }

    World world;
    SpeciesImp *fish = nullptr;
    Trait *size = nullptr;
    Trait *colour = nullptr;
    Trait *deaths = nullptr;
    std::vector<TempLinkedParamValue> links;
    std::vector<jovString> errors;
};

// Copying the parents' values is switched on because the tests count clones by size. The traits to
// compare are not part of this text and need compareSize().
std::string spreaderParameters(int target, int period)
{
    return parameterXml("Target population size", std::to_string(target).c_str()) +
           parameterXml("Search period", std::to_string(period).c_str()) +
           parameterXml("Copy parent trait values", "true") + parameterXml("Offspring distance", "2");
}

TEST_F(GeneticsPopRules, SpreaderBelowTargetClonesEveryoneAndCullsBackOutsideSearchSteps)
{
    addFish({1.0f, 1.0f, 3.0f});
    std::unique_ptr<PopulationRule> rule = load("Trait Spreader", spreaderParameters(5, 5));
    compareSize(rule.get());
    // Checks that the rule name leads to this class; the later spreader tests use a static_cast.
    auto *spreader = dynamic_cast<TraitSpreaderPopRule *>(rule.get());
    ASSERT_TRUE(spreader);
    // Step 3 is no search step: 3 parents give 6 clones, culled back to 5.
    step(rule.get(), 3);
    EXPECT_EQ(world.count(fish), 5);
    // The fish of size 3 differs from the reference, yet the search goes on, because step 3 is not
    // a multiple of the period 5.
    EXPECT_TRUE(spreader->isSearching());
    ASSERT_TRUE(spreader->getReference());
    EXPECT_EQ(spreader->getReference()->getQuantTraitValue(size), 1.0f) << "the first individual met";
}

TEST_F(GeneticsPopRules, SpreaderFindsAVariantAtASearchStepAndSparesItWhileComparing)
{
    addFish({1.0f, 3.0f, 1.0f, 1.0f, 1.0f, 1.0f});
    std::unique_ptr<PopulationRule> rule = load("Trait Spreader", spreaderParameters(6, 1));
    compareSize(rule.get());
    auto *spreader = static_cast<TraitSpreaderPopRule *>(rule.get());
    // At the target nobody is cloned but the variant, which gets 2 clones.
    step(rule.get(), 0);
    // Finding the variant ends the search, and the reference is now a fish of size 3.
    EXPECT_FALSE(spreader->isSearching());
    EXPECT_EQ(spreader->getReference()->getQuantTraitValue(size), 3.0f);
    EXPECT_EQ(world.count(fish), 6);
    // The five others and the variant's 2 clones make 7, one above the target of 6. The cull may
    // take one of those clones, so 1 or 2 fish of size 3 are left, and the next step is checked
    // against the number found.
    const int variants = countOfSize(3.0f);
    ASSERT_GE(variants, 1);
    ASSERT_LE(variants, 2);
    // Comparing: variants get 2 clones, others 1; the excess is below the
    // non-matching clones made, so only non-matching individuals die.
    step(rule.get(), 1);
    EXPECT_EQ(world.count(fish), 6);
    // With 1 variant, 2 + 5 = 7 clones lose 1; with 2 variants, 4 + 4 = 8 clones lose 2. Either
    // way the loss falls on size 1, so the variants double while the total stays 6.
    EXPECT_EQ(countOfSize(3.0f), 2 * variants);
    EXPECT_FALSE(spreader->isSearching());

    // Resetting drops the reference and puts the rule back to searching, so a new run does not
    // start with a variant found in an earlier one.
    rule->resetRule();
    EXPECT_FALSE(spreader->getReference());
    EXPECT_TRUE(spreader->isSearching());
}

TEST_F(GeneticsPopRules, SpreaderWithSearchPeriodZeroOrNoTraitsNeverFindsAVariant)
{
    addFish({1.0f, 3.0f});
    // Two reasons for finding nothing, each on its own: period 0 with a trait to compare, then
    // period 1 with no traits. The population carries over from the first pass to the second,
    // while the rule is loaded anew.
    for (int period : {0, 1}) {
        std::unique_ptr<PopulationRule> rule = load("Trait Spreader", spreaderParameters(2, period));
        if (period == 0)
            compareSize(rule.get());
        auto *spreader = static_cast<TraitSpreaderPopRule *>(rule.get());
        // Begins at step 0, which is a search step for period 1 in the test above, so period 0 is
        // tried there as well.
        for (unsigned int t = 0; t < 4; ++t)
            step(rule.get(), t);
        EXPECT_TRUE(spreader->isSearching()) << period;
        EXPECT_EQ(world.count(fish), 2) << period;
    }
}

TEST_F(GeneticsPopRules, CloneByFitnessDrawsParentsInProportionAndReplacesTheGeneration)
{
    // Fitness values 1, 1 and 2 add up to 4, which gives the running shares 0.25, 0.5 and 1 used
    // below.
    addFish({1.0f, 1.0f, 2.0f});
    std::unique_ptr<PopulationRule> rule =
        load("Clone By Fitness", parameterXml("Copy parent trait values", "true") +
                                     parameterXml("Offspring distance", "0"));
    setSpeciesTrait(rule.get(), "Fitness trait", fish, size);
    {
        // Shares 0.25, 0.5, 1: draws 0.2, 0.7, 0.4 pick the first, third, second.
        ScriptedDraws draws({0.2f, 0.5f, 0.7f, 0.5f, 0.4f, 0.5f});
        // Two draws go to each clone, the first of them picking the parent: 0.2 is within 0.25,
        // 0.7 is past 0.5, and 0.4 lies between the two. The copied sizes are therefore 1, 2 and
        // 1.
        rule->doRule(world.site.get());
    }
    // As many clones as there were parents, and the parents are gone; otherwise the count would be
    // 6.
    EXPECT_EQ(world.count(fish), 3);
    EXPECT_EQ(countOfSize(2.0f), 1);
    EXPECT_EQ(countOfSize(1.0f), 2);

    // All fitness 0: no clone, the old generation dies all the same.
    for (Individual *one : *world.running->getIndividuals(fish))
        static_cast<IndividualImp *>(one)->setQuantTraitValue(size, 0.0f);
    // The fitness total is 0, so there are no shares to pick a parent by.
    rule->doRule(world.site.get());
    EXPECT_EQ(world.count(fish), 0);

    // Without a fitness trait nothing happens.
    addFish({1.0f, 2.0f});
    setSpeciesTrait(rule.get(), "Fitness trait", fish, nullptr);
    rule->doRule(world.site.get());
    EXPECT_EQ(world.count(fish), 2);
}

TEST_F(GeneticsPopRules, KillByDiscreteTraitKillsTheStateExactlyAndRecordsTheRunsDeaths)
{
    addFish({1.0f, 2.0f, 3.0f, 4.0f});
    // Alternates the colours beginning with Red, so the first and third fish are Red and the other
    // two Blue.
    int k = 0;
    for (Individual *one : *world.running->getIndividuals(fish))
        static_cast<IndividualImp *>(one)->setDiscreteTraitValue(colour, k++ % 2 ? "Blue" : "Red");
    std::unique_ptr<PopulationRule> rule = load("Kill By Discrete Trait", parameterXml("Trait value", "red"));
    setSpeciesTrait(rule.get(), "Fitness trait", fish, colour);
    // The record parameter takes a site and trait together. It is given the site object, while the
    // recorded number is read from the running site.
    SiteTrait record;
    record.site = world.site.get();
    record.trait = deaths;
    static_cast<SiteTraitParameter *>(rule->getParameter("Record deaths trait"))->setPair(record);
    rule->doRule(world.site.get());
    EXPECT_EQ(world.count(fish), 4) << "case matters";
    // A run that kills nobody still writes its count, over the 99 the trait started with.
    EXPECT_EQ(world.running->getQuantTraitValue(deaths), 0.0f);
    static_cast<StringParameter *>(rule->getParameter("Trait value"))->setString("Red");
    rule->doRule(world.site.get());
    EXPECT_EQ(world.count(fish), 2);
    // The two Red fish killed in this run.
    EXPECT_EQ(world.running->getQuantTraitValue(deaths), 2.0f);
    for (Individual *one : *world.running->getIndividuals(fish))
        EXPECT_EQ(one->getDiscreteTraitValue(colour), jovString("Blue"));
}

TEST_F(GeneticsPopRules, SequenceMutationChangesOneBaseAndScalesTheFitness)
{
    // The choice text becomes a signed fraction that is added to 1 when the fitness is scaled.
    // Text without a sign gives 0, which leaves the fitness as it is.
    EXPECT_FLOAT_EQ(SequenceMutationPopRule::getFitnessMultiplier("+10%"), 0.1f);
    EXPECT_FLOAT_EQ(SequenceMutationPopRule::getFitnessMultiplier("-20%"), -0.2f);
    EXPECT_EQ(SequenceMutationPopRule::getFitnessMultiplier("10%"), 0.0f);
    addFish({2.0f, 2.0f});
    Sequence *sequence = fish->getSequence("Seq");
    // Pointers kept in list order, so the same two fish can be looked at again after the run.
    std::vector<Individual *> both(world.running->getIndividuals(fish)->begin(),
                                   world.running->getIndividuals(fish)->end());
    // The second fish gets an empty sequence, which leaves nothing to mutate even at probability
    // 1.
    static_cast<IndividualImp *>(both[1])->setSequence1(sequence, {});
    std::unique_ptr<PopulationRule> rule =
        load("Sequence Mutation", parameterXml("Sequence name", "Seq") + parameterXml("Mutant probability", "1") +
                                      parameterXml("Fitness multiplier choice", "+10%"));
    setSpeciesTrait(rule.get(), "Fitness trait", fish, size);
    rule->doRule(world.site.get());
    const std::vector<char> after = both[0]->getSequence1(sequence);
    ASSERT_EQ(after.size(), 4u);
    int changed = 0;
    // Counts the places that differ from the starting bases. A result of exactly 1 also means that
    // the new base is a different letter, since drawing the old one again would count 0.
    for (size_t i = 0; i < 4; ++i)
        changed += after[i] != "ACGT"[i];
    EXPECT_EQ(changed, 1);
    // 2 x (1 + 0.1) = 2.2. The fish with the empty sequence keeps its 2, because the fitness
    // changes only along with a mutation.
    EXPECT_FLOAT_EQ(both[0]->getQuantTraitValue(size), 2.2f);
    EXPECT_TRUE(both[1]->getSequence1(sequence).empty()) << "an empty copy is left alone";
    EXPECT_FLOAT_EQ(both[1]->getQuantTraitValue(size), 2.0f);
}

TEST_F(GeneticsPopRules, TraitMutationDrawsNewValuesFromTheRange)
{
    addFish({1.0f, 1.0f, 1.0f});
    // The minimum is above the maximum and the rule uses the two as given: a new value is 5 + r x
    // (2 - 5), which falls from 5 towards 2 as r grows.
    std::unique_ptr<PopulationRule> rule =
        load("Trait Mutation", parameterXml("Mutant probability", "0.5") + parameterXml("Minimum value", "5") +
                                   parameterXml("Maximum value", "2"));
    setSpeciesTrait(rule.get(), "Trait", fish, size);
    {
        // Mutants where 0.5 >= u: the first (r 0.5 gives 3.5) and third (r 0 gives 5).
        ScriptedDraws draws({0.2f, 0.5f, 0.9f, 0.5f, 0.0f});
        // A mutant uses two draws and a fish that stays as it is uses one: 0.2 and 0.5 for the
        // first, 0.9 for the second, 0.5 and 0.0 for the third. The third shows that a draw equal
        // to the probability still mutates.
        rule->doRule(world.site.get());
    }
    std::vector<float> values;
    for (Individual *one : *world.running->getIndividuals(fish))
        values.push_back(one->getQuantTraitValue(size));
    EXPECT_EQ(values, (std::vector<float>{3.5f, 1.0f, 5.0f}));
}

// ---- sequences and selection ----

std::vector<char> basesOf(const char *text)
{
    // The length leaves out the terminating zero, so "ACGT" gives four bases and not five.
    return std::vector<char>(text, text + std::char_traits<char>::length(text));
}

// A Bug has one sequence and a Base trait whose states are the four letters, so a base read from
// the sequence can be stored as a trait value.
struct SequencePopRules : testing::Test
{
    SequencePopRules()
    {
        bug = world.addSpecies("Bug");
        std::vector<char> initial = basesOf("ACGT");
        EXPECT_TRUE(bug->addSequence("Seq", 4, NoMutation, 0.0f, nullptr, &initial, false));
        base = addDiscreteTrait(*bug, "Base", {"A", "C", "G", "T"}, "A");
        world.start();
    }
    // Errors are collected but not checked here; only a null rule fails.
    std::unique_ptr<PopulationRule> load(const char *name, const std::string &parameters)
    {
        std::unique_ptr<jovXMLElement> element = parse(std::string("<PopulationRule><RuleName>") + name +
                                                       "</RuleName>" + parameters + "</PopulationRule>");
        std::unique_ptr<PopulationRule> rule(
            PopulationRule::makePopulationRule(element.get(), bug, &world.model, links, &errors));
        EXPECT_TRUE(rule) << name;
        return rule;
    }
    // Replaces the initial ACGT by the bases given. The y is fixed at 25, so places differ in x
    // only.
    IndividualImp *add(float x, const char *bases)
    {
        IndividualImp *one = world.add(bug, x, 25.0f);
        one->setSequence1(bug->getSequence("Seq"), basesOf(bases));
        return one;
    }
    std::string sequenceOf(Individual *one)
    {
        std::vector<char> bases = one->getSequence1("Seq");
        return std::string(bases.begin(), bases.end());
    }

    World world;
    SpeciesImp *bug = nullptr;
    Trait *base = nullptr;
    std::vector<TempLinkedParamValue> links;
    std::vector<jovString> errors;
};

TEST_F(SequencePopRules, RedistributedSequencesComeFromTheOldGenerationWithItsPlaces)
{
    // Each sequence stands at its own x, so sequence and place can be traced to the same parent. A
    // map is walked in key order, which makes AAAA the first bug, CCCC the second and GGGG the
    // third.
    std::map<std::string, float> oldPlace = {{"AAAA", 20.0f}, {"CCCC", 50.0f}, {"GGGG", 80.0f}};
    for (const auto &entry : oldPlace)
        add(entry.second, entry.first.c_str());
    std::unique_ptr<PopulationRule> rule = load("Generation Redistribute Sequence",
                                                parameterXml("Sequence name", "Seq") +
                                                    parameterXml("Offspring distance", "0"));
    ScriptedDraws draws({0.9f, 0.5f, 0.9f, 0.5f, 0.1f, 0.5f});
    // Two draws go to each bug, the first picking a parent from three equal shares: 0.9 falls in
    // the last third, 0.1 in the first. The last bug draws the first one, whose own sequence
    // becomes GGGG in the same run; getting AAAA shows that sequences are read from the old
    // generation.
    rule->doRule(world.site.get());
    // Parents drawn: the third, the third, the first; distance 0 puts each on its parent's old place.
    std::vector<std::string> got;
    for (Individual *one : *world.running->getIndividuals(bug)) {
        got.push_back(sequenceOf(one));
        EXPECT_EQ(one->getPosition().x, oldPlace[got.back()]) << got.back();
    }
    EXPECT_EQ(got, (std::vector<std::string>{"GGGG", "GGGG", "AAAA"}));
    EXPECT_EQ(world.count(bug), 3);

    // A single individual keeps its sequence and moves the offspring distance.
    for (Individual *one : std::vector<Individual *>(world.running->getIndividuals(bug)->begin(),
                                                      world.running->getIndividuals(bug)->end()))
        world.running->deleteIndividual(one);
    IndividualImp *alone = add(50.0f, "ACGT");
    static_cast<FloatParameter *>(rule->getParameter("Offspring distance"))->setFloat(3.0f);
    rule->doRule(world.site.get());
    EXPECT_EQ(sequenceOf(alone), "ACGT");
    // The distance moved is fixed but not the direction, so the check measures how far the bug is
    // from its old place, with a small tolerance for rounding.
    EXPECT_NEAR(alone->getPosition().getDistanceTo(jovPosition(50.0f, 25.0f)), 3.0f, 1e-4);
}

TEST_F(SequencePopRules, NucleotideSelectCopiesOneBaseIntoTheTraitOnlyForAValidIndex)
{
    IndividualImp *one = add(20.0f, "ACGT");
    IndividualImp *two = add(40.0f, "TTCA");
    struct Case
    {
        const char *index;
        const char *first, *second;
    } cases[] = {{"2", "G", "C"}, {"0", "A", "T"}, {"4", "A", "T"}, {"-1", "A", "T"}, {"3", "T", "A"}};
    // The cases share two bugs and their order matters: index 0 sets A and T, and the invalid 4
    // and -1 must then leave exactly those. Indexes count from 0, so 2 reads G from ACGT and C
    // from TTCA, and 3 is the last valid one.
    for (const Case &c : cases) {
        std::unique_ptr<PopulationRule> rule =
            load("Nucleotide Select", parameterXml("Sequence name", "Seq") + parameterXml("Nucleotide index", c.index));
        setSpeciesTrait(rule.get(), "Nucleotide trait", bug, base);
        rule->doRule(world.site.get());
        EXPECT_EQ(one->getDiscreteTraitValue(base), jovString(c.first)) << c.index;
        EXPECT_EQ(two->getDiscreteTraitValue(base), jovString(c.second)) << c.index;
    }
}

TEST(PopGenSelection, OneGenerationMovesTheLowAlleleAgainstTheSelectionValue)
{
    // A positive selection value lowers the frequency by 0.0275 in one generation, and the same
    // value with a minus raises it by as much.
    EXPECT_NEAR(PopGenSelectBySiteRule::selectFrequency(0.5f, 0.1f, 1), 0.4725f, 5e-5);
    EXPECT_NEAR(PopGenSelectBySiteRule::selectFrequency(0.5f, -0.1f, 1), 0.5275f, 5e-5);
    // A selection value of 0, or no generations, must hand the frequency back untouched, so these
    // two are compared exactly.
    EXPECT_EQ(PopGenSelectBySiteRule::selectFrequency(0.5f, 0.0f, 1), 0.5f);
    EXPECT_EQ(PopGenSelectBySiteRule::selectFrequency(0.3f, 0.4f, 0), 0.3f);
}

// Two diploid bugs whose Size is computed from their alleles at locus L, and three site traits
// that keep the rule's state between runs. The setup has an order: the map names the locus, so the
// locus is added first, and the trait points to the map, so the map is made before it.
struct SelectionBySite : testing::Test
{
    SelectionBySite()
    {
        registerEngine();
        bug = world.addSpecies("Bug");
        bug->setGeneticMultiplicity(2);
        std::vector<AlleleImp> made;
        made.emplace_back('a', jovString(), nullptr, 1.0f);
        made.emplace_back('A', jovString(), nullptr, 1.0f);
        std::vector<AlleleImp *> pointers = {&made[0], &made[1]};
        locus = new LocusImp("L", NoMutation, pointers, {}, nullptr, true);
        bug->addLocus(locus);
        auto element = parse("<AlleleToTraitMap><MapType>SimplePolygenicMap</MapType><LocusUsed><LocusName>L"
                             "</LocusName></LocusUsed><AdditiveEffect>1</AdditiveEffect><MeanLocusValue>0"
                             "</MeanLocusValue><BaselineValue>10</BaselineValue></AlleleToTraitMap>");
        std::vector<jovString> mapErrors;
        map.reset(AlleleToQuantTraitMap::makeAlleleToQuantTraitMap(element.get(), bug, &mapErrors));
        EXPECT_TRUE(map);
        TraitCreationInfo info;
        info.name = "Size";
        info.traitType = QuantTraitType;
        info.initType = GeneticInit;
        // A raw pointer: the fixture's unique_ptr keeps the map alive for the tests that recompute
        // Size.
        info.quantMap = map.get();
        size = bug->addTrait(&info, -1);
        EXPECT_TRUE(size);
        // siteTraits keeps this order: the tests give index 0 to the rule as the selection value,
        // 1 as the frequency and 2 as the step of the last calculation.
        for (const char *name : {"S", "F", "C"}) {
            TraitCreationInfo siteInfo;
            siteInfo.name = name;
            siteInfo.traitType = QuantTraitType;
            siteInfo.initType = DefaultValueInit;
            siteInfo.defaultValue = 0.0f;
            siteTraits.push_back(world.site->addTrait(&siteInfo, -1));
        }
        world.start();
        // Two diploid bugs have four alleles, so redrawing the genotypes takes four draws.
        for (float x : {20.0f, 40.0f})
            bugs.push_back(world.add(bug, x, 25.0f));
    }

    World world;
    SpeciesImp *bug = nullptr;
    LocusImp *locus = nullptr;
    std::unique_ptr<AlleleToQuantTraitMap> map;
    Trait *size = nullptr;
    std::vector<Trait *> siteTraits;
    std::vector<IndividualImp *> bugs;
};

TEST_F(SelectionBySite, TheSiteFrequencyIsAdvancedAndEveryGenotypeRedrawn)
{
    std::vector<TempLinkedParamValue> links;
    std::vector<jovString> errors;
    auto element = parse("<PopulationRule><RuleName>Population Genetics Selection by Site</RuleName>" +
                         parameterXml("Selection value site trait name", "S") +
                         parameterXml("Frequency site trait name", "F") +
                         parameterXml("Last calculation site trait name", "C") + "</PopulationRule>");
    std::unique_ptr<PopulationRule> rule(
        PopulationRule::makePopulationRule(element.get(), bug, &world.model, links, &errors));
    ASSERT_TRUE(rule);
    setSpeciesTrait(rule.get(), "Selection trait", bug, size);
    SimulationSiteImp *site = world.running.get();
    site->setQuantTraitValue(siteTraits[0], 0.1f);
    site->setQuantTraitValue(siteTraits[1], 0.5f);
    site->setQuantTraitValue(siteTraits[2], 3.0f);
    // Step 4 with the last calculation at 3 is one generation, which takes the frequency from 0.5
    // to 0.4725 at selection value 0.1.
    site->setTimestep(4);
    {
        // Low allele 'A' where p >= u: A A / a a.
        ScriptedDraws draws({0.1f, 0.4f, 0.6f, 0.9f});
        // 0.1 and 0.4 are not above the frequency and give the first bug A twice; 0.6 and 0.9 are
        // above it and give the second bug a twice.
        rule->doRule(world.site.get());
        // Four alleles use up the script exactly, so the rule drew for nothing else.
        EXPECT_EQ(ScriptedDraws::left(), 0u);
    }
    EXPECT_NEAR(site->getQuantTraitValue(siteTraits[1]), 0.4725f, 5e-5);
    EXPECT_EQ(site->getQuantTraitValue(siteTraits[2]), 4.0f);
    EXPECT_EQ(bugs[0]->getAllele1(locus), 'A');
    EXPECT_EQ(bugs[0]->getAllele2(locus), 'A');
    EXPECT_EQ(bugs[1]->getAllele1(locus), 'a');
    EXPECT_EQ(bugs[1]->getAllele2(locus), 'a');
    // Size comes from the genotype, here AA against aa, so equal sizes would mean that the trait
    // was not worked out again after the redraw.
    EXPECT_NE(bugs[0]->getQuantTraitValue(size), bugs[1]->getQuantTraitValue(size)) << "recomputed";

    // Already calculated at this step: p stays, genotypes are still redrawn.
    {
        // Four draws above the frequency, so the first bug's A has to turn into a, which shows the
        // redraw.
        ScriptedDraws draws({0.9f, 0.9f, 0.9f, 0.9f});
        rule->doRule(world.site.get());
    }
    EXPECT_NEAR(site->getQuantTraitValue(siteTraits[1]), 0.4725f, 5e-5);
    EXPECT_EQ(bugs[0]->getAllele1(locus), 'a');

    // An unset frequency changes nothing.
    site->setQuantTraitValue(siteTraits[1], 1e37f);
    {
        ScriptedDraws draws({0.1f, 0.1f, 0.1f, 0.1f});
        rule->doRule(world.site.get());
        // The whole script is left, so the rule stopped before drawing a single allele.
        EXPECT_EQ(ScriptedDraws::left(), 4u);
    }
}

// The number of generations is the timestep minus the last calculation, counted in whole steps.
// The last calculation may lie below 0, which lets generations pass before the first step.
TEST_F(SelectionBySite, EveryStepSinceTheLastCalculationIsAGenerationEvenBeforeTheStart)
{
    std::vector<TempLinkedParamValue> links;
    std::vector<jovString> errors;
    // The nickname is there for the refused case, whose message has to name the rule by it.
    auto element = parse("<PopulationRule><RuleName>Population Genetics Selection by Site</RuleName>"
                         "<Nickname>Select</Nickname>" +
                         parameterXml("Selection value site trait name", "S") +
                         parameterXml("Frequency site trait name", "F") +
                         parameterXml("Last calculation site trait name", "C") + "</PopulationRule>");
    std::unique_ptr<PopulationRule> rule(
        PopulationRule::makePopulationRule(element.get(), bug, &world.model, links, &errors));
    ASSERT_TRUE(rule);
    setSpeciesTrait(rule.get(), "Selection trait", bug, size);
    SimulationSiteImp *site = world.running.get();
    struct Case
    {
        unsigned int timestep;
        float last;
        float frequency; // after the run; below 0: refused, nothing written
    };
    // 0 - (-2) = 2 generations lead from 0.5 through 0.4725 to about 0.4478, and 4 - 3 = 1 gives
    // 0.4725. 4 - 4 and 5 - 4.5 hold no whole generation, so 0.5 stays.
    const Case cases[] = {
        {0, -2.0f, 0.4478059f}, // two generations at the first step
        {4, 3.0f, 0.4725f},
        {4, 4.0f, 0.5f},
        {5, 4.5f, 0.5f},         // less than a whole generation
        {0, -1e30f, -1.0f},      // a runaway count is refused, not run
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.timestep) + " since " + std::to_string(c.last));
        // The three traits are set anew for each case, since a run writes the frequency and the
        // last calculation.
        site->setQuantTraitValue(siteTraits[0], 0.1f);
        site->setQuantTraitValue(siteTraits[1], 0.5f);
        site->setQuantTraitValue(siteTraits[2], c.last);
        site->setTimestep(c.timestep);
        ScriptedDraws draws({0.1f, 0.4f, 0.6f, 0.9f});
        if (c.frequency < 0.0f) {
            try {
                rule->doRule(world.site.get());
                // Reached only when the rule returns without throwing.
                ADD_FAILURE() << "not refused";
            } catch (const ZylModelException &e) {
                // The message must hold both the nickname and the kind's name, so a user with
                // several rules of this kind can tell which one refused.
                EXPECT_NE(std::string(e.message.toCString()).find("'Select' (Population Genetics Selection by Site)"),
                          std::string::npos)
                    << e.message.toCString();
            }
            // The refusal comes before anything is written, so frequency and last calculation are
            // still the values set above.
            EXPECT_EQ(site->getQuantTraitValue(siteTraits[1]), 0.5f);
            EXPECT_EQ(site->getQuantTraitValue(siteTraits[2]), c.last);
            continue;
        }
        rule->doRule(world.site.get());
        EXPECT_NEAR(site->getQuantTraitValue(siteTraits[1]), c.frequency, 5e-6);
        // The step is recorded even when no whole generation has passed: 4.5 becomes 5, and the
        // half step is not carried over to a later run.
        EXPECT_EQ(site->getQuantTraitValue(siteTraits[2]), float(c.timestep));
    }
}

} // namespace

} // namespace genetics_population_test
