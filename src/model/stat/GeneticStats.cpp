/*
 * Computes genetic statistics for one species, from the base sequences, alleles and genotypes of
 * its individuals. The parameters hold names, which are resolved through the species at each read,
 * so no sequence or locus pointer is kept between reads. A read always adds its result to the
 * packet: when a lookup fails, the result is zero or an empty list. The distance stat works on two
 * individuals handed to it and listens for their death, while the others gather their individuals
 * afresh each time. Legacy loading runs the base loader first and must confirm a species before it
 * resolves a sequence or locus name.
 */
#include "model/stat/GeneticStats.h"

#include "model/core/Individual.h"
#include "model/core/Species.h"
#include "model/core/VisibleModel.h"
#include "model/core/ZylModelGlobals.h"
#include "model/organism/GeneticInterfaces.h"
#include "model/param/ScalarParameters.h"
#include "model/param/StringParameters.h"

#include "jovTools/xml/jovXMLElement.h"

namespace ZylModel {

using jovTools::jovDataPacket;
using jovTools::jovString;
using jovTools::jovXMLElement;

namespace {

// Accepts a null element, so the loaders need to test only the child they get back.
jovXMLElement *geneticChild(jovXMLElement *element, const char *name)
{
    return element ? element->getFirstChild(name) : nullptr;
}

} // namespace

// ---- shared ----

void GeneticStatBase::getSuggestedDataLabels(jovDataPacket &out)
{
    out.addData(true, key());
}

// Null without a species or when the species gives none for the name; callers then report their
// empty result.
Sequence *GeneticStatBase::findSequence(StringParameter *name)
{
    Species *species = getSpecies();
    return species ? species->getSequence(name->getString()) : nullptr;
}

Locus *GeneticStatBase::findLocus(StringParameter *name)
{
    Species *species = getSpecies();
    return species ? species->getLocus(name->getString()) : nullptr;
}

// Guards the two helpers below, which use the species without testing it, so a loader must stop
// when this returns false. The message is optional: a null error list still gives false.
bool GeneticStatBase::legacySpeciesFound(std::vector<jovString> *errors)
{
    if (getSpecies())
        return true;
    if (errors)
        errors->push_back("Species was not found when trying to make the '" + getStatIDString() + "' statistic.");
    return false;
}

// Requires a species. The parameter is written only when the sequence is found, so a failed load
// keeps the former name. A missing child is looked up as an empty name and, if nothing is found,
// reported like a wrong one.
void GeneticStatBase::legacySequence(jovXMLElement *element, StringParameter *parameter, std::vector<jovString> *errors)
{
    jovXMLElement *child = geneticChild(element, "SequenceName");
    const jovString name = child ? child->getValue(false) : jovString();
    if (Sequence *sequence = getSpecies()->getSequence(name))
        parameter->setString(sequence->getName());
    else if (errors)
        errors->push_back("Sequence '" + name + "' was not found when trying to make the '" + getStatIDString()
                          + "' statistic.");
}

// Same contract as the sequence helper: a species must exist, and the parameter changes only on
// success.
void GeneticStatBase::legacyLocus(jovXMLElement *element, StringParameter *parameter, std::vector<jovString> *errors)
{
    jovXMLElement *child = geneticChild(element, "LocusName");
    const jovString name = child ? child->getValue(false) : jovString();
    if (Locus *locus = getSpecies()->getLocus(name))
        parameter->setString(locus->getName());
    else if (errors)
        errors->push_back("Locus '" + name + "' was not found when trying to make the '" + getStatIDString()
                          + "' statistic.");
}

// ---- genetic distance ----

GeneticDistanceStat::GeneticDistanceStat(VisibleModel *model) : GeneticStatBase("GENETIC_DISTANCE", model)
{
    mSequence = addStringParameter("Sequence", jovString());
}

// Unregisters from both individuals, which would otherwise keep a listener that no longer exists.
GeneticDistanceStat::~GeneticDistanceStat()
{
    setIndividuals(nullptr, nullptr);
}

// Swaps the watched pair. The stat does not own the individuals; it listens to them so that its
// pointers can be dropped when one dies. Either argument may be null, which leaves that place
// empty.
void GeneticDistanceStat::setIndividuals(Individual *first, Individual *second)
{
    for (Individual *held : {mFirst, mSecond})
        if (held && held != first && held != second)
            held->removeListener(this);
    mFirst = first;
    mSecond = second;
    for (Individual *held : {mFirst, mSecond})
        if (held)
            held->addListener(this);
}

// Forgets the dead individual so that later reads and setIndividuals do not touch it. Both places
// are tested separately because the same individual may fill both.
void GeneticDistanceStat::IndividualHasDied(Individual *individual)
{
    if (individual == mFirst)
        mFirst = nullptr;
    if (individual == mSecond)
        mSecond = nullptr;
}

// Also lets go of the pair, so setIndividuals must be called again before a read can find
// differences.
void GeneticDistanceStat::clearStoredData()
{
    setIndividuals(nullptr, nullptr);
    ModelStat::clearStoredData();
}

// Keeps the name, not the pointer; null stores an empty name.
void GeneticDistanceStat::setSequence(Sequence *sequence)
{
    mSequence->setString(sequence ? sequence->getName() : jovString());
}

// Reports the zero-based positions at which the two sequences differ, not their number: ACGT
// against AGGA gives {1, 3}. An empty list may mean identical sequences, but also a missing
// individual or sequence, a species mismatch or unequal lengths.
void GeneticDistanceStat::calculateValue(jovDataPacket &packet)
{
    std::vector<int> differences;
    Species *species = getSpecies();
    Sequence *sequence = findSequence(mSequence);
    // A sequence is found only through a species, so the species is not null here, and both
    // individuals must belong to it before the sequence is read from them.
    if (mFirst && mSecond && sequence && mFirst->getSpecies() == species && mSecond->getSpecies() == species) {
        const std::vector<char> a = mFirst->getSequence1(sequence);
        const std::vector<char> b = mSecond->getSequence1(sequence);
        if (a.size() == b.size())
            for (size_t i = 0; i < a.size(); ++i)
                if (a[i] != b[i])
                    differences.push_back(int(i));
    }
    packet.addData(differences, key());
}

void GeneticDistanceStat::loadLegacyParameters(jovXMLElement *element, std::vector<jovString> *errors)
{
    ModelStat::loadLegacyParameters(element, errors);
    if (legacySpeciesFound(errors))
        legacySequence(element, mSequence, errors);
}

// ---- base proportions ----

BaseProportionsStat::BaseProportionsStat(VisibleModel *model) : GeneticStatBase("BASE_PROPORTION", model)
{
    mSequence = addStringParameter("Sequence", jovString());
    mBasePosition = addIntParameter("Base position", true, 0, 32767, 0);
}

void BaseProportionsStat::getSuggestedDataLabels(jovDataPacket &out)
{
    // The order must match the indices used in calculateValue: A is 0, C is 1, G is 2 and T or U
    // is 3.
    out.addData(std::vector<jovString>{"Proportion_A", "Proportion_C", "Proportion_G", "Proportion_T/U"}, key());
}

void BaseProportionsStat::setSequence(Sequence *sequence)
{
    mSequence->setString(sequence ? sequence->getName() : jovString());
}

void BaseProportionsStat::setBasePosition(int position)
{
    mBasePosition->setInt(position);
}

// Shares are plain fractions of the individuals, without the scaling factor. Letters A, A, C and N
// at the position give 0.5, 0.25, 0 and 0. Four values are added in every case, all zero when
// there is no sequence, no individual or the position is out of range.
void BaseProportionsStat::calculateValue(jovDataPacket &packet)
{
    std::vector<float> shares(4, 0.0f);
    Sequence *sequence = findSequence(mSequence);
    if (sequence) {
        mIndividuals.clear();
        getIndividualsForCalculation(mIndividuals);
        const int position = mBasePosition->getInt();
        // The position parameter has a fixed range that knows nothing of the sequence, so it is
        // checked against the actual length here. The test for an empty list also protects the
        // division below.
        if (position >= 0 && position < sequence->getLength() && !mIndividuals.empty()) {
            for (Individual *individual : mIndividuals) {
                const std::vector<char> letters = individual->getSequence1(sequence);
                // A sequence too short for the position yields a character that matches no case.
                // Such an individual, like one with another letter, still counts in the divisor,
                // so the four shares can sum to less than 1.
                const char c = size_t(position) < letters.size() ? letters[size_t(position)] : '\0';
                switch (c) {
                case 'A': shares[0] += 1.0f; break;
                case 'C': shares[1] += 1.0f; break;
                case 'G': shares[2] += 1.0f; break;
                case 'T':
                case 'U': shares[3] += 1.0f; break;
                default: break;
                }
            }
            for (float &share : shares)
                share /= float(mIndividuals.size());
        }
    }
    packet.addData(shares, key());
}

// Unlike the other loaders here, this one sets the species itself from "SpeciesName", after the
// base loader and so overriding it. A missing or unknown name passes null on, which is why the
// species check has to come after it.
void BaseProportionsStat::loadLegacyParameters(jovXMLElement *element, std::vector<jovString> *errors)
{
    ModelStat::loadLegacyParameters(element, errors);
    jovXMLElement *speciesName = geneticChild(element, "SpeciesName");
    VisibleModel *model = getModel();
    setSpecies(speciesName && model ? model->getSpecies(speciesName->getValue(false)) : nullptr);
    if (!legacySpeciesFound(errors))
        return;
    legacySequence(element, mSequence, errors);
    jovXMLElement *position = geneticChild(element, "BasePosition");
    // A missing child resets the position to 0 instead of keeping the former one.
    setBasePosition(position ? int(position->getIntValue(false)) : 0);
}

// ---- allele frequency ----

AlleleFrequencyStat::AlleleFrequencyStat(VisibleModel *model) : GeneticStatBase("ALLELE_FREQUENCY", model)
{
    mLocus = addStringParameter("Locus", jovString());
    mAllele = addStringParameter("Allele", jovString());
    addValueType(JOV_TYPE_WORD("float"));
}

void AlleleFrequencyStat::setLocus(Locus *locus)
{
    mLocus->setString(locus ? locus->getName() : jovString());
}

void AlleleFrequencyStat::setAllele(const jovString &allele)
{
    mAllele->setString(allele);
}

// Only the first character of the parameter's text takes part in the comparison.
char AlleleFrequencyStat::getAllele() const
{
    return mAllele->getString().GetChar(0);
}

// Counts allele copies, not individuals, and divides the matches by the copies. Three diploid
// non-gametes and one gamete make 7 copies, so 2 matches give 2/7, about 0.286, before scaling.
// Without a locus or individuals the value stays 0.
void AlleleFrequencyStat::calculateValue(jovDataPacket &packet)
{
    float value = 0.0f;
    Species *species = getSpecies();
    Locus *locus = findLocus(mLocus);
    if (species && locus) {
        mIndividuals.clear();
        getIndividualsForCalculation(mIndividuals);
        const auto allele = static_cast<unsigned char>(getAllele());
        const bool diploid = species->getGeneticMultiplicity() == 2;
        int total = 0;
        int matches = 0;
        for (Individual *individual : mIndividuals) {
            ++total;
            if (static_cast<unsigned char>(individual->getAllele1(locus)) == allele)
                ++matches;
            // A gamete contributes only its first allele even in a diploid species, so the second
            // is read only for the others. The total must grow along with it, or the frequency
            // could exceed 1.
            if (diploid && !individual->isGamete()) {
                ++total;
                if (static_cast<unsigned char>(individual->getAllele2(locus)) == allele)
                    ++matches;
            }
        }
        if (total > 0)
            value = float(matches) / float(total) * getScalingFactor();
    }
    packet.addData(value, key());
}

void AlleleFrequencyStat::loadLegacyParameters(jovXMLElement *element, std::vector<jovString> *errors)
{
    ModelStat::loadLegacyParameters(element, errors);
    if (!legacySpeciesFound(errors))
        return;
    jovXMLElement *allele = geneticChild(element, "AlleleValue");
    // Set before the locus is resolved, so the allele is stored even if the locus turns out to be
    // unknown.
    setAllele(allele ? allele->getValue(false) : jovString());
    legacyLocus(element, mLocus, errors);
}

// ---- genotype frequency ----

namespace {

// The individual's genotype at the locus read in either letter order equals the text.
bool genotypeMatches(Individual *individual, std::vector<Locus *> &loci, const jovString &genotype)
{
    const jovString g = individual->getGenotype(loci);
    // With the text "Aa", an individual that reads "aA" is matched through the swapped form.
    return g == genotype || ZylModelGlobals::switchAlleles(g) == genotype;
}

} // namespace

GenotypeFrequencyStat::GenotypeFrequencyStat(VisibleModel *model) : GeneticStatBase("GENOTYPE_FREQUENCY", model)
{
    mLocus = addStringParameter("Locus", jovString());
    mGenotype = addStringParameter("Genotype", jovString());
    addValueType(JOV_TYPE_WORD("float"));
}

void GenotypeFrequencyStat::setLocus(Locus *locus)
{
    mLocus->setString(locus ? locus->getName() : jovString());
}

void GenotypeFrequencyStat::setGenotype(const jovString &genotype)
{
    mGenotype->setString(genotype);
}

// Works per individual, not per allele copy as the allele frequency does: 5 matches among 20
// individuals with a scaling factor of 100 give 25.
void GenotypeFrequencyStat::calculateValue(jovDataPacket &packet)
{
    float value = 0.0f;
    Locus *locus = findLocus(mLocus);
    if (locus) {
        mIndividuals.clear();
        getIndividualsForCalculation(mIndividuals);
        // getGenotype takes a list of loci, so the single locus is wrapped once for all
        // individuals.
        std::vector<Locus *> loci{locus};
        const jovString genotype = mGenotype->getString();
        int matches = 0;
        for (Individual *individual : mIndividuals)
            if (genotypeMatches(individual, loci, genotype))
                ++matches;
        // Without individuals the division is skipped and the value stays 0.
        if (!mIndividuals.empty())
            value = float(matches) / float(mIndividuals.size()) * getScalingFactor();
    }
    packet.addData(value, key());
}

void GenotypeFrequencyStat::loadLegacyParameters(jovXMLElement *element, std::vector<jovString> *errors)
{
    ModelStat::loadLegacyParameters(element, errors);
    if (!legacySpeciesFound(errors))
        return;
    jovXMLElement *genotype = geneticChild(element, "GenotypeValue");
    // Stored before the locus lookup, so it holds even when that lookup reports an error.
    setGenotype(genotype ? genotype->getValue(false) : jovString());
    legacyLocus(element, mLocus, errors);
}

// ---- all genotype frequencies ----

GenotypeFrequenciesStat::GenotypeFrequenciesStat(VisibleModel *model)
    : GeneticStatBase("GENOTYPE_FREQUENCIES", model)
{
    mLocus = addStringParameter("Locus", jovString());
}

void GenotypeFrequenciesStat::setLocus(Locus *locus)
{
    mLocus->setString(locus ? locus->getName() : jovString());
}

// Adds two parallel lists, the share of each possible genotype and its text. Without a locus both
// are empty; with a locus but no individuals the shares are all 0 beside the full list of
// genotypes. The scaling factor is not applied.
void GenotypeFrequenciesStat::calculateValue(jovDataPacket &packet)
{
    std::vector<float> shares;
    std::vector<jovString> genotypes;
    if (Locus *locus = findLocus(mLocus)) {
        genotypes = locus->getAllPossibleGenotypes();
        // One share for each genotype at the same index, which pairs the two lists for the reader.
        shares.assign(genotypes.size(), 0.0f);
        mIndividuals.clear();
        getIndividualsForCalculation(mIndividuals);
        std::vector<Locus *> loci{locus};
        for (Individual *individual : mIndividuals) {
            const jovString g = individual->getGenotype(loci);
            const jovString swapped = ZylModelGlobals::switchAlleles(g);
            // The first entry that equals either letter order takes the individual, and the break
            // keeps it from being counted twice should the list hold both orders. An individual
            // that fits no entry still counts in the divisor, so the shares may sum to less than
            // 1.
            for (size_t k = 0; k < genotypes.size(); ++k)
                if (g == genotypes[k] || swapped == genotypes[k]) {
                    shares[k] += 1.0f;
                    break;
                }
        }
        if (!mIndividuals.empty())
            for (float &share : shares)
                share /= float(mIndividuals.size());
    }
    // Both lists go in under the same key, shares first and genotypes second; 3 of 4 individuals
    // matching genotypes[0] put 0.75 at index 0 of the shares.
    packet.addData(shares, key());
    packet.addData(genotypes, key());
}

// The locus is resolved only once a species is known, since legacyLocus uses it untested.
void GenotypeFrequenciesStat::loadLegacyParameters(jovXMLElement *element, std::vector<jovString> *errors)
{
    ModelStat::loadLegacyParameters(element, errors);
    if (legacySpeciesFound(errors))
        legacyLocus(element, mLocus, errors);
}

} // namespace ZylModel
