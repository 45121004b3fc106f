/*
 * Checks the uniform, normal, discrete and custom distributions: which parameters they refuse, how
 * they turn random numbers into values, and how they are written to and read from XML elements.
 * All of them draw from the one sequence of jovRandom, so tests that predict a value reseed it,
 * note the uniforms that come next, reseed with the same number and then draw. Refusals go through
 * expectCreationError, which expects the same message for each bad parameter.
 */
#include "jovTools/calc/jovCustomProbDist.h"
#include "jovTools/calc/jovDiscreteProbDist.h"
#include "jovTools/calc/jovNormalProbDist.h"
#include "jovTools/calc/jovRandom.h"
#include "jovTools/calc/jovUniformProbDist.h"
#include "jovTools/base/jovException.h"
#include "jovTools/xml/jovXMLElement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>

using namespace jovTools;

namespace {

const char *const kError = "Error creating probability distribution";

void expectCreationError(const char *what, const std::function<void()> &make)
{
    try {
        make();
        // Reached only when make returned normally. An exception of another type is not caught
        // here and fails the test through the framework.
        ADD_FAILURE() << what << ": no exception";
    } catch (const jovException &e) {
        EXPECT_EQ(e.getMessage(), kError) << what;
    }
}

jovString childValue(jovXMLElement *element, const char *name)
{
    jovXMLElement *child = element->getFirstChild(name, jovString(), jovString(), false, false);
    // The marker tells an absent child from one that is present but has an empty value.
    return child != nullptr ? child->getValue(false) : jovString("<missing>");
}

// The names keep the order of the children, so comparing the list checks the order of the elements
// as well as their presence.
std::vector<jovString> childNames(jovXMLElement *element)
{
    std::vector<jovString> names;
    for (jovXMLElement *child : element->getAllChildren())
        names.push_back(child->getName());
    return names;
}

TEST(ProbDist, BadParametersAreRefused)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    expectCreationError("uniform 3..3", [] { jovUniformProbDist(3.0f, 3.0f); });
    expectCreationError("normal spread -1", [] { jovNormalProbDist(0.0f, -1.0f); });
    expectCreationError("discrete zero sum", [] { jovDiscreteProbDist({{"a", 0.0f}, {"b", 0.0f}}); });
    // Weights are divided by their sum, and 1 + -1 leaves nothing to divide by. An infinite or NaN
    // sum is no better, since the quotients would not be probabilities.
    expectCreationError("discrete cancelling sum", [] { jovDiscreteProbDist({{"a", 1.0f}, {"b", -1.0f}}); });
    expectCreationError("discrete infinite", [inf] { jovDiscreteProbDist({{"a", inf}, {"b", 1.0f}}); });
    expectCreationError("custom zero sum", [] { jovCustomProbDist({{1.0f, 0.0f}}); });
    expectCreationError("custom not a number", [nan] { jovCustomProbDist({{1.0f, nan}, {2.0f, 1.0f}}); });
    // Bounds that are not numbers are taken as they are.
    jovUniformProbDist odd(nan, 1.0f);
    EXPECT_TRUE(std::isnan(odd.getLowerBound()));
}

TEST(ProbDist, ProbabilitiesAreScaledToOneAndWrittenScaled)
{
    // The weights add up to 8, so they become 2/8 and 6/8.
    jovDiscreteProbDist d({{"red", 2.0f}, {"white", 6.0f}});
    // An assertion that stops the test, because the next lines index into the pairs.
    ASSERT_EQ(d.getPairs().size(), 2u);
    EXPECT_FLOAT_EQ(d.getPairs()[0].probability, 0.25f);
    EXPECT_FLOAT_EQ(d.getPairs()[1].probability, 0.75f);

    // The caller owns the element that makeXMLRepresentation returns; the unique_ptr frees it.
    std::unique_ptr<jovXMLElement> xml(d.makeXMLRepresentation());
    EXPECT_EQ(xml->getName(), "DiscreteDistribution");
    const std::vector<jovXMLElement *> pairs = xml->getAllChildren();
    ASSERT_EQ(pairs.size(), 2u);
    EXPECT_EQ(pairs[0]->getName(), "DiscreteProbability");
    EXPECT_EQ(childNames(pairs[0]), (std::vector<jovString>{"DiscreteValue", "Probability"}));
    EXPECT_EQ(childValue(pairs[0], "DiscreteValue"), "red");
    EXPECT_EQ(childValue(pairs[0], "Probability"), "0.25");
    EXPECT_EQ(childValue(pairs[1], "Probability"), "0.75");

    jovCustomProbDist c({{1.0f, 1.0f}, {2.0f, 1.0f}, {4.0f, 2.0f}});
    std::unique_ptr<jovXMLElement> cx(c.makeXMLRepresentation());
    EXPECT_EQ(cx->getName(), "ContinuousDistribution");
    const std::vector<jovXMLElement *> children = cx->getAllChildren();
    // The type comes first and is followed by one child per pair, so index 3 is the third pair,
    // with weight 2 of 4.
    ASSERT_EQ(children.size(), 4u);
    EXPECT_EQ(children[0]->getName(), "DistributionType");
    EXPECT_EQ(children[0]->getValue(false), "custom");
    EXPECT_EQ(childNames(children[3]), (std::vector<jovString>{"QuantValue", "Probability"}));
    EXPECT_EQ(childValue(children[3], "QuantValue"), "4");
    EXPECT_EQ(childValue(children[3], "Probability"), "0.5");
}

TEST(ProbDist, DrawsWalkThePairsWithOneUniform)
{
    // These three uniforms are read ahead to predict the three draws below, which works only if
    // each draw takes exactly one number from the sequence.
    jovRandom::initRandSeed(42);
    const float u1 = jovRandom::random01(); // 0.47197
    const float u2 = jovRandom::random01(); // 0.53901
    const float u3 = jovRandom::random01(); // 0.73702

    jovRandom::initRandSeed(42);
    jovDiscreteProbDist d({{"a", 1.0f}, {"b", 1.0f}, {"c", 2.0f}}); // cumulative 0.25, 0.5, 1
    // With 0.47197 the walk passes 0.25 and stops at 0.5, giving b. The first value needs no
    // branch here because this uniform lies above 0.25.
    EXPECT_EQ(d.getRandomValue(), u1 <= 0.5f ? "b" : "c");
    jovCustomProbDist c({{1.0f, 1.0f}, {2.0f, 1.0f}, {3.0f, 1.0f}});
    // 0.53901 lies between one third and two thirds, so the second value, 2, is expected.
    EXPECT_EQ(c.getRandomValue(), u2 <= 1.0f / 3.0f ? 1.0f : (u2 <= 2.0f / 3.0f ? 2.0f : 3.0f));
    jovUniformProbDist u(5.0f, 2.0f); // swapped to 2 .. 5
    EXPECT_FLOAT_EQ(u.getLowerBound(), 2.0f);
    EXPECT_FLOAT_EQ(u.getUpperBound(), 5.0f);
    // 2 + 0.73702 * 3 is about 4.211.
    EXPECT_FLOAT_EQ(u.getRandomValue(), 2.0f + u3 * 3.0f);

    // A custom distribution returns its first value for draws up to a third.
    int low = 0;
    for (int i = 0; i < 3000; ++i) {
        jovRandom::initRandSeed(i + 1);
        const float u = jovRandom::random01();
        // Seeding again with the same number makes the draw use the very uniform that was just
        // read.
        jovRandom::initRandSeed(i + 1);
        const float v = c.getRandomValue();
        if (u <= 1.0f / 3.0f) {
            ++low;
            ASSERT_EQ(v, 1.0f) << u;
        }
    }
    // Guards against an empty check: without a single low draw, the assertion in the loop would
    // never have run.
    EXPECT_GT(low, 0);
}

TEST(ProbDist, EmptyPairs)
{
    // Creation succeeds without pairs, although weights that add up to zero are refused. Drawing
    // then differs: the discrete distribution still returns a string, while the custom one throws.
    jovDiscreteProbDist d({});
    jovCustomProbDist c({});
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(d.getRandomValue(), "");
        try {
            c.getRandomValue();
            ADD_FAILURE() << "no exception";
        } catch (const jovException &e) {
            EXPECT_EQ(e.getMessage(), "");
        }
    }
}

TEST(ProbDist, NormalSpreadIsTheStandardDeviation)
{
    // A spread of zero is allowed, unlike a negative one, and each draw is then exactly the mean.
    jovNormalProbDist fixed(7.5f, 0.0f);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(fixed.getRandomValue(), 7.5f);

    jovNormalProbDist n(10.0f, 4.0f);
    jovRandom::initRandSeed(123);
    double sum = 0.0, squares = 0.0;
    // With 40000 draws the standard error of the mean is 4 / 200 = 0.02, so the tolerance of 0.1
    // leaves ample room. The fixed seed makes the run repeatable.
    const int count = 40000;
    for (int i = 0; i < count; ++i) {
        const double x = n.getRandomValue();
        sum += x;
        squares += x * x;
    }
    const double mean = sum / count;
    EXPECT_NEAR(mean, 10.0, 0.1);
    // The deviation is the root of the mean square minus the squared mean, about sqrt(116 - 100) =
    // 4. Had the parameter been taken as a variance, this would be near 2.
    EXPECT_NEAR(std::sqrt(squares / count - mean * mean), 4.0, 0.1);
}

TEST(ProbDist, ContinuousXmlRoundTrip)
{
    jovNormalProbDist n(-2.5f, 4.0f);
    std::unique_ptr<jovXMLElement> nx(n.makeXMLRepresentation());
    EXPECT_EQ(childNames(nx.get()), (std::vector<jovString>{"DistributionType", "Mean", "Variance"}));
    EXPECT_EQ(childValue(nx.get(), "DistributionType"), "normal");
    // The Variance element carries the spread unchanged, 4 and not 16, and the constructor reads
    // it back the same way. Squaring on one side only would break the round trip.
    EXPECT_EQ(childValue(nx.get(), "Variance"), "4");
    jovNormalProbDist back(nx.get());
    EXPECT_EQ(back.getMean(), -2.5f);
    EXPECT_EQ(back.getSpread(), 4.0f);

    // Both bounds need few digits, so they survive the trip through text exactly, even in exponent
    // form, and can be compared with plain equality.
    jovUniformProbDist u(0.125f, 1000000.0f);
    std::unique_ptr<jovXMLElement> ux(u.makeXMLRepresentation());
    EXPECT_EQ(childNames(ux.get()), (std::vector<jovString>{"DistributionType", "DistributionMinValue", "DistributionMaxValue"}));
    EXPECT_EQ(childValue(ux.get(), "DistributionType"), "uniform");
    EXPECT_EQ(childValue(ux.get(), "DistributionMaxValue"), "1e+06");
    jovUniformProbDist uback(ux.get());
    EXPECT_EQ(uback.getLowerBound(), 0.125f);
    EXPECT_EQ(uback.getUpperBound(), 1000000.0f);
}

TEST(ProbDist, ElementsMissingANumberAreRefused)
{
    std::unique_ptr<jovXMLElement> onlyMin(new jovXMLElement("ContinuousDistribution"));
    onlyMin->addElement(new jovXMLElement("DistributionMinValue", "1"));
    // Capturing by reference is enough because the lambda runs before expectCreationError returns,
    // while the element is still alive.
    expectCreationError("uniform without max", [&] { jovUniformProbDist u(onlyMin.get()); });
    std::unique_ptr<jovXMLElement> onlyMean(new jovXMLElement("ContinuousDistribution"));
    onlyMean->addElement(new jovXMLElement("Mean", "1"));
    expectCreationError("normal without spread", [&] { jovNormalProbDist n(onlyMean.get()); });
    // A null element ends in the same exception as a missing number.
    expectCreationError("null element", [] { jovNormalProbDist n(nullptr); });
    // Equal bounds read from an element are refused as well.
    std::unique_ptr<jovXMLElement> equal(new jovXMLElement("ContinuousDistribution"));
    equal->addElement(new jovXMLElement("DistributionMinValue", "2"));
    equal->addElement(new jovXMLElement("DistributionMaxValue", "2"));
    expectCreationError("uniform element 2..2", [&] { jovUniformProbDist u(equal.get()); });
}

} // namespace
