/*
 * Computes the forces that hold motor proteins together, with one population rule for single
 * motors and one for dimers. On each run the motor rule resolves its traits, clears its old
 * markers from the site, then follows each motor's trait links to head, neck and tail, measures
 * them as MotorPart values, draws a marker, adds springs and updates the head's binding. The
 * binding is kept in a position trait of the head, where an x of -1 stands for unbound, so it
 * carries over from one run to the next. The marker list is shared by drawing, clearing, the death
 * callback and the destructor. The dimer rule keeps no such list and only adds springs between the
 * parts of its two motors.
 */
#include "model/pack/cell/MotorForceRules.h"

#include "model/behavior/BehaviorSupport.h"
#include "model/core/VisibleModel.h"
#include "model/core/ZylModelGlobals.h"
#include "model/organism/Draws.h"
#include "model/organism/IndividualImp.h"
#include "model/organism/SpeciesImp.h"
#include "model/organism/Trait.h"
#include "model/pack/cell/CellSupport.h"
#include "model/param/ScalarParameters.h"
#include "model/param/StringParameters.h"
#include "model/param/TraitParameters.h"
#include "model/site/SimulationSiteImp.h"

#include <algorithm>
#include <cmath>

namespace ZylModel {

using jovTools::jovPosition;
using jovTools::jovString;

namespace {

// Stands in for the neck's own length while the head is in the ATP state.
constexpr float kMotorCollapsedNeck = 2e-9f;
// Bounds the gap in y between head tip and filament line for binding. The test is strict: a gap of
// 5e-10 binds, a gap of exactly this size does not.
constexpr float kMotorBindingReach = 1e-9f;
// About minus a quarter turn in radians; a bound head is turned to this angle whatever its binding
// point.
constexpr float kMotorHeadAngle = -1.5708f;

// One part's centre, orientation, length and end points.
struct MotorPart
{
    // Takes a snapshot, so later changes to the individual do not show here. The length may differ
    // from the individual's own, which lets a caller measure a shortened part without changing the
    // individual. The pointer is dereferenced at once and must not be null.
    explicit MotorPart(IndividualImp *individual, float length)
        : centre(individual->getPosition()), angle(cell::orientationOf(individual)), length(length)
    {
        plus = cell::plusEnd(centre, length, angle);
        minus = cell::minusEnd(centre, length, angle);
    }
    // Measures the part at its own length; only the collapsed neck needs the other constructor.
    explicit MotorPart(IndividualImp *individual) : MotorPart(individual, cell::lengthOf(individual)) {}

    jovPosition centre;
    float angle;
    float length;
    jovPosition plus;
    jovPosition minus;
};

} // namespace

// ---- Calculate Motor Protein Elastic Forces ----

CalculateMotorProteinElasticForcesPopRule::CalculateMotorProteinElasticForcesPopRule(const jovString &ruleName,
                                                                                     const jovString &nickname,
                                                                                     VisibleModel *model,
                                                                                     SpeciesImp *species)
    : CalculateElasticForcesPopRule(ruleName, nickname, model, species)
{
    // The destructor deletes each of these parameters, so one added here needs a matching delete
    // there.
    mHeadTrait = addSpeciesTraitParameter("Head trait");
    mNeckTrait = addSpeciesTraitParameter("Neck trait");
    mTailTrait = addSpeciesTraitParameter("Tail trait");
    mCockedStateTrait = addSpeciesTraitParameter("Head cocked state trait");
    mCockedStates = addStringVectorParameter("Head cocked states");
    mRelaxedStates = addStringVectorParameter("Head relaxed states");
    mMotorSpring = addFloatParameter("Motor translational spring", false, 0.0f, 0.0f, 0.0f);
    mFixedPointSpring = addFloatParameter("Motor fixed-point translational spring", false, 0.0f, 0.0f, 0.0f);
    mHeadNeckWatchSpring = addFloatParameter("Motor head-neck watch spring", false, 0.0f, 0.0f, 0.0f);
    mFixedPointWatchSpring = addFloatParameter("Motor fixed-point watch spring", false, 0.0f, 0.0f, 0.0f);
    mMotorOwnerTraitName = addStringParameter("Motor owner trait name", jovString());
    mRandomCockedAngle = addBoolParameter("Use random direction for cocked angle?", false);
    mFilamentY = addFloatParameter("Filament y value", false, 0.0f, 0.0f, 0.0f);
    mBindingTrait = addSpeciesTraitParameter("Binding position trait");
    mHydrolysisTrait = addSpeciesTraitParameter("Hydrolysis state trait");
    mAdpPiToAdp = addFloatParameter("ADPPi-to-ADP probability", true, 0.0f, 1.0f, 0.2f);
    mAttenuationTrait = addSpeciesTraitParameter("Brownian attenuation trait");
    mNonAdpUnbindRate = addFloatParameter("Non-ADP unbind rate", true, 0.0f, 1.0f, 0.0f);
    mTimestepFactor = addFloatParameter("Timestep factor", false, 0.0f, 0.0f, 1.0f);
    mNeckHeadPointTrait = addSpeciesTraitParameter("Neck-head attach point trait");
    mNeckTailPointTrait = addSpeciesTraitParameter("Neck-tail attach point trait");
    mNeckOrientationTrait = addSpeciesTraitParameter("Neck orientation trait");
    mNeckLengthTrait = addSpeciesTraitParameter("Neck length trait");
    mMinimumRenderingTimestep = addFloatParameter("Minimum rendering timestep", true, 0.0f, 1e37f, 0.0f);
}

CalculateMotorProteinElasticForcesPopRule::~CalculateMotorProteinElasticForcesPopRule()
{
    // A marker can outlive the rule, and without this it would later notify a destroyed listener.
    // The markers themselves stay on their sites.
    for (auto &kept : mMarkers)
        kept.second->removeListener(this);
    delete mHeadTrait;
    delete mNeckTrait;
    delete mTailTrait;
    delete mCockedStateTrait;
    delete mCockedStates;
    delete mRelaxedStates;
    delete mMotorSpring;
    delete mFixedPointSpring;
    delete mHeadNeckWatchSpring;
    delete mFixedPointWatchSpring;
    delete mMotorOwnerTraitName;
    delete mRandomCockedAngle;
    delete mFilamentY;
    delete mBindingTrait;
    delete mHydrolysisTrait;
    delete mAdpPiToAdp;
    delete mAttenuationTrait;
    delete mNonAdpUnbindRate;
    delete mTimestepFactor;
    delete mNeckHeadPointTrait;
    delete mNeckTailPointTrait;
    delete mNeckOrientationTrait;
    delete mNeckLengthTrait;
    delete mMinimumRenderingTimestep;
}

// Only the entry is dropped; the dying individual is compared by address and not otherwise
// touched. Without this, removeOldMarkers would later hand a dead pointer to the site.
void CalculateMotorProteinElasticForcesPopRule::IndividualHasDied(Individual *individual)
{
    mMarkers.erase(std::remove_if(mMarkers.begin(), mMarkers.end(),
                                  [individual](const std::pair<SimulationSiteImp *, IndividualImp *> &kept) {
                                      return static_cast<Individual *>(kept.second) == individual;
                                  }),
                   mMarkers.end());
}

// Works in two passes: the site's entries first leave mMarkers, and only then are the individuals
// deleted. The list is therefore already consistent, and not being iterated, while the site does
// the deleting.
void CalculateMotorProteinElasticForcesPopRule::removeOldMarkers(SimulationSiteImp *site)
{
    mDropping.clear();
    // Entries of other sites are moved forward in place, in their old order. With entries A1, B2,
    // A3 and site A, B2 moves to the first slot, 1 and 3 go to mDropping, and the erase leaves
    // just B2.
    auto kept = mMarkers.begin();
    for (auto &entry : mMarkers) {
        if (entry.first == site)
            mDropping.push_back(entry.second);
        else
            *kept++ = entry;
    }
    mMarkers.erase(kept, mMarkers.end());
    for (IndividualImp *marker : mDropping) {
        // The rule stops listening first, as the entry is already gone and the death needs no
        // callback here.
        marker->removeListener(this);
        site->deleteIndividual(marker);
    }
    // The pointers are stale now, so none may stay in the member vector.
    mDropping.clear();
}

// Makes one marker for one neck, halfway between the two ends, and records it for removal on the
// next run. For ends (0, 0) and (3, 4) it stands at (1.5, 2) with a length of 5.
void CalculateMotorProteinElasticForcesPopRule::setNeckRenderingTraits(const jovPosition &headEnd,
                                                                        const jovPosition &tailEnd,
                                                                        SimulationSiteImp *site,
                                                                        Species *markerSpecies)
{
    // The minimum is cut to its whole part before the comparison: a setting of 2.9 already draws
    // at timestep 2. A setting of 0 draws from timestep 0 on.
    if (double(site->getTimestep()) < std::trunc(double(mMinimumRenderingTimestep->getFloat())))
        return;
    if (!markerSpecies)
        return;
    IndividualImp *marker = cell::createAt(site, markerSpecies, headEnd.getMidpointBetween(tailEnd));
    if (!marker)
        return;
    // The entry and the listener belong together: the entry lets the next run find the marker, the
    // listener removes the entry if the marker dies earlier.
    mMarkers.emplace_back(site, marker);
    marker->addListener(this);
    // Each of the four rendering traits is optional; one that is not usable on the marker species
    // is skipped and the others are still written.
    if (Trait *trait = cell::usableTrait(mNeckHeadPointTrait, markerSpecies, PositionTraitType))
        marker->setPositionTraitValue(trait, headEnd);
    if (Trait *trait = cell::usableTrait(mNeckTailPointTrait, markerSpecies, PositionTraitType))
        marker->setPositionTraitValue(trait, tailEnd);
    if (Trait *trait = cell::usableTrait(mNeckLengthTrait, markerSpecies, QuantTraitType))
        marker->setQuantTraitValue(trait, headEnd.getDistanceTo(tailEnd));
    // The angle runs from the head end toward the tail end; swapping the differences would turn it
    // by half a turn.
    if (Trait *trait = cell::usableTrait(mNeckOrientationTrait, markerSpecies, QuantTraitType))
        marker->setQuantTraitValue(trait,
                                   ZylModelGlobals::getAngleWithXAxis(tailEnd.x - headEnd.x, tailEnd.y - headEnd.y));
}

// Handles the motors one after another, each from measurements taken at the start of its own pass.
// Springs, binding and release are all worked out from that one picture.
void CalculateMotorProteinElasticForcesPopRule::doPopRule(std::vector<Individual *> &individuals,
                                                          SimulationSiteImp *site)
{
    guardPopRule([&] {
        Trait *head = cell::usableTrait(mHeadTrait, getSpecies(), IndividualTraitType);
        Trait *neck = cell::usableTrait(mNeckTrait, getSpecies(), IndividualTraitType);
        Trait *tail = cell::usableTrait(mTailTrait, getSpecies(), IndividualTraitType);
        // These three belong to the head individual, not to the motor, so only their type is
        // checked and not the rule's own species.
        Trait *binding = cell::typedTrait(mBindingTrait, PositionTraitType);
        Trait *hydrolysis = cell::typedTrait(mHydrolysisTrait, DiscreteTraitType);
        Trait *attenuation = cell::typedTrait(mAttenuationTrait, QuantTraitType);
        // Nothing has been changed yet at this point, so an incomplete setup also leaves the
        // markers of the last run standing.
        if (!site || !head || !neck || !tail || !binding || !hydrolysis || !attenuation)
            return;
        // Has to come before the loop, which adds this run's markers to the same list. It also
        // runs when no new marker will be drawn, so old ones do not linger.
        removeOldMarkers(site);
        // The marker species is looked up once per run, not per motor.
        static const jovString markerName("Marker");
        VisibleModel *model = getModel();
        Species *markerSpecies = model ? model->getSpecies(markerName) : nullptr;
        const float km = mMotorSpring->getFloat();
        const float kf = mFixedPointSpring->getFloat();
        const float kw = mFixedPointWatchSpring->getFloat();
        const float y0 = mFilamentY->getFloat();
        for (Individual *one : individuals) {
            IndividualImp *motor = behaviorIndividual(one);
            IndividualImp *h = cell::linked(motor, head);
            IndividualImp *n = cell::linked(motor, neck);
            IndividualImp *t = cell::linked(motor, tail);
            // A motor lacking any of its parts gets no marker, no springs and no change of
            // binding.
            if (!h || !n || !t)
                continue;
            const MotorPart headPart(h);
            const jovPosition &tip = headPart.plus;
            const jovPosition &base = headPart.minus;
            const jovString state = h->getDiscreteTraitValue(hydrolysis);
            // A copy taken before any change. The binding writes below do not alter it, so the
            // later tests in this pass still see the state the motor started with.
            const jovPosition bind = h->getPositionTraitValue(binding);
            const bool atp = state == cell::atpState();
            const bool adp = state == cell::adpState();
            // In the ATP state the ends are worked out from the collapsed length, which brings the
            // spring attachment points close to the neck's centre. The neck individual keeps its
            // own length.
            const MotorPart neckPart(n, atp ? kMotorCollapsedNeck : cell::lengthOf(n));
            const MotorPart tailPart(t);

            setNeckRenderingTraits(base, tailPart.plus, site, markerSpecies);
            // The condition groups as (unbound or ADP). An unbound head, or a bound one with ADP,
            // gets 0.8; a head bound in any other state gets 0.05.
            h->setQuantTraitValue(attenuation, bind.x == -1.0f || adp ? 0.8f : 0.05f);
            // The two springs form the chain of the motor: head base to the neck's plus end, then
            // the neck's minus end to the tail's plus end.
            cell::linkSpring(n, h, neckPart.centre, headPart.centre, neckPart.plus, base, km);
            cell::linkSpring(t, n, tailPart.centre, neckPart.centre, tailPart.plus, neckPart.minus, km);
            // The head binds at the point of the line level with its tip: with y0 = 0, a tip at
            // (4e-8, 5e-10) binds at (4e-8, 0). As bind still holds the old value, a head bound
            // here is neither released nor held until the next run.
            if (adp && bind.x < 0.0f && std::fabs(tip.y - y0) < kMotorBindingReach && Draws::random01() < 1.0f)
                h->setPositionTraitValue(binding, jovPosition(tip.x, y0));
            // An ADP head that was bound at the start of the pass is released with a chance of one
            // half. The draw comes last in the test, so only such heads use up a random number.
            if (adp && bind.x != -1.0f && Draws::random01() < 0.5f)
                h->setPositionTraitValue(binding, jovPosition(-1.0f, -1.0f));
            const float nonAdp = mNonAdpUnbindRate->getFloat();
            // Bound heads in any other state are released at the rate set by the parameter; at 0
            // no draw falls below it and they stay bound.
            if (!adp && bind.x != -1.0f && Draws::random01() < nonAdp)
                h->setPositionTraitValue(binding, jovPosition(-1.0f, -1.0f));
            // Goes by the state at the start of the pass, so a head released just above is still
            // held one last time. The turn works on the head's angle, the spring pulls its tip to
            // the binding point.
            if (bind.x != -1.0f) {
                cell::turnToFixedAngle(h, headPart.angle, kMotorHeadAngle, kw);
                cell::springToFixedPoint(h, headPart.centre, tip, bind, kf);
            }
        }
    });
}

// ---- Calculate Motor Dimer Elastic Forces ----

CalculateMotorDimerElasticForcesPopRule::CalculateMotorDimerElasticForcesPopRule(const jovString &ruleName,
                                                                                 const jovString &nickname,
                                                                                 VisibleModel *model,
                                                                                 SpeciesImp *species)
    : CalculateElasticForcesPopRule(ruleName, nickname, model, species)
{
    // As in the motor rule, each parameter made here has its delete in the destructor.
    mMotorATrait = addSpeciesTraitParameter("Motor A trait");
    mMotorBTrait = addSpeciesTraitParameter("Motor B trait");
    mHeadTrait = addSpeciesTraitParameter("Head trait");
    mNeckTrait = addSpeciesTraitParameter("Neck trait");
    mTailTrait = addSpeciesTraitParameter("Tail trait");
    mDimerSpring = addFloatParameter("Motor dimer translational spring", false, 0.0f, 0.0f, 0.0f);
    mNeckTorsionalSpring = addFloatParameter("Motor dimer neck torsional spring", false, 0.0f, 0.0f, 0.0f);
    mNeckAngle = addFloatParameter("Motor dimer neck angle", false, 0.0f, 0.0f, 0.0f);
    mMotorOwnerTraitName = addStringParameter("Motor owner trait name", jovString());
    mFilamentY = addFloatParameter("Filament y value", false, 0.0f, 0.0f, 0.0f);
    mBindingTrait = addSpeciesTraitParameter("Binding position trait");
}

CalculateMotorDimerElasticForcesPopRule::~CalculateMotorDimerElasticForcesPopRule()
{
    delete mMotorATrait;
    delete mMotorBTrait;
    delete mHeadTrait;
    delete mNeckTrait;
    delete mTailTrait;
    delete mDimerSpring;
    delete mNeckTorsionalSpring;
    delete mNeckAngle;
    delete mMotorOwnerTraitName;
    delete mFilamentY;
    delete mBindingTrait;
}

// Goes two links deep, from the dimer to its motors and from each motor to its neck and tail. It
// adds forces only and changes no traits itself.
void CalculateMotorDimerElasticForcesPopRule::doPopRule(std::vector<Individual *> &individuals,
                                                        SimulationSiteImp *site)
{
    guardPopRule([&] {
        Trait *motorA = cell::usableTrait(mMotorATrait, getSpecies(), IndividualTraitType);
        Trait *motorB = cell::usableTrait(mMotorBTrait, getSpecies(), IndividualTraitType);
        Trait *head = cell::usableTrait(mHeadTrait, getSpecies(), IndividualTraitType);
        Trait *neck = cell::usableTrait(mNeckTrait, getSpecies(), IndividualTraitType);
        Trait *tail = cell::usableTrait(mTailTrait, getSpecies(), IndividualTraitType);
        Trait *binding = cell::typedTrait(mBindingTrait, PositionTraitType);
        if (!site || !motorA || !motorB || !head || !neck || !tail || !binding)
            return;
        const float kd = mDimerSpring->getFloat();
        for (Individual *one : individuals) {
            IndividualImp *dimer = behaviorIndividual(one);
            IndividualImp *a = cell::linked(dimer, motorA);
            IndividualImp *b = cell::linked(dimer, motorB);
            IndividualImp *na = cell::linked(a, neck);
            IndividualImp *ta = cell::linked(a, tail);
            IndividualImp *nb = cell::linked(b, neck);
            IndividualImp *tb = cell::linked(b, tail);
            // All four parts are needed, so a dimer with one incomplete motor gets no springs at
            // all, not even between the parts it has.
            if (!na || !ta || !nb || !tb)
                continue;
            const MotorPart neckA(na);
            const MotorPart neckB(nb);
            const MotorPart tailA(ta);
            const MotorPart tailB(tb);
            // Joins the necks at their minus ends, the same ends that the motor rule ties to the
            // tails.
            cell::linkSpring(na, nb, neckA.centre, neckB.centre, neckA.minus, neckB.minus, kd);
            // The tails are joined at both ends, minus to minus and plus to plus. With one spring
            // alone they could swing apart around the joined end; the pair pulls them side by
            // side.
            cell::linkSpring(ta, tb, tailA.centre, tailB.centre, tailA.minus, tailB.minus, kd);
            cell::linkSpring(ta, tb, tailA.centre, tailB.centre, tailA.plus, tailB.plus, kd);
        }
    });
}

} // namespace ZylModel
