/*
 * Builds the definition of a nucleotide sequence, mutates arrays of bases in place and writes the
 * definition out as a "Sequence" element. The constructor settles the mutation type and the
 * frequency table before it fills the initial sequence, because random bases are drawn from that
 * table. Mutation works on the vector the caller passes and leaves the stored initial sequence
 * alone. Random choices go through Draws, so a change in the number or order of draws changes the
 * results that follow from the same random stream.
 */
#include "model/organism/SequenceImp.h"

#include "model/core/ZylModelException.h"
#include "model/organism/Draws.h"

#include "jovTools/xml/jovXMLElement.h"

#include <cctype>

namespace ZylModel {

using jovTools::jovString;
using jovTools::jovXMLElement;

namespace {

bool isBase(char c)
{
    return c == 'A' || c == 'C' || c == 'G' || c == 'T' || c == 'U';
}

} // namespace

SequenceImp::SequenceImp(const jovString &name, int mutationRateType, float rate, int length,
                         const std::vector<NucleotideFrequency> *frequencies,
                         const std::vector<char> *initialSequence, bool rna)
    : mName(name), mMutationRateType(mutationRateType), mMutationRate(rate), mLength(length < 0 ? 0 : length),
      mRNA(rna)
{
    // Folding the alias into NoMutation here lets doMutations test for a single value.
    if (mMutationRateType == NoMutationAlias) {
        mMutationRateType = NoMutation;
        mMutationRate = 0.0f;
    }
    if (frequencies) {
        mFrequencies = *frequencies;
        float sum = 0.0f;
        for (const NucleotideFrequency &f : mFrequencies)
            sum += f.frequency;
        // Weights of 2, 1, 1 and 0 become 0.5, 0.25, 0.25 and 0. A table that sums to 0 stays as
        // it is, which avoids a division by zero.
        if (sum != 0.0f) {
            for (NucleotideFrequency &f : mFrequencies)
                f.frequency /= sum;
        }
    } else {
        mFrequencies = {{'A', 0.25f}, {rna ? 'U' : 'T', 0.25f}, {'C', 0.25f}, {'G', 0.25f}};
    }
    if (initialSequence && int(initialSequence->size()) == mLength) {
        mInitialSequence.reserve(initialSequence->size());
        for (char c : *initialSequence) {
            // The cast matters: toupper is undefined for a negative char.
            const char upper = char(std::toupper((unsigned char)c));
            mInitialSequence.push_back(isBase(upper) ? upper : getOneRandomNucleotide());
        }
        // Set only for a sequence that was supplied; makeXMLRepresentation writes the bases out
        // only then.
        mFixedInitialSequence = true;
    } else {
        createNewInitialSequence();
    }
}

char SequenceImp::getOneRandomNucleotide()
{
    const float r = Draws::random01();
    const int index = Draws::cumulativePickBy(int(mFrequencies.size()), r, [this](int i) {
        return mFrequencies[size_t(i)].frequency;
    });
    // A negative index means the draw matched no entry, so there is no base to return.
    if (index < 0)
        throw ZylModelException();
    return mFrequencies[size_t(index)].nucleotide;
}

void SequenceImp::createNewInitialSequence()
{
    mInitialSequence.clear();
    mInitialSequence.reserve(size_t(mLength));
    for (int i = 0; i < mLength; ++i)
        mInitialSequence.push_back(getOneRandomNucleotide());
}

void SequenceImp::doMutations(std::vector<char> &bases)
{
    if (mMutationRateType == NoMutation)
        return;
    for (size_t i = 0; i < bases.size(); ++i) {
        const float r = Draws::random01();
        if (mMutationRate > r) {
            // With a rate of 0.3 each third is 0.1 wide, so a draw of 0.15 gives 1.5, cut to kind
            // 1. One draw thus decides both whether and how the base changes.
            const int kind = int(double(r) / (double(mMutationRate) / 3.0));
            mutateBase(bases, int(i), kind);
        }
    }
}

void SequenceImp::mutateBase(std::vector<char> &bases, int index, int kind)
{
    // The unsigned cast turns a negative kind into a large number, so one test catches both ends.
    // This draw comes before the index check and is used up even when the index is out of range.
    if (unsigned(kind) > 2u)
        kind = int(Draws::randomInt(3));
    if (index < 0 || size_t(index) >= bases.size())
        return;
    const char tu = mRNA ? 'U' : 'T';
    char &base = bases[size_t(index)];
    // Each row leaves out the base it starts from, so a known base always changes. Other
    // characters stay as they are.
    switch (base) {
    case 'A':
        base = kind == 0 ? tu : (kind == 1 ? 'C' : 'G');
        break;
    case 'C':
        base = kind == 0 ? 'A' : (kind == 1 ? tu : 'G');
        break;
    case 'G':
        base = kind == 0 ? 'A' : (kind == 1 ? tu : 'C');
        break;
    case 'T':
    case 'U':
        base = kind == 0 ? 'A' : (kind == 1 ? 'C' : 'G');
        break;
    default:
        break;
    }
}

jovXMLElement *SequenceImp::makeXMLRepresentation()
{
    auto *element = new jovXMLElement("Sequence");
    element->addElement(new jovXMLElement("SequenceName", mName));
    element->addElement(new jovXMLElement("SequenceLength", jovString::stringFromInt(mLength)));
    if (mMutationRateType == SingleRateMutation) {
        element->addElement(new jovXMLElement("MutationType", "singlerate"));
        element->addElement(new jovXMLElement("MutationRate", jovString::stringFromFloat(mMutationRate)));
    }
    if (mRNA)
        element->addElement(new jovXMLElement("IsRNA", "true"));
    // The test is exact: four equal weights scale to exactly 0.25. Such a table is left out
    // because the constructor fills in the same values when it gets none.
    bool even = true;
    for (const NucleotideFrequency &f : mFrequencies) {
        if (f.frequency != 0.25f)
            even = false;
    }
    if (!even) {
        auto *frequencies = new jovXMLElement("InitNucleotideFrequencies");
        for (const NucleotideFrequency &f : mFrequencies)
            frequencies->addElement(
                new jovXMLElement(jovString("Frequency") + f.nucleotide, jovString::stringFromFloat(f.frequency)));
        element->addElement(frequencies);
    }
    if (mFixedInitialSequence) {
        jovString text;
        for (char c : mInitialSequence)
            text.Append(c);
        element->addElement(new jovXMLElement("InitialSequence", text));
    }
    return element;
}

} // namespace ZylModel
