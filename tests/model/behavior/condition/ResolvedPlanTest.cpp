// A condition resolves once what its comparison reads and what the
// trait-writing rules of its case do, and keeps that until anything it
// rests on changes: parameter values, traits, readers, the rule trees. Each
// case here changes one of them, between two steps or halfway through a
// step, and the engine's own individuals (which take the resolved way) must
// still end as individuals of a derived class (which take the general way).

#include "../BehaviorWorld.h"
#include "ConditionTestParts.h"

#include "model/behavior/condition/Comparison.h"
#include "model/behavior/condition/Condition.h"
#include "model/behavior/condition/GetterAnswers.h"
#include "model/organism/Trait.h"
#include "model/param/ScalarParameters.h"
#include "model/param/StringParameters.h"
#include "model/param/TraitParameters.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace resolved_plan_test {

using namespace behtest;

namespace {

// A browsed mouse shrinks by one each step; at 0 or below it is no longer
// browsed and is back at size 3: two steps in each case, the shape the
// condition makes without a call.
std::string regrowth()
{
    const std::string back = "<BehaviorRule>" + setState("No") + setNumber("Size", "3") + "</BehaviorRule>";
    return conditionOf(stateIs("=", "Yes"),
                       "<BehaviorRule>" + traitChange("Size", "-1") + conditionOf(sizeAtMost("0"), back) +
                           "</BehaviorRule>");
}

struct Herd
{
    World world;
    ZylModel::BehaviorRule *top = nullptr;
    std::vector<ZylModel::IndividualImp *> straight;
    std::vector<ZylModel::IndividualImp *> derived;
    ZylModel::GetterAnswers previousAnswers;
    bool answersReplaced = false;

    ~Herd()
    {
        if (answersReplaced)
            ZylModel::installGetterAnswers(previousAnswers);
    }
    ZylModel::BehaviorRule *grow() const { return top->getSubrule(0); }
    ZylModel::Condition *inner() const { return static_cast<ZylModel::Condition *>(grow()->getSubrule(1)); }
    ZylModel::BehaviorRule *back() const { return inner()->getSubrule(0); }
    template <class Kind>
    Kind *parameterOf(ZylModel::ParameterOwnerImp *owner, const char *name) const
    {
        auto *parameter = dynamic_cast<Kind *>(owner->getParameter(name));
        EXPECT_TRUE(parameter) << name;
        return parameter;
    }
    ZylModel::Trait *trait(const char *name) { return world.mouse.getTrait(name); }
};

struct Change
{
    const char *what;
    std::function<void(Herd &)> apply;
};

TEST(ResolvedCondition, ChangesBetweenAndDuringStepsReachTheResolvedWay)
{
    const std::vector<Change> changes = {
        {"change constant",
         [](Herd &h) { h.parameterOf<ZylModel::FloatParameter>(h.grow()->getSubrule(0), "Constant")->setFloat(-2.0f); }},
        {"number compared",
         [](Herd &h) {
             h.parameterOf<ZylModel::FloatParameter>(h.inner()->getComparison(0), "Constant")->setFloat(1.0f);
         }},
        {"state compared",
         [](Herd &h) {
             h.parameterOf<ZylModel::StringParameter>(static_cast<ZylModel::Condition *>(h.top)->getComparison(0),
                                                      "Constant")
                 ->setString("No");
         }},
        {"state set to one of the states",
         [](Herd &h) { h.parameterOf<ZylModel::StringParameter>(h.back()->getSubrule(0), "Value")->setString("Yes"); }},
        {"state set to no state",
         [](Herd &h) { h.parameterOf<ZylModel::StringParameter>(h.back()->getSubrule(0), "Value")->setString("Maybe"); }},
        {"number set",
         [](Herd &h) { h.parameterOf<ZylModel::FloatParameter>(h.back()->getSubrule(1), "Value")->setFloat(5.0f); }},
        {"changed trait another",
         [](Herd &h) {
             h.parameterOf<ZylModel::SpeciesTraitParameter>(h.grow()->getSubrule(0), "Trait")
                 ->setPair({&h.world.mouse, h.trait("Bites")});
         }},
        {"changed trait of another species",
         [](Herd &h) {
             h.parameterOf<ZylModel::SpeciesTraitParameter>(h.grow()->getSubrule(0), "Trait")
                 ->setPair({&h.world.vole, h.world.vole.getTrait("Energy")});
         }},
        {"trait added, slots moved",
         [](Herd &h) {
             ZylModel::TraitCreationInfo info;
             info.name = "Weight";
             info.traitType = ZylModel::QuantTraitType;
             info.initType = ZylModel::DefaultValueInit;
             info.defaultValue = 1.0f;
             ASSERT_TRUE(h.world.mouse.addTrait(&info, 0));
             // Every other individual of each kind carries slots of other
             // traits too, so a slot may sit at another index there.
             for (size_t i = 0; i < h.straight.size(); i += 2)
                 for (ZylModel::IndividualImp *mouse : {h.straight[i], h.derived[i]})
                     mouse->addTraitValue(h.trait("Weight"));
             for (size_t i = 1; i < h.straight.size(); i += 2)
                 for (ZylModel::IndividualImp *mouse : {h.straight[i], h.derived[i]})
                     for (const char *name : {"Age", "Energy", "Heading"})
                         mouse->addTraitValue(h.world.vole.getTrait(name));
         }},
        {"trait removed", [](Herd &h) { h.world.mouse.removeTrait(jovString("Bites")); }},
        {"readers installed",
         [](Herd &h) {
             h.previousAnswers = ZylModel::getterAnswers();
             h.answersReplaced = true;
             ZylModel::installGetterAnswers(passOnAnswers());
         }},
        {"rule added to the case",
         [](Herd &h) {
             ZylModel::BehaviorRule *extra = h.world.load(
                 rule("Set Quantitative Trait To", traitParam("Trait", "Mouse", "Bites") + param("Value", "7")),
                 &h.world.mouse);
             ASSERT_TRUE(extra);
             h.back()->addSubrule(h.world.rules.back().release());
             h.world.rules.pop_back();
         }},
    };
    struct Start
    {
        const char *state;
        float size;
    };
    const std::vector<Start> starts = {{"Yes", 2.0f}, {"No", 1.0f}, {"Yes", 0.5f}, {"Yes", 5.0f}, {"No", -1.0f},
                                       {"Yes", 1.0f}};
    for (const Change &change : changes) {
        for (const bool halfway : {false, true}) {
            Herd h;
            h.top = h.world.load(regrowth(), &h.world.mouse);
            ASSERT_TRUE(h.top) << change.what;
            ASSERT_TRUE(h.world.errors.empty()) << h.world.errors.front().toCString();
            for (const Start &start : starts) {
                jovTools::jovPosition where(30.0f, 20.0f);
                auto *derived =
                    dynamic_cast<ZylModel::IndividualImp *>(h.world.site->createIndividual(&h.world.mouse, where, true));
                ASSERT_TRUE(derived);
                ASSERT_NE(&typeid(*derived), &typeid(ZylModel::IndividualImp));
                h.straight.push_back(h.world.add(h.world.mouse, 10.0f, 10.0f));
                h.derived.push_back(derived);
                for (ZylModel::IndividualImp *mouse : {h.straight.back(), derived}) {
                    ASSERT_TRUE(mouse->setDiscreteTraitValue(h.trait("Browsed"), start.state));
                    mouse->setQuantTraitValue(h.trait("Size"), start.size);
                }
            }
            for (int step = 0; step < 8; ++step) {
                for (size_t i = 0; i < h.straight.size(); ++i) {
                    // Halfway through the third step, or before it.
                    if (step == 3 && i == (halfway ? h.straight.size() / 2 : 0))
                        change.apply(h);
                    h.world.run(h.top, h.straight[i]);
                    h.world.run(h.top, h.derived[i]);
                }
                for (size_t i = 0; i < h.straight.size(); ++i) {
                    const std::string where = std::string(change.what) + (halfway ? " halfway" : " between") +
                                              ", step " + std::to_string(step) + ", individual " + std::to_string(i);
                    for (ZylModel::Trait *trait : h.world.mouse.getAllTraits()) {
                        if (trait->getTraitType() == ZylModel::DiscreteTraitType)
                            EXPECT_EQ(h.straight[i]->getDiscreteTraitValue(trait),
                                      h.derived[i]->getDiscreteTraitValue(trait))
                                << where;
                        else
                            EXPECT_EQ(h.straight[i]->getQuantTraitValue(trait), h.derived[i]->getQuantTraitValue(trait))
                                << where << " " << trait->getName().toCString();
                    }
                }
            }
        }
    }
}

// The resolved way must also have done the rules' work: the sizes and
// states the regrowth gives, step by step, with a change of the shrinking
// constant between steps.
TEST(ResolvedCondition, RegrowthCountsDownAndGrowsBack)
{
    Herd h;
    h.top = h.world.load(regrowth(), &h.world.mouse);
    ASSERT_TRUE(h.top);
    ZylModel::IndividualImp *mouse = h.world.add(h.world.mouse, 10.0f, 10.0f);
    ASSERT_TRUE(mouse->setDiscreteTraitValue(h.trait("Browsed"), "Yes"));
    mouse->setQuantTraitValue(h.trait("Size"), 2.0f);
    struct Expected
    {
        const char *state;
        float size;
    };
    // Size 2 -> 1 -> 0 (grown back: 3, "No"), then left alone; browsed
    // again: 3 -> 2, then by 2 from the fifth step: 0, grown back.
    const std::vector<Expected> expected = {{"Yes", 1.0f}, {"No", 3.0f}, {"No", 3.0f},
                                            {"Yes", 2.0f}, {"No", 3.0f}, {"No", 3.0f}};
    for (size_t step = 0; step < expected.size(); ++step) {
        if (step == 3) {
            ASSERT_TRUE(mouse->setDiscreteTraitValue(h.trait("Browsed"), "Yes"));
        }
        if (step == 4)
            h.parameterOf<ZylModel::FloatParameter>(h.grow()->getSubrule(0), "Constant")->setFloat(-2.0f);
        EXPECT_TRUE(h.world.run(h.top, mouse));
        EXPECT_EQ(mouse->getDiscreteTraitValue(h.trait("Browsed")), jovString(expected[step].state)) << step;
        EXPECT_EQ(mouse->getQuantTraitValue(h.trait("Size")), expected[step].size) << step;
    }
}

// A condition whose case changes a number and then asks a condition about
// that number is run in one pass for the engine's own individual. Every
// kind of number question (either way round, "=I" and another trait left
// to the usual way), a change or a setting of the number, and a bounded
// number must leave the mice as the general way leaves them (a derived
// class, and readers passing every question on), with their answers.
TEST(ResolvedCondition, NumberChangedThenAskedAnswersAsTheGeneralWay)
{
    struct Form
    {
        const char *firstStep;
        const char *trait;
        const char *type;
        const char *constant;
        bool constantFirst;
    };
    auto numberIs = [](const Form &form) {
        const std::string traitGetter =
            getter("Species Quant Trait Value", "", traitParam("Trait", "Mouse", form.trait));
        const std::string constantGetter = getter("Number Constant", "", param("Constant", form.constant));
        return "<Comparison><ComparisonType>" + std::string(form.type) + "</ComparisonType>" +
               (form.constantFirst ? constantGetter + traitGetter : traitGetter + constantGetter) + "</Comparison>";
    };
    const std::vector<Form> forms = {
        {"change Size -1", "Size", "less than or equal to", "0", false},
        {"change Size -1", "Size", "more than or equal to", "0", true},
        {"change Size -0.5", "Size", "=I", "1", false},
        {"change Size -1", "Size", "=", "0", false},
        {"change Size -1", "Size", "!=", "1", false},
        {"change Size -1", "Size", "&lt;", "0", true},
        {"change Size -1", "Size", ">=", "-1", false},
        {"set Size 0.5", "Size", ">", "0", false},
        {"change Reserve -0.75", "Reserve", "&lt;=", "0", false},
        {"set Reserve 5", "Reserve", "=", "2", false},
        {"change Size -1", "Bites", "less", "1", false},
    };
    struct Start
    {
        const char *state;
        float size;
        float reserve;
    };
    const std::vector<Start> starts = {{"Yes", 2.0f, 1.5f}, {"No", 1.0f, 0.0f}, {"Yes", 0.5f, 0.25f},
                                       {"Yes", -1.0f, 2.0f}, {"Yes", 1.0f, 1.0f}, {"Yes", 3.0f, 0.5f}};
    for (const Form &form : forms) {
        const std::string what = std::string(form.firstStep) + ", then " + form.trait + " " + form.type + " " +
                                 form.constant + (form.constantFirst ? " (constant first)" : "");
        World world;
        ZylModel::TraitCreationInfo info;
        info.name = "Reserve";
        info.traitType = ZylModel::QuantTraitType;
        info.initType = ZylModel::DefaultValueInit;
        info.defaultValue = 0.0f;
        info.bounded = true;
        info.minValue = 0.0f;
        info.maxValue = 2.0f;
        ASSERT_TRUE(world.mouse.addTrait(&info, -1));
        const std::string first(form.firstStep);
        const std::string changed = first.substr(first.find(' ') + 1, first.rfind(' ') - first.find(' ') - 1);
        const std::string amount = first.substr(first.rfind(' ') + 1);
        const std::string firstRule =
            first.rfind("change", 0) == 0 ? traitChange(changed, amount) : setNumber(changed, amount);
        const std::string back = "<BehaviorRule>" + setState("No") + setNumber(form.trait, "3") + "</BehaviorRule>";
        ZylModel::BehaviorRule *top = world.load(
            conditionOf(stateIs("=", "Yes"), "<BehaviorRule>" + firstRule + conditionOf(numberIs(form), back) +
                                                 "</BehaviorRule>"),
            &world.mouse);
        ASSERT_TRUE(top) << what << (world.errors.empty() ? "" : world.errors.front().toCString());
        ASSERT_TRUE(world.errors.empty()) << what << ": " << world.errors.front().toCString();

        std::vector<MouseTrio> trios;
        for (const Start &start : starts) {
            trios.push_back(mouseTrio(world, 30.0f, 20.0f));
            ZylModel::IndividualImp *derived = trios.back().derived;
            ASSERT_TRUE(derived);
            ASSERT_NE(&typeid(*derived), &typeid(ZylModel::IndividualImp));
            // The trait's own texts: states met before, answered from memory.
            auto *browsed = static_cast<ZylModel::DiscreteTraitImp *>(world.mouse.getTrait("Browsed"));
            const jovString state = browsed->states()[std::string(start.state) == "Yes" ? 1 : 0];
            for (ZylModel::IndividualImp *mouse : {trios.back().straight, trios.back().passedOn, derived}) {
                ASSERT_TRUE(mouse->setDiscreteTraitValue(browsed, state));
                mouse->setQuantTraitValue(world.mouse.getTrait("Size"), start.size);
                mouse->setQuantTraitValue(world.mouse.getTrait("Reserve"), start.reserve);
            }
        }
        for (int step = 0; step < 6; ++step) {
            // The engine's own mice first, each run in a row (the joined
            // pass is kept between them), then the others.
            std::vector<bool> answers;
            for (const MouseTrio &trio : trios)
                answers.push_back(world.run(top, trio.straight));
            for (size_t i = 0; i < trios.size(); ++i) {
                const std::string where = what + ", step " + std::to_string(step) + ", start " + std::to_string(i);
                EXPECT_EQ(answers[i], world.run(top, trios[i].derived)) << where;
                {
                    PassOnReaders readers;
                    EXPECT_EQ(answers[i], world.run(top, trios[i].passedOn)) << where;
                }
                for (ZylModel::Trait *trait : world.mouse.getAllTraits()) {
                    for (ZylModel::IndividualImp *other : {trios[i].derived, trios[i].passedOn}) {
                        if (trait->getTraitType() == ZylModel::DiscreteTraitType)
                            EXPECT_EQ(trios[i].straight->getDiscreteTraitValue(trait),
                                      other->getDiscreteTraitValue(trait))
                                << where;
                        else
                            EXPECT_EQ(trios[i].straight->getQuantTraitValue(trait), other->getQuantTraitValue(trait))
                                << where << " " << trait->getName().toCString();
                    }
                }
            }
        }
        // The first mouse (browsed, size 2, reserve 1.5) was grown back at
        // some step for each question that can hold.
        if (std::string(form.trait) != "Bites") {
            EXPECT_EQ(trios[0].straight->getDiscreteTraitValue(world.mouse.getTrait("Browsed")), jovString("No"))
                << what;
        }
    }
}

} // namespace

} // namespace resolved_plan_test
