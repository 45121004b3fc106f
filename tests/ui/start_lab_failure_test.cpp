// The window program's start when the start lab cannot bring up its window:
// one alert names what could not be read, and once it is answered the
// program ends with 1 without entering its event loop, leaving the
// one-instance lock free for the next start.
#include "LabWindowTestSupport.h"
#include "TestSupport.h"

#include "app/lab/ExperimentLoader.h"
#include "app/lab/LabLoading.h"
#include "app/lab/Scene.h"
#include "app/launcher/AppLauncher.h"
#include "app/runtime/SingleInstanceGuard.h"
#include "app/runtime/ViewToolkitConnection.h"
#include "jovTools/files/jovFileUtils.h"
#include "jovTools/values/jovDataHolder.h"
#include "model/core/EngineRegistration.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <gmock/gmock.h>

using namespace labwindowtest;
using testing::HasSubstr;

namespace {

bool replaceInFile(const QString &path, const QByteArray &from, const QByteArray &to)
{
    QByteArray text = testsupport::readAll(path);
    return text.contains(from) && testsupport::writeAll(path, text.replace(from, to));
}

// "line L, column C" of the end of the first line of the start lab's interface
// file that holds the text, once that text is replaced: where the reader stops.
std::string placeOfChangedLine(const QByteArray &from, const QByteArray &to)
{
    QFile file(VORNIK_SOURCE_DIR "/labs/duckweed_pond/interface.xml");
    if (!file.open(QIODevice::ReadOnly))
        return "(no interface file)";
    const QList<QByteArray> lines = file.readAll().split('\n');
    for (int i = 0; i < lines.size(); ++i) {
        if (lines[i].contains(from)) {
            const QByteArray changed = QByteArray(lines[i]).replace(from, to);
            return "line " + std::to_string(i + 1) + ", column " + std::to_string(changed.size());
        }
    }
    return "(text not found)";
}

// One alert says what keeps the start lab from being built (the file, line
// and column of its error, or the lab that is not there), and standard error
// names the start lab as the program ends.
TEST(StartLabFailure, AnsweredAlertsEndTheProgramWithOne)
{
    struct Case
    {
        const char *what;
        const char *file; // under the base folder
        QByteArray from;
        QByteArray to;     // empty: the file is removed
        std::string alert; // the one alert; "@" stands for the base folder
        const char *lab;   // the start lab
    };
    const QByteArray title = "<FrameTitle>Duckweed Pond</FrameTitle>";
    const QByteArray misspelt = "<FrameTitle>Duckweed Pond</FrameTitel>";
    const std::string unreadable = "Unable to load the lab's interface file: @/labs/duckweed_pond/interface.xml";
    const Case cases[] = {
        {"mismatched tag in the interface file", "labs/duckweed_pond/interface.xml", title, misspelt,
         unreadable + ", " + placeOfChangedLine(title, misspelt) + ": Mismatched XML tags 'FrameTitle' and 'FrameTitel'",
         "duckweed_pond"},
        {"interface file missing", "labs/duckweed_pond/interface.xml", "", "", unreadable + ": the file does not exist",
         "duckweed_pond"},
        {"start lab names no lab", "labs/jovProps.xml", "<value>duckweed_pond</value>", "<value>no_such_lab</value>",
         "Unable to update  module.  No fallback found - aborting module load... Module: @/labs/no_such_lab Error: "
         "no_such_lab unavailable",
         "no_such_lab"},
    };
    ZylModel::registerEngine();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir base;
        ASSERT_TRUE(base.isValid());
        ASSERT_TRUE(jovTools::jovFileUtils::copyDirectory(jovString(VORNIK_SOURCE_DIR "/labs"),
                                                          jovString(base.path().toUtf8()) + "/labs", true));
        const QString changed = base.path() + "/" + c.file;
        if (c.to.isEmpty())
            ASSERT_TRUE(QFile::remove(changed));
        else
            ASSERT_TRUE(replaceInFile(changed, c.from, c.to));
        QDir().mkpath(base.path() + "/bin");

        vornik::ExperimentLoader::sStartupLoaded = false;
        jovTools::jovDataHolder::clearAllDataHolders();
        int code = -1;
        std::string err;
        std::vector<std::string> alerts;
        {
            LabWindowScope scope;
            vornik::installLabLoading();
            vornik::installViewToolkit();
            AlertLog log;
            const bool hadGui = jovGlobals::gHasGui;
            jovGlobals::gHasGui = true;
            // Should the program wait in its event loop after all, it is ended
            // from there with a code of its own.
            QTimer stuck;
            stuck.setSingleShot(true);
            QObject::connect(&stuck, &QTimer::timeout, [] { QCoreApplication::exit(99); });
            stuck.start(20000);

            QByteArray program = (base.path() + "/bin/vornik").toUtf8();
            char *argv[] = {program.data(), nullptr};
            int argc = 1;
            testing::internal::CaptureStdout();
            testing::internal::CaptureStderr();
            code = vornik::AppLauncher::runWindowProgram(argc, argv);
            err = testing::internal::GetCapturedStderr();
            testing::internal::GetCapturedStdout();
            jovGlobals::gHasGui = hadGui;
            alerts = log.alerts;
        }
        vornik::Scene::clearScenes();
        jovTools::jovDataHolder::clearAllDataHolders();

        EXPECT_EQ(code, 1);
        std::string alert = c.alert;
        for (size_t at = alert.find('@'); at != std::string::npos; at = alert.find('@'))
            alert.replace(at, 1, base.path().toStdString());
        EXPECT_EQ(alerts, std::vector<std::string>{"|" + alert});
        if (c.alert.rfind("Unable to load the lab's interface file", 0) == 0) {
            EXPECT_THAT(err, HasSubstr(alert + "\n"));
        }
        EXPECT_THAT(err, HasSubstr(std::string("No lab window could be built from the start lab \"") + c.lab
                                   + "\": the program ends.\n"));
        vornik::SingleInstanceGuard next(vornik::SingleInstanceGuard::applicationKey());
        EXPECT_EQ(next.acquire(), vornik::SingleInstanceGuard::Acquired) << "the next start may run";
    }
}

} // namespace
