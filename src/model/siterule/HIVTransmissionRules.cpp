// Virus transmission between hosts: every running site is a host, the rule's
// species the virus. At timestep 0 one transmission is planned per empty host;
// at each planned time one virus individual moves from a random infected host
// into a random empty one; at the last timestep every virus individual gets
// its "Finished trait" incremented.

#include "model/siterule/ModelRule.h"
#include "model/siterule/SiteRuleKinds.h"

#include "model/core/Individual.h"
#include "model/core/ModelSite.h"
#include "model/core/SimulationSite.h"
#include "model/organism/IndividualImp.h"
#include "model/param/ObjectParameters.h"
#include "model/param/ScalarParameters.h"
#include "model/param/TraitParameters.h"
#include "model/population/RuleSupport.h"
#include "model/site/SimulationData.h"

#include "jovTools/base/jovException.h"
#include "jovTools/files/jovStreamable.h"

#include <algorithm>
#include <list>
#include <vector>

namespace ZylModel {

using jovTools::jovString;

// Shared plan, run data and moves of both transmission rules.
class HIVTransmissionRuleBase : public ModelRule
{
public:
    // The derived constructors must set mSpecies, mTotal and mFinished, because the methods here
    // use mTotal and mFinished without a null check.
    HIVTransmissionRuleBase(const jovString &ruleName, const jovString &nickname, VisibleModel *model)
        : ModelRule(ruleName, nickname, model)
    {
    }
    // Drives the run by the global timestep, with at most one action per call. initRule plans the
    // times, makeTransmission carries out the one due and lets the derived rule choose the next,
    // and finish marks the virus at the end. Without a species nothing happens, not even the
    // planning.
    void doModelRule(SimulationData *data) override
    {
        if (!data || !mSpecies || !mSpecies->getSpecies())
            return;
        const unsigned int t = unsigned(data->getGlobalTimestep());
        // Timestep 0 has to be tested first: nextTransmission is 0 when nothing is planned, and
        // this branch keeps that 0 from matching as a due time.
        if (t == 0)
            initRule(data);
        else if (t == nextTransmission)
            makeTransmission(data);
        else if (t == unsigned(mTotal->getInt()))
            finish(data);
    }
    // Returns the rule to the state before planning. Both initRule versions append to
    // transmissionTimes without clearing it, so a new run needs this call first or the old times
    // would stay in the plan.
    void resetRule() override
    {
        transmissionTimes.clear();
        nextTransmission = 0;
    }
    // Writes nextTransmission, the number of waiting times, then the times themselves. The record
    // has no length of its own, so loadRuleData must read the same fields in the same order. With
    // times 40 and 75 waiting and 12 next, it writes 12, 2, 40, 75.
    bool saveRuleData(jovTools::jovStreamable *stream) override
    {
        try {
            stream->write(&nextTransmission, 1);
            const int count = int(transmissionTimes.size());
            stream->write(&count, 1);
            for (unsigned int time : transmissionTimes)
                stream->write(&time, 1);
        } catch (const jovException &) {
            return false;
        }
        return true;
    }
    bool loadRuleData(jovTools::jovStreamable *stream) override
    {
        try {
            const unsigned int next = stream->readNextUnsignedInt();
            const int count = stream->readNextInt();
            // A negative count can't come from saveRuleData, so the record is refused before any
            // time is read.
            if (count < 0)
                return false;
            std::vector<unsigned int> times;
            for (int i = 0; i < count; ++i)
                times.push_back(stream->readNextUnsignedInt());
            // The fields change only once the whole record has been read, so a stream that fails
            // halfway leaves the current plan as it was.
            nextTransmission = next;
            transmissionTimes = times;
        } catch (const jovException &) {
            return false;
        }
        return true;
    }

    // Timestep of the next transmission, or 0 for none. It isn't repeated in transmissionTimes,
    // which holds just the ones after it.
    unsigned int nextTransmission = 0;
    // Waiting times in ascending order; the front is taken as the next one. The second rule keeps
    // planned times here and may move each to an earlier timestep when its turn comes.
    std::vector<unsigned int> transmissionTimes;

protected:
    // Called at timestep 0 to fill nextTransmission and transmissionTimes from the number of empty
    // hosts.
    virtual void initRule(SimulationData *data) = 0;
    // Chooses the donor, or returns null when no host is infected. The two rules differ in whether
    // the origin host may be chosen.
    virtual SimulationSite *pickRandomNonEmptySite(SimulationData *data) = 0;
    // Called after a successful move; must set nextTransmission to a new time, or to 0 when the
    // plan is used up.
    virtual void advanceAfterTransmission(SimulationData *data) = 0;

    static int countEmptySites(SimulationData *data)
    {
        int count = 0;
        for (SimulationSite *site : data->getAllSimulationSites())
            if (site && site->isEmpty())
                ++count;
        return count;
    }
    // Each empty host is equally likely. Null is returned before the draw when there is none,
    // since an index can't be drawn from an empty list.
    SimulationSite *pickRandomEmptySite(SimulationData *data)
    {
        std::vector<SimulationSite *> empty;
        for (SimulationSite *site : data->getAllSimulationSites())
            if (site && site->isEmpty())
                empty.push_back(site);
        if (empty.empty())
            return nullptr;
        return empty[RuleSupport::randomInt(unsigned(empty.size()))];
    }
    // Collects the hosts holding the rule's species. A host with other species only is not
    // infected, yet it isn't empty either, so it is neither donor nor target.
    std::vector<SimulationSite *> infectedSites(SimulationData *data)
    {
        std::vector<SimulationSite *> infected;
        Species *species = mSpecies->getSpecies();
        for (SimulationSite *site : data->getAllSimulationSites())
            if (site && !site->isEmpty(species))
                infected.push_back(site);
        return infected;
    }
    // Moves one individual and advances the plan only after the transplant reports success. The
    // donor's individual leaves its host, as this is a move and not a copy.
    bool makeTransmission(SimulationData *data)
    {
        // The target is drawn before the donor; swapping the two would give each choice a
        // different random number and change the course of a seeded run.
        SimulationSite *target = pickRandomEmptySite(data);
        SimulationSite *donor = pickRandomNonEmptySite(data);
        if (!target || !donor)
            return false;
        std::list<Individual *> *found = donor->getIndividuals(mSpecies->getSpecies());
        if (!found || found->empty())
            return false;
        std::vector<Individual *> one{found->front()};
        if (!data->transplantIndividuals(getModel(), donor, target, one))
            return false;
        advanceAfterTransmission(data);
        return true;
    }
    void finish(SimulationData *data)
    {
        // The species comes from the "Finished trait" parameter, not from mSpecies, so the
        // individuals marked are those of the species that parameter names.
        Species *species = mFinished->getSpecies();
        Trait *trait = mFinished->getTrait();
        if (!species || !trait)
            return;
        for (SimulationSite *site : data->getAllSimulationSites()) {
            std::list<Individual *> *found = site ? site->getIndividuals(species) : nullptr;
            if (!found)
                continue;
            // Individuals that are not IndividualImp are skipped, because the trait is incremented
            // through that class.
            for (Individual *one : *found)
                if (auto *individual = dynamic_cast<IndividualImp *>(one))
                    individual->incrementQuantTraitValue(trait);
        }
    }

    SpeciesParameter *mSpecies = nullptr;
    IntParameter *mTotal = nullptr;
    SpeciesTraitParameter *mFinished = nullptr;
};

// "HIV Transmission 1": independent uniform times after a minimum timestep,
// any infected host may transmit.
class HIVTransmission1Rule : public HIVTransmissionRuleBase
{
public:
    HIVTransmission1Rule(const jovString &nickname, VisibleModel *model)
        : HIVTransmissionRuleBase("HIV Transmission 1", nickname, model)
    {
        mSpecies = addSpeciesParameter("Species");
        mMinimum = addIntParameter("Minimum timestep for transmission", true, 0, 32767, 0);
        mTotal = addIntParameter("Total timesteps for transmission", true, 0, 32767, 1000);
        mFinished = addSpeciesTraitParameter("Finished trait");
    }
    // The base class holds three of these parameters but doesn't delete them, so each derived rule
    // has to free all that it added.
    ~HIVTransmission1Rule() override
    {
        delete mSpecies;
        delete mMinimum;
        delete mTotal;
        delete mFinished;
    }

protected:
    void initRule(SimulationData *data) override
    {
        const int empty = countEmptySites(data);
        // The offset makes 2 the earliest possible time, clear of the 0 that stands for no
        // transmission. With a minimum of 10 and a total of 100, minimum becomes 12, window 88,
        // and times run from 12 to 99.
        const int minimum = mMinimum->getInt() + 2;
        const int window = mTotal->getInt() - minimum;
        // Times lie in [minimum, total - 1]; an empty window plans nothing.
        if (empty <= 0 || window <= 0)
            return;
        // One empty host needs one time, so transmissionTimes stays empty and the plan ends after
        // that transmission.
        if (empty == 1) {
            nextTransmission = unsigned(minimum) + RuleSupport::randomInt(unsigned(window));
            return;
        }
        // At most as many distinct times as the window holds, and a bounded
        // number of draws.
        const size_t wanted = size_t(std::min(empty, window));
        // Repeated draws add nothing, and when wanted equals window every single value must be
        // hit. The bound ends the loop in that case too, possibly with fewer times than wanted.
        // Five empty hosts allow 1500 draws.
        const long maxDraws = 1000L + 100L * long(empty);
        for (long draw = 0; draw < maxDraws && transmissionTimes.size() < wanted; ++draw) {
            transmissionTimes.push_back(unsigned(minimum) + RuleSupport::randomInt(unsigned(window)));
            // Sorting brings equal times together for std::unique, so the size tested by the loop
            // counts distinct times only. It also leaves the list ascending, as the removal from
            // the front requires.
            std::sort(transmissionTimes.begin(), transmissionTimes.end());
            transmissionTimes.erase(std::unique(transmissionTimes.begin(), transmissionTimes.end()),
                                    transmissionTimes.end());
        }
        if (transmissionTimes.empty())
            return;
        nextTransmission = transmissionTimes.front();
        transmissionTimes.erase(transmissionTimes.begin());
    }
    SimulationSite *pickRandomNonEmptySite(SimulationData *data) override
    {
        const std::vector<SimulationSite *> infected = infectedSites(data);
        if (infected.empty())
            return nullptr;
        return infected[RuleSupport::randomInt(unsigned(infected.size()))];
    }
    void advanceAfterTransmission(SimulationData *) override
    {
        if (transmissionTimes.empty()) {
            nextTransmission = 0;
            return;
        }
        nextTransmission = transmissionTimes.front();
        transmissionTimes.erase(transmissionTimes.begin());
    }

private:
    IntParameter *mMinimum = nullptr;
};

// "HIV Transmission 2": evenly spaced planned times after a random start,
// each advanced at random within a window; the origin host stops
// transmitting once another host is infected.
class HIVTransmission2Rule : public HIVTransmissionRuleBase
{
public:
    HIVTransmission2Rule(const jovString &nickname, VisibleModel *model)
        : HIVTransmissionRuleBase("HIV Transmission 2", nickname, model)
    {
        mSpecies = addSpeciesParameter("Species");
        mTotal = addIntParameter("Total timesteps for transmission", true, 0, 32767, 1000);
        mFinished = addSpeciesTraitParameter("Finished trait");
        mOrigin = addSiteParameter("Origin site");
        mNoTransmission = addFloatParameter("No-transmission fraction", true, 0.0f, 1.0f, 0.0f);
        resetRule();
    }
    ~HIVTransmission2Rule() override
    {
        delete mSpecies;
        delete mTotal;
        delete mFinished;
        delete mOrigin;
        delete mNoTransmission;
    }

protected:
    // Spreads one time per empty host from a random start towards the total. With a total of 1000,
    // span is 900 and first lies in 1 to 899. If first is 102 and 5 hosts are empty, step is 898 /
    // 4 = 224 and the waiting times are 326, 550, 774 and 998.
    void initRule(SimulationData *data) override
    {
        const int empty = countEmptySites(data);
        const int total = mTotal->getInt();
        // The first time is drawn from 1: a time of 0 would mean none.
        const unsigned int span = unsigned(double(total) * 0.9);
        const unsigned int first = span > 1 ? 1 + RuleSupport::randomInt(span - 1) : 1;
        nextTransmission = first;
        if (empty >= 2) {
            const int step = (total - int(first)) / (empty - 1);
            for (int i = 1; i < empty; ++i)
                transmissionTimes.push_back(first + unsigned(i * step));
        }
    }
    SimulationSite *pickRandomNonEmptySite(SimulationData *data) override
    {
        std::vector<SimulationSite *> infected = infectedSites(data);
        if (infected.empty())
            return nullptr;
        // A sole infected host transmits even if it is the origin; otherwise the infection could
        // not leave it.
        if (infected.size() == 1)
            return infected.front();
        // At least two hosts are infected here and at most one is erased, so the draw below has a
        // host to choose from. Without an origin site all of them take part.
        if (ModelSite *origin = mOrigin->getSite()) {
            for (auto it = infected.begin(); it != infected.end(); ++it) {
                if ((*it)->getModelSite() == origin) {
                    infected.erase(it);
                    break;
                }
            }
        }
        return infected[RuleSupport::randomInt(unsigned(infected.size()))];
    }
    void advanceAfterTransmission(SimulationData *data) override { calculateNextTransmission(data); }
    // Replaces the next planned time with a random one from start up to planned - 1, later times
    // being more likely. The fraction of the gap set by mNoTransmission is kept free of
    // transmission after t.
    void calculateNextTransmission(SimulationData *data)
    {
        if (transmissionTimes.empty()) {
            nextTransmission = 0;
            return;
        }
        const unsigned int planned = transmissionTimes.front();
        transmissionTimes.erase(transmissionTimes.begin());
        const unsigned int t = unsigned(data->getGlobalTimestep());
        // The subtraction is unsigned and needs planned to be no earlier than t. For t = 100,
        // planned = 108 and a fraction of 0.5, start is 104 and n is 4.
        const unsigned int start =
            t + unsigned(float(planned - t) * mNoTransmission->getFloat());
        const unsigned int n = planned - start;
        if (n == 0) {
            // The value is discarded; the call makes this path use one random number, just as the
            // weighted draw does.
            RuleSupport::random01();
            nextTransmission = planned;
            return;
        }
        float total = 0.0f;
        for (unsigned int k = 1; k <= n; ++k)
            total += float(k);
        const float u = RuleSupport::random01();
        float running = 0.0f;
        // Timestep start + k - 1 has weight k / total. With start 104 and n = 4, total is 10 and
        // the running sums are 0.1, 0.3, 0.6 and 1.0, so u = 0.5 stops at k = 3 and gives 106.
        for (unsigned int k = 1; k <= n; ++k) {
            running += float(k) * (1.0f / total);
            if (running > u) {
                nextTransmission = start + k - 1;
                return;
            }
        }
        // Reached when float rounding leaves the running sum at or below a u close to 1; the
        // planned time is then kept.
        nextTransmission = planned;
    }

private:
    SiteParameter *mOrigin = nullptr;
    FloatParameter *mNoTransmission = nullptr;
};

// Must run before models are loaded, since makeModelRule finds a kind only by the name added here.
// The new rule belongs to the caller.
void registerHIVTransmissionRules()
{
    ModelRule::KindTable &kinds = ModelRule::kinds();
    kinds.add("HIV Transmission 1", [](const jovString &nickname, VisibleModel *model) -> ModelRule * {
        return new HIVTransmission1Rule(nickname, model);
    });
    kinds.add("HIV Transmission 2", [](const jovString &nickname, VisibleModel *model) -> ModelRule * {
        return new HIVTransmission2Rule(nickname, model);
    });
}

} // namespace ZylModel
