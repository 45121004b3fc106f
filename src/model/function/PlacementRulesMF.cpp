/*
 * Fills an object layer with rectangles, circles or strips that span the landscape. Each doRule
 * opens the target, settles the size and number of shapes, and for random layouts calls place once
 * per shape with two functions: one draws a candidate, the other tells whether it conflicts with a
 * shape already there. place hands the first candidate that fits to addObject. Evenly spaced
 * transects skip place and go straight to addObject. Since place reports nothing back, a rule can
 * answer true with fewer shapes than asked for.
 */
#include "model/function/PlacementRulesMF.h"

#include "model/core/Environment.h"
#include "model/function/FunctionSupport.h"
#include "model/organism/Draws.h"
#include "model/site/ObjectEnvLayer.h"
#include "model/site/SimulationSiteImp.h"
#include "model/site/SpatialObject.h"

#include "jovTools/spatial/jovMovingCircle.h"
#include "jovTools/spatial/jovMovingRect.h"
#include "jovTools/spatial/jovPosition.h"
#include "jovTools/spatial/jovRect.h"
#include "jovTools/text/jovNumerics.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace ZylModel {

using jovTools::jovMovingCircle;
using jovTools::jovMovingRect;
using jovTools::jovPosition;
using jovTools::jovProjectile;
using jovTools::jovString;

namespace {

const double kPlacementPi = 3.1415926538;

// Rectangles conflict when their open interiors meet, the candidate grown by
// the buffer on every side.
bool rectanglesConflict(jovProjectile *candidate, jovProjectile *other, float buffer)
{
    // Any pair other than two rectangles counts as free of conflict; place has already stopped at
    // shapes of a different type.
    auto *a = dynamic_cast<jovMovingRect *>(candidate);
    auto *b = dynamic_cast<jovMovingRect *>(other);
    if (!a || !b)
        return false;
    // Only the candidate grows, so the required gap is the buffer once, not twice. With buffer 2
    // and a neighbour spanning x 10 to 20, a candidate at 21 to 25 grows to 19 to 27 and conflicts
    // if the y ranges meet too; one at 22 to 26 only touches and passes.
    const jovTools::jovRect grown(a->minPoint.x - buffer, a->maxPoint.x + buffer, a->minPoint.y - buffer,
                                  a->maxPoint.y + buffer);
    return grown.overlaps(*b);
}

// A strip count rounded, halves away from zero; beyond what a model may hold
// it stays just past that limit instead of overflowing.
long roundCount(float n)
{
    // The negated less-than also catches NaN. The 40000 lies above the 32767 strips that
    // TransectsRuleMF::doRule accepts.
    if (!(n < 40000.0f))
        return 40000;
    return jovRound(n);
}

} // namespace

float PlacementEnvRuleBase::randomFloat(float low, float high)
{
    return low + Draws::random01() * (high - low);
}

// Adds one shape or none. Each try is a wholly new draw, and the limit is tested only after a
// failure, so with a layer present at least one candidate is drawn whatever the value of attempts.
void PlacementEnvRuleBase::place(const Target &target, int attempts, int ownType,
                                 const std::function<jovProjectile *()> &draw,
                                 const std::function<bool(jovProjectile *, jovProjectile *)> &conflicts,
                                 float quantValue)
{
    ObjectEnvLayer *layer = target.site->getObjEnvLayer(target.environment);
    if (!layer)
        return;
    int failures = 0;
    for (;;) {
        // The unique_ptr frees the candidate after a conflict and on the early return; only
        // release() below passes it on to addObject.
        std::unique_ptr<jovProjectile> candidate(draw());
        bool conflict = false;
        for (SpatialObject *object : layer->getSpatialObjects()) {
            jovProjectile *shape = object ? object->getShape() : nullptr;
            // A null object or shape ends the placement too, with attempts left unused. The scan
            // stops at the first conflict, so such an entry matters only to a candidate that
            // clears the shapes listed before it.
            if (!shape || shape->getObjectType() != ownType)
                return; // another kind of shape ends this placement
            if (conflicts(candidate.get(), shape)) {
                conflict = true;
                break;
            }
        }
        if (!conflict) {
            addObject(target, candidate.release(), quantValue);
            return;
        }
        ++failures;
        if (failures >= attempts)
            return;
    }
}

// ---- rectangles ----

CreateRandNonOverlapRectsEnvRuleMF::CreateRandNonOverlapRectsEnvRuleMF(VisibleModel *model)
    : PlacementEnvRuleBase("Create Random Non-overlapping Rectangles", model)
{
    defineStringRole("discrete patch value", mDiscreteValue, false, false, nullptr, jovString());
    defineFloatRole("quantitative patch value", mQuantValue, false, false, 0.0f, 0.0f, 0.0f);
    defineFloatRole("rectangle width", mWidth, false, true, 0.0f, 1e37f, 0.0f);
    defineFloatRole("rectangle height", mHeight, false, true, 0.0f, 1e37f, 0.0f);
    defineFloatRole("number of rectangles", mCount, false, true, 0.0f, 1e37f, 0.0f);
    defineFloatRole("buffer", mBuffer, false, true, 0.0f, 1e37f, 0.0f);
    defineFloatRole("fraction of area to sample", mFraction, false, false, 0.0f, 0.0f, -1.0f);
    defineIntRole("placement attempts", mAttempts, false, true, 1, 32767, 10);
}

bool CreateRandNonOverlapRectsEnvRuleMF::doRule()
{
    Target target;
    if (!openTarget(mDiscreteValue, target))
        return false;
    const float value = readFloat(mQuantValue);
    const float buffer = readFloat(mBuffer);
    const int count = functionsupport::probabilisticCount(readFloat(mCount));
    const int attempts = readInt(mAttempts);
    const float fraction = readFloat(mFraction);
    const jovTools::jovRect bounds = target.site->getLandscapeBounds();
    float width = 0.0f;
    float height = 0.0f;
    // A fraction strictly between 0 and 1 replaces the size roles with equal squares that together
    // make up that share: area 10000, fraction 0.25 and 4 shapes give sqrt(625) = 25 a side. The
    // count test keeps the division away from zero.
    if (fraction > 0.0f && fraction < 1.0f && count > 0) {
        width = height = std::sqrt(bounds.getArea() * fraction / float(count));
    } else {
        width = readFloat(mWidth);
        height = readFloat(mHeight);
    }
    for (int i = 0; i < count; ++i) {
        place(
            target, attempts, jovProjectile::MOVING_RECT,
            [&]() -> jovProjectile * {
                // Taking the width off the upper end keeps the rectangle inside: a range of 0 to
                // 100 with width 25 draws x from 0 to 75. The buffer is not applied to the
                // landscape edges here.
                const float x = randomFloat(bounds.minPoint.x, bounds.maxPoint.x - width);
                const float y = randomFloat(bounds.minPoint.y, bounds.maxPoint.y - height);
                return new jovMovingRect(x, x + width, y, y + height, 1.0f, false, bounds);
            },
            [&](jovProjectile *candidate, jovProjectile *other) {
                return rectanglesConflict(candidate, other, buffer);
            },
            value);
    }
    return true;
}

// ---- circles ----

CreateRandNonOverlapCirclesEnvRuleMF::CreateRandNonOverlapCirclesEnvRuleMF(VisibleModel *model)
    : PlacementEnvRuleBase("Create Random Non-overlapping Circles", model)
{
    defineStringRole("discrete patch value", mDiscreteValue, false, false, nullptr, jovString());
    defineFloatRole("quantitative patch value", mQuantValue, false, false, 0.0f, 0.0f, 0.0f);
    defineFloatRole("circle radius", mRadius, false, true, 0.0f, 1e37f, 1.0f);
    defineFloatRole("number of circles", mCount, false, true, 0.0f, 1e37f, 1.0f);
    defineFloatRole("buffer", mBuffer, false, true, 0.0f, 1e37f, 0.0f);
    defineFloatRole("fraction of area to sample", mFraction, false, false, 0.0f, 0.0f, -1.0f);
    defineIntRole("placement attempts", mAttempts, false, true, 1, 32767, 10);
}

bool CreateRandNonOverlapCirclesEnvRuleMF::doRule()
{
    Target target;
    if (!openTarget(mDiscreteValue, target))
        return false;
    const float value = readFloat(mQuantValue);
    const float buffer = readFloat(mBuffer);
    const int count = functionsupport::probabilisticCount(readFloat(mCount));
    const int attempts = readInt(mAttempts);
    const float fraction = readFloat(mFraction);
    const jovTools::jovRect bounds = target.site->getLandscapeBounds();
    float radius = 0.0f;
    // The same split solved for a circle: 10000 * 0.25 / 4 = 625 per circle, which gives a radius
    // of about 14.1.
    if (fraction > 0.0f && fraction < 1.0f && count > 0)
        radius = float(std::sqrt(double(bounds.getArea()) * double(fraction) / double(count) / kPlacementPi));
    else
        radius = readFloat(mRadius);
    // Unlike the rectangles, circles keep the buffer from the landscape edges as well: radius 10
    // and buffer 5 in 0 to 100 draw centres from 15 to 85.
    const float margin = radius + buffer;
    for (int i = 0; i < count; ++i) {
        place(
            target, attempts, jovProjectile::MOVING_CIRCLE,
            [&]() -> jovProjectile * {
                const float x = randomFloat(bounds.minPoint.x + margin, bounds.maxPoint.x - margin);
                const float y = randomFloat(bounds.minPoint.y + margin, bounds.maxPoint.y - margin);
                return new jovMovingCircle(jovPosition(x, y), radius, 1.0f, false, bounds);
            },
            [&](jovProjectile *candidate, jovProjectile *other) {
                auto *a = dynamic_cast<jovMovingCircle *>(candidate);
                auto *b = dynamic_cast<jovMovingCircle *>(other);
                if (!a || !b)
                    return false;
                const float reach = a->radius + b->radius + buffer;
                // Comparing squares avoids a square root. Radii 10 and 8 with buffer 2 reach 20;
                // centres 12 apart in x and 16 in y give 400 against 400, so a gap of exactly the
                // buffer is allowed.
                return reach * reach > a->center.getSquareDistanceTo(b->center);
            },
            value);
    }
    return true;
}

// ---- transects ----

TransectsRuleMF::TransectsRuleMF(VisibleModel *model) : PlacementEnvRuleBase("Transects", model)
{
    defineStringRole("discrete patch value", mDiscreteValue, false, false, nullptr, jovString());
    defineFloatRole("quantitative patch value", mQuantValue, false, false, 0.0f, 0.0f, 0.0f);
    defineBoolRole("horizontal?", mHorizontal, false, true);
    defineBoolRole("evenly spaced?", mEvenly, false, true);
    defineIntRole("placement attempts", mAttempts, false, true, 1, 32767, 10);
    defineFloatRole("buffer", mBuffer, false, true, 0.0f, 1e37f, 0.0f);
    defineFloatRole("fraction of area to sample", mFraction, false, false, 0.0f, 0.0f, -1.0f);
    defineFloatRole("height or width", mThickness, false, false, 0.0f, 0.0f, -1.0f);
    defineFloatRole("number of transects", mCount, false, false, 0.0f, 0.0f, -1.0f);
}

bool TransectsRuleMF::doRule()
{
    Environment *environment = getEnvironment();
    if (!environment || environment->getLayerType() == GridLayer)
        return false;
    Target target;
    if (!openTarget(mDiscreteValue, target))
        return false;
    const jovTools::jovRect bounds = target.site->getLandscapeBounds();
    const float area = bounds.getArea();
    const float value = readFloat(mQuantValue);
    const bool horizontal = readBool(mHorizontal);
    const bool evenly = readBool(mEvenly);
    const float f = readFloat(mFraction);
    float w = readFloat(mThickness);
    float n = readFloat(mCount);
    // A negative fraction, thickness or count stands for one not given. One may be missing; two
    // missing with the third above zero, or all three, answer false, as does a fraction above 1 or
    // NaN. Fraction 0.2, thickness -1 and count 5 pass, but not with count -1 as well.
    if (!(f <= 1.0f) || !(f >= 0.0f || n * w >= 0.0f) || !(w >= 0.0f || f * n >= 0.0f) ||
        !(n >= 0.0f || (f * w >= 0.0f && (f >= 0.0f || w >= 0.0f))))
        return false;
    const float length = horizontal ? bounds.width() : bounds.height();
    long count = 0;
    if (f > 0.0f) {
        if (w < 0.0f) {
            count = roundCount(n);
            if (count <= 0)
                return true;
            if (length <= 0.0f)
                return false;
            // Uses the rounded count, so the strips add up to the fraction: 5 horizontal strips at
            // fraction 0.2 in a landscape 200 wide and 100 high become 0.2 * 20000 / (200 * 5) = 4
            // thick.
            w = f * area / (length * float(count));
        } else if (n < 0.0f) {
            if (w <= 0.0f || length <= 0.0f)
                return false;
            n = area * f / (w * length);
            // Rounding shifts the share covered: in that same landscape, thickness 6 gives 3.33
            // and so 3 strips, covering 0.18 instead of 0.2.
            count = roundCount(n);
        } else {
            return false;
        }
    } else {
        count = roundCount(n);
        // Refuses strips that need more than the whole landscape, such as 30 strips of thickness 4
        // across a height of 100.
        if (float(count) * length * w > area)
            return false;
    }
    // A bounded count: a model file cannot ask for an endless loop.
    if (count <= 0)
        return true;
    if (count > 32767)
        return false;
    auto strip = [&](float middle) -> jovProjectile * {
        if (horizontal)
            return new jovMovingRect(bounds.minPoint.x, bounds.maxPoint.x, middle - w / 2.0f, middle + w / 2.0f, 1.0f,
                                     false, bounds);
        return new jovMovingRect(middle - w / 2.0f, middle + w / 2.0f, bounds.minPoint.y, bounds.maxPoint.y, 1.0f,
                                 false, bounds);
    };
    if (evenly) {
        const float span = horizontal ? bounds.height() : bounds.width();
        float position = horizontal ? bounds.minPoint.y : bounds.minPoint.x;
        for (long i = 0; i < count; ++i) {
            // The first strip lies half a spacing in and the rest a full spacing apart: span 100
            // and 5 strips give 10, 30, 50, 70 and 90. Shapes already in the layer are not tested
            // on this path.
            position += i == 0 ? span / float(count) / 2.0f : span / float(count);
            addObject(target, strip(position), value);
        }
        return true;
    }
    const int attempts = readInt(mAttempts);
    for (long i = 0; i < count; ++i) {
        // Read anew for each strip, then held fixed over that strip's attempts.
        const float buffer = readFloat(mBuffer);
        place(
            target, attempts, jovProjectile::MOVING_RECT,
            [&]() -> jovProjectile * {
                // Staying half a thickness off both edges keeps the whole strip inside: height 100
                // and thickness 4 draw from 2 to 98.
                const float middle = horizontal
                                         ? randomFloat(bounds.minPoint.y + w / 2.0f, bounds.maxPoint.y - w / 2.0f)
                                         : randomFloat(bounds.minPoint.x + w / 2.0f, bounds.maxPoint.x - w / 2.0f);
                return strip(middle);
            },
            [&](jovProjectile *candidate, jovProjectile *other) {
                return rectanglesConflict(candidate, other, buffer);
            },
            value);
    }
    return true;
}

} // namespace ZylModel
