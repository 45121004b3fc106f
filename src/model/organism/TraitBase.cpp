/*
 * Builds, initialises, saves and destroys the five kinds of trait definition. The discrete and
 * quantitative constructors each create one initializer and record its sort in mInitType, and the
 * later casts of mInitializer depend on that record staying true. A holder's first value comes
 * from the initializer, with quantitative and position values then passed through getAllowedValue;
 * doInitializingRule is a separate step. Discrete and quantitative initializers are also parameter
 * owners: loading their parameters registers them with the model, and the trait's destructor takes
 * them off again. The free functions at the end use the type number to get from a plain Trait
 * pointer to its concrete kind.
 */
#include "model/organism/TraitBase.h"

#include "model/param/ChangeGeneration.h"

#include "model/core/Individual.h"
#include "model/core/VisibleModel.h"
#include "model/core/ZylModelException.h"
#include "model/organism/AlleleToDiscTraitMap.h"
#include "model/organism/AlleleToQuantTraitMap.h"
#include "model/organism/DiscreteInitializer.h"
#include "model/organism/IndividualInitializer.h"
#include "model/organism/LocusImp.h"
#include "model/organism/PositionInitializer.h"
#include "model/organism/QuantInitializer.h"
#include "model/rule/BehaviorRule.h"

#include "jovTools/xml/jovXMLElement.h"

namespace ZylModel {

using jovTools::jovPosition;
using jovTools::jovString;
using jovTools::jovXMLElement;

namespace {

// Called from catch blocks, so whatever an initializer threw reaches the caller as this one
// exception and the original text is lost. The trait's own destructor does not run after a
// throwing constructor; members already built are still freed.
[[noreturn]] void creationError()
{
    throw ZylModelException("Error creating trait");
}

// A trait called "Color" gets an initializer called "Color Initializer".
jovString initializerName(const jovString &traitName)
{
    return traitName + " Initializer";
}

// A vector of LocusImp pointers does not convert to a vector of Locus pointers, so each pointer is
// converted in turn. The loci are not copied, and order and duplicates are kept.
std::vector<Locus *> asLoci(const std::vector<LocusImp *> &loci)
{
    return std::vector<Locus *>(loci.begin(), loci.end());
}

// The "Trait" element with its name and copy flag.
jovXMLElement *traitElement(const jovString &name, bool copyParentValue)
{
    auto *element = new jovXMLElement("Trait");
    element->addElement(new jovXMLElement("TraitName", name));
    // A false flag leaves no element at all.
    if (copyParentValue)
        element->addElement(new jovXMLElement("CopyParentValues", "true"));
    return element;
}

// The trait's initialising rule inside its kind element, in the form the
// trait reader takes it back.
void writeInitializingRule(jovXMLElement *kind, BehaviorRule *rule)
{
    // A trait without a rule, or a rule that gives no element, adds nothing to the kind.
    if (!rule)
        return;
    jovXMLElement *element = rule->makeXMLRepresentation();
    if (!element)
        return;
    // Whatever name the rule gave its element is replaced, so the tag tells the role of the rule
    // and not its type.
    element->setName("InitializingBehaviorRule");
    kind->addElement(element);
}

// Registration goes ahead even when loading reports false; the result speaks for the loading
// alone. A null model skips only the registration.
bool registerInitializer(ParameterOwnerImp *initializer, VisibleModel *model,
                         const std::vector<jovXMLElement *> &parameters,
                         std::vector<TempLinkedParamValue> &pendingLinks, std::vector<jovString> *errors)
{
    const bool loaded = initializer->loadParameters(parameters, pendingLinks, errors);
    if (model)
        model->registerParameterOwner(initializer);
    return loaded;
}

} // namespace

// ---- TraitCommon ----

// A trait made or destroyed (another may later take its address) is a
// change rules resolve again after.
TraitCommon::TraitCommon(const jovString &name, bool copyParentValue) : mName(name), mCopyParentValue(copyParentValue)
{
    modelChanged();
}

TraitCommon::~TraitCommon()
{
    // The kind's own destructor has finished by this point, while the initializing rule held here
    // is freed only after this body.
    modelChanged();
}

// Takes ownership of the rule; passing null removes the present one.
void TraitCommon::setInitializingRule(BehaviorRule *rule)
{
    modelChanged();
    // Resetting to the pointer already held would delete the rule and leave the trait pointing at
    // freed memory.
    if (rule != mInitializingRule.get())
        mInitializingRule.reset(rule);
}

// Having nothing to run counts as success, so false can only come from the rule itself.
bool TraitCommon::doInitializingRule(Individual *individual, SimulationSite *site)
{
    if (!individual || !site || !mInitializingRule)
        return true;
    return mInitializingRule->doRule(individual, site);
}

// ---- DiscreteTraitImp ----

DiscreteTraitImp::DiscreteTraitImp(const jovString &name, VisibleModel *model, bool copyParentValue,
                                   const std::vector<jovString> &states, const jovString &defaultState)
    : TraitCommon(name, copyParentValue), mInitType(DefaultValueInit), mStates(states)
{
    // Keeps the default among the allowed states: states red and blue with default green become
    // red, blue, green.
    if (!valueAllowed(defaultState))
        mStates.push_back(defaultState);
    try {
        mInitializer.reset(new DefaultValDiscreteInitializer(initializerName(name), model, defaultState));
    } catch (...) {
        creationError();
    }
}

// The probabilities go to the initializer only; mStates holds just the list passed in, so that
// list has to be complete.
DiscreteTraitImp::DiscreteTraitImp(const jovString &name, VisibleModel *model, bool copyParentValue,
                                   const std::vector<jovString> &states,
                                   const std::vector<jovTools::DiscreteProb> &probabilities)
    : TraitCommon(name, copyParentValue), mInitType(DistributionInit), mStates(states)
{
    try {
        mInitializer.reset(new ProbabilisticDiscreteInitializer(initializerName(name), model, probabilities));
    } catch (...) {
        creationError();
    }
}

// GeneticInit is what later allows getLoci to treat the initializer as a
// GeneticDiscreteInitializer.
DiscreteTraitImp::DiscreteTraitImp(const jovString &name, VisibleModel *model, bool copyParentValue,
                                   const std::vector<jovString> &states, AlleleToDiscTraitMap &map)
    : TraitCommon(name, copyParentValue), mInitType(GeneticInit), mStates(states)
{
    try {
        mInitializer.reset(new GeneticDiscreteInitializer(initializerName(name), model, &map));
    } catch (...) {
        creationError();
    }
}

// The model lists the initializer as a parameter owner; a trait that goes
// (with its species) takes it off that list before freeing it.
DiscreteTraitImp::~DiscreteTraitImp()
{
    // Members are destroyed after this body, so the initializer is still alive while it leaves the
    // model. It is null if destroyTraitKeepingParts has handed it to a new owner, and then its
    // registration is left alone.
    if (mInitializer)
        mInitializer->unregsiterFromModel();
}

std::vector<Locus *> DiscreteTraitImp::getLoci()
{
    // Guards the cast below: only the constructor taking a map stores a genetic initializer.
    if (mInitType != GeneticInit)
        return {};
    return asLoci(static_cast<GeneticDiscreteInitializer *>(mInitializer.get())->getLociUsedInMap());
}

// An exact comparison with each state in turn; an empty list allows nothing.
bool DiscreteTraitImp::valueAllowed(const jovString &state) const
{
    for (const jovString &s : mStates) {
        if (s == state)
            return true;
    }
    return false;
}

// The initializer's state is returned as it comes, without a check against mStates.
jovString DiscreteTraitImp::getInitialTraitValue(Individual *individual, SimulationSite *site)
{
    return mInitializer->getInitialTraitValue(individual, site);
}

bool DiscreteTraitImp::loadInitializerParameters(VisibleModel *model, const std::vector<jovXMLElement *> &parameters,
                                                 std::vector<TempLinkedParamValue> &pendingLinks,
                                                 std::vector<jovString> *errors)
{
    return registerInitializer(mInitializer.get(), model, parameters, pendingLinks, errors);
}

jovXMLElement *DiscreteTraitImp::makeXMLRepresentation()
{
    jovXMLElement *element = traitElement(mName, mCopyParentValue);
    auto *kind = new jovXMLElement("DiscreteTrait");
    // Writes the states in list order, including a default that the constructor had to append.
    for (const jovString &state : mStates)
        kind->addElement(new jovXMLElement("TraitState", state));
    kind->addElement(mInitializer->makeXMLRepresentation());
    writeInitializingRule(kind, mInitializingRule.get());
    element->addElement(kind);
    return element;
}

// ---- QuantTraitImp ----

QuantTraitImp::QuantTraitImp(const jovString &name, VisibleModel *model, bool copyParentValue, bool bounded,
                             float minValue, float maxValue, float defaultValue)
    : TraitCommon(name, copyParentValue), mInitType(DefaultValueInit), mBounded(bounded), mMinValue(minValue),
      mMaxValue(maxValue)
{
    try {
        mInitializer.reset(new DefaultValQuantInitializer(initializerName(name), model, defaultValue));
    } catch (...) {
        creationError();
    }
}

QuantTraitImp::QuantTraitImp(const jovString &name, VisibleModel *model, bool copyParentValue, bool bounded,
                             float minValue, float maxValue, int distributionType, float mean, float variance,
                             float distributionMin, float distributionMax,
                             const std::vector<jovTools::QuantProb> &points)
    : TraitCommon(name, copyParentValue), mInitType(DistributionInit), mBounded(bounded), mMinValue(minValue),
      mMaxValue(maxValue)
{
    // A bounded trait refuses a distribution whose parameters lie outside its inclusive limits.
    // With limits 0 to 10, a uniform distribution from 2 to 12 fails because 12 is outside. A
    // normal one is judged by its mean alone, so single draws may still fall outside;
    // getInitialTraitValue passes them through getAllowedValue.
    if (bounded) {
        const auto inside = [this](float x) { return x >= mMinValue && x <= mMaxValue; };
        bool fits = true;
        if (distributionType == UniformDistribution)
            fits = inside(distributionMin) && inside(distributionMax);
        else if (distributionType == NormalDistribution)
            fits = inside(mean);
        else if (distributionType == CustomDistribution) {
            for (const jovTools::QuantProb &point : points)
                fits = fits && inside(point.value);
        }
        // Thrown before the initializer is created, so there is no parameter owner to undo.
        if (!fits)
            creationError();
    }
    try {
        auto *initializer = new ProbabilisticQuantInitializer(initializerName(name), model);
        // Owned before it is configured, so an exception from a setter below still frees it.
        mInitializer.reset(initializer);
        // The caller's points are const; the setter gets a separate vector it can change without
        // touching them.
        std::vector<jovTools::QuantProb> copy(points);
        // Any other distribution type leaves the initializer as it was constructed.
        if (distributionType == UniformDistribution)
            initializer->setUniformDistribution(distributionMin, distributionMax);
        else if (distributionType == NormalDistribution)
            initializer->setNormalDistribution(mean, variance);
        else if (distributionType == CustomDistribution)
            initializer->setCustomDistribution(copy);
    } catch (...) {
        creationError();
    }
}

QuantTraitImp::QuantTraitImp(const jovString &name, VisibleModel *model, bool copyParentValue, bool bounded,
                             float minValue, float maxValue, AlleleToQuantTraitMap &map, bool genderSpecific,
                             int expressGender, float otherGenderValue)
    : TraitCommon(name, copyParentValue), mInitType(GeneticInit), mBounded(bounded), mMinValue(minValue),
      mMaxValue(maxValue)
{
    try {
        mInitializer.reset(new GeneticQuantInitializer(initializerName(name), model, &map));
    } catch (...) {
        creationError();
    }
    if (genderSpecific) {
        // The number is cast without conversion, so it has to be a GenderType value. Without
        // genderSpecific both fields keep their initial values and the arguments are ignored.
        mGenderExpression = GenderType(expressGender);
        mOtherGenderValue = otherGenderValue;
    }
}

QuantTraitImp::~QuantTraitImp()
{
    if (mInitializer)
        mInitializer->unregsiterFromModel();
}

std::vector<Locus *> QuantTraitImp::getLoci()
{
    return asLoci(getLociUsedInMap());
}

// Gives the concrete loci, which getLoci then converts for callers that know only the interface.
std::vector<LocusImp *> QuantTraitImp::getLociUsedInMap()
{
    if (mInitType != GeneticInit)
        return {};
    return static_cast<GeneticQuantInitializer *>(mInitializer.get())->getLociUsedInMap();
}

float QuantTraitImp::getInitialTraitValue(Individual *individual, SimulationSite *site)
{
    // A holder of the non-expressing gender gets the fixed value without the initializer being
    // asked and without passing through getAllowedValue. If females express and the other value is
    // 0, a male gets 0. A null individual has no gender to compare and goes on to the initializer.
    if (mGenderExpression != EitherGender && individual && individual->getGender() != mGenderExpression)
        return mOtherGenderValue;
    return getAllowedValue(mInitializer->getInitialTraitValue(individual, site));
}

// Explicit limits win over what the map could produce. An unbounded trait with a default or a
// distribution has no minimum to report and throws, so callers need to know the trait is bounded
// or genetic first.
float QuantTraitImp::getMinPossibleValue()
{
    if (mBounded)
        return mMinValue;
    if (mInitType == GeneticInit)
        return static_cast<GeneticQuantInitializer *>(mInitializer.get())->getMinPossibleValue();
    throw ZylModelException("Error accessing or setting a trait value");
}

// Follows the same order of cases as getMinPossibleValue, so both succeed or throw for the same
// traits as far as this choice goes.
float QuantTraitImp::getMaxPossibleValue()
{
    if (mBounded)
        return mMaxValue;
    if (mInitType == GeneticInit)
        return static_cast<GeneticQuantInitializer *>(mInitializer.get())->getMaxPossibleValue();
    throw ZylModelException("Error accessing or setting a trait value");
}

bool QuantTraitImp::loadInitializerParameters(VisibleModel *model, const std::vector<jovXMLElement *> &parameters,
                                              std::vector<TempLinkedParamValue> &pendingLinks,
                                              std::vector<jovString> *errors)
{
    return registerInitializer(mInitializer.get(), model, parameters, pendingLinks, errors);
}

jovXMLElement *QuantTraitImp::makeXMLRepresentation()
{
    jovXMLElement *element = traitElement(mName, mCopyParentValue);
    auto *kind = new jovXMLElement("QuantitativeTrait");
    // Limits are written only for a bounded trait; otherwise the stored numbers have no effect and
    // are left out.
    if (mBounded) {
        kind->addElement(new jovXMLElement("TraitIsBounded", "true"));
        kind->addElement(new jovXMLElement("TraitMinValue", jovString::stringFromFloat(mMinValue)));
        kind->addElement(new jovXMLElement("TraitMaxValue", jovString::stringFromFloat(mMaxValue)));
    }
    if (mGenderExpression != EitherGender) {
        kind->addElement(new jovXMLElement("GenderSpecific", "true"));
        // EitherGender was ruled out above, so whatever is not Female is written as males.
        kind->addElement(new jovXMLElement("ExpressGender", mGenderExpression == Female ? "females" : "males"));
        kind->addElement(new jovXMLElement("OtherGenderValue", jovString::stringFromFloat(mOtherGenderValue)));
    }
    kind->addElement(mInitializer->makeXMLRepresentation());
    writeInitializingRule(kind, mInitializingRule.get());
    element->addElement(kind);
    return element;
}

// ---- IndividualTraitImp ----

IndividualTraitImp::IndividualTraitImp(const jovString &name, bool copyParentValue, const jovString &description,
                                       Individual *defaultIndividual)
    : TraitCommon(name, copyParentValue), mDescription(description)
{
    // A null default gives an empty list, not a list holding a null pointer.
    std::list<Individual *> individuals;
    if (defaultIndividual)
        individuals.push_back(defaultIndividual);
    mInitializer.reset(new DefaultValIndividualInitializer(individuals));
}

// Deleting the initializer needs its full type, which is known here. It was never given a model,
// so there is nothing to unregister.
IndividualTraitImp::~IndividualTraitImp() = default;

// The answer comes from the initializer; this kind is given no gender setting when constructed.
GenderType IndividualTraitImp::getGenderExpression()
{
    return mInitializer->getGenderThatExpresses();
}

std::list<Individual *> IndividualTraitImp::getInitialTraitValue(Individual *individual, SimulationSite *site)
{
    return mInitializer->getInitialTraitValue(individual, site);
}

// Saves the name, copy flag, description and rule; the default individual is not written.
jovXMLElement *IndividualTraitImp::makeXMLRepresentation()
{
    jovXMLElement *element = traitElement(mName, mCopyParentValue);
    auto *kind = new jovXMLElement("IndividualTrait");
    if (!mDescription.IsEmpty())
        kind->addElement(new jovXMLElement("Description", mDescription));
    writeInitializingRule(kind, mInitializingRule.get());
    element->addElement(kind);
    return element;
}

// ---- PositionTraitImp ----

PositionTraitImp::PositionTraitImp(const jovString &name, bool copyParentValue, bool bounded,
                                   const jovTools::jovRect &range, const jovPosition &defaultPosition)
    : TraitCommon(name, copyParentValue), mBounded(bounded), mRange(range),
      mInitializer(new DefaultValPositionInitializer(defaultPosition))
{
}

PositionTraitImp::~PositionTraitImp() = default;

GenderType PositionTraitImp::getGenderExpression()
{
    return mInitializer->getGenderThatExpresses();
}

// An unbounded trait accepts every position and its range is never looked at.
bool PositionTraitImp::valueAllowed(const jovPosition &position) const
{
    return !mBounded || mRange.contains(position);
}

// Moves each axis to its nearest limit independently. With x from 0 to 10 and y from 0 to 5, (12,
// 3) becomes (10, 3) and (12, -1) becomes (10, 0).
jovPosition PositionTraitImp::getAllowedValue(const jovPosition &position) const
{
    if (valueAllowed(position))
        return position;
    jovPosition allowed(position);
    if (allowed.x < mRange.minPoint.x)
        allowed.x = mRange.minPoint.x;
    else if (allowed.x > mRange.maxPoint.x)
        allowed.x = mRange.maxPoint.x;
    if (allowed.y < mRange.minPoint.y)
        allowed.y = mRange.minPoint.y;
    else if (allowed.y > mRange.maxPoint.y)
        allowed.y = mRange.maxPoint.y;
    return allowed;
}

// The constructor stores the default position unchecked, so it is brought into range here, each
// time a value is asked for.
jovPosition PositionTraitImp::getInitialTraitValue(Individual *individual, SimulationSite *site)
{
    return getAllowedValue(mInitializer->getInitialTraitValue(individual, site));
}

jovXMLElement *PositionTraitImp::makeXMLRepresentation()
{
    jovXMLElement *element = traitElement(mName, mCopyParentValue);
    auto *kind = new jovXMLElement("PositionTrait");
    if (mBounded) {
        kind->addElement(new jovXMLElement("TraitIsBounded", "true"));
        kind->addElement(new jovXMLElement("TraitMinXValue", jovString::stringFromFloat(mRange.minPoint.x)));
        kind->addElement(new jovXMLElement("TraitMaxXValue", jovString::stringFromFloat(mRange.maxPoint.x)));
        kind->addElement(new jovXMLElement("TraitMinYValue", jovString::stringFromFloat(mRange.minPoint.y)));
        kind->addElement(new jovXMLElement("TraitMaxYValue", jovString::stringFromFloat(mRange.maxPoint.y)));
    }
    // Asks the initializer directly, with no individual or site, so the default is saved as given:
    // with a maximum x of 10 and a default x of 12, the file holds 12 while holders start at 10.
    const jovPosition initial = mInitializer->getInitialTraitValue(nullptr, nullptr);
    auto *defaultValue = new jovXMLElement("DefaultValue");
    defaultValue->addElement(new jovXMLElement("X", jovString::stringFromFloat(initial.x)));
    defaultValue->addElement(new jovXMLElement("Y", jovString::stringFromFloat(initial.y)));
    kind->addElement(defaultValue);
    writeInitializingRule(kind, mInitializingRule.get());
    element->addElement(kind);
    return element;
}

// ---- QuantListTraitImp ----

QuantListTraitImp::QuantListTraitImp(const jovString &name, int listSize, bool copyParentValue)
    : TraitCommon(name, copyParentValue), mListSize(listSize)
{
}

QuantListTraitImp::~QuantListTraitImp() = default;

jovXMLElement *QuantListTraitImp::makeXMLRepresentation()
{
    jovXMLElement *element = traitElement(mName, mCopyParentValue);
    auto *kind = new jovXMLElement("QuantitativeListTrait");
    // A size of zero or less is not written.
    if (mListSize > 0)
        kind->addElement(new jovXMLElement("ListSize", jovString::stringFromInt(mListSize)));
    writeInitializingRule(kind, mInitializingRule.get());
    element->addElement(kind);
    return element;
}

// ---- by kind ----

namespace {

// The trait as one of the bases every kind shares, reached through its kind.
template <class Base>
Base *asKindBase(Trait *trait)
{
    if (!trait)
        return nullptr;
    // The type number must match the object's real class, since static_cast checks nothing. Going
    // through the concrete kind lets the compiler adjust the address for the wanted base; Trait
    // alone has no known relation to it, and the result may differ from the pointer passed in.
    switch (trait->getTraitType()) {
    case DiscreteTraitType:
        return static_cast<DiscreteTraitImp *>(trait);
    case QuantTraitType:
        return static_cast<QuantTraitImp *>(trait);
    case PositionTraitType:
        return static_cast<PositionTraitImp *>(trait);
    case IndividualTraitType:
        return static_cast<IndividualTraitImp *>(trait);
    case QuantListTraitType:
        return static_cast<QuantListTraitImp *>(trait);
    // UnsetTraitType and unknown numbers give null, which callers have to expect.
    default:
        return nullptr;
    }
}

} // namespace

// Null for a null trait or one of no known kind.
TraitCommon *traitCommon(Trait *trait)
{
    return asKindBase<TraitCommon>(trait);
}

jovTools::jovXMLSaver *traitSaver(Trait *trait)
{
    return asKindBase<jovTools::jovXMLSaver>(trait);
}

// Deleting null does nothing, so a null trait is accepted.
void destroyTrait(Trait *trait)
{
    // The common part has a virtual destructor, so deleting through it runs
    // the kind's own.
    delete traitCommon(trait);
}

// Destroys the trait but passes its initializer and rule to the caller. For a null or unknown
// trait both arguments stay untouched. For the kinds other than discrete and quantitative, the
// initializer argument is left as it was and any initializer of their own dies with them.
void destroyTraitKeepingParts(Trait *trait, std::unique_ptr<ParameterOwnerImp> &initializer,
                              std::unique_ptr<BehaviorRule> &rule)
{
    TraitCommon *common = traitCommon(trait);
    if (!common)
        return;
    // Must come before the delete: the kind's destructor would otherwise unregister the
    // initializer and free it.
    if (trait->getTraitType() == DiscreteTraitType)
        initializer.reset(static_cast<DiscreteTraitImp *>(trait)->releaseInitializer());
    else if (trait->getTraitType() == QuantTraitType)
        initializer.reset(static_cast<QuantTraitImp *>(trait)->releaseInitializer());
    // Applies to every kind and replaces what the caller held, with null if the trait had no rule.
    rule.reset(common->releaseInitializingRule());
    delete common;
}

} // namespace ZylModel
