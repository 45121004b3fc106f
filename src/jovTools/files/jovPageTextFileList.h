#pragma once
// The list of the files the program wrote from a page's text, or made from a
// file a page could have written (pagefiles::notePageTextFile and its
// kin use one list for the whole program): its form, how it is read, added
// to, locked and written anew.
//
// The list is one file for every program that keeps its settings in the same
// folder. It is a log, only ever added to at its end, one entry a line, each
// ending with a newline: "+" and a path adds the file, "-" and a path takes
// it off, "*" and a path adds every file whose path begins with it (what was
// written of an entry that was cut short). In the path "%", the control bytes
// (a newline among them) and DEL are written as "%" and two hexadecimal
// digits, so every path reads back exactly. A line that begins with "/" is an
// entry of the earlier form (the path as it is, added; a line of no sign
// after it continues its path).
//
// Every program locks the list (flock on the list file, checked after locking
// to be the file at the list's place still) to add to it, to write it anew
// and to read what was added to it, so no program reads an entry another one
// is adding. A program reads the list whole once, and from then on only what
// was added since (a stat of the list tells whether anything was: a question
// to the list costs that stat); a list replaced (written anew by another
// program) is read whole again (the file last read is held open meanwhile,
// so that no file made later takes its number and passes for it). Before it adds an entry, a program reads what
// the others added, so every program answers from the whole list. When
// taken-off entries are most of the list, it is written anew (through a
// temporary beside it, renamed over it while the list is locked) with one
// entry for each file and each beginning of a path, from the list as every
// program left it.
//
// A list whose last line has no newline was cut short (the program stopped
// while adding it): its whole lines count as ever; what was written of the
// cut entry's path counts as the beginning of a page's file's path (a cut
// "-" entry takes nothing off). That is told once, and the list is mended
// while it is locked: the cut line becomes a "*" entry of what was written (a
// cut "-" line is dropped), each step leaving a list of the same meaning.
// What was written may be "+" alone, or a folder high above the files: the
// beginning never holds a file for good. A file below it that the program
// writes whole again from its own text is taken off by a "-" entry, and stays
// off until a later beginning covers it again or it is added.
//
// No program waits for the lock without limit: another program that holds it
// longer than lockWait() (a program stopped while it held it) is given up on.
// That is told once; meanwhile a file a page's text was written to counts as
// a page's (and is added when the list is next locked), a file the program
// writes whole from its own text stays as the list had it, and while what
// was added to the list cannot be read every file counts as a page's. Once
// the wait ran out, the program asks for the lock again without waiting until
// it gets it.
//
// The list is opened without following a link or waiting on a pipe. A list
// that cannot be read, holds a line of no known form (a cut one too) or is not
// a plain file is refused: that is told (on standard error and in an alert,
// once), the list is left as it is (never written over nor added to), and
// every file counts as one a page could have written until the list is read
// anew (reread).

#include "jovTools/text/jovString.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

#include <sys/stat.h>

namespace jovTools {
namespace pagefiles {

// How long a program waits for the lock of one of its files another program
// holds: the list's, and the memory of a page's clipboard texts (1 s unless
// told; tests make it short).
int lockWait();
void setLockWait(int milliseconds);

// What was found in one of the program's own files (the list, the memory of
// a page's clipboard texts), to be told once its lock is let go.
struct Told
{
    const char *title;
    QString text;
};

// Tells each: on standard error at once, and in an alert shown from the
// event loop of the program's main thread (never from inside the read or
// write that found it).
void tellFound(const std::vector<Told> &told);

// How the waits for the lock of one of the program's own files went.
struct LockWaits
{
    // The last wait ran out (another program holds the lock): the next only
    // asks for it once.
    bool busy = false;
    // What was added to the file since it was last read could not be read.
    bool unjudged = false;
    // That the file is held was told.
    bool told = false;
};

// One of the program's own files at the place, opened to be read or (with
// `forChange`) added to, made when missing (owner only, its folder too),
// never through a link nor waiting on a pipe or device, a plain file, and
// locked: the file found at the place once it is locked. The lock is waited
// for at most lockWait(), or only asked for once when the last wait ran out
// (`waits`). Held past that, a file to be read is left unjudged, and that it
// is held is told once, as `heldTitle` and `heldText` (its place for "%1");
// once locked, it is judged again.
struct OwnFile
{
    enum Result { Locked, Missing, Held, Refused } result = Refused;
    int descriptor = -1; // Locked: open and locked, for the caller to close
    struct stat info {};
    QString why; // Refused: why, as "it is a link"
};
OwnFile openOwnFile(const QString &at, bool forChange, LockWaits *waits, const char *heldTitle, const char *heldText,
                    std::vector<Told> *told);

// Whether the file found now at a place is the one read there before (its
// change time tells a file made anew in the place of an earlier one of the
// same number), of the size it had once read.
bool unchangedSinceRead(const struct stat &now, const struct stat &read, off_t sizeRead);

// Reads the bytes of the open file from `from` up to `to` (fewer where it
// ends before), going on after an interruption. False, with errno set, when
// a read fails.
bool readAt(int descriptor, qint64 from, qint64 to, QByteArray *bytes);

class PageTextFileList
{
public:
    PageTextFileList();
    ~PageTextFileList();
    PageTextFileList(const PageTextFileList &) = delete;
    PageTextFileList &operator=(const PageTextFileList &) = delete;

    // Where the list is kept (none: in memory only); read from there when it
    // is next needed.
    void setPlace(std::function<jovString()> place);
    // Reads the list again when it is next needed, as a new start does.
    void reread();

    // Whether the file at the place (a path as it resolves) is listed, or
    // begins with a listed beginning; every file is while the list is
    // refused.
    bool holds(const QString &place);
    // What is listed below the folder (a path as it resolves): the steps
    // below it, and whether they are the beginning of the paths of the
    // page's files (empty steps: the folder lies in such a beginning).
    struct Below
    {
        QString steps;
        bool beginning;
    };
    std::vector<Below> listedBelow(const QString &folder);

    // Adds the file at the place to the list, or takes it off; with
    // `beginning`, every file whose path begins with the place is added.
    void change(const QString &place, bool listed, bool beginning = false);

    // Why the list was refused, naming its place; empty when it was read
    // whole (or is missing: an empty list).
    jovString problem();

private:
    struct State;
    std::unique_ptr<State> mState;
};

} // namespace pagefiles
} // namespace jovTools
