#pragma once
// A disk that fills up, for the tests of savers: while a FileSizeLimit lives,
// writes that would make any file of this process larger than the limit fail
// (EFBIG) as they would on a full disk. It lowers the soft limit on file size
// and ignores the signal the system sends for such a write, so it needs no
// privilege and no mount. Only regular files are limited; pipes (the test
// output) are not. Unix only: elsewhere active() is false and a test skips.

#ifdef __unix__
#include <csignal>
#include <sys/resource.h>
#endif

class FileSizeLimit
{
public:
    explicit FileSizeLimit(long long bytes)
    {
#ifdef __unix__
        if (getrlimit(RLIMIT_FSIZE, &mBefore) != 0)
            return;
        rlimit lowered = mBefore;
        lowered.rlim_cur = rlim_t(bytes);
        if (mBefore.rlim_max != RLIM_INFINITY && lowered.rlim_cur > mBefore.rlim_max)
            return;
        mSignal = std::signal(SIGXFSZ, SIG_IGN);
        mActive = setrlimit(RLIMIT_FSIZE, &lowered) == 0;
        if (!mActive)
            std::signal(SIGXFSZ, mSignal);
#else
        (void)bytes;
#endif
    }
    ~FileSizeLimit()
    {
#ifdef __unix__
        if (!mActive)
            return;
        setrlimit(RLIMIT_FSIZE, &mBefore);
        std::signal(SIGXFSZ, mSignal);
#endif
    }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

    bool active() const { return mActive; }

private:
    bool mActive = false;
#ifdef __unix__
    rlimit mBefore{};
    void (*mSignal)(int) = SIG_DFL;
#endif
};
