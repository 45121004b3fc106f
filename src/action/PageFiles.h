#pragma once
// Where actions from pages (ActionOrigin::Page) read files: only inside the
// folders the program grants pages, never one of the program's secret files
// there, and every file judged on the file that was opened
// (jovTools::pagefiles). The checks of names before a read
// (appactions::pageMayReadFile) give the refusal early; the read itself, in
// a PageReads scope, holds whatever the name has become meanwhile.

#include "jovTools/text/jovString.h"

#include <memory>
#include <vector>

namespace jovTools {
namespace pagefiles {
class ReadScope;
class WriteScope;
} // namespace pagefiles
} // namespace jovTools

namespace vornik {

class Action;

namespace appactions {

// The folders pages read files in: the running lab's module folders as the
// program knows them (ActionHost::getRunningModuleFolders), the shared labs
// folder ("labs/common" of the base folder) and the save folder of this
// start. None without a host.
std::vector<jovTools::jovString> pageReadFolders();

// Held around the reads an action performs: for an action from a page the
// library's readers on this thread then read only what the page may read,
// each file judged on the file that was opened; for any other action nothing
// changes.
class PageReads
{
public:
    explicit PageReads(Action *action);
    ~PageReads();
    PageReads(const PageReads &) = delete;
    PageReads &operator=(const PageReads &) = delete;

    // False, after logging each refusal once, when a file was refused.
    bool passed();

private:
    Action *mAction;
    std::unique_ptr<jovTools::pagefiles::ReadScope> mScope;
    size_t mLogged = 0;
};

// Held around the writes an action performs: for an action from a page the
// library's writers on this thread then change files only where the page may
// write (appactions::pageWriteRefusal), without following a link below the
// save folder (jovTools::pagefiles::WriteScope); for any other action nothing
// changes.
class PageWrites
{
public:
    explicit PageWrites(Action *action);
    ~PageWrites();
    PageWrites(const PageWrites &) = delete;
    PageWrites &operator=(const PageWrites &) = delete;

    // False, after logging each refusal once, when a change was refused.
    bool passed();

private:
    Action *mAction;
    std::unique_ptr<jovTools::pagefiles::WriteScope> mScope;
    size_t mLogged = 0;
};

// Held around the reading of something that is the page's whoever reads it
// (a file a page could have written, pageCouldHaveWritten): when `page` is
// true and no read scope is in force yet, what is read meanwhile is read as
// pages read files, and each refusal is reported as the holder ends.
class PageFileReads
{
public:
    explicit PageFileReads(bool page);
    ~PageFileReads();
    PageFileReads(const PageFileReads &) = delete;
    PageFileReads &operator=(const PageFileReads &) = delete;

private:
    std::unique_ptr<jovTools::pagefiles::ReadScope> mScope;
};

} // namespace appactions
} // namespace vornik
