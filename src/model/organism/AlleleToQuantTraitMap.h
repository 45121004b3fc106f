#pragma once
// Quantitative genotype-to-phenotype maps: polygenic maps in which every locus
// used contributes a value by the individual's two alleles there; the sum is
// scaled, shifted and given an optional random effect. Kinds by number:
// 7 simple (one mean and additive effect for all loci), 8 general (mean,
// additive and dominance effect per locus).

#include "model/organism/Trait.h"

#include "jovTools/text/jovString.h"

#include <memory>
#include <vector>

namespace jovTools {
class jovContProbDist;
class jovXMLElement;
}

namespace ZylModel {

class Individual;
class LocusImp;
class SimulationSite;
class Species;

enum QuantMapKind { SimplePolygenicMapKind = 7, GeneralPolygenicMapKind = 8 };

class AlleleToQuantTraitMap
{
public:
    AlleleToQuantTraitMap();
    // Copies the numbers and gives the copy a random effect of its own with
    // the same type and parameters.
    AlleleToQuantTraitMap(const AlleleToQuantTraitMap &other);
    AlleleToQuantTraitMap &operator=(const AlleleToQuantTraitMap &) = delete;
    virtual ~AlleleToQuantTraitMap();

    // baseline + genetic multiplier x genetic value + random-effect
    // multiplier x one draw of the random effect (0 without one).
    virtual float getTraitValue(Individual *individual, SimulationSite *site);
    // The kinds answer the following; the root throws "Illegal call of base class method".
    virtual int getMapType();
    virtual std::vector<LocusImp *> getLociUsedInMap();
    virtual bool verifyMap();
    virtual float getMinPossibleValue();
    virtual float getMaxPossibleValue();
    // Type 0 a uniform effect over [uniformMin, uniformMax], 1 a normal one
    // (mean, spread), anything else none. The new distribution is built before
    // the old one goes, so a failure (the distribution's exception reaches
    // the caller) leaves the map as it was.
    virtual void setRandomEffect(int type, float normalMean, float normalSpread, float uniformMin,
                                 float uniformMax);
    virtual void addMapXMLElements(jovTools::jovXMLElement *element);
    virtual void loadFromXMLElements(jovTools::jovXMLElement *element, Species *species);
    virtual float getGeneticValue(Individual *individual);

    float getBaselineValue() const { return mBaseline; }
    float getGeneticMultiplier() const { return mGeneticMultiplier; }
    float getRandomEffectMultiplier() const { return mRandomEffectMultiplier; }
    int getRandomEffectType() const { return mDistributionType; }
    jovTools::jovContProbDist *getRandomEffect() const { return mRandomEffect.get(); }
    // Lab controls change these between runs; values made afterwards use them.
    void setBaselineValue(float value) { mBaseline = value; }
    void setGeneticMultiplier(float value) { mGeneticMultiplier = value; }
    void setRandomEffectMultiplier(float value) { mRandomEffectMultiplier = value; }

    // The map an "AlleleToTraitMap" element describes by its "MapType"
    // (exact names); null and "Allele to trait map not recognized" in the
    // errors for any other. The caller owns the map.
    static AlleleToQuantTraitMap *makeAlleleToQuantTraitMap(jovTools::jovXMLElement *element, Species *species,
                                                            std::vector<jovTools::jovString> *errors);
    // A copy of the same kind; null for a kind number without a map.
    static AlleleToQuantTraitMap *copyMap(AlleleToQuantTraitMap *map);

protected:
    // The shared part: "BaselineValue", the multipliers and "RandomEffect".
    void loadSharedPart(jovTools::jovXMLElement *element);
    void addSharedPart(jovTools::jovXMLElement *element);

    float mBaseline = 0.0f;
    float mGeneticMultiplier = 1.0f;
    float mRandomEffectMultiplier = 1.0f;
    std::unique_ptr<jovTools::jovContProbDist> mRandomEffect;
    int mDistributionType = NoDistribution;
};

struct SimpleMapAllele
{
    LocusImp *locus = nullptr;
    char negativeAllele = '\0';
    char positiveAllele = '\0';
};

struct MapAllele
{
    LocusImp *locus = nullptr;
    char negativeAllele = '\0';
    char positiveAllele = '\0';
    float meanLocusValue = 1.0f;
    float additiveEffect = 1.0f;
    float dominanceEffect = 0.0f;
};

class SimplePolygenicMap : public AlleleToQuantTraitMap
{
public:
    SimplePolygenicMap() = default;
    SimplePolygenicMap(jovTools::jovXMLElement *element, Species *species);
    SimplePolygenicMap(const SimplePolygenicMap &other) = default;

    int getMapType() override { return SimplePolygenicMapKind; }
    std::vector<LocusImp *> getLociUsedInMap() override;
    bool verifyMap() override;
    float getMinPossibleValue() override;
    float getMaxPossibleValue() override;
    void addMapXMLElements(jovTools::jovXMLElement *element) override;
    void loadFromXMLElements(jovTools::jovXMLElement *element, Species *species) override;
    float getGeneticValue(Individual *individual) override;

private:
    std::vector<SimpleMapAllele> mLoci;
    float mAdditiveEffect = 0.0f;
    float mMeanLocusValue = 0.0f;
};

class GeneralPolygenicMap : public AlleleToQuantTraitMap
{
public:
    GeneralPolygenicMap() = default;
    GeneralPolygenicMap(jovTools::jovXMLElement *element, Species *species);
    GeneralPolygenicMap(const GeneralPolygenicMap &other) = default;

    int getMapType() override { return GeneralPolygenicMapKind; }
    std::vector<LocusImp *> getLociUsedInMap() override;
    bool verifyMap() override;
    float getMinPossibleValue() override;
    float getMaxPossibleValue() override;
    void addMapXMLElements(jovTools::jovXMLElement *element) override;
    void loadFromXMLElements(jovTools::jovXMLElement *element, Species *species) override;
    float getGeneticValue(Individual *individual) override;

private:
    std::vector<MapAllele> mLoci;
};

// Adds the quantitative kinds to their factory table (registerGeneticMaps()
// calls it).
void registerQuantMaps();

// The "MapType" names of the quantitative maps, in the order they were added.
const std::vector<jovTools::jovString> &quantitativeTraitMapNames();

} // namespace ZylModel
