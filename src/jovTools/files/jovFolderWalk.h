#pragma once
// A walk through everything below a folder by descriptors, for the program's
// checks and deletes of whole trees that must not be led out of the tree.
//
// Each folder is opened from its parent's descriptor, its name never
// followed as a link, and each entry is met once, named from the descriptor
// of the folder it is in: the cost grows with the number of entries, not
// with their depth. The walk holds a bounded number of descriptors whatever
// the depth: going down it keeps only the folder it is in, and it comes back
// up through each folder's ".." entry, which must be the very folder it came
// from (its device and inode as first seen); a folder moved meanwhile ends
// the walk there, so nothing outside the tree is ever reached. Linux and
// other systems with the *at calls only.

#include <QByteArray>

#include <functional>
#include <vector>

#include <sys/stat.h>

namespace jovTools {
namespace folderwalk {

// One entry met: the descriptor of the folder it is in, its name there, what
// it is (a link as a link) and its path below the walked folder ("a/b/c").
struct Entry
{
    int folder;
    const QByteArray &name;
    const struct stat &info;
    const QByteArray &path;
};

enum class Step {
    Go,   // on: into the entry when it is a folder
    Skip, // on, but not into this folder
    Stop  // the walk ends here
};

struct Visitor
{
    // Each entry below the walked folder, a folder before what it holds.
    std::function<Step(const Entry &)> entry;
    // Each folder gone into, once everything in it was met; `folder` is its
    // parent's descriptor. May be empty.
    std::function<void(const Entry &)> leave;
};

enum class Walk {
    Whole,   // every entry below was met
    Partial, // a folder could not be opened or listed (its entries were not
             // met), or one moved while the walk was in it (the walk ended)
    Stopped  // the visitor stopped it
};

// The names in the open folder ("." and ".." left out), read from a second
// descriptor of it so that the folder stays open for the calls that follow.
// False when the listing could not be read to its end.
bool listNames(int folder, std::vector<QByteArray> *names);

// Walks everything below the open folder; the descriptor stays the caller's.
Walk walkBelow(int folder, const Visitor &visitor);

} // namespace folderwalk
} // namespace jovTools
