#pragma once
// Runs the launcher in-process on a command line and captures what it prints
// on standard output; keeps the launcher's service entries as they were.

#include "app/launcher/AppLauncher.h"
#include "app/launcher/LauncherServices.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <string>
#include <vector>

namespace clitest {

struct Launch
{
    int code = -1;
    std::string out;
};

// Runs "vornik <args...>".
inline Launch launch(const std::vector<std::string> &args)
{
    std::vector<std::string> storage;
    storage.push_back("vornik");
    storage.insert(storage.end(), args.begin(), args.end());
    std::vector<char *> argv;
    for (std::string &arg : storage)
        argv.push_back(&arg[0]);
    argv.push_back(nullptr);
    int argc = static_cast<int>(storage.size());

    Launch result;
    testing::internal::CaptureStdout();
    result.code = vornik::AppLauncher::launchApp(argc, argv.data());
    result.out = testing::internal::GetCapturedStdout();
    return result;
}

// Puts the service entries back when the test ends.
class ServicesGuard
{
public:
    ServicesGuard() : mSaved(vornik::launcherServices()) {}
    ~ServicesGuard() { vornik::launcherServices() = mSaved; }

private:
    vornik::LauncherServices mSaved;
};

inline std::string str(const QString &text)
{
    return text.toStdString();
}

inline QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(path.section('/', 0, -2));
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

} // namespace clitest
