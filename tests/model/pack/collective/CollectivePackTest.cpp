// The animal-group rules by name: each name makes its rule, which loads its
// parameters in their fixed order, runs and is written back as it was read.

#include "CollectiveWorld.h"

#include "model/pack/collective/FlockingRules.h"
#include "model/pack/collective/NeighborStateRules.h"
#include "model/pack/collective/ScatterRules.h"

#include "jovTools/values/jovValue.h"
#include "jovTools/xml/jovXMLElement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <typeinfo>

namespace collective_pack_test {

using namespace collectivetest;

namespace {

// One row of the table both tests walk: what a rule name should produce, and a working set of
// settings to load it with.
struct PackCase
{
    const char *name;
    // A type_info cannot be copied, so the row holds a reference. The object typeid refers to
    // lives until the program ends, which keeps the reference valid in the returned vector.
    const std::type_info &kind;
    std::vector<std::string> parameters; // in declaration order
    std::string settings;                // the element's parameters and getters
    // Pointer to member, so the table can be built before a World exists. world.*c.species then
    // picks bird or firefly in whichever world the test has at hand.
    ZylModel::SpeciesImp World::*species;
};

// Builds the rows afresh on each call. The settings may leave out parameters that the list names,
// so loading also covers values the text does not give: Fish Scatter lists Scatter Time but sets
// just Heading trait, Speed and Scatter Interval. A parameter added to a rule, renamed or moved
// needs the same change in its list here, because the first test compares the whole list in order.
std::vector<PackCase> packCases()
{
    const std::string fireflyScatter = traitParam("Heading trait", "Firefly", "Heading") +
                                       traitParam("Speed trait", "Firefly", "Speed") +
                                       traitParam("Drawing Code trait", "Firefly", "Code") +
                                       traitParam("Excitation Trait", "Firefly", "Excitation") +
                                       param("Scatter Interval", "3") + param("Scatter Time", "2");
    return {
        {"Bird Movement",
         typeid(ZylModel::BirdMoveBehRule),
         {"Heading trait", "Speed trait", "Avoid closest neighbors", "Number of neighbors to avoid",
          "Avoid closest neighbors strength", "Personal space", "Personal space distance", "Personal space strength",
          "Move toward neighbors", "Move toward neighbors strength", "Limit heading change",
          "Maximum heading change", "Align with neighbors", "Number of neighbors to align with",
          "Align with neighbors strength", "Form line", "Form line strength", "Target distance behind neighbor",
          "View angle (line)", "Move in x direction", "Strength of tendency to move in x direction", "Avoid walls",
          "Avoid walls strength", "Avoid walls distance", "View angle (general)"},
         birdTraits() + param("Personal space", "true") + param("Personal space distance", "4") +
             param("Personal space strength", "0.5") + param("Align with neighbors", "true") +
             param("Form line", "true") + param("Form line strength", "0.2") +
             param("View angle (general)", "3") + neighbors("20"),
         &World::bird},
        {"Bird Flock",
         typeid(ZylModel::BirdFlockBehRule),
         {"Heading trait", "Speed trait", "Personal space", "Personal space distance", "Personal space strength",
          "Move toward neighbors", "Move toward neighbors strength", "Limit heading change",
          "Maximum heading change", "Align with neighbors", "Number of neighbors to align with",
          "Align with neighbors strength"},
         birdTraits() + param("Move toward neighbors", "true") + param("Move toward neighbors strength", "0.1") +
             param("Limit heading change", "true") + param("Maximum heading change", "0.4") + neighbors("20"),
         &World::bird},
        {"Firefly Scatter",
         typeid(ZylModel::ScatterFirefliesBehRule),
         {"Heading trait", "Speed trait", "Drawing Code trait", "Excitation Trait", "Scatter Interval",
          "Scatter Time", "Excitation Threshold"},
         fireflyScatter,
         &World::firefly},
        {"Fish Scatter",
         typeid(ZylModel::ScatterFishBehRule),
         {"Heading trait", "Speed", "Scatter Interval", "Scatter Time"},
         traitParam("Heading trait", "Bird", "Heading") + param("Speed", "2") + param("Scatter Interval", "4"),
         &World::bird},
        {"QiX Flock",
         typeid(ZylModel::QiXFlockBehRule),
         {"Speed", "Flexibility", "View Angle", "Noise", "Repel Range", "Dir Range", "Pos Range", "Heading trait"},
         param("Speed", "1") + param("Flexibility", "30") + param("View Angle", "2") + param("Noise", "0.1") +
             param("Repel Range", "1") + param("Dir Range", "3") + param("Pos Range", "8") +
             traitParam("Heading trait", "Bird", "Heading") + neighbors("20"),
         &World::bird},
        {"Match Neighbor State",
         typeid(ZylModel::MatchNeighborStateBehRule),
         {"State Trait", "Cool Trait", "Chance Match 2 Neighbors"},
         traitParam("State Trait", "Bird", "Color") + traitParam("Cool Trait", "Bird", "Cool") +
             param("Chance Match 2 Neighbors", "0.5") + neighbors("20", "3"),
         &World::bird},
        {"Blink With Neighbors",
         typeid(ZylModel::BlinkWithNeighborsBehRule),
         {"Excitation Trait", "Countdown Trait", "Firing Trait", "Last Firing Trait", "Excitation Threshold",
          "Time To Fire", "Reset Trigger", "Excitation Buffer"},
         blinkTraits() + param("Excitation Threshold", "6") + param("Time To Fire", "2"),
         &World::firefly},
    };
}

// Collects the names in the order getParameters returns them. Neither sorting nor removing
// duplicates is intended, since the comparison with the table is also the check on the order.
std::vector<std::string> parameterNames(ZylModel::BehaviorRule *rule)
{
    std::vector<std::string> names;
    for (jovTools::jovValue *value : rule->getParameters())
        names.push_back(value->getName().toCString());
    return names;
}

} // namespace

// Makes each rule bare, by name and without XML, so the type and parameter list are checked apart
// from loading. One World serves all rows because nothing is run in it.
TEST(CollectivePack, EveryNameMakesItsRuleAndNothingElseMatches)
{
    World world;
    for (const PackCase &c : packCases()) {
        std::unique_ptr<ZylModel::BehaviorRule> made(
            ZylModel::BehaviorRule::makeBehaviorRule(c.name, "nick", &world, &(world.*c.species), &world.errors));
        // A null result has to end the test here, since the next lines dereference the pointer.
        ASSERT_TRUE(made) << c.name;
        // typeid on the dereferenced pointer gives the class of the object made, not the
        // BehaviorRule base, so a name bound to the wrong rule class shows up.
        EXPECT_EQ(typeid(*made), c.kind) << c.name;
        EXPECT_EQ(made->getRuleName(), jovString(c.name));
        EXPECT_EQ(parameterNames(made.get()), c.parameters) << c.name;
    }
    // Checked before the failing lookup below, so that errors[0] there is known to come from that
    // lookup.
    EXPECT_TRUE(world.errors.empty());
    // Names match exactly: another letter case is not one of the pack's.
    std::unique_ptr<ZylModel::BehaviorRule> other(
        ZylModel::BehaviorRule::makeBehaviorRule("qix flock", "nick", &world, &world.bird, &world.errors));
    EXPECT_FALSE(other);
    ASSERT_EQ(world.errors.size(), 1u);
    EXPECT_EQ(world.errors[0], jovString("Behavior Rule 'qix flock' is not a known rule."));
}

// Takes each row through load, run, write, load and write again. Each row gets its own World, so
// individuals, errors and getter links from one rule cannot reach the next.
TEST(CollectivePack, EveryRuleLoadsRunsAndIsWrittenBackAsRead)
{
    for (const PackCase &c : packCases()) {
        World world;
        world.runData.timestep = 1;
        ZylModel::SpeciesImp &species = world.*c.species;
        ZylModel::BehaviorRule *loaded = world.load(rule(c.name, c.settings), &species);
        ASSERT_TRUE(loaded) << c.name;
        EXPECT_TRUE(world.errors.empty()) << c.name << ": " << (world.errors.empty() ? "" : world.errors[0].toCString());

        // Six individuals stand 3 apart in x, from 20 to 35, with y alternating between 30 and 31.
        // For the rules with a getter, the maximum search distance of 20 covers the whole group,
        // so the neighbour code has work to do.
        std::vector<ZylModel::IndividualImp *> members;
        for (int i = 0; i < 6; ++i)
            members.push_back(world.add(species, 20.0f + 3.0f * float(i), 30.0f + float(i % 2)));
        // All members act before the time moves on, and the site's step and the run's global
        // timestep advance together. The run starts at timestep 1 and ends at 13. Twelve steps go
        // past the Scatter Interval of 3 or 4 several times.
        for (int step = 0; step < 12; ++step) {
            for (ZylModel::IndividualImp *one : members)
                world.run(loaded, one);
            world.site->incrementTimestep();
            ++world.runData.timestep;
        }
        // A NaN that enters a position or heading tends to stay through later arithmetic, so one
        // look after the last step is enough. Both species have a trait named Heading, which lets
        // the same check serve all rows.
        for (ZylModel::IndividualImp *one : members) {
            const jovPosition p = one->getPosition();
            EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y)) << c.name;
            EXPECT_TRUE(std::isfinite(one->getQuantTraitValue("Heading"))) << c.name;
        }

        std::unique_ptr<jovTools::jovXMLElement> written(loaded->makeXMLRepresentation());
        ASSERT_TRUE(written);
        // The second rule is loaded from the first one's output into the same world, which keeps
        // both rules until it is destroyed.
        ZylModel::BehaviorRule *again = world.load(written->toJovString().toCString(), &species);
        ASSERT_TRUE(again) << c.name;
        std::unique_ptr<jovTools::jovXMLElement> rewritten(again->makeXMLRepresentation());
        // Output is compared with output, not with the settings text, so layout and parameters the
        // settings left out do not matter. A value lost or altered on reading back makes the two
        // differ.
        EXPECT_EQ(written->toJovString(), rewritten->toJovString()) << c.name;
        EXPECT_EQ(written->getChildValue("RuleName"), jovString(c.name));
        // The getter binding of the rules that look at neighbours is kept.
        const bool looks = c.settings.find("Neighbor getter") != std::string::npos;
        // Rows built with neighbors() must write one binding. The others, such as Fish Scatter,
        // must write none.
        EXPECT_EQ(written->getChildren(jovString("UseInfoGetter"), false, false).size(), looks ? 1u : 0u) << c.name;
    }
}

} // namespace collective_pack_test
