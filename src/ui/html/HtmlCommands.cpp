/*
 * Carries out the actions that show, fill, scale, print and script HTML pages. A handler reads its
 * arguments as text, finds a page view or window by id where it needs one, and leaves the page
 * work to HtmlView. registerHtmlCommands wraps each handler in windowed, which returns 1 when
 * there is no window system. Nothing is kept here between actions; an open window is found again
 * by its id. Printing to a file first asks pageMayWrite and then holds a PageWrites object while
 * the file is saved.
 */
#include "ui/html/HtmlCommands.h"

#include "action/Action.h"
#include "action/ApplicationActions.h"
#include "action/Commands.h"
#include "action/PageFiles.h"
#include "app/lab/LabHost.h"
#include "app/runtime/VornikApp.h"
#include "jovTools/base/jovGlobals.h"
#include "jovTools/base/jovPrompt.h"
#include "jovTools/ui/jovGraphicsTool.h"
#include "ui/html/HtmlView.h"
#include "ui/html/HtmlViewWebEngine.h"
#include "ui/html/HtmlWindow.h"
#include "ui/html/WebInspector.h"
#include "ui/shell/MainFrame.h"

#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <QWebEnginePage>

using jovTools::jovPosition;
using jovTools::jovString;
using jovTools::jovViewable;

namespace vornik {

namespace htmlcommands {

jovViewable *windowParent()
{
    // The main frame is not asked for without a window system, so callers must accept null.
    return jovGlobals::gHasGui ? MainFrame::getMainFrame() : nullptr;
}

namespace {

// How long "printhtmlfile" waits for its page before it prints what is there.
constexpr int kPrintLoadWaitMillis = 5000;

jovString htmlArg(Action *action, const char *key)
{
    return action->getArgumentValue(key, true);
}

// Empty: shown; otherwise hidden when the text begins with "f" in any case.
bool htmlVisibleArg(Action *action)
{
    const jovString visible = htmlArg(action, "visible");
    return visible.IsEmpty() || !visible.ToLower().StartsWith("f");
}

// A whole number with the fraction cut off; empty reads 0.
int htmlWholeArg(Action *action, const char *key)
{
    return int(htmlArg(action, key).ToDouble());
}

// A decimal number, 0.5 when empty.
float htmlMarginArg(Action *action)
{
    const jovString margins = htmlArg(action, "pdfmargins");
    return margins.IsEmpty() ? 0.5f : float(margins.ToDouble());
}

HtmlView *htmlPageView(jovViewable *viewable)
{
    // Null is accepted, so a failed lookup can be passed straight in; a view of another kind also
    // gives null.
    if (!viewable || !viewable->isViewableType("HtmlView"))
        return nullptr;
    return dynamic_cast<HtmlView *>(viewable);
}

HtmlView *htmlPageViewWithId(const jovString &id)
{
    return htmlPageView(jovViewable::getViewableForId(id));
}

QWidget *htmlMainWindow()
{
    jovViewable *parent = windowParent();
    return parent ? parent->getWidget() : nullptr;
}

int loadInstructionPage(Action *action)
{
    const jovString lab = htmlArg(action, "lab");
    const jovString page = htmlArg(action, "page");
    jovString id = htmlArg(action, "view");
    // "view" wins over "viewid" when both are given.
    if (id.IsEmpty())
        id = htmlArg(action, "viewid");
    const bool visible = htmlVisibleArg(action);
    // The fallback to "instructions" applies only when no view has the id. A view of another kind
    // under that id ends the action with 1 instead.
    jovViewable *viewable = jovViewable::getViewableForId(id);
    if (!viewable)
        viewable = jovViewable::getViewableForId("instructions");
    HtmlView *view = htmlPageView(viewable);
    if (!view)
        return 1;
    view->goToInstructionPage(page, lab);
    view->showViewable(visible);
    return 0;
}

// There are three ways to show the page, tried in this order: in the open view or window with the
// id, outside the program for the labs "WEB" and "EXT", or in a new window. Because the id comes
// first, a "WEB" page whose id is already open is loaded there.
int loadHtmlPage(Action *action)
{
    const jovString lab = htmlArg(action, "lab");
    jovString folder = htmlArg(action, "folder");
    jovString page = htmlArg(action, "page");
    const jovString frameless = htmlArg(action, "frameless");
    const bool visible = htmlVisibleArg(action);
    const jovString reloadText = htmlArg(action, "reload");
    const jovString id = htmlArg(action, "viewid");
    const int width = htmlWholeArg(action, "w");
    const int height = htmlWholeArg(action, "h");
    const bool reload = reloadText.IsEmpty() || reloadText.ToBool();
    if (folder.IsEmpty())
        folder = "html";

    // A page written between dollar signs is a symbolic name: "$intro$" has its last sign at
    // position 6, so the five characters from position 1, "intro", are looked up. The length test
    // keeps a lone "$" from counting as both signs. An unknown name raises an alert and loading
    // goes on with the text as given.
    if (page.Length() > 1 && page.GetChar(0) == '$' && page.Last() == '$') {
        const jovString tag = page.Sub(1, page.FindLast('$') - 1);
        auto it = HtmlView::sTagPageMap.find(tag);
        if (it != HtmlView::sTagPageMap.end())
            page = it->second;
        else
            jovTools::jovPrompt::alert("Alert", jovString("Unable to find html file for symbolic tag: ") + tag);
    }

    if (jovViewable *viewable = jovViewable::getViewableForId(id)) {
        HtmlView *target = nullptr;
        // A window is looked for before a plain page view, because a window also has to be sized
        // and raised. A view that is neither gives 1.
        if (HtmlWindow *window = HtmlWindow::getHtmlWindow(id)) {
            const jovTools::jovRect rect = window->getRect();
            // The window is centred again only when its whole-number size differs or it is hidden,
            // so a visible window of the right size stays where the user has moved it.
            if (int(rect.width()) != width || int(rect.height()) != height || !window->isViewableVisible())
                window->setRect(HtmlWindow::centredRect(jovTools::jovGraphicsTool::getScreenCenter(), width, height));
            window->bringFront();
            window->showViewable(visible);
            // The inner view is always made visible, so the window alone decides whether the page
            // is seen.
            target = window->getHtmlView();
            if (target)
                target->showViewable(true);
        } else if (HtmlView *view = htmlPageView(viewable)) {
            view->showViewable(visible);
            target = view;
        } else {
            return 1;
        }
        if (target)
            target->goToHtmlPage(page, lab, folder, reload);
        return 0;
    }

    if (lab == "WEB" || lab == "EXT") {
        // Four characters are enough for both web schemes, since "https" begins with "http" as
        // well. Anything else is taken as a page in a folder of the current lab and gets the file
        // prefix and the full lab path in front.
        const jovString scheme = page.Left(4);
        const jovString address = scheme == "http" || scheme == "file"
                                      ? page
                                      : VornikApp::getFileUrlPrefix()
                                            + HtmlView::absoluteFilePath(LabHost::get()->getCurrentLabPath()) + "/"
                                            + folder + "/" + page;
        HtmlView::followLinkExternal(address);
        return 0;
    }

    const bool resizable = htmlArg(action, "resizable").ToBool();
    auto *window = new HtmlWindow(windowParent(), id, jovPosition(float(width), float(height)),
                                  jovPosition(-1.0f, -1.0f), frameless.ToLower().StartsWith("t"), resizable);
    window->showViewable(visible);
    // A new window has no earlier page to keep, so the "reload" argument is not consulted here.
    if (HtmlView *view = window->getHtmlView())
        view->goToHtmlPage(page, lab, folder, true);
    return 0;
}

int setHtml(Action *action)
{
    HtmlView *view = htmlPageViewWithId(htmlArg(action, "htmlview"));
    if (!view)
        return 1;
    view->setHtml(htmlArg(action, "html"), VornikApp::fixFileUrl(htmlArg(action, "baseurl")));
    return 0;
}

int deleteHtmlWindow(Action *action)
{
    const jovString name = htmlArg(action, "viewid");
    int deleted = 0;
    // Several windows may share one id, and each pass disposes of one. The loop ends only because
    // a disposed window is no longer found by getHtmlWindow, a rule dispose must keep.
    while (HtmlWindow *window = HtmlWindow::getHtmlWindow(name)) {
        window->dispose();
        ++deleted;
    }
    return deleted > 0 ? 0 : 1;
}

int scaleHtml(Action *action)
{
    // No view is named: the scale is set through the class and not on one page.
    HtmlViewWebEngine::scaleHtml(float(htmlArg(action, "scale").ToDouble()));
    return 0;
}

int printHtmlFile(Action *action)
{
    const jovString address = VornikApp::getFileUrlPrefix() + htmlArg(action, "htmlfilepath");
    const jovString output = htmlArg(action, "outputfile");
    const float margins = htmlMarginArg(action);
    // Permission is asked before the window is made, so a refusal leaves no window behind.
    if (!output.IsEmpty() && !appactions::pageMayWrite(action, output))
        return 1;

    // Guarded pointers are used for the window and its page because the event loop below can let
    // either be destroyed; they then read as null.
    QPointer<HtmlWindow> window = new HtmlWindow(windowParent(), "PrintHtml", jovPosition(1000.0f, 800.0f),
                                                 jovPosition(-1.0f, -1.0f), true, false);
    window->showViewable(true);
    HtmlView *view = window->getHtmlView();
    if (!view)
        return 1;
    view->goToHtmlPage(address, jovString(), jovString(), true);
    QPointer<QWebEnginePage> page = view->getWebEnginePage();
    if (!page)
        return 1;

    // The wait ends with whichever comes first, the end of loading or the time limit. A failed
    // load also ends it, as the success flag is not looked at. The loop is the receiver of both
    // connections, so a signal arriving after this function has returned finds nothing to call.
    QEventLoop loop;
    QTimer::singleShot(kPrintLoadWaitMillis, &loop, &QEventLoop::quit);
    QObject::connect(page.data(), &QWebEnginePage::loadFinished, &loop, &QEventLoop::quit);
    loop.exec();
    // The window may have gone while the loop ran.
    if (!window || !page)
        return 1;

    if (!output.IsEmpty()) {
        // The object must stay alive until saveToPdf returns, hence the block around the two
        // lines.
        const appactions::PageWrites writes(action);
        view->saveToPdf(output, margins);
    } else
        view->print();
    return 0;
}

int printHtml(Action *action)
{
    HtmlView *view = htmlPageViewWithId(htmlArg(action, "view"));
    if (!view)
        return 1;
    const jovString path = htmlArg(action, "pdfpath");
    const float margins = htmlMarginArg(action);
    // Without a path no file is named, so the page goes to print without the permission test
    // below.
    if (path.IsEmpty()) {
        view->print();
        return 0;
    }
    if (!appactions::pageMayWrite(action, path))
        return 1;
    const appactions::PageWrites writes(action);
    view->saveToPdf(path, margins);
    return 0;
}

int callJavascript(Action *action)
{
    // An unknown view is passed over and still gives 0, and the result of the script is not handed
    // back.
    if (HtmlView *view = htmlPageViewWithId(htmlArg(action, "htmlview")))
        view->evaluateJavascript(htmlArg(action, "javascript"));
    return 0;
}

int openWebInspector(Action *)
{
    WebInspector::Open(htmlMainWindow());
    return 0;
}

// Without a window system no command of the page views is carried out.
Command::Handler windowed(int (*handler)(Action *))
{
    // The window system is tested each time a command runs, not when it is registered, so the flag
    // may still change after registration.
    return [handler](Action *action) { return jovGlobals::gHasGui ? handler(action) : 1; };
}

} // namespace
} // namespace htmlcommands

void registerHtmlCommands()
{
    using namespace htmlcommands;
    // "scalehtmltext" and "scalehtml" are two names for one handler.
    Commands::add({
        {"loadinstructionpage", windowed(&loadInstructionPage)},
        {"loadhtmlpage", windowed(&loadHtmlPage)},
        {"sethtml", windowed(&setHtml)},
        {"deletehtmlwindow", windowed(&deleteHtmlWindow)},
        {"scalehtmltext", windowed(&scaleHtml)},
        {"scalehtml", windowed(&scaleHtml)},
        {"printhtmlfile", windowed(&printHtmlFile)},
        {"printhtml", windowed(&printHtml)},
        {"calljavascript", windowed(&callJavascript)},
        {"openwebinspector", windowed(&openWebInspector)},
    });
}

} // namespace vornik
