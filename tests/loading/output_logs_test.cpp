// A lab's output logs as the program loads them: the application object
// brings up the demo lab with one more interface file holding an
// "OutputLog", through the loader and the parts the program's entry
// installs. The log is made again at every load, its columns hold the
// model's values (a site trait, a trait of every snail), its actions reach
// it, and a log the program cannot use, or an action naming no log, is said.
#include "LoadingTestSupport.h"
#include "AuthoringGuide.h"
#include "FileSizeLimit.h"
#include "TestSupport.h"
#include "action/ActionManager.h"
#include "app/lab/LabLoading.h"
#include "app/models/ModelCommands.h"
#include "app/models/ModelState.h"
#include "app/runtime/AppServices.h"
#include "app/runtime/ApplicationCommands.h"
#include "app/runtime/VornikApp.h"
#include "data/DataCommands.h"
#include "data/TableDataFormatter.h"
#include "jovTools/base/jovPrompt.h"
#include "jovTools/files/jovFileUtils.h"
#include "model/core/Individual.h"
#include "model/core/SimulationDataInterfaces.h"
#include "model/core/SimulationSite.h"
#include "model/core/Species.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gmock/gmock.h>

#include <unistd.h>

#include <functional>
#include <list>
#include <memory>
#include <string>
#include <vector>

using jovTools::jovString;
using loadingtest::str;
using testing::HasSubstr;

namespace {

int logPerform(const std::string &text)
{
    return vornik::ActionManager::PerformAction(jovString(text.c_str()), nullptr, false, vornik::ActionOrigin::Program);
}

std::string readText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
}

// The one file in the folder whose name starts with the stem.
QString onlyFileStartingWith(const QString &folder, const QString &stem)
{
    const QStringList names = QDir(folder).entryList({stem + "*"}, QDir::Files);
    return names.size() == 1 ? folder + "/" + names.front() : QString();
}

// Alerts, recorded instead of shown.
class AlertRecorder : public jovTools::jovPromptSink
{
public:
    bool showAlert(const jovString &title, const jovString &text) override
    {
        alerts.push_back(str(title) + str(text));
        // An alert waits for the student while the program runs on (its
        // timers, the queued actions and the updates they bring).
        if (waitsForStudent) {
            QDeadlineTimer shown(150);
            while (!shown.hasExpired())
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        return true;
    }
    bool askYesNo(const jovString &, const jovString &, bool, bool *yes) override
    {
        *yes = false;
        return true;
    }
    std::vector<std::string> alerts;
    bool waitsForStudent = false;
};

// The demo lab copied into a base folder, its pond given a site trait
// ("Depth") and the lab one more interface file, "logs.xml", whose root
// holds what the test gives.
class OutputLogLab : public ::testing::Test
{
protected:
    void SetUp() override
    {
        loadingtest::resetLoadingState();
        vornik::appServices() = vornik::AppServices();
        jovTools::jovProperty::sPropertyExtension = "UNSET";
        ASSERT_TRUE(base.isValid());
        baseDir = jovString(base.path().toUtf8());
        ASSERT_TRUE(
            jovTools::jovFileUtils::copyDirectory(loadingtest::sourceBaseDir() + "/labs", baseDir + "/labs", true));
        QDir().mkpath(base.path() + "/bin");
        labDir = base.path() + "/labs/duckweed_pond";
        logDir = base.path() + "/logs";
        QDir().mkpath(logDir);
        ASSERT_TRUE(replaceIn(labDir + "/model.xml", "\t</Site>",
                              "\t\t<Trait><TraitName>Depth</TraitName><QuantitativeTrait><DefaultValue>1.5</DefaultValue>"
                              "</QuantitativeTrait></Trait>\n\t</Site>"));
        ASSERT_TRUE(replaceIn(labDir + "/interface_files.xml", "</InterfaceFiles>",
                              "\t<InterfaceFile>LAB_NAME/logs.xml</InterfaceFile>\n</InterfaceFiles>"));
        jovTools::jovPrompt::setSink(&prompt);
        // The window program's performers (its "updatedosteppers" among them).
        hadGui = jovGlobals::gHasGui;
        jovGlobals::gHasGui = true;
    }

    void TearDown() override
    {
        vornik::TableDataFormatter::clearTableDataFormatters();
        app.reset();
        jovGlobals::gHasGui = hadGui;
        jovTools::jovPrompt::setSink(nullptr);
        vornik::appServices() = vornik::AppServices();
        loadingtest::resetLoadingState();
    }

    static bool replaceIn(const QString &path, const QByteArray &from, const QByteArray &to)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return false;
        QByteArray text = file.readAll();
        file.close();
        const int at = text.indexOf(from);
        if (at < 0)
            return false;
        text.replace(at, from.size(), to);
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text) == text.size();
    }

    void writeLogs(const std::string &inside)
    {
        loadingtest::writeFile(labDir + "/logs.xml", "<Interface>\n" + inside + "</Interface>\n");
    }

    // The pond's output log: the timestep, the pond's depth and every
    // snail's energy, written to logs/pond.txt.
    std::string pondLog() const
    {
        return "<OutputLog><Id>PondLog</Id><Model>pond</Model><OutputFile>" + logDir.toStdString()
               + "/pond.txt</OutputFile><DataSources><Timestep/>"
                 "<SiteTrait><Site>Pond</Site><Trait>Depth</Trait></SiteTrait>"
                 "<IndividualTrait><Site>Pond</Site><Species>Snail</Species><Trait>Energy</Trait></IndividualTrait>"
                 "</DataSources></OutputLog>\n";
    }

    // Starts the program's application object, as the program's entry
    // installs it, on the lab; the held actions of the load have run.
    void start(bool devMode = false)
    {
        vornik::registerDataCommands();
        vornik::registerApplicationCommands();
        vornik::registerModelCommands();
        vornik::installLabLoading();
        if (devMode) {
            ASSERT_TRUE(replaceIn(base.path() + "/labs/jovProps.xml", "<name>dev.mode</name>\n\t\t<value>false</value>",
                                  "<name>dev.mode</name>\n\t\t<value>true</value>"));
        }
        program = (base.path() + "/bin/vornik").toUtf8();
        argv[0] = program.data();
        testing::internal::CaptureStdout();
        app = std::make_unique<vornik::VornikApp>(argc, argv);
        app->initialize();
        vornik::ActionManager::FlushAllQueues();
        testing::internal::GetCapturedStdout();
    }

    QString logFile() const { return onlyFileStartingWith(logDir, "pond-"); }

    // One step of the model, waited for; the steppers have updated.
    void stepOnce(ZylModel::VisibleModel *model)
    {
        const int before = model->getGlobalTimestep();
        ASSERT_EQ(logPerform("action=runsimulation*model=pond*mode=step"), 0);
        ASSERT_TRUE(testsupport::pumpUntil([&] {
            return model->getGlobalTimestep() > before && app->getModelState(model) == vornik::ModelState::Idle
                   && !model->isProcessingStep();
        })) << "the step did not end";
        vornik::ActionManager::FlushAllQueues();
    }

    // The log's own file name (its stamp is the load's).
    static QString fileOfLog(const char *id)
    {
        auto *log = dynamic_cast<vornik::TableDataFormatter *>(jovTools::jovDataFormatter::getDataFormatter(id));
        return log ? log->getOutputFileName().toQString() : QString();
    }

    QTemporaryDir base;
    jovString baseDir;
    QString labDir;
    QString logDir;
    AlertRecorder prompt;
    bool hadGui = false;
    QByteArray program;
    char *argv[2] = {nullptr, nullptr};
    int argc = 1;
    std::unique_ptr<vornik::VornikApp> app;
};

// Every snail's energy on the pond, as the engine writes it (four
// significant figures, the columns' own).
std::vector<std::string> snailEnergies(ZylModel::VisibleModel *model)
{
    std::vector<std::string> values;
    ZylModel::VisibleSimulationData *data = model->getVisibleSimulationData();
    ZylModel::SimulationSite *site = data ? data->getSimulationSite("Pond") : nullptr;
    std::list<ZylModel::Individual *> *snails = site ? site->getIndividuals(model->getSpecies("Snail")) : nullptr;
    for (ZylModel::Individual *snail : snails ? *snails : std::list<ZylModel::Individual *>())
        values.push_back(str(snail->getTraitValueAsString("Energy", 4)));
    return values;
}

// The pond log's row of the model as it is now: its day, the depth given,
// every snail's energy.
std::string pondRow(ZylModel::VisibleModel *model, const std::string &depth)
{
    std::string row = std::to_string(model->getGlobalTimestep()) + "\t" + depth + "\t";
    for (const std::string &energy : snailEnergies(model))
        row += energy + "\t";
    return row + "\n";
}

TEST_F(OutputLogLab, TheLabsOutputLogWritesTheModelsSiteAndIndividualValues)
{
    // The load's own actions write a line into the log, then the log.
    writeLogs(pondLog() + "\t<jovAction>action=addlogmessage*id=PondLog*message=hello</jovAction>\n"
                          "\t<jovAction>action=writeoutputlog*id=PondLog</jovAction>\n");
    testing::internal::CaptureStderr();
    start();
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_THAT(errors, testing::Not(HasSubstr("not defined"))) << "the pond and its snails are the model's";
    EXPECT_TRUE(prompt.alerts.empty()) << prompt.alerts.front();
    ZylModel::VisibleModel *pond = app->getModel("pond");
    ASSERT_NE(pond, nullptr);

    const QString file = logFile();
    ASSERT_FALSE(file.isEmpty()) << "the log was written into " << logDir.toStdString();
    EXPECT_EQ(readText(file), "Timestep\tDepth\tEnergy\t\nhello\t\n");

    // The load ends by updating the steppers: the log took the first day's
    // row, with the pond's depth and the energy of each of its six snails.
    const std::vector<std::string> energies = snailEnergies(pond);
    ASSERT_EQ(energies.size(), 6u);
    std::string row = "0\t1.50\t";
    for (const std::string &energy : energies)
        row += energy + "\t";
    EXPECT_EQ(logPerform("action=writeoutputlog*id=PondLog"), 0);
    EXPECT_EQ(readText(file), "Timestep\tDepth\tEnergy\t\nhello\t\n" + row + "\n");

    // A step later the snails have lived a day: the new row holds what the
    // model holds now.
    stepOnce(pond);
    ASSERT_EQ(pond->getGlobalTimestep(), 1);
    const std::string before = readText(file);
    EXPECT_EQ(logPerform("action=writeoutputlog*id=PondLog"), 0);
    EXPECT_EQ(readText(file), before + pondRow(pond, "1.50"));
}

TEST_F(OutputLogLab, EachLoadMakesTheLabsLogsAnewAndTheirActionsReachThem)
{
    writeLogs(pondLog()
              + "<DataFormatter><Id>NoteLog</Id><OutputFile>" + logDir.toStdString()
              + "/notes.txt</OutputFile></DataFormatter>\n");
    start();
    ASSERT_EQ(vornik::TableDataFormatter::getTableDataFormatters().size(), 2u);
    vornik::TableDataFormatter *first = vornik::TableDataFormatter::getTableDataFormatters().front();
    EXPECT_EQ(str(first->getFormatterId()), "PondLog");
    EXPECT_EQ(str(vornik::TableDataFormatter::getTableDataFormatters().back()->getFormatterId()), "NoteLog");

    // Loading the lab again replaces the logs; the old ones are gone.
    std::shared_ptr<const bool> firstAlive = first->aliveFlag();
    vornik::appServices().loadLabAtPath(jovString(labDir.toUtf8()), "Section_0", false);
    vornik::ActionManager::FlushAllQueues();
    EXPECT_FALSE(*firstAlive);
    ASSERT_EQ(vornik::TableDataFormatter::getTableDataFormatters().size(), 2u);
    EXPECT_EQ(jovTools::jovDataFormatter::getDataFormatter("PondLog"),
              vornik::TableDataFormatter::getTableDataFormatters().front());

    // The log actions reach the data formatter of the lab.
    EXPECT_EQ(logPerform("action=addlogmessage*id=NoteLog*message=first"), 0);
    EXPECT_EQ(logPerform("action=enableoutputlog*id=NoteLog*enabled=false"), 0);
    EXPECT_EQ(logPerform("action=writeoutputlog*id=NoteLog"), 0);
    EXPECT_TRUE(onlyFileStartingWith(logDir, "notes-").isEmpty()) << "a disabled log writes nothing";
    EXPECT_EQ(logPerform("action=enableoutputlog*id=NoteLog"), 0);
    EXPECT_EQ(logPerform("action=clearoutputlog*id=NoteLog"), 0);
    EXPECT_EQ(logPerform("action=addlogmessage*id=NoteLog*message=second"), 0);
    EXPECT_EQ(logPerform("action=writeoutputlog*id=NoteLog"), 0);
    EXPECT_EQ(readText(onlyFileStartingWith(logDir, "notes-")), "\nsecond\t\n");
    EXPECT_EQ(logPerform("action=deleteoutputlog*id=NoteLog"), 0);
    EXPECT_EQ(jovTools::jovDataFormatter::getDataFormatter("NoteLog"), nullptr);
    EXPECT_EQ(vornik::TableDataFormatter::getTableDataFormatters().size(), 1u);
}

// What an author is told: an action naming no log fails and says so, once
// for each place; a log with columns but no model to take its rows from is
// named with its file; in development mode each in an alert too.
TEST_F(OutputLogLab, AnAuthorIsToldOfALogActionOnNoLogAndOfALogWithoutItsModel)
{
    writeLogs("<OutputLog><Id>LakeLog</Id><Model>lake</Model><DataSources><Timestep/></DataSources></OutputLog>\n"
              "\t<jovAction>action=writeoutputlog*id=PondLogg</jovAction>\n");
    testing::internal::CaptureStderr();
    start(true);
    std::string errors = testing::internal::GetCapturedStderr();
    const std::string logsFile = (labDir + "/logs.xml").toStdString();
    const std::string noModel = "OutputLog \"LakeLog\" of " + logsFile + ": no model \"lake\" to take its rows from";
    const std::string noLog = "Action \"writeoutputlog\": no output log \"PondLogg\"";
    EXPECT_THAT(errors, HasSubstr(noModel + "\n"));
    EXPECT_THAT(errors, HasSubstr(noLog));
    EXPECT_THAT(prompt.alerts, testing::Contains(noModel));
    EXPECT_THAT(prompt.alerts, testing::Contains(testing::StartsWith(noLog)));

    struct Case
    {
        const char *action;
        int answer;
    };
    const Case cases[] = {{"writeoutputlog", 1}, {"addlogmessage", 1}, {"enableoutputlog", 1}, {"clearoutputlog", 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.action);
        testing::internal::CaptureStderr();
        EXPECT_EQ(logPerform(std::string("action=") + c.action + "*id=NoSuchLog*message=x"), c.answer);
        errors = testing::internal::GetCapturedStderr();
        EXPECT_THAT(errors, HasSubstr(std::string("Action \"") + c.action + "\": no output log \"NoSuchLog\""));
    }
}

// A model file loaded in place of the log's model: the log's rows, its trait
// columns' among them, come from the new model from its first day on.
TEST_F(OutputLogLab, ALogFollowsAModelFileLoadedInPlaceOfItsModel)
{
    writeLogs(pondLog() + "\t<jovAction>action=writeoutputlog*id=PondLog</jovAction>\n");
    QFile model(labDir + "/model.xml");
    ASSERT_TRUE(model.open(QIODevice::ReadOnly));
    const QByteArray text = model.readAll();
    model.close();
    QByteArray deeper = text;
    deeper.replace("<DefaultValue>1.5</DefaultValue>", "<DefaultValue>2.5</DefaultValue>");
    ASSERT_NE(deeper, text);
    loadingtest::writeFile(labDir + "/deeper.xml", deeper.toStdString());
    start();
    ZylModel::VisibleModel *pond = app->getModel("pond");
    ASSERT_NE(pond, nullptr);
    const std::string dayZero = pondRow(pond, "1.50");
    EXPECT_EQ(logPerform("action=writeoutputlog*id=PondLog"), 0);
    const std::string head = "Timestep\tDepth\tEnergy\t\n";
    EXPECT_EQ(readText(logFile()), head + dayZero);

    EXPECT_EQ(logPerform("action=loadmodelxml*path=deeper.xml*model=pond"), 0);
    ZylModel::VisibleModel *loaded = app->getModel("pond");
    ASSERT_NE(loaded, pond);
    std::string rows = pondRow(loaded, "2.50");
    for (int day = 1; day <= 3; ++day) {
        stepOnce(loaded);
        ASSERT_EQ(loaded->getGlobalTimestep(), day);
        rows += pondRow(loaded, "2.50");
    }
    EXPECT_EQ(logPerform("action=writeoutputlog*id=PondLog"), 0);
    EXPECT_EQ(readText(logFile()), head + dayZero + rows);
}

// Loads in quick succession, within one second: each load's log writes a
// file of its own, and a file that is there is never written over.
TEST_F(OutputLogLab, EachLoadsLogGetsAFileOfItsOwnWithinTheSameSecond)
{
    writeLogs(pondLog() + "\t<jovAction>action=addlogmessage*id=PondLog*message=hello</jovAction>\n"
                          "\t<jovAction>action=writeoutputlog*id=PondLog</jovAction>\n");
    start();
    for (int load = 1; load < 11; ++load) {
        vornik::appServices().loadLabAtPath(jovString(labDir.toUtf8()), "Section_0", false);
        vornik::ActionManager::FlushAllQueues();
    }
    const QStringList files = QDir(logDir).entryList({"pond-*"}, QDir::Files);
    ASSERT_EQ(files.size(), 11) << files.join(' ').toStdString();
    for (const QString &name : files)
        EXPECT_EQ(readText(logDir + "/" + name), "Timestep\tDepth\tEnergy\t\nhello\t\n") << name.toStdString();
}

// A log whose file cannot be written (a folder that does not take it, a full
// disk): the write fails and says so once, in development mode in an alert
// too; nothing of the rows is lost or cut, and once the file can be written
// the next write puts down every row once.
TEST_F(OutputLogLab, AWriteThatFailsIsToldOnceAndLosesNoRow)
{
    const std::string blocked = logDir.toStdString() + "/blocked";
    writeLogs("<OutputLog><Id>Blocked</Id><OutputFile>" + blocked
              + "/notes.txt</OutputFile></OutputLog>\n"
                "<OutputLog><Id>Lines</Id><OutputFile>"
              + logDir.toStdString() + "/lines.txt</OutputFile></OutputLog>\n");
    start(true);
    // Without columns the logs took an empty row at the load's update.
    ASSERT_EQ(logPerform("action=clearoutputlog*id=Blocked"), 0);
    ASSERT_EQ(logPerform("action=clearoutputlog*id=Lines"), 0);
    const QString blockedFile = fileOfLog("Blocked");
    const QString linesFile = fileOfLog("Lines");
    ASSERT_FALSE(blockedFile.isEmpty() || linesFile.isEmpty());
    const auto told = [](const std::string &errors, const std::string &log, const QString &file) {
        const std::string line = "OutputLog \"" + log + "\": its rows could not be written to " + file.toStdString();
        size_t count = 0;
        for (size_t at = errors.find(line); at != std::string::npos; at = errors.find(line, at + 1))
            ++count;
        return count;
    };

    // A folder the log cannot write into: a file in its place, and (where
    // permissions hold) a folder without the right to write.
    struct Block
    {
        const char *what;
        std::function<bool()> make;
        std::function<void()> undo;
    };
    const QString folder = QString::fromStdString(blocked);
    const Block blocks[] = {
        {"a file in place of the folder", [&] { return testsupport::writeAll(folder, "not a folder"); },
         [&] { QFile::remove(folder); }},
        {"a folder that is not writable",
         [&] {
             return QDir().mkpath(folder) && QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
         },
         [&] {
             QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
             QDir(folder).removeRecursively();
         }},
    };
    int expectedRows = 0;
    std::string expected = "\n";
    for (const Block &block : blocks) {
        SCOPED_TRACE(block.what);
        ASSERT_TRUE(block.make());
        if (::geteuid() == 0 && QFileInfo(folder).isDir()) {
            block.undo();
            continue; // permissions do not hold for the superuser
        }
        prompt.alerts.clear();
        testing::internal::CaptureStderr();
        for (int i = 0; i < 2; ++i) {
            const std::string line = "note " + std::to_string(++expectedRows);
            expected += line + "\t\n";
            EXPECT_EQ(logPerform("action=addlogmessage*id=Blocked*message=" + line), 0);
            EXPECT_EQ(logPerform("action=writeoutputlog*id=Blocked"), 1);
        }
        const std::string errors = testing::internal::GetCapturedStderr();
        EXPECT_EQ(told(errors, "Blocked", blockedFile), 1u) << errors;
        EXPECT_THAT(errors, HasSubstr("they are kept for its next write"));
        EXPECT_EQ(prompt.alerts.size(), 1u);
        block.undo();
    }
    ASSERT_TRUE(QDir().mkpath(folder));
    EXPECT_EQ(logPerform("action=writeoutputlog*id=Blocked"), 0);
    EXPECT_EQ(readText(blockedFile), expected);

    // A disk with room for some rows, written a row at a time: the writes
    // that find no room fail; the file holds whole rows only.
    expected = "\n";
    int failed = 0;
    testing::internal::CaptureStderr();
    {
        FileSizeLimit full(4096);
        if (!full.active()) {
            testing::internal::GetCapturedStderr();
            GTEST_SKIP() << "the size of written files cannot be limited here";
        }
        for (int row = 1; row <= 1000; ++row) {
            const std::string line = "line " + std::to_string(row);
            expected += line + "\t\n";
            ASSERT_EQ(logPerform("action=addlogmessage*id=Lines*message=" + line), 0);
            if (logPerform("action=writeoutputlog*id=Lines") != 0)
                ++failed;
        }
        const std::string partly = readText(linesFile);
        EXPECT_LE(partly.size(), 4096u);
        EXPECT_EQ(expected.compare(0, partly.size(), partly), 0) << "whole rows, in order";
        EXPECT_EQ(partly.back(), '\n');
    }
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_GT(failed, 0);
    EXPECT_EQ(told(errors, "Lines", linesFile), 1u) << errors;
    // Room again: the next write puts down every row kept, each once.
    EXPECT_EQ(logPerform("action=writeoutputlog*id=Lines"), 0);
    EXPECT_EQ(readText(linesFile), expected);
}

// A column naming a species the model does not have: the alert names the log
// and its file, and the log keeps its first day's row, also when the program
// runs on while the alert waits for the student.
TEST_F(OutputLogLab, AColumnTheModelCannotAnswerCostsNoRow)
{
    std::string log = pondLog();
    const std::string frog =
        "<IndividualTrait><Site>Pond</Site><Species>Frog</Species><Trait>Energy</Trait></IndividualTrait>";
    log.insert(log.find("</DataSources>"), frog);
    writeLogs(log + "\t<jovAction>action=addlogmessage*id=PondLog*message=The pond at the start</jovAction>\n"
                    "\t<jovAction>action=updatedosteppers*model=pond</jovAction>\n"
                    "\t<jovAction>action=writeoutputlog*id=PondLog</jovAction>\n");
    prompt.waitsForStudent = true;
    start();
    prompt.waitsForStudent = false;
    ZylModel::VisibleModel *pond = app->getModel("pond");
    ASSERT_NE(pond, nullptr);
    ASSERT_EQ(prompt.alerts.size(), 1u);
    EXPECT_THAT(prompt.alerts.front(), HasSubstr("Frog is not defined.  [IndividualTraitDataSource]"));
    EXPECT_THAT(prompt.alerts.front(), HasSubstr("OutputLog \"PondLog\""));
    EXPECT_THAT(prompt.alerts.front(), HasSubstr(logFile().toStdString()));
    EXPECT_EQ(readText(logFile()),
              "Timestep\tDepth\tEnergy\tEnergy\t\nThe pond at the start\t\n" + pondRow(pond, "1.50"));
}

// The guide's output log (docs/authoring.md), with the guide's pond site,
// written in the folder the program was started from: the file reads as the
// guide shows it.
TEST_F(OutputLogLab, TheGuidesOutputLogWorksAsWritten)
{
    const QStringList guide = testsupport::authoringGuideLines();
    std::string site;
    std::string interface;
    for (const std::string &block : testsupport::fencedBlocks(guide, QStringLiteral("xml"))) {
        if (block.find("<OutputLog>") != std::string::npos)
            interface = block;
        else if (block.rfind("<Site>", 0) == 0 && block.find("<Trait>") != std::string::npos)
            site = block;
    }
    ASSERT_FALSE(interface.empty()) << "docs/authoring.md shows no output log";
    ASSERT_FALSE(site.empty()) << "docs/authoring.md shows no site with a trait";
    std::string shown;
    for (const std::string &block : testsupport::fencedBlocks(guide, QStringLiteral("text"))) {
        if (block.find("The pond at the start") != std::string::npos)
            shown = block;
    }
    ASSERT_FALSE(shown.empty()) << "docs/authoring.md shows no log file";

    QFile model(labDir + "/model.xml");
    ASSERT_TRUE(model.open(QIODevice::ReadOnly));
    QByteArray text = model.readAll();
    model.close();
    const int from = text.indexOf("<Site>");
    const int to = text.indexOf("</Site>");
    ASSERT_TRUE(from >= 0 && to > from);
    text.replace(from, to + 7 - from, QByteArray::fromStdString(site).trimmed());
    loadingtest::writeFile(labDir + "/model.xml", text.toStdString());
    loadingtest::writeFile(labDir + "/logs.xml", interface);

    const QString started = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(logDir));
    testing::internal::CaptureStderr();
    start();
    const std::string errors = testing::internal::GetCapturedStderr();
    QDir::setCurrent(started);
    EXPECT_TRUE(prompt.alerts.empty()) << prompt.alerts.front() << "\n" << errors;

    const QString file = onlyFileStartingWith(logDir, "pond_log-");
    ASSERT_FALSE(file.isEmpty()) << errors;
    EXPECT_TRUE(QFileInfo(file).fileName().endsWith(".txt"));
    // The guide shows each tab as two blanks.
    QString written = QString::fromStdString(readText(file));
    written.replace("\t\n", "\n").replace('\t', "  ");
    EXPECT_EQ(written.toStdString(), shown);
}

// Without the part that makes them (a program that has none), development
// mode says that nothing reads the lab's output logs.
TEST(OutputLogParts, WithoutThePartDevelopmentModeNamesTheLabsOutputLogs)
{
    loadingtest::resetLoadingState();
    QTemporaryDir temp;
    const QString lab = temp.path() + "/labs/LogLab";
    loadingtest::writeFile(lab + "/Section_0/interface.xml",
                           "<Interface><OutputLog><Id>L</Id></OutputLog></Interface>");
    loadingtest::Trace trace;
    loadingtest::TestApp app(&trace);
    app.baseDir = jovString(temp.path().toUtf8());
    app.propertyOverrides["dev.mode"] = "true";
    loadingtest::writeFile(temp.path() + "/labs/jovProps.xml", "<jovProperties/>");
    vornik::LabHost::install(&app);
    vornik::ActionManager::setHost(&app);
    vornik::ActionManager::Init();
    testing::internal::CaptureStdout();
    {
        vornik::ExperimentLoader loader;
        EXPECT_TRUE(loader.loadLabAtPath(jovString(lab.toUtf8()), "Section_0", false));
    }
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_THAT(out, HasSubstr("Lab loading: \"OutputLog\" skipped, nothing reads it yet"));
    EXPECT_TRUE(vornik::TableDataFormatter::getTableDataFormatters().empty());
    vornik::ActionManager::Release();
    vornik::ActionManager::setHost(nullptr);
    vornik::LabHost::install(nullptr);
    loadingtest::resetLoadingState();
}

} // namespace
