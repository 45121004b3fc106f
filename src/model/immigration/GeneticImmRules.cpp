/*
 * Places immigrants with a chosen genotype at one set timestep. Each rule checks the site and
 * timestep, finds its locus, and turns its parameters into group sizes or into separate allele
 * draws. Random positions go into the mPositions buffer, makeAt creates an individual at each, and
 * geneticFinish gives it alleles, traits and sex. Rules that work with genotype counts need a
 * locus with exactly two alleles, while the frequency table accepts a longer list. The function at
 * the end registers the rules under their names.
 */
#include "model/immigration/GeneticImmRules.h"

#include "model/core/ZylModelGlobals.h"
#include "model/immigration/ImmigrantMaking.h"
#include "model/organism/GeneticInterfaces.h"
#include "model/organism/LocusImp.h"
#include "model/organism/SpeciesImp.h"
#include "model/organism/Trait.h"
#include "model/param/DoubleVectorParameter.h"
#include "model/param/ScalarParameters.h"
#include "model/param/StringParameters.h"
#include "model/param/TraitParameters.h"
#include "model/population/RuleSupport.h"

namespace ZylModel {

using jovTools::jovPosition;
using jovTools::jovString;
using namespace ImmigrantMaking;

namespace {

// The species' locus of that name when it has exactly two alleles.
Locus *geneticTwoAlleleLocus(SpeciesImp *species, const jovString &name)
{
    // Exactly two are needed because callers treat the alleles as a pair, such as chosen and
    // other, or low and high.
    Locus *locus = species ? species->getLocus(name) : nullptr;
    return locus && locus->getAlleleCount() == 2 ? locus : nullptr;
}

// The same for a diploid species only, as the genotype counts need.
LocusImp *geneticDiploidLocus(SpeciesImp *species, const jovString &name)
{
    auto *locus = dynamic_cast<LocusImp *>(geneticTwoAlleleLocus(species, name));
    // A null species has already given a null locus, so the short circuit keeps species from being
    // dereferenced.
    return locus && species->getGeneticMultiplicity() == 2 ? locus : nullptr;
}

// The first character of an allele text; '\0' for the empty text.
char geneticAlleleOf(const jovString &text)
{
    // Only the first character counts, so "Ab" means allele 'A'. Callers take '\0' as no allele
    // and stop.
    return text.IsEmpty() ? '\0' : text.toCString()[0];
}

// Alleles at the locus, traits made again from the new genotype, then the
// sex: the first half of the group (rounded down) male, the rest female.
void geneticFinish(IndividualImp *made, Locus *locus, char first, char second, bool diploid,
                   SimulationSiteImp *site, int index, int count)
{
    // The order matters: traits are made from the genotype, so the alleles must be set first. Sex
    // is written last so that initializing the traits cannot replace it.
    made->setAllele1(locus, first);
    if (diploid)
        made->setAllele2(locus, second);
    made->initializeTraitValues(made, site);
    auto *species = static_cast<SpeciesImp *>(made->getSpecies());
    // Integer division sends the odd one to the females: a count of 5 gives 2 males and 3 females,
    // and a count of 1 gives a single female. A species without a gender trait skips this step.
    if (Trait *sex = species ? species->getGenderTrait() : nullptr)
        made->setDiscreteTraitValue(sex, index < count / 2 ? jovString("Male") : jovString("Female"));
}

// count immigrants at positions[next...] with the genotype (first, second);
// alternating swaps the two at odd indices. A position that makes no
// individual is used up all the same. Returns the individuals through made.
template <class Each>
void geneticGroup(ImmigrationRule *rule, SimulationSiteImp *site, const std::vector<jovPosition> &positions,
                  size_t &next, int count, Each &&each)
{
    // next is shared by reference, so successive groups continue through one list of positions.
    // The index i also advances when makeAt fails, so the sex split and the allele swap follow the
    // position, not the number actually made. The group ends early if the positions run out.
    for (int i = 0; i < count && next < positions.size(); ++i) {
        IndividualImp *made = makeAt(rule, site, rule->getSpecies(), positions[next++]);
        if (made)
            each(made, i);
    }
}

// A group of a two-allele genotype that draws its own positions just before.
void geneticGenotypeGroup(ImmigrationRule *rule, SimulationSiteImp *site, std::vector<jovPosition> &positions,
                          Locus *locus, int count, char first, char second, bool alternate,
                          Trait *stageTrait = nullptr, const jovString &stage = jovString())
{
    // A zero or negative count places nobody and leaves the positions undrawn.
    if (count <= 0)
        return;
    // This refills the caller's buffer, which is why next starts again at 0 for each genotype
    // group.
    site->getRandomPositions(positions, checkedCount(rule, count));
    size_t next = 0;
    geneticGroup(rule, site, positions, next, count, [&](IndividualImp *made, int i) {
        // For a heterozygous group, indices 0, 1, 2 get low/high, high/low, low/high, so neither
        // allele is tied to one of the two allele slots.
        const bool swap = alternate && (i % 2 == 1);
        geneticFinish(made, locus, swap ? second : first, swap ? first : second, true, site, i, count);
        // The stage must follow geneticFinish, which initializes the traits and could overwrite
        // it.
        if (stageTrait)
            made->setDiscreteTraitValue(stageTrait->getName(), stage);
    });
}

// The three genotype groups of a two-allele locus, placed homozygous low,
// homozygous high, then heterozygous.
void geneticGenotypeGroups(ImmigrationRule *rule, SimulationSiteImp *site, std::vector<jovPosition> &positions,
                           LocusImp *locus, int nLow, int nHet, int nHigh, Trait *stageTrait = nullptr,
                           const jovString &stage = jovString())
{
    // The counts arrive as low, het, high but are placed as low, high, het. Each group draws its
    // own positions, so changing the order changes which random positions a genotype gets.
    const char low = locus->getMinimumAlleleValue();
    const char high = locus->getMaximumAlleleValue();
    geneticGenotypeGroup(rule, site, positions, locus, nLow, low, low, false, stageTrait, stage);
    geneticGenotypeGroup(rule, site, positions, locus, nHigh, high, high, false, stageTrait, stage);
    geneticGenotypeGroup(rule, site, positions, locus, nHet, low, high, true, stageTrait, stage);
}

} // namespace

// ---- allele frequency at one timestep ---------------------------------------------

AlleleFreqBaseImmRule::AlleleFreqBaseImmRule(const jovString &ruleName, const jovString &nickname,
                                             VisibleModel *model, SpeciesImp *species)
    : ImmigrationRule(ruleName, nickname, model, species)
{
}

// The rule owns the parameters it adds. The base deletes those made in initParameters, and a
// subclass deletes just its own.
AlleleFreqBaseImmRule::~AlleleFreqBaseImmRule()
{
    delete mTimestep;
    delete mNumber;
    delete mLocus;
    delete mAllele;
}

// Kept apart from the constructor so that a subclass can add its own parameters first. Each
// subclass constructor must call it once, since doImmRule reads these members.
void AlleleFreqBaseImmRule::initParameters()
{
    mTimestep = addIntParameter("Timestep", true, 0, 32767, 0);
    mNumber = addFloatParameter("Number of immigrants", true, 0.0f, 1e37f, 0.0f);
    mLocus = addStringParameter("Locus name", "");
    mAllele = addStringParameter("Allele", "0");
}

// Used when a subclass does not override it: both alleles are equally frequent.
double AlleleFreqBaseImmRule::getAlleleFrequency()
{
    return 0.5;
}

// The work runs in a lambda passed to guarded, so an early return inside it ends the lambda, not
// this function directly.
void AlleleFreqBaseImmRule::doImmRule(ModelSite *site, unsigned int timestep)
{
    guarded([&] {
        SimulationSiteImp *here = runningSite(site);
        // mTimestep is tested for null because initParameters creates it, not the constructor.
        if (!here || !mTimestep || timestep != unsigned(mTimestep->getInt()))
            return;
        const int n = checkedCount(this, double(mNumber->getFloat()));
        // Positions are drawn before the locus and allele are checked, so an unknown locus name
        // still uses them up. Moving this line would change the random draws that follow.
        here->getRandomPositions(mPositions, n);
        Locus *locus = geneticTwoAlleleLocus(getSpecies(), mLocus->getString());
        if (!locus)
            return;
        const char chosen = geneticAlleleOf(mAllele->getString());
        if (chosen == '\0' || !locus->isAllele(chosen))
            return;
        // geneticTwoAlleleLocus has ensured two alleles, so both indices are valid, and other
        // becomes the one that was not chosen.
        const std::vector<Allele *> alleles = locus->getAlleles();
        const char firstAllele = alleles[0]->getAlleleValue();
        const char other = chosen != firstAllele ? firstAllele : alleles[1]->getAlleleValue();
        // Asked for once per run, because the random subclass gives a new value at each call and
        // all group sizes must rest on the same p.
        const float p = float(getAlleleFrequency());
        const int multiplicity = getSpecies()->getGeneticMultiplicity();
        size_t next = 0;
        if (multiplicity == 1) {
            // In a haploid species the second group takes the remainder, so the sizes add up to n.
            // With n = 10 and p = 0.5 both groups get 5. A multiplicity other than 1 or 2 places
            // nobody.
            const int withChosen = RuleSupport::clampToInt(double(p * float(n)));
            for (const auto &group : {std::make_pair(withChosen, chosen), std::make_pair(n - withChosen, other)}) {
                const int count = group.first;
                geneticGroup(this, here, mPositions, next, count, [&](IndividualImp *made, int i) {
                    geneticFinish(made, locus, group.second, group.second, false, here, i, count);
                });
            }
        } else if (multiplicity == 2) {
            // Hardy-Weinberg shares: with n = 100 and p = 0.3 there are 9 homozygous for the
            // chosen allele, 42 heterozygous and 49 homozygous for the other. The last size is the
            // remainder, so rounding does not change the total.
            const int homChosen = ZylModelGlobals::roundNumber(float(n) * p * p);
            const int het = ZylModelGlobals::roundNumber(float(n) * (2.0f * p) * (1.0f - p));
            const int homOther = n - homChosen - het;
            geneticGroup(this, here, mPositions, next, homChosen, [&](IndividualImp *made, int i) {
                geneticFinish(made, locus, chosen, chosen, true, here, i, homChosen);
            });
            if (homOther > 0)
                geneticGroup(this, here, mPositions, next, homOther, [&](IndividualImp *made, int i) {
                    geneticFinish(made, locus, other, other, true, here, i, homOther);
                });
            // The three groups share next and so take consecutive stretches of the position list.
            // Swapping the alleles at odd indices spreads both evenly over the two slots.
            geneticGroup(this, here, mPositions, next, het, [&](IndividualImp *made, int i) {
                const bool even = i % 2 == 0;
                geneticFinish(made, locus, even ? chosen : other, even ? other : chosen, true, here, i, het);
            });
        }
    });
}

AlleleFreqImmRule::AlleleFreqImmRule(const jovString &ruleName, const jovString &nickname, VisibleModel *model,
                                     SpeciesImp *species)
    : AlleleFreqBaseImmRule(ruleName, nickname, model, species)
{
    // Added before initParameters, so the frequency comes ahead of the shared parameters in the
    // order of adding.
    mFrequency = addFloatParameter("Allele frequency", true, 0.0f, 1.0f, 0.0f);
    initParameters();
}

AlleleFreqImmRule::~AlleleFreqImmRule()
{
    delete mFrequency;
}

double AlleleFreqImmRule::getAlleleFrequency()
{
    return double(mFrequency->getFloat());
}

AlleleRandFreqImmRule::AlleleRandFreqImmRule(const jovString &ruleName, const jovString &nickname,
                                             VisibleModel *model, SpeciesImp *species)
    : AlleleFreqBaseImmRule(ruleName, nickname, model, species)
{
    initParameters();
}

// Gives a frequency in whole tenths and never 0 for a non-negative draw: a draw of 0 gives 0.1 and
// a draw of 2 gives 0.3.
double AlleleRandFreqImmRule::getAlleleFrequency()
{
    return double(RuleSupport::randomInt(8) + 1) * 0.1;
}

// ---- alleles drawn from a frequency table -------------------------------------------

AlleleFreqImmRule2::AlleleFreqImmRule2(const jovString &ruleName, const jovString &nickname, VisibleModel *model,
                                       SpeciesImp *species)
    : ImmigrationRule(ruleName, nickname, model, species)
{
    mTimestep = addIntParameter("Timestep", true, 0, 32767, 0);
    mNumber = addFloatParameter("Number of immigrants", true, 0.0f, 1e37f, 0.0f);
    mLocus = addStringParameter("Locus name", "");
    // Alleles and frequencies are matched by index, so the two lists must have the same length for
    // the rule to act.
    mAlleles = addStringVectorParameter("Alleles");
    mFrequencies = addDoubleVectorParameter("Allele frequencies", true, 0.0, 1.0, 1);
}

AlleleFreqImmRule2::~AlleleFreqImmRule2()
{
    delete mTimestep;
    delete mNumber;
    delete mLocus;
    delete mAlleles;
    delete mFrequencies;
}

char AlleleFreqImmRule2::drawAllele(const std::vector<double> &frequencies, const std::vector<char> &alleles) const
{
    const double r = double(RuleSupport::random01());
    double sum = 0.0;
    size_t lastNonZero = 0;
    for (size_t j = 0; j < frequencies.size(); ++j) {
        sum += frequencies[j];
        if (frequencies[j] != 0.0)
            lastNonZero = j;
        if (sum >= r)
            return alleles[j];
    }
    // Past the end only through rounding: the last allele that has a share.
    // Frequencies that are all 0 give the first allele.
    return alleles[lastNonZero];
}

void AlleleFreqImmRule2::doImmRule(ModelSite *site, unsigned int timestep)
{
    SimulationSiteImp *here = runningSite(site);
    if (!here || timestep != unsigned(mTimestep->getInt()))
        return;
    // The number may have a fraction, and probabilisticInt turns it into a whole count before
    // checkedCount sees it.
    const int n = checkedCount(this, double(RuleSupport::probabilisticInt(mNumber->getFloat())));
    here->getRandomPositions(mPositions, n);
    Locus *locus = getSpecies()->getLocus(mLocus->getString());
    if (!locus)
        return;
    const std::vector<jovString> &names = mAlleles->getStrings();
    // The shares are scaled before use, so the entered numbers need not add up to 1: 0.2 and 0.6
    // act as 0.25 and 0.75.
    const std::vector<double> frequencies = ZylModelGlobals::makeSumToUnity(mFrequencies->getNumbers());
    // drawAllele uses one index for both lists and falls back to an element of alleles, so unequal
    // or empty lists must stop here.
    if (names.empty() || names.size() != frequencies.size())
        return;
    std::vector<char> alleles;
    alleles.reserve(names.size());
    for (const jovString &name : names) {
        const char allele = geneticAlleleOf(name);
        // One invalid allele name cancels the whole rule, and this happens before any individual
        // is made.
        if (allele == '\0' || !locus->isAllele(allele))
            return;
        alleles.push_back(allele);
    }
    const bool diploid = getSpecies()->getGeneticMultiplicity() == 2;
    for (int j = 0; j < int(mPositions.size()); ++j) {
        IndividualImp *made = makeAt(this, here, getSpecies(), mPositions[size_t(j)]);
        if (!made)
            continue;
        // The two alleles of a diploid are drawn independently, so genotype numbers vary between
        // runs, unlike the fixed group sizes of AlleleFreqBaseImmRule. A haploid uses one draw,
        // and a position without an individual uses none.
        const char first = drawAllele(frequencies, alleles);
        const char second = diploid ? drawAllele(frequencies, alleles) : first;
        // Sex depends on the position index j against n, so with n = 10 positions 0 to 4 give
        // males and the rest females.
        geneticFinish(made, locus, first, second, diploid, here, j, n);
    }
}

// ---- genotype numbers in a life stage -----------------------------------------------

LifeStageGenotypeFreqImmRule::LifeStageGenotypeFreqImmRule(const jovString &ruleName, const jovString &nickname,
                                                           VisibleModel *model, SpeciesImp *species)
    : ImmigrationRule(ruleName, nickname, model, species)
{
    mTimestep = addIntParameter("Timestep", true, 0, 32767, 0);
    mStageTrait = addSpeciesTraitParameter("Life stage trait");
    mStage = addStringParameter("Life stage", "");
    mLocus = addStringParameter("Locus name", "");
    mLow = addIntParameter("Number of homozygous (low) immigrants", true, 0, 32767, 0);
    mHet = addIntParameter("Number of heterozygous immigrants", true, 0, 32767, 0);
    mHigh = addIntParameter("Number of homozygous (high) immigrants", true, 0, 32767, 0);
}

LifeStageGenotypeFreqImmRule::~LifeStageGenotypeFreqImmRule()
{
    delete mTimestep;
    delete mStageTrait;
    delete mStage;
    delete mLocus;
    delete mLow;
    delete mHet;
    delete mHigh;
}

// The three genotype numbers are used as entered, with no frequency calculation. The locus must
// have two alleles and the species must be diploid, otherwise nobody is placed.
void LifeStageGenotypeFreqImmRule::doImmRule(ModelSite *site, unsigned int timestep)
{
    guarded([&] {
        SimulationSiteImp *here = runningSite(site);
        if (!here || timestep != unsigned(mTimestep->getInt()))
            return;
        LocusImp *locus = geneticDiploidLocus(getSpecies(), mLocus->getString());
        if (!locus)
            return;
        const int nLow = mLow->getInt();
        const int nHet = mHet->getInt();
        const int nHigh = mHigh->getInt();
        // The life stage is set by the trait's name, whichever species the
        // parameter names.
        Trait *stageTrait = mStageTrait->getTrait();
        // Without a stage trait the text stays empty and is not used, since geneticGenotypeGroup
        // writes a stage only when it has a trait.
        const jovString stage = stageTrait ? mStage->getString() : jovString();
        geneticGenotypeGroups(this, here, mPositions, locus, nLow, nHet, nHigh, stageTrait, stage);
    });
}

// ---- genotype numbers after selection ------------------------------------------------

Kuru7ImmRule::Kuru7ImmRule(const jovString &ruleName, const jovString &nickname, VisibleModel *model,
                           SpeciesImp *species)
    : ImmigrationRule(ruleName, nickname, model, species)
{
    mTimestep = addIntParameter("Timestep", true, 0, 32767, 0);
    mNumber = addIntParameter("Number of immigrants", true, 0, 32767, 0);
    mLocus = addStringParameter("Locus name", "");
    mMinP = addFloatParameter("Minimum p", true, 0.0f, 1.0f, 0.0f);
    mMaxP = addFloatParameter("Maximum p", true, 0.0f, 1.0f, 1.0f);
    mRound = addBoolParameter("Round p to tenths", true);
    mLowSurvival = addFloatParameter("Homozygous (low) survival rate", true, 0.0f, 1.0f, 1.0f);
    mHetSurvival = addFloatParameter("Heterozygous survival rate", true, 0.0f, 1.0f, 1.0f);
    mHighSurvival = addFloatParameter("Homozygous (high) survival rate", true, 0.0f, 1.0f, 1.0f);
}

Kuru7ImmRule::~Kuru7ImmRule()
{
    delete mTimestep;
    delete mNumber;
    delete mLocus;
    delete mMinP;
    delete mMaxP;
    delete mRound;
    delete mLowSurvival;
    delete mHetSurvival;
    delete mHighSurvival;
}

// Draws p between the two limits and, if asked, rounds it to tenths: 0.34 becomes 3.4, then 3,
// then 0.3.
float Kuru7ImmRule::getp()
{
    float p = RuleSupport::randomFloat(mMinP->getFloat(), mMaxP->getFloat());
    if (mRound->getBool())
        p = float(ZylModelGlobals::roundNumber(p * 10.0f)) / 10.0f;
    return p;
}

void Kuru7ImmRule::doImmRule(ModelSite *site, unsigned int timestep)
{
    guarded([&] {
        SimulationSiteImp *here = runningSite(site);
        if (!here || timestep != unsigned(mTimestep->getInt()))
            return;
        LocusImp *locus = geneticDiploidLocus(getSpecies(), mLocus->getString());
        if (!locus)
            return;
        // The survival rates weight the genotype shares, where p is the frequency of the low
        // allele and q that of the high one.
        const float sLow = mLowSurvival->getFloat();
        const float sHet = mHetSurvival->getFloat();
        const float sHigh = mHighSurvival->getFloat();
        const float p = getp();
        const int n = mNumber->getInt();
        const float q = 1.0f - p;
        // w is the mean survival over all genotypes. Dividing by it makes the shares after
        // selection add up to 1.
        const float w = sHigh * q * q + (2.0f * sHet * p * q + sLow * p * p);
        // Nobody survives: the genotype shares are not defined.
        if (!(w > 0.0f))
            return;
        // n counts immigrants after selection, so low survival changes the mix and not the total.
        // With n = 100, p = 0.5, survival 1 for low and het and 0 for high, w is 0.75, which gives
        // 33 low, 67 heterozygous and 0 high.
        const int nLow = ZylModelGlobals::roundNumber(float(n) * sLow * p * p / w);
        const int nHet = ZylModelGlobals::roundNumber(float(2 * n) * sHet * p * q / w);
        // Taking the high group as the remainder absorbs the rounding of the other two.
        const int nHigh = n - nLow - nHet;
        geneticGenotypeGroups(this, here, mPositions, locus, nLow, nHet, nHigh);
    });
}

// ---- registration -------------------------------------------------------------------

namespace {

// Registers a factory for one rule class, which must have the four-argument constructor. The
// lambda captures nothing, and the kind it is called with becomes the rule name.
template <class Rule>
void addGeneticImmKind(const char *name)
{
    ImmigrationRule::kinds().add(name, [](const jovString &kind, const jovString &nickname, VisibleModel *model,
                                          SpeciesImp *species) -> ImmigrationRule * {
        return new Rule(kind, nickname, model, species);
    });
}

} // namespace

// Must run before a rule is looked up by one of these names. The texts are lookup keys, so
// changing one breaks models that use it.
void registerGeneticImmRules()
{
    addGeneticImmKind<AlleleFreqImmRule>("Fixed at Timestep with Allele Frequencies");
    addGeneticImmKind<AlleleRandFreqImmRule>("Fixed at Timestep with Random Allele Frequencies");
    addGeneticImmKind<AlleleFreqImmRule2>("Fixed at Timestep with Allele Frequencies 2");
    addGeneticImmKind<LifeStageGenotypeFreqImmRule>("Life Stage with Genotype Frequencies");
    addGeneticImmKind<Kuru7ImmRule>("Kuru 7 Immigration");
}

} // namespace ZylModel
