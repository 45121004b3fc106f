#pragma once
// A chromosome definition: its length, centromere, the loci it carries with
// their places, and for a sex chromosome the length of its Y form. The species
// checks the values before it builds one and owns it; the loci are not owned.

#include "model/organism/GeneticInterfaces.h"

namespace ZylModel {

class ChromosomeImp : public Chromosome
{
public:
    ChromosomeImp(const jovTools::jovString &name, float length, float centromere,
                  const std::vector<LocusLocation> &loci, bool sexChromosome, float yLength)
        : mName(name), mLength(length), mCentromere(centromere), mLoci(loci), mSexChromosome(sexChromosome),
          mYLength(yLength)
    {
    }

    jovTools::jovString getName() override { return mName; }
    float getLength() override { return mLength; }
    float getCentromereLocation() override { return mCentromere; }
    std::vector<LocusLocation> getLoci() override { return mLoci; }
    bool isSexChromosome() override { return mSexChromosome; }
    float getYLength() override { return mYLength; }

private:
    jovTools::jovString mName;
    float mLength;
    float mCentromere;
    std::vector<LocusLocation> mLoci;
    bool mSexChromosome;
    float mYLength;
};

} // namespace ZylModel
