/*
 * Implements a population rule that breeds the fish of a working list in pairs. Parameters are
 * created in the constructor, a size function may be bound later through setFunction, and each
 * firing runs doPopRule. That method reads the parameters once, then repeats one cycle: pick two
 * list indices, work out a brood size, create and stamp the young, credit the parents with eggs,
 * and, if parents die, add their totals to site sums before removing them. The helpers report
 * failure by return value (-1 or false), which skips the pair or the one stamp. Scratch vectors
 * are members shared by successive firings.
 */
#include "model/pack/salmon/SalmonReproduction.h"

#include "model/behavior/BehaviorSupport.h"
#include "model/core/ModelSite.h"
#include "model/organism/IndividualImp.h"
#include "model/organism/SpeciesImp.h"
#include "model/organism/Trait.h"
#include "model/pack/salmon/SalmonLifeCycleSupport.h"
#include "model/pack/salmon/SalmonMetaParameter.h"
#include "model/param/ScalarParameters.h"
#include "model/param/StringParameters.h"
#include "model/param/TraitParameters.h"
#include "model/population/RuleSupport.h"
#include "model/site/SimulationSiteImp.h"

#include "jovTools/calc/jovFunction.h"
#include "jovTools/calc/jovRandom.h"
#include "jovTools/text/jovNumerics.h"

#include <algorithm>
#include <cmath>

namespace ZylModel {

using jovTools::jovString;

namespace {

// Readings at or beyond this size count as no value: doPopRule tests both the variance scaler and
// the coordinates of new positions against it.
constexpr float kSpawnNoValue = 1e37f;
// At most this many pairing attempts per firing, so a huge parameter value
// cannot stall the step. Offspring of one pair past the bound every rule
// shares are refused (counted one past it here, then checked).
constexpr double kSpawnMaxAttempts = 10000000.0;
constexpr float kSpawnMaxOffspring = float(RuleSupport::kMaxNewIndividuals + 1);

// Nearest whole number, halves away from zero, never below 0 and at most the
// cap; 0 for not-a-number.
long spawnRoundCount(double value, double cap)
{
    // The test is negated on purpose: not-a-number fails every comparison, so it lands here
    // together with zero and negative values.
    if (!(value > 0.0))
        return 0;
    // The cap is applied before the conversions below, so a huge or infinite value never reaches
    // the cast to a whole number, where it might not fit.
    if (value >= cap)
        return long(cap);
    return std::max(0L, jovRound(float(value)));
}

// Adds to a site sum held by the parameter's trait, or, when that is unset,
// by the named trait; nothing when neither is given.
void spawnAccumulate(SimulationSiteImp *site, SiteTraitParameter *parameter, StringParameter *name,
                      float first, float second)
{
    // The chosen trait wins over the name, so a name given beside it is ignored. The sums grow
    // from firing to firing; "Calculate Spawning Ne" can read the same site traits and sets them
    // back to 0 after its yearly calculation.
    if (Trait *trait = parameter->getTrait()) {
        site->setQuantTraitValue(trait, first + site->getQuantTraitValue(trait) + second);
        return;
    }
    const jovString &traitName = name->getString();
    if (traitName.IsEmpty())
        return;
    site->setQuantTraitValue(traitName, first + site->getQuantTraitValue(traitName) + second);
}

} // namespace

SalmonReproductionPopRule::SalmonReproductionPopRule(const jovString &ruleName, const jovString &nickname,
                                                     VisibleModel *model, SpeciesImp *species)
    : PopulationRule(ruleName, nickname, model, species)
{
    initParameters();
}

SalmonReproductionPopRule::~SalmonReproductionPopRule()
{
    // The rule owns the parameter objects made in initParameters, so a parameter added there needs
    // its own delete here. The bound offspring function is not among them: this class only keeps a
    // pointer to it.
    delete mHermaphrodites;
    delete mParentsDie;
    delete mSexualSelection;
    delete mFamiliesPerFish;
    delete mOffspringType;
    delete mOffspringMean;
    delete mOffspringSpread;
    delete mSizeSlope;
    delete mTiming;
    delete mEggsProduced;
    delete mEggSum;
    delete mEggSumName;
    delete mEggSquares;
    delete mEggSquaresName;
    delete mBirthRiver;
    delete mDevelopmentTime;
    delete mDegreeDays;
    delete mTemperatureListName;
    delete mVarianceScaler;
    delete mVarianceScalerName;
    delete mAgeSum;
    delete mAgeSumName;
    delete mTotalAge;
}

void SalmonReproductionPopRule::initParameters()
{
    // These words are compared literally in getNumOffspring, checkBindings and pickFirstParent, so
    // renaming one here means changing it there too. The lists are static because the parameters
    // are handed their addresses, which must not point to locals that end with this call.
    static const std::vector<jovString> types = {"fixed", "normal", "size_dependent"};
    static const std::vector<jovString> timings = {"none"};
    mHermaphrodites = addBoolParameter("Hermaphrodites?", true);
    mParentsDie = addBoolParameter("Parents die?", true);
    mSexualSelection = addBoolParameter("Sexual selection?", false);
    mFamiliesPerFish = addFloatParameter("Number of families per fish", true, 0.0f, 1e37f, 1.0f);
    mOffspringType = addStringParameter("Offspring per mating type", true, &types, "normal");
    mOffspringMean = addFloatParameter("Offspring per mating", false, 0.0f, 0.0f, 2.0f);
    mOffspringSpread = addFloatParameter("Offspring per mating variance", true, 0.0f, 1e37f, 0.0f);
    mSizeSlope = addFloatParameter("Num offspring size slope", true, 0.0f, 1e37f, 0.0f);
    mTiming = addStringParameter("Reproduction timing", true, &timings, "none");
    mEggsProduced = addSpeciesTraitParameter("Num eggs produced trait");
    mEggSum = addSiteTraitParameter("Num eggs accum trait");
    mEggSumName = addStringParameter("Num eggs accum trait name", jovString());
    mEggSquares = addSiteTraitParameter("Num eggs sq accum trait");
    mEggSquaresName = addStringParameter("Num eggs sq accum trait name", jovString());
    mBirthRiver = addSpeciesTraitParameter("Birth river trait");
    mDevelopmentTime = addSpeciesTraitParameter("Egg development time trait");
    mDegreeDays = addFloatParameter("Degree days to hatch", false, 0.0f, 0.0f, 100.0f);
    mTemperatureListName = addStringParameter("Temperature list name", jovString());
    mVarianceScaler = addSiteTraitParameter("Variance scaler trait");
    mVarianceScalerName = addStringParameter("Variance scaler trait name", jovString());
    mAgeSum = addSiteTraitParameter("Sum reproductive age trait");
    mAgeSumName = addStringParameter("Sum reproductive age trait name", jovString());
    mTotalAge = addSpeciesTraitParameter("Total age trait");
}

void SalmonReproductionPopRule::setFunction(const jovString &useName, jovTools::jovFunction *function,
                                            std::vector<jovString> *errors)
{
    PopulationRule::setFunction(useName, function, errors);
    // The base class sees every binding first; only the function under this exact role name is
    // also kept here, for getNumOffspring.
    if (useName == "Num offspring function")
        mOffspringFunction = function;
}

void SalmonReproductionPopRule::checkBindings(std::vector<jovString> *errors)
{
    // The function is needed for one offspring type only, so the other types load without a
    // complaint when it is unbound.
    if (mOffspringType->getString() == "size_dependent" && !mOffspringFunction)
        reportUnboundRole("Num offspring function", errors);
}

int SalmonReproductionPopRule::pickFirstParent(const jovString &timing, const std::vector<Individual *> &individuals)
{
    // The list must not be empty when a random index is drawn; doPopRule ensures this by looping
    // only while two or more fish remain. Another timing would take the fish at the front of the
    // list.
    if (timing == "none")
        return int(RuleSupport::randomInt(unsigned(individuals.size())));
    return 0;
}

int SalmonReproductionPopRule::getMate(int first, bool hermaphrodites, bool sexualSelection,
                                       const std::vector<Individual *> &individuals)
{
    if (individuals.empty() || first < 0 || first >= int(individuals.size()))
        return -1;
    Individual *firstParent = individuals[size_t(first)];
    // Draws are made with replacement, and a draw of the first parent itself or, without
    // hermaphrodites, of a fish of the same gender uses up a try. A pair can therefore be missed
    // although a suitable mate is in the list, and the caller must expect -1.
    for (int attempt = 0; attempt < 10; ++attempt) {
        if (sexualSelection)
            continue; // mate choice by sexual selection finds no mate
        const int candidate = int(RuleSupport::randomInt(unsigned(individuals.size())));
        if (!hermaphrodites && individuals[size_t(candidate)]->getGender() == firstParent->getGender())
            continue;
        if (candidate == first)
            continue;
        return candidate;
    }
    return -1;
}

// A count of 0 and a result of -1 differ for the caller: after 0 the pair still counts as having
// spawned, so its parents can die, while -1 skips the pair and leaves both alive. An unknown type
// gives 0. Counts are rounded, so a fixed mean of 2.5 gives 3 offspring.
int SalmonReproductionPopRule::getNumOffspring(const jovString &type, float mean, float spread, Individual *first,
                                               Individual *mate)
{
    const auto checked = [this](long count) {
        RuleSupport::checkNewIndividuals(*this, double(count));
        return int(count);
    };
    if (type == "fixed")
        return checked(spawnRoundCount(mean, kSpawnMaxOffspring));
    if (type == "normal")
        return checked(spawnRoundCount(jovRandom::randomNormal(mean, spread), kSpawnMaxOffspring));
    if (type == "size_dependent") {
        if (!mOffspringFunction)
            return -1;
        // The function's input "x" is the mean size of the parents: sizes 60 and 80 give 70. The
        // input must be set before evaluate, and the result then serves as the mean of the normal
        // draw.
        float size = (first->getQuantTraitValue("Size") + mate->getQuantTraitValue("Size")) * 0.5f;
        if (jovTools::jovValue *x = mOffspringFunction->getRoleValue("x"))
            x->setValue(&size, "float");
        mOffspringFunction->evaluate();
        const float m = mOffspringFunction->currentFloat();
        return checked(spawnRoundCount(jovRandom::randomNormal(m, spread), kSpawnMaxOffspring));
    }
    return 0;
}

// Adds up temperatures, one entry per step, until degreeDays is reached, then steps back over the
// part of the last entry that was not needed. With temperatures 10, 20, 30 from timestep 0,
// fraction 0.5 and degreeDays 40, the sum runs 5, 25, 55 while days runs 0.5, 1.5, 2.5; the result
// is 2.5 - 15 / 30 = 2.
bool SalmonReproductionPopRule::eggDevelopmentTime(const std::vector<float> &temperatures, unsigned int timestep,
                                                   float fraction, float degreeDays, float &time)
{
    const size_t length = temperatures.size();
    if (length == 0)
        return false;
    size_t start = 0;
    // A timestep past the end of the list starts at its last entry, which keeps the index in
    // range.
    if (length >= 2 && timestep > 0)
        start = std::min(size_t(timestep), length - 1);
    float days = fraction;
    float sum = fraction * temperatures[start];
    float last = temperatures[start];
    for (size_t k = start + 1; k < length && sum < degreeDays; ++k) {
        last = temperatures[k];
        days += 1.0f;
        sum += temperatures[k];
    }
    if (sum == degreeDays) {
        time = days;
        return true;
    }
    if (last == 0.0f)
        return false;
    // When the list ends too early, sum - degreeDays is negative and the last temperature is taken
    // to go on: a single entry of 10 with fraction 0.5 and degreeDays 40 gives 0.5 + 35 / 10 = 4.
    time = days - (sum - degreeDays) / last;
    return std::isfinite(time);
}

void SalmonReproductionPopRule::doPopRule(std::vector<Individual *> &individuals, SimulationSiteImp *site)
{
    guardPopRule([&] {
        SpeciesImp *species = getSpecies();
        SalmonMetaParameter *smp = SalmonMetaParameter::of(species);
        // At least two fish are needed for a pair. This return leaves only the lambda, before
        // anything on the site is changed.
        if (!smp || !site || individuals.size() < 2)
            return;
        const bool hermaphrodites = mHermaphrodites->getBool();
        const bool parentsDie = mParentsDie->getBool();
        const bool sexualSelection = mSexualSelection->getBool();
        const jovString type = mOffspringType->getString();
        const float mean = mOffspringMean->getFloat();
        const float spread = mOffspringSpread->getFloat();
        const jovString timing = mTiming->getString();
        Trait *eggsTrait = salmonlife::speciesTraitOfType(mEggsProduced, species, QuantTraitType);
        Trait *riverTrait = salmonlife::speciesTraitOfType(mBirthRiver, species, DiscreteTraitType);
        Trait *developmentTrait = salmonlife::speciesTraitOfType(mDevelopmentTime, species, QuantTraitType);
        Trait *totalAgeTrait = salmonlife::speciesTraitOfType(mTotalAge, species, QuantTraitType);
        Trait *ageTrait = species->getAgeTrait();
        const float degreeDays = mDegreeDays->getFloat();

        float scaler = 1.0f;
        if (Trait *trait = mVarianceScaler->getTrait())
            scaler = site->getQuantTraitValue(trait);
        else if (!mVarianceScalerName->getString().IsEmpty())
            scaler = site->getQuantTraitValue(mVarianceScalerName->getString());
        // Written as a negated range so that not-a-number also falls back to 1.
        if (!(scaler < kSpawnNoValue && scaler > -kSpawnNoValue))
            scaler = 1.0f; // a scaler the site holds no value for scales nothing

        mTemperatures.clear();
        // The list is copied once per firing, as the pairs only read it. It is left empty when no
        // development trait is chosen, and eggDevelopmentTime is then not called.
        if (developmentTrait) {
            const std::list<float> listed = site->getQuantListTraitValue(mTemperatureListName->getString());
            mTemperatures.assign(listed.begin(), listed.end());
        }
        const unsigned int timestep = site->getTimestep();
        ModelSite *modelSite = site->getModelSite();
        const jovString riverName = modelSite ? modelSite->getName() : jovString();

        // The number of attempts is fixed from the list's size at the start: 5 fish at 0.5
        // families each give 2.5, rounded to 3. Failed pairings use up attempts too, and when
        // parents die the loop can end sooner because fewer than two fish are left.
        const long families =
            spawnRoundCount(double(individuals.size()) * double(mFamiliesPerFish->getFloat()), kSpawnMaxAttempts);
        for (long attempt = 0; attempt < families && individuals.size() >= 2; ++attempt) {
            const int a = pickFirstParent(timing, individuals);
            const int b = getMate(a, hermaphrodites, sexualSelection, individuals);
            if (a < 0 || b < 0)
                continue;
            IndividualImp *first = behaviorIndividual(individuals[size_t(a)]);
            IndividualImp *mate = behaviorIndividual(individuals[size_t(b)]);
            if (!first || !mate)
                continue;
            const int count = getNumOffspring(type, mean, spread, first, mate);
            if (count < 0)
                continue;
            const float id1 = first->getQuantTraitValue("FishID");
            const float id2 = mate->getQuantTraitValue("FishID");

            mPositions.clear();
            const jovTools::jovPosition centre = first->getPosition();
            for (int k = 0; k < count; ++k) {
                const jovTools::jovPosition p = site->getRandomPositionAround(centre, 1.0f);
                if (p.x < kSpawnNoValue && p.y < kSpawnNoValue) // an absorbing edge takes the egg
                    mPositions.push_back(p);
            }
            // The brood is as large as the number of positions kept, not the count drawn: if 2 of
            // 10 eggs are lost at an edge, 8 are asked for.
            const std::vector<IndividualImp *> made =
                site->createOffspring(first, mate, int(mPositions.size()), mPositions);
            mOffspring.assign(made.begin(), made.end());
            smp->salmonSelectMultivariateNormalValues(mOffspring, first, mate, scaler * 0.5f, nullptr);

            const float meanAge =
                (first->getQuantTraitValue(ageTrait) + mate->getQuantTraitValue(ageTrait)) * 0.5f;
            // Parents aged 3.25 and 4.25 have a mean of 3.75, so the fraction is 0.75. It becomes
            // the age of the young and also weights the first temperature in eggDevelopmentTime.
            const float fraction = meanAge - std::trunc(meanAge);
            float development = 0.0f;
            const bool hasDevelopment =
                developmentTrait && eggDevelopmentTime(mTemperatures, timestep, fraction, degreeDays, development);
            for (IndividualImp *young : made) {
                young->setQuantTraitValue("Parent1ID", id1);
                young->setQuantTraitValue("Parent2ID", id2);
                if (ageTrait)
                    young->setQuantTraitValue(ageTrait, fraction);
                if (riverTrait)
                    young->setDiscreteTraitValue(riverTrait, riverName);
                if (hasDevelopment)
                    young->setQuantTraitValue(developmentTrait, development);
            }
            if (eggsTrait) {
                // Both parents are credited with the whole brood, counted from the young really
                // made. A parent that survives keeps adding to this trait with each further
                // pairing.
                first->setQuantTraitValue(eggsTrait, first->getQuantTraitValue(eggsTrait) + float(made.size()));
                mate->setQuantTraitValue(eggsTrait, mate->getQuantTraitValue(eggsTrait) + float(made.size()));
            }
            // Surviving parents stay in the list and may be picked again, and their eggs are not
            // added to the site sums.
            if (!parentsDie)
                continue;
            if (eggsTrait) {
                const long long e1 = RuleSupport::clampToInt(first->getQuantTraitValue(eggsTrait));
                const long long e2 = RuleSupport::clampToInt(mate->getQuantTraitValue(eggsTrait));
                // A parent enters the sums once, at its death, with its total over all pairings.
                // Two parents with 100 eggs each add 200 to the egg sum and 20000 to the sum of
                // squares; at total ages 3 and 4 they add 700 to the age sum.
                spawnAccumulate(site, mEggSum, mEggSumName, float(e1), float(e2));
                spawnAccumulate(site, mEggSquares, mEggSquaresName, float(e1 * e1), float(e2 * e2));
                if (totalAgeTrait && (mAgeSum->getTrait() || !mAgeSumName->getString().IsEmpty()))
                    spawnAccumulate(site, mAgeSum, mAgeSumName,
                                     float(e1) * first->getQuantTraitValue(totalAgeTrait),
                                     float(e2) * mate->getQuantTraitValue(totalAgeTrait));
            }
            // Everything needed from the parents has to be read before this point. Their pointers
            // must also leave the working list, or a later attempt could pick a deleted fish.
            site->deleteIndividual(first);
            site->deleteIndividual(mate);
            // The larger index goes first, since erasing the smaller one would shift it: for 2 and
            // 5, removing 5 leaves 2 in place. The indices differ because getMate never returns
            // the first parent.
            individuals.erase(individuals.begin() + std::max(a, b));
            individuals.erase(individuals.begin() + std::min(a, b));
        }
        // Drops the pointers to the last brood, so the member does not hold on to fish that may be
        // deleted between firings.
        mOffspring.clear();
    });
}

void registerSalmonReproduction()
{
    PopulationRule::factory().add("Salmon Reproduction", [](const jovString &kind, const jovString &nickname,
                                                            VisibleModel *model, SpeciesImp *species)
                                                             -> PopulationRule * {
        return new SalmonReproductionPopRule(kind, nickname, model, species);
    });
}

} // namespace ZylModel
