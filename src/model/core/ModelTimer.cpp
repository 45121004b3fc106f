/*
 * Decides at which timesteps a timed rule runs, through four kinds of timer that differ in how
 * checkTimer compares the step with their int parameters. The base constructor runs first, so each
 * kind can declare its parameters from its member initialisers while the base keeps them for
 * deletion. registerModelTimers fills the kind table, and createTimer builds from it by name, so
 * registration has to come first. Only the loosely periodic kind remembers anything between steps.
 * It draws its lags through one function pointer shared by all timers.
 */
#include "model/core/ModelTimer.h"

#include "model/core/EngineAlert.h"
#include "model/core/ZylModelException.h"
#include "model/param/ScalarParameters.h"

#include "jovTools/calc/jovRandom.h"
#include "jovTools/xml/jovXMLElement.h"

#include <algorithm>

namespace ZylModel {

using jovTools::jovString;

namespace {

unsigned int programLagDraw(unsigned int n)
{
    return jovRandom::randomInt(n);
}

// Never null, because setLagDraw swaps null for the default, so drawLag calls it unchecked.
ModelTimer::LagDraw sLagDraw = &programLagDraw;

// A timestep setting read as unsigned; a negative value (never within the
// declared bounds, but a linked push may bring one) counts as 0.
std::uint32_t stepValue(const IntParameter *parameter)
{
    const int value = parameter->getInt();
    return value < 0 ? 0u : std::uint32_t(value);
}

} // namespace

ModelTimer::ModelTimer(const jovString &timerName, const jovString &nickname, VisibleModel *model)
    : ParameterOwnerImp(nickname, model), mTimerName(timerName)
{
}

ModelTimer::~ModelTimer()
{
    for (IntParameter *parameter : mOwned)
        delete parameter;
}

bool ModelTimer::checkTimer(unsigned int)
{
    throw ZylModelException("Illegal call of base class method");
}

// Throws when no parameter could be declared. A throw from a kind's initialisers still runs the
// finished base's destructor, which deletes the parameters already in mOwned.
IntParameter *ModelTimer::addTimerParameter(const jovString &name, int defaultValue)
{
    IntParameter *parameter = addIntParameter(name, true, 0, 32767, defaultValue);
    if (!parameter)
        throw ZylModelException("Error creating model element");
    mOwned.push_back(parameter);
    return parameter;
}

jovTools::jovXMLElement *ModelTimer::makeXMLRepresentation()
{
    auto *element = new jovTools::jovXMLElement("Timer");
    if (!mTimerName.IsEmpty())
        element->addElement(new jovTools::jovXMLElement("TimerName", mTimerName));
    if (!getNickname().IsEmpty())
        element->addElement(new jovTools::jovXMLElement("Nickname", getNickname()));
    addParameterXMLElements(element);
    return element;
}

// A local static is built on first use, so registration does not depend on the initialisation
// order of other globals.
ModelTimer::KindTable &ModelTimer::kinds()
{
    static KindTable table;
    return table;
}

ModelTimer *ModelTimer::createTimer(const jovString &name, const jovString &nickname, VisibleModel *model)
{
    if (ModelTimer *timer = kinds().make(name, nickname, model))
        return timer;
    engineAlert("Timer '" + name + "' is not known.", jovString());
    return nullptr;
}

void ModelTimer::setLagDraw(LagDraw draw)
{
    sLagDraw = draw ? draw : &programLagDraw;
}

// n must be at least 1; both callers ensure this by drawing only when hi > lo.
unsigned int ModelTimer::drawLag(unsigned int n)
{
    return sLagDraw(n);
}

// ---- the kinds ----

FixedTimestepTimer::FixedTimestepTimer(const jovString &nickname, VisibleModel *model)
    : ModelTimer(kindName(), nickname, model), mTimestep(addTimerParameter("Timestep", 0))
{
}

bool FixedTimestepTimer::checkTimer(unsigned int timestep)
{
    return timestep == stepValue(mTimestep);
}

PeriodicTimer::PeriodicTimer(const jovString &nickname, VisibleModel *model)
    : ModelTimer(kindName(), nickname, model),
      mPeriod(addTimerParameter("Timestep period", 1)),
      mFirst(addTimerParameter("First timestep", 0))
{
}

// The early return keeps a zero period out of the remainder and stops timestep - first from
// wrapping below zero. With first 3 and period 5 it fires at 3, 8 and 13: (8 - 3) % 5 is 0.
bool PeriodicTimer::checkTimer(unsigned int timestep)
{
    const int period = mPeriod->getInt();
    const std::uint32_t first = stepValue(mFirst);
    if (period < 1 || timestep < first)
        return false;
    return (timestep - first) % std::uint32_t(period) == 0;
}

BlockTimer::BlockTimer(const jovString &nickname, VisibleModel *model)
    : ModelTimer(kindName(), nickname, model),
      mFirst(addTimerParameter("First timestep", 0)),
      mLast(addTimerParameter("Last timestep", 0))
{
}

// Equal bounds fire once; a first step above the last never fires.
bool BlockTimer::checkTimer(unsigned int timestep)
{
    return stepValue(mFirst) <= timestep && timestep <= stepValue(mLast);
}

LoosePeriodicTimer::LoosePeriodicTimer(const jovString &nickname, VisibleModel *model)
    : ModelTimer(kindName(), nickname, model),
      mMinLag(addTimerParameter("Minimum timestep lag", 1)),
      mMaxLag(addTimerParameter("Maximum timestep lag", 10)),
      mFirst(addTimerParameter("First timestep", 0))
{
}

// Has to run before a new run starts at step 0, since checkTimer sets only mNext there and would
// measure the gap from the old run's mLast.
void LoosePeriodicTimer::resetRule()
{
    mLast = UINT32_MAX;
    mNext = UINT32_MAX;
}

bool LoosePeriodicTimer::checkTimer(unsigned int timestep)
{
    const std::uint32_t lo = std::max<std::uint32_t>(1u, stepValue(mMinLag));
    const std::uint32_t hi = std::max<std::uint32_t>(1u, stepValue(mMaxLag));
    const std::uint32_t t = timestep;
    if (t == 0)
        mNext = stepValue(mFirst);
    // With mLast at all bits set the subtraction wraps, so a first timestep of 3 gives a gap of 4,
    // as if the last firing were at step -1.
    const std::uint32_t gap = mNext - mLast;
    // Lags edited during a run make the pending step stale, so it is drawn again from the last
    // firing. With last 20, next 28 and lags now 1 and 5, the gap of 8 is too long and next
    // becomes 21 to 24.
    if (gap < lo || gap > hi) {
        mNext = mLast + lo;
        if (hi > lo)
            mNext += drawLag(hi - lo);
        // A redrawn step already past would never equal t, so it is moved to the current step and
        // fires now.
        if (mNext < t)
            mNext = t;
    }
    if (t != mNext)
        return false;
    mLast = t;
    // Lags 1 and 10 after firing at step 0 give 1 + (0 to 8), so the next firing is at 1 to 9.
    mNext = t + lo;
    if (hi > lo)
        mNext += drawLag(hi - lo);
    return true;
}

void registerModelTimers()
{
    // Each key is the same kindName the constructor stores as the timer name, so a name written to
    // XML finds its kind again in createTimer.
    ModelTimer::KindTable &table = ModelTimer::kinds();
    table.add(FixedTimestepTimer::kindName(),
              [](const jovString &nickname, VisibleModel *model) -> ModelTimer * {
                  return new FixedTimestepTimer(nickname, model);
              });
    table.add(PeriodicTimer::kindName(), [](const jovString &nickname, VisibleModel *model) -> ModelTimer * {
        return new PeriodicTimer(nickname, model);
    });
    table.add(BlockTimer::kindName(), [](const jovString &nickname, VisibleModel *model) -> ModelTimer * {
        return new BlockTimer(nickname, model);
    });
    table.add(LoosePeriodicTimer::kindName(), [](const jovString &nickname, VisibleModel *model) -> ModelTimer * {
        return new LoosePeriodicTimer(nickname, model);
    });
}

} // namespace ZylModel
