#pragma once
// One allele of a locus: its letter (unique within the locus; "N" is the null
// allele), a description, its share of new individuals' copies and its DNA.

#include "model/organism/GeneticInterfaces.h"

namespace ZylModel {

class AlleleImp : public Allele
{
public:
    // Keeps the letters A, C, G, T, U of the DNA (either case, upper-cased)
    // and drops every other character.
    AlleleImp(char letter, const jovTools::jovString &description, const std::vector<char> *dna,
              float initFrequency);
    AlleleImp(const AlleleImp &other);
    AlleleImp &operator=(const AlleleImp &) = delete;

    char getAlleleValue() override { return mLetter; }
    jovTools::jovString getDescription() override { return mDescription; }
    std::vector<char> getDNASequence() override { return mDNA; }
    virtual float getInitFrequency() { return mInitFrequency; }

    // False (and no change) outside [0, 1].
    bool setInitFrequency(float frequency);

    bool hasDNA() const { return !mDNA.empty(); }

private:
    char mLetter;
    jovTools::jovString mDescription;
    float mInitFrequency;
    std::vector<char> mDNA;
};

} // namespace ZylModel
