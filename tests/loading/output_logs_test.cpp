// A lab's output logs as the program loads them: the application object
// brings up the demo lab with one more interface file holding an
// "OutputLog", through the loader and the parts the program's entry
// installs. The log is made again at every load, its columns hold the
// model's values (a site trait, a trait of every snail), its actions reach
// it, and a log the program cannot use, or an action naming no log, is said.
#include "LoadingTestSupport.h"
#include "AuthoringGuide.h"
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
#include <QThread>

#include <gmock/gmock.h>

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
        return true;
    }
    bool askYesNo(const jovString &, const jovString &, bool, bool *yes) override
    {
        *yes = false;
        return true;
    }
    std::vector<std::string> alerts;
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
    EXPECT_EQ(logPerform("action=runsimulation*model=pond*mode=step"), 0);
    QDeadlineTimer deadline(20000);
    while (pond->getGlobalTimestep() < 1 || app->getModelState(pond) != vornik::ModelState::Idle
           || pond->isProcessingStep()) {
        ASSERT_FALSE(deadline.hasExpired()) << "the step did not end";
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::usleep(200);
    }
    vornik::ActionManager::FlushAllQueues();
    ASSERT_EQ(pond->getGlobalTimestep(), 1);
    row = "1\t1.50\t";
    for (const std::string &energy : snailEnergies(pond))
        row += energy + "\t";
    const std::string before = readText(file);
    EXPECT_EQ(logPerform("action=writeoutputlog*id=PondLog"), 0);
    EXPECT_EQ(readText(file), before + row + "\n");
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
        if (block.rfind("Timestep", 0) == 0)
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
