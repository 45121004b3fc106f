#pragma once
// What one reset of a rule reaches: a flat list of getters, each reset
// through InfoGetter::resetGetter when always is set (getters defined inside
// a comparison) or else through InfoGetter::resetIfHolding.

#include <vector>

namespace ZylModel {

class InfoGetter;

struct GetterReset
{
    InfoGetter *getter = nullptr;
    bool always = false;
};

// In the order the reset reaches the getters.
using GetterResetPlan = std::vector<GetterReset>;

// The getters of one reset plan that took an answer since the plan last ran
// through the log, so that a reset reaches those alone instead of asking
// every getter of the plan whether it holds one. It serves a plan whose
// entries are all reset only when holding and whose getters all keep track
// of holding: such a reset changes a getter that holds nothing in no way, and
// a getter's reset touches its own answer alone, so resetting the getters
// that hold an answer, in any order, leaves every getter as the plan's walk
// leaves it.
//
// The plan's getters are bound to the log (bind); a getter is bound to one
// log at most. A bound getter enters the log when it starts to hold an
// answer (InfoGetter::startHolding), or at once when it is bound holding one,
// and stays in it until the log runs, entered once in each run of the log;
// so every bound getter that holds an answer is in the log. An entry whose
// getter was reset otherwise since is passed over by its resetIfHolding. A
// getter deleted while bound leaves the log; a log that goes unbinds its
// getters. The getters that keep track of holding reset nothing but their
// own answer, so a run enters none; whatever a reset did, a log holds at
// most one entry per bound getter.
class HoldingLog
{
public:
    HoldingLog() = default;
    HoldingLog(const HoldingLog &) = delete;
    HoldingLog &operator=(const HoldingLog &) = delete;
    ~HoldingLog() { release(); }

    // Binds the plan's getters, those holding an answer entered at once;
    // false, with nothing bound, when an entry is reset always, a getter does
    // not keep track of holding or is bound to another log. Anything bound
    // before is released first.
    bool bind(const GetterResetPlan &plan);
    // Unbinds every getter bound and empties the log.
    void release();
    bool isBound() const { return !mBound.empty(); }
    // resetIfHolding of each getter in the log, in the order they entered;
    // the log is empty after (defined in InfoGetter.h).
    inline void resetHolding();

private:
    friend class InfoGetter;

    // A bound getter that goes.
    void forget(InfoGetter *getter);

    std::vector<InfoGetter *> mBound;
    // The entries, from the start of the room (one place per bound getter)
    // up to mEnd.
    std::vector<InfoGetter *> mRoom;
    InfoGetter **mEnd = nullptr;
    // Counts the runs; a getter entered in the current one holds its number
    // (InfoGetter::mEnteredRun). Never wraps in practice (64 bits).
    unsigned long long mRun = 1;
};

} // namespace ZylModel
