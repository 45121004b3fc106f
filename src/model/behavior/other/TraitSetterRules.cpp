/*
 * Writes computed or fixed values into the traits of one individual per doRule call. Each
 * constructor has initParameters create the rule's parameters, doRule reads them afresh on every
 * run, and the destructor deletes them. doRule gets its IndividualImp from behaviorIndividual,
 * works out a value and passes numbers for quantitative traits through setFiniteTrait, the shared
 * gate before the write. The discrete and quantitative "set to" rules can also describe their
 * effect as a SlotStep, so planSlotStep and doRule have to be changed together.
 * CorrelateTraitsBehRule is the one rule here that can return false; the others return true even
 * when they write nothing.
 */
#include "model/behavior/other/TraitSetterRules.h"

#include "model/behavior/BehaviorKind.h"
#include "model/behavior/BehaviorSupport.h"
#include "model/behavior/SlotStep.h"
#include "model/organism/Draws.h"
#include "model/organism/SpeciesImp.h"
#include "model/organism/Trait.h"
#include "model/param/ScalarParameters.h"
#include "model/param/StringParameters.h"
#include "model/param/TraitParameters.h"

#include "jovTools/calc/jovRandom.h"

#include <cmath>

namespace ZylModel {

using jovTools::jovString;

namespace {

// The gate that lets callers do their arithmetic without checking it: an unset trait, a NaN or an
// infinity leaves the individual's old value in place. A rule that writes two traits calls this
// twice, so one value can be dropped while the other is still stored.
void setFiniteTrait(IndividualImp *self, Trait *trait, float value)
{
    if (trait && std::isfinite(value))
        self->setQuantTraitValue(trait, value);
}

// The pair's trait when the pair names the rule's species and the trait is
// of the given kind; null otherwise.
Trait *ownTraitOfKind(SpeciesTraitParameter *parameter, SpeciesImp *ruleSpecies, int kind)
{
    Trait *trait = parameter->getTrait();
    // The trait is tested before its kind is asked for, and a rule without a species matches
    // nothing. Every refusal comes back as null, so callers need a single test, or none when they
    // pass the result to setFiniteTrait.
    if (!trait || !ruleSpecies || parameter->getSpecies() != static_cast<Species *>(ruleSpecies) ||
        trait->getTraitType() != kind)
        return nullptr;
    return trait;
}

} // namespace

// ---- Set Discrete Trait To ----

SetDiscreteTraitToBehRule::SetDiscreteTraitToBehRule(const jovString &ruleName, const jovString &nickname,
                                                     VisibleModel *model, SpeciesImp *species)
    : BehaviorRule(ruleName, nickname, model, species)
{
    // doRule uses the parameter pointers without testing them, so they have to be created here,
    // before the rule can run.
    initParameters();
}

// The rule owns the parameters that initParameters obtained. A parameter added there needs its own
// delete here.
SetDiscreteTraitToBehRule::~SetDiscreteTraitToBehRule()
{
    delete mTrait;
    delete mValue;
}

void SetDiscreteTraitToBehRule::initParameters()
{
    mTrait = addSpeciesTraitParameter("Trait");
    mValue = addStringParameter("Value", "0");
}

void SetDiscreteTraitToBehRule::planSlotStep(SlotStep &step)
{
    // Start from a fresh step, so nothing of an earlier plan stays behind on the paths that return
    // early.
    step = SlotStep();
    Trait *trait = mTrait->getTrait();
    if (!trait) {
        step.kind = SlotStep::Nothing;
        return;
    }
    // Only the exact class is planned, since a derived trait class could store or check its state
    // differently. The step then keeps its default kind. The null test above has to come first,
    // because typeid on a dereferenced null pointer throws. The check also makes the static_cast
    // below valid.
    if (&typeid(*trait) != &typeid(DiscreteTraitImp))
        return;
    const jovString &value = mValue->getString();
    if (!isStateOf(static_cast<const DiscreteTraitImp *>(trait), value)) {
        step.kind = SlotStep::Nothing;
        return;
    }
    // The step keeps a pointer to the parameter's text, not a copy, so it depends on that text
    // staying alive, whereas the number in a SetNumber step is copied.
    step.kind = SlotStep::SetState;
    step.trait = trait;
    step.slot = trait->slotHint();
    step.state = &value;
}

bool SetDiscreteTraitToBehRule::doRule(Individual *individual, SimulationSite *)
{
    IndividualImp *self = behaviorIndividual(individual);
    Trait *trait = self ? mTrait->getTrait() : nullptr;
    if (!trait)
        return true;
    const jovString &value = mValue->getString();
    // The engine's own individual and state trait class: the value checked
    // here and stored where the trait's hint says, as the setter would.
    if (&typeid(*self) == &typeid(IndividualImp) && &typeid(*trait) == &typeid(DiscreteTraitImp)) {
        if (!isStateOf(static_cast<const DiscreteTraitImp *>(trait), value))
            return true;
        // A false answer means the hinted store did not take place, and the ordinary setter below
        // does the work instead.
        if (self->setHintedAllowedState(trait, value))
            return true;
    }
    // Reached by other individual or trait classes, for which isStateOf was not asked, and by the
    // engine's own classes after a failed hinted store.
    self->setDiscreteTraitValue(trait, value);
    return true;
}

namespace {

// Whether the two texts share their data (then they are the same text).
bool sameData(const jovString &a, const jovString &b)
{
    // Compares the addresses of the shared data, not the letters. data_ptr is a non-const member,
    // hence the casts; nothing is modified. A false result does not mean the texts differ, only
    // that they have to be compared.
    return const_cast<QByteArray &>(a.toByteArray()).data_ptr() ==
           const_cast<QByteArray &>(b.toByteArray()).data_ptr();
}

} // namespace

// Two remembered texts were equal when stored, so if the state at the remembered index still
// shares data with one and the value with the other, they are equal now and no letters are
// compared. Only a successful scan updates the memory; a value that is not a state is scanned for
// in full on each call.
bool SetDiscreteTraitToBehRule::isStateOf(const DiscreteTraitImp *trait, const jovString &value)
{
    const std::vector<jovString> &states = trait->states();
    // The trait or its list of states may have changed since the last match, so the index is
    // checked against the present size before use.
    if (mStateIndex < states.size()) {
        const jovString &state = states[mStateIndex];
        if (sameData(state, mMatchedState) && sameData(value, mMatchedValue))
            return true;
    }
    for (size_t i = 0; i < states.size(); ++i) {
        if (states[i] == value) {
            mStateIndex = i;
            // Holding these copies keeps their data alive, so its address cannot be reused for a
            // different text and fool sameData.
            mMatchedState = states[i];
            mMatchedValue = value;
            return true;
        }
    }
    return false;
}

// ---- Set Quantitative Trait To ----

SetQuantitativeTraitToBehRule::SetQuantitativeTraitToBehRule(const jovString &ruleName, const jovString &nickname,
                                                             VisibleModel *model, SpeciesImp *species)
    : BehaviorRule(ruleName, nickname, model, species)
{
    initParameters();
}

SetQuantitativeTraitToBehRule::~SetQuantitativeTraitToBehRule()
{
    delete mTrait;
    delete mValue;
}

void SetQuantitativeTraitToBehRule::initParameters()
{
    mTrait = addSpeciesTraitParameter("Trait");
    mValue = addFloatParameter("Value", false, 0.0f, 0.0f, 0.0f);
}

void SetQuantitativeTraitToBehRule::planSlotStep(SlotStep &step)
{
    step = SlotStep();
    Trait *trait = mTrait->getTrait();
    const float value = mValue->getFloat();
    // Same conditions as setFiniteTrait, so the plan does nothing exactly where doRule would write
    // nothing. They are tested before the trait's class, so they hold for any class.
    if (!trait || !std::isfinite(value)) {
        step.kind = SlotStep::Nothing;
        return;
    }
    if (&typeid(*trait) != &typeid(QuantTraitImp))
        return;
    step.kind = SlotStep::SetNumber;
    step.trait = trait;
    step.slot = trait->slotHint();
    // The number is copied, so a plan made before the parameter changes keeps the old value.
    step.number = value;
}

bool SetQuantitativeTraitToBehRule::doRule(Individual *individual, SimulationSite *)
{
    if (IndividualImp *self = behaviorIndividual(individual))
        setFiniteTrait(self, mTrait->getTrait(), mValue->getFloat());
    return true;
}

// ---- Set Slider Trait ----

SetSliderTraitBehRule::SetSliderTraitBehRule(const jovString &ruleName, const jovString &nickname,
                                             VisibleModel *model, SpeciesImp *species)
    : BehaviorRule(ruleName, nickname, model, species)
{
    initParameters();
}

SetSliderTraitBehRule::~SetSliderTraitBehRule()
{
    delete mTrait;
    delete mPosition;
    delete mMin;
    delete mMax;
}

void SetSliderTraitBehRule::initParameters()
{
    mTrait = addSpeciesTraitParameter("Trait");
    mPosition = addFloatParameter("Slider position", true, 0.0f, 1.0f, 0.5f);
    mMin = addFloatParameter("Min trait value", false, 0.0f, 0.0f, 0.0f);
    mMax = addFloatParameter("Max trait value", false, 0.0f, 0.0f, 10.0f);
}

bool SetSliderTraitBehRule::doRule(Individual *individual, SimulationSite *)
{
    if (IndividualImp *self = behaviorIndividual(individual)) {
        const float low = mMin->getFloat();
        // Position 0 gives the minimum and 1 the maximum: with bounds 2 and 10, position 0.25
        // gives 8 * 0.25 + 2 = 4. The bounds need not be in order; with 10 and 2 the same position
        // gives 8.
        setFiniteTrait(self, mTrait->getTrait(), (mMax->getFloat() - low) * mPosition->getFloat() + low);
    }
    return true;
}

// ---- Set Trait From Distribution ----

SetTraitFromDistributionBehRule::SetTraitFromDistributionBehRule(const jovString &ruleName,
                                                                 const jovString &nickname, VisibleModel *model,
                                                                 SpeciesImp *species)
    : BehaviorRule(ruleName, nickname, model, species)
{
    initParameters();
}

SetTraitFromDistributionBehRule::~SetTraitFromDistributionBehRule()
{
    delete mTrait;
    delete mType;
    delete mValue1;
    delete mValue2;
}

void SetTraitFromDistributionBehRule::initParameters()
{
    mTrait = addSpeciesTraitParameter("Trait");
    mType = addStringParameter("Distribution type", "normal");
    mValue1 = addFloatParameter("Value 1", false, 1.0f, 0.0f, 0.0f);
    mValue2 = addFloatParameter("Value 2", false, 1.0f, 0.0f, 10.0f);
}

// The value is drawn before the trait is looked at, so a run with an unset trait still uses up a
// random number. Moving the trait test ahead of the draw would shift the random sequence for
// whatever draws next.
bool SetTraitFromDistributionBehRule::doRule(Individual *individual, SimulationSite *)
{
    IndividualImp *self = behaviorIndividual(individual);
    if (!self)
        return true;
    const float p1 = mValue1->getFloat();
    const float p2 = mValue2->getFloat();
    const jovString &type = mType->getString();
    // The word kept shares the parameter's text until that is set again:
    // the same text answers at once, without comparing its letters.
    if (mTypeKind < 0 || (type.toCString() != mTypeWord.toCString() && !(type == mTypeWord))) {
        mTypeWord = type;
        // Any unknown word becomes kind 3, which draws nothing and leaves the value at p1. The
        // initial -1 forces this lookup on the first run.
        mTypeKind = type == "normal" ? 0 : type == "normalpositive" ? 1 : type == "uniform" ? 2 : 3;
    }
    float value = p1;
    if (mTypeKind == 0) {
        value = jovRandom::randomNormal(p1, p2);
    } else if (mTypeKind == 1) {
        value = jovRandom::randomNormal(p1, p2);
        // A negative draw is replaced by 0 and not drawn again, so the results pile up at exactly
        // 0.
        if (value < 0.0f)
            value = 0.0f;
    } else if (mTypeKind == 2) {
        // With values 2 and 6, a draw of 0.25 gives 2 + 0.25 * 4 = 3. The values may also be given
        // in descending order.
        value = p1 + Draws::random01() * (p2 - p1);
    }
    setFiniteTrait(self, mTrait->getTrait(), value);
    return true;
}

// ---- Set Position Trait ----

SetPositionTraitBehRule::SetPositionTraitBehRule(const jovString &ruleName, const jovString &nickname,
                                                 VisibleModel *model, SpeciesImp *species)
    : BehaviorRule(ruleName, nickname, model, species)
{
    initParameters();
}

SetPositionTraitBehRule::~SetPositionTraitBehRule()
{
    delete mX;
    delete mY;
}

void SetPositionTraitBehRule::initParameters()
{
    mX = addSpeciesTraitParameter("X position trait");
    mY = addSpeciesTraitParameter("Y position trait");
}

bool SetPositionTraitBehRule::doRule(Individual *individual, SimulationSite *)
{
    IndividualImp *self = behaviorIndividual(individual);
    if (!self)
        return true;
    const jovTools::jovPosition &at = self->position();
    // The two coordinates are independent: if one parameter names another species or a trait of
    // another kind, the other coordinate is still written.
    setFiniteTrait(self, ownTraitOfKind(mX, getSpecies(), QuantTraitType), at.x);
    setFiniteTrait(self, ownTraitOfKind(mY, getSpecies(), QuantTraitType), at.y);
    return true;
}

// ---- Set Position Trait To ----

SetPositionTraitToBehRule::SetPositionTraitToBehRule(const jovString &ruleName, const jovString &nickname,
                                                     VisibleModel *model, SpeciesImp *species)
    : BehaviorRule(ruleName, nickname, model, species)
{
    initParameters();
}

SetPositionTraitToBehRule::~SetPositionTraitToBehRule()
{
    delete mTrait;
    delete mX;
    delete mY;
}

void SetPositionTraitToBehRule::initParameters()
{
    mTrait = addSpeciesTraitParameter("Position trait");
    mX = addFloatParameter("X value", false, 0.0f, 0.0f, 0.0f);
    mY = addFloatParameter("Y value", false, 0.0f, 0.0f, 0.0f);
}

bool SetPositionTraitToBehRule::doRule(Individual *individual, SimulationSite *)
{
    IndividualImp *self = behaviorIndividual(individual);
    // The kind is checked because this write goes to setPositionTraitValue, which takes a point
    // and not a number.
    Trait *trait = self ? ownTraitOfKind(mTrait, getSpecies(), PositionTraitType) : nullptr;
    if (trait)
        self->setPositionTraitValue(trait, jovTools::jovPosition(mX->getFloat(), mY->getFloat()));
    return true;
}

// ---- Correlate Traits ----

CorrelateTraitsBehRule::CorrelateTraitsBehRule(const jovString &ruleName, const jovString &nickname,
                                               VisibleModel *model, SpeciesImp *species)
    : BehaviorRule(ruleName, nickname, model, species)
{
    initParameters();
}

CorrelateTraitsBehRule::~CorrelateTraitsBehRule()
{
    delete mTrait1;
    delete mTrait2;
    delete mRaw1;
    delete mRaw2;
    delete mCoefficient;
    delete mBase1;
    delete mBase2;
    delete mSlope1;
    delete mSlope2;
}

void CorrelateTraitsBehRule::initParameters()
{
    mTrait1 = addSpeciesTraitParameter("Trait 1");
    mTrait2 = addSpeciesTraitParameter("Trait 2");
    mRaw1 = addSpeciesTraitParameter("Trait 1 raw");
    mRaw2 = addSpeciesTraitParameter("Trait 2 raw");
    mCoefficient = addFloatParameter("Correlation coefficient", true, -1.0f, 1.0f, 0.0f);
    mBase1 = addFloatParameter("Base 1", false, 0.0f, 1e37f, 0.0f);
    mBase2 = addFloatParameter("Base 2", false, 0.0f, 1e37f, 0.0f);
    mSlope1 = addFloatParameter("Slope 1", false, 0.0f, 1e37f, 1.0f);
    mSlope2 = addFloatParameter("Slope 2", false, 0.0f, 1e37f, 1.0f);
}

bool CorrelateTraitsBehRule::doRule(Individual *individual, SimulationSite *)
{
    Trait *trait1 = mTrait1->getTrait();
    Trait *trait2 = mTrait2->getTrait();
    Trait *raw1 = mRaw1->getTrait();
    Trait *raw2 = mRaw2->getTrait();
    // Tested before the individual, so an incomplete rule returns false whichever individual it is
    // given.
    if (!trait1 || !trait2 || !raw1 || !raw2)
        return false;
    IndividualImp *self = behaviorIndividual(individual);
    if (!self)
        return true;
    // Both raw values are read before either result is written, so an output trait that is also a
    // raw trait does not disturb the other result.
    const float r1 = self->getQuantTraitValue(raw1);
    const float r2 = self->getQuantTraitValue(raw2);
    const double c = mCoefficient->getFloat();
    // The divisor is at least 1, and the weights a and |b| add up to 1. With c = 0.5 they are 2/3
    // and 1/3, so raw values 3 and 6 give 4 and 5. With c = 0 the raw values pass through unmixed,
    // with c = 1 both results are the mean, and with c = -1 they are opposites.
    const double divisor = 1.0 + std::fabs(c);
    const double a = 1.0 / divisor;
    const double b = c / divisor;
    // The first product is rounded to float before the second is added in double, and the sum is
    // rounded again. Dropping a cast can change the last digits of the results.
    const float y1 = float(double(float(r1 * a)) + r2 * b);
    const float y2 = float(double(float(r2 * a)) + r1 * b);
    setFiniteTrait(self, trait1, y1 * mSlope1->getFloat() + mBase1->getFloat());
    setFiniteTrait(self, trait2, y2 * mSlope2->getFloat() + mBase2->getFloat());
    return true;
}

// ---- Acclimate Trait ----

AcclimateTraitBehRule::AcclimateTraitBehRule(const jovString &ruleName, const jovString &nickname,
                                             VisibleModel *model, SpeciesImp *species)
    : BehaviorRule(ruleName, nickname, model, species)
{
    initParameters();
}

AcclimateTraitBehRule::~AcclimateTraitBehRule()
{
    delete mCurrent;
    delete mAcclimated;
    delete mGenetic;
    delete mEnvironmentName;
    delete mRate;
    delete mLower;
    delete mUpper;
}

void AcclimateTraitBehRule::initParameters()
{
    mCurrent = addSpeciesTraitParameter("Current value trait");
    mAcclimated = addSpeciesTraitParameter("Acclimate trait");
    mGenetic = addSpeciesTraitParameter("Genetic trait");
    mEnvironmentName = addStringParameter("Environment trait name", jovString());
    mRate = addFloatParameter("Acclimation rate", false, 0.0f, 0.0f, 0.0f);
    mLower = addFloatParameter("Lower boundary", false, 0.0f, 0.0f, 0.0f);
    mUpper = addFloatParameter("Upper boundary", false, 0.0f, 0.0f, 0.0f);
}

bool AcclimateTraitBehRule::doRule(Individual *individual, SimulationSite *site)
{
    IndividualImp *self = behaviorIndividual(individual);
    if (!self || !site)
        return true;
    Trait *current = mCurrent->getTrait();
    Trait *acclimated = mAcclimated->getTrait();
    Trait *genetic = mGenetic->getTrait();
    const float environment = site->getQuantTraitValue(mEnvironmentName->getString());
    // All three traits are read before the writes below; the step depends on the current value
    // from before this run.
    const float now = current ? self->getQuantTraitValue(current) : NoTraitValue;
    const float held = acclimated ? self->getQuantTraitValue(acclimated) : NoTraitValue;
    const float inherited = genetic ? self->getQuantTraitValue(genetic) : NoTraitValue;
    // The gap between environment and current value, times the rate, is added to the acclimated
    // part. With genetic 14, held 1, current 15, environment 20 and rate 0.1, the new part is 1 +
    // 5 * 0.1 = 1.5 and the current value becomes 15.5.
    float value = held + (environment - now) * mRate->getFloat();
    const float upper = mUpper->getFloat();
    const float lower = mLower->getFloat();
    // The upper boundary is tested first and wins if the two are given in reverse order. A NaN
    // passes both tests and is then dropped by setFiniteTrait.
    if (value > upper)
        value = upper;
    else if (value < lower)
        value = lower;
    setFiniteTrait(self, acclimated, value);
    // Uses the value after limiting, so the boundaries restrict the acclimated part and not the
    // sum with the genetic value.
    setFiniteTrait(self, current, inherited + value);
    return true;
}

// ---- Set Boundary Layer Velocity ----

SetBoundaryLayerVelocityBehRule::SetBoundaryLayerVelocityBehRule(const jovString &ruleName,
                                                                 const jovString &nickname, VisibleModel *model,
                                                                 SpeciesImp *species)
    : BehaviorRule(ruleName, nickname, model, species)
{
    initParameters();
}

SetBoundaryLayerVelocityBehRule::~SetBoundaryLayerVelocityBehRule()
{
    delete mSpeed;
    delete mHeading;
    delete mMinX;
    delete mMaxX;
    delete mBoundaryY;
    delete mLayerSize;
    delete mMinimumSpeed;
    delete mNormalSpeed;
}

void SetBoundaryLayerVelocityBehRule::initParameters()
{
    mSpeed = addSpeciesTraitParameter("Speed trait");
    mHeading = addSpeciesTraitParameter("Heading trait");
    mMinX = addFloatParameter("Min X", false, 0.0f, 0.0f, 0.0f);
    mMaxX = addFloatParameter("Max X", false, 0.0f, 0.0f, 0.0f);
    mBoundaryY = addFloatParameter("Boundary Y", false, 0.0f, 0.0f, 0.0f);
    mLayerSize = addFloatParameter("Boundary layer size", false, 0.0f, 0.0f, 0.0f);
    mMinimumSpeed = addFloatParameter("Minimum speed", false, 0.0f, 0.0f, 0.0f);
    mNormalSpeed = addFloatParameter("Normal speed", false, 0.0f, 0.0f, 0.0f);
}

bool SetBoundaryLayerVelocityBehRule::doRule(Individual *individual, SimulationSite *)
{
    IndividualImp *self = behaviorIndividual(individual);
    if (!self)
        return true;
    const jovTools::jovPosition &at = self->position();
    const float normal = mNormalSpeed->getFloat();
    float speed = normal;
    // Both x limits belong to the range. Crossing one switches the speed at once, while in y it
    // reaches the normal speed gradually.
    if (!(at.x < mMinX->getFloat() || at.x > mMaxX->getFloat())) {
        const float d = std::fabs(at.y - mBoundaryY->getFloat());
        const float layer = mLayerSize->getFloat();
        const float minimum = mMinimumSpeed->getFloat();
        // With minimum 1, normal 5 and layer 2, a distance of 0.5 gives 1 + 4 * 0.5 / 2 = 2. At d
        // equal to the layer the formula yields the normal speed, so there is no jump at the edge.
        // A negative layer is below any distance and leaves the normal speed. The zero test avoids
        // dividing 0 by 0.
        if (!(d > layer))
            // A layer of size 0 leaves the minimum speed on the boundary.
            speed = layer != 0.0f ? float(minimum + (double(normal) - minimum) * d / layer) : minimum;
    }
    setFiniteTrait(self, mSpeed->getTrait(), speed);
    return true;
}

// Each text is the name its class is registered under, so a new rule class needs a line here as
// well.
void registerTraitSetterRules()
{
    addBehaviorKind<SetDiscreteTraitToBehRule>("Set Discrete Trait To");
    addBehaviorKind<SetQuantitativeTraitToBehRule>("Set Quantitative Trait To");
    addBehaviorKind<SetSliderTraitBehRule>("Set Slider Trait");
    addBehaviorKind<SetTraitFromDistributionBehRule>("Set Trait From Distribution");
    addBehaviorKind<SetPositionTraitBehRule>("Set Position Trait");
    addBehaviorKind<SetPositionTraitToBehRule>("Set Position Trait To");
    addBehaviorKind<CorrelateTraitsBehRule>("Correlate Traits");
    addBehaviorKind<SetBoundaryLayerVelocityBehRule>("Set Boundary Layer Velocity");
    addBehaviorKind<AcclimateTraitBehRule>("Acclimate Trait");
}

} // namespace ZylModel
