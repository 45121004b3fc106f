// Site rules that compute values of site traits: copy, move, add, set, count
// populations into them, draw random values, keep a score, record the step a
// site was first colonised and pick random states of discrete traits.
//
// A site-trait parameter names a model site and one of its traits; the rule
// reads and writes it on that site's running site. A rule whose site or trait
// is not chosen does nothing.

#include "model/siterule/SiteRule.h"
#include "model/siterule/SiteRuleKinds.h"

#include "model/core/Individual.h"
#include "model/core/ModelSite.h"
#include "model/core/ZylModelException.h"
#include "model/organism/Trait.h"
#include "model/param/NumberMapParameters.h"
#include "model/param/ObjectParameters.h"
#include "model/param/ScalarParameters.h"
#include "model/param/StringParameters.h"
#include "model/param/TraitParameters.h"
#include "model/population/RuleSupport.h"
#include "model/site/SimulationSiteImp.h"

#include "jovTools/calc/jovRandom.h"

#include <exception>
#include <list>

namespace ZylModel {

using jovTools::jovString;

namespace {

// The running site of a model site, or null.
SimulationSiteImp *traitValueRunningSite(ModelSite *site)
{
    // Casting a null pointer gives null, so callers need a single test for no model site, no
    // running site and a site of another class.
    return site ? dynamic_cast<SimulationSiteImp *>(site->getSimulationSite()) : nullptr;
}

// Accepts null, so callers can pass a parameter's trait without testing first whether one was
// chosen.
bool traitValueIsQuant(Trait *trait)
{
    return trait && trait->getTraitType() == QuantTraitType;
}

// Runs the work: engine failures pass on unchanged, anything else becomes
// "Simulation error".
template <class Work>
bool traitValueGuarded(Work work)
{
    try {
        return work();
    } catch (const ZylModelException &) {
        // Rethrown as it is, so its own message reaches the caller. This handler must stay ahead
        // of the general one.
        throw;
    } catch (const std::exception &) {
        // Only the fixed text is passed on; the message of the caught exception is dropped here.
        throw ZylModelException("Simulation error");
    }
}

// Finite limits well inside the range of a float, used for parameters that should take practically
// any value, negative ones included.
const float kUnboundedLow = -1e37f;
const float kUnboundedHigh = 1e37f;

} // namespace

// Sets a discrete trait to one of its own states, each run of the period drawing afresh without
// regard to the current state.
class PickRandDiscreteTraitSitRule : public SiteRule
{
public:
    PickRandDiscreteTraitSitRule(const jovString &ruleName, const jovString &nickname, VisibleModel *model,
                                 ModelSite *site)
        : SiteRule(ruleName, nickname, model, site)
    {
        mPeriod = addIntParameter("Timestep period", false, 0, 0, 1);
        mTrait = addSiteTraitParameter("Discrete trait");
    }
    // The rule owns the parameters it created and frees them here; the other rule classes below
    // follow the same pattern, so a new parameter needs its own delete.
    ~PickRandDiscreteTraitSitRule() override
    {
        delete mPeriod;
        delete mTrait;
    }
    bool doSiteRule(unsigned int t) override
    {
        return traitValueGuarded([&] {
            // Counting starts at step 0: a period of 5 acts at steps 0, 5 and 10. The test for a
            // period below 1 must come first, as it also keeps the remainder from dividing by
            // zero.
            const int period = mPeriod->getInt();
            // A period below 1 never comes round.
            if (period < 1 || t % unsigned(period) != 0)
                return true;
            Trait *trait = mTrait->getTrait();
            SimulationSiteImp *site = traitValueRunningSite(mTrait->getSite());
            // A missing trait and a trait of another type both end up as null here, so the one
            // test below covers them.
            auto *discrete = trait && trait->getTraitType() == DiscreteTraitType ? dynamic_cast<DiscreteTrait *>(trait)
                                                                                 : nullptr;
            if (!discrete || !site)
                return true;
            const std::vector<jovString> states = discrete->getStates();
            // Without this return, the clamp below would compute size minus 1 on an empty list and
            // index far outside it.
            if (states.empty())
                return true;
            unsigned int i = RuleSupport::randomInt(unsigned(states.size()));
            // Keeps the index valid should the draw return the number of states itself.
            if (i >= states.size())
                i = unsigned(states.size()) - 1;
            site->setDiscreteTraitValue(trait, states[i]);
            return true;
        });
    }

private:
    IntParameter *mPeriod;
    SiteTraitParameter *mTrait;
};

// Computes a score from two counters as a weighted difference. The score is replaced on each run
// and not accumulated, so it follows the current counters.
class SnailScoreSiteRule : public SiteRule
{
public:
    SnailScoreSiteRule(const jovString &ruleName, const jovString &nickname, VisibleModel *model, ModelSite *site)
        : SiteRule(ruleName, nickname, model, site)
    {
        mAlpha = addFloatParameter("Alpha", false, kUnboundedLow, kUnboundedHigh, 0.0f);
        mBeta = addFloatParameter("Beta", false, kUnboundedLow, kUnboundedHigh, 0.0f);
        mClicks = addSiteTraitParameter("Clicks trait");
        mKills = addSiteTraitParameter("Kills trait");
        mScore = addSiteTraitParameter("Score trait");
    }
    ~SnailScoreSiteRule() override
    {
        delete mAlpha;
        delete mBeta;
        delete mClicks;
        delete mKills;
        delete mScore;
    }
    bool doSiteRule(unsigned int) override
    {
        return traitValueGuarded([&] {
            // The three traits may lie on different model sites, so each is read or written on its
            // own running site.
            SimulationSiteImp *clickSite = traitValueRunningSite(mClicks->getSite());
            SimulationSiteImp *killSite = traitValueRunningSite(mKills->getSite());
            SimulationSiteImp *scoreSite = traitValueRunningSite(mScore->getSite());
            // Everything is checked before the first read, so an incomplete choice leaves the
            // score as it was.
            if (!clickSite || !killSite || !scoreSite || !mClicks->getTrait() || !mKills->getTrait() ||
                !mScore->getTrait())
                return true;
            const float clicks = clickSite->getQuantTraitValue(mClicks->getTrait());
            const float kills = killSite->getQuantTraitValue(mKills->getTrait());
            // Kills raise the score and clicks lower it when both weights are positive. With alpha
            // 10, beta 2, 3 kills and 4 clicks the score is 30 - 8 = 22.
            scoreSite->setQuantTraitValue(mScore->getTrait(), mAlpha->getFloat() * kills - mBeta->getFloat() * clicks);
            return true;
        });
    }

private:
    FloatParameter *mAlpha;
    FloatParameter *mBeta;
    SiteTraitParameter *mClicks;
    SiteTraitParameter *mKills;
    SiteTraitParameter *mScore;
};

// Records the step at which the rule first finds its site occupied. The discrete trait acts as the
// memory: once it holds the marked value, later runs change nothing.
class ColonizeTimeSiteRule : public SiteRule
{
public:
    ColonizeTimeSiteRule(const jovString &ruleName, const jovString &nickname, VisibleModel *model, ModelSite *site)
        : SiteRule(ruleName, nickname, model, site)
    {
        mColonized = addSiteTraitParameter("Colonized trait");
        mColonizedValue = addStringParameter("Colonized trait value", jovString());
        mTimeTrait = addSiteTraitParameter("Colonize time trait");
    }
    ~ColonizeTimeSiteRule() override
    {
        delete mColonized;
        delete mColonizedValue;
        delete mTimeTrait;
    }
    bool doSiteRule(unsigned int t) override
    {
        return traitValueGuarded([&] {
            // The trait must have been chosen on the rule's own site, because everything below
            // works on that site.
            if (mColonized->getSite() != getSite() || !mColonized->getTrait())
                return true;
            SimulationSiteImp *site = traitValueRunningSite(getSite());
            if (!site)
                return true;
            const jovString marked = mColonizedValue->getString();
            // The state is kept in the trait and not in the rule, so if something sets the trait
            // to another value, a later run records a new time.
            if (site->getDiscreteTraitValue(mColonized->getTrait()) == marked)
                return true;
            // An empty site stays unmarked, so the rule tries again on its next run.
            if (site->isEmpty())
                return true;
            // The time trait is optional; without it the site is still marked. It is written on
            // the rule's own site, whichever site its parameter names.
            if (Trait *time = mTimeTrait->getTrait())
                site->setQuantTraitValue(time, float(t));
            // The mark ends the recording, so it is set in the same run as the time.
            site->setDiscreteTraitValue(mColonized->getTrait(), marked);
            return true;
        });
    }

private:
    SiteTraitParameter *mColonized;
    StringParameter *mColonizedValue;
    SiteTraitParameter *mTimeTrait;
};

// Writes a fixed value into a site trait, either on every step from the first timestep on or once
// in each period.
class SetTraitValueSiteRule : public SiteRule
{
public:
    SetTraitValueSiteRule(const jovString &ruleName, const jovString &nickname, VisibleModel *model,
                          ModelSite *site)
        : SiteRule(ruleName, nickname, model, site)
    {
        mTrait = addSiteTraitParameter("Trait");
        mValue = addFloatParameter("Value", false, kUnboundedLow, kUnboundedHigh, 0.0f);
        mFirst = addIntParameter("First timestep", false, 0, 0, 0);
        mPeriod = addIntParameter("Timesteps per period", false, 0, 0, 0);
    }
    ~SetTraitValueSiteRule() override
    {
        delete mTrait;
        delete mValue;
        delete mFirst;
        delete mPeriod;
    }
    bool doSiteRule(unsigned int t) override
    {
        return traitValueGuarded([&] {
            const int period = mPeriod->getInt();
            // Compared as unsigned numbers, as the timestep is.
            const unsigned int first = unsigned(mFirst->getInt());
            // A negative first timestep turns into a very large unsigned number, so the rule then
            // stays idle in practice.
            if (first > t)
                return true;
            // Here the first timestep is the position within the period: first 2 with period 5
            // acts at steps 2, 7 and 12. It has to be smaller than the period, since a remainder
            // never reaches the period. With a period below 1 this test is skipped and every step
            // from the first one acts.
            if (period >= 1 && t % unsigned(period) != first)
                return true;
            SimulationSiteImp *site = traitValueRunningSite(mTrait->getSite());
            if (site && mTrait->getTrait())
                site->setQuantTraitValue(mTrait->getTrait(), mValue->getFloat());
            return true;
        });
    }

private:
    SiteTraitParameter *mTrait;
    FloatParameter *mValue;
    IntParameter *mFirst;
    IntParameter *mPeriod;
};

// Empties one quantitative trait into another, possibly on a different site. The sum of the two is
// preserved apart from float rounding.
class MoveTraitValueSiteRule : public SiteRule
{
public:
    MoveTraitValueSiteRule(const jovString &ruleName, const jovString &nickname, VisibleModel *model,
                           ModelSite *site)
        : SiteRule(ruleName, nickname, model, site)
    {
        mFrom = addSiteTraitParameter("Move from trait");
        mTo = addSiteTraitParameter("Add to trait");
    }
    ~MoveTraitValueSiteRule() override
    {
        delete mFrom;
        delete mTo;
    }
    bool doSiteRule(unsigned int) override
    {
        return traitValueGuarded([&] {
            Trait *from = mFrom->getTrait();
            Trait *to = mTo->getTrait();
            SimulationSiteImp *fromSite = traitValueRunningSite(mFrom->getSite());
            SimulationSiteImp *toSite = traitValueRunningSite(mTo->getSite());
            // Checked before anything is written; otherwise the source could be emptied with
            // nowhere to put its value.
            if (!traitValueIsQuant(from) || !traitValueIsQuant(to) || !fromSite || !toSite)
                return true;
            // Kept in a local because the next line overwrites the source.
            const float moved = fromSite->getQuantTraitValue(from);
            fromSite->setQuantTraitValue(from, 0.0f);
            // Read after the zeroing: the same trait on both sides stays as it is.
            const float held = toSite->getQuantTraitValue(to);
            // A source of 3 and a target of 5 end as 0 and 8. If both are the same trait holding
            // 3, the value read back is 0 and 3 + 0 restores it.
            toSite->setQuantTraitValue(to, moved + held);
            return true;
        });
    }

private:
    SiteTraitParameter *mFrom;
    SiteTraitParameter *mTo;
};

// Writes a fixed value at exactly one timestep, after which the trait is left to the other rules.
class InitializeTraitValueSiteRule : public SiteRule
{
public:
    InitializeTraitValueSiteRule(const jovString &ruleName, const jovString &nickname, VisibleModel *model,
                                 ModelSite *site)
        : SiteRule(ruleName, nickname, model, site)
    {
        mTrait = addSiteTraitParameter("Trait");
        mValue = addFloatParameter("Value", false, kUnboundedLow, kUnboundedHigh, 0.0f);
        mTimestep = addIntParameter("Timestep", false, 0, 0, 0);
    }
    ~InitializeTraitValueSiteRule() override
    {
        delete mTrait;
        delete mValue;
        delete mTimestep;
    }
    bool doSiteRule(unsigned int t) override
    {
        return traitValueGuarded([&] {
            // The sign is tested before the conversion, as -1 would otherwise become the largest
            // unsigned number. A negative timestep therefore means that the rule does not act.
            if (mTimestep->getInt() < 0 || t != unsigned(mTimestep->getInt()))
                return true;
            SimulationSiteImp *site = traitValueRunningSite(mTrait->getSite());
            if (site && mTrait->getTrait())
                site->setQuantTraitValue(mTrait->getTrait(), mValue->getFloat());
            return true;
        });
    }

private:
    SiteTraitParameter *mTrait;
    FloatParameter *mValue;
    IntParameter *mTimestep;
};

// Writes a scaled copy of one trait into another and leaves the source as it was, unless both are
// the same trait.
class CopyTraitSiteRule : public SiteRule
{
public:
    CopyTraitSiteRule(const jovString &ruleName, const jovString &nickname, VisibleModel *model, ModelSite *site)
        : SiteRule(ruleName, nickname, model, site)
    {
        mFrom = addSiteTraitParameter("Copy from trait");
        mTo = addSiteTraitParameter("Copy to trait");
        // The default of 1 makes a plain copy.
        mScale = addFloatParameter("Scaling factor", false, kUnboundedLow, kUnboundedHigh, 1.0f);
    }
    ~CopyTraitSiteRule() override
    {
        delete mFrom;
        delete mTo;
        delete mScale;
    }
    bool doSiteRule(unsigned int) override
    {
        return traitValueGuarded([&] {
            // Both traits live on the source trait's site.
            SimulationSiteImp *site = traitValueRunningSite(mFrom->getSite());
            if (!site || !mFrom->getTrait() || !mTo->getTrait())
                return true;
            // The old target value is lost. If source and target are the same trait, the factor
            // compounds: 2 with a factor of 3 becomes 6, then 18 on the next run.
            site->setQuantTraitValue(mTo->getTrait(), site->getQuantTraitValue(mFrom->getTrait()) * mScale->getFloat());
            return true;
        });
    }

private:
    SiteTraitParameter *mFrom;
    SiteTraitParameter *mTo;
    FloatParameter *mScale;
};

// Adds an amount to a trait of the rule's own site on each run. Both the target and the amount can
// be given in two ways, and a name that is filled in wins over the other parameter.
class AddToTraitValueSiteRule : public SiteRule
{
public:
    AddToTraitValueSiteRule(const jovString &ruleName, const jovString &nickname, VisibleModel *model,
                            ModelSite *site)
        : SiteRule(ruleName, nickname, model, site)
    {
        mTraitName = addStringParameter("Trait name", jovString());
        mTrait = addSiteTraitParameter("Trait");
        mAmountName = addStringParameter("Independent site trait name", jovString());
        mValue = addFloatParameter("Value", false, kUnboundedLow, kUnboundedHigh, 0.0f);
    }
    ~AddToTraitValueSiteRule() override
    {
        delete mTraitName;
        delete mTrait;
        delete mAmountName;
        delete mValue;
    }
    bool doSiteRule(unsigned int) override
    {
        return traitValueGuarded([&] {
            // The site chosen in the "Trait" parameter is not consulted; only the trait itself is
            // taken from there.
            SimulationSiteImp *site = traitValueRunningSite(getSite());
            if (!site)
                return true;
            const jovString &name = mTraitName->getString();
            // getSite() cannot be null here, since a running site was obtained from it above. A
            // name that yields no trait ends the run without a change and does not fall back to
            // the "Trait" parameter.
            Trait *target = name.IsEmpty() ? mTrait->getTrait() : getSite()->getTrait(name);
            if (!target)
                return true;
            const jovString &amountName = mAmountName->getString();
            // With a trait name given, the amount is that trait's present value, so it can change
            // from step to step; "Value" is then ignored.
            const float amount = amountName.IsEmpty() ? mValue->getFloat() : site->getQuantTraitValue(amountName);
            // The effect accumulates: a trait at 10 with an amount of 2.5 holds 12.5 after one run
            // and 15 after two.
            site->setQuantTraitValue(target, site->getQuantTraitValue(target) + amount);
            return true;
        });
    }

private:
    StringParameter *mTraitName;
    SiteTraitParameter *mTrait;
    StringParameter *mAmountName;
    FloatParameter *mValue;
};

// Sets a trait to a constant plus a weighted sum of population sizes, all counted on the trait's
// site, which need not be the rule's own.
class SetTraitValueFromPopulationSiteRule : public SiteRule
{
public:
    SetTraitValueFromPopulationSiteRule(const jovString &ruleName, const jovString &nickname, VisibleModel *model,
                                        ModelSite *site)
        : SiteRule(ruleName, nickname, model, site)
    {
        mTrait = addSiteTraitParameter("Trait");
        mFactors = addSpeciesNumberMapParameter("Species and scaling factors", false, 0.0f, 0.0f, false, 0.0f);
        mConstant = addFloatParameter("Constant", false, kUnboundedLow, kUnboundedHigh, 0.0f);
    }
    ~SetTraitValueFromPopulationSiteRule() override
    {
        delete mTrait;
        delete mFactors;
        delete mConstant;
    }
    bool doSiteRule(unsigned int) override
    {
        return traitValueGuarded([&] {
            SimulationSiteImp *site = traitValueRunningSite(mTrait->getSite());
            if (!site || !traitValueIsQuant(mTrait->getTrait()))
                return true;
            // Starts from the constant and not from the trait's old value, so repeated runs do not
            // build up. An empty map leaves just the constant.
            float value = mConstant->getFloat();
            for (const auto &entry : mFactors->getMap())
                value = entry.second * float(site->getPopSize(entry.first)) + value;
            site->setQuantTraitValue(mTrait->getTrait(), value);
            return true;
        });
    }

private:
    SiteTraitParameter *mTrait;
    SpeciesNumberMapParameter *mFactors;
    FloatParameter *mConstant;
};

// Adds scaled population counts to a trait of the rule's own site. It works from one chosen
// species, optionally weighted by a trait of its individuals, or otherwise from a map of species
// and factors.
class AddSpeciesCountToTraitValueSiteRule : public SiteRule
{
public:
    AddSpeciesCountToTraitValueSiteRule(const jovString &ruleName, const jovString &nickname, VisibleModel *model,
                                        ModelSite *site)
        : SiteRule(ruleName, nickname, model, site)
    {
        mTrait = addSiteTraitParameter("Trait");
        mSpecies = addSpeciesParameter("Species");
        mScaling = addFloatParameter("Scaling", false, kUnboundedLow, kUnboundedHigh, 0.0f);
        mFactors = addSpeciesNumberMapParameter("Species and scaling factors", false, 0.0f, 0.0f, false, 0.0f);
        mMultiplier = addSpeciesTraitParameter("Multiplier species trait");
    }
    ~AddSpeciesCountToTraitValueSiteRule() override
    {
        delete mTrait;
        delete mSpecies;
        delete mScaling;
        delete mFactors;
        delete mMultiplier;
    }
    bool doSiteRule(unsigned int) override
    {
        return traitValueGuarded([&] {
            // Both the counts and the target value belong to this site, even if the trait
            // parameter names another one.
            SimulationSiteImp *site = traitValueRunningSite(getSite());
            Trait *target = mTrait->getTrait();
            if (!site || !target)
                return true;
            // Starts from the present value, so the counts pile up from run to run unless
            // something else resets the trait.
            float value = site->getQuantTraitValue(target);
            // A chosen species takes precedence; the map of factors is then not read at all.
            if (Species *species = mSpecies->getSpecies()) {
                const float scale = mScaling->getFloat();
                Trait *multiplier = mMultiplier->getTrait();
                // The multiplier counts only if it was chosen for this same species and is
                // quantitative. In other cases the rule quietly uses the plain head count.
                if (mMultiplier->getSpecies() == species && traitValueIsQuant(multiplier)) {
                    if (std::list<Individual *> *individuals = site->getIndividuals(species))
                        for (Individual *individual : *individuals)
                            value = value + individual->getQuantTraitValue(multiplier) * scale;
                } else {
                    value = value + float(site->getPopSize(species)) * scale;
                }
            } else {
                // "Scaling" plays no part in this branch, as each species brings its own factor.
                float sum = 0.0f;
                for (const auto &entry : mFactors->getMap())
                    sum += float(site->getPopSize(entry.first)) * entry.second;
                value = value + sum;
            }
            site->setQuantTraitValue(target, value);
            return true;
        });
    }

private:
    SiteTraitParameter *mTrait;
    SpeciesParameter *mSpecies;
    FloatParameter *mScaling;
    SpeciesNumberMapParameter *mFactors;
    SpeciesTraitParameter *mMultiplier;
};

// Draws a normally distributed number, shifts it by a linear trend in time and either stores it in
// a trait or adds it to the trait's value.
class NormalRandomNumberSiteRule : public SiteRule
{
public:
    NormalRandomNumberSiteRule(const jovString &ruleName, const jovString &nickname, VisibleModel *model,
                               ModelSite *site)
        : SiteRule(ruleName, nickname, model, site)
    {
        mMean = addFloatParameter("Mean", false, kUnboundedLow, kUnboundedHigh, 0.0f);
        mDeviation = addFloatParameter("Variance", false, kUnboundedLow, kUnboundedHigh, 0.0f);
        mSlope = addFloatParameter("Slope of linear trend", false, kUnboundedLow, kUnboundedHigh, 0.0f);
        mTrait = addSiteTraitParameter("Trait");
        mAdd = addBoolParameter("Add to existing value?", false);
    }
    ~NormalRandomNumberSiteRule() override
    {
        delete mMean;
        delete mDeviation;
        delete mSlope;
        delete mTrait;
        delete mAdd;
    }
    bool doSiteRule(unsigned int t) override
    {
        return traitValueGuarded([&] {
            // "Variance" serves as the standard deviation of the draw.
            float x = jovRandom::randomNormal(mMean->getFloat(), mDeviation->getFloat());
            // The trend counts from step 0, so a slope of 0.1 shifts the draw by 2 at step 20.
            x = x + float(t) * mSlope->getFloat();
            // Checked only after the draw, so a random number is used up even when nothing is
            // written. Moving the check up would alter later draws from the same generator.
            SimulationSiteImp *site = traitValueRunningSite(mTrait->getSite());
            if (!site || !mTrait->getTrait())
                return true;
            // When adding, the whole trend term goes in again on each run: with mean and deviation
            // 0 and a slope of 1, steps 0 to 2 add 0 + 1 + 2 = 3. When setting, the trait holds
            // only the latest draw.
            if (mAdd->getBool())
                site->addToQuantTraitValue(mTrait->getTrait(), x);
            else
                site->setQuantTraitValue(mTrait->getTrait(), x);
            return true;
        });
    }

private:
    FloatParameter *mMean;
    FloatParameter *mDeviation;
    FloatParameter *mSlope;
    SiteTraitParameter *mTrait;
    BoolParameter *mAdd;
};

namespace {

// Rule must offer the four-argument constructor used below. The given name serves both as the key
// in kinds() and as the rule name of each instance, so the two cannot drift apart.
template <class Rule>
void addTraitValueKind(const char *name)
{
    const jovString kind(name);
    // The name is captured by value because the factory is called long after this function has
    // returned. The caller receives a newly allocated rule.
    SiteRule::kinds().add(kind, [kind](const jovString &nickname, VisibleModel *model, ModelSite *site) -> SiteRule * {
        return new Rule(kind, nickname, model, site);
    });
}

} // namespace

// Has to run before rules of these kinds are requested from kinds(). A new rule class in this
// group needs a line here to become available.
void registerTraitValueSiteRules()
{
    addTraitValueKind<PickRandDiscreteTraitSitRule>("Pick Random Discrete Trait Value");
    addTraitValueKind<SnailScoreSiteRule>("Snail Score");
    addTraitValueKind<ColonizeTimeSiteRule>("Colonize Time Site Trait");
    addTraitValueKind<CopyTraitSiteRule>("Copy Trait");
    addTraitValueKind<MoveTraitValueSiteRule>("Move Trait Value");
    addTraitValueKind<SetTraitValueSiteRule>("Set Trait Value");
    addTraitValueKind<InitializeTraitValueSiteRule>("Initialize Trait Value");
    addTraitValueKind<AddToTraitValueSiteRule>("Add To Trait Value");
    addTraitValueKind<SetTraitValueFromPopulationSiteRule>("Set Trait Value From Species Populations");
    addTraitValueKind<AddSpeciesCountToTraitValueSiteRule>("Add Species Count To Trait Value");
    addTraitValueKind<NormalRandomNumberSiteRule>("Normal Random Number");
}

} // namespace ZylModel
