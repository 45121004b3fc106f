// A condition over the engine's own individuals answers its comparison and
// runs its case's rules straight where it can: states it has met before,
// trait numbers where the trait's hint says, the rules of a plain container
// from a table, a constant trait change and the two trait setters on the
// slot itself. Whatever takes the straight way must leave every individual
// as the general way does: each test runs the same rules for individuals
// that take it and for ones that cannot (a class derived from the engine's
// individual, readers that pass every question on, a hint that points
// elsewhere) and compares them after every step.

#include "../BehaviorWorld.h"
#include "ConditionTestParts.h"

#include "model/behavior/condition/Comparison.h"
#include "model/behavior/condition/ComparisonValue.h"
#include "model/behavior/condition/Condition.h"
#include "model/behavior/condition/GetterAnswers.h"
#include "model/organism/Trait.h"
#include "model/param/ScalarParameters.h"
#include "model/param/StringParameters.h"
#include "model/param/TraitParameters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace growing_condition_test {

using namespace behtest;

namespace {

// A browsed mouse counts down its size and, once at 0 or below, is no longer
// browsed and grows back; "Growth" (bounded to 0..5) shrinks on the way.
std::string regrowing()
{
    const std::string growBack = "<BehaviorRule>" + setState("No") + setNumber("Size", "3") + "</BehaviorRule>";
    return conditionOf(stateIs("=", "Yes"), "<BehaviorRule><Nickname>Grow</Nickname>" + traitChange("Size", "-1") +
                                                traitChange("Growth", "-1.5") +
                                                conditionOf(sizeAtMost("0"), growBack) + "</BehaviorRule>");
}

// A state text with data of its own (not shared with any other text).
jovString freshText(const std::string &text)
{
    return jovString(QByteArray(text.data(), int(text.size())));
}

ZylModel::Trait *addGrowth(World &world)
{
    ZylModel::TraitCreationInfo info;
    info.name = "Growth";
    info.traitType = ZylModel::QuantTraitType;
    info.initType = ZylModel::DefaultValueInit;
    info.defaultValue = 0.0f;
    info.bounded = true;
    info.minValue = 0.0f;
    info.maxValue = 5.0f;
    return world.mouse.addTrait(&info, -1);
}

struct Values
{
    jovString browsed;
    float size;
    float growth;
    float bites;
};

class Mice
{
public:
    explicit Mice(World &world)
        : browsed(world.mouse.getTrait("Browsed")), size(world.mouse.getTrait("Size")),
          growth(world.mouse.getTrait("Growth")), bites(world.mouse.getTrait("Bites"))
    {
    }
    Values of(ZylModel::IndividualImp *mouse) const
    {
        return {mouse->getDiscreteTraitValue(browsed), mouse->getQuantTraitValue(size),
                mouse->getQuantTraitValue(growth), mouse->getQuantTraitValue(bites)};
    }
    void set(ZylModel::IndividualImp *mouse, const jovString &state, float sizeValue, float growthValue) const
    {
        ASSERT_TRUE(mouse->setDiscreteTraitValue(browsed, state));
        mouse->setQuantTraitValue(size, sizeValue);
        mouse->setQuantTraitValue(growth, growthValue);
    }

    ZylModel::Trait *browsed;
    ZylModel::Trait *size;
    ZylModel::Trait *growth;
    ZylModel::Trait *bites;
};

void expectSame(const Values &a, const Values &b, const std::string &where)
{
    EXPECT_EQ(a.browsed, b.browsed) << where;
    EXPECT_EQ(a.size, b.size) << where;
    EXPECT_EQ(a.growth, b.growth) << where;
    EXPECT_EQ(a.bites, b.bites) << where;
}

TEST(GrowingCondition, LeavesEveryIndividualAsTheGeneralWayDoes)
{
    World world;
    ASSERT_TRUE(addGrowth(world));
    Mice mice(world);
    ZylModel::BehaviorRule *grow = world.load(regrowing(), &world.mouse);
    ASSERT_TRUE(grow);
    ASSERT_TRUE(world.errors.empty()) << world.errors.front().toCString();

    struct Start
    {
        jovString state;
        float size;
        float growth;
    };
    const jovString traitsOwnYes = static_cast<ZylModel::DiscreteTraitImp *>(mice.browsed)->states()[1];
    const std::vector<Start> starts = {
        {"Yes", 2.0f, 4.0f},          {"No", 0.5f, 1.0f},          {freshText("Yes"), 0.5f, 0.0f},
        {"Yes", 1.0f, 5.0f},          {traitsOwnYes, 3.0f, 2.0f}, {freshText("Yes"), -2.0f, 3.0f},
        {freshText("No"), -1.0f, 1.0f}, {"Yes", 0.0f, 0.5f},
    };
    // Each start three times: the engine's own individual with its readers,
    // the same under passed-on readers, and an individual of a derived class.
    std::vector<MouseTrio> trios;
    for (const Start &start : starts) {
        trios.push_back(mouseTrio(world, 50.0f, 25.0f));
        ZylModel::IndividualImp *derived = trios.back().derived;
        ASSERT_TRUE(derived);
        ASSERT_NE(&typeid(*derived), &typeid(ZylModel::IndividualImp));
        for (ZylModel::IndividualImp *mouse : {trios.back().straight, trios.back().passedOn, derived})
            mice.set(mouse, start.state, start.size, start.growth);
    }

    auto *caseRule = grow->getSubrule(0);
    ASSERT_TRUE(caseRule && caseRule->getNumSubrules() == 3);
    auto *change = dynamic_cast<ZylModel::FloatParameter *>(caseRule->getSubrule(0)->getParameter("Constant"));
    auto *stateText = dynamic_cast<ZylModel::StringParameter *>(
        static_cast<ZylModel::Condition *>(grow)->getComparison(0)->getParameter("Constant"));
    ASSERT_TRUE(change && stateText);

    for (int step = 0; step < 12; ++step) {
        // Changes as the model editor may make them between runs.
        if (step == 4)
            change->setFloat(-2.0f);
        if (step == 6)
            stateText->setString("No");
        if (step == 8)
            stateText->setString(freshText("No"));
        if (step == 9) {
            // A rule added to the case is run from then on.
            ASSERT_TRUE(world.load(setNumber("Bites", "7"), &world.mouse));
            caseRule->addSubrule(world.rules.back().release());
            world.rules.pop_back();
        }
        for (const MouseTrio &trio : trios) {
            // From step 10 the traits' hints point past every slot.
            if (step >= 10)
                for (ZylModel::Trait *trait : {mice.browsed, mice.size, mice.growth})
                    trait->setSlotHint(40);
            world.run(grow, trio.straight);
            world.run(grow, trio.derived);
            PassOnReaders readers;
            world.run(grow, trio.passedOn);
        }
        for (size_t i = 0; i < trios.size(); ++i) {
            const std::string where = "step " + std::to_string(step) + " start " + std::to_string(i);
            const Values straight = mice.of(trios[i].straight);
            expectSame(straight, mice.of(trios[i].passedOn), where + " passed on");
            expectSame(straight, mice.of(trios[i].derived), where + " derived");
        }
    }
    // The rules did their work: the first start (browsed, size 2, growth 4)
    // counted down to 0 in two steps, grew back and was left alone until the
    // constant asked for unbrowsed mice (from step 6: size 3 - 2 = 1, growth
    // 1 - 1.5 held at 0; step 7: size -1, grown back to 3; ...), and the
    // rule added at step 9 ran.
    const Values first = mice.of(trios[0].straight);
    EXPECT_EQ(first.browsed, jovString("No"));
    EXPECT_EQ(first.growth, 0.0f);
    EXPECT_EQ(first.size, 3.0f);
    EXPECT_EQ(first.bites, 7.0f);
    EXPECT_EQ(mice.of(trios[1].straight).growth, 0.0f);
}

// The nested comparison of every number type answers in the joined case as
// it does the general way: sizes counted down onto, past and short of the
// constant, and a size that is not a number (no ordering at all).
TEST(GrowingCondition, EveryNestedComparisonTypeAnswersAsTheGeneralWayDoes)
{
    World world;
    ASSERT_TRUE(addGrowth(world));
    Mice mice(world);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<float> sizes = {3.0f, 2.0f, 1.0f, 0.5f, 0.0f, -1.0f, nan};
    for (const char *type : {"=", "!=", "more", "less", "more than or equal to", "less than or equal to"}) {
        const std::string nested = "<Comparison><ComparisonType>" + std::string(type) + "</ComparisonType>" +
                                   getter("Species Quant Trait Value", "", traitParam("Trait", "Mouse", "Size")) +
                                   getter("Number Constant", "", param("Constant", "1")) + "</Comparison>";
        const std::string growBack = "<BehaviorRule>" + setState("No") + setNumber("Growth", "5") + "</BehaviorRule>";
        ZylModel::BehaviorRule *grow =
            world.load(conditionOf(stateIs("=", "Yes"), "<BehaviorRule><Nickname>Grow</Nickname>" +
                                                            traitChange("Size", "-1") +
                                                            conditionOf(nested, growBack) + "</BehaviorRule>"),
                       &world.mouse);
        ASSERT_TRUE(grow) << type << " " << (world.errors.empty() ? "" : world.errors.front().toCString());
        ASSERT_TRUE(world.errors.empty()) << world.errors.front().toCString();
        // One text shared by every mouse, so its answer is remembered and
        // the joined case answers from the second mouse on.
        const jovString yes("Yes");
        std::vector<MouseTrio> trios;
        for (float size : sizes) {
            trios.push_back(mouseTrio(world, 50.0f, 25.0f));
            for (ZylModel::IndividualImp *mouse : {trios.back().straight, trios.back().derived})
                mice.set(mouse, yes, size, 1.0f);
        }
        for (int step = 0; step < 4; ++step) {
            for (const MouseTrio &trio : trios) {
                world.run(grow, trio.straight);
                world.run(grow, trio.derived);
            }
            for (size_t i = 0; i < trios.size(); ++i) {
                const std::string where =
                    std::string(type) + " step " + std::to_string(step) + " start " + std::to_string(i);
                const Values straight = mice.of(trios[i].straight);
                const Values derived = mice.of(trios[i].derived);
                EXPECT_EQ(straight.browsed, derived.browsed) << where;
                EXPECT_EQ(straight.growth, derived.growth) << where;
                if (std::isnan(derived.size))
                    EXPECT_TRUE(std::isnan(straight.size)) << where;
                else
                    EXPECT_EQ(straight.size, derived.size) << where;
            }
            // After the first step the nested case has run for some sizes
            // and not for others.
            if (step == 0) {
                int grown = 0;
                for (const MouseTrio &trio : trios)
                    grown += mice.of(trio.straight).browsed == jovString("No") ? 1 : 0;
                EXPECT_GT(grown, 0) << type;
                EXPECT_LT(grown, int(trios.size())) << type;
            }
        }
    }
}

// The state answers remembered by a comparison must follow the texts: many
// texts with data of their own (more than are remembered), texts replaced
// (their old data freed and reused), and constants changed between runs.
TEST(GrowingCondition, RememberedStatesFollowNewTextsAndConstants)
{
    World world;
    ASSERT_TRUE(addGrowth(world));
    Mice mice(world);
    struct Variant
    {
        const char *type;
        bool holdsWhenEqual;
    };
    for (const Variant variant : {Variant{"=", true}, Variant{"!=", false}}) {
        ZylModel::BehaviorRule *bite =
            world.load(conditionOf(stateIs(variant.type, "Yes"), setNumber("Bites", "1")), &world.mouse);
        ASSERT_TRUE(bite);
        ZylModel::Comparison *comparison = static_cast<ZylModel::Condition *>(bite)->getComparison(0);
        auto *constant = dynamic_cast<ZylModel::StringParameter *>(comparison->getParameter("Constant"));
        ASSERT_TRUE(constant);
        // Fewer mice than texts remembered, so a freed text's data, taken
        // again by the next mouse's new text, may still be remembered.
        std::vector<ZylModel::IndividualImp *> herd;
        for (int i = 0; i < 3; ++i)
            herd.push_back(world.add(world.mouse, 5.0f + float(i), 5.0f));
        const std::vector<std::string> constants = {"Yes", "No", "Yes", "", "Ye", "Yes ", "No", "Yes"};
        for (size_t round = 0; round < constants.size() * 3; ++round) {
            const std::string wanted = constants[round % constants.size()];
            if (round % 2 == 0)
                constant->setString(wanted.c_str());
            else
                constant->setString(freshText(wanted));
            for (int pass = 0; pass < 3; ++pass) {
                for (size_t i = 0; i < herd.size(); ++i) {
                    // Neighbours hold different texts; every mouse gets a
                    // text with data of its own at every pass.
                    const std::string state = (i + round) % 2 == 0 ? "No" : "Yes";
                    ASSERT_TRUE(herd[i]->setDiscreteTraitValue(mice.browsed, freshText(state)));
                    herd[i]->setQuantTraitValue(mice.bites, 0.0f);
                    world.run(bite, herd[i]);
                    const bool holds = (state == wanted) == variant.holdsWhenEqual;
                    EXPECT_EQ(herd[i]->getQuantTraitValue(mice.bites), holds ? 1.0f : 0.0f)
                        << variant.type << " round " << round << " pass " << pass << " mouse " << i << " state "
                        << state << " constant '" << wanted << "'";
                    // A key told for an answer is answered so by the lookup.
                    for (const bool answer : {false, true}) {
                        const void *key = comparison->rememberedKeyAnswering(answer);
                        if (key != comparison) {
                            EXPECT_EQ(comparison->rememberedStateAnswer(key), int(answer))
                                << variant.type << " round " << round << " pass " << pass << " mouse " << i;
                        }
                    }
                }
            }
        }
    }
}

// The trait setters and the constant change on the engine's own individual
// against a derived one, for values that are, and are not, what the trait
// takes, and for a trait parameter changed to a trait of another kind.
TEST(GrowingCondition, SettersAndTraitChangeAnswerAsTheGeneralWayDoes)
{
    World world;
    ASSERT_TRUE(addGrowth(world));
    Mice mice(world);
    struct Case
    {
        std::string rule;
        // Set after loading: the trait parameter's trait (of the mouse, or
        // of the vole when so marked), when not null.
        const char *otherTrait;
        bool ofVole = false;
    };
    const std::vector<Case> cases = {
        {setState("Yes"), nullptr},
        {setState("No"), nullptr},
        {setState("Maybe"), nullptr},
        {setState(""), nullptr},
        {setState("Yes"), "Size"},
        {setNumber("Growth", "7"), nullptr},
        {setNumber("Growth", "2.5"), nullptr},
        {setNumber("Size", "-4"), nullptr},
        {setNumber("Size", "2"), "Browsed"},
        {traitChange("Growth", "2"), nullptr},
        {traitChange("Growth", "-0.75"), nullptr},
        {traitChange("Size", "0.5"), nullptr},
        {traitChange("Size", "1"), "Browsed"},
        {traitChange("Size", "1"), "Energy", true},
        {setState("Yes"), "Energy", true},
    };
    for (const Case &c : cases) {
        ZylModel::BehaviorRule *rule = world.load(c.rule, &world.mouse);
        ASSERT_TRUE(rule) << c.rule;
        if (c.otherTrait) {
            auto *trait = dynamic_cast<ZylModel::SpeciesTraitParameter *>(rule->getParameter("Trait"));
            ASSERT_TRUE(trait);
            ZylModel::SpeciesImp &owner = c.ofVole ? world.vole : world.mouse;
            ASSERT_TRUE(owner.getTrait(c.otherTrait));
            trait->setPair({&owner, owner.getTrait(c.otherTrait)});
        }
        ZylModel::IndividualImp *straight = world.add(world.mouse, 10.0f, 10.0f);
        jovTools::jovPosition where(12.0f, 10.0f);
        auto *derived = dynamic_cast<ZylModel::IndividualImp *>(world.site->createIndividual(&world.mouse, where, true));
        ASSERT_TRUE(derived);
        for (ZylModel::IndividualImp *mouse : {straight, derived})
            mice.set(mouse, "No", 1.0f, 4.0f);
        for (int round = 0; round < 3; ++round) {
            // The last round with the hints pointing elsewhere.
            if (round == 2)
                for (ZylModel::Trait *trait : {mice.browsed, mice.size, mice.growth})
                    trait->setSlotHint(40);
            EXPECT_TRUE(world.run(rule, straight)) << c.rule;
            EXPECT_TRUE(world.run(rule, derived)) << c.rule;
            expectSame(mice.of(straight), mice.of(derived), c.rule + " round " + std::to_string(round));
        }
    }

    // A state value changed between runs, to other states, to texts that are
    // none, and back.
    ZylModel::BehaviorRule *setter = world.load(setState("Yes"), &world.mouse);
    ASSERT_TRUE(setter);
    auto *value = dynamic_cast<ZylModel::StringParameter *>(setter->getParameter("Value"));
    ASSERT_TRUE(value);
    ZylModel::IndividualImp *straight = world.add(world.mouse, 10.0f, 10.0f);
    jovTools::jovPosition where(12.0f, 10.0f);
    auto *derived = dynamic_cast<ZylModel::IndividualImp *>(world.site->createIndividual(&world.mouse, where, true));
    ASSERT_TRUE(derived);
    for (const char *text : {"Yes", "No", "Maybe", "No", "yes", "Yes", "", "No"}) {
        value->setString(text);
        for (ZylModel::IndividualImp *mouse : {straight, derived})
            EXPECT_TRUE(world.run(setter, mouse));
        EXPECT_EQ(straight->getDiscreteTraitValue(mice.browsed), derived->getDiscreteTraitValue(mice.browsed)) << text;
        if (jovString(text) == "Yes" || jovString(text) == "No") {
            EXPECT_EQ(straight->getDiscreteTraitValue(mice.browsed), jovString(text));
        }
    }
    EXPECT_TRUE(world.errors.empty()) << (world.errors.empty() ? "" : world.errors.front().toCString());
}

} // namespace

} // namespace growing_condition_test
