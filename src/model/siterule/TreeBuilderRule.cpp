// "Tree Builder": grows a known lineage inside a run. One species lives in a
// few running sites, most of them empty at the start. At timestep 0 the rule
// plans split times (evenly spaced, or given) and trait-change times (random,
// or given); at each split one individual of the current branch founds a new
// population in an empty site, and between splits one discrete trait at a
// time changes on a branch. At the last timestep every individual of the
// species gets its "Tree finished trait" incremented.
//
// Timesteps are unsigned; 0 means "none". Random change times keep a buffer
// of timesteps away from splits and planned changes. Draws of times are
// bounded: when no acceptable time turns up, the remaining times are drawn
// once each without the spacing checks.
//
// Run data (a stored run's model-rule record): the four next times, the
// computed split times, the random change times, the reserved changes (time,
// site name), the branch and planned-change site names, the branch pairs and
// the names of the unchanged and changed traits.

#include "model/siterule/ModelRule.h"
#include "model/siterule/SiteRuleKinds.h"

#include "model/core/ConstructableModel.h"
#include "model/core/Individual.h"
#include "model/core/SimulationSite.h"
#include "model/organism/IndividualImp.h"
#include "model/organism/Trait.h"
#include "model/organism/TraitValueOwnerImp.h"
#include "model/param/DoubleVectorParameter.h"
#include "model/param/ScalarParameters.h"
#include "model/param/TraitParameters.h"
#include "model/population/RuleSupport.h"
#include "model/site/SimulationData.h"

#include "jovTools/base/jovException.h"
#include "jovTools/files/jovStreamable.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <list>
#include <vector>

namespace ZylModel {

using jovTools::jovString;

namespace {

// Draws of a time that must pass checks give up after this many tries.
const int kMaxTimeDraws = 1000;
// Moving a candidate time away from splits settles within a few passes; the
// bound only guards against values no schedule produces.
const int kMaxTimeFixes = 64;

} // namespace

// Works as a scheduler driven by doModelRule: initRule fills the queues of times at timestep 0,
// and later steps compare t with the four next times and act on a match. makeSplit does the
// rescheduling: it draws the next split, chooses the next branch, and only then places the
// planned, random and reserved changes around that split. Trait changes draw from unchangedTraits
// and move the used trait to changedTraits, so it is not drawn again. Sites are held as SiteRef,
// which resolve turns into a pointer of the current run before use.
class TreeBuilderRule : public ModelRule
{
public:
    TreeBuilderRule(const jovString &nickname, VisibleModel *model) : ModelRule("Tree Builder", nickname, model)
    {
        resetRule();
        mEvolving = addSpeciesTraitVectorParameter("Evolving species and traits");
        mTotal = addIntParameter("Total timesteps for tree", true, 0, 32767, 1000);
        mBuffer = addIntParameter("Timestep buffer for trait change", true, 0, 32767, 20);
        // calculateNextSplit uses this as the leading part of the gap to the next split in which
        // no split may fall: with 0.5 and a gap of 100 steps, the draw covers steps 50 to 99 of
        // the gap.
        mNoSplit = addFloatParameter("No-split fraction", true, 0.0f, 1.0f, 0.0f);
        mReversals = addIntParameter("Max number of reversals", true, 0, 32767, 0);
        mConvergences = addIntParameter("Max number of convergences", true, 0, 32767, 0);
        mFinished = addSpeciesTraitParameter("Tree finished trait");
        mMaxRandom = addIntParameter("Max number of random trait changes", true, 0, 32767, 100);
        mUnique = addBoolParameter("Unique final populations", false);
        // An empty list makes initRule compute evenly spaced times. The upper bound is far beyond
        // an unsigned timestep, so the values go through truncatedTime, which clamps them.
        mSplitTimes = addDoubleVectorParameter("Split times", true, 0.0, 1e37, 0);
        mChangeTimes = addDoubleVectorParameter("Trait change times", true, 0.0, 1e37, 0);
    }
    ~TreeBuilderRule() override
    {
        delete mEvolving;
        delete mTotal;
        delete mBuffer;
        delete mNoSplit;
        delete mReversals;
        delete mConvergences;
        delete mFinished;
        delete mMaxRandom;
        delete mUnique;
        delete mSplitTimes;
        delete mChangeTimes;
    }

    void doModelRule(SimulationData *data) override
    {
        if (!data || !mEvolving->getSpecies())
            return;
        // resolve and the site pickers read mData, so it is set before them and cleared on the way
        // out; outside a step resolve returns null.
        mData = data;
        t = unsigned(data->getGlobalTimestep());
        // This step only plans. Returning here means no next time is compared at timestep 0, which
        // is what lets 0 stand for "none" in all four.
        if (t == 0) {
            initRule();
            mData = nullptr;
            return;
        }
        // Runs before the split because makeSplit goes on to replace nextPlannedChange and
        // plannedChangeSite; a change due on the split step itself would otherwise be replaced
        // before it ran.
        if (t == nextPlannedChange)
            changeTraitValue(resolve(plannedChangeSite));
        if (t == nextSplit)
            makeSplit();
        // Comes after the split, so on a step that has both, the change falls on the branch
        // makeSplit has just chosen. makeSplit may also have moved nextRandomChange, and the
        // comparison uses the moved value.
        if (t == nextRandomChange) {
            changeTraitValue(resolve(branchSite));
            calculateNextRandomTraitChange();
        }
        // Carries out one reserved change per step, from the front of a list that
        // insertReservedChange keeps in order of time, so the new front gives the next time.
        if (t == nextReservedChange && !reservedChanges.empty()) {
            changeTraitValue(resolve(reservedChanges.front().site));
            reservedChanges.erase(reservedChanges.begin());
            nextReservedChange = reservedChanges.empty() ? 0u : reservedChanges.front().time;
        }
        // Last in the step, so a split or trait change due on the final timestep is done before
        // the individuals are marked.
        if (t == unsigned(mTotal->getInt()))
            finishTree();
        mData = nullptr;
    }

    void resetRule() override
    {
        // Called by the constructor and again by initRule, so a second run starts with empty
        // queues. mData and t are left alone because initRule calls this in the middle of a step.
        nextPlannedChange = nextRandomChange = nextReservedChange = nextSplit = 0;
        computedSplitTimes.clear();
        givenSplitTimes.clear();
        plannedChangeTimes.clear();
        randomChangeTimes.clear();
        reservedChanges.clear();
        unchangedTraits.clear();
        changedTraits.clear();
        branchPairs.clear();
        branchSite = SiteRef();
        plannedChangeSite = SiteRef();
    }

    bool saveRuleData(jovTools::jovStreamable *stream) override
    {
        if (!stream)
            return false;
        try {
            // The order of the writes is the record's format: loadRuleData reads the same fields
            // in the same order, so a change here needs the matching change there.
            writeU32(stream, nextPlannedChange);
            writeU32(stream, nextRandomChange);
            writeU32(stream, nextReservedChange);
            writeU32(stream, nextSplit);
            writeI32(stream, int(computedSplitTimes.size()));
            for (unsigned int time : computedSplitTimes)
                writeU32(stream, time);
            writeI32(stream, int(randomChangeTimes.size()));
            for (unsigned int time : randomChangeTimes)
                writeU32(stream, time);
            writeI32(stream, int(reservedChanges.size()));
            for (const ReservedTraitChange &change : reservedChanges) {
                writeU32(stream, change.time);
                // Sites and traits are stored by name, since pointers mean nothing in another
                // session; siteNamed and readTraits turn the names back into objects.
                stream->write(nameOf(change.site));
            }
            stream->write(nameOf(branchSite));
            stream->write(nameOf(plannedChangeSite));
            writeI32(stream, int(branchPairs.size()));
            for (const SiteBranchPair &pair : branchPairs) {
                stream->write(nameOf(pair.first));
                stream->write(nameOf(pair.second));
            }
            writeI32(stream, int(unchangedTraits.size()));
            for (Trait *trait : unchangedTraits)
                stream->write(trait->getName());
            writeI32(stream, int(changedTraits.size()));
            for (Trait *trait : changedTraits)
                stream->write(trait->getName());
        } catch (const jovException &) {
            return false;
        } catch (const std::exception &) {
            return false;
        }
        return true;
    }

    bool loadRuleData(jovTools::jovStreamable *stream) override
    {
        if (!stream)
            return false;
        try {
            // Everything is read into locals first and copied to the fields only after the last
            // read, so a short or malformed record returns false with the current schedule
            // untouched.
            const unsigned int planned = stream->readNextUnsignedInt();
            const unsigned int random = stream->readNextUnsignedInt();
            const unsigned int reserved = stream->readNextUnsignedInt();
            const unsigned int split = stream->readNextUnsignedInt();
            std::vector<unsigned int> computed;
            if (!readTimes(stream, computed))
                return false;
            std::vector<unsigned int> randoms;
            if (!readTimes(stream, randoms))
                return false;
            // An entry takes at least 5 bytes: four for the time and one for the site name. With
            // 40 bytes left, a count of 9 would need 45 and is refused.
            const int reservedCount = readCount(stream, 5);
            if (reservedCount < 0)
                return false;
            std::vector<ReservedTraitChange> changes;
            for (int i = 0; i < reservedCount; ++i) {
                ReservedTraitChange change;
                change.time = stream->readNextUnsignedInt();
                change.site = siteNamed(stream->readNextString());
                changes.push_back(change);
            }
            const SiteRef branch = siteNamed(stream->readNextString());
            const SiteRef plannedSite = siteNamed(stream->readNextString());
            const int pairCount = readCount(stream, 2);
            if (pairCount < 0)
                return false;
            std::vector<SiteBranchPair> pairs;
            for (int i = 0; i < pairCount; ++i) {
                // Both names are read before either is tested, so a pair that is dropped for an
                // empty name still moves the stream on to the next pair.
                const jovString first = stream->readNextString();
                const jovString second = stream->readNextString();
                if (!first.IsEmpty() && !second.IsEmpty())
                    pairs.push_back(SiteBranchPair{siteNamed(first), siteNamed(second)});
            }
            std::vector<Trait *> unchanged;
            std::vector<Trait *> changed;
            if (!readTraits(stream, unchanged) || !readTraits(stream, changed))
                return false;

            // From here on the whole record has been read.
            nextPlannedChange = planned;
            nextRandomChange = random;
            nextReservedChange = reserved;
            nextSplit = split;
            computedSplitTimes = computed;
            randomChangeTimes = randoms;
            reservedChanges = changes;
            branchSite = branch;
            plannedChangeSite = plannedSite;
            branchPairs = pairs;
            unchangedTraits = unchanged;
            changedTraits = changed;
        } catch (const jovException &) {
            return false;
        } catch (const std::exception &) {
            return false;
        }
        return true;
    }

private:
    // A site of the run: the pointer while the run holds it, and its name,
    // by which a site of a loaded or replaced run is found again.
    struct SiteRef
    {
        SimulationSite *site = nullptr;
        jovString name;
        bool isSet() const { return site || !name.IsEmpty(); }
        bool operator==(const SiteRef &other) const { return site == other.site && name == other.name; }
    };
    struct ReservedTraitChange
    {
        // Timestep at which doModelRule carries out the change; also the sort key of
        // reservedChanges.
        unsigned int time = 0;
        SiteRef site;
    };
    struct SiteBranchPair
    {
        // The two sides of one split. updateBranchPairListWithSplit replaces one side when the
        // other side splits again, and calculateReservedTraitChanges gives one side a trait
        // change.
        SiteRef first;
        SiteRef second;
    };

    // ---- the schedule ----

    void initRule()
    {
        resetRule();
        Species *species = mEvolving->getSpecies();
        // Only discrete traits enter the pool, because changeTraitValue picks its new value from a
        // list of states.
        for (Trait *trait : mEvolving->getTraits())
            if (trait && trait->getTraitType() == DiscreteTraitType)
                unchangedTraits.push_back(trait);

        const std::vector<SimulationSite *> sites = mData->getAllSimulationSites();
        int empty = 0;
        // Counts sites that are empty without regard to species, the same test pickRandomEmptySite
        // uses, so one split is computed for each site that can receive a population.
        for (SimulationSite *site : sites)
            if (site && site->isEmpty())
                ++empty;
        const int total = mTotal->getInt();
        const int buffer = mBuffer->getInt();
        int interval = buffer;
        // Leaves the last buffer of timesteps free of computed splits. With total 1000, buffer 20
        // and 4 empty sites the interval is 980 / 4 = 245, and the splits are computed at 245,
        // 490, 735 and 980. With no empty site the interval stays at the buffer, which avoids
        // dividing by zero.
        if (empty != 0)
            interval = std::max(0, total - buffer) / empty;
        int window = total - buffer;

        if (mSplitTimes->size() == 0) {
            for (int i = 1; i <= empty; ++i)
                computedSplitTimes.push_back(unsigned(i * interval));
        } else {
            for (double value : mSplitTimes->getNumbers())
                givenSplitTimes.push_back(truncatedTime(value));
            // calculateNextSplit takes times from the front, so the given list must be ascending
            // whatever order it was entered in.
            std::sort(givenSplitTimes.begin(), givenSplitTimes.end());
        }
        // Must come before the change times are handled: both branches below place changes
        // relative to nextSplit.
        calculateNextSplit();
        branchSite = pickRandomNonEmptySite(species);

        if (mChangeTimes->size() == 0) {
            // The more splits are expected, the fewer random changes are wanted. With 10 discrete
            // traits and 4 empty sites the target is 10 + 1 - 4 = 7.
            int target = int(unchangedTraits.size()) + 1 - empty;
            if (mUnique->getBool()) {
                // Keeps back one change for every two sites, the number
                // calculateReservedTraitChanges starts from. With 8 sites the target of 7 falls to
                // 3, and the window of 980 shrinks by one interval to 735.
                target -= int(sites.size()) / 2;
                window -= interval;
            }
            target = std::min(target, mMaxRandom->getInt());
            if (target > 0 && int(randomChangeTimes.size()) < target) {
                // The draw starts one interval in, and the window is cut by two more. Continuing
                // the example with unique populations, 735 - 490 = 245, so the times lie in 245 to
                // 489; without them 980 - 490 = 490 gives 245 to 734.
                window -= 2 * interval;
                drawRandomChangeTimes(size_t(target), window, interval);
            }
            calculateNextRandomTraitChange();
        } else {
            for (double value : mChangeTimes->getNumbers())
                plannedChangeTimes.push_back(truncatedTime(value));
            std::sort(plannedChangeTimes.begin(), plannedChangeTimes.end());
            // Given times before the first split become random changes, which act on branchSite.
            // The others stay in plannedChangeTimes until makeSplit hands them out between later
            // splits.
            while (!plannedChangeTimes.empty() && plannedChangeTimes.front() < nextSplit) {
                randomChangeTimes.push_back(plannedChangeTimes.front());
                plannedChangeTimes.erase(plannedChangeTimes.begin());
            }
            if (!randomChangeTimes.empty()) {
                // The first given time is taken as it stands, without the moves settleRandomChange
                // would make.
                nextRandomChange = randomChangeTimes.front();
                randomChangeTimes.erase(randomChangeTimes.begin());
            }
        }
    }

    // Times interval + [0, window), at least the buffer apart, until the
    // list holds `wanted`; once the tries run out the rest are drawn once
    // each without the spacing check.
    void drawRandomChangeTimes(size_t wanted, int window, int interval)
    {
        const unsigned int span = window > 0 ? unsigned(window) : 0u;
        int tries = 0;
        while (randomChangeTimes.size() < wanted && tries < kMaxTimeDraws) {
            ++tries;
            // Signed 64-bit arithmetic lets the difference below go negative without wrapping.
            const long long candidate = (long long)(RuleSupport::randomInt(span)) + interval;
            const long long buffer = mBuffer->getInt();
            bool tooClose = false;
            for (unsigned int time : randomChangeTimes) {
                const long long difference = candidate - (long long)(time);
                // A distance of exactly the buffer is allowed: with buffer 20 and a held time of
                // 300, 320 passes and 319 does not. With buffer 0 an equal time passes too, but
                // the insertion drops the duplicate and the loop tries again.
                if ((difference < 0 ? -difference : difference) < buffer) {
                    tooClose = true;
                    break;
                }
            }
            if (!tooClose)
                insertRandomChangeTime(unsigned(candidate));
        }
        // The number left is fixed before the loop and the insertion removes duplicates, so the
        // list can end shorter than wanted. The min keeps the unsigned subtraction from wrapping.
        for (size_t left = wanted - std::min(wanted, randomChangeTimes.size()); left > 0; --left)
            insertRandomChangeTime(unsigned((long long)(RuleSupport::randomInt(span)) + interval));
    }

    void insertRandomChangeTime(unsigned int time)
    {
        // Keeps the list ascending and free of duplicates. calculateNextRandomTraitChange takes
        // from the front, and pushRandomChangesAfter stops at the first time that fits, so both
        // need this order.
        randomChangeTimes.push_back(time);
        std::sort(randomChangeTimes.begin(), randomChangeTimes.end());
        randomChangeTimes.erase(std::unique(randomChangeTimes.begin(), randomChangeTimes.end()),
                                randomChangeTimes.end());
    }

    void calculateNextSplit()
    {
        // Given times are used exactly as entered, without the weighted draw below. When they are
        // in use no computed times exist, so the last one is followed by 0, no further split.
        if (!givenSplitTimes.empty()) {
            nextSplit = givenSplitTimes.front();
            givenSplitTimes.erase(givenSplitTimes.begin());
            return;
        }
        if (computedSplitTimes.empty()) {
            nextSplit = 0;
            return;
        }
        // The computed time is an upper limit rather than the split itself: the draw below
        // normally lands somewhere before it.
        const unsigned int b = computedSplitTimes.front();
        computedSplitTimes.erase(computedSplitTimes.begin());
        // A split time already passed leaves no window to draw in.
        const unsigned int ahead = b > t ? b - t : 0u;
        // First timestep at which the split may fall. With t 100, b 245 and a no-split fraction of
        // 0.5, ahead is 145, c is 172 and n is 73, so the draw covers 172 to 244.
        const unsigned int c = t + unsigned(float(ahead) * mNoSplit->getFloat());
        const unsigned int n = b > c ? b - c : 0u;
        if (n == 0) {
            // The value is dropped, but drawing it means a computed split uses up one random
            // number on this path as on the other, which keeps the sequence of later draws in
            // step.
            RuleSupport::random01();
            nextSplit = b;
            return;
        }
        // Later timesteps of [c, b - 1] are more likely, in proportion to k.
        float sum = 0.0f;
        for (unsigned int k = 1; k <= n; ++k)
            sum += float(k);
        // Walks the cumulative weights until they pass u. With t 0, b 4 and c 0, the weights of
        // steps 0 to 3 are 0.1, 0.2, 0.3 and 0.4; for u = 0.35 the running sum passes at k = 3, so
        // the split falls on step 2.
        const float u = RuleSupport::random01();
        float running = 0.0f;
        // Stays in force if float rounding keeps the running sum from ever passing u.
        nextSplit = b;
        for (unsigned int k = 1; k <= n; ++k) {
            running += float(k) * (1.0f / sum);
            if (running > u) {
                nextSplit = c + k - 1;
                break;
            }
        }
        // A split drawn for the current step would never happen (and at
        // timestep 0 would read as "no split"): it goes to the next step.
        if (nextSplit <= t)
            nextSplit = t + 1;
    }

    // Moves one individual from the current branch to an empty site, then plans the stretch up to
    // the next split. All checks and the transplant come before any change to the schedule, so a
    // false return leaves the pairs and the times as they were.
    bool makeSplit()
    {
        Species *species = mEvolving->getSpecies();
        SimulationSite *target = pickRandomEmptySite();
        SimulationSite *from = resolve(branchSite);
        if (!target || !from)
            return false;
        std::list<Individual *> *found = from->getIndividuals(species);
        if (!found || found->empty())
            return false;
        std::vector<Individual *> one{found->front()};
        if (!mData->transplantIndividuals(getModel(), from, target, one))
            return false;
        // Must run while branchSite still names the branch that has just split; the lines below
        // choose another.
        updateBranchPairListWithSplit(branchSite, makeRef(target));
        calculateNextSplit();
        // While splits remain, the next branch is drawn from all sites holding the species, the
        // newly founded one included. After the last split the old branch goes on, or the new one
        // takes over, with about even chances.
        if (nextSplit != 0)
            branchSite = pickRandomNonEmptySite(species);
        else if (RuleSupport::random01() > 0.5f)
            branchSite = makeRef(target);
        // Needs the new nextSplit and branchSite, and must come before the random change is
        // settled, because settling measures its distance from nextPlannedChange.
        calculateNextPlannedTraitChange();
        settleRandomChange(nextRandomChange);
        // True just when one last split remains to come, so the reserved changes are planned at
        // the split before it.
        if (computedSplitTimes.empty() && givenSplitTimes.empty() && nextSplit != 0 && mUnique->getBool())
            calculateReservedTraitChanges();
        return true;
    }

    // Keeps a branch paired with its latest offshoot. When A splits into B the list holds (A, B);
    // when A then splits into C it becomes (A, C), and when C splits into D it becomes (D, C). A
    // later split of B finds no pair and adds a new one. The branch is passed by value because
    // sameSite may refresh the reference it is given.
    void updateBranchPairListWithSplit(SiteRef branch, const SiteRef &target)
    {
        for (SiteBranchPair &pair : branchPairs) {
            if (sameSite(pair.first, branch)) {
                pair.second = target;
                return;
            }
            if (sameSite(pair.second, branch)) {
                pair.first = target;
                return;
            }
        }
        branchPairs.push_back(SiteBranchPair{branch, target});
    }

    // Changes one trait, drawn from those not yet changed, through the first individual of the
    // species at the site. Each false return leaves the trait in unchangedTraits, so a later
    // change can still pick it.
    bool changeTraitValue(SimulationSite *site)
    {
        if (!site || unchangedTraits.empty())
            return false;
        const size_t index = RuleSupport::randomInt(unsigned(unchangedTraits.size()));
        Trait *trait = unchangedTraits[index];
        std::list<Individual *> *found = site->getIndividuals(mEvolving->getSpecies());
        if (!found || found->empty())
            return false;
        Individual *individual = found->front();
        const jovString current = individual->getDiscreteTraitValue(trait);
        auto *discrete = dynamic_cast<DiscreteTrait *>(trait);
        if (!discrete)
            return false;
        const std::vector<jovString> states = discrete->getStates();
        // Nothing to change to: the trait has no states, or its single state is already the
        // current one.
        if (states.empty() || (states.size() == 1 && states.front() == current))
            return false;
        // The draw stops one short of the last index, which leaves room for the step below. With
        // states red, blue, green and current blue, a draw of 1 hits blue, moves on to 2 and gives
        // green.
        size_t wanted = RuleSupport::randomInt(unsigned(states.size() - 1));
        jovString value;
        bool chosen = false;
        for (size_t k = 0; k < states.size(); ++k) {
            if (k != wanted)
                continue;
            if (states[k] == current) {
                ++wanted;
                continue;
            }
            value = states[k];
            chosen = true;
            break;
        }
        if (!chosen || !setDiscreteValue(site, individual, trait, value))
            return false;
        // The index is still valid because nothing has altered unchangedTraits since it was drawn.
        unchangedTraits.erase(unchangedTraits.begin() + std::ptrdiff_t(index));
        changedTraits.push_back(trait);
        return true;
    }

    // Through the model, which keeps the variants and marks the lineage
    // tree; a model without those edits sets the value itself.
    bool setDiscreteValue(SimulationSite *site, Individual *individual, Trait *trait, const jovString &value)
    {
        if (auto *model = dynamic_cast<ConstructableModel *>(getModel()))
            return model->setIndivDiscreteTraitValue(site, individual, trait->getName(), value);
        auto *values = dynamic_cast<TraitValueOwnerImp *>(individual);
        if (!values || individual->getDiscreteTraitValue(trait) == value)
            return false;
        return values->setDiscreteTraitValue(trait, value);
    }

    void calculateNextRandomTraitChange()
    {
        // Stays 0 when no queued time lies after t. Times at or before t are discarded, since
        // doModelRule compares for equality and would not reach them again.
        nextRandomChange = 0;
        while (!randomChangeTimes.empty()) {
            const unsigned int time = randomChangeTimes.front();
            randomChangeTimes.erase(randomChangeTimes.begin());
            if (time > t) {
                nextRandomChange = time;
                break;
            }
        }
        settleRandomChange(nextRandomChange);
    }

    // fixNextRandomTraitChange until it accepts; 0 stands for no change and
    // is left alone.
    void settleRandomChange(unsigned int &time)
    {
        if (time == 0)
            return;
        // A move can bring the time into conflict with something else, so the check is repeated
        // until it changes nothing.
        for (int pass = 0; pass < kMaxTimeFixes && !fixNextRandomTraitChange(time); ++pass) {
        }
    }

    // True when the time may stay; false when it was moved (ask again).
    bool fixNextRandomTraitChange(unsigned int &time)
    {
        // S is the next split, P the next planned change and B the buffer. The rule keeps a change
        // at least B before a split, at least 5 after it, and at least B from the planned change.
        // Moves that pass a split or planned change also shift the queued random changes behind
        // them.
        const unsigned int S = nextSplit;
        const unsigned int P = nextPlannedChange;
        const unsigned int B = unsigned(mBuffer->getInt());
        // A time already behind t is left as it is.
        if (time < t)
            return true;
        if (time >= S) {
            // With S = 200, a time of 202 moves to 205, and the next pass accepts 205. After the
            // last split S is 0, so a time of 5 or more is accepted here at once.
            if (time >= S + 5)
                return true;
            time = S + 5;
            return false;
        }
        bool changed = false;
        if (time > S - B) {
            // Prefers to move back in front of the split if that point is still ahead and there is
            // room between the planned change and the split. With t 50, P 100, S 200 and B 20, a
            // time of 190 becomes 180. Otherwise it goes 5 steps past the split.
            if (t < S - B && S - P > 2 * B) {
                time = S - B;
            } else {
                time = S + 5;
                pushRandomChangesAfter(S + 5);
            }
            changed = true;
        }
        // The subtraction is unsigned. With no planned change, P = 0 and B = 20, P - B wraps to
        // 4294967276, so ordinary timesteps pass this test and only the split limits them.
        if (time <= P - B || time >= P + B)
            return !changed;
        // First choice is the near side of the planned change: with P 100, B 20 and t 50, a time
        // of 90 becomes 80.
        if (t < P - B) {
            time = P - B;
            return false;
        }
        // The near side has already begun, so the far side is used if it fits before the split:
        // with t 90 and S 200, a time of 95 becomes 120. In a shorter gap the change goes past the
        // split.
        if (S - P > 2 * B) {
            time = P + B;
            pushRandomChangesAfter(P + B);
            return false;
        }
        time = S + 5;
        pushRandomChangesAfter(S + 5);
        return false;
    }

    void pushRandomChangesAfter(unsigned int after)
    {
        const long long buffer = mBuffer->getInt();
        long long k = 1;
        for (unsigned int &time : randomChangeTimes) {
            // The k-th queued time must lie at least k buffers after the given point. With after
            // 205 and buffer 20, the times 210, 230, 300 become 225, 245, 300: the third already
            // meets its limit of 265, and as the list is ascending the loop can stop.
            const long long least = (long long)(after) + k * buffer;
            if ((long long)(time) >= least)
                break;
            time = unsigned(least);
            ++k;
        }
    }

    void calculateNextPlannedTraitChange()
    {
        const unsigned int S = nextSplit;
        if (!plannedChangeTimes.empty()) {
            plannedChangeTimes.erase(std::remove_if(plannedChangeTimes.begin(), plannedChangeTimes.end(),
                                                    [this](unsigned int time) { return time < t; }),
                                     plannedChangeTimes.end());
            if (!plannedChangeTimes.empty()) {
                const unsigned int first = plannedChangeTimes.front();
                // A given time at or beyond the next split is left for a later interval, so this
                // one gets no planned change.
                if (first >= S) {
                    nextPlannedChange = 0;
                } else {
                    nextPlannedChange = first;
                    plannedChangeTimes.erase(plannedChangeTimes.begin());
                    // Only one planned change fits in the interval. Further given times before the
                    // split join the random changes, which act on the same branch.
                    while (!plannedChangeTimes.empty() && plannedChangeTimes.front() < S) {
                        randomChangeTimes.push_back(plannedChangeTimes.front());
                        plannedChangeTimes.erase(plannedChangeTimes.begin());
                    }
                }
            }
        } else {
            const unsigned int B = unsigned(mBuffer->getInt());
            // After the last split S is 0, so t > S holds and nothing more is planned.
            if (t > S) {
                nextPlannedChange = 0;
            } else if (t + B + 1 < S) {
                // Starts 5 steps after the split and ends before the buffer of the next. With t
                // 245, S 490 and B 20 the window is 490 - 270 = 220, giving 250 to 469.
                nextPlannedChange = t + 5 + RuleSupport::randomInt(windowSize(S, t + B + 5));
            } else {
                // The gap is too short to keep the buffer, so the change comes right after the
                // split: with t 245, S 260 and B 20 it is set to 246.
                nextPlannedChange = t + 1;
            }
        }
        // The change falls on the branch makeSplit has just chosen, the one that splits next while
        // splits remain.
        plannedChangeSite = branchSite;
    }

    // Gives one site of each branch pair a trait change of its own, so that the two sides come to
    // differ. Works through the pairs from the front, up to half the number of sites, or up to the
    // number of given change times left if that is smaller.
    void calculateReservedTraitChanges()
    {
        const unsigned int S = nextSplit;
        const unsigned int T = unsigned(mTotal->getInt());
        const unsigned int B = unsigned(mBuffer->getInt());
        const size_t planned = plannedChangeTimes.size();
        const size_t half = mData->getAllSimulationSites().size() / 2;
        size_t left = planned != 0 ? std::min(half, planned) : half;
        while (left > 0 && !branchPairs.empty()) {
            SiteBranchPair pair = branchPairs.front();
            ReservedTraitChange change;
            const bool onBranch = sameSite(pair.first, branchSite) || sameSite(pair.second, branchSite);
            if (planned != 0 && !plannedChangeTimes.empty()) {
                change.time = plannedChangeTimes.front();
                plannedChangeTimes.erase(plannedChangeTimes.begin());
            } else if (onBranch) {
                // A pair containing the branch that is about to split waits until after that last
                // split. With S 735, T 1000 and B 20 the window is 1000 - 760 = 240, giving 740 to
                // 979.
                if (!drawReservedTime(S + 5, windowSize(T, B + 5 + S), change.time))
                    break;
            } else {
                // Other pairs do not split again, so their change may come at any point from 5
                // steps after now: with t 490, T 1000 and B 20, from 495 to 979.
                if (!drawReservedTime(t + 5, windowSize(T, 5 + t + B), change.time))
                    break;
            }
            change.site = onBranch ? branchSite : pair.first;
            insertReservedChange(change);
            branchPairs.erase(branchPairs.begin());
            --left;
        }
        nextReservedChange = reservedChanges.empty() ? 0u : reservedChanges.front().time;
        // Changes for which there was no pair or no acceptable time become random ones, drawn
        // without spacing checks. Duplicates among them collapse.
        for (; left > 0; --left)
            insertRandomChangeTime(t + 5 + RuleSupport::randomInt(windowSize(T, B + 5 + t)));
        // Must follow the insertions above, so that an added time can become the next random
        // change.
        calculateNextRandomTraitChange();
    }

    // start + [0, window) until a time is accepted as it stands and is not
    // taken by another change; false when the tries run out.
    bool drawReservedTime(unsigned int start, unsigned int window, unsigned int &out)
    {
        for (int tries = 0; tries < kMaxTimeDraws; ++tries) {
            unsigned int time = start + RuleSupport::randomInt(window);
            // The check may move the time, so the drawn value is kept apart: it is what
            // isTraitChangeTime tests and what the caller receives.
            const unsigned int drawn = time;
            if (fixNextRandomTraitChange(time) && !isTraitChangeTime(drawn)) {
                out = drawn;
                return true;
            }
        }
        return false;
    }

    void insertReservedChange(const ReservedTraitChange &change)
    {
        // sameSite takes references it may refresh, so it gets a copy of the const argument.
        ReservedTraitChange candidate = change;
        for (ReservedTraitChange &held : reservedChanges)
            if (held.time == change.time && sameSite(held.site, candidate.site))
                return;
        // Inserting after equal times keeps the list ascending, with changes of the same timestep
        // in the order they were added.
        const auto at = std::upper_bound(
            reservedChanges.begin(), reservedChanges.end(), change.time,
            [](unsigned int time, const ReservedTraitChange &held) { return time < held.time; });
        reservedChanges.insert(at, change);
    }

    bool isTraitChangeTime(unsigned int time) const
    {
        // drawReservedTime uses this to avoid taken timesteps; doModelRule handles one reserved
        // change per step, so drawn times must not coincide.
        for (const ReservedTraitChange &change : reservedChanges)
            if (change.time == time)
                return true;
        return std::find(randomChangeTimes.begin(), randomChangeTimes.end(), time) != randomChangeTimes.end() ||
               time == nextPlannedChange;
    }

    void finishTree()
    {
        // Species and trait come from the "Tree finished trait" parameter, not from the evolving
        // species. Only a quantitative trait can be incremented.
        Species *species = mFinished->getSpecies();
        Trait *trait = mFinished->getTrait();
        if (!species || !trait || trait->getTraitType() != QuantTraitType)
            return;
        for (SimulationSite *site : mData->getAllSimulationSites()) {
            std::list<Individual *> *found = site ? site->getIndividuals(species) : nullptr;
            if (!found)
                continue;
            for (Individual *one : *found)
                if (auto *individual = dynamic_cast<IndividualImp *>(one))
                    individual->incrementQuantTraitValue(trait);
        }
    }

    SiteRef pickRandomNonEmptySite(Species *species)
    {
        std::vector<SimulationSite *> holding;
        // Asks about the given species only, so a site that holds just other species does not
        // count as a branch.
        for (SimulationSite *site : mData->getAllSimulationSites())
            if (site && !site->isEmpty(species))
                holding.push_back(site);
        if (holding.empty())
            return SiteRef();
        return makeRef(holding[RuleSupport::randomInt(unsigned(holding.size()))]);
    }

    SimulationSite *pickRandomEmptySite()
    {
        std::vector<SimulationSite *> empty;
        // Asks isEmpty without a species, so a site occupied by another species is not offered as
        // a target.
        for (SimulationSite *site : mData->getAllSimulationSites())
            if (site && site->isEmpty())
                empty.push_back(site);
        if (empty.empty())
            return nullptr;
        return empty[RuleSupport::randomInt(unsigned(empty.size()))];
    }

    // ---- sites and names ----

    static SiteRef makeRef(SimulationSite *site)
    {
        SiteRef ref;
        ref.site = site;
        // The name is kept beside the pointer so that resolve can find the site again after the
        // run has been replaced.
        if (site)
            ref.name = site->getName();
        return ref;
    }

    // The run's site the reference means: the same object while the run
    // holds it, else the run's site of that name; null when neither.
    SimulationSite *resolve(SiteRef &ref) const
    {
        if (!mData || !ref.isSet())
            return nullptr;
        const std::vector<SimulationSite *> sites = mData->getAllSimulationSites();
        // The stored pointer is only compared with the run's sites until it is found among them;
        // it may belong to a run that is gone, so it must not be dereferenced earlier.
        if (ref.site && std::find(sites.begin(), sites.end(), ref.site) != sites.end()) {
            ref.name = ref.site->getName();
            return ref.site;
        }
        // The reference is updated with the result, so the next call finds the pointer directly.
        ref.site = ref.name.IsEmpty() ? nullptr : mData->getSimulationSite(ref.name);
        return ref.site;
    }

    bool sameSite(SiteRef &a, SiteRef &b) const
    {
        // An unset reference matches nothing, not even another unset one.
        if (!a.isSet() || !b.isSet())
            return false;
        SimulationSite *first = resolve(a);
        SimulationSite *second = resolve(b);
        // When at least one side resolves, the objects decide. Names are compared only if neither
        // site is in the run.
        if (first || second)
            return first == second;
        return a.name == b.name;
    }

    // A loaded site name: the current run's site of that name, or none.
    SiteRef siteNamed(const jovString &name) const
    {
        SiteRef ref;
        if (name.IsEmpty())
            return ref;
        // Loading happens outside a step, when mData is null, so the run is reached through the
        // model.
        VisibleSimulationData *run = getModel() ? getModel()->getVisibleSimulationData() : nullptr;
        SimulationSite *site = run ? run->getSimulationSite(name) : nullptr;
        // With a run present, an unknown name gives an unset reference. Without a run the name
        // alone is kept, and resolve looks it up in a later step.
        if (!site && run)
            return ref;
        ref.site = site;
        ref.name = name;
        return ref;
    }

    // The name stored for a site: its current name while the model's run
    // holds it, else the name it was known by.
    jovString nameOf(const SiteRef &ref) const
    {
        if (!ref.site)
            return ref.name;
        VisibleSimulationData *run = getModel() ? getModel()->getVisibleSimulationData() : nullptr;
        if (run) {
            const std::vector<SimulationSite *> sites = run->getAllSimulationSites();
            // Checks membership before asking the site for its name, for the same reason as in
            // resolve: the pointer may outlive its run.
            if (std::find(sites.begin(), sites.end(), ref.site) != sites.end())
                return ref.site->getName();
        }
        return ref.name;
    }

    // ---- helpers ----

    static unsigned int truncatedTime(double value)
    {
        // Written as a negation so that NaN gives 0 too, along with zero and negative values.
        if (!(value > 0.0))
            return 0;
        // Converting a double outside the unsigned range is undefined in C++, so large values are
        // clamped before the cast.
        if (value >= 4294967295.0)
            return 4294967295u;
        return unsigned(value);
    }
    // to - from when positive, else 0 (an empty window draws 0).
    static unsigned int windowSize(unsigned int to, unsigned int from) { return to > from ? to - from : 0u; }

    static void writeU32(jovTools::jovStreamable *stream, unsigned int value) { stream->write(&value, 1); }
    static void writeI32(jovTools::jovStreamable *stream, int value) { stream->write(&value, 1); }
    // A count read from the stream; -1 when negative or larger than the bytes
    // left allow at `least` bytes per entry.
    static int readCount(jovTools::jovStreamable *stream, int least)
    {
        const int count = stream->readNextInt();
        // The product below is formed in 64 bits, so a huge count cannot overflow and slip past
        // the limit. Checking before the entries are read also keeps a damaged count from driving
        // a very long loop.
        const long long left = (long long)(stream->getBufferLength()) - stream->getReadPosition();
        if (count < 0 || (long long)(count) * least > left)
            return -1;
        return count;
    }
    static bool readTimes(jovTools::jovStreamable *stream, std::vector<unsigned int> &out)
    {
        const int count = readCount(stream, 4);
        if (count < 0)
            return false;
        for (int i = 0; i < count; ++i)
            out.push_back(stream->readNextUnsignedInt());
        return true;
    }
    bool readTraits(jovTools::jovStreamable *stream, std::vector<Trait *> &out)
    {
        const int count = readCount(stream, 1);
        if (count < 0)
            return false;
        Species *species = mEvolving->getSpecies();
        for (int i = 0; i < count; ++i) {
            // The name is read even without a species, which keeps the stream in step. Names the
            // species does not know are dropped without failing the load.
            const jovString name = stream->readNextString();
            if (Trait *trait = species ? species->getTrait(name) : nullptr)
                out.push_back(trait);
        }
        return true;
    }

    // The parameters are created in the constructor and deleted in the destructor.
    SpeciesTraitVectorParameter *mEvolving;
    IntParameter *mTotal;
    IntParameter *mBuffer;
    FloatParameter *mNoSplit;
    IntParameter *mReversals;
    IntParameter *mConvergences;
    SpeciesTraitParameter *mFinished;
    IntParameter *mMaxRandom;
    BoolParameter *mUnique;
    DoubleVectorParameter *mSplitTimes;
    DoubleVectorParameter *mChangeTimes;

    // The run being stepped and its timestep, during doModelRule.
    SimulationData *mData = nullptr;
    unsigned int t = 0;

    // Timestep of the change on plannedChangeSite; at most one is planned between two splits.
    unsigned int nextPlannedChange = 0;
    unsigned int nextRandomChange = 0;
    unsigned int nextReservedChange = 0;
    unsigned int nextSplit = 0;
    std::vector<unsigned int> computedSplitTimes;
    std::vector<unsigned int> givenSplitTimes;
    std::vector<unsigned int> plannedChangeTimes;
    // Ascending queue of later random changes. The one held in nextRandomChange has already been
    // taken out.
    std::vector<unsigned int> randomChangeTimes;
    std::vector<ReservedTraitChange> reservedChanges;
    std::vector<Trait *> unchangedTraits;
    std::vector<Trait *> changedTraits;
    std::vector<SiteBranchPair> branchPairs;
    // The site that splits next and on which random changes act.
    SiteRef branchSite;
    SiteRef plannedChangeSite;
};

void registerTreeBuilderRule()
{
    // The key is the same text the constructor passes to ModelRule as its kind. The factory
    // returns a plain new object, so deleting it is up to whoever asked for it.
    ModelRule::kinds().add("Tree Builder", [](const jovString &nickname, VisibleModel *model) -> ModelRule * {
        return new TreeBuilderRule(nickname, model);
    });
}

} // namespace ZylModel
