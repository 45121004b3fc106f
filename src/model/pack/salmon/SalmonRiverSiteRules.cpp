// Site rules that turn a river's temperatures and fish numbers into site
// traits: "Calculate Egg Development Time" (A x B^mean temperature of a
// window of the year, the temperatures read once from a number file),
// "Calculate Salmon Density Dependence" (a per-timestep log survival rate
// from the Beverton-Holt relation), "Store Salmon Density" (a count of one
// life stage) and "Calculate Spawning Ne" (the effective number of spawners
// from the season's egg sums).
//
// The temperature file is named relative to the experiment folder (then the
// lab folder): absolute names, URLs ("file://") and ".." are refused, and a
// file reached through a link must still lie inside its folder. A refusal is
// logged; a refused or missing file gives the single temperature 0.
//
// A year shorter than one step never comes round (noted at load). Rules
// whose traits or sites are not chosen do nothing; no rule writes a value
// that is not a finite number.

#include "model/pack/salmon/SalmonLifeCycleRules.h"
#include "model/pack/salmon/SalmonLifeCycleSupport.h"

#include "model/core/Individual.h"
#include "model/core/Model.h"
#include "model/organism/Trait.h"
#include "model/param/ScalarParameters.h"
#include "model/param/StringParameters.h"
#include "model/param/TraitParameters.h"
#include "model/site/SimulationSiteImp.h"
#include "model/siterule/LabFiles.h"
#include "model/siterule/SiteRule.h"

#include "jovTools/files/jovTextFile.h"
#include "jovTools/text/jovStringParser.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>

#include <cmath>
#include <vector>

namespace ZylModel {

using jovTools::jovString;

namespace {

const float kRiverOpen = 1e37f;

// The number of individuals of the stage trait's species on the site whose
// state of the (discrete) stage trait is exactly the stage; -1 when the
// trait is not a chosen discrete trait.
int riverStageCount(SimulationSiteImp *site, SpeciesTraitParameter *stageTrait, const jovString &stage)
{
    Species *species = stageTrait->getSpecies();
    Trait *trait = stageTrait->getTrait();
    if (!species || !trait || trait->getTraitType() != DiscreteTraitType)
        return -1;
    int count = 0;
    if (std::list<Individual *> *individuals = site->getIndividuals(species)) {
        for (Individual *one : *individuals) {
            if (one && one->getDiscreteTraitValue(trait) == stage)
                ++count;
        }
    }
    return count;
}

void riverWrite(SiteTraitParameter *parameter, double value)
{
    Trait *trait = parameter->getTrait();
    SimulationSiteImp *site = salmonlife::runningSite(parameter->getSite());
    if (trait && site && std::isfinite(value))
        site->setQuantTraitValue(trait, float(value));
}

// The parameter's value on its site; false when it is not chosen or the
// site holds no value for it.
bool riverRead(SiteTraitParameter *parameter, float &value)
{
    Trait *trait = parameter->getTrait();
    SimulationSiteImp *site = salmonlife::runningSite(parameter->getSite());
    if (!trait || !site)
        return false;
    value = site->getQuantTraitValue(trait);
    return value < 1e37f;
}

// Whether a file name given to a rule is refused outright: absolute names,
// drive letters, URLs and "..".
bool riverNameRefused(const QString &name)
{
    if (QDir::isAbsolutePath(name) || name.startsWith('/') || name.startsWith('\\'))
        return true;
    if (name.size() > 1 && name.at(1) == ':')
        return true;
    if (name.contains(QStringLiteral("://")) || name.startsWith(QStringLiteral("file:"), Qt::CaseInsensitive))
        return true;
    return QString(name).replace('\\', '/').split('/').contains(QStringLiteral(".."));
}

} // namespace

class CalculateEggDevelopmentTimeSiteRule : public SiteRule
{
public:
    CalculateEggDevelopmentTimeSiteRule(const jovString &ruleName, const jovString &nickname, VisibleModel *model,
                                        ModelSite *site)
        : SiteRule(ruleName, nickname, model, site)
    {
        mFilename = addStringParameter("Filename", jovString());
        mStart = addIntParameter("Start time", false, 0, 0, 0);
        mEnd = addIntParameter("End time", false, 0, 0, 0);
        mAdvance = addIntParameter("Advance calculation time", false, 0, 0, 0);
        mA = addFloatParameter("A", false, -kRiverOpen, kRiverOpen, 1.0f);
        mB = addFloatParameter("B", false, -kRiverOpen, kRiverOpen, 1.0f);
        mOutput = addSiteTraitParameter("Output trait");
        mYear = addIntParameter("Timesteps per year", false, 0, 0, 0);
    }
    ~CalculateEggDevelopmentTimeSiteRule() override
    {
        delete mFilename;
        delete mStart;
        delete mEnd;
        delete mAdvance;
        delete mA;
        delete mB;
        delete mOutput;
        delete mYear;
    }
    void checkBindings(std::vector<jovString> *errors) override
    {
        salmonlife::noteYearLength(*this, mYear->getInt(), errors);
    }
    bool doSiteRule(unsigned int t) override
    {
        return salmonlife::guarded([&] {
            if (mSeries.empty())
                loadSeries();
            const long long n = (long long)mSeries.size();
            const long long period = mYear->getInt();
            if (period < 1)
                return true;
            long long now = (long long)t;
            if (now >= n)
                now %= n;
            const long long start = mStart->getInt();
            const long long end = mEnd->getInt();
            long long at = start - mAdvance->getInt();
            if (at < 0)
                at += period;
            if (now % period != at)
                return true;
            const long long yearStart = now - at;
            const long long from = yearStart + start;
            const long long to = end > start ? yearStart + end : yearStart + end + period;
            const long long length = to - from + 1;
            if (length < 1)
                return true;
            const double mean = double(windowSum(from, length)) / double(length);
            riverWrite(mOutput, float(double(mA->getFloat()) * std::pow(double(mB->getFloat()), double(float(mean)))));
            return true;
        });
    }

    // The series the rule uses (loaded at the first firing).
    const std::vector<float> &series() const { return mSeries; }

private:
    // The entries from .. from + length - 1, each index taken round the
    // series; whole turns are added at once, so a long window costs no more
    // than one turn.
    float windowSum(long long from, long long length) const
    {
        const long long n = (long long)mSeries.size();
        auto entry = [&](long long index) { return mSeries[size_t(((index % n) + n) % n)]; };
        if (length <= n) {
            float sum = 0.0f;
            for (long long i = 0; i < length; ++i)
                sum += entry(from + i);
            return sum;
        }
        double total = 0.0;
        for (float one : mSeries)
            total += double(one);
        double sum = double(length / n) * total;
        for (long long i = 0; i < length % n; ++i)
            sum += double(entry(from + i));
        return float(sum);
    }

    void loadSeries()
    {
        mSeries.assign(1, 0.0f);
        const jovString name = mFilename->getString();
        if (name.IsEmpty())
            return;
        const QString text = name.toQString();
        if (riverNameRefused(text)) {
            salmonlife::warn(*this, "refused the temperature file name \"" + name +
                                        "\": only names inside the experiment or lab folder are read");
            return;
        }
        const std::vector<jovString> candidates = labFileCandidates(getModel(), name);
        if (candidates.empty()) {
            if (leadsOutside(text))
                salmonlife::warn(*this, "refused the temperature file \"" + name +
                                            "\": it lies outside the experiment and lab folders");
            return;
        }
        jovString content;
        for (jovString path : candidates) {
            content = jovString();
            if (jovTools::jovTextFile::readTextFromFile(path, &content, jovString()) && !content.IsEmpty())
                break;
        }
        if (content.IsEmpty())
            return;
        const QByteArray bytes = content.toQString().toUtf8();
        const int tabs = int(bytes.count('\t')) + 1;
        const int feeds = int(bytes.count('\n')) + 1;
        const int returns = int(bytes.count('\r')) + 1;
        char separator = '\r';
        if (tabs >= feeds && tabs >= returns)
            separator = '\t';
        else if (feeds > returns)
            separator = '\n';
        jovTools::jovStringParser parser(content, separator);
        mSeries.clear();
        for (int i = 0; i < parser.getWordCount(); ++i)
            mSeries.push_back(parser.getDouble(i));
        if (mSeries.empty())
            mSeries.assign(1, 0.0f);
    }

    // A file of that name exists in one of the folders but was not offered:
    // it leads out of its folder (through a link).
    bool leadsOutside(const QString &name) const
    {
        auto *model = dynamic_cast<Model *>(getModel());
        if (!model)
            return false;
        for (const jovString &folder : {model->getExpDir(), model->getLabDir()}) {
            if (!folder.IsEmpty() && QFileInfo(folder.toQString() + '/' + name).exists())
                return true;
        }
        return false;
    }

    StringParameter *mFilename;
    IntParameter *mStart;
    IntParameter *mEnd;
    IntParameter *mAdvance;
    FloatParameter *mA;
    FloatParameter *mB;
    SiteTraitParameter *mOutput;
    IntParameter *mYear;
    // Loaded once, kept for the life of the rule.
    std::vector<float> mSeries;
};

class CalculateSalmonDensityDependenceSiteRule : public SiteRule
{
public:
    CalculateSalmonDensityDependenceSiteRule(const jovString &ruleName, const jovString &nickname, VisibleModel *model,
                                             ModelSite *site)
        : SiteRule(ruleName, nickname, model, site)
    {
        mTimestep = addIntParameter("Timestep", false, 0, 0, 1);
        mMigration = addIntParameter("Migration base time", false, 0, 0, 0);
        mEmergence = addFloatParameter("Egg emergence time", false, -kRiverOpen, kRiverOpen, 0.0f);
        mCapacity = addIntParameter("Carrying capacity", false, 0, 0, 10);
        mProductivity = addFloatParameter("Productivity", false, -kRiverOpen, kRiverOpen, 1.0f);
        mYear = addIntParameter("Timesteps per year", false, 0, 0, 0);
        mStageTrait = addSpeciesTraitParameter("Stage trait");
        mStage = addStringParameter("Stage", jovString("Juvenile"));
        mOutput = addSiteTraitParameter("Output trait");
    }
    ~CalculateSalmonDensityDependenceSiteRule() override
    {
        delete mTimestep;
        delete mMigration;
        delete mEmergence;
        delete mCapacity;
        delete mProductivity;
        delete mYear;
        delete mStageTrait;
        delete mStage;
        delete mOutput;
    }
    void checkBindings(std::vector<jovString> *errors) override
    {
        salmonlife::noteYearLength(*this, mYear->getInt(), errors);
    }
    bool doSiteRule(unsigned int t) override
    {
        return salmonlife::guarded([&] {
            if (!salmonlife::isStepOfYear(t, mYear->getInt(), unsigned(mTimestep->getInt())))
                return true;
            const float duration = float(mMigration->getInt()) - mEmergence->getFloat();
            SimulationSiteImp *own = salmonlife::runningSite(getSite());
            if (!own || duration == 0.0f)
                return true;
            const int count = riverStageCount(own, mStageTrait, mStage->getString());
            if (count <= 0)
                return true;
            const float crowding = float(count) / float(mCapacity->getInt());
            const float survivors = float(double(count) / (double(crowding) + 1.0 / double(mProductivity->getFloat())));
            const float survival = survivors / float(count);
            const double rate = std::log(double(survival));
            riverWrite(mOutput, double(float(rate / double(duration))));
            return true;
        });
    }

private:
    IntParameter *mTimestep;
    IntParameter *mMigration;
    FloatParameter *mEmergence;
    IntParameter *mCapacity;
    FloatParameter *mProductivity;
    IntParameter *mYear;
    SpeciesTraitParameter *mStageTrait;
    StringParameter *mStage;
    SiteTraitParameter *mOutput;
};

class StoreSalmonDensitySiteRule : public SiteRule
{
public:
    StoreSalmonDensitySiteRule(const jovString &ruleName, const jovString &nickname, VisibleModel *model,
                               ModelSite *site)
        : SiteRule(ruleName, nickname, model, site)
    {
        mStageTrait = addSpeciesTraitParameter("Stage trait");
        mStage = addStringParameter("Stage", jovString("Juvenile"));
        mOutput = addSiteTraitParameter("Output trait");
    }
    ~StoreSalmonDensitySiteRule() override
    {
        delete mStageTrait;
        delete mStage;
        delete mOutput;
    }
    bool doSiteRule(unsigned int) override
    {
        return salmonlife::guarded([&] {
            SimulationSiteImp *site = salmonlife::runningSite(mOutput->getSite());
            if (!site || !mOutput->getTrait())
                return true;
            const int count = riverStageCount(site, mStageTrait, mStage->getString());
            if (count >= 0)
                riverWrite(mOutput, double(count));
            return true;
        });
    }

private:
    SpeciesTraitParameter *mStageTrait;
    StringParameter *mStage;
    SiteTraitParameter *mOutput;
};

// Once a year, at "Timestep" of the year: with N the number of spawners,
// and over the season's spawners the egg sum S = sum E, the square sum
// Q = sum E^2 and the age sum A = sum E x T (T a spawner's total age):
//   mean family size k = S / N, its variance V = Q / N - k^2 (at least 0),
//   Nb = (N k - 1) / (k - 1 + V / k)   (effective number of breeders),
//   Ne = Nb when "Ne equals Nb", else Nb x L with L = A / S, the
//        egg-weighted mean age of the parents (the generation length);
//        without a positive L, Ne = Nb.
// Ne goes to "Ne trait"; with "Change variance scaler" the additive variance
// kept after a generation of drift, 1 - 1 / (2 Ne) (within 0 and 1), goes to
// "Variance scaler trait". The three sums then start again from 0 for the
// next season. Fewer than two spawners, no eggs or a non-positive
// denominator leave everything as it is.
class CalculateSpawningNeSiteRule : public SiteRule
{
public:
    CalculateSpawningNeSiteRule(const jovString &ruleName, const jovString &nickname, VisibleModel *model,
                                ModelSite *site)
        : SiteRule(ruleName, nickname, model, site)
    {
        mNe = addSiteTraitParameter("Ne trait");
        mScaler = addSiteTraitParameter("Variance scaler trait");
        mAgeSum = addSiteTraitParameter("Sum reproductive age trait");
        mEggSum = addSiteTraitParameter("Num eggs accum trait");
        mSquareSum = addSiteTraitParameter("Num eggs sq accum trait");
        mSpawners = addSiteTraitParameter("Num spawners trait");
        mChangeScaler = addBoolParameter("Change variance scaler", true);
        mTimestep = addIntParameter("Timestep", false, 0, 0, 1);
        mYear = addIntParameter("Timesteps per year", false, 0, 0, 0);
        mNeIsNb = addBoolParameter("Ne equals Nb", false);
    }
    ~CalculateSpawningNeSiteRule() override
    {
        delete mNe;
        delete mScaler;
        delete mAgeSum;
        delete mEggSum;
        delete mSquareSum;
        delete mSpawners;
        delete mChangeScaler;
        delete mTimestep;
        delete mYear;
        delete mNeIsNb;
    }
    void checkBindings(std::vector<jovString> *errors) override
    {
        salmonlife::noteYearLength(*this, mYear->getInt(), errors);
    }
    bool doSiteRule(unsigned int t) override
    {
        return salmonlife::guarded([&] {
            if (!salmonlife::isStepOfYear(t, mYear->getInt(), unsigned(mTimestep->getInt())))
                return true;
            float spawners = 0.0f;
            float eggs = 0.0f;
            float squares = 0.0f;
            if (!riverRead(mSpawners, spawners) || !riverRead(mEggSum, eggs) || !riverRead(mSquareSum, squares))
                return true;
            const double n = double(spawners);
            const double s = double(eggs);
            if (n < 2.0 || s <= 0.0)
                return true;
            const double k = s / n;
            const double variance = std::max(double(squares) / n - k * k, 0.0);
            const double denominator = k - 1.0 + variance / k;
            if (!(denominator > 0.0))
                return true;
            const double nb = (n * k - 1.0) / denominator;
            double ne = nb;
            float ages = 0.0f;
            if (!mNeIsNb->getBool() && riverRead(mAgeSum, ages) && ages / s > 0.0)
                ne = nb * (double(ages) / s);
            riverWrite(mNe, ne);
            if (mChangeScaler->getBool() && ne > 0.0)
                riverWrite(mScaler, std::min(1.0, std::max(0.0, 1.0 - 1.0 / (2.0 * ne))));
            riverWrite(mEggSum, 0.0);
            riverWrite(mSquareSum, 0.0);
            riverWrite(mAgeSum, 0.0);
            return true;
        });
    }

private:
    SiteTraitParameter *mNe;
    SiteTraitParameter *mScaler;
    SiteTraitParameter *mAgeSum;
    SiteTraitParameter *mEggSum;
    SiteTraitParameter *mSquareSum;
    SiteTraitParameter *mSpawners;
    BoolParameter *mChangeScaler;
    IntParameter *mTimestep;
    IntParameter *mYear;
    BoolParameter *mNeIsNb;
};

void registerSalmonRiverSiteRules()
{
    auto add = [](const char *name, auto make) {
        SiteRule::kinds().add(
            name, [name, make](const jovString &nickname, VisibleModel *model, ModelSite *site) -> SiteRule * {
                return make(jovString(name), nickname, model, site);
            });
    };
    add("Calculate Egg Development Time", [](const jovString &n, const jovString &k, VisibleModel *m, ModelSite *s) {
        return new CalculateEggDevelopmentTimeSiteRule(n, k, m, s);
    });
    add("Calculate Salmon Density Dependence",
        [](const jovString &n, const jovString &k, VisibleModel *m, ModelSite *s) {
            return new CalculateSalmonDensityDependenceSiteRule(n, k, m, s);
        });
    add("Store Salmon Density", [](const jovString &n, const jovString &k, VisibleModel *m, ModelSite *s) {
        return new StoreSalmonDensitySiteRule(n, k, m, s);
    });
    add("Calculate Spawning Ne", [](const jovString &n, const jovString &k, VisibleModel *m, ModelSite *s) {
        return new CalculateSpawningNeSiteRule(n, k, m, s);
    });
}

} // namespace ZylModel
