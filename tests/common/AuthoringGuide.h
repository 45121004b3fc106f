#pragma once
// Reading the guide for lab authors (docs/authoring.md) in the tests that
// hold it to the program: its lines, and the blocks fenced as ```<language>.

#include <QFile>
#include <QString>
#include <QStringList>

#include <string>
#include <vector>

namespace testsupport {

// The guide's lines; none when the file cannot be read.
inline QStringList authoringGuideLines()
{
    QFile file(QStringLiteral(VORNIK_SOURCE_DIR "/docs/authoring.md"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split('\n');
}

// The texts of the blocks fenced as ```<language>, in order.
inline std::vector<std::string> fencedBlocks(const QStringList &lines, const QString &language)
{
    std::vector<std::string> blocks;
    bool inBlock = false;
    std::string block;
    for (const QString &line : lines) {
        if (!inBlock && line.trimmed() == QStringLiteral("```") + language) {
            inBlock = true;
            block.clear();
        } else if (inBlock && line.trimmed() == QStringLiteral("```")) {
            inBlock = false;
            blocks.push_back(block);
        } else if (inBlock) {
            block += line.toStdString() + "\n";
        }
    }
    return blocks;
}

} // namespace testsupport
