#pragma once
// Test support for the online services: the tests' own server on 127.0.0.1
// (tests/online/test_server.py, plain HTTP or TLS with a certificate made here
// by openssl), an event recorder, an event-loop pump with a bound, and the
// application object over a temporary base folder.

#include "app/runtime/VornikApp.h"
#include "jovTools/events/Listener.h"
#include "jovTools/events/ListenerEvent.h"
#include "jovTools/text/jovString.h"

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace onlinetest {

using jovTools::jovString;

inline std::string str(const jovString &text)
{
    return std::string(text.toCString());
}

bool writeFile(const QString &path, const QByteArray &bytes);
QByteArray readFile(const QString &path);
// The permission bits of a file (e.g. 0600); -1 when there is no such file.
int fileMode(const QString &path);
QString sha256Hex(const QByteArray &bytes);

// Runs the event loop until the condition holds or the time is up.
bool pumpUntil(const std::function<bool()> &condition, int timeoutMs = 5000);
void pumpFor(int milliseconds);

// One running server process. Ended (by its process id) when destroyed.
class TestServer
{
public:
    // `tls`: with the trusted certificate, or with a second one nobody trusts.
    enum Kind { Plain, Trusted, Untrusted };
    explicit TestServer(Kind kind);
    ~TestServer();

    bool isRunning() const { return mPort > 0; }
    int port() const { return mPort; }
    // "https://127.0.0.1:PORT" + path (http for a plain server).
    QString url(const QString &path) const;
    // The folder the server's "/files/" route serves.
    QString root() const { return mRoot.path(); }
    // Puts a file where "/files/<name>" finds it; its address.
    QString serve(const QString &name, const QByteArray &bytes) const;

    // The request log (JSON array) and emptying it; read past any proxy.
    QByteArray requestLog() const;
    void clearRequestLog() const;

private:
    Kind mKind;
    QTemporaryDir mRoot;
    QProcess mProcess;
    int mPort = 0;
};

// The servers shared by the tests of this program, started on first use and
// ended when the program's tests are done.
TestServer &plainServer();
TestServer &trustedServer();
TestServer &untrustedServer();

// Records events with their arguments, in order.
class EventRecorder : public jovTools::Listener
{
public:
    explicit EventRecorder(const std::vector<std::string> &names);
    void listen(ListenerEvent event, void *) override;

    struct Entry
    {
        std::string name;
        std::map<std::string, std::string> args;
        // Whether the event came in a page scope: what a lab's listener
        // does for it acts as the page's.
        bool inPageScope = false;
    };
    std::vector<Entry> entries;
    std::vector<Entry> named(const std::string &name) const;
};

// Forgets what earlier tests left in the process-wide state: data holders
// (and properties), the application's services, the manifest table, the
// network client, the per-user folder.
void resetProcessState();

// The application object over a temporary base folder holding
// "labs/jovProps.xml" with the given properties.
class AppUnderTest
{
public:
    explicit AppUnderTest(const std::map<std::string, std::string> &properties = {},
                          const QString &propertiesFile = QString());
    ~AppUnderTest();

    vornik::VornikApp *operator->() const { return mApp.get(); }
    QString base() const { return mBase.path(); }
    QString baseLabs() const { return mBase.path() + "/labs"; }
    // The per-user download folder of labs.
    QString downloads() const;
    // A module under the base folder's "labs" with a "version.xml" (none
    // when the version is empty) and one more file.
    QString addBaseModule(const QString &name, const QString &version, const QByteArray &content = "base") const;

private:
    QTemporaryDir mBase;
    QByteArray mArg0;
    int mArgc = 1;
    char *mArgv[2] = {nullptr, nullptr};
    std::unique_ptr<vornik::VornikApp> mApp;
};

// A module folder (<parent>/<name>) with a "version.xml" (none when the
// version is empty) and the file "data.txt".
QString makeModuleFolder(const QString &parent, const QString &name, const QString &version,
                         const QByteArray &content);
// The archive of a folder's contents, as the bytes of a zip file.
QByteArray zipOfFolder(const QString &folder);

} // namespace onlinetest
