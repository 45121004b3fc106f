#pragma once
// The genetic architecture of a species as the rest of the engine sees it:
// allele, locus, DNA/RNA sequence and chromosome definitions, and the plain
// records that describe them.

#include "jovTools/text/jovString.h"

#include <vector>

namespace ZylModel {

class Chromosome;
class Locus;

// 0 one probability (sequences; the species turns it into a locus matrix),
// 1 a per-allele matrix, 2 no mutation, 3 read by sequences as 2 with rate 0.
enum MutationRateType { SingleRateMutation = 0, MatrixMutation = 1, NoMutation = 2, NoMutationAlias = 3 };

struct NucleotideFrequency
{
    char nucleotide = 'A';
    float frequency = 0.0f;
};

struct LocusLocation
{
    Locus *locus = nullptr;
    float location = 0.0f;
};

class Allele
{
public:
    virtual ~Allele() = default;
    virtual char getAlleleValue() = 0;
    virtual jovTools::jovString getDescription() = 0;
    virtual std::vector<char> getDNASequence() = 0;
};

class Locus
{
public:
    virtual ~Locus() = default;
    virtual jovTools::jovString getName() = 0;
    virtual int getMutationRateType() = 0;
    virtual bool isAllele(char letter) = 0;
    virtual std::vector<Allele *> getAlleles() = 0;
    virtual int getAlleleCount() = 0;
    virtual jovTools::jovString getAlleleDescription(char letter) = 0;
    virtual std::vector<char> getAlleleDNA(char letter) = 0;
    virtual std::vector<jovTools::jovString> getAllPossibleGenotypes() = 0;
    virtual Chromosome *getChromosome() = 0;
    virtual bool getOnY() = 0;
};

class Sequence
{
public:
    virtual ~Sequence() = default;
    virtual jovTools::jovString getName() = 0;
    virtual int getMutationRateType() = 0;
    virtual float getMutationRate() = 0;
    virtual int getLength() = 0;
    virtual std::vector<char> getInitialSequence() = 0;
    virtual std::vector<NucleotideFrequency> getInitialNucleotideFrequencies() = 0;
    virtual bool isRNA() = 0;
};

class Chromosome
{
public:
    virtual ~Chromosome() = default;
    virtual jovTools::jovString getName() = 0;
    virtual float getLength() = 0;
    virtual float getCentromereLocation() = 0;
    virtual std::vector<LocusLocation> getLoci() = 0;
    virtual bool isSexChromosome() = 0;
    virtual float getYLength() = 0;
};

} // namespace ZylModel
