#pragma once
// What the condition tests share: model text of the conditions they give the
// mice of the behaviour world (a comparison of the "Browsed" state or of a
// number trait, the trait-writing rules, a condition around a case), and
// readers that pass every question on to the engine's own.

#include "../BehaviorWorld.h"

#include "model/behavior/condition/GetterAnswers.h"

#include <string>

namespace behtest {

inline std::string stateIs(const std::string &type, const std::string &state)
{
    return "<Comparison><ComparisonType>" + type + "</ComparisonType>" +
           getter("Species Discrete Trait Value", "", traitParam("Trait", "Mouse", "Browsed")) +
           getter("String Constant", "", param("Constant", state)) + "</Comparison>";
}

inline std::string sizeAtMost(const std::string &number)
{
    return "<Comparison><ComparisonType>less than or equal to</ComparisonType>" +
           getter("Species Quant Trait Value", "", traitParam("Trait", "Mouse", "Size")) +
           getter("Number Constant", "", param("Constant", number)) + "</Comparison>";
}

inline std::string traitChange(const std::string &trait, const std::string &constant)
{
    return rule("Constant Trait Change", traitParam("Trait", "Mouse", trait) + param("Constant", constant));
}

inline std::string setState(const std::string &state)
{
    return rule("Set Discrete Trait To", traitParam("Trait", "Mouse", "Browsed") + param("Value", state));
}

inline std::string setNumber(const std::string &trait, const std::string &number)
{
    return rule("Set Quantitative Trait To", traitParam("Trait", "Mouse", trait) + param("Value", number));
}

inline std::string conditionOf(const std::string &comparison, const std::string &caseRule)
{
    return "<BehaviorRule><RuleName>Condition</RuleName><Case>" + comparison + caseRule + "</Case></BehaviorRule>";
}

// Readers that pass every question on to the engine's own ones: the same
// answers, but a comparison can no longer tell they are the engine's.
inline ZylModel::GetterAnswers passOnAnswers()
{
    using ZylModel::Individual;
    using ZylModel::InfoGetter;
    using ZylModel::SimulationSite;
    ZylModel::GetterAnswers answers;
    answers.truth = [](InfoGetter *g, Individual *i, SimulationSite *s) {
        return ZylModel::baseGetterAnswers().truth(g, i, s);
    };
    answers.number = [](InfoGetter *g, Individual *i, SimulationSite *s) {
        return ZylModel::baseGetterAnswers().number(g, i, s);
    };
    answers.text = [](InfoGetter *g, Individual *i, SimulationSite *s) -> const jovString & {
        return ZylModel::baseGetterAnswers().text(g, i, s);
    };
    return answers;
}

class PassOnReaders
{
public:
    PassOnReaders() : mPrevious(ZylModel::getterAnswers()) { ZylModel::installGetterAnswers(passOnAnswers()); }
    ~PassOnReaders() { ZylModel::installGetterAnswers(mPrevious); }

private:
    ZylModel::GetterAnswers mPrevious;
};

// Mice to run side by side: the engine's own twice (the second to run
// under passed-on readers) and one of a derived class, which the site makes
// at (x, y) first; derived is null when the site made none.
struct MouseTrio
{
    ZylModel::IndividualImp *straight;
    ZylModel::IndividualImp *passedOn;
    ZylModel::IndividualImp *derived;
};

inline MouseTrio mouseTrio(World &world, float x, float y)
{
    jovTools::jovPosition where(x, y);
    auto *derived = dynamic_cast<ZylModel::IndividualImp *>(world.site->createIndividual(&world.mouse, where, true));
    ZylModel::IndividualImp *straight = world.add(world.mouse, 10.0f, 10.0f);
    return {straight, world.add(world.mouse, 20.0f, 10.0f), derived};
}

} // namespace behtest
