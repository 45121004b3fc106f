#include "app/launcher/LauncherFileTools.h"

#include "app/launcher/LauncherServices.h"
#include "jovTools/files/jovFileUtils.h"
#include "jovTools/files/jovOutputStream.h"
#include "jovTools/files/jovTextFile.h"
#include "jovTools/xml/jovXSLT.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSet>
#include <QUrl>
#include <QXmlStreamReader>

#include <map>

using jovTools::jovOutputStream;
using jovTools::jovString;

namespace vornik {

namespace {

void report(jovOutputStream *stream, const QString &text)
{
    if (stream)
        stream->writeString(jovString(text + QLatin1Char('\n')));
}

std::vector<QRegularExpression> namePatterns(const jovString &list)
{
    std::vector<QRegularExpression> patterns;
    for (const QString &part : list.toQString().split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString pattern = part.trimmed();
        if (!pattern.isEmpty())
            patterns.emplace_back(QRegularExpression::wildcardToRegularExpression(pattern));
    }
    return patterns;
}

bool matchesAny(const std::vector<QRegularExpression> &patterns, const QString &name)
{
    for (const QRegularExpression &pattern : patterns) {
        if (pattern.match(name).hasMatch())
            return true;
    }
    return false;
}

// True when `inner` is `outer` or lies inside it; paths that do not exist yet
// are resolved through their nearest existing parent.
bool isSameOrInside(const QString &inner, const QString &outer)
{
    auto resolved = [](const QString &path) {
        QFileInfo info(path);
        QString tail;
        while (!info.exists()) {
            const QString parent = info.absolutePath();
            tail = info.fileName() + (tail.isEmpty() ? QString() : QLatin1Char('/') + tail);
            if (parent == info.absoluteFilePath())
                break;
            info = QFileInfo(parent);
        }
        QString base = info.exists() ? info.canonicalFilePath() : info.absoluteFilePath();
        return QDir::cleanPath(tail.isEmpty() ? base : base + QLatin1Char('/') + tail);
    };
    const QString a = resolved(inner);
    const QString b = resolved(outer);
    return a == b || a.startsWith(b.endsWith(QLatin1Char('/')) ? b : b + QLatin1Char('/'));
}

struct CopyRun
{
    const FolderCopyRequest &request;
    std::vector<QRegularExpression> includes;
    std::vector<QRegularExpression> excludes;
    jovOutputStream *stream;
    bool ok = true;

    void fail(const QString &text)
    {
        ok = false;
        report(stream, text);
    }

    // The top folder of the destination is the one asked for, even through a
    // link; below it links are never followed, so nothing lands outside it.
    void copyFolder(const QString &from, const QString &to, bool top = false)
    {
        const QFileInfo target(to);
        if (!top && target.isSymLink()) {
            fail(QStringLiteral("Unable to copy into %1: it is a link").arg(to));
            return;
        }
        if (target.exists() && !target.isDir()) {
            fail(QStringLiteral("Unable to copy into %1: not a folder").arg(to));
            return;
        }
        if (!QDir().mkpath(to)) {
            fail(QStringLiteral("Unable to create folder %1").arg(to));
            return;
        }
        const QFileInfoList entries = QDir(from).entryInfoList(
            QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
        for (const QFileInfo &entry : entries) {
            const QString name = entry.fileName();
            if (matchesAny(excludes, name))
                continue;
            const QString dest = to + QLatin1Char('/') + name;
            if (entry.isDir()) {
                if (!request.recurse)
                    continue;
                // Linked folders are not followed: they could lead back into the tree.
                if (entry.isSymLink())
                    skipLink(entry.filePath());
                else
                    copyFolder(entry.filePath(), dest);
                continue;
            }
            if (!includes.empty() && !matchesAny(includes, name))
                continue;
            // A link is not copied as the content it points to.
            if (entry.isSymLink())
                skipLink(entry.filePath());
            else
                copyFile(entry.filePath(), dest);
        }
    }

    void skipLink(const QString &path) { report(stream, QStringLiteral("Skipped %1: links are not copied").arg(path)); }

    void copyFile(const QString &from, const QString &to)
    {
        const QFileInfo target(to);
        if (target.exists() || target.isSymLink()) {
            if (!request.overwriteFiles)
                return;
            if (target.isDir() || !QFile::remove(to)) {
                fail(QStringLiteral("Unable to replace %1").arg(to));
                return;
            }
        }
        if (!QFile::copy(from, to))
            fail(QStringLiteral("Unable to copy %1 to %2").arg(from, to));
    }
};

QString javaProgram()
{
    const QString home = QProcessEnvironment::systemEnvironment().value(QStringLiteral("JAVA_HOME"));
    if (!home.isEmpty()) {
        const QString program = home + QStringLiteral("/bin/java");
        if (QFileInfo(program).isExecutable())
            return program;
    }
    return QStringLiteral("java");
}

// The last words of every failure of the built-in processor.
const char *const kFullProcessorHint =
    "The built-in processor does not carry out all of XSLT 2.0; -saxon <path to the processor jar> runs the full one.";

// An instruction the built-in processor accepts but does not carry out: it
// would leave it out (or write its result into the main output, or go on
// where it should stop) and report success. Where it stands, and what it is.
struct IgnoredInstruction
{
    QString file;
    qint64 line = 0;
    QString what;
};

// Looks for such instructions in a stylesheet's text and, through
// "xsl:include" and "xsl:import", in the local files it takes in. A text that
// is no well-formed XML is left to the processor to report.
bool findIgnoredInstruction(const QByteArray &text, const QString &file, QSet<QString> &seen, int depth,
                            IgnoredInstruction &found)
{
    static const QString xslt = QStringLiteral("http://www.w3.org/1999/XSL/Transform");
    constexpr int kMostNestedIncludes = 32;
    QXmlStreamReader reader(text);
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement || reader.namespaceUri() != xslt)
            continue;
        const QStringRef name = reader.name();
        QString what;
        if (name == QLatin1String("analyze-string") || name == QLatin1String("result-document"))
            what = QStringLiteral("xsl:") + name.toString();
        else if (name == QLatin1String("message")
                 && reader.attributes().value(QLatin1String("terminate")).trimmed() == QLatin1String("yes"))
            what = QStringLiteral("xsl:message with terminate=\"yes\"");
        if (!what.isEmpty()) {
            found = IgnoredInstruction{file, reader.lineNumber(), what};
            return true;
        }
        if ((name == QLatin1String("include") || name == QLatin1String("import")) && depth < kMostNestedIncludes) {
            const QUrl href(reader.attributes().value(QLatin1String("href")).toString());
            if (!href.isRelative() && !href.isLocalFile())
                continue;
            const QString path = QFileInfo(file).dir().absoluteFilePath(
                href.isLocalFile() ? href.toLocalFile() : href.path());
            const QString key = QFileInfo(path).canonicalFilePath();
            if (key.isEmpty() || seen.contains(key))
                continue;
            seen.insert(key);
            QFile included(path);
            if (included.open(QIODevice::ReadOnly)
                && findIgnoredInstruction(included.readAll(), path, seen, depth + 1, found))
                return true;
        }
    }
    return false;
}

} // namespace

bool copyFolderFiltered(const FolderCopyRequest &request, jovOutputStream *stream)
{
    const QString source = request.source.toQString();
    const QString destination = request.destination.toQString();
    if (source.isEmpty() || destination.isEmpty()) {
        report(stream, QStringLiteral("Unable to copy: source and destination folders are needed"));
        return false;
    }
    if (!QFileInfo(source).isDir()) {
        report(stream, QStringLiteral("Unable to copy: %1 is not a folder").arg(source));
        return false;
    }
    if (isSameOrInside(destination, source) || isSameOrInside(source, destination)) {
        report(stream, QStringLiteral("Unable to copy %1 to %2: one folder lies inside the other")
                           .arg(source, destination));
        return false;
    }
    if (request.overwriteDirs && QFileInfo(destination).isDir()
        && !jovTools::jovFileUtils::removeDirectory(request.destination)) {
        report(stream, QStringLiteral("Unable to replace folder %1").arg(destination));
        return false;
    }
    CopyRun run{request, namePatterns(request.includes), namePatterns(request.excludes), stream};
    run.copyFolder(source, destination, true);
    return run.ok;
}

bool runExternalProgram(const QString &program, const QStringList &arguments, jovOutputStream *stream)
{
    QProcess process;
    if (stream)
        stream->listenToProcess(&process);
    else
        process.setProcessChannelMode(QProcess::MergedChannels);
    process.setProgram(program);
    process.setArguments(arguments);
    process.start(QIODevice::ReadOnly);
    bool ok = process.waitForStarted(-1);
    if (ok)
        ok = process.waitForFinished(-1);
    ok = ok && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    if (stream)
        stream->listenToProcess(nullptr);
    return ok;
}

bool transformXmlFile(jovOutputStream *stream, const jovString &input, const jovString &stylesheet,
                      const jovString &output, const jovString &processorJar, const std::vector<jovString> &options,
                      const jovString &lastText)
{
    if (!processorJar.IsEmpty()) {
        QStringList arguments{QStringLiteral("-jar"), processorJar.toQString(),
                              QStringLiteral("-s:") + input.toQString(),
                              QStringLiteral("-xsl:") + stylesheet.toQString(),
                              QStringLiteral("-o:") + output.toQString()};
        for (const jovString &option : options)
            arguments << option.toQString();
        if (!lastText.IsEmpty())
            arguments << lastText.toQString();
        if (!runExternalProgram(javaProgram(), arguments, stream))
            return false;
        return QFileInfo(output.toQString()).isFile();
    }

    jovString inputPath = input;
    jovString stylesheetPath = stylesheet;
    jovString xml;
    jovString xsl;
    if (!jovTools::jovTextFile::readTextFromFile(inputPath, &xml)) {
        report(stream, QStringLiteral("Unable to read %1").arg(input.toQString()));
        return false;
    }
    if (!jovTools::jovTextFile::readTextFromFile(stylesheetPath, &xsl)) {
        report(stream, QStringLiteral("Unable to read %1").arg(stylesheet.toQString()));
        return false;
    }
    QSet<QString> seen{QFileInfo(stylesheet.toQString()).canonicalFilePath()};
    IgnoredInstruction ignored;
    if (findIgnoredInstruction(xsl.toByteArray(), stylesheet.toQString(), seen, 0, ignored)) {
        report(stream, QStringLiteral("The transformation of %1 with %2 failed: %3, line %4: %5 is not supported by "
                                      "the built-in processor, which would pass over it and still report success. %6")
                           .arg(input.toQString(), stylesheet.toQString(), ignored.file,
                                QString::number(ignored.line), ignored.what, QLatin1String(kFullProcessorHint)));
        return false;
    }
    jovTools::jovXMLUtils utils;
    utils.setSourcePaths(input, stylesheet);
    jovString result = utils.performXslt(xml, xsl, jovString(), std::map<jovString, jovString>());
    if (result.IsEmpty()) {
        QString reason = utils.getLastError().IsEmpty() ? QStringLiteral("it gave no output")
                                                         : utils.getLastError().toQString().trimmed();
        if (!reason.endsWith(QLatin1Char('.')))
            reason += QLatin1Char('.');
        report(stream, QStringLiteral("The transformation of %1 with %2 failed: %3 %4")
                           .arg(input.toQString(), stylesheet.toQString(), reason, QLatin1String(kFullProcessorHint)));
        return false;
    }
    jovString outputPath = output;
    if (!jovTools::jovTextFile::writeTextToFile(outputPath, result)) {
        report(stream, QStringLiteral("Unable to write %1").arg(output.toQString()));
        return false;
    }
    return true;
}

} // namespace vornik
