// Allele mutation of the filtered individuals and locus definitions set by
// population rules.

#include "RuleWorld.h"

#include "model/organism/AlleleImp.h"
#include "model/organism/LocusImp.h"
#include "model/param/StringParameters.h"
#include "model/param/DoubleVectorParameter.h"
#include "model/population/AllelePopulationRules.h"
#include "model/population/PopulationRule.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace ruleworld;

struct AlleleRules : testing::Test
{
    AlleleRules()
    {
        mouse = world.addSpecies("Mouse");
        mouse->setGeneticMultiplicity(2);
        std::vector<AlleleImp> made;
        for (char letter : {'A', 'B', 'C'})
            made.emplace_back(letter, jovString(), nullptr, 1.0f);
        std::vector<AlleleImp *> pointers = {&made[0], &made[1], &made[2]};
        locus = new LocusImp("L", NoMutation, pointers, {}, nullptr, true);
        mouse->addLocus(locus);
        world.start();
    }
    std::unique_ptr<PopulationRule> load(const char *name, const std::string &parameters)
    {
        std::unique_ptr<jovXMLElement> element = parse(std::string("<PopulationRule><RuleName>") + name +
                                                       "</RuleName>" + parameters + "</PopulationRule>");
        std::unique_ptr<PopulationRule> rule(
            PopulationRule::makePopulationRule(element.get(), mouse, &world.model, links, &errors));
        EXPECT_TRUE(rule) << name;
        return rule;
    }
    IndividualImp *add(char first, char second)
    {
        IndividualImp *one = world.add(mouse, 50.0f, 25.0f);
        one->setAllele1(locus, first);
        one->setAllele2(locus, second);
        return one;
    }
    std::string genotypes()
    {
        std::string out;
        for (Individual *one : *world.running->getIndividuals(mouse))
            out += std::string(1, one->getAllele1(locus)) + one->getAllele2(locus) + " ";
        return out;
    }

    World world;
    SpeciesImp *mouse = nullptr;
    LocusImp *locus = nullptr;
    std::vector<TempLinkedParamValue> links;
    std::vector<jovString> errors;
};

TEST_F(AlleleRules, MutationIntoAChosenAlleleDrawsOnlyForCopiesHoldingIt)
{
    add('A', 'A');
    add('B', 'A');
    std::unique_ptr<PopulationRule> rule =
        load("Mutate Alleles", parameterXml("Locus", "L") + parameterXml("From allele", "A") +
                                   parameterXml("To allele", "C") + parameterXml("Mutation probability", "1"));
    {
        ScriptedDraws draws({0.1f, 0.1f, 0.1f, 0.1f});
        rule->doRule(world.site.get());
        EXPECT_EQ(ScriptedDraws::left(), 1u) << "three copies held A";
    }
    EXPECT_EQ(genotypes(), "CC BC ");

    // Below 1e-7, or without a from allele, nothing is drawn or changed.
    for (const char *from : {"B", ""}) {
        static_cast<StringParameter *>(rule->getParameter("From allele"))->setString(from);
        static_cast<FloatParameter *>(rule->getParameter("Mutation probability"))
            ->setFloat(*from ? 0.00000005f : 1.0f);
        ScriptedDraws draws({0.1f});
        rule->doRule(world.site.get());
        EXPECT_EQ(ScriptedDraws::left(), 1u) << from;
        EXPECT_EQ(genotypes(), "CC BC ") << from;
    }
}

TEST_F(AlleleRules, MutationIntoARandomOtherAlleleSharesTheProbability)
{
    add('A', 'A');
    add('A', 'C');
    std::unique_ptr<PopulationRule> rule =
        load("Mutate Alleles", parameterXml("Locus", "L") + parameterXml("From allele", "A") +
                                   parameterXml("Specify to allele", "false") +
                                   parameterXml("Mutation probability", "0.6"));
    {
        // Below 0.3 gives B, from 0.3 to below 0.6 C, else it stays; a draw for every copy.
        ScriptedDraws draws({0.2f, 0.45f, 0.7f, 0.1f});
        rule->doRule(world.site.get());
        EXPECT_EQ(ScriptedDraws::left(), 0u);
    }
    EXPECT_EQ(genotypes(), "BC AC ");
}

TEST_F(AlleleRules, LocusDefinitionsChangeForLaterIndividuals)
{
    std::unique_ptr<PopulationRule> frequencies = load("Set Initial Allele Frequencies", parameterXml("Locus", "L"));
    static_cast<StringVectorParameter *>(frequencies->getParameter("Alleles"))->setStrings({"A", "B", ""});
    static_cast<DoubleVectorParameter *>(frequencies->getParameter("Initial frequencies"))->setNumbers({1.0, 0.0, 1.0});
    frequencies->doRule(world.site.get());
    // A 1, B 0, C keeps its third (the empty name names no allele): scaled, A 0.75 and C 0.25.
    ScriptedDraws draws({0.3f, 0.8f, 0.74f});
    EXPECT_EQ(locus->getRandomInitialAllele(), 'A');
    EXPECT_EQ(locus->getRandomInitialAllele(), 'C');
    EXPECT_EQ(locus->getRandomInitialAllele(), 'A');

    std::unique_ptr<PopulationRule> rate = load(
        "Set Locus Mutation Probability", parameterXml("Locus", "Q") + parameterXml("Mutation probability", "0.2"));
    rate->doRule(world.site.get()); // an unknown locus is left alone
    EXPECT_EQ(errors.size(), 0u);
}

} // namespace
