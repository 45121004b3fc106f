// The "Succession" site rule loaded from its element: transitions by the
// matching map, settlement limited by density and distance, the count check
// of transition maps, and a written rule that reloads.

#include "../population/RuleWorld.h"

#include "model/siterule/SiteRule.h"

#include <gtest/gtest.h>

namespace succession_site_rule_test {

namespace {

using namespace ruleworld;

// Builds one map parameter, each row becoming a Species and Number pair in the order given. Names
// and numbers are pasted in unescaped, so a caller must not pass text holding XML special
// characters.
std::string successionMapXml(const char *name, const char *id, const std::vector<std::pair<const char *, const char *>> &rows)
{
    std::string xml = std::string("<Parameter><ParameterName>") + name + "</ParameterName>";
    for (const auto &row : rows)
        xml += std::string("<ParameterValue><Species>") + row.first + "</Species><Number>" + row.second +
               "</Number></ParameterValue>";
    // A null id leaves the ParameterID element out altogether, which the settlement map in the
    // last test relies on.
    if (id)
        xml += std::string("<ParameterID>") + id + "</ParameterID>";
    return xml + "</Parameter>";
}

std::string speciesListXml(const char *name, const std::vector<const char *> &species)
{
    std::string xml = std::string("<Parameter><ParameterName>") + name + "</ParameterName>";
    for (const char *one : species)
        xml += std::string("<ParameterValue>") + one + "</ParameterValue>";
    return xml + "</Parameter>";
}

struct SuccessionRule : testing::Test
{
    SuccessionRule()
    {
        // Both species go in before world.start(), and the tests add individuals only afterwards.
        fish = world.addSpecies("Fish");
        crab = world.addSpecies("Crab");
        world.start();
    }
    // Runs the two stages a rule needs before doRule: loading from the element, then
    // setPtrParameterValues. Both append to the shared errors vector, which is not cleared between
    // calls, so a check on it covers each load made so far in the test.
    std::unique_ptr<SiteRule> load(const std::string &parameters)
    {
        std::unique_ptr<jovXMLElement> element =
            parse("<SiteRule><RuleName>Succession</RuleName>" + parameters + "</SiteRule>");
        std::unique_ptr<SiteRule> rule(
            SiteRule::loadSiteRule(element.get(), &world.model, world.site.get(), links, &errors));
        // The loader can hand back null, so the second stage is skipped then and the caller's
        // ASSERT_TRUE does the reporting.
        if (rule)
            rule->setPtrParameterValues(&errors);
        return rule;
    }
    World world;
    SpeciesImp *fish = nullptr;
    SpeciesImp *crab = nullptr;
    std::vector<TempLinkedParamValue> links;
    std::vector<jovString> errors;
};

TEST_F(SuccessionRule, EachTransitionSpeciesUsesItsOwnMapAndSavedRulesReload)
{
    // Fish is listed first and so must take the first map, the one turning it into Crab. The ids
    // run against that order on purpose of the check: if maps were sorted by id, Fish would get
    // the map to Fish and Crab the map to Crab, and the counts would stay at 2 and 1.
    const std::string xml = speciesListXml("Transition species", {"Fish", "Crab"}) +
                            successionMapXml("Species transition probabilities", "zzz", {{"Crab", "1"}}) +
                            successionMapXml("Species transition probabilities", "aaa", {{"Fish", "1"}});
    std::unique_ptr<SiteRule> rule = load(xml);
    ASSERT_TRUE(rule);
    EXPECT_TRUE(errors.empty());
    world.add(fish, 5.0f, 5.0f);
    world.add(fish, 25.0f, 5.0f);
    world.add(crab, 45.0f, 5.0f);
    // Each individual may change only once per run. If the new crabs were then put through the
    // crab map as well, all three would end up as fish.
    rule->doRule(0);
    // Nobody settles with the defaults; fish became crabs and the crab a fish.
    EXPECT_EQ(world.count(fish), 1);
    EXPECT_EQ(world.count(crab), 2);

    // The written element has to keep both maps and their order. The reloaded rule starts from 1
    // fish and 2 crabs and must swap them to 2 and 1; with the maps exchanged, nothing would
    // change.
    std::unique_ptr<jovXMLElement> written(rule->makeXMLRepresentation());
    std::unique_ptr<SiteRule> again(
        SiteRule::loadSiteRule(written.get(), &world.model, world.site.get(), links, &errors));
    ASSERT_TRUE(again);
    again->setPtrParameterValues(&errors);
    EXPECT_TRUE(errors.empty());
    again->doRule(1);
    EXPECT_EQ(world.count(fish), 2);
    EXPECT_EQ(world.count(crab), 1);
}

TEST_F(SuccessionRule, AMissingMapIsReportedAndMisspeltParametersAreToo)
{
    std::unique_ptr<SiteRule> rule =
        load(speciesListXml("Transition species", {"Fish", "Crab"}) +
             successionMapXml("Species transition probabilities", "first", {{"Crab", "1"}}) +
             parameterXml("Maximum number of new immigrant", "3"));
    ASSERT_TRUE(rule);
    // The whole vector is compared, so the order counts too: the unknown name comes before the
    // mismatch of two species and one map, and no third message may appear.
    EXPECT_EQ(errors, (std::vector<jovString>{
                          "Parameter name not recognized: Maximum number of new immigrant",
                          "Error in Succession rule: Number of transition species must match instances of "
                          "transition probabilities."}));
    // The only map belongs to Fish by position, so a crab is the individual that shows what
    // happens to a species without one. The rule still runs after the errors.
    world.add(crab, 5.0f, 5.0f);
    rule->doRule(0);
    EXPECT_EQ(world.count(crab), 1) << "the second species has no map and never changes";
}

TEST_F(SuccessionRule, SettlersNeedRoomOnTheirSquareAndDistanceFromOthers)
{
    // Shared by the three rules below: one settler per run, up to three tries for it, and Fish as
    // its certain species. Only the density and distance limits differ between them.
    const std::string settle = parameterXml("Maximum number of new immigrants", "1") +
                               parameterXml("Attempts per settler", "3") +
                               successionMapXml("Species settlement probabilities", nullptr, {{"Fish", "1"}});
    std::unique_ptr<SiteRule> crowded = load(settle + parameterXml("Maximum grid square density", "1"));
    ASSERT_TRUE(crowded);
    EXPECT_TRUE(errors.empty());
    world.add(fish, 1.0f, 1.0f);
    world.add(fish, 2.0f, 2.0f);
    {
        // Every try lands on the square (0, 0), which holds two fish.
        ScriptedDraws draws(std::vector<float>(40, 0.01f));
        // The script lives in its own block so that it ends before the next one is set up, and
        // each run sees the same draws.
        crowded->doRule(0);
    }
    EXPECT_EQ(world.count(fish), 2);
    // The limit is compared with the fish already on the square, before the settler is added. With
    // one left, a limit of 1 admits another and the square ends with two.
    world.running->deleteIndividual(world.running->getIndividuals(fish)->front());
    {
        // One fish there is still room at density 1.
        ScriptedDraws draws(std::vector<float>(40, 0.01f));
        crowded->doRule(1);
    }
    EXPECT_EQ(world.count(fish), 2);

    // A neighbour closer than the minimum distance turns every try away;
    // without a distance the first try settles.
    std::unique_ptr<SiteRule> spaced =
        load(settle + parameterXml("Maximum grid square density", "10") +
             parameterXml("Minimum distance between individuals", "5"));
    {
        ScriptedDraws draws(std::vector<float>(40, 0.01f));
        spaced->doRule(2);
    }
    EXPECT_EQ(world.count(fish), 2);
    std::unique_ptr<SiteRule> close = load(settle + parameterXml("Maximum grid square density", "10"));
    {
        ScriptedDraws draws(std::vector<float>(40, 0.01f));
        close->doRule(3);
    }
    // The same draws now add a third fish, which shows that the distance, not the script, stopped
    // the run before.
    EXPECT_EQ(world.count(fish), 3);
    EXPECT_TRUE(errors.empty());
}

} // namespace

} // namespace succession_site_rule_test
