#pragma once
// Tells whether another instance of the program runs. The first instance takes
// a lock named by a key and keeps it for as long as the guard lives; a later
// instance finds it taken. A lock left behind by a process that no longer runs
// does not count.

#include <QString>

#include <memory>

class QLockFile;

namespace vornik {

class SingleInstanceGuard
{
public:
    // The lock lives in `folder` (created when missing); an empty folder means
    // the per-user data location.
    explicit SingleInstanceGuard(const QString &key, const QString &folder = QString());
    ~SingleInstanceGuard();

    SingleInstanceGuard(const SingleInstanceGuard &) = delete;
    SingleInstanceGuard &operator=(const SingleInstanceGuard &) = delete;

    enum Result {
        Acquired,      // this guard holds the lock (also on later calls)
        HeldElsewhere, // another instance holds it
        Unavailable    // the lock cannot be made here; nothing is known
    };
    // Takes the lock when it is free.
    Result acquire();
    bool isHeld() const;
    // Gives the lock up.
    void release();

    const QString &lockPath() const { return mPath; }

    // The key the application uses.
    static const char *applicationKey();

private:
    QString mPath;
    std::unique_ptr<QLockFile> mLock;
};

} // namespace vornik
