// The instrumentation log on the action manager's path: 100,000 recorded
// actions with the log on, against the same actions with recording switched
// off, in the same run; and one block built from 100,000 logged events.
#include "action/Action.h"
#include "action/ActionHost.h"
#include "action/ActionManager.h"
#include "action/ActionPerformer.h"
#include "action/ActionQueue.h"
#include "app/runtime/AppServices.h"
#include "jovTools/values/jovProperty.h"
#include "jovTools/xml/jovXMLElement.h"
#include "model/core/VisibleModel.h"
#include "online/instrumentation/EventLog.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <ctime>
#include <memory>

namespace {

constexpr int kActions = 100000;
const char *const kAction = "action=setparameter*model=pond*id=GrowthRate*value=0.25*record=true";

// Hands recorded actions to the log as the application object does.
class BenchHost : public vornik::ActionHost
{
public:
    ZylModel::VisibleModel *getModel(const jovTools::jovString &id) override
    {
        return id == "pond" ? model : nullptr;
    }
    void resetTimeout() override {}
    void stopSimulation(ZylModel::VisibleModel *) override {}
    bool inDevMode() const override { return false; }
    jovTools::jovString getBaseDir() const override { return jovTools::jovString(); }
    jovTools::jovString getSaveDir() const override { return jovTools::jovString(); }
    jovTools::jovString getTempDir() const override { return jovTools::jovString(); }
    void recordAction(vornik::Action *action) override
    {
        if (vornik::appServices().logActionEvent)
            vornik::appServices().logActionEvent(action);
    }
    ZylModel::VisibleModel *model = nullptr;
};

struct Fixture
{
    Fixture()
    {
        vornik::installInstrumentationLog();
        model = std::make_unique<ZylModel::VisibleModel>();
        model->setModelName("pond");
        host.model = model.get();
        vornik::ActionManager::setHost(&host);
        vornik::ActionManager *manager = vornik::ActionManager::Init();
        vornik::ActionManager::AddActionQueue(new vornik::ActionQueue(model.get(), model.get()));
        manager->getPerformerForName("setparameter")->registerHandler("setparameter", [](vornik::Action *) {
            return 0;
        });
    }
    BenchHost host;
    std::unique_ptr<ZylModel::VisibleModel> model;
};

Fixture &fixture()
{
    static Fixture f;
    return f;
}

// The thread's processor time in seconds: other programs on the machine do
// not count.
double threadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// Performs the actions in chunks, recorded and not recorded in turn, so that
// both runs meet the same conditions of the machine; adds up the time of each.
void performInTurn(double *recordedSeconds, double *offSeconds)
{
    constexpr int kChunk = 5000;
    const jovTools::jovString text(kAction);
    jovTools::jovEventLogger::clear("bench");
    int failed = 0;
    for (int done = 0; done < kActions; done += kChunk) {
        for (const bool recording : {true, false}) {
            // Switched off by the second of the two properties, so that the
            // manager makes the same checks in both runs.
            jovTools::jovProperty::setPropertyValue("disable.instrumentation", recording ? "" : "true");
            const double start = threadSeconds();
            for (int i = 0; i < kChunk; ++i)
                failed += vornik::ActionManager::PerformAction(text, nullptr, false, vornik::ActionOrigin::Program) == 0 ? 0 : 1;
            *(recording ? recordedSeconds : offSeconds) += threadSeconds() - start;
        }
    }
    jovTools::jovProperty::setPropertyValue("disable.instrumentation", "");
    if (failed != 0 || jovTools::jovEventLogger::eventCount() != size_t(kActions))
        std::fprintf(stderr, "actions not performed or not logged\n");
    jovTools::jovEventLogger::clear(jovTools::jovString());
}

double sRecordedSeconds = 0.0;
double sOffSeconds = 0.0;

// Each iteration: 100,000 actions recorded and 100,000 not, in turn.
void BM_ActionsRecordedAndNot(benchmark::State &state)
{
    fixture();
    sRecordedSeconds = 0.0;
    sOffSeconds = 0.0;
    for (auto _ : state)
        performInTurn(&sRecordedSeconds, &sOffSeconds);
    state.counters["recorded_ms"] = sRecordedSeconds * 1000.0 / double(state.iterations());
    state.counters["off_ms"] = sOffSeconds * 1000.0 / double(state.iterations());
}

void BM_BlockOf100000Events(benchmark::State &state)
{
    fixture();
    jovTools::jovEventLogger::clear("bench");
    std::unique_ptr<vornik::Action> action(vornik::Action::actionFromUrl(kAction));
    for (int i = 0; i < kActions; ++i)
        jovTools::jovEventLogger::logEvent(action.get());
    for (auto _ : state) {
        std::unique_ptr<jovTools::jovXMLElement> block(vornik::EventLogger::createEventDataBlockElement(0));
        benchmark::DoNotOptimize(block.get());
        if (!block || block->getAllChildren().size() != size_t(kActions))
            state.SkipWithError("block incomplete");
    }
    jovTools::jovEventLogger::clear(jovTools::jovString());
}

BENCHMARK(BM_ActionsRecordedAndNot)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_BlockOf100000Events)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (sOffSeconds > 0.0)
        std::printf("ratio recorded/unrecorded actions: %.2f (target at most 1.3)\n", sRecordedSeconds / sOffSeconds);
    return 0;
}
