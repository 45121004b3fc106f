#pragma once
// Discrete genotype-to-phenotype maps: each reads an individual's alleles at
// one locus (or its sex chromosomes) and names the state of a discrete trait.
// Kinds by number: 0 the sex map, 1 a haploid table, 2 simple dominance,
// 3 incomplete dominance, 6 a table of two-letter genotypes.

#include "jovTools/text/jovString.h"

#include <map>
#include <vector>

namespace jovTools {
class jovXMLElement;
}

namespace ZylModel {

class ChromosomeImp;
class Individual;
class LocusImp;
class SimulationSite;
class Species;

enum DiscreteMapKind {
    XYGenderMapKind = 0,
    SimpleHaploidDiscMapKind = 1,
    SimpleDominanceMapKind = 2,
    IncompleteDominanceMapKind = 3,
    MultipleAlleleMapKind = 6
};

class AlleleToDiscTraitMap
{
public:
    AlleleToDiscTraitMap() = default;
    AlleleToDiscTraitMap(const AlleleToDiscTraitMap &other) = default;
    AlleleToDiscTraitMap &operator=(const AlleleToDiscTraitMap &) = delete;
    virtual ~AlleleToDiscTraitMap();

    // The individual's state. The site is not used.
    virtual jovTools::jovString getTraitValue(Individual *individual, SimulationSite *site) = 0;
    virtual int getMapType() = 0;
    // The map's locus, or nothing when it has none.
    virtual std::vector<LocusImp *> getLociUsedInMap();
    virtual std::vector<jovTools::jovString> getTraitStates() = 0;
    virtual bool verifyMap() = 0;
    // Appends the kind's children of an "AlleleToTraitMap" element
    // ("LocusName" first); "MapType" is the initializer's to write.
    virtual void addMapXMLElements(jovTools::jovXMLElement *element);
    // Reads "LocusName" (resolved by the species) and the kind's children.
    virtual void loadFromXMLElements(jovTools::jovXMLElement *element, Species *species);

    LocusImp *getLocus() const { return mLocus; }

    // The map an "AlleleToTraitMap" element describes, by its "MapType"
    // (exact names); null and "Allele to trait map not recognized" in the
    // errors for any other. The caller owns the map.
    static AlleleToDiscTraitMap *makeAlleleToDiscTraitMap(jovTools::jovXMLElement *element, Species *species,
                                                          std::vector<jovTools::jovString> *errors);
    // A copy of the same kind; null for a kind number without a map.
    static AlleleToDiscTraitMap *copyMap(AlleleToDiscTraitMap *map);
    // The "MapType" word of a kind number (discrete and quantitative); empty
    // for numbers without a map.
    static jovTools::jovString mapTypeName(int kind);

protected:
    LocusImp *mLocus = nullptr;
};

// "Female" when both copies of the sex chromosome are X, else "Male". Built in
// code for a species' "Sex" trait; never read from a file.
class XYGenderMap : public AlleleToDiscTraitMap
{
public:
    explicit XYGenderMap(ChromosomeImp *chromosome) : mChromosome(chromosome) {}
    XYGenderMap(const XYGenderMap &other) = default;

    jovTools::jovString getTraitValue(Individual *individual, SimulationSite *site) override;
    int getMapType() override { return XYGenderMapKind; }
    std::vector<LocusImp *> getLociUsedInMap() override { return {}; }
    std::vector<jovTools::jovString> getTraitStates() override;
    bool verifyMap() override;
    void addMapXMLElements(jovTools::jovXMLElement *) override {}
    void loadFromXMLElements(jovTools::jovXMLElement *, Species *) override {}

    ChromosomeImp *getChromosome() const { return mChromosome; }

private:
    ChromosomeImp *mChromosome;
};

// Allele 1's letter looked up in a table of states.
class SimpleHaploidDiscMap : public AlleleToDiscTraitMap
{
public:
    SimpleHaploidDiscMap() = default;
    SimpleHaploidDiscMap(jovTools::jovXMLElement *element, Species *species);
    SimpleHaploidDiscMap(const SimpleHaploidDiscMap &other) = default;

    // Throws "Error accessing or setting a trait value" for a letter without a state.
    jovTools::jovString getTraitValue(Individual *individual, SimulationSite *site) override;
    int getMapType() override { return SimpleHaploidDiscMapKind; }
    std::vector<jovTools::jovString> getTraitStates() override;
    bool verifyMap() override { return mLocus != nullptr; }
    void addMapXMLElements(jovTools::jovXMLElement *element) override;
    void loadFromXMLElements(jovTools::jovXMLElement *element, Species *species) override;

private:
    std::map<char, jovTools::jovString> mTable;
};

// The dominant state when either allele is the dominant letter.
class SimpleDominanceMap : public AlleleToDiscTraitMap
{
public:
    SimpleDominanceMap() = default;
    SimpleDominanceMap(jovTools::jovXMLElement *element, Species *species);
    SimpleDominanceMap(const SimpleDominanceMap &other) = default;

    jovTools::jovString getTraitValue(Individual *individual, SimulationSite *site) override;
    int getMapType() override { return SimpleDominanceMapKind; }
    std::vector<jovTools::jovString> getTraitStates() override;
    bool verifyMap() override { return mLocus != nullptr; }
    void addMapXMLElements(jovTools::jovXMLElement *element) override;
    void loadFromXMLElements(jovTools::jovXMLElement *element, Species *species) override;

protected:
    char mDominantAllele = '\0';
    jovTools::jovString mDominantState;
    jovTools::jovString mRecessiveState;
};

// Two dominant letters give the dominant state, one the heterozygous state.
class IncompleteDominanceMap : public SimpleDominanceMap
{
public:
    IncompleteDominanceMap() = default;
    IncompleteDominanceMap(jovTools::jovXMLElement *element, Species *species);
    IncompleteDominanceMap(const IncompleteDominanceMap &other) = default;

    jovTools::jovString getTraitValue(Individual *individual, SimulationSite *site) override;
    int getMapType() override { return IncompleteDominanceMapKind; }
    std::vector<jovTools::jovString> getTraitStates() override;
    void addMapXMLElements(jovTools::jovXMLElement *element) override;
    void loadFromXMLElements(jovTools::jovXMLElement *element, Species *species) override;

private:
    jovTools::jovString mHeterozygousState;
};

// The genotype text looked up as it is, then with its letters swapped, then
// the default state.
class MultipleAlleleMap : public AlleleToDiscTraitMap
{
public:
    MultipleAlleleMap() = default;
    MultipleAlleleMap(jovTools::jovXMLElement *element, Species *species);
    MultipleAlleleMap(const MultipleAlleleMap &other) = default;

    jovTools::jovString getTraitValue(Individual *individual, SimulationSite *site) override;
    int getMapType() override { return MultipleAlleleMapKind; }
    std::vector<jovTools::jovString> getTraitStates() override;
    bool verifyMap() override { return mLocus != nullptr && !mTable.empty(); }
    void addMapXMLElements(jovTools::jovXMLElement *element) override;
    void loadFromXMLElements(jovTools::jovXMLElement *element, Species *species) override;

private:
    std::map<jovTools::jovString, jovTools::jovString> mTable;
    jovTools::jovString mDefaultState;
};

// Adds the discrete and quantitative map kinds to their factory tables.
// Called by registerEngine().
void registerGeneticMaps();

// The "MapType" names of the discrete maps, in the order they were added.
const std::vector<jovTools::jovString> &discreteTraitMapNames();

} // namespace ZylModel
