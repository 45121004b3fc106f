#pragma once
// Test support for the cloud store client and its workers: the test server's
// cloud store with an account made up for the test, the settings that lead
// the client there, the network probe pointed at a port that answers or at
// one that does not, and the server's request log read as JSON.

#include "OnlineTestSupport.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QString>

namespace onlinetest {

class CloudEnvironment
{
public:
    // A fresh store and client: no authentication yet, the network up, the
    // request time-out as the program has it, the request log empty.
    CloudEnvironment();
    ~CloudEnvironment();

    bool ready() const { return mReady; }
    TestServer &server() const { return mServer; }
    const QString &user() const { return mUser; }
    const QString &key() const { return mKey; }

    // "POST /cloud/setup" with the object; true when accepted.
    bool setup(const QJsonObject &setup) const;
    bool addObjects(const QString &container, const QJsonObject &objects) const;
    bool addFault(const QJsonObject &fault) const;
    // The store's objects: {container: {object: text}}.
    QJsonObject objects() const;
    // The request log, and the entries whose method matches ("" any) and
    // whose target matches the pattern.
    QJsonArray requests() const;
    QJsonArray requests(const QString &method, const QString &targetPattern) const;
    void clearRequests() const;

    // The network probe finds the network or does not.
    void setNetworkUp(bool up) const;
    // The account's settings: a missing value is removed.
    void setAccount(const QString &host, const QString &user, const QString &key) const;

private:
    // A request of the test itself, past any proxy: the status and the body.
    int control(const QString &path, const QByteArray &method, const QByteArray &body,
                QByteArray *answer = nullptr) const;

    TestServer &mServer;
    // Kept for the test, so that its requests share one connection.
    mutable QNetworkAccessManager mManager;
    QString mUser;
    QString mKey;
    int mClosedPort = 0;
    int mTimeout = 0;
    bool mReady = false;
};

// Runs the event loop (deferred deletions included) until the condition
// holds or the time is up.
bool pumpWithDeletionsUntil(const std::function<bool()> &condition, int timeoutMs = 5000);

// Standard output, standard error and the Qt messages written while it lives.
class OutputCapture
{
public:
    OutputCapture();
    ~OutputCapture();
    // Stops capturing (once) and gives everything captured.
    QByteArray finish();

private:
    int mSavedOut = -1;
    int mSavedErr = -1;
    QString mPath;
    bool mFinished = false;
    QByteArray mText;
};

} // namespace onlinetest
