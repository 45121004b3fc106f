#pragma once
// Helpers of the link stripper and navigation injector tests: running a tool
// of the command line as the program does, with what it prints collected.

#include "app/launcher/AppLauncher.h"
#include "author/prepare/ChapterPreparationTools.h"
#include "jovTools/base/jovGlobals.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace toolstest {

inline std::string str(const QByteArray &bytes)
{
    return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

inline std::string str(const QString &text)
{
    return text.toStdString();
}

inline std::string fileText(const QString &path)
{
    return str(testsupport::readAll(path));
}

// Runs what is given to standard output into a file and collects it.
class CapturedOutput
{
public:
    CapturedOutput()
    {
        std::fflush(stdout);
        saved = dup(1);
        const int file = ::open(QFile::encodeName(dir.filePath("stdout.txt")).constData(),
                                O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(file, 1);
        ::close(file);
    }
    ~CapturedOutput() { finish(); }
    std::string finish()
    {
        if (saved >= 0) {
            std::fflush(stdout);
            dup2(saved, 1);
            ::close(saved);
            saved = -1;
            text = fileText(dir.filePath("stdout.txt"));
        }
        return text;
    }

    QTemporaryDir dir;
    int saved = -1;
    std::string text;
};

// One run of a tool of the command line; its exit code and what it printed.
struct ToolResult
{
    int code = -1;
    std::string printed;
};

inline ToolResult runTool(const QStringList &words)
{
    vornik::installChapterPreparationTools();
    std::vector<QByteArray> bytes;
    for (const QString &word : QStringList{"vornik"} + words)
        bytes.push_back(word.toUtf8());
    std::vector<char *> argv;
    for (QByteArray &word : bytes)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    int argc = static_cast<int>(bytes.size());

    const bool hadGui = jovGlobals::gHasGui;
    ToolResult result;
    {
        CapturedOutput output;
        result.code = vornik::AppLauncher::launchApp(argc, argv.data());
        result.printed = output.finish();
    }
    jovGlobals::gHasGui = hadGui;
    return result;
}

} // namespace toolstest
