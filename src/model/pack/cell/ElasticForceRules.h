#pragma once
// The force rules of the cell-mechanics pack only ever add to an
// individual's built-in "Force" (a position trait) and "Torque"; "Velocity
// Move from Force and Torque" alone turns them into motion and nothing in
// the pack resets them.
//
// "Calculate Elastic Forces" is the base of the elastic rules (its own step
// does nothing). "Calculate Membrane Elastic Forces" holds a chain of
// membrane segments together with zero-length springs between facing ends,
// pushes segments inside an optional circle outward, inserts a segment where
// a gap opens and removes one whose neighbours have come close.

#include "model/population/PopulationRule.h"

namespace ZylModel {

class BoolParameter;
class FloatParameter;
class SpeciesTraitParameter;
class SpeciesTraitVectorParameter;
class Trait;

class CalculateElasticForcesPopRule : public PopulationRule
{
public:
    CalculateElasticForcesPopRule(const jovTools::jovString &ruleName, const jovTools::jovString &nickname,
                                  VisibleModel *model, SpeciesImp *species);
    ~CalculateElasticForcesPopRule() override;
    // Nothing.
    void doPopRule(std::vector<Individual *> &individuals, SimulationSiteImp *site) override;

protected:
    // The orientation trait when it is a quantitative trait of the rule's
    // species; null otherwise.
    Trait *checkTraits() const;

    FloatParameter *mTranslational = nullptr;
    FloatParameter *mTorsional = nullptr;
    SpeciesTraitParameter *mOrientationTrait = nullptr;
};

class CalculateMembraneElasticForcesPopRule : public CalculateElasticForcesPopRule
{
public:
    CalculateMembraneElasticForcesPopRule(const jovTools::jovString &ruleName, const jovTools::jovString &nickname,
                                          VisibleModel *model, SpeciesImp *species);
    ~CalculateMembraneElasticForcesPopRule() override;
    void doPopRule(std::vector<Individual *> &individuals, SimulationSiteImp *site) override;

private:
    SpeciesTraitParameter *mPlusTrait = nullptr;
    SpeciesTraitParameter *mMinusTrait = nullptr;
    SpeciesTraitVectorParameter *mTrackTraits = nullptr;
    BoolParameter *mForceCurve = nullptr;
    FloatParameter *mCurveX = nullptr;
    FloatParameter *mCurveY = nullptr;
    FloatParameter *mRadius = nullptr;
    FloatParameter *mCurveForce = nullptr;
    FloatParameter *mAddThreshold = nullptr;
    FloatParameter *mSubtractThreshold = nullptr;
};

} // namespace ZylModel
