/*
 * Breaks groups apart on a repeating cycle, one individual and one timestep at a time. The
 * timestep's remainder within the interval picks the phase, and traits on the individual carry
 * heading and speed from one step to the next. The firefly rule reads both traits, lets cycleStep
 * change them through references, and then derives the drawing code from the resulting pair. The
 * fish rule draws a heading at the start of the interval, stores it and follows it until the
 * scatter time has passed. Flying and swimming go through the steering helpers, which apply the
 * site's edge rule before moving anyone.
 */
#include "model/pack/collective/ScatterRules.h"

#include "model/behavior/BehaviorSupport.h"
#include "model/core/SimulationDataInterfaces.h"
#include "model/core/VisibleModel.h"
#include "model/core/ZylModelGlobals.h"
#include "model/organism/Draws.h"
#include "model/organism/IndividualGrid.h"
#include "model/organism/Trait.h"
#include "model/pack/collective/Steering.h"
#include "model/param/ScalarParameters.h"
#include "model/param/TraitParameters.h"

#include "jovTools/spatial/jovRect.h"
#include "jovTools/text/jovNumerics.h"

#include <climits>
#include <cmath>

namespace ZylModel {

using jovTools::jovPosition;
using jovTools::jovString;

namespace {

constexpr double kScatterHalfTurn = ZylModelGlobals::HALF_TURN;
constexpr double kScatterFullTurn = ZylModelGlobals::FULL_TURN;
// Where the site answers that a point fell off an absorbing edge.
constexpr float kScatterNoPlace = 1e37f;

// Truncation toward zero, held within the int range.
long long scatterTruncated(double x)
{
    // Only NaN differs from itself. It has to be caught first, because it would fail both range
    // tests below and reach the cast, which is undefined for it.
    if (!(x == x))
        return 0;
    // double(LLONG_MAX) rounds up to 2^63, one more than a long long holds, so equality must be
    // clamped as well.
    if (x >= double(LLONG_MAX))
        return LLONG_MAX;
    if (x <= double(LLONG_MIN))
        return LLONG_MIN;
    return (long long)x;
}

} // namespace

// ---- "Firefly Scatter" ----

ScatterFirefliesBehRule::ScatterFirefliesBehRule(const jovString &ruleName, const jovString &nickname,
                                                 VisibleModel *model, SpeciesImp *species)
    : BehaviorRule(ruleName, nickname, model, species), mOwnSpecies(1, nullptr)
{
    // The rule owns the parameter objects created here; the destructor deletes them, so a new
    // parameter needs a line in both places.
    mHeadingTrait = addSpeciesTraitParameter("Heading trait");
    mSpeedTrait = addSpeciesTraitParameter("Speed trait");
    mDrawingCodeTrait = addSpeciesTraitParameter("Drawing Code trait");
    mExcitationTrait = addSpeciesTraitParameter("Excitation Trait");
    mInterval = addIntParameter("Scatter Interval", false, 0, 0, 100);
    mScatterTime = addIntParameter("Scatter Time", false, 0, 0, 10);
    mThreshold = addFloatParameter("Excitation Threshold", false, 0.0f, 0.0f, 10.0f);
}

ScatterFirefliesBehRule::~ScatterFirefliesBehRule()
{
    delete mHeadingTrait;
    delete mSpeedTrait;
    delete mDrawingCodeTrait;
    delete mExcitationTrait;
    delete mInterval;
    delete mScatterTime;
    delete mThreshold;
}

int ScatterFirefliesBehRule::drawingCode(float heading, float speed)
{
    // Subtracting 1/32 of a turn shifts the sector borders by half a sector. A heading of 0.3 turn
    // gives (0.3 - 0.03125) * 16 = 4.3, hence code 4; a heading of 0 gives -0.5, which truncates
    // to 0.
    long long code = scatterTruncated((double(heading) / kScatterFullTurn - 0.03125) * 16.0);
    if (code < 0)
        code = 0;
    // Leaves room for the 100 added below, so the sum cannot overflow an int however large the
    // heading is.
    if (code > INT_MAX - 100)
        code = INT_MAX - 100;
    // The magnitude is tested because a speed may be negative, as the turning rate at rest often
    // is.
    if (std::fabs(speed) > 0.0f)
        code += 100;
    return int(code);
}

// Returns true on each path, so unlike the fish rule it does not hold back the rules that follow.
// Heading and speed traits are required, while the drawing code and excitation traits are
// optional.
bool ScatterFirefliesBehRule::doRule(Individual *individual, SimulationSite *site)
{
    return guardRule([&] {
        IndividualImp *self = behaviorIndividual(individual);
        SimulationSiteImp *here = behaviorSite(site);
        Trait *headingTrait = behaviorTraitOfType(mHeadingTrait, QuantTraitType);
        Trait *speedTrait = behaviorTraitOfType(mSpeedTrait, QuantTraitType);
        if (!self || !here || !headingTrait || !speedTrait)
            return true;
        float h = self->getQuantTraitValue(headingTrait);
        float v = self->getQuantTraitValue(speedTrait);
        const unsigned int t = here->getTimestep();
        // The first interval passes without a cycle: with an interval of 100, cycles start at
        // timestep 100. Testing for 1 or more first also keeps a zero or negative interval away
        // from the unsigned cast here and the modulo in cycleStep.
        const int interval = mInterval->getInt();
        // An interval below 1 has no cycle: only the drawing code is kept.
        if (interval >= 1 && t >= unsigned(interval))
            cycleStep(self, here, t, h, v);
        if (Trait *codeTrait = behaviorTraitOfType(mDrawingCodeTrait, QuantTraitType))
            self->setQuantTraitValue(codeTrait, float(drawingCode(h, v)));
        return true;
    });
}

// Expects an interval of at least 1 and valid heading and speed traits, which doRule has checked.
// The phase tests run in order and the first match wins when two phases fall on the same step. The
// speed trait has two meanings: a turning rate while r is at most 7, a distance per step
// afterwards.
void ScatterFirefliesBehRule::cycleStep(IndividualImp *self, SimulationSiteImp *site, unsigned int t, float &h,
                                        float &v)
{
    Trait *headingTrait = mHeadingTrait->getTrait();
    Trait *speedTrait = mSpeedTrait->getTrait();
    Trait *excitationTrait = behaviorTraitOfType(mExcitationTrait, QuantTraitType);
    const jovPosition p = self->position();
    const long long r = (long long)(t % unsigned(mInterval->getInt()));
    const long long scatterTime = mScatterTime->getInt();
    const long long half = scatterTime / 2;

    if (v == 0.0f && r <= 7) {
        // At rest: now and then a turning rate between -1/16 and 1/16 turn.
        if (Draws::random01() < 0.5f) {
            // Maps u from 0..1 to a symmetric range: 0.5 gives about 0, and 0.75 gives about 0.196
            // radians per step.
            const float u = Draws::random01();
            v = float(double(u) * kScatterHalfTurn * 0.25 - 0.392699081725);
            self->setQuantTraitValue(speedTrait, v);
        }
    } else if (r == 8) {
        // The flight speed along the heading; a divisor of 0 gives none.
        const long long divisor = half - 8;
        if (divisor != 0) {
            const jovTools::jovRect bounds = site->getLandscapeBounds();
            // The landscape diagonal is spread over the steps between 8 and half. For a 30 by 40
            // landscape and a scatter time of 36, half is 18, the divisor 10 and the speed 50 / 10
            // = 5.
            const float width = bounds.maxPoint.x - bounds.minPoint.x;
            const float height = bounds.maxPoint.y - bounds.minPoint.y;
            v = std::sqrt(width * width + height * height) / float(divisor);
            self->setQuantTraitValue(speedTrait, v);
        }
    } else if (r == half) {
        // Only the stored trait becomes 0. The local v keeps its value, so this step still moves
        // or turns the individual, and it rests from the next one.
        self->setQuantTraitValue(speedTrait, 0.0f);
    } else if (r == scatterTruncated(double(scatterTime) * 0.8)) {
        // Take-off toward a random point away from the edges.
        const jovTools::jovRect bounds = site->getLandscapeBounds();
        // A tenth of each side is kept free, so on an axis from 0 to 100 the target falls between
        // 10 and 90.
        const double marginX = (double(bounds.maxPoint.x) - double(bounds.minPoint.x)) * 0.1;
        const double marginY = (double(bounds.maxPoint.y) - double(bounds.minPoint.y)) * 0.1;
        const float lowX = float(double(bounds.minPoint.x) + marginX);
        const float highX = float(double(bounds.maxPoint.x) - marginX);
        const float lowY = float(double(bounds.minPoint.y) + marginY);
        const float highY = float(double(bounds.maxPoint.y) - marginY);
        const float tx = lowX + Draws::random01() * (highX - lowX);
        const float ty = lowY + Draws::random01() * (highY - lowY);
        const float d = std::sqrt((p.x - tx) * (p.x - tx) + (p.y - ty) * (p.y - ty));
        if (d > 0.0f) {
            // Rounding may put the cosine a hair outside [-1, 1].
            double cosine = double((tx - p.x) / d);
            cosine = cosine > 1.0 ? 1.0 : (cosine < -1.0 ? -1.0 : cosine);
            // acos covers only the upper half turn. A target below the individual is therefore
            // mirrored: straight down gives a quarter turn first, then full turn minus that, three
            // quarters.
            const double heading = std::acos(cosine);
            h = float(heading);
            if (p.y > ty)
                h = float(kScatterFullTurn - double(h));
            // The distance is divided by a third of the scatter time, rounded up: 10 gives 4. The
            // floor of 1 keeps the division valid for a scatter time of 0.
            long long steps = jovCeil(float(double(scatterTime) / 3.0));
            if (steps < 1)
                steps = 1;
            v = d / float(steps);
        } else {
            // Already on the target: no flight.
            v = 0.0f;
        }
        self->setQuantTraitValue(headingTrait, h);
        self->setQuantTraitValue(speedTrait, v);
    } else if (r == scatterTime) {
        // Clearing v after landing keeps the movement code below from running with the position p
        // read before land may have moved the individual.
        land(self, site);
        v = 0.0f;
    }

    // One addition or subtraction of a full turn covers ordinary turning rates; wrapPositive
    // handles the larger ones. A heading that is still not finite is not stored, so the trait
    // keeps its last value.
    if (r <= 7) {
        h = h + v;
        if (h < 0.0f)
            h = float(double(h) + kScatterFullTurn);
        else if (double(h) >= kScatterFullTurn)
            h = float(double(h) - kScatterFullTurn);
        if (!(h >= 0.0f && double(h) < kScatterFullTurn))
            h = steering::wrapPositive(h);
        if (steering::finite(h))
            self->setQuantTraitValue(headingTrait, h);
    } else if (std::fabs(v) > 0.0f) {
        jovPosition target(float(double(p.x) + std::cos(double(h)) * double(v)),
                           float(double(p.y) + std::sin(double(h)) * double(v)));
        // Touching an edge ends the flight by zeroing the stored speed. The local v stays as it
        // was, so this step's drawing code still counts as moving.
        if (steering::moveWithEdges(self, site, target))
            self->setQuantTraitValue(speedTrait, 0.0f);
        if (excitationTrait)
            self->setQuantTraitValue(excitationTrait, 0.0f);
    }
}

// Stops the individual, moves it aside if the spot is crowded, and gives it a fresh excitation
// value, which had been held at 0 in flight.
void ScatterFirefliesBehRule::land(IndividualImp *self, SimulationSiteImp *site)
{
    self->setQuantTraitValue(mSpeedTrait->getTrait(), 0.0f);
    const jovPosition p = self->position();
    // The vector always has one slot, created in the constructor, and is reused as the species
    // filter of the search.
    mOwnSpecies[0] = self->getSpecies();
    mNear.clear();
    site->getIndividualsInCircle(p, 1.0f, mNear, mOwnSpecies);
    if (mNear.size() >= 2) {
        // The new place is used only if the site found one and its grid holds it; otherwise the
        // individual stays where it landed.
        const jovPosition away = site->getRandomPositionAround(p, 2.0f);
        if (away.x != kScatterNoPlace && site->grid().hasCell(away))
            site->moveIndividual(self, away);
    }
    // Emptied again so that no pointers to individuals stay in the member between calls.
    mNear.clear();
    if (Trait *excitationTrait = behaviorTraitOfType(mExcitationTrait, QuantTraitType)) {
        const long long bound = scatterTruncated(double(mThreshold->getFloat()));
        // The threshold is cut to a whole number, 4.7 to 4, and a negative or NaN threshold
        // becomes 0 before the unsigned conversion.
        const unsigned int n = bound > 0 ? (bound > INT_MAX ? unsigned(INT_MAX) : unsigned(bound)) : 0u;
        self->setQuantTraitValue(excitationTrait, float(Draws::randomInt(n)));
    }
}

// ---- "Fish Scatter" ----

ScatterFishBehRule::ScatterFishBehRule(const jovString &ruleName, const jovString &nickname, VisibleModel *model,
                                       SpeciesImp *species)
    : BehaviorRule(ruleName, nickname, model, species)
{
    mHeadingTrait = addSpeciesTraitParameter("Heading trait");
    mSpeed = addFloatParameter("Speed", false, 0.0f, 0.0f, 0.0f);
    mInterval = addIntParameter("Scatter Interval", false, 0, 0, 100);
    mScatterTime = addIntParameter("Scatter Time", false, 0, 0, 10);
}

ScatterFishBehRule::~ScatterFishBehRule()
{
    delete mHeadingTrait;
    delete mSpeed;
    delete mInterval;
    delete mScatterTime;
}

// Returns false during the scatter phase to hold back the later rules, and true outside it or when
// a needed object is absent.
bool ScatterFishBehRule::doRule(Individual *individual, SimulationSite *site)
{
    return guardRule([&] {
        IndividualImp *self = behaviorIndividual(individual);
        SimulationSiteImp *here = behaviorSite(site);
        Trait *headingTrait = behaviorTraitOfType(mHeadingTrait, QuantTraitType);
        VisibleModel *model = getModel();
        TweakableSimulationData *run = model ? model->getTweakableSimulationData() : nullptr;
        const int interval = mInterval->getInt();
        if (!self || !here || !headingTrait || !run || interval < 1)
            return true;
        // A negative timestep would leave a negative remainder in C++, so the interval is added to
        // bring r into 0..interval - 1.
        long long r = (long long)run->getGlobalTimestep() % interval;
        if (r < 0)
            r += interval;
        // The scatter time itself still belongs to the phase: with interval 100 and scatter time
        // 10, steps 100 to 110 are swum, eleven in all.
        if (r > mScatterTime->getInt())
            return true;

        const float speed = mSpeed->getFloat();
        float h = self->getQuantTraitValue(headingTrait);
        const jovPosition p = self->position();
        if (r == 0) {
            const float u = Draws::random01();
            // Twice u times a half turn spans a whole turn, so u = 0.25 gives a quarter turn.
            h = float(double(u + u) * kScatterHalfTurn);
            self->setQuantTraitValue(headingTrait, h);
        }
        float dx = float(std::cos(double(h)) * double(speed));
        float dy = float(std::sin(double(h)) * double(speed));
        jovPosition target(p.x + dx, p.y + dy);
        // moveWithEdges overwrites target with the corrected point, and bounce needs the original
        // to see which axis was crossed.
        const jovPosition unbounced = target;
        if (steering::moveWithEdges(self, here, target)) {
            float turned = steering::bounce(unbounced, target, dx, dy);
            // bounce may answer a negative heading, while this trait is kept from 0 up: swimming
            // straight up into an edge flips dy, and minus a quarter turn becomes three quarters.
            if (turned < 0.0f)
                turned = float(double(turned) + kScatterFullTurn);
            self->setQuantTraitValue(headingTrait, turned);
        }
        return false;
    });
}

} // namespace ZylModel
