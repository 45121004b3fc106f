#include "ui/html/PageFileGuard.h"

#include "jovTools/text/jovString.h"
#include "jovTools/values/jovPageAccess.h"

#include <QUrl>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestInfo>
#include <QWebEngineUrlRequestInterceptor>

namespace vornik {

namespace {

class SecretFileInterceptor : public QWebEngineUrlRequestInterceptor
{
public:
    explicit SecretFileInterceptor(QObject *parent) : QWebEngineUrlRequestInterceptor(parent) {}

    // Called on the main thread for every request of the profile's pages.
    void interceptRequest(QWebEngineUrlRequestInfo &info) override
    {
        const QUrl url = info.requestUrl();
        if (!url.isLocalFile() || !jovTools::pageaccess::isSecretFile(jovTools::jovString(url.toLocalFile())))
            return;
        info.block(true);
        jovTools::pageaccess::reportRefusal(jovTools::jovString("Request refused (page): ")
                                            + jovTools::jovString(url.toString())
                                            + ": a page may not read the program's secret files");
    }
};

} // namespace

void guardSecretFiles(QWebEngineProfile *profile)
{
    if (!profile || profile->findChild<QWebEngineUrlRequestInterceptor *>(QString(), Qt::FindDirectChildrenOnly))
        return;
    profile->setUrlRequestInterceptor(new SecretFileInterceptor(profile));
}

} // namespace vornik
