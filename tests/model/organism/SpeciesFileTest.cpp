// The "Species" element: genetics, built-in traits and rules read from it,
// and a species written and read back.
#include "PopulationWorld.h"

#include "model/core/EngineRegistration.h"
#include "model/core/Model.h"
#include "model/organism/ChromosomeImp.h"
#include "model/organism/LocusImp.h"
#include "model/organism/SpeciesImp.h"
#include "model/organism/Trait.h"
#include "model/organism/TraitBase.h"
#include "model/param/ParameterElement.h"
#include "model/rule/BehaviorRule.h"

#include "jovTools/xml/jovXMLElement.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace species_file_test {

using namespace ZylModel;
using jovTools::jovString;
using jovTools::jovXMLElement;

namespace {

// Makes the freeing of a behaviour rule visible: each destruction raises a shared counter, which a
// test can read after the species has replaced one of its rules.
class CountedBehaviorRule : public BehaviorRule
{
public:
    CountedBehaviorRule(const jovString &name, const jovString &nickname, VisibleModel *model, SpeciesImp *species)
        : BehaviorRule(name, nickname, model, species)
    {
    }
    ~CountedBehaviorRule() override { ++deleted(); }
    // The counter lives as long as the process and is shared by the tests, so a test that checks
    // it must set it to 0 first. Returning a reference makes that assignment possible.
    static int &deleted()
    {
        static int count = 0;
        return count;
    }
};

// Gives each test a new model and a helper that fills one species from text. Tests that read a
// species back build a second model of their own.
class SpeciesFile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Runs before each test, so the same registrations are repeated within one process. They
        // come before the XML is read, because rules are looked up there by name.
        registerEngine();
        poptest::registerCountedKinds();
        // After this, the rule name Idle in a species text creates a counted rule. Names such as
        // Fly are not added here. The new object is handed out as a raw pointer, and the receiver
        // has to delete it.
        BehaviorRule::factory().add("Idle", [](const jovString &name, const jovString &nickname,
                                               VisibleModel *model, SpeciesImp *species) {
            return new CountedBehaviorRule(name, nickname, model, species);
        });
    }

    // A model with the sites named, and the species read from the text.
    SpeciesImp *load(const char *text, std::vector<jovString> &errors, bool *result = nullptr)
    {
        // The sites must exist before the species is read, since its rules refer to them by name.
        // A name outside this pair, such as Nowhere, has no site in the model. The helper is meant
        // for one call per test, because it adds the same sites and species name to the one model.
        for (const char *site : {"S1", "S2"})
            model.addSite(site, bounds, false, -1);
        // Kept in the fixture, so the parsed tree outlives the load and stays until the test ends.
        element.reset(jovXMLElement::createFromString(text, false, false));
        EXPECT_TRUE(element != nullptr);
        auto *species = static_cast<SpeciesImp *>(model.addSpecies("Fox", -1));
        // A false result is passed on but not checked here, because some tests expect it and go on
        // to examine what the species holds after a load with errors.
        const bool loaded = species->loadSpecies(element.get(), &model, model.getPendingLinks(), &errors);
        if (result)
            *result = loaded;
        return species;
    }

    // Keeps the order in which the species lists its traits. The tests compare whole vectors, so
    // they fix that order as well as the names.
    static std::vector<jovString> traitNames(SpeciesImp *species)
    {
        std::vector<jovString> names;
        for (Trait *trait : species->getAllTraits())
            names.push_back(trait->getName());
        return names;
    }

    jovTools::jovRect bounds{0, 10, 0, 10};
    Model model;
    std::unique_ptr<jovXMLElement> element;
};

} // namespace

// Covers the defaults of an empty description: two gene copies, a Tag trait that nobody declared,
// and no minimum number of offspring, which reads as -1.
TEST_F(SpeciesFile, ANameAloneGivesADiploidSpeciesWithTheTagTraitOnly)
{
    std::vector<jovString> errors;
    bool loaded = false;
    SpeciesImp *species = load("<Species><SpeciesName>Fox</SpeciesName></Species>", errors, &loaded);
    EXPECT_TRUE(loaded);
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(species->getGeneticMultiplicity(), 2);
    EXPECT_EQ(traitNames(species), std::vector<jovString>{"Tag"});
    EXPECT_EQ(species->getTagTrait()->getTraitType(), QuantTraitType);
    // The cast to QuantTrait depends on the trait type checked in the line before.
    EXPECT_FALSE(static_cast<QuantTrait *>(species->getTagTrait())->getBounded());
    EXPECT_EQ(species->getMinOffspring(), -1);

    std::unique_ptr<jovXMLElement> written(species->makeXMLRepresentation());
    // The default of 2 is not written out. A reader that finds no such element has to arrive at 2
    // again, as the load above does.
    EXPECT_EQ(written->getFirstChild("GeneticMultiplicity"), nullptr);
}

// Puts one unfit genetic item at a time into an otherwise valid species and checks three things:
// the load reports failure, exactly one message is given, and the Tag trait is still created.
TEST_F(SpeciesFile, GeneticItemsThatDoNotFitAreRefusedWithTheirMessages)
{
    struct Case
    {
        const char *children;
        // The complete text of the one expected message, compared literally. Failures of a locus
        // are reported with the word allele, so a change of wording in the loader has to be made
        // here too.
        const char *message;
    };
    // The values include some just past a limit, such as a mutation rate of 1.0001, and some
    // extreme ones, such as a sequence length of 900000000. Items without a name have separate
    // messages, since there is no name to quote; the others name the item and the species.
    const Case cases[] = {
        {"<Locus><LocusName>L</LocusName><AlleleCount>11</AlleleCount></Locus>",
         "Load or creation error for allele L in species Fox"},
        {"<Locus><LocusName>L</LocusName><MutationType>SingleRate</MutationType><MutationRate>1.0001</MutationRate>"
         "<AlleleCount>2</AlleleCount></Locus>",
         "Load or creation error for allele L in species Fox"},
        {"<Sequence><SequenceLength>3</SequenceLength></Sequence>",
         "One of the sequences was not given a name for species: Fox"},
        {"<Sequence><SequenceName>Q</SequenceName></Sequence>", "Load or creation error for sequence Q in species Fox"},
        {"<Sequence><SequenceName>Q</SequenceName><SequenceLength>900000000</SequenceLength></Sequence>",
         "Load or creation error for sequence Q in species Fox"},
        {"<Chromosome><ChromosomeLength>3</ChromosomeLength></Chromosome>",
         "One of the chromosomes not given a name for species Fox"},
        {"<Chromosome><ChromosomeName>C</ChromosomeName><ChromosomeLength>10</ChromosomeLength>"
         "<CentromereLocation>5</CentromereLocation><LocusOnChromosome><Location>0</Location><Locus>"
         "<LocusName>M</LocusName><AlleleCount>2</AlleleCount></Locus></LocusOnChromosome></Chromosome>",
         "Load or creation error for chromosome C in species Fox"},
    };
    for (const Case &c : cases) {
        // A new model for each case keeps the species name Fox and the pending links of one case
        // out of the next.
        Model fresh;
        std::unique_ptr<jovXMLElement> speciesElement(jovXMLElement::createFromString(
            jovString("<Species><SpeciesName>Fox</SpeciesName>") + c.children + "</Species>", false, false));
        auto *species = static_cast<SpeciesImp *>(fresh.addSpecies("Fox", -1));
        std::vector<jovString> errors;
        EXPECT_FALSE(species->loadSpecies(speciesElement.get(), &fresh, fresh.getPendingLinks(), &errors))
            << c.children;
        // Comparing whole vectors also fails on an additional message, so one unfit item must not
        // set off a second complaint.
        EXPECT_EQ(errors, std::vector<jovString>{c.message}) << c.children;
        EXPECT_NE(species->getTagTrait(), nullptr);
    }
}

// Mixes four situations: a flag for a trait that is also declared (Age), a flag without its
// required value (Energy), a value without its flag (Torque), and flags that are complete (Sex,
// Length, Orientation).
TEST_F(SpeciesFile, BuiltInTraitsComeFromFlagsOrDeclaredTraits)
{
    std::vector<jovString> errors;
    SpeciesImp *species = load(
        "<Species><SpeciesName>Fox</SpeciesName>"
        "<Trait><TraitName>Age</TraitName><QuantitativeTrait><DefaultValue>5</DefaultValue></QuantitativeTrait>"
        "</Trait><AgeTrait>true</AgeTrait><GenderTrait>true</GenderTrait>"
        "<MaleToFemaleSexRatio>3</MaleToFemaleSexRatio><EnergyTrait>true</EnergyTrait>"
        "<LengthTrait>true</LengthTrait><DefaultLengthValue>2</DefaultLengthValue>"
        "<OrientationTrait>true</OrientationTrait><DefaultTorqueValue>1.5</DefaultTorqueValue></Species>",
        errors);
    EXPECT_EQ(errors, std::vector<jovString>{"No DefaultEnergyValue for the trait Energy of species Fox"});
    // Age appears once although it is both declared and flagged: the flag takes up the declared
    // trait instead of adding another. Energy is left out after its message, while the traits
    // after it are still created.
    EXPECT_EQ(traitNames(species), (std::vector<jovString>{"Age", "Sex", "Tag", "Length", "Orientation"}));
    EXPECT_EQ(species->getAgeTrait(), species->getTrait("Age"));
    EXPECT_EQ(species->getEnergyTrait(), nullptr);
    // DefaultTorqueValue alone creates no trait, and the exact error list above shows that it
    // gives no message either.
    EXPECT_EQ(species->getTorqueTrait(), nullptr);
    // With a sex ratio and no sex chromosome, the sex of an individual is drawn from a
    // distribution. The species with a sex chromosome further down expects GeneticInit instead.
    EXPECT_EQ(species->getGenderTrait()->getInitType(), DistributionInit);
}

// One text combines rules that fit with rules that do not, to show that a refused rule makes the
// load return false without removing the accepted ones.
TEST_F(SpeciesFile, RulesAreFiledUnderTheirSitesAndAReplacedInitRuleIsFreed)
{
    // Must happen before the load, because the replaced rule is deleted during it, and rules of
    // earlier tests may already have been counted.
    CountedBehaviorRule::deleted() = 0;
    std::vector<jovString> errors;
    bool loaded = false;
    SpeciesImp *species = load(
        "<Species><SpeciesName>Fox</SpeciesName>"
        "<InitializationRule><BehaviorRule><RuleName>Idle</RuleName></BehaviorRule></InitializationRule>"
        "<InitializationRule><BehaviorRule><RuleName>Idle</RuleName></BehaviorRule>"
        "<PopulationRule><RuleName>Grow</RuleName><SiteName>S2</SiteName></PopulationRule></InitializationRule>"
        "<PopulationRule><RuleName>Shrink</RuleName><SiteName>S1</SiteName><SiteName>Nowhere</SiteName>"
        "</PopulationRule>"
        "<PopulationRule><RuleName>Spread</RuleName></PopulationRule>"
        "<PopulationRule><RuleName>Vanish</RuleName></PopulationRule>"
        "<ImmigrationRule><RuleName>Arrive</RuleName><SiteName>S1</SiteName></ImmigrationRule>"
        "<BehaviorRule><RuleName>Fly</RuleName></BehaviorRule>"
        "<BehaviorRuleMF><RuleName>Think</RuleName><Type>Think</Type></BehaviorRuleMF></Species>",
        errors, &loaded);
    EXPECT_FALSE(loaded);
    // The second InitializationRule brings another Idle rule, and the first is deleted at that
    // moment. The count is exactly 1 because the second is still held by the species while the
    // model lives.
    EXPECT_EQ(CountedBehaviorRule::deleted(), 1);
    EXPECT_NE(species->getInitBehaviorRule(), nullptr);
    // Neither the BehaviorRule named Fly nor the BehaviorRuleMF named Think ends up as the
    // simulation rule, so the pointer stays null.
    EXPECT_EQ(species->getSimBehaviorRule(), nullptr);
    ModelSite *s1 = model.getModelSite("S1");
    ModelSite *s2 = model.getModelSite("S2");
    // S1 is named by the population rule Shrink and by the immigration rule Arrive, yet only one
    // rule is counted for it. Grow stands inside an InitializationRule and is therefore counted
    // for S2 among the initial rules.
    EXPECT_EQ(species->getNumberOfSimPopRules(s1), 1);
    EXPECT_EQ(species->getNumberOfInitPopRules(s2), 1);
    EXPECT_EQ(species->getAllSimPopRules().size(), 2u);
    // The messages are searched one by one, so neither their order nor further messages from the
    // same load matter.
    EXPECT_TRUE(std::find(errors.begin(), errors.end(),
                          "No sites set for population rule 'Spread' in species 'Fox'") != errors.end());
    EXPECT_TRUE(std::find(errors.begin(), errors.end(), "Population rule name not recognized: Vanish") !=
                errors.end());
    EXPECT_TRUE(std::find(errors.begin(), errors.end(), "Error loading behavior rule Think for species Fox") !=
                errors.end());
    // The rule that stays must be known to the model as an owner of parameters. The search is by
    // address, so another rule of the same name would not satisfy it.
    const auto owners = model.getParameterOwners();
    EXPECT_TRUE(std::find(owners.begin(), owners.end(), species->getInitBehaviorRule()) != owners.end());
}

// Writes a species, reads it into a second model and writes it again. The interest lies in links
// between parts: the locus on its chromosome, the trait that maps that locus, and the built-in
// roles of Sex and Tag.
TEST_F(SpeciesFile, ASexedDiploidSpeciesKeepsItsChromosomesRolesAndTagWhenWrittenAndReadBack)
{
    std::vector<jovString> errors;
    // The locus Fur gives only a number of alleles, so the map refers to its dominant allele by
    // the generated value 1.
    SpeciesImp *species = load(
        "<Species><SpeciesName>Fox</SpeciesName><GenderTrait>true</GenderTrait>"
        "<Chromosome><ChromosomeName>X</ChromosomeName><ChromosomeLength>10</ChromosomeLength>"
        "<CentromereLocation>4</CentromereLocation><SexChromosome>true</SexChromosome>"
        "<LocusOnChromosome><Location>3</Location><Locus><LocusName>Fur</LocusName>"
        "<OnYChromosome>false</OnYChromosome><AlleleCount>2</AlleleCount></Locus></LocusOnChromosome>"
        "</Chromosome>"
        "<Trait><TraitName>Colour</TraitName><DiscreteTrait><TraitState>dark</TraitState>"
        "<TraitState>light</TraitState><AlleleToTraitMap><MapType>SimpleDominanceMap</MapType>"
        "<LocusName>Fur</LocusName><DominantAlleleValue>1</DominantAlleleValue>"
        "<DominantTraitState>dark</DominantTraitState><RecessiveTraitState>light</RecessiveTraitState>"
        "</AlleleToTraitMap></DiscreteTrait></Trait></Species>",
        errors);
    ASSERT_TRUE(errors.empty()) << errors[0].toQString().toStdString();
    EXPECT_EQ(traitNames(species), (std::vector<jovString>{"Sex", "Colour", "Tag"}));

    std::unique_ptr<jovXMLElement> written(species->makeXMLRepresentation());
    // A separate model, so the copy can only get its content from the written element and the
    // names can be used again without a clash.
    Model other;
    auto *copy = static_cast<SpeciesImp *>(other.addSpecies("Fox", -1));
    std::vector<jovString> copyErrors;
    // A load can fail without a message, so the failure text tests for an empty vector before it
    // takes the first entry.
    EXPECT_TRUE(copy->loadSpecies(written.get(), &other, other.getPendingLinks(), &copyErrors))
        << (copyErrors.empty() ? std::string() : copyErrors[0].toQString().toStdString());
    EXPECT_EQ(traitNames(copy), traitNames(species));
    ASSERT_NE(copy->getChromosome("X"), nullptr);
    EXPECT_TRUE(copy->getChromosome("X")->isSexChromosome());
    EXPECT_EQ(copy->getChromosome("X")->getLoci().size(), 1u);
    // The locus must come back on its chromosome only, not a second time as an unlinked one.
    EXPECT_TRUE(copy->getUnlinkedLoci().empty());
    // Compares addresses: the role must point to the trait in the list, not to a separate trait of
    // the same kind.
    EXPECT_EQ(copy->getGenderTrait(), copy->getTrait("Sex"));
    EXPECT_EQ(copy->getGenderTrait()->getInitType(), GeneticInit);
    EXPECT_EQ(copy->getTagTrait(), copy->getTrait("Tag"));
    // Comparing the two texts covers what the getters above do not ask for.
    std::unique_ptr<jovXMLElement> again(copy->makeXMLRepresentation());
    EXPECT_EQ(again->toJovString(), written->toJovString());
}

// The same rule name Idle serves in three places, and only the nicknames Start, Live and Grow tell
// them apart. A rule written to the wrong place would therefore show up by its name.
TEST_F(SpeciesFile, BehaviourRulesOfTheSpeciesAndItsTraitsAreWrittenBack)
{
    std::vector<jovString> errors;
    SpeciesImp *species = load(
        "<Species><SpeciesName>Fox</SpeciesName>"
        "<InitializationRule><BehaviorRule><RuleName>Idle</RuleName><Nickname>Start</Nickname></BehaviorRule>"
        "</InitializationRule><BehaviorRule><RuleName>Idle</RuleName><Nickname>Live</Nickname></BehaviorRule>"
        "<Trait><TraitName>Size</TraitName><QuantitativeTrait><DefaultValue>2</DefaultValue>"
        "<InitializingBehaviorRule><RuleName>Idle</RuleName><Nickname>Grow</Nickname></InitializingBehaviorRule>"
        "</QuantitativeTrait></Trait></Species>",
        errors);
    ASSERT_TRUE(errors.empty()) << errors[0].toQString().toStdString();
    std::unique_ptr<jovXMLElement> written(species->makeXMLRepresentation());

    Model other;
    auto *copy = static_cast<SpeciesImp *>(other.addSpecies("Fox", -1));
    std::vector<jovString> copyErrors;
    EXPECT_TRUE(copy->loadSpecies(written.get(), &other, other.getPendingLinks(), &copyErrors));
    ASSERT_NE(copy->getInitBehaviorRule(), nullptr);
    ASSERT_NE(copy->getSimBehaviorRule(), nullptr);
    // getName() returns the nickname when one was given, so Start is expected here and not Idle.
    EXPECT_EQ(copy->getInitBehaviorRule()->getName(), "Start");
    EXPECT_EQ(copy->getSimBehaviorRule()->getName(), "Live");
    // The initializing rule is reached through TraitCommon, not through the Trait pointer that the
    // species returns. The cast gives null if the trait is of another kind, hence the check before
    // its use.
    auto *size = dynamic_cast<TraitCommon *>(copy->getTrait("Size"));
    ASSERT_NE(size, nullptr);
    ASSERT_NE(size->getInitializingRule(), nullptr);
    EXPECT_EQ(size->getInitializingRule()->getName(), "Grow");
    std::unique_ptr<jovXMLElement> again(copy->makeXMLRepresentation());
    EXPECT_EQ(again->toJovString(), written->toJovString());
}

} // namespace species_file_test
