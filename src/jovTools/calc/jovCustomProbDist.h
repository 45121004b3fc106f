#pragma once
// A continuous distribution given by (number, probability) pairs, scaled on
// construction so that the probabilities sum to one.

#include "jovTools/calc/jovContProbDist.h"

#include <vector>

namespace jovTools {

struct QuantProb
{
    float value = 0.0f;
    float probability = 0.0f;
};

class jovCustomProbDist : public jovContProbDist
{
public:
    // Throws jovException "Error creating probability distribution" when the
    // probabilities sum to zero or to something that is not a finite number.
    explicit jovCustomProbDist(const std::vector<QuantProb> &pairs);

    // One uniform draw: the number of the first pair at which the running sum
    // of probabilities reaches it; throws jovException (empty message) when
    // none does.
    float getRandomValue() override;
    jovXMLElement *makeXMLRepresentation() override;

    // As for the discrete distribution.
    void makeProbsSumToOne();

    const std::vector<QuantProb> &getPairs() const { return mPairs; }

private:
    std::vector<QuantProb> mPairs;
};

} // namespace jovTools
