/*
 * Supplies the small services that rule classes lean on while they load and run. Loading goes
 * through childValue, whose found flag separates a missing child from an empty one; readRuleNames
 * and makeTimer build on that, and loadTimerValues then fills the timer that makeTimer returned.
 * Names taken from a model file pass through literal before they enter an alert, an exception or
 * an error line. The random helpers draw from Draws and hold no state of their own.
 */
#include "model/population/RuleSupport.h"

#include "model/core/EngineAlert.h"
#include "model/core/ModelTimer.h"
#include "model/organism/Draws.h"
#include "model/population/TraitFilter.h"
#include "model/core/ZylModelException.h"
#include "model/rule/RuleBase.h"

#include "jovTools/xml/jovXMLElement.h"

#include <cmath>
#include <cstdio>
#include <limits>

namespace ZylModel {
namespace RuleSupport {

using jovTools::jovString;
using jovTools::jovXMLElement;

void refuseNewIndividuals(const RuleBaseOld &rule, double count)
{
    // A finite double can print with over 300 digits; snprintf cuts the text to 63 characters and
    // a terminator.
    char asked[64];
    if (std::isfinite(count))
        std::snprintf(asked, sizeof asked, "%.0f", count);
    else
        std::snprintf(asked, sizeof asked, "an unbounded number of");
    throw ZylModelException("The rule '" + literal(rule.getName()) + "' (" + literal(rule.getRuleName()) +
                            ") asks for " + jovString(asked) + " new individuals in one step; one rule makes at most " +
                            jovString::stringFromInt(kMaxNewIndividuals) + " in one step, so it makes none.");
}

jovString childValue(jovXMLElement *element, const char *name, bool *found)
{
    jovXMLElement *child = element ? element->getFirstChild(name) : nullptr;
    if (found)
        *found = child != nullptr;
    return child ? child->getValue(false) : jovString();
}

jovString literal(const jovString &untrusted)
{
    const jovString opener("$$_");
    if (!untrusted.Contains(opener))
        return untrusted;
    // A zero-width space between "$$" and "_": the text looks the same and is
    // no longer a tag.
    jovString out(untrusted);
    out.Replace(opener, jovString("$$\xE2\x80\x8B_"));
    return out;
}

void alertMessage(const jovString &message)
{
    engineAlert(message, jovString());
}

float random01()
{
    return Draws::random01();
}

float randomFloat(float a, float b)
{
    return a + Draws::random01() * (b - a);
}

unsigned int randomInt(unsigned int n)
{
    return Draws::randomInt(n);
}

int clampToInt(double x)
{
    // Not-a-number fails both range comparisons below, so it needs its own answer; casting it, or
    // a value outside the int range, would be undefined behaviour.
    if (std::isnan(x))
        return 0;
    if (x >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (x <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return int(x);
}

int probabilisticInt(float x)
{
    if (!std::isfinite(x))
        return clampToInt(double(x));
    const int whole = clampToInt(double(x));
    // 2.3 splits into 2 and 0.3, so a draw below 0.3 gives 3. -2.3 splits into -2 and -0.3, which
    // makes no draw and gives -2.
    const double fraction = double(x) - double(whole);
    // The draw comes last in the condition, so whole numbers leave the random sequence untouched.
    // The test against the int maximum keeps whole + 1 from overflowing after a value such as 3e9
    // was clamped.
    if (fraction > 0.0 && whole < std::numeric_limits<int>::max() && double(Draws::random01()) < fraction)
        return whole + 1;
    return whole;
}

ModelTimer *makeTimer(jovXMLElement *element, VisibleModel *model, jovString &timerName, bool &hasTimer,
                      std::vector<jovString> *errors, const char *ruleKind)
{
    timerName = jovString();
    jovXMLElement *timerElement = element ? element->getFirstChild("Timer") : nullptr;
    // Set before the failure exits, so a null result with hasTimer true means a timer was
    // described but could not be made.
    hasTimer = timerElement != nullptr;
    if (!timerElement)
        return nullptr;
    bool named = false;
    timerName = childValue(timerElement, "TimerName", &named);
    if (!named) {
        if (errors)
            errors->push_back(jovString("Timer without a TimerName in ") + ruleKind);
        return nullptr;
    }
    bool nicknamed = false;
    const jovString nickname = childValue(timerElement, "Nickname", &nicknamed);
    // Checked first so that createTimer is reached only with a name the table holds; this exit
    // alerts and adds nothing to errors.
    if (!ModelTimer::kinds().has(timerName)) {
        // The timer table's own alert, with the name shown as written.
        alertMessage("Timer '" + literal(timerName) + "' is not known.");
        return nullptr;
    }
    return ModelTimer::createTimer(timerName, nicknamed ? nickname : timerName, model);
}

bool loadTimerValues(ModelTimer *timer, jovXMLElement *element, std::vector<TempLinkedParamValue> &pendingLinks,
                     std::vector<jovString> *errors)
{
    jovXMLElement *timerElement = element ? element->getFirstChild("Timer") : nullptr;
    // Nothing to load counts as success, so a rule without a timer reports no error.
    if (!timer || !timerElement)
        return true;
    return timer->loadParameters(timerElement->getChildren("Parameter"), pendingLinks, errors);
}

bool readRuleNames(jovXMLElement *element, const char *ruleKind, jovString &ruleName, jovString &nickname,
                   std::vector<jovString> *errors)
{
    bool named = false;
    ruleName = childValue(element, "RuleName", &named);
    // The test is for the child's presence: a RuleName child with an empty value passes here.
    if (!named) {
        if (errors)
            errors->push_back(jovString(ruleKind) + " without a RuleName");
        return false;
    }
    bool nicknamed = false;
    const jovString written = childValue(element, "Nickname", &nicknamed);
    nickname = nicknamed ? written : ruleName;
    return true;
}

void reportUnrecognizedRule(const char *ruleKind, const jovString &ruleName, std::vector<jovString> *errors)
{
    if (errors)
        errors->push_back(jovString(ruleKind) + " name not recognized: " + literal(ruleName));
}

void alertUnknownRule(const char *family, const jovString &ruleName, const char *ownerWord,
                      const jovString &ownerName)
{
    alertMessage(jovString(family) + " '" + literal(ruleName) + "' for " + ownerWord + " '" + literal(ownerName) +
                 "' is not a known rule.");
}

jovString timerLoadError(const char *ruleKind, const jovString &timerName)
{
    return jovString("Error loading parameters for ") + ruleKind + " timer: " + literal(timerName);
}

void addFilterAndTimerElements(jovXMLElement *element, const std::vector<TraitFilter *> &filters, ModelTimer *timer)
{
    // Each filter is dereferenced, so the list must hold no null entry; the timer may be null.
    for (TraitFilter *filter : filters)
        element->addElement(filter->makeXMLRepresentation());
    if (timer)
        element->addElement(timer->makeXMLRepresentation());
}

} // namespace RuleSupport
} // namespace ZylModel
