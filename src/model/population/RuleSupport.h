#pragma once
// Small helpers the population, immigration, site, environment and model rule
// families share: reading a rule element's children, the uniform draws they
// make (through organism/Draws, so tests can script them), probabilistic
// rounding, alerts that show names from a model file as written, and the
// optional "Timer" child of a rule element.

#include "model/core/EngineLimits.h"
#include "model/param/ParameterElement.h"

#include "jovTools/text/jovString.h"

#include <vector>

namespace jovTools {
class jovXMLElement;
}

namespace ZylModel {

class ModelTimer;
class RuleBaseOld;
class TraitFilter;
class VisibleModel;

namespace RuleSupport {

// The most new individuals one rule makes in one step, whatever a model file,
// a control or a computed count asks for (the engine's one bound). A larger
// count cannot be carried out and is refused whole: the rule makes none.
using ::ZylModel::kMaxNewIndividuals;
// Throws the engine's exception naming the rule (nickname and kind) and the
// count asked for.
[[noreturn]] void refuseNewIndividuals(const RuleBaseOld &rule, double count);
// The check every rule that makes individuals by a count runs before it makes
// (or places) the first of them.
inline void checkNewIndividuals(const RuleBaseOld &rule, double count)
{
    if (count > double(kMaxNewIndividuals))
        refuseNewIndividuals(rule, count);
}

// The value of the first child of that name; empty (and found false) without one.
jovTools::jovString childValue(jovTools::jovXMLElement *element, const char *name, bool *found = nullptr);

// A name read from a model file, safe to put into an alert: data-holder tags
// in it are broken up so the prompt shows them as written instead of
// expanding them.
jovTools::jovString literal(const jovTools::jovString &untrusted);

// An alert whose title is the message (the text is empty).
void alertMessage(const jovTools::jovString &message);

// A uniform value in [0, 1).
float random01();
// a + u * (b - a) for one uniform draw u.
float randomFloat(float a, float b);
// A whole number in 0 .. n - 1 (0 for n of 0 or 1).
unsigned int randomInt(unsigned int n);
// Truncation toward zero, clamped to the int range (0 for not-a-number).
int clampToInt(double x);
// The whole part of x, plus 1 when one uniform draw is below the positive
// fraction; no draw when the fraction is 0 or x is not finite. Clamped to the
// int range.
int probabilisticInt(float x);

// The timer a "Timer" child describes: its "TimerName" and "Nickname" (the
// timer name when absent). Null when the element has no "Timer" child
// (hasTimer false), when "TimerName" is missing (a line in errors naming
// what), or for an unknown name (the timer table's alert). timerName receives
// the name read.
ModelTimer *makeTimer(jovTools::jovXMLElement *element, VisibleModel *model, jovTools::jovString &timerName,
                      bool &hasTimer, std::vector<jovTools::jovString> *errors, const char *ruleKind);
// Reads the timer's "Parameter" children; true when all loaded.
bool loadTimerValues(ModelTimer *timer, jovTools::jovXMLElement *element,
                     std::vector<TempLinkedParamValue> &pendingLinks, std::vector<jovTools::jovString> *errors);

// The "RuleName" of a rule element and its "Nickname" (the rule name when
// absent). False, with "<ruleKind> without a RuleName" in errors, when the
// name is missing.
bool readRuleNames(jovTools::jovXMLElement *element, const char *ruleKind, jovTools::jovString &ruleName,
                   jovTools::jovString &nickname, std::vector<jovTools::jovString> *errors);

// "<ruleKind> name not recognized: <ruleName>" in errors.
void reportUnrecognizedRule(const char *ruleKind, const jovTools::jovString &ruleName,
                            std::vector<jovTools::jovString> *errors);

// The alert for a rule name no kind answers to:
// "<family> '<rule>' for <ownerWord> '<owner>' is not a known rule."
void alertUnknownRule(const char *family, const jovTools::jovString &ruleName, const char *ownerWord,
                      const jovTools::jovString &ownerName);

// "Error loading parameters for <ruleKind> timer: <timerName>".
jovTools::jovString timerLoadError(const char *ruleKind, const jovTools::jovString &timerName);

// Reads the optional "Timer" child into the rule (through its setTimer),
// then the timer's parameters; a line in errors when they do not load.
template <class Rule>
void loadRuleTimer(Rule *rule, jovTools::jovXMLElement *element, VisibleModel *model,
                   std::vector<TempLinkedParamValue> &pendingLinks, std::vector<jovTools::jovString> *errors,
                   const char *ruleKind)
{
    jovTools::jovString timerName;
    bool hasTimer = false;
    if (ModelTimer *timer = makeTimer(element, model, timerName, hasTimer, errors, ruleKind)) {
        rule->setTimer(timer);
        if (!loadTimerValues(timer, element, pendingLinks, errors) && errors)
            errors->push_back(timerLoadError(ruleKind, timerName));
    }
}

// The elements of the active trait filters, then the timer's when there is one.
void addFilterAndTimerElements(jovTools::jovXMLElement *element, const std::vector<TraitFilter *> &filters,
                               ModelTimer *timer);

} // namespace RuleSupport
} // namespace ZylModel
