/*
 * Rules that infect hosts with parasites, spread parasite clones to new hosts, average encounter
 * counts and switch an individual's stage by chance. The two parasite rules share one set of link
 * parameters and the same last steps: the new parasite is created first, compared with the host by
 * a discrete trait, then either deleted or tied to the host through traits on both sides. The
 * other two rules change only the individual they run on. Each doRule returns true on every path,
 * so an unset parameter, a wrong trait kind or a missing getter means no change, not a failure.
 */
#include "model/behavior/other/ParasiteStageRules.h"

#include "model/behavior/BehaviorKind.h"
#include "model/behavior/BehaviorSupport.h"
#include "model/core/ModelSite.h"
#include "model/organism/Draws.h"
#include "model/organism/GeneticInterfaces.h"
#include "model/organism/SpeciesImp.h"
#include "model/organism/Trait.h"
#include "model/param/ObjectParameters.h"
#include "model/param/ScalarParameters.h"
#include "model/param/StringParameters.h"
#include "model/param/TraitParameters.h"

#include <list>

namespace ZylModel {

using jovTools::jovPosition;
using jovTools::jovString;

namespace {

// The pair's trait when the pair names the owner's species and the trait
// is of the given kind.
Trait *parasitePairTrait(SpeciesTraitParameter *parameter, IndividualImp *owner, int kind)
{
    Trait *trait = parameter ? parameter->getTrait() : nullptr;
    // A null parameter leaves the trait null, so the first test ends the condition before the
    // parameter is read. The species are compared as pointers: a pair set up for another species
    // counts as unset.
    if (!trait || !owner || parameter->getSpecies() != owner->getSpecies() || trait->getTraitType() != kind)
        return nullptr;
    return trait;
}

// Sets the five trait links but not infectedStatus, which each calling rule has to add itself
// before linkHostAndParasite can read it.
void declareParasiteLinks(ParasiteLinkTraits &links, BehaviorRule &rule,
                          SpeciesTraitParameter *(BehaviorRule::*addTrait)(const jovString &))
{
    links.parasiteForHost = (rule.*addTrait)("Parasite trait for host");
    links.hostForParasite = (rule.*addTrait)("Host trait for parasite");
    links.hostMatch = (rule.*addTrait)("Match trait for host");
    links.parasiteMatch = (rule.*addTrait)("Match trait for parasite");
    links.infection = (rule.*addTrait)("Infection trait");
}

// Also deletes infectedStatus, although declareParasiteLinks does not create it. The pointers are
// left as they were, so this belongs in a destructor, with no use of the links afterwards.
void deleteParasiteLinks(ParasiteLinkTraits &links)
{
    delete links.parasiteForHost;
    delete links.hostForParasite;
    delete links.hostMatch;
    delete links.parasiteMatch;
    delete links.infection;
    delete links.infectedStatus;
}

// Matching is opt-in: unless both sides have a usable discrete match trait, every pair is
// accepted. With both present the two values must be equal, so a host holding "A" refuses a
// parasite holding "B".
bool parasiteMatches(const ParasiteLinkTraits &links, IndividualImp *host, IndividualImp *parasite)
{
    Trait *hostTrait = parasitePairTrait(links.hostMatch, host, DiscreteTraitType);
    Trait *parasiteTrait = parasitePairTrait(links.parasiteMatch, parasite, DiscreteTraitType);
    if (!hostTrait || !parasiteTrait)
        return true;
    return host->getDiscreteTraitValue(hostTrait) == parasite->getDiscreteTraitValue(parasiteTrait);
}

// The three steps are independent, and one with an unusable trait is skipped without stopping the
// others. A host can thus be marked infected without either side pointing to the other.
void linkHostAndParasite(const ParasiteLinkTraits &links, IndividualImp *host, IndividualImp *parasite)
{
    if (Trait *trait = parasitePairTrait(links.parasiteForHost, host, IndividualTraitType)) {
        std::list<Individual *> only{parasite};
        host->setIndividualTraitValue(trait, only);
    }
    if (Trait *trait = parasitePairTrait(links.hostForParasite, parasite, IndividualTraitType)) {
        std::list<Individual *> only{host};
        parasite->setIndividualTraitValue(trait, only);
    }
    if (Trait *trait = parasitePairTrait(links.infection, host, DiscreteTraitType))
        host->setDiscreteTraitValue(trait, links.infectedStatus->getString());
}

// Takes out of the candidates the first allele with the held letter and
// picks among the rest by where r falls below m; false with none left.
bool mutatedAllele(std::vector<Allele *> &candidates, char held, float r, float m, char &out)
{
    // The held letter is removed first so that a mutation yields a different allele. A letter that
    // is not among the candidates removes nothing.
    for (auto it = candidates.begin(); it != candidates.end(); ++it) {
        if ((*it)->getAlleleValue() == held) {
            candidates.erase(it);
            break;
        }
    }
    const size_t n = candidates.size();
    if (n == 0)
        return false;
    // The caller has already found r below m, so m is above 0 and r / m lies below 1. Cutting the
    // range from 0 to m into n equal slices lets the one draw decide both whether and to what the
    // allele mutates. With m 0.2, n 2 and r 0.15 the slice is 0.1 wide and the index is 1.
    size_t index = size_t(r / (m / float(n)));
    // Rounding in the float division can give n itself when r is just below m; the last allele is
    // then taken.
    if (index >= n)
        index = n - 1;
    out = candidates[index]->getAlleleValue();
    return true;
}

} // namespace

// ---- Infect With Parasite ----

InfectWithParasiteBehRule::InfectWithParasiteBehRule(const jovString &ruleName, const jovString &nickname,
                                                     VisibleModel *model, SpeciesImp *species)
    : BehaviorRule(ruleName, nickname, model, species)
{
    initParameters();
}

InfectWithParasiteBehRule::~InfectWithParasiteBehRule()
{
    delete mParasiteSpecies;
    deleteParasiteLinks(mLinks);
}

void InfectWithParasiteBehRule::initParameters()
{
    mParasiteSpecies = addSpeciesParameter("Parasite species");
    declareParasiteLinks(mLinks, *this, &BehaviorRule::addSpeciesTraitParameter);
    mLinks.infectedStatus = addStringParameter("Infected status", jovString());
}

// Runs on the host and puts one new parasite at the host's position. No chance is drawn here: a
// parasite that matches is linked every time.
bool InfectWithParasiteBehRule::doRule(Individual *individual, SimulationSite *site)
{
    IndividualImp *host = behaviorIndividual(individual);
    SimulationSiteImp *running = behaviorSite(site);
    Species *parasiteSpecies = mParasiteSpecies->getSpecies();
    if (!host || !running || !parasiteSpecies)
        return true;
    jovPosition at = host->getPosition();
    // The parasite has to exist before the match test, because the test reads the trait value of
    // this very individual and not a setting of its species.
    IndividualImp *parasite =
        behaviorIndividual(running->createIndividual(parasiteSpecies, at, EitherGender, false));
    if (!parasite)
        return true;
    if (!parasiteMatches(mLinks, host, parasite)) {
        // A refused parasite is taken out of the site again, so a mismatch leaves no unlinked
        // individual behind.
        running->deleteIndividual(parasite);
        return true;
    }
    linkHostAndParasite(mLinks, host, parasite);
    return true;
}

// ---- Parasite Reproduction ----

ParasiteReproductionBehRule::ParasiteReproductionBehRule(const jovString &ruleName, const jovString &nickname,
                                                         VisibleModel *model, SpeciesImp *species)
    : BehaviorRule(ruleName, nickname, model, species)
{
    initParameters();
    // Room for the single reference position that doRule assigns on each run, so that assignment
    // needs no new allocation.
    mReferenceList.reserve(1);
}

ParasiteReproductionBehRule::~ParasiteReproductionBehRule()
{
    delete mInfectProbability;
    deleteParasiteLinks(mLinks);
    delete mLocus;
    delete mMutation;
}

void ParasiteReproductionBehRule::initParameters()
{
    mInfectProbability = addFloatParameter("Probability of infecting new host", true, 0.0f, 1.0f, 0.0f);
    declareParasiteLinks(mLinks, *this, &BehaviorRule::addSpeciesTraitParameter);
    mLinks.infectedStatus = addStringParameter("Infected status", jovString());
    mLocus = addStringParameter("Locus", jovString());
    mMutation = addFloatParameter("Mutation probability", true, 0.0f, 1.0f, 0.0f);
}

void ParasiteReproductionBehRule::setInfoGetter(const jovString &useName, InfoGetter *getter,
                                                std::vector<jovString> *errors)
{
    // The use name has to stay the same text as in getInfoGetters, since it is the key under which
    // the getter is both offered and bound.
    bindOneIndividualGetter(useName, getter, "New host getter", mHostGetter, "Individual getter for parasite reproduction rule was not of correct type.", errors);
}

InfoGetterUseNameVecHolder *ParasiteReproductionBehRule::getInfoGetters()
{
    // The rule keeps no pointer to this holder, so releasing it falls to the caller.
    auto *holder = new InfoGetterUseNameVecHolder;
    holder->add("New host getter", mHostGetter);
    return holder;
}

// Runs on the parasite. For each host found it makes one clone, may mutate it, tests the match and
// then draws for infection; a clone that fails either test is deleted. The parasite itself is only
// the template and its own links are not changed.
bool ParasiteReproductionBehRule::doRule(Individual *individual, SimulationSite *site)
{
    IndividualImp *parasite = behaviorIndividual(individual);
    SimulationSiteImp *running = behaviorSite(site);
    if (!parasite || !running || !mHostGetter)
        return true;
    mReference = parasite->getPosition();
    // The list stores the address of the member mReference, not a position, so the member is
    // refreshed before each search and must live as long as the list is used.
    mReferenceList.assign(1, &mReference);
    // A copy: making clones may change what the getter holds.
    const std::vector<Individual *> hosts = mHostGetter->retrieveAllIndividuals(running, mReferenceList, individual);
    SpeciesImp *own = getSpecies();
    for (Individual *found : hosts) {
        IndividualImp *host = behaviorIndividual(found);
        if (!host)
            continue;
        const std::vector<IndividualImp *> clones =
            running->createClones(parasite, 1, std::vector<jovPosition>{host->getPosition()}, false);
        IndividualImp *clone = clones.empty() ? nullptr : clones.front();
        if (!clone)
            continue;
        // The locus is optional: with no locus found under that name, the clone keeps what
        // createClones gave it and skips both the mutation and the new trait initialization.
        if (Locus *locus = own ? own->getLocus(mLocus->getString()) : nullptr) {
            const float m = mMutation->getFloat();
            // A copy of the list, so that removing the held allele in mutatedAllele does not touch
            // the locus itself.
            std::vector<Allele *> candidates = locus->getAlleles();
            char chosen = 0;
            float r = Draws::random01();
            // The draw is compared before the helper is called, as its slice width is only usable
            // for r below m. A mutation probability of 0 therefore never reaches the division.
            if (m > r && mutatedAllele(candidates, clone->getAllele1(locus), r, m, chosen))
                clone->setAllele1(locus, chosen);
            // The second allele exists as a separate choice only from multiplicity 2 on, and it
            // gets its own draw, so the two can mutate independently in one clone.
            if (own->getGeneticMultiplicity() >= 2) {
                r = Draws::random01();
                if (m > r && mutatedAllele(candidates, clone->getAllele2(locus), r, m, chosen))
                    clone->setAllele2(locus, chosen);
            }
            // Comes after the alleles are set and before the match test, so that the test sees the
            // trait values as they stand after initialization. It runs for any found locus, even
            // if neither allele mutated.
            clone->initializeTraitValues(clone, running);
        }
        if (!parasiteMatches(mLinks, host, clone)) {
            running->deleteIndividual(clone);
            continue;
        }
        // Drawn only for clones that passed the match test. With a probability of 0.25 a draw of
        // 0.4 deletes the clone and a draw of 0.1 links it to the host.
        if (Draws::random01() > mInfectProbability->getFloat())
            running->deleteIndividual(clone);
        else
            linkHostAndParasite(mLinks, host, clone);
    }
    return true;
}

// ---- Set Encounter Rate ----

SetEncounterRateBehRule::SetEncounterRateBehRule(const jovString &ruleName, const jovString &nickname,
                                                 VisibleModel *model, SpeciesImp *species)
    : BehaviorRule(ruleName, nickname, model, species)
{
    initParameters();
    mReferenceList.reserve(1);
}

SetEncounterRateBehRule::~SetEncounterRateBehRule()
{
    delete mEncounters;
    delete mRate;
}

void SetEncounterRateBehRule::initParameters()
{
    mEncounters = addSpeciesTraitParameter("Encounters trait");
    mRate = addSpeciesTraitParameter("Encounter rate trait");
}

void SetEncounterRateBehRule::setInfoGetter(const jovString &useName, InfoGetter *getter,
                                            std::vector<jovString> *errors)
{
    bindOneIndividualGetter(useName, getter, "Individual getter", mGetter, "Individual getter for encounter rate rule was not of correct type.", errors);
}

InfoGetterUseNameVecHolder *SetEncounterRateBehRule::getInfoGetters()
{
    auto *holder = new InfoGetterUseNameVecHolder;
    holder->add("Individual getter", mGetter);
    return holder;
}

// Keeps a sliding window of encounter counts in one trait and writes its mean to another. With a
// list size of 3, a window of 2, 0, 4 and 3 individuals found now, the window becomes 0, 4, 3 and
// the rate 7 / 3, about 2.33.
bool SetEncounterRateBehRule::doRule(Individual *individual, SimulationSite *site)
{
    IndividualImp *self = behaviorIndividual(individual);
    SimulationSiteImp *running = behaviorSite(site);
    SpeciesImp *own = getSpecies();
    Trait *encounters = mEncounters->getTrait();
    Trait *rate = mRate->getTrait();
    // Both traits must belong to this rule's species and have the right kind; the cast to
    // QuantListTrait further down relies on the kind tested here.
    if (!self || !running || !mGetter || !own || !encounters || !rate ||
        mEncounters->getSpecies() != static_cast<Species *>(own) ||
        mRate->getSpecies() != static_cast<Species *>(own) || encounters->getTraitType() != QuantListTraitType ||
        rate->getTraitType() != QuantTraitType)
        return true;
    mReference = self->position();
    mReferenceList.assign(1, &mReference);
    const size_t met = mGetter->foundIndividuals(running, mReferenceList, individual).size();
    std::list<float> window = self->getQuantListTraitValue(encounters);
    window.push_back(float(met));
    const int size = static_cast<QuantListTrait *>(encounters)->getListSize();
    // One count enters and at most one leaves per run, so a window that starts within the list
    // size stays within it. The oldest count is at the front.
    if (int(window.size()) > size)
        window.pop_front();
    self->setQuantListTraitValue(encounters, window);
    // A list size of 0 drops the count just added. Leaving here avoids a division by zero and
    // keeps the old rate.
    if (window.empty())
        return true;
    float sum = 0.0f;
    for (float count : window)
        sum += count;
    // Divides by the present length and not by the list size, so the first runs give the mean of
    // the counts gathered so far.
    self->setQuantTraitValue(rate, sum / float(window.size()));
    return true;
}

// ---- Probabilistic Change Stage ----

ProbabilisticChangeStageBehRule::ProbabilisticChangeStageBehRule(const jovString &ruleName,
                                                                 const jovString &nickname, VisibleModel *model,
                                                                 SpeciesImp *species)
    : BehaviorRule(ruleName, nickname, model, species)
{
    initParameters();
}

ProbabilisticChangeStageBehRule::~ProbabilisticChangeStageBehRule()
{
    delete mStage;
    delete mFrom;
    delete mTo;
    delete mProbability;
    delete mSiteTrait;
}

void ProbabilisticChangeStageBehRule::initParameters()
{
    mStage = addSpeciesTraitParameter("Stage trait");
    mFrom = addStringParameter("From stage", jovString());
    mTo = addStringParameter("To stage", jovString());
    mProbability = addFloatParameter("Probability of change", true, 0.0f, 1.0f, 0.0f);
    mSiteTrait = addSiteTraitParameter("Site trait");
}

bool ProbabilisticChangeStageBehRule::doRule(Individual *individual, SimulationSite *site)
{
    IndividualImp *self = behaviorIndividual(individual);
    Trait *stage = mStage->getTrait();
    if (!self || !stage || stage->getTraitType() != DiscreteTraitType)
        return true;
    // Individuals in any other stage leave before the draw, so they use up no random number.
    if (!(self->getDiscreteTraitValue(stage) == mFrom->getString()))
        return true;
    float p = mProbability->getFloat();
    ModelSite *named = mSiteTrait->getSite();
    Trait *siteTrait = mSiteTrait->getTrait();
    // The site trait counts only if its site is the one being run; otherwise the plain probability
    // stays in force. When it does count it is a factor: a site value of 0.5 turns a probability
    // of 0.4 into 0.2.
    if (named && siteTrait && site && named->getSimulationSite() == site &&
        siteTrait->getTraitType() == QuantTraitType)
        p = site->getQuantTraitValue(siteTrait) * p;
    if (Draws::random01() <= p)
        self->setDiscreteTraitValue(stage, mTo->getString());
    return true;
}

// The texts are the exact names by which the factory finds these kinds, so changing one makes the
// rule unreachable under its old name.
void registerParasiteStageRules()
{
    addBehaviorKind<ProbabilisticChangeStageBehRule>("Probabilistic Change Stage");
    addBehaviorKind<SetEncounterRateBehRule>("Set Encounter Rate");
    addBehaviorKind<InfectWithParasiteBehRule>("Infect With Parasite");
    addBehaviorKind<ParasiteReproductionBehRule>("Parasite Reproduction");
}

} // namespace ZylModel
