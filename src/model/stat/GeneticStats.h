#pragma once
// Statistics over the genetics of the statistic's species: where two
// individuals' sequences differ, the base proportions at one position of a
// sequence, the frequency of an allele or of a genotype at a locus, and the
// frequencies of every genotype of a locus. Sequences and loci are named in
// text parameters and looked up in the species at each computation.

#include "model/core/IndividualListener.h"
#include "model/stat/ModelStat.h"

namespace ZylModel {

class Locus;
class Sequence;

// What the genetic kinds share: the single-flag labels and the lookups.
class GeneticStatBase : public ModelStat
{
public:
    using ModelStat::ModelStat;

    void getSuggestedDataLabels(jovTools::jovDataPacket &out) override;

protected:
    Sequence *findSequence(StringParameter *name);
    Locus *findLocus(StringParameter *name);
    // After the base's legacy children: the sequence or locus of the child's
    // name into the parameter, or the messages for a missing species or name.
    bool legacySpeciesFound(std::vector<jovTools::jovString> *errors);
    void legacySequence(jovTools::jovXMLElement *element, StringParameter *parameter,
                        std::vector<jovTools::jovString> *errors);
    void legacyLocus(jovTools::jovXMLElement *element, StringParameter *parameter,
                     std::vector<jovTools::jovString> *errors);

    IndividualVector mIndividuals;
};

// "GENETIC_DISTANCE": the 0-based positions at which the copy-1 letters of
// two individuals' sequence differ (empty unless both are set, of the
// species, and their sequences are of one length).
class GeneticDistanceStat : public GeneticStatBase, public IndividualListener
{
public:
    explicit GeneticDistanceStat(VisibleModel *model);
    ~GeneticDistanceStat() override;

    jovTools::jovString getReturnType() override { return StatReturn::IntVector; }
    // The two individuals compared; forgotten by clearStoredData and when
    // one of them dies.
    void setIndividuals(Individual *first, Individual *second);
    void clearStoredData() override;
    void IndividualHasDied(Individual *individual) override;
    void setSequence(Sequence *sequence);
    void loadLegacyParameters(jovTools::jovXMLElement *element, std::vector<jovTools::jovString> *errors) override;

protected:
    void calculateValue(jovTools::jovDataPacket &packet) override;

private:
    StringParameter *mSequence = nullptr;
    Individual *mFirst = nullptr;
    Individual *mSecond = nullptr;
};

// "BASE_PROPORTION": the shares of A, C, G and T/U at one position.
class BaseProportionsStat : public GeneticStatBase
{
public:
    explicit BaseProportionsStat(VisibleModel *model);

    // "Proportion_A", "Proportion_C", "Proportion_G", "Proportion_T/U".
    void getSuggestedDataLabels(jovTools::jovDataPacket &out) override;
    jovTools::jovString getReturnType() override { return StatReturn::FloatVector; }
    void setSequence(Sequence *sequence);
    void setBasePosition(int position);
    void loadLegacyParameters(jovTools::jovXMLElement *element, std::vector<jovTools::jovString> *errors) override;

protected:
    void calculateValue(jovTools::jovDataPacket &packet) override;

private:
    StringParameter *mSequence = nullptr;
    IntParameter *mBasePosition = nullptr;
};

// "ALLELE_FREQUENCY": the share of allele copies at the locus that carry
// the first letter of "Allele" (two copies per diploid non-gamete).
class AlleleFrequencyStat : public GeneticStatBase
{
public:
    explicit AlleleFrequencyStat(VisibleModel *model);

    jovTools::jovString getReturnType() override { return StatReturn::Float; }
    void setLocus(Locus *locus);
    void setAllele(const jovTools::jovString &allele);
    char getAllele() const;
    void loadLegacyParameters(jovTools::jovXMLElement *element, std::vector<jovTools::jovString> *errors) override;

protected:
    void calculateValue(jovTools::jovDataPacket &packet) override;

private:
    StringParameter *mLocus = nullptr;
    StringParameter *mAllele = nullptr;
};

// "GENOTYPE_FREQUENCY": the share of individuals whose genotype at the locus
// reads "Genotype" in either letter order.
class GenotypeFrequencyStat : public GeneticStatBase
{
public:
    explicit GenotypeFrequencyStat(VisibleModel *model);

    jovTools::jovString getReturnType() override { return StatReturn::Float; }
    void setLocus(Locus *locus);
    void setGenotype(const jovTools::jovString &genotype);
    void loadLegacyParameters(jovTools::jovXMLElement *element, std::vector<jovTools::jovString> *errors) override;

protected:
    void calculateValue(jovTools::jovDataPacket &packet) override;

private:
    StringParameter *mLocus = nullptr;
    StringParameter *mGenotype = nullptr;
};

// "GENOTYPE_FREQUENCIES": the share of every possible genotype of the locus
// (floats), then the genotypes (texts), both under the default key.
class GenotypeFrequenciesStat : public GeneticStatBase
{
public:
    explicit GenotypeFrequenciesStat(VisibleModel *model);

    void getSuggestedDataLabels(jovTools::jovDataPacket &) override {}
    jovTools::jovString getReturnType() override { return StatReturn::StringFloatVector; }
    void setLocus(Locus *locus);
    void loadLegacyParameters(jovTools::jovXMLElement *element, std::vector<jovTools::jovString> *errors) override;

protected:
    void calculateValue(jovTools::jovDataPacket &packet) override;

private:
    StringParameter *mLocus = nullptr;
};

} // namespace ZylModel
