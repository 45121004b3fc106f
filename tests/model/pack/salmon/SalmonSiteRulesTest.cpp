// The salmon site rules: climate trends and series, adding and averaging
// site traits, schedules from lists, egg development from a temperature
// file (and the file names it refuses), juvenile density, stage counts and
// the spawning effective population size.

#include "SalmonLifeCycleWorld.h"

#include "model/core/Model.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace salmon_site_rules_test {

namespace {

using namespace lifecycleworld;

// The rule writes at the first step of a year and leaves the trait alone in between. The value is
// the rate times the number of full years.
TEST(SalmonClimateRules, ClimateTraitFollowsTheYearlyTrend)
{
    SalmonWorld world;
    SiteRule *rule = world.siteRule("Set Climate Change Trait", siteTraitXml("Trait", "B", "Climate") +
                                                                    parameterXml("Rate of change", "0.1") +
                                                                    parameterXml("Timesteps per year", "52"));
    ASSERT_TRUE(rule);
    // Runs through steps 0 to 104, which holds three year starts: 0.0 at step 0, 0.1 at step 52
    // and 0.2 at step 104.
    for (unsigned int t = 0; t <= 104; ++t) {
        // Resetting to -1 before each call separates "not written" from "written again with the
        // same value".
        world.setSiteValue(world.b(), "Climate", -1.0f);
        rule->doRule(t);
        const float expected = t % 52 == 0 ? 0.1f * float(t / 52) : -1.0f;
        EXPECT_FLOAT_EQ(world.siteValue(world.b(), "Climate"), expected) << t;
    }
    // With an environment trait and no climate variance the climate is the
    // trend itself.
    SiteRule *withEnvironment =
        world.siteRule("Set Climate Change Trait",
                       siteTraitXml("Trait", "A", "Climate") + parameterXml("Rate of change", "2") +
                           parameterXml("Timesteps per year", "10") + siteTraitXml("Environment Trait", "A", "Env") +
                           parameterXml("Environmental variance", "1"));
    // Step 30 with 10 steps a year starts year 3, so the trend is 3 * 2 = 6. The environment has a
    // variance of 1 and gets a random value, for which just "not 0" can be checked.
    withEnvironment->doRule(30);
    EXPECT_FLOAT_EQ(world.siteValue(world.a(), "Climate"), 6.0f);
    EXPECT_NE(world.siteValue(world.a(), "Env"), 0.0f);
}

// Three rules whose settings give nothing to draw from run at every step, and both traits have to
// keep their old values, without an exception or a value that is not a number.
TEST(SalmonClimateRules, AnInvalidCovarianceSkipsTheDraw)
{
    SalmonWorld world;
    // Variance 4 with an environment variance of 0: no positive pivot.
    SiteRule *rule =
        world.siteRule("Set Climate Change Trait",
                       siteTraitXml("Trait", "A", "Climate") + parameterXml("Variance", "4") +
                           parameterXml("Timesteps per year", "1") + siteTraitXml("Environment Trait", "A", "Env") +
                           parameterXml("Correlation", "0.5"));
    // Two variances of 1 with a correlation of 2 give a covariance of 2. The determinant 1 * 1 - 2
    // * 2 = -3 is negative, so no such distribution exists.
    SiteRule *beyond =
        world.siteRule("Set Climate Change Trait",
                       siteTraitXml("Trait", "A", "Climate") + parameterXml("Variance", "1") +
                           parameterXml("Timesteps per year", "1") + siteTraitXml("Environment Trait", "A", "Env") +
                           parameterXml("Environmental variance", "1") + parameterXml("Correlation", "2"));
    // "Timesteps per year" is left at 0 here. The problem is reported when the rule is loaded, yet
    // the rule is still created and has to do nothing when it runs.
    SiteRule *noYear = world.siteRule("Set Climate Change Trait", siteTraitXml("Trait", "A", "Climate"));
    ASSERT_TRUE(rule && beyond && noYear);
    EXPECT_TRUE(world.errorMentions("\"Timesteps per year\" of 0 for rule Set Climate Change Trait"));
    world.setSiteValue(world.a(), "Climate", 7.0f);
    world.setSiteValue(world.a(), "Env", 7.0f);
    // For the first two rules a year has one step, so each call is due and they have to skip
    // because of the covariance, not because of the calendar.
    for (SiteRule *one : {rule, beyond, noYear}) {
        for (unsigned int t = 0; t < 3; ++t)
            EXPECT_NO_THROW(one->doRule(t));
    }
    EXPECT_FLOAT_EQ(world.siteValue(world.a(), "Climate"), 7.0f);
    EXPECT_FLOAT_EQ(world.siteValue(world.a(), "Env"), 7.0f);
    EXPECT_TRUE(std::isfinite(world.siteValue(world.a(), "Climate")));
}

// The rule works on whole series at once: it cuts the environment series to full years and writes
// a climate series of the same length with one trend value per year.
TEST(SalmonClimateRules, ValuesArrayBuildsYearBlocks)
{
    SalmonWorld world;
    // These settings are shared by three rules below. The environment series is at site A and the
    // climate series at site B, which also shows that one rule can write to both sites.
    const std::string common = siteTraitXml("Environment 1 list trait", "A", "Series1") +
                               siteTraitXml("Climate 1 list trait", "B", "ClimateSeries") +
                               parameterXml("Rate of change 1", "1") + parameterXml("Timesteps per year", "3");
    SiteRule *rule = world.siteRule("Set Climate Change Values Array", common);
    ASSERT_TRUE(rule);
    // Seven values with three steps a year are two full years and one value over. The seventh is
    // dropped, so both series end with six entries.
    world.setSiteList(world.a(), "Series1", {10, 11, 12, 13, 14, 15, 16});
    // This old entry must be replaced as a whole; the climate written later starts from 0 and
    // keeps nothing of it.
    world.setSiteList(world.b(), "ClimateSeries", {99});
    world.setSiteList(world.a(), "Series2", {1, 2});
    rule->doRule(1); // only at the first step
    EXPECT_EQ(world.siteList(world.a(), "Series1").size(), 7u);
    rule->doRule(0);
    EXPECT_EQ(world.siteList(world.a(), "Series1"), (std::vector<float>{10, 11, 12, 13, 14, 15}));
    // The trend is the year's index times the rate of 1: three entries of 0 for the first year and
    // three of 1 for the second.
    EXPECT_EQ(world.siteList(world.b(), "ClimateSeries"), (std::vector<float>{0, 0, 0, 1, 1, 1}));
    EXPECT_EQ(world.siteList(world.a(), "Series2"), (std::vector<float>{1, 2})); // no second trait: untouched

    // One value: both series are written empty, and so is the second one.
    SiteRule *single = world.siteRule("Set Climate Change Values Array",
                                      common + siteTraitXml("Environment 2 list trait", "A", "Series2"));
    // One value is less than a year of three steps, so there are zero full years and nothing to
    // keep.
    world.setSiteList(world.a(), "Series1", {10});
    single->doRule(0);
    EXPECT_TRUE(world.siteList(world.a(), "Series1").empty());
    EXPECT_TRUE(world.siteList(world.a(), "Series2").empty());
    EXPECT_TRUE(world.siteList(world.b(), "ClimateSeries").empty());

    // A climate variance with an environment variance of 0 gives no valid
    // covariance: the series stay as they are.
    SiteRule *invalid = world.siteRule("Set Climate Change Values Array", common + parameterXml("Variance 1", "1"));
    // Four values would be cut to three if the rule went on, so finding all four shows that it
    // stopped before changing the length.
    world.setSiteList(world.a(), "Series1", {1, 2, 3, 4});
    invalid->doRule(0);
    EXPECT_EQ(world.siteList(world.a(), "Series1"), (std::vector<float>{1, 2, 3, 4}));
}

// Three rules that move values between site traits share this world. Each part sets the traits it
// reads, because the parts before have changed them.
TEST(SalmonClimateRules, AddAverageAndListSchedules)
{
    SalmonWorld world;
    SiteRule *add = world.siteRule("Add Trait Values", siteTraitXml("Increment trait", "A", "Input") +
                                                           siteTraitXml("Add to trait", "B", "Total"));
    // Takes a discrete trait as the increment. There is no number to add, so after both rules have
    // run the total has to be just 1.0 + 2.5 = 3.5.
    SiteRule *discrete = world.siteRule("Add Trait Values", siteTraitXml("Increment trait", "A", "State") +
                                                                siteTraitXml("Add to trait", "B", "Total"));
    ASSERT_TRUE(add && discrete);
    world.setSiteValue(world.a(), "Input", 2.5f);
    world.setSiteValue(world.b(), "Total", 1.0f);
    add->doRule(0);
    discrete->doRule(0);
    EXPECT_FLOAT_EQ(world.siteValue(world.b(), "Total"), 3.5f);

    // start and end are the window's steps of the year, steps the global timesteps expected to
    // count, and writtenAt the one at which the mean should appear.
    struct Case
    {
        const char *start;
        const char *end;
        std::vector<unsigned int> steps;
        unsigned int writtenAt;
        float mean;
    };
    // The first window lies inside a year. The second runs from 50 over the turn of the year to 1,
    // that is global steps 50 to 53, and its mean (1 + 2 + 3 + 4) / 4 = 2.5 is written at 53.
    for (const Case &c :
         std::vector<Case>{{"10", "12", {10, 11, 12}, 12, 2.0f}, {"50", "1", {50, 51, 52, 53}, 53, 2.5f}}) {
        SiteRule *average =
            world.siteRule("Average Trait Timeperiod",
                           siteTraitXml("Input trait", "A", "Input") + siteTraitXml("Output trait", "A", "Out") +
                               parameterXml("Start time", c.start) + parameterXml("End time", c.end) +
                               parameterXml("Timesteps per year", "52"));
        ASSERT_TRUE(average);
        // A mean of these inputs cannot be negative, so -1 shows that the rule has not written
        // yet.
        world.setSiteValue(world.a(), "Out", -1.0f);
        float input = 1.0f;
        for (unsigned int t = 0; t < 60; ++t) {
            const bool inWindow = std::find(c.steps.begin(), c.steps.end(), t) != c.steps.end();
            // Inside the window the input counts 1, 2, 3 and so on; elsewhere it is 100. One step
            // too many in the sum would move the mean far off.
            world.setSiteValue(world.a(), "Input", inWindow ? input++ : 100.0f);
            average->doRule(t);
            if (t == c.writtenAt) {
                EXPECT_FLOAT_EQ(world.siteValue(world.a(), "Out"), c.mean) << c.start;
            }
            // A run that starts inside the wrapping window closes it at step 1
            // with what it saw: (100 + 100) / 4.
            if (t == 1 && c.writtenAt == 53) {
                EXPECT_FLOAT_EQ(world.siteValue(world.a(), "Out"), 50.0f);
            }
            // One step before the window closes the output is still untouched, so no partial mean
            // is written.
            if (t == 11 && c.writtenAt == 12) {
                EXPECT_FLOAT_EQ(world.siteValue(world.a(), "Out"), -1.0f);
            }
        }
    }

    // The rule uses the timestep as an index into the list. Past the end the last entry holds, so
    // step 40 gives 7 with a list of three.
    SiteRule *schedule =
        world.siteRule("Set Trait From List By Time",
                       siteTraitXml("Trait", "B", "Out") + siteTraitXml("List trait", "B", "Series1"), 1);
    ASSERT_TRUE(schedule);
    world.setSiteList(world.b(), "Series1", {5, 6, 7});
    for (const auto &expected : std::vector<std::pair<unsigned int, float>>{{0, 5}, {1, 6}, {2, 7}, {40, 7}}) {
        schedule->doRule(expected.first);
        EXPECT_FLOAT_EQ(world.siteValue(world.b(), "Out"), expected.second) << expected.first;
    }
    // With an empty list there is no last entry to hold. The rule then writes 0 and does not leave
    // the 7 from the call before.
    world.setSiteList(world.b(), "Series1", {});
    schedule->doRule(3);
    EXPECT_FLOAT_EQ(world.siteValue(world.b(), "Out"), 0.0f);
}

// Gives the rule a real folder tree to read from: a temporary folder with lab/exp inside, where
// exp is the model's experiment folder. Each test writes the files it needs.
struct EggDevelopment : testing::Test
{
    EggDevelopment()
    {
        exp = folder.path() + "/lab/exp";
        // mkpath creates the lab folder on the way, which the tests use as the second place to
        // look. This has to happen before a file is written there.
        QDir().mkpath(exp);
        model.setExpDir(jovString(exp));
    }
    // A failed ASSERT leaves just this helper, not the test that called it. The test then goes on
    // and fails at its own checks.
    void write(const QString &path, const QByteArray &text)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    // The output after a firing at t, for a rule reading the named file.
    float output(const std::string &file, const std::string &window, unsigned int t)
    {
        // A new rule is loaded for each call, so nothing read from one file can carry over to the
        // next. With A = 1 and B = 2 the output is 2 to the power of the mean temperature.
        std::unique_ptr<jovXMLElement> element = parse("<SiteRule><RuleName>Calculate Egg Development Time</RuleName>" +
                                                       parameterXml("Filename", file.c_str()) + window +
                                                       parameterXml("A", "1") + parameterXml("B", "2") + "</SiteRule>");
        std::unique_ptr<SiteRule> rule(
            SiteRule::loadSiteRule(element.get(), &model, world.sites[0].get(), links, &errors));
        // -99 stands for a rule that did not load. It differs from the -1 below, which means that
        // the rule ran but was not due.
        if (!rule)
            return -99.0f;
        // The output trait is bound by hand after loading, and it has to be in place before
        // doRule, since that is where the result is written.
        SiteTrait pair;
        pair.site = world.sites[0].get();
        pair.trait = world.siteTrait("Out");
        static_cast<SiteTraitParameter *>(rule->getParameter("Output trait"))->setPair(pair);
        world.setSiteValue(world.a(), "Out", -1.0f);
        rule->doRule(t);
        return world.siteValue(world.a(), "Out");
    }

    // Declared first, so it is destroyed last: the files stay in place as long as the model and
    // world below. QTemporaryDir then removes the folder with its contents.
    QTemporaryDir folder;
    QString exp;
    SalmonWorld world;
    Model model;
    std::vector<TempLinkedParamValue> links;
    std::vector<jovString> errors;
};

TEST_F(EggDevelopment, MeanTemperatureOfTheWindowGivesTheDevelopmentTime)
{
    // Split at line feeds: (4, 6, 8, 0). The window 0..2 of a year of 4
    // steps has the mean 6, so 2^6 = 64, written at step 0 of the year.
    write(exp + "/temps.txt", "4.0\n6.0\n8.0\n");
    const std::string window =
        parameterXml("Start time", "0") + parameterXml("End time", "2") + parameterXml("Timesteps per year", "4");
    // (4 + 6 + 8) / 3 = 6 gives 64 at step 0, although the window ends at step 2. The file holds
    // the whole series, so the mean is known before those steps have passed.
    EXPECT_FLOAT_EQ(output("temps.txt", window, 0), 64.0f);
    EXPECT_FLOAT_EQ(output("temps.txt", window, 1), -1.0f);
    // One step ahead of the window 2..3: (8 + 0) / 2 = 4 gives 16 at step 1,
    // and again once the time has passed the end of the series (5 -> 1).
    const std::string advanced = parameterXml("Start time", "2") + parameterXml("End time", "3") +
                                 parameterXml("Advance calculation time", "1") +
                                 parameterXml("Timesteps per year", "12");
    EXPECT_FLOAT_EQ(output("temps.txt", advanced, 1), 16.0f);
    EXPECT_FLOAT_EQ(output("temps.txt", advanced, 5), 16.0f);
    // The window starts at step 2, but the calculation was moved one step ahead, so step 2 itself
    // is not due and the mark stays.
    EXPECT_FLOAT_EQ(output("temps.txt", advanced, 2), -1.0f);
    // The lab folder is the second place looked in; tabs win over line breaks.
    write(folder.path() + "/lab/tabs.txt", "3\t3\t3\n");
    // The tabs split the line into three entries of 3, whose mean gives 2^3 = 8. The file is in
    // the lab folder and not in the experiment folder, so the result also proves the second
    // lookup.
    EXPECT_FLOAT_EQ(output("tabs.txt", window, 0), 8.0f);
}

// A file name may lead to the experiment folder or the lab folder above it. Each name here points
// outside of them in a different way or to no file at all.
TEST_F(EggDevelopment, NamesLeavingTheFoldersAreRefused)
{
    // Three values of 5 would give 2^5 = 32 if the file were read, which is clearly different from
    // the 1 expected for a refused name.
    write(folder.path() + "/secret.txt", "5\n5\n5\n");
    // The link itself lies in the experiment folder and has a plain name, so it can be told apart
    // by its target alone.
    QFile::link(folder.path() + "/secret.txt", exp + "/linked.txt");
    const std::string window =
        parameterXml("Start time", "0") + parameterXml("End time", "2") + parameterXml("Timesteps per year", "4");
    const QString absolute = folder.path() + "/secret.txt";
    for (const std::string &name :
         {absolute.toStdString(), "file://" + absolute.toStdString(), std::string("../../secret.txt"),
          std::string("linked.txt"), std::string("missing.txt")}) {
        // Refused or missing: the series is (0), so the output is A = 1.
        EXPECT_FLOAT_EQ(output(name, window, 0), 1.0f) << name;
    }
}

// Both rules count fish by stage but at different places: the density rule at its own site, the
// store rule at the site of its output trait.
TEST(SalmonRiverRules, DensityDependenceAndStageCounts)
{
    SalmonWorld world;
    SiteRule *density =
        world.siteRule("Calculate Salmon Density Dependence",
                       parameterXml("Timestep", "3") + parameterXml("Timesteps per year", "10") +
                           parameterXml("Migration base time", "20") + parameterXml("Egg emergence time", "10") +
                           speciesTraitXml("Stage trait", "Stage") + siteTraitXml("Output trait", "B", "Out"));
    SiteRule *store = world.siteRule("Store Salmon Density", speciesTraitXml("Stage trait", "Stage") +
                                                                 siteTraitXml("Output trait", "B", "Spawners"));
    ASSERT_TRUE(density && store);
    for (int i = 0; i < 10; ++i)
        world.fish(world.a());
    // The eleventh fish is set to another stage, so the site does not hold one stage alone when
    // the rules count.
    world.fish(world.a())->setDiscreteTraitValue(world.stage, "Adult");
    world.setSiteValue(world.b(), "Out", 5.0f);
    density->doRule(2);
    EXPECT_FLOAT_EQ(world.siteValue(world.b(), "Out"), 5.0f);
    // 13 % 10 = 3 is the due step, while step 2 above left the output at 5. The result is a
    // logarithm of a number below 1 and so negative.
    density->doRule(13);
    EXPECT_NEAR(world.siteValue(world.b(), "Out"), std::log(0.5) / 10.0, 1e-6);
    // Store counts at the site of its output (B, no fish there).
    store->doRule(0);
    // The rule was loaded for site A, which holds eleven fish. A count of 0 shows that they are
    // not looked at, and one fish added at B then gives 1.
    EXPECT_FLOAT_EQ(world.siteValue(world.b(), "Spawners"), 0.0f);
    world.fish(world.b());
    store->doRule(1);
    EXPECT_FLOAT_EQ(world.siteValue(world.b(), "Spawners"), 1.0f);
    // No juveniles at the rule's own site: the output stays.
    SiteRule *atB =
        world.siteRule("Calculate Salmon Density Dependence",
                       parameterXml("Timestep", "0") + parameterXml("Timesteps per year", "1") +
                           parameterXml("Migration base time", "20") + speciesTraitXml("Stage trait", "Stage") +
                           parameterXml("Stage", "Spawner") + siteTraitXml("Output trait", "B", "Out"),
                       1);
    world.setSiteValue(world.b(), "Out", 5.0f);
    // Timestep 0 in a year of one step is due at each call, so the calendar does not hold the rule
    // back. The fish at B is not in the stage "Spawner", and the output of 5 stays.
    atB->doRule(0);
    EXPECT_FLOAT_EQ(world.siteValue(world.b(), "Out"), 5.0f);
}

// Works out the effective number of breeders from the sums that spawning leaves on the site, then
// scales it by the generation length. The sums are used up by this, so they must be filled again
// before each further calculation.
TEST(SalmonRiverRules, SpawningNeFromTheSeasonsSums)
{
    SalmonWorld world;
    const std::string traits =
        siteTraitXml("Ne trait", "A", "Ne") + siteTraitXml("Variance scaler trait", "A", "Scaler") +
        siteTraitXml("Sum reproductive age trait", "A", "AgeSum") +
        siteTraitXml("Num eggs accum trait", "A", "EggSum") + siteTraitXml("Num eggs sq accum trait", "A", "EggSq") +
        siteTraitXml("Num spawners trait", "A", "Spawners");
    SiteRule *rule = world.siteRule("Calculate Spawning Ne",
                                    traits + parameterXml("Timestep", "2") + parameterXml("Timesteps per year", "10"));
    // Without "Timesteps per year" the rule is loaded and the 0 is reported. It then has to do
    // nothing at all 20 steps, although the sums are ready for use.
    SiteRule *defaults = world.siteRule("Calculate Spawning Ne", traits);
    ASSERT_TRUE(rule && defaults);
    EXPECT_TRUE(world.errorMentions("\"Timesteps per year\" of 0 for rule Calculate Spawning Ne"));
    // Refills the traits that a due run reads: 4 * 10 = 40 eggs, 4 * 10 * 10 = 400 for the squares
    // and 40 * 3 = 120 for the ages, since each egg counts its parent's age.
    auto season = [&] {
        // Four spawners of 10 eggs each, parents three years old.
        world.setSiteValue(world.a(), "Spawners", 4.0f);
        world.setSiteValue(world.a(), "EggSum", 40.0f);
        world.setSiteValue(world.a(), "EggSq", 400.0f);
        world.setSiteValue(world.a(), "AgeSum", 120.0f);
    };
    season();
    for (unsigned int t = 0; t < 20; ++t)
        EXPECT_NO_THROW(defaults->doRule(t));
    EXPECT_FLOAT_EQ(world.siteValue(world.a(), "Ne"), 0.0f);
    rule->doRule(1);
    EXPECT_FLOAT_EQ(world.siteValue(world.a(), "Ne"), 0.0f);
    // k = 10, V = 0: Nb = (40 - 1) / 9; L = 120 / 40 = 3.
    rule->doRule(12);
    // The mean is k = 40 / 4 = 10 eggs and the variance 400 / 4 - 100 = 0, so Nb is about 4.33.
    // Times the mean parent age of 3 this gives an Ne of 13.
    const double nb = 39.0 / 9.0;
    EXPECT_NEAR(world.siteValue(world.a(), "Ne"), nb * 3.0, 1e-4);
    // The scaler is 1 - 1 / (2 * Ne), here 1 - 1 / 26, or about 0.962.
    EXPECT_NEAR(world.siteValue(world.a(), "Scaler"), 1.0 - 1.0 / (2.0 * nb * 3.0), 1e-5);
    // The sums go back to 0 once they are used. Otherwise the next season's eggs would be added to
    // this season's.
    EXPECT_FLOAT_EQ(world.siteValue(world.a(), "EggSum"), 0.0f);
    EXPECT_FLOAT_EQ(world.siteValue(world.a(), "EggSq"), 0.0f);
    EXPECT_FLOAT_EQ(world.siteValue(world.a(), "AgeSum"), 0.0f);
    // Ne equal to Nb, and a scaler left alone.
    SiteRule *nbOnly =
        world.siteRule("Calculate Spawning Ne",
                       traits + parameterXml("Timestep", "0") + parameterXml("Timesteps per year", "1") +
                           parameterXml("Ne equals Nb", "true") + parameterXml("Change variance scaler", "false"));
    // The run before set the sums to 0, so the season has to be filled in again for this rule to
    // have data.
    season();
    world.setSiteValue(world.a(), "Scaler", 0.25f);
    nbOnly->doRule(5);
    // The same sums now give 4.33 and not 13, because the generation length is left out. The
    // scaler keeps the 0.25 set above.
    EXPECT_NEAR(world.siteValue(world.a(), "Ne"), nb, 1e-4);
    EXPECT_FLOAT_EQ(world.siteValue(world.a(), "Scaler"), 0.25f);
    // A single spawner tells nothing.
    world.setSiteValue(world.a(), "Spawners", 1.0f);
    world.setSiteValue(world.a(), "EggSum", 10.0f);
    // An Ne cannot be negative, so finding -3 again shows that the rule left the old value in
    // place and did not write a 0.
    world.setSiteValue(world.a(), "Ne", -3.0f);
    nbOnly->doRule(6);
    EXPECT_FLOAT_EQ(world.siteValue(world.a(), "Ne"), -3.0f);
}

} // namespace

} // namespace salmon_site_rules_test
