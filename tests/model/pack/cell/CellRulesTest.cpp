// Whole-cell rules: mutation counting by state and rate, and random spacing
// steps within the allowed environment states.

#include "CellWorld.h"

#include "model/rule/InfoGetter.h"

#include <gtest/gtest.h>

namespace cell_rules_test {

namespace {

using namespace cellworld;

// A getter of the kind that the "Location getter" role accepts; the spacing test only assigns it
// and never asks it for positions.
class SpacingPlaces : public PositionGetter
{
public:
    explicit SpacingPlaces(VisibleModel *model) : PositionGetter("Places", "Places", model) {}
};

// Derives from InfoGetter directly and is no PositionGetter, which makes it the wrong kind for the
// location role.
class SpacingNumber : public InfoGetter
{
public:
    explicit SpacingNumber(VisibleModel *model) : InfoGetter("Number", "Number", model) {}
    int getInfoType() override { return 3; }
};

// Both species own a trait called "Mutations". That lets a test tell a rule that uses the trait it
// was given from one that looks the name up in the individual's own species.
struct CellRules : testing::Test
{
    CellRules() : rules(&world.model)
    {
        cells = world.addSpecies("Cell");
        count = addQuantTrait(*cells, "Mutations", 0.0f);
        state = addDiscreteTrait(*cells, "State", {"Normal", "Mutant"}, "Normal");
        other = world.addSpecies("Other");
        otherCount = addQuantTrait(*other, "Mutations", 0.0f);
        world.start();
    }
    World world;
    Rules rules;
    SpeciesImp *cells = nullptr;
    SpeciesImp *other = nullptr;
    Trait *count = nullptr;
    Trait *state = nullptr;
    Trait *otherCount = nullptr;
};

TEST_F(CellRules, MutationsCountByTheRateOfTheCellsState)
{
    BehaviorRule *rule = rules.behavior(cells, "Add Cell Mutations",
                                        traitPair("Trait", "Cell", "Mutations") +
                                            traitPair("Mutation rate trait", "Cell", "State") +
                                            parameterXml("Low mutation rate", "1") + parameterXml("High mutation rate", "0.3"));
    ASSERT_TRUE(rule);
    IndividualImp *normal = world.add(cells, 5.0f, 5.0f);
    IndividualImp *mutant = world.add(cells, 6.0f, 5.0f);
    mutant->setDiscreteTraitValue(state, jovString("Mutant"));
    // The draws are used in the order normal, mutant, normal, mutant. The normal cell has rate 1,
    // and 0.9 and 0.2 are both below it, so it counts 2. The mutant has rate 0.3: 0.5 misses and
    // 0.2 hits, so it counts 1.
    ScriptedDraws draws({0.9f, 0.5f, 0.2f, 0.2f});
    for (int step = 0; step < 2; ++step) {
        EXPECT_TRUE(rule->doRules(normal, world.running.get()));
        EXPECT_TRUE(rule->doRules(mutant, world.running.get()));
    }
    EXPECT_EQ(normal->getQuantTraitValue(count), 2.0f);
    EXPECT_EQ(mutant->getQuantTraitValue(count), 1.0f);

    // A trait of another species changes nothing and draws nothing.
    BehaviorRule *foreign = rules.behavior(other, "Add Cell Mutations",
                                           traitPair("Trait", "Cell", "Mutations") + parameterXml("Low mutation rate", "1"));
    // The stranger has a "Mutations" trait of its own, and the rate of 1 would raise it if the
    // rule matched traits by name alone.
    IndividualImp *stranger = world.add(other, 7.0f, 5.0f);
    EXPECT_TRUE(foreign->doRules(stranger, world.running.get()));
    EXPECT_EQ(stranger->getQuantTraitValue(otherCount), 0.0f);
    EXPECT_EQ(ScriptedDraws::left(), 0u);
}

TEST_F(CellRules, SpacingStepsBySpeedAndKeepsItsGetter)
{
    BehaviorRule *rule = rules.behavior(cells, "Cell Spacing", parameterXml("Speed", "2"));
    ASSERT_TRUE(rule);
    IndividualImp *one = world.add(cells, 20.0f, 20.0f);
    {
        // The draw is a fraction of a full turn: 0.25 gives 90 degrees. At speed 2 the cell moves
        // from (20, 20) by (0, 2) and ends at (20, 22).
        ScriptedDraws draws({0.25f});
        EXPECT_TRUE(rule->doRules(one, world.running.get()));
    }
    EXPECT_NEAR(one->getPosition().x, 20.0f, 1e-4);
    EXPECT_NEAR(one->getPosition().y, 22.0f, 1e-4);

    std::vector<jovString> errors;
    SpacingPlaces places(&world.model);
    SpacingNumber number(&world.model);
    // A known role with the wrong kind of getter, then a good getter under an unknown role. Each
    // adds one message to errors.
    rule->setInfoGetter("Location getter", &number, &errors);
    rule->setInfoGetter("Helper", &places, &errors);
    EXPECT_EQ(errors.size(), 2u);
    // The right getter in the right role is accepted, so the number of messages stays at two.
    rule->setInfoGetter("Location getter", &places, &errors);
    EXPECT_EQ(errors.size(), 2u);
    // The holder belongs to the caller. Exactly one pair in it shows that the two refused
    // assignments left nothing behind.
    std::unique_ptr<InfoGetterUseNameVecHolder> pairs(rule->getInfoGetters());
    ASSERT_EQ(pairs->pairs.size(), 1u);
    EXPECT_EQ(pairs->pairs[0]->getter, &places);
}

} // namespace

} // namespace cell_rules_test
