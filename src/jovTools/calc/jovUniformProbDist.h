#pragma once
// Uniform distribution between two bounds.

#include "jovTools/calc/jovContProbDist.h"

namespace jovTools {

class jovUniformProbDist : public jovContProbDist
{
public:
    // Reversed bounds are swapped; equal bounds throw jovException
    // "Error creating probability distribution".
    jovUniformProbDist(float lower, float upper);
    // Reads "DistributionMinValue" and "DistributionMaxValue" from a
    // "ContinuousDistribution" element; a missing one throws as above.
    explicit jovUniformProbDist(jovXMLElement *element);

    float getRandomValue() override;
    jovXMLElement *makeXMLRepresentation() override;

    float getLowerBound() const { return mLower; }
    float getUpperBound() const { return mUpper; }

private:
    void check();

    float mLower;
    float mUpper;
};

} // namespace jovTools
