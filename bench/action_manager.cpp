// The action manager on its hot paths: the 1 ms tick with nothing pending, and
// performing a typical action string, each against a reference in the same run.
#include "action/Action.h"
#include "action/ActionManager.h"
#include "action/ActionPerformer.h"
#include "action/ActionQueue.h"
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

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
