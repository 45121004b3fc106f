#pragma once
// Stand-ins for the comparison and condition tests: getters of every kind
// with answers set in code, the readers comparisons use to ask them, a rule
// kind that logs its runs, and loading of elements through the behaviour
// rule loader with the stand-in getters in scope.

#include "model/behavior/condition/Comparison.h"
#include "model/behavior/condition/Condition.h"
#include "model/behavior/condition/GetterAnswers.h"
#include "model/param/ObjectParameters.h"
#include "model/param/ScalarParameters.h"
#include "model/rule/BehaviorRule.h"
#include "model/rule/InfoGetter.h"

#include "jovTools/xml/jovXMLElement.h"

#include <memory>
#include <string>
#include <vector>

namespace conditiontest {

using jovTools::jovString;
using jovTools::jovXMLElement;

// A getter of the given kind whose answers are set in code; counts how often
// it is asked and reset.
class FixedGetter : public ZylModel::InfoGetter
{
public:
    FixedGetter(const jovString &id, int kind) : InfoGetter("Fixed", "Fixed", nullptr), mKind(kind)
    {
        setID(id);
        about = addSpeciesParameter("About");
    }
    ~FixedGetter() override { delete about; }
    int getInfoType() override { return mKind; }
    void resetGetter() override
    {
        ++resets;
        InfoGetter::resetGetter();
    }

    bool truth = true;
    float number = 0.0f;
    ZylModel::Species *species = nullptr;
    ZylModel::ModelSite *site = nullptr;
    jovString text;
    int found = 0;
    bool position = false;
    int asked = 0;
    int resets = 0;
    // A model object it names, let go of when the model deletes it.
    ZylModel::SpeciesParameter *about = nullptr;

private:
    int mKind;
};

inline FixedGetter *fixed(ZylModel::InfoGetter *getter)
{
    auto *stand = static_cast<FixedGetter *>(getter);
    ++stand->asked;
    return stand;
}

inline ZylModel::GetterAnswers fixedAnswers()
{
    using ZylModel::Individual;
    using ZylModel::InfoGetter;
    using ZylModel::SimulationSite;
    ZylModel::GetterAnswers answers;
    answers.truth = [](InfoGetter *g, Individual *, SimulationSite *) { return fixed(g)->truth; };
    answers.number = [](InfoGetter *g, Individual *, SimulationSite *) { return fixed(g)->number; };
    answers.species = [](InfoGetter *g, Individual *, SimulationSite *) { return fixed(g)->species; };
    answers.site = [](InfoGetter *g, Individual *, SimulationSite *) { return fixed(g)->site; };
    answers.text = [](InfoGetter *g, Individual *, SimulationSite *) -> const jovTools::jovString & {
        return fixed(g)->text;
    };
    answers.individualCount = [](InfoGetter *g, Individual *, SimulationSite *) { return fixed(g)->found; };
    answers.hasIndividual = [](InfoGetter *g, Individual *, SimulationSite *) { return fixed(g)->found > 0; };
    answers.hasPosition = [](InfoGetter *g, Individual *, SimulationSite *) { return fixed(g)->position; };
    return answers;
}

// A getter of kind 3 that takes its number from the "Number" child of its
// element.
class NumberElementGetter : public FixedGetter
{
public:
    NumberElementGetter() : FixedGetter(jovString(), 3) {}
    void configureTraitFiltersWithXML(jovXMLElement *element, ZylModel::VisibleModel *,
                                      std::vector<ZylModel::TempLinkedParamValue> &,
                                      std::vector<jovString> *) override
    {
        if (jovXMLElement *child = element->getFirstChild("Number"))
            number = float(child->getFloatValue());
    }
};

// Makes "InfoGetter" elements named "Fixed" load as number getters (the
// kind stays in the getter table once added).
class NumberGetterElements
{
public:
    NumberGetterElements()
    {
        ZylModel::InfoGetter::factory().add(
            "Fixed", [](const jovString &, const jovString &, ZylModel::VisibleModel *) -> ZylModel::InfoGetter * {
                return new NumberElementGetter;
            });
    }
};

// Logs its nickname and answers its parameter "Answer".
class LoggingRule : public ZylModel::BehaviorRule
{
public:
    LoggingRule(const jovString &name, const jovString &nickname, ZylModel::VisibleModel *model,
                ZylModel::SpeciesImp *species)
        : BehaviorRule(name, nickname, model, species)
    {
        mAnswer = addBoolParameter("Answer", true);
    }
    ~LoggingRule() override { delete mAnswer; }
    bool doRule(ZylModel::Individual *, ZylModel::SimulationSite *) override
    {
        runs().push_back(getName());
        return mAnswer->getBool();
    }
    static std::vector<jovString> &runs()
    {
        static std::vector<jovString> log;
        return log;
    }

private:
    ZylModel::BoolParameter *mAnswer = nullptr;
};

// Installs the stand-in readers and rule kind, and puts back what was
// installed before when done.
class ConditionWorld
{
public:
    ConditionWorld() : mPrevious(ZylModel::getterAnswers())
    {
        ZylModel::registerBehaviorRules();
        ZylModel::BehaviorRule::factory().add(
            "Condition Test Log",
            [](const jovString &name, const jovString &nick, ZylModel::VisibleModel *model,
               ZylModel::SpeciesImp *species) { return new LoggingRule(name, nick, model, species); });
        ZylModel::installGetterAnswers(fixedAnswers());
        LoggingRule::runs().clear();
    }
    ~ConditionWorld() { ZylModel::installGetterAnswers(mPrevious); }

    FixedGetter *add(const jovString &id, int kind)
    {
        getters.emplace_back(new FixedGetter(id, kind));
        scope.push_back(getters.back().get());
        return getters.back().get();
    }
    FixedGetter *number(const jovString &id, float value)
    {
        FixedGetter *getter = add(id, 3);
        getter->number = value;
        return getter;
    }

    std::unique_ptr<ZylModel::Comparison> comparison(const std::string &text)
    {
        std::unique_ptr<jovXMLElement> element(jovXMLElement::createFromString(text.c_str()));
        if (!element)
            return nullptr;
        return std::unique_ptr<ZylModel::Comparison>(
            ZylModel::Comparison::loadComparison(element.get(), nullptr, links, &errors, scope));
    }

    std::unique_ptr<ZylModel::BehaviorRule> rule(const std::string &text)
    {
        std::unique_ptr<jovXMLElement> element(jovXMLElement::createFromString(text.c_str()));
        if (!element)
            return nullptr;
        return std::unique_ptr<ZylModel::BehaviorRule>(
            ZylModel::BehaviorRule::loadBehaviorRule(element.get(), scope, {}, nullptr, nullptr, links, &errors));
    }

    std::vector<std::unique_ptr<FixedGetter>> getters;
    std::vector<ZylModel::InfoGetter *> scope;
    std::vector<ZylModel::TempLinkedParamValue> links;
    std::vector<jovString> errors;

private:
    ZylModel::GetterAnswers mPrevious;
};

// A "Comparison" element of the type over getters in scope by id.
inline std::string compare(const std::string &type, const std::vector<std::string> &ids)
{
    std::string word;
    for (char c : type)
        word += c == '<' ? std::string("&lt;") : c == '>' ? std::string("&gt;") : std::string(1, c);
    std::string text = "<Comparison><ComparisonType>" + word + "</ComparisonType>";
    for (const std::string &id : ids)
        text += "<InfoGetter>" + id + "</InfoGetter>";
    return text + "</Comparison>";
}

// A logging rule with that nickname and answer.
inline std::string logRule(const std::string &nick, bool answer = true)
{
    return "<BehaviorRule><RuleName>Condition Test Log</RuleName><Nickname>" + nick +
           "</Nickname><Parameter><ParameterName>Answer</ParameterName><ParameterValue>" +
           (answer ? "true" : "false") + "</ParameterValue></Parameter></BehaviorRule>";
}

inline std::string caseOf(const std::string &comparison, const std::string &rule)
{
    return "<Case>" + comparison + rule + "</Case>";
}

inline std::string condition(const std::string &inside)
{
    return "<BehaviorRule><RuleName>Condition</RuleName>" + inside + "</BehaviorRule>";
}

} // namespace conditiontest
