#pragma once
// What HTML pages may not reach among the settings and properties.
// - Secret keys (the cloud store's API key, the course data secret, the REST
//   log key, and any key that holds a token, secret or password) are never
//   read nor written by a page: a page asking for one is answered as if it
//   did not exist.
// - The identity host and user of the cloud store say where the API key is
//   sent: a page may read them but never set them.
// Whether something runs for a page is recorded on the action itself (its
// origin); jovcore, which cannot see actions, sees it as a page scope on the
// thread: the action manager opens one from the origin of each action it
// handles, and the page bridge one around each request of a page. Nothing
// else opens one. While a page scope is open, data tags expanded give nothing
// for a secret key. Scopes nest: the innermost decides, so an action of the
// program that runs while a page's action waits (in a dialog's event loop) is
// not the page's.

#include "jovTools/text/jovString.h"

namespace jovTools {
namespace pageaccess {

// Never read nor written by a page (any group, any letter case).
bool isSecretKey(const jovString &key);
// Never written by a page: the secret keys and the identity host and user.
bool isProtectedKey(const jovString &key);

// Whether the innermost scope on this thread is a page's.
bool inPageScope();

// Opened only by the action manager (from an action's origin) and by the
// page bridge (around a page's request).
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

// False, after reporting the refusal, when a page scope is open and the key
// is secret; true otherwise.
bool pageMayRead(const jovString &key);

// One line on standard error and in the log installed here (the action log).
void reportRefusal(const jovString &line);
using RefusalLog = void (*)(const jovString &line);
void setRefusalLog(RefusalLog log);

} // namespace pageaccess
} // namespace jovTools
