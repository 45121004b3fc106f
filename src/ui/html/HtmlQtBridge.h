#pragma once
// The object through which the scripts of an HTML page reach the lab: every
// page view owns one, made in the page view's constructor and deleted by its
// destructor, and the web-engine page view publishes it on the page's web
// channel under the name "jovHtmlObject".
//
// What is built here is what the page view itself needs of its bridge: the
// page view it serves and the table of page functions registered for events
// (event name, lower-cased, to the name of a function of the page), which
// the page view asks when an event it listens to arrives. The local
// services that pages call through the bridge fill the table; until they do,
// every event answers the empty text. Main thread only.

#include "jovTools/text/jovString.h"

#include <QObject>

#include <map>

namespace vornik {

class HtmlView;

class HtmlQtBridge : public QObject
{
    Q_OBJECT

public:
    // A bridge without Qt parent serving the page view (not owned; may be null).
    explicit HtmlQtBridge(HtmlView *view);
    ~HtmlQtBridge() override;

    HtmlQtBridge(const HtmlQtBridge &) = delete;
    HtmlQtBridge &operator=(const HtmlQtBridge &) = delete;

    HtmlView *getHtmlView() const { return mView; }

    // The page function registered under exactly this (lower-cased) event
    // name; empty when none.
    jovTools::jovString getJavascriptCallbackFunction(const jovTools::jovString &event) const;
    // Registers the page function for the event (stored under its lower-cased
    // name), replacing an earlier one.
    void setJavascriptCallbackFunction(const jovTools::jovString &event, const jovTools::jovString &function);

private:
    HtmlView *mView;
    std::map<jovTools::jovString, jovTools::jovString> mCallbackFunctions;
};

} // namespace vornik
