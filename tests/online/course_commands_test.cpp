// The course performer's actions on the course user's local data: REST logs
// collected, deciphered and cleared in a chosen folder or the primary
// student's; the credentials and user folders of the save folder deleted (and
// nothing else); running REST calls cancelled for every page or one view's.
#include "CourseTestSupport.h"

#include "action/Action.h"
#include "action/ActionManager.h"
#include "action/ActionOrigin.h"
#include "action/FolivantActionPerformer.h"
#include "app/runtime/AppServices.h"
#include "jovTools/base/jovPrompt.h"
#include "online/course/CourseCommands.h"
#include "online/course/Logger.h"
#include "online/course/RestCall.h"
#include "online/course/Student.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>

using namespace coursetest;
using onlinetest::readFile;
using onlinetest::writeFile;

namespace {

// Answers the questions and file dialogs of the actions as told.
class ScriptedUserPrompt : public jovTools::jovPromptSink
{
public:
    bool showAlert(const jovString &, const jovString &) override { return true; }
    // Title, text and default button go into one string, so a single comparison checks all three,
    // as in "Delete Local User Data? / Remove everything? [no]".
    bool askYesNo(const jovString &title, const jovString &text, bool noIsDefault, bool *yes) override
    {
        asked.push_back(str(title) + " / " + str(text) + (noIsDefault ? " [no]" : " [yes]"));
        *yes = yesAnswer;
        return true;
    }
    // Only the title is recorded; the path handed back is whatever the test put in fileAnswer
    // beforehand.
    bool askForFile(bool, const jovString &title, const jovString &, const jovString &, bool, bool,
                    jovString *path) override
    {
        asked.push_back(str(title));
        *path = fileAnswer;
        return true;
    }
    // Starts as no, so a test has to agree to a deletion explicitly.
    bool yesAnswer = false;
    jovString fileAnswer;
    std::vector<std::string> asked;
};

// Runs the course actions against process-wide hooks: the prompt sink, the openUrl service and the
// page-of-view lookup. The sink and the lookup point into objects of the running test, so TearDown
// has to take them out before the next test starts.
class CourseCommandsTest : public CourseTest
{
protected:
    void SetUp() override
    {
        CourseTest::SetUp();
        vornik::registerCourseCommands();
        // Kept before it is replaced: the new sink is a member of this fixture and would be a
        // dangling pointer once the test object is gone.
        previousSink = jovTools::jovPrompt::sink();
        jovTools::jovPrompt::setSink(&prompt);
        // Folders that an action opens are recorded as local paths, and the action is told that
        // opening worked.
        vornik::appServices().openUrl = [this](const QUrl &url) {
            opened.push_back(url.toLocalFile().toStdString());
            return true;
        };
        ASSERT_TRUE(dir.isValid());
    }
    void TearDown() override
    {
        jovTools::jovPrompt::setSink(previousSink);
        // The last test installs a lambda that holds its local pages by reference, so the lookup
        // must be empty before anything else asks it.
        vornik::coursePageOfView() = nullptr;
        CourseTest::TearDown();
    }

    // Through the course performer itself, as the launcher hands actions over.
    int direct(const std::string &text, vornik::ActionOrigin origin = vornik::ActionOrigin::Program)
    {
        // The performer gets a plain pointer; the unique_ptr keeps ownership and frees the action
        // after the call. The origin is set before performing, because it decides whether an
        // action such as restlogs is refused.
        std::unique_ptr<vornik::Action> action(vornik::Action::actionFromUrl(jovString(text.c_str())));
        action->setOrigin(origin);
        return performer.performAction(action.get());
    }
    // Goes through the manager's routing as well, so the result can be NoPerformer for an action
    // that direct() accepts.
    int managed(const std::string &text)
    {
        return vornik::ActionManager::PerformAction(jovString(text.c_str()), nullptr, false, vornik::ActionOrigin::Program);
    }
    // A session folder holding one plain entry.
    void addSession(const QString &logs, qint64 startMs, const QByteArray &text) const
    {
        // The start time in milliseconds names both the folder and its entry. All the files are
        // written just now, so the name alone gives a session its age, and a test can make one of
        // any age, even in the future.
        const QString session = QString::number(startMs);
        writeFile(logs + "/" + session + "/" + session + "-0__PT__", text);
    }
    // Lists folders only, so archives and readable logs lying beside the sessions don't count.
    QStringList sessions(const QString &logs) const
    {
        return QDir(logs).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    }

    ScriptedUserPrompt prompt;
    jovTools::jovPromptSink *previousSink = nullptr;
    vornik::FolivantActionPerformer performer;
    std::vector<std::string> opened;
    QTemporaryDir dir;
};

// Works in pairs: collecting writes an archive into the folder, and decrypting turns that archive
// into _REST_LOG.xml. Each check of the readable log therefore depends on the collect just before
// it, with clearing left to the end because it removes the sessions.
TEST_F(CourseCommandsTest, RestLogsCollectDecipherAndClearAChosenFolder)
{
    const QString logs = dir.path() + "/logs";
    // One reading of the clock serves all four sessions, so their distances stay exact and the
    // clear check can compute the surviving name.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // A day is 86400000 ms, and 30 of them make 2592000000, more than a 32-bit int can hold; the
    // LL suffix keeps the product in 64 bits.
    addSession(logs, now - 30LL * 86400000, "month old");
    addSession(logs, now - 2LL * 86400000, "two days old");
    addSession(logs, now - 60000, "a minute old");
    // A session from the future is the newest by any count and lies past the "older than now"
    // limit of clearing.
    addSession(logs, now + 86400000, "tomorrow");
    const std::string folder = logs.toStdString();

    // Seven days by default: three sessions, the oldest left out.
    EXPECT_EQ(0, direct("action=restlogs*logspath=" + folder));
    // The mode is in capitals here and in small letters below: both spellings must work.
    EXPECT_EQ(0, direct("action=restlogs*logspath=" + folder + "*mode=DECRYPT*openfolder=false"));
    QByteArray readable = readFile(logs + "/_REST_LOG.xml");
    EXPECT_TRUE(readable.startsWith("<LogEntries>\n"));
    EXPECT_TRUE(readable.contains("two days old") && readable.contains("a minute old") && readable.contains("tomorrow"));
    EXPECT_FALSE(readable.contains("month old"));
    EXPECT_EQ((std::vector<std::string>{folder}), opened) << "opened after collecting, not after \"false\"";

    // The last session by count; one day by "days".
    EXPECT_EQ(0, direct("action=restlogs*logspath=" + folder + "*sessions=1*openfolder=false"));
    direct("action=restlogs*logspath=" + folder + "*mode=decrypt*openfolder=false");
    readable = readFile(logs + "/_REST_LOG.xml");
    // The newest session is the one dated tomorrow. That the minute-old entry has gone also shows
    // that collecting replaces the earlier archive instead of adding to it.
    EXPECT_TRUE(readable.contains("tomorrow") && !readable.contains("a minute old"));
    // The limit is now minus 86400000 ms: the session from 60000 ms ago is inside it, the one from
    // two days ago is not.
    EXPECT_EQ(0, direct("action=restlogs*logspath=" + folder + "*days=1*openfolder=false"));
    direct("action=restlogs*logspath=" + folder + "*mode=decrypt*openfolder=false");
    readable = readFile(logs + "/_REST_LOG.xml");
    EXPECT_TRUE(readable.contains("a minute old") && !readable.contains("two days old"));

    // "clear" without "days" deletes every session older than now.
    EXPECT_EQ(0, direct("action=restlogs*logspath=" + folder + "*mode=clear"));
    // Three of the four start times are below now and their folders go; the one at now + 86400000
    // stays.
    EXPECT_EQ((QStringList{QString::number(now + 86400000)}), sessions(logs));

    // An unknown mode is a failure, not a fallback to collecting.
    EXPECT_EQ(1, direct("action=restlogs*logspath=" + folder + "*mode=shred"));
    EXPECT_EQ(1, direct("action=restlogs*logspath=" + dir.path().toStdString() + "/none*mode=decrypt"))
        << "nothing collected there";
}

// Covers the other ways to say which log is meant: a file path, a file dialog, or no path at all,
// which falls back to the primary student.
TEST_F(CourseCommandsTest, RestLogsTakeTheLogFileOrThePrimaryStudentsLog)
{
    // A log file names its folder and the log name.
    const QString logs = dir.path() + "/a/b";
    addSession(logs, QDateTime::currentMSecsSinceEpoch() - 1000, "entry");
    const std::string file = (logs + "/x.zip").toStdString();
    // The path is split: /a/b is the folder with the sessions and x.zip replaces _REST_LOG as the
    // archive's name, which is why no _REST_LOG may appear.
    EXPECT_EQ(0, direct("action=restlogs*logfile=" + file + "*openfolder=false"));
    EXPECT_TRUE(QFileInfo(logs + "/x.zip").isFile());
    EXPECT_FALSE(QFileInfo::exists(logs + "/_REST_LOG"));
    EXPECT_EQ(0, direct("action=restlogs*logfile=" + file + "*mode=decrypt*openfolder=false"));
    // The ending is added to the full name, x.zip to x.zip.xml, just as _REST_LOG becomes
    // _REST_LOG.xml.
    EXPECT_TRUE(readFile(logs + "/x.zip.xml").contains("entry"));

    // The value "Prompt" is not taken as a path but opens the file dialog, which the sink answers
    // with y.zip.
    prompt.fileAnswer = jovString(logs + "/y.zip");
    EXPECT_EQ(0, direct("action=restlogs*logfile=Prompt*openfolder=false"));
    EXPECT_TRUE(QFileInfo(logs + "/y.zip").isFile());
    EXPECT_EQ((std::vector<std::string>{"Select REST log file"}), prompt.asked);

    // Without a folder: the primary student's log, none without a student.
    EXPECT_EQ(1, direct("action=restlogs"));
    RecordingPage page;
    ASSERT_TRUE(loginBob(page));
    vornik::Student *bob = vornik::Student::getPrimaryStudent();
    ASSERT_TRUE(bob && bob->getRestLog());
    // Writes an entry of its own, so that there is something to collect whatever the login itself
    // logged.
    ASSERT_TRUE(bob->getRestLog()->log("bob's entry"));
    EXPECT_EQ(0, direct("action=restlogs*openfolder=false"));
    // The log is asked for its archive path, so the test doesn't depend on where a student's log
    // is kept.
    EXPECT_TRUE(QFileInfo(bob->getRestLog()->getArchivePath().toQString()).isFile());
}

// Compares the two ways in: what the manager routes, what the performer accepts when called
// directly, and what is refused because of its origin.
TEST_F(CourseCommandsTest, RestLogsAndUnknownNamesThroughTheManager)
{
    const std::string folder = (dir.path() + "/logs").toStdString();
    addSession(dir.path() + "/logs", QDateTime::currentMSecsSinceEpoch() - 1000, "entry");
    EXPECT_EQ(0, managed("action=restlogs*openfolder=false*logspath=" + folder));
    EXPECT_EQ(1, managed("action=restlogs*mode=other*logspath=" + folder));
    // A page may not read or clear the logs.
    testing::internal::CaptureStderr();
    // Same performer and command form as elsewhere, only the origin differs. The refusal returns 1
    // and gives its reason on stderr, hence the capture around this one call.
    EXPECT_EQ(1, direct("action=restlogs*mode=clear*logspath=" + folder, vornik::ActionOrigin::Page));
    const std::string refusal = testing::internal::GetCapturedStderr();
    EXPECT_NE(std::string::npos, refusal.find("Action refused (page): restlogs: ")) << refusal;
    // The session is still there, so the refusal came before anything was deleted.
    EXPECT_EQ(1, sessions(dir.path() + "/logs").size());
    // Known to the dispatch, not routed by the manager.
    EXPECT_EQ(0, direct("action=downloadchapter"));
    // A name the performer doesn't know also gives 0, so 0 from direct() doesn't prove that
    // something was done.
    EXPECT_EQ(0, direct("action=nosuchaction"));
    EXPECT_EQ(vornik::ActionManager::NoPerformer, managed("action=downloadchapter"));
    // Unlike nosuchaction, this action does work through direct(), as the last test shows; it just
    // can't be reached through the manager.
    EXPECT_EQ(vornik::ActionManager::NoPerformer, managed("action=cancelrestcalls"));
}

// Sets names that must go beside near misses that must stay, first declines the question, then
// agrees, and compares the full list of what is left.
TEST_F(CourseCommandsTest, DeleteLocalUserDataRemovesCredentialsAndUserFoldersOnly)
{
    const QString save = saveDir();
    const QString outside = dir.path() + "/outside";
    ASSERT_TRUE(writeFile(outside + "/keep.txt", "keep"));
    ASSERT_TRUE(writeFile(save + "/bob.cred", "cred"));
    // A folder name made of digits alone is what marks a user folder.
    ASSERT_TRUE(writeFile(save + "/42/rest/call.rca", "call"));
    ASSERT_TRUE(writeFile(save + "/rest/kept.txt", "kept"));
    ASSERT_TRUE(writeFile(save + "/notes.txt", "notes"));
    // Begins with a digit but isn't a number, so it must stay.
    ASSERT_TRUE(writeFile(save + "/7x/kept.txt", "kept"));
    // A link with a user folder's name: the link has to go while the folder it points to keeps its
    // file.
    ASSERT_TRUE(QFile::link(outside, save + "/7"));
    ASSERT_TRUE(writeFile(save + "/8/inner.txt", "inner"));
    // The same danger one level down, where a recursive delete could walk through the link into
    // the outside folder.
    ASSERT_TRUE(QFile::link(outside, save + "/8/link"));

    prompt.yesAnswer = false;
    // Declining returns 1, and the checks below show that neither the credentials nor the user
    // folder was touched.
    EXPECT_EQ(1, managed("action=deletelocaluserdata*prompt=Remove everything?"));
    EXPECT_EQ((std::vector<std::string>{"Delete Local User Data? / Remove everything? [no]"}), prompt.asked);
    EXPECT_TRUE(QFileInfo::exists(save + "/bob.cred"));
    EXPECT_TRUE(QFileInfo::exists(save + "/42/rest/call.rca"));

    prompt.yesAnswer = true;
    EXPECT_EQ(0, managed("action=deletelocaluserdata*prompt=Remove everything?"));
    // QDir::System also lists links whose target is missing, so a broken link left behind would
    // show up here.
    QStringList left = QDir(save).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System, QDir::Name);
    EXPECT_EQ((QStringList{"7x", "notes.txt", "rest"}), left);
    EXPECT_EQ("keep", readFile(outside + "/keep.txt")) << "links are removed, never followed";

    ASSERT_TRUE(writeFile(save + "/alice.cred", "cred"));
    EXPECT_EQ(0, managed("action=deletelocaluserdata")) << "no question without a prompt";
    EXPECT_FALSE(QFileInfo::exists(save + "/alice.cred"));
}

// Puts two slow calls from different pages under way, cancels by view name, and checks which page
// gets an answer.
TEST_F(CourseCommandsTest, CancelRestCallsOfEveryPageOrOfOneView)
{
    EXPECT_EQ(1, direct("action=cancelrestcalls")) << "no primary student";
    RecordingPage page;
    ASSERT_TRUE(loginBob(page));
    QJsonObject script = usersScript();
    // The 300 ms delay keeps the calls open long enough to be cancelled before the server answers.
    script["answers"] = QJsonObject{{"/restservices/slow", QJsonArray{QJsonObject{{"delay_ms", 300}}}}};
    course->script(script);
    RecordingPage inView;
    RecordingPage elsewhere;
    // Only "instructions" leads to a page; other names give null, which is how the page called
    // elsewhere stays out of reach of a view name.
    vornik::coursePageOfView() = [&](const jovString &id) -> vornik::CoursePage * {
        return id == "instructions" ? &inView : nullptr;
    };
    vornik::Student *bob = vornik::Student::getPrimaryStudent();
    send(bob, pageCall(inView, "get", "/restservices/slow", {{"callbackId", "v1"}}));
    send(bob, pageCall(elsewhere, "get", "/restservices/slow", {{"callbackId", "e1"}}));
    bob = vornik::Student::getPrimaryStudent();
    // Both calls must be waiting for their replies here, otherwise the cancels below would have
    // nothing to act on.
    ASSERT_EQ(2u, bob->replies.size());

    // A view without a page is no error and cancels nothing: the next step still finds the call v1
    // to cancel.
    EXPECT_EQ(0, direct("action=cancelrestcalls*htmlview=nosuchview"));
    EXPECT_EQ(0, direct("action=cancelrestcalls*htmlview=instructions"));
    ASSERT_TRUE(inView.waitFor(1));
    // 5 is Qt's QNetworkReply::OperationCanceledError.
    EXPECT_EQ(5, inView.answers[0].qtCode) << "cancelled";
    EXPECT_TRUE(elsewhere.answers.empty());

    // Gives the view a new open call, so that "All" has calls of two pages to cancel.
    send(bob, pageCall(inView, "get", "/restservices/slow", {{"callbackId", "v2"}}));
    EXPECT_EQ(0, direct("action=cancelrestcalls*htmlview=All"));
    ASSERT_TRUE(elsewhere.waitFor(1));
    EXPECT_EQ(5, elsewhere.answers[0].qtCode);
    ASSERT_TRUE(inView.waitFor(2));
    // Index 1, because the cancelled v1 already holds index 0.
    EXPECT_EQ(5, inView.answers[1].qtCode);
}

} // namespace
