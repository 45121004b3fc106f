#pragma once
// One species of a model: its name, its genetic architecture (sequences,
// loci, chromosomes, diploid or haploid), its ordered trait list with the
// built-in traits picked out, its offspring range and age scale, its
// behaviour rules, and its immigration and population rules filed per model
// site (init rules run when a site is initialised, simulation rules every
// step). It also makes individuals: new ones with random initial genetics,
// copies, gametes, zygotes of two gametes and the offspring of two parents
// (SpeciesReproduction.cpp).
//
// The species owns its architecture and its rules. Walks over sequences,
// loci and chromosomes run in name order, then unlinked loci in the order
// they were added; that order decides the order of random draws.

#include "model/core/Species.h"
#include "model/core/ZylModelGlobals.h"
#include "model/organism/GeneticInterfaces.h"
#include "model/organism/TraitOwnerImp.h"
#include "model/organism/TraitValueOwnerImp.h"

#include "jovTools/spatial/jovPosition.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace ZylModel {

class AlleleImp;
class AlleleToDiscTraitMap;
class AlleleToQuantTraitMap;
class ChromosomeImp;
class DiscreteEnvironment;
class ImmigrationRule;
class IndividualImp;
class LocusImp;
class SequenceImp;

class SpeciesImp : public Species, public TraitOwnerImp
{
public:
    explicit SpeciesImp(const jovTools::jovString &name);
    // Deletes the architecture, the behaviour rules, every immigration and
    // population rule (each once, after leaving the model's registry) and the
    // salmon parameter set. The behaviour model function is not deleted.
    ~SpeciesImp() override;

    SpeciesImp(const SpeciesImp &) = delete;
    SpeciesImp &operator=(const SpeciesImp &) = delete;

    // ---- the trait list (both bases reach the same code) ----
    Trait *getTrait(const jovTools::jovString &name) override { return TraitOwnerImp::getTrait(name); }
    std::vector<Trait *> getAllTraits() override { return TraitOwnerImp::getAllTraits(); }
    int getNumberOfTraits() override { return TraitOwnerImp::getNumberOfTraits(); }
    bool isTraitEditable(const jovTools::jovString &name) override { return TraitOwnerImp::isTraitEditable(name); }
    bool changeTraitIndex(int from, int to) override { return TraitOwnerImp::changeTraitIndex(from, to); }
    bool changeTraitIndex(const jovTools::jovString &name, int to) override
    {
        return TraitOwnerImp::changeTraitIndex(name, to);
    }
    // Renaming a built-in trait takes away its role; a trait renamed to a
    // built-in name takes it on.
    bool changeTraitName(const jovTools::jovString &oldName, const jovTools::jovString &newName) override;
    void removeTrait(const jovTools::jovString &name) override { TraitOwnerImp::removeTrait(name); }
    void removeTrait(int index) override { TraitOwnerImp::removeTrait(index); }
    bool hasTrait(Trait *trait) override { return TraitOwnerImp::hasTrait(trait); }
    void addTraitXMLElements(jovTools::jovXMLElement *parent) override { TraitOwnerImp::addTraitXMLElements(parent); }
    // A trait added under a built-in name ("Age", "Sex", "Energy", "Mass",
    // "Radius", "Velocity", "Force", "Length", "Torque", "Orientation",
    // "Tag", "Variant") becomes that built-in trait.
    Trait *addTrait(TraitCreationInfo *info, int index) override;
    // Forgets the built-in role of a trait about to be removed.
    void cleanUpRemoveTrait(Trait *trait) override;
    // The trait list's reset, then the behaviour model function's.
    void reset() override;

    // ---- identity and settings ----
    jovTools::jovString getName() override { return mName; }
    // An empty name is refused.
    bool setName(const jovTools::jovString &name);
    virtual int getMinOffspring() { return mMinOffspring; }
    virtual int getMaxOffspring() { return mMaxOffspring; }
    // Only 0 <= min <= max is accepted.
    virtual bool setMinMaxOffspring(int minimum, int maximum);
    virtual void removeMinMaxOffspring();
    virtual float getTimestepsPerAgeUnit() { return mTimestepsPerAgeUnit; }
    void setTimestepsPerAgeUnit(float steps) { mTimestepsPerAgeUnit = steps; }
    int getGeneticMultiplicity() override { return mGeneticMultiplicity; }
    // 2 diploid, 1 haploid; other values are refused when individuals are
    // made.
    void setGeneticMultiplicity(int multiplicity) { mGeneticMultiplicity = int16_t(multiplicity); }
    int getMaxVariantNumber() { return mMaxVariantNumber; }
    bool getRandomizeVariantNumbers() { return mRandomizeVariantNumbers; }
    void setVariantSettings(int maxVariantNumber, bool randomize)
    {
        mMaxVariantNumber = maxVariantNumber;
        mRandomizeVariantNumbers = randomize;
    }
    bool getImmigrate() override { return mImmigrate; }
    void setImmigrate(bool immigrate) override { mImmigrate = immigrate; }

    // ---- built-in traits (null when the species has none) ----
    virtual Trait *getAgeTrait() { return mAgeTrait; }
    virtual Trait *getGenderTrait() { return mGenderTrait; }
    virtual Trait *getEnergyTrait() { return mEnergyTrait; }
    virtual Trait *getMassTrait() { return mMassTrait; }
    virtual Trait *getRadiusTrait() { return mRadiusTrait; }
    virtual Trait *getVelocityTrait() { return mVelocityTrait; }
    virtual Trait *getForceTrait() { return mForceTrait; }
    virtual Trait *getLengthTrait() { return mLengthTrait; }
    virtual Trait *getTorqueTrait() { return mTorqueTrait; }
    virtual Trait *getOrientationTrait() { return mOrientationTrait; }
    virtual Trait *getTagTrait() { return mTagTrait; }
    virtual Trait *getVariantTrait() { return mVariantTrait; }

    // ---- genetic architecture ----
    Sequence *getSequence(const jovTools::jovString &name) override;
    std::vector<Sequence *> getAllSequences() override;
    Locus *getLocus(const jovTools::jovString &name) override;
    std::vector<Locus *> getAllLoci() override;
    Chromosome *getChromosome(const jovTools::jovString &name) override;
    std::vector<Chromosome *> getAllChromosomes() override;
    // Each takes ownership; false (and the object deleted) when the name is
    // taken or the object is null. A locus without a chromosome is unlinked.
    bool addSequence(SequenceImp *sequence);
    bool addLocus(LocusImp *locus);
    bool addChromosome(ChromosomeImp *chromosome);
    const std::vector<LocusImp *> &getUnlinkedLoci() const { return mUnlinkedLoci; }

    // Checked forms (SpeciesFile.cpp): false, with nothing made, for a taken
    // name, a single rate outside 0..1, an empty allele list, two alleles of
    // one symbol, or a chromosome whose length, centromere, sex-chromosome
    // or locus places do not fit. A sex chromosome of a diploid species adds
    // the genetic "Sex" trait.
    bool addSequence(const jovTools::jovString &name, int length, int mutationType, float rate,
                     const std::vector<NucleotideFrequency> *frequencies, const std::vector<char> *initialSequence,
                     bool rna);
    bool addLocus(const jovTools::jovString &name, std::vector<AlleleImp *> &alleles, int mutationType, float rate,
                  const std::vector<float> *matrix, bool onY);
    bool addChromosome(const jovTools::jovString &name, VisibleModel *model, float length, float centromere,
                       std::vector<LocusLocation> &locations, bool sexChromosome, float yLength);
    bool addGeneticGenderTrait(VisibleModel *model, ChromosomeImp *chromosome);

    // ---- the "Species" element (SpeciesFile.cpp) ----
    // Reads everything of the element but its name, in the order genetics,
    // traits, rules; true when the genetics, the traits and the behaviour
    // rules all loaded. Problems go to errors, naming the species.
    virtual bool loadSpecies(jovTools::jovXMLElement *element, VisibleModel *model,
                             std::vector<TempLinkedParamValue> &pendingLinks, std::vector<jovTools::jovString> *errors);
    // A new "Species" element in the form loadSpecies reads.
    jovTools::jovXMLElement *makeXMLRepresentation() override;
    bool loadSMP(jovTools::jovXMLElement *element, VisibleModel *model, std::vector<jovTools::jovString> *errors);
    bool loadSequences(const std::vector<jovTools::jovXMLElement *> &elements,
                       std::vector<jovTools::jovString> *errors);
    bool loadAlleles(const std::vector<jovTools::jovXMLElement *> &elements, std::vector<jovTools::jovString> *errors);
    LocusImp *loadAllele(jovTools::jovXMLElement *element, std::vector<jovTools::jovString> *errors);
    bool loadChromosomes(const std::vector<jovTools::jovXMLElement *> &elements, VisibleModel *model,
                         std::vector<jovTools::jovString> *errors);
    // The declared traits, then the built-in ones the element asks for
    // ("Tag" always); false when the declared traits fail or a non-genetic
    // "Sex" is refused.
    bool loadTraits(VisibleModel *model, const std::vector<jovTools::jovXMLElement *> &traitElements,
                    jovTools::jovXMLElement *ownerElement, std::vector<TempLinkedParamValue> &pendingLinks,
                    std::vector<jovTools::jovString> *errors) override;
    bool loadInitRules(const std::vector<jovTools::jovXMLElement *> &elements, VisibleModel *model,
                       std::vector<TempLinkedParamValue> &pendingLinks, std::vector<jovTools::jovString> *errors);
    bool loadImmigrationRules(const std::vector<jovTools::jovXMLElement *> &elements, VisibleModel *model,
                              std::vector<TempLinkedParamValue> &pendingLinks,
                              std::vector<jovTools::jovString> *errors);
    bool loadBehaviorRules(jovTools::jovXMLElement *speciesElement, VisibleModel *model,
                           std::vector<TempLinkedParamValue> &pendingLinks, std::vector<jovTools::jovString> *errors);
    bool loadPopulationRules(const std::vector<jovTools::jovXMLElement *> &elements, VisibleModel *model,
                             std::vector<TempLinkedParamValue> &pendingLinks,
                             std::vector<jovTools::jovString> *errors);
    bool loadAlleleToDiscTraitMap(jovTools::jovXMLElement *element, AlleleToDiscTraitMap *&map,
                                  std::vector<jovTools::jovString> *errors) override;
    bool loadAlleleToQuantTraitMap(jovTools::jovXMLElement *element, AlleleToQuantTraitMap *&map,
                                   std::vector<jovTools::jovString> *errors) override;

    // Built-in traits, appended to the trait list; false when it refuses.
    bool addAgeTrait(VisibleModel *model);
    bool addNonGeneticGenderTrait(VisibleModel *model, float maleToFemaleRatio);
    bool addEnergyTrait(VisibleModel *model, float initial);
    bool addVariantTrait(VisibleModel *model, int variantCount, bool randomise);
    bool addTagTrait(VisibleModel *model);
    bool addMassTrait(VisibleModel *model, float initial);
    bool addRadiusTrait(VisibleModel *model, float initial);
    bool addLengthTrait(VisibleModel *model, float initial);
    bool addTorqueTrait(VisibleModel *model, float initial);
    bool addOrientationTrait(VisibleModel *model, float initial);
    bool addVelocityTrait(VisibleModel *model);
    bool addForceTrait(VisibleModel *model);

    // ---- behaviour rules ----
    BehaviorRule *getInitBehaviorRule() override { return mInitBehaviorRule; }
    BehaviorRule *getSimBehaviorRule() override { return mSimBehaviorRule; }
    // Takes ownership of both; rules held before are released first.
    void setBehaviorRules(BehaviorRule *simRule, BehaviorRule *initRule);
    // The step rule leaves the model's registry and the species (deleted when
    // asked); the init rule stays.
    void removeBehaviorRule(bool deleteRule) override;
    BehaviorRuleMF *getBehaviorRuleMF() override { return mBehaviorRuleMF; }
    // Not owned.
    // Takes the function tree (owned); a tree set before is deleted.
    void setBehaviorRuleMF(BehaviorRuleMF *function);
    // The salmon parameter set (owned; null when none).
    ParameterOwnerImp *getSMP() { return mSalmonParameters.get(); }
    void setSMP(ParameterOwnerImp *parameters);

    // ---- immigration and population rules per site ----
    // Filing: the species takes ownership of the rule (once, however many
    // sites file it) and appends it to the list of each site given.
    void addSimImmRule(ImmigrationRule *rule, const std::vector<ModelSite *> &sites);
    void addInitImmRule(ImmigrationRule *rule, const std::vector<ModelSite *> &sites);
    void addSimPopRule(PopulationRule *rule, const std::vector<ModelSite *> &sites);
    void addInitPopRule(PopulationRule *rule, const std::vector<ModelSite *> &sites);

    std::vector<ParameterOwnerImp *> getAllInitImmRules() override;
    int getNumberOfInitImmRules(ModelSite *site) override;
    std::vector<ParameterOwnerImp *> getInitImmRules(ModelSite *site) override;
    bool changeInitImmRuleIndex(ModelSite *, int, int) override { return true; }
    void removeInitImmRule(ModelSite *, const jovTools::jovString &) override {}
    void removeInitImmRule(ModelSite *, int) override {}
    void removeAllInitImmRules(ModelSite *site) override;

    std::vector<ParameterOwnerImp *> getAllSimImmRules() override;
    int getNumberOfSimImmRules(ModelSite *site) override;
    std::vector<ParameterOwnerImp *> getSimImmRules(ModelSite *site) override;
    bool changeSimImmRuleIndex(ModelSite *, int, int) override { return true; }
    void removeSimImmRule(ModelSite *, const jovTools::jovString &) override {}
    void removeSimImmRule(ModelSite *, int) override {}
    void removeAllSimImmRules(ModelSite *site) override;

    std::vector<ModelSite *> getSitesForImmRule(ParameterOwnerImp *rule) override;
    virtual std::vector<ModelSite *> getSitesForSimImmRule(ImmigrationRule *rule);
    virtual std::vector<ModelSite *> getSitesForInitImmRule(ImmigrationRule *rule);

    std::vector<ParameterOwnerImp *> getAllInitPopRules() override;
    int getNumberOfInitPopRules(ModelSite *site) override;
    std::vector<ParameterOwnerImp *> getInitPopRules(ModelSite *site) override;
    bool changeInitPopRuleIndex(ModelSite *, int, int) override { return true; }
    void removeInitPopRule(ModelSite *, const jovTools::jovString &) override {}
    void removeInitPopRule(ModelSite *, int) override {}
    void removeAllInitPopRules(ModelSite *site) override;

    std::vector<ParameterOwnerImp *> getAllSimPopRules() override;
    int getNumberOfSimPopRules(ModelSite *site) override;
    std::vector<ParameterOwnerImp *> getSimPopRules(ModelSite *site) override;
    // Made by kind name and filed under the site (before index when it is a
    // valid index, else at the end) and registered with the model; null for
    // a kind nobody registered.
    PopulationRule *addSimPopRule(const jovTools::jovString &typeName, VisibleModel *model, ModelSite *site,
                                  int index, const jovTools::jovString &ruleName) override;
    bool changeSimPopRuleIndex(ModelSite *site, int from, int to) override;
    // The rule leaves the model's registry and every list of the species,
    // then is deleted.
    void removeSimPopRule(ModelSite *site, const jovTools::jovString &ruleName) override;
    void removeSimPopRule(ModelSite *site, int index) override;
    void removeAllSimPopRules(ModelSite *site) override;
    std::vector<ModelSite *> getSitesForPopRule(ParameterOwnerImp *rule) override;
    virtual std::vector<ModelSite *> getSitesForInitPopRule(PopulationRule *rule);
    virtual std::vector<ModelSite *> getSitesForSimPopRule(PopulationRule *rule);
    // Drops a removed model site from every per-site list (the rules live
    // on).
    void cleanUpSiteRemoval(ModelSite *site);

    // ---- positions for transplants ----
    // Replaces the contents with n positions drawn uniformly in the site's
    // running site (x, then y, each position); false without a running site.
    bool getPositionsForTransplants(std::vector<jovTools::jovPosition> &positions, int n, ModelSite *site);
    // Appends positions whose state of the environment is one of the allowed
    // states until the vector holds n. The number of draws is capped (see
    // MaxTransplantDraws); false when the cap or a missing running site left
    // it short.
    bool getPositionsForTransplants(std::vector<jovTools::jovPosition> &positions, int n, ModelSite *site,
                                    DiscreteEnvironment *environment,
                                    const std::vector<jovTools::jovString> &allowedStates);
    // Draws allowed per missing position, and at least this many in all.
    static constexpr int MaxTransplantDrawsPerPosition = 10000;

    // ---- making individuals (SpeciesReproduction.cpp) ----
    // Fill an empty individual or gamete of this species made by the caller.
    virtual void setupNewIndividual(IndividualImp *&individual, GenderType gender, SimulationSite *site);
    virtual void setupNewGamete(IndividualImp *&gamete, GenderType gender, SimulationSite *site);
    // Fills an empty target as a copy of the source (position included).
    virtual void copyIndividual(IndividualImp *source, IndividualImp *target, bool mutate, bool copyTraitValues,
                                SimulationSite *site);
    // A new individual of this species copied from the source; null for a
    // source of another species.
    Individual *copyIndividual(Individual *source, bool mutate, bool copyTraitValues, SimulationSite *site) override;
    // A new individual of this species that is the source as it stands: its
    // position, genotype (not mutated) and every trait value it holds, as
    // set, with nothing drawn or initialised; null for a source of another
    // species. The clone of a sample, a record or a notebook entry.
    IndividualImp *duplicateIndividual(IndividualImp *source);
    // A new gamete; null for a haploid species.
    virtual Individual *makeGamete(Individual *parent, bool copyTraitValues);
    // A gamete with chosen copies: 1 picks allele 1 / copy 1, any other
    // number the second; unlisted ones are drawn. Null for a haploid species
    // or a gamete parent.
    virtual Individual *makeSpecificGamete(Individual *parent, const std::map<Locus *, int> &lociCopies,
                                           const std::map<Chromosome *, int> &chromosomeCopies,
                                           bool copyTraitValues);
    // A new zygote; null unless both are gametes and the species is diploid.
    virtual IndividualImp *fuseGametes(Individual *first, Individual *second, bool copyTraitValues,
                                       SimulationSite *site);
    // Both gametes of this species; values are not copied.
    Individual *fuseGametes(Individual *first, Individual *second) override;
    // Throws "Error implementing genetic code" for a haploid species or a
    // gamete parent.
    virtual void setupSexualOffspring(IndividualImp *first, IndividualImp *second, IndividualImp *&offspring,
                                      SimulationSite *site);
    // count new unplaced offspring; empty unless both are non-gamete
    // individuals of this species and count > 0.
    std::vector<Individual *> crossIndividuals(Individual *first, Individual *second, int count) override;
    // The count from the offspring range (minimum + randomInt(max - min)),
    // 10 when the range is unset.
    std::vector<Individual *> crossIndividuals(Individual *first, Individual *second) override;
    int drawOffspringCount();
    // count gametes (null entries for a haploid species); empty unless the
    // parent is a non-gamete individual of this species.
    std::vector<Individual *> makeGametes(Individual *parent, int count) override;

protected:
    // A trait's initialising rule: a behaviour rule of this species, read with
    // nothing in scope and registered with the model.
    BehaviorRule *loadInitializingRule(jovTools::jovXMLElement *element, VisibleModel *model,
                                       std::vector<TempLinkedParamValue> &pendingLinks,
                                       std::vector<jovTools::jovString> *errors) override;

private:
    bool addQuantBuiltIn(VisibleModel *model, const char *name, float initial, Trait *&role);
    bool addPositionBuiltIn(VisibleModel *model, const char *name, Trait *&role);
    jovTools::jovXMLElement *ruleElementWithSites(ParameterOwnerImp *rule, const char *elementName,
                                                  const std::vector<ModelSite *> &sites);

    template <class Rule>
    using SiteRules = std::map<ModelSite *, std::vector<Rule *>>;

    void assignBuiltIn(Trait *trait, const jovTools::jovString &name);
    void forgetBuiltIn(Trait *trait);
    void addUnlinkedLocusFresh(IndividualImp *individual);
    IndividualImp *gameteFrom(IndividualImp *parent, const std::map<Locus *, int> *lociCopies,
                              const std::map<Chromosome *, int> *chromosomeCopies, bool copyTraitValues);
    void setGenderValue(IndividualImp *individual, bool female);
    bool ownsIndividual(Individual *individual);
    template <class Rule>
    void fileRule(std::vector<Rule *> &all, SiteRules<Rule> &bySite, Rule *rule,
                  const std::vector<ModelSite *> &sites);
    void deletePopulationRule(PopulationRule *rule);

    jovTools::jovString mName;
    int mMinOffspring = -1;
    int mMaxOffspring = -1;
    float mTimestepsPerAgeUnit = 1.0f;
    Trait *mAgeTrait = nullptr;
    Trait *mGenderTrait = nullptr;
    Trait *mEnergyTrait = nullptr;
    Trait *mMassTrait = nullptr;
    Trait *mRadiusTrait = nullptr;
    Trait *mVelocityTrait = nullptr;
    Trait *mForceTrait = nullptr;
    Trait *mLengthTrait = nullptr;
    Trait *mTorqueTrait = nullptr;
    Trait *mOrientationTrait = nullptr;
    Trait *mTagTrait = nullptr;
    Trait *mVariantTrait = nullptr;
    int mMaxVariantNumber = 0;
    bool mRandomizeVariantNumbers = false;
    bool mImmigrate = true;
    std::unique_ptr<ParameterOwnerImp> mSalmonParameters;
    BehaviorRule *mSimBehaviorRule = nullptr;
    BehaviorRule *mInitBehaviorRule = nullptr;
    BehaviorRuleMF *mBehaviorRuleMF = nullptr;
    std::vector<ImmigrationRule *> mAllSimImmRules;
    SiteRules<ImmigrationRule> mSimImmRules;
    std::vector<ImmigrationRule *> mAllInitImmRules;
    SiteRules<ImmigrationRule> mInitImmRules;
    std::vector<PopulationRule *> mAllSimPopRules;
    SiteRules<PopulationRule> mSimPopRules;
    std::vector<PopulationRule *> mAllInitPopRules;
    SiteRules<PopulationRule> mInitPopRules;
    int16_t mGeneticMultiplicity = 2;
    std::map<jovTools::jovString, SequenceImp *> mSequences;
    std::map<jovTools::jovString, LocusImp *> mLoci;
    std::map<jovTools::jovString, ChromosomeImp *> mChromosomes;
    std::vector<LocusImp *> mUnlinkedLoci;
    // A copy's trait values when every trait takes a plain default number
    // (TraitValueOwnerImp::plainDefaultQuant), worked out at one change
    // count of the engine (model/param/ChangeGeneration.h) for one choice of
    // copying the parent's values, and used only while both hold.
    struct CopyPlan
    {
        static constexpr size_t kMostTraits = 3;
        unsigned generation = 0;
        bool copyValues = false;
        bool plain = false;
        uint8_t count = 0;
        Trait *traits[kMostTraits] = {};
        float values[kMostTraits] = {};
    };
    // The genotype of copyIndividual: sequences, loci and chromosomes of the
    // source added to the target, mutated when asked.
    void copyGenotype(IndividualImp *source, IndividualImp *target, bool mutate);
    const CopyPlan *copyPlan(bool copyValues);
    CopyPlan mCopyPlan;
    // A new individual's trait values when the species has no genetics and
    // no gender trait and its trait list takes the one-pass fill
    // (TraitValueOwnerImp::planPlainNewTraitValues), worked out at one change
    // count and used only while it holds.
    struct NewPlan
    {
        unsigned generation = 0;
        bool plain = false;
        TraitValueOwnerImp::NewValuesPlan values;
    };
    const TraitValueOwnerImp::NewValuesPlan *newPlan();
    NewPlan mNewPlan;
};

} // namespace ZylModel
