#pragma once
// Saves that replace a file whole. The new text goes to a temporary file of
// the program's own beside the target, is flushed and synced, and only then
// renamed over the target: a save that fails or is killed at any moment
// leaves the old file or the new one, each whole.
//
// The temporary's name is one only the program makes: the target's name (its
// first 64 bytes) hidden behind a dot, the program's own word "vornik-save-",
// a random hexadecimal number of at most eight digits and ".tmp"
// (".pond.sim.vornik-save-1f3a9c07.tmp"). A save removes the temporaries of
// its target that earlier saves, killed before their rename, left: plain files
// of this user of exactly that shape, never a link and never a file of any
// other name. A name of the target's name, a number and ".tmp" alone
// (".pond.sim.1a2b.tmp") is one a person may have chosen, and stays. A save
// holds its temporary locked (flock) until the rename, and a temporary that
// is locked is no leftover: the sweep never removes one another save, of this
// program or of another one running, is writing. The sweep does not read the
// whole folder at each save: the first save into a folder lists it once, and
// from then on the names made and removed there are watched (see
// removeLeftoverSaveTemporaries), so a save's cost does not grow with the
// files beside it.
//
// commitSaveFile serves the savers that still write through QSaveFile; they
// remove nothing beside the target.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <sys/types.h>

class QSaveFile;

namespace jovTools {

// False, with the save cancelled, when anything written, flushed or synced
// failed or the rename fails; true once the file is in place.
bool commitSaveFile(QSaveFile &file);

// The start of the names of the temporaries for the file `name`: "." + name
// (its first 64 bytes) + ".vornik-save-".
QByteArray saveTemporaryPrefix(const QByteArray &name);
// True when `candidate` has the shape of a temporary the program makes for
// the file `name`.
bool isSaveTemporaryOf(const QByteArray &candidate, const QByteArray &name);
// Removes from the open folder the temporaries of the file `name` that killed
// saves left: plain files of this user of that shape, never a link, and none
// that a save holds locked. The program's temporaries in a folder are learnt
// by listing it at its first save and then from the system's notes of the
// names made and removed there (inotify, for the folders saved into last); a
// folder that cannot be watched is listed at every save.
void removeLeftoverSaveTemporaries(int folder, const QByteArray &name);
// Makes a new temporary for the file `name` in the open folder, never through
// a link and never over a file already there, with the given mode (less the
// umask). Its open descriptor, which holds the temporary locked: close it
// only after the temporary was renamed or removed. Its name in *temporary; -1
// when none could be made.
int createSaveTemporary(int folder, const QByteArray &name, mode_t mode, QByteArray *temporary);

// Writes all the bytes through the open descriptor, at the offset `at` or,
// with -1, where it stands (at the end with O_APPEND), going on after an
// interruption or a short write. False, with errno set, when a write fails.
bool writeWholly(int descriptor, const QByteArray &bytes, qint64 at = -1);

// A file saved whole: opened for writing (WriteOnly only), it is a new
// temporary beside the target, and commit() puts it in the target's place. A
// target that is a link is followed: the file it leads to is replaced and the
// link stays. A file replaced keeps its read and write permissions; a new one
// gets the usual mode less the umask; a target that may not be written, or a
// folder, is refused. Closing or destroying it without commit() discards the
// temporary and leaves the target as it was.
class SaveFile : public QFile
{
public:
    explicit SaveFile(const QString &path);
    ~SaveFile() override;

    // The target's path.
    QString fileName() const override { return mTarget; }
    bool open(OpenMode mode) override;
    // Discards the temporary.
    void close() override;
    // Flushes, syncs and renames the temporary over the target. False, with
    // the temporary removed and the target as it was, when any step failed
    // or anything written before failed.
    bool commit();
    // Drops what was written; the target stays as it was.
    void cancelWriting();

private:
    void discard();

    QString mTarget;
    int mFolder = -1;
    int mHold = -1; // the temporary, locked until its rename
    QByteArray mTemporary;
    QByteArray mName;
};

} // namespace jovTools
