#pragma once
// A module folder in a temporary folder, instruction sources written into it,
// and one split run over it with its log collected.

#include "author/split/InstructionsSplitter.h"
#include "jovTools/files/jovStringOutputStream.h"

#include "JovStringPrinting.h"
#include "TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace splittest {

inline std::string str(const jovTools::jovString &text)
{
    return std::string(text.toCString(), static_cast<size_t>(text.Length()));
}

inline std::string str(const QByteArray &bytes)
{
    return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

// The head every page of these tests shares, up to and including the body tag.
inline const char *defaultHead()
{
    return "<html>\n<head>\n<title>Cells</title>\n</head>\n<body>";
}

// A source made of the default head, the body lines and the closing tags.
inline QByteArray sourceWithBody(const std::string &bodyLines)
{
    return QByteArray(defaultHead()) + "\n" + QByteArray::fromStdString(bodyLines) + "</body>\n</html>\n";
}

// The bytes of a page file with the default head and the given body lines.
inline std::string pageWithBody(const std::string &pageName, const std::string &bodyLines)
{
    return "<html>\n<head>\n<title>Cells-" + pageName + "</title>\n</head>\n<body>\n" + bodyLines
           + "\n</body>\n</html>\n";
}

class SplitFixture : public ::testing::Test
{
protected:
    QString module() const { return dir.path() + QStringLiteral("/mod"); }
    jovTools::jovString moduleJ() const { return jovTools::jovString(module()); }

    void writeSource(const QString &name, const QByteArray &text)
    {
        ASSERT_TRUE(testsupport::writeAll(module() + "/instructions_source/" + name, text));
    }

    std::string read(const QString &relative) const
    {
        return str(testsupport::readAll(module() + "/" + relative));
    }
    bool exists(const QString &relative) const { return QFileInfo::exists(module() + "/" + relative); }

    // Every file below the temporary folder, relative to it, sorted.
    std::vector<std::string> allFiles() const
    {
        std::vector<std::string> files;
        QDir root(dir.path());
        const std::function<void(const QString &)> walk = [&](const QString &folder) {
            const QDir d(folder);
            for (const QFileInfo &info : d.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                                                         QDir::Name)) {
                if (info.isDir())
                    walk(info.filePath());
                else
                    files.push_back(root.relativeFilePath(info.filePath()).toStdString());
            }
        };
        walk(dir.path());
        return files;
    }

    bool split(const char *baseName, const char *outputDir = "instructions",
               std::vector<jovTools::jovString> *tagMaps = nullptr, bool sectionCountHolder = false)
    {
        logText = jovTools::jovString();
        stream = std::make_unique<jovTools::jovStringOutputStream>(&logText, false);
        stream->openStream(jovTools::jovOutputStream::APPEND_MODE);
        splitter = std::make_unique<vornik::InstructionsSplitter>(stream.get(), sectionCountHolder);
        return splitter->split(moduleJ(), baseName, outputDir, tagMaps, false);
    }

    std::string log() const { return str(logText); }

    QTemporaryDir dir;
    jovTools::jovString logText;
    std::unique_ptr<jovTools::jovStringOutputStream> stream;
    std::unique_ptr<vornik::InstructionsSplitter> splitter;
};

} // namespace splittest
