#pragma once
// Environment rule functions that lay patches at places the model file gives:
// one round patch, round patches at centres listed in a file, a ring of round
// patches and one rectangle. A discrete grid gets the state in the cells
// covered; an object layer gets a circle or rectangle carrying the state or
// the number. Areas become radii as the square root of area / 3.1415926538.

#include "model/function/EnvironmentRuleMF.h"

namespace ZylModel {

class CreateRoundPatchEnvRuleMF : public EnvironmentRuleMF
{
public:
    explicit CreateRoundPatchEnvRuleMF(VisibleModel *model);
    bool doRule() override;

private:
    Role mDiscreteValue, mQuantValue, mArea, mX, mY, mCenterX, mCenterY, mInitial;
};

// Centres from an XML file ("PatchCenter" children with "X" and "Y") in the
// experiment folder, else in the lab folder.
class CreateMultipleRoundPatchesEnvRuleMF : public EnvironmentRuleMF
{
public:
    explicit CreateMultipleRoundPatchesEnvRuleMF(VisibleModel *model);
    bool doRule() override;

private:
    Role mDiscreteValue, mQuantValue, mArea, mFileName, mInitial;
};

class CreateRingOfRoundPatchesEnvRuleMF : public EnvironmentRuleMF
{
public:
    explicit CreateRingOfRoundPatchesEnvRuleMF(VisibleModel *model);
    bool doRule() override;

private:
    Role mDiscreteValue, mQuantValue, mArea, mCount, mCenterX, mCenterY, mRingX, mRingY, mRingRadius, mInitial;
};

class CreateRectanglePatchEnvRuleMF : public EnvironmentRuleMF
{
public:
    explicit CreateRectanglePatchEnvRuleMF(VisibleModel *model);
    bool doRule() override;

private:
    Role mDiscreteValue, mQuantValue, mMinX, mMinY, mMaxX, mMaxY, mInitial;
};

} // namespace ZylModel
