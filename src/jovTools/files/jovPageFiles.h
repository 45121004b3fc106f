#pragma once
// The files HTML pages read, and what they write.
//
// A page reads a file only inside the folders the program grants pages (the
// running lab's module folders, the shared labs folder and the save folder
// of this start; the action system names them), and never one of the
// program's secret files there (pageaccess::isSecretFile). Every such read
// opens the file through openForRead, which judges the file that was opened,
// not only the name that was asked for: a name switched to a link between
// the judgement and the open gives nothing.
//
// While a read scope is open on a thread, the library's readers open every
// file through openForRead with the scope's folders: whole text files
// (jovTextFile::readTextFromFile), binary files (jovBinaryFile), XML
// documents read by path (jovXMLDocument, also past the document cache), zip
// archives and the files packed into them (jovZipUtils), and the files an
// XSLT stylesheet reads (jovXMLUtils). A refused file reads as one that
// cannot be opened; the scope keeps the refusals for its caller to report.
//
// A file a page writes is never a program: dropExecuteBits.

#include "jovTools/text/jovString.h"

#include <QIODevice>

#include <functional>
#include <utility>
#include <vector>

class QFile;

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

// Called with the path between the judgement of the name and the open
// (tests); null removes it.
using BeforeOpen = std::function<void(const QString &path)>;
void setBeforeOpen(BeforeOpen hook);

// Takes the execute and set-id bits off the regular file at the path (its
// links resolved), so that what a page writes there is never a program. True
// when there is no such file or it runs no more.
bool dropExecuteBits(const jovString &path);

} // namespace pagefiles
} // namespace jovTools
