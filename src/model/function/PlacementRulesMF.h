#pragma once
// Environment rule functions that fill an object layer with shapes that must
// not overlap: randomly placed rectangles and circles (quadrats), and strips
// across the landscape, evenly spaced or at random (transects). Sizes come
// directly from roles or from the fraction of the landscape to sample.

#include "model/function/EnvironmentRuleMF.h"

#include <functional>

namespace ZylModel {

class ObjectEnvLayer;

class PlacementEnvRuleBase : public EnvironmentRuleMF
{
public:
    using EnvironmentRuleMF::EnvironmentRuleMF;

protected:
    // Draws candidates until one conflicts with no object of the layer, or
    // the attempts are used up, or an object of another shape type ends the
    // placement; adds the one that fits. draw makes a candidate shape (owned
    // by the caller until added) and conflicts tests it against an object.
    void place(const Target &target, int attempts, int ownType,
               const std::function<jovTools::jovProjectile *()> &draw,
               const std::function<bool(jovTools::jovProjectile *candidate, jovTools::jovProjectile *other)> &conflicts,
               float quantValue);
    static float randomFloat(float low, float high);
};

class CreateRandNonOverlapRectsEnvRuleMF : public PlacementEnvRuleBase
{
public:
    explicit CreateRandNonOverlapRectsEnvRuleMF(VisibleModel *model);
    bool doRule() override;

private:
    Role mDiscreteValue, mQuantValue, mWidth, mHeight, mCount, mBuffer, mFraction, mAttempts;
};

class CreateRandNonOverlapCirclesEnvRuleMF : public PlacementEnvRuleBase
{
public:
    explicit CreateRandNonOverlapCirclesEnvRuleMF(VisibleModel *model);
    bool doRule() override;

private:
    Role mDiscreteValue, mQuantValue, mRadius, mCount, mBuffer, mFraction, mAttempts;
};

class TransectsRuleMF : public PlacementEnvRuleBase
{
public:
    explicit TransectsRuleMF(VisibleModel *model);
    bool doRule() override;

private:
    Role mDiscreteValue, mQuantValue, mHorizontal, mEvenly, mAttempts, mBuffer, mFraction, mThickness, mCount;
};

} // namespace ZylModel
