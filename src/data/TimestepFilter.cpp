/*
 * Decides whether a timestep passes, from ranges and frequency pairs that add up: one matching
 * rule is enough. Each kind of rule lies in two parallel vectors, where the same index in both
 * makes one rule. Configuring adds to the rules already held, and a single timestep is kept as a
 * range with equal ends.
 */
#include "data/TimestepFilter.h"

#include "jovTools/xml/jovXMLElement.h"

namespace vornik {

TimestepFilter::TimestepFilter(jovTools::jovXMLElement *element)
{
    configureWithXML(element);
}

void TimestepFilter::configureWithXML(jovTools::jovXMLElement *element)
{
    if (!element)
        return;
    for (jovTools::jovXMLElement *child : element->getAllChildren()) {
        if (!(child->getName() == "TimestepFilterFrequency"))
            continue;
        jovTools::jovXMLElement *base = child->getFirstChild("BaseStep", "", "", false, false);
        jovTools::jovXMLElement *frequency = child->getFirstChild("Frequency", "", "", false, false);
        if (!frequency)
            continue; // an entry without a frequency says nothing
        // Without a BaseStep the count starts at 1: frequency 5 then passes 1, 6, 11.
        addValidFreq(static_cast<int>(frequency->getIntValue(false)), base ? static_cast<int>(base->getIntValue(false)) : 1);
    }
    for (jovTools::jovXMLElement *child : element->getAllChildren()) {
        if (!(child->getName() == "TimestepFilterRange"))
            continue;
        jovTools::jovXMLElement *minStep = child->getFirstChild("MinStep", "", "", false, false);
        jovTools::jovXMLElement *maxStep = child->getFirstChild("MaxStep", "", "", false, false);
        if (!minStep || !maxStep)
            continue;
        addValidRange(static_cast<int>(minStep->getIntValue(false)), static_cast<int>(maxStep->getIntValue(false)));
    }
    for (jovTools::jovXMLElement *child : element->getAllChildren()) {
        if (child->getName() == "Timestep")
            addValidTimestep(static_cast<int>(child->getIntValue(false)));
    }
}

void TimestepFilter::addValidFreq(int frequency, int baseStep)
{
    // Configuring again from the same element leaves the lists as they were.
    for (size_t i = 0; i < mFrequencies.size(); ++i) {
        if (mFrequencies[i] == frequency && mBaseSteps[i] == baseStep)
            return;
    }
    mBaseSteps.push_back(baseStep);
    mFrequencies.push_back(frequency);
}

void TimestepFilter::addValidRange(int minStep, int maxStep)
{
    for (size_t i = 0; i < mRangeMins.size(); ++i) {
        if (mRangeMins[i] == minStep && mRangeMaxs[i] == maxStep)
            return;
    }
    mRangeMins.push_back(minStep);
    mRangeMaxs.push_back(maxStep);
}

bool TimestepFilter::isValidTimestep(int step) const
{
    for (size_t i = 0; i < mRangeMins.size(); ++i) {
        if (mRangeMins[i] <= step && step <= mRangeMaxs[i])
            return true;
    }
    // Reached only when no range matched. With ranges alone the step is therefore refused further
    // down; a pair with frequency 0 also counts as a rule, so alone it blocks every step.
    if (mRangeMins.empty() && mFrequencies.empty())
        return true;
    for (size_t i = 0; i < mFrequencies.size(); ++i) {
        const int frequency = mFrequencies[i];
        if (frequency <= 0)
            continue; // a pair without a usable frequency passes nothing
        // The base test is needed because earlier steps can divide evenly too: base 10, frequency
        // 5 refuses 5, although -5 % 5 is 0.
        if (step >= mBaseSteps[i] && (step - mBaseSteps[i]) % frequency == 0)
            return true;
    }
    return false;
}

} // namespace vornik
