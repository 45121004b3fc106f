// Site, environment and model rule bases: names, timers, the elements read
// and written back, the environment rules' timestep gate, the model rules'
// record in a stored run, and the succession table.

#include "../population/RuleWorld.h"

#include "model/core/ModelEvent.h"
#include "model/core/ModelTimer.h"
#include "model/site/SimulationData.h"
#include "model/siterule/EnvironmentRule.h"
#include "model/siterule/ModelRule.h"
#include "model/siterule/SiteRule.h"
#include "model/siterule/Succession.h"

#include "jovTools/files/jovStreamable.h"

#include <QByteArray>

#include <gtest/gtest.h>

namespace site_rules_test {

namespace {

using namespace ruleworld;

// Records the timesteps at which it was really run, so a test can see what the timer let through.
// Its one parameter gives the written element something to carry.
class LoggedSiteRule : public SiteRule
{
public:
    LoggedSiteRule(const jovString &nickname, VisibleModel *model, ModelSite *site)
        : SiteRule("Test Log", nickname, model, site)
    {
        mLevel = addFloatParameter("Level", false, -1e37f, 1e37f, 1.0f);
    }
    // The parameter is deleted by the class that keeps the pointer, not by the base.
    ~LoggedSiteRule() override { delete mLevel; }
    // Reached through doRule once the timer agrees. It always answers true, so a false
    // lastRunAnswer can only come from the gate.
    bool doSiteRule(unsigned int timestep) override
    {
        runs.push_back(int(timestep));
        return true;
    }
    std::vector<int> runs;

private:
    FloatParameter *mLevel;
};

// Fixture that makes the logging rule loadable by name and offers a started world with one
// species.
struct SiteRules : testing::Test
{
    SiteRules()
    {
        // The fixture is built anew for each test while the table of kinds is shared, so the same
        // name is added again and again; this has to work and must come before any load.
        SiteRule::kinds().add("Test Log", [](const jovString &nickname, VisibleModel *model, ModelSite *site) {
            return new LoggedSiteRule(nickname, model, site);
        });
        world.addSpecies("Fish");
        world.start();
    }
    // A null result means the rule was refused, with the reason in errors.
    std::unique_ptr<SiteRule> load(const std::string &xml)
    {
        std::unique_ptr<jovXMLElement> element = parse(xml);
        return std::unique_ptr<SiteRule>(
            SiteRule::loadSiteRule(element.get(), &world.model, world.site.get(), links, &errors));
    }
    World world;
    std::vector<TempLinkedParamValue> links;
    std::vector<jovString> errors;
};

TEST_F(SiteRules, NamesAreExactAndAnUnknownOneIsReportedOnce)
{
    AlertLog alerts;
    EXPECT_FALSE(load("<SiteRule><RuleName>set trait value</RuleName></SiteRule>"));
    // Comparing the whole list, and not just its first entry, makes a second report of the same
    // name fail the test.
    EXPECT_EQ(errors, std::vector<jovString>{"Site rule name not recognized: set trait value"});
    EXPECT_EQ(alerts.lines(), std::vector<jovString>{"Site Rule 'set trait value' for site 'A' is not a known rule.|"});
}

TEST_F(SiteRules, TheTimerGatesAndIsWrittenBack)
{
    AlertLog alerts;
    // Period 2 from step 1 gives 1, 3, 5 out of the steps 0 to 5.
    std::unique_ptr<SiteRule> rule =
        load("<SiteRule><RuleName>Test Log</RuleName>" + parameterXml("Level", "4") +
             "<Timer><TimerName>Periodic</TimerName>" + parameterXml("Timestep period", "2") +
             parameterXml("First timestep", "1") + "</Timer></SiteRule>");
    ASSERT_TRUE(rule);
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(rule->getName(), jovString("Test Log"));
    for (unsigned int t = 0; t < 6; ++t)
        rule->doRule(t);
    EXPECT_EQ(static_cast<LoggedSiteRule *>(rule.get())->runs, (std::vector<int>{1, 3, 5}));
    // Step 2 falls between two runs, so the rule is not run and the answer turns to false.
    rule->doRule(2);
    EXPECT_FALSE(rule->lastRunAnswer());

    std::unique_ptr<jovXMLElement> written(rule->makeXMLRepresentation());
    // A nickname is written although the element read had none.
    EXPECT_EQ(childNames(written.get()), (std::vector<jovString>{"RuleName", "Nickname", "Parameter", "Timer"}));
    // Loading the written element shows that the timer's own parameters survive, not just its
    // name: the steps 0 to 3 again give 1 and 3.
    std::unique_ptr<SiteRule> again(
        SiteRule::loadSiteRule(written.get(), &world.model, world.site.get(), links, &errors));
    ASSERT_TRUE(again);
    for (unsigned int t = 0; t < 4; ++t)
        again->doRule(t);
    EXPECT_EQ(static_cast<LoggedSiteRule *>(again.get())->runs, (std::vector<int>{1, 3}));
    EXPECT_TRUE(alerts.lines().empty());

    // An unknown timer: the timer table's alert only, and the rule runs untimed.
    errors.clear();
    std::unique_ptr<SiteRule> untimed =
        load("<SiteRule><RuleName>Test Log</RuleName><Timer><TimerName>Sometimes</TimerName></Timer></SiteRule>");
    ASSERT_TRUE(untimed);
    EXPECT_EQ(alerts.lines(), std::vector<jovString>{"Timer 'Sometimes' is not known.|"});
    EXPECT_TRUE(errors.empty());
    // Step 0 was refused by the periodic timer above, so running here shows that no gate is left.
    untimed->doRule(0);
    EXPECT_EQ(static_cast<LoggedSiteRule *>(untimed.get())->runs, std::vector<int>{0});
}

TEST_F(SiteRules, AnEventRunsTheRuleForItsOwnSiteOnly)
{
    auto *rule = new LoggedSiteRule("ev", &world.model, world.site.get());
    ModelSiteEvent event("Storm", "storm", rule, &world.model);
    // The event is handed no timestep, and the rule logs 4, so the step comes from the running
    // site.
    world.running->setTimestep(4);
    EXPECT_TRUE(event.doEvent(world.site.get(), nullptr));
    EXPECT_EQ(rule->runs, std::vector<int>{4});
    ModelSiteImp elsewhere("B", true, jovTools::jovRect(0.0f, 10.0f, 0.0f, 10.0f), true, 1.0f, ReflectingEdge,
                           jovTools::RungaKutta, 1.0f);
    // The rule belongs to site "A", so for any other site the event does nothing and answers
    // false.
    EXPECT_FALSE(event.doEvent(&elsewhere, nullptr));
    EXPECT_TRUE(event.isSiteRuleFor(world.site.get()));
}

// Counts the runs that change its environment.
class CountedEnvRule : public TimestepEnvironmentRule
{
public:
    using TimestepEnvironmentRule::TimestepEnvironmentRule;
    // The base's doRule with a timestep calls this one when the step is due. Overriding it would
    // hide that overload, which is why the using line below brings it back.
    bool doRule(SimulationSite *) override
    {
        ++acted;
        return true;
    }
    using TimestepEnvironmentRule::doRule;
    int acted = 0;
};

TEST_F(SiteRules, ATimedEnvironmentRuleActsOnlyAtItsStepAndAtOnceAtInitialisation)
{
    // The environment may be null here because the counting override never looks at it.
    CountedEnvRule rule("Test Env", "e", &world.model, nullptr);
    setInt(&rule, "Timestep", 3);
    SimulationSiteImp *site = world.running.get();
    for (unsigned int t = 0; t < 6; ++t) {
        site->setTimestep(t);
        // The site's own timestep decides, not the one handed in.
        rule.doRule(site, 99u);
    }
    // Only the site's step 3 counts out of 0 to 5; had the 99 handed in been used, the count would
    // be 0.
    EXPECT_EQ(rule.acted, 1);
    site->setTimestep(0);
    // Called without a timestep the gate does not apply, so the rule acts at step 0 although its
    // own step is 3.
    static_cast<EnvironmentRule &>(rule).doRule(site);
    EXPECT_EQ(rule.acted, 2);

    std::unique_ptr<jovXMLElement> written(rule.makeXMLRepresentation());
    EXPECT_EQ(written->getName(), jovString("EnvironmentRule"));
    EXPECT_EQ(written->getFirstChild("RuleName")->getValue(), jovString("Test Env"));

    AlertLog alerts;
    // A known kind is found by its exact name only; otherwise the answer is null, with a single
    // alert.
    EXPECT_EQ(EnvironmentRule::makeEnvironmentRule("clear objects", "c", &world.model, nullptr), nullptr);
    EXPECT_EQ(alerts.lines().size(), 1u);
}

// Writes its number into a stored run and reads it back.
class NumberModelRule : public ModelRule
{
public:
    NumberModelRule(const jovString &nickname, VisibleModel *model) : ModelRule("Test Number", nickname, model) {}
    void doModelRule(SimulationData *data) override { steps.push_back(data->getGlobalTimestep()); }
    // Saving and loading must handle the same data in the same order, because the rules' values
    // follow each other in the stream with nothing between them.
    bool saveRuleData(jovTools::jovStreamable *stream) override
    {
        stream->write(&value, 1);
        return true;
    }
    bool loadRuleData(jovTools::jovStreamable *stream) override
    {
        // Refuses before reading anything, to play a rule whose data cannot be restored.
        if (refuse)
            return false;
        value = stream->readNextInt();
        return true;
    }
    std::vector<int> steps;
    int value = 0;
    bool refuse = false;
};

// Keeps what is written and reads it back.
class MemoryStream : public jovTools::jovStreamable
{
public:
    // Makes everything written so far the input, to be read from its start; it can be called again
    // for another pass.
    void rewind() { setInputBuffer(bytes); }
    // Both overloads hand their data to the base's guardedWrite, and the bytes come back through
    // putBytes.
    void write(char c) override { guardedWrite(&c, 1, "char"); }
    void write(const int *data, int count) override { guardedWrite(data, count, "int"); }
    using jovStreamable::write;
    QByteArray bytes;

protected:
    void putBytes(const QByteArray &more) override { bytes.append(more); }
};

TEST_F(SiteRules, ModelRulesAreMadeByExactNameTimedAndKeepTheirRunRecord)
{
    ModelRule::kinds().add("Test Number", [](const jovString &nickname, VisibleModel *model) -> ModelRule * {
        return new NumberModelRule(nickname, model);
    });
    EXPECT_EQ(ModelRule::makeModelRule("test number", "n", &world.model, &errors), nullptr);
    EXPECT_EQ(errors, std::vector<jovString>{"ModelRule 'test number' is not a known rule."});

    errors.clear();
    // The block covers both of its ends: of the steps 0 to 3, steps 1 and 2 run.
    std::unique_ptr<jovXMLElement> element =
        parse("<ModelRule><RuleName>Test Number</RuleName><Timer><TimerName>Timestep Block</TimerName>" +
              parameterXml("First timestep", "1") + parameterXml("Last timestep", "2") + "</Timer></ModelRule>");
    std::unique_ptr<ModelRule> rule(ModelRule::loadModelRule(element.get(), &world.model, links, &errors));
    ASSERT_TRUE(rule);
    EXPECT_EQ(rule->getName(), jovString("Test Number"));
    SimulationData data(nullptr, false);
    for (unsigned int t = 0; t < 4; ++t) {
        // Model rules take no timestep argument; the step is read from the simulation data, so it
        // must be set before each run.
        data.setGlobalTimestep(t);
        rule->doRule(&data);
    }
    EXPECT_EQ(static_cast<NumberModelRule *>(rule.get())->steps, (std::vector<int>{1, 2}));

    NumberModelRule first("a", &world.model);
    NumberModelRule second("b", &world.model);
    first.value = 7;
    second.value = -3;
    MemoryStream stream;
    ModelRule::saveRunRecord(&stream, {});
    EXPECT_TRUE(stream.bytes.isEmpty()) << "no rules, no record";
    ModelRule::saveRunRecord(&stream, {&first, &second});
    // One mark character and two integers of 4 bytes each make 9.
    ASSERT_EQ(stream.bytes.size(), 9);
    EXPECT_EQ(stream.bytes[0], 'm');
    stream.rewind();
    // The mark is read by the caller; loadRunRecord expects the stream to stand just behind it.
    EXPECT_EQ(stream.readNextChar(), 'm');
    // Zeroed, so that the values found afterwards can only come from the stream.
    first.value = second.value = 0;
    EXPECT_TRUE(ModelRule::loadRunRecord(&stream, {&first, &second}, &errors));
    EXPECT_EQ(first.value, 7);
    EXPECT_EQ(second.value, -3);
    stream.rewind();
    stream.readNextChar();
    first.refuse = true;
    // One rule that refuses fails the whole record, and the reason is added to errors.
    EXPECT_FALSE(ModelRule::loadRunRecord(&stream, {&first, &second}, &errors));
    EXPECT_EQ(errors.back(), jovString("Error loading simulation data model rule data"));
}

// Fixture with two species in a 100 by 100 world, for tests that drive a Succession directly and
// script its random draws.
struct SuccessionTable : testing::Test
{
    SuccessionTable()
    {
        frog = world.addSpecies("Frog");
        toad = world.addSpecies("Toad");
        world.start();
    }
    World world{100.0f, 100.0f};
    SpeciesImp *frog = nullptr;
    SpeciesImp *toad = nullptr;
};

TEST_F(SuccessionTable, TablesAreScaledAndAnEmptyOrZeroTableIsRefused)
{
    Succession table;
    std::vector<SpeciesProb> rows{{frog, 2.0f}, {toad, 6.0f}};
    // The rows are taken by reference and divided by their sum: 2 / 8 = 0.25 and 6 / 8 = 0.75.
    EXPECT_TRUE(table.setSuccessionProbabilityVector(frog, rows));
    EXPECT_FLOAT_EQ(rows[0].probability, 0.25f) << "the caller's rows are scaled too";
    EXPECT_FLOAT_EQ(table.getSuccessionProbabilityVector(frog)[1].probability, 0.75f);
    std::vector<SpeciesProb> zeros{{frog, 0.0f}, {toad, 0.0f}};
    std::vector<SpeciesProb> none;
    // Rows that add up to 0 cannot be scaled to 1, so they are refused like an empty list, and
    // nothing is stored.
    EXPECT_FALSE(table.setSuccessionProbabilityVector(frog, zeros));
    EXPECT_FALSE(table.setSuccessionProbabilityVector(frog, none));
    EXPECT_FALSE(table.setSettlementProbabilityVector(zeros));
    EXPECT_FLOAT_EQ(table.getSuccessionProbabilityVector(frog)[0].probability, 0.25f) << "the old table stays";
    // A species that was never given a table yields an empty one, not an error.
    EXPECT_TRUE(table.getSuccessionProbabilityVector(toad).empty());

    // The arguments are the density per square, then the number of settlers. Values out of range
    // are replaced, 0 by 1 and -1 by 10.
    Succession defaults(0, -1, {});
    EXPECT_EQ(defaults.getMaxGridSquareDensity(), 1);
    EXPECT_EQ(defaults.getMaxSettlers(), 10);
}

TEST_F(SuccessionTable, IndividualsAreReplacedByTheDrawnSpecies)
{
    Succession table;
    // The draw is held against the running sum: below 0.5 the frog stays, from there to 0.75 the
    // null species clears the place, and above that a toad moves in.
    std::vector<SpeciesProb> rows{{frog, 0.5f}, {nullptr, 0.25f}, {toad, 0.25f}};
    table.setSuccessionProbabilityVector(frog, rows);
    IndividualImp *stays = world.add(frog, 10, 10);
    IndividualImp *cleared = world.add(frog, 20, 20);
    IndividualImp *replaced = world.add(frog, 30, 30);
    IndividualImp *other = world.add(toad, 40, 40);
    ScriptedDraws draws({0.1f, 0.6f, 0.9f});
    // The counter is shared by all scripts, so it is set back before counting.
    ScriptedDraws::taken() = 0;
    EXPECT_TRUE(table.doSuccessionForIndividual(stays, world.running.get()));
    // False means the individual itself is gone, whether or not another took its place, so the
    // pointer must not be used afterwards.
    EXPECT_FALSE(table.doSuccessionForIndividual(cleared, world.running.get()));
    EXPECT_FALSE(table.doSuccessionForIndividual(replaced, world.running.get()));
    EXPECT_TRUE(table.doSuccessionForIndividual(other, world.running.get()));
    EXPECT_EQ(ScriptedDraws::taken(), 3) << "a species without a table draws nothing";
    EXPECT_EQ(world.count(frog), 1);
    // One toad was there from the start and one replaced the frog at (30, 30); the newest stands
    // last in the list and has taken over the old position.
    ASSERT_EQ(world.count(toad), 2);
    EXPECT_FLOAT_EQ(world.running->getIndividuals(toad)->back()->getPosition().x, 30.0f);
}

TEST_F(SuccessionTable, SettlersLandOnlyWhereTheSquareHasRoom)
{
    // At most one individual per square, two settlers per run, and only frogs count toward the
    // density.
    Succession table(1, 2, {frog});
    std::vector<SpeciesProb> rows{{toad, 1.0f}};
    table.setSettlementProbabilityVector(rows);
    world.add(frog, 5, 5);
    // First settler on the frog's square: lost, no species drawn; the second
    // lands at (55, 55).
    ScriptedDraws draws({0.05f, 0.05f, 0.55f, 0.55f, 0.3f});
    table.doSettlement(world.running.get());
    // Had the lost settler drawn a species as well, the later draws would have shifted and the
    // second settler would not stand at x 55.
    EXPECT_EQ(ScriptedDraws::left(), 0u);
    ASSERT_EQ(world.count(toad), 1);
    EXPECT_FLOAT_EQ(world.running->getIndividuals(toad)->front()->getPosition().x, 55.0f);
}

TEST_F(SuccessionTable, TheElementIsWrittenAndReadBack)
{
    Succession table(2, 4, {frog});
    std::vector<SpeciesProb> settle{{frog, 1.0f}, {toad, 3.0f}};
    table.setSettlementProbabilityVector(settle);
    std::vector<SpeciesProb> replace{{toad, 1.0f}};
    table.setSuccessionProbabilityVector(frog, replace);
    std::unique_ptr<jovXMLElement> written(table.makeXMLRepresentation());
    // One settlement element is written for each row, hence two here, and one succession element
    // for the single species that has a table.
    EXPECT_EQ(childNames(written.get()),
              (std::vector<jovString>{"MaxSettlers", "MaxGridSquareDensity", "DensitySpeciesName",
                                      "SettlementProbability", "SettlementProbability",
                                      "SpeciesSuccessionProbability"}));
    std::vector<jovString> errors;
    std::unique_ptr<Succession> again(Succession::fromXML(written.get(), &world.model, &errors));
    ASSERT_TRUE(again);
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(again->getMaxSettlers(), 4);
    EXPECT_EQ(again->getMaxGridSquareDensity(), 2);
    ASSERT_EQ(again->getSettlementProbabilityVector().size(), 2u);
    // Settlement rows of 1 and 3 were scaled to 0.25 and 0.75 before writing, and reading them
    // back keeps those shares.
    EXPECT_FLOAT_EQ(again->getSettlementProbabilityVector()[1].probability, 0.75f);
    ASSERT_EQ(again->getSuccessionProbabilityVector(frog).size(), 1u);
    // The species is found again in the model by its name, so the very same object is expected,
    // not a copy.
    EXPECT_EQ(again->getSuccessionProbabilityVector(frog)[0].species, toad);
}

} // namespace

} // namespace site_rules_test
