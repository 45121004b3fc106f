#pragma once
// The five kinds of trait definition and the record they are created from.
// Only a trait list creates definitions (TraitOwnerImp::addTrait); it also
// destroys them, each through its own kind. A definition owns its
// initializer and its initialising rule.

#include "model/organism/Trait.h"

#include "jovTools/calc/jovCustomProbDist.h"
#include "jovTools/calc/jovDiscreteProbDist.h"
#include "jovTools/spatial/jovPosition.h"
#include "jovTools/spatial/jovRect.h"
#include "jovTools/spatial/jovXMLSaver.h"

#include <list>
#include <memory>

namespace ZylModel {

class AlleleToDiscTraitMap;
class AlleleToQuantTraitMap;
class BehaviorRule;
class DefaultValIndividualInitializer;
class DefaultValPositionInitializer;
class DiscreteInitializer;
class Individual;
class LocusImp;
class ParameterOwnerImp;
class QuantInitializer;
class SimulationSite;
class TempLinkedParamValue;
class VisibleModel;

// Everything any kind may be created from. Unset markers: name "MODEL ERROR",
// kind 5, init type 3, floats 1e37. The record owns nothing it points to.
struct TraitCreationInfo
{
    jovTools::jovString name = noStateText();
    int traitType = UnsetTraitType;
    int initType = UnsetInit;
    bool copyParentValue = false;
    VisibleModel *model = nullptr;
    // discrete
    std::vector<jovTools::jovString> states;
    jovTools::jovString defaultState = noStateText();
    std::vector<jovTools::DiscreteProb> discreteProbs;
    AlleleToDiscTraitMap *discreteMap = nullptr;
    // quantitative and position
    bool bounded = false;
    float minValue = NoTraitValue;
    float maxValue = NoTraitValue;
    float defaultValue = NoTraitValue;
    int distributionType = UnsetDistribution;
    float mean = NoTraitValue;
    float variance = NoTraitValue;
    float distributionMin = NoTraitValue;
    float distributionMax = NoTraitValue;
    std::vector<jovTools::QuantProb> quantProbs;
    AlleleToQuantTraitMap *quantMap = nullptr;
    bool genderSpecific = false;
    int expressGender = EitherGender;
    float otherGenderValue = NoTraitValue;
    // individual list
    jovTools::jovString description;
    Individual *defaultIndividual = nullptr;
    // position
    jovTools::jovRect range;
    jovTools::jovPosition defaultPosition;
    // quantitative list (0 when the file gives no size)
    int listSize = 0;
    BehaviorRule *initializingRule = nullptr;
};

// What every kind shares: name, copy-parent flag and the initialising rule.
class TraitCommon
{
public:
    TraitCommon(const jovTools::jovString &name, bool copyParentValue);
    virtual ~TraitCommon();

    TraitCommon(const TraitCommon &) = delete;
    TraitCommon &operator=(const TraitCommon &) = delete;

    bool setName(const jovTools::jovString &name)
    {
        mName = name;
        return true;
    }
    // Takes ownership; a rule held before is destroyed.
    void setInitializingRule(BehaviorRule *rule);
    BehaviorRule *getInitializingRule() const { return mInitializingRule.get(); }
    // Hands the rule to the caller (the trait keeps none).
    BehaviorRule *releaseInitializingRule() { return mInitializingRule.release(); }
    // True without an individual, a site or a rule; else the rule's answer.
    bool doInitializingRule(Individual *individual, SimulationSite *site);

protected:
    jovTools::jovString mName;
    bool mCopyParentValue;
    std::unique_ptr<BehaviorRule> mInitializingRule;
};

class DiscreteTraitImp : public DiscreteTrait, public jovTools::jovXMLSaver, public TraitCommon
{
public:
    // Init type 0: a default state; one that is not among the states is
    // appended to them.
    DiscreteTraitImp(const jovTools::jovString &name, VisibleModel *model, bool copyParentValue,
                     const std::vector<jovTools::jovString> &states, const jovTools::jovString &defaultState);
    // Init type 1: a probability table over the states.
    DiscreteTraitImp(const jovTools::jovString &name, VisibleModel *model, bool copyParentValue,
                     const std::vector<jovTools::jovString> &states,
                     const std::vector<jovTools::DiscreteProb> &probabilities);
    // Init type 2: a genotype-to-phenotype map (copied).
    DiscreteTraitImp(const jovTools::jovString &name, VisibleModel *model, bool copyParentValue,
                     const std::vector<jovTools::jovString> &states, AlleleToDiscTraitMap &map);
    ~DiscreteTraitImp() override;

    jovTools::jovString getName() override { return mName; }
    int getTraitType() override { return DiscreteTraitType; }
    int getInitType() override { return mInitType; }
    GenderType getGenderExpression() override { return EitherGender; }
    bool getCopyParentValue() override { return mCopyParentValue; }
    std::vector<Locus *> getLoci() override;
    std::vector<jovTools::jovString> getStates() override { return mStates; }
    jovTools::jovXMLElement *makeXMLRepresentation() override;

    jovTools::jovString getInitialTraitValue(Individual *individual, SimulationSite *site);
    // Exactly one of the states (case matters).
    bool valueAllowed(const jovTools::jovString &state) const;
    bool loadInitializerParameters(VisibleModel *model, const std::vector<jovTools::jovXMLElement *> &parameters,
                                   std::vector<TempLinkedParamValue> &pendingLinks,
                                   std::vector<jovTools::jovString> *errors);
    DiscreteInitializer *getInitializer() const { return mInitializer.get(); }
    DiscreteInitializer *releaseInitializer() { return mInitializer.release(); }
    const std::vector<jovTools::jovString> &states() const { return mStates; }

private:
    int mInitType;
    std::vector<jovTools::jovString> mStates;
    std::unique_ptr<DiscreteInitializer> mInitializer;
};

class QuantTraitImp : public QuantTrait, public jovTools::jovXMLSaver, public TraitCommon
{
public:
    // Init type 0: a default value (already within the bounds).
    QuantTraitImp(const jovTools::jovString &name, VisibleModel *model, bool copyParentValue, bool bounded,
                  float minValue, float maxValue, float defaultValue);
    // Init type 1: a distribution (0 uniform, 1 normal, 2 custom, else none);
    // on a bounded trait it must lie within the bounds, else "Error creating trait".
    QuantTraitImp(const jovTools::jovString &name, VisibleModel *model, bool copyParentValue, bool bounded,
                  float minValue, float maxValue, int distributionType, float mean, float variance,
                  float distributionMin, float distributionMax, const std::vector<jovTools::QuantProb> &points);
    // Init type 2: a polygenic map (copied), expressed in one gender when
    // gender-specific.
    QuantTraitImp(const jovTools::jovString &name, VisibleModel *model, bool copyParentValue, bool bounded,
                  float minValue, float maxValue, AlleleToQuantTraitMap &map, bool genderSpecific,
                  int expressGender, float otherGenderValue);
    ~QuantTraitImp() override;

    jovTools::jovString getName() override { return mName; }
    int getTraitType() override { return QuantTraitType; }
    int getInitType() override { return mInitType; }
    GenderType getGenderExpression() override { return mGenderExpression; }
    bool getCopyParentValue() override { return mCopyParentValue; }
    std::vector<Locus *> getLoci() override;
    bool getBounded() override { return mBounded; }
    float getMinValue() override { return mMinValue; }
    float getMaxValue() override { return mMaxValue; }
    jovTools::jovXMLElement *makeXMLRepresentation() override;

    // The other-gender value for an individual of the other gender; else the
    // initializer's value brought within the bounds.
    float getInitialTraitValue(Individual *individual, SimulationSite *site);
    bool valueAllowed(float value) const { return !mBounded || (value >= mMinValue && value <= mMaxValue); }
    float getAllowedValue(float value) const
    {
        if (!mBounded)
            return value;
        if (value < mMinValue)
            return mMinValue;
        if (value > mMaxValue)
            return mMaxValue;
        return value;
    }
    // The bound when bounded, else the genetic map's extreme; otherwise
    // "Error accessing or setting a trait value".
    float getMinPossibleValue();
    float getMaxPossibleValue();
    std::vector<LocusImp *> getLociUsedInMap();
    bool loadInitializerParameters(VisibleModel *model, const std::vector<jovTools::jovXMLElement *> &parameters,
                                   std::vector<TempLinkedParamValue> &pendingLinks,
                                   std::vector<jovTools::jovString> *errors);
    QuantInitializer *getInitializer() const { return mInitializer.get(); }
    QuantInitializer *releaseInitializer() { return mInitializer.release(); }
    float getOtherGenderValue() const { return mOtherGenderValue; }

private:
    int mInitType;
    bool mBounded;
    float mMinValue;
    float mMaxValue;
    std::unique_ptr<QuantInitializer> mInitializer;
    GenderType mGenderExpression = EitherGender;
    float mOtherGenderValue = 0.0f;
};

class IndividualTraitImp : public IndividualTrait, public jovTools::jovXMLSaver, public TraitCommon
{
public:
    IndividualTraitImp(const jovTools::jovString &name, bool copyParentValue, const jovTools::jovString &description,
                       Individual *defaultIndividual);
    ~IndividualTraitImp() override;

    jovTools::jovString getName() override { return mName; }
    int getTraitType() override { return IndividualTraitType; }
    int getInitType() override { return DefaultValueInit; }
    GenderType getGenderExpression() override;
    bool getCopyParentValue() override { return mCopyParentValue; }
    std::vector<Locus *> getLoci() override { return {}; }
    jovTools::jovString getDescription() override { return mDescription; }
    jovTools::jovXMLElement *makeXMLRepresentation() override;

    std::list<Individual *> getInitialTraitValue(Individual *individual, SimulationSite *site);

private:
    jovTools::jovString mDescription;
    std::unique_ptr<DefaultValIndividualInitializer> mInitializer;
};

class PositionTraitImp : public PositionTrait, public jovTools::jovXMLSaver, public TraitCommon
{
public:
    PositionTraitImp(const jovTools::jovString &name, bool copyParentValue, bool bounded,
                     const jovTools::jovRect &range, const jovTools::jovPosition &defaultPosition);
    ~PositionTraitImp() override;

    jovTools::jovString getName() override { return mName; }
    int getTraitType() override { return PositionTraitType; }
    int getInitType() override { return DefaultValueInit; }
    GenderType getGenderExpression() override;
    bool getCopyParentValue() override { return mCopyParentValue; }
    std::vector<Locus *> getLoci() override { return {}; }
    bool getBounded() override { return mBounded; }
    jovTools::jovRect getRange() override { return mRange; }
    jovTools::jovXMLElement *makeXMLRepresentation() override;

    jovTools::jovPosition getInitialTraitValue(Individual *individual, SimulationSite *site);
    // Inside the range, edges included (always when unbounded).
    bool valueAllowed(const jovTools::jovPosition &position) const;
    // Each coordinate outside the range moved to its nearer edge.
    jovTools::jovPosition getAllowedValue(const jovTools::jovPosition &position) const;

private:
    bool mBounded;
    jovTools::jovRect mRange;
    std::unique_ptr<DefaultValPositionInitializer> mInitializer;
};

class QuantListTraitImp : public QuantListTrait, public jovTools::jovXMLSaver, public TraitCommon
{
public:
    QuantListTraitImp(const jovTools::jovString &name, int listSize, bool copyParentValue);
    ~QuantListTraitImp() override;

    jovTools::jovString getName() override { return mName; }
    int getTraitType() override { return QuantListTraitType; }
    int getInitType() override { return DefaultValueInit; }
    GenderType getGenderExpression() override { return EitherGender; }
    bool getCopyParentValue() override { return mCopyParentValue; }
    std::vector<Locus *> getLoci() override { return {}; }
    int getListSize() override { return mListSize; }
    jovTools::jovXMLElement *makeXMLRepresentation() override;

    // Always empty, whatever the list size.
    std::list<float> getInitialTraitValue(Individual *, SimulationSite *) { return {}; }

private:
    int mListSize;
};

// The kind's own parts of a trait, for code that holds a Trait*: chosen by
// getTraitType(), never by a type word.
TraitCommon *traitCommon(Trait *trait);
jovTools::jovXMLSaver *traitSaver(Trait *trait);
// Destroys a definition through its own kind, with its initializer and rule.
void destroyTrait(Trait *trait);
// Destroys a definition through its own kind but hands its parameter-owning
// initializer (discrete and quantitative kinds) and its initialising rule to
// the caller, since the model may still hold them as registered owners.
void destroyTraitKeepingParts(Trait *trait, std::unique_ptr<ParameterOwnerImp> &initializer,
                              std::unique_ptr<BehaviorRule> &rule);

} // namespace ZylModel
