#pragma once
// What HTML pages may not reach among the settings, properties and data
// holders: the keys the program itself reads, declared with their page
// access in one table (jovProgramKeys.h); a key counts in any group and any
// letter case, and also with a property extension, "<name>.<suffix>".
// - Secret keys (the cloud store's API key, the course secrets, the REST log
//   key, the proxy password) are never read nor written by a page: a page
//   asking for one is answered as if it did not exist.
// - Every other key of the table but those it marks open (values the
//   program shares with pages by design) a page may read but never set, and
//   a page's clearing keeps it. Keys outside the table are the lab's and its
//   pages' to read and write.
// Whether something runs for a page is recorded on the action itself (its
// origin); jovcore, which cannot see actions, sees it as a page scope on the
// thread: the action manager opens one from the origin of each action it
// handles, the page bridge one around each request of a page, and a tab view
// one around making the pages of an archive (they come from outside), a page
// view one around announcing a page's PDF file, and the online services one
// around announcing later what a page started (a cloud store task's put, a
// module update, a module download's progress); the data holders open one
// where they expand a page's text (jovDataHolder.h), and web storage one
// around loading a stored copy. No other page scope is opened; the program opens a
// scope of its own where it sets its own keys (the setters of
// jovProgramKeys.h), and around a dialog's event loop (jovMessageBoxPrompt). While a page scope is open, a secret
// key reads as absent, and no data holder comes into being under a key a
// page may not write; a data tag gives nothing for a secret key in any
// scope, so a tag a page plants in a value carries no secret out through
// the lab's later actions. Scopes nest: the innermost decides, so an action
// of the program that runs while a page's action waits (in a dialog's event
// loop) is not the page's.

#include "jovTools/text/jovString.h"

#include <functional>

namespace jovTools {
namespace pageaccess {

// ---- keys ----

// Never read nor written by a page.
bool isSecretKey(const jovString &key);
// Never written by a page: every key of the table but the open ones.
bool isProtectedKey(const jovString &key);
// False, after reporting the refusal, when a page scope is open and the key
// is secret; true otherwise.
bool pageMayReadKey(const jovString &key);
// False, after reporting the refusal, when a page scope is open and the key
// is protected; true otherwise.
bool pageMayWriteKey(const jovString &key);

// Whether the innermost scope on this thread is a page's.
bool inPageScope();

// Runs the work in a page's scope when `page` is true, else in whatever scope
// is open: for what a page's work announces later, outside its scope.
void runAsPageWhen(bool page, const std::function<void()> &work);

// Opened only where the comment at the top says: the action manager (from
// an action's origin), the page bridge (around a page's request), a tab
// view making an archive's pages, a page view and the online services
// announcing a page's work later, the data holders expanding a page's text
// and web storage loading a stored copy.
class PageScope
{
public:
    // A page's scope when `page` is true, else one of the program's.
    explicit PageScope(bool page = true);
    ~PageScope();
    PageScope(const PageScope &) = delete;
    PageScope &operator=(const PageScope &) = delete;

private:
    bool mOuter;
};

// One line on standard error and in the log installed here (the action log).
void reportRefusal(const jovString &line);
using RefusalLog = void (*)(const jovString &line);
void setRefusalLog(RefusalLog log);

// --- The program's own secret files ---
// The files the program keeps secrets in (the settings file, saved sign-ins,
// saved course calls, course logs and their archives) are known by where
// their owners put them and how they name them, never by their mode: each
// owner installs its entry at start-up. No page reads or writes such a file
// by any path that leads to it, nor copies, packs or unpacks one.
//
// An entry names a folder, asked at every check (the folders follow the
// properties), and a pattern for the path below it: "*" stands for any
// characters within one name, "**" for any across folders ("**/" also for
// none); letter case is ignored. An empty folder puts the entry out of use;
// installing a name again replaces its entry.
using SecretFolder = std::function<jovString()>;
void addSecretFiles(const jovString &name, SecretFolder folder, const jovString &pattern);
void removeSecretFiles(const jovString &name);
// Whether the path, as written or with its links and "." and ".." steps
// resolved, is one of those files (or would be, once written).
bool isSecretFile(const jovString &path);
// Whether the path is one of them or a folder with one anywhere below it, as
// a folder is packed: links to folders below it are not followed, links to
// files count as the files they lead to. The folder is walked from
// descriptors (folderwalk), each entry judged once, named below the folder.
bool holdsSecretFile(const jovString &path);

} // namespace pageaccess
} // namespace jovTools
