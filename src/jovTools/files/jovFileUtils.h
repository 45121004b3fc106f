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
    // True for a file kept to its owner: a regular file (a link counts as the
    // file it leads to) that neither group nor others may read. The program
    // writes what holds secrets so (settings, saved sign-ins, saved course
    // calls, course logs); such files are never handed to a page. Files in
    // the shared folders (the lab modules, which never hold secrets) are not
    // private whatever their mode, so a module unpacked or checked out where
    // new files are kept to their owner still shows its pages.
    static bool isPrivateFile(jovString path);
    // Whether a file (its path with links resolved) lies in a shared folder,
    // whose files are never private (see isPrivateFile); asked at every
    // check. No folder is shared until the runtime sets the test.
    using SharedFileTest = bool (*)(const jovString &file);
    static void setSharedFileTest(SharedFileTest test);
    // True when the path is a private file or a folder with one anywhere in
    // its tree (links to folders are not followed).
    static bool holdsPrivateFile(jovString path);
    // The one way private files are written: opens the file (a QFile, or a
    // QSaveFile's new copy) for writing, emptied, and keeps it to its owner
    // (mode 0600) before a byte is in it, also when it replaces a file of
    // another mode. False when either step fails; nothing may be written
    // then (a QSaveFile's copy is discarded, a QFile closed).
    static bool openPrivateFile(QFileDevice &file);
    // Looks for folder/[subFolder/]name over the comma-separated lists, folder
    // by folder; the first that exists goes into `found`.
    static bool locateFile(jovString name, jovString folders, jovString subFolders, jovString *found = nullptr);
    // Items of the list; an existing folder is replaced by its visible files.
    static std::vector<jovString> getAllFilesPathsFromCommaSeparatedDirAndFilePaths(jovString list);
};

} // namespace jovTools
