#pragma once
// Normal distribution. The spread is read and written under the name
// "Variance" but is used as the standard deviation of the draws.

#include "jovTools/calc/jovContProbDist.h"

namespace jovTools {

class jovNormalProbDist : public jovContProbDist
{
public:
    // A negative spread throws jovException "Error creating probability distribution".
    jovNormalProbDist(float mean, float spread);
    // Reads "Mean" and "Variance" from a "ContinuousDistribution" element; a
    // missing one throws as above.
    explicit jovNormalProbDist(jovXMLElement *element);

    float getRandomValue() override;
    jovXMLElement *makeXMLRepresentation() override;

    float getMean() const { return mMean; }
    float getSpread() const { return mSpread; }

private:
    void check();

    float mMean;
    float mSpread;
};

} // namespace jovTools
