#pragma once
// The timesteps at which an element wants to update: frequency pairs
// (base step, frequency) and ranges. An empty filter passes every step.

#include <vector>

namespace jovTools {
class jovXMLElement;
}

namespace vornik {

class TimestepFilter
{
public:
    explicit TimestepFilter(jovTools::jovXMLElement *element = nullptr);

    void configureWithXML(jovTools::jovXMLElement *element);
    void addValidFreq(int frequency, int baseStep);
    void addValidRange(int minStep, int maxStep);
    void addValidTimestep(int step) { addValidRange(step, step); }
    bool isValidTimestep(int step) const;

private:
    std::vector<int> mBaseSteps;
    std::vector<int> mFrequencies;
    std::vector<int> mRangeMins;
    std::vector<int> mRangeMaxs;
};

} // namespace vornik
