#pragma once
// Checks whether a newer version of the program is offered. The feed is an XML
// text read from a web or file address; each element "version" in it names an
// offered version and the element "url" that follows it (before the next
// "version") the address to get it from. The highest version wins.
//
// A check runs in the background through the event loop. With `quiet` the
// user is told only when a newer version exists; otherwise also that the
// program is up to date, or why the check failed.

#include <QObject>
#include <QString>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;

namespace vornik {

class AppUpdater : public QObject
{
    Q_OBJECT
public:
    explicit AppUpdater(const QUrl &feedUrl, QObject *parent = nullptr);
    ~AppUpdater() override;

    const QUrl &feedUrl() const { return mFeedUrl; }
    void setFeedUrl(const QUrl &url) { mFeedUrl = url; }

    // Starts a check; false (and nothing happens) without a valid feed address.
    bool check(bool quiet);
    bool isChecking() const { return mReply != nullptr; }

    // The version currently running.
    void setCurrentVersion(const QString &version) { mCurrentVersion = version; }
    const QString &currentVersion() const { return mCurrentVersion; }

    struct Offer
    {
        QString version; // empty when the feed names none
        QString url;
    };
    // The highest version the feed text offers; an error text when it is not XML.
    static Offer readFeed(const QByteArray &feed, QString *error = nullptr);
    // Compares dotted versions part by part as numbers: <0, 0 or >0.
    static int compareVersions(const QString &a, const QString &b);

    // Shows the outcome to the user. Replaceable so that a window program can
    // show its own dialog; the default uses the prompt service.
    using Presenter = void (*)(const AppUpdater &updater, bool quiet, const Offer &offer, const QString &error);
    static void setPresenter(Presenter presenter);

Q_SIGNALS:
    // Every check ends with this, on the main thread: the offer read (empty
    // version when none) and an error text (empty when the feed was read).
    void checkFinished(const QString &offeredVersion, const QString &url, const QString &error, bool newer);

private:
    void onReplyFinished();

    QUrl mFeedUrl;
    QString mCurrentVersion;
    QNetworkAccessManager *mNetwork = nullptr;
    QNetworkReply *mReply = nullptr;
    bool mQuiet = true;

    static Presenter sPresenter;
};

} // namespace vornik
