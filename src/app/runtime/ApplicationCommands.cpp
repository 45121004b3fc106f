#include "app/runtime/ApplicationCommands.h"

#include "action/Action.h"
#include "action/ApplicationActions.h"
#include "action/Commands.h"
#include "action/PageFiles.h"
#include "app/lab/Scene.h"
#include "app/runtime/AppServices.h"
#include "app/runtime/VornikApp.h"
#include "jovTools/events/Broadcaster.h"
#include "jovTools/files/jovFileUtils.h"
#include "jovTools/files/jovPageFiles.h"
#include "jovTools/ui/jovClipboard.h"
#include "jovTools/values/jovDataHolder.h"
#include "jovTools/values/jovProgramKeys.h"

#include <QUrl>

namespace vornik {

namespace {

// What a page hands to the system is held to what pages read: a web address
// (http or https), or a local file inside the folders pages read in. True, or
// false after logging why.
bool pageMayOpen(Action *action, const jovTools::jovString &path, bool local)
{
    if (action->getOrigin() != ActionOrigin::Page)
        return true;
    if (!local) {
        const QString scheme = QUrl(path.toQString(), QUrl::TolerantMode).scheme().toLower();
        if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
            return true;
        appactions::logRefusal(action, jovTools::jovString("a page opens only web addresses and files it may read: ")
                                           + path);
        return false;
    }
    const char *refusal = jovTools::pagefiles::readRefusal(path, appactions::pageReadFolders());
    if (!refusal)
        return true;
    appactions::logRefusal(action, jovTools::jovString(refusal) + ": " + path);
    return false;
}

} // namespace

void registerApplicationCommands()
{
    Commands::add({
        // Asks every listener whether quitting may go ahead, then quits.
        {"quit", [](Action *) {
            jovTools::jovDataHolder::setDataHolderValue("CancelQuitEvent", "false", "");
            jovTools::Broadcaster::Broadcast("AboutToQuit", "ALL_MODELS", ListenerEventArgs(),
                                             jovTools::BROADCAST_DEFAULT_TARGET);
            const jovTools::jovString cancel = jovTools::programkeys::holder("CancelQuitEvent");
            if (!cancel.ToBool(nullptr) && VornikApp::app)
                VornikApp::app->quitApp();
            return 0;
        }},
        {"loadexperiment", [](Action *action) {
            if (!VornikApp::app)
                return 1;
            // The lab it loads is the lab's, whoever named it.
            const jovTools::jovDataHolder::OwnWrites labsOwn;
            VornikApp::app->loadModule(action->getArgumentValue("lab", true), action->getArgumentValue("experiment", true),
                                       action->getArgumentValue("scene", true),
                                       action->getArgumentValue("reloadwarning", true).ToBool(nullptr));
            return 0;
        }},
        // Moves to a scene by id or by one of the navigation targets.
        {"gotoscene", [](Action *action) {
            return Scene::goToScene(action->getArgumentValue("scene", true)) ? 0 : 1;
        }},
        // Sets the ideal step interval from "stepinterval" in seconds; empty changes nothing.
        {"configuretimer", [](Action *action) {
            const jovTools::jovString interval = action->getArgumentValue("stepinterval", true);
            if (!interval.IsEmpty() && VornikApp::app) {
                bool ok = false;
                double millis = interval.ToDouble(&ok) * 1000.0;
                if (!ok || !(millis > 0.0))
                    millis = 0.0;
                VornikApp::app->setIdealStepInterval(millis >= 2147483647.0 ? 2147483647 : static_cast<int>(millis));
            }
            return 0;
        }},
        {"setsplashmessage", [](Action *action) {
            if (VornikApp::app)
                VornikApp::app->setSplashMessage(action->getArgumentValue("message", true));
            return 0;
        }},
        {"reinitializeapplication", [](Action *) {
            const jovTools::jovDataHolder::OwnWrites programsOwn;
            if (VornikApp::app)
                VornikApp::app->reinitialize();
            return 0;
        }},
        // Opens a web address, or the first of the lab-relative candidates that
        // exists, in the system's browser. A page opens only an http or https
        // address or a file it may read (pageMayOpen).
        {"openfile", [](Action *action) {
            const jovTools::jovString path = action->getArgumentValue("path", true);
            const jovTools::jovString prefix = VornikApp::getFileUrlPrefix();
            if (path.StartsWith("http")) {
                if (!pageMayOpen(action, path, false))
                    return 1;
                VornikApp::openExternalBrowserToUrl(path);
                return 0;
            }
            const bool page = action->getOrigin() == ActionOrigin::Page;
            if (!prefix.IsEmpty() && path.StartsWith(prefix)) {
                if (!page) {
                    VornikApp::openExternalBrowserToUrl(path);
                    return 0;
                }
                // The file the address names, judged and handed on as itself.
                const QUrl url(path.toQString(), QUrl::TolerantMode);
                const jovTools::jovString local =
                    url.isLocalFile() ? jovTools::jovString(url.toLocalFile()) : path.Sub(prefix.Length());
                if (!pageMayOpen(action, local, true))
                    return 1;
                VornikApp::openFileWithSystem(local);
                return 0;
            }
            if (path.IsEmpty())
                return 0;
            // A folder that is not known yet offers no candidate (never the file system's root).
            const jovTools::jovString folders[] = {
                jovTools::jovString(),
                VornikApp::getBaseDir().IsEmpty() ? jovTools::jovString() : VornikApp::getBaseDir() + "/labs/",
                VornikApp::getDownloadModuleDir(false).IsEmpty() ? jovTools::jovString()
                                                                 : VornikApp::getDownloadModuleDir(false) + "/",
                VornikApp::getTempDir().IsEmpty() ? jovTools::jovString() : VornikApp::getTempDir() + "/labs/",
            };
            for (size_t i = 0; i < sizeof folders / sizeof folders[0]; ++i) {
                if (i > 0 && folders[i].IsEmpty())
                    continue;
                const jovTools::jovString candidate = folders[i] + path;
                if (jovTools::jovFileUtils::fileExists(candidate)) {
                    if (!pageMayOpen(action, candidate, true))
                        return 1;
                    if (page)
                        VornikApp::openFileWithSystem(candidate);
                    else
                        VornikApp::openExternalBrowserToUrl(prefix + candidate);
                    break;
                }
            }
            return 0;
        }},
        {"sendtoclipboard", [](Action *action) {
            // A page's text goes on the clipboard as the page's, whoever sends it.
            const jovTools::jovDataHolder::PageTextWatch dataWatch;
            const jovTools::jovString data = action->getArgumentValue("data", true);
            jovTools::jovClipboard::copyText(data, dataWatch.tookIn());
            return 0;
        }},
        {"copy", [](Action *) { return jovTools::jovClipboard::copy() ? 0 : 1; }},
        {"cut", [](Action *) { return jovTools::jovClipboard::cut() ? 0 : 1; }},
        {"paste", [](Action *) { return jovTools::jovClipboard::paste() ? 0 : 1; }},
        // An update check the user asked for (only with "enable.updates").
        {"checkforupdates", [](Action *) {
            if (VornikApp::app)
                VornikApp::app->checkForUpdates(false);
            return 0;
        }},
        // Shows a message in the main window's status bar for "time" whole seconds (5 by default).
        {"statusmessage", [](Action *action) {
            if (!appServices().showStatusMessage)
                return 1;
            const jovTools::jovString time = action->getArgumentValue("time", true);
            // Whole seconds, a fraction cut off; 0 keeps the text until the next one.
            const int seconds = time.IsEmpty() ? 5 : static_cast<int>(time.ToDouble(nullptr));
            return appServices().showStatusMessage(action->getArgumentValue("message", true), seconds * 1000) ? 0 : 1;
        }},
    });
}

} // namespace vornik
