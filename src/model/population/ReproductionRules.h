#pragma once
// Reproduction as a behaviour rule of one individual (the focal individual):
// whether it reproduces now, how many offspring it makes, where they go,
// their share of the parent's energy, their death at birth, their mutation
// at one locus, and whether the parent dies. The kinds are made by exact
// name ("Simple Clone", "Probabilistic Clone", "Density Dependent Clone",
// "Age-Specific Clone", "Trait Threshold Clone", "Simple Sex", "Probabilistic
// Sex By Trait 1", "Probabilistic Sex By Trait 2", "Fuse Gametes", "Snail
// Sex"), registered into BehaviorRule::factory() by registerReproductionRules().
//
// A rule answers true while the focal individual lives, so the behaviour
// chain goes on, and false when the rule removed it.

#include "model/rule/BehaviorRule.h"

#include "jovTools/spatial/jovPosition.h"

#include <vector>

namespace ZylModel {

class BoolParameter;
class FloatParameter;
class IndividualImp;
class SimulationSiteImp;
class SiteTraitParameter;
class SpeciesTraitParameter;
class StringParameter;
class Trait;

class ReproductionBehRule : public BehaviorRule
{
public:
    ReproductionBehRule(const jovTools::jovString &name, const jovTools::jovString &nickname, VisibleModel *model,
                        SpeciesImp *species);
    ~ReproductionBehRule() override;

    // "Minimum energy for reproduction" <= the individual's energy (true
    // without an energy trait).
    virtual bool checkEnergy(IndividualImp *individual);
    // minimum <= age <= "Maximum age for reproduction" (true without an age
    // trait); the minimum is the individual's "Age at maturity trait" value
    // when that names a quantitative trait of its species.
    virtual bool checkAge(IndividualImp *individual);
    // Gives the offspring together fraction x total (spread by the variance)
    // and the parent, when given and the fraction is at most 1, the rest.
    virtual bool divideTraitAmongOffspring(float total, std::vector<IndividualImp *> &offspring, Trait *trait,
                                           SimulationSiteImp *site, IndividualImp *parent);
    // The count rounded at random (after division by the timestep factor,
    // when given: a factor of 0 or less makes no offspring), then the count form.
    virtual bool clone(IndividualImp *parent, SimulationSiteImp *site, FloatParameter *count,
                       FloatParameter *distance, BoolParameter *copyTraits, std::vector<IndividualImp *> &offspring,
                       FloatParameter *timestepFactor);
    // count copies around the parent, births, age zero, mutation, the
    // parent's death; true when the parent still lives.
    virtual bool clone(IndividualImp *parent, SimulationSiteImp *site, int count, FloatParameter *distance,
                       BoolParameter *copyTraits, std::vector<IndividualImp *> &offspring);
    // Counts the births on the birth-count site trait, then lets offspring
    // die at birth (they leave the list).
    void processBirths(std::vector<IndividualImp *> &offspring, SimulationSiteImp *site);

    // The reproduction kind of that name, or null (errors untouched).
    static BehaviorRule *makeBehaviorReproductionRule(const jovTools::jovString &name,
                                                      const jovTools::jovString &nickname, VisibleModel *model,
                                                      SpeciesImp *species, std::vector<jovTools::jovString> *errors);

protected:
    // The engine's own individual and running site behind the interfaces,
    // or false.
    static bool engineObjects(Individual *individual, SimulationSite *site, IndividualImp *&focal,
                              SimulationSiteImp *&running);
    // The focal's energy (0 without an energy trait) and the trait.
    static float energyOf(IndividualImp *individual, Trait *&energyTrait);
    // Rounds probabilistically. A count past the bound every rule shares is
    // refused (the engine's exception names the rule) before any draw.
    int offspringCount(double n) const;
    // What checkAge and checkEnergy answer, for the individual's species
    // read once by the caller; energyAllows also gives the energy trait (null
    // without one) and the energy (0 then).
    bool ageAllows(IndividualImp *individual, SpeciesImp *species);
    bool energyAllows(IndividualImp *individual, SpeciesImp *species, Trait *&energyTrait, float &energy);
    // Both checks at once for the individual's own species, with the energy
    // trait and energy as energyAllows gives them.
    bool readyToReproduce(IndividualImp *individual, Trait *&energyTrait, float &energy);
    // n positions at the distance around the centre, into mPositions.
    void positionsAround(SimulationSiteImp *site, const jovTools::jovPosition &centre, float distance, int n);

    FloatParameter *mMinAge;
    FloatParameter *mMaxAge;
    FloatParameter *mMinEnergy;
    FloatParameter *mFraction;
    FloatParameter *mVariance;
    BoolParameter *mAgeZero;
    BoolParameter *mParentDies;
    SiteTraitParameter *mBirthCount;
    BoolParameter *mMortality;
    FloatParameter *mDeathProbability;
    SpeciesTraitParameter *mMaturityTrait;
    StringParameter *mLocus;
    FloatParameter *mMutation;

    // Reused between runs so a run allocates as little as it can.
    std::vector<jovTools::jovPosition> mPositions;
    std::vector<IndividualImp *> mOffspring;

private:
    void mutate(IndividualImp *offspring, SimulationSiteImp *site);
};

// Fills BehaviorRule::factory() with the reproduction kinds; called once
// from registerEngine().
void registerReproductionRules();

} // namespace ZylModel
