// Folder copies under name patterns, and the merge of tag map files.
#include "author/prepare/PrepareChapter.h"

#include "jovTools/files/jovFileUtils.h"
#include "jovTools/files/jovOutputStream.h"
#include "jovTools/text/jovStringParser.h"
#include "jovTools/xml/jovXMLDocument.h"
#include "jovTools/xml/jovXMLElement.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegExp>
#include <QSet>

#include <cstdio>
#include <vector>

using jovTools::jovFileUtils;
using jovTools::jovOutputStream;
using jovTools::jovString;

namespace vornik {

namespace {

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
// reaches, and the folders it has entered and made: a folder is never
// entered a second time, neither one already copied nor one this copy made.
struct CopyJob
{
    jovString includes;
    jovString excludes;
    QStringList nameFilters;
    std::vector<ExcludeWord> excludeWords;
    bool overwriteDirs = false;
    bool overwriteFiles = false;
    bool recurse = false;
    jovOutputStream *log = nullptr;
    QSet<QString> enteredSources;
    QSet<QString> madeDestinations;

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

bool isSameOrInside(const QString &inner, const QString &outer)
{
    return inner == outer || inner.startsWith(outer.endsWith(QLatin1Char('/')) ? outer : outer + QLatin1Char('/'));
}

bool copyTree(CopyJob &job, const jovString &source, const jovString &destination, bool top)
{
    jovOutputStream *log = job.log;
    copyLog(log, "Copying files/directories:\n");
    copyLog(log, "\tsource path: " + source + "\n");
    copyLog(log, "\tdest path: " + destination + "\n");
    copyLog(log, "\tinclude list: " + job.includes + "\n");
    copyLog(log, "\texclude list: " + job.excludes + "\n");
    copyLog(log, jovString("\toverwrite dirs: ") + yesNo(job.overwriteDirs));
    copyLog(log, jovString("\toverwrite files: ") + yesNo(job.overwriteFiles));
    copyLog(log, jovString("\trecurse: ") + (job.recurse ? "YES\n\n" : "NO\n\n"));

    if (job.excludedFolder(source))
        return false;
    const QString sourcePath = source.toQString();
    if (sourcePath.isEmpty() || !QFileInfo(sourcePath).isDir()) {
        copyLog(log, "ERROR: Source directory does not exist: " + source);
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
        if (job.overwriteDirs && isSameOrInside(canonicalSource, target)) {
            copyLog(log, "ERROR: Source directory lies inside the destination directory that would be emptied: "
                             + source + "\n");
            return false;
        }
    }
    if (job.enteredSources.contains(canonicalSource) || job.madeDestinations.contains(canonicalSource)) {
        copyLog(log, "\tNot entered again (already copied): " + source + "\n\n");
        return false;
    }
    job.enteredSources.insert(canonicalSource);

    const QString destinationPath = destination.toQString();
    if (job.overwriteDirs && (QFileInfo::exists(destinationPath) || QFileInfo(destinationPath).isSymLink()))
        jovFileUtils::removeDirectory(destination);
    jovFileUtils::createDir(destination);
    const QString canonicalDestination = QFileInfo(destinationPath).canonicalFilePath();
    if (!canonicalDestination.isEmpty())
        job.madeDestinations.insert(canonicalDestination);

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
            if (job.recurse)
                copyTree(job, entrySource, entryDestination, false);
            continue;
        }
        if (!entry.isFile())
            continue;
        if (job.excludedFile(entrySource))
            continue;
        const QString target = entryDestination.toQString();
        const QFileInfo targetInfo(target);
        if (targetInfo.exists() || targetInfo.isSymLink()) {
            if (!job.overwriteFiles)
                continue;
            QFile::remove(target);
        }
        if (QFile::copy(entrySource.toQString(), target))
            copyLog(log, "\t" + name + "\n");
        else
            copyLog(log, "\tERROR: Unable to copy file " + entrySource + " to " + entryDestination);
    }
    copyLog(log, "\n");
    return true;
}

} // namespace

bool PrepareChapter::copyDirectory(jovString source, jovString destination, jovString includes, jovString excludes,
                                   bool overwriteDirs, bool overwriteFiles, bool recurse, jovOutputStream *log)
{
    CopyJob job;
    job.includes = includes;
    job.excludes = excludes;
    job.overwriteDirs = overwriteDirs;
    job.overwriteFiles = overwriteFiles;
    job.recurse = recurse;
    job.log = log;
    // Words are taken as they stand: a blank belongs to the pattern.
    const jovTools::jovStringParser includeWords(includes, jovString(","), jovString());
    for (int i = 0; i < includeWords.getWordCount(); ++i) {
        const jovString word = includeWords.getWord(i);
        if (!word.IsEmpty())
            job.nameFilters << word.toQString();
    }
    const jovTools::jovStringParser excludeWords(excludes, jovString(","), jovString());
    for (int i = 0; i < excludeWords.getWordCount(); ++i) {
        const jovString word = excludeWords.getWord(i);
        job.excludeWords.push_back(ExcludeWord{word, QRegExp(word.toQString(), Qt::CaseSensitive, QRegExp::Wildcard)});
    }
    return copyTree(job, source, destination, true);
}

bool PrepareChapter::copyFile(jovString source, jovString destination, bool overwrite, jovOutputStream *log)
{
    const int slash = source.FindLast('/');
    jovString folder(".");
    jovString name = source;
    if (slash >= 0) {
        // A file directly below the root lies in "/".
        folder = slash == 0 ? jovString("/") : source.Left(slash);
        name = source.Sub(slash + 1);
    }
    return copyDirectory(folder, destination, name, jovString(), false, overwrite, false, log);
}

bool PrepareChapter::copyFromCommonAndCommonAlt(jovString source, jovString destination, jovString includes,
                                                jovString excludes, bool overwriteDirs, bool overwriteFiles,
                                                bool recurse, jovOutputStream *log, int)
{
    const bool copied =
        copyDirectory(source, destination, includes, excludes, overwriteDirs, overwriteFiles, recurse, log);
    if (altCommonDir.IsEmpty())
        return copied;
    jovString alternate = source;
    if (!alternate.Replace(jovString("/common"), "/" + altCommonDir))
        return copied;
    return copyDirectory(alternate, destination, includes, excludes, overwriteDirs, overwriteFiles, recurse, log);
}

bool PrepareChapter::mergeTagPageNameMapFiles(std::vector<jovString> &mapFiles, jovString output)
{
    jovTools::jovXMLElement merged("Tag-FilenameMap");
    for (const jovString &path : mapFiles) {
        jovTools::jovXMLDocument document;
        if (!document.loadDocument(path, true, jovString()))
            continue;
        const jovTools::jovXMLElement *root = document.getFirstNonCommentElement();
        if (!root || root->getName() != "Tag-FilenameMap")
            continue;
        for (const jovTools::jovXMLElement *entry : root->getChildren(jovString("TagFile")))
            merged.addElement(entry->cloneElement());
    }
    return merged.writeToFile(output, jovString());
}

} // namespace vornik
