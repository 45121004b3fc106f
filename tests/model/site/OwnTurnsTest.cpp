// The site step makes the turns of a species whose rule is a growing
// condition (a state against a text, then a number step and a nested
// number comparison) in its own loop, entry after entry, while the joint
// holds. Each case here runs a whole model twice from the same seed: once
// the usual way, once under readers that pass every question on (the joint
// is never made, every turn goes through the rule's doRules), and compares
// every individual of every species after every step, and the last value the
// nested comparison's getter keeps.

#include "../behavior/condition/ConditionTestParts.h"
#include "ModelFileText.h"

#include "model/behavior/condition/Comparison.h"
#include "model/behavior/condition/Condition.h"
#include "model/core/Individual.h"
#include "model/core/Model.h"
#include "model/core/SimulationDataInterfaces.h"
#include "model/core/SimulationSite.h"
#include "model/core/Species.h"
#include "model/organism/IndividualImp.h"
#include "model/organism/SpeciesImp.h"
#include "model/organism/Trait.h"
#include "model/param/ChangeGeneration.h"
#include "model/param/ScalarParameters.h"
#include "model/rule/InfoGetterValues.h"

#include "jovTools/calc/jovRandom.h"
#include "jovTools/xml/jovXMLDocument.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace own_turns_test {

using jovTools::jovString;
using namespace modelfiletext;

namespace {

std::string ruleOf(const std::string &name, const std::string &parts)
{
    return "<BehaviorRule><RuleName>" + name + "</RuleName>" + parts + "</BehaviorRule>";
}

std::string quantTrait(const std::string &name, const std::string &value, const std::string &low = "",
                       const std::string &high = "")
{
    const std::string bounds = low.empty() ? "" : "<TraitIsBounded>true</TraitIsBounded><TraitMinValue>" + low +
                                                      "</TraitMinValue><TraitMaxValue>" + high + "</TraitMaxValue>";
    return "<Trait><TraitName>" + name + "</TraitName><QuantitativeTrait>" + bounds + "<DefaultValue>" + value +
           "</DefaultValue></QuantitativeTrait></Trait>";
}

// How a growing species is made.
struct Growing
{
    std::string name;
    // "add" (Constant Trait Change by -1) or "set" (Set Quantitative Trait To 1).
    std::string numberStep;
    // The nested comparison of the countdown with the constant.
    std::string type;
    std::string constant;
    int count;
    // Numbers traits beyond State and Countdown (more than the holder's
    // room for its first slots when 2 or more).
    int extraTraits = 0;
    // Grown back by setting the state first, or the countdown first.
    bool stateFirst = true;
    // The countdown's bounds ("low high"), none when empty.
    std::string bounds = std::string();
    // How it grows back: the two setters (in the order stateFirst says), a
    // random move between them, the state's setter alone (no container),
    // or a random move alone.
    enum GrowBack { Setters, MoveBetween, StateOnly, MoveOnly };
    GrowBack growBack = Setters;
};

std::string growingSpecies(const Growing &g)
{
    const std::string &s = g.name;
    std::string traits = "<Trait><TraitName>State</TraitName><DiscreteTrait><TraitState>grown</TraitState>"
                         "<TraitState>eaten</TraitState><DiscreteDistribution><DiscreteProbability><DiscreteValue>"
                         "grown</DiscreteValue><Probability>0.5</Probability></DiscreteProbability>"
                         "<DiscreteProbability><DiscreteValue>eaten</DiscreteValue><Probability>0.5</Probability>"
                         "</DiscreteProbability></DiscreteDistribution></DiscreteTrait></Trait>" +
                         (g.bounds.empty() ? quantTrait("Countdown", "7")
                                           : quantTrait("Countdown", "7", g.bounds.substr(0, g.bounds.find(' ')),
                                                        g.bounds.substr(g.bounds.find(' ') + 1)));
    for (int i = 0; i < g.extraTraits; ++i)
        traits += quantTrait("Extra" + std::to_string(i), "1");
    const std::string numberStep =
        g.numberStep == "add"
            ? ruleOf("Constant Trait Change",
                     speciesTraitParameter("Trait", s, "Countdown") + parameter("Constant", "-1"))
            : ruleOf("Set Quantitative Trait To",
                     speciesTraitParameter("Trait", s, "Countdown") + parameter("Value", "1"));
    const std::string setState =
        ruleOf("Set Discrete Trait To", speciesTraitParameter("Trait", s, "State") + parameter("Value", "grown"));
    const std::string setCountdown =
        ruleOf("Set Quantitative Trait To", speciesTraitParameter("Trait", s, "Countdown") + parameter("Value", "9"));
    const std::string move = ruleOf("Random Movement", parameter("Speed", "1.2247"));
    std::string growBack;
    switch (g.growBack) {
    case Growing::Setters:
    case Growing::MoveBetween:
        growBack = "<BehaviorRule><Nickname>Grow back</Nickname>" + (g.stateFirst ? setState : setCountdown) +
                   (g.growBack == Growing::MoveBetween ? move : std::string()) +
                   (g.stateFirst ? setCountdown : setState) + "</BehaviorRule>";
        break;
    case Growing::StateOnly:
        growBack = setState;
        break;
    case Growing::MoveOnly:
        growBack = move;
        break;
    }
    const std::string regrown =
        "<BehaviorRule><RuleName>Condition</RuleName><Nickname>Regrown?</Nickname><Case><Comparison>"
        "<ComparisonType>" +
        g.type + "</ComparisonType><InfoGetter><InfoGetterName>Species Quant Trait Value</InfoGetterName>" +
        speciesTraitParameter("Trait", s, "Countdown") +
        "</InfoGetter><InfoGetter><InfoGetterName>Number Constant</InfoGetterName>" +
        parameter("Constant", g.constant) + "</InfoGetter></Comparison>" + growBack + "</Case></BehaviorRule>";
    const std::string growing =
        "<BehaviorRule><RuleName>Condition</RuleName><Nickname>Growing?</Nickname><Case><Comparison>"
        "<ComparisonType>=</ComparisonType><InfoGetter><InfoGetterName>Species Discrete Trait Value"
        "</InfoGetterName>" +
        speciesTraitParameter("Trait", s, "State") +
        "</InfoGetter><InfoGetter><InfoGetterName>String Constant</InfoGetterName>" + parameter("Constant", "eaten") +
        "</InfoGetter></Comparison><BehaviorRule><Nickname>Grow</Nickname>" + numberStep + regrown +
        "</BehaviorRule></Case></BehaviorRule>";
    return "<Species><SpeciesName>" + s + "</SpeciesName>" + traits + arrive(s + " grows", g.count) + growing +
           "</Species>";
}

// Walks at random, browses the first species' grown individuals around it
// (they become "eaten"), pays for living, breeds and starves: births and
// deaths leave holes and new entries among the growing ones.
std::string grazer(const std::string &food, const std::string &breeding)
{
    const std::string search =
        "<InfoGetter><InfoGetterName>Floating Rectangular Individual Search 2 (Single Species)</InfoGetterName>"
        "<InfoGetterID>food here</InfoGetterID>" +
        parameter("Species to search for", food) + parameter("Grid search distance", "1") +
        "<TraitFilter><TraitFilterType>discrete</TraitFilterType>" +
        speciesTraitParameter("Trait to filter", food, "State") +
        parameter("Filter trait states", "grown") + "</TraitFilter></InfoGetter>";
    const std::string life =
        "<BehaviorRule><Nickname>Grazer life</Nickname>" +
        ruleOf("Random Movement", parameter("Speed", "1.2247")) +
        ruleOf("Cost of Living", parameter("Cost of living per timestep", "1")) +
        ruleOf("Eat Prey", search + parameter("Maximum prey distance", "2") + parameter("Prey energy value", "4") +
                               parameter("Browse only?", "true") +
                               speciesTraitParameter("Browsed state trait", food, "State") +
                               parameter("Browsed state", "eaten") +
                               "<UseInfoGetter><UseName>Food getter</UseName><InfoGetterID>food here</InfoGetterID>"
                               "</UseInfoGetter>") +
        ruleOf("Trait Threshold Death", speciesTraitParameter("Death trait", "Grazer", "Energy") +
                                            parameter("Trait value", "1") + parameter("Above Max?", "false")) +
        ruleOf("Probabilistic Clone", parameter("Probability of reproducing", breeding) +
                                          parameter("Number of offspring", "1") + parameter("Offspring distance", "0") +
                                          parameter("Fraction parental energy to offspring", "0.5")) +
        "</BehaviorRule>";
    return "<Species><SpeciesName>Grazer</SpeciesName><EnergyTrait>true</EnergyTrait><DefaultEnergyValue>6"
           "</DefaultEnergyValue>" +
           arrive("Grazers arrive", 12) + life + "</Species>";
}

std::string modelText(const std::vector<Growing> &growing, bool grazers, const std::string &breeding)
{
    std::string text = "<ZylTumbalModel><ModelName>own turns</ModelName><EdgeType>reflecting</EdgeType>"
                       "<ResetMode>allsites</ResetMode><Site><SiteName>Field</SiteName><SiteRect><MinPoint><X>0</X>"
                       "<Y>0</Y></MinPoint><MaxPoint><X>8</X><Y>8</Y></MaxPoint></SiteRect><CellSize>1</CellSize>"
                       "</Site><SelectedSite>Field</SelectedSite>";
    for (const Growing &g : growing)
        text += growingSpecies(g);
    if (grazers)
        text += grazer(growing.front().name, breeding);
    return text + "</ZylTumbalModel>";
}

// Every individual of the species named after a step: its position and
// its traits' values.
std::string snapshot(ZylModel::Model &model, const std::vector<std::string> &speciesNames)
{
    return modelfiletext::snapshot(model, speciesNames, {"State", "Countdown", "Extra0", "Extra1", "Energy"});
}

ZylModel::Condition *growingRule(ZylModel::Model &model, const std::string &name)
{
    ZylModel::Species *species = model.getSpecies(jovString(name.c_str()));
    return species ? dynamic_cast<ZylModel::Condition *>(species->getSimBehaviorRule()) : nullptr;
}

// The nested comparison of the species' growing rule (the countdown against
// its constant).
ZylModel::Comparison *nestedComparison(ZylModel::Model &model, const std::string &name)
{
    ZylModel::Condition *growing = growingRule(model, name);
    ZylModel::BehaviorRule *grow = growing ? growing->getSubrule(0) : nullptr;
    auto *regrown = grow ? dynamic_cast<ZylModel::Condition *>(grow->getSubrule(1)) : nullptr;
    return regrown ? regrown->getComparison(0) : nullptr;
}

// The constant the nested comparison holds.
ZylModel::FloatParameter *nestedConstant(ZylModel::Model &model, const std::string &name)
{
    ZylModel::Comparison *comparison = nestedComparison(model, name);
    return comparison ? comparison->traitNumberConstant() : nullptr;
}

// The number the nested comparison's getter keeps as its last value (the
// countdown of the last individual whose nested case was asked), as text;
// empty when the rule has no such getter.
std::string nestedLastValue(ZylModel::Model &model, const std::string &name)
{
    ZylModel::Comparison *comparison = nestedComparison(model, name);
    ZylModel::SpeciesQuantTraitValueGetter *getter = comparison ? comparison->traitNumberGetter() : nullptr;
    if (!getter)
        return std::string();
    std::ostringstream text;
    text << name << " last " << getter->getLastValue() << "\n";
    return text.str();
}

struct Steps
{
    std::vector<std::string> steps;
    // Steps after which the first species' turns were the site's own.
    int ownSteps = 0;
};

// What changes the model between steps, made alike in both runs.
enum class Between { Nothing, ModelChanged, ConstantChanged, StateSetByHand };

Steps runModel(const std::string &text, const std::vector<std::string> &names, Between between, bool passOn)
{
    std::unique_ptr<behtest::PassOnReaders> readers;
    if (passOn)
        readers.reset(new behtest::PassOnReaders);
    Steps run;
    ZylModel::Model model;
    jovRandom::initRandSeed(77);
    if (!loadModelText(model, text, "own_turns_model.xml"))
        return run;
    std::vector<std::string> all = names;
    if (model.getSpecies("Grazer"))
        all.push_back("Grazer");
    run.steps.push_back(snapshot(model, all));
    for (int step = 0; step < 40; ++step) {
        if (step == 12) {
            switch (between) {
            case Between::Nothing:
                break;
            case Between::ModelChanged:
                ZylModel::modelChanged();
                break;
            case Between::ConstantChanged:
                if (ZylModel::FloatParameter *constant = nestedConstant(model, names.front()))
                    constant->setFloat(constant->getFloat() + 2.0f);
                else
                    ADD_FAILURE() << "no nested constant";
                break;
            case Between::StateSetByHand: {
                ZylModel::SimulationSite *site = model.getVisibleSimulationData()->getSimulationSite("Field");
                ZylModel::Species *species = model.getSpecies(jovString(names.front().c_str()));
                int i = 0;
                for (ZylModel::Individual *individual : *site->getIndividuals(species))
                    if (i++ % 3 == 0)
                        static_cast<ZylModel::IndividualImp *>(individual)->setDiscreteTraitValue(
                            jovString("State"), jovString(i % 2 ? "eaten" : "grown"));
                break;
            }
            }
        }
        model.setIsProcessingStep(true);
        model.doStep();
        model.setIsProcessingStep(false);
        std::string after = snapshot(model, all);
        for (const std::string &name : names)
            after += nestedLastValue(model, name);
        run.steps.push_back(after);
        ZylModel::Condition *growing = growingRule(model, names.front());
        ZylModel::Species *first = model.getSpecies(jovString(names.front().c_str()));
        if (growing && growing->ownTurnsHold(ZylModel::modelChangeGeneration(),
                                             static_cast<ZylModel::SpeciesImp *>(first)))
            ++run.ownSteps;
    }
    return run;
}

TEST(OwnTurns, EverySpeciesEndsEachStepAsTheRulesOwnWayLeavesIt)
{
    struct Case
    {
        const char *what;
        std::vector<Growing> growing;
        bool grazers;
        Between between;
        // Whether the first species' turns are the site's own after each
        // step: 1 yes, 0 no, -1 either (slots a holder may keep elsewhere).
        int own;
        // The grazers' chance to breed each turn.
        const char *breeding = "0.15";
    };
    const std::vector<Case> cases = {
        {"grass and grazers", {{"Grass", "add", "less than or equal to", "0", 40}}, true, Between::Nothing, 1},
        {"count down below", {{"Grass", "add", "less", "1", 40}}, true, Between::Nothing, 1},
        {"count down to exactly", {{"Grass", "add", "=", "3", 40}}, true, Between::Nothing, 1},
        {"count down while above", {{"Grass", "add", "more", "4", 40}}, true, Between::Nothing, 1},
        {"count down while not", {{"Grass", "add", "!=", "5", 40}}, true, Between::Nothing, 1},
        {"count down at least", {{"Grass", "add", "more than or equal to", "6", 40}}, true, Between::Nothing, 1},
        {"whole numbers: never joined", {{"Grass", "add", "=I", "2", 40}}, true, Between::Nothing, 0},
        {"a number set, not added", {{"Grass", "set", "less than or equal to", "1", 40}}, true, Between::Nothing, 1},
        {"a number set above the constant", {{"Grass", "set", "more", "0", 40}}, true, Between::Nothing, 1},
        {"count down past a negative constant", {{"Grass", "add", "less than or equal to", "-2", 40}}, true, Between::Nothing, 1},
        // Counted down to a bound above the constant: held there, never grown back.
        {"a bounded countdown", {{"Grass", "add", "less than or equal to", "0", 40, 0, true, "1 8"}}, true, Between::Nothing, 1},
        {"grown back countdown first", {{"Grass", "add", "less than or equal to", "0", 40, 0, false}}, true, Between::Nothing, 1},
        // Grow-backs whose steps are not all setters, or one rule alone.
        {"grown back around a move",
         {{"Grass", "add", "less than or equal to", "0", 40, 0, true, "", Growing::MoveBetween}}, true, Between::Nothing, 1},
        {"grown back by the state's setter alone",
         {{"Grass", "add", "less than or equal to", "0", 40, 0, true, "", Growing::StateOnly}}, true, Between::Nothing, 1},
        {"a move in place of growing back",
         {{"Grass", "add", "less than or equal to", "0", 40, 0, true, "", Growing::MoveOnly}}, true, Between::Nothing, 1},
        {"two growing species and grazers",
         {{"Grass", "add", "less than or equal to", "0", 30}, {"Moss", "add", "less", "2", 25}},
         true,
         Between::Nothing,
         1},
        {"slots beyond the holder's room",
         {{"Grass", "add", "less than or equal to", "0", 30, 2}, {"Moss", "add", "less than or equal to", "0", 20, 1}},
         true,
         Between::Nothing,
         -1},
        {"alone on the site", {{"Grass", "add", "less than or equal to", "0", 64}}, false, Between::Nothing, 1},
        {"a model change between steps", {{"Grass", "add", "less than or equal to", "0", 40}}, true, Between::ModelChanged, 1},
        {"the nested constant changed", {{"Grass", "add", "less than or equal to", "0", 40}}, true, Between::ConstantChanged, 1},
        {"states set between steps", {{"Grass", "add", "less than or equal to", "0", 40}}, true, Between::StateSetByHand, 1},
        // Births past the room move the entries between runs of growing turns.
        {"grazers breeding at almost every turn",
         {{"Grass", "add", "less than or equal to", "0", 40}},
         true,
         Between::Nothing,
         1,
         "0.9"},
    };
    for (const Case &c : cases) {
        std::vector<std::string> names;
        for (const Growing &g : c.growing)
            names.push_back(g.name);
        const std::string text = modelText(c.growing, c.grazers, c.breeding);
        const Steps own = runModel(text, names, c.between, false);
        const Steps general = runModel(text, names, c.between, true);
        ASSERT_EQ(own.steps.size(), 41u) << c.what;
        ASSERT_EQ(general.steps.size(), 41u) << c.what;
        for (size_t step = 0; step < own.steps.size(); ++step)
            ASSERT_EQ(own.steps[step], general.steps[step]) << c.what << ", after step " << step;
        // The way under test was taken (and the passed-on readers kept it off).
        EXPECT_EQ(general.ownSteps, 0) << c.what;
        if (c.own >= 0) {
            EXPECT_EQ(own.ownSteps, c.own * 40) << c.what;
        }
    }
}

} // namespace

} // namespace own_turns_test
