#pragma once
// Environment rule functions that do not lay patches: reset a discrete grid
// to its default state, remove all objects, copy a grid's current values into
// its initial values, raise and lower a tide over a discrete grid, and write
// values into existing objects (their population, or a chosen value).

#include "model/function/EnvironmentRuleMF.h"

namespace ZylModel {

class SpatialObject;

class ResetToDiscreteDefaultEnvRuleMF : public EnvironmentRuleMF
{
public:
    explicit ResetToDiscreteDefaultEnvRuleMF(VisibleModel *model);
    bool doRule() override;
};

class ClearObjectsEnvRuleMF : public EnvironmentRuleMF
{
public:
    explicit ClearObjectsEnvRuleMF(VisibleModel *model);
    bool doRule() override;
};

class SetInitialFromCurrentEnvRuleMF : public EnvironmentRuleMF
{
public:
    explicit SetInitialFromCurrentEnvRuleMF(VisibleModel *model);
    bool doRule() override;
};

// High tide at even site timesteps (midline + displacement), low tide at odd
// ones; the state is written up to the level.
class TidesEnvRuleMF : public EnvironmentRuleMF
{
public:
    explicit TidesEnvRuleMF(VisibleModel *model);
    bool doRule() override;

private:
    Role mState, mMidline, mDisplacement, mTideTrait, mHeightTrait;
};

class SetObjValPopSizeEnvRuleMF : public EnvironmentRuleMF
{
public:
    explicit SetObjValPopSizeEnvRuleMF(VisibleModel *model);
    bool doRule() override;

private:
    Role mSpecies;
};

// Writes the value into all objects or into the one whose centre is nearest
// a point ("object select mode" "all", "nearest center"; else nothing).
class SetObjValEnvRuleMF : public EnvironmentRuleMF
{
public:
    explicit SetObjValEnvRuleMF(VisibleModel *model);
    bool doRule() override;

private:
    void record(SimulationSiteImp *site, SpatialObject *object);

    Role mDiscreteValue, mQuantValue, mMode, mX, mY, mXName, mYName, mSpeciesTrait;
};

} // namespace ZylModel
