// Disease and monitoring population rules: compartments following site
// traits, the population monitor, the growth estimate and the trait export
// that stays inside the user's save folder.

#include "RuleWorld.h"

#include "model/core/StepContext.h"
#include "model/param/ObjectParameters.h"
#include "model/population/EpidemicPopulationRules.h"
#include "model/population/PopulationRule.h"

#include "jovTools/files/jovPageFiles.h"
#include "jovTools/values/jovPageAccess.h"

#include <gtest/gtest.h>

#include "FileSizeLimit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cmath>
#include <string>

namespace epidemic_population_test {

namespace {

using namespace ruleworld;

// Fixture with a host species, deer, and a parasite species, worm. The tests steer the rules
// through numeric site traits and read the result from the deer's status or from those traits.
struct EpidemicRules : testing::Test
{
    EpidemicRules()
    {
        deer = world.addSpecies("Deer");
        status = addDiscreteTrait(*deer, "Status", {"Susceptible", "Infected", "Recovered"}, "Susceptible");
        weight = addQuantTrait(*deer, "Weight", 1.0f);
        worm = world.addSpecies("Worm");
        // The worm's states share the name "Susceptible" with the deer's but have no "Recovered".
        // Two match traits can therefore agree or be made never to agree.
        strain = addDiscreteTrait(*worm, "Strain", {"Susceptible", "Other"}, "Susceptible");
        // The tests use these by index: 0 is S, 1 is I, 2 is R, 3 is Count and 4 is Estimate.
        // Changing the order here changes what each test sets.
        for (const char *name : {"S", "I", "R", "Count", "Estimate"})
            siteTraits.push_back(addSiteQuant(name));
        TraitCreationInfo light;
        light.name = "Watch";
        light.traitType = DiscreteTraitType;
        light.initType = DefaultValueInit;
        light.states = {"On", "Off"};
        // The switch starts on, so the monitor is active from its first run without any further
        // setup.
        light.defaultState = "On";
        watch = world.site->addTrait(&light, -1);
        world.start();
    }
    // Starts at 0, so a test can tell an untouched trait from one a rule has written to.
    Trait *addSiteQuant(const char *name)
    {
        TraitCreationInfo info;
        info.name = name;
        info.traitType = QuantTraitType;
        info.initType = DefaultValueInit;
        info.defaultValue = 0.0f;
        return world.site->addTrait(&info, -1);
    }
    // Builds a rule for deer on the fixture's model. Only the rule itself is checked; messages
    // gathered in errors are left for the test to look at.
    std::unique_ptr<PopulationRule> load(const char *name, const std::string &parameters = "")
    {
        std::unique_ptr<jovXMLElement> element = parse(std::string("<PopulationRule><RuleName>") + name +
                                                       "</RuleName>" + parameters + "</PopulationRule>");
        std::unique_ptr<PopulationRule> rule(
            PopulationRule::makePopulationRule(element.get(), deer, &world.model, links, &errors));
        EXPECT_TRUE(rule) << name;
        return rule;
    }
    // Binds a named rule parameter to a trait of the fixture's site. The cast is unchecked, so the
    // name must belong to a site trait parameter.
    void setSiteTrait(PopulationRule *rule, const char *name, Trait *trait)
    {
        SiteTrait pair;
        pair.site = world.site.get();
        pair.trait = trait;
        static_cast<SiteTraitParameter *>(rule->getParameter(name))->setPair(pair);
    }
    // Each deer of one call stands 9 further along x, so an x value identifies a host. A second
    // call starts at x = 5 again and puts deer on the same places.
    void add(int n, const char *state)
    {
        for (int i = 0; i < n; ++i)
            world.add(deer, 5.0f + 9.0f * float(i), 25.0f)->setDiscreteTraitValue(status, state);
    }
    int inState(const char *state)
    {
        int n = 0;
        // The comparison ignores case, since tests also set states as "susceptible" and
        // "INFECTED".
        for (Individual *one : *world.running->getIndividuals(deer))
            n += one->getDiscreteTraitValue(status).IsSameAs(state, false);
        return n;
    }

    World world;
    SpeciesImp *deer = nullptr;
    Trait *status = nullptr;
    Trait *weight = nullptr;
    SpeciesImp *worm = nullptr;
    Trait *strain = nullptr;
    Trait *watch = nullptr;
    std::vector<Trait *> siteTraits;
    std::vector<TempLinkedParamValue> links;
    std::vector<jovString> errors;
};

// The targets are met from the end of the chain backwards. One of 2 infected recovers, leaving 1;
// two susceptibles fall ill to make 3; that leaves 8 susceptibles against a target of 9. A
// shortfall of 1 brings no birth.
TEST_F(EpidemicRules, SIRFollowsTheTargetsWithoutKillingOrMakingNeedlessBirths)
{
    add(10, "susceptible");
    add(2, "INFECTED");
    std::unique_ptr<PopulationRule> rule = load("SIR");
    setSpeciesTrait(rule.get(), "Disease status trait", deer, status);
    setSiteTrait(rule.get(), "Susceptibles site trait", siteTraits[0]);
    setSiteTrait(rule.get(), "Infecteds site trait", siteTraits[1]);
    setSiteTrait(rule.get(), "Recovereds site trait", siteTraits[2]);
    SimulationSiteImp *site = world.running.get();
    site->setQuantTraitValue(siteTraits[0], 9.0f);
    site->setQuantTraitValue(siteTraits[1], 3.0f);
    site->setQuantTraitValue(siteTraits[2], 1.0f);
    rule->doRule(world.site.get());
    EXPECT_EQ(inState("Recovered"), 1);
    EXPECT_EQ(inState("Infected"), 3);
    EXPECT_EQ(inState("Susceptible"), 8);
    EXPECT_EQ(world.count(deer), 12) << "d = 1 is not above 1";

    // Unset targets do nothing; a set one still acts.
    site->setQuantTraitValue(siteTraits[0], 1e37f);
    site->setQuantTraitValue(siteTraits[1], 1e37f);
    rule->doRule(world.site.get());
    EXPECT_EQ(world.count(deer), 12);
    EXPECT_EQ(inState("Infected"), 3);
    // Only the susceptible target is set again. The gap of 3 is above 1, so three deer are born
    // and the total goes from 12 to 15, while infected and recovered stay as they were.
    site->setQuantTraitValue(siteTraits[0], 11.0f);
    rule->doRule(world.site.get());
    EXPECT_EQ(world.count(deer), 15) << "11 - 8 = 3 susceptibles born";
    EXPECT_EQ(inState("Susceptible"), 11);
}

// In the first part no match traits are set, so any susceptible host will do, and two worms must
// appear on two newly infected deer.
TEST_F(EpidemicRules, InfectionMakesParasitesOnHostsOnlyWhereTheMatchTraitsAgree)
{
    add(5, "Susceptible");
    std::unique_ptr<PopulationRule> rule =
        load("Infect With Parasite", parameterXml("Number to infect", "2") +
                                         parameterXml("Infected status", "Infected"));
    static_cast<SpeciesParameter *>(rule->getParameter("Parasite species"))->setObject(worm);
    setSpeciesTrait(rule.get(), "Infection trait", deer, status);
    rule->doRule(world.site.get());
    // ASSERT stops the test here, because the loop below would pass without checking anything if
    // there were no worms.
    ASSERT_EQ(world.count(worm), 2);
    EXPECT_EQ(inState("Infected"), 2);
    for (Individual *parasite : *world.running->getIndividuals(worm)) {
        bool onAHost = false;
        // Comparing x is enough to find the host, since all five deer stand at the same y with
        // different x values.
        for (Individual *host : *world.running->getIndividuals(deer))
            onAHost = onAHost || (host->getPosition().x == parasite->getPosition().x &&
                                  host->getDiscreteTraitValue(status) == jovString("Infected"));
        EXPECT_TRUE(onAHost);
    }

    // Match traits that never agree: every host is tried once, nobody is infected.
    setSpeciesTrait(rule.get(), "Match trait for host", deer, status);
    setSpeciesTrait(rule.get(), "Match trait for parasite", worm, strain);
    // "Recovered" is not a state of the worm's strain, so no pair can match. It also clears the
    // two infected deer, so a later count of 0 shows that no new infection took place.
    for (Individual *host : *world.running->getIndividuals(deer))
        static_cast<IndividualImp *>(host)->setDiscreteTraitValue(status, "Recovered");
    // The rule still wants two infections and cannot get any. It has to give up once the hosts are
    // used up, or this call would not end.
    rule->doRule(world.site.get());
    EXPECT_EQ(world.count(worm), 2);
    EXPECT_EQ(inState("Infected"), 0);
}

// The order shows in the numbers. Killing first takes all 3 infected, then one of 4 susceptibles
// falls ill: 1 and 3. With the transition first, 4 would be infected and all would die, leaving
// none infected.
TEST_F(EpidemicRules, SIR2KillsBeforeTransitionsAndSkipsUnsetSteps)
{
    add(4, "Susceptible");
    add(3, "Infected");
    std::unique_ptr<PopulationRule> rule = load("SIR2");
    setSpeciesTrait(rule.get(), "Disease status trait", deer, status);
    setSiteTrait(rule.get(), "Dead infecteds trait", siteTraits[0]);
    setSiteTrait(rule.get(), "New infecteds trait", siteTraits[1]);
    setSiteTrait(rule.get(), "New susceptibles trait", siteTraits[2]);
    SimulationSiteImp *site = world.running.get();
    // Five deaths are asked for with three infected deer, so the number must be capped by those
    // present.
    site->setQuantTraitValue(siteTraits[0], 5.0f);
    site->setQuantTraitValue(siteTraits[1], 1.0f);
    site->setQuantTraitValue(siteTraits[2], 1e37f);
    rule->doRule(world.site.get());
    EXPECT_EQ(inState("Infected"), 1) << "all 3 died, then one fell ill";
    EXPECT_EQ(inState("Susceptible"), 3);
    EXPECT_EQ(world.count(deer), 4);
}

// Each run with no deer adds 1 to the counter. The run that finds one turns the switch off instead
// of counting, and with the switch off later runs do nothing.
TEST_F(EpidemicRules, TheMonitorCountsUntilThePopulationAppearsThenAnnouncesOnce)
{
    std::unique_ptr<PopulationRule> rule =
        load("Population Monitor", parameterXml("On trait value", "On") + parameterXml("Off trait value", "Off") +
                                       parameterXml("Message to broadcast", "Arrived"));
    setSiteTrait(rule.get(), "Switch site trait", watch);
    setSiteTrait(rule.get(), "Increment site trait", siteTraits[3]);
    SimulationSiteImp *site = world.running.get();
    rule->doRule(world.site.get());
    rule->doRule(world.site.get());
    EXPECT_EQ(site->getQuantTraitValue(siteTraits[3]), 2.0f);
    add(1, "Susceptible");
    rule->doRule(world.site.get());
    EXPECT_EQ(site->getDiscreteTraitValue(watch), jovString("Off"));
    rule->doRule(world.site.get());
    // Still 2 after four runs: neither the run that found the deer nor the one after it added to
    // the counter.
    EXPECT_EQ(site->getQuantTraitValue(siteTraits[3]), 2.0f) << "resting once switched off";
}

// Four sizes are fed in, one per run. The estimate stays 0 until enough history is held and then
// multiplies the current size by the oldest growth factor, once for each future step.
TEST_F(EpidemicRules, TheEstimateProjectsTheOldestGrowth)
{
    std::unique_ptr<PopulationRule> rule = load(
        "Estimate Future Population Size",
        parameterXml("Number of past timesteps", "2") + parameterXml("Number of future timesteps", "10"));
    setSiteTrait(rule.get(), "Estimate trait", siteTraits[4]);
    SimulationSiteImp *site = world.running.get();
    int have = 0;
    for (int size : {100, 110, 121, 133}) {
        // Only the difference is added, so the population reaches exactly the listed size before
        // the rule runs.
        add(size - have, "Susceptible");
        have = size;
        rule->doRule(world.site.get());
        if (size < 133) {
            EXPECT_EQ(site->getQuantTraitValue(siteTraits[4]), 0.0f) << size;
        }
    }
    // The oldest growth is 110 / 100 = 1.1, giving about 345. The newest, 133 / 121, would give
    // about 342, so the tolerance of 0.05 tells them apart.
    EXPECT_NEAR(site->getQuantTraitValue(siteTraits[4]), 133.0f * std::pow(1.1f, 10.0f), 0.05f);

    // With no past steps the history never holds two entries: no estimate.
    std::unique_ptr<PopulationRule> none = load("Estimate Future Population Size");
    // Uses the Count trait, still at 0, because the Estimate trait already holds the result of the
    // first rule.
    setSiteTrait(none.get(), "Estimate trait", siteTraits[3]);
    for (int i = 0; i < 3; ++i)
        none->doRule(world.site.get());
    EXPECT_EQ(site->getQuantTraitValue(siteTraits[3]), 0.0f);
}

// The steps share one rule and one folder and build on each other. The save folder, the write
// refusal and the open hook are set through static or free functions, so they outlast the rule and
// are cleared within the test.
TEST_F(EpidemicRules, SaveTraitToFileWritesInsideTheSaveFolderOnly)
{
    QTemporaryDir saves;
    ASSERT_TRUE(saves.isValid());
    // The canonical path has its links resolved, so a temporary folder that is itself reached
    // through a link does not upset the checks on what lies inside it.
    const QString root = QDir(saves.path()).canonicalPath();
    // The folder is captured by value, so the stored function does not depend on this test's local
    // variable.
    SaveTraitToFilePopRule::setSaveFolder([root] { return jovString(root.toUtf8().constData()); });
    for (float value : {1.5f, 2.0f, 0.333333f}) {
        world.add(deer, 10.0f * value, 10.0f)->setQuantTraitValue(weight, value);
    }
    std::unique_ptr<PopulationRule> rule = load("Save Trait To File", parameterXml("Filename", "out/weights.txt"));
    setSpeciesTrait(rule.get(), "Trait", deer, weight);
    world.running->setTimestep(7);
    // The "out" folder does not exist yet, so the rule has to create it. The file gets one header
    // line and then one value per deer, in the order they were added.
    rule->doRule(world.site.get());
    QFile written(root + "/out/weights.txt");
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(written.readAll()),
              QString("Species: Deer; Trait: Weight; Site: A; Timestep: 7\n1.5\n2\n0.333333\n"));
    // What it holds may be a page's, also in a lab's folder kept from pages.
    const jovString folder(root.toUtf8().constData());
    EXPECT_TRUE(jovTools::pagefiles::pageCouldHaveWritten(folder + "/out/weights.txt",
                                                          jovTools::pagefiles::WriteRoom{folder, {folder + "/out"}}));

    // Each name leaves the folder by a different route: an absolute path, leading dots, dots after
    // an inner folder, a drive letter, a URL and a network share. An empty result means refusal.
    const char *refused[] = {"/tmp/escape.txt", "../escape.txt", "out/../../escape.txt", "C:\\escape.txt",
                             "file:///tmp/escape.txt", "\\\\server\\share\\x.txt"};
    for (const char *name : refused)
        EXPECT_TRUE(SaveTraitToFilePopRule::resolveInFolder(jovString(root.toUtf8().constData()), name).IsEmpty())
            << name;
    // A link inside the folder may not lead out of it.
    QTemporaryDir outside;
    // As text, "link/x.txt" stays inside the folder, so only resolving the link reveals that it
    // leads outside.
    ASSERT_TRUE(QFile::link(outside.path(), root + "/link"));
    EXPECT_TRUE(SaveTraitToFilePopRule::resolveInFolder(jovString(root.toUtf8().constData()), "link/x.txt").IsEmpty());
    // A plain relative name is accepted even though the folder "a" does not exist yet.
    EXPECT_FALSE(SaveTraitToFilePopRule::resolveInFolder(jovString(root.toUtf8().constData()), "a/b.txt").IsEmpty());

    // On a full disk the old file stays whole and the failure is told after
    // the step.
    {
        AlertLog alerts;
        StepRecord record;
        StepContext context(&world.model, nullptr, 8, &record);
        // Kept outside the inner block because the result is needed after the limit has ended.
        // Where no limit can be set, the rule is not run and the checks are skipped.
        bool limited = false;
        {
            StepScope scope(context);
            // Lives only to the end of this block, so the limit is gone before the alerts are
            // replayed and the file is read back.
            FileSizeLimit full(16);
            limited = full.active();
            if (limited)
                rule->doRule(world.site.get());
        }
        // The failure was stored in the record during the step; replaying it is what brings the
        // alert to the log, where exactly one line is expected.
        record.replay();
        if (limited) {
            QFile again(root + "/out/weights.txt");
            ASSERT_TRUE(again.open(QIODevice::ReadOnly));
            EXPECT_EQ(QString::fromUtf8(again.readAll()),
                      QString("Species: Deer; Trait: Weight; Site: A; Timestep: 7\n1.5\n2\n0.333333\n"));
            ASSERT_EQ(alerts.lines().size(), 1u);
            EXPECT_NE(std::string(alerts.lines()[0].toCString()).find("(Save Trait To File) could not write"),
                      std::string::npos)
                << alerts.lines()[0].toCString();
        }
    }

    // A file of the folder that the application refuses to pages: the lab's
    // own rule writes it; a rule whose file name a page set (while a page's
    // action ran), or whose model is the page's, does not.
    SaveTraitToFilePopRule::setWriteRefusal(
        [](const jovString &path) { return jovString(path.Contains("/kept/") ? "kept" : ""); });
    auto *filename = static_cast<StringParameter *>(rule->getParameter("Filename"));
    auto *exporting = static_cast<SaveTraitToFilePopRule *>(rule.get());
    filename->setString("kept/lab.txt");
    EXPECT_FALSE(exporting->isPageRule());
    rule->doRule(world.site.get());
    EXPECT_TRUE(QFile::exists(root + "/kept/lab.txt"));
    {
        // The mark depends on this object's lifetime: a file name set while it exists counts as a
        // page's. The rule itself runs after the block and is still treated as a page's rule.
        const jovTools::pageaccess::PageScope page;
        filename->setString("kept/page.txt");
    }
    EXPECT_TRUE(exporting->isPageRule());
    rule->doRule(world.site.get());
    EXPECT_FALSE(QFile::exists(root + "/kept/page.txt"));
    // Setting the name again outside a page scope removes the mark. The rule then becomes a page's
    // again only through the model, which shows that either source is enough.
    filename->setString("kept/model.txt");
    EXPECT_FALSE(exporting->isPageRule());
    world.model.setFromPage(true);
    EXPECT_TRUE(exporting->isPageRule());
    rule->doRule(world.site.get());
    EXPECT_FALSE(QFile::exists(root + "/kept/model.txt"));
    // A page's rule writes without following links: a folder of the save
    // folder turned into a link after the file name was judged changes
    // nothing where the link leads.
    QTemporaryDir elsewhere;
    QDir().mkpath(root + "/turned");
    // The hook runs just before a file is opened and swaps the real folder for a link at that
    // moment. The link check makes it swap only once. It holds a reference to elsewhere, so it is
    // cleared right after the run.
    jovTools::pagefiles::setBeforeOpen([root, &elsewhere](const QString &path) {
        if (path.startsWith(root + "/turned/") && !QFileInfo(root + "/turned").isSymLink()) {
            QDir(root + "/turned").removeRecursively();
            QFile::link(elsewhere.path(), root + "/turned");
        }
    });
    // This path does not contain "/kept/", so the refusal lets it through and the outcome rests on
    // how the file is opened.
    filename->setString("turned/model.txt");
    rule->doRule(world.site.get());
    jovTools::pagefiles::setBeforeOpen(nullptr);
    EXPECT_TRUE(QDir(elsewhere.path()).isEmpty());
    // The model is the lab's again and no refusal is set, so the missing save folder is the only
    // thing left to stop the last write.
    world.model.setFromPage(false);
    SaveTraitToFilePopRule::setWriteRefusal(nullptr);

    // Without a save folder nothing is written.
    SaveTraitToFilePopRule::setSaveFolder(nullptr);
    static_cast<StringParameter *>(rule->getParameter("Filename"))->setString("second.txt");
    rule->doRule(world.site.get());
    EXPECT_FALSE(QFile::exists(root + "/second.txt"));
}

} // namespace

} // namespace epidemic_population_test
