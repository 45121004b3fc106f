#pragma once
// The files HTML pages read, and what they write.
//
// A page reads a file only inside the folders the program grants pages (the
// running lab's module folders, the shared labs folder and the save folder
// of this start; the action system names them), and never one of the
// program's secret files there (pageaccess::isSecretFile). Every such read
// opens the file through openForRead, which judges the file that was opened,
// not only the name that was asked for: a name switched to a link between
// the judgement and the open gives nothing. Whether a file is there for a
// page (existsForPage), and the names in a folder listed for it (listFolder),
// are judged the same way, on what was opened.
//
// While a read scope is open on a thread, the library's readers open every
// file through openForRead with the scope's folders: whole text files
// (jovTextFile::readTextFromFile), binary files (jovBinaryFile), XML
// documents read by path (jovXMLDocument, also past the document cache), zip
// archives and the files packed into them (jovZipUtils), and the files an
// XSLT stylesheet reads (jovXMLUtils). A refused file reads as one that
// cannot be opened; the scope keeps the refusals for its caller to report.
//
// A page changes files only below the save folder of this start, and there
// in none of the folders kept from pages (the lab module folders) nor one of
// the program's secret files. The path is judged as the page wrote it, only
// cleaned of "." and ".." steps (writeRefusal): a link is never resolved for
// the judgement. While a write scope is open on a thread, the library's
// writers make every change through this file's confined calls: from a
// descriptor of the save folder, each folder below it opened without
// following a link, the file itself created, opened, renamed or removed
// without following one either (the *at calls). So no link below the save
// folder, nor one switched in between the judgement and the change, moves a
// page's write out of it. What a page writes never runs as a program: the
// file loses its execute and set-id bits when it is written.

#include "jovTools/text/jovString.h"

#include <QIODevice>
#include <QString>

#include <functional>
#include <utility>
#include <vector>

class QFile;
class QByteArray;

namespace jovTools {
namespace pagefiles {

using Folders = std::vector<jovString>;

// Why a page may not read what lies at the path (with `wholeTree`, a folder
// and everything below it, as a packed folder is read); null when it may: the
// path, its links and "." and ".." steps resolved, is one of the folders or
// lies inside one (each resolved too), and is none of the program's secret
// files (with `wholeTree`, holds none). A leading "file://" is dropped.
const char *readRefusal(const jovString &path, const Folders &folders, bool wholeTree = false);

// Opens the regular file at the path for a page's read: the name is judged
// (readRefusal), then the file is opened, following links, without waiting on
// a pipe or device (neither is read), and the file that was opened is judged
// again by the place the system gives its open descriptor. False when the
// file cannot be opened or is refused; `why` (may be null) then says why it
// was refused, and stays empty for a file that simply cannot be opened.
bool openForRead(const jovString &path, const Folders &folders, QFile *file, jovString *why,
                 QIODevice::OpenMode mode = QIODevice::ReadOnly);

// Whether a page finds a file or folder at the path: what lies there is
// opened (links followed, nothing read) and judged as openForRead judges the
// file it opened, by the place of its descriptor. `folder` (may be null) says
// whether it is a folder. False when nothing is there or it is refused.
bool existsForPage(const jovString &path, const Folders &folders, bool *folder = nullptr);

// One name in a folder listed for a page.
struct FolderEntry
{
    QString name;
    bool folder; // else a plain file
};

// The sub-folders and plain files of the folder at the path, for a page: the
// folder is opened (links followed), judged by the place of its descriptor
// like openForRead, and listed from that very descriptor. Hidden names
// (a leading ".") and anything that is neither a folder nor a plain file (a
// link counts as what it leads to) are left out; sorted by name ignoring
// case. False when no folder opens there or it is refused.
bool listFolder(const jovString &path, const Folders &folders, std::vector<FolderEntry> *entries);

// Opened around the reads of a page (never around more): the library's
// readers on this thread then open files through openForRead. Scopes nest,
// the innermost counts; a scope counts only while the page scope of the thread
// (pageaccess::inPageScope) is as it was when it opened, so the program's own
// work that runs meanwhile (an action of the lab's) reads as before.
class ReadScope
{
public:
    explicit ReadScope(Folders folders);
    ~ReadScope();
    ReadScope(const ReadScope &) = delete;
    ReadScope &operator=(const ReadScope &) = delete;

    const Folders &folders() const { return mFolders; }
    // The files refused while the scope was open, each with the reason.
    const std::vector<std::pair<jovString, jovString>> &refusals() const { return mRefusals; }
    void addRefusal(const jovString &path, const jovString &why) { mRefusals.emplace_back(path, why); }

private:
    friend ReadScope *readScope();
    ReadScope *mOuter;
    bool mPage;
    Folders mFolders;
    std::vector<std::pair<jovString, jovString>> mRefusals;
};

// The read scope in force on this thread, or null.
ReadScope *readScope();

// How the library's readers open a file: through openForRead when a read
// scope is in force (a refusal is added to it), else plainly.
bool openForReading(QFile *file, const QString &path, QIODevice::OpenMode mode = QIODevice::ReadOnly);
// Like openForReading, but outside a read scope too only a plain file is
// opened: anything else (a pipe, a device) is turned away at once, before an
// open that waits for a writer.
bool openPlainFileForReading(QFile *file, const QString &path, QIODevice::OpenMode mode = QIODevice::ReadOnly);

// Called with the path between the judgement of the name and the open
// (tests); null removes it.
using BeforeOpen = std::function<void(const QString &path)>;
void setBeforeOpen(BeforeOpen hook);

// --- what pages write ---

// Where a page may change files: below the save folder, never in one of the
// kept folders (nor in a folder holding one).
struct WriteRoom
{
    jovString saveFolder;
    Folders keptFolders;
};

// Where pages write in this program (set once by the program; the room of a
// write scope made without one). Empty until it is set.
void setWriteRoom(std::function<WriteRoom()> source);
WriteRoom writeRoom();

// Why a page may not change what lies at the path (with `wholeTree`, the
// folder and everything below it, as deleting it would); null when it may:
// the path, made absolute and cleaned of "." and ".." steps as written, no
// link resolved, lies strictly below the save folder (as the program names
// it or as it resolves), lies in no kept folder and holds none, and is none
// of the program's secret files. A question only: nothing is changed.
const char *writeRefusal(const jovString &path, const WriteRoom &room, bool wholeTree = false);

// --- what pages could have written ---

// Tells whether the file at a place (links and "." and ".." steps resolved)
// is one of the files outside the save folder whose content a page chooses
// through a service of the program's (the lab's question files and their
// backups). Set once by the program; without it none is.
using ChosenFiles = std::function<bool(const QString &place)>;
void setPageChosenFiles(ChosenFiles judge);

// The files the program wrote from a page's text (an action's text file
// whose text took in a page's text), or made from a file a page could have
// written (a copy, an unpacked or packed archive), wherever they lie: a page
// chose what they hold. They are kept in a list at the place the source names
// (none: the list is kept in memory only), so that they stay the page's after
// a restart; every program on the same settings folder keeps its files in
// that one list and answers from what the others added. The list's place
// should be one of the program's secret files. Its form, and how it is read,
// added to, locked, written anew, mended when cut short and refused when it
// cannot be read, are told in jovPageTextFileList.h: a list refused is told
// (on standard error, and by pageTextFileListProblem), left as it is, and
// every file then counts as one the program wrote from a page's text.
void setPageTextFileList(std::function<jovString()> place);
// The file at the path (as it resolves) was written, whole or in part, from a
// page's text.
void notePageTextFile(const jovString &path);
// The file at the path was written whole again from the program's own text.
void forgetPageTextFile(const jovString &path);
// The program made the file at the path whole from another file (a copy, a
// move, an archive unpacked or packed): with `fromPage` (the source is one a
// page could have written, pageCouldHaveWritten asked before the making) it
// is noted as a page's file, else it is the program's own again.
void noteMadeFile(const jovString &path, bool fromPage);
// What is known of a file or folder that is moved, kept at its new place:
// made before the move, told the new place after it. A file a page could have
// written stays the page's; so does every file below a folder that lies where
// pages write, and every listed file (and beginning of paths) below a folder.
class MovedFiles
{
public:
    explicit MovedFiles(const jovString &from);
    void arrivedAt(const jovString &to) const;

private:
    bool mPage = false;
    bool mFolder = false;
    // The steps below the folder, each with whether it is the beginning of
    // the paths of a page's files (a list entry cut short).
    std::vector<std::pair<QString, bool>> mListedBelow;
};
// Reads the list again when it is next needed, as a new start does.
void rereadPageTextFileList();
// Why the list was refused, naming its place; empty when it was read whole
// (or is missing: an empty list). Reads the list when it was not read yet.
jovString pageTextFileListProblem();

// Whether a page could have chosen what the file at the path holds, so that
// what the program reads from it is the page's, whoever reads it: the name
// as written, or the file the name opens (links followed, nothing read,
// judged by the place of its open descriptor; a name that opens nothing,
// as it resolves), lies where pages write (writeRefusal gives no reason
// for the room), is one of the files a page chooses (setPageChosenFiles), or
// one the program wrote from a page's text (notePageTextFile).
// A lab module folder below the save folder (a lab installed by download)
// is a kept folder of the room, so its files stay the lab's. A leading
// "file://" is dropped.
bool pageCouldHaveWritten(const jovString &path, const WriteRoom &room);
// Whether a page could have chosen what a read anywhere in the folder (as it
// resolves) takes in, for a maker that does not tell what it read there: the
// folder is one a page could have written (pageCouldHaveWritten), the save
// folder lies below it, a listed file still there lies below it, or a file
// there the list holds under the beginning a cut entry left (save the files
// left out, which the maker itself writes anew), a file below it is one
// pages choose (setPageChosenFiles), or a link below it leads to a file a
// page could have written (a link is not walked into).
// A folder holding more than 100,000 entries is taken as one it could.
bool pageCouldHaveWrittenBelow(const jovString &folder, const WriteRoom &room,
                               const std::vector<jovString> &leftOut = {});

// Opened around the writes of a page (never around more): the library's
// writers on this thread then change files only through the confined calls
// below. Scopes nest, the innermost counts; like a read scope, a write scope
// counts only while the page scope of the thread is as it was when it opened.
class WriteScope
{
public:
    WriteScope(); // the program's room (writeRoom)
    explicit WriteScope(WriteRoom room);
    ~WriteScope();
    WriteScope(const WriteScope &) = delete;
    WriteScope &operator=(const WriteScope &) = delete;

    const WriteRoom &room() const { return mRoom; }
    // The changes refused while the scope was open, each with the reason.
    const std::vector<std::pair<jovString, jovString>> &refusals() const { return mRefusals; }
    void addRefusal(const jovString &path, const jovString &why) { mRefusals.emplace_back(path, why); }

private:
    friend WriteScope *writeScope();
    friend class OwnWrites;
    WriteScope *mOuter;
    bool mPage;
    bool mOwn = false;
    WriteRoom mRoom;
    std::vector<std::pair<jovString, jovString>> mRefusals;
};

// The write scope in force on this thread, or null.
WriteScope *writeScope();

// Held around the program's own writes inside a page's write (its temporary
// files): no write scope is in force meanwhile.
class OwnWrites
{
public:
    OwnWrites();
    ~OwnWrites();
    OwnWrites(const OwnWrites &) = delete;
    OwnWrites &operator=(const OwnWrites &) = delete;

private:
    WriteScope mNone;
};

// How the library's writers change files. With a write scope in force each
// call judges the path (writeRefusal; a refusal is added to the scope) and
// makes the change through the confined descriptors, else it changes the
// file plainly. False when refused or when the change failed.
//
// Opens the file for writing (WriteOnly or ReadWrite, with Truncate, Append
// or NewOnly as asked), creating it when missing (owner only with
// `ownerOnly`); in a scope never through a link, a regular file only, and
// without execute or set-id bits.
bool openForWriting(QFile *file, const QString &path, QIODevice::OpenMode mode, bool ownerOnly = false);
// Puts the bytes in the place of the file at the path whole: written beside
// it first, then moved over it, so that a failed write leaves the old file.
// A file replaced keeps its permissions, without execute and set-id bits.
// In a scope the copy beside it is a hidden temporary file, and those an
// earlier write of the same name left behind (killed before it was done) are
// removed first.
bool writeFile(const QString &path, const QByteArray &bytes, bool ownerOnly = false);
// Adds the bytes at the end of the file (made when missing), whole or not at
// all: when any of them cannot be written (a full disk), the file is cut
// back to its old length.
bool appendFile(const QString &path, const QByteArray &bytes);
// Makes the folder and those missing above it (the save folder itself is
// there already).
bool makeFolders(const QString &path);
// Removes the file, the link itself, or (with `tree`) the folder and all
// below it; a folder without `tree` only when empty. True when nothing is
// left there. In a scope a tree is walked from descriptors (folderwalk): its
// cost grows with its entries, a few descriptors are open whatever its
// depth, and what cannot be removed makes the answer false.
bool removePath(const QString &path, bool tree);
// Moves the file or folder to the other path, replacing a file there.
bool movePath(const QString &from, const QString &to);

} // namespace pagefiles
} // namespace jovTools
