#pragma once
// The object through which the scripts of an HTML page reach the lab: every
// page view owns one, made in the page view's constructor and deleted by its
// destructor, and the web-engine page view publishes it on the page's web
// channel under the name "jovHtmlObject".
//
// A page script calls clientService(method, path, argsJson, body). The
// arguments are a JSON object (anything else is ignored without a reply);
// its "callbackId" names the page's pending entry of
// "vornik.clientBridge.queue". The bridge runs the service at once and
// answers, when the service answers at all, through handleCallback, which
// runs one line in the page resolving (status 200 to 299) or rejecting that
// entry. Texts reach the page as JavaScript string literals written by a
// JSON writer, so no response can leave its literal.
//
// Only a page view that shows local module content (HtmlView::
// isLocalModuleContent) is served; calls from any other page run nothing,
// get no reply and leave a log line naming the page.
//
// Services: "/performaction" (with the page origin; resolved when the action
// ran or waits to run, queued, timed or held; text that is no action, or an
// action that failed or was refused, is rejected),
// "/registerjavascriptlistener" (a page function called for a
// named event while the view shows a page the bridge serves, forgotten when
// the view loads another page; one that arrives after the view started
// loading another page, before that page joined the web channel or ended its
// load, is dropped), data holders, data-holder groups, web storage of the primary
// course user, application settings, context macros, "/scenedata",
// "/expressionevaluator", "/echo", "/textfile" (inside the save and module
// folders only), "/weblayerevent", "/modulequestions", and the course
// services: "/login", "/logout", calls to "/restservices/..." (the method
// "cancel" aborts the page's calls in flight), parked and failed calls,
// module downloads and "/localmodules". The password of "/login" goes to
// the course client only, never into a log line or a reply.
//
// The course client answers late requests through the CoursePage interface
// while the bridge lives. Main thread only.

#include "jovTools/events/Broadcaster.h"
#include "jovTools/text/jovString.h"
#include "online/course/CoursePage.h"

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <map>
#include <vector>

namespace vornik {

class HtmlView;
class Student;

class HtmlQtBridge : public QObject, public jovTools::Broadcaster, public CoursePage
{
    Q_OBJECT
    // Read by the web channel when a page joins it (the values of the
    // published object go to the page): see pageJoined.
    Q_PROPERTY(int pageJoined READ pageJoined CONSTANT)

public:
    // A bridge without Qt parent serving the page view (not owned; may be
    // null: services run and replies are dropped). Enters the live bridges.
    explicit HtmlQtBridge(HtmlView *view);
    ~HtmlQtBridge() override;

    HtmlQtBridge(const HtmlQtBridge &) = delete;
    HtmlQtBridge &operator=(const HtmlQtBridge &) = delete;

    HtmlView *getHtmlView() const { return mView; }

    // Every live bridge, in ascending pointer order.
    static std::vector<HtmlQtBridge *> getActiveBridges();
    static bool isBridgeActive(HtmlQtBridge *bridge);

    // The page function registered under exactly this (lower-cased) event
    // name; empty when none.
    jovTools::jovString getJavascriptCallbackFunction(const jovTools::jovString &event) const;
    // Registers the page function for the event (stored under its lower-cased
    // name), replacing an earlier one.
    void setJavascriptCallbackFunction(const jovTools::jovString &event, const jovTools::jovString &function);
    // The view started loading another page: the functions registered are
    // forgotten, and a registration that arrives before the new page joins
    // the web channel (or the load ends) comes from the page before it and
    // is dropped.
    void pageLoadStarted();
    // A page joined the web channel: registrations come from the page the
    // view loads again. Always 0.
    int pageJoined();
    // The load ended (the page is there, or the load stopped and the page
    // before stays): registrations come from the page the view shows again.
    void pageLoadEnded() { mAwaitingPage = false; }
    // Whether the view started loading another page that has neither joined
    // the web channel nor ended its load yet.
    bool awaitingPage() const { return mAwaitingPage; }

    // Answers the page's entry under the callback id (nothing for an empty
    // id): resolved with the response for 200 to 299; otherwise rejected
    // with the response, or with the error object (errorObject) when the
    // response is empty or the status is 503. Adds "timestamp" (UTC, ISO)
    // to the properties unless present.
    void handleCallback(int status, const jovTools::jovString &response, const jovTools::jovString &error,
                        const jovTools::jovString &callbackId, QVariantMap &properties, int qtCode = -1,
                        const jovTools::jovString &qtError = jovTools::jovString()) override;
    // Builds the reply script (replyScript) and runs it in the page; with
    // "showResponseInAlert" true the script is also shown in an alert.
    void callDeferredJsObject(const jovTools::jovString &callbackId, bool resolve, const jovTools::jovString &text,
                              QVariantMap &properties);

    // The reply line: vornik.clientBridge.queue['id'].resolve('text',{props});
    // (or reject), with the line feeds and carriage returns of the text
    // removed and id and text written as string literals; one argument only
    // when the property "deferred.callback.single.arg" is true.
    static jovTools::jovString replyScript(const jovTools::jovString &callbackId, bool resolve,
                                           const jovTools::jovString &text, const QVariantMap &properties);
    // The JSON object of a rejection: "code" (a number) and "error", and
    // with a network code of 0 or more "qtCode" (as text) and "qtError".
    static jovTools::jovString errorObject(int status, const jovTools::jovString &error, int qtCode,
                                           const jovTools::jovString &qtError);
    // A text as a single-quoted JavaScript string literal (JSON escaping,
    // apostrophes escaped too).
    static jovTools::jovString scriptLiteral(const jovTools::jovString &text);

    // The string logic's value of the expression as the JSON object
    // {"service", "expression", "result" | "error"}; 200, or 400 when the
    // value is empty.
    int evaluateExpression(const jovTools::jovString &expression, jovTools::jovString &response,
                           jovTools::jovString &error);
    // The master scene list by section (and the "scene" data holders when
    // asked) as JSON; 400 for a method other than "get".
    int sceneData(const jovTools::jovString &method, bool includeDataholders, jovTools::jovString &response,
                  jovTools::jovString &error);
    // Replaces every id of the data-holder group "ContextMacroGroup" (in
    // byte order) in the text by its value.
    static void replaceContextMacrosInString(jovTools::jovString &text);

    // The anonymous course user of calls marked "noAuth" (kept by the course
    // client, made on first use, never among the logged-in users).
    static Student *createAnonUser();

    // Whether the page the view shows may use the bridge (local module
    // content); true without a view.
    bool servesCurrentPage() const;

public Q_SLOTS:
    void clientService(const QString &method, const QString &path, const QString &argsJson = QString(),
                       const QString &body = QString());

private:
    // One call as the services see it.
    struct Call
    {
        jovTools::jovString method;   // lower-cased
        jovTools::jovString path;     // as the page wrote it
        QJsonObject args;
        jovTools::jovString body;
        jovTools::jovString callbackId;
        QVariantMap properties;
    };
    using Service = void (HtmlQtBridge::*)(Call &call);

    // A key read as text: the JSON string, else empty.
    static jovTools::jovString argText(const QJsonObject &args, const char *key);
    // A key read as a flag: only the JSON value true.
    static bool argFlag(const QJsonObject &args, const char *key);

    void reply(Call &call, int status, const jovTools::jovString &response,
               const jovTools::jovString &error = jovTools::jovString());

    // Lab services.
    void serveExpression(Call &call);
    void serveEcho(Call &call);
    void serveWebLayerEvent(Call &call);
    void serveTextFile(Call &call);
    void serveSceneData(Call &call);
    void serveModuleQuestions(Call &call);
    void servePerformAction(Call &call);
    void serveRegisterListener(Call &call);
    // Value services.
    void serveDataHolderGroupValues(Call &call);
    void serveWebStorageModuleValues(Call &call);
    void serveDataHolderValues(Call &call);
    void serveWebStorageValues(Call &call);
    void serveApplicationSettings(Call &call);
    void serveDataHolderValue(Call &call);
    void serveWebStorageValue(Call &call);
    void serveSetContextMacro(Call &call);
    void serveClearWebStorage(Call &call);
    void serveClearContextMacros(Call &call);
    // Course services.
    void serveLocalModules(Call &call);
    void serveLogin(Call &call);
    void serveLogout(Call &call);
    void serveRestCall(Call &call);
    void serveClearConditionalRestCalls(Call &call);
    void serveDownloadModule(Call &call);
    void serveCancelModuleDownload(Call &call);
    void serveFailedRestRequests(Call &call);
    void serveResubmitRestRequest(Call &call);

    // Kinds of the several-values services.
    enum class Store { DataHolders, WebStorage, Settings };
    void serveValues(Call &call, Store store);
    void serveGroupValues(Call &call, bool webStorage);
    void serveValue(Call &call, bool webStorage);

    static const std::vector<std::pair<const char *, Service>> &serviceTable();

    HtmlView *mView;
    std::map<jovTools::jovString, jovTools::jovString> mCallbackFunctions;
    bool mAwaitingPage = false;

    static std::map<HtmlQtBridge *, bool> sActiveBridges;
};

} // namespace vornik
