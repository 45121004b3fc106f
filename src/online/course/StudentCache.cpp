// A student's REST cache, its saved calls (".rca" files) and its REST log.
#include "online/course/Student.h"

#include "app/runtime/VornikApp.h"
#include "jovTools/files/jovFileUtils.h"
#include "jovTools/files/jovTextFile.h"
#include "jovTools/xml/jovXMLElement.h"
#include "online/course/CourseInternals.h"
#include "online/course/Logger.h"
#include "online/course/RestCall.h"
#include "jovTools/values/jovProgramKeys.h"

#include <QJsonArray>
#include <QRegularExpression>

#include <memory>

namespace vornik {

using jovTools::jovFileUtils;
using jovTools::jovString;

// ---------------------------------------------------------------------------
// the cache

bool Student::cacheRestCall(RestCall *call)
{
    if (!call)
        return false;
    // A failed put or post is kept so that it can be listed and sent again, a successful get only
    // if its parameters set cacheResponse. A put ending in 500 is kept; a get ending in 200
    // without the flag is not. An answer that came from the cache is never stored again.
    const jovString verb = call->verb.ToLower();
    const bool failedWrite = (verb == "put" || verb == "post") && !call->success();
    const bool goodRead = verb == "get" && call->success() && coursedetail::paramFlag(call->params, "cacheResponse");
    if (call->source == "cache" || name.IsEmpty() || !(failedWrite || goodRead))
        return false;
    // True tells completeCall that the cache now owns the call and must not be followed by a
    // delete. That holds even when the file could not be written, so the result of the save is not
    // passed on.
    addToRestCache(call, true);
    return true;
}

// Takes ownership of the call. A get replaces a successful get of the same path whatever its id;
// other verbs replace only the entry with their own id, so two failed puts to one path are both
// kept.
bool Student::addToRestCache(RestCall *call, bool save)
{
    if (!call)
        return false;
    RestCall *superseded = nullptr;
    if (call->verb == "get") {
        superseded = getCachedCallWithVerbAndPath(call, true);
    } else {
        auto it = restCache.find(call->id);
        superseded = it == restCache.end() ? nullptr : it->second;
    }
    // The very same object is already stored; going on would delete it and then put the dangling
    // pointer back into the map.
    if (superseded == call)
        return true;
    if (superseded) {
        // The key is read from the object itself, so the entry has to go before the object does.
        restCache.erase(superseded->id);
        delete superseded;
    }
    // Another call under the same id (two saved files of one call) gives way too.
    auto same = restCache.find(call->id);
    // A get was matched by path above, so its id can still belong to another entry. Overwriting
    // that entry below without this step would leak the call it holds.
    if (same != restCache.end() && same->second != call) {
        delete same->second;
        restCache.erase(same);
    }
    restCache[call->id] = call;
    // False means only that the file was not written: the call is in the cache by then, and the
    // caller must not delete it.
    return save ? saveRestCall(call) : true;
}

// Compares path and verb exactly. The returned call still belongs to the cache and is gone once
// addToRestCache replaces it, so callers copy what they need.
RestCall *Student::getCachedCallWithVerbAndPath(RestCall *call, bool successOnly) const
{
    if (!call)
        return nullptr;
    for (const auto &entry : restCache) {
        RestCall *cached = entry.second;
        if (cached->path == call->path && cached->verb == call->verb && (!successOnly || cached->success()))
            return cached;
    }
    return nullptr;
}

// An empty filter lets everything pass, and the filters given must all match.
bool Student::filterRestCall(const RestCall *call, const jovString &verbFilter, const jovString &pathFilter,
                             const jovString &statusFilter)
{
    if (!call)
        return false;
    if (!verbFilter.IsEmpty() && call->verb.ToLower() != verbFilter.ToLower())
        return false;
    if (!pathFilter.IsEmpty()) {
        // The pattern may match anywhere in the path: "users" finds "/restservices/users/5". An
        // invalid pattern matches no call, rather than being ignored.
        const QRegularExpression pattern(pathFilter.toQString());
        if (!pattern.isValid() || !pattern.match(call->path.toQString()).hasMatch())
            return false;
    }
    if (statusFilter.IsEmpty() || statusFilter == "any")
        return true;
    // A status filter other than "any", "success" or "failed" equals neither word here and so
    // selects nothing.
    return statusFilter == (call->success() ? "success" : "failed");
}

// The pointers are borrowed from the cache and hold only until it next changes.
std::vector<RestCall *> Student::getRestCalls(const jovString &verbFilter, const jovString &pathFilter,
                                              const jovString &statusFilter) const
{
    std::vector<RestCall *> calls;
    for (const auto &entry : restCache) {
        if (filterRestCall(entry.second, verbFilter, pathFilter, statusFilter))
            calls.push_back(entry.second);
    }
    return calls;
}

QJsonArray Student::failedRestCallsListing(const jovString &verbFilter, const jovString &pathFilter) const
{
    QJsonArray listing;
    for (const RestCall *call : getRestCalls(verbFilter, pathFilter, "failed"))
        listing.append(call->toListingEntry());
    return listing;
}

bool Student::deleteFromRestCache(const jovString &id)
{
    auto it = restCache.find(id);
    if (it == restCache.end())
        return false;
    RestCall *call = it->second;
    // The file's name is built from the call's fields, so it is worked out before the call is
    // deleted. Passing false keeps a mere removal from creating the save folder.
    const jovString path = getRestCallSavePath(call, false);
    if (!path.IsEmpty())
        jovFileUtils::remove(path);
    restCache.erase(it);
    delete call;
    return true;
}

// Moves the call out of the cache and hands it to makeRestCall. True means that the id was found,
// not that the server accepted the call.
bool Student::resubmitRestCall(const jovString &id, const jovString &callbackId, const QJsonObject &arguments,
                               CoursePage *page)
{
    auto it = restCache.find(id);
    if (it == restCache.end())
        return false;
    RestCall *call = it->second;
    // The entry goes first, since the call may be deleted when it completes, which would leave the
    // map with a dangling pointer.
    restCache.erase(it);
    // The file name contains the old status, which the new attempt can change, so the file must be
    // found and removed before sending.
    const jovString path = getRestCallSavePath(call, false);
    if (!path.IsEmpty())
        jovFileUtils::remove(path);
    call->callback = callbackId;
    call->params = arguments.toVariantMap();
    if (page)
        call->setBridge(page);
    makeRestCall(call);
    return true;
}

// ---------------------------------------------------------------------------
// saved calls

jovString Student::getDefaultRestSaveFolder(bool create) const
{
    // An empty result means there is no usable folder: no save directory, or a missing folder that
    // was not to be created or could not be. Callers then skip saving, loading or logging.
    const jovString saveDir = VornikApp::getSaveDir();
    if (saveDir.IsEmpty())
        return jovString();
    const jovString folder = saveDir + "/" + coursedetail::safeFileName(userId) + "/rest";
    if (jovFileUtils::isDir(folder))
        return folder;
    if (create && jovFileUtils::createDir(folder))
        return folder;
    return jovString();
}

jovString Student::getRestCallSavePath(RestCall *call, bool create) const
{
    if (!call)
        return jovString();
    const jovString folder = getDefaultRestSaveFolder(create);
    if (folder.IsEmpty())
        return jovString();
    // The status is part of the name, so a call whose status changes gets another file. A put with
    // status 500 and id "a1" ends in "_put_500_a1.rca", a get with status 200 in "_get_200.rca";
    // without the id, repeated reads of one path share a file.
    jovString fileName = call->path.Sub(1) + "_" + call->verb + "_" + jovString::stringFromInt(call->status);
    if (call->verb != "get")
        fileName += jovString("_") + call->id;
    // Slashes become dashes so that the call's path makes one file name instead of subfolders.
    fileName.Replace('/', '-');
    return folder + "/" + fileName + ".rca";
}

bool Student::saveRestCall(RestCall *call)
{
    // Calls of a student who is not the primary one stay in memory only.
    if (!call || getPrimaryStudent() != this)
        return false;
    jovString path = getRestCallSavePath(call, true);
    if (path.IsEmpty())
        return false;
    jovString text = call->toXmlString(true);
    // loadRestCalls reads with the same createCipher(userId) key, so both places must change
    // together.
    return jovTools::jovTextFile::writePrivateTextToFile(path, text, true, createCipher(userId));
}

bool Student::loadRestCalls(CoursePage *bridge, const jovString &folder)
{
    const jovString from = folder.IsEmpty() ? getDefaultRestSaveFolder(false) : folder;
    if (from.IsEmpty())
        return false;
    const jovString key = createCipher(userId);
    int loaded = 0;
    for (const jovString &fileName : jovFileUtils::getDirContents(from, false, true, ".rca")) {
        jovString path = from + "/" + fileName;
        jovString text;
        // A file that cannot be read with this key, or whose text has no RestCall element, is
        // skipped and the rest are still loaded.
        if (!jovTools::jovTextFile::readTextFromFile(path, &text, key) || !text.Contains("<RestCall>"))
            continue;
        RestCall *call = RestCall::fromXml(text, bridge);
        if (!call)
            continue;
        // Passes false because the call came from a file and need not be written again.
        addToRestCache(call, false);
        // Counts files, not entries: two files of one call count twice though one entry remains.
        ++loaded;
    }
    return loaded > 0;
}

// ---------------------------------------------------------------------------
// the REST log

void Student::initRestLog()
{
    delete restLog;
    // Without a folder the pointer stays null, which turns appendToRestLog into a no-op.
    restLog = nullptr;
    const jovString folder = getDefaultRestSaveFolder(true);
    if (folder.IsEmpty())
        return;
    restLog = new Logger(folder + "/logs", "_REST_LOG");
    const int lifespan = jovTools::programkeys::whole("restservice.log.lifespan.days");
    // The limit handed over lies the configured number of days back: with 30, it is this moment 30
    // days ago.
    restLog->clearLogs(QDateTime::currentDateTime().addDays(-lifespan));
}

void Student::appendToRestLog(RestCall *call, const jovString &event)
{
    if (!call || !restLog)
        return;
    // Events may carry details after a colon; only the part before it is looked up in the
    // configured text. That lookup is a substring test, so the names can be listed with any
    // separator.
    const jovString eventName = event.BeforeFirst(':', false).ToLower();
    const jovString wanted = jovTools::programkeys::text("restservice.log.events").ToLower();
    if (wanted.IsEmpty() || eventName.IsEmpty() || !(wanted == "all" || wanted.Contains(eventName)))
        return;
    if (getDefaultRestSaveFolder(true).IsEmpty())
        return;
    // Responses are logged only for "all" or when the key also names INCLUDE_BODY.
    const bool withResponse = wanted == "all" || wanted.Contains(jovString(RestLogEvents::INCLUDE_BODY).ToLower());
    std::unique_ptr<jovTools::jovXMLElement> element(call->toXml(withResponse));
    element->insertElementAt(new jovTools::jovXMLElement("LogEvent", event), nullptr, true);
    restLog->log(jovString("\n") + element->toJovString(false));
}

} // namespace vornik
