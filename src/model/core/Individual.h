#pragma once
// One organism: position, species, life, gender, genotype and alleles, and its
// trait values. Operations an implementer does not provide throw "Illegal call
// of interface method".

#include "model/core/TraitValueOwner.h"
#include "model/core/ZylModelGlobals.h"

#include <map>
#include <vector>

namespace ZylModel {

class Chromosome;
class IndividualListener;
class Locus;
class Sequence;
class Species;

class Individual : public TraitValueOwner
{
public:
    ~Individual() override;

    jovTools::jovString getTraitValueAsString(const jovTools::jovString &traitName, int significantFigures) override;

    // (1e37, 1e37) while the individual is not placed.
    virtual jovTools::jovPosition getPosition();
    virtual Species *getSpecies();
    virtual bool isAlive();
    virtual std::vector<char> getSequence1(const jovTools::jovString &sequenceName);
    virtual std::vector<char> getSequence1(Sequence *sequence);
    virtual char getAllele1(Locus *locus);
    virtual char getAllele1(const jovTools::jovString &locusName);
    virtual std::map<Locus *, char> getCopy1AllelesOnChromosome(Chromosome *chromosome);
    virtual std::map<Locus *, char> getCopy1AllelesOnChromosome(const jovTools::jovString &chromosomeName);
    virtual std::map<Locus *, char> getCopy2AllelesOnChromosome(Chromosome *chromosome);
    virtual std::map<Locus *, char> getCopy2AllelesOnChromosome(const jovTools::jovString &chromosomeName);
    virtual std::vector<std::vector<char>> getDNAFromAlleles();
    virtual bool getCopy1isX(Chromosome *chromosome);
    virtual bool getCopy1isX(const jovTools::jovString &chromosomeName);
    virtual bool getCopy2isX(Chromosome *chromosome);
    virtual bool getCopy2isX(const jovTools::jovString &chromosomeName);
    virtual GenderType getGender();
    virtual int getTag();
    virtual bool setTag(int tag);
    virtual bool isGamete();
    virtual char getAllele2(Locus *locus);
    virtual char getAllele2(const jovTools::jovString &locusName);
    virtual jovTools::jovString getGenotype(Locus *locus);
    virtual jovTools::jovString getGenotype(std::vector<Locus *> &loci);
    virtual bool isGenotype(const jovTools::jovString &genotype, Locus *locus);
    virtual bool setAllele1(Locus *locus, char allele);
    virtual bool setAllele1(const jovTools::jovString &locusName, char allele);
    virtual bool setAllele2(Locus *locus, char allele);
    virtual bool setAllele2(const jovTools::jovString &locusName, char allele);
    virtual bool hasSameTraitValues(Individual *other);
    virtual bool hasSameTraitValues(Individual *other, std::vector<Trait *> &traits);
    virtual bool hasSameTraitValues(Individual *other, std::vector<jovTools::jovString> &traitNames);
    // The listeners told when this individual dies. Adding ignores a listener
    // already there, the individual itself and a dead individual.
    virtual void addListener(IndividualListener *listener);
    virtual void removeListener(IndividualListener *listener);
};

} // namespace ZylModel
