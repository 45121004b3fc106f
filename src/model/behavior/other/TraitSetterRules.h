#pragma once
// Behaviour rules that set trait values of the individual they run for
// from their own parameters, its position, its other traits or a trait of
// its site: a fixed state or number, a slider between two bounds, a random
// draw, the position's coordinates, a fixed point, a pair of correlated
// values, an acclimated value and a speed inside a boundary layer. A trait
// the individual does not carry is not written, and a value that is not a
// finite number is never written.

#include "model/rule/BehaviorRule.h"

namespace ZylModel {

class DiscreteTraitImp;
class FloatParameter;
class SpeciesTraitParameter;
class StringParameter;
struct SlotStep;

// "Set Discrete Trait To": the state "Value".
class SetDiscreteTraitToBehRule : public BehaviorRule
{
public:
    SetDiscreteTraitToBehRule(const jovTools::jovString &ruleName, const jovTools::jovString &nickname,
                              VisibleModel *model, SpeciesImp *species);
    ~SetDiscreteTraitToBehRule() override;
    bool doRule(Individual *individual, SimulationSite *site) override;
    // What doRule does for the engine's own individual, from the present
    // parameters (SlotStep.h).
    void planSlotStep(SlotStep &step);

private:
    void initParameters();
    // Whether the value is one of the states of the engine's own state
    // trait class, as its check answers; the index found last is tried
    // first.
    bool isStateOf(const DiscreteTraitImp *trait, const jovTools::jovString &value);
    SpeciesTraitParameter *mTrait = nullptr;
    StringParameter *mValue = nullptr;
    // Where the value was last found among the trait's states, and copies
    // of the two texts then compared: held here, their shared data stays
    // the same text, so the same data again needs no compare.
    size_t mStateIndex = 0;
    jovTools::jovString mMatchedState;
    jovTools::jovString mMatchedValue;
};

// "Set Quantitative Trait To": the number "Value".
class SetQuantitativeTraitToBehRule : public BehaviorRule
{
public:
    SetQuantitativeTraitToBehRule(const jovTools::jovString &ruleName, const jovTools::jovString &nickname,
                                  VisibleModel *model, SpeciesImp *species);
    ~SetQuantitativeTraitToBehRule() override;
    bool doRule(Individual *individual, SimulationSite *site) override;
    // What doRule does for the engine's own individual, from the present
    // parameters (SlotStep.h).
    void planSlotStep(SlotStep &step);

private:
    void initParameters();
    SpeciesTraitParameter *mTrait = nullptr;
    FloatParameter *mValue = nullptr;
};

// "Set Slider Trait": (max - min) x "Slider position" + min.
class SetSliderTraitBehRule : public BehaviorRule
{
public:
    SetSliderTraitBehRule(const jovTools::jovString &ruleName, const jovTools::jovString &nickname,
                          VisibleModel *model, SpeciesImp *species);
    ~SetSliderTraitBehRule() override;
    bool doRule(Individual *individual, SimulationSite *site) override;

private:
    void initParameters();
    SpeciesTraitParameter *mTrait = nullptr;
    FloatParameter *mPosition = nullptr;
    FloatParameter *mMin = nullptr;
    FloatParameter *mMax = nullptr;
};

// "Set Trait From Distribution": "normal" (mean "Value 1", standard
// deviation "Value 2"), "normalpositive" (negative draws become 0),
// "uniform" (between the two values); any other text gives "Value 1".
class SetTraitFromDistributionBehRule : public BehaviorRule
{
public:
    SetTraitFromDistributionBehRule(const jovTools::jovString &ruleName, const jovTools::jovString &nickname,
                                    VisibleModel *model, SpeciesImp *species);
    ~SetTraitFromDistributionBehRule() override;
    bool doRule(Individual *individual, SimulationSite *site) override;

private:
    void initParameters();
    SpeciesTraitParameter *mTrait = nullptr;
    StringParameter *mType = nullptr;
    FloatParameter *mValue1 = nullptr;
    FloatParameter *mValue2 = nullptr;
    // The distribution named last, looked up again only when the name changes.
    jovTools::jovString mTypeWord;
    int mTypeKind = -1;
};

// "Set Position Trait": the x and y of the position into two quantitative
// traits of the rule's species.
class SetPositionTraitBehRule : public BehaviorRule
{
public:
    SetPositionTraitBehRule(const jovTools::jovString &ruleName, const jovTools::jovString &nickname,
                            VisibleModel *model, SpeciesImp *species);
    ~SetPositionTraitBehRule() override;
    bool doRule(Individual *individual, SimulationSite *site) override;

private:
    void initParameters();
    SpeciesTraitParameter *mX = nullptr;
    SpeciesTraitParameter *mY = nullptr;
};

// "Set Position Trait To": the point ("X value", "Y value") into a position
// trait of the rule's species.
class SetPositionTraitToBehRule : public BehaviorRule
{
public:
    SetPositionTraitToBehRule(const jovTools::jovString &ruleName, const jovTools::jovString &nickname,
                              VisibleModel *model, SpeciesImp *species);
    ~SetPositionTraitToBehRule() override;
    bool doRule(Individual *individual, SimulationSite *site) override;

private:
    void initParameters();
    SpeciesTraitParameter *mTrait = nullptr;
    FloatParameter *mX = nullptr;
    FloatParameter *mY = nullptr;
};

// "Correlate Traits": mixes two raw values with the correlation
// coefficient and scales them by slope and base. Any of the four traits
// unset stops the chain (false).
class CorrelateTraitsBehRule : public BehaviorRule
{
public:
    CorrelateTraitsBehRule(const jovTools::jovString &ruleName, const jovTools::jovString &nickname,
                           VisibleModel *model, SpeciesImp *species);
    ~CorrelateTraitsBehRule() override;
    bool doRule(Individual *individual, SimulationSite *site) override;

private:
    void initParameters();
    SpeciesTraitParameter *mTrait1 = nullptr;
    SpeciesTraitParameter *mTrait2 = nullptr;
    SpeciesTraitParameter *mRaw1 = nullptr;
    SpeciesTraitParameter *mRaw2 = nullptr;
    FloatParameter *mCoefficient = nullptr;
    FloatParameter *mBase1 = nullptr;
    FloatParameter *mBase2 = nullptr;
    FloatParameter *mSlope1 = nullptr;
    FloatParameter *mSlope2 = nullptr;
};

// "Acclimate Trait": moves the acclimated value toward the site's
// environment value, within the boundaries; the current value is the
// genetic value plus the acclimated one.
class AcclimateTraitBehRule : public BehaviorRule
{
public:
    AcclimateTraitBehRule(const jovTools::jovString &ruleName, const jovTools::jovString &nickname,
                          VisibleModel *model, SpeciesImp *species);
    ~AcclimateTraitBehRule() override;
    bool doRule(Individual *individual, SimulationSite *site) override;

private:
    void initParameters();
    SpeciesTraitParameter *mCurrent = nullptr;
    SpeciesTraitParameter *mAcclimated = nullptr;
    SpeciesTraitParameter *mGenetic = nullptr;
    StringParameter *mEnvironmentName = nullptr;
    FloatParameter *mRate = nullptr;
    FloatParameter *mLower = nullptr;
    FloatParameter *mUpper = nullptr;
};

// "Set Boundary Layer Velocity": within the x range and the layer around
// "Boundary Y" the speed grows linearly from "Minimum speed" at the
// boundary to "Normal speed" at the layer's edge; elsewhere it is "Normal
// speed". A layer of size 0 gives the minimum speed on the boundary.
class SetBoundaryLayerVelocityBehRule : public BehaviorRule
{
public:
    SetBoundaryLayerVelocityBehRule(const jovTools::jovString &ruleName, const jovTools::jovString &nickname,
                                    VisibleModel *model, SpeciesImp *species);
    ~SetBoundaryLayerVelocityBehRule() override;
    bool doRule(Individual *individual, SimulationSite *site) override;

private:
    void initParameters();
    SpeciesTraitParameter *mSpeed = nullptr;
    SpeciesTraitParameter *mHeading = nullptr;
    FloatParameter *mMinX = nullptr;
    FloatParameter *mMaxX = nullptr;
    FloatParameter *mBoundaryY = nullptr;
    FloatParameter *mLayerSize = nullptr;
    FloatParameter *mMinimumSpeed = nullptr;
    FloatParameter *mNormalSpeed = nullptr;
};

// Adds the rules above to BehaviorRule::factory().
void registerTraitSetterRules();

} // namespace ZylModel
