// The network clients of threads other than the main thread: one of each
// thread's own, with the proxy and the probe settings the main thread shares.
#include "OnlineTestSupport.h"

#include "online/net/jovNetworkUtils.h"
#include "jovTools/values/jovDataHolder.h"
#include "jovTools/values/jovProperty.h"

#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>

using namespace onlinetest;
using jovTools::jovNetworkUtils;
using jovTools::jovProperty;

namespace {

// A thread that runs the test's work, one piece at a time, while the test waits.
class WorkThread
{
public:
    WorkThread()
    {
        mContext->moveToThread(&mThread);
        QObject::connect(&mThread, &QThread::finished, mContext, &QObject::deleteLater);
        mThread.start();
    }
    ~WorkThread()
    {
        mThread.quit();
        mThread.wait();
    }
    void run(const std::function<void()> &work)
    {
        QMetaObject::invokeMethod(mContext, work, Qt::BlockingQueuedConnection);
    }

private:
    QThread mThread;
    QObject *mContext = new QObject;
};

struct ThreadRequest
{
    jovNetworkUtils *client = nullptr;
    int status = -1;
    QString target;
    bool networkAvailable = false;
};

ThreadRequest requestOn(WorkThread &thread, const QString &url)
{
    ThreadRequest seen;
    thread.run([&seen, url] {
        seen.client = jovNetworkUtils::forCurrentThread();
        jovString text;
        seen.status = seen.client->synchronousHttpRequest(jovTools::RT_GET, jovString(url), 3000, "", "", &text);
        seen.target = QJsonDocument::fromJson(text.toByteArray()).object()["target"].toString();
        seen.networkAvailable = seen.client->isNetworkAvailable();
    });
    return seen;
}

class NetworkThreads : public ::testing::Test
{
protected:
    void SetUp() override { resetProcessState(); }
    void TearDown() override
    {
        resetProcessState();
        jovNetworkUtils::shareSettingsWithThreads();
    }
};

TEST_F(NetworkThreads, EachThreadHasItsOwnClientWithTheSettingsOfTheMainThread)
{
    TestServer &server = plainServer();
    ASSERT_TRUE(server.isRunning());
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    const int closedPort = closed.serverPort();
    closed.close();

    EXPECT_EQ(jovNetworkUtils::forCurrentThread(), jovTools::jovNetUtils());

    // Through the proxy (the test server answers an absolute target) with a
    // probe that finds the server.
    jovProperty::setPropertyValue("proxy.enabled", "true");
    jovProperty::setPropertyValue("proxy.host", "127.0.0.1");
    jovProperty::setPropertyValue("proxy.port", jovString::stringFromInt(server.port()));
    jovProperty::setPropertyValue("network.check.default",
                                  jovString(QString("tcp,127.0.0.1:%1,1000").arg(server.port())));
    jovProperty::setPropertyValue("network.check.proxy",
                                  jovString(QString("tcp,127.0.0.1:%1,1000").arg(server.port())));
    jovProperty::setPropertyValue("dev.mode", "true");
    jovNetworkUtils::refreshProxySettings();

    WorkThread thread;
    WorkThread other;
    ThreadRequest seen = requestOn(thread, "http://cloud-store.invalid/through");
    EXPECT_NE(seen.client, jovTools::jovNetUtils());
    EXPECT_NE(requestOn(other, "http://cloud-store.invalid/other").client, seen.client);
    EXPECT_EQ(seen.status, 200);
    EXPECT_EQ(seen.target, "http://cloud-store.invalid/through");
    EXPECT_TRUE(seen.networkAvailable);
    // The probe's line reaches the data holder on the main thread.
    EXPECT_TRUE(pumpUntil([] {
        return jovTools::jovDataHolder::getDataHolderValue("LastNetworkCheck", "").Contains("result: true");
    }));

    // The main thread turns the proxy off and the probe to a closed port:
    // the thread's client follows before its next request and probe.
    jovProperty::setPropertyValue("proxy.enabled", "false");
    jovProperty::setPropertyValue("network.check.default",
                                  jovString(QString("tcp,127.0.0.1:%1,50").arg(closedPort)));
    jovNetworkUtils::refreshProxySettings();
    jovNetworkUtils *const client = seen.client;
    seen = requestOn(thread, server.url("/echo/direct"));
    EXPECT_EQ(seen.client, client);
    EXPECT_EQ(seen.status, 200);
    EXPECT_EQ(seen.target, "/echo/direct");
    EXPECT_FALSE(seen.networkAvailable);
}

} // namespace
