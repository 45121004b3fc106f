#pragma once
// What one model step may touch. A model steps on a pooled worker thread while
// the main thread runs views, actions and the data-holder registry, so a step
// reaches nothing process-wide: it gets one explicit context holding the
// model, its event collector, the timestep, the data-holder values the model
// asked for (a snapshot taken on the main thread before the step) and the
// record where change notices and a failure wait for the main thread.
//
// StepScope makes a context current on the stepping thread; code deep inside
// the step (a parameter being set by a rule) finds it through current().

#include "jovTools/text/jovString.h"

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

namespace jovTools {
class BroadcastCollector;
class Broadcaster;
}

namespace ZylModel {

class VisibleModel;

// Shared by an object and whoever may hold a pointer to it longer than it
// lives: the object clears it when it dies, holders keep a weak reference and
// look before they touch the object.
struct LifeToken
{
    explicit LifeToken(void *object) : object(object) {}
    void *object;
};

// Data-holder values copied on the main thread for reading during a step.
class DataHolderSnapshot
{
public:
    // The holder (group, id) is copied at every refresh. Main thread.
    void watch(const jovTools::jovString &id, const jovTools::jovString &group);
    // Copies every watched holder's text. Main thread.
    void refresh();
    // The copied text; false when the holder is not watched.
    bool value(const jovTools::jovString &id, const jovTools::jovString &group, jovTools::jovString &out) const;

private:
    using Key = std::pair<jovTools::jovString, jovTools::jovString>; // group, id
    mutable std::mutex mMutex;
    std::set<Key> mWatched;
    std::map<Key, jovTools::jovString> mValues;
};

// What a step leaves for the main thread: change notices of broadcasters used
// during the step, in order, and the message of a failed step.
class StepRecord
{
public:
    // Queues a broadcast of the broadcaster to be sent on the main thread,
    // unless the token's object has died by then.
    void deferBroadcast(const std::weak_ptr<LifeToken> &token, jovTools::Broadcaster *broadcaster,
                        const jovTools::jovString &event, const jovTools::jovString &model);
    void setFailure(const jovTools::jovString &message);
    // A problem the step went on past (a model error seen while running),
    // shown to the user after the step as a failure is.
    void addNotice(const jovTools::jovString &message);

    // Main thread: sends the queued broadcasts, then alerts the notices and a
    // failure. Answers the number of broadcasts sent.
    int replay();

    int pendingBroadcasts() const;
    bool hasFailure() const;

    DataHolderSnapshot &snapshot() { return mSnapshot; }

private:
    struct Deferred
    {
        std::weak_ptr<LifeToken> token;
        jovTools::Broadcaster *broadcaster;
        jovTools::jovString event;
        jovTools::jovString model;
    };
    mutable std::mutex mMutex;
    std::vector<Deferred> mDeferred;
    jovTools::jovString mFailure;
    bool mFailed = false;
    std::vector<jovTools::jovString> mNotices;
    DataHolderSnapshot mSnapshot;
};

class StepContext
{
public:
    StepContext(VisibleModel *model, jovTools::BroadcastCollector *collector, unsigned int timestep,
                StepRecord *record);

    VisibleModel *model() const { return mModel; }
    jovTools::BroadcastCollector *collector() const { return mCollector; }
    unsigned int timestep() const { return mTimestep; }
    StepRecord *record() const { return mRecord; }

    // The context of the step running on this thread; null outside a step.
    static StepContext *current();

private:
    friend class StepScope;
    VisibleModel *mModel;
    jovTools::BroadcastCollector *mCollector;
    unsigned int mTimestep;
    StepRecord *mRecord;
};

// Makes a context current on this thread for its lifetime.
class StepScope
{
public:
    explicit StepScope(StepContext &context);
    ~StepScope();
    StepScope(const StepScope &) = delete;
    StepScope &operator=(const StepScope &) = delete;

private:
    StepContext *mPrevious;
};

// A data holder's text. Inside a step it comes from the model's snapshot
// (empty when the model did not watch it); outside, from the registry.
jovTools::jovString readDataHolder(const jovTools::jovString &id, const jovTools::jovString &group);
// Replaces data-holder tags ("$$_" group "::" id "_$$"). Outside a step this is
// the registry's own expansion; inside a step each tag reads the snapshot and
// tags are not nested.
jovTools::jovString expandDataTags(const jovTools::jovString &text);

} // namespace ZylModel
