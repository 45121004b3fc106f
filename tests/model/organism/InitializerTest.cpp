// Trait initializers: default values that follow their parameter, probability
// tables, genetic initializers and the XML each writes.
#include "OrganismFakes.h"

#include "model/core/EngineRegistration.h"
#include "model/core/ZylModelException.h"
#include "model/organism/DiscreteInitializer.h"
#include "model/organism/IndividualInitializer.h"
#include "model/organism/QuantInitializer.h"
#include "model/param/ScalarParameters.h"
#include "model/param/StringParameter.h"

#include "jovTools/calc/jovDiscreteProbDist.h"
#include "jovTools/calc/jovRandom.h"
#include "jovTools/calc/jovUniformProbDist.h"
#include "jovTools/base/jovException.h"

#include <gtest/gtest.h>

namespace initializer_test {

using namespace ZylModel;
using namespace OrganismTest;

// Both default value initializers read their parameter at each call, so a change made through
// getDefaultParameter shows in the next value and in the XML. Null stands for the individual and
// the other argument because a default value depends on neither.
TEST(Initializers, DefaultValuesFollowTheirParameter)
{
    DefaultValDiscreteInitializer colour("Colour Initializer", nullptr, "green");
    EXPECT_EQ(colour.getInitialTraitValue(nullptr, nullptr), jovString("green"));
    colour.getDefaultParameter()->setString("blue");
    EXPECT_EQ(colour.getInitialTraitValue(nullptr, nullptr), jovString("blue"));
    // The caller owns the element that makeXMLRepresentation returns, hence the unique_ptr here
    // and the reset calls below.
    std::unique_ptr<jovTools::jovXMLElement> written(colour.makeXMLRepresentation());
    EXPECT_EQ(text(written.get()), text(parse("<DefaultValue>blue</DefaultValue>").get()));
    // A pointer comparison: looking the parameter up by name must give the very object the getter
    // gives, not an equal one.
    EXPECT_EQ(colour.getParameter("Default value"), colour.getDefaultParameter());

    DefaultValQuantInitializer size("Size Initializer", nullptr, 2.5f);
    EXPECT_EQ(size.getInitialTraitValue(nullptr, nullptr), 2.5f);
    written.reset(size.makeXMLRepresentation());
    EXPECT_EQ(written->getValue(), jovString("2.5"));
    size.getDefaultParameter()->setFloat(4);
    EXPECT_EQ(size.getDefaultVal(), 4.0f);

    // The two base classes fail in opposite ways. The number base returns the marker 1e37f as a
    // value and throws when asked for XML; the discrete base throws for a value and returns an
    // element whose name states the error.
    QuantInitializer base("Base", nullptr);
    EXPECT_EQ(base.getInitialTraitValue(nullptr, nullptr), 1e37f);
    EXPECT_THROW(base.makeXMLRepresentation(), ZylModelException);
    DiscreteInitializer discreteBase("Base", nullptr);
    EXPECT_THROW(discreteBase.getInitialTraitValue(nullptr, nullptr), ZylModelException);
    written.reset(discreteBase.makeXMLRepresentation());
    EXPECT_EQ(written->getName(), jovString("Error_in_saving_initializer_for_discrete_trait"));
}

TEST(Initializers, ProbabilityTablesNeedNotSumToOne)
{
    jovRandom::initRandSeed(12345);
    // The weights 3 and 1 sum to 4, so "common" should come up in 3 / 4 = 0.75 of the draws.
    ProbabilisticDiscreteInitializer table("T", nullptr, {{"common", 3}, {"rare", 1}});
    int common = 0;
    for (int i = 0; i < 4000; ++i)
        common += table.getInitialTraitValue(nullptr, nullptr) == jovString("common");
    // With 4000 draws the standard deviation of the share is about 0.007, so 0.03 leaves more than
    // four of them on each side. The fixed seed keeps the outcome repeatable.
    EXPECT_NEAR(common / 4000.0, 0.75, 0.03);
}

TEST(Initializers, DistributionSetterKeepsThePreviousOnFailure)
{
    ProbabilisticQuantInitializer initializer("Q", nullptr);
    // Before a distribution is set the value is the same 1e37f marker the base class returns.
    EXPECT_EQ(initializer.getInitialTraitValue(nullptr, nullptr), 1e37f);
    initializer.setUniformDistribution(2, 4);
    try {
        initializer.setUniformDistribution(3, 3);
        ADD_FAILURE() << "equal bounds accepted";
    } catch (const jovException &e) {
        EXPECT_EQ(jovString(e.what()), jovString("Error creating probability distribution"));
    } catch (...) {
        // Catching everything else turns a wrong exception type into a recorded failure, so the
        // checks below still run.
        ADD_FAILURE() << "other exception";
    }
    // Stops here if the rejected call changed the type, since the draws below only mean something
    // for the uniform distribution from 2 to 4.
    ASSERT_EQ(initializer.getDistributionType(), int(UniformDistribution));
    jovRandom::initRandSeed(7);
    for (int i = 0; i < 20; ++i) {
        const float v = initializer.getInitialTraitValue(nullptr, nullptr);
        EXPECT_TRUE(v >= 2 && v <= 4) << v;
    }
}

TEST(Initializers, GeneticInitializersCopyTheirMapAndPlaceMapType)
{
    registerEngine();
    FakeSpecies species;
    LocusImp *locus = species.addLocus("L", {'A', 'a'});
    std::vector<jovString> errors;
    auto discElement = parse("<AlleleToTraitMap><MapType>SimpleDominanceMap</MapType><LocusName>L</LocusName>"
                             "<DominantAlleleValue>A</DominantAlleleValue><DominantTraitState>red</DominantTraitState>"
                             "<RecessiveTraitState>white</RecessiveTraitState></AlleleToTraitMap>");
    auto *discMap = AlleleToDiscTraitMap::makeAlleleToDiscTraitMap(discElement.get(), &species, &errors);
    GeneticDiscreteInitializer disc("D", nullptr, discMap);
    // The lookups below would read freed memory if the constructor had stored the pointer it was
    // given.
    delete discMap; // the initializer keeps its own copy
    FakeIndividual individual;
    // Two copies of 'a' leave no dominant 'A', so the map yields the recessive state, white.
    individual.setAlleles(locus, 'a', 'a');
    EXPECT_EQ(disc.getInitialTraitValue(&individual, nullptr), jovString("white"));
    std::unique_ptr<jovTools::jovXMLElement> written(disc.makeXMLRepresentation());
    EXPECT_EQ(written->getAllChildren().back()->getName(), jovString("MapType"));

    auto quantElement = parse("<AlleleToTraitMap><MapType>SimplePolygenicMap</MapType>"
                              "<LocusUsed><LocusName>L</LocusName></LocusUsed><AdditiveEffect>1</AdditiveEffect>"
                              "<MeanLocusValue>1</MeanLocusValue><BaselineValue>0</BaselineValue></AlleleToTraitMap>");
    std::unique_ptr<AlleleToQuantTraitMap> quantMap(
        AlleleToQuantTraitMap::makeAlleleToQuantTraitMap(quantElement.get(), &species, &errors));
    // The unique_ptr keeps ownership of the map passed in, so the initializer must not delete it.
    GeneticQuantInitializer quant("Q", nullptr, quantMap.get());
    written.reset(quant.makeXMLRepresentation());
    EXPECT_EQ(written->getAllChildren().front()->getName(), jovString("MapType"));
    EXPECT_FLOAT_EQ(quant.getMaxPossibleValue(), 3);

    // A lookup that fails inside the map surfaces as the initializer's error.
    FakeIndividual stranger; // holds no allele at the locus
    try {
        disc.getInitialTraitValue(&stranger, nullptr);
        ADD_FAILURE();
    } catch (const ZylModelException &e) {
        EXPECT_EQ(e.message, jovString("Error implementing genetic code"));
    }
    // A null map is refused at construction, before any value can be asked for.
    EXPECT_THROW(GeneticDiscreteInitializer("none", nullptr, nullptr), ZylModelException);
}

TEST(Initializers, IndividualListsAreCopies)
{
    FakeIndividual a, b;
    DefaultValIndividualInitializer initializer({&a, &b});
    // The list comes back by value, so removing an entry leaves the initializer's own list whole.
    // Only the pointers are copied; both lists name the same individuals.
    std::list<Individual *> first = initializer.getInitialTraitValue(nullptr, nullptr);
    first.remove(&a);
    // List equality also compares order, so a must still come before b.
    EXPECT_EQ(initializer.getInitialTraitValue(nullptr, nullptr), (std::list<Individual *>{&a, &b}));
    EXPECT_EQ(initializer.getGenderThatExpresses(), EitherGender);
}

} // namespace initializer_test
