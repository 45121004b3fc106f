// The site rules that compute site trait values, loaded from their elements:
// when they act, the arithmetic they do on site traits, population counts,
// colonisation marks and random states, and that rules whose traits were
// never chosen do nothing.

#include "../population/RuleWorld.h"

#include "model/siterule/SiteRule.h"

#include <gtest/gtest.h>

namespace trait_value_site_rules_test {

namespace {

using namespace ruleworld;

// Names a site trait by site and trait name, as a saved rule does. "A" is the site the rules here
// run on; the colonisation test also names a site "B".
std::string siteTraitXml(const char *name, const char *site, const char *trait)
{
    return std::string("<Parameter><ParameterName>") + name + "</ParameterName><SiteTraitParameterValue><SiteName>" +
           site + "</SiteName><TraitName>" + trait + "</TraitName></SiteTraitParameterValue></Parameter>";
}

// Rows keep their order, and the text is pasted in unescaped.
std::string speciesMapXml(const char *name, const std::vector<std::pair<const char *, const char *>> &rows)
{
    std::string xml = std::string("<Parameter><ParameterName>") + name + "</ParameterName>";
    for (const auto &row : rows)
        xml += std::string("<ParameterValue><Species>") + row.first + "</Species><Number>" + row.second +
               "</Number></ParameterValue>";
    return xml + "</Parameter>";
}

// Holds one running site with two number traits, one discrete trait and two species. Each test
// gets a fresh fixture, but inside a test the traits keep their values from one rule to the next,
// and many expected numbers depend on that.
struct TraitValueRules : testing::Test
{
    TraitValueRules()
    {
        fish = world.addSpecies("Fish");
        crab = world.addSpecies("Crab");
        // The two traits belong to different species, so that a multiplier can be tried both with
        // the counted species' own trait and with a foreign one.
        weight = addQuantTrait(*fish, "Weight", 1.0f);
        shell = addQuantTrait(*crab, "Shell", 1.0f);
        level = addSiteQuant("Level", 0.0f);
        other = addSiteQuant("Other", 0.0f);
        TraitCreationInfo info;
        info.name = "Mark";
        info.traitType = DiscreteTraitType;
        info.initType = DefaultValueInit;
        // Three states let the random test tell a low, a middle and a high draw apart.
        info.states = {"none", "yes", "maybe"};
        info.defaultState = "none";
        mark = world.site->addTrait(&info, -1);
        world.start();
    }
    // The constructor calls this before world.start(), and the tests then read and set the trait
    // on world.running.
    Trait *addSiteQuant(const char *name, float value)
    {
        TraitCreationInfo info;
        info.name = name;
        info.traitType = QuantTraitType;
        info.initType = DefaultValueInit;
        info.defaultValue = value;
        return world.site->addTrait(&info, -1);
    }
    // Loads a rule by name and runs setPtrParameterValues on it. Messages pile up in errors until
    // a test clears them.
    std::unique_ptr<SiteRule> load(const char *ruleName, const std::string &parameters)
    {
        std::unique_ptr<jovXMLElement> element =
            parse(std::string("<SiteRule><RuleName>") + ruleName + "</RuleName>" + parameters + "</SiteRule>");
        std::unique_ptr<SiteRule> rule(
            SiteRule::loadSiteRule(element.get(), &world.model, world.site.get(), links, &errors));
        if (rule)
            rule->setPtrParameterValues(&errors);
        return rule;
    }
    float value(Trait *trait) { return world.running->getQuantTraitValue(trait); }
    void set(Trait *trait, float v) { world.running->setQuantTraitValue(trait, v); }

    World world;
    SpeciesImp *fish = nullptr;
    SpeciesImp *crab = nullptr;
    Trait *weight = nullptr;
    Trait *shell = nullptr;
    Trait *level = nullptr;
    Trait *other = nullptr;
    Trait *mark = nullptr;
    std::vector<TempLinkedParamValue> links;
    std::vector<jovString> errors;
};

TEST_F(TraitValueRules, SetTraitValueActsAtItsFirstStepAndThenOncePerPeriod)
{
    struct Case
    {
        const char *first;
        const char *period;
        std::vector<int> acts;
    };
    // The first step counts as a position within the period: 3 with a period of 10 acts at 3, 13
    // and 23. A first step of 12 lies outside a period of 10 and so never comes round. A period of
    // 0 means every step from the first one on.
    const std::vector<Case> cases = {
        {"3", "10", {3, 13, 23}},
        {"3", "0", {3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24}},
        {"12", "10", {}},
        {"0", "1", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24}},
    };
    for (const Case &c : cases) {
        std::unique_ptr<SiteRule> rule =
            load("Set Trait Value", siteTraitXml("Trait", "A", "Level") + parameterXml("Value", "5") +
                                        parameterXml("First timestep", c.first) +
                                        parameterXml("Timesteps per period", c.period));
        ASSERT_TRUE(rule);
        std::vector<int> acted;
        // The trait goes back to 0 before each step; otherwise the 5 from one action would make
        // all later steps look like actions too. The 25 steps reach just past the third action at
        // 23.
        for (unsigned int t = 0; t < 25; ++t) {
            set(level, 0.0f);
            rule->doRule(t);
            if (value(level) == 5.0f)
                acted.push_back(int(t));
        }
        EXPECT_EQ(acted, c.acts) << "first " << c.first << ", period " << c.period;
    }
    EXPECT_TRUE(errors.empty());
}

// The blocks share Level and Other and build on each other's results, so moving or removing one
// changes the numbers expected further down.
TEST_F(TraitValueRules, TraitArithmeticRules)
{
    // Move: from 4 and to 6 give 0 and 10; the same trait on both sides stays.
    std::unique_ptr<SiteRule> move =
        load("Move Trait Value", siteTraitXml("Move from trait", "A", "Level") + siteTraitXml("Add to trait", "A", "Other"));
    set(level, 4.0f);
    set(other, 6.0f);
    move->doRule(0);
    EXPECT_FLOAT_EQ(value(level), 0.0f);
    EXPECT_FLOAT_EQ(value(other), 10.0f);
    // With one trait on both sides, adding first and clearing afterwards would lose the 4, so the
    // value has to survive untouched.
    std::unique_ptr<SiteRule> same =
        load("Move Trait Value", siteTraitXml("Move from trait", "A", "Level") + siteTraitXml("Add to trait", "A", "Level"));
    set(level, 4.0f);
    same->doRule(0);
    EXPECT_FLOAT_EQ(value(level), 4.0f);
    // A discrete trait on either side: nothing moves.
    std::unique_ptr<SiteRule> discrete =
        load("Move Trait Value", siteTraitXml("Move from trait", "A", "Level") + siteTraitXml("Add to trait", "A", "Mark"));
    // Level must keep its 4 here: clearing the source when the target cannot take a number would
    // lose the amount.
    discrete->doRule(0);
    EXPECT_FLOAT_EQ(value(level), 4.0f);

    // Copy with scaling 2.
    std::unique_ptr<SiteRule> copy = load("Copy Trait", siteTraitXml("Copy from trait", "A", "Level") +
                                                            siteTraitXml("Copy to trait", "A", "Other") +
                                                            parameterXml("Scaling factor", "2"));
    // Level is still 4, so 4 x 2 = 8. Other held 10 before, which shows that the copy replaces the
    // value and does not add to it.
    copy->doRule(0);
    EXPECT_FLOAT_EQ(value(other), 8.0f);

    // Snail score: 10 x 3 kills - 1 x 20 clicks.
    set(level, 20.0f);
    set(other, 3.0f);
    // Kills and score are the same trait, so the 3 has to be read before the score overwrites it.
    std::unique_ptr<SiteRule> score =
        load("Snail Score", parameterXml("Alpha", "10") + parameterXml("Beta", "1") +
                                siteTraitXml("Clicks trait", "A", "Level") + siteTraitXml("Kills trait", "A", "Other") +
                                siteTraitXml("Score trait", "A", "Other"));
    score->doRule(0);
    EXPECT_FLOAT_EQ(value(other), 10.0f);

    // Add To Trait Value: by name with another trait's value, or by "Trait" with "Value".
    std::unique_ptr<SiteRule> addNamed =
        load("Add To Trait Value", parameterXml("Trait name", "Other") +
                                       parameterXml("Independent site trait name", "Level"));
    // Other holds the score of 10 and Level still has 20, so the sum is 30. The names come without
    // a site and are found on the rule's own site.
    addNamed->doRule(0);
    EXPECT_FLOAT_EQ(value(other), 30.0f);
    std::unique_ptr<SiteRule> addValue =
        load("Add To Trait Value", siteTraitXml("Trait", "A", "Level") + parameterXml("Value", "1.5"));
    // The fixed value is added to what is there: 20 + 1.5 = 21.5.
    addValue->doRule(0);
    EXPECT_FLOAT_EQ(value(level), 21.5f);

    // Initialize acts at its one timestep only.
    std::unique_ptr<SiteRule> init =
        load("Initialize Trait Value", siteTraitXml("Trait", "A", "Level") + parameterXml("Value", "7") +
                                           parameterXml("Timestep", "2"));
    // Steps 0 and 1 come before the timestep, so Level keeps the 21.5 from the rule above. Step 2
    // replaces it with 7.
    init->doRule(0);
    init->doRule(1);
    EXPECT_FLOAT_EQ(value(level), 21.5f);
    init->doRule(2);
    EXPECT_FLOAT_EQ(value(level), 7.0f);
    EXPECT_TRUE(errors.empty());
}

TEST_F(TraitValueRules, PopulationCountsGoIntoTraits)
{
    // The pointers are kept because the weights are set fish by fish further down.
    std::vector<IndividualImp *> fishes;
    for (int i = 0; i < 8; ++i)
        fishes.push_back(world.add(fish, 5.0f + i, 5.0f));
    for (int i = 0; i < 3; ++i)
        world.add(crab, 20.0f, 5.0f + i);

    // The count is scaled and added to the old value: 1 + 8 x 0.5 = 5.
    std::unique_ptr<SiteRule> counted =
        load("Add Species Count To Trait Value",
             siteTraitXml("Trait", "A", "Level") + parameterXml("Species", "Fish") + parameterXml("Scaling", "0.5"));
    set(level, 1.0f);
    counted->doRule(0);
    EXPECT_FLOAT_EQ(value(level), 5.0f);

    // A multiplier trait of the species itself sums the individuals' values.
    for (int i = 0; i < 8; ++i)
        fishes[size_t(i)]->setQuantTraitValue(weight, i < 3 ? float(i + 1) : 0.0f);
    // Three fish weigh 1, 2 and 3, and the other five are set to 0 because their default is 1. The
    // sum of 6 times 2 gives 12, while a plain count would give 16.
    std::unique_ptr<SiteRule> weighted = load(
        "Add Species Count To Trait Value",
        siteTraitXml("Trait", "A", "Level") + parameterXml("Species", "Fish") + parameterXml("Scaling", "2") +
            "<Parameter><ParameterName>Multiplier species trait</ParameterName><SpeciesTraitParameterValue>"
            "<SpeciesName>Fish</SpeciesName><TraitName>Weight</TraitName></SpeciesTraitParameterValue></Parameter>");
    set(level, 0.0f);
    weighted->doRule(0);
    EXPECT_FLOAT_EQ(value(level), 12.0f);
    // A trait of another species falls back to the count.
    std::unique_ptr<SiteRule> fallback = load(
        "Add Species Count To Trait Value",
        siteTraitXml("Trait", "A", "Level") + parameterXml("Species", "Fish") + parameterXml("Scaling", "2") +
            "<Parameter><ParameterName>Multiplier species trait</ParameterName><SpeciesTraitParameterValue>"
            "<SpeciesName>Crab</SpeciesName><TraitName>Shell</TraitName></SpeciesTraitParameterValue></Parameter>");
    set(level, 0.0f);
    // Shell belongs to Crab and says nothing about a fish, so each of the 8 fish counts as one: 8
    // x 2 = 16.
    fallback->doRule(0);
    EXPECT_FLOAT_EQ(value(level), 16.0f);
    // Without "Species" the map counts.
    std::unique_ptr<SiteRule> mapped =
        load("Add Species Count To Trait Value",
             siteTraitXml("Trait", "A", "Level") + speciesMapXml("Species and scaling factors", {{"Fish", "1"}, {"Crab", "10"}}));
    set(level, 2.0f);
    // Each species has its own factor, and the total is added to the old value: 2 + 8 x 1 + 3 x 10
    // = 40.
    mapped->doRule(0);
    EXPECT_FLOAT_EQ(value(level), 40.0f);

    std::unique_ptr<SiteRule> fromPopulations =
        load("Set Trait Value From Species Populations",
             siteTraitXml("Trait", "A", "Other") + speciesMapXml("Species and scaling factors", {{"Fish", "0.5"}, {"Crab", "2"}}) +
                 parameterXml("Constant", "1"));
    // The constant joins the scaled counts: 8 x 0.5 + 3 x 2 + 1 = 11.
    fromPopulations->doRule(0);
    EXPECT_FLOAT_EQ(value(other), 11.0f);
    std::unique_ptr<SiteRule> constantOnly = load("Set Trait Value From Species Populations",
                                                  siteTraitXml("Trait", "A", "Other") + parameterXml("Constant", "3"));
    // Without a map only the constant is left. The 11 from before is replaced; adding to it would
    // give 14.
    constantOnly->doRule(0);
    EXPECT_FLOAT_EQ(value(other), 3.0f);
    EXPECT_TRUE(errors.empty());
}

TEST_F(TraitValueRules, ColonisationIsRecordedOnceAtTheFirstOccupiedStep)
{
    std::unique_ptr<SiteRule> rule =
        load("Colonize Time Site Trait", siteTraitXml("Colonized trait", "A", "Mark") +
                                             parameterXml("Colonized trait value", "yes") +
                                             siteTraitXml("Colonize time trait", "A", "Level"));
    set(level, -1.0f);
    // While the site is empty, the rule touches neither the time nor the mark, however many steps
    // pass.
    for (unsigned int t = 0; t < 7; ++t)
        rule->doRule(t);
    EXPECT_FLOAT_EQ(value(level), -1.0f);
    EXPECT_EQ(world.running->getDiscreteTraitValue(mark), jovString("none"));
    IndividualImp *settler = world.add(fish, 5.0f, 5.0f);
    // The step number itself is stored as the time, and the mark changes in the same run.
    rule->doRule(7);
    EXPECT_FLOAT_EQ(value(level), 7.0f);
    EXPECT_EQ(world.running->getDiscreteTraitValue(mark), jovString("yes"));
    // The settler is replaced by another fish with no run in between. The second fish must not
    // move the recorded time from 7 to 9.
    world.running->deleteIndividual(settler);
    world.add(fish, 6.0f, 5.0f);
    rule->doRule(9);
    EXPECT_FLOAT_EQ(value(level), 7.0f);

    // A colonised trait named on another site: nothing happens.
    ModelSiteImp elsewhere("B", true, jovTools::jovRect(0.0f, 10.0f, 0.0f, 10.0f), true, 1.0f, ReflectingEdge,
                           jovTools::RungaKutta, 1.0f);
    // The model only holds a pointer to this local site, so it has to be taken out again before
    // the test ends. The checks up to the pop_back are EXPECTs, which do not return early; an
    // ASSERT among them could leave the pointer dangling.
    world.model.sites.push_back(&elsewhere);
    TraitCreationInfo info;
    info.name = "Mark";
    info.traitType = DiscreteTraitType;
    info.initType = DefaultValueInit;
    info.states = {"none", "yes"};
    info.defaultState = "none";
    elsewhere.addTrait(&info, -1);
    // "maybe" is a state of the running site's Mark but not of the one on "B". If the rule took
    // the trait by name alone, the local mark would turn to "maybe" and the time to 11.
    std::unique_ptr<SiteRule> foreign =
        load("Colonize Time Site Trait", siteTraitXml("Colonized trait", "B", "Mark") +
                                             parameterXml("Colonized trait value", "maybe") +
                                             siteTraitXml("Colonize time trait", "A", "Level"));
    foreign->doRule(11);
    EXPECT_FLOAT_EQ(value(level), 7.0f);
    EXPECT_EQ(world.running->getDiscreteTraitValue(mark), jovString("yes"));
    world.model.sites.pop_back();
    EXPECT_TRUE(errors.empty());
}

TEST_F(TraitValueRules, RandomRulesDrawAsScripted)
{
    std::unique_ptr<SiteRule> pick =
        load("Pick Random Discrete Trait Value", parameterXml("Timestep period", "5") + siteTraitXml("Discrete trait", "A", "Mark"));
    {
        // With three states, 0.9 falls in the last third and gives "maybe", and 0.4 falls in the
        // middle one and gives "yes".
        ScriptedDraws draws({0.9f, 0.4f});
        std::vector<jovString> seen;
        for (unsigned int t = 0; t < 11; ++t) {
            pick->doRule(t);
            seen.push_back(world.running->getDiscreteTraitValue(mark));
        }
        // Steps 0 and 5 draw; step 10 runs out of script (0.5 -> the middle state).
        EXPECT_EQ(seen[0], jovString("maybe"));
        // Between draws the state stays: step 4 still shows what step 0 picked.
        EXPECT_EQ(seen[4], jovString("maybe"));
        EXPECT_EQ(seen[5], jovString("yes"));
        EXPECT_EQ(seen[10], jovString("yes"));
        // Had any step between 0, 5 and 10 drawn too, the script would have run out sooner and
        // step 5 would not show the 0.4.
        EXPECT_EQ(ScriptedDraws::left(), 0u);
    }
    // A period of 0 never acts and never draws.
    std::unique_ptr<SiteRule> never =
        load("Pick Random Discrete Trait Value", parameterXml("Timestep period", "0") + siteTraitXml("Discrete trait", "A", "Mark"));
    {
        // A draw of 0.0 would pick the first state, "none". The mark comes in as "yes", so an
        // action would show in the trait as well as in the unused draw.
        ScriptedDraws draws({0.0f});
        for (unsigned int t = 0; t < 5; ++t)
            never->doRule(t);
        EXPECT_EQ(ScriptedDraws::left(), 1u);
        EXPECT_EQ(world.running->getDiscreteTraitValue(mark), jovString("yes"));
    }

    // A deviation of 0 gives the mean plus the trend.
    std::unique_ptr<SiteRule> normal =
        load("Normal Random Number", parameterXml("Mean", "2") + parameterXml("Variance", "0") +
                                         parameterXml("Slope of linear trend", "0.5") + siteTraitXml("Trait", "A", "Level"));
    // The trend is worked out from the step number, not built up run by run: jumping from step 0
    // to 4 and then to 10 gives 2, 4 and 7.
    for (unsigned int t : {0u, 4u, 10u}) {
        normal->doRule(t);
        EXPECT_FLOAT_EQ(value(level), 2.0f + 0.5f * float(t));
    }
    std::unique_ptr<SiteRule> growing =
        load("Normal Random Number", parameterXml("Mean", "2") + parameterXml("Variance", "0") +
                                         siteTraitXml("Trait", "A", "Level") + parameterXml("Add to existing value?", "true"));
    set(level, 1.0f);
    // Adding to the existing value builds up over the runs: 1 + 2 + 2 = 5. No slope is given, so
    // the step number plays no part.
    growing->doRule(0);
    growing->doRule(1);
    EXPECT_FLOAT_EQ(value(level), 5.0f);
    EXPECT_TRUE(errors.empty());
}

TEST_F(TraitValueRules, EveryKindLoadsWritesBackAndDoesNothingWithoutItsTraits)
{
    const std::vector<const char *> names = {
        "Pick Random Discrete Trait Value", "Snail Score", "Colonize Time Site Trait", "Copy Trait",
        "Move Trait Value", "Set Trait Value", "Initialize Trait Value", "Add To Trait Value",
        "Set Trait Value From Species Populations", "Add Species Count To Trait Value", "Normal Random Number"};
    // With a fish on the site, the counting and colonising rules have something to react to. That
    // they still change nothing is then due to their unset traits.
    world.add(fish, 5.0f, 5.0f);
    set(level, 3.0f);
    for (const char *name : names) {
        // No parameters at all: each kind has to load with its defaults and cope with traits that
        // were not chosen.
        std::unique_ptr<SiteRule> rule = load(name, "");
        ASSERT_TRUE(rule) << name;
        for (unsigned int t = 0; t < 3; ++t)
            EXPECT_NO_THROW(rule->doRule(t)) << name;
        // Level was set to 3, away from its default of 0, so both a write and a return to the
        // default would show.
        EXPECT_FLOAT_EQ(value(level), 3.0f) << name;
        EXPECT_EQ(world.running->getDiscreteTraitValue(mark), jovString("none")) << name;
    }
    // A misspelt parameter is reported; the rule is kept.
    std::unique_ptr<SiteRule> misspelt = load("Copy Trait", parameterXml("Scaling factr", "2"));
    EXPECT_TRUE(misspelt);
    // The comparison covers the whole vector, so it also shows that the rules loaded without
    // parameters above reported nothing.
    EXPECT_EQ(errors, std::vector<jovString>{"Parameter name not recognized: Scaling factr"});

    // Written back and read again, the rule keeps its values.
    errors.clear();
    // Neither timing value is 0, so losing either one on the way through the written element would
    // change when the rule acts.
    std::unique_ptr<SiteRule> rule =
        load("Set Trait Value", siteTraitXml("Trait", "A", "Other") + parameterXml("Value", "9") +
                                    parameterXml("First timestep", "1") + parameterXml("Timesteps per period", "4"));
    std::unique_ptr<jovXMLElement> written(rule->makeXMLRepresentation());
    std::unique_ptr<SiteRule> again(
        SiteRule::loadSiteRule(written.get(), &world.model, world.site.get(), links, &errors));
    ASSERT_TRUE(again);
    again->setPtrParameterValues(&errors);
    EXPECT_TRUE(errors.empty());
    // With a first step of 1 and a period of 4 the rule acts at 1, 5 and 9. Step 4 would act if
    // the first step had come back as 0, or if the period had.
    again->doRule(4);
    EXPECT_FLOAT_EQ(value(other), 0.0f);
    // Step 5 is the second turn, 1 + 4, and writes the 9 that was saved.
    again->doRule(5);
    EXPECT_FLOAT_EQ(value(other), 9.0f);
}

} // namespace

} // namespace trait_value_site_rules_test
