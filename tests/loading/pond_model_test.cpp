// The demo lab's pond model run by the real application object: it loads
// without messages, its populations stay within sensible bounds over a
// hundred steps driven by actions, its controls reach its values, and a run
// reseeded with the same seed repeats itself.
#include "LoadingTestSupport.h"
#include "TestSupport.h"
#include "action/ActionManager.h"
#include "app/lab/LabLoading.h"
#include "app/models/ModelCommands.h"
#include "app/runtime/AppServices.h"
#include "app/runtime/VornikApp.h"
#include "jovTools/calc/jovRandom.h"
#include "jovTools/events/WaitingWork.h"
#include "jovTools/files/jovFileUtils.h"
#include "jovTools/values/jovDataHolder.h"
#include "jovTools/values/jovValue.h"
#include "model/core/EngineRegistration.h"
#include "model/core/Individual.h"
#include "model/core/Model.h"
#include "model/core/SimulationDataInterfaces.h"
#include "model/core/SimulationSite.h"
#include "model/core/Species.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <functional>
#include <list>
#include <utility>
#include <vector>

using jovTools::jovString;

namespace {

bool pondPumpUntil(const std::function<bool()> &condition, int timeoutMs = 20000)
{
    return testsupport::pumpUntil(condition, timeoutMs);
}

int pondPerform(const std::string &text)
{
    return vornik::ActionManager::PerformAction(jovString(text.c_str()), nullptr, false, vornik::ActionOrigin::Program);
}

int pondPopulation(ZylModel::VisibleModel *model, const char *speciesName)
{
    ZylModel::VisibleSimulationData *data = model->getVisibleSimulationData();
    ZylModel::SimulationSite *site = data ? data->getSimulationSite("Pond") : nullptr;
    ZylModel::Species *species = model->getSpecies(speciesName);
    if (!site || !species)
        return -1;
    std::list<ZylModel::Individual *> *individuals = site->getIndividuals(species);
    return individuals ? int(individuals->size()) : 0;
}

using PondCounts = std::vector<std::pair<int, int>>;

// Steps the model through actions, ten steps at a time, and records both
// populations after each batch.
PondCounts pondRunHundredSteps(ZylModel::VisibleModel *model)
{
    PondCounts counts;
    const int start = model->getGlobalTimestep();
    for (int batch = 1; batch <= 10; ++batch) {
        EXPECT_EQ(pondPerform("action=runsimulation*model=pond*mode=step*stepcount=10"), 0);
        const int target = start + 10 * batch;
        // Whether a step runs is asked first, under the model's lock: once
        // none does, the worker's last write of the timestep is seen, and no
        // step starts while this thread reads it.
        EXPECT_TRUE(pondPumpUntil([&] { return !model->isProcessingStep() && model->getGlobalTimestep() >= target; }))
            << "stuck at step " << (model->isProcessingStep() ? -1 : model->getGlobalTimestep());
        counts.emplace_back(pondPopulation(model, "Duckweed"), pondPopulation(model, "Snail"));
    }
    return counts;
}

float pondFloatValue(ZylModel::VisibleModel *model, const char *id)
{
    float value = -1.0f;
    jovTools::jovValue *parameter = model->getValueForId(id);
    if (parameter)
        parameter->getValue(&value, "float", 0);
    return value;
}

} // namespace

TEST(PondModel, TheModelFileLoadsWithoutMessages)
{
    ZylModel::registerEngine();
    ZylModel::Model model;
    std::vector<jovString> errors;
    EXPECT_TRUE(model.loadModel(loadingtest::sourceBaseDir() + "/labs/duckweed_pond/model.xml", &errors));
    for (const jovString &error : errors)
        ADD_FAILURE() << loadingtest::str(error);
    EXPECT_EQ(model.getNumberOfSpecies(), 2);
    EXPECT_EQ(pondPopulation(&model, "Duckweed"), 40);
    EXPECT_EQ(pondPopulation(&model, "Snail"), 6);
}

// Two pond models given the same seed before they load and set up their run
// step alike, even when the first run left a normal deviate waiting.
TEST(PondModel, ModelsSeededAlikeBeforeLoadingRunAlike)
{
    ZylModel::registerEngine();
    PondCounts runs[2];
    for (PondCounts &run : runs) {
        ZylModel::Model model;
        jovRandom::initRandSeed(77);
        std::vector<jovString> errors;
        ASSERT_TRUE(model.loadModel(loadingtest::sourceBaseDir() + "/labs/duckweed_pond/model.xml", &errors));
        for (int step = 0; step < 100; ++step) {
            model.setIsProcessingStep(true);
            model.doStep();
            model.setIsProcessingStep(false);
            if (step % 10 == 9)
                run.emplace_back(pondPopulation(&model, "Duckweed"), pondPopulation(&model, "Snail"));
        }
    }
    EXPECT_EQ(runs[1], runs[0]);
}

// Loads the lab with the application object and gives it to the check.
void pondRunLab(const std::function<void(ZylModel::VisibleModel *)> &check)
{
    loadingtest::resetLoadingState();
    vornik::appServices() = vornik::AppServices();
    jovTools::jovProperty::sPropertyExtension = "UNSET";
    QTemporaryDir base;
    ASSERT_TRUE(base.isValid());
    const jovString baseDir(base.path().toUtf8());
    ASSERT_TRUE(jovTools::jovFileUtils::copyDirectory(loadingtest::sourceBaseDir() + "/labs", baseDir + "/labs", true));
    QDir().mkpath(base.path() + "/bin");

    // As the program's entry does before the application object exists.
    ZylModel::registerEngine();
    vornik::registerModelCommands();
    vornik::installLabLoading();
    QByteArray program = (base.path() + "/bin/vornik").toUtf8();
    char *argv[] = {program.data(), nullptr};
    int argc = 1;
    testing::internal::CaptureStdout();
    {
        vornik::VornikApp app(argc, argv);
        app.initialize();
        ZylModel::VisibleModel *model = app.getModel("pond");
        EXPECT_NE(model, nullptr);
        if (!model)
            return;
        vornik::ActionManager::FlushAllQueues();
        check(model);
    }
    testing::internal::GetCapturedStdout();
    vornik::appServices() = vornik::AppServices();
    loadingtest::resetLoadingState();
}

TEST(PondModel, TheLabsModelStepsWithinBoundsAndItsControlsReachItsValues)
{
    pondRunLab([](ZylModel::VisibleModel *model) {
        ASSERT_EQ(pondPopulation(model, "Duckweed"), 40);
        ASSERT_EQ(pondPopulation(model, "Snail"), 6);
        // A seeded run, so the bounds below are checked on the same run
        // every time rather than on whatever the clock gave.
        jovRandom::initRandSeed(31);
        EXPECT_EQ(pondPerform("action=runsimulation*model=pond*mode=reset"), 0);
        const PondCounts counts = pondRunHundredSteps(model);
        ASSERT_EQ(model->getGlobalTimestep(), 100);
        for (const auto &count : counts) {
            // The pond never holds more fronds than its room allows (a frond
            // buds only while fewer than six others float within 1 of it, so
            // the 400 square units of water hold about 1500 at most); the
            // pond holds at most ten snails.
            EXPECT_GE(count.first, 1);
            EXPECT_LE(count.first, 2000);
            EXPECT_GE(count.second, 0);
            EXPECT_LE(count.second, 10);
        }
        EXPECT_GT(counts.back().first, 40) << "the duckweed should spread";

        EXPECT_EQ(pondPerform("action=runsimulation*model=pond*mode=reset"), 0);
        EXPECT_EQ(model->getGlobalTimestep(), 0);
        EXPECT_EQ(pondPopulation(model, "Duckweed"), 40);
        EXPECT_EQ(pondPopulation(model, "Snail"), 6);

        EXPECT_EQ(pondPerform("action=setparameter*model=pond*parameterid=DuckweedGrowth*value=0.3"), 0);
        EXPECT_FLOAT_EQ(pondFloatValue(model, "DuckweedGrowth"), 0.3f);
        EXPECT_EQ(pondPerform("action=comboaction*id=PondSettings*growth=0.05*appetite=2"), 0);
        vornik::ActionManager::FlushAllQueues();
        EXPECT_FLOAT_EQ(pondFloatValue(model, "DuckweedGrowth"), 0.05f);
        EXPECT_FLOAT_EQ(pondFloatValue(model, "FrondEnergy"), 2.0f);
    });
}

// A page that fills what may wait with queued values of its own leaves the
// start lab's work room: the lab's Grow, a queued and a timed action of the
// lab run. A page's value waiting in its action counts once: of forty 8 MiB
// values 31 fit in what pages may have waiting, the rest are refused, told
// once.
TEST(PondModel, APageFillingWhatWaitsLeavesTheStartLabsWorkRoom)
{
    pondRunLab([](ZylModel::VisibleModel *model) {
        namespace waiting = jovTools::waitingwork;
        using vornik::ActionManager;
        using vornik::ActionOrigin;
        const long long pagesBefore = waiting::held(waiting::Share::Page);
        const jovString value(QByteArray(8 * 1024 * 1024, 'p'));
        int queued = 0;
        testing::internal::CaptureStderr();
        for (int i = 0; i < 40; ++i) {
            const jovString text = jovString("action=setdh*dh=PgBig") + jovString::stringFromInt(i)
                                   + "*model=pond*timestep=99999*value=" + value;
            if (ActionManager::PerformAction(text, nullptr, false, ActionOrigin::Page) == ActionManager::Queued)
                ++queued;
        }
        const std::string told = testing::internal::GetCapturedStderr();
        EXPECT_EQ(queued, 31);
        const std::string refusal = "Action refused (page): setdh: what pages set going";
        EXPECT_EQ(told.find(refusal), told.rfind(refusal)) << told;
        EXPECT_NE(told.find(refusal), std::string::npos) << told;

        // The student's Grow (the lab's button), then a queued and a timed action of the lab.
        const int day = model->getGlobalTimestep();
        EXPECT_EQ(ActionManager::PerformAction("action=comboaction*id=GrowPond*days=7", nullptr, false,
                                               ActionOrigin::View),
                  ActionManager::Performed);
        EXPECT_TRUE(pondPumpUntil([&] { return !model->isProcessingStep() && model->getGlobalTimestep() >= day + 7; }))
            << "the pond stayed at day " << model->getGlobalTimestep();
        EXPECT_EQ(ActionManager::PerformAction("action=setdh*dh=AaLabQueued*value=q*queue=true", nullptr, false,
                                               ActionOrigin::View),
                  ActionManager::Held);
        EXPECT_EQ(ActionManager::PerformAction(jovString("action=setdh*dh=AaLabTimed*value=t*model=pond*timestep=")
                                                   + jovString::stringFromInt(day + 8),
                                               nullptr, false, ActionOrigin::Program),
                  ActionManager::Queued);
        EXPECT_EQ(pondPerform("action=runsimulation*model=pond*mode=step*stepcount=1"), 0);
        auto holder = [](const char *id) { return jovTools::jovDataHolder::getDataHolderValue(id, jovString()); };
        EXPECT_TRUE(pondPumpUntil([&] { return holder("AaLabQueued") == "q" && holder("AaLabTimed") == "t"; }));

        ActionManager::ClearTimestepActionsInAllQueues();
        EXPECT_EQ(waiting::held(waiting::Share::Page), pagesBefore);
    });
}

// Kept off until a seeded engine run repeats (see above).
// Setting a run up draws (the acting order, the species order), so the seed
// goes in before the reset that sets the run up: a loaded lab, reseeded and
// reset, then reseeded and reset again, repeats its counts.
TEST(PondModel, ARunReseededAndResetRepeatsItsCounts)
{
    pondRunLab([](ZylModel::VisibleModel *model) {
        jovRandom::initRandSeed(2024);
        EXPECT_EQ(pondPerform("action=runsimulation*model=pond*mode=reset"), 0);
        const PondCounts first = pondRunHundredSteps(model);
        jovRandom::initRandSeed(2024);
        EXPECT_EQ(pondPerform("action=runsimulation*model=pond*mode=reset"), 0);
        EXPECT_EQ(pondRunHundredSteps(model), first);
    });
}


// A species removed from a loaded model leaves nothing behind that a reset
// would still reach.
TEST(PondModel, RemovingASpeciesThenResettingRunsTheOtherSpecies)
{
    ZylModel::registerEngine();
    ZylModel::Model model;
    std::vector<jovString> errors;
    ASSERT_TRUE(model.loadModel(loadingtest::sourceBaseDir() + "/labs/duckweed_pond/model.xml", &errors));
    ASSERT_TRUE(model.removeSpecies("Snail"));
    model.reset();
    EXPECT_EQ(pondPopulation(&model, "Duckweed"), 40);
    EXPECT_EQ(pondPopulation(&model, "Snail"), -1);
    model.setIsProcessingStep(true);
    model.doStep();
    model.setIsProcessingStep(false);
    EXPECT_GT(pondPopulation(&model, "Duckweed"), 0);
}
