#include "ui/html/PageFileGuard.h"

#include "action/PageFiles.h"
#include "jovTools/files/jovPageFiles.h"
#include "jovTools/text/jovString.h"
#include "jovTools/values/jovPageAccess.h"

#include <QUrl>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestInfo>
#include <QWebEngineUrlRequestInterceptor>

namespace vornik {

namespace {

class PageFileInterceptor : public QWebEngineUrlRequestInterceptor
{
public:
    explicit PageFileInterceptor(QObject *parent) : QWebEngineUrlRequestInterceptor(parent) {}

    // Called on the main thread for every request of the profile's pages.
    void interceptRequest(QWebEngineUrlRequestInfo &info) override
    {
        const QUrl url = info.requestUrl();
        if (!url.isLocalFile())
            return;
        const char *refusal =
            jovTools::pagefiles::readRefusal(jovTools::jovString(url.toLocalFile()), appactions::pageReadFolders());
        if (!refusal)
            return;
        info.block(true);
        jovTools::pageaccess::reportRefusal(jovTools::jovString("Request refused (page): ")
                                            + jovTools::jovString(url.toString()) + ": " + refusal);
    }
};

} // namespace

void guardPageFiles(QWebEngineProfile *profile)
{
    if (!profile || profile->findChild<QWebEngineUrlRequestInterceptor *>(QString(), Qt::FindDirectChildrenOnly))
        return;
    profile->setUrlRequestInterceptor(new PageFileInterceptor(profile));
}

} // namespace vornik
