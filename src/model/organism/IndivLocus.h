#pragma once
// What one individual holds of its species' genetic architecture: its copy
// of a sequence, the allele(s) of a locus and the copy or copies of a
// chromosome (each copy a map from locus to allele, with an X/Y flag for sex
// chromosomes). An allele of a locus that lies on a chromosome is held both
// in the locus holder and in the chromosome copy; the individual keeps the
// two in step.

#include "model/organism/GeneticInterfaces.h"

#include <map>
#include <vector>

namespace ZylModel {

class IndivSeq
{
public:
    explicit IndivSeq(const std::vector<char> &bases) : mBases(bases) {}
    virtual ~IndivSeq() = default;

    std::vector<char> getSequence1() const { return mBases; }
    std::vector<char> &bases() { return mBases; }

private:
    std::vector<char> mBases;
};

class IndivLocus
{
public:
    explicit IndivLocus(char allele1) : mAllele1(allele1) {}
    virtual ~IndivLocus() = default;

    char getAllele1() const { return mAllele1; }
    void setAllele1(char allele) { mAllele1 = allele; }
    // Whether the holder is a DiploidIndivLocus.
    bool isDiploid() const { return mDiploid; }

protected:
    IndivLocus(char allele1, bool diploid) : mAllele1(allele1), mDiploid(diploid) {}

private:
    char mAllele1;
    bool mDiploid = false;
};

class DiploidIndivLocus : public IndivLocus
{
public:
    DiploidIndivLocus(char allele1, char allele2) : IndivLocus(allele1, true), mAllele2(allele2) {}

    char getAllele2() const { return mAllele2; }
    void setAllele2(char allele) { mAllele2 = allele; }

private:
    char mAllele2;
};

using ChromosomeCopy = std::map<Locus *, char>;

class IndivChromosome
{
public:
    IndivChromosome() = default;
    virtual ~IndivChromosome() = default;

    // Whether the holder is a DiploidIndivChromosome.
    bool isDiploid() const { return mDiploid; }

    bool getCopy1isX() const { return mCopy1isX; }
    void setCopy1Sex(bool isX) { mCopy1isX = isX; }
    // Ignored when the locus has no such allele.
    void setCopy1Allele(Locus *locus, char allele)
    {
        if (locus && locus->isAllele(allele))
            mCopy1[locus] = allele;
    }
    const ChromosomeCopy &copy1() const { return mCopy1; }

protected:
    explicit IndivChromosome(bool diploid) : mDiploid(diploid) {}

private:
    ChromosomeCopy mCopy1;
    bool mCopy1isX = true;
    bool mDiploid = false;
};

class DiploidIndivChromosome : public IndivChromosome
{
public:
    DiploidIndivChromosome() : IndivChromosome(true) {}

    bool getCopy2isX() const { return mCopy2isX; }
    void setCopy2Sex(bool isX) { mCopy2isX = isX; }
    void setCopy2Allele(Locus *locus, char allele)
    {
        if (locus && locus->isAllele(allele))
            mCopy2[locus] = allele;
    }
    const ChromosomeCopy &copy2() const { return mCopy2; }

private:
    ChromosomeCopy mCopy2;
    bool mCopy2isX = true;
};

} // namespace ZylModel
