/*
 * Hooks the web pages into the rest of the program, mostly by handing over callbacks that run long
 * after start-up. installHtmlPanes first does what Qt wants before the application object exists,
 * then registers the commands, the view maker, the clipboard hooks, the quit step and the web
 * settings. The helpers in the anonymous namespace are the targets of these registrations, so they
 * run when a page view is loaded or a clipboard command is given. The web settings callback
 * decides about the sandbox before it touches the web engine, because the variable is read when
 * the engine starts.
 */
#include "ui/html/HtmlPanes.h"

#include "app/lab/LabParts.h"
#include "app/runtime/AppServices.h"
#include "app/runtime/QuitReleases.h"
#include "jovTools/ui/jovClipboard.h"
#include "online/course/CourseCommands.h"
#include "ui/html/HtmlQtBridge.h"
#include "ui/html/HtmlCommands.h"
#include "ui/html/HtmlView.h"
#include "ui/html/PageFileGuard.h"
#include "ui/html/PageFileServer.h"
#include "ui/shell/InterfaceLoader.h"
#include "jovTools/xml/jovXMLElement.h"
#include "jovTools/values/jovProgramKeys.h"

#include <QApplication>
#include <QPointer>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <cstdio>
#include <vector>

#include <unistd.h>

namespace vornik {

namespace {

// The web view a widget is, or whose drawing widget it is.
QWebEngineView *panesWebViewOf(QWidget *widget)
{
    // Looks one level up and no further, so a deeper descendant of a web view gives null. A null
    // widget gives null too.
    if (auto *view = qobject_cast<QWebEngineView *>(widget))
        return view;
    return widget ? qobject_cast<QWebEngineView *>(widget->parentWidget()) : nullptr;
}

// True means that the widget belongs to a web view with a page, which took the command. It does
// not mean that text was copied, as triggerAction reports nothing back.
bool panesClipboardCommand(QWidget *widget, jovTools::jovClipboard::Command command)
{
    QWebEngineView *view = panesWebViewOf(widget);
    if (!view || !view->page())
        return false;
    switch (command) {
    case jovTools::jovClipboard::Command::Copy:
        view->page()->triggerAction(QWebEnginePage::Copy);
        break;
    case jovTools::jovClipboard::Command::Cut:
        view->page()->triggerAction(QWebEnginePage::Cut);
        break;
    case jovTools::jovClipboard::Command::Paste:
        view->page()->triggerAction(QWebEnginePage::Paste);
        break;
    }
    return true;
}

jovTools::jovViewable *panesMakePageView(InterfaceLoader &loader, jovTools::jovXMLElement *element)
{
    // Read for each view made, so a changed property reaches only the views made afterwards.
    const bool webEngine = jovTools::programkeys::text("html.rendering.engine") == "webengine";
    return HtmlView::create(loader.getParent(), loader.getDrawTool(), element, webEngine);
}

} // namespace

void registerHtmlViews()
{
    // The three names share one maker, which is not told the name: HtmlView::create has only the
    // element to tell them apart.
    for (const char *name : {"HtmlView", "InstructionView", "InstructionsView"})
        InterfaceLoader::registerView(name, &panesMakePageView);
}

bool allowPageEngineWithoutSandbox(bool runningAsRoot)
{
    const char *const variable = "QTWEBENGINE_DISABLE_SANDBOX";
    // A value that is already there wins, even "0". A variable that is set but empty counts as
    // unset and is overwritten.
    if (!runningAsRoot || !qEnvironmentVariableIsEmpty(variable))
        return false;
    qputenv(variable, "1");
    std::fputs("Running as root: the page engine starts without its sandbox (QTWEBENGINE_DISABLE_SANDBOX=1).\n",
               stderr);
    std::fflush(stderr);
    return true;
}

void installHtmlPanes()
{
    // Qt reads this attribute while it makes the application object, so setting it later would
    // have no effect.
    if (!QCoreApplication::instance())
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    registerPageFileScheme();

    registerHtmlCommands();
    registerHtmlViews();

    LabParts::add({laborder::PageTags, "page tags", true, {},
                   [](LabContext &lab) { HtmlView::loadPageTags(lab.moduleFolder, true); }});

    jovTools::jovClipboard::setWebViewCommand(&panesClipboardCommand);
    // This check accepts the web view itself only, while the command hook above also accepts its
    // drawing widget.
    jovTools::jovClipboard::setWebViewCheck(
        [](const QWidget *widget) { return qobject_cast<const QWebEngineView *>(widget) != nullptr; });

    // "cancelrestcalls" with an "htmlview" cancels the calls of that view's page.
    coursePageOfView() = [](const jovTools::jovString &viewId) -> CoursePage * {
        // An empty id, an unknown id and a viewable that is no HtmlView all end as null.
        auto *view = viewId.IsEmpty() ? nullptr : dynamic_cast<HtmlView *>(jovTools::jovViewable::getViewableForId(viewId));
        return view ? view->getBridge() : nullptr;
    };

    // The web engine releases its profile as the program ends, after the
    // event loop, while the windows live on: every page goes first. A web
    // view makes itself a new page when it is hidden or shown again, so the
    // views are hidden first (their windows close after the quit).
    QuitReleases::add(quitorder::AccessMenus + 10, "web pages", [] {
        // Guarded pointers, because hiding one view or deleting its page may destroy another view
        // in the list. A view can be listed twice: a dialog with a parent is a top-level window
        // too, and its views are also found through that parent.
        std::vector<QPointer<QWebEngineView>> views;
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (auto *view = qobject_cast<QWebEngineView *>(window))
                views.emplace_back(view);
            for (QWebEngineView *view : window->findChildren<QWebEngineView *>())
                views.emplace_back(view);
        }
        for (const QPointer<QWebEngineView> &view : views) {
            if (!view)
                continue;
            view->hide();
            // Searches the view's own children instead of calling page(), which would make a new
            // page when there is none. When nothing is found, deleting null does nothing.
            delete view->findChild<QWebEnginePage *>(QString(), Qt::FindDirectChildrenOnly);
        }
    });

    appServices().configureWebSettings = [] {
        // The page engine starts with its first settings.
        allowPageEngineWithoutSandbox(geteuid() == 0);
        QWebEngineSettings *settings = QWebEngineSettings::defaultSettings();
        settings->setAttribute(QWebEngineSettings::LocalStorageEnabled, true);
        settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, true);
        guardPageFiles(QWebEngineProfile::defaultProfile());
    };
}

} // namespace vornik
