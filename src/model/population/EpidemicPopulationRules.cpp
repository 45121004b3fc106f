/*
 * Lets population rules drive infections, follow site traits and export trait values. The
 * infection rule creates parasites on random hosts, while the two SIR rules sort the population
 * into compartments by a status trait and move individuals between them to follow numbers held in
 * site traits. Others switch or count up site traits, or project the population size from a
 * history kept between runs. The export rule builds a text in memory, has its path resolved inside
 * a configured folder and then writes the file, with extra conditions when a page is behind the
 * rule. A shared test for unset values keeps missing numbers out of the arithmetic.
 */
#include "model/population/EpidemicPopulationRules.h"

#include "model/core/ModelSite.h"
#include "model/core/StepContext.h"
#include "model/core/VisibleModel.h"
#include "model/organism/IndividualImp.h"
#include "model/organism/SpeciesImp.h"
#include "model/organism/Trait.h"
#include "model/param/ObjectParameters.h"
#include "model/param/ScalarParameters.h"
#include "model/param/StringParameters.h"
#include "model/param/TraitParameters.h"
#include "model/population/RuleSupport.h"
#include "model/site/SimulationSiteImp.h"

#include "jovTools/files/jovPageFiles.h"
#include "jovTools/files/jovTextFile.h"
#include "jovTools/text/jovNumerics.h"
#include "jovTools/values/jovDataHolder.h"

#include <QDir>
#include <QFileInfo>
#include <QString>
#include <QtGlobal>

#include <cmath>
#include <list>
#include <memory>

namespace ZylModel {

using jovTools::jovPosition;
using jovTools::jovString;

namespace {

// Tries at one position before the site's refusal is taken as final.
const int kEpidemicCreateTries = 100;

// A value counts as unset when its magnitude reaches NoTraitValue, whatever its sign. The
// comparison is negated so that a NaN, which fails every less-than, is unset as well.
bool epidemicUnset(float value)
{
    return !(std::fabs(value) < NoTraitValue);
}

// Reads the trait from the site the rule is running at. A parameter without a trait yields
// NoTraitValue, so callers need just the one test for unset.
float epidemicSiteValue(SiteTraitParameter *parameter, SimulationSiteImp *site)
{
    Trait *trait = parameter->getTrait();
    return trait ? site->getQuantTraitValue(trait) : NoTraitValue;
}

// True when the trait exists, belongs to the expected species and is of the given kind. The trait
// accesses in this rule and in the SIR rules depend on it, since a parameter may name a trait of
// another species.
bool epidemicNames(Trait *trait, Species *owner, Species *expected, int kind)
{
    return trait && owner == expected && trait->getTraitType() == kind;
}

} // namespace

// ---- Infect With Parasite -----------------------------------------------------------

InfectWithParasitePopRule::InfectWithParasitePopRule(const jovString &ruleName, const jovString &nickname,
                                                     VisibleModel *model, SpeciesImp *species)
    : PopulationRule(ruleName, nickname, model, species)
{
    mNumber = addFloatParameter("Number to infect", true, 0.0f, NoTraitValue, 0.0f);
    mParasite = addSpeciesParameter("Parasite species");
    mParasiteForHost = addSpeciesTraitParameter("Parasite trait for host");
    mHostForParasite = addSpeciesTraitParameter("Host trait for parasite");
    mHostMatch = addSpeciesTraitParameter("Match trait for host");
    mParasiteMatch = addSpeciesTraitParameter("Match trait for parasite");
    mInfection = addSpeciesTraitParameter("Infection trait");
    mStatus = addStringParameter("Infected status", "");
}

InfectWithParasitePopRule::~InfectWithParasitePopRule()
{
    delete mNumber;
    delete mParasite;
    delete mParasiteForHost;
    delete mHostForParasite;
    delete mHostMatch;
    delete mParasiteMatch;
    delete mInfection;
    delete mStatus;
}

void InfectWithParasitePopRule::doPopRule(std::vector<Individual *> &individuals, SimulationSiteImp *site)
{
    Species *parasiteSpecies = mParasite->getSpecies();
    if (!parasiteSpecies)
        return;
    // Turned into a whole number once, before the loop, so the goal does not change between
    // passes.
    const int wanted = RuleSupport::probabilisticInt(mNumber->getFloat());
    int infected = 0;
    // Every pass takes one host out of the list, so each is tried at most once and the loop ends
    // even when no infection succeeds. Fewer than wanted are infected when the hosts run out.
    while (infected < wanted && !individuals.empty()) {
        const unsigned int index = RuleSupport::randomInt(unsigned(individuals.size()));
        auto *host = static_cast<IndividualImp *>(individuals[index]);
        // Just the working list loses the host; the individual itself stays at the site.
        individuals.erase(individuals.begin() + long(index));
        jovPosition at = host->getPosition();
        auto *parasite =
            static_cast<IndividualImp *>(site->createIndividual(parasiteSpecies, at, EitherGender, false));
        // No parasite made: this host is passed over.
        if (!parasite)
            continue;
        // The match applies when both traits are usable; otherwise any host is accepted. The
        // parasite has to exist already, because its own trait value takes part in the comparison.
        Trait *hostMatch = mHostMatch->getTrait();
        Trait *parasiteMatch = mParasiteMatch->getTrait();
        if (epidemicNames(hostMatch, mHostMatch->getSpecies(), host->getSpecies(), DiscreteTraitType) &&
            epidemicNames(parasiteMatch, mParasiteMatch->getSpecies(), parasiteSpecies, DiscreteTraitType) &&
            !(host->getDiscreteTraitValue(hostMatch) == parasite->getDiscreteTraitValue(parasiteMatch))) {
            // On a mismatch the parasite just made is removed again, and the host is not counted.
            site->deleteIndividual(parasite);
            continue;
        }
        // The two links are independent: the host's trait receives a list holding just the
        // parasite, and the parasite's trait one holding just the host. Either is skipped when its
        // trait is missing or does not fit.
        Trait *forHost = mParasiteForHost->getTrait();
        if (epidemicNames(forHost, mParasiteForHost->getSpecies(), host->getSpecies(), IndividualTraitType)) {
            std::list<Individual *> one{parasite};
            host->setIndividualTraitValue(forHost, one);
        }
        Trait *forParasite = mHostForParasite->getTrait();
        if (epidemicNames(forParasite, mHostForParasite->getSpecies(), parasiteSpecies, IndividualTraitType)) {
            std::list<Individual *> one{host};
            parasite->setIndividualTraitValue(forParasite, one);
        }
        Trait *infection = mInfection->getTrait();
        if (epidemicNames(infection, mInfection->getSpecies(), host->getSpecies(), DiscreteTraitType))
            host->setDiscreteTraitValue(infection, mStatus->getString());
        // Counted once the parasite is in place, even if no link or status trait was set.
        ++infected;
    }
}

// ---- SIR base -----------------------------------------------------------------------

SIRPopRuleBase::SIRPopRuleBase(const jovString &ruleName, const jovString &nickname, VisibleModel *model,
                               SpeciesImp *species)
    : PopulationRule(ruleName, nickname, model, species)
{
    mStatus = addSpeciesTraitParameter("Disease status trait");
}

SIRPopRuleBase::~SIRPopRuleBase()
{
    delete mStatus;
}

// Null unless the trait is discrete and belongs to this rule's own species; the SIR rules then do
// nothing.
Trait *SIRPopRuleBase::statusTrait() const
{
    Trait *status = mStatus->getTrait();
    return epidemicNames(status, mStatus->getSpecies(), getSpecies(), DiscreteTraitType) ? status : nullptr;
}

// Fills the three compartments from the current status values, dropping what an earlier run left
// in them. Texts are compared without regard to case, since the rules write "Infected" while the
// comparison text is in lower case. An individual with any other status lands in no compartment,
// so it is neither counted nor changed.
void SIRPopRuleBase::sort(std::vector<Individual *> &individuals, Trait *status)
{
    static const jovString susceptible("susceptible");
    static const jovString infected("infected");
    static const jovString recovered("recovered");
    mS.clear();
    mI.clear();
    mR.clear();
    for (Individual *one : individuals) {
        const jovString value = one->getDiscreteTraitValue(status);
        if (value.IsSameAs(susceptible, false))
            mS.push_back(one);
        else if (value.IsSameAs(infected, false))
            mI.push_back(one);
        else if (value.IsSameAs(recovered, false))
            mR.push_back(one);
    }
}

// Removes a random member and hands it over. The compartment must not be empty, which the callers
// check first. A caller that keeps the individual alive has to file it under its new compartment,
// or later counts in the same run would miss it.
Individual *SIRPopRuleBase::pick(std::vector<Individual *> &compartment)
{
    const unsigned int index = RuleSupport::randomInt(unsigned(compartment.size()));
    Individual *taken = compartment[index];
    compartment.erase(compartment.begin() + long(index));
    return taken;
}

void SIRPopRuleBase::addSusceptibles(long count, Trait *status, SimulationSiteImp *site)
{
    static const jovString susceptible("Susceptible");
    // Also covers the -1 that SIRPopRule2 passes for an unset trait.
    if (count <= 0)
        return;
    // However large a site trait asks, one run adds no more than the bound
    // every rule shares: a larger count is refused whole, the rule named.
    RuleSupport::checkNewIndividuals(*this, double(count));
    mPositions.clear();
    // The species chooses the places; one individual is then tried at each of them.
    getSpecies()->getPositionsForTransplants(mPositions, int(count), site->getModelSite());
    for (jovPosition &position : mPositions) {
        IndividualImp *made = nullptr;
        // Creation can fail and return null, so a position gets up to 100 tries and is then given
        // up. The number added can therefore be below count.
        for (int attempt = 0; attempt < kEpidemicCreateTries && !made; ++attempt)
            made = static_cast<IndividualImp *>(site->createIndividual(getSpecies(), position, EitherGender, false));
        if (made)
            made->setDiscreteTraitValue(status, susceptible);
    }
}

// ---- SIR ----------------------------------------------------------------------------

SIRPopRule::SIRPopRule(const jovString &ruleName, const jovString &nickname, VisibleModel *model,
                       SpeciesImp *species)
    : SIRPopRuleBase(ruleName, nickname, model, species)
{
    mSusceptibles = addSiteTraitParameter("Susceptibles site trait");
    mInfecteds = addSiteTraitParameter("Infecteds site trait");
    mRecovereds = addSiteTraitParameter("Recovereds site trait");
}

SIRPopRule::~SIRPopRule()
{
    delete mSusceptibles;
    delete mInfecteds;
    delete mRecovereds;
}

// Treats the site traits as target sizes and fills recovered first, then infected, then
// susceptible. Compartments are raised to their targets but not cut down to them. Example: 90
// susceptible, 10 infected and 0 recovered with targets 70, 25 and 5: 5 infected recover, 20
// susceptibles become infected, and the 70 left need no additions.
void SIRPopRule::doPopRule(std::vector<Individual *> &individuals, SimulationSiteImp *site)
{
    static const jovString recoveredText("Recovered");
    static const jovString infectedText("Infected");
    Trait *status = statusTrait();
    if (!status)
        return;
    sort(individuals, status);
    const float rv = epidemicSiteValue(mRecovereds, site);
    const float iv = epidemicSiteValue(mInfecteds, site);
    const float sv = epidemicSiteValue(mSusceptibles, site);
    if (!epidemicUnset(rv)) {
        for (long k = jovRound(rv) - long(mR.size()); k > 0; --k) {
            // Chosen anew on each pass, so the infected are used up first and susceptibles step in
            // once none are left. When both are empty the target stays unmet.
            std::vector<Individual *> &from = !mI.empty() ? mI : mS;
            if (from.empty())
                break;
            Individual *one = pick(from);
            static_cast<IndividualImp *>(one)->setDiscreteTraitValue(status, recoveredText);
            // Filing the individual here keeps the compartment sizes true for the steps that
            // follow.
            mR.push_back(one);
        }
    }
    if (!epidemicUnset(iv)) {
        // Measured after the recoveries, so infected individuals who have just recovered are
        // replaced from the susceptibles.
        for (long k = jovRound(iv) - long(mI.size()); k > 0 && !mS.empty(); --k) {
            Individual *one = pick(mS);
            static_cast<IndividualImp *>(one)->setDiscreteTraitValue(status, infectedText);
            mI.push_back(one);
        }
    }
    if (!epidemicUnset(sv)) {
        // Measured last, when the susceptibles have already given up members to the other two. A
        // shortfall of 1 or less adds nobody; one of 4 asks for 4.
        const float d = sv - float(mS.size());
        if (d > 1.0f)
            addSusceptibles(jovRound(d), status, site);
    }
}

// ---- SIR2 ---------------------------------------------------------------------------

SIRPopRule2::SIRPopRule2(const jovString &ruleName, const jovString &nickname, VisibleModel *model,
                         SpeciesImp *species)
    : SIRPopRuleBase(ruleName, nickname, model, species)
{
    mNewS = addSiteTraitParameter("New susceptibles trait");
    mDeadS = addSiteTraitParameter("Dead susceptibles trait");
    mNewI = addSiteTraitParameter("New infecteds trait");
    mDeadI = addSiteTraitParameter("Dead infecteds trait");
    mNewR = addSiteTraitParameter("New recovereds trait");
    mDeadR = addSiteTraitParameter("Dead recovereds trait");
}

SIRPopRule2::~SIRPopRule2()
{
    delete mNewS;
    delete mDeadS;
    delete mNewI;
    delete mDeadI;
    delete mNewR;
    delete mDeadR;
}

// Treats the site traits as numbers of events in this run, not as target sizes. The order matters:
// deaths come first, recoveries precede infections so that nobody is infected and recovers in one
// run, and new susceptibles come last so that they cannot be infected at once.
void SIRPopRule2::doPopRule(std::vector<Individual *> &individuals, SimulationSiteImp *site)
{
    static const jovString recoveredText("Recovered");
    static const jovString infectedText("Infected");
    Trait *status = statusTrait();
    if (!status)
        return;
    sort(individuals, status);
    // The count a parameter asks for; -1 when it names no trait or the value is unset.
    auto countOf = [site](SiteTraitParameter *parameter) -> long {
        const float value = epidemicSiteValue(parameter, site);
        return epidemicUnset(value) ? -1 : jovRound(value);
    };
    auto kill = [&](SiteTraitParameter *parameter, std::vector<Individual *> &compartment) {
        // Capped at the compartment size: 8 deaths asked for among 5 members kill 5. An unset
        // trait gives -1, the minimum is then negative and the loop does not start; the loops
        // below depend on the same effect.
        for (long n = std::min(countOf(parameter), long(compartment.size())); n > 0; --n)
            site->deleteIndividual(pick(compartment));
    };
    kill(mDeadS, mS);
    kill(mDeadI, mI);
    kill(mDeadR, mR);
    for (long n = std::min(countOf(mNewR), long(mI.size())); n > 0; --n) {
        Individual *one = pick(mI);
        static_cast<IndividualImp *>(one)->setDiscreteTraitValue(status, recoveredText);
        mR.push_back(one);
    }
    for (long n = std::min(countOf(mNewI), long(mS.size())); n > 0; --n) {
        Individual *one = pick(mS);
        static_cast<IndividualImp *>(one)->setDiscreteTraitValue(status, infectedText);
        mI.push_back(one);
    }
    addSusceptibles(countOf(mNewS), status, site);
}

// ---- Population Monitor -------------------------------------------------------------

PopulationMonitorPopRule::PopulationMonitorPopRule(const jovString &ruleName, const jovString &nickname,
                                                   VisibleModel *model, SpeciesImp *species)
    : PopulationRule(ruleName, nickname, model, species), jovTools::Broadcaster(jovTools::BROADCAST_ALL)
{
    mIncrement = addSiteTraitParameter("Increment site trait");
    mSwitch = addSiteTraitParameter("Switch site trait");
    mOn = addStringParameter("On trait value", "");
    mOff = addStringParameter("Off trait value", "");
    mWhenEmpty = addBoolParameter("Switch when empty?", false);
    mMessage = addStringParameter("Message to broadcast", "");
}

PopulationMonitorPopRule::~PopulationMonitorPopRule()
{
    delete mIncrement;
    delete mSwitch;
    delete mOn;
    delete mOff;
    delete mWhenEmpty;
    delete mMessage;
}

// Acts while the switch trait of this very site holds the On text. Each such run either flips the
// switch to Off or, if the population is not yet in the awaited state, adds 1 to the counter.
void PopulationMonitorPopRule::doPopRule(std::vector<Individual *> &individuals, SimulationSiteImp *site)
{
    const size_t count = individuals.size();
    ModelSite *here = site->getModelSite();
    Trait *trigger = mSwitch->getTrait();
    if (!trigger || mSwitch->getSite() != here || trigger->getTraitType() != DiscreteTraitType)
        return;
    if (!(site->getDiscreteTraitValue(trigger) == mOn->getString()))
        return;
    const bool whenEmpty = mWhenEmpty->getBool();
    // Without "Switch when empty?" the switch flips as soon as somebody is present; with it, as
    // soon as nobody is. The two remaining combinations go on to the counter.
    if ((count > 0 && !whenEmpty) || (count == 0 && whenEmpty)) {
        // With the Off text in place, and different from the On text, later runs stop at the check
        // above until something sets the switch on again. The message thus goes out once per
        // switch-over.
        static_cast<TraitValueOwnerImp *>(site)->setDiscreteTraitValue(trigger, mOff->getString());
        if (!mMessage->getString().IsEmpty())
            broadcast(mMessage->getString(), getModel() ? getModel()->getModelName() : jovString());
        // The run that flips the switch is not counted, so the counter holds just the runs spent
        // waiting.
        return;
    }
    Trait *counter = mIncrement->getTrait();
    if (counter && mIncrement->getSite() == here && counter->getTraitType() == QuantTraitType) {
        const float value = site->getQuantTraitValue(counter);
        // The counter needs a starting value: an unset trait stays unset instead of beginning at
        // 1.
        if (!epidemicUnset(value))
            site->setQuantTraitValue(counter, value + 1.0f);
    }
}

// ---- Increment Average Age ----------------------------------------------------------

IncrementAverageAgePopRule::IncrementAverageAgePopRule(const jovString &ruleName, const jovString &nickname,
                                                       VisibleModel *model, SpeciesImp *species)
    : PopulationRule(ruleName, nickname, model, species)
{
    mAge = addSiteTraitParameter("Average age site trait");
}

IncrementAverageAgePopRule::~IncrementAverageAgePopRule()
{
    delete mAge;
}

// Adds 1 to the average age on each run, provided the species has somebody at the running site.
// The trait belongs to the site the parameter names, which can be a different one.
void IncrementAverageAgePopRule::doPopRule(std::vector<Individual *> &, SimulationSiteImp *site)
{
    guardPopRule([&] {
        std::list<Individual *> *all = site->getIndividuals(getSpecies());
        if (!all || all->empty())
            return;
        ModelSite *named = mAge->getSite();
        Trait *trait = mAge->getTrait();
        if (!named || !trait || trait->getTraitType() != QuantTraitType)
            return;
        auto *target = dynamic_cast<SimulationSiteImp *>(named->getSimulationSite());
        if (!target)
            return;
        const float value = target->getQuantTraitValue(trait);
        // Adding 1 to an unset trait would store a meaningless number, so it is left as it is.
        if (!epidemicUnset(value))
            target->setQuantTraitValue(trait, value + 1.0f);
    });
}

// ---- Estimate Future Population Size ------------------------------------------------

EstimateFuturePopulationSizePopRule::EstimateFuturePopulationSizePopRule(const jovString &ruleName,
                                                                         const jovString &nickname,
                                                                         VisibleModel *model, SpeciesImp *species)
    : PopulationRule(ruleName, nickname, model, species)
{
    mEstimate = addSiteTraitParameter("Estimate trait");
    mPast = addIntParameter("Number of past timesteps", true, 0, 32767, 0);
    mFuture = addIntParameter("Number of future timesteps", true, 0, 32767, 0);
}

EstimateFuturePopulationSizePopRule::~EstimateFuturePopulationSizePopRule()
{
    delete mEstimate;
    delete mPast;
    delete mFuture;
}

// Projects the current size with the growth between two neighbouring past runs. With x = 100, y =
// 110, 2 future timesteps and 120 individuals now, g is 1.1 squared = 1.21 and the estimate is
// 145.2.
void EstimateFuturePopulationSizePopRule::doPopRule(std::vector<Individual *> &individuals, SimulationSiteImp *)
{
    const float n = float(individuals.size());
    // Raised to at least 0 before the conversion, as a negative number would become a huge
    // unsigned one.
    const size_t p = size_t(std::max(0, mPast->getInt()));
    // The newer of the two entries compared; with p of 0 the two newest, which
    // a history of one entry does not hold: no estimate then.
    const size_t newer = p == 0 ? 0 : p - 1;
    // The history is newest first and does not yet hold the present run. With p = 3, entries 2 and
    // 3 are compared, the sizes three and four runs back, so four earlier runs are needed.
    if (mHistory.size() >= p + 1 && newer + 1 < mHistory.size()) {
        const float y = mHistory[newer];
        const float x = mHistory[newer + 1];
        // A past size of 0 has no growth ratio and would divide by zero; the target trait then
        // keeps its former value.
        if (x > 0.0f) {
            // r is the logarithm of the growth per run, and raising e to r times the future
            // timesteps compounds it over that many runs.
            const float r = float(std::log(double(y / x)));
            const float g = jovPow(2.7182817f, float(mFuture->getInt()) * r);
            ModelSite *named = mEstimate->getSite();
            Trait *trait = mEstimate->getTrait();
            SimulationSite *target = named ? named->getSimulationSite() : nullptr;
            if (auto *running = dynamic_cast<SimulationSiteImp *>(target))
                if (trait)
                    running->setQuantTraitValue(trait, g * n);
        }
    }
    // Stored after the estimate, so that index 0 above means the previous run. It happens even
    // when no estimate was made; otherwise the history would not fill up.
    mHistory.push_front(n);
    // Keeps p + 1 entries, just enough for the comparison. If the parameter is raised later,
    // estimates pause until enough runs have been added.
    while (mHistory.size() > p + 1)
        mHistory.pop_back();
}

// ---- Save Trait To File -------------------------------------------------------------

namespace {

// A function-local static is constructed on first use, so the setter works however early it is
// called. The reference lets the setter replace the function for all rules at once.
std::function<jovString()> &saveTraitFolder()
{
    static std::function<jovString()> folder;
    return folder;
}

// Holds the check for rules that stem from a page: given a path it returns a text, and any text
// that is not empty means refusal.
std::function<jovString(const jovString &)> &saveTraitRefusal()
{
    static std::function<jovString(const jovString &)> refusal;
    return refusal;
}

} // namespace

// Until a folder function is set, exportPath returns an empty path and the export rule writes
// nothing.
void SaveTraitToFilePopRule::setSaveFolder(std::function<jovString()> folder)
{
    saveTraitFolder() = std::move(folder);
}

void SaveTraitToFilePopRule::setWriteRefusal(std::function<jovString(const jovString &path)> refusal)
{
    saveTraitRefusal() = std::move(refusal);
}

// Returns the full path to write, or an empty string when the export must not take place. The
// additional refusal check applies to page rules alone, and without a refusal function it is
// skipped.
jovString SaveTraitToFilePopRule::exportPath(const jovString &name, bool pageRule)
{
    const std::function<jovString()> &folder = saveTraitFolder();
    const jovString path = folder ? resolveInFolder(folder(), name) : jovString();
    if (path.IsEmpty() || !pageRule)
        return path;
    const std::function<jovString(const jovString &)> &refusal = saveTraitRefusal();
    if (refusal && !refusal(path).IsEmpty())
        return jovString();
    return path;
}

// Turns a relative file name into a path below the folder, or returns an empty string. The name is
// checked as text first and then against the links that exist on disk, because text alone cannot
// show where a link leads. Nothing is created here.
jovString SaveTraitToFilePopRule::resolveInFolder(const jovString &folder, const jovString &name)
{
    const QString base = QString::fromUtf8(folder.toCString());
    QString relative = QString::fromUtf8(name.toCString());
    if (base.isEmpty() || relative.isEmpty())
        return jovString();
    // No absolute paths, URLs or drive prefixes: the name is relative, always.
    if (relative.startsWith('/') || relative.startsWith('\\') || relative.contains(':'))
        return jovString();
    // Backslashes become slashes before the split, so that a name such as runs\..\x falls into
    // three parts and its parent step is seen.
    relative.replace('\\', '/');
    for (const QString &part : relative.split('/'))
        if (part == "..")
            return jovString();
    // The canonical path has its links resolved and is empty for a folder that does not exist. The
    // later comparisons need this real form of the root.
    const QFileInfo baseInfo(base);
    const QString root = baseInfo.canonicalFilePath();
    if (root.isEmpty() || !baseInfo.isDir())
        return jovString();
    const QString path = QDir::cleanPath(root + '/' + relative);
    // The slash in the prefix matters: without it a sibling folder named save2 would pass as lying
    // inside save. A name like "." cleans down to the root itself and is refused here too.
    if (!path.startsWith(root + '/'))
        return jovString();
    // The deepest folder on the way that exists must resolve inside the root
    // (a link inside the folder may not lead out of it).
    QString existing = QFileInfo(path).absolutePath();
    // Folders that do not exist yet cannot be resolved, so the search climbs: for a/b/c.txt with
    // just a present it goes from a/b up to a. The length test ends the climb at the root.
    while (!QFileInfo::exists(existing) && existing.length() > root.length())
        existing = QFileInfo(existing).absolutePath();
    const QString real = QFileInfo(existing).canonicalFilePath();
    if (real != root && !real.startsWith(root + '/'))
        return jovString();
    // An existing file that is a link must lead inside too.
    const QFileInfo target(path);
    if (target.isSymLink()) {
        const QString linked = target.canonicalFilePath();
        if (!linked.isEmpty() && !linked.startsWith(root + '/'))
            return jovString();
    }
    return jovString(path.toUtf8().constData());
}

// The file name of a trait export, knowing whether a page set it: a set
// made while a page's action or request runs (the action system's page
// scope), or by an action that took in a page's text, is the page's; one
// read from a model file is the file's.
class TraitExportFileName : public StringParameter
{
public:
    TraitExportFileName() : StringParameter(ParameterOwnerImp::sharedName("Filename"), jovString())
    {
        setBounds(false, nullptr);
    }

    bool setValue(void *data, jovString type) override
    {
        // Read before the value is set but stored after the base class has accepted it, so a
        // refused value leaves the former mark in place.
        const bool page = jovTools::jovDataHolder::landsAsPageText();
        if (!StringParameter::setValue(data, type))
            return false;
        mSetByPage = page;
        return true;
    }
    void setValueFromXML(jovTools::jovXMLElement *element, jovTools::jovValueManager *manager) override
    {
        StringParameter::setValueFromXML(element, manager);
        // Cleared after the base class has loaded the value, so the mark ends up false whatever
        // happened during loading.
        mSetByPage = false;
    }
    bool setByPage() const { return mSetByPage; }

private:
    bool mSetByPage = false;
};

SaveTraitToFilePopRule::SaveTraitToFilePopRule(const jovString &ruleName, const jovString &nickname,
                                               VisibleModel *model, SpeciesImp *species)
    : PopulationRule(ruleName, nickname, model, species)
{
    mTrait = addSpeciesTraitParameter("Trait");
    // The parameter is created here to get the subclass that remembers its source. The cast holds
    // as long as declareStringParameter returns the object it was given.
    mFilename = static_cast<TraitExportFileName *>(declareStringParameter(new TraitExportFileName()));
}

// One sign is enough: the rule was added by a page, its file name was last set by one, or the
// whole model comes from one. The answer can change between runs, so doPopRule asks anew each
// time.
bool SaveTraitToFilePopRule::isPageRule() const
{
    if (mAddedByPage || (mFilename && mFilename->setByPage()))
        return true;
    VisibleModel *model = getModel();
    return model && model->isFromPage();
}

SaveTraitToFilePopRule::~SaveTraitToFilePopRule()
{
    delete mTrait;
    delete mFilename;
}

void SaveTraitToFilePopRule::doPopRule(std::vector<Individual *> &individuals, SimulationSiteImp *site)
{
    Trait *trait = mTrait->getTrait();
    // Without a file name, or with a trait missing or chosen for another species, the rule does
    // nothing and gives no notice.
    if (mFilename->getString().IsEmpty() || !trait || mTrait->getSpecies() != getSpecies())
        return;
    jovString path = exportPath(mFilename->getString(), isPageRule());
    if (path.IsEmpty())
        return;
    jovString text = jovString("Species: ") + getSpecies()->getName() + "; Trait: " + trait->getName() +
                     "; Site: " + site->getName() + "; Timestep: " + jovString::stringFromLong(long(site->getTimestep())) +
                     "\n";
    const int kind = trait->getTraitType();
    // Each individual gets one line, in list order. For a trait that is neither quantitative nor
    // discrete the line stays empty, so the number of lines still equals the number of
    // individuals.
    for (Individual *one : individuals) {
        if (kind == QuantTraitType)
            text += jovString::stringFromFloat(one->getQuantTraitValue(trait));
        else if (kind == DiscreteTraitType)
            text += one->getDiscreteTraitValue(trait);
        text += "\n";
    }
    // The file is replaced whole or not at all; a save that failed (a full
    // disk) says so after the step. A page's rule writes as pages write files:
    // no link below the save folder is followed.
    std::unique_ptr<jovTools::pagefiles::WriteScope> pageWrites;
    // The scope object is held outside this block so that it lasts through the write below.
    // Calling the folder function directly works because a path that is not empty shows that one
    // was set.
    if (isPageRule()) {
        jovTools::pagefiles::WriteRoom room = jovTools::pagefiles::writeRoom();
        room.saveFolder = saveTraitFolder()();
        pageWrites = std::make_unique<jovTools::pagefiles::WriteScope>(room);
    }
    if (jovTools::jovTextFile::writeTextToFile(path, text, false)) {
        // The individuals' values and the names may be a page's (pages
        // perform the model's actions): the file is a page's wherever it
        // lies, a lab's folder in the save folder too.
        jovTools::pagefiles::notePageTextFile(path);
        return;
    }
    const jovString message = "The rule '" + RuleSupport::literal(getName()) + "' (" +
                              RuleSupport::literal(getRuleName()) + ") could not write " + path +
                              "; the file is as it was before.";
    // The failure goes to the record of the current step if there is one, otherwise to Qt's
    // warning output. There the message is passed as an argument to "%s", so percent signs in a
    // name or path are not read as format codes.
    StepContext *context = StepContext::current();
    if (context && context->record())
        context->record()->addNotice(message);
    else
        qWarning("%s", message.toCString());
}

// ---- registration -------------------------------------------------------------------

namespace {

// Each rule class gets its own creator through the template argument, so adding a rule takes one
// more line in the function below.
template <class Rule>
void addEpidemicPopKind(const char *name)
{
    PopulationRule::factory().add(name, [](const jovString &kind, const jovString &nickname, VisibleModel *model,
                                           SpeciesImp *species) -> PopulationRule * {
        return new Rule(kind, nickname, model, species);
    });
}

} // namespace

// Enters the seven rules of the epidemic group under the names used to look them up.
// SIRPopRuleBase is not among them; it just serves the two SIR rules.
void registerEpidemicPopulationRules()
{
    addEpidemicPopKind<InfectWithParasitePopRule>("Infect With Parasite");
    addEpidemicPopKind<SIRPopRule>("SIR");
    addEpidemicPopKind<SIRPopRule2>("SIR2");
    addEpidemicPopKind<PopulationMonitorPopRule>("Population Monitor");
    addEpidemicPopKind<IncrementAverageAgePopRule>("Increment Average Age");
    addEpidemicPopKind<EstimateFuturePopulationSizePopRule>("Estimate Future Population Size");
    addEpidemicPopKind<SaveTraitToFilePopRule>("Save Trait To File");
}

} // namespace ZylModel
