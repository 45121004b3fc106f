#pragma once
// The last step of a save that replaces a file whole (QSaveFile: a temporary
// file beside the target, renamed over it). What was written may still sit
// in the file's buffer; a disk that fills up refuses it only when it is
// flushed. commitSaveFile flushes and syncs first and checks both: when
// either fails the save is cancelled and the old file stays as it was,
// rather than commit putting a short or empty file in its place.

class QSaveFile;

namespace jovTools {

// False, with the save cancelled, when anything written, flushed or synced
// failed or the rename fails; true once the file is in place.
bool commitSaveFile(QSaveFile &file);

} // namespace jovTools
