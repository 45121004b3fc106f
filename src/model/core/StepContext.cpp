/*
 * Carries data into a model step and its messages back out. DataHolderSnapshot copies registry
 * texts beforehand, and StepRecord queues broadcasts, notices and a failure until replay()
 * delivers them. StepScope sets a per-thread pointer to the step's context, and readDataHolder()
 * and expandDataTags() choose by it between snapshot and registry. So refresh() has to run before
 * the step that reads the values, and replay() after it.
 */
#include "model/core/StepContext.h"

#include "model/core/EngineAlert.h"

#include "jovTools/events/Broadcaster.h"
#include "jovTools/values/jovDataHolder.h"

namespace ZylModel {

using jovTools::jovString;

namespace {
// One pointer per thread, so steps running side by side on different threads do not see each
// other's context.
thread_local StepContext *tCurrent = nullptr;
}

void DataHolderSnapshot::watch(const jovString &id, const jovString &group)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mWatched.insert(Key(group, id));
}

void DataHolderSnapshot::refresh()
{
    // The watched keys are copied first so that the registry is read without holding mMutex. Until
    // the swap below, value() keeps answering from the previous texts.
    std::set<Key> watched;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        watched = mWatched;
    }
    std::map<Key, jovString> values;
    for (const Key &key : watched)
        values[key] = jovTools::jovDataHolder::getDataHolderValue(key.second, key.first);
    std::lock_guard<std::mutex> lock(mMutex);
    mValues.swap(values);
}

bool DataHolderSnapshot::value(const jovString &id, const jovString &group, jovString &out) const
{
    // When the key was not in the last refresh, out is left as the caller set it.
    std::lock_guard<std::mutex> lock(mMutex);
    const auto it = mValues.find(Key(group, id));
    if (it == mValues.end())
        return false;
    out = it->second;
    return true;
}

void StepRecord::deferBroadcast(const std::weak_ptr<LifeToken> &token, jovTools::Broadcaster *broadcaster,
                                const jovString &event, const jovString &model)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mDeferred.push_back(Deferred{token, broadcaster, event, model});
}

void StepRecord::setFailure(const jovString &message)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mFailed = true;
    mFailure = message;
}

void StepRecord::addNotice(const jovString &message)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mNotices.push_back(message);
}

int StepRecord::pendingBroadcasts() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return int(mDeferred.size());
}

bool StepRecord::hasFailure() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mFailed;
}

int StepRecord::replay()
{
    // Everything is moved out under the lock and delivered after it is released. A listener that
    // calls deferBroadcast() or addNotice() would otherwise block on the mutex this thread already
    // holds; what it adds now waits for the next replay().
    std::vector<Deferred> deferred;
    bool failed = false;
    jovString failure;
    std::vector<jovString> notices;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        deferred.swap(mDeferred);
        notices.swap(mNotices);
        failed = mFailed;
        failure = mFailure;
        mFailed = false;
        mFailure = jovString();
    }
    int sent = 0;
    for (const Deferred &entry : deferred) {
        // Each notice looks again: a reaction to an earlier one may have
        // destroyed this broadcaster.
        const std::shared_ptr<LifeToken> alive = entry.token.lock();
        if (!alive || !alive->object)
            continue;
        entry.broadcaster->broadcast(entry.event, entry.model);
        ++sent;
    }
    for (const jovString &notice : notices)
        engineAlert("MODEL ERROR", notice);
    if (failed)
        engineAlert("Simulation error", failure);
    return sent;
}

StepContext::StepContext(VisibleModel *model, jovTools::BroadcastCollector *collector, unsigned int timestep,
                         StepRecord *record)
    : mModel(model), mCollector(collector), mTimestep(timestep), mRecord(record)
{
}

StepContext *StepContext::current()
{
    return tCurrent;
}

// Scopes may nest: the destructor puts back the context that was current before. The context must
// outlive the scope, since only its address is kept.
StepScope::StepScope(StepContext &context) : mPrevious(tCurrent)
{
    tCurrent = &context;
}

StepScope::~StepScope()
{
    tCurrent = mPrevious;
}

jovString readDataHolder(const jovString &id, const jovString &group)
{
    StepContext *context = StepContext::current();
    if (!context)
        return jovTools::jovDataHolder::getDataHolderValue(id, group);
    jovString text;
    // A context without a record, or a holder that is not in the snapshot, leaves the text empty;
    // the registry is not asked during a step.
    if (context->record())
        context->record()->snapshot().value(id, group, text);
    return text;
}

jovString expandDataTags(const jovString &text)
{
    if (!StepContext::current())
        return jovTools::jovDataHolder::replaceDataTagsWithData(text);
    // For "a$$_g::x_$$b" the tag starts at 1 and its end mark is at 8, so "g::x" is cut out, split
    // into group "g" and id "x", and the scan goes on at 11 with "b". The search runs over the
    // original bytes, so marks inside an inserted value are not expanded.
    const QByteArray &bytes = text.toByteArray();
    static const QByteArray open("$$_");
    static const QByteArray close("_$$");
    QByteArray out;
    int from = 0;
    for (;;) {
        const int start = bytes.indexOf(open, from);
        if (start < 0)
            break;
        const int end = bytes.indexOf(close, start + open.size());
        if (end < 0)
            break;
        out.append(bytes.mid(from, start - from));
        const QByteArray tag = bytes.mid(start + open.size(), end - start - open.size());
        const int separator = tag.indexOf("::");
        const jovString group = separator < 0 ? jovString() : jovString(tag.left(separator));
        const jovString id = separator < 0 ? jovString(tag) : jovString(tag.mid(separator + 2));
        out.append(readDataHolder(id, group).toByteArray());
        from = end + close.size();
    }
    out.append(bytes.mid(from));
    return jovString(out);
}

} // namespace ZylModel
