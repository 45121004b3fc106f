#include "ui/html/PageFileGuard.h"

#include "jovTools/files/jovFileUtils.h"
#include "jovTools/text/jovString.h"
#include "jovTools/values/jovPageAccess.h"

#include <QUrl>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestInfo>
#include <QWebEngineUrlRequestInterceptor>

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
        jovTools::pageaccess::reportRefusal(jovTools::jovString("Request refused (page): ")
                                            + jovTools::jovString(url.toString())
                                            + ": a page may not read files kept to their owner");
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
