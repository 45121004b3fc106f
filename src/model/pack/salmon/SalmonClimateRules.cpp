// Site rules that drive a river's environment over the years of a run:
// "Set Climate Change Trait" (a yearly trend plus noise, optionally with a
// correlated environment value), "Set Climate Change Values Array" (whole
// per-timestep series rewritten at the start of a run, one draw per year),
// "Add Trait Values", "Average Trait Timeperiod" (the mean of a window of
// each year) and "Set Trait From List By Time".
//
// Normal draws take the variance parameters as the spread, unchanged.
// Correlated draws need a covariance whose Cholesky factor has positive
// pivots; otherwise the draw is skipped, nothing is written and a warning is
// logged. A year shorter than one step never comes round (noted at load).
// Rules whose traits or sites are not chosen do nothing.

#include "model/pack/salmon/SalmonLifeCycleRules.h"
#include "model/pack/salmon/SalmonLifeCycleSupport.h"

#include "model/organism/Trait.h"
#include "model/param/ScalarParameters.h"
#include "model/param/TraitParameters.h"
#include "model/site/SimulationSiteImp.h"
#include "model/siterule/SiteRule.h"

#include "jovTools/calc/jovMatrix.h"
#include "jovTools/calc/jovRandom.h"

#include <cmath>
#include <list>
#include <vector>

namespace ZylModel {

using jovTools::jovMatrix;
using jovTools::jovString;

namespace {

// Passed as both the lower and upper limit of float parameters, which leaves them practically
// unbounded.
const float kClimateOpen = 1e37f;

// True when every pivot of the plain Cholesky factorisation of the square
// matrix is a positive finite number (the factor then holds no NaN).
bool climateFactorable(const jovMatrix &cov)
{
    // The factor is kept row by row in one flat vector; at(i, j) finds an entry at i * n + j.
    const int n = cov.getRows();
    std::vector<double> factor(size_t(n) * size_t(n), 0.0);
    auto at = [&](int i, int j) -> double & { return factor[size_t(i) * size_t(n) + size_t(j)]; };
    for (int j = 0; j < n; ++j) {
        double pivot = cov.get(j, j);
        for (int k = 0; k < j; ++k)
            pivot -= at(j, k) * at(j, k);
        // The negated comparison also rejects a NaN pivot. For the matrix {4, 2; 2, 1} the first
        // pivot is 4, the factor entry below it is 2 / 2 = 1, and the second pivot is 1 - 1 = 0,
        // so a perfect correlation is refused.
        if (!(pivot > 0.0) || !std::isfinite(pivot))
            return false;
        const double root = std::sqrt(pivot);
        at(j, j) = root;
        for (int i = j + 1; i < n; ++i) {
            // Reads only the diagonal and the upper triangle, so the caller must supply a
            // symmetric matrix for the answer to hold for all of it.
            double sum = cov.get(j, i);
            for (int k = 0; k < j; ++k)
                sum -= at(i, k) * at(j, k);
            at(i, j) = sum / root;
        }
    }
    return true;
}

// rho x sqrt(a x b): the product in single precision, the rest in double,
// the result rounded to single precision.
float climateCovariance(float rho, float a, float b)
{
    // Turns a correlation into a covariance: rho 0.5 with variances 4 and 9 gives 0.5 * 6 = 3.
    // Variances of opposite sign make the root NaN, which climateFactorable then turns down.
    return float(double(rho) * std::sqrt(double(a * b)));
}

// One draw of the multivariate normal with the mean and covariance; false
// (and no draw) when the covariance cannot be factored.
bool climateDraw(const jovMatrix &cov, const std::vector<float> &mean, std::vector<float> &out)
{
    // Checked before anything is drawn, so a refused covariance leaves both out and the random
    // sequence as they were.
    if (!climateFactorable(cov))
        return false;
    const int n = int(mean.size());
    // The mean goes in as a column of n rows, while the single sample comes back as a row of n
    // columns.
    jovMatrix m(n, 1);
    for (int i = 0; i < n; ++i)
        m.set(i, 0, double(mean[size_t(i)]));
    jovMatrix sample(1, n);
    jovRandom::randomMultivariateNormal(1, cov, m, sample);
    out.assign(size_t(n), 0.0f);
    for (int i = 0; i < n; ++i)
        out[size_t(i)] = float(sample.get(0, i));
    return true;
}

} // namespace

// Sets this year's climate value from a linear trend. There are three ways to do it: a joint draw
// with the environment when an environment trait is chosen and the climate variance is positive, a
// separate environment draw with the bare trend when that variance is not positive, and trend plus
// noise when no environment trait is chosen.
class SetClimateChangeTraitSiteRule : public SiteRule
{
public:
    SetClimateChangeTraitSiteRule(const jovString &ruleName, const jovString &nickname, VisibleModel *model,
                                  ModelSite *site)
        : SiteRule(ruleName, nickname, model, site)
    {
        // The parameter objects created here are owned by the rule and deleted in its destructor.
        mTrait = addSiteTraitParameter("Trait");
        mRate = addFloatParameter("Rate of change", false, -kClimateOpen, kClimateOpen, 0.0f);
        mVariance = addFloatParameter("Variance", false, -kClimateOpen, kClimateOpen, 0.0f);
        mYear = addIntParameter("Timesteps per year", false, 0, 0, 0);
        mEnvironment = addSiteTraitParameter("Environment Trait");
        mEnvironmentVariance = addFloatParameter("Environmental variance", false, -kClimateOpen, kClimateOpen, 0.0f);
        mCorrelation = addFloatParameter("Correlation", false, -kClimateOpen, kClimateOpen, 0.0f);
    }
    ~SetClimateChangeTraitSiteRule() override
    {
        delete mTrait;
        delete mRate;
        delete mVariance;
        delete mYear;
        delete mEnvironment;
        delete mEnvironmentVariance;
        delete mCorrelation;
    }
    void checkBindings(std::vector<jovString> *errors) override
    {
        salmonlife::noteYearLength(*this, mYear->getInt(), errors);
    }
    bool doSiteRule(unsigned int t) override
    {
        return salmonlife::guarded([&] {
            // The value is set on one step of the year and stays until the next year's draw. This
            // test also stands before the division by the year length below.
            if (!salmonlife::isStepOfYear(t, mYear->getInt(), 0))
                return true;
            Trait *climate = mTrait->getTrait();
            SimulationSiteImp *climateSite = salmonlife::runningSite(mTrait->getSite());
            if (!climate || !climateSite)
                return true;
            // Integer division gives whole years since the start: timestep 104 with 52 steps per
            // year is year 2, and a rate of 0.5 then gives a mean of 1.0. Year 0 has no trend.
            const unsigned int year = t / unsigned(mYear->getInt());
            const float mean = mRate->getFloat() * float(year);
            const float v = mVariance->getFloat();
            Trait *environment = mEnvironment->getTrait();
            SimulationSiteImp *environmentSite = salmonlife::runningSite(mEnvironment->getSite());
            // The joint draw needs a positive climate variance, because that variance is the first
            // pivot of the covariance.
            if (environment && v > 0.0f) {
                const float w = mEnvironmentVariance->getFloat();
                const float c = climateCovariance(mCorrelation->getFloat(), v, w);
                // Index 0 is the climate and index 1 the environment; the mean and the drawn
                // values below follow the same order. An environmental variance of 0 makes the
                // second pivot 0, so the draw is refused.
                jovMatrix cov(2, 2);
                cov.set(0, 0, double(v));
                cov.set(0, 1, double(c));
                cov.set(1, 0, double(c));
                cov.set(1, 1, double(w));
                std::vector<float> drawn;
                if (!climateDraw(cov, {mean, 0.0f}, drawn)) {
                    salmonlife::warn(*this, "the climate and environment variances and their correlation give no "
                                            "valid covariance; this year's values were not drawn");
                    // Leaves before either trait is written, so climate and environment both keep
                    // last year's values and stay a matching pair.
                    return true;
                }
                // The environment trait may sit on a site that is not running. Its value is then
                // dropped, while the climate is still written.
                if (environmentSite)
                    environmentSite->setQuantTraitValue(environment, drawn[1]);
                climateSite->setQuantTraitValue(climate, drawn[0]);
            } else if (environment) {
                // With no climate variance there is nothing to correlate, so the environment is
                // drawn around 0 by itself and the climate follows the trend exactly.
                const float e = jovRandom::randomNormal(0.0f, mEnvironmentVariance->getFloat());
                if (environmentSite)
                    environmentSite->setQuantTraitValue(environment, e);
                climateSite->setQuantTraitValue(climate, mean);
            } else {
                climateSite->setQuantTraitValue(climate, mean + jovRandom::randomNormal(0.0f, v));
            }
            return true;
        });
    }

private:
    SiteTraitParameter *mTrait;
    FloatParameter *mRate;
    FloatParameter *mVariance;
    IntParameter *mYear;
    SiteTraitParameter *mEnvironment;
    FloatParameter *mEnvironmentVariance;
    FloatParameter *mCorrelation;
};

// Rewrites whole series once, at timestep 0, so that later steps can read them by index. The
// environment 1 list serves as the base and sets the length. Each block of one year gets one draw,
// which shifts the environment entries of that block and gives its climate entries their common
// value.
class SetClimateChangeValuesArraySiteRule : public SiteRule
{
public:
    SetClimateChangeValuesArraySiteRule(const jovString &ruleName, const jovString &nickname, VisibleModel *model,
                                        ModelSite *site)
        : SiteRule(ruleName, nickname, model, site)
    {
        // Environment lists are read from and written to the site that holds this rule, whereas
        // the climate list goes to the site chosen together with its trait.
        mEnv1 = addSiteTraitParameter("Environment 1 list trait");
        mEnv1Variance = addFloatParameter("Environment 1 variance", false, -kClimateOpen, kClimateOpen, 0.0f);
        mEnv2 = addSiteTraitParameter("Environment 2 list trait");
        mEnv2Variance = addFloatParameter("Environment 2 variance", false, -kClimateOpen, kClimateOpen, 0.0f);
        mClimate = addSiteTraitParameter("Climate 1 list trait");
        mRate = addFloatParameter("Rate of change 1", false, -kClimateOpen, kClimateOpen, 0.0f);
        mVariance = addFloatParameter("Variance 1", false, -kClimateOpen, kClimateOpen, 0.0f);
        mCorr1c = addFloatParameter("Correlation env 1 climate", false, -kClimateOpen, kClimateOpen, 0.0f);
        mCorr2c = addFloatParameter("Correlation env 2 climate", false, -kClimateOpen, kClimateOpen, 0.0f);
        mCorr12 = addFloatParameter("Correlation env 1 env 2", false, -kClimateOpen, kClimateOpen, 0.0f);
        mYear = addIntParameter("Timesteps per year", false, 0, 0, 0);
    }
    ~SetClimateChangeValuesArraySiteRule() override
    {
        delete mEnv1;
        delete mEnv1Variance;
        delete mEnv2;
        delete mEnv2Variance;
        delete mClimate;
        delete mRate;
        delete mVariance;
        delete mCorr1c;
        delete mCorr2c;
        delete mCorr12;
        delete mYear;
    }
    void checkBindings(std::vector<jovString> *errors) override
    {
        salmonlife::noteYearLength(*this, mYear->getInt(), errors);
    }
    bool doSiteRule(unsigned int t) override
    {
        return salmonlife::guarded([&] {
            const int period = mYear->getInt();
            // Limiting this to timestep 0 matters because the result replaces the input: a second
            // pass would add new shifts on top of the old ones. The period must be at least 1, or
            // the loop below would not advance.
            if (t != 0 || period < 1)
                return true;
            SimulationSiteImp *own = salmonlife::runningSite(getSite());
            Trait *env1 = mEnv1->getTrait();
            Trait *climate = mClimate->getTrait();
            SimulationSiteImp *climateSite = salmonlife::runningSite(mClimate->getSite());
            if (!own || !env1 || !climate || !climateSite)
                return true;
            Trait *env2 = mEnv2->getTrait();
            const std::list<float> list1 = own->getQuantListTraitValue(env1);
            // Copied into a vector because the loop needs access by index, which a std::list does
            // not offer.
            const std::vector<float> l1(list1.begin(), list1.end());
            std::vector<float> l2;
            float v2 = 0.01f;
            if (env2) {
                const std::list<float> list2 = own->getQuantListTraitValue(env2);
                l2.assign(list2.begin(), list2.end());
                v2 = mEnv2Variance->getFloat();
            }
            const float v1 = mEnv1Variance->getFloat();
            const float vc = mVariance->getFloat();
            const float rate = mRate->getFloat();
            jovMatrix cov(3, 3);
            // The matrix is filled only for a positive climate variance, the same condition under
            // which the loop uses it.
            if (vc > 0.0f) {
                const float c1 = climateCovariance(mCorr1c->getFloat(), vc, v1);
                const float c2 = climateCovariance(mCorr2c->getFloat(), vc, v2);
                const float c12 = climateCovariance(mCorr12->getFloat(), v1, v2);
                // The order is climate, environment 1, environment 2, matching the means passed to
                // climateDraw and the indexes read from drawn.
                const double entries[3][3] = {{vc, c1, c2}, {c1, v1, c12}, {c2, c12, v2}};
                for (int i = 0; i < 3; ++i)
                    for (int j = 0; j < 3; ++j)
                        cov.set(i, j, entries[i][j]);
                // Tested once before the loop, so an unusable covariance returns with the lists
                // untouched. The covariance does not change afterwards, which is why the loop can
                // ignore the result of climateDraw.
                if (!climateFactorable(cov)) {
                    salmonlife::warn(*this, "the variances and correlations give no valid covariance; the series "
                                            "were left as they are");
                    return true;
                }
            }
            // New lists are built to one side and stored at the end, so the inputs stay intact
            // while they are being read.
            std::list<float> n1;
            std::list<float> n2;
            std::list<float> k;
            const size_t n = l1.size();
            const size_t step = size_t(period);
            std::vector<float> drawn;
            // Testing n >= 2 first keeps n - 1 from wrapping round for an empty list. The last
            // entry of l1 is left out of the result: 105 entries with a period of 52 give blocks 0
            // to 51 and 52 to 103, so 104 values are stored. With fewer than two entries the new
            // lists are empty.
            for (size_t i = 0; n >= 2 && i < n - 1; i += step) {
                // The last block is cut short when the series does not hold a whole number of
                // years.
                const size_t end = std::min(i + step, n - 1);
                // i / step is the year number of the block, so a rate of 0.1 gives a trend of 0.3
                // in the fourth block.
                const float trend = rate * float(i / step);
                float climateValue = trend;
                float d1 = 0.0f;
                float d2 = 0.0f;
                if (vc > 0.0f) {
                    climateDraw(cov, {trend, 0.0f, 0.0f}, drawn);
                    climateValue = drawn[0];
                    d1 = drawn[1];
                    d2 = drawn[2];
                } else {
                    // Without climate variance the climate equals the trend and the two shifts are
                    // independent. The second is drawn even when no second environment is chosen,
                    // so that choice does not alter the sequence of random numbers.
                    d1 = jovRandom::randomNormal(0.0f, v1);
                    d2 = jovRandom::randomNormal(0.0f, v2);
                }
                // One shift applies to the whole block, so the pattern within a year is preserved:
                // entries 3 and 5 with a shift of 0.5 become 3.5 and 5.5.
                for (size_t j = i; j < end; ++j) {
                    n1.push_back(l1[j] + d1);
                    k.push_back(climateValue);
                }
                if (env2) {
                    // The second list may be shorter than the first. Copying stops at its end, and
                    // entries beyond the length covered by the first list are not carried over.
                    for (size_t j = i; j < end && j < l2.size(); ++j)
                        n2.push_back(l2[j] + d2);
                }
            }
            own->setQuantListTraitValue(env1, n1);
            if (env2)
                own->setQuantListTraitValue(env2, n2);
            climateSite->setQuantListTraitValue(climate, k);
            return true;
        });
    }

private:
    SiteTraitParameter *mEnv1;
    FloatParameter *mEnv1Variance;
    SiteTraitParameter *mEnv2;
    FloatParameter *mEnv2Variance;
    SiteTraitParameter *mClimate;
    FloatParameter *mRate;
    FloatParameter *mVariance;
    FloatParameter *mCorr1c;
    FloatParameter *mCorr2c;
    FloatParameter *mCorr12;
    IntParameter *mYear;
};

// Keeps a running total by adding one site trait to another on each call. An increment of 3 takes
// a total of 10 to 13, then to 16. Nothing here resets the total.
class AddTraitValuesSiteRule : public SiteRule
{
public:
    AddTraitValuesSiteRule(const jovString &ruleName, const jovString &nickname, VisibleModel *model, ModelSite *site)
        : SiteRule(ruleName, nickname, model, site)
    {
        mIncrement = addSiteTraitParameter("Increment trait");
        mTotal = addSiteTraitParameter("Add to trait");
    }
    ~AddTraitValuesSiteRule() override
    {
        delete mIncrement;
        delete mTotal;
    }
    bool doSiteRule(unsigned int) override
    {
        return salmonlife::guarded([&] {
            Trait *increment = mIncrement->getTrait();
            Trait *total = mTotal->getTrait();
            SimulationSiteImp *incrementSite = salmonlife::runningSite(mIncrement->getSite());
            SimulationSiteImp *totalSite = salmonlife::runningSite(mTotal->getSite());
            // Both traits must be quantitative and both sites running, because the sum reads and
            // writes them as plain numbers.
            if (!increment || !total || increment->getTraitType() != QuantTraitType ||
                total->getTraitType() != QuantTraitType || !incrementSite || !totalSite)
                return true;
            totalSite->setQuantTraitValue(total, incrementSite->getQuantTraitValue(increment) +
                                                     totalSite->getQuantTraitValue(total));
            return true;
        });
    }

private:
    SiteTraitParameter *mIncrement;
    SiteTraitParameter *mTotal;
};

// Averages a trait over a window of the year by adding one value per step and storing the mean on
// the window's last step. The output keeps its old value until then. The rule has to run on each
// step of the window, as the sum is built up across calls.
class AverageTraitTimePeriodSiteRule : public SiteRule
{
public:
    AverageTraitTimePeriodSiteRule(const jovString &ruleName, const jovString &nickname, VisibleModel *model,
                                   ModelSite *site)
        : SiteRule(ruleName, nickname, model, site)
    {
        mInput = addSiteTraitParameter("Input trait");
        mOutput = addSiteTraitParameter("Output trait");
        mStart = addIntParameter("Start time", false, 0, 0, 0);
        mEnd = addIntParameter("End time", false, 0, 0, 0);
        mYear = addIntParameter("Timesteps per year", false, 0, 0, 0);
    }
    ~AverageTraitTimePeriodSiteRule() override
    {
        delete mInput;
        delete mOutput;
        delete mStart;
        delete mEnd;
        delete mYear;
    }
    void checkBindings(std::vector<jovString> *errors) override
    {
        salmonlife::noteYearLength(*this, mYear->getInt(), errors);
    }
    bool doSiteRule(unsigned int t) override
    {
        return salmonlife::guarded([&] {
            unsigned int p = 0;
            if (!salmonlife::stepOfYear(t, mYear->getInt(), p))
                return true;
            Trait *input = mInput->getTrait();
            Trait *output = mOutput->getTrait();
            SimulationSiteImp *inputSite = salmonlife::runningSite(mInput->getSite());
            SimulationSiteImp *outputSite = salmonlife::runningSite(mOutput->getSite());
            if (!input || !output || !inputSite || !outputSite)
                return true;
            const unsigned int s = unsigned(mStart->getInt());
            const unsigned int e = unsigned(mEnd->getInt());
            // A start later than the end means the window runs over the turn of the year: start 50
            // and end 3 accept steps 50, 51 and then 0 to 3. Both ends are included.
            const bool inside = s <= e ? (s <= p && p <= e) : (p >= s || p <= e);
            if (!inside)
                return true;
            // The reset comes before the addition and the averaging after it, so a window of a
            // single step, with start equal to end, yields just that step's value.
            if (p == s)
                mSum = 0.0f;
            mSum += inputSite->getQuantTraitValue(input);
            if (p == e) {
                // Counts both ends. For the window from 50 to 3 in a year of 52 this is 3 - 50 +
                // 52 + 1 = 6; the unsigned subtraction wraps in between, but the final sum is
                // right.
                const unsigned int length = p >= s ? p - s + 1 : p - s + unsigned(mYear->getInt()) + 1;
                if (length == 0)
                    return true;
                // From here mSum holds the mean instead of the sum, which the reset at the next
                // window start clears.
                mSum = mSum / float(length);
                outputSite->setQuantTraitValue(output, mSum);
            }
            return true;
        });
    }

private:
    SiteTraitParameter *mInput;
    SiteTraitParameter *mOutput;
    IntParameter *mStart;
    IntParameter *mEnd;
    IntParameter *mYear;
    // Kept across steps and resets: the sum of the window so far.
    float mSum = 0.0f;
};

// Plays back a list as a time series, one entry per timestep. The list is read from the site
// chosen with its trait, and the value is written to the site that holds the rule. If another rule
// fills that list at timestep 0, it must run before this one for the first value to be right.
class SetTraitFromListByTimeSiteRule : public SiteRule
{
public:
    SetTraitFromListByTimeSiteRule(const jovString &ruleName, const jovString &nickname, VisibleModel *model,
                                   ModelSite *site)
        : SiteRule(ruleName, nickname, model, site)
    {
        mTrait = addSiteTraitParameter("Trait");
        mList = addSiteTraitParameter("List trait");
    }
    ~SetTraitFromListByTimeSiteRule() override
    {
        delete mTrait;
        delete mList;
    }
    bool doSiteRule(unsigned int t) override
    {
        return salmonlife::guarded([&] {
            Trait *trait = mTrait->getTrait();
            SimulationSiteImp *own = salmonlife::runningSite(getSite());
            if (!trait || !own)
                return true;
            std::list<float> values;
            Trait *listTrait = mList->getTrait();
            // Without a list trait or a running list site, values stays empty and is treated like
            // an empty list.
            if (SimulationSiteImp *listSite = salmonlife::runningSite(mList->getSite()); listSite && listTrait)
                values = listSite->getQuantListTraitValue(listTrait);
            if (values.empty()) {
                // An empty list sets the trait to 0 instead of keeping its previous value. It also
                // has to leave here, since size() - 1 would wrap round below.
                own->setQuantTraitValue(trait, 0.0f);
                return true;
            }
            // Past the end the last entry is repeated: a list of three values gives entries 0, 1
            // and 2, and from timestep 2 on always the third.
            const size_t index = std::min(size_t(t), values.size() - 1);
            auto it = values.begin();
            // A list can only be walked entry by entry, so the cost of a step grows with the
            // timestep until the end of the list is reached.
            std::advance(it, long(index));
            own->setQuantTraitValue(trait, *it);
            return true;
        });
    }

private:
    SiteTraitParameter *mTrait;
    SiteTraitParameter *mList;
};

// Fills the table from which site rules are created by name, and has to run before such a lookup.
void registerSalmonClimateRules()
{
    // Wraps a constructor call in a factory that supplies the rule name itself, so table key and
    // rule name cannot differ. The name is captured as a bare pointer, which holds because the
    // callers pass string literals that live as long as the program.
    auto add = [](const char *name, auto make) {
        SiteRule::kinds().add(
            name, [name, make](const jovString &nickname, VisibleModel *model, ModelSite *site) -> SiteRule * {
                return make(jovString(name), nickname, model, site);
            });
    };
    add("Set Climate Change Trait", [](const jovString &n, const jovString &k, VisibleModel *m, ModelSite *s) {
        // The new rule is handed to the caller as a raw pointer; the table keeps only the factory.
        return new SetClimateChangeTraitSiteRule(n, k, m, s);
    });
    add("Set Climate Change Values Array", [](const jovString &n, const jovString &k, VisibleModel *m, ModelSite *s) {
        return new SetClimateChangeValuesArraySiteRule(n, k, m, s);
    });
    add("Average Trait Timeperiod", [](const jovString &n, const jovString &k, VisibleModel *m, ModelSite *s) {
        return new AverageTraitTimePeriodSiteRule(n, k, m, s);
    });
    add("Add Trait Values", [](const jovString &n, const jovString &k, VisibleModel *m, ModelSite *s) {
        return new AddTraitValuesSiteRule(n, k, m, s);
    });
    add("Set Trait From List By Time", [](const jovString &n, const jovString &k, VisibleModel *m, ModelSite *s) {
        return new SetTraitFromListByTimeSiteRule(n, k, m, s);
    });
}

} // namespace ZylModel
