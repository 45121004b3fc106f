#pragma once
// The last step of a save that replaces a file whole (QSaveFile: a temporary
// file beside the target, renamed over it). What was written may still sit
// in the file's buffer; a disk that fills up refuses it only when it is
// flushed. commitSaveFile flushes and syncs first and checks both: when
// either fails the save is cancelled and the old file stays as it was,
// rather than commit putting a short or empty file in its place.

class QSaveFile;
class QString;

namespace jovTools {

// False, with the save cancelled, when anything written, flushed or synced
// failed or the rename fails; true once the file is in place.
bool commitSaveFile(QSaveFile &file);

// Removes the copies that earlier saves of the file, killed between making
// their copy and renaming it, left beside it: QSaveFile names its copy after
// the file, a dot and six random letters ("A.sim.QiZyaL"). Only plain files
// of this user of that pattern go, and never one whose six letters read as a
// word ("A.sim.backup", "A.sim.BACKUP", "A.sim.Backup"): all of one letter
// case, or a capital before small letters.
void removeLeftoverSaveCopies(const QString &path);

} // namespace jovTools
