// The network probe: probe strings, each method against the test server or a
// stand-in "ping", the development-mode line, the choice of probe string by
// proxy, the proxy auto-discovery check over canned tool output, and the
// probe as the launcher and the computed data holders reach it.
#include "OnlineTestSupport.h"

#include "app/functions/DataHolderFunction.h"
#include "app/launcher/LauncherServices.h"
#include "app/runtime/AppServices.h"
#include "app/runtime/QuitReleases.h"
#include "online/net/NetworkServices.h"
#include "online/net/jovNetworkUtils.h"
#include "jovTools/values/jovDataHolder.h"
#include "jovTools/values/jovProperty.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTcpServer>

#include <gtest/gtest.h>

using namespace onlinetest;
using jovTools::jovNetworkUtils;
using jovTools::jovProperty;
using jovTools::NetworkProbe;

namespace {

// A port on which nothing listens (one that was free a moment ago).
int closedPort()
{
    // Port 0 lets the system pick a free port. The listener is destroyed on return, which closes
    // the port again, so a connection made to that number afterwards finds no one listening.
    QTcpServer listener;
    listener.listen(QHostAddress::LocalHost, 0);
    return listener.serverPort();
}

class NetworkProbeTest : public ::testing::Test
{
protected:
    // Properties are set through static calls and so outlive a test. The reset runs before each
    // test as well as after it, so that leftovers of an earlier test can't choose the probe.
    void SetUp() override { resetProcessState(); }
    void TearDown() override
    {
        if (!mOldPath.isNull())
            qputenv("PATH", mOldPath);
        resetProcessState();
    }

    // Probes once with a fresh client (the probe strings are read at a
    // client's first probe); the printed line, when any, goes to `line`.
    bool probe(const QString &probeString, std::string *line = nullptr)
    {
        // This string counts only while the proxy is off.
        // GetProbeAsksTheHostAloneThroughTheProxyProbeString passes a failing one here to show
        // that the proxy's string wins.
        jovProperty::setPropertyValue("network.check.default", jovString(probeString));
        jovNetworkUtils net;
        // Capturing starts right before the probe, so the text holds what the probe prints and
        // nothing of the setup. Each capture must be ended by GetCapturedStdout() before another
        // can begin.
        testing::internal::CaptureStdout();
        const bool available = net.isNetworkAvailable();
        const std::string out = testing::internal::GetCapturedStdout();
        if (line)
            *line = out;
        return available;
    }

    // A "ping" first on the path that writes its arguments to a file and
    // fails (exit 2) for a target holding "unknown" and takes 3 s for one
    // holding "slow".
    QString installStandInPing()
    {
        // The arguments are written before the case is decided, so a failing or slow run leaves
        // them too. The target is $3 because the call is "-c 1 target". With exec, sleep takes the
        // shell's place, so ending the process ends the sleep and no child is left running.
        const QString script = "#!/bin/sh\n"
                               "echo \"$@\" > \"" + mPingDir.path() + "/args\"\n"
                               "case \"$3\" in\n"
                               "  *unknown*) exit 2 ;;\n"
                               "  *slow*) exec sleep 3 ;;\n"
                               "esac\n"
                               "exit 0\n";
        const QString path = mPingDir.path() + "/ping";
        writeFile(path, script.toUtf8());
        // Without the execute bit the search along PATH would pass over the script and find a real
        // ping.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // The old PATH is kept for TearDown() and also stays behind the new folder, since the
        // script itself needs sleep from there.
        mOldPath = qgetenv("PATH");
        qputenv("PATH", mPingDir.path().toUtf8() + ":" + mOldPath);
        // The caller gets the file with the recorded arguments, not the script.
        return mPingDir.path() + "/args";
    }

    QTemporaryDir mPingDir;
    QByteArray mOldPath;
};

// Parsing alone, with no network: the method is lowered in case, the target keeps its port, and
// the host is the part before the colon.
TEST(NetworkProbeString, FieldsPortAndTimeOut)
{
    struct Case
    {
        const char *text;
        const char *method;
        const char *target;
        const char *host;
        int port;
        int timeout;
    };
    // A missing or empty field takes its default, while text that is no number reads as 0. So
    // "udp,host:,250" has port 80, but "tcp,host:http,soon" has port 0 and time-out 0. An empty
    // string still gives port 80 and 1000 ms.
    const Case cases[] = {
        {"TCP,127.0.0.1:8080,500", "tcp", "127.0.0.1:8080", "127.0.0.1", 8080, 500},
        {"ping,lab.example.org,", "ping", "lab.example.org", "lab.example.org", 80, 1000},
        {"get,lab.example.org:81", "get", "lab.example.org:81", "lab.example.org", 81, 1000},
        {"udp,host:,250", "udp", "host:", "host", 80, 250},
        {"tcp,host:http,soon", "tcp", "host:http", "host", 0, 0},
        {"", "", "", "", 80, 1000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const NetworkProbe probe = NetworkProbe::parse(c.text);
        EXPECT_EQ(str(probe.method), c.method);
        EXPECT_EQ(str(probe.target), c.target);
        EXPECT_EQ(str(probe.host), c.host);
        EXPECT_EQ(probe.port, c.port);
        EXPECT_EQ(probe.timeoutMs, c.timeout);
    }
}

// The line a probe prints in development mode must match the data holder "LastNetworkCheck", for
// failing probes as well as for successful ones.
TEST_F(NetworkProbeTest, EachMethodAnswersAndDevelopmentModeSaysHow)
{
    TestServer &server = plainServer();
    ASSERT_TRUE(server.isRunning());
    const QString open = QString("127.0.0.1:%1").arg(server.port());
    const QString closed = QString("127.0.0.1:%1").arg(closedPort());
    jovProperty::setPropertyValue("dev.mode", "true");

    struct Case
    {
        QString probeString;
        bool available;
        const char *method;
    };
    // The mixed-case spellings must come back in lower case in the printed line. The unknown
    // method "foo" counts as not available, yet it is still reported under its own name.
    const Case cases[] = {
        {"TCP," + open + ",500", true, "tcp"},
        {"tcp," + closed + ",200", false, "tcp"},
        {"udp," + open + ",500", true, "udp"},
        {"tcp_chilkat," + open + ",500", true, "tcp_chilkat"},
        {"Tcp_Chilkat," + closed + ",500", false, "tcp_chilkat"},
        {"foo,127.0.0.1,500", false, "foo"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.probeString.toStdString());
        std::string line;
        EXPECT_EQ(probe(c.probeString, &line), c.available);
        // The pattern spans the output from start to end, so one line and nothing else may be
        // printed. The elapsed time differs from run to run and is matched as digits only.
        const QRegularExpression expected(QString("^Network check method: %1, result: %2, time\\(ms\\): \\d+\\n$")
                                              .arg(c.method, c.available ? "true" : "false"));
        EXPECT_TRUE(expected.match(QString::fromStdString(line)).hasMatch()) << line;
        // The holder has the same text without the line end, so one is added before comparing.
        EXPECT_EQ(str(jovTools::jovDataHolder::getDataHolderValue("LastNetworkCheck", "")) + "\n", line);
    }

    // Outside development mode nothing is printed and the holder stays.
    jovProperty::setPropertyValue("dev.mode", "false");
    // A marker value that a probe would overwrite if it still wrote the holder with development
    // mode off.
    jovTools::jovDataHolder::setDataHolderValue("LastNetworkCheck", "earlier", "");
    std::string line;
    EXPECT_TRUE(probe("tcp," + open + ",500", &line));
    EXPECT_EQ(line, "");
    EXPECT_EQ(str(jovTools::jovDataHolder::getDataHolderValue("LastNetworkCheck", "")), "earlier");
}

// A local closed port normally refuses at once, yet the probe is expected to use up its time-out
// before it says no.
TEST_F(NetworkProbeTest, ClosedPortWaitsTheWholeTimeOut)
{
    jovProperty::setPropertyValue("dev.mode", "true");
    std::string line;
    EXPECT_FALSE(probe(QString("tcp,127.0.0.1:%1,300").arg(closedPort()), &line));
    const QRegularExpressionMatch match = QRegularExpression("time\\(ms\\): (\\d+)").match(QString::fromStdString(line));
    ASSERT_TRUE(match.hasMatch()) << line;
    // For a time-out of 300 ms, 290 leaves room for timer rounding, and 1500 leaves room for a
    // busy machine.
    EXPECT_GE(match.captured(1).toInt(), 290);
    EXPECT_LT(match.captured(1).toInt(), 1500);
}

TEST_F(NetworkProbeTest, PingCountsOnlyACleanExitInTime)
{
    const QString argsFile = installStandInPing();
    struct Case
    {
        QString target;
        bool available;
    };
    const Case cases[] = {
        {"127.0.0.1:8080", true},      // the whole target, port and all, goes to ping
        {"unknown.invalid", false},    // ping fails at once (exit 2)
        {"slow.example.org", false},   // ping outlasts the time-out
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.target.toStdString());
        // Removing the file makes each case show that ping was started for it. Otherwise the
        // arguments of the case before could still be read.
        QFile::remove(argsFile);
        // The time-out of 500 ms is well below the 3 s of the slow target, so that case ends by
        // time and not by exit code.
        EXPECT_EQ(probe("ping," + c.target + ",500"), c.available);
        EXPECT_EQ(readFile(argsFile).trimmed(), ("-c 1 " + c.target).toUtf8());
    }

    // No ping at all: not available.
    qputenv("PATH", mPingDir.path().toUtf8() + "/none");
    EXPECT_FALSE(probe("ping,127.0.0.1,1000"));
}

TEST_F(NetworkProbeTest, GetProbeAsksTheHostAloneThroughTheProxyProbeString)
{
    TestServer &proxy = plainServer();
    // Requests logged earlier would upset the count of one below.
    proxy.clearRequestLog();
    jovProperty::setPropertyValue("proxy.enabled", "true");
    jovProperty::setPropertyValue("proxy.host", "127.0.0.1");
    jovProperty::setPropertyValue("proxy.port", jovString::stringFromInt(proxy.port()));
    // A name ending in .invalid never resolves, so the probe can succeed only if the proxy is
    // asked to fetch it.
    jovProperty::setPropertyValue("network.check.proxy", "get,lab-server.invalid:8443,3000");

    // The default probe string would fail; with the proxy on, the proxy's is used.
    EXPECT_TRUE(probe(QString("tcp,127.0.0.1:%1,100").arg(closedPort())));
    const QJsonArray log = QJsonDocument::fromJson(proxy.requestLog()).array();
    ASSERT_EQ(log.size(), 1);
    EXPECT_EQ(log[0].toObject()["method"].toString(), "GET");
    // The port 8443 of the probe string is gone and the path is the root: only the host goes into
    // the address.
    EXPECT_EQ(log[0].toObject()["target"].toString(), "http://lab-server.invalid/");
}

TEST(NetworkProxyDiscovery, ToolOutputDecides)
{
    // Each service takes two lines, its name and then its device. The third has a device that is
    // to be skipped and the fourth has none, which leaves en0 and en3 to be asked about.
    const QByteArray services = "An asterisk (*) denotes that a network service is disabled.\n"
                                "(1) Wi-Fi\n"
                                "(Hardware Port: Wi-Fi, Device: en0)\n"
                                "\n"
                                "(2) Bluetooth PAN\n"
                                "(Hardware Port: Bluetooth PAN, Device: en3)\n"
                                "(3) Peer\n"
                                "(Hardware Port: AirDrop, Device: awdl0)\n"
                                "(4) Empty\n"
                                "(Hardware Port: Nothing, Device: )\n";
    struct Case
    {
        const char *what;
        QString type;
        QString version;
        QByteArray activeDevice;   // the device whose ifconfig says "status: active"
        QByteArray discovery;      // what -getproxyautodiscovery answers
        // What the runner returns for the service list. When false the list text is still filled
        // in, so the check has to heed the result and not just the output.
        bool listFinishes;
        bool found;
    };
    const Case cases[] = {
        {"other system", "debian", "12", "en0", "Auto Proxy Discovery: On", true, false},
        {"other version", "macos", "10.13", "en0", "Auto Proxy Discovery: On", true, false},
        {"active with discovery on", "macOS", "10.12", "en0", "Auto Proxy Discovery: On", true, true},
        {"second service active", "macos", "10.12", "en3", "Auto Proxy Discovery: On", true, true},
        {"discovery off", "macos", "10.12", "en0", "Auto Proxy Discovery: Off", true, false},
        {"only the skipped device active", "macos", "10.12", "awdl0", "Auto Proxy Discovery: On", true, false},
        {"service list times out", "macos", "10.12", "en0", "Auto Proxy Discovery: On", false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<QString> calls;
        // The runner stands in for starting the tools. It captures the case and the call list by
        // reference, which holds because it is used only within this pass of the loop.
        const jovNetworkUtils::CommandRunner runner = [&](const QString &program, const QStringList &arguments,
                                                          int timeoutMs, QByteArray *output) {
            EXPECT_EQ(timeoutMs, 1000);
            calls.push_back(program + " " + arguments.join(' '));
            if (arguments.value(0) == "-listnetworkserviceorder") {
                *output = services;
                return c.listFinishes;
            }
            // One device is active per case. For "en3" the query for en0 answers inactive and the
            // one for en3 answers active.
            if (program == "ifconfig") {
                *output = arguments.value(0).toUtf8() == c.activeDevice ? "\tstatus: active\n" : "\tstatus: inactive\n";
                return true;
            }
            *output = c.discovery;
            return true;
        };
        EXPECT_EQ(jovNetworkUtils::foundProxyBugConditions(c.type, c.version, runner), c.found);
        // On another system or version the answer must come without starting a single tool.
        if (c.type == "debian" || c.version == "10.13") {
            EXPECT_TRUE(calls.empty());
        }
        if (c.found) {
            // Every service line is examined, also after a hit; the skipped
            // and empty devices are never asked about.
            EXPECT_EQ(std::count_if(calls.begin(), calls.end(), [](const QString &call) {
                          return call.startsWith("ifconfig");
                      }),
                      2);
            // Discovery is asked by service name, not by device: with en3 active the argument is
            // "Bluetooth PAN".
            EXPECT_EQ(std::count(calls.begin(), calls.end(), QString("networksetup -getproxyautodiscovery ")
                                                                 + (c.activeDevice == "en0" ? "Wi-Fi" : "Bluetooth PAN")),
                      1);
        }
    }
    // This system is not the affected one.
    EXPECT_FALSE(jovNetworkUtils::foundProxyBugConditions_14911());
}

TEST_F(NetworkProbeTest, LauncherAndComputedDataHolderAnswerWithTheProbe)
{
    TestServer &server = plainServer();
    // This must come before the hooks are used, since the launcher reaches the probe through a
    // function that has to be set first.
    vornik::installNetworkServices();
    jovProperty::setPropertyValue("network.check.default", jovString(QString("tcp,127.0.0.1:%1,500").arg(server.port())));

    ASSERT_TRUE(vornik::launcherServices().isNetworkAvailable);
    EXPECT_TRUE(vornik::launcherServices().isNetworkAvailable());

    std::unique_ptr<vornik::DataHolderFunction> function;
    for (const auto &entry : vornik::DataHolderFunctions::list()) {
        // The list pairs names with factories. The object made here belongs to the caller, so the
        // unique_ptr takes it over.
        if (entry.first == "NetworkIsAvailable")
            function.reset(entry.second());
    }
    ASSERT_TRUE(function);
    vornik::DataHolderFunction::ArgMap args;
    // A computed data holder answers in text, so the result is the word "true" and not a bool.
    EXPECT_EQ(str(function->evaluate(args)), "true");

    // The application's proxy refresh and the release at quit are in place.
    ASSERT_TRUE(vornik::appServices().refreshProxySettings);
    bool released = false;
    // The list may hold releases of other parts too, so it is searched for the order value of the
    // network client.
    for (const vornik::QuitRelease &release : vornik::QuitReleases::list())
        released = released || (release.order == vornik::quitorder::NetworkUtils);
    EXPECT_TRUE(released);
}

} // namespace
