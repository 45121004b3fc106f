// The model object: its defaults and settings, the registry of live models,
// the step frame (failures, deferred notices, what a step may read) and the
// runs it creates, stores and restores.
#include "model/core/EngineAlert.h"
#include "model/core/EngineRegistration.h"
#include "model/core/Model.h"
#include "model/core/StepContext.h"
#include "model/core/ZylModelException.h"
#include "model/param/ScalarParameters.h"

#include "jovTools/calc/jovRandom.h"
#include "jovTools/events/Listener.h"
#include "jovTools/events/ListenerEvent.h"
#include "jovTools/values/jovDataHolder.h"
#include "jovTools/xml/jovXMLElement.h"

#include <QDir>
#include <QTemporaryDir>
#include <QFile>

#include <gtest/gtest.h>

#include "FileSizeLimit.h"

#include <ctime>
#include <functional>
#include <stdexcept>
#include <thread>

namespace model_object_test {

using namespace ZylModel;
using jovTools::jovString;

namespace {

// Filled by recordAlert and emptied at the start of each case in the failed-step test. It sits at
// namespace level because the handler is installed as a plain function pointer and cannot carry
// state of its own.
std::vector<std::pair<jovString, jovString>> gAlerts;
void recordAlert(const jovString &title, const jovString &message)
{
    gAlerts.emplace_back(title, message);
}

// Counts every notice whatever its event or payload. The counter is a plain int, so the tests read
// it only after the worker thread has been joined.
class CountingListener : public jovTools::Listener
{
public:
    void listen(ListenerEvent, void *) override { ++heard; }
    int heard = 0;
};

// A model whose step runs a scripted piece of work.
class ScriptedModel : public Model
{
public:
    std::function<void()> work;

protected:
    void stepModel() override
    {
        // The base step runs first, so an exception thrown by work arrives when the ordinary step
        // has already been carried out.
        Model::stepModel();
        // Calling an empty std::function would throw std::bad_function_call, which would turn a
        // model without a script into a failing step.
        if (work)
            work();
    }
};

// Runs one step the way the application does: marked busy on this thread,
// stepped on another.
void stepOnWorker(Model &model)
{
    // The flag goes up on the calling thread before the worker exists, so the model is already
    // marked busy when doStep starts.
    model.setIsProcessingStep(true);
    std::thread worker([&model] { model.doStep(); });
    // Joining before the return lets the caller read the model, and whatever work wrote, without
    // any locking.
    worker.join();
}

// Writes content up to its terminating zero as model.xml inside dir and returns the path. The name
// is fixed, so a second call with the same folder replaces the first file, and the path is good
// only while dir lives, because QTemporaryDir removes its folder when destroyed.
jovString writeModelFile(QTemporaryDir &dir, const char *content)
{
    const QString path = dir.path() + "/model.xml";
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(content);
    // Closing flushes the buffered text to disk, so the loader that opens the path next finds the
    // whole document.
    file.close();
    return jovString(path);
}

TEST(ModelObject, NewModelDefaultsAndTheRegistryOfLiveModels)
{
    auto *model = new Model;
    EXPECT_EQ(model->getModelName(), "ZylTumbal Model");
    EXPECT_EQ(model->getEdgeType(), ReflectingEdge);
    EXPECT_EQ(model->getIntegratorType(), jovTools::CashKarp);
    EXPECT_FLOAT_EQ(model->getMaxIntegratorTimestep(), 1.0f);
    EXPECT_EQ(model->getResetMode(), AllSitesReset);
    EXPECT_EQ(model->getSiteSimulationMode(), SimulateAllSites);
    EXPECT_EQ(model->getSelectedModelSite(), nullptr);
    EXPECT_EQ(model->getVisibleSimulationData(), nullptr);
    EXPECT_EQ(model->getTweakableSimulationData(), nullptr);
    EXPECT_EQ(model->getNumberOfModelSites(), 0);
    EXPECT_TRUE(model->getLastXMLLoadOk());
    EXPECT_FALSE(model->isProcessingStep());
    EXPECT_FALSE(model->getConstructingTree());
    EXPECT_FALSE(model->getModelNeedsReset());
    // The registry is asked through the VisibleModel base, and the conversion is made while the
    // object is still alive. The same pointer serves for both questions, so the only thing that
    // changes between true and false is the delete.
    VisibleModel *visible = model;
    EXPECT_TRUE(Model::modelExists(visible));
    delete model;
    EXPECT_FALSE(Model::modelExists(visible));
    EXPECT_FALSE(Model::modelExists(nullptr));
}

// Two models built within the same clock second must seed the generator alike, so the first number
// drawn after each construction is the same.
TEST(ModelObject, ConstructionReseedsTheGeneratorFromTheClock)
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        // Read before the first construction and compared again after the second draw. If the two
        // readings match, both constructors ran within one second and the draws can be compared.
        const std::time_t before = std::time(nullptr);
        Model first;
        const float a = jovRandom::random01();
        Model second;
        const float b = jovRandom::random01();
        if (std::time(nullptr) != before)
            continue; // crossed a second: try again
        // Exact float equality is right here: the same seed gives the same sequence, with no
        // rounding between the two draws.
        EXPECT_EQ(a, b);
        return;
    }
}

TEST(ModelObject, SettingsAndFolders)
{
    Model model;
    // A value outside the accepted edge types is refused with false and the earlier setting stays
    // in force.
    EXPECT_FALSE(model.setEdgeType(EdgeType(4)));
    EXPECT_EQ(model.getEdgeType(), ReflectingEdge);
    EXPECT_TRUE(model.setEdgeType(WraparoundEdge));
    EXPECT_EQ(model.getEdgeType(), WraparoundEdge);
    // Only the empty name is refused in this pair; a single blank counts as a name.
    EXPECT_FALSE(model.setModelName(""));
    EXPECT_TRUE(model.setModelName(" "));

    struct ResetCase
    {
        ResetMode mode;
        bool before;
        bool set;
        ResetMode after;
    };
    // Raising the reset flag from false to true turns ReloadSimDataReset into AllSitesReset. If
    // the flag was already up, or is being lowered, the mode stays, and SelectedSiteReset survives
    // the same false-to-true change.
    const ResetCase resets[] = {
        {ReloadSimDataReset, false, true, AllSitesReset},
        {ReloadSimDataReset, true, true, ReloadSimDataReset},
        {ReloadSimDataReset, true, false, ReloadSimDataReset},
        {SelectedSiteReset, false, true, SelectedSiteReset},
    };
    for (const ResetCase &c : resets) {
        // Lowers the flag left by the previous row, so each row starts from the same state.
        model.setModelNeedsReset(false);
        model.setResetMode(c.mode);
        model.setModelNeedsReset(c.before);
        // The mode is set again because the line before may have changed it. In the second row,
        // raising the flag from false has just turned ReloadSimDataReset into AllSitesReset, and
        // the row needs the reload mode with the flag already up.
        model.setResetMode(c.mode);
        EXPECT_TRUE(model.setModelNeedsReset(c.set));
        EXPECT_EQ(model.getResetMode(), c.after) << c.mode << c.before << c.set;
        EXPECT_EQ(model.getModelNeedsReset(), c.set);
    }

    // The lab folder is what stands before the last slash. "labs/pond/exp1" gives "labs/pond",
    // "exp1" has no slash and gives an empty folder, and "labs/pond/" loses only its closing
    // slash.
    const std::pair<const char *, const char *> dirs[] = {
        {"labs/pond/exp1", "labs/pond"}, {"exp1", ""}, {"labs/pond/", "labs/pond"}};
    for (const auto &d : dirs) {
        model.setExpDir(d.first);
        EXPECT_EQ(model.getLabDir(), d.second) << d.first;
    }
}

TEST(ModelObject, OperationsTheModelDoesNotProvideThrow)
{
    Model model;
    const std::vector<std::function<void()>> calls = {
        [&] { model.getStat("x"); }, [&] { model.addStat("x"); }, [&] { model.resetSelectedSite(nullptr); },
        [&] { model.loadModel(nullptr, "", nullptr); },
    };
    for (size_t i = 0; i < calls.size(); ++i) {
        try {
            calls[i]();
            // ADD_FAILURE records the failure without throwing or returning, so the remaining
            // calls are still tried.
            ADD_FAILURE() << "call " << i << " did not throw";
        } catch (const ZylModelException &e) {
            EXPECT_EQ(e.message, "Illegal call of interface method");
        }
    }
}

TEST(ModelObject, AFailedStepClearsTheFlagAndAlertsOnTheMainThread)
{
    setEngineAlertHandler(&recordAlert);
    struct Case
    {
        std::function<void()> work;
        const char *message;
    };
    // A ZylModelException passes its own text to the alert, while another standard exception is
    // reported as "Simulation error" and its text "bad" is not shown. A null message marks the
    // step that succeeds and must raise no alert.
    const Case cases[] = {
        {[] { throw ZylModelException("Error implementing environment"); }, "Error implementing environment"},
        {[] { throw std::runtime_error("bad"); }, "Simulation error"},
        {[] {}, nullptr},
    };
    for (const Case &c : cases) {
        gAlerts.clear();
        ScriptedModel model;
        model.createSimulationData(true);
        model.work = c.work;
        stepOnWorker(model);
        EXPECT_FALSE(model.isProcessingStep());
        EXPECT_TRUE(gAlerts.empty()); // nothing shown from the worker
        // The alert raised on the worker was held back; this call, made on the test's own thread,
        // hands it to the handler.
        model.broadcastCollectedEvents();
        if (c.message) {
            // ASSERT rather than EXPECT, because the next line indexes the first entry and must
            // not run on an empty list.
            ASSERT_EQ(gAlerts.size(), 1u);
            EXPECT_EQ(gAlerts[0].second, c.message);
        } else {
            EXPECT_TRUE(gAlerts.empty());
        }
        // The step count moves from 0 to 1 in the failing cases too, since the script throws only
        // after the base step.
        EXPECT_EQ(model.getGlobalTimestep(), 1); // the model can step again
        // The same script runs again, so in the first two cases this second step fails as well and
        // still has to count.
        stepOnWorker(model);
        EXPECT_EQ(model.getGlobalTimestep(), 2);
    }
    // The handler belongs to the whole program, so it is taken out again to keep later tests from
    // writing into gAlerts.
    setEngineAlertHandler(nullptr);
}

TEST(ModelObject, ParameterChangesDuringAStepAreAnnouncedOnTheMainThreadAfterIt)
{
    ScriptedModel model;
    model.createSimulationData(true);
    FloatParameter rate("Rate", 0.0f);
    auto *gone = new IntParameter("Gone", 0);
    CountingListener listener;
    rate.subscribeListener(&listener);
    gone->subscribeListener(&listener);
    model.work = [&] {
        rate.setFloat(0.5f);
        rate.setFloat(0.75f);
        gone->setInt(3);
    };
    // Three changes are made on the worker, two to rate and one to gone, and none may reach the
    // listener yet.
    stepOnWorker(model);
    EXPECT_EQ(listener.heard, 0);
    // The value itself changes at once during the step; only the announcement waits.
    EXPECT_FLOAT_EQ(rate.getFloat(), 0.75f);
    delete gone; // destroyed before the notices go out: its notice is dropped
    model.broadcastCollectedEvents();
    // Of three waiting notices the one for gone is dropped, which leaves two. Both changes to rate
    // are announced separately; merging them would give 1.
    EXPECT_EQ(listener.heard, 2);
    rate.setFloat(1.0f); // outside a step: at once
    EXPECT_EQ(listener.heard, 3);
}

TEST(ModelObject, AStepReadsDataHoldersFromTheSnapshotTakenBeforeIt)
{
    ScriptedModel model;
    model.createSimulationData(true);
    // The holder has to be watched before the step is marked as started, because a step sees only
    // watched names: the tag for Unwatched expands to nothing below.
    model.stepRecord().snapshot().watch("Rainfall", "");
    jovTools::jovDataHolder::setDataHolderValue("Rainfall", "3", "");
    registerEngine();
    jovString read;
    jovString expanded;
    jovString fromElement;
    model.work = [&] {
        read = readDataHolder("Rainfall", "");
        expanded = expandDataTags("rain $$_Rainfall_$$ mm, $$_Unwatched_$$.");
        fromElement = jovTools::jovXMLElement("Amount", "$$_Rainfall_$$").getValue(true);
    };
    // Written out instead of calling stepOnWorker so that the holder can change from 3 to 4
    // between marking the step and running it. The step must still read 3, which places the
    // snapshot at the marking and not at doStep.
    model.setIsProcessingStep(true);
    jovTools::jovDataHolder::setDataHolderValue("Rainfall", "4", "");
    std::thread worker([&] { model.doStep(); });
    worker.join();
    EXPECT_EQ(read, "3");
    EXPECT_EQ(expanded, "rain 3 mm, .");
    EXPECT_EQ(fromElement, "3");
    // Outside the step the same calls read the live holder, so the newer 4 appears.
    EXPECT_EQ(readDataHolder("Rainfall", ""), "4");
    EXPECT_EQ(jovTools::jovXMLElement("Amount", "$$_Rainfall_$$").getValue(true), "4");
}

TEST(ModelObject, RunsAreCreatedStoredRestoredAndLoaded)
{
    QTemporaryDir dir;
    Model model;
    std::vector<jovString> errors;
    ASSERT_TRUE(model.loadModel(writeModelFile(dir, "<ZylTumbalModel><ModelName>Pond</ModelName></ZylTumbalModel>"),
                                &errors));
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(model.getModelName(), "Pond");
    ASSERT_NE(model.getVisibleSimulationData(), nullptr);
    // Loading a model also creates a run for it, standing at step 0.
    EXPECT_EQ(model.getGlobalTimestep(), 0);

    model.setTimestep(4);
    EXPECT_TRUE(model.storeSimulationData("A", &errors));
    // A name already in use is refused and adds a message to errors; the run stored at step 4
    // stays as it was.
    EXPECT_FALSE(model.storeSimulationData("A", &errors));
    model.setTimestep(9);
    EXPECT_FALSE(model.loadStoredSimulationData("B", &errors));
    EXPECT_EQ(model.getGlobalTimestep(), 9);
    // Two rounds show that loading hands out a copy. The first round moves the running model to 7;
    // if that were the stored run itself, the second load would give 7 instead of 4.
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(model.loadStoredSimulationData("A", &errors));
        EXPECT_EQ(model.getGlobalTimestep(), 4);
        model.setTimestep(7);
    }
    EXPECT_EQ(model.getNumberOfStoredRuns(), 1);

    const jovString runFile = jovString(dir.path()) + "/run.dat";
    model.setTimestep(12);
    ASSERT_TRUE(model.getVisibleSimulationData()->saveSimulationData(runFile));
    // Moves the model away from 12, so reading 12 after the load can only come from the file.
    model.setTimestep(1);
    EXPECT_TRUE(model.loadSimulationData(runFile, &errors));
    EXPECT_EQ(model.getGlobalTimestep(), 12);
    EXPECT_EQ(model.getCurrentSimulationDataFile(), runFile);

    // A file that does not read leaves the running run and its file.
    model.setTimestep(13);
    EXPECT_FALSE(model.loadSimulationData(jovString(dir.path()) + "/missing.dat", &errors));
    EXPECT_EQ(model.getGlobalTimestep(), 13);
    EXPECT_EQ(model.getCurrentSimulationDataFile(), runFile);

    // The errors vector is never cleared in this test, so it holds one message for each of the
    // three refused calls, in the order they were made. Successful calls add nothing.
    const std::vector<jovString> expected = {
        "Error: Data name already exists for A",
        "Error: No simulation data object found found with name B",
        "Run file not found: " + jovString(dir.path()) + "/missing.dat",
    };
    EXPECT_EQ(errors, expected);

    // A damaged run file is refused and leaves the running run.
    QFile damaged(dir.path() + "/damaged.dat");
    damaged.open(QIODevice::WriteOnly);
    // The length is given because the text contains a zero byte: 10 characters, the zero and 7
    // more make 18. Without it the write would stop after the first 10.
    damaged.write("ZylRunData\0garbage", 18);
    damaged.close();
    model.setTimestep(5);
    EXPECT_FALSE(model.loadSimulationData(jovString(dir.path()) + "/damaged.dat", &errors));
    EXPECT_EQ(model.getGlobalTimestep(), 5);
}

TEST(ModelObject, ARunFileIsReplacedWholeOrNotAtAll)
{
    // Fifty fish make a run file small enough to wait in the file's buffer:
    // a full disk refuses it only when it is flushed.
    QTemporaryDir dir;
    registerEngine();
    Model model;
    std::vector<jovString> errors;
    ASSERT_TRUE(model.loadModel(
        writeModelFile(dir,
                       "<ZylTumbalModel><ModelName>Pond</ModelName><Site><SiteName>Pond</SiteName><SiteRect>"
                       "<MinPoint><X>0</X><Y>0</Y></MinPoint><MaxPoint><X>10</X><Y>10</Y></MaxPoint></SiteRect>"
                       "<CellSize>1</CellSize></Site><Species><SpeciesName>Fish</SpeciesName><InitializationRule>"
                       "<ImmigrationRule><MixMatch>true</MixMatch><RuleName>Stock</RuleName><Number><NumberName>"
                       "Fixed Number</NumberName><Parameter><ParameterName>Number of immigrants</ParameterName>"
                       "<ParameterValue>50</ParameterValue></Parameter></Number><Placer><PlacerName>Random Placement"
                       "</PlacerName></Placer><SiteName>Pond</SiteName></ImmigrationRule></InitializationRule>"
                       "</Species></ZylTumbalModel>"),
        &errors));
    const QString runFile = dir.path() + "/run.dat";
    model.setTimestep(12);
    ASSERT_TRUE(model.getVisibleSimulationData()->saveSimulationData(jovString(runFile)));
    QFile written(runFile);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray saved = written.readAll();
    written.close();
    // The size must exceed the 1024-byte limit set below, or the second save would succeed, and
    // stay under 16 KB so that the data still waits in the buffer as described above.
    ASSERT_GT(saved.size(), 1024);
    ASSERT_LT(saved.size(), 16 * 1024);
    // Hidden files are listed too, so a leftover temporary file with a dot name would also be
    // noticed.
    const QStringList files = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);

    // The second save would carry step 30, so loading the file afterwards tells the old run (12)
    // from a replaced one.
    model.setTimestep(30);
    // Starts as true so that the check below passes only if the save itself reported false.
    bool again = true;
    {
        // The inner block ends the life of this object before the file is read back and loaded.
        FileSizeLimit full(1024);
        if (!full.active())
            GTEST_SKIP() << "the size of written files cannot be limited here";
        again = model.getVisibleSimulationData()->saveSimulationData(jovString(runFile));
    }
    EXPECT_FALSE(again) << "a failed save says so";
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), saved) << "the old run is kept whole";
    written.close();
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), files) << "no temporary file is left";
    EXPECT_TRUE(model.loadSimulationData(jovString(runFile), &errors));
    EXPECT_EQ(model.getGlobalTimestep(), 12);

    // A folder that is not there takes no run.
    EXPECT_FALSE(model.getVisibleSimulationData()->saveSimulationData(jovString(dir.path() + "/none/run.dat")));
}

} // namespace

} // namespace model_object_test
