#pragma once
// What HTML pages may not reach among the settings, properties and data
// holders: keys listed by name, each by the layer that owns it when that
// layer is installed (a name counts in any group and any letter case, and
// also with a property extension, "<name>.<suffix>").
// - Secret keys (the cloud store's API key, the course secrets, the REST log
//   key, the proxy password) are never read nor written by a page: a page
//   asking for one is answered as if it did not exist.
// - Read-only keys say where and as whom the program connects (the server
//   list, the proxy, the cloud identity) and which folders it uses: a page
//   may read them but never set them, and a page's clearing keeps them.
// While a page's request or one of its actions runs on a thread, a page
// scope is open there; data tags expanded then give nothing for a secret key.
// Scopes nest: the innermost decides, so an action of the program that runs
// while a page's action waits (in a dialog's event loop) is not the page's.

#include "jovTools/text/jovString.h"

#include <initializer_list>

namespace jovTools {
namespace pageaccess {

// ---- keys ----

enum class PageKey { ReadOnly, Secret };
// Adds names to the list of their kind (a name listed as both is secret).
// Layers add their keys when they are installed, before pages run.
void addPageKeys(PageKey kind, std::initializer_list<const char *> names);
// Never read nor written by a page.
bool isSecretKey(const jovString &key);
// Never written by a page: the secret and the read-only keys.
bool isProtectedKey(const jovString &key);
// False, after reporting the refusal, when a page scope is open and the key
// is secret; true otherwise.
bool pageMayReadKey(const jovString &key);
// False, after reporting the refusal, when a page scope is open and the key
// is protected; true otherwise.
bool pageMayWriteKey(const jovString &key);

// Whether the innermost scope on this thread is a page's.
bool inPageScope();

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

} // namespace pageaccess
} // namespace jovTools
