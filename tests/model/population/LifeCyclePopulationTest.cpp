// Life-cycle population rules: the three-phase generation cycle, stage
// changes, zygotes to juveniles with immigrants of chosen genotypes, and
// juveniles surviving to adults by group.

#include "RuleWorld.h"

#include "model/organism/AlleleImp.h"
#include "model/organism/LocusImp.h"
#include "model/population/LifeCyclePopulationRules.h"
#include "model/population/PopulationRule.h"

#include <gtest/gtest.h>

#include <string>

namespace life_cycle_population_test {

namespace {

using namespace ruleworld;

// Fixture for a species with two alleles per locus, a life stage trait, a survival group trait, a
// four-base sequence and one locus. Tests put individuals into a stage, run a rule at a chosen
// timestep and count who is in which stage afterwards.
struct LifeCycleRules : testing::Test
{
    LifeCycleRules()
    {
        virus = world.addSpecies("Virus");
        virus->setGeneticMultiplicity(2);
        // Clones keep their parent's stage.
        TraitCreationInfo info;
        info.name = "Stage";
        info.traitType = DiscreteTraitType;
        info.initType = DefaultValueInit;
        info.states = {"Zygote", "Juvenile", "Adult"};
        info.defaultState = "Zygote";
        info.copyParentValue = true;
        stage = virus->addTrait(&info, -1);
        // Individuals start in group "One" unless a test moves them, which the survival test uses
        // to fill one group without setting anything.
        survival = addDiscreteTrait(*virus, "Survival", {"One", "Two", "Three"}, "One");
        std::vector<char> initial = {'A', 'C', 'G', 'T'};
        // The sequence does not mutate by itself, so a changed base in a clone must come from the
        // rule under test.
        virus->addSequence("Seq", 4, NoMutation, 0.0f, nullptr, &initial, false);
        std::vector<AlleleImp> made;
        made.emplace_back('b', jovString(), nullptr, 1.0f);
        made.emplace_back('B', jovString(), nullptr, 1.0f);
        // The addresses are taken only once both alleles are in the vector, because adding the
        // second may move the first.
        std::vector<AlleleImp *> pointers = {&made[0], &made[1]};
        locus = new LocusImp("L", NoMutation, pointers, {}, nullptr, true);
        virus->addLocus(locus);
        world.start();
    }
    // Every rule loaded here has a life stage parameter, so it is set in one place. It refers to a
    // trait object and is set after loading, not through the XML; the guard keeps a failed load
    // from being dereferenced.
    std::unique_ptr<PopulationRule> load(const char *name, const std::string &parameters)
    {
        std::unique_ptr<jovXMLElement> element = parse(std::string("<PopulationRule><RuleName>") + name +
                                                       "</RuleName>" + parameters + "</PopulationRule>");
        std::unique_ptr<PopulationRule> rule(
            PopulationRule::makePopulationRule(element.get(), virus, &world.model, links, &errors));
        EXPECT_TRUE(rule) << name;
        if (rule)
            setSpeciesTrait(rule.get(), "Life stage trait", virus, stage);
        return rule;
    }
    // Lays individuals out ten to a row, 9 apart in x and 4 in y, so the eleventh stands at (5,
    // 9). Each call starts again at (5, 5), so later calls reuse the same places.
    void add(int n, const char *state)
    {
        for (int i = 0; i < n; ++i)
            world.add(virus, 5.0f + 9.0f * float(i % 10), 5.0f + 4.0f * float(i / 10))
                ->setDiscreteTraitValue(stage, state);
    }
    // Each comparison adds 1 or 0. A state name the trait does not have simply matches nobody.
    int inStage(const char *state)
    {
        int n = 0;
        for (Individual *one : *world.running->getIndividuals(virus))
            n += one->getDiscreteTraitValue(stage) == jovString(state);
        return n;
    }
    // The timestep is set before the rule runs because the generation cycle takes its phase from
    // it.
    void step(PopulationRule *rule, unsigned int t)
    {
        world.running->setTimestep(t);
        rule->doRule(world.site.get());
    }

    World world;
    SpeciesImp *virus = nullptr;
    Trait *stage = nullptr;
    Trait *survival = nullptr;
    LocusImp *locus = nullptr;
    std::vector<TempLinkedParamValue> links;
    std::vector<jovString> errors;
};

TEST_F(LifeCycleRules, TheGenerationCycleMaturesReplicatesAndKillsByPhase)
{
    add(3, "Juvenile");
    // Six steps: maturing at 0 and 1, replicating at 2 and 3, dying at 4 and 5.
    std::unique_ptr<PopulationRule> rule =
        load("HIV Exercise 1 Rule", parameterXml("Generation time", "6") +
                                        parameterXml("Juvenile trait state", "Juvenile") +
                                        parameterXml("Adult trait state", "Adult") +
                                        parameterXml("Mutant probability", "1") + parameterXml("Sequence name", "Seq"));
    // The timesteps used are not consecutive; only the place in the cycle counts. With 6 steps, 7
    // is step 1, 8 is step 2, 10 is step 4 and 11 is step 5.
    step(rule.get(), 0);
    EXPECT_EQ(inStage("Adult"), 1);
    step(rule.get(), 7);
    EXPECT_EQ(inStage("Adult"), 3) << "the phase's last step matures all";
    step(rule.get(), 8);
    // Three adults and one clone. The clone counts as an adult at once because the stage is copied
    // from its parent.
    EXPECT_EQ(inStage("Adult"), 4);
    // New individuals are appended to the list, so the one just made is the last.
    Individual *clone = world.running->getIndividuals(virus)->back();
    const std::vector<char> bases = clone->getSequence1("Seq");
    ASSERT_EQ(bases.size(), 4u);
    int changed = 0;
    // Compares with the sequence given to the species. At a mutant probability of 1 the clone must
    // differ, and in one place only.
    for (size_t i = 0; i < 4; ++i)
        changed += bases[i] != "ACGT"[i];
    EXPECT_EQ(changed, 1) << "a mutant carries exactly one changed base";
    // Step 4 is the first of the two dying steps: one of the 4 adults goes, and the rest are left
    // for the phase's last step.
    step(rule.get(), 10);
    EXPECT_EQ(world.count(virus), 3);
    step(rule.get(), 11);
    EXPECT_EQ(world.count(virus), 0) << "the cycle's last step kills every adult";

    // A generation time of 0 never turns the cycle.
    add(2, "Adult");
    // The cycle now has no steps to be in, so three runs in a row must neither kill nor clone the
    // two adults.
    static_cast<IntParameter *>(rule->getParameter("Generation time"))->setInt(0);
    for (unsigned int t = 0; t < 3; ++t)
        step(rule.get(), t);
    EXPECT_EQ(world.count(virus), 2);
}

TEST_F(LifeCycleRules, StageChangeMovesOnlyToAStateOfTheTrait)
{
    add(2, "Zygote");
    add(1, "Adult");
    // The cases run in order on the same three individuals, so those that change nothing come
    // first. "Larva" is not a state of the trait, and "zygote" matches no one because upper and
    // lower case differ. Only the last case moves the 2 zygotes, for 1 + 2 = 3 adults.
    struct Case
    {
        const char *from, *to;
        int zygotes, adults;
    } cases[] = {{"Zygote", "Zygote", 2, 1}, {"Zygote", "Larva", 2, 1}, {"zygote", "Adult", 2, 1},
                 {"Zygote", "Adult", 0, 3}};
    for (const Case &c : cases) {
        std::unique_ptr<PopulationRule> rule =
            load("Stage Change", parameterXml("From stage", c.from) + parameterXml("To stage", c.to));
        rule->doRule(world.site.get());
        EXPECT_EQ(inStage("Zygote"), c.zygotes) << c.from << "->" << c.to;
        EXPECT_EQ(inStage("Adult"), c.adults) << c.from << "->" << c.to;
    }
}

TEST_F(LifeCycleRules, ZygotesBecomeJuvenilesAndImmigrantsComeInBatchOrder)
{
    add(1, "Zygote");
    std::unique_ptr<PopulationRule> rule = load(
        "Zygotes To Juveniles", parameterXml("Zygote trait value", "Zygote") +
                                    parameterXml("Juvenile trait value", "Juvenile") + parameterXml("Locus name", "L") +
                                    parameterXml("Number of homozygous (low) immigrants", "2") +
                                    parameterXml("Number of heterozygous immigrants", "1") +
                                    parameterXml("Number of homozygous (high) immigrants", "3"));
    rule->doRule(world.site.get());
    // One zygote of old and 2 + 1 + 3 immigrants. The test stops here on another count, since the
    // genotype string below depends on it.
    ASSERT_EQ(world.count(virus), 7);
    EXPECT_EQ(inStage("Juvenile"), 7);
    // Each individual adds three characters, its two alleles and a space. Dropping the first three
    // skips the old zygote, whose alleles the test does not set. The expected order has the
    // heterozygous one last, after both homozygous batches, unlike the order of the parameters.
    std::string genotypes;
    for (Individual *one : *world.running->getIndividuals(virus))
        genotypes += std::string(1, one->getAllele1(locus)) + one->getAllele2(locus) + " ";
    // The first is the old zygote; low is 'B', high 'b'.
    EXPECT_EQ(genotypes.substr(3), "BB BB bb bb bb Bb ");

    // Without the locus only stages change.
    add(1, "Zygote");
    // No locus is called "Q", so no immigrants can be given a genotype: the count rises only by
    // the zygote added by hand, from 7 to 8, and that one still matures.
    static_cast<StringParameter *>(rule->getParameter("Locus name"))->setString("Q");
    rule->doRule(world.site.get());
    EXPECT_EQ(world.count(virus), 8);
    EXPECT_EQ(inStage("Juvenile"), 8);
}

TEST_F(LifeCycleRules, JuvenilesSurviveByTheRoundedShareOfTheirGroup)
{
    struct Case
    {
        const char *rate;
        // Of the ten in group "One", 0.25 x 10 = 2.5 rounds up to 3 and 0.24 x 10 = 2.4 rounds
        // down to 2.
        int adults;
    } cases[] = {{"0.25", 3}, {"0.24", 2}, {"1", 10}, {"0", 0}};
    for (const Case &c : cases) {
        // Walks over a copy of the list, since deleting an individual changes the list itself.
        for (Individual *one : std::vector<Individual *>(world.running->getIndividuals(virus)->begin(),
                                                          world.running->getIndividuals(virus)->end()))
            world.running->deleteIndividual(one);
        add(10, "Juvenile");
        add(1, "Juvenile");
        // The eleventh, last in the list, goes into a group that has no rate in the rule.
        static_cast<IndividualImp *>(world.running->getIndividuals(virus)->back())
            ->setDiscreteTraitValue(survival, "Three");
        // "One" is given twice, with the tested rate first and 1 second. The first match must win:
        // if the second were used, all ten would mature in every case.
        std::unique_ptr<PopulationRule> rule = load(
            "Juveniles To Adults", parameterXml("Juvenile trait value", "Juvenile") +
                                       parameterXml("Adult trait value", "Adult") +
                                       parameterXml("Survival trait value 1", "One") +
                                       parameterXml("Survival rate 1", c.rate) +
                                       parameterXml("Survival trait value 2", "One") +
                                       parameterXml("Survival rate 2", "1"));
        setSpeciesTrait(rule.get(), "Variable survival trait", virus, survival);
        rule->doRule(world.site.get());
        EXPECT_EQ(inStage("Adult"), c.adults) << c.rate;
        // The one of no group neither matures nor dies.
        EXPECT_EQ(inStage("Juvenile"), 1) << c.rate;
        // Juveniles of the group that do not mature are removed and do not stay juvenile: at 0.25,
        // 3 adults and the one outside the group remain, so 7 died.
        EXPECT_EQ(world.count(virus), c.adults + 1) << c.rate;
    }
}

} // namespace

} // namespace life_cycle_population_test
