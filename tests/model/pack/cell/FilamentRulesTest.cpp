// Filament growth and breakage: subunits added and removed at both ends,
// capping, capture, runs of plus-end loss, branching and breaking, with the
// links always written in pairs.

#include "CellWorld.h"

#include "model/rule/InfoGetter.h"

#include <gtest/gtest.h>

#include <cmath>

namespace filament_rules_test {

namespace {

using namespace cellworld;

// Finds a fixed list of individuals.
class FilamentFinder : public IndividualGetter
{
public:
    explicit FilamentFinder(VisibleModel *model) : IndividualGetter("Fixed", "Fixed", model) {}
    void getAllIndividuals(SimulationSiteImp *, std::vector<Individual *> &found, const ReferencePositions &,
                           Individual *) override
    {
        // Adds to what is already in found and ignores the reference positions, so a test decides
        // the hits by filling answer alone. Left empty, it finds nothing.
        found.insert(found.end(), answer.begin(), answer.end());
    }
    std::vector<Individual *> answer;
};

// One filament species with links, an offset and the state traits, a second species to be
// captured, and a site trait for the monomer concentration. Each test loads the rule with only the
// parameters it examines.
struct FilamentRules : testing::Test
{
    FilamentRules() : rules(&world.model)
    {
        actin = world.addSpecies("Actin");
        addMechanics(*actin, 1.0f);
        plus = addTraitOfKind(*actin, "Plus", IndividualTraitType);
        minus = addTraitOfKind(*actin, "Minus", IndividualTraitType);
        branch = addTraitOfKind(*actin, "Branch", IndividualTraitType);
        offset = addQuantTrait(*actin, "Offset", 0.0f);
        // The growth rule is pointed at this trait without being told a state name; the capping
        // test expects it to move from the first state, "Free", to the second. "Held" on the
        // capture target works the same way.
        cap = addDiscreteTrait(*actin, "Cap", {"Free", "Capped"}, "Free");
        formin = world.addSpecies("Formin");
        held = addDiscreteTrait(*formin, "Held", {"Loose", "Captured"}, "Loose");
        deco = addDiscreteTrait(*actin, "Deco", {"Stable", "Shrinking"}, "Stable");
        TraitCreationInfo info;
        info.name = "Monomers";
        info.traitType = QuantTraitType;
        info.initType = DefaultValueInit;
        info.defaultValue = 0.0f;
        // The concentration belongs to the site and starts at 0, so growth needs a test to raise
        // it. It is added before start(), and the tests then set it on world.running.
        world.site->addTrait(&info, -1);
        world.start();
    }
    std::string links() const
    {
        return traitPair("Plus neighbor trait", "Actin", "Plus") + traitPair("Minus neighbor trait", "Actin", "Minus") +
               traitPair("Branch neighbor trait", "Actin", "Branch") +
               traitPair("Orientation trait", "Actin", "Orientation") + traitPair("Offset trait", "Actin", "Offset");
    }
    // Fixes the capping rate at 0 so that capping cannot interfere with the scripted draws. A test
    // that needs capping calls rules.behavior() itself, which avoids giving the same parameter
    // twice.
    BehaviorRule *grow(const std::string &more)
    {
        return rules.behavior(actin, "Grow Filament", links() + parameterXml("Capping rate", "0") + more);
    }
    // A straight chain along +x with centres 0.5, 1.5, ...
    std::vector<IndividualImp *> chain(int n, float y = 5.0f)
    {
        std::vector<IndividualImp *> made;
        // The first centre lies at x = 10.5 and each further one is one subunit length along:
        // chain(3) gives 10.5, 11.5 and 12.5. Element 0 is the minus end and the last element is
        // the plus end.
        for (int i = 0; i < n; ++i) {
            made.push_back(world.add(actin, 10.5f + float(i), y));
            if (i > 0) {
                link(made[size_t(i - 1)], plus, made.back());
                link(made.back(), minus, made[size_t(i - 1)]);
            }
        }
        return made;
    }
    // Runs the rule on one subunit and resets its getters, so that no search result carries over
    // to the next call. In these tests the result is false exactly when the subunit itself was
    // removed.
    bool run(BehaviorRule *rule, IndividualImp *one)
    {
        const bool goOn = rule->doRules(one, world.running.get());
        rule->resetGetters();
        return goOn;
    }

    World world;
    Rules rules;
    SpeciesImp *actin = nullptr;
    Trait *plus = nullptr;
    Trait *minus = nullptr;
    Trait *branch = nullptr;
    Trait *offset = nullptr;
    Trait *cap = nullptr;
    Trait *deco = nullptr;
    SpeciesImp *formin = nullptr;
    Trait *held = nullptr;
};

TEST_F(FilamentRules, WithoutRatesNothingGrowsAndWithoutLinkTraitsNothingRuns)
{
    BehaviorRule *rule = grow("");
    ASSERT_TRUE(rule);
    // An empty list shows that the growth rule knows every parameter name written by links().
    EXPECT_TRUE(rules.errors.empty());
    std::vector<IndividualImp *> strand = chain(3);
    ScriptedDraws draws({});
    for (IndividualImp *one : strand)
        EXPECT_TRUE(run(rule, one));
    EXPECT_EQ(world.count(actin), 3);

    // A minus off rate of 5 would remove strand[0] if the rule acted. Without the link traits it
    // cannot tell where the ends are, so it must leave the strand alone and draw nothing.
    BehaviorRule *unlinked = rules.behavior(actin, "Grow Filament", parameterXml("Minus off rate", "5"));
    ScriptedDraws none({});
    EXPECT_TRUE(run(unlinked, strand[0]));
    EXPECT_EQ(world.count(actin), 3);
    EXPECT_EQ(ScriptedDraws::left(), 0u);
}

TEST_F(FilamentRules, MinusEndsGrowAndShrinkByTheNetRate)
{
    // Growth: net rate -(2 x 1) / 1 = -2, so -m > r adds one subunit one
    // length back, linked both ways, with the focal orientation.
    BehaviorRule *growing = grow(siteTrait("Concentration site trait", "Monomers") + parameterXml("Minus on rate", "1"));
    // Concentration 2 times on rate 1 gives the growth term of 2 in the net rate above.
    world.running->setQuantTraitValue(world.site->getTrait("Monomers"), 2.0f);
    std::vector<IndividualImp *> strand = chain(2);
    strand[0]->setQuantTraitValue(actin->getOrientationTrait(), 0.0f);
    {
        ScriptedDraws draws({0.3f});
        EXPECT_TRUE(run(growing, strand[0]));
    }
    ASSERT_EQ(world.count(actin), 3);
    // The new subunit is reached through the old minus end's link, so this also shows that the
    // link was written on that side; the next check covers the other side.
    auto *added = dynamic_cast<IndividualImp *>(firstOf(strand[0], minus));
    ASSERT_TRUE(added);
    EXPECT_EQ(firstOf(added, plus), strand[0]);
    // One length back from the old minus end: 10.5 - 1 = 9.5.
    EXPECT_NEAR(added->getPosition().x, 9.5f, 1e-5);
    EXPECT_NEAR(added->getPosition().y, 5.0f, 1e-5);
    // The old minus end has offset 0, so the expected value is the change across a single subunit,
    // about 3.38325.
    EXPECT_FLOAT_EQ(added->getQuantTraitValue(offset), float(3.1415926538 + 0.2416609674692154));

    // Shrinking: a positive net rate above the draw removes the minus end
    // and empties its plus neighbour's minus link.
    BehaviorRule *shrinking = grow(parameterXml("Minus off rate", "0.5"));
    {
        // The subunit just added is now the minus end. This second rule has no concentration
        // trait, so nothing offsets its off rate of 0.5, and 0.5 > 0.4 removes it.
        ScriptedDraws draws({0.4f});
        EXPECT_FALSE(run(shrinking, added));
    }
    EXPECT_FALSE(added->isAlive());
    EXPECT_EQ(firstOf(strand[0], minus), nullptr);
}

// Shows that the limit is strict and that only minus ends are affected: with the value 10, step 10
// still changes nothing and step 11 removes.
TEST_F(FilamentRules, CatastrophicTimestepRemovesMinusEndsOnlyAfterIt)
{
    BehaviorRule *rule = grow(parameterXml("Catastrophic depolymerization timestep", "10"));
    std::vector<IndividualImp *> strand = chain(2);
    ScriptedDraws draws({});
    world.running->setTimestep(10);
    EXPECT_TRUE(run(rule, strand[0]));
    world.running->setTimestep(11);
    // strand[1] still has a minus neighbour, so it survives although the time has passed. It has
    // to be tried before strand[0] is removed, because that turns it into a minus end.
    EXPECT_TRUE(run(rule, strand[1]));
    EXPECT_FALSE(run(rule, strand[0]));
    EXPECT_EQ(world.count(actin), 1);
    EXPECT_EQ(firstOf(strand[1], minus), nullptr);
}

TEST_F(FilamentRules, PlusEndGrowsOutsideNotAtTheBounds)
{
    BehaviorRule *rule = grow(siteTrait("Concentration site trait", "Monomers") + parameterXml("Plus on rate", "1"));
    world.running->setQuantTraitValue(world.site->getTrait("Monomers"), 1.0f);
    // A single subunit has neither neighbour and therefore counts as both ends, which is why one
    // call uses two draws.
    std::vector<IndividualImp *> strand = chain(1);
    {
        // A lone subunit is a minus end first (net rate 0: no change), then
        // a plus end (net rate 1 > 0.5: one more subunit).
        ScriptedDraws draws({0.99f, 0.5f});
        EXPECT_TRUE(run(rule, strand[0]));
    }
    EXPECT_EQ(world.count(actin), 2);
    auto *added = dynamic_cast<IndividualImp *>(firstOf(strand[0], plus));
    ASSERT_TRUE(added);
    EXPECT_NEAR(added->getPosition().x, 11.5f, 1e-5);
    EXPECT_EQ(firstOf(added, minus), strand[0]);

    // At the right edge the new subunit would fall outside: nothing is made
    // and the focal subunit stays a plus end.
    IndividualImp *edge = world.add(actin, 99.8f, 5.0f);
    // The minus link keeps this subunit from counting as a minus end, so only growth at its plus
    // end is tried. The link is not mirrored, because strand[0] already has the new subunit as its
    // plus neighbour.
    link(edge, minus, strand[0]);
    {
        ScriptedDraws draws({0.5f, 0.9f});
        EXPECT_TRUE(run(rule, edge));
    }
    EXPECT_EQ(firstOf(edge, plus), nullptr);
}

TEST_F(FilamentRules, PlusEndRunsRemoveOnlyDepolymerizingSubunits)
{
    // The rule is told which state counts as depolymerizing, so "Stable" subunits stop a run even
    // when the rate would allow more.
    BehaviorRule *rule = grow(traitPair("Plus-end depolymerization trait", "Actin", "Deco") +
                              parameterXml("Plus-end depolymerization trait state", "Shrinking") +
                              parameterXml("Plus-end depolymerization rate", "2.3"));
    struct Case
    {
        float r;
        int shrinking;
        int left;
    };
    // q = -2.3: two subunits, three when 0.3 > r; only shrinking ones follow.
    const Case cases[] = {{0.5f, 4, 3}, {0.1f, 4, 2}, {0.1f, 2, 3}};
    // Traced for five subunits: r = 0.5 takes two and leaves 3; r = 0.1 takes three and leaves 2;
    // r = 0.1 with only two shrinking would take three but stops at the stable one and leaves 3.
    for (const Case &c : cases) {
        // Clears the strand of the previous case, as the counts below cover the whole species.
        world.running->deleteAllIndividuals(actin);
        std::vector<IndividualImp *> strand = chain(5);
        // Marks subunits from the plus end inwards: with 2, these are indices 4 and 3.
        for (int i = 0; i < c.shrinking; ++i)
            strand[size_t(4 - i)]->setDiscreteTraitValue(deco, jovString("Shrinking"));
        ScriptedDraws draws({c.r});
        EXPECT_FALSE(run(rule, strand[4]));
        EXPECT_EQ(world.count(actin), c.left) << c.r << " " << c.shrinking;
        // The last survivor is the new plus end, and its link to the removed neighbour must have
        // been emptied.
        EXPECT_EQ(firstOf(strand[size_t(c.left - 1)], plus), nullptr);
    }
}

TEST_F(FilamentRules, CappedAndCapturedSubunitsNeitherGrowNorBranch)
{
    // Does not use grow(), which would add a capping rate of 0 next to the 0.5 needed here.
    BehaviorRule *rule = rules.behavior(
        actin, "Grow Filament",
        links() + traitPair("Capping state trait", "Actin", "Cap") + parameterXml("Capping rate", "0.5") +
            siteTrait("Concentration site trait", "Monomers") + parameterXml("Plus on rate", "5"));
    world.running->setQuantTraitValue(world.site->getTrait("Monomers"), 1.0f);
    std::vector<IndividualImp *> strand = chain(2);
    {
        // The plus end caps with p = 0.5 > 0.4 and then neither grows nor
        // branches; once capped it draws nothing.
        ScriptedDraws draws({0.4f});
        EXPECT_TRUE(run(rule, strand[1]));
    }
    EXPECT_EQ(strand[1]->getDiscreteTraitValue(cap), jovString("Capped"));
    EXPECT_EQ(world.count(actin), 2);
    {
        // The on rate of 5 at concentration 1 would add subunits to a free plus end, so an
        // unchanged count shows that the stored state, and not the draw, blocks growth the second
        // time.
        ScriptedDraws draws({});
        EXPECT_TRUE(run(rule, strand[1]));
    }
    EXPECT_EQ(world.count(actin), 2);
}

TEST_F(FilamentRules, CapturedSubunitsMarkTheirTargetAndStop)
{
    BehaviorRule *rule = grow(traitPair("Capture trait", "Formin", "Held") +
                              siteTrait("Concentration site trait", "Monomers") + parameterXml("Plus on rate", "5") +
                              parameterXml("Branching rate", "1"));
    world.running->setQuantTraitValue(world.site->getTrait("Monomers"), 1.0f);
    FilamentFinder targets(&world.model);
    // Plus-end targets come from a getter, which is attached after loading because it is not part
    // of the parameter text.
    rule->setInfoGetter("Plus-end capture target getter", &targets, nullptr);
    std::vector<IndividualImp *> strand = chain(2);
    IndividualImp *target = world.add(formin, 12.5f, 5.0f);
    targets.answer = {target};
    // No draws are supplied: capture is decided before growth and branching, and it ends the rule
    // for this subunit. Otherwise the on rate of 5 and the branching rate of 1 would both have
    // acted.
    ScriptedDraws draws({});
    EXPECT_TRUE(run(rule, strand[1]));
    EXPECT_EQ(target->getDiscreteTraitValue(held), jovString("Captured"));
    EXPECT_EQ(world.count(actin), 2);
    EXPECT_EQ(firstOf(strand[1], branch), nullptr);
}

TEST_F(FilamentRules, BranchesNeedAFreeBufferAndGrowAtSeventyDegrees)
{
    BehaviorRule *rule = grow(parameterXml("Branching rate", "1"));
    // Five subunits place the mother in the middle with two neighbours on each side, so the free
    // stretch that a branch needs lies wholly within the strand.
    std::vector<IndividualImp *> strand = chain(5);
    IndividualImp *mother = strand[2];
    {
        // Branch draw 0.5 < 1, side draw 0.2 < 0.5: turned by -70 degrees.
        ScriptedDraws draws({0.5f, 0.2f});
        EXPECT_TRUE(run(rule, mother));
    }
    auto *daughter = dynamic_cast<IndividualImp *>(firstOf(mother, branch));
    ASSERT_TRUE(daughter);
    EXPECT_EQ(firstOf(daughter, minus), mother);
    // -70 degrees in radians is -70 x 3.14159 / 180 = -1.22173; the mother points along 0, so this
    // is the whole angle.
    EXPECT_FLOAT_EQ(daughter->getQuantTraitValue(actin->getOrientationTrait()), -1.2217305f);
    // The daughter's centre lies half a length from the mother's centre in the new direction: 12.5
    // + 0.5 x 0.342 = 12.671. The branch therefore starts at the mother's centre and not at her
    // end.
    EXPECT_NEAR(daughter->getPosition().x, 12.5f + 0.5f * std::cos(-1.2217305f), 1e-5);
    EXPECT_FLOAT_EQ(daughter->getQuantTraitValue(offset), 0.0f);
    // Within two subunits of that branch no other branch starts.
    for (int i : {1, 3}) {
        ScriptedDraws draws({0.5f});
        // At rate 1 a draw of 0.5 would start a branch, so the refusal comes from the branch on
        // strand[2], one subunit away on either side.
        EXPECT_TRUE(run(rule, strand[size_t(i)]));
        EXPECT_EQ(firstOf(strand[size_t(i)], branch), nullptr);
    }
}

TEST_F(FilamentRules, BreakingSplitsTheFilament)
{
    // Rate 1 over a timestep factor of 2 gives a chance of 0.5 per call, which the two draws
    // bracket: 0.6 leaves the subunit in place and 0.4 breaks it.
    BehaviorRule *rule = rules.behavior(actin, "Break Filament",
                                        traitPair("Plus neighbor trait", "Actin", "Plus") +
                                            traitPair("Minus neighbor trait", "Actin", "Minus") +
                                            traitPair("Branch neighbor trait", "Actin", "Branch") +
                                            parameterXml("Breakage rate", "1") + parameterXml("Timestep factor", "2"));
    ASSERT_TRUE(rule);
    std::vector<IndividualImp *> strand = chain(3);
    {
        ScriptedDraws draws({0.6f});
        EXPECT_TRUE(run(rule, strand[1]));
    }
    {
        ScriptedDraws draws({0.4f});
        // Breaking removes the middle subunit itself, so the call returns false. Both neighbours
        // must lose their link to it, which leaves two separate pieces of one subunit each.
        EXPECT_FALSE(run(rule, strand[1]));
    }
    EXPECT_EQ(firstOf(strand[0], plus), nullptr);
    EXPECT_EQ(firstOf(strand[2], minus), nullptr);
    EXPECT_EQ(world.count(actin), 2);
}

TEST_F(FilamentRules, GetterRolesAreCheckedAndWrittenBack)
{
    BehaviorRule *rule = grow("");
    std::vector<jovString> errors;
    // The two refusals differ: the first role name is unknown, while the second is known but a
    // null getter does not pass as the right kind.
    rule->setInfoGetter("Helper getter", nullptr, &errors);
    rule->setInfoGetter("Branch activator getter", nullptr, &errors);
    EXPECT_EQ(errors, (std::vector<jovString>{"Unrecognized name 'Helper getter' for the info getter in Grow Filament rule",
                                              "Getter for Grow Filament rule was not the right kind of info getter"}));
    std::unique_ptr<InfoGetterUseNameVecHolder> pairs(rule->getInfoGetters());
    // Neither refused getter is kept, so there is no pair to write back.
    EXPECT_TRUE(pairs->pairs.empty());
}

} // namespace

} // namespace filament_rules_test
