#include "author/tools/HtmlLinkStripper.h"

#include "action/ApplicationActions.h"
#include "jovTools/files/jovOutputStream.h"
#include "jovTools/files/jovPageFiles.h"

#include <QFile>
#include <QRegExp>

#include <cstdio>

using jovTools::jovString;

namespace vornik {

namespace {

void stripperLog(jovTools::jovOutputStream *log, const jovString &text)
{
    if (log)
        log->writeString(text);
}

// Renames over an existing file in one step.
bool renameOverFile(const QString &from, const QString &to)
{
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

} // namespace

QString HtmlLinkStripper::stripLine(QString line)
{
    static const QString kAnchorStart = QStringLiteral("<a href=");
    QRegExp anchor(QStringLiteral("<a href=.+>(.*)<\\/a>"), Qt::CaseSensitive, QRegExp::RegExp);
    anchor.setMinimal(true);
    // Each replacement makes the line shorter, so this ends.
    while (line.contains(kAnchorStart)) {
        if (anchor.indexIn(line) < 0)
            break;
        const QString whole = anchor.cap(0);
        const QString text = anchor.cap(1);
        line.replace(whole, text, Qt::CaseSensitive);
    }
    return line;
}

bool HtmlLinkStripper::stripHtmlLinks(jovString path, jovTools::jovOutputStream *log)
{
    stripperLog(log, "\nRemoving html links from " + path + "...\n");

    const QString filePath = path.toQString();
    QFile input(filePath);
    if (!input.open(QIODevice::ReadOnly)) {
        stripperLog(log, "\tERROR: Unable to open input file: " + path + "\n");
        return false;
    }
    const QString tempPath = filePath + QStringLiteral(".tmp");
    QFile output(tempPath);
    if (!output.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        stripperLog(log, "\tERROR: Unable to open output file: " + jovString(tempPath) + "\n");
        return false;
    }

    // Bytes pass through Latin-1, which maps each byte to one character and
    // back, so every character of the file comes out unchanged.
    bool written = true;
    while (!input.atEnd()) {
        QByteArray bytes = input.readLine();
        if (bytes.endsWith('\n'))
            bytes.chop(1);
        if (bytes.endsWith('\r'))
            bytes.chop(1);
        QByteArray out = stripLine(QString::fromLatin1(bytes)).toLatin1();
        out.append('\n');
        written = output.write(out) == out.size() && written;
    }
    input.close();
    written = output.flush() && written;
    output.close();
    if (!written || output.error() != QFileDevice::NoError) {
        QFile::remove(tempPath);
        stripperLog(log, "\tERROR: Unable to write output file: " + jovString(tempPath) + "\n");
        return false;
    }

    // The backup first; the file is replaced only once it holds the old text.
    const QString backupPath = filePath + QStringLiteral(".bak");
    if (QFile::exists(backupPath))
        QFile::remove(backupPath);
    if (!QFile::copy(filePath, backupPath)) {
        QFile::remove(tempPath);
        stripperLog(log, "\tERROR: Unable to write backup file: " + jovString(backupPath) + "\n");
        return false;
    }
    // The backup is whose the file is; the file stays whose it was, also
    // where it was a link to a page's file, which the new text replaces.
    const bool pages = appactions::noteMadeFiles({jovString(backupPath)}, {path});
    if (!renameOverFile(tempPath, filePath)) {
        QFile::remove(tempPath);
        stripperLog(log, "\tERROR: Unable to replace file: " + path + "\n");
        return false;
    }
    if (pages)
        jovTools::pagefiles::notePageTextFile(path);

    stripperLog(log, "\t...done\n\n");
    return true;
}

} // namespace vornik
