// Trait definitions and the trait list: creation from records, allowed values,
// lookups, reordering, renaming, removal and restricted edits.
#include "OrganismFakes.h"

#include "model/core/ZylModelException.h"
#include "model/organism/TraitBase.h"
#include "model/param/ParameterElement.h"
#include "model/param/ParameterOwnerImp.h"

#include <gtest/gtest.h>

namespace trait_list_test {

using namespace ZylModel;
using namespace OrganismTest;

namespace {

// Only the fields a discrete trait with a default needs are filled in. Tests that want a
// distribution or a genetic map start from this record and overwrite initType.
TraitCreationInfo discreteRecord(const jovString &name, std::vector<jovString> states, const jovString &defaultState)
{
    TraitCreationInfo info;
    info.name = name;
    info.traitType = DiscreteTraitType;
    info.initType = DefaultValueInit;
    info.states = std::move(states);
    info.defaultState = defaultState;
    return info;
}

TraitCreationInfo quantRecord(const jovString &name, bool bounded, float min, float max, float defaultValue)
{
    TraitCreationInfo info;
    info.name = name;
    info.traitType = QuantTraitType;
    info.initType = DefaultValueInit;
    info.bounded = bounded;
    info.minValue = min;
    info.maxValue = max;
    info.defaultValue = defaultValue;
    return info;
}

std::vector<jovString> names(TraitOwnerImp &list)
{
    std::vector<jovString> out;
    for (Trait *trait : list.getAllTraits())
        out.push_back(trait->getName());
    return out;
}

void addNamed(TraitOwnerImp &list, std::initializer_list<const char *> traitNames)
{
    // The record ends with each pass of the loop, so a trait must take what it needs from it while
    // it is being added. Index -1 appends, which keeps the traits in the order of the names.
    for (const char *name : traitNames) {
        TraitCreationInfo info = quantRecord(name, false, 0, 0, 0);
        ASSERT_NE(list.addTrait(&info, -1), nullptr);
    }
}

} // namespace

TEST(TraitDefinitions, DiscreteDefaultStateMissingFromStatesIsAppendedCaseSensitively)
{
    // Blue is already a state, so the list stays as it is. Green is missing and goes to the end,
    // and so does red, because it is not the same text as Red.
    struct Case
    {
        const char *defaultState;
        std::vector<jovString> expected;
    } cases[] = {
        {"Green", {"Red", "Blue", "Green"}},
        {"red", {"Red", "Blue", "red"}},
        {"Blue", {"Red", "Blue"}},
    };
    for (const Case &c : cases) {
        TraitOwnerImp list;
        TraitCreationInfo info = discreteRecord("Colour", {"Red", "Blue"}, c.defaultState);
        // The cast relies on traitType in the record, which decides the class of the trait that
        // addTrait makes.
        auto *trait = static_cast<DiscreteTraitImp *>(list.addTrait(&info, -1));
        ASSERT_NE(trait, nullptr) << c.defaultState;
        EXPECT_EQ(trait->getStates(), c.expected) << c.defaultState;
        EXPECT_EQ(trait->getInitialTraitValue(nullptr, nullptr), jovString(c.defaultState));
        EXPECT_FALSE(trait->valueAllowed("blue"));
    }
}

TEST(TraitDefinitions, QuantitativeBoundsDecideAllowedAndInitialValues)
{
    // initializer value -> initial value on a trait bounded 0..10
    const std::pair<float, float> initial[] = {{12, 10}, {-3, 0}, {4, 4}};
    for (const auto &c : initial) {
        // The initial value is forced into the bounds: 12 comes out as 10, -3 as 0, and 4 is kept.
        QuantTraitImp trait("Size", nullptr, false, true, 0, 10, c.first);
        EXPECT_EQ(trait.getInitialTraitValue(nullptr, nullptr), c.second) << c.first;
    }
    QuantTraitImp bounded("Size", nullptr, false, true, 0, 10, 1);
    // Both ends belong to the range, so 10 is allowed and the slightly larger 10.0001 is not.
    EXPECT_TRUE(bounded.valueAllowed(10));
    EXPECT_FALSE(bounded.valueAllowed(10.0001f));
    EXPECT_EQ(bounded.getMinPossibleValue(), 0);
    EXPECT_EQ(bounded.getMaxPossibleValue(), 10);

    // Upper bound below the lower one: nothing is allowed; below the lower
    // bound gives it, anything else the upper bound.
    QuantTraitImp reversed("Odd", nullptr, false, true, 5, 1, 0);
    EXPECT_FALSE(reversed.valueAllowed(3));
    // The lower bound is tested first: 2 is under 5 and becomes 5. 7 is not, so it gets the upper
    // bound 1, even though that is smaller than the lower one.
    EXPECT_EQ(reversed.getAllowedValue(2), 5);
    EXPECT_EQ(reversed.getAllowedValue(7), 1);

    QuantTraitImp unbounded("Free", nullptr, false, false, 0, 0, 7);
    EXPECT_TRUE(unbounded.valueAllowed(-1e30f));
    // Without bounds there is no smallest or largest value, and asking for one throws instead of
    // returning the zeros passed to the constructor.
    EXPECT_THROW(unbounded.getMinPossibleValue(), ZylModelException);
    EXPECT_THROW(unbounded.getMaxPossibleValue(), ZylModelException);
}

TEST(TraitDefinitions, BoundedDistributionMustLieWithinTheBounds)
{
    // What is checked depends on the type. For a uniform distribution both ends must lie in 0 to
    // 10, so 10.001 and -0.5 fail. For a normal one it is the mean: 10 passes with variance 1,
    // although draws could land above 10. For a custom one every listed value counts, so 12 fails
    // beside a valid 1.
    struct Case
    {
        int type;
        float mean, low, high;
        std::vector<jovTools::QuantProb> points;
        bool accepted;
    } cases[] = {
        {UniformDistribution, 0, 0, 10, {}, true},
        {UniformDistribution, 0, 0, 10.001f, {}, false},
        {UniformDistribution, 0, -0.5f, 5, {}, false},
        {NormalDistribution, 10, 0, 0, {}, true},
        {NormalDistribution, 11, 0, 0, {}, false},
        {CustomDistribution, 0, 0, 0, {{1, 1}, {10, 1}}, true},
        {CustomDistribution, 0, 0, 0, {{1, 1}, {12, 1}}, false},
    };
    for (const Case &c : cases) {
        TraitOwnerImp list;
        TraitCreationInfo info = quantRecord("Size", true, 0, 10, 0);
        info.initType = DistributionInit;
        info.distributionType = c.type;
        info.mean = c.mean;
        info.variance = 1;
        info.distributionMin = c.low;
        info.distributionMax = c.high;
        info.quantProbs = c.points;
        if (c.accepted) {
            EXPECT_NE(list.addTrait(&info, -1), nullptr) << c.type << " " << c.high;
        } else {
            // The refusal comes as an exception, not as null, and the catch block lets the test
            // check its message. The list must be left without a half-made trait, which the count
            // of 0 confirms.
            try {
                list.addTrait(&info, -1);
                ADD_FAILURE() << "accepted type " << c.type;
            } catch (const ZylModelException &e) {
                EXPECT_EQ(e.message, jovString("Error creating trait"));
            }
            EXPECT_EQ(list.getNumberOfTraits(), 0);
        }
    }
}

TEST(TraitDefinitions, PositionListAndRuleBehaviour)
{
    PositionTraitImp position("Home", false, true, jovTools::jovRect(0, 10, 0, 10), jovTools::jovPosition(1, 1));
    // Each coordinate is limited by itself: 12,5 becomes 10,5 because only x is out of range,
    // while -1,20 becomes 0,10 with both changed.
    const jovTools::jovPosition a = position.getAllowedValue(jovTools::jovPosition(12, 5));
    const jovTools::jovPosition b = position.getAllowedValue(jovTools::jovPosition(-1, 20));
    EXPECT_EQ(a, jovTools::jovPosition(10, 5));
    EXPECT_EQ(b, jovTools::jovPosition(0, 10));
    EXPECT_TRUE(position.valueAllowed(jovTools::jovPosition(10, 0)));

    QuantListTraitImp list("Samples", 5, false);
    // The list starts empty in spite of the 5 passed to the constructor.
    EXPECT_TRUE(list.getInitialTraitValue(nullptr, nullptr).empty());
    FakeIndividual individual;
    EXPECT_TRUE(list.doInitializingRule(&individual, reinterpret_cast<SimulationSite *>(&individual)));

    // A bounded position whose default lies outside its range is refused loudly.
    TraitOwnerImp owner;
    TraitCreationInfo info;
    info.name = "Nest";
    info.traitType = PositionTraitType;
    info.initType = DefaultValueInit;
    info.bounded = true;
    info.range = jovTools::jovRect(0, 1, 0, 1);
    info.defaultPosition = jovTools::jovPosition(2, 2);
    // This differs from a bounded quantitative trait, whose default is moved to the nearest bound
    // and accepted.
    EXPECT_THROW(owner.addTrait(&info, -1), ZylModelException);
    // A fresh record has list size 0.
    EXPECT_EQ(TraitCreationInfo().listSize, 0);
}

TEST(TraitDefinitions, GenderSpecificTraitGivesTheOtherGenderItsValue)
{
    FakeSpecies species;
    LocusImp *locus = species.addLocus("L", {'a', 'b'});
    auto map = parse("<AlleleToTraitMap><MapType>SimplePolygenicMap</MapType>"
                     "<LocusUsed><LocusName>L</LocusName></LocusUsed>"
                     "<AdditiveEffect>1</AdditiveEffect><MeanLocusValue>2</MeanLocusValue>"
                     "<BaselineValue>3</BaselineValue></AlleleToTraitMap>");
    // The kinds of map have to be registered before the element is turned into a map, since
    // MapType names the kind to make.
    registerGeneticMaps();
    std::unique_ptr<AlleleToQuantTraitMap> polygenic(
        AlleleToQuantTraitMap::makeAlleleToQuantTraitMap(map.get(), &species, nullptr));
    ASSERT_TRUE(polygenic);
    // The last three arguments are the gender switch, the gender the map applies to, and the value
    // for the other gender. The second trait has the switch off, so its Female has no effect. The
    // map is declared before both traits and so is destroyed after them.
    QuantTraitImp femaleOnly("Milk", nullptr, false, false, 0, 0, *polygenic, true, Female, 0);
    QuantTraitImp both("Milk2", nullptr, false, false, 0, 0, *polygenic, false, Female, 0);
    FakeIndividual male, female;
    male.gender = Male;
    male.setAlleles(locus, 'b', 'b');
    female.setAlleles(locus, 'b', 'b');
    // Both individuals carry the same alleles b and b, for which the map gives 7. Only the gender
    // differs, so the male's 0 comes from the trait's value for the other gender and not from the
    // map.
    EXPECT_EQ(femaleOnly.getInitialTraitValue(&male, nullptr), 0);
    EXPECT_EQ(femaleOnly.getInitialTraitValue(&female, nullptr), 7);
    EXPECT_EQ(both.getInitialTraitValue(&male, nullptr), 7);
    EXPECT_EQ(femaleOnly.getLoci(), std::vector<Locus *>{locus});
    // The limits come from the map alone: 3 is its baseline and 7 the value for b and b. The 0
    // that males get lies below this minimum and is not counted.
    EXPECT_EQ(femaleOnly.getMinPossibleValue(), 3);
    EXPECT_EQ(femaleOnly.getMaxPossibleValue(), 7);
}

TEST(TraitList, AddTraitRefusesUsedAndUnsetNamesWithAnAlert)
{
    AlertRecorder alerts;
    TraitOwnerImp list;
    addNamed(list, {"Size"});
    TraitCreationInfo again = quantRecord("Size", false, 0, 0, 1);
    EXPECT_EQ(list.addTrait(&again, -1), nullptr);
    // The text MODEL ERROR is treated as a name that was never set. It is refused like a name in
    // use, with null and an alert, which makes two alerts in all.
    TraitCreationInfo unset = quantRecord("MODEL ERROR", false, 0, 0, 1);
    EXPECT_EQ(list.addTrait(&unset, -1), nullptr);
    ASSERT_EQ(alerts.messages().size(), 2u);
    EXPECT_EQ(alerts.messages()[0], jovString("The trait 'Size' was declared twice in one of the model objects."));
    // Names are compared with case, so size can stand beside Size.
    TraitCreationInfo lower = quantRecord("size", false, 0, 0, 1);
    EXPECT_NE(list.addTrait(&lower, -1), nullptr);
    EXPECT_EQ(list.getNumberOfTraits(), 2);
}

TEST(TraitList, AddTraitPlacesByIndexAndClampsTheDefaultInTheRecord)
{
    TraitOwnerImp list;
    addNamed(list, {"A", "B"});
    // The rows build on one another, as they all add to the same list. Index 3 equals the number
    // of traits at that moment and so appends, just as -1 does, while 2 puts Mid in front of B.
    struct Case
    {
        const char *name;
        int index;
        std::vector<jovString> expected;
    } cases[] = {
        {"First", 0, {"First", "A", "B"}},
        {"Last", 3, {"First", "A", "B", "Last"}},
        {"End", -1, {"First", "A", "B", "Last", "End"}},
        {"Mid", 2, {"First", "A", "Mid", "B", "Last", "End"}},
    };
    for (const Case &c : cases) {
        TraitCreationInfo info = quantRecord(c.name, false, 0, 0, 0);
        list.addTrait(&info, c.index);
        EXPECT_EQ(names(list), c.expected) << c.name;
    }

    const std::pair<float, float> clamp[] = {{5, 1}, {-2, 0}, {0.5f, 0.5f}};
    for (const auto &c : clamp) {
        TraitOwnerImp bounded;
        // addTrait writes to the record it is given: a default of 5 with bounds 0 to 1 is changed
        // to 1 in the record too, not only in the trait. A caller that reuses the record sees the
        // new value.
        TraitCreationInfo info = quantRecord("P", true, 0, 1, c.first);
        auto *trait = static_cast<QuantTraitImp *>(bounded.addTrait(&info, -1));
        ASSERT_NE(trait, nullptr);
        EXPECT_EQ(info.defaultValue, c.second);
        EXPECT_EQ(trait->getInitialTraitValue(nullptr, nullptr), c.second);
    }
}

TEST(TraitList, DiscreteTablesAndMapsThatDoNotFitTheStatesAreRefusedSilently)
{
    AlertRecorder alerts;
    // The weights 3 and 1 pass, so they need not add up to 1. Refused are a table that repeats Red
    // and leaves out Blue, one that names the unknown state Green, and any table for a trait
    // without states.
    struct Case
    {
        std::vector<jovString> states;
        std::vector<jovTools::DiscreteProb> pairs;
        bool accepted;
    } cases[] = {
        {{"Red", "Blue"}, {{"Red", 3}, {"Blue", 1}}, true},
        {{"Red", "Blue"}, {{"Red", 1}, {"Red", 1}}, false},
        {{"Red", "Blue"}, {{"Green", 1}}, false},
        {{}, {{"Red", 1}}, false},
    };
    for (const Case &c : cases) {
        TraitOwnerImp list;
        TraitCreationInfo info = discreteRecord("Colour", c.states, "Red");
        info.initType = DistributionInit;
        info.discreteProbs = c.pairs;
        EXPECT_EQ(list.addTrait(&info, -1) != nullptr, c.accepted);
    }

    FakeSpecies species;
    species.addLocus("L", {'A', 'a'});
    registerGeneticMaps();
    auto element = parse("<AlleleToTraitMap><MapType>SimpleDominanceMap</MapType><LocusName>L</LocusName>"
                         "<DominantAlleleValue>A</DominantAlleleValue><DominantTraitState>Red</DominantTraitState>"
                         "<RecessiveTraitState>White</RecessiveTraitState></AlleleToTraitMap>");
    std::unique_ptr<AlleleToDiscTraitMap> map(
        AlleleToDiscTraitMap::makeAlleleToDiscTraitMap(element.get(), &species, nullptr));
    ASSERT_TRUE(map);
    // The map can produce both Red and White, so a trait that knows only Red is refused. The same
    // map serves both rounds and is freed by its unique_ptr, so adding a trait must not take
    // ownership of it.
    for (bool withWhite : {false, true}) {
        TraitOwnerImp list;
        TraitCreationInfo info = discreteRecord("Colour", {"Red"}, "Red");
        if (withWhite)
            info.states.push_back("White");
        info.initType = GeneticInit;
        info.discreteMap = map.get();
        EXPECT_EQ(list.addTrait(&info, -1) != nullptr, withWhite);
    }
    // Here null is the only sign of a refusal; a used or unset name raises an alert as well.
    EXPECT_TRUE(alerts.messages().empty());
}

TEST(TraitList, ChangeTraitIndexAndNameFollowTheirRules)
{
    // The target is the index after the move, so 0 to 2 gives B, C, A. Equal indexes and indexes
    // outside 0 to 2 return false and change nothing.
    struct Move
    {
        int from, to;
        bool result;
        std::vector<jovString> order;
    } moves[] = {
        {0, 2, true, {"B", "C", "A"}}, {2, 0, true, {"C", "A", "B"}}, {1, 1, false, {"A", "B", "C"}},
        {0, 3, false, {"A", "B", "C"}}, {-1, 0, false, {"A", "B", "C"}},
    };
    for (const Move &m : moves) {
        TraitOwnerImp list;
        addNamed(list, {"A", "B", "C"});
        EXPECT_EQ(list.changeTraitIndex(m.from, m.to), m.result) << m.from << "->" << m.to;
        EXPECT_EQ(names(list), m.order);
    }
    TraitOwnerImp list;
    addNamed(list, {"A", "B", "C"});
    // C goes to the front, which leaves C, A, B for the renames that follow.
    EXPECT_TRUE(list.changeTraitIndex(jovString("C"), 0));
    EXPECT_FALSE(list.changeTraitIndex(jovString("Z"), 0));

    // An empty name, a name in use and an unknown trait are each refused. The rows share one list,
    // and the last works because the refused ones left A as it was. Alpha then keeps A's place in
    // the middle.
    struct Rename
    {
        const char *from, *to;
        bool result;
    } renames[] = {{"A", "", false}, {"A", "B", false}, {"Z", "Y", false}, {"A", "Alpha", true}};
    for (const Rename &r : renames)
        EXPECT_EQ(list.changeTraitName(r.from, r.to), r.result) << r.from << "->" << r.to;
    EXPECT_EQ(names(list), (std::vector<jovString>{"C", "Alpha", "B"}));
}

TEST(TraitList, RestrictedEditsAndRemovalLeaveNoStaleTrait)
{
    TraitOwnerImp list;
    addNamed(list, {"Size", "Age", "Tag"});
    list.traitChanged(jovString("Size"));
    EXPECT_TRUE(list.isTraitEditable("Size")); // unrestricted: no effect

    // From here on, a trait reported as changed can no longer be edited, while the others can. The
    // report may come by name or by pointer, and both forms are tried.
    list.setRestrictTraitChanges(true);
    list.traitChanged(jovString("Size"));
    list.traitChanged(list.getTrait("Age"));
    EXPECT_FALSE(list.isTraitEditable("Size"));
    EXPECT_FALSE(list.isTraitEditable("Age"));
    EXPECT_TRUE(list.isTraitEditable("Tag"));

    // Removing a changed trait drops it from the changed traits too: asking
    // afterwards reads no freed trait and the name is editable again.
    Trait *age = list.getTrait("Age");
    // After this call age points to a trait that no longer exists. It may only be compared as an
    // address, as hasTrait does, and must not be followed.
    list.removeTrait(jovString("Age"));
    EXPECT_FALSE(list.hasTrait(age));
    // A name that is not in the list counts as editable, so true here means that no mark is left
    // behind for Age.
    EXPECT_TRUE(list.isTraitEditable("Age"));
    EXPECT_FALSE(list.isTraitEditable("Size"));

    // An index past the end and an unknown name are ignored without an error.
    list.removeTrait(5);
    list.removeTrait(jovString("Nothing"));
    EXPECT_EQ(names(list), (std::vector<jovString>{"Size", "Tag"}));
    // Size is at index 0 and still marked as changed. Removal by index has to clear the mark just
    // as removal by name does.
    list.removeTrait(0);
    EXPECT_TRUE(list.isTraitEditable("Size"));
    list.reset();
    EXPECT_TRUE(list.isTraitEditable("Tag"));
}

TEST(TraitList, RemovedTraitsInitializerOutlivesItWhileTheModelHoldsIt)
{
    // The model is declared before the list and so outlives it, which lets the list and its traits
    // go while the model still exists.
    FakeModel model;
    TraitOwnerImp list;
    TraitCreationInfo info = quantRecord("Size", false, 0, 0, 2);
    info.model = &model;
    auto *trait = static_cast<QuantTraitImp *>(list.addTrait(&info, -1));
    std::vector<TempLinkedParamValue> links;
    // Loading the parameters makes the initializer known to the model as a parameter owner. From
    // then on the model refers to it too, so removing the trait must not destroy it. Its name is
    // the trait's name followed by Initializer.
    EXPECT_TRUE(trait->loadInitializerParameters(&model, {}, links, nullptr));
    ASSERT_EQ(model.owners.size(), 1u);
    list.removeTrait(jovString("Size"));
    // Still a live owner: its name can be read.
    EXPECT_EQ(model.owners[0]->getName(), jovString("Size Initializer"));
}

} // namespace trait_list_test
