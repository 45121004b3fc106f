/*
 * Turns calls from page scripts into member function calls and sends the answers back as script
 * run in the page. A request enters at clientService, which checks the page, parses the arguments
 * and picks a handler from serviceTable. The handler receives a Call holding the callback id and
 * reply properties, and answers through reply, handleCallback and callDeferredJsObject, where the
 * page is checked again because it may have changed meanwhile. mAwaitingPage and
 * mCallbackFunctions tie listener registrations to one page load. A static map of live bridges
 * lets holders of a raw pointer ask whether it still stands for a bridge.
 */
#include "ui/html/HtmlQtBridge.h"

#include "action/Action.h"
#include "action/ActionManager.h"
#include "action/ActionOrigin.h"
#include "jovTools/base/jovPrompt.h"
#include "jovTools/ui/jovViewable.h"
#include "jovTools/values/jovPageAccess.h"
#include "ui/html/HtmlView.h"
#include "jovTools/values/jovProgramKeys.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QUrl>

#include <cstdio>

namespace vornik {

using jovTools::jovString;

std::map<HtmlQtBridge *, bool> HtmlQtBridge::sActiveBridges;

HtmlQtBridge::HtmlQtBridge(HtmlView *view)
    : QObject(nullptr), jovTools::Broadcaster(jovTools::BROADCAST_ALL), mView(view)
{
    sActiveBridges[this] = true;
}

HtmlQtBridge::~HtmlQtBridge()
{
    sActiveBridges.erase(this);
}

// Returns a copy, so bridges may come and go while the caller walks the list. A caller that runs
// page or action code in between should ask isBridgeActive before using the next pointer.
std::vector<HtmlQtBridge *> HtmlQtBridge::getActiveBridges()
{
    std::vector<HtmlQtBridge *> bridges;
    bridges.reserve(sActiveBridges.size());
    for (const auto &entry : sActiveBridges)
        bridges.push_back(entry.first);
    return bridges;
}

// Compares the address only and never follows the pointer, so the bridge asked about may already
// be deleted.
bool HtmlQtBridge::isBridgeActive(HtmlQtBridge *bridge)
{
    return sActiveBridges.find(bridge) != sActiveBridges.end();
}

jovString HtmlQtBridge::getJavascriptCallbackFunction(const jovString &event) const
{
    // The name is not lower-cased here, unlike in the setter: a function registered for "PageDone"
    // is found under "pagedone" only.
    auto it = mCallbackFunctions.find(event);
    return it == mCallbackFunctions.end() ? jovString() : it->second;
}

void HtmlQtBridge::setJavascriptCallbackFunction(const jovString &event, const jovString &function)
{
    mCallbackFunctions[event.ToLower()] = function;
}

void HtmlQtBridge::pageLoadStarted()
{
    // The names belong to functions of the page being left and may not exist in the next one. The
    // flag then stays set until pageJoined or pageLoadEnded clears it.
    mCallbackFunctions.clear();
    mAwaitingPage = true;
}

// A property getter called for its side effect: the web channel's read is the signal that the new
// page has arrived. Reading it earlier from elsewhere would let late registrations of the old page
// through.
int HtmlQtBridge::pageJoined()
{
    mAwaitingPage = false;
    return 0;
}

bool HtmlQtBridge::servesCurrentPage() const
{
    // Callers rely on this case: when the result is false, mView is not null.
    if (!mView)
        return true;
    return HtmlView::isLocalModuleContent(QUrl(mView->getCurrentUrl().toQString(), QUrl::TolerantMode));
}

// ---------------------------------------------------------------------------
// dispatch

jovString HtmlQtBridge::argText(const QJsonObject &args, const char *key)
{
    // A value of another type is not converted: the number 5 gives empty text, not "5". A numeric
    // "callbackId" therefore counts as none, and the call gets no reply.
    const QJsonValue value = args.value(QLatin1String(key));
    return value.isString() ? jovString(value.toString()) : jovString();
}

bool HtmlQtBridge::argFlag(const QJsonObject &args, const char *key)
{
    // The text "true" and the number 1 both count as false.
    const QJsonValue value = args.value(QLatin1String(key));
    return value.isBool() && value.toBool();
}

namespace {

void logBridgeLine(const jovString &line)
{
    std::fprintf(stderr, "%s\n", line.toCString());
    std::fflush(stderr);
    if (ActionManager *manager = ActionManager::instance())
        manager->logString(line);
}

} // namespace

// Patterns must be written in lower case, since the path is lower-cased before the comparison and
// a capital letter here would never match. The first matching row wins, so a new "*" row belongs
// after the exact rows it would cover.
const std::vector<std::pair<const char *, HtmlQtBridge::Service>> &HtmlQtBridge::serviceTable()
{
    // Matched in order against the lower-cased path; the one row that ends
    // in "*" matches every path that begins with what stands before it.
    static const std::vector<std::pair<const char *, Service>> table = {
        {"/expressionevaluator", &HtmlQtBridge::serveExpression},
        {"evaluateexpression", &HtmlQtBridge::serveExpression},
        {"/echo", &HtmlQtBridge::serveEcho},
        {"/localmodules", &HtmlQtBridge::serveLocalModules},
        {"/login", &HtmlQtBridge::serveLogin},
        {"/logout", &HtmlQtBridge::serveLogout},
        {"/weblayerevent", &HtmlQtBridge::serveWebLayerEvent},
        {"/restservices/*", &HtmlQtBridge::serveRestCall},
        {"/textfile", &HtmlQtBridge::serveTextFile},
        {"/clearconditionalrestcalls", &HtmlQtBridge::serveClearConditionalRestCalls},
        {"/downloadmodule", &HtmlQtBridge::serveDownloadModule},
        {"/cancelmoduledownload", &HtmlQtBridge::serveCancelModuleDownload},
        {"/failedrestrequests", &HtmlQtBridge::serveFailedRestRequests},
        {"/resubmitrestrequest", &HtmlQtBridge::serveResubmitRestRequest},
        {"/dataholdergroupvalues", &HtmlQtBridge::serveDataHolderGroupValues},
        {"/webstoragemodulevalues", &HtmlQtBridge::serveWebStorageModuleValues},
        {"/dataholdervalues", &HtmlQtBridge::serveDataHolderValues},
        {"/webstoragevalues", &HtmlQtBridge::serveWebStorageValues},
        {"/applicationsettings", &HtmlQtBridge::serveApplicationSettings},
        {"/dataholdervalue", &HtmlQtBridge::serveDataHolderValue},
        {"/webstoragevalue", &HtmlQtBridge::serveWebStorageValue},
        {"/scenedata", &HtmlQtBridge::serveSceneData},
        {"/setcontextmacro", &HtmlQtBridge::serveSetContextMacro},
        {"/clearwebstorage", &HtmlQtBridge::serveClearWebStorage},
        {"/clearcontextmacros", &HtmlQtBridge::serveClearContextMacros},
        {"/modulequestions", &HtmlQtBridge::serveModuleQuestions},
        {"/performaction", &HtmlQtBridge::servePerformAction},
        {"/registerjavascriptlistener", &HtmlQtBridge::serveRegisterListener},
    };
    return table;
}

void HtmlQtBridge::clientService(const QString &method, const QString &path, const QString &argsJson,
                                 const QString &body)
{
    // The log line can use mView without a test, because servesCurrentPage is true when there is
    // no view.
    if (!servesCurrentPage()) {
        logBridgeLine(jovString("Page service refused (not local module content): the page ")
                + mView->getCurrentUrl() + ": " + jovString(path));
        return;
    }
    // Broken JSON, an array and an empty object {} all give an empty object here. A page calling a
    // service that needs no arguments must still send at least one key.
    const QJsonObject args = QJsonDocument::fromJson(argsJson.toUtf8()).object();
    if (args.isEmpty())
        return;

    Call call;
    call.method = jovString(method.toLower());
    call.path = jovString(path);
    call.args = args;
    call.body = jovString(body);
    call.callbackId = argText(args, "callbackId");
    call.properties.insert(QStringLiteral("path"), path);
    // The flag travels in the properties, so it is still known in callDeferredJsObject when the
    // reply comes much later.
    call.properties.insert(QStringLiteral("showResponseInAlert"), argFlag(args, "showResponseInAlert"));

    // Whatever the service reads or starts is the page's doing.
    const jovTools::pageaccess::PageScope scope;
    const QByteArray lower = path.toLower().toUtf8();
    for (const auto &row : serviceTable()) {
        const QByteArray pattern(row.first);
        const bool matches = pattern.endsWith('*') ? lower.startsWith(pattern.left(pattern.size() - 1))
                                                   : lower == pattern;
        if (matches) {
            (this->*row.second)(call);
            // Leaves without touching a member, because an action run by servePerformAction may
            // have deleted this bridge.
            return;
        }
    }
    reply(call, 400, jovString(), jovString("Undefined client service: ") + call.path);
}

// Passes no network code, so an error object made on this way has neither "qtCode" nor "qtError".
void HtmlQtBridge::reply(Call &call, int status, const jovString &response, const jovString &error)
{
    handleCallback(status, response, error, call.callbackId, call.properties);
}

// ---------------------------------------------------------------------------
// replies

void HtmlQtBridge::handleCallback(int status, const jovString &response, const jovString &error,
                                  const jovString &callbackId, QVariantMap &properties, int qtCode,
                                  const jovString &qtError)
{
    if (callbackId.IsEmpty())
        return;
    if (!properties.contains(QStringLiteral("timestamp")))
        properties.insert(QStringLiteral("timestamp"), QDateTime::currentDateTimeUtc().toString(Qt::ISODate));
    if (status >= 200 && status <= 299) {
        callDeferredJsObject(callbackId, true, response, properties);
        return;
    }
    // A 404 with the response "x" rejects with "x", while a 503 with the same response drops it
    // and sends the error object instead.
    const jovString text = (status == 503 || response.IsEmpty()) ? errorObject(status, error, qtCode, qtError)
                                                                 : response;
    callDeferredJsObject(callbackId, false, text, properties);
}

jovString HtmlQtBridge::errorObject(int status, const jovString &error, int qtCode, const jovString &qtError)
{
    // The members in this order: "code", "error", "qtCode", "qtError"
    // (the writer orders them by name, which is the same order).
    QJsonObject object;
    // Status 503 with the error "down" and qtCode -1 gives {"code":503,"error":"down"}. A qtCode
    // of 0 counts as present and adds "qtCode":"0".
    object.insert(QStringLiteral("code"), status);
    object.insert(QStringLiteral("error"), error.toQString());
    if (qtCode >= 0) {
        object.insert(QStringLiteral("qtCode"), QString::number(qtCode));
        object.insert(QStringLiteral("qtError"), qtError.toQString());
    }
    return jovString(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

jovString HtmlQtBridge::scriptLiteral(const jovString &text)
{
    // The text is wrapped in an array because a QJsonDocument holds an array or an object, not a
    // bare string.
    QByteArray json = QJsonDocument(QJsonArray{text.toQString()}).toJson(QJsonDocument::Compact);
    // ["..."] -> the escaped characters between the double quotes.
    json = json.mid(2, json.size() - 4);
    // Must follow the JSON step, which would otherwise double the added backslash and let the
    // apostrophe end the literal. For the text it's, the JSON is ["it's"] with 8 characters; the 4
    // from position 2 are it's, which becomes 'it\'s'.
    json.replace('\'', "\\'");
    return jovString(QByteArray("'") + json + "'");
}

jovString HtmlQtBridge::replyScript(const jovString &callbackId, bool resolve, const jovString &text,
                                    const QVariantMap &properties)
{
    // Line breaks vanish without a space in their place, so "a", CR, LF, "b" arrives as "ab". An
    // escaped break inside a JSON response, a backslash followed by n, stays.
    QByteArray bytes = text.toByteArray();
    bytes.replace('\n', QByteArray());
    bytes.replace('\r', QByteArray());
    const jovString verb = resolve ? "resolve" : "reject";
    jovString script = jovString("vornik.clientBridge.queue[") + scriptLiteral(callbackId) + "]." + verb + "("
                       + scriptLiteral(jovString(bytes));
    // The properties go in as a bare JSON object, which the page receives as an object, while the
    // text arrives as a string that the page must parse itself.
    if (!jovTools::programkeys::flag("deferred.callback.single.arg"))
        script += jovString(",") + jovString(QJsonDocument(QJsonObject::fromVariantMap(properties)).toJson());
    script += ");";
    return script;
}

void HtmlQtBridge::callDeferredJsObject(const jovString &callbackId, bool resolve, const jovString &text,
                                        QVariantMap &properties)
{
    const jovString script = replyScript(callbackId, resolve, text, properties);
    // A late reply finds the view showing another page: only local module
    // content receives it.
    if (!mView || !servesCurrentPage())
        return;
    if (jovString(properties.value(QStringLiteral("showResponseInAlert")).toString()).ToBool())
        jovTools::jovPrompt::alert(jovString("Sending to html view:\n\n") + script, jovString());
    mView->evaluateJavascript(script);
}

// ---------------------------------------------------------------------------
// actions and listeners

void HtmlQtBridge::servePerformAction(Call &call)
{
    const jovString text = argText(call.args, "action");
    // Text that is no action string is not "performed": the action manager
    // would report success for it.
    Action *parsed = Action::readUrl(text, false); // a refused text is refused, and said so, below
    // The parsed action serves only as a test and is disposed of below; PerformAction gets the
    // text. The rejection carries that text as its response, so no error object is built.
    if (!parsed) {
        reply(call, 385, text);
        return;
    }
    Action::dispose(parsed);
    // Read before the action runs, since the action may delete the view.
    const jovString place = mView ? HtmlView::pagePlace(QUrl(mView->getCurrentUrl().toQString())) : jovString();
    // The action may delete the page's view, and this bridge with it (a
    // "deleteview" of the panel that holds it): no one is left to answer.
    const QPointer<HtmlQtBridge> alive(this);
    const int result = ActionManager::PerformAction(text, nullptr, false, ActionOrigin::Page, place);
    // The Call itself is still there, as it lives on the stack of clientService, but reply would
    // use the deleted bridge.
    if (!alive)
        return;
    // An action that waits to run (in its model's queue, timed, or held
    // while a lab loads or the queues are paused) is accepted: it runs.
    const bool waits = result == ActionManager::Queued || result == ActionManager::HeldWhileLoading
                       || result == ActionManager::Held;
    // Performed gives 200 and a waiting action 202, so both resolve the page's entry. Any other
    // result gives 385, which lies outside 200 to 299 and rejects it with the action text.
    reply(call, result == ActionManager::Performed ? 200 : waits ? 202 : 385, text);
}

// Sends no reply on any path, even when the call has a callback id, so a page must not wait for
// one.
void HtmlQtBridge::serveRegisterListener(Call &call)
{
    const jovString event = argText(call.args, "event");
    const jovString function = argText(call.args, "callbackFunction");
    const jovString viewId = argText(call.args, "htmlView");
    HtmlView *target = mView;
    // An id that names no HtmlView leaves the target null and registers nothing; it does not fall
    // back to the caller's own view.
    if (!viewId.IsEmpty())
        target = dynamic_cast<HtmlView *>(jovTools::jovViewable::getViewableForId(viewId));
    if (!target || !target->getBridge())
        return;
    // Sent before the view (or the one named) started loading another page:
    // the function would run in that page.
    if (mAwaitingPage || target->getBridge()->awaitingPage()) {
        logBridgeLine(jovString("Page function registration dropped (the view loads another page): ") + function);
        return;
    }
    // Two halves of one registration: the view listens for the event, and its bridge keeps the
    // function's name. pageLoadStarted drops only the name, after which a lookup gives empty text.
    // Registering the same event again replaces the function.
    target->registerAsListener(event, "ALL_MODELS");
    target->getBridge()->setJavascriptCallbackFunction(event, function);
}

} // namespace vornik
