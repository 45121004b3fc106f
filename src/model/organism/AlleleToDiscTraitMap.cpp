/*
 * Turns an individual's alleles, or its sex chromosomes, into the name of a discrete trait state.
 * A map described in XML is made through a factory table keyed by the map type, and its
 * constructor then reads its own settings from the element. The table must be filled by
 * registerGeneticMaps() before the first map is loaded. The base class resolves and writes the
 * locus, and derived kinds add their own letters, states or tables around that. Lookups that
 * cannot be carried out end in one common trait value exception.
 */
#include "model/organism/AlleleToDiscTraitMap.h"

#include "model/core/Factory.h"
#include "model/core/Individual.h"
#include "model/core/Species.h"
#include "model/core/ZylModelException.h"
#include "model/core/ZylModelGlobals.h"
#include "model/organism/AlleleToQuantTraitMap.h"
#include "model/organism/ChromosomeImp.h"
#include "model/organism/LocusImp.h"
#include "model/organism/MapSupport.h"

#include <algorithm>

namespace ZylModel {

using jovTools::jovString;
using jovTools::jovXMLElement;
using namespace MapSupport;

namespace {

using DiscMapFactory = Factory<AlleleToDiscTraitMap, jovXMLElement *, Species *>;

// The table is a local static, so it is built on first use and does not depend on the order in
// which other source files set up their globals.
DiscMapFactory &discMaps()
{
    static DiscMapFactory table;
    return table;
}

// Marked as never returning, which lets callers use a pointer or iterator straight after the check
// that calls it.
[[noreturn]] void valueError()
{
    throw ZylModelException("Error accessing or setting a trait value");
}

} // namespace

AlleleToDiscTraitMap::~AlleleToDiscTraitMap() = default;

std::vector<LocusImp *> AlleleToDiscTraitMap::getLociUsedInMap()
{
    if (!mLocus)
        return {};
    return {mLocus};
}

void AlleleToDiscTraitMap::addMapXMLElements(jovXMLElement *element)
{
    // Goes through the virtual list, not the field, so a map without a locus writes no name.
    for (LocusImp *locus : getLociUsedInMap())
        addChild(element, "LocusName", locus->getName());
}

void AlleleToDiscTraitMap::loadFromXMLElements(jovXMLElement *element, Species *species)
{
    const jovString name = childText(element, "LocusName");
    // Without a species the locus stays null. The map still exists then, but verifyMap() is false
    // for it and getTraitValue() throws.
    Locus *locus = species ? species->getLocus(name) : nullptr;
    mLocus = static_cast<LocusImp *>(locus);
}

// The element's type text picks the creator. The sex map is not in the table, so its name counts
// as not recognized here. A null errors list is allowed and only drops the message.
AlleleToDiscTraitMap *AlleleToDiscTraitMap::makeAlleleToDiscTraitMap(jovXMLElement *element, Species *species,
                                                                     std::vector<jovString> *errors)
{
    AlleleToDiscTraitMap *map = discMaps().make(childText(element, "MapType"), element, species);
    if (!map && errors)
        errors->push_back("Allele to trait map not recognized");
    return map;
}

// The kind number decides the cast, so each class must report its own number.
// IncompleteDominanceMap overrides the one it inherits, or its copy would lose the heterozygous
// state. A new kind needs a case here, otherwise copying gives null. The copy points to the same
// locus as the original.
AlleleToDiscTraitMap *AlleleToDiscTraitMap::copyMap(AlleleToDiscTraitMap *map)
{
    if (!map)
        return nullptr;
    switch (map->getMapType()) {
    case XYGenderMapKind:
        return new XYGenderMap(*static_cast<XYGenderMap *>(map));
    case SimpleHaploidDiscMapKind:
        return new SimpleHaploidDiscMap(*static_cast<SimpleHaploidDiscMap *>(map));
    case SimpleDominanceMapKind:
        return new SimpleDominanceMap(*static_cast<SimpleDominanceMap *>(map));
    case IncompleteDominanceMapKind:
        return new IncompleteDominanceMap(*static_cast<IncompleteDominanceMap *>(map));
    case MultipleAlleleMapKind:
        return new MultipleAlleleMap(*static_cast<MultipleAlleleMap *>(map));
    default:
        return nullptr;
    }
}

// These words must equal the keys used at registration, since a saved map is found again by its
// type text.
jovString AlleleToDiscTraitMap::mapTypeName(int kind)
{
    switch (kind) {
    case XYGenderMapKind:
        return "XYGenderMap";
    case SimpleHaploidDiscMapKind:
        return "SimpleHaploidDiscMap";
    case SimpleDominanceMapKind:
        return "SimpleDominanceMap";
    case IncompleteDominanceMapKind:
        return "IncompleteDominanceMap";
    case MultipleAlleleMapKind:
        return "MultipleAlleleMap";
    case SimplePolygenicMapKind:
        return "SimplePolygenicMap";
    case GeneralPolygenicMapKind:
        return "GeneralPolygenicMap";
    default:
        return jovString();
    }
}

// ---- XYGenderMap ----

jovString XYGenderMap::getTraitValue(Individual *individual, SimulationSite *)
{
    if (!individual || !mChromosome)
        valueError();
    // Both copies have to be X, so one X and one other chromosome gives "Male".
    return individual->getCopy1isX(mChromosome) && individual->getCopy2isX(mChromosome) ? "Female" : "Male";
}

std::vector<jovString> XYGenderMap::getTraitStates()
{
    return {"Male", "Female"};
}

bool XYGenderMap::verifyMap()
{
    // A chromosome that is not a sex chromosome fails here, although getTraitValue() only checks
    // that there is one.
    return mChromosome && mChromosome->isSexChromosome();
}

// ---- SimpleHaploidDiscMap ----

SimpleHaploidDiscMap::SimpleHaploidDiscMap(jovXMLElement *element, Species *species)
{
    // Inside a constructor the call reaches this class's own version, not that of a class derived
    // from it. For that reason the concrete kinds make the call themselves.
    loadFromXMLElements(element, species);
}

jovString SimpleHaploidDiscMap::getTraitValue(Individual *individual, SimulationSite *)
{
    if (!individual || !mLocus)
        valueError();
    char letter = '\0';
    // Whatever the allele lookup throws is replaced by the common trait value error.
    try {
        letter = individual->getAllele1(mLocus);
    } catch (...) {
        valueError();
    }
    const auto it = mTable.find(letter);
    if (it == mTable.end())
        valueError();
    return it->second;
}

// States come in order of their allele letters, and a state shared by two letters is listed twice.
std::vector<jovString> SimpleHaploidDiscMap::getTraitStates()
{
    std::vector<jovString> states;
    for (const auto &entry : mTable)
        states.push_back(entry.second);
    return states;
}

void SimpleHaploidDiscMap::addMapXMLElements(jovXMLElement *element)
{
    AlleleToDiscTraitMap::addMapXMLElements(element);
    for (const auto &entry : mTable) {
        auto *child = new jovXMLElement("AlleleAndTrait");
        addChild(child, "AlleleValue", jovString::stringFromChar(entry.first));
        addChild(child, "TraitState", entry.second);
        element->addElement(child);
    }
}

void SimpleHaploidDiscMap::loadFromXMLElements(jovXMLElement *element, Species *species)
{
    AlleleToDiscTraitMap::loadFromXMLElements(element, species);
    // emplace keeps the entry that is already there, so the first of two children with the same
    // letter wins.
    for (jovXMLElement *child : element->getChildren("AlleleAndTrait"))
        mTable.emplace(childLetter(child, "AlleleValue"), childText(child, "TraitState"));
}

// ---- SimpleDominanceMap ----

SimpleDominanceMap::SimpleDominanceMap(jovXMLElement *element, Species *species)
{
    loadFromXMLElements(element, species);
}

jovString SimpleDominanceMap::getTraitValue(Individual *individual, SimulationSite *)
{
    if (!individual || !mLocus)
        valueError();
    try {
        // The second allele is read only if the first is not the dominant letter.
        if (individual->getAllele1(mLocus) == mDominantAllele || individual->getAllele2(mLocus) == mDominantAllele)
            return mDominantState;
    } catch (...) {
        valueError();
    }
    // Every other pair ends here. The letters are not compared with a recessive one, because the
    // map stores none.
    return mRecessiveState;
}

std::vector<jovString> SimpleDominanceMap::getTraitStates()
{
    return {mDominantState, mRecessiveState};
}

void SimpleDominanceMap::addMapXMLElements(jovXMLElement *element)
{
    AlleleToDiscTraitMap::addMapXMLElements(element);
    addChild(element, "DominantAlleleValue", jovString::stringFromChar(mDominantAllele));
    addChild(element, "DominantTraitState", mDominantState);
    addChild(element, "RecessiveTraitState", mRecessiveState);
}

void SimpleDominanceMap::loadFromXMLElements(jovXMLElement *element, Species *species)
{
    AlleleToDiscTraitMap::loadFromXMLElements(element, species);
    mDominantAllele = childLetter(element, "DominantAlleleValue");
    mDominantState = childText(element, "DominantTraitState");
    mRecessiveState = childText(element, "RecessiveTraitState");
}

// ---- IncompleteDominanceMap ----

IncompleteDominanceMap::IncompleteDominanceMap(jovXMLElement *element, Species *species)
{
    // The base part is default-constructed and the element is read once, by the override, which
    // calls the base version for the shared children.
    loadFromXMLElements(element, species);
}

jovString IncompleteDominanceMap::getTraitValue(Individual *individual, SimulationSite *)
{
    if (!individual || !mLocus)
        valueError();
    int dominant = 0;
    try {
        // Adds up the matches to 0, 1 or 2. With dominant letter A, the pairs AA, Aa and aa give
        // 2, 1 and 0, and so the dominant, heterozygous and recessive states.
        dominant = int(individual->getAllele1(mLocus) == mDominantAllele) +
                   int(individual->getAllele2(mLocus) == mDominantAllele);
    } catch (...) {
        valueError();
    }
    if (dominant == 2)
        return mDominantState;
    return dominant == 1 ? mHeterozygousState : mRecessiveState;
}

std::vector<jovString> IncompleteDominanceMap::getTraitStates()
{
    return {mDominantState, mRecessiveState, mHeterozygousState};
}

void IncompleteDominanceMap::addMapXMLElements(jovXMLElement *element)
{
    SimpleDominanceMap::addMapXMLElements(element);
    addChild(element, "HeterozygousTraitState", mHeterozygousState);
}

void IncompleteDominanceMap::loadFromXMLElements(jovXMLElement *element, Species *species)
{
    SimpleDominanceMap::loadFromXMLElements(element, species);
    mHeterozygousState = childText(element, "HeterozygousTraitState");
}

// ---- MultipleAlleleMap ----

MultipleAlleleMap::MultipleAlleleMap(jovXMLElement *element, Species *species)
{
    loadFromXMLElements(element, species);
}

// Unlike the other kinds this one has a default state, so an unlisted genotype is not an error.
// Only a missing individual or locus is reported as one here.
jovString MultipleAlleleMap::getTraitValue(Individual *individual, SimulationSite *)
{
    if (!individual || !mLocus)
        valueError();
    const jovString genotype = individual->getGenotype(mLocus);
    auto it = mTable.find(genotype);
    if (it != mTable.end())
        return it->second;
    // The order of the two alleles carries no meaning: a table entry for Aa also serves an
    // individual whose genotype reads aA. If both orders are listed, the exact one wins.
    it = mTable.find(ZylModelGlobals::switchAlleles(genotype));
    return it != mTable.end() ? it->second : mDefaultState;
}

std::vector<jovString> MultipleAlleleMap::getTraitStates()
{
    std::vector<jovString> states;
    for (const auto &entry : mTable)
        states.push_back(entry.second);
    states.push_back(mDefaultState);
    // unique() removes only neighbouring equals, so the sort has to come first. With AA and Aa
    // both Red, aa White and the default White, the result is Red, White.
    std::sort(states.begin(), states.end());
    states.erase(std::unique(states.begin(), states.end()), states.end());
    return states;
}

void MultipleAlleleMap::addMapXMLElements(jovXMLElement *element)
{
    AlleleToDiscTraitMap::addMapXMLElements(element);
    addChild(element, "DefaultTraitState", mDefaultState);
    for (const auto &entry : mTable) {
        auto *child = new jovXMLElement("GenotypeAndTrait");
        addChild(child, "Genotype", entry.first);
        addChild(child, "TraitState", entry.second);
        element->addElement(child);
    }
}

void MultipleAlleleMap::loadFromXMLElements(jovXMLElement *element, Species *species)
{
    AlleleToDiscTraitMap::loadFromXMLElements(element, species);
    mDefaultState = childText(element, "DefaultTraitState");
    // Assignment replaces an earlier entry, so here the last child with a given genotype wins.
    for (jovXMLElement *child : element->getChildren("GenotypeAndTrait"))
        mTable[childText(child, "Genotype")] = childText(child, "TraitState");
}

// ---- registration ----

const std::vector<jovString> &discreteTraitMapNames()
{
    return discMaps().names();
}

// Has to run before maps are made from XML. The order of the calls is the order in which
// discreteTraitMapNames() lists the kinds. The quantitative kinds are added from here too.
void registerGeneticMaps()
{
    DiscMapFactory &disc = discMaps();
    disc.add("SimpleHaploidDiscMap",
             [](jovXMLElement *e, Species *s) -> AlleleToDiscTraitMap * { return new SimpleHaploidDiscMap(e, s); });
    disc.add("SimpleDominanceMap",
             [](jovXMLElement *e, Species *s) -> AlleleToDiscTraitMap * { return new SimpleDominanceMap(e, s); });
    disc.add("IncompleteDominanceMap", [](jovXMLElement *e, Species *s) -> AlleleToDiscTraitMap * {
        return new IncompleteDominanceMap(e, s);
    });
    disc.add("MultipleAlleleMap",
             [](jovXMLElement *e, Species *s) -> AlleleToDiscTraitMap * { return new MultipleAlleleMap(e, s); });
    registerQuantMaps();
}

} // namespace ZylModel
