#pragma once
// Static file-system operations. Paths are UTF-8 with "/" as separator and end
// at their first zero byte. Listings leave out ".", ".." and hidden entries
// and come sorted by name, ignoring case. Nothing here throws; failure is a
// false result or an empty list.

#include "jovTools/text/jovString.h"

#include <vector>

class QFileDevice;

namespace jovTools {

class jovFileUtils
{
public:
    jovFileUtils() = delete;

    // True when a file or folder exists at the path.
    static bool fileExists(jovString path);
    static bool isDir(jovString path);
    // True at once when something exists at the path; otherwise makes the
    // folder with its missing parents.
    static bool createDir(jovString path);
    // A folder goes with its whole tree, a file (or a link) alone; false when
    // nothing is there.
    static bool remove(jovString path);
    // True when everything is gone, also when nothing was there; keeps going
    // past entries it cannot remove.
    static bool removeDirectory(jovString path);
    // False when `to` already exists or the move fails.
    static bool rename(jovString from, jovString to);
    // Fresh copy of the visible tree of `source` at `destination` (absolute
    // paths). An existing destination is refused unless `overwrite`, which
    // removes it first. Refuses a destination inside the source, or a source
    // inside the destination, since either would loop or destroy the source.
    static bool copyDirectory(jovString source, jovString destination, bool overwrite);
    // Creates, writes one byte to and deletes "testwrite.file" in the folder.
    static bool canWriteToDir(jovString folder);
    static jovString tempDirectory();
    static jovString homeDirectory();
    // Names of the sub-folders (`dirs`) and files (`files`) whose names end,
    // case-sensitive, with one of the comma-separated endings (all names when
    // `endings` is empty).
    static std::vector<jovString> getDirContents(jovString folder, bool dirs, bool files, jovString endings);
    static bool containsFilesAndDirs(jovString folder, bool files, bool dirs);
    // The path with links and "." and ".." steps resolved; a part that does
    // not exist yet is appended to its deepest existing folder. Empty for an
    // empty path and for a path through a link that leads nowhere.
    static jovString realPath(jovString path);
    // The local path a "file://" address names: the text without that
    // prefix; any other text as it stands.
    static QString withoutFileUrl(const jovString &path);
    // True for a folder of the user's own: a folder (not a link to one) that
    // belongs to the user running the program and that nobody else may read,
    // write or enter.
    static bool isOwnPrivateFolder(jovString path);
    // Makes the folder (its parent must exist) for the user alone, or closes
    // to others the user's own folder already there; false when what is there
    // is not a folder of the user's (another user's, or a link).
    static bool createOwnPrivateFolder(jovString path);
    // The one way private files are written: opens the file (a QFile, or the
    // new copy of a QSaveFile or SaveFile) for writing, emptied, and keeps it
    // to its owner (mode 0600) before a byte is in it, also when it replaces a
    // file of another mode. False when either step fails; nothing may be
    // written then (a new copy is discarded, a QFile closed).
    static bool openPrivateFile(QFileDevice &file);
    // Looks for folder/[subFolder/]name over the comma-separated lists, folder
    // by folder; the first that exists goes into `found`.
    static bool locateFile(jovString name, jovString folders, jovString subFolders, jovString *found = nullptr);
    // Items of the list; an existing folder is replaced by its visible files.
    static std::vector<jovString> getAllFilesPathsFromCommaSeparatedDirAndFilePaths(jovString list);
};

} // namespace jovTools
