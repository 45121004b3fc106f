#pragma once
// Behaviour rules that move an individual on its running site. The base
// gives a speed (a trait of the individual or the "Speed" parameter) and an
// optional restriction to allowed states of a discrete environment: an
// individual standing on an allowed state may not step off them, one
// standing elsewhere moves freely. Every movement rule answers true.
//
// The random walks: a plain random step, a step that avoids landing near
// others of its species, a step kept within a tether of a home base, and a
// walk that keeps a heading and changes it at random.

#include "model/rule/BehaviorRule.h"

#include "jovTools/spatial/jovPosition.h"

#include <vector>

namespace ZylModel {

class BoolParameter;
class EnvironmentParameter;
class FloatParameter;
class IndividualImp;
class SimulationSiteImp;
class SpeciesTraitParameter;
class StringVectorParameter;

class MoveBehRule : public BehaviorRule
{
public:
    MoveBehRule(const jovTools::jovString &ruleName, const jovTools::jovString &nickname, VisibleModel *model,
                SpeciesImp *species);
    ~MoveBehRule() override;

    // Leaves the individual where it is.
    bool doRule(Individual *individual, SimulationSite *site) override;

    // The individual's "Speed trait" value when that trait is set, else "Speed".
    float getSpeed(IndividualImp *individual) const;
    // Whether "Environment" allows the step; throws "Error implementing
    // environment" when the site has no grid of it.
    bool checkPos(const jovTools::jovPosition &current, const jovTools::jovPosition &target,
                  SimulationSiteImp *site) const;

protected:
    // Moves the individual to the target. A target before the site's origin
    // is brought onto the site's low edge first, so no move ever asks for a
    // negative row or column.
    static void moveTo(IndividualImp *individual, SimulationSiteImp *site, const jovTools::jovPosition &target);

    FloatParameter *mSpeed = nullptr;
    SpeciesTraitParameter *mSpeedTrait = nullptr;
    EnvironmentParameter *mEnvironment = nullptr;
    StringVectorParameter *mAllowedStates = nullptr;
};

// "Random Movement": one random step of its speed, when the environment
// allows it.
class RandomMoveBehRule : public MoveBehRule
{
public:
    using MoveBehRule::MoveBehRule;
    bool doRule(Individual *individual, SimulationSite *site) override;

protected:
    OwnClassStep ownClassStep() const override;
    void randomStep(IndividualImp *individual, SimulationSiteImp *site);

private:
    // doRule for everything the planned step does not take: a speed trait,
    // an environment, another class of individual or site, edges that do
    // not reflect.
    [[gnu::noinline]] bool stepGenerally(Individual *individual, SimulationSite *site);
    // Reads the settings the planned step uses, at the engine's change count.
    [[gnu::noinline]] void planStep();

    // Resolved at mPlanGeneration (0: never): whether the step is planned
    // (no environment, no speed trait; 0 when it is, 1 when not) and its
    // speed, the "Speed" value.
    unsigned mPlanGeneration = 0;
    unsigned mUnplanned = 1;
    float mPlanSpeed = 0.0f;
};

// "Random Movement No Overlap": up to five random steps, taking the first
// that lands farther than "No Overlap Radius" from every other individual of
// its species.
class RandomMoveNoOverlapBehRule : public MoveBehRule
{
public:
    RandomMoveNoOverlapBehRule(const jovTools::jovString &ruleName, const jovTools::jovString &nickname,
                               VisibleModel *model, SpeciesImp *species);
    ~RandomMoveNoOverlapBehRule() override;
    bool doRule(Individual *individual, SimulationSite *site) override;

private:
    FloatParameter *mRadius = nullptr;
    std::vector<Individual *> mNear;
    std::vector<Species *> mOwnSpecies;
};

// "Random Movement with Tether": up to five random steps, taking the first
// within "Tether length" of the home base (a position trait, or the first
// individual of an individual-list trait).
class RandomMoveTetherBehRule : public RandomMoveBehRule
{
public:
    RandomMoveTetherBehRule(const jovTools::jovString &ruleName, const jovTools::jovString &nickname,
                            VisibleModel *model, SpeciesImp *species);
    ~RandomMoveTetherBehRule() override;
    bool doRule(Individual *individual, SimulationSite *site) override;

private:
    FloatParameter *mTether = nullptr;
    SpeciesTraitParameter *mHomeTrait = nullptr;
    BoolParameter *mMoveWithoutHome = nullptr;
};

// "Biased Random Walk": keeps its heading (a trait), turns to a fresh one by
// chance, at the site's edge and at the border of its allowed area.
class BiasedRandomWalkBehRule : public MoveBehRule
{
public:
    BiasedRandomWalkBehRule(const jovTools::jovString &ruleName, const jovTools::jovString &nickname,
                            VisibleModel *model, SpeciesImp *species);
    ~BiasedRandomWalkBehRule() override;
    bool doRule(Individual *individual, SimulationSite *site) override;

private:
    FloatParameter *mTurnChance = nullptr;
    SpeciesTraitParameter *mHeadingTrait = nullptr;
};

// Adds the movement rule kinds to BehaviorRule::factory().
void registerMovementRules();

} // namespace ZylModel
