// Traits of every initialisation, their genotype maps and loci are written to
// XML in the form the readers read: reading what was written and writing it
// again gives the same elements.
#include "OrganismFakes.h"

#include "model/core/EngineRegistration.h"
#include "model/organism/TraitBase.h"
#include "model/param/ParameterElement.h"

#include <gtest/gtest.h>

namespace round_trip_test {

using namespace ZylModel;
using namespace OrganismTest;

namespace {

// Supplies the loci that the genotype maps in the cases name. The locus names and allele letters
// here have to agree with those in the case texts: SimpleDominanceMap, for instance, names locus M
// with dominant allele B.
struct Species3 : FakeSpecies
{
    Species3()
    {
        addLocus("L", {'A', 'a'});
        addLocus("M", {'B', 'b'});
        // Three alleles allow six unordered genotypes. The Blood case lists two of them, AA and
        // AB, and leaves the other four to its DefaultTraitState O.
        addLocus("Multi", {'A', 'B', 'C'});
    }
};

// The "Trait" elements a list writes, as one text.
jovString written(TraitOwnerImp &list)
{
    // The root is part of the returned text, so its name must match the root built in the test for
    // the expected text. The root also gives several elements one parent, which lets the text be
    // parsed again and its children handed to a reader.
    jovTools::jovXMLElement root("Traits");
    list.addTraitXMLElements(&root);
    return text(&root);
}

} // namespace

// Each case goes through two lists on one species: the first reads the literal, the second reads
// what the first wrote. The first text is compared with the literal, the second text with the
// first, and then some properties of the two traits with each other.
TEST(RoundTrip, TraitsWrittenAndReadBackAreEqual)
{
    registerEngine();
    // Each literal must already have the form the writer gives, because it is compared as text:
    // element order and number formatting count. MapType, for example, closes the discrete maps
    // but opens the polygenic ones, and 0.123457 has to come back with exactly these digits. Each
    // literal holds one trait, as the checks below look only at the front of each list.
    const char *cases[] = {
        // discrete: default value, table, each map the reader accepts
        "<Trait><TraitName>Colour</TraitName><CopyParentValues>true</CopyParentValues><DiscreteTrait>"
        "<TraitState>Red</TraitState><TraitState>Blue</TraitState><TraitState>Green</TraitState>"
        "<DefaultValue>Green</DefaultValue></DiscreteTrait></Trait>",
        "<Trait><TraitName>Pattern</TraitName><DiscreteTrait><TraitState>Spots</TraitState>"
        "<TraitState>Stripes</TraitState><DiscreteDistribution><DiscreteProbability><DiscreteValue>Spots"
        "</DiscreteValue><Probability>0.75</Probability></DiscreteProbability><DiscreteProbability>"
        "<DiscreteValue>Stripes</DiscreteValue><Probability>0.25</Probability></DiscreteProbability>"
        "</DiscreteDistribution></DiscreteTrait></Trait>",
        "<Trait><TraitName>Haploid</TraitName><DiscreteTrait><TraitState>red</TraitState><TraitState>white"
        "</TraitState><AlleleToTraitMap><LocusName>L</LocusName><AlleleAndTrait><AlleleValue>A</AlleleValue>"
        "<TraitState>red</TraitState></AlleleAndTrait><AlleleAndTrait><AlleleValue>a</AlleleValue><TraitState>"
        "white</TraitState></AlleleAndTrait><MapType>SimpleHaploidDiscMap</MapType></AlleleToTraitMap>"
        "</DiscreteTrait></Trait>",
        "<Trait><TraitName>Tall</TraitName><DiscreteTrait><TraitState>tall</TraitState><TraitState>short"
        "</TraitState><AlleleToTraitMap><LocusName>M</LocusName><DominantAlleleValue>B</DominantAlleleValue>"
        "<DominantTraitState>tall</DominantTraitState><RecessiveTraitState>short</RecessiveTraitState>"
        "<MapType>SimpleDominanceMap</MapType></AlleleToTraitMap></DiscreteTrait></Trait>",
        "<Trait><TraitName>Petal</TraitName><DiscreteTrait><TraitState>red</TraitState><TraitState>pink"
        "</TraitState><TraitState>white</TraitState><AlleleToTraitMap><LocusName>L</LocusName>"
        "<DominantAlleleValue>A</DominantAlleleValue><DominantTraitState>red</DominantTraitState>"
        "<RecessiveTraitState>white</RecessiveTraitState><HeterozygousTraitState>pink</HeterozygousTraitState>"
        "<MapType>IncompleteDominanceMap</MapType></AlleleToTraitMap></DiscreteTrait></Trait>",
        "<Trait><TraitName>Blood</TraitName><DiscreteTrait><TraitState>A</TraitState><TraitState>AB"
        "</TraitState><TraitState>O</TraitState><AlleleToTraitMap><LocusName>Multi</LocusName>"
        "<DefaultTraitState>O</DefaultTraitState><GenotypeAndTrait><Genotype>AA</Genotype><TraitState>A"
        "</TraitState></GenotypeAndTrait><GenotypeAndTrait><Genotype>AB</Genotype><TraitState>AB</TraitState>"
        "</GenotypeAndTrait><MapType>MultipleAlleleMap</MapType></AlleleToTraitMap></DiscreteTrait></Trait>",
        // quantitative: default value, each distribution, both maps (one gender-specific)
        "<Trait><TraitName>Size</TraitName><QuantitativeTrait><TraitIsBounded>true</TraitIsBounded>"
        "<TraitMinValue>0.123457</TraitMinValue><TraitMaxValue>10</TraitMaxValue><DefaultValue>2.5"
        "</DefaultValue></QuantitativeTrait></Trait>",
        "<Trait><TraitName>Uniform</TraitName><QuantitativeTrait><ContinuousDistribution><DistributionType>"
        "uniform</DistributionType><DistributionMinValue>1</DistributionMinValue><DistributionMaxValue>3"
        "</DistributionMaxValue></ContinuousDistribution></QuantitativeTrait></Trait>",
        "<Trait><TraitName>Normal</TraitName><QuantitativeTrait><ContinuousDistribution><DistributionType>"
        "normal</DistributionType><Mean>5</Mean><Variance>1.5</Variance></ContinuousDistribution>"
        "</QuantitativeTrait></Trait>",
        "<Trait><TraitName>Custom</TraitName><QuantitativeTrait><ContinuousDistribution><DistributionType>"
        "custom</DistributionType><CustomProbability><QuantValue>1</QuantValue><Probability>0.25</Probability>"
        "</CustomProbability><CustomProbability><QuantValue>2</QuantValue><Probability>0.75</Probability>"
        "</CustomProbability></ContinuousDistribution></QuantitativeTrait></Trait>",
        "<Trait><TraitName>Simple</TraitName><QuantitativeTrait><TraitIsBounded>true</TraitIsBounded>"
        "<TraitMinValue>0</TraitMinValue><TraitMaxValue>20</TraitMaxValue><AlleleToTraitMap><MapType>"
        "SimplePolygenicMap</MapType><LocusUsed><LocusName>L</LocusName></LocusUsed><LocusUsed><LocusName>M"
        "</LocusName><PositiveAllele>B</PositiveAllele><NegativeAllele>b</NegativeAllele></LocusUsed>"
        "<AdditiveEffect>0.5</AdditiveEffect><MeanLocusValue>1</MeanLocusValue><BaselineValue>10</BaselineValue>"
        "<GeneticMultiplier>2</GeneticMultiplier><RandomEffectMultiplier>1</RandomEffectMultiplier>"
        "</AlleleToTraitMap></QuantitativeTrait></Trait>",
        "<Trait><TraitName>Milk</TraitName><QuantitativeTrait><GenderSpecific>true</GenderSpecific>"
        "<ExpressGender>females</ExpressGender><OtherGenderValue>0</OtherGenderValue><AlleleToTraitMap>"
        "<MapType>GeneralPolygenicMap</MapType><LocusUsed><LocusName>L</LocusName><AdditiveEffect>1"
        "</AdditiveEffect><MeanLocusValue>2</MeanLocusValue><DominanceEffect>0.5</DominanceEffect></LocusUsed>"
        "<BaselineValue>0</BaselineValue><GeneticMultiplier>1</GeneticMultiplier><RandomEffectMultiplier>0.5"
        "</RandomEffectMultiplier><RandomEffect><ContinuousDistribution><DistributionType>uniform"
        "</DistributionType><DistributionMinValue>-1</DistributionMinValue><DistributionMaxValue>1"
        "</DistributionMaxValue></ContinuousDistribution></RandomEffect></AlleleToTraitMap></QuantitativeTrait>"
        "</Trait>",
    };
    // The ASSERT checks leave the whole test, so a case that fails to load also keeps the later
    // cases from running. The EXPECT checks let the loop go on.
    for (const char *input : cases) {
        // Declared before both lists, which keep working with its address, so it is destroyed
        // after them. Sharing one species also means that both lists find their loci in the same
        // place.
        Species3 species;
        std::vector<TempLinkedParamValue> links;
        std::vector<jovString> errors;
        auto element = parse(input);
        ASSERT_TRUE(element) << input;
        GeneticTraitList first(&species);
        ASSERT_TRUE(first.loadTraits(nullptr, {element.get()}, nullptr, links, &errors)) << input;
        const jovString once = written(first);
        jovTools::jovXMLElement root("Traits");
        // A second parse is needed because release() hands the tree over to root. The tree in
        // element still belongs to its own pointer, and adding that one would give it two owners.
        root.addElement(parse(input).release());
        // Both sides pass through text(), so a difference here lies in the elements or their
        // values, not in how the output is laid out.
        EXPECT_EQ(once, text(&root)) << "written differs from the original";

        // The parsed element is the Traits root, so its children, not the root itself, are what
        // the second list loads. The tree has to stay alive during that load.
        auto again = parse(once.toCString());
        GeneticTraitList second(&species);
        ASSERT_TRUE(second.loadTraits(nullptr, again->getAllChildren(), nullptr, links, &errors)) << once;
        // Catches what the reader drops or changes: a value that was written but not taken in
        // would be absent from, or different in, the second text.
        EXPECT_EQ(written(second), once);
        // The getters are compared as well as the text, because a property that the writer left
        // out both times would not show up as a difference between two texts.
        Trait *a = first.getAllTraits().front();
        Trait *b = second.getAllTraits().front();
        EXPECT_EQ(a->getTraitType(), b->getTraitType());
        EXPECT_EQ(a->getInitType(), b->getInitType());
        EXPECT_EQ(a->getGenderExpression(), b->getGenderExpression());
        EXPECT_EQ(a->getCopyParentValue(), b->getCopyParentValue());
        EXPECT_EQ(a->getLoci(), b->getLoci());
        // Both loads append to the same vector, so this covers the two of them and also fails on a
        // message that came with a successful load. The streamed part runs only on failure, so
        // front() is not called on an empty vector.
        EXPECT_TRUE(errors.empty()) << errors.front();
    }
}

// Each case goes twice through the chain of description, LocusImp and XML element. Pass 0 starts
// from the literal and pass 1 from the element that pass 0 wrote, so the second pass tests the
// reader on the writer's own output.
TEST(RoundTrip, LociWrittenAndReadBackAreEqual)
{
    // The given frequencies of each locus already add up to 1, such as 0.75 and 0.25, so scaling
    // leaves them as they are and the text can be compared directly. The locus Single gives no
    // frequency and must be written without one.
    const char *cases[] = {
        // Frequencies are stored scaled to sum 1 and written so.
        "<Locus><LocusName>Plain</LocusName><Allele><AlleleValue>A</AlleleValue><InitialFrequency>0.5"
        "</InitialFrequency></Allele><Allele><AlleleValue>a</AlleleValue><AlleleDescription>recessive"
        "</AlleleDescription><InitialFrequency>0.5</InitialFrequency></Allele></Locus>",
        "<Locus><LocusName>Mutating</LocusName><MutationType>singlerate</MutationType><MutationRate>0.03"
        "</MutationRate><Allele><AlleleValue>A</AlleleValue><InitialFrequency>0.25</InitialFrequency></Allele>"
        "<Allele><AlleleValue>B</AlleleValue><InitialFrequency>0.25</InitialFrequency></Allele><Allele>"
        "<AlleleValue>C</AlleleValue><InitialFrequency>0.25</InitialFrequency></Allele><Allele><AlleleValue>D"
        "</AlleleValue><InitialFrequency>0.25</InitialFrequency></Allele></Locus>",
        "<Locus><LocusName>Single</LocusName><Allele><AlleleValue>A</AlleleValue></Allele></Locus>",
        "<Locus><LocusName>OffY</LocusName><OnYChromosome>false</OnYChromosome><MutationType>singlerate"
        "</MutationType><MutationRate>0.2</MutationRate><Allele><AlleleValue>A</AlleleValue><InitialFrequency>"
        "0.75</InitialFrequency><DNASequence>ACGT</DNASequence></Allele><Allele><AlleleValue>a</AlleleValue>"
        "<InitialFrequency>0.25</InitialFrequency></Allele></Locus>",
    };
    for (const char *input : cases) {
        auto element = parse(input);
        std::unique_ptr<LocusImp> locus;
        jovString once;
        std::vector<float> matrix;
        for (int pass = 0; pass < 2; ++pass) {
            LocusDescription description;
            ASSERT_TRUE(description.read(element.get())) << input;
            // Holds pointers into description.alleles, so description must live, and its container
            // must not be changed, while this vector is in use.
            std::vector<AlleleImp *> alleles;
            for (AlleleImp &allele : description.alleles)
                alleles.push_back(&allele);
            const int n = int(alleles.size());
            // Only a single rate is turned into a matrix; a description with another mutation type
            // would be built here as a locus without mutation. A new case with such a type needs
            // its own branch.
            const bool single = description.mutationRateType == SingleRateMutation;
            // The locus gets the expanded matrix and not the rate. To write singlerate and 0.03
            // again, as the comparison with the literal demands, it has to recover both from the
            // matrix.
            locus.reset(new LocusImp(description.name, single ? MatrixMutation : NoMutation, alleles,
                                     single ? LocusImp::singleRateMatrix(n, description.mutationRate)
                                            : std::vector<float>(),
                                     nullptr, description.onY));
            std::unique_ptr<jovTools::jovXMLElement> out(locus->makeXMLRepresentation());
            // Flattened row by row, so the pair (i, j) lands at index i * n + j. With the four
            // alleles of Mutating, the pair (1, 2) is entry 6 of 16.
            std::vector<float> probabilities;
            for (int i = 0; i < n; ++i) {
                for (int j = 0; j < n; ++j)
                    probabilities.push_back(locus->getMutationProbability(i, j));
            }
            if (pass == 0)
                matrix = probabilities;
            // The condition on pass keeps the body from running in pass 0, where the matrix has
            // only just been stored. The tolerance allows for rounding, since the rate travels as
            // decimal text between the passes.
            for (size_t k = 0; k < matrix.size() && pass == 1; ++k)
                EXPECT_NEAR(probabilities[k], matrix[k], 1e-6) << input;
            if (pass == 0) {
                once = text(out.get());
                EXPECT_EQ(once, text(parse(input).get()));
            } else {
                EXPECT_EQ(text(out.get()), once);
            }
            // Makes the written tree the input of the next pass and frees the one read before. It
            // has to come last, because out no longer holds the tree afterwards.
            element.reset(out.release());
        }
    }
    // A single-rate locus keeps its rate through a write and a read.
    auto element = parse(cases[1]);
    // Index 1 is the locus Mutating, so a case inserted before it would change what is tested
    // here. This reads the literal only; the loop has already compared the written text with it,
    // and the two checks together cover the rate.
    LocusDescription description;
    ASSERT_TRUE(description.read(element.get()));
    EXPECT_EQ(description.mutationRateType, int(SingleRateMutation));
    // The value 0.03 has no exact binary form, so the comparison allows a few units in the last
    // place.
    EXPECT_FLOAT_EQ(description.mutationRate, 0.03f);
}

} // namespace round_trip_test
