#pragma once
// Parsed files kept for their next load while they stay unchanged on disk (a
// lab loads its model file again on every reopening, a class many times).
// A file counts as unchanged while its status (device, inode, size, change
// and modification times) is the one read just before it was parsed and both
// times lay well before that read: a file written within the file system's
// time resolution of the read could look unchanged after a second write, so
// it is parsed again at every load until its times are old enough. A file
// that cannot be read or parsed is never kept, and one whose status cannot
// be read is parsed every time.
//
// The documents are shared: callers only read them (an element handed out
// must not be changed). A few are kept, the least recently used going first,
// and only of files up to kLargestKept bytes (a parse takes several times
// its file's size).

#include "jovTools/text/jovString.h"

#include <cstddef>
#include <memory>

namespace jovTools {

class jovXMLDocument;

class jovXMLDocumentCache
{
public:
    // The parsed file at path, as jovXMLDocument::loadDocument(path, verbose)
    // reads it (a kept one reports the same empty load error a fresh load
    // starts with); null when it cannot be read or parsed. Safe to call from
    // several threads.
    static std::shared_ptr<const jovXMLDocument> document(const jovString &path, bool verbose = true);
    // Forgets every kept document (those handed out live on with their users).
    static void clear();
    // How many documents are kept at most.
    static constexpr std::size_t kKept = 4;
    // The largest file kept, in bytes.
    static constexpr long long kLargestKept = 512 * 1024;
};

} // namespace jovTools
