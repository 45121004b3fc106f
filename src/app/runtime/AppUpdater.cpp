/*
 * Fetches the version feed, picks the highest version in it and tells the user the outcome. check
 * starts a request and returns at once; when the reply ends, onReplyFinished parses it with
 * readFeed, calls the presenter and then emits checkFinished. mReply is both the running request
 * and the sign that a check is under way. The presenter is static, so all updaters share it.
 */
#include "app/runtime/AppUpdater.h"

#include "jovTools/base/jovPrompt.h"
#include "jovTools/text/jovString.h"

#include <QDesktopServices>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStringList>
#include <QXmlStreamReader>

namespace vornik {

namespace {

void presentWithPrompts(const AppUpdater &updater, bool quiet, const AppUpdater::Offer &offer, const QString &error)
{
    using jovTools::jovPrompt;
    using jovTools::jovString;
    if (!error.isEmpty()) {
        if (!quiet)
            jovPrompt::alert(jovString("Update Check"), jovString("Unable to check for updates: ") + jovString(error));
        return;
    }
    const bool newer = !offer.version.isEmpty()
                       && AppUpdater::compareVersions(offer.version, updater.currentVersion()) > 0;
    if (!newer) {
        if (!quiet)
            jovPrompt::alert(jovString("Update Check"),
                             jovString("You have the newest version (") + jovString(updater.currentVersion()) + ").");
        return;
    }
    jovString text = jovString("Version ") + jovString(offer.version) + " is available (you have "
                     + jovString(updater.currentVersion()) + ").";
    // Only a well-formed http or https address is offered for opening; with anything else the user
    // just learns that the version exists.
    const QUrl address(offer.url, QUrl::StrictMode);
    const bool webAddress = address.isValid() && (address.scheme() == "https" || address.scheme() == "http");
    if (!webAddress) {
        jovPrompt::alert(jovString("Update Available"), text);
        return;
    }
    if (jovPrompt::askYesNoQuestion(jovString("Update Available"), text + " Open the download page?", false))
        QDesktopServices::openUrl(address);
}

} // namespace

AppUpdater::Presenter AppUpdater::sPresenter = &presentWithPrompts;

void AppUpdater::setPresenter(Presenter presenter)
{
    // Null brings the default prompts back, so sPresenter can be called without a test.
    sPresenter = presenter ? presenter : &presentWithPrompts;
}

AppUpdater::AppUpdater(const QUrl &feedUrl, QObject *parent) : QObject(parent), mFeedUrl(feedUrl) {}

AppUpdater::~AppUpdater()
{
    if (mReply) {
        // abort makes the reply emit finished, so the connection is cut first; otherwise
        // onReplyFinished would run on an object being destroyed.
        mReply->disconnect(this);
        mReply->abort();
        mReply->deleteLater();
        mReply = nullptr;
    }
}

bool AppUpdater::check(bool quiet)
{
    if (!mFeedUrl.isValid() || mFeedUrl.isEmpty())
        return false;
    if (mReply) {
        // One check at a time; an interactive request makes the running one speak up.
        mQuiet = mQuiet && quiet;
        return true;
    }
    if (!mNetwork)
        mNetwork = new QNetworkAccessManager(this);
    mQuiet = quiet;
    QNetworkRequest request(mFeedUrl);
    // Redirects are followed, but not from https down to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    mReply = mNetwork->get(request);
    connect(mReply, &QNetworkReply::finished, this, &AppUpdater::onReplyFinished);
    return true;
}

void AppUpdater::onReplyFinished()
{
    QNetworkReply *reply = mReply;
    // Cleared before the outcome is announced, so a presenter or a checkFinished listener can
    // already start the next check.
    mReply = nullptr;
    if (!reply)
        return;
    reply->deleteLater();

    Offer offer;
    QString error;
    if (reply->error() != QNetworkReply::NoError)
        error = reply->errorString();
    else
        offer = readFeed(reply->readAll(), &error);
    const bool newer = error.isEmpty() && !offer.version.isEmpty()
                       && compareVersions(offer.version, mCurrentVersion) > 0;
    sPresenter(*this, mQuiet, offer, error);
    Q_EMIT checkFinished(offer.version, offer.url, error, newer);
}

AppUpdater::Offer AppUpdater::readFeed(const QByteArray &feed, QString *error)
{
    Offer best;
    Offer current;
    bool inOffer = false;
    QXmlStreamReader reader(feed);
    while (!reader.atEnd()) {
        reader.readNext();
        if (!reader.isStartElement())
            continue;
        const QString name = reader.name().toString().toLower();
        if (name == "version") {
            // A new "version" element closes the offer before it. The comparison is strict, so of
            // two equal versions the first keeps its place and its url. An empty version opens no
            // offer, and a url after it is ignored.
            if (inOffer && (best.version.isEmpty() || compareVersions(current.version, best.version) > 0))
                best = current;
            current = Offer();
            current.version = reader.readElementText(QXmlStreamReader::SkipChildElements).trimmed();
            inOffer = !current.version.isEmpty();
        } else if (name == "url" && inOffer && current.url.isEmpty()) {
            current.url = reader.readElementText(QXmlStreamReader::SkipChildElements).trimmed();
        }
    }
    // A parse error discards the offers read before it too.
    if (reader.hasError()) {
        if (error)
            *error = reader.errorString();
        return Offer();
    }
    // The last offer has no later "version" element to close it, so it is compared here.
    if (inOffer && (best.version.isEmpty() || compareVersions(current.version, best.version) > 0))
        best = current;
    return best;
}

// Parts compare as numbers, so "1.10" is above "1.9", where text order would say otherwise.
// Missing parts count as 0, which makes "1.2" equal to "1.2.0", and so do parts that are not
// numbers.
int AppUpdater::compareVersions(const QString &a, const QString &b)
{
    const QStringList left = a.split('.');
    const QStringList right = b.split('.');
    const int count = std::max(left.size(), right.size());
    for (int i = 0; i < count; ++i) {
        const long x = i < left.size() ? left[i].trimmed().toLong() : 0;
        const long y = i < right.size() ? right[i].trimmed().toLong() : 0;
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

} // namespace vornik
