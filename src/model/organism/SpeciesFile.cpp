// The "Species" element of a model file: reading a species' genetics, traits
// and rules, and writing them back in the form the reader takes.

#include "model/organism/SpeciesImp.h"

#include "model/core/EngineAlert.h"
#include "model/core/EngineLimits.h"
#include "model/core/Model.h"
#include "model/core/ModelFileFamilies.h"
#include "model/core/ModelSite.h"
#include "model/core/VisibleModel.h"
#include "model/function/BehaviorRuleMF.h"
#include "model/immigration/ImmigrationRule.h"
#include "model/organism/AlleleImp.h"
#include "model/organism/AlleleToDiscTraitMap.h"
#include "model/organism/AlleleToQuantTraitMap.h"
#include "model/organism/ChromosomeImp.h"
#include "model/organism/LocusImp.h"
#include "model/organism/SequenceImp.h"
#include "model/organism/TraitBase.h"
#include "model/param/ParameterOwnerImp.h"
#include "model/population/PopulationRule.h"
#include "model/rule/BehaviorRule.h"

#include "jovTools/spatial/jovXMLSaver.h"
#include "jovTools/xml/jovXMLElement.h"
#include "jovTools/xml/jovXMLNesting.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <memory>

namespace ZylModel {

using jovTools::jovString;
using jovTools::jovXMLElement;
using Elements = std::vector<jovXMLElement *>;

namespace {

// A sequence longer than this is refused: every individual carries copies.
constexpr int MaxSequenceLength = 1000000;
// Only the digits 0 to 9 serve as symbols of counted alleles.
constexpr long MaxAlleleCount = 10;

// A null list means the caller wants no messages, so the loaders can report without checking
// first.
void sfMessage(std::vector<jovString> *errors, const jovString &message)
{
    if (errors)
        errors->push_back(message);
}

// Accepts a null element, and the readers below rely on that.
jovXMLElement *sfChild(jovXMLElement *element, const char *name)
{
    return element ? element->getFirstChild(name) : nullptr;
}

// A missing child and an empty one both give an empty text. Code that must tell them apart asks
// sfChild, as sfMutation does.
jovString sfText(jovXMLElement *element, const char *name)
{
    jovXMLElement *child = sfChild(element, name);
    return child ? child->getValue(false) : jovString();
}

// A missing flag reads as false, so an optional feature stays off unless the element turns it on.
bool sfBool(jovXMLElement *element, const char *name)
{
    jovXMLElement *child = sfChild(element, name);
    return child && child->getBoolValue(false);
}

// The result tells only whether the child exists. When it is missing, value is left untouched, so
// a default set by the caller survives, such as the ratio of 1 for the sexes in loadTraits.
bool sfFloat(jovXMLElement *element, const char *name, float &value)
{
    jovXMLElement *child = sfChild(element, name);
    if (!child)
        return false;
    value = float(child->getFloatValue(false));
    return true;
}

// Follows the same contract as sfFloat: the result means present, and value is unchanged when the
// child is missing.
bool sfInt(jovXMLElement *element, const char *name, long &value)
{
    jovXMLElement *child = sfChild(element, name);
    if (!child)
        return false;
    value = child->getIntValue(false);
    return true;
}

// The mutation type and rate of a sequence or locus element.
void sfMutation(jovXMLElement *element, int &type, float &rate)
{
    // Both results are reset first, so an absent or unknown type word leaves no mutation at rate
    // 0, whatever the caller passed in.
    type = NoMutation;
    rate = 0.0f;
    const jovString word = sfText(element, "MutationType");
    if (!sfChild(element, "MutationType") ||
        !(word.IsSameAs("singlerate", false) || word.IsSameAs("singlevalue", false)))
        return;
    type = SingleRateMutation;
    // A missing rate leaves 0 here without a sign to the caller. loadSequences therefore checks
    // for the "MutationRate" element itself.
    sfFloat(element, "MutationRate", rate);
}

// Both ends are allowed. NaN fails both comparisons and is refused too.
bool sfRateUsable(float rate)
{
    return rate >= 0.0f && rate <= 1.0f;
}

jovXMLElement *sfElement(const char *name, const jovString &value)
{
    return new jovXMLElement(name, value);
}

} // namespace

// ---- the genetic architecture ----

bool SpeciesImp::addSequence(const jovString &name, int length, int mutationType, float rate,
                             const std::vector<NucleotideFrequency> *frequencies,
                             const std::vector<char> *initialSequence, bool rna)
{
    // Names are unique within a species. This and the checks below run before anything is
    // allocated, so a refusal changes nothing.
    if (mSequences.count(name))
        return false;
    // The rate is judged only for the single rate type; for other types it is passed on unchecked.
    if (mutationType == SingleRateMutation && !sfRateUsable(rate))
        return false;
    if (length < 1 || length > MaxSequenceLength)
        return false;
    auto *sequence = new SequenceImp(name, mutationType, rate, length, frequencies, initialSequence, rna);
    // The key is the name the new object reports. If that key is already taken, emplace leaves the
    // map alone and the object has to be freed here.
    if (!mSequences.emplace(sequence->getName(), sequence).second) {
        delete sequence;
        return false;
    }
    return true;
}

bool SpeciesImp::addLocus(const jovString &name, std::vector<AlleleImp *> &alleles, int mutationType, float rate,
                          const std::vector<float> *matrix, bool onY)
{
    if (mLoci.count(name))
        return false;
    std::vector<float> rates;
    // For the single rate type the matrix is built from the allele count and the rate, and a
    // matrix passed in is ignored. Other types use the given matrix, or an empty one when there is
    // none.
    if (mutationType == SingleRateMutation) {
        if (!sfRateUsable(rate))
            return false;
        // The matrix is not built for zero alleles; that case is refused just below.
        if (!alleles.empty())
            rates = LocusImp::singleRateMatrix(int(alleles.size()), rate);
    } else if (matrix) {
        rates = *matrix;
    }
    if (alleles.empty())
        return false;
    // Compares each pair once. Two alleles with the same value could not be told apart by value,
    // so the whole locus is refused.
    for (size_t i = 0; i < alleles.size(); ++i) {
        for (size_t j = i + 1; j < alleles.size(); ++j) {
            if (alleles[i]->getAlleleValue() == alleles[j]->getAlleleValue())
                return false;
        }
    }
    auto *locus = new LocusImp(name, mutationType, alleles, rates, nullptr, onY);
    // This insertion cannot collide, because the name was checked at the top and nothing has been
    // added since.
    mLoci.emplace(name, locus);
    return true;
}

bool SpeciesImp::addChromosome(const jovString &name, VisibleModel *model, float length, float centromere,
                               std::vector<LocusLocation> &locations, bool sexChromosome, float yLength)
{
    // The comparisons are written as negations so that NaN is refused as well: NaN > 0 is false,
    // and its negation is true.
    if (!(length > 0) || mChromosomes.count(name))
        return false;
    // The centromere must lie above 0 and at most at the chromosome's end. With a length of 100, a
    // position of 100 passes and 0 does not.
    if (!(centromere > 0) || !(centromere <= length))
        return false;
    // A species has at most one sex chromosome, and its Y form must reach the centromere. With the
    // centromere at 40, a Y length of 30 is refused and 40 is accepted.
    if (sexChromosome) {
        for (auto &entry : mChromosomes) {
            if (entry.second->isSexChromosome())
                return false;
        }
        if (!(yLength >= centromere))
            return false;
    }
    // Every location is checked before the chromosome is made, so a refusal leaves no locus
    // pointing to a chromosome that does not exist.
    std::vector<LocusImp *> placed;
    for (const LocusLocation &location : locations) {
        if (!location.locus || !(location.location > 0) || !(location.location <= length))
            return false;
        LocusImp *own = nullptr;
        // Matches by address, not by name, to find this species' own LocusImp behind the Locus
        // pointer. A locus of another species finds no match and is refused, as is one placed
        // twice.
        for (auto &entry : mLoci) {
            if (static_cast<Locus *>(entry.second) == location.locus)
                own = entry.second;
        }
        if (!own || std::find(placed.begin(), placed.end(), own) != placed.end())
            return false;
        placed.push_back(own);
    }
    // The chromosome is built first because the loci need its address for their link back to it.
    auto *chromosome = new ChromosomeImp(name, length, centromere, locations, sexChromosome, yLength);
    mChromosomes.emplace(name, chromosome);
    for (LocusImp *locus : placed)
        locus->setChromosome(chromosome);
    // Only a multiplicity of 2 gets the genetic "Sex" trait, so the multiplicity has to be set
    // before chromosomes are added. loadSpecies keeps that order.
    if (sexChromosome && mGeneticMultiplicity == 2)
        addGeneticGenderTrait(model, chromosome);
    return true;
}

bool SpeciesImp::addGeneticGenderTrait(VisibleModel *model, ChromosomeImp *chromosome)
{
    TraitCreationInfo info;
    info.name = "Sex";
    info.traitType = DiscreteTraitType;
    info.initType = GeneticInit;
    info.copyParentValue = false;
    info.model = model;
    info.states = {"Male", "Female"};
    // The map belongs to this function and is freed on return. The pointer in info is borrowed and
    // valid only until then.
    std::unique_ptr<XYGenderMap> map(new XYGenderMap(chromosome));
    info.discreteMap = map.get();
    return addTrait(&info, -1) != nullptr;
}

// Each element stands alone: a bad one is skipped and turns the result false, while the remaining
// ones are still loaded.
bool SpeciesImp::loadSequences(const Elements &elements, std::vector<jovString> *errors)
{
    bool ok = true;
    for (jovXMLElement *element : elements) {
        jovXMLElement *nameElement = element->getFirstChild("SequenceName");
        if (!nameElement) {
            sfMessage(errors, "One of the sequences was not given a name for species: " + mName);
            ok = false;
            continue;
        }
        const jovString name = nameElement->getValue(false);
        // An exception fails only this sequence and the loop goes on. One source is
        // getOneRandomNucleotide, which throws when the frequency table yields no base.
        try {
            long length = 0;
            const bool hasLength = sfInt(element, "SequenceLength", length);
            int type = NoMutation;
            float rate = 0.0f;
            sfMutation(element, type, rate);
            // Must be read before the frequency table, because it decides whether the fourth base
            // is looked up as "FrequencyU" or "FrequencyT".
            const bool rna = sfBool(element, "IsRNA");
            std::vector<NucleotideFrequency> frequencies;
            bool hasFrequencies = false;
            bool frequenciesComplete = true;
            if (jovXMLElement *table = element->getFirstChild("InitNucleotideFrequencies")) {
                hasFrequencies = true;
                const std::pair<char, const char *> entries[] = {
                    {'A', "FrequencyA"}, {rna ? 'U' : 'T', rna ? "FrequencyU" : "FrequencyT"},
                    {'C', "FrequencyC"}, {'G', "FrequencyG"}};
                for (const auto &entry : entries) {
                    NucleotideFrequency frequency;
                    frequency.nucleotide = entry.first;
                    // The read stands left of the && so that each entry is still read after one
                    // was missing. A single gap is enough to refuse the sequence below.
                    frequenciesComplete = sfFloat(table, entry.second, frequency.frequency) && frequenciesComplete;
                    frequencies.push_back(frequency);
                }
            }
            std::vector<char> initial;
            bool hasInitial = false;
            if (jovXMLElement *initialElement = element->getFirstChild("InitialSequence")) {
                const jovString text = initialElement->getValue(false).ToUpper();
                // Bases are taken only when their number equals the declared length. With a length
                // of 10 and 8 letters they count as not given, and the SequenceImp constructor
                // draws 10 bases instead.
                if (hasLength && long(text.Length()) == length) {
                    hasInitial = true;
                    for (int i = 0; i < text.Length(); ++i)
                        initial.push_back(text.GetChar(i));
                }
            }
            // The upper bound is tested on the long value, before the cast to int. Where long has
            // 64 bits, 4294967297 would otherwise narrow to 1 and pass as a length. A single rate
            // type without a rate element is refused here, since sfMutation would have left it at
            // 0.
            const bool usable = hasLength && frequenciesComplete && length <= MaxSequenceLength &&
                                (type != SingleRateMutation || sfChild(element, "MutationRate"));
            if (!usable || !addSequence(name, int(length), type, rate, hasFrequencies ? &frequencies : nullptr,
                                        hasInitial ? &initial : nullptr, rna)) {
                sfMessage(errors, "Load or creation error for sequence " + name + " in species " + mName);
                ok = false;
            }
        } catch (...) {
            ok = false;
        }
    }
    return ok;
}

// Makes one locus and enters it in mLoci, or returns null. The caller decides where it belongs:
// loadAlleles lists it as unlinked, while loadChromosomes gives it a place on a chromosome.
LocusImp *SpeciesImp::loadAllele(jovXMLElement *element, std::vector<jovString> *errors)
{
    try {
        jovXMLElement *nameElement = sfChild(element, "LocusName");
        if (!nameElement)
            return nullptr;
        const jovString name = nameElement->getValue(false);
        long count = 0;
        // Counted alleles are named by one digit: more than ten are refused
        // before anything is made.
        if (sfInt(element, "AlleleCount", count) && count > MaxAlleleCount) {
            sfMessage(errors, "Load or creation error for allele " + name + " in species " + mName);
            return nullptr;
        }
        LocusDescription description;
        if (!description.read(element))
            return nullptr;
        // These pointers refer to the entries of description.alleles, so that vector must not grow
        // or shrink before addLocus returns.
        std::vector<AlleleImp *> alleles;
        for (AlleleImp &allele : description.alleles)
            alleles.push_back(&allele);
        // No matrix is passed, so a locus whose type is not the single rate one is made with an
        // empty rate matrix.
        if (!addLocus(description.name, alleles, description.mutationRateType, description.mutationRate, nullptr,
                      description.onY)) {
            sfMessage(errors, "Load or creation error for allele " + name + " in species " + mName);
            return nullptr;
        }
        // Looks up the same name that addLocus has just used as key. With another name the index
        // operator would insert a null entry.
        return mLoci[description.name];
    } catch (...) {
        return nullptr;
    }
}

// Handles the loci that stand directly under the species. Loci inside chromosomes do not pass
// through here, so they stay out of mUnlinkedLoci and are not written twice.
bool SpeciesImp::loadAlleles(const Elements &elements, std::vector<jovString> *errors)
{
    bool ok = true;
    for (jovXMLElement *element : elements) {
        LocusImp *locus = loadAllele(element, errors);
        if (locus)
            mUnlinkedLoci.push_back(locus);
        else
            ok = false;
    }
    return ok;
}

// Loads each chromosome together with its loci. A chromosome that cannot be used is reported and
// the loop goes on to the next.
bool SpeciesImp::loadChromosomes(const Elements &elements, VisibleModel *model, std::vector<jovString> *errors)
{
    bool ok = true;
    for (jovXMLElement *element : elements) {
        jovXMLElement *nameElement = element->getFirstChild("ChromosomeName");
        if (!nameElement) {
            sfMessage(errors, "One of the chromosomes not given a name for species " + mName);
            ok = false;
            continue;
        }
        const jovString name = nameElement->getValue(false);
        float length = 0.0f;
        float centromere = 0.0f;
        // The second read is skipped when the length is missing. The zeros left behind do no harm,
        // because an incomplete chromosome never reaches addChromosome.
        const bool complete = sfFloat(element, "ChromosomeLength", length) &&
                              sfFloat(element, "CentromereLocation", centromere);
        // The flag counts only at a multiplicity of 2; otherwise the element is loaded as an
        // ordinary chromosome. This is why loadSpecies reads the multiplicity first.
        const bool sex = mGeneticMultiplicity == 2 && sfBool(element, "SexChromosome");
        // Without its own length the Y form is as long as the chromosome itself.
        float yLength = length;
        if (sex)
            sfFloat(element, "YChromosomeLength", yLength);
        std::vector<LocusLocation> locations;
        bool placesComplete = true;
        for (jovXMLElement *place : element->getChildren("LocusOnChromosome")) {
            float where = 0.0f;
            // A place without a position or a locus makes the whole chromosome unusable. The loop
            // still goes on, so messages about later loci are collected in the same run.
            if (!sfFloat(place, "Location", where) || !place->getFirstChild("Locus")) {
                placesComplete = false;
                continue;
            }
            if (LocusImp *locus = loadAllele(place->getFirstChild("Locus"), errors)) {
                LocusLocation location;
                location.locus = locus;
                location.location = where;
                locations.push_back(location);
            }
        }
        // The order of these tests matters: addChromosome changes the species, so it is called
        // only once the element is known to be complete.
        if (!complete || !placesComplete ||
            !addChromosome(name, model, length, centromere, locations, sex, yLength)) {
            sfMessage(errors, "Load or creation error for chromosome " + name + " in species " + mName);
            ok = false;
        }
    }
    return ok;
}

// ---- traits ----

bool SpeciesImp::loadAlleleToDiscTraitMap(jovXMLElement *element, AlleleToDiscTraitMap *&map,
                                          std::vector<jovString> *errors)
{
    // The pointer must be null on entry. One that is already set is left untouched and refused, so
    // an earlier map is not lost by overwriting it.
    if (map)
        return false;
    map = AlleleToDiscTraitMap::makeAlleleToDiscTraitMap(element, this, errors);
    return map != nullptr;
}

bool SpeciesImp::loadAlleleToQuantTraitMap(jovXMLElement *element, AlleleToQuantTraitMap *&map,
                                           std::vector<jovString> *errors)
{
    // The same rule as for the discrete map: an existing map is refused, not replaced.
    if (map)
        return false;
    map = AlleleToQuantTraitMap::makeAlleleToQuantTraitMap(element, this, errors);
    return map != nullptr;
}

// Makes an unbounded quantitative trait with a fixed first value and then points role at it. Role
// is one of the species' built-in members, such as mAgeTrait, and stays unchanged when addTrait
// fails.
bool SpeciesImp::addQuantBuiltIn(VisibleModel *model, const char *name, float initial, Trait *&role)
{
    TraitCreationInfo info;
    info.name = name;
    info.traitType = QuantTraitType;
    info.initType = DefaultValueInit;
    info.model = model;
    info.bounded = false;
    info.defaultValue = initial;
    if (!addTrait(&info, -1))
        return false;
    // The trait is fetched again by name to fill the role. The qualified call uses the lookup of
    // TraitOwnerImp even if a class below it overrides getTrait.
    role = TraitOwnerImp::getTrait(name);
    return role != nullptr;
}

// The counterpart of addQuantBuiltIn for traits that hold a position; the first value is always
// (0, 0).
bool SpeciesImp::addPositionBuiltIn(VisibleModel *model, const char *name, Trait *&role)
{
    TraitCreationInfo info;
    info.name = name;
    info.traitType = PositionTraitType;
    info.initType = DefaultValueInit;
    info.model = model;
    info.bounded = false;
    info.defaultPosition = jovTools::jovPosition(0, 0);
    if (!addTrait(&info, -1))
        return false;
    role = TraitOwnerImp::getTrait(name);
    return role != nullptr;
}

// Age starts at 0, so the format needs only a flag for it and no value element.
bool SpeciesImp::addAgeTrait(VisibleModel *model)
{
    return addQuantBuiltIn(model, "Age", 0.0f, mAgeTrait);
}

// Unlike the genetic "Sex", this one is drawn from two fixed probabilities and needs no
// chromosome.
bool SpeciesImp::addNonGeneticGenderTrait(VisibleModel *model, float ratio)
{
    TraitCreationInfo info;
    info.name = "Sex";
    info.traitType = DiscreteTraitType;
    info.initType = DistributionInit;
    info.model = model;
    info.states = {"Male", "Female"};
    jovTools::DiscreteProb male;
    male.value = "Male";
    // The ratio counts males per female. A ratio of 3 gives 3/4 = 0.75 for "Male" and 1/4 = 0.25
    // for "Female"; a ratio of 0 gives females only.
    male.probability = ratio / (ratio + 1.0f);
    jovTools::DiscreteProb female;
    female.value = "Female";
    female.probability = 1.0f / (ratio + 1.0f);
    info.discreteProbs = {male, female};
    if (!addTrait(&info, -1))
        return false;
    mGenderTrait = TraitOwnerImp::getTrait("Sex");
    return mGenderTrait != nullptr;
}

bool SpeciesImp::addEnergyTrait(VisibleModel *model, float initial)
{
    return addQuantBuiltIn(model, "Energy", initial, mEnergyTrait);
}

bool SpeciesImp::addVariantTrait(VisibleModel *model, int variantCount, bool randomise)
{
    TraitCreationInfo info;
    info.name = "Variant";
    info.traitType = QuantTraitType;
    info.initType = DefaultValueInit;
    info.model = model;
    info.bounded = true;
    info.minValue = 0.0f;
    // Variant numbers start at 0, so a count of 5 allows 0 to 4.
    info.maxValue = float(variantCount - 1);
    info.defaultValue = 0.0f;
    info.copyParentValue = true;
    if (!addTrait(&info, -1))
        return false;
    mVariantTrait = TraitOwnerImp::getTrait("Variant");
    if (!mVariantTrait)
        return false;
    // Takes the largest number, not the count. makeXMLRepresentation adds the 1 back when it
    // writes "VariantCount".
    setVariantSettings(variantCount - 1, randomise);
    return true;
}

// The tag starts at -1. loadTraits gives this trait to a species without asking for a flag.
bool SpeciesImp::addTagTrait(VisibleModel *model)
{
    return addQuantBuiltIn(model, "Tag", -1.0f, mTagTrait);
}

bool SpeciesImp::addMassTrait(VisibleModel *model, float initial)
{
    return addQuantBuiltIn(model, "Mass", initial, mMassTrait);
}

bool SpeciesImp::addRadiusTrait(VisibleModel *model, float initial)
{
    return addQuantBuiltIn(model, "Radius", initial, mRadiusTrait);
}

bool SpeciesImp::addLengthTrait(VisibleModel *model, float initial)
{
    return addQuantBuiltIn(model, "Length", initial, mLengthTrait);
}

bool SpeciesImp::addTorqueTrait(VisibleModel *model, float initial)
{
    return addQuantBuiltIn(model, "Torque", initial, mTorqueTrait);
}

bool SpeciesImp::addOrientationTrait(VisibleModel *model, float initial)
{
    return addQuantBuiltIn(model, "Orientation", initial, mOrientationTrait);
}

bool SpeciesImp::addVelocityTrait(VisibleModel *model)
{
    return addPositionBuiltIn(model, "Velocity", mVelocityTrait);
}

bool SpeciesImp::addForceTrait(VisibleModel *model)
{
    return addPositionBuiltIn(model, "Force", mForceTrait);
}

// Works in two passes. The declared "Trait" elements come first and may fill built-in roles by
// name; after that a built-in trait is added only where its role is still empty. A declared
// "Energy" therefore wins over the "EnergyTrait" flag.
bool SpeciesImp::loadTraits(VisibleModel *model, const Elements &traitElements, jovXMLElement *ownerElement,
                            std::vector<TempLinkedParamValue> &pendingLinks, std::vector<jovString> *errors)
{
    // When the declared traits fail, the built-in ones are not tried, and the species ends up
    // without them.
    if (!TraitOwnerImp::loadTraits(model, traitElements, ownerElement, pendingLinks, errors))
        return false;
    // Take-over by name: a declared trait of a built-in name fills the role.
    for (Trait *trait : TraitOwnerImp::getAllTraits())
        assignBuiltIn(trait, trait->getName());
    bool ok = true;
    jovXMLElement *species = ownerElement;
    // A built-in trait whose value element is missing is refused and
    // reported; the format gives it no value.
    const auto withValue = [&](const char *flag, const char *valueName, const char *traitName, auto add) {
        // A missing or false flag means the trait is not wanted, so nothing is reported even if a
        // value element is present.
        if (!sfBool(species, flag))
            return;
        float value = 0.0f;
        if (!sfFloat(species, valueName, value)) {
            sfMessage(errors, jovString("No ") + valueName + " for the trait " + traitName + " of species " + mName);
            return;
        }
        add(value);
    };
    if (!mAgeTrait && sfBool(species, "AgeTrait"))
        addAgeTrait(model);
    // The stored setting changes only when the element is present. The 1 set above merely
    // initialises the variable.
    float steps = 1.0f;
    if (sfFloat(species, "TimestepsPerAgeUnit", steps))
        mTimestepsPerAgeUnit = steps;
    // A genetic "Sex" comes from the chromosomes, which loadSpecies loads earlier. Once that trait
    // holds the role, this flag adds nothing. Without a ratio element both sexes get a probability
    // of 0.5.
    if (!mGenderTrait && sfBool(species, "GenderTrait")) {
        float ratio = 1.0f;
        sfFloat(species, "MaleToFemaleSexRatio", ratio);
        if (!addNonGeneticGenderTrait(model, ratio))
            ok = false;
    }
    if (!mEnergyTrait)
        withValue("EnergyTrait", "DefaultEnergyValue", "Energy", [&](float v) { addEnergyTrait(model, v); });
    if (sfBool(species, "VariantTrait")) {
        long count = 0;
        // Numbers up to the count less one are handed out, each kept in a
        // pool when they are drawn: a count past the engine's bound on
        // variant numbers is refused, not cut.
        const bool present = sfChild(species, "VariantCount") != nullptr;
        // Both bounds leave room for the step from count to largest number. INT_MIN + 1 less one
        // is INT_MIN, which still fits an int, and kMaxVariantNumber + 1 less one is the largest
        // number allowed.
        const bool hasCount = readStoredInteger(species, "VariantCount", long(INT_MIN) + 1,
                                                long(kMaxVariantNumber) + 1, count, "species '" + mName + "'", errors);
        const bool randomise = sfBool(species, "RandomizeVariantNumbers");
        // A count that is present but refused gets no "No VariantCount" message, because
        // readStoredInteger was handed the error list itself. That message is kept for a missing
        // element.
        if (!mVariantTrait) {
            if (hasCount)
                addVariantTrait(model, int(count), randomise);
            else if (!present)
                sfMessage(errors, "No VariantCount for the trait Variant of species " + mName);
        } else if (hasCount) {
            // A written species carries its "Variant" as a trait: the
            // settings come with the flag.
            setVariantSettings(int(count) - 1, randomise);
        }
    }
    // No flag is read here: a species gets this trait unless a declared one already fills the
    // role.
    if (!mTagTrait)
        addTagTrait(model);
    if (!mMassTrait)
        withValue("MassTrait", "DefaultMassValue", "Mass", [&](float v) { addMassTrait(model, v); });
    if (!mRadiusTrait)
        withValue("RadiusTrait", "DefaultRadiusValue", "Radius", [&](float v) { addRadiusTrait(model, v); });
    if (!mLengthTrait)
        withValue("LengthTrait", "DefaultLengthValue", "Length", [&](float v) { addLengthTrait(model, v); });
    if (!mTorqueTrait)
        withValue("TorqueTrait", "DefaultTorqueValue", "Torque", [&](float v) { addTorqueTrait(model, v); });
    // Velocity and force need only their flag, since both start at (0, 0).
    if (!mVelocityTrait && sfBool(species, "VelocityTrait"))
        addVelocityTrait(model);
    if (!mForceTrait && sfBool(species, "ForceTrait"))
        addForceTrait(model);
    if (!mOrientationTrait)
        withValue("OrientationTrait", "DefaultTorqueValue", "Orientation",
                  [&](float v) { addOrientationTrait(model, v); });
    return ok;
}

// ---- rules ----

namespace {

// Turns the "SiteName" children into sites, in the order they are listed. A name the model does
// not know is passed over without a message, so the list can be shorter than the number of
// elements, or empty.
std::vector<ModelSite *> sfSites(jovXMLElement *element, VisibleModel *model)
{
    std::vector<ModelSite *> sites;
    if (!model)
        return sites;
    for (jovXMLElement *child : element->getChildren("SiteName")) {
        if (ModelSite *site = model->getModelSite(child->getValue(false)))
            sites.push_back(site);
    }
    return sites;
}

ImmigrationRule *sfImmigrationRule(jovXMLElement *element, SpeciesImp *species, VisibleModel *model,
                                   std::vector<TempLinkedParamValue> &links, std::vector<jovString> *errors)
{
    // The functions that build rules come from a shared table of function pointers. An entry may
    // be null, so it is tested before the call; "MixMatch" selects which of two entries is used.
    const ModelFileFamilies &families = modelFileFamilies();
    auto make = sfBool(element, "MixMatch") ? families.makeMixMatchImmigrationRule : families.makeImmigrationRule;
    if (!make) {
        sfMessage(errors, "Immigration rule name not recognized: " + sfText(element, "RuleName"));
        return nullptr;
    }
    return make(element, species, model, links, errors);
}

PopulationRule *sfPopulationRule(jovXMLElement *element, SpeciesImp *species, VisibleModel *model,
                                 std::vector<TempLinkedParamValue> &links, std::vector<jovString> *errors)
{
    // A null entry means no maker is installed, and the rule is reported by its name instead of
    // being built.
    auto make = modelFileFamilies().makePopulationRule;
    if (!make) {
        sfMessage(errors, "Population rule name not recognized: " + sfText(element, "RuleName"));
        return nullptr;
    }
    return make(element, species, model, links, errors);
}

BehaviorRule *sfBehaviorRule(jovXMLElement *element, SpeciesImp *species, VisibleModel *model,
                             std::vector<TempLinkedParamValue> &links, std::vector<jovString> *errors)
{
    auto load = modelFileFamilies().loadBehaviorRule;
    // A null loader gives a null rule and no message. The callers notice that the error list has
    // not grown and add a message of their own.
    return load ? load(element, species, model, links, errors) : nullptr;
}

// How a note names a rule of the file: its nickname and its name.
jovString sfRuleLabel(jovXMLElement *element)
{
    // A nickname "Hunt" with no rule name gives 'Hunt' (a group). The nickname "Hunt" on a rule
    // named "Move" gives 'Hunt' (Move). Equal or missing nicknames leave just the quoted rule
    // name.
    const jovString name = sfText(element, "RuleName");
    const jovString nickname = sfText(element, "Nickname");
    if (name.IsEmpty())
        return nickname.IsEmpty() ? jovString("a group without a name") : "'" + nickname + "' (a group)";
    if (nickname.IsEmpty() || nickname == name)
        return "'" + name + "'";
    return "'" + nickname + "' (" + name + ")";
}

// A species runs the first "BehaviorRule" at its top level only (stored files
// rely on that). Any later ones are named in a note for the file's author;
// a first rule that did not load is not said to run (its error says why).
void sfNoteLaterBehaviorRules(jovXMLElement *speciesElement, const jovString &species, VisibleModel *model,
                              bool firstLoaded)
{
    const Elements rules = speciesElement->getChildren("BehaviorRule");
    if (rules.size() < 2)
        return;
    jovString leftOut;
    // Starts at 1 because the first rule is the one that is read. The comma goes in from the
    // second left-out rule on, so three rules give "B, C".
    for (size_t i = 1; i < rules.size(); ++i)
        leftOut += (i > 1 ? ", " : "") + sfRuleLabel(rules[i]);
    // The file name is known only to a Model. For a null pointer or another kind of VisibleModel
    // the cast gives null, and the note does without the name.
    const auto *read = dynamic_cast<const Model *>(model);
    const jovString file = read && !read->getModelFile().IsEmpty() ? " in " + read->getModelFile() : jovString();
    // This goes out as an engine note and not into the error list, so extra rules do not make the
    // species fail to load.
    engineNote("Species '" + species + "'" + file + " has " + jovString::stringFromInt(int(rules.size())) +
               " BehaviorRule elements at its top level; only the first, " + sfRuleLabel(rules[0]) +
               (firstLoaded ? ", runs" : ", is read, and it did not load") + ". Left out: " + leftOut +
               ". To run several rules, put them in one BehaviorRule without a RuleName.");
}

// Null is accepted on both sides. loadInitRules depends on this: it passes a null rule when the
// loader failed but has already given its own message.
void sfRegister(VisibleModel *model, ParameterOwnerImp *owner)
{
    if (model && owner)
        model->registerParameterOwner(owner);
}

} // namespace

bool SpeciesImp::loadSMP(jovXMLElement *element, VisibleModel *model, std::vector<jovString> *errors)
{
    auto make = modelFileFamilies().makeSalmonParameters;
    ParameterOwnerImp *parameters = make ? make(element, this, model, errors) : nullptr;
    // Parameters that cannot be made are only reported. The result is true on each path, so they
    // do not stop the species from loading.
    if (!parameters) {
        sfMessage(errors, "Salmon trait parameters not known for species " + mName);
        return true;
    }
    // The species takes the object before the model is told of it, so a registered owner already
    // has its place in the species.
    setSMP(parameters);
    sfRegister(model, parameters);
    return true;
}

bool SpeciesImp::loadInitRules(const Elements &elements, VisibleModel *model,
                               std::vector<TempLinkedParamValue> &pendingLinks, std::vector<jovString> *errors)
{
    // A wrapper can hold one rule of each of the three kinds, and just the first of each kind is
    // read. The writer therefore gives every rule its own wrapper.
    for (jovXMLElement *wrapper : elements) {
        if (jovXMLElement *element = wrapper->getFirstChild("ImmigrationRule")) {
            if (ImmigrationRule *rule = sfImmigrationRule(element, this, model, pendingLinks, errors)) {
                addInitImmRule(rule, sfSites(element, model));
                sfRegister(model, rule);
            }
        }
        if (jovXMLElement *element = wrapper->getFirstChild("PopulationRule")) {
            if (PopulationRule *rule = sfPopulationRule(element, this, model, pendingLinks, errors)) {
                // The message is about a missing "SiteName" element. The rule is still added, with
                // an empty site list.
                if (!element->getFirstChild("SiteName"))
                    sfMessage(errors, "No sites set for init pop rule '" + rule->getRuleName() + "' in species '" +
                                          mName + "'");
                addInitPopRule(rule, sfSites(element, model));
                sfRegister(model, rule);
            }
        }
        if (jovXMLElement *element = wrapper->getFirstChild("BehaviorRule")) {
            // Remembers how many messages there were, so that the code below can tell whether the
            // loader explained its failure itself.
            const size_t told = errors ? errors->size() : 0;
            BehaviorRule *rule = sfBehaviorRule(element, this, model, pendingLinks, errors);
            // A later init rule replaces (and frees) an earlier one.
            setBehaviorRules(mSimBehaviorRule, rule);
            // The loader's own message, when it gave one, already names the
            // rule and the species.
            if (!rule && (!errors || errors->size() == told))
                sfMessage(errors, "Error loading init behavior rule for species " + mName);
            else
                sfRegister(model, rule);
        }
    }
    return true;
}

// A rule that cannot be made is skipped, and the result stays true; failures show up only in the
// error list.
bool SpeciesImp::loadImmigrationRules(const Elements &elements, VisibleModel *model,
                                      std::vector<TempLinkedParamValue> &pendingLinks, std::vector<jovString> *errors)
{
    for (jovXMLElement *element : elements) {
        if (ImmigrationRule *rule = sfImmigrationRule(element, this, model, pendingLinks, errors)) {
            addSimImmRule(rule, sfSites(element, model));
            sfRegister(model, rule);
        }
    }
    return true;
}

// Unlike the other rule loaders, this one returns false when a rule that is present does not load.
// It handles two separate forms, "BehaviorRule" and "BehaviorRuleMF", and a species may have both.
bool SpeciesImp::loadBehaviorRules(jovXMLElement *speciesElement, VisibleModel *model,
                                   std::vector<TempLinkedParamValue> &pendingLinks, std::vector<jovString> *errors)
{
    bool ok = true;
    if (jovXMLElement *element = speciesElement->getFirstChild("BehaviorRule")) {
        // The same check as for the initial rules: if the list grows during the load, the general
        // message below is left out.
        const size_t told = errors ? errors->size() : 0;
        BehaviorRule *rule = sfBehaviorRule(element, this, model, pendingLinks, errors);
        sfNoteLaterBehaviorRules(speciesElement, mName, model, rule != nullptr);
        // The setter takes the simulation rule and the initial rule together, so the current
        // initial rule is handed back to keep it. loadInitRules does the reverse.
        setBehaviorRules(rule, mInitBehaviorRule);
        if (!rule) {
            if (!errors || errors->size() == told)
                sfMessage(errors,
                          "Error loading behavior rule " + sfText(element, "RuleName") + " for species " + mName);
            ok = false;
        } else {
            sfRegister(model, rule);
        }
    }
    if (jovXMLElement *element = speciesElement->getFirstChild("BehaviorRuleMF")) {
        auto load = modelFileFamilies().loadBehaviorRuleMF;
        // This loader has no error list to write to. Comparing the nesting counter before and
        // after the call is how a refusal for depth is told from other failures.
        const unsigned long refusedBefore = jovTools::jovXMLNesting::refusals();
        BehaviorRuleMF *function = load ? load(element, model) : nullptr;
        setBehaviorRuleMF(function);
        if (!function && jovTools::jovXMLNesting::refusals() != refusedBefore)
            sfMessage(errors, "The behavior rules of species '" + mName + "' are nested more than " +
                                  jovString::stringFromInt(jovTools::jovXMLNesting::kMaxDepth) +
                                  " levels deep; they are not loaded.");
        // For a tree nested too deep this adds a second, general message after the one about
        // depth, and the load counts as failed in either case.
        if (!function) {
            sfMessage(errors, "Error loading behavior rule " + sfText(element, "RuleName") + " for species " + mName);
            ok = false;
        }
    }
    return ok;
}

bool SpeciesImp::loadPopulationRules(const Elements &elements, VisibleModel *model,
                                     std::vector<TempLinkedParamValue> &pendingLinks, std::vector<jovString> *errors)
{
    for (jovXMLElement *element : elements) {
        PopulationRule *rule = sfPopulationRule(element, this, model, pendingLinks, errors);
        if (!rule)
            continue;
        // The rule is kept and registered even without sites; the message tells the author why it
        // has none.
        if (!element->getFirstChild("SiteName"))
            sfMessage(errors, "No sites set for population rule '" + rule->getRuleName() + "' in species '" + mName +
                                  "'");
        addSimPopRule(rule, sfSites(element, model));
        sfRegister(model, rule);
    }
    return true;
}

// ---- the element ----

bool SpeciesImp::loadSpecies(jovXMLElement *element, VisibleModel *model,
                             std::vector<TempLinkedParamValue> &pendingLinks, std::vector<jovString> *errors)
{
    if (!element)
        return false;
    // The offspring of one cross are made in one step: more than the engine
    // makes at once is refused.
    const jovString owner = "species '" + mName + "'";
    long minimum = 0;
    long maximum = 0;
    const bool hasMinimum = readStoredInteger(element, "MinOffspring", 0, kMaxNewIndividuals, minimum, owner, errors);
    const bool hasMaximum = readStoredInteger(element, "MaxOffspring", 0, kMaxNewIndividuals, maximum, owner, errors);
    // The two numbers are set only as a pair. If one is missing or refused, the species keeps the
    // values it had.
    if (hasMinimum && hasMaximum)
        setMinMaxOffspring(int(minimum), int(maximum));
    // Tests for the element first, since sfBool alone would read a missing one as false and
    // overwrite the current setting.
    if (element->getFirstChild("RestrictTraitChanges"))
        setRestrictTraitChanges(sfBool(element, "RestrictTraitChanges"));
    // Stored in 16 bits: a value beyond them is refused, never wrapped.
    long multiplicity = 2;
    // Has to come before the chromosomes, because both the sex chromosome flag and the genetic
    // "Sex" trait depend on this number.
    if (readStoredInteger(element, "GeneticMultiplicity", INT16_MIN, INT16_MAX, multiplicity, owner, errors))
        setGeneticMultiplicity(int(multiplicity));
    if (jovXMLElement *smp = element->getFirstChild("SalmonTraitParameters"))
        loadSMP(smp, model, errors);
    // The order matters: loci must exist before trait maps can refer to them, and chromosomes come
    // before traits so that a genetic "Sex" is there before the "GenderTrait" flag is looked at.
    // Each loader call stands left of the &&, so it runs even after an earlier step failed and can
    // report its own errors.
    bool ok = loadSequences(element->getChildren("Sequence"), errors);
    ok = loadAlleles(element->getChildren("Locus"), errors) && ok;
    ok = loadChromosomes(element->getChildren("Chromosome"), model, errors) && ok;
    ok = loadTraits(model, element->getChildren("Trait"), element, pendingLinks, errors) && ok;
    // The result is not used: this loader, like those for immigration and population rules,
    // returns true and reports failures through the list alone.
    loadInitRules(element->getChildren("InitializationRule"), model, pendingLinks, errors);
    loadImmigrationRules(element->getChildren("ImmigrationRule"), model, pendingLinks, errors);
    ok = loadBehaviorRules(element, model, pendingLinks, errors) && ok;
    loadPopulationRules(element->getChildren("PopulationRule"), model, pendingLinks, errors);
    return ok;
}

// Lets a rule write itself and then adds what the species knows about it, namely the sites.
// Returns null for a rule that cannot be saved, and the callers then leave it out.
jovXMLElement *SpeciesImp::ruleElementWithSites(ParameterOwnerImp *rule, const char *elementName,
                                                const std::vector<ModelSite *> &sites)
{
    // The saver interface is a separate base class, so it takes a dynamic_cast to reach it from
    // the parameter owner. A null rule gives null here as well.
    auto *saver = dynamic_cast<jovTools::jovXMLSaver *>(rule);
    jovXMLElement *element = saver ? saver->makeXMLRepresentation() : nullptr;
    if (!element)
        return nullptr;
    // Overrides whatever name the rule chose, because the loaders look for fixed element names.
    element->setName(elementName);
    for (ModelSite *site : sites)
        element->addElement(sfElement("SiteName", site->getName()));
    return element;
}

// Writes what loadSpecies reads. Some settings are left out at their usual values, such as a
// multiplicity of 2 or 1 timestep per age unit.
jovXMLElement *SpeciesImp::makeXMLRepresentation()
{
    auto *element = new jovXMLElement("Species");
    element->addElement(sfElement("SpeciesName", mName));
    element->addElement(sfElement("RestrictTraitChanges", getRestrictTraitChanges() ? "true" : "false"));
    if (mGeneticMultiplicity != 2)
        element->addElement(sfElement("GeneticMultiplicity", jovString::stringFromInt(mGeneticMultiplicity)));
    // Only a valid pair is written, such as 0 and 0 or 2 and 5. With a negative minimum, or a
    // maximum below the minimum, both elements are left out, because the reader needs the two
    // together.
    if (mMinOffspring >= 0 && mMaxOffspring >= mMinOffspring) {
        element->addElement(sfElement("MinOffspring", jovString::stringFromInt(mMinOffspring)));
        element->addElement(sfElement("MaxOffspring", jovString::stringFromInt(mMaxOffspring)));
    }
    if (mTimestepsPerAgeUnit != 1.0f)
        element->addElement(sfElement("TimestepsPerAgeUnit", jovString::stringFromFloat(mTimestepsPerAgeUnit)));
    for (auto &entry : mSequences)
        element->addElement(entry.second->makeXMLRepresentation());
    // Unlinked loci in the order they were read (their draws follow it);
    // loci on chromosomes inside their chromosome.
    for (LocusImp *locus : mUnlinkedLoci)
        element->addElement(locus->makeXMLRepresentation());
    for (auto &entry : mChromosomes) {
        ChromosomeImp *chromosome = entry.second;
        auto *chromosomeElement = new jovXMLElement("Chromosome");
        chromosomeElement->addElement(sfElement("ChromosomeName", chromosome->getName()));
        chromosomeElement->addElement(
            sfElement("ChromosomeLength", jovString::stringFromFloat(chromosome->getLength())));
        chromosomeElement->addElement(
            sfElement("CentromereLocation", jovString::stringFromFloat(chromosome->getCentromereLocation())));
        // The Y length is written only along with the flag, as loadChromosomes does not look at it
        // for other chromosomes.
        if (chromosome->isSexChromosome()) {
            chromosomeElement->addElement(sfElement("SexChromosome", "true"));
            chromosomeElement->addElement(
                sfElement("YChromosomeLength", jovString::stringFromFloat(chromosome->getYLength())));
        }
        for (const LocusLocation &location : chromosome->getLoci()) {
            auto *locus = dynamic_cast<LocusImp *>(location.locus);
            if (!locus)
                continue;
            auto *place = new jovXMLElement("LocusOnChromosome");
            place->addElement(sfElement("Location", jovString::stringFromFloat(location.location)));
            // The whole locus is written inside its place, not just its name, because
            // loadChromosomes creates the locus from this element.
            place->addElement(locus->makeXMLRepresentation());
            chromosomeElement->addElement(place);
        }
        element->addElement(chromosomeElement);
    }
    // The genetic "Sex" comes back from its sex chromosome; every other
    // trait is written whole and taken back by name.
    bool sexChromosome = false;
    for (auto &entry : mChromosomes)
        sexChromosome = sexChromosome || entry.second->isSexChromosome();
    for (Trait *trait : TraitOwnerImp::getAllTraits()) {
        // All of these conditions must hold before the trait is left out, since only then will
        // addChromosome make it again. Written as well, it would meet a "Sex" that already exists
        // on loading. A "Sex" drawn from probabilities is still written.
        if (trait == mGenderTrait && sexChromosome && mGeneticMultiplicity == 2 &&
            trait->getInitType() == GeneticInit)
            continue;
        // A trait without the saver interface has no stored form and is passed over.
        if (auto *saver = dynamic_cast<jovTools::jovXMLSaver *>(trait))
            element->addElement(saver->makeXMLRepresentation());
    }
    if (mVariantTrait) {
        element->addElement(sfElement("VariantTrait", "true"));
        // Turns the largest number back into a count: a maximum of 4 is written as 5, and the
        // reader subtracts 1 again.
        element->addElement(sfElement("VariantCount", jovString::stringFromInt(mMaxVariantNumber + 1)));
        element->addElement(sfElement("RandomizeVariantNumbers", mRandomizeVariantNumbers ? "true" : "false"));
    }
    for (ImmigrationRule *rule : mAllInitImmRules) {
        if (jovXMLElement *ruleElement = ruleElementWithSites(rule, "ImmigrationRule", getSitesForInitImmRule(rule))) {
            // One wrapper for each rule, since loadInitRules reads just the first rule of a kind
            // in a wrapper.
            auto *wrapper = new jovXMLElement("InitializationRule");
            wrapper->addElement(ruleElement);
            element->addElement(wrapper);
        }
    }
    for (PopulationRule *rule : mAllInitPopRules) {
        if (jovXMLElement *ruleElement = ruleElementWithSites(rule, "PopulationRule", getSitesForInitPopRule(rule))) {
            auto *wrapper = new jovXMLElement("InitializationRule");
            wrapper->addElement(ruleElement);
            element->addElement(wrapper);
        }
    }
    if (mInitBehaviorRule) {
        // Behavior rules have no site list, so an empty one is passed and no "SiteName" is added.
        if (jovXMLElement *ruleElement = ruleElementWithSites(mInitBehaviorRule, "BehaviorRule", {})) {
            auto *wrapper = new jovXMLElement("InitializationRule");
            wrapper->addElement(ruleElement);
            element->addElement(wrapper);
        }
    }
    for (ImmigrationRule *rule : mAllSimImmRules) {
        // Simulation rules stand directly under the species. The missing wrapper is what sets them
        // apart from the initial rules on loading.
        if (jovXMLElement *ruleElement = ruleElementWithSites(rule, "ImmigrationRule", getSitesForSimImmRule(rule)))
            element->addElement(ruleElement);
    }
    if (mSimBehaviorRule) {
        if (jovXMLElement *ruleElement = ruleElementWithSites(mSimBehaviorRule, "BehaviorRule", {}))
            element->addElement(ruleElement);
    }
    if (mBehaviorRuleMF) {
        if (jovXMLElement *functionElement = mBehaviorRuleMF->makeXMLRepresentation()) {
            // Renamed for the same reason as the other rules: loadBehaviorRules finds it by this
            // name.
            functionElement->setName("BehaviorRuleMF");
            element->addElement(functionElement);
        }
    }
    for (PopulationRule *rule : mAllSimPopRules) {
        if (jovXMLElement *ruleElement = ruleElementWithSites(rule, "PopulationRule", getSitesForSimPopRule(rule)))
            element->addElement(ruleElement);
    }
    // With no parameters set the pointer is null, the cast gives null and nothing is written. The
    // name is not replaced here, so the saver itself must produce "SalmonTraitParameters" for
    // loadSpecies to find it.
    if (auto *saver = dynamic_cast<jovTools::jovXMLSaver *>(mSalmonParameters.get())) {
        if (jovXMLElement *parameters = saver->makeXMLRepresentation())
            element->addElement(parameters);
    }
    return element;
}

} // namespace ZylModel
