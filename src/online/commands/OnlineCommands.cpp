/*
 * Turns actions into calls on the cloud store, the web storage and the network check. A handler
 * reads its text arguments from the action, fills in defaults and answers 0, or 1 for a failure it
 * reports. The single cloud requests run to their end on the calling thread. The bulk download
 * only counts the objects there, writes the head of its log and passes stream and batch size to a
 * worker that goes on after the command has returned, so its 0 tells nothing about objects fetched
 * later.
 */
#include "online/commands/OnlineCommands.h"

#include "action/Action.h"
#include "action/ActionOrigin.h"
#include "action/ApplicationActions.h"
#include "action/Commands.h"
#include "jovTools/base/jovPrompt.h"
#include "jovTools/files/jovConsoleOutputStream.h"
#include "jovTools/files/jovPageFiles.h"
#include "jovTools/files/jovTextFile.h"
#include "jovTools/text/jovTimestamp.h"
#include "jovTools/values/jovDataHolder.h"
#include "jovTools/values/jovPageAccess.h"
#include "online/cloud/RackspaceTask.h"
#include "online/cloud/RackspaceWorker.h"
#include "online/course/Student.h"
#include "online/course/WebStorage.h"
#include "online/net/jovNetworkUtils.h"
#include "jovTools/values/jovProgramKeys.h"

#include <QFileInfo>

#include <algorithm>
#include <vector>

namespace vornik {

using jovTools::jovString;

namespace {

jovString arg(Action *action, const char *key)
{
    return action->getArgumentValue(key, true);
}

// The first argument that is given.
jovString argOr(Action *action, const char *key, const char *alias)
{
    // An empty first argument counts as not given: "container" is read only when "cloudname" has
    // no text.
    const jovString value = arg(action, key);
    return value.IsEmpty() ? arg(action, alias) : value;
}

// Objects per worker of a bulk download: 100 unless a number of workers
// above 0 is given; then the count shared out over them, at most 10 000.
int batchSize(int objectCount, const jovString &threads)
{
    bool number = false;
    const double workers = threads.IsEmpty() ? -1.0 : threads.ToDouble(&number);
    // Written as a negated >=, the test also sends NaN to the default, since every comparison with
    // NaN is false. A value such as 0.5 gets 100 as well.
    if (!number || !(workers >= 1.0))
        return 100;
    // The + 1 makes up for the division rounding down: 1000 objects for 3 workers give 334 instead
    // of 333, which would leave one object over. It also keeps the batch at 1 or more when the
    // container is empty. The upper bound on the workers keeps the conversion to an integer in
    // range, and a fraction is cut off, so 2.5 counts as 2.
    const long long each = (long long)(objectCount) / (long long)(std::min(workers, 2147483647.0)) + 1;
    // 50000 objects for 4 workers would be 12501 each; cut to 10000, they take five batches, so
    // the number of workers asked for is not a limit.
    return int(std::min<long long>(each, 10000));
}

int cloudData(Action *action)
{
    const jovString mode = arg(action, "mode");
    jovString container = argOr(action, "cloudname", "container");
    const jovString object = argOr(action, "dataid", "object");
    jovString holder = arg(action, "dataholder");
    const jovString newObject = arg(action, "newobject");
    const jovString newContainer = arg(action, "newcontainer");
    // Only the exact text "url" selects URL encoding; a missing or different value means Base64.
    const auto encoding =
        arg(action, "encoding") == "url" ? jovTools::jovCrypto::TE_URL : jovTools::jovCrypto::TE_BASE64;
    if (container.IsEmpty())
        container = "test";
    if (holder.IsEmpty())
        holder = "CloudData";

    RackspaceTask task;
    int status = 200;
    if (mode == "put") {
        status = task.putObject(container, object, arg(action, "string"), encoding);
    } else if (mode == "get") {
        // The data goes to a local first, so a failed get leaves the holder's former value in
        // place.
        jovString data;
        status = task.getObject(container, object, data, encoding);
        // What the store holds may be a page's (its puts, its web storage).
        if (jovTools::httpSuccess(status))
            jovTools::jovDataHolder::setPageTextValue(holder, data, jovString());
    } else if (mode == "delete") {
        status = task.deleteObject(container, object);
    } else if (mode == "delete_prefix") {
        std::vector<jovString> names;
        if (jovTools::httpSuccess(task.getMatchingObjects(container, arg(action, "prefix"), names)))
            status = task.deleteObjects(container, names);
    } else if (mode == "copy") {
        status = task.copyObject(container, object, newObject, newContainer);
    }
    return jovTools::httpSuccess(status) ? 0 : 1;
}

// The log of a page's download: opened (on whichever thread writes it, as
// late as the download's last worker) only as the page writes, in the room
// it had when the download began. Each refusal of the log is reported, once
// (the log is opened again for every line).
class PageLogFile : public jovTools::jovTextFile
{
public:
    PageLogFile(const jovString &path, jovTools::pagefiles::WriteRoom room)
        : jovTools::jovTextFile(path, READ_MODE), mRoom(std::move(room))
    {
    }
    bool openStream(jovTools::ReadWriteMode mode) override
    {
        // The scope has to outlive both the base class's open, which runs under it, and the loop,
        // which reads the refusals from it.
        const jovTools::pagefiles::WriteScope scope(mRoom);
        const bool opened = jovTools::jovTextFile::openStream(mode);
        for (const auto &refusal : scope.refusals()) {
            // The whole line is the key for reporting once: the same path refused for another
            // reason is a new line and is reported again.
            const jovString line = jovString("Write refused (page): ") + refusal.second + ": " + refusal.first;
            if (std::find(mReported.begin(), mReported.end(), line) != mReported.end())
                continue;
            mReported.push_back(line);
            jovTools::pageaccess::reportRefusal(line);
        }
        return opened;
    }

private:
    // A copy of its own, because the stream lives on with the workers after the command that made
    // the room has returned.
    jovTools::pagefiles::WriteRoom mRoom;
    // Kept in the object and not in openStream, so that it still holds the earlier lines when the
    // log is opened again.
    std::vector<jovString> mReported;
};

int downloadRackspaceContainer(Action *action)
{
    const jovString container = arg(action, "container");
    const jovString folder = arg(action, "dir");
    const jovString threads = arg(action, "threads");
    const jovString earliest = arg(action, "mintime");
    const jovString latest = arg(action, "maxtime");
    const jovString module = arg(action, "module");
    // The tags are replaced before the permission check below, so that the check judges the same
    // path that is opened later.
    const jovString logFile = jovTools::jovDataHolder::replaceDataTagsWithData(arg(action, "logfile"));
    if (container.IsEmpty() || folder.IsEmpty())
        return 1;
    // A page writes only where it may write files.
    if (!appactions::pageMayWrite(action, folder) || (!logFile.IsEmpty() && !appactions::pageMayWrite(action, logFile)))
        return 1;

    // The count is fetched on the calling thread before a stream or worker exists, so the early
    // return has nothing to release.
    RackspaceTask task;
    int count = 0;
    if (!jovTools::httpSuccess(task.getContainerObjectCount(container, count)))
        return 0;
    const int batch = batchSize(count, threads);

    const bool page = action->getOrigin() == ActionOrigin::Page;
    // The page's own stream class is needed only for a log file; without one, a page's download
    // reports to the console like the others.
    jovTools::jovOutputStream *stream = nullptr;
    if (!logFile.IsEmpty() && page)
        stream = new PageLogFile(logFile, appactions::pageWriteRoom());
    else if (!logFile.IsEmpty())
        stream = new jovTools::jovTextFile(logFile, 2);
    else
        stream = new jovTools::jovConsoleOutputStream();
    // These lines are written and the stream is closed before the worker starts, so this thread
    // has finished with the stream when the download begins to use it.
    stream->openStream(2);
    stream->writeString(jovString("Starting container download. ") + jovTools::jovTimestamp::currentTimestamp(true).text
                        + "\n");
    stream->writeString(jovString::stringFromInt(count) + " container objects found.  Downloading ...\n");
    stream->closeStream();
    // The log names the container's objects: a page's file (a page's own
    // log lies where pages write).
    if (!logFile.IsEmpty() && !page && QFileInfo::exists(logFile.toQString()))
        jovTools::pagefiles::notePageTextFile(logFile);

    // Not deleted here: the worker releases itself when it has finished, so the pointer must not
    // be used once it has been started.
    auto *worker = new RackspaceWorker();
    // The stream stays with the download until its last worker has ended.
    worker->configureForObjectDownload(container, module, batch, jovString(), folder, earliest, latest, stream, true);
    // Has to come after the configuration above and before the start, or the first worker would
    // run without the page's room.
    if (page)
        worker->writeAsPageIn(appactions::pageWriteRoom());
    // The list belongs to the class, not to this worker. Names left from an earlier download would
    // otherwise end up in this container's errors file and be taken for its failed objects by the
    // next download.
    RackspaceWorker::clearErrorList();
    worker->startInNewThread();
    return 0;
}

int clearWebStorage(Action *action)
{
    jovString user = arg(action, "user");
    if (user.IsEmpty())
        user = "primary_user_id";
    Student *student = Student::getStudentWithId(user);
    // One null check below covers both cases: no such student, and a student without a web storage
    // object.
    WebStorage *storage = student ? student->getWebStorageObject() : nullptr;
    if (!storage)
        return 1;
    storage->clearValues(arg(action, "module"), arg(action, "local").ToBool(nullptr),
                         arg(action, "remote").ToBool(nullptr));
    return 0;
}

int networkCheck(Action *action)
{
    const bool show = arg(action, "showalert").ToBool(nullptr);
    // The answer is not used: the command gives 0 with or without a network. The probe comes
    // before the alert, which takes its text from the program key at that point.
    jovTools::jovNetUtils()->isNetworkAvailable();
    if (show)
        jovTools::jovPrompt::alert(jovTools::programkeys::holder("LastNetworkCheck"),
                                   jovString());
    return 0;
}

} // namespace

// The handlers are local to this source, so other code reaches them through these rows. A new
// action needs its row here as well as its function.
void registerOnlineCommands()
{
    Commands::add({
        {"clouddata", &cloudData},
        {"downloadrackspacecontainer", &downloadRackspaceContainer},
        {"clearwebstorage", &clearWebStorage},
        {"networkcheck", &networkCheck},
    });
}

} // namespace vornik
