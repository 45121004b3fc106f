// The path of a student's REST calls: waiting, answers from the cache or the
// lab's files, the request to the course server, the reply with its token
// renewal, retries and TLS errors, and answering the page.
#include "online/course/Student.h"

#include "app/runtime/VornikApp.h"
#include "jovTools/files/jovTextFile.h"
#include "jovTools/values/jovDataHolder.h"
#include "online/course/CourseInternals.h"
#include "online/course/DownloadModuleCall.h"
#include "online/course/RestCall.h"
#include "online/net/jovNetworkUtils.h"
#include "jovTools/values/jovProgramKeys.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QDir>
#include <QUrl>

namespace vornik {

using coursedetail::paramFlag;
using jovTools::jovString;

namespace {

// A JSON text value, quotes included.
jovString loginJsonText(const jovString &text)
{
    // The text is serialised as the single element of an array and the brackets are cut off again,
    // which leaves the escaping to Qt. For Ann the array ["Ann"] has 7 characters, and the middle
    // 5 are the quoted name.
    const QByteArray array = QJsonDocument(QJsonArray{text.toQString()}).toJson(QJsonDocument::Compact);
    return jovString(array.mid(1, array.size() - 2));
}

// The user id as the login answer writes it: bare when it is a number.
jovString loginJsonUserId(const jovString &id)
{
    // An id that is empty, holds letters or does not fit 64 bits fails the conversion and is
    // written as quoted text: 42 stays bare, a42 gets quotes.
    bool number = false;
    id.toByteArray().toLongLong(&number);
    return number ? id : loginJsonText(id);
}

// Whether the address stays on the course server: a service path can
// neither change the scheme, host or port nor add user information.
bool staysOnCourseServer(const QUrl &server, const QUrl &target)
{
    // The address is parsed from server and path joined as text, so the path could alter what
    // comes before it. After a bare host name, a path starting with "@other" would turn that host
    // into user information and make "other" the host; one starting with ":81" would set the port.
    return target.isValid() && target.scheme() == server.scheme() && target.host() == server.host()
           && target.port() == server.port() && target.userInfo().isEmpty();
}

// The address's path with its "." and ".." steps taken (also those written
// with escaped dots); an escaped slash stays a name's part, as it is sent.
QString cleanedPath(const QUrl &url)
{
    // The fully encoded form keeps "%2F" distinct from a real slash. The dots are unescaped first
    // because cleanPath knows only plain ones: "/a/%2E%2e/b" becomes "/a/../b" and then "/b".
    QString path = url.path(QUrl::FullyEncoded);
    path.replace(QLatin1String("%2e"), QLatin1String("."), Qt::CaseInsensitive);
    return QDir::cleanPath(path);
}

// Whether the address's path holds an escaped slash or backslash together
// with a ".." step (also one written with escaped dots, or one the escaped
// separators mark off): a server that decodes them before it takes the
// steps could leave the REST root. The query is no part of the path.
bool escapesBesideStepUp(const QUrl &url)
{
    QString path = url.path(QUrl::FullyEncoded);
    const QLatin1String slash("%2f");
    const QLatin1String backslash("%5c");
    // Without an escaped separator, cleanedPath already sees each step, and the root comparison is
    // enough.
    if (!path.contains(slash, Qt::CaseInsensitive) && !path.contains(backslash, Qt::CaseInsensitive))
        return false;
    path.replace(QLatin1String("%2e"), QLatin1String("."), Qt::CaseInsensitive);
    path.replace(slash, QLatin1String("/"), Qt::CaseInsensitive);
    path.replace(backslash, QLatin1String("/"), Qt::CaseInsensitive);
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // The separators are unified in this copy only, and whole parts are compared.
    // "/restservices/a%2f..%2fb" yields a ".." part and is refused; "a%2fb" has none, and a name
    // such as "a..b" is no step.
    return path.split(QLatin1Char('/')).contains(QLatin1String(".."));
}

// Whether the address's path, cleaned, stays below the course server's REST
// root ("restservices" below the server's own path), with no ".." step
// beside an escaped separator.
bool staysBelowRestRoot(const QUrl &server, const QUrl &target)
{
    if (escapesBesideStepUp(target))
        return false;
    // A server path "/lms" gives the root "/lms/restservices"; the outer cleaning removes the
    // double slash when the server's path is just "/".
    const QString root = QDir::cleanPath(cleanedPath(server) + QLatin1String("/restservices"));
    const QString path = cleanedPath(target);
    // The slash after the root matters: without it "/restservicesX" would pass as lying below
    // "/restservices".
    return path.compare(root, Qt::CaseInsensitive) == 0 || path.startsWith(root + '/', Qt::CaseInsensitive);
}

} // namespace

// Changes the text in place. A value put in may itself contain a key that comes later in the list,
// which is then replaced too.
void Student::replaceContextMacros(jovString &text)
{
    const jovString group("ContextMacroGroup");
    for (const jovString &key : jovTools::jovDataHolder::getDataHolderNames(group)) {
        if (!key.IsEmpty() && text.Contains(key))
            text.Replace(key, jovTools::jovDataHolder::getDataHolderValue(key, group));
    }
}

// makeRestCall uses this without the source, for errors answered before there is a response;
// doRestCallback includes it so that the page can tell a cached answer from a server one.
QMap<QString, QVariant> Student::answerProperties(const RestCall *call, bool withSource) const
{
    QMap<QString, QVariant> properties;
    properties.insert("path", call->path.toQString());
    properties.insert("timestamp", call->timestamp.isValid() ? call->timestamp.toUTC().toString(Qt::ISODate)
                                                             : QString());
    properties.insert("restId", call->id.toQString());
    if (withSource)
        properties.insert("source", call->source.toQString());
    return properties;
}

// ---------------------------------------------------------------------------
// sending

void Student::makeRestCall(RestCall *call)
{
    // Takes the call over. On return it may be waiting, in flight, cached or deleted, so callers
    // must not touch it afterwards. New calls, retries, resubmitted calls and released conditional
    // ones all come through here.
    if (!call)
        return;
    EntryGuard guard;
    if (mRetired) {
        delete call;
        return;
    }

    replaceContextMacros(call->path);
    // The condition is the id of another call. This one waits under that id until
    // doConditionalRestCalls releases or deletes it.
    if (!call->condition.IsEmpty()) {
        conditionalCalls[call->condition].append(call);
        return;
    }
    // While a rejected token is being renewed, calls wait for its end.
    if (!refreshingToken.IsEmpty()) {
        parkedCalls.append(call);
        return;
    }

    // A retried or resubmitted call still carries the results of its last run. A leftover source
    // would pass for a found answer, and a leftover errorText could be mistaken for a path error
    // below. The attempts counter is deliberately not reset.
    call->timestamp = QDateTime::currentDateTimeUtc();
    call->source = jovString();
    call->errorText = jovString();
    call->student = this;
    call->sendToServer = false;
    QMap<QString, QVariant> properties = answerProperties(call, false);

    const bool refreshResponse = paramFlag(call->params, "refreshResponse");
    const bool serverOnly = paramFlag(call->params, "serverOnly");
    const bool cacheOnly = paramFlag(call->params, "cacheOnly");
    call->noRetry = paramFlag(call->params, "noRetry");
    appendToRestLog(call, RestLogEvents::REC_CLIENT);

    if (!serverOnly && !name.IsEmpty()) {
        // Status and response are copied because the cached call stays the cache's own. Only
        // successful entries are asked for, so a stored failed write never serves as an answer.
        if (RestCall *cached = getCachedCallWithVerbAndPath(call, true)) {
            call->status = cached->status;
            call->response = cached->response;
            call->source = "cache";
            appendToRestLog(call, RestLogEvents::FOUND_CACHE);
        }
    }

    // With refreshResponse the server is asked although a cached answer was found. That answer
    // stays in the call, and onRestReply falls back on it if the server fails.
    if (!cacheOnly && (call->source.IsEmpty() || refreshResponse)) {
        if (isDefaultUser()) {
            makeRestCallForDefaultUser(call);
        } else if (call->noAuth) {
            call->sendToServer = true;
        } else {
            const int status = authenticateRest(call->bridge);
            // The student may have been retired during the authentication, so the flag is checked
            // again before any member is used.
            if (mRetired) {
                delete call;
                return;
            }
            if (!jovTools::httpSuccess(status)) {
                const jovString message = jovString("Primary user not authenticated: ") + name;
                appendToRestLog(call, jovString(RestLogEvents::REST_ERROR) + ": " + message);
                if (call->bridgeActive())
                    call->bridge->handleCallback(status, jovString(), message, call->callback, properties, -1,
                                                 jovString());
                delete call;
                return;
            }
            // With the local marker as token nothing is sent. A cached answer is still delivered;
            // without one the status becomes 0, which doRestCallback turns into 503 while the
            // server counts as unavailable.
            if (token != localCredentialsMarker())
                call->sendToServer = true;
            else if (call->source.IsEmpty())
                call->status = 0;
        }
    }

    ++call->attempts;
    if (!call->sendToServer) {
        completeCall(call);
        return;
    }

    // Kept so that a later 401 can be matched with the token it was given for, which may no longer
    // be the current one.
    call->sentToken = token;
    QNetworkReply *reply = sendToCourseServer(call);
    if (!reply) {
        // Tells the two causes of a null reply apart by the start of the text, so this wording
        // must stay the same as in sendToCourseServer.
        const bool badPath = call->errorText.StartsWith("Invalid REST path");
        const jovString message = badPath ? call->errorText : jovString("Unknown verb: ") + call->verb;
        appendToRestLog(call, jovString(RestLogEvents::REST_ERROR) + ": " + message);
        if (call->bridgeActive())
            call->bridge->handleCallback(405, jovString(), message, call->callback, properties, -1, jovString());
        delete call;
        return;
    }
    // Should the reply be destroyed before it is handled, onReplyDestroyed takes its entry out of
    // the map.
    connect(reply, &QObject::destroyed, this, &Student::onReplyDestroyed);
    call->setReply(reply);
    replies[reply] = call;
    appendToRestLog(call, RestLogEvents::SENT_SERVER);
}

QNetworkReply *Student::sendToCourseServer(RestCall *call)
{
    const jovString verb = call->verb;
    // Verbs are compared in lower case only: "GET" gives null here and is answered with 405.
    if (verb != "get" && verb != "post" && verb != "put" && verb != "delete")
        return nullptr;

    const jovString server = coursedetail::restServer();
    const QUrl serverUrl(server.toQString(), QUrl::TolerantMode);
    const QUrl url((server + call->path).toQString(), QUrl::TolerantMode);
    // The bearer token goes to the course server only.
    if (!server.IsEmpty() && (!staysOnCourseServer(serverUrl, url) || !staysBelowRestRoot(serverUrl, url))) {
        call->errorText = jovString("Invalid REST path: ") + call->path;
        return nullptr;
    }

    QNetworkRequest request(url);
    request.setRawHeader("Accept", "application/json");
    request.setRawHeader("Type", "application/json");
    request.setRawHeader("X-Folivant", "SC");
    // A noAuth call goes out without the token, which is why onRestReply takes its 401 as final.
    if (!call->noAuth)
        request.setRawHeader("Authorization", QByteArray("Bearer ") + token.toByteArray());
    if (!call->contentType.IsEmpty())
        request.setRawHeader("content-type", call->contentType.toByteArray());

    if (verb == "get")
        return network->get(request);
    if (verb == "post")
        return network->post(request, call->body.toByteArray());
    if (verb == "put")
        return network->put(request, call->body.toByteArray());
    return network->deleteResource(request);
}

// Answers from the current lab's json folder instead of the server: "/restservices/users/5" is
// looked up as "users-5.json". Without a lab or a readable file the status is 404. sendToServer
// stays false, so makeRestCall completes the call at once.
void Student::makeRestCallForDefaultUser(RestCall *call)
{
    jovString file = call->path.AfterFirst("restservices/", true);
    file.Replace('/', '-');
    file += ".json";
    const jovString lab = VornikApp::app ? VornikApp::app->getCurrentLabPath() : jovString();
    jovString path = lab + "/json/" + file;
    jovString text;
    if (!lab.IsEmpty() && jovTools::jovTextFile::readTextFromFile(path, &text)) {
        call->response = text;
        call->status = 200;
        call->source = "default";
    } else {
        call->status = 404;
        call->source = jovString();
    }
}

// ---------------------------------------------------------------------------
// replies

void Student::onRestReply(QNetworkReply *reply)
{
    if (!reply)
        return;
    // A module download ends through its own handler.
    if (moduleDownload && moduleDownload->reply == reply)
        return;
    EntryGuard guard;
    auto it = replies.find(reply);
    if (it == replies.end() || !it->second) {
        // Not a call: the token request, for one, reads its own TLS record.
        if (it != replies.end())
            replies.erase(it);
        reply->abort();
        return;
    }
    // Fetched before anything else can return, so that the TLS record is taken even for a retired
    // student.
    const jovString tlsErrors = network->getSslErrors(reply);
    RestCall *call = it->second;
    replies.erase(it);
    // The entry is already out of the map, so the later destruction of this reply needs no
    // handling.
    disconnect(reply, &QObject::destroyed, this, &Student::onReplyDestroyed);
    if (mRetired) {
        delete call;
        return;
    }

    const QVariant statusAttribute = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Without an HTTP answer, as after a failed connection, there is no attribute and the status
    // counts as 0.
    const int httpStatus = statusAttribute.isValid() ? statusAttribute.toInt() : 0;
    const int networkError = int(reply->error());

    // A call sent without the token is not helped by a new one: its 401 is
    // its answer.
    if (httpStatus == 401 && !call->noAuth) {
        // The token this call used is already being renewed, so it joins the waiting calls instead
        // of starting a second renewal. A 401 for some other token during a renewal goes on below
        // as an ordinary failure.
        if (!refreshingToken.IsEmpty() && refreshingToken == call->sentToken) {
            call->deleteReply();
            parkedCalls.append(call);
            return;
        }
        if (refreshingToken.IsEmpty()) {
            call->deleteReply();
            parkedCalls.append(call);
            // Set before the renewal starts, because a non-empty refreshingToken is what makes
            // makeRestCall park the calls that arrive meanwhile.
            refreshingToken = call->sentToken;
            token = jovString();
            retrieveRestAuthToken();
            return;
        }
    }

    const bool timedOut = call->replyState == RestCall::TimedOut;
    // All four conditions count: a reply with status 200 that has TLS errors is still a failure.
    const bool succeeded = jovTools::httpSuccess(httpStatus) && networkError == QNetworkReply::NoError
                           && tlsErrors.IsEmpty() && !timedOut;
    bool logFailure = false;
    if (succeeded) {
        call->status = httpStatus;
        call->qtError = 0;
        call->source = "server";
        call->replyState = RestCall::Received;
        appendToRestLog(call, RestLogEvents::REC_SERVER);
        call->response = jovString(reply->readAll());
    } else if (call->source == "cache") {
        appendToRestLog(call, jovString(RestLogEvents::REST_ERROR) + ": "
                                  + "Cached response found but no server response.  HTTP code: "
                                  + jovString::stringFromInt(call->status) + " Error: " + call->errorText);
    } else if (timedOut || (call->status >= 477 && call->status <= 479)) {
        appendToRestLog(call, jovString(RestLogEvents::REST_ERROR) + ": response timed out.");
        const int maxAttempts = std::max(0, jovTools::programkeys::whole("rest.max.attempts"));
        // attempts already includes the run that just ended. With a limit of 3 the call is sent
        // again after runs 1 and 2, and the third is the last; a limit of 0 or 1 means no retry.
        if (call->attempts < maxAttempts && !call->noRetry) {
            appendToRestLog(call, jovString(RestLogEvents::RETRY) + ": " + "Retrying REST call (previous attempts: "
                                      + jovString::stringFromInt(call->attempts) + "max attempts: "
                                      + jovString::stringFromInt(maxAttempts));
            // makeRestCall owns the call again and may delete it, hence the immediate return.
            makeRestCall(call);
            return;
        }
        logFailure = !timedOut;
    } else {
        if (!tlsErrors.IsEmpty()) {
            // TLS errors take precedence over the HTTP status: even a reply with 200 is answered
            // as 409, with the errors as its text.
            call->status = 409;
            call->errorText = tlsErrors;
        } else {
            call->status = httpStatus;
            call->errorText = jovString(reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString());
        }
        call->qtError = networkError;
        call->qtErrorString = jovString(reply->errorString());
        logFailure = !timedOut;
    }
    if (logFailure) {
        appendToRestLog(call, jovString(RestLogEvents::REST_ERROR) + ": " + "Response not received.  HTTP code: "
                                  + jovString::stringFromInt(call->status) + " Error: " + call->errorText);
    }
    finishRestReply(call);
}

// The object is already being destroyed, so only its address is compared and nothing is called on
// it.
void Student::onReplyDestroyed(QObject *object)
{
    for (auto it = replies.begin(); it != replies.end(); ++it) {
        if (static_cast<QObject *>(it->first) == object) {
            // A TLS record must not outlive its reply: a later reply at the
            // same address would inherit it.
            network->getSslErrors(it->first);
            replies.erase(it);
            return;
        }
    }
}

// ---------------------------------------------------------------------------
// finishing

void Student::finishRestReply(RestCall *call)
{
    EntryGuard guard;
    // The reply goes first because completeCall may delete the call; the response text was read
    // out of it before.
    call->deleteReply();
    completeCall(call);
}

void Student::completeCall(RestCall *call)
{
    EntryGuard guard;
    // The order matters: the page is answered first, then the cache may take the call, and the
    // calls waiting on it start last. They need its id and outcome, so it is deleted only at the
    // end, and only if the cache did not take it.
    if (call->bridgeActive())
        doRestCallback(call);
    const bool kept = cacheRestCall(call);
    doConditionalRestCalls(call);
    if (!kept)
        delete call;
}

void Student::doRestCallback(RestCall *call)
{
    if (!call->bridgeActive())
        return;
    QMap<QString, QVariant> properties = answerProperties(call, true);
    // A user lookup is not passed on as the server wrote it. Once extractUserId accepts it, the
    // page gets status 200 and a short object, such as {"name": "Ann", "id": 42, "source":
    // "server"}.
    if (call->path.Contains("/restservices/users/ids/") && extractUserId(call)) {
        const jovString text = jovString("{\"name\": ") + loginJsonText(name) + ", \"id\": " + loginJsonUserId(userId)
                               + ", \"source\": " + loginJsonText(call->source) + "}";
        call->bridge->handleCallback(200, text, jovString(), call->callback, properties, -1, jovString());
        return;
    }
    if (call->status == 0 && serverUnavailable)
        call->status = 503;
    call->bridge->handleCallback(call->status, call->response, call->errorText, call->callback, properties,
                                 call->qtError, call->qtErrorString);
}

void Student::doConditionalRestCalls(RestCall *call)
{
    EntryGuard guard;
    auto it = conditionalCalls.find(call->id);
    if (it == conditionalCalls.end())
        return;
    // The list is copied and its entry erased before any call starts, since makeRestCall can add
    // to conditionalCalls while the loop runs.
    const QList<RestCall *> waiting = it->second;
    conditionalCalls.erase(it);
    // Read before the loop: a call released below can complete at once and replace this one in the
    // cache, which deletes it.
    const bool succeeded = call->success();
    for (RestCall *next : waiting) {
        if (succeeded && !mRetired) {
            // Without clearing the condition, makeRestCall would only put the call back to wait,
            // for an id that has already finished.
            next->condition = jovString();
            makeRestCall(next);
        } else {
            // After a failure, or once the student is retired, waiting calls are dropped without
            // an answer to their page.
            delete next;
        }
    }
}

void Student::clearConditionalRestCalls()
{
    std::map<jovString, QList<RestCall *>> waiting;
    // The swap leaves the member empty before the first call is deleted.
    waiting.swap(conditionalCalls);
    for (auto &entry : waiting)
        qDeleteAll(entry.second);
}

// Cancels the calls of one page, or of all pages when bridge is null. Calls that are parked or
// waiting on a condition are not in replies and stay untouched.
void Student::cancelRestCalls(CoursePage *bridge)
{
    EntryGuard guard;
    // The replies are collected first because abort can finish a reply at once and change the map
    // during the loop. For the same reason each one is looked up again before use.
    std::vector<QNetworkReply *> chosen;
    for (const auto &entry : replies) {
        if (!bridge || (entry.second && entry.second->bridge == bridge))
            chosen.push_back(entry.first);
    }
    for (QNetworkReply *reply : chosen) {
        auto it = replies.find(reply);
        if (it == replies.end())
            continue;
        if (reply->isRunning()) {
            // A cancelled call is answered as failed, never sent again.
            if (it->second)
                it->second->noRetry = true;
            reply->abort();
        } else {
            // A reply no longer running has nothing to abort, so its call is removed here and the
            // page gets no answer. The TLS record is taken too, so that a later reply at the same
            // address does not inherit it.
            RestCall *call = it->second;
            replies.erase(it);
            network->getSslErrors(reply);
            delete call;
        }
    }
}

} // namespace vornik
