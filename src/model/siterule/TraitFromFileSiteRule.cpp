// "Set Trait From File": drives a quantitative site trait from a number file
// of the experiment (or, failing that, the lab) folder. The file is read once
// and its numbers kept; each run sets the trait to one of them, chosen at
// random, in sequence or as the mean of a window of each period. At timestep
// 0 the whole series can also go into a quantitative-list trait.
//
// The number file is one list of numbers split at tabs, line feeds or
// carriage returns, whichever gives the most words (ties: tab, then carriage
// return). A word that is not a number, the empty one included, reads as 0.
// A missing or empty file gives the single number 0.
//
// The file name is relative: absolute names and names with ".." are refused,
// and the file found must lie inside the experiment or lab folder.

#include "model/siterule/SiteRule.h"
#include "model/siterule/LabFiles.h"
#include "model/siterule/SiteRuleKinds.h"

#include "model/core/ModelSite.h"
#include "model/organism/Trait.h"
#include "model/param/ScalarParameters.h"
#include "model/param/StringParameters.h"
#include "model/param/TraitParameters.h"
#include "model/population/RuleSupport.h"
#include "model/site/SimulationSiteImp.h"

#include "jovTools/files/jovTextFile.h"
#include "jovTools/text/jovStringParser.h"

#include <QByteArray>

#include <list>

namespace ZylModel {

using jovTools::jovString;

namespace {

int numberFileCount(const QByteArray &bytes, char separator)
{
    return int(bytes.count(separator)) + 1;
}

} // namespace

class SetTraitFromFileSiteRule : public SiteRule
{
public:
    SetTraitFromFileSiteRule(const jovString &ruleName, const jovString &nickname, VisibleModel *model,
                             ModelSite *site)
        : SiteRule(ruleName, nickname, model, site)
    {
        mTrait = addSiteTraitParameter("Trait");
        mFilename = addStringParameter("Filename", jovString());
        static const std::vector<jovString> methods = {"random", "sequential", "timeperiod_average"};
        mMethod = addStringParameter("Method", true, &methods, jovString("sequential"));
        mStart = addIntParameter("Start time", false, 0, 0, 0);
        mEnd = addIntParameter("End time", false, 0, 0, 0);
        mPeriod = addIntParameter("Timesteps per period", false, 0, 0, 0);
        mErase = addBoolParameter("Erase values on reset?", false);
        mFirst = addIntParameter("First timestep", true, 0, 32767, 0);
        mListTrait = addSiteTraitParameter("List trait");
        mListTrait->setPair(SiteTrait());
    }
    ~SetTraitFromFileSiteRule() override
    {
        delete mTrait;
        delete mFilename;
        delete mMethod;
        delete mStart;
        delete mEnd;
        delete mPeriod;
        delete mErase;
        delete mFirst;
        delete mListTrait;
    }

    void resetRule() override
    {
        if (mErase->getBool())
            mValues.clear();
    }

    bool doSiteRule(unsigned int t) override
    {
        Trait *trait = mTrait->getTrait();
        SimulationSiteImp *site =
            mTrait->getSite() ? dynamic_cast<SimulationSiteImp *>(mTrait->getSite()->getSimulationSite()) : nullptr;
        if (!site || !trait)
            return true;
        if (mValues.empty())
            readValues();
        const size_t n = mValues.size();
        const jovString &method = mMethod->getString();
        float value = 0.0f;
        if (method == "random") {
            size_t i = RuleSupport::randomInt(unsigned(n));
            value = mValues[i < n ? i : n - 1];
        } else if (method == "sequential") {
            const unsigned int first = unsigned(mFirst->getInt());
            value = t < first ? mValues[0] : mValues[size_t(t - first) % n];
        } else if (method == "timeperiod_average") {
            const int period = mPeriod->getInt();
            const int start = mStart->getInt();
            const int end = mEnd->getInt();
            const long h = long(size_t(t) % n);
            // A period below 1 never comes round: the trait keeps its value.
            if (period < 1 || h % period != start) {
                value = site->getQuantTraitValue(trait);
            } else {
                const long long e = end > start ? (long long)h - start + end : (long long)h - start + end + period;
                // The window is taken cyclically; whole turns of the series
                // are added at once, so a long window costs no more than one.
                const long long length = e > h ? e - h + 1 : 1;
                double total = 0.0;
                for (float one : mValues)
                    total += double(one);
                double sum = double(length / (long long)n) * total;
                const long long rest = length % (long long)n;
                for (long long i = 0; i < rest; ++i)
                    sum += double(mValues[size_t((h + i) % (long long)n)]);
                value = float(sum / double(length));
            }
        } else {
            return true;
        }
        site->setQuantTraitValue(trait, value);
        if (t == 0) {
            if (Trait *listTrait = mListTrait->getTrait()) {
                std::list<float> list = site->getQuantListTraitValue(listTrait);
                list.clear();
                list.insert(list.end(), mValues.begin(), mValues.end());
                site->setQuantListTraitValue(listTrait, list);
            }
        }
        return true;
    }

private:
    void readValues()
    {
        jovString text;
        bool read = false;
        for (jovString path : labFileCandidates(getModel(), mFilename->getString())) {
            text = jovString();
            if (jovTools::jovTextFile::readTextFromFile(path, &text, jovString()) && !text.IsEmpty()) {
                read = true;
                break;
            }
        }
        if (!read) {
            mValues.assign(1, 0.0f);
            return;
        }
        const QByteArray bytes = text.toQString().toUtf8();
        const int tabs = numberFileCount(bytes, '\t');
        const int feeds = numberFileCount(bytes, '\n');
        const int returns = numberFileCount(bytes, '\r');
        char separator = '\t';
        if (feeds > tabs && feeds > returns)
            separator = '\n';
        else if (returns > tabs && returns >= feeds)
            separator = '\r';
        jovTools::jovStringParser parser(text, separator);
        mValues.clear();
        for (int i = 0; i < parser.getWordCount(); ++i)
            mValues.push_back(parser.getDouble(i));
        if (mValues.empty())
            mValues.assign(1, 0.0f);
    }

    SiteTraitParameter *mTrait;
    StringParameter *mFilename;
    StringParameter *mMethod;
    IntParameter *mStart;
    IntParameter *mEnd;
    IntParameter *mPeriod;
    BoolParameter *mErase;
    IntParameter *mFirst;
    SiteTraitParameter *mListTrait;
    std::vector<float> mValues;
};

void registerTraitFromFileSiteRule()
{
    SiteRule::kinds().add("Set Trait From File",
                          [](const jovString &nickname, VisibleModel *model, ModelSite *site) -> SiteRule * {
                              return new SetTraitFromFileSiteRule("Set Trait From File", nickname, model, site);
                          });
}

} // namespace ZylModel
