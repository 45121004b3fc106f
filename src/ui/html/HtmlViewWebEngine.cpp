/*
 * Shows the lab's HTML pages in a Qt web-engine view and carries out loading, scripts, zoom,
 * speech, printing and PDF output. engineAddress translates addresses on their way into the engine
 * and pageFileAddress translates them back. A link passes the page's navigation check, where a
 * command is held back and performed on a later turn of the event loop. When a load ends, the
 * bridge is told first, then the shared zoom is applied and the text fetched for speech, and the
 * scene's script follows. Text and PDF results arrive in callbacks that may outlive the view.
 */
#include "ui/html/HtmlViewWebEngine.h"

#include "action/SlotActionLauncher.h"
#include "app/runtime/AppServices.h"
#include "jovTools/base/jovGlobals.h"
#include "app/runtime/VornikApp.h"
#include "jovTools/events/ActionText.h"
#include "jovTools/events/Broadcaster.h"
#include "jovTools/files/jovPageFiles.h"
#include "jovTools/ui/jovSpeech.h"
#include "jovTools/ui/jovView.h"
#include "ui/html/HtmlQtBridge.h"
#include "ui/html/PageFileGuard.h"
#include "ui/html/PageFileServer.h"
#include "ui/shell/MainFrame.h"
#include "jovTools/values/jovPageAccess.h"
#include "jovTools/values/jovProgramKeys.h"

#include <QChildEvent>
#include <QDateTime>
#include <QMouseEvent>
#include <QPageLayout>
#include <QPageSize>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QSaveFile>
#include <QTimer>
#include <QWebChannel>

using jovTools::jovPosition;
using jovTools::jovString;

namespace vornik {

// The views that are alive, entered by the constructor and erased by the destructor. The text
// callback of loadSpeakableText looks its view up here before touching it; the key counts there,
// not the bool.
std::map<HtmlViewWebEngine *, bool> HtmlViewWebEngine::sWebEngineMap;

namespace {

// Stands in mSpeakableText from the start of a load until the page's text arrives.
// getSpeakableText compares against it by value.
const char *const kNotReady = "SPEAKABLE_TEXT_NOT_READY";

// The window print dialogs open over.
QWidget *webPrintDialogParent()
{
    return jovGlobals::gHasGui ? MainFrame::getMainFrame() : nullptr;
}

// True means go on and print. A registered runPrintDialog extension takes the place of the dialog
// and its answer is final.
bool webRunPrintDialog(QPrinter *printer)
{
    if (const auto &run = jovTools::jovView::extensions().runPrintDialog)
        return run(printer);
    QPrintDialog dialog(printer, webPrintDialogParent());
    return dialog.exec() == QDialog::Accepted;
}

} // namespace

// ---------------------------------------------------------------------------
// the page

WebEnginePage::WebEnginePage(HtmlViewWebEngine *owner) : QWebEnginePage(owner), mOwner(owner) {}

// Returning true lets the engine follow the link, false cancels the navigation. Only links that
// shouldHandleUrlRequest recognises as commands are cancelled.
bool WebEnginePage::acceptNavigationRequest(const QUrl &url, NavigationType, bool)
{
    if (!mOwner)
        return true;
    // Page files are named by their file:// addresses.
    const QUrl link = pageFileAddress(url);
    jovString request(link.toString());
    if (!mOwner->shouldHandleUrlRequest(request))
        return true;
    // Performed on the next turn of the event loop, out of the engine's
    // call: the action may load, replace or delete this very page.
    const QUrl pageUrl = pageFileAddress(this->url());
    // The page's address is taken now, since another page may be showing when the timer fires. The
    // owner is guarded because it may be deleted before then.
    QPointer<HtmlViewWebEngine> owner(mOwner);
    QTimer::singleShot(0, mOwner, [owner, request, pageUrl, link] {
        if (owner)
            owner->performLinkFromPage(request, pageUrl, link);
    });
    return false;
}

// ---------------------------------------------------------------------------
// construction

HtmlViewWebEngine::HtmlViewWebEngine(jovTools::jovViewable *parent, DrawTool *tool, jovTools::jovXMLElement *element)
    : QWebEngineView(parent ? parent->getWidget() : nullptr), HtmlView(parent, this, tool, element)
{
    mSpeakableText = jovString();
    sWebEngineMap[this] = true;
    mFirstLoad = true;
    auto *page = new WebEnginePage(this);
    // Done before the page can load anything. A page made without a profile of its own uses Qt's
    // default one, so each view passes the same profile here.
    guardPageFiles(page->profile());
    setPage(page);
    mChannel = new QWebChannel(page);
    page->setWebChannel(mChannel);
    // Page scripts find the bridge under this name, so changing it breaks the pages. The channel
    // does not own the bridge; HtmlView does.
    mChannel->registerObject(QStringLiteral("jovHtmlObject"), getBridge());
    for (const char *name : {"SceneEntered", "HtmlZoomChanged", "PdfFileSaved", "InstructionsPageRendered"})
        registerAsListener(name, "ALL_MODELS");
    // Before the new page's scripts run and register their functions.
    connect(page, &QWebEnginePage::loadStarted, this, [this] { onPageLoadStarted(); });
    connect(this, &QWebEngineView::loadFinished, this, &HtmlViewWebEngine::onLoadFinished);
    connect(this, &QWebEngineView::loadProgress, this, &HtmlViewWebEngine::onLoadProgress);
}

// The body runs before HtmlView's destructor deletes the bridge, and the QWebEngineView part goes
// last. The channel must therefore be detached and deleted here, or the page could still reach a
// deleted bridge.
HtmlViewWebEngine::~HtmlViewWebEngine()
{
    sWebEngineMap.erase(this);
    // Not page(), which makes a new page when the view's own has gone (at
    // quit); the channel is the page's child and went with it.
    if (auto *current = findChild<QWebEnginePage *>(QString(), Qt::FindDirectChildrenOnly)) {
        current->setWebChannel(nullptr);
        delete mChannel;
    }
    mChannel = nullptr;
}

QWidget *HtmlViewWebEngine::getNativeView()
{
    return this;
}

// ---------------------------------------------------------------------------
// the page view's operations

bool HtmlViewWebEngine::printViewable()
{
    return print();
}

// While a load is under way the returned text is the marker itself, so callers must check ready
// before using it. ready may be null.
jovString HtmlViewWebEngine::getSpeakableText(bool *ready)
{
    if (ready)
        *ready = mSpeakableText != kNotReady;
    return mSpeakableText;
}

void HtmlViewWebEngine::goToUrl(jovString url)
{
    // Marked before the load begins, so that speech asked for in between waits instead of reading
    // the previous page.
    mSpeakableText = kNotReady;
    setUrl(engineAddress(QUrl(url.toQString(), QUrl::TolerantMode)));
}

void HtmlViewWebEngine::showMissingPage(const jovString &path)
{
    mSpeakableText = kNotReady;
    setUrl(missingPageAddress(page()->profile(), path.toQString()));
}

void HtmlViewWebEngine::setHtml(jovString html, jovString baseUrl)
{
    mSpeakableText = kNotReady;
    page()->setHtml(html.toQString(), engineAddress(QUrl(baseUrl.toQString(), QUrl::TolerantMode)));
}

void HtmlViewWebEngine::reloadPage()
{
    reload();
}

void HtmlViewWebEngine::refreshPage()
{
    repaint();
}

jovString HtmlViewWebEngine::getCurrentUrl()
{
    return jovString(pageFileAddress(url()).toString());
}

// The script runs asynchronously: it may not have run yet when this returns, and its result is
// dropped.
jovString HtmlViewWebEngine::evaluateJavascript(jovString script)
{
    page()->runJavaScript(script.toQString());
    return jovString();
}

QWebEnginePage *HtmlViewWebEngine::getWebEnginePage()
{
    return page();
}

jovPosition HtmlViewWebEngine::mapToGlobal(jovPosition &point)
{
    // Fractions are cut off, not rounded: a point at 10.9 maps as 10.
    return jovPosition(QWidget::mapToGlobal(QPoint(int(point.x), int(point.y))));
}

void HtmlViewWebEngine::listen(ListenerEvent event, void *source)
{
    // The zoom is applied first, so a page function registered for this event runs after the view
    // has been given the new factor.
    if (event.isEvent("HtmlZoomChanged"))
        applySharedZoom();
    HtmlView::listen(event, source);
}

// ---------------------------------------------------------------------------
// zoom

void HtmlViewWebEngine::scaleHtml(float zoom)
{
    // Stored before the broadcast, because the listening views read the shared value when the
    // event reaches them. This view is not scaled directly either.
    HtmlView::sHtmlZoom = zoom;
    jovTools::Broadcaster::Broadcast("HtmlZoomChanged", "ALL_MODELS");
}

// Called on the zoom event and after each load, so a view created after the last zoom change still
// picks up the current factor.
void HtmlViewWebEngine::applySharedZoom()
{
    if (hasFixedZoom())
        return;
    if (page()->zoomFactor() != qreal(HtmlView::sHtmlZoom))
        page()->setZoomFactor(qreal(HtmlView::sHtmlZoom));
}

// ---------------------------------------------------------------------------
// loading

void HtmlViewWebEngine::onLoadProgress(int progress)
{
    // Catches loads that do not pass through goToUrl, such as reloads and followed links. A report
    // of 100 leaves the text alone, so one already fetched is not thrown away.
    if (progress < 100)
        mSpeakableText = kNotReady;
}

// The success flag is ignored: a failed load goes through the same steps.
void HtmlViewWebEngine::onLoadFinished(bool)
{
    if (HtmlQtBridge *bridge = getBridge())
        bridge->pageLoadEnded();
    applySharedZoom();
    if (mFirstLoad) {
        // One relayout once the first page is there.
        const jovTools::jovRect rect = getRect();
        // The height grows by one and goes straight back, for example 600, 601, 600, so the view
        // is resized yet ends with its old rectangle.
        jovTools::jovRect taller = rect;
        taller.maxPoint.y += 1.0f;
        setRect(taller);
        setRect(rect);
        mFirstLoad = false;
    }
    // An instructions view keeps the not-ready marker here; its text comes only when
    // loadSpeakableText is called for it separately.
    if (!isInstructions())
        loadSpeakableText();
    onUrlLoaded(getCurrentUrl());
    namePageFileRefusals();
}

// ---------------------------------------------------------------------------
// speech

bool HtmlViewWebEngine::isInstructions() const
{
    // Case does not matter and the word may stand anywhere: "LabInstructions" matches,
    // "instruction" does not.
    return getViewId().ToLower().Contains("instructions");
}

void HtmlViewWebEngine::loadSpeakableText()
{
    // Decided when the text is asked for, not when it arrives, so hiding the view in between does
    // not stop the speech.
    const bool speakNow = isInstructions() && isVisible() && accessibilityEnabled(nullptr);
    HtmlViewWebEngine *self = this;
    page()->toPlainText([self, speakNow](const QString &text) {
        if (!sWebEngineMap.count(self))
            return;
        // Stored before the signal, since the action speakWhenReady attaches to it asks for this
        // view's text.
        self->mSpeakableText = jovString(text);
        Q_EMIT self->speakableTextReady(self->mSpeakableText);
        if (!speakNow)
            return;
        if (jovTools::programkeys::flag("accessible.autospeak"))
            jovTools::jovSpeech::init()->speakText(self->mSpeakableText);
        else
            jovTools::jovSpeech::init()->setText(self->mSpeakableText);
    });
}

void HtmlViewWebEngine::speakWhenReady()
{
    bool ready = false;
    const jovString text = getSpeakableText(&ready);
    if (ready) {
        jovTools::jovSpeech::init()->speakText(text);
        return;
    }
    // The text is not there yet, so the speaking is kept as an action that names the view by its
    // id and runs once speakableTextReady is emitted.
    auto *launcher = new SlotActionLauncher(this, true);
    launcher->addAction(KeptAction(ActionText("speakviewtext").arg("view", getViewId()), descriptionGiver()), nullptr);
    connect(this, &HtmlViewWebEngine::speakableTextReady, launcher, &SlotActionLauncher::doActions);
}

// ---------------------------------------------------------------------------
// printing and PDF

bool HtmlViewWebEngine::print()
{
    // Returns before the dialog opens, so true says nothing about whether a page was printed.
    QTimer::singleShot(0, this, &HtmlViewWebEngine::doPrint);
    return true;
}

void HtmlViewWebEngine::doPrint()
{
    auto *printer = new QPrinter(QPrinter::HighResolution);
    // The dialog runs its own event loop, in which the page may be deleted. The pointer is
    // therefore tested after the dialog, and the order of the condition below matters.
    QPointer<QWebEnginePage> target(page());
    if (!webRunPrintDialog(printer) || !target) {
        delete printer;
        return;
    }
    // A page printed to a file is a page's file.
    target->print(printer, [printer](bool printed) {
        // The output file name is empty when printing to a real printer. The printer has to live
        // until this callback, which then deletes it.
        if (printed && !printer->outputFileName().isEmpty())
            jovTools::pagefiles::notePageTextFile(jovTools::jovString(printer->outputFileName()));
        delete printer;
    });
}

bool HtmlViewWebEngine::saveToPdf(jovString path, float margin)
{
    const qint64 start = QDateTime::currentMSecsSinceEpoch();
    const QString file = path.toQString();
    const jovString viewId = getViewId();
    // Inches on each side, so 0.5 leaves half an inch all round. The zero minimum margins of the
    // layout allow a margin of 0.
    const QMarginsF margins(margin, margin, margin, margin);
    const QPageLayout layout(QPageSize(QPageSize::A4), QPageLayout::Portrait, margins, QPageLayout::Inch,
                             QMarginsF(0, 0, 0, 0));
    // Asked while a page writes, the file is written as pages write files
    // once it is rendered.
    const jovTools::pagefiles::WriteScope *pageWrites = jovTools::pagefiles::writeScope();
    const bool forPage = pageWrites != nullptr;
    // Copied because the caller's scope ends long before rendering does; the callback opens a new
    // scope with the same room.
    const jovTools::pagefiles::WriteRoom room = forPage ? pageWrites->room() : jovTools::pagefiles::WriteRoom();
    // The callback captures copies and never the view, so the file is still written if the view
    // has gone. The true returned below means only that rendering was asked for.
    page()->printToPdf(
        [start, file, viewId, forPage, room](const QByteArray &bytes) {
            const qint64 rendered = QDateTime::currentMSecsSinceEpoch();
            // An empty result is a failed rendering. As with a failed write, no PdfFileSaved event
            // follows, so listeners cannot count on one.
            if (bytes.isEmpty())
                return;
            if (forPage) {
                const jovTools::pagefiles::WriteScope scope(room);
                const bool saved = jovTools::pagefiles::writeFile(file, bytes);
                // Refusals are reported even when writeFile succeeded.
                for (const auto &refusal : scope.refusals())
                    jovTools::pageaccess::reportRefusal(jovTools::jovString("Page PDF refused: ") + refusal.second
                                                        + ": " + refusal.first);
                if (!saved)
                    return;
            } else {
                // QSaveFile replaces the target only on commit, so a failed or short write leaves
                // an earlier file untouched.
                QSaveFile out(file);
                if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
                    return;
            }
            // What a page shows is the page's, whoever prints it.
            jovTools::pagefiles::notePageTextFile(jovTools::jovString(file));
            const qint64 written = QDateTime::currentMSecsSinceEpoch();
            ListenerEventArgs args;
            args["Path"] = jovString(file);
            // With a start at 1000, rendering done at 1400 and the file written at 1450, the event
            // carries 400, 50 and 450. Only differences go through long, which may be 32 bits
            // wide.
            args["RenderMillis"] = jovString::stringFromLong(long(rendered - start));
            args["WriteMillis"] = jovString::stringFromLong(long(written - rendered));
            args["TotalMillis"] = jovString::stringFromLong(long(written - start));
            args["ViewId"] = viewId;
            // A page's file, named by the page: what the event's listeners
            // do with it (its path put into their actions) is the page's
            // doing, as it would have been had the file been written at once.
            const jovTools::pageaccess::PageScope pagesFile(forPage);
            jovTools::Broadcaster::Broadcast("PdfFileSaved", "ALL_MODELS", args);
        },
        layout);
    return true;
}

// ---------------------------------------------------------------------------
// the mouse

void HtmlViewWebEngine::mouseToHooks(QMouseEvent *event, const QPoint &viewPoint)
{
    const jovPosition point(float(viewPoint.x()), float(viewPoint.y()));
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    const bool control = event->modifiers() & Qt::ControlModifier;
    // buttons() gives the buttons held during the move, whereas button() is empty for moves. A
    // move with none held reaches no hook.
    if (event->type() == QEvent::MouseMove && event->buttons() != Qt::NoButton)
        onMouseDrag(point, shift, control, nullptr);
    else if (event->type() == QEvent::MouseButtonRelease)
        onMouseUp(point, shift, control, nullptr);
}

void HtmlViewWebEngine::mousePressEvent(QMouseEvent *event)
{
    QWebEngineView::mousePressEvent(event);
}

void HtmlViewWebEngine::mouseReleaseEvent(QMouseEvent *event)
{
    QWebEngineView::mouseReleaseEvent(event);
    mouseToHooks(event, event->localPos().toPoint());
}

void HtmlViewWebEngine::mouseMoveEvent(QMouseEvent *event)
{
    mouseToHooks(event, event->localPos().toPoint());
    QWebEngineView::mouseMoveEvent(event);
}

bool HtmlViewWebEngine::event(QEvent *event)
{
    // The engine's own child widget receives the mouse events, so the view watches its children.
    // At ChildPolished a child is fully built and the cast to QWidget works, which is not certain
    // at ChildAdded.
    if (event->type() == QEvent::ChildPolished) {
        if (auto *child = qobject_cast<QWidget *>(static_cast<QChildEvent *>(event)->child()))
            child->installEventFilter(this);
    }
    return QWebEngineView::event(event);
}

bool HtmlViewWebEngine::eventFilter(QObject *watched, QEvent *event)
{
    auto *child = qobject_cast<QWidget *>(watched);
    // Only direct child widgets count, as the view may be filtering other objects too.
    if (child && child->parentWidget() == this
        && (event->type() == QEvent::MouseMove || event->type() == QEvent::MouseButtonRelease)) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        // The event's position is relative to the child: (5, 5) in a child placed at (0, 20)
        // becomes (5, 25) in the view. The event is then passed on, so the engine still gets it.
        mouseToHooks(mouse, child->mapTo(this, mouse->localPos().toPoint()));
    }
    return QWebEngineView::eventFilter(watched, event);
}

} // namespace vornik
