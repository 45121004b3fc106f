// The action manager on its hot paths: the 1 ms tick with nothing pending, and
// performing a typical action string, each against a reference in the same run;
// reading a long text whose settings for quotes name many marks against
// reading the same text without them; and setting a holder from a page's
// 4 MiB value against setting it from the lab's own, plain, through a loop
// and queued, and a loop of 100 passes over the lab's value against one over
// a page's. Prints the ratios.
#include "RatioReporter.h"

#include "action/Action.h"
#include "action/ActionManager.h"
#include "action/ActionPerformer.h"
#include "action/ActionQueue.h"
#include "jovTools/text/jovActionWords.h"
#include "jovTools/values/jovDataHolder.h"
#include "jovTools/values/jovPageAccess.h"
#include "model/core/VisibleModel.h"

#include <QApplication>
#include <QString>
#include <QStringList>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

const char *const kTypical = "action=setparameter*model=pond*id=GrowthRate*value=0.25*record=false";

struct Fixture {
    Fixture()
    {
        manager = vornik::ActionManager::Init();
        for (int i = 0; i < 10; ++i) {
            models.emplace_back(new ZylModel::VisibleModel());
            vornik::ActionManager::AddActionQueue(new vornik::ActionQueue(models.back().get(), models.back().get()));
        }
        manager->getPerformerForName("setparameter")->registerHandler("setparameter",
                                                                       [](vornik::Action *) { return 0; });
    }
    ~Fixture() { vornik::ActionManager::Release(); }
    vornik::ActionManager *manager;
    std::vector<std::unique_ptr<ZylModel::VisibleModel>> models;
};

Fixture &fixture()
{
    static Fixture f;
    return f;
}

void IdleTickFlush(benchmark::State &state)
{
    fixture();
    for (auto _ : state)
        benchmark::DoNotOptimize(vornik::ActionManager::FlushAllQueues());
}
BENCHMARK(IdleTickFlush);

// Reference for the idle tick: one pass over the registry of queues.
void IdleTickReferenceScan(benchmark::State &state)
{
    Fixture &f = fixture();
    for (auto _ : state) {
        int active = 0;
        for (const auto &entry : f.manager->getQueues())
            active += entry.second->isActive() ? 1 : 0;
        benchmark::DoNotOptimize(active);
    }
}
BENCHMARK(IdleTickReferenceScan);

void PerformTypicalAction(benchmark::State &state)
{
    fixture();
    const jovTools::jovString text(kTypical);
    for (auto _ : state)
        benchmark::DoNotOptimize(vornik::ActionManager::PerformAction(text, nullptr, false, vornik::ActionOrigin::Program));
}
BENCHMARK(PerformTypicalAction);

// Reference: the same string only split into its key=value pairs with Qt.
void SplitWithQt(benchmark::State &state)
{
    const QString text = QString::fromLatin1(kTypical);
    for (auto _ : state) {
        QStringList pairs = text.split('*');
        int n = 0;
        for (const QString &pair : pairs) {
            const int eq = pair.indexOf('=');
            n += pair.left(eq).size() + pair.mid(eq + 1).size();
        }
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(SplitWithQt);

// A megabyte of arguments, with or without "usequotes" and eight
// "quotestring" marks (which no reading of the text agrees with all at once).
jovTools::jovString longText(bool marked)
{
    QByteArray text("action=setdh*dh=Z");
    if (marked) {
        text += "*usequotes=true";
        for (int i = 0; i < 8; ++i)
            text += "*quotestring=" + QByteArray(4 + i, char('A' + i));
    }
    for (int i = 0; text.size() < (1 << 20); ++i)
        text += "*w" + QByteArray::number(i) + "=some words of a page";
    return jovTools::jovString(text);
}

void ReadLongMarkedText(benchmark::State &state)
{
    const jovTools::jovString text = longText(true);
    for (auto _ : state)
        benchmark::DoNotOptimize(jovTools::actionwords::read(text, true).arguments.size());
}
BENCHMARK(ReadLongMarkedText)->Unit(benchmark::kMillisecond);

// Two long marks that differ only at their ends: a reading that compared a
// mark at every byte would take the square of the text.
void ReadLongTwoLongMarks(benchmark::State &state)
{
    const int n = 1 << 20;
    const jovTools::jovString text(QByteArray("action=setdh*dh=Z*quotestring=") + QByteArray(n / 4, 'a')
                                   + "b*quotestring=Q*v=" + QByteArray(n / 2, 'a'));
    for (auto _ : state)
        benchmark::DoNotOptimize(jovTools::actionwords::read(text, true).arguments.size());
}
BENCHMARK(ReadLongTwoLongMarks)->Unit(benchmark::kMillisecond);

// Reference: the same text without the marks.
void ReadLongPlainText(benchmark::State &state)
{
    const jovTools::jovString text = longText(false);
    for (auto _ : state)
        benchmark::DoNotOptimize(jovTools::actionwords::read(text, true).arguments.size());
}
BENCHMARK(ReadLongPlainText)->Unit(benchmark::kMillisecond);

// A 4 MiB value, in a holder the lab wrote and in one a page wrote.
void setBigValues()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    const jovTools::jovString value(QByteArray(4 * 1024 * 1024, 'v'));
    jovTools::jovDataHolder::setDataHolderValue("BenchLabValue", value);
    const jovTools::pageaccess::PageScope page;
    jovTools::jovDataHolder::setDataHolderValue("BenchPageValue", value);
}

// Sets a holder from the value; `form` holds "%1" where the holder's name goes.
void setFromBigValue(benchmark::State &state, const char *form, const char *holder, bool queued)
{
    fixture();
    setBigValues();
    const jovTools::jovString text(QString::fromLatin1(form).arg(QLatin1String(holder)) + (queued ? "*queue=true" : ""));
    for (auto _ : state) {
        vornik::ActionManager::PerformAction(text, nullptr, false, vornik::ActionOrigin::Program);
        if (queued)
            vornik::ActionManager::FlushAllQueues();
    }
}

const char *const kPlainSet = "action=setdh*dh=BenchSet*value=$$_%1_$$";
// The value goes into the text of the loop's action, as a page's value goes
// into an action a listener, a combo action or a loop performs.
const char *const kLoopSet = "action=loop*loopmin=1*loopmax=1*loopaction=setdh*dh=BenchSet*value=$$_%1_$$";

void SetPageValue(benchmark::State &state) { setFromBigValue(state, kPlainSet, "BenchPageValue", false); }
BENCHMARK(SetPageValue)->Unit(benchmark::kMillisecond);
void SetLabValue(benchmark::State &state) { setFromBigValue(state, kPlainSet, "BenchLabValue", false); }
BENCHMARK(SetLabValue)->Unit(benchmark::kMillisecond);
void LoopSetPageValue(benchmark::State &state) { setFromBigValue(state, kLoopSet, "BenchPageValue", false); }
BENCHMARK(LoopSetPageValue)->Unit(benchmark::kMillisecond);
void LoopSetLabValue(benchmark::State &state) { setFromBigValue(state, kLoopSet, "BenchLabValue", false); }
BENCHMARK(LoopSetLabValue)->Unit(benchmark::kMillisecond);
void QueuedLoopSetPageValue(benchmark::State &state) { setFromBigValue(state, kLoopSet, "BenchPageValue", true); }
BENCHMARK(QueuedLoopSetPageValue)->Unit(benchmark::kMillisecond);
void QueuedLoopSetLabValue(benchmark::State &state) { setFromBigValue(state, kLoopSet, "BenchLabValue", true); }
BENCHMARK(QueuedLoopSetLabValue)->Unit(benchmark::kMillisecond);

// A loop of 100 passes over the lab's own value against the same over a
// page's: each kept once for its loop.
const char *const kLoop100Set = "action=loop*loopmin=1*loopmax=100*loopaction=setdh*dh=BenchSet*value=$$_%1_$$";

void Loop100SetPageValue(benchmark::State &state) { setFromBigValue(state, kLoop100Set, "BenchPageValue", false); }
BENCHMARK(Loop100SetPageValue)->Unit(benchmark::kMillisecond);
void Loop100SetLabValue(benchmark::State &state) { setFromBigValue(state, kLoop100Set, "BenchLabValue", false); }
BENCHMARK(Loop100SetLabValue)->Unit(benchmark::kMillisecond);
void QueuedLoop100SetPageValue(benchmark::State &state)
{
    setFromBigValue(state, kLoop100Set, "BenchPageValue", true);
}
BENCHMARK(QueuedLoop100SetPageValue)->Unit(benchmark::kMillisecond);
void QueuedLoop100SetLabValue(benchmark::State &state) { setFromBigValue(state, kLoop100Set, "BenchLabValue", true); }
BENCHMARK(QueuedLoop100SetLabValue)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    return benchratio::runWithRatios(argc, argv,
                                     {{"typical action / plain split", "PerformTypicalAction", "SplitWithQt"},
                                      {"idle tick / registry scan", "IdleTickFlush", "IdleTickReferenceScan"},
                                      {"long text with eight marks / without", "ReadLongMarkedText",
                                       "ReadLongPlainText"},
                                      {"long text with two long marks / without marks", "ReadLongTwoLongMarks",
                                       "ReadLongPlainText"},
                                      {"setdh of a page's 4 MiB value / the lab's", "SetPageValue", "SetLabValue"},
                                      {"the same through a loop", "LoopSetPageValue", "LoopSetLabValue"},
                                      {"the same through a queued loop", "QueuedLoopSetPageValue",
                                       "QueuedLoopSetLabValue"},
                                      {"a loop of 100 over the lab's 4 MiB value / over a page's",
                                       "Loop100SetLabValue", "Loop100SetPageValue"},
                                      {"the same queued", "QueuedLoop100SetLabValue",
                                       "QueuedLoop100SetPageValue"}});
}
