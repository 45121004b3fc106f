#pragma once
// The page view the web engine shows: a QWebEngineView that is also an
// HtmlView. Its page sends every navigation through the page view's link
// interception; it gives the engine page files in the program's page scheme
// and names them to the program, its links included, by their file://
// addresses (PageFileServer.h); the page's web channel publishes the page bridge as
// "jovHtmlObject"; it follows the zoom shared by all page views (unless its
// zoom is fixed), keeps the page's plain text ready for speech, prints
// through the print dialog and writes PDF files.
//
// Events it listens to, each for every model: "SceneEntered",
// "HtmlZoomChanged" (applies the shared zoom), "PdfFileSaved" and
// "InstructionsPageRendered"; every one also goes to the page function the
// page registered for it.
//
// Speakable text: empty at first (which counts as ready),
// "SPEAKABLE_TEXT_NOT_READY" while a page loads, then the page's plain text.
// Views whose id does not contain "instructions" read it after every load;
// instruction views read it when their page says it has rendered.
// Main thread only.

#include "ui/html/HtmlView.h"

#include <QWebEnginePage>
#include <QWebEngineView>

#include <map>

class QWebChannel;

namespace vornik {

class HtmlViewWebEngine;

// The page of a web-engine page view: every navigation, whatever its kind
// and frame, is first offered to the view's link interception.
class WebEnginePage : public QWebEnginePage
{
    Q_OBJECT

public:
    explicit WebEnginePage(HtmlViewWebEngine *owner);

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override;

private:
    HtmlViewWebEngine *mOwner;
};

class HtmlViewWebEngine : public QWebEngineView, public HtmlView
{
    Q_OBJECT

public:
    // The web view on the parent's widget, the page view (and its bridge),
    // the page, its web channel with the bridge, the listeners and the load
    // signals, in this order.
    HtmlViewWebEngine(jovTools::jovViewable *parent, DrawTool *tool, jovTools::jovXMLElement *element);
    ~HtmlViewWebEngine() override;

    // The view's own widget.
    virtual QWidget *getNativeView();

    // ---- the page view's operations ----

    bool printViewable() override;
    // The speakable text; ready unless a page is loading.
    jovTools::jovString getSpeakableText(bool *ready) override;
    void goToUrl(jovTools::jovString url) override;
    // The program's page, named by the file's address, from the page scheme's
    // server.
    void showMissingPage(const jovTools::jovString &path) override;
    using QWebEngineView::setHtml;
    void setHtml(jovTools::jovString html, jovTools::jovString baseUrl) override;
    void reloadPage() override;
    void refreshPage() override;
    jovTools::jovString getCurrentUrl() override;
    jovTools::jovString evaluateJavascript(jovTools::jovString script) override;
    // Asks the page for its plain text; when it arrives it becomes the
    // speakable text and, for a visible instruction view in accessible
    // mode, is spoken ("accessible.autospeak") or made the speech's text.
    void loadSpeakableText() override;
    // Opens the print dialog on the next turn of the event loop; true.
    bool print() override;
    // A4 portrait with the margin in inches on every side; true at once.
    // When the PDF is ready it replaces the file at the path and
    // "PdfFileSaved" is broadcast ("Path", "RenderMillis", "WriteMillis",
    // "TotalMillis", "ViewId"); nothing is written when the file cannot be
    // written or the engine rendered nothing.
    bool saveToPdf(jovTools::jovString path, float margin) override;
    QWebEnginePage *getWebEnginePage() override;
    using QWebEngineView::mapToGlobal;
    jovTools::jovPosition mapToGlobal(jovTools::jovPosition &point) override;
    // "HtmlZoomChanged" applies the shared zoom; every event then goes to
    // the page view.
    void listen(ListenerEvent event, void *source) override;

    // ---- zoom and speech ----

    // Sets the zoom shared by every page view and broadcasts "HtmlZoomChanged".
    static void scaleHtml(float zoom);
    // The shared zoom, unless the view's zoom is fixed.
    void applySharedZoom();
    // Speaks the speakable text now when it is ready; otherwise performs
    // "action=speakviewtext*view=" and the view's id once it is.
    void speakWhenReady();
    // The view's id, lower-cased, contains "instructions".
    bool isInstructions() const;

    // The live web-engine page views.
    static std::map<HtmlViewWebEngine *, bool> sWebEngineMap;

Q_SIGNALS:
    // The page's plain text, once it has been read.
    void speakableTextReady(const jovTools::jovString &text);

public Q_SLOTS:
    // The shared zoom, the relayout after the first load, the speakable
    // text of views that are not instruction views, the scene's script.
    void onLoadFinished(bool ok);
    // Below 100: the speakable text is not ready.
    void onLoadProgress(int progress);
    // The print dialog over the main window; when accepted the page prints.
    void doPrint();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    // The engine draws and takes the mouse in a child widget: its drags and
    // releases reach the hooks as the view's own.
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void mouseToHooks(QMouseEvent *event, const QPoint &viewPoint);

    QWebChannel *mChannel = nullptr;
    bool mFirstLoad = true;
    jovTools::jovString mSpeakableText;
};

} // namespace vornik
