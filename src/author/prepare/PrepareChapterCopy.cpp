// Folder copies (through the one folder copy of the command line) and the
// merge of tag map files.
#include "author/prepare/PrepareChapter.h"

#include "app/launcher/LauncherFileTools.h"
#include "app/launcher/LauncherServices.h"
#include "jovTools/files/jovOutputStream.h"
#include "jovTools/xml/jovXMLDocument.h"
#include "jovTools/xml/jovXMLElement.h"

#include <vector>

using jovTools::jovOutputStream;
using jovTools::jovString;

namespace vornik {

namespace {

// Gathers the loose arguments into one request. Its sourceOptional member isn't set here, so it
// keeps its default unless the caller changes it, as copySharedFolder does.
FolderCopyRequest copyRequest(const jovString &source, const jovString &destination, const jovString &includes,
                              const jovString &excludes, bool overwriteDirs, bool overwriteFiles, bool recurse)
{
    FolderCopyRequest request;
    request.source = source;
    request.destination = destination;
    request.includes = includes;
    request.excludes = excludes;
    request.overwriteDirs = overwriteDirs;
    request.overwriteFiles = overwriteFiles;
    request.recurse = recurse;
    return request;
}

} // namespace

bool PrepareChapter::copyDirectory(jovString source, jovString destination, jovString includes, jovString excludes,
                                   bool overwriteDirs, bool overwriteFiles, bool recurse, jovOutputStream *log)
{
    return copyFolderFiltered(
        copyRequest(source, destination, includes, excludes, overwriteDirs, overwriteFiles, recurse), log);
}

bool PrepareChapter::copyFile(jovString source, jovString destination, bool overwrite, jovOutputStream *log)
{
    // The last slash parts folder from name: "a/b/c.txt" gives "a/b" and "c.txt", while a bare
    // "c.txt" finds no slash and keeps "." as its folder.
    const int slash = source.FindLast('/');
    jovString folder(".");
    jovString name = source;
    if (slash >= 0) {
        // A file directly below the root lies in "/".
        folder = slash == 0 ? jovString("/") : source.Left(slash);
        name = source.Sub(slash + 1);
    }
    // No recursion, so a file of the same name in a subfolder is not taken; the destination folder
    // is not emptied, so its other files stay.
    return copyDirectory(folder, destination, name, jovString(), false, overwrite, false, log);
}

bool PrepareChapter::copyFromCommonAndCommonAlt(jovString source, jovString destination, jovString includes,
                                                jovString excludes, bool overwriteDirs, bool overwriteFiles,
                                                bool recurse, jovOutputStream *log, int)
{
    return copyFromCommonAndCommonAlt(
        copyRequest(source, destination, includes, excludes, overwriteDirs, overwriteFiles, recurse), log);
}

bool PrepareChapter::copyFromCommonAndCommonAlt(FolderCopyRequest request, jovOutputStream *log)
{
    const bool copied = copyFolderFiltered(request, log);
    if (altCommonDir.IsEmpty())
        return copied;
    // The request is this method's own copy, so its source can be edited in place: with
    // "common-iOS", "/work/common/css" becomes "/work/common-iOS/css". When nothing was replaced,
    // a second copy would only repeat the first.
    if (!request.source.Replace(jovString("/common"), "/" + altCommonDir))
        return copied;
    // With overwriteFiles set, a file from the alternate folder replaces the common one of the
    // same name; without it, the common one stays.
    return copyFolderFiltered(request, log);
}

bool PrepareChapter::copySharedFolder(const jovString &source, const jovString &destination, const jovString &includes,
                                      const jovString &excludes, bool recurse)
{
    // Folders are not emptied, because several shared folders are copied in turn into one
    // destination such as "images/shared", and each copy would wipe out the one before.
    FolderCopyRequest request = copyRequest(source, destination, includes, excludes, false, true, recurse);
    // Set before the call, so that it holds for the alternate folder's copy too.
    request.sourceOptional = true;
    return copyFromCommonAndCommonAlt(request, outputHub);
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
        // Entries are cloned because the document they belong to ends with this pass of the loop,
        // while the merged element lives on. Nothing looks for duplicates: a tag listed in two
        // maps appears twice.
        for (const jovTools::jovXMLElement *entry : root->getChildren(jovString("TagFile")))
            merged.addElement(entry->cloneElement());
    }
    return merged.writeToFile(output, jovString());
}

} // namespace vornik
