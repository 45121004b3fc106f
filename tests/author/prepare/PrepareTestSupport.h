#pragma once
// Helpers of the chapter preparation tests: a temporary folder with files
// written into it and listed back, a log collected in a string, and a
// stand-in "java" first on the search path that records its arguments.

#include "author/prepare/PrepareChapter.h"
#include "author/prepare/XsltTransformer.h"
#include "jovTools/files/jovStringOutputStream.h"

#include "JovStringPrinting.h"
#include "TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace preparetest {

inline std::string str(const jovTools::jovString &text)
{
    return std::string(text.toCString(), static_cast<size_t>(text.Length()));
}

inline std::string str(const QByteArray &bytes)
{
    return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

inline std::string str(const QString &text)
{
    return text.toStdString();
}

// Every entry below a folder, relative to it and sorted; folders end in "/".
// Hidden entries are listed too.
inline std::vector<std::string> treeOf(const QString &folder)
{
    std::vector<std::string> entries;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = QDir(folder).relativeFilePath(path);
        entries.push_back(str(relative) + (QFileInfo(path).isDir() ? "/" : ""));
    }
    std::sort(entries.begin(), entries.end());
    return entries;
}

// The files directly in a folder (sorted names).
inline std::vector<std::string> filesIn(const QString &folder)
{
    std::vector<std::string> names;
    for (const QString &name : QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name))
        names.push_back(str(name));
    return names;
}

// A log stream that collects its text.
class CollectedLog
{
public:
    CollectedLog() : stream(&text, false) { stream.openStream(jovTools::jovOutputStream::APPEND_MODE); }
    jovTools::jovOutputStream *operator->() { return &stream; }
    jovTools::jovOutputStream *get() { return &stream; }
    std::string taken()
    {
        const std::string collected = str(text);
        text = jovTools::jovString();
        return collected;
    }

    jovTools::jovString text;
    jovTools::jovStringOutputStream stream;
};

// A stand-in for "java", first on the search path while it lives: each call
// appends its arguments to a record (one per line, "--" after the last),
// writes the file of its "-o:" argument, and then sleeps or ends with the
// exit code it was given. The process limits are restored on destruction.
class StandInJava
{
public:
    StandInJava()
    {
        savedPath = qgetenv("PATH");
        write(0, 0, QByteArray("<html><body>\n</body></html>\n"));
        qputenv("PATH", QFile::encodeName(dir.path()) + ":" + savedPath);
    }
    ~StandInJava()
    {
        qputenv("PATH", savedPath);
        vornik::XsltTransformer::setProcessLimits(vornik::XsltTransformer::kStartLimitMs,
                                                  vornik::XsltTransformer::kFinishLimitMs);
    }
    StandInJava(const StandInJava &) = delete;
    StandInJava &operator=(const StandInJava &) = delete;

    // Rewrites the script: it ends with the exit code, or first sleeps for
    // the seconds given, and writes the output text into the "-o:" file.
    void write(int exitCode, int sleepSeconds, const QByteArray &outputText)
    {
        testsupport::writeAll(dir.path() + "/output.txt", outputText);
        const QByteArray folder = QFile::encodeName(dir.path());
        QByteArray script = "#!/bin/sh\n"
                            "for a in \"$@\"; do printf '%s\\n' \"$a\" >> '"
                            + folder + "/args.txt'; done\n"
                                       "printf -- '--\\n' >> '"
                            + folder + "/args.txt'\necho $$ > '" + folder
                            + "/pid.txt'\n"
                              "for a in \"$@\"; do case \"$a\" in -o:*) cat '"
                            + folder + "/output.txt' > \"${a#-o:}\";; esac; done\n";
        if (sleepSeconds > 0)
            script += "exec sleep " + QByteArray::number(sleepSeconds) + "\n";
        script += "exit " + QByteArray::number(exitCode) + "\n";
        const QString path = dir.path() + "/java";
        testsupport::writeAll(path, script);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // The arguments of every call so far, one list per call.
    std::vector<std::vector<std::string>> calls() const
    {
        std::vector<std::vector<std::string>> all;
        std::vector<std::string> current;
        const QList<QByteArray> lines = testsupport::readAll(dir.path() + "/args.txt").split('\n');
        for (const QByteArray &line : lines) {
            if (line == "--") {
                all.push_back(current);
                current.clear();
            } else if (!line.isEmpty()) {
                current.push_back(str(line));
            }
        }
        return all;
    }
    std::vector<std::string> lastCall() const
    {
        const auto all = calls();
        return all.empty() ? std::vector<std::string>() : all.back();
    }
    qint64 lastPid() const { return testsupport::readAll(dir.path() + "/pid.txt").trimmed().toLongLong(); }
    void forget() { QFile::remove(dir.path() + "/args.txt"); }

    QTemporaryDir dir;
    QByteArray savedPath;
};

} // namespace preparetest
