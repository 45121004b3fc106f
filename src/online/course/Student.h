#pragma once
// A user of the online course service: name and password, the user id the
// course server gives, the bearer token of its REST calls, its REST log, its
// tables of REST calls (in flight, parked during a token renewal, waiting for
// another call, cached) and its web storage.
//
// Logged-in students are kept in one table; the first is the primary
// student, on whose behalf pages act. Two students need no server: the
// default user ("default", made by the login in default-user mode, answered
// from the lab's "json" files) and the anonymous user (empty name, outside
// the table, for calls that need no authentication).
//
// Pages reach a student through the page bridge (a CoursePage): login and
// logout, makeRestCall for "/restservices/..." calls, cancelRestCalls,
// clearConditionalRestCalls, getRestCalls, deleteFromRestCache and
// resubmitRestCall. Every call is answered to its page at most once, through
// CoursePage::handleCallback, while the page is alive. Pages also fetch lab
// module archives through a student (downloadModule, at most one at a time)
// and keep values in the student's web storage (getWebStorageObject).
//
// Everything runs on the main thread. A token request blocks in a nested
// event loop (at most 3 s), during which pages may call in again; a student
// logged out meanwhile is released once the outermost of these calls has
// returned. A student pointer must therefore not be kept across a call that
// may wait (login, makeRestCall, resubmitRestCall, authenticateRest): look the
// student up again afterwards.

#include "online/course/CoursePage.h"
#include "jovTools/text/jovString.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QObject>

#include <functional>
#include <map>
#include <vector>

class QNetworkReply;

namespace jovTools {
class jovNetworkUtils;
}

namespace vornik {

class DownloadModuleCall;
class Logger;
class RestCall;
class WebStorage;

// The events of the REST log and the two words of its property.
struct RestLogEvents
{
    static constexpr const char *NONE = "";
    static constexpr const char *REC_CLIENT = "ReceivedByClient";
    static constexpr const char *SENT_SERVER = "SentToServer";
    static constexpr const char *REC_SERVER = "ResponseFromServer";
    static constexpr const char *FOUND_CACHE = "FoundInCache";
    static constexpr const char *REST_ERROR = "Error";
    static constexpr const char *RETRY = "Retry";
    static constexpr const char *INCLUDE_BODY = "IncludeBody";
    static constexpr const char *ALL = "All";
};

class Student : public QObject
{
    Q_OBJECT
public:
    // The student is not in the table yet.
    Student(const jovTools::jovString &name, const jovTools::jovString &password);
    // Releases everything the student owns: replies still running are
    // aborted without answering their pages, and every call is deleted.
    ~Student() override;

    // ---- the table ----
    // "primary_user_name" gives the primary student; other names are compared
    // lower-cased.
    static Student *getStudentWithName(const jovTools::jovString &name);
    // "primary_user_id" gives the primary student; other ids are compared exactly.
    static Student *getStudentWithId(const jovTools::jovString &id);
    static Student *getPrimaryStudent();
    // Appends a student (the table owns it); false when one of that name is there.
    static bool addStudent(Student *student);
    static const std::vector<Student *> &students();
    // Logs a user in for a page and answers it under the callback id, with
    // the properties {"path": "/Login"}: 200 and {"name": ..., "id": ...,
    // "source": ...} once the user id is known, otherwise the failing status
    // and "Unable to authenticate user: " + name.
    static void login(const jovTools::jovString &name, const jovTools::jovString &password, CoursePage *bridge,
                      const jovTools::jovString &callbackId);
    // Removes the student of that exact (lower-case) name, or "all_users", or
    // "all_except_primary"; false when nobody was removed.
    static bool logout(const jovTools::jovString &name);
    // The anonymous user for calls marked "noAuth": made on first use, never
    // in the table, kept until releaseAll.
    static Student *anonymousStudent();
    // Deletes every student and the anonymous user (when the program quits).
    static void releaseAll();

    bool isDefaultUser() const;
    WebStorage *getWebStorageObject() const { return webStorage; }
    Logger *getRestLog() const { return restLog; }

    // ---- authentication ----
    // The token that marks a student authenticated from its local
    // credentials file; the server is not asked then.
    static const char *localCredentialsMarker();
    bool isRestAuthenticated() const;
    // 200 when the student is or becomes authenticated (a token from the
    // server, else the local credentials); otherwise the token request's status.
    int authenticateRest(CoursePage *bridge);
    // The blocking token request; its status (480 without "rest.server", 481
    // without a name). Calls parked meanwhile are then sent again with the
    // new token, or finished when no token came.
    int retrieveRestAuthToken();
    void removeAuthentication();
    // The credentials file "{save}/{name}.cred": a salted verifier of the
    // password and the user id; written only while at most one student is
    // logged in.
    bool saveLocalRestCredentials();
    bool loadLocalRestCredentials(CoursePage *bridge);
    jovTools::jovString getCredentialsPath() const;
    // Sets the user id: a new REST log, the web storage of the id, and the
    // saved calls of the id loaded into the cache.
    void setId(const jovTools::jovString &id, CoursePage *bridge);
    // Completes a login from the answer of its user-id call.
    bool extractUserId(RestCall *call);
    // The key of the files of a user id (saved calls, web storage values).
    static jovTools::jovString createCipher(const jovTools::jovString &id);

    // ---- sending ----
    // Takes the call and sends or answers it; null is ignored.
    void makeRestCall(RestCall *call);
    void finishRestReply(RestCall *call);
    void doRestCallback(RestCall *call);
    void makeRestCallForDefaultUser(RestCall *call);
    void doConditionalRestCalls(RestCall *call);
    // Deletes every call waiting for another call, unanswered.
    void clearConditionalRestCalls();
    // Replaces in the text every key of the data-holder group
    // "ContextMacroGroup" by its value.
    static void replaceContextMacros(jovTools::jovString &text);

    // ---- the REST cache, saved calls and the REST log ----
    bool cacheRestCall(RestCall *call);
    bool addToRestCache(RestCall *call, bool save);
    RestCall *getCachedCallWithVerbAndPath(RestCall *call, bool successOnly) const;
    // The cached calls that pass the filters, in id order (still owned by
    // the cache): verb compared ignoring case, path matched by a regular
    // expression, status "success", "failed" or "any"; empty filters pass.
    std::vector<RestCall *> getRestCalls(const jovTools::jovString &verbFilter,
                                         const jovTools::jovString &pathFilter,
                                         const jovTools::jovString &statusFilter) const;
    static bool filterRestCall(const RestCall *call, const jovTools::jovString &verbFilter,
                               const jovTools::jovString &pathFilter, const jovTools::jovString &statusFilter);
    // The failed calls of the cache as the listing pages receive
    // (RestCall::toListingEntry), in id order.
    QJsonArray failedRestCallsListing(const jovTools::jovString &verbFilter,
                                      const jovTools::jovString &pathFilter) const;
    bool deleteFromRestCache(const jovTools::jovString &id);
    // Takes the cached call out of the cache (and its file), gives it the
    // callback id and the arguments as parameters and sends it again,
    // answering `page` when one is given (else the page it was made for).
    bool resubmitRestCall(const jovTools::jovString &id, const jovTools::jovString &callback,
                          const QJsonObject &arguments, CoursePage *page = nullptr);
    bool saveRestCall(RestCall *call);
    bool loadRestCalls(CoursePage *bridge, const jovTools::jovString &folder);
    // "{save}/{userId}/rest"; empty when it does not exist and may not or
    // cannot be made.
    jovTools::jovString getDefaultRestSaveFolder(bool create) const;
    jovTools::jovString getRestCallSavePath(RestCall *call, bool create) const;
    void initRestLog();
    void appendToRestLog(RestCall *call, const jovTools::jovString &event);

    // ---- module downloads for pages ----
    // Fetches a lab module archive into the download folder for a page and
    // answers the page under the callback id, with the properties
    // {"path": "/DownloadModule"}. `downloadFile` is a full address (when it
    // begins "http" in any letter case; the archive's name is its last path
    // segment) or an archive name under "module.download.baseurl", or else
    // under the CDN address of the container "module.download.container".
    // Refused at once: 405 "downloadFile not specified"; 405 "Invalid
    // downloadFile: " + name for a name that is empty or holds "/", "\" or is
    // "." or ".."; 0 without network; 491 "Download in progress for module" +
    // downloadFile while one runs; 484 "Unable to locate container: " + name;
    // 381 "Can't write to: " + path. An archive already there is kept as
    // ".bak". While data arrive "downloadprogress" is broadcast
    // ("downloadFile", "percentDownloaded": 0 until the size is known), in a
    // page scope when the download was asked for in one. At the
    // end: 408 "Download timeout" (also for a download still running after
    // "runtime.update.timeout.secs", archive removed); 380 "Aborted download"
    // (archive removed);
    // the HTTP status and reason of a failed request; 382 "Unknown archive
    // format: " + name (archive kept) for a name not ending ".zip"; 382
    // "Archive not verified: " + name (archive removed) unless size, SHA-256
    // checksum and entries agree with the module's entry of the update
    // manifest; 382 "Unable to unzip: " + path; or 200 with
    // {"moduleDirectory": "<download folder>/<module>"}, the archive removed.
    // A failed download of the start module ("startup.lab") makes the
    // application fall back to its base copy. Returns the running request,
    // or null when none was started.
    QNetworkReply *downloadModule(const jovTools::jovString &downloadFile, CoursePage *bridge,
                                  const jovTools::jovString &callbackId);
    // The archive being written; empty when no download runs.
    jovTools::jovString moduleDownloadPath() const;

    // ---- the web storage, built beside this class ----
    struct WebStorageHooks
    {
        // Makes the web storage of the user id and loads its values.
        std::function<WebStorage *(Student &student, const jovTools::jovString &id, CoursePage *bridge)> make;
        std::function<void(WebStorage *storage)> destroy;
    };
    // Empty hooks: no web storage.
    static WebStorageHooks &webStorageHooks();

    // ---- the members, in the order of the data model ----
    jovTools::jovString name;
    jovTools::jovString password;
    Logger *restLog = nullptr;
    bool serverUnavailable = false;
    jovTools::jovString token;
    QDateTime tokenExpiry;
    jovTools::jovString refreshingToken;
    QList<RestCall *> parkedCalls;
    jovTools::jovString userId;
    WebStorage *webStorage = nullptr;
    std::map<QNetworkReply *, RestCall *> replies;
    std::map<jovTools::jovString, RestCall *> restCache;
    std::map<jovTools::jovString, QList<RestCall *>> conditionalCalls;
    jovTools::jovNetworkUtils *network = nullptr;
    DownloadModuleCall *moduleDownload = nullptr;

public Q_SLOTS:
    void onRestReply(QNetworkReply *reply);
    void onDownloadModuleFinished();
    void onDownloadModuleProgress(qint64 received, qint64 total);
    void onDownloadModuleReadyRead();
    // Aborts the running download, which then answers its page 380; nothing
    // when none runs.
    void cancelDownloadModule();
    void cancelRestCalls(CoursePage *bridge);
    void onReplyDestroyed(QObject *reply);

private:
    class EntryGuard;

    // Aborts the replies in flight without answering and deletes every call
    // in flight, parked or waiting for another call.
    void releaseCalls();
    // Steps 2 to 5 of finishing, for a call that was not sent.
    void completeCall(RestCall *call);
    QMap<QString, QVariant> answerProperties(const RestCall *call, bool withSource) const;
    QNetworkReply *sendToCourseServer(RestCall *call);
    void destroyWebStorage();
    // Ends a running module download without answering its page; its
    // partial archive is removed.
    void releaseModuleDownload();
    static Student *findByName(const jovTools::jovString &lowerName);
    static void dispose(Student *student);

    bool mRetired = false;
};

} // namespace vornik
