// The students' table, login and logout, and authentication.
#include "online/course/Student.h"

#include "app/runtime/VornikApp.h"
#include "jovTools/files/jovFileUtils.h"
#include "jovTools/files/jovTextFile.h"
#include "online/course/CourseInternals.h"
#include "online/course/CourseSecrets.h"
#include "online/course/Logger.h"
#include "online/course/RestCall.h"
#include "online/net/jovNetworkUtils.h"
#include "jovTools/values/jovProgramKeys.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>

#include <algorithm>

namespace vornik {

using jovTools::jovString;

namespace coursedetail {

// Reads a loosely typed page argument as a yes or no. Text goes through jovString's own conversion
// and numbers count as true unless zero, so -1 and 0.5 are both true. A missing key yields an
// invalid variant, which falls to the default and reads as false, as do lists and maps.
bool paramFlag(const QVariantMap &params, const char *key)
{
    const QVariant value = params.value(QString::fromLatin1(key));
    switch (value.userType()) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::QString:
        return jovString(value.toString()).ToBool();
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Double:
        return value.toDouble() != 0.0;
    default:
        return false;
    }
}

// Percent-encoding turns separators into plain characters, so "a/b" becomes "a%2Fb" and stays a
// single path component. Dots are not encoded by Qt, hence the extra step: a name made only of
// dots, such as "..", becomes "%2E%2E" instead of naming a directory. An empty text stays empty.
jovString safeFileName(const jovString &text)
{
    QByteArray name = text.toByteArray().toPercentEncoding();
    if (!name.isEmpty() && name.count('.') == name.size())
        name.replace(".", "%2E");
    return jovString(name);
}

jovString restServer()
{
    return jovTools::programkeys::text("rest.server");
}

} // namespace coursedetail

using coursedetail::safeFileName;

namespace {

// Fixed, 24 characters, and unlike any token the server gives.
const char kLocalMarker[] = "~local-credentials-ok-v2";
// sizeof also counts the terminating zero, so 24 characters give 25.
static_assert(sizeof(kLocalMarker) == 25, "the local credentials marker has 24 characters");

// The order of the table matters: students are appended as they log in, and the front entry is the
// primary student.
std::vector<Student *> &studentTable()
{
    static std::vector<Student *> table;
    return table;
}

// Students logged out while a call that may wait was running; deleted when
// the outermost such call returns.
std::vector<Student *> &retiredStudents()
{
    static std::vector<Student *> retired;
    return retired;
}

// Counts the EntryGuard objects alive. While it is above 0, some student method further up the
// stack may still use its object, so dispose must not delete at once.
int sStudentEntryDepth = 0;

Student *sAnonymousStudent = nullptr;

// The page pointer may have gone stale while a login waited, so the handle, taken before the wait,
// is asked before the pointer is used.
void answerLoginPage(CoursePage *page, const CoursePage::Handle &handle, int status, const jovString &response,
                     const jovString &error, const jovString &callbackId, QMap<QString, QVariant> &properties)
{
    if (page && CoursePage::isActive(handle))
        page->handleCallback(status, response, error, callbackId, properties, -1, jovString());
}

} // namespace

Student::EntryGuard::EntryGuard()
{
    ++sStudentEntryDepth;
}

Student::EntryGuard::~EntryGuard()
{
    // Guards nest, for example login, authenticateRest and retrieveRestAuthToken raise the depth
    // to 3. Only the guard that brings it back to 0 goes on to delete.
    if (--sStudentEntryDepth > 0 || retiredStudents().empty())
        return;
    std::vector<Student *> retired;
    // The list is emptied before the deletions, so a student retired while they run goes into a
    // fresh list and does not disturb this loop.
    retired.swap(retiredStudents());
    for (Student *student : retired)
        delete student;
}

// ---------------------------------------------------------------------------
// life

Student::Student(const jovString &studentName, const jovString &studentPassword)
    : name(studentName.ToLower()), password(studentPassword), userId("0")
{
    // The log is set up while the user id is still the initial "0"; setId sets it up again once
    // the real id is known.
    initRestLog();
    network = new jovTools::jovNetworkUtils();
    connect(network, &QNetworkAccessManager::finished, this, &Student::onRestReply);
    // TLS errors are recorded for the reply (and make it fail); the reply
    // handler takes the record.
    connect(network, &QNetworkAccessManager::sslErrors, network, &jovTools::jovNetworkUtils::onSslErrors,
            Qt::UniqueConnection);
}

Student::~Student()
{
    // The order matters here. The network is disconnected first so that aborted replies no longer
    // reach onRestReply, and the calls are released while the network object still exists, because
    // releaseCalls uses it. The network itself goes last.
    mRetired = true;
    disconnect(network, nullptr, this, nullptr);
    releaseCalls();
    for (auto &entry : restCache)
        delete entry.second;
    restCache.clear();
    delete restLog;
    restLog = nullptr;
    destroyWebStorage();
    // Ends every reply still running on it; none reaches this student.
    delete network;
    network = nullptr;
}

// Used by the destructor and by dispose, so it can run twice on one student; the second run finds
// the tables already emptied by the first.
void Student::releaseCalls()
{
    releaseModuleDownload();
    std::map<QNetworkReply *, RestCall *> inFlight;
    // Swapping the table out first means that code triggered by an abort finds no entry here and
    // cannot touch a call that is about to be deleted.
    inFlight.swap(replies);
    for (auto &entry : inFlight) {
        QNetworkReply *reply = entry.first;
        disconnect(reply, nullptr, this, nullptr);
        RestCall *call = entry.second;
        // The call's timers and the abort are tied to the reply the call currently holds; an entry
        // whose call points to another reply is only deleted.
        if (call && call->reply == reply) {
            call->stopTimeoutTimers();
            if (reply->isRunning())
                reply->abort();
        }
        // The result is ignored on purpose: fetching the TLS errors takes the record kept for this
        // reply, which nobody will ask for later.
        network->getSslErrors(reply);
        delete call;
    }
    const QList<RestCall *> parked = parkedCalls;
    parkedCalls.clear();
    qDeleteAll(parked);
    clearConditionalRestCalls();
}

void Student::destroyWebStorage()
{
    if (!webStorage)
        return;
    WebStorage *storage = webStorage;
    // Cleared before the hook runs, so getWebStorageObject gives null during the destruction, not
    // a dying object.
    webStorage = nullptr;
    if (webStorageHooks().destroy)
        webStorageHooks().destroy(storage);
}

Student::WebStorageHooks &Student::webStorageHooks()
{
    static WebStorageHooks hooks;
    return hooks;
}

// ---------------------------------------------------------------------------
// the table

const std::vector<Student *> &Student::students()
{
    return studentTable();
}

Student *Student::findByName(const jovString &lowerName)
{
    for (Student *student : studentTable()) {
        if (student->name == lowerName)
            return student;
    }
    return nullptr;
}

Student *Student::getStudentWithName(const jovString &studentName)
{
    // The reserved word is compared exactly, before any lower-casing. It gives null when nobody is
    // logged in.
    if (studentName == "primary_user_name")
        return getPrimaryStudent();
    return findByName(studentName.ToLower());
}

Student *Student::getStudentWithId(const jovString &id)
{
    if (id == "primary_user_id")
        return getPrimaryStudent();
    for (Student *student : studentTable()) {
        if (student->userId == id)
            return student;
    }
    return nullptr;
}

Student *Student::getPrimaryStudent()
{
    return studentTable().empty() ? nullptr : studentTable().front();
}

// Ownership passes to the table only on true. On false the caller still owns the student, and
// login relies on this to delete its duplicate.
bool Student::addStudent(Student *student)
{
    if (!student || findByName(student->name))
        return false;
    studentTable().push_back(student);
    return true;
}

Student *Student::anonymousStudent()
{
    if (!sAnonymousStudent)
        sAnonymousStudent = new Student(jovString(), jovString());
    return sAnonymousStudent;
}

// Callers take the student out of the table first, so no lookup can return it afterwards. With no
// guard alive it is deleted here; otherwise the last EntryGuard to end deletes it.
void Student::dispose(Student *student)
{
    if (sStudentEntryDepth == 0) {
        delete student;
        return;
    }
    // A call of some student is waiting in a nested event loop and may be
    // this student's own: release what it owns now, the object later.
    student->mRetired = true;
    // Calls are freed now, but the object stays readable, so the waiting method can still check
    // mRetired when its event loop returns.
    student->releaseCalls();
    retiredStudents().push_back(student);
}

bool Student::logout(const jovString &which)
{
    std::vector<Student *> &table = studentTable();
    if (table.empty())
        return false;
    std::vector<Student *> leaving;
    if (which == "all_users") {
        leaving.swap(table);
    } else if (which == "all_except_primary") {
        // The table is known not to be empty here, so begin() + 1 is valid. With three students,
        // the last two leave and the first stays primary.
        leaving.assign(table.begin() + 1, table.end());
        table.resize(1);
    } else {
        // The name is compared as given, while stored names are lower-case: "Ann" does not find
        // the student "ann".
        auto it = std::find_if(table.begin(), table.end(), [&](Student *s) { return s->name == which; });
        if (it == table.end())
            return false;
        leaving.push_back(*it);
        table.erase(it);
    }
    for (Student *student : leaving)
        dispose(student);
    return true;
}

void Student::releaseAll()
{
    std::vector<Student *> all;
    all.swap(studentTable());
    for (Student *student : all)
        dispose(student);
    if (sAnonymousStudent) {
        dispose(sAnonymousStudent);
        sAnonymousStudent = nullptr;
    }
}

bool Student::isDefaultUser() const
{
    return name == "default";
}

// ---------------------------------------------------------------------------
// login

void Student::login(const jovString &studentName, const jovString &studentPassword, CoursePage *bridge,
                    const jovString &callbackId)
{
    // Keeps a student that is logged out during the token request alive until this method returns,
    // which makes the later read of mRetired valid.
    EntryGuard guard;
    const CoursePage::Handle handle = bridge ? bridge->handle() : CoursePage::Handle();
    QMap<QString, QVariant> properties;
    properties.insert("path", "/Login");

    if (VornikApp::inDefaultUserMode()) {
        // Repeated logins reuse the one default student. Its token is the local marker, so it
        // counts as authenticated without a server and without an expiry time.
        if (!findByName("default")) {
            auto *student = new Student("default", jovString());
            addStudent(student);
            student->token = kLocalMarker;
        }
        properties.insert("source", "default");
        answerLoginPage(bridge, handle, 200, "{\"name\": \"default\", \"id\": 0, \"source\": \"default\"}",
                        jovString(), callbackId, properties);
        return;
    }

    Student *student = findByName(studentName.ToLower());
    const bool made = student == nullptr;
    if (made)
        student = new Student(studentName, studentPassword);

    // May wait in a nested event loop. A student made here is not in the table yet, so a logout
    // from a page cannot reach it, but one found in the table can be retired meanwhile.
    int status = student->authenticateRest(bridge);
    if (student->mRetired)
        status = 481; // logged out while the token request waited
    if (jovTools::httpSuccess(status)) {
        if (made && !addStudent(student)) {
            // Another login of the same name finished while this one waited.
            Student *other = findByName(student->name);
            // The table refused this student, so it is still owned here. The one already in the
            // table carries on with the login.
            delete student;
            student = other;
        }
        auto *call = new RestCall(bridge);
        // Encoding keeps the name one path segment: "a/b" is asked for as ".../ids/a%2Fb". The
        // page is not answered here; this call carries its callback id, and the student takes
        // ownership of the call.
        call->path = jovString("/restservices/users/ids/") + jovString(studentName.toByteArray().toPercentEncoding());
        call->verb = "get";
        call->callback = callbackId;
        call->params.insert("cacheResponse", true);
        call->params.insert("refreshResponse", true);
        student->makeRestCall(call);
        return;
    }
    // Only a student made by this login is deleted. An existing one belongs to the table, or to
    // the retired list if it was logged out.
    if (made)
        delete student;
    answerLoginPage(bridge, handle, status, jovString(), jovString("Unable to authenticate user: ") + studentName,
                    callbackId, properties);
}

// ---------------------------------------------------------------------------
// authentication

const char *Student::localCredentialsMarker()
{
    return kLocalMarker;
}

bool Student::isRestAuthenticated() const
{
    if (token.IsEmpty())
        return false;
    if (token == kLocalMarker)
        return true;
    // Compared in whole seconds and inclusive: a token expiring at second 1000 is valid at 1000
    // and no longer at 1001.
    return QDateTime::currentDateTimeUtc().toSecsSinceEpoch() <= tokenExpiry.toSecsSinceEpoch();
}

void Student::removeAuthentication()
{
    token = jovString();
}

int Student::authenticateRest(CoursePage *bridge)
{
    EntryGuard guard;
    if (isRestAuthenticated())
        return 200;
    const int status = retrieveRestAuthToken();
    // A retired student stops here whatever the status, because reading the local credentials
    // would set an id and load saved calls into an object waiting for deletion.
    if (mRetired || jovTools::httpSuccess(status))
        return status;
    if (loadLocalRestCredentials(bridge))
        return 200;
    // Neither way worked. The token request leaves an old, expired token in place when it ends
    // with 480 or 481, so it is dropped here.
    token = jovString();
    return status;
}

int Student::retrieveRestAuthToken()
{
    EntryGuard guard;
    if (isRestAuthenticated())
        return 200;

    const jovString server = coursedetail::restServer();
    int status = 0;
    if (server.IsEmpty()) {
        status = 480;
    } else if (name.IsEmpty()) {
        status = 481;
    } else {
        const QByteArray basic = (name.toByteArray() + ":" + password.toByteArray()).toBase64();
        const jovString headers = jovString("Accept=application/json") + ";Content-Type=application/json"
                                  + ";Authorization=Basic " + jovString(basic);
        jovString answer;
        // Blocks for up to 3000 ms in a nested event loop, so on return the tables may have
        // changed and this student may have been logged out.
        status = network->synchronousHttpRequest(jovTools::RT_POST, server + "/restservices/authorize/", 3000,
                                                 headers, jovString(), &answer);
        // releaseCalls has already deleted the parked calls by now, so nothing is left to resend.
        if (mRetired)
            return status;
        serverUnavailable = status == 503;
        if (jovTools::httpSuccess(status)) {
            QJsonParseError error;
            const QJsonDocument document = QJsonDocument::fromJson(answer.toByteArray(), &error);
            if (error.error == QJsonParseError::NoError && document.isObject()) {
                const QJsonObject object = document.object();
                token = jovString(object.value("access_token").toString());
                refreshingToken = jovString();
                // A lifetime that is not given as text counts as none.
                const QJsonValue expires = object.value("expires_in");
                // The text "3600" sets the expiry one hour from now. Text that is no number
                // converts to 0, which puts the expiry one second in the past, so the next check
                // asks for a new token.
                const long long seconds = expires.isString() ? expires.toString().trimmed().toLongLong() : 0;
                const QDateTime now = QDateTime::currentDateTimeUtc();
                tokenExpiry = seconds > 0 ? now.addSecs(seconds) : now.addSecs(-1);
            }
        } else {
            token = jovString();
        }
    }

    // A request that ends without a token ends the renewal too: later calls
    // then authenticate afresh instead of waiting for a token that no one
    // asks for.
    if (token.IsEmpty())
        refreshingToken = jovString();

    // Works on a copy with the member already cleared, because makeRestCall may park calls again;
    // those land in the new list and not in this loop.
    const QList<RestCall *> parked = parkedCalls;
    parkedCalls.clear();
    const bool haveToken = !token.IsEmpty();
    for (RestCall *call : parked) {
        // Resending an earlier call can wait, and the student can be logged out during it. The
        // remaining calls are then held only by this local list, which releaseCalls cannot see, so
        // they must be deleted here.
        if (mRetired) {
            delete call;
        } else if (haveToken) {
            makeRestCall(call);
        } else {
            completeCall(call);
        }
    }
    return status;
}

// The name is stored lower-case, so "Ann" and "ann" share one file. An empty result means there is
// no place to store credentials, and both save and load then give false.
jovString Student::getCredentialsPath() const
{
    const jovString saveDir = VornikApp::getSaveDir();
    if (saveDir.IsEmpty() || name.IsEmpty())
        return jovString();
    return saveDir + "/" + safeFileName(name) + ".cred";
}

bool Student::saveLocalRestCredentials()
{
    if (studentTable().size() > 1)
        return false;
    jovString path = getCredentialsPath();
    if (path.IsEmpty())
        return false;
    jovString text(CourseSecrets::makeCredentials(password, userId));
    return jovTools::jovTextFile::writePrivateTextToFile(path, text, false);
}

bool Student::loadLocalRestCredentials(CoursePage *bridge)
{
    const jovString path = getCredentialsPath();
    if (path.IsEmpty())
        return false;
    QFile file(path.toQString());
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // At most 4096 bytes are read, which bounds the memory used whatever the file's size.
    const QByteArray text = file.read(4096);
    file.close();
    jovString id;
    if (!CourseSecrets::checkCredentials(text, password, &id))
        return false;
    setId(id, bridge);
    token = kLocalMarker;
    return true;
}

void Student::setId(const jovString &id, CoursePage *bridge)
{
    userId = id;
    initRestLog();
    // With an empty id the method ends after renewing the log: the existing web storage stays and
    // no saved calls are loaded.
    if (id.IsEmpty())
        return;
    // The old storage is destroyed before the new one is made, so two never exist together for one
    // student. Without a make hook the pointer stays null.
    destroyWebStorage();
    if (webStorageHooks().make)
        webStorage = webStorageHooks().make(*this, id, bridge);
    loadRestCalls(bridge, jovString());
}

bool Student::extractUserId(RestCall *call)
{
    if (!call)
        return false;
    // A student with a server token needs a matching answer from the server; one holding the local
    // marker already has its id from the credentials file or the constructor.
    if (token != kLocalMarker) {
        // Only a successful answer that names this student logs it in.
        if (!call->success())
            return false;
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(call->response.toByteArray(), &error);
        if (error.error != QJsonParseError::NoError || !document.isObject())
            return false;
        const QJsonObject object = document.object();
        if (jovString(object.value("name").toString()).ToLower() != name || !object.contains("id"))
            return false;
        // The id may come as text or as a number; the number 42 becomes "42", so later comparisons
        // of ids are between texts.
        const QJsonValue idValue = object.value("id");
        const jovString id = idValue.isString() ? jovString(idValue.toString())
                                                : jovString::stringFromLong(long(idValue.toVariant().toLongLong()));
        // The id must be set before saving, since the credentials file records userId. A failed
        // save does not fail the login.
        setId(id, call->bridge);
        saveLocalRestCredentials();
        return true;
    }
    if (!userId.IsEmpty()) {
        call->source = "cache";
        return true;
    }
    call->errorText = "Missing ID for local credentials";
    return false;
}

jovString Student::createCipher(const jovString &id)
{
    return CourseSecrets::userFileKey(id);
}

} // namespace vornik
