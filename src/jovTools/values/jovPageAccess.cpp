#include "jovTools/values/jovPageAccess.h"

#include <cstdio>

namespace jovTools {
namespace pageaccess {

namespace {

thread_local bool tInPageScope = false;
RefusalLog sRefusalLog = nullptr;

const char *const kSecretKeys[] = {"cloud.identity.key", "course.data.secret", "restservice.log.key"};
const char *const kIdentityKeys[] = {"cloud.identity.host", "cloud.identity.user"};
// Parts of a key's name that mark it as holding a credential.
const char *const kSecretWords[] = {"token", "secret", "password"};

jovString normalised(const jovString &key)
{
    jovString lower = key.ToLower();
    lower.TrimSurroundingWhitespace();
    return lower;
}

// The key itself, or the key with a property extension (".<suffix>").
bool namesKey(const jovString &lower, const char *name)
{
    return lower == name || lower.StartsWith(jovString(name) + ".");
}

} // namespace

bool isSecretKey(const jovString &key)
{
    const jovString lower = normalised(key);
    if (lower.IsEmpty())
        return false;
    for (const char *name : kSecretKeys) {
        if (namesKey(lower, name))
            return true;
    }
    for (const char *word : kSecretWords) {
        if (lower.Contains(word))
            return true;
    }
    return false;
}

bool isProtectedKey(const jovString &key)
{
    if (isSecretKey(key))
        return true;
    const jovString lower = normalised(key);
    for (const char *name : kIdentityKeys) {
        if (namesKey(lower, name))
            return true;
    }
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

bool pageMayRead(const jovString &key)
{
    if (!inPageScope() || !isSecretKey(key))
        return true;
    reportRefusal(jovString("Page read refused: ") + key + ": a page may not read secret settings");
    return false;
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
