// The page bridge's course services: logins and logouts, calls to the course
// server's REST service and their cancelling, parked and failed calls, module
// downloads and the list of installed modules. The course client (Student)
// does the work and answers the pages later through handleCallback.

#include "ui/html/HtmlQtBridge.h"

#include "app/runtime/VornikApp.h"
#include "jovTools/text/jovStringParser.h"
#include "online/course/RestCall.h"
#include "online/course/Student.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QVariant>

namespace vornik {

using jovTools::jovString;

namespace {

Student *primaryStudent()
{
    return Student::getStudentWithName("primary_user_name");
}

} // namespace

Student *HtmlQtBridge::createAnonUser()
{
    return Student::anonymousStudent();
}

void HtmlQtBridge::serveLocalModules(Call &call)
{
    // Installed modules: the base folder's labs for the offline default
    // user, otherwise the download folder (not made here).
    const jovString folder = VornikApp::inDefaultUserMode() ? VornikApp::getBaseDir() + "/labs"
                                                            : VornikApp::getDownloadModuleDir(false);
    const QDir dir(folder.toQString());
    if (folder.IsEmpty() || !dir.exists()) {
        // The response (the empty list) is what the page's entry is rejected
        // with; the error text does not reach the page.
        reply(call, 400, jovString("[]"), jovString("Module dir does not exist: ") + folder);
        return;
    }
    QJsonArray names;
    for (const QString &name : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
        names.append(name);
    reply(call, 200, jovString(QJsonDocument(names).toJson(QJsonDocument::Indented)));
}

void HtmlQtBridge::serveLogin(Call &call)
{
    // The arguments hold the password: they go to the course client only,
    // never into a log line or a reply.
    const jovString user = argText(call.args, "user");
    const jovString password = argText(call.args, "pass");
    if (!argFlag(call.args, "addUser"))
        Student::logout("all_users");
    Student::login(user, password, this, call.callbackId);
}

void HtmlQtBridge::serveLogout(Call &call)
{
    Student::logout(argFlag(call.args, "keepPrimary") ? "all_except_primary" : "all_users");
    reply(call, 200, jovString());
}

void HtmlQtBridge::serveRestCall(Call &call)
{
    RestCall *restCall = RestCall::fromPageRequest(this, call.method, call.path, call.args, call.body);
    Student *student = restCall->noAuth ? createAnonUser() : primaryStudent();
    if (call.method == "cancel") {
        delete restCall;
        if (student)
            student->cancelRestCalls(this);
        return;
    }
    if (!student) {
        delete restCall;
        reply(call, 481, jovString(), jovString("No user"));
        return;
    }
    student->makeRestCall(restCall);
}

void HtmlQtBridge::serveClearConditionalRestCalls(Call &)
{
    if (Student *student = primaryStudent())
        student->clearConditionalRestCalls();
}

void HtmlQtBridge::serveDownloadModule(Call &call)
{
    const jovString downloadFile(call.args.toVariantMap().value(QStringLiteral("downloadFile")).toString());
    if (Student *student = primaryStudent())
        student->downloadModule(downloadFile, this, call.callbackId);
}

void HtmlQtBridge::serveCancelModuleDownload(Call &)
{
    if (Student *student = primaryStudent())
        student->cancelDownloadModule();
}

void HtmlQtBridge::serveFailedRestRequests(Call &call)
{
    Student *student = primaryStudent();
    if (!student)
        return;
    if (call.method == "get") {
        const QJsonArray listing =
            student->failedRestCallsListing(argText(call.args, "verbFilter"), argText(call.args, "pathFilter"));
        // This answer carries its own properties, not the page's.
        QVariantMap properties;
        properties.insert(QStringLiteral("path"), QStringLiteral("/FailedRestRequests"));
        handleCallback(200, jovString(QJsonDocument(listing).toJson(QJsonDocument::Indented)), jovString(),
                       call.callbackId, properties);
    } else if (call.method == "delete") {
        const std::vector<jovString> ids =
            jovTools::jovStringParser(argText(call.args, "restId"), ',', jovString()).toStringVector();
        for (const jovString &id : ids)
            student->deleteFromRestCache(id);
    }
}

void HtmlQtBridge::serveResubmitRestRequest(Call &call)
{
    Student *student = primaryStudent();
    if (call.method != "put" || !student)
        return;
    const jovString id = argText(call.args, "restId");
    if (!student->resubmitRestCall(id, call.callbackId, call.args, this))
        reply(call, 0, jovString(), jovString("No REST call with ID: ") + id);
}

} // namespace vornik
