/*
 * Gives the online tests files on disk, local Python servers, recorded events and an application
 * object over a temporary folder. A shared server is created on the first request for its kind and
 * stays in a static slot until a global googletest environment empties the slots after the last
 * test. The TLS kinds first need the openssl certificates, and making those changes the default
 * TLS configuration of the whole process. Requests about a server's log bypass any proxy, so a
 * test may set one and still read what was received.
 */
#include "OnlineTestSupport.h"
#include "TestSupport.h"

#include "app/runtime/AppServices.h"
#include "online/net/jovNetworkUtils.h"
#include "online/update/ModuleUpdater.h"
#include "jovTools/files/jovZipUtils.h"
#include "jovTools/values/jovDataHolder.h"
#include "jovTools/values/jovPageAccess.h"
#include "jovTools/values/jovProperty.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/stat.h>
#include <sys/types.h>
#include "ProgramKeysCheck.h"


// The run fails when the program read a key its table does not declare.
static const bool kProgramKeysChecked = testsupport::checkProgramKeysAtEnd();
namespace onlinetest {

// Missing parent folders are created and an existing file is replaced. The result is false when
// the file can't be opened or when fewer bytes were accepted than given.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return file.write(bytes) == bytes.size();
}

int fileMode(const QString &path)
{
    struct stat info;
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return -1;
    // The mask drops the file type but keeps the set-id and sticky bits, so a regular file's
    // 0100600 becomes 0600.
    return int(info.st_mode & 07777);
}

// A missing file and an empty one both give an empty array, so a caller that must tell them apart
// has to check for the file itself.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString sha256Hex(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

bool pumpUntil(const std::function<bool()> &condition, int timeoutMs)
{
    return testsupport::pumpUntil(condition, timeoutMs);
}

void pumpFor(int milliseconds)
{
    // The condition stays false, so the pump runs for the whole time given.
    pumpUntil([] { return false; }, milliseconds);
}

// ---------------------------------------------------------------------------
// certificates and servers

namespace {

// Two self-signed certificates for 127.0.0.1, made once per test program;
// the first is trusted by adding it to the default TLS configuration, as
// the program does with a ".crt" file beside itself.
struct Certificates
{
    // Lives in a function's static object, so the files stay in place for every TLS server the
    // program starts.
    QTemporaryDir dir;
    // Set only once both pairs exist and the first is trusted; after a failure the next ensure()
    // tries again.
    bool made = false;

    QString cert(bool trusted) const { return dir.path() + (trusted ? "/trusted.pem" : "/untrusted.pem"); }
    QString key(bool trusted) const { return dir.path() + (trusted ? "/trusted.key" : "/untrusted.key"); }

    bool makeOne(bool trusted) const
    {
        QProcess openssl;
        // The address is also given as an IP entry of the alternative names, which is where TLS
        // clients look when the host is an address. With -nodes the key has no passphrase, so the
        // server can load it unattended.
        openssl.start("openssl", {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                                  "-nodes", "-keyout", key(trusted), "-out", cert(trusted), "-days", "2", "-subj",
                                  "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"});
        return openssl.waitForFinished(10000) && openssl.exitStatus() == QProcess::NormalExit
               && openssl.exitCode() == 0;
    }

    bool ensure()
    {
        if (made)
            return true;
        if (!dir.isValid() || !makeOne(true) || !makeOne(false))
            return false;
        const QList<QSslCertificate> trusted = QSslCertificate::fromPath(cert(true));
        if (trusted.isEmpty())
            return false;
        // The current default is copied and extended, so the authorities trusted before stay
        // trusted. Connections made with the default configuration pick the new one up only from
        // here on, which is why the certificates come before the server.
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.addCaCertificate(trusted.first());
        QSslConfiguration::setDefaultConfiguration(configuration);
        made = true;
        return true;
    }
};

Certificates &certificates()
{
    static Certificates certs;
    return certs;
}

QString pythonProgram()
{
    // Debian's interpreter starts fastest; any python3 on the path will do.
    return QFileInfo("/usr/bin/python3").isExecutable() ? QString("/usr/bin/python3") : QString("python3");
}

std::unique_ptr<TestServer> &sharedServer(TestServer::Kind kind)
{
    // The enum value is the index, so Kind must keep the values 0 to 2 unless the array grows with
    // it.
    static std::unique_ptr<TestServer> servers[3];
    return servers[kind];
}

TestServer &startedServer(TestServer::Kind kind)
{
    // A server that failed to start still fills its slot: later calls get the same object with
    // port 0, and no second start is tried.
    std::unique_ptr<TestServer> &server = sharedServer(kind);
    if (!server)
        server = std::make_unique<TestServer>(kind);
    return *server;
}

// Ends the shared servers while the application object still exists.
class ServersEnvironment : public ::testing::Environment
{
public:
    void TearDown() override
    {
        // Slots no test used are null, and resetting them does nothing.
        for (TestServer::Kind kind : {TestServer::Plain, TestServer::Trusted, TestServer::Untrusted})
            sharedServer(kind).reset();
    }
};

::testing::Environment *const kServersEnvironment = ::testing::AddGlobalTestEnvironment(new ServersEnvironment);

// GET or DELETE with a manager of its own that uses no proxy; the body.
QByteArray directRequest(const QString &url, bool remove)
{
    QNetworkAccessManager manager;
    manager.setProxy(QNetworkProxy::NoProxy);
    QNetworkRequest request{QUrl(url)};
    QNetworkReply *reply = remove ? manager.deleteResource(request) : manager.get(request);
    QEventLoop loop;
    // Bounds the wait at five seconds; after that the body is whatever has arrived, possibly
    // nothing.
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // A reply that is already finished won't signal again, and the loop would then sit until the
    // timer ends it.
    if (!reply->isFinished())
        loop.exec();
    const QByteArray body = reply->readAll();
    reply->abort();
    delete reply;
    return body;
}

} // namespace

// Waits for the script to print its port as the first line of standard output. Any failure is
// reported to googletest and leaves mPort at 0, so isRunning() stays false.
TestServer::TestServer(Kind kind) : mKind(kind)
{
    QStringList arguments{QStringLiteral(VORNIK_SOURCE_DIR "/tests/online/test_server.py"), "--root", mRoot.path()};
    if (kind != Plain) {
        if (!certificates().ensure()) {
            ADD_FAILURE() << "openssl could not make the test certificates";
            return;
        }
        const bool trusted = kind == Trusted;
        arguments << "--cert" << certificates().cert(trusted) << "--key" << certificates().key(trusted);
    }
    // Error output must not mix into the line parsed as the port; kept apart, it also supplies the
    // failure message.
    mProcess.setProcessChannelMode(QProcess::SeparateChannels);
    mProcess.start(pythonProgram(), arguments, QIODevice::ReadOnly);
    QDeadlineTimer deadline(10000);
    // Waits in steps of 100 ms for at most ten seconds, and stops early when the process has ended
    // or could not be started.
    while (!mProcess.canReadLine() && !deadline.hasExpired() && mProcess.state() != QProcess::NotRunning)
        mProcess.waitForReadyRead(100);
    bool ok = false;
    const int port = mProcess.readLine().trimmed().toInt(&ok);
    if (!ok || port <= 0) {
        ADD_FAILURE() << "the test server did not start: " << mProcess.readAllStandardError().toStdString();
        return;
    }
    mPort = port;
}

TestServer::~TestServer()
{
    const qint64 pid = mProcess.processId();
    // The id is 0 when no process runs, and kill() with 0 would signal the test program's own
    // process group.
    if (pid > 0)
        ::kill(pid_t(pid), SIGTERM);
    // The server gets three seconds to end after SIGTERM before it is killed outright.
    if (!mProcess.waitForFinished(3000)) {
        mProcess.kill();
        mProcess.waitForFinished(3000);
    }
}

QString TestServer::url(const QString &path) const
{
    return QString("%1://127.0.0.1:%2%3").arg(mKind == Plain ? "http" : "https").arg(mPort).arg(path);
}

QString TestServer::serve(const QString &name, const QByteArray &bytes) const
{
    writeFile(mRoot.path() + "/" + name, bytes);
    return url("/files/" + name);
}

QByteArray TestServer::requestLog() const
{
    return directRequest(url("/log"), false);
}

void TestServer::clearRequestLog() const
{
    directRequest(url("/log"), true);
}

TestServer &plainServer()
{
    return startedServer(TestServer::Plain);
}

TestServer &trustedServer()
{
    return startedServer(TestServer::Trusted);
}

TestServer &untrustedServer()
{
    return startedServer(TestServer::Untrusted);
}

// ---------------------------------------------------------------------------
// events and state

EventRecorder::EventRecorder(const std::vector<std::string> &names) : jovTools::Listener(nullptr)
{
    for (const std::string &name : names)
        registerAsListener(jovString(name.c_str()), "ALL_MODELS");
}

void EventRecorder::listen(ListenerEvent event, void *)
{
    Entry entry;
    entry.name = str(event.getEventId());
    for (const auto &arg : event.getArgs()) {
        if (!(arg.first == "eventid"))
            entry.args[str(arg.first)] = str(arg.second);
    }
    // Asked during delivery, because the call takes no event and can only tell the state of the
    // moment.
    entry.inPageScope = jovTools::pageaccess::inPageScope();
    entries.push_back(entry);
}

std::vector<EventRecorder::Entry> EventRecorder::named(const std::string &name) const
{
    std::vector<Entry> found;
    for (const Entry &entry : entries) {
        // Names match whatever their case, and the entries found keep the order in which they
        // came.
        if (QString::fromStdString(entry.name).compare(QString::fromStdString(name), Qt::CaseInsensitive) == 0)
            found.push_back(entry);
    }
    return found;
}

void resetProcessState()
{
    jovTools::jovDataHolder::clearAllDataHolders();
    jovTools::jovProperty::sPropertyExtension = "UNSET";
    vornik::appServices() = vornik::AppServices();
    vornik::ModuleUpdater::sUpdateInfoMap.clear();
    jovTools::jovNetworkUtils::release();
    QNetworkProxy::setApplicationProxy(QNetworkProxy());
    // Removes the whole tree under the current user's home folder, so whatever is kept there is
    // lost with each reset.
    QDir(QDir::homePath() + "/Vornik").removeRecursively();
}

// ---------------------------------------------------------------------------
// the application object

namespace {

// Names and values go in unescaped, so they must already be valid XML text: the quotes of a JSON
// list are fine, a bare ampersand or less-than sign is not.
QByteArray propertiesXml(const std::map<std::string, std::string> &properties)
{
    QByteArray xml = "<jovProperties>\n";
    for (const auto &entry : properties) {
        xml += "\t<jovProperty>\n\t\t<name>" + QByteArray::fromStdString(entry.first) + "</name>\n\t\t<value>"
               + QByteArray::fromStdString(entry.second) + "</value>\n\t</jovProperty>\n";
    }
    xml += "</jovProperties>\n";
    return xml;
}

} // namespace

AppUnderTest::AppUnderTest(const std::map<std::string, std::string> &properties, const QString &propertiesFile)
{
    // A properties file, when named, is copied as it stands and the map is ignored.
    const QByteArray props = propertiesFile.isEmpty() ? propertiesXml(properties) : readFile(propertiesFile);
    writeFile(mBase.path() + "/labs/jovProps.xml", props);
    QDir().mkpath(mBase.path() + "/bin");
    // The argument array points into these bytes, so they are held in a member that outlives the
    // application object.
    mArg0 = (mBase.path() + "/bin/vornik").toUtf8();
    mArgv[0] = mArg0.data();
    mApp = std::make_unique<vornik::VornikApp>(mArgc, mArgv);
}

AppUnderTest::~AppUnderTest()
{
    // The application has to go before the temporary folder and the argument bytes it was started
    // with.
    mApp.reset();
}

QString AppUnderTest::downloads() const
{
    return vornik::VornikApp::getDownloadModuleDir(false).toQString();
}

QString AppUnderTest::addBaseModule(const QString &name, const QString &version, const QByteArray &content) const
{
    return makeModuleFolder(baseLabs(), name, version, content);
}

QString makeModuleFolder(const QString &parent, const QString &name, const QString &version,
                         const QByteArray &content)
{
    const QString folder = parent + "/" + name;
    // Clears an earlier module of the same name, so that an old version.xml can't survive when the
    // new version is empty.
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    if (!version.isEmpty())
        writeFile(folder + "/version.xml", "<version>" + version.toUtf8() + "</version>\n");
    writeFile(folder + "/data.txt", content);
    return folder;
}

QByteArray zipOfFolder(const QString &folder)
{
    QTemporaryDir dir;
    // The archive is written outside the folder being packed, and its bytes are read before the
    // temporary folder disappears. A failed packing gives an empty array.
    const QString archive = dir.path() + "/archive.zip";
    if (!jovTools::jovZipUtils::zip(jovString(archive), jovString(folder)))
        return QByteArray();
    return readFile(archive);
}

} // namespace onlinetest
