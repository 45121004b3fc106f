#include "jovTools/values/jovPageAccess.h"

#include <cstdio>
#include <mutex>
#include <utility>
#include <vector>

namespace jovTools {
namespace pageaccess {

namespace {

thread_local bool tInPageScope = false;
RefusalLog sRefusalLog = nullptr;

struct KeyList
{
    std::mutex lock;
    // Lower-case names with their kind.
    std::vector<std::pair<jovString, PageKey>> keys;
};

KeyList &keyList()
{
    // Never destroyed: pages may still ask while the program ends. It starts
    // with the keys this library owns: the property lookup takes the course,
    // update and cache servers from the entry of the server list that
    // "server.id" selects (jovProperty).
    static KeyList *list = [] {
        auto *made = new KeyList();
        for (const char *name :
             {"server.environment.list", "server.id", "rest.server", "runtime.update.url", "cache.container"})
            made->keys.emplace_back(jovString(name), PageKey::ReadOnly);
        return made;
    }();
    return *list;
}

jovString normalised(const jovString &key)
{
    jovString lower = key.ToLower();
    lower.TrimSurroundingWhitespace();
    return lower;
}

// The key itself, or the key with a property extension (".<suffix>").
bool namesKey(const jovString &lower, const jovString &name)
{
    return lower == name || lower.StartsWith(name + ".");
}

// Whether the key is listed: as secret, or (`secretOnly` false) of any kind.
bool listed(const jovString &key, bool secretOnly)
{
    const jovString lower = normalised(key);
    if (lower.IsEmpty())
        return false;
    KeyList &list = keyList();
    const std::lock_guard<std::mutex> hold(list.lock);
    for (const auto &entry : list.keys) {
        if ((!secretOnly || entry.second == PageKey::Secret) && namesKey(lower, entry.first))
            return true;
    }
    return false;
}

} // namespace

void addPageKeys(PageKey kind, std::initializer_list<const char *> names)
{
    KeyList &list = keyList();
    const std::lock_guard<std::mutex> hold(list.lock);
    for (const char *name : names) {
        const jovString lower = normalised(jovString(name));
        bool known = false;
        for (auto &entry : list.keys) {
            if (entry.first == lower) {
                known = true;
                if (kind == PageKey::Secret)
                    entry.second = kind;
            }
        }
        if (!known && !lower.IsEmpty())
            list.keys.emplace_back(lower, kind);
    }
}

bool isSecretKey(const jovString &key)
{
    return listed(key, true);
}

bool isProtectedKey(const jovString &key)
{
    return listed(key, false);
}

bool pageMayReadKey(const jovString &key)
{
    if (!inPageScope() || !isSecretKey(key))
        return true;
    reportRefusal(jovString("Page read refused: ") + key + ": a page may not read secret settings");
    return false;
}

bool pageMayWriteKey(const jovString &key)
{
    if (!inPageScope() || !isProtectedKey(key))
        return true;
    reportRefusal(jovString("Page write refused: ") + key
                  + ": a page may not set secret settings, nor the program's servers, sign-ins and folders");
    return false;
}

bool inPageScope()
{
    return tInPageScope;
}

PageScope::PageScope(bool page) : mOuter(tInPageScope)
{
    tInPageScope = page;
}

PageScope::~PageScope()
{
    tInPageScope = mOuter;
}

void reportRefusal(const jovString &line)
{
    std::fprintf(stderr, "%s\n", line.toCString());
    std::fflush(stderr);
    if (sRefusalLog)
        sRefusalLog(line);
}

void setRefusalLog(RefusalLog log)
{
    sRefusalLog = log;
}

} // namespace pageaccess
} // namespace jovTools
