#pragma once
// Test support for web storage, module downloads for pages and the online
// actions: the application object together with the test server's cloud
// store (the cloud account leads there, the network probe is a loopback
// one), students made with a user id without a server, and a prompt that
// records alerts.

#include "CloudTestSupport.h"
#include "CourseTestSupport.h"

#include "jovTools/base/jovPrompt.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vornik {
class Student;
class WebStorage;
} // namespace vornik

namespace storagetest {

using onlinetest::jovString;
using onlinetest::str;

// Records alerts instead of showing them: "title|message", or the one of
// the two that is not empty.
class AlertRecorder : public jovTools::jovPromptSink
{
public:
    AlertRecorder();
    ~AlertRecorder() override;
    bool showAlert(const jovString &title, const jovString &message) override;
    bool askYesNo(const jovString &, const jovString &, bool, bool *yes) override;
    std::vector<std::string> alerts;
};

class CloudAppTest : public ::testing::Test
{
public:
    void SetUp() override;
    void TearDown() override;

    // Restarts the application object with these properties added.
    void startApp(std::map<std::string, std::string> properties = {});
    void setProperty(const char *key, const std::string &value);
    // The container of "cache.container" (an entry of the server list).
    void setContainer(const std::string &container);
    static std::string serverList(const std::string &container);
    QString saveDir() const;
    // A student in the table with the user id (its web storage made and
    // loaded as for a login).
    vornik::Student *addStudent(const char *name, const char *id);
    // Waits until every cloud worker has ended and been released.
    void waitForWorkers() const;
    // The text of a cloud object; "" when there is none (`found` tells).
    std::string cloudObject(const QString &container, const QString &name, bool *found = nullptr) const;
    // Performs an action as a page (or the program) would; its result.
    int perform(const std::string &action, bool fromPage = false) const;

    std::unique_ptr<onlinetest::CloudEnvironment> cloud;
    std::unique_ptr<onlinetest::AppUnderTest> app;
    std::map<std::string, std::string> baseProperties;
};

} // namespace storagetest
