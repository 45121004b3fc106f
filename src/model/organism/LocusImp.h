#pragma once
// A locus of a species' genetic architecture: its alleles (owned copies, in
// index order), the per-allele mutation matrix, the chromosome that carries it
// and whether it is also carried on the Y chromosome. Draws initial alleles
// and mutates allele letters.

#include "model/organism/AlleleImp.h"

#include "jovTools/spatial/jovXMLSaver.h"

#include <map>
#include <memory>

namespace ZylModel {

class ChromosomeImp;

class LocusImp : public Locus, public jovTools::jovXMLSaver
{
public:
    // Copies the alleles and normalises their initial frequencies. Unless the
    // type is 2 (no mutation) the locus keeps a rate matrix (type 1): a copy
    // of the given N x N matrix (row-major; missing entries read as 0) whose
    // diagonal is then set so each row sums to 1.
    LocusImp(const jovTools::jovString &name, int mutationRateType, const std::vector<AlleleImp *> &alleles,
             const std::vector<float> &matrix, ChromosomeImp *chromosome, bool onY);
    ~LocusImp() override;

    LocusImp(const LocusImp &) = delete;
    LocusImp &operator=(const LocusImp &) = delete;

    jovTools::jovString getName() override { return mName; }
    int getMutationRateType() override { return mMutationRateType; }
    bool isAllele(char letter) override { return getAlleleIndex(letter) >= 0; }
    std::vector<Allele *> getAlleles() override;
    int getAlleleCount() override { return int(mAlleles.size()); }
    jovTools::jovString getAlleleDescription(char letter) override;
    std::vector<char> getAlleleDNA(char letter) override;
    // "ij" for every index pair i <= j, i outer.
    std::vector<jovTools::jovString> getAllPossibleGenotypes() override;
    Chromosome *getChromosome() override;
    bool getOnY() override { return mOnY; }

    virtual void setChromosome(ChromosomeImp *chromosome) { mChromosome = chromosome; }
    virtual void setOnY(bool onY) { mOnY = onY; }
    // Each letter of the map that an allele has gets the frequency (values
    // outside [0, 1] ignored); then all are normalised.
    virtual void setNewFrequencies(std::map<char, float> &frequencies);
    virtual void makeInitFrequenciesSumToOne();
    // Every off-diagonal entry becomes the rate; false (no change) for a rate
    // below 0, a locus without matrix, or (N - 1) x rate above 1.
    virtual bool setNewMutationRate(float rate);
    // One draw over the initial frequencies; throws the engine's default
    // exception when the frequencies cannot be reached (they sum to 0).
    virtual char getRandomInitialAllele();
    // One draw over the letter's matrix row; the null allele "N", a letter
    // the locus does not have and a type-2 locus stay unchanged (no draw).
    virtual void doMutations(char &letter);
    // Smallest and largest letter by signed character code.
    virtual char getMinimumAlleleValue();
    virtual char getMaximumAlleleValue();
    // A new "Locus" element (owned by the caller).
    jovTools::jovXMLElement *makeXMLRepresentation() override;

    void adjustMutationRates();
    int getAlleleIndex(char letter) const;
    // Entry [from][to] of the matrix; 0 without one.
    float getMutationProbability(int from, int to) const;
    // The probability that a copy changes at one event, averaged over the
    // alleles; 0 without a matrix.
    float getTotalMutationRate() const;
    AlleleImp *getAllele(int index) { return mAlleles[size_t(index)].get(); }

    // The matrix a single rate gives n alleles: 1 - rate on the diagonal and
    // rate / (n - 1) elsewhere (one allele: 1 - rate).
    static std::vector<float> singleRateMatrix(int n, float rate);

private:
    jovTools::jovString mName;
    int mMutationRateType;
    std::vector<float> mMatrix; // N x N, row-major; empty for type 2
    ChromosomeImp *mChromosome;
    bool mOnY;
    std::vector<std::unique_ptr<AlleleImp>> mAlleles;
};

// What one "Locus" element of a species describes, read as the species reads
// it: the alleles in order ("N" first when the locus is not on Y, or '0',
// '1', ... from "AlleleCount"), the mutation type (single rate for
// "MutationType" "singlerate" or "singlevalue" in any case, else none) and
// its rate. The species checks the description and builds the locus from it.
struct LocusDescription
{
    jovTools::jovString name;
    std::vector<AlleleImp> alleles;
    int mutationRateType = NoMutation;
    float mutationRate = 0.0f;
    bool onY = true;

    // False when the element has no "LocusName", or neither "AlleleCount"
    // nor an "Allele".
    bool read(jovTools::jovXMLElement *element);
};

} // namespace ZylModel
