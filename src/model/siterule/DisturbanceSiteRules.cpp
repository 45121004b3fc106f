// Site rules that change a site's community over time: disturbances at random
// moments or on a period, a season advancing through a list, a rescaling of
// how fast individuals move, the rate at which species arrive at or vanish
// from sampled areas, and a redistribution of target densities after a
// disturbance according to the community's resilience.

#include "model/siterule/SiteRule.h"
#include "model/siterule/SiteRuleKinds.h"

#include "model/core/Environment.h"
#include "model/core/Individual.h"
#include "model/core/ModelSite.h"
#include "model/core/Species.h"
#include "model/core/VisibleModel.h"
#include "model/organism/IndividualImp.h"
#include "model/organism/Trait.h"
#include "model/param/ObjectParameters.h"
#include "model/param/ScalarParameters.h"
#include "model/param/StringParameters.h"
#include "model/param/TraitParameters.h"
#include "model/population/RuleSupport.h"
#include "model/site/ObjectEnvLayer.h"
#include "model/site/SpatialObject.h"
#include "model/site/SimulationSiteImp.h"

#include "jovTools/events/Broadcaster.h"
#include "jovTools/spatial/jovMovingCircle.h"
#include "jovTools/spatial/jovMovingRect.h"
#include "jovTools/spatial/jovPosition.h"
#include "jovTools/xml/jovXMLElement.h"

#include <algorithm>
#include <cmath>
#include <list>

namespace ZylModel {

using jovTools::jovPosition;
using jovTools::jovString;
using jovTools::jovXMLElement;

namespace {

// Null covers a missing site, a site with no running simulation and a simulation site of another
// class, because dynamic_cast passes a null pointer through. Callers therefore need one test
// before they touch individuals or traits.
SimulationSiteImp *disturbanceRunningSite(ModelSite *site)
{
    return site ? dynamic_cast<SimulationSiteImp *>(site->getSimulationSite()) : nullptr;
}

// Each individual of the affected species dies with chance deathRate (one
// draw per individual, in list order); then one individual of the indicator
// species, when there is one, appears at a random position.
void disturbanceKillPass(SimulationSiteImp *site, const std::vector<Species *> &affected, float deathRate,
                         Species *indicator)
{
    // Null species and species without a list on this site are skipped, so gaps in the parameter's
    // list do no harm. A species listed twice is gone through twice, and its survivors face a
    // second draw: at a rate of 0.5 about a quarter of them would be left instead of half.
    for (Species *species : affected) {
        std::list<Individual *> *individuals = species ? site->getIndividuals(species) : nullptr;
        if (!individuals)
            continue;
        for (auto it = individuals->begin(); it != individuals->end();) {
            Individual *individual = *it;
            // The iterator moves on before the individual may be deleted. If deleteIndividual
            // takes it out of this same list, the iterator held here still points at a live
            // element.
            ++it;
            // The comparison is strict, so at a death rate of 0 even a draw of exactly 0 spares
            // the individual.
            if (RuleSupport::random01() < deathRate)
                site->deleteIndividual(individual);
        }
    }
    // The indicator is placed after the deaths, so a newcomer whose species is also among the
    // affected ones cannot die in the pass that creates it.
    if (indicator) {
        jovPosition position;
        site->getRandomPosition(position);
        site->createIndividual(indicator, position, false);
    }
}

} // namespace

// Strikes at random moments: one draw per run decides whether there is a disturbance, and
// disturbanceKillPass then makes its own draws for the individuals. No state is kept between runs,
// so one disturbance has no influence on when the next one comes.
class DisturbanceSiteRule : public SiteRule
{
public:
    DisturbanceSiteRule(const jovString &ruleName, const jovString &nickname, VisibleModel *model, ModelSite *site)
        : SiteRule(ruleName, nickname, model, site)
    {
        mFrequency = addFloatParameter("Disturbance frequency", true, 0.0f, 1.0f, 0.0f);
        mDeathRate = addFloatParameter("Death rate", true, 0.0f, 1.0f, 0.0f);
        mAffected = addSpeciesVectorParameter("Species affected");
        mIndicator = addSpeciesParameter("Disturbance indicator species");
    }
    // The rule owns the parameters that its constructor adds and keeps as bare pointers. A
    // parameter added there needs its delete here as well.
    ~DisturbanceSiteRule() override
    {
        delete mFrequency;
        delete mDeathRate;
        delete mAffected;
        delete mIndicator;
    }
    // True is returned on each path, also when the site is not running or no disturbance falls
    // due. Having nothing to do is not reported as a failure, and the other rules in these files
    // follow the same convention.
    bool doSiteRule(unsigned int) override
    {
        SimulationSiteImp *site = disturbanceRunningSite(getSite());
        if (!site)
            return true;
        // A draw above the frequency ends the run. With a frequency of 0.25, a draw of 0.4 leaves
        // the site as it is and a draw of 0.1 goes on to the kill pass.
        if (RuleSupport::random01() > mFrequency->getFloat())
            return true;
        disturbanceKillPass(site, mAffected->getSpeciesList(), mDeathRate->getFloat(), mIndicator->getSpecies());
        return true;
    }

private:
    FloatParameter *mFrequency;
    FloatParameter *mDeathRate;
    SpeciesVectorParameter *mAffected;
    SpeciesParameter *mIndicator;
};

// Strikes at fixed timesteps, with a death rate drawn anew for each disturbance, and can tell
// listeners about it. The timing follows from the timestep passed in and not from a counter, so
// there is nothing to reset between runs of the model.
class PeriodicDisturbanceSiteRule : public SiteRule, public jovTools::Broadcaster
{
public:
    PeriodicDisturbanceSiteRule(const jovString &ruleName, const jovString &nickname, VisibleModel *model,
                                ModelSite *site)
        : SiteRule(ruleName, nickname, model, site), jovTools::Broadcaster(jovTools::BROADCAST_ALL)
    {
        mPeriod = addIntParameter("Disturbance period", false, 0, 0, 1);
        mFirst = addIntParameter("First disturbance timestep", true, 0, 32767, 0);
        mMinRate = addFloatParameter("Minimum death rate", true, 0.0f, 1.0f, 0.0f);
        mMaxRate = addFloatParameter("Maximum death rate", true, 0.0f, 1.0f, 0.0f);
        mAffected = addSpeciesVectorParameter("Species affected");
        mIndicator = addSpeciesParameter("Disturbance indicator species");
        mBroadcast = addBoolParameter("Broadcast message?", false);
    }
    ~PeriodicDisturbanceSiteRule() override
    {
        delete mPeriod;
        delete mFirst;
        delete mMinRate;
        delete mMaxRate;
        delete mAffected;
        delete mIndicator;
        delete mBroadcast;
    }
    bool doSiteRule(unsigned int t) override
    {
        SimulationSiteImp *site = disturbanceRunningSite(getSite());
        if (!site)
            return true;
        // With a first timestep of 5 and a period of 10, disturbances fall on 5, 15, 25 and so on.
        // The test for first > t has to come before the subtraction, which is unsigned and would
        // wrap round to a huge number. The test for period < 1 likewise has to come before the
        // modulo, which must not divide by 0.
        const unsigned int first = unsigned(mFirst->getInt());
        const int period = mPeriod->getInt();
        // A period below 1 never comes round.
        if (first > t || period < 1 || (t - first) % unsigned(period) != 0)
            return true;
        const float lo = mMinRate->getFloat();
        const float hi = mMaxRate->getFloat();
        // One rate is drawn for the whole disturbance and shared by the affected species. When the
        // minimum lies above the maximum the rate is 0: nobody dies, but the indicator individual
        // still appears and the message is still sent.
        const float deathRate = lo <= hi ? RuleSupport::randomFloat(lo, hi) : 0.0f;
        disturbanceKillPass(site, mAffected->getSpeciesList(), deathRate, mIndicator->getSpecies());
        if (mBroadcast->getBool()) {
            VisibleModel *model = getModel();
            // Queued by the model during its step, delivered after it.
            collector = model;
            // The arguments carry the site's name, so a listener can tell disturbances on
            // different sites of one model apart. Without a model the name passed along with the
            // message is an empty string.
            ListenerEventArgs args;
            args["site"] = site->getName();
            broadcast("PeriodicDisturbance", model ? model->getModelName() : jovString(), args,
                      jovTools::BROADCAST_ALL);
        }
        return true;
    }

private:
    IntParameter *mPeriod;
    IntParameter *mFirst;
    FloatParameter *mMinRate;
    FloatParameter *mMaxRate;
    SpeciesVectorParameter *mAffected;
    SpeciesParameter *mIndicator;
    BoolParameter *mBroadcast;
};

// Keeps its whole state in two site traits, the current season and the time spent in it, so other
// rules can read or change both. The rule itself holds nothing between runs. The two traits may
// sit on different sites, and each is read and written on its own.
class SeasonalProgressionSiteRule : public SiteRule
{
public:
    SeasonalProgressionSiteRule(const jovString &ruleName, const jovString &nickname, VisibleModel *model,
                                ModelSite *site)
        : SiteRule(ruleName, nickname, model, site)
    {
        mSeason = addSiteTraitParameter("Season trait");
        mPerSeason = addIntParameter("Timesteps per season", true, 0, 32767, 0);
        mElapsed = addSiteTraitParameter("Elapsed time in season trait");
        mOrder = addStringVectorParameter("Season order");
    }
    ~SeasonalProgressionSiteRule() override
    {
        delete mSeason;
        delete mPerSeason;
        delete mElapsed;
        delete mOrder;
    }
    bool doSiteRule(unsigned int) override
    {
        Trait *season = mSeason->getTrait();
        Trait *elapsed = mElapsed->getTrait();
        SimulationSiteImp *seasonSite = disturbanceRunningSite(mSeason->getSite());
        SimulationSiteImp *elapsedSite = disturbanceRunningSite(mElapsed->getSite());
        // The season has to be a discrete trait and the elapsed time a quantitative one, since
        // they are accessed through different getters and setters. If either does not fit, neither
        // is changed, so the two cannot drift apart.
        if (!season || !elapsed || !seasonSite || !elapsedSite || season->getTraitType() != DiscreteTraitType ||
            elapsed->getTraitType() != QuantTraitType)
            return true;
        // With 3 timesteps per season and an elapsed time of 1, two runs raise it to 2 and 3, and
        // the third run finds 3, changes the season and sets it back to 1. With 0 timesteps per
        // season, an elapsed time of 0 or more changes the season on each run.
        const float e = elapsedSite->getQuantTraitValue(elapsed);
        if (e < float(mPerSeason->getInt())) {
            elapsedSite->setQuantTraitValue(elapsed, e + 1.0f);
            return true;
        }
        const std::vector<jovString> &order = mOrder->getStrings();
        const jovString current = seasonSite->getDiscreteTraitValue(season);
        // The value after the current one becomes the new season, and the last wraps round to the
        // first. The search stops at the first match, so a name listed twice continues from its
        // first place. If the current value is not in the list the season stays as it is, but the
        // elapsed time still starts over.
        for (size_t j = 0; j < order.size(); ++j) {
            if (order[j] == current) {
                seasonSite->setDiscreteTraitValue(season, order[j + 1 < order.size() ? j + 1 : 0]);
                break;
            }
        }
        // Set to 1 and not to 0, because the run that changes the season already counts as the
        // first timestep of the new one. Starting from 0 would make each later season one timestep
        // longer than the parameter says.
        elapsedSite->setQuantTraitValue(elapsed, 1.0f);
        return true;
    }

private:
    SiteTraitParameter *mSeason;
    IntParameter *mPerSeason;
    SiteTraitParameter *mElapsed;
    StringVectorParameter *mOrder;
};

// Scales velocities relative to the factor already applied, which is remembered in a site trait.
// Running the rule again with the same factor therefore leaves speeds unchanged instead of
// multiplying them once more.
class SetSpeedFactorSiteRule : public SiteRule
{
public:
    SetSpeedFactorSiteRule(const jovString &ruleName, const jovString &nickname, VisibleModel *model, ModelSite *site)
        : SiteRule(ruleName, nickname, model, site)
    {
        mFactor = addFloatParameter("Speed factor", true, 0.0f, 1e37f, 1.0f);
        mTrait = addSiteTraitParameter("Speed factor site trait");
        mSpecies = addSpeciesVectorParameter("Species");
    }
    ~SetSpeedFactorSiteRule() override
    {
        delete mFactor;
        delete mTrait;
        delete mSpecies;
    }
    bool doSiteRule(unsigned int) override
    {
        Trait *trait = mTrait->getTrait();
        SimulationSiteImp *traitSite = disturbanceRunningSite(mTrait->getSite());
        if (!trait || !traitSite || trait->getTraitType() != QuantTraitType)
            return true;
        // The old factor has to be read before the trait is overwritten at the end, since the
        // ratio depends on both. With 2 stored and 3 wanted the ratio is 1.5, and a velocity of
        // (4, -2) becomes (6, -3). The next run finds 3 stored and its ratio is 1.
        const float old = traitSite->getQuantTraitValue(trait);
        const float wanted = mFactor->getFloat();
        const std::vector<Species *> &species = mSpecies->getSpeciesList();
        if (!species.empty()) {
            // From a stored factor of 0 (or none) no ratio can be taken: the
            // velocities stay and only the stored factor follows.
            SimulationSiteImp *site = disturbanceRunningSite(getSite());
            // The individuals belong to this rule's own site, while the factor may be stored on
            // another one. If this site is not running, the velocities stay and the stored factor
            // is still updated.
            if (site && old != 0.0f && std::isfinite(old) && old < 1e37f) {
                const float ratio = wanted / old;
                for (Species *one : species) {
                    std::list<Individual *> *individuals = one ? site->getIndividuals(one) : nullptr;
                    if (!individuals)
                        continue;
                    for (Individual *individual : *individuals) {
                        // Velocity is reached through IndividualImp, so individuals of another
                        // class, and null entries, are passed over.
                        auto *imp = dynamic_cast<IndividualImp *>(individual);
                        if (!imp)
                            continue;
                        const jovPosition v = imp->getPositionTraitValue(jovString("Velocity"));
                        imp->setPositionTraitValue(jovString("Velocity"), jovPosition(v.x * ratio, v.y * ratio));
                    }
                }
            }
        }
        traitSite->setQuantTraitValue(trait, wanted);
        return true;
    }

private:
    FloatParameter *mFactor;
    SiteTraitParameter *mTrait;
    SpeciesVectorParameter *mSpecies;
};

// Compares the species found in the sampled areas with those of the previous run and writes a
// moving average of the difference into a trait. It needs the memory of the last run, so the
// result depends on the rule being run timestep after timestep and on resetRule clearing that
// memory.
class SpeciesRateSiteRule : public SiteRule
{
public:
    SpeciesRateSiteRule(const jovString &ruleName, const jovString &nickname, VisibleModel *model, ModelSite *site)
        : SiteRule(ruleName, nickname, model, site)
    {
        mRateTrait = addSiteTraitParameter("Rate trait");
        // Static, so the list whose address is handed to the parameter outlives the rule and is
        // shared by its instances.
        static const std::vector<jovString> types = {"Immigration", "Extinction", "Turnover"};
        mRateType = addStringParameter("Rate type", true, &types, jovString("Immigration"));
        mTime = addIntParameter("Time", true, 1, 32767, 1);
        mEnvironment = addEnvironmentParameter("Environment");
        mSampleAll = addBoolParameter("Sample all species?", true);
        mSampled = addSpeciesVectorParameter("Species to sample");
    }
    ~SpeciesRateSiteRule() override
    {
        delete mRateTrait;
        delete mRateType;
        delete mTime;
        delete mEnvironment;
        delete mSampleAll;
        delete mSampled;
    }

    // Both memories have to go together. Species left over from an earlier run would be counted as
    // vanished, and old rates would be mixed into the new average.
    void resetRule() override
    {
        mRecentRates.clear();
        mPreviousSpecies.clear();
    }

    // Returns a copy in both cases, so the caller can go on using it whatever happens to the
    // model's or the parameter's own list. Without a model, sampling all species yields an empty
    // list.
    std::vector<Species *> getSpeciesToSample()
    {
        if (mSampleAll->getBool())
            return getModel() ? getModel()->getAllSpecies() : std::vector<Species *>();
        return mSampled->getSpeciesList();
    }

    // The individuals of the sampled species inside each circle and rectangle
    // of the object environment, object by object; empty without one.
    std::vector<Individual *> sampleIndividuals()
    {
        std::vector<Individual *> sample;
        SimulationSiteImp *site = disturbanceRunningSite(getSite());
        Environment *environment = mEnvironment->getEnvironment();
        if (!site || !environment || environment->getLayerType() != ObjectLayer)
            return sample;
        ObjectEnvLayer *layer = site->getObjEnvLayer(environment);
        if (!layer)
            return sample;
        const std::vector<Species *> species = getSpeciesToSample();
        std::vector<Individual *> found;
        for (SpatialObject *object : layer->getSpatialObjects()) {
            jovTools::jovProjectile *shape = object ? object->getShape() : nullptr;
            if (!shape)
                continue;
            // The buffer is shared by the objects of the loop. Without this step, an object that
            // is neither a circle nor a rectangle would add the previous object's individuals a
            // second time.
            found.clear();
            if (shape->getObjectType() == jovTools::jovProjectile::MOVING_CIRCLE) {
                auto *circle = dynamic_cast<jovTools::jovMovingCircle *>(shape);
                if (!circle)
                    continue;
                site->getIndividualsInCircle(circle->center, circle->radius, found, species);
            } else if (shape->getObjectType() == jovTools::jovProjectile::MOVING_RECT) {
                auto *rect = dynamic_cast<jovTools::jovMovingRect *>(shape);
                if (!rect)
                    continue;
                site->getIndividualsInRect(*rect, found, species);
            }
            // An individual standing in two overlapping objects gets into the sample twice. That
            // does not disturb doSiteRule, which reduces the sample to distinct species names.
            sample.insert(sample.end(), found.begin(), found.end());
        }
        return sample;
    }

    bool doSiteRule(unsigned int t) override
    {
        SimulationSiteImp *site = disturbanceRunningSite(getSite());
        Trait *trait = mRateTrait->getTrait();
        // The rate trait must belong to the site the rule runs on, because the value is written
        // through that site's own simulation object further down.
        if (!site || mRateTrait->getSite() != getSite() || !trait || trait->getTraitType() != QuantTraitType)
            return true;
        std::vector<jovString> current;
        for (Individual *individual : sampleIndividuals()) {
            Species *species = individual ? individual->getSpecies() : nullptr;
            if (!species)
                continue;
            // Names are remembered rather than Species pointers, so what is kept until the next
            // run does not depend on a species object still being there.
            const jovString name = species->getName();
            if (std::find(current.begin(), current.end(), name) == current.end())
                current.push_back(name);
        }
        // At timestep 0 there is nothing to compare with. The species present are just recorded,
        // so the starting community does not count as a wave of arrivals.
        if (t != 0) {
            auto missingFrom = [](const std::vector<jovString> &from, const std::vector<jovString> &in) {
                int count = 0;
                for (const jovString &name : from)
                    if (std::find(in.begin(), in.end(), name) == in.end())
                        ++count;
                return count;
            };
            // The same count is taken in both directions. If A, B and C were there before and B,
            // C, D and E are there now, 2 have arrived and 1 has vanished, which gives an
            // immigration of 2, an extinction of 1 and a turnover of 1.5.
            const int arrived = missingFrom(current, mPreviousSpecies);
            const int vanished = missingFrom(mPreviousSpecies, current);
            const jovString &type = mRateType->getString();
            float rate = 0.0f;
            if (type == "Immigration")
                rate = float(arrived);
            else if (type == "Extinction")
                rate = float(vanished);
            else if (type == "Turnover")
                rate = float(vanished + arrived) * 0.5f;
            // At least 1, because with 0 the loop below would go on removing elements from an
            // empty list. Room is made before the new rate is added, so the list holds no more
            // than this many rates.
            const size_t keep = size_t(std::max(1, mTime->getInt()));
            while (mRecentRates.size() >= keep)
                mRecentRates.pop_front();
            mRecentRates.push_back(rate);
            float sum = 0.0f;
            for (float one : mRecentRates)
                sum += one;
            // Divided by the number of rates held and not by the Time parameter, so early averages
            // are not pulled towards 0. With a Time of 3, rates of 2, 0 and 1 give 1; a further
            // rate of 4 pushes out the 2 and gives 5 / 3, about 1.67.
            site->setQuantTraitValue(trait, sum / float(mRecentRates.size()));
        }
        // Replaced after the counts are made, as they need the old list, and also at timestep 0,
        // so that timestep 1 has something to compare with.
        mPreviousSpecies = current;
        return true;
    }

private:
    SiteTraitParameter *mRateTrait;
    StringParameter *mRateType;
    IntParameter *mTime;
    EnvironmentParameter *mEnvironment;
    BoolParameter *mSampleAll;
    SpeciesVectorParameter *mSampled;
    std::vector<jovString> mPreviousSpecies;
    std::list<float> mRecentRates;
};

// Redistributes a total density over a set of target parameters, whose number is fixed by the
// loaded XML and not by the constructor. The resilience level decides which targets share the
// total; those left out are set to 0.
class StabilityDisturbanceSiteRule : public SiteRule
{
public:
    StabilityDisturbanceSiteRule(const jovString &ruleName, const jovString &nickname, VisibleModel *model,
                                 ModelSite *site)
        : SiteRule(ruleName, nickname, model, site)
    {
        mChange = addBoolParameter("Change densities?", true);
        mSpecies = addSpeciesVectorParameter("Species");
        mTotal = addFloatParameter("Total density of individuals", true, 0.0f, 1e37f, 0.0f);
        mLevel = addStringParameter("Resilience level", jovString("low"));
        mCount = addIntParameter("Number of species in community", true, 0, 32767, 0);
    }
    ~StabilityDisturbanceSiteRule() override
    {
        delete mChange;
        delete mSpecies;
        delete mTotal;
        delete mLevel;
        delete mCount;
        for (FloatParameter *target : mTargets)
            delete target;
    }

    bool doSiteRule(unsigned int) override
    {
        if (!mChange->getBool())
            return true;
        const float total = mTotal->getFloat();
        // Negative counts are raised to 0 before the cast, which would otherwise turn them into
        // huge sizes. The count is later cut to the number of targets, so the draws below cannot
        // run out of candidates.
        size_t n = size_t(std::max(0, mCount->getInt()));
        if (total <= 0.0f || n == 0 || mTargets.empty())
            return true;
        if (n > mTargets.size())
            n = mTargets.size();
        // Lower case makes the level's spelling irrelevant. For a level other than medium or low
        // both lists stay empty, and divideDensities then changes nothing: the community keeps its
        // densities.
        const jovString level = mLevel->getString().ToLower();
        std::vector<FloatParameter *> chosen;
        std::vector<FloatParameter *> left;
        // Medium keeps the species that are present, meaning those whose target is not practically
        // 0, and adds or drops some to reach n. With targets A 5, B 0, C 3, D 0 and n = 3, A and C
        // stay, B is added and D is set to 0. With n = 1, A is dropped from the front and C
        // remains.
        if (level == "medium") {
            for (FloatParameter *target : mTargets)
                (std::fabs(target->getFloat()) < 1e-7f ? left : chosen).push_back(target);
            while (chosen.size() < n && !left.empty()) {
                chosen.push_back(left.front());
                left.erase(left.begin());
            }
            while (chosen.size() > n) {
                left.push_back(chosen.front());
                chosen.erase(chosen.begin());
            }
        } else if (level == "low") {
            // Low ignores the present densities and draws n distinct targets. The indexes still
            // free are kept in a list that shrinks with each draw: from 0, 1, 2, 3, a draw of k =
            // 1 takes target 1 and leaves 0, 2, 3, so another k = 1 takes target 2.
            std::vector<size_t> indexes;
            for (size_t i = 0; i < mTargets.size(); ++i)
                indexes.push_back(i);
            std::vector<bool> taken(mTargets.size(), false);
            for (size_t i = 0; i < n; ++i) {
                // The correction below keeps the index valid should the random number equal the
                // size it was given.
                size_t k = RuleSupport::randomInt(unsigned(indexes.size()));
                if (k >= indexes.size())
                    k = indexes.size() - 1;
                chosen.push_back(mTargets[indexes[k]]);
                taken[indexes[k]] = true;
                indexes.erase(indexes.begin() + long(k));
            }
            for (size_t i = 0; i < mTargets.size(); ++i)
                if (!taken[i])
                    left.push_back(mTargets[i]);
        }
        divideDensities(chosen, total, left);
        return true;
    }

    // Splits the total at random over the chosen targets and clears the rest. The chosen list is
    // passed by value because it is used up here, one target per round.
    void divideDensities(std::vector<FloatParameter *> chosen, float total, const std::vector<FloatParameter *> &left)
    {
        float rest = total;
        while (!chosen.empty()) {
            size_t k = RuleSupport::randomInt(unsigned(chosen.size()));
            if (k >= chosen.size())
                k = chosen.size() - 1;
            FloatParameter *target = chosen[k];
            float share = rest;
            // While others are waiting, a target gets between 10 and 90 percent of what remains,
            // so something is left for them; the last one takes the remainder, which makes the
            // shares add up to the total apart from rounding. From 100 with three targets, shares
            // of 40 and then 20 leave 40 for the last.
            if (chosen.size() > 1)
                share = RuleSupport::randomFloat(float(0.1 * double(rest)), float(0.9 * double(rest)));
            target->setValue(&share, "float");
            chosen.erase(chosen.begin() + long(k));
            rest -= share;
        }
        float zero = 0.0f;
        for (FloatParameter *target : left)
            target->setValue(&zero, "float");
    }

    // "Target density" elements each declare a parameter named by their
    // "ParameterID"; the others go to the common loader, whose messages and
    // result are kept.
    bool loadParameters(const std::vector<jovXMLElement *> &elements, std::vector<TempLinkedParamValue> &pendingLinks,
                        std::vector<jovString> *errors) override
    {
        std::vector<jovXMLElement *> common;
        std::vector<jovXMLElement *> targets;
        for (jovXMLElement *element : elements) {
            if (!element)
                continue;
            if (RuleSupport::childValue(element, "ParameterName") == "Target density")
                targets.push_back(element);
            else
                common.push_back(element);
        }
        // The common parameters are loaded first and their result is the starting value. An error
        // in a target can turn it to false, but a good target cannot hide an earlier failure.
        bool result = SiteRule::loadParameters(common, pendingLinks, errors);
        for (jovXMLElement *element : targets) {
            const jovString id = RuleSupport::childValue(element, "ParameterID");
            // A target is registered under its id, so this lookup finds a repeated id as well as
            // one that clashes with a parameter such as "Species level" names would share. The
            // faulty element is skipped and the remaining targets are still loaded.
            if (id.IsEmpty() || getParameter(id)) {
                if (errors)
                    errors->push_back("Error in Stability Disturbance rule: each Target density needs its own "
                                      "ParameterID" +
                                      (id.IsEmpty() ? jovString() : ": " + RuleSupport::literal(id)));
                result = false;
                continue;
            }
            FloatParameter *target = addFloatParameter(id, true, 0.0f, 1e37f, 0.0f);
            target->setId(id);
            if (!loadParamValueXML(element, target, getModel(), pendingLinks, errors))
                result = false;
            // Kept even when its value could not be loaded, so that the destructor deletes it. It
            // then still takes part in the distribution.
            mTargets.push_back(target);
        }
        return result;
    }

    // Targets are written back as "Target density" elements with their ids.
    jovXMLElement *makeXMLRepresentation() override
    {
        jovXMLElement *element = SiteRule::makeXMLRepresentation();
        for (jovXMLElement *child : element->getChildren(jovString("Parameter"))) {
            jovXMLElement *name = child->getFirstChild(jovString("ParameterName"));
            if (!name)
                continue;
            // A target's own name is its id. It is replaced by the common label because
            // loadParameters recognises targets by that label; with the id in its place, the
            // element would go to the common loader the next time.
            for (FloatParameter *target : mTargets)
                if (name->getValue(false) == target->getName())
                    name->setValue("Target density");
        }
        return element;
    }

private:
    BoolParameter *mChange;
    SpeciesVectorParameter *mSpecies;
    FloatParameter *mTotal;
    StringParameter *mLevel;
    IntParameter *mCount;
    // Owned by the rule and kept in loading order. The order matters for the medium level, which
    // adds and drops targets from the front.
    std::vector<FloatParameter *> mTargets;
};

namespace {

// The lambda holds its own copy of the name because it is stored in the registry and called long
// after this function has returned. The same string serves as registry key and as the rule name
// given to the new object.
template <class Rule>
void addDisturbanceKind(const char *name)
{
    const jovString kind(name);
    SiteRule::kinds().add(kind, [kind](const jovString &nickname, VisibleModel *model, ModelSite *site) -> SiteRule * {
        return new Rule(kind, nickname, model, site);
    });
}

} // namespace

// Has to run before a rule of one of these kinds is looked up by name. A new rule class in this
// file needs its line here to become available.
void registerDisturbanceSiteRules()
{
    addDisturbanceKind<DisturbanceSiteRule>("Disturbance");
    addDisturbanceKind<PeriodicDisturbanceSiteRule>("Periodic Disturbance");
    addDisturbanceKind<SeasonalProgressionSiteRule>("Seasonal Progression");
    addDisturbanceKind<SetSpeedFactorSiteRule>("Set Speed Factor");
    addDisturbanceKind<SpeciesRateSiteRule>("Species Rate");
    addDisturbanceKind<StabilityDisturbanceSiteRule>("Stability Disturbance");
}

} // namespace ZylModel
