#pragma once
// Zipping a file or a folder tree into an archive, and unzipping an archive
// into a folder. Every attempt is reported: the data holders "UnzipFile" and
// "UnzipError" (or "ZipTarget" and "ZipError") in the default group, a line on
// standard output, and the event "UnzipAttempted" (or "ZipAttempted") for all
// models. Nothing throws.

#include "jovTools/text/jovString.h"

#include <functional>
#include <vector>

namespace jovTools {

// One entry of an archive as unzip would extract it.
struct jovZipEntry
{
    jovString name;      // as stored in the archive
    jovString path;      // the cleaned path under the destination folder
    bool folder = false;
    long long size = 0;  // unpacked size in bytes, as the archive declares it
};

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
    // `approve`, when given, sees the entries as they will be extracted, read
    // from the very archive that is extracted; when it answers false nothing
    // is extracted.
    using Approval = std::function<bool(const std::vector<jovZipEntry> &entries)>;
    static bool unzip(jovString archive, jovString folder, const Approval &approve = Approval());

    // The entries of an archive in archive order, checked as unzip checks
    // them; false with the reason when the archive cannot be read or unzip
    // would refuse an entry. Reading an entry never yields more bytes than
    // its declared size, so the sizes bound what unzip writes.
    static bool readEntries(jovString archive, std::vector<jovZipEntry> *entries, jovString *error);

    // Writes a new archive holding the target: a folder's whole content, with
    // the entries named relative to the folder, or one file under its own name.
    // `ownerOnly`: the archive is a private file (jovFileUtils::openPrivateFile).
    static bool zip(jovString archive, jovString target, bool ownerOnly = false);
};

} // namespace jovTools
