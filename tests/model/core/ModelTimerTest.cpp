// Timers of rules: which timesteps each kind fires at, the loose kind's draws
// and reset, making timers by name and writing them.
#include "model/core/EngineAlert.h"
#include "model/core/EngineRegistration.h"
#include "model/core/ModelTimer.h"
#include "model/core/ZylModelException.h"
#include "model/param/ScalarParameters.h"

#include "jovTools/xml/jovXMLElement.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <vector>

namespace model_timer_test {

using namespace ZylModel;
using jovTools::jovString;

namespace {

// Titles alone are kept, since the alert for an unknown timer carries its whole text in the title.
std::vector<jovString> gAlerts;
void recordAlert(const jovString &title, const jovString &) { gAlerts.push_back(title); }

// Scripted lag draws: each call takes the next scripted value (modulo n) and
// records n.
std::deque<unsigned int> gScript;
std::vector<unsigned int> gDrawBounds;
// Stands in for the random draw, so that intervals are known in advance. Once the script is used
// up it gives 0, and a bound of 0 gives 0 instead of a division by zero.
unsigned int scriptedDraw(unsigned int n)
{
    gDrawBounds.push_back(n);
    unsigned int value = 0;
    if (!gScript.empty()) {
        value = gScript.front();
        gScript.pop_front();
    }
    return n ? value % n : 0;
}

class TimerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        registerEngine();
        gAlerts.clear();
        gScript.clear();
        gDrawBounds.clear();
        setEngineAlertHandler(&recordAlert);
        // The draw function is shared by all timers, so it is put in place before a test makes one
        // and taken out again in TearDown.
        ModelTimer::setLagDraw(&scriptedDraw);
    }
    void TearDown() override
    {
        setEngineAlertHandler(nullptr);
        ModelTimer::setLagDraw(nullptr);
    }

    // Makes a timer and sets its parameters before it is first asked to fire. Failures are
    // reported with EXPECT and explicit null checks because ASSERT can only be used in functions
    // returning void.
    static std::unique_ptr<ModelTimer> make(const char *kind, std::vector<std::pair<const char *, int>> settings)
    {
        std::unique_ptr<ModelTimer> timer(ModelTimer::createTimer(kind, "t", nullptr));
        EXPECT_TRUE(timer) << kind;
        if (timer) {
            for (const auto &setting : settings) {
                // An unknown parameter name or one of another type gives null here, so a typing
                // error in a table shows as a failed test naming the setting.
                auto *parameter = dynamic_cast<IntParameter *>(timer->getParameter(setting.first));
                EXPECT_TRUE(parameter) << setting.first;
                if (parameter)
                    parameter->setInt(setting.second);
            }
        }
        return timer;
    }

    // Asks about every timestep once, upwards from 0. The loose timer keeps its next firing
    // between calls, so a second pass over the same timer would need resetRule first.
    static std::vector<unsigned int> firings(ModelTimer &timer, unsigned int steps)
    {
        std::vector<unsigned int> fired;
        for (unsigned int t = 0; t < steps; ++t) {
            if (timer.checkTimer(t))
                fired.push_back(t);
        }
        return fired;
    }
};

TEST_F(TimerTest, EachKindFiresAtItsTimesteps)
{
    using Steps = std::vector<unsigned int>;
    struct Case
    {
        const char *kind;
        std::vector<std::pair<const char *, int>> settings;
        Steps expected;
    };
    // Expected steps lie within 0 to 11, as 12 are asked for. A period of 3 from step 2 gives 2,
    // 5, 8 and 11. A block includes both its ends, so 5 to 5 fires once and 5 to 4 not at all.
    // With both lags at 4 the loose timer starts at -1 + 4 = 3, the same steps as with a first
    // timestep of 3.
    const std::vector<Case> cases = {
        {"Fixed Timestep", {}, {0}},
        {"Fixed Timestep", {{"Timestep", 7}}, {7}},
        {"Periodic", {}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
        {"Periodic", {{"Timestep period", 3}, {"First timestep", 2}}, {2, 5, 8, 11}},
        // A period of 0 has no defined period: it never fires (and never
        // divides by zero).
        {"Periodic", {{"Timestep period", 0}, {"First timestep", 2}}, {}},
        {"Timestep Block", {{"First timestep", 5}, {"Last timestep", 5}}, {5}},
        {"Timestep Block", {{"First timestep", 5}, {"Last timestep", 4}}, {}},
        {"Timestep Block", {{"First timestep", 3}, {"Last timestep", 6}}, {3, 4, 5, 6}},
        // Equal lags: the first interval is counted from -1.
        {"Loosely Periodic", {{"Minimum timestep lag", 4}, {"Maximum timestep lag", 4}}, {3, 7, 11}},
        {"Loosely Periodic",
         {{"Minimum timestep lag", 4}, {"Maximum timestep lag", 4}, {"First timestep", 3}},
         {3, 7, 11}},
    };
    for (const Case &c : cases) {
        auto timer = make(c.kind, c.settings);
        ASSERT_TRUE(timer);
        EXPECT_EQ(firings(*timer, 12), c.expected) << c.kind;
    }
    // Equal lags draw nothing.
    EXPECT_TRUE(gDrawBounds.empty());
}

TEST_F(TimerTest, LooseTimerDrawsEachIntervalBetweenItsLags)
{
    // Defaults: first 0, lags 1 and 10. Draws script intervals of 1 + draw.
    gScript = {8, 0, 3, 9 /* drawn at the third firing: 9 % 9 = 0 */};
    auto timer = make("Loosely Periodic", {});
    ASSERT_TRUE(timer);
    // The timer fires at 0 and draws 8, so the next interval is 9. At 9 it draws 0 and waits 1, at
    // 10 it draws 3 and waits 4, at 14 the scripted 9 becomes 0 and it waits 1. At 15 the script
    // is empty, which gives 16, just past the 16 steps asked for.
    EXPECT_EQ(firings(*timer, 16), (std::vector<unsigned int>{0, 9, 10, 14, 15}));
    // One draw per firing, each over hi - lo = 9 values: intervals 1..9, never 10.
    EXPECT_EQ(gDrawBounds, std::vector<unsigned int>(5, 9u));

    // A reset starts over from step 0.
    gScript = {2};
    gDrawBounds.clear();
    // Without the reset the timer would still be waiting for step 16. Afterwards it fires at 0
    // again, draws 2 and so waits 3 steps.
    timer->resetRule();
    EXPECT_TRUE(timer->checkTimer(0));
    EXPECT_FALSE(timer->checkTimer(1));
    EXPECT_FALSE(timer->checkTimer(2));
    EXPECT_TRUE(timer->checkTimer(3));
}

TEST_F(TimerTest, LooseTimerWithZeroLagsStillFiresAgain)
{
    // A minimum lag of 0 once scheduled the timer at the step it had just
    // fired and stopped it for good; lags count as at least 1.
    auto timer = make("Loosely Periodic", {{"Minimum timestep lag", 0}, {"Maximum timestep lag", 0}});
    ASSERT_TRUE(timer);
    // Both lags of 0 are raised to 1, so the next firing is one step after the last and the timer
    // fires at each step.
    EXPECT_EQ(firings(*timer, 5), (std::vector<unsigned int>{0, 1, 2, 3, 4}));

    // First consulted after step 0: rescheduled no earlier than the current step.
    auto late = make("Loosely Periodic", {{"Minimum timestep lag", 2}, {"Maximum timestep lag", 2}});
    ASSERT_TRUE(late);
    // Its first firing was due before step 5, so it fires as soon as it is asked. The next one is
    // counted from there, 5 + 2 = 7, and the missed firings are not made up.
    EXPECT_TRUE(late->checkTimer(5));
    EXPECT_FALSE(late->checkTimer(6));
    EXPECT_TRUE(late->checkTimer(7));
}

TEST_F(TimerTest, MadeByExactNameWithItsParametersInOrder)
{
    struct Case
    {
        const char *name;
        std::vector<const char *> parameters;
        std::vector<int> defaults;
    };
    // Names and defaults are listed in the order getParameters returns them, and the loop compares
    // them by position.
    const std::vector<Case> cases = {
        {"Fixed Timestep", {"Timestep"}, {0}},
        {"Periodic", {"Timestep period", "First timestep"}, {1, 0}},
        {"Timestep Block", {"First timestep", "Last timestep"}, {0, 0}},
        {"Loosely Periodic", {"Minimum timestep lag", "Maximum timestep lag", "First timestep"}, {1, 10, 0}},
    };
    for (const Case &c : cases) {
        std::unique_ptr<ModelTimer> timer(ModelTimer::createTimer(c.name, "Nick", nullptr));
        ASSERT_TRUE(timer) << c.name;
        EXPECT_EQ(timer->getTimerName(), jovString(c.name));
        EXPECT_EQ(timer->getName(), jovString("Nick"));
        const auto parameters = timer->getParameters();
        ASSERT_EQ(parameters.size(), c.parameters.size());
        for (size_t i = 0; i < parameters.size(); ++i) {
            auto *parameter = dynamic_cast<IntParameter *>(parameters[i]);
            ASSERT_TRUE(parameter);
            EXPECT_EQ(parameter->getName(), jovString(c.parameters[i]));
            EXPECT_EQ(parameter->getInt(), c.defaults[i]);
            // The range is the same for every parameter of the four kinds, so a negative timestep
            // or lag lies outside it.
            EXPECT_EQ(parameter->getMin(), 0);
            EXPECT_EQ(parameter->getMax(), 32767);
        }
    }
    EXPECT_TRUE(gAlerts.empty());

    // Names must match in full, including upper and lower case. Each failure gives null and
    // exactly one alert, hence the clearing for each name.
    for (const char *unknown : {"periodic", "Fixed timestep", ""}) {
        gAlerts.clear();
        EXPECT_EQ(ModelTimer::createTimer(unknown, "", nullptr), nullptr);
        ASSERT_EQ(gAlerts.size(), 1u);
        EXPECT_EQ(gAlerts[0], "Timer '" + jovString(unknown) + "' is not known.");
    }

    // The base class can be built under any name but has no rule for when to fire, so asking it
    // throws. A new kind has to supply its own checkTimer.
    ModelTimer plain("Plain", "", nullptr);
    EXPECT_THROW(plain.checkTimer(0), ZylModelException);
}

TEST_F(TimerTest, WritesItsNameNicknameAndParameters)
{
    auto timer = make("Periodic", {{"Timestep period", 3}});
    ASSERT_TRUE(timer);
    std::unique_ptr<jovTools::jovXMLElement> element(timer->makeXMLRepresentation());
    EXPECT_EQ(element->getName(), jovString("Timer"));
    EXPECT_EQ(element->getChildValue("TimerName"), jovString("Periodic"));
    EXPECT_EQ(element->getChildValue("Nickname"), jovString("t"));
    // Both parameters are written although one was changed: a value still at its default is not
    // left out.
    EXPECT_EQ(element->getChildren("Parameter").size(), 2u);

    std::unique_ptr<ModelTimer> anonymous(ModelTimer::createTimer("Fixed Timestep", "", nullptr));
    std::unique_ptr<jovTools::jovXMLElement> bare(anonymous->makeXMLRepresentation());
    // An empty nickname leaves the element out altogether instead of writing an empty one.
    EXPECT_EQ(bare->getFirstChild("Nickname", "", "", false, false), nullptr);

    // Read back into a fresh timer of the same kind, the setting is kept.
    std::unique_ptr<ModelTimer> copy(ModelTimer::createTimer(element->getChildValue("TimerName"), "", nullptr));
    std::vector<TempLinkedParamValue> links;
    std::vector<jovString> errors;
    EXPECT_TRUE(copy->loadParameters(element->getChildren("Parameter"), links, &errors));
    EXPECT_TRUE(errors.empty());
    // The default period is 1, so a 3 can only have come from the element.
    EXPECT_EQ(dynamic_cast<IntParameter *>(copy->getParameter("Timestep period"))->getInt(), 3);
}

} // namespace

} // namespace model_timer_test
