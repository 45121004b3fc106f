// The application actions of the online services: "clouddata",
// "downloadrackspacecontainer", "clearwebstorage" and "networkcheck".
#include "StorageTestSupport.h"

#include "jovTools/files/jovPageFiles.h"
#include "jovTools/values/jovDataHolder.h"
#include "jovTools/values/jovProperty.h"
#include "online/course/Student.h"
#include "online/course/WebStorage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

using namespace onlinetest;
using namespace storagetest;
using jovTools::jovDataHolder;
using vornik::Student;

namespace {

// Reads results from both ends: holder() gives what an action left in the application, and
// container() what the test store holds now. An unknown container reads as an empty object.
class OnlineCommandsTest : public CloudAppTest
{
protected:
    std::string holder(const char *id) const { return str(jovDataHolder::getDataHolderValue(id, jovString())); }
    QJsonObject container(const QString &name) const { return cloud->objects().value(name).toObject(); }
};

// The cases run in order against one store, and later ones build on what earlier ones left there.
TEST_F(OnlineCommandsTest, CloudDataRequests)
{
    // The text is stored as Base64 because a get without an encoding decodes it that way.
    ASSERT_TRUE(cloud->addObjects("test", QJsonObject{{"greeting", QString(QByteArray("hello world").toBase64())}}));
    ASSERT_TRUE(cloud->addObjects("box", QJsonObject{{"a-1", "1"}, {"a-2", "2"}, {"b-1", "3"}}));

    struct Case
    {
        const char *action;
        int result;
    };
    // The object "url" is put, fetched into "Fetched" and then deleted. The encoding name is
    // matched by case: "URL" is not "url", so the object "base" ends up in Base64. The container
    // may also be given as "cloudname".
    const Case cases[] = {
        // get without a container reads "test" into "CloudData"
        {"action=clouddata*mode=get*dataid=greeting", 0},
        {"action=clouddata*mode=put*container=box*object=url*string=a b&c*encoding=url", 0},
        {"action=clouddata*mode=put*container=box*object=base*string=a b&c*encoding=URL", 0},
        {"action=clouddata*mode=get*cloudname=box*object=url*encoding=url*dataholder=Fetched", 0},
        {"action=clouddata*mode=copy*container=box*object=b-1*newobject=b-copy", 0},
        {"action=clouddata*mode=copy*container=box*object=b-1*newobject=b-1*newcontainer=other", 0},
        {"action=clouddata*mode=delete_prefix*container=box*prefix=a-", 0},
        {"action=clouddata*mode=delete*container=box*object=url", 0},
        // failures
        {"action=clouddata*mode=get*container=box*object=missing*dataholder=Fetched", 1},
        {"action=clouddata*mode=delete*container=box*object=missing", 1},
        {"action=clouddata*mode=copy*container=box*object=missing*newobject=x", 1},
        // a listing that fails, and a mode that is none of the five, count as done
        {"action=clouddata*mode=delete_prefix*container=nosuch*prefix=a", 0},
        {"action=clouddata*mode=other*container=box", 0},
    };
    // perform() gives 0 for an action that counts as done and 1 for a failure.
    for (const Case &c : cases)
        EXPECT_EQ(c.result, perform(c.action)) << c.action;

    EXPECT_EQ("hello world", holder("CloudData"));
    // The later get of a missing object also named "Fetched" and failed, so this shows that a
    // failed get leaves the holder's old value.
    EXPECT_EQ("a b&c", holder("Fetched"));
    const QJsonObject box = container("box");
    QStringList names = box.keys();
    names.sort();
    // The box began with a-1, a-2 and b-1 and gained url, base and b-copy. The prefix took a-1 and
    // a-2, and the delete took url, which leaves these three. The failed copy made no "x".
    EXPECT_EQ("b-1,b-copy,base", names.join(",").toStdString());
    EXPECT_EQ(QString(QByteArray("a b&c").toBase64()), box.value("base").toString());
    EXPECT_EQ("3", box.value("b-copy").toString().toStdString());
    EXPECT_EQ("3", container("other").value("b-1").toString().toStdString());

    // Stored percent-encoded with "url".
    ASSERT_EQ(0, perform("action=clouddata*mode=put*container=box*object=url*string=a b&c*encoding=url"));
    // The object was deleted above and is put again to see its stored form, "a%20b%26c".
    EXPECT_EQ(QString::fromLatin1(QUrl::toPercentEncoding("a b&c")).toStdString(),
              container("box").value("url").toString().toStdString());
}

TEST_F(OnlineCommandsTest, ContainerDownloadsShareTheObjectsOutOverTheWorkers)
{
    const QString folder = saveDir() + "/bulk";
    struct Case
    {
        int count;
        const char *threads;
        int batch;
    };
    // The listing limit is the object count shared out over the threads and rounded up: 1234 / 4 =
    // 308.5 gives 309. It is held to 10000 at most, as 50000 objects for one thread show. A thread
    // count that is absent, 0, negative or no number leads to 100.
    const Case cases[] = {
        {1234, "4", 309}, {1234, "", 100}, {50000, "1", 10000}, {1234, "0", 100}, {1234, "many", 100}, {1234, "-3", 100},
    };
    OutputCapture console;
    for (const Case &c : cases) {
        ASSERT_TRUE(cloud->setup(QJsonObject{{"generate", QJsonObject{{"container", QString("bulk%1").arg(c.count)},
                                                                      {"count", c.count},
                                                                      {"size", 1}}}}));
        // Clears the requests of the case before, so that the count of one listing below belongs
        // to this action.
        cloud->clearRequests();
        // The module matches no object: only the listing is made.
        const std::string action = "action=downloadrackspacecontainer*container=bulk" + std::to_string(c.count)
                                   + "*dir=" + folder.toStdString() + "*module=none"
                                   + (*c.threads ? std::string("*threads=") + c.threads : std::string());
        EXPECT_EQ(0, perform(action)) << c.threads;
        // The action returns before its workers are done, so the requests can be judged only after
        // this wait.
        waitForWorkers();
        // The escaped question mark asks for a query right after the container's name, so a fetch
        // of an object in it would not match.
        const QJsonArray listings = cloud->requests("GET", QString("/bulk%1\\?").arg(c.count));
        ASSERT_EQ(1, listings.size()) << c.threads;
        // The closing "&" belongs to the match: without it a limit of 10000 would also pass for
        // 100.
        EXPECT_TRUE(listings[0].toObject()["target"].toString().contains(QString("limit=%1&").arg(c.batch)))
            << c.threads << " " << listings[0].toObject()["target"].toString().toStdString();
    }

    // Without a log file the lines go to standard output; with one, there.
    const QByteArray printed = console.finish();
    EXPECT_TRUE(printed.contains("50000 container objects found.  Downloading ...\n")) << printed.toStdString();

    const QString log = saveDir() + "/bulk.log";
    ASSERT_EQ(0, perform("action=downloadrackspacecontainer*container=bulk1234*dir=" + folder.toStdString()
                         + "*module=none*logfile=" + log.toStdString()));
    waitForWorkers();
    const QString text = QString::fromUtf8(readFile(log));
    // The pattern is tied to the start of the log only, since the workers' own lines may follow
    // these two.
    EXPECT_TRUE(QRegularExpression("^Starting container download. \\d{4}-\\d{2}-\\d{2}_\\d{2}\\.\\d{2}\\.\\d{2}\n"
                                   "1234 container objects found.  Downloading ...\n")
                    .match(text)
                    .hasMatch())
        << text.toStdString();

    // Nothing to download from or into; a container that cannot be counted.
    EXPECT_EQ(1, perform("action=downloadrackspacecontainer*dir=" + folder.toStdString()));
    // Each of these two calls lacks one needed argument, the folder or the container, and fails.
    EXPECT_EQ(1, perform("action=downloadrackspacecontainer*container=bulk1234"));
    cloud->clearRequests();
    EXPECT_EQ(0, perform("action=downloadrackspacecontainer*container=nosuch*dir=" + folder.toStdString()));
    // The action counts as done, but with no object count there is nothing to share out, so no
    // listing is asked for.
    EXPECT_EQ(0, cloud->requests("GET", "/nosuch").size());

    // A page downloads only into the save folder.
    QTemporaryDir outside;
    OutputCapture capture;
    // The second argument of perform() makes the action a page's. The same action without it may
    // write outside the save folder, as a later test does.
    EXPECT_EQ(1, perform("action=downloadrackspacecontainer*container=bulk1234*module=none*dir=" + outside.path().toStdString(),
                         true));
    // The folder is allowed here and the log file is not: either one is enough to refuse the whole
    // action.
    EXPECT_EQ(1, perform("action=downloadrackspacecontainer*container=bulk1234*module=none*dir=" + folder.toStdString()
                             + "*logfile=" + outside.path().toStdString() + "/log.txt",
                         true));
    EXPECT_EQ(0, perform("action=downloadrackspacecontainer*container=bulk1234*module=none*dir=" + folder.toStdString(),
                         true));
    waitForWorkers();
    pumpFor(20); // the workers' last lines
    const QByteArray refusals = capture.finish();
    // Two of the three calls were refused. The third, with its folder below the save folder and no
    // log file, must add no refusal.
    EXPECT_EQ(2, refusals.count("Action refused (page): downloadrackspacecontainer")) << refusals.toStdString();
    EXPECT_FALSE(QFileInfo::exists(outside.path() + "/log.txt"));
}

TEST_F(OnlineCommandsTest, APagesDownloadWritesNoFurtherThanTheSaveFolderWhenItsWorkersWrite)
{
    // The folder and the log's folder below the save folder turn into links
    // that lead out after the download's names were judged, while its object
    // is on its way: the workers and the log write nothing outside, and the
    // log's refusal is reported (once, though the log is opened per line).
    ASSERT_TRUE(cloud->addObjects("flipc", QJsonObject{{"a", "object text"}}));
    // The answer is held back for 400 ms, which gives the test time to swap the folders after the
    // action has started and before a worker writes.
    ASSERT_TRUE(cloud->addFault(QJsonObject{{"method", "GET"}, {"target", "/flipc/a$"}, {"times", -1}, {"delay_ms", 400}}));
    struct Case
    {
        const char *name;
        bool flip;
    };
    // The first case makes no swap and must write its files. It shows that the outside folder
    // stays empty in the second because of the refusal, not because the download never worked.
    const Case cases[] = {{"kept", false}, {"flipped", true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir outside;
        const QString folder = saveDir() + "/dl-" + c.name;
        const QString logs = saveDir() + "/logs-" + c.name;
        ASSERT_TRUE(QDir().mkpath(folder) && QDir().mkpath(logs));
        OutputCapture capture;
        // The names are judged during this call, while both folders are still real ones. What
        // happens to them afterwards is left for the writing side to notice.
        ASSERT_EQ(0, perform("action=downloadrackspacecontainer*container=flipc*dir=" + folder.toStdString()
                                 + "*logfile=" + logs.toStdString() + "/dl.log",
                             true));
        if (c.flip) {
            for (const QString &place : {folder, logs}) {
                // The folder has to go first, since a link can't be made where something already
                // exists.
                ASSERT_TRUE(QDir(place).removeRecursively());
                // The first argument is what the link points to and the second is the link itself,
                // so the old name now leads outside.
                ASSERT_TRUE(QFile::link(outside.path(), place));
            }
        }
        waitForWorkers();
        pumpFor(50); // the workers' last lines
        const QByteArray printed = capture.finish();
        const QByteArray logRefusal = "Write refused (page): a page's change follows no link below the save folder: "
                                      + (logs + "/dl.log\n").toUtf8();
        EXPECT_EQ(c.flip ? 1 : 0, printed.count(logRefusal)) << printed.toStdString();
        // Checked in both cases: an object or a log written through a link would show up here.
        EXPECT_TRUE(QDir(outside.path()).isEmpty())
            << QDir(outside.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).join(",").toStdString();
        if (!c.flip) {
            // An object is saved below a folder named after its container.
            EXPECT_EQ("object text", readFile(folder + "/flipc/a").toStdString());
            EXPECT_TRUE(readFile(logs + "/dl.log").contains("Worker Summary: downloads=1"))
                << readFile(logs + "/dl.log").toStdString();
        }
    }
}

// What the store holds may be a page's: the lab's fetch of an object is a
// page's text, and the objects, and the log, a download of the lab's writes
// outside the save folder are a page's files.
TEST_F(OnlineCommandsTest, WhatTheLabFetchesFromTheStoreIsThePages)
{
    ASSERT_TRUE(cloud->addObjects("kept", QJsonObject{{"a", "a b"}}));
    // Neither this action nor the download below is a page's. The marks checked here must come
    // from where the content was, not from who asked for it.
    ASSERT_EQ(0, perform("action=clouddata*mode=get*container=kept*object=a*encoding=url*dataholder=Fetched"));
    const jovTools::jovDataHolder *fetched = jovDataHolder::getDataHolder("Fetched", jovString(), false);
    ASSERT_NE(fetched, nullptr);
    // The stored text has no percent signs, so decoding it with "url" changes nothing.
    EXPECT_EQ("a b", holder("Fetched"));
    EXPECT_TRUE(fetched->writtenByPage());

    QTemporaryDir outside;
    OutputCapture capture;
    ASSERT_EQ(0, perform("action=downloadrackspacecontainer*container=kept*dir=" + outside.path().toStdString()
                         + "*logfile=" + outside.path().toStdString() + "/dl.log"));
    waitForWorkers();
    pumpFor(20); // the workers' last lines
    capture.finish();
    // The download writes the stored text as it is. This check also makes sure the file exists
    // before its mark is asked about.
    ASSERT_EQ("a b", readFile(outside.path() + "/kept/a").toStdString());
    for (const QString &made : {outside.path() + "/kept/a", outside.path() + "/dl.log"})
        EXPECT_TRUE(jovTools::pagefiles::pageCouldHaveWritten(jovString(made), jovTools::pagefiles::WriteRoom()))
            << made.toStdString();
}

TEST_F(OnlineCommandsTest, ClearWebStorage)
{
    // No student has been added yet, so there is no storage to clear and the action fails.
    EXPECT_EQ(1, perform("action=clearwebstorage*module=global"));

    Student *bob = addStudent("bob", "42");
    vornik::WebStorage *storage = bob->getWebStorageObject();
    // The same key goes into two modules, so that clearing one can be seen to leave the other.
    storage->set("k", "v", "global");
    storage->set("k", "v", "lab1");
    // Saving first gives the action a file to remove.
    ASSERT_TRUE(storage->saveValues("global", true, true, true));
    const QString file = storage->getWebStoragePath("global", false).toQString();
    ASSERT_TRUE(QFileInfo::exists(file));

    // The only student has the id 42, so an unknown user is a failure and clears nothing.
    EXPECT_EQ(1, perform("action=clearwebstorage*module=global*user=7"));
    // The module name is matched without regard to case: "Global" clears "global".
    EXPECT_EQ(0, perform("action=clearwebstorage*module=Global*local=true*remote=true"));
    // The copy in the store is removed by a worker, so it can be looked for only after this wait.
    waitForWorkers();
    EXPECT_EQ("", str(storage->get("k", "global")));
    EXPECT_EQ("v", str(storage->get("k", "lab1")));
    EXPECT_FALSE(QFileInfo::exists(file));
    // The name of the stored object is made of the student's id and the module.
    EXPECT_FALSE(container("webstore").contains("42-global.xml"));

    EXPECT_EQ(0, perform("action=clearwebstorage*module=ALL_MODULES*user=42"));
    // The value in lab1 outlived the first clearing and goes with ALL_MODULES.
    EXPECT_EQ("", str(storage->get("k", "lab1")));
}

TEST_F(OnlineCommandsTest, NetworkCheck)
{
    AlertRecorder alerts;
    // The check counts as done without an alert, both when showalert is absent and when it is
    // false.
    EXPECT_EQ(0, perform("action=networkcheck"));
    EXPECT_EQ(0, perform("action=networkcheck*showalert=false"));
    EXPECT_TRUE(alerts.alerts.empty());

    // The alert shows the probe's report line, which is made in development mode only.
    setProperty("dev.mode", "true");
    // The probe also prints its line in this mode; capturing keeps it out of the test's own
    // output.
    OutputCapture capture;
    EXPECT_EQ(0, perform("action=networkcheck*showalert=true"));
    capture.finish();
    ASSERT_EQ(1u, alerts.alerts.size());
    EXPECT_TRUE(QRegularExpression("^Network check method: tcp, result: true, time\\(ms\\): \\d+$")
                    .match(QString::fromStdString(alerts.alerts[0]))
                    .hasMatch())
        << alerts.alerts[0];
}

} // namespace
