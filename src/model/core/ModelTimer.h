#pragma once
// Timers of rules. A rule that carries a timer asks it checkTimer with the
// current timestep before it runs and runs only when the answer is true; a rule
// without a timer runs every step. A timer's settings are int parameters, so
// they are read, written, linked and edited with the rule's own.
//
// checkTimer is asked every step by every timed rule: it reads the parameters'
// cached values and never allocates.

#include "model/core/Factory.h"
#include "model/param/ParameterOwnerImp.h"

#include "jovTools/spatial/jovXMLSaver.h"

#include <cstdint>

namespace ZylModel {

class IntParameter;
class VisibleModel;

class ModelTimer : public ParameterOwnerImp, public jovTools::jovXMLSaver
{
public:
    // Kinds by timer name: (nickname, model) -> a new timer with its
    // parameters declared.
    using KindTable = Factory<ModelTimer, const jovTools::jovString &, VisibleModel *>;
    // Whole number in 0 .. n - 1; the program's generator unless a test
    // scripts it.
    using LagDraw = unsigned int (*)(unsigned int n);

    // The timer name is the kind's name; the nickname names the timer's
    // parameters to the user.
    ModelTimer(const jovTools::jovString &timerName, const jovTools::jovString &nickname, VisibleModel *model);
    ~ModelTimer() override;

    const jovTools::jovString &getTimerName() const { return mTimerName; }
    const jovTools::jovString &getNickname() const { return getName(); }

    // Whether the owning rule runs at this timestep. Throws "Illegal call of
    // base class method" on the plain base.
    virtual bool checkTimer(unsigned int timestep);
    // Forgets what a timer remembers between steps; the owning rule calls it
    // from its own reset.
    virtual void resetRule() {}

    // A new "Timer" element: "TimerName", "Nickname" when there is one, and a
    // "Parameter" element per parameter.
    jovTools::jovXMLElement *makeXMLRepresentation() override;

    static KindTable &kinds();
    // A timer of the kind named (exact name); for any other name the alert
    // "Timer '<name>' is not known." and null. The caller owns the timer.
    static ModelTimer *createTimer(const jovTools::jovString &name, const jovTools::jovString &nickname,
                                   VisibleModel *model);

    // Null restores the program's generator.
    static void setLagDraw(LagDraw draw);

protected:
    static unsigned int drawLag(unsigned int n);
    // Declares an int parameter bounded to 0 .. 32767 that the timer deletes
    // with itself.
    IntParameter *addTimerParameter(const jovTools::jovString &name, int defaultValue);

private:
    jovTools::jovString mTimerName;
    std::vector<IntParameter *> mOwned;
};

// Fires at one timestep.
class FixedTimestepTimer : public ModelTimer
{
public:
    static const char *kindName() { return "Fixed Timestep"; }
    FixedTimestepTimer(const jovTools::jovString &nickname, VisibleModel *model);
    bool checkTimer(unsigned int timestep) override;

private:
    IntParameter *mTimestep;
};

// Fires at the first timestep and every period after it. A period below 1
// gives no defined period: the timer never fires.
class PeriodicTimer : public ModelTimer
{
public:
    static const char *kindName() { return "Periodic"; }
    PeriodicTimer(const jovTools::jovString &nickname, VisibleModel *model);
    bool checkTimer(unsigned int timestep) override;

private:
    IntParameter *mPeriod;
    IntParameter *mFirst;
};

// Fires at every timestep from the first to the last, both included.
class BlockTimer : public ModelTimer
{
public:
    static const char *kindName() { return "Timestep Block"; }
    BlockTimer(const jovTools::jovString &nickname, VisibleModel *model);
    bool checkTimer(unsigned int timestep) override;

private:
    IntParameter *mFirst;
    IntParameter *mLast;
};

// Fires at irregular intervals drawn between the minimum lag and one below the
// maximum lag (exactly the minimum when the maximum is not above it). Lags
// below 1 count as 1, so a timer never schedules itself at the step at which it
// has just fired.
class LoosePeriodicTimer : public ModelTimer
{
public:
    static const char *kindName() { return "Loosely Periodic"; }
    LoosePeriodicTimer(const jovTools::jovString &nickname, VisibleModel *model);
    bool checkTimer(unsigned int timestep) override;
    void resetRule() override;

private:
    IntParameter *mMinLag;
    IntParameter *mMaxLag;
    IntParameter *mFirst;
    // Timesteps in 32-bit unsigned arithmetic; "none" is all bits set.
    std::uint32_t mLast = UINT32_MAX;
    std::uint32_t mNext = UINT32_MAX;
};

// Fills the table of timer kinds; called once from registerEngine().
void registerModelTimers();

} // namespace ZylModel
