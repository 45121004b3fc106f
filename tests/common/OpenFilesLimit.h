#pragma once
// Few descriptors left, for the tests of deletes and walks: while an
// OpenFilesLimit lives, this process may open only `spare` descriptors more
// (the soft limit on open files is lowered, which holds root too, and the
// free descriptors below it are held). Unix only: elsewhere active() is false and a test skips.

#include <vector>

#ifdef __unix__
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>
#endif

class OpenFilesLimit
{
public:
    explicit OpenFilesLimit(int spare)
    {
#ifdef __unix__
        if (getrlimit(RLIMIT_NOFILE, &mBefore) != 0)
            return;
        const int anchor = open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (anchor < 0)
            return;
        mHeld.push_back(anchor);
        int highest = -1;
        if (DIR *listing = opendir("/proc/self/fd")) {
            while (const dirent *entry = readdir(listing)) {
                char *end = nullptr;
                const long descriptor = std::strtol(entry->d_name, &end, 10);
                if (end != entry->d_name && *end == 0 && descriptor > highest)
                    highest = int(descriptor);
            }
            closedir(listing);
        }
        rlimit lowered = mBefore;
        lowered.rlim_cur = rlim_t(highest + 1 + spare);
        if (highest < 0 || (mBefore.rlim_cur != RLIM_INFINITY && lowered.rlim_cur > mBefore.rlim_cur))
            return;
        mActive = setrlimit(RLIMIT_NOFILE, &lowered) == 0;
        // The free descriptors below the highest open one are taken too, so
        // that exactly `spare` are left.
        for (;;) {
            const int filler = fcntl(anchor, F_DUPFD_CLOEXEC, 0);
            if (filler < 0)
                break;
            if (filler > highest) {
                close(filler);
                break;
            }
            mHeld.push_back(filler);
        }
#else
        (void)spare;
#endif
    }
    ~OpenFilesLimit()
    {
#ifdef __unix__
        if (mActive)
            setrlimit(RLIMIT_NOFILE, &mBefore);
        for (const int descriptor : mHeld)
            close(descriptor);
#endif
    }
    OpenFilesLimit(const OpenFilesLimit &) = delete;
    OpenFilesLimit &operator=(const OpenFilesLimit &) = delete;

    bool active() const { return mActive; }

private:
    bool mActive = false;
#ifdef __unix__
    rlimit mBefore{};
    std::vector<int> mHeld;
#endif
};
