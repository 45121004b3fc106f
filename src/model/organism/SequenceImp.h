#pragma once
// A DNA or RNA sequence definition: its length, mutation rate, the base
// frequencies new sequences are drawn from, and an initial sequence that may
// come with the definition.

#include "model/organism/GeneticInterfaces.h"

#include "jovTools/spatial/jovXMLSaver.h"

namespace ZylModel {

class SequenceImp : public Sequence, public jovTools::jovXMLSaver
{
public:
    // Type 3 is kept as 2 with rate 0. Frequencies are scaled to sum 1
    // (A, T or U, C, G at 0.25 each when none are given). An initial
    // sequence of exactly the length is taken (bases upper-cased, other
    // characters replaced by drawn bases); otherwise one is drawn.
    SequenceImp(const jovTools::jovString &name, int mutationRateType, float rate, int length,
                const std::vector<NucleotideFrequency> *frequencies, const std::vector<char> *initialSequence,
                bool rna);

    jovTools::jovString getName() override { return mName; }
    int getMutationRateType() override { return mMutationRateType; }
    float getMutationRate() override { return mMutationRate; }
    int getLength() override { return mLength; }
    std::vector<char> getInitialSequence() override { return mInitialSequence; }
    std::vector<NucleotideFrequency> getInitialNucleotideFrequencies() override { return mFrequencies; }
    bool isRNA() override { return mRNA; }

    virtual void createNewInitialSequence();
    // One draw per base; a draw below the rate mutates the base by the third
    // of [0, rate) it fell in.
    virtual void doMutations(std::vector<char> &bases);
    // kind 0, 1 or 2 picks the new base; any other kind is drawn.
    virtual void mutateBase(std::vector<char> &bases, int index, int kind);
    jovTools::jovXMLElement *makeXMLRepresentation() override;

    // One draw over the frequency table; throws the engine's default
    // exception when the table cannot be reached.
    char getOneRandomNucleotide();
    bool hasFixedInitialSequence() const { return mFixedInitialSequence; }

private:
    jovTools::jovString mName;
    int mMutationRateType;
    float mMutationRate;
    int mLength;
    std::vector<char> mInitialSequence;
    std::vector<NucleotideFrequency> mFrequencies;
    bool mRNA;
    bool mFixedInitialSequence = false;
};

} // namespace ZylModel
