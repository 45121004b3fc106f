/*
 * Carries one REST request from its making to its end, and turns it into XML and back. setReply
 * ties a network reply to the call and starts the response timer; arriving data starts or restarts
 * the progress timer. Either timer leads to onTimeout, which marks the call and aborts the reply.
 * The handlers share replyState, which tells a call still waiting from one fully received or timed
 * out.
 */
#include "online/course/RestCall.h"

#include "jovTools/xml/jovXMLElement.h"
#include "online/net/jovNetworkUtils.h"
#include "jovTools/values/jovProgramKeys.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkReply>

#include <cmath>
#include <memory>

namespace vornik {

using jovTools::jovString;
using jovTools::jovXMLElement;

// Shared by all calls and never reset, so that ids made within the same second still differ.
int RestCall::sIdCounter = 1;

namespace {

jovXMLElement *restCallChild(const char *name, const jovString &value)
{
    return new jovXMLElement(name, value);
}

jovString restCallBoolText(bool value)
{
    return value ? "true" : "false";
}

// A flag argument of a page: a JSON truth value, or a text whose first
// letter says yes.
bool pageArgumentFlag(const QJsonValue &value)
{
    // Numbers count as yes unless 0; an absent value, null, a list or an object is no.
    if (value.isBool())
        return value.toBool();
    if (value.isString())
        return jovString(value.toString()).ToBool();
    if (value.isDouble())
        return value.toDouble() != 0.0;
    return false;
}

} // namespace

// Gives a timeout property, held in seconds, as milliseconds for a QTimer: "2.5" becomes 2500.
// Callers take 0 as no time limit and start no timer.
int restTimeoutMillis(const char *property)
{
    bool isNumber = false;
    const double given = jovTools::programkeys::text(property).ToDouble(&isNumber);
    // Only a text that is no number falls back to the default; a given 0 or negative number stands
    // and turns the limit off.
    const double seconds = isNumber ? given : jovTools::programkeys::defaultOf(property).ToDouble();
    // Negated so that a value that is not a number at all (NaN) also ends here.
    if (!(seconds > 0.0))
        return 0;
    // Whole milliseconds, cut toward zero; the small allowance keeps decimal
    // seconds such as 0.7 from losing a millisecond to their binary form.
    const double millis = std::floor(seconds * 1000.0 + 1e-6);
    // Capped at the largest int, since converting a bigger double would be undefined.
    return millis > 2147483647.0 ? 2147483647 : int(millis);
}

// The handle is taken now, while the page surely lives; later it alone tells whether the pointer
// may still be used.
RestCall::RestCall(CoursePage *page) : bridge(page), mBridgeHandle(page ? page->handle() : CoursePage::Handle())
{
    id = jovString(QDateTime::currentDateTimeUtc().toString("yyMMddhhmmss")) + "_"
         + jovString::stringFromInt(sIdCounter++);
    responseTimer.setSingleShot(true);
    progressTimer.setSingleShot(true);
    connect(&responseTimer, &QTimer::timeout, this, &RestCall::onTimeout);
    connect(&progressTimer, &QTimer::timeout, this, &RestCall::onTimeout);
}

RestCall::~RestCall()
{
    responseTimer.stop();
    progressTimer.stop();
    disconnect(&responseTimer, nullptr, this, nullptr);
    disconnect(&progressTimer, nullptr, this, nullptr);
    deleteReply();
}

// The caller owns the new call. params keeps every argument, including those also copied into
// fields of their own.
RestCall *RestCall::fromPageRequest(CoursePage *page, const jovString &method, const jovString &servicePath,
                                    const QJsonObject &arguments, const jovString &requestBody)
{
    auto *call = new RestCall(page);
    call->path = servicePath;
    call->verb = method.ToLower();
    call->contentType = jovString(arguments.value("contentType").toString());
    call->callback = jovString(arguments.value("callbackId").toString());
    call->params = arguments.toVariantMap();
    call->body = requestBody;
    call->noAuth = pageArgumentFlag(arguments.value("noAuth"));
    // Only a text is taken as a condition; a value of another type leaves it empty.
    const QJsonValue after = arguments.value("executeOnCallback");
    call->condition = after.isString() ? jovString(after.toString()) : jovString();
    return call;
}

// Ask this before using the page, because the pointer itself is not cleared when the page goes.
bool RestCall::bridgeActive() const
{
    return bridge && CoursePage::isActive(mBridgeHandle);
}

// Pointer and handle change together; otherwise the handle would vouch for another page.
void RestCall::setBridge(CoursePage *page)
{
    bridge = page;
    mBridgeHandle = page ? page->handle() : CoursePage::Handle();
}

void RestCall::deleteReply()
{
    if (!reply)
        return;
    // Disconnected first, so that a reply being let go can no longer reach this call. Its deletion
    // is deferred because this may run inside one of its own signals.
    disconnect(reply, nullptr, this, nullptr);
    reply->deleteLater();
    reply = nullptr;
}

void RestCall::setReply(QNetworkReply *newReply)
{
    // Setting the same reply again must do nothing, as deleteReply would release the very reply
    // being kept.
    if (newReply == reply)
        return;
    deleteReply();
    reply = newReply;
    if (!reply)
        return;
    connect(reply, &QObject::destroyed, this, &RestCall::onReplyDestroyed);
    connect(reply, &QNetworkReply::finished, this, &RestCall::stopTimeoutTimers);
    connect(reply, &QNetworkReply::downloadProgress, this, &RestCall::onDownloadProgress);
    replyState = Waiting;
    // Unset, a call still ends: a stalled server must not leave a page
    // waiting for ever.
    const int millis = restTimeoutMillis("rest.timeout.secs");
    if (millis > 0)
        responseTimer.start(millis);
}

bool RestCall::success() const
{
    return jovTools::httpSuccess(status);
}

// The caller owns the returned tree. Parameter values are written as text, so a number 5 read back
// by fromXml is the text "5".
jovXMLElement *RestCall::toXml(bool withResponse) const
{
    auto *root = new jovXMLElement("RestCall");
    root->addElement(restCallChild("Path", path));
    root->addElement(restCallChild("Verb", verb));
    root->addElement(restCallChild("Callback", callback));
    root->addElement(restCallChild("Id", id));
    for (auto it = params.constBegin(); it != params.constEnd(); ++it) {
        auto *param = new jovXMLElement("Param");
        param->addElement(restCallChild("Name", jovString(it.key())));
        param->addElement(restCallChild("Value", jovString(it.value().toString())));
        root->addElement(param);
    }
    root->addElement(restCallChild("NoRetry", restCallBoolText(noRetry)));
    root->addElement(restCallChild("NoAuth", restCallBoolText(noAuth)));
    root->addElement(restCallChild("Status", jovString::stringFromInt(status)));
    root->addElement(restCallChild("QtError", jovString::stringFromInt(qtError)));
    root->addElement(restCallChild("QtErrorString", qtErrorString));
    if (withResponse) {
        jovXMLElement *element = restCallChild("Response", response);
        element->setValueIsCData(true);
        root->addElement(element);
    }
    // An unset time is written as empty text, which fromXml leaves unset. The ISO form holds whole
    // seconds, so milliseconds are lost.
    root->addElement(restCallChild(
        "Timestamp", timestamp.isValid() ? jovString(timestamp.toUTC().toString(Qt::ISODate)) : jovString()));
    if (!body.IsEmpty()) {
        jovXMLElement *element = restCallChild("Body", body);
        element->setValueIsCData(true);
        root->addElement(element);
    }
    if (!contentType.IsEmpty())
        root->addElement(restCallChild("ContentType", contentType));
    return root;
}

jovString RestCall::toXmlString(bool withResponse) const
{
    std::unique_ptr<jovXMLElement> element(toXml(withResponse));
    return element->toJovString(false);
}

// Returns null for text that does not parse or lacks a Path or Verb; otherwise the caller owns the
// call. Both are checked before the call is made, so nothing needs freeing on failure.
RestCall *RestCall::fromXml(const jovString &text, CoursePage *page)
{
    std::unique_ptr<jovXMLElement> root(jovXMLElement::createFromString(text, false, false));
    if (!root)
        return nullptr;
    jovXMLElement *pathElement = root->getFirstChild("Path");
    jovXMLElement *verbElement = root->getFirstChild("Verb");
    if (!pathElement || !verbElement)
        return nullptr;

    auto *call = new RestCall(page);
    call->path = pathElement->getValue();
    call->verb = verbElement->getValue().ToLower();
    call->callback = root->getChildValue("Callback");
    // Replaces the id the constructor made; without an Id element the new one stays.
    if (jovXMLElement *element = root->getFirstChild("Id"))
        call->id = element->getValue();
    for (jovXMLElement *param : root->getChildren("Param")) {
        call->params.insert(param->getChildValue("Name").toQString(),
                            QVariant(param->getChildValue("Value").toQString()));
    }
    call->noRetry = root->getChildValue("NoRetry").ToBool();
    call->noAuth = root->getChildValue("NoAuth").ToBool();
    if (jovXMLElement *element = root->getFirstChild("Status"))
        call->status = int(element->getIntValue());
    call->response = root->getChildValue("Response");
    if (jovXMLElement *element = root->getFirstChild("QtError"))
        call->qtError = int(element->getIntValue());
    call->qtErrorString = root->getChildValue("QtErrorString");
    const jovString stamp = root->getChildValue("Timestamp");
    if (!stamp.IsEmpty())
        call->timestamp = QDateTime::fromString(stamp.toQString(), Qt::ISODate).toUTC();
    call->body = root->getChildValue("Body");
    call->contentType = root->getChildValue("ContentType");
    return call;
}

QJsonObject RestCall::toListingEntry() const
{
    QJsonObject entry;
    entry.insert("restId", id.toQString());
    entry.insert("timestamp", timestamp.isValid() ? timestamp.toUTC().toString(Qt::ISODate) : QString());
    entry.insert("path", path.toQString());
    entry.insert("verb", verb.toQString());
    entry.insert("status", QString::number(status));
    // The body is listed only when it parses as a JSON object or array; other text is left out of
    // the entry.
    const QJsonDocument parsed = QJsonDocument::fromJson(body.toByteArray());
    if (parsed.isObject())
        entry.insert("body", parsed.object());
    else if (parsed.isArray())
        entry.insert("body", parsed.array());
    return entry;
}

void RestCall::onTimeout()
{
    responseTimer.stop();
    progressTimer.stop();
    if (!student)
        return;
    // With a source set, status and error text stay as they are, but the reply is still aborted
    // below.
    if (source.IsEmpty()) {
        // Everything has arrived, so a late timer must not turn the call into a failure.
        if (replyState == Received)
            return;
        if (replyState == Waiting) {
            status = 478;
            errorText = "No response from server.";
        } else {
            status = 479;
            errorText = "Unknown timeout error";
        }
    }
    // Set before the abort, so that handlers running inside it already see the timeout.
    replyState = TimedOut;
    // Aborting finishes the reply at once: the student's reply handler runs
    // inside this call and may delete this call. Nothing after it.
    if (reply && reply->isRunning())
        reply->abort();
}

void RestCall::stopTimeoutTimers()
{
    responseTimer.stop();
    progressTimer.stop();
}

void RestCall::onDownloadProgress(qint64 received, qint64 total)
{
    // Without this, a report of 0 out of 0 bytes would pass for a complete answer below.
    if (received <= 0)
        return;
    // An unknown total is reported as -1, so such an answer never counts as Received here; the
    // finished signal stops its timers instead.
    if (received != total || replyState == TimedOut) {
        replyState = Waiting;
        if (progressTimer.isActive()) {
            // Each further piece restarts the running limit with its old length; the property is
            // read only when the timer is not running.
            progressTimer.start(progressTimer.interval());
        } else {
            const int millis = restTimeoutMillis("rest.timeout.secs.progress");
            if (millis > 0)
                progressTimer.start(millis);
        }
        return;
    }
    // Reached when the counts agree, for example 500 of 500 bytes.
    responseTimer.stop();
    progressTimer.stop();
    replyState = Received;
}

void RestCall::onReplyDestroyed(QObject *object)
{
    // Forgets a reply deleted by someone else, so that deleteReply finds nothing to release.
    if (object == reply)
        reply = nullptr;
}

} // namespace vornik
