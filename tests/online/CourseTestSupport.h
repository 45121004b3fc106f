#pragma once
// Test support for the course client: a page that records its answers, the
// scripted course server of test_server.py, and a fixture with the
// application object whose "rest.server" is that server.

#include "OnlineTestSupport.h"

#include "online/course/CoursePage.h"

#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace vornik {
class RestCall;
class Student;
} // namespace vornik

namespace coursetest {

using onlinetest::jovString;
using onlinetest::str;

// A page that keeps every answer it is given.
class RecordingPage : public vornik::CoursePage
{
public:
    struct Answer
    {
        int status = 0;
        std::string response;
        std::string error;
        std::string callbackId;
        QMap<QString, QVariant> properties;
        int qtCode = -1;
        std::string qtError;

        std::string property(const char *name) const { return properties.value(name).toString().toStdString(); }
    };

    void handleCallback(int status, const jovString &response, const jovString &error, const jovString &callbackId,
                        QMap<QString, QVariant> &properties, int qtCode, const jovString &qtError) override;

    std::vector<Answer> answers;
    // Runs the event loop until the page has that many answers.
    bool waitFor(size_t count, int timeoutMs = 5000);
    // The answer under a callback id; null when none came.
    const Answer *answerFor(const std::string &callbackId) const;
};

// One request the course server received.
struct ServerRequest
{
    std::string method;
    std::string target;
    QJsonObject headers;
    std::string header(const char *name) const;
};

// The scripted course server (the shared trusted test server).
class CourseServer
{
public:
    explicit CourseServer(onlinetest::TestServer &server) : mServer(server) {}
    // Replaces the script (members of COURSE_DEFAULTS in test_server.py);
    // the tokens given stay valid.
    void script(const QJsonObject &script) const;
    // Forgets the script and every token given.
    void reset() const;
    void revokeTokens() const;
    // The "/restservices/" requests received since the log was last emptied.
    std::vector<ServerRequest> requests() const;
    int count(const std::string &method, const std::string &targetPrefix) const;
    void clearRequests() const { mServer.clearRequestLog(); }
    QString address() const { return mServer.url(QString()); }

private:
    onlinetest::TestServer &mServer;
};

// "server.environment.list" naming the address as the course server.
std::string serverListFor(const QString &address);

// The application object with the course server as "rest.server" and a
// loopback network probe; students are released after each test.
class CourseTest : public ::testing::Test
{
public:
    void SetUp() override;
    void TearDown() override;

    // Restarts the application object with more properties.
    void startApp(std::map<std::string, std::string> properties = {});
    void setProperty(const char *key, const std::string &value);
    // bob (password "pw", id 42) and alice (password "secret", id 7).
    QJsonObject usersScript() const;
    // Logs bob in and waits for the answer; false when it did not succeed.
    bool loginBob(RecordingPage &page);
    // A page request handed to the student, as the bridge hands it.
    vornik::RestCall *pageCall(RecordingPage &page, const char *method, const char *path,
                               const QJsonObject &arguments = {}, const char *body = "");
    void send(vornik::Student *student, vornik::RestCall *call);
    // The per-user save folder.
    QString saveDir() const;
    QString restFolder(const QString &userId) const { return saveDir() + "/" + userId + "/rest"; }

    onlinetest::TestServer *tls = nullptr;
    std::unique_ptr<CourseServer> course;
    std::unique_ptr<onlinetest::AppUnderTest> app;
    std::map<std::string, std::string> baseProperties;
};

} // namespace coursetest
