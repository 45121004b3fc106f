#include "ui/html/PageFileGuard.h"

#include "action/ActionManager.h"
#include "jovTools/files/jovFileUtils.h"
#include "jovTools/text/jovString.h"

#include <QUrl>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestInfo>
#include <QWebEngineUrlRequestInterceptor>

#include <cstdio>

namespace vornik {

namespace {

class PrivateFileInterceptor : public QWebEngineUrlRequestInterceptor
{
public:
    explicit PrivateFileInterceptor(QObject *parent) : QWebEngineUrlRequestInterceptor(parent) {}

    // Called on the main thread for every request of the profile's pages.
    void interceptRequest(QWebEngineUrlRequestInfo &info) override
    {
        const QUrl url = info.requestUrl();
        if (!url.isLocalFile() || !jovTools::jovFileUtils::isPrivateFile(jovTools::jovString(url.toLocalFile())))
            return;
        info.block(true);
        const jovTools::jovString line = jovTools::jovString("Request refused (page): ") + jovTools::jovString(url.toString())
                                         + ": a page may not read files kept to their owner";
        std::fprintf(stderr, "%s\n", line.toCString());
        std::fflush(stderr);
        if (ActionManager *manager = ActionManager::instance())
            manager->logString(line);
    }
};

} // namespace

void guardPrivateFiles(QWebEngineProfile *profile)
{
    if (!profile || profile->findChild<QWebEngineUrlRequestInterceptor *>(QString(), Qt::FindDirectChildrenOnly))
        return;
    profile->setUrlRequestInterceptor(new PrivateFileInterceptor(profile));
}

} // namespace vornik
