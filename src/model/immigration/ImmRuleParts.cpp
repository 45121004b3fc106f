/*
 * Carries out immigration with two interchangeable parts: a number part says how many immigrants
 * come at a timestep, and a placer proposes positions and accepts or refuses them. Both are made
 * by name from static tables that registerImmigrationRules() fills, so it has to run before rules
 * are loaded. The mix-and-match rule reads one part of each sort from XML, asks for the number,
 * then gives every unplaced immigrant one try per pass until all are placed or the passes run out.
 * Between beginTries and endTries a placer may keep what it has read of the site, so the rule
 * reports each immigrant it files.
 */
#include "model/immigration/ImmRuleParts.h"
#include "model/immigration/GeneticImmRules.h"
#include "model/immigration/PlacerNeighborSearch.h"
#include "model/immigration/SpatialImmRules.h"

#include "model/core/Environment.h"
#include "model/core/ModelEvent.h"
#include "model/core/ModelFileFamilies.h"
#include "model/core/ModelSite.h"
#include "model/core/ZylModelException.h"
#include "model/organism/Draws.h"
#include "model/organism/IndividualImp.h"
#include "model/organism/SpeciesImp.h"
#include "model/organism/TraitBase.h"
#include "model/param/NumberMapParameters.h"
#include "model/param/ObjectParameters.h"
#include "model/param/ScalarParameters.h"
#include "model/param/StringParameters.h"
#include "model/population/GetterQueries.h"
#include "model/population/RuleSupport.h"
#include "model/rule/InfoGetter.h"
#include "model/organism/IndividualGrid.h"
#include "model/site/SimulationSiteImp.h"

#include "jovTools/calc/jovRandom.h"
#include "jovTools/spatial/jovRect.h"
#include "jovTools/xml/jovXMLElement.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <memory>
#include <typeinfo>

namespace ZylModel {

using jovTools::jovPosition;
using jovTools::jovString;
using jovTools::jovXMLElement;

namespace {

// Stands for "no limit" in parameter ranges. It is below the largest float, about 3.4e38, so a
// value at the limit is still finite.
const float kPartNoLimit = 1e37f;

// A plain cast of a float beyond the range of int is undefined in C++, and the parameters here may
// reach 1e37, so the conversion goes through clampToInt.
int partTruncated(float x)
{
    return RuleSupport::clampToInt(double(x));
}

} // namespace

// ---- number base ---------------------------------------------------------------

ImmRuleNumber::ImmRuleNumber(const jovString &name, const jovString &nickname, VisibleModel *model)
    : RuleBaseOld(name, nickname, model)
{
}

ImmRuleNumber::~ImmRuleNumber() = default;

// Not pure virtual, so a kind that fails to override it still compiles and then throws at its
// first use.
int ImmRuleNumber::getNumImmigrants(unsigned int, SimulationSiteImp *, Species *)
{
    throw ZylModelException("Illegal call of base class method");
}

// The element name "Number" and its child "NumberName" are what the MixMatchImmigrationRule
// constructor looks for, so writing and reading have to change together.
jovXMLElement *ImmRuleNumber::makeXMLRepresentation()
{
    auto *element = new jovXMLElement("Number");
    addRuleXMLElements(element, "NumberName");
    return element;
}

// The table is built at the first call, so it exists whichever source file registers its kinds
// first.
ImmRuleNumber::KindTable &ImmRuleNumber::kinds()
{
    static KindTable table;
    return table;
}

// The name is passed twice: once as the key to look up, once as the rule name the new part
// carries. The caller owns the result and must check for null, which follows an alert when the
// name is unknown.
ImmRuleNumber *ImmRuleNumber::createNumber(const jovString &name, const jovString &nickname, VisibleModel *model)
{
    if (ImmRuleNumber *part = kinds().make(name, name, nickname, model))
        return part;
    RuleSupport::alertMessage("Immigration Number Rule '" + RuleSupport::literal(name) + "' is not a known rule.");
    return nullptr;
}

// ---- placer base ----------------------------------------------------------------

ImmRulePlacer::ImmRulePlacer(const jovString &name, const jovString &nickname, VisibleModel *model)
    : RuleBaseOld(name, nickname, model)
{
}

ImmRulePlacer::~ImmRulePlacer() = default;

bool ImmRulePlacer::getValidPosition(jovPosition &, SimulationSiteImp *)
{
    throw ZylModelException("Illegal call of base class method");
}

// Answers with a single try however many are offered. The return value is the number of tries
// used, and only the last of them can be the accepted one, which is how doImmRule counts them.
int ImmRulePlacer::tryPositions(jovPosition &position, SimulationSiteImp *site, int, bool &accepted)
{
    accepted = getValidPosition(position, site);
    return 1;
}

// Nothing to prepare for a placer that keeps nothing between tries. One that does keep something
// overrides this together with endTries.
void ImmRulePlacer::beginTries(SimulationSiteImp *, const std::vector<InfoGetter *> &, bool)
{
}

void ImmRulePlacer::endTries()
{
}

// Matters only to a placer that remembers how many individuals the cells hold.
void ImmRulePlacer::immigrantFiled(int, int, Species *)
{
}

// Read back by the MixMatchImmigrationRule constructor under the same "Placer" and "PlacerName".
jovXMLElement *ImmRulePlacer::makeXMLRepresentation()
{
    auto *element = new jovXMLElement("Placer");
    addRuleXMLElements(element, "PlacerName");
    return element;
}

ImmRulePlacer::KindTable &ImmRulePlacer::kinds()
{
    static KindTable table;
    return table;
}

ImmRulePlacer *ImmRulePlacer::createPlacer(const jovString &name, const jovString &nickname, VisibleModel *model)
{
    if (ImmRulePlacer *part = kinds().make(name, name, nickname, model))
        return part;
    RuleSupport::alertMessage("Immigration Placer Rule '" + RuleSupport::literal(name) + "' is not a known rule.");
    return nullptr;
}

// The general route, which asks the getter itself. NeighborPlacer falls back on it whenever its
// direct search does not apply or declines.
void ImmRulePlacer::findNeighbors(InfoGetter *getter, const jovPosition &position, SimulationSiteImp *site,
                                  std::vector<Individual *> &found)
{
    GetterQueries::allIndividuals(getter, site, position, nullptr, found);
}

// ---- numbers ----------------------------------------------------------------------

class FixedNumber : public ImmRuleNumber
{
public:
    FixedNumber(const jovString &name, const jovString &nickname, VisibleModel *model)
        : ImmRuleNumber(name, nickname, model)
    {
        mNumber = addFloatParameter("Number of immigrants", true, 0.0f, kPartNoLimit, 0.0f);
    }
    ~FixedNumber() override { delete mNumber; }
    int getNumImmigrants(unsigned int, SimulationSiteImp *, Species *) override
    {
        return RuleSupport::probabilisticInt(mNumber->getFloat());
    }

private:
    FloatParameter *mNumber;
};

// Draws a whole number from the range set by the two bounds.
class RandomUniformNumber : public ImmRuleNumber
{
public:
    RandomUniformNumber(const jovString &name, const jovString &nickname, VisibleModel *model)
        : ImmRuleNumber(name, nickname, model)
    {
        mMin = addIntParameter("Minimum number of immigrants", true, 0, 32767, 0);
        mMax = addIntParameter("Maximum number of immigrants", true, 0, 32767, 0);
    }
    ~RandomUniformNumber() override
    {
        delete mMin;
        delete mMax;
    }
    int getNumImmigrants(unsigned int, SimulationSiteImp *, Species *) override
    {
        const int low = mMin->getInt();
        const int high = mMax->getInt();
        // Reversed bounds give no immigrants. Without this test the negative difference would turn
        // into a huge unsigned number in the draw below.
        if (high < low)
            return 0;
        // The draw covers the width of the range and is then shifted: bounds 10 and 15 ask for
        // randomInt(5) and add 10.
        return low + int(RuleSupport::randomInt(unsigned(high - low)));
    }

private:
    IntParameter *mMin;
    IntParameter *mMax;
};

class RandomNormalNumber : public ImmRuleNumber
{
public:
    RandomNormalNumber(const jovString &name, const jovString &nickname, VisibleModel *model)
        : ImmRuleNumber(name, nickname, model)
    {
        mMean = addFloatParameter("Mean number of immigrants", true, 0.0f, 30000.0f, 0.0f);
        mSpread = addFloatParameter("Variance", true, 0.0f, kPartNoLimit, 0.0f);
    }
    ~RandomNormalNumber() override
    {
        delete mMean;
        delete mSpread;
    }
    int getNumImmigrants(unsigned int, SimulationSiteImp *, Species *) override
    {
        // "Variance" is used as the standard deviation, as model files expect.
        const int n = partTruncated(jovRandom::randomNormal(mMean->getFloat(), mSpread->getFloat()));
        // Negative draws count as none, which raises the average: with a mean of 2 and a
        // "Variance" of 5, about a third of the draws fall below zero.
        return n < 0 ? 0 : n;
    }

private:
    FloatParameter *mMean;
    FloatParameter *mSpread;
};

// The number falls in a straight line from the maximum on an empty site to zero at the threshold
// density. With a maximum of 100, a threshold of 0.5 and a density of 0.2, the slope term is 0.2 *
// -200 = -40 and 60 immigrants come.
class DensityDependentNumber : public ImmRuleNumber
{
public:
    DensityDependentNumber(const jovString &name, const jovString &nickname, VisibleModel *model)
        : ImmRuleNumber(name, nickname, model)
    {
        mMax = addFloatParameter("Maximum number of immigrants", true, 0.0f, kPartNoLimit, 0.0f);
        mThreshold = addFloatParameter("Density threshold", false, -kPartNoLimit, kPartNoLimit, 0.0f);
        mOthers = addSpeciesVectorParameter("Other species for density calculation");
    }
    ~DensityDependentNumber() override
    {
        delete mMax;
        delete mThreshold;
        delete mOthers;
    }
    int getNumImmigrants(unsigned int, SimulationSiteImp *site, Species *species) override
    {
        if (!site)
            return 0;
        // The listed species are added to the immigrating one. A species listed twice counts
        // twice, and so does the immigrating species when it is also in the list.
        int count = site->getPopSize(species);
        for (Species *other : mOthers->getSpeciesList())
            if (other)
                count += site->getPopSize(other);
        const float density = float(count) / site->getLanscapeArea();
        const float threshold = mThreshold->getFloat();
        // A density is never below zero, so a zero or negative threshold always returns here and
        // the division below sees only a positive one.
        if (density >= threshold)
            return 0;
        const float max = mMax->getFloat();
        // The slope term is made whole before the maximum is added. With a maximum of 10, a
        // threshold of 3 and a density of 1 it is -3.33; if the fraction is dropped, the result is
        // 10 - 3 = 7, where converting the sum 6.67 would give 6.
        const int t = partTruncated(density * (-max / threshold));
        return partTruncated(float(t) + max);
    }

private:
    FloatParameter *mMax;
    FloatParameter *mThreshold;
    SpeciesVectorParameter *mOthers;
};

// Tops the species up to a fixed density. On an area of 200 with a density of 0.5 the target is
// 100, so 80 individuals present bring 20 immigrants.
class ConstantDensityNumber : public ImmRuleNumber
{
public:
    ConstantDensityNumber(const jovString &name, const jovString &nickname, VisibleModel *model)
        : ImmRuleNumber(name, nickname, model)
    {
        mDensity = addFloatParameter("Density", true, 0.0f, kPartNoLimit, 1.0f);
    }
    ~ConstantDensityNumber() override { delete mDensity; }
    int getNumImmigrants(unsigned int, SimulationSiteImp *site, Species *species) override
    {
        if (!site)
            return 0;
        const int n = partTruncated(site->getLanscapeArea() * mDensity->getFloat() - float(site->getPopSize(species)));
        // A population already above the target gives a negative difference, which counts as none;
        // nobody is removed to bring it down.
        return n < 0 ? 0 : n;
    }

private:
    FloatParameter *mDensity;
};

// Logistic growth supplied from outside: rate * n * (1 - n / (area * threshold)). With 50
// individuals on an area of 100, a threshold of 1 and a rate of 0.2 this is 10 * 0.5 = 5. An empty
// site gives 0, so this kind cannot start a population.
class LogisticNumber : public ImmRuleNumber
{
public:
    LogisticNumber(const jovString &name, const jovString &nickname, VisibleModel *model)
        : ImmRuleNumber(name, nickname, model)
    {
        mRate = addFloatParameter("Growth rate", true, 0.0f, kPartNoLimit, 0.0f);
        mThreshold = addFloatParameter("Density threshold", false, -kPartNoLimit, kPartNoLimit, 0.0f);
    }
    ~LogisticNumber() override
    {
        delete mRate;
        delete mThreshold;
    }
    int getNumImmigrants(unsigned int, SimulationSiteImp *site, Species *species) override
    {
        if (!site)
            return 0;
        const float n = float(site->getPopSize(species));
        const float area = site->getLanscapeArea();
        const float threshold = mThreshold->getFloat();
        // Also catches a threshold of zero or less, because n / area is never negative, and so
        // keeps area * threshold above zero in the divisor below.
        if (n / area >= threshold)
            return 0;
        const float b = (1.0f - n / (area * threshold)) * (mRate->getFloat() * n);
        // Below the threshold and with a rate of at least zero, the growth can turn negative only
        // through rounding close to the threshold.
        if (b < 0.0f)
            return 0;
        return RuleSupport::probabilisticInt(b);
    }

private:
    FloatParameter *mRate;
    FloatParameter *mThreshold;
};

// Scales the number with the area in the chosen states, not with the population: areas of 30 and
// 20 at a density of 0.1 give 5. Individuals already present are not subtracted, so the full
// number comes each time the rule runs.
class EnvironmentDensityNumber : public ImmRuleNumber
{
public:
    EnvironmentDensityNumber(const jovString &name, const jovString &nickname, VisibleModel *model)
        : ImmRuleNumber(name, nickname, model)
    {
        mDensity = addFloatParameter("Density", true, 0.0f, kPartNoLimit, 1.0f);
        mEnvironment = addEnvironmentParameter("Environment");
        mStates = addStringVectorParameter("Environment states");
    }
    ~EnvironmentDensityNumber() override
    {
        delete mDensity;
        delete mEnvironment;
        delete mStates;
    }
    int getNumImmigrants(unsigned int, SimulationSiteImp *site, Species *) override
    {
        Environment *environment = mEnvironment->getObject();
        auto *discrete = dynamic_cast<DiscreteEnvironment *>(environment);
        // The cast yields null for an unset environment as well as for one of another class, so
        // environment is dereferenced only when it exists.
        if (!site || !discrete || environment->getEnvVariableType() != DiscreteVariable)
            return 0;
        // A discrete environment without a grid layer on this site stops the run with an
        // exception, whereas an unset or non-discrete one just means no immigrants.
        if (!site->getGridEnvLayer(environment))
            throw ZylModelException("Error implementing environment");
        float area = 0.0f;
        // A state listed twice adds its area twice, and an empty list leaves the area at zero.
        for (const jovString &state : mStates->getStrings())
            area += site->getDiscreteEnvironmentArea(discrete, state);
        return RuleSupport::probabilisticInt(area * mDensity->getFloat());
    }

private:
    FloatParameter *mDensity;
    EnvironmentParameter *mEnvironment;
    StringVectorParameter *mStates;
};

// Makes up the shortfall to a fixed head count, whatever the site's area: a threshold of 100 with
// 73 present brings 27, and with 100 or more present nobody comes.
class ThresholdPopulationNumber : public ImmRuleNumber
{
public:
    ThresholdPopulationNumber(const jovString &name, const jovString &nickname, VisibleModel *model)
        : ImmRuleNumber(name, nickname, model)
    {
        mThreshold = addFloatParameter("Threshold population size", true, 0.0f, kPartNoLimit, 0.0f);
    }
    ~ThresholdPopulationNumber() override { delete mThreshold; }
    int getNumImmigrants(unsigned int, SimulationSiteImp *site, Species *species) override
    {
        if (!site)
            return 0;
        const float n = float(site->getPopSize(species));
        const float threshold = mThreshold->getFloat();
        return n >= threshold ? 0 : partTruncated(threshold - n);
    }

private:
    FloatParameter *mThreshold;
};

// Follows the size of another species' population. With a slope of 0.5 and an intercept of -3, 10
// of the others give 2.
class LinearOtherSpeciesNumber : public ImmRuleNumber
{
public:
    LinearOtherSpeciesNumber(const jovString &name, const jovString &nickname, VisibleModel *model)
        : ImmRuleNumber(name, nickname, model)
    {
        mOther = addSpeciesParameter("Other species");
        mSlope = addFloatParameter("Slope", false, -kPartNoLimit, kPartNoLimit, 0.0f);
        mIntercept = addFloatParameter("Intercept", false, -kPartNoLimit, kPartNoLimit, 0.0f);
    }
    ~LinearOtherSpeciesNumber() override
    {
        delete mOther;
        delete mSlope;
        delete mIntercept;
    }
    int getNumImmigrants(unsigned int, SimulationSiteImp *site, Species *) override
    {
        Species *other = mOther->getObject();
        // Without a site or another species the count is taken as zero, so the intercept alone
        // decides.
        const float m = (site && other) ? float(site->getPopSize(other)) : 0.0f;
        // The line may fall below zero and is passed on unchanged. The rule treats a count of zero
        // or less as no immigrants.
        return RuleSupport::probabilisticInt(m * mSlope->getFloat() + mIntercept->getFloat());
    }

private:
    SpeciesParameter *mOther;
    FloatParameter *mSlope;
    FloatParameter *mIntercept;
};

// ---- placers ----------------------------------------------------------------------

// "Min X" .. "Max Y", declared in that order.
struct PlacerRectParameters
{
    void declare(ParameterOwnerImp &owner)
    {
        minX = owner.addFloatParameter("Min X", false, -kPartNoLimit, kPartNoLimit, 0.0f);
        maxX = owner.addFloatParameter("Max X", false, -kPartNoLimit, kPartNoLimit, 0.0f);
        minY = owner.addFloatParameter("Min Y", false, -kPartNoLimit, kPartNoLimit, 0.0f);
        maxY = owner.addFloatParameter("Max Y", false, -kPartNoLimit, kPartNoLimit, 0.0f);
    }
    // The struct has no destructor, so a placer that declares the rectangle has to release it once
    // in its own destructor. Copies would share the same four pointers.
    void release()
    {
        delete minX;
        delete maxX;
        delete minY;
        delete maxY;
    }
    // Points on the edge are outside. With all four values at their default of 0 no point
    // qualifies, so a placer that refuses points in here refuses none.
    bool strictlyInside(const jovPosition &p) const
    {
        return minX->getFloat() < p.x && p.x < maxX->getFloat() && minY->getFloat() < p.y && p.y < maxY->getFloat();
    }
    // Points on the edge are inside. With the default zeros only the point 0, 0 qualifies, so a
    // placer that demands a point in here accepts practically nothing until the rectangle is set.
    bool insideOrOn(const jovPosition &p) const
    {
        return minX->getFloat() <= p.x && p.x <= maxX->getFloat() && minY->getFloat() <= p.y &&
               p.y <= maxY->getFloat();
    }
    FloatParameter *minX = nullptr;
    FloatParameter *maxX = nullptr;
    FloatParameter *minY = nullptr;
    FloatParameter *maxY = nullptr;
};

namespace {

// Moves a value outside the range to the nearer end instead of refusing it.
float placerClampInto(float value, float low, float high)
{
    if (value < low)
        return low;
    if (value > high)
        return high;
    return value;
}

// An empty list matches no state, so leaving the list empty means nowhere and not everywhere.
bool placerStateListed(const std::vector<jovString> &states, const jovString &state)
{
    for (const jovString &one : states)
        if (one == state)
            return true;
    return false;
}

} // namespace

// A placer that asks getters bound under "Neighbor getter": one (a later
// binding replaces it) or a list (each binding appends).
class NeighborPlacer : public ImmRulePlacer
{
public:
    NeighborPlacer(const jovString &name, const jovString &nickname, VisibleModel *model, bool keepsList)
        : ImmRulePlacer(name, nickname, model), mKeepsList(keepsList)
    {
    }
    void setInfoGetter(const jovString &useName, InfoGetter *getter, std::vector<jovString> *errors) override
    {
        // A wrong tag leaves the current bindings alone and is reported only when the caller gave
        // an error list.
        if (useName != jovString("Neighbor getter")) {
            if (errors)
                errors->push_back("There is no info getter used in the immigration rule " + getRuleName() +
                                  " with the tag " + useName);
            return;
        }
        // A null getter is ignored before the list is touched, so it does not clear an earlier
        // binding.
        if (!getter)
            return;
        if (!mKeepsList)
            mGetters.clear();
        mGetters.push_back(getter);
    }
    // Every call makes a new holder and the placer keeps no pointer to it. It lists the getters
    // under the tag that setInfoGetter accepts.
    InfoGetterUseNameVecHolder *getInfoGetters() override
    {
        auto *holder = new InfoGetterUseNameVecHolder;
        for (InfoGetter *getter : mGetters)
            holder->add("Neighbor getter", getter);
        return holder;
    }

    // During a run, a getter searching a plain block of cells is answered
    // straight from the site, as it would answer itself: only when the
    // engine's getters answer the queries, the getter is bound once and the
    // rule resets it after every try (so each try starts from a fresh
    // search). When the rule resets no other getter, a reset after a try
    // answered directly changes nothing, so several such tries may follow
    // one another without them.
    void beginTries(SimulationSiteImp *site, const std::vector<InfoGetter *> &resetEachTry,
                    bool onlyImmigrantsFiled) override
    {
        // Drops what an earlier run left behind. The call is virtual, so a derived placer's own
        // kept state goes too. It has to come before the next line, because endTries sets
        // mOnlyImmigrantsFiled back to false.
        endTries();
        mOnlyImmigrantsFiled = onlyImmigrantsFiled;
        if (!site || !GetterQueries::allIndividualsByGetters())
            return;
        for (InfoGetter *getter : mGetters) {
            // A getter bound twice would be asked twice in one try with no reset in between, so
            // its second answer could not be taken from a fresh search. Such a getter stays on the
            // general route, as does one the rule does not reset.
            if (std::count(mGetters.begin(), mGetters.end(), getter) != 1 ||
                std::find(resetEachTry.begin(), resetEachTry.end(), getter) == resetEachTry.end())
                continue;
            PlacerNeighborSearch search;
            // A getter that cannot be prepared is left out without an error. Direct and general
            // answers may be mixed within one placer.
            if (search.prepare(getter))
                mDirect.push_back(search);
        }
        if (mDirect.empty())
            return;
        // Has to be set before the loop below, since directFor answers null for a site other than
        // this one.
        mTriesSite = site;
        mResetsOnlyDirect = true;
        for (InfoGetter *getter : resetEachTry)
            if (!directFor(getter, site))
                mResetsOnlyDirect = false;
    }
    void endTries() override
    {
        mDirect.clear();
        mTriesSite = nullptr;
        mResetsOnlyDirect = false;
        mOnlyImmigrantsFiled = false;
    }

protected:
    // For the kinds that keep one getter. It is null when none was bound, and callers have to test
    // for that.
    InfoGetter *single() const { return mGetters.empty() ? nullptr : mGetters.front(); }
    // True when the getter finds nobody at the position; mFound holds
    // those found.
    bool nobodyNear(InfoGetter *getter, const jovPosition &position, SimulationSiteImp *site)
    {
        // find may decline even for a prepared getter. The general route then answers, so callers
        // see no difference.
        if (PlacerNeighborSearch *direct = directFor(getter, site))
            if (direct->find(position, site, mFound))
                return mFound.empty();
        findNeighbors(getter, position, site, mFound);
        return mFound.empty();
    }
    // The same when those found are not needed (mFound is then left as it
    // is after a direct answer).
    bool nobodyAt(InfoGetter *getter, const jovPosition &position, SimulationSiteImp *site)
    {
        // Set by findAnybody, and it counts only when that call returns true.
        bool nobody = false;
        if (PlacerNeighborSearch *direct = directFor(getter, site))
            if (direct->findAnybody(position, site, nobody))
                return nobody;
        findNeighbors(getter, position, site, mFound);
        return mFound.empty();
    }
    // The one-cell answer of the getter for a run of tries without the
    // rule's resets in between (see beginTries); false when it does not
    // apply now.
    bool triesOnOneCell(InfoGetter *getter, SimulationSiteImp *site, OneCellCount &probe)
    {
        // Several tries in a row without resets are sound only if the rule resets no getter that
        // is answered the general way, since such a getter would carry its state from one try into
        // the next.
        if (!mResetsOnlyDirect)
            return false;
        PlacerNeighborSearch *direct = directFor(getter, site);
        return direct && direct->oneCell(site, probe);
    }
    // Whether only the immigrants are filed during the run (see beginTries).
    bool onlyImmigrantsFiled() const { return mOnlyImmigrantsFiled; }
    // Plain pointers that the placer never deletes.
    std::vector<InfoGetter *> mGetters;
    // The result of the last query that listed its finds, overwritten by the next one. It is a
    // member because DisplacementPlacer and ClumpedPlacer go through it after nobodyNear.
    std::vector<Individual *> mFound;

private:
    // The pointer leads into mDirect, so it holds only until the next beginTries or endTries.
    PlacerNeighborSearch *directFor(InfoGetter *getter, SimulationSiteImp *site)
    {
        if (site != mTriesSite)
            return nullptr;
        for (PlacerNeighborSearch &direct : mDirect)
            if (direct.getter() == getter)
                return &direct;
        return nullptr;
    }

    bool mKeepsList;
    bool mResetsOnlyDirect = false;
    bool mOnlyImmigrantsFiled = false;
    // Searches prepared for mTriesSite alone, and empty outside a run.
    std::vector<PlacerNeighborSearch> mDirect;
    SimulationSiteImp *mTriesSite = nullptr;
};

// Never refuses, so every immigrant is placed in the first pass.
class RandomPlacer : public ImmRulePlacer
{
public:
    using ImmRulePlacer::ImmRulePlacer;
    bool getValidPosition(jovPosition &position, SimulationSiteImp *site) override
    {
        site->getRandomPosition(position);
        return true;
    }
};

// Draws straight inside the part of the rectangle that lies on the landscape, so it never needs a
// second try.
class RandomInRectPlacer : public ImmRulePlacer
{
public:
    RandomInRectPlacer(const jovString &name, const jovString &nickname, VisibleModel *model)
        : ImmRulePlacer(name, nickname, model)
    {
        mRect.declare(*this);
    }
    ~RandomInRectPlacer() override { mRect.release(); }
    bool getValidPosition(jovPosition &position, SimulationSiteImp *site) override
    {
        const jovTools::jovRect bounds = site->getLandscapeBounds();
        // Each side is moved onto the landscape separately. On a landscape from 0 to 100, sides of
        // 80 and 150 draw between 80 and 100, while 120 and 150 both become 100 and put everyone
        // on that edge.
        const float minX = placerClampInto(mRect.minX->getFloat(), bounds.minPoint.x, bounds.maxPoint.x);
        const float maxX = placerClampInto(mRect.maxX->getFloat(), bounds.minPoint.x, bounds.maxPoint.x);
        const float minY = placerClampInto(mRect.minY->getFloat(), bounds.minPoint.y, bounds.maxPoint.y);
        const float maxY = placerClampInto(mRect.maxY->getFloat(), bounds.minPoint.y, bounds.maxPoint.y);
        position.x = RuleSupport::randomFloat(minX, maxX);
        position.y = RuleSupport::randomFloat(minY, maxY);
        return true;
    }

private:
    PlacerRectParameters mRect;
};

// Accepts a point outside the rectangle where the getter finds nobody. The test is written twice,
// in getValidPosition for single tries and in triesFrom for runs of them, so a change to one has
// to be made in the other too.
class RandomNotNearPlacer : public NeighborPlacer
{
public:
    RandomNotNearPlacer(const jovString &name, const jovString &nickname, VisibleModel *model)
        : NeighborPlacer(name, nickname, model, false)
    {
        mRect.declare(*this);
    }
    ~RandomNotNearPlacer() override { mRect.release(); }
    bool getValidPosition(jovPosition &position, SimulationSiteImp *site) override
    {
        site->getRandomPosition(position);
        // Without a getter every try is refused, since nothing can confirm that nobody is near.
        // The position is drawn before that test, so a refused try uses up its draws as well.
        if (mRect.strictlyInside(position) || !single())
            return false;
        return nobodyAt(single(), position, site);
    }
    // The tries of getValidPosition in one run of draws when the getter is
    // answered from one cell: the bounds, the rectangle and the cell
    // mapping read once, no call per try. When only the immigrants are
    // filed during the rule's run, the cells' counts are kept from one call
    // to the next, the cell of each immigrant filed read again.
    int tryPositions(jovPosition &position, SimulationSiteImp *site, int tries, bool &accepted) override
    {
        // While only the immigrants are filed, what the first run of tries
        // read holds for the rule's whole run.
        if (tries > 1 && site == mKeptSite)
            return triesFrom(mCounts, mKept, position, tries, accepted);
        OneCellCount probe;
        // A single try gains nothing from the run of draws. The probe is filled only when
        // triesOnOneCell succeeds, so this test has to stay ahead of its first use.
        if (tries <= 1 || !single() || !triesOnOneCell(single(), site, probe))
            return ImmRulePlacer::tryPositions(position, site, tries, accepted);
        const Frame frame = frameOf(site);
        if (onlyImmigrantsFiled()) {
            // Only when nobody but the immigrants can appear during the run do earlier counts stay
            // true. They are then kept, together with the frame and the site they belong to.
            mCounts.use(probe);
            // The first immigrants on a site without their neighbours' species
            // (a model's start) find every cell empty.
            bool none = true;
            // Stops at the first species with a member on the site, since one individual is enough
            // to rule the shortcut out.
            for (int s = 0; none && s < probe.speciesCount; ++s) {
                const std::list<Individual *> *members = site->getIndividuals(probe.species[s]);
                none = !members || members->empty();
            }
            if (none)
                mCounts.holdsNone();
            mKept = frame;
            mKeptSite = site;
            return triesFrom(mCounts, frame, position, tries, accepted);
        }
        // Others may come, go or move between calls here, so nothing is kept: the next call
        // fetches a new probe and frame.
        return triesFrom(probe, frame, position, tries, accepted);
    }
    // Without this the kept count of the cell would miss the newcomer, and a later immigrant could
    // be accepted right beside it.
    void immigrantFiled(int row, int column, Species *species) override { mCounts.filedOne(row, column, species); }
    // Counts kept from an earlier run may describe a population that has changed since, so they
    // are dropped before the first try.
    void beginTries(SimulationSiteImp *site, const std::vector<InfoGetter *> &resetEachTry,
                    bool onlyImmigrantsFiled) override
    {
        NeighborPlacer::beginTries(site, resetEachTry, onlyImmigrantsFiled);
        forgetRun();
    }
    void endTries() override
    {
        NeighborPlacer::endTries();
        forgetRun();
    }

private:
    // What the tries read of the site and the rectangle.
    struct Frame
    {
        // The spans are widths, not far edges: an origin of 20 with a span of 100 and a draw of
        // 0.25 gives 45.
        float originX, originY, spanX, spanY;
        float minX, maxX, minY, maxY; // minX is infinite for an empty rectangle
    };
    // Reads the parameters and bounds once for a whole run of tries, so the result holds only as
    // long as neither changes.
    Frame frameOf(SimulationSiteImp *site) const
    {
        const jovTools::jovRect &bounds = site->landscapeBounds();
        Frame frame{bounds.minPoint.x,
                    bounds.minPoint.y,
                    bounds.maxPoint.x - bounds.minPoint.x,
                    bounds.maxPoint.y - bounds.minPoint.y,
                    mRect.minX->getFloat(),
                    mRect.maxX->getFloat(),
                    mRect.minY->getFloat(),
                    mRect.maxY->getFloat()};
        // No point lies strictly inside an empty rectangle: one comparison
        // tells it then.
        if (!(frame.minX < frame.maxX && frame.minY < frame.maxY))
            frame.minX = std::numeric_limits<float>::infinity();
        return frame;
    }
    void forgetRun()
    {
        // Clearing the site is what turns the kept state off: tryPositions uses mCounts and mKept
        // only while mKeptSite matches its site.
        mCounts.clear();
        mKeptSite = nullptr;
    }
    // Tries drawn one pair at a time before a run of the generator is held:
    // most immigrants are placed within them, and holding a run (its table
    // taken and given back) costs more than a few draws each under the lock.
    // The draws are the same either way.
    static constexpr int kQuickTries = 3;
    // Counts is either the kept cache or the probe of a single call; all it needs is count(x, y).
    // The return value is the number of tries made, with the accepted one last.
    template <class Counts>
    static int triesFrom(Counts &counts, const Frame &frame, jovPosition &position, int tries, bool &accepted)
    {
        accepted = false;
        // One try from its two draws: true when the position is taken; the
        // getter's draw to choose among several comes from drawOne.
        auto tryAt = [&](float ux, float uy, auto &&drawOne) {
            // Stands in for getRandomPosition, so it has to turn the same two draws into the same
            // point, x before y. Otherwise the results would depend on which route was taken.
            const float x = frame.originX + ux * frame.spanX;
            const float y = frame.originY + uy * frame.spanY;
            if (frame.minX < x && x < frame.maxX && frame.minY < y && y < frame.maxY)
                return false;
            const size_t found = counts.count(x, y);
            // The draw the getter makes to choose among several.
            if (found > 1)
                Draws::indexFrom(drawOne(), unsigned(found));
            if (found != 0)
                return false;
            // Written only on success, so a call whose tries all fail leaves the caller's position
            // as it was.
            position.x = x;
            position.y = y;
            accepted = true;
            return true;
        };
        int made = 0;
        while (made < tries && made < kQuickTries) {
            // Counted before the test, so that an accepted try is part of the number returned.
            ++made;
            float ux;
            float uy;
            Draws::random01Pair(ux, uy);
            if (tryAt(ux, uy, [] { return Draws::random01(); }))
                return made;
        }
        // With three tries or fewer allowed, the loop above has used them all, and the generator
        // need not be held.
        if (made == tries)
            return made;
        return Draws::withUniformRun([&](auto uniform) {
            while (made < tries) {
                ++made;
                const float ux = uniform();
                const float uy = uniform();
                // While the run is held, the extra draw comes from the same uniform source.
                // Calling Draws::random01 here would step outside the held run and break the order
                // of the draws.
                if (tryAt(ux, uy, uniform))
                    break;
            }
            return made;
        });
    }

    PlacerRectParameters mRect;
    // Means something only while mKeptSite is set.
    CellCountCache mCounts;
    Frame mKept{};
    SimulationSiteImp *mKeptSite = nullptr; // the site of mKept, while it holds
};

// A point has to be free of neighbours for every getter bound, and the first one that finds
// somebody ends the try. With no getter bound all points are accepted, unlike in the placers that
// keep a single getter.
class RandomNotNearMultiSpeciesPlacer : public NeighborPlacer
{
public:
    RandomNotNearMultiSpeciesPlacer(const jovString &name, const jovString &nickname, VisibleModel *model)
        : NeighborPlacer(name, nickname, model, true)
    {
    }
    bool getValidPosition(jovPosition &position, SimulationSiteImp *site) override
    {
        site->getRandomPosition(position);
        for (InfoGetter *getter : mGetters)
            if (!nobodyAt(getter, position, site))
                return false;
        return true;
    }
};

// Uses the rectangle the opposite way from RandomNotNearPlacer: the point has to lie in it or on
// its edge.
class RandomNotNearInRectPlacer : public NeighborPlacer
{
public:
    RandomNotNearInRectPlacer(const jovString &name, const jovString &nickname, VisibleModel *model)
        : NeighborPlacer(name, nickname, model, false)
    {
        mRect.declare(*this);
    }
    ~RandomNotNearInRectPlacer() override { mRect.release(); }
    bool getValidPosition(jovPosition &position, SimulationSiteImp *site) override
    {
        // Drawn over the whole site and then tested, so a small rectangle wastes most tries. With
        // even draws, a 10 by 10 rectangle on a 100 by 100 site lets through about one try in 100,
        // before the neighbours are even asked.
        site->getRandomPosition(position);
        if (!mRect.insideOrOn(position) || !single())
            return false;
        return nobodyAt(single(), position, site);
    }

private:
    PlacerRectParameters mRect;
};

// Serves two registered kinds. Both require the environment's state at the point to be listed; the
// one made with asksGetter also requires that the getter finds nobody there.
class RandomInDiscreteEnvPlacer : public NeighborPlacer
{
public:
    RandomInDiscreteEnvPlacer(const jovString &name, const jovString &nickname, VisibleModel *model,
                              bool asksGetter = false)
        : NeighborPlacer(name, nickname, model, false), mAsksGetter(asksGetter)
    {
        mEnvironment = addEnvironmentParameter("Environment");
        mStates = addStringVectorParameter("Environment states for placement");
    }
    ~RandomInDiscreteEnvPlacer() override
    {
        delete mEnvironment;
        delete mStates;
    }
    void setInfoGetter(const jovString &useName, InfoGetter *getter, std::vector<jovString> *errors) override
    {
        // The kind that asks no getter ignores a binding without reporting an error.
        if (mAsksGetter)
            NeighborPlacer::setInfoGetter(useName, getter, errors);
    }
    InfoGetterUseNameVecHolder *getInfoGetters() override
    {
        return mAsksGetter ? NeighborPlacer::getInfoGetters() : new InfoGetterUseNameVecHolder;
    }
    bool getValidPosition(jovPosition &position, SimulationSiteImp *site) override
    {
        Environment *environment = mEnvironment->getObject();
        auto *discrete = dynamic_cast<DiscreteEnvironment *>(environment);
        // The null test comes first because the cast also gives null for an unset environment. No
        // position is drawn in that case.
        if (!discrete || environment->getEnvVariableType() != DiscreteVariable)
            return false;
        site->getRandomPosition(position);
        const jovString state = site->getDiscreteEnvironmentValueAtPoint(discrete, position.x, position.y);
        // The getter is asked before the state is looked up in the list. Swapping the two tests
        // would skip some queries, and with them any random draws they make, so a run from the
        // same seed would come out differently.
        if (mAsksGetter && (!single() || !nobodyAt(single(), position, site)))
            return false;
        return placerStateListed(mStates->getStrings(), state);
    }

private:
    bool mAsksGetter;
    EnvironmentParameter *mEnvironment;
    StringVectorParameter *mStates;
};

// Puts every immigrant on the same point and does not compare it with the landscape or with who is
// already there.
class FixedPositionPlacer : public ImmRulePlacer
{
public:
    FixedPositionPlacer(const jovString &name, const jovString &nickname, VisibleModel *model)
        : ImmRulePlacer(name, nickname, model)
    {
        mX = addFloatParameter("X Position", true, 0.0f, kPartNoLimit, 0.0f);
        mY = addFloatParameter("Y Position", true, 0.0f, kPartNoLimit, 0.0f);
    }
    ~FixedPositionPlacer() override
    {
        delete mX;
        delete mY;
    }
    bool getValidPosition(jovPosition &position, SimulationSiteImp *) override
    {
        position.x = mX->getFloat();
        position.y = mY->getFloat();
        return true;
    }

private:
    FloatParameter *mX;
    FloatParameter *mY;
};

// Immigrants may push out those already near the point. Each neighbour yields with the probability
// of its species, and all of them have to yield: two neighbours at 0.5 each let a try succeed one
// time in four.
class DisplacementPlacer : public NeighborPlacer
{
public:
    DisplacementPlacer(const jovString &name, const jovString &nickname, VisibleModel *model)
        : NeighborPlacer(name, nickname, model, true)
    {
        mRestrict = addBoolParameter("Restrict to rect?", false);
        mRect.declare(*this);
        mProbabilities = addSpeciesNumberMapParameter("Displacement probabilities", true, 0.0f, 1.0f, false, 1.0f);
    }
    ~DisplacementPlacer() override
    {
        delete mRestrict;
        mRect.release();
        delete mProbabilities;
    }
    bool getValidPosition(jovPosition &position, SimulationSiteImp *site) override
    {
        site->getRandomPosition(position);
        // The rectangle always applies; "Restrict to rect?" is kept for the
        // files that set it.
        if (!mRect.insideOrOn(position))
            return false;
        // Getters are asked in the order they were bound. The first that finds anybody decides the
        // try, and those after it are not asked.
        for (InfoGetter *getter : mGetters) {
            if (nobodyNear(getter, position, site))
                continue;
            const auto &map = mProbabilities->getMap();
            for (Individual *neighbor : mFound) {
                const auto entry = map.find(neighbor ? neighbor->getSpecies() : nullptr);
                // A species without an entry, or with one that is practically zero, never yields.
                // The try is refused without a random draw.
                if (entry == map.end() || std::fabs(entry->second) < 1e-7f)
                    return false;
                if (!(RuleSupport::random01() < entry->second))
                    return false;
            }
            // Removal waits until every neighbour has yielded, so a refused try leaves all of them
            // in place.
            for (Individual *neighbor : mFound)
                site->deleteIndividual(neighbor);
            return true;
        }
        return true;
    }

private:
    BoolParameter *mRestrict;
    PlacerRectParameters mRect;
    SpeciesNumberMapParameter *mProbabilities;
};

// Snaps a random point to whole coordinates, with halves going away from zero. On a side from 0 to
// 10 the values 0 and 10 each collect half a unit of the range, so they come up half as often as
// those between.
class RandomOnGridPlacer : public ImmRulePlacer
{
public:
    using ImmRulePlacer::ImmRulePlacer;
    bool getValidPosition(jovPosition &position, SimulationSiteImp *site) override
    {
        site->getRandomPosition(position);
        position.x = std::round(position.x);
        position.y = std::round(position.y);
        return true;
    }
};

// Draws inside the clamped rectangle first and rounds afterwards, so narrow rectangles collapse:
// sides at 2.6 and 3.4 put everybody at x = 3. The base class never refuses, so its answer need
// not be looked at.
class RandomInRectOnGridPlacer : public RandomInRectPlacer
{
public:
    using RandomInRectPlacer::RandomInRectPlacer;
    bool getValidPosition(jovPosition &position, SimulationSiteImp *site) override
    {
        RandomInRectPlacer::getValidPosition(position, site);
        position.x = std::round(position.x);
        position.y = std::round(position.y);
        return true;
    }
};

// One draw is a distance walked around the edge, and the branches turn it into a side and a point
// on it. On a landscape from 0, 0 to 100, 50 the walk is 300 long: 120 lies on the right side at y
// = 20, 200 on the far side at x = 50, and 280 on the left side at y = 20.
class RandomPerimeterPlacer : public ImmRulePlacer
{
public:
    RandomPerimeterPlacer(const jovString &name, const jovString &nickname, VisibleModel *model)
        : ImmRulePlacer(name, nickname, model)
    {
        mBuffer = addFloatParameter("Buffer", true, 0.0f, kPartNoLimit, 0.0f);
    }
    ~RandomPerimeterPlacer() override { delete mBuffer; }
    bool getValidPosition(jovPosition &position, SimulationSiteImp *site) override
    {
        const jovTools::jovRect bounds = site->getLandscapeBounds();
        const float w = bounds.maxPoint.x - bounds.minPoint.x;
        const float h = bounds.maxPoint.y - bounds.minPoint.y;
        const float perimeter = 2.0f * w + 2.0f * h;
        const float r = RuleSupport::randomFloat(0.0f, perimeter);
        const float buffer = mBuffer->getFloat();
        // The inset grows with the buffer up to half the shorter side and then shrinks again: with
        // a shorter side of 50, a buffer of 5 gives 5, but 30 gives 20.
        const float b = std::min(std::min(w, h) - buffer, buffer);
        if (r <= w) {
            position.x = r;
            position.y = b;
        } else if (r <= w + h) {
            position.x = bounds.maxPoint.x - b;
            position.y = r - w;
        } else if (r <= 2.0f * w + h) {
            position.x = 2.0f * w + h - r;
            position.y = bounds.maxPoint.y - b;
        } else {
            position.x = b;
            position.y = perimeter - r;
        }
        return true;
    }

private:
    FloatParameter *mBuffer;
};

// Accepts a point only in company: the getter has to find somebody, and everyone found has to lie
// between the two distances. On a site where the getter finds nobody, no immigrant is placed.
class ClumpedPlacer : public NeighborPlacer
{
public:
    ClumpedPlacer(const jovString &name, const jovString &nickname, VisibleModel *model)
        : NeighborPlacer(name, nickname, model, false)
    {
        mMin = addFloatParameter("Minimum distance between individuals", true, 0.0f, kPartNoLimit, 0.0f);
        mMax = addFloatParameter("Maximum distance between individuals", true, 0.0f, kPartNoLimit, 1.0f);
    }
    ~ClumpedPlacer() override
    {
        delete mMin;
        delete mMax;
    }
    bool getValidPosition(jovPosition &position, SimulationSiteImp *site) override
    {
        site->getRandomPosition(position);
        // Uses nobodyNear and not nobodyAt, because the loop below needs those found in mFound.
        if (!single() || nobodyNear(single(), position, site))
            return false;
        // Limits and distances are compared squared, which saves the square root, and both limits
        // are allowed: with 2 and 5 the squares run from 4 to 25, so offsets of 3 and 4 just pass.
        const float low = mMin->getFloat() * mMin->getFloat();
        const float high = mMax->getFloat() * mMax->getFloat();
        for (Individual *neighbor : mFound) {
            const jovPosition p = neighbor->getPosition();
            const float dx = p.x - position.x;
            const float dy = p.y - position.y;
            const float d2 = dx * dx + dy * dy;
            if (d2 < low || d2 > high)
                return false;
        }
        return true;
    }

private:
    FloatParameter *mMin;
    FloatParameter *mMax;
};

// ---- the mix-and-match rule ------------------------------------------------------

namespace {

// Runs in the base class initialiser, ahead of the constructor's own test for a null element.
jovString mixMatchRuleName(jovXMLElement *element)
{
    return RuleSupport::childValue(element, "RuleName");
}

// The rule name stands in when the element holds no nickname.
jovString mixMatchNickname(jovXMLElement *element)
{
    bool nicknamed = false;
    const jovString nickname = RuleSupport::childValue(element, "Nickname", &nicknamed);
    return nicknamed ? nickname : mixMatchRuleName(element);
}

} // namespace

// Loading carries on after a problem and adds it to errors, so one load can report several. A part
// whose name is missing or unknown is left null, and doImmRule then does nothing.
MixMatchImmigrationRule::MixMatchImmigrationRule(jovXMLElement *element, SpeciesImp *species, VisibleModel *model,
                                                 std::vector<TempLinkedParamValue> &pendingLinks,
                                                 std::vector<jovString> *errors)
    : ImmigrationRule(mixMatchRuleName(element), mixMatchNickname(element), model, species)
{
    if (!element)
        return;
    const jovString ruleName = getRuleName();
    loadRule(element, model, pendingLinks, errors);
    if (loadElementValues(element, nullptr, nullptr, pendingLinks, errors))
        loadOlderAttempts(element, errors);
    else if (errors)
        errors->push_back("Error loading parameters for immigration rule:" + RuleSupport::literal(ruleName));
    loadTraitFilters(element, model, pendingLinks, errors);
    loadTimer(element, model, pendingLinks, errors);

    if (jovXMLElement *numberElement = element->getFirstChild("Number")) {
        bool named = false;
        const jovString name = RuleSupport::childValue(numberElement, "NumberName", &named);
        bool nicknamed = false;
        const jovString nickname = RuleSupport::childValue(numberElement, "Nickname", &nicknamed);
        mNumber = named ? ImmRuleNumber::createNumber(name, nicknamed ? nickname : name, model) : nullptr;
        if (mNumber) {
            // A part that could not load all its parameters is still kept and registered with the
            // rule; the caller learns of it only through errors.
            if (!mNumber->loadElementValues(numberElement, &getOwnInfoGetters(), &getFunctionsById(), pendingLinks,
                                            errors) &&
                errors)
                errors->push_back("Error loading parameters for immigration rule number: " + RuleSupport::literal(name));
            addSubParameterOwner(mNumber);
        } else if (errors) {
            errors->push_back(named ? "Immigration rule number name not recognized: " + RuleSupport::literal(name)
                                    : jovString("Immigration rule number without a NumberName in rule ") + RuleSupport::literal(ruleName));
        }
    } else if (errors) {
        errors->push_back("Immigration rule without a Number: " + RuleSupport::literal(ruleName));
    }

    if (jovXMLElement *placerElement = element->getFirstChild("Placer")) {
        bool named = false;
        const jovString name = RuleSupport::childValue(placerElement, "PlacerName", &named);
        bool nicknamed = false;
        const jovString nickname = RuleSupport::childValue(placerElement, "Nickname", &nicknamed);
        mPlacer = named ? ImmRulePlacer::createPlacer(name, nicknamed ? nickname : name, model) : nullptr;
        if (mPlacer) {
            if (!mPlacer->loadElementValues(placerElement, &getOwnInfoGetters(), &getFunctionsById(), pendingLinks,
                                            errors) &&
                errors)
                errors->push_back("Error loading parameters for immigration rule placer: " + RuleSupport::literal(name));
            addSubParameterOwner(mPlacer);
        } else if (errors) {
            errors->push_back(named ? "Immigration rule placer name not recognized: " + RuleSupport::literal(name)
                                    : jovString("Immigration rule placer without a PlacerName in rule ") + RuleSupport::literal(ruleName));
        }
    } else if (errors) {
        errors->push_back("Immigration rule without a Placer: " + RuleSupport::literal(ruleName));
    }
}

// The rule owns both parts. Either may be null after a failed load, and deleting null does
// nothing.
MixMatchImmigrationRule::~MixMatchImmigrationRule()
{
    delete mNumber;
    delete mPlacer;
}

namespace {

// Whether making an immigrant of the species on the site files, moves or
// removes nobody else: the engine's own site and species, and no trait
// of the species with an initialising rule (the only rules that run then).
bool makingFilesNothingElse(SimulationSiteImp *site, SpeciesImp *species)
{
    // typeid compares the exact class, where a dynamic_cast would also let a derived class through
    // whose own code might do more. The null tests come first because typeid on a null pointer's
    // target throws.
    if (!site || !species || typeid(*site) != typeid(SimulationSiteImp) || typeid(*species) != typeid(SpeciesImp))
        return false;
    for (Trait *trait : species->getAllTraits()) {
        // A trait that is not a TraitCommon cannot be asked about its rule, so the answer is the
        // cautious one. A false answer costs only speed, as the placer then keeps no counts.
        auto *common = dynamic_cast<TraitCommon *>(trait);
        if (!common || common->getInitializingRule())
            return false;
    }
    return true;
}

} // namespace

void MixMatchImmigrationRule::doImmRule(ModelSite *site, unsigned int timestep)
{
    if (!mNumber || !mPlacer || !site)
        return;
    // Immigrants can be filed only on a SimulationSiteImp; on another kind of site the step passes
    // without any.
    auto *running = dynamic_cast<SimulationSiteImp *>(site->getSimulationSite());
    if (!running)
        return;
    SpeciesImp *species = getSpecies();
    int n = mNumber->getNumImmigrants(timestep, running, species);
    // This is the most tries one immigrant can get: 10 immigrants and 5 passes allow 50 tries at
    // most. Those still unplaced after the last pass do not come.
    const int passes = getPlacementAttemptsParameter()->getInt();
    if (n <= 0 || passes <= 0)
        return;
    // More immigrants than the bound every rule shares cannot be carried out
    // (nor a step be left to run for ever): refused whole, the rule named.
    RuleSupport::checkNewIndividuals(*this, double(n));
    const std::vector<InfoGetter *> &getters = getOwnInfoGetters();
    // The placer's run ends however the tries end.
    struct Tries
    {
        ImmRulePlacer *placer;
        ~Tries() { placer->endTries(); }
    } tries{mPlacer};
    // Called after the guard above exists, so that endTries runs even if this call throws.
    mPlacer->beginTries(running, getters, makingFilesNothingElse(running, species));
    // Each pass gives every immigrant still unplaced one try (i counts the
    // tries of this pass, n the pass's immigrants). The placer may take
    // several tries at once, up to the first accepted: as many as are left
    // before one could be accepted, across the ends of passes.
    int pass = 0;
    int i = 0;
    // Immigrants not placed yet. It drops during a pass while n stays fixed, and becomes n for the
    // next pass, so it can reach zero only at the end of a pass.
    int remaining = n;
    while (pass < passes && n > 0) {
        // The tries left if none is accepted: the rest of this pass plus one per unplaced
        // immigrant in each later pass. With n = 10, i = 4, remaining = 7 and three passes, the
        // first gives 6 + 7 * 2 = 20. The product can exceed an int, hence long long.
        const long long left = (long long)(n - i) + (long long)remaining * (long long)(passes - pass - 1);
        const int tries = left > INT_MAX ? INT_MAX : int(left);
        jovPosition position;
        bool accepted = false;
        int used = mPlacer->tryPositions(position, running, tries, accepted);
        // At least one try has to count or the loop might never end, and no more than were offered
        // or the bookkeeping below would run past the last pass.
        used = used < 1 ? 1 : (used > tries ? tries : used);
        // The tries before the last were refused: they end passes as they go.
        long long refused = used - 1;
        // Walks the refused tries across pass ends. Continuing the numbers above, ten tries used
        // mean nine refused: six finish the first pass, n becomes 7, and three more leave i at 3
        // for the tenth.
        while (refused > 0) {
            const int inPass = int(std::min<long long>(refused, n - i));
            i += inPass;
            refused -= inPass;
            if (i == n) {
                ++pass;
                n = remaining;
                i = 0;
            }
        }
        if (accepted) {
            // An accepted position counts as placed; one the site cannot
            // file (before its origin) makes no individual.
            int row = 0;
            int column = 0;
            if (running->grid().cellOfPoint(position.x, position.y, row, column)) {
                IndividualImp *made = running->createImmigrant(species, position, row, column);
                setImmigrantAge(made);
                // Comes after the immigrant is filed, so a placer that reads the cell again finds
                // the newcomer in it.
                mPlacer->immigrantFiled(row, column, species);
            }
            --remaining;
        }
        // Happens once per call, even when the placer made several tries. It takes several only
        // when the resets between them would have changed nothing (see
        // NeighborPlacer::beginTries).
        for (InfoGetter *getter : getters)
            getter->resetGetter();
        // Counts the last try of the call, accepted or refused; the ones before it were counted in
        // the loop above.
        if (++i == n) {
            ++pass;
            n = remaining;
            i = 0;
        }
    }
}

// Writes the same "Number" and "Placer" children that the constructor reads. A part that failed to
// load is left out, so saving does not bring it back.
jovXMLElement *MixMatchImmigrationRule::makeXMLRepresentation()
{
    auto *element = new jovXMLElement("ImmigrationRule");
    element->addElement(new jovXMLElement("MixMatch", "true"));
    addImmigrationXMLElements(element);
    if (mNumber)
        element->addElement(mNumber->makeXMLRepresentation());
    if (mPlacer)
        element->addElement(mPlacer->makeXMLRepresentation());
    return element;
}

// ---- registration -------------------------------------------------------------------

namespace {

// Suits parts that can be built from kind, nickname and model alone. One that needs a further
// argument has to be added with its own function.
template <class Part, class Base>
void addImmigrationPart(typename Base::KindTable &table, const char *name)
{
    table.add(name, [](const jovString &kind, const jovString &nickname, VisibleModel *model) -> Base * {
        return new Part(kind, nickname, model);
    });
}

} // namespace

// Fills the static tables and the hooks for model files, so it has to run before a model is
// loaded. The names are keys that model files hold and are matched as spelled, "Mulitple"
// included; changing one would make existing files fail to load that part.
void registerImmigrationRules()
{
    ImmRuleNumber::KindTable &numbers = ImmRuleNumber::kinds();
    addImmigrationPart<FixedNumber, ImmRuleNumber>(numbers, "Fixed Number");
    addImmigrationPart<RandomUniformNumber, ImmRuleNumber>(numbers, "Random Number (Uniform)");
    addImmigrationPart<RandomNormalNumber, ImmRuleNumber>(numbers, "Random Number (Normal)");
    addImmigrationPart<DensityDependentNumber, ImmRuleNumber>(numbers, "Density Dependent Number");
    addImmigrationPart<ConstantDensityNumber, ImmRuleNumber>(numbers, "Constant Density Number");
    addImmigrationPart<LogisticNumber, ImmRuleNumber>(numbers, "Logistic Number");
    addImmigrationPart<EnvironmentDensityNumber, ImmRuleNumber>(numbers, "Environment Density Number");
    addImmigrationPart<ThresholdPopulationNumber, ImmRuleNumber>(numbers, "Threshold Population Number");
    addImmigrationPart<LinearOtherSpeciesNumber, ImmRuleNumber>(numbers, "Linear Function of Other Species Number");

    ImmRulePlacer::KindTable &placers = ImmRulePlacer::kinds();
    addImmigrationPart<RandomPlacer, ImmRulePlacer>(placers, "Random Placement");
    addImmigrationPart<RandomInRectPlacer, ImmRulePlacer>(placers, "Random In Rect Placement");
    addImmigrationPart<RandomNotNearPlacer, ImmRulePlacer>(placers, "Random Not Near Neighbors Placement");
    addImmigrationPart<RandomNotNearMultiSpeciesPlacer, ImmRulePlacer>(placers, "Random Not Near Mulitple Species Placement");
    addImmigrationPart<RandomNotNearInRectPlacer, ImmRulePlacer>(placers, "Random Not Near Neighbors In Rect Placement");
    addImmigrationPart<RandomInDiscreteEnvPlacer, ImmRulePlacer>(placers, "Random In Discrete Environment Placement");
    // Written out because addImmigrationPart passes three arguments only, which would leave
    // asksGetter at false and give the kind registered just above.
    placers.add("Random Not Near Neighbors In Discrete Environment Placement",
                [](const jovString &kind, const jovString &nickname, VisibleModel *model) -> ImmRulePlacer * {
                    return new RandomInDiscreteEnvPlacer(kind, nickname, model, true);
                });
    addImmigrationPart<FixedPositionPlacer, ImmRulePlacer>(placers, "Fixed Position");
    addImmigrationPart<DisplacementPlacer, ImmRulePlacer>(placers, "Displacement Placement");
    addImmigrationPart<RandomOnGridPlacer, ImmRulePlacer>(placers, "Random On Grid Placement");
    addImmigrationPart<RandomInRectOnGridPlacer, ImmRulePlacer>(placers, "Random In Rect On Grid Placement");
    addImmigrationPart<RandomPerimeterPlacer, ImmRulePlacer>(placers, "Random Perimeter Placement");
    addImmigrationPart<ClumpedPlacer, ImmRulePlacer>(placers, "Clumped Placement");
    registerObjectPlacers(placers);

    // The named kinds of genetic batches and spatial patterns.
    registerGeneticImmRules();
    registerSpatialImmRules();

    // How the model file reaches the family: a named kind, the mix-and-match
    // rule, and the event around either.
    ModelFileFamilies &families = modelFileFamilies();
    families.makeImmigrationRule = [](jovXMLElement *element, SpeciesImp *species, VisibleModel *model,
                                      std::vector<TempLinkedParamValue> &links,
                                      std::vector<jovString> *errors) -> ImmigrationRule * {
        return ImmigrationRule::makeImmigrationRule(element, species, model, links, errors);
    };
    families.makeMixMatchImmigrationRule = [](jovXMLElement *element, SpeciesImp *species, VisibleModel *model,
                                              std::vector<TempLinkedParamValue> &links,
                                              std::vector<jovString> *errors) -> ImmigrationRule * {
        // A null element yields no rule at all, so the constructor is not entered without XML to
        // read.
        return element ? new MixMatchImmigrationRule(element, species, model, links, errors) : nullptr;
    };
    families.makeImmigrationEvent = [](const jovString &name, const jovString &nickname, ImmigrationRule *rule,
                                       VisibleModel *model) -> ModelEvent * {
        return new ModelImmigrationEvent(name, nickname, rule, model);
    };
}

} // namespace ZylModel
