#pragma once
// The server of the program's page scheme: the engine never opens a page
// file itself. A file:// address the guard (PageFileGuard.h) lets pass is
// sent on to the same path in the page scheme, and this server answers it
// with the bytes of the file the program opened, judged by the place of its
// open descriptor (pagefiles::openForRead), so no name switched to a link
// between the judgement and the read moves it elsewhere; a folder with a
// list of its names; a view's page the guard refused with a short page of
// the program's own. The views give the engine addresses of that scheme and
// show the program file:// addresses (engineAddress, pageFileAddress); the
// scheme is local content, like file://, and relative addresses resolve
// inside it.

#include <QSet>
#include <QString>
#include <QUrl>
#include <QWebEngineUrlSchemeHandler>

#include <functional>

class QWebEngineProfile;
class QWebEngineUrlRequestJob;

namespace vornik {

// Makes the program's page scheme known to the engine. Called before the
// application object is made (the engine takes no scheme later); later calls
// do nothing.
void registerPageFileScheme();

// The address the engine is given for an address: a file:// address becomes
// the same path, query and fragment in the page scheme; any other stays.
QUrl engineAddress(const QUrl &address);
// The address the program names for an address of the engine: one of the
// page scheme is the file:// address of the same path, query and fragment;
// any other stays.
QUrl pageFileAddress(const QUrl &address);

// The page scheme's name.
QByteArray pageSchemeName();
// Whether the address is of the page scheme (whatever its host), and whether
// it is one the server answers (the scheme's one host).
bool isPageSchemeAddress(const QUrl &address);
bool isPageAddress(const QUrl &address);
// The page scheme's address of the path, with the query of the address.
QUrl pageAddressOf(const QString &path, const QUrl &address);

// The address a view of the profile loads to show, in place of the page
// file at the path, which is not there and has been named already, the
// program's page a refused page shows: the profile's server answers it so
// once, without the guard judging (and naming) it again.
QUrl missingPageAddress(QWebEngineProfile *profile, const QString &path);

// Called with the path of a page file after it was opened and judged, before
// the engine reads it (tests); null removes it.
void setBeforePageFileServed(std::function<void(const QString &path)> hook);

// Answers the requests of the page scheme: with the bytes of the file the
// path opens, judged on the file that was opened; with a list of the names
// in a folder; with the refused page for a view's page the guard refused.
class PageFileServer : public QWebEngineUrlSchemeHandler
{
public:
    explicit PageFileServer(QObject *parent) : QWebEngineUrlSchemeHandler(parent) {}

    // The view's pages refused by the guard, and missing ones a view has
    // named already, each answered once with the refused page.
    QSet<QUrl> refusedPages;

    void requestStarted(QWebEngineUrlRequestJob *job) override;
};

} // namespace vornik
