#include "app/launcher/LauncherFileTools.h"

#include "action/ApplicationActions.h"
#include "app/launcher/LauncherServices.h"
#include "jovTools/files/jovFileUtils.h"
#include "jovTools/files/jovOutputStream.h"
#include "jovTools/files/jovPageFiles.h"
#include "jovTools/files/jovTextFile.h"
#include "jovTools/text/jovStringParser.h"
#include "jovTools/xml/jovXSLT.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegExp>
#include <QSet>
#include <QUrl>
#include <QXmlStreamReader>

#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

using jovTools::jovOutputStream;
using jovTools::jovString;

namespace vornik {

namespace {

void report(jovOutputStream *stream, const QString &text)
{
    if (stream)
        stream->writeString(jovString(text + QLatin1Char('\n')));
}

void copyLog(jovOutputStream *log, const jovString &text)
{
    if (log)
        log->writeString(text);
}

const char *yesNo(bool value)
{
    return value ? "YES\n" : "NO\n";
}

// One word of the exclude list and, when it is not empty, its pattern.
struct ExcludeWord
{
    jovString word;
    QRegExp pattern;
};

// What one copy was asked, the patterns made once for all the folders it
// reaches, and the folders it has made: a folder this copy made is not
// entered as a source. Links are never followed, so no folder of the source
// is reached twice otherwise.
struct CopyJob
{
    CopyJob(const FolderCopyRequest &request, jovOutputStream *log) : request(request), log(log) { }

    const FolderCopyRequest &request;
    jovOutputStream *log;
    QStringList nameFilters;
    std::vector<ExcludeWord> excludeWords;
    QSet<QString> madeDestinations;
    // Set by anything that was refused or could not be copied.
    bool failed = false;

    void fail(const jovString &text)
    {
        failed = true;
        copyLog(log, text);
    }

    bool excludedFolder(const jovString &path) const
    {
        for (const ExcludeWord &exclude : excludeWords) {
            if (!exclude.word.IsEmpty() && exclude.pattern.exactMatch(path.toQString()))
                return true;
        }
        return false;
    }

    // Every word tested is echoed on standard output.
    bool excludedFile(const jovString &path) const
    {
        for (const ExcludeWord &exclude : excludeWords) {
            std::printf("*** %s %s\n", exclude.word.toCString(), path.toCString());
            if (!exclude.word.IsEmpty() && exclude.pattern.exactMatch(path.toQString()))
                return true;
        }
        return false;
    }
};

// The path with its links resolved as far as it exists; the part that does
// not exist yet is appended as written.
QString resolvedPath(const QString &path)
{
    QFileInfo info(QFileInfo(path).absoluteFilePath());
    QString tail;
    while (!info.exists()) {
        const QString parent = info.absolutePath();
        if (parent == info.absoluteFilePath())
            break;
        tail = info.fileName() + (tail.isEmpty() ? QString() : QLatin1Char('/') + tail);
        info = QFileInfo(parent);
    }
    const QString base = info.exists() ? info.canonicalFilePath() : info.absoluteFilePath();
    return QDir::cleanPath(tail.isEmpty() ? base : base + QLatin1Char('/') + tail);
}

// Copies one file to a place where nothing is. While a page reads
// (jovTools::pagefiles::readScope) the source is opened as the page reads
// files, judged on the file that was opened, and the copy is a new file of
// the default mode: a page's copy never keeps execute bits. While a page
// writes (jovTools::pagefiles::writeScope) the copy is made without
// following links. Otherwise the copy keeps the source's permissions.
bool copyFileTo(const QString &source, const QString &target)
{
    if (!jovTools::pagefiles::readScope() && !jovTools::pagefiles::writeScope())
        return QFile::copy(source, target);
    QFile from;
    if (!jovTools::pagefiles::openForReading(&from, source))
        return false;
    QFile to;
    if (!jovTools::pagefiles::openForWriting(&to, target, QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    for (;;) {
        const QByteArray chunk = from.read(64 * 1024);
        if (chunk.isEmpty())
            break;
        if (to.write(chunk) != chunk.size()) {
            to.close();
            jovTools::pagefiles::removePath(target, false);
            return false;
        }
    }
    if (!from.atEnd() || !to.flush()) {
        to.close();
        jovTools::pagefiles::removePath(target, false);
        return false;
    }
    return true;
}

// The copy of a file a page could have written is the page's, wherever it
// lands; the copy of the program's own file is the program's.
bool copyOneFile(const QString &source, const QString &target)
{
    const bool fromPage =
        jovTools::pagefiles::pageCouldHaveWritten(jovString(source), jovTools::pagefiles::writeRoom());
    if (!copyFileTo(source, target))
        return false;
    jovTools::pagefiles::noteMadeFile(jovString(target), fromPage);
    return true;
}

bool isSameOrInside(const QString &inner, const QString &outer)
{
    return inner == outer || inner.startsWith(outer.endsWith(QLatin1Char('/')) ? outer : outer + QLatin1Char('/'));
}

// Copies one folder. Below the top the destination is never followed through
// a link and a linked source entry is never copied, so nothing is read from
// outside the source tree or written outside the destination tree.
bool copyTree(CopyJob &job, const jovString &source, const jovString &destination, bool top)
{
    const FolderCopyRequest &request = job.request;
    jovOutputStream *log = job.log;
    copyLog(log, "Copying files/directories:\n");
    copyLog(log, "\tsource path: " + source + "\n");
    copyLog(log, "\tdest path: " + destination + "\n");
    copyLog(log, "\tinclude list: " + request.includes + "\n");
    copyLog(log, "\texclude list: " + request.excludes + "\n");
    copyLog(log, jovString("\toverwrite dirs: ") + yesNo(request.overwriteDirs));
    copyLog(log, jovString("\toverwrite files: ") + yesNo(request.overwriteFiles));
    copyLog(log, jovString("\trecurse: ") + (request.recurse ? "YES\n\n" : "NO\n\n"));

    if (job.excludedFolder(source))
        return false;
    const QString sourcePath = source.toQString();
    if (sourcePath.isEmpty() || !QFileInfo(sourcePath).isDir()) {
        if (top && request.sourceOptional)
            copyLog(log, "NOTE: Optional source directory not present, nothing copied: " + source + "\n");
        else
            copyLog(log, "ERROR: Source directory does not exist: " + source + "\n");
        return false;
    }

    const QString canonicalSource = QFileInfo(sourcePath).canonicalFilePath();
    if (top) {
        // A destination inside the source would be copied into itself
        // without end; emptying a destination that holds the source would
        // destroy the source.
        const QString target = resolvedPath(destination.toQString());
        if (isSameOrInside(target, canonicalSource)) {
            copyLog(log, "ERROR: Destination directory lies inside the source directory: " + destination + "\n");
            return false;
        }
        if (request.overwriteDirs && isSameOrInside(canonicalSource, target)) {
            copyLog(log, "ERROR: Source directory lies inside the destination directory that would be emptied: "
                             + source + "\n");
            return false;
        }
    }
    if (job.madeDestinations.contains(canonicalSource)) {
        copyLog(log, "\tNot entered again (already copied): " + source + "\n\n");
        return false;
    }

    // The top folder of the destination is the one asked for, even through a
    // link. Below it a link is replaced by a folder when folders are
    // overwritten (only the link is removed), and is otherwise refused.
    const QString destinationPath = destination.toQString();
    const QFileInfo destinationInfo(destinationPath);
    if (!top && destinationInfo.isSymLink() && !request.overwriteDirs) {
        job.fail("ERROR: Destination directory is a link, nothing is written through it: " + destination + "\n");
        return false;
    }
    if (request.overwriteDirs && (destinationInfo.exists() || destinationInfo.isSymLink()))
        jovFileUtils::removeDirectory(destination);
    jovFileUtils::createDir(destination);
    const QFileInfo madeInfo(destinationPath);
    if (!madeInfo.isDir() || (!top && madeInfo.isSymLink())) {
        job.fail("ERROR: Unable to create destination directory: " + destination + "\n");
        return false;
    }
    job.madeDestinations.insert(madeInfo.canonicalFilePath());

    QDir dir(sourcePath);
    dir.setNameFilters(job.nameFilters);
    dir.setFilter(QDir::Files | QDir::AllDirs | QDir::NoDotAndDotDot);
    dir.setSorting(QDir::Name | QDir::IgnoreCase);
    const QFileInfoList entries = dir.entryInfoList();

    for (const QFileInfo &entry : entries) {
        const jovString name(entry.fileName());
        const jovString entrySource = source + "/" + name;
        const jovString entryDestination = destination + "/" + name;
        if (entry.isDir()) {
            if (!request.recurse)
                continue;
            if (!entry.isSymLink())
                copyTree(job, entrySource, entryDestination, false);
            else if (!job.excludedFolder(entrySource))
                copyLog(log, "\tSkipped " + entrySource + ": links are not copied\n");
            continue;
        }
        if (!entry.isFile())
            continue;
        if (job.excludedFile(entrySource))
            continue;
        if (entry.isSymLink()) {
            copyLog(log, "\tSkipped " + entrySource + ": links are not copied\n");
            continue;
        }
        // A link where the file goes is replaced itself, never written through.
        const QString target = entryDestination.toQString();
        const QFileInfo targetInfo(target);
        if (targetInfo.exists() || targetInfo.isSymLink()) {
            if (!request.overwriteFiles)
                continue;
            if (jovTools::pagefiles::writeScope())
                jovTools::pagefiles::removePath(target, false);
            else
                QFile::remove(target);
        }
        if (copyOneFile(entrySource.toQString(), target))
            copyLog(log, "\t" + name + "\n");
        else
            job.fail("\tERROR: Unable to copy file " + entrySource + " to " + entryDestination + "\n");
    }
    copyLog(log, "\n");
    return true;
}

} // namespace

namespace {

// The include patterns of a copy: words are taken as they stand, a blank
// belongs to the pattern.
QStringList includeFilters(const jovString &includes)
{
    QStringList filters;
    const jovTools::jovStringParser includeWords(includes, jovString(","), jovString());
    for (int i = 0; i < includeWords.getWordCount(); ++i) {
        const jovString word = includeWords.getWord(i);
        if (!word.IsEmpty())
            filters << word.toQString();
    }
    return filters;
}

} // namespace

std::vector<jovString> filesAFolderCopyTakes(const jovString &folder, const jovString &includes)
{
    QDir dir(folder.toQString());
    dir.setNameFilters(includeFilters(includes));
    dir.setFilter(QDir::Files | QDir::NoDotAndDotDot);
    std::vector<jovString> files;
    for (const QFileInfo &entry : dir.entryInfoList()) {
        if (!entry.isSymLink())
            files.push_back(jovString(entry.fileName()));
    }
    return files;
}

bool copyFolderFiltered(const FolderCopyRequest &request, jovOutputStream *stream)
{
    CopyJob job(request, stream);
    job.nameFilters = includeFilters(request.includes);
    const jovTools::jovStringParser excludeWords(request.excludes, jovString(","), jovString());
    for (int i = 0; i < excludeWords.getWordCount(); ++i) {
        const jovString word = excludeWords.getWord(i);
        job.excludeWords.push_back(ExcludeWord{word, QRegExp(word.toQString(), Qt::CaseSensitive, QRegExp::Wildcard)});
    }
    const bool copied = copyTree(job, request.source, request.destination, true);
    return copied && !job.failed;
}

namespace {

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

bool noteTransformedFile(const jovString &output, const jovString &input, const jovString &stylesheet,
                         const QStringList &parameters, const std::vector<jovString> &unwritten)
{
    const auto folderOf = [](const jovString &file) {
        return QFileInfo(jovFileUtils::withoutFileUrl(file)).absolutePath();
    };
    // Each folder once: the input's is often the one a parameter names too,
    // and each is walked whole.
    std::vector<jovString> folders;
    const auto judge = [&folders](const QString &folder) {
        const jovString clean(QDir::cleanPath(folder));
        if (std::find(folders.begin(), folders.end(), clean) == folders.end())
            folders.push_back(clean);
    };
    judge(folderOf(input));
    judge(folderOf(stylesheet));
    for (const QString &parameter : parameters) {
        const int equals = parameter.indexOf(QLatin1Char('='));
        const QString value = equals < 0 ? QString() : parameter.mid(equals + 1);
        if (!value.startsWith(QLatin1String("file://")) && !value.startsWith(QLatin1Char('/')))
            continue;
        // A name of no file is taken as a folder's, even when nothing is there yet.
        const QFileInfo named(jovFileUtils::withoutFileUrl(jovString(value)));
        judge(named.isFile() ? folderOf(jovString(named.filePath())) : named.absoluteFilePath());
    }
    return appactions::noteMadeFiles({output}, {input, stylesheet}, folders, unwritten);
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
        if (!runExternalProgram(javaProgram(), arguments, stream) || !QFileInfo(output.toQString()).isFile())
            return false;
        noteTransformedFile(output, input, stylesheet, arguments.mid(5));
        return true;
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
    std::vector<jovString> sources{input, stylesheet};
    sources.insert(sources.end(), utils.filesRead().begin(), utils.filesRead().end());
    appactions::noteMadeFiles({output}, sources);
    return true;
}

} // namespace vornik
