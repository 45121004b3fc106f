/*
 * Runs the application object against the test server's cloud store. The cloud environment must
 * exist before the application starts, because startApp points the account and the network probe
 * at it, and it must outlast the workers that talk to it. Students and workers are process-wide,
 * so they are cleared between tests rather than owned by the fixture.
 */
#include "StorageTestSupport.h"

#include "action/ActionManager.h"
#include "action/ActionOrigin.h"
#include "jovTools/values/jovProperty.h"
#include "online/cloud/RackspaceWorker.h"
#include "online/commands/OnlineCommands.h"
#include "online/course/CourseServices.h"
#include "online/course/Student.h"

namespace storagetest {

using namespace onlinetest;

AlertRecorder::AlertRecorder()
{
    // The sink is process-wide and the destructor sets it to null, not to an earlier one, so
    // recorders must not be nested.
    jovTools::jovPrompt::setSink(this);
}

AlertRecorder::~AlertRecorder()
{
    jovTools::jovPrompt::setSink(nullptr);
}

bool AlertRecorder::showAlert(const jovString &title, const jovString &message)
{
    // The bar appears only between two texts: "Save" and "failed" give "Save|failed", while "Save"
    // alone stays "Save".
    alerts.push_back(title.IsEmpty() || message.IsEmpty() ? str(title) + str(message)
                                                          : str(title) + "|" + str(message));
    return true;
}

// Answers no to every question and records nothing.
bool AlertRecorder::askYesNo(const jovString &, const jovString &, bool, bool *yes)
{
    *yes = false;
    return true;
}

void CloudAppTest::SetUp()
{
    cloud = std::make_unique<CloudEnvironment>();
    ASSERT_TRUE(cloud->ready());
    baseProperties = {{"server.environment.list", serverList("webstore")}};
    startApp();
}

void CloudAppTest::TearDown()
{
    // Students go first, then the workers are waited for, and only then do the application and the
    // server they use go away.
    vornik::Student::releaseAll();
    waitForWorkers();
    app.reset();
    cloud.reset();
}

void CloudAppTest::startApp(std::map<std::string, std::string> properties)
{
    vornik::Student::releaseAll();
    app.reset();
    vornik::installCourseServices();
    vornik::registerOnlineCommands();
    // insert() keeps an entry that is already there, so a property passed by the caller wins over
    // the base one with the same key.
    for (const auto &entry : baseProperties)
        properties.insert(entry);
    app = std::make_unique<AppUnderTest>(properties);
    // The application read its own properties and settings: lead the cloud
    // client and the network probe to the test server again.
    cloud->setAccount(QString("127.0.0.1:%1").arg(cloud->server().port()), cloud->user(), cloud->key());
    cloud->setNetworkUp(true);
}

void CloudAppTest::setProperty(const char *key, const std::string &value)
{
    jovTools::jovProperty::setPropertyValue(key, jovString(value.c_str()));
}

std::string CloudAppTest::serverList(const std::string &container)
{
    return "[{\"id\":\"test\",\"container\":\"" + container + "\"}]";
}

void CloudAppTest::setContainer(const std::string &container)
{
    setProperty("server.environment.list", serverList(container));
}

QString CloudAppTest::saveDir() const
{
    return vornik::VornikApp::getSaveDir().toQString();
}

vornik::Student *CloudAppTest::addStudent(const char *name, const char *id)
{
    // Not deleted here; Student::releaseAll, called by startApp and TearDown, takes care of it.
    auto *student = new vornik::Student(name, "pw");
    vornik::Student::addStudent(student);
    student->setId(id, nullptr);
    return student;
}

void CloudAppTest::waitForWorkers() const
{
    // Finished threads are not enough: the worker objects are released through the event loop, so
    // it is pumped until none is left.
    vornik::RackspaceWorker::waitForThreadsToFinish(10);
    pumpWithDeletionsUntil([] { return vornik::RackspaceWorker::existingWorkers() == 0; });
}

// A missing container reads as an empty one. Since a stored empty object also gives "", only found
// tells the two apart.
std::string CloudAppTest::cloudObject(const QString &container, const QString &name, bool *found) const
{
    const QJsonObject objects = cloud->objects().value(container).toObject();
    if (found)
        *found = objects.contains(name);
    return objects.value(name).toString().toStdString();
}

int CloudAppTest::perform(const std::string &action, bool fromPage) const
{
    return vornik::ActionManager::PerformAction(jovString(action.c_str()), nullptr, false,
                                                fromPage ? vornik::ActionOrigin::Page
                                                         : vornik::ActionOrigin::Program);
}

} // namespace storagetest
