/*
 * Decides, for one individual at a time, whether it dies in the present step, from trait values,
 * site values, the environment or nearby individuals. A rule's doRule first resolves the engine's
 * own individual and site and answers true without a death when something it needs is missing;
 * then it compares a value or works out a chance, draws a random number where chance is involved,
 * and leaves the death itself to the shared base class. Constructors create the parameters that
 * doRule reads and destructors delete them. Getters and the survival function are bound from
 * outside and have to be in place before doRule can have an effect; checkBindings reports those
 * that are not. registerTraitDeathRules ties the classes to the kind names they are created by.
 */
#include "model/behavior/TraitDeathRules.h"

#include "model/behavior/BehaviorKind.h"
#include "model/behavior/BehaviorSupport.h"
#include "model/core/Environment.h"
#include "model/core/Species.h"
#include "model/core/ZylModelGlobals.h"
#include "model/organism/Draws.h"
#include "model/organism/Trait.h"
#include "model/param/DoubleVectorParameter.h"
#include "model/param/ObjectParameters.h"
#include "model/param/ScalarParameters.h"
#include "model/param/StringParameters.h"
#include "model/param/TraitParameters.h"
#include "model/site/ModelSiteImp.h"

#include "jovTools/calc/jovFunction.h"
#include "jovTools/calc/jovFunctionFloatValue.h"

#include <cmath>

namespace ZylModel {

using jovTools::jovPosition;
using jovTools::jovString;

namespace {

// The discrete environment of the parameter, or null when it is unset or
// quantitative.
DiscreteEnvironment *traitDeathDiscreteEnvironment(EnvironmentParameter *parameter)
{
    // The null test has to come before the type test, since the type is asked of the environment
    // itself.
    Environment *environment = parameter->getEnvironment();
    if (!environment || environment->getEnvVariableType() != DiscreteVariable)
        return nullptr;
    // The cast is checked, so an environment that reports the discrete type but is of another
    // class also gives null, and the callers treat that like an unset parameter.
    return dynamic_cast<DiscreteEnvironment *>(environment);
}

// True when the environment's state at the individual's exact position is in the list. Site,
// environment and individual are used without a test, so both callers check them first.
bool traitDeathStateUnder(SimulationSiteImp *site, DiscreteEnvironment *environment, IndividualImp *individual,
                          const std::vector<jovString> &states)
{
    const jovPosition &p = individual->position();
    return ZylModelGlobals::stringInVector(site->getDiscreteEnvironmentValueAtPoint(environment, p.x, p.y), states);
}

// The quantitative trait of the parameter, or null.
Trait *traitDeathQuantTrait(SpeciesTraitParameter *parameter)
{
    Trait *trait = parameter->getTrait();
    // The null test is part of the condition, so an unset trait and a trait of another type both
    // come out as null and callers need only one check.
    return trait && trait->getTraitType() == QuantTraitType ? trait : nullptr;
}

} // namespace

// ---- discrete trait ----

ChanceDeathDiscreteTraitBehRule::ChanceDeathDiscreteTraitBehRule(const jovString &ruleName, const jovString &nickname,
                                                                 VisibleModel *model, SpeciesImp *species)
    : DeathRule(ruleName, nickname, model, species)
{
    mProbability = addFloatParameter("Probability of death", true, 0.0f, 1.0f, 0.0f);
    mTrait = addSpeciesTraitParameter("Discrete trait");
    mStates = addStringVectorParameter("Allowed trait states");
}

// The parameters made in the constructor belong to this object, so a parameter added there needs
// its delete here.
ChanceDeathDiscreteTraitBehRule::~ChanceDeathDiscreteTraitBehRule()
{
    delete mProbability;
    delete mTrait;
    delete mStates;
}

// Filters by state first and leaves the random draw to last, so an individual whose state is not
// listed uses up no random number. Moving the draw up would change the sequence that later rules
// see.
bool ChanceDeathDiscreteTraitBehRule::doRule(Individual *individual, SimulationSite *site)
{
    IndividualImp *self = behaviorIndividual(individual);
    SimulationSiteImp *here = behaviorSite(site);
    Trait *trait = mTrait->getTrait();
    // A trait parameter without a species counts as unset. The type is tested here because the
    // next read asks for a discrete value.
    if (!self || !here || !mTrait->getSpecies() || !trait || trait->getTraitType() != DiscreteTraitType)
        return true;
    if (!ZylModelGlobals::stringInVector(self->getDiscreteTraitValue(trait), mStates->getStrings()))
        return true;
    // With a probability of 0.25 a draw of 0.2 kills and a draw of 0.3 does not.
    if (Draws::random01() <= mProbability->getFloat())
        return dies(self, here);
    return true;
}

// ---- quantitative trait ----

ChanceDeathQuantTraitBehRule::ChanceDeathQuantTraitBehRule(const jovString &ruleName, const jovString &nickname,
                                                           VisibleModel *model, SpeciesImp *species)
    : DeathRule(ruleName, nickname, model, species)
{
    mTrait = addSpeciesTraitParameter("Trait");
    mSlope = addFloatParameter("Slope", false, 0.0f, 0.0f, 0.0f);
    mIntercept = addFloatParameter("Intercept", false, 0.0f, 0.0f, 0.0f);
    mUseRange = addBoolParameter("Use range", false);
    mMin = addFloatParameter("Min trait value", false, 0.0f, 0.0f, 0.0f);
    mMax = addFloatParameter("Max trait value", false, 0.0f, 0.0f, 0.0f);
}

ChanceDeathQuantTraitBehRule::~ChanceDeathQuantTraitBehRule()
{
    delete mTrait;
    delete mSlope;
    delete mIntercept;
    delete mUseRange;
    delete mMin;
    delete mMax;
}

// Turns the trait value into a chance along a straight line. The optional range only decides
// whether the rule applies; it does not clip the value.
bool ChanceDeathQuantTraitBehRule::doRule(Individual *individual, SimulationSite *site)
{
    IndividualImp *self = behaviorIndividual(individual);
    SimulationSiteImp *here = behaviorSite(site);
    Trait *trait = traitDeathQuantTrait(mTrait);
    if (!self || !here || !mTrait->getSpecies() || !trait)
        return true;
    const float x = self->getQuantTraitValue(trait);
    // Both ends belong to the range: with 2 and 5 as limits, 2 and 5 go on to the draw while 1.9
    // and 5.1 leave here.
    if (mUseRange->getBool() && (x < mMin->getFloat() || x > mMax->getFloat()))
        return true;
    // With slope 0.1, intercept 0.05 and a value of 3 the chance is 0.35. The result is not
    // clamped to 0..1, so steep slopes can give a chance above 1 or below 0.
    const float p = x * mSlope->getFloat() + mIntercept->getFloat();
    if (Draws::random01() <= p)
        return dies(self, here);
    return true;
}

// ---- thresholds ----

TraitThresholdDeathBehRule::TraitThresholdDeathBehRule(const jovString &ruleName, const jovString &nickname,
                                                       VisibleModel *model, SpeciesImp *species)
    : DeathRule(ruleName, nickname, model, species)
{
    mTrait = addSpeciesTraitParameter("Death trait");
    mValue = addFloatParameter("Trait value", false, 0.0f, 0.0f, 0.0f);
    mAbove = addBoolParameter("Above Max?", true);
}

TraitThresholdDeathBehRule::~TraitThresholdDeathBehRule()
{
    delete mTrait;
    delete mValue;
    delete mAbove;
}

// Inline: both threshold rules below run it for every individual.
inline bool TraitThresholdDeathBehRule::pastThreshold(IndividualImp *individual) const
{
    // Without a quantitative trait there is no value to compare: an unset
    // trait would read as 1e37 and kill every individual.
    Trait *trait = traitDeathQuantTrait(mTrait);
    if (!trait)
        return false;
    // The trait is known to be quantitative here, but the individual is used untested, so callers
    // must pass one that is not null.
    const float x = individual->getQuantTraitValue(trait);
    // A value equal to the threshold counts as past it in both directions: with 5 as the limit, 5
    // dies whether the flag is set or not. The same comparison is written out in doRule and the
    // two must stay alike.
    return mAbove->getBool() ? x >= mValue->getFloat() : x <= mValue->getFloat();
}

// Quick path for the common case, with doRuleInGeneral as the fallback for everything else. Both
// must reach the same decision for the same individual, so a change to the comparison or to what
// counts as a usable trait belongs in both.
bool TraitThresholdDeathBehRule::doRule(Individual *individual, SimulationSite *site)
{
    // The usual case: the engine's own individual and number trait class,
    // the value read in place where the trait's hint finds it; only a death
    // needs the site and the guard.
    Trait *trait = mTrait->getTrait();
    // The null tests come first because typeid of a dereferenced null pointer throws. Comparing
    // the type objects asks for the exact class, so a subclass, which may override how it reads
    // its values, goes the general way; it also makes the static casts below valid.
    if (individual && trait && &typeid(*individual) == &typeid(IndividualImp) &&
        &typeid(*trait) == &typeid(QuantTraitImp)) {
        // A null result means the hint did not find the slot, not that the trait has no value, so
        // control falls through to the general read instead of answering here.
        if (const TraitValue *held = static_cast<IndividualImp *>(individual)->hintedQuantSlot(trait)) {
            const float x = held->quant();
            // Written as a negated test so that a NaN value, for which both comparisons are false,
            // leaves the individual alive, as in pastThreshold.
            if (!(mAbove->getBool() ? x >= mValue->getFloat() : x <= mValue->getFloat()))
                return true;
            // The site is handed on as it came, unresolved, since survivors return before it is
            // needed.
            return diesAtSite(static_cast<IndividualImp *>(individual), site);
        }
    }
    return doRuleInGeneral(individual, site);
}

// TraitThresholdProbDeathBehRule inherits this override but has a doRule of its own, so a change
// here must be checked against objects of that class too.
BehaviorRule::OwnClassStep TraitThresholdDeathBehRule::ownClassStep() const
{
    return ownClassStepOf(this, &ownClassDoRule<TraitThresholdDeathBehRule>);
}

bool TraitThresholdDeathBehRule::doRuleInGeneral(Individual *individual, SimulationSite *site)
{
    // A return inside the lambda ends only the lambda; its answer goes back through guardRule. The
    // captures are references to this call's arguments, so the lambda must not be kept beyond the
    // call.
    return guardRule([&] {
        IndividualImp *self = behaviorIndividual(individual);
        SimulationSiteImp *here = behaviorSite(site);
        if (!self || !here || !pastThreshold(self))
            return true;
        return dies(self, here);
    });
}

TraitThresholdProbDeathBehRule::TraitThresholdProbDeathBehRule(const jovString &ruleName, const jovString &nickname,
                                                               VisibleModel *model, SpeciesImp *species)
    : TraitThresholdDeathBehRule(ruleName, nickname, model, species)
{
    // The trait, threshold and direction are created by the base constructor, which has already
    // run.
    mProbability = addFloatParameter("Probability of death", true, 0.0f, 1.0f, 0.0f);
}

TraitThresholdProbDeathBehRule::~TraitThresholdProbDeathBehRule()
{
    // Only the parameter added here is deleted; the base destructor runs afterwards and deletes
    // the other three.
    delete mProbability;
}

// Replaces the base class's doRule entirely, quick path included, and shares only pastThreshold
// with it. The draw is made only for individuals past the threshold.
bool TraitThresholdProbDeathBehRule::doRule(Individual *individual, SimulationSite *site)
{
    return guardRule([&] {
        IndividualImp *self = behaviorIndividual(individual);
        SimulationSiteImp *here = behaviorSite(site);
        if (!self || !here || !pastThreshold(self))
            return true;
        // The comparison is strict, so a probability of 0 kills no one, even on a draw of exactly
        // 0.
        if (Draws::random01() < mProbability->getFloat())
            return dies(self, here);
        return true;
    });
}

// ---- site trait ----

SiteTraitDepDeathBehRule::SiteTraitDepDeathBehRule(const jovString &ruleName, const jovString &nickname,
                                                   VisibleModel *model, SpeciesImp *species)
    : DeathRule(ruleName, nickname, model, species)
{
    mTrait = addSiteTraitParameter("Death trait");
    mTraitName = addStringParameter("Death trait name", jovString());
    mValueA = addFloatParameter("Trait value A", false, 0.0f, 0.0f, 0.0f);
    mChanceA = addFloatParameter("Value A chance death", false, 0.0f, 0.0f, 0.0f);
    mValueB = addFloatParameter("Trait value B", false, 0.0f, 0.0f, 0.0f);
    mChanceB = addFloatParameter("Value B chance death", false, 0.0f, 0.0f, 0.0f);
    mReplacement = addSpeciesParameter("Species");
}

SiteTraitDepDeathBehRule::~SiteTraitDepDeathBehRule()
{
    delete mTrait;
    delete mTraitName;
    delete mValueA;
    delete mChanceA;
    delete mValueB;
    delete mChanceB;
    delete mReplacement;
}

// Finds the site trait, reads its value, places it on the line through the two given points and
// draws against the result. The individual's own traits play no part.
bool SiteTraitDepDeathBehRule::doRule(Individual *individual, SimulationSite *site)
{
    return guardRule([&] {
        IndividualImp *self = behaviorIndividual(individual);
        SimulationSiteImp *here = behaviorSite(site);
        if (!self || !here)
            return true;
        // The trait parameter wins over the name; the name is looked up only when the parameter
        // gives no trait, and then again on every run.
        Trait *trait = mTrait->getTrait();
        if (!trait) {
            // A named trait the site does not have gives no value (1e37
            // would kill every individual).
            const jovString &name = mTraitName->getString();
            ModelSiteImp *modelSite = here->getModelSiteImp();
            trait = (!name.IsEmpty() && modelSite) ? modelSite->getTrait(name) : nullptr;
            if (!trait)
                return true;
        }
        const float v = here->getQuantTraitValue(trait);
        const float valueA = mValueA->getFloat();
        const float chanceA = mChanceA->getFloat();
        // With A = 10 at chance 0.1 and B = 20 at chance 0.5, a value of 15 gives 0.1 + 5 x 0.4 /
        // 10 = 0.3. The line goes on beyond both points: a value of 30 gives 0.9. The two trait
        // values have to differ for the line to have a slope.
        const float p =
            chanceA + (v - valueA) * (mChanceB->getFloat() - chanceA) / (mValueB->getFloat() - valueA);
        // Negating the test sends a NaN chance to the survivors' side.
        if (!(Draws::random01() < p))
            return true;
        if (Species *replacement = mReplacement->getSpecies()) {
            // The position is copied, and the newcomer is created while the dying individual still
            // exists, so its place can still be read.
            jovPosition place = self->position();
            here->createIndividual(replacement, place, EitherGender, false);
        }
        return dies(self, here);
    });
}

// ---- discrete environment ----

ChanceDeathInDiscreteEnvBehRule::ChanceDeathInDiscreteEnvBehRule(const jovString &ruleName, const jovString &nickname,
                                                                 VisibleModel *model, SpeciesImp *species)
    : DeathRule(ruleName, nickname, model, species)
{
    mProbability = addFloatParameter("Probability of death", true, 0.0f, 1.0f, 0.0f);
    mEnvironment = addEnvironmentParameter("Environment");
    mStates = addStringVectorParameter("Death states");
}

ChanceDeathInDiscreteEnvBehRule::~ChanceDeathInDiscreteEnvBehRule()
{
    delete mProbability;
    delete mEnvironment;
    delete mStates;
}

// Checks the environment before the state lookup, which relies on it, and draws only when the
// state under the individual is listed.
bool ChanceDeathInDiscreteEnvBehRule::doRule(Individual *individual, SimulationSite *site)
{
    IndividualImp *self = behaviorIndividual(individual);
    SimulationSiteImp *here = behaviorSite(site);
    DiscreteEnvironment *environment = traitDeathDiscreteEnvironment(mEnvironment);
    if (!self || !here || !environment)
        return true;
    if (!traitDeathStateUnder(here, environment, self, mStates->getStrings()))
        return true;
    if (Draws::random01() <= mProbability->getFloat())
        return dies(self, here);
    return true;
}

// ---- environment, trait and neighbours ----

EnvDependTraitDeathBehRule::EnvDependTraitDeathBehRule(const jovString &ruleName, const jovString &nickname,
                                                       VisibleModel *model, SpeciesImp *species)
    : DeathRule(ruleName, nickname, model, species)
{
    mTrait = addSpeciesTraitParameter("Trait");
    mStrength = addFloatParameter("Selection strength", false, 0.0f, 0.0f, 0.0f);
    mOptima = addDoubleVectorParameter("Optimal values", false, 0.0, 0.0, 0);
    mEnvironment = addEnvironmentParameter("Environment");
    mStates = addStringVectorParameter("Death states");
    mScale = addFloatParameter("Neighbor scale factor", false, 0.0f, 0.0f, 1.0f);
    // The list holds the address of this object's own mReference, so doRule need only update that
    // member. A copy of the object would still point at the original's position.
    mReferences.assign(1, &mReference);
}

EnvDependTraitDeathBehRule::~EnvDependTraitDeathBehRule()
{
    delete mTrait;
    delete mStrength;
    delete mOptima;
    delete mEnvironment;
    delete mStates;
    delete mScale;
}

// A getter of the wrong class or info type is refused and the earlier binding stays. A null getter
// ends up in the same branch, because the failed cast stops the test before getInfoType is called.
// Without an error list the refusal is silent.
void EnvDependTraitDeathBehRule::setInfoGetter(const jovString &useName, InfoGetter *getter,
                                               std::vector<jovString> *errors)
{
    if (useName == "Neighbor getter") {
        auto *individuals = dynamic_cast<IndividualGetter *>(getter);
        if (individuals && getter->getInfoType() == IndividualInfo)
            mNeighbors = individuals;
        else if (errors)
            errors->push_back("Neighbor getter for a death behavior rule was not the right kind of info getter");
        return;
    }
    if (errors)
        errors->push_back("Unrecognized name '" + useName + "' for the info getter in a death behavior rule");
}

// The holder is new on each call and is not kept here, so the caller has to free it. An unbound
// role is still listed, with a null getter.
InfoGetterUseNameVecHolder *EnvDependTraitDeathBehRule::getInfoGetters()
{
    auto *holder = new InfoGetterUseNameVecHolder;
    holder->add("Neighbor getter", mNeighbors);
    return holder;
}

void EnvDependTraitDeathBehRule::checkBindings(std::vector<jovString> *errors)
{
    if (!mNeighbors)
        reportUnboundRole("Neighbor getter", errors);
}

// For optima 1 and 5, x = 4 gives optimum 5 with d = 1; x = 3 is 2 away from both and keeps 1,
// since only a strictly smaller distance replaces the earlier one. When no distance is below the
// starting 1e37, as with a NaN x, optimum stays 0, so d tells whether anything was found.
void EnvDependTraitDeathBehRule::nearestOptimum(const std::vector<double> &optima, float x, double &optimum, float &d)
{
    d = 1e37f;
    optimum = 0.0;
    for (double candidate : optima) {
        const float difference = float(std::fabs(candidate - double(x)));
        if (difference < d) {
            d = difference;
            optimum = candidate;
        }
    }
}

// Gives the individual up to two separate chances to die: one from its own distance to the nearest
// optimum, then one from the number of neighbours closer to that same optimum. The cheap checks
// come before the neighbour search.
bool EnvDependTraitDeathBehRule::doRule(Individual *individual, SimulationSite *site)
{
    IndividualImp *self = behaviorIndividual(individual);
    SimulationSiteImp *here = behaviorSite(site);
    DiscreteEnvironment *environment = traitDeathDiscreteEnvironment(mEnvironment);
    if (!self || !here || !environment || !mNeighbors)
        return true;
    if (!traitDeathStateUnder(here, environment, self, mStates->getStrings()))
        return true;
    Trait *trait = mTrait->getTrait();
    if (!trait)
        return true;
    const float x = self->getQuantTraitValue(trait);
    const std::vector<double> &optima = mOptima->getNumbers();
    const float s = mStrength->getFloat();
    // At a strength of 0 both chances below would be 0, and a negative one would make the
    // selection chance negative, so such strengths end the rule before the search and the draws.
    if (optima.empty() || s < 1e-7f)
        return true;

    // Must be set before the search, which sees the position through the pointer in mReferences;
    // otherwise it would search around the individual handled before.
    mReference = self->position();
    const std::vector<Individual *> &neighbors = mNeighbors->foundIndividuals(here, mReferences, self);

    double optimum = 0.0;
    float d = 1e37f;
    nearestOptimum(optima, x, optimum, d);
    int nearer = 0;
    for (Individual *neighbor : neighbors) {
        // Neighbours are measured against the optimum chosen for this individual, not against
        // their own nearest one. Null entries are skipped.
        if (neighbor && std::fabs(double(neighbor->getQuantTraitValue(trait)) - optimum) < double(d))
            ++nearer;
    }

    const float r1 = Draws::random01();
    // The chance grows with the squared distance: d = 1 and strength 0.5 give 1 - exp(-0.5), about
    // 0.39, while d = 0 gives 0.
    const float selection = float(1.0 - std::exp(-double(d * d * s)));
    if (r1 <= selection)
        return dies(self, here);
    const float k = mScale->getFloat();
    const float c = float(nearer);
    // A second, independent number, drawn only by individuals that survived selection. Reusing r1
    // would tie the two chances together, since r1 is already known to lie above the selection
    // chance.
    const float r2 = Draws::random01();
    // The count enters squared: strength 0.5, scale 1 and two nearer neighbours give 1 - exp(-2),
    // about 0.86; with none nearer the chance is 0.
    const float crowding = float(1.0 - std::exp(-double(s * k * c * c)));
    if (r2 <= crowding)
        return dies(self, here);
    return true;
}

// ---- proximity ----

ProximityToIndivDeathBehRule::ProximityToIndivDeathBehRule(const jovString &ruleName, const jovString &nickname,
                                                           VisibleModel *model, SpeciesImp *species)
    : DeathRule(ruleName, nickname, model, species)
{
    mMaximum = addFloatParameter("Maximum death probability", true, 0.0f, 1.0f, 0.0f);
    mRadius = addFloatParameter("Death zone radius", true, 0.0f, 1e37f, 1.0f);
    mFactor = addFloatParameter("Death trait factor", false, 0.0f, 0.0f, 1.0f);
    mTrait = addSpeciesTraitParameter("Death trait");
    // Points at this object's own mReference, which doRule refreshes before it asks the getter.
    mReferences.assign(1, &mReference);
}

ProximityToIndivDeathBehRule::~ProximityToIndivDeathBehRule()
{
    delete mMaximum;
    delete mRadius;
    delete mFactor;
    delete mTrait;
}

// Binds only a getter that is an IndividualGetter and also reports individual info. Anything else,
// null included, leaves mKiller as it was and is reported if there is an error list.
void ProximityToIndivDeathBehRule::setInfoGetter(const jovString &useName, InfoGetter *getter,
                                                 std::vector<jovString> *errors)
{
    if (useName == "Killer getter") {
        auto *individuals = dynamic_cast<IndividualGetter *>(getter);
        if (individuals && getter->getInfoType() == IndividualInfo)
            mKiller = individuals;
        else if (errors)
            errors->push_back("Killer getter for a death behavior rule was not the right kind of info getter");
        return;
    }
    if (errors)
        errors->push_back("Unrecognized name '" + useName + "' for the info getter in a death behavior rule");
}

// The caller owns the returned holder; the getter in it may be null when the role is unbound.
InfoGetterUseNameVecHolder *ProximityToIndivDeathBehRule::getInfoGetters()
{
    auto *holder = new InfoGetterUseNameVecHolder;
    holder->add("Killer getter", mKiller);
    return holder;
}

void ProximityToIndivDeathBehRule::checkBindings(std::vector<jovString> *errors)
{
    if (!mKiller)
        reportUnboundRole("Killer getter", errors);
}

// Asks the getter for one individual, measures the distance to it and lets the chance fall in a
// straight line from the maximum at distance 0 to nothing at the edge of the zone.
bool ProximityToIndivDeathBehRule::doRule(Individual *individual, SimulationSite *site)
{
    IndividualImp *self = behaviorIndividual(individual);
    SimulationSiteImp *here = behaviorSite(site);
    if (!self || !here || !mKiller)
        return true;
    // Refreshes the position that mReferences points to, so the getter looks around the present
    // individual.
    mReference = self->position();
    Individual *killer = mKiller->retrieveOneIndividual(here, mReferences, self);
    if (!killer)
        return true;
    const float dist = killer->getPosition().getDistanceTo(self->position());
    float radius = mRadius->getFloat();
    Trait *trait = mTrait->getTrait();
    // The trait is read from the killer, not from the individual at risk, so it applies only when
    // the killer is of the trait's species. It can shrink the zone but not widen it: with radius
    // 10 and factor 2, a value of 3 gives 6, and a value of 8 leaves 10.
    if (mTrait->getSpecies() && mTrait->getSpecies() == killer->getSpecies() && trait &&
        trait->getTraitType() == QuantTraitType)
        radius = std::min(radius, killer->getQuantTraitValue(trait) * mFactor->getFloat());
    // With radius 10, distance 4 and maximum 0.8 the chance is 0.6 x 0.8 = 0.48. The test for 0
    // guards the division, and a zone made negative by the trait fails the comparison with the
    // distance, giving 0.
    const float p = (radius != 0.0f && radius > dist) ? (1.0f - dist / radius) * mMaximum->getFloat() : 0.0f;
    if (Draws::random01() <= p)
        return dies(self, here);
    return true;
}

// ---- survival curve ----

SurvivalFunctionDeathBehRule::SurvivalFunctionDeathBehRule(const jovString &ruleName, const jovString &nickname,
                                                           VisibleModel *model, SpeciesImp *species)
    : DeathRule(ruleName, nickname, model, species)
{
    mSiteTrait = addSiteTraitParameter("Site trait");
    mSiteTraitName = addStringParameter("Site trait name", jovString());
    mTrait = addSpeciesTraitParameter("Trait");
    mConstant = addFloatParameter("Constant", false, 0.0f, 0.0f, 100.0f);
}

SurvivalFunctionDeathBehRule::~SurvivalFunctionDeathBehRule()
{
    delete mSiteTrait;
    delete mSiteTraitName;
    delete mTrait;
    delete mConstant;
}

// The base class handles the call first, whatever the name. A null function or another use name
// leaves the earlier binding in place.
void SurvivalFunctionDeathBehRule::setFunction(const jovString &useName, jovTools::jovFunction *function,
                                               std::vector<jovString> *errors)
{
    BehaviorRule::setFunction(useName, function, errors);
    if (useName == "Survival function" && function) {
        // The function and its role are set together, because the role is taken from this very
        // function; replacing one alone would write x into a function that is not the one
        // evaluated.
        mSurvival = function;
        // Found once here, so a step sets x without a lookup by name.
        mXRole = function->getRoleValue("x");
    }
}

void SurvivalFunctionDeathBehRule::checkBindings(std::vector<jovString> *errors)
{
    if (!mSurvival)
        reportUnboundRole("Survival function", errors);
}

// Picks x, writes it into the bound function, evaluates the function and compares the result with
// a draw. The function object is shared by all runs of this rule, so x must be written anew for
// each individual.
bool SurvivalFunctionDeathBehRule::doRule(Individual *individual, SimulationSite *site)
{
    return guardRule([&] {
        IndividualImp *self = behaviorIndividual(individual);
        SimulationSiteImp *here = behaviorSite(site);
        if (!self || !here || !mSurvival)
            return true;
        // The constant is only the fallback. The first source present replaces it: the site trait,
        // then the site trait name if not empty, then the individual's own trait.
        float x = mConstant->getFloat();
        if (Trait *siteTrait = mSiteTrait->getTrait()) {
            x = here->getQuantTraitValue(siteTrait);
        } else if (!mSiteTraitName->getString().IsEmpty()) {
            x = here->getQuantTraitValue(mSiteTraitName->getString());
        } else if (Trait *trait = mTrait->getTrait()) {
            x = self->getQuantTraitValue(trait);
        }
        // A function without an "x" role is read as it stands.
        if (auto *role = dynamic_cast<jovTools::jovFunctionFloatValue *>(mXRole)) {
            // The typed role takes the float directly; another kind of value goes through the
            // general setter below, which is told by a word what the pointer refers to.
            role->setFloat(x);
        } else if (mXRole) {
            // Static, so the word is built once, at first use, and not for each individual.
            static const jovString floatWord("float");
            mXRole->setValue(&x, floatWord);
        }
        // Has to come after x is written and before the result is read, so that the function is
        // worked out for this individual's x and not answered from an earlier result.
        mSurvival->setDirty(true);
        const float survival = mSurvival->currentFloat();
        // The function gives the chance to live, so the test runs the other way from the rules
        // above: at 0.9 a draw of 0.95 kills and a draw of 0.5 does not.
        if (Draws::random01() > survival)
            return dies(self, here);
        return true;
    });
}

// ---- kinds ----

void registerTraitDeathRules()
{
    // The text is the name the class is registered under, so changing one breaks whatever asks for
    // that kind by its old name. A new rule class in this group needs a line here to be available
    // by name.
    addBehaviorKind<ChanceDeathDiscreteTraitBehRule>("Probabilistic Death by Discrete Trait");
    addBehaviorKind<ChanceDeathQuantTraitBehRule>("Probabilistic Death by Quantitative Trait");
    addBehaviorKind<TraitThresholdDeathBehRule>("Trait Threshold Death");
    addBehaviorKind<TraitThresholdProbDeathBehRule>("Trait Threshold Probabilistic Death");
    addBehaviorKind<SiteTraitDepDeathBehRule>("Site Trait Dependent Death");
    addBehaviorKind<ChanceDeathInDiscreteEnvBehRule>("Chance Death in Discrete Environment");
    addBehaviorKind<EnvDependTraitDeathBehRule>("Environment Dependent Trait Death");
    addBehaviorKind<ProximityToIndivDeathBehRule>("Proximity to Individual Death Chance");
    addBehaviorKind<SurvivalFunctionDeathBehRule>("Survival Function");
}

} // namespace ZylModel
