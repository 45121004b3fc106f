#pragma once
// A discrete distribution over texts: (text, probability) pairs, scaled on
// construction so that the probabilities sum to one.

#include "jovTools/spatial/jovXMLSaver.h"
#include "jovTools/text/jovString.h"

#include <vector>

namespace jovTools {

struct DiscreteProb
{
    jovString value;
    float probability = 0.0f;
};

class jovDiscreteProbDist : public jovXMLSaver
{
public:
    // Throws jovException "Error creating probability distribution" when the
    // probabilities sum to zero or to something that is not a finite number.
    explicit jovDiscreteProbDist(const std::vector<DiscreteProb> &pairs);
    ~jovDiscreteProbDist() override;

    // One uniform draw: the first text at which the running sum of
    // probabilities reaches it; the empty text when none does.
    jovString getRandomValue();
    // The same draw, answered in place: the pair whose text getRandomValue
    // would give, or null where it gives the empty text.
    const DiscreteProb *pickRandomPair() const;

    // Divides every probability by their sum (nothing for no pairs); throws as
    // the constructor does, leaving the pairs unchanged.
    void makeProbsSumToOne();

    const std::vector<DiscreteProb> &getPairs() const { return mPairs; }

    jovXMLElement *makeXMLRepresentation() override;

private:
    std::vector<DiscreteProb> mPairs;
};

} // namespace jovTools
