#pragma once
// Tells whether another instance of the program runs. The first instance takes
// a lock named by a key and keeps it for as long as the guard lives; a later
// instance finds it taken. A lock left behind by a process that no longer runs
// does not count. The holder may also listen, on a local socket beside the
// lock that only its own user can reach, for later starts asking it to come
// to the front.

#include <QString>

#include <functional>
#include <memory>

class QLocalServer;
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
    // The local socket the holder listens on.
    QString socketPath() const;

    // While this guard holds the lock, `onAsked` runs (on this thread, from
    // its event loop) each time a later start asks; false when the socket
    // cannot be opened here. Ends with release.
    bool listenForLaterStarts(std::function<void()> onAsked);
    // A later start asks the holder to show itself; true when the holder
    // answered within `timeoutMs`. Blocks the calling thread meanwhile.
    bool askHolderToShowItself(int timeoutMs = 1000) const;

    // The key the application uses.
    static const char *applicationKey();

private:
    QString mPath;
    std::unique_ptr<QLockFile> mLock;
    std::unique_ptr<QLocalServer> mServer;
};

} // namespace vornik
