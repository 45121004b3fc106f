#pragma once
// One request of a page to the course server's REST service: what to send,
// whom to answer, how it went, and the two timers that watch its network
// reply. A call has exactly one owner at a time (the page bridge until it
// hands the call to a student, then the student's tables or the code that
// finishes it); it belongs to no Qt parent. Saved calls and REST log entries
// use its XML form. Main thread only.

#include "online/course/CoursePage.h"
#include "jovTools/text/jovString.h"

#include <QDateTime>
#include <QJsonObject>
#include <QObject>
#include <QTimer>
#include <QVariantMap>

class QNetworkReply;

namespace jovTools {
class jovXMLElement;
}

namespace vornik {

class Student;

class RestCall : public QObject
{
    Q_OBJECT
public:
    // Answer states of the network reply.
    enum ReplyState { NotSent = 0, Waiting = 2, Received = 3, TimedOut = 9 };

    explicit RestCall(CoursePage *bridge);
    ~RestCall() override;

    // A call as a page asks for it: the service path as given, the method
    // lower-cased as verb, the arguments "contentType", "callbackId",
    // "noAuth" and "executeOnCallback" (the id of the call it waits for;
    // empty when missing or not a text), every argument as a parameter, and
    // the body.
    static RestCall *fromPageRequest(CoursePage *bridge, const jovTools::jovString &method,
                                     const jovTools::jovString &path, const QJsonObject &arguments,
                                     const jovTools::jovString &body);

    // Whether the page that the call answers is still alive.
    bool bridgeActive() const;
    // Binds the call to another page (a resubmitted call answers its new page).
    void setBridge(CoursePage *page);

    void deleteReply();
    // Attaches the network reply of a sent call and starts the response
    // timer ("rest.timeout.secs", 60 s when unset; none when 0 or less).
    void setReply(QNetworkReply *reply);
    bool success() const;

    // The call as an element "RestCall" (the caller owns it); the response
    // only when asked for, the body and content type only when not empty.
    jovTools::jovXMLElement *toXml(bool withResponse) const;
    jovTools::jovString toXmlString(bool withResponse) const;
    // A call read from its XML text, bound to the page; null when the text is
    // not XML or lacks "Path" or "Verb". Elements that are missing read as a
    // new call's values.
    static RestCall *fromXml(const jovTools::jovString &text, CoursePage *bridge);

    // The entry of a listing of saved calls: "restId", "timestamp", "path",
    // "verb", "status" (as text) and "body" when the body is a JSON object or
    // array.
    QJsonObject toListingEntry() const;

    // The running number of the ids; 1 before the first call of a run.
    static int sIdCounter;

    // ---- the members the course user reads and writes ----
    CoursePage *bridge = nullptr;
    Student *student = nullptr;
    jovTools::jovString path;
    jovTools::jovString verb;
    jovTools::jovString body;
    jovTools::jovString callback;
    jovTools::jovString contentType;
    QVariantMap params;
    int attempts = 0;
    int status = -1;
    jovTools::jovString response;
    jovTools::jovString source;
    jovTools::jovString errorText;
    jovTools::jovString sentToken;
    bool sendToServer = false;
    bool noRetry = false;
    bool noAuth = false;
    int replyState = NotSent;
    int qtError = -1;
    jovTools::jovString qtErrorString;
    QDateTime timestamp;
    jovTools::jovString id;
    jovTools::jovString condition;
    QNetworkReply *reply = nullptr;
    QTimer responseTimer;
    QTimer progressTimer;

public Q_SLOTS:
    void onTimeout();
    void stopTimeoutTimers();
    void onDownloadProgress(qint64 received, qint64 total);
    void onReplyDestroyed(QObject *object);

private:
    CoursePage::Handle mBridgeHandle;
};

// The number of whole milliseconds in a property of the program's table
// that gives seconds, read as the table's default when the property is
// absent or not a number; 0 when that is not above 0.
int restTimeoutMillis(const char *property);

} // namespace vornik
