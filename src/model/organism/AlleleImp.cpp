/*
 * Builds and copies alleles, filtering the DNA on the way in and guarding later changes of the
 * initial frequency.
 */
#include "model/organism/AlleleImp.h"

#include <cctype>

namespace ZylModel {

AlleleImp::AlleleImp(char letter, const jovTools::jovString &description, const std::vector<char> *dna,
                     float initFrequency)
    : mLetter(letter), mDescription(description), mInitFrequency(initFrequency)
{
    if (!dna)
        return;
    for (char c : *dna) {
        // The cast matters because toupper is undefined for negative char values.
        const char upper = char(std::toupper((unsigned char)c));
        if (upper == 'A' || upper == 'C' || upper == 'G' || upper == 'T' || upper == 'U')
            mDNA.push_back(upper);
    }
}

AlleleImp::AlleleImp(const AlleleImp &other)
    : Allele(), mLetter(other.mLetter), mDescription(other.mDescription), mInitFrequency(other.mInitFrequency),
      mDNA(other.mDNA)
{
}

bool AlleleImp::setInitFrequency(float frequency)
{
    // Written as a negated range test so that NaN, which fails both comparisons, is refused too.
    if (!(frequency >= 0.0f && frequency <= 1.0f))
        return false;
    mInitFrequency = frequency;
    return true;
}

} // namespace ZylModel
