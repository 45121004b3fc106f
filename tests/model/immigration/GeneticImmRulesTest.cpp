// Genetic immigration rules loaded from their elements: genotype groups, the
// sexes within each group, traits made again from the new genotype, the
// timestep gate, the draws they make and their settings written back.

#include "../population/RuleWorld.h"

#include "model/core/ZylModelException.h"
#include "model/immigration/GeneticImmRules.h"
#include "model/immigration/ImmigrationRule.h"
#include "model/organism/AlleleImp.h"
#include "model/organism/AlleleToQuantTraitMap.h"
#include "model/organism/LocusImp.h"

#include <gtest/gtest.h>

#include <string>

namespace genetic_imm_rules_test {

namespace {

using namespace ruleworld;

// Flattens an element and, by recursion, its children into one string for comparing and searching.
// Closing tags are written without a name, so a parameter reads
// <ParameterName>Timestep</><ParameterValue>4</>, and the result is not meant to be parsed again.
// Children keep their order, so two elements that differ only in order give different texts.
std::string geneticImmXmlText(jovXMLElement *element)
{
    std::string out = std::string("<") + element->getName().toCString() + ">" + element->getValue().toCString();
    for (jovXMLElement *child : element->getAllChildren())
        out += geneticImmXmlText(child);
    return out + "</>";
}

// Builds one parameter with several values, in the order given. That order matters because alleles
// and frequencies are matched by position: {"A", "a"} with {"0.25", "0.75"} gives A a frequency of
// 0.25.
std::string geneticImmList(const char *name, const std::vector<const char *> &values)
{
    std::string xml = std::string("<Parameter><ParameterName>") + name + "</ParameterName>";
    for (const char *value : values)
        xml += std::string("<ParameterValue>") + value + "</ParameterValue>";
    return xml + "</Parameter>";
}

// A running world with a diploid species (Bug) and a haploid one (Moss) that share the same locus
// layout, so each rule can be tried on both. The third species gets no immigrants and exists only
// to own a trait. Loaded rules write to the shared links and errors, and several tests end by
// checking that no error was collected.
struct GeneticImmigration : testing::Test
{
    GeneticImmigration()
    {
        bug = world.addSpecies("Bug");
        // Two alleles per locus; batch and the rules go by this number to tell diploid from
        // haploid species.
        bug->setGeneticMultiplicity(2);
        addLocus(bug);
        moss = world.addSpecies("Moss");
        moss->setGeneticMultiplicity(1);
        addLocus(moss);
        other = world.addSpecies("Other");
        // Has the same name and states as Bug's own Stage, so that a life stage parameter can name
        // the wrong species and still match by trait name.
        addDiscreteTrait(*other, "Stage", {"egg", "larva"}, "egg");
        // Starts as Female, so a male in a batch can only come from the rule having set the sex.
        addDiscreteTrait(*bug, "Sex", {"Male", "Female"}, "Female");
        addDiscreteTrait(*bug, "Stage", {"egg", "larva"}, "egg");
        // Size 8 for AA, 10 for a heterozygote, 12 for aa.
        auto element = parse("<AlleleToTraitMap><MapType>SimplePolygenicMap</MapType><LocusUsed><LocusName>L"
                             "</LocusName></LocusUsed><AdditiveEffect>1</AdditiveEffect><MeanLocusValue>0"
                             "</MeanLocusValue><BaselineValue>10</BaselineValue></AlleleToTraitMap>");
        std::vector<jovString> mapErrors;
        // The map looks up locus L by name on the species, so the locus has to be added first.
        // This pointer owns the map only until the constructor ends, and info merely borrows it.
        std::unique_ptr<AlleleToQuantTraitMap> map(
            AlleleToQuantTraitMap::makeAlleleToQuantTraitMap(element.get(), bug, &mapErrors));
        TraitCreationInfo info;
        info.name = "Size";
        info.traitType = QuantTraitType;
        // Ties Size to the genotype, so the sizes in a batch show whether the trait was made again
        // after the rule set the alleles.
        info.initType = GeneticInit;
        info.quantMap = map.get();
        size = bug->addTrait(&info, -1);
        EXPECT_TRUE(size);
        // Comes last, once the species, loci and traits are all in place; the tests then read the
        // individuals through world.running.
        world.start();
    }
    static void addLocus(SpeciesImp *species)
    {
        std::vector<AlleleImp> made;
        made.emplace_back('A', jovString(), nullptr, 1.0f);
        made.emplace_back('a', jovString(), nullptr, 1.0f);
        // The addresses are taken only after the last emplace_back. Adding an element can move the
        // vector's contents, which would leave earlier pointers dangling.
        std::vector<AlleleImp *> pointers = {&made[0], &made[1]};
        species->addLocus(new LocusImp("L", NoMutation, pointers, {}, nullptr, true));
    }
    // Loads a rule the way a file would give it, for Bug unless another species is passed.
    // Parameters left out of the text keep their defaults, and many cases count on that for the
    // timestep.
    std::unique_ptr<ImmigrationRule> load(const char *kind, const std::string &parameters,
                                          SpeciesImp *species = nullptr)
    {
        std::unique_ptr<jovXMLElement> element = parse(std::string("<ImmigrationRule><RuleName>") + kind +
                                                       "</RuleName>" + parameters + "</ImmigrationRule>");
        std::unique_ptr<ImmigrationRule> rule(
            ImmigrationRule::loadImmigrationRule(element.get(), species ? species : bug, &world.model, links, &errors));
        // A second step after loading, for parameters that refer to other objects, such as the
        // life stage trait. A failed load skips it and is reported just below, but that does not
        // end the test.
        if (rule)
            rule->setPtrParameterValues(&errors);
        EXPECT_TRUE(rule) << kind;
        return rule;
    }
    // "Aa/M/10" per individual, in the order they were made.
    std::string batch(SpeciesImp *species)
    {
        // Allele 1 and allele 2 are written in their stored order, so Aa and aA stay distinct.
        // Moss has no second allele, no sex and no size here, so one of its individuals is just
        // "A". Each entry ends in a space, the last one too, which is why the expected strings do
        // as well.
        Locus *locus = species->getLocus("L");
        std::string out;
        for (Individual *one : *world.running->getIndividuals(species)) {
            out += std::string(1, one->getAllele1(locus));
            if (species->getGeneticMultiplicity() == 2)
                out += std::string(1, one->getAllele2(locus));
            if (Trait *sex = species->getGenderTrait())
                out += std::string("/") + one->getDiscreteTraitValue(sex).toCString()[0];
            // Only Bug has the Size trait. The cut to int loses nothing, since the sizes are 8, 10
            // and 12.
            if (species == bug)
                out += "/" + std::to_string(int(one->getQuantTraitValue(size)));
            out += " ";
        }
        return out;
    }
    // Needed between cases, because batch lists everyone present and not only the latest arrivals.
    // Other is left out since no rule here brings it in.
    void clear()
    {
        for (SpeciesImp *species : {bug, moss})
            world.running->deleteAllIndividuals(species);
    }

    // Declared first and so destroyed last among the members. The rules are locals of the test
    // bodies and are gone even earlier.
    World world;
    SpeciesImp *bug = nullptr;
    SpeciesImp *moss = nullptr;
    SpeciesImp *other = nullptr;
    Trait *size = nullptr;
    std::vector<TempLinkedParamValue> links;
    std::vector<jovString> errors;
};

// For 10 immigrants at 0.5 the named allele's homozygotes come to 2.5, taken as 3, and the
// heterozygotes to 5; the other homozygotes get the 2 that are left. The groups arrive as AA, aa,
// then heterozygotes.
TEST_F(GeneticImmigration, HardyWeinbergBatchesFollowTheAlleleFrequency)
{
    std::unique_ptr<ImmigrationRule> rule =
        load("Fixed at Timestep with Allele Frequencies",
             parameterXml("Timestep", "2") + parameterXml("Number of immigrants", "10") +
                 parameterXml("Locus name", "L") + parameterXml("Allele", "A") +
                 parameterXml("Allele frequency", "0.5"));
    {
        ScriptedDraws draws({});
        // The count of draws is kept for the class and not per script, so only the difference
        // between two readings means anything.
        const int before = ScriptedDraws::taken();
        rule->doImmRule(world.site.get(), 1);
        EXPECT_EQ(ScriptedDraws::taken(), before) << "another timestep draws nothing";
        EXPECT_EQ(world.count(bug), 0);
        rule->doImmRule(world.site.get(), 2);
    }
    // 3 AA, then 2 aa, then 5 heterozygotes alternating; each group's first
    // half (rounded down) male; sizes made again from the genotypes.
    EXPECT_EQ(batch(bug), "AA/M/8 AA/F/8 AA/F/8 aa/M/12 aa/F/12 Aa/M/10 aA/M/10 Aa/F/10 aA/F/10 Aa/F/10 ");

    // With 3 immigrants the shares are 0.75 and 1.5, taken as 1 AA and 2 heterozygotes, which
    // leaves no aa. 4.9 is cut to 4, giving 1, 2 and 1. Naming allele a turns the roles round: of
    // 2 immigrants one is aa, one is heterozygous and none is AA. A group of one has no male, as
    // half of 1 rounds down to 0, and the heterozygotes then start with allele a.
    struct Case
    {
        const char *number;
        const char *allele;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"3", "A", "AA/F/8 Aa/M/10 aA/F/10 "},
        {"4.9", "A", "AA/F/8 aa/F/12 Aa/M/10 aA/F/10 "},
        {"2", "a", "aa/F/12 aA/F/10 "},
    };
    for (const Case &c : cases) {
        clear();
        std::unique_ptr<ImmigrationRule> one =
            load("Fixed at Timestep with Allele Frequencies",
                 parameterXml("Number of immigrants", c.number) + parameterXml("Locus name", "L") +
                     parameterXml("Allele", c.allele) + parameterXml("Allele frequency", "0.5"));
        // These rules set no timestep, and by default they act at 0.
        one->doImmRule(world.site.get(), 0);
        EXPECT_EQ(batch(bug), c.expected) << c.number;
    }

    // An allele that is not on the locus makes nobody, after the positions were drawn.
    clear();
    std::unique_ptr<ImmigrationRule> missing =
        load("Fixed at Timestep with Allele Frequencies", parameterXml("Number of immigrants", "4") +
                                                              parameterXml("Locus name", "L") +
                                                              parameterXml("Allele", "B"));
    ScriptedDraws draws({});
    const int before = ScriptedDraws::taken();
    missing->doImmRule(world.site.get(), 0);
    // Two draws for each of the 4 immigrants, one per coordinate.
    EXPECT_EQ(ScriptedDraws::taken() - before, 8);
    EXPECT_EQ(world.count(bug), 0);

    // A number beyond the bound every rule shares is refused whole, the rule
    // named, before a position is drawn.
    static_cast<FloatParameter *>(missing->getParameter("Number of immigrants"))->setFloat(1e30f);
    const int beforeHuge = ScriptedDraws::taken();
    try {
        missing->doImmRule(world.site.get(), 0);
        // Reached only if no exception was thrown; without it the test would pass even when the
        // count was accepted.
        ADD_FAILURE() << "a count past the bound was not refused";
    } catch (const ZylModelException &e) {
        EXPECT_NE(std::string(e.message.toCString()).find("(Fixed at Timestep with Allele Frequencies) asks for"),
                  std::string::npos)
            << e.message.toCString();
    }
    EXPECT_EQ(ScriptedDraws::taken() - beforeHuge, 0);
    EXPECT_EQ(world.count(bug), 0);
    // Neither the unknown allele nor the refused count is put in the error list: the first is
    // silent and the second is told by the exception alone.
    EXPECT_TRUE(errors.empty());
}

TEST_F(GeneticImmigration, HaploidAndRandomFrequencyBatches)
{
    std::unique_ptr<ImmigrationRule> haploid =
        load("Fixed at Timestep with Allele Frequencies",
             parameterXml("Number of immigrants", "7") + parameterXml("Locus name", "L") +
                 parameterXml("Allele", "A") + parameterXml("Allele frequency", "0.3"),
             moss);
    // 7 at 0.3 is 2.1, so 2 carry A and the other 5 carry a. A haploid species has no
    // heterozygotes, so the batch is just these two groups.
    haploid->doImmRule(world.site.get(), 0);
    EXPECT_EQ(batch(moss), "A A a a a a a ");

    // After the 20 position draws, 0.45 picks 0.4 (0.1 steps from 0.1 to
    // 0.8): 2 AA (1.6), 5 Aa (4.8) and 3 aa.
    std::unique_ptr<ImmigrationRule> random =
        load("Fixed at Timestep with Random Allele Frequencies",
             parameterXml("Number of immigrants", "10") + parameterXml("Locus name", "L") +
                 parameterXml("Allele", "A"));
    // Two position draws for each of 10 immigrants come first, so the frequency draw has to be the
    // 21st value. A change in the number of position draws would shift which value picks the
    // frequency.
    std::vector<float> script(20, 0.5f);
    script.push_back(0.45f);
    ScriptedDraws draws(script);
    random->doImmRule(world.site.get(), 0);
    EXPECT_EQ(batch(bug), "AA/M/8 AA/F/8 aa/M/12 aa/F/12 aa/F/12 Aa/M/10 aA/M/10 Aa/F/10 aA/F/10 Aa/F/10 ");
    // The getter reads one step above the 0.4 that made this batch, so it is not the frequency of
    // the individuals just added.
    EXPECT_DOUBLE_EQ(static_cast<AlleleRandFreqImmRule *>(random.get())->getAlleleFrequency(), 0.1 * 5);
}

// Here each allele is drawn on its own instead of being worked out from group sizes. With one
// value for all draws, both alleles of an individual come out the same, so only homozygotes
// appear. A draw equal to the first frequency still picks the first allele (0.25 against 0.25),
// while 0.3 goes on to the second. If all frequencies are 0, the first allele is used.
TEST_F(GeneticImmigration, AllelesDrawnFromAFrequencyTable)
{
    struct Case
    {
        std::vector<const char *> frequencies;
        float draw;
        const char *number;
        std::string expected;
    };
    // Every draw has the same value, so the sites' own draws do not matter.
    const std::vector<Case> cases = {
        {{"0.25", "0.75"}, 0.25f, "3", "AA/M AA/F AA/F "},
        {{"0.25", "0.75"}, 0.3f, "2", "aa/M aa/F "},
        {{"0.1", "0.3"}, 0.3f, "4.9", "aa/M aa/M aa/F aa/F aa/F "},
        {{"0", "0"}, 0.7f, "2", "AA/M AA/F "},
    };
    for (const Case &c : cases) {
        clear();
        std::unique_ptr<ImmigrationRule> rule =
            load("Fixed at Timestep with Allele Frequencies 2",
                 parameterXml("Number of immigrants", c.number) + parameterXml("Locus name", "L") +
                     geneticImmList("Alleles", {"A", "a"}) + geneticImmList("Allele frequencies", c.frequencies));
        ScriptedDraws draws(std::vector<float>(200, c.draw));
        rule->doImmRule(world.site.get(), 0);
        std::string got;
        // Written out instead of calling batch, which would add the sizes. The leading std::string
        // makes each + append a character; two bare chars would be added as numbers.
        for (Individual *one : *world.running->getIndividuals(bug))
            got += std::string(1, one->getAllele1(bug->getLocus("L"))) + one->getAllele2(bug->getLocus("L")) + "/" +
                   one->getDiscreteTraitValue(bug->getGenderTrait()).toCString()[0] + " ";
        EXPECT_EQ(got, c.expected) << c.number << " " << c.draw;
    }

    // A haploid species gets allele 1 only; lists that do not match, or an
    // allele not on the locus, make nobody.
    clear();
    std::unique_ptr<ImmigrationRule> haploid =
        load("Fixed at Timestep with Allele Frequencies 2",
             parameterXml("Number of immigrants", "2") + parameterXml("Locus name", "L") +
                 geneticImmList("Alleles", {"A", "a"}) + geneticImmList("Allele frequencies", {"0.5", "0.5"}),
             moss);
    {
        // 0.7 lies past the first allele's 0.5, so both individuals get a. The script ends with
        // this block and does not reach the rules below.
        ScriptedDraws draws(std::vector<float>(50, 0.7f));
        haploid->doImmRule(world.site.get(), 0);
    }
    EXPECT_EQ(batch(moss), "a a ");
    // The first list has one allele for two frequencies. In the second only B is unknown, yet A is
    // not used either: one bad entry stops the whole batch.
    for (const std::vector<const char *> &alleles : std::vector<std::vector<const char *>>{{"A"}, {"A", "B"}}) {
        clear();
        std::unique_ptr<ImmigrationRule> refused =
            load("Fixed at Timestep with Allele Frequencies 2",
                 parameterXml("Number of immigrants", "2") + parameterXml("Locus name", "L") +
                     geneticImmList("Alleles", alleles) + geneticImmList("Allele frequencies", {"0.5", "0.5"}));
        refused->doImmRule(world.site.get(), 0);
        EXPECT_EQ(world.count(bug), 0);
    }
    // The refused lists loaded without complaint and are turned down only when the rule runs, with
    // nothing added to the errors.
    EXPECT_TRUE(errors.empty());
}

// The group sizes are given outright here, so no frequency is involved. Low stands for AA and high
// for aa, and the groups arrive as AA, aa, heterozygotes, although the parameters list the
// heterozygotes in between. The single aa is female, because half of 1 rounds down to 0.
TEST_F(GeneticImmigration, GenotypeNumbersAndLifeStages)
{
    std::unique_ptr<ImmigrationRule> rule =
        load("Life Stage with Genotype Frequencies",
             parameterXml("Timestep", "1") + parameterXml("Locus name", "L") +
                 parameterXml("Number of homozygous (low) immigrants", "2") +
                 parameterXml("Number of heterozygous immigrants", "3") +
                 parameterXml("Number of homozygous (high) immigrants", "1") + parameterXml("Life stage", "larva") +
                 "<Parameter><ParameterName>Life stage trait</ParameterName><SpeciesTraitParameterValue>"
                 "<SpeciesName>Other</SpeciesName><TraitName>Stage</TraitName></SpeciesTraitParameterValue>"
                 "</Parameter>");
    // One step too early: the rule is set to timestep 1, so nobody may arrive yet.
    rule->doImmRule(world.site.get(), 0);
    EXPECT_EQ(world.count(bug), 0);
    rule->doImmRule(world.site.get(), 1);
    EXPECT_EQ(batch(bug), "AA/M/8 AA/F/8 aa/F/12 Aa/M/10 aA/F/10 Aa/F/10 ");
    // The stage goes by the trait's name, though the parameter names another species.
    Trait *stage = bug->getTrait("Stage");
    // Bugs start as egg, so larva shows that the rule set the stage on each immigrant in all three
    // groups.
    for (Individual *one : *world.running->getIndividuals(bug))
        EXPECT_EQ(one->getDiscreteTraitValue(stage), jovString("larva"));

    // A haploid species has no genotypes to give.
    std::unique_ptr<ImmigrationRule> haploid =
        load("Life Stage with Genotype Frequencies",
             parameterXml("Locus name", "L") + parameterXml("Number of heterozygous immigrants", "3"), moss);
    // Asks for 3 heterozygotes, which one allele per locus cannot form; the rule adds nobody
    // rather than making up a genotype.
    haploid->doImmRule(world.site.get(), 0);
    EXPECT_EQ(world.count(moss), 0);
    EXPECT_TRUE(errors.empty());
}

// Each genotype's share at p is multiplied by its survival rate and the results are scaled back to
// the full number. At p = 0.5 the shares are 0.25, 0.5 and 0.25, so 8 immigrants split into 2, 4
// and 2. With no low survivors 0.5 and 0.25 remain out of 0.75, which makes 5.33 and 2.67, taken
// as 5 and 3.
TEST_F(GeneticImmigration, SurvivalWeightsTheGenotypeNumbers)
{
    struct Case
    {
        const char *minP;
        const char *maxP;
        const char *lowSurvival;
        const char *hetSurvival;
        const char *highSurvival;
        std::string expected;
    };
    // Minimum and maximum p are equal in each case, which fixes p, so no scripted draws are
    // needed. In the last case the surviving shares add up to 0, leaving nothing to scale by, and
    // the batch stays empty.
    const std::vector<Case> cases = {
        {"0.5", "0.5", "1", "1", "1", "AA/M AA/F aa/M aa/F Aa/M aA/M Aa/F aA/F "},
        // 0.47 is rounded to 0.5.
        {"0.47", "0.47", "1", "1", "1", "AA/M AA/F aa/M aa/F Aa/M aA/M Aa/F aA/F "},
        // No low homozygote survives: 5 heterozygotes (5.33) and 3 high.
        {"0.5", "0.5", "0", "1", "1", "aa/M aa/F aa/F Aa/M aA/M Aa/F aA/F Aa/F "},
        // Nobody survives: nobody comes.
        {"0.5", "0.5", "0", "0", "0", ""},
    };
    for (const Case &c : cases) {
        clear();
        std::unique_ptr<ImmigrationRule> rule =
            load("Kuru 7 Immigration",
                 parameterXml("Number of immigrants", "8") + parameterXml("Locus name", "L") +
                     parameterXml("Minimum p", c.minP) + parameterXml("Maximum p", c.maxP) +
                     parameterXml("Homozygous (low) survival rate", c.lowSurvival) +
                     parameterXml("Heterozygous survival rate", c.hetSurvival) +
                     parameterXml("Homozygous (high) survival rate", c.highSurvival));
        rule->doImmRule(world.site.get(), 0);
        std::string got;
        for (Individual *one : *world.running->getIndividuals(bug))
            got += std::string(1, one->getAllele1(bug->getLocus("L"))) + one->getAllele2(bug->getLocus("L")) + "/" +
                   one->getDiscreteTraitValue(bug->getGenderTrait()).toCString()[0] + " ";
        EXPECT_EQ(got, c.expected) << c.minP << " " << c.lowSurvival;
    }
    EXPECT_TRUE(errors.empty());
}

// Each kind is loaded, written, loaded from its own output and written again. Equal texts show
// that loading understands what writing produces; the search for the timestep ties the first
// output to the value that was read.
TEST_F(GeneticImmigration, EveryKindWritesBackWhatItRead)
{
    // Each kind gets one parameter of its own beside the shared timestep and locus, so the rest go
    // through the round trip at their defaults.
    const std::vector<std::pair<const char *, std::string>> kinds = {
        {"Fixed at Timestep with Allele Frequencies", parameterXml("Allele frequency", "0.25")},
        {"Fixed at Timestep with Random Allele Frequencies", parameterXml("Allele", "a")},
        {"Fixed at Timestep with Allele Frequencies 2", geneticImmList("Allele frequencies", {"0.2", "0.8"})},
        {"Life Stage with Genotype Frequencies", parameterXml("Life stage", "egg")},
        {"Kuru 7 Immigration", parameterXml("Round p to tenths", "false")},
    };
    for (const auto &kind : kinds) {
        std::unique_ptr<ImmigrationRule> rule =
            load(kind.first, parameterXml("Timestep", "4") + parameterXml("Locus name", "L") + kind.second);
        // Stops here on a failed load, because the rule is dereferenced next.
        ASSERT_TRUE(rule);
        std::unique_ptr<jovXMLElement> written(rule->makeXMLRepresentation());
        EXPECT_EQ(written->getFirstChild("RuleName")->getValue(), jovString(kind.first));
        // Loaded directly and not through load, so the step that settles references to other
        // objects is left out; writing does not need it here.
        std::unique_ptr<ImmigrationRule> again(
            ImmigrationRule::loadImmigrationRule(written.get(), bug, &world.model, links, &errors));
        ASSERT_TRUE(again) << kind.first;
        std::unique_ptr<jovXMLElement> rewritten(again->makeXMLRepresentation());
        EXPECT_EQ(geneticImmXmlText(rewritten.get()), geneticImmXmlText(written.get())) << kind.first;
        // The pattern relies on the nameless closing tags of the flattened text. The timestep is 4
        // because the default of 0 would not show that the value was read.
        EXPECT_NE(geneticImmXmlText(written.get()).find("<ParameterName>Timestep</><ParameterValue>4</>"),
                  std::string::npos)
            << geneticImmXmlText(written.get());
    }
    // The condition guards front(), which must not be called on an empty vector.
    EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors.front().toCString());
}

} // namespace

} // namespace genetic_imm_rules_test
