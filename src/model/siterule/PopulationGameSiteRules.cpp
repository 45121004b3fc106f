// Site rules that compute population quantities and drive cell-cycle labs:
// a future population estimate from a past growth rate, one step of a
// hawk-dove game held in site traits, cell-cycle stage transitions on protein
// thresholds, the free E2F level and a reset after mitosis.
//
// Traits that are not chosen make a rule skip its work (or the write).

#include "model/siterule/SiteRule.h"
#include "model/siterule/SiteRuleKinds.h"

#include "model/core/ModelSite.h"
#include "model/core/ZylModelGlobals.h"
#include "model/organism/Trait.h"
#include "model/param/ObjectParameters.h"
#include "model/param/ScalarParameters.h"
#include "model/param/StringParameters.h"
#include "model/param/TraitParameters.h"
#include "model/site/SimulationSiteImp.h"

#include "jovTools/text/jovNumerics.h"

#include <cmath>
#include <deque>
#include <vector>

namespace ZylModel {

using jovTools::jovString;

namespace {

// Null when the parameter has no site or no trait chosen, or when the site's simulation site is
// not a SimulationSiteImp. The helpers below build on this one test, so rules need not repeat it.
SimulationSiteImp *gameSite(SiteTraitParameter *parameter)
{
    ModelSite *site = parameter->getSite();
    return site && parameter->getTrait() ? dynamic_cast<SimulationSiteImp *>(site->getSimulationSite()) : nullptr;
}

// True only when a site and a quantitative trait are both there. Rules use it as the gate before
// gameRead.
bool gameQuant(SiteTraitParameter *parameter)
{
    return gameSite(parameter) && parameter->getTrait()->getTraitType() == QuantTraitType;
}

// Dereferences the result of gameSite without a test, so call it only after gameQuant has returned
// true for the same parameter.
float gameRead(SiteTraitParameter *parameter)
{
    return gameSite(parameter)->getQuantTraitValue(parameter->getTrait());
}

// Does nothing without a site or trait, which lets rules leave an output trait unchosen. The
// trait's type is not checked here, unlike in gameQuant.
void gameWrite(SiteTraitParameter *parameter, float value)
{
    if (SimulationSiteImp *site = gameSite(parameter))
        site->setQuantTraitValue(parameter->getTrait(), value);
}

// Rule must have the four-argument constructor (kind, nickname, model, site). The lambda keeps its
// own copy of the kind name because the table uses it long after this call has returned.
template <class Rule>
void addGameKind(const char *name)
{
    const jovString kind(name);
    SiteRule::kinds().add(kind, [kind](const jovString &nickname, VisibleModel *model, ModelSite *site) -> SiteRule * {
        return new Rule(kind, nickname, model, site);
    });
}

} // namespace

// Owns the parameters it declares.
class GameSiteRuleBase : public SiteRule
{
public:
    using SiteRule::SiteRule;
    // Deletes what passed through own(), so a parameter registered there must not be deleted
    // anywhere else.
    ~GameSiteRuleBase() override
    {
        for (jovTools::jovValue *parameter : mOwned)
            delete parameter;
    }

protected:
    // Hands the pointer back with its own type, so a constructor can declare, register and store a
    // parameter in one expression.
    template <class P>
    P *own(P *parameter)
    {
        mOwned.push_back(parameter);
        return parameter;
    }
    FloatParameter *freeFloat(const char *name, float value)
    {
        return own(addFloatParameter(name, false, 0.0f, 0.0f, value));
    }

private:
    std::vector<jovTools::jovValue *> mOwned;
};

// Projects the current head count forward by exponential growth. The rate comes from two
// neighbouring counts in the history, k and k + 1 runs back, not from an average over the whole
// span.
class EstimateFuturePopulationSizeSiteRule : public GameSiteRuleBase
{
public:
    EstimateFuturePopulationSizeSiteRule(const jovString &ruleName, const jovString &nickname, VisibleModel *model,
                                         ModelSite *site)
        : GameSiteRuleBase(ruleName, nickname, model, site)
    {
        mEstimate = own(addSiteTraitParameter("Estimate trait"));
        mSpecies = own(addSpeciesParameter("Species"));
        mPast = own(addIntParameter("Number of past timesteps", true, 0, 32767, 0));
        mFuture = own(addIntParameter("Number of future timesteps", true, 0, 32767, 0));
    }
    // Counts left from before the reset would otherwise give a growth rate across two unrelated
    // runs.
    void resetRule() override { mHistory.clear(); }
    bool doSiteRule(unsigned int) override
    {
        // Stays 0 without a simulation site, a chosen species or a list of individuals, and that 0
        // still enters the history.
        float n = 0.0f;
        SimulationSiteImp *site = getSite() ? dynamic_cast<SimulationSiteImp *>(getSite()->getSimulationSite()) : nullptr;
        if (site && mSpecies->getSpecies()) {
            if (std::list<Individual *> *individuals = site->getIndividuals(mSpecies->getSpecies()))
                n = float(individuals->size());
        }
        // The clamp comes before the cast because a negative int would turn into a huge size_t.
        const size_t k = size_t(std::max(0, mPast->getInt()));
        const int future = mFuture->getInt();
        // The k-th entry and the one after it; with k of 0 the history never
        // holds the second entry, so nothing is written.
        const size_t recentIndex = k == 0 ? 0 : k - 1;
        // The history holds earlier runs only at this point, so the first k + 1 runs after a reset
        // write no estimate. With k = 1 the third run is the first to write.
        if (mHistory.size() >= k + 1 && recentIndex + 1 < mHistory.size()) {
            const float recent = mHistory[recentIndex];
            const float older = mHistory[recentIndex + 1];
            // An older count of 0 gives no growth rate, so the trait keeps its previous value.
            if (older > 0.0f) {
                // With k = 1, earlier counts 100 then 110, a current count of 121 and 2 future
                // steps, r = ln(1.1) = 0.0953 and the estimate is 121 * e^0.1906 = 146.4.
                const float r = float(std::log(double(recent / older)));
                gameWrite(mEstimate, n * jovPow(2.7182817f, float(future) * r));
            }
        }
        // Pushed after the estimate, so that index 0 above means the previous run and not this
        // one. The loop, rather than a single pop, also shortens the history when the number of
        // past steps has been lowered.
        mHistory.push_front(n);
        while (mHistory.size() > k + 1)
            mHistory.pop_back();
        return true;
    }

private:
    SiteTraitParameter *mEstimate;
    SpeciesParameter *mSpecies;
    IntParameter *mPast;
    IntParameter *mFuture;
    std::deque<float> mHistory;
};

// Moves the three strategy counts one generation on: each share grows by its fitness relative to
// the mean fitness. The total number of players stays the same apart from rounding, since the new
// shares are divided by their own sum.
class HawkDoveEtcSiteRule : public GameSiteRuleBase
{
public:
    HawkDoveEtcSiteRule(const jovString &ruleName, const jovString &nickname, VisibleModel *model, ModelSite *site)
        : GameSiteRuleBase(ruleName, nickname, model, site)
    {
        mHawks = own(addSiteTraitParameter("Number of hawks trait"));
        mDoves = own(addSiteTraitParameter("Number of doves trait"));
        mEtc = own(addSiteTraitParameter("Number of etc trait"));
        mW0 = own(addFloatParameter("W0", true, 0.0f, 1e37f, 10.0f));
        // The order matters: doSiteRule reads these by index, three per row, with the player's
        // strategy first and the opponent's second. Index 1 is a hawk meeting a dove, index 3 a
        // dove meeting a hawk.
        for (const char *name : {"E(HH)", "E(HD)", "E(HE)", "E(DH)", "E(DD)", "E(DE)", "E(EH)", "E(ED)", "E(EE)"})
            mPayoffs.push_back(freeFloat(name, 0.0f));
    }
    bool doSiteRule(unsigned int) override
    {
        // Hawks and doves are required, while the third strategy is optional and counts as 0
        // players when its trait is missing or not quantitative.
        if (!gameQuant(mHawks) || !gameQuant(mDoves))
            return true;
        const float h = gameRead(mHawks);
        const float d = gameRead(mDoves);
        const bool hasEtc = gameQuant(mEtc);
        const float etc = hasEtc ? gameRead(mEtc) : 0.0f;
        const float k = h + d + etc;
        // Without players the shares are undefined: nothing changes.
        if (k == 0.0f)
            return true;
        const float p = h / k;
        const float q = d / k;
        const float e = etc / k;
        const float w0 = mW0->getFloat();
        auto payoff = [&](int i) { return mPayoffs[size_t(i)]->getFloat(); };
        // Fitness is the base W0 plus the payoffs weighted by the chance of meeting each strategy.
        // For 20 hawks and 80 doves with W0 = 10, E(HH) = -5, E(HD) = 10, E(DH) = 0 and E(DD) = 5,
        // wh = 10 - 1 + 8 = 17 and wd = 10 + 0 + 4 = 14.
        const float wh = w0 + payoff(0) * p + payoff(1) * q + payoff(2) * e;
        const float wd = w0 + payoff(3) * p + payoff(4) * q + payoff(5) * e;
        const float we = w0 + payoff(6) * p + payoff(7) * q + payoff(8) * e;
        // Mean fitness over all players; in the example 17 * 0.2 + 14 * 0.8 = 14.6.
        const float w = wh * p + wd * q + we * e;
        // Payoffs may be negative and cancel W0, so the mean can be 0; the division is then
        // skipped and the counts stay.
        if (w == 0.0f)
            return true;
        // The example gives 100 * 3.4 / 14.6 = 23.3 hawks and 76.7 doves. The shares and fitness
        // values were taken before the first write, so the order of the writes does not affect the
        // result.
        gameWrite(mHawks, k * (wh * p) / w);
        gameWrite(mDoves, (wd * q) * k / w);
        if (hasEtc)
            gameWrite(mEtc, k * (we * e) / w);
        return true;
    }

private:
    SiteTraitParameter *mHawks;
    SiteTraitParameter *mDoves;
    SiteTraitParameter *mEtc;
    FloatParameter *mW0;
    std::vector<FloatParameter *> mPayoffs;
};

// Acts only while the cell is in the target stage and both protein comparisons hold. It then does
// one of two things, never both: set a chosen trait to a value, or move the stage trait on to the
// next stage.
class CellCycleStageSiteRule : public GameSiteRuleBase
{
public:
    CellCycleStageSiteRule(const jovString &ruleName, const jovString &nickname, VisibleModel *model,
                           ModelSite *site)
        : GameSiteRuleBase(ruleName, nickname, model, site)
    {
        mStage = own(addSiteTraitParameter("Stage trait"));
        mTarget = own(addStringParameter("Target stage", jovString()));
        mNext = own(addStringParameter("Next stage", jovString()));
        mTrait1 = own(addSiteTraitParameter("Trait 1"));
        mThreshold1 = freeFloat("Threshold 1", 1.0f);
        mCompare1 = own(addCompareTypeParameter("Comparison 1", EqualTo));
        mTrait2 = own(addSiteTraitParameter("Trait 2"));
        mThreshold2 = freeFloat("Threshold 2", 1.0f);
        mCompare2 = own(addCompareTypeParameter("Comparison 2", EqualTo));
        mSetTrait = own(addSiteTraitParameter("Trait to set"));
        mSetValue = freeFloat("Trait value", 1.0f);
    }
    bool doSiteRule(unsigned int) override
    {
        SimulationSiteImp *site = gameSite(mStage);
        // The stage must equal the target text; in another stage the rule does nothing, so several
        // such rules can share one stage trait.
        if (!site || site->getDiscreteTraitValue(mStage->getTrait()) != mTarget->getString())
            return true;
        // Both traits are needed, so a rule with only one of them chosen never fires.
        if (!gameQuant(mTrait1) || !gameQuant(mTrait2))
            return true;
        // The trait's level is the left operand and the threshold the right one, which fixes the
        // direction of the chosen comparison.
        if (!ZylModelGlobals::compareFloats(gameRead(mTrait1), mThreshold1->getFloat(), mCompare1->getCompareType()))
            return true;
        if (!ZylModelGlobals::compareFloats(gameRead(mTrait2), mThreshold2->getFloat(), mCompare2->getCompareType()))
            return true;
        // A chosen trait takes precedence and leaves the stage as it is, so the next stage is used
        // only when no trait to set is given.
        if (Trait *set = mSetTrait->getTrait())
            site->setQuantTraitValue(set, mSetValue->getFloat());
        else
            site->setDiscreteTraitValue(mStage->getTrait(), mNext->getString());
        return true;
    }

private:
    SiteTraitParameter *mStage;
    StringParameter *mTarget;
    StringParameter *mNext;
    SiteTraitParameter *mTrait1;
    FloatParameter *mThreshold1;
    CompareTypeParameter *mCompare1;
    SiteTraitParameter *mTrait2;
    FloatParameter *mThreshold2;
    CompareTypeParameter *mCompare2;
    SiteTraitParameter *mSetTrait;
    FloatParameter *mSetValue;
};

// Computes the E2F left over when each unit of Rb takes up two units of it.
class FreeE2FLevelSiteRule : public GameSiteRuleBase
{
public:
    FreeE2FLevelSiteRule(const jovString &ruleName, const jovString &nickname, VisibleModel *model, ModelSite *site)
        : GameSiteRuleBase(ruleName, nickname, model, site)
    {
        mE2F = own(addSiteTraitParameter("E2F trait"));
        mRb = own(addSiteTraitParameter("Rb trait"));
        mFree = own(addSiteTraitParameter("Free E2F trait"));
    }
    bool doSiteRule(unsigned int) override
    {
        if (!gameQuant(mE2F) || !gameQuant(mRb))
            return true;
        const float e2f = gameRead(mE2F);
        const float rb = gameRead(mRb);
        // Never goes below 0. E2F 10 with Rb 3 leaves 10 - 6 = 4, while Rb 6 could take up 12 and
        // leaves 0.
        gameWrite(mFree, 2.0f * rb < e2f ? e2f - 2.0f * rb : 0.0f);
        return true;
    }

private:
    SiteTraitParameter *mE2F;
    SiteTraitParameter *mRb;
    SiteTraitParameter *mFree;
};

// Writes one value into a trait when the stage matches the target, CycA has fallen to the
// threshold or below and MPhase has reached 1. The conditions are tested in that order and the
// first that fails ends the step.
class ResetCellAtG1SiteRule : public GameSiteRuleBase
{
public:
    ResetCellAtG1SiteRule(const jovString &ruleName, const jovString &nickname, VisibleModel *model, ModelSite *site)
        : GameSiteRuleBase(ruleName, nickname, model, site)
    {
        mStage = own(addSiteTraitParameter("Stage trait"));
        mTarget = own(addStringParameter("Target stage", jovString()));
        mCycA = own(addSiteTraitParameter("CycA trait"));
        mThreshold = freeFloat("Threshold 1", 1.0f);
        mMPhase = own(addSiteTraitParameter("MPhase trait"));
        mTrait = own(addSiteTraitParameter("Trait"));
        mValue = freeFloat("Value", 1.0f);
    }
    bool doSiteRule(unsigned int) override
    {
        SimulationSiteImp *site = gameSite(mStage);
        if (!site || site->getDiscreteTraitValue(mStage->getTrait()) != mTarget->getString())
            return true;
        if (!gameQuant(mCycA) || !gameQuant(mMPhase))
            return true;
        // Equality passes: with a threshold of 1, a CycA level of 1 goes on and 1.2 stops. The
        // negated form also stops the rule when a value is not a number.
        if (!(mThreshold->getFloat() >= gameRead(mCycA)))
            return true;
        // The limit of 1 is fixed here and is not a parameter of the rule.
        if (!(gameRead(mMPhase) >= 1.0f))
            return true;
        gameWrite(mTrait, mValue->getFloat());
        return true;
    }

private:
    SiteTraitParameter *mStage;
    StringParameter *mTarget;
    SiteTraitParameter *mCycA;
    FloatParameter *mThreshold;
    SiteTraitParameter *mMPhase;
    SiteTraitParameter *mTrait;
    FloatParameter *mValue;
};

// The strings are the lookup keys for makeSiteRule and are matched exactly, so changing one makes
// rules stored under the old name unrecognized.
void registerPopulationGameSiteRules()
{
    addGameKind<EstimateFuturePopulationSizeSiteRule>("Estimate Future Population Size");
    addGameKind<HawkDoveEtcSiteRule>("Hawk Dove Etc");
    addGameKind<CellCycleStageSiteRule>("Cell Cycle Stage");
    addGameKind<FreeE2FLevelSiteRule>("Free E2F Level");
    addGameKind<ResetCellAtG1SiteRule>("Reset Cell At G1");
}

} // namespace ZylModel
