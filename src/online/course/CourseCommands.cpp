/*
 * Handles the REST logs, the stored user data and the running REST calls of the local student. The
 * log action first settles which Logger to use, a temporary one for a given folder or file or else
 * the primary student's, and then applies the mode to it. Deleting user data works straight on the
 * entries of the save folder, without going through a student. Cancelling for one view depends on
 * a finder function that is filled from outside and may be empty.
 */
#include "online/course/CourseCommands.h"

#include "action/Action.h"
#include "action/ActionOrigin.h"
#include "action/ApplicationActions.h"
#include "action/Commands.h"
#include "app/runtime/AppServices.h"
#include "app/runtime/VornikApp.h"
#include "jovTools/base/jovPrompt.h"
#include "online/course/Logger.h"
#include "online/course/Student.h"
#include "jovTools/values/jovProgramKeys.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>

#include <memory>

namespace vornik {

using jovTools::jovString;

namespace {

jovString courseArg(Action *action, const char *key)
{
    return action->getArgumentValue(key, true);
}

// Numbers as the actions read them: text that is not a number reads as 0.
double courseNumber(const jovString &text)
{
    bool ok = false;
    const double value = text.ToDouble(&ok);
    return ok ? value : 0.0;
}

// Opens the folder with the desktop's handler, where there is a desktop.
void openLogsFolder(const jovString &folder)
{
    // An openUrl service is enough by itself. Without one, a plain QCoreApplication fails the cast
    // and nothing is opened.
    if (!appServices().openUrl && !qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return;
    VornikApp::openFileWithSystem(folder);
}

// ---- restlogs ----

int restLogs(Action *action)
{
    // Stands before the arguments are read, so that a page cannot bring up the file prompt either.
    if (action->getOrigin() == ActionOrigin::Page) {
        appactions::logRefusal(action, "a page may not collect, decipher or clear logs");
        return 1;
    }
    jovString logsFolder = courseArg(action, "logspath");
    jovString logFile = courseArg(action, "logfile");
    jovString logName("_REST_LOG");
    // An empty answer is treated like no file at all: the code goes on with "logspath" or, without
    // that, the primary student's log.
    if (logFile.ToLower() == "prompt")
        logFile = jovTools::jovPrompt::askForFile(false, "Select REST log file", VornikApp::getSaveDir(), "*", false,
                                                  false);
    if (!logFile.IsEmpty()) {
        logsFolder = logFile.BeforeLast('/', true);
        logName = logFile.AfterLast('/', false);
    }

    // Owns only a Logger made here. The log pointer may instead point to the student's own, which
    // must not be deleted, so ownLog has to live until the end of the function.
    std::unique_ptr<Logger> ownLog;
    Logger *log = nullptr;
    if (!logsFolder.IsEmpty()) {
        ownLog = std::make_unique<Logger>(logsFolder, logName);
        log = ownLog.get();
    } else if (Student *student = Student::getPrimaryStudent()) {
        log = student->getRestLog();
    }
    if (!log)
        return 1;

    jovString mode = courseArg(action, "mode").ToLower();
    if (mode.IsEmpty())
        mode = "collect";
    // Everything but the exact text "false" means yes, also a missing argument. The clear mode
    // does not look at it.
    const bool open = courseArg(action, "openfolder") != "false";
    // Stays false for an unknown mode, which therefore ends with 1.
    bool done = false;
    if (mode == "collect") {
        // The program key gives the default; the argument replaces it only when it is a number, so
        // "abc" keeps the default instead of turning into 0.
        double days = courseNumber(jovTools::programkeys::text("restservice.log.lifespan.days"));
        const jovString daysText = courseArg(action, "days");
        if (!daysText.IsEmpty() && daysText.IsNumber())
            days = courseNumber(daysText);
        const jovString sessionsText = courseArg(action, "sessions");
        const int sessions = sessionsText.IsEmpty() ? -1 : int(courseNumber(sessionsText));
        // Days become milliseconds before the cast, so fractions count: 1.5 days are 129600000.
        // The 64-bit type is needed because 25 days, 2160000000, no longer fit into 32 bits.
        const QDateTime since = QDateTime::currentDateTime().addMSecs(-qint64(days * 86400000.0));
        done = log->collectLogs(since, sessions);
        if (done && open)
            openLogsFolder(log->getLogsFolder());
    } else if (mode == "decrypt") {
        done = log->decryptLog();
        if (done && open)
            openLogsFolder(log->getLogsFolder());
    } else if (mode == "clear") {
        // A missing or unreadable number reads as 0, which makes the present moment the limit.
        const double days = courseNumber(courseArg(action, "days"));
        log->clearLogs(QDateTime::currentDateTimeUtc().addMSecs(-qint64(days * 86400000.0)));
        done = true;
    }
    return done ? 0 : 1;
}

// ---- deletelocaluserdata ----

bool isUserDataEntry(const QString &name)
{
    // Judges the name alone, so a plain file called "12345" matches as well as a folder. The
    // ending is compared with its case: "a.CRED" does not match.
    return name.endsWith(QLatin1String(".cred")) || jovString(name).IsNumber();
}

// Removes the entry of the save folder. A link is removed itself: what it
// points to lies outside the user's folders and stays.
bool removeEntry(const QFileInfo &entry)
{
    // The link test has to come first: isDir follows links, so a link to a folder would otherwise
    // reach the recursive removal.
    if (entry.isSymLink() || !entry.isDir())
        return QFile::remove(entry.filePath());
    return QDir(entry.filePath()).removeRecursively();
}

int deleteLocalUserData(Action *action)
{
    const jovString prompt = courseArg(action, "prompt");
    if (!prompt.IsEmpty() && !jovTools::jovPrompt::askYesNoQuestion("Delete Local User Data?", prompt, true))
        return 1;
    const jovString saveDir = VornikApp::getSaveDir();
    // Must stay ahead of the QDir: one made from an empty path means the current directory, whose
    // matching entries would then be deleted.
    if (saveDir.IsEmpty())
        return 0;
    const QDir folder(saveDir.toQString());
    // The list is complete before the first removal. Hidden brings in names that begin with a dot,
    // and System brings in broken links.
    const QFileInfoList entries =
        folder.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries) {
        if (isUserDataEntry(entry.fileName()))
            removeEntry(entry);
    }
    return 0;
}

// ---- cancelrestcalls ----

int cancelRestCalls(Action *action)
{
    Student *student = Student::getStudentWithName("primary_user_name");
    if (!student)
        return 1;
    const jovString view = courseArg(action, "htmlview");
    if (view.IsEmpty() || view.ToLower() == "all") {
        student->cancelRestCalls(nullptr);
        return 0;
    }
    // Calling an empty std::function throws, hence the test before the call.
    if (coursePageOfView()) {
        // A null page must not be passed on, because null means every page: an unknown view id
        // would cancel all calls.
        if (CoursePage *page = coursePageOfView()(view))
            student->cancelRestCalls(page);
    }
    return 0;
}

} // namespace

// Returned by reference so that a caller can assign the finder. Being a local static, it is built
// on first use and is ready however early that happens.
std::function<CoursePage *(const jovString &viewId)> &coursePageOfView()
{
    static std::function<CoursePage *(const jovString &viewId)> finder;
    return finder;
}

void registerCourseCommands()
{
    Commands::add({
        {"restlogs", restLogs},
        {"deletelocaluserdata", deleteLocalUserData},
        {"cancelrestcalls", cancelRestCalls},
    });
}

} // namespace vornik
