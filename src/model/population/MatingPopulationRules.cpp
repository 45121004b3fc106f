/*
 * Pairs listed individuals of one species at a site and has the site create each pair's offspring
 * around the first parent. doPopRule is the entry: it hands over to doSpatial when mates are
 * restricted by distance, and otherwise draws up to a set number of pairs itself. Both routes can
 * split the list by sex first, both make offspring through mate, and both end in killAll when the
 * parents are to die. The member lists are working space, cleared before use, and their pointers
 * have no meaning after the run.
 */
#include "model/population/MatingPopulationRules.h"

#include "model/core/ZylModelGlobals.h"
#include "model/organism/IndividualImp.h"
#include "model/organism/SpeciesImp.h"
#include "model/organism/Trait.h"
#include "model/param/ScalarParameters.h"
#include "model/population/PopulationChanges.h"
#include "model/population/RuleSupport.h"
#include "model/site/SimulationSiteImp.h"

#include <algorithm>

namespace ZylModel {

using jovTools::jovPosition;
using jovTools::jovString;

ReproduceSexuallyPopRule::ReproduceSexuallyPopRule(const jovString &ruleName, const jovString &nickname,
                                                   VisibleModel *model, SpeciesImp *species)
    : PopulationRule(ruleName, nickname, model, species)
{
    mOffspring = addFloatParameter("Number of offspring per mating", true, 0.0f, 1e37f, 0.0f);
    mMatings = addFloatParameter("Number of matings", true, 0.0f, 1e37f, 0.0f);
    mReplacement = addBoolParameter("Use replacement?", true);
    mDistance = addFloatParameter("Offspring distance", false, 0.0f, 0.0f, 1.0f);
    mParentsDie = addBoolParameter("Parents die?", false);
    mPerCapita = addBoolParameter("Matings per capita?", false);
    mUseGender = addBoolParameter("Use gender?", false);
    mSpatial = addBoolParameter("Spatially restrict mates?", false);
    mMateDistance = addFloatParameter("Maximum mate distance", true, 0.0f, 1e37f, 1.0f);
}

ReproduceSexuallyPopRule::~ReproduceSexuallyPopRule()
{
    // The rule owns the parameters its constructor added, so a parameter added there needs its
    // delete here.
    delete mOffspring;
    delete mMatings;
    delete mReplacement;
    delete mDistance;
    delete mParentsDie;
    delete mPerCapita;
    delete mUseGender;
    delete mSpatial;
    delete mMateDistance;
}

// The two result lists are appended to, not cleared, so callers clear them first. If the species
// has no discrete "Sex" trait, both get nothing while the source list is still emptied; no pair
// can then be drawn and nobody is left to die.
void ReproduceSexuallyPopRule::sortParentsByGender(std::vector<Individual *> &list, std::vector<Individual *> &females,
                                                   std::vector<Individual *> &males)
{
    static const jovString sexName("Sex");
    static const jovString maleText("Male");
    static const jovString femaleText("Female");
    SpeciesImp *species = getSpecies();
    Trait *sex = species ? species->getTrait(sexName) : nullptr;
    if (sex && sex->getTraitType() == DiscreteTraitType) {
        for (Individual *one : list) {
            const jovString value = static_cast<IndividualImp *>(one)->getDiscreteTraitValue(sex);
            if (value == maleText)
                males.push_back(one);
            else if (value == femaleText)
                females.push_back(one);
        }
    }
    list.clear();
}

// Draws one place per offspring around the first parent and lets the site make them there. The
// result counts what the site really made, which may be less than the number asked for.
size_t ReproduceSexuallyPopRule::mate(Individual *first, Individual *second, SimulationSiteImp *site)
{
    const int k = RuleSupport::probabilisticInt(mOffspring->getFloat());
    // doSpatial reads this after the call to tell a mating that asked for no offspring from one
    // that asked and got none.
    mAsked = k;
    const jovPosition centre = first->getPosition();
    const float distance = mDistance->getFloat();
    mPositions.clear();
    // A place past an absorbing edge gets no offspring (the site's births
    // leave out the no-position mark).
    for (int i = 0; i < k; ++i)
        mPositions.push_back(site->getRandomPositionAround(centre, distance));
    if (mPositions.empty())
        return 0;
    return site
        ->createOffspring(static_cast<IndividualImp *>(first), static_cast<IndividualImp *>(second),
                          int(mPositions.size()), mPositions)
        .size();
}

// The list is emptied with the deletions so that no pointer to a deleted individual stays in it.
// An individual must stand in only one of the lists passed during a run.
void ReproduceSexuallyPopRule::killAll(std::vector<Individual *> &list, SimulationSiteImp *site)
{
    for (Individual *one : list)
        site->deleteIndividual(one);
    list.clear();
}

void ReproduceSexuallyPopRule::doPopRule(std::vector<Individual *> &individuals, SimulationSiteImp *site)
{
    if (mSpatial->getBool()) {
        doSpatial(individuals, site);
        return;
    }
    mFemales.clear();
    mMales.clear();
    mMated.clear();
    // With fewer than two listed individuals nothing is paired, but control still reaches the
    // parents' death below.
    if (individuals.size() >= 2) {
        float matings = mMatings->getFloat();
        // The count is multiplied by all listed individuals, before any split by sex: 0.5 per head
        // with 40 listed gives 20 matings, whether 10 or 20 of them are female.
        if (mPerCapita->getBool())
            matings *= float(individuals.size());
        const int m = RuleSupport::clampToInt(matings);
        const bool gender = mUseGender->getBool();
        std::vector<Individual *> *firsts = &individuals;
        std::vector<Individual *> *seconds = &individuals;
        if (gender) {
            sortParentsByGender(individuals, mFemales, mMales);
            firsts = &mFemales;
            seconds = &mMales;
        }
        const bool replace = mReplacement->getBool();
        for (int t = 0; t < m; ++t) {
            // Without replacement the lists shrink by a pair each time, so the run may end before
            // m matings. One shared list needs two entries; with separate lists one in each is
            // enough.
            if (firsts->empty() || seconds->empty() || (firsts->size() < 2 && !gender))
                break;
            const unsigned int firstCount = static_cast<unsigned int>(firsts->size());
            const unsigned int i = RuleSupport::randomInt(firstCount);
            unsigned int j;
            if (gender) {
                j = RuleSupport::randomInt(static_cast<unsigned int>(seconds->size()));
            } else {
                // Never a mating with itself; a run of redraws that keeps
                // giving the first parent ends with the next entry.
                j = RuleSupport::randomInt(firstCount);
                for (int redraws = 0; j == i; ++redraws) {
                    if (redraws >= MaxPartnerRedraws) {
                        // At least two entries are present here, so the next index, wrapping to 0
                        // at the end, always differs from i.
                        j = (i + 1) % firstCount;
                        break;
                    }
                    j = RuleSupport::randomInt(firstCount);
                }
            }
            Individual *a = (*firsts)[i];
            Individual *b = (*seconds)[j];
            mate(a, b, site);
            if (!replace) {
                // Mated parents leave the drawing lists but are kept here, since they would
                // otherwise escape the parents' death at the end.
                mMated.push_back(a);
                mMated.push_back(b);
                if (gender) {
                    firsts->erase(firsts->begin() + i);
                    seconds->erase(seconds->begin() + j);
                } else {
                    // The higher index goes first because an erase shifts all later entries down.
                    // With i = 1 and j = 4, erasing 1 first would move the second parent to index
                    // 3.
                    firsts->erase(firsts->begin() + std::max(i, j));
                    firsts->erase(firsts->begin() + std::min(i, j));
                }
            }
        }
    }
    // Between them these lists hold each parent once: unpaired ones are still in the first three,
    // pairs taken out are in mMated. After a split by sex, individuals of neither sex are in none
    // of them and live on.
    if (mParentsDie->getBool()) {
        killAll(individuals, site);
        killAll(mFemales, site);
        killAll(mMales, site);
        killAll(mMated, site);
    }
}

void ReproduceSexuallyPopRule::doSpatial(std::vector<Individual *> &individuals, SimulationSiteImp *site)
{
    // The distance-bound form exists only with replacement. Without it the run ends here, before
    // any mating or death.
    if (!mReplacement->getBool())
        return;
    mFemales.clear();
    mMales.clear();
    float matings = mMatings->getFloat();
    if (mPerCapita->getBool())
        matings *= float(individuals.size());
    const int m = RuleSupport::clampToInt(matings);
    const bool gender = mUseGender->getBool();
    std::vector<Individual *> *firsts = &individuals;
    if (gender) {
        sortParentsByGender(individuals, mFemales, mMales);
        firsts = &mFemales;
    }
    const float expected = mOffspring->getFloat() * float(m);
    // The run aims at a number of offspring, not of matings: 4 per mating and 10 matings expect
    // 40, and 200 failures are allowed before it gives up.
    const long long limit = RuleSupport::clampToInt(5.0f * expected);
    if (limit > 0 && expected > 0.0f) {
        // Limits the circle search to the rule's own species.
        mSearched.assign(1, getSpecies());
        long long failures = 0;
        double made = 0.0;
        while (!firsts->empty()) {
            Individual *a = (*firsts)[RuleSupport::randomInt(static_cast<unsigned int>(firsts->size()))];
            mCandidates.clear();
            site->getIndividualsInCircle(a->getPosition(), mMateDistance->getFloat(), mCandidates, mSearched);
            if (gender) {
                // The partner comes from everyone of the species in the circle, listed or not, so
                // mMales plays no part in pairing and serves only the deaths at the end.
                mCandidates.erase(std::remove_if(mCandidates.begin(), mCandidates.end(),
                                                 [](Individual *one) { return one->getGender() != Male; }),
                                  mCandidates.end());
            } else {
                // The circle is centred on the first parent, which must not be drawn as its own
                // mate.
                mCandidates.erase(std::remove(mCandidates.begin(), mCandidates.end(), a), mCandidates.end());
            }
            if (mCandidates.empty()) {
                ++failures;
            } else {
                Individual *b = mCandidates[RuleSupport::randomInt(static_cast<unsigned int>(mCandidates.size()))];
                const size_t born = mate(a, b, site);
                // A pair the site made nothing for, though offspring were
                // asked of it, cannot breed: a failure.
                if (born == 0 && mAsked > 0)
                    ++failures;
                made += double(born);
            }
            // Whole broods are added, so the target can be passed: with 40 expected, 38 made and a
            // brood of 4, the run ends at 42.
            if (failures >= limit || !(made < double(expected)))
                break;
        }
    }
    if (mParentsDie->getBool()) {
        killAll(individuals, site);
        killAll(mFemales, site);
        killAll(mMales, site);
    }
}

// ---- registration -------------------------------------------------------------------

void registerMatingPopulationRules()
{
    PopulationRule::factory().add("Reproduce Sexually", [](const jovString &kind, const jovString &nickname,
                                                            VisibleModel *model,
                                                            SpeciesImp *species) -> PopulationRule * {
        return new ReproduceSexuallyPopRule(kind, nickname, model, species);
    });
}

} // namespace ZylModel
