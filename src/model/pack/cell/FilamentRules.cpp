/*
 * Grows, shrinks, caps, branches and breaks filaments built from subunits that are joined by plus,
 * minus and branch links. A step handles one subunit: the growing rule first treats an open minus
 * end, then lets capping, clearance and capture stop the step, and only then treats an open plus
 * end and branching. Chances are rates divided by the timestep factor and compared with a random
 * draw. Both rules answer false once the subunit they were called for has been removed and true
 * otherwise, so links have to be cut before the deletion.
 */
#include "model/pack/cell/FilamentRules.h"

#include "model/behavior/BehaviorSupport.h"
#include "model/organism/Draws.h"
#include "model/organism/IndividualImp.h"
#include "model/organism/Trait.h"
#include "model/pack/cell/CellSupport.h"
#include "model/param/ScalarParameters.h"
#include "model/param/StringParameters.h"
#include "model/param/TraitParameters.h"
#include "model/rule/InfoGetter.h"
#include "model/site/SimulationSiteImp.h"

#include "jovTools/spatial/jovRect.h"

#include <cmath>

namespace ZylModel {

using jovTools::jovPosition;
using jovTools::jovString;

namespace {

// The turn of a new subunit's offset and the sideways nudge that keeps two
// subunits from sharing a centre.
constexpr double kFilamentHelixTurn = 0.2416609674692154;
constexpr double kFilamentNudge = 1e-9;
// In radians, about 70 degrees; doRule adds it to or subtracts it from the parent's orientation.
constexpr float kFilamentBranchAngle = 1.2217305f;

// Holds the point for getter queries. Having one per thread keeps parallel steps from overwriting
// each other's point and avoids building a new one for each query.
thread_local ReferencePoint tFilamentPoint;

float filamentDistance(const jovPosition &a, const jovPosition &b)
{
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    return std::sqrt(dx * dx + dy * dy);
}

} // namespace

// ---- Grow Filament ----

GrowFilamentBehRule::GrowFilamentBehRule(const jovString &ruleName, const jovString &nickname, VisibleModel *model,
                                         SpeciesImp *species)
    : DeathRule(ruleName, nickname, model, species)
{
    mTimestepFactor = addFloatParameter("Timestep factor", false, 0.0f, 0.0f, 1.0f);
    mPlusOnRate = addFloatParameter("Plus on rate", true, 0.0f, 1e37f, 0.0f);
    mPlusOffRate = addFloatParameter("Plus off rate", true, 0.0f, 1e37f, 0.0f);
    mMinusOnRate = addFloatParameter("Minus on rate", true, 0.0f, 1e37f, 0.0f);
    mMinusOffRate = addFloatParameter("Minus off rate", true, 0.0f, 1e37f, 0.0f);
    mCatastrophicTimestep = addFloatParameter("Catastrophic depolymerization timestep", false, 0.0f, 0.0f, -1.0f);
    mDepolyTrait = addSpeciesTraitParameter("Plus-end depolymerization trait");
    mDepolyState = addStringParameter("Plus-end depolymerization trait state", jovString());
    mDepolyRate = addFloatParameter("Plus-end depolymerization rate", true, 0.0f, 1e37f, 0.0f);
    mConcentration = addSiteTraitParameter("Concentration site trait");
    mPlusTrait = addSpeciesTraitParameter("Plus neighbor trait");
    mMinusTrait = addSpeciesTraitParameter("Minus neighbor trait");
    mBranchTrait = addSpeciesTraitParameter("Branch neighbor trait");
    mOrientationTrait = addSpeciesTraitParameter("Orientation trait");
    mOffsetTrait = addSpeciesTraitParameter("Offset trait");
    mMonomerOffset = addFloatParameter("Monomer offset", false, 0.0f, 0.0f, 0.0f);
    mCappingTrait = addSpeciesTraitParameter("Capping state trait");
    mCappedState = addStringParameter("Capped state", jovString("Capped"));
    mCappingRate = addFloatParameter("Capping rate", true, 0.0f, 1e37f, 0.01f);
    mCappingConcentration = addSiteTraitParameter("Capping protein concentration site trait");
    mCapDecay = addFloatParameter("Cap distance decay", false, 0.0f, 0.0f, 0.0f);
    mBranchingRate = addFloatParameter("Branching rate", false, 0.0f, 0.0f, 0.0f);
    mBranchingConcentration = addSiteTraitParameter("Branching protein concentration site trait");
    mBranchDecay = addFloatParameter("Branch distance decay", true, 0.0f, 1e37f, 0.01f);
    mBranchingBuffer = addIntParameter("Branching buffer", true, 0, 32767, 2);
    mClearanceTrait = addSpeciesTraitParameter("Clearance trait");
    mMinimumClearance = addFloatParameter("Minimum clearance", true, 0.0f, 1e37f, 0.0f);
    mCaptureTrait = addSpeciesTraitParameter("Capture trait");
    mCaptureState = addStringParameter("Capture state", jovString("Captured"));
}

GrowFilamentBehRule::~GrowFilamentBehRule()
{
    // Only the parameters are deleted. The getters bound through setInfoGetter are left alone, so
    // this rule must not be taken as their owner.
    delete mTimestepFactor;
    delete mPlusOnRate;
    delete mPlusOffRate;
    delete mMinusOnRate;
    delete mMinusOffRate;
    delete mCatastrophicTimestep;
    delete mDepolyTrait;
    delete mDepolyState;
    delete mDepolyRate;
    delete mConcentration;
    delete mPlusTrait;
    delete mMinusTrait;
    delete mBranchTrait;
    delete mOrientationTrait;
    delete mOffsetTrait;
    delete mMonomerOffset;
    delete mCappingTrait;
    delete mCappedState;
    delete mCappingRate;
    delete mCappingConcentration;
    delete mCapDecay;
    delete mBranchingRate;
    delete mBranchingConcentration;
    delete mBranchDecay;
    delete mBranchingBuffer;
    delete mClearanceTrait;
    delete mMinimumClearance;
    delete mCaptureTrait;
    delete mCaptureState;
}

void GrowFilamentBehRule::setInfoGetter(const jovString &useName, InfoGetter *getter, std::vector<jovString> *errors)
{
    // Points at the member that belongs to the name, so one bind call below serves all three
    // getters. An unknown name changes no member, and it is reported only if the caller passed an
    // error list.
    IndividualGetter **slot = nullptr;
    if (useName == "Branch activator getter")
        slot = &mBranchActivator;
    else if (useName == "Capping suppressing getter")
        slot = &mCapSuppressor;
    else if (useName == "Plus-end capture target getter")
        slot = &mCaptureTarget;
    if (!slot) {
        if (errors)
            errors->push_back("Unrecognized name '" + useName + "' for the info getter in Grow Filament rule");
        return;
    }
    if (!bindIndividualGetter(getter, *slot) && errors)
        errors->push_back("Getter for Grow Filament rule was not the right kind of info getter");
}

InfoGetterUseNameVecHolder *GrowFilamentBehRule::getInfoGetters()
{
    // The rule keeps no pointer to the holder, so releasing it falls to the caller. The names must
    // stay the same as those setInfoGetter accepts, or a getter written out could not be bound
    // again.
    auto *holder = new InfoGetterUseNameVecHolder;
    holder->add("Branch activator getter", mBranchActivator);
    holder->add("Capping suppressing getter", mCapSuppressor);
    holder->add("Plus-end capture target getter", mCaptureTarget);
    return holder;
}

// An unusable parameter counts as concentration 0, which removes the on rate from the balance and
// leaves the off rate alone.
float GrowFilamentBehRule::getConcentration(SimulationSiteImp *site) const
{
    float value = 0.0f;
    return cell::siteTraitValue(mConcentration, site, value) ? value : 0.0f;
}

// More than a query: it can cap the subunit during the call. A subunit already capped answers true
// wherever it sits, but a new cap is drawn only at an open plus end and with a positive rate. The
// subunit must not be null, and doRule has already checked the plus trait that is read here
// without a test.
bool GrowFilamentBehRule::isCapped(IndividualImp *subunit, SimulationSiteImp *site, float factor)
{
    Trait *capping = cell::usableTrait(mCappingTrait, subunit->getSpecies(), DiscreteTraitType);
    if (!capping)
        return false;
    const jovString &capped = mCappedState->getString();
    if (subunit->getDiscreteTraitValue(capping) == capped)
        return true;
    Trait *plus = mPlusTrait->getTrait();
    if (cell::linked(subunit, plus) || mCappingRate->getFloat() <= 0.0f)
        return false;
    // With a rate of 0.01, a factor of 2 and a concentration of 5, the chance is 0.025. If the
    // concentration parameter cannot be used, the rate over the factor stands alone.
    float p = mCappingRate->getFloat() / factor;
    float concentration = 0.0f;
    if (cell::siteTraitValue(mCappingConcentration, site, concentration))
        p *= concentration;
    if (mCapSuppressor) {
        const jovPosition &at = subunit->position();
        if (Individual *near = mCapSuppressor->retrieveOneIndividual(site, tFilamentPoint.at(at), subunit)) {
            const float d = filamentDistance(near->getPosition(), at);
            // A nearby suppressor lowers the chance, fully at distance 0 and, for a positive
            // decay, less and less further out. With a decay of 0.1 and a distance of 10, 1 -
            // exp(-1) leaves about 63 percent. If the getter finds nobody, the chance is
            // unchanged.
            p = float((1.0 - std::exp(-double(d) * double(mCapDecay->getFloat()))) * double(p));
        }
    }
    if (p > Draws::random01()) {
        subunit->setDiscreteTraitValue(capping, capped);
        return true;
    }
    return false;
}

// Without a usable clearance trait the test passes. With one, the value must lie above the
// minimum; an equal value fails.
bool GrowFilamentBehRule::checkClearance(IndividualImp *subunit) const
{
    Trait *clearance = cell::usableTrait(mClearanceTrait, getSpecies(), QuantTraitType);
    return !clearance || subunit->getQuantTraitValue(clearance) > mMinimumClearance->getFloat();
}

// Finding a target is enough for true, even when no state can be written on it. The call also
// changes the target, so it is not a plain test.
bool GrowFilamentBehRule::getCapturedTarget(IndividualImp *subunit, SimulationSiteImp *site)
{
    if (!mCaptureTarget)
        return false;
    IndividualImp *target =
        behaviorIndividual(mCaptureTarget->retrieveOneIndividual(site, tFilamentPoint.at(subunit->position()), subunit));
    if (!target)
        return false;
    // The trait is checked against the target's species, since the target may be of another
    // species than the filament.
    Trait *capture = cell::usableTrait(mCaptureTrait, target->getSpecies(), DiscreteTraitType);
    if (capture && !mCaptureState->getString().IsEmpty())
        target->setDiscreteTraitValue(capture, mCaptureState->getString());
    return true;
}

bool GrowFilamentBehRule::catastrophicDepolyPlusEnd(IndividualImp *subunit) const
{
    Trait *state = cell::usableTrait(mDepolyTrait, getSpecies(), DiscreteTraitType);
    return state && subunit->getDiscreteTraitValue(state) == mDepolyState->getString();
}

// An activator getter replaces the concentration altogether: with nobody near the chance is 0,
// otherwise the rate fades with distance, so a decay of 0.01 at distance 100 leaves about 37
// percent. Without the getter the rate is multiplied by the concentration where that is available.
// The timestep factor is not applied yet; doRule divides by it.
float GrowFilamentBehRule::getBranchProbability(IndividualImp *subunit, SimulationSiteImp *site)
{
    const float rate = mBranchingRate->getFloat();
    if (mBranchActivator) {
        const jovPosition &at = subunit->position();
        Individual *near = mBranchActivator->retrieveOneIndividual(site, tFilamentPoint.at(at), subunit);
        if (!near)
            return 0.0f;
        const float d = filamentDistance(near->getPosition(), at);
        return float(double(rate) * std::exp(-double(d) * double(mBranchDecay->getFloat())));
    }
    float concentration = 0.0f;
    if (rate > 0.0f && cell::siteTraitValue(mBranchingConcentration, site, concentration))
        return rate * concentration;
    return rate;
}

// Looks at up to "Branching buffer" subunits towards the plus end and refuses if one already
// carries a branch. Running off the end of the filament counts as free, and so does a buffer of 0.
// The subunit itself is not examined, because doRule has tested it before.
bool GrowFilamentBehRule::isOkBranchPlus(IndividualImp *subunit, const Links &links) const
{
    IndividualImp *next = subunit;
    for (int i = 0; i < mBranchingBuffer->getInt(); ++i) {
        next = cell::linked(next, links.plus);
        if (!next)
            return true;
        if (cell::linked(next, links.branch))
            return false;
    }
    return true;
}

// The same walk towards the minus end. On a branch it crosses into the parent, since the first
// subunit's minus link leads there and the parent subunit has its branch link set. With a buffer
// of 2, the first two subunits of a branch are therefore refused.
bool GrowFilamentBehRule::isOkBranchMinus(IndividualImp *subunit, const Links &links) const
{
    IndividualImp *next = subunit;
    for (int i = 0; i < mBranchingBuffer->getInt(); ++i) {
        next = cell::linked(next, links.minus);
        if (!next)
            return true;
        if (cell::linked(next, links.branch))
            return false;
    }
    return true;
}

// fromPlusSide names the side on which the remaining neighbour lies: loss at the minus end passes
// true, loss from the plus end passes false. Only that neighbour is unlinked.
void GrowFilamentBehRule::removeSubunit(IndividualImp *subunit, SimulationSiteImp *site, const Links &links,
                                        bool fromPlusSide)
{
    if (fromPlusSide) {
        if (IndividualImp *plus = cell::linked(subunit, links.plus))
            cell::setLink(plus, links.minus, nullptr);
    } else if (IndividualImp *minus = cell::linked(subunit, links.minus)) {
        cell::setLink(minus, links.plus, nullptr);
    }
    // The daughter filament outlives its parent subunit. Clearing its minus link gives it an open
    // minus end, where it can then grow or shrink by itself.
    if (IndividualImp *branch = cell::linked(subunit, links.branch))
        cell::setLink(branch, links.minus, nullptr);
    // Death handling comes first because it needs the subunit while it still exists; after the
    // deletion the pointer must not be used.
    processDeath(subunit, site);
    site->deleteIndividual(subunit);
}

// The position has to pass two tests, the landscape bounds here and the grid cell in createAt.
// Callers set links only on a non-null result, so a refused position leaves the filament as it
// was.
IndividualImp *GrowFilamentBehRule::addSubunit(SimulationSiteImp *site, const jovPosition &position)
{
    if (!site->getLandscapeBounds().contains(position))
        return nullptr;
    return cell::createAt(site, getSpecies(), position);
}

bool GrowFilamentBehRule::doRule(Individual *individual, SimulationSite *simulationSite)
{
    return guardRule([&] {
        IndividualImp *s = behaviorIndividual(individual);
        SimulationSiteImp *site = behaviorSite(simulationSite);
        if (!s || !site)
            return true;
        Links links;
        links.plus = cell::usableTrait(mPlusTrait, getSpecies(), IndividualTraitType);
        links.minus = cell::usableTrait(mMinusTrait, getSpecies(), IndividualTraitType);
        links.branch = cell::usableTrait(mBranchTrait, getSpecies(), IndividualTraitType);
        // All three links are required; with one missing or of the wrong kind the step changes
        // nothing.
        if (!links.plus || !links.minus || !links.branch)
            return true;

        const float f = mTimestepFactor->getFloat();
        Trait *orientation = mOrientationTrait->getTrait();
        Trait *offsetTrait = cell::usableTrait(mOffsetTrait, getSpecies(), QuantTraitType);
        const float theta = s->getQuantTraitValue(orientation);
        const float offset = offsetTrait ? s->getQuantTraitValue(offsetTrait) : 0.0f;
        const jovPosition at = s->getPosition();
        const float length = cell::lengthOf(s);
        const double c = std::cos(double(theta));
        const double sn = std::sin(double(theta));
        // Each added subunit's offset is a half turn plus the helix turn beyond its neighbour's,
        // so a subunit at 0 gives the next one about 3.383 radians. The sum is not wrapped back
        // into one turn.
        const double a = double(offset) + cell::HalfTurn + kFilamentHelixTurn;
        const float nudgeX = float(kFilamentNudge * std::sin(a));
        const float nudgeY = float(-kFilamentNudge * std::cos(a));

        auto newSubunit = [&](IndividualImp *made, float angle, float madeOffset) {
            made->setQuantTraitValue(orientation, angle);
            if (offsetTrait)
                made->setQuantTraitValue(offsetTrait, madeOffset);
        };

        // Minus end.
        if (!cell::linked(s, links.minus)) {
            // Net chance of losing the open minus end; a negative value is the chance of gaining a
            // subunit. With an off rate of 0.5, an on rate of 0.1 and a factor of 1, a
            // concentration of 2 gives 0.3 for loss and a concentration of 8 gives 0.3 for growth.
            // The sign admits just one of the two, so a single draw serves both.
            const float m = (mMinusOffRate->getFloat() - getConcentration(site) * mMinusOnRate->getFloat()) / f;
            const float r = Draws::random01();
            const float catastrophic = mCatastrophicTimestep->getFloat();
            // A negative setting turns this off. Otherwise the fraction is dropped and the
            // comparison is strict: 100.7 takes effect from timestep 101, and from then on a
            // subunit with an open minus end is removed whatever the rates say.
            const bool late = catastrophic >= 0.0f && double(site->getTimestep()) > std::trunc(double(catastrophic));
            if (m > r || late) {
                removeSubunit(s, site, links, true);
                return false;
            }
            if (m < 0.0f && -m > r) {
                // One length behind the centre, against the orientation: from (10, 0) with length
                // 2 and angle 0 the new centre is at (8, 0), apart from the nudge. The plus end
                // below uses the opposite signs.
                const jovPosition p(float(at.x - length * c) - nudgeX, float(at.y - length * sn) - nudgeY);
                if (IndividualImp *made = addSubunit(site, p)) {
                    cell::setLink(s, links.minus, made);
                    cell::setLink(made, links.plus, s);
                    newSubunit(made, theta, float(a));
                }
            }
        }

        // The minus end has been dealt with by now, so a capped subunit can still grow or shrink
        // there. Capping, lack of clearance and capture stop only the plus end and branching. The
        // order matters, because isCapped and getCapturedTarget can change states, and a later
        // test is not reached once an earlier one has stopped the step.
        if (isCapped(s, site, f))
            return true;
        if (!checkClearance(s))
            return true;
        if (getCapturedTarget(s, site))
            return true;

        // Plus end.
        if (!cell::linked(s, links.plus)) {
            const bool runningDown = catastrophicDepolyPlusEnd(s);
            // A subunit in the depolymerization state ignores the concentration and both plus
            // rates, and with a positive depolymerization rate it can only shrink. Otherwise q is
            // on minus off, the reverse sign of the minus-end balance.
            const float q = runningDown ? -mDepolyRate->getFloat() / f
                                        : (getConcentration(site) * mPlusOnRate->getFloat() - mPlusOffRate->getFloat()) / f;
            const float r = Draws::random01();
            // At most one subunit is added in a step, even when q is above 1; loss further down
            // can take several.
            if (q > r) {
                const jovPosition p(float(at.x + length * c) + nudgeX, float(at.y + length * sn) + nudgeY);
                if (IndividualImp *made = addSubunit(site, p)) {
                    cell::setLink(s, links.plus, made);
                    cell::setLink(made, links.minus, s);
                    newSubunit(made, theta, float(a));
                }
            } else if (q < 0.0f) {
                // The whole part of the loss is certain and the fraction is left to the draw: q =
                // -2.3 gives 2 subunits, and 3 when r is below 0.3.
                const double lost = -double(q);
                long n = long(std::floor(lost));
                if (lost - std::floor(lost) > double(r))
                    ++n;
                // With nothing to remove the subunit stays, but the step ends here, so a shrinking
                // plus end does not branch.
                if (n == 0)
                    return true;
                IndividualImp *x = s;
                long removed = 0;
                while (x) {
                    // The neighbour has to be read before the removal, because x is gone
                    // afterwards.
                    IndividualImp *next = cell::linked(x, links.minus);
                    removeSubunit(x, site, links, false);
                    ++removed;
                    // The subunit itself always goes, but the run continues only into neighbours
                    // that are in the depolymerization state too. With n = 3 and an ordinary
                    // subunit next in line, just one is removed.
                    x = removed < n && next && catastrophicDepolyPlusEnd(next) ? next : nullptr;
                }
                return false;
            }
        }

        // Branching.
        if (cell::linked(s, links.branch))
            return true;
        const float p = getBranchProbability(s, site) / f;
        // Written as a negation so that a result that is not a number also stops here. A chance of
        // 0 or less uses up no random draw.
        if (!(p > 0.0f))
            return true;
        // The draw comes before the two chain walks, so these run only for a subunit that has
        // already won its chance.
        if (p <= Draws::random01())
            return true;
        if (!isOkBranchPlus(s, links) || !isOkBranchMinus(s, links))
            return true;
        // A second draw picks the side, evenly for both. The daughter's centre lies half a length
        // from the parent's centre along the new angle: from (10, 0) with length 2 and an angle of
        // 1.2217 it is at about (10.34, 0.94).
        const float b = Draws::random01() < 0.5f ? theta - kFilamentBranchAngle : theta + kFilamentBranchAngle;
        const jovPosition p2(float(at.x + length / 2.0f * std::cos(double(b))),
                             float(at.y + length / 2.0f * std::sin(double(b))));
        if (IndividualImp *made = addSubunit(site, p2)) {
            cell::setLink(s, links.branch, made);
            // The daughter's minus link leads to the parent, so its minus end does not count as
            // open and neither grows nor shrinks while that link stands. Its offset starts again
            // from 0 instead of continuing the parent's.
            cell::setLink(made, links.minus, s);
            newSubunit(made, b, 0.0f);
        }
        return true;
    });
}

// ---- Break Filament ----

BreakFilamentBehRule::BreakFilamentBehRule(const jovString &ruleName, const jovString &nickname, VisibleModel *model,
                                           SpeciesImp *species)
    : DeathRule(ruleName, nickname, model, species)
{
    mTimestepFactor = addFloatParameter("Timestep factor", false, 0.0f, 0.0f, 1.0f);
    mBreakageRate = addFloatParameter("Breakage rate", true, 0.0f, 1e37f, 0.0f);
    mPlusTrait = addSpeciesTraitParameter("Plus neighbor trait");
    mMinusTrait = addSpeciesTraitParameter("Minus neighbor trait");
    mBranchTrait = addSpeciesTraitParameter("Branch neighbor trait");
}

BreakFilamentBehRule::~BreakFilamentBehRule()
{
    // The links are parameters of this rule's own, separate from those of the growing rule. Both
    // rules have to name the same traits if they are to work on the same filaments.
    delete mTimestepFactor;
    delete mBreakageRate;
    delete mPlusTrait;
    delete mMinusTrait;
    delete mBranchTrait;
}

bool BreakFilamentBehRule::doRule(Individual *individual, SimulationSite *simulationSite)
{
    return guardRule([&] {
        IndividualImp *s = behaviorIndividual(individual);
        SimulationSiteImp *site = behaviorSite(simulationSite);
        if (!s || !site)
            return true;
        Trait *plus = cell::usableTrait(mPlusTrait, getSpecies(), IndividualTraitType);
        Trait *minus = cell::usableTrait(mMinusTrait, getSpecies(), IndividualTraitType);
        Trait *branch = cell::usableTrait(mBranchTrait, getSpecies(), IndividualTraitType);
        if (!plus || !minus || !branch)
            return true;
        // Breaks only on a chance above the draw: a rate of 0 over a factor
        // of 0 (no number) breaks nothing.
        const float chance = mBreakageRate->getFloat() / mTimestepFactor->getFloat();
        // The factor divides the rate, so a rate of 0.01 with a factor of 2 breaks at a chance of
        // 0.005 per step. The draw is made on each call that gets this far, even at a rate of 0.
        if (!(chance > Draws::random01()))
            return true;
        // The plus neighbour loses its way back to s and so becomes the open minus end of a
        // separate filament. In a chain A, B, C, breaking at B leaves A without a plus neighbour
        // and C without a minus neighbour.
        if (IndividualImp *next = cell::linked(s, plus))
            cell::setLink(next, minus, nullptr);
        if (IndividualImp *previous = cell::linked(s, minus))
            cell::setLink(previous, plus, nullptr);
        // A branch on s is set free in the same way and carries on as a filament of its own.
        if (IndividualImp *daughter = cell::linked(s, branch))
            cell::setLink(daughter, minus, nullptr);
        // The links of s are followed above while it still exists. The deletion comes last, and
        // false tells the caller that the individual is gone.
        processDeath(s, site);
        site->deleteIndividual(s);
        return false;
    });
}

} // namespace ZylModel
