#pragma once
// Movement rules with a direction: toward or away from a target found by a
// getter or held in a trait, to a position a getter finds, along a heading
// kept in a quantitative trait (with random turns, turning toward a target
// or away from a neighbour, kept to a home environment, or a plain turn),
// sinking toward a height, jumping into a rectangle and circulating up and
// down. Every one answers true; one without the getter, trait or parameter
// it needs does nothing.

#include "model/behavior/MovementRules.h"

namespace ZylModel {

class IndividualGetter;
class IntParameter;
class SiteParameter;
class PositionGetter;
class StringParameter;

// "Directional Movement": a step of its speed toward (or away from) what the
// "Location getter" finds, else (or when the environment refuses) a random
// step; the heading trait of its species records the step's direction.
class DirectionalMoveBehRule : public MoveBehRule
{
public:
    DirectionalMoveBehRule(const jovTools::jovString &ruleName, const jovTools::jovString &nickname,
                           VisibleModel *model, SpeciesImp *species);
    ~DirectionalMoveBehRule() override;
    bool doRule(Individual *individual, SimulationSite *site) override;
    void setInfoGetter(const jovTools::jovString &useName, InfoGetter *getter,
                       std::vector<jovTools::jovString> *errors) override;
    InfoGetterUseNameVecHolder *getInfoGetters() override;

private:
    InfoGetter *mLocationGetter = nullptr;
    BoolParameter *mToward = nullptr;
    BoolParameter *mRandomIfNone = nullptr;
    SpeciesTraitParameter *mHeadingTrait = nullptr;
};

// A step toward (or away from) the first individual of an individual-list
// trait, or the position of a position trait; no environment test.
class DirMoveTowardTraitBehRule : public MoveBehRule
{
public:
    DirMoveTowardTraitBehRule(const jovTools::jovString &ruleName, const jovTools::jovString &nickname,
                              VisibleModel *model, SpeciesImp *species, bool positionTrait);
    ~DirMoveTowardTraitBehRule() override;
    bool doRule(Individual *individual, SimulationSite *site) override;

private:
    bool mPositionTrait;
    BoolParameter *mToward = nullptr;
    BoolParameter *mRandomIfNone = nullptr;
    SpeciesTraitParameter *mTargetTrait = nullptr;
};

// "Move To Location": to the position its "New location getter" finds.
class MoveToLocationRule : public BehaviorRule
{
public:
    using BehaviorRule::BehaviorRule;
    bool doRule(Individual *individual, SimulationSite *site) override;
    void setInfoGetter(const jovTools::jovString &useName, InfoGetter *getter,
                       std::vector<jovTools::jovString> *errors) override;
    InfoGetterUseNameVecHolder *getInfoGetters() override;

private:
    PositionGetter *mLocationGetter = nullptr;
};

// "Transplant To Site": asks the run to move the individual to the running
// site of "Move to" once the step's rules are done; the individual stays
// where it is for the rest of this step. The run's queue of moves between
// sites is reached through setSiteMoveQueue, by default the model's run data
// (its moves between sites); without one (or without a destination) nothing
// is asked.
class TransplantToSiteRule : public BehaviorRule
{
public:
    using SiteMoveQueue = void (*)(VisibleModel *model, Individual *individual, SimulationSite *from,
                                   SimulationSite *to);
    static void setSiteMoveQueue(SiteMoveQueue queue);
    static SiteMoveQueue siteMoveQueue();

    TransplantToSiteRule(const jovTools::jovString &ruleName, const jovTools::jovString &nickname,
                         VisibleModel *model, SpeciesImp *species);
    ~TransplantToSiteRule() override;
    bool doRule(Individual *individual, SimulationSite *site) override;

private:
    SiteParameter *mMoveTo = nullptr;
};

// "Path Movement" and "Path Movement with Home Environment": a heading step,
// turning by chance and bouncing off the site's edges; the home variant
// keeps to its home states unless it leaves by chance.
class PathMoveBehRule : public MoveBehRule
{
public:
    PathMoveBehRule(const jovTools::jovString &ruleName, const jovTools::jovString &nickname, VisibleModel *model,
                    SpeciesImp *species, bool homeEnvironment);
    ~PathMoveBehRule() override;
    bool doRule(Individual *individual, SimulationSite *site) override;

private:
    bool pathStep(IndividualImp *individual, SimulationSiteImp *site);
    bool homeStep(IndividualImp *individual, SimulationSiteImp *site);

    bool mHome;
    SpeciesTraitParameter *mHeadingTrait = nullptr;
    FloatParameter *mTurnChance = nullptr;
    FloatParameter *mTurnAmount = nullptr;
    EnvironmentParameter *mHomeEnvironment = nullptr;
    StringVectorParameter *mHomeStates = nullptr;
    FloatParameter *mAlienTurnChance = nullptr;
    FloatParameter *mLeaveChance = nullptr;
    SpeciesTraitParameter *mCheckTrait = nullptr;
};

// "Path Turn Toward": turns by at most "Maximum heading change" toward what
// the "Location getter" finds, or away from the "Neighbor getter"'s find,
// and steps along the heading; refused steps turn it back.
class PathTurnTowardBehRule : public MoveBehRule
{
public:
    PathTurnTowardBehRule(const jovTools::jovString &ruleName, const jovTools::jovString &nickname,
                          VisibleModel *model, SpeciesImp *species);
    ~PathTurnTowardBehRule() override;
    bool doRule(Individual *individual, SimulationSite *site) override;
    void setInfoGetter(const jovTools::jovString &useName, InfoGetter *getter,
                       std::vector<jovTools::jovString> *errors) override;
    InfoGetterUseNameVecHolder *getInfoGetters() override;
    // Whether "Environment" refuses the step off its allowed states; a
    // refused target becomes the current position.
    bool checkEnvironment(const jovTools::jovPosition &current, jovTools::jovPosition &target,
                          SimulationSiteImp *site);

private:
    InfoGetter *mLocationGetter = nullptr;
    IndividualGetter *mNeighborGetter = nullptr;
    SpeciesTraitParameter *mHeadingTrait = nullptr;
    FloatParameter *mMaxTurn = nullptr;
    BoolParameter *mAvoid = nullptr;
    FloatParameter *mNeighborDistance = nullptr;
    BoolParameter *mTargetSpeedOn = nullptr;
    FloatParameter *mTargetSpeed = nullptr;
};

// "Turn": changes the heading trait by "Heading change amount" to the left,
// right or a random side; no move.
class TurnBehRule : public BehaviorRule
{
public:
    TurnBehRule(const jovTools::jovString &ruleName, const jovTools::jovString &nickname, VisibleModel *model,
                SpeciesImp *species);
    ~TurnBehRule() override;
    bool doRule(Individual *individual, SimulationSite *site) override;

private:
    SpeciesTraitParameter *mHeadingTrait = nullptr;
    FloatParameter *mAmount = nullptr;
    StringParameter *mDirection = nullptr;
    int mDirectionKind = 0;
    jovTools::jovString mDirectionSeen;
};

// "Sink": toward smaller y at its speed (larger y for a negative speed),
// stopping on the given height or the site's edge.
class SinkBehRule : public MoveBehRule
{
public:
    SinkBehRule(const jovTools::jovString &ruleName, const jovTools::jovString &nickname, VisibleModel *model,
                SpeciesImp *species);
    ~SinkBehRule() override;
    bool doRule(Individual *individual, SimulationSite *site) override;

private:
    BoolParameter *mStopAt = nullptr;
    FloatParameter *mStopY = nullptr;
};

// "Jump": by chance, to a random point of a rectangle.
class JumpMoveBehRule : public BehaviorRule
{
public:
    JumpMoveBehRule(const jovTools::jovString &ruleName, const jovTools::jovString &nickname, VisibleModel *model,
                    SpeciesImp *species);
    ~JumpMoveBehRule() override;
    bool doRule(Individual *individual, SimulationSite *site) override;

private:
    FloatParameter *mChance = nullptr;
    FloatParameter *mMinX = nullptr;
    FloatParameter *mMaxX = nullptr;
    FloatParameter *mMinY = nullptr;
    FloatParameter *mMaxY = nullptr;
};

// "Vertical Circulation": up and down between two heights as if carried
// around a wheel, its angle kept in a trait.
class VerticalCirculationBehRule : public BehaviorRule
{
public:
    VerticalCirculationBehRule(const jovTools::jovString &ruleName, const jovTools::jovString &nickname,
                               VisibleModel *model, SpeciesImp *species);
    ~VerticalCirculationBehRule() override;
    bool doRule(Individual *individual, SimulationSite *site) override;

private:
    SpeciesTraitParameter *mAngleTrait = nullptr;
    FloatParameter *mMinY = nullptr;
    FloatParameter *mMaxY = nullptr;
    FloatParameter *mRadialSpeed = nullptr;
};

// Adds these movement rule kinds to BehaviorRule::factory().
void registerDirectedMovementRules();

} // namespace ZylModel
