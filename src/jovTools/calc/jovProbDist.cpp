// The discrete and continuous probability distributions.

#include "jovTools/calc/jovCustomProbDist.h"
#include "jovTools/calc/jovDiscreteProbDist.h"
#include "jovTools/calc/jovNormalProbDist.h"
#include "jovTools/calc/jovRandom.h"
#include "jovTools/calc/jovUniformProbDist.h"

#include "jovTools/base/jovException.h"
#include "jovTools/xml/jovXMLElement.h"

#include <cmath>
#include <utility>

namespace jovTools {

namespace {

const char *const kCreationError = "Error creating probability distribution";

// Divides each probability by their sum, in single precision. A sum of zero
// (or one that is not finite) would leave values that are not numbers.
template <typename Pair> void scaleToOne(std::vector<Pair> &pairs)
{
    // An empty list passes through unscaled and without an error; a later pick then finds nothing,
    // and each caller of pick deals with the null in its own way.
    if (pairs.empty())
        return;
    float sum = 0.0f;
    for (const Pair &p : pairs)
        sum += p.probability;
    // Tested before the first division, so a throw leaves the list as it was. Otherwise weights
    // need not be fractions: 2, 3 and 5 have the sum 10 and become 0.2, 0.3 and 0.5.
    if (sum == 0.0f || !std::isfinite(sum))
        throw jovException(kCreationError);
    for (Pair &p : pairs)
        p.probability = p.probability / sum;
}

// The first pair at which the running sum reaches u; null when none does.
template <typename Pair> const Pair *pick(const std::vector<Pair> &pairs, float u)
{
    float sum = 0.0f;
    // With probabilities 0.2, 0.3 and 0.5 and u = 0.4, the running sums are 0.2 and then 0.5, so
    // the second pair is picked. Since random01 stays above 0, a leading pair of probability 0 is
    // passed over.
    for (const Pair &p : pairs) {
        sum += p.probability;
        if (sum >= u)
            return &p;
    }
    // Reached for an empty list, and also when float rounding leaves the total of the scaled
    // probabilities slightly below 1 and u falls in that gap.
    return nullptr;
}

jovXMLElement *numberElement(const char *name, float value)
{
    return new jovXMLElement(name, jovString::stringFromFloat(value));
}

// The number of the first child of that name; throws when there is none.
float readNumber(jovXMLElement *element, const char *name)
{
    // The constructors that take an element pass it on untested, so this is where a null one is
    // turned into an exception.
    if (element == nullptr)
        throw jovException(kCreationError);
    jovXMLElement *child = element->getFirstChild(name, jovString(), jovString(), false, false);
    if (child == nullptr)
        throw jovException(kCreationError);
    return static_cast<float>(child->getValue(false).ToDouble());
}

// Common frame of the uniform, normal and custom forms, which differ in the type text and in the
// children their callers append.
jovXMLElement *continuousElement(const char *type)
{
    jovXMLElement *root = new jovXMLElement("ContinuousDistribution");
    root->addElement(new jovXMLElement("DistributionType", type));
    return root;
}

} // namespace

// ---- discrete ------------------------------------------------------------------

jovDiscreteProbDist::jovDiscreteProbDist(const std::vector<DiscreteProb> &pairs) : mPairs(pairs)
{
    // Scales the member copy, so the caller's list keeps its own weights.
    makeProbsSumToOne();
}

jovDiscreteProbDist::~jovDiscreteProbDist() = default;

void jovDiscreteProbDist::makeProbsSumToOne()
{
    scaleToOne(mPairs);
}

jovString jovDiscreteProbDist::getRandomValue()
{
    // A failed pick gives an empty string here, whereas jovCustomProbDist throws in the same case.
    const DiscreteProb *p = pickRandomPair();
    return p != nullptr ? p->value : jovString();
}

const DiscreteProb *jovDiscreteProbDist::pickRandomPair() const
{
    return pick(mPairs, jovRandom::random01());
}

jovXMLElement *jovDiscreteProbDist::makeXMLRepresentation()
{
    // Writes the probabilities as scaled, not as passed in: weights 1 and 3 appear as 0.25 and
    // 0.75.
    jovXMLElement *root = new jovXMLElement("DiscreteDistribution");
    for (const DiscreteProb &p : mPairs) {
        jovXMLElement *pair = new jovXMLElement("DiscreteProbability");
        pair->addElement(new jovXMLElement("DiscreteValue", p.value));
        pair->addElement(numberElement("Probability", p.probability));
        root->addElement(pair);
    }
    return root;
}

// ---- uniform -------------------------------------------------------------------

jovUniformProbDist::jovUniformProbDist(float lower, float upper) : mLower(lower), mUpper(upper)
{
    check();
}

jovUniformProbDist::jovUniformProbDist(jovXMLElement *element) : mLower(0.0f), mUpper(0.0f)
{
    // The zeros set above are only placeholders; both bounds must be read before check() compares
    // them, and a missing child ends construction with an exception.
    mLower = readNumber(element, "DistributionMinValue");
    mUpper = readNumber(element, "DistributionMaxValue");
    check();
}

void jovUniformProbDist::check()
{
    // Equal bounds are refused, while reversed ones are put in order: 5 and 2 become 2 and 5. Both
    // constructors end here, so the draw can rely on the order.
    if (mLower == mUpper)
        throw jovException(kCreationError);
    if (mLower > mUpper)
        std::swap(mLower, mUpper);
}

float jovUniformProbDist::getRandomValue()
{
    // Scales one uniform draw u to the range: bounds 2 and 6 with u = 0.25 give 0.25 * 4 + 2 = 3.
    return jovRandom::randomFloat(mLower, mUpper);
}

jovXMLElement *jovUniformProbDist::makeXMLRepresentation()
{
    jovXMLElement *root = continuousElement("uniform");
    root->addElement(numberElement("DistributionMinValue", mLower));
    root->addElement(numberElement("DistributionMaxValue", mUpper));
    return root;
}

// ---- normal --------------------------------------------------------------------

jovNormalProbDist::jovNormalProbDist(float mean, float spread) : mMean(mean), mSpread(spread)
{
    check();
}

jovNormalProbDist::jovNormalProbDist(jovXMLElement *element) : mMean(0.0f), mSpread(0.0f)
{
    mMean = readNumber(element, "Mean");
    mSpread = readNumber(element, "Variance");
    check();
}

void jovNormalProbDist::check()
{
    // Zero is accepted: each draw then equals the mean.
    if (mSpread < 0.0f)
        throw jovException(kCreationError);
}

float jovNormalProbDist::getRandomValue()
{
    // The spread multiplies a standard deviate before the mean is added: mean 10, spread 2 and
    // deviate 1.5 give 13. The spare deviate is kept process-wide and unscaled, so one left by
    // another distribution can serve here.
    return jovRandom::randomNormal(mMean, mSpread);
}

jovXMLElement *jovNormalProbDist::makeXMLRepresentation()
{
    // The child names must stay those the element constructor reads, or a written distribution
    // could not be loaded again.
    jovXMLElement *root = continuousElement("normal");
    root->addElement(numberElement("Mean", mMean));
    root->addElement(numberElement("Variance", mSpread));
    return root;
}

// ---- custom --------------------------------------------------------------------

jovCustomProbDist::jovCustomProbDist(const std::vector<QuantProb> &pairs) : mPairs(pairs)
{
    makeProbsSumToOne();
}

void jovCustomProbDist::makeProbsSumToOne()
{
    scaleToOne(mPairs);
}

float jovCustomProbDist::getRandomValue()
{
    const QuantProb *p = pick(mPairs, jovRandom::random01());
    // No float could mark a failed pick apart from a real value, so the caller gets an exception.
    if (p == nullptr)
        throw jovException();
    return p->value;
}

jovXMLElement *jovCustomProbDist::makeXMLRepresentation()
{
    jovXMLElement *root = continuousElement("custom");
    for (const QuantProb &p : mPairs) {
        jovXMLElement *pair = new jovXMLElement("CustomProbability");
        pair->addElement(numberElement("QuantValue", p.value));
        pair->addElement(numberElement("Probability", p.probability));
        root->addElement(pair);
    }
    return root;
}

} // namespace jovTools
