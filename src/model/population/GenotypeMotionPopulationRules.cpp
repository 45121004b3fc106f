/*
 * Two population rules that act on a whole site: both ignore the list of individuals passed to
 * doPopRule and work from the site and their own parameters. The constructors create those
 * parameters, doPopRule reads their values on each run, and the destructors delete them. One rule
 * creates individuals at transplant places, then gives each its alleles, initial traits and sex;
 * the other overwrites a position trait with a velocity vector.
 * registerGenotypeMotionPopulationRules() has to run before the rule factory can make either of
 * them by name.
 */
#include "model/population/GenotypeMotionPopulationRules.h"

#include "model/core/ZylModelGlobals.h"
#include "model/organism/IndividualImp.h"
#include "model/organism/SpeciesImp.h"
#include "model/organism/Trait.h"
#include "model/param/ScalarParameters.h"
#include "model/param/StringParameters.h"
#include "model/param/TraitParameters.h"
#include "model/population/RuleSupport.h"
#include "model/site/SimulationSiteImp.h"

#include <cmath>
#include <list>

namespace ZylModel {

using jovTools::jovPosition;
using jovTools::jovString;

// ---- Add Genotype Time X ------------------------------------------------------------

AddGenotypeTimeXPopRule::AddGenotypeTimeXPopRule(const jovString &ruleName, const jovString &nickname,
                                                 VisibleModel *model, SpeciesImp *species)
    : PopulationRule(ruleName, nickname, model, species)
{
    mTimestep = addIntParameter("Timestep", true, 0, 32767, 0);
    mCount = addIntParameter("Number of immigrants", true, 0, 32767, 0);
    mLocus = addStringParameter("Locus name", jovString());
    mAllele1 = addStringParameter("Allele 1 name", jovString());
    mAllele2 = addStringParameter("Allele 2 name", jovString());
}

AddGenotypeTimeXPopRule::~AddGenotypeTimeXPopRule()
{
    delete mTimestep;
    delete mCount;
    delete mLocus;
    delete mAllele1;
    delete mAllele2;
}

void AddGenotypeTimeXPopRule::doPopRule(std::vector<Individual *> &, SimulationSiteImp *site)
{
    // The sign is tested before the cast, because -1 would become a huge unsigned step. The match
    // is exact: a value of 5 acts at step 5 and not at step 6.
    if (mTimestep->getInt() < 0 || site->getTimestep() != static_cast<unsigned int>(mTimestep->getInt()))
        return;
    const int n = mCount->getInt();
    SpeciesImp *species = getSpecies();
    // The member list keeps its storage between runs. It is emptied here so that a count of 0
    // leaves no places from an earlier run and the loop adds nobody.
    mPositions.clear();
    if (n > 0)
        species->getPositionsForTransplants(mPositions, n, site->getModelSite());
    const jovString locusName = mLocus->getString();
    if (!species->getLocus(locusName))
        return;
    // Alleles are single characters: the first of each name. Without one
    // the genotype is unknown and nobody is added.
    const jovString first = mAllele1->getString();
    const jovString second = mAllele2->getString();
    if (first.IsEmpty() || second.IsEmpty())
        return;
    const char a1 = first.toCString()[0];
    const char a2 = second.toCString()[0];
    Trait *sex = species->getGenderTrait();
    static const jovString maleText("Male");
    static const jovString femaleText("Female");
    // The places returned, not the requested count, set how many individuals are tried.
    const int placed = static_cast<int>(mPositions.size());
    for (int j = 0; j < placed; ++j) {
        jovPosition at = mPositions[size_t(j)];
        auto *made = static_cast<IndividualImp *>(site->createIndividual(species, at, EitherGender, false));
        if (!made)
            continue;
        // The alleles go in first, so the traits are initialized on an individual that already has
        // its genotype. Sex comes last, so the initialization cannot overwrite it.
        made->setAllele1(locusName, a1);
        made->setAllele2(locusName, a2);
        made->initializeTraitValues(made, site);
        // The split goes by place index against half the requested count. With 5 requested, n / 2
        // is 2, so places 0 and 1 become male and 2 to 4 female.
        if (sex)
            made->setDiscreteTraitValue(sex, j < n / 2 ? maleText : femaleText);
    }
}

// ---- Set Velocity From Speed --------------------------------------------------------

SetVelocityFromSpeedPopRule::SetVelocityFromSpeedPopRule(const jovString &ruleName, const jovString &nickname,
                                                         VisibleModel *model, SpeciesImp *species)
    : PopulationRule(ruleName, nickname, model, species)
{
    mSpeed = addFloatParameter("Speed", true, 0.0f, 1e37f, 1.0f);
    mVelocity = addSpeciesTraitParameter("Velocity trait");
}

SetVelocityFromSpeedPopRule::~SetVelocityFromSpeedPopRule()
{
    delete mSpeed;
    delete mVelocity;
}

void SetVelocityFromSpeedPopRule::doPopRule(std::vector<Individual *> &, SimulationSiteImp *site)
{
    // A trait chosen from another species, no trait, or one that is not a position trait leaves
    // everybody unchanged.
    Trait *velocity = mVelocity->getTrait();
    if (mVelocity->getSpecies() != getSpecies() || !velocity || velocity->getTraitType() != PositionTraitType)
        return;
    std::list<Individual *> *all = site->getIndividuals(getSpecies());
    if (!all)
        return;
    for (Individual *one : *all) {
        // The draw is scaled to a full turn in radians, so the vector's length equals the speed
        // whatever the direction. A draw of 0.25 gives about 1.5708, which at speed 2 is roughly
        // (0, 2).
        const float angle = float(double(RuleSupport::randomFloat(0.0f, 1.0f)) * 6.2831853076);
        const double speed = mSpeed->getFloat();
        const jovPosition value(float(std::cos(double(angle)) * speed), float(std::sin(double(angle)) * speed));
        static_cast<IndividualImp *>(one)->setPositionTraitValue(velocity, value);
    }
}

// ---- registration -------------------------------------------------------------------

namespace {

// Rule is fixed at compile time, so the lambda captures nothing; any class registered this way
// needs the same four-argument constructor.
template <class Rule>
void addGenotypeMotionPopKind(const char *name)
{
    PopulationRule::factory().add(name, [](const jovString &kind, const jovString &nickname, VisibleModel *model,
                                           SpeciesImp *species) -> PopulationRule * {
        return new Rule(kind, nickname, model, species);
    });
}

} // namespace

void registerGenotypeMotionPopulationRules()
{
    addGenotypeMotionPopKind<AddGenotypeTimeXPopRule>("Add Genotype Time X");
    addGenotypeMotionPopKind<SetVelocityFromSpeedPopRule>("Set Velocity From Speed");
}

} // namespace ZylModel
