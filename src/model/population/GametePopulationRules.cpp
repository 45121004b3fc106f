/*
 * Carries a life cycle between a diploid species and its haploid gamete species, and drives the
 * site traits that start and stop it. The rules ignore the individuals handed to doPopRule and
 * read the site's own lists, copying them into member vectors before creating or deleting
 * anything. In the conversion rules a gate() method checks the setup and caches the species and
 * loci that makeBatch, produceGametes and makeZygote then use, so those must run only after gate()
 * has returned true. Consumed parents are deleted after their alleles have been read. The switch
 * and green light rules touch site traits, which is how one rule can hold back or release another
 * between steps.
 */
#include "model/population/GametePopulationRules.h"

#include "model/core/ModelSite.h"
#include "model/core/ZylModelGlobals.h"
#include "model/organism/GeneticInterfaces.h"
#include "model/organism/IndividualImp.h"
#include "model/organism/SpeciesImp.h"
#include "model/organism/Trait.h"
#include "model/param/ObjectParameters.h"
#include "model/param/ScalarParameters.h"
#include "model/param/StringParameters.h"
#include "model/param/TraitParameters.h"
#include "model/population/RuleSupport.h"
#include "model/site/SimulationSiteImp.h"

#include <algorithm>

namespace ZylModel {

using jovTools::jovPosition;
using jovTools::jovString;

namespace {

// Finds the smallest and largest allele values of the locus, compared as chars. With no alleles it
// returns false and leaves low and high untouched, so callers must check the result before using
// them.
bool gameteAlleleRange(Locus *locus, char &low, char &high)
{
    bool any = false;
    for (Allele *allele : locus->getAlleles()) {
        const char value = allele->getAlleleValue();
        if (!any || value < low)
            low = value;
        if (!any || value > high)
            high = value;
        any = true;
    }
    return any;
}

// Looks the trait up by name at every call, so a renamed parameter takes effect at the next run.
// The result is null when the site has no model site, and callers test for that.
Trait *gameteSiteTrait(SimulationSiteImp *site, const jovString &name)
{
    ModelSite *modelSite = site->getModelSite();
    return modelSite ? modelSite->getTrait(name) : nullptr;
}

void gameteSetSiteState(SimulationSiteImp *site, Trait *trait, const jovString &state)
{
    static_cast<TraitValueOwnerImp *>(site)->setDiscreteTraitValue(trait, state);
}

// Takes a member out of the vector only; the individual itself stays on the site until the caller
// deletes it. The index must be below the size, since neither the access nor the erase checks it.
Individual *gameteTake(std::vector<Individual *> &members, unsigned int index)
{
    Individual *taken = members[index];
    members.erase(members.begin() + long(index));
    return taken;
}

// Copies the site's list so that callers can delete individuals while looping over the copy. A
// null species or a missing list gives an empty result, never the leftovers of an earlier run.
void gameteListOf(SimulationSiteImp *site, Species *species, std::vector<Individual *> &out)
{
    out.clear();
    if (std::list<Individual *> *all = species ? site->getIndividuals(species) : nullptr)
        out.assign(all->begin(), all->end());
}

} // namespace

// ---- adults to gametes --------------------------------------------------------------

AdultsToGametesPopRule::AdultsToGametesPopRule(const jovString &ruleName, const jovString &nickname,
                                               VisibleModel *model, SpeciesImp *species, bool withSwitch)
    : PopulationRule(ruleName, nickname, model, species)
{
    // The gradual rule passes true here and reads the switch trait's name at each run.
    if (withSwitch)
        mSwitchName = addStringParameter("Site switch trait name", "");
    mStage = addSpeciesTraitParameter("Life stage trait");
    mAdult = addStringParameter("Adult trait value", "");
    mCount = addIntParameter("Number of gametes per adult", true, 0, 32767, 2);
    mGameteSpecies = addSpeciesParameter("Gamete species");
    mLocusName = addStringParameter("Locus name", "");
    mLowToHigh = addFloatParameter("Mutation rate (low to high)", true, 0.0f, 1.0f, 0.0f);
    mHighToLow = addFloatParameter("Mutation rate (high to low)", true, 0.0f, 1.0f, 0.0f);
}

// The rule owns the parameters it added, so each one added in the constructor needs its delete
// here.
AdultsToGametesPopRule::~AdultsToGametesPopRule()
{
    delete mSwitchName;
    delete mStage;
    delete mAdult;
    delete mCount;
    delete mGameteSpecies;
    delete mLocusName;
    delete mLowToHigh;
    delete mHighToLow;
}

// Fills mAdults with the individuals whose stage equals the adult value. The result tells only
// whether there was a population and a stage trait to look at: true can still mean that mAdults is
// empty.
bool AdultsToGametesPopRule::collectAdults(SimulationSiteImp *site)
{
    mAdults.clear();
    std::list<Individual *> *all = site->getIndividuals(getSpecies());
    Trait *stage = mStage->getTrait();
    if (!all || all->empty() || !stage)
        return false;
    for (Individual *one : *all)
        if (one->getDiscreteTraitValue(stage) == mAdult->getString())
            mAdults.push_back(one);
    return true;
}

// Checks the setup and stores mGametes, mLocus, mGameteLocus, mLow and mHigh for makeBatch. When
// it fails the callers stop before deleting anything, so a count of 0 or a wrong locus name leaves
// the adults in place.
bool AdultsToGametesPopRule::gate()
{
    mGametes = static_cast<SpeciesImp *>(mGameteSpecies->getSpecies());
    // The gamete species needs a gender trait because makeBatch writes the sex of each gamete into
    // it.
    if (!mGametes || mCount->getInt() == 0 || !mGametes->getGenderTrait())
        return false;
    mLocus = getSpecies()->getLocus(mLocusName->getString());
    mGameteLocus = mGametes->getLocus(mLocusName->getString());
    // Adults must carry two alleles per locus and gametes one, since produceGametes reads both
    // adult alleles and makeBatch sets only allele 1. This also rules out a species acting as its
    // own gamete species.
    if (!mLocus || !mGameteLocus || getSpecies()->getGeneticMultiplicity() != 2 ||
        mGametes->getGeneticMultiplicity() != 1)
        return false;
    return gameteAlleleRange(mLocus, mLow, mHigh);
}

// Makes count gametes of one sex at the adult's position, all from one of its two alleles.
// Mutation is drawn separately for each gamete, so a batch can hold both alleles.
void AdultsToGametesPopRule::makeBatch(IndividualImp *adult, int count, char source, bool female,
                                       SimulationSiteImp *site)
{
    static const jovString femaleText("Female");
    static const jovString maleText("Male");
    for (int i = 0; i < count; ++i) {
        jovPosition at = adult->getPosition();
        auto *gamete = static_cast<IndividualImp *>(site->createIndividual(mGametes, at, EitherGender, false));
        // A gamete that could not be created is skipped without a retry, so a batch may come out
        // smaller than count.
        if (!gamete)
            continue;
        char allele;
        // Only the lowest and highest alleles take part. A source that is not mLow is treated as
        // mHigh, so with alleles a, b and c a source of b yields c, or a when it mutates.
        if (source == mLow)
            allele = mLowToHigh->getFloat() > RuleSupport::random01() ? mHigh : mLow;
        else
            allele = mHighToLow->getFloat() > RuleSupport::random01() ? mLow : mHigh;
        // The allele is in place before the trait values are initialised, and the sex is written
        // last so that the batch's choice replaces whatever the initialisation put there.
        gamete->setAllele1(mGameteLocus, allele);
        gamete->initializeTraitValues(gamete, site);
        gamete->setDiscreteTraitValue(mGametes->getGenderTrait(), female ? femaleText : maleText);
    }
}

// Splits the adult's gametes evenly between its two alleles. Integer division drops the remainder:
// with a gender trait, n = 5 gives 5 / 2 = 2 per allele, so 4 gametes of the adult's own sex.
void AdultsToGametesPopRule::produceGametes(IndividualImp *adult, SimulationSiteImp *site)
{
    const int n = mCount->getInt();
    int females = 0;
    int males = 0;
    if (getSpecies()->getGenderTrait()) {
        if (adult->getGender() == Female)
            females = n / 2;
        else
            males = n / 2;
    } else {
        // Without a gender trait each adult yields both sexes, so n is shared among four batches,
        // two alleles times two sexes. For example n = 8 gives 2 in each batch, and n = 7 gives 1
        // in each, 4 in all.
        females = males = n / 4;
    }
    const char first = adult->getAllele1(mLocus);
    const char second = adult->getAllele2(mLocus);
    makeBatch(adult, females, first, true, site);
    makeBatch(adult, females, second, true, site);
    makeBatch(adult, males, first, false, site);
    makeBatch(adult, males, second, false, site);
}

// Converts every collected adult in one run. All gametes are made before the first adult is
// deleted, because each batch reads its adult's position and alleles.
void AdultsToGametesPopRule::doPopRule(std::vector<Individual *> &, SimulationSiteImp *site)
{
    guardPopRule([&] {
        if (!collectAdults(site) || !gate())
            return;
        for (Individual *adult : mAdults)
            produceGametes(static_cast<IndividualImp *>(adult), site);
        for (Individual *adult : mAdults)
            site->deleteIndividual(adult);
    });
}

AdultsToGametesGradualPopRule::AdultsToGametesGradualPopRule(const jovString &ruleName, const jovString &nickname,
                                                             VisibleModel *model, SpeciesImp *species)
    : AdultsToGametesPopRule(ruleName, nickname, model, species, true)
{
}

// Releases adults over several runs, with the switch trait serving as both on flag and run
// counter. A run at counter k converts about k times 5 percent of the adults still there, so the
// share grows until the adults are used up and the counter returns to 0.
void AdultsToGametesGradualPopRule::doPopRule(std::vector<Individual *> &, SimulationSiteImp *site)
{
    guardPopRule([&] {
        Trait *trigger = gameteSiteTrait(site, mSwitchName->getString());
        if (!trigger)
            return;
        // The test below is a negated less-than, so NaN counts as unset along with the no-value
        // marker and anything above it.
        const float value = site->getQuantTraitValue(trigger);
        // An unset switch is off.
        if (!(value < NoTraitValue))
            return;
        const int k = ZylModelGlobals::roundNumber(value);
        if (k < 1)
            return;
        if (!collectAdults(site) || !gate())
            return;
        // With 40 adults and k = 3 the share is 120, and 120 * 0.05 releases 6. From k = 20 on the
        // product reaches the whole population, and the min keeps the count from passing it.
        const float share = float(k) * float(mAdults.size());
        const int released =
            std::min(int(mAdults.size()), ZylModelGlobals::roundNumber(float(double(share) * 0.05)));
        for (int i = 0; i < released; ++i) {
            // Taking the adult out of mAdults keeps it from being picked twice, and the bound of
            // the draw shrinks with the vector. As released never exceeds the starting size, that
            // bound is at least 1 at each draw.
            auto *adult = static_cast<IndividualImp *>(
                gameteTake(mAdults, RuleSupport::randomInt(unsigned(mAdults.size()))));
            produceGametes(adult, site);
            site->deleteIndividual(adult);
        }
        // The counter rises even when the share rounded to nothing, so a small population is
        // released in a later run. It also falls to 0 when no adult matched the stage, whereas an
        // empty population or a failed gate leaves it as it was.
        if (!mAdults.empty())
            site->setQuantTraitValue(trigger, value + 1.0f);
        else
            site->setQuantTraitValue(trigger, 0.0f);
    });
}

SwitchOnQuantSiteTraitPopRule::SwitchOnQuantSiteTraitPopRule(const jovString &ruleName, const jovString &nickname,
                                                             VisibleModel *model, SpeciesImp *species)
    : PopulationRule(ruleName, nickname, model, species)
{
    mName = addStringParameter("Site trait name", "");
}

SwitchOnQuantSiteTraitPopRule::~SwitchOnQuantSiteTraitPopRule()
{
    delete mName;
}

// Adds 1 to the trait at each run and leaves an unset trait unset. Naming the gradual rule's
// switch here takes it from 0 to 1 and starts the release; further runs add to that rule's own
// counting and speed it up.
void SwitchOnQuantSiteTraitPopRule::doPopRule(std::vector<Individual *> &, SimulationSiteImp *site)
{
    guardPopRule([&] {
        if (Trait *trigger = gameteSiteTrait(site, mName->getString())) {
            const float value = site->getQuantTraitValue(trigger);
            if (value < NoTraitValue)
                site->setQuantTraitValue(trigger, value + 1.0f);
        }
    });
}

// ---- gametes to zygotes -------------------------------------------------------------

GametesToZygotesPopRule::GametesToZygotesPopRule(const jovString &ruleName, const jovString &nickname,
                                                 VisibleModel *model, SpeciesImp *species)
    : PopulationRule(ruleName, nickname, model, species)
{
    mStage = addSpeciesTraitParameter("Life stage trait");
    mZygote = addStringParameter("Zygote trait value", "");
    mGameteSpecies = addSpeciesParameter("Gamete species");
    mLocusName = addStringParameter("Locus name", "");
    mCount = addIntParameter("Number of zygotes", true, 0, 32767, 100);
}

GametesToZygotesPopRule::~GametesToZygotesPopRule()
{
    delete mStage;
    delete mZygote;
    delete mGameteSpecies;
    delete mLocusName;
    delete mCount;
}

// Needs mGametes set by the caller beforehand; a null one fails the check. It caches both loci for
// makeZygote and insists on the stage trait, which makeZygote writes without testing.
bool GametesToZygotesPopRule::gate()
{
    mLocus = getSpecies()->getLocus(mLocusName->getString());
    mGameteLocus = mGametes ? mGametes->getLocus(mLocusName->getString()) : nullptr;
    return mLocus && mGameteLocus && getSpecies()->getGeneticMultiplicity() == 2 &&
           mGametes->getGeneticMultiplicity() == 1 && mStage->getTrait();
}

// Builds one zygote from two given alleles. The stage is written after the initialisation, so the
// zygote value stands whatever the initialisation set.
void GametesToZygotesPopRule::makeZygote(jovPosition &position, char first, char second, SimulationSiteImp *site)
{
    auto *zygote = static_cast<IndividualImp *>(site->createIndividual(getSpecies(), position, EitherGender, false));
    if (!zygote)
        return;
    zygote->setAllele1(mLocus, first);
    zygote->setAllele2(mLocus, second);
    zygote->initializeTraitValues(zygote, site);
    zygote->setDiscreteTraitValue(mStage->getTrait(), mZygote->getString());
}

// Makes one zygote for each position the species returns, so the number made follows that list and
// not count itself. mPositions is shared between batches and is cleared first.
void GametesToZygotesPopRule::makeBatch(int count, char first, char second, SimulationSiteImp *site)
{
    if (count <= 0)
        return;
    mPositions.clear();
    getSpecies()->getPositionsForTransplants(mPositions, count, site->getModelSite());
    for (jovPosition &position : mPositions)
        makeZygote(position, first, second, site);
}

// Sets zygote numbers from allele frequencies without pairing individual gametes, using the
// Hardy-Weinberg proportions. The sex of the gametes plays no part, and all of them are deleted at
// the end, whatever number of zygotes came out.
void GametesToZygotesIdealPopRule::doPopRule(std::vector<Individual *> &, SimulationSiteImp *site)
{
    guardPopRule([&] {
        mGametes = static_cast<SpeciesImp *>(mGameteSpecies->getSpecies());
        gameteListOf(site, mGametes, mList);
        // The empty check also protects the frequencies below from a division by zero.
        if (mList.empty() || !gate())
            return;
        char low = 0;
        char high = 0;
        if (!gameteAlleleRange(mLocus, low, high))
            return;
        int a = 0;
        int b = 0;
        for (Individual *one : mList) {
            const char allele = one->getAllele1(mGameteLocus);
            a += allele == low;
            b += allele == high;
        }
        // The total counts gametes with neither extreme allele too, so in a locus with more
        // alleles p + q can be below 1 and fewer zygotes are made than asked for.
        const float total = float(mList.size());
        const float n = float(mCount->getInt());
        const float p = float(a) / total;
        const float q = float(b) / total;
        // With 60 low and 40 high gametes and 100 zygotes wanted, p = 0.6 and q = 0.4 give about
        // 36 low-low, 16 high-high and 24 mixed. The mixed number is used twice, once for each
        // order of the alleles, which brings the sum to about 100.
        const int lowLow = RuleSupport::clampToInt(p * (p * n));
        const int highHigh = RuleSupport::clampToInt((n * q) * q);
        const int mixed = RuleSupport::clampToInt(q * (p * n));
        makeBatch(lowLow, low, low, site);
        makeBatch(highHigh, high, high, site);
        makeBatch(mixed, low, high, site);
        makeBatch(mixed, high, low, site);
        for (Individual *one : mList)
            site->deleteIndividual(one);
    });
}

GametesToZygotesRandomPopRule::GametesToZygotesRandomPopRule(const jovString &ruleName, const jovString &nickname,
                                                             VisibleModel *model, SpeciesImp *species)
    : GametesToZygotesPopRule(ruleName, nickname, model, species)
{
    mReplacement = addBoolParameter("Sample with replacement", true);
}

GametesToZygotesRandomPopRule::~GametesToZygotesRandomPopRule()
{
    delete mReplacement;
}

// Draws an egg and a sperm at random for each zygote. Gametes that are neither female nor male are
// never drawn, but they are deleted with the rest at the end.
void GametesToZygotesRandomPopRule::doPopRule(std::vector<Individual *> &, SimulationSiteImp *site)
{
    guardPopRule([&] {
        mGametes = static_cast<SpeciesImp *>(mGameteSpecies->getSpecies());
        gameteListOf(site, mGametes, mList);
        if (mList.empty())
            return;
        mEggs.clear();
        mSperm.clear();
        for (Individual *one : mList) {
            const GenderType sex = one->getGender();
            if (sex == Female)
                mEggs.push_back(one);
            else if (sex == Male)
                mSperm.push_back(one);
        }
        int n = mCount->getInt();
        // The scarcer sex limits the number even when sampling with replacement: 30 eggs and 12
        // sperm with 100 wanted give at most 12 zygotes. Without replacement this also keeps both
        // vectors non-empty at each draw.
        n = std::min(n, int(std::min(mEggs.size(), mSperm.size())));
        if (!gate())
            return;
        mPositions.clear();
        if (n > 0)
            getSpecies()->getPositionsForTransplants(mPositions, n, site->getModelSite());
        // The second condition covers a species that returns fewer positions than were asked for.
        for (int i = 0; i < n && size_t(i) < mPositions.size(); ++i) {
            const unsigned int e = RuleSupport::randomInt(unsigned(mEggs.size()));
            const unsigned int s = RuleSupport::randomInt(unsigned(mSperm.size()));
            makeZygote(mPositions[size_t(i)], mEggs[e]->getAllele1(mGameteLocus), mSperm[s]->getAllele1(mGameteLocus),
                       site);
            // Without replacement the used pair leaves both the vectors and the site, which is
            // done only after makeZygote has been given their alleles. With replacement the same
            // gamete can be a parent several times.
            if (!mReplacement->getBool()) {
                site->deleteIndividual(gameteTake(mEggs, e));
                site->deleteIndividual(gameteTake(mSperm, s));
            }
        }
        // The list is read afresh because mList may still point to gametes deleted in the loop.
        // This clean-up runs even when n was 0, so gametes of one sex alone are removed as well.
        gameteListOf(site, mGametes, mList);
        for (Individual *one : mList)
            site->deleteIndividual(one);
    });
}

// ---- green light --------------------------------------------------------------------

GreenLightOnPopRule::GreenLightOnPopRule(const jovString &ruleName, const jovString &nickname, VisibleModel *model,
                                         SpeciesImp *species)
    : PopulationRule(ruleName, nickname, model, species)
{
    mLight = addStringParameter("Green light site trait", "");
    mOn = addStringParameter("On trait value", "");
}

GreenLightOnPopRule::~GreenLightOnPopRule()
{
    delete mLight;
    delete mOn;
}

// Sets the light to the on value at each run; an empty on value or an unknown trait name makes the
// rule do nothing.
void GreenLightOnPopRule::doPopRule(std::vector<Individual *> &, SimulationSiteImp *site)
{
    guardPopRule([&] {
        Trait *light = gameteSiteTrait(site, mLight->getString());
        if (light && !mOn->getString().IsEmpty())
            gameteSetSiteState(site, light, mOn->getString());
    });
}

GameteGreenLightOffPopRule::GameteGreenLightOffPopRule(const jovString &ruleName, const jovString &nickname,
                                                       VisibleModel *model, SpeciesImp *species)
    : PopulationRule(ruleName, nickname, model, species)
{
    mLight = addStringParameter("Green light site trait", "");
    mOff = addStringParameter("Off trait value", "");
    mStage = addSpeciesTraitParameter("Life stage trait");
    mZygote = addStringParameter("Zygote trait value", "");
    mGameteSpecies = addSpeciesParameter("Gamete species");
    mCount = addIntParameter("Number of zygotes", true, 0, 32767, 0);
}

GameteGreenLightOffPopRule::~GameteGreenLightOffPopRule()
{
    delete mLight;
    delete mOff;
    delete mStage;
    delete mZygote;
    delete mGameteSpecies;
    delete mCount;
}

// Ends the round: removes randomly chosen zygotes until wanted are left, deletes all gametes, then
// sets the light. A wanted number of 0 keeps no zygote. An empty off value skips only the last
// step.
void GameteGreenLightOffPopRule::turnOffLight(std::vector<Individual *> &zygotes, int wanted,
                                              std::vector<Individual *> &gametes, SimulationSiteImp *site)
{
    while (int(zygotes.size()) > wanted && !zygotes.empty())
        site->deleteIndividual(gameteTake(zygotes, RuleSupport::randomInt(unsigned(zygotes.size()))));
    for (Individual *one : gametes)
        site->deleteIndividual(one);
    Trait *light = gameteSiteTrait(site, mLight->getString());
    if (light && !mOff->getString().IsEmpty())
        gameteSetSiteState(site, light, mOff->getString());
}

// Keeps the light on while more zygotes are both needed and possible, and otherwise ends the round
// through turnOffLight. Once the light shows the off value, later runs return at once and delete
// nothing.
void GameteGreenLightOffPopRule::doPopRule(std::vector<Individual *> &, SimulationSiteImp *site)
{
    guardPopRule([&] {
        Trait *light = gameteSiteTrait(site, mLight->getString());
        if (!light || site->getDiscreteTraitValue(light) == mOff->getString())
            return;
        Trait *stage = mStage->getTrait();
        if (!stage)
            return;
        mZygotes.clear();
        if (std::list<Individual *> *all = site->getIndividuals(getSpecies()))
            for (Individual *one : *all)
                if (one->getDiscreteTraitValue(stage) == mZygote->getString())
                    mZygotes.push_back(one);
        const int wanted = mCount->getInt();
        gameteListOf(site, mGameteSpecies->getSpecies(), mGametes);
        // With 100 wanted and 60 present, the rule waits as long as there is at least one egg and
        // one sperm. If only sperm are left, no further pair can form, so the round ends with 60.
        if (int(mZygotes.size()) < wanted && !mGametes.empty()) {
            bool egg = false;
            bool sperm = false;
            for (Individual *one : mGametes) {
                const GenderType sex = one->getGender();
                egg = egg || sex == Female;
                sperm = sperm || sex == Male;
            }
            if (egg && sperm)
                return;
        }
        turnOffLight(mZygotes, wanted, mGametes, site);
    });
}

// ---- registration -------------------------------------------------------------------

namespace {

// Registers a creator that hands the kind on as the rule name. The rule class must be
// constructible from these four arguments alone.
template <class Rule>
void addGametePopKind(const char *name)
{
    PopulationRule::factory().add(name, [](const jovString &kind, const jovString &nickname, VisibleModel *model,
                                           SpeciesImp *species) -> PopulationRule * {
        return new Rule(kind, nickname, model, species);
    });
}

} // namespace

// The strings are the keys under which the factory knows the rules, so their exact spelling
// matters, including the lower-case "to" in the gradual rule's name.
void registerGametePopulationRules()
{
    addGametePopKind<AdultsToGametesPopRule>("Adults To Gametes");
    addGametePopKind<AdultsToGametesGradualPopRule>("Adults to Gametes Gradual");
    addGametePopKind<SwitchOnQuantSiteTraitPopRule>("Switch On Quantitative Site Trait");
    addGametePopKind<GametesToZygotesIdealPopRule>("Gametes To Zygotes (Ideal)");
    addGametePopKind<GametesToZygotesRandomPopRule>("Gametes To Zygotes (Random)");
    addGametePopKind<GreenLightOnPopRule>("Green Light On");
    addGametePopKind<GameteGreenLightOffPopRule>("Gamete Green Light Off");
}

} // namespace ZylModel
