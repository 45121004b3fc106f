/*
 * Walks a folder tree depth first with a stack of frames instead of recursion. walkBelow passes
 * each opened folder to meetEntries, which gets the names from listNames, calls the visitor for
 * each and queues the subfolders in the frame. The loop then enters the next queued folder or,
 * when none is left, climbs to the parent and calls leave. The open descriptor, the path and the
 * top frame stand for the same folder and must change together.
 */
#include "jovTools/files/jovFolderWalk.h"

#include <algorithm>
#include <cerrno>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace jovTools {
namespace folderwalk {

namespace {

// A folder the walk is in or above.
struct Frame
{
    QByteArray name;     // its name in its parent
    struct stat info {}; // as it was opened
    int parentPath = 0;  // the length of its parent's path
    std::vector<QByteArray> folders; // the folders in it still to go into
};

int openFolder(int parent, const char *name)
{
    // A link put in the folder's place since it was met makes this open fail, so the walk passes
    // it over and ends Partial.
    return ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);
}

bool sameFolder(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

QByteArray below(const QByteArray &path, const QByteArray &name)
{
    return path.isEmpty() ? name : path + '/' + name;
}

// Meets the entries of the folder the frame stands for; the folders the
// visitor goes into are kept in the frame. False when the visitor stopped.
bool meetEntries(int folder, Frame *frame, const QByteArray &path, const Visitor &visitor, bool *whole)
{
    // The names are all read before the visitor runs, so entries it removes cannot disturb the
    // listing.
    std::vector<QByteArray> names;
    if (!listNames(folder, &names))
        *whole = false;
    for (const QByteArray &name : names) {
        struct stat info {};
        if (::fstatat(folder, name.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0)
            continue; // gone meanwhile
        const QByteArray entryPath = below(path, name);
        // The entry only refers to these locals, so a visitor that keeps any of it must copy.
        const Step step = visitor.entry(Entry{folder, name, info, entryPath});
        if (step == Step::Stop)
            return false;
        // The stat did not follow links, so a link to a folder is not entered even on Go.
        if (step == Step::Go && S_ISDIR(info.st_mode))
            frame->folders.push_back(name);
    }
    // Gone into in the order met.
    std::reverse(frame->folders.begin(), frame->folders.end());
    return true;
}

} // namespace

bool listNames(int folder, std::vector<QByteArray> *names)
{
    // The copy shares its read position with the caller's descriptor, hence the rewind; closedir
    // closes only the copy.
    const int copy = ::fcntl(folder, F_DUPFD_CLOEXEC, 0);
    if (copy < 0)
        return false;
    DIR *listing = ::fdopendir(copy);
    if (!listing) {
        ::close(copy);
        return false;
    }
    ::rewinddir(listing);
    // readdir returns null both at the end and on an error; only errno tells them apart, so it is
    // cleared before each call.
    errno = 0;
    while (const dirent *entry = ::readdir(listing)) {
        const char *name = entry->d_name;
        if (!(name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))))
            names->emplace_back(name);
        errno = 0;
    }
    const bool read = errno == 0;
    ::closedir(listing);
    return read;
}

Walk walkBelow(int folder, const Visitor &visitor)
{
    int current = ::fcntl(folder, F_DUPFD_CLOEXEC, 0);
    if (current < 0)
        return Walk::Partial;
    std::vector<Frame> frames(1);
    if (::fstat(current, &frames.front().info) != 0) {
        ::close(current);
        return Walk::Partial;
    }
    QByteArray path;
    bool whole = true;
    if (!meetEntries(current, &frames.back(), path, visitor, &whole)) {
        ::close(current);
        return Walk::Stopped;
    }
    for (;;) {
        Frame &frame = frames.back();
        if (!frame.folders.empty()) {
            const QByteArray name = std::move(frame.folders.back());
            frame.folders.pop_back();
            const int next = openFolder(current, name.constData());
            Frame child;
            // A folder that cannot be entered gets no leave call; its siblings are still walked.
            if (next < 0 || ::fstat(next, &child.info) != 0) {
                if (next >= 0)
                    ::close(next);
                whole = false;
                continue;
            }
            ::close(current);
            current = next;
            child.name = name;
            // With path "a" and name "b" this keeps 1 and the path becomes "a/b"; truncating to 1
            // on the way up gives "a" again.
            child.parentPath = path.size();
            path = below(path, name);
            frames.push_back(std::move(child));
            if (!meetEntries(current, &frames.back(), path, visitor, &whole)) {
                ::close(current);
                return Walk::Stopped;
            }
            continue;
        }
        if (frames.size() == 1)
            break;
        // Back up through "..", which must lead to the folder come from.
        const Frame done = std::move(frames.back());
        frames.pop_back();
        const int up = ::openat(current, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOCTTY);
        ::close(current);
        current = up;
        struct stat upInfo {};
        if (up < 0 || ::fstat(up, &upInfo) != 0 || !sameFolder(upInfo, frames.back().info)) {
            if (up >= 0)
                ::close(up);
            return Walk::Partial;
        }
        const QByteArray donePath = path;
        path.truncate(done.parentPath);
        // The folder's own descriptor is closed by now and its parent's is open, so the visitor
        // can remove the emptied folder by name.
        if (visitor.leave)
            visitor.leave(Entry{current, done.name, done.info, donePath});
    }
    ::close(current);
    return whole ? Walk::Whole : Walk::Partial;
}

} // namespace folderwalk
} // namespace jovTools
