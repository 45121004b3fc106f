#pragma once
// Zipping a file or a folder tree into an archive, and unzipping an archive
// into a folder. Every attempt is reported: the data holders "UnzipFile" and
// "UnzipError" (or "ZipTarget" and "ZipError") in the default group, a line on
// standard output, and the event "UnzipAttempted" (or "ZipAttempted") for all
// models. Nothing throws.

#include "jovTools/text/jovString.h"

namespace jovTools {

class jovZipUtils
{
public:
    jovZipUtils() = delete;

    // Extracts every entry under the folder (created when missing) at the path
    // the entry carries. An archive holding an entry that would land outside
    // the folder (an absolute path, a ".." step, a link, or a path through a
    // link already in the folder) is refused whole and nothing is extracted.
    // Files are written under temporary names first and move into place only
    // once every entry has been read whole: a damaged archive changes nothing.
    static bool unzip(jovString archive, jovString folder);

    // Writes a new archive holding the target: a folder's whole content, with
    // the entries named relative to the folder, or one file under its own name.
    static bool zip(jovString archive, jovString target);
};

} // namespace jovTools
