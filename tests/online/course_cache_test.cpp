// The REST cache: which finished calls it keeps, their ".rca" files
// (enciphered under the user's file key; the older compressed form still
// read), listing, deleting and resubmitting, calls back after a restart, and
// the REST log entries that the events property asks for.
#include "CourseTestSupport.h"

#include "jovTools/files/jovCrypto.h"
#include "jovTools/files/jovTextFile.h"
#include "online/course/Logger.h"
#include "online/course/RestCall.h"
#include "online/course/Student.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace coursetest;
using namespace onlinetest;
using vornik::RestCall;
using vornik::Student;

namespace {

// Each test starts with bob logged in and one call in the cache, the login's own user-id read, so
// the cache counts in the tests are one higher than the calls they make themselves. Saved files
// are looked for in the folder of user 42.
class CourseCacheTest : public CourseTest
{
protected:
    // The login has to come after the base set-up and before bob is fetched. The requests are
    // cleared last, so a test that counts requests doesn't see those of the login.
    void SetUp() override
    {
        CourseTest::SetUp();
        ASSERT_TRUE(loginBob(page));
        bob = Student::getPrimaryStudent();
        course->clearRequests();
    }

    // Sends one call and pumps events until its answer arrives. The callback id is new each time,
    // so an earlier answer of the same page can't be taken for this one. If no answer comes, the
    // test is marked as failed and a default Answer is returned, so callers need no null check.
    RecordingPage::Answer call(const char *verb, const char *path, QJsonObject arguments = {}, const char *body = "")
    {
        const std::string id = "k" + std::to_string(++mCallbacks);
        arguments.insert("callbackId", QString::fromStdString(id));
        send(Student::getPrimaryStudent(), pageCall(page, verb, path, arguments, body));
        EXPECT_TRUE(pumpUntil([&] { return page.answerFor(id) != nullptr; })) << path;
        const RecordingPage::Answer *answer = page.answerFor(id);
        return answer ? *answer : RecordingPage::Answer();
    }

    // The answers are added to the users' script, not sent alone, so the server still knows the
    // users while the paths of a test are scripted.
    void scriptAnswers(const QJsonObject &byPath)
    {
        QJsonObject script = usersScript();
        script.insert("answers", byPath);
        course->script(script);
    }

    // Sorted by name, so that a result can be compared with a whole list.
    QStringList savedFiles() const
    {
        return QDir(restFolder("42")).entryList({"*.rca"}, QDir::Files, QDir::Name);
    }

    // Gives each match as "verb path status", in the order of getRestCalls; empty arguments don't
    // filter. The student is looked up on each call because the first test restarts the
    // application, after which bob is not set again.
    std::vector<std::string> cachedPaths(const char *verb = "", const char *path = "", const char *status = "") const
    {
        std::vector<std::string> found;
        for (RestCall *cached : Student::getPrimaryStudent()->getRestCalls(verb, path, status))
            found.push_back(str(cached->verb) + " " + str(cached->path) + " " + std::to_string(cached->status));
        return found;
    }

    RecordingPage page;
    // Set once in SetUp. After a restart within a test, use Student::getPrimaryStudent() instead.
    Student *bob = nullptr;

private:
    int mCallbacks = 0;
};

TEST_F(CourseCacheTest, SuccessfulReadsAskedForAndFailedWritesAreKeptAndSaved)
{
    // A key may name the verb or leave it out: GET and PUT of the same path get different answers
    // here, while the mail path fails for whichever verb is used.
    scriptAnswers({{"GET /restservices/foo", QJsonArray{QJsonObject{{"status", 200}, {"body", "{\"n\": 1}"}}}},
                   {"PUT /restservices/foo", QJsonArray{QJsonObject{{"status", 500}}}},
                   {"/restservices/mail", QJsonArray{QJsonObject{{"status", 500}}}}});
    // The login's own user-id call is kept already.
    EXPECT_EQ(std::vector<std::string>({"get /restservices/users/ids/bob 200"}), cachedPaths());

    call("get", "/restservices/foo");                            // not asked for
    call("post", "/restservices/notes", {}, "{\"ok\": true}");  // a write that worked
    EXPECT_EQ(1u, cachedPaths().size());

    call("get", "/restservices/foo", {{"cacheResponse", true}});
    // A file readable by all (as earlier versions wrote them) is replaced as
    // the owner's.
    QFile::setPermissions(restFolder("42") + "/restservices-foo_get_200.rca",
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
    call("get", "/restservices/foo", {{"cacheResponse", true}, {"refreshResponse", true}}); // supersedes it
    // Without refreshResponse the kept answer is enough, so the source is the cache and not the
    // server.
    const RecordingPage::Answer fromCache = call("get", "/restservices/foo", {{"cacheResponse", true}});
    EXPECT_EQ("cache", fromCache.property("source"));
    EXPECT_EQ("{\"n\": 1}", fromCache.response);
    // The answer's restId is needed below, as it is part of the name of the saved file.
    const RecordingPage::Answer failedPut = call("put", "/restservices/foo", {{"retry", "later"}}, "{\"n\": 2}");
    EXPECT_EQ(500, failedPut.status);
    call("post", "/restservices/mail", {}, "[1, 2]");

    // The name is made of the path with dashes for slashes, the verb and the status; a failed
    // write adds its id. Two reads of foo that give 200 thus share one file, while failed writes
    // to one path stay apart.
    const std::string putId = failedPut.property("restId");
    QStringList expected = {"restservices-foo_get_200.rca", QString::fromStdString("restservices-foo_put_500_" + putId + ".rca"),
                            "restservices-users-ids-bob_get_200.rca"};
    QStringList files = savedFiles();
    // The fourth file is that of the failed post to mail. It isn't in the expected list because
    // its id was not kept.
    ASSERT_EQ(4, files.size()) << files.join(", ").toStdString();
    for (const QString &name : expected)
        EXPECT_TRUE(files.contains(name)) << name.toStdString();
    for (const QString &name : files)
        EXPECT_EQ(0600, fileMode(restFolder("42") + "/" + name)) << name.toStdString();

    // Listing: by status, verb in any case, and a pattern in the path.
    EXPECT_EQ(std::vector<std::string>({"put /restservices/foo 500", "post /restservices/mail 500"}),
              cachedPaths("", "", "failed"));
    EXPECT_EQ(std::vector<std::string>({"get /restservices/foo 200"}), cachedPaths("GET", "foo", "success"));
    EXPECT_EQ(std::vector<std::string>({"get /restservices/users/ids/bob 200"}), cachedPaths("", "users", "any"));
    // A pattern that is not a valid expression matches nothing, rather than everything.
    EXPECT_TRUE(cachedPaths("", "[unclosed", "").empty());
    const QJsonArray listing = bob->failedRestCallsListing("POST", "");
    ASSERT_EQ(1, listing.size());
    const QJsonObject entry = listing[0].toObject();
    EXPECT_EQ("500", entry.value("status").toString().toStdString());
    EXPECT_EQ("post", entry.value("verb").toString().toStdString());
    // The body was sent as the text "[1, 2]" and is listed as a JSON array, not as a string.
    EXPECT_EQ(QJsonArray({1, 2}), entry.value("body").toArray());
    EXPECT_TRUE(entry.value("timestamp").toString().endsWith("Z"));

    // The files are enciphered under the user's key: no plain text, no token.
    const QByteArray raw = readFile(restFolder("42") + "/restservices-foo_get_200.rca");
    EXPECT_TRUE(raw.startsWith("<CompressedEncrypted>")) << raw.left(40).toStdString();
    jovString path(restFolder("42") + "/restservices-foo_get_200.rca");
    jovString text;
    // The key depends on the user id: with that of user 7 the read reports failure, with that of
    // user 42 the text comes back.
    EXPECT_FALSE(jovTools::jovTextFile::readTextFromFile(path, &text, Student::createCipher("7")));
    ASSERT_TRUE(jovTools::jovTextFile::readTextFromFile(path, &text, Student::createCipher("42")));
    EXPECT_NE(std::string::npos, str(text).find("<RestCall>"));
    // This looks at the deciphered text, so the token is left out of the saved call itself and not
    // merely hidden by the cipher.
    EXPECT_EQ(std::string::npos, str(text).find("tok-"));

    // After a restart the saved calls are back, an older compressed file too.
    jovString old = RestCall::fromXml("<RestCall><Path>/restservices/old</Path><Verb>put</Verb><Id>1_1</Id>"
                                      "<Status>503</Status></RestCall>",
                                      nullptr)
                        ->toXmlString(true);
    jovString oldForm;
    jovTools::jovCrypto::compressText(old, oldForm);
    writeFile(restFolder("42") + "/restservices-old_put_503_1_1.rca", oldForm.toByteArray());
    // A file that can't be read must not stop the others from loading. Four calls were cached
    // before the restart and five are expected after it: the old one is added and this one is
    // skipped.
    writeFile(restFolder("42") + "/broken_get_200.rca", "<CompressedEncrypted>AAAA</CompressedEncrypted>");
    const std::vector<std::string> before = cachedPaths();
    startApp();
    RecordingPage again;
    ASSERT_TRUE(loginBob(again));
    std::vector<std::string> after = cachedPaths();
    EXPECT_EQ(before.size() + 1, after.size());
    EXPECT_NE(after.end(), std::find(after.begin(), after.end(), "put /restservices/old 503"));
}

TEST_F(CourseCacheTest, FailedCallsAreDeletedOrSentAgain)
{
    // The answers of a path are used in turn: the first put gets 500, the one sent again gets 201.
    scriptAnswers({{"/restservices/foo", QJsonArray{QJsonObject{{"status", 500}}, QJsonObject{{"status", 201}}}}});
    const RecordingPage::Answer failed = call("put", "/restservices/foo", {{"first", true}}, "{\"n\": 2}");
    const std::string id = failed.property("restId");
    ASSERT_EQ(2u, cachedPaths().size());
    const QString file = restFolder("42") + QString::fromStdString("/restservices-foo_put_500_" + id + ".rca");
    ASSERT_TRUE(QFileInfo::exists(file));

    EXPECT_FALSE(bob->resubmitRestCall("no such id", "cb", {}));
    EXPECT_FALSE(bob->deleteFromRestCache("no such id"));

    // Sent again from another page: same id and body, new callback and
    // parameters, answered to that page.
    RecordingPage other;
    ASSERT_TRUE(bob->resubmitRestCall(jovString(id.c_str()), "again", QJsonObject{{"second", true}}, &other));
    // Checked before the answer is waited for: the file goes when the call is sent again, not when
    // it succeeds.
    EXPECT_FALSE(QFileInfo::exists(file));
    ASSERT_TRUE(other.waitFor(1));
    EXPECT_EQ(201, other.answers[0].status);
    EXPECT_EQ("again", other.answers[0].callbackId);
    EXPECT_EQ(id, other.answers[0].property("restId"));
    const std::vector<ServerRequest> puts = course->requests();
    // One request is the put that failed, the other the same call sent again; the unknown ids
    // above sent nothing.
    ASSERT_EQ(2u, puts.size());
    EXPECT_EQ("PUT", puts[1].method);
    EXPECT_EQ(1u, cachedPaths().size()); // a write that worked is not kept

    // Deleting takes the call and its file.
    scriptAnswers({{"/restservices/bar", QJsonArray{QJsonObject{{"status", 500}}}}});
    const RecordingPage::Answer failedAgain = call("put", "/restservices/bar", {}, "x");
    const std::string second = failedAgain.property("restId");
    ASSERT_EQ(2u, cachedPaths().size());
    EXPECT_TRUE(bob->deleteFromRestCache(jovString(second.c_str())));
    EXPECT_EQ(1u, cachedPaths().size());
    EXPECT_EQ(QStringList({"restservices-users-ids-bob_get_200.rca"}), savedFiles());
}

TEST_F(CourseCacheTest, TheRestLogWritesTheEventsAskedFor)
{
    // Lets the test read the entries as plain text.
    setProperty("restservice.log.unencrypted", "true");
    scriptAnswers({{"/restservices/bad", QJsonArray{QJsonObject{{"status", 500}, {"body", "the answer"}}}}});
    struct Case
    {
        const char *events;
        // The order is that of the sorted file names, which is how the loop below reads them.
        std::vector<std::string> logged; // the events written, in order
        bool withResponses;
    };
    // IncludeBody is not an event and adds no entry; it puts the response into the entries that
    // are written. "Error" alone logs the failure without the response, while "all" includes it.
    const std::vector<Case> cases = {
        {"", {}, false},
        {"Error", {"Error: Response not received.  HTTP code: 500 Error: Internal Server Error"}, false},
        {"all",
         {"ReceivedByClient", "SentToServer",
          "Error: Response not received.  HTTP code: 500 Error: Internal Server Error"},
         true},
        {"SentToServer,IncludeBody", {"SentToServer"}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.events);
        setProperty("restservice.log.events", c.events);
        // Each case gets its own session folder, so entries of the case before are not counted.
        // The events are set first, so that the new log starts with them.
        bob->initRestLog(); // a new session
        const QString session = restFolder("42") + "/logs/" + bob->getRestLog()->getSessionName().toQString();
        call("get", "/restservices/bad");

        std::vector<std::string> logged;
        bool responses = false;
        for (const QString &name : QDir(session).entryList(QDir::Files, QDir::Name)) {
            EXPECT_TRUE(name.endsWith("__PT__"));
            const QByteArray entry = readFile(session + "/" + name);
            EXPECT_TRUE(entry.startsWith("\n<RestCall>")) << entry.toStdString();
            EXPECT_FALSE(entry.contains("tok-")) << entry.toStdString();
            // The tag is 10 characters long, so open is the first character of the event's name.
            // For "<LogEvent>SentToServer</LogEvent>" the part taken is the 12 characters up to
            // the closing tag.
            const int open = entry.indexOf("<LogEvent>") + 10;
            logged.push_back(entry.mid(open, entry.indexOf("</LogEvent>") - open).toStdString());
            responses = responses || entry.contains("<Response");
        }
        EXPECT_EQ(c.logged, logged);
        EXPECT_EQ(c.withResponses, responses);
    }

    // A lifespan of 0 days clears every older session when a log is made.
    setProperty("restservice.log.lifespan.days", "0");
    const QString logs = restFolder("42") + "/logs";
    // Makes sure there are sessions to clear; otherwise the last check would prove nothing.
    ASSERT_FALSE(QDir(logs).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty());
    writeFile(logs + "/notes/keep.txt", "not a session");
    bob->initRestLog();
    // A folder that is not a session survives. The new session has no folder yet either, since
    // nothing has been logged in it.
    EXPECT_EQ(QStringList({"notes"}), QDir(logs).entryList(QDir::Dirs | QDir::NoDotAndDotDot));
}

} // namespace
