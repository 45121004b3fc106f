/*
 * Computes quantitative trait values from the alleles at one or more loci. The base class combines
 * a baseline, a scaled genetic value and an optional scaled random draw, while the two polygenic
 * kinds supply the genetic value by adding up contributions from their loci. One kind uses the
 * same effects for all loci, the other stores effects with each locus and adds dominance. Maps are
 * made from XML through a factory table that registerQuantMaps() must fill first. Loading reads
 * the locus entries, then the shared settings, and saving leaves out allele letters that loading
 * can work out again.
 */
#include "model/organism/AlleleToQuantTraitMap.h"

#include "model/core/Factory.h"
#include "model/core/Individual.h"
#include "model/core/Species.h"
#include "model/core/ZylModelException.h"
#include "model/organism/LocusImp.h"
#include "model/organism/MapSupport.h"

#include "jovTools/calc/jovNormalProbDist.h"
#include "jovTools/calc/jovUniformProbDist.h"

#include <algorithm>

namespace ZylModel {

using jovTools::jovString;
using jovTools::jovXMLElement;
using namespace MapSupport;

namespace {

using QuantMapFactory = Factory<AlleleToQuantTraitMap, jovXMLElement *, Species *>;

QuantMapFactory &quantMaps()
{
    static QuantMapFactory table;
    return table;
}

// Never returns, so the base methods below can declare a result and still have no return
// statement.
[[noreturn]] void baseClassCall()
{
    throw ZylModelException("Illegal call of base class method");
}

// Lets callers tell a missing child, which takes the fallback, from one that holds a number.
float quantMapChildFloat(jovXMLElement *element, const char *name, float fallback)
{
    jovXMLElement *child = element->getFirstChild(name);
    return child ? float(child->getFloatValue(false)) : fallback;
}

// Gives null without a species. The entry is still kept by the loaders, and verifyMap() then
// refuses the map.
LocusImp *findLocus(jovXMLElement *entry, Species *species)
{
    Locus *locus = species ? species->getLocus(childText(entry, "LocusName")) : nullptr;
    return static_cast<LocusImp *>(locus);
}

// The letters of an entry: the given ones, else the locus's smallest
// (negative) and largest (positive).
void readLetters(jovXMLElement *entry, LocusImp *locus, char &negative, char &positive)
{
    negative = entry->getFirstChild("NegativeAllele") ? childLetter(entry, "NegativeAllele")
                                                      : (locus ? locus->getMinimumAlleleValue() : '\0');
    positive = entry->getFirstChild("PositiveAllele") ? childLetter(entry, "PositiveAllele")
                                                      : (locus ? locus->getMaximumAlleleValue() : '\0');
}

jovXMLElement *locusUsedElement(LocusImp *locus, char negative, char positive)
{
    auto *entry = new jovXMLElement("LocusUsed");
    addChild(entry, "LocusName", locus ? locus->getName() : jovString());
    // A letter is written only if it differs from the default that readLetters() would pick. If
    // the locus's largest letter is the positive one, no element is needed. Without a locus there
    // is no default, so both letters are written.
    if (!locus || positive != locus->getMaximumAlleleValue())
        addChild(entry, "PositiveAllele", jovString::stringFromChar(positive));
    if (!locus || negative != locus->getMinimumAlleleValue())
        addChild(entry, "NegativeAllele", jovString::stringFromChar(negative));
    return entry;
}

// Whether an entry can work: both letters alleles of a two-allele locus and
// different from each other.
bool entryUsable(LocusImp *locus, char negative, char positive)
{
    return locus && locus->isAllele(negative) && locus->isAllele(positive) && negative != positive &&
           locus->getAlleleCount() == 2;
}

} // namespace

// ---- AlleleToQuantTraitMap ----

AlleleToQuantTraitMap::AlleleToQuantTraitMap() = default;

// The distribution is held by a unique pointer and cannot be shared, so the copy builds its own
// from the same bounds, or the same mean and spread. A new kind of distribution needs a branch
// here, or copies lose their random effect.
AlleleToQuantTraitMap::AlleleToQuantTraitMap(const AlleleToQuantTraitMap &other)
    : mBaseline(other.mBaseline), mGeneticMultiplier(other.mGeneticMultiplier),
      mRandomEffectMultiplier(other.mRandomEffectMultiplier)
{
    if (auto *uniform = dynamic_cast<jovTools::jovUniformProbDist *>(other.mRandomEffect.get()))
        setRandomEffect(UniformDistribution, NoTraitValue, NoTraitValue, uniform->getLowerBound(),
                        uniform->getUpperBound());
    else if (auto *normal = dynamic_cast<jovTools::jovNormalProbDist *>(other.mRandomEffect.get()))
        setRandomEffect(NormalDistribution, normal->getMean(), normal->getSpread(), NoTraitValue, NoTraitValue);
}

AlleleToQuantTraitMap::~AlleleToQuantTraitMap() = default;

// Baseline 10, genetic multiplier 2, genetic value 3, random multiplier 0.5 and a draw of 4 give
// 10 + 6 + 2 = 18.
float AlleleToQuantTraitMap::getTraitValue(Individual *individual, SimulationSite *)
{
    if (!individual)
        throw ZylModelException("Error accessing or setting a trait value");
    // Drawn anew at each call, so a map with a random effect can give the same individual
    // different values when asked twice.
    const float draw = mRandomEffect ? mRandomEffect->getRandomValue() : 0.0f;
    return mBaseline + mGeneticMultiplier * getGeneticValue(individual) + mRandomEffectMultiplier * draw;
}

// This and the following base versions only throw. A derived kind must override each one that gets
// called on it.
int AlleleToQuantTraitMap::getMapType()
{
    baseClassCall();
}

std::vector<LocusImp *> AlleleToQuantTraitMap::getLociUsedInMap()
{
    baseClassCall();
}

bool AlleleToQuantTraitMap::verifyMap()
{
    baseClassCall();
}

float AlleleToQuantTraitMap::getMinPossibleValue()
{
    baseClassCall();
}

float AlleleToQuantTraitMap::getMaxPossibleValue()
{
    baseClassCall();
}

float AlleleToQuantTraitMap::getGeneticValue(Individual *)
{
    baseClassCall();
}

// Only the arguments of the chosen type are used, the other pair is ignored. A type that is
// neither uniform nor normal removes the random effect.
void AlleleToQuantTraitMap::setRandomEffect(int type, float normalMean, float normalSpread, float uniformMin,
                                            float uniformMax)
{
    std::unique_ptr<jovTools::jovContProbDist> made;
    if (type == UniformDistribution)
        made.reset(new jovTools::jovUniformProbDist(uniformMin, uniformMax));
    else if (type == NormalDistribution)
        made.reset(new jovTools::jovNormalProbDist(normalMean, normalSpread));
    mRandomEffect = std::move(made);
    // The stored type follows the object, so the type says there is a distribution exactly when
    // one is held.
    mDistributionType = mRandomEffect ? type : NoDistribution;
}

void AlleleToQuantTraitMap::addMapXMLElements(jovXMLElement *element)
{
    addSharedPart(element);
}

void AlleleToQuantTraitMap::loadFromXMLElements(jovXMLElement *element, Species *)
{
    loadSharedPart(element);
}

// Missing children give a baseline of 0 and multipliers of 1, which leaves the genetic value
// unchanged. Without a recognized distribution the map has no random effect, and one held before
// is dropped.
void AlleleToQuantTraitMap::loadSharedPart(jovXMLElement *element)
{
    mBaseline = quantMapChildFloat(element, "BaselineValue", 0.0f);
    mGeneticMultiplier = quantMapChildFloat(element, "GeneticMultiplier", 1.0f);
    mRandomEffectMultiplier = quantMapChildFloat(element, "RandomEffectMultiplier", 1.0f);
    jovXMLElement *effect = element->getFirstChild("RandomEffect");
    jovXMLElement *distribution = effect ? effect->getFirstChild("ContinuousDistribution") : nullptr;
    const jovString type = childText(distribution, "DistributionType");
    // Built in a local first, so if a distribution's constructor throws, the old object and its
    // type stay paired.
    std::unique_ptr<jovTools::jovContProbDist> made;
    int madeType = NoDistribution;
    if (type.IsSameAs("uniform", false)) {
        made.reset(new jovTools::jovUniformProbDist(distribution));
        madeType = UniformDistribution;
    } else if (type.IsSameAs("normal", false)) {
        made.reset(new jovTools::jovNormalProbDist(distribution));
        madeType = NormalDistribution;
    }
    mRandomEffect = std::move(made);
    mDistributionType = madeType;
}

void AlleleToQuantTraitMap::addSharedPart(jovXMLElement *element)
{
    addChild(element, "BaselineValue", jovString::stringFromFloat(mBaseline));
    addChild(element, "GeneticMultiplier", jovString::stringFromFloat(mGeneticMultiplier));
    addChild(element, "RandomEffectMultiplier", jovString::stringFromFloat(mRandomEffectMultiplier));
    // No element is written without a random effect, which loadSharedPart() reads back as none.
    if (mRandomEffect) {
        auto *effect = new jovXMLElement("RandomEffect");
        effect->addElement(mRandomEffect->makeXMLRepresentation());
        element->addElement(effect);
    }
}

// The caller takes over the new map. An unknown type gives null, with a message if a list was
// passed.
AlleleToQuantTraitMap *AlleleToQuantTraitMap::makeAlleleToQuantTraitMap(jovXMLElement *element, Species *species,
                                                                       std::vector<jovString> *errors)
{
    AlleleToQuantTraitMap *map = quantMaps().make(childText(element, "MapType"), element, species);
    if (!map && errors)
        errors->push_back("Allele to trait map not recognized");
    return map;
}

// The casts rely on the kind number matching the real class. A plain base object cannot be copied
// this way, because asking for its kind throws.
AlleleToQuantTraitMap *AlleleToQuantTraitMap::copyMap(AlleleToQuantTraitMap *map)
{
    if (!map)
        return nullptr;
    switch (map->getMapType()) {
    case SimplePolygenicMapKind:
        return new SimplePolygenicMap(*static_cast<SimplePolygenicMap *>(map));
    case GeneralPolygenicMapKind:
        return new GeneralPolygenicMap(*static_cast<GeneralPolygenicMap *>(map));
    default:
        return nullptr;
    }
}

// ---- SimplePolygenicMap ----

SimplePolygenicMap::SimplePolygenicMap(jovXMLElement *element, Species *species)
{
    loadFromXMLElements(element, species);
}

// Keeps the order of the entries. A locus used in two entries appears twice, and an unresolved one
// appears as null.
std::vector<LocusImp *> SimplePolygenicMap::getLociUsedInMap()
{
    std::vector<LocusImp *> loci;
    for (const SimpleMapAllele &entry : mLoci)
        loci.push_back(entry.locus);
    return loci;
}

// A map without loci is refused. One unusable entry is enough to refuse the whole map.
bool SimplePolygenicMap::verifyMap()
{
    if (mLoci.empty())
        return false;
    for (const SimpleMapAllele &entry : mLoci) {
        if (!entryUsable(entry.locus, entry.negativeAllele, entry.positiveAllele))
            return false;
    }
    // An effect of 0 is allowed. A negative one would put the minimum above the maximum.
    return mAdditiveEffect >= 0.0f;
}

// Treats all loci as homozygous for the negative allele. With baseline 10, three loci, mean 2 and
// effect 0.5 this is 10 + 6 - 3 = 13.
float SimplePolygenicMap::getMinPossibleValue()
{
    const float n = float(mLoci.size());
    return mBaseline + n * mMeanLocusValue - 2.0f * n * mAdditiveEffect;
}

// The mirror case, all loci homozygous for the positive allele: the same numbers give 10 + 6 + 3 =
// 19.
float SimplePolygenicMap::getMaxPossibleValue()
{
    const float n = float(mLoci.size());
    return mBaseline + n * mMeanLocusValue + 2.0f * n * mAdditiveEffect;
}

// Adds one of three amounts per locus. With mean 2 and effect 0.5 they are 1 for two negative
// alleles, 3 for two positive ones and 2 for any other pair. The individual is not checked here,
// since getTraitValue() has already refused null.
float SimplePolygenicMap::getGeneticValue(Individual *individual)
{
    float sum = 0.0f;
    for (const SimpleMapAllele &entry : mLoci) {
        const char a1 = individual->getAllele1(entry.locus);
        const char a2 = individual->getAllele2(entry.locus);
        if (a1 == entry.negativeAllele && a2 == entry.negativeAllele)
            sum += mMeanLocusValue - 2.0f * mAdditiveEffect;
        else if (a1 == entry.positiveAllele && a2 == entry.positiveAllele)
            sum += mMeanLocusValue + 2.0f * mAdditiveEffect;
        else
            sum += mMeanLocusValue;
    }
    return sum;
}

void SimplePolygenicMap::addMapXMLElements(jovXMLElement *element)
{
    for (const SimpleMapAllele &entry : mLoci)
        element->addElement(locusUsedElement(entry.locus, entry.negativeAllele, entry.positiveAllele));
    // Both effects belong to the map as a whole, so they are written once beside the loci and not
    // inside their entries.
    addChild(element, "AdditiveEffect", jovString::stringFromFloat(mAdditiveEffect));
    addChild(element, "MeanLocusValue", jovString::stringFromFloat(mMeanLocusValue));
    addSharedPart(element);
}

void SimplePolygenicMap::loadFromXMLElements(jovXMLElement *element, Species *species)
{
    // Loading replaces the list. Without the clear, a second load would count the old loci as
    // well.
    mLoci.clear();
    for (jovXMLElement *child : element->getChildren("LocusUsed")) {
        SimpleMapAllele entry;
        entry.locus = findLocus(child, species);
        readLetters(child, entry.locus, entry.negativeAllele, entry.positiveAllele);
        mLoci.push_back(entry);
    }
    // A missing effect or mean is 0 here, whereas the general map falls back to 1 for both.
    mAdditiveEffect = quantMapChildFloat(element, "AdditiveEffect", 0.0f);
    mMeanLocusValue = quantMapChildFloat(element, "MeanLocusValue", 0.0f);
    loadSharedPart(element);
}

// ---- GeneralPolygenicMap ----

namespace {

// The value of one locus for a given pair, used for individuals as well as for the possible range.
// With mean 5, additive effect 1 and dominance effect 3, two negative alleles give 3, two positive
// ones 7 and a mixed pair 8. Dominance is added only when the pair is not one of the two
// homozygous cases.
float generalLocusValue(const MapAllele &entry, char a1, char a2)
{
    if (a1 == entry.negativeAllele && a2 == entry.negativeAllele)
        return entry.meanLocusValue - 2.0f * entry.additiveEffect;
    if (a1 == entry.positiveAllele && a2 == entry.positiveAllele)
        return entry.meanLocusValue + 2.0f * entry.additiveEffect;
    return entry.meanLocusValue + entry.dominanceEffect;
}

} // namespace

GeneralPolygenicMap::GeneralPolygenicMap(jovXMLElement *element, Species *species)
{
    loadFromXMLElements(element, species);
}

std::vector<LocusImp *> GeneralPolygenicMap::getLociUsedInMap()
{
    std::vector<LocusImp *> loci;
    for (const MapAllele &entry : mLoci)
        loci.push_back(entry.locus);
    return loci;
}

// Additive effects may not be negative, but dominance effects may have either sign and are not
// checked.
bool GeneralPolygenicMap::verifyMap()
{
    if (mLoci.empty())
        return false;
    for (const MapAllele &entry : mLoci) {
        if (!entryUsable(entry.locus, entry.negativeAllele, entry.positiveAllele) || entry.additiveEffect < 0.0f)
            return false;
    }
    return true;
}

// A dominance effect can push the mixed pair below or above both homozygous pairs, so all three
// values are compared. The loci are independent, so their lowest values can be added up.
float GeneralPolygenicMap::getMinPossibleValue()
{
    float value = mBaseline;
    for (const MapAllele &entry : mLoci) {
        const char n = entry.negativeAllele;
        const char p = entry.positiveAllele;
        value += std::min({generalLocusValue(entry, n, n), generalLocusValue(entry, n, p),
                           generalLocusValue(entry, p, p)});
    }
    return value;
}

float GeneralPolygenicMap::getMaxPossibleValue()
{
    float value = mBaseline;
    for (const MapAllele &entry : mLoci) {
        const char n = entry.negativeAllele;
        const char p = entry.positiveAllele;
        // With mean 5, additive effect 1 and dominance effect 3 the candidates are 3, 8 and 7, so
        // this locus adds 8, the mixed pair's value.
        value += std::max({generalLocusValue(entry, n, n), generalLocusValue(entry, n, p),
                           generalLocusValue(entry, p, p)});
    }
    return value;
}

// A plain sum over the loci. The baseline and the multipliers are left to getTraitValue().
float GeneralPolygenicMap::getGeneticValue(Individual *individual)
{
    float sum = 0.0f;
    for (const MapAllele &entry : mLoci)
        sum += generalLocusValue(entry, individual->getAllele1(entry.locus), individual->getAllele2(entry.locus));
    return sum;
}

void GeneralPolygenicMap::addMapXMLElements(jovXMLElement *element)
{
    for (const MapAllele &entry : mLoci) {
        jovXMLElement *child = locusUsedElement(entry.locus, entry.negativeAllele, entry.positiveAllele);
        // The effects go inside the locus entry because they can differ from one locus to the
        // next.
        addChild(child, "AdditiveEffect", jovString::stringFromFloat(entry.additiveEffect));
        addChild(child, "MeanLocusValue", jovString::stringFromFloat(entry.meanLocusValue));
        addChild(child, "DominanceEffect", jovString::stringFromFloat(entry.dominanceEffect));
        element->addElement(child);
    }
    addSharedPart(element);
}

void GeneralPolygenicMap::loadFromXMLElements(jovXMLElement *element, Species *species)
{
    mLoci.clear();
    for (jovXMLElement *child : element->getChildren("LocusUsed")) {
        MapAllele entry;
        entry.locus = findLocus(child, species);
        readLetters(child, entry.locus, entry.negativeAllele, entry.positiveAllele);
        // An entry that gives only a locus name gets additive effect 1, mean 1 and no dominance,
        // so its three possible values are -1, 1 and 3.
        entry.additiveEffect = quantMapChildFloat(child, "AdditiveEffect", 1.0f);
        entry.meanLocusValue = quantMapChildFloat(child, "MeanLocusValue", 1.0f);
        entry.dominanceEffect = quantMapChildFloat(child, "DominanceEffect", 0.0f);
        mLoci.push_back(entry);
    }
    loadSharedPart(element);
}

// ---- registration ----

const std::vector<jovString> &quantitativeTraitMapNames()
{
    return quantMaps().names();
}

// Called from registerGeneticMaps(). Until it has run, makeAlleleToQuantTraitMap() finds neither
// kind. The keys must equal the words from mapTypeName().
void registerQuantMaps()
{
    QuantMapFactory &quant = quantMaps();
    quant.add("SimplePolygenicMap",
              [](jovXMLElement *e, Species *s) -> AlleleToQuantTraitMap * { return new SimplePolygenicMap(e, s); });
    quant.add("GeneralPolygenicMap",
              [](jovXMLElement *e, Species *s) -> AlleleToQuantTraitMap * { return new GeneralPolygenicMap(e, s); });
}

} // namespace ZylModel
