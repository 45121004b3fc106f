// The cell-mechanics pack as a whole: its names reach the engine's tables
// (exact names only, each in one table), every rule loads, runs and is
// written back as read, a filament model steps 500 times, and the force
// rules' warm step allocates nothing.

#include "CellWorld.h"

#include "../../../common/AllocationCounter.h"

#include "model/core/EngineRegistration.h"
#include "model/core/Model.h"
#include "model/core/StepContext.h"
#include "model/site/ModelSiteImp.h"

#include <gtest/gtest.h>

#include <cmath>

namespace cell_pack_test {

namespace {

using namespace cellworld;

// These strings are the lookup keys, matched with their capitals and spaces. The three arrays
// drive both the table test and the load-run-write test, so a name added here is at once run on
// the "Cell" species with the parameters of settings().
const char *const kCellBehaviorNames[] = {"Velocity Move from Force and Torque", "Hydrolyze Heads", "Grow Filament",
                                          "Break Filament", "Calculate Collisions", "Add Cell Mutations",
                                          "Cell Spacing"};
const char *const kCellPopulationNames[] = {"Calculate Elastic Forces", "Calculate Membrane Elastic Forces",
                                            "Calculate Motor Protein Elastic Forces",
                                            "Calculate Motor Dimer Elastic Forces", "Apply Brownian Forces"};
// Unlike the two arrays above, these names are only checked for being present in their own table,
// not for being absent from the others.
const char *const kCellImmigrationNames[] = {"Create Linked Strand", "Create Motor Dimer", "Spawn Nearby",
                                             "Repeated Nucleation"};

// Turns any rule into text through the base class that all three rule families share, so two rules
// can be compared as strings. makeXMLRepresentation() hands over a new element, which the
// unique_ptr frees once the text is taken.
jovString writtenText(jovTools::jovXMLSaver *rule)
{
    std::unique_ptr<jovXMLElement> element(rule->makeXMLRepresentation());
    return element->toJovString();
}

// Holds one species with every kind of trait that the pack's rules can be pointed at, so that one
// parameter string serves all of them. The trait names given here must match those used in
// settings().
struct CellPack : testing::Test
{
    // Species and traits are set up first and world.start() comes last; the tests add their
    // individuals only after that.
    CellPack() : rules(&world.model)
    {
        cells = world.addSpecies("Cell");
        // Brings the built-in "Orientation" that settings() refers to, although no line here adds
        // a trait of that name directly.
        addMechanics(*cells, 1.0f);
        plus = addTraitOfKind(*cells, "Plus", IndividualTraitType);
        minus = addTraitOfKind(*cells, "Minus", IndividualTraitType);
        mutations = addQuantTrait(*cells, "Mutations", 0.0f);
        state = addDiscreteTrait(*cells, "State", {"Normal", "Mutant"}, "Normal");
        drag = addPositionTrait(*cells, "Drag", jovPosition(1.0f, 1.0f));
        spin = addQuantTrait(*cells, "Spin", 1.0f);
        damp = addQuantTrait(*cells, "Damp", 1.0f);
        world.start();
    }
    // Parameters that let each rule act on the "Cell" species.
    static std::string settings()
    {
        // Each rule receives the whole set, including names that it may not declare. Messages
        // about those land in rules.errors, which the tests of this fixture do not assert on. The
        // branch link is pointed at "Minus" because this species has no branch trait of its own.
        return traitPair("Plus neighbor trait", "Cell", "Plus") + traitPair("Minus neighbor trait", "Cell", "Minus") +
               traitPair("Branch neighbor trait", "Cell", "Minus") + traitPair("Orientation trait", "Cell", "Orientation") +
               traitPair("Translational drag trait", "Cell", "Drag") + traitPair("Rotational drag trait", "Cell", "Spin") +
               traitPair("Brownian attenuation trait", "Cell", "Damp") + traitPair("Trait", "Cell", "Mutations") +
               traitPair("Mutation rate trait", "Cell", "State") + parameterXml("Timestep factor", "2");
    }

    // Must stay declared before rules: members are built in order, and rules takes the address of
    // world.model. Destruction runs the other way round, so the loaded rules go before the model
    // they point to.
    World world;
    Rules rules;
    SpeciesImp *cells = nullptr;
    // These have no initial values; the constructor body assigns all seven. A trait added here
    // needs its own assignment there, or a test would read an indeterminate pointer.
    Trait *plus, *minus, *mutations, *state, *drag, *spin, *damp;
};

TEST_F(CellPack, NamesAreExactAndBelongToOneTable)
{
    // Both directions are checked, because a name found in two tables would let a rule be made as
    // the wrong family.
    for (const char *name : kCellBehaviorNames) {
        EXPECT_TRUE(BehaviorRule::factory().has(name)) << name;
        EXPECT_FALSE(PopulationRule::factory().has(name)) << name;
    }
    for (const char *name : kCellPopulationNames) {
        EXPECT_TRUE(PopulationRule::factory().has(name)) << name;
        EXPECT_FALSE(BehaviorRule::factory().has(name)) << name;
    }
    for (const char *name : kCellImmigrationNames)
        EXPECT_TRUE(ImmigrationRule::kinds().has(name)) << name;

    // Three near misses: wrong capitals, a trailing space, and a real name that belongs to the
    // population table. Each must give null and exactly one message; comparing the whole vector
    // fixes the wording, the order and the number of messages at once.
    std::vector<jovString> errors;
    for (const char *name : {"grow filament", "Grow Filament ", "Calculate Elastic Forces"})
        EXPECT_EQ(BehaviorRule::makeBehaviorRule(name, name, &world.model, cells, &errors), nullptr) << name;
    EXPECT_EQ(errors, (std::vector<jovString>{"Behavior Rule 'grow filament' is not a known rule.",
                                              "Behavior Rule 'Grow Filament ' is not a known rule.",
                                              "Behavior Rule 'Calculate Elastic Forces' is not a known rule."}));
    // The by-name population call takes no error vector, so its refusal is observed as one alert
    // line instead. The log has to exist before the call is made.
    AlertLog alerts;
    EXPECT_EQ(PopulationRule::makePopulationRule("Grow Filament", "Grow Filament", &world.model, cells), nullptr);
    EXPECT_EQ(AlertLog::lines().size(), 1u);

    // Two rules of one name are independent objects with their own values.
    BehaviorRule *first = rules.behavior(cells, "Break Filament", parameterXml("Breakage rate", "0.5"));
    BehaviorRule *second = rules.behavior(cells, "Break Filament");
    ASSERT_TRUE(first && second);
    // The first rule carries 0.5 and the second was given no parameters. If the value were kept
    // per name and not per object, the two texts would be equal.
    EXPECT_NE(writtenText(first), writtenText(second));
}

// Each rule goes through the same path: load from settings(), run once, write to text, parse that
// text, load a second rule from it and write that one too. Equal texts show that nothing is lost
// or changed between writing and reading, and that running the rule did not leave it unwritable.
TEST_F(CellPack, EveryRuleLoadsRunsAndIsWrittenBackAsRead)
{
    IndividualImp *a = world.add(cells, 10.0f, 10.0f);
    IndividualImp *b = world.add(cells, 11.0f, 10.0f);
    // The pair is linked in both directions, a's plus neighbour being b and b's minus neighbour
    // being a, since filament rules follow the links from either side.
    link(a, plus, b);
    link(b, minus, a);
    for (const char *name : kCellBehaviorNames) {
        BehaviorRule *rule = rules.behavior(cells, name, settings());
        ASSERT_TRUE(rule) << name;
        for (IndividualImp *one : {a, b}) {
            // Both individuals are shared by all turns of the loop, and growth or breakage may
            // remove one. A dead one must be skipped, both within this rule and for every rule
            // that follows.
            if (one->isAlive())
                rule->doRules(one, world.running.get());
        }
        rule->resetGetters();
        const jovString text = writtenText(rule);
        std::unique_ptr<jovXMLElement> element(jovXMLElement::createFromString(text));
        // This load bypasses rules.behavior(), because the element comes from the written text and
        // not from a name and a parameter string.
        BehaviorRule *again =
            BehaviorRule::loadBehaviorRule(element.get(), {}, {}, &world.model, cells, rules.links, &rules.errors);
        ASSERT_TRUE(again) << name;
        // The helper in Rules makes this call after each load, so a rule loaded by hand needs it
        // too before its text is compared.
        again->setPtrParameterValues(&rules.errors);
        // From here the vector owns the rule. It is stored before the comparison, so a mismatch
        // does not leak it.
        rules.behaviors.emplace_back(again);
        EXPECT_EQ(writtenText(again), text) << name;
    }
    for (const char *name : kCellPopulationNames) {
        PopulationRule *rule = rules.population(cells, name, settings());
        ASSERT_TRUE(rule) << name;
        // doRule() is given the site and finds the individuals itself, while the allocation test
        // below calls doPopRule() with a ready list.
        rule->doRule(world.site.get());
        const jovString text = writtenText(rule);
        // This second rule is loaded from the same settings and only checked for being made. The
        // round trip is judged on reread, which comes from the written text.
        PopulationRule *again = rules.population(cells, name, settings());
        std::unique_ptr<jovXMLElement> element(jovXMLElement::createFromString(text));
        std::unique_ptr<PopulationRule> reread(
            PopulationRule::makePopulationRule(element.get(), cells, &world.model, rules.links, &rules.errors));
        ASSERT_TRUE(again && reread) << name;
        reread->setPtrParameterValues(&rules.errors);
        EXPECT_EQ(writtenText(reread.get()), text) << name;
    }
    for (const char *name : kCellImmigrationNames) {
        ImmigrationRule *rule = rules.immigration(cells, name, settings());
        ASSERT_TRUE(rule) << name;
        rule->doRule(world.site.get(), 0);
        rule->resetGetters();
        const jovString text = writtenText(rule);
        std::unique_ptr<jovXMLElement> element(jovXMLElement::createFromString(text));
        // The reread rule is held by a local unique_ptr and dies at the end of the turn, while the
        // first one stays in rules until the test ends.
        std::unique_ptr<ImmigrationRule> reread(
            ImmigrationRule::loadImmigrationRule(element.get(), cells, &world.model, rules.links, &rules.errors));
        ASSERT_TRUE(reread) << name;
        reread->setPtrParameterValues(&rules.errors);
        EXPECT_EQ(writtenText(reread.get()), text) << name;
    }
}

// Runs the same step twice and counts allocations only in the second. Buffers may grow in the
// first step; after that, the same number of individuals must be handled without touching the
// heap.
TEST_F(CellPack, ForceRulesAllocateNothingOnceWarm)
{
    // With a sanitizer in place the counting allocator is not active, and a count of zero would
    // prove nothing, so the test is skipped rather than passed.
    if (!allocationcount::active)
        GTEST_SKIP() << "allocator replaced by a sanitizer";
    std::vector<IndividualImp *> chain;
    for (int i = 0; i < 20; ++i) {
        // Twenty centres, 1.2 apart, run from x = 10 to x = 32.8. The spacing is wider than the
        // subunit length of 1, so neighbours do not sit exactly end to end.
        chain.push_back(world.add(cells, 10.0f + 1.2f * float(i), 20.0f));
        if (i > 0) {
            link(chain[size_t(i - 1)], plus, chain.back());
            link(chain.back(), minus, chain[size_t(i - 1)]);
        }
    }
    PopulationRule *membrane = rules.population(
        cells, "Calculate Membrane Elastic Forces",
        settings() + parameterXml("Translational constant", "1") + parameterXml("Subtract segment threshold", "1"));
    PopulationRule *brownian = rules.population(cells, "Apply Brownian Forces", settings());
    BehaviorRule *move = rules.behavior(cells, "Velocity Move from Force and Torque", settings());
    BehaviorRule *grow = rules.behavior(cells, "Grow Filament", settings());
    // doPopRule() takes a vector of Individual pointers, so the chain is copied into one. This is
    // done outside the step, or the copy itself would count as an allocation.
    std::vector<Individual *> list(chain.begin(), chain.end());
    // Captures by reference, so both calls use the same rules, list and individuals. Forces are
    // worked out for the whole list first, then each subunit grows and moves in turn.
    auto step = [&] {
        membrane->doPopRule(list, world.running.get());
        brownian->doPopRule(list, world.running.get());
        for (IndividualImp *one : chain) {
            grow->doRules(one, world.running.get());
            move->doRules(one, world.running.get());
        }
    };
    step();
    // The counter is cleared after the warm step, so neither the setup nor the first growth of
    // buffers is counted.
    allocationcount::allocations = 0;
    allocationcount::counting = true;
    step();
    // Counting stops before the checks, because the test macros may allocate on their own.
    allocationcount::counting = false;
    EXPECT_EQ(allocationcount::allocations.load(), 0);
    // The population is unchanged, so growth neither added nor removed a subunit. Without this,
    // the pointers in chain and list could be stale, and the zero above would not describe a
    // steady population.
    EXPECT_EQ(world.count(cells), 20);
}

// The kind is inserted as raw XML, so the caller passes a complete element such as
// "<IndividualTrait/>".
std::string modelTrait(const char *name, const std::string &kind)
{
    return std::string("<Trait><TraitName>") + name + "</TraitName>" + kind + "</Trait>";
}

// Gives Actin and Wall the same set of traits, which lets traitsOf() serve both by changing the
// species name only. The rules in inside are appended last, after the traits they name.
std::string speciesPart(const char *name, const std::string &inside)
{
    return std::string("<Species><SpeciesName>") + name + "</SpeciesName>" +
           modelTrait("Plus", "<IndividualTrait/>") + modelTrait("Minus", "<IndividualTrait/>") +
           modelTrait("Branch", "<IndividualTrait/>") +
           modelTrait("Offset", "<QuantitativeTrait><DefaultValue>0</DefaultValue></QuantitativeTrait>") +
           modelTrait("Spin", "<QuantitativeTrait><DefaultValue>1e-19</DefaultValue></QuantitativeTrait>") +
           modelTrait("Damp", "<QuantitativeTrait><DefaultValue>1</DefaultValue></QuantitativeTrait>") +
           modelTrait("Drag", "<PositionTrait><DefaultValue><X>1e-19</X><Y>1e-19</Y></DefaultValue></PositionTrait>") +
           "<LengthTrait>true</LengthTrait><DefaultLengthValue>1</DefaultLengthValue>"
           "<OrientationTrait>true</OrientationTrait><TorqueTrait>true</TorqueTrait>"
           "<DefaultTorqueValue>0</DefaultTorqueValue><ForceTrait>true</ForceTrait>" +
           inside + "</Species>";
}

// The trait names must match those written by speciesPart(). "Orientation" is the exception: it
// has no Trait element there and comes from the OrientationTrait switch.
std::string traitsOf(const std::string &species)
{
    return traitPair("Plus neighbor trait", species, "Plus") + traitPair("Minus neighbor trait", species, "Minus") +
           traitPair("Branch neighbor trait", species, "Branch") + traitPair("Orientation trait", species, "Orientation") +
           traitPair("Offset trait", species, "Offset") + traitPair("Translational drag trait", species, "Drag") +
           traitPair("Rotational drag trait", species, "Spin") + traitPair("Brownian attenuation trait", species, "Damp");
}

// The coordinates are text because they go straight into the XML. The timer is fixed at timestep
// 0, so the strand is laid in the first step of the model, which the count after step 0 relies on.
std::string strandAt(const char *x1, const char *y1, const char *x2, const char *y2, const std::string &traits)
{
    return "<ImmigrationRule><RuleName>Create Linked Strand</RuleName>" + traits + parameterXml("Minus end X", x1) +
           parameterXml("Minus end Y", y1) + parameterXml("Plus end X", x2) + parameterXml("Plus end Y", y2) +
           "<Timer><TimerName>Fixed Timestep</TimerName>" + parameterXml("Timestep", "0") +
           "</Timer><SiteName>Cell</SiteName></ImmigrationRule>";
}

// Loads a complete model from text and steps it, so that the rules run together through the
// engine's own loop and not by direct calls. Actin grows, breaks, branches, caps, moves and is
// shaken; Wall is moved by its elastic forces alone.
TEST(CellPackModel, AFilamentModelStepsFiveHundredTimes)
{
    // This test uses a bare Model and not the World fixture, so it registers the engine itself
    // before anything is loaded.
    registerEngine();
    const std::string actin = traitsOf("Actin");
    const std::string wall = traitsOf("Wall");
    // One site of 100 by 100 holds two strands, both 20 long: Actin from (20, 50) to (40, 50) and
    // Wall from (80, 10) to (80, 30). "Monomers" belongs to the site, so the growth rule names it
    // with the site "Cell" in place of siteTrait()'s default. Behaviour rules sit one level deeper
    // than the others, inside an enclosing BehaviorRule element.
    const std::string text =
        "<ZylTumbalModel><ModelName>Filaments</ModelName><Site><SiteName>Cell</SiteName><SiteRect><MinPoint><X>0</X>"
        "<Y>0</Y></MinPoint><MaxPoint><X>100</X><Y>100</Y></MaxPoint></SiteRect><CellSize>5</CellSize>"
        "<Simulates>true</Simulates>" +
        modelTrait("Monomers", "<QuantitativeTrait><DefaultValue>2</DefaultValue></QuantitativeTrait>") + "</Site>" +
        speciesPart("Actin",
                    strandAt("20", "50", "40", "50", actin) + "<BehaviorRule><BehaviorRule><RuleName>Grow Filament</RuleName>" +
                        actin + siteTrait("Concentration site trait", "Monomers", "Cell") +
                        parameterXml("Plus on rate", "0.3") + parameterXml("Plus off rate", "0.2") +
                        parameterXml("Minus off rate", "0.35") + parameterXml("Branching rate", "0.002") +
                        parameterXml("Capping rate", "0.001") +
                        "</BehaviorRule><BehaviorRule><RuleName>Break Filament</RuleName>" + actin +
                        parameterXml("Breakage rate", "0.002") +
                        "</BehaviorRule><BehaviorRule><RuleName>Velocity Move from Force and Torque</RuleName>" +
                        actin + "</BehaviorRule></BehaviorRule>" +
                        "<PopulationRule><RuleName>Apply Brownian Forces</RuleName>" + actin +
                        "<SiteName>Cell</SiteName></PopulationRule>") +
        speciesPart("Wall", strandAt("80", "10", "80", "30", wall) +
                                "<BehaviorRule><BehaviorRule><RuleName>Velocity Move from Force and Torque</RuleName>" +
                                wall + "</BehaviorRule></BehaviorRule>" +
                                "<PopulationRule><RuleName>Calculate Membrane Elastic Forces</RuleName>" + wall +
                                parameterXml("Translational constant", "1e-21") + "<SiteName>Cell</SiteName></PopulationRule>") +
        "</ZylTumbalModel>";
    std::unique_ptr<jovXMLElement> root(jovXMLElement::createFromString(text.c_str(), false, false));
    ASSERT_TRUE(root);
    Model model;
    std::vector<jovString> errors;
    // The return value and the messages are judged apart: loading has to succeed even when the
    // list holds the harmless reports filtered out below.
    EXPECT_TRUE(model.loadModel(root.get(), &errors));
    // Every rule is handed the species' whole set of traits; a name a rule
    // does not declare is all that may be reported.
    for (const jovString &error : errors) {
        if (!error.Contains("Parameter name not recognized") && !error.Contains("Error loading parameters for"))
            ADD_FAILURE() << error.toQString().toStdString();
    }
    // Each cast gives null if the name is not found or the object is of another type; the
    // assertion after them stops the test before any of the three is used.
    auto *site = dynamic_cast<ModelSiteImp *>(model.getModelSite("Cell"));
    auto *actinSpecies = dynamic_cast<SpeciesImp *>(model.getSpecies("Actin"));
    auto *wallSpecies = dynamic_cast<SpeciesImp *>(model.getSpecies("Wall"));
    ASSERT_TRUE(site && site->getSimulationSiteImp() && actinSpecies && wallSpecies);
    // Keeps the largest Actin count of the run. The filament may shrink away entirely later on, so
    // the final count could rightly be zero.
    int most = 0;
    for (int step = 0; step < 500; ++step) {
        model.doStep();
        // Asserting inside the loop ends the run at the first bad step and prints its number.
        ASSERT_FALSE(model.stepRecord().hasFailure()) << step;
        const int count = site->getSimulationSiteImp()->getPopSize(actinSpecies);
        most = std::max(most, count);
        // Starting from about 20 subunits, a count of 5000 means runaway growth; stopping here
        // also keeps such a run from taking very long.
        ASSERT_LT(count, 5000) << step;
        ASSERT_LT(site->getSimulationSiteImp()->getPopSize(wallSpecies), 5000) << step;
        // The strand of 20 is laid at the first step, before its subunits act.
        if (step == 0) {
            // A strand of length 20 made of subunits of length 1 gives 20. Counts from 17 to 23
            // pass, which leaves room at the ends and for subunits that act within the same step.
            EXPECT_NEAR(count, 20, 3);
        }
    }
    EXPECT_GT(most, 0);
    // A position that became infinite or not a number at any step would normally stay so, which is
    // why one look at the end is enough. With no Actin left the loop checks nothing.
    for (Individual *one : *site->getSimulationSiteImp()->getIndividuals(actinSpecies)) {
        EXPECT_TRUE(std::isfinite(one->getPosition().x) && std::isfinite(one->getPosition().y));
    }
}

} // namespace

} // namespace cell_pack_test
